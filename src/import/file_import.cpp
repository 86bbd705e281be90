#include "import/file_import.h"

#include <algorithm>
#include <cmath>

#include "core/date_time.h"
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

constexpr std::string_view kCrLf = "\r\n";

std::string Num(std::int64_t n) { return std::to_string(n); }

std::string Shown(std::string_view cell) { return Quoted(CutToChars(cell, TextTable::kShownChars)); }

// "dd.MM.yyyy hh:nn"
std::string StampText(TDateTime when) { return DateText(when) + " " + TimeText(when); }

}  // namespace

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
  table = TextTable{};
  CsvTable csv(bytes, separator);
  CsvRow row;
  if (!csv.NextRow(row)) {
    error = csv.Error().empty() ? "в файле нет строки заголовков" : csv.Error();
    return false;
  }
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
      line.cells.emplace_back(i < row.cells.size() ? Trim(row.cells[i]) : std::string_view());
      any = any || !line.cells.back().empty();
    }
    if (!any) continue;
    if (static_cast<int>(table.lines.size()) >= TextTable::kMaxLines) {
      table.complete = false;
      return true;
    }
    table.lines.push_back(std::move(line));
  }
  if (!csv.Error().empty()) {
    error = csv.Error();
    return false;
  }
  return true;
}

int ColumnBinding::Bound() const {
  return static_cast<int>(std::count_if(parameter.begin(), parameter.end(), [](int p) { return p > 0; }));
}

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

bool IsBlockImportFile(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = LowerCase(path.substr(dot + 1));
  return ext == "txt" || ext == "csv" || ext == "tsv" || ext == "xlsx" || ext == "ods";
}

ImportPreview PreviewImportFile(const TDatasetSPC& ds, std::string_view path, std::string_view bytes, char separator,
                                int sheet, std::string_view tag) {
  ImportPreview preview;
  const auto describe = [&](const ColumnBinding& b) {
    for (std::size_t c = 0; c < preview.headings.size(); ++c) {
      const int column = static_cast<int>(c);
      if (column == b.dateColumn) preview.bindings.emplace_back("дата");
      else if (column == b.timeColumn) preview.bindings.emplace_back("время");
      else if (b.parameter[c] > 0) preview.bindings.push_back(ds.Parameter(b.parameter[c])->name);
      else preview.bindings.emplace_back();
    }
  };
  std::unique_ptr<WorkbookReader> workbook = WorkbookReaderFor(path);
  if (workbook) {
    if (!workbook->Read(bytes)) {
      preview.error = "Сбой при чтении файла " + std::string(path) + " (" + workbook->Error() + ")";
      return preview;
    }
    for (int i = 0; i < workbook->SheetCount(); ++i) preview.sheets.push_back(workbook->Sheet(i).name);
    const Worksheet& first = workbook->Sheet(0);
    for (int c = 1; c <= 30; ++c) {
      const std::string heading(Trim(first.Cell(1, c).AsText()));
      if (heading.empty()) break;
      preview.headings.push_back(heading);
    }
    describe(BindColumns(ds, preview.headings, tag, false));
    const Worksheet& shown = workbook->Sheet(std::clamp(sheet, 0, workbook->SheetCount() - 1));
    for (int r = 2; r <= 201 && shown.Cell(r, 1).kind != CellKind::Empty; ++r) {
      std::vector<std::string> row;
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
  describe(BindColumns(ds, preview.headings, tag, true));
  for (const TextTable::Line& line : table.lines) {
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

bool FileImport::Refuse(const std::string& text, bool warning) {
  m_talk.lines.push_back({EditingTalk::Kind::Error, text});
  if (warning) ShowWarning(text); else ShowError(text);
  return false;
}

void FileImport::Log(const std::string& text) {
  m_talk.lines.push_back({EditingTalk::Kind::Log, text});
  platform::Current<platform::ILog>().LogLine(text, m_ds.slot);
}

void FileImport::LogError(const std::string& text) {
  m_talk.lines.push_back({EditingTalk::Kind::Log, "[ERR] " + text});
  platform::Current<platform::ILog>().LogError(text, m_ds.slot);
}

bool FileImport::CheckFields(std::string_view sizeText, std::string_view lengthText, std::string_view startText) {
  if (Trim(m_settings.file).empty()) return Refuse("Не указано имя файла для импорта", true);
  const std::string tag(Trim(m_settings.tag));
  if (tag.empty()) return Refuse("Не указан тег для привязки параметров", true);
  bool tagged = false;
  for (int p = 1; p <= m_ds.ParameterCount(); ++p) {
    const TSPCParameter& param = *m_ds.Parameter(p);
    if (param.kind == DataKind::Var && !TagValue(param, tag).empty()) tagged = true;
  }
  if (!tagged) return Refuse("Нет ни одного количественного параметра, содержащего тег " + tag);
  if (m_settings.splitMode == 1) {
    const auto size = ParseInteger(Trim(sizeText), 1, static_cast<std::int64_t>(kMaxPoints));
    if (!size) return Refuse("Неверно указан размер выборки (1.." + Num(kMaxPoints) + ")", true);
    m_settings.sampleSize = static_cast<int>(*size);
  }
  if (m_settings.splitMode == 2) {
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
    if (!(*length > *start)) return Refuse("Начальное время должно быть меньше длительности выборки", true);
    m_settings.periodLength = *length;
    m_settings.periodStart = *start;
  }
  m_settings.tag = tag;
  return true;
}

std::string FileImport::BindingQuestion(int quantitative) const {
  std::string text = Num(m_binding.dataColumns) + " столбцов данных";
  if (m_binding.dateColumn >= 0) {
    text += std::string(" (кроме того, дата") + (m_binding.timeColumn >= 0 ? " и время" : "") + ")";
  }
  text += ", привязанных к " + Num(m_binding.Bound()) + " параметрам";
  if (m_binding.Bound() < quantitative) text += " из " + Num(quantitative);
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
  if (!complete) {
    complete = Ask("Импорт завершился с ошибками, однако часть данных может быть загружена в текущий блок." +
                   std::string(kCrLf) + std::string(kCrLf) + "Загрузить?");
  }
  Log(std::string("File load ") + (table.complete ? "completed" : "breaked") + ": " + Num(table.headings.size()) +
      " columns, " + Num(table.lines.size()) + " lines");
  if (!complete) return false;
  return ImportLines(table);
}

bool FileImport::ImportLines(const TextTable& table) {
  Log("Import data to block " + Num(m_position));
  m_binding = BindColumns(m_ds, table.headings, m_settings.tag, true);
  if (m_binding.Bound() == 0) {
    const std::string text =
        "В импортируемых данных не обнаружены столбцы, которые можно связать с параметрами набора данных";
    LogError(text);
    return Refuse(text);
  }
  const int quantitative = m_ds.CountOfKind(DataKind::Var);
  if (!Ask("Имеются " + BindingQuestion(quantitative) + std::string(kCrLf) + std::string(kCrLf) +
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
  TDateTime periodStart = 0;
  TDateTime periodEnd = 0;
  const double length = m_settings.periodLength;
  for (const TextTable::Line& line : table.lines) {
    const auto cell = [&line](int column) -> const std::string& { return line.cells[static_cast<std::size_t>(column)]; };
    TDateTime when = 0;
    if (hasDate) {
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
      if (stop.empty() && !first && when < previous) {
        stop = "Дата и время меньше, чем в предыдущей строке - " + StampText(when);
      }
    }
    if (!stop.empty()) {
      stopLine = line.line;
      break;
    }
    bool newSample = first;
    if (m_settings.splitMode == 1 && !first) {
      newSample = block.SampleCount() == 0 || block.Samples().back().PointCount() >= m_settings.sampleSize;
    }
    if (m_settings.splitMode == 2 && length > 0) {
      if (first) {
        periodStart = (hasDate ? std::floor(when) : 0) + m_settings.periodStart;
        if (hasDate) {
          while (periodStart > when) periodStart -= length;
        }
        periodEnd = periodStart + length;
      } else if (hasDate) {
        // Skipped periods make no empty samples: one new sample for the line.
        while (when >= periodEnd) {
          periodStart += length;
          periodEnd += length;
          newSample = true;
        }
      }
    }
    if (newSample) {
      std::string note;
      if (m_settings.splitMode == 2 && m_settings.writePeriod) {
        note = StampText(periodStart) + " - " + TimeText(periodEnd);
      }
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
    TFileSmpPoint point = sample.Point(sample.PointCount());
    if (hasDate) {
      point.SetDateTime(when);
      point.SetFlags(static_cast<std::uint16_t>(point.Flags() | point_flag::kOwnDate |
                                                (hasTime ? point_flag::kOwnTime : 0)));
      if (sample.PointCount() == 1) {
        sample.dateTime = m_settings.splitMode == 2 ? periodStart : when;
        sample.flags = static_cast<std::uint16_t>(sample.flags | sample_flag::kHasDate |
                                                  (hasTime ? sample_flag::kHasTime : 0));
      }
    }
    for (std::size_t c = 0; c < m_binding.parameter.size() && stop.empty(); ++c) {
      const int p = m_binding.parameter[c];
      if (p == 0) continue;
      const std::string& text = line.cells[c];
      if (text.empty()) continue;  // no value, nothing wrong
      const TSPCParameter& param = *m_ds.Parameter(p);
      // The number is read from the whole cell: a cut one would read another value.
      const TypedNumber n = ParseImportedNumber(text);
      const bool numeric = n.status == TypedNumberStatus::Ok;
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
  std::string info = PluralRu(m_added, " выбор", "ка", "ки", "ок") + " (" + Num(m_points) + " замеров) загружено";
  if (m_bad > 0) info += ", количество неподходящих значений - " + Num(m_bad);
  Inform(info);
  return !stopped;
}

bool FileImport::ImportWorkbook(std::string_view path, const WorkbookReader& workbook, std::vector<int> list) {
  if (list.empty()) {
    for (int i = 0; i < workbook.SheetCount(); ++i) list.push_back(i);
  }
  const int sheets = static_cast<int>(list.size());
  const std::string word(workbook.FileWord());
  Log("Load SPC data from workbook: " + std::string(path) + ", " + Num(sheets) + " sheets");
  if (sheets == 0) return Refuse("В " + word + " не обнаружены столбцы с данными параметров");
  const Worksheet& firstSheet = workbook.Sheet(list.front());
  std::vector<std::string> headings;
  for (int c = 1; c <= 30; ++c) {
    const std::string heading(Trim(firstSheet.Cell(1, c).AsText()));
    if (heading.empty()) break;
    headings.push_back(heading);
  }
  m_binding = BindColumns(m_ds, headings, m_settings.tag, false);
  if (m_binding.dataColumns == 0) return Refuse("В " + word + " не обнаружены столбцы с данными параметров");
  if (m_binding.Bound() == 0) {
    return Refuse("В " + word + " не обнаружены столбцы, которые можно связать с параметрами набора данных");
  }
  const int quantitative = m_ds.CountOfKind(DataKind::Var);
  if (!Ask("В файле " + std::string(path) + " на " + Num(sheets) + " листах имеются " + BindingQuestion(quantitative) +
           std::string(kCrLf) + "Импортировать в текущий блок?")) {
    return false;
  }
  TSPCBlock& block = *m_ds.Block(m_position);
  const int free = static_cast<int>(kMaxSamples) - block.SampleCount();
  if (free < sheets) {
    return Refuse("В текущий блок можно загрузить только " + Num(free) + " выборок из " + Num(sheets) +
                  ", имеющихся в " + word + "." + std::string(kCrLf) + "Импорт прерван");
  }
  if (m_binding.dataColumns > quantitative) {
    return Refuse("Количество параметров в " + word + " (" + Num(m_binding.dataColumns) +
                  ") превышает их количество в наборе данных (" + Num(quantitative) + ")." + std::string(kCrLf) +
                  "Импорт прерван");
  }
  // Everything is checked: from here nothing can fail part-way.
  const TDateTime now = Now();
  const auto cellDate = [](const WorkbookCell& cell, bool timeOnly) -> std::optional<TDateTime> {
    if (cell.kind == CellKind::Number) return cell.number;
    if (cell.kind != CellKind::Text) return std::nullopt;
    return timeOnly ? ParseClockTime(cell.text) : ParseTableDate(cell.text);
  };
  const bool hasDate = m_binding.dateColumn >= 0;
  const bool hasTime = m_binding.timeColumn >= 0;
  for (int s = 0; s < sheets; ++s) {
    const Worksheet& sheet = workbook.Sheet(list[static_cast<std::size_t>(s)]);
    block.AddSample("", "", true, now);
    ++m_added;
    TSPCSample& sample = block.Samples().back();
    for (int row = 2; row <= 201 && sheet.Cell(row, 1).kind != CellKind::Empty; ++row) {
      if (!sample.AddPoint()) break;
      ++m_points;
      TFileSmpPoint point = sample.Point(sample.PointCount());
      if (hasDate) {
        const auto date = cellDate(sheet.Cell(row, m_binding.dateColumn + 1), false);
        if (date) {
          TDateTime when = *date;
          if (hasTime) {
            const auto time = cellDate(sheet.Cell(row, m_binding.timeColumn + 1), true);
            if (time) when = std::floor(when) + (*time - std::floor(*time));
          }
          point.SetDateTime(when);
          point.SetFlags(static_cast<std::uint16_t>(point.Flags() | point_flag::kOwnDate |
                                                    (hasTime ? point_flag::kOwnTime : 0)));
          if (sample.PointCount() == 1) {
            sample.dateTime = when;
            sample.flags = static_cast<std::uint16_t>(sample.flags | sample_flag::kHasDate |
                                                      (hasTime ? sample_flag::kHasTime : 0));
          }
        }
      }
      for (std::size_t c = 0; c < m_binding.parameter.size(); ++c) {
        const int p = m_binding.parameter[c];
        if (p == 0) continue;
        const WorkbookCell& cell = sheet.Cell(row, static_cast<int>(c) + 1);
        if (cell.kind == CellKind::Empty) continue;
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
    m_ds.UpdateToleranceMarks(sample);
  }
  m_changed = true;
  m_ds.ComputeBlockStats(m_position);
  block.changed = true;
  block.changedAt = Now();
  m_ds.Touch();
  Log("Load completed: params - " + Num(m_binding.dataColumns) + ", samples - " + Num(m_added) + ", points - " +
      Num(m_points) + ", non-numeric cells - " + Num(m_bad));
  return true;
}

}  // namespace mv
