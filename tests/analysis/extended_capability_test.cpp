#include "analysis/extended_capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mv {
namespace {

// Weights of 11 men (lb), the worked example of Shapiro and Wilk (1965), Biometrika 52,
// p. 591-611: W = 0.79 with the exact coefficients, significant at 1 %.
const std::vector<double> kWeights = {148, 154, 158, 160, 161, 162, 166, 170, 182, 195, 236};

// Survival times (10 h) of the poison experiment of Box and Cox (1964), JRSS B 26, p. 211-252,
// table 1: 3 poisons x 4 treatments x 4 animals, right-skewed.
const std::vector<double> kPoisons = {0.31, 0.45, 0.46, 0.43, 0.82, 1.10, 0.88, 0.72, 0.43, 0.45, 0.63, 0.76,
                                      0.45, 0.71, 0.66, 0.62, 0.36, 0.29, 0.40, 0.23, 0.92, 0.61, 0.49, 1.24,
                                      0.44, 0.35, 0.31, 0.40, 0.56, 1.02, 0.71, 0.38, 0.22, 0.21, 0.18, 0.23,
                                      0.30, 0.37, 0.38, 0.29, 0.23, 0.25, 0.24, 0.22, 0.30, 0.36, 0.31, 0.33};

// exp(0.5 z) at the normal quantiles of (i − 0.5)/200: a lognormal sample without noise.
std::vector<double> LognormalSample(int n = 200, double shape = 0.5) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(std::exp(shape * InversePhiExact((i - 0.5) / n)));
  return v;
}

TEST(ExtendedNormality, ShapiroWilkMatchesRoystonsAlgorithm) {
  // Royston (1995), Applied Statistics 44, algorithm AS R94 (the algorithm R's shapiro.test
  // uses). The weights give W = 0.78881, p = 0.006704 by it, worked separately in double
  // precision (the published W = 0.79 came from the exact coefficients); n = 3 is exact:
  // W = 4.5/(42/9), p = 6/π (asin √W − π/3).
  struct Case {
    std::vector<double> values;
    double w, p;
  };
  const Case cases[] = {{{1, 2, 4}, 27.0 / 28.0, 0.636887},
                        {kWeights, 0.788815, 0.0067038},
                        {kPoisons, 0.877399, 0.00012659}};
  for (const Case& c : cases) {
    std::vector<double> shuffled(c.values.rbegin(), c.values.rend());
    const NormalityTest t = ShapiroWilk(shuffled);
    ASSERT_TRUE(t.computed);
    EXPECT_NEAR(t.statistic, c.w, 5e-6);
    EXPECT_NEAR(t.pValue, c.p, c.p * 1e-4);
    EXPECT_FALSE(t.normal && c.p < 0.05);
  }
  EXPECT_EQ(ShapiroWilkText(ShapiroWilk(kWeights)),
            "Критерий Шапиро-Уилка: W = 0.7888, p = 0.007 (не явл.нормальным, α = 0.05)");
}

TEST(ExtendedNormality, AndersonDarlingWithTheSmallSampleAdjustment) {
  // A² and the D'Agostino-Stephens p-value (Stephens 1986, Goodness-of-fit techniques, table
  // 4.9), as the NIST e-Handbook (1.3.5.14) states them; the figures were worked separately in
  // double precision from the definition for these data.
  struct Case {
    const std::vector<double>* values;
    double a2, adjusted, p;
  };
  const std::vector<double> lognormal = LognormalSample();
  const Case cases[] = {{&kWeights, 0.946772, 1.028930, 0.0104540},
                        {&kPoisons, 1.944735, 1.977021, 4.91609e-5},
                        {&lognormal, 4.823478, 4.841837, 5.57738e-12}};
  for (const Case& c : cases) {
    const NormalityTest t = AndersonDarling(*c.values);
    ASSERT_TRUE(t.computed);
    EXPECT_NEAR(t.statistic, c.a2, 1e-5);
    EXPECT_NEAR(t.adjusted, c.adjusted, 1e-5);
    EXPECT_NEAR(t.pValue, c.p, c.p * 1e-4);
    EXPECT_FALSE(t.normal);
  }
  EXPECT_EQ(AndersonDarlingText(AndersonDarling(kWeights)),
            "Критерий Андерсона-Дарлинга: A² = 1.029, p = 0.010 (не явл.нормальным, α = 0.05)");
  // Normal scores are normal, and a far outlier gives a finite statistic (the tails in logs).
  std::vector<double> scores;
  for (int i = 1; i <= 50; ++i) scores.push_back(InversePhiExact((i - 0.375) / 50.25));
  EXPECT_TRUE(AndersonDarling(scores).normal);
  EXPECT_TRUE(ShapiroWilk(scores).normal);
  scores.back() = 1e6;
  EXPECT_TRUE(std::isfinite(AndersonDarling(scores).statistic));
}

TEST(ExtendedNormality, TooFewTooManyOrEqualValues) {
  const std::vector<double> seven = {1, 2, 3, 4, 5, 6, 7};
  const std::vector<double> equal(20, 5.0);
  const std::vector<double> many(5001, 0.0);
  EXPECT_FALSE(AndersonDarling(seven).computed);
  EXPECT_EQ(AndersonDarlingText(AndersonDarling(seven)),
            "Критерий Андерсона-Дарлинга: мало данных (нужно не менее 8 значений)");
  EXPECT_FALSE(AndersonDarling(equal).computed);
  EXPECT_FALSE(ShapiroWilk(equal).computed);
  EXPECT_FALSE(ShapiroWilk(std::vector<double>{1, 2}).computed);
  EXPECT_EQ(ShapiroWilkText(ShapiroWilk(many)), "Критерий Шапиро-Уилка: не применяется к выборкам более 5000 значений");
}

TEST(ExtendedIntervals, BissellAndChiSquare) {
  // Bissell (1990), Applied Statistics 39; the worked example of Montgomery, Introduction to
  // Statistical Quality Control: n = 20, Cpk = 1.33 gives 0.88 <= Cpk <= 1.78 at 95 %.
  CapabilityFigures f;
  f.cpk = {cap_status::kComputed, 1.33};
  f.ppk = {cap_status::kComputed, 1.33};
  f.cp = {cap_status::kComputed, 1.33};
  f.pp = {cap_status::kComputed, 1.33};
  f.cpm = {cap_status::kComputed, 1.33};
  IntervalInputs in{19, 20, 10, 1, 10.0};
  const CapabilityIntervals ci = CapabilityConfidence(f, in, 0.95);
  ASSERT_TRUE(ci.cpk.computed && ci.ppk.computed);
  EXPECT_NEAR(ci.cpk.lower, 0.8826, 5e-4);
  EXPECT_NEAR(ci.cpk.upper, 1.7774, 5e-4);
  EXPECT_EQ(IntervalText("Cpk", f.cpk, ci.cpk, 0.95), "Cpk = 1.33, 95 % ДИ: 0.88 … 1.78");
  // Chi-square on 19 degrees of freedom: the table's 8.907 and 32.852.
  EXPECT_NEAR(ci.pp.lower, 1.33 * std::sqrt(8.9065 / 19), 1e-4);
  EXPECT_NEAR(ci.pp.upper, 1.33 * std::sqrt(32.8523 / 19), 1e-4);
  EXPECT_NEAR(ci.cp.lower, ci.pp.lower, 1e-12);  // the same degrees of freedom here
  // Boyles: on target ν = N = 20 (table: 9.591 and 34.170).
  EXPECT_NEAR(ci.cpm.lower, 1.33 * std::sqrt(9.5908 / 20), 1e-4);
  EXPECT_NEAR(ci.cpm.upper, 1.33 * std::sqrt(34.1696 / 20), 1e-4);
  // A mean off the nominal by one σ: ν = 20·4/3 (wider ν, narrower interval).
  in.nominal = 9.0;
  const CapabilityIntervals off = CapabilityConfidence(f, in, 0.95);
  EXPECT_GT(off.cpm.lower, ci.cpm.lower);
  // No interval: an index that was not computed, no nominal, too few degrees of freedom, a
  // level outside (0, 1).
  f.cp.status = cap_status::kSigmaZero;
  in.nominal.reset();
  in.withinDf = 1;
  const CapabilityIntervals none = CapabilityConfidence(f, in, 0.95);
  EXPECT_FALSE(none.cp.computed);
  EXPECT_FALSE(none.cpk.computed);
  EXPECT_FALSE(none.cpm.computed);
  EXPECT_TRUE(none.pp.computed);
  EXPECT_FALSE(CapabilityConfidence(f, in, 1.0).pp.computed);
  // A higher level, a wider interval.
  in.withinDf = 19;
  EXPECT_LT(CapabilityConfidence(f, in, 0.99).ppk.lower, ci.ppk.lower);
}

TEST(ExtendedMethods, BoxCoxLambdaByMaximumLikelihood) {
  // The poison data: the one-sample likelihood peaks at λ = −0.360 (worked on a 1e−4 grid over
  // [−5, 5] from the same likelihood); users see it rounded to −0.5, near the −0.75 of the
  // authors' two-way model.
  NonNormalInputs in;
  in.tolerance = {0.1, 1.5, {}};
  const NonNormalCapability r = NonNormal(CapMethod::BoxCox, kPoisons, in);
  ASSERT_TRUE(r.computed) << r.refusal;
  EXPECT_NEAR(r.boxCox.lambda, -0.3602, 2e-3);
  EXPECT_EQ(r.boxCox.lambdaRounded, -0.5);
  EXPECT_LE(r.boxCox.passes, 40);
  EXPECT_TRUE(r.normality.normal);  // 1/√x makes the poison times normal
  EXPECT_EQ(r.pp.status, cap_status::kComputed);
  EXPECT_NEAR(r.percentTotal, r.percentBelow + r.percentAbove, 1e-12);
  // The lognormal sample: λ = 0, the transformed values normal scores; the percentile indices
  // come from the back-transformed quantiles exp(±1.5).
  in.tolerance = {std::exp(-2.0), std::exp(2.0), {}};
  const NonNormalCapability ln = NonNormal(CapMethod::BoxCox, LognormalSample(), in);
  ASSERT_TRUE(ln.computed);
  EXPECT_NEAR(ln.boxCox.lambda, 0, 2e-3);
  EXPECT_EQ(ln.boxCox.lambdaRounded, 0);
  EXPECT_NEAR(ln.q05, 1, 1e-2);
  EXPECT_NEAR(ln.q99865, std::exp(1.5), 0.05);
  EXPECT_NEAR(ln.ppk.value, ln.pp.value, 0.01);  // symmetric after the logarithm
  // Values not above 0 are refused, unless the user shifts them.
  std::vector<double> withZero = kPoisons;
  withZero[3] = 0;
  const NonNormalCapability refused = NonNormal(CapMethod::BoxCox, withZero, in);
  EXPECT_FALSE(refused.computed);
  EXPECT_NE(refused.refusal.find("не большие нуля"), std::string::npos);
  in.boxCoxShift = 0.1;
  EXPECT_TRUE(NonNormal(CapMethod::BoxCox, withZero, in).computed);
  // A lower limit at or below 0 has no image: nothing is expected below it.
  in.boxCoxShift = 0;
  in.tolerance = {-1.0, 1.5, {}};
  const NonNormalCapability zeroLsl = NonNormal(CapMethod::BoxCox, kPoisons, in);
  ASSERT_TRUE(zeroLsl.computed);
  EXPECT_FALSE(zeroLsl.hasTransformedLsl);
  EXPECT_EQ(zeroLsl.percentBelow, 0);
  EXPECT_EQ(zeroLsl.ppk.status, cap_status::kComputed);
}

// The transformation works on the values divided by their geometric mean, so the unit does not
// matter: about 1e-15 (or 1e15) the same data give the same λ and indices. Skewed to the left
// with a spread of about 1 %, the data take λ at its limit 5, where x^λ of values near 1e-15
// would round every value to one number.
TEST(ExtendedMethods, BoxCoxDoesNotDependOnTheUnit) {
  std::vector<double> base;
  for (const double v : LognormalSample(125)) base.push_back(1.1 - 0.01 * v);
  const auto scaled = [&](double unit) {
    std::vector<double> v;
    for (const double x : base) v.push_back(x * unit);
    NonNormalInputs in;
    in.tolerance = {1.05 * unit, 1.11 * unit, {}};
    in.sampleSizes.assign(25, 5);
    return NonNormal(CapMethod::BoxCox, v, in);
  };
  const NonNormalCapability one = scaled(1);
  ASSERT_TRUE(one.computed) << one.refusal;
  EXPECT_EQ(one.boxCox.lambdaRounded, 5);
  ASSERT_EQ(one.cp.status, cap_status::kComputed);
  const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); };
  for (const double unit : {1e-15, 1e15}) {
    SCOPED_TRACE(unit);
    const NonNormalCapability r = scaled(unit);
    ASSERT_TRUE(r.computed) << r.refusal;
    EXPECT_EQ(r.boxCox.lambdaRounded, one.boxCox.lambdaRounded);
    const std::pair<const TCapIndex*, const TCapIndex*> indices[] = {
        {&r.cp, &one.cp}, {&r.cpk, &one.cpk}, {&r.pp, &one.pp}, {&r.ppk, &one.ppk},
        {&r.percentilePp, &one.percentilePp}, {&r.percentilePpk, &one.percentilePpk}};
    for (const auto& [got, want] : indices) {
      EXPECT_EQ(got->status, want->status);
      EXPECT_TRUE(near(got->value, want->value)) << got->value << " " << want->value;
    }
    EXPECT_TRUE(near(r.q00135 / unit, one.q00135)) << r.q00135;
    EXPECT_TRUE(near(r.q99865 / unit, one.q99865)) << r.q99865;
    EXPECT_TRUE(near(r.percentTotal, one.percentTotal)) << r.percentTotal;
  }
}

TEST(ExtendedMethods, JohnsonQuantileRatioFit) {
  // Slifker and Shapiro (1980), Technometrics 22, p. 239-246: the family by d = mn/p² of the
  // quantiles at ±z, ±3z; each family's parameters map those quantiles onto ±z and ±3z, which
  // is what is checked here for the fit chosen.
  struct Case {
    std::vector<double> values;
    JohnsonFamily family;
  };
  std::vector<double> bounded, heavy;
  for (int i = 1; i <= 400; ++i) {
    const double z = InversePhiExact((i - 0.5) / 400);
    bounded.push_back(10 + 4 / (1 + std::exp(-(0.3 + 1.5 * z))));  // SB on (10, 14)
    heavy.push_back(std::sinh((z - 0.4) / 0.8));                    // SU
  }
  const Case cases[] = {{bounded, JohnsonFamily::SB}, {heavy, JohnsonFamily::SU}, {LognormalSample(400, 0.6), JohnsonFamily::SL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(JohnsonFamilyName(c.family));
    NonNormalInputs in;
    in.tolerance = {c.values[5], c.values[390], {}};
    const NonNormalCapability r = NonNormal(CapMethod::Johnson, c.values, in);
    ASSERT_TRUE(r.computed) << r.refusal;
    EXPECT_EQ(r.johnson.family, c.family);
    EXPECT_GT(r.normality.pValue, 0.10);
    const double z = r.johnson.z;
    std::vector<double> sorted = c.values;
    std::sort(sorted.begin(), sorted.end());
    // Linear at p(n + 1), held at the extremes.
    const auto quantile = [&sorted](double p) {
      const double pos = p * (sorted.size() + 1);
      if (pos <= 1) return sorted.front();
      if (pos >= sorted.size()) return sorted.back();
      const auto i = static_cast<std::size_t>(pos);
      return sorted[i - 1] + (pos - i) * (sorted[i] - sorted[i - 1]);
    };
    for (const double k : {-1.0, 1.0, 3.0}) {
      EXPECT_NEAR(JohnsonTransform(r.johnson, quantile(PhiExact(k * z))), k * z, 1e-9) << k << " z=" << z;
    }
    EXPECT_NEAR(JohnsonInverse(r.johnson, JohnsonTransform(r.johnson, c.values[100])), c.values[100], 1e-9);
    // Expected shares of about the 1.5 % the limits cut off, each side.
    EXPECT_NEAR(r.percentBelow, 1.25, 0.6);
    EXPECT_NEAR(r.percentAbove, 2.25, 0.8);
  }
  // Two separate clusters: no family reaches p > 0.10.
  std::vector<double> twoPeaks;
  for (int i = 0; i < 100; ++i) twoPeaks.push_back((i % 2 ? 0 : 10) + 0.01 * i);
  const NonNormalCapability refused = NonNormal(CapMethod::Johnson, twoPeaks, {});
  EXPECT_FALSE(refused.computed);
  EXPECT_NE(refused.refusal.find("Преобразование Джонсона не найдено"), std::string::npos);
}

TEST(ExtendedMethods, PercentileMethodAndSuggestion) {
  // 1..10000: X0.00135 = 13.5135, X0.5 = 5000.5, X0.99865 = 9987.4865 at p(n + 1).
  std::vector<double> uniform;
  for (int i = 10000; i >= 1; --i) uniform.push_back(i);
  NonNormalInputs in;
  in.tolerance = {0.0, 10500.0, {}};
  const NonNormalCapability r = NonNormal(CapMethod::Percentile, uniform, in);
  ASSERT_TRUE(r.computed);
  EXPECT_NEAR(r.q00135, 0.00134990 * 10001, 1e-3);
  EXPECT_NEAR(r.q05, 5000.5, 1e-9);
  EXPECT_NEAR(r.percentilePp.value, 10500 / (r.q99865 - r.q00135), 1e-12);
  EXPECT_NEAR(r.percentilePpk.value, (5000.5 - 0) / (5000.5 - r.q00135), 1e-12);
  EXPECT_EQ(r.percentTotal, 0);
  EXPECT_NE(r.note.find("тысячи значений"), std::string::npos);

  // The lognormal sample: Box-Cox (λ = 0) and Johnson (SL) fit, the normal does not.
  const std::vector<double> ln = LognormalSample();
  in.tolerance = {0.2, 4.0, {}};
  std::vector<NonNormalCapability> all;
  for (const CapMethod m : {CapMethod::Normal, CapMethod::BoxCox, CapMethod::Johnson}) all.push_back(NonNormal(m, ln, in));
  const MethodSuggestion s = SuggestMethod(all, ln.size());
  EXPECT_NE(s.method, CapMethod::Normal);
  EXPECT_NE(s.reason.find("после преобразования"), std::string::npos);
  EXPECT_NE(s.reason.find("исходные данные: p < 0.001"), std::string::npos);
  // Nothing fits and there are many values: the percentile method.
  std::vector<double> twoPeaks;
  for (int i = 0; i < 2000; ++i) twoPeaks.push_back((i % 2 ? 1 : 10) + 0.001 * i);
  std::vector<NonNormalCapability> none;
  for (const CapMethod m : {CapMethod::Normal, CapMethod::BoxCox, CapMethod::Johnson}) none.push_back(NonNormal(m, twoPeaks, in));
  EXPECT_EQ(SuggestMethod(none, twoPeaks.size()).method, CapMethod::Percentile);

  // The rows a table shows.
  const std::vector<ExtendedRow> rows = ExtendedRows(&all[0].normality, nullptr, nullptr, nullptr, &all[1], &s);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, "Критерий Андерсона-Дарлинга");
  EXPECT_EQ(rows[1].value, "Преобразование Бокса-Кокса");
  EXPECT_EQ(rows.back().label, "Предлагаемый метод");
}

TEST(ExtendedMethods, MethodKeysAndWithinSigmaInTheTransformedScale) {
  for (const CapMethod m : {CapMethod::Normal, CapMethod::BoxCox, CapMethod::Johnson, CapMethod::Percentile}) {
    EXPECT_EQ(ParseCapMethod(CapMethodKey(m)), m);
  }
  EXPECT_FALSE(ParseCapMethod("weibull"));
  // Samples of 5: Cp and Cpk exist in the transformed scale; without sizes, from moving ranges.
  NonNormalInputs in;
  in.tolerance = {0.1, 1.5, {}};
  in.sampleSizes.assign(kPoisons.size() / 4, 4);
  const NonNormalCapability r = NonNormal(CapMethod::BoxCox, kPoisons, in);
  EXPECT_EQ(r.cp.status, cap_status::kComputed);
  EXPECT_EQ(r.cpk.status, cap_status::kComputed);
  // Sizes that do not add up to the values fall back to moving ranges.
  in.sampleSizes = {3, 3};
  EXPECT_EQ(NonNormal(CapMethod::BoxCox, kPoisons, in).cp.status, cap_status::kComputed);
}

}  // namespace
}  // namespace mv
