#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "msa/bias_chart.h"
#include "msa/bias_study.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// Reference 10.000: mean 10.007, bias 0.007 (the bias study's worked values).
const std::vector<double> kValues = {10.01, 10.02, 9.99, 10.00, 10.01, 10.02, 10.00, 9.99, 10.01, 10.02};

class BiasChartTest : public ::testing::Test {
 protected:
  // A study of `values` whose parameter has the tolerance [lsl, usl] when given.
  const TMSAInspection_Bias& Study(std::vector<double> values, std::optional<double> lsl = std::nullopt,
                                   std::optional<double> usl = std::nullopt) {
    auto s = std::make_unique<TMSAInspection_Bias>();
    s->part.reference = 10.0;
    s->part.values = std::move(values);
    s->detail = ds.FindOrAddElement(3, "Вал");
    s->parameterId = static_cast<std::uint32_t>(
        ds.FindOrAddParameter(s->detail, "D" + std::to_string(ds.StudyCount()), "мм", 3, lsl, usl, std::nullopt));
    s->tvApproach.mode = 1;
    s->tvApproach.surrogateSigma = 0.1;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
    return static_cast<const TMSAInspection_Bias&>(ds.Study(ds.StudyCount()));
  }

  static nlohmann::ordered_json Json(const BiasChart& chart) {
    std::ostringstream out;
    {
      JsonWriter w(out);
      w.BeginObject();
      WriteChartJson(w, chart);
      w.EndObject();
      w.Done();
    }
    return nlohmann::ordered_json::parse(out.str());
  }

  test::FakePlatform platform;
  TDatasetMSA ds;
};

TEST_F(BiasChartTest, LinesTextsAndExtentsUnderTheDefaults) {
  const TMSAInspection_Bias& s = Study(kValues, 9.9, 10.1);
  const BiasChart c = BuildBiasChart(ds, s, MsaChartOptions{}, Lang::Ru, 1600, 1000);
  ASSERT_TRUE(c.areaText.empty());
  EXPECT_EQ(c.title, "Гр\x61фик смещения");
  EXPECT_EQ(c.title.substr(4, 1), "a");  // the Latin letter, as the program writes it
  EXPECT_EQ(c.reference.name, "Опорное значение");
  EXPECT_DOUBLE_EQ(c.reference.value, 10.0);
  EXPECT_EQ(c.mean.name, "Среднее значение");
  EXPECT_NEAR(c.mean.value, 10.007, 1e-12);
  EXPECT_EQ(c.biasText, "Смещение = 0.007");
  // The interval of the mean is the reference plus the bias interval of the computation.
  TMSAInspection_Bias copy(s);
  const auto r = ComputeBias(copy, ds);
  ASSERT_TRUE(c.meanInterval);
  EXPECT_NEAR(c.intervalLow, 10.0 + r->ciLow, 1e-12);
  EXPECT_NEAR(c.intervalHigh, 10.0 + r->ciHigh, 1e-12);
  ASSERT_TRUE(c.toleranceShown);
  EXPECT_TRUE(c.lsl.exists);
  EXPECT_TRUE(c.usl.exists);
  EXPECT_DOUBLE_EQ(c.lsl.value, 9.9);
  // The value axis holds the limits, the bins and the interval, each inside its margin.
  EXPECT_LT(c.x.min, 9.9);
  EXPECT_GT(c.x.max, 10.1);
  EXPECT_LE(c.x.min, c.histogram.min);
  EXPECT_EQ(c.histogram.valueCount, 10u);
  EXPECT_EQ(c.y.min, 0);
  EXPECT_GE(c.y.max, 3);  // the tallest columns hold 10.01 and 10.02, three times each
  // The study itself is not touched by drawing its chart.
  EXPECT_EQ(s.code, 0);

  const auto j = Json(c);
  EXPECT_TRUE(j["areaText"].is_null());
  EXPECT_EQ(j["limits"].size(), 4u);
  EXPECT_EQ(j["limits"][0]["name"], "Опорное значение");
  EXPECT_EQ(j["limits"][3]["name"], "USL");
  EXPECT_EQ(j["biasText"], "Смещение = 0.007");
  std::uint64_t total = 0;
  for (const auto& bar : j["bars"]) total += bar["value"].get<std::uint64_t>();
  EXPECT_EQ(total, 10u);
}

// Every bias option reaches the look or the lines it names.
TEST_F(BiasChartTest, OptionsSwitchTheirElements) {
  const TMSAInspection_Bias& s = Study(kValues, 9.9, std::nullopt);
  struct Case {
    MsaFlag flag;
    bool BiasChart::*member;
    bool HistogramOptions::*look;
  };
  const Case kCases[] = {
      {MsaFlag::BiasToleranceLimits, &BiasChart::toleranceShown, nullptr},
      {MsaFlag::BiasMeanInterval, &BiasChart::meanInterval, nullptr},
      {MsaFlag::BiasDensityCurve, nullptr, &HistogramOptions::normalCurve},
      {MsaFlag::BiasBoxPlot, nullptr, &HistogramOptions::boxPlot},
      {MsaFlag::BiasColumnNumbers, nullptr, &HistogramOptions::binNumbers},
      {MsaFlag::BiasColumnCounts, nullptr, &HistogramOptions::binCounts},
      {MsaFlag::BiasColumnBounds, nullptr, &HistogramOptions::binEdges},
      {MsaFlag::Bias3dColumns, nullptr, &HistogramOptions::bars3d},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(static_cast<int>(k.flag));
    for (const bool on : {false, true}) {
      MsaChartOptions o;
      o.SetFlag(k.flag, on);
      const BiasChart c = BuildBiasChart(ds, s, o, Lang::Ru, 1600, 1000);
      EXPECT_EQ(k.member ? c.*k.member : c.look.*k.look, on);
    }
  }
  // A parameter with an LSL alone: the USL does not exist; without option 499 the far LSL does
  // not stretch the axis.
  MsaChartOptions off;
  off.SetFlag(MsaFlag::BiasToleranceLimits, false);
  const BiasChart c = BuildBiasChart(ds, s, MsaChartOptions{}, Lang::Ru, 1600, 1000);
  EXPECT_TRUE(c.lsl.exists);
  EXPECT_FALSE(c.usl.exists);
  EXPECT_LT(c.x.min, 9.9);
  EXPECT_GT(BuildBiasChart(ds, s, off, Lang::Ru, 1600, 1000).x.min, 9.95);
}

TEST_F(BiasChartTest, WithoutValuesOrBelowTheReadiness) {
  const BiasChart empty = BuildBiasChart(ds, Study({}), MsaChartOptions{}, Lang::Ru, 1600, 1000);
  EXPECT_EQ(empty.areaText, "Недостаточно данных для построения графика");
  const auto j = Json(empty);
  EXPECT_EQ(j["areaText"], "Недостаточно данных для построения графика");
  EXPECT_FALSE(j.contains("axes"));

  // Nine values still draw their histogram and lines, but the study computed nothing: no interval.
  const BiasChart nine = BuildBiasChart(ds, Study(std::vector<double>(kValues.begin(), kValues.end() - 1)),
                                        MsaChartOptions{}, Lang::Ru, 1600, 1000);
  EXPECT_TRUE(nine.areaText.empty());
  EXPECT_FALSE(nine.meanInterval);
  ASSERT_FALSE(nine.warnings.empty());
  EXPECT_EQ(nine.warnings.front(), "Количество измерений должно быть не менее 10");

  // Values no double can add up give the histogram's refusal rather than a broken drawing.
  const BiasChart huge = BuildBiasChart(ds, Study({1e308, 1.7e308, -1.7e308}), MsaChartOptions{}, Lang::Ru, 1600, 1000);
  EXPECT_FALSE(huge.areaText.empty());
}

}  // namespace
}  // namespace mv::msa
