/*
 * Tests the correlation window over blocks 1 and 2 of the demo dataset: keyboard movement over the
 * matrix, the scatter diagram's mouse text, the options dialog, the report and the dataset
 * window's commands. Before each test the fixture begins a report session in a temporary folder
 * and installs it as the session run; TearDown clears the run again. Open shows the window at a
 * fixed size, waits until it is active and focuses the grid, so key clicks go to the matrix. Modal
 * dialogs are handled by callbacks registered with test::WhenModal before the key or command that
 * opens them.
 */
#include "ui/correlation_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QShortcut>
#include <QTest>

#include "spc/spc_file.h"
#include "support/fake_platform.h"
#include "ui/analysis_settings.h"
#include "ui/correlation_options_dialog.h"
#include "ui/dataset_window.h"
#include "ui_test_app.h"

namespace mv {
namespace {

class CorrelationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    m_ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
    ASSERT_TRUE(m_ds);
    m_ds->MarkSaved();
    // The report session must have begun before any window opens, so that MakeReport has a folder
    // of this run to write into.
    ASSERT_TRUE(m_reports.Begin(m_folder.path(), 45352.5));
    // Only the reports are supplied; there is no config and an empty reports folder.
    ui::Session().UseRun({.reports = &m_reports, .config = nullptr, .reportsFolder = ""});
  }
  void TearDown() override { ui::Session().UseRun({}); }

  ui::CorrelationWindow* Open(CorrelationMode mode) {
    ui::CorrelationWindow* w = ui::CorrelationWindow::Open(*m_ds, {m_ds.get(), {1, 2}, true, 1, 1}, mode);
    if (!w) return nullptr;
    w->resize(980, 820);
    w->show();
    w->activateWindow();
    // Keyboard input and the later shortcut checks need the window active, so the test waits for
    // that before focusing the grid.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    w->Grid()->setFocus();
    return w;
  }

  test::FakePlatform m_fake;
  test::TempFolder m_folder;
  ReportSession m_reports;
  std::unique_ptr<TDatasetSPC> m_ds;
};

// The arrows move the chosen cell over the pairs (never onto the diagonal), and the lines and
// the diagram follow; Enter opens the options, whose refusal of a bad critical value keeps them
// open; OK stores them in the dataset; Escape closes the window.
TEST_F(CorrelationWindowTest, KeysMoveTheCellEnterOpensOptionsEscapeCloses) {
  QPointer<ui::CorrelationWindow> w = Open(CorrelationMode::Values);
  ASSERT_TRUE(w);
  CorrelationWindowLogic& logic = w->Logic();
  EXPECT_EQ(w->windowTitle().toStdString(), "Корреляция между параметрами (по индивидуальным значениям)");
  QTableView* grid = w->Grid();
  // Two leading columns plus one per parameter: the chosen cell (x, y) sits at row x and column 2
  // + y.
  ASSERT_EQ(grid->model()->columnCount(), 5);
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), " Норм.");
  EXPECT_EQ(grid->model()->index(0, 0).data(Qt::ToolTipRole).toString(), "Параметр:  Диаметр шейки");

  // Each step gives the expected chosen pair after the key. Right at the last column stays at
  // (0,2). Left from (1,2) jumps to (1,0), skipping the diagonal cell (1,1), and Up from (2,0)
  // returns to (1,0).
  const struct {
    Qt::Key key;
    std::size_t x, y;
  } kKeys[] = {
      {Qt::Key_Right, 0, 2}, {Qt::Key_Right, 0, 2}, {Qt::Key_Down, 1, 2}, {Qt::Key_Left, 1, 0},
      {Qt::Key_Down, 2, 0},  {Qt::Key_Up, 1, 0},
  };
  for (const auto& k : kKeys) {
    SCOPED_TRACE(QTest::toString(QKeySequence(k.key)));
    QTest::keyClick(grid, k.key);
    EXPECT_EQ(logic.ChosenX(), k.x);
    EXPECT_EQ(logic.ChosenY(), k.y);
    EXPECT_EQ(grid->currentIndex().row(), static_cast<int>(k.x));
    EXPECT_EQ(grid->currentIndex().column(), 2 + static_cast<int>(k.y));
    // The pair and points lines and the diagram's axis names must all follow the chosen pair after
    // every move.
    EXPECT_EQ(w->Line("pairLine")->text().toStdString(), logic.Matrix().PairLine(k.x, k.y));
    EXPECT_EQ(w->Line("pointsLine")->text().toStdString(), logic.Matrix().PointsLine(k.x, k.y));
    EXPECT_EQ(logic.Diagram().x.name, m_ds->Parameter(logic.Matrix().Parameter(k.x).position)->name);
    EXPECT_EQ(logic.Diagram().y.name, m_ds->Parameter(logic.Matrix().Parameter(k.y).position)->name);
  }
  EXPECT_EQ(w->Line("criticalLine")->text().toStdString(), logic.CriticalLine());
  // The critical value starts automatic, which its line marks with the "  (авто)" suffix.
  EXPECT_TRUE(w->Line("criticalLine")->text().endsWith("  (авто)"));

  // The mouse over a drawn point names it.
  QApplication::processEvents();
  QWidget* view = w->findChild<QWidget*>("scatterView");
  ASSERT_TRUE(view);
  // Repainting fills the diagram layout whose point positions the mouse test uses.
  view->repaint();
  const render::ScatterLayout& layout = w->DiagramLayout();
  ASSERT_EQ(layout.points.size(), logic.Diagram().points.size());
  const int last = static_cast<int>(layout.points.size()) - 1;
  QTest::mouseMove(view, layout.points[static_cast<std::size_t>(last)].toPoint());
  // The expected text comes from whichever point PointAt finds there, so coinciding points do not
  // break the check.
  const int hit = layout.PointAt(layout.points[static_cast<std::size_t>(last)].toPoint());
  EXPECT_EQ(w->findChild<QLabel*>("mouseText")->text().toStdString(), logic.PointText(static_cast<std::size_t>(hit)));
  ASSERT_FALSE(layout.yBox.isEmpty());
  QTest::mouseMove(view, layout.yBox.center().toPoint());
  EXPECT_EQ(w->findChild<QLabel*>("mouseText")->text().toStdString(), logic.BoxPlotText(true));

  test::SaveScreenshot(*w, "correlation.png");

  // Enter: the options. 0.95 is refused and the dialog stays; 0.5 is taken.
  bool refusedAndStayed = false;
  // The callback runs when the options dialog appears. 0.95 is rejected with kBadCriticalValue
  // while the dialog stays open; "0,5", with a decimal comma, is accepted and shown as "0.5".
  test::WhenModal([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Настройки корреляционной матрицы");
    modal->findChild<QRadioButton*>("criticalManual")->setChecked(true);
    auto* value = modal->findChild<QLineEdit*>("criticalValue");
    value->setText("0.95");
    auto* ok = modal->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok);
    ok->click();
    refusedAndStayed = modal->isVisible() && m_fake.messages.shown.size() == 1 &&
                       m_fake.messages.shown[0].text == kBadCriticalValue;
    value->setText("0,5");
    ok->click();
  });
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_TRUE(refusedAndStayed);
  EXPECT_EQ(w->Line("criticalLine")->text(), "0.5");
  // Accepting the dialog writes the settings into the dataset, which is why the dataset becomes
  // changed.
  EXPECT_TRUE(ReadCorrelationSettings(*m_ds).manualCritical);
  EXPECT_TRUE(m_ds->IsChanged());

  w->activateWindow();  // back from the dialog
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(grid, Qt::Key_Escape);
  QApplication::processEvents();
  // QPointer becomes null if closing deletes the window, so either outcome counts as closed.
  EXPECT_TRUE(w.isNull() || !w->isVisible());
}

// By sample means: the title without the suffix, the box plot not offered in the options.
TEST_F(CorrelationWindowTest, BySampleMeansTheBoxPlotIsNotOffered) {
  QPointer<ui::CorrelationWindow> w = Open(CorrelationMode::Means);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), "Корреляция между параметрами");
  // In means mode the layout has no box-plot area, and the options dialog disables the box-plot
  // check box with its note.
  EXPECT_TRUE(w->DiagramLayout().xBox.isEmpty());
  ui::CorrelationOptionsDialog dialog(w->Logic().Settings(), CorrelationMode::Means, w);
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("boxPlots")->isEnabled());
  EXPECT_EQ(dialog.findChild<QLabel*>("boxPlotNote")->text(), "Доступно только для диаграммы по индивидуальным значениям");
  w->close();
}

// The report goes into a report folder of the run, with the picture of the chosen pair.
TEST_F(CorrelationWindowTest, ReportWithThePictureInAReportFolder) {
  QPointer<ui::CorrelationWindow> w = Open(CorrelationMode::Values);
  ASSERT_TRUE(w);
  // The first report of the run goes into subfolder "001" along with the diagram picture.
  test::RunInEventLoop([&] { w->MakeReport(); });
  const std::filesystem::path folder = std::filesystem::path(m_reports.Path()) / "001";
  ASSERT_TRUE(std::filesystem::exists(folder / "diagram.bmp"));
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // "rep_corr_" plus ".htm" take 13 characters, so the name length of 26 leaves 13 for the part
    // between them.
    if (name.starts_with("rep_corr_") && name.ends_with(".htm") && name.size() == 26) ++documents;
  }
  EXPECT_EQ(documents, 1);
  w->close();
}

// The dataset window's two commands open the matrix over the selected blocks.
TEST_F(CorrelationWindowTest, DatasetWindowCommands) {
  ui::TfrmDatasetSPC page(*m_ds, {}, {});
  page.show();
  QTableView* blocks = page.BlockView(DataKind::Var);
  // Selecting all rows of the variables block view selects blocks 1 and 2, which both commands
  // must pass on.
  blocks->selectAll();
  const struct {
    // Pointers to the page's two slots, each paired with the mode its window must open in.
    void (ui::TfrmDatasetSPC::*command)();
    CorrelationMode mode;
  } kCommands[] = {{&ui::TfrmDatasetSPC::tbtCorrMxClick, CorrelationMode::Means},
                   {&ui::TfrmDatasetSPC::tbtCorrMxIndClick, CorrelationMode::Values}};
  for (const auto& c : kCommands) {
    test::RunInEventLoop([&] { (page.*c.command)(); });
    ui::CorrelationWindow* window = nullptr;
    // The opened window is found among visible top-level widgets; the previous one is closed and
    // its events processed first, so it is not picked up again.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<ui::CorrelationWindow*>(top); found && found->isVisible()) window = found;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Logic().Mode(), c.mode);
    EXPECT_EQ(window->Logic().Selection().blocks, (std::vector<int>{1, 2}));
    window->close();
    QApplication::processEvents();
  }
  // The buttons keep their mnemonics; their Ctrl keys are shortcuts of the page's own.
  EXPECT_EQ(page.findChild<QAbstractButton*>("tbtCorrMx")->shortcut(), QKeySequence::mnemonic(QStringLiteral("Коррел&яция")));
  QList<QKeySequence> keys;
  for (const QShortcut* s : page.findChildren<QShortcut*>()) keys.push_back(s->key());
  EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_L)));
  EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)));
}

}  // namespace
}  // namespace mv
