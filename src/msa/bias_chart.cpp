/*
 * Builds the bias chart's data and writes it as JSON. BuildBiasChart reruns the bias computation
 * on a copy of the study to get units, warnings and the bias interval. It then bins the measured
 * values into the SPC histogram, turns the bias options into the histogram's look, and fixes both
 * axes. Any step that fails returns early with areaText set. WriteChartJson then writes only the
 * title and that text; otherwise it writes the axes, the lines, the bias, the interval, one bar
 * per bin and the look.
 */
#include "msa/bias_chart.h"

#include <algorithm>
#include <cmath>

#include "analysis/data_set.h"
#include "analysis/histogram_plot.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/bias_study.h"
#include "msa/dataset_msa.h"
#include "msa/msa_charts.h"
#include "msa/uni_list.h"

namespace mv::msa {

namespace {
}  // namespace

BiasChart BuildBiasChart(const TDatasetMSA& dataset, const TMSAInspection_Bias& study, const MsaChartOptions& options,
                         Lang lang, int /*areaWidth*/, int /*areaHeight*/) {
  BiasChart c;
  c.lang = lang;
  c.title = Tr(lang, kBiasChartTitle);
  c.decimals = study.decimals;
  c.values = study.part.values;
  c.reference = {Tr(lang, {kBiasReferenceLabel, "value"}), study.part.reference, true};
  c.mean.name = Tr(lang, kBiasMeanLabel);
  c.lsl.name = "LSL";
  c.usl.name = "USL";
  c.x.caption = "";
  c.y.caption = "";
  // With no values nothing is computed: the chart keeps its title and reference and shows the
  // no-data text.
  if (c.values.empty()) {
    c.areaText = Tr(lang, kBiasChartNoData);
    return c;
  }

  // The study's own computation on a copy: the chart never changes the study it shows.
  TMSAInspection_Bias copy(study);
  const auto r = ComputeBias(copy, dataset);
  c.units = r->units;
  c.warnings = r->messages;

  CDataSet set;
  // The data set is sized to the value count; if allocation fails, the chart shows the no-data
  // text rather than an empty histogram.
  if (!set.Allocate(static_cast<std::int64_t>(c.values.size()))) {
    c.areaText = Tr(lang, kBiasChartNoData);
    return c;
  }
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    (void)set.AddPoint(0, 0, 0, static_cast<std::uint16_t>(i + 1), true, true, c.values[i]);
  }
  set.ComputeStatistics();
  c.histogram.Compute(set);
  // A histogram that failed to compute, has non-finite figures, or stands against a non-finite
  // reference stops the chart. English shows the too-large text, Russian the histogram's
  // not-finite text.
  if (!c.histogram.computed || !c.histogram.FiguresFinite() || !std::isfinite(study.part.reference)) {
    c.areaText = lang == Lang::En ? ChartValuesTooLargeText(Lang::En) : HistogramNotFiniteText();
    return c;
  }

  c.mean = {Tr(lang, kBiasMeanLabel), set.mean, true};
  // The bias is the data set's mean minus the reference: a mean of 10.02 against a reference of
  // 10.00 gives 0.02.
  c.bias = set.mean - study.part.reference;
  c.biasText = Tr(lang, "Смещение = ") + FormatTrimmed(c.bias, c.decimals + 3);

  HistogramOptions& o = c.look;
  o.bars3d = options.Flag(MsaFlag::Bias3dColumns);
  o.binNumbers = options.Flag(MsaFlag::BiasColumnNumbers);
  o.binCounts = options.Flag(MsaFlag::BiasColumnCounts);
  o.binEdges = options.Flag(MsaFlag::BiasColumnBounds);
  o.barColours = true;
  o.normalCurve = options.Flag(MsaFlag::BiasDensityCurve);
  o.boxPlot = options.Flag(MsaFlag::BiasBoxPlot);
  // The chart draws its own lines (reference, mean, limits in the bias chart's colours); the
  // histogram's lines and side texts stay off.
  o.valueSpectrum = false;
  o.statistics = false;
  o.uniqueCount = false;
  o.toleranceLimits = false;
  o.nominal = false;
  o.mean = false;
  o.toleranceCentre = false;
  o.sigmaLevels = false;
  o.tailAnalysis = false;
  for (int i = 0; i < 4; ++i) c.columnColours[static_cast<std::size_t>(i)] = options.BiasColumnColour(i);

  // The interval is shown only when its option is on and the computation succeeded.
  c.meanInterval = options.Flag(MsaFlag::BiasMeanInterval) && r->computed;
  if (c.meanInterval) {
    // ciLow and ciHigh bound the bias, so adding the reference turns them into bounds of the mean:
    // reference 10, ciLow -0.02 and ciHigh 0.03 give 9.98 .. 10.03.
    c.intervalLow = study.part.reference + r->ciLow;
    c.intervalHigh = study.part.reference + r->ciHigh;
  }
  c.toleranceShown = options.Flag(MsaFlag::BiasToleranceLimits);
  // A limit is taken only when the parameter exists and the limit is finite; otherwise lsl and usl
  // keep exists false.
  if (const TDetailParameter* p = StudyParameter(dataset, study)) {
    if (const auto v = p->Lsl(); v && std::isfinite(*v)) c.lsl = {"LSL", *v, true};
    if (const auto v = p->Usl(); v && std::isfinite(*v)) c.usl = {"USL", *v, true};
  }

  // The value axis: the bins, widened to what the chart marks, then the histogram's margin.
  HistogramRange span{c.histogram.min, c.histogram.max};
  const auto widen = [&span](double v) {
    span.min = std::min(span.min, v);
    span.max = std::max(span.max, v);
  };
  widen(c.reference.value);
  widen(c.mean.value);
  if (c.meanInterval) {
    widen(c.intervalLow);
    widen(c.intervalHigh);
  }
  if (c.toleranceShown) {
    if (c.lsl.exists) widen(c.lsl.value);
    if (c.usl.exists) widen(c.usl.value);
  }
  // The margin is 4 % of the widened span on each side: 9.9 .. 10.1 becomes 9.892 .. 10.108.
  const double margin = (span.max - span.min) * 0.04;
  const std::string valueWord = Tr(lang, "Значение");
  c.x = {c.units.empty() ? valueWord : valueWord + ", " + c.units, span.min - margin, span.max + margin};
  // The density top is turned into a count by multiplying by the value count and the bin width: a
  // density of 20 with 50 values and bins 0.01 wide gives 10.
  const double top = HistogramDensityTop(c.histogram, o.normalCurve) * c.histogram.valueCount * c.histogram.binWidth;
  // An axis that cannot be made usable, or a non-finite top, stops the chart with the same texts
  // as the histogram check.
  if (!MakeUsableAxis(c.x) || !std::isfinite(top)) {
    c.areaText = lang == Lang::En ? ChartValuesTooLargeText(Lang::En) : HistogramNotFiniteText();
    return c;
  }
  c.y = {Tr(lang, "Количество"), 0, top};
  return c;
}

void WriteChartJson(JsonWriter& w, const BiasChart& c) {
  w.Field("title", c.title);
  WriteAreaText(w, c.areaText);
  // A chart that cannot be drawn writes only its title and area text.
  if (!c.areaText.empty()) return;
  WriteKindAxes(w, c.x, c.y);
  std::vector<KindChartLimit> limits = {c.reference, c.mean};
  // LSL and USL are listed only under the tolerance option, and as they stand, including a limit
  // whose exists is false.
  if (c.toleranceShown) {
    limits.push_back(c.lsl);
    limits.push_back(c.usl);
  }
  WriteKindLimits(w, limits);
  w.Field("bias", c.bias);
  w.Field("biasText", c.biasText);
  w.Key("meanInterval");
  if (c.meanInterval) {
    w.BeginObject();
    w.Field("low", c.intervalLow);
    w.Field("high", c.intervalHigh);
    w.EndObject();
  } else {
    w.Null();
  }
  w.Key("bars");
  w.BeginArray();
  for (const HistogramBin& b : c.histogram.bins) {
    w.BeginObject();
    w.Field("label", FormatTrimmed(b.lower, c.decimals + 1) + " .. " + FormatTrimmed(b.upper, c.decimals + 1));
    w.Field("value", b.count);
    w.Field("colour", "column");
    w.EndObject();
  }
  w.EndArray();
  w.Field("total", c.histogram.valueCount);
  w.Key("look");
  w.BeginObject();
  w.Field("densityCurve", c.look.normalCurve);
  w.Field("boxPlot", c.look.boxPlot);
  w.Field("columnNumbers", c.look.binNumbers);
  w.Field("columnCounts", c.look.binCounts);
  w.Field("columnBounds", c.look.binEdges);
  w.Field("columns3d", c.look.bars3d);
  w.Key("columnColours");
  w.BeginArray();
  // Each colour goes out as eight upper-case hex digits.
  for (const std::uint32_t colour : c.columnColours) w.String(HexUpper(colour, 8));
  w.EndArray();
  w.EndObject();
  WriteStringArray(w, "warnings", c.warnings);
}

}  // namespace mv::msa
