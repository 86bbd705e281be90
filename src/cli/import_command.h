#pragma once
// morvalen-cli import: an exchange file (.mef) checked and imported into a new dataset or into
// an existing data file, written as a data file; an old sample file (.smp) goes to its own
// command.

#include <iosfwd>
#include <string_view>

#include "cli/cli_support.h"

namespace mv::cli {

int RunImport(Args args, std::ostream& out, std::ostream& err);
extern const std::string_view kImportDetails;

}  // namespace mv::cli
