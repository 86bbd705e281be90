/*
 * Draws a computed box plot into a rectangle along a BoxPlotAxis, which maps values linearly onto
 * a vertical or horizontal direction. Across and Along turn axis positions and offsets across the
 * rectangle into line segments for either orientation. PaintBoxPlot draws the whiskers, box,
 * median and outliers, and optionally the mean and a whisker-length comparison. PaintBoxPlotLevels
 * draws level lines for the same quantities across a plot area. Both skip an uncomputed plot or an
 * empty rectangle and restore the painter's state when done.
 */
#include "render/box_plot_painter.h"

#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>

namespace mv::render {

// A span that is zero or negative is taken as 1 to avoid dividing by zero. Vertically, min lands
// at the bottom. Example: with min 0, max 10 and a rectangle with top 0 and height 100, the value
// 2.5 maps to 75.
double BoxPlotAxis::At(const QRectF& rect, double value) const {
  const double span = max > min ? max - min : 1;
  const double t = (value - min) / span;
  return vertical ? rect.bottom() - t * rect.height() : rect.left() + t * rect.width();
}

namespace {

// A segment across the axis at `at` from `from` to `to` (offsets across the rectangle).
QLineF Across(const QRectF& rect, const BoxPlotAxis& axis, double at, double from, double to) {
  // at is a position along the axis, while from and to are offsets from the rectangle's left edge
  // (vertical) or top edge (horizontal).
  return axis.vertical ? QLineF(rect.left() + from, at, rect.left() + to, at)
                       : QLineF(at, rect.top() + from, at, rect.top() + to);
}

// A segment along the axis from value position a to b at offset `across`.
QLineF Along(const QRectF& rect, const BoxPlotAxis& axis, double a, double b, double across) {
  return axis.vertical ? QLineF(rect.left() + across, a, rect.left() + across, b)
                       : QLineF(a, rect.top() + across, b, rect.top() + across);
}

}  // namespace

void PaintBoxPlot(QPainter& painter, const QRectF& rect, const TBoxPlot& f, std::uint16_t options,
                  const BoxPlotAxis& axis, const PaintStyle& style) {
  if (!f.computed || rect.isEmpty()) return;
  const Palette pal = PaletteOf(style);
  const double u = PixelUnit(painter);
  const double thick = axis.vertical ? rect.width() : rect.height();
  const double mid = thick / 2;
  // The box's half-width is 30% of the breadth but at most 14 units. Example: a breadth of 20
  // gives 6, and the whisker end bars are half as wide as the box.
  const double half = std::min(thick * 0.3, 14 * u);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);

  // On a vertical axis, larger values map to smaller y, so the box below is built with min and max
  // of q1 and q3.
  const double q1 = axis.At(rect, f.q1), q3 = axis.At(rect, f.q3), med = axis.At(rect, f.median);
  const double lo = axis.At(rect, f.lower.end), hi = axis.At(rect, f.upper.end);
  painter.setPen(MakePen(painter, pal.frame, 1));
  // Whiskers with their end bars.
  painter.drawLine(Along(rect, axis, lo, q1, mid));
  painter.drawLine(Along(rect, axis, q3, hi, mid));
  painter.drawLine(Across(rect, axis, lo, mid - half / 2, mid + half / 2));
  painter.drawLine(Across(rect, axis, hi, mid - half / 2, mid + half / 2));
  // The box and the median.
  const QRectF box = axis.vertical ? QRectF(QPointF(rect.left() + mid - half, std::min(q1, q3)),
                                            QPointF(rect.left() + mid + half, std::max(q1, q3)))
                                   : QRectF(QPointF(std::min(q1, q3), rect.top() + mid - half),
                                            QPointF(std::max(q1, q3), rect.top() + mid + half));
  painter.setBrush(pal.boxFill);
  painter.drawRect(box);
  painter.setPen(MakePen(painter, pal.frame, 2.5));
  painter.drawLine(Across(rect, axis, med, mid - half, mid + half));
  // Outliers: hollow circles, one per distinct value.
  painter.setPen(MakePen(painter, pal.frame, 1));
  painter.setBrush(Qt::NoBrush);
  // Both whiskers' outliers are drawn on the centre line of the rectangle.
  for (const BoxPlotWhisker* w : {&f.lower, &f.upper}) {
    for (const BoxPlotOutlier& o : w->outliers) {
      const double at = axis.At(rect, o.value);
      const QPointF c = axis.vertical ? QPointF(rect.left() + mid, at) : QPointF(at, rect.top() + mid);
      painter.drawEllipse(c, 3 * u, 3 * u);
      if (o.multiplicity > 1) {
        // A value met more than once carries its count beside its circle ("×3").
        const QString count = QStringLiteral("\u00D7%1").arg(o.multiplicity);
        const QFontMetricsF fm(painter.font());
        const QPointF textAt = axis.vertical ? c + QPointF(5 * u, fm.ascent() / 2 - u)
                                         : c + QPointF(-fm.horizontalAdvance(count) / 2, -5 * u);
        painter.drawText(textAt, count);
      }
    }
  }
  if ((options & box_plot_option::kShowMean) != 0) {
    // The mean as a cross of its own shape, so that it is told from the median in print.
    const double m = axis.At(rect, f.mean);
    const QPointF c = axis.vertical ? QPointF(rect.left() + mid, m) : QPointF(m, rect.top() + mid);
    painter.setPen(MakePen(painter, pal.mean, 1.5));
    painter.drawLine(c + QPointF(-4 * u, -4 * u), c + QPointF(4 * u, 4 * u));
    painter.drawLine(c + QPointF(-4 * u, 4 * u), c + QPointF(4 * u, -4 * u));
  }
  if ((options & box_plot_option::kShowAsymmetry) != 0) {
    // The two whisker lengths side by side: unequal bars show a skewed distribution.
    const double off = mid + half + 3 * u;
    painter.setPen(MakePen(painter, pal.levels, 2));
    painter.drawLine(Along(rect, axis, lo, q1, std::min(off, thick - u)));
    painter.setPen(MakePen(painter, pal.levels, 2, Qt::DashLine));
    painter.drawLine(Along(rect, axis, q3, hi, std::min(off, thick - u)));
  }
  painter.restore();
}

void PaintBoxPlotLevels(QPainter& painter, const QRectF& plot, const TBoxPlot& f, const BoxPlotAxis& axis,
                        const PaintStyle& style) {
  if (!f.computed || plot.isEmpty()) return;
  const Palette pal = PaletteOf(style);
  painter.save();
  // Intersecting the clip keeps any clip the caller has set while confining the lines to the plot.
  painter.setClipRect(plot, Qt::IntersectClip);
  const double across = axis.vertical ? plot.width() : plot.height();
  painter.setPen(MakePen(painter, pal.levels, 1, Qt::DotLine));
  // Whisker ends and quartiles are dotted, and the median gets a thicker dashed line.
  for (const double v : {f.lower.end, f.q1, f.q3, f.upper.end}) {
    painter.drawLine(Across(plot, axis, axis.At(plot, v), 0, across));
  }
  painter.setPen(MakePen(painter, pal.levels, 1.5, Qt::DashLine));
  painter.drawLine(Across(plot, axis, axis.At(plot, f.median), 0, across));
  painter.restore();
}

}  // namespace mv::render
