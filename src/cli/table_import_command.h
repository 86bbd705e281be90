#pragma once
// import TABLE --out OUT.mvl: a table (.csv, .tsv, .txt) or a worksheet (.xlsx, .ods) made into
// a new dataset by create's rules; import FILE --into ... --block: the measurements of a file
// put into a block of an existing dataset; paste: clipboard text put into a block.

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_support.h"
#include "import/table_dataset.h"

namespace mv::cli {

// "auto" '\0', "semicolon", "comma", "tab".
bool ParseSeparator(std::string_view text, char& separator);
// "HEADING[=NAME],...".
bool ParseColumnPicks(std::string_view text, std::vector<TableColumnPick>& picks);
// Whether the input is a table or workbook the table import reads.
bool IsTableFile(std::string_view path);

int RunTableImport(Args args, std::ostream& out, std::ostream& err);
int RunBlockFileImport(Args args, std::ostream& out, std::ostream& err);
int RunPaste(Args args, std::ostream& out, std::ostream& err);

}  // namespace mv::cli
