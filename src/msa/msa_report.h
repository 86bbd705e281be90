#pragma once
// The study report: the document frame, the study information section every kind shares (in the
// forms of both standards) and the writing of the document into a report folder. Each kind writes
// its own sections after the study information (MsaStudyResults::WriteReport).

#include <optional>
#include <string>
#include <string_view>

#include "msa/msa_compute.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection;
}  // namespace mv

namespace mv::msa {

// The settings of the dataset's report block for the study: language 1 Russian, 2 English (any
// other stored value reads as Russian); `languageOverride` 1 or 2 replaces it, 0 keeps it.
MsaReportContext MsaReportContextOf(const TDatasetMSA& dataset, const TMSAInspection& study, int languageOverride = 0);

// The study's sizes as the information section under the GOST form names them
// ("Кол-во образцов (N): ", "Кол-во контролеров (M): ", "Кол-во попыток (Q): ").
struct MsaStudySizes {
  int parts = 0;
  int operators = 0;
  int trials = 0;
};

// The opening of the reports' bordered tables.
inline constexpr std::string_view kMsaTable = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";

// The common figures of a study's results with the result text the report shows (the results
// themselves own a copy of the study and are not copied): for the study information in the
// report's language.
class MsaShownResults final : public MsaStudyResults {
 public:
  explicit MsaShownResults(const MsaStudyResults& r) : MsaStudyResults(r) {}
  void WriteJson(JsonWriter&) const override {}
  void WriteReport(THTMLList&, const MsaReportContext&) const override {}
};

// A two-cell row of the report's fact tables: the caption as the program writes it (markup
// allowed), the value a plain text that is escaped.
void MsaFactRow(THTMLList& html, std::string_view caption, std::string_view value);

// The study information section: under standard 1 the GOST header block, under standard 0 the
// table from "Источник" to "Результат обследования", and the "Предупреждение" line when
// `results.alert` is not empty. Every text from the file or a book is escaped.
void WriteMsaStudyInformation(THTMLList& html, const MsaReportContext& ctx, const TMSAInspection& study,
                              const MsaStudyResults& results, const MsaStudySizes& sizes);

// The document name of a study's report: "msa_<identifier>.htm".
std::string MsaReportDocumentName(const TMSAInspection& study);

// The whole document of the study's report.
THTMLList BuildMsaReport(const MsaStudyResults& results, const MsaReportContext& ctx, const TMSAInspection& study);

// Writes the report into `folder` (which must exist); the document's full path, or nothing after
// the write error was shown.
std::optional<std::string> WriteMsaReport(const MsaStudyResults& results, const MsaReportContext& ctx,
                                          const TMSAInspection& study, const std::string& folder);

}  // namespace mv::msa
