#pragma once
// morvalen-cli import for old sample files (.smp): into a new data file, or into a parameter
// and block of an existing one.

#include <iosfwd>
#include <string_view>

#include "cli/cli_support.h"

namespace mv::cli {

int RunSmpImport(Args args, std::ostream& out, std::ostream& err);
extern const std::string_view kSmpImportDetails;

}  // namespace mv::cli
