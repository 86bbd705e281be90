// Study computations and reports at realistic large sizes. The GRR case computes every study of
// the dataset of msa_file_bench (1000 studies of 20 operators x 20 parts x 5 trials, 2 million
// values) against one plain pass over the same values (the physical floor), and builds the
// report of the largest study. Other kinds add their own functions below, each with its dataset.

#include <benchmark/benchmark.h>

#include "msa/dataset_msa.h"
#include "msa/grr_anova.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"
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
      g.data.method = mv::GrrMethodKind::AverageRange;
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

// The analysis of variance of the largest study the model allows (20 operators x 20 parts x 5
// trials), on its own.
void BM_GrrAnovaLargest(benchmark::State& state) {
  const auto& g = static_cast<const mv::TMSAInspection_GRR&>(GrrDataset().Study(1));
  for (auto _ : state) benchmark::DoNotOptimize(mv::msa::ComputeGrrAnova(g.data, 4, 0.2).ndc);
}
BENCHMARK(BM_GrrAnovaLargest)->Unit(benchmark::kMicrosecond);

// A dataset holds at most 1000 studies: 500 bias studies of 20 values and 500 linearity studies
// of 10 parts x 20 values (the largest of each kind), with a surrogate sigma so that every
// figure is judged.
constexpr int kEachKind = 500;
mv::TDatasetMSA& BiasLinearityDataset() {
  static mv::TDatasetMSA* ds = [] {
    auto* d = new mv::TDatasetMSA;
    for (int s = 0; s < kEachKind; ++s) {
      if (!d->CreateStudy(4)) break;
      auto& b = static_cast<mv::TMSAInspection_Bias&>(d->Study(d->StudyCount()));
      b.part.reference = 10;
      b.tvApproach.mode = 1;
      b.tvApproach.surrogateSigma = 0.1;
      for (int i = 0; i < 20; ++i) b.part.values.push_back(10.0 + 0.001 * static_cast<double>((s + i * 7) % 13));
    }
    for (int s = 0; s < kEachKind; ++s) {
      if (!d->CreateStudy(5)) break;
      auto& l = static_cast<mv::TMSAInspection_Linearity&>(d->Study(d->StudyCount()));
      l.tvApproach.mode = 1;
      l.tvApproach.surrogateSigma = 0.2;
      for (int k = 0; k < 10; ++k) {
        mv::MsaPart& p = l.parts.emplace_back();
        p.reference = 1.0 + k;
        for (int i = 0; i < 20; ++i) {
          p.values.push_back(p.reference + 0.01 * k + 0.001 * static_cast<double>((s + k * 3 + i * 7) % 11));
        }
      }
    }
    return d;
  }();
  return *ds;
}

// The floor: one pass adding every value of the 1000 studies (110 000 values).
void BM_BiasLinearityPlainPass(benchmark::State& state) {
  mv::TDatasetMSA& ds = BiasLinearityDataset();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 1; i <= ds.StudyCount(); ++i) {
      const mv::TMSAInspection& s = ds.Study(i);
      if (const auto* b = dynamic_cast<const mv::TMSAInspection_Bias*>(&s)) {
        for (double v : b->part.values) sum += v;
      } else if (const auto* l = dynamic_cast<const mv::TMSAInspection_Linearity*>(&s)) {
        for (const mv::MsaPart& p : l->parts)
          for (double v : p.values) sum += v;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["values"] = 110e3;
}
BENCHMARK(BM_BiasLinearityPlainPass)->Unit(benchmark::kMillisecond);

// Computing every bias and linearity study as the editor's results page does.
void BM_BiasLinearityComputeStudies(benchmark::State& state) {
  mv::TDatasetMSA& ds = BiasLinearityDataset();
  for (auto _ : state) {
    int computed = 0;
    for (int i = 1; i <= ds.StudyCount(); ++i) computed += mv::msa::ComputeStudy(ds.Study(i), ds)->computed ? 1 : 0;
    benchmark::DoNotOptimize(computed);
  }
}
BENCHMARK(BM_BiasLinearityComputeStudies)->Unit(benchmark::kMillisecond);

// The report document of the largest linearity study (10 parts x 20 values), built in memory.
void BM_LinearityLargestReport(benchmark::State& state) {
  mv::TDatasetMSA& ds = BiasLinearityDataset();
  mv::TMSAInspection& study = ds.Study(kEachKind + 1);
  const auto results = mv::msa::ComputeStudy(study, ds);
  const auto ctx = mv::msa::MsaReportContextOf(ds, study);
  for (auto _ : state) benchmark::DoNotOptimize(mv::msa::BuildMsaReport(*results, ctx, study).Bytes().size());
}
BENCHMARK(BM_LinearityLargestReport)->Unit(benchmark::kMillisecond);

}  // namespace
