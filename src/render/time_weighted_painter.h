#pragma once
// The painter of the EWMA and CUSUM charts: the caption, the plotted statistic over the entries
// of the point list underneath, the centre line and the limits (the EWMA's exact limits as the
// steps they are, the CUSUM's ±H around the zero line with C⁺ above and −C⁻ below), points
// beyond marked, the shift's first entry of every CUSUM signal marked on the axis, and the
// conclusion line with the settings and their run lengths. The window, its prints and its
// pictures draw with it.

#include <QPainter>
#include <QRectF>

#include <string>

#include "analysis/ewma_cusum.h"
#include "render/chart_painter.h"
#include "render/paint_style.h"

namespace mv::render {

// Draws `chart` into `rect` under `caption` (empty: none); `settings` is the line of the
// settings (TimeWeightedSettingsText), drawn under the conclusion. The layout's upper chart
// tells where the entries went, so the mouse finds them as on the Shewhart charts.
void PaintTimeWeightedChart(QPainter& painter, const QRectF& rect, const std::string& caption,
                            const TimeWeightedChart& chart, const std::string& settings, const PaintStyle& style,
                            std::uint32_t chosenPoint = 0, ChartPairLayout* layout = nullptr);

}  // namespace mv::render
