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

struct Words {
  const char* title;
  const char* source;
  const char* process;
  const char* block;
  const char* parameter;
  const char* tolerance;
  const char* reference;
  const char* conventions;
  const char* figures;
  const char* figure;
  const char* value;
  const char* conclusion;
  const char* created;
};

Words WordsOf(Lang lang) {
  return {Tr(lang, "Исследование средства измерений (тип 1)"),
          Tr(lang, "Источник"),
          Tr(lang, "Процесс"),
          Tr(lang, "Блок"),
          Tr(lang, {"Параметр", "type1"}),
          Tr(lang, {"Допуск", "type1"}),
          Tr(lang, {"Опорное значение", "type1"}),
          Tr(lang, "K, L"),
          Tr(lang, "Результаты"),
          Tr(lang, "Показатель"),
          Tr(lang, "Значение"),
          Tr(lang, "Заключение"),
          Tr(lang, "Отчет создан")};
}

void FactRow(THTMLList& list, std::string_view label, std::string_view value) {
  if (value.empty()) return;
  list.AddLine(" <tr>");
  list.AddCell("", HtmlText(label));
  list.AddCell("", HtmlText(value));
  list.AddLine(" </tr>");
}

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
  const Words w = WordsOf(in.lang);
  const TDatasetSPC& ds = *in.dataset;
  const Type1Study& s = *in.study;
  const TSPCParameter* param = ds.Parameter(in.parameter);
  const TSPCBlock* block = ds.Block(in.block);
  const int decimals = param ? param->decimals : 0;
  const std::string unit = param && !param->unit.empty() ? " " + param->unit : std::string();
  list.BeginDocument(w.title, false);
  list.AddLine(ReportStyleSheet(TReportFonts()));
  list.EndHead();
  list.AddElement("h1", "align=\"center\" class=\"mainhdr\"", HtmlText(w.title));

  list.AddLine("<table class=\"text\" border=\"0\" width=\"100%\">");
  list.AddLine(" <colgroup>");
  list.AddLine("   <col width=\"180px\" style=\"font-weight:bold\">");
  list.AddLine("   <col >");
  list.AddLine(" </colgroup>");
  list.AddLine(" <tbody style=\"vertical-align:top\">");
  FactRow(list, w.source, ds.fileName.empty() ? DatasetDisplayName(ds) : ds.fileName);
  FactRow(list, w.process, ds.processName);
  if (block) FactRow(list, w.block, block->name);
  if (param) {
    FactRow(list, w.parameter, param->name + (param->unit.empty() ? "" : ", " + param->unit));
    FactRow(list, w.tolerance, param->ToleranceText(in.lang));
  }
  FactRow(list, w.reference, FormatFixed(s.settings.reference, decimals) + unit);
  FactRow(list, w.conventions, FormatTrimmed(s.settings.k, 4) + " %, " + FormatTrimmed(s.settings.l, 4));
  list.AddLine(" </tbody>");
  list.AddLine("</table>");

  list.AddLine("");
  list.AddElement("h2", "align=\"center\" class=\"secthdr\"", HtmlText(w.figures));
  list.AddLine("");
  list.AddLine("<table class=\"tab\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
  list.AddLine(" <tr>");
  list.AddBoldCenteredCell(w.figure);
  list.AddBoldCenteredCell(w.value);
  list.AddLine(" </tr>");
  for (const Type1FigureRow& row : Type1FigureRows(s, decimals, param ? param->unit : std::string(), in.lang)) {
    FigureRow(list, row.label, row.value);
  }
  list.AddLine("</table>");

  list.AddLine("");
  list.AddElement("h2", "align=\"center\" class=\"secthdr\"", HtmlText(w.conclusion));
  list.AddParagraph("class=\"text\"", HtmlText(Type1BiasText(s, in.lang)));
  const std::string warning = Type1CountWarning(s, in.lang);
  if (!warning.empty()) list.AddParagraph("class=\"text\"", HtmlText(warning));
  list.AddParagraph("class=\"text\"", HtmlBold(HtmlText(Type1VerdictText(s, in.lang))));
  list.AddParagraph("class=\"small\" style=\"margin-top:30\"",
                    HtmlText(std::string(w.created) + " " + DateTimeText(in.created)));
  list.EndDocument();
  return list;
}

}  // namespace mv
