/*
 * Finds the large tables in a report's HTML that can be printed directly and builds a smaller HTML
 * document for measuring their column widths. FindLargeTables starts scanning just past the
 * opening body tag. It skips comments and the content of raw-text elements, and tracks how deeply
 * container elements are nested. Only a table start tag at nesting depth zero is handed to
 * ReadTable. ReadTable walks the table's tags with ReadTag and ReadAttributes, decodes text with
 * ReadEntity, and collects it through CellText; any markup it does not expect makes it reject the
 * whole table. TableProbeHtml then uses CellExtent to pick the rows worth measuring and splices
 * their original markup after the caller's head.
 */
#include "reports/report_tables.h"

#include "reports/report_document.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace mv {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// These are the five ASCII blanks. A no-break space arrives as two UTF-8 bytes, so it is not blank
// and survives collapsing as text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Also true for empty text, so an empty chunk between two tags outside a cell is accepted.
bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(c); });
}

// A tag of the markup: its lower-case name, whether it closes, its attribute text and its end.
struct Tag {
  std::string name;
  bool closing = false;
  std::string_view attributes;
  std::size_t end = 0;
};

// The tag at `at` ("<" there); false when it is no tag (a "<" of text, or the text ends first).
bool ReadTag(std::string_view html, std::size_t at, Tag& tag) {
  HtmlTagScan scan;
  // A scan that finds no closing '>' counts as no tag, so an unterminated tag at the end of the
  // text is never read as one.
  if (!ScanHtmlTag(html, at, scan) || scan.close == std::string_view::npos) return false;
  tag.name = std::move(scan.name);
  tag.closing = scan.closing;
  const std::size_t attributes = scan.nameEnd;
  const std::size_t i = scan.close;
  std::size_t last = i;
  // A '/' right before '>' is dropped from the attribute text, so a self-closing tag such as a
  // break does not yield an attribute named "/".
  if (last > attributes && html[last - 1] == '/') --last;
  tag.attributes = html.substr(attributes, last - attributes);
  // The end is one past '>', which is where the caller resumes scanning.
  tag.end = i + 1;
  return true;
}

// The attributes of a tag, names in lower case, values unquoted. False when they cannot be read.
bool ReadAttributes(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
  // The vector is cleared first, so a vector reused across tags holds only the current tag's
  // attributes.
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::string name;
    // A name runs until a blank or '=' and is lower-cased; its value keeps its case.
    for (; i < text.size() && !IsBlank(text[i]) && text[i] != '='; ++i) name.push_back(Lower(text[i]));
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string value;
    // An attribute without '=' keeps an empty value, e.g. `nowrap` is read as {"nowrap", ""}.
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && IsBlank(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        const std::size_t close = text.find(quote, i);
        // A quote that is never closed makes the whole tag unreadable, so the table holding it is
        // left out.
        if (close == std::string_view::npos) return false;
        value = std::string(text.substr(i, close - i));
        i = close + 1;
      } else {
        for (; i < text.size() && !IsBlank(text[i]); ++i) value.push_back(text[i]);
      }
    }
    // An '=' with nothing before it, e.g. `=x`, has an empty name and fails.
    if (name.empty()) return false;
    out.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

// Besides folding case, this removes every blank: "Text-Align : Center" becomes
// "text-align:center". That lets ReadCellStyle and ReadAlign compare exactly while ignoring
// spacing.
std::string LowerText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (!IsBlank(c)) out.push_back(Lower(c));
  }
  return out;
}

// A style attribute holding only text-align (or nothing): the alignment it gives.
bool ReadCellStyle(std::string_view style, CellAlign& align) {
  const std::string text = LowerText(style);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(';', i);
    if (end == std::string::npos) end = text.size();
    const std::string_view declaration = std::string_view(text).substr(i, end - i);
    i = end + 1;
    // Empty declarations from a trailing ';' or from ";;" are skipped. Any declaration other than
    // the three alignments rejects the style (e.g. "color:red"), and the last alignment given
    // wins.
    if (declaration.empty()) continue;
    if (declaration == "text-align:left") {
      align = CellAlign::Left;
    } else if (declaration == "text-align:center") {
      align = CellAlign::Center;
    } else if (declaration == "text-align:right") {
      align = CellAlign::Right;
    } else {
      return false;
    }
  }
  return true;
}

bool ReadAlign(std::string_view value, CellAlign& align) {
  const std::string text = LowerText(value);
  // Justified text is treated as left-aligned.
  if (text == "left" || text == "justify") {
    align = CellAlign::Left;
  } else if (text == "center") {
    align = CellAlign::Center;
  } else if (text == "right") {
    align = CellAlign::Right;
  } else {
    return false;
  }
  return true;
}

// ReadEntity only passes codes up to 0x10FFFF that are not surrogates, so four bytes always
// suffice; e.g. 0xA0 becomes the two bytes C2 A0.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

constexpr std::uint32_t kNoBreakSpace = 0xA0;
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

// The entity at `at` ("&" there) appended to `out`; a "&" that starts no entity stands for itself.
// False for an entity of a name the reports never write.
bool ReadEntity(std::string_view text, std::size_t& at, std::string& out) {
  const std::size_t semicolon = text.find(';', at);
  // With no ';' within ten bytes, the '&' is literal text; e.g. in "A & B" one '&' is appended and
  // the position moves on by one byte.
  if (semicolon == std::string_view::npos || semicolon - at > 10) {
    out.push_back('&');
    ++at;
    return true;
  }
  const std::string_view name = text.substr(at + 1, semicolon - at - 1);
  std::uint32_t code = 0;
  if (!name.empty() && name[0] == '#') {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    for (const char c : digits) {
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return false;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      // The value is checked after each digit, so a long digit string fails as soon as it passes
      // 0x10FFFF and can never overflow the 32-bit code.
      if (code > 0x10FFFF) return false;
    }
    // Code zero and surrogate codes are rejected, which makes the whole table unreadable.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
  } else if (name == "nbsp") {
    code = kNoBreakSpace;
  } else if (name == "amp") {
    code = '&';
  } else if (name == "lt") {
    code = '<';
  } else if (name == "gt") {
    code = '>';
  } else if (name == "quot") {
    code = '"';
  } else if (name == "apos") {
    code = '\'';
  } else {
    return false;
  }
  AppendUtf8(out, code);
  // After an entity is decoded, the position moves past its ';'; e.g. "&#169;" appends two bytes
  // and advances six.
  at = semicolon + 1;
  return true;
}

// A cell while its markup is read: its runs in UTF-8, blanks collapsed as the rich text does.
struct CellText {
  std::vector<std::pair<std::string, bool>> runs;
  bool blankPending = false;  // a blank seen after some text of the line
  bool lineHasText = false;

  std::string& Run(bool bold) {
    // A new run starts only when the weight changes, so plain, bold and plain text ("a", bold "b",
    // "c") gives three runs.
    if (runs.empty() || runs.back().second != bold) runs.emplace_back(std::string(), bold);
    return runs.back().first;
  }
  // Text already decoded: blanks are collapsed; a no-break space is text.
  void Text(std::string_view text, bool bold) {
    for (const char c : text) {
      if (IsBlank(c)) {
        // Blanks before any text on a line are dropped. Blanks after text become one pending
        // space, written only before the next visible character, so trailing blanks vanish; "  a
        // b  " yields "a b".
        if (lineHasText) blankPending = true;
        continue;
      }
      std::string& run = Run(bold);
      // The pending space goes into the run of the following character's weight.
      if (blankPending) run.push_back(' ');
      blankPending = false;
      lineHasText = true;
      run.push_back(c);
    }
  }
  // The line break goes into the run of the current weight, and resetting lineHasText drops the
  // next line's leading blanks.
  void Break(bool bold) {
    Run(bold).push_back('\n');
    blankPending = false;
    lineHasText = false;
  }
};

TableCell FinishCell(CellText& text, const TableCell& shape) {
  // The cell takes its span and alignment from the attributes already read, then the collected
  // runs are moved out of `text`. ReadTable resets `text` before the next cell.
  TableCell cell = shape;
  for (auto& [run, bold] : text.runs) {
    if (!run.empty()) cell.runs.push_back({std::move(run), bold});
  }
  return cell;
}

// Reads the table whose start tag is at `begin`, ending at `startEnd`. False when it holds
// markup beyond the plain rows and cells the table painter draws.
bool ReadTable(std::string_view html, std::size_t begin, std::size_t startEnd, HtmlTable& table) {
  table = {};
  table.begin = begin;
  // rowsBegin stays npos until the first row tag is seen.
  table.rowsBegin = std::string_view::npos;
  bool inHead = false;
  bool rowOpen = false;
  bool cellOpen = false;
  // bold is a nesting depth: text is bold while any b or strong is open. The clamp at zero keeps a
  // stray closing tag from making later text plain.
  int bold = 0;
  CellText text;
  TableCell shape;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string decoded;
  // endCell is a no-op unless a cell is open. A cell only opens after the row check, so
  // rows.back() exists here.
  const auto endCell = [&] {
    if (!cellOpen) return;
    table.rows.back().cells.push_back(FinishCell(text, shape));
    cellOpen = false;
  };
  const auto endRow = [&](std::size_t at) {
    endCell();
    if (!rowOpen) return;
    table.rows.back().end = at;
    rowOpen = false;
  };
  Tag tag;
  std::size_t pos = startEnd;
  while (pos < html.size()) {
    if (html[pos] != '<') {
      std::size_t next = html.find('<', pos);
      if (next == std::string_view::npos) next = html.size();
      const std::string_view chunk = html.substr(pos, next - pos);
      if (!cellOpen) {
        // Outside a cell, only blank text is allowed between tags.
        if (!IsBlankText(chunk)) return false;
      } else {
        decoded.clear();
        for (std::size_t i = 0; i < chunk.size();) {
          if (chunk[i] == '&') {
            if (!ReadEntity(chunk, i, decoded)) return false;
          } else {
            decoded.push_back(chunk[i++]);
          }
        }
        text.Text(decoded, bold > 0);
      }
      pos = next;
      continue;
    }
    // Comments are skipped anywhere in the table; an unclosed comment rejects it.
    if (html.substr(pos, 4) == "<!--") {
      const std::size_t end = html.find("-->", pos + 4);
      if (end == std::string_view::npos) return false;
      pos = end + 3;
      continue;
    }
    if (!ReadTag(html, pos, tag)) return false;
    const std::size_t at = pos;
    pos = tag.end;
    if (!ReadAttributes(tag.attributes, attributes)) return false;
    if (tag.name == "table") {
      // The closing table tag ends any open row at its own start, and sets end, which the check
      // after the loop requires.
      if (!tag.closing) return false;  // a table in the table
      endRow(at);
      table.end = tag.end;
      break;
    }
    if (tag.name == "col" || tag.name == "colgroup") {
      // Column tags are allowed only before the first row. They lie in [begin, rowsBegin), which
      // the probe copies.
      if (!table.rows.empty()) return false;
    } else if (tag.name == "thead") {
      if (tag.closing) {
        endRow(at);
        inHead = false;
        continue;
      }
      // Only one head is allowed, and only before any row. Its only accepted attribute is a style
      // that is exactly bold weight (ignoring blanks and case).
      if (!table.rows.empty() || table.hasHead) return false;
      for (const auto& [name, value] : attributes) {
        if (name != "style" || LowerText(value) != "font-weight:bold") return false;
        table.headBold = true;
      }
      table.hasHead = true;
      inHead = true;
    } else if (tag.name == "tbody") {
      // A tbody tag, opening or closing, ends the open row and leaves the head; it may have no
      // attributes.
      if (!attributes.empty()) return false;
      endRow(at);
      inHead = false;
    } else if (tag.name == "tr") {
      // A closing row tag ends the row just past that tag, so the row's range includes it. An
      // opening row tag with no closing one before it ends the previous row where the new tag
      // starts.
      endRow(tag.closing ? tag.end : at);
      if (tag.closing) continue;
      if (!attributes.empty()) return false;
      if (table.rows.empty()) table.rowsBegin = at;
      table.rows.emplace_back();
      table.rows.back().begin = at;
      table.rows.back().header = inHead;
      rowOpen = true;
    } else if (tag.name == "td") {
      // Any cell tag, opening or closing, first ends the open cell; an opening cell tag outside a
      // row rejects the table.
      endCell();
      if (tag.closing) continue;
      if (!rowOpen) return false;
      shape = {};
      for (const auto& [name, value] : attributes) {
        if (name == "colspan") {
          int span = 0;
          for (const char c : value) {
            // Checking span > 1000 before multiplying stops the value from growing. An empty value
            // gives 0 and fails; "3" gives 3 and "1001" fails.
            if (c < '0' || c > '9' || span > 1000) return false;
            span = span * 10 + (c - '0');
          }
          if (span < 1 || span > 1000) return false;
          shape.span = span;
        } else if (name == "align") {
          if (!ReadAlign(value, shape.align)) return false;
        } else if (name == "valign") {
          // Only top vertical alignment is accepted, and it changes nothing in the cell.
          if (LowerText(value) != "top") return false;
        } else if (name == "style") {
          // Both style and align write shape.align, so whichever attribute comes later wins.
          if (!ReadCellStyle(value, shape.align)) return false;
        } else {
          return false;
        }
      }
      // The collected text and the bold depth start fresh for each cell.
      text = {};
      bold = 0;
      cellOpen = true;
    } else if (tag.name == "b" || tag.name == "strong") {
      if (!cellOpen || !attributes.empty()) return false;
      bold = std::max(0, bold + (tag.closing ? -1 : 1));
    } else if (tag.name == "br") {
      // A closing break tag rejects the table, as does a break outside a cell.
      if (!cellOpen || tag.closing) return false;
      text.Break(bold > 0);
    } else {
      return false;
    }
  }
  // end is set only at the closing table tag. Text that ends before it, or a table with no row, is
  // not read.
  if (table.end == 0 || table.rows.empty()) return false;
  for (const TableRow& row : table.rows) {
    int columns = 0;
    // Columns are the largest sum of spans in any row; spans 2, 1, 1 give 4. `cells` counts cell
    // elements, not spans.
    for (const TableCell& cell : row.cells) columns += cell.span;
    table.columns = std::max(table.columns, columns);
    table.cells += row.cells.size();
  }
  return table.columns > 0;
}

// Elements that change how what they hold is laid out: a table inside one is left to the rich
// text. (An item of a list ends with its list, so the list stands for it.)
constexpr std::array<std::string_view, 12> kContainers = {"table", "div", "center", "blockquote", "ul", "ol",
                                                          "dl",    "font", "span",  "a",          "b",  "i"};
// The content of these elements is not markup, so FindLargeTables jumps straight to their closing
// tag.
constexpr std::array<std::string_view, 4> kRawText = {"style", "script", "title", "textarea"};

std::size_t BodyContentStart(std::string_view html) {
  Tag tag;
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    // Only the first opening body tag counts; its content starts past the tag's '>'.
    if (ReadTag(html, at, tag) && !tag.closing && tag.name == "body") return tag.end;
  }
  return std::string_view::npos;
}

// The longest line and the longest word (in characters) of a cell.
std::pair<std::size_t, std::size_t> CellExtent(const TableCell& cell) {
  std::size_t line = 0;
  std::size_t word = 0;
  std::size_t longestLine = 0;
  std::size_t longestWord = 0;
  for (const TableRun& run : cell.runs) {
    const std::string_view text = run.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // inside a character
      if (c == '\n') {
        line = 0;
        word = 0;
        continue;
      }
      ++line;
      if (c == ' ' || text.substr(i, 3) == kZeroWidthSpace) {
        word = 0;
      } else {
        ++word;
      }
      longestLine = std::max(longestLine, line);
      longestWord = std::max(longestWord, word);
    }
  }
  return {longestLine, longestWord};
}

}  // namespace

std::size_t ReportBodyStart(std::string_view html) { return BodyContentStart(html); }

std::vector<HtmlTable> FindLargeTables(std::string_view html, std::size_t minCells) {
  std::vector<HtmlTable> tables;
  const std::size_t body = BodyContentStart(html);
  if (body == std::string_view::npos) return tables;
  // `open` counts unclosed elements per container name and `containers` holds their total. A
  // closing tag with no open one of its name is ignored, so the depth never goes below zero.
  std::map<std::string, int, std::less<>> open;
  int containers = 0;
  Tag tag;
  std::size_t pos = body;
  while (pos < html.size()) {
    const std::size_t at = html.find('<', pos);
    if (at == std::string_view::npos) break;
    if (html.substr(at, 4) == "<!--") {
      const std::size_t end = html.find("-->", at + 4);
      if (end == std::string_view::npos) break;
      pos = end + 3;
      continue;
    }
    if (!ReadTag(html, at, tag)) {
      // A '<' that starts no tag is passed over one byte at a time.
      pos = at + 1;
      continue;
    }
    pos = tag.end;
    if (!tag.closing && std::find(kRawText.begin(), kRawText.end(), tag.name) != kRawText.end()) {
      // Searches for a "</" that reads as the closing tag of the same raw-text element. The scan
      // resumes there, and that tag is then skipped as a non-container; if none is found, scanning
      // stops.
      std::size_t close = html.find("</", pos);
      Tag end;
      while (close != std::string_view::npos && !(ReadTag(html, close, end) && end.name == tag.name)) {
        close = html.find("</", close + 2);
      }
      if (close == std::string_view::npos) break;
      pos = close;
      continue;
    }
    // Tags outside the container list never change the depth.
    if (std::find(kContainers.begin(), kContainers.end(), tag.name) == kContainers.end()) continue;
    // An accepted table is skipped whole, so its inner tags are never counted. A rejected or small
    // table is counted as an open container, so any table inside it is at depth one or more until
    // its closing tag.
    if (tag.name == "table" && !tag.closing && containers == 0) {
      HtmlTable table;
      if (ReadTable(html, at, tag.end, table) && table.cells >= minCells) {
        pos = table.end;
        tables.push_back(std::move(table));
        continue;
      }
    }
    int& count = open[tag.name];
    if (tag.closing) {
      if (count > 0) {
        --count;
        --containers;
      }
    } else {
      ++count;
      ++containers;
    }
  }
  return tables;
}

std::string TableProbeHtml(std::string_view html, std::string_view head, const HtmlTable& table,
                           std::vector<std::size_t>& probeRows) {
  const std::size_t columns = static_cast<std::size_t>(table.columns);
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // For every column: the rows of its longest line and of its longest word; and the spanning
  // row of the longest line.
  std::vector<std::pair<std::size_t, std::size_t>> line(columns, {0, kNone});
  std::vector<std::pair<std::size_t, std::size_t>> word(columns, {0, kNone});
  std::pair<std::size_t, std::size_t> spanning{0, kNone};
  std::vector<bool> take(table.rows.size(), false);
  int bodyRows = 0;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const TableRow& row = table.rows[r];
    // Head rows and the first three body rows are always taken.
    if (row.header) {
      take[r] = true;
      continue;
    }
    if (bodyRows++ < 3) take[r] = true;
    std::size_t column = 0;
    for (const TableCell& cell : row.cells) {
      const auto [longestLine, longestWord] = CellExtent(cell);
      // A spanning cell competes only for the single longest spanning row. A one-column cell
      // updates its column's longest line and word, and strict '>' keeps the earliest row on ties.
      if (cell.span > 1) {
        if (spanning.second == kNone || longestLine > spanning.first) spanning = {longestLine, r};
      } else if (column < columns) {
        if (line[column].second == kNone || longestLine > line[column].first) line[column] = {longestLine, r};
        if (word[column].second == kNone || longestWord > word[column].first) word[column] = {longestWord, r};
      }
      // Advancing by span puts later cells in the right column; spans 2 then 1 put the second cell
      // in column 2.
      column += static_cast<std::size_t>(cell.span);
    }
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (line[c].second != kNone) take[line[c].second] = true;
    if (word[c].second != kNone) take[word[c].second] = true;
  }
  if (spanning.second != kNone) take[spanning.second] = true;

  std::string probe(head);
  // The probe starts with the head, then the table's start tag through any column and head tags up
  // to the first row.
  probe.append(html.substr(table.begin, table.rowsBegin - table.begin));
  probeRows.clear();
  bool headOpen = table.hasHead;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    if (!take[r]) continue;
    const TableRow& row = table.rows[r];
    // Row ranges never include a closing head tag, so the probe closes the head itself before the
    // first taken body row.
    if (headOpen && !row.header) {
      probe.append("</thead>");
      headOpen = false;
    }
    // probeRows lists the taken indexes in increasing order, one per row copied into the probe.
    probe.append(html.substr(row.begin, row.end - row.begin));
    probeRows.push_back(r);
  }
  if (headOpen) probe.append("</thead>");
  // Closes table, body and document so the probe is a whole page; body rows are copied without any
  // tbody tag.
  probe.append("</table></body></html>");
  return probe;
}

}  // namespace mv
