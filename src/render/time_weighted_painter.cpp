/*
 * Draws one EWMA or CUSUM chart into a rectangle: a caption, a heading with the centre and sigma,
 * the statistic over the entries with its limits, marks for excluded and chosen entries, and the
 * conclusion and settings lines at the bottom. The plot's place comes from fixed reserves: label
 * columns on both sides and three lines below. Its mapping comes from EntryAxis and ValueScale,
 * which are copied into the layout's upper chart so that mouse lookups use the same positions.
 * chart.kind picks the statistic and limits; the rest is shared. The painter's state is saved on
 * entry and restored on every return.
 */
#include "render/time_weighted_painter.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "render/wide_polyline.h"

namespace mv::render {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }


// A round step of about a fifth of the span for the value labels.
double TickStep(double span) {
  // A span that is not positive, NaN included, gets a step of 1.
  if (!(span > 0)) return 1;
  // Picks the smallest of 1, 2, 5 or 10 times a power of ten that is not below a fifth of the
  // span. E.g. span 37: raw 7.4, power 1, step 10. Span 0.8: raw 0.16, power 0.1, step 0.2.
  const double raw = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10 * power;
}

}  // namespace

void PaintTimeWeightedChart(QPainter& painter, const QRectF& rect, const std::string& caption,
                            const TimeWeightedChart& chart, const std::string& settings, const PaintStyle& style,
                            std::uint32_t chosenPoint, ChartPairLayout* layout) {
  painter.save();
  const Palette colours = PaletteOf(style);
  const double u = PixelUnit(painter);
  painter.fillRect(rect, colours.background);
  const QFont font = GraphicsFont(style.font);
  const QFont titleFont = GraphicsFont(style.font, 1.2, true);
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  const double line = metrics.height();
  QRectF area = rect.adjusted(6 * u, 4 * u, -6 * u, -4 * u);

  if (!caption.empty()) {
    painter.setFont(titleFont);
    // The height is measured with the larger title font, so the text that follows starts below the
    // caption.
    const double h = QFontMetricsF(titleFont, painter.device()).height();
    painter.setPen(colours.text);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), h), Qt::AlignCenter, Q(caption));
    if (layout) layout->caption = QRectF(area.left(), area.top(), area.width(), h);
    area.setTop(area.top() + h + 2 * u);
    painter.setFont(font);
  }
  // The chart's title with σ and the centre.
  const int decimals = chart.base.decimals + 1;
  // A note follows μ₀ only when chart.targetGiven is set.
  std::string head = chart.title + "   μ₀ = " + FormatFixed(chart.centre, decimals) + (chart.targetGiven ? (Tr(chart.lang, " (цель)")) : "") +
                     "   σ = " + FormatFixed(chart.sigma, decimals + 1) + " (" + chart.sigmaText + ")";
  painter.setPen(colours.text);
  painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, Q(head));
  area.setTop(area.top() + line + 2 * u);

  // Room for the conclusion and the settings at the bottom, the labels on the left.
  const QRectF conclusionRect(area.left(), area.bottom() - 2 * line, area.width(), line);
  const QRectF settingsRect(area.left(), area.bottom() - line, area.width(), line);
  // The sample strings size the left column for value labels and the right column for the limit
  // labels.
  const double labelWidth = metrics.horizontalAdvance(QStringLiteral("-0000.0000")) + 4 * u;
  const double codeWidth = metrics.horizontalAdvance(QStringLiteral("UCL=0000.0000")) + 4 * u;
  // The plot's bottom ends up 3 lines plus 2u above the area's bottom, leaving room for the entry
  // numbers, the conclusion and the settings.
  QRectF plot(area.left() + labelWidth, area.top() + line / 2, area.width() - labelWidth - codeWidth,
              area.height() - 2 * line - line - 2 * u - line / 2);
  // When the plot is too small, only the caption and the heading are drawn and the layout's charts
  // are left as they were.
  if (plot.width() < 10 * u || plot.height() < 10 * u) {
    painter.restore();
    return;
  }
  const std::uint32_t count = static_cast<std::uint32_t>(chart.base.data.points.size());
  const EntryAxis entries(count, plot.left(), plot.width());
  const ValueScale values(chart.axisMin, chart.axisMax, plot.top(), plot.height());
  if (layout) {
    layout->upper = ChartLayout{};
    layout->upper.rect = area;
    layout->upper.plot = plot;
    layout->upper.entries = entries;
    layout->upper.values = values;
    layout->upper.unit = u;
    layout->upper.conclusion = conclusionRect;
    // The lower chart is cleared because this painter draws only one chart.
    layout->lower = ChartLayout{};
  }

  // Frame and value labels.
  painter.setPen(MakePen(painter, colours.frame, 1));
  painter.drawRect(plot);
  const double step = TickStep(values.Max() - values.Min());
  // The decimals follow the step: a step of 0.2 gives 1 decimal, a step of 10 gives 0.
  const int tickDecimals = std::max(0, -static_cast<int>(std::floor(std::log10(step))));
  painter.setPen(colours.text);
  // Starts at the first multiple of the step at or above the scale's minimum, and draws a grid
  // line and a label at each multiple.
  for (double v = std::ceil(values.Min() / step) * step; v <= values.Max(); v += step) {
    const double y = values.Y(v);
    painter.setPen(MakePen(painter, colours.grid, 1, Qt::DotLine));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(colours.text);
    painter.drawText(QRectF(area.left(), y - line / 2, labelWidth - 3 * u, line), Qt::AlignRight | Qt::AlignVCenter,
                     Q(FormatFixed(std::fabs(v) < step / 1e6 ? 0.0 : v, tickDecimals)));
  }
  // Entry numbers along the bottom: about ten of them.
  const std::uint32_t every = std::max<std::uint32_t>(1, (count + 9) / 10);
  for (std::uint32_t i = 1; i <= count; i += every) {
    painter.drawText(QRectF(entries.X(i) - 30 * u, plot.bottom() + 1 * u, 60 * u, line), Qt::AlignHCenter | Qt::AlignTop,
                     QString::number(i));
  }

  // Draws a full-width level line and puts its label, in the same colour, in the right-hand
  // column.
  const auto hline = [&](double v, const QColor& colour, Qt::PenStyle pen, const std::string& label) {
    const double y = values.Y(v);
    painter.setPen(MakePen(painter, colour, 1.5, pen));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(colour);
    painter.drawText(QRectF(plot.right() + 3 * u, y - line / 2, codeWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                     Q(label));
  };
  const auto marker = [&](QPointF at, const QColor& colour, double radius) {
    painter.setPen(MakePen(painter, colour, 1));
    painter.setBrush(colour);
    painter.drawEllipse(at, radius * u, radius * u);
    painter.setBrush(Qt::NoBrush);
  };
  // Markers shrink when there are more than 200 entries; a point beyond its limits gets 1.5 more,
  // scaled by u.
  const double dot = count > 200 ? 1.2 : 2.5;

  if (chart.kind == TimeWeightedKind::Ewma) {
    const EwmaResult& e = chart.ewma;
    hline(chart.centre, colours.centralLine, Qt::SolidLine, "CL=" + FormatFixed(chart.centre, decimals));
    // The exact limits widen step by step towards the steady ones: drawn as steps per entry.
    QPainterPath upper, lower;
    bool started = false;
    double lastUcl = 0, lastLcl = 0;
    // Both bounds keep the loop inside the entries and inside the computed points, whichever is
    // shorter.
    for (std::uint32_t i = 1; i <= count && i <= e.points.size(); ++i) {
      const EwmaPoint& p = e.points[i - 1];
      if (!p.plotted) continue;
      // Each plotted entry adds a flat step one entry wide, centred on it. The lineTo to the next
      // step's left edge draws the riser between levels. Unplotted entries are skipped, so the
      // path continues from the last step drawn.
      const double x0 = entries.X(i) - entries.Step() / 2, x1 = entries.X(i) + entries.Step() / 2;
      if (!started) {
        upper.moveTo(x0, values.Y(p.ucl));
        lower.moveTo(x0, values.Y(p.lcl));
        started = true;
      } else {
        upper.lineTo(x0, values.Y(p.ucl));
        lower.lineTo(x0, values.Y(p.lcl));
      }
      upper.lineTo(x1, values.Y(p.ucl));
      lower.lineTo(x1, values.Y(p.lcl));
      // The limits of the last plotted entry are the ones labelled at the right.
      lastUcl = p.ucl;
      lastLcl = p.lcl;
    }
    painter.setPen(MakePen(painter, colours.limits, 1.5, Qt::DashLine));
    painter.drawPath(upper);
    painter.drawPath(lower);
    // With no plotted entry the paths are empty and no limit labels are drawn.
    if (started) {
      painter.setPen(colours.limits);
      painter.drawText(QRectF(plot.right() + 3 * u, values.Y(lastUcl) - line / 2, codeWidth, line),
                       Qt::AlignLeft | Qt::AlignVCenter, Q("UCL=" + FormatFixed(lastUcl, decimals)));
      painter.drawText(QRectF(plot.right() + 3 * u, values.Y(lastLcl) - line / 2, codeWidth, line),
                       Qt::AlignLeft | Qt::AlignVCenter, Q("LCL=" + FormatFixed(lastLcl, decimals)));
    }
    QPolygonF series;
    for (std::uint32_t i = 1; i <= count && i <= e.points.size(); ++i) {
      if (e.points[i - 1].plotted) series << QPointF(entries.X(i), values.Y(e.points[i - 1].z));
    }
    painter.setPen(MakePen(painter, colours.series, 1.2));
    DrawPolyline(painter, series);
    // Markers follow the line so they cover it.
    for (std::uint32_t i = 1; i <= count && i <= e.points.size(); ++i) {
      const EwmaPoint& p = e.points[i - 1];
      if (!p.plotted) continue;
      const QPointF at(entries.X(i), values.Y(p.z));
      marker(at, p.beyond ? colours.beyond : colours.series, p.beyond ? dot + 1.5 : dot);
    }
  } else {
    const CusumResult& c = chart.cusum;
    // CUSUM is drawn around a zero line, with +H and −H as its limits.
    hline(0, colours.centralLine, Qt::SolidLine, "0");
    hline(c.h, colours.limits, Qt::DashLine, "H=" + FormatFixed(c.h, decimals));
    hline(-c.h, colours.limits, Qt::DashLine, "−H=" + FormatFixed(-c.h, decimals));
    QPolygonF up, down;
    for (std::uint32_t i = 1; i <= count && i <= c.points.size(); ++i) {
      const CusumPoint& p = c.points[i - 1];
      if (!p.plotted) continue;
      up << QPointF(entries.X(i), values.Y(p.upper));
      // C⁻ is negated so it runs below the zero line, mirroring C⁺ above it.
      down << QPointF(entries.X(i), values.Y(-p.lower));
    }
    painter.setPen(MakePen(painter, colours.series, 1.2));
    DrawPolyline(painter, up);
    // In monochrome the lower sum is dash-dotted so the two curves stay apart without colour.
    painter.setPen(MakePen(painter, colours.series, 1.2, style.monochrome ? Qt::DashDotLine : Qt::SolidLine));
    DrawPolyline(painter, down);
    for (std::uint32_t i = 1; i <= count && i <= c.points.size(); ++i) {
      const CusumPoint& p = c.points[i - 1];
      if (!p.plotted) continue;
      marker(QPointF(entries.X(i), values.Y(p.upper)), p.beyondUpper ? colours.beyond : colours.series,
             p.beyondUpper ? dot + 1.5 : dot);
      marker(QPointF(entries.X(i), values.Y(-p.lower)), p.beyondLower ? colours.beyond : colours.series,
             p.beyondLower ? dot + 1.5 : dot);
    }
    // Where each signalled shift began: a triangle on the axis under that entry.
    painter.setPen(MakePen(painter, colours.signal, 1));
    painter.setBrush(colours.signal);
    for (const CusumSignal& s : c.signals) {
      // shiftStart is 1-based; a signal that points outside the entries is skipped.
      if (s.shiftStart < 1 || s.shiftStart > count) continue;
      const double x = entries.X(s.shiftStart), y = plot.bottom();
      // The triangle's apex is 7u above the axis and its base is 8u wide on it.
      painter.drawPolygon(QPolygonF({QPointF(x, y - 7 * u), QPointF(x - 4 * u, y), QPointF(x + 4 * u, y)}));
    }
    painter.setBrush(Qt::NoBrush);
  }
  // Entries out of the analysis: a small cross on the axis.
  painter.setPen(MakePen(painter, colours.excluded, 1));
  for (std::uint32_t i = 1; i <= count; ++i) {
    // Every inactive entry of the point list is marked, whatever the statistic shows there.
    if (chart.base.data.points[i - 1].Active()) continue;
    const double x = entries.X(i), y = plot.bottom() - 3 * u;
    painter.drawLine(QPointF(x - 2 * u, y - 2 * u), QPointF(x + 2 * u, y + 2 * u));
    painter.drawLine(QPointF(x - 2 * u, y + 2 * u), QPointF(x + 2 * u, y - 2 * u));
  }
  // chosenPoint is 1-based; 0, the default, draws no marker line.
  if (chosenPoint >= 1 && chosenPoint <= count) {
    painter.setPen(MakePen(painter, colours.chosen, 1, Qt::DotLine));
    const double x = entries.X(chosenPoint);
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  }

  // The conclusion takes the good colour only when no point lies beyond the limits.
  const bool good = chart.BeyondCount() == 0;
  painter.setPen(good ? colours.good : colours.bad);
  painter.drawText(conclusionRect, Qt::AlignLeft | Qt::AlignVCenter, Q(TimeWeightedConclusion(chart)));
  painter.setPen(colours.text);
  painter.drawText(settingsRect, Qt::AlignLeft | Qt::AlignVCenter, Q(settings));
  painter.restore();
}

}  // namespace mv::render
