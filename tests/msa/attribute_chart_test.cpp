/*
 * Tests the attribute study chart model that BuildAttributeChart derives from a TDatasetMSA and
 * one study: bar values with confidence bounds and classes, axis ranges, the small-sample warning,
 * the conclusion lines and their JSON form. Every fixture test goes through Build, which fixes the
 * drawing size at 1600 by 1000 and defaults to unchanged options and Russian texts. Json writes
 * the chart fields inside one enclosing object and parses them back, so tests can index the
 * output. The fake platform is a fixture member created alongside the dataset for each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "msa/attribute_chart.h"
#include "msa/attribute_study.h"
#include "msa/attribute_study_fixture.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using test::StudyAtRef;
using test::WorkedStudy;

// Parsing into ordered_json keeps the written field and bar order, which the index-based checks
// below depend on.
nlohmann::ordered_json Json(const AttributeChart& chart) {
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

class AttributeChartTest : public ::testing::Test {
 protected:
  AttributeChart Build(const TMSAInspection_Range& s, const MsaChartOptions& o = {}, Lang lang = Lang::Ru) {
    return BuildAttributeChart(dataset, s, o, lang, 1600, 1000);
  }
  test::FakePlatform fake;
  TDatasetMSA dataset;
};

// Class numbers run 1 good, 2 conditional, 3 bad; the JSON bar colours use the same words.
TEST(AttributeChartTexts, KappaPhrasesAndClassWords) {
  EXPECT_EQ(KappaPhrase(1), "хорошая (мин.каппа > 0.75)");
  EXPECT_EQ(KappaPhrase(2), "условно приемлема (мин.каппа < 0.75)");
  EXPECT_EQ(KappaPhrase(3), "неприемлема (мин.каппа < 0.40)");
  EXPECT_EQ(AttributeClassWord(1), "good");
  EXPECT_EQ(AttributeClassWord(2), "conditional");
  EXPECT_EQ(AttributeClassWord(3), "bad");
}

TEST_F(AttributeChartTest, WorkedStudyBarsLinesAndWarning) {
  const TMSAInspection_Range s = WorkedStudy();
  const AttributeChart c = Build(s);
  ASSERT_TRUE(c.areaText.empty());
  ASSERT_EQ(c.operators.size(), 2u);
  // Operator A's 85 lands in class 2 with bounds of about 62.1 to 96.8, while B at 100 gets class
  // 1.
  const AttributeBar& a = c.operators[0].effectiveness;
  EXPECT_EQ(a.label, "A");
  EXPECT_DOUBLE_EQ(a.value, 85);
  EXPECT_NEAR(a.lower, 62.107, 5e-4);
  EXPECT_NEAR(a.upper, 96.793, 5e-4);
  EXPECT_EQ(a.cls, 2);
  EXPECT_DOUBLE_EQ(c.operators[1].effectiveness.value, 100);
  EXPECT_EQ(c.operators[1].effectiveness.cls, 1);
  EXPECT_NEAR(c.operators[0].miss.value, 11.11, 0.005);
  EXPECT_EQ(c.operators[0].miss.cls, 3);
  EXPECT_NEAR(c.operators[0].falseAlarm.value, 18.18, 0.005);
  EXPECT_EQ(c.system.label, "Эффективность системы");
  EXPECT_DOUBLE_EQ(c.system.value, 85);
  EXPECT_TRUE(c.rates);
  // The relative scale starts ten below the lowest bound (62.1 -> 50) and breaks the bars.
  EXPECT_EQ(c.effectivenessAxis.min, 50);
  EXPECT_EQ(c.effectivenessAxis.max, 100);
  EXPECT_TRUE(c.broken);
  // The rate axis has to reach past the largest rate shown, A's false alarm of 18.18.
  EXPECT_GE(c.rateAxis.max, 18.19);
  // The warning comes from the part count, 20, being below the recommended 50.
  EXPECT_EQ(c.warnings, std::vector<std::string>{"Внимание! Количество образцов (20) менее рекомендуемого (50), поэтому "
                                                 "возрастает риск принятия неверного решения о свойствах ИС"});
  const std::vector<std::string> lines = {
      "Эффективность системы - Условно приемлемо (85.00%)",
      "Эффективность контролеров не одинакова - значения эффективности контролеров не попадают в доверительные "
      "интервалы друг друга",
      "Согласованность контролеров между собой условно приемлема (мин.каппа < 0.75)",
      "Согласованность контролеров с образцом условно приемлема (мин.каппа < 0.75)",
  };
  EXPECT_EQ(c.conclusion, lines);
  // With conditional effectiveness and kappa the result is not favourable.
  EXPECT_FALSE(c.favourable);

  const auto j = Json(c);
  EXPECT_TRUE(j["areaText"].is_null());
  ASSERT_EQ(j["bars"].size(), 7u);  // 2 effectiveness, the system, 2 miss, 2 false alarm
  EXPECT_EQ(j["bars"][0]["colour"], "conditional");
  EXPECT_EQ(j["bars"][1]["colour"], "good");
  EXPECT_EQ(j["bars"][2]["label"], "Эффективность системы");
  EXPECT_EQ(j["bars"][3]["kind"], "miss");
  EXPECT_EQ(j["bars"][3]["colour"], "bad");
  // The operator table prints one decimal (85.0), while the conclusion line prints two (85.00%).
  EXPECT_EQ(j["operatorTable"]["rows"][0][1], "85.0");
  EXPECT_EQ(j["conclusion"].size(), 4u);
}

// Each option switches its part: 550 the effectiveness lines, 551 the rates, 552 the agreement
// lines, 553 the relative scale.
TEST_F(AttributeChartTest, OptionsSwitchTheirParts) {
  const TMSAInspection_Range s = WorkedStudy();
  MsaChartOptions o;
  // Without the effectiveness lines only the two agreement lines remain, so the first one starts
  // with the agreement wording.
  o.SetFlag(MsaFlag::RangeEffectiveness, false);
  EXPECT_EQ(Build(s, o).conclusion.size(), 2u);
  EXPECT_EQ(Build(s, o).conclusion[0].rfind("Согласованность", 0), 0u);
  o = {};
  // Turning off kappa drops the two agreement lines and leaves the two effectiveness lines.
  o.SetFlag(MsaFlag::RangeKappa, false);
  EXPECT_EQ(Build(s, o).conclusion.size(), 2u);
  o = {};
  o.SetFlag(MsaFlag::RangeMissedAndFalse, false);
  // Without rates only the three effectiveness bars, two operators plus the system, are written.
  EXPECT_FALSE(Build(s, o).rates);
  EXPECT_EQ(Json(Build(s, o))["bars"].size(), 3u);
  o = {};
  o.SetFlag(MsaFlag::RangeBrokenBars, false);
  // The absolute scale starts effectiveness at 0 with no break and stretches the rate axis to the
  // full 100.
  const AttributeChart absolute = Build(s, o);
  EXPECT_EQ(absolute.effectivenessAxis.min, 0);
  EXPECT_FALSE(absolute.broken);
  EXPECT_EQ(absolute.rateAxis.max, 100);
  o = {};
  o.SetFlag(MsaFlag::Conclusion, false);
  EXPECT_TRUE(Build(s, o).conclusion.empty());
  EXPECT_FALSE(Build(s, o).warnings.empty());  // the warning is not part of the conclusion
}

TEST_F(AttributeChartTest, EveryoneAtRefAndNothingComputed) {
  // With 50 parts and every decision matching the reference, no warning is raised, and the two
  // agreement lines merge into one.
  const AttributeChart good = Build(StudyAtRef(50, 3, 2, 20));
  EXPECT_TRUE(good.warnings.empty());
  EXPECT_TRUE(good.favourable);
  EXPECT_EQ(good.conclusion, (std::vector<std::string>{
                                 "Эффективность системы - Приемлемо (100.00%)",
                                 "Эффективность контролеров одинакова",
                                 "Согласованность контролеров между собой и с образцом хорошая (мин.каппа > 0.75)"}));
  // The class level 80 stays in view however high the bounds are.
  EXPECT_EQ(good.effectivenessAxis.min, 70);
  // English texts with 30 parts, so the warning is still present.
  const AttributeChart en = Build(StudyAtRef(30, 2, 2, 10), {}, Lang::En);
  EXPECT_EQ(en.system.label, "System Effectiveness");
  EXPECT_EQ(en.conclusion.front(), "System effectiveness - Acceptable (100.00%)");
  EXPECT_EQ(en.warnings.front(), "Warning: Part quantity (30) is less than recommended (50). Risk of wrong decision is high");

  // With 19 parts nothing is computed: only the area text is set, no operators are built, and the
  // JSON carries the same text.
  const AttributeChart none = Build(StudyAtRef(19, 2, 1, 10));
  EXPECT_EQ(none.areaText, "Исходные данные не подготовлены к расчетам");
  EXPECT_TRUE(none.operators.empty());
  EXPECT_EQ(Json(none)["areaText"], "Исходные данные не подготовлены к расчетам");
}

}  // namespace
}  // namespace mv::msa
