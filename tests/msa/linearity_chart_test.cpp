#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "msa/dataset_msa.h"
#include "msa/linearity_chart.h"
#include "msa/linearity_study.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using TL = TMSAInspection_Linearity;

// References 1, 3, 5, 7, 9 with 10 values each: a clear downward trend of the bias (the
// linearity study's fixture: Y=-0.0743X+0.3737, R-Sq 0.993).
const std::vector<std::vector<double>> kValues = {
    {1.30, 1.35, 1.29, 1.34, 1.31, 1.36, 1.28, 1.33, 1.32, 1.30},
    {3.10, 3.15, 3.08, 3.14, 3.12, 3.09, 3.16, 3.11, 3.13, 3.12},
    {5.03, 4.98, 5.05, 5.01, 4.99, 5.04, 5.02, 5.00, 5.03, 5.01},
    {6.82, 6.87, 6.83, 6.86, 6.81, 6.85, 6.84, 6.88, 6.83, 6.85},
    {8.70, 8.74, 8.69, 8.73, 8.71, 8.75, 8.68, 8.72, 8.71, 8.70},
};

class LinearityChartTest : public ::testing::Test {
 protected:
  TL& Study() {
    auto s = std::make_unique<TL>();
    for (std::size_t k = 0; k < kValues.size(); ++k) s->parts.push_back({0, 1.0 + 2.0 * static_cast<double>(k), kValues[k]});
    s->tvApproach.mode = 1;
    s->tvApproach.surrogateSigma = 0.2;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
    return static_cast<TL&>(ds.Study(ds.StudyCount()));
  }
  LinearityChart Build(const TL& s, const MsaChartOptions& o = {}, int w = 1600, int h = 1000) {
    return BuildLinearityChart(ds, s, o, Lang::Ru, w, h);
  }

  test::FakePlatform platform;
  TDatasetMSA ds;
};

TEST_F(LinearityChartTest, TrendOfTheFixture) {
  const TL& s = Study();
  const LinearityChart c = Build(s);
  ASSERT_TRUE(c.areaText.empty());
  EXPECT_EQ(c.title, "Гр\x61фик линейности");
  EXPECT_EQ(c.subtitle, "Y=-0.0743X+0.3737  R-Sq=0.993");
  EXPECT_EQ(c.x.caption, "Опорные значения");
  EXPECT_EQ(c.y.caption, "Смещение");
  ASSERT_EQ(c.parts.size(), 5u);
  EXPECT_EQ(c.parts[0].label, "1");
  EXPECT_EQ(c.parts[4].label, "9");
  EXPECT_LT(c.x.min, 1);
  EXPECT_GT(c.x.max, 9);

  // The vertical range is the computation's, holding every deviation and band bound.
  TL copy(s);
  const auto r = ComputeLinearity(copy, ds);
  EXPECT_EQ(c.y.min, r->minBiasAll);
  EXPECT_EQ(c.y.max, r->maxBiasAll);
  EXPECT_TRUE(c.zeroLine);
  for (const LinearityChartPart& p : c.parts) {
    SCOPED_TRACE(p.slot);
    ASSERT_EQ(p.deviations.size(), 10u);
    for (const double d : p.deviations) {
      EXPECT_GE(d, c.y.min);
      EXPECT_LE(d, c.y.max);
    }
    EXPECT_GE(p.bandLow, c.y.min);
    EXPECT_LE(p.bandHigh, c.y.max);
  }
  // A quadrilateral between each pair of neighbours, on their band bounds.
  ASSERT_EQ(c.band.size(), 4u);
  EXPECT_EQ(c.band[1][0].x, 3);
  EXPECT_EQ(c.band[1][1].x, 5);
  EXPECT_EQ(c.band[1][1].y, c.parts[2].bandLow);
  EXPECT_EQ(c.band[1][3].y, c.parts[1].bandHigh);
  EXPECT_NEAR(c.lineFrom.y, r->slope * 1 + r->intercept, 1e-12);
  EXPECT_NEAR(c.lineTo.y, r->slope * 9 + r->intercept, 1e-12);

  // The band misses 0: the conclusion as written, cut at its CR LF.
  EXPECT_FALSE(c.bandHoldsZero);
  const std::vector<std::string> want = {
      "График демонстрирует, что линейность ИС неприемлема - линия \"смещение=0\" не полностью находится в "
      "доверительном интервале линии регрессии. ",
      "Для окончательного вывода требуется изучение других факторов"};
  EXPECT_EQ(c.conclusion, want);
}

// A perfect gauge: every bias and band 0, so the range is widened by 0.1 and the zero line is
// inside it; the conclusion carries its final sentence twice, as the program writes it.
TEST_F(LinearityChartTest, FlatRangeWidenedAndTheAcceptableConclusion) {
  TL& s = Study();
  for (MsaPart& p : s.parts) p.values.assign(10, p.reference);
  const LinearityChart c = Build(s);
  ASSERT_TRUE(c.areaText.empty());
  EXPECT_DOUBLE_EQ(c.y.min, -0.1);
  EXPECT_DOUBLE_EQ(c.y.max, 0.1);
  EXPECT_TRUE(c.zeroLine);
  EXPECT_TRUE(c.bandHoldsZero);
  for (const LinearityChartPart& p : c.parts) EXPECT_TRUE(p.biasInBand);
  const std::vector<std::string> want = {
      "График демонстрирует, что линейность ИС приемлема - линия \"смещение=0\" полностью находится в "
      "доверительном интервале линии регрессии. ",
      "Для окончательного вывода требуется изучение других факторов.",
      " Окончательный вывод требует изучения других факторов"};
  EXPECT_EQ(c.conclusion, want);
}

TEST_F(LinearityChartTest, ZeroLineConclusionRoomAndFailure) {
  // Every value 0.5 above its reference: the range lies above 0, no zero line.
  TL& offset = Study();
  for (MsaPart& p : offset.parts) {
    for (double& v : p.values) v = p.reference + 0.5 + (v - p.reference) * 0.01;
  }
  const LinearityChart above = Build(offset);
  EXPECT_GT(above.y.min, 0);
  EXPECT_FALSE(above.zeroLine);

  const TL& s = Study();
  MsaChartOptions noConclusion;
  noConclusion.SetFlag(MsaFlag::Conclusion, false);
  EXPECT_TRUE(Build(s, noConclusion).conclusion.empty());
  EXPECT_TRUE(Build(s, {}, 300, 200).conclusion.empty());  // no room under so small a plot
  EXPECT_FALSE(Build(s, {}, 400, 300).conclusion.empty());

  // Four active parts: the computation fails and the area says so alone.
  TL& four = Study();
  four.parts[4].flags = 1;
  const LinearityChart failed = Build(four);
  EXPECT_EQ(failed.areaText, "Недостаточно данных для проверки линейности");
  EXPECT_TRUE(failed.parts.empty());
  std::ostringstream out;
  {
    JsonWriter w(out);
    w.BeginObject();
    WriteChartJson(w, failed);
    w.EndObject();
    w.Done();
  }
  const auto j = nlohmann::ordered_json::parse(out.str());
  EXPECT_EQ(j["areaText"], "Недостаточно данных для проверки линейности");
  EXPECT_FALSE(j.contains("series"));
}

TEST_F(LinearityChartTest, JsonHoldsTheSeriesAndTheBand) {
  const LinearityChart c = Build(Study());
  std::ostringstream out;
  {
    JsonWriter w(out);
    w.BeginObject();
    WriteChartJson(w, c);
    w.EndObject();
    w.Done();
  }
  const auto j = nlohmann::ordered_json::parse(out.str());
  EXPECT_TRUE(j["areaText"].is_null());
  EXPECT_EQ(j["subtitle"], "Y=-0.0743X+0.3737  R-Sq=0.993");
  EXPECT_EQ(j["axes"]["x"]["caption"], "Опорные значения");
  ASSERT_EQ(j["series"].size(), 2u);
  EXPECT_EQ(j["series"][0]["points"].size(), 5u);
  EXPECT_EQ(j["series"][1]["points"].size(), 50u);
  EXPECT_EQ(j["band"].size(), 4u);
  EXPECT_EQ(j["conclusion"].size(), 2u);
}

}  // namespace
}  // namespace mv::msa
