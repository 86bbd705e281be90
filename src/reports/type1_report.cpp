/*
 * Builds the HTML document of a type 1 gauge study and the file name it is saved under.
 * BuildType1Report writes the document in a fixed order: the head with the report style sheet, a
 * fact table, a results table whose rows come from Type1FigureRows, and then the conclusion. The
 * conclusion holds the bias text, an optional warning about the count of measurements, the bold
 * verdict and the creation time. Every visible text goes through Tr in the input language and
 * through HtmlText before it is added.
 */
#include "reports/type1_report.h"

#include <cmath>

#include "analysis/chart_texts.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "reports/report_folders.h"
#include "reports/report_fonts.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// Adds one row of the two-column results table, with the label in a plain cell and the value
// centred; both are escaped here, so callers pass raw text.
void FigureRow(THTMLList& list, std::string_view label, std::string_view value) {
  list.AddLine(" <tr>");
  list.AddCell("", HtmlText(label));
  list.AddCenteredCell(HtmlText(value));
  list.AddLine(" </tr>");
}

}  // namespace

std::string Type1ReportFileName(TDateTime created) {
  // The session folder's name without its seconds: YYYYMMDD_HHNN.
  return "rep_type1_" + SessionFolderName(created).substr(0, 13) + ".htm";
}

THTMLList BuildType1Report(const Type1ReportInput& in) {
  THTMLList list;
  const Lang lang = in.lang;
  // The dataset and the study are dereferenced without a check, so both pointers must be set. An
  // out-of-range parameter or block position makes Parameter or Block return null, and the rows
  // that need them are left out.
  const TDatasetSPC& ds = *in.dataset;
  const Type1Study& s = *in.study;
  const TSPCParameter* param = ds.Parameter(in.parameter);
  const TSPCBlock* block = ds.Block(in.block);
  // Without a parameter, values get no decimals and no unit. A unit gets a leading space so it
  // follows the number, as in the reference followed by " mm".
  const int decimals = param ? param->decimals : 0;
  const std::string unit = param && !param->unit.empty() ? " " + param->unit : std::string();
  list.BeginDocument(Tr(lang, "Исследование средства измерений (тип 1)"), false);
  list.AddLine(ReportStyleSheet(TReportFonts()));
  list.EndHead();
  list.AddElement("h1", "align=\"center\" class=\"mainhdr\"", HtmlText(Tr(lang, "Исследование средства измерений (тип 1)")));

  list.BeginFactTable();
  // A dataset with an empty file name is named by DatasetDisplayName instead.
  list.AddFactRow(Tr(lang, "Источник"), ds.fileName.empty() ? DatasetDisplayName(ds) : ds.fileName);
  list.AddFactRow(Tr(lang, "Процесс"), ds.processName);
  if (block) list.AddFactRow(Tr(lang, "Блок"), block->name);
  if (param) {
    list.AddFactRow(Tr(lang, {"Параметр", "spc"}), param->name + (param->unit.empty() ? "" : ", " + param->unit));
    list.AddFactRow(Tr(lang, {"Допуск", "interval"}), param->ToleranceText(in.lang));
  }
  list.AddFactRow(Tr(lang, {"Опорное значение", "value"}), FormatFixed(s.settings.reference, decimals) + unit);
  // K is followed by a percent sign and L is shown bare; both go through FormatTrimmed with 4
  // places.
  list.AddFactRow(Tr(lang, "K, L"), FormatTrimmed(s.settings.k, 4) + " %, " + FormatTrimmed(s.settings.l, 4));
  list.EndFactTable();

  list.AddLine("");
  list.AddElement("h2", "align=\"center\" class=\"secthdr\"", HtmlText(Tr(lang, "Результаты")));
  list.AddLine("");
  list.AddLine("<table class=\"tab\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
  list.AddLine(" <tr>");
  list.AddBoldCenteredCell(Tr(lang, "Показатель"));
  list.AddBoldCenteredCell(Tr(lang, "Значение"));
  list.AddLine(" </tr>");
  for (const Type1FigureRow& row : Type1FigureRows(s, decimals, param ? param->unit : std::string(), in.lang)) {
    FigureRow(list, row.label, row.value);
  }
  list.AddLine("</table>");

  list.AddLine("");
  list.AddElement("h2", "align=\"center\" class=\"secthdr\"", HtmlText(Tr(lang, "Заключение")));
  list.AddParagraph("class=\"text\"", HtmlText(Type1BiasText(s, in.lang)));
  // The warning paragraph appears only when Type1CountWarning returns text.
  const std::string warning = Type1CountWarning(s, in.lang);
  if (!warning.empty()) list.AddParagraph("class=\"text\"", HtmlText(warning));
  list.AddParagraph("class=\"text\"", HtmlBold(HtmlText(Type1VerdictText(s, in.lang))));
  list.AddParagraph("class=\"small\" style=\"margin-top:30\"",
                    HtmlText(std::string(Tr(lang, "Отчет создан")) + " " + DateTimeText(in.created)));
  list.EndDocument();
  return list;
}

}  // namespace mv
