/*
 * Tests the GRR computation (ComputeGrr) and its helpers: the d2* table, result codes and texts,
 * operator labels, and the entry checks for counts, operator cells and references. Most tests use
 * the local GrrStudy fixture with the published example (2 operators, 5 parts, 2 trials). They
 * compute it and compare figures, verdict codes per method and basis, texts and result rows with
 * values worked out by hand. The computation reads the study's current state and writes verdicts
 * and the method back into it, so tests change the study between calls and also inspect s
 * afterwards.
 */
#include "msa/grr_study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "msa/dataset_msa.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

using Trials = std::vector<std::vector<double>>;  // [trial][part]

// A dataset with one GRR study of factor operators "A", "B", ... and the given values.
class GrrStudy {
 public:
  // Same construction as the chart tests, except decimals default to 1, the example's precision.
  GrrStudy(int trials, const std::vector<Trials>& operators, int decimals = 1) {
    (void)ds.CreateStudy(1);
    s = static_cast<TMSAInspection_GRR*>(&ds.Study(1));
    s->data.trials = static_cast<std::uint8_t>(trials);
    s->data.parts = static_cast<std::uint8_t>(operators.at(0).at(0).size());
    s->data.operatorsArePersons = false;
    s->data.decimals = static_cast<std::uint8_t>(decimals);
    s->data.method = GrrMethodKind::AverageRange;
    for (std::size_t k = 0; k < operators.size(); ++k) {
      GrrOperator& op = s->data.operators.emplace_back();
      op.factorName = std::string(1, static_cast<char>('A' + k));
      for (std::size_t t = 0; t < operators[k].size(); ++t)
        for (std::size_t p = 0; p < operators[k][t].size(); ++p) op.values[t][p] = operators[k][t][p];
    }
  }
  // Gives the study a parameter with the two-sided tolerance [lsl, usl].
  void Tolerance(double lsl, double usl) {
    // Stores usl - lsl both as the TV approach's tolerance and as the data's tolerance, since the
    // approach and the tolerance share read them separately.
    s->detail = ds.FindOrAddElement(3, "Вал");
    s->parameterId = static_cast<std::uint32_t>(ds.FindOrAddParameter(s->detail, "D", "мм", 1, lsl, usl, std::nullopt));
    s->tvApproach.tolerance = usl - lsl;
    s->data.tolerance = usl - lsl;
  }
  std::unique_ptr<GrrResults> Compute() { return ComputeGrr(*s, ds); }

  test::FakePlatform fake;
  TDatasetMSA ds;
  TMSAInspection_GRR* s = nullptr;
};

// The study of the published worked example: 2 operators, 5 parts, 2 trials, decimals 1.
std::vector<Trials> Example() {
  return {{{10.0, 10.2, 9.8, 10.1, 9.9}, {10.1, 10.2, 9.9, 10.0, 9.9}},
          {{10.1, 10.3, 9.9, 10.2, 10.0}, {10.2, 10.2, 9.8, 10.2, 10.1}}};
}

TEST(GrrD2Star, GeneratedTableKeepsEveryPrintedRow) {
  const struct {
    int g;
    std::vector<double> row;  // m = 2, 3, ...
  } kRows[] = {
      {1, {1.41421, 1.91155, 2.23887, 2.48124, 2.67253}},
      {2, {1.27931, 1.80538, 2.15069, 2.40484, 2.60438}},
      {10, {1.16014, 1.71573, 2.07746, 2.34192, 2.54856}},
      {21, {1.12838, 1.69257, 2.05875, 2.32593, 2.53441, 2.70436, 2.84720, 2.97003, 3.07751, 3.17287}},
  };
  for (const auto& r : kRows) {
    for (std::size_t i = 0; i < r.row.size(); ++i) {
      // Column i of a row holds m = i + 2. Rows with g = 1, 2, 10 and 21 check the generated table
      // against its printed values exactly.
      EXPECT_DOUBLE_EQ(GrrD2Star(static_cast<int>(i) + 2, r.g), r.row[i]) << "m " << i + 2 << ", g " << r.g;
    }
  }
  // Arguments are clamped; beyond 20 subgroups the d2 row is used; the table falls toward it.
  EXPECT_DOUBLE_EQ(GrrD2Star(1, 0), 1.41421);
  EXPECT_DOUBLE_EQ(GrrD2Star(2, 400), 1.12838);
  EXPECT_DOUBLE_EQ(GrrD2Star(25, 21), GrrD2Star(20, 21));
  for (int m = 2; m <= 20; ++m) {
    // For a fixed m, each value is strictly larger than the next at g + 1.
    for (int g = 1; g <= 20; ++g) EXPECT_GT(GrrD2Star(m, g), GrrD2Star(m, g + 1)) << m << ", " << g;
  }
  // With a third argument of 4 the factor is 1 / d2*, and with 2 it is 5.15 / d2*, matching the
  // edition numbers used below.
  EXPECT_NEAR(GrrK(2, 10, 4), 1 / 1.16014, 1e-12);
  EXPECT_NEAR(GrrK(2, 10, 2), 5.15 / 1.16014, 1e-12);
}

TEST(GrrCompute, PublishedExampleWithAllItsFigures) {
  GrrStudy g(2, Example());
  const auto r = g.Compute();
  ASSERT_TRUE(r->computed);
  // Operator R̄s are 0.06 and 0.08, so R̄ is 0.07. The means 10.01 and 10.10 give Xdiff 0.09. Part
  // means run from 9.85 to 10.225, giving R̄p 0.375.
  EXPECT_NEAR(r->avgRange, 0.07, 1e-12);
  EXPECT_NEAR(r->xDiff, 0.09, 1e-12);
  EXPECT_NEAR(r->partRange, 0.375, 1e-12);
  EXPECT_NEAR(r->uclR, 3.267 * 0.07, 1e-12);
  const struct {
    const char* name;
    double value, expected;
  } kFigures[] = {{"ev", r->ev, 0.060338},        {"av", r->av, 0.060712},        {"grr", r->grr, 0.085595},
                  {"pv", r->pv, 0.151134},        {"tv", r->tv, 0.173690},        {"pctEV", r->pctEV, 34.74},
                  {"pctAV", r->pctAV, 34.95},     {"pctGRR", r->pctGRR, 49.28},   {"pctPV", r->pctPV, 87.01},
                  {"ndc", r->ndc, 2.49}};
  for (const auto& f : kFigures) {
    // Percentages are checked to 0.005, as printed. Figures of 1 or less are checked to 5e-7.
    const double tolerance = f.expected > 1 ? 0.005 : 5e-7;
    EXPECT_NEAR(f.value, f.expected, tolerance) << f.name;
  }
  EXPECT_EQ(r->ndcInt, 2);
  EXPECT_EQ(r->ndcCode, 3);
  // Method 2 needs improvement on both bases; the GOST share is the GRR spread in the total.
  EXPECT_EQ(r->methods[1].verdicts[0].code, 5);
  EXPECT_EQ(r->methods[1].verdicts[1].code, 5);
  EXPECT_NEAR(r->sigma[1][13], 49.28, 0.005);
  EXPECT_NEAR(r->methods[1].verdicts[1].value, r->sigma[1][13], 1e-12);
  EXPECT_NEAR(r->methods[1].verdicts[0].value, r->pctGRR, 1e-12);
  EXPECT_EQ(r->methods[2].verdicts[0].code, 1);  // no ANOVA
  EXPECT_EQ(g.s->ResultCode(), 5);
  EXPECT_NEAR(g.s->tvApproach.usedTV, r->tv, 1e-12);

  const struct {
    int field;
    const char* text;
  } kFields[] = {{11, "0.07"}, {12, "0.09"}, {13, "0.23"}, {15, "0.06"}, {16, "0.061"},
                 {18, "0.086"}, {19, "0.151"}, {20, "0.174"}, {21, "34.74"}, {23, "49.28"},
                 {25, "2.49"}, {26, "2"}, {17, "1.01"}, {99, ""}};
  // Each field's text is its figure rounded as the page shows it, for example the range limit
  // 0.2287 as 0.23. An unknown field gives an empty string.
  for (const auto& f : kFields) EXPECT_EQ(r->ValueText(f.field), f.text) << f.field;

  EXPECT_EQ(r->longText,
            "Измерительная система нуждается в улучшении. Приложите все необходимые усилия, чтобы найти причину и "
            "устранить проблему (GRR=49.3%[TV])");
  EXPECT_EQ(r->shortText, "GRR=49.3%[TV] - нуждается в улучшении");
  EXPECT_EQ(r->codedText, "Нуждается в улучшении (GRR > 30%)");
  EXPECT_EQ(r->hint, "Первоочередное внимание следует уделить различиям между контролерами (AV > EV)");
  // The study's cached result text is the same sentence.
  g.s->RefreshCache();
  EXPECT_EQ(g.s->resultText.substr(0, 20), r->longText.substr(0, 20));
  EXPECT_EQ(g.s->ResultText(false), r->shortText);
}

TEST(GrrCompute, CodesAndCategoriesAtTheirThresholds) {
  const struct {
    double pct;
    int code;
  } kCodes[] = {{0, 3}, {9.99, 3}, {10, 4}, {30, 4}, {30.01, 5}, {100, 5}};
  // Codes switch at exactly 10 and just above 30: below 10 gives 3, 10 to 30 gives 4, above 30
  // gives 5.
  for (const auto& c : kCodes) EXPECT_EQ(GrrPercentCode(c.pct), c.code) << c.pct;
  // The ndc code changes at 5: a whole ndc of 4 gives code 3 and 5 gives code 1.
  EXPECT_EQ(GrrNdcOf(4.99).whole, 4);
  EXPECT_EQ(GrrNdcOf(4.99).code, 3);
  EXPECT_EQ(GrrNdcOf(5.0).whole, 5);
  EXPECT_EQ(GrrNdcOf(5.0).code, 1);
  EXPECT_EQ(GrrNdcOf(std::nan("")).whole, 0);  // values of a damaged file
  EXPECT_EQ(GrrNdcOf(1e300).whole, 0);
  EXPECT_EQ(GrrCodedText(3), "Приемлемо (GRR < 10%)");
  EXPECT_EQ(GrrCodedText(4), "Условно приемлемо (10% <= GRR <= 30%)");
  EXPECT_EQ(GrrCodedText(7), "Расчетная TV меньше GRR");
  EXPECT_EQ(GrrShortText(4, 12.34), "GRR=12.3%[TV] - условно приемлемо");
  // Codes without a deciding percentage carry no figure.
  EXPECT_EQ(GrrLongText(7, 0), "Расчетная полная вариация TV меньше GRR");
}

TEST(GrrCompute, OneTrialRunsOnlyTheRangeMethod) {
  // One trial gives no within-operator ranges, so only the range method can run.
  GrrStudy g(1, {{{10.0, 10.2, 9.8}}, {{10.1, 10.3, 9.9}}});
  g.s->data.method = GrrMethodKind::Ranges;
  const auto r = g.Compute();
  ASSERT_TRUE(r->computed);
  EXPECT_TRUE(r->rangeMethodRan);
  EXPECT_FALSE(r->averageRangeRan);
  EXPECT_EQ(r->methods[1].verdicts[0].code, 1);
  EXPECT_EQ(r->methods[1].verdicts[1].code, 1);
  EXPECT_EQ(r->avgRange, 0);
  // Each part's two readings differ by 0.1, so the range method's R̄ is 0.1. Its GRR divides that
  // by d2* for m = 2 and 3 parts.
  EXPECT_NEAR(r->rmAvgRange, 0.1, 1e-12);
  EXPECT_NEAR(r->rmGRR, 0.1 / GrrD2Star(2, 3), 1e-12);
  EXPECT_GE(r->methods[0].verdicts[0].code, 3);
  EXPECT_TRUE(r->hint.empty());
  // No range within an operator: R̄ is zero, and the figures say so as the chart uses them.
  EXPECT_TRUE(r->avgRangeIsZero);
  std::ostringstream out;
  JsonWriter w(out);
  w.BeginObject();
  r->WriteJson(w);
  w.EndObject();
  w.Done();
  EXPECT_NE(out.str().find("\"avgRangeIsZero\": true"), std::string::npos);
}

TEST(GrrCompute, AnEmptyCellBlocksOnlyInAnActivePart) {
  GrrStudy g(2, Example());
  // Removes operator B's second-trial value at part 4.
  g.s->data.operators[1].values[1][3] = kMsaEmptyValue;
  auto r = g.Compute();
  EXPECT_FALSE(r->computed);
  EXPECT_FALSE(r->operators[1].complete);
  for (const GrrMethodResult& m : g.s->data.methods) {
    EXPECT_EQ(m.verdicts[0].code, 1);
    EXPECT_EQ(m.verdicts[1].code, 1);
  }
  EXPECT_EQ(r->code, 1);
  EXPECT_NE(r->alert.find("Введены не все результаты измерений (B - B)"), std::string::npos) << r->alert;
  // Deactivating that part leaves 4 active parts, and the gap no longer blocks the result.
  g.s->data.partList[3].active = false;
  r = g.Compute();
  EXPECT_TRUE(r->computed);
  EXPECT_EQ(r->activeParts, 4);
  EXPECT_TRUE(r->alert.empty());
  // An inactive operator's gap does not block either.
  g.s->data.partList[3].active = true;
  g.s->data.operators.push_back(g.s->data.operators[0]);
  g.s->data.operators[2].active = false;
  g.s->data.operators[1].values[1][3] = 10.2;
  g.s->data.operators[2].values[0][0] = kMsaEmptyValue;
  EXPECT_TRUE(g.Compute()->computed);
}

TEST(GrrCompute, TooFewOperatorsOrPartsGiveNoResult) {
  GrrStudy one(2, {Example()[0]});
  const auto r = one.Compute();
  // A single operator gives no result, code 1.
  EXPECT_FALSE(r->computed);
  EXPECT_EQ(r->code, 1);
  GrrStudy g(2, Example());
  for (int p = 1; p < 5; ++p) g.s->data.partList[static_cast<std::size_t>(p)].active = false;
  EXPECT_FALSE(g.Compute()->computed);  // strict: 2 parts at least
  // Passing false relaxes the minimum of two active parts.
  EXPECT_TRUE(ComputeGrr(*g.s, g.ds, false)->computed);
  for (auto& p : g.s->data.partList) p.active = false;
  const auto none = g.Compute();
  EXPECT_EQ(none->messages.front(), kGrrNoActivePart);
}

TEST(GrrCompute, ToleranceApproachUnderBothEditions) {
  GrrStudy g(2, Example());
  g.Tolerance(9.7, 10.3);
  g.s->tvApproach.mode = 3;
  auto r = g.Compute();
  // The 4th edition turns the tolerance 0.6 into a sigma of 0.6 / 6 = 0.1.
  EXPECT_NEAR(r->tv, 0.1, 1e-12);
  EXPECT_NEAR(r->rmTV, 0.1, 1e-12);
  // The tolerance decides PV: √(TV² − GRR²).
  EXPECT_NEAR(r->pv, std::sqrt(0.01 - r->grr * r->grr), 1e-12);
  g.s->msaEdition = 2;
  r = g.Compute();
  // The 2nd edition keeps the tolerance 0.6 as TV, because its figures are 5.15-sigma spreads. EV
  // is likewise 5.15 × R̄ / d2*.
  EXPECT_NEAR(r->tv, 0.6, 1e-12);
  EXPECT_NEAR(r->rmTV, 0.1, 1e-12);  // the range method has no 5.15 convention
  EXPECT_NEAR(r->ev, 5.15 * 0.07 / 1.16014, 1e-12);
  EXPECT_TRUE(r->messages.empty());

  // Without a two-sided tolerance the cause is named (code 6), never a zero-TV verdict.
  GrrStudy none(2, Example());
  none.s->tvApproach.mode = 3;
  r = none.Compute();
  EXPECT_EQ(r->methods[0].verdicts[0].code, 6);
  EXPECT_EQ(r->methods[1].verdicts[0].code, 6);
  EXPECT_EQ(r->code, 6);
  EXPECT_EQ(r->pctGRR, 0);
  EXPECT_EQ(r->methods[1].verdicts[1].code, 5);  // the GOST basis needs no TV
  EXPECT_FALSE(r->messages.empty());
  EXPECT_NE(r->alert.find("двустороннего допуска"), std::string::npos);
}

// A zero TV judges nothing: identical values (mode 0) or a surrogate sigma of 0.
TEST(GrrCompute, ZeroTotalVariationIsNeverAcceptable) {
  // Identical values make every figure zero, TV included, so both bases give code 2.
  GrrStudy same(2, {{{5, 5, 5}, {5, 5, 5}}, {{5, 5, 5}, {5, 5, 5}}});
  auto r = same.Compute();
  ASSERT_TRUE(r->computed);
  for (std::size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(r->methods[m].verdicts[0].code, 2) << m;
    EXPECT_EQ(r->methods[m].verdicts[1].code, 2) << m;
  }
  GrrStudy g(2, Example());
  g.s->tvApproach.mode = 1;
  g.s->tvApproach.surrogateSigma = 0;
  r = g.Compute();
  EXPECT_EQ(r->methods[0].verdicts[0].code, 2);
  EXPECT_EQ(r->methods[1].verdicts[0].code, 2);
  // The GOST basis does not use TV and still judges the example as needing improvement.
  EXPECT_EQ(r->methods[1].verdicts[1].code, 5);
  // A TV that is not a number (a damaged file) judges nothing either: "TV too small", not the
  // worst code.
  g.s->tvApproach.surrogateSigma = std::nan("");
  r = g.Compute();
  EXPECT_EQ(r->methods[0].verdicts[0].code, 2);
  EXPECT_EQ(r->methods[1].verdicts[0].code, 2);
}

// A TV below GRR (code 7) still fills the range method's sigma block, so its GOST verdict comes
// from this computation; a second computation on other data keeps nothing of the first.
TEST(GrrCompute, TvBelowGrrKeepsTheGostFiguresOfThisData) {
  GrrStudy g(2, Example());
  g.s->tvApproach.mode = 1;
  // A surrogate sigma of 0.01 is far below GRR ≈ 0.086, which gives code 7 and zero percentages.
  g.s->tvApproach.surrogateSigma = 0.01;
  auto r = g.Compute();
  EXPECT_EQ(r->methods[0].verdicts[0].code, 7);
  EXPECT_EQ(r->methods[1].verdicts[0].code, 7);
  EXPECT_EQ(r->rmPctGRR, 0);
  EXPECT_EQ(r->methods[0].verdicts[0].value, 0);
  EXPECT_NEAR(r->sigma[0][4], r->rmGRR, 1e-15);
  // The deciding range for the range method's part figure is R̄p 0.375 over d2*(5, 1).
  EXPECT_NEAR(r->sigma[0][2], 0.375 / GrrD2Star(5, 1), 1e-12);
  EXPECT_NEAR(r->sigma[0][7], 5.15 * r->rmGRR, 1e-12);
  EXPECT_EQ(r->methods[0].verdicts[1].code, GrrPercentCode(r->sigma[0][13]));
  EXPECT_EQ(r->longText, "Расчетная полная вариация TV меньше GRR");

  // Other data: the operators now measure the parts the same way.
  g.s->data.operators[1] = g.s->data.operators[0];
  g.s->data.operators[1].factorName = "B";
  g.s->tvApproach.mode = 0;
  r = g.Compute();
  EXPECT_NEAR(r->xDiff, 0, 1e-12);
  EXPECT_EQ(r->av, 0);
  EXPECT_NE(r->methods[0].verdicts[0].code, 7);
}

TEST(GrrCompute, HintComparesAvWithEvDirectly) {
  // Every operator repeats exactly (EV 0) but the two differ (AV > 0).
  GrrStudy g(2, {{{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}}, {{1.5, 2.5, 3.5}, {1.5, 2.5, 3.5}}});
  const auto r = g.Compute();
  ASSERT_TRUE(r->averageRangeRan);
  EXPECT_EQ(r->ev, 0);
  EXPECT_GT(r->av, 0);
  EXPECT_EQ(r->avToEv, 0);  // guarded
  EXPECT_EQ(r->hint, "Первоочередное внимание следует уделить различиям между контролерами (AV > EV)");
  // With the first argument larger the hint names EV, the mirror of the AV case above.
  EXPECT_EQ(GrrAttentionHint(0.2, 0.1), "Первоочередное внимание следует уделить вариациям средств измерений (EV > AV)");
}

TEST(GrrCompute, OperatorStatisticsAndRangeRatios) {
  GrrStudy g(2, Example());
  const auto r = g.Compute();
  const GrrOperatorResult& a = r->operators[0];
  const GrrOperatorResult& b = r->operators[1];
  // A's ranges are 0.1, 0, 0.1, 0.1 and 0 (mean 0.06), and B's are 0.1, 0.1, 0.1, 0 and 0.1 (mean
  // 0.08).
  EXPECT_NEAR(a.avgRange, 0.06, 1e-12);
  EXPECT_NEAR(b.avgRange, 0.08, 1e-12);
  EXPECT_NEAR(a.mean, 10.01, 1e-12);
  EXPECT_NEAR(b.mean, 10.10, 1e-12);
  EXPECT_TRUE(a.isMinRange);
  EXPECT_FALSE(b.isMinRange);
  // B's R̄ relative to the smallest one: 100 × 0.08 / 0.06 ≈ 133.3%.
  EXPECT_NEAR(b.rangeToMin, 100 * 0.08 / 0.06, 1e-9);
  EXPECT_NEAR(a.trialMean[0], 10.0, 1e-12);
  EXPECT_NEAR(a.trialMax[0], 10.2, 1e-12);
  // Part 2's four readings are 10.2, 10.2, 10.3 and 10.2: mean 10.225, range 0.1.
  EXPECT_NEAR(r->parts[1].mean, 10.225, 1e-12);
  EXPECT_NEAR(r->parts[1].range, 0.1, 1e-12);
  EXPECT_NEAR(r->parts[0].maxOperatorRange, 0.1, 1e-12);
}

TEST(GrrCompute, StoredMethodThreeShowsAsMethodTwo) {
  GrrStudy g(2, Example());
  // ANOVA is stored but not run here. The study is recomputed as average and range, and the stored
  // method is overwritten.
  g.s->data.method = GrrMethodKind::Anova;
  const auto r = g.Compute();
  EXPECT_EQ(r->method, GrrMethodKind::AverageRange);
  EXPECT_EQ(g.s->data.method, GrrMethodKind::AverageRange);
  EXPECT_EQ(r->code, 5);
  EXPECT_EQ(g.s->data.methods[2].verdicts[0].code, 1);
  g.s->standard = MsaStandard::Gost;
  EXPECT_EQ(g.Compute()->page.caption, "Метод средних и размахов (относительно допуска, ГОСТ Р 51814.5-2005)");
}

TEST(GrrCompute, ResultsRowsOfTheAverageAndRangeMethod) {
  GrrStudy g(2, Example());
  const auto r = g.Compute();
  std::vector<MsaResultRow> want = {
      {"Средний размах (R)", 0, "0.07", ""},
      {"Размах средних по контролерам (Xdiff)", 0, "0.09", ""},
      {"Сходимость (EV)", 0, "0.06", "%EV = 34.74%"},
      {"Воспроизводимость (AV)", 0, "0.061", "%AV = 34.95%"},
      {"Сходимость и воспроизводимость (GRR)", 3, "0.086", "%GRR = 49.28%"},
      {"Изменчивость образцов (PV)", 0, "0.151", "%PV = 87.01%"},
  };
  ASSERT_GE(r->page.rows.size(), want.size());
  // Only the GRR row carries class 3. The other figure rows stay at class 0.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(r->page.rows[i], want[i]) << i;
  // ndc 2.49 is shown as its whole part 2, with the verdict in the comment.
  EXPECT_EQ(r->page.rows[7].value, "2");
  EXPECT_EQ(r->page.rows[7].comment, "недостаточно (ndc = 2.49)");
  EXPECT_EQ(r->page.rows.back().value, "Нуждается в улучшении (GRR > 30%)");
}

// The share of the tolerance shows whenever the study has one, as the spread of each figure:
// 6 sigma under the MSA manual (5.15 sigma under its 2nd edition, whose figures are spreads
// already), the GOST form's 5.15 sigma under the GOST basis. Expected shares computed by hand from
// the example's EV 0.060338, AV 0.060712, GRR 0.085595, PV 0.151134 (R̄p 0.375 / 2.48124) and,
// for the range method, R̄ 0.16 / d2*(4, 5) 2.09601 = 0.076336.
TEST(GrrCompute, ShareOfTheToleranceWheneverThereIsOne) {
  const struct {
    std::uint8_t standard, edition, method;
    const char* value;
    int cls;
    const char* comment;
  } kCases[] = {
      {0, 4, 2, "51.36%", 3, "%EV = 36.2%, %AV = 36.43%, %PV = 90.68%, 6σ / (USL - LSL), допуск 1"},
      {0, 2, 2, "44.08%", 3, "%EV = 31.07%, %AV = 31.27%, %PV = 77.83%, 5.15σ / (USL - LSL), допуск 1"},
      {1, 4, 2, "44.08%", 3, "%EV = 31.07%, %AV = 31.27%, %PV = 77.83%, 5.15σ / (USL - LSL), допуск 1"},
      {0, 4, 1, "45.8%", 3, "6σ / (USL - LSL), допуск 1"},
      {0, 2, 1, "39.31%", 3, "5.15σ / (USL - LSL), допуск 1"},
      {1, 4, 1, "39.31%", 3, "%PV = 77.83%, 5.15σ / (USL - LSL), допуск 1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.standard) + "/" + std::to_string(c.edition) + "/" + std::to_string(c.method));
    GrrStudy g(2, Example());
    // With tolerance 1: 6 × 0.085595 = 51.36% and 5.15 × 0.085595 = 44.08%. For the range method,
    // 6 × 0.076336 = 45.8% and 5.15 × 0.076336 = 39.31%.
    g.Tolerance(9.5, 10.5);
    g.s->standard = MsaStandardOfByte(c.standard);
    g.s->msaEdition = c.edition;
    g.s->data.method = GrrMethodOfByte(c.method);
    const auto r = g.Compute();
    const std::vector<MsaResultRow> rows = GrrToleranceRows(*r);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (MsaResultRow{"GRR, % от допуска", c.cls, c.value, c.comment}));
    // The page's own rows stay as they were: the share goes in before the verdicts.
    EXPECT_EQ(r->page.rows.at(r->verdictRow).name.rfind("Результат", 0), 0u);
  }
  // Without a tolerance, or without the method's figures (one trial), there is no share.
  GrrStudy none(2, Example());
  // The example alone has no parameter, and so no tolerance.
  EXPECT_TRUE(GrrToleranceRows(*none.Compute()).empty());
  GrrStudy single(1, {{{10.0, 10.2, 9.8}}, {{10.1, 10.3, 9.9}}});
  single.Tolerance(9.5, 10.5);
  // One trial leaves the average-and-range figures uncomputed, so no share is shown even with a
  // tolerance.
  EXPECT_TRUE(GrrToleranceRows(*single.Compute()).empty());
}

TEST(GrrLabels, NumberingPrefixesAndNames) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  TOperators d;
  d.operatorsArePersons = true;
  for (int k = 0; k < 3; ++k) d.operators.emplace_back();
  d.operators[2].person = ds.FindOrAddElement(1, "Петров");
  const struct {
    int mode;
    const char* label;
  } kCases[] = {{2, "C - Петров"}, {3, "В - Петров"}, {1, "3 - Петров"}, {0, "Петров"}};
  // Mode 2 prefixes a Latin letter, 3 a Cyrillic letter, 1 the 1-based number, and 0 no prefix.
  // Index 2 gives C, В or 3.
  for (const auto& c : kCases) {
    ds.options[TDatasetMSA::kOptOperatorNumbering] = static_cast<std::uint8_t>(c.mode);
    EXPECT_EQ(GrrOperatorLabel(ds, d, 2), c.label) << c.mode;
  }
  ds.options[TDatasetMSA::kOptOperatorNumbering] = 3;
  EXPECT_EQ(GrrOperatorLabel(ds, d, 0), "А");  // no name: the prefix alone
  d.operatorsArePersons = false;
  d.operators[1].factorName = "Смена 2";
  EXPECT_EQ(GrrOperatorLabel(ds, d, 1), "Б - Смена 2");
  // An index past the operators gives an empty label.
  EXPECT_EQ(GrrOperatorLabel(ds, d, 7), "");
}

TEST(GrrEntry, CreationCounts) {
  const struct {
    const char* trials;
    const char* parts;
    const char* message;
  } kCases[] = {{"3", "10", ""},
                {"6", "10", "Неверно указано количество попыток измерений (1..5)"},
                {"0", "10", "Неверно указано количество попыток измерений (1..5)"},
                {"x", "10", "Неверно указано количество попыток измерений (1..5)"},
                {"5", "1", "Неверно указано количество образцов (2..20)"},
                {"1", "21", "Неверно указано количество образцов (2..20)"},
                {"1", "20", ""}};
  // Trials must be 1 to 5 and parts 2 to 20, and the bounds themselves are accepted. A non-numeric
  // count counts as out of range.
  for (const auto& c : kCases) EXPECT_EQ(CheckGrrCreation(c.trials, c.parts), c.message) << c.trials << "/" << c.parts;
}

TEST(GrrEntry, OperatorDialog) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  TOperators d;
  d.trials = 2;
  d.parts = 3;
  d.operators.emplace_back().person = ds.FindOrAddElement(1, "Иванов");
  GrrOperatorEntry e;
  EXPECT_EQ(CheckGrrOperator(d, -1, e, nullptr).error, "Не выбран контролер");
  e.person = d.operators[0].person;
  EXPECT_EQ(CheckGrrOperator(d, -1, e, nullptr).error, "Выбранный контролер уже участвует в текущем обследовании");
  // The same person passes when the operator being edited is that operator itself (index 0). Index
  // -1 means a new operator.
  EXPECT_EQ(CheckGrrOperator(d, 0, e, nullptr).error, "");  // editing the same operator
  e.person = ds.FindOrAddElement(1, "Петров");
  // A comma is accepted as the decimal mark and spaces are trimmed. The error reports 0-based
  // trial and part indexes, so "abc" is at trial 1, part 1.
  e.cells = {{"1,5", "", " 2 "}, {"1.6", "abc"}};
  GrrOperatorCheck c = CheckGrrOperator(d, -1, e, nullptr);
  EXPECT_EQ(c.error, "Нечисловое значение - abc");
  EXPECT_EQ(c.trial, 1);
  EXPECT_EQ(c.part, 1);
  e.cells[1][1] = "1.7";
  c = CheckGrrOperator(d, -1, e, nullptr);
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.op.values[0][0], 1.5);
  // An empty cell becomes the empty value, and so does a part missing from a short row.
  EXPECT_TRUE(IsMsaEmpty(c.op.values[0][1]));
  EXPECT_EQ(c.op.values[0][2], 2);
  EXPECT_TRUE(IsMsaEmpty(c.op.values[1][2]));  // a missing cell
  EXPECT_TRUE(AddGrrOperator(d, c.op));
  EXPECT_EQ(d.operators.size(), 2u);
  while (d.operators.size() < 20) d.operators.emplace_back();
  EXPECT_FALSE(AddGrrOperator(d, c.op));

  d.operatorsArePersons = false;
  e.factorName = "  ";
  EXPECT_EQ(CheckGrrOperator(d, -1, e, nullptr).error, "Не указан фактор, специфический для данной группы измерений");

  EXPECT_EQ(CheckGrrPartReference("1,25").reference, 1.25);
  EXPECT_FALSE(CheckGrrPartReference("  ").hasReference);
  EXPECT_EQ(CheckGrrPartReference("1.2.3").error, "Неверно указано опорное значение");
}

TEST(GrrEntry, OperatorCellsFollowTheParameterEntryRules) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  const UniRef detail = ds.FindOrAddElement(3, "Вал");
  ds.FindOrAddParameter(detail, "D", "мм", 2, 1.0, 2.0, std::nullopt);
  const TDetailParameter* p = nullptr;
  {
    TMSAInspection_GRR probe;
    probe.detail = detail;
    probe.parameterId = 1;
    p = StudyParameter(ds, probe);
  }
  ASSERT_NE(p, nullptr);
  TOperators d;
  d.trials = 1;
  d.parts = 2;
  d.operatorsArePersons = false;
  GrrOperatorEntry e;
  e.factorName = "Ф";
  e.cells = {{"1.5", "x"}};
  // With the parameter passed, each cell is checked by the parameter's entry rules, and "x" in
  // part 1 is rejected.
  const GrrOperatorCheck c = CheckGrrOperator(d, -1, e, p);
  EXPECT_EQ(c.part, 1);
  EXPECT_FALSE(c.error.empty());
}

TEST(GrrJson, EveryNamedFieldIsWritten) {
  GrrStudy g(2, Example());
  const auto r = g.Compute();
  std::ostringstream out;
  JsonWriter w(out);
  w.BeginObject();
  r->WriteJson(w);
  w.EndObject();
  w.Done();
  // Checks that named scalars, the sigma block, methods, operators, parts, per-operator ratios and
  // the field texts all appear as keys.
  for (const char* key : {"\"avgRange\"", "\"xDiff\"", "\"ev\"", "\"pctGRR\"", "\"ndcInt\"", "\"rmTV\"", "\"sigma\"",
                          "\"methods\"", "\"operators\"", "\"parts\"", "\"rangeToMin\"", "\"fields\""}) {
    EXPECT_NE(out.str().find(key), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace mv::msa
