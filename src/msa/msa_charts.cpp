/*
 * Turns a chart request into a chart model or into the chart area's fallback text. The study's
 * kind must list the chart, and the study must downcast to the subclass that the chart's builder
 * takes. If either check fails, the result is the no-chart text rather than an error.
 * WriteMsaChartJson writes "study" and "chart" first, then either the built model or "areaText",
 * and closes the object once on every path. MsaChartConclusionText runs the same builders on a
 * fixed large area and keeps only their conclusion. MsaChartPrintTextsOf reads the print flags and
 * texts from the options and expands their metasymbols.
 */
#include "msa/msa_charts.h"

#include <algorithm>

#include "core/json_writer.h"
#include "msa/attribute_chart.h"
#include "msa/bias_chart.h"
#include "msa/calibre_chart.h"
#include "msa/grr_charts.h"
#include "msa/linearity_chart.h"
#include "msa/msa_inspection.h"
#include "msa/msa_tables.h"
#include "reports/metasymbols.h"

namespace mv::msa {

// A chart belongs to a study when it appears in the list that MsaChartsOfStudyKind gives for the
// study's kind number.
bool StudyHasChart(const TMSAInspection& study, MsaChartKind kind) {
  const auto charts = MsaChartsOfStudyKind(static_cast<int>(study.kind));
  return std::find(charts.begin(), charts.end(), kind) != charts.end();
}

void WriteMsaChartJson(JsonWriter& w, const TDatasetMSA& dataset, const TMSAInspection& study, int studyNumber,
                       MsaChartKind kind, const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  w.BeginObject();
  w.Field("study", studyNumber);
  w.Field("chart", MsaChartWord(kind));
  // A chart the study's kind lacks gets only the area text, after "study" and "chart".
  if (!StudyHasChart(study, kind)) {
    w.Field("areaText", MsaNoChartText(lang));
    w.EndObject();
    return;
  }
  switch (kind) {
    case MsaChartKind::Average:
    case MsaChartKind::Range:
    case MsaChartKind::Histogram: {
      // The three GRR charts share one builder, which receives `kind` to choose between them.
      const auto* grr = dynamic_cast<const TMSAInspection_GRR*>(&study);
      // A study whose object is not a GRR study falls through to the fallback text after the
      // switch.
      if (!grr) break;
      WriteChartJson(w, BuildGrrChart(dataset, *grr, kind, options, lang, areaWidth, areaHeight));
      w.EndObject();
      return;
    }
    case MsaChartKind::Bias:
      if (const auto* bias = dynamic_cast<const TMSAInspection_Bias*>(&study)) {
        WriteChartJson(w, BuildBiasChart(dataset, *bias, options, lang, areaWidth, areaHeight));
        w.EndObject();
        return;
      }
      break;
    case MsaChartKind::Linearity:
      if (const auto* linearity = dynamic_cast<const TMSAInspection_Linearity*>(&study)) {
        WriteChartJson(w, BuildLinearityChart(dataset, *linearity, options, lang, areaWidth, areaHeight));
        w.EndObject();
        return;
      }
      break;
    case MsaChartKind::Calibre:
      if (const auto* calibre = dynamic_cast<const TMSAInspection_Calibr*>(&study)) {
        WriteChartJson(w, BuildCalibreChart(dataset, *calibre, options, lang, areaWidth, areaHeight));
        w.EndObject();
        return;
      }
      break;
    case MsaChartKind::Attribute:
      if (const auto* range = dynamic_cast<const TMSAInspection_Range*>(&study)) {
        WriteChartJson(w, BuildAttributeChart(dataset, *range, options, lang, areaWidth, areaHeight));
        w.EndObject();
        return;
      }
      break;
  }
  // Reached only when the downcast failed, that is, when the study's class does not match the
  // chart kind.
  w.Field("areaText", MsaNoChartText(lang));
  w.EndObject();
}

namespace {

// Puts CR LF between lines but not before the first or after the last: {"a", "b"} gives "a\r\nb",
// and an empty vector gives "".
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\r\n") + line;
  return text;
}

}  // namespace

std::string MsaChartConclusionText(const TDatasetMSA& dataset, const TMSAInspection& study, MsaChartKind kind,
                                   const MsaChartOptions& options, Lang lang) {
  // The same membership check as in WriteMsaChartJson, so a chart the study's kind lacks copies
  // "".
  if (!StudyHasChart(study, kind)) return {};
  // The text is copied whatever room a chart area has: a tall area, so that no rule leaves it out.
  constexpr int kWidth = 1600;
  constexpr int kHeight = 4000;
  switch (kind) {
    case MsaChartKind::Average:
    case MsaChartKind::Range:
    case MsaChartKind::Histogram:
      if (const auto* grr = dynamic_cast<const TMSAInspection_GRR*>(&study)) {
        return BuildGrrChart(dataset, *grr, kind, options, lang, kWidth, kHeight).conclusionText;
      }
      break;
    case MsaChartKind::Bias:
      if (const auto* bias = dynamic_cast<const TMSAInspection_Bias*>(&study)) {
        // The bias chart writes no conclusion of its own: its bias line stands for one.
        const BiasChart chart = BuildBiasChart(dataset, *bias, options, lang, kWidth, kHeight);
        // The bias line is returned only when a chart was actually built (no area text). Otherwise
        // the result is "", so the no-chart text is never copied as a conclusion.
        return chart.areaText.empty() ? chart.biasText : std::string();
      }
      break;
    case MsaChartKind::Linearity:
      if (const auto* linearity = dynamic_cast<const TMSAInspection_Linearity*>(&study)) {
        return Joined(BuildLinearityChart(dataset, *linearity, options, lang, kWidth, kHeight).conclusion);
      }
      break;
    case MsaChartKind::Calibre:
      if (const auto* calibre = dynamic_cast<const TMSAInspection_Calibr*>(&study)) {
        return Joined(BuildCalibreChart(dataset, *calibre, options, lang, kWidth, kHeight).conclusion);
      }
      break;
    case MsaChartKind::Attribute:
      if (const auto* range = dynamic_cast<const TMSAInspection_Range*>(&study)) {
        return Joined(BuildAttributeChart(dataset, *range, options, lang, kWidth, kHeight).conclusion);
      }
      break;
  }
  return {};
}

MsaChartPrintTexts MsaChartPrintTextsOf(const MsaChartOptions& options, std::string_view fileName,
                                        std::string_view studyName) {
  MsaChartPrintTexts t;
  // The conclusion flag is copied before either substitution, so it is set even when `ok` ends up
  // false.
  t.conclusion = options.Flag(MsaFlag::PrintConclusion);
  if (options.Flag(MsaFlag::PrintHeader)) {
    t.header = options.PrintHeaderText();
    // SubstituteMsaText expands the text in place. If it fails, the return happens before the
    // caption is handled, so the caption stays empty.
    if (!SubstituteMsaText(fileName, t.header, studyName)) {
      t.ok = false;
      return t;
    }
  }
  if (options.Flag(MsaFlag::PrintCaption)) {
    t.caption = options.PrintCaptionText();
    // Only the caption's result can still clear `ok`, because a failed header has already
    // returned. A flag that is off leaves its text empty.
    t.ok = SubstituteMsaText(fileName, t.caption, studyName);
  }
  return t;
}

}  // namespace mv::msa
