#pragma once
// The run chart of a type 1 gauge study: the readings in their order joined by a line, the
// reference value and the lines x_ref ± 0.1·T, value labels on the left, the lines' names on the
// right and the readings' numbers below. The study's window and its picture draw with it.

#include <QPainter>
#include <QRectF>

#include "analysis/type1_study.h"
#include "render/paint_style.h"

namespace mv::render {

// Draws `study` (a refused study: the frame and its refusal) into `rect`; values with `decimals`.
void PaintType1RunChart(QPainter& painter, const QRectF& rect, const Type1Study& study, int decimals,
                        const PaintStyle& style);

}  // namespace mv::render
