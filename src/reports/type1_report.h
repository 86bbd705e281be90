#pragma once
// The type 1 gauge study report ("Исследование средства измерений (тип 1)" / "Type 1 Gauge
// Study"): the heading, the facts (source, process, block, parameter, tolerance, reference, K
// and L), the table of figures, the bias test, the warning of few measurements and the verdict.
// The document is "rep_type1_" + the stamp of its creation + ".htm" in a report folder.

#include <string>

#include "analysis/type1_study.h"
#include "core/date_time.h"
#include "core/text.h"
#include "reports/html_list.h"

namespace mv {

class TDatasetSPC;

// "rep_type1_20240131_0915.htm" for a report made at that minute.
std::string Type1ReportFileName(TDateTime created);

struct Type1ReportInput {
  const TDatasetSPC* dataset = nullptr;
  int parameter = 0;  // position
  int block = 0;      // position
  const Type1Study* study = nullptr;  // computed
  Lang lang = Lang::Ru;
  TDateTime created = 0;
};

// The whole document.
THTMLList BuildType1Report(const Type1ReportInput& input);

}  // namespace mv
