#include "analysis/control_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/chart_texts.h"
#include "analysis/special_causes.h"
#include "analysis_fixture.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

using test::Pt;

// A dataset with the two analysis parameters (1 "Диаметр", 2 "Брак" counting nonconforming
// units), a third counting nonconformities, and one block of each data kind.
struct ChartData {
  TDatasetSPC ds;
  int var = 0;
  int attr = 0;

  ChartData() {
    test::AddAnalysisParameters(ds);
    TSPCParameter defects;
    defects.kind = DataKind::Attr;
    defects.name = "Дефекты";
    defects.SetFlag(param_flag::kNonconformities, true);
    EXPECT_EQ(ds.SetParameter(0, 0, defects), 3);
    var = test::AddTestBlock(ds, "Смена 1");
    attr = test::AddTestBlock(ds, "Партии", DataKind::Attr);
  }
  void Samples(const std::vector<std::vector<Pt>>& samples) {
    for (const auto& s : samples) test::AddTestSample(ds, var, 1, s);
    ds.ComputeAllStats();
  }
  // Attribute samples of parameter `parameter`: (size, count) pairs.
  void Attribute(int parameter, const std::vector<std::pair<int, double>>& samples) {
    for (const auto& [size, count] : samples) {
      const int s = test::AddTestSample(ds, attr, parameter, {{count}});
      ds.Block(attr)->Sample(s)->sampleSize = static_cast<std::int16_t>(size);
    }
    ds.ComputeAllStats();
  }
  TChartTask Task(int block, int parameter) const { return {{&ds, {block}, true, 1, 1}, {parameter}, 0}; }
};

ChartBuildResult Build(TChart& chart, const TChartTask& task, ChartKind kind, TChartOptions options = {}) {
  return BuildChart(chart, task, kind, options);
}

TEST(ControlChart, MeanAndRangeChartsOfThreeSamples) {
  test::FakePlatform fake;
  ChartData d;
  // Means 10, 11, 12 with ranges 1, 2, 3.
  d.Samples({{{9.5}, {10}, {10}, {10}, {10.5}}, {{10}, {11}, {11}, {11}, {12}}, {{10.5}, {12}, {12}, {12}, {13.5}}});
  TChart x;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Mean).ok);
  const ChartSeries& s = *x.Current();
  EXPECT_EQ(x.title, "Карта средних значений");
  EXPECT_EQ(x.code, "X");
  EXPECT_EQ(x.decimals, 3);  // the parameter's 2 and one more
  EXPECT_EQ(s.meanSubgroupSize, 5);
  EXPECT_DOUBLE_EQ(s.averageRange, 2);
  EXPECT_DOUBLE_EQ(s.set.mean, 11);
  EXPECT_NEAR(s.set.ucl, 12.154, 1e-12);
  EXPECT_NEAR(s.set.lcl, 9.846, 1e-12);
  EXPECT_EQ(x.limitMode, LimitMode::Control);
  EXPECT_TRUE(x.limitsShown);
  EXPECT_EQ(x.upperCode, "UCL");
  EXPECT_EQ(x.lowerTitle, "Нижняя контрольная граница");
  EXPECT_EQ(x.beyondCount, 0u);
  EXPECT_TRUE(s.set.zones.valid);

  TChart r;
  ASSERT_TRUE(Build(r, d.Task(d.var, 1), ChartKind::Range).ok);
  EXPECT_DOUBLE_EQ(r.Current()->set.mean, 2);
  EXPECT_NEAR(r.Current()->set.ucl, 2.114 * 2, 1e-12);
  EXPECT_FALSE(r.hasLcl);
  EXPECT_EQ(r.decimals, 2);
}

// What the drawing needs of the dataset comes with the chart: the block names, each sample's
// remarks on its first entry, and with the data-range option each entry's own sample values
// (matched block by block; only the points that count take part), on the X and M charts only.
TEST(ControlChart, CarriesTheBlockNamesRemarksAndSampleValuesOfItsEntries) {
  auto ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
  ASSERT_TRUE(ds);
  ds->Block(1)->Sample(2)->SetNote("Смена инструмента");
  ds->Block(2)->Sample(1)->SetEvent("Новая партия");
  TChartTask task;
  task.selection = {ds.get(), {1, 2}, true, 1, 1};
  task.parameters = {1};
  TChartOptions options;
  options.dataRange = true;
  TChart chart;
  ASSERT_TRUE(Build(chart, task, ChartKind::Mean, options).ok);
  std::vector<std::string> names;
  for (int b = 1; const TSPCBlock* block = ds->Block(b); ++b) names.push_back(block->name);
  EXPECT_EQ(chart.blockNames, names);

  ASSERT_EQ(chart.remarks.size(), chart.data.points.size());
  for (std::size_t i = 0; i < chart.remarks.size(); ++i) {
    const TChartPoint& e = chart.data.points[i];
    const std::uint8_t expected = e.block == 1 && e.sample == 2   ? entry_remark::kNote
                                  : e.block == 2 && e.sample == 1 ? entry_remark::kEvent
                                                                  : 0;
    EXPECT_EQ(chart.remarks[i], expected) << "entry " << i + 1;
  }

  // On the individuals chart the first point of each sample carries them, the list cut short
  // inside a sample or not.
  for (const std::size_t limit : {std::size_t{7}, std::size_t{1000}}) {
    SCOPED_TRACE(limit);
    TChart x;
    ASSERT_TRUE(BuildChart(x, task, ChartKind::Individuals, {}, limit).ok);
    ASSERT_EQ(x.remarks.size(), x.data.points.size());
    std::size_t marked = 0;
    for (std::size_t i = 0; i < x.remarks.size(); ++i) {
      const TChartPoint& e = x.data.points[i];
      const bool first = e.point == 1;
      const std::uint8_t expected = !first ? 0
                                    : e.block == 1 && e.sample == 2 ? entry_remark::kNote
                                    : e.block == 2 && e.sample == 1 ? entry_remark::kEvent
                                                                    : 0;
      EXPECT_EQ(x.remarks[i], expected) << "entry " << i + 1;
      marked += x.remarks[i] != 0 ? 1 : 0;
    }
    EXPECT_EQ(marked, limit == 7 ? 1u : 2u);
  }

  const EntrySampleValues& v = chart.sampleValues;
  ASSERT_EQ(v.Entries(), chart.data.points.size());
  for (const std::uint32_t i : {1U, 2U, static_cast<std::uint32_t>(chart.data.points.size())}) {
    SCOPED_TRACE(i);
    const TChartPoint& e = chart.data.points[i - 1];
    const SampleStats st = ds->Block(e.block)->Sample(e.sample)->Stats(1);
    ASSERT_EQ(v.start[i] - v.start[i - 1], st.n);
    const auto [lo, hi] = std::minmax_element(v.values.begin() + v.start[i - 1], v.values.begin() + v.start[i]);
    EXPECT_DOUBLE_EQ(*lo, st.min);
    EXPECT_DOUBLE_EQ(*hi, st.max);
  }
  // The band belongs to the X and M charts, and to the data-range option.
  ASSERT_TRUE(Build(chart, task, ChartKind::Range, options).ok);
  EXPECT_EQ(chart.sampleValues.Entries(), 0U);
  ASSERT_TRUE(Build(chart, task, ChartKind::Mean).ok);
  EXPECT_EQ(chart.sampleValues.Entries(), 0U);
}

TEST(ControlChart, MeanSubgroupSizeCountsPointsInAnalysisAndRoundsHalfToEven) {
  test::FakePlatform fake;
  ChartData d;
  // 5 points, and 5 of which one is filtered out: n̄ = round(4.5) = 4.
  d.Samples({{{1}, {2}, {3}, {4}, {5}}, {{2}, {3}, {4}, {5}, {9, point_flag::kFiltered}}});
  TChart x;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Mean).ok);
  const ChartSeries& s = *x.Current();
  EXPECT_EQ(s.meanSubgroupSize, 4);
  EXPECT_EQ(s.largestSubgroupSize, 5);
  EXPECT_DOUBLE_EQ(s.averageRange, 3.5);
  EXPECT_NEAR(s.set.ucl, 3.25 + 0.729 * 3.5, 1e-12);
  TChart r;
  ASSERT_TRUE(Build(r, d.Task(d.var, 1), ChartKind::Range).ok);
  EXPECT_NEAR(r.Current()->set.ucl, 2.282 * 3.5, 1e-12);
}

TEST(ControlChart, WithoutLimits) {
  test::FakePlatform fake;
  ChartData d;
  d.Samples({{{1}}, {{2}}, {{3}}});  // one point per sample: n̄ = 1
  TChart x;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Mean).ok);
  EXPECT_FALSE(x.hasUcl);
  EXPECT_FALSE(x.hasLcl);
  EXPECT_FALSE(x.limitsShown);
  EXPECT_TRUE(x.centralLineShown);
  EXPECT_TRUE(x.Current()->set.signals.empty());
  TChartOptions noCentre;
  noCentre.centralLineAlways = false;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Mean, noCentre).ok);
  EXPECT_FALSE(x.centralLineShown);

  // Every range 0 with different means: UCL = LCL = CL, not shown, and no tests.
  ChartData flat;
  flat.Samples({{{1}, {1}}, {{2}, {2}}, {{3}, {3}}, {{4}, {4}}, {{5}, {5}}, {{6}, {6}}, {{7}, {7}}});
  ASSERT_TRUE(Build(x, flat.Task(flat.var, 1), ChartKind::Mean).ok);
  EXPECT_EQ(x.Current()->set.ucl, 4);
  EXPECT_EQ(x.Current()->set.lcl, 4);
  EXPECT_FALSE(x.limitsShown);
  EXPECT_EQ(x.beyondCount, 6u);
  EXPECT_TRUE(x.Current()->set.signals.empty());

  TChartOptions off;
  off.controlLimits = false;
  ASSERT_TRUE(Build(x, flat.Task(flat.var, 1), ChartKind::Mean, off).ok);
  EXPECT_EQ(x.limitMode, LimitMode::None);
  EXPECT_EQ(x.beyondCount, 0u);
}

TEST(ControlChart, RegulationLimits) {
  test::FakePlatform fake;
  ChartData d;
  d.Samples({{{10}, {11}}, {{11}, {12}}, {{12}, {13}}});
  TSPCParameter& p = *d.ds.Parameter(1);
  p.url = 12;
  p.SetFlag(param_flag::kUrl, true);
  TChartOptions options;
  options.regulationLimits = true;
  TChart x;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Mean, options).ok);
  EXPECT_EQ(x.limitMode, LimitMode::Regulation);
  EXPECT_TRUE(x.hasUcl);
  EXPECT_FALSE(x.hasLcl);
  EXPECT_TRUE(x.limitsShown);
  EXPECT_EQ(x.upperCode, "URL");
  EXPECT_EQ(x.upperTitle, "Верхняя граница регулирования");
  EXPECT_EQ(x.beyondCount, 1u);  // 12.5
  EXPECT_FALSE(x.Current()->set.zones.valid);
  EXPECT_TRUE(x.Current()->set.signals.empty());
  // The range chart has no regulation limits.
  TChart r;
  ASSERT_TRUE(Build(r, d.Task(d.var, 1), ChartKind::Range, options).ok);
  EXPECT_EQ(r.limitMode, LimitMode::Control);
  EXPECT_EQ(r.upperCode, "UCL");
}

TEST(ControlChart, IndividualsAndMovingRangesWithSpanThree) {
  test::FakePlatform fake;
  ChartData d;
  d.Samples({{{10}, {12}, {11}}, {{13}, {12}, {14}}});
  TChartOptions options;
  options.span = 3;
  TChart x;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Individuals, options).ok);
  const ChartSeries& s = *x.Current();
  EXPECT_DOUBLE_EQ(s.averageMovingRange, 2);  // every range of three is 2
  EXPECT_DOUBLE_EQ(s.sigmaWithin, 2 / 1.693);
  EXPECT_DOUBLE_EQ(s.set.mean, 12);
  EXPECT_NEAR(s.set.ucl, 12 + 1.77 * 2, 1e-12);
  EXPECT_NEAR(s.set.lcl, 12 - 1.77 * 2, 1e-12);
  const TNormality normality = SeriesNormality(s);
  EXPECT_TRUE(normality.computed);
  EXPECT_FALSE(normality.enoughData);
  EXPECT_EQ(s.capability.cp.status, cap_status::kNoTolerance);

  TChart mr;
  ASSERT_TRUE(Build(mr, d.Task(d.var, 1), ChartKind::MovingRange, options).ok);
  EXPECT_EQ(mr.title, "Карта скользящих размахов (n=3)");
  EXPECT_EQ(mr.Current()->set.FirstIndex(), 3u);
  EXPECT_DOUBLE_EQ(mr.Current()->set.mean, 2);
  EXPECT_NEAR(mr.Current()->set.ucl, 2.574 * 2, 1e-12);
  EXPECT_FALSE(mr.hasLcl);

  options.span = 6;
  const ChartBuildResult refused = Build(mr, d.Task(d.var, 1), ChartKind::MovingRange, options);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message,
            "Объем выборки (6) должен быть меньше количества точек на карте (6). Карта скользящих размахов не может "
            "быть построена");
}

// The point list is sized once, to the entries it keeps (the limit or the whole selection):
// a list of every point of a large block is not copied as it grows.
TEST(ControlChart, PointListIsSizedOnceToItsEntries) {
  test::FakePlatform fake;
  ChartData d;
  std::vector<std::vector<Pt>> samples;
  for (int s = 0; s < 7; ++s) samples.push_back({{10.0 + s}, {12}, {11}, {13}, {9}});
  d.Samples(samples);
  for (const std::size_t limit : {std::size_t{3}, std::size_t{17}, std::numeric_limits<std::size_t>::max()}) {
    SCOPED_TRACE(limit);
    const std::size_t kept = std::min<std::size_t>(limit, 35);
    for (const ChartKind kind : {ChartKind::Individuals, ChartKind::MovingRange}) {
      TChart chart;
      ASSERT_TRUE(BuildChart(chart, d.Task(d.var, 1), kind, {}, limit).ok);
      EXPECT_EQ(chart.data.points.size(), kept);
      EXPECT_EQ(chart.data.points.capacity(), kept);
      EXPECT_EQ(chart.data.selectionCount, 35u);
      // Each entry plots its own measured value.
      if (kind == ChartKind::Individuals) {
        EXPECT_EQ(chart.Current()->set.Value(static_cast<std::uint32_t>(kept)),
                  *samples[(kept - 1) / 5][(kept - 1) % 5].value);
      }
    }
  }
  TChart mean;
  ASSERT_TRUE(Build(mean, d.Task(d.var, 1), ChartKind::Mean).ok);
  EXPECT_EQ(mean.data.points.capacity(), 7u);
}

// A chart built over an earlier one takes over its columns and data sets and gives what a fresh
// build gives, whatever the earlier one held (more points, another kind, the point limit).
TEST(ControlChart, ABuildOverAnEarlierChartGivesTheFreshFigures) {
  test::FakePlatform fake;
  ChartData d;
  std::vector<std::vector<Pt>> samples;
  for (int s = 0; s < 9; ++s) {
    const auto flags = static_cast<std::uint16_t>(s == 3 ? point_flag::kExcluded : 0);
    samples.push_back({{10.0 + s % 4}, {12}, {11, flags}, {13}, {9.0 + s}});
  }
  d.Samples(samples);
  TChartOptions options;
  options.criteria.ChooseSet(4);
  const auto same = [](const TChart& a, const TChart& b) {
    const CDataSet& x = a.Current()->set;
    const CDataSet& y = b.Current()->set;
    if (x.Count() != y.Count() || a.data.points.size() != b.data.points.size() || x.mean != y.mean ||
        x.stdDev != y.stdDev || x.ucl != y.ucl || x.signals.size() != y.signals.size() ||
        a.Current()->averageMovingRange != b.Current()->averageMovingRange || a.remarks != b.remarks) {
      return false;
    }
    for (std::uint32_t i = 1; i <= x.Count(); ++i) {
      const TDataSetPoint& p = *x.Point(i);
      const TDataSetPoint& q = *y.Point(i);
      if (p.value != q.value || p.flags != q.flags || a.data.points.Flags(i - 1) != b.data.points.Flags(i - 1)) {
        return false;
      }
    }
    return true;
  };
  const struct {
    ChartKind kind;
    std::size_t limit;
  } kBuilds[] = {{ChartKind::Individuals, 45}, {ChartKind::MovingRange, 45}, {ChartKind::Individuals, 30},
                 {ChartKind::Mean, 45},        {ChartKind::Individuals, 45}};
  TChart reused;
  for (const auto& b : kBuilds) {
    SCOPED_TRACE(ChartKindCode(b.kind));
    SCOPED_TRACE(b.limit);
    TChart fresh;
    ASSERT_TRUE(BuildChart(fresh, d.Task(d.var, 1), b.kind, options, b.limit).ok);
    ASSERT_TRUE(BuildChart(reused, d.Task(d.var, 1), b.kind, options, b.limit).ok);
    EXPECT_TRUE(same(reused, fresh));
    EXPECT_GE(reused.data.points.capacity(), 45u);  // the first build's columns
    EXPECT_GE(reused.Current()->set.Capacity(), b.kind == ChartKind::Mean ? 9u : b.limit);
  }
}

TEST(ControlChart, TooFewActiveSamples) {
  test::FakePlatform fake;
  ChartData d;
  d.Samples({{{1}, {2}}});
  TChart x;
  const ChartBuildResult result = Build(x, d.Task(d.var, 1), ChartKind::Mean);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message,
            "Ошибка при создании графика \"Карта средних значений\":\n\n"
            "Невозможно построить график менее чем с двумя активными точками.\n"
            "Вызовите функцию с другими исходными данными или измените вид графика");
  // An attribute parameter has no place on a mean chart.
  EXPECT_EQ(Build(x, d.Task(d.var, 2), ChartKind::Mean).message,
            "Не выбраны параметры, которые могут отображаться на данной карте");
  EXPECT_TRUE(fake.messages.shown.empty());  // the caller shows the message
}

TEST(ControlChart, PChartWithSamplesOutsideTheSizeBand) {
  test::FakePlatform fake;
  ChartData d;
  d.Attribute(2, {{100, 1}, {100, 2}, {100, 1}, {130, 3}, {70, 0}});
  TChartOptions options;
  options.pScale = AttrScale::Percent;
  TChart p;
  ASSERT_TRUE(Build(p, d.Task(d.attr, 2), ChartKind::P, options).ok);
  EXPECT_EQ(p.data.meanSize, 100);
  EXPECT_EQ(p.data.BandLow(), 75);
  EXPECT_EQ(p.data.BandHigh(), 125);
  EXPECT_EQ(p.unit, "%");
  EXPECT_EQ(p.scale, 100);
  EXPECT_EQ(p.decimals, 1);
  const CDataSet& set = p.Current()->set;
  const double pBar = (1.0 / 100 + 2.0 / 100 + 1.0 / 100 + 3.0 / 130 + 0) / 5;
  EXPECT_NEAR(set.mean, 100 * pBar, 1e-12);
  EXPECT_NEAR(set.ucl, 100 * (pBar + 3 * std::sqrt(pBar * (1 - pBar) / 100)), 1e-12);
  EXPECT_FALSE(p.hasLcl);
  EXPECT_TRUE(p.ownLimitsUsed);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(p.data.points[i].flags & chart_point_flag::kOwnLimits, 0);
  const TChartPoint& big = p.data.points[3];
  ASSERT_NE(big.flags & chart_point_flag::kOwnLimits, 0);
  EXPECT_NEAR(big.ownUpper, 100 * (pBar + 3 * std::sqrt(pBar * (1 - pBar) / 130)), 1e-12);
  EXPECT_EQ(big.ownLower, 0);
  EXPECT_NE(p.data.points[4].flags & chart_point_flag::kOwnLimits, 0);
  EXPECT_GE(p.axisMax, p.data.points[4].ownUpper);  // the axis covers the own limits
}

// A sample with limits of its own is placed in its own zones, the standardised p chart's:
// z = (p - p̄) / σ_i with σ_i = √(p̄(1 - p̄)/n_i), zones C, B, A up to |z| = 1, 2, 3. The expected
// zones and the "2 of 3 in zone A" hits are worked here from that formula; with the chart's
// single zones the 150-unit samples 2 and 3 would lie in B and the 60-unit sample 9 in A.
TEST(ControlChart, SamplesWithOwnLimitsAreTestedInTheirOwnZones) {
  test::FakePlatform fake;
  ChartData d;
  const std::vector<std::pair<int, double>> samples = {{100, 20}, {150, 40}, {150, 40}, {100, 19}, {60, 12},
                                                        {100, 21}, {100, 18}, {60, 5},   {60, 6},   {100, 22},
                                                        {150, 25}, {100, 20}, {150, 30}, {60, 13},  {100, 20}};
  d.Attribute(2, samples);
  TChartOptions options;
  options.criteria.ChooseSet(kCustomCriteriaSet);
  options.criteria.mask = CriterionBit(6);
  TChart p;
  ASSERT_TRUE(Build(p, d.Task(d.attr, 2), ChartKind::P, options).ok);
  ASSERT_TRUE(p.ownLimitsUsed);
  const CDataSet& set = p.Current()->set;
  ASSERT_TRUE(set.zones.valid);
  double pBar = 0;
  for (const auto& [size, count] : samples) pBar += count / size / static_cast<double>(samples.size());
  const double chartSigma = (set.ucl - set.mean) / 3;
  std::array<std::array<std::uint32_t, 3>, 4> expectedCells{};
  std::vector<ZonePlace> places;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto [size, count] = samples[i];
    const bool own = (p.data.points[i].flags & chart_point_flag::kOwnLimits) != 0;
    EXPECT_EQ(own, size != 100) << i;
    const double sigma = own ? p.scale * std::sqrt(pBar * (1 - pBar) / size) : chartSigma;
    const double z = (p.scale * count / size - set.mean) / sigma;
    const auto zone = static_cast<std::uint8_t>(std::fabs(z) <= 1 ? 3 : std::fabs(z) <= 2 ? 2 : std::fabs(z) <= 3 ? 1 : 0);
    places.push_back({zone, static_cast<std::uint8_t>(z >= 0 ? 1 : 2)});
    ++expectedCells[zone][places.back().side];
  }
  for (std::size_t zone = 0; zone < 4; ++zone) {
    for (std::size_t side = 1; side < 3; ++side) {
      EXPECT_EQ(set.zoneStat.cells[zone][side].count, expectedCells[zone][side]) << zone << "/" << side;
    }
  }
  // "2 of 3 in zone A or beyond on one side": windows one after another, the next after a hit.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expectedHits, hits;
  for (std::size_t first = 0; first + 3 <= places.size();) {
    int upper = 0, lower = 0;
    for (std::size_t k = first; k < first + 3; ++k) {
      if (places[k].zone <= 1) (places[k].side == 1 ? upper : lower) += 1;
    }
    if (upper >= 2 || lower >= 2) {
      expectedHits.emplace_back(static_cast<std::uint32_t>(first + 1), static_cast<std::uint32_t>(first + 3));
      first += 3;
    } else {
      ++first;
    }
  }
  for (const TCriterionHit& h : set.signals) {
    if (h.criterion == 6) hits.emplace_back(h.first, h.last);
  }
  EXPECT_EQ(hits, expectedHits);
  EXPECT_EQ(expectedHits, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 3}}));  // the fixture's point
}

// The point information places a point as the zone analysis does: a sample with limits of its
// own in its own zones, its distance in its own sigmas, and its verdict from its own limits. With
// the chart's single zones the 60-unit sample 7 (p above the chart's UCL, below its own) and
// sample 10 (below the chart's LCL, above its own) would be "outside" and under special causes.
TEST(ControlChart, PointInformationPlacesASampleWithOwnLimitsInItsOwnZones) {
  test::FakePlatform fake;
  ChartData d;
  const std::vector<std::pair<int, double>> samples = {{100, 20}, {100, 22}, {100, 18}, {100, 21}, {100, 19},
                                                        {100, 20}, {60, 20},  {150, 27}, {100, 20}, {60, 4}};
  d.Attribute(2, samples);
  TChartOptions options;
  options.criteria.ChooseSet(kCustomCriteriaSet);
  options.criteria.mask = CriterionBit(1);
  TChart p;
  ASSERT_TRUE(Build(p, d.Task(d.attr, 2), ChartKind::P, options).ok);
  ASSERT_TRUE(p.ownLimitsUsed);
  const CDataSet& set = p.Current()->set;
  ASSERT_TRUE(set.zones.valid);
  double pBar = 0;
  for (const auto& [size, count] : samples) pBar += count / size / static_cast<double>(samples.size());
  const double chartSigma = (set.ucl - set.mean) / 3;
  for (std::uint32_t i = 1; i <= samples.size(); ++i) {
    SCOPED_TRACE(i);
    const auto [size, count] = samples[i - 1];
    const bool own = (p.data.points[i - 1].flags & chart_point_flag::kOwnLimits) != 0;
    EXPECT_EQ(own, size != 100);
    const double sigma = own ? p.scale * std::sqrt(pBar * (1 - pBar) / size) : chartSigma;
    const double z = (p.scale * count / size - set.mean) / sigma;
    const auto zone = static_cast<std::uint8_t>(std::fabs(z) <= 1 ? 3 : std::fabs(z) <= 2 ? 2 : std::fabs(z) <= 3 ? 1 : 0);
    const ZonePlace place = PointZone(set, i, &p.data, p.ownLimitsUsed);
    EXPECT_EQ(place.zone, zone);
    EXPECT_EQ(place.side, z >= 0 ? 1 : 2);
    EXPECT_NEAR(PointZoneDistance(set, i, &p.data, p.ownLimitsUsed), z, 1e-9);
    const std::string position = PointPositionText(set, i, &p.data, p.ownLimitsUsed);
    if (zone != 0) {
      EXPECT_NE(position.find(std::string("(") + std::string(ZoneName(zone)) + ")"), std::string::npos) << position;
    }
    const std::string info = PointInformationText(p, d.ds, i);
    EXPECT_NE(info.find(position), std::string::npos) << info;
    EXPECT_NE(info.find(zone == 0 ? kSpecialCausesVerdict : kCommonCausesVerdict), std::string::npos) << info;
  }
  // The fixture's points: beyond the chart's single limits, inside their own.
  EXPECT_EQ(set.ZoneOf(7).zone, 0);
  EXPECT_EQ(set.ZoneOf(10).zone, 0);
  EXPECT_EQ(PointZone(set, 7, &p.data, true).zone, 1);
  EXPECT_EQ(PointZone(set, 10, &p.data, true).zone, 1);
}

TEST(ControlChart, NpAndCChartsNeedEqualSizes) {
  test::FakePlatform fake;
  ChartData unequal;
  unequal.Attribute(2, {{50, 5}, {50, 4}, {60, 6}});
  TChart np;
  ASSERT_TRUE(Build(np, unequal.Task(unequal.attr, 2), ChartKind::Np).ok);
  EXPECT_FALSE(np.limitsComputable);
  EXPECT_FALSE(np.hasUcl);
  EXPECT_FALSE(np.limitsShown);

  ChartData equal;
  equal.Attribute(2, {{50, 5}, {50, 4}, {50, 6}});
  ASSERT_TRUE(Build(np, equal.Task(equal.attr, 2), ChartKind::Np).ok);
  EXPECT_TRUE(np.limitsComputable);
  EXPECT_NEAR(np.Current()->set.ucl, 5 + 3 * std::sqrt(5 * (1 - 5.0 / 50)), 1e-12);
  EXPECT_FALSE(np.hasLcl);

  // A c chart of zero counts: limits on the centre line, not shown; the axis still has height.
  ChartData zero;
  zero.Attribute(3, {{10, 0}, {10, 0}, {10, 0}});
  TChart c;
  ASSERT_TRUE(Build(c, zero.Task(zero.attr, 3), ChartKind::C).ok);
  EXPECT_FALSE(c.limitsShown);
  EXPECT_EQ(c.axisMin, 0);
  EXPECT_EQ(c.axisMax, 1);
  // The nonconformities parameter is not for a p chart.
  EXPECT_FALSE(Build(c, zero.Task(zero.attr, 3), ChartKind::P).ok);
}

TEST(ControlChart, AxisMargins) {
  const struct {
    double lo, hi;
    bool absolute;
    double min, max;
  } kCases[] = {
      {2, 4, false, 1.9, 4.1},   {5, 5, false, 4, 6},       {0, 0, false, 0, 1},    {-5, -5, false, -6, -4},
      {-1, 1, false, -1.1, 1.1}, {0.01, 1, false, 0, 1.0495}, {2, 4, true, 0, 4.2}, {-2, -1, true, -2.1, 0.1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    const AxisSpan axis = ChartAxis(c.lo, c.hi, c.absolute);
    EXPECT_NEAR(axis.min, c.min, 1e-12);
    EXPECT_NEAR(axis.max, c.max, 1e-12);
  }
}

TEST(ControlChart, ToleranceLines) {
  test::FakePlatform fake;
  ChartData d;
  d.ds.Parameter(1)->SetTolerance(9.9, 10.1, 10.1);
  d.Samples({{{10}, {10.05}}, {{10.02}, {9.98}}});
  TChartOptions options;
  options.toleranceLines = true;
  options.toleranceWidth = true;
  TChart x;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Mean, options).ok);
  ASSERT_EQ(x.lines.size(), 3u);
  EXPECT_EQ(x.lines[0].code, "USL=Nom");
  EXPECT_EQ(x.lines[1].code, "LSL");
  EXPECT_EQ(x.lines[2].code, "Nom");
  EXPECT_GE(x.axisMax, 10.1);
  EXPECT_LE(x.axisMin, 9.9);
  TChart r;
  ASSERT_TRUE(Build(r, d.Task(d.var, 1), ChartKind::Range, options).ok);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].code, "USL-LSL");
  EXPECT_EQ(r.lines[0].title, "Ширина допуска");
  EXPECT_NEAR(r.lines[0].value, 0.2, 1e-12);
}

TEST(ChartKinds, Table) {
  EXPECT_EQ(ChartKindCode(1), "X");
  EXPECT_EQ(ChartKindCode(6), "MR");
  EXPECT_EQ(ChartKindCode(11), "n");
  EXPECT_EQ(ChartKindCode(12), "???");
  EXPECT_EQ(ChartKindOfCode("x"), ChartKind::Individuals);
  EXPECT_EQ(ChartKindOfCode("n"), std::nullopt);
  EXPECT_EQ(ChartKindTitle(ChartKind::MovingRange, Lang::En, 4), "MR Chart (n=4)");
  EXPECT_EQ(ChartKindTitle(ChartKind::U, Lang::Ru), "Карта числа несоответствий на единицу");
  EXPECT_EQ(ChartAlias(6), "CL");
  EXPECT_EQ(ChartAlias(7), "???");
  EXPECT_TRUE(LowerKindAllowed(ChartKind::Median, ChartKind::StdDev));
  EXPECT_TRUE(LowerKindAllowed(ChartKind::Individuals, ChartKind::MovingRange));
  EXPECT_FALSE(LowerKindAllowed(ChartKind::P, ChartKind::Range));
  EXPECT_EQ(AttrScaleUnit(AttrScale::Percent, ChartKind::U), "нст/100ед");
  EXPECT_EQ(AttrScaleName(AttrScale::Share, ChartKind::P), "Доля  (от 0 до 1)");
}

TEST(ControlChart, FiguresThatAreNotNumbersRefuseTheChart) {
  // Values near the limit of a double: every sum of ten equal values overflows, and the moving
  // ranges of alternating signs do.
  const struct {
    const char* what;
    double first, second;
    ChartKind kind;
  } kCases[] = {
      {"equal, mean chart", 1.7e308, 1.7e308, ChartKind::Mean},
      {"equal, individuals", 1.7e308, 1.7e308, ChartKind::Individuals},
      {"alternating, moving ranges", 1.7e308, -1.7e308, ChartKind::MovingRange},
      {"alternating, deviations", 1.7e308, -1.7e308, ChartKind::StdDev},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    test::FakePlatform fake;
    ChartData d;
    std::vector<std::vector<Pt>> samples;
    for (int i = 0; i < 5; ++i) samples.push_back({{c.first}, {c.second}});
    d.Samples(samples);
    TChart chart;
    const ChartBuildResult built = Build(chart, d.Task(d.var, 1), c.kind);
    EXPECT_FALSE(built.ok);
    EXPECT_EQ(built.message, "Ошибка при создании графика \"" + chart.title +
                                 "\":\n\nНевозможно построить график: значения параметра слишком велики для "
                                 "вычислений.\nВызовите функцию с другими исходными данными или измените вид графика");
  }
  // The ranges of those equal values are 0: their chart has figures. So have large values
  // whose squares stay finite.
  test::FakePlatform fake;
  ChartData huge;
  huge.Samples(std::vector<std::vector<Pt>>(5, {{1.7e308}, {1.7e308}}));
  TChart range;
  EXPECT_TRUE(Build(range, huge.Task(huge.var, 1), ChartKind::Range).ok);
  ChartData d;
  d.Samples({{{1e150}, {2e150}}, {{1e150}, {3e150}}, {{2e150}, {2e150}}});
  TChart chart;
  EXPECT_TRUE(Build(chart, d.Task(d.var, 1), ChartKind::Mean).ok);
  EXPECT_TRUE(chart.limitsShown);
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// With their options the chart carries the histogram of its plotted values and, on the X, M and
// x charts, the box plot of every analysed individual value of its samples; the conclusion
// line is shown only when the option is on and limits are shown.
TEST(ControlChart, HistogramBoxPlotAndConclusionFlagFollowTheOptions) {
  test::FakePlatform fake;
  ChartData d;
  d.Samples({{{9.5}, {10}, {10}, {10}, {10.5}}, {{10}, {11}, {11}, {11}, {12}}, {{10.5}, {12}, {12}, {12}, {13.5}}});
  TChartOptions options;
  options.histogram = true;
  options.boxPlot = true;
  TChart x;
  ASSERT_TRUE(Build(x, d.Task(d.var, 1), ChartKind::Mean, options).ok);
  EXPECT_TRUE(x.histogram.computed);
  EXPECT_EQ(x.histogram.valueCount, 3u);  // the three sample means
  ASSERT_TRUE(x.boxPlot.computed);
  EXPECT_EQ(x.boxPlot.count, 15u);  // every measured value of the three samples
  EXPECT_DOUBLE_EQ(x.boxPlot.median, 11);
  EXPECT_TRUE(x.conclusionShown);

  TChart r;  // the R chart has no box plot of individual values
  ASSERT_TRUE(Build(r, d.Task(d.var, 1), ChartKind::Range, options).ok);
  EXPECT_FALSE(r.boxPlot.computed);

  const struct {
    bool conclusion;
    bool controlLimits;
    bool shown;
  } kCases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.conclusion * 2 + c.controlLimits);
    TChartOptions o;
    o.conclusion = c.conclusion;
    o.controlLimits = c.controlLimits;
    TChart chart;
    ASSERT_TRUE(Build(chart, d.Task(d.var, 1), ChartKind::Mean, o).ok);
    EXPECT_EQ(chart.conclusionShown, c.shown);
    EXPECT_FALSE(chart.histogram.computed);
    EXPECT_FALSE(chart.boxPlot.computed);
  }
}

}  // namespace
}  // namespace mv
