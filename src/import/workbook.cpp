/*
 * Stores the cells of spreadsheet workbooks and looks them up, and holds parsers for number-format
 * codes, serial numbers, ISO date and duration texts and A1-style references. A reader fills each
 * Worksheet through Put, PutText and Merge. Text bytes go once into a CellTexts block that the
 * sheets may share by handle. WorkbookReader::Read then calls Finish on every sheet; this must
 * come before any Cell or ReadRow, because lookups binary-search the sorted entries. A place
 * inside a merged range is answered by the range's top-left entry.
 */
#include "import/workbook.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/date_time.h"
#include "core/text.h"
#include "import/ods_reader.h"
#include "import/xlsx_reader.h"

namespace mv {
namespace {

// The shortest decimal text that reads back as the same double.
std::string ShortestText(double x) {
  // std::to_chars with no format or precision writes the shortest form that reads back exactly, so
  // 0.1 gives "0.1" rather than seventeen or more digits.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// Reads exactly `digits` decimal digits at `pos` and moves past them. On a short text or a
// non-digit it returns false with `pos` unchanged, though `value` may hold the digits read so far.
bool ReadInt(std::string_view text, std::size_t& pos, std::size_t digits, int& value) {
  if (pos + digits > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += digits;
  return true;
}

}  // namespace

std::string WorkbookCell::AsText() const {
  switch (kind) {
    case CellKind::Empty:
      return {};
    case CellKind::Number: {
      if (!date) return ShortestText(number);
      // A date-marked number with a zero whole part and a fraction, such as 0.5, is a time of day
      // alone. A whole number such as 45000 is a date alone, and anything else is both.
      const double whole = std::floor(number);
      const bool hasTime = number != whole;
      if (whole == 0 && hasTime) return TimeText(number, true);
      return hasTime ? DateTimeText(number, true) : DateText(number);
    }
    case CellKind::Boolean:
      return number != 0 ? "TRUE" : "FALSE";
    case CellKind::Text:
    case CellKind::Error:
      return text;
  }
  return {};
}

std::uint32_t CellTexts::Add(std::string_view text) {
  constexpr std::uint64_t kRoom = 0xFFFFFFFFULL;
  // Handles count from 0 and end offsets are 32-bit, so the bytes must stay within 0xFFFFFFFF. The
  // count also stops before a handle could reach kNone.
  if (m_bytes.size() + text.size() > kRoom || m_ends.size() >= kRoom - 1) return kNone;
  m_bytes.append(text);
  m_ends.push_back(static_cast<std::uint32_t>(m_bytes.size()));
  return static_cast<std::uint32_t>(m_ends.size() - 1);
}

void CellTexts::KeepFirst(std::size_t count) {
  if (count >= m_ends.size()) return;
  m_ends.resize(count);
  // Cuts the bytes back to where the last kept text ends; with count 0 no byte is kept.
  m_bytes.resize(count == 0 ? 0 : m_ends.back());
}

std::string_view CellTexts::Get(std::uint32_t handle) const {
  if (handle >= m_ends.size()) return {};
  // A text starts where the one before it ends, so handle 0 starts at byte 0. An unknown handle,
  // kNone included, gives an empty view.
  const std::uint32_t begin = handle == 0 ? 0 : m_ends[handle - 1];
  return std::string_view(m_bytes).substr(begin, m_ends[handle] - begin);
}

CellTexts& Worksheet::Texts() {
  if (!m_texts) m_texts = std::make_shared<CellTexts>();
  return *m_texts;
}

void Worksheet::Keep(const Entry& entry) {
  m_cells.push_back(entry);
  m_lastRow = std::max(m_lastRow, static_cast<int>(entry.row));
  m_lastColumn = std::max(m_lastColumn, static_cast<int>(entry.column));
}

bool Worksheet::Put(int row, int column, const WorkbookCell& cell) {
  // Empty cells are never stored, since a place with no entry already reads as Empty.
  if (cell.kind == CellKind::Empty) return true;
  if (cell.kind == CellKind::Text || cell.kind == CellKind::Error) {
    const std::uint32_t text = Texts().Add(cell.text);
    if (text == CellTexts::kNone) return false;
    PutText(row, column, cell.kind, text);
    return true;
  }
  // A number or boolean keeps the double's bits as its payload, so bit_cast on reading returns
  // exactly the value put.
  Keep({static_cast<std::int32_t>(row), static_cast<std::uint16_t>(column), cell.kind,
        static_cast<std::uint8_t>(cell.date ? 1 : 0), std::bit_cast<std::uint64_t>(cell.number)});
  return true;
}

void Worksheet::PutText(int row, int column, CellKind kind, std::uint32_t text) {
  Keep({static_cast<std::int32_t>(row), static_cast<std::uint16_t>(column), kind, 0, text});
}

void Worksheet::Merge(int firstRow, int firstColumn, int lastRow, int lastColumn) {
  // Reversed ranges and one-cell ranges are dropped; a single cell already shows itself.
  if (firstRow > lastRow || firstColumn > lastColumn) return;
  if (firstRow == lastRow && firstColumn == lastColumn) return;
  m_merges.push_back({firstRow, firstColumn, lastRow, lastColumn});
}

void Worksheet::Finish() {
  const auto before = [](const Entry& a, const Entry& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  // The readers put the cells in order, as the files hold them: only an unusual file is sorted,
  // and its later cell at a place stays after the earlier (the sort is stable), so it is kept.
  if (std::adjacent_find(m_cells.begin(), m_cells.end(), [&](const Entry& a, const Entry& b) {
        return !before(a, b);
      }) != m_cells.end()) {
    // adjacent_find found a pair not strictly in order, duplicates of one place included. The
    // stable sort keeps cells at the same place in the order they were put.
    std::stable_sort(m_cells.begin(), m_cells.end(), before);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
      // Only the last entry of each run at one place survives. If (1,1,A) is put and then (1,1,B),
      // A is dropped at i=0 because B is not after it, and B is kept.
      const bool last = i + 1 == m_cells.size() || before(m_cells[i], m_cells[i + 1]);
      if (last) m_cells[kept++] = m_cells[i];
    }
    m_cells.resize(kept);
  }
  // Returns spare room now that no more cells are put; for a deque this is a request the library
  // may ignore.
  m_cells.shrink_to_fit();
}

const Worksheet::Entry* Worksheet::Own(int row, int column) const {
  // Binary search, so it is valid only after Finish has sorted the entries by row, then column.
  const auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::make_pair(row, column),
                                   [](const Entry& e, const std::pair<int, int>& key) {
                                     return e.row != key.first ? e.row < key.first : e.column < key.second;
                                   });
  if (it == m_cells.end() || it->row != row || it->column != column) return nullptr;
  return &*it;
}

const Worksheet::Entry* Worksheet::Shown(int row, int column) const {
  // Ranges are scanned in the order they were merged and the first one holding the place wins. The
  // top-left cell may itself be empty, which gives nullptr.
  for (const Range& r : m_merges) {
    if (row >= r.firstRow && row <= r.lastRow && column >= r.firstColumn && column <= r.lastColumn) {
      return Own(r.firstRow, r.firstColumn);
    }
  }
  return Own(row, column);
}

WorkbookCellView Worksheet::View(const Entry* entry) const {
  WorkbookCellView view;
  if (entry == nullptr) return view;
  view.kind = entry->kind;
  if (view.kind == CellKind::Text || view.kind == CellKind::Error) {
    // The view points into the text bytes, a std::string, so it stays valid only while no text is
    // added to them or cut from them.
    if (m_texts) view.text = m_texts->Get(static_cast<std::uint32_t>(entry->payload));
  } else {
    view.date = entry->date != 0;
    view.number = std::bit_cast<double>(entry->payload);
  }
  return view;
}

void Worksheet::ReadRow(int row, std::size_t& cursor, std::span<WorkbookCellView> cells) const {
  // With merges, every column goes through Shown, which scans the ranges and binary-searches once
  // per cell; the cursor is neither used nor moved.
  if (!m_merges.empty()) {
    for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = View(Shown(row, static_cast<int>(c) + 1));
    return;
  }
  std::fill(cells.begin(), cells.end(), WorkbookCellView());
  // The cells are sorted by row and column: walk on from where the row before stopped.
  if (cursor > m_cells.size() || (cursor > 0 && m_cells[cursor - 1].row >= row)) cursor = 0;
  while (cursor < m_cells.size() && m_cells[cursor].row < row) ++cursor;
  // Reading a row at or before the last one read resets the cursor to the start. With rows 1,1,2,4
  // stored, reading row 2 after row 1 takes index 2 and leaves the cursor at 3; row 3 then finds
  // nothing, and row 4 takes index 3.
  for (; cursor < m_cells.size() && m_cells[cursor].row == row; ++cursor) {
    const Entry& entry = m_cells[cursor];
    // Columns beyond the span are not copied but are still passed over, so the cursor ends at the
    // next row's first entry.
    if (entry.column >= 1 && entry.column <= cells.size()) cells[entry.column - 1u] = View(&entry);
  }
}

WorkbookCell Worksheet::Cell(int row, int column) const {
  // Unlike ReadRow's views, the text here is copied, so the cell outlives any later change to the
  // texts.
  const Entry* entry = Shown(row, column);
  WorkbookCell cell;
  if (entry == nullptr) return cell;
  cell.kind = entry->kind;
  if (cell.kind == CellKind::Text || cell.kind == CellKind::Error) {
    if (m_texts) cell.text = std::string(m_texts->Get(static_cast<std::uint32_t>(entry->payload)));
  } else {
    cell.date = entry->date != 0;
    cell.number = std::bit_cast<double>(entry->payload);
  }
  return cell;
}

bool WorkbookReader::Read(std::string_view archive) {
  // Clears what an earlier Read left, so the same reader can read another archive.
  m_sheets.clear();
  m_error.clear();
  m_cellCount = 0;
  if (!ReadArchive(archive)) {
    if (m_error.empty()) m_error = "книга не читается";
    // A failed archive may have filled some sheets; they are dropped so that no partial workbook
    // can be read.
    m_sheets.clear();
    return false;
  }
  // Finish waits until the whole archive is read, because cells may be put in any order until
  // then.
  for (Worksheet& s : m_sheets) s.Finish();
  return true;
}

bool WorkbookReader::Fail(std::string reason) {
  // Only the first reason is kept, and returning false lets a caller write `return Fail(...)`.
  if (m_error.empty()) m_error = std::move(reason);
  return false;
}

int WorkbookReader::FindSheet(std::string_view nameOrNumber) const {
  for (int i = 0; i < SheetCount(); ++i) {
    if (SameText(m_sheets[static_cast<std::size_t>(i)].name, nameOrNumber)) return i;
  }
  // A name match wins over a number: if a sheet is named "2", then "2" finds that sheet, not the
  // second one. from_chars must use up the whole text, so " 2" and "2a" are not numbers.
  int n = 0;
  const auto* end = nameOrNumber.data() + nameOrNumber.size();
  const auto r = std::from_chars(nameOrNumber.data(), end, n);
  if (r.ec == std::errc() && r.ptr == end && n >= 1 && n <= SheetCount()) return n - 1;
  return -1;
}

std::unique_ptr<WorkbookReader> WorkbookReaderFor(std::string_view path) {
  // The extension is what follows the last dot: "data.XLSX" gives "xlsx", and a path with no dot
  // gives nullptr.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  const std::string ext = LowerCase(path.substr(dot + 1));
  if (ext == "xlsx") return std::make_unique<XlsxReader>();
  if (ext == "ods") return std::make_unique<OdsReader>();
  return nullptr;
}

bool IsDateFormatId(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

bool IsDateFormatCode(std::string_view code) {
  bool quoted = false;
  int bracket = 0;
  // Quoted text and bracketed parts are skipped, and \, _ and * hide the next character; any d, m,
  // y, h or s left over means a date or time. So "0.00" and "[Red]0" give false, and "dd.mm.yyyy"
  // gives true.
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      ++bracket;
    } else if (c == ']') {
      if (bracket > 0) --bracket;
    } else if (bracket > 0) {
      continue;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is shown as it is
    } else {
      switch (c) {
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
        case 'h': case 'H': case 's': case 'S':
          return true;
        default:
          break;
      }
    }
  }
  return false;
}

double SerialToDateTime(double serial, bool date1904) {
  // In the 1904 system, serial 0 becomes 1462. In the 1900 system, serial 59 becomes 60 and serial
  // 60 becomes 61, while 61 and later stay as they are.
  if (date1904) return serial + 1462;
  return serial < 61 ? serial + 1 : serial;
}

bool ParseIsoDateTime(std::string_view text, double& value) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0;
  // The date needs exactly four year digits, two month digits and two day digits joined by
  // hyphens; a date EncodeDate does not give fails too.
  if (!ReadInt(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' || !ReadInt(text, pos, 2, month) ||
      pos >= text.size() || text[pos++] != '-' || !ReadInt(text, pos, 2, day)) {
    return false;
  }
  const auto date = EncodeDate(year, month, day);
  if (!date) return false;
  double time = 0;
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
    ++pos;
    int h = 0, m = 0, s = 0;
    if (!ReadInt(text, pos, 2, h) || pos >= text.size() || text[pos++] != ':' || !ReadInt(text, pos, 2, m)) return false;
    double fraction = 0;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!ReadInt(text, pos, 2, s)) return false;
      // A point or comma after the seconds starts a fraction of a second. "12:30:00.5" adds 0.5
      // seconds, which is divided by 86400 before it joins the time.
      if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        double scale = 0.1;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
          fraction += (text[pos++] - '0') * scale;
          scale /= 10;
        }
      }
    }
    const auto t = EncodeTime(h, m, s);
    if (!t) return false;
    time = *t + fraction / 86400.0;
  }
  // A zone or offset after the time is shown as written by the sheet: ignored.
  value = *date + time;
  return true;
}

bool ParseIsoDuration(std::string_view text, double& value) {
  // The text needs "P" and at least two more characters; a duration with a leading minus sign
  // fails.
  if (text.size() < 3 || text[0] != 'P') return false;
  std::size_t pos = 1;
  double days = 0;
  bool inTime = false;
  bool any = false;
  while (pos < text.size()) {
    if (text[pos] == 'T') {
      inTime = true;
      ++pos;
      continue;
    }
    double number = 0;
    std::size_t start = pos;
    while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.' || text[pos] == ',')) ++pos;
    // Each part is a number followed by a unit letter, so a number with nothing after it fails.
    if (start == pos || pos >= text.size()) return false;
    std::string digits(text.substr(start, pos - start));
    std::replace(digits.begin(), digits.end(), ',', '.');
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
    const char unit = text[pos++];
    // Only days are allowed before "T", and only hours, minutes and seconds after it, so years,
    // months and weeks fail. "PT12H30M00S" sums 12/24 + 30/1440 + 0 = 0.520833 days.
    if (!inTime && unit == 'D') {
      days += number;
    } else if (inTime && unit == 'H') {
      days += number / 24;
    } else if (inTime && unit == 'M') {
      days += number / 1440;
    } else if (inTime && unit == 'S') {
      days += number / 86400;
    } else {
      return false;
    }
    any = true;
  }
  // At least one part must be read, so "PTT" fails.
  if (!any || !std::isfinite(days)) return false;
  value = days;
  return true;
}

bool ParseCellReference(std::string_view ref, int& row, int& column) {
  std::size_t pos = 0;
  long col = 0;
  // Only upper-case letters count, and the column is checked against the cap as it grows. "XFD" is
  // 24*676 + 6*26 + 4 = 16384, the last allowed, while "XFE" fails.
  while (pos < ref.size() && ref[pos] >= 'A' && ref[pos] <= 'Z') {
    col = col * 26 + (ref[pos] - 'A' + 1);
    if (col > WorkbookLimits::kMaxColumn) return false;
    ++pos;
  }
  if (pos == 0) return false;
  // A "$" is accepted only between the letters and the digits, so "A$7" reads but "$A7" does not.
  if (pos < ref.size() && ref[pos] == '$') ++pos;
  long r = 0;
  const std::size_t digits = pos;
  while (pos < ref.size() && ref[pos] >= '0' && ref[pos] <= '9') {
    r = r * 10 + (ref[pos] - '0');
    if (r > WorkbookLimits::kMaxRow) return false;
    ++pos;
  }
  // The row needs at least one digit, the text must end after the digits, and row 0 fails.
  if (pos == digits || pos != ref.size() || r < 1) return false;
  row = static_cast<int>(r);
  column = static_cast<int>(col);
  return true;
}

std::string ColumnLetters(int column) {
  std::string letters;
  // Column 27 gives digit 0, which is "A", and then 26/26 = 1 gives another "A", making "AA".
  // Column 26 gives "Z", and zero or less gives "".
  while (column > 0) {
    const int digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

}  // namespace mv
