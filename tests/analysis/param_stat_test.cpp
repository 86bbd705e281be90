/*
 * Checks ComputeParamStat, which summarises one parameter of a TDatasetSPC over chosen blocks and
 * a sample range: subgroup figures and the sigmas derived from them, capability indices each with
 * a status, percents out of tolerance, a normality test, attribute levels and per-chart-kind
 * stability slots. Every test builds a fresh StatFixture, adds samples through the test helpers
 * and calls ComputeAllStats on the data set before ComputeParamStat. Expected figures are
 * recomputed here from the raw values with the small Mean, Range and Sd helpers and with tabled
 * constants such as d2 and c4, so any change in a formula shows as a numeric mismatch.
 */
#include "analysis/param_stat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "analysis/value_list.h"
#include "analysis_fixture.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

using test::Pt;
using Values = std::vector<double>;

// Only the first member of each Pt is set, so these points carry no flag; flagged points, such as
// the filtered one below, are written out in braces instead.
std::vector<Pt> Points(const Values& values) {
  std::vector<Pt> points;
  for (const double v : values) points.push_back({v});
  return points;
}

// Starting the sum at 0.0 rather than 0 keeps std::accumulate in double; callers pass only
// non-empty vectors.
double Mean(const Values& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); }
// Both extremes are dereferenced, so the vector must not be empty.
double Range(const Values& v) { return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end()); }
// Sample standard deviation with the n − 1 divisor, so at least two values are needed. For {10.0,
// 10.2, 9.9, 10.1, 10.3}: the mean is 10.1, the squared deviations sum to 0.10, 0.10 / 4 = 0.025,
// and the result is about 0.158.
double Sd(const Values& v) {
  const double m = Mean(v);
  double s = 0;
  for (const double x : v) s += (x - m) * (x - m);
  return std::sqrt(s / static_cast<double>(v.size() - 1));
}

// Parameter 1 quantitative with LSL 9, USL 11, nominal 10; parameter 2 alternative.
struct StatFixture {
  // Each fixture owns its own data set, so cases in a loop never see one another's blocks or
  // samples.
  TDatasetSPC ds;
  StatFixture() {
    test::AddAnalysisParameters(ds);
    // The tolerance width 11 − 9 = 2 is the numerator of every Cp and Pp expected below, as 2 /
    // (6σ).
    ds.Parameter(1)->SetTolerance(9, 11, 10);
  }
  int Block(SamplingMode mode = SamplingMode::Samples, DataKind kind = DataKind::Var) {
    // Individual sampling gets the kIndividual block flag as well as the mode; other modes get no
    // flags.
    const std::uint16_t flags = mode == SamplingMode::Individual ? block_flag::kIndividual : 0;
    return ds.AddBlock(0, "Блок", mode, flags, 0, kind, "", "");
  }
};

// Sample sizes 5, 5, 4, 5 and then a fifth sample; beside them an inactive sample, one whose
// points are all filtered out and one whose point has no value of the parameter.
const std::vector<Values> kSubgroups{
    {10.0, 10.2, 9.9, 10.1, 10.3}, {9.8, 10.0, 10.1, 10.4, 10.2}, {10.1, 9.9, 10.0, 10.2}, {10.0, 10.1, 9.9, 10.2, 10.0}};
// Appending this fifth sample turns Cp and Cpk from kTooFewSamples to kComputed in the first test.
const Values kFifth{10.3, 10.1, 9.7, 10.0, 10.2};

TEST(ParamStat, SubgroupFiguresAndTooFewSamples) {
  // Runs once with four used samples and once with five, the count at which both the Cp/Cpk status
  // and normality's enoughData change.
  for (const bool fifth : {false, true}) {
    SCOPED_TRACE(fifth ? "five used samples" : "four used samples");
    StatFixture f;
    const int b = f.Block();
    std::vector<Values> used = kSubgroups;
    if (fifth) used.push_back(kFifth);
    test::AddTestSample(f.ds, b, 1, Points(used[0]));
    // The false argument makes this sample inactive. Its 50.0, and the filtered 50.0 two samples
    // later, would raise maxValue above 10.4 if either were used.
    test::AddTestSample(f.ds, b, 1, {{50.0}}, false);
    test::AddTestSample(f.ds, b, 1, Points(used[1]));
    test::AddTestSample(f.ds, b, 1, {{50.0, point_flag::kFiltered}});
    test::AddTestSample(f.ds, b, 2, {{1.0}});  // a value of another parameter only
    for (std::size_t i = 2; i < used.size(); ++i) test::AddTestSample(f.ds, b, 1, Points(used[i]));
    f.ds.ComputeAllStats();

    const int blocks[] = {b};
    // 999 lies beyond the block's samples; the result is expected to report lastSample as the
    // block's sample count.
    const TParamStat st = ComputeParamStat(f.ds, 1, blocks, 1, 999);
    ASSERT_TRUE(st.computed);
    EXPECT_EQ(st.block, b);
    EXPECT_EQ(st.firstSample, 1);
    EXPECT_EQ(st.lastSample, f.ds.Block(b)->SampleCount());
    EXPECT_FALSE(st.individual);
    // The inactive sample, the filtered one and the one holding only parameter 2 count as seen but
    // not used: 7 seen and 4 used, or 8 and 5.
    EXPECT_EQ(st.samplesSeen, used.size() + 3);
    EXPECT_EQ(st.samplesUsed, used.size());

    Values all;
    double sumMeans = 0, sumRanges = 0, sumSd = 0;
    for (const Values& v : used) {
      all.insert(all.end(), v.begin(), v.end());
      sumMeans += Mean(v);
      sumRanges += Range(v);
      sumSd += Sd(v);
    }
    const double k = static_cast<double>(used.size());
    EXPECT_EQ(st.pointCount, all.size());
    EXPECT_EQ(st.minPoints, 4u);
    EXPECT_EQ(st.maxPoints, 5u);
    EXPECT_EQ(st.nBar, 5u);  // 19 / 4 = 4.75 and 24 / 5 = 4.8
    EXPECT_DOUBLE_EQ(st.minValue, *std::min_element(all.begin(), all.end()));
    EXPECT_DOUBLE_EQ(st.maxValue, *std::max_element(all.begin(), all.end()));
    // xDoubleBar is the plain mean of the sample means, while grandMean weights each sample by its
    // size; the 4-point sample makes the two differ.
    EXPECT_NEAR(st.xDoubleBar, sumMeans / k, 1e-12);
    EXPECT_NEAR(st.grandMean, Mean(all), 1e-12);  // weighted by the sample sizes
    EXPECT_NEAR(st.rBar, sumRanges / k, 1e-12);
    EXPECT_NEAR(st.sigmaWithin, sumRanges / k / 2.326, 1e-12);  // d2(5)
    EXPECT_NEAR(st.sBar, sumSd / k, 1e-12);
    EXPECT_NEAR(st.sigmaFromS, sumSd / k / 0.9400, 1e-12);  // c4(5)
    EXPECT_NEAR(st.sigmaOverall, Sd(all), 1e-12);           // about the grand mean, N - 1

    EXPECT_EQ(st.pp.status, cap_status::kComputed);
    // Pp divides the tolerance width by six overall sigmas; Ppk takes the nearer limit, min(mean −
    // 9, 11 − mean), over three.
    EXPECT_NEAR(st.pp.value, 2 / (6 * Sd(all)), 1e-12);
    EXPECT_EQ(st.ppk.status, cap_status::kComputed);
    EXPECT_NEAR(st.ppk.value, std::min(Mean(all) - 9, 11 - Mean(all)) / (3 * Sd(all)), 1e-12);
    // Cp needs five used samples; with four it reports kTooFewSamples and a short Russian text in
    // place of a number.
    if (!fifth) {
      EXPECT_EQ(st.cp.status, cap_status::kTooFewSamples);
      EXPECT_EQ(st.cpk.status, cap_status::kTooFewSamples);
      EXPECT_EQ(CapIndexText(st.cp, 2, Lang::Ru, false), "мало данных");
    } else {
      EXPECT_EQ(st.cp.status, cap_status::kComputed);
      // Cp and Cpk use the within-sample sigma R̄ / d2, and Cpk centres on xDoubleBar rather than
      // on the grand mean.
      EXPECT_NEAR(st.cp.value, 2 / (6 * st.sigmaWithin), 1e-12);
      EXPECT_NEAR(st.cpk.value, std::min(st.xDoubleBar - 9, 11 - st.xDoubleBar) / (3 * st.sigmaWithin), 1e-12);
    }
    EXPECT_TRUE(st.hasPercents);
    EXPECT_NEAR(st.percentTotal, st.percentBelow + st.percentAbove, 1e-15);

    // The normality test over every value, against the grand mean and sigma overall.
    TValueList list;
    // Builds the input the statistic is expected to test: every used value, with the grand mean
    // and overall sigma set, so TestNormality on it must give the same statistic and verdict.
    ASSERT_TRUE(list.Allocate(static_cast<std::int64_t>(all.size())));
    for (const double x : all) list.Add(x);
    list.SetMeanAndSigma(Mean(all), Sd(all));
    const TNormality expected = TestNormality(list);
    EXPECT_EQ(st.normality.enoughData, fifth);  // 19 values, then 24
    EXPECT_NEAR(st.normality.statistic, expected.statistic, 1e-12);
    EXPECT_EQ(st.normality.normal, expected.normal);
    // No stability kinds asked: every slot unchecked.
    for (const StabilitySlot& s : st.stability) EXPECT_FALSE(s.checked);
  }
}

TEST(ParamStat, AverageSampleSizeRoundsHalfToEven) {
  // nBar is the mean sample size rounded half to even: 14 / 3 ≈ 4.67 gives 5, 9 / 2 = 4.5 gives 4,
  // 7 / 2 = 3.5 gives 4, 10 / 4 = 2.5 gives 2, and a single 7 stays 7.
  const struct {
    std::vector<int> sizes;
    std::uint32_t nBar;
  } kCases[] = {{{5, 5, 4}, 5}, {{5, 4}, 4}, {{3, 4}, 4}, {{2, 3, 3, 2}, 2}, {{7}, 7}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.sizes));
    StatFixture f;
    const int b = f.Block();
    for (const int n : c.sizes) {
      Values v;
      for (int i = 0; i < n; ++i) v.push_back(10 + 0.1 * i);
      test::AddTestSample(f.ds, b, 1, Points(v));
    }
    f.ds.ComputeAllStats();
    const int blocks[] = {b};
    // A last sample of 0, below the first, takes every sample to the end of the block, as the
    // range test further down shows.
    EXPECT_EQ(ComputeParamStat(f.ds, 1, blocks, 1, 0).nBar, c.nBar);
  }
}

TEST(ParamStat, SubgroupsBeyondTheTableTakeTheExactFactors) {
  // Five samples of 30 points: σ within = R̄ / d2(30) and σ from S̄ = S̄ / c4(30), not the
  // factors of 25 (3.931, 0.9896).
  StatFixture f;
  const int b = f.Block();
  double sumRanges = 0, sumSd = 0;
  for (int s = 0; s < 5; ++s) {
    Values v;
    // Since 31 is prime and 7 + s lies between 7 and 11, i·(7 + s) mod 31 gives 30 different
    // residues for i in 0..29. Every sample therefore has 30 distinct values starting at 10.0 and
    // a nonzero range.
    for (int i = 0; i < 30; ++i) v.push_back(10 + 0.01 * ((i * (7 + s)) % 31));
    sumRanges += Range(v);
    sumSd += Sd(v);
    test::AddTestSample(f.ds, b, 1, Points(v));
  }
  f.ds.ComputeAllStats();
  const int blocks[] = {b};
  const TParamStat st = ComputeParamStat(f.ds, 1, blocks, 1, 5);
  EXPECT_EQ(st.nBar, 30u);
  // d2(30) and c4(30) are written to six figures, hence the looser 1e-6 tolerance.
  EXPECT_NEAR(st.sigmaWithin, sumRanges / 5 / 4.08552, 1e-6);
  EXPECT_NEAR(st.sigmaFromS, sumSd / 5 / 0.991418, 1e-6);
}

TEST(ParamStat, StabilityOfTheKindsAskedWithTheRunsApartFromThePointsBeyond) {
  test::FakePlatform fake;
  StatFixture f;
  const int b = f.Block();
  // Sample means alternate 9 / 11 with one at 25 (beyond), then seven rise from 9.0 to 10.2
  // (below the centre line: C2 and C3 runs); the ranges alternate 1 and 2.
  std::vector<double> means{9, 11, 9, 11, 25, 11, 9, 11, 9, 11, 9, 11};
  for (int i = 0; i < 7; ++i) means.push_back(9.0 + 0.2 * i);
  for (std::size_t i = 0; i < means.size(); ++i) {
    // Even positions get ±0.5 (range 1) and odd ones ±1 (range 2), so every sample mean is exactly
    // means[i] and the range chart alternates without a signal.
    const double half = i % 2 == 0 ? 0.5 : 1;
    test::AddTestSample(f.ds, b, 1, Points({means[i] - half, means[i] + half}));
  }
  f.ds.ComputeAllStats();
  const int blocks[] = {b};
  // Going by the checks below, slot 1 holds Mean, slot 2 Range and slot 4 Median; the other slots
  // stay unchecked.
  const ChartKind kinds[] = {ChartKind::Mean, ChartKind::Range, ChartKind::Median};
  const TParamStat st = ComputeParamStat(f.ds, 1, blocks, 1, 0, kinds);
  // The stand-alone check over the same block supplies the Mean limits that the slot's result must
  // repeat.
  const StabilityCheck check = CheckStability(f.ds, b, 1, static_cast<int>(means.size()), 1, kinds);
  ASSERT_EQ(check.kinds.size(), 3u);

  const StabilitySlot& x = st.stability[1];
  ASSERT_TRUE(x.checked);
  EXPECT_TRUE(x.result.done);
  EXPECT_FALSE(x.result.stable);
  EXPECT_EQ(x.result.beyondCount, 1u);  // the one C1 hit
  EXPECT_EQ(x.result.seriesCount, 2u);  // C2 and C3 over the rising means, counted apart
  // 3 = the one point beyond plus the two runs.
  EXPECT_EQ(x.result.signalCount, 3u);
  EXPECT_EQ(x.result.ucl, check.kinds[0].ucl);
  const StabilitySlot& r = st.stability[2];
  ASSERT_TRUE(r.checked);
  EXPECT_TRUE(r.result.stable);
  EXPECT_EQ(r.result.seriesCount, 0u);
  EXPECT_TRUE(st.stability[4].checked);  // asked, but not a kind the check can judge
  EXPECT_FALSE(st.stability[4].result.done);
  for (const std::size_t unasked : {3u, 5u, 6u}) EXPECT_FALSE(st.stability[unasked].checked);

  // Several blocks: the check covers one block, so nothing is checked.
  const int two[] = {b, f.Block()};
  for (const StabilitySlot& s : ComputeParamStat(f.ds, 1, two, 1, 0, kinds).stability) EXPECT_FALSE(s.checked);
}

TEST(ParamStat, IndividualValuesUseMovingRangesAndPointsForCapability) {
  const Values six{10.0, 10.4, 10.1, 9.8, 10.3, 10.0};
  // Successive differences of the six values are 0.4, 0.3, 0.3, 0.5 and 0.3, so 1.8 / 5 = 0.36;
  // the five-value case drops the last one and gets 1.5 / 4 = 0.375.
  const double mrBar = (0.4 + 0.3 + 0.3 + 0.5 + 0.3) / 5;
  const struct {
    const char* what;
    Values values;
    bool lonePointBlock;
    std::uint8_t cpStatus;
  } kCases[] = {
      {"six values: n = 5", six, false, cap_status::kComputed},
      {"five values: n = 4", Values(six.begin(), six.end() - 1), false, cap_status::kTooFewSamples},
      // A block of one value adds no successive difference and no degree of freedom.
      {"six values and a block of one", six, true, cap_status::kComputed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StatFixture f;
    const int b1 = f.Block(SamplingMode::Individual);
    test::AddTestSample(f.ds, b1, 1, Points(c.values));
    std::vector<int> blocks{b1};
    if (c.lonePointBlock) {
      const int b2 = f.Block(SamplingMode::Individual);
      // The lone 10.2 in its own block is not differenced against the first block's last value, so
      // rBar stays 0.36.
      test::AddTestSample(f.ds, b2, 1, {{10.2}});
      blocks.push_back(b2);
    }
    f.ds.ComputeAllStats();
    const TParamStat st = ComputeParamStat(f.ds, 1, blocks, 1, 1);
    EXPECT_TRUE(st.individual);
    const double expectedMr = c.values.size() == 6 ? mrBar : (0.4 + 0.3 + 0.3 + 0.5) / 4;
    EXPECT_NEAR(st.rBar, expectedMr, 1e-12);
    // Individual values divide the mean moving range by 1.128, d2 for two points, so six values
    // give 0.36 / 1.128 ≈ 0.319 and Cp 2 / (6 · 0.319) ≈ 1.04.
    EXPECT_NEAR(st.sigmaWithin, expectedMr / 1.128, 1e-12);
    EXPECT_EQ(st.cp.status, c.cpStatus);
    EXPECT_EQ(st.cpk.status, c.cpStatus);
    if (c.cpStatus == cap_status::kComputed) {
      EXPECT_NEAR(st.cp.value, 2 / (6 * expectedMr / 1.128), 1e-12);
    }
  }
  // A mixed selection is not individual: ranges and d2(n̄).
  StatFixture f;
  const int b1 = f.Block(SamplingMode::Individual);
  const int b2 = f.Block();
  test::AddTestSample(f.ds, b1, 1, Points(six));
  test::AddTestSample(f.ds, b2, 1, Points(six));
  f.ds.ComputeAllStats();
  const int blocks[] = {b1, b2};
  const TParamStat st = ComputeParamStat(f.ds, 1, blocks, 1, 1);
  EXPECT_FALSE(st.individual);
  // Each block now counts as one sample of six, both with range 10.4 − 9.8 = 0.6, divided by
  // d2(6).
  EXPECT_NEAR(st.rBar, 0.6, 1e-12);
  EXPECT_NEAR(st.sigmaWithin, 0.6 / 2.534, 1e-12);  // d2(6)
}

TEST(ParamStat, SampleRangeOfOneBlockAndWholeBlocks) {
  StatFixture f;
  const int b1 = f.Block();
  const int b2 = f.Block();
  for (int s = 1; s <= 6; ++s) test::AddTestSample(f.ds, b1, 1, Points({10.0 + s, 10.5 + s}));
  for (int s = 1; s <= 2; ++s) test::AddTestSample(f.ds, b2, 1, Points({20.0, 20.5}));
  f.ds.ComputeAllStats();
  // Block b1 has samples 1..6 holding {10 + s, 10.5 + s}, and b2 has two samples at 20. The table
  // maps an asked range to the used one: a first below 1 becomes 1, a last past 6 becomes 6, a
  // last below the first runs to the end, and a first past the end uses nothing (7..6, none seen).
  const struct {
    int first, last;
    int usedFirst, usedLast;
    std::uint32_t seen;
  } kCases[] = {
      {2, 4, 2, 4, 3}, {0, 3, 1, 3, 3}, {3, 99, 3, 6, 4}, {4, 2, 4, 6, 3}, {6, 6, 6, 6, 1}, {7, 9, 7, 6, 0},
  };
  const int one[] = {b1};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
    const TParamStat st = ComputeParamStat(f.ds, 1, one, c.first, c.last);
    EXPECT_TRUE(st.computed);
    EXPECT_EQ(st.firstSample, c.usedFirst);
    EXPECT_EQ(st.lastSample, c.usedLast);
    EXPECT_EQ(st.samplesSeen, c.seen);
    EXPECT_EQ(st.samplesUsed, c.seen);
    // The lowest used value is the lower point of the first used sample, 10 + usedFirst; with
    // nothing used, minValue stays 0.
    EXPECT_DOUBLE_EQ(st.minValue, c.seen ? 10.0 + c.usedFirst : 0);
  }
  // Beyond the end: computed, nothing used, every index at status 0.
  const TParamStat none = ComputeParamStat(f.ds, 1, one, 7, 9);
  for (const TCapIndex* i : {&none.cp, &none.cpk, &none.pp, &none.ppk, &none.cpm}) {
    EXPECT_EQ(i->status, cap_status::kNotComputed);
  }
  // Several blocks take every sample whatever the range.
  const int both[] = {b1, b2};
  // With two blocks the 2..3 range is ignored: 6 + 2 samples, 16 points, a maximum of 20.5 from
  // b2, and block reported as 0.
  const TParamStat st = ComputeParamStat(f.ds, 1, both, 2, 3);
  EXPECT_EQ(st.block, 0);
  EXPECT_EQ(st.samplesSeen, 8u);
  EXPECT_EQ(st.pointCount, 16u);
  EXPECT_DOUBLE_EQ(st.maxValue, 20.5);
  // A parameter that does not exist.
  EXPECT_FALSE(ComputeParamStat(f.ds, 9, one, 1, 6).computed);
}

TEST(ParamStat, AttributeLevelAndSamplesAboveTheQualityLimit) {
  StatFixture f;
  // Only an upper tolerance of 0.05 is set for the attribute parameter; it serves as the quality
  // limit for each sample's count over its size.
  f.ds.Parameter(2)->SetTolerance(std::nullopt, 0.05, std::nullopt);  // 50000 PPM
  const int b = f.Block(SamplingMode::Samples, DataKind::Attr);
  const struct {
    double count;
    int size;
  } kSamples[] = {
      {3, 50},    // 0.06: above
      {1, 50},    // 0.02
      {2, 0},     // no size: no level, out of both sums
      {2.5, 40},  // 0.0625: above; counted as 2 (half to even)
  };
  for (const auto& s : kSamples) {
    const int pos = test::AddTestSample(f.ds, b, 2, {{s.count}});
    // The sample size is written straight onto the added sample; a size of 0 keeps that sample out
    // of the level and out of the above-limit count.
    f.ds.Block(b)->Sample(pos)->sampleSize = static_cast<std::int16_t>(s.size);
  }
  f.ds.ComputeAllStats();
  const int blocks[] = {b};
  const TParamStat st = ComputeParamStat(f.ds, 2, blocks, 1, 4);
  ASSERT_TRUE(st.computed);
  EXPECT_EQ(st.kind, DataKind::Attr);
  EXPECT_EQ(st.samplesUsed, 4u);
  // xDoubleBar averages the raw counts over all four samples, 2.5 included, while attrLevel takes
  // 6 / 140 ≈ 0.0429 from the three sized ones.
  EXPECT_DOUBLE_EQ(st.xDoubleBar, (3 + 1 + 2 + 2.5) / 4);
  EXPECT_TRUE(st.hasQualityLimit);
  EXPECT_DOUBLE_EQ(st.attrLevel, (3.0 + 1 + 2) / (50 + 50 + 40));
  EXPECT_EQ(st.samplesAboveQualityLimit, 2u);
  EXPECT_EQ(st.cp.status, cap_status::kNotComputed);
  EXPECT_FALSE(st.normality.computed);

  // Only samples without a size: level 0, nothing above the limit.
  const TParamStat sizeless = ComputeParamStat(f.ds, 2, blocks, 3, 3);
  EXPECT_EQ(sizeless.samplesUsed, 1u);
  EXPECT_EQ(sizeless.attrLevel, 0);
  EXPECT_EQ(sizeless.samplesAboveQualityLimit, 0u);
}

TEST(ParamStat, FiguresThatAreNotNumbersComputeNoIndex) {
  // Ten values of 1.7e308 in samples of two: the means overflow.
  test::FakePlatform fake;
  StatFixture f;
  const int b = f.Block();
  // Two values of 1.7e308 add to more than the largest double, so each sample's sum overflows to
  // infinity.
  for (int s = 0; s < 5; ++s) test::AddTestSample(f.ds, b, 1, Points({1.7e308, 1.7e308}));
  f.ds.ComputeAllStats();
  const int blocks[] = {b};
  const ChartKind kinds[] = {ChartKind::Mean, ChartKind::Individuals};
  const TParamStat st = ComputeParamStat(f.ds, 1, blocks, 1, 5, kinds);
  EXPECT_TRUE(st.computed);
  EXPECT_FALSE(st.finite);
  for (const TCapIndex* i : {&st.cp, &st.cpk, &st.pp, &st.ppk, &st.cpm}) EXPECT_EQ(i->status, cap_status::kNotComputed);
  EXPECT_FALSE(st.hasPercents);
  EXPECT_FALSE(st.normality.computed);
  // Nor can the stability check judge limits that are not numbers.
  EXPECT_FALSE(st.stability[1].result.done);
  EXPECT_FALSE(st.stability[5].result.done);
  EXPECT_EQ(ParamStatNotFiniteText(), "Невозможно рассчитать статистику параметра: значения параметра слишком велики для вычислений");

  // Large values whose squares stay finite have figures.
  StatFixture g;
  const int c = g.Block();
  // 1e150 squared is 1e300, still within double range, so every figure stays finite.
  for (int s = 0; s < 5; ++s) test::AddTestSample(g.ds, c, 1, Points({1e150, 2e150}));
  g.ds.ComputeAllStats();
  const int other[] = {c};
  EXPECT_TRUE(ComputeParamStat(g.ds, 1, other, 1, 5).finite);
}

}  // namespace
}  // namespace mv
