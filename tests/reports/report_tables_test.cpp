// The reader of large report tables: which tables it takes (plain rows and cells at the top of
// the body, nothing else), what it reads of them, and the probe document of the rows that decide
// the column widths.

#include "reports/report_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_document.h"

namespace mv {
namespace {

std::string Body(const std::string& content) { return "<html><head><title>T</title></head><body>" + content + "</body></html>"; }

TEST(ReportTables, OnlyPlainTablesAtTheTopOfTheBodyAreTaken) {
  const std::string plain = "<tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr>";
  const struct {
    const char* name;
    std::string body;
    std::size_t found;
  } cases[] = {
      {"plain rows", "<p>a</p><table border=\"1\">" + plain + "</table><p>b</p>", 1},
      {"two tables", "<table>" + plain + "</table><p>b</p><table>" + plain + "</table>", 2},
      {"fewer cells than asked", "<table><tr><td>1</td><td>2</td></tr></table>", 0},
      {"a cell's colour", "<table><tr><td bgcolor=\"red\">1</td><td>2</td></tr>" + plain + "</table>", 0},
      {"a picture in a cell", "<table><tr><td><img src=\"a.png\"></td><td>2</td></tr>" + plain + "</table>", 0},
      {"a table in a cell", "<table><tr><td><table>" + plain + "</table></td></tr></table>", 0},
      {"inside a division", "<div style=\"margin-left:40px\"><table>" + plain + "</table></div>", 0},
      {"after a list of open items", "<ul><li>a<li>b</ul><table>" + plain + "</table>", 1},
      {"in bold left open", "<b>a<table>" + plain + "</table>", 0},
      {"heading cells", "<table><tr><th>1</th><th>2</th></tr>" + plain + "</table>", 0},
      {"a styled body", "<table><tbody style=\"color:red\">" + plain + "</tbody></table>", 0},
      {"middle-aligned cells", "<table><tr><td valign=\"middle\">1</td><td>2</td></tr>" + plain + "</table>", 0},
      {"in a style element", "<style>td { }</style><table>" + plain + "</table>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindLargeTables(Body(c.body), 4).size(), c.found);
  }
}

TEST(ReportTables, ReadsTheCellsAsTheRichTextShowsThem) {
  const std::string html = Body(
      "<table border=\"1\"><col width=\"70px\"><thead style=\"font-weight:bold\"><tr><td>Замер</td>"
      "<td>Размер 1<br>&nbsp;</td></tr></thead>\n"
      "<tr><td colspan=\"2\" style=\"text-align:left\"><b>Выборка 1</b>:  01.03.2024\n 01:00 </td></tr>"
      "<tr><td align=\"center\">1</td><td>a &amp; b &lt;&#x41;&#66;&gt;</tr>"
      "<tr><td>2</td></table>");
  const std::vector<HtmlTable> tables = FindLargeTables(html, 4);
  ASSERT_EQ(tables.size(), 1u);
  const HtmlTable& t = tables[0];
  EXPECT_TRUE(t.hasHead);
  EXPECT_TRUE(t.headBold);
  EXPECT_EQ(t.columns, 2);
  EXPECT_EQ(t.cells, 6u);
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_TRUE(t.rows[0].header);
  EXPECT_FALSE(t.rows[1].header);
  EXPECT_EQ(html.substr(t.begin, 6), "<table");
  EXPECT_EQ(html.substr(t.rowsBegin, 3), "<tr");
  EXPECT_EQ(html.substr(t.end - 8, 8), "</table>");
  EXPECT_EQ(html.substr(t.rows[0].begin, 3), "<tr");
  EXPECT_EQ(html.substr(t.rows[0].end - 5, 5), "</tr>");
  ASSERT_EQ(t.rows[0].cells.size(), 2u);
  EXPECT_EQ(t.rows[0].cells[1].runs[0].text, "Размер 1\n\u00A0");
  const TableCell& span = t.rows[1].cells.at(0);
  EXPECT_EQ(span.span, 2);
  ASSERT_EQ(span.runs.size(), 2u);
  EXPECT_TRUE(span.runs[0].bold);
  EXPECT_EQ(span.runs[0].text, "Выборка 1");
  EXPECT_FALSE(span.runs[1].bold);
  EXPECT_EQ(span.runs[1].text, ": 01.03.2024 01:00");  // blanks collapsed, the last dropped
  EXPECT_EQ(t.rows[2].cells[0].align, CellAlign::Center);
  EXPECT_EQ(t.rows[2].cells[1].runs[0].text, "a & b <AB>");
  EXPECT_EQ(t.rows[3].cells.size(), 1u);  // a short row, drawn with an empty cell
}

TEST(ReportTables, TheProbeHoldsTheHeadAndTheWidestRowsOfEachColumn) {
  std::string rows;
  for (int r = 0; r < 40; ++r) {
    std::string wide = r == 17 ? "12345678901234" : r == 23 ? "a b c d e f g h i j k" : "1";
    rows += "<tr><td>" + std::to_string(r) + "</td><td>" + wide + "</td></tr>";
  }
  rows += "<tr><td colspan=\"2\">a spanning row, the longest</td></tr>";
  const std::string html = Body("<table><thead><tr><td>Head</td><td>H2</td></tr></thead>" + rows + "</table>");
  const std::vector<HtmlTable> tables = FindLargeTables(html, 10);
  ASSERT_EQ(tables.size(), 1u);
  std::vector<std::size_t> probeRows;
  const std::string probe = TableProbeHtml(html, "<html><body>", tables[0], probeRows);
  // The head, the first three rows, column 1's longest line (10..39 are two digits: the first
  // of them), column 2's longest line (23) and longest word (17), the spanning row.
  EXPECT_EQ(probeRows, (std::vector<std::size_t>{0, 1, 2, 3, 11, 18, 24, 41}));
  EXPECT_EQ(probe.substr(0, 19), "<html><body><table>");
  EXPECT_NE(probe.find("<tr><td>Head</td><td>H2</td></tr></thead><tr><td>0</td>"), std::string::npos);
  EXPECT_NE(probe.find("12345678901234"), std::string::npos);
  EXPECT_EQ(probe.substr(probe.size() - 22), "</table></body></html>");
  // The probe's rows are tables the reader takes again, with the same head.
  EXPECT_EQ(FindLargeTables(probe, 1).at(0).rows.size(), probeRows.size());
}

// Any text is read without fault, in time linear in its length, whatever is cut off or left open.
TEST(ReportTables, ReadsAnyTextWithoutFault) {
  const std::string table = "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>";
  const std::string html = Body("<p>x</p>" + table);
  for (std::size_t cut = 0; cut <= html.size(); ++cut) (void)FindLargeTables(html.substr(0, cut), 1);
  for (const char* odd : {"<td colspan=99999>", "<td colspan=\"0\">", "&#xFFFFFFFF;", "&#0;", "&#xD800;", "<td", "<!--",
                          "<tr><td>&nbsp", "<b></b></b>", "<br/>", "<style>"}) {
    SCOPED_TRACE(odd);
    (void)FindLargeTables(Body("<table><tr>" + std::string(odd) + "</table>" + table), 1);
  }
  // A cell of a million characters and a table of a hundred thousand rows read in one pass.
  EXPECT_EQ(FindLargeTables(Body("<table><tr><td>" + std::string(1 << 20, 'w') + "</td></tr></table>"), 1).size(), 1u);
  std::string many = "<table>";
  for (int r = 0; r < 100000; ++r) many += "<tr><td>1</td>";
  EXPECT_EQ(FindLargeTables(Body(many + "</table>")).at(0).rows.size(), 100000u);
}

}  // namespace
}  // namespace mv
