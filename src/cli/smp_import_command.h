#pragma once
// morvalen-cli import of an old sample file (.smp).

#include <iosfwd>

#include "cli/cli_support.h"

namespace mv::cli {

int RunSmpImport(Args args, std::ostream& out, std::ostream& err);

}  // namespace mv::cli
