// The bias study's report sections: the measurements of the part and the counts, in the form of
// the study's standard and the report's language.

#include <string>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/bias_study.h"
#include "msa/msa_inspection.h"
#include "msa/msa_report.h"

namespace mv::msa {
// Writes the study information, the GOST reference line, the measurement table, the pictures and
// the calculations. A study that did not compute shows only its messages under the calculations.
void BiasResults::WriteReport(THTMLList& html, const MsaReportContext& ctx) const {
  const Lang L = ctx.lang;
  const auto& bias = static_cast<const TMSAInspection_Bias&>(*study);
  MsaShownResults shown(*this);
  // Only the English report replaces the long text; the Russian report keeps the text set when
  // computing.
  if (L == Lang::En) shown.longText = BiasResultText(code, true, L);
  WriteMsaStudyInformation(html, ctx, bias, shown, {1, 1, count});
  const std::string unitTail = units.empty() ? std::string() : " " + HtmlText(units);
  if (standard == MsaStandard::Gost) {
    html.AddParagraph("", std::string(Tr(L, "Предполагаемое истинное значение измеряемого параметра X ист.= ")) +
                              HtmlBold(FormatTrimmed(reference, decimals + 2) + unitTail));
  }

  html.AddElement("h2", "", Tr(L, "Результаты измерений образца"));
  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  for (int k = 0; k < 2; ++k) {
    html.AddBoldCenteredCell(Tr(L, "Попытка"));
    html.AddBoldCenteredCell(Tr(L, "Результат"));
  }
  html.AddLine("  </tr>");
  // The trials run in two column pairs, the first half down the left and the rest down the right.
  // With 11 trials, half is 6: the rows pair trial 1 with 7 up to 6 with 12, and the missing 12th
  // leaves blank cells.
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

  html.AddElement("h2", "", Tr(L, "Расчеты"));
  if (!computed) {
    for (const std::string& m : messages) html.AddParagraph("", HtmlText(m));
    return;
  }
  // Figures use three decimals more than the values.
  const int d = decimals + 3;
  html.AddLine(kMsaTable);
  // GOST shows the mean, the absolute bias with units and the relative bias. The manual form lists
  // the reference, the sigmas, TV with its approach, %EV, the t test and the interval.
  if (standard == MsaStandard::Gost) {
    MsaFactRow(html, Tr(L, "Среднее результатов измерений"),
               FormatTrimmed(series.mean, d) + (units.empty() ? "" : " " + units));
    MsaFactRow(html, Tr(L, "Смещение (абсолютное)"),
               FormatTrimmed(series.bias, d) + (units.empty() ? "" : " " + units));
    MsaFactRow(html, Tr(L, "Смещение (относительное)"), RelativeBiasText(L));
  } else {
    MsaFactRow(html, Tr(L, "Опорное значение"), FormatTrimmed(reference, d));
    MsaFactRow(html, Tr(L, "Среднее значение"), FormatTrimmed(series.mean, d));
    MsaFactRow(html, Tr(L, "Смещение"), FormatTrimmed(series.bias, d));
    MsaFactRow(html, Tr(L, "Ст.отклонение Sigma r (сходимость)"),
               FormatTrimmed(sigmaR, d));
    MsaFactRow(html, Tr(L, "Ст.отклонение Sigma b (смещение)"),
               FormatTrimmed(sigmaB, d));
    MsaFactRow(html,
               L == Lang::En ? "Total Variation (TV): " + HtmlText(approachDescriptionEn)
                             : "Полная изменчивость (TV):" + HtmlText(approachDescription),
               FormatFixed(usedTV, 3));
    MsaFactRow(html, Tr(L, "Сходимость (%EV)"), EvText(L));
    MsaFactRow(html, Tr(L, "t-статистика"), FormatFixed(t, 2));
    MsaFactRow(html, Tr(L, "Критическое значение t"), FormatFixed(tCrit, 4));
    MsaFactRow(html, Tr(L, "Доверительный интервал смещения"),
               IntervalText(L));
  }
  html.AddLine("</table>");
}

}  // namespace mv::msa
