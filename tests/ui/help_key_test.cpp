// F1 in each main window opens the manual at that window's page: the help window's title is the
// page's first heading, read from the manual the program carries.
#include "ui/help_key.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextBrowser>

#include <functional>
#include <memory>

#include "app/dataset_history.h"
#include "app/help_topics.h"
#include "app/import_options.h"
#include "app/msa_editor_logic.h"
#include "app/settings_window_logic.h"
#include "import/file_import.h"
#include "msa/dataset_msa.h"
#include "msa/uni_list_editing.h"
#include "reports/report_task.h"
#include "spc/smp_file.h"
#include "spc/smp_import.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"
#include "ui/block_import_dialogs.h"
#include "ui/block_window.h"
#include "ui/chart_window.h"
#include "ui/correlation_window.h"
#include "ui/dataset_history_window.h"
#include "ui/dataset_msa_window.h"
#include "ui/dataset_window.h"
#include "ui/frm_main.h"
#include "ui/histogram_window.h"
#include "ui/mef_import_dialog.h"
#include "ui/msa_study_editor.h"
#include "ui/reference_book.h"
#include "ui/report_viewer_window.h"
#include "ui/sample_window.h"
#include "ui/settings_window.h"
#include "ui/smp_import_dialog.h"
#include "ui/type1_window.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// Presses F1 in `at` and gives the title of the help window it opened ("" when none), which it
// closes.
QString HelpTitleAfterF1(QWidget* at) {
  // F1 is delivered to the focused widget, so focus is set first to make `at` the widget that
  // handles the key.
  at->setFocus();
  QTest::keyClick(at, Qt::Key_F1);
  QString title;
  // The help window is found by object name among the top-level windows. Only a visible one
  // counts, so a window closed by an earlier call is skipped.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("helpWindow") && w->isVisible()) {
      title = w->windowTitle();
      // The page is shown, not only named: its first heading is in the browser's text.
      auto* browser = w->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
      // Strips the "Справка - " prefix by its length to get the heading. For example, "Справка -
      // Settings" gives "Settings", and the browser's text must start with that heading.
      EXPECT_TRUE(browser && browser->toPlainText().startsWith(title.mid(QStringLiteral("Справка - ").size())))
          << title.toStdString();
      // Closed here so that the next window's F1 is not credited with this help window.
      w->close();
    }
  }
  // Lets the close take effect before the caller deletes its window and opens the next one.
  QApplication::processEvents();
  return title;
}

class HelpKey : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    // Installed after the application exists and before any window is built, so every window below
    // gets the F1 handling.
    ui::InstallHelpKey();
  }
  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  std::unique_ptr<TDatasetSPC> m_ds = test::SampleDataset();
};

TEST_F(HelpKey, F1InEveryMainWindowOpensItsPage) {
  const SampleSelection both{m_ds.get(), {1, 2}, true, 1, 1};
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  TGageSet gages;
  ConfigFile config{m_dir.path(), sounds, profiles};
  SettingsWindowLogic::Options settingsOptions;
  settingsOptions.version = "0.1.0";
  settingsOptions.programFolder = m_dir.path();
  settingsOptions.soundFolder = m_dir.Path("Sys/Sound");
  DatasetHistory history;
  FileImportSettings importSettings;
  TDatasetMSA msa;
  MsaEditorLogic msaEditor(msa, "Цех 3");
  // The editor must open a study successfully before the inspection window is built on it.
  ASSERT_TRUE(msaEditor.Open(0, 1));
  msa::TUniList persons;
  // A reference-book context with one list and no-op callbacks, enough for the view to be built.
  const msa::ReferenceBookContext book{&persons, [](std::string_view) {}, [](TDateTime) {}, {}};
  // A two-value old-format sample file is parsed from memory. Ok() is asserted because the import
  // logic below dereferences the parsed file.
  const SmpReadResult smp = ReadSmpBytes("PARAMETER Длина\nSAMPLE\n10\n10.02\n");
  ASSERT_TRUE(smp.Ok());
  const SmpImportLogic smpImport(*m_ds, *smp.file, m_dir.Path("вал.smp"));
  ClipboardImport clipboardImport(*m_ds, 1);
  TReportTask report;
  report.document = m_dir.Path("rep.htm");
  // Writes a real document so that the report viewer has a page to load.
  test::WriteFileBytes(report.document, "<html><body><p>Отчет</p></body></html>");

  // Several import dialogs expect the same page, so F1 in each of them must resolve to the shared
  // importing heading.
  const struct {
    const char* window;
    std::function<QWidget*()> open;  // the window, shown; deleted by the test
    const char* title;
  } kWindows[] = {
      {"main", [] { return new ui::TfrmMain; }, "The main window"},
      {"dataset", [&] { return new ui::TfrmDatasetSPC(*m_ds, {}, {}); }, "The dataset window"},
      {"block", [&] { return new ui::BlockWindow(*m_ds, 1, {}); }, "The block window"},
      {"chart", [&] { return ui::ChartWindow::Open(*m_ds, both, ChartKind::Mean, ChartKind::Range, {1}); },
       "Control charts and run tests"},
      {"histogram", [&] { return ui::HistogramWindow::Open(*m_ds, both, {1}); }, "Histograms and capability"},
      {"correlation", [&] { return ui::CorrelationWindow::Open(*m_ds, both, CorrelationMode::Means); },
       "The correlation matrix window"},
      {"report viewer", [&] { return new ui::ReportViewerWindow(report); }, "Reports and PDF"},
      {"settings", [&] { return new ui::SettingsWindow(config, sounds, gages, profiles, settingsOptions); },
       "Settings"},
      {"dataset history", [&] { return new ui::DatasetHistoryWindow(history); }, "The dataset history"},
      {"file import", [&] { return new ui::FileImportDialog(*m_ds, 1, importSettings); }, "Importing data"},
      {"clipboard import", [&] { return new ui::ClipboardImportDialog(clipboardImport, [] { return std::string(); }); },
       "Importing data"},
      {"exchange-file import", [&] { return new ui::ImportOptionsDialog(ImportOptions{}, {}); }, "Importing data"},
      {"old sample file import", [&] { return new ui::SmpImportDialog(smpImport); }, "Importing data"},
      {"MSA dataset", [&] { return new ui::TfrmDatasetMSA(msa); },
       "Gauge studies in the program: the study editor, data entry and charts"},
      {"MSA editor", [&] { return new ui::TfrmMSAInspection(msaEditor); },
       "Gauge studies in the program: the study editor, data entry and charts"},
      {"reference books", [&] { return new ui::TfrmUniListView(book, 0, true); },
       "Reference books of measurement-system studies"},
      {"Type 1", [&] { return new ui::Type1Window(*m_ds, 1); }, "The Type 1 gauge study"},
  };
  // Each window lives in a unique_ptr and is deleted at the end of its turn, so only one window is
  // open when F1 is pressed.
  for (const auto& w : kWindows) {
    SCOPED_TRACE(w.window);
    std::unique_ptr<QWidget> window(w.open());
    ASSERT_NE(window, nullptr);
    window->show();
    // A window only has a focus widget once it is active. When there is none, F1 is sent to the
    // window itself.
    test::MakeActive(window.get());
    QWidget* at = window->focusWidget() ? window->focusWidget() : window.get();
    EXPECT_EQ(HelpTitleAfterF1(at), QStringLiteral("Справка - ") + QString::fromUtf8(w.title));
  }

  // The sample window is modal: F1 in it while it runs.
  QString sampleTitle;
  // EditSample blocks in its modal loop, so the check runs in the callback, and Escape then ends
  // the loop so the call returns.
  test::WhenModal([&](QWidget* window) {
    sampleTitle = HelpTitleAfterF1(window->focusWidget() ? window->focusWidget() : window);
    QTest::keyClick(window, Qt::Key_Escape);
  });
  ui::EditSample(nullptr, *m_ds, 1, 1, {});
  EXPECT_EQ(sampleTitle, QStringLiteral("Справка - Entering samples"));
}

// Every page of the manual, and every picture its pages show, is in the program: the help
// window needs nothing from the disk.
TEST_F(HelpKey, TheManualAndItsPicturesAreCarried) {
  // Reads the manual sources from the source tree, located by the compile-time MV_SOURCE_DIR.
  const QDir manual(QStringLiteral(MV_SOURCE_DIR "/docs/manual"));
  const QStringList pages = manual.entryList({QStringLiteral("*.md")}, QDir::Files);
  ASSERT_FALSE(pages.isEmpty());
  // Captures the link target of a markdown picture. For example, "![x](../screenshots/a.png)"
  // captures "../screenshots/a.png".
  const QRegularExpression picture(QStringLiteral(R"(\]\((\.\./screenshots/[^)]+\.png)\))"));
  for (const QString& page : pages) {
    SCOPED_TRACE(page.toStdString());
    // Each .md page must also be compiled into the resources under :/help/manual/.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/manual/") + page));
    QFile file(manual.filePath(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (auto match = picture.globalMatch(text); match.hasNext();) {
      const QString link = match.next().captured(1);
      // mid(3) drops the leading "../", so "../screenshots/a.png" is looked up as
      // ":/help/screenshots/a.png".
      EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + link.mid(3))) << link.toStdString();
    }
  }
  // The menu's entry opens the contents.
  QWidget* contents = ui::ShowHelpPage(kHelpIndexPage);
  EXPECT_EQ(contents->windowTitle(), QStringLiteral("Справка - Morvalen: the user manual"));
  contents->close();

  // A page's pictures are found relative to it, and its links to other pages are followed.
  QWidget* charts = ui::ShowHelpPage("charts.md");
  auto* browser = charts->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
  ASSERT_NE(browser, nullptr);
  int pictures = 0;
  // Walks every fragment of the rendered page. An image fragment's name must resolve to a loaded
  // resource, which shows the page's relative links were resolved.
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QString name = format.toImageFormat().name();
      EXPECT_FALSE(browser->document()->resource(QTextDocument::ImageResource, QUrl(name)).isNull())
          << name.toStdString();
      ++pictures;
    }
  }
  EXPECT_GE(pictures, 4);
  test::SaveScreenshot(*charts, "help_window.png");
  // Emitting anchorClicked stands in for clicking a link to another page, which must switch the
  // title to that page's heading.
  Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("histogram.md")));
  EXPECT_EQ(charts->windowTitle(), QStringLiteral("Справка - Histograms and capability"));
  // Alt+Left goes back to the previous page.
  QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(charts->windowTitle(), QStringLiteral("Справка - Control charts and run tests"));
  // A guarded pointer, because Escape may delete the window instead of only hiding it; the check
  // accepts either outcome.
  const QPointer<QWidget> shown(charts);
  QTest::keyClick(browser, Qt::Key_Escape);
  EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

}  // namespace
}  // namespace mv
