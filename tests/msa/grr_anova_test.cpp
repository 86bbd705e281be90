#include "msa/grr_anova.h"

#include <gtest/gtest.h>

#include <cmath>

#include "msa/msa_inspection.h"

namespace mv::msa {
namespace {

// The GRR example of the MSA reference manual (AIAG, 4th edition, 2010, chapter III, section B:
// 3 appraisers x 10 specimens x 3 trials), its ANOVA table (sums of squares: appraiser 3.1673,
// specimen 88.3619, interaction 0.3590, equipment 2.7589, total 94.6471) and its variance
// estimates with the interaction pooled (repeatability 0.039973, appraiser 0.051455,
// specimen-to-specimen 1.086447).
TOperators ManualExample() {
  static const double kValues[3][3][10] = {
      {{0.29, -0.56, 1.34, 0.47, -0.80, 0.02, 0.59, -0.31, 2.26, -1.36},
       {0.41, -0.68, 1.17, 0.50, -0.92, -0.11, 0.75, -0.20, 1.99, -1.25},
       {0.64, -0.58, 1.27, 0.64, -0.84, -0.21, 0.66, -0.17, 2.01, -1.31}},
      {{0.08, -0.47, 1.19, 0.01, -0.56, -0.20, 0.47, -0.63, 1.80, -1.68},
       {0.25, -1.22, 0.94, 1.03, -1.20, 0.22, 0.55, 0.08, 2.12, -1.62},
       {0.07, -0.68, 1.34, 0.20, -1.28, 0.06, 0.83, -0.34, 2.19, -1.50}},
      {{0.04, -1.38, 0.88, 0.14, -1.46, -0.29, 0.02, -0.46, 1.77, -1.49},
       {-0.11, -1.13, 1.09, 0.20, -1.07, -0.67, 0.01, -0.56, 1.45, -1.77},
       {-0.15, -0.96, 0.67, 0.11, -1.45, -0.49, 0.21, -0.49, 1.87, -2.16}}};
  TOperators d;
  d.trials = 3;
  d.parts = 10;
  for (const auto& appraiser : kValues) {
    GrrOperator& o = d.operators.emplace_back();
    for (std::size_t t = 0; t < 3; ++t)
      for (std::size_t p = 0; p < 10; ++p) o.values[t][p] = appraiser[t][p];
  }
  return d;
}

TEST(GrrAnova, TheManualsExampleWithTheInteractionPooled) {
  const GrrAnova a = ComputeGrrAnova(ManualExample(), 4, 0);
  ASSERT_TRUE(a.computed) << a.message;
  ASSERT_EQ(a.withInteraction.size(), 5u);
  const struct {
    int df;
    double ss, ms;
  } kTable[] = {{2, 3.1673, 1.58363}, {9, 88.3619, 9.81799}, {18, 0.3590, 0.01994}, {60, 2.7589, 0.04598}, {89, 94.6471, 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(a.withInteraction[i].source);
    EXPECT_EQ(a.withInteraction[i].df, kTable[i].df);
    EXPECT_NEAR(a.withInteraction[i].ss, kTable[i].ss, 5e-5);
    EXPECT_NEAR(a.withInteraction[i].ms, kTable[i].ms, 5e-6);
  }
  // The interaction against repeatability, as the manual's F of 0.434; far from significant.
  EXPECT_NEAR(a.withInteraction[2].f, 0.434, 5e-4);
  EXPECT_GT(a.interactionP, 0.9);
  // The operator and part against the interaction (random effects).
  EXPECT_NEAR(a.withInteraction[0].f, 1.58363 / 0.01994, 0.05);
  ASSERT_TRUE(a.pooled);
  ASSERT_EQ(a.withoutInteraction.size(), 4u);
  EXPECT_EQ(a.withoutInteraction[2].df, 78);
  EXPECT_NEAR(a.withoutInteraction[2].ms, 0.039973, 5e-7);
  EXPECT_NEAR(a.withoutInteraction[0].f, 1.58363 / 0.039973, 0.01);
  EXPECT_LT(a.withoutInteraction[0].p, 1e-9);
  // Variance components: repeatability, reproducibility, operator, interaction, GRR, part, total.
  ASSERT_EQ(a.components.size(), 7u);
  EXPECT_NEAR(a.components[0].variance, 0.039973, 5e-7);
  EXPECT_NEAR(a.components[2].variance, 0.051455, 5e-7);
  EXPECT_EQ(a.components[3].variance, 0);
  EXPECT_NEAR(a.components[4].variance, 0.091428, 5e-6);
  EXPECT_NEAR(a.components[5].variance, 1.086447, 5e-6);
  EXPECT_NEAR(a.components[6].pctContribution, 100, 1e-9);
  EXPECT_NEAR(a.components[4].pctStudyVariation, 100 * std::sqrt(0.091428 / (0.091428 + 1.086447)), 1e-3);
  EXPECT_NEAR(a.components[4].studyVariation, 6 * std::sqrt(0.091428), 1e-4);
  EXPECT_EQ(a.ndc, 4);  // 1.41 x 1.0423 / 0.3024 = 4.86, truncated
  EXPECT_FALSE(a.hasTolerance);
  // The rows beside the methods' on the results page.
  const std::vector<MsaResultRow> rows = GrrAnovaRows(a);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].value, "P = 0.9741 (незначимо)");
  EXPECT_EQ(rows[0].comment, "объединено с повторяемостью");
  EXPECT_EQ(rows[1].name, "Сходимость (EV)");
  EXPECT_EQ(rows[1].value, "0.199933");
  EXPECT_EQ(rows[8].value, "4");
  EXPECT_EQ(rows[8].cls, 3);
}

// The tables as text, as the report and the study editor's results page show them.
TEST(GrrAnova, TextOfTheTables) {
  GrrAnovaText text = GrrAnovaTextOf(ComputeGrrAnova(ManualExample(), 4, 0), Lang::Ru);
  EXPECT_TRUE(text.message.empty());
  ASSERT_EQ(text.tables.size(), 3u);  // with the interaction, pooled, components
  EXPECT_EQ(text.tables[0].headings, (std::vector<std::string>{"Источник", "DF", "SS", "MS", "F", "P"}));
  EXPECT_EQ(text.tables[0].rows[0], (std::vector<std::string>{"Оператор", "2", "3.16726", "1.583631", "79.4060", "0.0000"}));
  EXPECT_EQ(text.tables[0].rows[4], (std::vector<std::string>{"Итого", "89", "94.64711", "", "", ""}));
  EXPECT_EQ(text.tables[1].title, "Взаимодействие незначимо (P = 0.9741 > 0.25): таблица без взаимодействия");
  EXPECT_EQ(text.tables[2].headings,
            (std::vector<std::string>{"Источник", "Дисперсия", "% вклада", "σ", "6σ", "% изменчивости"}));
  EXPECT_EQ(text.tables[2].rows[4][0], "Сходимость и воспроизводимость (GRR)");
  EXPECT_EQ(text.ndcLine, "Число различимых категорий: 4");
  // A tolerance adds its column; a study without enough data says why.
  text = GrrAnovaTextOf(ComputeGrrAnova(ManualExample(), 4, 6.0), Lang::En);
  EXPECT_EQ(text.tables.back().headings.back(), "% Tolerance");
  EXPECT_EQ(text.tables.back().rows[0].size(), 7u);
  TOperators single = ManualExample();
  single.trials = 1;
  text = GrrAnovaTextOf(ComputeGrrAnova(single, 4, 0), Lang::Ru);
  EXPECT_TRUE(text.tables.empty());
  EXPECT_EQ(text.message, "Для дисперсионного анализа нужны не менее 2 контролеров, 2 образцов и 2 попыток");
}

TEST(GrrAnova, KeptInteractionToleranceSharesAndRefusals) {
  TOperators d = ManualExample();
  // Appraiser C reads part 1 high and part 2 low: a clear interaction stays in the table.
  for (std::size_t t = 0; t < 3; ++t) {
    d.operators[2].values[t][0] += 0.8;
    d.operators[2].values[t][1] -= 0.8;
  }
  const GrrAnova a = ComputeGrrAnova(d, 2, 6.0);
  ASSERT_TRUE(a.computed);
  EXPECT_FALSE(a.pooled);
  EXPECT_LT(a.interactionP, 0.25);
  EXPECT_TRUE(a.withoutInteraction.empty());
  EXPECT_GT(a.components[3].variance, 0);
  EXPECT_NEAR(a.components[1].variance, a.components[2].variance + a.components[3].variance, 1e-15);
  EXPECT_EQ(a.spreadFactor, 5.15);
  EXPECT_NEAR(a.components[4].pctTolerance, 100 * 5.15 * a.components[4].sigma / 6.0, 1e-9);
  // A user's pooling level above the interaction's p keeps pooling.
  EXPECT_TRUE(ComputeGrrAnova(d, 4, 0, 0.9999999).pooled == (a.interactionP > 0.9999999));

  TOperators gap = ManualExample();
  gap.operators[1].values[2][4] = kMsaEmptyValue;
  EXPECT_FALSE(ComputeGrrAnova(gap, 4, 0).computed);
  gap.partList[4].active = false;  // the gap in a part left out of the study does not count
  const GrrAnova without = ComputeGrrAnova(gap, 4, 0);
  ASSERT_TRUE(without.computed);
  EXPECT_EQ(without.parts, 9);
  TOperators single = ManualExample();
  single.trials = 1;
  EXPECT_FALSE(ComputeGrrAnova(single, 4, 0).computed);
  single = ManualExample();
  single.operators[1].active = single.operators[2].active = false;
  EXPECT_FALSE(ComputeGrrAnova(single, 4, 0).computed);
}

}  // namespace
}  // namespace mv::msa
