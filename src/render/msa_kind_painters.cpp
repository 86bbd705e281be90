/*
 * Paints the bias, linearity, calibre and attribute (hypothesis test) charts of a measurement
 * study from models that already hold every figure, text and range. Each of the four chart
 * painters saves the painter, clips to `area`, fills the background from MsaChartBackground and,
 * when the model carries an area text or lacks its data, draws only the title and that text before
 * restoring. Otherwise the heading and footer are cut from the top and bottom of the rectangle,
 * PlotRect reserves room for tick labels and captions, ticks and captions are drawn, and the
 * series are drawn clipped to the plot, with the frame last. Kit carries the painter, style,
 * palette, fonts and pixel unit through every helper, and Scale maps model values to pixels. The
 * bias chart hands its histogram to PaintHistograms and draws its lines over the plot and axis
 * that the returned layout reports.
 */
#include "render/msa_kind_painters.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "analysis/chart_plot.h"
#include "analysis/histogram_calc.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/bias_study.h"
#include "msa/grr_charts.h"
#include "msa/linearity_study.h"
#include "msa/msa_charts.h"
#include "render/histogram_painter.h"

namespace mv::render {
namespace {

// The length is passed explicitly, so the UTF-8 text need not end at a zero byte.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Unpacks 0xRRGGBB: 0x0030A0, for example, gives red 0, green 0x30 and blue 0xA0.
QColor Rgb(std::uint32_t rrggbb) { return QColor((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }
// The options keep colours as 0x00BBGGRR.
QColor Bgr(std::uint32_t bbggrr) { return QColor(bbggrr & 0xFF, (bbggrr >> 8) & 0xFF, (bbggrr >> 16) & 0xFF); }

// The operators' colours of every study chart, by index from 0.
QColor OperatorColour(int index) {
  // The GRR palette is numbered from 1, so index 0 asks for colour 1; the result is unpacked as
  // 0xRRGGBB, the same way as Rgb.
  const std::uint32_t rgb = msa::GrrOperatorColour(index + 1);
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// What every painter of this file works with.
struct Kit {
  QPainter& p;
  const PaintStyle& style;
  Palette pal;
  // The pixel unit from PixelUnit; every distance in this file is multiplied by it, so the drawing
  // keeps its proportions on screen, printer and picture devices.
  double u = 1;
  QFont font, small, bold, title;
  // Height of the base font on the painter's device, the unit for text rows, margins and caption
  // space.
  double line = 10;
  bool mono = false;

  // All four fonts derive from the style's font with a scale and weight, and the metrics are taken
  // against the painter's device so that measured text matches what is drawn at that resolution.
  Kit(QPainter& painter, const PaintStyle& s) : p(painter), style(s), pal(PaletteOf(s)), u(PixelUnit(painter)) {
    font = GraphicsFont(s.font);
    small = GraphicsFont(s.font, 0.9);
    bold = GraphicsFont(s.font, 1.0, true);
    title = GraphicsFont(s.font, 1.2, true);
    line = QFontMetricsF(font, p.device()).height();
    mono = s.monochrome;
  }
  // Measured with the device's metrics rather than the screen's, so label widths hold for printing
  // too.
  double Width(const QFont& f, const QString& text) const { return QFontMetricsF(f, p.device()).horizontalAdvance(text); }
  double Height(const QFont& f) const { return QFontMetricsF(f, p.device()).height(); }
  QPen Pen(const QColor& c, double w, Qt::PenStyle s = Qt::SolidLine) const { return MakePen(p, c, w, s); }
};

// A value range onto a pixel range; an empty, inverted or non-finite range becomes a usable one.
struct Scale {
  // The default maps 0..1 onto 0..1.
  double min = 0, max = 1, from = 0, to = 1;
  Scale() = default;
  Scale(double lo, double hi, double a, double b) : min(lo), max(hi), from(a), to(b) {
    // A NaN or infinite bound drops both bounds back to 0..1.
    if (!std::isfinite(min) || !std::isfinite(max)) {
      min = 0;
      max = 1;
    }
    // Equal or inverted bounds are widened by 1 on each side: min = max = 5 becomes 4..6 with 5 in
    // the middle, and min 3, max 2 becomes 2..3.
    if (!(max > min)) {
      min -= 1;
      max += 1;
    }
  }
  // Linear; `from` may exceed `to`, which is how y axes pass the plot's bottom first so that
  // larger values go up: with 0..10 onto 100..0, At(2.5) = 100 + 0.25 × (−100) = 75.
  double At(double v) const { return from + (v - min) / (max - min) * (to - from); }
};

// The title (and subtitle) centred at the top; the rest of the rectangle.
QRectF DrawHeading(Kit& k, const QRectF& r, const std::string& title, const std::string& subtitle = {}) {
  QRectF rest = r;
  // The title row is 1.4 title-font heights; the title is inset 4u on each side and elided at the
  // right to fit.
  const double th = k.Height(k.title) * 1.4;
  k.p.setFont(k.title);
  k.p.setPen(k.pal.text);
  const QRectF tr(r.left() + 4 * k.u, r.top(), r.width() - 8 * k.u, th);
  k.p.drawText(tr, Qt::AlignCenter, QFontMetricsF(k.title, k.p.device()).elidedText(Q(title), Qt::ElideRight, tr.width()));
  // The remaining rectangle starts under the title, and under a 1.2-line subtitle row only when a
  // subtitle is given.
  rest.setTop(tr.bottom());
  if (!subtitle.empty()) {
    const QRectF sr(r.left() + 4 * k.u, rest.top(), r.width() - 8 * k.u, k.line * 1.2);
    k.p.setFont(k.font);
    k.p.drawText(sr, Qt::AlignCenter, QFontMetricsF(k.font, k.p.device()).elidedText(Q(subtitle), Qt::ElideRight, sr.width()));
    rest.setTop(sr.bottom());
  }
  return rest;
}

// A line of the footer; its colour is ignored in monochrome, where DrawFooter uses the text
// colour.
struct FooterLine {
  std::string text;
  QColor colour;
  bool bold = false;
};

// Lines under the chart, wrapped to the width; at most 40 % of the height, the rest left out.
// The rectangle above them.
QRectF DrawFooter(Kit& k, const QRectF& r, const std::vector<FooterLine>& lines) {
  if (lines.empty()) return r;
  // Lines wrap to the width less 8u margins on each side, never below 10 pixels.
  const double width = std::max(10.0, r.width() - 16 * k.u);
  std::vector<double> heights;
  // The block starts with 6u of padding; a rectangle 200 high gives room = 80 for padding and
  // lines.
  double total = 6 * k.u;
  const double room = r.height() * 0.4;
  for (const FooterLine& l : lines) {
    const QFontMetricsF fm(l.bold ? k.bold : k.font, k.p.device());
    const double h = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, Q(l.text)).height();
    // Stops at the first line that does not fit, so every later line is left out too, even a
    // shorter one, and the order is kept.
    if (total + h > room) break;
    heights.push_back(h);
    total += h;
  }
  // The block ends at the rectangle's bottom: 4u of the padding lie above the first line and 2u
  // below the last.
  double y = r.bottom() - total + 4 * k.u;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    k.p.setFont(lines[i].bold ? k.bold : k.font);
    k.p.setPen(k.mono ? k.pal.text : lines[i].colour);
    k.p.drawText(QRectF(r.left() + 8 * k.u, y, width, heights[i]), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                 Q(lines[i].text));
    y += heights[i];
  }
  QRectF rest = r;
  // The chart above loses the whole block, padding included; with no lines `r` is returned
  // unchanged.
  rest.setBottom(r.bottom() - total);
  return rest;
}

// The chart that cannot be drawn: its title and the area's text.
void DrawAreaText(Kit& k, const QRectF& area, const std::string& title, const std::string& text) {
  const QRectF rest = DrawHeading(k, area, title);
  k.p.setFont(k.font);
  k.p.setPen(k.pal.text);
  // Inset 8u on each side, centred and word-wrapped in the space left under the title.
  k.p.drawText(rest.adjusted(8 * k.u, 0, -8 * k.u, 0), Qt::AlignCenter | Qt::TextWordWrap, Q(text));
}

struct Tick {
  double value = 0;
  QString label;
};

std::vector<Tick> RoundTicks(double min, double max, int count) {
  std::vector<Tick> ticks;
  // At least two ticks are asked for; ChooseValueTicks gives one decimals count for every value,
  // so all labels show the same number of digits.
  const ValueTicks t = ChooseValueTicks(min, max, std::max(2, count));
  for (const double v : t.values) ticks.push_back({v, Q(FormatFixed(v, t.decimals))});
  return ticks;
}

// The plot inside `r` with room for the value labels at the left and bottom and the captions.
QRectF PlotRect(Kit& k, const QRectF& r, const std::vector<Tick>& yTicks, bool yCaption, bool xCaption) {
  double labelW = 0;
  for (const Tick& t : yTicks) labelW = std::max(labelW, k.Width(k.small, t.label));
  // Left margin: the widest label, 10u for the 4u tick plus the 6u gap DrawYTicks leaves, and a
  // 1.3-line column for the rotated caption.
  const double left = labelW + 10 * k.u + (yCaption ? k.line * 1.3 : 0);
  // Bottom margin: 1.4 lines for the x labels, drawn 5u under the plot, and a 1.3-line caption row
  // when one is wanted.
  const double bottom = k.line * 1.4 + (xCaption ? k.line * 1.3 : 0);
  // The 0.6-line top margin leaves room for half the height of the topmost y label; the right
  // margin is 14u.
  QRectF plot = r.adjusted(left, k.line * 0.6, -14 * k.u, -bottom);
  // A plot squeezed below 10u keeps its top-left corner and gets 10u, or the whole of `r` when
  // that is smaller, and never under 1 pixel.
  if (plot.width() < 10 * k.u) plot.setWidth(std::max(1.0, std::min(10 * k.u, r.width())));
  if (plot.height() < 10 * k.u) plot.setHeight(std::max(1.0, std::min(10 * k.u, r.height())));
  return plot;
}

void DrawYTicks(Kit& k, const QRectF& plot, const Scale& y, const std::vector<Tick>& ticks, bool grid) {
  k.p.setFont(k.small);
  const double lh = k.Height(k.small);
  // Starts far below any pixel, so the first label in range is always drawn.
  double lastTop = 1e300;
  for (const Tick& t : ticks) {
    const double py = y.At(t.value);
    // Ticks more than half a pixel outside the plot get neither grid line, tick nor label.
    if (py < plot.top() - 0.5 || py > plot.bottom() + 0.5) continue;
    if (grid) {
      k.p.setPen(k.Pen(k.pal.grid, 1, Qt::DotLine));
      k.p.drawLine(QLineF(plot.left(), py, plot.right(), py));
    }
    k.p.setPen(k.Pen(k.pal.frame, 1));
    k.p.drawLine(QLineF(plot.left() - 4 * k.u, py, plot.left(), py));
    // A label is skipped when its lower edge would fall below the top of the last label drawn,
    // which thins labels walking up the plot; the tick mark is still drawn.
    if (py + lh / 2 > lastTop) continue;  // labels may not overlap; the ticks stay
    k.p.setPen(k.pal.text);
    // A 200u box right-aligned to end 6u left of the axis, vertically centred on the tick.
    k.p.drawText(QRectF(plot.left() - 200 * k.u, py - lh / 2, 200 * k.u - 6 * k.u, lh), Qt::AlignRight | Qt::AlignVCenter,
                 t.label);
    lastTop = py - lh / 2;
  }
}

void DrawXTicks(Kit& k, const QRectF& plot, const Scale& x, const std::vector<Tick>& ticks, bool grid) {
  k.p.setFont(k.small);
  const double lh = k.Height(k.small);
  double lastRight = -1e300;
  for (const Tick& t : ticks) {
    const double px = x.At(t.value);
    if (px < plot.left() - 0.5 || px > plot.right() + 0.5) continue;
    if (grid) {
      k.p.setPen(k.Pen(k.pal.grid, 1, Qt::DotLine));
      k.p.drawLine(QLineF(px, plot.top(), px, plot.bottom()));
    }
    k.p.setPen(k.Pen(k.pal.frame, 1));
    k.p.drawLine(QLineF(px, plot.bottom(), px, plot.bottom() + 4 * k.u));
    const double w = k.Width(k.small, t.label);
    // A label needs 6u of space after the right edge of the last label drawn; skipped labels keep
    // their ticks.
    if (px - w / 2 < lastRight + 6 * k.u) continue;
    k.p.setPen(k.pal.text);
    // Centred under the tick and 5u below the plot, widened by u on each side so the text is not
    // cut.
    k.p.drawText(QRectF(px - w / 2 - k.u, plot.bottom() + 5 * k.u, w + 2 * k.u, lh), Qt::AlignCenter, t.label);
    lastRight = px + w / 2;
  }
}

void DrawCaptions(Kit& k, const QRectF& r, const QRectF& plot, const std::string& xCaption, const std::string& yCaption) {
  k.p.setFont(k.font);
  k.p.setPen(k.pal.text);
  if (!xCaption.empty()) {
    // The x caption sits under the tick-label row, at the 1.4 lines PlotRect reserved, elided to
    // the plot's width.
    const QRectF xr(plot.left(), plot.bottom() + k.line * 1.4, plot.width(), k.line * 1.2);
    k.p.drawText(xr, Qt::AlignCenter, QFontMetricsF(k.font, k.p.device()).elidedText(Q(xCaption), Qt::ElideRight, xr.width()));
  }
  if (!yCaption.empty()) {
    // Rotating −90° about a point at the left of `r` and at the plot's vertical centre turns local
    // x upward and local y rightward, so the 1.2-line box fills the caption column; save and
    // restore undo the transform.
    k.p.save();
    k.p.translate(r.left() + k.line * 0.2, plot.center().y());
    k.p.rotate(-90);
    const double w = plot.height();
    k.p.drawText(QRectF(-w / 2, 0, w, k.line * 1.2), Qt::AlignCenter,
                 QFontMetricsF(k.font, k.p.device()).elidedText(Q(yCaption), Qt::ElideRight, w));
    k.p.restore();
  }
}

// A small text on a white ground, kept inside `bounds`.
void Label(Kit& k, QPointF at, const QString& text, const QColor& colour, const QRectF& bounds,
           Qt::Alignment align = Qt::AlignLeft) {
  // Padded by 2u on each side of the text.
  const double w = k.Width(k.small, text) + 4 * k.u;
  const double h = k.Height(k.small);
  // Right alignment makes `at` the label's right end and HCenter its middle; any other alignment
  // makes it the left end.
  double x = align == Qt::AlignRight ? at.x() - w : align == Qt::AlignHCenter ? at.x() - w / 2 : at.x();
  // The max keeps the range valid when the label is wider than `bounds`; it then starts at the
  // left bound. Vertically the label is centred on `at` and clamped the same way.
  x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() - w));
  const double y = std::clamp(at.y() - h / 2, bounds.top(), std::max(bounds.top(), bounds.bottom() - h));
  const QRectF box(x, y, w, h);
  // A nearly opaque white ground (alpha 220) keeps the text readable over lines and bars.
  k.p.fillRect(box, QColor(255, 255, 255, 220));
  k.p.setFont(k.small);
  k.p.setPen(k.mono ? k.pal.text : colour);
  k.p.drawText(box, Qt::AlignCenter, text);
}

// Figures a file may hold as NaN or infinities are left out of the drawing.
bool Finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }
bool Finite(const QLineF& l) { return Finite(l.p1()) && Finite(l.p2()); }
// An empty polygon counts as finite, as all_of holds for no points.
bool Finite(const QPolygonF& poly) { return std::all_of(poly.begin(), poly.end(), [](QPointF p) { return Finite(p); }); }
// Draws with the painter's current pen; a line with any NaN or infinite coordinate is skipped.
void DrawLine(Kit& k, const QLineF& l) {
  if (Finite(l)) k.p.drawLine(l);
}

// A circle of radius r or a square of side 2r centred on `c`; an open marker is filled white so
// lines under it do not show, and the brush is reset so later shapes stay unfilled.
void Marker(Kit& k, QPointF c, double r, bool filled, bool square, const QColor& colour, double width = 1.5) {
  if (!Finite(c)) return;
  k.p.setPen(k.Pen(colour, width));
  k.p.setBrush(filled ? QBrush(colour) : QBrush(Qt::white));
  if (square) {
    k.p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
  } else {
    k.p.drawEllipse(c, r, r);
  }
  k.p.setBrush(Qt::NoBrush);
}

// ---------------------------------------------------------------- bias

// The labels of the vertical lines in the band above the plot: centred on their lines, pushed
// apart to the right, then back from the right edge.
void BandLabels(Kit& k, std::vector<std::pair<double, std::pair<QString, QColor>>> labels, double y,
                const QRectF& bounds) {
  // The labels are taken by value, so sorting by x changes only this copy.
  std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<double> lefts, widths;
  for (const auto& l : labels) {
    widths.push_back(k.Width(k.small, l.second.first) + 4 * k.u);
    lefts.push_back(l.first - widths.back() / 2);
  }
  // Forward pass: each label starts at least 4u after the previous one ends. Two 40-wide labels at
  // x = 100 (u = 1) have lefts 80 and 80; the second moves to 124.
  for (std::size_t i = 1; i < labels.size(); ++i) lefts[i] = std::max(lefts[i], lefts[i - 1] + widths[i - 1] + 4 * k.u);
  double limit = bounds.right();
  // Backward pass from the right bound: with bounds.right = 150 the second label moves to 110, the
  // limit becomes 106, and the first moves to 66, keeping the 4u gap.
  for (std::size_t i = labels.size(); i-- > 0;) {
    lefts[i] = std::min(lefts[i], limit - widths[i]);
    limit = lefts[i] - 4 * k.u;
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The left bound wins over both passes, and Label clamps the box inside `bounds` once more.
    Label(k, QPointF(std::max(lefts[i], bounds.left()), y), labels[i].second.first, labels[i].second.second, bounds);
  }
}

// The keys of the linearity chart in one row under the subtitle; the rest of the rectangle.
QRectF LinearityLegend(Kit& k, const QRectF& r, Lang lang) {
  const double h = k.line * 1.3;
  // The legend is drawn only when the rectangle is at least six rows of 1.3 lines high; otherwise
  // `r` comes back unchanged.
  if (r.height() < h * 6) return r;
  const QColor blue = k.mono ? k.pal.text : Rgb(msa::kLinearityLineColour);
  const QColor fill = k.mono ? QColor(0xE6, 0xE6, 0xE6) : Rgb(msa::kLinearityBandFill);
  const QString texts[] = {QString::fromUtf8(Tr(lang, "смещение образца в интервале")),
                           QString::fromUtf8(Tr(lang, "вне интервала")),
                           QString::fromUtf8(Tr(lang, "отдельные отклонения")),
                           QString::fromUtf8(Tr(lang, "линия регрессии")),
                           QString::fromUtf8(Tr(lang, "доверительный интервал (95%)"))};
  const double key = 16 * k.u, gap = 14 * k.u;
  double total = 0;
  // Each key takes its symbol, a 4u gap, its text and a 14u gap; a row wider than `r` is not drawn
  // at all.
  for (const QString& t : texts) total += key + 4 * k.u + k.Width(k.small, t) + gap;
  double x = r.center().x() - (total - gap) / 2;
  if (x < r.left()) return r;
  const double cy = r.top() + h / 2;
  k.p.setFont(k.small);
  // The five keys follow the texts and repeat how PaintLinearityChart draws each item: filled
  // circle in band, open square out of band, deviation dot, regression line and band.
  for (int i = 0; i < 5; ++i) {
    const QPointF c(x + key / 2, cy);
    switch (i) {
      case 0: Marker(k, c, 4 * k.u, true, false, k.mono ? k.pal.text : QColor(0x00, 0x30, 0xA0)); break;
      case 1: Marker(k, c, 4 * k.u, false, true, k.mono ? k.pal.text : k.pal.bad, 2); break;
      case 2:
        k.p.setPen(Qt::NoPen);
        k.p.setBrush(k.mono ? k.pal.text : QColor(0x50, 0x50, 0x50));
        k.p.drawEllipse(c, 1.8 * k.u, 1.8 * k.u);
        k.p.setBrush(Qt::NoBrush);
        break;
      case 3:
        k.p.setPen(k.Pen(blue, 2.2));
        k.p.drawLine(QLineF(x, cy, x + key, cy));
        break;
      default:
        k.p.setPen(k.Pen(blue, 1));
        k.p.setBrush(fill);
        k.p.drawRect(QRectF(x, cy - 5 * k.u, key, 10 * k.u));
        k.p.setBrush(Qt::NoBrush);
    }
    k.p.setPen(k.pal.text);
    const double w = k.Width(k.small, texts[i]);
    k.p.drawText(QRectF(x + key + 4 * k.u, r.top(), w + 2 * k.u, h), Qt::AlignLeft | Qt::AlignVCenter, texts[i]);
    x += key + 4 * k.u + w + gap;
  }
  QRectF rest = r;
  rest.setTop(r.top() + h);
  return rest;
}

}  // namespace

QColor MsaChartBackground(const msa::MsaChartOptions& options, const PaintStyle& style) {
  // The coloured background appears only on screen, in colour and with the option flag set; any
  // other case gets the palette's background.
  if (style.screen && !style.monochrome && options.Flag(msa::MsaFlag::ColouredBackground)) return QColor(255, 251, 240);
  return PaletteOf(style).background;
}

void PaintBiasChart(QPainter& painter, const QRectF& area, const msa::BiasChart& chart,
                    const msa::MsaChartOptions& options, const PaintStyle& style) {
  painter.save();
  // Intersecting with the existing clip keeps every mark inside `area`; the matching restore
  // removes it.
  painter.setClipRect(area, Qt::IntersectClip);
  Kit k(painter, style);
  const QColor background = MsaChartBackground(options, style);
  painter.fillRect(area, background);
  // A missing histogram without area text shows the study's general no-chart text.
  if (!chart.areaText.empty() || !chart.histogram.computed) {
    DrawAreaText(k, area, chart.title,
                 chart.areaText.empty() ? std::string(msa::MsaNoChartText(chart.lang)) : chart.areaText);
    painter.restore();
    return;
  }
  // The bias histogram is wrapped in a THisto so the common histogram painter draws bars, axes and
  // an optional box plot.
  THisto histo;
  histo.loaded = true;
  histo.histogram = chart.histogram;
  // Clamped to 0..10 before narrowing, so the decimals fit the 8-bit field.
  histo.data.decimals = static_cast<std::uint8_t>(std::clamp(chart.decimals, 0, 10));
  histo.data.unit = chart.units;
  HistogramDrawing drawing;
  drawing.histo = &histo;
  drawing.title = chart.title;
  if (chart.look.boxPlot) drawing.boxPlotTitle = Tr(chart.lang, "Усатая диаграмма");
  HistogramPaintOptions look;
  look.lang = chart.lang;
  look.histogram = chart.look;
  look.style = style;
  look.background = background;
  // The span is the chart's x range, so the axis the layout returns also places the vertical lines
  // below.
  look.span = HistogramRange{chart.x.min, chart.x.max};
  // The options keep column colours as 0x00BBGGRR, hence Bgr.
  for (const std::uint32_t c : chart.columnColours) look.barColours.push_back(Bgr(c));
  HistogramsLayout layout;
  // One drawing; the layout receives the plot rectangle and axis of what was drawn.
  PaintHistograms(painter, area, std::span<const HistogramDrawing>(&drawing, 1), look, {}, &layout);
  // When the histogram was not drawn, no lines or labels are added over it.
  if (layout.histograms.empty() || !layout.histograms[0].drawn) {
    painter.restore();
    return;
  }
  const HistogramLayout& h = layout.histograms[0];
  const QRectF plot = h.plot;
  const HistogramAxis& axis = h.axis;
  const QColor blue = k.mono ? k.pal.text : QColor(0x00, 0x30, 0xD0);
  const QColor green = k.mono ? k.pal.text : QColor(0x00, 0x90, 0x00);
  const QColor red = k.mono ? QColor(0x70, 0x70, 0x70) : QColor(0xD0, 0x00, 0x00);
  std::vector<std::pair<double, std::pair<QString, QColor>>> labels;
  // Skips a limit that does not exist, is not finite or falls more than half a pixel outside the
  // plot; drawn ones also record their x and name for the label row.
  const auto vertical = [&](const msa::KindChartLimit& l, const QColor& colour, Qt::PenStyle pen) {
    if (!l.exists || !std::isfinite(l.value)) return;
    const double x = axis.X(l.value);
    if (x < plot.left() - 0.5 || x > plot.right() + 0.5) return;
    painter.setPen(k.Pen(colour, 2, pen));
    painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
    labels.push_back({x, {Q(l.name), colour}});
  };
  // Tolerance limits come first, then reference and mean, so the mean is drawn over the others.
  if (chart.toleranceShown) {
    vertical(chart.lsl, red, Qt::DashLine);
    vertical(chart.usl, red, Qt::DashLine);
  }
  vertical(chart.reference, blue, Qt::SolidLine);
  vertical(chart.mean, green, k.mono ? Qt::DashDotLine : Qt::SolidLine);
  // The label row sits 0.7 small-line heights above the plot and may spread over the whole area.
  BandLabels(k, labels, plot.top() - k.Height(k.small) * 0.7, QRectF(area.left(), area.top(), area.width(), area.height()));

  // The bias between the two lines: an arrow from the reference to the mean with its text.
  const double xr = axis.X(chart.reference.value), xm = axis.X(chart.mean.value);
  // The arrow runs 1.6 lines below the plot's top; it is drawn even when both lines coincide, as a
  // zero-length line.
  const double ya = plot.top() + k.line * 1.6;
  painter.setPen(k.Pen(k.pal.text, 1.2));
  painter.drawLine(QLineF(xr, ya, xm, ya));
  // The head is drawn only when the lines are more than 8u apart; `dir` points it at the mean, on
  // either side of the reference.
  if (std::fabs(xm - xr) > 8 * k.u) {
    const double dir = xm > xr ? 1 : -1;
    const double s = 5 * k.u;
    const QPointF head[] = {QPointF(xm, ya), QPointF(xm - dir * s, ya - s / 2), QPointF(xm - dir * s, ya + s / 2)};
    painter.setBrush(k.pal.text);
    painter.drawPolygon(head, 3);
    painter.setBrush(Qt::NoBrush);
  }
  const QString biasText = Q(chart.biasText);
  const double tw = k.Width(k.small, biasText) + 4 * k.u;
  // Between the lines when it fits there, else beside the right one.
  const double mid = (xr + xm) / 2;
  // With xr = 100, xm = 160 and a 50-wide text, the label is centred at 130; with a 70-wide text
  // it goes left-aligned at 164.
  const bool fits = std::fabs(xm - xr) > tw;
  Label(k, QPointF(fits ? mid : std::max(xr, xm) + 4 * k.u, ya - k.line * 0.75), biasText, k.pal.text, plot,
        fits ? Qt::AlignHCenter : Qt::AlignLeft);

  if (chart.meanInterval) {
    // The 95 % interval of the mean: a bar with end ticks under the arrow.
    const double yi = ya + k.line * 1.1;
    // Both ends are clamped into the plot, so an interval wider than the axis still shows its end
    // ticks at the plot's edges.
    const double x1 = std::clamp(axis.X(chart.intervalLow), plot.left(), plot.right());
    const double x2 = std::clamp(axis.X(chart.intervalHigh), plot.left(), plot.right());
    painter.setPen(k.Pen(green, 2));
    painter.drawLine(QLineF(x1, yi, x2, yi));
    painter.drawLine(QLineF(x1, yi - 4 * k.u, x1, yi + 4 * k.u));
    painter.drawLine(QLineF(x2, yi - 4 * k.u, x2, yi + 4 * k.u));
    Label(k, QPointF(x2 + 4 * k.u, yi), QStringLiteral("95%"), green, plot);
  }
  painter.restore();
}

// ---------------------------------------------------------------- linearity

void PaintLinearityChart(QPainter& painter, const QRectF& area, const msa::LinearityChart& chart,
                         const msa::MsaChartOptions& options, const PaintStyle& style) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  Kit k(painter, style);
  painter.fillRect(area, MsaChartBackground(options, style));
  // A chart without parts and without area text shows the linearity no-data text.
  if (!chart.areaText.empty() || chart.parts.empty()) {
    DrawAreaText(k, area, chart.title,
                 !chart.areaText.empty()     ? chart.areaText
                 : std::string(Tr(chart.lang, {msa::kLinearityNoData, "chart"})));
    painter.restore();
    return;
  }
  QRectF rest = DrawHeading(k, area, chart.title, chart.subtitle);
  rest = LinearityLegend(k, rest, chart.lang);
  std::vector<FooterLine> footer;
  // Every conclusion line takes the good colour when the band holds zero and the bad colour
  // otherwise.
  const QColor verdict = chart.bandHoldsZero ? k.pal.good : k.pal.bad;
  for (const std::string& l : chart.conclusion) footer.push_back({l, verdict, false});
  rest = DrawFooter(k, rest, footer);
  // A further 4u left margin for the rotated caption.
  rest.adjust(4 * k.u, 0, 0, 0);

  const QRectF probe = rest;
  // One tick per 2.2 lines of the height before PlotRect: 330 high with 15-pixel lines gives 10
  // ticks.
  std::vector<Tick> yTicks = RoundTicks(chart.y.min, chart.y.max, static_cast<int>(probe.height() / (k.line * 2.2)));
  const QRectF plot = PlotRect(k, rest, yTicks, true, true);
  painter.fillRect(plot, Qt::white);
  const Scale x(chart.x.min, chart.x.max, plot.left(), plot.right());
  // The range spans the plot less a few pixels, so that marks on its ends stay whole.
  const Scale y(chart.y.min, chart.y.max, plot.bottom() - 6 * k.u, plot.top() + 6 * k.u);
  DrawYTicks(k, plot, y, yTicks, true);
  std::vector<Tick> xTicks;
  // X ticks stand only at the parts' reference values, labelled with each part's label, without
  // grid lines.
  for (const msa::LinearityChartPart& p : chart.parts) xTicks.push_back({p.reference, Q(p.label)});
  DrawXTicks(k, plot, x, xTicks, false);
  DrawCaptions(k, rest, plot, chart.x.caption, chart.y.caption);

  // Series are clipped to the plot and antialiased; the inner restore comes before the frame, so
  // the frame is neither clipped nor antialiased.
  painter.save();
  painter.setClipRect(plot, Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor fill = k.mono ? QColor(0xE6, 0xE6, 0xE6) : Rgb(msa::kLinearityBandFill);
  const QColor blue = k.mono ? k.pal.text : Rgb(msa::kLinearityLineColour);
  // Each band polygon is filled without an outline, and one with any non-finite point is skipped
  // whole.
  for (const auto& poly : chart.band) {
    QPolygonF q;
    for (const msa::KindChartPoint& pt : poly) q << QPointF(x.At(pt.x), y.At(pt.y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    if (Finite(q)) painter.drawPolygon(q);
  }
  painter.setBrush(Qt::NoBrush);
  QPolygonF low, high;
  // The band's lower and upper edges are traced through the parts in their order in the model.
  for (const msa::LinearityChartPart& p : chart.parts) {
    low << QPointF(x.At(p.reference), y.At(p.bandLow));
    high << QPointF(x.At(p.reference), y.At(p.bandHigh));
  }
  painter.setPen(k.Pen(blue, 1.2, k.mono ? Qt::DashLine : Qt::SolidLine));
  if (Finite(low)) painter.drawPolyline(low);
  if (Finite(high)) painter.drawPolyline(high);
  // A dash-dot line at zero bias, in the frame colour.
  if (chart.zeroLine) {
    painter.setPen(k.Pen(k.pal.frame, 1.2, Qt::DashDotLine));
    painter.drawLine(QLineF(plot.left(), y.At(0), plot.right(), y.At(0)));
  }
  painter.setPen(k.Pen(blue, 2.2));
  // The regression line is a single segment between the model's two end points.
  DrawLine(k, QLineF(x.At(chart.lineFrom.x), y.At(chart.lineFrom.y), x.At(chart.lineTo.x), y.At(chart.lineTo.y)));
  const QColor dots = k.mono ? k.pal.text : QColor(0x50, 0x50, 0x50);
  for (const msa::LinearityChartPart& p : chart.parts) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(dots);
    // Each single deviation is a small dot at its part's reference value.
    for (const double d : p.deviations) {
      const QPointF at(x.At(p.reference), y.At(d));
      if (Finite(at)) painter.drawEllipse(at, 1.8 * k.u, 1.8 * k.u);
    }
  }
  painter.setBrush(Qt::NoBrush);
  // The part biases: a filled circle inside the band, an open square outside.
  const QColor inBand = k.mono ? k.pal.text : QColor(0x00, 0x30, 0xA0);
  const QColor outBand = k.mono ? k.pal.text : k.pal.bad;
  // The part biases come last so they lie over the band, the lines and the dots.
  for (const msa::LinearityChartPart& p : chart.parts) {
    const QPointF c(x.At(p.reference), y.At(p.bias));
    if (p.biasInBand) {
      Marker(k, c, 4.5 * k.u, true, false, inBand);
    } else {
      Marker(k, c, 4.5 * k.u, false, true, outBand, 2);
    }
  }
  painter.restore();
  painter.setPen(k.Pen(k.pal.frame, 1));
  painter.drawRect(plot);
  painter.restore();
}

// ---------------------------------------------------------------- calibre

void PaintCalibreChart(QPainter& painter, const QRectF& area, const msa::CalibreChart& chart,
                       const msa::MsaChartOptions& options, const PaintStyle& style) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  Kit k(painter, style);
  painter.fillRect(area, MsaChartBackground(options, style));
  // A chart without sides shows only its area text.
  if (!chart.areaText.empty() || chart.sides.empty()) {
    DrawAreaText(k, area, chart.title, chart.areaText);
    painter.restore();
    return;
  }
  QRectF rest = DrawHeading(k, area, chart.title);
  std::vector<FooterLine> footer;
  // Every conclusion line takes one colour, good when the result is favourable.
  for (const std::string& l : chart.conclusion) footer.push_back({l, chart.favourable ? k.pal.good : k.pal.bad, false});
  rest = DrawFooter(k, rest, footer);
  rest.adjust(4 * k.u, 0, 0, 0);

  std::vector<Tick> yTicks;
  // The y axis is in z units: each tick stands at CalibreScaleZ of a mark and is labelled with the
  // mark itself, trimmed to 4 decimals.
  for (const double p : msa::CalibreScaleMarks()) yTicks.push_back({msa::CalibreScaleZ(p), Q(FormatTrimmed(p, 4))});
  const QRectF plot = PlotRect(k, rest, yTicks, true, true);
  painter.fillRect(plot, Qt::white);
  const Scale x(chart.x.min, chart.x.max, plot.left(), plot.right());
  const Scale y(chart.y.min, chart.y.max, plot.bottom() - 6 * k.u, plot.top() + 6 * k.u);
  // Tick count from the plot's width over 1.6 widths of a sample label: 600 wide with a 50-wide
  // sample gives int(7.5) = 7 ticks asked for.
  const std::vector<Tick> xTicks = RoundTicks(x.min, x.max, static_cast<int>(plot.width() / (k.Width(k.small, QStringLiteral("-0.00000")) * 1.6)));
  // The paper's rulings are drawn before the grid and ticks, so those lie on top.
  if (chart.paper) {
    // The rulings of the probability paper, lighter than the grid.
    painter.setPen(k.Pen(k.mono ? QColor(0xD8, 0xD8, 0xD8) : QColor(0xC8, 0xDC, 0xF0), 1));
    for (const double p : msa::CalibrePaperRulings()) {
      const double py = y.At(msa::CalibreScaleZ(p));
      painter.drawLine(QLineF(plot.left(), py, plot.right(), py));
    }
  }
  DrawYTicks(k, plot, y, yTicks, chart.grid);
  DrawXTicks(k, plot, x, xTicks, chart.grid);
  DrawCaptions(k, rest, plot, chart.x.caption, chart.y.caption);

  painter.save();
  painter.setClipRect(plot, Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor red = k.mono ? QColor(0x60, 0x60, 0x60) : QColor(0xD0, 0x00, 0x00);
  for (std::size_t i = 0; i < chart.sides.size(); ++i) {
    const msa::CalibreChartSide& s = chart.sides[i];
    // Side number 2 is the upper side: its own colour, square markers, a lower limit label, marks
    // labelled below and a figures box at the right.
    const bool upper = s.sideNo == 2;
    const QColor colour = k.mono ? k.pal.text : upper ? QColor(0xB0, 0x50, 0x00) : QColor(0x1F, 0x4E, 0xB4);
    const double lx = x.At(s.limit.value);
    painter.setPen(k.Pen(red, 2, Qt::DashLine));
    DrawLine(k, QLineF(lx, plot.top(), lx, plot.bottom()));
    // The two limit labels sit at different heights, 1.8 and 0.7 lines, so labels of close limits
    // do not share a row.
    Label(k, QPointF(lx, plot.top() + k.line * (upper ? 1.8 : 0.7)), Q(s.limit.name), red, plot, Qt::AlignHCenter);
    // The fitted line is drawn only when the curve has exactly two points.
    if (s.curve.size() == 2) {
      painter.setPen(k.Pen(colour, 2, upper && k.mono ? Qt::DashLine : Qt::SolidLine));
      DrawLine(k, QLineF(x.At(s.curve[0].x), y.At(s.curve[0].y), x.At(s.curve[1].x), y.At(s.curve[1].y)));
    }
    for (const msa::CalibreChartPoint& p : s.points) {
      // Points at the ends are drawn open, all others filled.
      Marker(k, QPointF(x.At(p.reference), y.At(p.z)), 4 * k.u, !p.atEnd, upper, colour);
    }
    // Each mark gets dotted guides down to the x axis and across to the y axis, a cross and its
    // size and label, placed below the mark for the upper side and above it for the lower.
    for (const msa::CalibreChartMark& m : s.marks) {
      const QPointF at(x.At(m.size), y.At(m.z));
      if (!Finite(at)) continue;
      painter.setPen(k.Pen(colour, 1, Qt::DotLine));
      painter.drawLine(QLineF(at.x(), at.y(), at.x(), plot.bottom()));
      painter.drawLine(QLineF(plot.left(), at.y(), at.x(), at.y()));
      painter.setPen(k.Pen(colour, 1.5));
      painter.drawLine(QLineF(at.x() - 5 * k.u, at.y() - 5 * k.u, at.x() + 5 * k.u, at.y() + 5 * k.u));
      painter.drawLine(QLineF(at.x() - 5 * k.u, at.y() + 5 * k.u, at.x() + 5 * k.u, at.y() - 5 * k.u));
      Label(k, QPointF(at.x() + 7 * k.u, at.y() + (upper ? k.line * 0.6 : -k.line * 0.6)),
            Q(m.sizeText) + QStringLiteral(" ") + Q(m.label), colour, plot);
    }
  }
  painter.restore();
  // The frame is drawn after the clip is restored, so it is not cut by it.
  painter.setPen(k.Pen(k.pal.frame, 1));
  painter.drawRect(plot);

  // The figures of each side in a box at the plot's upper left (lower side) or lower right (upper).
  for (const msa::CalibreChartSide& s : chart.sides) {
    if (s.biasText.empty()) continue;
    const bool upper = s.sideNo == 2;
    const QColor colour = k.mono ? k.pal.text : upper ? QColor(0xB0, 0x50, 0x00) : QColor(0x1F, 0x4E, 0xB4);
    const QString t1 = Q(s.limit.name) + QStringLiteral(": ") + Q(s.biasText);
    const QString t2 = Q(s.evText);
    const double w = std::max(k.Width(k.font, t1), k.Width(k.font, t2)) + 12 * k.u;
    // Two text lines with 8u of padding; the width fits the longer line plus 12u.
    const double h = k.line * 2 + 8 * k.u;
    // Each side's curve leaves the upper corner on its far side free.
    const QRectF box = upper ? QRectF(plot.right() - w - 8 * k.u, plot.top() + 8 * k.u, w, h)
                             : QRectF(plot.left() + 8 * k.u, plot.top() + 8 * k.u, w, h);
    painter.setPen(k.Pen(colour, 1));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(k.font);
    painter.setPen(colour);
    painter.drawText(box.adjusted(6 * k.u, 4 * k.u, -4 * k.u, -4 * k.u), Qt::AlignLeft | Qt::AlignTop,
                     t1 + QStringLiteral("\n") + t2);
  }
  painter.restore();
}

// ---------------------------------------------------------------- hypothesis test

namespace {

// Classes 1 to 3 get their own fill, any other class grey; in monochrome classes 2 and 3 are dot
// patterns and the rest white.
QBrush ClassBrush(const Kit& k, int cls) {
  if (k.mono) {
    if (cls == 2) return QBrush(QColor(0x80, 0x80, 0x80), Qt::Dense5Pattern);
    if (cls == 3) return QBrush(QColor(0x40, 0x40, 0x40), Qt::Dense3Pattern);
    return QBrush(Qt::white);
  }
  if (cls == 1) return QBrush(QColor(0xA8, 0xDC, 0xA8));
  if (cls == 2) return QBrush(QColor(0xFF, 0xE4, 0x70));
  if (cls == 3) return QBrush(QColor(0xF4, 0x9C, 0xB0));
  return QBrush(QColor(0xD0, 0xD0, 0xD0));
}

struct BarSlot {
  // Points into the chart model, which must outlive the panel's drawing.
  const msa::AttributeBar* bar = nullptr;
  QString label;
  QColor labelColour;
  // With an interval the bar gets whiskers and its figures go under the group name; without one
  // its value is written above the bar.
  bool interval = true;
  bool hatched = false;  // the second bar of a pair (false alarms), or the system bar
};

// One panel of bars with its scale, levels and labels inside `r`.
void BarPanel(Kit& k, const QRectF& r, const QString& caption, const msa::KindChartAxis& axis, bool broken,
              const std::vector<std::vector<BarSlot>>& groups, const std::vector<std::pair<double, QString>>& levels) {
  k.p.setFont(k.bold);
  k.p.setPen(k.pal.text);
  // The caption takes a bold 1.3-line row at the top and is elided to the width.
  const QRectF cap(r.left(), r.top(), r.width(), k.line * 1.3);
  k.p.drawText(cap, Qt::AlignCenter, QFontMetricsF(k.bold, k.p.device()).elidedText(caption, Qt::ElideRight, cap.width()));
  QRectF body = r;
  body.setTop(cap.bottom());
  // Ticks are counted from the body's height, one per 2.2 lines.
  const std::vector<Tick> ticks = RoundTicks(axis.min, axis.max, static_cast<int>(body.height() / (k.line * 2.2)));
  QRectF plot = PlotRect(k, body, ticks, false, false);
  // Narrows the plot so the level labels fit at its right: PlotRect already left 14u, so the width
  // of "100%" less 6u more.
  plot.setRight(plot.right() - k.Width(k.small, QStringLiteral("100%")) + 6 * k.u);  // the level labels
  plot.setBottom(plot.bottom() - k.line * 2.2);  // up to three label lines under the bars
  // Too small a plot leaves only the caption.
  if (plot.height() < 10 * k.u || plot.width() < 10 * k.u) return;
  k.p.fillRect(plot, Qt::white);
  // Unlike the other charts, the axis spans the full plot height with no inset.
  const Scale y(axis.min, axis.max, plot.bottom(), plot.top());
  DrawYTicks(k, plot, y, ticks, true);
  k.p.save();
  // The clip reaches one line above the plot; lines for levels outside the axis are skipped.
  k.p.setClipRect(plot.adjusted(0, -k.line, 0, 0), Qt::IntersectClip);
  for (const auto& [v, text] : levels) {
    const double py = y.At(v);
    if (py < plot.top() || py > plot.bottom()) continue;
    k.p.setPen(k.Pen(k.mono ? k.pal.text : QColor(0x60, 0x60, 0x60), 1.2, Qt::DashLine));
    k.p.drawLine(QLineF(plot.left(), py, plot.right(), py));
  }
  k.p.restore();
  // Level labels go in the margin right of the plot, level with their lines.
  for (const auto& [v, text] : levels) {
    const double py = y.At(v);
    if (py < plot.top() || py > plot.bottom()) continue;
    k.p.setFont(k.small);
    k.p.setPen(k.pal.text);
    k.p.drawText(QRectF(plot.right() + 3 * k.u, py - k.line / 2, r.right() - plot.right() - 3 * k.u, k.line),
                 Qt::AlignLeft | Qt::AlignVCenter, text);
  }
  std::size_t slots = 0;
  for (const auto& g : groups) slots += g.size();
  const double gap = 0.6;  // of a bar's width between groups
  // Bars plus a 0.6-bar gap before each group and after the last: three single-bar groups give 3 +
  // 0.6 × 4 = 5.4 units, so a 540 wide plot has 100-wide slots, the first starting 60 in.
  const double units = static_cast<double>(slots) + gap * static_cast<double>(groups.size() + 1);
  const double bw = plot.width() / std::max(1.0, units);
  double x = plot.left() + gap * bw;
  k.p.save();
  // The clip is widened so the values above the bars and the names below the plot are not cut.
  k.p.setClipRect(plot.adjusted(-2 * k.u, -k.line * 1.2, 2 * k.u, k.line * 3.4), Qt::IntersectClip);
  for (const auto& g : groups) {
    const double groupLeft = x;
    for (const BarSlot& s : g) {
      const msa::AttributeBar& b = *s.bar;
      // Values outside the axis are clamped, so a bar never leaves the plot.
      const double top = y.At(std::clamp(b.value, y.min, y.max));
      // The bar takes the middle 84 % of its slot.
      const QRectF bar(x + bw * 0.08, top, bw * 0.84, plot.bottom() - top);
      k.p.setPen(k.Pen(k.mono ? k.pal.text : QColor(0x40, 0x40, 0x40), 1));
      k.p.setBrush(ClassBrush(k, b.cls));
      k.p.drawRect(bar);
      // The hatch is a second, translucent pass over the class fill, so both show.
      if (s.hatched) {
        k.p.setBrush(QBrush(QColor(0x30, 0x30, 0x30, 110), Qt::BDiagPattern));
        k.p.drawRect(bar);
      }
      k.p.setBrush(Qt::NoBrush);
      if (broken && bar.height() > 14 * k.u) {
        // The cut: a white zigzag across the bar a little above the axis.
        const double zy = plot.bottom() - 8 * k.u;
        QPolygonF zig;
        const int teeth = 4;
        for (int t = 0; t <= teeth; ++t) {
          zig << QPointF(bar.left() - k.u + (bar.width() + 2 * k.u) * t / teeth, zy + ((t % 2) ? -3 : 3) * k.u);
        }
        k.p.setPen(k.Pen(Qt::white, 4));
        k.p.drawPolyline(zig);
        k.p.setPen(k.Pen(k.pal.text, 1));
        k.p.drawPolyline(zig.translated(0, -3 * k.u));
        k.p.drawPolyline(zig.translated(0, 3 * k.u));
      }
      double labelY = top;
      // Whiskers are drawn only when the interval differs from the value; a value label above
      // would then start at the upper whisker if higher.
      if (s.interval && (b.upper > b.value || b.lower < b.value)) {
        const double cx = bar.center().x();
        const double y1 = y.At(std::clamp(b.lower, y.min, y.max)), y2 = y.At(std::clamp(b.upper, y.min, y.max));
        k.p.setPen(k.Pen(k.pal.text, 1.5));
        k.p.drawLine(QLineF(cx, y1, cx, y2));
        k.p.drawLine(QLineF(cx - bw * 0.18, y1, cx + bw * 0.18, y1));
        k.p.drawLine(QLineF(cx - bw * 0.18, y2, cx + bw * 0.18, y2));
        labelY = std::min(top, y2);
      }
      if (!s.interval) {  // the bars with an interval carry their value under their name
        const QString value = Q(FormatFixed(b.value, 1));
        k.p.setFont(k.small);
        k.p.setPen(k.pal.text);
        const double lw = std::max(bw, k.Width(k.small, value) + 2 * k.u);
        k.p.drawText(QRectF(bar.center().x() - lw / 2, labelY - k.line * 1.05, lw, k.line), Qt::AlignCenter, value);
      }
      x += bw;
    }
    // The group's name under it.
    const BarSlot& first = g.front();
    // The name spans the group's bars plus half a gap on each side and takes up to 3.3 lines under
    // the plot.
    const QRectF nameRect(groupLeft - gap * bw / 2, plot.bottom() + 3 * k.u, x - groupLeft + gap * bw, k.line * 3.3);
    k.p.setFont(k.small);
    k.p.setPen(k.mono ? k.pal.text : first.labelColour);
    QString name = first.label;
    // For interval groups the first slot's value and its lower..upper range, in percent to one
    // decimal, follow the name.
    if (first.interval) {
      const msa::AttributeBar& b = *first.bar;
      name += QStringLiteral("\n") + Q(FormatFixed(b.value, 1)) + QStringLiteral("% (") + Q(FormatFixed(b.lower, 1)) +
             QStringLiteral("..") + Q(FormatFixed(b.upper, 1)) + QStringLiteral(")");
    }
    k.p.drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name);
    // The gap after each group, so the last gap also ends at the right.
    x += gap * bw;
  }
  k.p.restore();
  if (broken) {
    // The axis break: two short slashes on the left axis near its foot.
    const double by = plot.bottom() - 8 * k.u;
    k.p.setPen(k.Pen(k.pal.text, 1.2));
    for (const double d : {-3.0, 3.0}) {
      k.p.drawLine(QLineF(plot.left() - 5 * k.u, by + d * k.u + 3 * k.u, plot.left() + 5 * k.u, by + d * k.u - 3 * k.u));
    }
  }
  k.p.setPen(k.Pen(k.pal.frame, 1));
  k.p.drawRect(plot);
}

}  // namespace

void PaintAttributeChart(QPainter& painter, const QRectF& area, const msa::AttributeChart& chart,
                         const msa::MsaChartOptions& options, const PaintStyle& style) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  Kit k(painter, style);
  painter.fillRect(area, MsaChartBackground(options, style));
  if (!chart.areaText.empty() || chart.operators.empty()) {
    DrawAreaText(k, area, chart.title,
                 !chart.areaText.empty()     ? chart.areaText
                 : std::string(Tr(chart.lang, msa::kAttributeNotPrepared)));
    painter.restore();
    return;
  }
  QRectF rest = DrawHeading(k, area, chart.title);
  std::vector<FooterLine> footer;
  // Warnings come first, in bold and the bad colour, then the conclusion lines; DrawFooter leaves
  // out whatever passes 40 % of the height.
  for (const std::string& w : chart.warnings) footer.push_back({w, k.pal.bad, true});
  for (const std::string& l : chart.conclusion) footer.push_back({l, chart.favourable ? k.pal.good : k.pal.bad, false});
  rest = DrawFooter(k, rest, footer);

  std::vector<std::vector<BarSlot>> effectiveness;
  // One group per operator, holding its effectiveness bar in the colour of its index.
  for (std::size_t i = 0; i < chart.operators.size(); ++i) {
    const msa::AttributeChartOperator& op = chart.operators[i];
    effectiveness.push_back({{&op.effectiveness, Q(op.label), OperatorColour(static_cast<int>(i)), true, false}});
  }
  // The system's bar closes the row, hatched and in the text colour.
  effectiveness.push_back({{&chart.system, Q(chart.system.label), k.pal.text, true, true}});
  const std::vector<std::pair<double, QString>> effLevels = {{90, QStringLiteral("90%")}, {80, QStringLiteral("80%")}};
  QRectF left = rest.adjusted(6 * k.u, 4 * k.u, -6 * k.u, -4 * k.u);
  QRectF right;
  // With rates the area splits: 56 % for effectiveness, the rest after a 14u gap for the rates
  // panel.
  if (chart.rates) {
    right = left;
    left.setRight(left.left() + left.width() * 0.56);
    right.setLeft(left.right() + 14 * k.u);
  }
  BarPanel(k, left, Q(chart.effectivenessAxis.caption) + QString::fromUtf8(Tr(chart.lang, " (REF)")),
           chart.effectivenessAxis, chart.broken, effectiveness, effLevels);
  if (chart.rates) {
    std::vector<std::vector<BarSlot>> rates;
    for (std::size_t i = 0; i < chart.operators.size(); ++i) {
      const msa::AttributeChartOperator& op = chart.operators[i];
      const QColor c = OperatorColour(static_cast<int>(i));
      // Each operator's pair is its miss bar and its hatched false-alarm bar, both named by its
      // letter and without intervals, so their values stand above the bars.
      rates.push_back({{&op.miss, QString::fromUtf8(op.letter.c_str()), c, false, false},
                       {&op.falseAlarm, QString::fromUtf8(op.letter.c_str()), c, false, true}});
    }
    const std::vector<std::pair<double, QString>> rateLevels = {
        {2, QStringLiteral("2%")}, {5, QStringLiteral("5%")}, {10, QStringLiteral("10%")}};
    const QString caption = QString::fromUtf8(Tr(chart.lang, "Пропущенные / ложные (штрих) сигналы, %"));
    // The rates panel is never drawn with the axis break.
    BarPanel(k, right, caption, chart.rateAxis, false, rates, rateLevels);
  }
  painter.restore();
}

}  // namespace mv::render
