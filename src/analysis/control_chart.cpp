/*
 * Builds a control chart from a chart task. BuildChart keeps only the task's parameters that fit
 * the kind, builds the point list of the current parameter, and refuses the chart when that list,
 * the moving-range span or a non-finite figure rules it out. Each kept parameter gets its own data
 * set and subgroup or moving-range figures. Limits, beyond marks and special-cause tests are
 * computed for the current parameter only. The helpers run in a fixed order: limits, finiteness
 * check, evaluation, extra lines, then the axis over all of them. Block names, entry remarks and
 * sample values are copied from the dataset, so drawing needs nothing else.
 */
#include "analysis/control_chart.h"

#include <algorithm>
#include <cmath>

#include "analysis/chart_constants.h"
#include "analysis/chart_limits.h"
#include "analysis/special_causes.h"
#include "analysis/value_list.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// Returned by BuildChart both when the task has no dataset and when none of its parameters fits
// the kind.
constexpr std::string_view kNoDisplayableParameter = "Не выбраны параметры, которые могут отображаться на данной карте";

// Sets every field that depends only on the kind and the options. The span is clamped to 2..10, so
// an option of 1 gives 2 and 15 gives 10. Only per-unit kinds read a scale from the options; the
// others keep Share and a factor of 1.
void SetUpKind(TChart& chart, ChartKind kind, const TChartOptions& options) {
  chart.kind = kind;
  chart.lang = options.language;
  chart.span = std::clamp<int>(options.span, 2, 10);
  chart.title = ChartKindTitle(kind, chart.lang, chart.span);
  chart.code = std::string(ChartKindCode(kind));
  chart.attribute = IsAttributeChart(kind);
  chart.individual = IsPointChart(kind);
  chart.characteristic = IsCharacteristicChart(kind);
  chart.scaled = IsPerUnitChart(kind);
  chart.attrScale = chart.scaled ? options.ScaleOf(kind) : AttrScale::Share;
  chart.scale = chart.scaled ? ScaleFactor(chart.attrScale) : 1;
}

// R̄, n̄ and the largest n over the entries analysed in the data set, from the samples'
// statistics of the parameter (points in analysis only).
void SubgroupFigures(ChartSeries& s, const TChartDataX& data, const SampleSelection& selection) {
  // The data set is indexed from 1 and the point list from 0, hence the i - 1 lookups. The loop
  // stops at the shorter of the two.
  double sumRanges = 0;
  double sumPoints = 0;
  int largest = 0;
  for (std::uint32_t i = 1; i <= s.set.Count() && i <= data.points.size(); ++i) {
    if (!s.set.IsAnalysed(i)) continue;
    const TSPCBlock* block = selection.dataset->Block(data.points.Block(i - 1));
    const TSPCSample* sample = block ? block->Sample(data.points.Sample(i - 1)) : nullptr;
    if (!sample) continue;
    const SampleStats st = sample->Stats(s.parameter);
    sumRanges += st.range;
    sumPoints += st.n;
    largest = std::max<int>(largest, st.n);
  }
  // Both averages divide by the data set's active count, and zero active entries give 0. For
  // example, 9 measured points over 2 active samples is 4.5, which rounds half to even to 4.
  const std::uint32_t active = s.set.activeCount;
  s.averageRange = active > 0 ? sumRanges / active : 0;
  s.meanSubgroupSize = active > 0 ? static_cast<int>(RoundHalfEven(sumPoints / active)) : 0;
  s.largestSubgroupSize = largest;
}

// Runs only on the individuals chart. The moving-range figure is read from the data set rather
// than recomputed, and σ within is MR̄ / d2(span); with span 2 (d2 ≈ 1.128) and MR̄ 2.256 it is
// 2.0.
void IndividualsFigures(ChartSeries& s, int span) {
  const CDataSet& set = s.set;
  s.averageMovingRange = set.averageMovingRange;  // of the span, from LoadChartDataSet's pass
  s.sigmaWithin = s.averageMovingRange / ConstD2(span);
  const CapTolerance tolerance{set.tolerance.Get(ValueRange::kLower), set.tolerance.Get(ValueRange::kUpper),
                               set.tolerance.Get(ValueRange::kTarget)};
  s.capability = Capability(tolerance, static_cast<int>(set.activeCount), s.sigmaWithin, set.stdDev, set.mean, set.mean);
}

}  // namespace

// Returns a default result when nothing is active or the list cannot be allocated. It reuses the
// set's stored mean and standard deviation instead of recomputing them.
TNormality SeriesNormality(const ChartSeries& series) {
  const CDataSet& set = series.set;
  TValueList list;
  if (set.activeCount == 0 || !list.Allocate(set.activeCount)) return {};
  for (std::uint32_t i = set.FirstIndex(); i <= set.Count(); ++i) {
    if (set.IsAnalysed(i)) list.Add(set.Value(i));
  }
  list.SetMeanAndSigma(set.mean, set.stdDev);
  return TestNormality(list);
}

namespace {

// Limits of the current parameter by the kind and the limit mode.
void ComputeLimits(TChart& chart, ChartSeries& s, const TSPCParameter& parameter, const SampleSelection& selection) {
  // ownLimitsUsed is reset first so that the regulation and no-limit modes, which return early,
  // never keep an earlier value.
  CDataSet& set = s.set;
  chart.ownLimitsUsed = false;
  // Regulation limits come straight from the parameter's LRL and URL whatever the kind; BuildChart
  // chooses this mode only on the X and M charts.
  if (chart.limitMode == LimitMode::Regulation) {
    SetRegulationLimits(set, parameter.Lrl(), parameter.Url());
    return;
  }
  if (chart.limitMode == LimitMode::None) {
    ClearLimits(set);
    return;
  }
  const TChartDataX& data = chart.data;
  switch (chart.kind) {
    // The X and M charts share one routine; the boolean selects the median form.
    case ChartKind::Mean: SetMeanLimits(set, s.meanSubgroupSize, false, s.averageRange); break;
    case ChartKind::Median: SetMeanLimits(set, s.meanSubgroupSize, true, s.averageRange); break;
    case ChartKind::Range: SetRangeLimits(set, s.meanSubgroupSize); break;
    case ChartKind::StdDev: SetStdDevLimits(set, s.meanSubgroupSize); break;
    case ChartKind::Individuals: SetIndividualsLimits(set, chart.span, s.averageMovingRange); break;
    case ChartKind::MovingRange: SetMovingRangeLimits(set, chart.span); break;
    case ChartKind::P:
    case ChartKind::U:
      if (chart.kind == ChartKind::P) {
        SetPLimits(set, chart.scale, data.meanSize);
      } else {
        SetULimits(set, chart.scale, data.meanSize);
      }
      // Per-point own limits are tried only when a UCL was set; the result decides whether the
      // axis and the finiteness check look at them.
      if (set.hasUcl) chart.ownLimitsUsed = ApplyOwnLimits(chart.data, set, selection, chart.kind, chart.scale);
      break;
    case ChartKind::Np:
    case ChartKind::C:
      // Np and c limits need limitsComputable, set in BuildChart; without it the set is left with
      // no limits.
      if (!chart.limitsComputable) {
        ClearLimits(set);
      } else if (chart.kind == ChartKind::Np) {
        SetNpLimits(set, data.meanSize);
      } else {
        SetCLimits(set);
      }
      break;
  }
}

void AddLines(TChart& chart, const ChartSeries& s, const TSPCParameter& parameter, const TChartOptions& options) {
  // Lines are rebuilt from scratch on each call, so stale lines never survive a rebuild.
  chart.lines.clear();
  const ValueRange& t = s.set.tolerance;
  const auto lsl = t.Get(ValueRange::kLower);
  const auto usl = t.Get(ValueRange::kUpper);
  const auto nominal = t.Get(ValueRange::kTarget);
  if (options.toleranceLines && chart.characteristic) {
    const std::string nom(ChartAlias(chart_alias::kNominal));
    // A tolerance limit equal to the nominal gets its code joined to the nominal's, so an upper
    // limit equal to the nominal is labelled like "USL=Nom"; the nominal line is still added on
    // its own.
    const auto label = [&](int alias, double value) {
      std::string code(ChartAlias(alias));
      if (nominal && SameValue(value, *nominal)) code += "=" + nom;
      return code;
    };
    if (usl) chart.lines.push_back({label(chart_alias::kUsl, *usl), "", *usl});
    if (lsl) chart.lines.push_back({label(chart_alias::kLsl, *lsl), "", *lsl});
    if (nominal) chart.lines.push_back({nom, "", *nominal});
  }
  // The tolerance-width line needs both options on and both limits present; USL 10.5 and LSL 9.5
  // give a line at 1.0.
  if (chart.kind == ChartKind::Range && options.toleranceWidth && options.toleranceLines && lsl && usl) {
    chart.lines.push_back({"USL-LSL", Tr(chart.lang, "Ширина допуска"), *usl - *lsl});
  }
  const bool qualityLimit = (chart.kind == ChartKind::P && options.pQualityLimit) ||
                            (chart.kind == ChartKind::U && options.uQualityLimit);
  if (qualityLimit) {
    // The quality-limit line uses the parameter's USL in the chart's scale; with a scale of 100, a
    // USL of 0.02 is drawn at 2.
    if (const auto limit = parameter.Usl()) {
      chart.lines.push_back({Tr(chart.lang, "ПУН"),
                             Tr(chart.lang, "Предельный уровень несоответствий"),
                             chart.scale * *limit});
    }
  }
}

// Every figure of every parameter and the limits of the current one (own limits included) are
// finite numbers.
bool FiguresFinite(const TChart& chart) {
  // Every series is checked, not only the current one, because the other parameters' figures are
  // shown too.
  for (const ChartSeries& s : chart.series) {
    if (!s.set.FiguresFinite() || !AllFinite({s.averageRange, s.averageMovingRange, s.sigmaWithin}) ||
        !CapabilityFinite(s.capability)) {
      return false;
    }
  }
  // Own limits are only set on the p and u charts.
  if (!chart.scaled) return true;
  const ChartPoints& points = chart.data.points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if ((points.Flags(i) & chart_point_flag::kOwnLimits) != 0 && !AllFinite({points.OwnLower(i), points.OwnUpper(i)})) {
      return false;
    }
  }
  return true;
}

// The range starts from the present values. When there are none, the first value taken sets both
// ends. The mean counts only when the central line is drawn.
void ComputeAxis(TChart& chart, const ChartSeries& s, bool absoluteScale) {
  const CDataSet& set = s.set;
  bool any = set.presentCount > 0;
  double lo = set.presentMin;
  double hi = set.presentMax;
  const auto take = [&](double v) {
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  };
  if (chart.centralLineShown) take(set.mean);
  if (set.hasUcl) take(set.ucl);
  if (set.hasLcl) take(set.lcl);
  if (chart.ownLimitsUsed) {
    const ChartPoints& points = chart.data.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if ((points.Flags(i) & chart_point_flag::kOwnLimits) == 0) continue;
      take(points.OwnLower(i));
      take(points.OwnUpper(i));
    }
  }
  // Runs after AddLines in BuildChart, so that the axis spans the extra lines. With values 4..6,
  // UCL 7 and LCL 3, lo is 3 and hi is 7, and ChartAxis gives 2.8..7.2.
  for (const ChartLine& line : chart.lines) take(line.value);
  const AxisSpan axis = ChartAxis(lo, hi, absoluteScale);
  chart.axisMin = axis.min;
  chart.axisMax = axis.max;
}

// Every analysed individual value of the current parameter on the chart's samples: the x chart
// plots them itself; the X and M charts take the measured points of the samples of their
// entries, block by block (the entries of one block are in sample order).
bool ChartBoxPlot(TChart& chart, const ChartSeries& s, const SampleSelection& selection) {
  std::vector<double> values;
  if (chart.kind == ChartKind::Individuals) {
    values.reserve(s.set.activeCount);
    for (std::uint32_t i = s.set.FirstIndex(); i <= s.set.Count(); ++i) {
      if (s.set.IsAnalysed(i)) values.push_back(s.set.Value(i));
    }
  } else {
    const auto& points = chart.data.points;
    CDataSet samples;
    // Consecutive entries of one block are grouped, so each block's sample range from the first to
    // the last entry is loaded in a single call into the reused set.
    for (std::size_t from = 0; from < points.size();) {
      std::size_t to = from;
      while (to + 1 < points.size() && points.Block(to + 1) == points.Block(from)) ++to;
      if (!LoadMeasuredPoints(samples, *selection.dataset, points.Block(from), points.Sample(from), points.Sample(to),
                              s.parameter)) {
        // A load failure is reported by BuildChart as out of memory.
        return false;
      }
      for (std::uint32_t i = 1; i <= samples.Count(); ++i) {
        if (samples.IsAnalysed(i)) values.push_back(samples.Value(i));
      }
      from = to + 1;
    }
  }
  TValueList list;
  // With no values, boxPlot keeps its default, and this is not treated as a failure.
  if (values.empty()) return true;  // nothing to show: not computed
  if (!list.Allocate(static_cast<std::int64_t>(values.size()))) return false;
  double sum = 0;
  for (const double v : values) {
    (void)list.Add(v);
    sum += v;
  }
  // Only the mean is computed here; the sigma passed is 0.
  list.SetMeanAndSigma(sum / static_cast<double>(values.size()), 0);
  chart.boxPlot = ComputeBoxPlot(list);
  return true;
}

}  // namespace

bool ParameterFitsChart(const TSPCParameter& parameter, ChartKind kind) {
  // Tags never fit. Kinds that are not attribute charts need a quantitative parameter, and
  // attribute kinds need an alternative one.
  if (parameter.IsTag()) return false;
  if (!IsAttributeChart(kind)) return parameter.kind == DataKind::Var;
  if (parameter.kind != DataKind::Attr) return false;
  const bool countsNonconformities = parameter.Type() == AttrType::Nonconformities;
  // C and u need a parameter that counts nonconformities, p and np one that does not. A
  // nonconformity counter fits C (true == true) but not P (false == true).
  return (kind == ChartKind::C || kind == ChartKind::U) == countsNonconformities;
}

AxisSpan ChartAxis(double lo, double hi, bool absoluteScale) {
  if (absoluteScale) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  // The test is written as !(span > 0) so a NaN span also takes the fallback. For lo = hi = 5 the
  // margin is 1 and the axis is 4..6. For 0..10 the margin is 0.5, and the lower end -0.5 is
  // clamped to 0.
  const double span = hi - lo;
  double margin = span / 20;
  if (!(span > 0)) margin = std::fabs(hi) / 5;
  if (!(margin > 0)) margin = 1;  // every value 0: an axis of height 0 cannot be drawn
  AxisSpan axis{lo - margin, hi + margin};
  if (lo >= 0 && axis.min < 0) axis.min = 0;
  return axis;
}

namespace {

// The names of the dataset's blocks, by position - 1.
std::vector<std::string> BlockNames(const TDatasetSPC& dataset) {
  std::vector<std::string> names;
  // Walks block positions from 1 until the dataset returns no block, so name b sits at index b -
  // 1.
  for (int b = 1; const TSPCBlock* block = dataset.Block(b); ++b) names.push_back(block->name);
  return names;
}

std::vector<std::uint8_t> EntryRemarks(const TChart& chart, const TDatasetSPC& dataset) {
  const auto& points = chart.data.points;
  // Entries whose block or sample is missing, and every entry after a sample's first one, keep 0.
  std::vector<std::uint8_t> remarks(points.size(), 0);
  const auto sameSample = [&](std::size_t i, std::size_t j) {
    return points.Block(i) == points.Block(j) && points.Sample(i) == points.Sample(j);
  };
  for (std::size_t i = 0; i < remarks.size();) {
    // Only the first entry of a sample carries its remarks (individuals charts have several).
    if (i > 0 && sameSample(i - 1, i)) {
      ++i;
      continue;
    }
    const TSPCBlock* b = dataset.Block(points.Block(i));
    const TSPCSample* s = b != nullptr ? b->Sample(points.Sample(i)) : nullptr;
    std::size_t next = i + 1;
    if (s != nullptr) {
      remarks[i] = static_cast<std::uint8_t>((s->Note().empty() ? 0 : entry_remark::kNote) |
                                             (s->Event().empty() ? 0 : entry_remark::kEvent));
      // A sample's points follow each other on a point chart: the entry after its last point
      // is the next one to look at.
      const auto rest = static_cast<std::size_t>(std::max(s->PointCount() - points.PointNumber(i) + 1, 1));
      const std::size_t last = std::min(i + rest, points.size()) - 1;
      // If the skip lands elsewhere, next stays i + 1 and the same-sample test above steps over
      // the remaining entries one at a time.
      if (chart.individual && last > i && sameSample(i, last)) next = last + 1;
    }
    i = next;
  }
  return remarks;
}

EntrySampleValues SampleValuesOf(const TChart& chart, const TDatasetSPC& dataset) {
  EntrySampleValues out;
  const ChartSeries* s = chart.Current();
  // Only the X and M charts get values; any other kind returns empty structures, which means no
  // band.
  if (s == nullptr || (chart.kind != ChartKind::Mean && chart.kind != ChartKind::Median)) return out;
  const auto& points = chart.data.points;
  out.start.reserve(points.size() + 1);
  out.start.push_back(0);
  for (std::uint32_t i = 1; i <= points.size(); ++i) {
    const TSPCBlock* b = dataset.Block(points.Block(i - 1));
    const TSPCSample* sample = b != nullptr ? b->Sample(points.Sample(i - 1)) : nullptr;
    // Non-analysed or missing entries add no values but still push a start. For example, 3 values
    // in entry 1 and an inactive entry 2 give start 0, 3, 3.
    if (sample != nullptr && s->set.IsAnalysed(i)) {
      for (const TFileSmpPoint& p : sample->Points()) {
        if (p.Counts() && p.HasValue(s->parameter)) out.values.push_back(p.Value(s->parameter));
      }
    }
    out.start.push_back(static_cast<std::uint32_t>(out.values.size()));
  }
  return out;
}

}  // namespace

// Returns as soon as a check fails, leaving the chart partly built; callers rely on ok and the
// message.
ChartBuildResult BuildChart(TChart& chart, const TChartTask& task, ChartKind kind, const TChartOptions& options,
                            std::size_t pointLimit) {
  // The columns of the chart built before are used again: a window builds its charts anew as
  // its options change, and a chart over every point of a large block would fault in fresh
  // pages for each build.
  TChart before = std::move(chart);
  // The chart is reset fully, and only the point storage is moved back. Each series later takes
  // its set's storage by index.
  chart = TChart{};
  chart.data.points = std::move(before.data.points);
  SetUpKind(chart, kind, options);
  const SampleSelection& selection = task.selection;
  if (!selection.dataset) return {false, std::string(kNoDisplayableParameter), {}};
  const TDatasetSPC& ds = *selection.dataset;

  std::vector<int> parameters;
  for (const int p : task.parameters) {
    const TSPCParameter* parameter = ds.Parameter(p);
    // Parameters that are missing or do not fit are dropped silently, and at most kMaxParameters
    // are kept.
    if (parameter && ParameterFitsChart(*parameter, kind) && parameters.size() < TChartTask::kMaxParameters) {
      parameters.push_back(p);
    }
  }
  // The task's current parameter keeps its role only if it survived the filter; otherwise the
  // first kept parameter becomes current.
  std::size_t current = 0;
  if (task.current < task.parameters.size()) {
    const auto at = std::find(parameters.begin(), parameters.end(), task.parameters[task.current]);
    if (at != parameters.end()) current = static_cast<std::size_t>(at - parameters.begin());
  }
  if (parameters.empty()) return {false, std::string(kNoDisplayableParameter), {}};

  // The point list of the current parameter decides whether the chart can be built.
  BuildChartData(chart.data, selection, kind, parameters[current], pointLimit);
  if (const auto refusal = CheckChartData(chart.data, selection, kind, chart.title)) {
    return {false, refusal->text, refusal->details};
  }
  // The span must be smaller than the number of points; span 5 over 5 points is refused.
  if (kind == ChartKind::MovingRange && chart.span >= static_cast<int>(chart.data.Count())) {
    return {false,
            "Объем выборки (" + FormatInt(chart.span) + ") должен быть меньше количества точек на карте (" +
                FormatInt(chart.data.Count()) + "). Карта скользящих размахов не может быть построена",
            {}};
  }
  chart.limitsComputable = !chart.attribute || AttributeLimitsComputed(kind, chart.data);

  chart.series.resize(parameters.size());
  chart.current = current;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    ChartSeries& s = chart.series[i];
    s.parameter = parameters[i];
    if (i < before.series.size()) s.set.TakeStorage(before.series[i].set);
    // Entries have a value or not by parameter; activity and sizes are the same for all.
    const TChartDataX own = i == current ? TChartDataX{} : BuildChartData(selection, kind, s.parameter, pointLimit);
    const TChartDataX& data = i == current ? chart.data : own;
    if (!LoadChartDataSet(s.set, data, selection, kind, s.parameter, chart.span, chart.attrScale)) {
      return {false, "Out of memory: Chart init", {}};
    }
    // R̄ and n̄ are computed for the sample charts of quantitative parameters only, and the
    // moving-range figures for the individuals chart only, not for the MR chart.
    if (!chart.attribute && !chart.individual) SubgroupFigures(s, data, selection);
    if (kind == ChartKind::Individuals) IndividualsFigures(s, chart.span);
    // Limits are cleared on every series; only the current one gets limits afterwards.
    ClearLimits(s.set);
  }

  ChartSeries& s = chart.series[current];
  // Dereferencing is sound here because the filter above kept only parameters the dataset
  // returned.
  const TSPCParameter& parameter = *ds.Parameter(s.parameter);
  chart.decimals = parameter.decimals + ChartExtraDecimals(kind);
  // On per-unit charts the decimals depend on the largest sample size and the scale, replacing the
  // parameter's own.
  if (chart.scaled) chart.decimals = AttributeDecimals(chart.data.maxSize, chart.attrScale);
  chart.unit = chart.scaled ? std::string(AttrScaleUnit(chart.attrScale, kind)) : s.set.unit;

  // Without the control-limits option the mode stays None and ComputeLimits clears the limits.
  if (options.controlLimits) {
    const bool regulation =
        options.regulationLimits && (kind == ChartKind::Mean || kind == ChartKind::Median);
    chart.limitMode = regulation ? LimitMode::Regulation : LimitMode::Control;
  }
  const bool regulation = chart.limitMode == LimitMode::Regulation;
  chart.lowerCode = std::string(regulation ? kLrlCode : ChartAlias(chart_alias::kLcl));
  chart.upperCode = std::string(regulation ? kUrlCode : ChartAlias(chart_alias::kUcl));
  chart.lowerTitle = std::string(LowerLimitTitle(chart.limitMode, chart.lang));
  chart.upperTitle = std::string(UpperLimitTitle(chart.limitMode, chart.lang));

  // Runs before FiguresFinite because that check covers the limits and the per-point own limits as
  // well.
  ComputeLimits(chart, s, parameter, selection);
  // Values near the limits of a double overflow the sums: such a chart would put every point
  // beyond limits that are not numbers.
  if (!FiguresFinite(chart)) {
    const ChartRefusal refusal = FiguresNotFiniteRefusal(chart.title);
    return {false, refusal.text, refusal.details};
  }
  chart.hasUcl = s.set.hasUcl;
  chart.hasLcl = s.set.hasLcl;
  chart.limitsShown = LimitsShown(s.set);
  chart.centralLineShown = chart.limitsShown || options.centralLineAlways;
  chart.conclusionShown = options.conclusion && chart.limitsShown;
  // An empty criteria mask is passed when limits are hidden or are regulation limits.
  const bool tests = chart.limitMode == LimitMode::Control && chart.limitsShown;
  chart.beyondCount =
      EvaluateChart(s.set, tests ? options.criteria.mask : std::uint16_t{0}, &chart.data, chart.ownLimitsUsed);

  AddLines(chart, s, parameter, options);
  ComputeAxis(chart, s, options.absoluteScale);
  // The axis can overflow even when every figure is finite, because the margins are added to
  // values near the largest double.
  if (!AllFinite({chart.axisMin, chart.axisMax})) {  // the margins of values near the limit
    const ChartRefusal refusal = FiguresNotFiniteRefusal(chart.title);
    return {false, refusal.text, refusal.details};
  }
  if (options.histogram) chart.histogram.Compute(s.set);
  // The box plot is attempted only on characteristic kinds; its failure means a load or allocation
  // failed.
  if (options.boxPlot && chart.characteristic && !ChartBoxPlot(chart, s, selection)) {
    return {false, "Out of memory: Chart init", {}};
  }
  chart.blockNames = BlockNames(ds);
  chart.remarks = EntryRemarks(chart, ds);
  if (options.dataRange) chart.sampleValues = SampleValuesOf(chart, ds);
  return {true, {}, {}};
}

}  // namespace mv
