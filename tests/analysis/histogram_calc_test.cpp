/*
 * Tests the figures derived from a histogram's data: capability indices, the tail analysis that is
 * shown only for normal data, the setup advice that moves the mean toward the tolerance centre,
 * and the batch run that loads several histograms. In that batch run, parameters on one scale can
 * optionally share one range. Single data sets come from SetOf. The batch tests build a
 * TDatasetSPC with the fixture helpers and read back the messages that a FakePlatform records, so
 * each such test keeps its own fake alive while the calls it checks run.
 */
#include "analysis/histogram_calc.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis_fixture.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// Builds a set from bare values with a lower and an upper limit and no third tolerance value. Each
// point is added with the same fixed leading arguments, and statistics are computed last so mean
// and stdDev are ready for the checks.
CDataSet SetOf(const std::vector<double>& values, std::optional<double> lsl, std::optional<double> usl) {
  CDataSet set;
  set.tolerance.Set(2, lsl, usl, std::nullopt);
  EXPECT_TRUE(set.Allocate(static_cast<std::int64_t>(values.size())));
  for (const double v : values) set.AddPoint(0, 1, 1, 1, true, true, v);
  set.ComputeStatistics();
  return set;
}

TEST(HistogramCalc, CapabilityOfTheHistogramsOwnValues) {
  const CDataSet set = SetOf({9.8, 10.0, 10.1, 10.3, 9.9, 10.2, 10.0}, 9.0, 11.0);
  const CapabilityFigures f = HistogramCapability(set);
  // n = 1: the within indices always lack data; the overall ones use the values' own sigma.
  EXPECT_EQ(f.cp.status, cap_status::kTooFewSamples);
  EXPECT_EQ(f.cpk.status, cap_status::kTooFewSamples);
  ASSERT_EQ(f.pp.status, cap_status::kComputed);
  // Pp is the tolerance width over six sigmas: (11 - 9) / (6 * stdDev).
  EXPECT_NEAR(f.pp.value, 2 / (6 * set.stdDev), 1e-12);
  // Ppk uses the nearer limit. The mean is 70.3 / 7 ≈ 10.043, so USL - mean ≈ 0.957 beats mean -
  // LSL ≈ 1.043.
  EXPECT_NEAR(f.ppk.value, std::min(set.mean - 9, 11 - set.mean) / (3 * set.stdDev), 1e-12);
  EXPECT_EQ(f.cpm.status, cap_status::kNoTolerance);  // no nominal
  EXPECT_TRUE(f.hasPercents);
}

TEST(HistogramCalc, TailAnalysisOnlyForNormalData) {
  CapabilityFigures f;
  f.hasPercents = true;
  // 0.004 percent is 0.00004 of the values, or 40 per million, and is expected as PPM. 0.27
  // percent is expected as a percent.
  f.percentBelow = 0.004;
  f.percentAbove = 0.27;
  TNormality normal{true, true, true, 0.1, 0.2};
  const TailAnalysis shown = ComputeTailAnalysis(f, normal);
  ASSERT_TRUE(shown.shown);
  EXPECT_EQ(TailText(shown, shown.percentBelow), "40 PPM");
  EXPECT_EQ(TailText(shown, shown.percentAbove), "0.27 %");
  const char* kRefusal = "<не рассчитывается, т.к. распределение не является нормальным";
  // Both normality results have their third flag false, so the tail is withheld and any percent
  // yields the same refusal text.
  for (const TNormality& n : {TNormality{true, true, false, 0.3, 0.2}, TNormality{true, false, false, 0, 0}}) {
    const TailAnalysis tail = ComputeTailAnalysis(f, n);
    EXPECT_FALSE(tail.shown);
    EXPECT_EQ(TailText(tail, 0.27), kRefusal);
  }
}

TEST(HistogramCalc, SetupRecommendation) {
  const struct {
    double lsl, usl, mean;
    int decimals;
    const char* unit;
    const char* text;
    bool centred;
  } kCases[] = {
      {9.9, 10.1, 10.00004, 3, "мм",
       "Процесс идеально центрирован\r(сдвиг настройки от целевого значения практически отсутствует)", true},
      {9.9, 10.1, 10.0, 3, "мм", "Процесс идеально центрирован\r(сдвиг настройки от целевого значения отсутствует)",
       true},
      {9.0, 11.0, 10.25, 1, "мм", "Рекомендуется сдвиг настройки вниз на \r0.25 мм", false},
      {9.0, 11.0, 9.7, 1, "мм", "Рекомендуется сдвиг настройки вверх на \r0.30 мм", false},
      {9.9, 10.1, 10.0002, 3, "", "Рекомендуется сдвиг настройки вниз на \r0.0002 ", false},
  };
  // The advice moves by the gap from the mean to the tolerance centre, printed with one decimal
  // more than the data. For example, centre 10, mean 10.25 and one decimal give diff -0.25,
  // printed as 0.25 "вниз". A gap of 0.00004 at four places prints as zero, so that process still
  // counts as centred, with the "практически" wording. An exact zero gets the plain wording, and
  // an empty unit leaves just the trailing space.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto advice = SetupRecommendation(c.lsl, c.usl, c.mean, c.decimals, c.unit);
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->text, c.text);
    EXPECT_EQ(advice->centred, c.centred);
    EXPECT_NEAR(advice->diff, (c.lsl + c.usl) / 2 - c.mean, 1e-15);
  }
  // Either limit missing gives no advice at all.
  EXPECT_FALSE(SetupRecommendation(9.0, std::nullopt, 10, 1, "мм"));
  EXPECT_FALSE(SetupRecommendation(std::nullopt, 11.0, 10, 1, "мм"));
  // From a data set: its tolerance, decimals, unit and mean.
  CDataSet set = SetOf({10.2, 10.3}, 9.0, 11.0);
  set.decimals = 1;
  set.unit = "мм";
  EXPECT_EQ(SetupRecommendation(set)->text, "Рекомендуется сдвиг настройки вниз на \r0.25 мм");
}

TEST(HistogramCalc, HistogramsOfOneScaleShareTheirRange) {
  test::FakePlatform fake;
  TDatasetSPC ds;
  test::AddAnalysisParameters(ds);
  TSPCParameter third;
  third.name = "Длина";
  // SetParameter here adds a third parameter and returns its number.
  ASSERT_EQ(ds.SetParameter(0, 0, third), 3);
  const int scale = ds.scales.Add("Размеры", "мм");
  // Parameters 1 and 3 go on the same scale; parameter 2 gets no values.
  ds.Parameter(1)->scaleId = ds.scales.Get(scale)->id;
  ds.Parameter(3)->scaleId = ds.scales.Get(scale)->id;
  const int b = test::AddTestBlock(ds, "Смена 1");
  const int s = test::AddTestSample(ds, b, 1, {{1.0}, {2.0}, {3.0}});
  // Parameter 1 holds 1, 2 and 3 from the sample, and this loop gives parameter 3 the values 11 to
  // 13, so the shared range runs from 1 to 13.
  for (int p = 1; p <= 3; ++p) ds.SetValue(b, s, p, 3, 10.0 + p);
  ds.ComputeAllStats();

  // Parameters 1 and 3 share the scale; parameter 2 has no values at all.
  const int kParameters[] = {1, 3, 2};
  std::vector<THisto> histos(3);
  // Each task takes whole block b for one parameter, in the order 1, 3, 2.
  for (std::size_t i = 0; i < histos.size(); ++i) histos[i].task = {{&ds, {b}, true, 1, 1}, kParameters[i], ""};
  ComputeHistograms(histos, true);
  ASSERT_TRUE(histos[0].loaded);
  ASSERT_TRUE(histos[1].loaded);
  EXPECT_FALSE(histos[2].loaded);
  // Only the empty parameter fails, and it shows one message.
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{"Нет данных для построения гистограммы"});
  for (const THisto* h : {&histos[0], &histos[1]}) {
    EXPECT_EQ(h->histogram.min, 1.0);
    EXPECT_EQ(h->histogram.max, 13.0);
  }
  EXPECT_EQ(histos[0].extract.usedSamples, 1u);
  // No limits were set, so Cp has no tolerance to use.
  EXPECT_EQ(histos[0].capability.cp.status, cap_status::kNoTolerance);
  // Without the option each keeps its own range.
  ComputeHistograms(histos, false);
  // Each histogram now keeps its own range: parameter 1 ends at 3, and parameter 3 starts at 11.
  EXPECT_EQ(histos[0].histogram.max, 3.0);
  EXPECT_EQ(histos[1].histogram.min, 11.0);
}

TEST(HistogramCalc, FiguresThatAreNotNumbersRefuseTheHistogram) {
  const struct {
    const char* what;
    std::vector<double> values;
  } kCases[] = {
      {"the sum overflows", std::vector<double>(10, 1.7e308)},
      // Equal values so large that one each way changes nothing: bins of width 0.
      {"no width", std::vector<double>(10, 1e300)},
  };
  // Ten values of 1.7e308 add up to more than the largest double. Each case must show one message
  // and leave the histogram neither loaded nor computed.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    test::FakePlatform fake;
    TDatasetSPC ds;
    test::AddAnalysisParameters(ds);
    const int b = test::AddTestBlock(ds, "Смена 1");
    std::vector<test::Pt> points;
    for (const double v : c.values) points.push_back({v});
    test::AddTestSample(ds, b, 1, points);
    ds.ComputeAllStats();
    std::vector<THisto> histos(1);
    histos[0].task = {{&ds, {b}, true, 1, 1}, 1, ""};
    ComputeHistograms(histos, false);
    EXPECT_FALSE(histos[0].loaded);
    EXPECT_FALSE(histos[0].histogram.computed);
    EXPECT_EQ(fake.messages.Texts(),
              std::vector<std::string>{"Невозможно построить гистограмму: значения параметра слишком велики для вычислений"});
  }
}

}  // namespace
}  // namespace mv
