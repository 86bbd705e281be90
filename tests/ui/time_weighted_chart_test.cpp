/*
 * Opens chart windows over the demo dataset to check the EWMA and CUSUM charts. The tests cover
 * choosing these charts from toolbar commands, finding a drawn point with the mouse, the options
 * dialog's run-length texts and returned settings, and printing to PDF and rendering pictures. The
 * fixture resets the shared TimeWeightedSettings after each test, since the options dialog's
 * result reaches those settings and would otherwise carry over into later tests.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrinter>

#include <fstream>
#include <sstream>

#include "spc/spc_file.h"
#include "support/fake_platform.h"
#include "ui/analysis_settings.h"
#include "ui/chart_view.h"
#include "ui/chart_window.h"
#include "ui/time_weighted_options_dialog.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// Loads the example file from the source tree and marks it saved so it starts unmodified. A failed
// load is a non-fatal failure that returns null, so callers ASSERT on the result.
std::unique_ptr<TDatasetSPC> Demo() {
  auto ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
  EXPECT_TRUE(ds);
  if (ds) ds->MarkSaved();
  return ds;
}

class TimeWeightedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UiApp(); }
  void TearDown() override { ui::TimeWeightedSettings() = TimeWeightedOptions{}; }
  test::FakePlatform m_fake;
};

// EWMA and CUSUM are choices of the kinds' toolbar: the subgroup window puts them over the X̄
// chart, the individuals window over the x chart; the lower chart is not offered with them, and
// a Shewhart kind leaves them. The mouse finds the entries of the drawn chart.
TEST_F(TimeWeightedWindowTest, ToolbarChoosesTheTimeWeightedCharts) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  // Opens a window with median and range charts, so choosing EWMA must move the upper chart to the
  // mean.
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, {ds.get(), {1, 2}, true, 1, 1}, ChartKind::Median, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  // Every command of the window must carry a keyboard shortcut; the object name identifies the one
  // that does not.
  for (QAction* action : w->actions()) EXPECT_FALSE(action->shortcut().isEmpty()) << action->objectName().toStdString();
  ASSERT_NE(w->Command("weightedEWMA"), nullptr);
  w->Command("weightedEWMA")->trigger();
  const TimeWeightedChart* chart = w->Logic().WeightedChart();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->kind, TimeWeightedKind::Ewma);
  EXPECT_FALSE(chart->individuals);
  EXPECT_EQ(w->Logic().Upper(), ChartKind::Mean);  // the chart underneath
  EXPECT_TRUE(w->Command("weightedEWMA")->isChecked());
  EXPECT_FALSE(w->Command("upperM")->isChecked());
  // While a time-weighted chart is shown the lower-chart commands are disabled, and the second
  // conclusion stays empty.
  EXPECT_FALSE(w->Command("lowerR")->isEnabled());
  EXPECT_EQ(w->Logic().Conclusion(1).text.rfind("Карта EWMA: ", 0), 0U);
  EXPECT_TRUE(w->Logic().Conclusion(2).text.empty());

  // Sizing, showing and processing events lay out the view, so the layout's coordinates are valid
  // before they are read.
  w->resize(1000, 700);
  w->show();
  QApplication::processEvents();
  const render::ChartLayout& layout = w->View()->Layout().upper;
  ASSERT_FALSE(layout.plot.isEmpty());
  EXPECT_TRUE(w->View()->Layout().lower.rect.isEmpty());
  // Entries are counted from 1 while points are zero-based, so point [2] sits at entry 3. The hit
  // is expected on chart 1 with index 3.
  const QPointF third(layout.entries.X(3), layout.values.Y(chart->ewma.points[2].z));
  const ui::ChartView::Hit hit = w->View()->HitAt(third.toPoint());
  EXPECT_EQ(hit.chart, 1);
  EXPECT_EQ(hit.index, 3U);

  w->Command("weightedCUSUM")->trigger();
  ASSERT_NE(w->Logic().WeightedChart(), nullptr);
  EXPECT_EQ(w->Logic().WeightedChart()->kind, TimeWeightedKind::Cusum);
  // Choosing a Shewhart kind for the upper chart drops the time-weighted chart and re-enables the
  // lower chart.
  w->Command("upperX")->trigger();
  EXPECT_EQ(w->Logic().WeightedChart(), nullptr);
  EXPECT_FALSE(w->Logic().TimeWeighted());
  EXPECT_TRUE(w->Command("lowerR")->isEnabled());
  w->close();

  // An individuals window puts CUSUM over the x chart and estimates sigma from the mean moving
  // range.
  ui::ChartWindow* x = ui::ChartWindow::Open(*ds, {ds.get(), {2}, true, 1, 1}, ChartKind::Individuals,
                                             ChartKind::MovingRange, {1});
  ASSERT_NE(x, nullptr);
  x->Command("weightedCUSUM")->trigger();
  ASSERT_NE(x->Logic().WeightedChart(), nullptr);
  EXPECT_TRUE(x->Logic().WeightedChart()->individuals);
  EXPECT_EQ(x->Logic().WeightedChart()->sigmaText, "MR̄/d2");
  x->close();
}

// The dialog shows the run lengths of the settings as they are typed; OK hands them to the window,
// which rebuilds, and to the run's settings.
TEST_F(TimeWeightedWindowTest, OptionsDialogShowsRunLengthsAndReturnsTheSettings) {
  ui::TimeWeightedOptionsDialog dialog(TimeWeightedOptions{});
  const QString before = dialog.CusumRunLengthText();
  EXPECT_TRUE(before.contains(QStringLiteral("ARL₀ = 16"))) << before.toStdString();  // k 0.5, h 4: 168
  // Raising h from 4 to 5 with k at 0.5 raises the in-control run length shown from 16 to 46.
  dialog.findChild<QDoubleSpinBox*>("h")->setValue(5);
  EXPECT_TRUE(dialog.CusumRunLengthText().contains(QStringLiteral("ARL₀ = 46"))) << dialog.CusumRunLengthText().toStdString();
  dialog.findChild<QDoubleSpinBox*>("lambda")->setValue(0.1);
  dialog.findChild<QDoubleSpinBox*>("width")->setValue(2.814);
  EXPECT_TRUE(dialog.EwmaRunLengthText().contains(QStringLiteral("при сдвиге на 1σ 10.")))
      << dialog.EwmaRunLengthText().toStdString();
  dialog.findChild<QCheckBox*>("targetGiven")->setChecked(true);
  dialog.findChild<QDoubleSpinBox*>("target")->setValue(25.5);
  dialog.findChild<QCheckBox*>("headStart")->setChecked(true);
  // Result reads the widgets' current values: k 0.5, h 5 with head start, lambda 0.1 and target
  // 25.5. Sigma was never given, so it stays unset.
  const TimeWeightedOptions o = dialog.Result();
  EXPECT_EQ(o.cusum, (CusumSettings{0.5, 5, true}));
  EXPECT_DOUBLE_EQ(o.ewma.lambda, 0.1);
  EXPECT_EQ(o.target, 25.5);
  EXPECT_FALSE(o.sigma);
}

// Prints draw the time-weighted chart as the window does.
TEST_F(TimeWeightedWindowTest, PrintsAndPictures) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  test::TempFolder dir;
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, {ds.get(), {1, 2}, true, 1, 1}, ChartKind::Mean, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  w->Command("weightedEWMA")->trigger();
  const std::string file = dir.Path("ewma.pdf");
  // High-resolution landscape PDF into the temporary folder; the file must begin with the PDF
  // signature "%PDF".
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file));
  printer.setPageOrientation(QPageLayout::Landscape);
  ASSERT_TRUE(w->Print(printer, {"Участок 3", "Проверил", false}));
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().rfind("%PDF", 0), 0U);
  // Picture renders at exactly the size asked for, independent of the window's own size.
  const QImage picture = w->Picture(QSize(800, 500));
  EXPECT_EQ(picture.size(), QSize(800, 500));
  w->resize(1200, 760);
  test::SaveScreenshot(*w, "chart_ewma.png");
  w->Command("weightedCUSUM")->trigger();
  test::SaveScreenshot(*w, "chart_cusum.png");
  w->close();
}

}  // namespace
}  // namespace mv
