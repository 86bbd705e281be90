/*
 * Tests TDatasetSPC: the state of a fresh dataset, refusals at the parameter and block limits, how
 * SetParameter trims and stores properties and numbers parameters within each kind, how deleting a
 * parameter shifts value slots, repair of clashing order numbers, lookups by name, block numbering
 * and deletion logging, tolerance marks on values, statistics computed for all blocks at once,
 * defaults for new points and the resolution of scales and classes. Each test builds its
 * FakePlatform before the dataset, so identifiers, the creation note, shown messages and log lines
 * come from the fake and can be checked exactly.
 */
#include "spc/dataset_spc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/fake_platform.h"

namespace mv {
namespace {

// A dataset with named parameters of the given kinds (order numbers as the dataset gives them).
void AddParameters(TDatasetSPC& ds, std::initializer_list<DataKind> kinds) {
  // The counter runs across all kinds, so names are П1, П2, … in call order whatever the kind;
  // later tests find parameters by these names, e.g. "п2" or Parameter(1)->name == "П2" after a
  // deletion.
  int n = 0;
  for (const DataKind kind : kinds) {
    TSPCParameter props;
    props.kind = kind;
    props.name = "П" + std::to_string(++n);
    // Position 0 and identifier 0 append the parameter and let the dataset pick its identifier;
    // SetParameter returns 0 on refusal and the new slot otherwise.
    ASSERT_NE(ds.SetParameter(0, 0, props), 0);
  }
}

// AddBlock returns the new block's slot, or 0 when refused; blocks made here take the Samples mode
// and carry both the date and the time flags.
int AddBlockOf(TDatasetSPC& ds, DataKind kind, std::string_view name = "Блок") {
  return ds.AddBlock(0, name, SamplingMode::Samples, block_flag::kDates | block_flag::kTimes, 0, kind, "", "");
}

TEST(DatasetSpc, NewDatasetState) {
  test::FakePlatform fake;
  // The dataset takes its identifier from the fake at construction, so the value must be set
  // before the dataset exists.
  fake.ids.next = 123456789;
  TDatasetSPC ds;
  EXPECT_EQ(ds.id, 123456789);
  EXPECT_TRUE(ds.isNew);
  EXPECT_TRUE(ds.IsChanged());
  EXPECT_EQ(ds.TypeCode(), 1);
  EXPECT_EQ(ds.creationNote, "01.03.2024 12:00 Создание набора данных");
  EXPECT_TRUE(ds.blockEditingAllowed);
  EXPECT_EQ(ds.LogDetails(), "prm=0+0, blk=0, process=\"\", new dataset");
  // MarkSaved clears the changed state; the very next edit must set it again, which the
  // AddParameter below checks.
  ds.MarkSaved();
  EXPECT_FALSE(ds.IsChanged());
  ASSERT_TRUE(ds.AddParameter());
  EXPECT_TRUE(ds.IsChanged());  // a change right after the save counts

  ds.accessFlags |= access_flag::kExample;
  // A new identifier also drops the example flag set just before, and the identifier differs from
  // the first one the fake gave.
  ds.SetNewIdentifier();
  EXPECT_FALSE(ds.IsExample());
  EXPECT_NE(ds.id, 123456789);
}

// Refusals at the limits, 20 parameters and 200 blocks, leave counts and the changed state
// untouched and show no message; MarkSaved before each refusal is what lets IsChanged prove that
// nothing was touched.
TEST(DatasetSpc, CapacityRefusalsChangeNothing) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(ds.AddParameter());
  ds.MarkSaved();
  EXPECT_FALSE(ds.AddParameter());
  EXPECT_EQ(ds.SetParameter(0, 0, TSPCParameter()), 0);
  EXPECT_EQ(ds.ParameterCount(), 20);
  for (int i = 0; i < 200; ++i) ASSERT_NE(AddBlockOf(ds, DataKind::Var), 0);
  ds.MarkSaved();
  EXPECT_EQ(AddBlockOf(ds, DataKind::Var), 0);
  EXPECT_EQ(ds.BlockCount(), 200);
  EXPECT_FALSE(ds.IsChanged());
  EXPECT_TRUE(fake.messages.shown.empty());
}

TEST(DatasetSpc, SetParameterTakesPropertiesAndIdentifiers) {
  test::FakePlatform fake;
  fake.ids.next = 500000000;
  TDatasetSPC ds;
  ds.scales.Add("Длина", "мм");
  TSPCParameter props;
  // The name is cut from 90 to 80 characters; the short name is cut from 16 to 15 counted in
  // characters, not UTF-8 bytes, since the Cyrillic text keeps 15 whole letters.
  props.name = std::string(90, 'x');
  props.shortName = "Диаметр вала, мм";  // 16 characters
  // Decimals above the allowed range are stored as 5.
  props.decimals = 9;
  // Scale identifier 1 is the scale added above at list position 1, so scalePosition resolves to
  // 1.
  props.scaleId = 1;
  props.SetTolerance(9.9, 10.1, 10.0);
  // Position 0 appends; a non-zero identifier such as 777 is kept as given.
  const int position = ds.SetParameter(0, 777, props);
  ASSERT_EQ(position, 1);
  const TSPCParameter& p = *ds.Parameter(1);
  EXPECT_EQ(p.id, 777);
  EXPECT_EQ(p.name.size(), 80u);
  EXPECT_EQ(p.shortName, "Диаметр вала, м");
  EXPECT_EQ(p.decimals, 5);
  EXPECT_EQ(p.scalePosition, 1);
  EXPECT_EQ(p.position, 1);
  EXPECT_EQ(p.Usl(), 10.1);
  EXPECT_TRUE(p.HasFlag(param_flag::kUsl));

  // Identifier 0 makes the dataset draw a fresh one, different from the 777 already in use.
  EXPECT_EQ(ds.SetParameter(0, 0, TSPCParameter()), 2);
  EXPECT_NE(ds.Parameter(2)->id, 0);
  EXPECT_NE(ds.Parameter(2)->id, 777);
  // Only existing slots (1 and 2 here) can be rewritten; slot 5 is refused with 0.
  EXPECT_EQ(ds.SetParameter(5, 0, props), 0);  // no such position

  TSPCParameter attr;
  attr.kind = DataKind::Attr;
  attr.name = "Брак";
  // Alternative parameters take slots 3 and 4, but positions count within their kind, so the
  // second of them gets position 2.
  ASSERT_EQ(ds.SetParameter(0, 0, attr), 3);
  ASSERT_EQ(ds.SetParameter(0, 0, attr), 4);
  EXPECT_EQ(ds.Parameter(4)->position, 2);  // follows the last alternative parameter
  EXPECT_EQ(ds.OrderList(DataKind::Attr), (std::vector<int>{3, 4}));
  EXPECT_EQ(ds.OrderList(DataKind::Var), (std::vector<int>{1, 2}));
  // No process name: no empty quotes for it.
  for (const auto& [process, text] : {std::pair{"", "4 параметра, 2 (колич.), 2 (альт.)"},
                                      std::pair{"  ", "4 параметра, 2 (колич.), 2 (альт.)"},
                                      std::pair{"Сборка", "4 параметра, 2 (колич.), 2 (альт.), процесс \"Сборка\""}}) {
    // A blank or whitespace-only process name leaves the process part out of the contents text.
    ds.processName = process;
    EXPECT_EQ(ds.ContentsText(), text) << process;
  }
  EXPECT_TRUE(fake.messages.shown.empty());
}

TEST(DatasetSpc, DeletingAParameterShiftsSlotsAndOrderNumbers) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  AddParameters(ds, {DataKind::Var, DataKind::Var, DataKind::Var});
  const int b = AddBlockOf(ds, DataKind::Var);
  ASSERT_TRUE(ds.Block(b)->AddSample("", "", true));
  TSPCSample& sample = *ds.Block(b)->Sample(1);
  ASSERT_TRUE(sample.AddPoints(2));
  for (int point = 1; point <= 2; ++point) {
    // Each value is point * 10 + parameter, so it tells where it came from: point 2 of parameter 3
    // holds 23.
    for (int param = 1; param <= 3; ++param) ASSERT_TRUE(ds.SetValue(b, 1, point, param, point * 10 + param));
  }
  // Deleting slot 1 moves parameters 2 and 3 down into slots 1 and 2, their values move with them,
  // and slot 3 is left without a value.
  ds.DeleteParameter(1);
  ASSERT_EQ(ds.ParameterCount(), 2);
  for (int point = 1; point <= 2; ++point) {
    SCOPED_TRACE(point);
    EXPECT_EQ(ds.GetValue(b, 1, point, 1), point * 10 + 2);
    EXPECT_EQ(ds.GetValue(b, 1, point, 2), point * 10 + 3);
    EXPECT_FALSE(sample.Point(point)->HasValue(3));
  }
  EXPECT_EQ(ds.Parameter(1)->name, "П2");
  EXPECT_EQ(ds.Parameter(1)->position, 1);
  EXPECT_EQ(ds.Parameter(2)->position, 2);
  // Parameter 1 now holds the old parameter 2's values, 12 and 22, whose mean is 17.
  EXPECT_EQ(sample.Stats(1).mean, 17.0);  // statistics follow the shifted slots
  EXPECT_TRUE(fake.messages.shown.empty());

  ds.DeleteAllParameters();
  EXPECT_EQ(ds.ParameterCount(), 0);
  // Deleting all parameters logs how many were removed, here 2.
  EXPECT_EQ(fake.log.lines.back(), "Delete all parameters (2)");
}

TEST(DatasetSpc, BrokenOrderNumbersAreRepairedWithAWarning) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  AddParameters(ds, {DataKind::Var, DataKind::Attr, DataKind::Var});
  TSPCParameter props = *ds.Parameter(3);
  // Parameter 1 already has position 1; the clash makes the dataset renumber the quantitative
  // parameters (the alternative parameter 2 is not counted), show one warning and write one error
  // log line.
  props.position = 1;  // the same number as parameter 1
  ASSERT_EQ(ds.SetParameter(3, 0, props), 3);
  EXPECT_EQ(ds.Parameter(1)->position, 1);
  EXPECT_EQ(ds.Parameter(3)->position, 2);
  EXPECT_EQ(ds.OrderList(DataKind::Var), (std::vector<int>{1, 3}));
  ASSERT_EQ(fake.messages.shown.size(), 1u);
  EXPECT_EQ(fake.messages.shown[0].text,
            "Обнаружено нарушение последовательности (порядковых номеров) количественных параметров.Проверьте "
            "порядок параметров и при необходимости измените его");
  EXPECT_EQ(fake.messages.shown[0].kind, platform::MsgKind::Warning);
  ASSERT_EQ(fake.log.lines.size(), 1u);
  EXPECT_EQ(fake.log.lines[0], "[ERR] Var params (2) sequense repaired after failure");

  // A valid reordering moves parameters without any warning.
  props = *ds.Parameter(1);
  // Parameter 3 takes position 1 directly on the object, so storing parameter 1 at position 2
  // gives a consistent order and the count of shown messages stays 1.
  props.position = 2;
  ds.Parameter(3)->position = 1;
  ASSERT_EQ(ds.SetParameter(1, 0, props), 1);
  EXPECT_EQ(ds.OrderList(DataKind::Var), (std::vector<int>{3, 1}));
  EXPECT_EQ(fake.messages.shown.size(), 1u);
}

TEST(DatasetSpc, FindParameterByNameOrShortName) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  AddParameters(ds, {DataKind::Var, DataKind::Attr});
  ds.Parameter(1)->shortName = "Диам";
  // The search ignores letter case, Cyrillic included, and matches the name or the short name; a
  // second argument leaves that slot out, so the parameter's own short name then gives 0.
  EXPECT_EQ(ds.FindParameter("п2"), 2);
  EXPECT_EQ(ds.FindParameter("ДИАМ"), 1);
  EXPECT_EQ(ds.FindParameter("диам", 1), 0);
  EXPECT_EQ(ds.FindParameter(""), 0);  // an empty short name never matches
}

TEST(DatasetSpc, BlocksAreNumberedListedAndLogged) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  AddBlockOf(ds, DataKind::Var, "Январь");
  AddBlockOf(ds, DataKind::Attr, "Брак январь");
  AddBlockOf(ds, DataKind::Var, "Февраль");
  // NumberBlock gives each block the next running number as its identifier; nextBlockNumber holds
  // the last one given.
  for (int i = 1; i <= 3; ++i) ds.NumberBlock(i);
  EXPECT_EQ(ds.Block(3)->id, 3);
  EXPECT_EQ(ds.nextBlockNumber, 3);
  EXPECT_EQ(ds.BlockList(DataKind::Var), (std::vector<int>{1, 3}));
  EXPECT_EQ(ds.FindBlock("ФЕВРАЛЬ"), 3);
  EXPECT_EQ(ds.FindBlock("февраль", 3), 0);
  EXPECT_EQ(ds.FindBlockByID(2), 2);
  // Slots shift after the deletion: the alternative block becomes slot 1 and "Февраль" slot 2; the
  // log line records kind, identifier, name, sample count and flags of the block removed.
  ds.DeleteBlock(1);
  EXPECT_EQ(fake.log.lines.back(), "Delete block 1: Kind=Var, ID=1, Name=\"Январь\", #samples=0, Flags=0003h");
  EXPECT_EQ(ds.BlockList(DataKind::Var), (std::vector<int>{2}));
  EXPECT_EQ(ds.BlockList(DataKind::Attr), (std::vector<int>{1}));
  ds.DeleteAllBlocks();
  EXPECT_EQ(ds.BlockCount(), 0);
  EXPECT_EQ(fake.log.lines.back(), "Delete all blocks (2)");

  const int individual =
      ds.AddBlock(0, "Инд", SamplingMode::Individual, block_flag::kTimes, 0, DataKind::Var, "каждый час", "");
  // Individual mode asked with times but no dates keeps only the individual flag.
  EXPECT_EQ(ds.Block(individual)->flags, block_flag::kIndividual);  // a time needs a date
}

TEST(DatasetSpc, ValuesCarryToleranceMarks) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  AddParameters(ds, {DataKind::Var, DataKind::Attr});
  TSPCParameter props = *ds.Parameter(1);
  // Only the upper limit 5.0 is set, so any low value, even -100, is within tolerance.
  props.SetTolerance(std::nullopt, 5.0, std::nullopt);  // only USL
  ds.SetParameter(1, 0, props);
  const int b = AddBlockOf(ds, DataKind::Var);
  ASSERT_TRUE(ds.Block(b)->AddSample("", "", true));
  TSPCSample& s = *ds.Block(b)->Sample(1);
  ASSERT_TRUE(s.AddPoints(2));
  // A value equal to the limit counts as within tolerance.
  ASSERT_TRUE(ds.SetValue(b, 1, 1, 1, 5.0));  // on the bound: within
  // Parameter 2 is alternative, so even 99 gets no tolerance mark.
  ASSERT_TRUE(ds.SetValue(b, 1, 2, 2, 99.0));  // alternative: never marked
  EXPECT_EQ(s.flags & sample_flag::kOutOfTolerance, 0);
  // 5.5 marks both the point and its sample, and the sample counts as changed.
  ASSERT_TRUE(ds.SetValue(b, 1, 2, 1, 5.5));
  EXPECT_NE(s.Point(2)->Flags() & point_flag::kOutOfTolerance, 0);
  EXPECT_NE(s.flags & sample_flag::kOutOfTolerance, 0);
  EXPECT_TRUE(s.changed);
  // Overwriting the only value out of tolerance clears the sample's mark again, so the sample mark
  // follows its points' current values.
  ASSERT_TRUE(ds.SetValue(b, 1, 2, 1, -100.0));
  EXPECT_EQ(s.flags & sample_flag::kOutOfTolerance, 0);

  // Point 3, parameter 3 and sample 2 do not exist: SetValue refuses and GetValue gives no value;
  // a slot never written gives no value either.
  EXPECT_FALSE(ds.SetValue(b, 1, 3, 1, 1.0));
  EXPECT_FALSE(ds.SetValue(b, 1, 1, 3, 1.0));
  EXPECT_FALSE(ds.GetValue(b, 2, 1, 1).has_value());
  EXPECT_FALSE(ds.GetValue(b, 1, 1, 2).has_value());  // empty slot
  EXPECT_EQ(ds.GetValue(b, 1, 2, 2), 99.0);
}

// A large dataset's blocks are shared out between two threads: every block must get the
// statistics it gets alone, the blocks on either side of the split included.
TEST(DatasetSpc, AllStatisticsOfALargeDatasetAreThoseOfEachBlockAlone) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  AddParameters(ds, {DataKind::Var, DataKind::Var});
  // A fixed-seed linear congruential sequence, so the data and every statistic repeat from run to
  // run.
  std::uint32_t state = 3;
  for (int b = 0; b < 5; ++b) {
    const int block = AddBlockOf(ds, DataKind::Var);
    for (int smp = 0; smp < 1000; ++smp) {
      ASSERT_TRUE(ds.Block(block)->AddSample("", "", true));
      TSPCSample& sample = ds.Block(block)->Samples().back();
      // Block b (from 0) has 1000 samples of 5 + 5b points, e.g. 25 points per sample in the fifth
      // block.
      ASSERT_TRUE(sample.AddPoints(5 + b * 5));
      for (int point = 1; point <= sample.PointCount(); ++point) {
        state = state * 1664525u + 1013904223u;
        // Parameter 1 takes values from 0 to 9.99 in steps of 0.01; parameter 2 is left empty on
        // every third point, so counted points differ from total points.
        sample.Point(point)->SetValue(1, (state >> 8) % 1000 / 100.0);
        if (point % 3 != 0) sample.Point(point)->SetValue(2, -static_cast<double>(state >> 20));
      }
    }
  }
  ds.ComputeAllStats();  // 150,000 points: on two threads
  for (int block = 1; block <= ds.BlockCount(); ++block) {
    SCOPED_TRACE(block);
    // Copies are taken here because ComputeBlockStats below overwrites the same stats fields.
    const BlockStats together = ds.Block(block)->stats;
    const std::vector<SampleStats> samples = [&] {
      std::vector<SampleStats> out;
      for (const TSPCSample& sample : ds.Block(block)->Samples()) out.push_back(sample.Stats(1));
      return out;
    }();
    ds.ComputeBlockStats(block);
    const BlockStats& alone = ds.Block(block)->stats;
    // memcmp compares the bits, so even a difference in the last bit of a double between the
    // shared run and the single-block run fails.
    EXPECT_EQ(std::memcmp(together.params.data(), alone.params.data(), sizeof together.params), 0);
    EXPECT_EQ(together.countedPoints, alone.countedPoints);
    EXPECT_EQ(together.minPoints, alone.minPoints);
    // E.g. block 3 holds 1000 samples of 15 points, 15000 in all.
    EXPECT_EQ(together.totalPoints, 1000 * (5 + (block - 1) * 5));
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const SampleStats single = ds.Block(block)->Samples()[i].Stats(1);
      EXPECT_EQ(samples[i].n, single.n);
      EXPECT_EQ(samples[i].mean, single.mean);
      EXPECT_EQ(samples[i].median, single.median);
      EXPECT_EQ(samples[i].stdDev, single.stdDev);
      EXPECT_EQ(samples[i].movingRange, single.movingRange);
    }
  }
}

TEST(DatasetSpc, DefaultsFillNewPoints) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  AddParameters(ds, {DataKind::Var, DataKind::Var});
  TSPCParameter props = *ds.Parameter(2);
  // Parameter 2 gets the default value 12.5; parameter 1 has none.
  props.SetDataLimits(std::nullopt, std::nullopt, 12.5);
  ds.SetParameter(2, 0, props);
  TSPCSample sample;  // a point lives in its sample
  ASSERT_TRUE(sample.AddPoint());
  TFileSmpPoint point = sample.Point(1);
  point.SetValue(1, 3.0);
  // FillDefaults clears parameter 1, which has no default, even though it held 3.0, and writes
  // parameter 2's default marked as edited.
  ds.FillDefaults(point);
  EXPECT_FALSE(point.HasValue(1));
  EXPECT_EQ(point.Value(2), 12.5);
  EXPECT_NE(point.ValueFlags(2) & value_flag::kEdited, 0);
}

TEST(DatasetSpc, DeletedScalesAndClassesLeaveTheirParameters) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  ds.scales.Add("A", "");
  ds.scales.Add("B", "мм");
  ds.classes.Add("Критичный", "");
  AddParameters(ds, {DataKind::Var});
  TSPCParameter props = *ds.Parameter(1);
  props.scaleId = 2;
  props.classId = 1;
  ds.SetParameter(1, 0, props);
  // Deleting scale "A" moves "B" to position 1; the parameter keeps identifier 2 and its position
  // is resolved anew.
  ds.scales.Delete(1);
  ds.ResolveScalesAndClasses();
  EXPECT_EQ(ds.Parameter(1)->scaleId, 2);  // its scale survives under another position
  EXPECT_EQ(ds.Parameter(1)->scalePosition, 1);
  // The new scale takes position 2 and identifier 3, not the freed 1 nor the 2 still used by the
  // parameter.
  EXPECT_EQ(ds.scales.Add("C", ""), 2);
  EXPECT_EQ(ds.scales.Get(2)->id, 3);  // never the identifier of a scale still referred to
  ds.scales.Delete(1);
  ds.classes.Delete(1);
  // With its scale and class gone, the parameter's identifiers fall back to 0, whose choice texts
  // are the "own scale" and "not chosen" entries.
  ds.ResolveScalesAndClasses();
  EXPECT_EQ(ds.Parameter(1)->scaleId, 0);
  EXPECT_EQ(ds.Parameter(1)->classId, 0);
  EXPECT_EQ(ds.scales.ChoiceText(0), "<Собственный>");
  EXPECT_EQ(ds.classes.ChoiceText(0), "<не выбран>");
  EXPECT_EQ(ds.scales.ChoiceText(1), "C");
}

}  // namespace
}  // namespace mv
