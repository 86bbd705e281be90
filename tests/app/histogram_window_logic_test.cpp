/*
 * Tests the histogram window logic on the demo dataset, plus its free helpers for sigma levels and
 * mouse texts. The fixture loads the dataset, builds the logic for parameters 1 and 3 with the
 * given options, and recomputes at once. The tests then read the statistics box, the drawings, the
 * tail lines and the bin counts that the options produce. Standalone tests cover parsing the sigma
 * level, which reports refusals through the fake platform, and the hover texts for bins and unique
 * values.
 */
#include "app/histogram_window_logic.h"

#include <gtest/gtest.h>

#include "spc/spc_file.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// The demo's shaft line: parameter 1 "Диаметр шейки" (LSL and USL), 3 "Шероховатость Ra"
// (USL alone), both blocks.
class DemoHistograms : public ::testing::Test {
 protected:
  // ASSERT inside SetUp ends the test before any logic is built on a missing dataset.
  void SetUp() override {
    m_ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
    ASSERT_TRUE(m_ds);
  }
  HistogramWindowLogic Logic(const HistogramOptions& options, std::vector<int> parameters = {1, 3}) {
    HistogramWindowLogic w(*m_ds, {m_ds.get(), {1, 2}, true, 1, 1}, parameters, options);
    // Recompute is expected to return one result per requested parameter.
    EXPECT_EQ(w.Recompute(), parameters.size());
    return w;
  }
  test::FakePlatform m_fake;
  std::unique_ptr<TDatasetSPC> m_ds;
};

TEST_F(DemoHistograms, TheStatisticsBoxListsTheChosenIndicatorsInTheirOrder) {
  // With the default options, the box starts with n and then lists the indicators in the order
  // noted beside HistogramOptions.
  HistogramOptions o;  // σ P, Cp, Cpk, Pp, Ppk, Q
  HistogramWindowLogic w = Logic(o);
  const StatisticLines shaft = {{"n", "250"},   {"Сигма P", "0.0022"}, {"Cp", "1.33"}, {"Cpk", "1.00"},
                                {"Pp", "1.01"}, {"Ppk", "0.76"},       {"Q", "1.2 %"}};
  EXPECT_EQ(w.Statistics(0), shaft);
  // Roughness has only an upper limit: no Cp or Pp.
  EXPECT_EQ(w.Statistics(1)[2], (std::pair<std::string, std::string>{"Cp", "не существует"}));
  EXPECT_EQ(w.Statistics(1)[4], (std::pair<std::string, std::string>{"Pp", "не существует"}));
  // Index 2 lies past the two histograms, so the box is empty.
  EXPECT_TRUE(w.Statistics(2).empty());

  // The captions come out in the order the indices are given, after a leading n line: five
  // indicators give six lines. SetLanguage changes only the captions, and the parameter name stays
  // as stored.
  o.indicators = {15, 2, 9, 26, 4};
  HistogramWindowLogic en = Logic(o);
  en.SetLanguage(Lang::En);
  const StatisticLines lines = en.Statistics(0);
  ASSERT_EQ(lines.size(), 6U);
  const char* kCaptions[] = {"n", "Ppk", "Parameter", "R mean", "Cmk", "Spec.limits"};
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].first, kCaptions[i]) << i;
  EXPECT_EQ(lines[2].second, "Диаметр шейки");
  EXPECT_EQ(lines[4].second, lines[1].second);  // Cmk shows Ppk
  EXPECT_EQ(en.Caption().rfind("Histograms - ", 0), 0U);
}

// With statistics and unique counts off and nothing else requested, no drawing carries text,
// advice or a scale group.
TEST_F(DemoHistograms, DrawingsCarryTheTextsTheOptionsAskFor) {
  HistogramOptions o;
  o.statistics = false;
  o.uniqueCount = false;
  HistogramWindowLogic plain = Logic(o);
  for (const HistogramDrawing& d : plain.Drawings()) {
    EXPECT_TRUE(d.statistics.empty());
    EXPECT_TRUE(d.uniqueValues.empty());
    EXPECT_TRUE(d.tail.empty());
    EXPECT_TRUE(d.boxPlotTitle.empty());
    EXPECT_FALSE(d.advice);
    EXPECT_EQ(d.scaleGroup, 0);
  }

  o = HistogramOptions{};
  // The chained assignment turns on all four options.
  o.boxPlot = o.toleranceCentre = o.tailAnalysis = o.keepParameterScale = true;
  HistogramWindowLogic w = Logic(o);
  const std::vector<HistogramDrawing> d = w.Drawings();
  ASSERT_EQ(d.size(), 2U);
  // Drawings point into the storage behind Histograms(), so they stay valid only as long as w
  // does.
  EXPECT_EQ(d[0].histo, &w.Histograms()[0]);
  EXPECT_EQ(d[0].title, w.Title(0));
  EXPECT_EQ(d[0].uniqueValues, "14\r уник.значений");
  EXPECT_EQ(d[0].boxPlotTitle.rfind(std::string(kBoxPlotTitle) + "нижний ус: ", 0), 0U);
  // The shaft has both limits: a set-up recommendation; roughness, one limit, none.
  ASSERT_TRUE(d[0].advice);
  EXPECT_EQ(d[0].advice->text.rfind("Рекомендуется сдвиг настройки вниз на \r", 0), 0U);
  EXPECT_FALSE(d[1].advice);
  // Tails: one line per limit when the values are normal, else the refusal alone.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const bool normal = w.Histograms()[i].histogram.normality.normal;
    if (normal) {
      // Two tail lines for the shaft with both limits, one for roughness with only USL. The last
      // line is always the one above USL.
      EXPECT_EQ(d[i].tail.size(), i == 0 ? 2U : 1U);
      EXPECT_EQ(d[i].tail.back().rfind("Выше USL: ", 0), 0U);
    } else {
      EXPECT_EQ(d[i].tail, std::vector<std::string>{std::string(kTailNotNormal)});
    }
  }
  // keepParameterScale gives each drawing the scale group of its own histogram.
  EXPECT_EQ(d[0].scaleGroup, HistogramScaleOf(w.Histograms()[0]));
}

TEST_F(DemoHistograms, NoToleranceMeansNoTailText) {
  // Without a tolerance there is no limit to measure tails against, so tail analysis yields
  // nothing.
  m_ds->Parameter(3)->tolerance.Clear();
  HistogramOptions o;
  o.tailAnalysis = true;
  HistogramWindowLogic w = Logic(o, {3});
  EXPECT_TRUE(w.TailLines(0).empty());
}

// Each request is applied and recomputed. 12 is kept, 2 is raised to 5, 25 is cut to 20, and 0
// leaves the count to the logic, which picks 9 for this data.
TEST_F(DemoHistograms, ARequestedBinCountHoldsForEveryHistogram) {
  HistogramWindowLogic w = Logic({});
  const struct {
    int requested;
    int bins;
  } kCases[] = {{12, 12}, {2, 5}, {25, 20}, {0, 9}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.requested);
    w.SetRequestedBins(c.requested);
    w.Recompute();
    for (const THisto& h : w.Histograms()) EXPECT_EQ(h.histogram.binCount, c.bins);
  }
}

// Whole numbers from 1 to 9, with surrounding spaces allowed, are accepted. Each refusal shows the
// error once, as an Error message, so the count of shown messages equals the count of refusals.
// SigmaLevels(10, 0.5, 3) gives 10 − 3·0.5 = 8.5 and 10 + 3·0.5 = 11.5.
TEST(HistogramWindowLogic, SigmaLevelIsAWholeNumberFromOneToNine) {
  const char* kError = "Неверно указан уровень сигма (целые числа от 1 до 9)";
  EXPECT_EQ(SigmaLevelError(), kError);
  test::FakePlatform fake;
  const struct {
    const char* text;
    std::optional<int> k;
  } kCases[] = {{"1", 1}, {" 3 ", 3}, {"9", 9}, {"0", std::nullopt}, {"10", std::nullopt},
                {"2.5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}};
  std::size_t refused = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CheckSigmaLevel(c.text), c.k);
    if (!c.k) ++refused;
  }
  ASSERT_EQ(fake.messages.shown.size(), refused);
  EXPECT_EQ(fake.messages.shown[0].text, kError);
  EXPECT_EQ(fake.messages.shown[0].kind, platform::MsgKind::Error);
  const SigmaLevelLines lines = SigmaLevels(10, 0.5, 3);
  EXPECT_DOUBLE_EQ(lines.lower, 8.5);
  EXPECT_DOUBLE_EQ(lines.upper, 11.5);
}

TEST(HistogramWindowLogic, MouseTexts) {
  // 20 values over 0..10 in 5 bins of 2: bin 2 (2..4) holds 7 of them.
  std::vector<double> values{0, 1, 1.5, 2, 2.5, 3, 3, 3.5, 3.9, 3.99, 5, 5, 6, 6.5, 7, 8, 8, 9, 9.5, 10};
  CDataSet set;
  ASSERT_TRUE(set.Allocate(static_cast<std::int64_t>(values.size())));
  for (const double v : values) set.AddPoint(0, 1, 1, 1, true, true, v);
  set.ComputeStatistics();
  THistogram h;
  // Five bins over 0..10 are 2 wide and numbered from 1. Bin 2 covers 2..4 and holds 2, 2.5, 3, 3,
  // 3.5, 3.9 and 3.99, which is 7 of 20, or 35.0%.
  h.Compute(set, 5);
  ASSERT_EQ(h.Bin(2)->count, 7u);
  EXPECT_EQ(BinMouseText(h, 2, 2), "Столбец 2:  7 (35.0%,  от 2.000 до 4.000)");
  // There is no bin 6, so the text is empty. The unique value 10.014 is shown with 2 decimals as
  // 10.01.
  EXPECT_EQ(BinMouseText(h, 6, 2), "");
  EXPECT_EQ(UniqueValueMouseText(UniqueValue{10.014, 3}, 2), " Значение 10.01:  3 шт");
}

}  // namespace
}  // namespace mv
