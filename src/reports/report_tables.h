#pragma once
// The large tables of a report's HTML, read for printing them without the toolkit's rich text:
// tables at the top level of the body holding nothing but the plain markup the reports write
// (rows of cells with text, bold text and line breaks, cells spanning columns and aligned, an
// optional bold head). A table with anything else in it is not read (the rich text prints it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// A table of at least this many cells is printed by the table painter.
inline constexpr std::size_t kLargeTableCells = 1000;

enum class CellAlign : std::uint8_t { Left, Center, Right };

// A piece of a cell's text in one weight (UTF-8, blanks collapsed as the rich text collapses
// them, entities decoded); '\n' ends a line (<br>).
struct TableRun {
  std::string text;
  bool bold = false;
};
struct TableCell {
  std::vector<TableRun> runs;
  int span = 1;  // 1..1000
  CellAlign align = CellAlign::Left;
};
struct TableRow {
  std::size_t begin = 0;  // the row's markup: [begin, end) of the HTML
  std::size_t end = 0;
  bool header = false;  // a row of the table's head, repeated on every page
  std::vector<TableCell> cells;
};
struct HtmlTable {
  std::size_t begin = 0;      // "<table"
  std::size_t rowsBegin = 0;  // the first "<tr": [begin, rowsBegin) is the start tag, columns, head tag
  std::size_t end = 0;        // past "</table>"
  bool headBold = false;      // the head's text is bold
  bool hasHead = false;
  int columns = 0;            // the most columns a row spans
  std::size_t cells = 0;
  std::vector<TableRow> rows;
};

// Where the content of the body starts (past "<body ...>"); npos without a body.
std::size_t ReportBodyStart(std::string_view html);

// The tables of `html` (report text bounded by BoundForLayout, UTF-8) at the top level of its
// body with at least `minCells` cells and nothing but the plain markup above, in order. Any
// text is read in time linear in its length; what it cannot read it leaves out.
std::vector<HtmlTable> FindLargeTables(std::string_view html, std::size_t minCells = kLargeTableCells);

// The HTML of a document showing only the table's head and the rows that decide its column
// widths (each column's longest line and longest word, the longest spanning row, and the first
// rows), with `head` (the report's text up to its body) before it. `probeRows` gets the indexes
// of those rows, in order.
std::string TableProbeHtml(std::string_view html, std::string_view head, const HtmlTable& table,
                           std::vector<std::size_t>& probeRows);

}  // namespace mv
