/*
 * Drives the chart and histogram windows through their commands, keyboard, mouse, printing and
 * picture export, and checks the results against each window's logic object and the dataset it
 * edits. Most tests load the demo dataset with Demo, open a window over blocks 1 and 2 with
 * BothBlocks, act on the window, and then read the logic, the dataset or the fake platform's
 * clipboard and messages. Settings that live outside a window are restored at the end of the test
 * that changes them: the session run and the chart options. Some tests build small datasets by
 * hand.
 */
#include "ui/chart_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <sstream>

#include "app/config_file.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"
#include "ui/analysis_settings.h"
#include "ui/chart_view.h"
#include "ui/print_setup.h"
#include "ui/histogram_window.h"
#include "ui/text_window.h"
#include "mnemonics.h"
#include "ui/window_memory.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions can only be used in
// functions returning void; callers assert on the returned pointer themselves.
std::unique_ptr<TDatasetSPC> Demo() {
  auto ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
  EXPECT_TRUE(ds);
  // Marking the loaded dataset as saved makes IsChanged start false, so later checks that an
  // action did or did not modify the data mean something.
  if (ds) ds->MarkSaved();
  return ds;
}

// Selects blocks 1 and 2 of the given dataset; the other fields are passed as they stand by every
// test in this file.
SampleSelection BothBlocks(const TDatasetSPC& ds) { return {&ds, {1, 2}, true, 1, 1}; }

class ChartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { test::UiApp(); }
  // The fake platform collects clipboard contents and shown messages, which the tests read back
  // instead of touching the real system.
  test::FakePlatform m_fake;
};

TEST_F(ChartWindowTest, OpensTheDemoSwitchesKindsAndCriteria) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  // Parameter list {1} gives the parameter table exactly one row, and the Mean/Range pair gives
  // two charts.
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(),
            "Контрольная карта средних значений и размахов (XR-chart) - " + DatasetDisplayName(*ds));
  EXPECT_EQ(w->Logic().ChartCount(), 2);
  auto* table = w->findChild<QTableView*>("parameters");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->model()->rowCount(), 1);
  // Every command has a shortcut.
  for (QAction* action : w->actions()) EXPECT_FALSE(action->shortcut().isEmpty()) << action->objectName().toStdString();

  // Commands are found by object name; upperM swaps the upper chart to code "M" and lowerS the
  // lower one to "S".
  w->Command("upperM")->trigger();
  EXPECT_EQ(w->Logic().Chart(1)->code, "M");
  w->Command("lowerS")->trigger();
  EXPECT_EQ(w->Logic().Chart(2)->code, "S");
  // Removing the lower chart drops ChartCount from 2 to 1; upperX then switches the remaining
  // chart again.
  w->Command("lowerNone")->trigger();
  EXPECT_EQ(w->Logic().ChartCount(), 1);
  w->Command("upperX")->trigger();

  TCriteriaChoice custom;
  custom.ChooseSet(kCustomCriteriaSet);
  // A custom set with a single criterion bit makes the criteria text report one checked criterion.
  // Refresh is needed before the logic's text reflects the new choice.
  custom.mask = CriterionBit(2);
  w->Logic().SetCriteria(custom);
  w->Refresh();
  EXPECT_NE(w->Logic().CriteriaText(1).find("из 1 проверенных"), std::string::npos);
  // Escape closes the window.
  w->show();
  // The window must be shown and active, with events processed, before key clicks and mnemonic
  // checks reach it.
  w->activateWindow();
  QApplication::processEvents();
  test::ExpectWorkingMnemonics(w);
  QTest::keyClick(w->View(), Qt::Key_Escape);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(ChartWindowTest, ParameterTableShowsTheLogicsColumnsAndAClickMakesARowCurrent) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  // Three parameters, so the table has three rows; row r of the model must equal row r of the
  // logic's ParamTable, cell by cell.
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1, 2, 3});
  ASSERT_NE(w, nullptr);
  w->show();
  auto* table = w->findChild<QTableView*>("parameters");
  ASSERT_TRUE(table);
  const QAbstractItemModel& model = *table->model();
  const ParamTable& logic = w->Logic().ParameterTable();
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), static_cast<int>(logic.columns.size()));
  ASSERT_GE(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "#");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Параметр");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Название параметра");
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < model.columnCount(); ++c) {
      EXPECT_EQ(model.data(model.index(r, c)).toString().toStdString(),
                logic.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    }
  }
  // Rows are zero-based while parameters are numbered from 1, so row 2 shows parameter 3.
  EXPECT_EQ(model.data(model.index(2, 1)).toString().toStdString(), ds->Parameter(3)->name);
  // The bold font marks the current row, which is the first row right after opening.
  EXPECT_TRUE(model.data(model.index(0, 1), Qt::FontRole).value<QFont>().bold());

  // Events are processed first so the shown table has laid out its rows before visualRect is read
  // for the click position.
  QApplication::processEvents();
  const QRect cell = table->visualRect(model.index(2, 1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
  // Clicking row 2 makes the logic's Current() 2, and the bold font moves from row 0 to row 2.
  EXPECT_EQ(w->Logic().Current(), 2U);
  EXPECT_TRUE(model.data(model.index(2, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::FontRole).value<QFont>().bold());

  // The arrow keys move the current row too.
  table->setFocus();
  // Up from row 2 moves both the logic's current row and the view's current index to 1.
  QTest::keyClick(table, Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_EQ(w->Logic().Current(), 1U);
  EXPECT_EQ(table->currentIndex().row(), 1);

  // Hiding a column through the logic shows in the table after the refresh.
  const int columns = model.columnCount();
  // Hiding logic column 1 removes the "#" column: after Refresh the model has one column fewer and
  // "Параметр" becomes header 0. So ShowTableColumn numbers columns from 1 here.
  ASSERT_TRUE(w->Logic().ShowTableColumn(1, false));
  w->Refresh();
  EXPECT_EQ(model.columnCount(), columns - 1);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Параметр");
  w->close();
}

// The unit of nonconformity levels chosen in the settings reaches the chart window's parameter
// table and the histogram's statistics, where the automatic unit would give percent.
TEST_F(ChartWindowTest, TheConfiguredLevelUnitReachesTheTableAndTheStatistics) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  ConfigFile config("/nonexistent", sounds, profiles);
  // The configured unit is set to PPM, unlike the automatic unit, which would show percent here.
  config.levelUnit = static_cast<std::uint8_t>(LevelUnit::Ppm);
  // The session run carries this config only while the two windows are opened. It is cleared right
  // after, and the later checks show the windows kept the PPM unit.
  ui::Session().UseRun({.config = &config, .reportsFolder = ""});
  ui::ChartWindow* chart = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1, 2, 3});
  ui::HistogramWindow* histogram = ui::HistogramWindow::Open(*ds, BothBlocks(*ds), {1, 2, 3});
  ui::Session().UseRun({});
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(histogram, nullptr);
  // Flattens a table of rows into one string with "|" after each cell, so whole tables can be
  // compared and searched.
  const auto joined = [](const auto& rows) {
    std::string text;
    for (const auto& row : rows) {
      for (const auto& cell : row) text += std::string(cell) + "|";
    }
    return text;
  };
  const std::string table = joined(chart->Logic().ParameterTable().rows);
  // Switching the chart's logic to the automatic unit must change the table text, which proves the
  // PPM text came from the configured unit.
  chart->Logic().SetLevelUnit(LevelUnit::Auto);
  const std::string automatic = joined(chart->Logic().ParameterTable().rows);
  EXPECT_NE(table.find(" PPM"), std::string::npos) << table;
  EXPECT_NE(table, automatic);
  std::string shown;
  // The histogram's statistics are gathered over all its histograms and must contain " PPM", then
  // differ once its logic goes automatic.
  for (std::size_t i = 0; i < histogram->Logic().Count(); ++i) {
    for (const auto& line : histogram->Logic().Statistics(i)) shown += line.second;
  }
  EXPECT_NE(shown.find(" PPM"), std::string::npos) << shown;
  histogram->Logic().SetLevelUnit(LevelUnit::Auto);
  std::string shownAutomatic;
  for (std::size_t i = 0; i < histogram->Logic().Count(); ++i) {
    for (const auto& line : histogram->Logic().Statistics(i)) shownAutomatic += line.second;
  }
  EXPECT_NE(shown, shownAutomatic);
  chart->close();
  histogram->close();
}

TEST_F(ChartWindowTest, DeactivatesAndReactivatesFromTheKeyboard) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  ui::ChartView* view = w->View();
  view->setFocus();
  // The first Right chooses sample 1 and the second sample 2, so the chosen index is 2 and the
  // status label names it.
  QTest::keyClick(view, Qt::Key_Right);
  QTest::keyClick(view, Qt::Key_Right);
  EXPECT_EQ(w->Logic().Chosen().index, 2U);
  EXPECT_FALSE(w->findChild<QLabel*>("mouseText")->text().isEmpty());
  EXPECT_EQ(w->Command("activation")->text(), "Деактивировать выборку 2");
  // activateAll stays disabled while every sample is active, and becomes enabled once sample 2 is
  // deactivated.
  EXPECT_FALSE(w->Command("activateAll")->isEnabled());
  w->Command("activation")->trigger();
  // The activation command acts on the dataset itself: sample 2 of block 1 becomes inactive and
  // the dataset is marked changed. The command's text then turns to the reverse action.
  EXPECT_FALSE(ds->Block(1)->Sample(2)->IsActive());
  EXPECT_TRUE(ds->IsChanged());
  EXPECT_TRUE(w->Command("activateAll")->isEnabled());
  EXPECT_EQ(w->Command("activation")->text(), "Активировать выборку 2");
  w->Command("activateAll")->trigger();
  EXPECT_TRUE(ds->Block(1)->Sample(2)->IsActive());
  // Enter opens the point information, its copy command goes to the clipboard.
  QTest::keyClick(view, Qt::Key_Return);
  // Return opens the point information as a child text window named "pointInformationWindow"; its
  // text uses CRLF line ends.
  auto* info = w->findChild<ui::TextWindow*>("pointInformationWindow");
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->isVisible());
  EXPECT_NE(info->Text().find("Выборка: 2\r\n"), std::string::npos);
  QTest::mouseClick(info->findChild<QPushButton*>("copy"), Qt::LeftButton);
  EXPECT_EQ(m_fake.clipboard.Text(), info->Text());
  info->close();
  w->Command("copyPicture")->trigger();
  // A PNG stream begins with one non-ASCII byte followed by "PNG", so bytes 1 to 3 identify the
  // picture format.
  EXPECT_EQ(m_fake.clipboard.Picture().substr(1, 3), "PNG");
  w->Command("copyConclusion")->trigger();
  // rfind with position 0 is a starts-with test: the conclusion text must begin with "Контрольная
  // карта".
  EXPECT_EQ(m_fake.clipboard.Text().rfind("Контрольная карта", 0), 0U);
  w->close();
}

// The mouse finds points through the layout the chart painter handed back for the last paint.
TEST_F(ChartWindowTest, TheMouseFindsThePointsWhereThePainterDrewThem) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  ui::ChartView* view = w->View();
  (void)view->grab();  // a paint
  for (const int chart : {1, 2}) {
    SCOPED_TRACE(chart);
    // The view keeps separate layouts for the upper and lower chart, and these are filled by the
    // paint that grab forces.
    const render::ChartLayout& lay = chart == 1 ? view->Layout().upper : view->Layout().lower;
    const CDataSet& set = w->Logic().Chart(chart)->Current()->set;
    const std::uint32_t index = 7;
    // The pixel of point 7 comes from the layout's own mapping: X of the entry index and Y of that
    // entry's value. HitAt and a click there must therefore find the same chart and point.
    const QPoint at(static_cast<int>(lay.entries.X(index)), static_cast<int>(lay.values.Y(set.Value(index))));
    const ui::ChartView::Hit hit = view->HitAt(at);
    EXPECT_EQ(hit.chart, chart);
    EXPECT_EQ(hit.index, index);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    EXPECT_EQ(w->Logic().Chosen().chart, chart);
    EXPECT_EQ(w->Logic().Chosen().index, index);
  }
  // Far from every point of the plot: none.
  const render::ChartLayout& upper = view->Layout().upper;
  // A spot two pixels inside the plot's top-left corner is away from every point, and HitAt
  // reports index 0 for no point.
  EXPECT_EQ(view->HitAt(QPoint(static_cast<int>(upper.plot.left() + 2), static_cast<int>(upper.plot.top() + 2))).index,
            0U);
  w->close();
}

TEST_F(ChartWindowTest, RefusesToDeactivateBelowTwoActivePoints) {
  TDatasetSPC ds;
  TSPCParameter d;
  d.name = "Диаметр";
  d.decimals = 2;
  // SetParameter returns the position the parameter got, 1 for the first one.
  ASSERT_EQ(ds.SetParameter(0, 0, d), 1);
  const int b = ds.AddBlock(0, "Блок 1", SamplingMode::Samples, 0, 0, DataKind::Var, "", "");
  for (int s = 1; s <= 2; ++s) {
    ASSERT_TRUE(ds.Block(b)->AddSample("", "", true));
    ASSERT_TRUE(ds.Block(b)->Sample(s)->AddPoints(3));
    // Two samples of three points each; values are 10 + 0.1·p·s, for example s=2, p=3 gives 10.6.
    // The Mean chart therefore has exactly two active points.
    for (int p = 1; p <= 3; ++p) ASSERT_TRUE(ds.SetValue(b, s, p, 1, 10 + 0.1 * p * s));
  }
  ds.ComputeAllStats();
  ds.MarkSaved();
  ui::ChartWindow* w = ui::ChartWindow::Open(ds, {&ds, {b}, true, 1, 1}, ChartKind::Mean, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  // One Right chooses sample 1, the point whose deactivation must be refused.
  QTest::keyClick(w->View(), Qt::Key_Right);
  w->Command("activation")->trigger();
  // Deactivating would leave fewer than two active points, so the only message is the refusal. The
  // sample stays active and the dataset stays unchanged.
  EXPECT_EQ(m_fake.messages.Texts(),
            std::vector<std::string>{"Нельзя деактивировать точку, т.к. активных точек на карте слишком мало"});
  EXPECT_TRUE(ds.Block(b)->Sample(1)->IsActive());
  EXPECT_FALSE(ds.IsChanged());
  w->close();
}

TEST_F(ChartWindowTest, PrintsOnePageToAPdfFile) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  test::TempFolder dir;
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  // Prints once with the plain layout and once with the standard form, each into its own PDF file.
  for (const bool gost : {false, true}) {
    SCOPED_TRACE(gost);
    const std::string file = dir.Path(gost ? "gost.pdf" : "chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setPageOrientation(QPageLayout::Landscape);
    ASSERT_TRUE(w->Print(printer, {"Участок 3", "Проверил", gost}));
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0U);
    std::size_t pages = 0;
    // Counts page objects. "/Type /Page" has 11 characters, and comparing 12 of them against
    // "/Type /Pages" skips the page-tree node, so only real pages count.
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
      pages += pdf.compare(at, 12, "/Type /Pages") != 0 ? 1 : 0;
    }
    EXPECT_EQ(pages, 1U);
  }
  // The standard form refuses a pair it has no form for.
  w->Logic().SetLower(ChartKind::Median);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.Path("refused.pdf")));
  // With a Median lower chart the standard form refuses to print: Print returns false, shows
  // kGostRefusal and writes no file.
  EXPECT_FALSE(w->Print(printer, {"", "", true}));
  EXPECT_EQ(m_fake.messages.Texts().back(), std::string(kGostRefusal));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("refused.pdf")));
  w->close();
}

TEST_F(ChartWindowTest, SavesPicturesInTheFormatOfTheExtension) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  test::TempFolder dir;
  ui::ChartWindow* w = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1});
  ASSERT_NE(w, nullptr);
  const QImage picture = w->Picture({800, 500});
  for (const char* name : {"a.png", "a.jpg", "a.jpeg", "a.bmp"}) {
    SCOPED_TRACE(name);
    // Encode picks the image format from the file extension. Each of these four must decode back
    // to the same 800×500 size.
    const QByteArray bytes = ui::ChartWindow::Encode(picture, QString::fromUtf8(name));
    QImage read;
    ASSERT_TRUE(read.loadFromData(bytes));
    EXPECT_EQ(read.size(), QSize(800, 500));
  }
  // An unsupported extension gives empty bytes, as does a name with no extension at all ("png").
  EXPECT_TRUE(ui::ChartWindow::Encode(picture, "a.gif").isEmpty());
  EXPECT_TRUE(ui::ChartWindow::Encode(picture, "png").isEmpty());
  w->close();
}

TEST_F(ChartWindowTest, HistogramWindowAdjustsBinsAndNamesThemUnderTheMouse) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  ui::HistogramWindow* w = ui::HistogramWindow::Open(*ds, BothBlocks(*ds), {1, 2});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Logic().Count(), 2U);
  // moreBins adds one bin to the first histogram and fewerBins takes it back off.
  const int bins = w->Logic().Histograms()[0].histogram.binCount;
  w->Command("moreBins")->trigger();
  EXPECT_EQ(w->Logic().Histograms()[0].histogram.binCount, bins + 1);
  w->Command("fewerBins")->trigger();
  EXPECT_EQ(w->Logic().Histograms()[0].histogram.binCount, bins);
  w->show();
  QWidget* view = w->findChild<QWidget*>("histogramView");
  ASSERT_TRUE(view);
  QApplication::processEvents();
  // A point a quarter across and halfway down the view is over a bar, so the status label names a
  // column ("Столбец").
  QTest::mouseMove(view, QPoint(view->width() / 4, view->height() / 2));
  EXPECT_TRUE(w->findChild<QLabel*>("mouseText")->text().startsWith("Столбец "));
  w->Command("copyPicture")->trigger();
  EXPECT_FALSE(m_fake.clipboard.Picture().empty());
  test::TempFolder dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.Path("h.pdf")));
  EXPECT_TRUE(w->Print(printer, {"Заголовок", "Подпись", false}));
  EXPECT_TRUE(std::filesystem::exists(dir.Path("h.pdf")));
  w->close();
}

TEST_F(ChartWindowTest, PageSettingsGoToThePrinterAndBack) {
  PrintOptions o;
  o.paper = PaperSize::A3;
  o.landscape = false;
  o.marginLeft = 200;
  o.marginTop = 50;
  o.marginRight = 125;
  o.marginBottom = 0;
  o.greyscale = true;
  o.copies = 2;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // Options go to the printer and are read back by TakePrintOptions; the round trip must keep
  // paper, orientation, margins, greyscale and copies.
  ui::ApplyPrintOptions(printer, o);
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A3);
  PrintOptions back;
  // The contents field is not stored in a printer, so it is preset on the result and copied into
  // the expected value.
  back.contents = print_contents::kGostForm;
  ui::TakePrintOptions(printer, back);
  PrintOptions expected = o;
  expected.contents = print_contents::kGostForm;  // not the printer's to say
  EXPECT_EQ(back, expected);
}

// The windows of the manual's pictures (docs/screenshots); with MV_SCREENSHOT_DIR set they are saved there.
TEST_F(ChartWindowTest, PicturesOfTheWindows) {
  auto ds = Demo();
  ASSERT_TRUE(ds);
  TChartOptions zones;
  zones.criteria.display = criteria_display::kSeriesLines | criteria_display::kZones | criteria_display::kZoneAnalysis;
  // The chart settings are shared by all windows; zones and zone analysis are switched on for
  // these pictures and reset to defaults at the end.
  ui::ChartSettings() = zones;
  ui::ChartWindow* xr = ui::ChartWindow::Open(*ds, BothBlocks(*ds), ChartKind::Mean, ChartKind::Range, {1, 2, 3});
  ASSERT_NE(xr, nullptr);
  xr->resize(1200, 800);
  test::SaveScreenshot(*xr, "chart_xr.png");
  xr->close();

  // Block 2 alone with the Individuals and MovingRange pair.
  ui::ChartWindow* xmr = ui::ChartWindow::Open(*ds, {ds.get(), {2}, true, 1, 1}, ChartKind::Individuals,
                                               ChartKind::MovingRange, {1});
  ASSERT_NE(xmr, nullptr);
  xmr->resize(1200, 800);
  test::SaveScreenshot(*xmr, "chart_xmr.png");
  xmr->close();

  // Lots inspected in unequal numbers: the p chart gives the lots far from the average size
  // limits of their own.
  TDatasetSPC lots;
  lots.processName = "Сборка узла";
  TSPCParameter defects;
  defects.kind = DataKind::Attr;
  defects.name = "Брак";
  ASSERT_EQ(lots.SetParameter(0, 0, defects), 1);
  const int b = lots.AddBlock(0, "Партии", SamplingMode::Samples, 0, 0, DataKind::Attr, "", "");
  // Twenty lots with sizes from 40 to 150 and their defect counts; the unequal sizes are what lead
  // the p chart to use limits of their own.
  const int sizes[] = {100, 100, 120, 100, 60, 100, 150, 100, 100, 90, 100, 100, 40, 100, 110, 100, 100, 130, 100, 100};
  const int counts[] = {4, 6, 5, 3, 2, 7, 9, 4, 5, 3, 6, 14, 1, 4, 5, 3, 6, 5, 4, 5};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    ASSERT_TRUE(lots.Block(b)->AddSample("", "", true));
    // The new sample's number is the block's sample count after adding it, as samples are numbered
    // from 1.
    const int s = lots.Block(b)->SampleCount();
    ASSERT_TRUE(lots.Block(b)->Sample(s)->AddPoints(1));
    ASSERT_TRUE(lots.SetValue(b, s, 1, 1, counts[i]));
    lots.Block(b)->Sample(s)->sampleSize = static_cast<std::int16_t>(sizes[i]);
  }
  lots.ComputeAllStats();
  // std::nullopt for the lower kind opens the p chart alone.
  ui::ChartWindow* p = ui::ChartWindow::Open(lots, {&lots, {b}, true, 1, 1}, ChartKind::P, std::nullopt, {1});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Logic().Chart(1)->ownLimitsUsed);
  p->resize(1200, 700);
  test::SaveScreenshot(*p, "chart_p.png");
  p->close();

  ui::HistogramWindow* h = ui::HistogramWindow::Open(*ds, BothBlocks(*ds), {1, 3});
  ASSERT_NE(h, nullptr);
  h->resize(1200, 600);
  test::SaveScreenshot(*h, "histogram.png");
  h->close();
  // Restores default chart settings so later tests do not inherit the zones display.
  ui::ChartSettings() = TChartOptions{};
}

}  // namespace
}  // namespace mv
