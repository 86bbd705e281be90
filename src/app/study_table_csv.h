#pragma once
// A table of measurements for a new study read from CSV text: the first row gives the
// headings, every further row one row of cells (with its text line, for messages).

#include <string>
#include <string_view>

#include "msa/study_builders.h"

namespace mv {

// False with `error` when the text is not a readable table or holds no row at all.
bool StudyTableFromCsv(std::string_view bytes, StudyTable& table, std::string& error);

}  // namespace mv
