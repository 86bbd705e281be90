/*
 * Computes one parameter's statistics over chosen blocks and samples: counts, extremes, means,
 * ranges, within-group and overall sigmas, capability indices, the normality test and, for
 * attribute data, the nonconformity level. ComputeParamStatOnly walks the samples twice. The first
 * pass gathers per-sample sums for the means, ranges and within-group sigma; the second reads the
 * individual values for the overall sigma, the value list and the optional in-order figures. One
 * public overload adds the stability check; the other hands the value list and figures back to the
 * caller.
 */
#include "analysis/param_stat.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/chart_constants.h"
#include "analysis/data_set.h"
#include "analysis/value_list.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// The samples one block contributes: firstSample..lastSample with one block, every sample with
// several.
struct SampleSpan {
  int first = 1;
  int last = 0;
};

SampleSpan SpanOf(const TSPCBlock& block, bool single, int firstSample, int lastSample) {
  const int count = block.SampleCount();
  if (!single) return {1, count};
  const int first = std::max(1, firstSample);
  const int last = (lastSample < first || lastSample > count) ? count : lastSample;
  return {first, last};  // first > count leaves the span empty
}

// Visits every selected sample of the listed blocks that exist.
template <class Visit>
void ForEachSample(const TDatasetSPC& ds, std::span<const int> blocks, int firstSample, int lastSample, Visit&& visit) {
  // The sample range applies only when exactly one block is listed; with several, each block
  // contributes all its samples.
  const bool single = blocks.size() == 1;
  for (const int b : blocks) {
    const TSPCBlock* block = ds.Block(b);
    if (!block) continue;
    const SampleSpan span = SpanOf(*block, single, firstSample, lastSample);
    for (int s = span.first; s <= span.last; ++s) visit(*block->Sample(s));
  }
}

}  // namespace

std::string ParamStatNotFiniteText() {
  return "Невозможно рассчитать статистику параметра: " + std::string(kValuesTooLarge);
}

CapTolerance ToleranceOf(const ValueRange& tolerance) {
  return {tolerance.Get(ValueRange::kLower), tolerance.Get(ValueRange::kUpper), tolerance.Get(ValueRange::kTarget)};
}

CapTolerance ToleranceOf(const TSPCParameter& parameter) { return ToleranceOf(parameter.tolerance); }

namespace {

// The stability check over the statistics' block and samples, into the slots of the kinds.
void CheckStabilityOf(TParamStat& st, const TDatasetSPC& dataset, std::span<const ChartKind> kinds) {
  // st.block is set only when a single block was listed, so a selection of several blocks gets no
  // stability check. Kinds whose index lies beyond the slots are dropped.
  if (kinds.empty() || st.block == 0) return;
  const StabilityCheck check = CheckStability(dataset, st.block, st.firstSample, st.lastSample, st.parameter, kinds);
  for (const StabilityKindResult& r : check.kinds) {
    const auto at = static_cast<std::size_t>(r.kind);
    if (at >= kStabilitySlots) continue;
    StabilitySlot& slot = st.stability[at];
    slot.checked = true;
    slot.result = r;
  }
}

// The figures of the values in data order, as CDataSet::ComputeStatistics takes them.
struct InOrderTally {
  // Count, extremes and sum are gathered in the order the values arrive, so the sum adds them in
  // data order.
  std::uint32_t count = 0;
  double lowest = 0, highest = 0, sum = 0;
  void Take(double x) {
    // Strict comparisons: the first of equal extremes stays.
    if (count == 0 || x < lowest) lowest = x;
    if (count == 0 || x > highest) highest = x;
    ++count;
    sum += x;
  }
};

// The figures are reset, then filled from the tally. The standard deviation takes a second pass
// about the mean with n - 1 in the divisor: values 1, 2, 3 give mean 2, squares 2 and deviation 1.
// A single value leaves the deviation at its default.
void FiguresOf(const InOrderTally& t, std::span<const double> inOrder, ValueListFigures& figures) {
  figures = ValueListFigures{};
  figures.count = t.count;
  if (t.count == 0) return;
  figures.min = t.lowest;
  figures.max = t.highest;
  figures.mean = t.sum / t.count;
  if (t.count > 1) {
    const double centre = figures.mean;
    double squares = 0;
    for (const double x : inOrder) squares += (x - centre) * (x - centre);
    figures.stdDev = std::sqrt(squares / (t.count - 1));
  }
}

TParamStat ComputeParamStatOnly(const TDatasetSPC& dataset, int parameter, std::span<const int> blocks,
                                int firstSample, int lastSample, TValueList& values, ValueListFigures* figures) {
  TParamStat st;
  const TSPCParameter* param = dataset.Parameter(parameter);
  if (!param) return st;
  st.parameter = parameter;
  st.kind = param->kind;
  const bool attribute = param->kind == DataKind::Attr;
  const auto qualityLimit = param->Usl();
  // Only attribute data has a quality limit, taken from the parameter's upper limit.
  st.hasQualityLimit = attribute && qualityLimit.has_value();
  // The stored block and sample range describe a single-block selection only; with several blocks
  // they keep their defaults.
  if (blocks.size() == 1) {
    st.block = blocks[0];
    if (const TSPCBlock* block = dataset.Block(blocks[0])) {
      const SampleSpan span = SpanOf(*block, true, firstSample, lastSample);
      st.firstSample = span.first;
      st.lastSample = span.last;
    }
  }
  bool anyBlock = false;
  bool allIndividual = true;
  for (const int b : blocks) {
    if (const TSPCBlock* block = dataset.Block(b)) {
      anyBlock = true;
      allIndividual = allIndividual && block->mode == SamplingMode::Individual;
    }
  }
  // The data counts as individual only when at least one listed block exists and every existing
  // one samples individually.
  st.individual = anyBlock && allIndividual;

  double sumMeans = 0, sumWeighted = 0, sumRanges = 0, sumMovingRanges = 0, sumSd = 0;
  std::uint32_t movingRangeSamples = 0;
  std::uint64_t sumNm1 = 0;
  double sumCounts = 0, sumSizes = 0;
  ForEachSample(dataset, blocks, firstSample, lastSample, [&](const TSPCSample& sample) {
    // samplesSeen counts every visited sample; samplesUsed counts only active samples with a value
    // of this parameter.
    ++st.samplesSeen;
    if (!sample.IsActive() || sample.countedPoints == 0) return;
    const SampleStats ss = sample.Stats(parameter);
    if (ss.n == 0) return;  // points in analysis, but none with a value of this parameter
    const std::uint32_t n = ss.n;
    ++st.samplesUsed;
    if (st.samplesUsed == 1) {
      st.minPoints = st.maxPoints = n;
      st.minValue = ss.min;
      st.maxValue = ss.max;
    } else {
      st.minPoints = std::min(st.minPoints, n);
      st.maxPoints = std::max(st.maxPoints, n);
      st.minValue = std::min(st.minValue, ss.min);
      st.maxValue = std::max(st.maxValue, ss.max);
    }
    st.pointCount += n;
    // This sums n - 1 per sample, and n is at least 1 here.
    sumNm1 += n - 1;
    sumMeans += ss.mean;
    if (!attribute) {
      // The sum is weighted by point count, so grandMean is the mean of all values, while
      // xDoubleBar is the plain mean of the sample means.
      sumWeighted += n * ss.mean;
      sumRanges += ss.range;
      sumSd += ss.stdDev;
      // A single value has no successive difference: it does not pull MR̄ towards 0.
      if (n >= 2) {
        sumMovingRanges += ss.movingRange;
        ++movingRangeSamples;
      }
    } else if (sample.sampleSize > 0) {
      // A sample without a positive size has no level; it stays out of both sums.
      sumCounts += RoundHalfEven(ss.mean);
      sumSizes += sample.sampleSize;
      // A sample is above the quality limit when its own share, mean over size, is strictly
      // greater than the limit.
      if (qualityLimit && ss.mean / sample.sampleSize > *qualityLimit) ++st.samplesAboveQualityLimit;
    }
  });
  // computed is set even when no sample was used; the figures and finite then keep their defaults.
  st.computed = true;
  if (st.samplesUsed == 0) return st;

  const double used = st.samplesUsed;
  st.xDoubleBar = sumMeans / used;
  if (attribute) {
    st.attrLevel = sumSizes > 0 ? sumCounts / sumSizes : 0;
    st.finite = AllFinite({st.minValue, st.maxValue, st.xDoubleBar, st.attrLevel});
    return st;
  }

  st.averagePoints = st.pointCount / used;
  // The average sample size, rounded half to even and clamped to 2..kMaxPoints, picks the chart
  // constants: 4.5 points per sample gives 4, and 5.5 gives 6.
  st.nBar = static_cast<std::uint32_t>(RoundHalfEven(st.averagePoints));
  st.grandMean = sumWeighted / st.pointCount;
  st.sBar = sumSd / used;
  // Subgroups beyond the table take the exact factors (chart_constants.h).
  const int constN = static_cast<int>(std::clamp<std::uint32_t>(st.nBar, 2, static_cast<std::uint32_t>(kMaxPoints)));
  st.sigmaFromS = st.sBar / ConstC4(constN);
  // Individual data takes sigma within from the mean moving range with d2 of 2; subgroup data
  // takes it from the mean range with d2 of the average size.
  if (st.individual) {
    st.rBar = movingRangeSamples > 0 ? sumMovingRanges / movingRangeSamples : 0;
    st.sigmaWithin = st.rBar / ConstD2(2);
  } else {
    st.rBar = sumRanges / used;
    st.sigmaWithin = st.rBar / ConstD2(constN);
  }

  // Second pass: the overall sigma about the grand mean, and the values for the normality test.
  const bool listed = values.Allocate(st.pointCount);
  InOrderTally inOrder;
  double sumSquares = 0;
  ForEachSample(dataset, blocks, firstSample, lastSample, [&](const TSPCSample& sample) {
    if (!sample.IsActive() || sample.countedPoints == 0 || sample.Stats(parameter).n == 0) return;
    // Column by column: the parameter's values of the sample lie together.
    const std::span<const double> column = sample.Values(parameter);
    const std::span<const std::uint16_t> slotFlags = sample.SlotFlags(parameter);
    const std::span<const std::uint16_t> pointFlags = sample.PointFlagsColumn();
    for (std::size_t i = 0; i < column.size(); ++i) {
      // Excluded or filtered points and empty slots are left out of the sums, the list and the
      // tally.
      if ((pointFlags[i] & (point_flag::kExcluded | point_flag::kFiltered)) != 0 ||
          (slotFlags[i] & value_flag::kEmpty) != 0) {
        continue;
      }
      const double d = column[i] - st.grandMean;
      sumSquares += d * d;
      if (listed) values.Add(column[i]);
      if (figures) inOrder.Take(column[i]);
    }
  });
  // The caller's figures need every value, before the test below sorts them.
  if (figures) {
    if (listed && values.Count() == inOrder.count) {
      FiguresOf(inOrder, values.Values(), *figures);
    } else {
      *figures = ValueListFigures{};
      (void)values.Allocate(0);  // no list: the caller reads the values its own way
    }
  }
  // This is the sample standard deviation about the grand mean with n - 1; fewer than 2 values
  // give 0.
  st.sigmaOverall = st.pointCount >= 2 ? std::sqrt(sumSquares / (st.pointCount - 1)) : 0;
  st.finite = AllFinite({st.minValue, st.maxValue, st.xDoubleBar, st.grandMean, st.rBar, st.sBar, st.sigmaFromS,
                         st.sigmaWithin, st.sigmaOverall});
  if (!st.finite) return st;

  // Individual data passes the summed n - 1 of its samples and subgroup data the number of samples
  // used, capped at 2^30 to fit an int.
  const std::uint64_t capN = st.individual ? sumNm1 : st.samplesUsed;
  const int n = static_cast<int>(std::min<std::uint64_t>(capN, 1u << 30));
  const CapabilityFigures f =
      Capability(ToleranceOf(*param), n, st.sigmaWithin, st.sigmaOverall, st.xDoubleBar, st.grandMean);
  // Non-finite capability figures leave the indices and percents at their defaults and mark the
  // whole result as not finite.
  if (!CapabilityFinite(f)) {
    st.finite = false;
    return st;
  }
  st.cp = f.cp;
  st.cpk = f.cpk;
  st.pp = f.pp;
  st.ppk = f.ppk;
  st.cpm = f.cpm;
  st.hasPercents = f.hasPercents;
  st.percentBelow = f.percentBelow;
  st.percentAbove = f.percentAbove;
  st.percentTotal = f.percentTotal;

  if (listed) {
    // TestNormality standardises by the list's own mean and sigma, so they must be set to the
    // grand mean and overall sigma before the test.
    values.SetMeanAndSigma(st.grandMean, st.sigmaOverall);
    st.normality = TestNormality(values);
  }
  return st;
}

}  // namespace

TParamStat ComputeParamStat(const TDatasetSPC& dataset, int parameter, std::span<const int> blocks, int firstSample,
                            int lastSample, std::span<const ChartKind> stabilityKinds) {
  TValueList values;
  TParamStat st = ComputeParamStatOnly(dataset, parameter, blocks, firstSample, lastSample, values, nullptr);
  // computed is false only when the parameter does not exist. The value list is local and is
  // dropped on return.
  if (st.computed) CheckStabilityOf(st, dataset, stabilityKinds);
  return st;
}

TParamStat ComputeParamStat(const TDatasetSPC& dataset, int parameter, std::span<const int> blocks, int firstSample,
                            int lastSample, TValueList& values, ValueListFigures& figures) {
  (void)values.Allocate(0);
  figures = ValueListFigures{};
  return ComputeParamStatOnly(dataset, parameter, blocks, firstSample, lastSample, values, &figures);
}

}  // namespace mv
