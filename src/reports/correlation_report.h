#pragma once
// The correlation report ("Отчет о корреляции" / "Correlation Report"): the heading, the table of
// facts, the correlation matrix with its significant cells coloured, optionally the scatter
// diagram of the chosen pair, and the closing line. The document is "rep_corr_" + the stamp of
// its creation + ".htm" in a report folder; the picture, when there is one, lies beside it.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "analysis/correlation.h"
#include "analysis/correlation_settings.h"
#include "analysis/sample_selection.h"
#include "core/date_time.h"
#include "core/text.h"
#include "reports/html_list.h"

namespace mv {

// The picture's name beside the document.
inline constexpr std::string_view kCorrelationPictureName = "diagram.bmp";

// "rep_corr_20240131_0915.htm" for a report made at that minute.
std::string CorrelationReportFileName(TDateTime created);

struct CorrelationReportInput {
  const TDatasetSPC* dataset = nullptr;
  const SampleSelection* selection = nullptr;
  const CorrelationMatrix* matrix = nullptr;  // computed
  CorrelationSettings settings;               // the tolerance column, the picture size, the fonts
  Lang lang = Lang::Ru;
  TDateTime created = 0;
  std::string picture;  // the picture's file name beside the document; empty: none
  // The pair the picture shows (0-based), emphasised in the matrix when there is a picture.
  std::pair<std::size_t, std::size_t> chosen{0, 1};
  std::string creator;  // "Составитель отчета"; the row is left out when empty
};

// The whole document.
THTMLList BuildCorrelationReport(const CorrelationReportInput& input);

}  // namespace mv
