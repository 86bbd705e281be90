#pragma once
// The options every chart and histogram window starts from and keeps its changes in: the ones
// of the run (kept in the configuration) once the program has started, else defaults of this
// module (widget tests, a window opened before the start-up ends).

#include "analysis/chart_options.h"
#include "analysis/ewma_cusum.h"
#include "analysis/histogram_options.h"
#include "app/print_options.h"
#include "core/font_descr.h"
#include "msa/msa_chart_options.h"
#include "reports/report_folders.h"

namespace mv::ui {

struct AnalysisSettings {
  TChartOptions* chart = nullptr;
  HistogramOptions* histogram = nullptr;
  PrintOptions* print = nullptr;
  const TFontDescr* graphicsFont = nullptr;  // the configuration's, changed by the settings window
  ReportSession* reports = nullptr;          // the run's report folders
  std::string reportsFolder;                 // the root of permanent report copies
  TimeWeightedOptions* timeWeighted = nullptr;  // the EWMA and CUSUM options
  msa::MsaChartOptions* msaCharts = nullptr;    // the options of the study charts
};

// Points the windows at the run's options (nullptr members: this module's own).
void UseAnalysisSettings(const AnalysisSettings& settings);
TChartOptions& ChartSettings();
TimeWeightedOptions& TimeWeightedSettings();
HistogramOptions& HistogramWindowSettings();
PrintOptions& PrintSettings();
msa::MsaChartOptions& MsaChartSettings();
// The font charts and histograms are drawn with.
const TFontDescr& GraphicsFontSetting();
// The run's report folders; without a run, a session of this module in the system's temporary
// folder, begun on first use.
ReportSession& ReportFolders();
const std::string& PermanentReportsFolder();

}  // namespace mv::ui
