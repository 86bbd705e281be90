/*
 * Draws the run chart of a Type 1 study: the readings in order, the reference line and the lines
 * at runLower and runUpper, with readings outside those lines marked in the beyond colour and
 * reading numbers beneath. A study that was not computed gets its refusal text instead. The
 * painter's state is saved on entry and restored on every return.
 */
#include "render/type1_painter.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "core/numbers.h"

namespace mv::render {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

void PaintType1RunChart(QPainter& painter, const QRectF& rect, const Type1Study& study, int decimals,
                        const PaintStyle& style) {
  painter.save();
  const Palette colours = PaletteOf(style);
  const double u = PixelUnit(painter);
  painter.fillRect(rect, colours.background);
  const QFont font = GraphicsFont(style.font);
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  const double line = metrics.height();
  const QRectF area = rect.adjusted(6 * u, 4 * u, -6 * u, -4 * u);
  if (!study.computed) {
    painter.setPen(colours.text);
    // The refusal text is word-wrapped into the whole area.
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, Q(study.refusal));
    painter.restore();
    return;
  }

  double labelWidth = 0;
  // The left label column is as wide as the widest of the three level values.
  for (const double v : {study.runLower, study.settings.reference, study.runUpper})
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(Q(FormatFixed(v, decimals))));
  labelWidth += 4 * u;
  const double nameWidth = metrics.horizontalAdvance(QStringLiteral("x+0.1T")) + 6 * u;
  const QRectF plot(area.left() + labelWidth, area.top() + line / 2, area.width() - labelWidth - nameWidth,
                    area.height() - 2 * line);
  if (plot.width() < 10 * u || plot.height() < 10 * u) {
    painter.restore();
    return;
  }
  // The scale holds every reading and both lines, with a margin of a tenth of the span.
  double low = std::min(study.minimum, study.runLower);
  double high = std::max(study.maximum, study.runUpper);
  const double margin = (high - low) * 0.1;
  low -= margin;
  high += margin;
  const auto y = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
  const std::size_t n = study.values.size();
  // Readings are spread evenly from the plot's left edge to its right. A single reading sits in
  // the middle, which also avoids dividing by n-1 = 0.
  const auto x = [&](std::size_t i) {
    return n <= 1 ? plot.center().x() : plot.left() + plot.width() * static_cast<double>(i) / static_cast<double>(n - 1);
  };

  painter.setPen(MakePen(painter, colours.frame, 1));
  painter.drawRect(plot);

  // Draws the level line, writes its value in the left column in the text colour, and writes its
  // name at the right in the line's colour.
  const auto level = [&](double v, const QColor& colour, Qt::PenStyle pen, const QString& name) {
    painter.setPen(MakePen(painter, colour, 1.5, pen));
    painter.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
    painter.setPen(colours.text);
    painter.drawText(QRectF(area.left(), y(v) - line / 2, labelWidth - 3 * u, line), Qt::AlignRight | Qt::AlignVCenter,
                     Q(FormatFixed(v, decimals)));
    painter.setPen(colour);
    painter.drawText(QRectF(plot.right() + 3 * u, y(v) - line / 2, nameWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
  };
  level(study.settings.reference, colours.centralLine, Qt::SolidLine, QStringLiteral("x ref"));
  level(study.runUpper, colours.limits, Qt::DashLine, QStringLiteral("+0.1T"));
  level(study.runLower, colours.limits, Qt::DashLine, QStringLiteral("-0.1T"));

  QPolygonF points;
  points.reserve(static_cast<qsizetype>(n));
  for (std::size_t i = 0; i < n; ++i) points << QPointF(x(i), y(study.values[i]));
  painter.setPen(MakePen(painter, colours.series, 1.2));
  painter.drawPolyline(points);
  const double r = 2.5 * u;
  painter.setBrush(colours.series);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = study.values[i];
    // A reading outside the two run lines gets the beyond colour for its outline and fill.
    const bool outside = v < study.runLower || v > study.runUpper;
    painter.setPen(outside ? colours.beyond : colours.series);
    painter.setBrush(outside ? colours.beyond : colours.series);
    painter.drawEllipse(points[static_cast<qsizetype>(i)], r, r);
  }

  // Reading numbers below: the first, the last and about ten between.
  painter.setPen(colours.text);
  // step is n/10 rounded up: 25 readings give 3, numbered 1, 4, …, 25; 20 readings give 2,
  // numbered 1, 3, …, 19.
  const std::size_t step = std::max<std::size_t>(1, (n + 9) / 10);
  for (std::size_t i = 0; i < n; i += step) {
    painter.drawText(QRectF(x(i) - 20 * u, plot.bottom() + 2 * u, 40 * u, line), Qt::AlignCenter,
                     QString::number(static_cast<qulonglong>(i + 1)));
  }
  painter.restore();
}

}  // namespace mv::render
