#pragma once
// The scatter diagram of a correlation pair drawn into a rectangle of any QPainter (the matrix
// window, a report picture): the points (those of inactive rows as outlines), the levels of
// both axes, the joining line, the regression line, and the box plot of each parameter beside
// its axis (the x one above the plot, the y one at its right). What is drawn is decided by the
// ScatterDiagram; the painter hands back the geometry it used so that the mouse finds the point
// or box plot under it by the same mapping.

#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <string>
#include <vector>

#include "analysis/scatter_diagram.h"
#include "render/paint_style.h"

namespace mv::render {

struct ScatterLayout {
  QRectF rect;
  QRectF plot;   // the points: x across, y up
  QRectF xBox;   // the box plot of x (empty without one)
  QRectF yBox;   // the box plot of y (empty without one)
  std::vector<QPointF> points;  // where each point of the diagram went
  double unit = 1;              // device pixels per screen pixel

  // The nearest point within 5 screen pixels of `at` (0-based), or -1.
  int PointAt(QPointF at) const;
  // 1 over the x box plot, 2 over the y one, else 0.
  int BoxPlotAt(QPointF at) const;
};

// Draws the diagram into `rect` with the caption line on top (none when empty); a diagram that
// is not valid draws only its frame and the caption.
void PaintScatter(QPainter& painter, const QRectF& rect, const ScatterDiagram& diagram, const PaintStyle& style,
                  const std::string& caption = {}, ScatterLayout* layout = nullptr);

}  // namespace mv::render
