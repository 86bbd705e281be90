// The hypothesis-test chart of the largest study (8 operators x 8 trials x 100 parts): its model
// built (the study computed on a copy) and drawn into a 1600 x 1000 picture, as the chart page and
// the report pictures do.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <random>

#include "msa/attribute_chart.h"
#include "msa/attribute_study.h"
#include "msa/dataset_msa.h"
#include "render/msa_kind_painters.h"
#include "render/picture.h"

namespace {

using namespace mv;

void EnsureQt() {
  static int argc = 1;
  static char name[] = "msa_kind_charts_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static const auto app = std::make_unique<QGuiApplication>(argc, argv);
}

// Decisions that mostly follow REF, with a few slips, from a fixed seed.
TMSAInspection_Range LargestStudy() {
  TMSAInspection_Range s;
  s.operatorCount = 8;
  s.trials = 8;
  s.refMethod = 1;
  for (int i = 0; i < 8; ++i) s.operators[static_cast<std::size_t>(i)] = {1, static_cast<char>('A' + i), 0};
  std::mt19937 random(20261213);
  std::bernoulli_distribution slip(0.05);
  for (int p = 0; p < 100; ++p) {
    RangePart part;
    part.refDecision = p % 3 == 0 ? 0 : 1;
    for (int op = 1; op <= 8; ++op) {
      for (int g = 1; g <= 8; ++g) msa::SetDecision(part, op, g, slip(random) ? part.refDecision ^ 1 : part.refDecision);
    }
    s.parts.push_back(part);
  }
  s.UpdateAgreement();
  return s;
}

void BM_AttributeChartBuild(benchmark::State& state) {
  TDatasetMSA ds;
  const TMSAInspection_Range study = LargestStudy();
  const msa::MsaChartOptions options;
  for (auto _ : state) {
    benchmark::DoNotOptimize(msa::BuildAttributeChart(ds, study, options, Lang::Ru, 1600, 1000));
  }
}
BENCHMARK(BM_AttributeChartBuild)->Unit(benchmark::kMillisecond);

void BM_AttributeChartBuildAndDraw(benchmark::State& state) {
  EnsureQt();
  TDatasetMSA ds;
  const TMSAInspection_Range study = LargestStudy();
  const msa::MsaChartOptions options;
  QImage image = render::BlankPicture(1600, 1000);
  for (auto _ : state) {
    const msa::AttributeChart chart = msa::BuildAttributeChart(ds, study, options, Lang::Ru, 1600, 1000);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    render::PaintAttributeChart(painter, QRectF(0, 0, 1600, 1000), chart, options, render::PaintStyle{});
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_AttributeChartBuildAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
