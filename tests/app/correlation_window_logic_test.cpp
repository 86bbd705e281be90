/*
 * Tests the logic behind the correlation window without drawing anything. It covers the grid of
 * parameter pairs with its texts, hints and colours, moving the chosen pair with arrow steps, and
 * the scatter diagram built for that pair. It also covers the settings stored in the dataset and
 * the check of a typed critical value. WindowFixture supplies a three-parameter dataset and a
 * selection over its one block. Compute must return an empty text before the grid, diagram or
 * texts are read.
 */
#include "app/correlation_window_logic.h"

#include <gtest/gtest.h>

#include "../analysis/corr_dataset.h"

namespace mv {
namespace {

// Three parameters: P2 rises with P1 (r > 0), P3 falls with it (r < 0); six samples of one
// point, the last inactive.
struct WindowFixture : CorrDataset {
  WindowFixture() : CorrDataset(3) {
    const double x[] = {1, 2, 3, 4, 5, 6};
    const double y[] = {2, 4, 5, 9, 10, 13};
    const double z[] = {9, 7, 6, 4, 2, 1};
    for (int k = 0; k < 6; ++k) AddSample({{{x[k], y[k], z[k]}}}, k < 5);
    // Statistics are computed once all samples are in, before any logic reads the dataset.
    ds.ComputeAllStats();
    // The selection points into this fixture's own dataset, so the fixture must outlive and not be
    // copied away from the logic using it.
    selection.dataset = &ds;
    selection.blocks = {block};
  }
  SampleSelection selection;
};

TEST(CorrelationWindowLogic, GridTextsHintsAndColours) {
  WindowFixture f;
  CorrelationWindowLogic logic(f.ds, f.selection, CorrelationMode::Values);
  ASSERT_EQ(logic.Compute(), "");
  EXPECT_EQ(logic.Title(), "Корреляция между параметрами (по индивидуальным значениям)");
  ASSERT_EQ(logic.RowCount(), 3);
  // The columns are the name, the distribution kind and one per parameter. Parameter j therefore
  // sits in column j + 2, and row i meets the diagonal at column i + 2.
  ASSERT_EQ(logic.ColumnCount(), 5);
  EXPECT_EQ(logic.HeaderText(0), " Параметры");
  EXPECT_EQ(logic.HeaderText(1), " Норм.");
  EXPECT_EQ(logic.HeaderText(4), "3");
  EXPECT_EQ(logic.CellText(1, 0), "2. P2");
  EXPECT_EQ(logic.CellText(0, 2), "");  // the diagonal
  EXPECT_EQ(logic.CellText(0, 3), logic.Matrix().CellText(0, 1));
  EXPECT_EQ(logic.CellHint(0, 0), "Параметр:  P1");
  EXPECT_EQ(logic.CellHint(0, 1).rfind("Вид распределения данных:  ", 0), 0u);
  EXPECT_EQ(logic.CellHint(0, 3), "Коэффициент корреляции:  " + logic.Matrix().PairLine(0, 1));
  EXPECT_EQ(logic.CellHint(0, 2), "");

  // The diagonal is grey, and the positive P1–P2 pair takes one colour. Both negative pairs, P1–P3
  // and P3–P2, take another, and the first two columns have none.
  const struct {
    int row, column;
    std::optional<std::uint32_t> colour;
  } kColours[] = {
      {0, 2, 0x808080}, {0, 3, 0xFFC0FF}, {0, 4, 0xC0FFFF}, {2, 3, 0xC0FFFF}, {0, 0, std::nullopt}, {0, 1, std::nullopt},
  };
  for (const auto& c : kColours) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    EXPECT_EQ(logic.CellColour(c.row, c.column), c.colour);
  }
}

TEST(CorrelationWindowLogic, ArrowsMovePastTheDiagonalAndTheDiagramFollows) {
  WindowFixture f;
  CorrelationWindowLogic logic(f.ds, f.selection, CorrelationMode::Values);
  ASSERT_EQ(logic.Compute(), "");
  // The chosen pair starts at the first cell off the diagonal: row P1, column P2. Move returns
  // false and keeps the pair when the step would land on the diagonal with nothing beyond it, or
  // would leave the grid.
  ASSERT_EQ(logic.ChosenX(), 0u);
  ASSERT_EQ(logic.ChosenY(), 1u);
  const struct {
    int rows, columns;
    bool moved;
    std::size_t x, y;
  } kSteps[] = {
      {0, -1, false, 0, 1},  // the diagonal (0, 0) and nothing left of it
      {0, 1, true, 0, 2},    {0, 1, false, 0, 2},  // the last column
      {1, 0, true, 1, 2},
      {1, 0, false, 1, 2},  // (2, 2) is the diagonal and (3, 2) does not exist
  };
  std::size_t step = 0;
  for (const auto& s : kSteps) {
    SCOPED_TRACE(step++);
    EXPECT_EQ(logic.Move(s.rows, s.columns), s.moved);
    EXPECT_EQ(logic.ChosenX(), s.x);
    EXPECT_EQ(logic.ChosenY(), s.y);
    EXPECT_EQ(logic.PairLine(), logic.Matrix().PairLine(s.x, s.y));
  }
  // Left from (1, 2) passes over (1, 1) to (1, 0).
  EXPECT_TRUE(logic.Move(0, -1));
  EXPECT_EQ(logic.ChosenX(), 1u);
  EXPECT_EQ(logic.ChosenY(), 0u);
  // The diagram shows P2 across and P1 up, point by point.
  const ScatterDiagram& d = logic.Diagram();
  ASSERT_TRUE(d.valid);
  EXPECT_EQ(d.x.name, "P2");
  EXPECT_EQ(d.y.name, "P1");
  ASSERT_EQ(d.points.size(), 6u);
  EXPECT_EQ(d.points[3].x, 9);
  EXPECT_EQ(d.points[3].y, 4);
  EXPECT_FALSE(d.points[5].active);
  EXPECT_TRUE(d.hasLine);
  EXPECT_DOUBLE_EQ(d.slope, logic.Matrix().Pair(1, 0).stats.slope);
  EXPECT_EQ(logic.ChosenParameter(), 2);
  EXPECT_EQ(logic.PointText(5), " Точка 6 (блок 1, выборка 6, замер 1):  X=13.000, Y=6.000 (неактивна)");
  EXPECT_EQ(logic.PairCaption(), "X: 2. P2   Y: 1. P1");
}

TEST(ScatterDiagram, OptionsDecideInactivePointsLevelsAndRanges) {
  WindowFixture f;
  TSPCParameter& p1 = *f.ds.Parameter(1);
  p1.SetTolerance(0.0, 20.0, 3.5);
  p1.SetDataLimits(-10.0, 50.0, std::nullopt);
  CorrelationMatrix m;
  ASSERT_EQ(f.Compute(m), "");

  // By default the axis spans the values 1..6, widened by 5 % of that range (0.25 on each side).
  // Of P1's levels, only the nominal 3.5 falls inside it.
  CorrelationSettings s;  // inactive points, tolerances, nominal; no limits, tolerance not in full
  ScatterDiagram d = BuildScatterDiagram(m, f.ds, 0, 1, s);
  ASSERT_TRUE(d.valid);
  EXPECT_EQ(d.points.size(), 6u);
  // The range is that of the values (1..6) with margins: only the nominal lies in it.
  EXPECT_NEAR(d.x.min, 1 - 0.25, 1e-12);
  EXPECT_NEAR(d.x.max, 6 + 0.25, 1e-12);
  ASSERT_EQ(d.x.levels.size(), 1u);
  EXPECT_EQ(d.x.levels[0].kind, ScatterLevelKind::Nominal);
  EXPECT_TRUE(d.x.hasBoxPlot);

  s.inactivePoints = false;
  s.toleranceInFull = true;
  s.boxPlots = false;
  // Hiding inactive points drops the sixth sample. With the whole tolerance shown, both tolerance
  // limits join the nominal as levels.
  d = BuildScatterDiagram(m, f.ds, 0, 1, s);
  EXPECT_EQ(d.points.size(), 5u);
  EXPECT_NEAR(d.x.min, -1, 1e-12);  // 0..20 with 5 % margins
  EXPECT_NEAR(d.x.max, 21, 1e-12);
  EXPECT_EQ(d.x.levels.size(), 3u);
  EXPECT_FALSE(d.x.hasBoxPlot);

  s.axisLimits = true;
  // With axis limits on, the data limits -10..50 set the span, widened by 3 (5 % of 60), and the
  // two limits add two more levels.
  d = BuildScatterDiagram(m, f.ds, 0, 1, s);
  EXPECT_NEAR(d.x.min, -13, 1e-12);  // -10..50
  EXPECT_NEAR(d.x.max, 53, 1e-12);
  EXPECT_EQ(d.x.levels.size(), 5u);

  // A parameter paired with itself, or an index past the last parameter, yields no diagram.
  EXPECT_FALSE(BuildScatterDiagram(m, f.ds, 1, 1, s).valid);
  EXPECT_FALSE(BuildScatterDiagram(m, f.ds, 0, 3, s).valid);
}

TEST(ScatterDiagram, ByMeansNoBoxPlotsAndNoPointNumber) {
  WindowFixture f;
  CorrelationWindowLogic logic(f.ds, f.selection, CorrelationMode::Means);
  ASSERT_EQ(logic.Compute(), "");
  EXPECT_EQ(logic.Title(), "Корреляция между параметрами");
  EXPECT_FALSE(logic.Diagram().x.hasBoxPlot);
  EXPECT_EQ(logic.BoxPlotText(false), "");
  // By means, a point is named by block and sample only, with no measurement number.
  EXPECT_EQ(logic.PointText(0), " Точка 1 (блок 1, выборка 1):  X=1.000, Y=2.000");
}

TEST(CorrelationWindowLogic, SettingsGoIntoTheDatasetAndRenewTheMatrix) {
  WindowFixture f;
  f.ds.isNew = false;
  // Marking the dataset as saved lets the test see that applying settings marks it as changed.
  f.ds.changedAt = f.ds.savedAt = 0;
  ASSERT_FALSE(f.ds.IsChanged());
  CorrelationWindowLogic logic(f.ds, f.selection, CorrelationMode::Values);
  ASSERT_EQ(logic.Compute(), "");
  EXPECT_EQ(logic.CriticalLine(), "0.878  (авто)");  // 5 active pairs
  CorrelationSettings s = logic.Settings();
  s.manualCritical = true;
  s.critical = 0.5;
  bool changed = false;
  // The new critical value is written into the dataset, where ReadCorrelationSettings reads it
  // back unchanged. The critical line then shows it as typed, without the auto mark.
  EXPECT_EQ(logic.ApplySettings(s, &changed), "");
  EXPECT_TRUE(changed);
  EXPECT_TRUE(f.ds.IsChanged());
  EXPECT_EQ(logic.CriticalLine(), "0.5");
  EXPECT_EQ(ReadCorrelationSettings(f.ds), s);
  // The same settings again change nothing.
  EXPECT_EQ(logic.ApplySettings(s, &changed), "");
  EXPECT_FALSE(changed);
  // A setting of the diagram only renews the diagram.
  s.inactivePoints = false;
  EXPECT_EQ(logic.ApplySettings(s, &changed), "");
  EXPECT_TRUE(changed);
  EXPECT_EQ(logic.Diagram().points.size(), 5u);
}

TEST(CorrelationWindowLogic, ManualCriticalValueAsTyped) {
  const struct {
    const char* typed;
    std::optional<double> value;
  } kCases[] = {{"0.5", 0.5}, {"0,1", 0.1}, {" 0.9 ", 0.9}, {"0.95", std::nullopt}, {"0.05", std::nullopt},
                {"", std::nullopt}, {"много", std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    test::FakePlatform fake;
    // A comma counts as a decimal point and surrounding spaces are ignored. 0.1 and 0.9 pass,
    // while 0.05, 0.95, empty text and non-numbers do not. Each rejection shows exactly one
    // kBadCriticalValue message, and an accepted value shows none.
    EXPECT_EQ(CheckManualCritical(c.typed), c.value);
    if (c.value) {
      EXPECT_TRUE(fake.messages.shown.empty());
    } else {
      ASSERT_EQ(fake.messages.shown.size(), 1u);
      EXPECT_EQ(fake.messages.shown[0].text, kBadCriticalValue);
    }
  }
}

}  // namespace
}  // namespace mv
