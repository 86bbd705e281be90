#pragma once
// The three charts of a gauge R&R study as plain data: the average chart, the range chart and
// the normalized histogram of deviations. A model holds everything a user reads apart from
// pixels (limits and whether they exist, the points with their beyond marks, counts, the
// verdict, coinciding-data marks, the per-operator histograms and their figures, the bar panel,
// the operator table, warnings and the conclusion); the painters in src/render only place it.
//
// A model runs the study's computation itself (strict off) on a copy of the study, so building
// a chart never changes the dataset.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/box_plot.h"
#include "core/text.h"
#include "msa/msa_chart_kind.h"
#include "msa/msa_chart_options.h"

namespace mv {
class JsonWriter;
class TDatasetMSA;
class TMSAInspection_GRR;
}  // namespace mv

namespace mv::msa {

// The operators' colours, 0xRRGGBB, by operator number 1..12; numbers above 12 take the twelfth
// and numbers below 1 the first. Models, painters and legends all take them from here.
// Red is left out: it marks the points beyond the limits.
inline constexpr std::array<std::uint32_t, 12> kGrrOperatorPalette = {
    0x1F5FBF, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0x17BECF,
    0xE377C2, 0xBCBD22, 0x7F7F7F, 0x003F5C, 0x6B8E23, 0x000000};
std::uint32_t GrrOperatorColour(int operatorNumber);

// The texts a chart area shows instead of a chart (their English forms are in the catalogue).
inline constexpr std::string_view kGrrNoChartText =
    "Недостаточно данных для построения графика. \r\n1. Необходимо наличие не менее 2 активных контролеров с "
    "заполненными данными. \r\n2. Количество измерений (произведение числа контролеров и числа образцов) должно "
    "быть более 15";
inline constexpr std::string_view kGrrRangeNeedsTrialsText =
    "Для построения карты размахов необходимо не менее 2 попыток измерений";
inline constexpr std::string_view kGrrNoMemoryText = "Недостаточно памяти";
inline constexpr std::string_view kGrrNoRoomWarning =
    "Высота области графика недостаточна для отображения заключения - увеличьте размер окна приложения";
inline constexpr std::string_view kGrrReferenceMissingWarning =
    "В настройках графиков установлен режим расчета отклонений относительно ОПОРНЫХ значений образцов, однако не "
    "по всем образцам указаны опорные значения. Установлен режим расчета отклонений относительно СРЕДНИХ значений "
    "образцов";

// --- the rules, as functions of their inputs ---

struct GrrLimits {
  double lcl = 0, ucl = 0;
  bool lclExists = false, uclExists = false;
};
// The average chart's limits: grandMean ∓ A2(trials)·R̄ (both exist).
GrrLimits GrrAverageLimits(int trials, double grandMean, double avgRange);
// The range chart's limits for a subgroup size: LCL = D3·R̄ only above 6, UCL = D4·R̄ always.
GrrLimits GrrRangeLimits(int subgroupSize, double avgRange);

// outside × 100 / total rounded half to even; 0 without points.
int GrrBeyondPercent(int outside, int total);
// "53% точек за пределами контрольных границ (>=50%, достаточно)"; in English "... dots out of
// control limits ...". ok: pct > 49.
std::string GrrPercentLine(int pct, Lang lang);

// Which operators' plotted values coincide: values[k][i] is operator k's value at the i-th
// plotted part. Every operator starts marked; within a part each marked operator keeps its mark
// only when another operator marked at the start of that part has an equal value (1e-12); the
// parts are gone through in order and whole passes repeat until no mark changes. The marks are
// worth showing only when more than one operator keeps one.
std::vector<bool> GrrCoincidingMarks(const std::vector<std::vector<double>>& values);

// The lines the conclusion takes and whether the chart area has room for them: 5 for the average
// chart, 3 for the others, one more when the area is narrower than 1200 px, 3 when the average
// range is zero; room when the area is at least 150 px taller than those lines.
inline constexpr int kGrrConclusionLinePx = 16;
int GrrConclusionLines(MsaChartKind kind, bool avgRangeIsZero, int areaWidth);
bool GrrConclusionHasRoom(MsaChartKind kind, bool avgRangeIsZero, int areaWidth, int areaHeight);

// The conclusions ("контролер" or "фактор" is the operator word; in English "operator" or
// "factor").
std::string GrrAverageConclusion(bool avgRangeIsZero, int pct, int outside, int total, std::string_view word,
                                 Lang lang = Lang::Ru);
std::string GrrRangeConclusion(int outside, std::string_view word, Lang lang = Lang::Ru);

// --- the model ---

struct GrrChartPoint {
  int position = 0;  // 1-based among the active parts: the horizontal place
  int part = 0;      // 1-based part number of the study
  int op = 0;        // 1-based operator number of the study; 0 for a series of the parts
  double value = 0;
  bool beyond = false;
};

struct GrrChartSeries {
  std::string name;  // the legend text
  // "operator", "reference", "partMean", "partRange", "areaMin", "areaMax", "values"
  std::string kind;
  int op = 0;  // the operator's number (colour), 0 for a series of the parts
  std::uint32_t colour = 0;
  std::vector<GrrChartPoint> points;
  double average = 0;  // of the points
};

struct GrrChartLimit {
  std::string name;  // "LCL", "CL", "UCL", "LSL", "USL"
  double value = 0;
  bool exists = false;
};

struct GrrChartAxis {
  std::string caption;
  double min = 0, max = 1;
};

struct GrrHistogramBin {
  double lower = 0, upper = 0, density = 0;
};

// One chart operator's histogram of deviations.
struct GrrOperatorHistogram {
  int op = 0;
  std::string name;
  std::uint32_t colour = 0;
  std::vector<double> deviations;  // value − base, active parts × trials
  std::vector<GrrHistogramBin> bins;
  double meanDeviation = 0;
  double sigmaP = 0;  // standard deviation of all its deviations
  double sigmaC = 0;  // R̄a / d2*(trials, active parts); 0 with one trial
  bool normal = false;
  std::string normality;  // the verdict's text
  TBoxPlot boxPlot;
};

struct GrrChartBar {
  std::string label;
  double value = 0;    // % of TV
  std::string colour;  // "operator", "ev", "av", "good", "conditional", "bad"
  int op = 0;          // operator bars: the operator's number
};

struct GrrSpread {
  bool shown = false;
  double from = 0, to = 0;
  std::string label;
};

struct GrrOperatorTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

struct GrrChart {
  MsaChartKind kind = MsaChartKind::Average;
  Lang lang = Lang::Ru;
  std::string title;
  std::string subtitle;  // the study's name
  // What the chart area shows instead of a chart; empty when the chart is drawn.
  std::string areaText;
  std::string operatorWord;  // "контролер" or "фактор"; English "operator" or "factor"
  int decimals = 0;          // of the parameter: value labels
  bool valueLabels = false;
  bool legend = false;
  bool operatorLevels = false;  // a level line at each operator series' average
  GrrChartAxis x, y;
  std::vector<GrrChartLimit> limits;  // control charts: LCL, CL, UCL (+ LSL, USL when drawn)
  std::vector<GrrChartSeries> series;
  int partCount = 0;  // active parts: the horizontal places 1..partCount
  std::vector<int> partNumbers;  // their study numbers, by place
  // Control charts: total, outside, pct, ok; pct only with limits.
  int total = 0, outside = 0, pct = 0;
  bool ok = false;
  bool hasPercent = false;
  std::string percentLine;
  std::vector<std::string> coinciding;  // the marked operators' names, when more than one
  // Histogram.
  bool fromReference = false;  // deviations from the reference values (else from the part means)
  bool fullSigma = true;       // operator bars and table by sigma P (else sigma C)
  bool operatorHistograms = false, operatorCurves = false;
  GrrSourceView sourceView = GrrSourceView::None;
  std::vector<GrrOperatorHistogram> histograms;
  GrrSpread tvBand, grrSpread;
  std::vector<GrrChartBar> bars;
  double barScaleMax = 0;  // 0: no bar panel
  std::uint8_t resultCode = 0;
  // Both.
  GrrOperatorTable operatorTable;  // empty without the option
  std::vector<std::string> warnings;
  std::string conclusionText;           // the whole conclusion (CR LF between its lines)
  std::vector<std::string> conclusion;  // its lines, when shown (option and room)
};

// Builds chart `kind` (average, range or histogram) of the study. Another kind gives a model
// with the chart area's "Недостаточно данных для построения графика" text.
GrrChart BuildGrrChart(const TDatasetMSA& dataset, const TMSAInspection_GRR& study, MsaChartKind kind,
                       const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight);
inline GrrChart BuildGrrAverageChart(const TDatasetMSA& dataset, const TMSAInspection_GRR& study,
                                     const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  return BuildGrrChart(dataset, study, MsaChartKind::Average, options, lang, areaWidth, areaHeight);
}
inline GrrChart BuildGrrRangeChart(const TDatasetMSA& dataset, const TMSAInspection_GRR& study,
                                   const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  return BuildGrrChart(dataset, study, MsaChartKind::Range, options, lang, areaWidth, areaHeight);
}
inline GrrChart BuildGrrHistogramChart(const TDatasetMSA& dataset, const TMSAInspection_GRR& study,
                                       const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  return BuildGrrChart(dataset, study, MsaChartKind::Histogram, options, lang, areaWidth, areaHeight);
}

// The members of the chart's object (the caller writes "study" and "chart" first).
void WriteChartJson(JsonWriter& w, const GrrChart& chart);

}  // namespace mv::msa
