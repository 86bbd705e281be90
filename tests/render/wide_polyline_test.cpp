// A long line drawn in column pieces gives the pixels of one drawPolyline call, bit for bit:
// antialiased or not, with flat runs, repeated points, vertical moves and a fractional clip; and
// it leaves the lines it cannot piece (a dashed pen, a scaled painter) to the single call.

#include "render/wide_polyline.h"
#include "support/gui_app.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace mv::render {
namespace {

using ::mv::test::EnsureQt;

// Each shape stresses a different way the line meets a cut between pieces.
enum class Shape { Zigzag, FlatRuns, Repeats, Verticals, Steps };

// The style and scale defaults give a solid pen and no scaling; the cases that change them are the
// ones listed as drawn in one call.
struct Case {
  const char* name;
  Shape shape;
  int points;
  double width;
  bool antialiased;
  Qt::PenStyle style = Qt::SolidLine;
  double scale = 1;
};

// The seed comes from the point count and the shape, so every run draws the same line; with 250
// points x advances by 520 / 250 = 2.08 per point.
QPolygonF Line(const Case& c) {
  std::mt19937 engine(static_cast<unsigned>(c.points * 31 + static_cast<int>(c.shape)));
  std::normal_distribution<double> normal(0, 1);
  QPolygonF line;
  for (int i = 0; i < c.points; ++i) {
    double x = 40 + 520.0 * i / c.points;
    double y = 200 + 70 * normal(engine);
    // Snapping y to whole steps of 23.7 makes neighbours share y, which gives flat runs of
    // parallel segments.
    if (c.shape == Shape::FlatRuns) y = 200 + std::round(normal(engine)) * 23.7;
    // Steps keeps y for four of every five points; Repeats copies the previous point exactly;
    // Verticals reuses the previous x, so two points share a column.
    if (c.shape == Shape::Steps && i > 0 && i % 5 != 0) y = line.back().y();
    if (c.shape == Shape::Repeats && i > 0 && i % 7 == 3) y = line.back().y(), x = line.back().x();
    if (c.shape == Shape::Verticals && i > 0 && i % 2 == 1) x = line.back().x();
    line.append(QPointF(x, y));
  }
  return line;
}

// Both paths get the same transform, clip and pen, and only the final call differs, so any pixel
// difference comes from the piecing.
QImage Draw(const Case& c, bool pieces) {
  QImage image(600, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.translate(3, -2);
  p.scale(c.scale, c.scale);
  p.setClipRect(QRectF(30.4, 10.7, 530.5, 370.2));  // as a chart's plot, off the pixel grid
  p.setRenderHint(QPainter::Antialiasing, c.antialiased);
  QPen pen(QColor(20, 40, 200), c.width, c.style, Qt::FlatCap, Qt::MiterJoin);
  // A non-cosmetic pen scales with the painter, which is what makes the scaled case differ from
  // the unscaled ones.
  pen.setCosmetic(false);
  p.setPen(pen);
  const QPolygonF line = Line(c);
  if (pieces) {
    DrawPolyline(p, line);
  } else {
    p.drawPolyline(line);
  }
  return image;
}

TEST(WidePolyline, PiecesGiveThePixelsOfOneLine) {
  EnsureQt();
  const Case cases[] = {
      {"antialiased zigzag", Shape::Zigzag, 250, 1.5, true},
      {"antialiased, wide", Shape::Zigzag, 400, 4.5, true},
      {"without antialiasing", Shape::Zigzag, 300, 1.875, false},
      {"flat runs (parallel joins)", Shape::FlatRuns, 260, 1.5, true},
      {"steps", Shape::Steps, 330, 2, true},
      {"repeated points at any cut", Shape::Repeats, 500, 1.5, true},
      {"vertical moves (two points a column)", Shape::Verticals, 600, 1.5, false},
      {"more points than columns", Shape::Zigzag, 1500, 1.5, true},
      {"a dashed pen: one call", Shape::Zigzag, 250, 1.5, true, Qt::DashLine},
      {"a scaled painter: one call", Shape::Zigzag, 250, 1.5, true, Qt::SolidLine, 0.9},
      {"too short to piece", Shape::Zigzag, 30, 1.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage whole = Draw(c, false);
    const QImage pieces = Draw(c, true);
    ASSERT_EQ(whole.size(), pieces.size());
    int differing = 0;
    int drawn = 0;
    for (int y = 0; y < whole.height(); ++y) {
      for (int x = 0; x < whole.width(); ++x) {
        differing += whole.pixel(x, y) != pieces.pixel(x, y) ? 1 : 0;
        drawn += whole.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
    // Without this, two blank images would also count as equal.
    EXPECT_GT(drawn, 2000);
  }
}

}  // namespace
}  // namespace mv::render
