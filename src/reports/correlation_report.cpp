#include "reports/correlation_report.h"

#include "analysis/chart_texts.h"
#include "core/numbers.h"
#include "reports/report_folders.h"
#include "reports/report_fonts.h"
#include "spc/dataset_spc.h"
#include "spc/sample_filter.h"

namespace mv {
namespace {

struct Words {
  const char* title;
  const char* source;
  const char* process;
  const char* comment;
  const char* block;
  const char* samples;
  const char* points;
  const char* inactive;
  const char* filter;
  const char* critical;
  const char* automatic;
  const char* creator;
  const char* matrix;
  const char* parameter;
  const char* tolerance;
  const char* created;
};

constexpr Words kRu{"Отчет о корреляции", "Источник", "Процесс", "Комментарий", "Блок", "выборки ",
                    "Количество точек", "  (неактивных - ", "Фильтр", "Крит.коэффициент", "  (авто)",
                    "Составитель отчета", "Корреляционная матрица", "Параметр", "Допуск", "Отчет создан"};
constexpr Words kEn{"Correlation Report", "Data source", "Process", "Comment for process", "Data block", "samples ",
                    "Number of points", "  (inactive - ", "Filter", "Critical coefficient", "  (auto)",
                    "Report created by", "Correlation matrix", "Parameter", "Interval", "Report is created"};

std::string BlocksText(const TDatasetSPC& ds, const SampleSelection& selection, const Words& w) {
  std::string text;
  for (const int b : selection.blocks) {
    const TSPCBlock* block = ds.Block(b);
    if (!block) continue;
    if (!text.empty()) text += ", ";
    text += block->name;
  }
  if (!selection.wholeBlocks && selection.blocks.size() == 1) {
    text += std::string(", ") + w.samples + FormatInt(selection.from);
    if (selection.to != selection.from) text += "-" + FormatInt(selection.to);
  }
  return text;
}

void FactRow(THTMLList& list, std::string_view label, std::string_view value) {
  if (value.empty()) return;
  list.AddLine(" <tr>");
  list.AddCell("", HtmlText(label));
  list.AddCell("", HtmlText(value));
  list.AddLine(" </tr>");
}

std::string HexColour(std::uint32_t rgb) { return "#" + HexUpper(rgb, 6); }

}  // namespace

std::string CorrelationReportFileName(TDateTime created) {
  // The session folder's name without its seconds: YYYYMMDD_HHNN.
  return "rep_corr_" + SessionFolderName(created).substr(0, 13) + ".htm";
}

THTMLList BuildCorrelationReport(const CorrelationReportInput& in) {
  THTMLList list;
  const Words& w = in.lang == Lang::En ? kEn : kRu;
  const TDatasetSPC& ds = *in.dataset;
  const CorrelationMatrix& m = *in.matrix;
  TReportFonts fonts;
  fonts.fonts = in.settings.reportFonts;

  list.BeginDocument(w.title, false);
  list.AddLine(ReportStyleSheet(fonts));
  list.EndHead();
  list.AddElement("h1", "align=\"center\" class=\"mainhdr\"", HtmlText(w.title));

  // The facts.
  list.AddLine("<table class=\"text\" border=\"0\" width=\"100%\">");
  list.AddLine(" <colgroup>");
  list.AddLine("   <col width=\"180px\" style=\"font-weight:bold\">");
  list.AddLine("   <col >");
  list.AddLine(" </colgroup>");
  list.AddLine(" <tbody style=\"vertical-align:top\">");
  FactRow(list, w.source, ds.fileName.empty() ? DatasetDisplayName(ds) : ds.fileName);
  FactRow(list, w.process, ds.processName);
  FactRow(list, w.comment, ds.comment);
  if (in.selection) FactRow(list, w.block, BlocksText(ds, *in.selection, w));
  std::string points = FormatInt(m.ActiveRowCount());
  if (m.RowCount() > m.ActiveRowCount()) points += w.inactive + FormatInt(m.RowCount() - m.ActiveRowCount()) + ")";
  FactRow(list, w.points, points);
  if (m.FilterInForce()) FactRow(list, w.filter, FilterName(ReadFilter(ds, DataKind::Var)));
  FactRow(list, w.critical, FormatTrimmed(m.Critical(), 4) + (m.ManualCritical() ? "" : w.automatic));
  FactRow(list, w.creator, in.creator);
  list.AddLine(" </tbody>");
  list.AddLine("</table>");

  // The matrix.
  const bool picture = !in.picture.empty();
  list.AddLine("");
  list.AddElement("h2", "align=\"center\" class=\"secthdr\"", HtmlText(w.matrix));
  list.AddLine("");
  list.AddLine("<table class=\"tab\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
  list.AddLine(" <tr>");
  list.AddBoldCenteredCell(w.parameter);
  if (in.settings.reportTolerance) list.AddBoldCenteredCell(w.tolerance);
  for (std::size_t j = 0; j < m.ParameterCount(); ++j) list.AddBoldCenteredCell(FormatInt(static_cast<std::int64_t>(j) + 1));
  list.AddLine(" </tr>");
  for (std::size_t i = 0; i < m.ParameterCount(); ++i) {
    const TSPCParameter& param = *ds.Parameter(m.Parameter(i).position);
    list.AddLine(" <tr>");
    list.AddCell("", HtmlText(FormatInt(static_cast<std::int64_t>(i) + 1) + ". " + param.name));
    if (in.settings.reportTolerance) {
      std::string tolerance = param.ToleranceText(in.lang);
      if (!tolerance.empty() && !param.unit.empty()) tolerance += " " + param.unit;
      list.AddCenteredCell(HtmlText(tolerance));
    }
    for (std::size_t j = 0; j < m.ParameterCount(); ++j) {
      // The diagonal grey, a significant r in the colour of its sign.
      const std::optional<std::uint32_t> colour = CorrelationCellColour(m, i, j);
      const std::string attributes = colour ? "bgcolor=\"" + HexColour(*colour) + "\"" : std::string();
      if (i == j) {
        list.AddCell(attributes, "");
        continue;
      }
      const bool chosen = picture && i == in.chosen.first && j == in.chosen.second;
      list.AddCenteredCell(HtmlBold(m.CellText(i, j), chosen), attributes);
    }
    list.AddLine(" </tr>");
  }
  list.AddLine("</table>");

  if (picture) {
    list.AddLine("");
    list.AddParagraph("align=\"center\"",
                      HtmlImagePx(in.picture, in.settings.pictureWidth, in.settings.pictureHeight));
  }
  list.AddParagraph("class=\"small\" style=\"margin-top:30\"", HtmlText(std::string(w.created) + " " + DateTimeText(in.created)));
  list.EndDocument();
  return list;
}

}  // namespace mv
