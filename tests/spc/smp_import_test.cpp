/*
 * Tests importing SMP data into an existing TDatasetSPC. ImportSmpBytes reads the bytes and passes
 * an SmpImportLogic to hooks.choose, whose choice must pass Accept. It may then ask
 * hooks.askPassword and confirm replacing data through platform messages, transfer the file with
 * TransferSmpFile, and finally call hooks.refresh. Target builds one fixed dataset for most cases,
 * Choose builds the hooks, and Bytes encodes a dataset with a fixed name and fixed dates, so equal
 * bytes before and after show that a refused import changed nothing. FakePlatform records the
 * messages and log lines and supplies the yes/no answers.
 */
#include "spc/smp_import.h"

#include <gtest/gtest.h>

#include <string>

#include <deque>
#include "core/text.h"
#include "spc/derived_data.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

const std::string kBom = "\xEF\xBB\xBF";
// A fixed date, so two encodings of an unchanged dataset are byte-for-byte equal.
constexpr TDateTime kProgramDate = 45000;

// Only used for comparison, so the path and the save time are fixed values.
std::string Bytes(const TDatasetSPC& ds) { return EncodeSpcFile(ds, "/d/x.mvl", 45352.5, kProgramDate); }

// "SAMPLE" and `points` values k.1, k.2, ... for samples k = 1..samples.
std::string Samples(int samples, int points, std::string_view head = "PARAMETER Диаметр\nCOMMENT Смена\n") {
  // For example Samples(2, 2) gives "SAMPLE D:1.4.2024" with 1.1 and 1.2, then "SAMPLE D:2.4.2024"
  // with 2.1 and 2.2, after the mark and the head.
  std::string text = kBom + std::string(head);
  for (int k = 1; k <= samples; ++k) {
    text += "SAMPLE D:" + std::to_string(k) + ".4.2024\n";
    for (int j = 1; j <= points; ++j) text += std::to_string(k) + "." + std::to_string(j) + "\n";
  }
  return text;
}

// A dataset of one quantitative parameter "A", an alternative "Брак" and a second quantitative
// "Длина"; blocks "Б1" (quantitative, 2 samples of 3 points with A = 1..6, Длина empty) and
// "Альт" (alternative).
std::unique_ptr<TDatasetSPC> Target() {
  // Each SetParameter(0, 0, ...) appends a parameter and returns its position, checked as 1, 2 and
  // 3.
  auto ds = std::make_unique<TDatasetSPC>();
  TSPCParameter a;
  a.name = "A";
  a.unit = "мм";
  a.decimals = 1;
  a.SetTolerance(0, 10, std::nullopt);
  EXPECT_EQ(ds->SetParameter(0, 0, a), 1);
  TSPCParameter reject;
  reject.name = "Брак";
  reject.kind = DataKind::Attr;
  EXPECT_EQ(ds->SetParameter(0, 0, reject), 2);
  TSPCParameter length;
  length.name = "Длина";
  EXPECT_EQ(ds->SetParameter(0, 0, length), 3);
  // The block must be numbered to get its id.
  const int b = ds->AddBlock(0, "Б1", SamplingMode::Samples, 0, 0, DataKind::Var, "", "");
  ds->NumberBlock(b);
  TSPCBlock& block = *ds->Block(b);
  for (int k = 1; k <= 2; ++k) {
    // Only sample 1 gets the note "своя"; both samples are dated 45000.
    EXPECT_TRUE(block.AddSample(k == 1 ? "своя" : "", "", true, 45000));
    EXPECT_TRUE(block.Sample(k)->AddPoints(3));
    // A's values are (k - 1) × 3 + j: 1, 2, 3 in sample 1 and 4, 5, 6 in sample 2.
    for (int j = 1; j <= 3; ++j) block.Sample(k)->Point(j)->SetValue(1, (k - 1) * 3 + j);
  }
  ds->NumberBlock(ds->AddBlock(0, "Альт", SamplingMode::Samples, 0, 0, DataKind::Attr, "", ""));
  // Brings the derived statistics up to date, as a loaded dataset would have them.
  RefreshDerivedData(*ds);
  return ds;
}

// The password prompt: records what it was asked about and answers from `answers` (refused
// when they run out).
struct PromptStandIn {
  // Each object text the prompt was asked about, in order.
  std::vector<std::string> asked;
  // Answers taken from the front, one per question.
  std::deque<bool> answers;
};

SmpImportHooks Choose(SmpImportChoice choice, PromptStandIn* prompt = nullptr) {
  SmpImportHooks hooks;
  hooks.choose = [choice](const SmpImportLogic& logic) -> std::optional<SmpImportChoice> {
    // A choice the logic rejects cancels the import, as the window would.
    if (!logic.Accept(choice)) return std::nullopt;
    return choice;
  };
  hooks.askPassword = [prompt](TDatasetBasic& dataset, const std::string& objectText) {
    if (!prompt) return false;
    prompt->asked.push_back(objectText);
    // Missing answers count as refusal. A given password unlocks the dataset, which is what lets
    // one answer serve both guards in the "password given once" case.
    const bool given = !prompt->answers.empty() && prompt->answers.front();
    if (!prompt->answers.empty()) prompt->answers.pop_front();
    if (given) dataset.unlocked = true;
    return given;
  };
  // Rebuilds the lists and derived data after a transfer, in this order.
  hooks.refresh = [](TDatasetSPC& ds) {
    ds.RebuildOrderLists();
    ds.RebuildBlockLists();
    RefreshDerivedData(ds);
  };
  return hooks;
}

// parameter and block keep their default 0, which marks them as new.
SmpImportChoice NewBoth(std::string parameter, std::string block) {
  SmpImportChoice c;
  c.newParameterName = std::move(parameter);
  c.newBlockName = std::move(block);
  return c;
}

// commonData copies the file's dates, notes and events into existing samples; it is on unless a
// case turns it off.
SmpImportChoice Existing(int parameter, int block, bool commonData = true) {
  SmpImportChoice c;
  c.parameter = parameter;
  c.block = block;
  c.commonData = commonData;
  return c;
}

TEST(SmpImport, IntoANewParameterAndBlock) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  TSPCParameter first;
  first.name = "A";
  ASSERT_EQ(ds.SetParameter(0, 0, first), 1);
  SmpTransferResult result;
  // Adds parameter 2 "D" and block 1 "B" to a dataset holding only parameter "A" and no block.
  ASSERT_TRUE(ImportSmpBytes(ds, Samples(3, 5), "x.smp", Choose(NewBoth("D", "B")), &result));
  EXPECT_EQ(fake.messages.Texts(),
            std::vector<std::string>{"3 выборки из файла x.smp загружены в новый параметр \"D\" нового блока \"B\""});
  ASSERT_FALSE(fake.log.lines.empty());
  // "smp=3 of 5" means three samples of five points each.
  EXPECT_EQ(fake.log.lines.back(), "Data import Ok: smp=3 of 5, prm=2-new:D, blk=1-new:B");
  EXPECT_EQ(result.information, fake.messages.Texts()[0]);
  EXPECT_EQ(result.parameter, 2);
  EXPECT_EQ(result.block, 1);
  EXPECT_EQ(result.samplesAdded, 3);
  EXPECT_EQ(result.values, 15);
  ASSERT_EQ(ds.ParameterCount(), 2);
  EXPECT_EQ(ds.Parameter(2)->name, "D");
  EXPECT_EQ(ds.Parameter(2)->position, 2);
  EXPECT_EQ(ds.Block(1)->name, "B");
  EXPECT_EQ(ds.Block(1)->id, 1);
  // The new block takes the dates flag from the file's samples.
  EXPECT_EQ(ds.Block(1)->flags, block_flag::kDates);
  EXPECT_EQ(ds.Block(1)->Sample(3)->Text(), "03.04.2024");
  // GetValue(block, sample, point, parameter): sample 3 point 5 holds "3.5", and parameter 1 stays
  // empty.
  EXPECT_EQ(ds.GetValue(1, 3, 5, 2), 3.5);
  EXPECT_FALSE(ds.GetValue(1, 3, 5, 1));
  EXPECT_EQ(ds.Block(1)->stats.totalPoints, 15);
  EXPECT_TRUE(ds.IsChanged());

  // Samples of different sizes in the log and the information.
  ASSERT_TRUE(ImportSmpBytes(ds, kBom + "SAMPLE\n1\nSAMPLE\n1\n2\n3\n", "y.smp", Choose(NewBoth("E", "C"))));
  // Samples of 1 and 3 points are logged as the range 1..3.
  EXPECT_EQ(fake.log.lines.back(), "Data import Ok: smp=2 of 1..3, prm=3-new:E, blk=2-new:C");
  EXPECT_EQ(fake.messages.Texts().back(), "2 выборки из файла y.smp загружены в новый параметр \"E\" нового блока \"C\"");
}

TEST(SmpImport, ReplacesOnlyTheFilesCells) {
  test::FakePlatform fake;
  auto ds = Target();
  // Sample 1 gets 2 values, sample 2 gets 4 (one point more), sample 3 is new.
  const std::string file = kBom + "SAMPLE D:1.4.2024\nNOTE из файла\nEVENT событие\n10\n20\n"
                                  "SAMPLE\n30\n40\n50\n60\nSAMPLE T:8:00\n70\n";
  // Consumed by the question about replacing A's data; without it the import would be refused.
  fake.messages.answers.push_back(true);  // replace the data of "A" in "Б1"
  SmpTransferResult result;
  ASSERT_TRUE(ImportSmpBytes(*ds, file, "x.smp", Choose(Existing(1, 1)), &result));
  ASSERT_EQ(fake.messages.shown.size(), 2u);
  EXPECT_EQ(fake.messages.shown[0].text,
            "В выбранном блоке \"Б1\" параметр \"A\" содержит данные. Вы хотите их заменить импортируемыми данными?");
  EXPECT_EQ(fake.messages.shown[1].text,
            "3 выборки из файла x.smp загружены в существующий параметр \"A\" существующего блока \"Б1\"");
  EXPECT_EQ(fake.log.lines.back(), "Data import Ok: smp=3 of 1..4, prm=1:A, blk=1:Б1");
  const TSPCBlock& b = *ds->Block(1);
  ASSERT_EQ(b.SampleCount(), 3);
  const struct {
    int sample, point;
    std::optional<double> value;
  } kCells[] = {
      {1, 1, 10}, {1, 2, 20}, {1, 3, 3},  // the third value of sample 1 stays
      {2, 1, 30}, {2, 2, 40}, {2, 3, 50}, {2, 4, 60},
      {3, 1, 70},
  };
  for (const auto& c : kCells) {
    SCOPED_TRACE(std::to_string(c.sample) + "/" + std::to_string(c.point));
    // Only the cells present in the file are replaced.
    EXPECT_EQ(ds->GetValue(1, c.sample, c.point, 1), c.value);
    EXPECT_FALSE(ds->GetValue(1, c.sample, c.point, 3));  // other parameters untouched
  }
  EXPECT_EQ(b.Sample(2)->PointCount(), 4);
  // Common data: the file's date; the sample's own note stays, its empty event is filled.
  EXPECT_EQ(b.Sample(1)->Text(), "01.04.2024");
  EXPECT_EQ(b.Sample(1)->Note(), "своя");
  EXPECT_EQ(b.Sample(1)->Event(), "событие");
  // The file's second sample has no date or time, so the existing sample keeps its date.
  EXPECT_EQ(b.Sample(2)->dateTime, 45000);  // no date or time in the file: as it was
  // The new third sample has only a time, so only the time flag is set.
  EXPECT_EQ(b.Sample(3)->flags & (sample_flag::kHasDate | sample_flag::kHasTime), sample_flag::kHasTime);
  EXPECT_NE(b.Sample(2)->flags & sample_flag::kOutOfTolerance, 0);  // 30..60 beyond 10
  EXPECT_EQ(b.flags, 0);  // an existing block keeps its flags
}

TEST(SmpImport, WithoutCommonDataExistingSamplesKeepTheirDatesAndTexts) {
  test::FakePlatform fake;
  auto ds = Target();
  // Imported into "Длина" with commonData off.
  ASSERT_TRUE(ImportSmpBytes(*ds, kBom + "SAMPLE D:1.4.2024\nEVENT e\n1\nSAMPLE D:2.4.2024\nSAMPLE D:3.4.2024\nNOTE n\n",
                             "x.smp", Choose(Existing(3, 1, false))));
  const TSPCBlock& b = *ds->Block(1);
  // Existing samples keep their dateTime 45000 and their empty event.
  EXPECT_EQ(b.Sample(1)->dateTime, 45000);
  EXPECT_EQ(b.Sample(1)->Event(), "");
  EXPECT_EQ(ds->GetValue(1, 1, 1, 3), 1.0);
  // A's value in the same cell is untouched.
  EXPECT_EQ(ds->GetValue(1, 1, 1, 1), 1.0);
  // A new sample takes the file's data whatever the option.
  EXPECT_EQ(b.Sample(3)->Text(), "03.04.2024");
  EXPECT_EQ(b.Sample(3)->Note(), "n");
  // "Длина" held no data in "Б1": no question.
  EXPECT_EQ(fake.messages.shown.size(), 1u);
}

TEST(SmpImport, RelativeValuesIntoAnExistingParameterAreAbsolute) {
  test::FakePlatform fake;
  auto ds = Target();
  // 10 + 5 × (-0.01) = 9.95 is stored as an absolute value in the existing "Длина".
  ASSERT_TRUE(ImportSmpBytes(*ds, kBom + "BASE 10\nMULTIPLIER -0.01\nVALUES REL\nSAMPLE\n5\n", "x.smp",
                             Choose(Existing(3, 1))));
  ASSERT_TRUE(ds->GetValue(1, 1, 1, 3));
  EXPECT_NEAR(*ds->GetValue(1, 1, 1, 3), 9.95, 1e-12);
  EXPECT_FALSE(ds->Parameter(3)->HasFlag(param_flag::kRelative));  // the parameter stays as it was
}

TEST(SmpImport, FailuresLeaveTheDatasetAsItWas) {
  const struct {
    const char* name;
    std::string file;
    SmpImportChoice choice;
    std::vector<bool> answers;
    std::string message;
  } kCases[] = {
      {"bad line", kBom + "SAMPLE\n1\n2\n3\n4\n;\nFOO bar\n", NewBoth("D", "B"), {},
       "Строка\xC2\xA0" "7: Неизвестная команда - FOO  [FOO bar]"},
      {"no samples", kBom + "PARAMETER D\n1\n", NewBoth("D", "B"), {},
       "Файл x.smp пуст - нет ни одной выборки. Импорт невозможен"},
      {"unnamed parameter", Samples(1, 1), NewBoth("  ", "B"), {}, "Не указано название нового параметра"},
      {"parameter name taken", Samples(1, 1), NewBoth("длина", "B"), {},
       "Название нового параметра совпадает с названием параметра #3"},
      {"unnamed block", Samples(1, 1), NewBoth("D", ""), {}, "Не указано название нового блока"},
      {"block name taken", Samples(1, 1), NewBoth("D", "альт"), {}, "Название нового блока совпадает с названием блока #2"},
      {"replacing refused", Samples(1, 1), Existing(1, 1), {false},
       "В выбранном блоке \"Б1\" параметр \"A\" содержит данные. Вы хотите их заменить импортируемыми данными?"},
      {"alternative parameter", Samples(1, 1), Existing(2, 1), {},
       "Параметр #2 не является количественным параметром набора данных"},
      {"alternative block", Samples(1, 1), Existing(1, 2), {}, "Блок #2 не является блоком количественных данных"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::FakePlatform fake;
    for (const bool answer : c.answers) fake.messages.answers.push_back(answer);
    auto ds = Target();
    const std::string before = Bytes(*ds);
    EXPECT_FALSE(ImportSmpBytes(*ds, c.file, "x.smp", Choose(c.choice)));
    ASSERT_FALSE(fake.messages.shown.empty());
    EXPECT_EQ(fake.messages.shown.back().text, c.message);
    // Only the read error carries the reader's source tag.
    if (std::string_view(c.name) == "bad line") {
      EXPECT_EQ(fake.messages.shown.back().sourceTag, kSmpPlace);
    }
    EXPECT_EQ(Bytes(*ds), before);
  }
}

TEST(SmpImport, TheTransferRefusesWithoutChangingAnything) {
  test::FakePlatform fake;
  auto ds = Target();
  // A block full of samples: the file's third sample has no room.
  TSPCBlock& b = *ds->Block(1);
  while (b.SampleCount() < static_cast<int>(kMaxSamples)) ASSERT_TRUE(b.AddSample("", "", true, 45000));
  SmpFile file;
  // One more file sample than the block can hold, so transferring the last one would need a new
  // sample.
  file.samples.resize(kMaxSamples + 1);
  file.samples.back().values = {1, 2};
  const std::string before = Bytes(*ds);
  SmpTransferResult result;
  std::string error;
  // Called directly, without hooks or questions.
  EXPECT_FALSE(TransferSmpFile(*ds, file, Existing(3, 1), result, error));
  EXPECT_EQ(error, "Количество выборок в блоке \"Б1\" достигло максимально возможного (1000)");
  EXPECT_EQ(Bytes(*ds), before);
  // A new parameter is refused as well, and the dataset has no trace of it.
  SmpImportChoice newParameter = Existing(0, 1);
  newParameter.newParameterName = "D";
  EXPECT_FALSE(TransferSmpFile(*ds, file, newParameter, result, error));
  // Still three parameters, and the bytes match too.
  EXPECT_EQ(ds->ParameterCount(), 3);
  EXPECT_EQ(Bytes(*ds), before);
}

TEST(SmpImport, ProtectionAsksForThePassword) {
  const struct {
    const char* name;
    std::uint32_t access;
    std::uint16_t blockFlags;
    SmpImportChoice choice;
    std::vector<bool> answers;
    std::vector<std::string> asked;
    std::string refusal;  // "" when imported
  } kCases[] = {
      {"parameters guarded", access_flag::kPasswordOnParameters, 0, NewBoth("D", "B"), {false},
       {"параметрам набора данных"}, "Доступ к параметрам набора данных невозможен без указания пароля"},
      {"blocks guarded", access_flag::kPasswordOnBlocks, 0, NewBoth("D", "B"), {false}, {"созданию нового блока"},
       "Создание нового блока невозможно без указания пароля"},
      {"protected block", 0, block_flag::kProtected, Existing(3, 1), {false}, {"блоку \"Б1\""},
       "Доступ к блоку \"Б1\" невозможен без указания пароля"},
      {"password given once", access_flag::kPasswordOnParameters | access_flag::kPasswordOnBlocks, 0,
       NewBoth("D", "B"), {true}, {"параметрам набора данных"}, ""},
      {"protected block, password given", access_flag::kPasswordOnParameters, block_flag::kProtected, Existing(3, 1),
       {true}, {"блоку \"Б1\""}, ""},
      {"existing parameter, new block, parameters guarded", access_flag::kPasswordOnParameters, 0, [] {
         SmpImportChoice c = Existing(3, 0);
         c.newBlockName = "B";
         return c;
       }(), {}, {}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::FakePlatform fake;
    auto ds = Target();
    ds->passwordHash = 12345;
    ds->accessFlags = c.access;
    // Replaces the block's flags with the case's flags.
    ds->Block(1)->flags = c.blockFlags;
    PromptStandIn prompt;
    for (const bool answer : c.answers) prompt.answers.push_back(answer);
    const std::string before = Bytes(*ds);
    const bool imported = ImportSmpBytes(*ds, Samples(1, 2), "x.smp", Choose(c.choice, &prompt));
    EXPECT_EQ(prompt.asked, c.asked);
    EXPECT_EQ(imported, c.refusal.empty());
    if (!imported) {
      EXPECT_EQ(fake.messages.Texts().back(), c.refusal);
      EXPECT_EQ(Bytes(*ds), before);
    }
  }
}

TEST(SmpImport, TheWindowsTextsAndOffers) {
  test::FakePlatform fake;
  auto ds = Target();
  const SmpReadResult read = ReadSmpBytes(
      kBom + "PARAMETER Диаметр\nUNIT мм\nDECIMALS 2\nUPLIMIT 10.1\nSAMPLE\n1\nSAMPLE\n1\n2\nSAMPLE\n1\n2\n3\n");
  ASSERT_TRUE(read.Ok());
  const SmpImportLogic logic(*ds, *read.file, "x.smp");
  // The line is name, unit, two spaces and the limits in parentheses, formatted with the file's
  // DECIMALS: 10.1 with 2 decimals gives 10.10.
  EXPECT_EQ(logic.ParameterText(), "Диаметр, мм  (до 10.10)");
  EXPECT_EQ(logic.SamplesText(), "3 выборки от 1 до 3 замеров");
  ASSERT_EQ(logic.Parameters().size(), 2u);  // the alternative parameter is not offered
  EXPECT_EQ(logic.Parameters()[0].position, 1);
  // The position comes first, padded, and A's limits use A's 1 decimal: от 0.0 до 10.0.
  EXPECT_EQ(logic.Parameters()[0].text, " 1. A, мм  (от 0.0 до 10.0)");
  EXPECT_EQ(logic.Parameters()[1].position, 3);
  ASSERT_EQ(logic.Blocks().size(), 1u);  // nor the alternative block
  EXPECT_EQ(logic.Blocks()[0].text, " 1. Б1  (2 выборки по 3 замера)");
  EXPECT_TRUE(logic.CanCreateParameter());
  EXPECT_TRUE(logic.CanCreateBlock());
  // The initial choice is a new parameter named after the file's PARAMETER, a new block, and
  // commonData on.
  const SmpImportChoice initial = logic.Initial();
  EXPECT_EQ(initial.parameter, 0);
  EXPECT_EQ(initial.newParameterName, "Диаметр");
  EXPECT_EQ(initial.block, 0);
  EXPECT_EQ(initial.newBlockName, "Блок 2");  // no comment: "Блок " and the number of blocks
  EXPECT_TRUE(initial.commonData);

  const struct {
    int samples, minPoints, maxPoints;
    const char* text;
  } kTexts[] = {
      {1, 1, 1, "1 выборка по 1 замер"},
      {2, 5, 5, "2 выборки по 5 замеров"},
      {11, 2, 2, "11 выборок по 2 замера"},
      {21, 1, 200, "21 выборка от 1 до 200 замеров"},
  };
  for (const auto& t : kTexts) EXPECT_EQ(SmpSamplesText(t.samples, t.minPoints, t.maxPoints), t.text);

  const SmpReadResult bare = ReadSmpBytes(kBom + "SAMPLE\n1\n");
  const SmpImportLogic plain(*ds, *bare.file, "x.smp");
  // With no name, unit or limits only the separators remain.
  EXPECT_EQ(plain.ParameterText(), "  ()");
}

TEST(SmpImport, AFullDatasetOffersOnlyWhatExists) {
  test::FakePlatform fake;
  auto ds = Target();
  // Fills the parameters up to kMaxParameters; the message below gives that cap as 20.
  for (int i = ds->ParameterCount(); i < static_cast<int>(kMaxParameters); ++i) {
    TSPCParameter p;
    p.name = "P" + std::to_string(i + 1);
    ASSERT_NE(ds->SetParameter(0, 0, p), 0);
  }
  const SmpReadResult read = ReadSmpBytes(kBom + "COMMENT Смена\nSAMPLE\n1\n");
  const SmpImportLogic logic(*ds, *read.file, "x.smp");
  EXPECT_FALSE(logic.CanCreateParameter());
  const SmpImportChoice initial = logic.Initial();
  // With no room for a parameter the initial choice is the first offered existing one.
  EXPECT_EQ(initial.parameter, 1);
  // The new block is named after the file's COMMENT.
  EXPECT_EQ(initial.newBlockName, "Смена");
  // Check explains the refusal of a new parameter in a full dataset.
  EXPECT_EQ(logic.Check(NewBoth("D", "B")).message,
            "Количество параметров достигло максимально возможного (20). Новый параметр добавить нельзя");
}

}  // namespace
}  // namespace mv
