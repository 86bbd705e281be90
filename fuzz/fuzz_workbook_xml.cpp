// Arbitrary bytes given to one XML part's parser, the first byte choosing the part: the .xlsx
// workbook, relationships, shared strings, styles or a sheet, or the .ods content. No input may
// crash a parser, expand an entity or break the cell caps.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/ods_reader.h"
#include "import/xlsx_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int part = data[0] % 6;
  if (part == 5) {
    mv::OdsReader ods;
    const bool ok = ods.ReadContent(xml);
    Check(ok == ods.Error().empty());
    if (!ok) Check(ods.SheetCount() == 0);
    for (int s = 0; s < ods.SheetCount(); ++s) {
      Check(ods.Sheet(s).LastRow() <= mv::WorkbookLimits::kMaxRow);
      Check(ods.Sheet(s).LastColumn() <= mv::WorkbookLimits::kMaxColumn);
    }
    return 0;
  }
  std::string error;
  const bool ok = mv::ParseXlsxPart(static_cast<mv::XlsxPart>(part), xml, error);
  Check(ok == error.empty());
  // A part declaring a document type is always refused.
  if (xml.find("<!DOCTYPE") != std::string_view::npos) Check(!ok);
  return 0;
}
