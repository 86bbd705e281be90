// Arbitrary bytes as a whole workbook archive, read as .xlsx and as .ods. A read either fails
// with a reason and no sheets, or gives sheets whose cells lie within the caps; every cell that
// is there must read back as text, and a worksheet must come through as table rows.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "import/ods_reader.h"
#include "import/worksheet_rows.h"
#include "import/xlsx_reader.h"

namespace {

volatile std::size_t g_sink = 0;

void Check(bool ok) {
  if (!ok) std::abort();
}

void Walk(mv::WorkbookReader& reader, std::string_view bytes) {
  const bool ok = reader.Read(bytes);
  Check(ok == reader.Error().empty());
  if (!ok) {
    Check(reader.SheetCount() == 0);
    return;
  }
  std::size_t cells = 0;
  for (int s = 0; s < reader.SheetCount(); ++s) {
    const mv::Worksheet& sheet = reader.Sheet(s);
    Check(sheet.LastRow() <= mv::WorkbookLimits::kMaxRow && sheet.LastColumn() <= mv::WorkbookLimits::kMaxColumn);
    cells += sheet.CellCount();
    // The first rows as the table import takes them.
    mv::WorksheetRows rows(sheet);
    mv::TableRow row;
    for (int i = 0; i < 50 && rows.NextRow(row); ++i) {
      for (const std::string_view cell : row.cells) g_sink = g_sink + cell.size();
    }
  }
  Check(cells <= mv::WorkbookLimits::kMaxCells);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  mv::XlsxReader xlsx;
  Walk(xlsx, bytes);
  mv::OdsReader ods;
  Walk(ods, bytes);
  return 0;
}
