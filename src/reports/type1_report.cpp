#include "reports/type1_report.h"

#include <cmath>

#include "analysis/chart_texts.h"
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
  const char* count;
  const char* mean;
  const char* stdDev;
  const char* range;
  const char* toleranceWidth;
  const char* bias;
  const char* tStatistic;
  const char* tCritical;
  const char* pValue;
  const char* minTolerance;
  const char* runLines;
  const char* notComputed;
  const char* conclusion;
  const char* created;
};

constexpr Words kRu{"Исследование средства измерений (тип 1)",
                    "Источник",
                    "Процесс",
                    "Блок",
                    "Параметр",
                    "Допуск",
                    "Опорное значение",
                    "K, L",
                    "Результаты",
                    "Показатель",
                    "Значение",
                    "Число измерений n",
                    "Среднее",
                    "Стандартное отклонение s",
                    "Минимум - максимум",
                    "Ширина допуска T",
                    "Систематическая погрешность (среднее - опорное значение)",
                    "Статистика t",
                    "Критическое значение t (α = 0.05)",
                    "Уровень значимости p",
                    "Наименьший допуск для Cg и Cgk ≥ 1.33",
                    "Границы опорное значение ± 0.1·T",
                    "не рассчитан",
                    "Заключение",
                    "Отчет создан"};
constexpr Words kEn{"Type 1 Gauge Study",
                    "Data source",
                    "Process",
                    "Data block",
                    "Parameter",
                    "Interval",
                    "Reference value",
                    "K, L",
                    "Results",
                    "Figure",
                    "Value",
                    "Number of measurements n",
                    "Mean",
                    "Standard deviation s",
                    "Minimum - maximum",
                    "Tolerance width T",
                    "Bias (mean - reference value)",
                    "t statistic",
                    "Critical t (α = 0.05)",
                    "p value",
                    "Smallest tolerance for Cg and Cgk ≥ 1.33",
                    "Lines reference value ± 0.1·T",
                    "not computed",
                    "Conclusion",
                    "Report is created"};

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
  const Words& w = in.lang == Lang::En ? kEn : kRu;
  const TDatasetSPC& ds = *in.dataset;
  const Type1Study& s = *in.study;
  const TSPCParameter* param = ds.Parameter(in.parameter);
  const TSPCBlock* block = ds.Block(in.block);
  // Values a user reads or sets (the reference, the readings, the tolerance) keep the parameter's
  // decimals; the statistics get two more, so a spread below the resolution of the readings
  // still shows.
  const int decimals = param ? param->decimals : 0;
  const std::string unit = param && !param->unit.empty() ? " " + param->unit : std::string();
  const auto value = [&](double x) { return FormatFixed(x, decimals) + unit; };
  const auto measure = [&](double x) { return FormatFixed(x, decimals + 2) + unit; };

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
  FactRow(list, w.reference, value(s.settings.reference));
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
  FigureRow(list, w.count, FormatInt(s.count));
  FigureRow(list, w.mean, measure(s.mean));
  FigureRow(list, w.stdDev, measure(s.stdDev));
  FigureRow(list, w.range, value(s.minimum) + " - " + value(s.maximum));
  FigureRow(list, w.toleranceWidth, value(s.tolerance));
  FigureRow(list, w.bias, measure(s.bias));
  FigureRow(list, w.tStatistic, s.testComputed ? FormatFixed(s.t, 3) : w.notComputed);
  FigureRow(list, w.tCritical, s.testComputed ? FormatFixed(s.tCritical, 3) : w.notComputed);
  FigureRow(list, w.pValue, s.testComputed ? Type1PValueText(s.pValue) : w.notComputed);
  FigureRow(list, "Cg", s.indicesComputed ? FormatFixed(s.cg, 2) : w.notComputed);
  FigureRow(list, "Cgk", s.indicesComputed ? FormatFixed(s.cgk, 2) : w.notComputed);
  FigureRow(list, w.minTolerance, measure(s.minTolerance));
  FigureRow(list, w.runLines, value(s.runLower) + " - " + value(s.runUpper));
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
