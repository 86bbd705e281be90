/*
 * Checks the gauge capability study (type 1) over plain reading lists and over one block of a
 * dataset. Each result carries the mean, spread, bias, the indices Cg and Cgk, a one-sample t test
 * of the bias against the reference, the smallest tolerance still passing, and flags for
 * capability and a short series. The text functions turn a result into verdict, bias and count
 * lines in Russian or English. Whenever a result is not computed, its refusal text stands in for
 * the verdict. Bad inputs are refused with a named constant instead of producing infinities or
 * NaN.
 */
#include "analysis/type1_study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/data_set.h"
#include "analysis_fixture.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// 25 readings of a reference part of 10.000 mm, tolerance 9.9..10.1 (T = 0.2).
const std::vector<double> kReadings = {10.002, 10.004, 9.999,  10.001, 10.003, 10.000, 10.002, 10.005, 9.998,
                                       10.001, 10.003, 10.002, 10.000, 10.004, 10.001, 9.999,  10.002, 10.003,
                                       10.001, 10.000, 10.002, 10.004, 10.001, 10.003, 10.000};
// 12 readings of a gauge that reads about 0.015 high.
const std::vector<double> kBiased = {10.012, 10.018, 10.009, 10.015, 10.021, 10.011,
                                     10.016, 10.014, 10.019, 10.010, 10.017, 10.013};

// The expected figures were computed independently of this code, in a Python one-off with mpmath
// at 30 digits (the t distribution through the regularised incomplete beta function, its 97.5 %
// quantile by root finding), from the formulas of the study.
TEST(Type1Study, FiguresAgainstAnIndependentComputation) {
  // Each case holds the inputs (readings, reference, K in percent of the tolerance, L as the
  // spread multiple) and every figure the study must reproduce.
  const struct {
    const char* name;
    const std::vector<double>* values;
    double reference, k, l;
    double mean, s, cg, cgk, t, tCritical, p, minTolerance;
    bool significant, capable, few;
  } kCases[] = {
      {"capable, bias significant", &kReadings, 10.000, 20, 6, 10.0016, 0.00177951304200522, 3.74634324632678,
       3.44663578662063, 4.49561189559213, 2.06389856162803, 0.000149771610501183, 0.0870025703760082, true, true,
       false},
      {"K 15 %, L 4", &kReadings, 10.000, 15, 4, 10.0016, 0.00177951304200522, 4.21463615211762, 3.76507496255841,
       4.49561189559213, 2.06389856162803, 0.000149771610501183, 0.0844467292231184, true, true, false},
      {"bias not significant", &kReadings, 10.0015, 20, 6, 10.0016, 0.00177951304200522, 3.74634324632678,
       3.72761153009514, 0.280975743474508, 2.06389856162803, 0.781137116180526, 0.0720025703760082, false, true,
       false},
      {"Cgk fails, fewer than 25", &kBiased, 10.000, 20, 6, 10.0145833333333, 0.00375277674973257,
       1.77646236673731, 0.481125224324688, 13.4615384615385, 2.20098516009164, 3.54021471784288e-8,
       0.295569125647663, true, false, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The settings brace is {reference, K, L}, against the tolerance 9.9..10.1 (T = 0.2).
    const Type1Study s = ComputeType1Study(*c.values, 9.9, 10.1, {c.reference, c.k, c.l});
    ASSERT_TRUE(s.computed) << s.refusal;
    EXPECT_EQ(s.count, c.values->size());
    EXPECT_NEAR(s.tolerance, 0.2, 1e-12);
    EXPECT_NEAR(s.mean, c.mean, 1e-12);
    EXPECT_NEAR(s.stdDev, c.s, 1e-12);
    EXPECT_NEAR(s.bias, c.mean - c.reference, 1e-12);
    // Cg is (K/100·T)/(L·s); in the first case 0.04/(6·0.0017795) = 3.746.
    EXPECT_NEAR(s.cg, c.cg, 1e-9);
    // Cgk subtracts |bias| from half the spread, (K/200·T − |bias|)/(L/2·s); in the first case
    // (0.02 − 0.0016)/(3·0.0017795) = 3.447.
    EXPECT_NEAR(s.cgk, c.cgk, 1e-9);
    EXPECT_EQ(s.degreesOfFreedom, static_cast<int>(c.values->size()) - 1);
    // t is bias/(s/√n); in the first case 0.0016/(0.0017795/5) = 4.496, with n − 1 = 24 degrees of
    // freedom.
    EXPECT_NEAR(s.t, c.t, 1e-8);
    EXPECT_NEAR(s.tCritical, c.tCritical, 1e-9);
    // The tolerance is relative for p above 1e-3 and falls to an absolute 1e-12 below it, so the
    // tiny p of the biased gauge is still checked closely.
    EXPECT_NEAR(s.pValue, c.p, 1e-9 * std::max(c.p, 1e-3));
    // The smallest tolerance solves Cgk = 1.33 for T: (1.33·L/2·s + |bias|)·200/K, e.g.
    // (1.33·3·0.0017795 + 0.0016)·10 = 0.0870.
    EXPECT_NEAR(s.minTolerance, c.minTolerance, 1e-12);
    EXPECT_EQ(s.biasSignificant, c.significant);
    EXPECT_EQ(s.capable, c.capable);
    EXPECT_EQ(s.fewValues, c.few);
    // The run-chart bounds are reference ± 0.1·T, here ± 0.02, in every case, the K 15 % one
    // included.
    EXPECT_NEAR(s.runLower, c.reference - 0.02, 1e-12);
    EXPECT_NEAR(s.runUpper, c.reference + 0.02, 1e-12);
    // At the smallest tolerance the weaker index is exactly 1.33.
    const Type1Study atMinimum = ComputeType1Study(*c.values, 0, s.minTolerance, {c.reference, c.k, c.l});
    // A lower limit of 0 with the smallest tolerance as the upper one gives exactly that width T;
    // at that width the weaker of the two indices equals the threshold.
    EXPECT_NEAR(std::min(atMinimum.cg, atMinimum.cgk), 1.33, 1e-9);
  }
}

// Indices are printed with two decimals, t with three and p with four, and a p below 0.0001 is
// written as "p < 0.0001".
TEST(Type1Study, Texts) {
  const Type1Study capable = ComputeType1Study(kReadings, 9.9, 10.1, {10.0, 20, 6});
  EXPECT_EQ(Type1VerdictText(capable), "Средство измерений пригодно: Cg = 3.75 ≥ 1.33, Cgk = 3.45 ≥ 1.33");
  EXPECT_EQ(Type1BiasText(capable), "Систематическая погрешность значима (|t| = 4.496 > 2.064, p = 0.0001)");
  EXPECT_EQ(Type1CountWarning(capable), "");
  const Type1Study biased = ComputeType1Study(kBiased, 9.9, 10.1, {10.0, 20, 6});
  EXPECT_EQ(Type1VerdictText(biased), "Средство измерений непригодно: Cg = 1.78 ≥ 1.33, Cgk = 0.48 < 1.33");
  EXPECT_EQ(Type1VerdictText(biased, Lang::En), "The gauge is not capable: Cg = 1.78 ≥ 1.33, Cgk = 0.48 < 1.33");
  EXPECT_EQ(Type1BiasText(biased, Lang::En), "The bias is significant (|t| = 13.462 > 2.201, p < 0.0001)");
  EXPECT_EQ(Type1CountWarning(biased),
            "Измерений меньше 25 (n = 12): оценки ненадежны, рекомендуется 25–50 измерений");
  const Type1Study fair = ComputeType1Study(kReadings, 9.9, 10.1, {10.0015, 20, 6});
  EXPECT_EQ(Type1BiasText(fair), "Систематическая погрешность незначима (|t| = 0.281 ≤ 2.064, p = 0.7811)");
}

// Readings that are all equal have no spread: no indices and no t test instead of infinities,
// while the smallest tolerance still follows from the bias alone.
TEST(Type1Study, EqualReadingsGiveNoIndices) {
  // With s = 0, the minimum tolerance keeps only the bias term: 0.01·200/20 = 0.1.
  const std::vector<double> same(30, 10.01);
  const Type1Study s = ComputeType1Study(same, 9.9, 10.1, {10.0, 20, 6});
  ASSERT_TRUE(s.computed);
  EXPECT_EQ(s.stdDev, 0);
  EXPECT_FALSE(s.indicesComputed);
  EXPECT_FALSE(s.testComputed);
  EXPECT_FALSE(s.capable);
  EXPECT_NEAR(s.minTolerance, 0.01 * 200 / 20, 1e-12);
  EXPECT_NE(Type1VerdictText(s).find("не рассчитаны"), std::string::npos);
  EXPECT_EQ(Type1BiasText(s), "Значимость систематической погрешности не проверена: стандартное отклонение равно нулю");
  EXPECT_EQ(Type1BiasText(ComputeType1Study(same, 9.9, 10.1, {10.01, 20, 6})),
            "Систематическая погрешность равна нулю");
}

TEST(Type1Study, Refusals) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> one = {10.0};
  // Summing these values overflows to infinity, which is refused rather than passed on to the
  // indices.
  const std::vector<double> huge = {1.7e308, 1.7e308, -1.7e308};
  const struct {
    const char* name;
    const std::vector<double>* values;
    double lsl, usl;
    Type1Settings settings;
    std::string_view refusal;
  } kCases[] = {
      {"one reading", &one, 9.9, 10.1, {10, 20, 6}, kType1TooFew},
      {"upper below lower", &kReadings, 10.1, 9.9, {10, 20, 6}, kType1NoTolerance},
      {"width zero", &kReadings, 10, 10, {10, 20, 6}, kType1NoTolerance},
      {"width not finite", &kReadings, -1.7e308, 1.7e308, {10, 20, 6}, kType1NoTolerance},
      {"K zero", &kReadings, 9.9, 10.1, {10, 0, 6}, kType1BadK},
      {"K over 100", &kReadings, 9.9, 10.1, {10, 100.5, 6}, kType1BadK},
      {"K not a number", &kReadings, 9.9, 10.1, {10, nan, 6}, kType1BadK},
      {"L negative", &kReadings, 9.9, 10.1, {10, 20, -6}, kType1BadL},
      {"reference infinite", &kReadings, 9.9, 10.1, {inf, 20, 6}, kType1BadReference},
      {"sums overflow", &huge, 9.9, 10.1, {10, 20, 6}, kValuesTooLarge},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Type1Study s = ComputeType1Study(*c.values, c.lsl, c.usl, c.settings);
    EXPECT_FALSE(s.computed);
    EXPECT_EQ(s.refusal, c.refusal);
    EXPECT_EQ(Type1VerdictText(s), c.refusal);
  }
}

// Over a dataset: the analysed values of the one block (excluded and filtered points and
// inactive samples left out), and the checks of parameter, block and tolerance.
TEST(Type1Study, OverABlockOfADataset) {
  using test::Pt;
  test::FakePlatform fake;
  TDatasetSPC ds;
  test::AddAnalysisParameters(ds);
  ds.Parameter(1)->SetTolerance(9.9, 10.1, 10.0);
  const int b = test::AddTestBlock(ds, "Эталон");
  // Splits the 25 readings into five samples of five; s.values equal kReadings afterwards, so
  // values are gathered in sample order.
  for (std::size_t i = 0; i < kReadings.size(); i += 5) {
    std::vector<Pt> points;
    for (std::size_t j = i; j < i + 5; ++j) points.push_back({kReadings[j]});
    test::AddTestSample(ds, b, 1, points);
  }
  test::AddTestSample(ds, b, 1, {{50.0, point_flag::kExcluded}, {60.0, point_flag::kFiltered}});
  test::AddTestSample(ds, b, 1, {{70.0}}, false);
  const int other = test::AddTestBlock(ds, "Другой");
  test::AddTestSample(ds, other, 1, {{99.0}, {98.0}});
  const int attr = test::AddTestBlock(ds, "Брак", DataKind::Attr);
  const int empty = test::AddTestBlock(ds, "Пусто");
  test::AddTestSample(ds, empty, 1, {{10.0, point_flag::kExcluded}});
  ds.ComputeAllStats();

  const Type1Study s = ComputeType1Study(ds, 1, b, {10.0, 20, 6});
  ASSERT_TRUE(s.computed) << s.refusal;
  EXPECT_EQ(s.values, kReadings);
  EXPECT_NEAR(s.cg, 3.74634324632678, 1e-9);

  // Parameter 2 is not quantitative and parameter 9 is absent; both get the same refusal.
  EXPECT_EQ(ComputeType1Study(ds, 2, b, {}).refusal, kType1NotQuantitative);
  EXPECT_EQ(ComputeType1Study(ds, 9, b, {}).refusal, kType1NotQuantitative);
  EXPECT_EQ(ComputeType1Study(ds, 1, attr, {}).refusal, kType1NoBlock);
  EXPECT_EQ(ComputeType1Study(ds, 1, 0, {}).refusal, kType1NoBlock);
  // Nothing in analysis: the study's own refusal, without the histogram's message window.
  EXPECT_EQ(ComputeType1Study(ds, 1, empty, {}).refusal, kType1TooFew);
  // With the lower limit missing, the tolerance width cannot be formed, so the study is refused.
  ds.Parameter(1)->SetTolerance(std::nullopt, 10.1, 10.0);
  EXPECT_EQ(ComputeType1Study(ds, 1, b, {}).refusal, kType1NoTolerance);
  // None of the refusals above opened a message window.
  EXPECT_TRUE(fake.messages.shown.empty());
}

}  // namespace
}  // namespace mv
