#include "ui/analysis_settings.h"

#include <QDir>

#include "platform/clock.h"
#include "platform/services.h"

namespace mv::ui {
namespace {

struct Own {
  TChartOptions chart;
  TimeWeightedOptions timeWeighted;
  msa::MsaChartOptions msaCharts;
  HistogramOptions histogram;
  PrintOptions print;
  TFontDescr graphicsFont;
  ReportSession reports;
  bool reportsBegun = false;
};

Own& OwnSettings() {
  static Own own;
  return own;
}

AnalysisSettings& Used() {
  static AnalysisSettings used;
  return used;
}

}  // namespace

void UseAnalysisSettings(const AnalysisSettings& settings) { Used() = settings; }
TChartOptions& ChartSettings() { return Used().chart ? *Used().chart : OwnSettings().chart; }
TimeWeightedOptions& TimeWeightedSettings() {
  return Used().timeWeighted ? *Used().timeWeighted : OwnSettings().timeWeighted;
}
HistogramOptions& HistogramWindowSettings() { return Used().histogram ? *Used().histogram : OwnSettings().histogram; }
PrintOptions& PrintSettings() { return Used().print ? *Used().print : OwnSettings().print; }
msa::MsaChartOptions& MsaChartSettings() {
  return Used().msaCharts ? *Used().msaCharts : OwnSettings().msaCharts;
}
ReportSession& ReportFolders() {
  if (Used().reports) return *Used().reports;
  Own& own = OwnSettings();
  if (!own.reportsBegun) {
    own.reportsBegun = own.reports.Begin(QDir::tempPath().toStdString(), platform::Current<platform::IClock>().Now());
  }
  return own.reports;
}
const std::string& PermanentReportsFolder() { return Used().reportsFolder; }
const TFontDescr& GraphicsFontSetting() {
  return Used().graphicsFont ? *Used().graphicsFont : OwnSettings().graphicsFont;
}

}  // namespace mv::ui
