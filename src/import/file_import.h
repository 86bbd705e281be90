#pragma once
// Measurements from a text table (.txt, .csv, .tsv) or a workbook (.xlsx, .ods) put into a
// block. Columns headed "дата" and "время" give the date and time; every other column may hold
// one quantitative parameter's data. Which one is chosen per parameter (the file dialog's
// drop-downs, the batch command's --map), or follows a rule:
//   - the tag rule: a parameter's note may give a tag a value (T="D1"), and a column whose
//     heading contains the value takes that parameter's data;
//   - otherwise a heading equal to the parameter's name (or short name), letter case ignored;
//   - otherwise, when the dataset has one quantitative parameter, the first numeric column.
// Columns bound to no parameter are ignored.
//
// Text tables: every line a point. Workbooks: every worksheet's rows 2..201 are points, and
// every worksheet starts a new sample. In both the points are cut into samples by the split:
// none (one sample; a worksheet each), a fixed size, or a fixed time period. A workbook (or
// table) is read and checked completely before the block changes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/workbook.h"
#include "spc/dataset_spc.h"
#include "spc/sample_operations.h"

namespace mv {

// The largest file the block import reads: the caps on what a workbook's parts inflate to come
// on top.
inline constexpr std::uint64_t kMaxImportFileBytes = std::uint64_t{512} << 20;

// How the imported points are cut into samples; the numbers are the places of the choices in the
// import dialog.
enum class ImportSplit : std::uint8_t { None = 0, FixedSize = 1, FixedPeriod = 2 };
// The split of a number 0..2; nothing otherwise.
std::optional<ImportSplit> ImportSplitOf(int number);

// Kept with the open dataset (not in its file).
struct FileImportSettings {
  std::string file;
  std::string tag;
  std::uint8_t fileType = 1;   // the open-file dialog's filter
  ImportSplit splitMode = ImportSplit::None;  // none: one sample (a worksheet each)
  int sampleSize = 5;
  TDateTime periodLength = 0.5;     // 12:00
  TDateTime periodStart = 8.0 / 24;  // 8:00
  bool writePeriod = false;
  bool stopOnBad = false;
  char separator = ';';  // text files: ';', ',', tab, or '\0' to detect it
};

// The value of tag T in the parameter's note: after " T=" (the note with a blank put in front),
// at most 200 characters; the text between the first pair of double quotes when there is one,
// else all of it.
std::string TagValue(const TSPCParameter& parameter, std::string_view tag);

struct TextTable {
  static constexpr int kMaxColumns = 25;
  static constexpr int kMaxLines = 1000;
  static constexpr std::size_t kShownChars = 15;
  struct Line {
    int line = 0;  // in the file
    std::vector<std::string> cells;  // trimmed, whole (numbers are read from the whole cell)
  };
  std::vector<std::string> headings;  // trimmed, at most 80 characters
  std::vector<Line> lines;
  bool complete = true;  // the end of the file was reached
};

// The text table of a file's bytes (UTF-8 with or without a mark, else Windows-1251; CSV
// quoting). False with `error` when the text cannot be read.
bool ReadTextTable(std::string_view bytes, char separator, TextTable& table, std::string& error);

// The binding of a table's columns.
struct ColumnBinding {
  int dateColumn = -1;  // 0-based
  int timeColumn = -1;
  int dataColumns = 0;
  std::vector<int> parameter;  // per column: the bound parameter's position, 0 none
  int Bound() const;
  // The column (0-based) bound to the parameter at `position`, -1 when none.
  int ColumnOf(int position) const;
  // Binds the parameter to the column (0-based; -1 unbinds it): the column's earlier parameter
  // and the parameter's earlier column are let go. False, changing nothing, for a column that
  // does not exist or is the date or time column.
  bool Choose(int position, int column);
};
// The tag rule. Headings are lower-cased; the tag values are lower-cased too for text tables,
// taken as they are for workbooks. A column binds to the first matching quantitative parameter
// not yet bound.
ColumnBinding BindColumns(const TDatasetSPC& ds, const std::vector<std::string>& headings, std::string_view tag,
                          bool lowerTagValues);
// Whether some quantitative parameter gives the tag (trimmed) a value.
bool HasTaggedParameter(const TDatasetSPC& ds, std::string_view tag);
// The binding a file starts with: the tag rule when some quantitative parameter has the tag;
// when that binds nothing, each quantitative parameter takes the first free column whose
// heading equals its name or short name (letter case ignored); when that binds nothing either
// and the dataset has one quantitative parameter, the first column marked `numeric`.
ColumnBinding DefaultBinding(const TDatasetSPC& ds, const std::vector<std::string>& headings,
                             const std::vector<bool>& numeric, std::string_view tag, bool lowerTagValues);
// Per column: the name of what it is bound to ("дата", "время", the parameter's name) or "".
std::vector<std::string> BindingNames(const TDatasetSPC& ds, const ColumnBinding& binding);

// A block with a fixed sample size cuts its samples at that size: a split of none becomes a
// split by that size.
void FitSplitToBlock(FileImportSettings& settings, const TSPCBlock& block);

// What the file dialog's preview grid shows: the first 200 data rows as they will be read, the
// headings, which columns read as numbers, and the binding the file starts with.
struct ImportPreview {
  static constexpr int kRows = 200;
  std::vector<std::string> sheets;  // workbooks: the sheet names
  std::vector<std::string> headings;
  std::vector<bool> numeric;  // per column: its first non-empty cell reads as a number
  ColumnBinding binding;
  bool workbook = false;
  std::vector<std::vector<std::string>> rows;
  std::string error;  // the file could not be read
};
// `path` picks the reader by its extension; `sheet` is the workbook sheet shown (0-based); the
// binding starts from `tag` (DefaultBinding).
ImportPreview PreviewImportFile(const TDatasetSPC& ds, std::string_view path, std::string_view bytes, char separator,
                                int sheet, std::string_view tag);
// The text files and workbooks the block import reads, by extension: "txt", "csv", "tsv",
// "xlsx", "ods"; "xls" is named with its own message.
bool IsBlockImportFile(std::string_view path);
inline constexpr std::string_view kXlsRefusal = "Формат .xls не поддерживается. Сохраните книгу в формате .xlsx или .ods";
// The file's bytes for the block import (at most kMaxImportFileBytes); false with the message
// "Сбой при чтении файла ... (ошибка #N: ...)".
bool ReadImportFile(const std::string& path, std::string& bytes, std::string& error);

// One import of a file into a block, besides its settings.
struct FileImportRequest {
  // The split's fields as typed: the size, the period's length and start.
  std::string sizeText;
  std::string lengthText;
  std::string startText;
  // Workbooks: the worksheets by name or 1-based number; empty: every one.
  std::vector<std::string> sheets;
  // The whole binding, per parameter position - 1: the chosen column (0-based) or -1. Empty:
  // the binding follows the tag rule when the settings name a tag, else DefaultBinding; then
  // `maps` rebind single parameters.
  std::vector<int> columnOf;
  struct Map {
    int parameter = 0;   // position of a quantitative parameter
    std::string column;  // a heading (letter case ignored) or the column's 1-based number
  };
  std::vector<Map> maps;
};

class FileImport {
 public:
  FileImport(TDatasetSPC& ds, int blockPosition, const FileImportSettings& settings);

  // The whole import of the settings' file, as the file dialog's OK and the batch command make
  // it: the .xls refusal, the field checks, the file read, the reader by the extension, the
  // worksheets, the binding and the import's two passes, each with its message.
  bool Run(const FileImportRequest& request);
  // Whether Run got as far as the import proper (reading the table or binding the workbook's
  // columns); before it nothing was asked.
  bool Started() const { return m_started; }
  // The worksheet Run did not find ("" when none was missing).
  const std::string& MissingSheet() const { return m_missingSheet; }

  // The OK checks of the dialog, in order, with their messages; the size, length and start
  // as typed. The tag is checked when the binding follows it.
  bool CheckFields(std::string_view sizeText, std::string_view lengthText, std::string_view startText);

  // A text table read from `bytes` (the file's path for the messages and the log).
  bool ImportText(std::string_view path, std::string_view bytes);
  // A workbook already read: its worksheets by index (0-based), every one when `sheets` is empty.
  bool ImportWorkbook(std::string_view path, const WorkbookReader& workbook, std::vector<int> sheets = {});

  const EditingTalk& Talk() const { return m_talk; }
  int SamplesAdded() const { return m_added; }
  int Points() const { return m_points; }
  int BadCells() const { return m_bad; }
  // Whether the import added or removed anything (the dataset is then marked changed).
  bool Changed() const { return m_changed; }
  const ColumnBinding& Binding() const { return m_binding; }

 private:
  bool Ask(const std::string& text);
  void Inform(const std::string& text);
  bool Refuse(const std::string& text, bool warning = false);
  void Log(const std::string& text);
  void LogError(const std::string& text);
  bool ImportLines(std::string_view path, const TextTable& table);
  std::string BindingQuestion(int quantitative, bool capital) const;
  // The binding of these headings by the request (or the tag rule); false with the message.
  bool Bind(const std::vector<std::string>& headings, const std::vector<bool>& numeric, bool lowerTagValues,
            std::string_view path);

  TDatasetSPC& m_ds;
  int m_position;
  FileImportSettings m_settings;
  const FileImportRequest* m_request = nullptr;  // while Run runs
  EditingTalk m_talk;
  ColumnBinding m_binding;
  int m_added = 0;
  int m_points = 0;
  int m_bad = 0;
  bool m_changed = false;
  bool m_started = false;
  std::string m_missingSheet;
};

}  // namespace mv
