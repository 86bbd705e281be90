// The report viewer window on the fixture report (heading, header table, data table, a picture
// beside it, a page break) in a folder whose name holds a blank, "#" and "%": what the browser
// shows, every command through the platform fakes, the keys, and the print modes.

#include "ui/analysis_settings.h"
#include "ui/report_viewer_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/report_viewer.h"
#include "reports/viewer_fakes.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "ui/text_window.h"
#include "mnemonics.h"
#include "ui_test_app.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using ui::ReportViewerWindow;

// Runs "command -v" in the shell with its output discarded; an exit code of 0 means the tool is on
// PATH. The checks that need these tools are skipped without them.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A histogram as the reports draw one: blue bars under a black curve, on white.
void DrawPicture(const std::string& path) {
  QImage picture(240, 160, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  // Nine bars 22 pixels wide at a 24-pixel pitch from x = 12, standing on y = 150. The last bar
  // starts at 12 + 8 × 24 = 204 and ends at 226, inside the 240-pixel width. The 240 × 160 size is
  // what the resolved picture is later checked against.
  const int heights[] = {12, 30, 62, 104, 130, 112, 70, 36, 14};
  for (int i = 0; i < 9; ++i) p.fillRect(12 + i * 24, 150 - heights[i], 22, heights[i], QColor(0, 0, 255));
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(10, 150, 230, 150);
  p.end();
  EXPECT_TRUE(picture.save(QString::fromStdString(path)));
}

// Every table of the document, nested ones included.
int CountTables(QTextFrame* frame) {
  // A frame counts itself when it is a table, then adds its children's counts. The root frame is
  // never a table, so the total is the tables within it.
  int tables = qobject_cast<QTextTable*>(frame) ? 1 : 0;
  for (QTextFrame* child : frame->childFrames()) tables += CountTables(child);
  return tables;
}

// The names of the document's pictures, in order.
std::vector<QString> ImageNames(const QTextDocument& document) {
  std::vector<QString> names;
  // Walks every block and every fragment in it. A picture is a fragment whose character format is
  // an image format, and its name is the source as the HTML wrote it.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) names.push_back(format.toImageFormat().name());
    }
  }
  return names;
}

// The picture the document finds for `name` (the browser hands back the file's bytes, a
// resource added in memory is an image).
QImage ResolvedImage(QTextDocument& document, const QString& name) {
  // The resource's type decides how it is read. Bytes are decoded as an image file, and anything
  // convertible to QImage is taken as it is. An unresolved name gives a null image.
  const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
  QImage image;
  if (resource.typeId() == QMetaType::QByteArray) {
    image.loadFromData(resource.toByteArray());
  } else if (resource.canConvert<QImage>()) {
    image = resource.value<QImage>();
  }
  return image;
}

// The format of the text's last character in the document.
QTextCharFormat FormatOf(const QTextDocument& document, const QString& text) {
  // A text that is not found records a failure. The null cursor then gives an empty format, so the
  // caller's comparisons fail too.
  const QTextCursor found = document.find(text);
  EXPECT_FALSE(found.isNull()) << text.toStdString();
  return found.charFormat();
}

int CountRed(const QImage& image) {
  int red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts as red when red is above 200 and green and blue stay below 80. The page
      // rendered from the PDF is checked with this count.
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
    }
  }
  return red;
}

class ReportViewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    ForgetWordProcessor();
    // The frozen day names the dated folders of the permanent copy below.
    fake.clock.Freeze(test::At(2024, 1, 31, 10, 0, 0));
    // The folder name holds a blank, "#" and "%20", which have meanings in a URL; the document and
    // its picture are placed under it.
    folder = pictures.Path("Отчеты #1 %20/001");
    fs::create_directories(folder);
    // The fixture report is copied in as rep_spc_1.htm, and the picture is drawn beside it under
    // the name the report uses.
    fs::copy_file(std::string(MV_SOURCE_DIR) + "/tests/ui/data/report_fixture.htm", folder + "/rep_spc_1.htm");
    DrawPicture(folder + "/img1_hist.png");
    task.document = folder + "/rep_spc_1.htm";
    task.caption = "Отчет по процессу";
    task.logNumber = 7;
    task.extraInfo = "Диаметр шейки";
    // The three static hooks are saved before being replaced, and TearDown puts them back, so
    // later tests see the originals.
    m_askPrint = ReportViewerWindow::askPrint;
    m_askPageSetup = ReportViewerWindow::askPageSetup;
    m_preparePrinter = ReportViewerWindow::preparePrinter;
    // Every print goes to a PDF file the test can read.
    ReportViewerWindow::preparePrinter = [this](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(printed));
      // Every print writes the PDF at `printed`, and its orientation is recorded for the
      // page-setup test.
      orientations.push_back(printer.pageLayout().orientation());
    };
    ReportViewerWindow::askPrint = [this](QPrinter&, QWidget*) {
      ++printQuestions;
      // acceptPrint false stands for a cancelled print dialog.
      return acceptPrint;
    };
  }
  void TearDown() override {
    ReportViewerWindow::askPrint = m_askPrint;
    ReportViewerWindow::askPageSetup = m_askPageSetup;
    ReportViewerWindow::preparePrinter = m_preparePrinter;
    ForgetWordProcessor();
  }
  bool Logged(const std::string& line) const {
    // Whether some log line equals `line` exactly.
    return std::find(fake.log.lines.begin(), fake.log.lines.end(), line) != fake.log.lines.end();
  }
  static void Trigger(ReportViewerWindow& window, ReportCommand command) {
    // Triggers the command's action as a menu click would, from within test::RunInEventLoop.
    test::RunInEventLoop([&] { window.Command(command)->trigger(); });
  }

  test::FakePlatform fake;
  test::ViewerFakes services;
  test::PictureFolder pictures;
  test::TempFolder scratch;
  std::string folder;
  TReportTask task;
  // Members are initialised in declaration order, so `scratch` exists before this path is taken
  // from it.
  std::string printed = scratch.Path("printed.pdf");
  std::vector<QPageLayout::Orientation> orientations;
  int printQuestions = 0;
  bool acceptPrint = true;

 private:
  decltype(ReportViewerWindow::askPrint) m_askPrint;
  decltype(ReportViewerWindow::askPageSetup) m_askPageSetup;
  decltype(ReportViewerWindow::preparePrinter) m_preparePrinter;
};

TEST_F(ReportViewerWindowTest, ShowsTheReportWithItsStylesTablesAndPicture) {
  // The bytes on disk before loading, to show later that the window leaves the file as written.
  const std::string onDisk = test::ReadFileBytes(task.document);
  ReportViewerWindow window(task);
  ASSERT_TRUE(window.Load());
  EXPECT_EQ(window.windowTitle(), "Отчет по процессу");
  QTextDocument& document = *window.Browser()->document();
  // Read by the charset it declares.
  EXPECT_EQ(document.metaInformation(QTextDocument::DocumentTitle), "Отчет по процессу & <1>");
  const QString plain = document.toPlainText();
  for (const char* text : {"Отчет по процессу & <1>", "Токарная обработка вала № 7", "Иванов И.И.", "Cpk",
                           "Вторая страница отчета"}) {
    EXPECT_TRUE(plain.contains(QString::fromUtf8(text))) << text;
  }
  // The report's style sheet applies: the main heading as its class says, the small print too.
  const QTextCharFormat heading = FormatOf(document, QStringLiteral("Отчет по процессу & <1>"));
  // The class's size, weight, red colour and font family come from the report's style sheet.
  EXPECT_EQ(heading.fontPointSize(), 18);
  EXPECT_EQ(heading.fontWeight(), QFont::Bold);
  EXPECT_EQ(heading.foreground().color(), QColor(0xFF, 0, 0));
  EXPECT_TRUE(heading.fontFamilies().toStringList().contains(QStringLiteral("Verdana")));
  const QTextCharFormat section = FormatOf(document, QStringLiteral("Диаметр шейки"));
  EXPECT_EQ(section.fontPointSize(), 14);
  EXPECT_EQ(section.fontWeight(), QFont::Bold);
  const QTextCharFormat small = FormatOf(document, QStringLiteral("Отчет подготовлен"));
  EXPECT_EQ(small.fontPointSize(), 8);
  EXPECT_EQ(small.foreground().color(), QColor(0x30, 0x30, 0x30));
  // The header table, the frame table and the data table in it.
  EXPECT_EQ(CountTables(document.rootFrame()), 3);
  // The picture beside the document is found, whatever the folder's name holds.
  const std::vector<QString> images = ImageNames(document);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0], "img1_hist.png");
  // The name resolves to the 240 × 160 picture drawn in SetUp.
  const QImage image = ResolvedImage(document, images[0]);
  EXPECT_EQ(image.size(), QSize(240, 160));
  // The file stays as written; only the text shown lost its comment markers.
  EXPECT_EQ(test::ReadFileBytes(task.document), onDisk);
  EXPECT_NE(onDisk.find("<!--"), std::string::npos);

  window.show();
  // The mnemonics are checked on the shown window.
  test::ExpectWorkingMnemonics(&window);
  test::SaveScreenshot(window, "report_viewer.png");
}

// Why the viewer takes the markers out: the toolkit skips a style sheet wrapped in them.
TEST_F(ReportViewerWindowTest, TheToolkitIgnoresAStyleSheetInCommentMarkers) {
  ReportDocument read;
  int code = 0;
  // ReadReportDocument gives the HTML the viewer shows, without the comment markers.
  ASSERT_TRUE(ReadReportDocument(task.document, read, code));
  const QString asWritten = QString::fromStdString(DecodeReport(test::ReadFileBytes(task.document)));
  QTextDocument raw;
  // Fed the decoded file as written, the toolkit leaves the heading's colour alone.
  raw.setHtml(asWritten);
  EXPECT_NE(FormatOf(raw, QStringLiteral("Отчет по процессу")).foreground().color(), QColor(0xFF, 0, 0));
  QTextDocument shown;
  // Fed the viewer's HTML, the heading turns red.
  shown.setHtml(QString::fromStdString(read.html));
  EXPECT_EQ(FormatOf(shown, QStringLiteral("Отчет по процессу")).foreground().color(), QColor(0xFF, 0, 0));
}

TEST_F(ReportViewerWindowTest, ThePdfHoldsThePictureAndTheRedHeading) {
  ReportViewerWindow window(task);
  ASSERT_TRUE(window.Load());
  const std::string pdf = folder + "/Отчет #1.pdf";
  // The fake file dialog will answer with a name holding "#" and a blank.
  fake.fileDialogs.choices.push_back(pdf);
  Trigger(window, ReportCommand::ExportPdf);
  ASSERT_EQ(fake.fileDialogs.asked.size(), 1u);
  EXPECT_EQ(fake.fileDialogs.asked[0].title, "Экспорт отчета в PDF");
  EXPECT_EQ(fake.fileDialogs.asked[0].filter, "Документ PDF (*.pdf)");
  // The offered name is the document's, with .pdf in place of .htm.
  EXPECT_EQ(fake.fileDialogs.asked[0].fileName, "rep_spc_1.pdf");
  ASSERT_TRUE(fs::exists(pdf));
  // The log gives the size in whole kilobytes by integer division; a 51200-byte file logs "50kb".
  EXPECT_EQ(fake.log.lines.back(), "Export report to PDF " + pdf + " (" + std::to_string(fs::file_size(pdf) / 1024) + "kb)");
  EXPECT_EQ(fake.messages.shown.back().text, "Отчет сохранен в файле PDF\r\n\r\n" + pdf);
  // The message puts the path after a blank line and carries a timeout of 30.
  EXPECT_EQ(fake.messages.shown.back().timeout, 30);

  // Without the three tools the rest is skipped.
  if (!Have("pdftotext") || !Have("pdfimages") || !Have("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string copy = scratch.Path("out.pdf");  // the tools get a plain name
  fs::copy_file(pdf, copy);
  ASSERT_EQ(std::system(("pdftotext '" + copy + "' '" + scratch.Path("out.txt") + "'").c_str()), 0);
  EXPECT_NE(test::ReadFileBytes(scratch.Path("out.txt")).find("Отчет по процессу & <1>"), std::string::npos);
  ASSERT_EQ(std::system(("pdfimages -list '" + copy + "' > '" + scratch.Path("images.txt") + "'").c_str()), 0);
  // A header of two lines, then one line a picture.
  const std::string list = test::ReadFileBytes(scratch.Path("images.txt"));
  // pdfimages -list prints two header lines and one line per image, so three newlines mean exactly
  // one picture.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3) << list;
  // Page 1 is rendered at 40 dpi to page-1.png. More than 50 red pixels show the heading kept its
  // colour in the PDF.
  ASSERT_EQ(std::system(("pdftoppm -r 40 -f 1 -l 1 -png '" + copy + "' '" + scratch.Path("page") + "'").c_str()), 0);
  EXPECT_GT(CountRed(QImage(QString::fromStdString(scratch.Path("page-1.png")))), 50);
}

TEST_F(ReportViewerWindowTest, PrintPageSetupAndPreviewUseTheRunsPageSettings) {
  ReportViewerWindow window(task);
  ASSERT_TRUE(window.Load());
  // Cancelled: nothing printed, nothing logged.
  acceptPrint = false;
  Trigger(window, ReportCommand::Print);
  EXPECT_EQ(printQuestions, 1);
  EXPECT_FALSE(fs::exists(printed));
  EXPECT_FALSE(Logged("Print report: Отчет по процессу"));
  // The page setup is kept for the rest of the run: the next window prints landscape.
  ReportViewerWindow::askPageSetup = [](QPrinter& printer, QWidget*) {
    printer.setPageOrientation(QPageLayout::Landscape);
    return true;
  };
  Trigger(window, ReportCommand::PageSetup);
  acceptPrint = true;
  // A second window, made after the setup, prints landscape because the setup outlives the first
  // window.
  ReportViewerWindow other(task);
  ASSERT_TRUE(other.Load());
  Trigger(other, ReportCommand::Print);
  ASSERT_TRUE(fs::exists(printed));
  EXPECT_EQ(orientations.back(), QPageLayout::Landscape);
  ASSERT_TRUE(ui::Session().ReportPageSetup());  // kept in the session, not in a window
  EXPECT_TRUE(ui::Session().ReportPageSetup()->landscape);
  EXPECT_NEAR(ui::Session().ReportPageSetup()->widthMm, 210.0, 0.01);  // A4 still
  // Only the accepted print is logged.
  EXPECT_EQ(fake.log.lines.back(), "Print report: Отчет по процессу");
  // Portrait again, set through the first window, before the preview.
  ReportViewerWindow::askPageSetup = [](QPrinter& printer, QWidget*) {
    printer.setPageOrientation(QPageLayout::Portrait);
    return true;
  };
  Trigger(window, ReportCommand::PageSetup);
  // The preview lays out the same two pages.
  int pages = 0;
  // The handler reads the preview's page count and rejects it.
  test::WhenModal([&](QWidget* modal) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
    ASSERT_NE(preview, nullptr);
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    pages = widget->pageCount();
    preview->reject();
  });
  Trigger(window, ReportCommand::Preview);
  // The fixture's page break gives two pages.
  EXPECT_EQ(pages, 2);
}

TEST_F(ReportViewerWindowTest, FileCommandsGoThroughTheLogic) {
  ReportViewerWindow window(task);
  ASSERT_TRUE(window.Load());
  // Save as: the pictures go along.
  fs::create_directories(scratch.Path("out"));
  // The save-as answer points into a new folder. The picture must be copied beside the report
  // there.
  fake.fileDialogs.choices.push_back(scratch.Path("out/Отчет.htm"));
  Trigger(window, ReportCommand::SaveAs);
  EXPECT_TRUE(fs::exists(scratch.Path("out/Отчет.htm")));
  EXPECT_TRUE(fs::exists(scratch.Path("out/img1_hist.png")));
  // The log line starts with the target path and "(2f, "; what follows is not checked.
  EXPECT_EQ(fake.log.lines.back().rfind("Save report to " + scratch.Path("out/Отчет.htm") + " (2f, ", 0), 0u);
  // The source text, decoded, on the clipboard: the file as written.
  Trigger(window, ReportCommand::CopyToClipboard);
  // The clipboard holds the source with its entities and comment markers, not the text shown.
  EXPECT_NE(fake.clipboard.Text().find("<title>Отчет по процессу &amp; &lt;1&gt;</title>"), std::string::npos);
  EXPECT_NE(fake.clipboard.Text().find("<!--"), std::string::npos);
  EXPECT_EQ(fake.messages.shown.back().text, "Текст отчета скопирован в буфер обмена");
  // The desktop's program for the document gets its path.
  Trigger(window, ReportCommand::OpenInBrowser);
  EXPECT_EQ(fake.shellOpen.opened, std::vector<std::string>{task.document});
  // The word processor gets the path as one argument, blank, "#" and "%" as they are.
  services.programs.onPath["lowriter"] = "/usr/bin/lowriter";
  fake.messages.answers = {true};
  Trigger(window, ReportCommand::WordExport);
  ASSERT_EQ(services.programs.started.size(), 1u);
  // The program's path comes first, then the document path as one argument, untouched.
  EXPECT_EQ(services.programs.started[0], (std::vector<std::string>{"/usr/bin/lowriter", task.document}));
}

TEST_F(ReportViewerWindowTest, ThePermanentCopyBecomesTheDocumentShown) {
  // With a reports folder set, the permanent copy can be made there.
  task.reportsFolder = scratch.Path("Отчеты");
  ReportViewerWindow window(task);
  ASSERT_TRUE(window.Load());
  QAction* permanent = window.Command(ReportCommand::Permanent);
  EXPECT_FALSE(permanent->isChecked());
  EXPECT_EQ(permanent->toolTip(), "Сохранение отчета в постоянной папке");
  fake.messages.answers = {true};
  Trigger(window, ReportCommand::Permanent);
  // Confirmed, the report is copied under the reports folder. The path is the frozen day's month
  // and day folders, then the temporary folder's own name.
  const std::string copy = task.reportsFolder + "/2024-01/2024-01-31/001";
  EXPECT_TRUE(permanent->isChecked());
  EXPECT_EQ(permanent->toolTip().toStdString(), "Удаление постоянной папки данного отчета (" + copy + ")");
  // The shown document switches to the copy, and the picture still resolves from there.
  EXPECT_EQ(window.Browser()->document()->baseUrl(),
            QUrl::fromLocalFile(QString::fromStdString(copy + "/rep_spc_1.htm")));
  EXPECT_EQ(ResolvedImage(*window.Browser()->document(), QStringLiteral("img1_hist.png")).size(), QSize(240, 160));
  // Report information in its text window.
  std::string shown;
  QString title;
  test::WhenModal([&](QWidget* modal) {
    auto* info = qobject_cast<ui::TextWindow*>(modal);
    ASSERT_NE(info, nullptr);
    title = info->windowTitle();
    shown = info->Text();
    info->reject();
  });
  Trigger(window, ReportCommand::Info);
  EXPECT_EQ(title, "Информация об отчете");
  // The info window shows the logic's InfoText, which names the permanent folder.
  EXPECT_EQ(shown, window.Logic().InfoText());
  EXPECT_NE(shown.find("Постоянная папка : " + copy), std::string::npos);
  // Removed again: the temporary document is shown.
  fake.messages.answers = {true};
  // Confirmed again, the copy is removed and the temporary document is shown again.
  Trigger(window, ReportCommand::Permanent);
  EXPECT_FALSE(permanent->isChecked());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(window.Browser()->document()->baseUrl(), QUrl::fromLocalFile(QString::fromStdString(task.document)));
}

TEST_F(ReportViewerWindowTest, TheOptionalCommandsFollowTheTask) {
  int requests = 0;
  const struct {
    bool email, callback, word, settings, recreate;
  } kCases[] = {{true, false, true, false, false}, {true, true, false, true, true}, {false, true, true, true, false}};
  for (const auto& c : kCases) {
    TReportTask t = task;
    t.emailButton = c.email;
    t.wordButton = c.word;
    t.settingsButton = c.settings;
    t.recreateButton = c.recreate;
    // The callback counts email requests only and returns true for them.
    if (c.callback) t.callback = [&requests](int code) { return code == kReportRequestEmail && ++requests > 0; };
    ReportViewerWindow window(t);
    ASSERT_TRUE(window.Load());
    window.show();
    EXPECT_EQ(window.Command(ReportCommand::Email)->isVisible(), c.email && c.callback);
    EXPECT_EQ(window.Command(ReportCommand::WordExport)->isVisible(), c.word);
    EXPECT_EQ(window.Command(ReportCommand::Settings)->isVisible(), c.settings);
    EXPECT_EQ(window.Command(ReportCommand::Recreate)->isVisible(), c.recreate);
    // Every command in the menu and on the toolbar, with its hint.
    auto* menu = window.findChild<QMenu*>(QStringLiteral("actions"));
    auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("commands"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(toolbar, nullptr);
    // Each menu entry has a letter of its own.
    QStringList letters;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      // Each entry's letter is the character after its first "&", lowercased. removeDuplicates
      // returns how many it dropped, so 0 means all letters differ.
      const qsizetype at = action->text().indexOf(QLatin1Char('&'));
      ASSERT_GE(at, 0) << action->text().toStdString();
      letters.push_back(action->text().mid(at + 1, 1).toLower());
    }
    EXPECT_EQ(letters.removeDuplicates(), 0) << letters.join(QLatin1Char(' ')).toStdString();
    for (const ReportCommand command : kReportCommands) {
      QAction* action = window.Command(command);
      EXPECT_TRUE(menu->actions().contains(action));
      // With "&" removed, the action's text equals its caption from ReportCommandCaption.
      EXPECT_EQ(action->text().remove(QLatin1Char('&')), QString::fromUtf8(ReportCommandCaption(command).data()));
      EXPECT_FALSE(action->toolTip().isEmpty());
      // Only visible actions are expected on the toolbar.
      if (action->isVisible()) {
        EXPECT_NE(toolbar->widgetForAction(action), nullptr);
      }
    }
    if (window.Command(ReportCommand::Email)->isVisible()) {
      Trigger(window, ReportCommand::Email);
      // The Email command sends the email request through the callback once.
      EXPECT_EQ(requests, 1);
    }
  }
  // Re-creation and settings close the window with their results.
  const struct {
    ReportCommand command;
    ReportResult result;
  } kClosing[] = {{ReportCommand::Recreate, ReportResult::Recreate}, {ReportCommand::Settings, ReportResult::Settings}};
  for (const auto& c : kClosing) {
    ReportViewerWindow window(task);
    ASSERT_TRUE(window.Load());
    window.show();
    // Recreate and Settings hide the window and leave their result for the caller.
    Trigger(window, c.command);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Result(), c.result);
  }
}

TEST_F(ReportViewerWindowTest, KeysFindZoomPrintSaveAndClose) {
  ReportViewerWindow window(task);
  ASSERT_TRUE(window.Load());
  window.show();
  window.activateWindow();
  // The window must be active for the keys to reach its shortcuts.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTextBrowser* browser = window.Browser();
  auto* findText = window.findChild<QLineEdit*>(QStringLiteral("findText"));
  ASSERT_NE(findText, nullptr);
  // Ctrl+F opens the find bar, Enter finds, F3 finds the next one.
  QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(findText->isVisible());
  EXPECT_TRUE(findText->hasFocus());
  findText->setText(QStringLiteral("Отчет"));  // typed keys can only be Latin here
  QTest::keyClick(findText, Qt::Key_Return);
  // Enter selects the first match, and F3 moves to a later one.
  const int first = browser->textCursor().position();
  EXPECT_EQ(browser->textCursor().selectedText(), "Отчет");
  QTest::keyClick(findText, Qt::Key_F3);
  EXPECT_GT(browser->textCursor().position(), first);
  // Escape in the find bar hides it and leaves the window open.
  QTest::keyClick(findText, Qt::Key_Escape);
  EXPECT_FALSE(window.findChild<QWidget*>(QStringLiteral("findBar"))->isVisible());
  EXPECT_TRUE(window.isVisible());
  // Zoom: the heading grows and comes back; printing stays at its size.
  const auto headingSize = [&] { return FormatOf(*browser->document(), QStringLiteral("Отчет по процессу")).fontPointSize(); };
  // Ctrl+Plus and Ctrl+Equal each add 10 percent, 100 → 110 → 120, so the 18 pt heading shows at
  // 18 × 1.2 = 21.6. Ctrl+Minus takes 10 off, and Ctrl+0 returns to 100 and 18 pt.
  QTest::keyClick(browser, Qt::Key_Plus, Qt::ControlModifier);
  QTest::keyClick(browser, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomPercent(), 120);
  EXPECT_NEAR(headingSize(), 18 * 1.2, 0.01);
  QTest::keyClick(browser, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomPercent(), 110);
  QTest::keyClick(browser, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(window.ZoomPercent(), 100);
  EXPECT_EQ(headingSize(), 18);
  // Ctrl+P prints, Ctrl+S saves.
  QTest::keyClick(browser, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(printQuestions, 1);
  EXPECT_TRUE(fs::exists(printed));
  // Ctrl+S opens the save dialog.
  QTest::keyClick(browser, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(fake.fileDialogs.asked.size(), 1u);
  EXPECT_EQ(fake.fileDialogs.asked[0].title, "Сохранение отчета в файле");
  // Escape closes.
  QTest::keyClick(browser, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  // Closing by Escape leaves the result Closed.
  EXPECT_EQ(window.Result(), ReportResult::Closed);
}

TEST_F(ReportViewerWindowTest, ThePrintModesPrintWithoutShowingTheWindow) {
  // The toolkit viewer is installed so that ShowReport goes through it.
  ui::QtReportWindow viewer;
  IReportWindow* previous = InstallReportWindow(&viewer);
  bool windowShown = false;
  // The hook also records whether any viewer window is visible when the question comes.
  ReportViewerWindow::askPrint = [&](QPrinter&, QWidget*) {
    ++printQuestions;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<ReportViewerWindow*>(w) && w->isVisible()) windowShown = true;
    }
    return acceptPrint;
  };
  const struct {
    ReportMode mode;
    bool accept;
    int questions;
    bool printed;
  } kCases[] = {{ReportMode::PrintAtOnce, true, 0, true},
                {ReportMode::PrintDialog, false, 1, false},
                {ReportMode::PrintDialog, true, 1, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The PDF, the question count and the log are reset each round, so an earlier round's print
    // cannot count.
    fs::remove(printed);
    printQuestions = 0;
    acceptPrint = c.accept;
    fake.log.lines.clear();
    task.mode = c.mode;
    // Every print mode returns Closed.
    EXPECT_EQ(ShowReport(task), ReportResult::Closed);
    EXPECT_EQ(printQuestions, c.questions);
    EXPECT_EQ(fs::exists(printed), c.printed);
    EXPECT_EQ(Logged("Print report: Отчет по процессу"), c.printed);
  }
  // No viewer window was visible at any print question.
  EXPECT_FALSE(windowShown);
  // On paper too the picture is found beside the document.
  if (Have("pdftotext") && Have("pdfimages")) {
    ASSERT_EQ(std::system(("pdftotext '" + printed + "' '" + scratch.Path("p.txt") + "'").c_str()), 0);
    EXPECT_NE(test::ReadFileBytes(scratch.Path("p.txt")).find("Токарная обработка вала № 7"), std::string::npos);
    ASSERT_EQ(std::system(("pdfimages -list '" + printed + "' > '" + scratch.Path("images.txt") + "'").c_str()), 0);
    const std::string list = test::ReadFileBytes(scratch.Path("images.txt"));
    // The printed PDF holds one picture, as in the export test.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3) << list;
  }
  // Shown: the window's result comes back.
  task.mode = ReportMode::Show;
  task.settingsButton = true;
  // Show mode opens the window modally. The handler triggers Settings, and ShowReport returns that
  // result.
  test::WhenModal([](QWidget* modal) {
    auto* window = qobject_cast<ReportViewerWindow*>(modal);
    ASSERT_NE(window, nullptr);
    window->Command(ReportCommand::Settings)->trigger();
  });
  EXPECT_EQ(ShowReport(task), ReportResult::Settings);
  // The previous window is put back.
  InstallReportWindow(previous);
}

TEST_F(ReportViewerWindowTest, AnUnreadableDocumentEndsEveryModeWithAnError) {
  ui::QtReportWindow viewer;
  IReportWindow* previous = InstallReportWindow(&viewer);
  // A document that does not exist in the folder.
  task.document = folder + "/missing.htm";
  for (const ReportMode mode : {ReportMode::Show, ReportMode::PrintDialog, ReportMode::PrintAtOnce}) {
    SCOPED_TRACE(static_cast<int>(mode));
    fake.messages.shown.clear();
    task.mode = mode;
    EXPECT_EQ(ShowReport(task), ReportResult::Closed);
    // Each mode shows exactly one error message, starting with the load failure text, and returns
    // Closed.
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].kind, platform::MsgKind::Error);
    EXPECT_EQ(fake.messages.shown[0].text.rfind("Не удалось загрузить отчет", 0), 0u);
  }
  // No mode reached the print question.
  EXPECT_EQ(printQuestions, 0);
  InstallReportWindow(previous);
}

}  // namespace
}  // namespace mv
