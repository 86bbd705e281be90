#pragma once
// Measurements copied from any program (rows of tab-separated cells) put into a block: the
// table as read, the import profile (column prototypes) that says what each column means, the
// checks of every cell with their texts, and the import itself, each table row a work sample
// merged into the block's samples by MergeInto.
//
// The profile lives in the dataset's 392-byte clipboard area: samples mode, relative data,
// swap axes, the data kind of the block last opened, the sample-merging record and the first
// 10 prototypes (33 bytes each). In memory up to 30 are kept while the import is open.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spc/dataset_spc.h"
#include "spc/editing_options.h"
#include "spc/sample_operations.h"

namespace mv {

// --- the table ---

enum class CellStatus : std::uint8_t { Good = 0, Empty = 1, NotNumber = 2, NotDate = 3, OutOfLimits = 4 };

struct ClipboardCell {
  std::string text;
  bool numeric = false;
  double number = 0;
  CellStatus status = CellStatus::Good;
  double value = 0;     // the parameter value after the relative conversion, or the sample size
  double dateTime = 0;  // date and time cells
};

// "ячейка не импортируется, т.к. пуста", "не может быть импортировано - нечисловое значение", ...;
// "" for a good cell.
std::string StatusVerdict(CellStatus status);

class ClipboardTable {
 public:
  static constexpr int kMaxRows = 2000;
  static constexpr int kMaxColumns = 2000;

  int Rows() const { return m_rows; }
  int Columns() const { return m_columns; }
  // 1-based; nullptr outside the table.
  ClipboardCell* Cell(int row, int column);
  const ClipboardCell* Cell(int row, int column) const;
  void Resize(int rows, int columns);
  void Transpose();
  // "Данные из Clipboard  (2 строки, 3 столбца):"
  std::string Caption() const;

 private:
  int m_rows = 0;
  int m_columns = 0;
  std::vector<ClipboardCell> m_cells;
};

// Reads clipboard text: rows at CR LF, LF or a lone CR (a final line end adds no row), cells at
// tabs, no quote handling; at most 2000 rows and 2000 columns. False with `error` when there is
// no text; `cut` gets the information about rows or columns left out ("" when none was).
bool ReadClipboardTable(std::string_view text, bool swap, ClipboardTable& table, std::string& error,
                        std::string& cut);

// --- patterns ---

struct ParamPattern {
  struct Marker {
    std::uint8_t column = 0;    // 1..255; 0 for "@", the cell's own column
    std::uint8_t position = 0;  // where it stood in the compiled text (bytes)
  };
  std::string source;
  std::string compiled;
  bool ok = false;
  std::uint8_t error = 0;  // 1 "%" then neither digit nor "%", 2 column outside 1..255, 3 more than 10 markers
  std::vector<Marker> markers;
};
bool ParsePattern(std::string_view text, ParamPattern& pattern);
// The compiled text with the cells of the row inserted; a cell that does not exist inserts
// nothing; without a pattern the cell's own text.
std::string ApplyPattern(const ParamPattern& pattern, const ClipboardTable& table, int row, int column);

// --- the profile ---

enum class ColumnType : std::uint8_t {
  Parameter = 1, Date = 2, Time = 3, DateTime = 4, Note = 5, Event = 6, SampleSize = 7, Skip = 8
};
const char* ColumnTypeName(ColumnType type);  // "Параметр", "Дата", ...
bool TypeTakesPattern(ColumnType type);       // note and event
bool TypeTakesColumns(ColumnType type);       // parameter, note, event, skip
const char* EmptyActionName(std::uint8_t action);  // 1 "Как обычно", 2 "Игнорировать ячейку", 3 ...

struct ColumnPrototype {
  static constexpr std::size_t kPatternMax = 20;
  ColumnType type = ColumnType::Date;
  std::uint8_t emptyAction = 1;  // 1..3
  std::string pattern;
  std::int32_t parameterId = 0;
  std::uint8_t parameterPosition = 0;  // looked up from the identifier when the import opens
  std::uint8_t columns = 1;            // 1..255
  std::uint16_t width = 50;
};

// Where the pasted rows go; the numbers are the stored ones.
enum class PasteTarget : std::uint8_t { ExistingSamples = 0, NewSamples = 1 };

struct ClipboardImportSettings {
  static constexpr std::size_t kAreaSize = 392;
  static constexpr std::size_t kMaxPrototypes = 30;
  static constexpr std::size_t kStoredPrototypes = 10;
  PasteTarget samplesMode = PasteTarget::NewSamples;  // the existing samples are filled from the first
  bool relative = false;
  bool swap = false;
  DataKind dataKind = DataKind::Var;
  SampleMergingOptions merging;
  std::vector<ColumnPrototype> prototypes;
};
// A zero area (a dataset that never had a profile) reads as the defaults with no prototypes.
ClipboardImportSettings DecodeClipboardSettings(const std::array<std::uint8_t, 392>& area);
std::array<std::uint8_t, 392> EncodeClipboardSettings(const ClipboardImportSettings& settings);

// "Значение поля \"label\" должно быть целым числом (min .. max)"-style check of a whole number
// typed into a field, with ValidateNumber's messages; the number or nothing.
std::optional<std::int64_t> ValidateInteger(std::string_view label, std::string_view text, std::int64_t min,
                                            std::int64_t max);

// One table column after the profile is applied.
struct ImportColumn {
  ColumnType type = ColumnType::Skip;
  bool mapped = false;
  int parameter = 0;  // position (type 1)
  int decimals = 0;
  int point = 0;      // 1-based point number in the sample (type 1)
  int prototype = 0;  // 1-based
  std::string title;
};

// How a cell is drawn.
enum class CellLook : std::uint8_t { Normal = 0, Grey = 1, Error = 2, EmptyExcluded = 3, EmptyKept = 4 };

class ClipboardImport {
 public:
  // The block at `blockPosition`; both must outlive the object.
  ClipboardImport(TDatasetSPC& ds, int blockPosition);

  // The parameter a table's number columns take when the dataset has no profile yet: a
  // position; 0 (or one not of the block's kind) means the first parameter of the block's kind.
  void SetCurrentParameter(int position) { m_currentParameter = position; }
  // Opening: settings from the dataset, the block's data kind stored, widths below 3 become 50,
  // parameter positions looked up again; then the table is read. A dataset without a profile
  // gets one from the table (DefaultPrototypes). False (with the error shown) when the text
  // gives no table.
  bool Open(std::string_view clipboardText);
  // The profile of a table pasted without one: from the left, a column whose filled cells all
  // read as dates (or times, or dates with times) and none as a number is a date (time,
  // date-time) column; the other columns, run by run, are the current parameter's points. A
  // table with no column gets one date prototype.
  std::vector<ColumnPrototype> DefaultPrototypes() const;
  // "Обновить данные".
  bool Refresh(std::string_view clipboardText);
  // Stores samples mode, relative data, swap axes and the prototypes in the dataset.
  void Close();

  const TDatasetSPC& Dataset() const { return m_ds; }
  DataKind BlockKind() const;
  std::string Title() const;  // "Импорт из буфера обмена - Количественные данные"
  ClipboardImportSettings& Settings() { return m_settings; }
  const ClipboardImportSettings& Settings() const { return m_settings; }
  void SetSwap(bool swap);
  void SetRelative(bool relative);

  // Column map and checks; call after any change of the profile.
  void ApplyProfile();
  const ClipboardTable& Table() const { return m_table; }
  const std::vector<ImportColumn>& Columns() const { return m_columns; }
  bool RowIncluded(int row) const;
  int PointsPerSample() const { return m_points; }
  int ErrorCells() const;  // statuses 2..4 in included rows
  std::string StatusLine() const;
  bool Ready() const { return ErrorCells() == 0; }
  std::string ProfileLine() const;
  bool ProfileFits() const;
  std::string CellInformation(int row, int column) const;
  CellLook Look(int row, int column) const;
  std::string RowTitle(int row) const { return "Выборка " + std::to_string(row); }

  // The prototype list.
  std::string PrototypeListCaption() const;
  std::string PrototypeTypeText(int index) const;  // 1-based
  std::string PrototypeColumnsText(int index) const;
  bool AddPrototype(const ColumnPrototype& p, int insertBefore = 0);  // 0 appends
  void DeletePrototype(int index);
  void MovePrototype(int index, int delta);
  // A prototype from the editor's fields; false with the message shown.
  bool CheckPrototype(const ColumnPrototype& p, std::string_view columnsText, ColumnPrototype& out) const;

  // OK on the data page: the checks, the questions and the import. True when data were
  // imported (fully or in part).
  bool Import();
  const EditingTalk& Talk() const { return m_talk; }
  int SamplesAdded() const { return m_added; }
  int RowsImported() const { return m_rowsImported; }
  bool Partial() const { return m_partial; }

 private:
  bool Ask(const std::string& text);
  void Inform(const std::string& text);
  bool Refuse(const std::string& text);
  void Log(const std::string& text);
  bool ReadTable(std::string_view text);
  void SuggestAgain();
  void CheckCell(int row, int column);
  bool MoveIntoBlock();

  TDatasetSPC& m_ds;
  int m_position;
  int m_currentParameter = 0;
  ClipboardImportSettings m_settings;
  // The profile the table itself suggested when the dataset had none; while the user keeps it,
  // turning rows and columns over (or new clipboard text) suggests it again for the new table.
  std::vector<ColumnPrototype> m_suggested;
  ClipboardTable m_table;
  std::vector<ImportColumn> m_columns;
  std::vector<bool> m_included;
  std::vector<ParamPattern> m_patterns;
  int m_points = 0;
  EditingTalk m_talk;
  int m_added = 0;
  int m_rowsImported = 0;
  bool m_partial = false;
};

}  // namespace mv
