/*
 * Tests the calibre study. CalibreProbabilities turns accept counts into acceptance probabilities.
 * CheckCalibreBeforeCompute decides whether ComputeCalibreStudy may fit each side and judge its
 * bias. ComputeCalibreStudy also writes codes back into the study, read through ResultCode and
 * sides[i].code. The dialog helpers check and store single parts and limits. The fixture holds the
 * dataset and the study by value, and every test builds its sides with MakeSide before computing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/normal_distribution.h"
#include "msa/calibre_study.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using Acc = std::vector<std::pair<double, int>>;  // reference, accepts

// Each part is {reference, 0, trials, accepts}. The StoreCalibrePart test shows the second field
// being filled in as the part's probability.
CalibreSide MakeSide(int sideNo, double limit, const Acc& parts, int trials = 20) {
  CalibreSide s;
  s.active = true;
  s.side = static_cast<std::uint8_t>(sideNo);
  s.limit = limit;
  for (const auto& [ref, a] : parts) {
    s.parts.push_back({ref, 0, static_cast<std::uint8_t>(trials), static_cast<std::uint8_t>(a)});
  }
  return s;
}

// The lower side of the worked check: parts -0.070 .. -0.035 by 0.005, limit -0.050.
Acc LowerParts() {
  const int accepts[] = {0, 2, 5, 8, 12, 15, 18, 20};
  Acc a;
  for (int i = 0; i < 8; ++i) a.push_back({-0.070 + 0.005 * i, accepts[i]});
  return a;
}

class CalibreStudy : public ::testing::Test {
 protected:
  std::unique_ptr<CalibreResults> Compute() { return ComputeCalibreStudy(study, dataset); }

  test::FakePlatform fake;
  TDatasetMSA dataset;
  TMSAInspection_Calibr study;
};

TEST(CalibreProbabilities, AdjustedAtTheEndsOfThePartlyAcceptedRun) {
  // The expected values: below half, (a+0.5)/n, so 2 of 20 gives 0.125. Above half, (a-0.5)/n, so
  // 18 gives 0.875. At exactly half, a/n. A refused or fully accepted part next to the partly
  // accepted run gets 0.5/20 = 0.025 or 0.975, and those further out stay 0 and 1.
  const CalibreSide lower = MakeSide(1, 0, {{1, 0}, {2, 0}, {3, 2}, {4, 5}, {5, 10}, {6, 15}, {7, 18}, {8, 20}, {9, 20}});
  const std::vector<double> want = {0, 0.025, 0.125, 0.275, 0.5, 0.725, 0.875, 0.975, 1};
  const std::vector<double> got = CalibreProbabilities(lower);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
  // The upper side runs the other way: all accepted first, refused last.
  const CalibreSide upper = MakeSide(2, 0, {{1, 20}, {2, 20}, {3, 15}, {4, 0}, {5, 0}});
  const std::vector<double> up = CalibreProbabilities(upper);
  EXPECT_EQ(up, (std::vector<double>{1, 0.975, 0.725, 0.025, 0}));
}

// The fit gives x50 = -0.0525 against the limit -0.050, so the bias is -0.0025. x005 is x50 -
// 2.5758293 * 0.0097884 = -0.0777133, and x995 is its mirror.
TEST_F(CalibreStudy, WorkedLowerSide) {
  study.sides[0] = MakeSide(1, -0.050, LowerParts());
  const auto r = Compute();
  ASSERT_TRUE(r->computed);
  EXPECT_FALSE(r->blockingError);
  const CalibreSideResult& o = r->sides[0];
  EXPECT_NEAR(o.sigma, 0.0097884, 5e-8);
  EXPECT_NEAR(o.x50, -0.0525, 1e-9);
  EXPECT_NEAR(o.x005, -0.0777133, 5e-8);
  EXPECT_NEAR(o.x995, -0.0272867, 5e-8);
  EXPECT_NEAR(o.bias, -0.0025, 1e-9);
  EXPECT_NEAR(o.repeatability, 0.0466914, 5e-8);
  EXPECT_NEAR(o.t, 1.676, 5e-4);
  EXPECT_NEAR(o.tCrit, 2.0930247, 2e-6);
  EXPECT_NEAR(o.zeroBiasLimit, 0.0031221, 5e-8);
  // Ties the zero-bias band to t, the repeatability and the module's factor exactly. The bias of
  // 0.0025 in size lies inside 0.0031221, matching t below tCrit.
  EXPECT_NEAR(o.zeroBiasLimit, o.tCrit * o.repeatability / kCalibreTFactor, 1e-15);
  EXPECT_FALSE(o.significant);
  // Code 3 is the acceptable verdict, and the study's own ResultCode reports the same code.
  EXPECT_EQ(r->code, 3);
  EXPECT_EQ(r->longText, "Калибр пригоден");
  EXPECT_EQ(r->shortText, "Приемлемо");
  EXPECT_EQ(study.ResultCode(), 3);
  // Fewer than 8 parts is no issue here; the eight are enough and six partly accepted.
  EXPECT_TRUE(r->messages.empty());
  ASSERT_GE(r->page.rows.size(), 7u);
  // The results page puts x50 in row 2, sigma in row 5 at four significant digits and the bias
  // verdict in row 6.
  EXPECT_EQ(r->page.rows[6], (MsaResultRow{" Отличие смещения от нуля", 1, "Несущественно (t=1.676<2.093)", ""}));
  EXPECT_EQ(r->page.rows[2].value, "-0.0525");
  EXPECT_EQ(r->page.rows[5].value, "0.009788");
  EXPECT_EQ(r->page.caption, "Расчетные характеристики (* - дополнительные к методике MSA):");
}

// Parts refused or accepted every time stay off the probability scale: more of them at either
// end change nothing.
TEST_F(CalibreStudy, SaturatedPartsDoNotPullTheFit) {
  Acc parts = LowerParts();
  parts.insert(parts.begin(), {{-0.080, 0}, {-0.075, 0}});
  parts.push_back({-0.030, 20});
  parts.push_back({-0.025, 20});
  study.sides[0] = MakeSide(1, -0.050, parts);
  const auto r = Compute();
  ASSERT_TRUE(r->computed);
  const CalibreSideResult& o = r->sides[0];
  // Eight fitted parts are the six partly accepted ones plus the two saturated neighbours at 0.025
  // and 0.975. The four added parts further out stay at 0 and 1, so the fit and its results are
  // unchanged.
  EXPECT_EQ(o.fitCount, 8);
  EXPECT_NEAR(o.sigma, 0.0097884, 5e-8);
  EXPECT_NEAR(o.x50, -0.0525, 1e-9);
  EXPECT_NEAR(o.repeatability, 0.0466914, 5e-8);
  EXPECT_NEAR(o.t, 1.676, 5e-4);
}

TEST_F(CalibreStudy, ChecksBeforeComputing) {
  struct Case {
    const char* what;
    Acc parts;
    bool error;
    const char* message;
  };
  // Too few parts and too few partly accepted parts only warn, so the computation still runs. A
  // first lower part with accepts, or a last part refused even once, is a blocking error.
  const Case kCases[] = {
      {"seven parts", {{1, 0}, {2, 3}, {3, 6}, {4, 10}, {5, 14}, {6, 17}, {7, 20}}, false,
       "Количество измерений по нижнему пределу калибра слишком мало (7), должно быть не менее 8"},
      {"first part accepted", {{-0.07, 1}, {-0.065, 3}, {-0.06, 6}, {-0.055, 10}, {-0.05, 14}, {-0.045, 17}, {-0.04, 19}, {-0.035, 20}},
       true,
       "Для нижнего предела калибра в первом измерении должно быть 0 принятий. Проведите дополнительное измерение с "
       "опорным значением менее -0.07"},
      {"last part refused once", {{1, 0}, {2, 3}, {3, 6}, {4, 10}, {5, 14}, {6, 17}, {7, 18}, {8, 19}}, true,
       "Для нижнего предела калибра в последнем измерении количество принятий должно совпадать с числом попыток. "
       "Проведите дополнительное измерение с опорным значением более 8"},
      {"five partly accepted", {{1, 0}, {2, 0}, {3, 3}, {4, 6}, {5, 10}, {6, 14}, {7, 17}, {8, 20}}, false,
       "Количество измерений по нижнему пределу калибра с числом принятий более нуля и менее количества попыток "
       "слишком мало (5), должно быть не менее 6.\r\nПроведите дополнительные измерения с опорными значениями между 2 и 8"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Messages are found by containment, since one side can raise several at once.
    study.sides[0] = MakeSide(1, 0, c.parts);
    const CalibreCheck check = CheckCalibreBeforeCompute(study);
    EXPECT_EQ(check.error, c.error);
    EXPECT_NE(std::find(check.messages.begin(), check.messages.end(), c.message), check.messages.end())
        << (check.messages.empty() ? std::string("no message") : check.messages.front());
    const auto r = Compute();
    EXPECT_EQ(r->computed, !c.error);
    EXPECT_EQ(r->blockingError, c.error);
    if (c.error) {
      // A blocking error resets the study's code to 1 rather than keeping the previous result.
      EXPECT_EQ(study.ResultCode(), 1);  // no earlier verdict survives
    }
  }
  // Parts the dialog would refuse, as a damaged or foreign file may hold them.
  study.sides[0] = MakeSide(1, -0.050, LowerParts());
  // Zero trials, then accepts above trials: each is reported as the last message, and the second
  // stops the computation.
  study.sides[0].parts[3].trials = 0;
  EXPECT_EQ(CheckCalibreBeforeCompute(study).messages.back(), "Количество проверок введено неверно - 0");
  study.sides[0].parts[3] = {-0.055, 0, 5, 8};
  EXPECT_EQ(CheckCalibreBeforeCompute(study).messages.back(), "Количество принятий не может превышать количества проверок");
  EXPECT_FALSE(Compute()->computed);
  // With its only side inactive, the study yields just the no-data message.
  study.sides[0].active = false;
  EXPECT_EQ(CheckCalibreBeforeCompute(study).messages, std::vector<std::string>{"Нет данных ни по одному из пределов калибра"});
  EXPECT_FALSE(Compute()->computed);
  EXPECT_EQ(study.ResultCode(), 1);
}

TEST_F(CalibreStudy, BothSidesAndTheStudyTexts) {
  // The upper side mirrors the lower: bias +0.0025 against a limit 0.0475 below the mean.
  Acc upper;
  const int accepts[] = {20, 18, 15, 12, 8, 5, 2, 0};
  for (int i = 0; i < 8; ++i) upper.push_back({0.035 + 0.005 * i, accepts[i]});
  study.sides[0] = MakeSide(1, -0.050, LowerParts());
  study.sides[1] = MakeSide(2, 0.0525, upper);
  auto r = Compute();
  ASSERT_TRUE(r->computed);
  EXPECT_TRUE(r->bothSides);
  EXPECT_NEAR(r->width, 0.1025, 1e-12);
  EXPECT_EQ(r->code, 3);
  // Move the limits so that both biases are significant, then only the upper one.
  study.sides[0].limit = -0.040;
  study.sides[1].limit = 0.040;
  r = Compute();
  EXPECT_EQ(r->code, 5);
  EXPECT_EQ(r->longText, "Калибр непригоден: cмещение по обоим пределам существенно отличается от нуля");
  EXPECT_EQ(r->shortText, "Нуждается в улучшении");
  EXPECT_EQ(CalibreResultText(study, true, Lang::En),
            "Attribute gage is unacceptable: bias on both limits is significantly different from zero");
  // Restoring the lower limit leaves only the upper side significant, and the text names that
  // limit.
  study.sides[0].limit = -0.050;
  r = Compute();
  EXPECT_EQ(r->longText, "Калибр непригоден: cмещение по верхнему пределу существенно отличается от нуля");
  EXPECT_EQ(CalibreResultText(study, true, Lang::En),
            "Attribute gage is unacceptable: bias on Upper limit is significantly different from zero");
  // Under standard 1 only the first side in use decides; the other's column says so.
  study.standard = MsaStandard::Gost;
  // The study follows the lower side's code 3, while the upper side still keeps its own code 5.
  r = Compute();
  EXPECT_EQ(r->code, 3);
  EXPECT_EQ(r->longText, "Калибр пригоден");
  EXPECT_EQ(study.sides[1].code, 5);
  bool marked = false;
  for (const MsaResultRow& row : r->page.rows) marked = marked || row.value == "Верхний предел (USL) (не влияет на результат)";
  EXPECT_TRUE(marked);
  EXPECT_EQ(study.sides[1].side, 2);
}

// A side without a trend (every part at one size) or without repeatability judges nothing: code
// 2, and the study is 2 unless another side is significant.
TEST_F(CalibreStudy, SideWithoutTrendIsUnsuitableData) {
  // Eight parts at one reference give no trend, so no fit is made.
  study.sides[0] = MakeSide(1, 1, {{1, 0}, {1, 5}, {1, 8}, {1, 10}, {1, 12}, {1, 15}, {1, 18}, {1, 20}});
  auto r = Compute();
  ASSERT_TRUE(r->computed);
  EXPECT_TRUE(r->sides[0].degenerate);
  EXPECT_EQ(r->sides[0].code, 2);
  EXPECT_EQ(r->code, 2);
  EXPECT_NE(r->longText, "Калибр пригоден");
  // With a significant upper side the study is 5.
  Acc upper;
  const int accepts[] = {20, 18, 15, 12, 8, 5, 2, 0};
  for (int i = 0; i < 8; ++i) upper.push_back({0.035 + 0.005 * i, accepts[i]});
  // The significant upper side raises the study from 2 to 5.
  study.sides[1] = MakeSide(2, 0.040, upper);
  r = Compute();
  EXPECT_EQ(r->code, 5);
}

TEST(CalibrePercent, Format) {
  // Pins the format of each value: 95 keeps one decimal while 50, 90, 100 and 120 have none.
  const std::pair<double, const char*> kCases[] = {{0, "0%"},       {5.4, "5.4%"},   {50, "50%"},     {95, "95.0%"},
                                                   {100, "100%"},   {104.9, "104.9%"}, {120, "120%"}, {90, "90%"}};
  for (const auto& [v, text] : kCases) EXPECT_EQ(CalibrePercent(v), text) << v;
}

TEST(CalibreMeasurement, DialogRules) {
  CalibreSide side = MakeSide(1, 0, {{1, 0}, {2, 5}});
  struct Case {
    const char *ref, *acc, *tr, *error;
  };
  // Index -1 checks a new part. Each case trips one rule, in the order shown. Trials of 255 pass
  // and 300 are refused, and an empty error means the entry is accepted.
  const Case kCases[] = {
      {"x", "1", "2", "Опорное значение введено неверно - x"},
      {"2", "1", "2", "Опорное значение 2 уже задействовано в измерении #2"},
      {"3", "1", "300", "Количество проверок введено неверно - 300"},
      {"3", "1", "0", "Количество проверок введено неверно - 0"},
      {"3", "-1", "20", "Количество принятий введено неверно - -1"},
      {"3", "21", "20", "Количество принятий не может превышать количества проверок"},
      {"3", "20", "255", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(CheckCalibreMeasurement(side, -1, c.ref, c.acc, c.tr).error, c.error) << c.ref << " " << c.tr;
  }
  // Editing part 2 keeps its own reference; a new reference re-sorts the side.
  EXPECT_EQ(CheckCalibreMeasurement(side, 1, "2", "6", "20").error, "");
  const CalibreMeasureCheck moved = CheckCalibreMeasurement(side, 0, "1,5", "20", "20");
  ASSERT_EQ(moved.error, "");
  // StoreCalibrePart returns the part's index after sorting. A reference of 1.5 stays first, while
  // 3 replacing index 0 moves to index 1, and as a fully accepted part next to partly accepted
  // ones it gets 0.975.
  EXPECT_EQ(StoreCalibrePart(side, 0, moved.part), 0);
  EXPECT_EQ(StoreCalibrePart(side, 0, {3, 0, 20, 20}), 1);
  EXPECT_EQ(side.parts[0].reference, 2);
  EXPECT_EQ(side.parts[1].reference, 3);
  EXPECT_DOUBLE_EQ(side.parts[1].probability, 0.975);
  // Eighteen more parts make twenty, which is enough to refuse another one.
  for (int i = 0; i < 18; ++i) side.parts.push_back({10.0 + i, 0, 20, 20});
  EXPECT_EQ(CalibreAddPartError(side), "Количество измерений по нижнему пределу калибра не может превышать 20");
  EXPECT_EQ(CalibreMeasureTitle(2, 3), "Измерение #3 верхнего предела калибра");
  EXPECT_EQ(CalibreMeasureTitle(1, 0), "Новое измерение нижнего предела калибра");
  // CalibreLimitError parses into v and leaves an empty message on success.
  double v = 0;
  EXPECT_EQ(CalibreLimitError(1, "", v), "Не указана нижняя граница допуска");
  EXPECT_EQ(CalibreLimitError(2, "a", v), "Неверно указана верхняя граница допуска:  a");
  EXPECT_EQ(CalibreLimitError(2, "0,5", v), "");
  EXPECT_EQ(v, 0.5);
}

TEST_F(CalibreStudy, LimitsFromTheChosenParameter) {
  TDetailParameter p;
  // Only an upper tolerance bound is given, so applying it switches the lower side off and sets
  // the upper limit and the decimals.
  p.SetTolerance(2, std::nullopt, 10.25, std::nullopt);
  // Only the question's fixed start and end are checked.
  EXPECT_EQ(CalibreLimitsQuestion(p).rfind("Установить пределы калибров в соответствии с границами допуска выбранного параметра (", 0), 0u);
  EXPECT_EQ(CalibreLimitsQuestion(p).substr(CalibreLimitsQuestion(p).size() - 2), ")?");
  ApplyParameterLimits(study, p);
  EXPECT_EQ(study.decimals, 2);
  EXPECT_FALSE(study.sides[0].active);
  EXPECT_TRUE(study.sides[1].active);
  EXPECT_EQ(study.sides[1].limit, 10.25);
}

}  // namespace
}  // namespace mv::msa
