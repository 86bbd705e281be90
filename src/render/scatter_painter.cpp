/*
 * Draws a scatter diagram into a rectangle and records the geometry it used in a ScatterLayout, so
 * that PointAt and BoxPlotAt answer mouse positions with the same mapping. PaintScatter fills the
 * rectangle and places the caption. It then sizes the plot from the tick labels, the axis titles
 * and the room each box plot needs, and maps values linearly with MapX and MapY. Levels, the
 * joining line, the clipped regression line and the points are drawn clipped to the plot; the
 * frame and the box plots follow outside that clip. The painter's state is saved on entry and
 * restored on every return.
 */
#include "render/scatter_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>

#include "analysis/chart_plot.h"
#include "core/numbers.h"
#include "render/box_plot_painter.h"

namespace mv::render {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Linear map onto the plot's width: a.min lands on the left edge and a.max on the right edge.
double MapX(const QRectF& plot, const ScatterAxis& a, double v) {
  return plot.left() + (v - a.min) / (a.max - a.min) * plot.width();
}
// Same as MapX but upward, because screen y grows downward: a.min lands at the plot's bottom and
// a.max at its top.
double MapY(const QRectF& plot, const ScatterAxis& a, double v) {
  return plot.bottom() - (v - a.min) / (a.max - a.min) * plot.height();
}

// The unit is appended after a comma only when one is given.
QString AxisTitle(const ScatterAxis& a) {
  QString title = Q(a.name);
  if (!a.unit.empty()) title += QStringLiteral(", ") + Q(a.unit);
  return title;
}

// Kinds other than Limit and Nominal take the tolerance colour; LevelStyle pairs the same kinds
// with dash patterns.
QColor LevelColour(const Palette& pal, ScatterLevelKind kind) {
  switch (kind) {
    case ScatterLevelKind::Limit: return pal.limits;
    case ScatterLevelKind::Nominal: return pal.nominal;
    default: return pal.tolerance;
  }
}

Qt::PenStyle LevelStyle(ScatterLevelKind kind) {
  switch (kind) {
    case ScatterLevelKind::Limit: return Qt::DashDotLine;
    case ScatterLevelKind::Nominal: return Qt::DotLine;
    default: return Qt::DashLine;
  }
}

// The regression line cut to the plot's value ranges: nothing when it misses them.
bool LineInRanges(const ScatterDiagram& d, QPointF& from, QPointF& to) {
  // Starts from the full x range and narrows it to where the line's y stays inside the y range.
  // E.g. slope 2, intercept 1, x 0..10, y 0..5: the line meets y=0 at x=-0.5 and y=5 at x=2, so
  // the segment runs from (0,1) to (2,5).
  double x0 = d.x.min, x1 = d.x.max;
  if (d.slope != 0) {
    // The x values where the line meets the bottom and the top of the y range.
    double xa = (d.y.min - d.intercept) / d.slope, xb = (d.y.max - d.intercept) / d.slope;
    // A negative slope reaches the top of the y range at the smaller x. E.g. slope -1, intercept
    // 5, y 0..4 gives 5 and 1, which are swapped to 1 and 5.
    if (xa > xb) std::swap(xa, xb);
    x0 = std::max(x0, xa);
    x1 = std::min(x1, xb);
  } else if (d.intercept < d.y.min || d.intercept > d.y.max) {
    // A flat line that lies outside the y range has nothing to draw.
    return false;
  }
  // An empty or reversed cut means the line misses the plot; the negated comparison also rejects
  // NaN.
  if (!(x1 > x0) || !std::isfinite(x0) || !std::isfinite(x1)) return false;
  from = {x0, d.slope * x0 + d.intercept};
  to = {x1, d.slope * x1 + d.intercept};
  return true;
}

}  // namespace

// Scans every point and keeps the closest one within 5·unit. Because the test is <=, a later point
// at the same distance replaces an earlier one. With no points laid out the result is -1.
int ScatterLayout::PointAt(QPointF at) const {
  int best = -1;
  double bestDistance = 5 * unit;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double d = std::hypot(points[k].x() - at.x(), points[k].y() - at.y());
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<int>(k);
    }
  }
  return best;
}

// The x box is tested first; a rectangle left empty because there is no box plot never matches.
int ScatterLayout::BoxPlotAt(QPointF at) const {
  if (!xBox.isEmpty() && xBox.contains(at)) return 1;
  if (!yBox.isEmpty() && yBox.contains(at)) return 2;
  return 0;
}

void PaintScatter(QPainter& painter, const QRectF& rect, const ScatterDiagram& d, const PaintStyle& style,
                  const std::string& caption, ScatterLayout* layout) {
  // A local layout stands in when the caller passes none, so the code below can always write to
  // out. Resetting it clears the points and boxes of an earlier paint.
  ScatterLayout own;
  ScatterLayout& out = layout ? *layout : own;
  out = ScatterLayout{};
  out.rect = rect;
  const double u = PixelUnit(painter);
  out.unit = u;
  const Palette pal = PaletteOf(style);
  painter.save();
  painter.setClipRect(rect);
  painter.fillRect(rect, pal.background);
  const QFont font = GraphicsFont(style.font);
  painter.setFont(font);
  const QFontMetricsF fm(font);
  const double line = fm.height();

  QRectF area = rect.adjusted(6 * u, 4 * u, -10 * u, -4 * u);
  if (!caption.empty()) {
    painter.setFont(GraphicsFont(style.font, 1.1, true));
    painter.setPen(pal.text);
    const QRectF captionRect(area.left(), area.top(), area.width(), line * 1.3);
    painter.drawText(captionRect, Qt::AlignHCenter | Qt::AlignVCenter, Q(caption));
    painter.setFont(font);
    area.setTop(captionRect.bottom() + 2 * u);
  }
  // An invalid diagram leaves the layout with an empty plot and no points.
  if (!d.valid) {
    painter.setPen(MakePen(painter, pal.frame, 1));
    painter.drawRect(area);
    painter.restore();
    return;
  }

  // Asks for about one x tick per 90u and one y tick per 40u, at least two. E.g. an area 900u wide
  // asks for 10 x ticks.
  const ValueTicks xTicks = ChooseValueTicks(d.x.min, d.x.max, std::max(2, static_cast<int>(area.width() / (90 * u))));
  const ValueTicks yTicks = ChooseValueTicks(d.y.min, d.y.max, std::max(2, static_cast<int>(area.height() / (40 * u))));
  double labelWidth = 0;
  for (const double v : yTicks.values) labelWidth = std::max(labelWidth, fm.horizontalAdvance(Q(FormatFixed(v, yTicks.decimals))));
  // The box plot is 9% of the area's shorter side, kept between 24u and 46u. E.g. 400u by 300u
  // gives 27u.
  const double boxThick = std::clamp(std::min(area.width(), area.height()) * 0.09, 24 * u, 46 * u);
  // Left of the plot sit one line for the upright y title, gaps of 4u and 6u, and the widest y
  // tick label.
  const double left = area.left() + line + 4 * u + labelWidth + 6 * u;
  // The two lines under the plot hold the x tick labels and the x title.
  const double bottom = area.bottom() - 2 * line - 8 * u;
  const double top = area.top() + (d.x.hasBoxPlot ? boxThick + 4 * u : 4 * u);
  const double right = area.right() - (d.y.hasBoxPlot ? boxThick + 4 * u : 0);
  out.plot = QRectF(QPointF(left, top), QPointF(right, bottom));
  const QRectF plot = out.plot;
  // When the plot is too small, the layout keeps the plot rectangle but no points, so PointAt
  // finds nothing.
  if (plot.width() < 10 || plot.height() < 10) {
    painter.restore();
    return;
  }

  // Grid, ticks and their labels.
  painter.setPen(MakePen(painter, pal.grid, 1, Qt::DotLine));
  for (const double v : xTicks.values) painter.drawLine(QLineF(MapX(plot, d.x, v), plot.top(), MapX(plot, d.x, v), plot.bottom()));
  for (const double v : yTicks.values) painter.drawLine(QLineF(plot.left(), MapY(plot, d.y, v), plot.right(), MapY(plot, d.y, v)));
  painter.setPen(pal.text);
  for (const double v : xTicks.values) {
    const QString label = Q(FormatFixed(v, xTicks.decimals));
    const double w = fm.horizontalAdvance(label);
    painter.drawText(QPointF(MapX(plot, d.x, v) - w / 2, plot.bottom() + 3 * u + fm.ascent()), label);
  }
  for (const double v : yTicks.values) {
    const QString label = Q(FormatFixed(v, yTicks.decimals));
    const double w = fm.horizontalAdvance(label);
    // Adding half the ascent to the tick's y centres the label on its grid line.
    painter.drawText(QPointF(plot.left() - 4 * u - w, MapY(plot, d.y, v) + fm.ascent() / 2 - u), label);
  }
  // Axis titles: x under its labels, y upright at the left.
  painter.drawText(QRectF(plot.left(), plot.bottom() + 4 * u + line, plot.width(), line + 2 * u), Qt::AlignHCenter,
                   QStringLiteral("X: ") + AxisTitle(d.x));
  painter.save();
  // Rotating about a point one line in from the area's left, level with the plot's middle, makes
  // the title read bottom to top beside the y labels.
  painter.translate(area.left() + line, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, -line, plot.height(), line + 2 * u), Qt::AlignHCenter,
                   QStringLiteral("Y: ") + AxisTitle(d.y));
  painter.restore();

  // The nested save confines levels, lines and points to the plot and enables antialiasing only
  // for them; the restore below undoes both before the frame is drawn.
  painter.save();
  painter.setClipRect(plot);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Levels across each axis.
  for (const ScatterLevel& level : d.x.levels) {
    painter.setPen(MakePen(painter, LevelColour(pal, level.kind), 1.5, LevelStyle(level.kind)));
    const double at = MapX(plot, d.x, level.value);
    painter.drawLine(QLineF(at, plot.top(), at, plot.bottom()));
  }
  for (const ScatterLevel& level : d.y.levels) {
    painter.setPen(MakePen(painter, LevelColour(pal, level.kind), 1.5, LevelStyle(level.kind)));
    const double at = MapY(plot, d.y, level.value);
    painter.drawLine(QLineF(plot.left(), at, plot.right(), at));
  }
  out.points.reserve(d.points.size());
  // out.points[k] belongs to d.points[k], which is how the index that PointAt returns maps back to
  // the diagram.
  for (const ScatterPoint& p : d.points) out.points.emplace_back(MapX(plot, d.x, p.x), MapY(plot, d.y, p.y));
  if (d.joinPoints && out.points.size() > 1) {
    painter.setPen(MakePen(painter, pal.grid.darker(130), 1));
    painter.drawPolyline(out.points.data(), static_cast<int>(out.points.size()));
  }
  QPointF from, to;
  if (d.hasLine && LineInRanges(d, from, to)) {
    painter.setPen(MakePen(painter, pal.curve, 1.5));
    painter.drawLine(QLineF(MapX(plot, d.x, from.x()), MapY(plot, d.y, from.y()), MapX(plot, d.x, to.x()),
                            MapY(plot, d.y, to.y())));
  }
  // Points: analysed ones filled, inactive ones as outlines.
  const double r = 3 * u;
  // Drawn last inside the clip, the points sit over the levels and the lines.
  for (std::size_t k = 0; k < d.points.size(); ++k) {
    if (d.points[k].active) {
      painter.setPen(MakePen(painter, pal.series, 1));
      painter.setBrush(pal.series);
    } else {
      painter.setPen(MakePen(painter, pal.excluded, 1.2));
      painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(out.points[k], r, r);
  }
  painter.restore();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(MakePen(painter, pal.frame, 1));
  painter.drawRect(plot);

  // The box plots along the axes they belong to.
  if (d.x.hasBoxPlot) {
    out.xBox = QRectF(plot.left(), area.top(), plot.width(), boxThick);
    // The box plot is given the axis's own min and max and spans the plot's width, so it lines up
    // with the plot's x scale; the y box does the same along the height.
    PaintBoxPlot(painter, out.xBox, d.x.boxPlot, box_plot_option::kShowMean, BoxPlotAxis{false, d.x.min, d.x.max}, style);
  }
  if (d.y.hasBoxPlot) {
    out.yBox = QRectF(plot.right() + 4 * u, plot.top(), boxThick, plot.height());
    PaintBoxPlot(painter, out.yBox, d.y.boxPlot, box_plot_option::kShowMean, BoxPlotAxis{true, d.y.min, d.y.max}, style);
  }
  painter.restore();
}

}  // namespace mv::render
