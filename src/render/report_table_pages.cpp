#include "render/report_table_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace mv::render {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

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
  std::size_t i = at + 1;
  tag.closing = i < html.size() && html[i] == '/';
  if (tag.closing) ++i;
  if (i >= html.size() || !IsLetter(html[i])) return false;
  tag.name.clear();
  for (; i < html.size() && IsAlnum(html[i]); ++i) {
    if (tag.name.size() < 16) tag.name.push_back(Lower(html[i]));
  }
  const std::size_t attributes = i;
  char quote = 0;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  if (i >= html.size()) return false;
  std::size_t last = i;
  if (last > attributes && html[last - 1] == '/') --last;
  tag.attributes = html.substr(attributes, last - attributes);
  tag.end = i + 1;
  return true;
}

// The attributes of a tag, names in lower case, values unquoted. False when they cannot be read.
bool ReadAttributes(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    std::string name;
    for (; i < text.size() && !IsBlank(text[i]) && text[i] != '='; ++i) name.push_back(Lower(text[i]));
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && IsBlank(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        const std::size_t close = text.find(quote, i);
        if (close == std::string_view::npos) return false;
        value = std::string(text.substr(i, close - i));
        i = close + 1;
      } else {
        for (; i < text.size() && !IsBlank(text[i]); ++i) value.push_back(text[i]);
      }
    }
    if (name.empty()) return false;
    out.emplace_back(std::move(name), std::move(value));
  }
  return true;
}

std::string LowerText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (!IsBlank(c)) out.push_back(Lower(c));
  }
  return out;
}

// A style attribute holding only text-align (or nothing): the alignment it gives.
bool ReadCellStyle(std::string_view style, Qt::Alignment& align) {
  const std::string text = LowerText(style);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(';', i);
    if (end == std::string::npos) end = text.size();
    const std::string_view declaration = std::string_view(text).substr(i, end - i);
    i = end + 1;
    if (declaration.empty()) continue;
    if (declaration == "text-align:left") {
      align = Qt::AlignLeft;
    } else if (declaration == "text-align:center") {
      align = Qt::AlignHCenter;
    } else if (declaration == "text-align:right") {
      align = Qt::AlignRight;
    } else {
      return false;
    }
  }
  return true;
}

bool ReadAlign(std::string_view value, Qt::Alignment& align) {
  const std::string text = LowerText(value);
  if (text == "left" || text == "justify") {
    align = Qt::AlignLeft;
  } else if (text == "center") {
    align = Qt::AlignHCenter;
  } else if (text == "right") {
    align = Qt::AlignRight;
  } else {
    return false;
  }
  return true;
}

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

// The entity at `at` ("&" there) appended to `out`; a "&" that starts no entity stands for itself.
// False for an entity of a name the reports never write.
bool ReadEntity(std::string_view text, std::size_t& at, std::string& out) {
  const std::size_t semicolon = text.find(';', at);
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
      if (code > 0x10FFFF) return false;
    }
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
  at = semicolon + 1;
  return true;
}

// A cell while its markup is read: its runs in UTF-8, blanks collapsed as the rich text does.
struct CellText {
  std::vector<std::pair<std::string, bool>> runs;
  bool blankPending = false;  // a blank seen after some text of the line
  bool lineHasText = false;

  std::string& Run(bool bold) {
    if (runs.empty() || runs.back().second != bold) runs.emplace_back(std::string(), bold);
    return runs.back().first;
  }
  // Text already decoded: blanks are collapsed; a no-break space is text.
  void Text(std::string_view text, bool bold) {
    for (const char c : text) {
      if (IsBlank(c)) {
        if (lineHasText) blankPending = true;
        continue;
      }
      std::string& run = Run(bold);
      if (blankPending) run.push_back(' ');
      blankPending = false;
      lineHasText = true;
      run.push_back(c);
    }
  }
  void Break(bool bold) {
    Run(bold).push_back('\n');
    blankPending = false;
    lineHasText = false;
  }
};

TableCell FinishCell(CellText& text, const TableCell& shape) {
  TableCell cell = shape;
  for (auto& [run, bold] : text.runs) {
    if (!run.empty()) cell.runs.push_back({QString::fromUtf8(run.data(), static_cast<qsizetype>(run.size())), bold});
  }
  return cell;
}

// Reads the table whose start tag is at `begin`, ending at `startEnd`. False when it holds
// markup beyond the plain rows and cells the table painter draws.
bool ReadTable(std::string_view html, std::size_t begin, std::size_t startEnd, HtmlTable& table) {
  table = {};
  table.begin = begin;
  table.rowsBegin = std::string_view::npos;
  bool inHead = false;
  bool rowOpen = false;
  bool cellOpen = false;
  int bold = 0;
  CellText text;
  TableCell shape;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string decoded;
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
      if (!tag.closing) return false;  // a table in the table
      endRow(at);
      table.end = tag.end;
      break;
    }
    if (tag.name == "col" || tag.name == "colgroup") {
      if (!table.rows.empty()) return false;
    } else if (tag.name == "thead") {
      if (tag.closing) {
        endRow(at);
        inHead = false;
        continue;
      }
      if (!table.rows.empty() || table.hasHead) return false;
      for (const auto& [name, value] : attributes) {
        if (name != "style" || LowerText(value) != "font-weight:bold") return false;
        table.headBold = true;
      }
      table.hasHead = true;
      inHead = true;
    } else if (tag.name == "tbody") {
      if (!attributes.empty()) return false;
      endRow(at);
      inHead = false;
    } else if (tag.name == "tr") {
      endRow(tag.closing ? tag.end : at);
      if (tag.closing) continue;
      if (!attributes.empty()) return false;
      if (table.rows.empty()) table.rowsBegin = at;
      table.rows.emplace_back();
      table.rows.back().begin = at;
      table.rows.back().header = inHead;
      rowOpen = true;
    } else if (tag.name == "td") {
      endCell();
      if (tag.closing) continue;
      if (!rowOpen) return false;
      shape = {};
      for (const auto& [name, value] : attributes) {
        if (name == "colspan") {
          int span = 0;
          for (const char c : value) {
            if (c < '0' || c > '9' || span > 1000) return false;
            span = span * 10 + (c - '0');
          }
          if (span < 1 || span > 1000) return false;
          shape.span = span;
        } else if (name == "align") {
          if (!ReadAlign(value, shape.align)) return false;
        } else if (name == "valign") {
          if (LowerText(value) != "top") return false;
        } else if (name == "style") {
          if (!ReadCellStyle(value, shape.align)) return false;
        } else {
          return false;
        }
      }
      text = {};
      bold = 0;
      cellOpen = true;
    } else if (tag.name == "b" || tag.name == "strong") {
      if (!cellOpen || !attributes.empty()) return false;
      bold = std::max(0, bold + (tag.closing ? -1 : 1));
    } else if (tag.name == "br") {
      if (!cellOpen || tag.closing) return false;
      text.Break(bold > 0);
    } else {
      return false;
    }
  }
  if (table.end == 0 || table.rows.empty()) return false;
  for (const TableRow& row : table.rows) {
    int columns = 0;
    for (const TableCell& cell : row.cells) columns += cell.span;
    table.columns = std::max(table.columns, columns);
    table.cells += row.cells.size();
  }
  return table.columns > 0;
}

// Elements that change how what they hold is laid out: a table inside one is left to the rich text.
constexpr std::array<std::string_view, 13> kContainers = {"table", "div",  "center", "blockquote", "ul", "ol", "dl",
                                                          "li",    "font", "span",   "a",          "b",  "i"};
constexpr std::array<std::string_view, 4> kRawText = {"style", "script", "title", "textarea"};

std::size_t BodyContentStart(std::string_view html) {
  Tag tag;
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (ReadTag(html, at, tag) && !tag.closing && tag.name == "body") return tag.end;
  }
  return std::string_view::npos;
}

// The longest line and the longest word (in characters) of a cell.
std::pair<qsizetype, qsizetype> CellExtent(const TableCell& cell) {
  qsizetype line = 0;
  qsizetype word = 0;
  qsizetype longestLine = 0;
  qsizetype longestWord = 0;
  for (const TableRun& run : cell.runs) {
    for (const QChar c : run.text) {
      if (c == QLatin1Char('\n')) {
        line = 0;
        word = 0;
        continue;
      }
      ++line;
      if (c == QLatin1Char(' ') || c == QChar(0x200B)) {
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

double ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

std::size_t ReportBodyStart(std::string_view html) { return BodyContentStart(html); }

std::vector<HtmlTable> FindLargeTables(std::string_view html, std::size_t minCells) {
  std::vector<HtmlTable> tables;
  const std::size_t body = BodyContentStart(html);
  if (body == std::string_view::npos) return tables;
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
      pos = at + 1;
      continue;
    }
    pos = tag.end;
    if (!tag.closing && std::find(kRawText.begin(), kRawText.end(), tag.name) != kRawText.end()) {
      std::size_t close = html.find("</", pos);
      Tag end;
      while (close != std::string_view::npos && !(ReadTag(html, close, end) && end.name == tag.name)) {
        close = html.find("</", close + 2);
      }
      if (close == std::string_view::npos) break;
      pos = close;
      continue;
    }
    if (std::find(kContainers.begin(), kContainers.end(), tag.name) == kContainers.end()) continue;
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
  // For every column: the rows of its longest line and of its longest word; and the spanning
  // row of the longest line.
  std::vector<std::pair<qsizetype, std::size_t>> line(columns, {-1, 0});
  std::vector<std::pair<qsizetype, std::size_t>> word(columns, {-1, 0});
  std::pair<qsizetype, std::size_t> spanning{-1, 0};
  std::vector<bool> take(table.rows.size(), false);
  int bodyRows = 0;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const TableRow& row = table.rows[r];
    if (row.header) {
      take[r] = true;
      continue;
    }
    if (bodyRows++ < 3) take[r] = true;
    std::size_t column = 0;
    for (const TableCell& cell : row.cells) {
      const auto [longestLine, longestWord] = CellExtent(cell);
      if (cell.span > 1) {
        if (longestLine > spanning.first) spanning = {longestLine, r};
      } else if (column < columns) {
        if (longestLine > line[column].first) line[column] = {longestLine, r};
        if (longestWord > word[column].first) word[column] = {longestWord, r};
      }
      column += static_cast<std::size_t>(cell.span);
    }
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (line[c].first >= 0) take[line[c].second] = true;
    if (word[c].first >= 0) take[word[c].second] = true;
  }
  if (spanning.first >= 0) take[spanning.second] = true;

  std::string probe(head);
  probe.append(html.substr(table.begin, table.rowsBegin - table.begin));
  probeRows.clear();
  bool headOpen = table.hasHead;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    if (!take[r]) continue;
    const TableRow& row = table.rows[r];
    if (headOpen && !row.header) {
      probe.append("</thead>");
      headOpen = false;
    }
    probe.append(html.substr(row.begin, row.end - row.begin));
    probeRows.push_back(r);
  }
  if (headOpen) probe.append("</thead>");
  probe.append("</table></body></html>");
  return probe;
}

bool TablePages::Measure(const HtmlTable& table, const QTextDocument& probe,
                         const std::vector<std::size_t>& probeRows) {
  QTextTable* laid = nullptr;
  for (QTextFrame* frame : probe.rootFrame()->childFrames()) {
    laid = qobject_cast<QTextTable*>(frame);
    if (laid != nullptr) break;
  }
  if (laid == nullptr || laid->rows() != static_cast<int>(probeRows.size()) || laid->columns() != table.columns) return false;
  const QTextTableFormat format = laid->format();
  m_border = format.border();
  m_spacing = std::max(0.0, format.cellSpacing());
  m_padding = std::max(0.0, format.cellPadding());
  m_borderColor = format.borderBrush().style() == Qt::NoBrush ? QColor(Qt::darkGray) : format.borderBrush().color();
  m_borderStyle = static_cast<int>(format.borderStyle());

  QAbstractTextDocumentLayout* layout = probe.documentLayout();
  const auto columns = static_cast<std::size_t>(table.columns);
  m_boxLeft.assign(columns, -1);
  m_boxRight.assign(columns, -1);
  bool haveFont[2] = {false, false};
  m_lineHeight = 0;
  m_ascent = 0;
  const double edge = m_border + m_padding;
  for (int r = 0; r < laid->rows(); ++r) {
    for (int c = 0; c < laid->columns(); ++c) {
      const QTextTableCell cell = laid->cellAt(r, c);
      if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
      const QTextBlock block = probe.findBlock(cell.firstPosition());
      if (!block.isValid()) continue;
      const QRectF box = layout->blockBoundingRect(block);
      if (cell.columnSpan() == 1 && m_boxLeft[static_cast<std::size_t>(c)] < 0) {
        m_boxLeft[static_cast<std::size_t>(c)] = box.left() - edge;
        m_boxRight[static_cast<std::size_t>(c)] = box.right() + edge;
      }
      const QTextLayout* lines = block.layout();
      if (lines != nullptr && lines->lineCount() > 0) {
        m_lineHeight = std::max(m_lineHeight, lines->lineAt(0).height());
        m_ascent = std::max(m_ascent, lines->lineAt(0).ascent());
      }
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.text().trimmed().isEmpty()) continue;
        QFont font = fragment.charFormat().font().resolve(probe.defaultFont());
        const int bold = font.weight() >= QFont::DemiBold ? 1 : 0;
        if (!haveFont[bold]) {
          m_font[bold] = font;
          haveFont[bold] = true;
        }
      }
    }
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (m_boxLeft[c] < 0) return false;
  }
  if (!haveFont[0] && !haveFont[1]) return false;
  if (!haveFont[0]) {
    m_font[0] = m_font[1];
    m_font[0].setBold(false);
  }
  if (!haveFont[1]) {
    m_font[1] = m_font[0];
    m_font[1].setBold(true);
  }
  if (m_lineHeight <= 0) return false;
  LayOut(table);
  return true;
}

void TablePages::LayOut(const HtmlTable& table) {
  const QFontMetricsF metrics[2] = {QFontMetricsF(m_font[0]), QFontMetricsF(m_font[1])};
  QHash<QString, qreal> widths[2];
  const auto width = [&](const QString& text, int bold) {
    auto& cache = widths[bold];
    const auto found = cache.constFind(text);
    if (found != cache.constEnd()) return *found;
    const qreal w = metrics[bold].horizontalAdvance(text);
    if (cache.size() < 100000) cache.insert(text, w);
    return w;
  };
  const qreal space[2] = {metrics[0].horizontalAdvance(QLatin1Char(' ')), metrics[1].horizontalAdvance(QLatin1Char(' '))};
  const double edge = m_border + m_padding;
  m_rows.clear();
  m_rows.reserve(table.rows.size());
  m_headRows.clear();
  for (const TableRow& row : table.rows) {
    LaidRow laid;
    laid.header = row.header;
    if (row.header) m_headRows.push_back(static_cast<int>(m_rows.size()));
    int column = 0;
    for (const TableCell& cell : row.cells) {
      if (column >= table.columns) break;
      LaidCell out;
      out.column = column;
      out.span = std::min(cell.span, table.columns - column);
      column += out.span;
      const double available = m_boxRight[static_cast<std::size_t>(column - 1)] - m_boxLeft[static_cast<std::size_t>(out.column)] - 2 * edge;
      out.lines.emplace_back();
      std::vector<double> lineWidths(1, 0.0);
      // The word being gathered: its pieces (a word may change weight inside).
      std::vector<Segment> word;
      double wordWidth = 0;
      double pendingSpace = 0;
      const auto place = [&] {
        if (word.empty()) return;
        Line* line = &out.lines.back();
        double& used = lineWidths.back();
        if (!line->segments.empty() && used + pendingSpace + wordWidth > available) {
          out.lines.emplace_back();
          lineWidths.push_back(0);
          line = &out.lines.back();
          pendingSpace = 0;
        }
        double& at = lineWidths.back();
        bool first = true;
        for (Segment& piece : word) {
          const double w = piece.x;  // the piece's width, kept in x while gathered
          if (!line->segments.empty() && line->segments.back().bold == piece.bold) {
            if (first && pendingSpace > 0) line->segments.back().text += QLatin1Char(' ');
            line->segments.back().text += piece.text;
          } else {
            piece.x = static_cast<float>(at + (first ? pendingSpace : 0));
            line->segments.push_back(std::move(piece));
          }
          at += (first ? pendingSpace : 0) + w;
          first = false;
        }
        word.clear();
        wordWidth = 0;
        pendingSpace = 0;
      };
      const bool headBold = row.header && table.headBold;
      for (const TableRun& run : cell.runs) {
        const int bold = (run.bold || headBold) ? 1 : 0;
        qsizetype start = 0;
        const qsizetype n = run.text.size();
        for (qsizetype i = 0; i <= n; ++i) {
          const QChar c = i < n ? run.text[i] : QChar();
          const bool end = i == n;
          if (!end && c != QLatin1Char(' ') && c != QLatin1Char('\n') && c != QChar(0x200B)) continue;
          if (i > start) {
            Segment piece;
            piece.text = run.text.mid(start, i - start);
            piece.bold = bold != 0;
            const double w = width(piece.text, bold);
            piece.x = static_cast<float>(w);
            wordWidth += w;
            word.push_back(std::move(piece));
          }
          start = i + 1;
          if (end) break;
          if (c == QLatin1Char(' ')) {
            place();
            pendingSpace = space[bold];
          } else if (c == QChar(0x200B)) {
            place();
          } else {
            place();
            out.lines.emplace_back();
            lineWidths.push_back(0);
          }
        }
      }
      place();
      if (cell.align != Qt::AlignLeft) {
        for (std::size_t l = 0; l < out.lines.size(); ++l) {
          const double shift = cell.align == Qt::AlignRight ? available - lineWidths[l] : (available - lineWidths[l]) / 2;
          for (Segment& s : out.lines[l].segments) s.x += static_cast<float>(shift);
        }
      }
      laid.lines = std::max(laid.lines, static_cast<int>(out.lines.size()));
      laid.cells.push_back(std::move(out));
    }
    // Cells a short row leaves out are drawn empty.
    for (; column < table.columns; ++column) {
      LaidCell out;
      out.column = column;
      out.lines.emplace_back();
      laid.cells.push_back(std::move(out));
    }
    m_rows.push_back(std::move(laid));
  }
}

void TablePages::Paginate(int firstPage, double top, double pageHeight, double margin) {
  m_pages.clear();
  m_firstPage = firstPage;
  const double limit = pageHeight - margin - m_spacing - m_border;
  const double pageTop = margin + m_border + m_spacing;
  double headHeight = 0;
  for (const int r : m_headRows) headHeight += RowBox(m_rows[static_cast<std::size_t>(r)].lines) + m_spacing;
  m_pages.emplace_back();
  double y = top;
  const auto placeHead = [&] {
    for (const int r : m_headRows) {
      const int lines = m_rows[static_cast<std::size_t>(r)].lines;
      m_pages.back().rows.push_back({r, 0, lines, y});
      y += RowBox(lines) + m_spacing;
    }
  };
  const auto newPage = [&] {
    m_pages.emplace_back();
    y = pageTop;
    placeHead();
  };
  // The head and the first row start on a page with room for them.
  std::size_t firstBody = 0;
  while (firstBody < m_rows.size() && m_rows[firstBody].header) ++firstBody;
  const double firstRow = firstBody < m_rows.size() ? RowBox(m_rows[firstBody].lines) : 0;
  if (y + headHeight + firstRow > limit && y > pageTop + 0.5) {
    m_pages.emplace_back();
    y = pageTop;
  }
  placeHead();
  const double bodyTop = pageTop + headHeight;
  for (std::size_t r = 0; r < m_rows.size(); ++r) {
    const LaidRow& row = m_rows[r];
    if (row.header) continue;
    const double height = RowBox(row.lines);
    if (y + height > limit && y > bodyTop + 0.5) newPage();
    if (y + height <= limit) {
      m_pages.back().rows.push_back({static_cast<int>(r), 0, row.lines, y});
      y += height + m_spacing;
      continue;
    }
    // Taller than a page: its lines go on as many pages as they need.
    for (int from = 0; from < row.lines;) {
      const double room = limit - y - 2 * (m_padding + m_border);
      const int fit = std::max(1, static_cast<int>(std::floor(room / m_lineHeight)));
      const int to = std::min(row.lines, from + fit);
      m_pages.back().rows.push_back({static_cast<int>(r), from, to, y});
      y += RowBox(to - from) + m_spacing;
      from = to;
      if (from < row.lines) newPage();
    }
  }
  m_lastPage = m_firstPage + static_cast<int>(m_pages.size()) - 1;
  m_bottom = y + m_border;
}

void TablePages::DrawPage(QPainter& painter, int page) const {
  if (page < m_firstPage || page > m_lastPage) return;
  const std::vector<Placed>& rows = m_pages[static_cast<std::size_t>(page - m_firstPage)].rows;
  if (rows.empty()) return;
  const QColor dark = m_borderColor;
  const QColor light = m_borderColor.lighter();
  // Bevelled borders as the rich text draws them: the table's raised, its cells' sunken.
  const bool bevel = m_borderStyle == QTextFrameFormat::BorderStyle_Outset || m_borderStyle == QTextFrameFormat::BorderStyle_Inset;
  const bool raised = m_borderStyle != QTextFrameFormat::BorderStyle_Inset;
  const QColor tableLit = bevel ? (raised ? light : dark) : dark;
  const QColor tableShade = bevel ? (raised ? dark : light) : dark;
  const QColor& cellLit = tableShade;  // a cell's top and left
  const QColor& cellShade = tableLit;
  const double b = m_border;

  painter.save();
  if (b > 0) {
    const Placed& last = rows.back();
    const double top = rows.front().top - m_spacing - b;
    const double bottom = last.top + RowBox(last.to - last.from) + m_spacing + b;
    const double left = m_boxLeft.front() - m_spacing - b;
    const double right = m_boxRight.back() + m_spacing + b;
    painter.fillRect(QRectF(left, top, right - left, b), tableLit);
    painter.fillRect(QRectF(left, top, b, bottom - top), tableLit);
    painter.fillRect(QRectF(right - b, top, b, bottom - top), tableShade);
    painter.fillRect(QRectF(left, bottom - b, right - left, b), tableShade);

    // The cells' edges: the horizontal ones of a row joined, the vertical ones joined down
    // the rows they continue through.
    std::map<std::pair<double, bool>, QRectF> open;
    std::map<std::pair<double, bool>, QRectF> next;
    const auto flush = [&](const std::map<std::pair<double, bool>, QRectF>& edges) {
      for (const auto& [key, rect] : edges) painter.fillRect(rect, key.second ? cellShade : cellLit);
    };
    for (const Placed& placed : rows) {
      const LaidRow& row = m_rows[static_cast<std::size_t>(placed.row)];
      const double y0 = placed.top;
      const double y1 = placed.top + RowBox(placed.to - placed.from);
      next.clear();
      const auto vertical = [&](double x, bool shade) {
        const auto key = std::make_pair(x, shade);
        const auto found = open.find(key);
        if (found != open.end() && std::abs(found->second.bottom() - y0) < 1e-6) {
          QRectF rect = found->second;
          rect.setBottom(y1);
          open.erase(found);
          next[key] = rect;
        } else {
          next[key] = QRectF(x, y0, b, y1 - y0);
        }
      };
      double runLeft = 0;
      double runRight = -1;
      const auto horizontal = [&] {
        if (runRight > runLeft) {
          painter.fillRect(QRectF(runLeft, y0, runRight - runLeft, b), cellLit);
          painter.fillRect(QRectF(runLeft, y1 - b, runRight - runLeft, b), cellShade);
        }
      };
      for (const LaidCell& cell : row.cells) {
        const double x0 = m_boxLeft[static_cast<std::size_t>(cell.column)];
        const double x1 = m_boxRight[static_cast<std::size_t>(cell.column + cell.span - 1)];
        vertical(x0, false);
        vertical(x1 - b, true);
        if (std::abs(x0 - runRight) < 1e-6) {
          runRight = x1;
        } else {
          horizontal();
          runLeft = x0;
          runRight = x1;
        }
      }
      horizontal();
      flush(open);
      open.swap(next);
    }
    flush(open);
  }
  for (const Placed& placed : rows) DrawRow(painter, placed);
  painter.restore();
}

void TablePages::DrawRow(QPainter& painter, const Placed& placed) const {
  // The fonts at the document's scale whatever the device's resolution.
  const QPaintDevice* device = painter.device();
  const double ratio = device != nullptr && device->logicalDpiY() > 0 ? ScreenDpi() / device->logicalDpiY() : 1.0;
  QFont fonts[2] = {m_font[0], m_font[1]};
  for (QFont& font : fonts) {
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * ratio);
  }
  int current = -1;
  painter.setPen(Qt::black);
  const LaidRow& row = m_rows[static_cast<std::size_t>(placed.row)];
  const double edge = m_border + m_padding;
  for (const LaidCell& cell : row.cells) {
    const double left = m_boxLeft[static_cast<std::size_t>(cell.column)] + edge;
    const int to = std::min(placed.to, static_cast<int>(cell.lines.size()));
    for (int l = placed.from; l < to; ++l) {
      const double baseline = placed.top + edge + (l - placed.from) * m_lineHeight + m_ascent;
      for (const Segment& segment : cell.lines[static_cast<std::size_t>(l)].segments) {
        const int bold = segment.bold ? 1 : 0;
        if (bold != current) {
          painter.setFont(fonts[bold]);
          current = bold;
        }
        painter.drawText(QPointF(left + segment.x, baseline), segment.text);
      }
    }
  }
}

}  // namespace mv::render
