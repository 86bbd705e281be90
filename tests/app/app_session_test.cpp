/*
 * Checks that the per-shell session state, such as chart, histogram and print options, calculator
 * text, report page, editor lists, dialog places and column widths, lives in each session and not
 * in shared globals. It also checks that binding a session to a run redirects these parts to the
 * run's chart options, reports and configuration, and that an empty binding restores the session's
 * own values untouched.
 */
#include "app/app_session.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/config_file.h"
#include "app/shell.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// What the windows change during a run, changed in one session without any window.
void ChangeEverything(AppSession& s) {
  // Touches one setting of each kind so that both tests can tell afterwards where each change
  // landed.
  s.ChartOptions().conclusion = false;
  s.Histogram().bars3d = true;
  s.Print().landscape = false;
  s.Calculator().SetLevelText("250");
  s.ReportPageSetup() = ReportPage{210, 297, true, 20, 20, 20, 20};
  s.MsaEditorLists().names->push_back("Штангенциркуль");
  s.KeepDialogPlace(DialogPlace::ReportKind, {10, 20, 300, 200, 50});
  const std::vector<int> widths = {80, 120};
  s.KeepColumnWidths(TableWidths::DatasetVarBlocks, widths);
}

// Two sessions (two shells) keep their state apart, and the state is reachable without a window.
TEST(AppSession, TwoSessionsDoNotShareTheirState) {
  test::FakePlatform fake;
  Shell first;
  Shell second;
  ChangeEverything(first.Session());
  AppSession& a = first.Session();
  AppSession& b = second.Session();
  EXPECT_FALSE(a.ChartOptions().conclusion);
  EXPECT_TRUE(b.ChartOptions().conclusion);
  EXPECT_TRUE(a.Histogram().bars3d);
  EXPECT_FALSE(b.Histogram().bars3d);
  EXPECT_FALSE(a.Print().landscape);
  EXPECT_TRUE(b.Print().landscape);
  EXPECT_EQ(a.Calculator().LevelText(), "250");
  EXPECT_EQ(b.Calculator().LevelText(), "");
  EXPECT_EQ(a.ReportPageSetup(), (ReportPage{210, 297, true, 20, 20, 20, 20}));
  // A session that never set a report page keeps an empty optional, and an unknown dialog place is
  // likewise empty.
  EXPECT_FALSE(b.ReportPageSetup());
  EXPECT_EQ(*a.MsaEditorLists().names, std::vector<std::string>{"Штангенциркуль"});
  EXPECT_TRUE(b.MsaEditorLists().names->empty());
  EXPECT_EQ(a.DialogPlaceOf(DialogPlace::ReportKind), (DialogGeometry{10, 20, 300, 200, 50}));
  EXPECT_FALSE(b.DialogPlaceOf(DialogPlace::ReportKind));
  EXPECT_EQ(a.ColumnWidths(TableWidths::DatasetVarBlocks)[1], 120);
  // A table whose widths were never kept reads back 0 for each column.
  EXPECT_EQ(b.ColumnWidths(TableWidths::DatasetVarBlocks)[1], 0);
  EXPECT_EQ(a.LevelUnitSetting(), LevelUnit::Auto);
  // Each call returns the same object within a session, and distinct objects across sessions.
  EXPECT_EQ(&a.ReportFolders(), &a.ReportFolders());
  EXPECT_NE(&a.ReportFolders(), &b.ReportFolders());
}

// Bound to a run, the session works on what the run keeps (its options, its configuration's
// places, lists, font and unit); unbound again, its own values are as they were.
TEST(AppSession, BoundToARunItWorksOnTheRunsPartsAndBackOnItsOwn) {
  test::FakePlatform fake;
  test::TempFolder dir;
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  ConfigFile config(dir.path(), sounds, profiles);
  config.levelUnit = 2;
  config.graphicsFont.size = 14;
  TChartOptions chart;
  ReportSession reports;
  AppSession session;
  session.ChartOptions().dataRange = true;
  session.UseRun({.chart = &chart, .reports = &reports, .config = &config, .reportsFolder = "/reports"});
  // Once bound, reads come from the run's chart options, whose value is false here, not from the
  // session's own true.
  EXPECT_FALSE(session.ChartOptions().dataRange);
  session.ChartOptions().conclusion = false;
  EXPECT_FALSE(chart.conclusion);
  EXPECT_EQ(&session.ReportFolders(), &reports);
  EXPECT_EQ(session.PermanentReportsFolder(), "/reports");
  EXPECT_EQ(session.Config(), &config);
  // The configuration's level unit 2 reads back as Percent.
  EXPECT_EQ(session.LevelUnitSetting(), LevelUnit::Percent);
  EXPECT_EQ(session.GraphicsFont().size, 14);
  ChangeEverything(session);
  // Changes made while bound are written into the configuration's own areas, not into the session.
  EXPECT_EQ(ReadDialogPlace(config.Area(OwnedArea::kDialogPositions), DialogPlace::ReportKind),
            (DialogGeometry{10, 20, 300, 200, 50}));
  EXPECT_EQ(ReadColumnWidths(config.Area(OwnedArea::kColumnWidths), TableWidths::DatasetVarBlocks)[0], 80);
  EXPECT_EQ(*MsaEditorHistoryOf(config).names, std::vector<std::string>{"Штангенциркуль"});

  session.UseRun({});
  // True again because the earlier change to conclusion went to the run's chart options, not to
  // the session's own.
  EXPECT_TRUE(session.ChartOptions().dataRange);
  EXPECT_TRUE(session.ChartOptions().conclusion);
  EXPECT_EQ(session.Config(), nullptr);
  EXPECT_EQ(session.LevelUnitSetting(), LevelUnit::Auto);
  EXPECT_FALSE(session.DialogPlaceOf(DialogPlace::ReportKind));
  EXPECT_TRUE(session.MsaEditorLists().names->empty());
  EXPECT_EQ(session.PermanentReportsFolder(), "");
  // The calculator is the session's own whatever the binding.
  EXPECT_EQ(session.Calculator().LevelText(), "250");
}

}  // namespace
}  // namespace mv
