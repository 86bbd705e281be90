/*
 * Tests BuildStudyFromTable, which turns a parsed table with a heading row into a study of a given
 * kind plus the person names it found, or into an error text that quotes the row and column. The
 * casts show which kind maps to which study: 1 GRR, 2 Calibr, 4 Bias, 5 Linearity and 6 Range.
 * StudyBuildOptions supplies what the table lacks, such as tolerance limits, a bias reference,
 * per-part references and operator names. The last test adds each built study to a dataset and
 * runs msa::ComputeStudy to check that oversized values are refused at computation.
 */
#include "msa/study_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "msa/dataset_msa.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// A table from lines of comma-separated cells; the first line holds the headings.
StudyTable Table(const std::vector<std::string>& lines) {
  StudyTable t;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> cells;
    std::string cell;
    // The trailing comma flushes the last cell, so "Петров,1,10.2," yields an empty fourth cell;
    // there is no quoting, so a cell cannot hold a comma.
    for (const char c : lines[i] + ",") {
      if (c == ',') {
        cells.push_back(cell);
        cell.clear();
      } else {
        cell += c;
      }
    }
    if (i == 0) {
      t.headings = cells;
    } else {
      t.rows.push_back(cells);
      t.lines.push_back(static_cast<int>(i + 1));
    }
  }
  return t;
}

TEST(StudyBuilders, GrrTakesOperatorsTrialsAndPartsAndRefusesARepeatedTrial) {
  StudyBuildOptions o;
  o.method = GrrMethodKind::AverageRange;
  // Only the first part gets a reference; nullopt leaves P2 without one.
  o.references = {10.0, std::nullopt};
  const StudyBuildResult r = BuildStudyFromTable(
      1, Table({"operator,trial,P1,P2", "Иванов,1,10.1,9.9", "Петров,1,10.2,", "Иванов,2,10.0,9.8"}), o);
  ASSERT_TRUE(r.study) << r.error;
  const auto& g = static_cast<const TMSAInspection_GRR&>(*r.study);
  EXPECT_EQ(g.data.operators.size(), 2u);
  EXPECT_EQ(g.data.trials, 2);
  EXPECT_EQ(g.data.parts, 2);
  EXPECT_EQ(g.data.method, GrrMethodKind::AverageRange);
  // Values are indexed [trial - 1][part]: Иванов's trial 2, P2 is 9.8.
  EXPECT_EQ(g.data.operators[0].values[1][1], 9.8);
  EXPECT_EQ(g.data.operators[1].values[0][1], kMsaEmptyValue);  // an empty cell stays empty
  EXPECT_TRUE(g.data.partList[0].hasReference);
  EXPECT_FALSE(g.data.partList[1].hasReference);
  EXPECT_EQ(g.data.partList[0].name, "P1");
  // Names come in order of first appearance.
  EXPECT_EQ(r.personNames, (std::vector<std::string>{"Иванов", "Петров"}));

  const StudyBuildResult twice =
      BuildStudyFromTable(1, Table({"operator,trial,P1,P2", "A,1,1,2", "A,1,3,4"}), StudyBuildOptions{});
  EXPECT_FALSE(twice.study);
  EXPECT_EQ(twice.error, "Строка 3, столбец \"trial\": попытка 1 контролера \"A\" указана дважды");
}

TEST(StudyBuilders, LinearityGroupsValuesByReferenceAndSortsTheParts) {
  const StudyBuildResult r =
      BuildStudyFromTable(5, Table({"reference,value", "5,5.01", "1,1.02", "5,4.99", "3,3.0", "1,0.98"}), {});
  ASSERT_TRUE(r.study) << r.error;
  const auto& l = static_cast<const TMSAInspection_Linearity&>(*r.study);
  ASSERT_EQ(l.parts.size(), 3u);
  EXPECT_EQ(l.parts[0].reference, 1);
  EXPECT_EQ(l.parts[0].values, (std::vector<double>{1.02, 0.98}));
  EXPECT_EQ(l.parts[1].reference, 3);
  EXPECT_EQ(l.parts[2].values, (std::vector<double>{5.01, 4.99}));

  std::vector<std::string> eleven = {"reference,value"};
  for (int i = 1; i <= 11; ++i) eleven.push_back(std::to_string(i) + ",1");
  EXPECT_EQ(BuildStudyFromTable(5, Table(eleven), {}).error, "Строка 12, столбец \"reference\": образцов больше 10");
}

TEST(StudyBuilders, CalibreSidesAreSortedAndCheckedAgainstTheirLimits) {
  StudyBuildOptions o;
  o.lsl = -0.05;
  o.usl = 0.05;
  const StudyBuildResult r = BuildStudyFromTable(
      2, Table({"side,reference,accepts,trials", "lsl,-0.04,20,20", "LSL,-0.07,0,20", "USL,0.06,0,20", "LSL,-0.05,9,20"}),
      o);
  ASSERT_TRUE(r.study) << r.error;
  const auto& c = static_cast<const TMSAInspection_Calibr&>(*r.study);
  EXPECT_TRUE(c.sides[0].active);
  EXPECT_TRUE(c.sides[1].active);
  EXPECT_EQ(c.bothLimits, 1);
  ASSERT_EQ(c.sides[0].parts.size(), 3u);
  EXPECT_EQ(c.sides[0].parts[0].reference, -0.07);
  EXPECT_EQ(c.sides[0].parts[1].accepts, 9);
  EXPECT_EQ(c.sides[0].limit, -0.05);
  EXPECT_EQ(c.sides[1].limit, 0.05);

  struct Case {
    std::vector<std::string> lines;
    StudyBuildOptions options;
    std::string error;
  };
  const Case cases[] = {
      {{"side,reference,accepts,trials", "LSL,1,21,20"}, o, "Строка 2, столбец \"accepts\": \"21\" - не целое число от 0 до 20"},
      {{"side,reference,accepts,trials", "LSL,1,0,0"}, o, "Строка 2, столбец \"trials\": \"0\" - не целое число от 1 до 255"},
      {{"side,reference,accepts,trials", "MID,1,0,1"}, o, "Строка 2, столбец \"side\": ожидается LSL или USL"},
      {{"side,reference,accepts,trials", "USL,1,0,1"}, {}, "Для строк USL нужна верхняя граница (--usl или допуск)"},
      {{"side,reference,accepts,trials", "LSL,1,0,2", "LSL,1.0,1,2"}, o, "Строка 3, столбец \"reference\": опорное значение 1.0 по LSL указано дважды"},
      {{"side,reference,trials", "LSL,1,2"}, o, "Строка 1: нет столбца \"accepts\""},
  };
  for (const Case& c2 : cases) EXPECT_EQ(BuildStudyFromTable(2, Table(c2.lines), c2.options).error, c2.error);
}

TEST(StudyBuilders, AttributeDecisionsAndTheReferenceDecisionFromTheTolerance) {
  StudyBuildOptions o;
  o.lsl = 9.5;
  o.usl = 10.5;
  o.operatorNames = {"Иванов", "Петров"};
  const StudyBuildResult r =
      BuildStudyFromTable(6, Table({"part,A1,A2,B1,B2,reference", "1,1,1,1,0,10.0", "2,0,0,0,0,10.7"}), o);
  ASSERT_TRUE(r.study) << r.error;
  const auto& a = static_cast<const TMSAInspection_Range&>(*r.study);
  EXPECT_EQ(a.operatorCount, 2);
  EXPECT_EQ(a.trials, 2);
  EXPECT_EQ(a.refMethod, 0);
  ASSERT_EQ(a.parts.size(), 2u);
  EXPECT_EQ(a.parts[0].refDecision, 1);
  EXPECT_EQ(a.parts[1].refDecision, 0);
  // One bit per trial: A answered 1,1 giving 0b11, and B answered 1,0 giving 0b01.
  EXPECT_EQ(a.parts[0].masks[0], 0b11);
  EXPECT_EQ(a.parts[0].masks[1], 0b01);
  EXPECT_EQ(a.parts[0].agreement, 2);  // mixed
  EXPECT_EQ(a.parts[1].agreement, 0);  // all reject
  EXPECT_EQ(r.personNames, o.operatorNames);

  // A "ref" column holds the decision itself, giving refMethod 1 with no tolerance, whereas
  // "reference" is judged against the tolerance (refMethod 0).
  const StudyBuildResult expert = BuildStudyFromTable(6, Table({"part,A1,B1,ref", "1,1,1,1"}), {});
  ASSERT_TRUE(expert.study) << expert.error;
  EXPECT_EQ(static_cast<const TMSAInspection_Range&>(*expert.study).refMethod, 1);

  // A single operator column is below the allowed 2..8.
  EXPECT_EQ(BuildStudyFromTable(6, Table({"part,A1,ref", "1,1,1"}), {}).error,
            "Неверно указано количество контролеров (2..8)");
  EXPECT_EQ(BuildStudyFromTable(6, Table({"part,A1,A2,B1,ref", "1,1,1,1,1"}), {}).error, "Строка 1: нет столбца \"B2\"");
  EXPECT_EQ(BuildStudyFromTable(6, Table({"part,A1,B1,reference", "1,1,1,3"}), {}).error,
            "Для столбца \"reference\" нужен допуск (--tolerance или --lsl/--usl)");
  EXPECT_EQ(BuildStudyFromTable(6, Table({"part,A1,B1,ref", "1,2,1,1"}), {}).error,
            "Строка 2, столбец \"A1\": \"2\" - не целое число от 0 до 1");
}

TEST(StudyBuilders, BiasNeedsItsReferenceAndAtMostTwentyValues) {
  StudyBuildOptions o;
  o.reference = 10;
  const StudyBuildResult r = BuildStudyFromTable(4, Table({"value", "10.01", "9.99"}), o);
  ASSERT_TRUE(r.study) << r.error;
  EXPECT_EQ(static_cast<const TMSAInspection_Bias&>(*r.study).part.values, (std::vector<double>{10.01, 9.99}));
  // Without options.reference a bias study cannot be built, whatever the values.
  EXPECT_EQ(BuildStudyFromTable(4, Table({"value", "1"}), {}).error, "Для обследования смещения нужно опорное значение (--reference)");
  std::vector<std::string> many = {"value"};
  for (int i = 0; i < 21; ++i) many.push_back("1");
  EXPECT_EQ(BuildStudyFromTable(4, Table(many), o).error, "Измерений больше 20");
  EXPECT_EQ(BuildStudyFromTable(4, Table({"value", "x"}), o).error, "Строка 2, столбец \"value\": \"x\" - не число");
  // More than 30 characters is not a number: cut, the value would read 1000 times too small.
  EXPECT_EQ(BuildStudyFromTable(4, Table({"value", "100000000000000000000000000000000"}), o).error,
            "Строка 2, столбец \"value\": \"100000000000000000000000000000000\" - не число");
  // Kind 3 is refused even with a valid table.
  EXPECT_EQ(BuildStudyFromTable(3, Table({"value"}), o).error, "Неизвестный вид обследования");
}

// Values near the limits of a double overflow the sums of every kind: the study is refused with
// the message, never judged (no verdict, code 1), as the charts refuse such data.
TEST(StudyBuilders, ValuesBeyondTheSumsOfDoublesRefuseEveryKind) {
  test::FakePlatform fake;
  StudyBuildOptions grr;
  grr.factors = true;
  StudyBuildOptions bias;
  bias.reference = 0;
  std::vector<std::string> biasLines = {"value"};
  // Each value is a finite double, but the sum of ten of them exceeds the largest double.
  for (int i = 0; i < 10; ++i) biasLines.push_back(i % 2 ? "1.7e308" : "1.6e308");
  std::vector<std::string> linearityLines = {"reference,value"};  // 5 parts of 10 values
  // Five references from -1.7e308 to 1.7e308, each with ten equal values, so sums over a part
  // overflow.
  for (const char* reference : {"-1.7e308", "-1e308", "0", "1e308", "1.7e308"}) {
    for (int i = 0; i < 10; ++i) linearityLines.push_back(std::string(reference) + "," + reference);
  }
  StudyBuildOptions calibre;
  calibre.lsl = 0;
  const struct {
    int kind;
    std::vector<std::string> lines;
    StudyBuildOptions options;
  } kCases[] = {
      {1, {"operator,trial,P1,P2,P3", "A,1,1.7e308,1.6e308,-1.7e308", "A,2,1.7e308,1.5e308,-1.7e308",
           "B,1,1.6e308,1.7e308,-1.6e308", "B,2,1.7e308,1.6e308,-1.7e308"}, grr},
      {4, biasLines, bias},
      {5, linearityLines, {}},
      {2, {"side,reference,accepts,trials", "LSL,-1.7e308,0,20", "LSL,-1e308,5,20", "LSL,0,10,20", "LSL,1e308,15,20",
           "LSL,1.7e308,20,20"}, calibre},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    StudyBuildResult built = BuildStudyFromTable(c.kind, Table(c.lines), c.options);
    // Building accepts such data; the refusal comes only from ComputeStudy.
    ASSERT_TRUE(built.study) << built.error;
    TDatasetMSA ds;
    ASSERT_TRUE(ds.AddStudy(std::move(built.study)));
    TMSAInspection& study = ds.Study(1);
    // The result must say not computed, code 1 on both result and study, the refusal text
    // kStudyValuesTooLarge as a blocking error, and that text must also appear among the messages.
    const auto r = msa::ComputeStudy(study, ds);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->computed);
    EXPECT_EQ(r->code, 1);
    EXPECT_EQ(study.ResultCode(), 1);
    EXPECT_EQ(r->refusal, msa::kStudyValuesTooLarge);
    EXPECT_TRUE(r->blockingError);
    EXPECT_NE(std::find(r->messages.begin(), r->messages.end(), r->refusal), r->messages.end());
  }
}

}  // namespace
}  // namespace mv
