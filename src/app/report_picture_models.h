#pragma once
// What each picture of the dataset report shows, computed from the dataset before anything is
// drawn: for a chart picture the chart pair the chart window would show for the picture's chart
// kinds, for a histogram picture the histograms the histogram window would show, over the
// report's block and sample range, in the report's language. The painters draw these models and
// read nothing else of the dataset.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/chart_options.h"
#include "analysis/control_chart.h"
#include "analysis/histogram_plot.h"
#include "app/histogram_window_logic.h"
#include "reports/dataset_report.h"

namespace mv {

struct ReportPictureModel {
  bool ok = false;
  std::string reason;  // why there is nothing to draw
  // A chart pair: the upper chart first, both built with `chartOptions`, and the pair's caption.
  std::vector<std::unique_ptr<TChart>> charts;
  TChartOptions chartOptions;
  std::string caption;
  // Histograms: the logic holds the computed histograms the drawings point into.
  std::unique_ptr<HistogramWindowLogic> histograms;
  std::vector<HistogramDrawing> drawings;
};

// One model per job, in order. No message window is shown: a picture without data gets its
// reason instead.
std::vector<ReportPictureModel> PrepareReportPictures(const ReportPictureContext& context,
                                                      std::span<const ReportPictureJob> jobs);

}  // namespace mv
