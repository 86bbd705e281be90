#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/normal_distribution.h"
#include "msa/bias_study.h"
#include "msa/dataset_msa.h"
#include "msa/measure_series.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// Reference 10.000, decimals 3: mean 10.007, bias 0.007, sigma r 0.011595 (computed by hand from
// the sample standard deviation).
const std::vector<double> kValues = {10.01, 10.02, 9.99, 10.00, 10.01, 10.02, 10.00, 9.99, 10.01, 10.02};

class BiasStudyTest : public ::testing::Test {
 protected:
  // A study of kValues; the detail parameter gets a tolerance [0, width] when width is given.
  TMSAInspection_Bias& Study(std::optional<double> width = std::nullopt) {
    auto s = std::make_unique<TMSAInspection_Bias>();
    s->part.reference = 10.0;
    s->part.values = kValues;
    s->detail = ds.FindOrAddElement(3, "Вал");
    s->parameterId = static_cast<std::uint32_t>(ds.FindOrAddParameter(
        s->detail, width ? "D" + std::to_string(*width) : "D", "мм", 3,
        width ? std::optional<double>(0.0) : std::nullopt, width, std::nullopt));
    s->tvApproach.mode = 1;
    s->tvApproach.surrogateSigma = 0.1;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
    return static_cast<TMSAInspection_Bias&>(ds.Study(ds.StudyCount()));
  }

  static std::string Row(const MsaStudyResults& r, const std::string& name) {
    for (const MsaResultRow& row : r.page.rows) {
      if (row.name == name) return row.value;
    }
    return "<no row " + name + ">";
  }

  test::FakePlatform platform;
  TDatasetMSA ds;
};

TEST_F(BiasStudyTest, FiguresOfTheWorkedExample) {
  TMSAInspection_Bias& s = Study();
  const auto r = ComputeBias(s, ds);
  ASSERT_TRUE(r->computed);
  EXPECT_FALSE(r->blockingError);
  EXPECT_NEAR(r->series.mean, 10.007, 1e-12);
  EXPECT_NEAR(r->sigmaR, 0.0115950, 1e-6);
  EXPECT_NEAR(r->sigmaB, 0.0036667, 1e-6);
  EXPECT_NEAR(r->tCrit, 2.2621589, 2e-6);  // 9 degrees of freedom
  const std::vector<MsaResultRow> expected = {
      {"Количество измерений", 0, "10", ""},
      {"Опорное значение", 0, "10", ""},
      {"Среднее значение", 0, "10.007", ""},
      {"Смещение", 0, "0.007", ""},
      {"Ст.отклонение Sigma r (сходимость)", 0, "0.011595", ""},
      {"Ст.отклонение Sigma b (смещение)", 0, "0.003667", ""},
      {"Полная изменчивость (TV)", 0, "0.100", "Подход к расчету: Изменчивость заменяющего процесса (0.100)"},
      {"Сходимость (%EV)", 2, "Условно приемлемо  (11.6%)", ""},
      {"t-статистика", 0, "1.91", ""},
      {"Критическое значение t", 0, "2.2622", ""},
      {"Доверительный интервал смещения", 1, "Приемлемо - включает 0  ( -0.001295 .. 0.015295 )", ""},
  };
  EXPECT_EQ(r->page.rows, expected);
  EXPECT_EQ(r->code, 4);
  EXPECT_EQ(s.ResultCode(), 4);
  EXPECT_EQ(r->longText, "Измерительная система может быть принята в зависимости от важности применения");
  EXPECT_EQ(r->shortText, "Условно приемлемо");
  EXPECT_EQ(r->page.caption, r->longText);
  EXPECT_EQ(BiasChartBiasText(*r), "Смещение = 0.007");
  // The chart title's third letter is the Latin a.
  const std::string title = kBiasChartTitle;
  EXPECT_EQ(title.substr(0, 4), "Гр");
  EXPECT_EQ(title.substr(4), "aфик смещения");
}

// Standard 0: the interval and %EV against the surrogate sigma decide.
TEST_F(BiasStudyTest, ManualCodesByEvAndInterval) {
  const struct {
    double sigma;
    const char* ev;
    int evClass;
    int code;
    const char* longText;
  } kCases[] = {
      {0.1, "Условно приемлемо  (11.6%)", 2, 4, "Измерительная система может быть принята в зависимости от важности применения"},
      {0.2, "Приемлемо  (5.8%)", 1, 3, "Смещение измерительной системы приемлемо"},
      // The interval holds 0, but %EV is too large.
      {0.03, "Неприемлемо  (38.7%)", 3, 5, "Смещение измерительной системы неприемлемо"},
  };
  TMSAInspection_Bias& s = Study();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sigma);
    s.tvApproach.surrogateSigma = c.sigma;
    const auto r = ComputeBias(s, ds);
    EXPECT_EQ(Row(*r, "Сходимость (%EV)"), c.ev);
    EXPECT_EQ(r->evClass, c.evClass);
    EXPECT_EQ(r->code, c.code);
    EXPECT_EQ(r->longText, c.longText);
  }
  EXPECT_EQ(BiasResultText(5, false), "Нуждается в улучшении");
  EXPECT_EQ(BiasResultText(3, false, Lang::En), "Bias acceptable");
  EXPECT_EQ(BiasResultText(1, false), "Недостаточно данных");
  EXPECT_EQ(BiasResultText(6, true, Lang::En), "No specification defined");
}

// Under the GOST form |bias| against 10 % of the tolerance decides; 10 % itself passes even
// though the mean's rounding puts the ratio a hair away from it.
TEST_F(BiasStudyTest, GostCodesByBiasAgainstTolerance) {
  const struct {
    std::optional<double> width;
    const char* relative;
    int code;
    int cls;
  } kCases[] = {
      {0.1, "7%  (приемлемо)", 3, 1},
      {0.07, "10%  (приемлемо)", 3, 1},
      {0.05, "14%  (неприемлемо)", 5, 3},
      {std::nullopt, "не рассчитывается из-за отсутствия допуска", 1, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.relative);
    TMSAInspection_Bias& s = Study(c.width);
    s.standard = MsaStandard::Gost;
    const auto r = ComputeBias(s, ds);
    ASSERT_EQ(r->page.rows.size(), 2u);
    EXPECT_EQ(r->page.rows[0], (MsaResultRow{"Смещение абсолютное", 0, "0.007", ""}));
    EXPECT_EQ(r->page.rows[1], (MsaResultRow{"Смещение относительное", c.cls, c.relative, ""}));
    EXPECT_EQ(r->code, c.code);
    EXPECT_EQ(s.code, c.code);
  }
}

// A TV of 0 gives no verdict on %EV, never "acceptable": code 6 where the approach needs the
// missing two-sided tolerance, else 1.
TEST_F(BiasStudyTest, ZeroTotalVariationIsNeverAcceptable) {
  const struct {
    std::uint8_t mode;
    double sigma;
    int code;
    bool warned;
  } kCases[] = {
      {0, 0, 1, false},    // process variation: a bias study has none
      {1, 0, 1, false},    // no surrogate sigma given yet
      {3, 0, 6, true},     // tolerance approach without a tolerance
      {2, 0, 6, true},
      {1, -0.2, 1, false},          // a negative sigma from a file
      {1, std::nan(""), 1, false},  // not a number from a file
  };
  TMSAInspection_Bias& s = Study();
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    s.tvApproach.mode = c.mode;
    s.tvApproach.surrogateSigma = c.sigma;
    s.tvApproach.targetIndex = 1.33;
    s.tvApproach.computedTV = 5;  // left from elsewhere: a bias study never uses it
    const auto r = ComputeBias(s, ds);
    EXPECT_TRUE(r->computed);
    EXPECT_FALSE(r->evJudged);
    EXPECT_EQ(r->evClass, 0);
    EXPECT_EQ(r->code, c.code);
    EXPECT_NE(r->code, 3);
    EXPECT_EQ(Row(*r, "Сходимость (%EV)"), "не рассчитывается из-за отсутствия TV");
    EXPECT_EQ(!r->messages.empty(), c.warned);
    EXPECT_EQ(!r->alert.empty(), c.warned);
    EXPECT_FALSE(r->blockingError);
  }
}

// A measurement that is not a number (a damaged file) is never judged: the study is refused.
TEST_F(BiasStudyTest, ValuesThatAreNotNumbersAreNeverJudged) {
  for (const MsaStandard standard : {MsaStandard::Manual, MsaStandard::Gost}) {
    SCOPED_TRACE(static_cast<int>(standard));
    TMSAInspection_Bias& s = Study(0.1);
    s.standard = standard;
    s.part.values[3] = std::nan("");
    const auto r = ComputeBias(s, ds);
    EXPECT_FALSE(r->computed);
    EXPECT_EQ(r->code, 1);
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(r->refusal, kStudyValuesTooLarge);
  }
}

TEST_F(BiasStudyTest, ReadinessChecks) {
  EXPECT_EQ(CheckBiasReadiness("  ", 10), "Не указано опорное значение");
  EXPECT_EQ(CheckBiasReadiness("1,2,3", 10), "Опорное значение введено неверно - 1,2,3");
  EXPECT_EQ(CheckBiasReadiness("10", 9), "Количество измерений должно быть не менее 10");
  EXPECT_EQ(CheckBiasReadiness(" 10,5 ", 10), "");

  // A study of 9 values is not computed and keeps no earlier verdict.
  TMSAInspection_Bias& s = Study();
  s.part.values.pop_back();
  s.code = 3;
  const auto r = ComputeBias(s, ds);
  EXPECT_FALSE(r->computed);
  EXPECT_TRUE(r->blockingError);
  ASSERT_EQ(r->messages.size(), 1u);
  EXPECT_EQ(r->messages[0], "Количество измерений должно быть не менее 10");
  EXPECT_EQ(s.code, 1);
  EXPECT_TRUE(r->page.rows.empty());
  // Through the shared entry the cached result follows.
  const auto again = ComputeStudy(s, ds);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(s.resultCode, 1);
  EXPECT_EQ(s.resultText, "Расчет не может быть произведен из-за недостатка данных");
}

TEST_F(BiasStudyTest, TwentyValuesAndAnIntervalEndingAtZero) {
  TMSAInspection_Bias& s = Study();
  s.part.values.clear();
  for (int i = 0; i < 20; ++i) s.part.values.push_back(10.0 + (i % 2 == 0 ? 0.01 : -0.01));
  auto r = ComputeBias(s, ds);
  EXPECT_NEAR(r->tCrit, 2.0930247, 2e-6);
  EXPECT_EQ(r->ciVerdict, 1);
  // All values equal the reference: sigma 0, the interval [0, 0] holds 0.
  s.part.values.assign(10, 10.0);
  r = ComputeBias(s, ds);
  EXPECT_EQ(r->ciLow, 0);
  EXPECT_EQ(r->ciVerdict, 1);
  EXPECT_EQ(r->t, 0);
  EXPECT_EQ(r->code, 3);
}

TEST(MeasureSeries, UpdateAndAppend) {
  MsaPart p;
  p.reference = 2;
  EXPECT_EQ(UpdateSeries(p).mean, 0);
  p.values = {1.5, 2.5, 2.2};
  const MeasureSeries s = UpdateSeries(p);
  EXPECT_NEAR(s.mean, 2.066666666666667, 1e-12);
  EXPECT_EQ(s.min, 1.5);
  EXPECT_EQ(s.max, 2.5);
  EXPECT_NEAR(s.bias, 0.066666666666667, 1e-12);
  EXPECT_EQ(s.minBias, -0.5);
  EXPECT_EQ(s.maxBias, 0.5);
  p.values.assign(19, 1.0);
  EXPECT_TRUE(AppendValue(p, 3));
  EXPECT_FALSE(AppendValue(p, 4));
  EXPECT_EQ(p.values.size(), 20u);
}

TEST(MeasureSeries, MeasurementDialog) {
  double v = 0;
  EXPECT_EQ(ParseMeasurement(" 1,25 ", v), "");
  EXPECT_EQ(v, 1.25);
  EXPECT_EQ(ParseMeasurement("1.2.3", v), "Результат измерения введен неверно - 1.2.3");
  EXPECT_EQ(MeasurementDialogTitle(true, 4, 0), "Новое измерение #5");
  EXPECT_EQ(MeasurementDialogTitle(false, 4, 2), "Измерение #2");
}

TEST(MeasureSeries, ClipboardImport) {
  using Table = std::vector<std::vector<std::string>>;
  std::vector<std::string> asked;
  bool answer = true;
  const AskQuestion ask = [&](const std::string& q) {
    asked.push_back(q);
    return answer;
  };
  MsaPart p;
  p.values.assign(10, 1.0);

  // A column of 15 numbers into a series of 10: the first 10 are taken.
  Table column;
  for (int i = 1; i <= 15; ++i) column.push_back({std::to_string(i) + ".5"});
  auto r = ImportFromClipboard(p, column, ask);
  EXPECT_TRUE(r.appended);
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Загрузить 10 значений из 15, имеющихся в буфере\r\n( 1.5 / 2.5 / 3.5 ... )?");
  ASSERT_EQ(p.values.size(), 20u);
  EXPECT_EQ(p.values[10], 1.5);
  EXPECT_EQ(p.values[19], 10.5);

  const struct {
    Table table;
    const char* error;
    const char* question;
  } kCases[] = {
      {{{"1", "2"}, {"3", "4"}},
       "В Windows Clipboard данные должны быть либо в одной строке, либо в одном столбце (сейчас 2 строки, 2 столбца)",
       ""},
      {{{"1", "2", "3", "4", "5"}, {"6"}, {"7"}, {"8"}, {"9"}},
       "В Windows Clipboard данные должны быть либо в одной строке, либо в одном столбце (сейчас 5 строк, 5 столбцов)",
       ""},
      {{{"1"}, {"x"}}, "Нечисловое значение в ячейке буфера (\"x\")", ""},
      {{}, "В Windows Clipboard нет данных, подходящих для импорта", ""},
      {{{}, {}}, "В Windows Clipboard нет данных, подходящих для импорта", ""},
      // Fewer than three cells still end with " ...", as the program has always asked.
      {{{"1,5", "2"}}, "", "Загрузить 2 значения из буфера\r\n( 1,5 / 2 ... )?"},
      {{{"7"}}, "", "Загрузить 1 значение из буфера\r\n( 7 ... )?"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    MsaPart q;
    q.values.assign(5, 1.0);
    answer = false;
    r = ImportFromClipboard(q, c.table, ask);
    EXPECT_FALSE(r.appended);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.question, c.question);
    EXPECT_EQ(q.values.size(), 5u);  // nothing appended on an error or a "Нет"
  }
  // A row of numbers, answered "Да".
  answer = true;
  MsaPart q;
  r = ImportFromClipboard(q, {{"1,5", "2", " 3 "}}, ask);
  EXPECT_TRUE(r.appended);
  EXPECT_EQ(q.values, (std::vector<double>{1.5, 2, 3}));
}

}  // namespace
}  // namespace mv::msa
