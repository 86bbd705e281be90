/*
 * Tests the attribute (pass/fail) study: exact Clopper-Pearson agreement bounds, the class
 * thresholds, the full computation on the worked study and on studies where everyone matches REF,
 * the refusal of small or malformed studies, and the entry-side rules for decisions, dialogs and
 * reference parsing. Studies come from StudyAtRef, whose decisions all equal REF, and single
 * decisions are then flipped with SetDecision to steer the counts. ComputeAttributeStudy writes
 * its verdict code into the study as well as into its result, so tests check both.
 */
#include <gtest/gtest.h>

#include "msa/attribute_study.h"
#include "msa/attribute_study_fixture.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using test::StudyAtRef;
using test::WorkedStudy;

// Gives each computing test a fake platform and a default-constructed dataset to pass to
// ComputeAttributeStudy.
class AttributeStudy : public ::testing::Test {
 protected:
  test::FakePlatform fake;
  TDatasetMSA dataset;
};

// Clopper-Pearson bounds computed independently from the beta distribution's quantiles.
TEST(AttributeAgreement, ExactBounds) {
  // Each case gives n inspected, x matched, the expected percentage and class, and both bounds; x
  // equal to n pins the upper bound at 100 and x of 0 pins the lower at 0.
  const struct {
    int n, x;
    double pct;
    int cls;
    double upper, lower;
  } kCases[] = {
      {20, 18, 90, 1, 98.765147, 68.301729},  {20, 20, 100, 1, 100, 83.156653}, {20, 0, 0, 3, 16.843347, 0},
      {20, 17, 85, 2, 96.792906, 62.107317},  {30, 27, 90, 1, 97.888286, 73.471155},
      {50, 48, 96, 1, 99.511857, 86.286237}, {100, 85, 85, 2, 91.354561, 76.469250},
  };
  for (const auto& c : kCases) {
    AgreementStat a;
    a.inspected = c.n;
    a.matched = c.x;
    FinishAgreement(a);
    EXPECT_NEAR(a.pct, c.pct, 1e-9) << c.n << "/" << c.x;
    EXPECT_EQ(a.pctClass, c.cls) << c.n << "/" << c.x;
    EXPECT_NEAR(a.upper, c.upper, 1e-5) << c.n << "/" << c.x;
    EXPECT_NEAR(a.lower, c.lower, 1e-5) << c.n << "/" << c.x;
  }
}

// Every boundary is inclusive on the better side: kappa 0.75 is still class 2, effectiveness 80 is
// class 2, miss rate 5 and false alarm 10 are class 2.
TEST(AttributeClasses, Thresholds) {
  EXPECT_EQ(KappaClass(0.75), 2);
  EXPECT_EQ(KappaClass(0.40), 2);
  EXPECT_EQ(KappaClass(0.3999), 3);
  EXPECT_EQ(KappaClass(0.7501), 1);
  EXPECT_EQ(EffectivenessClass(90), 1);
  EXPECT_EQ(EffectivenessClass(80), 2);
  EXPECT_EQ(EffectivenessClass(79.99), 3);
  EXPECT_EQ(MissRateClass(2), 1);
  EXPECT_EQ(MissRateClass(5), 2);
  EXPECT_EQ(MissRateClass(5.01), 3);
  EXPECT_EQ(FalseAlarmClass(5), 1);
  EXPECT_EQ(FalseAlarmClass(10), 2);
  EXPECT_EQ(FalseAlarmClass(10.01), 3);
}

TEST_F(AttributeStudy, WorkedStudy) {
  TMSAInspection_Range s = WorkedStudy();
  const auto r = ComputeAttributeStudy(s, dataset);
  ASSERT_TRUE(r->computed);
  // A against REF: parts 1-8 rejected by both, part 9 accepted by A only, parts 10-11 rejected by
  // A only, 12-20 accepted by both. Expected counts are row times column over n, 10*9/20 = 4.5 and
  // 10*11/20 = 5.5, so pe = 0.5, po = 0.85 and kappa = (0.85-0.5)/0.5 = 0.70.
  const CrossTab& aRef = r->Table(0, 0);
  EXPECT_EQ(aRef.rejRej, 8);
  EXPECT_EQ(aRef.rejAcc, 2);
  EXPECT_EQ(aRef.accRej, 1);
  EXPECT_EQ(aRef.accAcc, 9);
  EXPECT_DOUBLE_EQ(aRef.e00, 4.5);
  EXPECT_DOUBLE_EQ(aRef.e11, 5.5);
  EXPECT_NEAR(aRef.kappa, 0.70, 1e-12);
  EXPECT_EQ(KappaClass(aRef.kappa), 2);
  EXPECT_NEAR(r->Table(0, 1).kappa, 0.70, 1e-12);
  EXPECT_NEAR(r->Table(1, 1).kappa, 1, 1e-12);
  const AttributeOperatorResult& a = r->operators[0];
  // Miss rate is 1 accepted of the 9 REF-rejected parts (11.11 %), false alarm 2 rejected of the
  // 11 REF-accepted parts (18.18 %); B scores 0 on both, so the means are half of A's, 5.56 (class
  // 3) and 9.09 (class 2).
  EXPECT_NEAR(a.missRate, 11.11, 0.005);
  EXPECT_EQ(a.missClass, 3);
  EXPECT_NEAR(a.falseAlarmRate, 18.18, 0.005);
  EXPECT_EQ(a.falseAlarmClass, 3);
  EXPECT_NEAR(r->meanMissRate, 5.5556, 5e-5);
  EXPECT_EQ(r->meanMissClass, 3);
  EXPECT_NEAR(r->meanFalseAlarmRate, 9.0909, 5e-5);
  EXPECT_EQ(r->meanFalseAlarmClass, 2);
  EXPECT_EQ(a.standardAgreement.matched, 17);
  EXPECT_EQ(a.standardAgreement.falseNegative, 2);
  EXPECT_EQ(a.standardAgreement.falsePositive, 1);
  EXPECT_DOUBLE_EQ(a.standardAgreement.pct, 85);
  EXPECT_NEAR(a.standardAgreement.lower, 62.107, 5e-4);
  EXPECT_NEAR(a.standardAgreement.upper, 96.793, 5e-4);
  EXPECT_EQ(r->systemStandardAgreement.matched, 17);
  EXPECT_DOUBLE_EQ(r->systemStandardAgreement.pct, 85);
  // B's 100 % lies outside A's interval 62.107 .. 96.793, so effectiveness is unequal and the code
  // is 5 although both kappas are conditionally acceptable.
  EXPECT_FALSE(r->effectivenessEqual);
  EXPECT_EQ(r->code, 5);
  EXPECT_EQ(s.code, 5);
  EXPECT_EQ(r->longText, "Измерительная система неприемлема");
  EXPECT_EQ(r->shortText, "Нуждается в улучшении");
  const std::vector<MsaResultRow> want = {
      {"Согласованность контролеров между собой", 2, "Условно приемлемо (мин.каппа=0.70)", ""},
      {"Согласованность контролеров с образцом (REF)", 2, "Условно приемлемо (мин.каппа=0.70)", ""},
      {"Эффективность системы (REF)", 2, "Условно приемлемо (85.00%)", ""},
      {"Эффективность контролеров одинакова", 3, "Нет",
       "Значения эффективности контролеров не попадают в доверительные интервалы друг друга"},
  };
  EXPECT_EQ(r->page.rows, want);
  EXPECT_EQ(r->page.caption, "Расчетные характеристики:");
  // Twenty parts are enough to compute but fewer than 50 add this warning.
  EXPECT_EQ(r->messages, std::vector<std::string>{"Количество образцов (20) менее рекомендуемого (50), поэтому возрастает риск "
                                                  "принятия неверного решения о свойствах измерительной системы"});
}

TEST_F(AttributeStudy, EveryoneAtRefIsAcceptable) {
  // Sixty parts clear the 50-part warning, so the message list stays empty.
  TMSAInspection_Range s = StudyAtRef(60, 3, 3, 25);
  const auto r = ComputeAttributeStudy(s, dataset);
  ASSERT_TRUE(r->computed);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(r->Table(i, j).kappa, 1);
    EXPECT_DOUBLE_EQ(r->operators[static_cast<std::size_t>(i)].standardAgreement.pct, 100);
    EXPECT_DOUBLE_EQ(r->operators[static_cast<std::size_t>(i)].standardAgreement.upper, 100);
  }
  EXPECT_TRUE(r->effectivenessEqual);
  EXPECT_EQ(r->code, 3);
  EXPECT_EQ(r->longText, "Измерительная система приемлема");
  EXPECT_TRUE(r->messages.empty());
  // A study whose parts all share one REF has no chance agreement to beat: kappa 1 by rule.
  TMSAInspection_Range same = StudyAtRef(20, 2, 2, 1);
  EXPECT_DOUBLE_EQ(ComputeAttributeStudy(same, dataset)->Table(0, 0).kappa, 1);
}

// Effectiveness counts as equal only when each score lies inside the other's interval.
TEST_F(AttributeStudy, UnequalEffectivenessDecidesWithGoodKappas) {
  TMSAInspection_Range s = StudyAtRef(40, 2, 3, 21);
  // Operator 1 disagrees on trial 2 of two parts and operator 2 on trial 3 of six, giving 38 and
  // 34 matched parts of 40.
  for (int p : {0, 25}) SetDecision(s.parts[static_cast<std::size_t>(p)], 1, 2, s.parts[static_cast<std::size_t>(p)].refDecision ^ 1);
  for (int p : {1, 5, 9, 22, 30, 35}) {
    SetDecision(s.parts[static_cast<std::size_t>(p)], 2, 3, s.parts[static_cast<std::size_t>(p)].refDecision ^ 1);
  }
  const auto r = ComputeAttributeStudy(s, dataset);
  EXPECT_EQ(r->operators[0].standardAgreement.matched, 38);
  EXPECT_EQ(r->operators[1].standardAgreement.matched, 34);
  // Operator 2's 85 % interval 70.16 .. 94.29 excludes operator 1's 95 %, so code 5 follows even
  // with both minimum kappas above 0.75.
  EXPECT_NEAR(r->operators[1].standardAgreement.lower, 70.16, 0.005);
  EXPECT_NEAR(r->operators[1].standardAgreement.upper, 94.29, 0.005);
  EXPECT_GT(r->kappaMinOperators, 0.75);
  EXPECT_GT(r->kappaMinRef, 0.75);
  EXPECT_FALSE(r->effectivenessEqual);
  EXPECT_EQ(r->code, 5);
}

// Below 20 parts nothing is judged, and no earlier verdict stays in the study.
TEST_F(AttributeStudy, TooFewPartsClearTheVerdict) {
  TMSAInspection_Range s = StudyAtRef(19, 2, 1, 10);
  // A stale verdict of 3 is set so the test can show the refusal overwrites it with 1.
  s.code = 3;
  const auto r = ComputeAttributeStudy(s, dataset);
  EXPECT_FALSE(r->computed);
  EXPECT_EQ(r->code, 1);
  EXPECT_EQ(s.code, 1);
  EXPECT_EQ(s.ResultCode(), 1);
  EXPECT_EQ(r->messages, std::vector<std::string>{"Количество образцов недостаточно для анализа (менее 20)"});
  EXPECT_EQ(r->longText, "Исходные данные не подготовлены к расчету");
  EXPECT_TRUE(r->page.rows.empty());
  // With one operator only the operator-count message is reported, even though 19 parts would also
  // be refused.
  s.operatorCount = 1;
  EXPECT_EQ(ComputeAttributeStudy(s, dataset)->messages,
            std::vector<std::string>{"Неверно указано количество контролеров (2..8)"});
}

TEST(AttributeEntry, DecisionsAndDialogRules) {
  RangePart part;
  SetDecision(part, 2, 3, 1);
  // Reads outside operators 1..8 or trials 1..8, and operator 0, give 0.
  EXPECT_EQ(Decision(part, 2, 3), 1);
  EXPECT_EQ(Decision(part, 2, 2), 0);
  EXPECT_EQ(Decision(part, 9, 1), 0);
  EXPECT_EQ(Decision(part, 2, 9), 0);
  EXPECT_EQ(Decision(part, 0, 3), 0);

  // Counts arrive as text; a non-numeric trial count gets the trial message, and valid counts give
  // an empty string.
  EXPECT_EQ(AttributeCreationError("9", "2"), "Неверно указано количество контролеров (2..8)");
  EXPECT_EQ(AttributeCreationError("1", "2"), "Неверно указано количество контролеров (2..8)");
  EXPECT_EQ(AttributeCreationError("3", "9"), "Неверно указано количество попыток измерений (1..8)");
  EXPECT_EQ(AttributeCreationError("3", "x"), "Неверно указано количество попыток измерений (1..8)");
  EXPECT_EQ(AttributeCreationError("8", "1"), "");

  // One hundred parts reach the study's limit, so adding another is refused.
  TMSAInspection_Range s = StudyAtRef(100, 2, 1, 1);
  EXPECT_EQ(AttributePartEditError(s, true, true), "Количество образцов в данном обследовании достигло предела");
  // With refMethod 0, REF comes from the reference value, which needs a tolerance on the
  // parameter.
  s.refMethod = 0;
  EXPECT_EQ(AttributePartEditError(s, false, false),
            "У текущего параметра отсутствует допуск, поэтому опорное решение (REF) не может быть определено по "
            "опорному значению");
  EXPECT_EQ(AttributePartEditError(s, false, true), "");
  EXPECT_EQ(AttributeDeleteQuestion(4), "Вы действительно желаете удалить образец 4?");
  EXPECT_EQ(AttributePartDialogTitle(21, true), "Ранжирующая система - образец 21 (новый)");

  TDetailParameter p;
  // Tolerance [1.0, 2.0]: bounds count as inside (REF 1), a comma works as decimal separator, and
  // 0.999 or 2.001 give REF 0.
  p.tolerance.Set(3, 1.0, 2.0, std::nullopt);
  const struct {
    const char* text;
    const char* error;
    int ref;
  } kCases[] = {{"", "Не указано опорное значение", 0}, {"1,2,3", "Опорное значение введено неверно - 1,2,3", 0},
                {"1", "", 1},  {"2", "", 1},  {"1,5", "", 1},  {"0.999", "", 0},  {"2.001", "", 0}};
  for (const auto& c : kCases) {
    const AttributePartCheck check = CheckAttributePart(s, &p, c.text, 1);
    EXPECT_EQ(check.error, c.error) << c.text;
    if (check.error.empty()) {
      EXPECT_EQ(check.ref, c.ref) << c.text;
    }
  }
  EXPECT_EQ(CheckAttributePart(s, nullptr, "100", 0).ref, 1);  // no parameter: nothing to be outside of
  s.refMethod = 1;
  // With refMethod 1 the text is ignored and REF is the decision passed in.
  EXPECT_EQ(CheckAttributePart(s, &p, "", 0).ref, 0);
  EXPECT_EQ(CheckAttributePart(s, &p, "", 1).ref, 1);
}

}  // namespace
}  // namespace mv::msa
