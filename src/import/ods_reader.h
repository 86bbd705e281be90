#pragma once
// OpenDocument spreadsheets (.ods): the tables of content.xml by name. Repeated rows and
// columns are never expanded past the last non-empty cell; float, percentage and currency
// cells give office:value (not the rounded text shown), date and time cells date-times,
// paragraphs of a text cell are joined with a line break, spanned cells read as merged.

#include <string_view>

#include "import/workbook.h"

namespace mv {

class OdsReader final : public WorkbookReader {
 public:
  std::string_view FileWord() const override { return "файле OpenDocument"; }
  // content.xml on its own, for checking the parser on arbitrary bytes.
  bool ReadContent(std::string_view xml);

 protected:
  bool ReadArchive(std::string_view archive) override;
};

}  // namespace mv
