// The hypothesis-test attribute study of the largest size (100 parts, 8 operators, 8 trials:
// 28 operator pairs and 8 tables against REF over 800 decisions each), its report, and a calibre
// study of two full sides, each computed as the study editor's results page does.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "msa/attribute_study.h"
#include "msa/calibre_study.h"
#include "msa/dataset_msa.h"
#include "msa/msa_report.h"

namespace {

using namespace mv;

// Decisions that mostly follow REF, with a few operators' slips, from a fixed seed.
TMSAInspection_Range LargestAttributeStudy() {
  TMSAInspection_Range s;
  s.operatorCount = 8;
  s.trials = 8;
  s.refMethod = 1;
  for (int i = 0; i < 8; ++i) s.operators[static_cast<std::size_t>(i)] = {1, static_cast<char>('A' + i), 0};
  std::mt19937 random(20260101);
  std::bernoulli_distribution slip(0.05);
  for (int p = 0; p < 100; ++p) {
    RangePart part;
    part.refDecision = p % 3 == 0 ? 0 : 1;
    for (int op = 1; op <= 8; ++op) {
      for (int g = 1; g <= 8; ++g) msa::SetDecision(part, op, g, slip(random) ? part.refDecision ^ 1 : part.refDecision);
    }
    s.parts.push_back(part);
  }
  return s;
}

void BM_AttributeCompute(benchmark::State& state) {
  TDatasetMSA ds;
  TMSAInspection_Range s = LargestAttributeStudy();
  for (auto _ : state) {
    auto r = msa::ComputeAttributeStudy(s, ds);
    benchmark::DoNotOptimize(r->code);
  }
}
BENCHMARK(BM_AttributeCompute)->Unit(benchmark::kMicrosecond);

// The floor: one plain pass over every decision for each of the 36 tables (the pairs and REF),
// counting agreements, with nothing else computed.
void BM_AttributePlainPass(benchmark::State& state) {
  const TMSAInspection_Range s = LargestAttributeStudy();
  for (auto _ : state) {
    int agree = 0;
    for (int i = 0; i < 8; ++i) {
      for (int j = i; j < 8; ++j) {
        for (const RangePart& p : s.parts) {
          const unsigned other = i == j ? (p.refDecision ? 0xFFu : 0u) : p.masks[static_cast<std::size_t>(j)];
          agree += __builtin_popcount(~(p.masks[static_cast<std::size_t>(i)] ^ other) & 0xFFu);
        }
      }
    }
    benchmark::DoNotOptimize(agree);
  }
}
BENCHMARK(BM_AttributePlainPass)->Unit(benchmark::kMicrosecond);

// One agreement block's exact bounds (two inverse F quantiles); the study needs 18 of them.
void BM_FinishAgreement(benchmark::State& state) {
  msa::AgreementStat a;
  a.inspected = 100;
  a.matched = 85;
  for (auto _ : state) {
    msa::FinishAgreement(a);
    benchmark::DoNotOptimize(a.lower);
  }
}
BENCHMARK(BM_FinishAgreement)->Unit(benchmark::kMicrosecond);

void BM_AttributeReport(benchmark::State& state) {
  TDatasetMSA ds;
  ds.reportSettings[415] = 1;
  ds.reportSettings[416] = 1;
  TMSAInspection_Range s = LargestAttributeStudy();
  const auto r = msa::ComputeAttributeStudy(s, ds);
  const msa::MsaReportContext ctx = msa::MsaReportContextOf(ds, s);
  for (auto _ : state) {
    const THTMLList html = msa::BuildMsaReport(*r, ctx, s);
    benchmark::DoNotOptimize(html.Count());
  }
}
BENCHMARK(BM_AttributeReport)->Unit(benchmark::kMicrosecond);

void BM_CalibreCompute(benchmark::State& state) {
  TDatasetMSA ds;
  TMSAInspection_Calibr s;
  s.sides[1].active = true;
  for (int i = 0; i < 20; ++i) {
    const auto a = static_cast<std::uint8_t>(i == 0 ? 0 : i == 19 ? 200 : 10 * i);
    s.sides[0].parts.push_back({-0.1 + 0.005 * i, 0, 200, a});
    s.sides[1].parts.push_back({0.0 + 0.005 * i, 0, 200, static_cast<std::uint8_t>(200 - a)});
  }
  s.sides[0].limit = -0.05;
  s.sides[1].limit = 0.05;
  for (auto _ : state) {
    auto r = msa::ComputeCalibreStudy(s, ds);
    benchmark::DoNotOptimize(r->code);
  }
}
BENCHMARK(BM_CalibreCompute)->Unit(benchmark::kMicrosecond);

}  // namespace
