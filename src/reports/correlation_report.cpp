/*
 * Builds the correlation report as an HTML line list from a CorrelationReportInput. The document
 * has a heading, a table of facts about the dataset and the matrix, the matrix table with one row
 * and one numbered column per parameter, an optional picture, and a closing line with the creation
 * time. The caller must fill dataset and matrix before calling, because both are dereferenced
 * without a check; selection and picture are optional.
 */
#include "reports/correlation_report.h"

#include "analysis/chart_texts.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "reports/report_folders.h"
#include "reports/report_fonts.h"
#include "spc/dataset_spc.h"
#include "spc/sample_filter.h"

namespace mv {
namespace {

// Joins the names of the selected blocks with commas and skips positions the dataset does not
// hold. A sample range is appended only for a single block that is not taken whole. For example,
// one block "A" with from 5 and to 9 gives "A, " plus the translated sample word plus "5-9". When
// from equals to, only the single number is appended.
std::string BlocksText(const TDatasetSPC& ds, const SampleSelection& selection, Lang lang) {
  std::string text;
  for (const int b : selection.blocks) {
    const TSPCBlock* block = ds.Block(b);
    if (!block) continue;
    if (!text.empty()) text += ", ";
    text += block->name;
  }
  if (!selection.wholeBlocks && selection.blocks.size() == 1) {
    text += std::string(", ") + Tr(lang, "выборки ") + FormatInt(selection.from);
    if (selection.to != selection.from) text += "-" + FormatInt(selection.to);
  }
  return text;
}

std::string HexColour(std::uint32_t rgb) { return "#" + HexUpper(rgb, 6); }

}  // namespace

std::string CorrelationReportFileName(TDateTime created) {
  // The session folder's name without its seconds: YYYYMMDD_HHNN.
  return "rep_corr_" + SessionFolderName(created).substr(0, 13) + ".htm";
}

THTMLList BuildCorrelationReport(const CorrelationReportInput& in) {
  THTMLList list;
  const Lang lang = in.lang;
  const TDatasetSPC& ds = *in.dataset;
  const CorrelationMatrix& m = *in.matrix;
  TReportFonts fonts;
  fonts.fonts = in.settings.reportFonts;

  list.BeginDocument(Tr(lang, "Отчет о корреляции"), false);
  list.AddLine(ReportStyleSheet(fonts));
  list.EndHead();
  list.AddElement("h1", "align=\"center\" class=\"mainhdr\"", HtmlText(Tr(lang, "Отчет о корреляции")));

  // The facts.
  list.BeginFactTable();
  // An unnamed dataset falls back to its display name, so the source row is never blank.
  list.AddFactRow(Tr(lang, "Источник"), ds.fileName.empty() ? DatasetDisplayName(ds) : ds.fileName);
  list.AddFactRow(Tr(lang, "Процесс"), ds.processName);
  list.AddFactRow(Tr(lang, {"Комментарий", "process"}), ds.comment);
  if (in.selection) list.AddFactRow(Tr(lang, "Блок"), BlocksText(ds, *in.selection, lang));
  std::string points = FormatInt(m.ActiveRowCount());
  // The inactive rows are counted as the difference between all rows and active rows. For example,
  // 40 rows with 37 active give "37" followed by the inactive note with 3.
  if (m.RowCount() > m.ActiveRowCount()) points += Tr(lang, "  (неактивных - ") + FormatInt(m.RowCount() - m.ActiveRowCount()) + ")";
  list.AddFactRow(Tr(lang, "Количество точек"), points);
  if (m.FilterInForce()) list.AddFactRow(Tr(lang, "Фильтр"), FilterName(ReadFilter(ds, DataKind::Var)));
  // Trimmed to at most 4 decimals; the auto mark is added only when the critical value was not set
  // by hand.
  list.AddFactRow(Tr(lang, "Крит.коэффициент"), FormatTrimmed(m.Critical(), 4) + (m.ManualCritical() ? "" : Tr(lang, "  (авто)")));
  list.AddFactRow(Tr(lang, "Составитель отчета"), in.creator);
  list.EndFactTable();

  // The matrix.
  const bool picture = !in.picture.empty();
  list.AddLine("");
  list.AddElement("h2", "align=\"center\" class=\"secthdr\"", HtmlText(Tr(lang, "Корреляционная матрица")));
  list.AddLine("");
  list.AddLine("<table class=\"tab\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
  list.AddLine(" <tr>");
  list.AddBoldCenteredCell(Tr(lang, {"Параметр", "spc"}));
  // The tolerance header cell and the tolerance cell in each row depend on the same setting, so
  // the columns stay aligned.
  if (in.settings.reportTolerance) list.AddBoldCenteredCell(Tr(lang, {"Допуск", "interval"}));
  // Column headers are 1-based numbers that match the "N. name" labels of the rows.
  for (std::size_t j = 0; j < m.ParameterCount(); ++j) list.AddBoldCenteredCell(FormatInt(static_cast<std::int64_t>(j) + 1));
  list.AddLine(" </tr>");
  for (std::size_t i = 0; i < m.ParameterCount(); ++i) {
    // Matrix rows keep their own order, so each row maps back to its dataset position through
    // Parameter(i).position rather than through i.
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
      // The diagonal keeps its colour but shows no text.
      if (i == j) {
        list.AddCell(attributes, "");
        continue;
      }
      // The chosen pair is ordered and bolded only when a picture is present. The default (0,1)
      // marks row 1, column 2, but not its mirror cell.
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
  list.AddParagraph("class=\"small\" style=\"margin-top:30\"", HtmlText(std::string(Tr(lang, "Отчет создан")) + " " + DateTimeText(in.created)));
  list.EndDocument();
  return list;
}

}  // namespace mv
