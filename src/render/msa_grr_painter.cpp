/*
 * Paints one GRR chart model: a title, then warnings, a conclusion box, an operator table and a
 * legend, each carved from the space still free, and last either a control chart of values against
 * part positions or a histogram of deviations with an optional %TV bar panel. GrrPainter holds
 * everything one drawing shares: the painter, area, model, options, style, palette, pixel unit,
 * fonts and line height. Each layout step takes the free rectangle and returns what remains, so
 * the order of calls in Paint decides who gets room first. PaintGrrChart clips to the area and
 * turns on antialiasing around a single GrrPainter.
 */
#include "render/msa_grr_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/chart_plot.h"
#include "core/numbers.h"
#include "render/box_plot_painter.h"
#include "render/msa_kind_painters.h"

namespace mv::render {

using msa::GrrChart;
using msa::GrrChartPoint;
using msa::GrrChartSeries;

// Unpacks a 0xRRGGBB value into a colour; in monochrome it becomes a grey of the same lightness
// but no lighter than 0x90, so that light colours stay visible on white. Example: 0xFFFF00 has
// qGray 215 and is drawn as grey 0x90.
QColor OperatorColour(std::uint32_t rgb, const PaintStyle& style) {
  const QColor c((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  if (!style.monochrome) return c;
  const int grey = std::min(0x90, qGray(c.rgb()));
  return QColor(grey, grey, grey);
}

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The mark of an operator series: shapes tell operators apart in black and white.
void DrawMark(QPainter& painter, QPointF at, int shape, double r) {
  // shape mod 4 picks circle, square, triangle or diamond, so shape 4 repeats shape 0's circle; a
  // negative shape leaves a negative remainder and falls to the diamond.
  switch (shape % 4) {
    case 0: painter.drawEllipse(at, r, r); break;
    case 1: painter.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r)); break;
    case 2: {
      QPolygonF t;
      // The triangle and the diamond reach 1.1 to 1.3 times r from the centre, a little past the
      // circle's radius.
      t << QPointF(at.x(), at.y() - r * 1.2) << QPointF(at.x() + r * 1.1, at.y() + r * 0.8)
        << QPointF(at.x() - r * 1.1, at.y() + r * 0.8);
      painter.drawPolygon(t);
      break;
    }
    default: {
      QPolygonF d;
      d << QPointF(at.x(), at.y() - r * 1.3) << QPointF(at.x() + r * 1.3, at.y()) << QPointF(at.x(), at.y() + r * 1.3)
        << QPointF(at.x() - r * 1.3, at.y());
      painter.drawPolygon(d);
      break;
    }
  }
}

// Everything one drawing shares.
class GrrPainter {
 public:
  // m_fm is built from m_font, which is declared before it, so the member order matters here;
  // m_line then takes the normal font's line height in device units.
  GrrPainter(QPainter& p, const QRectF& area, const GrrChart& c, const msa::MsaChartOptions& o, const PaintStyle& s)
      : m_p(p), m_area(area), m_c(c), m_o(o), m_s(s), m_pal(PaletteOf(s)), m_u(PixelUnit(p)),
        m_font(GraphicsFont(s.font)), m_small(GraphicsFont(s.font, 0.9)), m_title(GraphicsFont(s.font, 1.35, true)),
        m_fm(m_font, p.device()) {
    m_line = m_fm.height();
  }

  void Paint() {
    // The whole area gets the chart background first. Everything after it stays inside an 8 by 6
    // screen-pixel margin, and below 20 screen pixels either way only the background shows.
    m_p.fillRect(m_area, MsaChartBackground(m_o, m_s));
    QRectF r = m_area.adjusted(8 * m_u, 6 * m_u, -8 * m_u, -6 * m_u);
    if (r.width() < 20 * m_u || r.height() < 20 * m_u) return;
    r = Title(r);
    // A model that carries area text shows only that text under the title, with no table, legend
    // or plot.
    if (!m_c.areaText.empty()) {
      m_p.setFont(m_font);
      m_p.setPen(m_pal.text);
      m_p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, Q(m_c.areaText));
      return;
    }
    // Warnings take room from the top, the conclusion and the table from the bottom, and the
    // legend from the right; the plot gets what is left and is skipped below 40 screen pixels.
    r = Warnings(r);
    r = Conclusion(r);
    r = Table(r);
    r = Legend(r);
    if (r.width() < 40 * m_u || r.height() < 40 * m_u) return;
    if (m_c.kind == msa::MsaChartKind::Histogram) {
      Histogram(r);
    } else {
      ControlChart(r);
    }
  }

 private:
  // A text block of wrapped lines at the top (or bottom) of r; r shrinks by its height.
  double TextHeight(const QString& text, double width, const QFont& font) const {
    // Measured inside a practically unlimited height of 1e6, so the wrapped text is never cut
    // before its height is known.
    const QFontMetricsF fm(font, m_p.device());
    return fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
  }

  QRectF Title(QRectF r) {
    // Draws the large bold title line and an optional subtitle line in the small font, then leaves
    // 2 screen pixels below them.
    const QFontMetricsF tm(m_title, m_p.device());
    m_p.setFont(m_title);
    m_p.setPen(m_pal.text);
    m_p.drawText(QRectF(r.left(), r.top(), r.width(), tm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                 Q(m_c.title));
    r.setTop(r.top() + tm.height());
    if (!m_c.subtitle.empty()) {
      m_p.setFont(m_small);
      m_p.drawText(QRectF(r.left(), r.top(), r.width(), m_line), Qt::AlignHCenter | Qt::AlignVCenter,
                   Q(m_c.subtitle));
      r.setTop(r.top() + m_line);
    }
    r.setTop(r.top() + 2 * m_u);
    return r;
  }

  QRectF Warnings(QRectF r) {
    m_p.setFont(m_small);
    // Warnings are a fixed dark orange in colour and plain text colour in monochrome.
    const QColor warn = m_s.monochrome ? m_pal.text : QColor(0xB0, 0x30, 0x00);
    for (const std::string& w : m_c.warnings) {
      const QString text = Q(w);
      // Each warning takes at most a quarter of the height left at that point, so a long one is
      // cut rather than crowding out the plot.
      const double h = std::min(TextHeight(text, r.width(), m_small), r.height() / 4);
      m_p.setPen(warn);
      m_p.drawText(QRectF(r.left(), r.top(), r.width(), h), Qt::AlignLeft | Qt::TextWordWrap, text);
      r.setTop(r.top() + h);
    }
    return r;
  }

  QRectF Conclusion(QRectF r) {
    if (m_c.conclusion.empty()) return r;
    QString text;
    // Lines are joined with newlines; the box is the wrapped height plus 4 pixels of padding on
    // each side, capped at a third of r, and sits at r's bottom with 4 pixels kept free above it.
    for (std::size_t i = 0; i < m_c.conclusion.size(); ++i) text += (i ? "\n" : "") + Q(m_c.conclusion[i]);
    const double h = std::min(TextHeight(text, r.width() - 8 * m_u, m_font) + 8 * m_u, r.height() / 3);
    const QRectF box(r.left(), r.bottom() - h, r.width(), h);
    m_p.setPen(MakePen(m_p, m_pal.grid, 1));
    m_p.setBrush(m_s.monochrome ? QColor(Qt::white) : QColor(0xF7, 0xF7, 0xF2));
    m_p.drawRect(box);
    m_p.setBrush(Qt::NoBrush);
    m_p.setFont(m_font);
    m_p.setPen(m_pal.text);
    m_p.drawText(box.adjusted(4 * m_u, 4 * m_u, -4 * m_u, -4 * m_u), Qt::AlignLeft | Qt::TextWordWrap, text);
    r.setBottom(box.top() - 4 * m_u);
    return r;
  }

  QRectF Table(QRectF r) {
    const msa::GrrOperatorTable& t = m_c.operatorTable;
    // With no columns or no rows there is no table, and r is returned unchanged.
    if (t.columns.empty() || t.rows.empty()) return r;
    const QFontMetricsF fm(m_small, m_p.device());
    const double rowH = fm.height() + 2 * m_u;
    // One header row plus one row per operator, capped at a third of r; any rows that then no
    // longer fit are dropped by the check inside the loop.
    const double h = std::min(rowH * static_cast<double>(t.rows.size() + 1), r.height() / 3);
    std::vector<double> widths;
    double total = 0;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      double w = fm.horizontalAdvance(Q(t.columns[i]));
      for (const auto& row : t.rows)
        if (i < row.size()) w = std::max(w, fm.horizontalAdvance(Q(row[i])));
      // Each column is as wide as its widest text, header or cell, plus 10 pixels, and the first
      // gets 14 more for the operator mark. Example: a total of 500 in an r 400 wide gives scale
      // 0.8 for every column; a narrower table is centred.
      widths.push_back(w + 10 * m_u + (i == 0 ? 14 * m_u : 0));
      total += widths.back();
    }
    const double scale = total > r.width() ? r.width() / total : 1;
    const double left = r.left() + std::max(0.0, (r.width() - total * scale) / 2);
    const double top = r.bottom() - h;
    m_p.setFont(m_small);
    // Row 0 is the header on a light grey fill; row n draws t.rows[n - 1], and a short row leaves
    // its missing cells empty.
    for (std::size_t row = 0; row <= t.rows.size(); ++row) {
      const double y = top + rowH * static_cast<double>(row);
      if (y + rowH > r.bottom() + 0.5) break;
      if (row == 0) m_p.fillRect(QRectF(left, y, total * scale, rowH), QColor(0xEE, 0xEE, 0xEE));
      double x = left;
      for (std::size_t i = 0; i < t.columns.size(); ++i) {
        const double w = widths[i] * scale;
        QRectF cell(x, y, w, rowH);
        m_p.setPen(MakePen(m_p, m_pal.grid, 1));
        m_p.drawRect(cell);
        const std::string& text = row == 0 ? t.columns[i] : (i < t.rows[row - 1].size() ? t.rows[row - 1][i] : "");
        // A colour of 0 means no mark; the mark's colour and shape follow the row index, read
        // through RowColour.
        if (row > 0 && i == 0 && RowColour(row - 1) != 0) {
          // The operator's mark before its name.
          const std::uint32_t rgb = RowColour(row - 1);
          m_p.setPen(MakePen(m_p, OperatorColour(rgb, m_s), 1));
          m_p.setBrush(OperatorColour(rgb, m_s));
          DrawMark(m_p, QPointF(x + 7 * m_u, y + rowH / 2), static_cast<int>(row - 1), 3 * m_u);
          m_p.setBrush(Qt::NoBrush);
          cell.setLeft(cell.left() + 12 * m_u);
        }
        m_p.setPen(m_pal.text);
        m_p.drawText(cell.adjusted(3 * m_u, 0, -3 * m_u, 0), (i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                     Q(text));
        x += w;
      }
    }
    r.setBottom(top - 6 * m_u);
    return r;
  }

  // Reads the operator histogram of that index for the histogram kind and the series of that index
  // otherwise; an index out of range gives 0.
  std::uint32_t RowColour(std::size_t row) const {
    if (m_c.kind == msa::MsaChartKind::Histogram) {
      return row < m_c.histograms.size() ? m_c.histograms[row].colour : 0;
    }
    return row < m_c.series.size() ? m_c.series[row].colour : 0;
  }

  QRectF Legend(QRectF r) {
    if (!m_c.legend) return r;
    // Operator entries get a solid sample line with their mark. Reference and part mean or range
    // series get a dashed dark grey line with no mark (shape -1), and other series kinds get no
    // entry.
    struct Entry {
      QString text;
      QColor colour;
      int shape;
      bool dashed;
    };
    std::vector<Entry> entries;
    if (m_c.kind == msa::MsaChartKind::Histogram) {
      for (std::size_t i = 0; i < m_c.histograms.size(); ++i)
        entries.push_back({Q(m_c.histograms[i].name), OperatorColour(m_c.histograms[i].colour, m_s), static_cast<int>(i), false});
    } else {
      int shape = 0;
      for (const GrrChartSeries& s : m_c.series) {
        if (s.kind == "operator") entries.push_back({Q(s.name), OperatorColour(s.colour, m_s), shape++, false});
        if (s.kind == "reference" || s.kind == "partMean" || s.kind == "partRange")
          entries.push_back({Q(s.name), m_s.monochrome ? QColor(Qt::black) : QColor(0x40, 0x40, 0x40), -1, true});
      }
    }
    if (entries.empty()) return r;
    const QFontMetricsF fm(m_small, m_p.device());
    double w = 0;
    for (const Entry& e : entries) w = std::max(w, fm.horizontalAdvance(e.text));
    // The widest name plus 30 pixels for the sample line and mark, capped at a quarter of r. The
    // box starts a line and a half below r's top and is 3 pixels taller than a line per entry plus
    // 6, cut to the room left; entries past its bottom are left out.
    w = std::min(w + 30 * m_u, r.width() * 0.25);
    const QRectF box(r.right() - w, r.top() + m_line * 1.5, w, std::min(r.height() - m_line * 1.5,
                                                                          (fm.height() + 3 * m_u) * entries.size() + 6 * m_u));
    m_p.setPen(MakePen(m_p, m_pal.grid, 1));
    m_p.setBrush(Qt::white);
    m_p.drawRect(box);
    m_p.setBrush(Qt::NoBrush);
    m_p.setFont(m_small);
    double y = box.top() + 3 * m_u;
    for (const Entry& e : entries) {
      if (y + fm.height() > box.bottom()) break;
      const double cy = y + fm.height() / 2;
      m_p.setPen(MakePen(m_p, e.colour, 1.5, e.dashed ? Qt::DashLine : Qt::SolidLine));
      m_p.drawLine(QPointF(box.left() + 4 * m_u, cy), QPointF(box.left() + 20 * m_u, cy));
      if (e.shape >= 0) {
        m_p.setBrush(e.colour);
        DrawMark(m_p, QPointF(box.left() + 12 * m_u, cy), e.shape, 3 * m_u);
        m_p.setBrush(Qt::NoBrush);
      }
      m_p.setPen(m_pal.text);
      m_p.drawText(QRectF(box.left() + 24 * m_u, y, box.width() - 26 * m_u, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(e.text, Qt::ElideRight, box.width() - 26 * m_u));
      y += fm.height() + 3 * m_u;
    }
    // The plot keeps only the room left of the box with an 8-pixel gap, even below the box's
    // bottom.
    r.setRight(box.left() - 8 * m_u);
    return r;
  }

  // The value axis at the left of `plot` with its ticks, labels and grid; returns the scale.
  ValueScale ValueAxis(const QRectF& plot, double min, double max, int decimals) {
    // Asks for about one tick per 2.2 text lines of plot height, at least 2. Each label stands
    // right-aligned between the area's left edge and 4 pixels before the plot, with at least
    // `decimals` decimals.
    const ValueScale scale(min, max, plot.top(), plot.height());
    const ValueTicks ticks = ChooseValueTicks(scale.Min(), scale.Max(), std::max(2, static_cast<int>(plot.height() / (m_line * 2.2))));
    m_p.setFont(m_small);
    for (double v : ticks.values) {
      const double y = scale.Y(v);
      m_p.setPen(MakePen(m_p, m_pal.grid, 0.6, Qt::DotLine));
      m_p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
      m_p.setPen(m_pal.text);
      m_p.drawText(QRectF(m_area.left(), y - m_line / 2, plot.left() - m_area.left() - 4 * m_u, m_line),
                   Qt::AlignRight | Qt::AlignVCenter, Q(FormatFixed(v, std::max(decimals, ticks.decimals))));
    }
    return scale;
  }

  // Room for the widest tick label, estimated from ticks chosen for 10 intervals rather than the
  // plot's own count, plus 8 pixels.
  double YLabelWidth(double min, double max, int decimals) const {
    const ValueTicks ticks = ChooseValueTicks(min, max, 10);
    const QFontMetricsF fm(m_small, m_p.device());
    double w = 0;
    for (double v : ticks.values) w = std::max(w, fm.horizontalAdvance(Q(FormatFixed(v, std::max(decimals, ticks.decimals)))));
    return w + 8 * m_u;
  }

  void ControlChart(QRectF r) {
    // The percentage line above the plot.
    if (!m_c.percentLine.empty()) {
      m_p.setFont(m_font);
      // The percentage line is green or red by the model's ok flag, and plain text colour in
      // monochrome.
      m_p.setPen(m_s.monochrome ? m_pal.text : (m_c.ok ? m_pal.good : m_pal.bad));
      m_p.drawText(QRectF(r.left(), r.top(), r.width(), m_line), Qt::AlignHCenter | Qt::AlignVCenter, Q(m_c.percentLine));
      r.setTop(r.top() + m_line + 2 * m_u);
    }
    const int decimals = m_c.decimals;
    // One extra line of width holds the vertical axis letter at the far left.
    const double labelW = YLabelWidth(m_c.y.min, m_c.y.max, decimals) + m_line;  // + the axis letter
    const QFontMetricsF fm(m_small, m_p.device());
    double nameW = 0;
    for (const auto& l : m_c.limits)
      if (l.exists) nameW = std::max(nameW, fm.horizontalAdvance(Q(l.name + "=" + FormatFixed(l.value, decimals + 2))));
    nameW += 8 * m_u;
    // Half a line is kept above the plot and 2.5 lines below it for the part numbers and the axis
    // caption.
    const QRectF plot(r.left() + labelW, r.top() + m_line / 2, r.width() - labelW - nameW, r.height() - 2.5 * m_line);
    if (plot.width() < 20 * m_u || plot.height() < 20 * m_u) return;
    m_p.fillRect(plot, Qt::white);
    const ValueScale ys = ValueAxis(plot, m_c.y.min, m_c.y.max, decimals);
    // An x range whose max is not above its min is widened to one unit, so X never divides by
    // zero; for example min 5 and max 5 give 5 to 6.
    const double xmin = m_c.x.min, xmax = m_c.x.max > m_c.x.min ? m_c.x.max : m_c.x.min + 1;
    const auto X = [&](double pos) { return plot.left() + (pos - xmin) / (xmax - xmin) * plot.width(); };
    const auto P = [&](const GrrChartPoint& pt) { return QPointF(X(pt.position), ys.Y(pt.value)); };

    // Vertical axis letter with its bar (the mean of means or the mean range).
    m_p.setFont(m_title);
    m_p.setPen(m_pal.text);
    const QFontMetricsF tm(m_title, m_p.device());
    const QString letter = Q(m_c.y.caption);
    // The letter is centred 10 pixels from the area's left at the plot's mid height, and its bar
    // stands about half an ascent above that centre.
    const QPointF lp(m_area.left() + 10 * m_u, plot.center().y());
    m_p.drawText(QRectF(lp.x() - tm.height() / 2, lp.y() - tm.height() / 2, tm.height(), tm.height()), Qt::AlignCenter, letter);
    const double lw = tm.horizontalAdvance(letter);
    m_p.setPen(MakePen(m_p, m_pal.text, 1.2));
    m_p.drawLine(QPointF(lp.x() - lw / 2, lp.y() - tm.ascent() / 2 - 2 * m_u), QPointF(lp.x() + lw / 2, lp.y() - tm.ascent() / 2 - 2 * m_u));

    // Part numbers under the plot.
    m_p.setFont(m_small);
    m_p.setPen(m_pal.text);
    // Part labels are thinned to stand at least 1.8 widths of "00" apart. Example: a step of 10
    // pixels and "00" 12 pixels wide give every = ceil(21.6 / 10) = 3, so parts 1, 4, 7 and so on
    // are labelled.
    const double step = m_c.partCount > 0 ? plot.width() / m_c.partCount : plot.width();
    const int every = std::max(1, static_cast<int>(std::ceil(fm.horizontalAdvance("00") * 1.8 / std::max(step, 1.0))));
    for (int i = 1; i <= m_c.partCount; i += every) {
      const double x = X(i);
      m_p.setPen(MakePen(m_p, m_pal.grid, 0.6, Qt::DotLine));
      m_p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      m_p.setPen(m_pal.text);
      // The label is the part's number from partNumbers at that index, or the position itself when
      // the list is shorter.
      const int number = static_cast<std::size_t>(i - 1) < m_c.partNumbers.size() ? m_c.partNumbers[static_cast<std::size_t>(i - 1)] : i;
      m_p.drawText(QRectF(x - step / 2 - 10 * m_u, plot.bottom() + 2 * m_u, step + 20 * m_u, m_line), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(number));
    }
    m_p.drawText(QRectF(plot.left(), plot.bottom() + m_line + 2 * m_u, plot.width(), m_line), Qt::AlignHCenter | Qt::AlignTop,
                 Q(m_c.x.caption));

    m_p.save();
    // The clip reaches 6 pixels past the plot so that marks on its edge are not cut in half.
    m_p.setClipRect(plot.adjusted(-6 * m_u, -6 * m_u, 6 * m_u, 6 * m_u));
    // Data areas of the operators: the band between the per-part minima and maxima.
    for (std::size_t i = 0; i + 1 < m_c.series.size(); ++i) {
      const GrrChartSeries& lo = m_c.series[i];
      const GrrChartSeries& hi = m_c.series[i + 1];
      if (lo.kind != "areaMin" || hi.kind != "areaMax") continue;
      QPolygonF band;
      for (const auto& pt : lo.points) band << P(pt);
      for (auto it = hi.points.rbegin(); it != hi.points.rend(); ++it) band << P(*it);
      QColor fill = OperatorColour(lo.colour, m_s);
      fill.setAlpha(40);
      m_p.setPen(Qt::NoPen);
      m_p.setBrush(fill);
      m_p.drawPolygon(band);
      m_p.setBrush(Qt::NoBrush);
    }
    // Limits and tolerance lines.
    for (const auto& l : m_c.limits) {
      if (!l.exists) continue;
      // CL is solid in the centre-line colour, LSL and USL are thicker dash-dot lines in red (text
      // colour in monochrome), and every other limit is dashed in the limits colour; the labels at
      // the right use the same colours.
      const bool centre = l.name == "CL";
      const bool tolerance = l.name == "LSL" || l.name == "USL";
      const QColor colour = tolerance ? (m_s.monochrome ? m_pal.text : QColor(0xD0, 0, 0)) : (centre ? m_pal.centralLine : m_pal.limits);
      m_p.setPen(MakePen(m_p, colour, tolerance ? 1.6 : 1.3, centre ? Qt::SolidLine : (tolerance ? Qt::DashDotLine : Qt::DashLine)));
      const double y = ys.Y(l.value);
      m_p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // Series of the parts, singles, then the operators above them.
    int shape = 0;
    // This first pass draws the non-operator series underneath: single values as translucent round
    // dots, and reference or part mean and range lines as dashed polylines with an X at each
    // point.
    for (const GrrChartSeries& s : m_c.series) {
      if (s.kind == "values") {
        QColor c = OperatorColour(s.colour, m_s);
        c.setAlpha(150);
        QPen dot = MakePen(m_p, c, 3.6);
        dot.setCapStyle(Qt::RoundCap);  // a round dot per point, without an ellipse's path
        m_p.setPen(dot);
        QPolygonF dots;
        for (const auto& pt : s.points) dots << P(pt);
        m_p.drawPoints(dots);
      } else if (s.kind == "reference" || s.kind == "partMean" || s.kind == "partRange") {
        QPolygonF line;
        for (const auto& pt : s.points) line << P(pt);
        const QColor c = s.kind == "reference" ? QColor(0x20, 0x20, 0x20) : QColor(0x60, 0x60, 0x60);
        m_p.setPen(MakePen(m_p, c, 1.4, s.kind == "reference" ? Qt::DashLine : Qt::DashDotLine));
        m_p.drawPolyline(line);
        for (const auto& pt : s.points) {
          const QPointF q = P(pt);
          m_p.drawLine(q + QPointF(-3 * m_u, -3 * m_u), q + QPointF(3 * m_u, 3 * m_u));
          m_p.drawLine(q + QPointF(-3 * m_u, 3 * m_u), q + QPointF(3 * m_u, -3 * m_u));
        }
      }
    }
    // This second pass draws the operators on top, in series order; their shape counter counts
    // operator series only, so other kinds do not use up a shape.
    for (const GrrChartSeries& s : m_c.series) {
      if (s.kind != "operator") continue;
      const QColor c = OperatorColour(s.colour, m_s);
      // With operatorLevels set, each operator also gets a dotted line at its average across the
      // full width of the plot.
      if (m_c.operatorLevels) {
        m_p.setPen(MakePen(m_p, c, 1, Qt::DotLine));
        m_p.drawLine(QPointF(plot.left(), ys.Y(s.average)), QPointF(plot.right(), ys.Y(s.average)));
      }
      // Segment by segment: one stroked path of a zigzag series costs the rasterizer its whole
      // bounding box, separate segments only their own pixels.
      std::vector<QLineF> segments;
      for (std::size_t i = 1; i < s.points.size(); ++i) segments.emplace_back(P(s.points[i - 1]), P(s.points[i]));
      m_p.setPen(MakePen(m_p, c, 1.4));
      m_p.drawLines(segments.data(), static_cast<int>(segments.size()));
      const double rad = 3.2 * m_u;
      for (const auto& pt : s.points) {
        // A point marked beyond is drawn 1.3 times larger and filled with the palette's beyond
        // colour, or black in monochrome; the other points are hollow, with a white fill.
        if (pt.beyond) {
          m_p.setPen(MakePen(m_p, m_s.monochrome ? QColor(Qt::black) : c, 1.2));
          m_p.setBrush(m_s.monochrome ? QColor(Qt::black) : m_pal.beyond);
          DrawMark(m_p, P(pt), shape, rad * 1.3);
        } else {
          m_p.setPen(MakePen(m_p, c, 1.2));
          m_p.setBrush(Qt::white);
          DrawMark(m_p, P(pt), shape, rad);
        }
      }
      m_p.setBrush(Qt::NoBrush);
      // Value labels are centred over their point, with the baseline 4 pixels plus the descent
      // above it.
      if (m_c.valueLabels) {
        m_p.setFont(m_small);
        m_p.setPen(c);
        const QFontMetricsF labels(m_small, m_p.device());
        for (const auto& pt : s.points) {
          const QPointF q = P(pt);
          const QString text = Q(FormatFixed(pt.value, decimals));
          m_p.drawText(QPointF(q.x() - labels.horizontalAdvance(text) / 2, q.y() - 4 * m_u - labels.descent()), text);
        }
      }
      ++shape;
    }
    // The clip is restored first, so that the frame and the labels at the right are drawn in full.
    m_p.restore();
    m_p.setPen(MakePen(m_p, m_pal.frame, 1));
    m_p.drawRect(plot);
    // The names and values of the lines at the right.
    m_p.setFont(m_small);
    struct Label {
      double y;
      const msa::GrrChartLimit* limit;
    };
    std::vector<Label> labels;
    for (const auto& l : m_c.limits) {
      if (!l.exists) continue;
      const double y = ys.Y(l.value);
      // Only lines within a pixel of the plot's height get a label.
      if (y < plot.top() - 1 || y > plot.bottom() + 1) continue;
      labels.push_back({y, &l});
    }
    // Lines close together (narrow limits around the centre line) keep their names apart: each
    // name at least a text line below the one above, pushed back up from the plot's bottom.
    std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.y < b.y; });
    const double gap = QFontMetricsF(m_small, m_p.device()).height();
    // The forward pass pushes each label at least one line below the one above; the backward pass
    // pulls them up so the last stays at or above the plot's bottom. Example: gap 12 and lines at
    // 100, 104, 106 become 100, 112, 124, and with the bottom at 118 they end at 94, 106, 118.
    for (std::size_t i = 1; i < labels.size(); ++i) labels[i].y = std::max(labels[i].y, labels[i - 1].y + gap);
    for (std::size_t i = labels.size(); i-- > 0;) {
      const double limit = i + 1 < labels.size() ? labels[i + 1].y - gap : plot.bottom();
      labels[i].y = std::min(labels[i].y, limit);
    }
    for (const Label& label : labels) {
      const auto& l = *label.limit;
      m_p.setPen(l.name == "CL" ? m_pal.centralLine : (l.name == "LSL" || l.name == "USL" ? (m_s.monochrome ? m_pal.text : QColor(0xD0, 0, 0)) : m_pal.limits));
      m_p.drawText(QRectF(plot.right() + 4 * m_u, label.y - m_line / 2, nameW, m_line), Qt::AlignLeft | Qt::AlignVCenter,
                   Q(l.name + "=" + FormatFixed(l.value, decimals + 2)));
    }
  }

  void Histogram(QRectF r) {
    // The bar panel at the right.
    if (!m_c.bars.empty() && m_c.barScaleMax > 0) {
      // The panel is 30% of r's width, clamped to 120 to 420 pixels, and is shown only when that
      // is under 60% of r. Example: r 500 wide gives 150 and the panel is shown; r 180 wide gives
      // 120, which is not under 108, so the panel is skipped.
      const double w = std::clamp(r.width() * 0.3, 120 * m_u, 420 * m_u);
      if (w < r.width() * 0.6) {
        Bars(QRectF(r.right() - w, r.top(), w, r.height()));
        r.setRight(r.right() - w - 12 * m_u);
      }
    }
    const std::size_t n = m_c.histograms.size();
    // Strips appear only when a source view is chosen and there are histograms; each strip is at
    // most 18 pixels high, and all of them together at most 30% of r's height.
    const bool strips = m_c.sourceView != msa::GrrSourceView::None && n > 0;
    const double stripH = strips ? std::min(18 * m_u, r.height() * 0.3 / static_cast<double>(n)) : 0;
    const double labelW = YLabelWidth(m_c.y.min, m_c.y.max, 2);
    const double bottomText = 2.2 * m_line;
    const double stripsH = stripH * static_cast<double>(n) + (strips ? 4 * m_u : 0);
    // Two lines above the plot hold the TV label and the GRR spread label when either is shown;
    // otherwise half a line is kept.
    const double topText = (m_c.tvBand.shown || m_c.grrSpread.shown) ? 2 * m_line : 0.5 * m_line;
    const QRectF plot(r.left() + labelW, r.top() + topText, r.width() - labelW - 8 * m_u,
                      r.height() - topText - bottomText - stripsH);
    if (plot.width() < 20 * m_u || plot.height() < 20 * m_u) return;
    m_p.fillRect(plot, Qt::white);
    const ValueScale ys = ValueAxis(plot, m_c.y.min, m_c.y.max, 2);
    const double xmin = m_c.x.min, xmax = m_c.x.max > m_c.x.min ? m_c.x.max : m_c.x.min + 1;
    const auto X = [&](double v) { return plot.left() + (v - xmin) / (xmax - xmin) * plot.width(); };
    const QFontMetricsF fm(m_small, m_p.device());

    // Ticks of the deviations.
    const ValueTicks ticks = ChooseValueTicks(xmin, xmax, std::max(2, static_cast<int>(plot.width() / (fm.horizontalAdvance("-0.000") * 1.8))));
    m_p.setFont(m_small);
    // The tick labels stand below the strips, not directly under the plot.
    const double axisY = plot.bottom() + stripsH;
    for (double v : ticks.values) {
      const double x = X(v);
      m_p.setPen(MakePen(m_p, m_pal.grid, 0.6, Qt::DotLine));
      m_p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
      m_p.setPen(m_pal.text);
      m_p.drawText(QRectF(x - 40 * m_u, axisY + 2 * m_u, 80 * m_u, m_line), Qt::AlignHCenter | Qt::AlignTop,
                   Q(FormatFixed(v, ticks.decimals)));
    }
    m_p.drawText(QRectF(plot.left(), axisY + m_line + 2 * m_u, plot.width(), m_line), Qt::AlignHCenter | Qt::AlignTop,
                 Q(m_c.x.caption));

    m_p.save();
    m_p.setClipRect(plot);
    // The TV band behind everything, then the GRR spread.
    if (m_c.tvBand.shown) {
      const QRectF band(QPointF(X(m_c.tvBand.from), plot.top()), QPointF(X(m_c.tvBand.to), plot.bottom()));
      m_p.fillRect(band, m_s.monochrome ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xE6, 0xF0, 0xFA));
      m_p.setPen(MakePen(m_p, m_s.monochrome ? m_pal.text : QColor(0x30, 0x60, 0xA0), 1.2));
      m_p.drawLine(QPointF(band.left(), plot.top()), QPointF(band.left(), plot.bottom()));
      m_p.drawLine(QPointF(band.right(), plot.top()), QPointF(band.right(), plot.bottom()));
    }
    if (m_c.grrSpread.shown) {
      // The spread lines take the result code's colour from GrrColour.
      const QColor c = m_s.monochrome ? m_pal.text : GrrColour();
      m_p.setPen(MakePen(m_p, c, 1.6, Qt::DashLine));
      for (double v : {m_c.grrSpread.from, m_c.grrSpread.to}) m_p.drawLine(QPointF(X(v), plot.top()), QPointF(X(v), plot.bottom()));
    }
    m_p.setPen(MakePen(m_p, m_pal.frame, 1));
    // The frame-coloured line marks deviation zero.
    m_p.drawLine(QPointF(X(0), plot.top()), QPointF(X(0), plot.bottom()));
    // Operator histograms as outlined columns, their curves over them.
    for (std::size_t i = 0; i < n; ++i) {
      const msa::GrrOperatorHistogram& h = m_c.histograms[i];
      const QColor c = OperatorColour(h.colour, m_s);
      if (m_c.operatorHistograms) {
        QColor fill = c;
        fill.setAlpha(35);
        // In monochrome every second operator's outline is dashed, so that overlapping outlines
        // can be told apart.
        m_p.setPen(MakePen(m_p, c, 1.1, m_s.monochrome && i % 2 ? Qt::DashLine : Qt::SolidLine));
        m_p.setBrush(fill);
        for (const msa::GrrHistogramBin& b : h.bins)
          m_p.drawRect(QRectF(QPointF(X(b.lower), ys.Y(b.density)), QPointF(X(b.upper), ys.Y(0))));
        m_p.setBrush(Qt::NoBrush);
      }
      if (m_c.operatorCurves && h.sigmaP > 0) {
        // The curve where it rises above a pixel, in segments (see the operator series).
        std::vector<QLineF> curve;
        QPolygonF whole;  // black and white: one line, so that its dash pattern runs on
        // One sample every 3 pixels, at least 20. The peak is the normal density at the mean:
        // sigmaP 0.5 gives 1 / (0.5 × √(2π)) ≈ 0.798.
        const int steps = std::max(20, static_cast<int>(plot.width() / (3 * m_u)));
        const double peak = 1 / (h.sigmaP * std::sqrt(2 * std::numbers::pi));
        QPointF last;
        for (int k = 0; k <= steps; ++k) {
          const double v = xmin + (xmax - xmin) * k / steps;
          const double z = (v - h.meanDeviation) / h.sigmaP;
          const QPointF at(X(v), ys.Y(std::exp(-z * z / 2) * peak));
          // A segment is kept when either of its ends lies more than half a pixel off the plot's
          // bottom, so the flat tails along the axis are not stroked in colour.
          if (k > 0 && (std::fabs(at.y() - plot.bottom()) > 0.5 || std::fabs(last.y() - plot.bottom()) > 0.5))
            curve.emplace_back(last, at);
          last = at;
          if (m_s.monochrome) whole << at;
        }
        // In monochrome 1 + i % 5 runs through Qt's pen styles from SolidLine to DashDotDotLine,
        // so every fifth operator repeats a style.
        m_p.setPen(MakePen(m_p, c, 1.8, m_s.monochrome ? static_cast<Qt::PenStyle>(1 + i % 5) : Qt::SolidLine));
        if (m_s.monochrome) {
          m_p.drawPolyline(whole);
        } else {
          m_p.drawLines(curve.data(), static_cast<int>(curve.size()));
        }
      }
    }
    m_p.restore();
    m_p.setPen(MakePen(m_p, m_pal.frame, 1));
    m_p.drawRect(plot);
    // The band labels above the plot.
    m_p.setFont(m_small);
    if (m_c.tvBand.shown) {
      m_p.setPen(m_s.monochrome ? m_pal.text : QColor(0x30, 0x60, 0xA0));
      m_p.drawText(QRectF(plot.left(), plot.top() - 2 * m_line, plot.width(), m_line), Qt::AlignHCenter | Qt::AlignVCenter,
                   Q(m_c.tvBand.label));
    }
    if (m_c.grrSpread.shown) {
      m_p.setPen(m_s.monochrome ? m_pal.text : GrrColour().darker(130));
      m_p.drawText(QRectF(plot.left(), plot.top() - m_line, plot.width(), m_line), Qt::AlignHCenter | Qt::AlignVCenter,
                   Q(m_c.grrSpread.label));
    }
    // The source data under the plot, one strip per operator.
    if (strips) {
      // Strip i starts 2 pixels plus i strip heights below the plot. The points view marks each
      // deviation with the operator's shape at radius 2 pixels; otherwise a horizontal box plot
      // spans the same xmin to xmax as the plot.
      for (std::size_t i = 0; i < n; ++i) {
        const msa::GrrOperatorHistogram& h = m_c.histograms[i];
        const QRectF strip(plot.left(), plot.bottom() + 2 * m_u + stripH * static_cast<double>(i), plot.width(), stripH);
        const QColor c = OperatorColour(h.colour, m_s);
        m_p.save();
        m_p.setClipRect(strip);
        if (m_c.sourceView == msa::GrrSourceView::Points) {
          m_p.setPen(MakePen(m_p, c, 1));
          m_p.setBrush(c);
          for (double d : h.deviations) DrawMark(m_p, QPointF(X(d), strip.center().y()), static_cast<int>(i), 2 * m_u);
          m_p.setBrush(Qt::NoBrush);
        } else {
          BoxPlotAxis axis;
          axis.vertical = false;
          axis.min = xmin;
          axis.max = xmax;
          PaintBoxPlot(m_p, strip, h.boxPlot, box_plot_option::kShowMean, axis, m_s);
        }
        m_p.restore();
      }
    }
  }

  // Result code 3 gives green, 4 gives yellow and any other code light red; the spread label uses
  // a darker shade of the same colour.
  QColor GrrColour() const {
    switch (m_c.resultCode) {
      case 3: return QColor(0x3C, 0xB0, 0x3C);
      case 4: return QColor(0xE8, 0xC0, 0x20);
      default: return QColor(0xF0, 0x80, 0x80);
    }
  }

  // In monochrome, operator bars are light grey, good, conditional and bad bars dark grey, and all
  // others mid grey. In colour, operator bars are a lighter tint of the operator's colour and any
  // unknown name falls to light red.
  QColor BarColour(const msa::GrrChartBar& b) const {
    if (m_s.monochrome) {
      if (b.colour == "operator") return QColor(0xE0, 0xE0, 0xE0);
      if (b.colour == "good" || b.colour == "conditional" || b.colour == "bad") return QColor(0x70, 0x70, 0x70);
      return QColor(0xB0, 0xB0, 0xB0);
    }
    if (b.colour == "operator") return OperatorColour(msa::GrrOperatorColour(b.op), m_s).lighter(140);
    if (b.colour == "ev") return QColor(0x9D, 0xB9, 0xE0);
    if (b.colour == "av") return QColor(0xC0, 0xA8, 0xE0);
    if (b.colour == "good") return QColor(0x3C, 0xB0, 0x3C);
    if (b.colour == "conditional") return QColor(0xF0, 0xD0, 0x40);
    return QColor(0xF0, 0x80, 0x80);
  }

  void Bars(const QRectF& r) {
    const QFontMetricsF fm(m_small, m_p.device());
    double labelW = 0;
    for (const auto& b : m_c.bars) labelW = std::max(labelW, fm.horizontalAdvance(Q(b.label)));
    labelW = std::min(labelW + 8 * m_u, r.width() * 0.45);
    // The bar labels take the left column, up to 45% of r, and 3.5 lines below the panel hold the
    // scale numbers and the %[TV] caption.
    const QRectF panel(r.left() + labelW, r.top() + m_line, r.width() - labelW - 6 * m_u, r.height() - 3.5 * m_line);
    if (panel.width() < 20 * m_u || panel.height() < 10 * m_u) return;
    m_p.fillRect(panel, Qt::white);
    const double top = m_c.barScaleMax;
    // Values are clamped to 0 to barScaleMax; Histogram calls Bars only when barScaleMax is above
    // 0, so the divisor is positive.
    const auto X = [&](double v) { return panel.left() + std::clamp(v, 0.0, top) / top * panel.width(); };
    m_p.setFont(m_small);
    // A grid line every 10 up to the integer part of the scale's top, with 10 and 30 dashed and
    // marked in green and red; for example a top of 45 gives lines at 0, 10, 20, 30 and 40.
    for (int v = 0; v <= static_cast<int>(top); v += 10) {
      const bool marked = v == 10 || v == 30;
      m_p.setPen(MakePen(m_p, marked ? (m_s.monochrome ? m_pal.text : (v == 10 ? QColor(0x3C, 0xB0, 0x3C) : QColor(0xD0, 0x40, 0x40)))
                                       : m_pal.grid,
                         marked ? 1.4 : 0.6, marked ? Qt::DashLine : Qt::DotLine));
      m_p.drawLine(QPointF(X(v), panel.top()), QPointF(X(v), panel.bottom()));
      m_p.setPen(m_pal.text);
      m_p.drawText(QRectF(X(v) - 20 * m_u, panel.bottom() + 2 * m_u, 40 * m_u, m_line), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(v));
    }
    m_p.drawText(QRectF(panel.left(), panel.bottom() + m_line + 2 * m_u, panel.width(), m_line), Qt::AlignHCenter | Qt::AlignTop,
                 QStringLiteral("%[TV]"));
    // Each bar gets an equal slot and is 60% of it high, at most 34 pixels.
    const double slot = panel.height() / static_cast<double>(m_c.bars.size());
    const double barH = std::min(slot * 0.6, 34 * m_u);
    for (std::size_t i = 0; i < m_c.bars.size(); ++i) {
      const msa::GrrChartBar& b = m_c.bars[i];
      const double cy = panel.top() + slot * (static_cast<double>(i) + 0.5);
      const QRectF bar(QPointF(panel.left(), cy - barH / 2), QPointF(X(b.value), cy + barH / 2));
      m_p.setPen(MakePen(m_p, m_pal.frame, 0.8));
      m_p.setBrush(BarColour(b));
      m_p.drawRect(bar);
      m_p.setBrush(Qt::NoBrush);
      m_p.setPen(m_pal.text);
      m_p.drawText(QRectF(r.left(), cy - m_line / 2, labelW - 4 * m_u, m_line), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(Q(b.label), Qt::ElideRight, labelW - 4 * m_u));
      const QString value = Q(FormatFixed(b.value, 1));
      const double vw = fm.horizontalAdvance(value) + 4 * m_u;
      // The value stands just right of the bar when it fits inside the panel, and otherwise inside
      // the bar's right end.
      const double vx = bar.right() + vw < panel.right() ? bar.right() + 2 * m_u : bar.right() - vw;
      m_p.drawText(QRectF(vx, cy - m_line / 2, vw, m_line), Qt::AlignLeft | Qt::AlignVCenter, value);
    }
    m_p.setPen(MakePen(m_p, m_pal.frame, 1));
    m_p.drawRect(panel);
  }

  // The model, options and style are held by reference and must outlive the painter, which lives
  // only for one call of PaintGrrChart.
  QPainter& m_p;
  QRectF m_area;
  const GrrChart& m_c;
  const msa::MsaChartOptions& m_o;
  const PaintStyle& m_s;
  Palette m_pal;
  // Device pixels per screen pixel; every size in screen pixels is multiplied by it.
  double m_u;
  QFont m_font, m_small, m_title;
  QFontMetricsF m_fm;
  // The 12 is only a starting value, replaced in the constructor by the normal font's line height.
  double m_line = 12;
};

}  // namespace

void PaintGrrChart(QPainter& painter, const QRectF& area, const msa::GrrChart& chart,
                   const msa::MsaChartOptions& options, const PaintStyle& style) {
  if (!area.isValid() || area.isEmpty()) return;
  painter.save();
  // Whatever the model holds, nothing lands outside the chart's area.
  painter.setClipRect(area, Qt::IntersectClip);
  // Set inside the save, so the caller's render hints come back with the restore.
  painter.setRenderHint(QPainter::Antialiasing, true);
  GrrPainter(painter, area, chart, options, style).Paint();
  painter.restore();
}

}  // namespace mv::render
