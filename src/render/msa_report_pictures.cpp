/*
 * Picks the charts of the study's kind that are ticked in the dataset's report settings, then
 * draws and saves one picture per chart beside the report document. TickedMsaCharts decides which
 * charts are drawn, and MsaReportPictureName names each file. A picture that cannot be saved is
 * left out of the returned names.
 */
#include "render/msa_report_pictures.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>

#include "msa/dataset_msa.h"
#include "msa/msa_report.h"
#include "render/msa_chart_painter.h"
#include "render/picture.h"

namespace mv::render {

std::vector<msa::MsaChartKind> TickedMsaCharts(const TDatasetMSA& dataset, const TMSAInspection& study) {
  std::vector<msa::MsaChartKind> charts;
  for (const msa::MsaChartKind kind : msa::MsaChartsOfStudyKind(static_cast<int>(study.kind))) {
    // A chart's tick is the settings byte at kRepLanguage plus the chart's number. An index past
    // the end of the settings counts as not ticked.
    const std::size_t at = TDatasetMSA::kRepLanguage + static_cast<std::size_t>(kind);
    if (at < dataset.reportSettings.size() && dataset.reportSettings[at] != 0) charts.push_back(kind);
  }
  // Sorting gives chart-number order, whatever order the study kind lists its charts in.
  std::sort(charts.begin(), charts.end());
  return charts;
}

std::string MsaReportPictureName(const TMSAInspection& study, msa::MsaChartKind kind, const msa::MsaChartOptions& options) {
  std::string name = msa::MsaReportDocumentName(study);
  // For example, "report.htm" becomes "report" before "_", the chart word and the extension are
  // added.
  if (name.ends_with(".htm")) name.resize(name.size() - 4);
  return name + "_" + std::string(msa::MsaChartWord(kind)) + "." +
         std::string(GraphFormatExtension(options.PictureSize().format));
}

std::vector<std::string> WriteMsaReportPictures(const TDatasetMSA& dataset, const TMSAInspection& study,
                                                const msa::MsaChartOptions& options, Lang lang,
                                                const std::string& folder, std::vector<std::string>* errors) {
  std::vector<std::string> names;
  const TGraphOutOptions size = options.PictureSize();
  const int width = size.width;
  // A height of zero or less becomes 1, so the image is never empty.
  const int height = std::max(1, size.HeightPixels());
  for (const msa::MsaChartKind kind : TickedMsaCharts(dataset, study)) {
    QImage image = BlankPicture(width, height);
    {
      // The painter lives in its own scope, so it has ended and finished the image before the
      // image is saved.
      QPainter painter(&image);
      PaintMsaChart(painter, QRectF(0, 0, width, height), dataset, study, kind, options, lang, PaintStyle{});
    }
    const std::string name = MsaReportPictureName(study, kind, options);
    const std::string path = (std::filesystem::path(folder) / name).string();
    std::string error;
    if (SavePicture(image, path, error)) {
      names.push_back(name);
    } else if (errors) {
      errors->push_back(error);
    }
  }
  return names;
}

}  // namespace mv::render
