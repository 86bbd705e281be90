#pragma once
// Large tables of a report on paper: read from the report's HTML (reports/report_tables.h),
// laid out once (row heights from the fonts' metrics and the cells' text) and drawn page by page
// with QPainter, never through the toolkit's rich text, whose layout of a table costs more than
// linear time in its cells. The look is the rich text's own: the column widths, fonts (after a
// wide table's shrinking), padding and borders are read from the rich-text layout of a few of
// the table's rows (its head and, for each column, the rows with its widest cell), so the table
// looks the same printed this way and shown on the screen. Rows break across pages as the rich
// text breaks them: a row starts where it is, the lines a page has no room for go on the next
// one under the repeated head, a row of one line moves whole.

#include <QColor>
#include <QFont>
#include <QString>

#include <cstddef>
#include <vector>

#include "reports/report_tables.h"

class QPainter;
class QTextDocument;

namespace mv::render {

// One large table laid out in the look of the probe document (TableProbeHtml laid out on the
// page) and split into pages.
class TablePages {
 public:
  // False when the probe's layout cannot be read (the caller prints the rich text instead).
  bool Measure(const HtmlTable& table, const QTextDocument& probe, const std::vector<std::size_t>& probeRows);
  // Places the rows from `top` (the first row's box top on the page `firstPage`) on pages of
  // `pageHeight` with `margin` above and below. Gives where the table ends: the page and the
  // bottom of its outer border on it.
  void Paginate(int firstPage, double top, double pageHeight, double margin);
  int LastPage() const { return m_lastPage; }
  double Bottom() const { return m_bottom; }
  // Draws the part of the table on `page` (the painter in document units, the page's top at 0).
  void DrawPage(QPainter& painter, int page) const;
  // The space above the first row's box, from the end of what precedes the table.
  double TopGap() const { return m_border + m_spacing; }

 private:
  struct Segment {
    QString text;
    float x = 0;  // from the cell's content left
    bool bold = false;
  };
  struct Line {
    std::vector<Segment> segments;
  };
  struct LaidCell {
    int column = 0;
    int span = 1;
    std::vector<Line> lines;
  };
  struct LaidRow {
    std::vector<LaidCell> cells;
    int lines = 1;  // the tallest cell's lines
    bool header = false;
  };
  // A row (or the lines [from, to) of a row taller than a page) placed on a page.
  struct Placed {
    int row = 0;
    int from = 0;
    int to = 0;
    double top = 0;
  };
  struct Page {
    std::vector<Placed> rows;
  };

  void LayOut(const HtmlTable& table);
  double RowBox(int lines) const { return lines * m_lineHeight + 2 * m_padding + 2 * m_border; }
  void DrawRow(QPainter& painter, const Placed& placed) const;

  std::vector<LaidRow> m_rows;
  std::vector<int> m_headRows;
  std::vector<double> m_boxLeft;  // each column's cell box, left and right
  std::vector<double> m_boxRight;
  QFont m_font[2];  // plain, bold (the document's units)
  double m_lineHeight = 0;
  double m_ascent = 0;
  double m_padding = 0;
  double m_border = 0;
  double m_spacing = 0;
  QColor m_borderColor;
  int m_borderStyle = 0;
  std::vector<Page> m_pages;
  int m_firstPage = 0;
  int m_lastPage = 0;
  double m_bottom = 0;
};

}  // namespace mv::render
