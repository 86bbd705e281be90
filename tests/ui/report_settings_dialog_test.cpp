/*
 * Checks the report settings dialog for quantitative data of the demo dataset, the report run that
 * goes through it, and the viewer showing a built report. Before each test the fixture loads the
 * demo file and stores a report setup naming the first report kind, a creator and a header, so the
 * dialog opens with a kind chosen. One test follows OK's refusals in order and what it then
 * stores. Another installs a fake viewer in place of the current one and accepts every settings
 * dialog from a timer. The rest build the demo report into a picture folder, and choose a kind
 * through the lists dialog.
 */
#include "ui/report_settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include <filesystem>

#include "mnemonics.h"
#include "render/report_pictures.h"
#include "spc/dataset_spc.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"
#include "ui/report_viewer_window.h"
#include "ui_test_app.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

class ReportSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    m_ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
    ASSERT_TRUE(m_ds);
    TReportSetup setup = ReadReportSetup(m_ds->settings, DataKind::Var);
    // The first listed kind's id is stored, so the dialog opens with that kind chosen.
    setup.reportKindId = ReadReportKinds(m_ds->settings).items.at(0).id;
    setup.creator = "Иванов И.И.";
    setup.header = "Отчет по валу";
    WriteReportSetup(m_ds->settings, DataKind::Var, setup);
  }
  test::FakePlatform m_fake;
  std::unique_ptr<TDatasetSPC> m_ds;
};

TEST_F(ReportSettingsTest, OkChecksInOrderThenStoresTheSetup) {
  ui::ReportSettingsDialog dialog(*m_ds, DataKind::Var, 1);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки отчета по количественным данным"));
  test::ExpectOwnMnemonics(&dialog);
  auto* all = dialog.findChild<QCheckBox*>("chkAll");
  auto* first = dialog.findChild<QLineEdit*>("edtFirst");
  auto* last = dialog.findChild<QLineEdit*>("edtLast");
  auto* attest = dialog.findChild<QCheckBox*>("chkAttest");
  auto* language = dialog.findChild<QComboBox*>("cbxLanguage");
  ASSERT_TRUE(all && first && last && attest && language);
  const int count = m_ds->Block(1)->SampleCount();
  // The "all" checkbox shows the first block's sample count.
  EXPECT_EQ(all->text(), QString::fromStdString("вс&е (" + std::to_string(count) + " шт.)"));
  all->setChecked(false);
  first->setText(QStringLiteral("5"));
  last->setText(QStringLiteral("3"));
  // First 5 and last 3 form a backward range, so OK refuses and the result stays Rejected. Last 6
  // then passes this check.
  dialog.accept();
  EXPECT_EQ(m_fake.messages.Texts().back(), "Номера выборок указаны неверно");
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  last->setText(QStringLiteral("6"));
  attest->setChecked(true);
  // Requiring attestation with no attestation kind chosen is the next refusal.
  dialog.accept();
  EXPECT_EQ(m_fake.messages.Texts().back(), "Требуется аттестация процесса, но вид аттестации не выбран");
  attest->setChecked(false);
  // Language index 1 is stored as English.
  language->setCurrentIndex(1);
  test::SaveScreenshot(dialog, "report_settings.png");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.Stored());
  const TReportSetup stored = ReadReportSetup(m_ds->settings, DataKind::Var);
  EXPECT_FALSE(stored.allSamples);
  EXPECT_EQ(stored.firstSample, 5);
  EXPECT_EQ(stored.lastSample, 6);
  EXPECT_EQ(stored.Language(), Lang::En);
  // blockPosition is the 1 given to the constructor.
  EXPECT_EQ(stored.blockPosition, 1);
}

// A viewer that asks for the settings once, then closes.
struct FakeViewer final : IReportWindow {
  ReportResult Show(const TReportTask& task) override {
    tasks.push_back(task);
    // The first call returns Settings, which makes the run open the settings dialog again. The
    // second returns Closed and ends the run. Every task is kept for the checks.
    return tasks.size() == 1 ? ReportResult::Settings : ReportResult::Closed;
  }
  std::vector<TReportTask> tasks;
};

TEST_F(ReportSettingsTest, TheViewersSettingsButtonOpensTheDialogAgain) {
  FakeViewer viewer;
  IReportWindow* previous = InstallReportWindow(&viewer);
  int dialogs = 0;
  // Every 10 ms, the timer accepts whatever settings dialog is the active modal widget and counts
  // it. RunDatasetReport blocks inside those dialogs until they close.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<ui::ReportSettingsDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      d->accept();
    }
  });
  timer.start(10);
  int changed = 0;
  ui::RunDatasetReport(*m_ds, DataKind::Var, 1, nullptr, [&] { ++changed; });
  timer.stop();
  // The previous window is put back so later tests use it again.
  InstallReportWindow(previous);
  // One dialog opens before the first report and one after the viewer's Settings.
  EXPECT_EQ(dialogs, 2);
  ASSERT_EQ(viewer.tasks.size(), 2u);
  for (const TReportTask& t : viewer.tasks) {
    EXPECT_TRUE(t.settingsButton);
    EXPECT_FALSE(t.recreateButton);
    EXPECT_TRUE(fs::exists(t.document));
    // rfind from position 0 checks that the caption starts with "Отчет - ".
    EXPECT_EQ(t.caption.rfind("Отчет - ", 0), 0u);
  }
  EXPECT_NE(viewer.tasks[0].document, viewer.tasks[1].document);  // a new folder each time
}

TEST_F(ReportSettingsTest, TheDemoReportInTheViewer) {
  test::PictureFolder folder;
  m_ds->fileName = "/home/otk/Данные ОТК/demo.mvl";  // the same source row wherever the tree lies
  TReportKind kind = ReadReportKinds(m_ds->settings).items.at(0);
  // The columns become an explicit set and source data is dropped. Graphs are 700 wide at 60
  // percent as PNG, giving 700 × 60 / 100 = 420 pixels high, which the chart file's size confirms.
  kind.columns.columns.clear();
  for (const int n : {1, 2, 4, 6, 7, 12, 13, 21}) kind.columns.Add(n);
  kind.sourceData = false;
  kind.graph.width = 700;
  kind.graph.heightPercent = 60;
  kind.graph.format = GraphFormat::Png;
  kind.AddPicture(TReportImage::New(5, {}, {}));
  TReportImage histogram = TReportImage::New(11, {}, {});
  histogram.kind = TReportImage::kHistogramKind;
  histogram.flags = TReportImage::kOneParameter;
  // The histogram draws the first parameter alone.
  histogram.paramId = m_ds->Parameter(1)->id;
  kind.AddPicture(histogram);
  TAttestKind attestation;
  TAttestCondition cpk;
  cpk.paramId = m_ds->Parameter(1)->id;
  cpk.characteristic = 2;
  cpk.norm = 1.0;
  attestation.AddCondition(cpk);
  // The stability condition copies cpk's parameter and sets its own kind and chart set.
  TAttestCondition stable = cpk;
  stable.kind = attest::kStability;
  stable.chartSet = 1;
  attestation.AddCondition(stable);
  ReportRunOptions options;
  options.start = test::At(2024, 3, 8, 10, 30);
  options.kind = kind;
  options.attestation = attestation;
  render::ScopedReportPictures pictures;
  DatasetReportRun run;
  ASSERT_TRUE(BuildDatasetReport(*m_ds, DataKind::Var, ReadReportSetup(m_ds->settings, DataKind::Var), folder.path(),
                                 options, run));
  ASSERT_EQ(run.pictures.size(), 2u);
  // Two pictures, each of which must be produced; a failing one reports its reason.
  for (const ReportRunPicture& p : run.pictures) EXPECT_TRUE(p.produced) << p.reason;
  const QImage chart(QString::fromStdString(folder.Path(run.pictures[0].file)));
  EXPECT_EQ(chart.size(), QSize(700, 420));
  // The icons are pictures the toolkit reads.
  for (const char* icon : {"yes.gif", "no.gif"}) {
    EXPECT_EQ(QImage(QString::fromStdString(folder.Path(icon))).size(), QSize(16, 16)) << icon;
  }
  TReportTask task;
  task.document = run.document;
  task.caption = "Отчет - demo";
  task.settingsButton = true;
  ui::ReportViewerWindow window(task);
  ASSERT_TRUE(window.Load());
  window.resize(1000, 760);
  window.show();
  QApplication::processEvents();
  // Load must succeed before the window is shown.
  window.Browser()->verticalScrollBar()->setValue(0);  // the report's head
  test::SaveScreenshot(window, "report.png");
}

// "Изменить" opens the dataset's lists in choosing mode: Cancel keeps the kind, OK takes the
// selected one.
TEST_F(ReportSettingsTest, ChangeChoosesTheKindInTheLists) {
  TReportSetup setup = ReadReportSetup(m_ds->settings, DataKind::Var);
  const std::uint16_t demoKind = setup.reportKindId;
  // The stored kind id is cleared to 0 so the dialog opens with no kind chosen. The demo kind's id
  // is kept to compare at the end.
  setup.reportKindId = 0;
  WriteReportSetup(m_ds->settings, DataKind::Var, setup);
  ui::ReportSettingsDialog dialog(*m_ds, DataKind::Var, 1);
  auto* change = dialog.findChild<QPushButton*>("btnKindChange");
  auto* name = dialog.findChild<QLabel*>("lblKindName");
  ASSERT_TRUE(change && name);
  const QString unchosen = name->text();

  test::WhenModal([](QWidget* lists) {
    EXPECT_EQ(lists->objectName(), QStringLiteral("dlgReportLists"));
    // Rejecting the lists leaves the kind's label as it was.
    static_cast<QDialog*>(lists)->reject();
  });
  change->click();
  EXPECT_EQ(name->text(), unchosen);

  test::WhenModal([](QWidget* lists) {
    auto* kinds = lists->findChild<QTreeWidget*>("reportKinds");
    ASSERT_TRUE(kinds);
    EXPECT_NE(kinds->currentItem(), nullptr);  // the first kind when none was chosen
    // Accepting takes the current row, the first kind, which is the one the fixture stored.
    static_cast<QDialog*>(lists)->accept();
  });
  change->click();
  const TReportKindList kinds = ReadReportKinds(m_ds->settings);
  // Find gives a one-based position, hence the minus one.
  EXPECT_EQ(name->text(), QString::fromStdString(kinds.items.at(static_cast<std::size_t>(kinds.Find(demoKind) - 1)).name));
}

}  // namespace
}  // namespace mv
