#pragma once
// The chart of a bias study: the histogram of the measured values (the SPC histogram's binning
// and look under the bias options), the reference and mean lines with the bias between them,
// the 95 % interval of the mean, the tolerance limits and the box plot. Everything a user reads
// apart from pixels; src/render draws it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/histogram.h"
#include "analysis/histogram_options.h"
#include "core/json_writer.h"
#include "core/text.h"
#include "msa/kind_chart_parts.h"
#include "msa/msa_chart_options.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection_Bias;
}  // namespace mv

namespace mv::msa {

inline constexpr const char* kBiasReferenceLabel = "Опорное значение";
inline constexpr const char* kBiasMeanLabel = "Среднее значение";

struct BiasChart {
  Lang lang = Lang::Ru;
  std::string title;     // "Грaфик смещения" (a Latin "a"); English "Bias chart"
  std::string areaText;  // not empty: the chart cannot be drawn and the area says this alone
  int decimals = 3;
  std::string units;
  std::vector<double> values;  // the measured values, in entry order
  // The SPC histogram of the values and the look it is drawn with (bars, numbers, counts, bounds,
  // 3D, density curve, box plot) as the bias options set it.
  THistogram histogram;
  HistogramOptions look;
  std::array<std::uint32_t, 4> columnColours{};  // 0x00BBGGRR, cycled over the columns
  KindChartLimit reference;  // "Опорное значение" (blue)
  KindChartLimit mean;       // "Среднее значение" (green)
  double bias = 0;
  std::string biasText;  // "Смещение = " + bias (decimals + 3, trimmed)
  // The 95 % interval of the mean (reference + the bias interval), with option 501 once computed.
  bool meanInterval = false;
  double intervalLow = 0, intervalHigh = 0;
  // LSL and USL in red with option 499 (`exists` false when the parameter lacks one).
  bool toleranceShown = false;
  KindChartLimit lsl, usl;
  // Values across (spanning the bins, the reference, the interval and the shown limits, with a
  // margin), counts up (0 .. the count the top of the plot stands for).
  KindChartAxis x, y;
  std::vector<std::string> warnings;  // what the computation said (fewer than 10 values...)
};

// Builds the chart of the study under the options (the computation runs on a copy of the study).
BiasChart BuildBiasChart(const TDatasetMSA& dataset, const TMSAInspection_Bias& study, const MsaChartOptions& options,
                         Lang lang, int areaWidth, int areaHeight);

void WriteChartJson(JsonWriter& w, const BiasChart& chart);

}  // namespace mv::msa
