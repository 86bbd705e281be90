#pragma once
// morvalen-cli report: a block of a data file as the dataset report the program builds, into a
// report folder, without the viewer. Builds with the GUI draw the pictures (and --pdf prints
// the document) on Qt's offscreen platform; the others leave every picture out and refuse --pdf.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace mv::cli {

int RunReport(std::span<const std::string> args, std::ostream& out, std::ostream& err);

extern const std::string_view kReportDetails;

}  // namespace mv::cli
