#include "analysis/scatter_diagram.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// The share of the span left free at each end, so that no point sits on the frame.
constexpr double kMargin = 0.05;

// The axis of one parameter over the values shown: the levels the settings ask for, the range
// over the values (and over the limits, or the whole tolerance, when asked), with margins.
ScatterAxis MakeAxis(const TSPCParameter& param, const CorrParameter& corr, double lo, double hi,
                     const CorrelationSettings& s, bool byValues) {
  ScatterAxis axis;
  axis.name = param.name;
  axis.unit = param.unit;
  axis.decimals = param.decimals;
  std::vector<ScatterLevel> wanted;
  const auto want = [&wanted](std::optional<double> v, ScatterLevelKind kind) {
    if (v && std::isfinite(*v)) wanted.push_back({*v, kind});
  };
  if (s.axisLimits) {
    want(param.dataLimits.Get(ValueRange::kLower), ScatterLevelKind::Limit);
    want(param.dataLimits.Get(ValueRange::kUpper), ScatterLevelKind::Limit);
  }
  if (s.tolerances) {
    want(param.Lsl(), ScatterLevelKind::Tolerance);
    want(param.Usl(), ScatterLevelKind::Tolerance);
  }
  if (s.nominal) want(param.Nominal(), ScatterLevelKind::Nominal);
  // The limits put the ends of the axes; the tolerance widens the range only when it is to be
  // shown in full; the nominal never does.
  for (const ScatterLevel& level : wanted) {
    if (level.kind == ScatterLevelKind::Limit || (level.kind == ScatterLevelKind::Tolerance && s.toleranceInFull)) {
      lo = std::min(lo, level.value);
      hi = std::max(hi, level.value);
    }
  }
  const double span = hi - lo;
  const double pad = span > 0 ? span * kMargin : std::max(std::fabs(lo) * 0.01, std::pow(10.0, -param.decimals));
  axis.min = lo - pad;
  axis.max = hi + pad;
  if (!(axis.max > axis.min)) {  // beyond the reach of doubles: a unit about the value
    axis.min = lo - 1;
    axis.max = lo + 1;
  }
  for (const ScatterLevel& level : wanted) {
    if (level.value >= axis.min && level.value <= axis.max) axis.levels.push_back(level);
  }
  axis.hasBoxPlot = byValues && s.boxPlots && corr.boxPlot.computed;
  if (axis.hasBoxPlot) axis.boxPlot = corr.boxPlot;
  return axis;
}

}  // namespace

ScatterDiagram BuildScatterDiagram(const CorrelationMatrix& matrix, const TDatasetSPC& dataset, std::size_t i,
                                   std::size_t j, const CorrelationSettings& settings) {
  ScatterDiagram d;
  const std::size_t count = matrix.ParameterCount();
  if (i == j || i >= count || j >= count || matrix.RowCount() == 0) return d;
  const CorrParameter& px = matrix.Parameter(i);
  const CorrParameter& py = matrix.Parameter(j);
  const TSPCParameter* paramX = dataset.Parameter(px.position);
  const TSPCParameter* paramY = dataset.Parameter(py.position);
  if (!paramX || !paramY) return d;

  double xLo = std::numeric_limits<double>::infinity(), xHi = -xLo, yLo = xLo, yHi = -xLo;
  const CorrColumn& xs = px.data;
  const CorrColumn& ys = py.data;
  for (std::uint32_t k = 0; k < matrix.RowCount(); ++k) {
    if (!xs.Present(k) || !ys.Present(k)) continue;
    const bool active = xs.Analysed(k) && ys.Analysed(k);
    if (!active && !settings.inactivePoints) continue;
    const double x = xs.values[k], y = ys.values[k];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    d.points.push_back({x, y, active, k + 1});
    xLo = std::min(xLo, x);
    xHi = std::max(xHi, x);
    yLo = std::min(yLo, y);
    yHi = std::max(yHi, y);
  }
  if (d.points.empty()) return d;
  const bool byValues = matrix.Mode() == CorrelationMode::Values;
  d.x = MakeAxis(*paramX, px, xLo, xHi, settings, byValues);
  d.y = MakeAxis(*paramY, py, yLo, yHi, settings, byValues);
  d.joinPoints = settings.joinPoints;
  const PairStatistics& stats = matrix.Pair(i, j).stats;
  d.hasLine = stats.hasLine && std::isfinite(stats.slope) && std::isfinite(stats.intercept);
  if (d.hasLine) {
    d.slope = stats.slope;
    d.intercept = stats.intercept;
  }
  d.valid = true;
  return d;
}

std::string ScatterPointText(const CorrelationMatrix& matrix, const ScatterDiagram& diagram, std::size_t index) {
  if (!diagram.valid || index >= diagram.points.size() || matrix.ParameterCount() == 0) return {};
  const ScatterPoint& p = diagram.points[index];
  const CorrRowPlace* row = matrix.RowPlace(p.row);
  std::string text = " Точка " + FormatInt(static_cast<std::int64_t>(index) + 1);
  if (row) {
    text += " (блок " + FormatInt(row->block) + ", выборка " + FormatInt(row->sample);
    if (matrix.Mode() == CorrelationMode::Values) text += ", замер " + FormatInt(row->point);
    text += ")";
  }
  text += ":  X=" + FormatFixed(p.x, diagram.x.decimals) + ", Y=" + FormatFixed(p.y, diagram.y.decimals);
  if (!p.active) text += kInactivePointSuffix;
  return text;
}

}  // namespace mv
