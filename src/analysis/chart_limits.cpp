/*
 * Computes a data set's limits for each chart kind, stores them on the set, and rebuilds the set's
 * zones whenever the limits change. Variable charts multiply sample-size constants by the mean
 * range or by the set's own mean. Attribute charts go through AttributeLimitsFor. ApplyOwnLimits
 * also calls it for single points whose sample size lies outside the chart's size band. A pair
 * that cannot be formed is cleared, and regulation limits replace control limits with no zones at
 * all.
 */
#include "analysis/chart_limits.h"

#include <algorithm>
#include <cmath>

#include "analysis/chart_constants.h"
#include "analysis/special_causes.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// Every computed pair is written through this function, so the zones always match the latest
// limits. Whether the zones are clamped at zero depends on the kind.
void Set(CDataSet& set, ChartKind kind, double lcl, bool hasLcl, double ucl, bool hasUcl) {
  set.lcl = lcl;
  set.ucl = ucl;
  set.hasLcl = hasLcl;
  set.hasUcl = hasUcl;
  ComputeZones(set, ZonesClampedAtZero(kind));
}

// A negative radicand gives 0 rather than NaN, for example p above 1 or a negative centre line.
double RootOfNonNegative(double x) { return x > 0 ? std::sqrt(x) : 0; }

// Attribute limits always have an upper limit. When the kind or the sample size gives no limits,
// the limits and zones are cleared.
void SetAttribute(CDataSet& set, ChartKind kind, double k, double n) {
  const AttributeLimitPair pair = AttributeLimitsFor(kind, k, set.mean, n);
  if (!pair.computed) {
    ClearLimits(set);
    return;
  }
  Set(set, kind, pair.lcl, pair.hasLcl, pair.ucl, true);
}

}  // namespace

// With fewer than 2 values per sample there is no range, so the limits are cleared. The half-width
// is the constant times rBar: a mean of 10 with a half-width of 0.6 gives limits 9.4 and 10.6.
void SetMeanLimits(CDataSet& set, int n, bool median, double rBar) {
  if (n < 2) {
    ClearLimits(set);
    return;
  }
  const double half = (median ? ConstA2Median(n) : ConstA2(n)) * rBar;
  Set(set, median ? ChartKind::Median : ChartKind::Mean, set.mean - half, true, set.mean + half, true);
}

void SetRangeLimits(CDataSet& set, int n) {
  if (n < 2) {
    ClearLimits(set);
    return;
  }
  // The lower value is always stored, but it counts as a limit only from n = 7 upward.
  Set(set, ChartKind::Range, ConstD3(n) * set.mean, n >= 7, ConstD4(n) * set.mean, true);
}

void SetStdDevLimits(CDataSet& set, int n) {
  if (n < 2) {
    ClearLimits(set);
    return;
  }
  // The lower limit counts only from n = 6 upward, although its value is stored either way.
  Set(set, ChartKind::StdDev, ConstB3(n) * set.mean, n >= 6, ConstB4(n) * set.mean, true);
}

// No check on the window here: the window w alone chooses the constant.
void SetIndividualsLimits(CDataSet& set, int w, double mrBar) {
  const double half = ConstE2(w) * mrBar;
  Set(set, ChartKind::Individuals, set.mean - half, true, set.mean + half, true);
}

void SetMovingRangeLimits(CDataSet& set, int w) {
  // As on the range chart, the lower limit counts only for a window of 7 or more.
  Set(set, ChartKind::MovingRange, ConstD3(w) * set.mean, w >= 7, ConstD4(w) * set.mean, true);
}

void SetPLimits(CDataSet& set, double k, double n) { SetAttribute(set, ChartKind::P, k, n); }
// The np chart needs no scale factor, so k is 1. The c chart ignores the sample size, so it passes
// 0 and is never refused for it.
void SetNpLimits(CDataSet& set, double n) { SetAttribute(set, ChartKind::Np, 1, n); }
void SetCLimits(CDataSet& set) { SetAttribute(set, ChartKind::C, 1, 0); }
void SetULimits(CDataSet& set, double k, double n) { SetAttribute(set, ChartKind::U, k, n); }

// An absent side is stored as 0 with its flag off. The zones are cleared because regulation limits
// have no sigma zones.
void SetRegulationLimits(CDataSet& set, std::optional<double> lrl, std::optional<double> url) {
  set.lcl = lrl.value_or(0);
  set.ucl = url.value_or(0);
  set.hasLcl = lrl.has_value();
  set.hasUcl = url.has_value();
  ClearZones(set);
}

void ClearLimits(CDataSet& set) {
  set.lcl = set.ucl = 0;
  set.hasLcl = set.hasUcl = false;
  ClearZones(set);
}

// Worked p case: cl = 5 on a percent scale (k = 100) and n = 50. Then p = 0.05, the half-width is
// 100·3·√(0.05·0.95/50) ≈ 9.25, UCL ≈ 14.25, and the LCL of −4.25 is dropped.
AttributeLimitPair AttributeLimitsFor(ChartKind kind, double k, double cl, double n) {
  AttributeLimitPair pair;
  // A scale factor of zero or below would divide by zero, so it is treated as 1.
  if (k <= 0) k = 1;
  double half = 0;
  switch (kind) {
    case ChartKind::P: {
      if (n <= 0) return pair;
      const double p = cl / k;
      half = k * 3 * RootOfNonNegative(p * (1 - p) / n);
      break;
    }
    case ChartKind::Np:
      // np and u need a positive sample size and return the pair uncomputed otherwise. For p the
      // check is above.
      if (n <= 0) return pair;
      half = 3 * RootOfNonNegative(cl * (1 - cl / n));
      break;
    case ChartKind::C: half = 3 * RootOfNonNegative(cl); break;
    case ChartKind::U:
      if (n <= 0) return pair;
      half = k * 3 * RootOfNonNegative(cl / k / n);
      break;
    // Variable kinds have no attribute formula and return the pair uncomputed.
    default: return pair;
  }
  pair.computed = true;
  pair.ucl = cl + half;
  const double lcl = cl - half;
  // A lower limit below zero is dropped and stored as 0. A lower limit of exactly 0 is kept.
  pair.hasLcl = lcl >= 0;
  pair.lcl = pair.hasLcl ? lcl : 0;
  return pair;
}

// Returns whether any point got limits of its own. The caller uses this to draw per-point limits
// and list them.
bool ApplyOwnLimits(TChartDataX& data, const CDataSet& set, const SampleSelection& selection, ChartKind kind,
                    double k) {
  bool any = false;
  ChartPoints& points = data.points;
  // Own limits and their flag are cleared on every point first, so a point whose sample is now
  // inside the band keeps no stale limits.
  points.ClearOwnLimits();
  for (std::size_t i = 0; i < points.size(); ++i) {
    points.SetFlags(i, static_cast<std::uint16_t>(points.Flags(i) & ~chart_point_flag::kOwnLimits));
    if (!IsPerUnitChart(kind) || !data.hasSizeBand || !selection.dataset) continue;
    // Point indices in the set are 1-based, hence i + 1.
    if (!set.IsAnalysed(static_cast<std::uint32_t>(i + 1))) continue;
    const TSPCBlock* block = selection.dataset->Block(points.Block(i));
    const TSPCSample* sample = block ? block->Sample(points.Sample(i)) : nullptr;
    if (!sample) continue;
    const double size = sample->sampleSize;
    // Sizes inside the band, both ends included, use the chart's common limits.
    if (size >= data.BandLow() && size <= data.BandHigh()) continue;
    const AttributeLimitPair own = AttributeLimitsFor(kind, k, set.mean, size);
    if (!own.computed) continue;
    points.SetFlags(i, points.Flags(i) | chart_point_flag::kOwnLimits);
    points.SetOwnLimits(i, own.lcl, own.ucl);
    any = true;
  }
  return any;
}

// No limits, or two limits closer than kSameEpsilon (a collapsed band), are not drawn. A single
// one-sided limit is drawn.
bool LimitsShown(const CDataSet& set) {
  if (!set.hasUcl && !set.hasLcl) return false;
  return !(set.hasUcl && set.hasLcl && std::fabs(set.ucl - set.lcl) < kSameEpsilon);
}

}  // namespace mv
