#include "reports/dataset_report.h"

#include <algorithm>
#include <filesystem>

#include "analysis/chart_texts.h"
#include "analysis/control_chart.h"
#include "analysis/histogram_data.h"
#include "analysis/param_columns.h"
#include "core/catalogue.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "reports/report_folders.h"
#include "reports/report_fonts.h"
#include "spc/dataset_spc.h"
#include "spc/sample_filter.h"

namespace mv {
namespace {

// Shared by the parameter, extended and attestation tables; the source data table builds its own
// opening because its width varies.
constexpr const char* kTableOpening = "<table class=\"tab\" width=\"98%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">";

void SectionHeading(THTMLList& list, std::string_view text) {
  list.AddLine("");
  list.AddElement("h2", "align=\"center\" class=\"secthdr\"", HtmlText(text));
  list.AddLine("");
}

std::string DataSourceText(const TDatasetSPC& ds) { return ds.fileName.empty() ? DatasetDisplayName(ds) : ds.fileName; }

// Returns the 1-based position of the first parameter with this id, or 0 when none has it. Callers
// treat 0 as "no longer exists".
int PositionOfId(const TDatasetSPC& ds, std::int32_t id) {
  for (int i = 1; i <= ds.ParameterCount(); ++i) {
    if (ds.Parameter(i)->id == id) return i;
  }
  return 0;
}

void WriteHeaderTable(THTMLList& list, const DatasetReportContent& c) {
  const TDatasetSPC& ds = *c.dataset;
  // The block position is dereferenced without a check, so callers must pass a block that exists.
  const TSPCBlock& block = *ds.Block(c.block);
  list.BeginFactTable();
  list.AddFactRow(Tr(c.lang, "Источник"), DataSourceText(ds));
  list.AddFactRow(Tr(c.lang, "Процесс"), ds.processName);
  list.AddFactRow(Tr(c.lang, {"Комментарий", "process"}), ds.comment);
  list.AddFactRow(Tr(c.lang, "Блок"), block.name);
  list.AddFactRow(Tr(c.lang, {"Примечание", "block"}), block.note);
  list.AddFactRow(Tr(c.lang, "Выборки"), ReportSamplesText(block, c.firstSample, c.lastSample, c.lang));
  list.AddFactRow(Tr(c.lang, "Период"), block.PeriodText(c.firstSample, c.lastSample));
  const SampleFilter filter = ReadFilter(ds, block.kind);
  if (filter.InForce()) list.AddFactRow(Tr(c.lang, "Фильтр"), FilterDescription(filter));
  list.AddFactRow(Tr(c.lang, {"Составитель отчета", "spc"}), c.creator);
  list.EndFactTable();
}

// The extended analysis: one two-column table per parameter that has rows, under its name.
void WriteExtendedRows(THTMLList& list, const DatasetReportContent& c) {
  // extended[i] belongs to parameters[i]. The loop stops at the shorter list, and empty lists
  // produce no table at all.
  for (std::size_t i = 0; i < c.extended.size() && i < c.parameters.size(); ++i) {
    if (c.extended[i].empty()) continue;
    const TSPCParameter* p = c.dataset->Parameter(c.parameters[i]);
    list.AddParagraph("class=\"text\"",
                      HtmlBold(HtmlText((Tr(c.lang, "Расширенный анализ: ")) +
                                        (p ? p->name : std::string()))));
    list.AddLine(kTableOpening);
    for (const ExtendedRow& row : c.extended[i]) {
      list.AddLine(" <tr>");
      list.AddCell("valign=\"top\"", HtmlText(row.label));
      list.AddCell("valign=\"top\"", HtmlText(row.value));
      list.AddLine(" </tr>");
    }
    list.AddLine("</table>");
  }
}

void WriteParameterTable(THTMLList& list, const DatasetReportContent& c) {
  const TDatasetSPC& ds = *c.dataset;
  const TReportKind& kind = *c.kind;
  SectionHeading(list, Tr(c.lang, "Характеристики параметров"));
  ColumnValueSettings settings;
  settings.lang = c.lang;
  // The stored scale is clamped to kMaxValueScale before the cast, so an out-of-range byte cannot
  // become an undefined AttrScale.
  settings.valueScale = static_cast<AttrScale>(std::min<std::uint8_t>(kind.valueScale, kMaxValueScale));
  const std::vector<int> numbers = kind.columns.Numbers();
  const ParamTable table = BuildParamTable(ds, numbers, c.stats, settings);
  // Only the first statistic's individual flag is read, and it decides the stars and the footnote
  // for the whole table.
  const bool individuals = !c.stats.empty() && c.stats.front().individual;
  list.AddLine(kTableOpening);
  list.AddLine(" <tr>");
  for (const ParamTable::Column& column : table.columns) {
    // Columns 6, 9, 12 and 13 of the column numbering get a star, which the footnote after the
    // table explains.
    const bool starred = individuals && (column.number == 6 || column.number == 9 || column.number == 12 ||
                                         column.number == 13);
    list.AddBoldCenteredCell(column.caption + (starred ? "*" : ""));
  }
  list.AddLine(" </tr>");
  for (const std::vector<std::string>& row : table.rows) {
    list.AddLine(" <tr>");
    // Stops at the shorter of the header and the row, so a short row leaves its trailing cells out
    // instead of reading past it.
    for (std::size_t k = 0; k < table.columns.size() && k < row.size(); ++k) {
      const int number = table.columns[k].number;
      // Columns numbered 2 and 5 are left-aligned; all others are centred.
      const bool left = number == 2 || number == 5;
      list.AddCell(left ? "valign=\"top\"" : "valign=\"top\" align=\"center\"", HtmlText(Trim(row[k])));
    }
    list.AddLine(" </tr>");
  }
  list.AddLine("</table>");
  if (individuals) list.AddParagraph("class=\"text\"", HtmlText(std::string("* - ") + Tr(c.lang, "расчет проведен по формулам для карт индивидуальных значений (свойство блока данных) для n=2")));
  WriteExtendedRows(list, c);
}

// The relative names must match the files WriteAttestIcons puts beside the document.
std::string VerdictIcon(bool passed) { return HtmlImagePx(passed ? "yes.gif" : "no.gif", 0, 0) + " "; }

void WriteAttestation(THTMLList& list, const DatasetReportContent& c) {
  const TDatasetSPC& ds = *c.dataset;
  const bool icons = c.kind->attestIcons;
  SectionHeading(list, Tr(c.lang, "Аттестация"));
  list.AddLine(kTableOpening);
  list.AddLine(" <tr style=\"text-align:center; font-weight:bold\">");
  for (const char* caption : {"#", Tr(c.lang, {"Параметр", "spc"}), Tr(c.lang, "Условие"), Tr(c.lang, "Фактическое значение"), Tr(c.lang, "Выполнение")}) list.AddCell("", HtmlText(caption));
  list.AddLine(" </tr>");
  // Kind conditions and evaluated results are paired by index, and only as many rows as both lists
  // hold are written.
  const std::size_t n = std::min(c.attestKind->conditions.size(), c.attestation->conditions.size());
  for (std::size_t i = 0; i < n; ++i) {
    const TAttestCondition& condition = c.attestKind->conditions[i];
    const ConditionResult& result = c.attestation->conditions[i];
    // A condition whose parameter id is no longer in the dataset shows a placeholder name instead
    // of failing.
    const int position = PositionOfId(ds, condition.paramId);
    list.AddLine(" <tr>");
    list.AddCenteredCell(FormatInt(static_cast<std::int64_t>(i) + 1));
    list.AddCenteredCell(HtmlText(position != 0 ? ds.Parameter(position)->name : std::string(Tr(c.lang, "<не существует>"))));
    list.AddCenteredCell(HtmlText(ConditionText(condition, c.lang)));
    list.AddCenteredCell(HtmlText(result.value));
    list.AddCenteredCell((icons ? VerdictIcon(result.passed) : std::string()) + (result.passed ? Tr(c.lang, "Да") : Tr(c.lang, "Нет")));
    list.AddLine(" </tr>");
  }
  list.AddLine("</table>");
  const bool approved = c.attestation->approved;
  list.AddParagraph("class=\"text\"", (icons ? VerdictIcon(approved) : std::string()) + "<b>" +
                                          HtmlText(AttestationVerdictText(approved, c.lang)) + "</b>");
}

void WriteSourceData(THTMLList& list, const DatasetReportContent& c) {
  const TDatasetSPC& ds = *c.dataset;
  const TSPCBlock& block = *ds.Block(c.block);
  const bool attr = block.kind == DataKind::Attr;
  const bool filtered = ReadFilter(ds, block.kind).InForce();
  const std::size_t count = c.parameters.size();
  SectionHeading(list, Tr(c.lang, "Исходные данные"));
  // The width grows with the parameter count: 1 gives 40%, 2 gives 70%, and 3 or more gives 98%.
  const char* width = count == 1 ? "40%" : count == 2 ? "70%" : "98%";
  list.AddLine(std::string("<table class=\"tab\" style=\"text-align:center\" width=\"") + width +
               "\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
  list.AddLine(" <col width=\"70px\">");
  list.AddLine(" <thead style=\"font-weight:bold\">\r\n <tr>");
  list.AddCell("", HtmlText(attr ? Tr(c.lang, "Объем выборки") : Tr(c.lang, "Замер")));
  for (const int p : c.parameters) {
    const TSPCParameter& param = *ds.Parameter(p);
    list.AddCell("", HtmlText(param.name) + "<br>" + HtmlText(param.unit));
  }
  list.AddLine(" </tr>\r\n </thead>");
  // The sample heading row spans the first column plus one column per parameter; for example, 3
  // parameters give colspan 4.
  const std::string colspan = FormatInt(static_cast<std::int64_t>(count) + 1);
  std::string line;
  for (int s = c.firstSample; s <= c.lastSample; ++s) {
    const TSPCSample* sample = block.Sample(s);
    // Stops at the first position the block does not hold, so a range that runs past the end ends
    // quietly.
    if (!sample) break;
    line = " <tr>\r\n   <td colspan=\"" + colspan + "\" style=\"text-align:left\"><b>" + Tr(c.lang, "Выборка ") + FormatInt(s);
    if (!sample->IsActive()) line += Tr(c.lang, " (неактивна)");
    line += "</b>";
    const std::string when = sample->Text();
    if (!when.empty()) line += ": " + when;
    if (!sample->Note().empty()) line += std::string("<br>") + Tr(c.lang, "Примечание: ") + HtmlText(sample->Note());
    if (!sample->Event().empty()) line += std::string("<br><b>") + Tr(c.lang, "Событие: ") + HtmlText(sample->Event()) + "</b>";
    line += " </td>\r\n </tr>";
    list.AddLine(line);
    for (int i = 1; i <= sample->PointCount(); ++i) {
      const TFileSmpPoint point = sample->Point(i);
      list.AddLine(" <tr>");
      // Attribute data repeats the sample size in every point row; variable data numbers the
      // points from 1.
      std::string first = attr ? FormatInt(sample->sampleSize) : FormatInt(i);
      // The " F" mark appears only while the filter is in force, even if points still carry the
      // filtered flag.
      if (filtered && (point.Flags() & point_flag::kFiltered) != 0) first += " F";
      list.AddCell("", first);
      for (const int p : c.parameters) {
        // A point with no value for a parameter still gets an empty cell, so the columns stay
        // aligned.
        if (!point.HasValue(p)) {
          list.AddCell("", "");
          continue;
        }
        list.AddCell("", HtmlText(Trim(ds.Parameter(p)->FormatValue(point.Value(p)))));
      }
      list.AddLine(" </tr>");
    }
  }
  list.AddLine("</table>");
}

void WriteFooter(THTMLList& list, const DatasetReportContent& c) {
  const TReportKind& kind = *c.kind;
  // With neither the time nor the application enabled, no closing paragraph is written at all.
  if (!kind.creationTime && !kind.application) return;
  std::string text = HtmlText(Tr(c.lang, "Отчет создан"));
  if (kind.creationTime) text += " " + HtmlText(DateTimeText(c.created));
  if (kind.application) {
    text += HtmlText(Tr(c.lang, " системой "), false) + HtmlText(kReportGenerator);
    // The link is added only when the web address constant is non-empty.
    if (!kProductWebAddress.empty()) text += ", " + HtmlLink(kProductWebAddress, HtmlText(kProductWebAddress));
  }
  list.AddParagraph("class=\"small\" style=\"margin-top:30\"", text);
}

// The picture types' chart kinds, nothing for a histogram or an unknown type.
std::optional<ChartKind> FirstChartKind(const TPictureType& type) {
  if (type.Histogram()) return std::nullopt;
  return type.chartKinds[0];
}

// Fallback renderer used while nothing is installed. Every job is answered as not produced with
// kNoRendererReason, and no process picture is ever written.
class HeadlessPictures final : public IReportPictures {
 public:
  std::vector<ReportPictureOutcome> Produce(const ReportPictureContext&, std::span<const ReportPictureJob> jobs) override {
    return std::vector<ReportPictureOutcome>(jobs.size(), ReportPictureOutcome{false, std::string(kNoRendererReason)});
  }
  bool WriteProcessPicture(std::string_view, const std::string&, int&, int&) override { return false; }
};

HeadlessPictures g_headless;
// Null means the headless renderer is used; set only through InstallReportPictures.
IReportPictures* g_pictures = nullptr;

std::string JoinPath(const std::string& folder, std::string_view name) {
  return (std::filesystem::path(folder) / std::string(name)).string();
}

#include "reports/icons/attest_icons.inc"

// Views the embedded icon bytes as text for the file writer; the view points into static data, so
// it stays valid.
std::string_view IconBytes(const unsigned char* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace

std::string_view DefaultReportTitle(Lang lang) { return Tr(lang, "Отчет"); }

// Builds the range, a whole-block note and an inactive count. For example, first 1 and last 10 in
// a 10-sample block with 2 inactive samples give "1-10", the whole-block note and ", 2 inactive
// samples" in English. Russian uses PluralRu to pick one of three endings by the count.
std::string ReportSamplesText(const TSPCBlock& block, int first, int last, Lang lang) {
  std::string text = FormatInt(first);
  if (last != first) text += "-" + FormatInt(last);
  if (first == 1 && last == block.SampleCount()) text += Tr(lang, " (все выборки блока)");
  int inactive = 0;
  for (int s = first; s <= last; ++s) {
    const TSPCSample* sample = block.Sample(s);
    // Positions the block does not hold are not counted as inactive.
    if (sample && !sample->IsActive()) ++inactive;
  }
  if (inactive > 0) {
    text += ", ";
    text += lang == Lang::En ? FormatInt(inactive) + " inactive samples"
                             : PluralRu(inactive, " выбор", "ка неактивна", "ки неактивны", "ок неактивны");
  }
  return text;
}

// Keeps the first 13 characters of the session folder name, dropping the seconds, so all files of
// one report share the same suffix.
std::string ReportStamp(TDateTime start) { return "_" + SessionFolderName(start).substr(0, 13); }
std::string ReportDocumentName(TDateTime start) { return "rep_spc" + ReportStamp(start) + ".htm"; }
std::string ReportProcessPictureName(TDateTime start) { return "image" + ReportStamp(start) + ".bmp"; }
// For example, number 2 with type code "C" gives "img2_C" plus the stamp, then a dot and the
// extension of the graph format.
std::string ReportPictureName(int number, const TPictureType& type, GraphFormat format, TDateTime start) {
  return "img" + FormatInt(number) + "_" + std::string(type.code) + ReportStamp(start) + "." +
         std::string(GraphFormatExtension(format));
}

// Returns 1-based positions in dataset order for parameters of the kind's data kind. When the kind
// does not take all parameters, only those whose id is in its list are kept.
std::vector<int> ReportParameters(const TDatasetSPC& dataset, const TReportKind& kind) {
  std::vector<int> out;
  for (int i = 1; i <= dataset.ParameterCount(); ++i) {
    const TSPCParameter& p = *dataset.Parameter(i);
    if (p.kind != kind.dataKind) continue;
    if (!kind.params.All() && std::find(kind.params.ids.begin(), kind.params.ids.end(), p.id) == kind.params.ids.end()) {
      continue;
    }
    out.push_back(i);
  }
  return out;
}

// A one-parameter image returns that single position, or nothing when its id is gone. Other images
// start from the report's parameters, and an unknown picture type returns nothing.
std::vector<int> PictureParameters(const TDatasetSPC& dataset, const TReportKind& kind, const TReportImage& image,
                                   std::span<const int> reportParameters) {
  const TPictureType* type = FindPictureType(image.type);
  if (!type) return {};
  std::vector<int> out;
  if (image.OneParameter()) {
    const int position = PositionOfId(dataset, image.paramId);
    if (position == 0) return {};
    out.push_back(position);
  } else {
    out.assign(reportParameters.begin(), reportParameters.end());
  }
  // A chart takes only the parameters its kind can show (the counting type of attribute data).
  if (const auto chart = FirstChartKind(*type)) {
    std::erase_if(out, [&](int p) { return !ParameterFitsChart(*dataset.Parameter(p), *chart); });
    const int reference = PositionOfId(dataset, kind.params.reference);
    const auto it = std::find(out.begin(), out.end(), reference);
    // Rotating only the reference moves it to the front and keeps the rest in order. For example,
    // {2,4,5,7} with reference 5 becomes {5,2,4,7}. A missing reference (position 0) is never
    // found in the list, so the order is unchanged.
    if (it != out.end()) std::rotate(out.begin(), it, it + 1);
  } else {
    // Histograms and other non-chart pictures keep only variable parameters that are not tags.
    std::erase_if(out, [&](int p) { return dataset.Parameter(p)->kind != DataKind::Var || dataset.Parameter(p)->IsTag(); });
  }
  return out;
}

std::string ReportLogLine(const TSPCBlock& block, int blockPosition, int parameters, std::string_view samplesText,
                          int pictures, std::string_view title) {
  return "Create report for block #" + FormatInt(blockPosition) + " [" + block.LogText() +
         "], params: " + FormatInt(parameters) + ", samples: " + std::string(samplesText) +
         ", images: " + FormatInt(pictures) + ", header \"" + std::string(title) + "\"";
}

// Returns the first failed check as a message, or an empty string when all pass. The sample range
// is checked only when not all samples are taken.
std::string ReportSettingsOkError(const ReportSettingsInput& in) {
  if (!in.allSamples && !CheckSampleRange(in.firstText, in.lastText, in.sampleCount)) return std::string(kBadSampleRange);
  if (!in.kindResolved) return "Шаблон отчета не выбран";
  if (in.attest && !in.attestResolved) return "Требуется аттестация процесса, но вид аттестации не выбран";
  return {};
}

std::string ReportSettingsCaption(DataKind kind) {
  return std::string("Настройки отчета по ") + KindStem(kind) + "ным данным";
}

// The parameter count is checked before the blocks, so a dataset lacking both gets the parameter
// message. An empty string means the report can be set up.
std::string ReportSettingsRefusal(const TDatasetSPC& dataset, DataKind kind) {
  if (dataset.CountOfKind(kind) == 0) return std::string("В наборе нет ни одного ") + KindStem(kind) + "ного параметра";
  if (dataset.BlockList(kind).empty()) return std::string("В наборе нет ни одного ") + KindStem(kind) + "ного блока";
  return {};
}

std::string_view AttestIconBytes(bool yes) {
  return yes ? IconBytes(kYesGif, sizeof kYesGif) : IconBytes(kNoGif, sizeof kNoGif);
}

// Writes yes.gif and then no.gif. The first failure shows an error with the path and the file
// error text and stops, so no.gif is not attempted after yes.gif fails.
bool WriteAttestIcons(const std::string& folder) {
  for (const bool yes : {true, false}) {
    const std::string path = JoinPath(folder, yes ? "yes.gif" : "no.gif");
    int code = 0;
    if (!WriteFileAtomically(path, AttestIconBytes(yes), code)) {
      ShowError("Сбой при записи в файл\r\n" + path + "\r\n\r\n(" + FileErrorText(code) + ")", 0, "SaveStringsToFile");
      return false;
    }
  }
  return true;
}

// Returns the previous renderer so a caller can put it back; passing null returns to the headless
// fallback.
IReportPictures* InstallReportPictures(IReportPictures* pictures) {
  IReportPictures* previous = g_pictures;
  g_pictures = pictures;
  return previous;
}

IReportPictures& ReportPictures() { return g_pictures ? *g_pictures : g_headless; }

// Sections appear in a fixed order: heading, header table, parameter table, attestation, pictures,
// source data, footer. Each optional section follows its switch in the kind. With a process
// picture, the header table and the picture sit side by side in a borderless two-cell table.
THTMLList WriteDatasetReport(const DatasetReportContent& c) {
  THTMLList list;
  const TReportKind& kind = *c.kind;
  list.BeginDocument(c.title, false);
  list.AddLine(ReportStyleSheet(kind.fonts));
  list.EndHead();
  list.AddElement("h1", "align=\"center\" class=\"mainhdr\"", HtmlText(c.title));

  const bool picture = !c.processPicture.empty();
  if (picture) list.AddLine("<table border=\"0\" width=\"99%\"><tr><td valign=\"top\">");
  WriteHeaderTable(list, c);
  if (picture) {
    list.AddLine("</td>");
    list.AddElement("td", "valign=\"top\"",
                    HtmlImagePx(c.processPicture, static_cast<std::uint16_t>(std::clamp(c.processWidth, 0, 65535)),
                                static_cast<std::uint16_t>(std::clamp(c.processHeight, 0, 65535))));
    list.AddLine("</tr></table>");
  }
  if (kind.paramTable) WriteParameterTable(list, c);
  // Attestation is written only when both pointers are set and the block holds variable data.
  if (c.attestation && c.attestKind && c.dataset->Block(c.block)->kind == DataKind::Var) WriteAttestation(list, c);
  for (const std::string& file : c.pictures) {
    list.AddLine("");
    list.AddParagraph(kind.graph.Centred() ? "align=\"center\"" : "", HtmlImagePx(file, 0, 0));
  }
  if (kind.sourceData) WriteSourceData(list, c);
  WriteFooter(list, c);
  list.EndDocument();
  return list;
}

ReportEmail DatasetReportEmail(const ReportEmailInput& in, std::vector<std::string> attachments) {
  ReportEmail mail;
  // The subject is cut to 150 characters, so long dataset names are shortened.
  mail.subject = CutToChars("Morvalen report - " + in.datasetName, 150);
  std::string& b = mail.body;
  const auto line = [&b](std::string_view label, std::string_view value) {
    b += std::string(label) + std::string(value) + "\r\n";
  };
  b = "Уважаемый получатель!\r\n\r\nВам направлен отчет по статистическому управлению процессами (SPC).\r\n\r\n";
  // A missing creator is replaced by a fixed note; company and comment lines are left out when
  // empty.
  line("Отправитель      : ", (in.creator.empty() ? std::string("не указан") : in.creator) + " (" + in.senderAddress + ")");
  if (!in.company.empty()) line("Компания         : ", in.company);
  line("Заголовок отчета : ", in.header);
  line("Источник данных  : ", in.dataSource);
  line("Процесс          : ", in.process);
  if (!in.comment.empty()) line("Комментарий      : ", in.comment);
  line("Блок данных      : ", in.blockName);
  line("Период           : ", in.period);
  line("Параметры        : ", FormatInt(in.parameters) + " шт");
  b += "\r\nОтчет приложен к письму: откройте файл .htm в обозревателе; рисунки отчета приложены рядом с ним.\r\n";
  b += "Отчет создан " + DateTimeText(in.created) + " системой " + std::string(kReportGenerator) + ".\r\n";
  mail.attachments = std::move(attachments);
  mail.logTag = "Report for block " + FormatInt(in.blockPosition);
  return mail;
}

bool BuildDatasetReport(const TDatasetSPC& ds, DataKind dataKind, const TReportSetup& setup, const std::string& folder,
                        const ReportRunOptions& options, DatasetReportRun& run) {
  // Resets run so no field from an earlier call leaks into this one; every failure returns false
  // after showing a message, and run stays partly filled.
  run = DatasetReportRun{};
  run.folder = folder;
  run.lang = setup.Language();
  // The report kind.
  if (options.kind) {
    run.kind = *options.kind;
  } else {
    const TReportKindList kinds = ReadReportKinds(ds.settings);
    const int position = kinds.Find(setup.reportKindId);
    // Find returns a 1-based position with 0 for none. A kind of another data kind is refused like
    // a missing one.
    if (position == 0 || kinds.items[static_cast<std::size_t>(position - 1)].dataKind != dataKind) {
      ShowError("Не найден шаблон, выбранный для данного отчета (ID=" + FormatInt(setup.reportKindId) + ")");
      return false;
    }
    run.kind = kinds.items[static_cast<std::size_t>(position - 1)];
  }
  const TReportKind& kind = run.kind;
  // The block and the range, clamped to what the block holds now.
  run.block = options.block ? *options.block : ResolveSetupBlock(ds, dataKind, setup);
  const TSPCBlock* block = ds.Block(run.block);
  if (!block || block->kind != dataKind) {
    ShowError(std::string("В наборе нет ни одного ") + KindStem(dataKind) + "ного блока");
    return false;
  }
  // The range is clamped to the block as it is now. For example, 1..50 on a 30-sample block
  // becomes 1..30, and a first of 0 becomes 1. If first still exceeds last, no statistic is
  // computed and the warning below reports no samples.
  SetupRange range = options.samples ? *options.samples : SetupSampleRange(setup, block->SampleCount());
  range.last = std::min(range.last, block->SampleCount());
  range.first = std::max(range.first, 1);
  run.firstSample = range.first;
  run.lastSample = range.last;
  // The parameters and their statistics.
  run.parameters = ReportParameters(ds, kind);
  if (run.parameters.empty()) {
    ShowError(std::string("В наборе нет ни одного ") + KindStem(dataKind) + "ного параметра");
    return false;
  }
  std::vector<TParamStat> stats;
  stats.reserve(run.parameters.size());
  const int blocks[] = {run.block};
  // Statistics stop at the first parameter with no used samples. The check after the loop then
  // refuses the report whenever any parameter is left out, so stats[i] always matches
  // run.parameters[i] later.
  for (const int p : run.parameters) {
    if (range.first > range.last) break;
    stats.push_back(ComputeParamStat(ds, p, blocks, range.first, range.last));
    if (stats.back().samplesUsed == 0) break;
  }
  if (stats.size() < run.parameters.size() || stats.empty() || stats.back().samplesUsed == 0) {
    // The count shown is the clamped range size, or 0 when the range is empty, which selects the
    // shorter message.
    const int samples = range.last >= range.first ? range.last - range.first + 1 : 0;
    ShowWarning(std::string("В исходных данных отчета не найдено ни одной ") +
                (samples == 0 ? std::string("выборки")
                              : "активной выборки (всего выборок - " + FormatInt(samples) + ")"));
    return false;
  }
  run.samplesText = ReportSamplesText(*block, range.first, range.last, run.lang);
  // The attestation (quantitative data only).
  std::optional<TAttestKind> attestKind;
  // Attestation applies only to variable data. A forced kind in the options wins over the setup,
  // and noAttestation overrides both.
  if (dataKind == DataKind::Var && !options.noAttestation && (options.attestation || setup.attest)) {
    if (options.attestation) {
      attestKind = *options.attestation;
    } else {
      const TAttestKindList list = ReadAttestKinds(ds.settings);
      const int position = list.Find(setup.attestKindId);
      if (position == 0) {
        ShowError("Не найден вид аттестации #" + FormatInt(setup.attestKindId) + ", указанный в настройках отчета");
        return false;
      }
      attestKind = list.items[static_cast<std::size_t>(position - 1)];
    }
    AttestationSetup a;
    a.block = run.block;
    a.firstSample = range.first;
    a.lastSample = range.last;
    a.attestationId = attestKind->id;
    run.attestation = EvaluateAttestation(ds, a, *attestKind, run.lang);
  }
  // The pictures.
  std::vector<ReportPictureJob> jobs;
  for (std::size_t i = 0; i < kind.pictures.size(); ++i) {
    const TReportImage& image = kind.pictures[i];
    const TPictureType* type = FindPictureType(image.type);
    // An entry is added for every image in order, so entry.number - 1 is its index in
    // run.pictures, which the outcome loop below relies on.
    ReportRunPicture& entry = run.pictures.emplace_back();
    entry.number = static_cast<int>(i) + 1;
    if (!type) {
      entry.reason = "unknown picture type";
      continue;
    }
    entry.code = std::string(type->code);
    entry.file = ReportPictureName(entry.number, *type, kind.graph.format, options.start);
    ReportPictureJob job;
    job.number = entry.number;
    job.image = &image;
    job.parameters = PictureParameters(ds, kind, image, run.parameters);
    if (job.parameters.empty()) {
      entry.reason = image.OneParameter() ? "the parameter no longer exists" : "no parameter fits the picture";
      continue;
    }
    job.path = JoinPath(folder, entry.file);
    jobs.push_back(std::move(job));
  }
  if (!jobs.empty()) {
    ReportPictureContext context{&ds, run.block, range.first, range.last, run.lang, kind.graph};
    const std::vector<ReportPictureOutcome> outcomes = ReportPictures().Produce(context, jobs);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      // Outcomes are matched to jobs by position. Jobs beyond the renderer's answer keep the
      // no-renderer reason and stay not produced.
      ReportRunPicture& entry = run.pictures[static_cast<std::size_t>(jobs[j].number - 1)];
      if (j < outcomes.size()) {
        entry.produced = outcomes[j].produced;
        entry.reason = outcomes[j].reason;
      } else {
        entry.reason = std::string(kNoRendererReason);
      }
    }
  }
  auto& log = platform::Current<platform::ILog>();
  for (const ReportRunPicture& entry : run.pictures) {
    if (!entry.produced) {
      log.LogLine("Report picture #" + FormatInt(entry.number) + " (" + entry.code + ") left out: " + entry.reason, ds.slot);
    }
  }
  // The process picture.
  DatasetReportContent content;
  // The process picture is tried only when the kind asks for it and the dataset holds picture
  // data. A failed write just leaves it out of the report.
  if (kind.processPicture && !ds.picture.data.empty()) {
    const std::string name = ReportProcessPictureName(options.start);
    const std::string path = JoinPath(folder, name);
    if (ReportPictures().WriteProcessPicture(ds.picture.data, path, content.processWidth, content.processHeight)) {
      content.processPicture = name;
      run.processPicture = path;
    }
  }
  // The title and the document.
  run.title = Trim(setup.header);
  if (run.title.empty()) run.title = Trim(kind.header);
  if (run.title.empty()) run.title = DefaultReportTitle(run.lang);
  content.dataset = &ds;
  content.kind = &kind;
  content.block = run.block;
  content.firstSample = range.first;
  content.lastSample = range.last;
  content.lang = run.lang;
  content.title = run.title;
  content.creator = Trim(setup.creator);
  content.parameters = run.parameters;
  // Extended rows use stats[i] for run.parameters[i], which the statistics check above keeps
  // aligned; this runs before stats is moved into content.
  if (dataKind == DataKind::Var && (kind.extended != 0 || kind.extendedMethod != 0)) {
    for (std::size_t i = 0; i < run.parameters.size(); ++i) {
      content.extended.push_back(
          ReportExtendedRows(ds, kind, run.parameters[i], stats[i], run.block, range.first, range.last, run.lang));
    }
  }
  content.stats = std::move(stats);
  if (run.attestation) {
    // content points into the local attestKind and run, so the document must be written while both
    // are alive, as it is on the next lines.
    content.attestKind = &*attestKind;
    content.attestation = &*run.attestation;
  }
  for (const ReportRunPicture& entry : run.pictures) {
    if (entry.produced) content.pictures.push_back(entry.file);
  }
  content.created = options.start;
  const THTMLList document = WriteDatasetReport(content);
  // The icons the attestation table shows.
  if (run.attestation && kind.attestIcons && !WriteAttestIcons(folder)) return false;
  run.document = JoinPath(folder, ReportDocumentName(options.start));
  if (!document.SaveToFile(run.document)) return false;
  run.logLine = ReportLogLine(*block, run.block, static_cast<int>(run.parameters.size()), run.samplesText,
                              static_cast<int>(kind.pictures.size()), run.title);
  log.LogLine(run.logLine, ds.slot);
  return true;
}

// built turns true only after the document is saved, so a caller can tell a failed build from a
// closed viewer. A missing session or report folder, or a failed build, returns Closed.
ReportResult BuildAndShowDatasetReport(const TDatasetSPC& ds, DataKind kind, const ReportShowInput& in, bool& built) {
  built = false;
  if (!in.session) return ReportResult::Closed;
  const std::optional<std::string> folder = in.session->MakeReportFolder();
  if (!folder) return ReportResult::Closed;
  const TReportSetup setup = ReadReportSetup(ds.settings, kind);
  ReportRunOptions options;
  options.start = in.start;
  DatasetReportRun run;
  if (!BuildDatasetReport(ds, kind, setup, *folder, options, run)) return ReportResult::Closed;
  built = true;

  TReportTask task;
  task.document = run.document;
  task.reportsFolder = in.reportsFolder;
  task.caption = "Отчет" + DatasetNameSuffix(ds);
  task.emailButton = static_cast<bool>(in.email);
  task.wordButton = true;
  task.settingsButton = true;
  task.recreateButton = false;
  task.logNumber = ds.slot;
  task.extraInfo = "Рисунки - " + GraphOutText(run.kind.graph);
  if (in.email) {
    // The callback captures locals by reference, so it may be called only while ShowReport below
    // runs. It handles only the e-mail request code and returns false for any other code.
    task.callback = [&](int code) {
      if (code != kReportRequestEmail) return false;
      const TSPCBlock& block = *ds.Block(run.block);
      ReportEmailInput mail;
      mail.datasetName = DatasetDisplayName(ds);
      mail.creator = Trim(setup.creator);
      mail.senderAddress = in.senderAddress;
      mail.company = in.company;
      mail.header = Trim(setup.header);
      mail.dataSource = DataSourceText(ds);
      mail.process = ds.processName;
      mail.comment = ds.comment;
      mail.blockName = block.name;
      mail.period = block.PeriodText(run.firstSample, run.lastSample);
      mail.blockPosition = run.block;
      mail.parameters = static_cast<int>(run.parameters.size());
      mail.created = in.start;
      std::vector<std::string> files{run.document};
      if (!run.processPicture.empty()) files.push_back(run.processPicture);
      // Attachments are the document, the process picture when written, and each produced picture,
      // in that order.
      for (const ReportRunPicture& p : run.pictures) {
        if (p.produced) files.push_back(JoinPath(run.folder, p.file));
      }
      return in.email(DatasetReportEmail(mail, std::move(files)));
    };
  }
  return ShowReport(task);
}

std::vector<ExtendedRow> ReportExtendedRows(const TDatasetSPC& dataset, const TReportKind& kind, int parameter,
                                            const TParamStat& stat, int block, int firstSample, int lastSample,
                                            Lang lang) {
  const TSPCParameter* p = dataset.Parameter(parameter);
  // Returns no rows for a missing or non-variable parameter, or when the kind asks for neither
  // extended tests, intervals nor a method.
  if (!p || p->kind != DataKind::Var || (kind.extended == 0 && kind.extendedMethod == 0)) return {};
  SampleSelection selection;
  selection.dataset = &dataset;
  selection.blocks = {block};
  selection.wholeBlocks = false;
  // The range is clamped to 1..65535 to fit the 16-bit fields; for example, a last sample of 70000
  // becomes 65535.
  selection.from = static_cast<std::uint16_t>(std::clamp(firstSample, 1, 65535));
  selection.to = static_cast<std::uint16_t>(std::clamp(lastSample, 1, 65535));
  CDataSet data;
  HistoExtract extract;
  // A failed extraction yields no rows instead of an error.
  if (!ExtractHistogramData(selection, parameter, data, extract)) return {};
  const CapTolerance tolerance = ToleranceOf(*p);
  ExtendedSettings settings;
  settings.lang = lang;
  settings.tests = (kind.extended & TReportKind::kExtendedTests) != 0;
  settings.intervals = (kind.extended & TReportKind::kExtendedIntervals) != 0;
  // Only methods 1 to 3 are applied; any other value keeps the default method in ExtendedSettings.
  if (kind.extendedMethod >= 1 && kind.extendedMethod <= 3) settings.method = static_cast<CapMethod>(kind.extendedMethod);
  const CapabilityFigures figures = FiguresOf(stat);
  const ExtendedAnalysis a =
      ComputeExtended(CollectAnalysedValues(data), tolerance, figures, IntervalInputsOf(stat, tolerance), settings);
  return ExtendedRows(a, figures, lang);
}

}  // namespace mv
