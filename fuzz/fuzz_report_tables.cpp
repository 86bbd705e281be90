// Arbitrary text as a report's HTML read for its large tables: whatever it holds, the tables
// found lie inside the text, in order and apart, their rows inside them and in order, every row
// within the table's columns and every span in range; the probe document of a table's widest
// rows is read again as one table with the rows it names.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "reports/report_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const std::vector<mv::HtmlTable> tables = mv::FindLargeTables(html, 1);
  const std::size_t body = mv::ReportBodyStart(html);
  if (!tables.empty() && (body == std::string_view::npos || body > tables.front().begin)) std::abort();
  std::size_t after = 0;
  for (const mv::HtmlTable& table : tables) {
    if (table.begin < after || table.rowsBegin < table.begin || table.end > size || table.rowsBegin >= table.end) std::abort();
    if (table.rows.empty() || table.columns < 1 || table.cells < 1) std::abort();
    std::size_t row = table.rowsBegin;
    std::size_t cells = 0;
    bool body = false;
    for (const mv::TableRow& r : table.rows) {
      if (r.begin < row || r.end < r.begin || r.end > table.end) std::abort();
      if (r.header && body) std::abort();  // the head comes first
      body = body || !r.header;
      row = r.end;
      int columns = 0;
      for (const mv::TableCell& cell : r.cells) {
        if (cell.span < 1 || cell.span > 1000) std::abort();
        columns += cell.span;
        for (const mv::TableRun& run : cell.runs) {
          if (run.text.empty()) std::abort();
        }
      }
      if (columns > table.columns) std::abort();
      cells += r.cells.size();
    }
    if (cells != table.cells) std::abort();
    after = table.end;

    std::vector<std::size_t> probeRows;
    const std::string probe = mv::TableProbeHtml(html, "<html><body>", table, probeRows);
    if (probeRows.empty() || probeRows.size() > table.rows.size()) std::abort();
    const std::vector<mv::HtmlTable> again = mv::FindLargeTables(probe, 1);
    if (again.size() != 1 || again.front().rows.size() != probeRows.size()) std::abort();
  }
  return 0;
}
