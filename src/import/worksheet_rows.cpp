#include "import/worksheet_rows.h"

#include <cmath>

#include "core/date_time.h"
#include "core/text.h"

namespace mv {

bool WorksheetRows::NextRow(TableRow& row) {
  if (m_row >= m_sheet.LastRow()) return false;
  ++m_row;
  const int columns = m_sheet.LastColumn();
  const auto width = static_cast<std::size_t>(columns);
  if (m_row == 1) {
    m_shapes.assign(width, Shape::AsShown);
    for (int c = 1; c <= columns; ++c) {
      const std::string heading = m_sheet.Cell(1, c).AsText();
      if (SameText(Trim(heading), "date")) m_shapes[static_cast<std::size_t>(c - 1)] = Shape::Day;
      if (SameText(Trim(heading), "time")) m_shapes[static_cast<std::size_t>(c - 1)] = Shape::TimeOfDay;
    }
  }
  m_texts.assign(width, std::string());
  for (int c = 1; c <= columns; ++c) {
    const WorkbookCell& cell = m_sheet.Cell(m_row, c);
    const auto k = static_cast<std::size_t>(c - 1);
    if (cell.kind == CellKind::Number && cell.date && m_shapes[k] != Shape::AsShown) {
      m_texts[k] = m_shapes[k] == Shape::Day ? DateText(std::floor(cell.number))
                                             : TimeText(cell.number - std::floor(cell.number), true);
    } else {
      m_texts[k] = cell.AsText();
    }
  }
  m_cells.assign(m_texts.begin(), m_texts.end());
  row.line = m_row;
  row.cells = m_cells;
  return true;
}

}  // namespace mv
