#pragma once
// The state the windows share for as long as the program runs, held in one object that the
// shell owns, so that it is reachable without a window (batch commands, headless tests) and two
// sessions never share it: the options of the chart, time-weighted, histogram, print and study
// chart windows, the graphics font, the report folders, the study editor's recently typed lists,
// the quality calculator's inputs and results, the page of report printing, and the places of
// dialogs and column widths.
//
// A session stands alone with its own values (defaults; places and lists kept for its lifetime
// only; a report session begun in the system's temporary folder on first use). Bound to a run
// (UseRun), it works on what the run keeps in its configuration instead, so that the changes
// last beyond the run. The block import's settings of each open dataset are kept with the open
// dataset itself (OpenDataset::fileImport) and end when it is closed.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/capability.h"
#include "analysis/chart_options.h"
#include "analysis/ewma_cusum.h"
#include "analysis/histogram_options.h"
#include "analysis/quality_calculator.h"
#include "app/msa_editor_logic.h"
#include "app/print_options.h"
#include "app/window_places.h"
#include "core/font_descr.h"
#include "msa/msa_chart_options.h"
#include "reports/report_folders.h"

namespace mv {

class ConfigFile;
class ProgramRun;

// The page report printing uses, as the page setup left it: the paper in millimetres (upright),
// its orientation and the margins in millimetres.
struct ReportPage {
  double widthMm = 0;
  double heightMm = 0;
  bool landscape = false;
  double leftMm = 0;
  double topMm = 0;
  double rightMm = 0;
  double bottomMm = 0;
  bool operator==(const ReportPage&) const = default;
};

class AppSession {
 public:
  // What a run keeps beyond itself; a null member leaves the session's own in its place.
  struct RunParts {
    TChartOptions* chart = nullptr;
    HistogramOptions* histogram = nullptr;
    PrintOptions* print = nullptr;
    TimeWeightedOptions* timeWeighted = nullptr;  // the EWMA and CUSUM options
    msa::MsaChartOptions* msaCharts = nullptr;    // the options of the study charts
    ReportSession* reports = nullptr;             // the run's report folders
    // The configuration: the graphics font, the unit of nonconformity levels, dialog places and
    // column widths, the study editor's lists.
    ConfigFile* config = nullptr;
    std::string reportsFolder;  // the root of permanent report copies ("": none)
  };
  // The parts of a started run.
  static RunParts PartsOf(ProgramRun& run);

  AppSession() = default;
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // Binds the session to a run's parts (RunParts{}: back to its own values).
  void UseRun(RunParts parts);
  ConfigFile* Config() const { return m_run.config; }

  TChartOptions& ChartOptions() { return m_run.chart ? *m_run.chart : m_own.chart; }
  TimeWeightedOptions& TimeWeighted() { return m_run.timeWeighted ? *m_run.timeWeighted : m_own.timeWeighted; }
  HistogramOptions& Histogram() { return m_run.histogram ? *m_run.histogram : m_own.histogram; }
  PrintOptions& Print() { return m_run.print ? *m_run.print : m_own.print; }
  msa::MsaChartOptions& MsaCharts() { return m_run.msaCharts ? *m_run.msaCharts : m_own.msaCharts; }
  // The font charts and histograms are drawn with (the configuration's, which the settings
  // window changes).
  const TFontDescr& GraphicsFont() const;
  // The unit of nonconformity levels in chart and histogram windows (automatic without a run).
  LevelUnit LevelUnitSetting() const;

  // The run's report folders; without a run, a session of its own in the system's temporary
  // folder, begun on first use.
  ReportSession& ReportFolders();
  const std::string& PermanentReportsFolder() const { return m_run.reportsFolder; }

  // The recently typed lists the study editor offers for names, conditions and part notes.
  MsaEditorHistory MsaEditorLists();
  // The quality calculator's inputs and results (kept for the run, not in the configuration).
  QualityCalculator& Calculator() { return m_calculator; }
  // The page of report printing for the rest of the run once the page setup was used; nothing
  // before (the report window's default page). Not in the configuration.
  std::optional<ReportPage>& ReportPageSetup() { return m_reportPage; }

  // Where a dialog was last (its size and first column's width too); nothing when none is
  // remembered.
  std::optional<DialogGeometry> DialogPlaceOf(DialogPlace which) const;
  void KeepDialogPlace(DialogPlace which, const DialogGeometry& place);
  // The remembered widths of a table's columns, 0 where none is remembered.
  std::array<int, window_places::kWidthsPerSet> ColumnWidths(TableWidths which) const;
  void KeepColumnWidths(TableWidths which, std::span<const int> widths);

 private:
  struct Own {
    TChartOptions chart;
    TimeWeightedOptions timeWeighted;
    msa::MsaChartOptions msaCharts;
    HistogramOptions histogram;
    PrintOptions print;
    TFontDescr graphicsFont;
    ReportSession reports;
    bool reportsBegun = false;
    std::vector<std::string> names, conditions, partNotes;
    std::string places = std::string(window_places::kDialogArea, '\0');
    std::string widths = std::string(window_places::kWidthArea, '\0');
  };
  std::string_view PlacesArea() const;
  std::string_view WidthsArea() const;

  RunParts m_run;
  Own m_own;
  QualityCalculator m_calculator;
  std::optional<ReportPage> m_reportPage;
};

}  // namespace mv
