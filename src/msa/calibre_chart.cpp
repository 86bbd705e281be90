/*
 * Builds the calibre chart and writes it as JSON. BuildCalibreChart reruns the calibre computation
 * on a copy of the study. For each active side it collects the parts' acceptance probabilities on
 * a normal-probability scale, the fitted line, the sizes at 0.5 %, 50 % and 99.5 %, and the bias
 * and EV texts. The size axis spans every finite limit, part and mark, with padding. Conclusion
 * turns the sides' codes into verdict lines and the favourable flag. WriteChartJson writes the
 * scale marks with their z values, the limits and one series per side.
 */
#include "msa/calibre_chart.h"

#include <algorithm>
#include <cmath>

#include "analysis/normal_distribution.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/calibre_study.h"
#include "msa/dataset_msa.h"

namespace mv::msa {

// Probabilities are clamped into the scale's range before the inverse normal, so 0, 1 and NaN
// (which fails the first test) map to the ends instead of to infinities.
double CalibreScaleZ(double p) {
  if (!(p >= kCalibreScaleLowP)) p = kCalibreScaleLowP;  // NaN too
  if (p > kCalibreScaleHighP) p = kCalibreScaleHighP;
  return InversePhi(p);
}

const std::vector<double>& CalibreScaleMarks() {
  static const std::vector<double> marks = {0.0001, 0.01, 0.1, 0.2, 0.3, 0.7, 0.9, 0.99, 0.9999};
  return marks;
}

const std::vector<double>& CalibrePaperRulings() {
  static const std::vector<double> rulings = {0.0001, 0.0005, 0.001, 0.005, 0.01, 0.02, 0.05, 0.1,   0.2,   0.3,
                                              0.4,    0.5,    0.6,   0.7,   0.8,  0.9,  0.95, 0.98,  0.99,  0.995,
                                              0.999,  0.9995, 0.9999};
  return rulings;
}

namespace {

// "приемлемо (незначимо отличается от нуля)" and the like by the side's code.
std::string Judgement(int code, Lang lang) {
  // Any code other than 5 and 3 reads as not judged.
  if (code == 5) return Tr(lang, "неприемлемо (значимо отличается от нуля)");
  if (code == 3) return Tr(lang, "приемлемо (незначимо отличается от нуля)");
  return Tr(lang, "не оценивается (вероятности принятия не образуют тренда)");
}

std::string SideLine(int sideNo, int code, Lang lang) {
  if (lang == Lang::En) return "Bias on the " + LowerCase(CalibreSideEnglish(sideNo)) + " limit " + Judgement(code, lang);
  return "Смещение по " + std::string(CalibreSideStem(sideNo)) + "нему пределу " + Judgement(code, lang);
}

// The conclusion: one side in use speaks of "Смещение"; with both sides one significant side is
// named alone, none or both significant are "по обоим пределам". A side that could not be judged
// says so instead of claiming a verdict.
std::vector<std::string> Conclusion(const std::vector<CalibreChartSide>& sides, bool& favourable, Lang lang) {
  favourable = true;
  int significant = 0, unjudged = 0;
  for (const CalibreChartSide& s : sides) {
    if (s.code == 5) ++significant;
    if (s.code != 5 && s.code != 3) ++unjudged;
  }
  // The chart is favourable only when every side is judged and none is significant.
  favourable = significant == 0 && unjudged == 0;
  if (sides.size() == 1) return {Tr(lang, "Смещение ") + Judgement(sides.front().code, lang)};
  // Any unjudged side makes every side speak for itself, so no overall verdict is claimed.
  if (unjudged > 0) {
    std::vector<std::string> lines;
    for (const CalibreChartSide& s : sides) lines.push_back(SideLine(s.sideNo, s.code, lang));
    return lines;
  }
  // With codes 3 and 5, only the side with 5 is named; 3 and 3, or 5 and 5, fall through to the
  // line for both limits.
  if (significant == 1) {
    for (const CalibreChartSide& s : sides) {
      if (s.code == 5) return {SideLine(s.sideNo, 5, lang)};
    }
  }
  return {Tr(lang, "Смещение по обоим пределам ") + Judgement(significant == 0 ? 3 : 5, lang)};
}

}  // namespace

CalibreChart BuildCalibreChart(const TDatasetMSA& dataset, const TMSAInspection_Calibr& study,
                               const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  CalibreChart c;
  c.title = Tr(lang, "Кривая пригодности калибра");
  c.lang = lang;
  c.x.caption = Tr(lang, "Размер детали");
  c.y = {Tr(lang, "Вероятность принятия (P)"), CalibreScaleZ(kCalibreScaleLowP), CalibreScaleZ(kCalibreScaleHighP)};
  c.paper = options.Flag(MsaFlag::CalibreProbabilityPaper);
  c.grid = options.Flag(MsaFlag::CalibreGrid);
  TMSAInspection_Calibr copy(study);
  const auto r = ComputeCalibreStudy(copy, dataset);
  // A failed computation shows its first message, or the no-data text when there is none.
  if (!r->computed) {
    c.areaText = r->messages.empty() ? Tr(lang, "Нет данных ни по одному из пределов калибра")
                                     : r->messages.front();
    return c;
  }
  const int sizeDecimals = copy.decimals + 2;
  double lo = INFINITY, hi = -INFINITY;
  const auto widen = [&](double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const CalibreSide& s = copy.sides[i];
    const CalibreSideResult& o = r->sides[i];
    if (!s.active) continue;
    CalibreChartSide side;
    side.sideNo = static_cast<int>(i) + 1;
    side.limit = {std::string(CalibreSideCode(side.sideNo)), s.limit, true};
    side.code = o.code;
    widen(s.limit);
    for (const CalibrePart& p : s.parts) {
      // A probability not strictly inside (0, 1) is flagged atEnd, since the clamped scale draws
      // it at an end.
      const bool atEnd = !(p.probability > 0 && p.probability < 1);
      side.points.push_back({p.reference, p.probability, CalibreScaleZ(p.probability), atEnd});
      widen(p.reference);
    }
    // A degenerate fit gets no curve, marks or texts; only its points and limit are shown.
    if (!o.degenerate) {
      // The fit is a straight line on the probability scale, size = x50 + sigma·z, drawn between
      // the axis ends: x50 10.00 and sigma 0.01 at z = -3 give 9.97.
      side.curve = {{o.x50 + o.sigma * c.y.min, c.y.min}, {o.x50 + o.sigma * c.y.max, c.y.max}};
      side.marks = {{"(P=0.5%)", o.x005, FormatTrimmed(o.x005, sizeDecimals), 0.005, CalibreScaleZ(0.005)},
                    {"(P=50%)", o.x50, FormatTrimmed(o.x50, sizeDecimals), 0.5, 0.0},
                    {"(P=99.5%)", o.x995, FormatTrimmed(o.x995, sizeDecimals), 0.995, CalibreScaleZ(0.995)}};
      for (const CalibreChartMark& m : side.marks) widen(m.size);
      side.biasText = Tr(lang, "Смещение = ") + FormatTrimmed(o.bias, sizeDecimals);
      side.evText = "EV = " + FormatTrimmed(o.repeatability, sizeDecimals);
    }
    c.sides.push_back(std::move(side));
  }
  // With no finite size at all, the axis is 0 .. 1.
  if (!(hi >= lo)) {
    lo = 0;
    hi = 1;
  }
  // A span is padded by a twentieth, so 10 .. 12 becomes 9.9 .. 12.1. A single size is padded by 5
  // % of its magnitude, at least 0.001, so 20 gives 19 .. 21.
  const double pad = hi > lo ? (hi - lo) / 20 : std::max(std::fabs(lo) * 0.05, 0.001);
  c.x.min = lo - pad;
  c.x.max = hi + pad;
  // An unusable axis drops the sides so that nothing half-built is written.
  if (!MakeUsableAxis(c.x)) {
    c.sides.clear();
    c.areaText = ChartValuesTooLargeText(lang);
    return c;
  }
  // The conclusion is always computed so that favourable is set, but its lines are kept only with
  // the option on and room in the area.
  const std::vector<std::string> lines = Conclusion(c.sides, c.favourable, lang);
  if (options.Flag(MsaFlag::Conclusion) && ConclusionHasRoom(areaWidth, areaHeight)) c.conclusion = lines;
  return c;
}

void WriteChartJson(JsonWriter& w, const CalibreChart& c) {
  w.Field("title", c.title);
  WriteAreaText(w, c.areaText);
  if (!c.areaText.empty()) return;
  WriteKindAxes(w, c.x, c.y);
  w.Key("probabilityScale");
  w.BeginObject();
  w.Field("paper", c.paper);
  w.Field("grid", c.grid);
  w.Key("marks");
  w.BeginArray();
  for (const double p : CalibreScaleMarks()) {
    w.BeginObject();
    w.Field("p", p);
    w.Field("z", CalibreScaleZ(p));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  std::vector<KindChartLimit> limits;
  for (const CalibreChartSide& s : c.sides) limits.push_back(s.limit);
  WriteKindLimits(w, limits);
  w.Key("series");
  w.BeginArray();
  for (const CalibreChartSide& s : c.sides) {
    w.BeginObject();
    w.Field("name", s.limit.name);
    w.Field("kind", "calibre");
    w.Field("side", s.sideNo);
    w.Field("code", s.code);
    w.Key("points");
    w.BeginArray();
    // Parts are numbered from 1 within each side.
    int part = 0;
    for (const CalibreChartPoint& p : s.points) {
      w.BeginObject();
      w.Field("part", ++part);
      w.Field("reference", p.reference);
      w.Field("value", p.p);
      w.Field("z", p.z);
      w.Field("atEnd", p.atEnd);
      w.EndObject();
    }
    w.EndArray();
    w.Key("curve");
    w.BeginArray();
    for (const KindChartPoint& pt : s.curve) {
      w.BeginObject();
      w.Field("size", pt.x);
      w.Field("z", pt.y);
      w.EndObject();
    }
    w.EndArray();
    w.Key("marks");
    w.BeginArray();
    for (const CalibreChartMark& m : s.marks) {
      w.BeginObject();
      w.Field("label", m.label);
      w.Field("size", m.size);
      w.Field("sizeText", m.sizeText);
      w.Field("p", m.p);
      w.EndObject();
    }
    w.EndArray();
    w.Field("biasText", s.biasText);
    w.Field("evText", s.evText);
    w.EndObject();
  }
  w.EndArray();
  w.Field("ok", c.favourable);
  WriteStringArray(w, "conclusion", c.conclusion);
}

}  // namespace mv::msa
