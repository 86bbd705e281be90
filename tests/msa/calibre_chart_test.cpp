#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/normal_distribution.h"
#include "msa/calibre_chart.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using Acc = std::vector<std::pair<double, int>>;  // reference, accepts of 20 checks

CalibreSide MakeSide(int sideNo, double limit, const Acc& parts) {
  CalibreSide s;
  s.active = true;
  s.side = static_cast<std::uint8_t>(sideNo);
  s.limit = limit;
  for (const auto& [ref, a] : parts) s.parts.push_back({ref, 0, 20, static_cast<std::uint8_t>(a)});
  return s;
}

// The calibre study's worked lower side: -0.070 .. -0.035 by 0.005 (x50 -0.0525, sigma
// 0.0097884, R 0.0466914), with one part refused and one accepted every time beyond its ends.
Acc LowerParts() {
  const int accepts[] = {0, 0, 2, 5, 8, 12, 15, 18, 20, 20};
  Acc a;
  for (int i = 0; i < 10; ++i) a.push_back({-0.075 + 0.005 * i, accepts[i]});
  return a;
}
// Its mirror on the upper side, around +0.0525.
Acc UpperParts() {
  const int accepts[] = {20, 18, 15, 12, 8, 5, 2, 0};
  Acc a;
  for (int i = 0; i < 8; ++i) a.push_back({0.035 + 0.005 * i, accepts[i]});
  return a;
}

class CalibreChartTest : public ::testing::Test {
 protected:
  CalibreChart Build(const MsaChartOptions& o = {}) { return BuildCalibreChart(dataset, study, o, Lang::Ru, 1600, 1000); }

  test::FakePlatform fake;
  TDatasetMSA dataset;
  TMSAInspection_Calibr study;
};

TEST(CalibreScale, NormalProbabilityMapping) {
  const std::vector<double> marks = {0.0001, 0.01, 0.1, 0.2, 0.3, 0.7, 0.9, 0.99, 0.9999};
  EXPECT_EQ(CalibreScaleMarks(), marks);
  const struct {
    double p, z;
  } kCases[] = {
      {0.5, 0},           {0.0001, -3.7190165}, {0.9999, 3.7190165}, {0.005, -2.5758293},
      {0.995, 2.5758293}, {0, -3.7190165},      {1, 3.7190165},      {-1, -3.7190165},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.p);
    EXPECT_NEAR(CalibreScaleZ(c.p), c.z, 1e-6);
  }
  EXPECT_NEAR(CalibreScaleZ(std::nan("")), -3.7190165, 1e-6);
  for (std::size_t i = 1; i < CalibrePaperRulings().size(); ++i) {
    EXPECT_LT(CalibreScaleZ(CalibrePaperRulings()[i - 1]), CalibreScaleZ(CalibrePaperRulings()[i]));
  }
}

TEST_F(CalibreChartTest, OneSideWithItsMarksAndSaturatedPartsAtTheEnds) {
  study.sides[0] = MakeSide(1, -0.050, LowerParts());
  const CalibreChart c = Build();
  ASSERT_TRUE(c.areaText.empty());
  EXPECT_EQ(c.title, "Кривая пригодности калибра");
  EXPECT_EQ(c.x.caption, "Размер детали");
  EXPECT_EQ(c.y.caption, "Вероятность принятия (P)");
  EXPECT_NEAR(c.y.min, -3.7190165, 1e-6);
  EXPECT_NEAR(c.y.max, 3.7190165, 1e-6);
  EXPECT_FALSE(c.paper);
  EXPECT_FALSE(c.grid);
  ASSERT_EQ(c.sides.size(), 1u);
  const CalibreChartSide& s = c.sides[0];
  EXPECT_EQ(s.limit.name, "LSL");
  EXPECT_DOUBLE_EQ(s.limit.value, -0.050);
  ASSERT_EQ(s.points.size(), 10u);
  // Refused or accepted every time: at the scale's ends and out of the fit.
  EXPECT_TRUE(s.points[0].atEnd);
  EXPECT_EQ(s.points[0].z, c.y.min);
  EXPECT_TRUE(s.points[9].atEnd);
  EXPECT_EQ(s.points[9].z, c.y.max);
  EXPECT_FALSE(s.points[1].atEnd);  // 0 accepts next to a partly accepted part: 0.025
  EXPECT_NEAR(s.points[1].p, 0.025, 1e-15);
  ASSERT_EQ(s.marks.size(), 3u);
  const struct {
    const char* label;
    double size, p;
  } kMarks[] = {{"(P=0.5%)", -0.0777133, 0.005}, {"(P=50%)", -0.0525, 0.5}, {"(P=99.5%)", -0.0272867, 0.995}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s.marks[i].label, kMarks[i].label);
    EXPECT_NEAR(s.marks[i].size, kMarks[i].size, 5e-7);
    EXPECT_EQ(s.marks[i].p, kMarks[i].p);
  }
  // The fitted line crosses the middle of the scale at x50 and runs through both ends.
  ASSERT_EQ(s.curve.size(), 2u);
  EXPECT_NEAR((s.curve[0].x + s.curve[1].x) / 2, -0.0525, 1e-9);
  EXPECT_EQ(s.biasText, "Смещение = -0.0025");
  EXPECT_EQ(s.evText, "EV = 0.04669");
  // Sizes across hold every part, the limit and the marks.
  EXPECT_LT(c.x.min, -0.0777133);
  EXPECT_GT(c.x.max, -0.030);
  EXPECT_TRUE(c.favourable);
  EXPECT_EQ(c.conclusion, std::vector<std::string>{"Смещение приемлемо (незначимо отличается от нуля)"});

  study.sides[0].limit = -0.060;  // the same curve, now significantly off its limit
  EXPECT_EQ(Build().conclusion, std::vector<std::string>{"Смещение неприемлемо (значимо отличается от нуля)"});

  MsaChartOptions o;
  o.SetFlag(MsaFlag::CalibreProbabilityPaper, true);
  o.SetFlag(MsaFlag::CalibreGrid, true);
  o.SetFlag(MsaFlag::Conclusion, false);
  const CalibreChart ruled = Build(o);
  EXPECT_TRUE(ruled.paper);
  EXPECT_TRUE(ruled.grid);
  EXPECT_TRUE(ruled.conclusion.empty());
  EXPECT_FALSE(ruled.favourable);  // still the significant limit; the verdict stands without its text
}

TEST_F(CalibreChartTest, ConclusionOfBothSides) {
  const struct {
    double lower, upper;
    std::string line;
    bool favourable;
  } kCases[] = {
      {-0.050, 0.050, "Смещение по обоим пределам приемлемо (незначимо отличается от нуля)", true},
      {-0.060, 0.050, "Смещение по нижнему пределу неприемлемо (значимо отличается от нуля)", false},
      {-0.050, 0.040, "Смещение по верхнему пределу неприемлемо (значимо отличается от нуля)", false},
      {-0.060, 0.040, "Смещение по обоим пределам неприемлемо (значимо отличается от нуля)", false},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.line);
    study.sides[0] = MakeSide(1, k.lower, LowerParts());
    study.sides[1] = MakeSide(2, k.upper, UpperParts());
    const CalibreChart c = Build();
    ASSERT_EQ(c.sides.size(), 2u);
    EXPECT_EQ(c.sides[1].limit.name, "USL");
    EXPECT_EQ(c.conclusion, std::vector<std::string>{k.line});
    EXPECT_EQ(c.favourable, k.favourable);
  }
}

// A side whose parts show no trend has no fitted curve, no marks and no verdict: the conclusion
// says it was not judged instead of claiming a significant bias.
TEST_F(CalibreChartTest, SideWithoutTrendAndStudyWithoutSides) {
  study.sides[0] = MakeSide(1, 1, {{1, 0}, {1, 5}, {1, 8}, {1, 10}, {1, 12}, {1, 15}, {1, 18}, {1, 20}});
  const CalibreChart c = Build();
  ASSERT_TRUE(c.areaText.empty());
  ASSERT_EQ(c.sides.size(), 1u);
  EXPECT_TRUE(c.sides[0].curve.empty());
  EXPECT_TRUE(c.sides[0].marks.empty());
  EXPECT_FALSE(c.favourable);
  EXPECT_EQ(c.conclusion, std::vector<std::string>{"Смещение не оценивается (вероятности принятия не образуют тренда)"});
  EXPECT_LT(c.x.min, c.x.max);  // every part at one size still gives an axis

  study.sides[0].active = false;
  const CalibreChart none = Build();
  EXPECT_EQ(none.areaText, "Нет данных ни по одному из пределов калибра");
  std::ostringstream out;
  {
    JsonWriter w(out);
    w.BeginObject();
    WriteChartJson(w, none);
    w.EndObject();
    w.Done();
  }
  EXPECT_EQ(nlohmann::ordered_json::parse(out.str())["areaText"], "Нет данных ни по одному из пределов калибра");
}

TEST_F(CalibreChartTest, Json) {
  study.sides[0] = MakeSide(1, -0.050, LowerParts());
  std::ostringstream out;
  {
    JsonWriter w(out);
    w.BeginObject();
    WriteChartJson(w, Build());
    w.EndObject();
    w.Done();
  }
  const auto j = nlohmann::ordered_json::parse(out.str());
  EXPECT_TRUE(j["areaText"].is_null());
  EXPECT_EQ(j["probabilityScale"]["marks"].size(), 9u);
  EXPECT_EQ(j["limits"][0]["name"], "LSL");
  ASSERT_EQ(j["series"].size(), 1u);
  EXPECT_EQ(j["series"][0]["points"].size(), 10u);
  EXPECT_EQ(j["series"][0]["points"][0]["atEnd"], true);
  EXPECT_EQ(j["series"][0]["marks"][1]["label"], "(P=50%)");
  EXPECT_EQ(j["conclusion"][0], "Смещение приемлемо (незначимо отличается от нуля)");
}

}  // namespace
}  // namespace mv::msa
