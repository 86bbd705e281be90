#pragma once
// Workbooks read without a spreadsheet program: the sheets in order with their names, and a
// cell by row and column: empty, number, text, boolean or error, a number carrying a date mark
// when its format shows a date. XlsxReader and OdsReader fill the same model.
//
// A workbook is read and checked completely before anything is taken from it. The archive's
// own size claims are not trusted: every part is inflated under the caps below, every count
// and index read from the XML is checked, and a DOCTYPE fails the read (no entity is ever
// expanded).

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spc/spc_types.h"

namespace mv {

struct WorkbookLimits {
  static constexpr std::size_t kMaxEntries = 10000;
  static constexpr std::uint64_t kMaxPartBytes = std::uint64_t{256} << 20;  // inflated
  static constexpr std::uint64_t kMaxTotalBytes = std::uint64_t{1} << 30;   // all parts read
  static constexpr int kMaxRow = 1048576;
  static constexpr int kMaxColumn = 16384;
  // Non-empty cells in the whole workbook, counted before a cell is kept: what a table can bring
  // into a dataset's block, a value for each parameter and the seven columns of row facts
  // (block, sample, date, time, size, note, event) in each of its rows (samples times points).
  static constexpr std::size_t kMaxCells = (kMaxParameters + 7) * kMaxSamples * kMaxPoints;
  static constexpr std::size_t kMaxTextBytes = 32767 * 4;  // one cell's text; the rest is dropped
};
static_assert(WorkbookLimits::kMaxCells == 5'400'000);
inline constexpr const char* kTooManyCellsText = "непустых ячеек больше 5 400 000";

enum class CellKind : std::uint8_t { Empty = 0, Number = 1, Text = 2, Boolean = 3, Error = 4 };

struct WorkbookCell {
  CellKind kind = CellKind::Empty;
  bool date = false;  // a number shown as a date or time: `number` is then a date-time
  double number = 0;  // Number (a date-time when `date`), Boolean 0/1
  std::string text;   // Text, Error

  // The cell as text: a number in its shortest exact form, a date-marked one as
  // "dd.mm.yyyy[ hh:mm[:ss]]", a boolean "TRUE"/"FALSE", text and errors as they are.
  std::string AsText() const;
};

// A cell as a table's rows read it: a text or error is a view into the workbook's texts.
struct WorkbookCellView {
  CellKind kind = CellKind::Empty;
  bool date = false;
  double number = 0;
  std::string_view text;
};

// The texts of a workbook's cells, each kept once in one block of bytes however many cells
// show it: a handle names a text.
class CellTexts {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // Keeps a copy of `text`; kNone when the texts would pass 4 GiB or 4 billion entries.
  std::uint32_t Add(std::string_view text);
  // "" for a handle not given.
  std::string_view Get(std::uint32_t handle) const;
  std::size_t Count() const { return m_ends.size(); }
  // Forgets the texts added after the first `count`.
  void KeepFirst(std::size_t count);

 private:
  std::string m_bytes;
  std::vector<std::uint32_t> m_ends;  // where each text ends; it starts where the one before ends
};

// One sheet's non-empty cells, rows and columns 1-based. A cell is kept in 16 bytes: its place,
// its kind and a number or the handle of its text.
class Worksheet {
 public:
  std::string name;

  // The cell at row, column; a cell inside a merged range reads as the range's top-left cell.
  WorkbookCell Cell(int row, int column) const;
  // The cells of `row` in columns 1 .. cells.size(), as Cell reads them, for rows read in order:
  // `cursor` keeps where the call before stopped (0 before the first call).
  void ReadRow(int row, std::size_t& cursor, std::span<WorkbookCellView> cells) const;
  int LastRow() const { return m_lastRow; }
  int LastColumn() const { return m_lastColumn; }
  std::size_t CellCount() const { return m_cells.size(); }

  // The texts the cells refer to, shared by the sheets of a workbook; made on first use when
  // none were given.
  void UseTexts(std::shared_ptr<CellTexts> texts) { m_texts = std::move(texts); }
  CellTexts& Texts();

  // For the readers: cells may come in any order; a later one at the same place wins. Put
  // keeps a text cell's text in Texts() (false when they are full); PutText takes a text or
  // error cell whose text is kept there already.
  bool Put(int row, int column, const WorkbookCell& cell);
  void PutText(int row, int column, CellKind kind, std::uint32_t text);
  void Merge(int firstRow, int firstColumn, int lastRow, int lastColumn);
  // Sorts the cells for lookup; called once all are put.
  void Finish();

 private:
  struct Entry {
    std::int32_t row;
    std::uint16_t column;
    CellKind kind;
    std::uint8_t date;
    std::uint64_t payload;  // the number's bits, or the handle of the text
  };
  static_assert(sizeof(Entry) == 16);
  struct Range {
    int firstRow, firstColumn, lastRow, lastColumn;
  };
  void Keep(const Entry& entry);
  const Entry* Own(int row, int column) const;
  // The cell shown at a place: its own, or the top-left one of a merged range holding it.
  const Entry* Shown(int row, int column) const;
  WorkbookCellView View(const Entry* entry) const;
  // Blocks of entries rather than one array: growing never copies what is kept.
  std::deque<Entry> m_cells;
  std::shared_ptr<CellTexts> m_texts;
  std::vector<Range> m_merges;
  int m_lastRow = 0;
  int m_lastColumn = 0;
};

class WorkbookReader {
 public:
  virtual ~WorkbookReader() = default;
  // Reads the whole archive. False with Error() describing the first problem; the sheets are
  // then empty.
  bool Read(std::string_view archive);
  const std::string& Error() const { return m_error; }
  int SheetCount() const { return static_cast<int>(m_sheets.size()); }
  const Worksheet& Sheet(int index) const { return m_sheets[static_cast<std::size_t>(index)]; }  // 0-based
  // The sheet named `name` (letter case ignored), else the 1-based number it spells; -1 when none.
  int FindSheet(std::string_view nameOrNumber) const;
  // "файле Excel" or "файле OpenDocument", for the messages of the block import.
  virtual std::string_view FileWord() const = 0;

 protected:
  virtual bool ReadArchive(std::string_view archive) = 0;
  bool Fail(std::string reason);
  std::vector<Worksheet> m_sheets;
  std::string m_error;
  std::size_t m_cellCount = 0;
};

// The reader for a file name's extension (.xlsx or .ods, letter case ignored), else nullptr.
std::unique_ptr<WorkbookReader> WorkbookReaderFor(std::string_view path);

// Spreadsheet format codes: whether a number format shows a date or time (built-in ids 14..22
// and 45..47, or a code with d, m, y, h or s outside quotes, brackets and escapes).
bool IsDateFormatId(int id);
bool IsDateFormatCode(std::string_view code);
// A spreadsheet serial as a date-time: the 1904 system adds 1462 days; in the 1900 system the
// serials before 1 March 1900 gain the day of the non-existent 29 February 1900.
double SerialToDateTime(double serial, bool date1904);
// "2024-03-15", "2024-03-15T12:30:00[.5][Z]" as a date-time; "PT12H30M00S" as a time of day.
bool ParseIsoDateTime(std::string_view text, double& value);
bool ParseIsoDuration(std::string_view text, double& value);
// "AA7" as row 7, column 27; false for anything else or beyond the caps.
bool ParseCellReference(std::string_view ref, int& row, int& column);
// Column 27 as "AA".
std::string ColumnLetters(int column);

}  // namespace mv
