/*
 * Reads an .xlsx archive into worksheets: the workbook part gives sheet names, relationship ids
 * and the 1904 flag, the workbook relationships map each id to a part path, then the shared
 * strings and styles are read, and finally each sheet that is not a chart sheet. Each part is an
 * XmlPart subclass whose Start, End and Text handlers keep their own state and call Stop at the
 * first refused input. Shared strings go first into one CellTexts block that every sheet then
 * appends to. Sheets are tried with the plain parser and read again by the general one when it
 * gives up.
 */
#include "import/xlsx_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "core/numbers.h"
#include "import/zip_parts.h"

namespace mv {
namespace {

// Succeeds only when the whole text is an integer: "12" gives 12, while "12a", "" or a value
// beyond long long fail, and no blanks are skipped.
bool ToInt(std::string_view text, long long& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Blanks at both ends and one leading '+' are dropped, so " +3.5\n" reads as 3.5; a second '+' or
// a comma goes on to from_chars, which stops before it and so fails. The isfinite check refuses
// "inf" and "nan", which from_chars accepts.
bool ToDouble(std::string_view text, double& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
    text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Most cells are plain decimals, read exactly without the general parser.
  TypedNumber plain;
  int decimals = 0;
  if (!text.empty() && text.front() != '+' && text.find(',') == std::string_view::npos &&
      ParsePlainDecimal(text, plain, decimals)) {
    value = plain.value;
    return true;
  }
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

// Caps the total length, not each chunk, since a value may arrive in several Text calls: with a
// cap of 10, "abcdefgh" then "ijkl" leaves "abcdefghij", and once full, later chunks are dropped.
void AppendCapped(std::string& to, std::string_view text) {
  if (to.size() >= WorkbookLimits::kMaxTextBytes) return;
  to.append(text.substr(0, WorkbookLimits::kMaxTextBytes - to.size()));
}

struct SheetEntry {
  std::string name;
  std::string relId;
};

// Collects each sheet's name and relationship id in document order, and the 1904 date flag from
// workbookPr; a sheet missing either attribute stops the read.
class WorkbookPart final : public XmlPart {
 public:
  std::vector<SheetEntry> sheets;
  bool date1904 = false;

 protected:
  void Start(std::string_view name, const char** a) override {
    const std::string_view local = Local(name);
    if (local == "sheet") {
      const char* n = Attribute(a, "name");
      // The id is taken from an attribute whose namespace contains "relationships", so it matches
      // whatever prefix the file binds to that namespace.
      const char* id = Attribute(a, "id", "relationships");
      if (n == nullptr || id == nullptr) return Stop("лист без имени или ссылки");
      if (sheets.size() >= 10000) return Stop("слишком много листов");
      sheets.push_back({n, id});
    } else if (local == "workbookPr") {
      const char* v = Attribute(a, "date1904");
      // Only "1" and "true" set the flag; any other value or a missing attribute leaves it false.
      date1904 = v != nullptr && (std::string_view(v) == "1" || std::string_view(v) == "true");
    }
  }
  void End(std::string_view) override {}
};

struct Relationship {
  std::string target;
  bool chart = false;
};

// Maps each relationship Id to its target, marking it a chart sheet when its Type ends in
// "chartsheet"; entries lacking Id or Target are skipped, and a repeated Id keeps the last target.
class RelationshipsPart final : public XmlPart {
 public:
  std::map<std::string, Relationship, std::less<>> targets;

 protected:
  void Start(std::string_view name, const char** a) override {
    if (Local(name) != "Relationship") return;
    const char* id = Attribute(a, "Id");
    const char* target = Attribute(a, "Target");
    const char* type = Attribute(a, "Type");
    if (id == nullptr || target == nullptr) return;
    if (targets.size() >= 100000) return Stop("слишком много связей");
    const std::string_view t = type == nullptr ? std::string_view() : std::string_view(type);
    targets[id] = {target, t.size() >= 10 && t.substr(t.size() - 10) == "chartsheet"};
  }
  void End(std::string_view) override {}
};

// An si item's t runs are joined, except those inside rPh, and the text is added when si closes;
// m_count counts only texts actually added and is the bound SheetPart checks shared indexes
// against.
class SharedStringsPart final : public XmlPart {
 public:
  // The strings go into the workbook's cell texts first, so that string i is handle i.
  explicit SharedStringsPart(CellTexts& texts) : m_texts(texts) {}
  std::size_t Count() const { return m_count; }

 protected:
  void Start(std::string_view name, const char**) override {
    const std::string_view local = Local(name);
    if (local == "si") {
      // Checked before an item starts, so the count never passes kMaxCells.
      if (m_count >= WorkbookLimits::kMaxCells) return Stop("слишком много строк");
      m_current.clear();
      m_inItem = true;
    } else if (local == "rPh") {
      ++m_phonetic;
    } else if (local == "t" && m_inItem && m_phonetic == 0) {
      m_inText = true;
    }
  }
  void End(std::string_view name) override {
    const std::string_view local = Local(name);
    if (local == "si") {
      // A closing si with no item open adds nothing.
      if (!m_inItem) return;
      m_inItem = false;
      if (m_texts.Add(m_current) == CellTexts::kNone) return Stop("слишком много текста");
      ++m_count;
    } else if (local == "rPh") {
      // The guard keeps an unmatched closing rPh from driving the counter negative.
      if (m_phonetic > 0) --m_phonetic;
    } else if (local == "t") {
      m_inText = false;
    }
  }
  void Text(std::string_view text) override {
    if (m_inText && m_inItem) AppendCapped(m_current, text);
  }

 private:
  CellTexts& m_texts;
  std::size_t m_count = 0;
  std::string m_current;
  bool m_inItem = false;
  bool m_inText = false;
  int m_phonetic = 0;
};

// Builds dateStyles with one flag per xf inside cellXfs, in order, so a cell's s attribute indexes
// it. A format id defined by numFmt is judged by its code, any other by IsDateFormatId. Codes are
// looked up as each xf is read, so only numFmt elements read before an xf count for it.
class StylesPart final : public XmlPart {
 public:
  std::vector<bool> dateStyles;  // by cellXfs index

 protected:
  void Start(std::string_view name, const char** a) override {
    const std::string_view local = Local(name);
    if (local == "numFmt") {
      const char* id = Attribute(a, "numFmtId");
      const char* code = Attribute(a, "formatCode");
      long long n = 0;
      if (id != nullptr && code != nullptr && ToInt(id, n)) {
        if (m_codes.size() >= 100000) return Stop("слишком много форматов");
        // A repeated numFmtId keeps the last code's verdict.
        m_codes[n] = IsDateFormatCode(code);
      }
    } else if (local == "cellXfs") {
      m_inCellXfs = true;
    } else if (local == "xf" && m_inCellXfs) {
      if (dateStyles.size() >= 1000000) return Stop("слишком много стилей");
      const char* id = Attribute(a, "numFmtId");
      long long n = 0;
      bool date = false;
      if (id != nullptr && ToInt(id, n)) {
        const auto it = m_codes.find(n);
        // Ids are clamped before the int cast, so an id such as 5000000000 is passed as 100000.
        date = it != m_codes.end() ? it->second : IsDateFormatId(static_cast<int>(std::min<long long>(n, 100000)));
      }
      // An xf without a readable numFmtId still takes its slot, as false, so later indexes stay
      // aligned.
      dateStyles.push_back(date);
    }
  }
  void End(std::string_view name) override {
    if (Local(name) == "cellXfs") m_inCellXfs = false;
  }

 private:
  std::map<long long, bool> m_codes;
  bool m_inCellXfs = false;
};

// Turns sheetData into cells of the sheet: Start on c records position, type and date mark, Text
// gathers the v or inline t text, and End on c calls TakeCell to store it. Rows and cells without
// an r attribute follow the previous one. Each mergeCell range goes to Merge as read. m_cellCount
// is a reference, so one budget covers all sheets of the workbook.
class SheetPart final : public XmlPart {
 public:
  // Shared string i is handle i of the sheet's texts; `sharedCount` of them were read.
  SheetPart(Worksheet& sheet, std::size_t sharedCount, const std::vector<bool>& dateStyles, bool date1904,
            std::size_t& cellCount)
      : m_sheet(sheet), m_sharedCount(sharedCount), m_dateStyles(dateStyles), m_date1904(date1904),
        m_cellCount(cellCount) {}

 protected:
  void Start(std::string_view name, const char** a) override {
    const std::string_view local = Local(name);
    if (local == "row") {
      const char* r = Attribute(a, "r");
      long long n = 0;
      if (r != nullptr) {
        // An explicit row number outside 1 to kMaxRow stops the read, even though a cell reference
        // may later override it.
        if (!ToInt(r, n) || n < 1 || n > WorkbookLimits::kMaxRow) return Stop(std::string("неверный номер строки ") + r);
        m_row = static_cast<int>(n);
      } else {
        if (m_row >= WorkbookLimits::kMaxRow) return Stop("строк больше " + std::to_string(WorkbookLimits::kMaxRow));
        ++m_row;
      }
      // A new row restarts columns, so its first cell without a reference lands in column 1.
      m_column = 0;
    } else if (local == "c") {
      // A cell outside any row element is placed on row 1.
      if (m_row == 0) m_row = 1;
      // The cell's attributes in one pass, each the first of its local name.
      const char* r = nullptr;
      const char* t = nullptr;
      const char* style = nullptr;
      const char* other = nullptr;
      // Only one-letter local names are considered, whatever their namespace; one-letter names
      // other than r, t and s land in other and are ignored.
      for (const char** at = a; at[0] != nullptr && at[1] != nullptr; at += 2) {
        const std::string_view attribute = Local(at[0]);
        if (attribute.size() != 1) continue;
        const char*& slot = attribute[0] == 'r' ? r : attribute[0] == 't' ? t : attribute[0] == 's' ? style : other;
        if (slot == nullptr) slot = at[1];
      }
      if (r != nullptr) {
        int row = 0, column = 0;
        if (!ParseCellReference(r, row, column)) return Stop(std::string("неверная ссылка на ячейку ") + r);
        // A referenced cell sets both row and column, so the unreferenced cells after it continue
        // from there.
        m_row = row;
        m_column = column;
      } else {
        if (m_column >= WorkbookLimits::kMaxColumn) {
          return Stop("столбцов больше " + std::to_string(WorkbookLimits::kMaxColumn));
        }
        ++m_column;
      }
      m_type = t == nullptr ? CellType::Number : TypeOf(t);
      m_date = false;
      if (const char* s = style) {
        long long n = 0;
        // Style 0 is accepted even when dateStyles is empty (no styles part) and is then not a
        // date; any other index must lie inside dateStyles. With 3 styles, s="2" reads its flag
        // and s="3" stops.
        if (!ToInt(s, n) || n < 0 || (n > 0 && static_cast<std::size_t>(n) >= m_dateStyles.size())) {
          return Stop(std::string("неверный номер стиля ") + s);
        }
        m_date = n < static_cast<long long>(m_dateStyles.size()) && m_dateStyles[static_cast<std::size_t>(n)];
      }
      // Cleared per cell, so a cell without a v element ends with empty text.
      m_value.clear();
      m_inline.clear();
      m_inCell = true;
    } else if (m_inCell && local == "v") {
      m_inValue = true;
    } else if (m_inCell && local == "is") {
      m_inInline = true;
    } else if (m_inInline && local == "rPh") {
      ++m_phonetic;
    } else if (m_inInline && local == "t" && m_phonetic == 0) {
      m_inText = true;
    } else if (local == "mergeCell") {
      const char* ref = Attribute(a, "ref");
      if (ref == nullptr) return;
      const std::string_view range(ref);
      const std::size_t colon = range.find(':');
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      if (colon == std::string_view::npos || !ParseCellReference(range.substr(0, colon), r1, c1) ||
          !ParseCellReference(range.substr(colon + 1), r2, c2)) {
        return Stop(std::string("неверная объединённая область ") + ref);
      }
      // Counted before merging, so no range past the limit reaches the sheet.
      if (++m_merges > 100000) return Stop("слишком много объединённых областей");
      m_sheet.Merge(r1, c1, r2, c2);
    }
  }

  void End(std::string_view name) override {
    const std::string_view local = Local(name);
    if (local == "v") {
      m_inValue = false;
    } else if (local == "is") {
      m_inInline = false;
    } else if (local == "rPh") {
      if (m_phonetic > 0) --m_phonetic;
    } else if (local == "t") {
      m_inText = false;
    } else if (local == "c" && m_inCell) {
      m_inCell = false;
      TakeCell();
    }
  }

  void Text(std::string_view text) override {
    if (m_inValue) {
      AppendCapped(m_value, text);
    } else if (m_inText) {
      AppendCapped(m_inline, text);
    }
  }

 private:
  // Date is an ISO text value given by t="d"; a number marked as a date by its style stays Number
  // with m_date set.
  enum class CellType : std::uint8_t { Number, InlineString, Shared, String, Boolean, Error, Date };
  static CellType TypeOf(std::string_view t) {
    if (t == "s") return CellType::Shared;
    if (t == "inlineStr") return CellType::InlineString;
    if (t == "str") return CellType::String;
    if (t == "b") return CellType::Boolean;
    if (t == "e") return CellType::Error;
    if (t == "d") return CellType::Date;
    return CellType::Number;  // "n" and any type not known
  }

  // Builds one cell from the gathered type and text. Empty shared, boolean, date and number values
  // and empty texts leave no cell, so they neither count toward kMaxCells nor reach the sheet.
  void TakeCell() {
    WorkbookCell cell;
    const CellType type = m_type;
    // Text and errors are kept in the workbook's texts; a shared string is there already.
    std::optional<std::uint32_t> shared;
    std::string_view text;
    if (type == CellType::InlineString) {
      cell.kind = CellKind::Text;
      text = m_inline;
    } else if (type == CellType::Shared) {
      if (m_value.empty()) return;
      long long index = 0;
      // The index must lie in 0 to sharedCount minus 1: with 2 shared strings, "1" is taken and
      // "2" stops the read.
      if (!ToInt(m_value, index) || index < 0 || static_cast<std::size_t>(index) >= m_sharedCount) {
        return Stop("номер общей строки " + m_value + " вне списка (" + std::to_string(m_sharedCount) + ")");
      }
      cell.kind = CellKind::Text;
      shared = static_cast<std::uint32_t>(index);
      text = m_sheet.Texts().Get(*shared);
    } else if (type == CellType::String) {
      cell.kind = CellKind::Text;
      text = m_value;
    } else if (type == CellType::Boolean) {
      if (m_value.empty()) return;
      cell.kind = CellKind::Boolean;
      // Only "1" and "true" are true; other non-empty values such as "0" or "yes" become false.
      cell.number = m_value == "1" || m_value == "true" ? 1 : 0;
    } else if (type == CellType::Error) {
      cell.kind = CellKind::Error;
      text = m_value;
    } else if (type == CellType::Date) {
      if (m_value.empty()) return;
      double v = 0;
      if (!ParseIsoDateTime(m_value, v)) return Stop("неверная дата " + m_value);
      cell.kind = CellKind::Number;
      cell.date = true;
      cell.number = v;
    } else {
      if (m_value.empty()) return;
      double v = 0;
      if (!ToDouble(m_value, v)) return Stop("неверное число " + m_value);
      cell.kind = CellKind::Number;
      cell.date = m_date;
      // A style-marked number is converted from its serial using the workbook's date system, and
      // the converted value is stored.
      cell.number = m_date ? SerialToDateTime(v, m_date1904) : v;
    }
    // An error cell with empty text is still kept and counted.
    if (cell.kind == CellKind::Text && text.empty()) return;
    // Counted before it is kept, so a workbook past the budget takes no more memory.
    if (++m_cellCount > WorkbookLimits::kMaxCells) return Stop(kTooManyCellsText);
    if (cell.kind == CellKind::Text || cell.kind == CellKind::Error) {
      // A shared string reuses its existing handle; any other text is appended after the shared
      // strings and earlier sheets' texts.
      const std::uint32_t handle = shared ? *shared : m_sheet.Texts().Add(text);
      if (handle == CellTexts::kNone) return Stop("слишком много текста");
      m_sheet.PutText(m_row, m_column, cell.kind, handle);
      return;
    }
    m_sheet.Put(m_row, m_column, cell);
  }

  Worksheet& m_sheet;
  std::size_t m_sharedCount;
  const std::vector<bool>& m_dateStyles;
  bool m_date1904;
  std::size_t& m_cellCount;
  int m_row = 0;
  int m_column = 0;
  CellType m_type = CellType::Number;
  bool m_date = false;
  bool m_inCell = false;
  bool m_inValue = false;
  bool m_inInline = false;
  bool m_inText = false;
  int m_phonetic = 0;
  int m_merges = 0;
  std::string m_value;
  std::string m_inline;
};

// Reads a part through the parser as it inflates.
bool ReadPart(ZipParts& zip, std::string_view name, XmlPart& part, std::string& error) {
  // Each inflated chunk goes to Feed as not final; a false from Feed ends the zip read.
  const bool ok = zip.Read(name, [&part](std::string_view chunk) { return part.Feed(chunk, false); }, error);
  if (!ok) {
    // When Read fails without setting an error, the parser refused the data, so its error is
    // reported with the part name.
    if (error.empty()) error = name.empty() ? part.Error() : std::string(name) + ": " + part.Error();
    return false;
  }
  // The empty final Feed tells the parser the document has ended, so a truncated part fails here.
  if (!part.Feed({}, true)) {
    error = std::string(name) + ": " + part.Error();
    return false;
  }
  return true;
}

}  // namespace

// A sheet is read by the plain parser as it inflates (ReadPartPlain); at the first byte or
// construct the plain parser does not take, and when the part cannot be inflated, the sheet is
// read again from a fresh start by the general parser as the part inflates, so it reads and
// fails as it would have without the plain parser.
bool XlsxReader::ReadSheet(ZipParts& zip, const std::string& path, const std::shared_ptr<CellTexts>& texts,
                           std::size_t sharedCount, const std::vector<bool>& dateStyles, bool date1904,
                           Worksheet& sheet, std::string& error) {
  // Taken before the plain attempt so that a fallback can undo what it added.
  const std::size_t cellsBefore = m_cellCount;
  const std::size_t textsBefore = texts->Count();
  {
    sheet.UseTexts(texts);
    SheetPart plain(sheet, sharedCount, dateStyles, date1904, m_cellCount);
    // NotPlain and More both fall through to the general reread; Failed reports the error already
    // set.
    switch (ReadPartPlain(zip, path, plain, error)) {
      case XmlPart::PlainResult::Ok:
        return true;
      case XmlPart::PlainResult::Failed:
        return false;
      case XmlPart::PlainResult::NotPlain:
      case XmlPart::PlainResult::More:
        break;
    }
  }
  // The plain pass may already have stored cells, added texts and counted cells; all three are
  // reset first, so nothing is stored or counted twice.
  sheet = Worksheet();
  m_cellCount = cellsBefore;
  // Keeps the shared strings and earlier sheets' texts, dropping only what the plain pass
  // appended.
  texts->KeepFirst(textsBefore);
  sheet.UseTexts(texts);
  SheetPart general(sheet, sharedCount, dateStyles, date1904, m_cellCount);
  return ReadPart(zip, path, general, error);
}

namespace {

// A relationship target as a path inside the archive.
std::string PartPath(std::string_view target) {
  // "/xl/worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "worksheets/sheet1.xml" gives
  // "xl/worksheets/sheet1.xml", and "../x.xml" gives "x.xml"; each "../" just drops the "xl/"
  // base.
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  std::string path = "xl/";
  while (target.substr(0, 3) == "../") {
    target.remove_prefix(3);
    path = "";
  }
  if (target.substr(0, 2) == "./") target.remove_prefix(2);
  return path + std::string(target);
}

}  // namespace

bool XlsxReader::ReadArchive(std::string_view archive) {
  ZipParts zip;
  std::string error;
  if (!zip.Open(archive, error)) return Fail(error);
  WorkbookPart workbook;
  // The workbook part and its relationships are required; without them the archive is refused.
  if (!ReadPart(zip, "xl/workbook.xml", workbook, error)) return Fail(error);
  RelationshipsPart rels;
  if (!ReadPart(zip, "xl/_rels/workbook.xml.rels", rels, error)) return Fail(error);
  // One block of texts for the whole workbook: the shared strings, then the sheets' own texts.
  auto texts = std::make_shared<CellTexts>();
  SharedStringsPart strings(*texts);
  // Without a shared strings part the count stays 0, so any shared-string cell with a value stops
  // its sheet's read.
  if (zip.Has("xl/sharedStrings.xml") && !ReadPart(zip, "xl/sharedStrings.xml", strings, error)) return Fail(error);
  StylesPart styles;
  // Without a styles part dateStyles is empty, so only style 0 is accepted and no number is a
  // date.
  if (zip.Has("xl/styles.xml") && !ReadPart(zip, "xl/styles.xml", styles, error)) return Fail(error);
  for (const SheetEntry& entry : workbook.sheets) {
    const auto it = rels.targets.find(entry.relId);
    if (it == rels.targets.end()) return Fail("лист " + entry.name + " без связи " + entry.relId);
    // Chart sheets are skipped without reading their part.
    if (it->second.chart) continue;
    const std::string path = PartPath(it->second.target);
    Worksheet sheet;
    // Sheets are read in workbook order into the one texts block, each starting after the previous
    // sheet's texts.
    if (!ReadSheet(zip, path, texts, strings.Count(), styles.dateStyles, workbook.date1904, sheet, error)) {
      return Fail(error);
    }
    sheet.name = entry.name;
    m_sheets.push_back(std::move(sheet));
  }
  // A workbook whose only sheets are chart sheets is refused here too.
  if (m_sheets.empty()) return Fail("в книге нет листов");
  return true;
}

bool ParseXlsxPart(XlsxPart part, std::string_view bytes, std::string& error) {
  std::unique_ptr<XmlPart> parser;
  Worksheet sheet;
  // Two shared strings, "a" and "b", as the sheet's first texts.
  sheet.Texts().Add("a");
  sheet.Texts().Add("b");
  CellTexts sharedTexts;
  // Style 0 is not a date and style 1 is, so both kinds of number cell can be reached.
  const std::vector<bool> dateStyles{false, true};
  std::size_t cells = 0;
  switch (part) {
    case XlsxPart::Workbook:
      parser = std::make_unique<WorkbookPart>();
      break;
    case XlsxPart::Relationships:
      parser = std::make_unique<RelationshipsPart>();
      break;
    case XlsxPart::SharedStrings:
      parser = std::make_unique<SharedStringsPart>(sharedTexts);
      break;
    case XlsxPart::Styles:
      parser = std::make_unique<StylesPart>();
      break;
    case XlsxPart::Sheet: {
      // The plain parser first, as a workbook's sheets are read.
      SheetPart plain(sheet, 2, dateStyles, false, cells);
      // Without more bytes to come, any result other than NotPlain is final; only Ok finishes the
      // sheet.
      const XmlPart::PlainResult result = plain.ParsePlain(bytes);
      if (result != XmlPart::PlainResult::NotPlain) {
        error = plain.Error();
        if (result == XmlPart::PlainResult::Ok) sheet.Finish();
        return result == XmlPart::PlainResult::Ok;
      }
      // Reset to the same two texts and a zero count, so the general parser starts as the plain
      // one did.
      sheet = Worksheet();
      sheet.Texts().Add("a");
      sheet.Texts().Add("b");
      cells = 0;
      parser = std::make_unique<SheetPart>(sheet, 2, dateStyles, false, cells);
      break;
    }
  }
  // Parse feeds all bytes as the final chunk.
  if (!parser->Parse(bytes)) {
    error = parser->Error();
    return false;
  }
  sheet.Finish();
  return true;
}

}  // namespace mv
