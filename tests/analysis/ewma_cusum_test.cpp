#include "analysis/ewma_cusum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/chart_constants.h"
#include "analysis_fixture.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

using test::Pt;

// D. C. Montgomery, "Introduction to Statistical Quality Control", 6th ed., Example 9.1 (Table
// 9.1): 30 observations, the first 20 from N(10, 1), the last 10 from N(11, 1); μ₀ = 10, σ = 1.
const std::vector<double> kMontgomery = {9.45,  7.99,  9.29,  11.66, 12.16, 10.18, 8.04,  11.46, 9.20,  10.34,
                                         9.03,  11.47, 10.51, 9.40,  10.08, 9.37,  10.62, 10.31, 8.52,  10.84,
                                         10.90, 9.33,  12.29, 11.50, 10.60, 11.08, 10.38, 11.62, 11.31, 10.52};

std::vector<std::uint8_t> AllAnalysed(std::size_t n) { return std::vector<std::uint8_t>(n, 1); }

// Montgomery, Example 9.1 / Table 9.2: the tabular CUSUM with k = 1/2, h = 5 (K = 0.5, H = 5).
// The upper sum first exceeds H at period 29 with C⁺ = 5.28 and N⁺ = 7, so the shift began after
// period 22, and the new mean is estimated as 10 + 0.5 + 5.28/7 = 11.25.
TEST(Cusum, TabularExampleSignalsAtPeriod29) {
  const CusumResult r = ComputeCusum(kMontgomery, AllAnalysed(kMontgomery.size()), 10, 1, {0.5, 5, false});
  struct Row {
    std::size_t period;
    double upper;
    std::uint32_t upperRun;
    double lower;
    std::uint32_t lowerRun;
  };
  // Rows of the published table.
  const Row rows[] = {{1, 0, 0, 0.05, 1},   {2, 0, 0, 1.56, 2},    {3, 0, 0, 1.77, 3},  {4, 1.16, 1, 0, 0},
                      {5, 2.82, 2, 0, 0},   {7, 0.04, 4, 1.46, 1}, {23, 1.79, 1, 0, 0}, {28, 4.47, 6, 0, 0},
                      {29, 5.28, 7, 0, 0},  {30, 5.30, 8, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.period);
    const CusumPoint& p = r.points[row.period - 1];
    EXPECT_NEAR(p.upper, row.upper, 0.005);
    EXPECT_EQ(p.upperRun, row.upperRun);
    EXPECT_NEAR(p.lower, row.lower, 0.005);
    EXPECT_EQ(p.lowerRun, row.lowerRun);
  }
  ASSERT_EQ(r.signals.size(), 1U);  // period 30 stays beyond: the same signal
  const CusumSignal& s = r.signals.front();
  EXPECT_EQ(s.index, 29U);
  EXPECT_EQ(s.side, 1);
  EXPECT_EQ(s.run, 7U);
  EXPECT_EQ(s.shiftStart, 23U);
  EXPECT_NEAR(s.newMean, 11.25, 0.005);
  EXPECT_EQ(r.beyondCount, 2U);
  EXPECT_FALSE(r.points[27].beyondUpper);
  EXPECT_TRUE(r.points[28].beyondUpper);
}

// Montgomery, Example 9.2: the EWMA with λ = 0.10 and L = 2.7 over the same data: z₁ = 9.945,
// z₂ = 9.7495, exact limits 9.73 .. 10.27 at i = 1 and 9.64 .. 10.36 at i = 2, steady limits
// 9.38 .. 10.62; the chart signals first at observation 29.
TEST(Ewma, TextbookExampleWithExactAndSteadyLimits) {
  const EwmaResult r = ComputeEwma(kMontgomery, AllAnalysed(kMontgomery.size()), 10, 1, {0.1, 2.7, false});
  EXPECT_NEAR(r.points[0].z, 9.945, 1e-9);
  EXPECT_NEAR(r.points[1].z, 9.7495, 1e-9);
  EXPECT_NEAR(r.points[0].lcl, 9.73, 0.005);
  EXPECT_NEAR(r.points[0].ucl, 10.27, 0.005);
  EXPECT_NEAR(r.points[1].lcl, 9.64, 0.005);
  EXPECT_NEAR(r.points[1].ucl, 10.36, 0.005);
  EXPECT_NEAR(r.points[27].z, 10.5731, 5e-5);
  EXPECT_EQ(r.firstSignal, 29U);
  EXPECT_EQ(r.beyondCount, 2U);
  EXPECT_NEAR(r.centre + r.steadyHalf, 10.62, 0.005);

  const EwmaResult steady = ComputeEwma(kMontgomery, AllAnalysed(kMontgomery.size()), 10, 1, {0.1, 2.7, true});
  for (const EwmaPoint& p : steady.points) {
    EXPECT_NEAR(p.lcl, 9.38, 0.005);
    EXPECT_NEAR(p.ucl, 10.62, 0.005);
  }
  EXPECT_EQ(steady.firstSignal, 29U);
}

// An entry out of the analysis neither steps the recursion nor counts in i: the values after
// it see the same z and the same limits as if it were not in the list.
TEST(TimeWeighted, EntriesOutOfAnalysisLeaveTheRecursionAlone) {
  const std::vector<double> values = {10, 100, 12, 11};
  const std::vector<std::uint8_t> analysed = {1, 0, 1, 1};
  const std::vector<double> kept = {10, 12, 11};
  const EwmaResult with = ComputeEwma(values, analysed, 10, 1, {});
  const EwmaResult without = ComputeEwma(kept, AllAnalysed(3), 10, 1, {});
  EXPECT_FALSE(with.points[1].plotted);
  EXPECT_DOUBLE_EQ(with.points[3].z, without.points[2].z);
  EXPECT_DOUBLE_EQ(with.points[3].ucl, without.points[2].ucl);
  EXPECT_EQ(with.points[3].step, 3U);

  const CusumResult c = ComputeCusum(values, analysed, 10, 1, {0.5, 4, false});
  const CusumResult d = ComputeCusum(kept, AllAnalysed(3), 10, 1, {0.5, 4, false});
  EXPECT_FALSE(c.points[1].plotted);
  EXPECT_DOUBLE_EQ(c.points[3].upper, d.points[2].upper);
  EXPECT_EQ(c.points[3].upperRun, d.points[2].upperRun);
  EXPECT_EQ(c.beyondCount, 0U);  // the 100 would have signalled at once
}

// Fast initial response: both sums start at H/2, so a process that starts off target signals
// sooner; a downward shift gives a signal on the lower side with its own estimate.
TEST(Cusum, HeadStartAndDownwardSignal) {
  const std::vector<double> values = {8.5, 8.5, 8.5, 8.5, 8.5};
  const CusumResult plain = ComputeCusum(values, AllAnalysed(5), 10, 1, {0.5, 4, false});
  const CusumResult fir = ComputeCusum(values, AllAnalysed(5), 10, 1, {0.5, 4, true});
  EXPECT_DOUBLE_EQ(fir.points[0].lower, 2 + 1);  // H/2 + (9.5 − 8.5)
  EXPECT_DOUBLE_EQ(fir.points[0].upper, 0);       // 2 + 8.5 − 10.5
  ASSERT_FALSE(fir.signals.empty());
  ASSERT_FALSE(plain.signals.empty());
  // C⁻ runs 3, 4, 5 with the head start and 1, 2, 3, 4, 5 without: beyond H = 4 at 3 and at 5.
  EXPECT_EQ(fir.signals.front().index, 3U);
  EXPECT_EQ(plain.signals.front().index, 5U);
  const CusumSignal& s = plain.signals.front();
  EXPECT_EQ(s.side, -1);
  EXPECT_EQ(s.shiftStart, 1U);
  EXPECT_DOUBLE_EQ(s.newMean, 10 - 0.5 - s.sum / s.run);
}

// Average run lengths against the published tables:
// - the two-sided tabular CUSUM with k = 1/2: h = 4 gives ARL₀ 168 and ARL(1σ) 8.38, h = 5 gives
//   465 and 10.4 (Montgomery, Table 9.3, after Hawkins);
// - the EWMA with steady limits (Montgomery, Table 9.11, after Lucas and Saccucci, 1990):
//   (λ, L) = (0.05, 2.615), (0.10, 2.814), (0.20, 2.962), (0.40, 3.054) give ARL₀ 500 and
//   ARL(1σ) 11.4, 10.3, 10.5 and 14.3.
TEST(RunLengths, MarkovChainMeetsThePublishedTables) {
  struct CusumCase {
    double h, arl0, arl1;
  };
  for (const CusumCase& c : {CusumCase{4, 168, 8.38}, CusumCase{5, 465, 10.4}}) {
    SCOPED_TRACE(c.h);
    const RunLengths r = CusumRunLengths({0.5, c.h, false});
    EXPECT_NEAR(r.inControl / c.arl0, 1, 0.02);
    EXPECT_NEAR(r.shifted / c.arl1, 1, 0.02);
  }
  struct EwmaCase {
    double lambda, width, arl1;
  };
  for (const EwmaCase& c : {EwmaCase{0.05, 2.615, 11.4}, EwmaCase{0.10, 2.814, 10.3}, EwmaCase{0.20, 2.962, 10.5},
                            EwmaCase{0.40, 3.054, 14.3}}) {
    SCOPED_TRACE(c.lambda);
    const RunLengths r = EwmaRunLengths({c.lambda, c.width, true});
    EXPECT_NEAR(r.inControl / 500, 1, 0.02);
    EXPECT_NEAR(r.shifted / c.arl1, 1, 0.02);
  }
  // A head start shortens the run length after a shift and keeps most of the in-control one.
  const RunLengths fir = CusumRunLengths({0.5, 5, true});
  EXPECT_LT(fir.shifted, 10.4 * 0.8);
  EXPECT_GT(fir.inControl, 400);
}

// The run lengths last computed are remembered: asked again, in any order of settings and
// shifts, each call answers for its own settings, as the chains solved anew.
TEST(RunLengths, RememberedOnesFollowTheSettings) {
  const struct {
    double a, b;
    bool flag;
    double shift;
  } kCases[] = {{0.2, 3, false, 1}, {0.2, 3, false, 1}, {0.1, 2.7, true, 1}, {0.2, 3, false, 2},
                {0.2, 3, false, 1}, {0.5, 5, true, 1},  {0.5, 5, false, 1}, {0.5, 5, false, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.flag << " " << c.shift);
    const RunLengths e = EwmaRunLengths({c.a, c.b, c.flag}, c.shift);
    EXPECT_EQ(e.inControl, EwmaRunLength(c.a, c.b, 0));
    EXPECT_EQ(e.shifted, EwmaRunLength(c.a, c.b, c.shift));
    const double start = c.flag ? c.b / 2 : 0;
    const double up0 = OneSidedCusumRunLength(c.a, c.b, 0, start);
    const double up = OneSidedCusumRunLength(c.a, c.b, c.shift, start);
    const double down = OneSidedCusumRunLength(c.a, c.b, -c.shift, start);
    const RunLengths k = CusumRunLengths({c.a, c.b, c.flag}, c.shift);
    EXPECT_EQ(k.inControl, 1 / (1 / up0 + 1 / up0));
    EXPECT_EQ(k.shifted, 1 / (1 / up + 1 / down));
  }
}

TEST(TimeWeightedOptions, RecordRoundTripsAndRepairsBadFields) {
  TimeWeightedOptions o;
  o.ewma = {0.1, 2.7, true};
  o.cusum = {0.75, 5, true};
  o.target = 10.25;
  o.sigma = 0.5;
  const std::string record = EncodeTimeWeightedOptions(o);
  ASSERT_EQ(record.size(), TimeWeightedOptions::kRecordSize);
  EXPECT_EQ(record.substr(0, 4), "MVTW");
  EXPECT_EQ(DecodeTimeWeightedOptions(record), o);
  EXPECT_EQ(DecodeTimeWeightedOptions(DefaultTimeWeightedOptionsImage()), TimeWeightedOptions{});

  // Out of range or not numbers: those fields keep their defaults, the rest is read.
  std::string bad = record;
  const double lambda = 1.5, nan = std::nan(""), h = -1;
  bad.replace(7, 8, reinterpret_cast<const char*>(&lambda), 8);
  bad.replace(15, 8, reinterpret_cast<const char*>(&nan), 8);
  bad.replace(31, 8, reinterpret_cast<const char*>(&h), 8);
  const TimeWeightedOptions repaired = DecodeTimeWeightedOptions(bad);
  EXPECT_EQ(repaired.ewma.lambda, 0.2);
  EXPECT_EQ(repaired.ewma.width, 3);
  EXPECT_EQ(repaired.cusum.h, 4);
  EXPECT_EQ(repaired.cusum.k, 0.75);
  EXPECT_EQ(repaired.target, 10.25);
  EXPECT_EQ(repaired.sigma, 0.5);
  // Unknown switch bits: the switches and the target are not trusted.
  bad[6] = static_cast<char>(0x80 | 7);
  EXPECT_FALSE(DecodeTimeWeightedOptions(bad).target);
  EXPECT_FALSE(DecodeTimeWeightedOptions(bad).sigma);
  // Another marker, another version, too short: the defaults.
  for (std::string other : {std::string(record).replace(0, 4, "MVCO"), std::string(record).replace(4, 1, "\x02"),
                            record.substr(0, 40)}) {
    EXPECT_EQ(DecodeTimeWeightedOptions(other), TimeWeightedOptions{});
  }
}

struct TwData {
  TDatasetSPC ds;
  int block = 0;
  TwData() {
    test::AddAnalysisParameters(ds);
    block = test::AddTestBlock(ds, "Смена 1");
  }
  TChartTask Task() const { return {{&ds, {block}, true, 1, 1}, {1}, 0}; }
};

// Over subgroup means σ = R̄/d2(n)/√n (the σ the X̄ chart's A2·R̄ implies); over individual values
// σ = MR̄/d2(2); the centre is the mean unless a target is given; an excluded sample is not
// analysed.
TEST(TimeWeightedChart, SigmaAndCentreFollowTheShewhartCharts) {
  test::FakePlatform fake;
  TwData d;
  // Means 10, 11, 12, 10 (ranges 1, 2, 1, 2); a fifth, excluded sample far away.
  for (const auto& s : std::vector<std::vector<Pt>>{{{9.5}, {10}, {10.5}},
                                                    {{10}, {11}, {12}},
                                                    {{11.5}, {12}, {12.5}},
                                                    {{9}, {10}, {11}}}) {
    test::AddTestSample(d.ds, d.block, 1, s);
  }
  test::AddTestSample(d.ds, d.block, 1, {{50}, {50}, {50}}, false);
  d.ds.ComputeAllStats();

  TimeWeightedChart ewma;
  ASSERT_TRUE(BuildTimeWeightedChart(ewma, d.Task(), TimeWeightedKind::Ewma, false, {}, {}).ok);
  EXPECT_NEAR(ewma.sigma, 1.5 / ConstD2(3) / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(ewma.centre, 10.75, 1e-12);
  EXPECT_EQ(ewma.ewma.points.size(), 5U);
  EXPECT_FALSE(ewma.ewma.points[4].plotted);
  EXPECT_EQ(ewma.title, "Карта экспоненциально взвешенных средних (EWMA)");
  EXPECT_GT(ewma.runLengths.inControl, ewma.runLengths.shifted);

  TimeWeightedOptions target;
  target.target = 10;
  TimeWeightedChart cusum;
  ASSERT_TRUE(BuildTimeWeightedChart(cusum, d.Task(), TimeWeightedKind::Cusum, true, {}, target).ok);
  EXPECT_EQ(cusum.centre, 10);
  EXPECT_TRUE(cusum.targetGiven);
  EXPECT_NEAR(cusum.sigma, cusum.base.Current()->averageMovingRange / ConstD2(2), 1e-12);
  EXPECT_EQ(cusum.cusum.points.size(), 15U);  // one entry per measured point
  EXPECT_LE(cusum.axisMin, -cusum.cusum.h);
  EXPECT_GE(cusum.axisMax, cusum.cusum.h);
  EXPECT_EQ(TimeWeightedConclusion(cusum).rfind("Карта CUSUM: ", 0), 0U);
}

TEST(TimeWeightedChart, RefusesWithoutSigmaOrWithBadSettings) {
  test::FakePlatform fake;
  TwData d;
  for (const double v : {10.0, 11.0, 12.0}) test::AddTestSample(d.ds, d.block, 1, {{v}});
  d.ds.ComputeAllStats();
  TimeWeightedChart chart;
  // Subgroups of one value have no range: no σ of the means.
  ChartBuildResult r = BuildTimeWeightedChart(chart, d.Task(), TimeWeightedKind::Ewma, false, {}, {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Невозможно оценить сигму процесса"), std::string::npos);
  // The same values as individuals do.
  EXPECT_TRUE(BuildTimeWeightedChart(chart, d.Task(), TimeWeightedKind::Ewma, true, {}, {}).ok);
  TimeWeightedOptions bad;
  bad.ewma.lambda = 0;
  r = BuildTimeWeightedChart(chart, d.Task(), TimeWeightedKind::Ewma, true, {}, bad);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Недопустимые параметры карты"), std::string::npos);
}

TEST(TimeWeighted, SettingsTextShowsTheRunLengths) {
  TimeWeightedOptions o;
  o.cusum = {0.5, 5, false};
  EXPECT_EQ(TimeWeightedSettingsText(TimeWeightedKind::Cusum, o).substr(0, 19), "k = 0.50; h = 5.00;");
  EXPECT_NE(TimeWeightedSettingsText(TimeWeightedKind::Cusum, o).find("ARL₀ = 46"), std::string::npos);
  EXPECT_EQ(TimeWeightedKindOfCode("ewma"), TimeWeightedKind::Ewma);
  EXPECT_EQ(TimeWeightedKindOfCode("X"), std::nullopt);
}

}  // namespace
}  // namespace mv
