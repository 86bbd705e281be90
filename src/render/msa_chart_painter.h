#pragma once
// The study charts by number, drawn: builds the chart the study's kind has for the area's size
// and paints it. A chart the kind does not have, or a study that cannot be charted, draws the
// chart area's text. The chart page, its print, the report pictures and the picture command all
// draw through here.

#include <QPainter>
#include <QRectF>

#include <string>

#include "core/text.h"
#include "msa/msa_chart_kind.h"
#include "msa/msa_chart_options.h"
#include "render/paint_style.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection;
}  // namespace mv

namespace mv::render {

// The options' coloured background is for the screen only (`style.screen`).
void PaintMsaChart(QPainter& painter, const QRectF& area, const TDatasetMSA& dataset, const TMSAInspection& study,
                   msa::MsaChartKind kind, const msa::MsaChartOptions& options, Lang lang, const PaintStyle& style);

// A printed chart page: the header line above and the caption line below the chart (the texts
// as MsaChartPrintTextsOf expanded them; empty texts take no room).
void PaintMsaChartPage(QPainter& painter, const QRectF& page, const std::string& header, const std::string& caption,
                       const TDatasetMSA& dataset, const TMSAInspection& study, msa::MsaChartKind kind,
                       const msa::MsaChartOptions& options, Lang lang, const PaintStyle& style);

}  // namespace mv::render
