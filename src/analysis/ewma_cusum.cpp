/*
 * EWMA and CUSUM charts over one parameter's values: a fixed-size options record with a marker,
 * version and switch byte; the two charts' statistics computed over the analysed entries; and run
 * lengths approximated by Markov chains and remembered per thread. BuildTimeWeightedChart first
 * has BuildChart fill chart.base as an individuals or means chart, then takes the process sigma
 * and centre from the options or from that chart. It copies the data set's values and analysed
 * flags into plain arrays, runs ComputeEwma or ComputeCusum, and fixes the axis. The conclusion
 * and settings texts read the finished chart.
 */
#include "analysis/ewma_cusum.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "analysis/chart_constants.h"
#include "core/byte_order.h"
#include "core/catalogue.h"
#include "core/numbers.h"

namespace mv {
namespace {

constexpr std::string_view kMarker = "MVTW";
// Record layout: a 16-bit version at 4, the switch byte at 6, then 8-byte doubles at 7, 15, 23,
// 31, 39 and 47, the last ending at byte 55.
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kSwitchesAt = 6;
constexpr std::size_t kLambdaAt = 7;
constexpr std::size_t kWidthAt = 15;
constexpr std::size_t kKAt = 23;
constexpr std::size_t kHAt = 31;
constexpr std::size_t kTargetAt = 39;
constexpr std::size_t kSigmaAt = 47;
// Fails compilation if the last double would run past the record.
static_assert(kSigmaAt + 8 <= TimeWeightedOptions::kRecordSize);

namespace tw_switch {
constexpr std::uint8_t kSteady = 1;
constexpr std::uint8_t kHeadStart = 2;
constexpr std::uint8_t kTarget = 4;
constexpr std::uint8_t kSigma = 8;
// The union of the four bits (1|2|4|8). A switch byte with any other bit set is treated as
// unreadable, and decoding then drops every switch, including target and sigma.
constexpr std::uint8_t kKnown = 15;
}  // namespace tw_switch

// Φ to full double precision: the chains sum thousands of tail probabilities, which the
// program's table of Φ would round.
double Phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// Markov-chain states of the run-length approximations: enough that the published ARLs are met
// to about 1 %, few enough that a dense solve takes milliseconds.
constexpr int kEwmaHalfStates = 100;  // 2·100 + 1 states
constexpr int kCusumStates = 150;

// Solves (I − P)·x = 1 for the expected steps to absorption from every state and returns x;
// empty when the system is singular (a chain that never leaves).
std::vector<double> ExpectedSteps(std::vector<double> p, int n) {
  // p becomes I − P in place, augmented by the right side in `rhs`.
  const auto at = [n](int r, int c) { return static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c); };
  // Each step taken from a transient state costs one, so the right side is all ones.
  std::vector<double> rhs(static_cast<std::size_t>(n), 1.0);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) p[at(r, c)] = (r == c ? 1.0 : 0.0) - p[at(r, c)];
  }
  // Gaussian elimination with partial pivoting: the row whose entry in this column has the largest
  // magnitude is swapped up, which limits the growth of rounding error.
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r) {
      if (std::fabs(p[at(r, col)]) > std::fabs(p[at(pivot, col)])) pivot = r;
    }
    // Written as a negated comparison, so a NaN pivot also yields the empty result.
    if (!(std::fabs(p[at(pivot, col)]) > 1e-300)) return {};
    if (pivot != col) {
      for (int c = 0; c < n; ++c) std::swap(p[at(pivot, c)], p[at(col, c)]);
      std::swap(rhs[static_cast<std::size_t>(pivot)], rhs[static_cast<std::size_t>(col)]);
    }
    const double d = p[at(col, col)];
    for (int r = col + 1; r < n; ++r) {
      const double f = p[at(r, col)] / d;
      // A row already zero in this column needs no elimination.
      if (f == 0) continue;
      for (int c = col; c < n; ++c) p[at(r, c)] -= f * p[at(col, c)];
      rhs[static_cast<std::size_t>(r)] -= f * rhs[static_cast<std::size_t>(col)];
    }
  }
  // Back substitution writes the solution over rhs. Example: one state that stays with probability
  // 0.5 gives I − P = 0.5, so x = 1/0.5 = 2 steps.
  for (int r = n - 1; r >= 0; --r) {
    double s = rhs[static_cast<std::size_t>(r)];
    for (int c = r + 1; c < n; ++c) s -= p[at(r, c)] * rhs[static_cast<std::size_t>(c)];
    rhs[static_cast<std::size_t>(r)] = s / p[at(r, r)];
  }
  return rhs;
}

}  // namespace

// Infinity prints as ∞. From 100 up the value is rounded to an integer (370.4 gives 370); from 10
// it keeps one decimal, and below 10 two.
std::string ArlText(double arl) {
  if (!std::isfinite(arl)) return "∞";
  if (arl >= 100) return FormatInt(static_cast<std::int64_t>(std::llround(arl)));
  if (arl >= 10) return FormatFixed(arl, 1);
  return FormatFixed(arl, 2);
}

// Any kind other than Cusum is reported as EWMA.
std::string_view TimeWeightedCode(TimeWeightedKind kind) { return kind == TimeWeightedKind::Cusum ? "CUSUM" : "EWMA"; }

// Case handling is whatever SameText does; an unrecognised code gives nullopt.
std::optional<TimeWeightedKind> TimeWeightedKindOfCode(std::string_view code) {
  if (SameText(code, "EWMA")) return TimeWeightedKind::Ewma;
  if (SameText(code, "CUSUM")) return TimeWeightedKind::Cusum;
  return std::nullopt;
}

std::string_view TimeWeightedTitle(TimeWeightedKind kind, Lang lang) {
  if (kind == TimeWeightedKind::Cusum) {
    return Tr(lang, "Карта кумулятивных сумм (CUSUM)");
  }
  return Tr(lang, "Карта экспоненциально взвешенных средних (EWMA)");
}

// λ must lie in (0, 1] and L in (0, 10]. NaN and infinity fail the isfinite tests.
bool EwmaSettingsValid(const EwmaSettings& s) {
  return std::isfinite(s.lambda) && s.lambda > 0 && s.lambda <= 1 && std::isfinite(s.width) && s.width > 0 &&
         s.width <= 10;
}

// k may be 0, up to 5; h must lie in (0, 50].
bool CusumSettingsValid(const CusumSettings& s) {
  return std::isfinite(s.k) && s.k >= 0 && s.k <= 5 && std::isfinite(s.h) && s.h > 0 && s.h <= 50;
}

// --- record ---

std::string EncodeTimeWeightedOptions(const TimeWeightedOptions& o) {
  // Zero-filled, so bytes that are not written stay 0.
  std::string r(TimeWeightedOptions::kRecordSize, '\0');
  r.replace(0, kMarker.size(), kMarker);
  PutU16(r, kVersionAt, TimeWeightedOptions::kVersion);
  std::uint8_t switches = 0;
  if (o.ewma.steadyLimits) switches |= tw_switch::kSteady;
  if (o.cusum.headStart) switches |= tw_switch::kHeadStart;
  // A non-finite target clears its switch and is stored as 0.
  if (o.target && std::isfinite(*o.target)) switches |= tw_switch::kTarget;
  const bool sigma = o.sigma && std::isfinite(*o.sigma) && *o.sigma > 0;
  if (sigma) switches |= tw_switch::kSigma;
  PutU8(r, kSwitchesAt, switches);
  PutF64(r, kSigmaAt, sigma ? *o.sigma : 0.0);
  // λ, L, k and h are written unchecked; the decoder checks them.
  PutF64(r, kLambdaAt, o.ewma.lambda);
  PutF64(r, kWidthAt, o.ewma.width);
  PutF64(r, kKAt, o.cusum.k);
  PutF64(r, kHAt, o.cusum.h);
  PutF64(r, kTargetAt, (switches & tw_switch::kTarget) != 0 ? *o.target : 0.0);
  return r;
}

TimeWeightedOptions DecodeTimeWeightedOptions(std::string_view r) {
  TimeWeightedOptions o;
  if (r.size() < TimeWeightedOptions::kRecordSize || r.substr(0, kMarker.size()) != kMarker ||
      GetU16(r, kVersionAt) != TimeWeightedOptions::kVersion) {
    // A short record, a wrong marker or another version yields the default options whole.
    return o;
  }
  const std::uint8_t switches = GetU8(r, kSwitchesAt);
  if ((switches & ~tw_switch::kKnown) == 0) {
    o.ewma.steadyLimits = (switches & tw_switch::kSteady) != 0;
    o.cusum.headStart = (switches & tw_switch::kHeadStart) != 0;
  }
  // Each field is judged on its own by placing it in a copy of the settings kept so far. A bad λ
  // therefore keeps the default λ, while a good L in the same record is still taken.
  EwmaSettings e = o.ewma;
  e.lambda = GetF64(r, kLambdaAt);
  if (EwmaSettingsValid(e)) o.ewma.lambda = e.lambda;
  // Reset to the kept settings, so L is judged together with the λ accepted just above.
  e = o.ewma;
  e.width = GetF64(r, kWidthAt);
  if (EwmaSettingsValid(e)) o.ewma.width = e.width;
  CusumSettings c = o.cusum;
  c.k = GetF64(r, kKAt);
  if (CusumSettingsValid(c)) o.cusum.k = c.k;
  c = o.cusum;
  c.h = GetF64(r, kHAt);
  if (CusumSettingsValid(c)) o.cusum.h = c.h;
  const double target = GetF64(r, kTargetAt);
  if ((switches & ~tw_switch::kKnown) == 0 && (switches & tw_switch::kTarget) != 0 && std::isfinite(target)) {
    o.target = target;
  }
  const double sigma = GetF64(r, kSigmaAt);
  if ((switches & ~tw_switch::kKnown) == 0 && (switches & tw_switch::kSigma) != 0 && std::isfinite(sigma) &&
      sigma > 0) {
    o.sigma = sigma;
  }
  return o;
}

std::string DefaultTimeWeightedOptionsImage() { return EncodeTimeWeightedOptions(TimeWeightedOptions{}); }

// --- computations ---

EwmaResult ComputeEwma(std::span<const double> values, std::span<const std::uint8_t> analysed, double centre,
                       double sigma, const EwmaSettings& settings) {
  EwmaResult r;
  ComputeEwma(r, values, analysed, centre, sigma, settings);
  return r;
}

void ComputeEwma(EwmaResult& r, std::span<const double> values, std::span<const std::uint8_t> analysed, double centre,
                 double sigma, const EwmaSettings& settings) {
  // The old point buffer is detached, the result is reset, and the buffer is put back to reuse its
  // memory. Entries that are not analysed keep freshly value-initialised points, because the loop
  // skips them.
  std::vector<EwmaPoint> kept = std::move(r.points);
  kept.clear();
  r = EwmaResult{};
  r.points = std::move(kept);
  r.centre = centre;
  r.sigma = sigma;
  const double lambda = settings.lambda;
  // The steady half-width is L·σ·√(λ/(2 − λ)). Example: λ = 0.2, L = 3, σ = 1 gives ratio 1/9 and
  // a half-width of 1.0.
  const double ratio = lambda / (2 - lambda);
  r.steadyHalf = settings.width * sigma * std::sqrt(ratio);
  r.points.resize(values.size());
  const double keep = 1 - lambda;
  const double keep2 = keep * keep;
  // z starts at the centre and carries over skipped entries unchanged.
  double z = centre;
  double decay = 1;  // (1 − λ)^(2i), carried from step to step
  std::uint32_t step = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Entries past the end of the analysed span count as not analysed.
    if (i >= analysed.size() || analysed[i] == 0) continue;
    EwmaPoint& p = r.points[i];
    ++step;
    z = lambda * values[i] + keep * z;
    // Once (1 − λ)^(2i) is below the last digit of 1 the exact limit is the steady one: no
    // root per point for the long rest of a series.
    const bool steady = settings.steadyLimits || decay < 1e-17;
    // decay is updated before use, so the first point uses 1 − (1 − λ)². With λ = 0.2 that is
    // 0.36, and the half-width is 3·√(0.111·0.36) = 0.6, below the steady 1.0. Once steady, decay
    // stops changing.
    if (!steady) decay *= keep2;
    const double half = steady ? r.steadyHalf : settings.width * sigma * std::sqrt(ratio * (1 - decay));
    p.plotted = true;
    // step counts analysed points only, while firstSignal below is the 1-based entry index.
    p.step = step;
    p.z = z;
    p.lcl = centre - half;
    p.ucl = centre + half;
    p.beyond = z > p.ucl || z < p.lcl;
    if (p.beyond) {
      ++r.beyondCount;
      if (r.firstSignal == 0) r.firstSignal = static_cast<std::uint32_t>(i + 1);
    }
  }
}

CusumResult ComputeCusum(std::span<const double> values, std::span<const std::uint8_t> analysed, double centre,
                         double sigma, const CusumSettings& settings) {
  CusumResult r;
  ComputeCusum(r, values, analysed, centre, sigma, settings);
  return r;
}

void ComputeCusum(CusumResult& r, std::span<const double> values, std::span<const std::uint8_t> analysed,
                  double centre, double sigma, const CusumSettings& settings) {
  std::vector<CusumPoint> kept = std::move(r.points);
  kept.clear();
  r = CusumResult{};
  r.points = std::move(kept);
  r.centre = centre;
  r.sigma = sigma;
  // k and h arrive in sigmas and become K and H in value units.
  r.k = settings.k * sigma;
  r.h = settings.h * sigma;
  r.points.resize(values.size());
  // A head start sets both sums to H/2. For example, h = 5 and σ = 2 give H = 10 and a start of 5.
  double up = settings.headStart ? r.h / 2 : 0;
  double down = up;
  // With a head start the sums begin above zero: their runs count from the first entry.
  std::uint32_t upRun = 0, downRun = 0;
  std::uint32_t upStart = 0, downStart = 0;  // entry index of the runs' first entries
  bool upBeyond = false, downBeyond = false;  // the previous analysed entry was beyond H
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i >= analysed.size() || analysed[i] == 0) continue;
    const auto index = static_cast<std::uint32_t>(i + 1);
    const double x = values[i];
    // C⁺ = max(0, x − (centre + K) + previous C⁺). With centre 10, K = 1 and x = 12 from 0, C⁺
    // becomes 1.
    up = std::max(0.0, x - (centre + r.k) + up);
    down = std::max(0.0, (centre - r.k) - x + down);
    // A run counts consecutive analysed entries with a positive sum. Its start is the entry index
    // where the sum last left 0, and the run resets when the sum returns to 0.
    if (up > 0) {
      if (upRun++ == 0) upStart = index;
    } else {
      upRun = 0;
    }
    if (down > 0) {
      if (downRun++ == 0) downStart = index;
    } else {
      downRun = 0;
    }
    CusumPoint& p = r.points[i];
    p.plotted = true;
    p.upper = up;
    p.lower = down;
    p.upperRun = upRun;
    p.lowerRun = downRun;
    p.beyondUpper = up > r.h;
    p.beyondLower = down > r.h;
    if (p.beyondUpper || p.beyondLower) ++r.beyondCount;
    // A side signals only on entering the region beyond H, so a sustained excursion gives one
    // signal per side.
    if (p.beyondUpper && !upBeyond) {
      // New-mean estimate: centre + K + C⁺/run. With centre 10, K = 1 and C⁺ = 6 after a run of 3,
      // it is 13.
      r.signals.push_back({index, 1, up, upRun, upStart, centre + r.k + up / upRun});
    }
    if (p.beyondLower && !downBeyond) {
      r.signals.push_back({index, -1, down, downRun, downStart, centre - r.k - down / downRun});
    }
    upBeyond = p.beyondUpper;
    downBeyond = p.beyondLower;
  }
}

// --- run lengths ---

double EwmaRunLength(double lambda, double width, double shift) {
  const int n = 2 * kEwmaHalfStates + 1;
  // The limits ±h in sigma units are cut into n cells of width w. Mass that lands outside every
  // cell is the chance of a signal, so rows sum to less than 1.
  const double h = width * std::sqrt(lambda / (2 - lambda));
  const double w = 2 * h / n;
  std::vector<double> p(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Cell i is represented by its midpoint, scaled by the memory 1 − λ. The next value x is
    // normal with mean `shift` and unit variance.
    const double from = (1 - lambda) * (-h + (i + 0.5) * w);
    for (int j = 0; j < n; ++j) {
      const double lo = -h + j * w, hi = lo + w;
      // z' = λx + from lies in [lo, hi) when x lies in [(lo − from)/λ, (hi − from)/λ).
      p[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(j)] =
          Phi((hi - from) / lambda - shift) - Phi((lo - from) / lambda - shift);
    }
  }
  const std::vector<double> steps = ExpectedSteps(std::move(p), n);
  // Cell 100's midpoint is −h + 100.5·2h/201 = 0, so this is the chart starting at the centre. A
  // singular solve counts as never signalling.
  return steps.empty() ? INFINITY : steps[static_cast<std::size_t>(kEwmaHalfStates)];
}

double OneSidedCusumRunLength(double k, double h, double shift, double start) {
  const int n = kCusumStates;
  // State 0 holds the sum 0 (and [0, w/2)); state j the sums [(j − ½)w, (j + ½)w); the last
  // state ends at H.
  const double w = 2 * h / (2 * n - 1);
  std::vector<double> p(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // C' = C + x − k, with x − shift standard normal, so C' = from + Z.
    const double from = i * w - k - shift;  // C' = from + (x − δ), x − δ standard normal
    // This includes every negative C', which the sum clips to 0.
    double below = Phi(0.5 * w - from);
    p[static_cast<std::size_t>(i) * n] = below;
    for (int j = 1; j < n; ++j) {
      const double upTo = Phi((j + 0.5) * w - from);
      // Mass above the last cell's upper edge, h, is the exit.
      p[static_cast<std::size_t>(i) * n + static_cast<std::size_t>(j)] = upTo - below;
      below = upTo;
    }
  }
  const std::vector<double> steps = ExpectedSteps(std::move(p), n);
  if (steps.empty()) return INFINITY;
  // Start at the cell nearest start/w. For a head start, (h/2)/(2h/299) = 74.75 gives state 75.
  const int first = std::clamp(static_cast<int>(std::lround(start / w)), 0, n - 1);
  return steps[static_cast<std::size_t>(first)];
}

namespace {

// The chains' solves cost milliseconds whatever the data, more than the chart of 200 000 values
// itself: a chart rebuilt (or another chart built) with the same settings on the same thread
// takes the run lengths computed last. The settings are compared bit for bit.
struct RunLengthMemo {
  // Bit patterns of the two settings, the flag and the shift. 0.0 and −0.0 therefore differ, and a
  // NaN matches its own bits.
  std::array<std::uint64_t, 4> key{};
  bool filled = false;
  RunLengths value;
};

std::array<std::uint64_t, 4> RunLengthKey(double a, double b, bool flag, double shift) {
  return {std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b), flag ? 1u : 0u,
          std::bit_cast<std::uint64_t>(shift)};
}

template <typename Compute>
RunLengths Remembered(RunLengthMemo& memo, const std::array<std::uint64_t, 4>& key, Compute compute) {
  // Only the last key is held, so alternating settings recompute every time.
  if (!memo.filled || memo.key != key) {
    memo.value = compute();
    memo.key = key;
    memo.filled = true;
  }
  return memo.value;
}

}  // namespace

RunLengths EwmaRunLengths(const EwmaSettings& s, double shift) {
  // Each thread has its own memo per chart kind, so nothing is shared between threads.
  thread_local RunLengthMemo memo;
  return Remembered(memo, RunLengthKey(s.lambda, s.width, false, shift), [&]() -> RunLengths {
    return {EwmaRunLength(s.lambda, s.width, 0), EwmaRunLength(s.lambda, s.width, shift)};
  });
}

RunLengths CusumRunLengths(const CusumSettings& s, double shift) {
  thread_local RunLengthMemo memo;
  return Remembered(memo, RunLengthKey(s.k, s.h, s.headStart, shift), [&]() -> RunLengths {
    // The same H/2 start as ComputeCusum, here in sigma units.
    const double start = s.headStart ? s.h / 2 : 0;
    const auto twoSided = [&](double delta) {
      const double up = OneSidedCusumRunLength(s.k, s.h, delta, start);
      // Without a shift both sides are the same chain.
      const double down = delta == 0 ? up : OneSidedCusumRunLength(s.k, s.h, -delta, start);
      // 1/ARL = 1/ARL⁺ + 1/ARL⁻, so two sides of 740 each combine to 370. An infinite side
      // contributes 0.
      return 1 / (1 / up + 1 / down);
    };
    return {twoSided(0), twoSided(shift)};
  });
}

// --- the chart ---

ChartBuildResult BuildTimeWeightedChart(TimeWeightedChart& chart, const TChartTask& task, TimeWeightedKind kind,
                                        bool individuals, const TChartOptions& options,
                                        const TimeWeightedOptions& weighted, std::size_t pointLimit) {
  // The base chart's columns and data set are used again (see BuildChart).
  TimeWeightedChart before = std::move(chart);
  // The chart is reset, but the base chart and both point buffers are moved back so their memory
  // is reused.
  chart = TimeWeightedChart{};
  chart.base = std::move(before.base);
  chart.ewma.points = std::move(before.ewma.points);
  chart.cusum.points = std::move(before.cusum.points);
  chart.kind = kind;
  chart.individuals = individuals;
  chart.lang = options.language;
  chart.title = std::string(TimeWeightedTitle(kind, options.language));
  // Only the settings of the chosen kind are checked.
  const bool valid = kind == TimeWeightedKind::Ewma ? EwmaSettingsValid(weighted.ewma) : CusumSettingsValid(weighted.cusum);
  if (!valid) {
    return {false, ChartErrorText(chart.title, "Недопустимые параметры карты."), {}};
  }
  // The base chart with its control limits and no zone tests: the special-cause criteria belong
  // to the Shewhart kinds alone.
  TChartOptions base = options;
  // A fixed base configuration: limits on, no regulation limits, no criteria, histogram or box
  // plot.
  base.controlLimits = true;
  base.regulationLimits = false;
  base.criteria.mask = 0;
  base.histogram = false;
  base.boxPlot = false;
  const ChartBuildResult built =
      BuildChart(chart.base, task, individuals ? ChartKind::Individuals : ChartKind::Mean, base, pointLimit);
  // A failure of the base chart is returned as it stands.
  if (!built.ok) return built;
  const ChartSeries& s = *chart.base.Current();
  const CDataSet& set = s.set;
  if (weighted.sigma) {
    chart.sigma = *weighted.sigma;
    chart.sigmaText = "σ";
  } else if (individuals) {
    chart.sigma = s.sigmaWithin;
    chart.sigmaText = "MR̄/d2";
  } else {
    const int n = s.meanSubgroupSize;
    // σ of a subgroup mean is R̄/d2/√n; for example, R̄/d2 = 1 with n = 4 gives 0.5. With n below
    // 2, sigma stays as the fresh chart holds it, and the test below refuses it unless it is
    // positive and finite.
    if (n >= 2) chart.sigma = s.averageRange / ConstD2(n) / std::sqrt(static_cast<double>(n));
    chart.sigmaText = "R̄/d2/√n";
  }
  // The negated comparison also refuses NaN.
  if (!(chart.sigma > 0) || !std::isfinite(chart.sigma)) {
    return {false,
            ChartErrorText(chart.title, individuals ? "Невозможно оценить сигму процесса: скользящие размахи равны нулю."
                                                    : "Невозможно оценить сигму процесса: нужны выборки объемом не "
                                                      "менее 2 с ненулевыми размахами."),
            {}};
  }
  chart.targetGiven = weighted.target.has_value();
  // Without a target, the centre is the analysed mean of the base data set.
  chart.centre = weighted.target.value_or(set.mean);

  const std::uint32_t count = set.Count();
  std::vector<double> values(count);
  std::vector<std::uint8_t> analysed(count);
  // AddPoint keeps Count() within Capacity(), so Point(i) is non-null for 1..count.
  for (std::uint32_t i = 1; i <= count; ++i) {
    const TDataSetPoint& p = *set.Point(i);
    values[i - 1] = p.value;
    analysed[i - 1] = p.Analysed() ? 1 : 0;
  }
  // The extremes start at the centre, so the axis always contains the centre line.
  double lo = chart.centre, hi = chart.centre;
  const auto take = [&](double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  if (kind == TimeWeightedKind::Ewma) {
    ComputeEwma(chart.ewma, values, analysed, chart.centre, chart.sigma, weighted.ewma);
    chart.runLengths = EwmaRunLengths(weighted.ewma);
    for (const EwmaPoint& p : chart.ewma.points) {
      if (!p.plotted) continue;
      take(p.z);
      take(p.lcl);
      take(p.ucl);
    }
  } else {
    // The CUSUM axis is the sums' own: 0 in the middle, ±H, C⁺ above and −C⁻ below.
    ComputeCusum(chart.cusum, values, analysed, chart.centre, chart.sigma, weighted.cusum);
    chart.runLengths = CusumRunLengths(weighted.cusum);
    // The CUSUM axis spans at least −H..H and widens for C⁺ above and −C⁻ below.
    lo = -chart.cusum.h;
    hi = chart.cusum.h;
    for (const CusumPoint& p : chart.cusum.points) {
      if (!p.plotted) continue;
      hi = std::max(hi, p.upper);
      lo = std::min(lo, -p.lower);
    }
  }
  chart.settingsText = TimeWeightedSettingsText(kind, weighted, chart.runLengths);
  const AxisSpan axis = ChartAxis(lo, hi, false);
  chart.axisMin = axis.min;
  chart.axisMax = axis.max;
  // Refuses the chart when the centre, sigma or either axis end is not a finite number.
  if (!AllFinite({chart.centre, chart.sigma, chart.axisMin, chart.axisMax})) {
    const ChartRefusal refusal = FiguresNotFiniteRefusal(chart.title);
    return {false, refusal.text, refusal.details};
  }
  return {true, {}, {}};
}

std::string TimeWeightedConclusion(const TimeWeightedChart& chart) {
  const bool en = chart.lang == Lang::En;
  std::string text = std::string(Tr(chart.lang, "Карта ")) + std::string(TimeWeightedCode(chart.kind)) + ": ";
  const std::string none = std::string(Tr(chart.lang, "признаков сдвига среднего не обнаружено"));
  if (chart.kind == TimeWeightedKind::Ewma) {
    const EwmaResult& e = chart.ewma;
    if (e.beyondCount == 0) return text + none;
    // English chooses between "point" and "points"; Russian takes its endings from PluralRu.
    const std::string points = en ? FormatInt(e.beyondCount) + (e.beyondCount == 1 ? " point" : " points")
                                  : PluralRu(e.beyondCount, " точ", "ка", "ки", "ек");
    return text + std::string(Tr(chart.lang, "признаки сдвига среднего - ")) + points +
           std::string(Tr(chart.lang, " вне границ, первая - точка ")) + FormatInt(e.firstSignal);
  }
  const CusumResult& c = chart.cusum;
  if (c.signals.empty()) return text + none;
  // The conclusion names only the first signal, then gives the total number of signals.
  const CusumSignal& s = c.signals.front();
  // The estimate of the new mean shows one decimal more than the base chart.
  const int decimals = chart.base.decimals + 1;
  return text + std::string(Tr(chart.lang, "сдвиг среднего ")) +
         (s.side > 0 ? std::string(Tr(chart.lang, "вверх")) : std::string(Tr(chart.lang, "вниз"))) + std::string(Tr(chart.lang, " с точки ")) +
         FormatInt(s.shiftStart) + std::string(Tr(chart.lang, " (сигнал в точке ")) + FormatInt(s.index) +
         std::string(Tr(chart.lang, ", оценка нового среднего ")) + FormatFixed(s.newMean, decimals) +
         std::string(Tr(chart.lang, "); сигналов - ")) + FormatInt(static_cast<std::int64_t>(c.signals.size()));
}

std::string TimeWeightedSettingsText(TimeWeightedKind kind, const TimeWeightedOptions& o, const RunLengths& arl) {
  if (kind == TimeWeightedKind::Ewma) {
    return "λ = " + FormatFixed(o.ewma.lambda, 2) + "; L = " + FormatFixed(o.ewma.width, 3) + "; ARL₀ = " + ArlText(arl.inControl) +
           "; ARL(1σ) = " + ArlText(arl.shifted);
  }
  return "k = " + FormatFixed(o.cusum.k, 2) + "; h = " + FormatFixed(o.cusum.h, 2) + "; ARL₀ = " + ArlText(arl.inControl) +
         "; ARL(1σ) = " + ArlText(arl.shifted);
}

// The run lengths come from the per-thread memo, so repeating this with the same settings does not
// solve the chains again.
std::string TimeWeightedSettingsText(TimeWeightedKind kind, const TimeWeightedOptions& o) {
  return TimeWeightedSettingsText(kind, o, kind == TimeWeightedKind::Ewma ? EwmaRunLengths(o.ewma) : CusumRunLengths(o.cusum));
}

}  // namespace mv
