/*
 * Draws a large HTML table of plain rows straight onto pages, with the geometry taken from a small
 * laid-out probe of the same table. Measure reads the probe table's border, spacing, padding,
 * column edges, line metrics and its regular and bold fonts, then runs LayOut, which word-wraps
 * every cell into lines of positioned text segments. Paginate places whole rows, or runs of their
 * lines, down the pages from a given start, repeating the head rows on each new page. DrawPage and
 * DrawRow then paint one page's borders and text. Calls go in that order: Measure, then Paginate,
 * then DrawPage for each page.
 */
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
#include <cmath>
#include <map>
#include <utility>

namespace mv::render {
namespace {

// The primary screen's logical vertical DPI, or 96 when there is no screen; DrawRow scales fonts
// by it.
double ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

}  // namespace

// Gives false unless the probe's first child table has as many rows as probeRows and the table's
// column count. On success it keeps the probe's metrics and lays out the full table with them.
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
  // A border with no brush is drawn dark gray.
  m_borderColor = format.borderBrush().style() == Qt::NoBrush ? QColor(Qt::darkGray) : format.borderBrush().color();
  m_borderStyle = static_cast<int>(format.borderStyle());

  QAbstractTextDocumentLayout* layout = probe.documentLayout();
  const auto columns = static_cast<std::size_t>(table.columns);
  m_boxLeft.assign(columns, -1);
  m_boxRight.assign(columns, -1);
  bool haveFont[2] = {false, false};
  m_lineHeight = 0;
  m_ascent = 0;
  // A block's rect excludes border and padding, so edge is added back on each side; m_boxLeft and
  // m_boxRight are a cell box's outer edges, which LayOut and DrawPage rely on.
  const double edge = m_border + m_padding;
  for (int r = 0; r < laid->rows(); ++r) {
    for (int c = 0; c < laid->columns(); ++c) {
      const QTextTableCell cell = laid->cellAt(r, c);
      // A spanning cell is returned at every position it covers; it is measured only at the
      // position it is anchored at.
      if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
      const QTextBlock block = probe.findBlock(cell.firstPosition());
      if (!block.isValid()) continue;
      const QRectF box = layout->blockBoundingRect(block);
      // Only a one-column cell fixes a column's edges, and the first such cell down the table
      // wins; -1 marks a column not yet measured.
      if (cell.columnSpan() == 1 && m_boxLeft[static_cast<std::size_t>(c)] < 0) {
        m_boxLeft[static_cast<std::size_t>(c)] = box.left() - edge;
        m_boxRight[static_cast<std::size_t>(c)] = box.right() + edge;
      }
      const QTextLayout* lines = block.layout();
      if (lines != nullptr && lines->lineCount() > 0) {
        // The tallest first line of any cell sets one line height and ascent for every line of the
        // table.
        m_lineHeight = std::max(m_lineHeight, lines->lineAt(0).height());
        m_ascent = std::max(m_ascent, lines->lineAt(0).ascent());
      }
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.text().trimmed().isEmpty()) continue;
        // The first nonblank fragment of each weight gives that weight's font; DemiBold or heavier
        // counts as bold.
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
    // A column with no one-column cell in the probe has no edges, so the table cannot be measured.
    if (m_boxLeft[c] < 0) return false;
  }
  if (!haveFont[0] && !haveFont[1]) return false;
  // When only one weight was seen, the other is made from it by switching bold.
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
  // Text widths are memoised per weight; once a cache holds 100000 entries, new widths are still
  // measured but no longer stored.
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
      // A span running past the last column is cut to it, and cells beyond the last column are
      // dropped by the check above.
      out.span = std::min(cell.span, table.columns - column);
      column += out.span;
      // The text width runs from the left of the cell's first column to the right of its last,
      // minus border and padding on both sides; e.g. left 10, right 110, edge 2 gives 96.
      const double available = m_boxRight[static_cast<std::size_t>(column - 1)] - m_boxLeft[static_cast<std::size_t>(out.column)] - 2 * edge;
      out.lines.emplace_back();
      std::vector<double> lineWidths(1, 0.0);
      // The word being gathered: its pieces (a word may change weight inside).
      std::vector<Segment> word;
      double wordWidth = 0;
      double pendingSpace = 0;
      // Puts the gathered word on the current line, or on a new line when the line already holds
      // text and the pending space plus the word would pass available. A word too long for an
      // empty line stays there and overflows. A piece of the same weight as the line's last
      // segment is appended to it with a space character, so one segment can hold many words.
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
            // From here the piece's x is its position on the line, no longer its width.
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
      // Every run of a head row is bold when the table asks for bold heads.
      const bool headBold = row.header && table.headBold;
      for (const TableRun& source : cell.runs) {
        const int bold = (source.bold || headBold) ? 1 : 0;
        const QString text = QString::fromUtf8(source.text.data(), static_cast<qsizetype>(source.text.size()));
        qsizetype start = 0;
        const qsizetype n = text.size();
        // The loop runs to i == n so the run's last word is cut off; the run's end does not close
        // the word, so a word split across runs of different weights stays one word.
        for (qsizetype i = 0; i <= n; ++i) {
          const QChar c = i < n ? text[i] : QChar();
          const bool end = i == n;
          // Only space, newline and zero-width space (U+200B) end a word; every other character
          // belongs to it.
          if (!end && c != QLatin1Char(' ') && c != QLatin1Char('\n') && c != QChar(0x200B)) continue;
          if (i > start) {
            Segment piece;
            piece.text = text.mid(start, i - start);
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
            // A space leaves one space width pending before the next word; several spaces leave
            // just one, since place does nothing without a word.
            pendingSpace = space[bold];
          } else if (c == QChar(0x200B)) {
            // A zero-width space allows a break here without any gap.
            place();
          } else {
            // A newline closes the word and forces a new line.
            place();
            out.lines.emplace_back();
            lineWidths.push_back(0);
          }
        }
      }
      place();
      if (cell.align != CellAlign::Left) {
        for (std::size_t l = 0; l < out.lines.size(); ++l) {
          // Right alignment shifts a line by the slack and centring by half of it; e.g. available
          // 96 and line width 40 give 56 or 28. A line wider than available gets a negative shift.
          const double shift = cell.align == CellAlign::Right ? available - lineWidths[l] : (available - lineWidths[l]) / 2;
          for (Segment& s : out.lines[l].segments) s.x += static_cast<float>(shift);
        }
      }
      // A row is as many lines tall as its tallest cell.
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

// Rows start at y = top on page firstPage. limit is the lowest a row box may reach; pageTop is
// where rows start on later pages.
void TablePages::Paginate(int firstPage, double top, double pageHeight, double margin) {
  m_pages.clear();
  m_firstPage = firstPage;
  const double limit = pageHeight - margin - m_spacing - m_border;
  const double pageTop = margin + m_border + m_spacing;
  double headHeight = 0;
  // The head's height includes the spacing after each head row; every row flagged header, wherever
  // it is in the table, repeats on each page.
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
  // When the head and the first body row don't fit below top and the table is not already at the
  // page top, the first page gets no rows and the table starts on the next; DrawPage skips that
  // empty page.
  if (y + headHeight + firstRow > limit && y > pageTop + 0.5) {
    m_pages.emplace_back();
    y = pageTop;
  }
  placeHead();
  const double bodyTop = pageTop + headHeight;
  for (std::size_t r = 0; r < m_rows.size(); ++r) {
    const LaidRow& row = m_rows[r];
    if (row.header) continue;
    // The row starts where it is; the lines the page has no room for go on the next pages,
    // under the head (a row of one line moves whole).
    for (int from = 0; from < row.lines;) {
      // room is the height left for lines after the row box's border and padding above and below;
      // e.g. limit 1000, y 950, padding 2, border 1 give 44, and a line height of 20 fits 2 lines.
      const double room = limit - y - 2 * (m_padding + m_border);
      // The small term keeps an exact fit such as 40 / 20 from rounding down to 1.
      int fit = static_cast<int>(std::floor(room / m_lineHeight + 1e-9));
      // With no room, a new page starts, unless the page holds only the head; then one line is
      // placed anyway, so the loop always advances.
      if (fit < 1 && y > bodyTop + 0.5) {
        newPage();
        continue;
      }
      fit = std::max(1, fit);
      const int to = std::min(row.lines, from + fit);
      m_pages.back().rows.push_back({static_cast<int>(r), from, to, y});
      y += RowBox(to - from) + m_spacing;
      from = to;
      // The row's remaining lines go on a new page under the repeated head.
      if (from < row.lines) newPage();
    }
  }
  m_lastPage = m_firstPage + static_cast<int>(m_pages.size()) - 1;
  // m_bottom is the lower edge of the border below the last row on the last page.
  m_bottom = y + m_border;
}

// Draws nothing for a page outside the table's pages or without rows. Otherwise it draws the outer
// frame around this page's rows, then the cell borders, then the text.
void TablePages::DrawPage(QPainter& painter, int page) const {
  if (page < m_firstPage || page > m_lastPage) return;
  const std::vector<Placed>& rows = m_pages[static_cast<std::size_t>(page - m_firstPage)].rows;
  if (rows.empty()) return;
  const QColor dark = m_borderColor;
  const QColor light = m_borderColor.lighter();
  // Bevelled borders as the rich text draws them: the table's raised, its cells' sunken.
  const bool bevel = m_borderStyle == QTextFrameFormat::BorderStyle_Outset || m_borderStyle == QTextFrameFormat::BorderStyle_Inset;
  // Every style but Inset draws the table raised.
  const bool raised = m_borderStyle != QTextFrameFormat::BorderStyle_Inset;
  const QColor tableLit = bevel ? (raised ? light : dark) : dark;
  const QColor tableShade = bevel ? (raised ? dark : light) : dark;
  const QColor& cellLit = tableShade;  // a cell's top and left
  const QColor& cellShade = tableLit;
  const double b = m_border;

  painter.save();
  if (b > 0) {
    const Placed& last = rows.back();
    // The frame reaches from the first row's top to the last row's bottom, and from the first
    // column's left to the last column's right, plus spacing and border.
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
      // A cell edge continues the open edge with the same x and shade when that edge ends exactly
      // at this row's top, which happens only with zero spacing; otherwise it starts a new edge.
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
        // A cell touching the current run, its left equal to the run's right, extends the run; the
        // run's top line is drawn lit and its bottom shaded.
        if (std::abs(x0 - runRight) < 1e-6) {
          runRight = x1;
        } else {
          horizontal();
          runLeft = x0;
          runRight = x1;
        }
      }
      horizontal();
      // Open edges this row did not continue end here and are drawn; this row's edges become the
      // open ones.
      flush(open);
      open.swap(next);
    }
    flush(open);
  }
  for (const Placed& placed : rows) DrawRow(painter, placed);
  painter.restore();
}

// Draws lines from to to of the row's cells; a cell with fewer lines than that leaves the rest
// blank.
void TablePages::DrawRow(QPainter& painter, const Placed& placed) const {
  // The fonts at the document's scale whatever the device's resolution.
  const QPaintDevice* device = painter.device();
  // For example, a 96 DPI screen and a device at 1200 logical DPI give 0.08, so a 10 pt font is
  // drawn at 0.8 pt; fonts sized in pixels, without a point size, are not scaled.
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
      // Lines are counted from the first line placed here, each m_lineHeight tall.
      const double baseline = placed.top + edge + (l - placed.from) * m_lineHeight + m_ascent;
      for (const Segment& segment : cell.lines[static_cast<std::size_t>(l)].segments) {
        const int bold = segment.bold ? 1 : 0;
        // The font is set only when the weight changes.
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
