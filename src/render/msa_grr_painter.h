#pragma once
// The drawing of the three GRR charts (average, range, normalized histogram) from their models:
// title, warnings, the plot with its axes, limits, operator series, legend, the histogram's
// operator histograms, curves, points or box plots, TV band and GRR spread, the bar panel in %
// of TV, the operator table and the conclusion lines. Nothing is computed here; one drawing
// serves the chart page, printing, report pictures and the picture command. Nothing is ever
// drawn outside `area`.

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <cstdint>

#include "msa/grr_charts.h"
#include "msa/msa_chart_options.h"
#include "render/paint_style.h"

namespace mv::render {

// An operator's colour from the palette of the models (0xRRGGBB); in black and white a grey.
QColor OperatorColour(std::uint32_t rgb, const PaintStyle& style);

// The coloured background of the options (offset 0) only when `style.screen`: printing and
// pictures stay white.
void PaintGrrChart(QPainter& painter, const QRectF& area, const msa::GrrChart& chart,
                   const msa::MsaChartOptions& options, const PaintStyle& style);

}  // namespace mv::render
