// The extended analysis over 200 000 values (one full block of 1000 samples of 200 points):
// each normality test, the intervals and each capability method, against one sort of the same
// values, the unit the figures in docs/performance.md are given in. The values are lognormal (a
// right-skewed runout), so every method has its work to do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "analysis/extended_capability.h"

namespace {

constexpr std::size_t kValues = 200000;

const std::vector<double>& Values() {
  static const std::vector<double> values = [] {
    std::mt19937 engine(11);
    std::lognormal_distribution<double> lognormal(-3.6, 0.45);
    std::vector<double> v(kValues);
    for (double& x : v) x = lognormal(engine);
    return v;
  }();
  return values;
}

mv::NonNormalInputs Inputs() {
  mv::NonNormalInputs in;
  in.tolerance = {0.0, 0.08, {}};
  in.sampleSizes.assign(kValues / 200, 200);
  return in;
}

void BM_Sort(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> v = Values();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);

void BM_AndersonDarling(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mv::AndersonDarling(Values()).pValue);
}
BENCHMARK(BM_AndersonDarling)->Unit(benchmark::kMillisecond);

// Above 5000 values the test refuses: the figure is the cost of saying so on the largest
// sample it accepts.
void BM_ShapiroWilk5000(benchmark::State& state) {
  const std::vector<double> v(Values().begin(), Values().begin() + 5000);
  for (auto _ : state) benchmark::DoNotOptimize(mv::ShapiroWilk(v).pValue);
}
BENCHMARK(BM_ShapiroWilk5000)->Unit(benchmark::kMillisecond);

void BM_Intervals(benchmark::State& state) {
  const mv::CapabilityFigures f = mv::Capability({0.0, 0.08, 0.04}, 1000, 0.012, 0.013, 0.03, 0.03);
  const mv::IntervalInputs in{1000, kValues, 0.03, 0.013, 0.04};
  for (auto _ : state) benchmark::DoNotOptimize(mv::CapabilityConfidence(f, in, 0.95).cpm.lower);
}
BENCHMARK(BM_Intervals)->Unit(benchmark::kMicrosecond);

void BM_Method(benchmark::State& state) {
  const auto method = static_cast<mv::CapMethod>(state.range(0));
  const mv::NonNormalInputs in = Inputs();
  for (auto _ : state) {
    const mv::NonNormalCapability r = mv::NonNormal(method, Values(), in);
    benchmark::DoNotOptimize(r.ppk.value);
    if (method == mv::CapMethod::BoxCox) state.counters["passes"] = r.boxCox.passes;
  }
}
BENCHMARK(BM_Method)
    ->ArgName("method")
    ->Arg(static_cast<int>(mv::CapMethod::Normal))
    ->Arg(static_cast<int>(mv::CapMethod::BoxCox))
    ->Arg(static_cast<int>(mv::CapMethod::Johnson))
    ->Arg(static_cast<int>(mv::CapMethod::Percentile))
    ->Unit(benchmark::kMillisecond);

}  // namespace
