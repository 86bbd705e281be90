// Opening the study editor on the largest GRR study (20 operators x 20 parts x 5 trials): the
// logic's copy, every page built, the window laid out and painted once on the offscreen
// platform; then the same with the chart page in front, the first paint drawing the average
// chart.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdint>
#include <string>

#include "app/msa_editor_logic.h"
#include "msa/dataset_msa.h"
#include "msa/msa_inspection.h"
#include "ui/msa_study_editor.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "msa_editor_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A dataset holding the largest study the editor allows.
void FillLargestGrr(mv::TDatasetMSA& dataset) {
  (void)dataset.CreateStudy(1);
  auto& study = static_cast<mv::TMSAInspection_GRR&>(dataset.Study(1));
  study.name = "Наибольшее обследование";
  study.flags |= mv::TMSAInspection::kInitialSettingsDone;
  study.data.trials = 5;
  study.data.parts = 20;
  study.data.operatorsArePersons = false;
  study.data.decimals = 3;
  study.data.method = mv::GrrMethodKind::AverageRange;
  std::uint32_t seed = 7;
  for (int k = 0; k < 20; ++k) {
    mv::GrrOperator& op = study.data.operators.emplace_back();
    op.factorName = "Контролер " + std::to_string(k + 1);
    for (std::size_t t = 0; t < 5; ++t) {
      for (std::size_t p = 0; p < 20; ++p) {
        seed = seed * 1103515245u + 12345u;
        op.values[t][p] = 10 + 0.05 * static_cast<double>(p) + 0.002 * k + static_cast<double>((seed >> 8) % 1000) * 1e-5;
      }
    }
  }
}

// Argument 0: the window as it opens; 1: with the chart page in front.
void BM_OpenGrrEditor(benchmark::State& state) {
  App();
  mv::TDatasetMSA dataset;
  FillLargestGrr(dataset);
  const bool charts = state.range(0) != 0;
  for (auto _ : state) {
    mv::MsaEditorLogic logic(dataset, "bench");
    if (!logic.Open(1, 0)) {
      state.SkipWithError("the study does not open");
      return;
    }
    auto* window = new mv::ui::TfrmMSAInspection(logic);
    if (charts) window->ShowPage(mv::MsaEditorPage::Charts);
    const QImage first = window->grab().toImage();  // the first paint of the whole window
    benchmark::DoNotOptimize(first.constBits());
    state.PauseTiming();
    delete window;
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetLabel(charts ? "chart page" : "as it opens");
}
BENCHMARK(BM_OpenGrrEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
