/*
 * Tests how histogram data are taken from a selection of blocks and samples. Only active samples
 * count, excluded and filtered points are dropped, and empty slots reserve room but add nothing.
 * It also checks the used-sample and point totals, the date period, and the message and log line
 * when nothing is found. It then checks that the combined statistics-and-histogram pass matches
 * the separate steps exactly. The last two tests parse the sample range typed as text and show how
 * a selection's range is clipped to each block. Selections are written as {dataset, blocks,
 * wholeBlocks, from, to}.
 */
#include "analysis/histogram_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/histogram.h"
#include "analysis/param_stat.h"

#include "analysis_fixture.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

using test::Pt;
// Flags for single points handed to AddTestSample.
constexpr std::uint16_t kExcl = point_flag::kExcluded;
constexpr std::uint16_t kFilt = point_flag::kFiltered;

TEST(HistogramData, TakesAnalysedValuesOfActiveSamples) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  test::AddAnalysisParameters(ds);
  const int b = test::AddTestBlock(ds, "Смена 1");
  // Sample 1 holds a valid point, a filtered point, an empty slot and another valid point. The
  // trailing false on sample 2 makes it inactive.
  const int s1 = test::AddTestSample(ds, b, 1, {{10.0}, {10.4, kFilt}, {}, {10.2}});
  const int s2 = test::AddTestSample(ds, b, 1, {{99.0}}, false);
  const int s3 = test::AddTestSample(ds, b, 1, {{50.0, kExcl}});
  const int s4 = test::AddTestSample(ds, b, 1, {{10.6}});
  ds.Block(b)->Sample(s1)->dateTime = test::At(2024, 3, 5, 8);
  ds.Block(b)->Sample(s2)->dateTime = test::At(2024, 3, 1, 8);  // inactive, but its date counts
  ds.Block(b)->Sample(s3)->dateTime = 1;                        // damaged: ignored
  ds.Block(b)->Sample(s4)->dateTime = test::At(2024, 3, 7, 16);
  ds.ComputeAllStats();

  CDataSet set;
  HistoExtract extract;
  ASSERT_TRUE(ExtractHistogramData({&ds, {b}, true, 1, 1}, 1, set, extract));
  EXPECT_EQ(set.Capacity(), 4u);  // counted points of the active samples: 3 + 0 + 1
  EXPECT_EQ(set.Count(), 3u);     // the empty slot is not added
  EXPECT_EQ(set.activeCount, 3u);
  EXPECT_DOUBLE_EQ(set.mean, (10.0 + 10.2 + 10.6) / 3);
  // Set points are numbered from 1. The second is 10.2 from point 4 of sample 1, and the third is
  // 10.6 from sample 4.
  EXPECT_EQ(set.Point(2)->point, 4);
  EXPECT_EQ(set.Point(3)->sample, s4);
  // Only samples 1 and 4 count: sample 2 is inactive and sample 3 has only an excluded point.
  EXPECT_EQ(extract.usedSamples, 2u);
  EXPECT_EQ(extract.totalPoints, 6u);  // 4 + 1 + 1 of the active samples
  // The block keeps dates without times, so the period is whole days.
  EXPECT_EQ(extract.periodFrom, test::At(2024, 3, 1));
  // The period spans from the day of inactive sample 2 to the day of sample 4, skipping the
  // damaged date of sample 3.
  EXPECT_EQ(extract.periodTo, test::At(2024, 3, 7));
  EXPECT_TRUE(fake.messages.shown.empty());
}

TEST(HistogramData, NoDataMessages) {
  const char* kNoData = "Нет данных для построения гистограммы";
  test::FakePlatform fake;
  TDatasetSPC ds;
  test::AddAnalysisParameters(ds);
  const int b = test::AddTestBlock(ds, "Смена 1");
  // Points in analysis, but none with a value of parameter 1 (only of parameter 2).
  test::AddTestSample(ds, b, 2, {{1.0}, {2.0}});
  const int inactiveBlock = test::AddTestBlock(ds, "Смена 2");
  test::AddTestSample(ds, inactiveBlock, 1, {{1.0}}, false);
  ds.ComputeAllStats();

  CDataSet set;
  HistoExtract extract;
  EXPECT_FALSE(ExtractHistogramData({&ds, {b}, true, 1, 1}, 1, set, extract));
  // Nothing to hold at all: the same message, never "Недостаточно памяти для 0 замеров".
  EXPECT_FALSE(ExtractHistogramData({&ds, {inactiveBlock}, true, 1, 1}, 1, set, extract));
  // Each failure shows the same message and writes one log line made of the level, the word
  // "Ошибка", the text and the method tag in brackets.
  EXPECT_EQ(fake.messages.Texts(), (std::vector<std::string>{kNoData, kNoData}));
  ASSERT_EQ(fake.log.lines.size(), 2u);
  EXPECT_EQ(fake.log.lines[0], "[ERR] Ошибка - Нет данных для построения гистограммы [CountHisto]");
}

// Compares every figure with exact equality, not a tolerance. The one-pass computation must
// therefore repeat the arithmetic of THistogram::Compute in the same order. Bins are reported from
// 1 on a failure.
void ExpectSameHistogram(const THistogram& got, const THistogram& want) {
  EXPECT_EQ(got.valueCount, want.valueCount);
  EXPECT_EQ(got.binCount, want.binCount);
  for (const auto& [a, b] : {std::pair{got.min, want.min}, {got.max, want.max}, {got.mean, want.mean},
                             {got.sigma, want.sigma}, {got.scaleTop, want.scaleTop}}) {
    EXPECT_EQ(a, b);
  }
  ASSERT_EQ(got.bins.size(), want.bins.size());
  for (std::size_t i = 0; i < got.bins.size(); ++i) {
    EXPECT_EQ(got.bins[i].count, want.bins[i].count) << "bin " << i + 1;
    EXPECT_EQ(got.bins[i].shareDensity, want.bins[i].shareDensity);
    EXPECT_EQ(got.bins[i].normalDensity, want.bins[i].normalDensity);
  }
  ASSERT_EQ(got.uniqueValues.size(), want.uniqueValues.size());
  for (std::size_t i = 0; i < got.uniqueValues.size(); ++i) {
    EXPECT_EQ(got.uniqueValues[i].value, want.uniqueValues[i].value);
    EXPECT_EQ(got.uniqueValues[i].count, want.uniqueValues[i].count);
  }
  EXPECT_EQ(got.uniqueOverflow, want.uniqueOverflow);
  EXPECT_EQ(got.uniqueTotal, want.uniqueTotal);
  EXPECT_EQ(got.normality.computed, want.normality.computed);
  EXPECT_EQ(got.normality.statistic, want.normality.statistic);
  EXPECT_EQ(got.boxPlot.computed, want.boxPlot.computed);
  for (const auto& [a, b] : {std::pair{got.boxPlot.q1, want.boxPlot.q1}, {got.boxPlot.median, want.boxPlot.median},
                             {got.boxPlot.q3, want.boxPlot.q3}, {got.boxPlot.mean, want.boxPlot.mean},
                             {got.boxPlot.lower.end, want.boxPlot.lower.end},
                             {got.boxPlot.upper.end, want.boxPlot.upper.end}}) {
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(got.boxPlot.outlierCount, want.boxPlot.outlierCount);
  EXPECT_EQ(got.boxPlot.upper.outliers.size(), want.boxPlot.upper.outliers.size());
}

// The statistics and the histogram from one pass and one sort give what the statistics and a
// histogram of the extracted values give, figure for figure: few distinct values (read from the
// sort), more than 400 (tallied in data order), excluded, filtered and empty points, an
// inactive sample, a range of one block, several blocks, a bin count asked for, and a parameter
// of attribute data (taken the other way).
TEST(HistogramData, StatisticsAndHistogramInOnePassAgreeWithTheSteps) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  test::AddAnalysisParameters(ds);
  std::uint32_t seed = 17;
  // A linear congruential generator with a fixed seed, so every run builds the same data. The top
  // 24 bits divided by 2^24 give a value in [0, 1).
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  const int few = test::AddTestBlock(ds, "Смена 1");
  const int many = test::AddTestBlock(ds, "Смена 2");
  for (int s = 1; s <= 300; ++s) {
    std::vector<test::Pt> points;
    for (int i = 0; i < 5; ++i) {
      // Three draws minus 1.5 lie in [-1.5, 1.5). Scaled by 0.02 and rounded to thousandths, they
      // give values from 9.970 to 10.030, which is at most 61 distinct values, far below 400.
      const double v = std::round((10 + 0.02 * (next() + next() + next() - 1.5)) * 1000) / 1000;
      // Point 4 is empty in every seventh sample, point 2 is excluded in every eleventh, and point
      // 3 is filtered in every thirteenth, so all three kinds occur.
      points.push_back({i == 3 && s % 7 == 0 ? std::nullopt : std::optional(v),
                        static_cast<std::uint16_t>(s % 11 == 0 && i == 1 ? point_flag::kExcluded
                                                   : s % 13 == 0 && i == 2 ? point_flag::kFiltered
                                                                             : 0)});
    }
    // Sample 50 alone is made inactive.
    test::AddTestSample(ds, few, 1, points, s != 50);
    std::vector<test::Pt> wide;
    // The second block draws from [20, 21) at four decimals, so its 1200 values exceed 400
    // distinct ones.
    for (int i = 0; i < 4; ++i) wide.push_back({std::round((20 + next()) * 10000) / 10000});
    test::AddTestSample(ds, many, 1, wide);
  }
  // Parameter 2 gets whole numbers from 0 to 5, one per sample, for the attribute-data case.
  for (int s = 1; s <= 300; ++s) test::AddTestSample(ds, few, 2, {{std::round(next() * 5)}});
  ds.ComputeAllStats();

  const struct {
    const char* name;
    SampleSelection selection;
    int parameter;
    int bins;
    bool overflow;  // more distinct values than the list keeps
  } kCases[] = {
      {"few distinct values", {&ds, {few}, true, 1, 1}, 1, 0, false},
      {"samples 10-120", {&ds, {few}, false, 10, 120}, 1, 0, false},
      {"more than 400 distinct values", {&ds, {many}, true, 1, 1}, 1, 0, true},
      {"both blocks, 7 bins", {&ds, {few, many}, true, 1, 1}, 1, 7, true},
      {"attribute data", {&ds, {few}, true, 1, 1}, 2, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TParamStat st;
    THistogram histogram;
    ASSERT_TRUE(ComputeParamStatAndHistogram(c.selection, c.parameter, c.bins, st, histogram));
    const bool whole = c.selection.wholeBlocks;
    // The reference statistics get the range 1 to 0 for whole blocks and the selection's own
    // bounds otherwise.
    const TParamStat wantSt = ComputeParamStat(ds, c.parameter, c.selection.blocks, whole ? 1 : c.selection.from,
                                               whole ? 0 : c.selection.to);
    CDataSet set;
    HistoExtract extract;
    ASSERT_TRUE(ExtractHistogramData(c.selection, c.parameter, set, extract));
    THistogram want;
    // The reference histogram is built from the extracted set with the same requested bin count.
    want.Compute(set, c.bins);
    EXPECT_EQ(st.pointCount, wantSt.pointCount);
    EXPECT_EQ(st.sigmaOverall, wantSt.sigmaOverall);
    EXPECT_EQ(st.normality.statistic, wantSt.normality.statistic);
    EXPECT_EQ(st.cpk.value, wantSt.cpk.value);
    EXPECT_EQ(histogram.uniqueOverflow, c.overflow);
    ExpectSameHistogram(histogram, want);
  }
  EXPECT_TRUE(fake.messages.shown.empty());
}

TEST(SampleSelection, RangeChecksAndChoiceTexts) {
  const struct {
    const char* from;
    const char* to;
    bool ok;
  } kCases[] = {
      {"2", "5", true},   {" 3 ", "3", true}, {"1", "12", true}, {"5", "2", false},   {"0", "3", false},
      {"1", "13", false}, {"a", "3", false},  {"", "3", false},  {"2.5", "3", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    // A valid range has whole numbers from 1 to the sample count, 12 here, with from not above to.
    // Surrounding spaces pass, while letters, empty text and fractions fail.
    EXPECT_EQ(ParseSampleRange(c.from, c.to, 12).has_value(), c.ok);
  }
  EXPECT_EQ(ParseSampleRange("2", "5", 12)->to, 5);

  test::FakePlatform fake;
  // Only the failing check shows a message; the passing one stays silent.
  EXPECT_FALSE(CheckSampleRange("5", "2", 12));
  EXPECT_TRUE(CheckSampleRange("2", "5", 12));
  EXPECT_EQ(fake.messages.Texts(), (std::vector<std::string>{"Номера выборок указаны неверно"}));

  EXPECT_EQ(AllSamplesText(12), "все (12 шт.)");
  EXPECT_EQ(AllBlocksText(3), "Все блоки (3)");
}

TEST(SampleSelection, RangeIsCutToTheBlock) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  test::AddAnalysisParameters(ds);
  const int b = test::AddTestBlock(ds, "Смена 1");
  for (int i = 0; i < 5; ++i) test::AddTestSample(ds, b, 1, {{1.0}});
  std::vector<int> visited;
  // The range 4 to 9 is applied to a block of five samples and to block 7, which does not exist.
  ForEachSelectedSample({&ds, {b, 7}, false, 4, 9},
                        [&](int, const TSPCBlock&, int s, const TSPCSample&) { visited.push_back(s); });
  EXPECT_EQ(visited, (std::vector<int>{4, 5}));  // block 7 does not exist
}

}  // namespace
}  // namespace mv
