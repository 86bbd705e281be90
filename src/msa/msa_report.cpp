/*
 * Builds an MSA study's HTML report and saves it. MsaReportContextOf reads the dataset's
 * fixed-offset report settings block into a context: header, author, flags, language and an
 * optional extension. That context must exist before BuildMsaReport, which dereferences its
 * dataset to open the document with the title, the stylesheet of the block's fonts and the kind's
 * name, then leaves the body to the results' own WriteReport. WriteMsaStudyInformation writes the
 * shared facts table in the GOST or the default form, and WriteMsaReport saves the document as
 * msa_<id>.htm in a folder.
 */
#include "msa/msa_report.h"

#include <string_view>

#include "core/catalogue.h"
#include "core/date_time.h"
#include "core/numbers.h"
#include "core/short_text.h"
#include "core/text.h"
#include "msa/dataset_msa.h"
#include "msa/msa_inspection.h"
#include "msa/msa_tables.h"
#include "msa/uni_list.h"
#include "reports/report_fonts.h"

namespace mv::msa {

namespace {

// The parameter's tolerance as the study information shows it: the reference book's text in
// Russian, its English form ("from 9.7 upto 10.3 mm", "no tolerance set") in English.
std::string SpecificationText(const TDetailParameter& p, Lang lang) {
  // Any language but English returns the reference book's text unchanged; only English is composed
  // here.
  if (lang != Lang::En) return ToleranceText(p, true, false);
  const auto lsl = p.Lsl();
  const auto usl = p.Usl();
  if (!lsl && !usl) return "no tolerance set";
  std::string text;
  if (lsl) text = "from " + FormatFixed(*lsl, p.decimals);
  // With lsl 9.7, usl 10.3, one decimal and units "mm" this yields "from 9.7 upto 10.3 mm"; with
  // only usl the text starts "upto 10.3".
  if (usl) text += (lsl ? " upto " : "upto ") + FormatFixed(*usl, p.decimals);
  if (!p.units.empty()) text += " " + p.units;
  return text;
}

}  // namespace

namespace {

// Byte offsets into reportSettings: 80-character texts at 0 and 81, single flag bytes at 411, 415
// and 416.
constexpr std::size_t kRepHeader = 0, kRepAuthor = 81, kRepComment = 411, kRepOperatorTables = 415,
                      kRepReferenceTables = 416;
// Our extension in the reserved bytes 430..457: "XA", its version 1, then flags (bit 0: the GRR
// analysis of variance in the report). Read only behind the marker.
constexpr std::size_t kRepExtension = 430;
constexpr std::uint8_t kRepExtensionAnova = 1;

// Views the raw settings bytes as characters without copying, takes at most 80 characters at `off`
// and trims them.
std::string SettingsText(const TDatasetMSA& ds, std::size_t off) {
  const std::string_view block(reinterpret_cast<const char*>(ds.reportSettings.data()), ds.reportSettings.size());
  return std::string(Trim(GetShortText(block, off, 80)));
}

// The list numbers used below are 1 for the responsible person, 2 for the gauge and 3 for the
// detail.
std::string BookName(const TDatasetMSA& ds, int listNo, const UniRef& ref) { return ds.RefName(listNo, ref); }

}  // namespace

// Only the value is escaped; the caption goes out as given, so it may carry markup.
void MsaFactRow(THTMLList& html, std::string_view caption, std::string_view value) {
  html.AddLine("  <tr>");
  html.AddCell("class=\"caption\"", caption);
  html.AddCell("", HtmlText(value));
  html.AddLine("  </tr>");
}

MsaReportContext MsaReportContextOf(const TDatasetMSA& dataset, const TMSAInspection& study, int languageOverride) {
  (void)study;
  MsaReportContext c;
  c.dataset = &dataset;
  // An override of 1 or 2 wins; any other override falls back to the stored language, and only 2
  // gives English, so a stored 0 or 3 reads as Russian.
  const int language = languageOverride == 1 || languageOverride == 2 ? languageOverride : dataset.ReportLanguage();
  c.lang = language == 2 ? Lang::En : Lang::Ru;
  c.header = SettingsText(dataset, kRepHeader);
  c.author = SettingsText(dataset, kRepAuthor);
  // The flag bytes and the extension bytes up to offset 433 are indexed directly, so
  // reportSettings must hold at least 434 bytes.
  c.showComment = dataset.reportSettings[kRepComment] != 0;
  c.operatorTables = dataset.reportSettings[kRepOperatorTables] != 0;
  c.referenceTables = dataset.reportSettings[kRepReferenceTables] != 0;
  const auto& r = dataset.reportSettings;
  // Without the "XA" marker and version 1 the anova flag keeps the context's default.
  if (r[kRepExtension] == 'X' && r[kRepExtension + 1] == 'A' && r[kRepExtension + 2] == 1) {
    c.anova = (r[kRepExtension + 3] & kRepExtensionAnova) != 0;
  }
  return c;
}

std::string MsaReportDocumentName(const TMSAInspection& study) { return "msa_" + std::to_string(study.id) + ".htm"; }

void WriteMsaStudyInformation(THTMLList& html, const MsaReportContext& ctx, const TMSAInspection& study,
                              const MsaStudyResults& results, const MsaStudySizes& sizes) {
  const Lang L = ctx.lang;
  const TDatasetMSA& ds = *ctx.dataset;
  // param may be null; every row built from it then shows empty text.
  const TDetailParameter* param = StudyParameter(ds, study);
  if (study.standard == MsaStandard::Gost) {
    html.AddElement("h2", "", std::string(Tr(L, "Форма по ГОСТ Р 51814.5-2005")));
    html.AddLine(kMsaTable);
    MsaFactRow(html, Tr(L, "Параметр"), param ? param->name : std::string());
    auto limit = [&](std::optional<double> v) {
      // An absent bound or parameter gives an empty cell; otherwise the value is formatted with
      // the parameter's decimals and followed by a space and its units.
      return v && param ? FormatFixed(*v, param->decimals) + (param->units.empty() ? "" : " " + param->units) : "";
    };
    MsaFactRow(html, Tr(L, "Нижняя граница допуска (LSL):  "),
            param ? limit(param->Lsl()) : "");
    MsaFactRow(html, Tr(L, "Верхняя граница допуска (USL):  "),
            param ? limit(param->Usl()) : "");
    MsaFactRow(html, Tr(L, "Автомобильный компонент"), BookName(ds, 3, study.detail));
    MsaFactRow(html, Tr(L, "Номер"), study.FieldText(24));
    MsaFactRow(html, Tr(L, "Средство измерения"), BookName(ds, 2, study.gauge));
    MsaFactRow(html, Tr(L, "Номер"), study.FieldText(43));
    MsaFactRow(html, Tr(L, "Кол-во образцов (N): "), std::to_string(sizes.parts));
    MsaFactRow(html, Tr(L, "Кол-во контролеров (M): "), std::to_string(sizes.operators));
    MsaFactRow(html, Tr(L, "Кол-во попыток (Q): "), std::to_string(sizes.trials));
    MsaFactRow(html, Tr(L, "Условия отбора образцов"), study.samplingConditions);
    MsaFactRow(html,
            Tr(L, "Условия определения предполагаемых истинных значений измеряемого параметра образцов"),
            study.referenceConditions);
    html.AddLine("</table>");
  } else {
    html.AddLine(kMsaTable);
    // When the name has no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // name is kept.
    MsaFactRow(html, Tr(L, "Источник"), ds.fileName.substr(ds.fileName.find_last_of('/') + 1));
    MsaFactRow(html, Tr(L, "Обследование"), study.name);
    MsaFactRow(html, Tr(L, "Дата обследования"), DateText(study.date));
    MsaFactRow(html, Tr(L, "Ответственный"), BookName(ds, 1, study.responsible));
    MsaFactRow(html, Tr(L, "Изделие (часть)"), BookName(ds, 3, study.detail));
    MsaFactRow(html, Tr(L, "Параметр (характеристика)"), param ? param->name : std::string());
    MsaFactRow(html, Tr(L, "Допуск"), param ? SpecificationText(*param, L) : std::string());
    MsaFactRow(html, Tr(L, "Название прибора"), BookName(ds, 2, study.gauge));
    MsaFactRow(html, Tr(L, "Номер прибора"), study.FieldText(43));
    MsaFactRow(html, Tr(L, "Тип прибора"), study.FieldText(44));
    // EditionName takes 1 for English and 0 otherwise.
    MsaFactRow(html, Tr(L, "Основание для расчетов"),
            EditionName(study.Edition(), L == Lang::En ? 1 : 0));
    if (ctx.showComment) MsaFactRow(html, Tr(L, "Комментарий"), study.comment);
    MsaFactRow(html, Tr(L, "Составитель отчета"), ctx.author);
    html.AddLine("  <tr>");
    html.AddCell("class=\"caption\"", Tr(L, "Результат обследования"));
    // The result text is escaped first and then made bold.
    html.AddCell("", HtmlBold(HtmlText(results.longText)));
    html.AddLine("  </tr>");
    html.AddLine("</table>");
  }
  // The warning paragraph follows the table under both standards.
  if (!results.alert.empty()) {
    html.AddParagraph("", HtmlBold(std::string(Tr(L, "Предупреждение"))) + ": " + HtmlText(results.alert));
  }
}

THTMLList BuildMsaReport(const MsaStudyResults& results, const MsaReportContext& ctx, const TMSAInspection& study) {
  THTMLList html;
  // A stored header replaces the default title in both the document title and the main heading.
  const std::string title = ctx.header.empty() ? std::string(Tr(ctx.lang, "Отчет MSA")) : ctx.header;
  html.BeginDocument(title, false);
  TReportFonts fonts;
  const std::string_view block(reinterpret_cast<const char*>(ctx.dataset->reportSettings.data()),
                               ctx.dataset->reportSettings.size());
  // Fonts are read from kRepFonts to the end of the block; if decoding fails, the default fonts
  // are used.
  if (!fonts.Decode(block.substr(TDatasetMSA::kRepFonts))) fonts = TReportFonts();
  html.AddLine(ReportStyleSheet(fonts));
  html.EndHead();
  html.AddElement("h1", "align=\"center\" class=\"mainhdr\"", HtmlText(title));
  // A kind without a table row gets no name paragraph.
  const MsaKindInfo* kind = MsaKindRow(static_cast<int>(study.kind));
  if (kind) {
    // The kinds' names in English reports (the kind table names them in Russian only).
    static constexpr std::string_view kEnglish[] = {"", "Gage repeatability and reproducibility (GRR)",
                                                    "Calibre (go/no-go gauge) suitability", "Stability", "Bias",
                                                    "Linearity", "Attribute agreement (hypothesis test)"};
    const auto k = static_cast<std::size_t>(study.kind);
    // Entry 0 is empty, and an index past the English table falls back to the table's Russian
    // name.
    const std::string name = ctx.lang == Lang::En && k < std::size(kEnglish) ? std::string(kEnglish[k]) : kind->name;
    html.AddCenteredParagraph(HtmlBold(HtmlText(name)));
  }
  // The kind's sections go after the head and the name; EndDocument must come after them.
  results.WriteReport(html, ctx);
  html.EndDocument();
  return html;
}

std::optional<std::string> WriteMsaReport(const MsaStudyResults& results, const MsaReportContext& ctx,
                                          const TMSAInspection& study, const std::string& folder) {
  const THTMLList html = BuildMsaReport(results, ctx, study);
  std::string path = folder;
  // A separator is added only to a non-empty folder without a trailing slash; an empty folder
  // gives a bare relative name.
  if (!path.empty() && path.back() != '/') path += '/';
  path += MsaReportDocumentName(study);
  // A failed save returns no path.
  if (!html.SaveToFile(path)) return std::nullopt;
  return path;
}

}  // namespace mv::msa
