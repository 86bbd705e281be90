// The linearity study's report sections: the table of the parts' measurements with their means
// and biases, then the counts in the form of the study's standard and the report's language.

#include <algorithm>
#include <string>

#include "core/numbers.h"
#include "core/text.h"
#include "msa/linearity_study.h"
#include "msa/msa_inspection.h"
#include "msa/msa_report.h"
#include "msa/msa_tables.h"

namespace mv::msa {
namespace {

using TL = TMSAInspection_Linearity;

const char* Pick(Lang lang, const char* ru, const char* en) { return lang == Lang::En ? en : ru; }

constexpr const char* kTable = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";

// The common figures of the results (the results themselves own a copy of the study and are
// not copied), for the study information with the result text in the report's language.
class ShownResults final : public MsaStudyResults {
 public:
  explicit ShownResults(const MsaStudyResults& r) : MsaStudyResults(r) {}
  void WriteJson(JsonWriter&) const override {}
  void WriteReport(THTMLList&, const MsaReportContext&) const override {}
};

// The study's long result text in English (the study keeps its Russian one).
std::string ResultTextEnglish(const TL& lin) {
  const int c = lin.ResultCode();
  if (c != 3 && c != 5) return std::string(ResultTextEn(c));
  std::string s = c == 3 ? "Linearity of the measurement system is acceptable"
                         : "The measurement system has a linearity problem";
  if (lin.evCode == 4 || lin.evCode == 5) {
    s += lin.evCode == 4 ? ". Repeatability is marginally acceptable" : ". Repeatability is unacceptable";
    s += " (" + FormatTrimmed(lin.pctEV, 1) + "%)";
  }
  return s;
}

}  // namespace

void LinearityResults::WriteReport(THTMLList& html, const MsaReportContext& ctx) const {
  const Lang L = ctx.lang;
  const auto& lin = static_cast<const TL&>(*study);
  // Every part is listed, inactive ones included; parts of unequal size leave their missing
  // trials blank.
  std::size_t trials = 0;
  for (const MsaPart& p : lin.parts) trials = std::max(trials, p.values.size());
  ShownResults shown(*this);
  if (L == Lang::En) shown.longText = ResultTextEnglish(lin);
  WriteMsaStudyInformation(html, ctx, lin, shown, {partCount, 1, computed ? m : static_cast<int>(trials)});

  html.AddElement("h2", "", Pick(L, "Результаты измерений образцов и расчеты", "Linearity Study Data"));
  html.AddLine(kTable);
  html.AddLine("  <tr>");
  html.AddBoldCenteredCell(Pick(L, "Попытка", "Trials"), "rowspan=\"2\"");
  html.AddBoldCenteredCell(Pick(L, "Образцы", "Parts"), "colspan=\"" + std::to_string(std::max(partCount, 1)) + "\"");
  html.AddLine("  </tr>");
  html.AddLine("  <tr>");
  for (int k = 1; k <= partCount; ++k) html.AddBoldCenteredCell(std::to_string(k));
  html.AddLine("  </tr>");
  const int d2 = decimals + 2;
  html.AddLine("  <tr>");
  html.AddCell("", Pick(L, "X ист.", "Reference Value"));
  for (const LinearityPartResult& p : parts) html.AddCenteredCell(HtmlBold(FormatTrimmed(p.reference, d2)));
  html.AddLine("  </tr>");
  for (std::size_t t = 0; t < trials; ++t) {
    html.AddLine("  <tr>");
    html.AddCenteredCell(std::to_string(t + 1));
    for (const MsaPart& p : lin.parts) {
      html.AddCenteredCell(t < p.values.size() ? FormatFixed(p.values[t], decimals) : std::string());
    }
    html.AddLine("  </tr>");
  }
  html.AddLine("  <tr>");
  html.AddCell("", Pick(L, "Среднее значение", "Average"));
  for (const LinearityPartResult& p : parts) html.AddCenteredCell(FormatTrimmed(p.series.mean, d2));
  html.AddLine("  </tr>");
  html.AddLine("  <tr>");
  html.AddCell("", Pick(L, "Смещение", "Avg.Bias"));
  for (const LinearityPartResult& p : parts) html.AddCenteredCell(FormatTrimmed(p.series.bias, d2));
  html.AddLine("  </tr>");
  html.AddLine("</table>");
  if (!ctx.pictures.empty()) {
    html.AddElement("h2", "",
                    Pick(L, "График линейности смещения измерительного процесса", "Linearity Study – Graphical Analysis"));
    for (const std::string& picture : ctx.pictures) html.AddCenteredParagraph(HtmlImagePx(picture, 0, 0));
  }

  html.AddElement("h2", "", Pick(L, "Расчеты", "Counts"));
  if (!computed) {
    html.AddParagraph("", Pick(L, "Недостаточно данных для проверки линейности", "Not enouth data for counting"));
    return;
  }
  html.AddLine(kTable);
  if (standard == MsaStandard::Gost) {
    const bool tol = Flag(TL::kHasTolerance);
    const std::string none = Pick(L, "Не вычисляется из-за отсутствия допуска", "Not counted: no specification defined");
    MsaFactRow(html, Pick(L, "Коэффициент корреляции", "Correlation coefficient"), FormatTrimmed(rSquared, 4));
    MsaFactRow(html, Pick(L, "Линейность (абсолютная)", "Linearity (absolute)"),
               tol ? FormatTrimmed(absLinearity, d2) : none);
    MsaFactRow(html, Pick(L, "Линейность (относительная)", "Linearity (relative)"),
               tol ? FormatTrimmed(pctLinearity, 2) + " %" : none);
  } else {
    const bool band = Flag(TL::kBandHoldsZero);
    MsaFactRow(html, Pick(L, "Линия наилучшего приближения (регрессия)", "Nearest Line Formula"), equation);
    MsaFactRow(html, Pick(L, "\"Смещение=0\" в дов.интервале регрессии", "\"Bias=0\" line is in confidence bounds"),
               band ? Pick(L, "Да", "Yes") : Pick(L, "Нет", "No"));
    MsaFactRow(html, Pick(L, "Гипотеза \"Наклон=0\"", "Hypothesis \"Slope=0\""), HypothesisText(true, L));
    MsaFactRow(html, Pick(L, "Гипотеза \"Пересечение=0\"", "Hypothesis \"Intercept=0\""), HypothesisText(false, L));
    MsaFactRow(html, Pick(L, "Линейная связь", "Linear model"), LinearModelText(L));
    MsaFactRow(html, Pick(L, "Станд.отклонение сходимости", "EV sigma"), FormatTrimmed(s, 4));
    MsaFactRow(html,
               L == Lang::En ? "Total Variation (TV):<br>approach to determine - " + HtmlText(approachDescriptionEn)
                             : "Полная изменчивость (TV):<br>подход к расчету - " + HtmlText(approachDescription),
               FormatTrimmed(usedTV, 4));
    MsaFactRow(html, Pick(L, "Сходимость (%EV)", "%EV"), EvText(L));
  }
  html.AddLine("</table>");
}

}  // namespace mv::msa
