// The time-weighted charts over the largest list a command charts: 200 000 individual values
// (one in 97 out of the analysis), the EWMA with its exact limits and the tabular CUSUM, each
// against one plain pass summing the same values. The average run lengths that the options
// dialog shows for every change of a setting are measured too.

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "analysis/ewma_cusum.h"
#include "large_dataset.h"
#include "spc/dataset_spc.h"

namespace {

constexpr std::uint32_t kValues = 200000;

struct Values {
  std::vector<double> values;
  std::vector<std::uint8_t> analysed;
  Values() : values(kValues), analysed(kValues) {
    for (std::uint32_t i = 0; i < kValues; ++i) {
      values[i] = mv::bench::WholeBlockValue(i + 1);
      analysed[i] = mv::bench::WholeBlockActive(i + 1) ? 1 : 0;
    }
  }
};

const Values& Data() {
  static const Values data;
  return data;
}

void Items(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kValues); }

void BM_PlainPass(benchmark::State& state) {
  const Values& d = Data();
  for (auto _ : state) benchmark::DoNotOptimize(std::accumulate(d.values.begin(), d.values.end(), 0.0));
  Items(state);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMicrosecond);

void BM_Ewma(benchmark::State& state) {
  const Values& d = Data();
  for (auto _ : state) {
    const mv::EwmaResult r = mv::ComputeEwma(d.values, d.analysed, 25, 0.003, {});
    benchmark::DoNotOptimize(r.beyondCount);
  }
  Items(state);
}
BENCHMARK(BM_Ewma)->Unit(benchmark::kMicrosecond);

void BM_Cusum(benchmark::State& state) {
  const Values& d = Data();
  for (auto _ : state) {
    const mv::CusumResult r = mv::ComputeCusum(d.values, d.analysed, 25, 0.003, {});
    benchmark::DoNotOptimize(r.beyondCount);
  }
  Items(state);
}
BENCHMARK(BM_Cusum)->Unit(benchmark::kMicrosecond);

// The charts as `chart --all` builds them over a whole block's 200 000 measured points (the x
// chart underneath with its point list and data set, then the time-weighted chart), against
// one pass summing the values where the dataset keeps them.
const mv::TDatasetSPC& Block() {
  static const mv::TDatasetSPC* dataset = mv::bench::MakeWholeBlockDataset(kValues / mv::bench::kWholeBlockPoints).release();
  return *dataset;
}

void BM_PlainPassOverModel(benchmark::State& state) {
  const mv::TDatasetSPC& ds = Block();
  for (auto _ : state) {
    benchmark::DoNotOptimize(mv::bench::PlainPassOverBlock(ds, 1));
  }
  Items(state);
}
BENCHMARK(BM_PlainPassOverModel)->Unit(benchmark::kMicrosecond);

void BM_ChartBuildAll(benchmark::State& state) {
  mv::TChartTask task;
  task.selection.dataset = &Block();
  task.selection.blocks = {1};
  task.parameters = {1};
  const auto kind = state.range(0) == 0 ? mv::TimeWeightedKind::Ewma : mv::TimeWeightedKind::Cusum;
  mv::TimeWeightedChart chart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mv::BuildTimeWeightedChart(chart, task, kind, true, {}, {},
                                                         std::numeric_limits<std::size_t>::max()).ok);
  }
  Items(state);
}
// 0: EWMA, 1: CUSUM.
BENCHMARK(BM_ChartBuildAll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The run lengths of a setting met for the first time (the last one computed is remembered):
// λ alternates between 0.2 and the next double above it.
void BM_EwmaRunLengths(benchmark::State& state) {
  mv::EwmaSettings settings;
  const double lambdas[] = {0.2, std::nextafter(0.2, 1.0)};
  std::size_t i = 0;
  for (auto _ : state) {
    settings.lambda = lambdas[i++ % 2];
    benchmark::DoNotOptimize(mv::EwmaRunLengths(settings).shifted);
  }
}
BENCHMARK(BM_EwmaRunLengths)->Unit(benchmark::kMillisecond);

void BM_CusumRunLengths(benchmark::State& state) {
  mv::CusumSettings settings;
  const double ks[] = {0.5, std::nextafter(0.5, 1.0)};
  std::size_t i = 0;
  for (auto _ : state) {
    settings.k = ks[i++ % 2];
    benchmark::DoNotOptimize(mv::CusumRunLengths(settings).shifted);
  }
}
BENCHMARK(BM_CusumRunLengths)->Unit(benchmark::kMillisecond);

}  // namespace
