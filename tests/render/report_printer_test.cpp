// The report printer on the fixture report: the PDF holds the Cyrillic text, the red heading
// and the picture found beside the document, in a folder whose name holds a blank, "#" and "%".
// A report's pictures and wide tables fit the page with no number split; any document, however
// long its words or deep its nesting, prints at once.

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "reports/report_document.h"
#include "render/report_printer.h"
#include "support/bytes.h"

namespace mv::render {
namespace {

namespace fs = std::filesystem;

void EnsureQtForReports() {
  static int argc = 1;
  static char name[] = "render_tests";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() == nullptr) static const auto app = std::make_unique<QGuiApplication>(argc, argv);
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// The fixture report with its picture (blue) in a folder of an awkward name.
std::string PlaceFixture(const test::TempFolder& dir) {
  const std::string folder = dir.Path("Отчеты #1 %20 x");
  fs::create_directories(folder);
  fs::copy_file(std::string(MV_SOURCE_DIR) + "/tests/ui/data/report_fixture.htm", folder + "/rep_spc_1.htm");
  QImage picture(240, 160, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  EXPECT_TRUE(picture.save(QString::fromStdString(folder + "/img1_hist.png")));
  return folder + "/rep_spc_1.htm";
}

struct Pixels {
  int red = 0;
  int blue = 0;
};
Pixels CountColours(const QImage& image) {
  Pixels p;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++p.red;
      if (c.blue() > 200 && c.red() < 80 && c.green() < 80) ++p.blue;
    }
  }
  return p;
}

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// A report page as the program writes them: a chart picture of 1000x400 pixels, then a table
// of `columns` columns of numbers.
std::string ChartAndTable(int columns) {
  std::string html = "<html><body><p align=\"center\"><img border=\"0\" src=\"chart.png\"></p>"
                     "<table class=\"tab\" width=\"98%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr>";
  for (int c = 0; c < columns; ++c) html += "<td>Значение" + std::to_string(c) + "</td>";
  html += "</tr>";
  for (int r = 0; r < 3; ++r) html += "<tr>" + Repeat("<td align=\"right\">10.00512</td>", columns) + "</tr>";
  return html + "</table></body></html>";
}

void PlaceChart(const test::TempFolder& dir) {
  QImage chart(1000, 400, QImage::Format_RGB32);
  chart.fill(QColor(0, 0, 255));
  ASSERT_TRUE(chart.save(QString::fromStdString(dir.Path("chart.png"))));
}

TEST(ReportPrinter, PicturesAndWideTablesFitThePageAndNoNumberSplits) {
  EnsureQtForReports();
  test::TempFolder dir;
  PlaceChart(dir);
  // The printable part of A4 portrait with 15 mm margins, in the document's units.
  const QSizeF a4(180 / 25.4 * 96, 267 / 25.4 * 96);
  for (const int columns : {6, 16, 40}) {
    SCOPED_TRACE(columns);
    QTextDocument document;
    SetReportHtml(document, QString::fromStdString(ChartAndTable(columns)), dir.Path("rep.htm"));
    const QSizeF page = FitReportToPage(document, a4);
    // When the page had to grow, it grew both ways alike: the print shrinks it onto A4.
    EXPECT_NEAR(page.width() / page.height(), a4.width() / a4.height(), 1e-9);
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    EXPECT_LE(layout->documentSize().width(), page.width() + 0.5);
    const double right = page.width() - document.documentMargin();
    int numbers = 0;
    int pictures = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      QTextCursor cursor(block);
      if (QTextTable* table = cursor.currentTable()) {
        EXPECT_LE(layout->frameBoundingRect(table).right(), right + 0.5);
        if (block.text() == "10.00512") {
          ++numbers;
          EXPECT_EQ(block.layout()->lineCount(), 1);
        }
      }
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().isImageFormat()) continue;
        ++pictures;
        const QSizeF size = layout->handlerForObject(QTextFormat::ImageObject)
                                ->intrinsicSize(&document, it.fragment().position(), it.fragment().charFormat());
        EXPECT_LE(size.width(), right - document.documentMargin() + 0.5);
        EXPECT_GT(size.width(), a4.width() * 0.9);  // as wide as the page lets it be
        EXPECT_NEAR(size.width() / size.height(), 2.5, 0.01);
      }
    }
    EXPECT_EQ(numbers, 3 * columns);
    EXPECT_EQ(pictures, 1);
    if (columns == 6) {
      EXPECT_EQ(page, a4);  // nothing to shrink
    }
  }

  // On paper: the picture ends inside the right margin and keeps its proportions.
  if (!Have("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  PdfFacts facts;
  std::string error;
  const std::string pdf = dir.Path("out.pdf");
  ASSERT_TRUE(WriteReportPdf(QString::fromStdString(ChartAndTable(16)), dir.Path("rep.htm"), pdf, {}, facts, error))
      << error;
  ASSERT_EQ(std::system(("pdftoppm -r 40 -f 1 -l 1 -png '" + pdf + "' '" + dir.Path("page") + "'").c_str()), 0);
  const QImage page(QString::fromStdString(dir.Path("page-1.png")));
  ASSERT_FALSE(page.isNull());
  int left = page.width(), rightmost = -1, top = page.height(), bottom = -1;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.blue() < 200 || c.red() > 80 || c.green() > 80) continue;
      left = std::min(left, x);
      rightmost = std::max(rightmost, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(rightmost, 0);
  const double marginPx = 15 / 25.4 * 40;
  EXPECT_LE(rightmost, page.width() - marginPx + 1);
  EXPECT_GE(left, marginPx - 1);
  EXPECT_NEAR(double(rightmost - left + 1) / (bottom - top + 1), 2.5, 0.1);
}

// A page of one long word, of deeply nested elements or of one long paragraph prints at once:
// the word is cut and carries places to break, the nesting is capped, the paragraph is laid out
// in parts, so layout and printing never go quadratic.
TEST(ReportPrinter, OverLongWordsAndDeepNestingPrintAtOnce) {
  EnsureQtForReports();
  test::TempFolder dir;
  const QString html = QString::fromStdString("<p>" + std::string(300000, 'x') + "</p>" + Repeat("<div>", 20000) +
                                              "y" + Repeat("</div>", 20000) + "<p>end</p>");
  QTextDocument document;
  SetReportHtml(document, html, dir.Path("rep.htm"));
  EXPECT_LT(document.characterCount(), 5000);
  EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("x\u2026")));
  EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("end")));
  PdfFacts facts;
  std::string error;
  ASSERT_TRUE(WriteReportPdf(html, dir.Path("rep.htm"), dir.Path("out.pdf"), {}, facts, error)) << error;
  EXPECT_GE(facts.pages, 1);
  EXPECT_LE(facts.pages, 3);

  // A long paragraph of words is laid out in parts of at most 2000 characters, cut after a
  // blank; the text stays the same.
  const std::string words = Repeat("abcdefg ", 40000);
  QTextDocument paragraph;
  SetReportHtml(paragraph, QString::fromStdString("<p>" + words + "</p>"), dir.Path("rep.htm"));
  EXPECT_GE(paragraph.blockCount(), 160);
  for (QTextBlock block = paragraph.begin(); block.isValid(); block = block.next()) {
    EXPECT_LE(block.length(), 2001);
    EXPECT_TRUE(block.text().endsWith(' ') || !block.next().isValid());
  }
  EXPECT_TRUE(paragraph.toPlainText().remove('\n') == QString::fromStdString(words));
}

TEST(ReportPrinter, ThePdfHoldsTheTextTheHeadingAndThePicture) {
  EnsureQtForReports();
  test::TempFolder dir;
  const std::string document = PlaceFixture(dir);
  ReportDocument report;
  int code = 0;
  ASSERT_TRUE(ReadReportDocument(document, report, code));
  const std::string pdf = dir.Path("out.pdf");
  test::WriteFileBytes(pdf, "old");
  PdfFacts facts;
  std::string error;
  ASSERT_TRUE(WriteReportPdf(QString::fromStdString(report.html), document, pdf, {}, facts, error)) << error;
  EXPECT_EQ(facts.pages, 2);  // the page break starts the second page
  EXPECT_EQ(facts.bytes, fs::file_size(pdf));
  EXPECT_EQ(test::ReadFileBytes(pdf).substr(0, 5), "%PDF-");
  // Nothing left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

  if (!Have("pdftotext") || !Have("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string text = dir.Path("out.txt");
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  const std::string words = test::ReadFileBytes(text);
  for (const char* expected : {"Отчет по процессу & <1>", "Токарная обработка вала № 7", "Вторая страница отчета"}) {
    EXPECT_NE(words.find(expected), std::string::npos) << expected << "\n" << words;
  }
  ASSERT_EQ(std::system(("pdftoppm -r 40 -f 1 -l 1 -png '" + pdf + "' '" + dir.Path("page") + "'").c_str()), 0);
  const QImage page(QString::fromStdString(dir.Path("page-1.png")));
  ASSERT_FALSE(page.isNull());
  // A4 portrait at 40 dpi.
  EXPECT_NEAR(page.width(), 331, 2);
  const Pixels pixels = CountColours(page);
  EXPECT_GT(pixels.red, 50);    // the heading's letters
  EXPECT_GT(pixels.blue, 1000);  // the picture: 240x160 screen pixels are about 100x66 here
}

TEST(ReportPrinter, PagesFollowTheChosenSizeAndAFailedWriteLeavesNoFile) {
  EnsureQtForReports();
  test::TempFolder dir;
  const QString html = QStringLiteral("<p>Страница</p>");
  const struct {
    PdfPage page;
    double widthMm, heightMm;
  } kCases[] = {{{false, false}, 210, 297}, {{true, false}, 215.9, 279.4}, {{false, true}, 297, 210}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.widthMm);
    PdfFacts facts;
    std::string error;
    const std::string pdf = dir.Path("p.pdf");
    ASSERT_TRUE(WriteReportPdf(html, dir.Path("x.htm"), pdf, c.page, facts, error)) << error;
    EXPECT_EQ(facts.pages, 1);
    // The MediaBox in points.
    const std::string bytes = test::ReadFileBytes(pdf);
    const std::size_t box = bytes.find("/MediaBox [0 0 ");
    ASSERT_NE(box, std::string::npos);
    double w = 0, h = 0;
    ASSERT_EQ(std::sscanf(bytes.c_str() + box + 15, "%lf %lf", &w, &h), 2);
    EXPECT_NEAR(w, c.widthMm / 25.4 * 72, 1.0);
    EXPECT_NEAR(h, c.heightMm / 25.4 * 72, 1.0);
  }
  PdfFacts facts;
  std::string error;
  EXPECT_FALSE(WriteReportPdf(html, dir.Path("x.htm"), dir.Path("missing/p.pdf"), {}, facts, error));
  EXPECT_EQ(error, "cannot write " + dir.Path("missing/p.pdf") + ": каталог не найден (#3)");
  EXPECT_FALSE(fs::exists(dir.Path("missing")));
}

}  // namespace
}  // namespace mv::render
