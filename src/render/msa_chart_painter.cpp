/*
 * Turns a study and a chart kind into a painted chart. PaintMsaChart checks that the study has
 * that kind's chart, finds the study's concrete class by dynamic_cast, builds the kind's chart
 * model for the area's size in screen pixels and hands it to the matching painter. Any mismatch
 * falls back to the no-chart text filling the area. PaintMsaChartPage sets aside a header line at
 * the top and a caption line at the bottom of a page, then paints the chart between them with
 * paper settings and the conclusion gated by the print flag.
 */
#include "render/msa_chart_painter.h"

#include <QFontMetricsF>

#include <cmath>

#include "msa/attribute_chart.h"
#include "msa/bias_chart.h"
#include "msa/calibre_chart.h"
#include "msa/grr_charts.h"
#include "msa/linearity_chart.h"
#include "msa/msa_charts.h"
#include "msa/msa_inspection.h"
#include "render/msa_grr_painter.h"
#include "render/msa_kind_painters.h"

namespace mv::render {
namespace {

// Builds the QString from the UTF-8 bytes with their explicit length rather than relying on a
// terminating zero.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Fills the area with the palette's background and centres the word-wrapped text in it; the save
// and restore with an intersecting clip leave the caller's font, pen and clip as they were, and
// keep the text inside the area.
void PaintAreaText(QPainter& painter, const QRectF& area, std::string_view text, const PaintStyle& style) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  const Palette pal = PaletteOf(style);
  painter.fillRect(area, pal.background);
  painter.setFont(GraphicsFont(style.font));
  painter.setPen(pal.text);
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, Q(std::string(text)));
  painter.restore();
}

}  // namespace

void PaintMsaChart(QPainter& painter, const QRectF& area, const TDatasetMSA& dataset, const TMSAInspection& study,
                   msa::MsaChartKind kind, const msa::MsaChartOptions& options, Lang lang, const PaintStyle& style) {
  // An invalid or empty area draws nothing at all, not even the no-chart text.
  if (!area.isValid() || area.isEmpty()) return;
  if (!msa::StudyHasChart(study, kind)) {
    PaintAreaText(painter, area, msa::MsaNoChartText(lang), style);
    return;
  }
  // The model's rules that depend on the area (the conclusion's room) count screen pixels.
  const double unit = PixelUnit(painter);
  // Example: an area 800 device pixels wide on a painter whose unit is 2 gives w = 400 for the
  // builders.
  const int w = static_cast<int>(std::lround(area.width() / unit));
  const int h = static_cast<int>(std::lround(area.height() / unit));
  switch (kind) {
    case msa::MsaChartKind::Average:
    case msa::MsaChartKind::Range:
    case msa::MsaChartKind::Histogram:
      // Average, Range and Histogram all need the GRR study class; when the cast fails, the break
      // leads to the no-chart text below the switch.
      if (const auto* grr = dynamic_cast<const TMSAInspection_GRR*>(&study)) {
        PaintGrrChart(painter, area, msa::BuildGrrChart(dataset, *grr, kind, options, lang, w, h), options, style);
        return;
      }
      break;
    case msa::MsaChartKind::Bias:
      if (const auto* bias = dynamic_cast<const TMSAInspection_Bias*>(&study)) {
        PaintBiasChart(painter, area, msa::BuildBiasChart(dataset, *bias, options, lang, w, h), options, style);
        return;
      }
      break;
    case msa::MsaChartKind::Linearity:
      if (const auto* linearity = dynamic_cast<const TMSAInspection_Linearity*>(&study)) {
        PaintLinearityChart(painter, area, msa::BuildLinearityChart(dataset, *linearity, options, lang, w, h), options,
                            style);
        return;
      }
      break;
    case msa::MsaChartKind::Calibre:
      if (const auto* calibre = dynamic_cast<const TMSAInspection_Calibr*>(&study)) {
        PaintCalibreChart(painter, area, msa::BuildCalibreChart(dataset, *calibre, options, lang, w, h), options,
                          style);
        return;
      }
      break;
    case msa::MsaChartKind::Attribute:
      if (const auto* range = dynamic_cast<const TMSAInspection_Range*>(&study)) {
        PaintAttributeChart(painter, area, msa::BuildAttributeChart(dataset, *range, options, lang, w, h), options,
                            style);
        return;
      }
      break;
  }
  // Reached when a cast in the switch failed, or for a kind value the switch does not list.
  PaintAreaText(painter, area, msa::MsaNoChartText(lang), style);
}

void PaintMsaChartPage(QPainter& painter, const QRectF& page, const std::string& header, const std::string& caption,
                       const TDatasetMSA& dataset, const TMSAInspection& study, msa::MsaChartKind kind,
                       const msa::MsaChartOptions& options, Lang lang, const PaintStyle& style) {
  if (!page.isValid() || page.isEmpty()) return;
  // The save and restore cover only the header and caption; the chart itself is painted after
  // restore, under the caller's clip.
  painter.save();
  painter.setClipRect(page, Qt::IntersectClip);
  const QFont font = GraphicsFont(style.font, 1.1);
  const QFontMetricsF fm(font, painter.device());
  // Four screen pixels in device units: the space between each text line and the chart.
  const double gap = 4 * PixelUnit(painter);
  QRectF chart = page;
  painter.setFont(font);
  painter.setPen(PaletteOf(style).text);
  if (!header.empty()) {
    const QRectF line(page.left(), page.top(), page.width(), fm.height());
    // A header wider than the page is cut with an ellipsis at the right, so it keeps to one line
    // of height fm.height().
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, fm.elidedText(Q(header), Qt::ElideRight, page.width()));
    // Example: page top 0, line height 20 and unit 1 put the chart's top at 24.
    chart.setTop(line.bottom() + gap);
  }
  if (!caption.empty()) {
    const QRectF line(page.left(), page.bottom() - fm.height(), page.width(), fm.height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, fm.elidedText(Q(caption), Qt::ElideRight, page.width()));
    // The caption line sits flush with the page's bottom, and the chart ends one gap above it.
    chart.setBottom(line.top() - gap);
  }
  painter.restore();
  // The print settings decide whether a printed page carries the conclusion.
  msa::MsaChartOptions printed = options;
  // Example: Conclusion on and PrintConclusion off give a page without the conclusion; Conclusion
  // off stays off whatever PrintConclusion says.
  printed.SetFlag(msa::MsaFlag::Conclusion,
                  options.Flag(msa::MsaFlag::Conclusion) && options.Flag(msa::MsaFlag::PrintConclusion));
  PaintStyle paper = style;
  // Paper style, so the chart does not take the options' coloured background, which is kept for
  // the screen.
  paper.screen = false;
  PaintMsaChart(painter, chart, dataset, study, kind, printed, lang, paper);
}

}  // namespace mv::render
