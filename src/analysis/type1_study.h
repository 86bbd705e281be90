#pragma once
// The type 1 gauge study: one reference part of known value measured repeatedly with one gauge,
// before the gauge joins a GRR study. The measurements are the analysed values of one
// parameter in one block of an SPC dataset; the study is computed, never stored.
//
//   Cg  = (K/100 · T) / (L · s)
//   Cgk = (K/200 · T − |x̄ − x_ref|) / (L/2 · s)
//
// T the width of the parameter's two-sided tolerance, s the standard deviation (n − 1) of the
// measurements, K the share of the tolerance the gauge may use (20 % by default) and L the
// number of standard deviations that spread covers (6 by default; 15 % and 4 is the other
// common pair). The bias x̄ − x_ref is tested against 0 by Student's t at α = 0.05. The gauge
// is capable when both indices reach 1.33.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace mv {

class TDatasetSPC;

// The index both Cg and Cgk must reach.
inline constexpr double kType1CapableIndex = 1.33;
// Fewer measurements than this still give figures, with a warning.
inline constexpr std::uint32_t kType1RecommendedCount = 25;
// The fewest measurements that give a standard deviation.
inline constexpr std::uint32_t kType1MinCount = 2;
// The run chart's lines beside the reference: x_ref ± this share of T.
inline constexpr double kType1RunChartShare = 0.1;

struct Type1Settings {
  double reference = 0;  // x_ref, the reference part's known value
  double k = 20;         // percent of the tolerance, 0 < K <= 100
  double l = 6;          // standard deviations, L > 0
};

struct Type1Study {
  bool computed = false;
  std::string refusal;  // why there are no figures (the system's text), when not computed

  Type1Settings settings;
  double lsl = 0, usl = 0;
  double tolerance = 0;  // T = USL − LSL
  std::vector<double> values;  // the measurements in their order (the run chart's points)

  std::uint32_t count = 0;  // n
  bool fewValues = false;   // n < 25
  double mean = 0;
  double stdDev = 0;  // s, n − 1
  double minimum = 0, maximum = 0;

  double bias = 0;  // x̄ − x_ref
  // The t test of the bias (H0: bias = 0), two-sided at α = 0.05; computed when s > 0.
  bool testComputed = false;
  int degreesOfFreedom = 0;  // n − 1
  double t = 0;              // bias / (s / √n)
  double tCritical = 0;      // t(0.975; n − 1)
  double pValue = 0;
  bool biasSignificant = false;

  // The indices need s > 0: measurements that are all equal give none (the gauge's resolution
  // cannot show its spread).
  bool indicesComputed = false;
  double cg = 0, cgk = 0;
  bool capable = false;       // Cg >= 1.33 and Cgk >= 1.33
  double minTolerance = 0;    // the smallest T with Cg and Cgk at 1.33; 0 when s = 0 and bias = 0

  // The run chart's reference lines.
  double runLower = 0, runUpper = 0;  // x_ref ∓ 0.1·T
};

// The study of `values` against a tolerance [lsl, usl]. Refused (computed false, refusal set)
// when the tolerance is not two-sided with usl > lsl, the settings are out of range or not
// finite, there are fewer than two values, or the figures are not finite numbers.
Type1Study ComputeType1Study(std::span<const double> values, double lsl, double usl, const Type1Settings& settings);

// The study over the analysed values of parameter `parameter` in block `block` (positions). The
// parameter must be quantitative and have a two-sided tolerance; the block must exist and hold
// quantitative data. A selection without values shows the extraction's message window.
Type1Study ComputeType1Study(const TDatasetSPC& dataset, int parameter, int block, const Type1Settings& settings);

// The refusals.
inline constexpr std::string_view kType1NoTolerance =
    "Для исследования средства измерений типа 1 у параметра должен быть задан двусторонний допуск";
inline constexpr std::string_view kType1TooFew = "Для расчета необходимо не менее 2 измерений";
inline constexpr std::string_view kType1BadK = "Доля допуска K должна быть больше 0 и не больше 100 %";
inline constexpr std::string_view kType1BadL = "Число стандартных отклонений L должно быть больше 0";
inline constexpr std::string_view kType1BadReference = "Опорное значение указано неверно";
inline constexpr std::string_view kType1NotQuantitative =
    "Исследование средства измерений типа 1 выполняется для параметров количественных данных";
inline constexpr std::string_view kType1NoBlock = "Блок количественных данных не найден";

// The conclusion: capable or not with the indices, or why there are no indices.
std::string Type1VerdictText(const Type1Study& study, Lang lang = Lang::Ru);
// The bias test's conclusion: significant or not, with t, the critical value and p.
std::string Type1BiasText(const Type1Study& study, Lang lang = Lang::Ru);
// p with four decimals, "< 0.0001" below that; withRelation puts "= " before a number.
std::string Type1PValueText(double p, bool withRelation = false);
// One line of the table of figures: its label and its value as the report and the window show it.
struct Type1FigureRow {
  std::string label;
  std::string value;
};
// n, mean, s, minimum - maximum, T, bias, t, critical t, p, Cg, Cgk, the smallest tolerance and the
// run chart's lines. Readings, the tolerance and the lines have the parameter's `decimals`; the
// statistics two more, so a spread below the readings' resolution still shows; `unit` (may be
// empty) follows every value in the parameter's units.
std::vector<Type1FigureRow> Type1FigureRows(const Type1Study& study, int decimals, std::string_view unit,
                                            Lang lang = Lang::Ru);
// The warning of fewer than 25 measurements; empty when there are enough.
std::string Type1CountWarning(const Type1Study& study, Lang lang = Lang::Ru);

}  // namespace mv
