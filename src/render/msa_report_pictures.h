#pragma once
// The pictures of a study's report: the charts ticked in the dataset's report settings (byte
// 417 + k for chart k, only the charts of the study's kind) drawn by the chart page's painter at
// the size and in the format of the chart options' report picture setting, beside the document.

#include <string>
#include <vector>

#include "core/text.h"
#include "msa/msa_chart_kind.h"
#include "msa/msa_chart_options.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection;
}  // namespace mv

namespace mv::render {

// The charts of the study's kind whose check mark is set, in chart number order.
std::vector<msa::MsaChartKind> TickedMsaCharts(const TDatasetMSA& dataset, const TMSAInspection& study);

// The picture's name beside the document: the document's name without ".htm", "_", the chart's
// batch word and the format's extension ("msa_12345_average.jpg").
std::string MsaReportPictureName(const TMSAInspection& study, msa::MsaChartKind kind, const msa::MsaChartOptions& options);

// Draws the ticked charts into `folder` (which exists) and gives the names of the pictures
// written, in chart order; a picture that cannot be written is left out and its one-line reason
// added to `errors`. Needs a running Qt (offscreen is enough).
std::vector<std::string> WriteMsaReportPictures(const TDatasetMSA& dataset, const TMSAInspection& study,
                                                const msa::MsaChartOptions& options, Lang lang,
                                                const std::string& folder, std::vector<std::string>* errors = nullptr);

}  // namespace mv::render
