/*
 * Gathers one parameter's values over a sample selection for a histogram. ExtractHistogramData
 * walks the selected samples twice. The first walk sizes the data set by the points in analysis of
 * active samples; the second records the period and adds the values, and then the statistics the
 * histogram needs are computed. ComputeParamStatAndHistogram reuses the values ComputeParamStat
 * already read when they come from the same samples, and otherwise falls back to the extraction.
 */
#include "analysis/histogram_data.h"

#include <algorithm>

#include "core/messages.h"
#include "analysis/value_list.h"
#include "core/numbers.h"

namespace mv {
namespace {

// Dates outside this window are damaged or unset and do not widen the period.
constexpr TDateTime kFirstDate = 2;
constexpr TDateTime kDateEnd = 1460000;

}  // namespace

bool ExtractHistogramData(const SampleSelection& selection, int parameter, CDataSet& set, HistoExtract& extract) {
  // Both outputs are reset before any early return, so a failure leaves none of an earlier call's
  // figures in extract.
  extract = HistoExtract{};
  set.Release();
  if (selection.dataset) set.BindParameter(*selection.dataset, parameter);

  std::int64_t capacity = 0;
  ForEachSelectedSample(selection, [&](int, const TSPCBlock&, int, const TSPCSample& s) {
    if (s.IsActive()) capacity += s.countedPoints;
  });
  // Nothing to hold is "no data", not a failure to obtain room for 0 measurements.
  if (capacity == 0) {
    ShowError(kNoHistogramData, 0, kHistoLogTag);
    return false;
  }
  if (!set.Allocate(capacity)) {
    ShowError("Недостаточно памяти для " + FormatInt(capacity) + " замеров", 0, kHistoLogTag);
    return false;
  }

  ForEachSelectedSample(selection, [&](int b, const TSPCBlock&, int sIndex, const TSPCSample& s) {
    const TDateTime date = s.DateTime();
    // The date check comes before the activity check, so inactive samples widen the period too. A
    // value of 0 marks an unset end, so the first valid date sets both ends.
    if (date >= kFirstDate && date < kDateEnd) {
      if (extract.periodFrom == 0 || date < extract.periodFrom) extract.periodFrom = date;
      if (extract.periodTo == 0 || date > extract.periodTo) extract.periodTo = date;
    }
    if (!s.IsActive()) return;
    // totalPoints counts every point of an active sample, while usedSamples counts only samples
    // with points in analysis.
    extract.totalPoints += static_cast<std::uint32_t>(s.PointCount());
    if (s.countedPoints == 0) return;
    ++extract.usedSamples;
    for (int i = 1; i <= s.PointCount(); ++i) {
      const TFileSmpPoint p = s.Point(i);
      if (!p.Counts() || !p.HasValue(parameter)) continue;
      set.AddPoint(0, static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(sIndex), static_cast<std::uint16_t>(i),
                   true, true, p.Value(parameter));
    }
  });

  // Room may exist and still no point carry a value of the parameter. That is treated as the same
  // no-data case.
  if (set.Count() == 0) {
    ShowError(kNoHistogramData, 0, kHistoLogTag);
    return false;
  }
  set.ComputeStatistics();
  return true;
}

bool ComputeParamStatAndHistogram(const SampleSelection& selection, int parameter, int requestedBins, TParamStat& st,
                                  THistogram& histogram) {
  const bool wholeBlocks = selection.wholeBlocks;
  if (!selection.dataset) return false;
  TValueList values;
  ValueListFigures figures;
  st = ComputeParamStat(*selection.dataset, parameter, selection.blocks, wholeBlocks ? 1 : selection.from,
                        wholeBlocks ? 0 : selection.to, values, figures);
  // The statistics read the samples the selection names (whole blocks, or a range of one block)
  // and hand over every value they read: the histogram takes them.
  const bool sameSamples = wholeBlocks || (selection.blocks.size() == 1 && selection.from <= selection.to);
  // The shortcut needs every value the statistics read. A shorter list goes through the
  // extraction, which shows its messages.
  if (sameSamples && figures.count > 0 && values.Count() == figures.count) {
    // The visitor applies the same filters as the extraction, so it yields the listed values again
    // in data order. It holds selection by reference and is valid only during this call.
    histogram.Compute(figures, values, [&selection, parameter](const std::function<void(double)>& take) {
      ForEachSelectedSample(selection, [&](int, const TSPCBlock&, int, const TSPCSample& s) {
        if (!s.IsActive() || s.countedPoints == 0) return;
        for (int i = 1; i <= s.PointCount(); ++i) {
          const TFileSmpPoint p = s.Point(i);
          if (p.Counts() && p.HasValue(parameter)) take(p.Value(parameter));
        }
      });
    }, requestedBins);
    return true;
  }
  CDataSet data;
  HistoExtract extract;
  if (!ExtractHistogramData(selection, parameter, data, extract)) return false;
  histogram.Compute(data, requestedBins);
  return true;
}

}  // namespace mv
