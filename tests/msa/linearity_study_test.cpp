#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "msa/dataset_msa.h"
#include "msa/linearity_study.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using TL = TMSAInspection_Linearity;

// References 1, 3, 5, 7, 9 with 10 values each. Expected figures computed independently from
// the formulas (least squares over the part means, residual s over all 50 values).
const std::vector<std::vector<double>> kValues = {
    {1.30, 1.35, 1.29, 1.34, 1.31, 1.36, 1.28, 1.33, 1.32, 1.30},
    {3.10, 3.15, 3.08, 3.14, 3.12, 3.09, 3.16, 3.11, 3.13, 3.12},
    {5.03, 4.98, 5.05, 5.01, 4.99, 5.04, 5.02, 5.00, 5.03, 5.01},
    {6.82, 6.87, 6.83, 6.86, 6.81, 6.85, 6.84, 6.88, 6.83, 6.85},
    {8.70, 8.74, 8.69, 8.73, 8.71, 8.75, 8.68, 8.72, 8.71, 8.70},
};

class LinearityStudyTest : public ::testing::Test {
 protected:
  // The fixture's study with a surrogate sigma; the parameter has the tolerance [0, width].
  TL& Study(double sigma = 0.2, std::optional<double> width = std::nullopt) {
    auto s = std::make_unique<TL>();
    for (std::size_t k = 0; k < kValues.size(); ++k) s->parts.push_back({0, 1.0 + 2.0 * static_cast<double>(k), kValues[k]});
    s->detail = ds.FindOrAddElement(3, "Вал");
    s->parameterId = static_cast<std::uint32_t>(ds.FindOrAddParameter(
        s->detail, width ? "L" + std::to_string(*width) : "L", "мм", 3,
        width ? std::optional<double>(0.0) : std::nullopt, width, std::nullopt));
    s->tvApproach.mode = 1;
    s->tvApproach.surrogateSigma = sigma;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
    return static_cast<TL&>(ds.Study(ds.StudyCount()));
  }

  static const MsaResultRow* Row(const MsaStudyResults& r, const std::string& name) {
    for (const MsaResultRow& row : r.page.rows) {
      if (row.name == name) return &row;
    }
    return nullptr;
  }

  test::FakePlatform platform;
  TDatasetMSA ds;
};

TEST_F(LinearityStudyTest, FiguresOfTheFixture) {
  TL& s = Study();
  const auto r = ComputeLinearity(s, ds);
  ASSERT_TRUE(r->computed);
  EXPECT_EQ(r->n, 50);
  EXPECT_EQ(r->m, 10);
  EXPECT_NEAR(r->slope, -0.0743, 1e-12);
  EXPECT_NEAR(r->intercept, 0.3737, 1e-12);
  EXPECT_NEAR(r->s, 0.029602, 1e-6);
  EXPECT_NEAR(r->tSlope, 50.1989, 1e-4);
  EXPECT_NEAR(r->tIntercept, 43.9513, 1e-4);
  EXPECT_NEAR(r->tCrit, 2.0106336, 2e-6);  // 48 degrees of freedom
  EXPECT_NEAR(r->rSquared, 0.992623, 1e-6);
  EXPECT_NEAR(r->xMean, 5, 1e-12);
  EXPECT_NEAR(r->xiX2, 40, 1e-12);
  EXPECT_NEAR(r->minBiasAll, -0.32, 1e-12);
  EXPECT_NEAR(r->maxBiasAll, 0.36, 1e-12);
  const double biases[] = {0.318, 0.12, 0.016, -0.156, -0.287};
  ASSERT_EQ(r->parts.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(r->parts[k].series.bias, biases[k], 1e-12);
    // The band covers 0 only at reference 5.
    EXPECT_EQ(r->parts[k].bandLow <= 0 && r->parts[k].bandHigh >= 0, k == 2);
  }
  EXPECT_NEAR(r->parts[2].bandLow, -0.006217, 1e-6);
  EXPECT_NEAR(r->parts[2].bandHigh, 0.010617, 1e-6);
  EXPECT_TRUE(r->Flag(TL::kComputed));
  EXPECT_FALSE(r->Flag(TL::kBandHoldsZero));
  EXPECT_FALSE(r->Flag(TL::kSlopeAccepted));
  EXPECT_FALSE(r->Flag(TL::kInterceptAccepted));
  EXPECT_FALSE(r->Flag(TL::kAcceptableMsa));
  EXPECT_TRUE(r->Flag(TL::kAcceptableGost));
  EXPECT_EQ(r->equation, "Y=-0.0743X+0.3737");
  EXPECT_EQ(r->trace,
            "Part 1: 16.0000\r\nPart 2: 4.0000\r\nPart 3: 0.0000\r\nPart 4: 4.0000\r\nPart 5: 16.0000\r\n"
            "ValueMean = 5.0000, XiX2=40.0000\r\n"
            "Гипотеза H0: Ta=Abs(A)/(S/SqRt(M*XiX2)) = -0.0743/(0.0296/SqRt(10*40.0000) = -0.0743/(0.0296/20.0000) = "
            "-0.0743/0.0015 = 50.1989\r\n");

  // Approach 1 with sigma 0.2: %EV 14.801, conditional.
  EXPECT_NEAR(r->pctEV, 14.801, 1e-3);
  EXPECT_EQ(r->evCode, 4);
  EXPECT_EQ(r->code, 5);
  EXPECT_EQ(s.code, 5);
  EXPECT_EQ(r->longText, "Измерительная система имеет проблему линейности. Сходимость условно приемлема (14.8%)");
  EXPECT_EQ(r->shortText, "Линейность неприемлема");
  EXPECT_EQ(s.resultText, "");  // ComputeLinearity alone leaves the cache to ComputeStudy
  const std::vector<MsaResultRow> expected = {
      {"Линия наилучшего приближения", 0, "Y=-0.0743X+0.3737", "Линейная регрессия"},
      {"\"Смещение=0\" в дов.интервале регрессии", 3, " Нет", ""},
      {"Гипотеза \"Наклон=0\"", 3, "Отвергается  (50.1989>2.0106)",
       "Имеется заметный тренд смещения в диапазоне измерений"},
      {"Гипотеза \"Пересечение=0\"", 3, "Отвергается  (43.9513>2.0106)", ""},
      {"Линейная связь", 1, "Сильная - изменение смещения линейно (R-Sq=0.993)", ""},
      {"Сходимость (ЕV)", 0, "0.0296", ""},
      {"Полная изменчивость (TV)", 0, "0.2", ""},
      {"Сходимость (%EV)", 2, "Условно приемлемо (14.8%)", ""},
  };
  EXPECT_EQ(r->page.rows, expected);
  EXPECT_EQ(r->page.caption, r->longText);
  EXPECT_EQ(LinearityChartSubtitle(*r), "Y=-0.0743X+0.3737  R-Sq=0.993");
  EXPECT_EQ(std::string(kLinearityChartTitle).substr(4), "aфик линейности");  // a Latin a
  EXPECT_EQ(LinearityChartConclusion(false),
            "График демонстрирует, что линейность ИС неприемлема - линия \"смещение=0\" не полностью находится в "
            "доверительном интервале линии регрессии. \r\nДля окончательного вывода требуется изучение других факторов");
  EXPECT_EQ(LinearityChartConclusion(true),
            "График демонстрирует, что линейность ИС приемлема - линия \"смещение=0\" полностью находится в "
            "доверительном интервале линии регрессии. \r\nДля окончательного вывода требуется изучение других "
            "факторов.\r\n Окончательный вывод требует изучения других факторов");
}

TEST_F(LinearityStudyTest, PerfectGaugeIsAcceptedUnderBothStandards) {
  TL& s = Study(1.0, 0.5);
  for (std::size_t k = 0; k < s.parts.size(); ++k) s.parts[k].values.assign(10, s.parts[k].reference);
  auto r = ComputeLinearity(s, ds);
  ASSERT_TRUE(r->computed);
  EXPECT_EQ(r->s, 0);
  for (const auto& p : r->parts) {
    EXPECT_EQ(p.bandLow, 0);
    EXPECT_EQ(p.bandHigh, 0);
  }
  EXPECT_EQ(r->tSlope, 0);
  EXPECT_EQ(r->tIntercept, 0);
  EXPECT_EQ(r->rSquared, 1);  // r forced to 1 without spread
  EXPECT_EQ(r->rClass, 3);
  for (const std::uint16_t bit : {TL::kAcceptableMsa, TL::kAcceptableGost, TL::kSlopeAccepted, TL::kInterceptAccepted,
                                  TL::kBandHoldsZero, TL::kHasTolerance}) {
    EXPECT_TRUE(r->Flag(bit)) << bit;
  }
  EXPECT_EQ(r->code, 3);
  EXPECT_EQ(r->longText, "Линейность измерительной системы приемлема");
  EXPECT_EQ(Row(*r, "Линейная связь")->value, "Сильная - изменение смещения линейно (R-Sq=1)");

  s.standard = MsaStandard::Gost;
  r = ComputeLinearity(s, ds);
  EXPECT_EQ(r->code, 3);
  const std::vector<MsaResultRow> gost = {
      {"Линия регрессии", 0, "Y=0X+0", ""},
      {"Коэффициент корреляции", 0, "1 - линейная связь сильная - изменение смещения линейно", ""},
      {"Линейность (абсолютная)", 0, "0", ""},
      {"Линейность (относительная)", 0, "0 %", ""},
  };
  EXPECT_EQ(r->page.rows, gost);
}

TEST_F(LinearityStudyTest, GostRowsWithAndWithoutTolerance) {
  TL& withTol = Study(0.2, 2.0);
  withTol.standard = MsaStandard::Gost;
  auto r = ComputeLinearity(withTol, ds);
  EXPECT_EQ(Row(*r, "Линейность (абсолютная)")->value, "-0.1486");
  EXPECT_EQ(Row(*r, "Линейность (относительная)")->value, "7.43 %");
  EXPECT_EQ(Row(*r, "Коэффициент корреляции")->value, "0.9926 - линейная связь сильная - изменение смещения линейно");
  EXPECT_EQ(r->code, 3);  // graded by R² alone

  TL& none = Study();
  none.standard = MsaStandard::Gost;
  r = ComputeLinearity(none, ds);
  EXPECT_EQ(Row(*r, "Линейность (абсолютная)")->value, "Не вычисляется из-за отсутствия допуска");
  EXPECT_EQ(Row(*r, "Линейность (относительная)")->value, "Не вычисляется из-за отсутствия допуска");
  EXPECT_FALSE(r->Flag(TL::kHasTolerance));
  EXPECT_EQ(r->code, 3);
}

TEST_F(LinearityStudyTest, TooFewPartsOrValues) {
  const struct {
    const char* what;
    int dropParts;       // parts made inactive from the end
    std::size_t values;  // values kept in part 2
  } kCases[] = {
      {"4 active parts", 1, 10},
      {"an active part of 9 values", 0, 9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TL& s = Study();
    s.parts[1].values.resize(c.values);
    for (int k = 0; k < c.dropParts; ++k) {
      s.parts[4 - static_cast<std::size_t>(k)].flags = 1;
      s.parts[4 - static_cast<std::size_t>(k)].values.resize(3);  // an inactive part's size does not matter
    }
    s.options = TL::kComputed | TL::kAcceptableMsa;  // an old verdict
    const auto r = ComputeStudy(s, ds);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->computed);
    EXPECT_EQ(r->code, 1);
    EXPECT_EQ(s.ResultCode(), 1);
    EXPECT_EQ(s.resultText, "Расчет не может быть произведен из-за недостатка данных");
    EXPECT_EQ(r->page.caption, "Недостаточно данных для проверки линейности");
    EXPECT_TRUE(r->page.rows.empty());
  }
  // An inactive part of 3 values beside five full active ones does not block.
  TL& s = Study();
  s.parts.push_back({1, 11, {1, 2, 3}});
  const auto r = ComputeLinearity(s, ds);
  EXPECT_TRUE(r->computed);
  EXPECT_EQ(r->n, 50);
  EXPECT_EQ(r->partCount, 6);
  EXPECT_EQ(r->activeCount, 5);
}

// R² classes and their bounds, inclusive.
TEST(LinearityTexts, RClassesAndEquation) {
  const struct {
    double r2;
    int cls;
  } kCases[] = {{0.4999, 0}, {0.5, 1}, {0.7499, 1}, {0.75, 2}, {0.75 - 1e-13, 2}, {0.8999, 2}, {0.9, 3}, {1, 3}};
  for (const auto& c : kCases) EXPECT_EQ(LinearityRClass(c.r2), c.cls) << c.r2;
  EXPECT_EQ(LinearityRClassText(0, Lang::En), "Abcent - no linearity");
  EXPECT_EQ(LinearityRClassText(1), "Слабая - изменение смещения нельзя считать линейным");
  EXPECT_EQ(LinearityEquation(0.5, -0.25), "Y=0.5X-0.25");
  EXPECT_EQ(LinearityEquation(-1, 0), "Y=-1X+0");
  EXPECT_EQ(LinearityEquation(2, -0.00001), "Y=2X+0");
}

TEST_F(LinearityStudyTest, RSquaredOfExactlyThreeQuartersCountsAsMedium) {
  // Part biases 0, 0, 1, 1, 1 over references 1..5: r² = 3² / (10 × 1.2) = 0.75.
  TL& s = Study(10.0);
  const double biases[] = {0, 0, 1, 1, 1};
  for (std::size_t k = 0; k < 5; ++k) {
    s.parts[k].reference = static_cast<double>(k) + 1;
    s.parts[k].values.assign(10, s.parts[k].reference + biases[k]);
  }
  const auto r = ComputeLinearity(s, ds);
  EXPECT_NEAR(r->rSquared, 0.75, 1e-13);
  EXPECT_EQ(r->rClass, 2);
  EXPECT_TRUE(r->Flag(TL::kAcceptableGost));
  EXPECT_EQ(Row(*r, "Линейная связь")->cls, 2);
  EXPECT_EQ(Row(*r, "Линейная связь")->comment, "");
}

// The formulas' m comes from the first active part: an inactive, empty first part neither hides
// a trend nor drops the band's slope term.
TEST_F(LinearityStudyTest, InactiveEmptyFirstPartDoesNotHideATrend) {
  TL& s = Study();
  s.parts.insert(s.parts.begin(), MsaPart{1, -5, {}});
  const auto r = ComputeLinearity(s, ds);
  ASSERT_TRUE(r->computed);
  EXPECT_EQ(r->m, 10);
  EXPECT_NEAR(r->tSlope, 50.1989, 1e-4);
  EXPECT_FALSE(r->Flag(TL::kSlopeAccepted));
  EXPECT_FALSE(r->Flag(TL::kAcceptableMsa));
  EXPECT_EQ(r->code, 5);
  EXPECT_EQ(r->parts[0].bandLow, 0);  // the inactive part has no band
  EXPECT_NE(r->trace.find("Part 2: 16.0000"), std::string::npos);  // slots count every part
}

// A gauge with no bias and no trend, only noise, is accepted under the manual although its R² is
// low: R² informs, the band and the t tests decide.
TEST_F(LinearityStudyTest, NoiseOnlyGaugeIsAcceptedWithLowRSquared) {
  TL& s = Study(1.0);
  std::mt19937 gen(7);
  std::normal_distribution<double> noise(0, 0.01);
  int accepted = 0, lowR2 = 0;
  for (int run = 0; run < 50; ++run) {
    for (MsaPart& p : s.parts) {
      p.values.clear();
      for (int i = 0; i < 10; ++i) p.values.push_back(p.reference + noise(gen));
    }
    const auto r = ComputeLinearity(s, ds);
    if (r->code == 3) ++accepted;
    if (r->rClass < 2 && r->code == 3) ++lowR2;
  }
  EXPECT_GE(accepted, 35);  // about 86 % pass the band and both t tests
  EXPECT_GT(lowR2, 10);     // most of them with a weak R² that would have failed them
}

// A TV of 0 under the manual: %EV not judged, no MSA verdict, code 6 where the approach needs the
// missing tolerance, else 1; the flag bit keeps that through a save and load.
TEST_F(LinearityStudyTest, ZeroTotalVariationWithholdsTheVerdict) {
  const struct {
    std::uint8_t mode;
    int code;
  } kCases[] = {{1, 1}, {0, 1}, {3, 6}, {2, 6}};
  TL& s = Study(0.0);
  for (MsaPart& p : s.parts) p.values.assign(10, p.reference);  // would be acceptable with any TV
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    s.tvApproach.mode = c.mode;
    s.tvApproach.targetIndex = 1.33;
    const auto r = ComputeStudy(s, ds);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->computed);
    EXPECT_TRUE(s.options & TL::kNoTotalVariation);
    EXPECT_FALSE(s.options & TL::kAcceptableMsa);
    EXPECT_EQ(r->code, c.code);
    EXPECT_EQ(s.ResultCode(), c.code);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(Row(*r, "Сходимость (%EV)")->value, "не рассчитывается из-за отсутствия TV");
    EXPECT_EQ(Row(*r, "Сходимость (%EV)")->cls, 0);

    std::string blob;
    s.SaveToBlob(blob);
    TL loaded;
    loaded.tvApproach = s.tvApproach;
    ASSERT_TRUE(loaded.LoadFromBlob(blob, 4)) << loaded.loadError;
    EXPECT_EQ(loaded.ResultCode(), c.code);
  }
  // The GOST verdict does not need the TV; the stored code is the one shown.
  s.standard = MsaStandard::Gost;
  EXPECT_EQ(s.ResultCode(), 3);
  const auto gost = ComputeStudy(s, ds);
  EXPECT_EQ(gost->code, 3);
  EXPECT_EQ(s.code, 3);
}

TEST(LinearityParts, EditorRules) {
  test::FakePlatform platform;
  TL s;
  for (double ref : {2.0, 4.0, 6.0, 8.0}) {
    ASSERT_TRUE(AddPart(s));
    s.parts.back().reference = ref;
  }
  EXPECT_EQ(LinearityPartsCaption(s), "Образцы для расчета линейности (4):");
  s.parts[1].flags = 1;
  EXPECT_EQ(LinearityPartsCaption(s), "Образцы для расчета линейности (4, активно 3):");
  EXPECT_EQ(CountActive(s), 3);
  s.decimals = 2;
  EXPECT_EQ(LinearityDeleteQuestion(s, 2), "Вы действительно желаете удалить все данные образца с опорным значением 4.00?");

  // A new part whose reference is within 1e-12 of part 2's: warned, not stored.
  ASSERT_TRUE(AddPart(s));
  int selected = -1;
  EXPECT_EQ(ConfirmLinearityPart(s, 5, " 4 ", 4.0 + 1e-13, true, selected),
            "Опорное значение 4 уже имеется у другого образца");
  EXPECT_EQ(s.parts[4].reference, 0);
  EXPECT_EQ(selected, 0);

  // Part 1's reference from 2 to 12: sorted to the end and selected there.
  s.parts[4].reference = 10;
  EXPECT_EQ(ConfirmLinearityPart(s, 1, "12", 12, false, selected), "");
  EXPECT_EQ(selected, 5);
  std::vector<double> refs;
  for (const MsaPart& p : s.parts) refs.push_back(p.reference);
  EXPECT_EQ(refs, (std::vector<double>{4, 6, 8, 10, 12}));
  EXPECT_EQ(s.parts[4].flags & 1, 1);  // "Образец активен" unchecked

  while (AddPart(s)) {
  }
  EXPECT_EQ(s.parts.size(), 10u);

  bool red = false;
  EXPECT_EQ(LinearityMeasurementsCaption(0, &red), "Повторные измерения (требуется не менее 10):");
  EXPECT_FALSE(red);
  EXPECT_EQ(LinearityMeasurementsCaption(7, &red), "Повторные измерения (7 - недостаточно):");
  EXPECT_TRUE(red);
  EXPECT_EQ(LinearityMeasurementsCaption(12, &red), "Повторные измерения (12):");
  EXPECT_FALSE(red);
}

}  // namespace
}  // namespace mv::msa
