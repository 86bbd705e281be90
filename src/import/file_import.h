#pragma once
// Measurements from a text table (.txt, .csv, .tsv) or a workbook (.xlsx, .ods) put into a
// block. Columns bind to the dataset's quantitative parameters through a tag: a parameter's
// note may give the tag a value (T="D1"), and a column whose heading contains the value takes
// that parameter's data; columns headed "дата" and "время" give the date and time.
//
// Text tables: every line a point, the points cut into samples by size or by time period.
// Workbooks: every worksheet one sample, its rows 2..201 the points. A workbook (or table) is
// read and checked completely before the block changes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/workbook.h"
#include "spc/dataset_spc.h"
#include "spc/sample_operations.h"

namespace mv {

// Kept with the open dataset (not in its file).
struct FileImportSettings {
  std::string file;
  std::string tag;
  std::uint8_t fileType = 1;   // the open-file dialog's filter
  std::uint8_t splitMode = 0;  // 0 one sample, 1 fixed size, 2 fixed time period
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
};
// Headings are lower-cased; the tag values are lower-cased too for text tables, taken as they
// are for workbooks. A column binds to the first matching quantitative parameter not yet bound.
ColumnBinding BindColumns(const TDatasetSPC& ds, const std::vector<std::string>& headings, std::string_view tag,
                          bool lowerTagValues);

// What the file dialog's preview grid shows: the first 200 data rows as they will be read, each
// heading with its binding ("дата", "время", the bound parameter's name, or "" unbound).
struct ImportPreview {
  static constexpr int kRows = 200;
  std::vector<std::string> sheets;  // workbooks: the sheet names
  std::vector<std::string> headings;
  std::vector<std::string> bindings;
  std::vector<std::vector<std::string>> rows;
  std::string error;  // the file could not be read
};
// `path` picks the reader by its extension; `sheet` is the workbook sheet shown (0-based).
ImportPreview PreviewImportFile(const TDatasetSPC& ds, std::string_view path, std::string_view bytes, char separator,
                                int sheet, std::string_view tag);
// The text files and workbooks the block import reads, by extension: "txt", "csv", "tsv",
// "xlsx", "ods"; "xls" is named with its own message.
bool IsBlockImportFile(std::string_view path);
inline constexpr std::string_view kXlsRefusal = "Формат .xls не поддерживается. Сохраните книгу в формате .xlsx или .ods";

class FileImport {
 public:
  FileImport(TDatasetSPC& ds, int blockPosition, const FileImportSettings& settings);

  // The OK checks of the dialog, in order, with their messages; the size, length and start
  // as typed.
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
  bool ImportLines(const TextTable& table);
  std::string BindingQuestion(int quantitative) const;

  TDatasetSPC& m_ds;
  int m_position;
  FileImportSettings m_settings;
  EditingTalk m_talk;
  ColumnBinding m_binding;
  int m_added = 0;
  int m_points = 0;
  int m_bad = 0;
  bool m_changed = false;
};

}  // namespace mv
