// The linearity study's report sections: the table of the parts' measurements with their means
// and biases, then the counts in the form of the study's standard and the report's language.

#include <algorithm>
#include <string>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "core/text.h"
#include "msa/linearity_study.h"
#include "msa/msa_inspection.h"
#include "msa/msa_report.h"
#include "msa/msa_tables.h"

namespace mv::msa {
namespace {

using TL = TMSAInspection_Linearity;

}  // namespace

void LinearityResults::WriteReport(THTMLList& html, const MsaReportContext& ctx) const {
  const Lang L = ctx.lang;
  // study holds the clone that ComputeLinearity stores in the results; it is read here as the
  // linearity study.
  const auto& lin = static_cast<const TL&>(*study);
  // Every part is listed, inactive ones included; parts of unequal size leave their missing
  // trials blank.
  std::size_t trials = 0;
  // The table's row count is the largest number of values of any part, inactive parts included. A
  // part with fewer values gets blank cells at the bottom.
  for (const MsaPart& p : lin.parts) trials = std::max(trials, p.values.size());
  MsaShownResults shown(*this);
  // In English the long verdict is rebuilt in that language; otherwise the Russian text stored at
  // computation time is kept.
  if (L == Lang::En) shown.longText = LinearityResultText(lin, true, L);
  // The last figure is the number of trials: m of the computation when it ran, else the table's
  // row count.
  WriteMsaStudyInformation(html, ctx, lin, shown, {partCount, 1, computed ? m : static_cast<int>(trials)});

  html.AddElement("h2", "", Tr(L, "Результаты измерений образцов и расчеты"));
  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  html.AddBoldCenteredCell(Tr(L, "Попытка"), "rowspan=\"2\"");
  // The colspan is at least 1, so a study without parts still gets a well-formed header.
  html.AddBoldCenteredCell(Tr(L, "Образцы"), "colspan=\"" + std::to_string(std::max(partCount, 1)) + "\"");
  html.AddLine("  </tr>");
  html.AddLine("  <tr>");
  for (int k = 1; k <= partCount; ++k) html.AddBoldCenteredCell(std::to_string(k));
  html.AddLine("  </tr>");
  // References, means and biases are shown with two more decimals than the measured values, which
  // use decimals as they stand.
  const int d2 = decimals + 2;
  html.AddLine("  <tr>");
  html.AddCell("", Tr(L, "X ист."));
  // The result rows follow the study's part order, so these columns line up with the value columns
  // written below from lin.parts.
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
  html.AddCell("", Tr(L, "Среднее значение"));
  for (const LinearityPartResult& p : parts) html.AddCenteredCell(FormatTrimmed(p.series.mean, d2));
  html.AddLine("  </tr>");
  html.AddLine("  <tr>");
  html.AddCell("", Tr(L, {"Смещение", "average"}));
  for (const LinearityPartResult& p : parts) html.AddCenteredCell(FormatTrimmed(p.series.bias, d2));
  html.AddLine("  </tr>");
  html.AddLine("</table>");
  // The chart section appears only when the caller passes rendered pictures; each picture goes in
  // its own centred paragraph.
  if (!ctx.pictures.empty()) {
    html.AddElement("h2", "",
                    Tr(L, "График линейности смещения измерительного процесса"));
    for (const std::string& picture : ctx.pictures) html.AddCenteredParagraph(HtmlImagePx(picture, 0, 0));
  }

  html.AddElement("h2", "", Tr(L, "Расчеты"));
  // Without a computation, the section holds only the no-data sentence, and the facts table is
  // never opened.
  if (!computed) {
    html.AddParagraph("", Tr(L, "Недостаточно данных для проверки линейности"));
    return;
  }
  html.AddLine(kMsaTable);
  // The GOST form shows rSquared to 4 decimals, plus the linearity against the tolerance when
  // there is one. The MSA form lists the regression, the band, both t tests, the linear model,
  // repeatability, TV and %EV.
  if (standard == MsaStandard::Gost) {
    const bool tol = Flag(TL::kHasTolerance);
    const std::string none = Tr(L, "Не вычисляется из-за отсутствия допуска");
    MsaFactRow(html, Tr(L, "Коэффициент корреляции"), FormatTrimmed(rSquared, 4));
    MsaFactRow(html, Tr(L, "Линейность (абсолютная)"),
               tol ? FormatTrimmed(absLinearity, d2) : none);
    MsaFactRow(html, Tr(L, "Линейность (относительная)"),
               tol ? FormatTrimmed(pctLinearity, 2) + " %" : none);
  } else {
    const bool band = Flag(TL::kBandHoldsZero);
    MsaFactRow(html, Tr(L, "Линия наилучшего приближения (регрессия)"), equation);
    MsaFactRow(html, Tr(L, "\"Смещение=0\" в дов.интервале регрессии"),
               band ? Tr(L, "Да") : Tr(L, "Нет"));
    MsaFactRow(html, Tr(L, "Гипотеза \"Наклон=0\""), HypothesisText(true, L));
    MsaFactRow(html, Tr(L, "Гипотеза \"Пересечение=0\""), HypothesisText(false, L));
    MsaFactRow(html, Tr(L, "Линейная связь"), LinearModelText(L));
    MsaFactRow(html, Tr(L, "Станд.отклонение сходимости"), FormatTrimmed(s, 4));
    // This label is composed here, not through Tr, because it embeds the approach description of
    // the matching language after a line break.
    MsaFactRow(html,
               L == Lang::En ? "Total Variation (TV):<br>approach to determine - " + HtmlText(approachDescriptionEn)
                             : "Полная изменчивость (TV):<br>подход к расчету - " + HtmlText(approachDescription),
               FormatTrimmed(usedTV, 4));
    MsaFactRow(html, Tr(L, {"Сходимость (%EV)", "short"}), EvText(L));
  }
  html.AddLine("</table>");
}

}  // namespace mv::msa
