/*
 * Builds the data for a GRR study's average chart, range chart and normalized deviation histogram,
 * and writes a built chart as JSON. BuildGrrChart recomputes the study on a copy and hands the
 * results to a Builder, which gathers the active parts and the active, complete operators and
 * fills one GrrChart in place. The steps run as Common, then ControlChart or Histogram, then
 * Table, then Conclusion; the later steps read the coinciding marks, histograms and conclusion
 * text left by the earlier ones. The free helpers compute the limits, the percentage beyond them,
 * the coinciding operators and the conclusion texts in Russian or English.
 */
#include "msa/grr_charts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/chart_constants.h"
#include "analysis/data_set.h"
#include "analysis/histogram.h"
#include "core/catalogue.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/kind_chart_parts.h"
#include "msa/msa_charts.h"
#include "msa/msa_tables.h"
#include "msa/uni_list.h"

namespace mv::msa {

// Operator numbers are 1-based and are clamped into the palette. Zero or a negative number takes
// the first colour, and a number past the palette's end takes the last. With 8 colours, operator
// 11 gets the 8th.
std::uint32_t GrrOperatorColour(int operatorNumber) {
  const int i = std::clamp(operatorNumber, 1, static_cast<int>(kGrrOperatorPalette.size()));
  return kGrrOperatorPalette[static_cast<std::size_t>(i - 1)];
}

GrrLimits GrrAverageLimits(int trials, double grandMean, double avgRange) {
  const double half = ConstA2(trials) * avgRange;
  return GrrLimits{grandMean - half, grandMean + half, true, true};
}

// The UCL is D4 × mean range. If D4 is 2.574 for a subgroup of 3 and the mean range is 0.2, the
// UCL is 0.5148 and there is no LCL.
GrrLimits GrrRangeLimits(int subgroupSize, double avgRange) {
  GrrLimits l;
  l.ucl = ConstD4(subgroupSize) * avgRange;
  l.uclExists = true;
  // D3 is 0 up to a subgroup of 6: such a chart has no lower limit at all.
  l.lclExists = subgroupSize > 6;
  if (l.lclExists) l.lcl = ConstD3(subgroupSize) * avgRange;
  return l;
}

int GrrBeyondPercent(int outside, int total) {
  if (total <= 0) return 0;
  // The share is rounded half to even, and a total of zero or less gives 0. For example, 7 of 20
  // gives 35, and 1 of 8 gives 12.5, which rounds to 12.
  return static_cast<int>(RoundHalfEven(static_cast<double>(outside) * 100.0 / total));
}

std::string GrrPercentLine(int pct, Lang lang) {
  // The percentage is an integer, so above 49 is the same as the 50% threshold the text names.
  const bool ok = pct > 49;
  if (lang == Lang::En) {
    // The English words are kept as the program has always written them.
    return std::to_string(pct) + "% dots out of control limits" + (ok ? " (>=50%, enouth)" : " (<50%,  not enouth)");
  }
  return std::to_string(pct) + "% точек за пределами контрольных границ" +
         (ok ? " (>=50%, достаточно)" : " (<50%, недостаточно)");
}

// Keeps the mark of each series only while some other still-marked series has the same value at
// every position. Positions are taken in turn, and any marked series with no marked partner at a
// position is unmarked. The passes repeat until one changes nothing, because unmarking a series
// can strand its partner at a position already passed. A series shorter than the longest loses its
// mark at positions it lacks, and a lone series is always unmarked. With A={1,2}, B={1,2} and
// C={1,3}, C drops at position 1 and the result is true, true, false. If every series is empty,
// all marks stay true.
std::vector<bool> GrrCoincidingMarks(const std::vector<std::vector<double>>& values) {
  const std::size_t n = values.size();
  std::vector<bool> marks(n, true);
  std::size_t places = 0;
  for (const auto& v : values) places = std::max(places, v.size());
  bool changed = true;
  while (changed) {
    changed = false;
    for (std::size_t i = 0; i < places; ++i) {
      const std::vector<bool> before = marks;  // the marks as they stood at the start of this part
      for (std::size_t k = 0; k < n; ++k) {
        if (!before[k]) continue;
        bool partner = false;
        for (std::size_t j = 0; j < n && !partner; ++j) {
          if (j == k || !before[j]) continue;
          partner = i < values[k].size() && i < values[j].size() && SameValue(values[k][i], values[j][i]);
        }
        if (!partner) {
          marks[k] = false;
          changed = true;
        }
      }
    }
  }
  return marks;
}

// An average chart with a zero mean range has only its short text, so it needs 3 lines. Otherwise
// an average chart needs 5 and a range chart 3, plus one more when the area is narrower than 1200.
// An average chart 1000 wide therefore needs 6 lines.
int GrrConclusionLines(MsaChartKind kind, bool avgRangeIsZero, int areaWidth) {
  if (kind == MsaChartKind::Average && avgRangeIsZero) return 3;
  return (kind == MsaChartKind::Average ? 5 : 3) + (areaWidth < 1200 ? 1 : 0);
}

bool GrrConclusionHasRoom(MsaChartKind kind, bool avgRangeIsZero, int areaWidth, int areaHeight) {
  // Room means the area's height can hold the line count at kGrrConclusionLinePx each, plus 150 to
  // spare for the chart itself.
  return areaHeight >= GrrConclusionLines(kind, avgRangeIsZero, areaWidth) * kGrrConclusionLinePx + 150;
}

// The word is the operator word, made plural by appending "s", "ам" or "ов". The "\r\n" places the
// ndc remark on a line of its own when the text is split.
std::string GrrAverageConclusion(bool avgRangeIsZero, int pct, int outside, int total, std::string_view word,
                                 Lang lang) {
  const std::string w(word);
  const bool ok = pct > 49;
  if (lang == Lang::En) {
    if (avgRangeIsZero) return "The average range of the " + w + "s is zero. The discrimination of the system cannot be judged";
    return "By the average chart the discrimination of the measurement system is " +
           std::string(ok ? "acceptable" : "unacceptable") + " - " + std::to_string(pct) +
           "% of the points lie beyond the control limits (" + std::to_string(outside) + " of " +
           std::to_string(total) + "), which " + (ok ? "meets" : "does not meet") +
           " the minimum of 50% (the share grows with more varied parts and with less spread of each " + w +
           " on each part; the width of the limits shows the system's sensitivity). \r\n" +
           "The final judgement of the discrimination rests on ndc";
  }
  if (avgRangeIsZero) {
    return "Средний размах по " + w + "ам - нулевой " + ". Разрешающую способность ИС оценить невозможно";
  }
  return "Согласно карте средних, разрешающая способность ИС " + std::string(ok ? "приемлема" : "неприемлема") +
         " - за пределами контрольных границ находится " + std::to_string(pct) + "% точек " + "(" +
         std::to_string(outside) + " из " + std::to_string(total) + ")" + ", что " + (ok ? "" : "не ") +
         "соответствует минимально необходимому уровню 50% " +
         "(эта доля будет тем выше, чем более разнообразными будут образцы, " +
         "и чем меньше будет разброс по каждому образцу у " + w + "ов; " +
         "ширина контрольных границ демонстрирует чувствительность ИС). " + "\r\n" +
         "Окончательный вывод о разрешающей способности ИС следует делать на основании значения ndc";
}

// A count of zero means the chart is in control. Otherwise the text gives the count; the Russian
// form has PluralRu choose one of three endings by that count.
std::string GrrRangeConclusion(int outside, std::string_view word, Lang lang) {
  const std::string w(word);
  if (lang == Lang::En) {
    if (outside == 0) {
      return "The range chart shows the measurement system in control - the ranges of every " + w +
             " on every part are within the limits";
    }
    return "The range chart has " + std::to_string(outside) + (outside == 1 ? " point" : " points") +
           " above the upper control limit. Clean the data of the parts or the " + w +
           "s that have such points (delete them or make them inactive)";
  }
  if (outside == 0) {
    return "Карта размахов показывает управляемое состояние ИС - размахи по каждому образцу у всех " + w +
           "ов в допустимых пределах";
  }
  return "Карта размахов содержит " + PluralRu(outside, " точ", "ку", "ки", "ек") +
         " выше верхней контрольной границы. Следует очистить данные либо от образцов, либо от " + w +
         "ов, у которых есть такие точки (удалить или сделать неактивными)";
}

namespace {

// Low and high ends of what an axis must hold.
struct Span {
  // A new span is empty (lo above hi) until its first finite value is added.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    // NaN and infinite values are ignored, so they can never stretch an axis.
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return lo > hi; }
};

// The span with a twentieth of its width to spare each way; a span of no height (one value, or
// every point equal) is widened so that the axis always has a height to divide by.
GrrChartAxis AxisOf(std::string caption, Span s) {
  // For a span of 9.8..10.2 (width 0.4), the axis runs 9.78..10.22. For a flat span at 5, the
  // padding is 0.25, so 4.75..5.25 becomes 4.725..5.275. For a flat span at 0, the padding is 1,
  // so the axis runs -1.1..1.1.
  if (s.Empty()) s = Span{0, 1};
  double width = s.hi - s.lo;
  if (width < kSameEpsilon * std::max(1.0, std::fabs(s.hi))) {
    const double pad = std::fabs(s.hi) > 0 ? std::fabs(s.hi) * 0.05 : 1.0;
    s.lo -= pad;
    s.hi += pad;
    width = s.hi - s.lo;
  }
  return GrrChartAxis{std::move(caption), s.lo - width * 0.05, s.hi + width * 0.05};
}

// Holds references to its inputs and to the chart it fills, so it must not outlive them. Indices k
// into m_ops address both m_d.operators and m_r.operators.
class Builder {
 public:
  Builder(const TDatasetMSA& dataset, TMSAInspection_GRR& study, const GrrResults& r, const MsaChartOptions& options,
          GrrChart& c)
      : m_dataset(dataset), m_study(study), m_d(study.data), m_r(r), m_o(options), m_c(c) {
    // Trials and parts are capped at the fixed array sizes of TOperators, so every index into
    // values and partList stays in range.
    m_trials = std::min<int>(m_d.trials, TOperators::kMaxTrials);
    for (int p = 0; p < std::min<int>(m_d.parts, TOperators::kMaxParts); ++p) {
      if (m_d.partList[static_cast<std::size_t>(p)].active) m_parts.push_back(static_cast<std::size_t>(p));
    }
    for (std::size_t k = 0; k < m_d.operators.size() && k < r.operators.size(); ++k) {
      // An operator is charted only when it is active in the data and its result is marked
      // complete. Operators without a result entry are dropped.
      if (m_d.operators[k].active && r.operators[k].complete) m_ops.push_back(k);
    }
    // Under the 2nd edition grr and tv are 5.15-sigma spreads; the histogram compares sigmas.
    const double toSigma = r.edition == 2 && r.gostFactor > 0 ? r.gostFactor : 1.0;
    // Under the 2nd edition, a gostFactor of 5.15 and a grr of 0.515 give a sigma of 0.1.
    m_grrSigma = r.grr / toSigma;
    m_tvSigma = r.tv / toSigma;
  }

  // A chart needs at least one charted operator and one active part; otherwise BuildGrrChart shows
  // only the no-chart text.
  bool HasOperators() const { return !m_ops.empty() && !m_parts.empty(); }
  int Trials() const { return m_trials; }

  void Common() {
    m_c.decimals = m_r.decimals;
    m_c.valueLabels = m_o.Flag(MsaFlag::GrrValueLabels);
    m_c.legend = m_o.Flag(MsaFlag::GrrLegend);
    m_c.partCount = static_cast<int>(m_parts.size());
    // Part numbers are stored 1-based, matching the part field of each point.
    for (std::size_t p : m_parts) m_c.partNumbers.push_back(static_cast<int>(p) + 1);
    m_c.resultCode = m_r.code;
    // For example, 3 operators on 5 parts give 15 cells, which still draws the warning.
    if (m_r.cells <= 15) {
      m_c.warnings.push_back(Tr(m_c.lang, "Количество измерений (произведение числа контролеров на число образцов) должно быть "
                                  "более 15 (сейчас - ") +
                             std::to_string(m_r.cells) + ")");
    }
  }

  void ControlChart() {
    const bool average = m_c.kind == MsaChartKind::Average;
    // The parts sit at 1..n, and the half-slot at each end keeps the first and last points off the
    // frame.
    m_c.x = GrrChartAxis{Tr(m_c.lang, "Образцы"), 0.5, static_cast<double>(m_parts.size()) + 0.5};
    // With a zero mean range or fewer than 2 trials, no average limits are computed and no
    // percentage is shown.
    const bool zero = m_r.avgRangeIsZero || m_trials < 2;
    GrrLimits lim;
    double centre = 0;
    if (average) {
      centre = m_r.grandMean;
      if (!zero) lim = GrrAverageLimits(m_trials, m_r.grandMean, m_r.avgRange);
    } else {
      centre = m_r.avgRange;
      lim = GrrRangeLimits(m_trials, m_r.avgRange);
    }
    // The limits list is ordered LCL, CL, UCL; AverageOptions may append LSL and USL after them.
    m_c.limits = {{"LCL", lim.lcl, lim.lclExists}, {"CL", centre, true}, {"UCL", lim.ucl, lim.uclExists}};
    Span span;
    span.Add(centre);
    if (lim.lclExists) span.Add(lim.lcl);
    if (lim.uclExists) span.Add(lim.ucl);

    std::vector<std::vector<double>> plotted;
    for (std::size_t k : m_ops) {
      const GrrOperatorResult& o = m_r.operators[k];
      GrrChartSeries s{o.label, "operator", static_cast<int>(k) + 1, GrrOperatorColour(static_cast<int>(k) + 1), {}, 0};
      std::vector<double> values;
      double sum = 0;
      for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const std::size_t p = m_parts[i];
        const double v = average ? o.partMean[p] : o.partRange[p];
        // Only limits that exist count, and the comparisons are strict, so a point lying exactly
        // on a limit is inside.
        const bool beyond = (lim.lclExists && v < lim.lcl) || (lim.uclExists && v > lim.ucl);
        s.points.push_back(GrrChartPoint{static_cast<int>(i) + 1, static_cast<int>(p) + 1, s.op, v, beyond});
        values.push_back(v);
        sum += v;
        span.Add(v);
        // Total and outside accumulate over every operator × part point of the chart, not per
        // operator.
        ++m_c.total;
        if (beyond) ++m_c.outside;
      }
      // The series average is the mean of its plotted points, with the division guarded for a
      // series without points.
      s.average = GuardedDiv(sum, static_cast<double>(s.points.size()));
      plotted.push_back(std::move(values));
      m_c.series.push_back(std::move(s));
    }
    if (average) {
      m_c.hasPercent = !zero;
      m_c.pct = GrrBeyondPercent(m_c.outside, m_c.total);
      m_c.ok = m_c.pct > 49;
      if (m_c.hasPercent) m_c.percentLine = GrrPercentLine(m_c.pct, m_c.lang);
      m_c.operatorLevels = m_o.Flag(MsaFlag::GrrOperatorMeanLevels);
    } else {
      // A range chart is acceptable only when no range lies beyond its limits.
      m_c.ok = m_c.outside == 0;
      m_c.operatorLevels = m_o.Flag(MsaFlag::GrrOperatorRangeLevels);
    }
    // The plotted series are built in the order of m_ops, which is what lets Coinciding map each
    // mark back to an operator.
    Coinciding(plotted);

    if (average) {
      // The extra series and the tolerance limits are added before the axis is made, so they widen
      // the span it covers.
      AverageOptions(span);
      m_c.y = AxisOf("X", span);
      m_c.conclusionText = GrrAverageConclusion(zero, m_c.pct, m_c.outside, m_c.total, m_c.operatorWord, m_c.lang);
    } else {
      // The part-range series is added only when there is more than one active operator.
      if (m_o.Flag(MsaFlag::GrrPartRangeSeries) && m_r.activeOperators > 1) {
        m_c.series.push_back(PartSeries(Tr(m_c.lang, "Средний размах контролеров по образцам"),
                                        "partRange", [&](std::size_t p) { return m_r.parts[p].avgOperatorRange; }, span));
      }
      // Zero joins the span so the range axis reaches it; the clamp then trims the padding below
      // it. With ranges 0.1..0.5, the axis 0..0.525 comes from -0.025..0.525.
      span.Add(0);
      m_c.y = AxisOf("R", span);
      m_c.y.min = std::max(m_c.y.min, 0.0);  // ranges are never negative
      m_c.conclusionText = GrrRangeConclusion(m_c.outside, m_c.operatorWord, m_c.lang);
    }
    // Kept for Conclusion, which sizes the average chart's text by it.
    m_zeroRange = zero;
  }

  void Histogram() {
    const bool wantReference = m_o.Flag(MsaFlag::GrrDeviationsFromReference);
    const bool allReferences = AllPartsHaveReferences();
    if (wantReference && !allReferences) {
      m_c.warnings.push_back(Tr(m_c.lang, kGrrReferenceMissingWarning.data()));
    }
    // Deviations are taken from the reference values only when asked for and every part has one.
    // Otherwise the part means are used, and a missing reference only adds the warning.
    m_c.fromReference = wantReference && allReferences;
    m_c.fullSigma = m_o.Flag(MsaFlag::GrrFullSigma);
    m_c.operatorHistograms = m_o.Flag(MsaFlag::GrrOperatorHistograms);
    m_c.operatorCurves = m_o.Flag(MsaFlag::GrrOperatorCurves);
    m_c.sourceView = m_o.SourceView();
    m_c.x.caption = m_c.fromReference
                        ? Tr(m_c.lang, "Опорное значение образца")
                        : Tr(m_c.lang, "Среднее значение образца (по измерениям контролеров)");

    double half = 0;
    double top = 0;
    for (std::size_t k : m_ops) {
      const GrrOperatorResult& o = m_r.operators[k];
      GrrOperatorHistogram h;
      h.op = static_cast<int>(k) + 1;
      h.name = o.label;
      h.colour = GrrOperatorColour(h.op);
      CDataSet set;
      // Needs one slot per active part and trial. If the allocation fails, building stops, and
      // BuildGrrChart discards the half-built chart.
      const auto n = static_cast<std::int64_t>(m_parts.size()) * m_trials;
      if (!set.Allocate(n)) {
        m_noMemory = true;
        return;
      }
      for (std::size_t p : m_parts) {
        const double base = m_c.fromReference ? m_d.partList[p].reference : m_r.parts[p].mean;
        for (int t = 0; t < m_trials; ++t) {
          // Values are indexed [trial][part], and each deviation is taken from the same base for
          // every trial of a part.
          const double dev = m_d.operators[k].values[static_cast<std::size_t>(t)][p] - base;
          h.deviations.push_back(dev);
          (void)set.AddPoint(0, 0, 0, 0, true, true, dev);
        }
      }
      set.ComputeStatistics();
      THistogram figures;
      figures.Compute(set);
      for (const HistogramBin& b : figures.bins) h.bins.push_back(GrrHistogramBin{b.lower, b.upper, b.shareDensity});
      h.meanDeviation = set.mean;
      h.sigmaP = set.stdDev;
      h.sigmaC = SigmaC(o);
      h.normal = figures.normality.normal;
      h.normality = NormalityText(figures.normality, m_c.lang, false);
      h.boxPlot = figures.boxPlot;
      // Half is the largest distance from zero the axis must show: the outer bin ends and mean ± 3
      // sigma P. A mean of 0.01 with a sigma P of 0.02 reaches 0.07.
      if (!h.bins.empty()) half = std::max({half, std::fabs(h.bins.front().lower), std::fabs(h.bins.back().upper)});
      half = std::max({half, std::fabs(h.meanDeviation - 3 * h.sigmaP), std::fabs(h.meanDeviation + 3 * h.sigmaP)});
      // Top is the highest density actually drawn: the bins, if shown, and the normal curve's peak
      // when there is a curve with spread.
      if (m_c.operatorHistograms) top = std::max(top, figures.maxShareDensity);
      if (m_c.operatorCurves && h.sigmaP > 0) top = std::max(top, figures.normalPeakDensity);
      m_c.histograms.push_back(std::move(h));
    }

    // Codes 3 to 5 are the judged results, the same ones HistogramConclusion labels with the 10%
    // and 30% bands.
    const bool judged = m_r.code >= 3 && m_r.code <= 5;
    const bool tvAnalysis = m_o.Flag(MsaFlag::GrrTvAnalysis);
    const bool deviationAnalysis = m_o.Flag(MsaFlag::GrrDeviationAnalysis);
    if (judged) {
      // When the result is judged, the ±3 sigma GRR band always fits on the axis, and the TV band
      // fits only under TV analysis.
      half = std::max(half, 3 * m_grrSigma);
      if (tvAnalysis) half = std::max(half, 3 * m_tvSigma);
    }
    if (judged && tvAnalysis) {
      m_c.tvBand = GrrSpread{true, -3 * m_tvSigma, 3 * m_tvSigma, "TV  ( " + m_r.ValueText(20) + " )"};
      m_c.grrSpread = GrrSpread{true, -3 * m_grrSigma, 3 * m_grrSigma, "GRR = " + m_r.ValueText(23) + "% [TV]"};
    }
    // An unusable or near-zero half falls back to 1. The axis then spreads 5% wider each way, so a
    // half of 0.07 gives ±0.0735.
    if (!std::isfinite(half) || half < kSameEpsilon) half = 1;
    m_c.x.min = -half * 1.05;
    m_c.x.max = half * 1.05;
    // An empty or non-finite height falls back to 1, and the y axis gets 10% of headroom.
    if (!std::isfinite(top) || top <= 0) top = 1;
    m_c.y = GrrChartAxis{"", 0, top * 1.1};

    // The bars are each operator's share of TV sigma, followed by EV, AV and GRR; the GRR bar's
    // colour follows the result code.
    if (deviationAnalysis && judged) {
      double largest = 0;
      for (const GrrOperatorHistogram& h : m_c.histograms) {
        const double v = OperatorShare(h);
        m_c.bars.push_back(GrrChartBar{h.name, v, "operator", h.op});
        largest = std::max(largest, v);
      }
      m_c.bars.push_back(GrrChartBar{"EV", m_r.pctEV, "ev", 0});
      m_c.bars.push_back(GrrChartBar{"AV", m_r.pctAV, "av", 0});
      m_c.bars.push_back(
          GrrChartBar{"GRR", m_r.pctGRR, m_r.code == 3 ? "good" : (m_r.code == 4 ? "conditional" : "bad"), 0});
      for (double v : {m_r.pctEV, m_r.pctAV, m_r.pctGRR}) largest = std::max(largest, v);
      // The bar scale is at least 13, else 10% above the largest bar rounded up. A largest bar of
      // 25.3 gives 28, and one of 8 gives 13.
      m_c.barScaleMax = std::max(13.0, std::ceil(largest * 1.1));
    }
    // Code 7 with TV or deviation analysis requested adds a warning instead of the bands and bars,
    // whose conditions need codes 3 to 5.
    if ((tvAnalysis || deviationAnalysis) && m_r.code == 7) {
      if (m_c.lang == Lang::En) {
        m_c.warnings.push_back("The chart options ask for the " +
                               std::string(tvAnalysis ? "total variation" : "deviation") +
                               " analysis, but the data give a TV (" + m_r.ValueText(20) + ") below GRR (" +
                               m_r.ValueText(18) + ")");
      } else {
        m_c.warnings.push_back("В настройках графиков установлен режим анализа " +
                               std::string(tvAnalysis ? "полной вариации" : "отклонений") +
                               ", однако данные подобраны таким образом, что TV (" + m_r.ValueText(20) +
                               ") менее GRR (" + m_r.ValueText(18) + ")");
      }
    }
    HistogramConclusion();
  }

  bool NoMemory() const { return m_noMemory; }

  // Runs only with its flag set. Histogram rows take their extra cells from m_c.histograms by the
  // same index i, since both follow m_ops; the histograms must therefore already be built.
  void Table() {
    if (!m_o.Flag(MsaFlag::GrrOperatorTable)) return;
    const bool histogram = m_c.kind == MsaChartKind::Histogram;
    GrrOperatorTable& t = m_c.operatorTable;
    const Lang L = m_c.lang;
    std::string head = m_d.operatorsArePersons ? Tr(L, "   Контролер") : Tr(L, "   Фактор");
    // The note appears only when Coinciding kept at least two operators.
    if (!m_c.coinciding.empty()) head += Tr(L, " (*-данные совпадают)");
    t.columns = {head, Tr(L, " Попытки"), Tr(L, " X сред."), Tr(L, " R сред."),
                 Tr(L, " Сигма С")};
    if (histogram) {
      t.columns.push_back(Tr(L, " Сигма P"));
      t.columns.push_back(Tr(L, " Сред.откл."));
      t.columns.push_back(Tr(L, " Распределение"));
    }
    // Means, ranges and sigmas get two more decimals than the study, and the mean deviation gets
    // one more.
    const int d2 = m_r.decimals + 2;
    for (std::size_t i = 0; i < m_ops.size(); ++i) {
      const GrrOperatorResult& o = m_r.operators[m_ops[i]];
      const bool marked = std::find(m_c.coinciding.begin(), m_c.coinciding.end(), o.label) != m_c.coinciding.end();
      std::string range = FormatFixed(o.avgRange, d2);
      // The range's percentage is added only when the study has more than one operator and the
      // percentage is not effectively zero. It is written with no decimals, as in "0.0123  (15%)".
      if (m_d.operators.size() > 1 && std::fabs(o.rangeToMin) >= kMsaEps) {
        range += "  (" + FormatFixed(o.rangeToMin, 0) + "%)";
      }
      std::vector<std::string> row = {(marked ? "*" : "") + o.label, std::to_string(m_trials), FormatFixed(o.mean, d2),
                                      range, FormatFixed(SigmaC(o), d2)};
      if (histogram && i < m_c.histograms.size()) {
        const GrrOperatorHistogram& h = m_c.histograms[i];
        row.push_back(FormatFixed(h.sigmaP, d2));
        row.push_back(FormatFixed(h.meanDeviation, m_r.decimals + 1));
        row.push_back(h.normality);
      }
      t.rows.push_back(std::move(row));
    }
  }

  void Conclusion(int areaWidth, int areaHeight) {
    // A missing text or an unset Conclusion flag leaves the chart with no conclusion lines at all.
    if (m_c.conclusionText.empty() || !m_o.Flag(MsaFlag::Conclusion)) return;
    // A zero range changes the needed lines only on an average chart, as GrrConclusionLines
    // expects.
    const bool zero = m_c.kind == MsaChartKind::Average && m_zeroRange;
    // When the text cannot fit, the chart gets the warning and no conclusion lines.
    if (!GrrConclusionHasRoom(m_c.kind, zero, areaWidth, areaHeight)) {
      m_c.warnings.push_back(Tr(m_c.lang, kGrrNoRoomWarning.data()));
      return;
    }
    m_c.conclusion = SplitConclusionLines(m_c.conclusionText);
  }

 private:
  // Whether every part of the study, active or not, has a reference value.
  bool AllPartsHaveReferences() const {
    // No parts means false. All parts up to the cap are checked, inactive ones included.
    bool all = m_d.parts > 0;
    for (int p = 0; p < std::min<int>(m_d.parts, TOperators::kMaxParts); ++p) {
      all = all && m_d.partList[static_cast<std::size_t>(p)].hasReference;
    }
    return all;
  }

  // The operator's own sigma from the mean range of its values within the parts.
  double SigmaC(const GrrOperatorResult& o) const {
    // The mean range is divided by d2*(trials, active parts). Fewer than 2 trials give no range,
    // so the result is 0.
    return m_trials < 2 ? 0.0 : GuardedDiv(o.avgRange, GrrD2Star(m_trials, static_cast<int>(m_parts.size())));
  }

  double OperatorShare(const GrrOperatorHistogram& h) const {
    // The result is a percentage of TV sigma, taking sigma P or sigma C as fullSigma says. A sigma
    // C of 0.015 against a TV sigma of 0.1 gives 15.
    return GuardedDiv(100 * (m_c.fullSigma ? h.sigmaP : h.sigmaC), m_tvSigma);
  }

  template <typename Value>
  GrrChartSeries PartSeries(std::string name, std::string kind, Value value, Span& span) const {
    // Part-level series belong to no operator (op 0) and are drawn in one grey. Their points are
    // never marked beyond, and each value widens the caller's span.
    GrrChartSeries s{std::move(name), std::move(kind), 0, 0x404040, {}, 0};
    double sum = 0;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
      const double v = value(m_parts[i]);
      s.points.push_back(GrrChartPoint{static_cast<int>(i) + 1, static_cast<int>(m_parts[i]) + 1, 0, v, false});
      sum += v;
      span.Add(v);
    }
    s.average = GuardedDiv(sum, static_cast<double>(s.points.size()));
    return s;
  }

  void Coinciding(const std::vector<std::vector<double>>& plotted) {
    const std::vector<bool> marks = GrrCoincidingMarks(plotted);
    // Fewer than two matching operators are nothing to flag.
    if (std::count(marks.begin(), marks.end(), true) < 2) return;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      // Index i of the marks is index i of m_ops, because the plotted values were built in that
      // order.
      if (marks[i]) m_c.coinciding.push_back(m_r.operators[m_ops[i]].label);
    }
  }

  void AverageOptions(Span& span) {
    const bool allReferences = AllPartsHaveReferences();
    if (m_o.Flag(MsaFlag::GrrReferenceSeries) && allReferences) {
      m_c.series.push_back(PartSeries(Tr(m_c.lang, "Опорные значения образцов"),
                                      "reference", [&](std::size_t p) { return m_d.partList[p].reference; }, span));
    }
    if (m_o.Flag(MsaFlag::GrrPartMeanSeries) && m_r.activeOperators > 1) {
      m_c.series.push_back(PartSeries(Tr(m_c.lang, "Среднее по образцам"), "partMean",
                                      [&](std::size_t p) { return m_r.parts[p].mean; }, span));
    }
    if (m_o.Flag(MsaFlag::GrrToleranceLimits)) {
      // Each tolerance limit is added only when the study's parameter is found and that bound is
      // set, so a chart may show only one of LSL or USL.
      if (const TDetailParameter* parameter = StudyParameter(m_dataset, m_study)) {
        if (const auto lsl = parameter->Lsl()) {
          m_c.limits.push_back(GrrChartLimit{"LSL", *lsl, true});
          span.Add(*lsl);
        }
        if (const auto usl = parameter->Usl()) {
          m_c.limits.push_back(GrrChartLimit{"USL", *usl, true});
          span.Add(*usl);
        }
      }
    }
    const bool area = m_o.Flag(MsaFlag::GrrDataArea);
    const bool singles = m_o.Flag(MsaFlag::GrrIndividualValues);
    for (std::size_t k : m_ops) {
      const GrrOperatorResult& o = m_r.operators[k];
      const int op = static_cast<int>(k) + 1;
      // The data area is a pair of series per operator, each part's minimum and maximum, and both
      // widen the span.
      if (area) {
        GrrChartSeries lo{o.label, "areaMin", op, GrrOperatorColour(op), {}, 0};
        GrrChartSeries hi{o.label, "areaMax", op, GrrOperatorColour(op), {}, 0};
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
          const std::size_t p = m_parts[i];
          lo.points.push_back(GrrChartPoint{static_cast<int>(i) + 1, static_cast<int>(p) + 1, op, o.partMin[p], false});
          hi.points.push_back(GrrChartPoint{static_cast<int>(i) + 1, static_cast<int>(p) + 1, op, o.partMax[p], false});
          span.Add(o.partMin[p]);
          span.Add(o.partMax[p]);
        }
        m_c.series.push_back(std::move(lo));
        m_c.series.push_back(std::move(hi));
      }
      // Individual values add every trial of every active part as a separate point.
      if (singles) {
        GrrChartSeries s{o.label, "values", op, GrrOperatorColour(op), {}, 0};
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
          const std::size_t p = m_parts[i];
          for (int t = 0; t < m_trials; ++t) {
            const double v = m_d.operators[k].values[static_cast<std::size_t>(t)][p];
            s.points.push_back(GrrChartPoint{static_cast<int>(i) + 1, static_cast<int>(p) + 1, op, v, false});
            span.Add(v);
          }
        }
        m_c.series.push_back(std::move(s));
      }
    }
  }

  // The text is built in three steps: the result text with its GRR band, then, after the
  // average-and-range method, which of AV or EV to attend to first, and lastly the operators whose
  // share of TV exceeds 10%.
  void HistogramConclusion() {
    const std::uint8_t code = m_r.code;
    std::string text(ResultText(m_c.lang, code));
    if (code == 3) text += " (GRR < 10%)";
    if (code == 4) text += " (10% <= GRR <= 30%)";
    if (code == 5) text += " (GRR > 30%)";
    const bool en = m_c.lang == Lang::En;
    // An avToEv of 1.2 points to the operators (AV > EV); any value below 1 points to the gages.
    if (m_r.averageRangeRan) {
      if (en) {
        text += ". \r\nAttend first to ";
        text += m_r.avToEv >= 1 ? "the differences between the operators (AV > EV)"
                                : "the variation of the gages (EV > AV)";
      } else {
        text += ". \r\nПервоочередное внимание следует уделить ";
        text += m_r.avToEv >= 1 ? "различиям между контролерами (AV > EV)" : "вариациям средств измерений (EV > AV)";
      }
    }
    std::vector<std::string> names;
    for (const GrrOperatorHistogram& h : m_c.histograms) {
      // The same share as the bars is used, so the operators named are exactly those whose bar
      // exceeds 10.
      if (OperatorShare(h) > 10) names.push_back(h.name);
    }
    if (!names.empty()) {
      std::string who;
      // When every operator exceeds 10%, they are named as a group; otherwise the count and names
      // are given, as "2 из 5 контролеров (#A, B)" in Russian.
      if (names.size() == m_c.histograms.size()) {
        who = Tr(m_c.lang, "всех контролеров");
      } else {
        who = std::to_string(names.size()) + (Tr(m_c.lang, " из ")) + std::to_string(m_c.histograms.size()) +
              (Tr(m_c.lang, " контролеров (#"));
        for (std::size_t i = 0; i < names.size(); ++i) who += (i ? ", " : "") + names[i];
        who += ")";
      }
      if (en) {
        text += ". \r\nThe variation of " + who + " should be reduced (sigma S" + (m_c.fullSigma ? "p" : "c") +
                " > 10%[TV])";
      } else {
        text += ". \r\nИзменчивость " + who + " желательно снизить (сигма S" + (m_c.fullSigma ? "p" : "c") +
                " > 10%[TV])";
      }
    }
    m_c.conclusionText = std::move(text);
  }

  const TDatasetMSA& m_dataset;
  const TMSAInspection_GRR& m_study;
  const TOperators& m_d;
  const GrrResults& m_r;
  const MsaChartOptions& m_o;
  GrrChart& m_c;
  int m_trials = 0;
  std::vector<std::size_t> m_parts;  // the active parts, 0-based
  std::vector<std::size_t> m_ops;    // the chart operators, 0-based
  double m_grrSigma = 0, m_tvSigma = 0;
  bool m_zeroRange = false;
  bool m_noMemory = false;
};

}  // namespace

GrrChart BuildGrrChart(const TDatasetMSA& dataset, const TMSAInspection_GRR& study, MsaChartKind kind,
                       const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  // The chart is returned by value, and every early return still carries kind, language, title and
  // subtitle.
  GrrChart c;
  c.kind = kind;
  c.lang = lang;
  c.subtitle = study.name;
  switch (kind) {
    case MsaChartKind::Average: c.title = Tr(lang, "Карта средних"); break;
    case MsaChartKind::Range: c.title = Tr(lang, "Карта размахов"); break;
    case MsaChartKind::Histogram: c.title = Tr(lang, "Нормализованная гистограмма"); break;
    // Any other kind has no chart, only its area text.
    default: c.areaText = std::string(MsaNoChartText(lang)); return c;
  }
  c.operatorWord = study.data.operatorsArePersons ? Tr(lang, "контролер") : Tr(lang, "фактор");
  // The computation rewrites the study's verdicts: it runs on a copy.
  TMSAInspection_GRR copy(study);
  const auto results = ComputeGrr(copy, dataset, false);
  Builder b(dataset, copy, *results, options, c);
  // A failed computation or no charted operator or part yields only the no-chart text.
  if (!results->computed || !b.HasOperators()) {
    c.areaText = Tr(lang, kGrrNoChartText.data());
    return c;
  }
  // Ranges need at least two trials per cell, so a range chart with fewer has only an explanatory
  // text.
  if (kind == MsaChartKind::Range && b.Trials() < 2) {
    c.areaText = Tr(lang, kGrrRangeNeedsTrialsText.data());
    return c;
  }
  b.Common();
  if (kind == MsaChartKind::Histogram) {
    b.Histogram();
    if (b.NoMemory()) {
      // On allocation failure, a fresh chart replaces the half-filled one, so none of the partial
      // histograms is written.
      GrrChart failed;
      failed.kind = kind;
      failed.lang = lang;
      failed.title = c.title;
      failed.subtitle = c.subtitle;
      failed.areaText = Tr(lang, kGrrNoMemoryText.data());
      return failed;
    }
  } else {
    b.ControlChart();
  }
  // Table and Conclusion come last because they read the coinciding marks, histograms and
  // conclusion text set above.
  b.Table();
  b.Conclusion(areaWidth, areaHeight);
  return c;
}

// --- JSON ---

namespace {

void WriteSpread(JsonWriter& w, std::string_view key, const GrrSpread& s) {
  w.Key(key);
  // A hidden spread is written as null, so the key is always present.
  if (!s.shown) {
    w.Null();
    return;
  }
  w.BeginObject();
  w.Field("from", s.from);
  w.Field("to", s.to);
  w.Field("label", s.label);
  w.EndObject();
}

void WriteTexts(JsonWriter& w, std::string_view key, const std::vector<std::string>& texts) {
  w.Key(key);
  w.BeginArray();
  for (const std::string& t : texts) w.String(t);
  w.EndArray();
}

}  // namespace

// A chart with an area text writes only its titles and that text. Control charts write their
// limits, series and counts; histograms write the operators' histograms, spreads and bars. Both
// end with the operator table, warnings and conclusion.
void WriteChartJson(JsonWriter& w, const GrrChart& c) {
  w.Field("title", c.title);
  w.Field("subtitle", c.subtitle);
  w.Optional("areaText", c.areaText, !c.areaText.empty());
  if (!c.areaText.empty()) return;
  w.Key("axes");
  w.BeginObject();
  WriteChartAxisJson(w, "x", c.x);
  WriteChartAxisJson(w, "y", c.y);
  w.EndObject();
  w.Field("operatorWord", c.operatorWord);
  if (c.kind != MsaChartKind::Histogram) {
    w.Key("limits");
    w.BeginArray();
    for (const GrrChartLimit& l : c.limits) {
      w.BeginObject();
      w.Field("name", l.name);
      // A limit that does not exist has no value, only its name and exists = false.
      w.Optional("value", l.value, l.exists);
      w.Field("exists", l.exists);
      w.EndObject();
    }
    w.EndArray();
    w.Key("series");
    w.BeginArray();
    for (const GrrChartSeries& s : c.series) {
      w.BeginObject();
      w.Field("name", s.name);
      w.Field("kind", s.kind);
      w.Field("average", s.average);
      w.Key("points");
      w.BeginArray();
      for (const GrrChartPoint& p : s.points) {
        w.BeginObject();
        w.Field("part", p.part);
        w.Field("operator", p.op);
        w.Field("value", p.value);
        w.Field("beyond", p.beyond);
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    w.Field("total", c.total);
    w.Field("outside", c.outside);
    // The percentage and its line are written only when the average chart had limits to count
    // against.
    w.Optional("pct", c.pct, c.hasPercent);
    w.Field("ok", c.ok);
    if (c.hasPercent) w.Field("percentLine", c.percentLine);
    WriteTexts(w, "coinciding", c.coinciding);
  } else {
    w.Field("deviationBase", c.fromReference ? "reference" : "partMean");
    w.Field("resultCode", static_cast<int>(c.resultCode));
    w.Key("operatorHistograms");
    w.BeginArray();
    for (const GrrOperatorHistogram& h : c.histograms) {
      w.BeginObject();
      w.Field("operator", h.op);
      w.Field("name", h.name);
      // The count is the number of deviations, one per active part and trial.
      w.Field("count", static_cast<std::uint64_t>(h.deviations.size()));
      w.Field("meanDeviation", h.meanDeviation);
      w.Field("sigmaP", h.sigmaP);
      w.Field("sigmaC", h.sigmaC);
      w.Field("normal", h.normal);
      w.Field("normality", h.normality);
      w.Key("bins");
      w.BeginArray();
      for (const GrrHistogramBin& b : h.bins) {
        w.BeginObject();
        w.Field("lower", b.lower);
        w.Field("upper", b.upper);
        w.Field("density", b.density);
        w.EndObject();
      }
      w.EndArray();
      w.EndObject();
    }
    w.EndArray();
    WriteSpread(w, "tvBand", c.tvBand);
    WriteSpread(w, "grrSpread", c.grrSpread);
    w.Key("bars");
    w.BeginArray();
    for (const GrrChartBar& b : c.bars) {
      w.BeginObject();
      w.Field("label", b.label);
      w.Field("value", b.value);
      w.Field("colour", b.colour);
      w.EndObject();
    }
    w.EndArray();
    // The scale is written only with bars, since barScaleMax is set only where bars are added.
    if (!c.bars.empty()) w.Field("barScaleMax", c.barScaleMax);
  }
  w.Key("operatorTable");
  w.BeginObject();
  WriteTexts(w, "columns", c.operatorTable.columns);
  w.Key("rows");
  w.BeginArray();
  for (const auto& row : c.operatorTable.rows) {
    w.BeginArray();
    for (const std::string& cell : row) w.String(cell);
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
  WriteTexts(w, "warnings", c.warnings);
  WriteTexts(w, "conclusion", c.conclusion);
}

}  // namespace mv::msa
