/*
 * Reads tab-separated clipboard text into a grid of cells, each already tried as a number, and
 * maps consecutive grid columns through a profile of column prototypes to parameters, dates,
 * times, notes, events, sample sizes or skipped columns. ClipboardImport ties the steps together:
 * Open decodes the profile saved in the dataset and reads the grid, and ApplyProfile turns
 * prototypes into per-column mappings and checks every cell. Import then validates and asks the
 * user, and MoveIntoBlock builds one work sample per included row and merges it into the block
 * under the merge mode. Close writes the profile back into the dataset's fixed byte area.
 */
#include "import/clipboard_import.h"

#include <algorithm>
#include <cmath>

#include "core/date_time.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_text.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "spc/value_parsers.h"

namespace mv {
namespace {

// Joins the body of a question to its closing "import these data?" line.
constexpr std::string_view kCrCr = "\r\r";
// Layout of the 392-byte settings area as Decode and Encode use it. Bytes 2..4 hold the sample
// mode, relative and swap flags, and byte 5 the prototype count. Prototypes sit at 33-byte steps
// from byte 6, the data kind at 336, and 24 bytes of merging options from 337.
constexpr std::size_t kPrototypeSize = 33;
constexpr std::size_t kPrototypesAt = 6;
constexpr std::size_t kDataKindAt = 336;
constexpr std::size_t kMergingAt = 337;

std::string Num(std::int64_t n) { return std::to_string(n); }

// A date-time cell: the date part ends at the first blank, or without one at the first "/";
// the rest, when not empty, is a time.
std::optional<TDateTime> ParseCellDateTime(std::string_view text) {
  text = Trim(text);
  std::size_t cut = text.find(' ');
  // Without a blank, the first '/' separates the date from the time. A text with neither a blank
  // nor a '/' is read as a date alone.
  if (cut == std::string_view::npos) cut = text.find('/');
  const std::string_view datePart = text.substr(0, cut);
  const std::string_view rest = cut == std::string_view::npos ? std::string_view() : Trim(text.substr(cut + 1));
  const auto date = ParseTableDate(datePart);
  if (!date) return std::nullopt;
  if (rest.empty()) return *date;
  const auto time = ParseClockTime(rest);
  if (!time) return std::nullopt;
  return *date + *time;
}

}  // namespace

// --- the table ---

std::string StatusVerdict(CellStatus status) {
  const std::string cannot = std::string("не ") + "может быть импортировано";
  switch (status) {
    case CellStatus::Empty: return "ячейка не импортируется, т.к. пуста";
    case CellStatus::NotNumber: return cannot + " - нечисловое значение";
    case CellStatus::NotDate: return cannot + " - не является датой/временем";
    case CellStatus::OutOfLimits: return cannot + " - значение вне пределов для параметра";
    case CellStatus::Good: break;
  }
  // Good has no verdict, and callers add the parenthesised verdict only when it is not empty.
  return {};
}

ClipboardCell* ClipboardTable::Cell(int row, int column) {
  // Rows and columns count from 1, and cells are stored row by row. Anything out of range gives
  // nullptr, which ApplyPattern and CellInformation rely on for markers and positions outside the
  // grid.
  if (row < 1 || row > m_rows || column < 1 || column > m_columns) return nullptr;
  return &m_cells[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(m_columns) +
                  static_cast<std::size_t>(column - 1)];
}

const ClipboardCell* ClipboardTable::Cell(int row, int column) const {
  // Shares the bounds check of the mutable overload; that overload only computes an address.
  return const_cast<ClipboardTable*>(this)->Cell(row, column);
}

void ClipboardTable::Resize(int rows, int columns) {
  m_rows = rows;
  m_columns = columns;
  // Every cell is reset to its default, empty and not numeric, so cells that no line reaches stay
  // blank.
  m_cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), ClipboardCell{});
}

// Fills a column-major copy, which read row by row with swapped sizes is the transpose. Example:
// in a 2×3 table, cell (1,3) lands at index 2*2+0 = 4, which is row 3, column 1 of the 3×2 result.
void ClipboardTable::Transpose() {
  std::vector<ClipboardCell> cells(m_cells.size());
  for (int r = 1; r <= m_rows; ++r) {
    for (int c = 1; c <= m_columns; ++c) {
      cells[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(m_rows) + static_cast<std::size_t>(r - 1)] =
          std::move(*Cell(r, c));
    }
  }
  m_cells = std::move(cells);
  // The sizes are swapped only after the copy, because Cell above still indexes with the old
  // sizes.
  std::swap(m_rows, m_columns);
}

std::string ClipboardTable::Caption() const {
  return "Данные из Clipboard  (" + PluralRu(m_rows, " строк", "а", "и", "") + ", " +
         PluralRu(m_columns, " столб", "ец", "ца", "цов") + "):";
}

// Splits the text into lines and tabbed cells, caps rows and columns at the table limits, and
// reports the cut sizes through `cut`. It also parses each cell once as an imported number, then
// transposes when `swap` is set.
bool ReadClipboardTable(std::string_view text, bool swap, ClipboardTable& table, std::string& error,
                        std::string& cut) {
  cut.clear();
  if (text.empty()) {
    error = "В буфере обмена (сlipboard) нет данных, подходящих для импорта";
    return false;
  }
  // Lines first: CR LF, LF or a lone CR end a line; a final line end adds none.
  std::vector<std::string_view> lines;
  // Examples: "a\r\nb\r" gives the lines "a" and "b", while "a\n\nb" gives "a", "" and "b".
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A text without any line end is one line, so a non-empty text always gives at least one line.
  if (start < text.size()) lines.push_back(text.substr(start));
  int columnsFound = 0;
  for (std::string_view line : lines) {
    // The widest line sets the column count. Shorter lines leave their trailing cells blank. The
    // cap at 2^30 keeps the count inside an int before the kMaxColumns limit applies.
    const auto n = static_cast<int>(std::min<std::size_t>(std::count(line.begin(), line.end(), '\t') + 1, 1u << 30));
    columnsFound = std::max(columnsFound, n);
  }
  const int rowsFound = static_cast<int>(std::min<std::size_t>(lines.size(), 1u << 30));
  const int rows = std::min(rowsFound, ClipboardTable::kMaxRows);
  const int columns = std::min(columnsFound, ClipboardTable::kMaxColumns);
  if (rows == 0) {
    error = "В буфере обмена (сlipboard) нет данных, подходящих для импорта";
    return false;
  }
  table.Resize(rows, columns);
  if (rows < rowsFound || columns < columnsFound) {
    cut = "Из-за программных ограничений данные из буфера обмена (clipboard) приняты не полностью (" +
          PluralRu(columns, " столб", "ец", "ца", "цов") + " из " + Num(columnsFound) + ", " +
          PluralRu(rows, " строк", "а", "и", "") + " из " + Num(rowsFound) + ")";
  }
  for (int r = 1; r <= rows; ++r) {
    std::string_view line = lines[static_cast<std::size_t>(r - 1)];
    for (int c = 1; c <= columns; ++c) {
      // When no tab is left, substr takes the rest of the line. Tabs beyond `columns` cells are
      // never reached, so the extra text on a line is dropped.
      const std::size_t tab = line.find('\t');
      ClipboardCell& cell = *table.Cell(r, c);
      cell.text = std::string(line.substr(0, tab));
      // Numbers are read here once, with a comma or a point as the decimal sign and grouping
      // blanks removed. CheckCell later uses `numeric` and `number` without parsing again.
      const TypedNumber n = ParseImportedNumber(cell.text);
      cell.numeric = n.status == TypedNumberStatus::Ok;
      cell.number = cell.numeric ? n.value : 0;
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
  }
  // The caps apply to the clipboard's own lines and tabs before swapping. After a swap, the
  // table's rows are the source columns.
  if (swap) table.Transpose();
  return true;
}

// --- patterns ---

bool ParsePattern(std::string_view text, ParamPattern& pattern) {
  // Reset first, so a failed parse leaves ok false with an error code: 1 for a '%' without digits,
  // 2 for a column outside 1..255, 3 for an eleventh marker.
  pattern = ParamPattern{};
  pattern.source = std::string(text);
  // Each marker records the compiled length at its place. Example: "T=%2 @" compiles to "T= " with
  // marker (column 2 at 2) and marker (own column, shown as 0, at 3).
  const auto add = [&](int column) {
    if (pattern.markers.size() >= 10) {
      pattern.error = 3;
      return false;
    }
    pattern.markers.push_back({static_cast<std::uint8_t>(column),
                               static_cast<std::uint8_t>(std::min<std::size_t>(pattern.compiled.size(), 255))});
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '@') {
      if (!add(0)) return false;
    } else if (c == '%') {
      if (i + 1 < text.size() && text[i + 1] == '%') {
        pattern.compiled += '%';
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      int column = 0;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        // The clamp keeps a long digit run from overflowing; any clamped value fails the 1..255
        // check below.
        column = std::min(column * 10 + (text[j] - '0'), 100000);
        ++j;
      }
      if (j == i + 1) {
        pattern.error = 1;
        return false;
      }
      if (column < 1 || column > 255) {
        pattern.error = 2;
        return false;
      }
      if (!add(column)) return false;
      // The loop's ++i then lands on the first character after the digits.
      i = j - 1;
    } else {
      pattern.compiled += c;
    }
  }
  pattern.ok = true;
  return true;
}

// Inserts cell texts from the last marker to the first, so each offset still counts in the
// compiled text. Example: "T= " with (2 at 2) and (own at 3), column 2 holding "5" and the own
// cell "x": "x" goes in at 3 to give "T= x", then "5" at 2 to give "T=5 x".
std::string ApplyPattern(const ParamPattern& pattern, const ClipboardTable& table, int row, int column) {
  const ClipboardCell* own = table.Cell(row, column);
  // Without a pattern, or with one that failed to parse, the cell's own text is used; outside the
  // grid the result is empty.
  if (pattern.source.empty() || !pattern.ok) return own == nullptr ? std::string() : own->text;
  std::string text = pattern.compiled;
  for (auto it = pattern.markers.rbegin(); it != pattern.markers.rend(); ++it) {
    const ClipboardCell* cell = table.Cell(row, it->column == 0 ? column : it->column);
    // A marker naming a column past the grid inserts nothing.
    if (cell == nullptr) continue;
    text.insert(std::min<std::size_t>(it->position, text.size()), cell->text);
  }
  return text;
}

// --- the profile ---

const char* ColumnTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Parameter: return "Параметр";
    case ColumnType::Date: return "Дата";
    case ColumnType::Time: return "Время";
    case ColumnType::DateTime: return "Дата и время";
    case ColumnType::Note: return "Примечание";
    case ColumnType::Event: return "Событие";
    case ColumnType::SampleSize: return "Объем выборки";
    case ColumnType::Skip: return "Пропуск столбца";
  }
  return "";
}

// Only notes and events build their text through a pattern.
bool TypeTakesPattern(ColumnType type) { return type == ColumnType::Note || type == ColumnType::Event; }

// These types may span several adjacent source columns; every other type takes exactly one.
bool TypeTakesColumns(ColumnType type) {
  return type == ColumnType::Parameter || type == ColumnType::Note || type == ColumnType::Event ||
         type == ColumnType::Skip;
}

// Any value other than 2 or 3 reads as the usual handling, just as decoding turns bytes outside
// 1..3 into 1.
const char* EmptyActionName(std::uint8_t action) {
  switch (action) {
    case 2: return "Игнорировать ячейку";
    case 3: return "Игнорировать всю выборку";
    default: return "Как обычно";
  }
}

ClipboardImportSettings DecodeClipboardSettings(const std::array<std::uint8_t, 392>& area) {
  ClipboardImportSettings s;
  // An area of zeros gives the default settings untouched.
  if (std::all_of(area.begin(), area.end(), [](std::uint8_t b) { return b == 0; })) return s;
  s.samplesMode = area[2] == 0 ? PasteTarget::ExistingSamples : PasteTarget::NewSamples;  // others: new
  s.relative = area[3] != 0;
  s.swap = area[4] != 0;
  s.dataKind = area[kDataKindAt] == 2 ? DataKind::Attr : DataKind::Var;
  std::string problem;
  // When the merging bytes do not decode, the default merging stays and the problem text is not
  // used.
  if (const auto m = DecodeMergingOptions(std::span<const std::uint8_t>(area.data() + kMergingAt, 24), problem)) {
    s.merging = *m;
  }
  // The stored count is capped at kStoredPrototypes, so a damaged count byte cannot read past the
  // prototype slots.
  const std::size_t count = std::min<std::size_t>(area[5], ClipboardImportSettings::kStoredPrototypes);
  // GetShortText reads from a string, so the area is copied once for all slots.
  const std::string bytes(area.begin(), area.end());
  for (std::size_t i = 0; i < count; ++i) {
    // Within a slot: type at +0, empty action at +1, and pattern at +2. The parameter id runs from
    // +23 to +26 with the least significant byte first, then position at +27, columns at +28, and
    // width in two bytes at +29..+30.
    const std::size_t at = kPrototypesAt + i * kPrototypeSize;
    ColumnPrototype p;
    const std::uint8_t type = area[at];
    if (type < 1 || type > 8) continue;  // a damaged slot is dropped, not guessed at
    p.type = static_cast<ColumnType>(type);
    // An empty action outside 1..3 becomes 1.
    p.emptyAction = area[at + 1] >= 1 && area[at + 1] <= 3 ? area[at + 1] : 1;
    p.pattern = GetShortText(bytes, at + 2, ColumnPrototype::kPatternMax);
    p.parameterId = static_cast<std::int32_t>(static_cast<std::uint32_t>(area[at + 23]) |
                                              static_cast<std::uint32_t>(area[at + 24]) << 8 |
                                              static_cast<std::uint32_t>(area[at + 25]) << 16 |
                                              static_cast<std::uint32_t>(area[at + 26]) << 24);
    p.parameterPosition = area[at + 27];
    // A columns byte of 0 counts as 1. Types that take one column are forced to 1 whatever was
    // stored.
    p.columns = std::max<std::uint8_t>(area[at + 28], 1);
    if (!TypeTakesColumns(p.type)) p.columns = 1;
    // Widths below 3, including 0, are replaced with 50 by Open.
    p.width = static_cast<std::uint16_t>(area[at + 29] | area[at + 30] << 8);
    s.prototypes.push_back(std::move(p));
  }
  return s;
}

// Builds the area in a string so PutShortText can write the patterns, then copies it into the
// array. Bytes never written, including 0 and 1 and the ends of unused slots, stay zero.
std::array<std::uint8_t, 392> EncodeClipboardSettings(const ClipboardImportSettings& s) {
  std::string bytes(ClipboardImportSettings::kAreaSize, '\0');
  const auto put = [&bytes](std::size_t at, std::uint8_t b) { bytes[at] = static_cast<char>(b); };
  put(2, static_cast<std::uint8_t>(s.samplesMode));
  put(3, s.relative ? 1 : 0);
  put(4, s.swap ? 1 : 0);
  // Prototypes past kStoredPrototypes are not stored; PrototypeListCaption tells the user so.
  const std::size_t count = std::min(s.prototypes.size(), ClipboardImportSettings::kStoredPrototypes);
  put(5, static_cast<std::uint8_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const ColumnPrototype& p = s.prototypes[i];
    const std::size_t at = kPrototypesAt + i * kPrototypeSize;
    put(at, static_cast<std::uint8_t>(p.type));
    put(at + 1, p.emptyAction);
    PutShortText(bytes, at + 2, p.pattern, ColumnPrototype::kPatternMax);
    const auto id = static_cast<std::uint32_t>(p.parameterId);
    // The least significant byte goes first, matching the decoding above.
    for (int k = 0; k < 4; ++k) put(at + 23 + static_cast<std::size_t>(k), static_cast<std::uint8_t>(id >> (8 * k)));
    put(at + 27, p.parameterPosition);
    put(at + 28, p.columns);
    put(at + 29, static_cast<std::uint8_t>(p.width & 0xFF));
    put(at + 30, static_cast<std::uint8_t>(p.width >> 8));
  }
  put(kDataKindAt, static_cast<std::uint8_t>(s.dataKind));
  const auto merging = EncodeMergingOptions(s.merging);
  for (std::size_t k = 0; k < merging.size(); ++k) put(kMergingAt + k, merging[k]);
  std::array<std::uint8_t, 392> area{};
  for (std::size_t k = 0; k < area.size(); ++k) area[k] = static_cast<std::uint8_t>(bytes[k]);
  return area;
}

// Reads the text as a real within [min, max] through ValidateNumber, then refuses fractions with
// its own message. Example: "2.5" for a column count passes the range check but fails at floor.
// The cast therefore only ever sees a whole value within the range.
std::optional<std::int64_t> ValidateInteger(std::string_view label, std::string_view text, std::int64_t min,
                                            std::int64_t max) {
  const auto value = ValidateNumber(label, text, static_cast<double>(min), static_cast<double>(max));
  if (!value) return std::nullopt;
  if (*value != std::floor(*value)) {
    ShowError("Введено нечисловое значение (" + std::string(Trim(text)) + ") для \"" + std::string(label) + "\"", 0,
              {}, 30);
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*value);
}

// --- the import ---

ClipboardImport::ClipboardImport(TDatasetSPC& ds, int blockPosition) : m_ds(ds), m_position(blockPosition) {}

bool ClipboardImport::Ask(const std::string& text) { return m_talk.Ask(text); }

void ClipboardImport::Inform(const std::string& text) { m_talk.Inform(text); }

// Records the error in the talk and shows it. It always answers false, so a check can end with
// `return Refuse(...)`.
bool ClipboardImport::Refuse(const std::string& text) {
  m_talk.lines.push_back({EditingTalk::Kind::Error, text});
  ShowError(text);
  return false;
}

// The line goes both into the talk and into the platform log, under the dataset's slot.
void ClipboardImport::Log(const std::string& text) {
  m_talk.lines.push_back({EditingTalk::Kind::Log, text});
  platform::Current<platform::ILog>().LogLine(text, m_ds.slot);
}

// A missing block counts as variable data.
DataKind ClipboardImport::BlockKind() const {
  const TSPCBlock* b = m_ds.Block(m_position);
  return b != nullptr ? b->kind : DataKind::Var;
}

std::string ClipboardImport::Title() const {
  const TSPCBlock* b = m_ds.Block(m_position);
  const bool attr = b != nullptr && b->kind == DataKind::Attr;
  return std::string("Импорт из буфера обмена - ") + (attr ? "Альтернатив" : "Количествен") + "ные данные";
}

// Order matters: the stored settings are decoded and repaired before the table is read. The
// suggestion needs the table's cells, and ApplyProfile needs both. Answers false when the block is
// missing or the text gives no table.
bool ClipboardImport::Open(std::string_view clipboardText) {
  m_settings = DecodeClipboardSettings(m_ds.settings.clipboardColumns);
  const TSPCBlock* b = m_ds.Block(m_position);
  if (b == nullptr) return false;
  // The data kind always follows the block, not the stored byte.
  m_settings.dataKind = b->kind == DataKind::Attr ? DataKind::Attr : DataKind::Var;
  const bool noProfile = m_settings.prototypes.empty();
  for (ColumnPrototype& p : m_settings.prototypes) {
    if (p.width < 3) p.width = 50;
    if (p.type == ColumnType::Parameter) {
      int found = 0;
      for (int i = 1; i <= m_ds.ParameterCount(); ++i) {
        // Positions are found again by id, since parameters may have moved since the profile was
        // saved. No match leaves 0. With duplicate ids, the last position wins.
        if (m_ds.Parameter(i)->id == p.parameterId) found = i;
      }
      p.parameterPosition = static_cast<std::uint8_t>(found);
    }
  }
  if (!ReadTable(clipboardText)) return false;
  // Keeping the suggestion in m_suggested lets SuggestAgain tell whether the user has edited it
  // since.
  if (noProfile) m_settings.prototypes = m_suggested = DefaultPrototypes();
  ApplyProfile();
  return true;
}

namespace {

// The same columns for the same data (the widths the user dragged aside).
bool SameProfile(const std::vector<ColumnPrototype>& a, const std::vector<ColumnPrototype>& b) {
  // Widths and parameter positions are left out. The position follows from the id, and the widths
  // do not change which data go where.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ColumnPrototype& x, const ColumnPrototype& y) {
    return x.type == y.type && x.emptyAction == y.emptyAction && x.pattern == y.pattern &&
           x.parameterId == y.parameterId && x.columns == y.columns;
  });
}

}  // namespace

// New data, after a refresh or a swap, get a fresh suggestion only while the profile is still the
// untouched previous suggestion. Once the user edits a prototype, their profile is kept.
void ClipboardImport::SuggestAgain() {
  if (m_suggested.empty() || !SameProfile(m_settings.prototypes, m_suggested)) return;
  m_settings.prototypes = m_suggested = DefaultPrototypes();
}

std::vector<ColumnPrototype> ClipboardImport::DefaultPrototypes() const {
  const DataKind kind = BlockKind();
  int parameter = 0;
  const TSPCParameter* current = m_ds.Parameter(m_currentParameter);
  if (current != nullptr && current->kind == kind) parameter = m_currentParameter;
  // The current parameter is used when its kind matches the block's. Otherwise the first parameter
  // of that kind is used, and 0 when there is none.
  for (int p = 1; parameter == 0 && p <= m_ds.ParameterCount(); ++p) {
    if (m_ds.Parameter(p)->kind == kind) parameter = p;
  }
  std::vector<ColumnPrototype> prototypes;
  for (int c = 1; c <= m_table.Columns(); ++c) {
    bool filled = false;
    bool date = true;
    bool time = true;
    bool dateTime = true;
    // A column becomes Date, Time or DateTime only when every non-blank cell reads as that and
    // none reads as a number. Otherwise it maps to the chosen parameter, or is skipped when there
    // is none. A blank column also gets the parameter or skip type.
    for (int r = 1; r <= m_table.Rows(); ++r) {
      const ClipboardCell& cell = *m_table.Cell(r, c);
      if (Trim(cell.text).empty()) continue;
      filled = true;
      // A date with a time is no date column's cell: it reads as a date-time below.
      date = date && !cell.numeric && Trim(cell.text).find_first_of(" :") == std::string_view::npos &&
             ParseDayFirstDate(cell.text).has_value();
      time = time && !cell.numeric && ParseClockTime(cell.text).has_value();
      dateTime = dateTime && !cell.numeric && ParseCellDateTime(cell.text).has_value();
    }
    ColumnType type = parameter > 0 ? ColumnType::Parameter : ColumnType::Skip;
    if (filled && date) type = ColumnType::Date;
    else if (filled && time) type = ColumnType::Time;
    else if (filled && dateTime) type = ColumnType::DateTime;
    // Adjacent columns of the same multi-column type merge into one prototype, up to 255 columns.
    // Example: date, number, number, number gives Date and Parameter×3, the three numbers becoming
    // points 1..3.
    if (TypeTakesColumns(type) && !prototypes.empty() && prototypes.back().type == type &&
        prototypes.back().columns < 255) {
      ++prototypes.back().columns;
      continue;
    }
    // At kMaxPrototypes the remaining columns get no prototype and stay unmapped.
    if (prototypes.size() >= ClipboardImportSettings::kMaxPrototypes) break;
    ColumnPrototype p;
    p.type = type;
    if (type == ColumnType::Parameter) {
      p.parameterPosition = static_cast<std::uint8_t>(parameter);
      p.parameterId = m_ds.Parameter(parameter)->id;
    }
    prototypes.push_back(std::move(p));
  }
  // A table that yields no prototype still gets one default prototype.
  if (prototypes.empty()) prototypes.push_back(ColumnPrototype{});
  return prototypes;
}

bool ClipboardImport::Refresh(std::string_view clipboardText) {
  if (!ReadTable(clipboardText)) return false;
  SuggestAgain();
  ApplyProfile();
  return true;
}

// The table is read with the current swap setting, so it is already transposed when the user asked
// for that.
bool ClipboardImport::ReadTable(std::string_view text) {
  std::string error;
  std::string cut;
  if (!ReadClipboardTable(text, m_settings.swap, m_table, error, cut)) return Refuse(error);
  if (!cut.empty()) Inform(cut);
  return true;
}

// The encoder keeps only the first kStoredPrototypes prototypes.
void ClipboardImport::Close() {
  ClipboardImportSettings stored = m_settings;
  m_ds.settings.clipboardColumns = EncodeClipboardSettings(stored);
}

void ClipboardImport::SetSwap(bool swap) {
  if (swap == m_settings.swap) return;
  m_settings.swap = swap;
  // The table in hand is transposed rather than read again. Its columns change, so the suggestion
  // and the cell mapping are redone.
  m_table.Transpose();
  SuggestAgain();
  ApplyProfile();
}

// Relative values change what CheckCell computes, so every cell is checked again.
void ClipboardImport::SetRelative(bool relative) {
  m_settings.relative = relative;
  ApplyProfile();
}

void ClipboardImport::ApplyProfile() {
  const auto& protos = m_settings.prototypes;
  // Patterns are indexed like the prototypes. Only notes and events with a pattern are parsed; the
  // rest stay empty and fall back to the cell's own text.
  m_patterns.assign(protos.size(), ParamPattern{});
  for (std::size_t i = 0; i < protos.size(); ++i) {
    if (TypeTakesPattern(protos[i].type) && !protos[i].pattern.empty()) ParsePattern(protos[i].pattern, m_patterns[i]);
  }
  m_columns.assign(static_cast<std::size_t>(m_table.Columns()), ImportColumn{});
  m_points = 0;
  int next = 0;
  // Prototypes claim source columns from the left. Example: Date and Parameter×3 over 5 columns
  // map column 1 to the date, columns 2..4 to points 1..3 and leave column 5 unmapped. A prototype
  // is cut at the last column, later ones map nothing, and m_points becomes the largest take of
  // any parameter prototype.
  for (std::size_t i = 0; i < protos.size() && next < m_table.Columns(); ++i) {
    const ColumnPrototype& p = protos[i];
    const int take = std::min(m_table.Columns() - next, TypeTakesColumns(p.type) ? std::max<int>(p.columns, 1) : 1);
    for (int k = 1; k <= take; ++k) {
      ImportColumn& c = m_columns[static_cast<std::size_t>(next++)];
      c.mapped = true;
      c.type = p.type;
      c.prototype = static_cast<int>(i) + 1;
      if (p.type == ColumnType::Parameter) {
        c.parameter = p.parameterPosition;
        c.point = k;
        const TSPCParameter* param = m_ds.Parameter(c.parameter);
        c.decimals = param != nullptr ? param->decimals : 0;
        const std::string name =
            param == nullptr ? std::string("?") : (param->shortName.empty() ? param->name : param->shortName);
        c.title = CutToChars("[" + Num(k) + "] " + name, 30);
      } else {
        c.title = ColumnTypeName(p.type);
      }
    }
    // The points of a sample: the most columns any parameter prototype takes.
    if (p.type == ColumnType::Parameter) m_points = std::max(m_points, take);
  }
  // Every row starts included, because CheckCell only ever excludes a row.
  m_included.assign(static_cast<std::size_t>(m_table.Rows()), true);
  for (int r = 1; r <= m_table.Rows(); ++r) {
    for (int c = 1; c <= m_table.Columns(); ++c) CheckCell(r, c);
  }
}

void ClipboardImport::CheckCell(int row, int column) {
  ClipboardCell& cell = *m_table.Cell(row, column);
  const ImportColumn& col = m_columns[static_cast<std::size_t>(column - 1)];
  // Status and converted values are reset on each check so that a re-check keeps no stale result.
  // Unmapped columns, notes, events and skips stay Good.
  cell.status = CellStatus::Good;
  cell.value = 0;
  cell.dateTime = 0;
  if (!col.mapped) return;
  const ColumnPrototype& p = m_settings.prototypes[static_cast<std::size_t>(col.prototype - 1)];
  // A cell of only blanks is Empty. With action 3 its whole row is dropped from the import.
  if (Trim(cell.text).empty()) {
    cell.status = CellStatus::Empty;
    if (p.emptyAction == 3) m_included[static_cast<std::size_t>(row - 1)] = false;
    return;
  }
  switch (col.type) {
    case ColumnType::Parameter: {
      if (!cell.numeric) {
        cell.status = CellStatus::NotNumber;
        return;
      }
      const TSPCParameter* param = m_ds.Parameter(col.parameter);
      cell.value = cell.number;
      // A relative value is turned into an absolute one first, and the data limits are checked on
      // that absolute value.
      if (param != nullptr && m_settings.relative) cell.value = param->ToAbsolute(cell.number);
      if (param != nullptr && !param->IsInDataLimits(cell.value)) cell.status = CellStatus::OutOfLimits;
      return;
    }
    case ColumnType::Date: {
      const auto d = ParseTableDate(cell.text);
      if (!d) cell.status = CellStatus::NotDate; else cell.dateTime = *d;
      return;
    }
    case ColumnType::Time: {
      const auto t = ParseClockTime(cell.text);
      if (!t) cell.status = CellStatus::NotDate; else cell.dateTime = *t;
      return;
    }
    case ColumnType::DateTime: {
      const auto dt = ParseCellDateTime(cell.text);
      if (!dt) cell.status = CellStatus::NotDate; else cell.dateTime = *dt;
      return;
    }
    case ColumnType::SampleSize:
      if (!cell.numeric) {
        cell.status = CellStatus::NotNumber;
      } else if (cell.number != std::floor(cell.number) || cell.number < 1 || cell.number > 32767) {
        // The size goes into a signed 16-bit field, and 0 would divide the p and u charts.
        cell.status = CellStatus::OutOfLimits;
      } else {
        cell.value = cell.number;
      }
      return;
    default:
      return;
  }
}

// Rows outside the table count as not included.
bool ClipboardImport::RowIncluded(int row) const {
  return row >= 1 && row <= m_table.Rows() && m_included[static_cast<std::size_t>(row - 1)];
}

// Only included rows count, and empty cells are not errors, so a bad cell in a dropped row does
// not block the import.
int ClipboardImport::ErrorCells() const {
  int n = 0;
  for (int r = 1; r <= m_table.Rows(); ++r) {
    if (!RowIncluded(r)) continue;
    for (int c = 1; c <= m_table.Columns(); ++c) {
      const CellStatus s = m_table.Cell(r, c)->status;
      if (s == CellStatus::NotNumber || s == CellStatus::NotDate || s == CellStatus::OutOfLimits) ++n;
    }
  }
  return n;
}

std::string ClipboardImport::StatusLine() const {
  if (!Ready()) return "Импорт невозможен, т.к. в некоторых ячейках имеются ошибки";
  const int included = static_cast<int>(std::count(m_included.begin(), m_included.end(), true));
  std::string text = "Данные готовы для импорта -  " + PluralRu(included, " выбор", "ка", "ки", "ок");
  if (included < m_table.Rows()) text += " (из " + Num(m_table.Rows()) + ")";
  text += m_points > 0 ? " по " + PluralRu(m_points, " замер", "у", "а", "ов") : " без замеров";
  return text;
}

// ProfileFits and ProfileLine add up the columns that the prototypes claim in the same way as
// ApplyProfile.
bool ClipboardImport::ProfileFits() const {
  int sum = 0;
  for (const ColumnPrototype& p : m_settings.prototypes) sum += TypeTakesColumns(p.type) ? p.columns : 1;
  return sum == m_table.Columns();
}

std::string ClipboardImport::ProfileLine() const {
  int sum = 0;
  for (const ColumnPrototype& p : m_settings.prototypes) sum += TypeTakesColumns(p.type) ? p.columns : 1;
  std::string text = "Столбцов в источнике данных - " + Num(m_table.Columns()) + ", столбцов-прототипов - " + Num(sum) +
                     ". ";
  if (sum == m_table.Columns()) return text + "Профиль импорта соответствует данным";
  // Example: 5 source columns and prototypes claiming 3 give a difference of 2 and the advice to
  // add prototypes for 2 columns.
  const int diff = std::abs(m_table.Columns() - sum);
  text += sum < m_table.Columns() ? "Добавьте прототипы ещё для " : "Удалите прототипы для ";
  return text + PluralRu(diff, " столбц", "а", "ов", "ов") + " (см.Профиль импорта) или обновите данные";
}

// Depends on ApplyProfile having run since the table was last read or transposed, because
// m_columns must match the table's columns.
std::string ClipboardImport::CellInformation(int row, int column) const {
  const ClipboardCell* cell = m_table.Cell(row, column);
  if (cell == nullptr) return {};
  const ImportColumn& col = m_columns[static_cast<std::size_t>(column - 1)];
  std::string text = "Выборка " + Num(row) + (RowIncluded(row) ? "" : " (игнорируется)") + ", столбец " + Num(column) +
                     " - " + (col.mapped ? col.title : std::string()) + ":  \"" + cell->text + "\"";
  if (!col.mapped) return text;
  // Out-of-limits cells still show their converted value, so the user sees which value fell
  // outside.
  if (cell->status == CellStatus::Good || cell->status == CellStatus::OutOfLimits) {
    std::string shown;
    switch (col.type) {
      case ColumnType::Parameter: shown = FormatFixed(cell->value, col.decimals); break;
      case ColumnType::Date: shown = DateText(cell->dateTime); break;
      case ColumnType::Time: shown = TimeText(cell->dateTime); break;
      case ColumnType::DateTime: shown = DateTimeText(cell->dateTime); break;
      case ColumnType::SampleSize: shown = Num(static_cast<std::int64_t>(cell->value)); break;
      case ColumnType::Note:
      case ColumnType::Event:
        shown = ApplyPattern(m_patterns[static_cast<std::size_t>(col.prototype - 1)], m_table, row, column);
        break;
      case ColumnType::Skip: break;
    }
    if (col.type != ColumnType::Skip) text += "  -->  " + shown;
  }
  std::string verdict = StatusVerdict(cell->status);
  // A good cell in a skipped column gets its own verdict, since StatusVerdict gives none for Good.
  if (cell->status == CellStatus::Good && col.type == ColumnType::Skip) {
    verdict = "значения из данного столбца не импортируются";
  }
  if (!verdict.empty()) text += "  (" + verdict + ")";
  return text;
}

CellLook ClipboardImport::Look(int row, int column) const {
  const ClipboardCell* cell = m_table.Cell(row, column);
  if (cell == nullptr) return CellLook::Normal;
  const ImportColumn& col = m_columns[static_cast<std::size_t>(column - 1)];
  // CheckCell marks Empty only in mapped columns, so the prototype index is valid here. Empty
  // cells come first, errors next, and then dropped rows and skipped columns show grey.
  if (cell->status == CellStatus::Empty) {
    const ColumnPrototype& p = m_settings.prototypes[static_cast<std::size_t>(col.prototype - 1)];
    return p.emptyAction == 3 ? CellLook::EmptyExcluded : CellLook::EmptyKept;
  }
  if (cell->status != CellStatus::Good) return CellLook::Error;
  if (!RowIncluded(row) || (col.mapped && col.type == ColumnType::Skip)) return CellLook::Grey;
  return CellLook::Normal;
}

std::string ClipboardImport::PrototypeListCaption() const {
  const std::size_t n = m_settings.prototypes.size();
  std::string text = "Прототипы столбцов (" + Num(static_cast<std::int64_t>(n));
  // Close stores only the first kStoredPrototypes, so the user is told which ones are lost between
  // sessions.
  if (n > ClipboardImportSettings::kStoredPrototypes) {
    text += ", между сеансами работы сохраняются только первые " + Num(ClipboardImportSettings::kStoredPrototypes);
  }
  return text + "):";
}

std::string ClipboardImport::PrototypeTypeText(int index) const {
  const ColumnPrototype& p = m_settings.prototypes[static_cast<std::size_t>(index - 1)];
  std::string text = ColumnTypeName(p.type);
  if (p.type == ColumnType::Parameter) {
    const TSPCParameter* param = m_ds.Parameter(p.parameterPosition);
    text += " - " + (param != nullptr ? param->name : std::string("?"));
  }
  return text;
}

std::string ClipboardImport::PrototypeColumnsText(int index) const {
  int first = 1;
  // The first source column is 1 plus the columns claimed by every earlier prototype. Example: for
  // Date then Parameter×3, prototype 2 shows "2 - 4".
  for (int i = 1; i < index; ++i) {
    const ColumnPrototype& p = m_settings.prototypes[static_cast<std::size_t>(i - 1)];
    first += TypeTakesColumns(p.type) ? p.columns : 1;
  }
  const ColumnPrototype& p = m_settings.prototypes[static_cast<std::size_t>(index - 1)];
  const int count = TypeTakesColumns(p.type) ? p.columns : 1;
  return count > 1 ? Num(first) + " - " + Num(first + count - 1) : Num(first);
}

// The mapping of cells changes only when ApplyProfile next runs.
bool ClipboardImport::AddPrototype(const ColumnPrototype& p, int insertBefore) {
  auto& list = m_settings.prototypes;
  if (list.size() >= ClipboardImportSettings::kMaxPrototypes) return false;
  // An insertBefore outside the list appends at the end.
  if (insertBefore >= 1 && insertBefore <= static_cast<int>(list.size())) {
    list.insert(list.begin() + (insertBefore - 1), p);
  } else {
    list.push_back(p);
  }
  return true;
}

void ClipboardImport::DeletePrototype(int index) {
  auto& list = m_settings.prototypes;
  // The last remaining prototype cannot be deleted.
  if (list.size() < 2 || index < 1 || index > static_cast<int>(list.size())) return;
  list.erase(list.begin() + (index - 1));
}

// Swaps the prototype with the one `delta` places away; nothing happens when either index is
// outside the list.
void ClipboardImport::MovePrototype(int index, int delta) {
  auto& list = m_settings.prototypes;
  const int other = index + delta;
  if (list.size() < 2 || index < 1 || other < 1 || index > static_cast<int>(list.size()) ||
      other > static_cast<int>(list.size())) {
    return;
  }
  std::swap(list[static_cast<std::size_t>(index - 1)], list[static_cast<std::size_t>(other - 1)]);
}

// Checks an edited prototype and writes the accepted form into `out`. The column count is read
// from text for multi-column types and is otherwise 1. A pattern is only test-parsed and kept as
// typed, and other types lose their pattern. The parameter id comes from the chosen position, and
// non-parameter types have id and position cleared.
bool ClipboardImport::CheckPrototype(const ColumnPrototype& p, std::string_view columnsText,
                                     ColumnPrototype& out) const {
  out = p;
  if (TypeTakesColumns(p.type)) {
    const auto n = ValidateInteger("К-во столбцов в источнике данных:", columnsText, 1, 255);
    if (!n) return false;
    out.columns = static_cast<std::uint8_t>(*n);
  } else {
    out.columns = 1;
  }
  if (TypeTakesPattern(p.type)) {
    ParamPattern pattern;
    if (!p.pattern.empty() && !ParsePattern(p.pattern, pattern)) {
      ShowError("Ошибка в шаблоне импорта (код " + Num(pattern.error) + ")");
      return false;
    }
  } else {
    out.pattern.clear();
  }
  if (p.type == ColumnType::Parameter) {
    const TSPCParameter* param = m_ds.Parameter(p.parameterPosition);
    if (param == nullptr) {
      ShowWarning("Не указан параметр");
      return false;
    }
    out.parameterId = param->id;
  } else {
    out.parameterId = 0;
    out.parameterPosition = 0;
  }
  return true;
}

bool ClipboardImport::Import() {
  m_added = 0;
  m_rowsImported = 0;
  m_partial = false;
  TSPCBlock& block = *m_ds.Block(m_position);
  const auto& protos = m_settings.prototypes;
  // Structural checks come first, before any question is asked: every parameter prototype must
  // resolve, and sample-size columns are refused in a variable-data block.
  for (std::size_t i = 0; i < protos.size(); ++i) {
    if (protos[i].type == ColumnType::Parameter && m_ds.Parameter(protos[i].parameterPosition) == nullptr) {
      return Refuse("Для прототипа #" + Num(static_cast<std::int64_t>(i) + 1) +
                    " не найден параметр набора данных. Измените этот прототип");
    }
    if (protos[i].type == ColumnType::SampleSize && block.kind == DataKind::Var) {
      return Refuse(std::string("Один из прототипов столбцов имеет тип \"") + ColumnTypeName(ColumnType::SampleSize) +
                    "\", что недопустимо для блока количественных данных.\r\nУдалите или измените этот прототип");
    }
  }
  if (m_points > 0) {
    const std::string head = "Количество замеров в данных (" + Num(m_points) + ") ";
    if (m_points > static_cast<int>(kMaxPoints)) {
      return Refuse(head + "превышает максимально возможное (" + Num(kMaxPoints) + ")");
    }
    // A fixed sample size smaller than the points per row is refused. A larger one only asks,
    // since the rows then hold fewer points than the block expects.
    if (block.fixedSampleSize > 0 && block.fixedSampleSize < m_points) {
      return Refuse(head + "превышает установленное для текущего блока (" + Num(block.fixedSampleSize) + ")");
    }
    if (block.fixedSampleSize > m_points &&
        !Ask(head + "отличается от установленного для текущего блока (" + Num(block.fixedSampleSize) + ")." +
             std::string(kCrCr) + "Импортировать эти данные?")) {
      return false;
    }
  }
  // Cell errors are checked only after the profile checks, so the user first learns about a
  // profile that cannot work at all.
  const int errors = ErrorCells();
  if (errors > 0) {
    return Refuse(PluralRu(errors, " яче", "йка", "йки", "ек") +
                  " содержат недопустимые для импорта данные (выделены красным цветом)");
  }
  const MergeMode mode = m_settings.merging.mode;
  // Merging cannot be combined with writing into existing samples while the block already has
  // samples.
  if (mode != MergeMode::None && m_settings.samplesMode == PasteTarget::ExistingSamples && block.SampleCount() > 0) {
    return Refuse("Выбранный режим объединения импортируемых данных (" + MergingSummary(m_settings.merging) +
                  ") не совместим с выбранным способом импорта в блок (Вставить в существующие выборки)");
  }
  int dates = 0;
  int times = 0;
  // A DateTime column counts as both a date and a time. Example: a Date column with a DateTime
  // column gives two dates and is refused.
  for (const ColumnPrototype& p : protos) {
    if (p.type == ColumnType::Date || p.type == ColumnType::DateTime) ++dates;
    if (p.type == ColumnType::Time || p.type == ColumnType::DateTime) ++times;
  }
  if (dates > 1 || times > 1) return Refuse("Неверный набор столбцов - дата и время выборки должны быть указаны только один раз");
  if (times > 0 && dates == 0) return Refuse("Неверный набор столбцов - указано время, но не указана дата выборки");
  const std::string ending = "." + std::string(kCrCr) + "Импортировать эти данные?";
  if ((block.flags & block_flag::kDates) != 0 && dates == 0) {
    if (!Ask("Выборки текущего блока должны содержать дату, но она не указана в импортируемых данных" + ending)) return false;
  } else if ((block.flags & block_flag::kTimes) != 0 && times == 0) {
    if (!Ask("Выборки текущего блока должны содержать время, но оно не указано в импортируемых данных" + ending)) return false;
  }
  const int included = static_cast<int>(std::count(m_included.begin(), m_included.end(), true));
  // Example: 10 samples in the block, new samples and 5 included rows give targets 11..15. When 15
  // exceeds kMaxSamples, mode None can import kMaxSamples + 1 - 11 rows. Mode All fills one sample
  // and asks nothing, and the other merge modes may need fewer samples, so they ask in vaguer
  // terms.
  const int firstTarget = m_settings.samplesMode == PasteTarget::NewSamples ? block.SampleCount() + 1 : 1;
  if (firstTarget + included - 1 > static_cast<int>(kMaxSamples)) {
    if (mode == MergeMode::None) {
      if (!Ask("В соответствии с выбранными параметрами могут быть импортированы только " +
               Num(static_cast<int>(kMaxSamples) + 1 - firstTarget) + " из " + Num(m_table.Rows()) + " выборок" + ending)) {
        return false;
      }
    } else if (mode != MergeMode::All) {
      if (!Ask("Количество данных в источнике достаточно велико. Возможно, что они будут импортированы не полностью "
               "(зависит от содержания данных и выбранных настроек импорта)" + ending)) {
        return false;
      }
    }
  }
  std::string confirm = "Данные готовы для импорта в блок " + Quoted(block.name) + ", " +
                        (m_settings.samplesMode == PasteTarget::NewSamples ? "будут добавлены к существующим выборкам."
                                                     : "заменят имеющиеся в существующих выборках.");
  if (mode != MergeMode::None) confirm += "\rРежим объединения импортируемых данных: " + MergingSummary(m_settings.merging);
  confirm += "\rСейчас в блоке " + PluralRu(block.SampleCount(), " выбор", "ка", "ки", "ок") + "." + std::string(kCrCr) +
             "Начать импорт данных?";
  if (!Ask(confirm)) return false;
  return MoveIntoBlock();
}

// For each included row it builds a work sample from the mapped cells, then picks the target
// sample, creating it when needed, and merges the row in. It stops at the first sample that cannot
// be created or would overflow its points. Block statistics, tolerance marks and the change mark
// are updated afterwards.
bool ClipboardImport::MoveIntoBlock() {
  TSPCBlock& block = *m_ds.Block(m_position);
  const MergeMode mode = m_settings.merging.mode;
  // Mode EqualDates always keeps notes; other modes keep them as the merging options say.
  const bool keepNotes = mode == MergeMode::EqualDates || m_settings.merging.KeepNotes();
  // The target never exceeds SampleCount() + 1. It starts at 1 or at count + 1, advances by one
  // only after its sample exists, or is set to a found sample or to count + 1. So targetSample
  // creates at most one sample, which becomes sample `target`.
  int target = m_settings.samplesMode == PasteTarget::NewSamples ? block.SampleCount() + 1 : 1;
  // Samples from here on were added by this import; EqualDates searches only these.
  const int firstAdded = block.SampleCount() + 1;
  const TDateTime now = Now();
  bool stopped = false;
  bool targetUsed = false;  // modes 1 and 2: the target already took a row
  TSPCSample work;
  const auto targetSample = [&](bool& justCreated) -> TSPCSample* {
    justCreated = false;
    if (block.SampleCount() < target) {
      if (block.SampleCount() >= static_cast<int>(kMaxSamples)) {
        Refuse("Количество выборок в текущем блоке достигло максимума (" + Num(kMaxSamples) +
               "). Часть данных не импортирована из источника");
        return nullptr;
      }
      if (!block.AddSample("", "", true, now)) {
        Refuse("Не удалось создать выборку #" + Num(block.SampleCount() + 1));
        return nullptr;
      }
      ++m_added;
      justCreated = true;
    }
    return block.Sample(target);
  };
  for (int r = 1; r <= m_table.Rows() && !stopped; ++r) {
    if (!RowIncluded(r)) continue;
    // The work sample of the row.
    work = TSPCSample();
    work.flags = 0;
    work.dateTime = 0;
    for (int c = 1; c <= m_table.Columns(); ++c) {
      const ImportColumn& col = m_columns[static_cast<std::size_t>(c - 1)];
      if (!col.mapped) continue;
      const ClipboardCell& cell = *m_table.Cell(r, c);
      const bool empty = cell.status == CellStatus::Empty;
      switch (col.type) {
        case ColumnType::Parameter: {
          // Points are added until point col.point exists. Each new point gets the dataset
          // defaults and, when a date column to its left already set the sample's date, that date
          // and the own-date and own-time flags. A date column to the right of the parameters does
          // not stamp points created before it.
          while (work.PointCount() < col.point) {
            if (!work.AddPoint()) break;
            TFileSmpPoint point = work.Point(work.PointCount());
            m_ds.FillDefaults(point);
            if ((work.flags & sample_flag::kHasDate) != 0) {
              point.SetDateTime(work.dateTime);
              point.SetFlags(static_cast<std::uint16_t>(
                  point.Flags() | point_flag::kOwnDate |
                  ((work.flags & sample_flag::kHasTime) != 0 ? point_flag::kOwnTime : 0)));
            }
          }
          // An empty cell keeps the point's default value, and a point that could not be added
          // takes no value.
          if (!empty && work.PointCount() >= col.point) work.Point(col.point).SetValue(col.parameter, cell.value);
          break;
        }
        case ColumnType::Date:
          if (!empty) {
            work.flags |= sample_flag::kHasDate;
            // A date replaces the whole days and keeps the time fraction, while a time keeps the
            // whole days and replaces the fraction. So date D then time 0.5 gives D+0.5, and time
            // first gives 0.5 and then D+0.5: the column order does not matter.
            work.dateTime = cell.dateTime + (work.dateTime - std::floor(work.dateTime));
          }
          break;
        case ColumnType::Time:
          if (!empty) {
            work.flags |= sample_flag::kHasDate | sample_flag::kHasTime;
            work.dateTime = std::floor(work.dateTime) + cell.dateTime;
          }
          break;
        case ColumnType::DateTime:
          if (!empty) {
            work.flags |= sample_flag::kHasDate | sample_flag::kHasTime;
            work.dateTime = cell.dateTime;
          }
          break;
        case ColumnType::Note:
        case ColumnType::Event:
          if (!empty) {
            const std::string text =
                ApplyPattern(m_patterns[static_cast<std::size_t>(col.prototype - 1)], m_table, r, c);
            if (!text.empty()) {
              const std::string& old = col.type == ColumnType::Note ? work.Note() : work.Event();
              // Several note or event columns of one row are joined with ", ".
              const std::string joined = old.empty() ? text : old + ", " + text;
              if (col.type == ColumnType::Note) work.SetNote(joined); else work.SetEvent(joined);
            }
          }
          break;
        case ColumnType::SampleSize:
          // CheckCell only let whole sizes 1..32767 through, so the value fits the 16-bit field.
          if (!empty) work.sampleSize = static_cast<std::int16_t>(cell.value);
          break;
        case ColumnType::Skip:
          break;
      }
    }
    // Where the row goes.
    if (mode == MergeMode::EqualDates && targetUsed) {
      // When the current target no longer matches the row's date, and its note when the options
      // require equal notes, the samples added by this import are searched from the newest back.
      // Without a match the row opens a new sample at the end.
      const TSPCSample* t = block.Sample(target);
      const auto matches = [&](const TSPCSample& s) {
        return s.dateTime == work.dateTime && (!m_settings.merging.EqualNotes() || s.Note() == work.Note());
      };
      if (t == nullptr || !matches(*t)) {
        int found = 0;
        for (int i = block.SampleCount(); i >= firstAdded && found == 0; --i) {
          if (matches(*block.Sample(i))) found = i;
        }
        target = found != 0 ? found : block.SampleCount() + 1;
      }
    }
    bool justCreated = false;
    TSPCSample* t = targetSample(justCreated);
    if (t == nullptr) {
      stopped = true;
      break;
    }
    // Mode None, a sample just created and mode EqualDates give the row's date to the target. Rows
    // merged into an existing sample in modes All and ByN leave the target's date for MergeInto to
    // keep.
    const bool takeDate = mode == MergeMode::None || justCreated || (mode == MergeMode::EqualDates);
    // Taken before the points are cleared, so the overflow message below reports what the sample
    // held before.
    const int samplesBefore = t->PointCount();
    // Into the existing samples the rows replace what the samples held.
    if (m_settings.samplesMode == PasteTarget::ExistingSamples && !justCreated) {
      while (t->PointCount() > 0) t->DeletePoint(t->PointCount());
    }
    // The sample size is changed only when a size column gave one; 0 means none was read.
    if (work.sampleSize != 0) t->sampleSize = work.sampleSize;
    // MergeInto failing means the sample would exceed kMaxPoints points. Rows already merged stay,
    // and the import stops there.
    if (!MergeInto(*t, work, keepNotes, takeDate)) {
      Refuse("Не все данные импортированы: в выборке #" + Num(target) + " было бы больше " + Num(kMaxPoints) +
             " замеров (" + Num(samplesBefore) + " уже есть)");
      stopped = true;
      break;
    }
    ++m_rowsImported;
    targetUsed = true;
    switch (mode) {
      case MergeMode::None: ++target; break;
      case MergeMode::All: break;
      case MergeMode::ByN:
        // r is the table's row number, dropped rows included. With N = 3, table rows 1..3 go to
        // one sample and rows 4..6 to the next, whatever was dropped in between.
        if (r % m_settings.merging.N() == 0) {
          ++target;
          targetUsed = false;
        }
        break;
      case MergeMode::EqualDates: break;
    }
  }
  // m_partial tells the caller that some rows were left out after an error.
  m_partial = stopped;
  // Statistics are recomputed even after a stop, since earlier rows are already in the block.
  m_ds.ComputeBlockStats(m_position);
  for (TSPCSample& s : block.Samples()) {
    if (s.changed) m_ds.UpdateToleranceMarks(s);
  }
  // The block and the dataset are marked changed only when something actually went in.
  if (m_rowsImported > 0 || m_added > 0) {
    block.changed = true;
    block.changedAt = Now();
    m_ds.Touch();
  }
  Log(std::string(stopped ? "Uns" : "S") + "uccessful import clipboard to blk " + Quoted(block.name) + ". Imported " +
      Num(m_rowsImported) + " smp, " + Num(m_points) + " pnt. Samples added " + Num(m_added) + ", total " +
      Num(block.SampleCount()));
  Inform(std::string("Данные ") + (stopped ? "частично" : "успешно") + " импортированы в блок " + Quoted(block.name) +
         ". Добавлено выборок - " + Num(m_added));
  // True whenever at least one row or sample went in, even when the import stopped partway.
  return m_rowsImported > 0 || m_added > 0;
}

}  // namespace mv
