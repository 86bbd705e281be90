#pragma once
// A worksheet as the rows of a table (for BuildTableDataset): every row from the first to the
// last that holds a cell, each cell as text. Date-marked cells are dates: under a heading
// "date" the day, under "time" the time of day, elsewhere the date and time as the cell shows.

#include <string>
#include <vector>

#include "import/table_dataset.h"
#include "import/workbook.h"

namespace mv {

class WorksheetRows final : public TableRows {
 public:
  explicit WorksheetRows(const Worksheet& sheet) : m_sheet(sheet) {}
  bool NextRow(TableRow& row) override;
  const std::string& Error() const override { return m_error; }
  // A cell as text takes about 8 bytes (the shortest text of a number of a few digits): a
  // large sheet is turned into rows on a second thread while its dataset is built.
  std::size_t SizeHint() const override { return m_sheet.CellCount() * 8; }

 private:
  enum class Shape : std::uint8_t { AsShown, Day, TimeOfDay };
  const Worksheet& m_sheet;
  int m_row = 0;
  std::vector<Shape> m_shapes;
  std::size_t m_cursor = 0;
  std::vector<WorkbookCellView> m_views;
  std::vector<std::string> m_texts;
  std::vector<std::string_view> m_cells;
  std::string m_error;
};

}  // namespace mv
