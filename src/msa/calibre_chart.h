#pragma once
// The performance curve of a calibre study: per side in use the parts' probabilities of
// acceptance on a normal-probability scale, the fitted line Size(z), the sizes at P = 0.5 %,
// 50 % and 99.5 %, the limit, the bias and the repeatability; the conclusion under the chart.

#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/text.h"
#include "msa/kind_chart_parts.h"
#include "msa/msa_chart_options.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection_Calibr;
}  // namespace mv

namespace mv::msa {

// The normal-probability scale: a probability is placed at its standard normal quantile, and the
// scale runs from the quantile of 0.0001 to that of 0.9999.
inline constexpr double kCalibreScaleLowP = 0.0001;
inline constexpr double kCalibreScaleHighP = 0.9999;
// z of p on the scale, p clamped to 0.0001 .. 0.9999 (so P = 0 and P = 1 sit at its ends).
double CalibreScaleZ(double p);
// The labelled marks: 0.0001, 0.01, 0.1, 0.2, 0.3, 0.7, 0.9, 0.99, 0.9999.
const std::vector<double>& CalibreScaleMarks();
// The rulings of the probability paper (option 543): the marks and the steps between them.
const std::vector<double>& CalibrePaperRulings();

struct CalibreChartPoint {
  double reference = 0;
  double p = 0;  // the adjusted probability of acceptance
  double z = 0;  // its place on the scale
  bool atEnd = false;  // P = 0 or 1: drawn at the scale's end, not part of the fit
};

struct CalibreChartMark {
  std::string label;  // "(P=0.5%)", "(P=50%)", "(P=99.5%)"
  double size = 0;
  std::string sizeText;  // decimals + 2, trimmed
  double p = 0;
  double z = 0;
};

struct CalibreChartSide {
  int sideNo = 1;
  KindChartLimit limit;  // "LSL" / "USL"
  std::vector<CalibreChartPoint> points;
  // The fitted line from the bottom to the top of the scale, as (size, z); empty when the side's
  // points have no trend (nothing was fitted).
  std::vector<KindChartPoint> curve;
  std::vector<CalibreChartMark> marks;
  std::string biasText;  // "Смещение = " + bias (decimals + 2, trimmed)
  std::string evText;    // "EV = " + repeatability (decimals + 2, trimmed)
  int code = 0;          // 3 acceptable, 5 significant bias, 2 not judged
};

struct CalibreChart {
  Lang lang = Lang::Ru;
  std::string title;     // "Кривая пригодности калибра"
  std::string areaText;  // the check's message when the study could not be computed
  KindChartAxis x;       // "Размер детали"
  KindChartAxis y;       // "Вероятность принятия (P)", min/max the scale's ends as z
  bool paper = false;    // option 543: the probability paper's rulings
  bool grid = false;     // option 544: the coordinate grid
  std::vector<CalibreChartSide> sides;  // the sides in use
  bool favourable = false;              // no side in use has a significant bias (or goes unjudged)
  std::vector<std::string> conclusion;
};

CalibreChart BuildCalibreChart(const TDatasetMSA& dataset, const TMSAInspection_Calibr& study,
                               const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight);

void WriteChartJson(JsonWriter& w, const CalibreChart& chart);

}  // namespace mv::msa
