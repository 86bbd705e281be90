/*
 * Tests the GRR chart builders in two ways. The pure rules are called directly: the percentage
 * beyond the limits, the control-chart limits, the conclusion texts, the coinciding-operator
 * marks, the room for a conclusion and the palette. Whole charts are built through the GrrStudy
 * fixture, which fills a one-study dataset and calls BuildGrrChart in Russian at a given size.
 * Test data come from Spread, which gives each operator a fixed offset per part and an even spread
 * of trials, so every expected figure can be worked out by hand. Each chart test inspects the
 * returned GrrChart model (limits, series points flagged beyond, counts, texts, tables, bars and
 * axes), and the last one checks that the model is written to JSON.
 */
#include "msa/grr_charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/json_writer.h"
#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/msa_tables.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using Trials = std::vector<std::vector<double>>;  // [trial][part]

// A dataset with one GRR study of factor operators "A", "B", ... and the given values.
class GrrStudy {
 public:
  // Creates and fills study 1 directly. The part count is taken from the first trial of the first
  // operator, so every operator and trial must have that many values. Operator k gets the factor
  // name 'A' + k. The method is fixed to average and range, and operators are factors rather than
  // persons, which the wording of the conclusions depends on.
  GrrStudy(int trials, const std::vector<Trials>& operators, int decimals = 2) {
    (void)ds.CreateStudy(1);
    s = static_cast<TMSAInspection_GRR*>(&ds.Study(1));
    s->name = "Штангенциркуль";
    s->data.trials = static_cast<std::uint8_t>(trials);
    s->data.parts = static_cast<std::uint8_t>(operators.at(0).at(0).size());
    s->data.operatorsArePersons = false;
    s->data.decimals = static_cast<std::uint8_t>(decimals);
    s->data.method = GrrMethodKind::AverageRange;
    for (std::size_t k = 0; k < operators.size(); ++k) {
      GrrOperator& op = s->data.operators.emplace_back();
      op.factorName = std::string(1, static_cast<char>('A' + k));
      for (std::size_t t = 0; t < operators[k].size(); ++t)
        for (std::size_t p = 0; p < operators[k][t].size(); ++p) op.values[t][p] = operators[k][t][p];
    }
  }
  // Builds the chart from the study as it stands at call time, so tests may change s->data or the
  // options between calls. The default 1600 x 1000 leaves room for the conclusion.
  GrrChart Chart(MsaChartKind kind, const MsaChartOptions& options = {}, int w = 1600, int h = 1000) const {
    return BuildGrrChart(ds, *s, kind, options, Lang::Ru, w, h);
  }

  // Declared before ds, so it is constructed before the dataset and destroyed after it.
  test::FakePlatform fake;
  TDatasetMSA ds;
  // Points into ds, so it stays usable only while this fixture and its study 1 exist.
  TMSAInspection_GRR* s = nullptr;
};

// Each operator measures part p as base[p] + its offset, its trials spread by `spread` around
// that (so every operator range is `spread` and its part mean is base + offset).
std::vector<Trials> Spread(const std::vector<double>& base, const std::vector<double>& offsets, int trials,
                           double spread) {
  std::vector<Trials> ops;
  for (double off : offsets) {
    Trials t(static_cast<std::size_t>(trials));
    for (int i = 0; i < trials; ++i) {
      // With two trials and spread 0.1 the shifts are -0.05 and +0.05. With three trials and
      // spread 0.02 they are -0.01, 0 and +0.01. A single trial gets no shift, which also avoids
      // dividing by zero.
      const double shift = trials == 1 ? 0 : -spread / 2 + spread * i / (trials - 1);
      for (double b : base) t[static_cast<std::size_t>(i)].push_back(b + off + shift);
    }
    ops.push_back(t);
  }
  return ops;
}

// Counts only series of kind "operator", so i is the operator's index in chart order, whatever
// other series come between them.
const GrrChartSeries& OperatorSeries(const GrrChart& c, std::size_t i) {
  std::size_t n = 0;
  for (const GrrChartSeries& s : c.series) {
    if (s.kind == "operator" && n++ == i) return s;
  }
  ADD_FAILURE() << "no operator series " << i;
  // The fallback holds 20 points, so a caller indexing points[5] after the reported failure still
  // stays in range.
  static const GrrChartSeries kNone{"", "", 0, 0, std::vector<GrrChartPoint>(20), 0};
  return kNone;
}

// 15/30 is exactly 50. For halves: 1/8 = 12.5 gives 12 and 3/8 = 37.5 gives 38, each going to the
// even neighbour. 0/0 yields 0 instead of failing.
TEST(GrrChartRules, ShareOfPointsBeyondRoundsHalfToEven) {
  const struct {
    int outside, total, pct;
    const char* line;
  } kCases[] = {
      {16, 30, 53, "53% точек за пределами контрольных границ (>=50%, достаточно)"},
      {15, 30, 50, "50% точек за пределами контрольных границ (>=50%, достаточно)"},
      {14, 30, 47, "47% точек за пределами контрольных границ (<50%, недостаточно)"},
      {1, 8, 12, "12% точек за пределами контрольных границ (<50%, недостаточно)"},
      {3, 8, 38, "38% точек за пределами контрольных границ (<50%, недостаточно)"},
      {0, 0, 0, "0% точек за пределами контрольных границ (<50%, недостаточно)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.outside) + "/" + std::to_string(c.total));
    EXPECT_EQ(GrrBeyondPercent(c.outside, c.total), c.pct);
    EXPECT_EQ(GrrPercentLine(c.pct, Lang::Ru), c.line);
    const std::string conclusion = GrrAverageConclusion(false, c.pct, c.outside, c.total, "контролер");
    // A share counts as enough from 50 on, so pct > 49 marks the acceptable cases. An acceptable
    // conclusion must contain no negation at all.
    const bool ok = c.pct > 49;
    EXPECT_EQ(conclusion.find(ok ? "ИС приемлема" : "ИС неприемлема") != std::string::npos, true);
    EXPECT_EQ(conclusion.find("не ") == std::string::npos, ok);
  }
  EXPECT_EQ(GrrPercentLine(53, Lang::En), "53% dots out of control limits (>=50%, enouth)");
  EXPECT_EQ(GrrPercentLine(47, Lang::En), "47% dots out of control limits (<50%,  not enouth)");
}

TEST(GrrChartRules, LimitsByTheChartConstants) {
  // With the subgroup-of-3 constant A2 = 1.023 the limits are 10 ∓ 1.023 × 0.3, that is 10 ∓
  // 0.3069.
  const GrrLimits avg = GrrAverageLimits(3, 10, 0.3);
  EXPECT_NEAR(avg.lcl, 9.6931, 1e-9);
  EXPECT_NEAR(avg.ucl, 10.3069, 1e-9);
  EXPECT_TRUE(avg.lclExists && avg.uclExists);
  // The range chart's lower limit exists only for subgroups above 6 (D3 of the printed table).
  const struct {
    int n;
    double ucl;
    bool lcl;
    double lclValue;
  } kCases[] = {{2, 0.6534, false, 0},      {3, 0.5148, false, 0},     {5, 0.4228, false, 0},
                {6, 0.4008, false, 0},      {7, 0.3848, true, 0.0152}, {10, 0.3554, true, 0.0446}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.n);
    // The upper limit is D4 × R̄, for example 3.267 × 0.2 = 0.6534 at n = 2. At n = 7 the lower
    // limit is 0.076 × 0.2 = 0.0152. Where no lower limit exists its value is 0.
    const GrrLimits r = GrrRangeLimits(c.n, 0.2);
    EXPECT_NEAR(r.ucl, c.ucl, 1e-9);
    EXPECT_TRUE(r.uclExists);
    EXPECT_EQ(r.lclExists, c.lcl);
    EXPECT_NEAR(r.lcl, c.lclValue, 1e-9);
  }
}

TEST(GrrChartRules, RangeConclusionCountsItsPoints) {
  // Shared middle of the sentence. Before it, the noun agrees with the count (1 точку, 3 точки, 5
  // точек). After it, the operator word is put in the plural.
  const std::string tail = " выше верхней контрольной границы. Следует очистить данные либо от образцов, либо от ";
  EXPECT_EQ(GrrRangeConclusion(1, "контролер"),
            "Карта размахов содержит 1 точку" + tail +
                "контролеров, у которых есть такие точки (удалить или сделать неактивными)");
  EXPECT_NE(GrrRangeConclusion(3, "контролер").find("содержит 3 точки выше"), std::string::npos);
  EXPECT_NE(GrrRangeConclusion(5, "контролер").find("содержит 5 точек выше"), std::string::npos);
  EXPECT_NE(GrrRangeConclusion(1, "фактор").find("либо от факторов, у которых"), std::string::npos);
  EXPECT_EQ(GrrRangeConclusion(0, "контролер"),
            "Карта размахов показывает управляемое состояние ИС - размахи по каждому образцу у всех контролеров в "
            "допустимых пределах");
}

TEST(GrrChartRules, CoincidingMarksRepeatPassesUntilStable) {
  const struct {
    const char* name;
    std::vector<std::vector<double>> values;
    std::vector<bool> marks;
  } kCases[] = {
      {"two equal, one not", {{1, 2, 3}, {1, 2, 3}, {1, 2, 4}}, {true, true, false}},
      {"all equal", {{1, 2}, {1, 2}}, {true, true}},
      // A and C agree at part 2 only after B and D lost their marks there; at part 1 A's partner
      // was B and C's was D, so only the second pass clears them.
      {"needs a second pass", {{1, 5}, {1, 6}, {2, 5}, {2, 7}}, {false, false, false, false}},
      {"one operator", {{1, 2}}, {false}},
      {"within 1e-12", {{1.0}, {1.0 + 1e-13}}, {true, true}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each operator gets one mark. The last case shows that values closer than 1e-12 count as
    // equal.
    EXPECT_EQ(GrrCoincidingMarks(c.values), c.marks);
  }
}

TEST(GrrChartRules, ConclusionRoomByKindAndArea) {
  const struct {
    MsaChartKind kind;
    bool zero;
    int w, h;
    int lines;
    bool room;
  } kCases[] = {
      {MsaChartKind::Average, false, 1600, 230, 5, true},  {MsaChartKind::Average, false, 1600, 229, 5, false},
      {MsaChartKind::Average, false, 1199, 245, 6, false}, {MsaChartKind::Average, false, 1199, 246, 6, true},
      {MsaChartKind::Average, true, 800, 198, 3, true},    {MsaChartKind::Range, false, 1600, 198, 3, true},
      {MsaChartKind::Histogram, false, 1000, 213, 4, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    // The boundary pairs fix exact heights. At width 1600 an average-chart conclusion takes 5
    // lines and needs 230 high, while at 1199 it takes 6 lines and needs 246. A zero-range
    // conclusion takes 3 lines, and 4 histogram lines do not fit in 213.
    EXPECT_EQ(GrrConclusionLines(c.kind, c.zero, c.w), c.lines);
    EXPECT_EQ(GrrConclusionHasRoom(c.kind, c.zero, c.w, c.h), c.room);
  }
}

TEST(GrrChartRules, PaletteStopsAtItsTwelfthColour) {
  // Operator numbers start at 1 and are clamped to the palette: 0 gets the first colour, and
  // anything from 12 up gets the twelfth.
  EXPECT_EQ(GrrOperatorColour(1), kGrrOperatorPalette[0]);
  EXPECT_EQ(GrrOperatorColour(12), kGrrOperatorPalette[11]);
  EXPECT_EQ(GrrOperatorColour(20), kGrrOperatorPalette[11]);
  EXPECT_EQ(GrrOperatorColour(0), kGrrOperatorPalette[0]);
}

// 3 operators x 10 parts x 2 trials: every operator range 0.1, grand mean 10, limits 10 ∓ 0.188.
// Five parts lie far from the centre (15 points beyond); part 6 lies near the upper limit,
// where only operator B (offset +0.005) crosses it.
const std::vector<double> kSixteenBeyond = {9, 11, 9.5, 10.5, 10.4, 10.185, 9.85, 9.85, 9.85, 9.865};
const std::vector<double> kOffsets = {0, 0.005, -0.005};

TEST(GrrAverageChart, SixteenOfThirtyBeyondIsEnough) {
  // 16 of 30 is 53.3%, shown as 53.
  GrrStudy g(2, Spread(kSixteenBeyond, kOffsets, 2, 0.1));
  const GrrChart c = g.Chart(MsaChartKind::Average);
  ASSERT_TRUE(c.areaText.empty()) << c.areaText;
  EXPECT_EQ(c.title, "Карта средних");
  EXPECT_EQ(c.total, 30);
  EXPECT_EQ(c.outside, 16);
  EXPECT_EQ(c.pct, 53);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.percentLine, "53% точек за пределами контрольных границ (>=50%, достаточно)");
  ASSERT_EQ(c.limits.size(), 3u);
  // A2 for subgroups of two is 1.88, and every range, and so R̄, is 0.1.
  EXPECT_NEAR(c.limits[0].value, 10 - 1.88 * 0.1, 1e-9);
  EXPECT_NEAR(c.limits[2].value, 10 + 1.88 * 0.1, 1e-9);
  // Index 5 is part 6, and operator series 1 is B.
  EXPECT_TRUE(OperatorSeries(c, 1).points[5].beyond);
  EXPECT_FALSE(OperatorSeries(c, 0).points[5].beyond);
  EXPECT_NE(c.conclusionText.find("разрешающая способность ИС приемлема"), std::string::npos);
  EXPECT_EQ(c.conclusionText.find("не "), std::string::npos);
  EXPECT_NE(c.conclusionText.find("(16 из 30)"), std::string::npos);
  ASSERT_EQ(c.conclusion.size(), 2u);  // the text's two lines, with room in 1600 x 1000
  EXPECT_TRUE(c.coinciding.empty());
  // Every point and limit lies inside the vertical axis; the parts are the horizontal places.
  for (const GrrChartSeries& s : c.series)
    for (const GrrChartPoint& p : s.points) EXPECT_TRUE(p.value > c.y.min && p.value < c.y.max);
  // Parts sit at places 1 to 10, so the axis reaches half a place beyond each end.
  EXPECT_DOUBLE_EQ(c.x.min, 0.5);
  EXPECT_DOUBLE_EQ(c.x.max, 10.5);
}

TEST(GrrAverageChart, ZeroAverageRangeHasNoLimitsNorPercentage) {
  // A spread of 0 makes every range zero, so R̄ is 0 and no limits can be drawn. Persons instead
  // of factors switch the sentence to "по контролерам".
  GrrStudy g(2, Spread(kSixteenBeyond, kOffsets, 2, 0));
  g.s->data.operatorsArePersons = true;
  const GrrChart c = g.Chart(MsaChartKind::Average);
  ASSERT_TRUE(c.areaText.empty());
  EXPECT_FALSE(c.limits[0].exists);
  EXPECT_FALSE(c.limits[2].exists);
  EXPECT_FALSE(c.hasPercent);
  EXPECT_TRUE(c.percentLine.empty());
  EXPECT_EQ(c.outside, 0);
  EXPECT_EQ(c.conclusionText,
            "Средний размах по контролерам - нулевой . Разрешающую способность ИС оценить невозможно");
}

TEST(GrrAverageChart, OptionalSeriesFollowTheOptions) {
  GrrStudy g(2, Spread(kSixteenBeyond, kOffsets, 2, 0.1));
  MsaChartOptions o;
  for (MsaFlag f : {MsaFlag::GrrReferenceSeries, MsaFlag::GrrPartMeanSeries, MsaFlag::GrrDataArea,
                    MsaFlag::GrrIndividualValues})
    o.SetFlag(f, true);
  const auto kinds = [](const GrrChart& c) {
    std::vector<std::string> k;
    for (const auto& s : c.series) k.push_back(s.kind);
    return k;
  };
  // Without a reference at every part, no reference series.
  std::vector<std::string> got = kinds(g.Chart(MsaChartKind::Average, o));
  EXPECT_EQ(std::count(got.begin(), got.end(), "reference"), 0);
  // Three operators give three areaMin series and three values series but only one partMean
  // series.
  EXPECT_EQ(std::count(got.begin(), got.end(), "partMean"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "areaMin"), 3);
  EXPECT_EQ(std::count(got.begin(), got.end(), "values"), 3);
  for (std::size_t p = 0; p < 10; ++p) {
    g.s->data.partList[p].hasReference = true;
    g.s->data.partList[p].reference = 20;  // far above: the axis must widen to take it in
  }
  const GrrChart c = g.Chart(MsaChartKind::Average, o);
  got = kinds(c);
  EXPECT_EQ(std::count(got.begin(), got.end(), "reference"), 1);
  EXPECT_GT(c.y.max, 20);
  // The individual values series holds every trial.
  const auto values = std::find_if(c.series.begin(), c.series.end(), [](const auto& s) { return s.kind == "values"; });
  // find_if takes the first values series, which holds one operator's 2 trials × 10 parts = 20
  // points.
  EXPECT_EQ(values->points.size(), 20u);
}

TEST(GrrRangeChart, OnePointAboveTheUpperLimit) {
  auto data = Spread(kSixteenBeyond, kOffsets, 2, 0.1);
  // R̄ becomes (30 × 0.1 + 0.6) / 30 = 0.12, so the upper limit is 3.267 × 0.12 ≈ 0.392 and only
  // this range of 0.7 lies above it. Subgroups of two have no lower limit.
  data[2][1][4] += 0.6;  // operator C, second trial of part 5: range 0.7
  GrrStudy g(2, data);
  const GrrChart c = g.Chart(MsaChartKind::Range);
  ASSERT_TRUE(c.areaText.empty());
  EXPECT_EQ(c.title, "Карта размахов");
  EXPECT_FALSE(c.limits[0].exists);
  EXPECT_TRUE(c.limits[2].exists);
  EXPECT_EQ(c.outside, 1);
  EXPECT_FALSE(c.ok);
  EXPECT_TRUE(OperatorSeries(c, 2).points[4].beyond);
  EXPECT_EQ(c.conclusionText.rfind("Карта размахов содержит 1 точку выше", 0), 0u);
  // The operators are factors, so the sentence says "факторов" rather than "контролеров".
  EXPECT_NE(c.conclusionText.find("либо от факторов"), std::string::npos);
  // Ranges cannot be negative, and the axis does not go below zero.
  EXPECT_GE(c.y.min, 0);
}

TEST(GrrCharts, TooFewMeasurementsWarnAndOneTrialHasNoRangeChart) {
  // 2 operators × 5 parts make 10 measurements, fewer than the more-than-15 asked for. The chart
  // is still built and only warns.
  GrrStudy small(2, Spread({1, 2, 3, 4, 5}, {0, 0.1}, 2, 0.1));
  const GrrChart c = small.Chart(MsaChartKind::Average);
  ASSERT_TRUE(c.areaText.empty());
  EXPECT_EQ(c.warnings.at(0),
            "Количество измерений (произведение числа контролеров на число образцов) должно быть более 15 (сейчас - 10)");

  GrrStudy single(1, Spread(kSixteenBeyond, kOffsets, 1, 0));
  // One trial gives no ranges, so only the range chart is refused and the average chart still
  // builds.
  EXPECT_EQ(single.Chart(MsaChartKind::Range).areaText, kGrrRangeNeedsTrialsText);
  EXPECT_TRUE(single.Chart(MsaChartKind::Average).areaText.empty());

  GrrStudy lonely(2, Spread(kSixteenBeyond, {0}, 2, 0.1));  // one operator: nothing to chart
  for (MsaChartKind k : {MsaChartKind::Average, MsaChartKind::Range, MsaChartKind::Histogram})
    EXPECT_EQ(lonely.Chart(k).areaText, kGrrNoChartText);
  // The Bias kind gets the general no-data text instead of the GRR one.
  EXPECT_EQ(lonely.Chart(MsaChartKind::Bias).areaText, "Недостаточно данных для построения графика");
}

TEST(GrrCharts, IdenticalOperatorsAreMarkedInTheTable) {
  // Offsets 0 and 0 make A and B equal value for value, so both are marked and listed. C differs
  // by 0.05 everywhere.
  auto data = Spread(kSixteenBeyond, {0, 0, 0.05}, 2, 0.1);
  GrrStudy g(2, data);
  const GrrChart c = g.Chart(MsaChartKind::Average);
  ASSERT_EQ(c.coinciding.size(), 2u);
  ASSERT_EQ(c.operatorTable.rows.size(), 3u);
  EXPECT_EQ(c.operatorTable.columns[0], "   Фактор (*-данные совпадают)");
  EXPECT_EQ(c.operatorTable.rows[0][0], "*" + c.coinciding[0]);
  EXPECT_EQ(c.operatorTable.rows[1][0], "*" + c.coinciding[1]);
  EXPECT_NE(c.operatorTable.rows[2][0].front(), '*');
  EXPECT_EQ(c.operatorTable.columns,
            (std::vector<std::string>{"   Фактор (*-данные совпадают)", " Попытки", " X сред.", " R сред.", " Сигма С"}));
  // X̄a and R̄a with decimals + 2; σC = R̄a / d2*(2, 10) = 0.1 / 1.16.
  EXPECT_EQ(c.operatorTable.rows[2][1], "2");
  // C's mean 10 + 0.05 and its R̄a 0.1 use 2 + 2 = 4 decimals. 100% is C's R̄a against the
  // smallest R̄a, every one being 0.1.
  EXPECT_EQ(c.operatorTable.rows[2][2], "10.0500");
  EXPECT_EQ(c.operatorTable.rows[2][3], "0.1000  (100%)");
  EXPECT_EQ(c.operatorTable.rows[2][4], "0.0862");
}


// 3 operators x 10 parts x 3 trials: parts 0.5 apart, operators 0.3 apart (AV well above EV);
// A and B repeat within 0.02, C within 0.5, so only C's deviations spread widely.
std::vector<Trials> HistogramData() {
  // The offsets average 0, so each part mean equals base. A's deviations then centre on -0.3, B's
  // on 0 and C's on +0.3, with C's trials shifted by -0.25, 0 and 0.25.
  std::vector<double> base;
  for (int p = 0; p < 10; ++p) base.push_back(10 + 0.5 * p);
  auto a = Spread(base, {-0.3}, 3, 0.02);
  auto b = Spread(base, {0}, 3, 0.02);
  auto c = Spread(base, {0.3}, 3, 0.5);
  return {a[0], b[0], c[0]};
}

TEST(GrrHistogram, ConclusionOfCodeFourNamesTheVariableOperator) {
  GrrStudy g(3, HistogramData());
  g.s->tvApproach.mode = 1;  // TV = a surrogate sigma of 1.5: GRR about 22 % of it
  g.s->tvApproach.surrogateSigma = 1.5;
  const GrrChart c = g.Chart(MsaChartKind::Histogram);
  ASSERT_TRUE(c.areaText.empty()) << c.areaText;
  EXPECT_EQ(c.title, "Нормализованная гистограмма");
  // Code 4 is the conditional class, 10% to 30%.
  ASSERT_EQ(c.resultCode, 4);
  ASSERT_EQ(c.histograms.size(), 3u);
  EXPECT_NEAR(c.histograms[2].sigmaP, 0.25 * std::sqrt(2.0 * 10 / 29), 1e-9);  // {-0.25, 0, 0.25} x 10 parts
  // C's deviations from the part means average its offset, 0.3. sigmaC is C's R̄ of 0.5 over
  // d2*(3, 10).
  EXPECT_NEAR(c.histograms[2].meanDeviation, 0.3, 1e-9);
  EXPECT_NEAR(c.histograms[2].sigmaC, 0.5 / GrrD2Star(3, 10), 1e-12);
  EXPECT_EQ(c.conclusionText, std::string(ResultTextRu(4)) + " (10% <= GRR <= 30%)" +
                                  ". \r\nПервоочередное внимание следует уделить различиям между контролерами (AV > EV)" +
                                  ". \r\nИзменчивость 1 из 3 контролеров (#" + c.histograms[2].name +
                                  ") желательно снизить (сигма Sp > 10%[TV])");
  ASSERT_EQ(c.conclusion.size(), 3u);
  // The bar panel: one bar per operator in % of TV, then EV, AV and GRR in the code's class.
  ASSERT_EQ(c.bars.size(), 6u);
  EXPECT_NEAR(c.bars[2].value, 100 * c.histograms[2].sigmaP / 1.5, 1e-9);
  EXPECT_EQ(c.bars[2].colour, "operator");
  EXPECT_EQ(c.bars[5].label, "GRR");
  EXPECT_EQ(c.bars[5].colour, "conditional");
  // C's bar is 100 × 0.25 × √(20/29) / 1.5 ≈ 13.8%, so the scale must reach at least 13.
  EXPECT_GE(c.barScaleMax, 13);
  // With the operators' own sigma the sentence says so, and the table adds the histogram columns.
  MsaChartOptions own;
  // Turning GrrFullSigma off makes the sentence use Sc instead of Sp.
  own.SetFlag(MsaFlag::GrrFullSigma, false);
  own.SetFlag(MsaFlag::GrrTvAnalysis, true);
  const GrrChart o = g.Chart(MsaChartKind::Histogram, own);
  EXPECT_NE(o.conclusionText.find("(сигма Sc > 10%[TV])"), std::string::npos);
  EXPECT_EQ(o.operatorTable.columns.size(), 8u);
  EXPECT_EQ(o.operatorTable.columns[7], " Распределение");
  EXPECT_TRUE(o.tvBand.shown);
  // The band ends at 3 × 1.5 = 4.5, and the axis is widened on both sides to hold it.
  EXPECT_NEAR(o.tvBand.to, 4.5, 1e-9);
  EXPECT_LE(o.x.min, -4.5);
  EXPECT_GE(o.x.max, 4.5);
  EXPECT_EQ(o.tvBand.label, "TV  ( 1.5 )");
}

// The two studies differ only in edition. Every bar, axis bound, band end and the conclusion must
// still agree within 1e-9.
TEST(GrrHistogram, SecondEditionSpreadsBecomeSigmasFirst) {
  GrrStudy fourth(3, HistogramData());
  GrrStudy second(3, HistogramData());
  second.s->msaEdition = 2;
  MsaChartOptions o;
  o.SetFlag(MsaFlag::GrrTvAnalysis, true);
  const GrrChart a = fourth.Chart(MsaChartKind::Histogram, o);
  const GrrChart b = second.Chart(MsaChartKind::Histogram, o);
  ASSERT_TRUE(a.resultCode >= 3 && a.resultCode <= 5);
  ASSERT_EQ(a.resultCode, b.resultCode);
  ASSERT_EQ(a.bars.size(), b.bars.size());
  for (std::size_t i = 0; i < a.bars.size(); ++i) {
    SCOPED_TRACE(a.bars[i].label);
    EXPECT_NEAR(a.bars[i].value, b.bars[i].value, 1e-9);
  }
  EXPECT_NEAR(a.x.min, b.x.min, 1e-9);
  EXPECT_NEAR(a.x.max, b.x.max, 1e-9);
  EXPECT_NEAR(a.tvBand.to, b.tvBand.to, 1e-9);
  EXPECT_NEAR(a.grrSpread.to, b.grrSpread.to, 1e-9);
  EXPECT_EQ(a.conclusionText, b.conclusionText);
}

TEST(GrrHistogram, DeviationBaseFallsBackToPartMeansWithAMissingReference) {
  GrrStudy g(3, HistogramData());
  MsaChartOptions o;
  o.SetFlag(MsaFlag::GrrDeviationsFromReference, true);
  // Only 9 of the 10 parts get a reference, each 0.1 above the base, so the reference base is
  // incomplete.
  for (std::size_t p = 0; p < 9; ++p) {
    g.s->data.partList[p].hasReference = true;
    g.s->data.partList[p].reference = 10 + 0.5 * static_cast<double>(p) + 0.1;
  }
  GrrChart c = g.Chart(MsaChartKind::Histogram, o);
  EXPECT_FALSE(c.fromReference);
  EXPECT_NE(std::find(c.warnings.begin(), c.warnings.end(), std::string(kGrrReferenceMissingWarning)), c.warnings.end());
  EXPECT_EQ(c.x.caption, "Среднее значение образца (по измерениям контролеров)");
  // After the fallback, B's deviations are taken from the part means, which equal its values on
  // average, giving 0.
  EXPECT_NEAR(c.histograms[1].meanDeviation, 0, 1e-9);

  g.s->data.partList[9].hasReference = true;
  // 14.6 = 10 + 0.5 × 9 + 0.1 completes the set, so the references are now used and the warning
  // goes away.
  g.s->data.partList[9].reference = 14.6;
  c = g.Chart(MsaChartKind::Histogram, o);
  EXPECT_TRUE(c.fromReference);
  EXPECT_EQ(c.x.caption, "Опорное значение образца");
  EXPECT_NEAR(c.histograms[1].meanDeviation, -0.1, 1e-9);  // every reference 0.1 above operator B
  EXPECT_TRUE(std::none_of(c.warnings.begin(), c.warnings.end(),
                           [](const std::string& w) { return w == kGrrReferenceMissingWarning; }));
}

TEST(GrrHistogram, TotalVariationBelowGrrWarnsUnderTheAnalyses) {
  GrrStudy g(3, HistogramData());
  g.s->tvApproach.mode = 1;
  g.s->tvApproach.surrogateSigma = 0.1;  // below GRR: code 7
  MsaChartOptions o;
  // Default options put the chart in deviation mode, and the warning names that mode with TV and
  // GRR. With no valid TV there are no bars.
  const GrrChart dev = g.Chart(MsaChartKind::Histogram, o);
  ASSERT_EQ(dev.resultCode, 7);
  EXPECT_TRUE(dev.bars.empty());
  EXPECT_EQ(dev.warnings.back().rfind("В настройках графиков установлен режим анализа отклонений, однако данные "
                                      "подобраны таким образом, что TV (0.1) менее GRR (",
                                      0),
            0u);
  o.SetFlag(MsaFlag::GrrTvAnalysis, true);
  // With TvAnalysis set, the same warning names the full-variation mode instead.
  EXPECT_NE(g.Chart(MsaChartKind::Histogram, o).warnings.back().find("режим анализа полной вариации"),
            std::string::npos);
}

TEST(GrrCharts, ConclusionNeedsRoomAndItsOption) {
  GrrStudy g(2, Spread(kSixteenBeyond, kOffsets, 2, 0.1));
  // Height 200 is too little room. The conclusion text is still computed but not laid out, and a
  // warning says so.
  const GrrChart cramped = g.Chart(MsaChartKind::Average, {}, 1600, 200);
  EXPECT_TRUE(cramped.conclusion.empty());
  EXPECT_EQ(cramped.warnings.back(), kGrrNoRoomWarning);
  EXPECT_FALSE(cramped.conclusionText.empty());
  MsaChartOptions off;
  off.SetFlag(MsaFlag::Conclusion, false);
  const GrrChart silent = g.Chart(MsaChartKind::Average, off, 1600, 200);
  EXPECT_TRUE(silent.conclusion.empty());
  // With the Conclusion option off, nothing is laid out and no warning is added.
  EXPECT_TRUE(silent.warnings.empty());
}

TEST(GrrCharts, JsonCarriesTheModel) {
  GrrStudy g(2, Spread(kSixteenBeyond, kOffsets, 2, 0.1));
  std::ostringstream out;
  {
    JsonWriter w(out);
    w.BeginObject();
    // Every operator's range is 0.1 at every part: on this chart all three coincide.
    const GrrChart range = g.Chart(MsaChartKind::Range);
    // Every operator's range is 0.1, so on the range chart all three match.
    EXPECT_EQ(range.coinciding.size(), 3u);
    WriteChartJson(w, range);
    w.EndObject();
    w.Done();
  }
  const std::string json = out.str();
  // Null is written where a value is absent: no area text, and no percentage on a range chart.
  for (const char* member : {"\"title\": \"Карта размахов\"", "\"areaText\": null", "\"limits\"", "\"exists\": false",
                             "\"beyond\": false", "\"total\": 30", "\"outside\": 0", "\"pct\": null",
                             "\"ok\": true", "\"coinciding\": [\n", "\"operatorTable\"", "\"conclusion\""}) {
    EXPECT_NE(json.find(member), std::string::npos) << member;
  }
}

}  // namespace
}  // namespace mv::msa
