#include "analysis/histogram.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/data_set.h"
#include "analysis/normal_distribution.h"
#include "analysis/value_list.h"
#include "core/numbers.h"

namespace mv {
namespace {

int ClampBins(std::int64_t k) {
  return static_cast<int>(std::clamp<std::int64_t>(k, kHistogramMinBins, kHistogramMaxBins));
}

// Tallies x among the distinct values (kept ascending, so a value is found by bisection and the
// whole tally stays linear in the data).
void TallyUnique(THistogram& h, double x) {
  auto& list = h.uniqueValues;
  const auto it = std::lower_bound(list.begin(), list.end(), x - kSameEpsilon,
                                   [](const UniqueValue& u, double v) { return u.value < v; });
  if (it != list.end() && it->value <= x + kSameEpsilon) {
    ++it->count;
    ++h.uniqueTotal;
    return;
  }
  if (list.size() >= kMaxUniqueValues) {
    h.uniqueOverflow = true;
    return;
  }
  list.insert(it, UniqueValue{x, 1});
  ++h.uniqueTotal;
}

// The distinct values in one scan of the values ascending, with their counts. False, with
// nothing changed, wherever the scan could list other values than tallying them in the data's
// order does: more distinct values than the list keeps (the tally keeps the first ones met),
// values within kSameEpsilon of each other but not equal, or both signs of zero.
bool UniqueFromSorted(THistogram& h, std::span<const double> x, std::span<const TValueList::Run> runs) {
  std::vector<UniqueValue> list;
  std::size_t i = 0;
  for (const TValueList::Run& run : runs) {
    const std::size_t j = run.end;
    const double v = x[i];
    if (!std::isfinite(v)) return false;
    if (v == 0) {  // the one run that may hold values of two signs
      for (std::size_t k = i + 1; k < j; ++k) {
        if (std::signbit(x[k]) != std::signbit(v)) return false;
      }
    }
    if (!list.empty()) {
      const double before = list.back().value;
      if (!(before < v - kSameEpsilon) || !(v > before + kSameEpsilon)) return false;
    }
    if (list.size() >= kMaxUniqueValues) return false;
    list.push_back(UniqueValue{v, static_cast<std::uint32_t>(j - i)});
    i = j;
  }
  if (i != x.size()) return false;  // no runs to read
  h.uniqueValues = std::move(list);
  h.uniqueTotal = static_cast<std::uint32_t>(x.size());
  return true;
}

}  // namespace

int HistogramBinCount(std::uint32_t n, int requested, int adjustment) {
  int k = 0;
  if (requested != 0) {
    k = ClampBins(requested);
  } else if (n == 0) {
    k = kHistogramMinBins;
  } else {
    k = ClampBins(static_cast<std::int64_t>(RoundHalfEven(3.3 * std::log10(static_cast<double>(n)))) + 1);
  }
  if (adjustment != 0) k = ClampBins(static_cast<std::int64_t>(k) + adjustment);
  return k;
}

std::optional<HistogramRange> CommonHistogramRange(std::span<const CDataSet* const> sets) {
  std::optional<HistogramRange> range;
  for (const CDataSet* set : sets) {
    if (!set || !set->valid || set->activeCount == 0) continue;
    if (!range) {
      range = HistogramRange{set->min, set->max};
    } else {
      range->min = std::min(range->min, set->min);
      range->max = std::max(range->max, set->max);
    }
  }
  return range;
}

namespace {

// Everything of Compute from the values' figures, the complete list of the values or none, and
// a visit of the values in data order. With the list the bins are counted over its ascending
// runs (one bin found per distinct value) and the distinct values read from it; without, both
// in data order.
template <class InOrder>
void ComputeHistogram(THistogram& h, const ValueListFigures& f, TValueList* list, InOrder&& inOrder, int requested,
                      const std::optional<HistogramRange>& range) {
  const std::int32_t adjustment = h.userAdjustment;
  h = THistogram{};
  h.userAdjustment = adjustment;

  h.valueCount = f.count;
  h.binCount = HistogramBinCount(h.valueCount, requested, h.userAdjustment);
  h.min = range ? range->min : f.min;
  h.max = range ? range->max : f.max;
  if (std::fabs(h.max - h.min) < kSameEpsilon) {
    h.min -= 1;
    h.max += 1;
  }
  h.width = h.max - h.min;
  h.binWidth = h.width / h.binCount;
  h.mean = f.mean;
  h.sigma = f.stdDev;

  h.bins.resize(static_cast<std::size_t>(h.binCount));
  for (int i = 1; i <= h.binCount; ++i) {
    HistogramBin& b = h.bins[static_cast<std::size_t>(i - 1)];
    b.lower = h.min + (i - 1) * h.width / h.binCount;
    b.upper = i == h.binCount ? h.max : b.lower + h.width / h.binCount;
    b.centre = (b.lower + b.upper) / 2;
  }
  h.computed = true;

  if (list) {
    // The distinct values come from the sort the normality test and the box plot share; where
    // that scan cannot stand for the tally in the data's order, the values are tallied.
    const std::span<const double> x = list->Sorted();
    const std::span<const TValueList::Run> runs = list->Runs();
    std::size_t counted = 0;
    for (const TValueList::Run& run : runs) {  // equal values share a bin
      h.bins[static_cast<std::size_t>(h.BinOf(run.value) - 1)].count += static_cast<std::uint32_t>(run.end - counted);
      counted = run.end;
    }
    for (; counted < x.size(); ++counted) ++h.bins[static_cast<std::size_t>(h.BinOf(x[counted]) - 1)].count;
    if (!UniqueFromSorted(h, x, runs)) inOrder([&h](double v) { TallyUnique(h, v); });
  } else {
    inOrder([&h](double v) {
      ++h.bins[static_cast<std::size_t>(h.BinOf(v) - 1)].count;
      TallyUnique(h, v);
    });
  }

  if (h.sigma > 0) h.normalPeakDensity = 1 / (h.sigma * std::sqrt(2 * std::numbers::pi));
  for (HistogramBin& b : h.bins) {
    if (h.valueCount > 0) b.shareDensity = static_cast<double>(b.count) / h.valueCount / h.binWidth;
    if (h.sigma > 0) b.normalDensity = NormalDensity(h.sigma, h.mean, b.centre);
    h.maxShareDensity = std::max(h.maxShareDensity, b.shareDensity);
  }
  h.scaleTop = std::max(h.maxShareDensity, h.normalPeakDensity);

  // The normality test and the box plot need a mean and sigma that are numbers.
  if (list && AllFinite({h.mean, h.sigma})) {
    list->SetMeanAndSigma(h.mean, h.sigma);
    h.normality = TestNormality(*list);
    h.boxPlot = ComputeBoxPlot(*list);
  }
}

}  // namespace

void THistogram::Compute(const CDataSet& set, int requested, const std::optional<HistogramRange>& range) {
  const auto inOrder = [&set](auto&& take) {
    for (std::uint32_t i = set.FirstIndex(); i <= set.Count(); ++i) {
      const TDataSetPoint* p = set.Point(i);
      if (p && p->Analysed()) take(p->value);
    }
  };
  TValueList values;
  bool listed = set.activeCount > 0 && values.Allocate(set.activeCount);
  std::uint32_t analysed = 0;
  inOrder([&](double x) {
    ++analysed;
    if (listed) values.Add(x);
  });
  listed = listed && values.Count() == analysed;
  ComputeHistogram(*this, {set.activeCount, set.min, set.max, set.mean, set.stdDev}, listed ? &values : nullptr, inOrder,
                   requested, range);
}

void THistogram::Compute(const ValueListFigures& figures, TValueList& values, const ValueVisitor& inOrder, int requested,
                         const std::optional<HistogramRange>& range) {
  const bool listed = figures.count > 0 && values.Count() == figures.count;
  ComputeHistogram(*this, figures, listed ? &values : nullptr, [&inOrder](auto&& take) {
    inOrder(std::function<void(double)>(take));
  }, requested, range);
}

std::string HistogramNotFiniteText() { return "Невозможно построить гистограмму: " + std::string(kValuesTooLarge); }

bool THistogram::FiguresFinite() const {
  if (!AllFinite({min, max, width, binWidth, mean, sigma, maxShareDensity, normalPeakDensity, scaleTop})) return false;
  if (!(binWidth > 0)) return false;  // equal values so large that max + 1 is max
  return std::all_of(bins.begin(), bins.end(), [](const HistogramBin& b) {
    return AllFinite({b.shareDensity, b.normalDensity, b.lower, b.upper, b.centre});
  });
}

const HistogramBin* THistogram::Bin(int i) const {
  if (i < 1 || i > binCount || static_cast<std::size_t>(i) > bins.size()) return nullptr;
  return &bins[static_cast<std::size_t>(i - 1)];
}

int THistogram::BinOf(double x) const {
  if (!computed || binCount < 1) return 0;
  const double t = std::trunc((x - min) / binWidth);
  // (Written so that a NaN quotient, from ranges near the limits of a double, gives bin 1.)
  int i = !(t >= 1) ? 1 : (t >= binCount ? binCount : static_cast<int>(t) + 1);
  // The division may land a hair beside an edge ((0.3 - 0.1) / 0.2 is 0.9999999999999999):
  // settle against the edges as written, taking a value within 1e-12 of an inner edge as on it,
  // so that it is in the upper bin.
  while (i < binCount && x >= bins[static_cast<std::size_t>(i)].lower - kSameEpsilon) ++i;
  while (i > 1 && x < bins[static_cast<std::size_t>(i - 1)].lower - kSameEpsilon) --i;
  return i;
}

int THistogram::BinAt(double x) const {
  if (!computed || x < min || x > max) return 0;
  return BinOf(x);
}

std::string UniqueValuesText(const THistogram& histogram, Lang lang) {
  const auto n = static_cast<std::int64_t>(histogram.uniqueValues.size());
  const std::string prefix = histogram.uniqueOverflow ? ">" : "";
  if (lang != Lang::Ru) return prefix + FormatInt(n) + " unique values";
  return prefix + PluralRu(n, "\r уник.значени", "е", "я", "й");
}

}  // namespace mv
