/*
 * Turns a worksheet into text rows, one per call from row 1 to the sheet's last row. The first
 * call reads row 1 as headings to pick, per column, how date-marked numbers are written. Each call
 * then refills reused per-column buffers, so a returned row's texts for numbers and dates are
 * overwritten by the next call.
 */
#include "import/worksheet_rows.h"

#include <charconv>
#include <cmath>

#include "core/date_time.h"
#include "core/text.h"

namespace mv {

bool WorksheetRows::NextRow(TableRow& row) {
  if (m_row >= m_sheet.LastRow()) return false;
  ++m_row;
  const int columns = m_sheet.LastColumn();
  const auto width = static_cast<std::size_t>(columns);
  // Headings come from row 1, which is still returned as an ordinary data row; they are compared
  // after trimming, as SameText decides.
  if (m_row == 1) {
    m_shapes.assign(width, Shape::AsShown);
    for (int c = 1; c <= columns; ++c) {
      const std::string heading = m_sheet.Cell(1, c).AsText();
      if (SameText(Trim(heading), "date")) m_shapes[static_cast<std::size_t>(c - 1)] = Shape::Day;
      if (SameText(Trim(heading), "time")) m_shapes[static_cast<std::size_t>(c - 1)] = Shape::TimeOfDay;
    }
  }
  m_texts.resize(width);
  // Every view is reset, so an empty cell gives empty text rather than the previous row's value;
  // m_texts keeps its strings so their capacity is reused.
  m_cells.assign(width, std::string_view());
  m_views.resize(width);
  m_sheet.ReadRow(m_row, m_cursor, m_views);
  for (std::size_t k = 0; k < width; ++k) {
    const WorkbookCellView& cell = m_views[k];
    if (cell.kind == CellKind::Text || cell.kind == CellKind::Error) {
      m_cells[k] = cell.text;  // the workbook's texts stay while the rows are read
      continue;
    }
    std::string& text = m_texts[k];
    if (cell.kind == CellKind::Empty) {
      continue;
    } else if (cell.kind == CellKind::Number && !cell.date) {
      char buffer[64];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, cell.number);
      text.assign(buffer, result.ptr);
    } else if (cell.kind == CellKind::Number && m_shapes[k] != Shape::AsShown) {
      // For a serial 45000.75, a "date" column gets DateText(45000) and a "time" column gets
      // TimeText(0.75, true).
      text = m_shapes[k] == Shape::Day ? DateText(std::floor(cell.number))
                                       : TimeText(cell.number - std::floor(cell.number), true);
    } else {
      WorkbookCell whole;
      whole.kind = cell.kind;
      whole.date = cell.date;
      whole.number = cell.number;
      text = whole.AsText();
    }
    m_cells[k] = text;
  }
  row.line = m_row;
  row.cells = m_cells;
  return true;
}

}  // namespace mv
