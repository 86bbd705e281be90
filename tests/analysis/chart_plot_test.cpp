/*
 * Checks the plotting helpers on small worked layouts. EntryAxis cuts the plot width into one
 * equal slot per entry and maps between entries and pixels. DecimateSeries folds a long data set
 * into one value span per pixel column and keeps flagged entries as separate marks. NearestEntry
 * finds the entry under a pixel position, and the tick choosers pick round value steps and spaced
 * entry labels. Values builds data sets whose repeating values 0..6 make each column's span known
 * in advance.
 */
#include "analysis/chart_plot.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

// A data set of n analysed values v(i) = i % 7, every one present.
CDataSet Values(std::uint32_t n) {
  CDataSet set;
  EXPECT_TRUE(set.Allocate(n));
  // Entries are numbered from 1, so entry i holds i % 7.
  for (std::uint32_t i = 1; i <= n; ++i) set.AddPoint(i, 1, 1, 1, true, true, static_cast<double>(i % 7));
  set.ComputeStatistics();
  return set;
}

TEST(EntryAxis, PlacesEntriesInTheMiddleOfTheirSlotsAndFindsThemBack) {
  const EntryAxis axis(4, 10, 400);  // slots of 100 pixels
  const struct {
    double x;
    std::uint32_t entry;
  } kCases[] = {{10, 1}, {109.9, 1}, {110, 2}, {409, 4}, {5000, 4}, {-50, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.x);
    // Slot 2 starts at pixel 110. Positions before or past the axis fall back to the first or last
    // entry.
    EXPECT_EQ(axis.EntryAt(c.x), c.entry);
  }
  // An entry sits in the middle of its slot: entry 1 is at 10 + 50 and entry 4 at 10 + 300 + 50.
  // ColumnOf measures that middle from the axis start, so 360 - 10 = 350.
  EXPECT_DOUBLE_EQ(axis.X(1), 60);
  EXPECT_DOUBLE_EQ(axis.X(4), 360);
  EXPECT_EQ(axis.ColumnOf(4), 350);
}

TEST(DecimateSeries, ADenseSeriesGivesOneRecordPerColumnAndKeepsEveryBeyondAndOwnMark) {
  constexpr std::uint32_t n = 200000;
  CDataSet set = Values(n);
  set.SetFlag(123457, dsp_flag::kBeyond, true);
  set.SetFlag(5, dsp_flag::kSeries, true);
  set.SetFlag(77, dsp_flag::kActive, false);
  set.SetFlag(78, dsp_flag::kActive, false);
  TChartDataX data;
  data.points.resize(n);
  // These chart points are indexed from 0, so they mark entries 77 and 78, the same entries that
  // were made inactive above.
  data.points.SetFlags(76, chart_point_flag::kExcluded);
  data.points.SetFlags(77, chart_point_flag::kFiltered);
  // 200000 entries over 1600 pixels give 125 entries a column, more than one full 0..6 cycle.
  const EntryAxis axis(n, 0, 1600);
  const DecimatedSeries d = DecimateSeries(set, data, axis);
  EXPECT_EQ(d.columns.size(), 1600U);
  EXPECT_FALSE(d.Sparse());
  EXPECT_EQ(d.analysedCount, n - 2);
  // Each column spans the values it holds: 0..6 here.
  EXPECT_EQ(d.columns[800].min, 0);
  EXPECT_EQ(d.columns[800].max, 6);
  // Marks come in entry order: series 5, excluded 77, filtered 78, beyond 123457.
  ASSERT_EQ(d.marks.size(), 4U);
  EXPECT_EQ(d.marks[0].index, 5U);
  EXPECT_EQ(d.marks[0].mark, PlotMark::Series);
  EXPECT_EQ(d.marks[1].mark, PlotMark::Excluded);
  EXPECT_EQ(d.marks[2].mark, PlotMark::Filtered);
  EXPECT_EQ(d.marks[3].index, 123457U);
  EXPECT_EQ(d.marks[3].mark, PlotMark::Beyond);
}

TEST(DecimateSeries, AMovingRangeSeriesStartsAtItsFirstIndex) {
  CDataSet set = Values(10);
  // A range over 3 entries first exists at entry 3. Ten entries on 1000 pixels leave most columns
  // empty.
  set.ToMovingRanges(3);
  const DecimatedSeries d = DecimateSeries(set, TChartDataX{}, EntryAxis(10, 0, 1000));
  ASSERT_FALSE(d.columns.empty());
  EXPECT_EQ(d.columns.front().first, 3U);
  EXPECT_TRUE(d.Sparse());
}

TEST(NearestEntry, FindsThePointOfTheColumnNearestInPixelsAndNothingFarAway) {
  const CDataSet set = Values(200000);
  const EntryAxis axis(200000, 0, 1600);
  const ValueScale scale(0, 6, 0, 600);  // 100 pixels a unit
  const std::uint32_t i = 100003;          // value 100003 % 7 = 1
  const std::uint32_t found = NearestEntry(set, axis, scale, axis.X(i), scale.Y(1), 0.01);
  EXPECT_EQ(found, i);
  // 3.5 lies half a unit, or 50 pixels, from the nearest present values 3 and 4, so nothing lies
  // within 10 and 0 means no entry.
  EXPECT_EQ(NearestEntry(set, axis, scale, axis.X(i), scale.Y(3.5), 10), 0U);
}

TEST(ChooseValueTicks, RoundStepsWithTheirDecimals) {
  const struct {
    double min, max;
    int maxTicks;
    double step;
    int decimals;
    double first;
  } kCases[] = {
      {0, 10, 5, 2, 0, 0},
      {19.9921, 19.9983, 8, 0.001, 3, 19.993},
      {-3, 7, 4, 5, 0, 0},
      {0, 0.0007, 7, 0.0001, 4, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.max);
    // For 19.9921..19.9983 in 8 ticks, the range 0.0062 needs at least 0.000775 a tick, which
    // rounds to 0.001 with 3 decimals. The first tick is the first multiple at or above the
    // minimum, 19.993.
    const ValueTicks t = ChooseValueTicks(c.min, c.max, c.maxTicks);
    EXPECT_NEAR(t.step, c.step, c.step * 1e-9);
    EXPECT_EQ(t.decimals, c.decimals);
    ASSERT_FALSE(t.values.empty());
    EXPECT_NEAR(t.values.front(), c.first, c.step * 1e-6);
    EXPECT_LE(static_cast<int>(t.values.size()), c.maxTicks + 1);
    EXPECT_LE(t.values.back(), c.max);
  }
  // An axis of zero height has one tick and no step, not a division by zero.
  EXPECT_EQ(ChooseValueTicks(0, 0, 5).values.size(), 1U);
}

TEST(ChooseEntryTicks, KeepsLabelsApart) {
  // At 1 pixel an entry, a 45-pixel gap rounds up to every 50th entry, giving ticks 50..1000.
  EXPECT_EQ(ChooseEntryTicks(EntryAxis(5, 0, 500), 40).size(), 5U);
  const auto ticks = ChooseEntryTicks(EntryAxis(1000, 0, 1000), 45);  // 1 pixel an entry: every 50th
  ASSERT_EQ(ticks.size(), 20U);
  EXPECT_EQ(ticks.front(), 50U);
}

}  // namespace
}  // namespace mv
