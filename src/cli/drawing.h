#pragma once
// The drawing add-on of the batch commands: the painters lent to the commands that compute
// (the report's pictures and PDF, a study report's charts, the correlation diagram) and the
// commands that only draw (picture, pdf). morvalen-cli-draw installs it at its start
// (RegisterDrawingCommands); morvalen-cli, built without the toolkit, never has it, and its
// commands then say what they cannot do (in builds with the GUI it hands every command line that
// draws to morvalen-cli-draw before that).

#include <memory>
#include <string>
#include <vector>

#include "core/text.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection;
struct ScatterDiagram;
}  // namespace mv

namespace mv::cli {

struct DrawingAddOn {
  // The toolkit started offscreen and the report's pictures drawn while the result lives.
  std::shared_ptr<void> (*startReportPictures)();
  // A report's HTML printed to the PDF `path` (written beside it, then renamed over it). False
  // with a one-line `error` when it cannot be written.
  bool (*writeReportPdf)(const std::string& html, const std::string& documentPath, const std::string& path,
                         std::string& error);
  // The charts ticked in the study's report settings, under the default chart options, drawn into
  // `folder`: the names of the pictures written; each one that is not adds its reason to `errors`.
  std::vector<std::string> (*writeMsaReportPictures)(const TDatasetMSA& dataset, const TMSAInspection& study,
                                                     Lang lang, const std::string& folder,
                                                     std::vector<std::string>& errors);
  // The correlation report's scatter diagram with its caption drawn into a picture of
  // width x height pixels at `path`. False with a one-line `error` when it cannot be written.
  bool (*drawCorrelationPicture)(const ScatterDiagram& diagram, const std::string& caption, int width, int height,
                                 const std::string& path, std::string& error);
};

// The add-on installed, or null.
const DrawingAddOn* Drawing();
void InstallDrawing(const DrawingAddOn* addOn);

// In the drawing add-on's library: installs the add-on and registers the commands that draw
// (picture; pdf in place of the one that says it cannot print). Call before RunCli.
void RegisterDrawingCommands();

}  // namespace mv::cli
