/*
 * Turns each histogram task of a window into extracted data, a computed histogram and its
 * capability figures, and derives the figures drawn around them. ComputeHistograms runs two
 * passes. The first loads every histogram's data. The second computes the histograms, because a
 * shared horizontal range is read from other histograms' data and needs all of it loaded. The tail
 * analysis, set-up advice and sigma levels depend only on figures already computed.
 */
#include "analysis/histogram_calc.h"

#include <cmath>
#include <vector>

#include "analysis/param_stat.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
std::int32_t HistogramScaleOf(const THisto& h) {
  if (!h.task.selection.dataset) return 0;
  const TSPCParameter* p = h.task.selection.dataset->Parameter(h.task.parameter);
  return p ? p->scaleId : 0;
}

void ComputeHistograms(std::span<THisto> histos, bool keepScale) {
  for (THisto& h : histos) {
    h.loaded = ExtractHistogramData(h.task.selection, h.task.parameter, h.data, h.extract);
    h.capability = h.loaded ? HistogramCapability(h.data) : CapabilityFigures{};
    // A histogram that fails to load is marked uncomputed, so figures from an earlier computation
    // are not drawn.
    if (!h.loaded) h.histogram.computed = false;
  }
  for (THisto& h : histos) {
    if (!h.loaded) continue;
    std::optional<HistogramRange> range;
    const std::int32_t scale = keepScale ? HistogramScaleOf(h) : 0;
    if (scale != 0) {
      std::vector<const CDataSet*> same;
      // The search includes h itself, so the shared range always covers its own values. Only
      // histograms of the same dataset and scale join it.
      for (const THisto& other : histos) {
        if (other.loaded && other.task.selection.dataset == h.task.selection.dataset &&
            HistogramScaleOf(other) == scale) {
          same.push_back(&other.data);
        }
      }
      range = CommonHistogramRange(same);
    }
    h.histogram.Compute(h.data, h.task.bins, range);
    // A histogram whose figures or capability are not finite is treated like one without data.
    // After the error window, loaded is cleared and its figures are reset.
    if (!h.histogram.FiguresFinite() || !CapabilityFinite(h.capability)) {
      ShowError(HistogramNotFiniteText(), 0, kHistoLogTag);
      h.loaded = false;
      h.histogram.computed = false;
      h.capability = CapabilityFigures{};
    }
  }
}

CapabilityFigures HistogramCapability(const CDataSet& set) {
  return Capability(ToleranceOf(set.tolerance), 1, set.stdDev, set.stdDev, set.mean, set.mean);
}

TailAnalysis ComputeTailAnalysis(const CapabilityFigures& capability, const TNormality& normality) {
  TailAnalysis tail;
  // All four conditions are needed. Otherwise the percentages stay 0 and TailText shows the
  // refusal.
  tail.shown = normality.computed && normality.enoughData && normality.normal && capability.hasPercents;
  if (tail.shown) {
    tail.percentBelow = capability.percentBelow;
    tail.percentAbove = capability.percentAbove;
  }
  return tail;
}

std::string TailText(const TailAnalysis& tail, double percent, LevelUnit unit) {
  if (!tail.shown) return std::string(kTailNotNormal);
  return LevelText(percent, true, Lang::Ru, false, unit);
}

std::optional<SetupAdvice> SetupRecommendation(std::optional<double> lsl, std::optional<double> usl, double mean,
                                               int decimals, std::string_view unit) {
  if (!lsl || !usl) return std::nullopt;
  SetupAdvice advice;
  advice.diff = (*lsl + *usl) / 2 - mean;
  // With decimals 1 the limit is 0.01. LSL 9.8, USL 10.4 and mean 9.85 give diff 0.25, which is
  // not centred, so the advice is to shift up by 0.25, printed with 2 decimals.
  advice.centred = std::fabs(advice.diff) < 0.1 * std::pow(10.0, -decimals);
  if (advice.centred) {
    advice.text = std::string("Процесс идеально центрирован\r(сдвиг настройки от целевого значения ") +
                  (std::fabs(advice.diff) < kSameEpsilon ? "" : "практически ") + "отсутствует)";
  } else {
    // A positive diff means the tolerance centre lies above the mean, hence "up". The amount
    // carries one decimal more than the data.
    advice.text = std::string("Рекомендуется сдвиг настройки ") + (advice.diff >= 0 ? "вверх" : "вниз") + " на " +
                  "\r" + FormatFixed(std::fabs(advice.diff), decimals + 1) + " " + std::string(unit);
  }
  return advice;
}

std::optional<SetupAdvice> SetupRecommendation(const CDataSet& set) {
  return SetupRecommendation(set.tolerance.Get(ValueRange::kLower), set.tolerance.Get(ValueRange::kUpper), set.mean,
                             set.decimals, set.unit);
}

// For mean 10, sigma 0.1 and k 3 the lines are 9.7 and 10.3.
SigmaLevelLines SigmaLevels(double mean, double sigma, int k) { return {mean - k * sigma, mean + k * sigma}; }

}  // namespace mv
