/*
 * Reads an OpenDocument spreadsheet's content.xml into worksheets with 1-based rows and columns.
 * ContentPart takes the XML's start tags, end tags and text. It opens a worksheet for each
 * top-level table and gathers a row's cells, with their column repeats, until the row ends; then
 * it writes them once per repeated row. Limits on sheets, rows, columns, cells, merges and text
 * stop the parse with a message. OdsReader runs the plain parser over the archive's content.xml
 * first, and when that gives up it clears its state and reads the part again with the general
 * parser.
 */
#include "import/ods_reader.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "import/zip_parts.h"

namespace mv {
namespace {

// Reads a positive count from an attribute. An absent attribute gives the fallback, and anything
// that is not wholly a number of at least 1 gives -1, so "3" is 3 while "0", "-2" and "3x" are -1.
long long Count(const char* text, long long fallback) {
  if (text == nullptr) return fallback;
  long long n = 0;
  const std::string_view s(text);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || n < 1) return -1;
  return n;
}

// Its state lives across callbacks: the table depth, whether a row, cell or paragraph is open, and
// the next row and column. m_cellCount belongs to the reader, so the cell cap counts every sheet
// together.
class ContentPart final : public XmlPart {
 public:
  ContentPart(std::vector<Worksheet>& sheets, std::size_t& cellCount) : m_sheets(sheets), m_cellCount(cellCount) {}

 protected:
  // Tag names are compared without their namespace prefix, and below a table only tags at the
  // first table level act.
  void Start(std::string_view name, const char** a) override {
    const std::string_view local = Local(name);
    if (local == "table") {
      if (++m_tableDepth > 1) return;  // a table inside a cell is not a sheet
      if (m_sheets.size() >= 10000) return Stop("слишком много листов");
      m_sheets.emplace_back();
      m_sheets.back().UseTexts(m_texts);
      const char* n = Attribute(a, "name");
      m_sheets.back().name = n == nullptr ? "" : n;
      m_row = 0;
      return;
    }
    if (m_tableDepth != 1) return;
    // A row tag inside an open row is ignored. A repeated row starts after the last row written,
    // so m_row 4 with a repeat of 3 gives rows 5 to 7.
    if (local == "table-row" && !m_inRow) {
      const long long repeat = Count(Attribute(a, "number-rows-repeated"), 1);
      if (repeat < 0) return Stop("неверное число повторов строки");
      m_rowRepeat = repeat;
      m_rowStart = m_row + 1;
      m_rowCells.clear();
      m_column = 0;
      m_inRow = true;
    } else if ((local == "table-cell" || local == "covered-table-cell") && m_inRow && !m_inCell) {
      const long long repeat = Count(Attribute(a, "number-columns-repeated"), 1);
      if (repeat < 0) return Stop("неверное число повторов ячейки");
      m_cellRepeat = repeat;
      m_cell = WorkbookCell{};
      m_inCell = true;
      m_paragraphs = 0;
      m_text.clear();
      // A cell with no value type stays Empty here, and EndCell makes it Text when it holds text.
      const char* type = Attribute(a, "value-type", "office");
      const std::string_view t = type == nullptr ? std::string_view() : std::string_view(type);
      if (t == "float" || t == "percentage" || t == "currency") {
        const char* v = Attribute(a, "value", "office");
        double x = 0;
        if (v == nullptr || !ToDouble(v, x)) return Stop("ячейка без числа");
        m_cell.kind = CellKind::Number;
        m_cell.number = x;
      } else if (t == "date") {
        const char* v = Attribute(a, "date-value", "office");
        double x = 0;
        if (v == nullptr || !ParseIsoDateTime(v, x)) return Stop("неверная дата в ячейке");
        m_cell.kind = CellKind::Number;
        m_cell.date = true;
        m_cell.number = x;
      } else if (t == "time") {
        const char* v = Attribute(a, "time-value", "office");
        double x = 0;
        if (v == nullptr || !ParseIsoDuration(v, x)) return Stop("неверное время в ячейке");
        m_cell.kind = CellKind::Number;
        m_cell.date = true;
        m_cell.number = x;
      } else if (t == "boolean") {
        const char* v = Attribute(a, "boolean-value", "office");
        m_cell.kind = CellKind::Boolean;
        m_cell.number = v != nullptr && std::string_view(v) == "true" ? 1 : 0;
      } else if (t == "string") {
        m_cell.kind = CellKind::Text;
      }
      // An absent span counts as 1, and spans above 1 become merged areas in EndRow.
      m_spanColumns = Count(Attribute(a, "number-columns-spanned"), 1);
      m_spanRows = Count(Attribute(a, "number-rows-spanned"), 1);
      if (m_spanColumns < 0 || m_spanRows < 0) return Stop("неверное объединение ячеек");
    } else if (m_inCell && local == "p") {
      // Paragraphs after the first are joined with a newline, so the paragraphs "a" and "b" give
      // "a\nb".
      if (m_paragraphs++ > 0) Append("\n");
      m_inParagraph = true;
    } else if (m_inParagraph && local == "s") {
      const long long n = Count(Attribute(a, "c"), 1);
      if (n < 0) return Stop("неверное число пробелов");
      // The c attribute gives a run of spaces: one when it is absent, and at most 1000 however
      // large it is.
      Append(std::string(static_cast<std::size_t>(std::min<long long>(n, 1000)), ' '));
    } else if (m_inParagraph && local == "tab") {
      Append("\t");
    } else if (m_inParagraph && local == "line-break") {
      Append("\n");
    } else if (m_inCell && (local == "annotation" || local == "note")) {
      ++m_skip;  // comments are not the cell's text
    }
  }

  void End(std::string_view name) override {
    const std::string_view local = Local(name);
    // The depth is lowered before the level check, so the end of a nested table brings the level
    // back to 1.
    if (local == "table") {
      --m_tableDepth;
      return;
    }
    if (m_tableDepth != 1) return;
    if (local == "p") {
      m_inParagraph = false;
    } else if (local == "annotation" || local == "note") {
      if (m_skip > 0) --m_skip;
    } else if ((local == "table-cell" || local == "covered-table-cell") && m_inCell) {
      m_inCell = false;
      EndCell();
    } else if (local == "table-row" && m_inRow) {
      m_inRow = false;
      EndRow();
    }
  }

  void Text(std::string_view text) override {
    if (m_inParagraph && m_skip == 0) Append(text);
  }

 private:
  // from_chars takes no leading '+', so it is dropped first. The whole text must be read and the
  // value must be finite: "+1.5" reads, while "1.5x" and "inf" do not.
  static bool ToDouble(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
  }

  // Stops the cell's text at kMaxTextBytes, cutting the last piece to fit.
  void Append(std::string_view text) {
    if (m_text.size() >= WorkbookLimits::kMaxTextBytes) return;
    m_text.append(text.substr(0, WorkbookLimits::kMaxTextBytes - m_text.size()));
  }

  // Text with no value type makes the cell Text, and a string cell with no text becomes Empty.
  void EndCell() {
    if (m_cell.kind == CellKind::Empty && !m_text.empty()) m_cell.kind = CellKind::Text;
    if (m_cell.kind == CellKind::Text && m_text.empty()) m_cell.kind = CellKind::Empty;
    const long long first = m_column + 1;
    if (m_cell.kind == CellKind::Empty) {
      // Empty cells only move the column on, however many they are.
      m_column = static_cast<int>(std::min<long long>(first - 1 + m_cellRepeat, WorkbookLimits::kMaxColumn + 1LL));
      return;
    }
    // A filled cell whose repeats would pass the last column stops the parse. Since an empty run
    // is clamped to kMaxColumn + 1, any filled cell after it in that row fails here.
    if (first - 1 + m_cellRepeat > WorkbookLimits::kMaxColumn) {
      return Stop("столбцов больше " + std::to_string(WorkbookLimits::kMaxColumn));
    }
    // A text is kept once, however often the cell and its row repeat.
    std::uint32_t text = CellTexts::kNone;
    if (m_cell.kind == CellKind::Text) {
      text = m_sheets.back().Texts().Add(m_text);
      if (text == CellTexts::kNone) return Stop("слишком много текста");
    }
    // Each repeat becomes its own RowCell at the next column. With m_column 2 and a repeat of 3,
    // the cells go to columns 3, 4 and 5, and m_column is left at 5.
    for (long long i = 0; i < m_cellRepeat; ++i) {
      if (m_rowCells.size() >= WorkbookLimits::kMaxCells) return Stop(kTooManyCellsText);
      m_rowCells.push_back({static_cast<int>(first + i), m_cell.kind, m_cell.date, m_cell.number, text,
                            static_cast<int>(m_spanRows), static_cast<int>(m_spanColumns)});
    }
    m_column = static_cast<int>(first - 1 + m_cellRepeat);
  }

  // Writes the gathered cells once for each repeated row, with the same columns and text handle in
  // every copy.
  void EndRow() {
    if (m_rowCells.empty()) {
      // Empty rows are never expanded: the row counter just moves on.
      m_row = static_cast<int>(std::min<long long>(m_row + m_rowRepeat, WorkbookLimits::kMaxRow + 1LL));
      return;
    }
    if (m_row + m_rowRepeat > WorkbookLimits::kMaxRow) {
      return Stop("строк больше " + std::to_string(WorkbookLimits::kMaxRow));
    }
    Worksheet& sheet = m_sheets.back();
    for (long long r = 0; r < m_rowRepeat; ++r) {
      const int row = static_cast<int>(m_rowStart + r);
      for (const RowCell& c : m_rowCells) {
        // The count covers every sheet, so the cap holds for the whole workbook.
        if (++m_cellCount > WorkbookLimits::kMaxCells) return Stop(kTooManyCellsText);
        // A span becomes a merged area starting at this cell, clipped to the last row and column.
        if (c.spanRows > 1 || c.spanColumns > 1) {
          const long long lastRow = std::min<long long>(row + c.spanRows - 1, WorkbookLimits::kMaxRow);
          const long long lastColumn = std::min<long long>(c.column + c.spanColumns - 1, WorkbookLimits::kMaxColumn);
          if (++m_merges > 100000) return Stop("слишком много объединённых областей");
          sheet.Merge(row, c.column, static_cast<int>(lastRow), static_cast<int>(lastColumn));
        }
        if (c.kind == CellKind::Text) {
          sheet.PutText(row, c.column, c.kind, c.text);
        } else {
          WorkbookCell cell;
          cell.kind = c.kind;
          cell.date = c.date;
          cell.number = c.number;
          sheet.Put(row, c.column, cell);
        }
      }
    }
    m_row = static_cast<int>(m_row + m_rowRepeat);
  }

  // A cell of the open row, held until the row ends so it can be written once per row repeat.
  struct RowCell {
    int column;
    CellKind kind;
    bool date;
    double number;
    std::uint32_t text;  // the handle of a text cell's text
    int spanRows;
    int spanColumns;
  };

  std::vector<Worksheet>& m_sheets;
  std::size_t& m_cellCount;
  int m_tableDepth = 0;
  int m_row = 0;
  int m_column = 0;
  long long m_rowRepeat = 1;
  long long m_rowStart = 1;
  long long m_cellRepeat = 1;
  long long m_spanRows = 1;
  long long m_spanColumns = 1;
  bool m_inRow = false;
  bool m_inCell = false;
  bool m_inParagraph = false;
  int m_paragraphs = 0;
  int m_skip = 0;
  int m_merges = 0;
  WorkbookCell m_cell;
  std::string m_text;
  std::vector<RowCell> m_rowCells;
  // Every sheet this part starts is handed this one store through UseTexts.
  std::shared_ptr<CellTexts> m_texts = std::make_shared<CellTexts>();
};

}  // namespace

// The content is read by the plain parser as it inflates (ReadPartPlain); at the first byte or
// construct the plain parser does not take, and when the part cannot be inflated, it is read
// again from a fresh start by the general parser, so it reads and fails as it would have
// without the plain parser.
bool OdsReader::ReadArchive(std::string_view archive) {
  ZipParts zip;
  std::string error;
  if (!zip.Open(archive, error)) return Fail(error);
  {
    // The plain pass is scoped, so its parser is gone before the fallback builds another.
    ContentPart plain(m_sheets, m_cellCount);
    switch (ReadPartPlain(zip, "content.xml", plain, error)) {
      case XmlPart::PlainResult::Ok:
        if (m_sheets.empty()) return Fail("в книге нет листов");
        return true;
      case XmlPart::PlainResult::Failed:
        return Fail(error);
      case XmlPart::PlainResult::NotPlain:
      case XmlPart::PlainResult::More:
        break;
    }
  }
  // The plain pass may have left sheets and counted cells behind, so both are emptied before the
  // general parser starts over.
  m_sheets.clear();
  m_cellCount = 0;
  error.clear();
  ContentPart content(m_sheets, m_cellCount);
  const bool ok =
      zip.Read("content.xml", [&content](std::string_view chunk) { return content.Feed(chunk, false); }, error);
  // When the read failed without an archive error, the parser's own error is reported.
  if (!ok) return Fail(error.empty() ? "content.xml: " + content.Error() : error);
  // The empty final feed tells the parser the part has ended.
  if (!content.Feed({}, true)) return Fail("content.xml: " + content.Error());
  if (m_sheets.empty()) return Fail("в книге нет листов");
  return true;
}

// Parses content.xml already held in memory, starting from empty state. On failure no sheet is
// kept; on success every sheet is finished.
bool OdsReader::ReadContent(std::string_view xml) {
  m_sheets.clear();
  m_error.clear();
  m_cellCount = 0;
  ContentPart content(m_sheets, m_cellCount);
  if (!content.Parse(xml)) {
    m_sheets.clear();
    return Fail(content.Error());
  }
  for (Worksheet& s : m_sheets) s.Finish();
  return true;
}

}  // namespace mv
