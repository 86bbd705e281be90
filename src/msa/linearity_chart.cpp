/*
 * Builds the linearity chart model from a fresh computation and writes it as JSON.
 * BuildLinearityChart computes on a copy of the study and keeps the active parts sorted by
 * reference. It then fixes both axes, derives the band polygons and the two ends of the regression
 * line, and adds the conclusion only when asked for and the area has room. WriteChartJson always
 * writes the title and areaText first, and stops there when the chart cannot be drawn.
 */
#include "msa/linearity_chart.h"

#include <algorithm>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/dataset_msa.h"
#include "msa/linearity_study.h"

namespace mv::msa {

namespace {
}  // namespace

LinearityChart BuildLinearityChart(const TDatasetMSA& dataset, const TMSAInspection_Linearity& study,
                                   const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  LinearityChart c;
  c.lang = lang;
  c.title = Tr(lang, kLinearityChartTitle);
  c.x.caption = Tr(lang, "Опорные значения");
  c.y.caption = Tr(lang, "Смещение");
  // ComputeLinearity rewrites the options, codes and %EV of the study it is given; computing on
  // the copy keeps those writes off the caller's study.
  TMSAInspection_Linearity copy(study);
  const auto r = ComputeLinearity(copy, dataset);
  if (!r->computed || r->parts.empty()) {
    c.areaText = Tr(lang, {kLinearityNoData, "chart"});
    return c;
  }
  c.subtitle = LinearityChartSubtitle(*r);
  for (const LinearityPartResult& p : r->parts) {
    if (!p.active) continue;
    LinearityChartPart part;
    part.slot = p.slot;
    part.reference = p.reference;
    part.label = FormatTrimmed(p.reference, r->decimals + 2);
    part.bias = p.series.bias;
    part.bandLow = p.bandLow;
    part.bandHigh = p.bandHigh;
    part.biasInBand = p.biasInBand;
    // slot is 1-based. The deviations are read from the copy, whose parts are in the order the
    // results were built from.
    const std::size_t slot = static_cast<std::size_t>(p.slot - 1);
    if (slot < copy.parts.size()) {
      for (const double v : copy.parts[slot].values) part.deviations.push_back(v - p.reference);
    }
    c.parts.push_back(std::move(part));
  }
  if (c.parts.empty()) {
    c.areaText = Tr(lang, {kLinearityNoData, "chart"});
    return c;
  }
  // Sorting puts the band and the line in left-to-right order; the first and last parts then bound
  // the x axis.
  std::sort(c.parts.begin(), c.parts.end(),
            [](const LinearityChartPart& a, const LinearityChartPart& b) { return a.reference < b.reference; });

  // The references across with a twentieth of their spread each side, so that no mark sits on
  // the frame; the biases up over the computation's range.
  c.y.min = r->minBiasAll;
  c.y.max = r->maxBiasAll;
  if (SameValue(c.y.min, c.y.max)) {
    c.y.min -= 0.1;
    c.y.max += 0.1;
  }
  const double first = c.parts.front().reference, last = c.parts.back().reference;
  // For example, references 2 and 12 give a pad of (12 - 2) / 20 = 0.5, so the axis is 1.5..12.5.
  // Equal first and last references fall back to a pad of 0.5.
  const double pad = last > first ? (last - first) / 20 : 0.5;
  c.x.min = first - pad;
  c.x.max = last + pad;
  // Figures of a file beyond what an axis can carry: nothing to draw.
  if (!MakeUsableAxis(c.x) || !MakeUsableAxis(c.y)) {
    const std::string title = c.title;
    // The model is reset so that no half-built axes, parts or band reach the JSON; only the
    // language, the title and the too-large text remain.
    c = LinearityChart{};
    c.lang = lang;
    c.title = title;
    c.areaText = ChartValuesTooLargeText(lang);
    return c;
  }
  // Decided after the axis fix, so the zero line is drawn only when 0 lies strictly inside the
  // final vertical range.
  c.zeroLine = c.y.min < 0 && c.y.max > 0;
  // Each quadrilateral joins the band at part i-1 to the band at part i, so n active parts give n
  // - 1 polygons.
  for (std::size_t i = 1; i < c.parts.size(); ++i) {
    const LinearityChartPart& a = c.parts[i - 1];
    const LinearityChartPart& b = c.parts[i];
    c.band.push_back({{a.reference, a.bandLow}, {b.reference, b.bandLow}, {b.reference, b.bandHigh},
                      {a.reference, a.bandHigh}});
  }
  // The line spans only the first to the last active reference, at the fitted values of those two
  // references.
  c.lineFrom = {first, r->slope * first + r->intercept};
  c.lineTo = {last, r->slope * last + r->intercept};
  c.bandHoldsZero = r->Flag(TMSAInspection_Linearity::kBandHoldsZero);
  if (options.Flag(MsaFlag::Conclusion) && ConclusionHasRoom(areaWidth, areaHeight)) {
    c.conclusion = SplitConclusionLines(LinearityChartConclusion(c.bandHoldsZero, lang));
  }
  return c;
}

void WriteChartJson(JsonWriter& w, const LinearityChart& c) {
  w.Field("title", c.title);
  WriteAreaText(w, c.areaText);
  // A chart that cannot be drawn carries only its title and areaText; no axes, series, line or
  // band follow.
  if (!c.areaText.empty()) return;
  w.Field("subtitle", c.subtitle);
  WriteKindAxes(w, c.x, c.y);
  w.Field("zeroLine", c.zeroLine);
  w.Key("series");
  w.BeginArray();
  // The first series holds one point per active part, with its band bounds and "beyond" when its
  // bias lies outside the band. The second holds every single deviation, tagged with the slot of
  // its part.
  w.BeginObject();
  w.Field("name", Tr(c.lang, "Смещение"));
  w.Field("kind", "bias");
  w.Key("points");
  w.BeginArray();
  for (const LinearityChartPart& p : c.parts) {
    w.BeginObject();
    w.Field("part", p.slot);
    w.Field("reference", p.reference);
    w.Field("label", p.label);
    w.Field("value", p.bias);
    w.Field("bandLow", p.bandLow);
    w.Field("bandHigh", p.bandHigh);
    w.Field("beyond", !p.biasInBand);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.BeginObject();
  w.Field("name", Tr(c.lang, "Отклонения"));
  w.Field("kind", "deviations");
  w.Key("points");
  w.BeginArray();
  for (const LinearityChartPart& p : c.parts) {
    for (const double d : p.deviations) {
      w.BeginObject();
      w.Field("part", p.slot);
      w.Field("value", d);
      w.EndObject();
    }
  }
  w.EndArray();
  w.EndObject();
  w.EndArray();
  w.Key("regressionLine");
  w.BeginArray();
  for (const KindChartPoint& pt : {c.lineFrom, c.lineTo}) {
    w.BeginObject();
    w.Field("x", pt.x);
    w.Field("y", pt.y);
    w.EndObject();
  }
  w.EndArray();
  w.Key("band");
  w.BeginArray();
  for (const auto& poly : c.band) {
    w.BeginArray();
    for (const KindChartPoint& pt : poly) {
      // Band vertices are written as [x, y] arrays, unlike the x/y objects of regressionLine.
      w.BeginArray();
      w.Double(pt.x);
      w.Double(pt.y);
      w.EndArray();
    }
    w.EndArray();
  }
  w.EndArray();
  w.Field("ok", c.bandHoldsZero);
  WriteStringArray(w, "conclusion", c.conclusion);
}

}  // namespace mv::msa
