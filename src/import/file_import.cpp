/*
 * Imports a CSV/text file or a workbook into one block of an SPC dataset. Run checks the request
 * and settings, then reads the file; text goes through ReadTextTable into ImportLines, workbooks
 * through a WorkbookReader into ImportWorkbook. Both paths bind columns to quantitative parameters
 * in Bind, by chosen columns, by a tag in the parameter notes, or by name, and ask before writing.
 * SampleSplit decides where new samples begin. Text import writes row by row and can offer to
 * delete what it added after an error, while workbook import checks every row and the free sample
 * count before touching the block; PreviewImportFile shows the same headings and binding without
 * changing anything.
 */
#include "import/file_import.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "import/csv_table.h"
#include "platform/log_sink.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "spc/value_parsers.h"

namespace mv {
namespace {

// Joins the lines of questions and messages shown to the user.
constexpr std::string_view kCrLf = "\r\n";

std::string Num(std::int64_t n) { return std::to_string(n); }

// A cell as quoted in an error message, passed through CutToChars with TextTable::kShownChars so
// that a long cell does not swamp the message.
std::string Shown(std::string_view cell) { return Quoted(CutToChars(cell, TextTable::kShownChars)); }

// "dd.MM.yyyy hh:nn"
std::string StampText(TDateTime when) { return DateText(when) + " " + TimeText(when); }

// The extension without the dot, lower-cased.
std::string ExtensionOf(std::string_view path) {
  // Only the part after the last dot counts, so "Data.2024.CSV" gives "csv"; a path without a dot
  // gives "".
  const std::size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string() : LowerCase(path.substr(dot + 1));
}

// Only an Ok status counts; any other status of ParseImportedNumber makes the text non-numeric.
bool IsNumberText(std::string_view text) { return ParseImportedNumber(text).status == TypedNumberStatus::Ok; }

// The headings of a workbook: row 1 from column A, at most 30, up to the first empty one.
std::vector<std::string> SheetHeadings(const Worksheet& sheet) {
  // Headings are trimmed, and the first blank one ends the list, so with A1 "Дата", B1 blank and
  // C1 "X" there is one heading and column C is never read.
  std::vector<std::string> headings;
  for (int c = 1; c <= 30; ++c) {
    const std::string heading(Trim(sheet.Cell(1, c).AsText()));
    if (heading.empty()) break;
    headings.push_back(heading);
  }
  return headings;
}

// The data rows of a worksheet: from row 2 while column A is not empty, at most 200.
int SheetRows(const Worksheet& sheet) {
  // Data starts at row 2, under the headings, and the first empty A cell ends it, so rows after a
  // gap in column A are not imported.
  int rows = 0;
  while (rows < 200 && sheet.Cell(rows + 2, 1).kind != CellKind::Empty) ++rows;
  return rows;
}

// Per column: whether its first non-empty cell reads as a number (a date is none).
std::vector<bool> NumericColumns(const Worksheet& sheet, std::size_t columns) {
  // Columns without any non-empty cell within the counted rows stay false.
  std::vector<bool> numeric(columns, false);
  const int rows = SheetRows(sheet);
  for (std::size_t c = 0; c < columns; ++c) {
    for (int r = 2; r < rows + 2; ++r) {
      const WorkbookCell& cell = sheet.Cell(r, static_cast<int>(c) + 1);
      if (cell.kind == CellKind::Empty) continue;
      // A number cell flagged as a date does not count, while a text cell counts when
      // ParseImportedNumber reads it.
      numeric[c] = (cell.kind == CellKind::Number && !cell.date) || (cell.kind == CellKind::Text && IsNumberText(cell.text));
      // Only the first non-empty cell of the column decides; later cells are not looked at.
      break;
    }
  }
  return numeric;
}

std::vector<bool> NumericColumns(const TextTable& table) {
  // ReadTextTable gives every line exactly one cell per heading, so cells[c] is always in range
  // here.
  std::vector<bool> numeric(table.headings.size(), false);
  for (std::size_t c = 0; c < numeric.size(); ++c) {
    for (const TextTable::Line& line : table.lines) {
      if (line.cells[c].empty()) continue;
      numeric[c] = IsNumberText(line.cells[c]);
      break;
    }
  }
  return numeric;
}

// Where samples start as the rows of a run (a text file, a worksheet) come: the first row
// always; with a fixed size when the last sample holds it; with a fixed period when a row's
// date-time reaches the end of the current period (rows without a date-time stay in it).
class SampleSplit {
 public:
  // Keeps a reference to the settings, so the split must not outlive them.
  explicit SampleSplit(const FileImportSettings& settings) : m_s(settings) {}

  void First(std::optional<TDateTime> when) {
    // Only a fixed period of positive length needs an anchor; other modes keep no state.
    if (m_s.splitMode != ImportSplit::FixedPeriod || m_s.periodLength <= 0) return;
    Anchor(when);
  }
  // A later row; `lastPoints` is the points of the block's last sample, -1 when it has none.
  bool Next(std::optional<TDateTime> when, int lastPoints) {
    // With sampleSize 5, a last sample of 5 points starts a new one, 4 does not; -1 (no sample
    // yet) always does.
    if (m_s.splitMode == ImportSplit::FixedSize) return lastPoints < 0 || lastPoints >= m_s.sampleSize;
    // No split, no period, or an undated row: the row joins the current sample.
    if (m_s.splitMode != ImportSplit::FixedPeriod || m_s.periodLength <= 0 || !when) return false;
    if (!m_dated) {
      // Rows before the first dated one belong to its period.
      Anchor(when);
      return false;
    }
    const double length = m_s.periodLength;
    bool started = false;
    // Example: length 0.5, m_end 100 and when 6100: the gap 6000 exceeds 5000, so floor(6000 /
    // 0.5) = 12000 periods are skipped and m_end becomes 6100, then the loop below steps once more
    // to 6100.5.
    if (*when - m_end > 10000 * length) {
      // A long gap is crossed at once rather than period by period.
      const double skip = std::floor((*when - m_end) / length);
      m_start += skip * length;
      m_end += skip * length;
      started = true;
    }
    // A row exactly at m_end already belongs to the next period; crossing several periods still
    // starts only one sample.
    while (*when >= m_end) {
      m_start += length;
      m_end += length;
      started = true;
    }
    return started;
  }
  TDateTime PeriodStart() const { return m_start; }
  TDateTime PeriodEnd() const { return m_end; }
  bool Dated() const { return m_dated; }

 private:
  void Anchor(std::optional<TDateTime> when) {
    // Without a date the period starts at periodStart itself and m_dated stays false, so the first
    // dated row anchors again later.
    m_start = (when ? std::floor(*when) : 0) + m_s.periodStart;
    if (when) {
      while (m_start > *when) m_start -= m_s.periodLength;
    }
    m_end = m_start + m_s.periodLength;
    m_dated = when.has_value();
  }
  // The settings passed to the constructor; nothing here copies them.
  const FileImportSettings& m_s;
  TDateTime m_start = 0;
  TDateTime m_end = 0;
  bool m_dated = false;
};

}  // namespace

// Finds `tag=` in the parameter's note, as a whole word because a space is put before the note and
// the key. A value in double quotes is the text between the first two quotes after the key: note
// `d=5 col="Диаметр, мм"` with tag "col" gives `Диаметр, мм`. Otherwise the whole rest (through
// CutToChars at 200) is the value, later words included, so `col=D x=1` gives `D x=1`. An empty
// tag or a missing key gives "".
std::string TagValue(const TSPCParameter& parameter, std::string_view tag) {
  if (tag.empty()) return {};
  const std::string note = " " + parameter.note;
  const std::string key = " " + std::string(tag) + "=";
  const std::size_t at = note.find(key);
  if (at == std::string::npos) return {};
  const std::string rest = CutToChars(std::string_view(note).substr(at + key.size()), 200);
  const std::size_t open = rest.find('"');
  if (open != std::string::npos) {
    const std::size_t close = rest.find('"', open + 1);
    if (close != std::string::npos) return rest.substr(open + 1, close - open - 1);
  }
  return rest;
}

bool ReadTextTable(std::string_view bytes, char separator, TextTable& table, std::string& error) {
  // The table is reset first, so a failed read never leaves rows of an earlier file.
  table = TextTable{};
  CsvTable csv(bytes, separator);
  CsvRow row;
  if (!csv.NextRow(row)) {
    // An empty file (or only empty lines) has no heading row; a CSV error in the first row is
    // passed on instead.
    error = csv.Error().empty() ? "в файле нет строки заголовков" : csv.Error();
    return false;
  }
  // Columns beyond kMaxColumns are dropped from every row, headings and data alike.
  for (std::size_t i = 0; i < row.cells.size() && i < TextTable::kMaxColumns; ++i) {
    table.headings.push_back(CutToChars(Trim(row.cells[i]), 80));
  }
  // Spreadsheet programs end lines with a separator: empty headings at the end are no columns.
  while (!table.headings.empty() && table.headings.back().empty()) table.headings.pop_back();
  while (csv.NextRow(row)) {
    TextTable::Line line;
    line.line = row.line;
    bool any = false;
    for (std::size_t i = 0; i < table.headings.size(); ++i) {
      // Short rows are padded with empty cells and long rows cut to the headings' count, so every
      // line has one cell per heading.
      line.cells.emplace_back(i < row.cells.size() ? Trim(row.cells[i]) : std::string_view());
      any = any || !line.cells.back().empty();
    }
    // Lines whose kept cells are all blank are skipped, even if they had text in dropped columns.
    if (!any) continue;
    // At kMaxLines the read stops with success and complete false; the rest of the file is never
    // read.
    if (static_cast<int>(table.lines.size()) >= TextTable::kMaxLines) {
      table.complete = false;
      return true;
    }
    table.lines.push_back(std::move(line));
  }
  // A CSV error after some rows fails the whole read, and the caller discards the lines already
  // taken.
  if (!csv.Error().empty()) {
    error = csv.Error();
    return false;
  }
  return true;
}

// Counts columns bound to a parameter; 0 means none and date/time columns are marked apart, not
// here.
int ColumnBinding::Bound() const {
  return static_cast<int>(std::count_if(parameter.begin(), parameter.end(), [](int p) { return p > 0; }));
}

// The first column bound to `position`, or -1 when it is unbound or not a valid position.
int ColumnBinding::ColumnOf(int position) const {
  if (position <= 0) return -1;
  const auto at = std::find(parameter.begin(), parameter.end(), position);
  return at == parameter.end() ? -1 : static_cast<int>(at - parameter.begin());
}

// Moves a parameter to one column, or unbinds it with -1. The date and time columns and
// out-of-range columns are refused with false. All earlier columns of the parameter are cleared
// first, so a parameter sits in at most one column; a parameter already in `column` loses it.
bool ColumnBinding::Choose(int position, int column) {
  if (position <= 0 || column < -1 || column >= static_cast<int>(parameter.size()) || column == dateColumn ||
      column == timeColumn) {
    return false;
  }
  for (int& p : parameter) {
    if (p == position) p = 0;
  }
  if (column >= 0) parameter[static_cast<std::size_t>(column)] = position;
  return true;
}

// Headings are lower-cased and "дата"/"время" must match exactly to become the date and time
// columns. Every other heading is a data column, bound to the first quantitative parameter, by
// number, whose tag value occurs inside it and that no earlier heading took. Example: tag value
// "диам" binds heading "Диаметр, мм". With an empty tag TagValue gives "" for all, so only the
// date and time are found. `lowerTagValues` lower-cases the tag values too; without it a tag value
// with capitals never matches.
ColumnBinding BindColumns(const TDatasetSPC& ds, const std::vector<std::string>& headings, std::string_view tag,
                          bool lowerTagValues) {
  ColumnBinding b;
  b.parameter.assign(headings.size(), 0);
  std::vector<bool> taken(static_cast<std::size_t>(ds.ParameterCount()) + 1, false);
  for (std::size_t i = 0; i < headings.size(); ++i) {
    const std::string heading = LowerCase(headings[i]);
    if (heading == "дата") {
      b.dateColumn = static_cast<int>(i);
      continue;
    }
    if (heading == "время") {
      b.timeColumn = static_cast<int>(i);
      continue;
    }
    ++b.dataColumns;
    for (int p = 1; p <= ds.ParameterCount(); ++p) {
      const TSPCParameter& param = *ds.Parameter(p);
      if (param.kind != DataKind::Var || taken[static_cast<std::size_t>(p)]) continue;
      std::string value = TagValue(param, tag);
      if (lowerTagValues) value = LowerCase(value);
      if (!value.empty() && heading.find(value) != std::string::npos) {
        b.parameter[i] = p;
        taken[static_cast<std::size_t>(p)] = true;
        break;
      }
    }
  }
  // A heading that became the date or time column after an earlier one keeps the last.
  return b;
}

bool HasTaggedParameter(const TDatasetSPC& ds, std::string_view tag) {
  // The tag is trimmed here too, so a tag of only spaces counts as none.
  tag = Trim(tag);
  if (tag.empty()) return false;
  for (int p = 1; p <= ds.ParameterCount(); ++p) {
    const TSPCParameter& param = *ds.Parameter(p);
    if (param.kind == DataKind::Var && !TagValue(param, tag).empty()) return true;
  }
  return false;
}

// The tag wins only when it binds at least one column; otherwise binding falls back to names.
ColumnBinding DefaultBinding(const TDatasetSPC& ds, const std::vector<std::string>& headings,
                             const std::vector<bool>& numeric, std::string_view tag, bool lowerTagValues) {
  tag = Trim(tag);
  if (HasTaggedParameter(ds, tag)) {
    ColumnBinding tagged = BindColumns(ds, headings, tag, lowerTagValues);
    if (tagged.Bound() > 0) return tagged;
  }
  ColumnBinding b = BindColumns(ds, headings, {}, lowerTagValues);  // the date and time only
  const auto free = [&b](std::size_t c) {
    const int column = static_cast<int>(c);
    return b.parameter[c] == 0 && column != b.dateColumn && column != b.timeColumn;
  };
  int only = 0;
  for (int p = 1; p <= ds.ParameterCount(); ++p) {
    const TSPCParameter& param = *ds.Parameter(p);
    if (param.kind != DataKind::Var) continue;
    // `only` is 0 before any quantitative parameter, its number after exactly one, and -1 after a
    // second.
    only = only == 0 ? p : -1;
    for (std::size_t c = 0; c < headings.size(); ++c) {
      const std::string_view heading = Trim(headings[c]);
      // Each parameter takes the first free column whose trimmed heading equals its name or short
      // name by SameText, and a column once taken is no longer free.
      if (free(c) && (SameText(heading, param.name) || (!param.shortName.empty() && SameText(heading, param.shortName)))) {
        b.parameter[c] = p;
        break;
      }
    }
  }
  // With a single quantitative parameter and no name match, it goes to the first free column that
  // NumericColumns marked numeric; with two or more nothing is guessed.
  if (b.Bound() == 0 && only > 0) {
    for (std::size_t c = 0; c < headings.size() && c < numeric.size(); ++c) {
      if (free(c) && numeric[c]) {
        b.parameter[c] = only;
        break;
      }
    }
  }
  return b;
}

// One name per column, in column order: "дата", "время", the bound parameter's name, or "" for an
// unbound column.
std::vector<std::string> BindingNames(const TDatasetSPC& ds, const ColumnBinding& binding) {
  std::vector<std::string> names;
  for (std::size_t c = 0; c < binding.parameter.size(); ++c) {
    const int column = static_cast<int>(c);
    const TSPCParameter* param = ds.Parameter(binding.parameter[c]);
    if (column == binding.dateColumn) names.emplace_back("дата");
    else if (column == binding.timeColumn) names.emplace_back("время");
    else if (binding.parameter[c] > 0 && param != nullptr) names.push_back(param->name);
    else names.emplace_back();
  }
  return names;
}

std::optional<ImportSplit> ImportSplitOf(int number) {
  // Numbers outside 0..2 are refused, so an unknown stored value never becomes an ImportSplit.
  if (number < 0 || number > 2) return std::nullopt;
  return static_cast<ImportSplit>(number);
}

void FitSplitToBlock(FileImportSettings& settings, const TSPCBlock& block) {
  // A block with a fixed sample size imposes it only when the user chose no split; a chosen split
  // is kept.
  if (block.fixedSampleSize == 0 || settings.splitMode != ImportSplit::None) return;
  settings.splitMode = ImportSplit::FixedSize;
  settings.sampleSize = block.fixedSampleSize;
}

bool ReadImportFile(const std::string& path, std::string& bytes, std::string& error) {
  int code = 0;
  // The read is limited to kMaxImportFileBytes; on failure the bytes are cleared and the error
  // names the path and the error code with its text.
  if (ReadWholeFile(path, bytes, code, kMaxImportFileBytes)) return true;
  bytes.clear();
  error = "Сбой при чтении файла " + path + " (ошибка #" + std::to_string(code) + ": " + FileErrorText(code) + ")";
  return false;
}

bool IsBlockImportFile(std::string_view path) {
  const std::string ext = ExtensionOf(path);
  // "xls" is absent on purpose here; Run refuses it before this check with its own message.
  return ext == "txt" || ext == "csv" || ext == "tsv" || ext == "xlsx" || ext == "ods";
}

ImportPreview PreviewImportFile(const TDatasetSPC& ds, std::string_view path, std::string_view bytes, char separator,
                                int sheet, std::string_view tag) {
  ImportPreview preview;
  // WorkbookReaderFor chooses by the path; a null reader means the bytes are read as a text table.
  std::unique_ptr<WorkbookReader> workbook = WorkbookReaderFor(path);
  if (workbook) {
    preview.workbook = true;
    if (!workbook->Read(bytes)) {
      preview.error = "Сбой при чтении файла " + std::string(path) + " (" + workbook->Error() + ")";
      return preview;
    }
    for (int i = 0; i < workbook->SheetCount(); ++i) preview.sheets.push_back(workbook->Sheet(i).name);
    // The headings and their binding come from the first sheet, as the import takes them.
    const Worksheet& first = workbook->Sheet(0);
    preview.headings = SheetHeadings(first);
    preview.numeric = NumericColumns(first, preview.headings.size());
    preview.binding = DefaultBinding(ds, preview.headings, preview.numeric, tag, false);
    // The shown sheet index is clamped, so -1 shows the first sheet and too large an index shows
    // the last.
    const Worksheet& shown = workbook->Sheet(std::clamp(sheet, 0, workbook->SheetCount() - 1));
    const int rows = SheetRows(shown);
    for (int r = 2; r < rows + 2; ++r) {
      std::vector<std::string> row;
      // Cells are read for every heading up to SheetRows, so at most 200 rows are shown.
      for (std::size_t c = 0; c < preview.headings.size(); ++c) row.push_back(shown.Cell(r, static_cast<int>(c) + 1).AsText());
      preview.rows.push_back(std::move(row));
    }
    return preview;
  }
  TextTable table;
  std::string error;
  if (!ReadTextTable(bytes, separator, table, error)) {
    preview.error = "Сбой при чтении файла " + std::string(path) + " (" + error + ")";
    return preview;
  }
  preview.headings = table.headings;
  preview.numeric = NumericColumns(table);
  // Text tables match tag values lower-cased, as ImportLines does; workbooks do not, as
  // ImportWorkbook does.
  preview.binding = DefaultBinding(ds, preview.headings, preview.numeric, tag, true);
  for (const TextTable::Line& line : table.lines) {
    // The text preview shows at most ImportPreview::kRows lines, cut with CutToChars like error
    // messages.
    if (static_cast<int>(preview.rows.size()) >= ImportPreview::kRows) break;
    std::vector<std::string> row;
    for (const std::string& cell : line.cells) row.push_back(CutToChars(cell, TextTable::kShownChars));
    preview.rows.push_back(std::move(row));
  }
  return preview;
}

FileImport::FileImport(TDatasetSPC& ds, int blockPosition, const FileImportSettings& settings)
    : m_ds(ds), m_position(blockPosition), m_settings(settings) {}

bool FileImport::Ask(const std::string& text) { return m_talk.Ask(text); }

void FileImport::Inform(const std::string& text) { m_talk.Inform(text); }

// Records the message as an error in the talk and shows it as a warning or an error; it always
// returns false so callers can return it directly.
bool FileImport::Refuse(const std::string& text, bool warning) {
  m_talk.lines.push_back({EditingTalk::Kind::Error, text});
  if (warning) ShowWarning(text); else ShowError(text);
  return false;
}

// Every log line goes both to the talk and to the platform log under the dataset's slot.
void FileImport::Log(const std::string& text) {
  m_talk.lines.push_back({EditingTalk::Kind::Log, text});
  platform::Current<platform::ILog>().LogLine(text, m_ds.slot);
}

void FileImport::LogError(const std::string& text) {
  // In the talk the error stays a Log line, marked only by its "[ERR] " prefix.
  m_talk.lines.push_back({EditingTalk::Kind::Log, "[ERR] " + text});
  platform::Current<platform::ILog>().LogError(text, m_ds.slot);
}

bool FileImport::CheckFields(std::string_view sizeText, std::string_view lengthText, std::string_view startText) {
  // Checked in order: the file name, the tag, then the fields of the split mode; the first failure
  // is the only message.
  if (Trim(m_settings.file).empty()) return Refuse("Не указано имя файла для импорта", true);
  const std::string tag(Trim(m_settings.tag));
  // A tag decides the binding unless the columns were chosen; without one the default binding
  // takes over.
  const bool chosen = m_request != nullptr && !m_request->columnOf.empty();
  // A tag that no quantitative parameter carries is refused here, unless the request chose the
  // columns itself.
  if (!chosen && !tag.empty() && !HasTaggedParameter(m_ds, tag)) {
    return Refuse("Нет ни одного количественного параметра, содержащего тег " + tag);
  }
  if (m_settings.splitMode == ImportSplit::FixedSize) {
    // The sample size must be an integer from 1 to kMaxPoints and is stored in the settings.
    const auto size = ParseInteger(Trim(sizeText), 1, static_cast<std::int64_t>(kMaxPoints));
    if (!size) return Refuse("Неверно указан размер выборки (1.." + Num(kMaxPoints) + ")", true);
    m_settings.sampleSize = static_cast<int>(*size);
  }
  if (m_settings.splitMode == ImportSplit::FixedPeriod) {
    const auto length = ParseClockTime(lengthText);
    if (!length) {
      return Refuse("Неверно указана длительность периода, включаемого в выборку (формат \"чч:мм\", например, 8:00)",
                    true);
    }
    const auto start = ParseClockTime(startText);
    if (!start) {
      return Refuse(
          "Неверно указано начальное время для отсчета периода, включаемого в выборку (формат \"чч:мм\", например, "
          "7:30)",
          true);
    }
    // The period's start must be below its length: length 8:00 and start 7:30 pass, start 9:00 is
    // refused.
    if (!(*length > *start)) return Refuse("Начальное время должно быть меньше длительности выборки", true);
    m_settings.periodLength = *length;
    m_settings.periodStart = *start;
  }
  // The trimmed tag replaces the typed one, so later matching ignores surrounding spaces.
  m_settings.tag = tag;
  return true;
}

std::string FileImport::BindingQuestion(int quantitative, bool capital) const {
  // Date and time columns are not counted among the data columns; they are only mentioned in
  // brackets.
  const int columns = m_binding.dataColumns;
  // The verb and the participle agree with the count of columns, the dative with the parameters'.
  std::string text = std::string(capital ? "И" : "и");
  text += PluralFormRu(columns, "меется ", "меются ", "меются ");
  text += PluralRu(columns, " столб", "ец", "ца", "цов") + " данных";
  if (m_binding.dateColumn >= 0) {
    text += std::string(" (кроме того, дата") + (m_binding.timeColumn >= 0 ? " и время" : "") + ")";
  }
  const int bound = m_binding.Bound();
  text += PluralFormRu(columns, ", привязанный к ", ", привязанных к ", ", привязанных к ");
  text += Num(bound);
  text += PluralFormRu(bound, " параметру", " параметрам", " параметрам");
  // "из N" is added only when fewer than all quantitative parameters are bound.
  if (bound < quantitative) text += " из " + Num(quantitative);
  return text + ".";
}

bool FileImport::ImportText(std::string_view path, std::string_view bytes) {
  Log("Load SPC data from text file: " + std::string(path));
  TextTable table;
  std::string error;
  if (!ReadTextTable(bytes, m_settings.separator, table, error)) {
    return Refuse("Сбой при чтении файла " + std::string(path) + " (" + error + ")");
  }
  bool complete = table.complete;
  // A table cut at kMaxLines is offered for loading in part; refusing ends the import with false.
  if (!complete) {
    complete = Ask("Импорт завершился с ошибками, однако часть данных может быть загружена в текущий блок." +
                   std::string(kCrLf) + std::string(kCrLf) + "Загрузить?");
  }
  // The log records whether the table was complete, not the user's answer.
  Log(std::string("File load ") + (table.complete ? "completed" : "breaked") + ": " + Num(table.headings.size()) +
      " columns, " + Num(table.lines.size()) + " lines");
  if (!complete) return false;
  return ImportLines(path, table);
}

bool FileImport::Bind(const std::vector<std::string>& headings, const std::vector<bool>& numeric, bool lowerTagValues,
                      std::string_view path) {
  const std::string tag(Trim(m_settings.tag));
  // Chosen columns: columnOf[i] is the column of parameter i + 1, and negative entries are
  // skipped. Columns that Choose refuses are ignored without a message, and the request's maps are
  // not used on this path.
  if (m_request != nullptr && !m_request->columnOf.empty()) {
    m_binding = BindColumns(m_ds, headings, {}, lowerTagValues);  // the date and time only
    for (std::size_t i = 0; i < m_request->columnOf.size(); ++i) {
      const int p = static_cast<int>(i) + 1;
      const TSPCParameter* param = m_ds.Parameter(p);
      if (param != nullptr && param->kind == DataKind::Var && m_request->columnOf[i] >= 0) {
        m_binding.Choose(p, m_request->columnOf[i]);
      }
    }
    return true;
  }
  // With a tag only tag values bind; a tag that matches no heading leaves nothing bound, which the
  // callers refuse.
  m_binding = tag.empty() ? DefaultBinding(m_ds, headings, numeric, {}, lowerTagValues)
                          : BindColumns(m_ds, headings, tag, lowerTagValues);
  if (m_request == nullptr) return true;
  for (const FileImportRequest::Map& map : m_request->maps) {
    const TSPCParameter* param = m_ds.Parameter(map.parameter);
    if (param == nullptr || param->kind != DataKind::Var) {
      return Refuse("Параметр " + std::to_string(map.parameter) + " не является количественным");
    }
    // A map names its column by heading (first heading equal by SameText) or, failing that, by its
    // 1-based number, so "3" without a heading "3" is the third column. An empty column unbinds
    // the parameter.
    const std::string_view wanted = Trim(map.column);
    int column = -1;
    if (!wanted.empty()) {
      for (std::size_t c = 0; c < headings.size() && column < 0; ++c) {
        if (SameText(Trim(headings[c]), wanted)) column = static_cast<int>(c);
      }
      if (column < 0) {
        if (const auto n = ParseInteger(wanted, 1, static_cast<std::int64_t>(headings.size()))) {
          column = static_cast<int>(*n) - 1;
        }
      }
      // A column that is missing, or is the date or time column, stops the import with a logged
      // error.
      if (column < 0 || !m_binding.Choose(map.parameter, column)) {
        const std::string text = "В файле " + std::string(path) + " нет столбца данных " + Quoted(wanted);
        LogError(text);
        return Refuse(text);
      }
    } else {
      m_binding.Choose(map.parameter, -1);
    }
  }
  return true;
}

bool FileImport::ImportLines(std::string_view path, const TextTable& table) {
  Log("Import data to block " + Num(m_position));
  if (!Bind(table.headings, NumericColumns(table), true, path)) return false;
  if (m_binding.Bound() == 0) {
    const std::string text =
        "В импортируемых данных не обнаружены столбцы, которые можно связать с параметрами набора данных";
    LogError(text);
    return Refuse(text);
  }
  const int quantitative = m_ds.CountOfKind(DataKind::Var);
  // Nothing is written before the user agrees to the binding shown.
  if (!Ask(BindingQuestion(quantitative, true) + std::string(kCrLf) + std::string(kCrLf) +
           "Импортировать в текущий блок?")) {
    return false;
  }
  TSPCBlock& block = *m_ds.Block(m_position);
  const int samplesBefore = block.SampleCount();
  const bool hasDate = m_binding.dateColumn >= 0;
  const bool hasTime = m_binding.timeColumn >= 0;
  const TDateTime now = Now();
  std::string stop;
  int stopLine = 0;
  TDateTime previous = 0;
  bool first = true;
  SampleSplit split(m_settings);
  // Rows are written as they are read; the first error ends the loop and leaves what was already
  // written in the block.
  for (const TextTable::Line& line : table.lines) {
    const auto cell = [&line](int column) -> const std::string& { return line.cells[static_cast<std::size_t>(column)]; };
    TDateTime when = 0;
    if (hasDate) {
      // With a date column every row needs a readable date; with a time column also a readable
      // time, and an empty time cell is an error too.
      const auto date = ParseTableDate(cell(m_binding.dateColumn));
      if (!date) {
        stop = "Неверно указана дата - " + Shown(cell(m_binding.dateColumn));
      } else {
        when = *date;
        if (hasTime && !cell(m_binding.timeColumn).empty()) {
          const auto time = ParseClockTime(cell(m_binding.timeColumn));
          if (!time) stop = "Неверно указано время - " + Shown(cell(m_binding.timeColumn));
          else when += *time;
        } else if (hasTime) {
          stop = "Неверно указано время - " + Shown(cell(m_binding.timeColumn));
        }
      }
      // Rows must not go back in time; equal date-times are allowed.
      if (stop.empty() && !first && when < previous) {
        stop = "Дата и время меньше, чем в предыдущей строке - " + StampText(when);
      }
    }
    if (!stop.empty()) {
      stopLine = line.line;
      break;
    }
    // Without a date column rows carry no date-time, so a fixed period never starts a second
    // sample.
    const std::optional<TDateTime> dated = hasDate ? std::optional<TDateTime>(when) : std::nullopt;
    bool newSample = first;
    // The first row always starts a new sample, even when the block already has samples.
    if (first) {
      split.First(dated);
    } else {
      // Skipped periods make no empty samples: one new sample for the line.
      newSample = split.Next(dated, block.SampleCount() == 0 ? -1 : block.Samples().back().PointCount());
    }
    const TDateTime periodStart = split.PeriodStart();
    const TDateTime periodEnd = split.PeriodEnd();
    if (newSample) {
      std::string note;
      // With writePeriod, a sample started under a fixed period is noted with its period's start
      // and end.
      if (m_settings.splitMode == ImportSplit::FixedPeriod && m_settings.writePeriod) {
        note = StampText(periodStart) + " - " + TimeText(periodEnd);
      }
      // The block's sample cap is checked before adding, and a failed AddSample is reported the
      // same way.
      if (block.SampleCount() >= static_cast<int>(kMaxSamples) || !block.AddSample(note, "", true, now)) {
        stop = "Количество выборок в текущем блоке достигло максимума (" + Num(kMaxSamples) +
               "). Часть данных не импортирована из источника";
        stopLine = line.line;
        break;
      }
      ++m_added;
      m_changed = true;
    }
    TSPCSample& sample = block.Samples().back();
    if (!sample.AddPoint()) {
      stop = "Не все данные импортированы, т.к. превышен максимальный объем выборки (" + Num(sample.PointCount()) +
             " замеров)";
      stopLine = line.line;
      break;
    }
    m_changed = true;
    ++m_points;
    // PointCount after AddPoint is the new point's 1-based index.
    TFileSmpPoint point = sample.Point(sample.PointCount());
    if (hasDate) {
      point.SetDateTime(when);
      point.SetFlags(static_cast<std::uint16_t>(point.Flags() | point_flag::kOwnDate |
                                                (hasTime ? point_flag::kOwnTime : 0)));
      // The first point of a sample dates the sample: the period start under a fixed period, else
      // the point's own date-time.
      if (sample.PointCount() == 1) {
        sample.dateTime = m_settings.splitMode == ImportSplit::FixedPeriod ? periodStart : when;
        sample.flags = static_cast<std::uint16_t>(sample.flags | sample_flag::kHasDate |
                                                  (hasTime ? sample_flag::kHasTime : 0));
      }
    }
    // Loops only while no error is set, so with stopOnBad the first bad cell ends the row.
    for (std::size_t c = 0; c < m_binding.parameter.size() && stop.empty(); ++c) {
      const int p = m_binding.parameter[c];
      if (p == 0) continue;
      const std::string& text = line.cells[c];
      // Empty cells leave the parameter without a value and are not counted as bad.
      if (text.empty()) continue;  // no value, nothing wrong
      const TSPCParameter& param = *m_ds.Parameter(p);
      // The number is read from the whole cell: a cut one would read another value.
      const TypedNumber n = ParseImportedNumber(text);
      const bool numeric = n.status == TypedNumberStatus::Ok;
      // A number outside the parameter's data limits is treated like non-numeric text: it stops
      // the import with stopOnBad, else it is counted in m_bad and left out.
      if (numeric && param.IsInDataLimits(n.value)) {
        point.SetValue(p, n.value);
        continue;
      }
      if (m_settings.stopOnBad) {
        stop = numeric ? "Неподходящие данные для параметра " + param.name + " (" + param.dataLimits.Text() + ") - " +
                             Shown(text)
                       : "Нечисловые данные для параметра " + param.name + " - " + Shown(text);
        stopLine = line.line;
      } else {
        ++m_bad;
      }
    }
    if (!stop.empty()) break;
    previous = when;
    first = false;
  }
  bool stopped = !stop.empty();
  if (stopped) {
    const std::string text = "Строка " + Num(stopLine) + ": " + stop;
    LogError(text);
    Refuse(text);
    // Deletion is offered only when something was added; deleting resets the counters, but
    // m_changed stays true so the block is still recomputed.
    if (m_added > 0 || m_points > 0) {
      if (Ask("Импорт завершился с ошибками, однако часть данных была загружена в текущий блок." + std::string(kCrLf) +
              std::string(kCrLf) + "Удалить импортированную часть данных?")) {
        // The samples this import added, last first; points put into an earlier sample go too.
        while (block.SampleCount() > samplesBefore) block.DeleteSample(block.SampleCount());
        m_added = 0;
        m_points = 0;
        m_bad = 0;
      }
    }
  }
  // Tolerance marks are updated only for samples added by this import.
  for (int i = samplesBefore + 1; i <= block.SampleCount(); ++i) m_ds.UpdateToleranceMarks(*block.Sample(i));
  if (m_changed) {
    // Added or removed: the block and the dataset are changed either way.
    m_ds.ComputeBlockStats(m_position);
    block.changed = true;
    block.changedAt = Now();
    m_ds.Touch();
  }
  Log(std::string("Import ") + (stopped ? "breaked" : "completed") + ": " + Num(m_binding.Bound()) + " parameters, " +
      Num(m_added) + " samples, " + Num(m_points) + " points, " + Num(m_bad) + " bad data cells");
  // The closing message reports the counts after a possible deletion.
  std::string info = PluralRu(m_added, " выбор", "ка", "ки", "ок") + " (" + Num(m_points) + " замеров) загружено";
  if (m_bad > 0) info += ", количество неподходящих значений - " + Num(m_bad);
  Inform(info);
  return !stopped;
}

bool FileImport::ImportWorkbook(std::string_view path, const WorkbookReader& workbook, std::vector<int> list) {
  // An empty list means every sheet, in workbook order.
  if (list.empty()) {
    for (int i = 0; i < workbook.SheetCount(); ++i) list.push_back(i);
  }
  const int sheets = static_cast<int>(list.size());
  const std::string word(workbook.FileWord());
  Log("Load SPC data from workbook: " + std::string(path) + ", " + Num(sheets) + " sheets");
  if (sheets == 0) return Refuse("В " + word + " не обнаружены столбцы с данными параметров");
  const Worksheet& firstSheet = workbook.Sheet(list.front());
  // The headings and the binding come from the first listed sheet and are applied by position to
  // every sheet.
  const std::vector<std::string> headings = SheetHeadings(firstSheet);
  if (!Bind(headings, NumericColumns(firstSheet, headings.size()), false, path)) return false;
  // Headings of only "дата" and "время" (or none) have no data columns, which is refused before
  // the binding check.
  if (m_binding.dataColumns == 0) return Refuse("В " + word + " не обнаружены столбцы с данными параметров");
  if (m_binding.Bound() == 0) {
    return Refuse("В " + word + " не обнаружены столбцы, которые можно связать с параметрами набора данных");
  }
  const int quantitative = m_ds.CountOfKind(DataKind::Var);
  if (!Ask("В файле " + std::string(path) + " на " + PluralRu(sheets, " лист", "е", "ах", "ах") + " " +
           BindingQuestion(quantitative, false) +
           std::string(kCrLf) + "Импортировать в текущий блок?")) {
    return false;
  }
  // A number cell is taken as a date-time as it is; a text cell is parsed as a time or a date;
  // other kinds give none.
  const auto cellDate = [](const WorkbookCell& cell, bool timeOnly) -> std::optional<TDateTime> {
    if (cell.kind == CellKind::Number) return cell.number;
    if (cell.kind != CellKind::Text) return std::nullopt;
    return timeOnly ? ParseClockTime(cell.text) : ParseTableDate(cell.text);
  };
  const bool hasDate = m_binding.dateColumn >= 0;
  const bool hasTime = m_binding.timeColumn >= 0;
  // The first pass reads every row's date-time and cuts the rows into samples: every worksheet
  // starts one (an empty worksheet gives an empty sample), the split cuts further.
  struct Row {
    int sheet = 0;  // index into `list`
    int row = 0;    // 0: no row, only the sheet's sample
    bool newSample = false;
    std::optional<TDateTime> when;
    TDateTime periodStart = 0;
    TDateTime periodEnd = 0;
    bool periodDated = false;
  };
  std::vector<Row> rows;
  int samples = 0;
  for (int s = 0; s < sheets; ++s) {
    const Worksheet& sheet = workbook.Sheet(list[static_cast<std::size_t>(s)]);
    const int count = SheetRows(sheet);
    SampleSplit split(m_settings);
    int points = 0;
    // A sheet without data rows still adds one empty sample, kept as row 0.
    if (count == 0) rows.push_back({s, 0, true, std::nullopt, 0, 0, false});
    for (int r = 2; r < count + 2; ++r) {
      // Each sheet starts its own sample at its first data row, and the split is fresh per sheet.
      Row row{s, r, r == 2, std::nullopt, 0, 0, false};
      if (hasDate) {
        row.when = cellDate(sheet.Cell(r, m_binding.dateColumn + 1), false);
        if (row.when && hasTime) {
          const auto time = cellDate(sheet.Cell(r, m_binding.timeColumn + 1), true);
          // The day comes from the date cell and the time of day from the time cell: date 45000.7
          // with time 0.25 gives 45000.25.
          if (time) row.when = std::floor(*row.when) + (*time - std::floor(*time));
        }
      }
      if (row.newSample) split.First(row.when);
      else row.newSample = split.Next(row.when, points);
      // Counts the points of the current sample for the fixed-size split.
      points = row.newSample ? 1 : points + 1;
      row.periodStart = split.PeriodStart();
      row.periodEnd = split.PeriodEnd();
      row.periodDated = split.Dated();
      rows.push_back(row);
    }
  }
  for (const Row& row : rows) samples += row.newSample ? 1 : 0;
  TSPCBlock& block = *m_ds.Block(m_position);
  // The whole import is refused when the block cannot hold all samples; the block is not touched
  // yet.
  const int free = static_cast<int>(kMaxSamples) - block.SampleCount();
  if (free < samples) {
    return Refuse("В текущий блок можно загрузить только " + Num(free) + " выборок из " + Num(samples) +
                  ", имеющихся в " + word + "." + std::string(kCrLf) + "Импорт прерван");
  }
  // Everything is checked: from here nothing can fail part-way.
  const TDateTime now = Now();
  const int samplesBefore = block.SampleCount();
  for (const Row& row : rows) {
    if (row.newSample) {
      std::string note;
      if (m_settings.splitMode == ImportSplit::FixedPeriod && m_settings.writePeriod) {
        note = StampText(row.periodStart) + " - " + TimeText(row.periodEnd);
      }
      // AddSample's result is not checked, since the free sample count was checked above.
      block.AddSample(note, "", true, now);
      ++m_added;
    }
    if (row.row == 0) continue;
    const Worksheet& sheet = workbook.Sheet(list[static_cast<std::size_t>(row.sheet)]);
    TSPCSample& sample = block.Samples().back();
    // A row whose point does not fit in the sample is skipped and the import goes on.
    if (!sample.AddPoint()) continue;
    ++m_points;
    TFileSmpPoint point = sample.Point(sample.PointCount());
    if (row.when) {
      point.SetDateTime(*row.when);
      point.SetFlags(static_cast<std::uint16_t>(point.Flags() | point_flag::kOwnDate |
                                                (hasTime ? point_flag::kOwnTime : 0)));
      if (sample.PointCount() == 1) {
        // The period start dates the sample only when the period was anchored on a real date.
        sample.dateTime = m_settings.splitMode == ImportSplit::FixedPeriod && row.periodDated ? row.periodStart : *row.when;
        sample.flags = static_cast<std::uint16_t>(sample.flags | sample_flag::kHasDate |
                                                  (hasTime ? sample_flag::kHasTime : 0));
      }
    }
    for (std::size_t c = 0; c < m_binding.parameter.size(); ++c) {
      const int p = m_binding.parameter[c];
      if (p == 0) continue;
      const WorkbookCell& cell = sheet.Cell(row.row, static_cast<int>(c) + 1);
      if (cell.kind == CellKind::Empty) continue;
      // Number and text cells are both read from their text; other kinds count as bad. Empty cells
      // are skipped before this.
      const TypedNumber n = cell.kind == CellKind::Number || cell.kind == CellKind::Text
                                ? ParseImportedNumber(cell.AsText())
                                : TypedNumber{TypedNumberStatus::Invalid, 0};
      if (n.status == TypedNumberStatus::Ok) {
        point.SetValue(p, n.value);
      } else {
        ++m_bad;
      }
    }
  }
  for (int i = samplesBefore + 1; i <= block.SampleCount(); ++i) m_ds.UpdateToleranceMarks(*block.Sample(i));
  // This path always changes the block once it gets here, so it is marked changed without a
  // condition.
  m_changed = true;
  m_ds.ComputeBlockStats(m_position);
  block.changed = true;
  block.changedAt = Now();
  m_ds.Touch();
  Log("Load completed: params - " + Num(m_binding.dataColumns) + ", samples - " + Num(m_added) + ", points - " +
      Num(m_points) + ", non-numeric cells - " + Num(m_bad));
  return true;
}

bool FileImport::Run(const FileImportRequest& request) {
  // The request is held only during this call; the Release destructor clears m_request on every
  // return.
  m_request = &request;
  struct Release {
    const FileImportRequest*& held;
    ~Release() { held = nullptr; }
  } release{m_request};
  // m_started tells whether the import reached reading the data, m_missingSheet which requested
  // sheet was not found.
  m_started = false;
  m_missingSheet.clear();
  const std::string path = m_settings.file;
  // Legacy .xls files get their own refusal before the fields are checked.
  if (ExtensionOf(path) == "xls") return Refuse(std::string(kXlsRefusal));
  if (!CheckFields(request.sizeText, request.lengthText, request.startText)) return false;
  if (!IsBlockImportFile(path)) return Refuse("Неизвестное расширение имени файла - " + path);
  std::string bytes;
  std::string error;
  if (!ReadImportFile(path, bytes, error)) return Refuse(error);
  std::unique_ptr<WorkbookReader> workbook = WorkbookReaderFor(path);
  if (!workbook) {
    m_started = true;
    return ImportText(path, bytes);
  }
  // The whole workbook is read and checked before the block changes.
  if (!workbook->Read(bytes)) return Refuse("Сбой при чтении файла " + path + " (" + workbook->Error() + ")");
  std::vector<int> picked;
  // Every requested sheet must exist, or nothing is imported; no names means all sheets.
  for (const std::string& name : request.sheets) {
    const int index = workbook->FindSheet(name);
    if (index < 0) {
      m_missingSheet = name;
      return Refuse("В " + std::string(workbook->FileWord()) + " нет листа " + Quoted(name));
    }
    picked.push_back(index);
  }
  m_started = true;
  return ImportWorkbook(path, *workbook, picked);
}

}  // namespace mv
