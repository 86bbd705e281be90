// Study computations and reports at realistic large sizes. The GRR case computes every study of
// the dataset of msa_file_bench (1000 studies of 20 operators x 20 parts x 5 trials, 2 million
// values) against one plain pass over the same values (the physical floor), and builds the
// report of the largest study. Other kinds add their own functions below, each with its dataset.

#include <benchmark/benchmark.h>

#include "msa/dataset_msa.h"
#include "msa/msa_compute.h"
#include "msa/msa_report.h"

namespace {

// 1000 GRR studies of the largest size, the values varying by study, operator, trial and part.
mv::TDatasetMSA& GrrDataset() {
  static mv::TDatasetMSA* ds = [] {
    auto* d = new mv::TDatasetMSA;
    for (int i = 0; i < 1000; ++i) (void)d->FindOrAddElement(1, "Контролер " + std::to_string(i + 1));
    for (int s = 0; s < 1000; ++s) {
      if (!d->CreateStudy(1)) break;
      auto& g = static_cast<mv::TMSAInspection_GRR&>(d->Study(d->StudyCount()));
      g.name = "Обследование " + std::to_string(s + 1);
      g.data.trials = 5;
      g.data.parts = 20;
      g.data.method = 2;
      g.data.decimals = 3;
      for (int k = 0; k < 20; ++k) {
        mv::GrrOperator& o = g.data.operators.emplace_back();
        o.person = {k + 2, 0};
        for (std::size_t t = 0; t < 5; ++t)
          for (std::size_t p = 0; p < 20; ++p)
            o.values[t][p] = 10.0 + 0.01 * static_cast<double>(p) + 0.001 * static_cast<double>((s + k * 3 + t * 7) % 11);
      }
    }
    return d;
  }();
  return *ds;
}

// The floor: one pass adding every value of every study.
void BM_GrrPlainPass(benchmark::State& state) {
  mv::TDatasetMSA& ds = GrrDataset();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 1; i <= ds.StudyCount(); ++i) {
      const auto& g = static_cast<const mv::TMSAInspection_GRR&>(ds.Study(i));
      for (const mv::GrrOperator& o : g.data.operators)
        for (std::size_t t = 0; t < g.data.trials; ++t)
          for (std::size_t p = 0; p < g.data.parts; ++p) sum += o.values[t][p];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["values"] = 2e6;
}
BENCHMARK(BM_GrrPlainPass)->Unit(benchmark::kMillisecond);

// Computing every study as the editor's results page does, `range(0)` studies of the dataset.
void BM_GrrComputeStudies(benchmark::State& state) {
  mv::TDatasetMSA& ds = GrrDataset();
  const int studies = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int computed = 0;
    for (int i = 1; i <= studies; ++i) computed += mv::msa::ComputeStudy(ds.Study(i), ds)->computed ? 1 : 0;
    benchmark::DoNotOptimize(computed);
  }
  state.SetComplexityN(studies);
}
BENCHMARK(BM_GrrComputeStudies)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The report document of the largest study (20 x 20 x 5), built in memory.
void BM_GrrLargestReport(benchmark::State& state) {
  mv::TDatasetMSA& ds = GrrDataset();
  mv::TMSAInspection& study = ds.Study(1);
  const auto results = mv::msa::ComputeStudy(study, ds);
  const auto ctx = mv::msa::MsaReportContextOf(ds, study);
  for (auto _ : state) benchmark::DoNotOptimize(mv::msa::BuildMsaReport(*results, ctx, study).Bytes().size());
}
BENCHMARK(BM_GrrLargestReport)->Unit(benchmark::kMillisecond);

}  // namespace
