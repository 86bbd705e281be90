/*
 * Computes a type 1 gauge study from a list of measurements and turns the result into texts and
 * table rows. The dataset overload checks the parameter, the block and the tolerance. It then
 * counts the points in analysis, extracts the analysed values and hands them to the span overload,
 * which does all the arithmetic. Each refusal yields a study with computed false and the refusal
 * text, and the text functions return that text instead of figures. The formatting functions only
 * read a finished study and never change it.
 */
#include "analysis/type1_study.h"

#include <specialfunctions.h>

#include <algorithm>
#include <cmath>

#include "analysis/data_set.h"
#include "analysis/extended_capability.h"
#include "analysis/histogram_data.h"
#include "analysis/sample_selection.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// The settings are kept even on refusal, so a refused study still shows what was asked for.
Type1Study Refused(std::string_view why, const Type1Settings& settings) {
  Type1Study s;
  s.settings = settings;
  s.refusal = std::string(why);
  return s;
}

// t(0.975; df) and the two-sided p of t, exact for every df (the shared table stops at 100).
// ALGLIB reports a domain error by an exception; df >= 1 and a finite t are inside its domain.
bool StudentFigures(int df, double t, double& critical, double& p) {
  try {
    critical = alglib::invstudenttdistribution(df, 0.975);
    p = 2 * alglib::studenttdistribution(df, -std::fabs(t));
  } catch (...) {
    return false;
  }
  // Keeps p within [0, 1] whatever the library's rounding gives at the tails.
  p = std::clamp(p, 0.0, 1.0);
  // The test counts as computed only when the critical value is a finite number.
  return std::isfinite(critical);
}

}  // namespace

// The checks run in order (reference, K, L, tolerance, count) and the first that fails gives the
// refusal. The tolerance check also refuses widths that overflow: lsl = -1e308 and usl = 1e308
// give usl - lsl = inf.
Type1Study ComputeType1Study(std::span<const double> values, double lsl, double usl, const Type1Settings& settings) {
  if (!std::isfinite(settings.reference)) return Refused(kType1BadReference, settings);
  if (!std::isfinite(settings.k) || settings.k <= 0 || settings.k > 100) return Refused(kType1BadK, settings);
  if (!std::isfinite(settings.l) || settings.l <= 0) return Refused(kType1BadL, settings);
  if (!std::isfinite(lsl) || !std::isfinite(usl) || !(usl > lsl) || !std::isfinite(usl - lsl))
    return Refused(kType1NoTolerance, settings);
  // At least two values are needed because s divides by n - 1.
  if (values.size() < kType1MinCount) return Refused(kType1TooFew, settings);

  Type1Study s;
  s.settings = settings;
  s.lsl = lsl;
  s.usl = usl;
  s.tolerance = usl - lsl;
  s.values.assign(values.begin(), values.end());
  s.count = static_cast<std::uint32_t>(values.size());
  // Below 25 values the figures are still computed; Type1CountWarning reads this flag.
  s.fewValues = s.count < kType1RecommendedCount;

  // Two passes: the deviations from the mean keep s exact for values far from zero.
  const double n = static_cast<double>(s.count);
  double sum = 0;
  // values[0] exists because the count was checked to be at least 2.
  s.minimum = s.maximum = values[0];
  for (const double v : values) {
    sum += v;
    s.minimum = std::min(s.minimum, v);
    s.maximum = std::max(s.maximum, v);
  }
  s.mean = sum / n;
  double squares = 0;
  for (const double v : values) squares += (v - s.mean) * (v - s.mean);
  s.stdDev = std::sqrt(squares / (n - 1));
  // Equal values may differ from their mean by the last bit of the sum.
  if (s.maximum == s.minimum) {
    s.mean = s.minimum;
    s.stdDev = 0;
  }
  s.bias = s.mean - settings.reference;
  const double absBias = std::fabs(s.bias);
  const double l = settings.l, k = settings.k;

  // Set even when the test is not computed, since the JSON writes it in every case.
  s.degreesOfFreedom = static_cast<int>(s.count) - 1;
  if (s.stdDev > 0) {
    // For example, n = 25, s = 0.002 and bias = 0.001 give s/√n = 0.0004 and t = 2.5. That is
    // above t(0.975; 24) ≈ 2.064, so the bias is significant.
    s.t = s.bias / (s.stdDev / std::sqrt(n));
    s.testComputed = std::isfinite(s.t) && StudentFigures(s.degreesOfFreedom, s.t, s.tCritical, s.pValue);
    if (s.testComputed) s.biasSignificant = std::fabs(s.t) > s.tCritical;

    // With K = 20, T = 0.1, L = 6, s = 0.002 and |bias| = 0.001: Cg = 0.02 / 0.012 ≈ 1.67 and Cgk
    // = (0.01 − 0.001) / 0.006 = 1.5, so the gauge is capable.
    s.cg = (k / 100 * s.tolerance) / (l * s.stdDev);
    s.cgk = (k / 200 * s.tolerance - absBias) / (l / 2 * s.stdDev);
    // An index that is not finite leaves both indices uncomputed, and capable stays false.
    s.indicesComputed = std::isfinite(s.cg) && std::isfinite(s.cgk);
    s.capable = s.indicesComputed && s.cg >= kType1CapableIndex && s.cgk >= kType1CapableIndex;
  }
  // Each index formula is solved for T at 1.33 and the larger T is taken. With the figures above:
  // 1.33·6·0.002·100/20 = 0.0798 and (1.33·3·0.002 + 0.001)·200/20 = 0.0898, so 0.0898. With s = 0
  // only the bias term remains.
  s.minTolerance = std::max(kType1CapableIndex * l * s.stdDev * 100 / k,
                            (kType1CapableIndex * l / 2 * s.stdDev + absBias) * 200 / k);
  // The lines are centred on the reference, not on the mean. For example, reference 10 and T = 0.1
  // give 9.99 and 10.01.
  s.runLower = settings.reference - kType1RunChartShare * s.tolerance;
  s.runUpper = settings.reference + kType1RunChartShare * s.tolerance;

  // Only these figures can refuse the whole study; t and the indices are covered by their own
  // flags.
  if (!AllFinite({s.mean, s.stdDev, s.bias, s.minTolerance, s.runLower, s.runUpper}))
    return Refused(kValuesTooLarge, settings);
  s.computed = true;
  return s;
}

// The refusals come in order: parameter not quantitative, then no block, then no two-sided
// tolerance, then too few points.
Type1Study ComputeType1Study(const TDatasetSPC& dataset, int parameter, int block, const Type1Settings& settings) {
  const TSPCParameter* param = dataset.Parameter(parameter);
  if (!param || param->kind != DataKind::Var) return Refused(kType1NotQuantitative, settings);
  const TSPCBlock* b = dataset.Block(block);
  if (!b || b->kind != DataKind::Var) return Refused(kType1NoBlock, settings);
  const auto lsl = param->Lsl();
  const auto usl = param->Usl();
  if (!lsl || !usl) return Refused(kType1NoTolerance, settings);

  SampleSelection selection;
  selection.dataset = &dataset;
  selection.blocks = {block};
  // A block without points in analysis is refused here, before the extraction would speak of a
  // histogram that nobody asked for.
  std::int64_t points = 0;
  // Sums the points in analysis of active samples only, so a block with too few of them is refused
  // without running the extraction.
  ForEachSelectedSample(selection, [&](int, const TSPCBlock&, int, const TSPCSample& sample) {
    if (sample.IsActive()) points += sample.countedPoints;
  });
  if (points < kType1MinCount) return Refused(kType1TooFew, settings);
  CDataSet data;
  HistoExtract extract;
  // A failed extraction is reported as too few measurements as well.
  if (!ExtractHistogramData(selection, parameter, data, extract)) return Refused(kType1TooFew, settings);
  const AnalysedValues analysed = CollectAnalysedValues(data);
  return ComputeType1Study(analysed.values, *lsl, *usl, settings);
}

// A refusal is returned as its text stands, whatever lang is.
std::string Type1VerdictText(const Type1Study& s, Lang lang) {
  const bool ru = lang == Lang::Ru;
  if (!s.computed) return s.refusal;
  if (!s.indicesComputed) {
    return ru ? "Индексы Cg и Cgk не рассчитаны: все измерения одинаковы (разрешения средства измерений "
                "недостаточно, чтобы увидеть разброс)"
              : "Cg and Cgk not computed: every measurement is the same (the gauge's resolution cannot show "
                "its spread)";
  }
  const std::string limit = FormatFixed(kType1CapableIndex, 2);
  const auto part = [&](std::string_view name, double value) {
    // The relation sign compares the unrounded value with 1.33, the same test that sets capable.
    return std::string(name) + " = " + FormatFixed(value, 2) + (value >= kType1CapableIndex ? " ≥ " : " < ") + limit;
  };
  const std::string figures = part("Cg", s.cg) + ", " + part("Cgk", s.cgk);
  if (s.capable) return (ru ? "Средство измерений пригодно: " : "The gauge is capable: ") + figures;
  return (ru ? "Средство измерений непригодно: " : "The gauge is not capable: ") + figures;
}

std::string Type1BiasText(const Type1Study& s, Lang lang) {
  const bool ru = lang == Lang::Ru;
  if (!s.computed) return s.refusal;
  // Without the test, a bias of exactly zero is stated as such; any other bias gets the not-tested
  // message.
  if (!s.testComputed) {
    if (s.bias == 0) return ru ? "Систематическая погрешность равна нулю" : "The bias is zero";
    return ru ? "Значимость систематической погрешности не проверена: стандартное отклонение равно нулю"
              : "The bias was not tested: the standard deviation is zero";
  }
  const std::string figures = "|t| = " + FormatFixed(std::fabs(s.t), 3) + (s.biasSignificant ? " > " : " ≤ ") +
                              FormatFixed(s.tCritical, 3) + ", p " + Type1PValueText(s.pValue, true);
  if (s.biasSignificant)
    return (ru ? "Систематическая погрешность значима (" : "The bias is significant (") + figures + ")";
  return (ru ? "Систематическая погрешность незначима (" : "The bias is not significant (") + figures + ")";
}

std::string Type1PValueText(double p, bool withRelation) {
  // The relation is built into this text, so with withRelation it reads "p < 0.0001". For example,
  // p = 0.0123 gives "p = 0.0123".
  if (p < 0.0001) return "< 0.0001";
  return (withRelation ? "= " : "") + FormatFixed(p, 4);
}

std::vector<Type1FigureRow> Type1FigureRows(const Type1Study& s, int decimals, std::string_view unit,
                                            Lang lang) {
  const bool ru = lang == Lang::Ru;
  // A non-empty unit is appended after one space; an empty unit adds nothing.
  const std::string after = unit.empty() ? std::string() : " " + std::string(unit);
  const auto value = [&](double x) { return FormatFixed(x, decimals) + after; };
  // Statistics get two more decimals than readings. For example, with decimals 3, s shows five.
  const auto measure = [&](double x) { return FormatFixed(x, decimals + 2) + after; };
  const std::string none = ru ? "не рассчитан" : "not computed";
  // Rows of the test and of the indices show "not computed" when their flags are false; the
  // smallest tolerance is always shown.
  const auto test = [&](std::string text) { return s.testComputed ? text : none; };
  const auto index = [&](double x) { return s.indicesComputed ? FormatFixed(x, 2) : none; };
  return {
      {ru ? "Число измерений n" : "Number of measurements n", std::to_string(s.count)},
      {ru ? "Среднее" : "Mean", measure(s.mean)},
      {ru ? "Стандартное отклонение s" : "Standard deviation s", measure(s.stdDev)},
      {ru ? "Минимум - максимум" : "Minimum - maximum", value(s.minimum) + " - " + value(s.maximum)},
      {ru ? "Ширина допуска T" : "Tolerance width T", value(s.tolerance)},
      {ru ? "Систематическая погрешность (среднее - опорное значение)" : "Bias (mean - reference value)",
       measure(s.bias)},
      {ru ? "Статистика t" : "t statistic", test(FormatFixed(s.t, 3))},
      {ru ? "Критическое значение t (α = 0.05)" : "Critical t (α = 0.05)", test(FormatFixed(s.tCritical, 3))},
      {ru ? "Уровень значимости p" : "p value", test(Type1PValueText(s.pValue))},
      {"Cg", index(s.cg)},
      {"Cgk", index(s.cgk)},
      {ru ? "Наименьший допуск для Cg и Cgk ≥ 1.33" : "Smallest tolerance for Cg and Cgk ≥ 1.33",
       measure(s.minTolerance)},
      {ru ? "Границы опорное значение ± 0.1·T" : "Lines reference value ± 0.1·T",
       value(s.runLower) + " - " + value(s.runUpper)},
  };
}

std::string Type1CountWarning(const Type1Study& s, Lang lang) {
  // Empty for a refused study or for 25 values or more, so a caller can test for emptiness alone.
  if (!s.computed || !s.fewValues) return {};
  const std::string n = std::to_string(s.count);
  return lang == Lang::Ru
             ? "Измерений меньше 25 (n = " + n + "): оценки ненадежны, рекомендуется 25–50 измерений"
             : "Fewer than 25 measurements (n = " + n + "): the estimates are unreliable; 25 to 50 are advised";
}

}  // namespace mv
