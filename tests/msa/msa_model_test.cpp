#include <gtest/gtest.h>

#include <vector>

#include "msa/dataset_msa.h"
#include "msa/msa_compute.h"
#include "msa/msa_tables.h"
#include "msa/tv_approach.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

TEST(MsaTables, IdentifierGroupsAndResultClasses) {
  EXPECT_EQ(GroupedId(123456789), "123'456'789");
  EXPECT_EQ(GroupedId(12345), "12'345");
  EXPECT_EQ(ResultClass(4), 2);
  EXPECT_EQ(ResultShortText(4), "Условно приемлемо");
  EXPECT_EQ(ResultTextEn(7), "Given total variation (TV) less than GRR");
  EXPECT_EQ(ResultClass(3), 1);
  EXPECT_EQ(ResultClass(9), 3);  // outside the table: as code 0
  EXPECT_EQ(EditionName(1, 2), "MSA v4");
  EXPECT_EQ(EditionName(0, 0), "Руководство MSA, 4 изд.(2010)");
  EXPECT_EQ(EditionName(3, 1), "MSA manual, 3 edition (2002)");
}

// The basis of the verdicts crosses the modules as a type; the file's byte is converted at the
// reader and the writer: 1 is GOST, any other byte the manual, as the computations judge it.
TEST(MsaTables, StandardOfTheStoredByte) {
  const struct {
    std::uint8_t stored;
    MsaStandard standard;
    const char* name;
  } kCases[] = {{0, MsaStandard::Manual, "Руководство MSA"},
                {1, MsaStandard::Gost, "ГОСТ Р 51814.5-2005"},
                {2, MsaStandard::Manual, "Руководство MSA"},
                {255, MsaStandard::Manual, "Руководство MSA"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.stored));
    EXPECT_EQ(MsaStandardOfByte(c.stored), c.standard);
    EXPECT_EQ(StandardName(MsaStandardOfByte(c.stored)), c.name);
  }
  EXPECT_EQ(MsaStandardByte(MsaStandard::Gost), 1);
  EXPECT_EQ(GrrMethodName(static_cast<int>(GrrMethodKind::AverageRange)), "Метод средних и размахов");
  // The GRR method's byte: 0 was always read as the range method; past 3 nothing is known.
  const struct {
    std::uint8_t stored;
    GrrMethodKind method;
  } kMethods[] = {{0, GrrMethodKind::Ranges},  {1, GrrMethodKind::Ranges},  {2, GrrMethodKind::AverageRange},
                  {3, GrrMethodKind::Anova},   {4, GrrMethodKind::Unknown}, {255, GrrMethodKind::Unknown}};
  for (const auto& c : kMethods) {
    SCOPED_TRACE(static_cast<int>(c.stored));
    EXPECT_EQ(GrrMethodOfByte(c.stored), c.method);
  }
  // A save writes back the byte it read while the record still reads as it did (a damaged file
  // keeps its bytes, and saving twice gives the same file), else the new value's own byte.
  EXPECT_EQ(GrrMethodByte(GrrMethodKind::Ranges, 0), 0);
  EXPECT_EQ(GrrMethodByte(GrrMethodKind::Unknown, 9), 9);
  EXPECT_EQ(GrrMethodByte(GrrMethodKind::Anova, 0), 3);
  EXPECT_EQ(MsaStandardByte(MsaStandard::Manual, 7), 7);
  EXPECT_EQ(MsaStandardByte(MsaStandard::Gost, 7), 1);
  EXPECT_EQ(MsaStandardByte(MsaStandard::Manual, 1), 0);
  // A study whose method is unknown judges nothing until it is computed again.
  TMSAInspection_GRR g;
  g.data.methods[0].verdicts[0].code = 3;
  g.data.method = GrrMethodKind::Unknown;
  EXPECT_EQ(g.ResultCode(), 0);
  g.data.method = GrrMethodKind::Ranges;
  EXPECT_EQ(g.ResultCode(), 3);
}

TEST(MsaStudy, NewIdentifiersComeFromTheIdentifierRange) {
  platform::RandomIdSource random;
  test::ScopedService<platform::IIdSource> guard(&random);
  for (int i = 0; i < 200; ++i) {
    TMSAInspection_Bias s;
    EXPECT_GE(s.id, 110000000u);
    EXPECT_LT(s.id, 999000000u);
  }
}

TEST(MsaStudy, DataSummaries) {
  test::FakePlatform fake;
  TMSAInspection_GRR g;
  const struct {
    int ops, parts, trials;
    const char* longText;
  } kCases[] = {
      {3, 10, 2, "3 контролера / 10 образцов / 2 попытки"},
      {1, 1, 1, "1 контролер / 1 образец / 1 попытка"},
      {11, 2, 5, "11 контролеров / 2 образца / 5 попыток"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.longText);
    g.data.operators.assign(static_cast<std::size_t>(c.ops), GrrOperator{});
    g.data.parts = static_cast<std::uint8_t>(c.parts);
    g.data.trials = static_cast<std::uint8_t>(c.trials);
    EXPECT_EQ(g.DataSummary(true), c.longText);
  }
  g.data.operators.assign(3, GrrOperator{});
  g.data.parts = 10;
  g.data.trials = 2;
  EXPECT_EQ(g.DataSummary(false), "3к / 10о / 2п");

  TMSAInspection_Bias b;
  b.part.values.assign(10, 1.0);
  EXPECT_EQ(b.DataSummary(true), "10 измерений");
  EXPECT_EQ(b.DataSummary(false), "10 изм.");
  TMSAInspection_Calibr c;
  c.sides[1].active = true;
  EXPECT_EQ(c.DataSummary(true), "LSL, USL");
  TMSAInspection_Linearity l;
  l.parts.resize(5);
  EXPECT_EQ(l.DataSummary(true), "5 обр.");
}

TEST(MsaStudy, DescribeNamesKindSizesAndDate) {
  test::FakePlatform fake;
  TMSAInspection_GRR g;
  g.id = 123456789;
  g.name = "Вал";
  g.date = test::At(2024, 3, 5);
  g.data.operators.assign(3, GrrOperator{});
  g.data.operators[1].active = false;
  g.data.parts = 10;
  g.data.trials = 2;
  EXPECT_EQ(g.Describe(false), "type=GRR, ID=123456789, name=\"Вал\", date=05.03.2024, oper=3/2a, part=10, tr=2");
}

TEST(TvApproach, ResolveTvByMode) {
  const struct {
    std::uint8_t mode;
    double sigma, target, tolerance, computed, expected;
  } kCases[] = {
      {2, 0, 1.5, 0.6, 9, 0.0666667},  // tolerance / (6 x target)
      {3, 0, 1.5, 0.6, 9, 0.1},
      {1, 0.05, 0, 0.6, 9, 0.05},
      {2, 0, 0, 0.6, 9, 0},  // a zero target gives 0, not a division by zero
      {7, 0, 0, 0.6, 9, 9},  // an unknown mode is mode 0: the computed TV
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TVAppr a;
    a.mode = c.mode;
    a.surrogateSigma = c.sigma;
    a.targetIndex = c.target;
    a.tolerance = c.tolerance;
    a.computedTV = c.computed;
    ResolveTV(a);
    EXPECT_NEAR(a.usedTV, c.expected, 1e-7);
  }
}

TEST(TvApproach, DescriptionCheckAndDialogRules) {
  TVAppr a;
  a.mode = 2;
  a.targetIndex = 1.33;
  ApproachParameter p{"Диаметр", true, 2, "от 9.50 до 10.50"};
  EXPECT_EQ(TvApproachDescription(a, p), "Целевое значение индекса Pp или Ppk (1.33)");
  EXPECT_EQ(TvApproachError(a, p), "");
  p.twoSided = false;
  EXPECT_EQ(TvApproachDescription(a, p),
            "Целевое значение индекса Pp или Ppk (у параметра нет двустороннего допуска!)");
  EXPECT_NE(TvApproachError(a, p), "");
  EXPECT_EQ(TvApproachDescription(a, std::nullopt), "Не выбран параметр изделия");

  const TvApproachDialogState s = OpenTvApproachDialog(a, p, false);
  EXPECT_EQ(s.toleranceField, "отсутствует");
  EXPECT_EQ(s.mode, 1);  // mode 2 falls back to 0, which is not offered: 1
  EXPECT_EQ(ConfirmTvApproach(a, 1, "-1", ""), "Неверно указано значение изменчивости заменяющего процесса");
  EXPECT_EQ(ConfirmTvApproach(a, 2, "", "abc"), "Неверно указано целевое значение индекса");
  EXPECT_EQ(ConfirmTvApproach(a, 1, "0,05", ""), "");
  EXPECT_DOUBLE_EQ(a.surrogateSigma, 0.05);
}

TEST(MsaDataset, NewDatasetDefaults) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  EXPECT_EQ(ds.options[0], 0);
  EXPECT_EQ(ds.options[1], 2);
  EXPECT_EQ(ds.options[2], 1);
  for (std::size_t i = 0; i < ds.reportSettings.size(); ++i) {
    if (i >= 162 && i < 408) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(ds.reportSettings[i], i >= 409 && i <= 411 ? 1 : 0);
  }
  EXPECT_EQ(ds.ReportLanguage(), 1);
  ds.reportSettings[TDatasetMSA::kRepLanguage] = 7;
  EXPECT_EQ(ds.ReportLanguage(), 1);
  EXPECT_EQ(ds.List(1).Count(), 1);
  EXPECT_EQ(ds.List(2).At(1)->name, "Средства измерений");
  EXPECT_EQ(ds.TypeCode(), 3);
}

TEST(MsaDataset, CreateAndDeleteStudies) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  EXPECT_FALSE(ds.CreateStudy(3));  // a kind without a class
  EXPECT_FALSE(ds.CreateStudy(9));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ds.CreateStudy(1));
  ds.Study(1).name = "первое";
  ds.Study(2).name = "второе";
  ds.Study(3).name = "третье";
  ds.DeleteStudy(1);
  ASSERT_EQ(ds.StudyCount(), 2);
  EXPECT_EQ(ds.Study(1).name, "второе");
  EXPECT_EQ(ds.deletedStudies, 1);
  ASSERT_FALSE(fake.log.lines.empty());
  EXPECT_EQ(fake.log.lines.back().rfind("Delete MSA insp.#1 [type=GRR, ID=", 0), 0u);
  EXPECT_TRUE(ds.IsChanged());

  while (ds.StudyCount() < TDatasetMSA::kMaxStudies) ASSERT_TRUE(ds.CreateStudy(4));
  EXPECT_FALSE(ds.CreateStudy(4));  // the 1001st
}

// A name is found as the book's editors keep names (trimmed, any letter case, at most 100
// characters): an element in the top-level group first, else one in a subgroup, never a group; a
// new name goes into the top-level group.
TEST(MsaDataset, FindOrAddElementByName) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  msa::TUniList& book = ds.List(3);
  const std::int32_t rootId = book.At(book.FindRoot())->id;
  auto group = std::make_unique<msa::TUniListGroup>();
  group->id = book.cls->NextId();
  group->parId = rootId;
  group->name = "Валы";
  const std::int32_t groupId = group->id;
  ASSERT_TRUE(book.Add(std::move(group)));
  ASSERT_TRUE(book.Add(book.cls->CreateElement(book.cls->NextId(), "Вал 20h6", groupId)));
  book.Recount();
  const std::int32_t inGroup = book.At(book.Count())->id;

  EXPECT_EQ(ds.FindElement(3, "  вал 20H6 ").id, inGroup);
  EXPECT_EQ(ds.FindOrAddElement(3, "вал 20h6").id, inGroup);
  EXPECT_EQ(ds.FindElement(3, "Валы").id, 0);
  EXPECT_EQ(ds.FindOrAddElement(3, "   ").id, 0);
  EXPECT_EQ(book.liveElements, 1);
  const UniRef added = ds.FindOrAddElement(3, " Валы ");
  ASSERT_NE(book.Find(added), nullptr);
  EXPECT_EQ(book.Find(added)->name, "Валы");
  EXPECT_EQ(book.Find(added)->isGroup, 0);
  EXPECT_EQ(book.Find(added)->parId, rootId);
  EXPECT_EQ(book.liveElements, 2);
  // The top-level group's element wins over a subgroup's of the same name.
  ASSERT_TRUE(book.Add(book.cls->CreateElement(book.cls->NextId(), "Ось", groupId)));
  ASSERT_TRUE(book.Add(book.cls->CreateElement(book.cls->NextId(), "Ось", rootId)));
  EXPECT_EQ(ds.FindElement(3, "ось").id, book.At(book.Count())->id);

  const std::string typed(120, 'x');
  const UniRef cut = ds.FindOrAddElement(2, typed);
  EXPECT_EQ(ds.RefName(2, cut), std::string(100, 'x'));
  EXPECT_EQ(ds.FindOrAddElement(2, typed).id, cut.id);
}

TEST(MsaDataset, CollidingIdentifierIsDrawnAgain) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  fake.ids.scripted = {300000001};
  ASSERT_TRUE(ds.CreateStudy(4));
  fake.ids.scripted = {300000001, 300000001, 300000002};
  ASSERT_TRUE(ds.CreateStudy(4));
  EXPECT_EQ(ds.Study(1).id, 300000001u);
  EXPECT_EQ(ds.Study(2).id, 300000002u);
}

TEST(MsaDataset, LogDescriptions) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  ASSERT_TRUE(ds.CreateStudy(1));
  ASSERT_TRUE(ds.CreateStudy(4));
  static_cast<TMSAInspection_Bias&>(ds.Study(2)).part.values = {1, 2};
  EXPECT_EQ(ds.LogDetails(), "#insp=2, #empty=1, UL-Pers=0/1, UL-Gage=0/1, UL-Det=0/1, new dataset");
  ds.DeleteStudy(1);
  EXPECT_EQ(ds.ChangesText(), "1/1 insp, 1 insp.deleted");
}

// Every kind is its class: the registration makes it, and the class answers for its charts,
// its editor title and whether it computes.
TEST(MsaStudyKinds, EachKindAnswersForItself) {
  test::FakePlatform fake;
  using C = msa::MsaChartKind;
  const struct {
    int kind;
    bool hasClass;
    std::vector<C> charts;
    bool initialSettings;
  } kCases[] = {
      {1, true, {C::Average, C::Range, C::Histogram}, true},
      {2, true, {C::Calibre}, false},
      {3, false, {}, false},
      {4, true, {C::Bias}, false},
      {5, true, {C::Linearity}, false},
      {6, true, {C::Attribute}, true},
      {7, false, {}, false},
  };
  TDatasetMSA ds;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    const auto charts = msa::MsaChartsOfStudyKind(c.kind);
    EXPECT_EQ(std::vector<C>(charts.begin(), charts.end()), c.charts);
    const std::unique_ptr<TMSAInspection> study = NewStudy(c.kind);
    ASSERT_EQ(study != nullptr, c.hasClass);
    if (!study) continue;
    EXPECT_EQ(static_cast<int>(study->kind), c.kind);
    EXPECT_NE(std::string(study->EditorTitle()), "");
    EXPECT_EQ(study->HasInitialSettings(), c.initialSettings);
    const auto own = study->Charts();
    EXPECT_EQ(std::vector<C>(own.begin(), own.end()), c.charts);
    // Every kind with a class computes, even when empty.
    study->dataset = &ds;
    EXPECT_NE(msa::ComputeStudy(*study, ds), nullptr);
  }
}

// The editor writes a kind's data back through TakeKindData: every kind field comes over (the
// kind blobs agree), the stored study keeps its own header.
TEST(MsaStudyKinds, TakeKindDataCopiesTheKindRecordAndKeepsTheHeader) {
  test::FakePlatform fake;
  for (const int kind : {1, 2, 4, 5, 6}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<TMSAInspection> stored = NewStudy(kind);
    std::unique_ptr<TMSAInspection> edited = NewStudy(kind);
    stored->name = "stored";
    edited->name = "edited";
    if (auto* g = dynamic_cast<TMSAInspection_GRR*>(edited.get())) {
      g->data.trials = 2;
      g->data.parts = 3;
      g->data.operators.resize(2);
      g->data.tolerance = 0.5;
    } else if (auto* b = dynamic_cast<TMSAInspection_Bias*>(edited.get())) {
      b->part.reference = 10;
      b->part.values = {10.1, 9.9};
      b->decimals = 2;
    } else if (auto* l = dynamic_cast<TMSAInspection_Linearity*>(edited.get())) {
      l->parts.resize(3);
      l->parts[1].reference = 4;
      l->options = TMSAInspection_Linearity::kHasTolerance;
    } else if (auto* k = dynamic_cast<TMSAInspection_Calibr*>(edited.get())) {
      k->sides[1].active = true;
      k->sides[1].limit = 12.5;
      k->bothLimits = 0;
    } else if (auto* r = dynamic_cast<TMSAInspection_Range*>(edited.get())) {
      r->operatorCount = 2;
      r->trials = 3;
      r->parts.resize(4);
    }
    std::string want, before;
    edited->SaveToBlob(want);
    stored->SaveToBlob(before);
    ASSERT_NE(want, before);
    const std::uint32_t id = stored->id;
    stored->TakeKindData(*edited);
    std::string got;
    stored->SaveToBlob(got);
    EXPECT_EQ(got, want);
    EXPECT_EQ(stored->id, id);
    EXPECT_EQ(stored->name, "stored");
    // A study of another kind gives nothing.
    const std::unique_ptr<TMSAInspection> other = NewStudy(kind == 4 ? 5 : 4);
    stored->TakeKindData(*other);
    std::string still;
    stored->SaveToBlob(still);
    EXPECT_EQ(still, want);
  }
}

// A study made from a table takes its operators' persons and its values' decimals where its kind
// keeps them, and nothing it has no place for.
TEST(MsaStudyKinds, CreationSettingsGoWhereTheKindKeepsThem) {
  test::FakePlatform fake;
  const std::vector<UniRef> persons = {UniRef{11, 0}, UniRef{12, 0}};
  TMSAInspection_GRR g;
  g.data.operators.resize(2);
  g.tvApproach.tolerance = 0.5;
  g.TakeCreationSettings(persons, 2);
  EXPECT_EQ(g.data.operators[1].person.id, 12);
  EXPECT_EQ(g.data.tolerance, 0.5);
  TMSAInspection_Range r;
  r.TakeCreationSettings(persons, 2);
  EXPECT_EQ(r.operators[0].personId, 11u);
  EXPECT_EQ(r.operators[2].personId, 0u);
  TMSAInspection_Bias b;
  b.TakeCreationSettings({}, -1);
  EXPECT_EQ(b.decimals, 3);  // negative: as built
  b.TakeCreationSettings({}, 1);
  EXPECT_EQ(b.decimals, 1);
  TMSAInspection_Calibr c;
  c.TakeCreationSettings(persons, 4);
  EXPECT_EQ(c.decimals, 4);
}

// The bias study's readiness names what the data page holds: a typed reference that does not
// read, none for a new study's 0, then the count of values.
TEST(MsaStudyKinds, BiasReadinessNamesTheTypedReference) {
  test::FakePlatform fake;
  TMSAInspection_Bias b;
  EXPECT_EQ(b.Readiness(), "Не указано опорное значение");
  b.part.values.assign(10, 1.0);
  EXPECT_EQ(b.Readiness(), "");  // 0 with values is a reference
  b.typedReference = "2o";
  EXPECT_EQ(b.Readiness(), "Опорное значение введено неверно - 2o");
  b.typedReference.reset();
  b.part.values.resize(9);
  EXPECT_EQ(b.Readiness(), "Количество измерений должно быть не менее 10");
  EXPECT_EQ(TMSAInspection_GRR().Readiness(), "");
}

TEST(MsaStudy, EditionOutsideTwoToFourIsFour) {
  test::FakePlatform fake;
  TMSAInspection_GRR g;
  for (int e : {0, 1, 5}) {
    g.msaEdition = static_cast<std::uint8_t>(e);
    EXPECT_EQ(g.Edition(), 4);
  }
  g.msaEdition = 2;
  EXPECT_EQ(g.Edition(), 2);
}

TEST(MsaStudy, CalibreResultUnderGostFollowsTheFirstActiveSide) {
  test::FakePlatform fake;
  TMSAInspection_Calibr c;
  c.code = 3;
  c.sides[0].active = false;
  c.sides[1].active = true;
  c.sides[1].code = 5;
  c.standard = MsaStandard::Gost;
  c.AfterLoad();
  EXPECT_EQ(c.ResultCode(), 5);
  c.sides[1].active = false;
  c.AfterLoad();
  EXPECT_EQ(c.ResultCode(), 1);  // no side in use: not enough data
  c.standard = MsaStandard::Manual;
  EXPECT_EQ(c.ResultCode(), 1);  // under either standard: a stored verdict of no side is none
}

}  // namespace
}  // namespace mv
