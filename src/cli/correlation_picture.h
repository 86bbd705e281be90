#pragma once
// The scatter diagram of a correlation report drawn offscreen into a picture (builds with the
// GUI only).

#include <string>

#include "analysis/scatter_diagram.h"

namespace mv::cli {

// Starts Qt offscreen when it is not running, draws the diagram with its caption into a picture
// of width x height pixels and writes it to `path` (its format by the extension) beside the
// target first. False with a one-line `error` when it cannot be written.
[[nodiscard]] bool DrawCorrelationPicture(const ScatterDiagram& diagram, const std::string& caption, int width,
                                          int height, const std::string& path, std::string& error);

}  // namespace mv::cli
