#pragma once
// The painters of the bias, linearity, calibre and hypothesis-test charts: each draws its model
// (src/msa) into `area` of any QPainter (the chart page, a printer page, a picture) and never
// outside it. They decide pixels only: every text, value and rule comes from the model.

#include <QPainter>
#include <QRectF>

#include "msa/attribute_chart.h"
#include "msa/bias_chart.h"
#include "msa/calibre_chart.h"
#include "msa/linearity_chart.h"
#include "msa/msa_chart_options.h"
#include "render/paint_style.h"

namespace mv::render {

// The chart area's fill: RGB 255, 251, 240 with the coloured background option on a screen
// drawing, else the palette's white.
QColor MsaChartBackground(const msa::MsaChartOptions& options, const PaintStyle& style);

void PaintBiasChart(QPainter& painter, const QRectF& area, const msa::BiasChart& chart,
                    const msa::MsaChartOptions& options, const PaintStyle& style);
void PaintLinearityChart(QPainter& painter, const QRectF& area, const msa::LinearityChart& chart,
                         const msa::MsaChartOptions& options, const PaintStyle& style);
void PaintCalibreChart(QPainter& painter, const QRectF& area, const msa::CalibreChart& chart,
                       const msa::MsaChartOptions& options, const PaintStyle& style);
void PaintAttributeChart(QPainter& painter, const QRectF& area, const msa::AttributeChart& chart,
                         const msa::MsaChartOptions& options, const PaintStyle& style);

}  // namespace mv::render
