// The bias study's report sections: the measurements of the part and the counts, in the form of
// the study's standard and the report's language.

#include <string>

#include "core/numbers.h"
#include "msa/bias_study.h"
#include "msa/msa_inspection.h"
#include "msa/msa_report.h"

namespace mv::msa {
namespace {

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

}  // namespace

void BiasResults::WriteReport(THTMLList& html, const MsaReportContext& ctx) const {
  const Lang L = ctx.lang;
  const auto& bias = static_cast<const TMSAInspection_Bias&>(*study);
  ShownResults shown(*this);
  if (L == Lang::En) shown.longText = BiasResultText(code, true, L);
  WriteMsaStudyInformation(html, ctx, bias, shown, {1, 1, count});
  const std::string unitTail = units.empty() ? std::string() : " " + HtmlText(units);
  if (standard == MsaStandard::Gost) {
    html.AddParagraph("", std::string(Pick(L, "Предполагаемое истинное значение измеряемого параметра X ист.= ",
                                           "Reference value of the characteristic X ref = ")) +
                              HtmlBold(FormatTrimmed(reference, decimals + 2) + unitTail));
  }

  html.AddElement("h2", "", Pick(L, "Результаты измерений образца", "Bias Study Data"));
  html.AddLine(kTable);
  html.AddLine("  <tr>");
  for (int k = 0; k < 2; ++k) {
    html.AddBoldCenteredCell(Pick(L, "Попытка", "Trials"));
    html.AddBoldCenteredCell(Pick(L, "Результат", "Value"));
  }
  html.AddLine("  </tr>");
  const int half = (count + 1) / 2;
  for (int i = 0; i < half; ++i) {
    html.AddLine("  <tr>");
    for (const int trial : {i, i + half}) {
      const bool present = trial < count;
      html.AddCenteredCell(present ? std::to_string(trial + 1) : std::string());
      html.AddCenteredCell(present ? FormatFixed(bias.part.values[static_cast<std::size_t>(trial)], decimals)
                                   : std::string());
    }
    html.AddLine("  </tr>");
  }
  html.AddLine("</table>");
  for (const std::string& picture : ctx.pictures) html.AddCenteredParagraph(HtmlImagePx(picture, 0, 0));

  html.AddElement("h2", "", Pick(L, "Расчеты", "Counts"));
  if (!computed) {
    for (const std::string& m : messages) html.AddParagraph("", HtmlText(m));
    return;
  }
  const int d = decimals + 3;
  html.AddLine(kTable);
  if (standard == MsaStandard::Gost) {
    MsaFactRow(html, Pick(L, "Среднее результатов измерений", "Average"),
               FormatTrimmed(series.mean, d) + (units.empty() ? "" : " " + units));
    MsaFactRow(html, Pick(L, "Смещение (абсолютное)", "Bias (absolute)"),
               FormatTrimmed(series.bias, d) + (units.empty() ? "" : " " + units));
    MsaFactRow(html, Pick(L, "Смещение (относительное)", "Bias (relative)"), RelativeBiasText(L));
  } else {
    MsaFactRow(html, Pick(L, "Опорное значение", "Reference Value"), FormatTrimmed(reference, d));
    MsaFactRow(html, Pick(L, "Среднее значение", "Average"), FormatTrimmed(series.mean, d));
    MsaFactRow(html, Pick(L, "Смещение", "Bias"), FormatTrimmed(series.bias, d));
    MsaFactRow(html, Pick(L, "Ст.отклонение Sigma r (сходимость)", "Standard Deviation, Sigma r"),
               FormatTrimmed(sigmaR, d));
    MsaFactRow(html, Pick(L, "Ст.отклонение Sigma b (смещение)", "Standard Error of Mean, Sigma b"),
               FormatTrimmed(sigmaB, d));
    MsaFactRow(html,
               L == Lang::En ? "Total Variation (TV): " + HtmlText(approachDescriptionEn)
                             : "Полная изменчивость (TV):" + HtmlText(approachDescription),
               FormatFixed(usedTV, 3));
    MsaFactRow(html, Pick(L, "Сходимость (%EV)", "Repeatability (%EV)"), EvText(L));
    MsaFactRow(html, Pick(L, "t-статистика", "t statistic"), FormatFixed(t, 2));
    MsaFactRow(html, Pick(L, "Критическое значение t", "Significant t value"), FormatFixed(tCrit, 4));
    MsaFactRow(html, Pick(L, "Доверительный интервал смещения", "95% Confidence Interval of the Bias"),
               IntervalText(L));
  }
  html.AddLine("</table>");
}

}  // namespace mv::msa
