// The scatter painter drawn into a small image and checked at the places its own layout gives:
// active points filled, inactive ones hollow, the box plots beside their axes, and the hits.

#include "render/scatter_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

#include "render/picture.h"
#include "support/gui_app.h"

namespace mv::render {
namespace {

using ::mv::test::EnsureQt;

ScatterDiagram Diagram() {
  ScatterDiagram d;
  d.valid = true;
  d.x.name = "X";
  d.y.name = "Y";
  d.x.min = 0;
  d.x.max = 10;
  d.y.min = 0;
  d.y.max = 10;
  d.points = {{2, 2, true, 1}, {5.5, 7.5, true, 2}, {7.3, 4.5, false, 3}};  // off the grid lines
  d.hasLine = true;
  d.slope = 1;
  d.intercept = 0;
  d.y.levels = {{9, ScatterLevelKind::Tolerance}};
  d.x.hasBoxPlot = d.y.hasBoxPlot = true;
  for (ScatterAxis* a : {&d.x, &d.y}) {
    a->boxPlot.computed = true;
    a->boxPlot.q1 = 3;
    a->boxPlot.median = 5;
    a->boxPlot.q3 = 7;
    a->boxPlot.lower.end = 1;
    a->boxPlot.upper.end = 9;
    a->boxPlot.mean = 5;
  }
  return d;
}

TEST(ScatterPainter, PointsWhereTheLayoutSaysAndHitsByTheSameMapping) {
  EnsureQt();
  const ScatterDiagram d = Diagram();
  QImage image = BlankPicture(500, 400);
  ScatterLayout layout;
  {
    QPainter p(&image);
    PaintScatter(p, QRectF(0, 0, 500, 400), d, PaintStyle{}, "X / Y", &layout);
  }
  ASSERT_EQ(layout.points.size(), 3u);
  ASSERT_FALSE(layout.plot.isEmpty());
  // (2, 2) lies a fifth of the way along both axes.
  EXPECT_NEAR(layout.points[0].x(), layout.plot.left() + 0.2 * layout.plot.width(), 1e-9);
  EXPECT_NEAR(layout.points[0].y(), layout.plot.bottom() - 0.2 * layout.plot.height(), 1e-9);
  const PaintStyle style;
  const QColor series = PaletteOf(style).series;
  // An active point is filled at its centre; an inactive one is an outline, white inside.
  EXPECT_EQ(image.pixelColor(layout.points[1].toPoint()), series);
  EXPECT_EQ(image.pixelColor(layout.points[2].toPoint()), QColor(Qt::white));
  // The box plots: x above the plot, y at its right.
  EXPECT_LT(layout.xBox.bottom(), layout.plot.top() + 1);
  EXPECT_GT(layout.yBox.left(), layout.plot.right() - 1);
  EXPECT_EQ(layout.BoxPlotAt(layout.xBox.center()), 1);
  EXPECT_EQ(layout.BoxPlotAt(layout.yBox.center()), 2);
  EXPECT_EQ(layout.BoxPlotAt(layout.plot.center()), 0);
  EXPECT_EQ(layout.PointAt(layout.points[2] + QPointF(3, 0)), 2);
  EXPECT_EQ(layout.PointAt(layout.points[2] + QPointF(9, 0)), -1);
}

TEST(ScatterPainter, WithoutBoxPlotsOrPointsNothingBreaks) {
  EnsureQt();
  ScatterDiagram d = Diagram();
  d.x.hasBoxPlot = d.y.hasBoxPlot = false;
  d.hasLine = true;
  d.slope = 0;
  d.intercept = 50;  // a flat line beyond the range draws nothing
  QImage image = BlankPicture(300, 200);
  ScatterLayout layout;
  {
    QPainter p(&image);
    PaintScatter(p, QRectF(0, 0, 300, 200), d, PaintStyle{}, {}, &layout);
  }
  EXPECT_TRUE(layout.xBox.isEmpty());
  EXPECT_TRUE(layout.yBox.isEmpty());
  {
    QPainter p(&image);
    PaintScatter(p, QRectF(0, 0, 300, 200), ScatterDiagram{}, PaintStyle{}, "—", &layout);
  }
  EXPECT_TRUE(layout.points.empty());
  EXPECT_EQ(layout.PointAt(QPointF(10, 10)), -1);
}

}  // namespace
}  // namespace mv::render
