/*
 * Checks the texts built from charts. Hit and ChartWith give a chart with only counts and
 * criterion hits set, which is enough for the conclusion and criteria lines. IndividualsChart
 * builds a real individuals chart through BuildChart for the point, mouse and calculations texts.
 * Other cases cover chart pair names and window captions in both languages, the zone analysis
 * lines, the distance of a point in sigmas, the GOST form check and the parameter lists offered
 * for a chart. Texts are compared whole, by their start or end, or by fragments separated with
 * \r\n.
 */
#include "analysis/chart_texts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/chart_limits.h"
#include "analysis/special_causes.h"
#include "analysis_fixture.h"
#include "core/numbers.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

using test::Pt;

TCriterionHit Hit(int criterion, std::uint32_t first, std::uint32_t last) {
  TCriterionHit hit;
  hit.criterion = static_cast<std::uint8_t>(criterion);
  hit.first = first;
  hit.last = last;
  // count is the inclusive length, so a hit with first = last counts 1. last must not lie below
  // first, since the unsigned count would wrap.
  hit.count = last - first + 1;
  return hit;
}

// A chart with control limits shown whose current series carries `beyond` points beyond the
// limits and the hits of the given criteria.
TChart ChartWith(std::uint32_t beyond, const std::vector<int>& hitCriteria, bool individual = false) {
  TChart chart;
  chart.kind = individual ? ChartKind::Individuals : ChartKind::Mean;
  chart.individual = individual;
  chart.limitMode = LimitMode::Control;
  chart.limitsShown = true;
  chart.beyondCount = beyond;
  chart.series.resize(1);
  CDataSet& set = chart.series[0].set;
  std::uint32_t at = 1;
  for (const int c : hitCriteria) {
    // C1 hits cover one point and all others cover seven. Starts 10 apart (1, 11, 21, ...) keep
    // the hits from overlapping.
    set.signals.push_back(Hit(c, at, c == 1 ? at : at + 6));
    // criterionFound is indexed from 0, with criterion c at c - 1.
    set.criterionFound[static_cast<std::size_t>(c - 1)] = true;
    at += 10;
  }
  return chart;
}

TEST(ChartTexts, ConclusionUnderControlLimits) {
  const struct {
    const char* what;
    std::uint32_t beyond;
    std::vector<int> hits;
    int inForce;
    bool individual;
    const char* text;
    ConclusionMark mark;
  } kCases[] = {
      {"2 beyond, 5 signals of C1 and C2", 2, {1, 1, 2, 2, 2}, 3, false,
       "Контрольная карта: признаки влияния особых причин - 2 точки вне границ и 3 серии точек. Обнаружено "
       "критериев - 2 из 3 проверенных",
       ConclusionMark::Bad},
      {"stable individuals chart", 0, {}, 3, true,
       "Контрольная карта (n=2): признаков влияния особых причин не обнаружено", ConclusionMark::Good},
      {"1 beyond with its C1 hit", 1, {1}, 3, false,
       "Контрольная карта: признаки влияния особых причин - 1 точка вне границ. Обнаружено критериев - 1 из 3 "
       "проверенных",
       ConclusionMark::Bad},
      {"11 series", 0, {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2}, 3, false,
       "Контрольная карта: признаки влияния особых причин - 11 серий точек. Обнаружено критериев - 2 из 3 "
       "проверенных",
       ConclusionMark::Bad},
      // Criteria without C1: the beyond points give no hits, so counting H - M would lose the
      // two series.
      {"custom set with C2 only", 2, {2, 2}, 1, false,
       "Контрольная карта: признаки влияния особых причин - 2 точки вне границ и 2 серии точек. Обнаружено "
       "критериев - 1 из 1 проверенных",
       ConclusionMark::Bad},
      {"beyond points without C1 and nothing else", 2, {}, 1, false,
       "Контрольная карта: признаки влияния особых причин - 2 точки вне границ. Обнаружено критериев - 0 из 1 "
       "проверенных",
       ConclusionMark::Bad},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The second argument is the number of criteria in force, the "из 3" of the text. In the first
    // case the two C1 hits sit beside the 2 beyond points, and only the three C2 hits count as
    // series, so 2 of the 3 criteria are found.
    const ChartConclusion line = ConclusionLine(ChartWith(c.beyond, c.hits, c.individual), c.inForce);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.mark, c.mark);
  }
}

// Without control limits in force, the line either reports regulation limits, explains why np
// limits are missing, or is empty. Regulation texts only count beyond points and name no criteria.
// Both empty lines carry no mark.
TEST(ChartTexts, ConclusionWithoutControlLimits) {
  TChart regulation = ChartWith(0, {});
  regulation.limitMode = LimitMode::Regulation;
  TChart regulationBeyond = ChartWith(3, {});
  regulationBeyond.limitMode = LimitMode::Regulation;
  TChart unequal = ChartWith(0, {});
  unequal.kind = ChartKind::Np;
  unequal.limitsShown = false;
  unequal.limitsComputable = false;
  TChart noLimits = ChartWith(0, {});  // n̄ < 2 on a mean chart
  noLimits.limitsShown = false;
  TChart switchedOff = ChartWith(0, {});
  switchedOff.limitMode = LimitMode::None;
  switchedOff.limitsShown = false;
  const struct {
    const char* what;
    // A reference to the chart locals above, which outlive this table.
    const TChart& chart;
    const char* text;
    ConclusionMark mark;
  } kCases[] = {
      {"regulation, all inside", regulation, "Границы регулирования: все точки внутри границ", ConclusionMark::Good},
      {"regulation, 3 beyond", regulationBeyond, "Границы регулирования: 3 точки вне границ", ConclusionMark::Bad},
      {"np with unequal sizes", unequal, "Контрольные границы не рассчитываются, т.к. объемы выборок не одинаковы",
       ConclusionMark::None},
      {"no limits", noLimits, "", ConclusionMark::None},
      {"limits switched off", switchedOff, "", ConclusionMark::None},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ChartConclusion line = ConclusionLine(c.chart, 3);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.mark, c.mark);
  }
}

// An X and R pair reads the same in either order. A Median lower on a mean chart gets no chart
// code. A StdDev under a median chart is left out of the text entirely.
TEST(ChartTexts, PairTextsAndCaptions) {
  using K = ChartKind;
  const struct {
    K upper;
    std::optional<K> lower;
    const char* text;
  } kCases[] = {
      {K::Mean, K::Range, "средних значений и размахов (XR-chart)"},
      {K::Range, K::Mean, "средних значений и размахов (XR-chart)"},
      {K::StdDev, K::Mean, "средних значений и сигм (XS-chart)"},
      {K::Mean, K::Median, "средних значений и медиан"},
      {K::Mean, std::nullopt, "средних значений (X-chart)"},
      {K::Median, K::Range, "медиан и размахов (MR-chart)"},
      {K::Median, std::nullopt, "медиан (M-chart)"},
      {K::Median, K::StdDev, "медиан (M-chart)"},
      {K::Individuals, K::MovingRange, "индивидуальных значений и скользящих размахов (x-MR-chart)"},
      {K::Individuals, std::nullopt, "индивидуальных значений (x-chart)"},
      {K::U, std::nullopt, "числа несоответствий на единицу (u-chart)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ChartPairText(c.upper, c.lower), c.text);
  }

  TDatasetSPC ds;
  ds.processName = "Линия";
  ds.fileName = "/data/цех/line.mvl";
  const int b1 = test::AddTestBlock(ds, "Блок 1");
  const int b2 = test::AddTestBlock(ds, "Блок 2");
  // A selection of one block names that block in the caption, between the pair text and the
  // process name.
  SampleSelection one{&ds, {b1}, true, 1, 1};
  EXPECT_EQ(ChartWindowCaption(K::Mean, K::Range, one),
            "Контрольная карта средних значений и размахов (XR-chart) блок \"Блок 1\" - Линия");
  EXPECT_EQ(ChartWindowCaption(K::Median, std::nullopt, one),
            "Контрольная карта медиан (M-chart) блок \"Блок 1\" - Линия");
  ds.processName.clear();  // the file name without its folder stands in
  SampleSelection both{&ds, {b1, b2}, true, 1, 1};
  // With two blocks no block is named, and the file name is cut after its last '/'.
  EXPECT_EQ(ChartWindowCaption(K::P, std::nullopt, both),
            "Контрольная карта доли несоответствующих единиц (p-chart) - line.mvl");
}

// The caption of an English picture is English for every pair (the user's names apart), and a
// dataset without a name (new, not saved) ends the caption without a dangling " - ".
TEST(ChartTexts, EnglishCaptionsAndNoTrailingBlank) {
  using K = ChartKind;
  TDatasetSPC ds;
  ds.processName = "Line";
  const int block = test::AddTestBlock(ds, "Shift 1");
  const SampleSelection one{&ds, {block}, true, 1, 1};
  // Lang::En translates the pair text and the word for block but keeps the block and process names
  // as typed.
  EXPECT_EQ(ChartWindowCaption(K::Mean, K::Range, one, Lang::En), "Control chart X-bar and R (XR-chart) block \"Shift 1\" - Line");
  const struct {
    K upper;
    std::optional<K> lower;
  } kPairs[] = {{K::Mean, K::Range},       {K::Mean, K::StdDev},  {K::Mean, K::Median}, {K::Mean, std::nullopt},
                {K::Range, std::nullopt},  {K::StdDev, std::nullopt}, {K::Median, K::Range},
                {K::Median, std::nullopt}, {K::Individuals, K::MovingRange}, {K::Individuals, std::nullopt},
                {K::P, std::nullopt},      {K::Np, std::nullopt}, {K::C, std::nullopt}, {K::U, std::nullopt}};
  for (const auto& c : kPairs) {
    const std::string caption = ChartWindowCaption(c.upper, c.lower, one, Lang::En);
    SCOPED_TRACE(caption);
    EXPECT_TRUE(caption.starts_with("Control chart "));
    // A byte with its top bit set can only come from multi-byte UTF-8 text, such as untranslated
    // Cyrillic, so the count must be zero.
    EXPECT_EQ(std::count_if(caption.begin(), caption.end(), [](char ch) { return (ch & 0x80) != 0; }), 0);
  }
  ds.processName.clear();  // no process name and no file name yet
  // Without a language argument the caption is Russian. With neither a process name nor a file
  // name, it stops right after the block name.
  EXPECT_EQ(ChartWindowCaption(K::Median, std::nullopt, one), "Контрольная карта медиан (M-chart) блок \"Shift 1\"");
}

TEST(ChartTexts, ZoneAnalysisOfHundredPoints) {
  TZoneStat stat;
  stat.total = 100;
  const std::uint32_t counts[] = {0, 5, 25, 70};
  // Row 0 is beyond the limits, followed by zones A, B and C. Column 0 holds each count with its
  // percent of the 100 points, count * 100 / total.
  for (int z = 0; z < 4; ++z) stat.cells[z][0] = {counts[z], counts[z] * 100.0 / 100};
  EXPECT_EQ(ZoneAnalysisShort(stat), "Анализ зон КК: вне - 0%, A - 5%, B - 25%, C - 70%");
  // The full line adds the count, the percent at two decimals and the norm quoted for each zone.
  EXPECT_EQ(ZoneAnalysisFull(stat),
            "Анализ зон контрольной карты:  Вне границ - 0 (0.00%, норма 0.27%);  Зона A - 5 (5.00%, норма 4.29%);  "
            "Зона B - 25 (25.00%, норма 27.18%);  Зона C - 70 (70.00%, норма 68.26%)");
}

TEST(ChartTexts, DistanceFromTheCentreLine) {
  // CL 10, UCL 13, LCL 7: a zone sigma of 1.
  CDataSet set;
  ASSERT_TRUE(set.Allocate(5));
  const double values[] = {10, 11.5, 6, 12.5, 13.25};
  for (const double v : values) set.AddPoint(0, 1, 1, 1, true, true, v);
  set.ComputeStatistics();
  // The limits are set by hand after ComputeStatistics, so the zones come from CL 10 with a sigma
  // of (13 - 10) / 3 = 1 rather than from the data.
  set.mean = 10;
  set.ucl = 13;
  set.lcl = 7;
  set.hasUcl = set.hasLcl = true;
  ComputeZones(set, false);
  const struct {
    std::uint32_t index;
    const char* text;
  } kCases[] = {
      {1, "0 sigma (Зона C)"},
      {2, "+1.5 sigma (Зона B)"},
      {3, "-4 sigma (ниже LCL)"},
      {4, "+2.5 sigma (Зона A)"},
      {5, "+3.25 sigma (выше UCL)"},
  };
  // Each value minus 10 is its distance in sigmas: 11.5 is +1.5 in zone B, while 6 at -4 and 13.25
  // at +3.25 both lie outside. Zero carries no sign.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(PointPositionText(set, c.index), c.text);
  }
  // Entry 6 lies past the five points and gives no text. Once the zones are cleared, even a
  // present point gives none.
  EXPECT_EQ(PointPositionText(set, 6), "");
  ClearZones(set);
  EXPECT_EQ(PointPositionText(set, 2), "");
}

// An individuals chart of one block: 2 samples of values around 10 and one far point.
struct IndividualsChart {
  // Declared first, the fake platform is built before the dataset and chart and is destroyed after
  // them.
  test::FakePlatform fake;
  TDatasetSPC ds;
  TChart chart;
  int block = 0;

  explicit IndividualsChart(const std::vector<double>& values) {
    test::AddAnalysisParameters(ds);
    block = test::AddTestBlock(ds, "Смена 1");
    std::vector<Pt> points;
    for (const double v : values) points.push_back({v});
    // All values go into one sample of parameter 1, carrying the remark the texts are checked for.
    test::AddTestSample(ds, block, 1, points, true, "замена резца");
    ds.ComputeAllStats();
    const TChartTask task{{&ds, {block}, true, 1, 1}, {1}, 0};
    EXPECT_TRUE(BuildChart(chart, task, ChartKind::Individuals, TChartOptions{}).ok);
  }
};

TEST(ChartTexts, PointInformationVerdicts) {
  // The closing value 6 must put point 10 below the LCL; the assertions below check this before
  // any text is read.
  IndividualsChart c({10, 10.2, 9.8, 10.1, 9.9, 14, 10, 10.1, 9.9, 6});
  ASSERT_TRUE(c.chart.limitsShown);
  ASSERT_TRUE(c.chart.Current()->set.HasFlag(10, dsp_flag::kBeyond));
  // The text has sections headed by "---" lines and ends with a verdict and its advice. A beyond
  // point draws the special-causes verdict.
  const std::string beyond = PointInformationText(c.chart, c.ds, 10);
  EXPECT_NE(beyond.find("Точка: 10\r\n"), std::string::npos);
  EXPECT_NE(beyond.find("Примечание: замена резца\r\n"), std::string::npos);
  EXPECT_NE(beyond.find("Замер: 10\r\n"), std::string::npos);
  EXPECT_NE(beyond.find("--- Положение точки на контрольной карте\r\nРасстояние от центральной линии: -"),
            std::string::npos);
  EXPECT_NE(beyond.find("sigma (ниже LCL)\r\n"), std::string::npos);
  const std::string special =
      "--- Заключение по точке на контрольной карте\r\nПроцесс в данной точке находится под действием ОСОБЫХ "
      "причин изменчивости.\r\n\r\nРекомендации: Следует изучить эти причины (см.выше проявления критериев особых "
      "причин) и реализовать корректирующие действия для их устранения, соразмерно ущербу, причиняемому процессу "
      "этими причинами.\r\nДля лучшего понимания причин изменчивости следует изучить примечания и записи о событиях "
      "в этой и нескольких предшествующих точках. При сборе данных рекомендуется фиксировать в свойствах выборок "
      "все факты, существенные для понимания изменчивости процесса.";
  ASSERT_GE(beyond.size(), special.size());
  EXPECT_EQ(beyond.substr(beyond.size() - special.size()), special);

  // Point 1 gets the common-causes verdict.
  const std::string common = PointInformationText(c.chart, c.ds, 1);
  const std::string verdict =
      "Процесс в данной точке находится под действием только обычных причин изменчивости.\r\n\r\nРекомендации: "
      "Судя по этой точке, вмешательство в процесс не требуется, однако следует изучить другие точки и другие виды "
      "контрольных карт - результат может быть иным.";
  ASSERT_GE(common.size(), verdict.size());
  EXPECT_EQ(common.substr(common.size() - verdict.size()), verdict);
  // Only ten entries exist, so entry 11 gives an empty text.
  EXPECT_EQ(PointInformationText(c.chart, c.ds, 11), "");
}

TEST(ChartTexts, PointInformationWithoutLimitsSaysTheChartDoesNotApply) {
  IndividualsChart c({10, 10.2, 9.8});
  // Switching limitsShown off on a built chart is enough: the text then ends with kChartNotApplied
  // and has no position section.
  c.chart.limitsShown = false;
  const std::string text = PointInformationText(c.chart, c.ds, 2);
  EXPECT_EQ(text.substr(text.size() - kChartNotApplied.size()), kChartNotApplied);
  EXPECT_EQ(text.find("--- Положение"), std::string::npos);
}

TEST(ChartTexts, SeriesTextsInThePointInformation) {
  // Seven rising values: a C3 run over points 1..7 (C2 and C1 not met).
  IndividualsChart c({9, 9.1, 9.2, 9.3, 9.4, 9.5, 9.6, 20, 2, 9, 9.1, 9.2});
  const CDataSet& set = c.chart.Current()->set;
  ASSERT_TRUE(set.HasFlag(4, dsp_flag::kSeries));
  const std::string text = PointInformationText(c.chart, c.ds, 4);
  // The text must quote every non-C1 hit whose span covers point 4, and no other hit.
  for (const TCriterionHit& hit : set.signals) {
    const bool contains = hit.criterion != 1 && hit.first <= 4 && 4 <= hit.last;
    EXPECT_EQ(text.find(CriterionHitText(hit, true)) != std::string::npos, contains) << CriterionHitText(hit, true);
  }
  // A point that is only in a series still gets the special-causes verdict.
  EXPECT_NE(text.find(std::string(kSpecialCausesVerdict)), std::string::npos);
}

TEST(ChartTexts, MouseTexts) {
  IndividualsChart c({10, 10.2, 9.8, 10.1, 9.9, 14, 10, 10.1, 9.9, 6});
  const std::string text = PointMouseText(c.chart, c.ds, 10);
  // rfind from position 0 checks that the text starts with the point number, block and sample.
  EXPECT_EQ(text.rfind("Точка 10:  Блок 1 (Смена 1), выборка 1 (", 0), 0U) << text;
  EXPECT_NE(text.find(", замер 10"), std::string::npos);
  // A beyond point is named as such, with its parameter name and value at two decimals, so 6
  // appears as 6.00.
  EXPECT_NE(text.find("; Диаметр: вне границ, x=6.00"), std::string::npos) << text;
  EXPECT_NE(text.find(", прим.: замена резца"), std::string::npos);
  // Entries are numbered from 1, so entry 0 gives no text.
  EXPECT_EQ(PointMouseText(c.chart, c.ds, 0), "");

  TChart chart = ChartWith(1, {1, 2});
  // The criteria line gives the count found out of those in force, then lists the found criteria
  // in brackets.
  EXPECT_EQ(CriteriaAreaText(chart, 3),
            "Зона критериев особых причин вариации - обнаружено 2 из 3 проверенных [ C1 C2 ]");
}

TEST(ChartTexts, CalculationsOfAnIndividualsChart) {
  IndividualsChart c({10, 10.2, 9.8, 10.1, 9.9, 14, 10, 10.1, 9.9, 6});
  const std::string text = CalculationsText({&c.chart}, c.ds);
  const CDataSet& set = c.chart.Current()->set;
  const int d = c.chart.decimals;
  // The report opens with the chart title, the parameter, and CL, UCL and LCL at the chart's
  // decimals, followed by the zone bands.
  EXPECT_EQ(text.rfind("***** Карта индивидуальных значений\r\n\r\nПараметр 1. Диаметр\r\n  Среднее (CL) : " +
                           FormatFixed(set.mean, d) + "\r\n  UCL : " + FormatFixed(set.ucl, d) + "\r\n  LCL : " +
                           FormatFixed(set.lcl, d) + "\r\n  Зоны КК\r\n    A (+3s) : ",
                       0),
            0U)
      << text;
  // Bands upper A, B, C then lower C, B, A, each with its count.
  const std::size_t a = text.find("A (+3s)"), b = text.find("B (+2s)"), cu = text.find("C (+1s)");
  const std::size_t cl = text.find("C (-1s)"), bl = text.find("B (-2s)"), al = text.find("A (-3s)");
  // The bands run from the top down, so their labels must appear in this order.
  EXPECT_TRUE(a < b && b < cu && cu < cl && cl < bl && bl < al);
  EXPECT_NE(text.find(" шт\r\n"), std::string::npos);
}

TEST(ChartTexts, GostFormAndParameterChoice) {
  using K = ChartKind;
  const struct {
    K upper;
    std::optional<K> lower;
    bool allowed;
  } kCases[] = {
      {K::Mean, K::Range, true},        {K::Mean, K::StdDev, true},     {K::Median, K::Range, true},
      {K::Individuals, K::MovingRange, true}, {K::Mean, K::Median, false}, {K::Mean, std::nullopt, false},
      {K::Range, K::Mean, false},       {K::P, std::nullopt, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(ChartPairText(c.upper, c.lower));
    // Only the four pairs named in kGostRefusal may use the form. Order counts: R over X is
    // refused even though its pair text equals that of X over R.
    EXPECT_EQ(GostFormAllowed(c.upper, c.lower), c.allowed);
  }
  EXPECT_EQ(kGostRefusal,
            "Текущая контрольная карта не может быть построена по форме ГОСТ Р 51814.3-2001.\r\nДопустимые виды карт:  "
            "X-R,  X-S,  Me-R,  x-MR");

  EXPECT_EQ(ParameterChoicePrompt(ChartPairText(K::P, std::nullopt)),
            "Отметьте параметры, по которым будет построена\r\nконтрольная карта доли несоответствующих единиц (p-chart)");
  TDatasetSPC ds;
  test::AddAnalysisParameters(ds);
  // Of the parameters AddAnalysisParameters adds, only the attribute one at position 2 fits a p
  // chart, listed with its "(признак)" suffix. A mean chart takes the variable one.
  const auto p = ParameterChoiceItems(ds, K::P);
  ASSERT_EQ(p.size(), 1U);
  EXPECT_EQ(p[0].position, 2);
  EXPECT_EQ(p[0].text, "Брак  (признак)");
  const auto x = ParameterChoiceItems(ds, K::Mean);
  ASSERT_EQ(x.size(), 1U);
  EXPECT_EQ(x[0].text, "Диаметр");
  // No parameter here fits a c chart, so the list is empty and the refusal text names the chart.
  EXPECT_TRUE(ParameterChoiceItems(ds, K::C).empty());
  EXPECT_EQ(NoFittingParameterText(ChartPairText(K::C, std::nullopt)),
            "В текущем наборе нет ни одного параметра, по которому можно было бы построить контрольную карту числа "
            "несоответствий (c-chart)");
}

// The parameters ticked when the choice opens: those named, else the current one, else the
// first; a name or current parameter that does not fit the chart is passed over.
TEST(ChartTexts, DefaultParameterChoice) {
  const std::vector<ParameterChoiceItem> items{{2, "Диаметр"}, {4, "Длина"}, {5, "Масса"}};
  const struct {
    std::vector<int> named;
    int current;
    std::vector<int> expected;
  } kCases[] = {
      {{4, 5}, 2, {4, 5}}, {{3}, 5, {5}}, {{}, 4, {4}}, {{}, 0, {2}}, {{}, 3, {2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.current);
    // Positions 2, 4 and 5 fit. Named 3 is passed over, leaving current 5. Current 3 or 0 falls
    // through to the first item, 2.
    EXPECT_EQ(DefaultParameterChoice(items, c.named, c.current), c.expected);
  }
  // An empty list gives nothing to tick, whatever the current parameter.
  EXPECT_TRUE(DefaultParameterChoice({}, {}, 1).empty());
}

}  // namespace
}  // namespace mv
