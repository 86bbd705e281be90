#include "render/wide_polyline.h"

#include <QPaintEngine>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace mv::render {
namespace {

// Segments a piece owns. Shorter pieces repeat more of their neighbours' segments; longer ones
// bring back the cost of the whole outline.
constexpr qsizetype kPieceSegments = 24;
// Far beyond any picture, still well inside an int after the painter's translation.
constexpr int kFar = 1 << 24;

bool DrawsInPieces(const QPainter& painter, const QPolygonF& points) {
  if (points.size() <= 2 * kPieceSegments) return false;
  const QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  const QPen& pen = painter.pen();
  // A pen of one pixel or less takes the engine's line drawing, linear already.
  if (pen.style() != Qt::SolidLine || pen.isCosmetic() || !(pen.widthF() > 1) || !std::isfinite(pen.widthF())) {
    return false;
  }
  // Columns in the painter's coordinates are device columns only under a translation; a clip
  // other than one rectangle would intersect with the pieces' clips through a mask.
  if (painter.combinedTransform().type() > QTransform::TxTranslate) return false;
  if (painter.deviceTransform().type() > QTransform::TxTranslate) return false;
  if (painter.hasClipping() && painter.clipRegion().rectCount() != 1) return false;
  for (qsizetype i = 0; i < points.size(); ++i) {
    const double x = points[i].x();
    if (!(std::fabs(x) < kFar / 2) || (i > 0 && !(x >= points[i - 1].x()))) return false;  // NaN too
  }
  return true;
}

}  // namespace

void DrawPolyline(QPainter& painter, const QPolygonF& points) {
  if (!DrawsInPieces(painter, points)) {
    painter.drawPolyline(points);
    return;
  }
  const QPen& pen = painter.pen();
  // How far a segment's stroke reaches beyond its end points: a miter join, plus a pixel of
  // antialiasing and one of rounding on each side.
  const double reach = pen.widthF() * (std::max(pen.miterLimit(), 1.0) + 1) + 2;
  const qsizetype last = points.size() - 1;
  for (qsizetype first = 0; first < last; first += kPieceSegments) {
    const qsizetype end = std::min(first + kPieceSegments, last);
    // The columns [left, right) this piece owns; the first and last own everything beyond.
    const int left = first == 0 ? -kFar : static_cast<int>(std::floor(points[first].x()));
    const int right = end == last ? kFar : static_cast<int>(std::floor(points[end].x()));
    if (right <= left) continue;  // its points share a column with the next piece's
    // Widened to cuts whose caps and joins stay clear of the columns.
    qsizetype from = first;
    qsizetype to = end;
    while (from > 0 && points[from].x() > left - reach) --from;
    while (to < last && points[to].x() < right + reach) ++to;
    painter.save();
    painter.setClipRect(QRect(left, -kFar, right - left, 2 * kFar), Qt::IntersectClip);
    painter.drawPolyline(points.constData() + from, static_cast<int>(to - from + 1));
    painter.restore();
  }
}

}  // namespace mv::render
