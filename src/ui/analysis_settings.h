#pragma once
// The session the windows work with (AppSession: the options of chart and histogram windows,
// report folders, places and lists of the run): the one the main window's shell owns, which the
// main window installs while it exists; without one (widget tests of a single window) a session
// of this module. The functions below are short ways to its parts.

#include "app/app_session.h"

namespace mv::ui {

// Installs the session the windows use (nullptr: this module's own).
void UseSession(AppSession* session);
AppSession& Session();

inline TChartOptions& ChartSettings() { return Session().ChartOptions(); }
inline TimeWeightedOptions& TimeWeightedSettings() { return Session().TimeWeighted(); }
inline HistogramOptions& HistogramWindowSettings() { return Session().Histogram(); }
inline PrintOptions& PrintSettings() { return Session().Print(); }
inline msa::MsaChartOptions& MsaChartSettings() { return Session().MsaCharts(); }
// The font charts and histograms are drawn with.
inline const TFontDescr& GraphicsFontSetting() { return Session().GraphicsFont(); }
inline ReportSession& ReportFolders() { return Session().ReportFolders(); }
inline const std::string& PermanentReportsFolder() { return Session().PermanentReportsFolder(); }

}  // namespace mv::ui
