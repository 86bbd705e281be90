#pragma once
// Office Open XML workbooks (.xlsx): sheets from xl/workbook.xml and its relationships
// (absolute and relative targets; chart sheets are not worksheets), shared strings (rich-text
// runs joined, phonetic runs skipped), inline strings, "str", "b", "e" and "d" cells, formulas
// by their cached value, a cell without a reference following the previous one, date marks
// from the styles, the 1904 date system and merged ranges.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/workbook.h"

namespace mv {

class ZipParts;

class XlsxReader final : public WorkbookReader {
 public:
  std::string_view FileWord() const override { return "файле Excel"; }

 protected:
  bool ReadArchive(std::string_view archive) override;

 private:
  bool ReadSheet(ZipParts& zip, const std::string& path, const std::shared_ptr<CellTexts>& texts,
                 std::size_t sharedCount, const std::vector<bool>& dateStyles, bool date1904, Worksheet& sheet,
                 std::string& error);
};

// One XML part parsed on its own with empty surroundings (no shared strings, no styles), for
// checking the parsers on arbitrary bytes. False with `error` when the part is refused.
enum class XlsxPart : std::uint8_t { Workbook = 0, Relationships = 1, SharedStrings = 2, Styles = 3, Sheet = 4 };
bool ParseXlsxPart(XlsxPart part, std::string_view bytes, std::string& error);

}  // namespace mv
