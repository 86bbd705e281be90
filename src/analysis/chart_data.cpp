/*
 * Builds a chart's point list from a sample selection, checks it, and loads a CDataSet from it.
 * `BuildChartData` walks the selection twice: first to count entries so the columns are sized
 * once, then to append them with their flags. The individuals and moving-range charts add one
 * entry per measured point, and the others one per sample. Attribute charts also gather their
 * sample-size sums and band. `CheckChartData` and `ConfirmChartData` refuse a list with fewer than
 * two active entries. `LoadChartDataSet` reads each entry's value back from the dataset, looking
 * up each sample once, and computes the statistics. `LoadMeasuredPoints` fills a set straight from
 * a block's samples.
 */
#include "analysis/chart_data.h"

#include <algorithm>
#include <span>

#include "core/messages.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {


}  // namespace

bool IsPointChart(ChartKind kind) { return kind == ChartKind::Individuals || kind == ChartKind::MovingRange; }

bool IsAttributeChart(ChartKind kind) {
  return kind == ChartKind::P || kind == ChartKind::Np || kind == ChartKind::C || kind == ChartKind::U;
}

bool IsPerUnitChart(ChartKind kind) { return kind == ChartKind::P || kind == ChartKind::U; }

// Share, and any value outside the listed cases, give 1.
double ScaleFactor(AttrScale scale) {
  switch (scale) {
    case AttrScale::Percent: return 100;
    case AttrScale::Ppm: return 1000000;
    case AttrScale::Share: break;
  }
  return 1;
}

TChartDataX BuildChartData(const SampleSelection& selection, ChartKind kind, int parameter, std::size_t limit) {
  TChartDataX data;
  BuildChartData(data, selection, kind, parameter, limit);
  return data;
}

void BuildChartData(TChartDataX& data, const SampleSelection& selection, ChartKind kind, int parameter,
                    std::size_t limit) {
  // The point columns are taken out, emptied and put back after the reset, so their capacity
  // survives a rebuild.
  ChartPoints kept = std::move(data.points);
  kept.clear();
  data = TChartDataX{};
  data.points = std::move(kept);
  const bool perPoint = IsPointChart(kind);
  const bool attribute = IsAttributeChart(kind);
  const bool perUnit = IsPerUnitChart(kind);
  bool firstSample = true;
  // lastBlock starts at 0, so the first sample marks a block start whenever its block number is
  // not 0.
  int lastBlock = 0;
  bool blockStart = false;  // the next entry is the first of its block

  // The list is sized once: a whole block's 200 000 points would otherwise be copied as it grows.
  std::size_t entries = 0;
  ForEachSelectedSample(selection, [&](int, const TSPCBlock&, int, const TSPCSample& sample) {
    // Counted like the entries below, and capped at the limit when reserving, since no more are
    // stored.
    entries += perPoint ? static_cast<std::size_t>(sample.PointCount()) : 1;
  });
  data.points.reserve(std::min(entries, limit));

  ForEachSelectedSample(selection, [&](int b, const TSPCBlock&, int s, const TSPCSample& sample) {
    // Counted before the limit check, so selectionCount covers entries that are not stored;
    // Limited() compares the two.
    data.selectionCount += perPoint ? static_cast<std::uint32_t>(sample.PointCount()) : 1;
    if (data.points.size() >= limit) return;  // the rest is not shown
    if (firstSample) {
      // Taken from the first sample that gets this far; it needs both the date and the time flags.
      data.withTime = (sample.flags & sample_flag::kHasDate) != 0 && (sample.flags & sample_flag::kHasTime) != 0;
      firstSample = false;
    }
    if (b != lastBlock) blockStart = true;
    lastBlock = b;
    // The note flag goes only on a sample's first entry: i == 0 on point charts, or its single
    // entry otherwise.
    const std::uint16_t noteFlag = sample.Note().empty() ? 0 : chart_point_flag::kNote;

    if (perPoint) {
      // The sample's columns: the points' flags and dates, the parameter's value flags (none
      // beyond the stored parameters: no value).
      const std::span<const std::uint16_t> pointFlags = sample.PointFlagsColumn();
      const std::span<const TDateTime> dates = sample.PointDatesColumn();
      const std::span<const std::uint16_t> slotFlags = sample.SlotFlags(parameter);
      const TDateTime sampleDate = sample.DateTime();
      const auto block = static_cast<std::uint16_t>(b);
      const auto sampleNumber = static_cast<std::uint16_t>(s);
      // Clamped to the room left: with limit 1000, 990 stored and a sample of 25 points, 10 are
      // appended.
      const std::size_t count = std::min(pointFlags.size(), limit - data.points.size());
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t flags = pointFlags[i];
        std::uint16_t entryFlags = i == 0 ? noteFlag : 0;
        if (blockStart) entryFlags |= chart_point_flag::kBlockStart;
        // Cleared after the first entry, so only the first entry of a new block carries the mark.
        blockStart = false;
        // Exclusion wins over filtering; only points that are neither count as active.
        if ((flags & point_flag::kExcluded) != 0) {
          entryFlags |= chart_point_flag::kExcluded;
        } else if ((flags & point_flag::kFiltered) == 0) {
          ++data.activeCount;
        } else {
          entryFlags |= chart_point_flag::kFiltered;
        }
        // Numbered from 1. It has a value only when the parameter's slot exists and is not empty,
        // and takes its own date only when flagged and present in the column.
        data.points.Append(block, sampleNumber, static_cast<std::uint16_t>(i + 1), entryFlags,
                           i < slotFlags.size() && (slotFlags[i] & value_flag::kEmpty) == 0,
                           (flags & point_flag::kOwnDate) != 0 && i < dates.size() ? dates[i] : sampleDate);
      }
      // Point charts end the sample here and add no sample-level entry.
      return;
    }

    TChartPoint e;
    e.block = static_cast<std::uint16_t>(b);
    e.sample = static_cast<std::uint16_t>(s);
    e.point = 1;
    e.date = sample.DateTime();
    // A sample-level entry has a value when some point in analysis carries one (never for an
    // invalid parameter, whose statistics read as zero).
    e.hasValue = sample.Stats(parameter).n > 0;
    e.flags = static_cast<std::uint16_t>((blockStart ? chart_point_flag::kBlockStart : 0) | noteFlag);
    blockStart = false;
    // Checked in order: an inactive sample is excluded; a sample with no counted points, or a p or
    // u sample without a size, is filtered; any other is active.
    if (!sample.IsActive()) {
      e.flags |= chart_point_flag::kExcluded;
    } else if (sample.countedPoints == 0 || (perUnit && sample.sampleSize <= 0)) {
      // A p or u sample without a size has no share to plot (it would divide by zero) and stays
      // out of the size sums.
      e.flags |= chart_point_flag::kFiltered;
      if (perUnit) e.hasValue = false;
    } else {
      ++data.activeCount;
      if (attribute) {
        const int size = sample.sampleSize;
        // The first active sample (activeCount just became 1) sets both extremes; later ones widen
        // them.
        data.minSize = data.activeCount == 1 ? size : std::min(data.minSize, size);
        data.maxSize = data.activeCount == 1 ? size : std::max(data.maxSize, size);
        data.sizeSum += size;
      }
    }
    data.points.push_back(e);
  });

  // The band needs two active samples. For example, sizes 80 and 120 give sizeSum 200, n̄ = 100
  // and b = 25, so the band is 75..125.
  if (attribute && data.activeCount >= 2) {
    data.hasSizeBand = true;
    data.meanSize = RoundHalfEven(data.sizeSum / data.activeCount);
    data.bandHalf = RoundHalfEven(0.25 * data.meanSize);
  }
}

int AttributeDecimals(int largestSize, AttrScale scale) {
  int decimals = 7;
  int limit = 10;
  // limit runs through 10, 100, ..., 1000000, and the first d whose limit holds the size wins; a
  // larger size keeps 7. Largest size 250 gives 3, 1 in percent and max(-3, 0) = 0 in PPM.
  for (int d = 1; d <= 6; ++d, limit *= 10) {
    if (largestSize <= limit) {
      decimals = d;
      break;
    }
  }
  if (scale == AttrScale::Percent) decimals -= 2;
  if (scale == AttrScale::Ppm) decimals -= 6;
  return std::max(decimals, 0);
}

bool AttributeLimitsComputed(ChartKind kind, const TChartDataX& data) {
  if (IsPerUnitChart(kind)) return true;
  // With no active samples both sizes are still 0, so np and c count as having equal sizes.
  return data.minSize == data.maxSize;
}

std::string ChartErrorText(std::string_view title, std::string_view reason) {
  return "Ошибка при создании графика \"" + std::string(title) + "\":\n\n" + std::string(reason) +
         "\nВызовите функцию с другими исходными данными или измените вид графика";
}

ChartRefusal FiguresNotFiniteRefusal(std::string_view title) {
  return {ChartErrorText(title, "Невозможно построить график: " + std::string(kValuesTooLarge) + "."), {}};
}

std::optional<ChartRefusal> CheckChartData(const TChartDataX& data, const SampleSelection& selection, ChartKind kind,
                                           std::string_view title) {
  // activeCount counts stored entries only, so entries beyond the limit cannot satisfy this.
  if (data.activeCount >= 2) return std::nullopt;
  ChartRefusal refusal;
  refusal.text = ChartErrorText(title, "Невозможно построить график менее чем с двумя активными точками.");
  // Details are added only for a sample chart over part of a single block with a dataset; a
  // missing block leaves its name empty.
  if (!IsPointChart(kind) && !selection.wholeBlocks && selection.blocks.size() == 1 && selection.dataset) {
    const TSPCBlock* block = selection.dataset->Block(selection.blocks.front());
    refusal.details = "Вы пытаетесь построить выборочную контрольную карту, однако текущий блок \"" +
                      (block ? block->name : std::string()) + "\" содержит слишком мало активных выборок (" +
                      FormatInt(data.activeCount) +
                      ").\n\nРекомендация: Для тех же данных можно построить карту индивидуальных значений "
                      "(если это уместно для данного процесса)";
  }
  return refusal;
}

bool ConfirmChartData(const TChartDataX& data, const SampleSelection& selection, ChartKind kind,
                      std::string_view title) {
  const auto refusal = CheckChartData(data, selection, kind, title);
  if (!refusal) return true;
  // The refusal's text and details are passed to ShowError, and the caller gets false.
  ShowError(refusal->text, 0, {}, 0, refusal->details);
  return false;
}

bool LoadMeasuredPoints(CDataSet& set, const TDatasetSPC& dataset, int b, int from, int to, int parameter) {
  set.BindParameter(dataset, parameter);
  const TSPCBlock* block = dataset.Block(b);
  std::int64_t capacity = 0;
  // The first pass sizes the set from the point counts of active samples; samples without counted
  // points are counted here but skipped below.
  for (int s = from; block && s <= to; ++s) {
    const TSPCSample* sample = block->Sample(s);
    capacity += sample && sample->IsActive() ? sample->PointCount() : 0;
  }
  if (!set.Allocate(capacity)) return false;
  for (int s = from; block && s <= to; ++s) {
    const TSPCSample* sample = block->Sample(s);
    if (!sample || !sample->IsActive() || sample->countedPoints == 0) continue;
    std::uint16_t p = 0;
    for (const TFileSmpPoint& point : sample->Points()) {
      // p advances for every point, including those without a value, so each added point keeps its
      // position in the sample.
      ++p;
      if (!point.HasValue(parameter)) continue;
      // Every point is added as present, with its activity taken from point.Counts().
      set.AddPoint(0, static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(s), p, point.Counts(), true,
                   point.Value(parameter));
    }
  }
  return true;
}

bool LoadChartDataSet(CDataSet& set, const TChartDataX& data, const SampleSelection& selection, ChartKind kind,
                      int parameter, int span, AttrScale scale) {
  if (!selection.dataset) return false;
  set.BindParameter(*selection.dataset, parameter);
  // Every point is written below.
  if (!set.Allocate(static_cast<std::int64_t>(data.points.size()), false)) {
    // Nothing is added when the array cannot be had.
    ShowError("Out of memory: Chart init");
    return false;
  }
  const double k = ScaleFactor(scale);
  const bool perPoint = IsPointChart(kind);
  // The entries of one sample follow each other: its block and sample are looked up once.
  const TSPCSample* sample = nullptr;
  std::span<const double> column;  // the sample's values of the parameter
  int lastBlock = -1;
  int lastSample = -1;
  const ChartPoints& points = data.points;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::uint16_t b = points.Block(i);
    const std::uint16_t s = points.Sample(i);
    const std::uint16_t pointNumber = points.PointNumber(i);
    // Entries of one sample are adjacent, so the block, sample and value column are looked up
    // again only when either changes; the -1 starting values force the first lookup.
    if (b != lastBlock || s != lastSample) {
      const TSPCBlock* block = selection.dataset->Block(b);
      sample = block ? block->Sample(s) : nullptr;
      column = sample ? sample->Values(parameter) : std::span<const double>();
      lastBlock = b;
      lastSample = s;
    }
    double value = 0;
    bool present = points.HasValue(i) && sample != nullptr;
    if (present && perPoint) {
      // A point entry is present only when its number lies within the sample's points; its value
      // is the column's element at number − 1.
      present = pointNumber >= 1 && pointNumber <= sample->PointCount();
      value = present && pointNumber <= column.size() ? column[pointNumber - 1u] : 0;
    } else if (present) {
      const SampleStats st = sample->Stats(parameter);
      switch (kind) {
        case ChartKind::Mean:
        case ChartKind::Np:
        // Np and C plot the sample's mean of the parameter.
        case ChartKind::C: value = st.mean; break;
        case ChartKind::Range: value = st.range; break;
        case ChartKind::StdDev: value = st.stdDev; break;
        case ChartKind::Median: value = st.median; break;
        case ChartKind::Individuals:
        case ChartKind::MovingRange: {
          const TFileSmpPoint p = sample->Point(pointNumber);
          present = p != nullptr;
          value = p ? p->Value(parameter) : 0;
          break;
        }
        case ChartKind::P:
        case ChartKind::U:
          present = sample->sampleSize > 0;
          // Scaled share of the sample: a mean of 3 over size 50 in percent gives 100 × 3 / 50 =
          // 6; a size of 0 leaves the entry not present.
          value = present ? k * st.mean / sample->sampleSize : 0;
          break;
      }
    }
    // Point numbers in the set start at 1, and the entry's flags decide whether it is active.
    set.AddPoint(static_cast<std::uint32_t>(i + 1), b, s, pointNumber, points.Active(i), present, value);
  }
  if (kind == ChartKind::MovingRange) {
    // The moving-range chart turns the values into ranges of `span` before its statistics; the
    // others keep their values and pass `span` only for the individuals chart's average moving
    // range.
    set.ToMovingRanges(span);  // with the statistics of the ranges
  } else {
    // The individuals chart's MR̄ in the same pass.
    set.ComputeStatistics(kind == ChartKind::Individuals ? span : 0);
  }
  return true;
}

}  // namespace mv
