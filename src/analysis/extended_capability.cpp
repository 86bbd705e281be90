/*
 * Computes the extended capability analysis: two normality tests, confidence intervals of the
 * capability indices, and capability by a normal, a Box-Cox, a Johnson or a percentile method,
 * then turns the results into label/value rows. ComputeExtended is the entry point; it runs the
 * tests on one sorted copy, the intervals from the figures given, and the Normal, Box-Cox and
 * Johnson methods through NonNormal so that SuggestMethod can rank them by the Anderson–Darling p
 * value. Each transforming method follows one path: transform the values, map the limits with
 * TransformLimits, compute indices in the transformed scale with CapabilityInScale, then
 * PercentileIndices from quantiles mapped back to the original scale. CollectAnalysedValues,
 * IntervalInputsOf and FiguresOf build those inputs from the data set and the parameter
 * statistics.
 */
#include "analysis/extended_capability.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include <specialfunctions.h>

#include "analysis/chart_constants.h"
#include "analysis/data_set.h"
#include "analysis/param_stat.h"
#include "core/catalogue.h"
#include "core/numbers.h"

namespace mv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// ln Φ(z) without losing the far lower tail: erfc underflows below z ≈ −38, where the
// asymptotic series takes over.
double LogPhi(double z) {
  // PhiExact returns exactly 0 once erfc underflows, which can only happen for large negative z.
  // The fallback is then the leading term of the tail, ln φ(z) − ln(−z), and −z is positive there,
  // so its log is defined.
  const double p = PhiExact(z);
  if (p > 0) return std::log(p);
  return -0.5 * z * z - std::log(-z) - 0.5 * std::log(2 * std::numbers::pi);
}

// The sd uses the n − 1 divisor and is 0 for fewer than two values.
struct MeanSd {
  double mean = 0;
  double sd = 0;  // n − 1
};

// Welford's one pass: no sum of squares that cancels.
MeanSd MeanAndSd(std::span<const double> v) {
  MeanSd r;
  double m2 = 0;
  std::size_t k = 0;
  for (const double x : v) {
    ++k;
    // Welford step: d is taken against the old mean and (x − r.mean) against the new one, and
    // their product is the growth of the sum of squared deviations. For 2, 4: k = 1 gives mean 2
    // and m2 0; k = 2 gives d = 2, mean 3, m2 = 2·1 = 2, so sd = √2.
    const double d = x - r.mean;
    r.mean += d / static_cast<double>(k);
    m2 += d * (x - r.mean);
  }
  r.sd = v.size() > 1 ? std::sqrt(m2 / static_cast<double>(v.size() - 1)) : 0;
  return r;
}

// `sorted` set to true skips the sort when the caller already holds ascending values.
std::vector<double> SortedCopy(std::span<const double> values, bool sorted) {
  std::vector<double> v(values.begin(), values.end());
  if (!sorted) std::sort(v.begin(), v.end());
  return v;
}

double Poly(std::initializer_list<double> c, double x) {
  // c[0] + c[1] x + c[2] x² + ... (Horner from the top).
  double r = 0;
  // Walks the coefficients from the last to the first. For {1, 2, 3} at x = 2: r = 3, then 3·2 + 2
  // = 8, then 8·2 + 1 = 17, which is 1 + 2·2 + 3·4.
  for (auto it = c.end(); it != c.begin();) r = r * x + *--it;
  return r;
}

// The sample quantile of ascending values at probability p: linear between the order
// statistics at position p(n + 1), held at the extremes.
double Quantile(std::span<const double> sorted, double p) {
  // Example: n = 9 and p = 0.25 give pos = 2.5, i = 2, f = 0.5, so the result lies halfway between
  // the 2nd and 3rd smallest values. With p = Φ(−3) ≈ 0.00135, pos ≤ 1 for any n up to 739, so the
  // minimum is returned.
  const std::size_t n = sorted.size();
  if (n == 0) return 0;
  const double pos = p * static_cast<double>(n + 1);
  if (pos <= 1) return sorted.front();
  if (pos >= static_cast<double>(n)) return sorted.back();
  const auto i = static_cast<std::size_t>(pos);  // 1..n−1
  const double f = pos - static_cast<double>(i);
  return sorted[i - 1] + f * (sorted[i] - sorted[i - 1]);
}

std::string Num(double x, int decimals) { return FormatFixed(x, decimals); }

// Very small p values are printed as a bound rather than as 0.000.
std::string PText(double p) { return p < 0.001 ? "p < 0.001" : "p = " + Num(p, 3); }

std::string Verdict(bool normal, Lang lang) {
  return normal ? Tr(lang, "нормальное") : Tr(lang, "не явл.нормальным");
}

std::string LevelPercent(double level) { return FormatTrimmed(level * 100, 2) + " %"; }

// A non-finite value, such as a division by a zero width, gives a default-constructed TCapIndex
// instead of a computed one.
TCapIndex Computed(double v) { return std::isfinite(v) ? TCapIndex{cap_status::kComputed, v} : TCapIndex{}; }

// The sizes describe the values in samples (they add up to the count and some sample has two
// values or more); otherwise the values count as individual ones.
bool InSamples(std::span<const double> values, const std::vector<std::uint32_t>& sizes) {
  // Examples: sizes {5, 5, 5} over 15 values count as samples. Sizes {1, 1, 1} do not, because no
  // sample has two values. Sizes that add up to 14 over 15 values do not either.
  const std::size_t total = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
  return !sizes.empty() && total == values.size() &&
         std::any_of(sizes.begin(), sizes.end(), [](std::uint32_t s) { return s > 1; });
}

// σ within of values that came in samples: R̄/d2(n̄) over the samples of two values or more,
// MR̄/d2(2) for individual values. 0 when it cannot be had.
double SigmaWithin(std::span<const double> values, const std::vector<std::uint32_t>& sizes) {
  if (!InSamples(values, sizes)) {
    // Individual values: mean of the moving ranges of consecutive values, divided by d2(2). For 1,
    // 3, 2 the ranges are 2 and 1, so MR̄ = 1.5.
    if (values.size() < 2) return 0;
    double sum = 0;
    for (std::size_t i = 1; i < values.size(); ++i) sum += std::fabs(values[i] - values[i - 1]);
    return sum / static_cast<double>(values.size() - 1) / ConstD2(2);
  }
  double rangeSum = 0;
  std::size_t used = 0, points = 0, at = 0;
  // Samples of one value add to neither the range sum nor n̄, but `at` still moves past them so
  // that every later window lines up with its own sample.
  for (const std::uint32_t s : sizes) {
    if (s > 1) {
      const auto [lo, hi] = std::minmax_element(values.begin() + static_cast<std::ptrdiff_t>(at),
                                                values.begin() + static_cast<std::ptrdiff_t>(at + s));
      rangeSum += *hi - *lo;
      ++used;
      points += s;
    }
    at += s;
  }
  // InSamples guarantees at least one sample of two or more values, so `used` is at least 1 here.
  // n̄ is rounded and clamped to the 2..25 span of the d2 table. Example: sizes {5, 5, 4, 1} give
  // used 3 and points 14, and 14 / 3 ≈ 4.67 rounds to 5.
  const auto nBar = static_cast<int>(std::nearbyint(static_cast<double>(points) / static_cast<double>(used)));
  return rangeSum / static_cast<double>(used) / ConstD2(std::clamp(nBar, 2, 25));
}

// --- Johnson: Slifker and Shapiro's quantile-ratio fit ---

// The fit for one z from the quantiles at Φ(−3z), Φ(−z), Φ(z), Φ(3z); family None when the
// quantiles give none (ties, a degenerate ratio).
JohnsonFit JohnsonAt(std::span<const double> sorted, double z) {
  JohnsonFit f;
  f.z = z;
  const double x3m = Quantile(sorted, PhiExact(-3 * z));
  const double x1m = Quantile(sorted, PhiExact(-z));
  const double x1p = Quantile(sorted, PhiExact(z));
  const double x3p = Quantile(sorted, PhiExact(3 * z));
  // m is the spacing of the upper tail, n that of the lower tail and p the middle one. Ties make a
  // spacing zero, and the fit is then refused.
  const double m = x3p - x1p, n = x1m - x3m, p = x1p - x1m;
  if (!(m > 0 && n > 0 && p > 0)) return f;
  // d = mn/p² selects the family: above 1.01 the unbounded SU, below 0.99 the bounded SB, and in
  // between the lognormal SL.
  const double mp = m / p, np = n / p, d = m * n / (p * p);
  const double mid = (x1p + x1m) / 2;
  constexpr double kLognormalBand = 0.01;
  if (d > 1 + kLognormalBand) {
    f.family = JohnsonFamily::SU;
    f.eta = 2 * z / std::acosh(0.5 * (mp + np));
    f.gamma = f.eta * std::asinh((np - mp) / (2 * std::sqrt(d - 1)));
    f.lambda = 2 * p * std::sqrt(d - 1) / ((mp + np - 2) * std::sqrt(mp + np + 2));
    f.epsilon = mid + p * (np - mp) / (2 * (mp + np - 2));
  } else if (d < 1 - kLognormalBand) {
    f.family = JohnsonFamily::SB;
    const double pm = p / m, pn = p / n, q = (1 + pm) * (1 + pn), r = p * p / (m * n) - 1;
    f.eta = z / std::acosh(0.5 * std::sqrt(q));
    f.gamma = f.eta * std::asinh((pn - pm) * std::sqrt(q - 4) / (2 * r));
    f.lambda = p * std::sqrt((q - 2) * (q - 2) - 4) / r;
    f.epsilon = mid - f.lambda / 2 + p * (pn - pm) / (2 * r);
  } else {
    // Lognormal: skewed to the right needs m > p; to the left it is fitted to −x.
    double a = mp, b = mid;
    // A left-skewed sample (m < n) uses the lower-tail ratio n/p and fits −x, so `b` becomes the
    // negated midpoint. In either direction the ratio must exceed 1, or no lognormal exists.
    if (m < n) {
      f.reflected = true;
      a = np;
      b = -mid;
    }
    if (!(a > 1)) return JohnsonFit{};
    f.family = JohnsonFamily::SL;
    f.eta = 2 * z / std::log(a);
    f.gamma = f.eta * std::log((a - 1) / (p * std::sqrt(a)));
    f.epsilon = b - (p / 2) * (a + 1) / (a - 1);
    f.lambda = 1;
  }
  // A fit with a non-finite parameter or a non-positive η or λ is discarded as a default fit,
  // whose family is None.
  const bool finite = std::isfinite(f.eta) && std::isfinite(f.gamma) && std::isfinite(f.epsilon) &&
                      std::isfinite(f.lambda) && f.eta > 0 && f.lambda > 0;
  return finite ? f : JohnsonFit{};
}

// The values transformed, still ascending (every transformation is increasing); false when a
// value lies outside the family's range.
bool TransformAll(std::span<const double> sorted, const JohnsonFit& fit, std::vector<double>& out) {
  // Stops at the first value outside the family's support (SB outside (ε, ε+λ), SL with a
  // non-positive shifted value). The rest of `out` then holds old contents, and callers ignore it
  // when false is returned.
  out.resize(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    out[i] = JohnsonTransform(fit, sorted[i]);
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

// The capability in a transformed scale: indices from the transformed values and limits, the
// expected shares from the normal of their mean and σ, the percentile indices in the original
// scale from the inverse at mean ± 3σ (or the inverse given).
template <class Inverse>
void CapabilityInScale(NonNormalCapability& r, std::span<const double> transformedInOrder, std::span<const double> values,
                       const NonNormalInputs& in, Inverse inverse) {
  // The within σ comes from the transformed values in their original order and the caller's sample
  // sizes, because moving ranges and subgroup ranges depend on order.
  const MeanSd overall = MeanAndSd(transformedInOrder);
  const double within = SigmaWithin(transformedInOrder, in.sampleSizes);
  // Only limits that have an image in the transformed scale enter the tolerance handed to
  // Capability.
  CapTolerance t;
  if (r.hasTransformedLsl) t.lsl = r.transformedLsl;
  if (r.hasTransformedUsl) t.usl = r.transformedUsl;
  // Samples for the within indices: as the sizes list them, or one per value.
  const int samples =
      static_cast<int>(std::min<std::size_t>(InSamples(values, in.sampleSizes) ? in.sampleSizes.size() : values.size(), 1u << 30));
  const CapabilityFigures f = Capability(t, samples, within, overall.sd, overall.mean, overall.mean);
  r.cp = f.cp;
  r.cpk = f.cpk;
  r.pp = f.pp;
  r.ppk = f.ppk;
  // A limit that maps beyond the fitted range leaves nothing outside it: that side still counts.
  if (!r.hasTransformedLsl && !r.hasTransformedUsl && (in.tolerance.lsl || in.tolerance.usl) &&
      overall.sd > 0) {
    r.pp = TCapIndex{cap_status::kNoTolerance, 0};
  }
  if (overall.sd > 0) {
    r.hasPercents = in.tolerance.lsl || in.tolerance.usl;
    if (in.tolerance.lsl) {
      // A limit without an image counts as 0 % outside. The upper share uses Φ((mean − USL)/sd),
      // which equals 1 − Φ((USL − mean)/sd) without the cancellation.
      r.percentBelow = r.hasTransformedLsl ? 100 * PhiExact((r.transformedLsl - overall.mean) / overall.sd) : 0;
    }
    if (in.tolerance.usl) {
      r.percentAbove = r.hasTransformedUsl ? 100 * PhiExact((overall.mean - r.transformedUsl) / overall.sd) : 0;
    }
    r.percentTotal = r.percentBelow + r.percentAbove;
    // Mapping mean − 3σ, mean and mean + 3σ back through the inverse gives the original-scale
    // quantiles at 0.135 %, 50 % and 99.865 %, which PercentileIndices uses.
    r.q00135 = inverse(overall.mean - 3 * overall.sd);
    r.q05 = inverse(overall.mean);
    r.q99865 = inverse(overall.mean + 3 * overall.sd);
  }
  r.normality = AndersonDarling(transformedInOrder);
}

void PercentileIndices(NonNormalCapability& r, const CapTolerance& t) {
  // lo and hi are the lower and upper spreads around the median. If either is not a positive
  // finite number, both percentile indices are reported as σ zero.
  const double lo = r.q05 - r.q00135, hi = r.q99865 - r.q05;
  if (!(lo > 0 && hi > 0 && std::isfinite(lo) && std::isfinite(hi))) {
    r.percentilePp = r.percentilePpk = TCapIndex{cap_status::kSigmaZero, 0};
    return;
  }
  // Example: quantiles 4, 10, 20 with LSL 1 and USL 28 give lo = 6 and hi = 10. Pp = 27 / 16 ≈
  // 1.69, and Ppk = min(18/10, 9/6) = 1.5. Pp needs both limits, while Ppk takes the minimum over
  // whichever sides are given.
  if (t.lsl && t.usl) {
    r.percentilePp = Computed((*t.usl - *t.lsl) / (r.q99865 - r.q00135));
  } else {
    r.percentilePp = TCapIndex{cap_status::kNoTolerance, 0};
  }
  if (!t.lsl && !t.usl) {
    r.percentilePpk = TCapIndex{cap_status::kNoTolerance, 0};
    return;
  }
  double k = kInf;
  if (t.usl) k = std::min(k, (*t.usl - r.q05) / hi);
  if (t.lsl) k = std::min(k, (r.q05 - *t.lsl) / lo);
  r.percentilePpk = Computed(k);
}

// Touches only the limits that are given; the flags and values of an absent side are left as they
// were.
void TransformLimits(NonNormalCapability& r, const CapTolerance& t, auto transform) {
  // A limit outside the transformation's range (e.g. LSL <= 0 for Box-Cox) has no image: the
  // fitted distribution puts nothing beyond it.
  if (t.lsl) {
    const double y = transform(*t.lsl);
    r.hasTransformedLsl = std::isfinite(y);
    r.transformedLsl = r.hasTransformedLsl ? y : 0;
  }
  if (t.usl) {
    const double y = transform(*t.usl);
    r.hasTransformedUsl = std::isfinite(y);
    r.transformedUsl = r.hasTransformedUsl ? y : 0;
  }
}

// --- Box-Cox ---

// −ln var((e^{λu} − 1)/λ) over the centred logs u: the profile likelihood up to n/2 and a
// constant. The geometric mean enters through the centring (logs summed, no product of values).
double BoxCoxScore(std::span<const double> centredLogs, double lambda) {
  double mean = 0, m2 = 0;
  std::size_t k = 0;
  for (const double u : centredLogs) {
    // Near λ = 0 the limit of (e^{λu} − 1)/λ, which is u, replaces a division by almost zero.
    // Since u = ln(x/g), each y is the Box-Cox value of x scaled by its geometric mean g.
    const double y = std::fabs(lambda) < 1e-12 ? u : std::expm1(lambda * u) / lambda;
    ++k;
    const double d = y - mean;
    mean += d / static_cast<double>(k);
    m2 += d * (y - mean);
  }
  // Maximising −ln of the spread picks the λ of least variance. Equal values give m2 = 0 and −∞,
  // which the caller reads as "all equal".
  return m2 > 0 ? -std::log(m2) : -kInf;
}

NonNormalCapability BoxCox(std::span<const double> values, const NonNormalInputs& in) {
  NonNormalCapability r;
  r.method = CapMethod::BoxCox;
  const double shift = in.boxCoxShift;
  // Fewer than three values are refused. Every value plus the shift must be positive; the refusal
  // message names the smallest value before the shift.
  if (values.size() < 3) {
    r.refusal = Tr(in.lang, "Преобразование Бокса-Кокса: мало данных");
    return r;
  }
  std::vector<double> logs(values.size());
  double logSum = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double x = values[i] + shift;
    if (!(x > 0)) {
      r.refusal = Tr(in.lang, "Преобразование Бокса-Кокса невозможно: есть значения, не большие нуля (наименьшее ") +
                  FormatTrimmed(*std::min_element(values.begin(), values.end()), 6) +
                  Tr(in.lang, "); задайте сдвиг, делающий все значения положительными");
      return r;
    }
    logs[i] = std::log(x);
    logSum += logs[i];
  }
  const double logGeoMean = logSum / static_cast<double>(values.size());
  for (double& u : logs) u -= logGeoMean;
  // `passes` counts two evaluations up front and one per narrowing step and ends at 38, after 35
  // steps. Each step shrinks the bracket by 0.618, so its width ends at 10·0.618^35 ≈ 5e−7.
  int passes = 1;
  // Golden-section search on [−5, 5]: 36 evaluations bring the bracket below 1e−6.
  constexpr double kInvPhi = 0.6180339887498949;
  double a = -5, b = 5;
  double c = b - kInvPhi * (b - a), d = a + kInvPhi * (b - a);
  double fc = BoxCoxScore(logs, c), fd = BoxCoxScore(logs, d);
  passes += 2;
  while (passes < 38) {
    // Maximisation: a larger or equal score at c keeps [a, d], and the point kept is reused, so
    // each step costs one new evaluation.
    if (fc >= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kInvPhi * (b - a);
      fc = BoxCoxScore(logs, c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kInvPhi * (b - a);
      fd = BoxCoxScore(logs, d);
    }
    ++passes;
  }
  // Both scores are −∞ only when the spread is zero for every λ, that is, when all values are
  // equal.
  if (!std::isfinite(fc) && !std::isfinite(fd)) {
    r.refusal = Tr(in.lang, "Преобразование Бокса-Кокса невозможно: все значения равны");
    return r;
  }
  r.boxCox.lambda = (a + b) / 2;
  // The transform uses λ rounded to the nearest 0.5, not the fitted λ. For example, 0.37 gives
  // nearbyint(0.74) = 1 and so 0.5.
  r.boxCox.lambdaRounded = std::nearbyint(2 * r.boxCox.lambda) / 2;
  // −0 compares equal to 0, so the assignment replaces a negative zero with a positive one.
  if (r.boxCox.lambdaRounded == 0) r.boxCox.lambdaRounded = 0;  // no −0 in the texts
  r.boxCox.shift = shift;
  // The likelihood above is that of the values divided by their geometric mean; the values and
  // limits are transformed on the same scale, so that x^λ never rounds them all to one number.
  r.boxCox.scale = std::exp(logGeoMean);
  r.boxCox.passes = passes;
  const double lam = r.boxCox.lambdaRounded, scale = r.boxCox.scale;
  std::vector<double> y(values.size());
  // The limits and the inverse use the same λ, shift and scale as the values, so indices and
  // quantiles all refer to one scale.
  for (std::size_t i = 0; i < values.size(); ++i) y[i] = BoxCoxTransform(lam, shift, scale, values[i]);
  TransformLimits(r, in.tolerance, [&](double x) { return BoxCoxTransform(lam, shift, scale, x); });
  CapabilityInScale(r, y, values, in, [&](double t) { return BoxCoxInverse(lam, shift, scale, t); });
  PercentileIndices(r, in.tolerance);
  if (in.keepTransformed) {
    // The kept copy is sorted only after the capability step, which needs the values in their
    // original order.
    std::sort(y.begin(), y.end());
    r.transformed = std::move(y);
  }
  r.computed = true;
  return r;
}

NonNormalCapability Johnson(std::span<const double> values, const NonNormalInputs& in) {
  NonNormalCapability r;
  r.method = CapMethod::Johnson;
  const std::vector<double> sorted = SortedCopy(values, false);
  // The minimum is the Anderson–Darling minimum; the message names it as 8 values.
  if (sorted.size() < kAndersonDarlingMinValues) {
    r.refusal = Tr(in.lang, "Преобразование Джонсона: мало данных (нужно не менее 8 значений)");
    return r;
  }
  // The fit is chosen on at most 5000 evenly spaced order statistics: the ranking of the fits
  // needs no more, and the chosen one is tested on every value below.
  std::vector<double> probe;
  std::span<const double> choose = sorted;
  constexpr std::size_t kProbe = 5000;
  if (sorted.size() > kProbe) {
    probe.resize(kProbe);
    // The indices i·(N − 1)/4999 are evenly spaced and include the first and last order
    // statistics.
    for (std::size_t i = 0; i < kProbe; ++i) probe[i] = sorted[i * (sorted.size() - 1) / (kProbe - 1)];
    choose = probe;
  }
  JohnsonFit best;
  double bestP = -1;
  std::vector<double> t;
  for (int step = 0; step <= 20; ++step) {  // z = 0.25 .. 1.25 by 0.05
    // Each fit is built from the quantiles of all values but scored on the probe set. The
    // transforms are increasing, so `t` stays ascending and the test can skip its sort.
    const JohnsonFit fit = JohnsonAt(sorted, 0.25 + 0.05 * step);
    if (fit.family == JohnsonFamily::None || !TransformAll(choose, fit, t)) continue;
    const NormalityTest ad = AndersonDarling(t, true);
    // A strictly larger p is needed, so on a tie the smaller z wins.
    if (ad.computed && ad.pValue > bestP) {
      bestP = ad.pValue;
      best = fit;
    }
  }
  if (best.family == JohnsonFamily::None || !TransformAll(sorted, best, t)) {
    r.refusal = Tr(in.lang, "Преобразование Джонсона не найдено: ни одно семейство не описывает данные");
    return r;
  }
  r.johnson = best;
  const NormalityTest all = AndersonDarling(t, true);
  constexpr double kJohnsonMinP = 0.10;
  // The chosen fit must give p > 0.10 on all values; otherwise the method is refused, with that
  // test kept in `normality`.
  if (!(all.pValue > kJohnsonMinP)) {
    r.normality = all;
    r.refusal = Tr(in.lang, "Преобразование Джонсона не найдено: ни одно семейство не дает p > 0.10 (наибольшее ") +
                PText(all.pValue) + ")";
    return r;
  }
  std::vector<double> y(values.size());
  // y keeps the input order for the within σ, while `t` (kept as `transformed`) is the sorted
  // image.
  for (std::size_t i = 0; i < values.size(); ++i) y[i] = JohnsonTransform(best, values[i]);
  TransformLimits(r, in.tolerance, [&](double x) { return JohnsonTransform(best, x); });
  CapabilityInScale(r, y, values, in, [&](double z) { return JohnsonInverse(best, z); });
  PercentileIndices(r, in.tolerance);
  if (in.keepTransformed) r.transformed = std::move(t);
  r.computed = true;
  return r;
}

NonNormalCapability NormalMethod(std::span<const double> values, const NonNormalInputs& in) {
  NonNormalCapability r;
  r.method = CapMethod::Normal;
  if (values.size() < 2) {
    r.refusal = Tr(in.lang, "Мало данных");
    return r;
  }
  // The identity transform runs the normal case through the same path as the transformations, so
  // its rows and shares have the same form.
  TransformLimits(r, in.tolerance, [](double x) { return x; });
  CapabilityInScale(r, values, values, in, [](double x) { return x; });
  PercentileIndices(r, in.tolerance);
  if (in.keepTransformed) r.transformed = SortedCopy(values, false);
  r.computed = true;
  return r;
}

NonNormalCapability Percentile(std::span<const double> values, const NonNormalInputs& in) {
  NonNormalCapability r;
  r.method = CapMethod::Percentile;
  const std::vector<double> sorted = SortedCopy(values, false);
  if (sorted.size() < 2) {
    r.refusal = Tr(in.lang, "Процентильный метод: мало данных");
    return r;
  }
  // Quantiles at Φ(−3), 0.5 and Φ(3) are read from the data itself. The percentile indices stand
  // in for Pp and Ppk, and Cp and Cpk are not computed.
  r.q00135 = Quantile(sorted, PhiExact(-3));
  r.q05 = Quantile(sorted, 0.5);
  r.q99865 = Quantile(sorted, PhiExact(3));
  PercentileIndices(r, in.tolerance);
  r.pp = r.percentilePp;
  r.ppk = r.percentilePpk;
  r.cp = r.cpk = TCapIndex{cap_status::kNotComputed, 0};
  const CapTolerance& t = in.tolerance;
  r.hasPercents = t.lsl || t.usl;
  const double n = static_cast<double>(sorted.size());
  if (t.lsl) {
    // lower_bound counts the values strictly below LSL, and upper_bound those strictly above USL.
    // Example: sorted 1, 2, 2, 3 with LSL 2 gives index 1, so 25 %.
    r.percentBelow = 100 * static_cast<double>(std::lower_bound(sorted.begin(), sorted.end(), *t.lsl) - sorted.begin()) / n;
  }
  if (t.usl) {
    r.percentAbove = 100 * static_cast<double>(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), *t.usl)) / n;
  }
  r.percentTotal = r.percentBelow + r.percentAbove;
  // The normality test runs on the raw values, since this method has no transform.
  r.normality = AndersonDarling(sorted, true);
  // Quantiles of 0.135 % reach past the data below about 740 values; thousands are needed to
  // estimate them at all.
  r.note = Tr(in.lang, "Квантили 0.135 % и 99.865 % взяты из самих данных: для надежной оценки хвостов нужны тысячи "
                "значений (сейчас ") +
           FormatInt(static_cast<std::int64_t>(sorted.size())) + ")";
  if (in.keepTransformed) r.transformed = sorted;
  r.computed = true;
  return r;
}

}  // namespace

// erfc of −z/√2 keeps its relative accuracy far into the lower tail, where 1 + erf would round to
// 0.
double PhiExact(double z) { return 0.5 * std::erfc(-z / std::numbers::sqrt2); }

double InversePhiExact(double p) {
  // p ≤ 0 or NaN gives −∞ and p ≥ 1 gives +∞, so the library is only called inside (0, 1).
  if (!(p > 0)) return -kInf;
  if (!(p < 1)) return kInf;
  return alglib::invnormalcdf(p);
}

NormalityTest AndersonDarling(std::span<const double> values, bool sorted) {
  NormalityTest r;
  r.count = values.size();
  // Too few values, or a zero or non-finite sd, leave the test not computed; `count` still tells
  // the text which case applies.
  if (values.size() < kAndersonDarlingMinValues) return r;
  std::vector<double> own;
  if (!sorted) {
    own = SortedCopy(values, false);
    values = own;
  }
  const MeanSd ms = MeanAndSd(values);
  if (!(ms.sd > 0) || !std::isfinite(ms.sd)) return r;
  const std::size_t n = values.size();
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double zi = (values[i] - ms.mean) / ms.sd;
    // With 0-based i the weight 2i + 1 pairs the i-th smallest z with the i-th largest, as 2i − 1
    // does in the 1-based form.
    const double zj = (values[n - 1 - i] - ms.mean) / ms.sd;
    // ln(1 − Φ(z)) = ln Φ(−z): the upper tail without cancellation.
    s += static_cast<double>(2 * i + 1) * (LogPhi(zi) + LogPhi(-zj));
  }
  const double dn = static_cast<double>(n);
  // A² = −n − S/n. It is then adjusted for small samples by the factor 1 + 0.75/n + 2.25/n².
  r.statistic = -dn - s / dn;
  const double a = r.statistic * (1 + 0.75 / dn + 2.25 / (dn * dn));
  r.adjusted = a;
  double p;
  // The p value comes from four exponential fits chosen by the range of the adjusted A². At a =
  // 0.6: exp(1.2937 − 3.4254 + 0.0067) = exp(−2.125) ≈ 0.119.
  if (a >= 0.6) {
    p = std::exp(1.2937 - 5.709 * a + 0.0186 * a * a);
  } else if (a >= 0.34) {
    p = std::exp(0.9177 - 4.279 * a - 1.38 * a * a);
  } else if (a >= 0.2) {
    p = 1 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a);
  } else {
    p = 1 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a);
  }
  r.pValue = std::clamp(p, 0.0, 1.0);
  // The texts print this level as α = 0.05.
  r.normal = r.pValue > kExtendedAlpha;
  r.computed = true;
  return r;
}

NormalityTest ShapiroWilk(std::span<const double> values, bool sorted) {
  NormalityTest r;
  const std::size_t n = values.size();
  r.count = n;
  // Outside the supported sizes (the texts give 3 and 5000) the test is left not computed, with
  // `count` set.
  if (n < kShapiroWilkMinValues || n > kShapiroWilkMaxValues) return r;
  std::vector<double> own;
  if (!sorted) {
    own = SortedCopy(values, false);
    values = own;
  }
  const MeanSd ms = MeanAndSd(values);
  if (!(ms.sd > 0) || !std::isfinite(ms.sd)) return r;
  const double an = static_cast<double>(n);
  const std::size_t half = n / 2;
  // Royston's coefficients a_1..a_half (a_i pairs the i-th largest with the i-th smallest).
  std::vector<double> a(half + 1, 0.0), m(half + 1, 0.0);
  if (n == 3) {
    a[1] = std::numbers::sqrt2 / 2;
  } else {
    double summ2 = 0;
    for (std::size_t i = 1; i <= half; ++i) {
      // Normal scores of the lower half are at (i − 0.375)/(n + 0.25). They are negative, so
      // −m[i]/fac is positive.
      m[i] = InversePhiExact((static_cast<double>(i) - 0.375) / (an + 0.25));
      summ2 += m[i] * m[i];
    }
    summ2 *= 2;
    const double ssumm2 = std::sqrt(summ2), rsn = 1 / std::sqrt(an);
    // The first coefficient, and from n = 6 the second, are corrected by polynomials in 1/√n. The
    // remaining ones are rescaled by `fac` so that the squared coefficients add up to 1.
    const double a1 = Poly({0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056}, rsn) - m[1] / ssumm2;
    std::size_t first;
    double fac;
    if (n > 5) {
      first = 3;
      const double a2 = -m[2] / ssumm2 + Poly({0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633}, rsn);
      fac = std::sqrt((summ2 - 2 * m[1] * m[1] - 2 * m[2] * m[2]) / (1 - 2 * a1 * a1 - 2 * a2 * a2));
      a[2] = a2;
    } else {
      first = 2;
      fac = std::sqrt((summ2 - 2 * m[1] * m[1]) / (1 - 2 * a1 * a1));
    }
    a[1] = a1;
    for (std::size_t i = first; i <= half; ++i) a[i] = -m[i] / fac;
  }
  double b = 0;
  // b pairs the i-th largest value with the i-th smallest, and W = b²/SS, capped at 1.
  for (std::size_t i = 1; i <= half; ++i) b += a[i] * (values[n - i] - values[i - 1]);
  const double ss = ms.sd * ms.sd * (an - 1);
  const double w = std::min(1.0, b * b / ss);
  r.statistic = r.adjusted = w;
  double p;
  if (n == 3) {
    constexpr double kPi6 = 6 / std::numbers::pi, kStqr = std::numbers::pi / 3;
    // For n = 3 the p value has a closed form in arcsin √W.
    p = std::max(0.0, kPi6 * (std::asin(std::sqrt(w)) - kStqr));
  } else {
    double y = std::log(1 - w);
    double mean, sd;
    if (n <= 11) {
      const double gamma = Poly({-2.273, 0.459}, an);
      // For n up to 11, ln(1 − W) at or above gamma gives p = 1e−99 at once and returns early.
      if (y >= gamma) {
        p = 1e-99;
        r.pValue = p;
        r.computed = true;
        return r;
      }
      y = -std::log(gamma - y);
      mean = Poly({0.544, -0.39978, 0.025054, -6.714e-4}, an);
      sd = std::exp(Poly({1.3822, -0.77857, 0.062767, -0.0020322}, an));
    } else {
      const double xx = std::log(an);
      mean = Poly({-1.5861, -0.31082, -0.083751, 0.0038915}, xx);
      sd = std::exp(Poly({-0.4803, -0.082676, 0.0030302}, xx));
    }
    // ln(1 − W), transformed for small n, is treated as normal with a mean and sd that are
    // polynomials in n or ln n. The upper tail is the p value.
    p = PhiExact(-(y - mean) / sd);  // upper tail
  }
  r.pValue = std::clamp(p, 0.0, 1.0);
  r.normal = r.pValue > kExtendedAlpha;
  r.computed = true;
  return r;
}

std::string AndersonDarlingText(const NormalityTest& t, Lang lang) {
  const std::string head = Tr(lang, "Критерий Андерсона-Дарлинга: ");
  // An uncomputed test with enough values can only be the zero-spread case, hence "all values
  // equal".
  if (!t.computed) {
    return head + (t.count < kAndersonDarlingMinValues
                       ? Tr(lang, "мало данных (нужно не менее 8 значений)")
                       : Tr(lang, "не рассчитан (все значения равны)"));
  }
  return head + "A² = " + Num(t.adjusted, 3) + ", " + PText(t.pValue) + " (" + Verdict(t.normal, lang) + ", α = 0.05)";
}

std::string ShapiroWilkText(const NormalityTest& t, Lang lang) {
  const std::string head = Tr(lang, "Критерий Шапиро-Уилка: ");
  if (!t.computed) {
    if (t.count < kShapiroWilkMinValues) {
      return head + Tr(lang, "мало данных (нужно не менее 3 значений)");
    }
    if (t.count > kShapiroWilkMaxValues) {
      return head + Tr(lang, "не применяется к выборкам более 5000 значений");
    }
    return head + Tr(lang, "не рассчитан (все значения равны)");
  }
  return head + "W = " + Num(t.statistic, 4) + ", " + PText(t.pValue) + " (" + Verdict(t.normal, lang) + ", α = 0.05)";
}

CapabilityIntervals CapabilityConfidence(const CapabilityFigures& f, const IntervalInputs& in, double level) {
  CapabilityIntervals r;
  r.level = level;
  // A level outside (0, 1) gives an empty result with only the level set.
  if (!(level > 0 && level < 1)) return r;
  const double alpha = 1 - level;
  const auto chi = [alpha](const TCapIndex& c, double df) {
    IndexInterval i;
    if (c.status != cap_status::kComputed || !(df >= 2) || !std::isfinite(df)) return i;
    try {
      // ALGLIB's inverse is of the upper tail.
      i.lower = c.value * std::sqrt(alglib::invchisquaredistribution(df, 1 - alpha / 2) / df);
      i.upper = c.value * std::sqrt(alglib::invchisquaredistribution(df, alpha / 2) / df);
      i.computed = std::isfinite(i.lower) && std::isfinite(i.upper);
    } catch (...) {
      i = IndexInterval{};  // alglib::ap_error outside its domain: no interval
    }
    return i;
  };
  const double z = InversePhiExact(1 - alpha / 2);
  const auto bissell = [z](const TCapIndex& c, double df) {
    IndexInterval i;
    if (c.status != cap_status::kComputed || !(df >= 2) || !std::isfinite(df)) return i;
    // Half-width z·√(1/(9(df+1)) + C²/(2df)). Example: Cpk 1, df 49, z 1.96: √(1/450 + 1/98) ≈
    // 0.1115, half-width ≈ 0.22, interval 0.78 … 1.22.
    const double half = z * std::sqrt(1 / (9 * (df + 1)) + c.value * c.value / (2 * df));
    i.lower = c.value - half;
    i.upper = c.value + half;
    i.computed = std::isfinite(half);
    return i;
  };
  const double overallDf = in.overallCount - 1;
  r.cp = chi(f.cp, in.withinDf);
  r.pp = chi(f.pp, overallDf);
  r.cpk = bissell(f.cpk, in.withinDf);
  r.ppk = bissell(f.ppk, overallDf);
  // Cpm needs a nominal and a positive overall σ. Its df n(1 + d²)²/(1 + 2d²) equals n when the
  // mean sits on the nominal (d = 0).
  if (in.nominal && in.sigmaOverall > 0) {
    const double d = (in.meanOverall - *in.nominal) / in.sigmaOverall, d2 = d * d;
    r.cpm = chi(f.cpm, in.overallCount * (1 + d2) * (1 + d2) / (1 + 2 * d2));
  }
  return r;
}

std::string IntervalText(std::string_view name, const TCapIndex& index, const IndexInterval& interval, double level,
                         Lang lang) {
  std::string s(name);
  // The interval is appended only when both of its bounds were computed.
  s += " = " + CapIndexText(index, 2, lang, false);
  if (interval.computed) {
    s += ", " + LevelPercent(level) + Tr(lang, " ДИ: ") + Num(interval.lower, 2) + " … " +
         Num(interval.upper, 2);
  }
  return s;
}

std::string_view CapMethodKey(CapMethod m) {
  switch (m) {
    case CapMethod::Normal: return "normal";
    case CapMethod::BoxCox: return "box-cox";
    case CapMethod::Johnson: return "johnson";
    case CapMethod::Percentile: return "percentile";
  }
  // A value outside the enum maps to "normal". ParseCapMethod returns nothing for a key that none
  // of the four produces.
  return "normal";
}

std::optional<CapMethod> ParseCapMethod(std::string_view key) {
  for (const CapMethod m : {CapMethod::Normal, CapMethod::BoxCox, CapMethod::Johnson, CapMethod::Percentile}) {
    if (key == CapMethodKey(m)) return m;
  }
  return std::nullopt;
}

std::string CapMethodName(CapMethod m, Lang lang) {
  switch (m) {
    case CapMethod::Normal: return Tr(lang, "Нормальное распределение");
    case CapMethod::BoxCox: return Tr(lang, "Преобразование Бокса-Кокса");
    case CapMethod::Johnson: return Tr(lang, "Преобразование Джонсона");
    case CapMethod::Percentile: return Tr(lang, "Процентильный метод");
  }
  return {};
}

std::string_view JohnsonFamilyName(JohnsonFamily f) {
  switch (f) {
    case JohnsonFamily::SB: return "SB";
    case JohnsonFamily::SL: return "SL";
    case JohnsonFamily::SU: return "SU";
    case JohnsonFamily::None: break;
  }
  return "";
}

double JohnsonTransform(const JohnsonFit& f, double x) {
  switch (f.family) {
    case JohnsonFamily::SB: {
      const double u = (x - f.epsilon) / f.lambda;
      // SB is defined only on (ε, ε+λ). Values at or beyond either end map to −∞ or +∞, which
      // TransformAll and TransformLimits treat as having no image.
      if (!(u > 0)) return -kInf;
      if (!(u < 1)) return kInf;
      return f.gamma + f.eta * std::log(u / (1 - u));
    }
    case JohnsonFamily::SL: {
      // Fitted to −x when reflected; the sign keeps the transformation increasing in x.
      const double v = (f.reflected ? -x : x) - f.epsilon;
      // For a reflected fit the result is negated, so the transform still increases with x.
      const double z = v > 0 ? f.gamma + f.eta * std::log(v) : -kInf;
      return f.reflected ? -z : z;
    }
    case JohnsonFamily::SU: return f.gamma + f.eta * std::asinh((x - f.epsilon) / f.lambda);
    case JohnsonFamily::None: break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double JohnsonInverse(const JohnsonFit& f, double z) {
  switch (f.family) {
    case JohnsonFamily::SB: {
      const double e = std::exp((z - f.gamma) / f.eta);
      // An overflowing exponential maps to the upper bound ε + λ instead of ∞/∞.
      return f.epsilon + f.lambda * (std::isinf(e) ? 1.0 : e / (1 + e));
    }
    case JohnsonFamily::SL: {
      // The inverse undoes the reflection in reverse order: it negates z first and the result
      // last.
      const double zz = f.reflected ? -z : z;
      const double v = f.epsilon + std::exp((zz - f.gamma) / f.eta);
      return f.reflected ? -v : v;
    }
    case JohnsonFamily::SU: return f.epsilon + f.lambda * std::sinh((z - f.gamma) / f.eta);
    case JohnsonFamily::None: break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double BoxCoxTransform(double lambda, double shift, double scale, double x) {
  const double v = x + shift;
  // A non-positive shifted value has no image, and TransformLimits reads the NaN that way.
  if (!(v > 0)) return std::numeric_limits<double>::quiet_NaN();
  double logZ = std::log(v / scale);
  // If v/scale overflows or underflows, the difference of logs gives the same value.
  if (!std::isfinite(logZ)) logZ = std::log(v) - std::log(scale);  // v/scale beyond the doubles
  return lambda == 0 ? logZ : std::expm1(lambda * logZ) / lambda;
}

double BoxCoxInverse(double lambda, double shift, double scale, double y) {
  if (lambda == 0) return scale * std::exp(y) - shift;
  const double base = 1 + lambda * y;
  // Beyond the range of the transformation the quantile is the boundary (0 after the shift).
  if (!(base > 0)) return lambda > 0 ? -shift : kInf;
  return scale * std::exp(std::log1p(lambda * y) / lambda) - shift;
}

NonNormalCapability NonNormal(CapMethod method, std::span<const double> values, const NonNormalInputs& inputs) {
  switch (method) {
    case CapMethod::BoxCox: return BoxCox(values, inputs);
    case CapMethod::Johnson: return Johnson(values, inputs);
    case CapMethod::Percentile: return Percentile(values, inputs);
    // Normal and any value outside the enum both fall through to NormalMethod.
    case CapMethod::Normal: break;
  }
  return NormalMethod(values, inputs);
}

MethodSuggestion SuggestMethod(std::span<const NonNormalCapability> results, std::size_t valueCount, Lang lang) {
  MethodSuggestion s;
  const NonNormalCapability* best = nullptr;
  const NonNormalCapability* normal = nullptr;
  for (const NonNormalCapability& r : results) {
    if (r.method == CapMethod::Normal) normal = &r;
    // Only computed results with a computed test can be ranked. Percentile is excluded because its
    // test is of the raw data, and a strictly larger p keeps the earlier method on a tie.
    if (!r.computed || !r.normality.computed || r.method == CapMethod::Percentile) continue;
    if (!best || r.normality.pValue > best->normality.pValue) best = &r;
  }
  if (!best) {
    s.method = CapMethod::Percentile;
    s.reason = Tr(lang, "Ни один метод не дал оценки нормальности; остается процентильный метод");
    return s;
  }
  constexpr std::size_t kPercentileMinValues = 1000;
  // If even the best p rejects normality and at least 1000 values are present, the empirical
  // percentiles are proposed instead.
  if (!best->normality.normal && valueCount >= kPercentileMinValues) {
    s.method = CapMethod::Percentile;
    s.reason = Tr(lang, "Ни одно преобразование не приводит данные к нормальному распределению (наибольшее ") +
               PText(best->normality.pValue) + Tr(lang, "), а значений достаточно (") +
               FormatInt(static_cast<std::int64_t>(valueCount)) +
               Tr(lang, ") для процентильного метода");
    return s;
  }
  s.method = best->method;
  s.reason = Tr(lang, "Критерий Андерсона-Дарлинга дает наибольшее ") +
             PText(best->normality.pValue);
  if (best->method != CapMethod::Normal) {
    s.reason += Tr(lang, " после преобразования");
    if (normal && normal->normality.computed) {
      s.reason += Tr(lang, " (исходные данные: ") + PText(normal->normality.pValue) + ")";
    }
  }
  if (!best->normality.normal) {
    s.reason += Tr(lang, "; гипотеза нормальности отвергается и для него");
  }
  return s;
}

std::vector<ExtendedRow> ExtendedRows(const NormalityTest* ad, const NormalityTest* sw, const CapabilityFigures* figures,
                                      const CapabilityIntervals* intervals, const NonNormalCapability* method,
                                      const MethodSuggestion* suggestion, Lang lang) {
  std::vector<ExtendedRow> rows;
  // Drops everything up to and including the first ": ", relying on the "name: " head of the test
  // texts.
  const auto strip = [](const std::string& text) { return text.substr(text.find(": ") + 2); };
  if (ad) rows.push_back({std::string(Tr(lang, "Критерий Андерсона-Дарлинга")), strip(AndersonDarlingText(*ad, lang))});
  if (sw) rows.push_back({std::string(Tr(lang, "Критерий Шапиро-Уилка")), strip(ShapiroWilkText(*sw, lang))});
  if (figures && intervals) {
    const std::string level = LevelPercent(intervals->level) + std::string(Tr(lang, " ДИ"));
    const std::pair<const char*, std::pair<const TCapIndex*, const IndexInterval*>> list[] = {
        {"Cp", {&figures->cp, &intervals->cp}},   {"Cpk", {&figures->cpk, &intervals->cpk}},
        {"Pp", {&figures->pp, &intervals->pp}},   {"Ppk", {&figures->ppk, &intervals->ppk}},
        {"Cpm", {&figures->cpm, &intervals->cpm}}};
    for (const auto& [name, pair] : list) {
      const IndexInterval& i = *pair.second;
      rows.push_back({std::string(name) + ", " + level,
                      i.computed ? Num(i.lower, 2) + " … " + Num(i.upper, 2) : std::string(Tr(lang, "не рассчитан"))});
    }
  }
  if (method) {
    rows.push_back({std::string(Tr(lang, "Метод оценки пригодности")), CapMethodName(method->method, lang)});
    if (!method->computed) {
      rows.push_back({std::string(Tr(lang, {"Результат", "capability"})), method->refusal});
    } else {
      if (method->method == CapMethod::BoxCox) {
        rows.push_back({std::string(Tr(lang, "λ (Бокса-Кокса)")), Num(method->boxCox.lambda, 3) + std::string(Tr(lang, ", округлено ")) +
                                                              FormatTrimmed(method->boxCox.lambdaRounded, 1)});
        if (method->boxCox.shift != 0) rows.push_back({std::string(Tr(lang, "Сдвиг")), FormatTrimmed(method->boxCox.shift, 6)});
      }
      if (method->method == CapMethod::Johnson) {
        const JohnsonFit& j = method->johnson;
        std::string v = std::string(JohnsonFamilyName(j.family)) + ": γ = " + Num(j.gamma, 4) + ", η = " + Num(j.eta, 4) +
                        ", ε = " + FormatTrimmed(j.epsilon, 6);
        if (j.family != JohnsonFamily::SL) v += ", λ = " + FormatTrimmed(j.lambda, 6);
        rows.push_back({std::string(Tr(lang, "Семейство Джонсона")), v});
      }
      // For Percentile the transformed normality and the four indices are not repeated, since its
      // Pp and Ppk are the percentile rows.
      if (method->method != CapMethod::Percentile) {
        rows.push_back({std::string(Tr(lang, "Нормальность после преобразования")),
                        strip(AndersonDarlingText(method->normality, lang))});
        for (const auto& [name, index] : {std::pair{"Cp", &method->cp}, std::pair{"Cpk", &method->cpk},
                                          std::pair{"Pp", &method->pp}, std::pair{"Ppk", &method->ppk}}) {
          rows.push_back({name, CapIndexText(*index, 2, lang, false)});
        }
      }
      rows.push_back({std::string(Tr(lang, "Pp (процентильный)")), CapIndexText(method->percentilePp, 2, lang, false)});
      rows.push_back({std::string(Tr(lang, "Ppk (процентильный)")), CapIndexText(method->percentilePpk, 2, lang, false)});
      if (method->hasPercents) {
        rows.push_back({std::string(Tr(lang, "Ожидаемая доля ниже LSL")), FormatTrimmed(method->percentBelow, 4) + " %"});
        rows.push_back({std::string(Tr(lang, "Ожидаемая доля выше USL")), FormatTrimmed(method->percentAbove, 4) + " %"});
        rows.push_back({std::string(Tr(lang, "Ожидаемая доля всего")), FormatTrimmed(method->percentTotal, 4) + " %"});
      }
      if (!method->note.empty()) rows.push_back({std::string(Tr(lang, "Примечание")), method->note});
    }
  }
  if (suggestion) {
    rows.push_back({std::string(Tr(lang, "Предлагаемый метод")), CapMethodName(suggestion->method, lang) + ": " + suggestion->reason});
  }
  return rows;
}

AnalysedValues CollectAnalysedValues(const CDataSet& data) {
  AnalysedValues r;
  r.values.reserve(data.activeCount);
  std::uint16_t block = 0, sample = 0;
  // Walks from the first index to the last. A new sample starts whenever the block or sample
  // number differs from that of the previous analysed point, so only consecutive points of one
  // sample are grouped.
  for (std::uint32_t i = data.FirstIndex(); i >= 1 && i <= data.Count(); ++i) {
    if (!data.IsAnalysed(i)) continue;
    const TDataSetPoint* p = data.Point(i);
    if (r.sampleSizes.empty() || p->block != block || p->sample != sample) {
      r.sampleSizes.push_back(0);
      block = p->block;
      sample = p->sample;
    }
    ++r.sampleSizes.back();
    r.values.push_back(p->value);
  }
  return r;
}

IntervalInputs IntervalInputsOf(const TParamStat& st, const CapTolerance& tolerance) {
  IntervalInputs in;
  // For individual values the within df is the point count minus samplesUsed; for subgroups it is
  // samplesUsed itself.
  in.withinDf = st.individual ? static_cast<double>(st.pointCount) - st.samplesUsed : st.samplesUsed;
  in.overallCount = st.pointCount;
  in.meanOverall = st.grandMean;
  in.sigmaOverall = st.sigmaOverall;
  in.nominal = tolerance.nominal;
  return in;
}

CapabilityFigures FiguresOf(const TParamStat& st) {
  CapabilityFigures f;
  f.cp = st.cp;
  f.cpk = st.cpk;
  f.pp = st.pp;
  f.ppk = st.ppk;
  f.cpm = st.cpm;
  f.hasPercents = st.hasPercents;
  f.percentBelow = st.percentBelow;
  f.percentAbove = st.percentAbove;
  f.percentTotal = st.percentTotal;
  return f;
}

ExtendedAnalysis ComputeExtended(const AnalysedValues& values, const CapTolerance& tolerance,
                                 const CapabilityFigures& figures, const IntervalInputs& intervalInputs,
                                 const ExtendedSettings& settings) {
  ExtendedAnalysis a;
  if (settings.tests) {
    // One sorted copy serves both tests, which are told to skip their own sort.
    const std::vector<double> sorted = SortedCopy(values.values, false);
    a.hasTests = true;
    a.andersonDarling = AndersonDarling(sorted, true);
    a.shapiroWilk = ShapiroWilk(sorted, true);
  }
  if (settings.intervals) {
    a.hasIntervals = true;
    a.intervals = CapabilityConfidence(figures, intervalInputs, settings.level);
  }
  if (settings.method) {
    NonNormalInputs in;
    in.tolerance = tolerance;
    in.sampleSizes = values.sampleSizes;
    in.boxCoxShift = settings.boxCoxShift;
    in.lang = settings.lang;
    std::vector<NonNormalCapability> all;
    // Normal, Box-Cox and Johnson are always computed for the suggestion, but only the method
    // chosen keeps its transformed values.
    for (const CapMethod m : {CapMethod::Normal, CapMethod::BoxCox, CapMethod::Johnson}) {
      in.keepTransformed = settings.keepTransformed && m == *settings.method;
      all.push_back(NonNormal(m, values.values, in));
    }
    a.suggestion = SuggestMethod(all, values.values.size(), settings.lang);
    a.hasMethod = true;
    if (*settings.method == CapMethod::Percentile) {
      in.keepTransformed = settings.keepTransformed;
      a.method = NonNormal(CapMethod::Percentile, values.values, in);
    } else {
      // `all` is indexed by the method's underlying value, which must match the push order Normal,
      // Box-Cox, Johnson; Percentile is computed separately above.
      a.method = std::move(all[static_cast<std::size_t>(*settings.method)]);
    }
  }
  return a;
}

std::vector<ExtendedRow> ExtendedRows(const ExtendedAnalysis& a, const CapabilityFigures& figures, Lang lang) {
  // Parts not computed are passed as null and give no rows; the figures are always passed.
  return ExtendedRows(a.hasTests ? &a.andersonDarling : nullptr, a.hasTests ? &a.shapiroWilk : nullptr, &figures,
                      a.hasIntervals ? &a.intervals : nullptr, a.hasMethod ? &a.method : nullptr,
                      a.hasMethod ? &a.suggestion : nullptr, lang);
}

}  // namespace mv
