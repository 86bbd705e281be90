// Large report tables on paper: the PDF the table painter makes holds the same words on the
// same pages as the rich text's own printing, the head repeated on every page; a cell of one
// huge word prints at once over the pages it needs.

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/report_printer.h"
#include "render/report_table_pages.h"
#include "reports/report_document.h"
#include "support/bytes.h"
#include "support/gui_app.h"

namespace mv::render {
namespace {

using ::mv::test::EnsureQt;

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A table of `rows` rows (a head repeated on every page, a spanning row before every five).
// Every cell's text is a word of its own, `big` the text of row 7's second value.
std::string Table(int rows, const std::string& big = {}) {
  std::string html =
      "<table class=\"tab\" style=\"text-align:center\" width=\"98%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
      "<col width=\"70px\"><thead style=\"font-weight:bold\"><tr><td>Point</td>";
  for (int c = 1; c <= 4; ++c) html += "<td>Size " + std::to_string(c) + "<br>&nbsp;</td>";
  html += "</tr></thead>\n";
  for (int r = 0; r < rows; ++r) {
    if (r % 5 == 0) html += "<tr><td colspan=\"5\" style=\"text-align:left\"><b>Sample " + std::to_string(r / 5 + 1) + "</b>: 01.03.2024 </td></tr>\n";
    html += "<tr><td>p" + std::to_string(r) + "</td>";
    for (int c = 1; c <= 4; ++c) html += "<td>" + (r == 7 && c == 2 && !big.empty() ? big : "v" + std::to_string(r) + "x" + std::to_string(c)) + "</td>";
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

// A report of a heading, `middle` and a closing paragraph.
std::string Report(const std::string& middle) {
  return "<html><head><title>Big</title><style>.tab { font-family:Verdana; font-size:10pt; margin-left:3 }</style>"
         "</head><body><h1 align=\"center\">Heading</h1><p>Before the table</p>" +
         middle + "<p style=\"margin-top:30\">After the table</p></body></html>";
}

// The words of every page of a PDF.
std::vector<std::vector<std::string>> PageWords(const test::TempFolder& dir, const std::string& pdf) {
  const std::string text = dir.Path("words.txt");
  EXPECT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
  std::vector<std::vector<std::string>> pages(1);
  for (const char c : test::ReadFileBytes(text)) {
    if (c == '\f') {
      pages.emplace_back();
      continue;
    }
    if (c == ' ' || c == '\n') {
      if (!pages.back().empty() && !pages.back().back().empty()) pages.back().emplace_back();
      continue;
    }
    if (pages.back().empty()) pages.back().emplace_back();
    pages.back().back().push_back(c);
  }
  for (auto& page : pages) {
    if (!page.empty() && page.back().empty()) page.pop_back();
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// The report printed by WriteReportPdf and printed whole through the rich text on the same
// paper: the words of each page of both.
struct BothWays {
  std::vector<std::vector<std::string>> drawn;
  std::vector<std::vector<std::string>> rich;
  int pages = 0;
};
BothWays PrintBothWays(const test::TempFolder& dir, const std::string& report, const PdfPage& paper) {
  BothWays both;
  const QString html = QString::fromStdString(report);
  PdfFacts facts;
  std::string error;
  const std::string drawn = dir.Path("drawn.pdf");
  EXPECT_TRUE(WriteReportPdf(html, dir.Path("rep.htm"), drawn, paper, facts, error)) << error;
  both.pages = facts.pages;
  const std::string rich = dir.Path("rich.pdf");
  {
    QPdfWriter writer(QString::fromStdString(rich));
    writer.setPageLayout(QPageLayout(QPageSize(paper.letter ? QPageSize::Letter : QPageSize::A4),
                                     paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm), QPageLayout::Millimeter));
    QTextDocument document;
    SetReportHtml(document, html, dir.Path("rep.htm"));
    EXPECT_EQ(PrintReport(document, writer), facts.pages);
  }
  both.drawn = PageWords(dir, drawn);
  both.rich = PageWords(dir, rich);
  EXPECT_EQ(both.drawn.size(), static_cast<std::size_t>(facts.pages));
  return both;
}

TEST(ReportTablePages, ALargeTablePrintsTheRichTextsPagesWithItsHeadOnEach) {
  EnsureQt();
  if (!Have("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  test::TempFolder dir;
  const std::string report = Report(Table(400));
  ASSERT_EQ(FindLargeTables(BoundForLayout(report)).size(), 1u);
  const BothWays both = PrintBothWays(dir, report, {});
  EXPECT_GE(both.pages, 5);
  EXPECT_EQ(both.drawn, both.rich);
  // Every page of the table starts with its head; every row is there, in order.
  int next = 0;
  for (std::size_t p = 0; p < both.drawn.size(); ++p) {
    const auto& words = both.drawn[p];
    const auto head = std::find(words.begin(), words.end(), "Point");
    ASSERT_NE(head, words.end()) << p;
    for (auto w = head; w != words.end(); ++w) {
      if (*w == "p" + std::to_string(next)) ++next;
    }
  }
  EXPECT_EQ(next, 400);
  EXPECT_EQ(both.drawn.front()[0], "Heading");
  EXPECT_EQ(both.drawn.back().back(), "table");  // "After the table" closes the last page

  // The pages the user chose, and only those.
  const std::string chosen = dir.Path("chosen.pdf");
  {
    QPdfWriter writer(QString::fromStdString(chosen));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm), QPageLayout::Millimeter));
    QPageRanges ranges;
    ranges.addPage(2);
    ranges.addRange(4, 5);
    writer.setPageRanges(ranges);
    ReportPrintJob job(QString::fromStdString(report), dir.Path("rep.htm"));
    EXPECT_EQ(job.Print(writer), both.pages);
  }
  EXPECT_EQ(PageWords(dir, chosen), (std::vector<std::vector<std::string>>{both.drawn[1], both.drawn[3], both.drawn[4]}));
}

// Two large tables with text, a small table and a page break between them, on landscape Letter:
// the parts follow one another on the rich text's pages.
TEST(ReportTablePages, TablesAndTextBetweenThemKeepTheRichTextsPages) {
  EnsureQt();
  if (!Have("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  test::TempFolder dir;
  const std::string report = Report(Table(230) + "<p>Between the tables</p><table border=\"1\"><tr><td>small</td></tr></table>" +
                                    "<p class=\"pagebreak\">On a page of its own</p>" + Table(260));
  ASSERT_EQ(FindLargeTables(BoundForLayout(report)).size(), 2u);
  const BothWays both = PrintBothWays(dir, report, {true, true});
  EXPECT_GE(both.pages, 8);
  EXPECT_EQ(both.drawn, both.rich);
}

// A cell of one word of 1 MiB (cut and given places to break before layout) and a row taller
// than a page (a cell of 3000 short words: it starts where it is and its lines go on over the
// pages they need, under the head) print at once, on the rich text's pages.
TEST(ReportTablePages, AHugeWordAndARowTallerThanAPagePrintAtOnce) {
  EnsureQt();
  test::TempFolder dir;
  std::string words;
  for (int w = 0; w < 3000; ++w) words += "t" + std::to_string(w) + " ";
  std::string table = Table(300, std::string(1 << 20, 'w'));
  const std::size_t at = table.find("v200x3");
  ASSERT_NE(at, std::string::npos);
  table.replace(at, 6, words);
  const std::string report = Report(table);
  if (!Have("pdftotext")) {
    PdfFacts facts;
    std::string error;
    ASSERT_TRUE(WriteReportPdf(QString::fromStdString(report), dir.Path("rep.htm"), dir.Path("o.pdf"), {}, facts, error));
    GTEST_SKIP() << "poppler-utils are not installed";
  }
  BothWays both = PrintBothWays(dir, report, {});
  EXPECT_GE(both.pages, 20);
  EXPECT_LE(both.pages, 60);
  // The rich text draws the line a page cuts on both pages, clipped on the first, so its text
  // is there twice; the table painter draws it once, on the next page.
  for (std::size_t p = 1; p < both.rich.size(); ++p) {
    auto& page = both.rich[p];
    const auto& before = both.rich[p - 1];
    while (!page.empty() && page.front() != "Point" && std::find(before.begin(), before.end(), page.front()) != before.end()) {
      page.erase(page.begin());
    }
  }
  EXPECT_EQ(both.drawn, both.rich);
  std::string all;
  for (const auto& page : both.drawn) {
    for (const auto& word : page) all += word + " ";
  }
  EXPECT_NE(all.find("w\u2026"), std::string::npos);
  EXPECT_NE(all.find("t0 t1 t2"), std::string::npos);
  EXPECT_NE(all.find("t2999"), std::string::npos);
  EXPECT_NE(all.find("p299 v299x1"), std::string::npos);
  EXPECT_NE(all.find("After the table"), std::string::npos);
}

}  // namespace
}  // namespace mv::render
