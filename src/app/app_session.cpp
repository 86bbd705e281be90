/*
 * Implements the session's accessors, each choosing the bound run's configuration when
 * m_run.config is set and the session's own values otherwise. PartsOf gathers pointers into a
 * started run, and UseRun stores them. Own report folders are begun lazily in the temporary
 * folder. Dialog places and column widths are read from and written to either the configuration's
 * areas or the session's own fixed-size buffers.
 */
#include "app/app_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/config_file.h"
#include "app/program_run.h"
#include "platform/clock.h"
#include "platform/services.h"

namespace mv {

AppSession::RunParts AppSession::PartsOf(ProgramRun& run) {
  RunParts parts;
  parts.chart = &run.ChartOptions();
  parts.histogram = &run.HistogramSettings();
  parts.print = &run.PrintSettings();
  parts.timeWeighted = &run.TimeWeightedSettings();
  parts.msaCharts = &run.MsaChartSettings();
  parts.reports = &run.Reports();
  parts.config = &run.Config();
  // The folder is copied as a string when PartsOf runs, unlike the other members, which point into
  // the run.
  parts.reportsFolder = run.Config().Folder(ConfigFile::kReportFolder);
  return parts;
}

// Passing RunParts{} returns the session to its own values.
void AppSession::UseRun(RunParts parts) { m_run = std::move(parts); }

const TFontDescr& AppSession::GraphicsFont() const {
  return m_run.config ? m_run.config->graphicsFont : m_own.graphicsFont;
}

LevelUnit AppSession::LevelUnitSetting() const {
  const std::uint8_t unit = m_run.config ? m_run.config->levelUnit : 0;
  // Stored values 0 to 2 map straight onto LevelUnit; any larger value becomes Auto.
  return unit <= 2 ? static_cast<LevelUnit>(unit) : LevelUnit::Auto;
}

ReportSession& AppSession::ReportFolders() {
  if (m_run.reports) return *m_run.reports;
  if (!m_own.reportsBegun) {
    std::error_code ec;
    // The error_code form does not throw. A failure, or a failed Begin, leaves reportsBegun false,
    // so the next call tries again while the unbegun session is still returned.
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    m_own.reportsBegun = !ec && m_own.reports.Begin(temp.string(), platform::Current<platform::IClock>().Now());
  }
  return m_own.reports;
}

MsaEditorHistory AppSession::MsaEditorLists() {
  if (m_run.config) return MsaEditorHistoryOf(*m_run.config);
  return {&m_own.names, &m_own.conditions, &m_own.partNotes};
}

std::string_view AppSession::PlacesArea() const {
  return m_run.config ? m_run.config->Area(OwnedArea::kDialogPositions) : std::string_view(m_own.places);
}

std::string_view AppSession::WidthsArea() const {
  return m_run.config ? m_run.config->Area(OwnedArea::kColumnWidths) : std::string_view(m_own.widths);
}

std::optional<DialogGeometry> AppSession::DialogPlaceOf(DialogPlace which) const {
  return ReadDialogPlace(PlacesArea(), which);
}

void AppSession::KeepDialogPlace(DialogPlace which, const DialogGeometry& place) {
  // With a run the place goes into the configuration's area and lasts beyond the run; without one
  // it goes into the session's own buffer.
  WriteDialogPlace(m_run.config ? m_run.config->MutableArea(OwnedArea::kDialogPositions) : std::span<char>(m_own.places),
                   which, place);
}

std::array<int, window_places::kWidthsPerSet> AppSession::ColumnWidths(TableWidths which) const {
  return ReadColumnWidths(WidthsArea(), which);
}

void AppSession::KeepColumnWidths(TableWidths which, std::span<const int> widths) {
  WriteColumnWidths(m_run.config ? m_run.config->MutableArea(OwnedArea::kColumnWidths) : std::span<char>(m_own.widths),
                    which, widths);
}

}  // namespace mv
