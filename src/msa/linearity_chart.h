#pragma once
// The chart of a linearity study: the part biases over the reference values with the regression
// line, its confidence band between consecutive active parts, the single deviations and the zero
// line; the equation and R² under the title and the conclusion under the chart.

#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/text.h"
#include "msa/kind_chart_parts.h"
#include "msa/msa_chart_options.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection_Linearity;
}  // namespace mv

namespace mv::msa {

// The band's fill (light green) and its edges and the regression line (blue), 0x00RRGGBB.
inline constexpr std::uint32_t kLinearityBandFill = 0xD5FFD5;  // RGB 213, 255, 213
inline constexpr std::uint32_t kLinearityLineColour = 0x0000FF;

struct LinearityChartPart {
  int slot = 0;  // 1-based position in the study
  double reference = 0;
  std::string label;  // the reference with decimals + 2, trimmed
  double bias = 0;
  double bandLow = 0, bandHigh = 0;
  bool biasInBand = false;  // the larger mark's style
  std::vector<double> deviations;  // every value - reference (the small marks)
};

struct LinearityChart {
  Lang lang = Lang::Ru;  // of the texts, the series names of the JSON and the legend
  std::string title;     // "Грaфик линейности" (a Latin "a")
  std::string subtitle;  // equation + "  R-Sq=" + R²
  std::string areaText;  // "Недостаточно данных для проверки линейности" after a failed computation
  KindChartAxis x;       // "Опорные значения"
  KindChartAxis y;       // "Смещение": [minBiasAll, maxBiasAll], 0.1 wider each side when equal
  bool zeroLine = false;  // 0 strictly inside the vertical range
  std::vector<LinearityChartPart> parts;  // the active parts, by reference
  // One quadrilateral per pair of consecutive active parts: (x1, low1), (x2, low2), (x2, high2),
  // (x1, high1).
  std::vector<std::vector<KindChartPoint>> band;
  KindChartPoint lineFrom, lineTo;  // the regression line, first to last active part
  bool bandHoldsZero = false;
  std::vector<std::string> conclusion;  // as written, one entry per CR LF line
};

LinearityChart BuildLinearityChart(const TDatasetMSA& dataset, const TMSAInspection_Linearity& study,
                                   const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight);

void WriteChartJson(JsonWriter& w, const LinearityChart& chart);

}  // namespace mv::msa
