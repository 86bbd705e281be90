#pragma once
// The study charts by number: one place that builds the chart a study kind has and writes its
// model as JSON. A chart that the study's kind does not have, or a study that cannot be charted,
// gives the chart area's text, never an error: the chart page shows that text in the same place.

#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/text.h"
#include "msa/msa_chart_kind.h"
#include "msa/msa_chart_options.h"

namespace mv {
class JsonWriter;
class TDatasetMSA;
class TMSAInspection;
}  // namespace mv

namespace mv::msa {

// The chart area's text of a chart that is not drawn for want of a model.
inline constexpr std::string_view kMsaNoChartText = "Недостаточно данных для построения графика";
inline std::string_view MsaNoChartText(Lang lang) { return Tr(lang, kMsaNoChartText.data()); }

// Whether the study's kind has chart `kind`.
bool StudyHasChart(const TMSAInspection& study, MsaChartKind kind);

// The whole JSON object of one chart: "study" (the number given), "chart" (the batch word), then
// the chart model's members; the area's text alone when there is no chart. The area size in
// pixels serves the model's rules (whether the conclusion has room).
void WriteMsaChartJson(JsonWriter& w, const TDatasetMSA& dataset, const TMSAInspection& study, int studyNumber,
                       MsaChartKind kind, const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight);

// The chart's whole conclusion as text, its lines joined by CR LF (what "copy the conclusion"
// puts on the clipboard); empty when the chart has none or cannot be drawn.
std::string MsaChartConclusionText(const TDatasetMSA& dataset, const TMSAInspection& study, MsaChartKind kind,
                                   const MsaChartOptions& options, Lang lang);

}  // namespace mv::msa

namespace mv::msa {

// What a printed chart page carries besides the chart: the header and caption of the options'
// print settings with the study metasymbols expanded (the data file's name, the study's name),
// each only when its print flag is on, and whether the conclusion is printed.
struct MsaChartPrintTexts {
  bool ok = true;  // false: a metasymbol failed (its message was shown) and the print does not start
  std::string header;
  std::string caption;
  bool conclusion = true;
};
MsaChartPrintTexts MsaChartPrintTextsOf(const MsaChartOptions& options, std::string_view fileName,
                                        std::string_view studyName);

}  // namespace mv::msa
