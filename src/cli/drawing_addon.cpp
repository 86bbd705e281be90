/*
 * Builds the drawing add-on from the painters that need the toolkit and installs it.
 * RegisterDrawingCommands also replaces the pdf command with the version that prints and adds
 * picture. It has to run before RunCli, so commands see Drawing() set.
 */
#include <QString>

#include <memory>

#include "cli/cli.h"
#include "cli/correlation_picture.h"
#include "cli/drawing.h"
#include "cli/offscreen_qt.h"
#include "cli/pdf_command.h"
#include "cli/picture_command.h"
#include "msa/msa_chart_options.h"
#include "render/msa_report_pictures.h"
#include "render/report_pictures.h"
#include "render/report_printer.h"

namespace mv::cli {
namespace {

// The toolkit (when it was not running) and the report pictures, released in that order's reverse.
struct ReportPictures {
  // Declared first, so the toolkit is started before the report pictures and destroyed after them.
  std::unique_ptr<QGuiApplication> qt = StartOffscreenQt();
  render::ScopedReportPictures pictures;
};

// shared_ptr<void> lets the caller hold both members until it drops the pointer, without knowing
// the type.
std::shared_ptr<void> StartReportPictures() { return std::make_shared<ReportPictures>(); }

bool WriteReportPdf(const std::string& html, const std::string& documentPath, const std::string& path,
                    std::string& error) {
  render::PdfFacts facts;
  return render::WriteReportPdf(QString::fromStdString(html), documentPath, path, render::PdfPage{}, facts, error);
}

std::vector<std::string> WriteMsaReportPictures(const TDatasetMSA& dataset, const TMSAInspection& study, Lang lang,
                                                const std::string& folder, std::vector<std::string>& errors) {
  const auto qt = StartOffscreenQt();
  return render::WriteMsaReportPictures(dataset, study, msa::MsaChartOptions{}, lang, folder, &errors);
}

// Positional initialisation, so the functions must follow the field order of DrawingAddOn.
constexpr DrawingAddOn kDrawing = {StartReportPictures, WriteReportPdf, WriteMsaReportPictures,
                                   DrawCorrelationPicture};

}  // namespace

void RegisterDrawingCommands() {
  InstallDrawing(&kDrawing);
  // pdf keeps its usage and its place in the list; it now prints.
  if (const Command* listed = FindCommand("pdf")) {
    Command pdf = *listed;
    pdf.run = RunPdf;
    pdf.details = kPdfDetails;
    RegisterCommand(pdf);
  }
  RegisterCommand({"picture", "picture <file.mvl> --param NAME|POSITION --kind KIND --out PICTURE [options]",
                   "the chart pair drawn into a PNG, JPEG or BMP picture", RunPicture, kPictureDetails});
}

}  // namespace mv::cli
