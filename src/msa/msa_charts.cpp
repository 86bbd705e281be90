#include "msa/msa_charts.h"

#include <algorithm>

#include "core/json_writer.h"
#include "msa/grr_charts.h"
#include "msa/msa_inspection.h"
#include "msa/msa_tables.h"
#include "reports/metasymbols.h"

namespace mv::msa {

bool StudyHasChart(const TMSAInspection& study, MsaChartKind kind) {
  const auto charts = MsaChartsOfStudyKind(static_cast<int>(study.kind));
  return std::find(charts.begin(), charts.end(), kind) != charts.end();
}

void WriteMsaChartJson(JsonWriter& w, const TDatasetMSA& dataset, const TMSAInspection& study, int studyNumber,
                       MsaChartKind kind, const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  w.BeginObject();
  w.Field("study", studyNumber);
  w.Field("chart", MsaChartWord(kind));
  if (!StudyHasChart(study, kind)) {
    w.Field("areaText", kMsaNoChartText);
    w.EndObject();
    return;
  }
  switch (kind) {
    case MsaChartKind::Average:
    case MsaChartKind::Range:
    case MsaChartKind::Histogram: {
      const auto* grr = dynamic_cast<const TMSAInspection_GRR*>(&study);
      if (!grr) break;
      WriteChartJson(w, BuildGrrChart(dataset, *grr, kind, options, lang, areaWidth, areaHeight));
      w.EndObject();
      return;
    }
    // The charts of the other kinds come here, one case each: build the kind's model from its
    // study class and write it with its WriteChartJson overload.
    case MsaChartKind::Bias:       // bias study: BuildBiasChart
    case MsaChartKind::Linearity:  // linearity study: BuildLinearityChart
    case MsaChartKind::Calibre:    // calibre study: BuildCalibreChart
    case MsaChartKind::Attribute:  // hypothesis-test study: BuildAttributeChart
      break;
  }
  w.Field("areaText", kMsaNoChartText);
  w.EndObject();
}

MsaChartPrintTexts MsaChartPrintTextsOf(const MsaChartOptions& options, std::string_view fileName,
                                        std::string_view studyName) {
  MsaChartPrintTexts t;
  t.conclusion = options.Flag(MsaFlag::PrintConclusion);
  if (options.Flag(MsaFlag::PrintHeader)) {
    t.header = options.PrintHeaderText();
    if (!SubstituteMsaText(fileName, t.header, studyName)) {
      t.ok = false;
      return t;
    }
  }
  if (options.Flag(MsaFlag::PrintCaption)) {
    t.caption = options.PrintCaptionText();
    t.ok = SubstituteMsaText(fileName, t.caption, studyName);
  }
  return t;
}

}  // namespace mv::msa
