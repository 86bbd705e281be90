/*
 * Reads CSV text into a study table: the first row becomes the headings, and each later row its
 * cells plus its text line number.
 */
#include "app/study_table_csv.h"

#include "import/csv_table.h"

namespace mv {

bool StudyTableFromCsv(std::string_view bytes, StudyTable& table, std::string& error) {
  CsvTable csv(bytes);
  CsvRow row;
  bool first = true;
  while (csv.NextRow(row)) {
    std::vector<std::string> cells(row.cells.begin(), row.cells.end());
    if (first) {
      table.headings = std::move(cells);
      first = false;
    } else {
      table.rows.push_back(std::move(cells));
      table.lines.push_back(row.line);
    }
  }
  // A reader error is reported first; rows read before it stay in the table.
  if (!csv.Error().empty()) {
    error = csv.Error();
    return false;
  }
  // No row at all, not even headings, counts as an empty table.
  if (first) {
    error = "the table is empty";
    return false;
  }
  return true;
}

}  // namespace mv
