#pragma once
// morvalen-cli gauge-type1: the type 1 gauge study over the measurements of one parameter in
// one block of a data file, printed as JSON, optionally with its report written to a folder.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace mv::cli {

// gauge-type1 FILE.mvl --param P --block N --reference X [--k 20 --l 6] [--report DIR] [--lang ru|en]
int RunGaugeType1(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// Further lines of --help.
extern const std::string_view kGaugeType1Details;

}  // namespace mv::cli
