// Drawing the x-MR pair of a whole block (1000 samples of 200 points: 200 000 values) into a
// 1600 x 1000 picture, against one plain pass over the two data sets; the decimation alone; and
// the drawing at a quarter and a half of the points to show it linear; one histogram picture of
// the demo; the three charts of the largest gauge R&R study (20 operators x 20 parts x 5 trials)
// built and drawn, each into a 1600 x 1000 picture.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <limits>
#include <memory>

#include "analysis/chart_plot.h"
#include "analysis/control_chart.h"
#include "app/histogram_window_logic.h"
#include "large_dataset.h"
#include "msa/dataset_msa.h"
#include "msa/grr_charts.h"
#include "render/chart_painter.h"
#include "render/msa_grr_painter.h"
#include "render/histogram_painter.h"
#include "render/picture.h"
#include "spc/dataset_spc.h"
#include "spc/spc_file.h"

namespace {

constexpr int kPoints = mv::bench::kWholeBlockPoints;

std::unique_ptr<mv::TDatasetSPC> Dataset(int samples) { return mv::bench::MakeWholeBlockDataset(samples); }

struct Pair {
  std::unique_ptr<mv::TDatasetSPC> dataset;
  mv::TChart x, mr;
};

// The pair as control_chart_bench builds a whole block's: every point, criteria set 2.
Pair BuildPair(int samples) {
  Pair pair;
  pair.dataset = Dataset(samples);
  mv::TChartTask task;
  task.selection.dataset = pair.dataset.get();
  task.selection.blocks = {1};
  task.parameters = {1};
  const mv::TChartOptions options;
  const auto all = std::numeric_limits<std::size_t>::max();
  (void)mv::BuildChart(pair.x, task, mv::ChartKind::Individuals, options, all);
  (void)mv::BuildChart(pair.mr, task, mv::ChartKind::MovingRange, options, all);
  return pair;
}

void EnsureQt() {
  static int argc = 1;
  static char name[] = "render_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static const auto app = std::make_unique<QGuiApplication>(argc, argv);
}

// One pass over the analysed values of the two data sets: the least any drawing must do.
void BM_PlainPassOverTwoSets(benchmark::State& state) {
  const Pair pair = BuildPair(1000);
  for (auto _ : state) {
    double sum = 0;
    for (const mv::TChart* c : {&pair.x, &pair.mr}) {
      const mv::CDataSet& set = c->series[0].set;
      for (std::uint32_t i = 1; i <= set.Count(); ++i) {
        const mv::TDataSetPoint& p = *set.Point(i);
        if (p.Analysed()) sum += p.value;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * 200000);
}
BENCHMARK(BM_PlainPassOverTwoSets)->Unit(benchmark::kMillisecond);

// The decimation of the two series onto 1600 columns.
void BM_DecimateTwoSets(benchmark::State& state) {
  const Pair pair = BuildPair(1000);
  for (auto _ : state) {
    for (const mv::TChart* c : {&pair.x, &pair.mr}) {
      const mv::EntryAxis axis(c->series[0].set.Count(), 60, 1450);
      benchmark::DoNotOptimize(mv::DecimateSeries(c->series[0].set, c->data, axis).columns.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * 200000);
}
BENCHMARK(BM_DecimateTwoSets)->Unit(benchmark::kMillisecond);

// The whole pair drawn into a 1600 x 1000 picture; argument: samples of 200 points.
void BM_DrawPair(benchmark::State& state) {
  EnsureQt();
  const Pair pair = BuildPair(static_cast<int>(state.range(0)));
  QImage image = mv::render::BlankPicture(1600, 1000);
  const mv::render::ChartPaintOptions options;
  for (auto _ : state) {
    QPainter painter(&image);
    mv::render::PaintChartPair(painter, QRectF(0, 0, 1600, 1000), "x-MR", pair.x, &pair.mr, options, options);
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0) * kPoints);
}
BENCHMARK(BM_DrawPair)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The demo's first parameter over both blocks (250 values) as picture --kind histogram draws it:
// the default options, 1600 x 1000. The histogram is computed once; the drawing is measured.
void BM_DrawDemoHistogram(benchmark::State& state) {
  EnsureQt();
  const auto dataset = mv::LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
  if (!dataset) {
    state.SkipWithError("the demo could not be read");
    return;
  }
  mv::HistogramWindowLogic logic(*dataset, {dataset.get(), {1, 2}, true, 1, 1}, {1}, mv::HistogramOptions{});
  if (logic.Recompute() != 1) {
    state.SkipWithError("no histogram");
    return;
  }
  const std::vector<mv::HistogramDrawing> drawings = logic.Drawings();
  mv::render::HistogramPaintOptions options;
  options.histogram = logic.Options();
  QImage image = mv::render::BlankPicture(1600, 1000);
  for (auto _ : state) {
    QPainter painter(&image);
    mv::render::PaintHistograms(painter, QRectF(0, 0, 1600, 1000), drawings, options, logic.Caption());
  }
}
BENCHMARK(BM_DrawDemoHistogram)->Unit(benchmark::kMillisecond);

// The largest study the editor allows, every option of the charts on.
struct LargestGrr {
  // everything: every option of the charts on; else the default options.
  explicit LargestGrr(bool everything) {
    (void)dataset.CreateStudy(1);
    study = static_cast<mv::TMSAInspection_GRR*>(&dataset.Study(1));
    study->data.trials = 5;
    study->data.parts = 20;
    study->data.operatorsArePersons = false;
    study->data.decimals = 3;
    study->data.method = mv::GrrMethodKind::AverageRange;
    std::uint32_t seed = 7;
    for (int k = 0; k < 20; ++k) {
      mv::GrrOperator& op = study->data.operators.emplace_back();
      op.factorName = "Контролер " + std::to_string(k + 1);
      for (std::size_t t = 0; t < 5; ++t) {
        for (std::size_t p = 0; p < 20; ++p) {
          seed = seed * 1103515245u + 12345u;
          op.values[t][p] = 10 + 0.05 * static_cast<double>(p) + 0.002 * k + static_cast<double>((seed >> 8) % 1000) * 1e-5;
        }
      }
    }
    for (std::size_t p = 0; p < 20; ++p) {
      study->data.partList[p].hasReference = true;
      study->data.partList[p].reference = 10 + 0.05 * static_cast<double>(p);
    }
    if (!everything) return;
    for (mv::msa::MsaFlag f : {mv::msa::MsaFlag::GrrValueLabels, mv::msa::MsaFlag::GrrReferenceSeries,
                               mv::msa::MsaFlag::GrrPartMeanSeries, mv::msa::MsaFlag::GrrDataArea,
                               mv::msa::MsaFlag::GrrIndividualValues, mv::msa::MsaFlag::GrrOperatorHistograms,
                               mv::msa::MsaFlag::GrrTvAnalysis})
      options.SetFlag(f, true);
    options.SetSourceView(mv::msa::GrrSourceView::BoxPlot);
  }
  mv::TDatasetMSA dataset;
  mv::TMSAInspection_GRR* study = nullptr;
  mv::msa::MsaChartOptions options;
};

void BM_GrrChart(benchmark::State& state) {
  EnsureQt();
  const LargestGrr grr(state.range(1) != 0);
  const auto kind = static_cast<mv::msa::MsaChartKind>(state.range(0));
  QImage image = mv::render::BlankPicture(1600, 1000);
  for (auto _ : state) {
    const mv::msa::GrrChart chart =
        mv::msa::BuildGrrChart(grr.dataset, *grr.study, kind, grr.options, mv::Lang::Ru, 1600, 1000);
    QPainter painter(&image);
    mv::render::PaintGrrChart(painter, QRectF(0, 0, 1600, 1000), chart, grr.options, mv::render::PaintStyle{});
    benchmark::DoNotOptimize(image.bits());
  }
  state.SetLabel(std::string(mv::msa::MsaChartWord(kind)) + (state.range(1) ? ", every option" : ", default options"));
}
// Arguments: the chart (1 average, 2 range, 3 histogram) and whether every option is on.
BENCHMARK(BM_GrrChart)->ArgsProduct({{1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The model alone, for the share of the drawing in the figures above.
void BM_GrrChartModel(benchmark::State& state) {
  const LargestGrr grr(true);
  const auto kind = static_cast<mv::msa::MsaChartKind>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(mv::msa::BuildGrrChart(grr.dataset, *grr.study, kind, grr.options, mv::Lang::Ru, 1600, 1000));
  }
  state.SetLabel(std::string(mv::msa::MsaChartWord(kind)));
}
BENCHMARK(BM_GrrChartModel)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
