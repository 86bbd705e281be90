/*
 * Checks msa-study on calibre and attribute studies that each test first creates with msa-create.
 * SetUp only writes the two CSV tables. Each test passes one of them, possibly rewritten, to
 * Create with its own options. Create appends to the study file when it already exists, so the
 * first call makes the file. Study runs msa-study for a study number and parses standard output as
 * JSON without checking the exit code first, so a failed run ends the test with a parse exception
 * after the failed exit check.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;

// A calibre study of the lower limit (the worked side) and a hypothesis test of 20 parts made
// with msa-create, then computed with msa-study.
class MsaStudyCalibreAttribute : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string calibre = "side;reference;accepts;trials\n";
    // Accept counts out of 20 trials at references −0.070 up to −0.035 in steps of 0.005. The
    // first count is 0, which the next test's check demands for the lower limit. The 10-of-20
    // midpoint falls between 8 accepts at −0.055 and 12 at −0.050, i.e. at −0.0525, the x50 the
    // first test expects.
    const int accepts[] = {0, 2, 5, 8, 12, 15, 18, 20};
    for (int i = 0; i < 8; ++i) {
      calibre += "LSL;" + std::to_string(-0.070 + 0.005 * i) + ";" + std::to_string(accepts[i]) + ";20\n";
    }
    test::WriteFileBytes(calibreCsv, calibre);
    std::string attribute = "part;A1;B1;ref\n";
    for (int p = 1; p <= 20; ++p) {
      // Parts 10 to 20 have reference 1 and parts 1 to 9 have reference 0. B1 always matches the
      // reference, while A1 disagrees on part 9 (1 instead of 0) and on parts 10 and 11 (0 instead
      // of 1).
      const int ref = p >= 10 ? 1 : 0;
      const int a = p == 9 ? 1 : (p == 10 || p == 11) ? 0 : ref;
      attribute += std::to_string(p) + ";" + std::to_string(a) + ";" + std::to_string(ref) + ";" + std::to_string(ref) + "\n";
    }
    test::WriteFileBytes(attributeCsv, attribute);
  }

  CliRun Create(const std::string& csv, std::vector<std::string> extra) {
    std::vector<std::string> args = {"msa-create", msa};
    // --append is added only when the file exists, so the first Create in a test makes the file
    // and later ones add studies.
    if (std::filesystem::exists(msa)) args.push_back("--append");
    for (const std::string& a : extra) args.push_back(a);
    args.push_back("--from-csv");
    args.push_back(csv);
    return Cli(args);
  }

  nlohmann::json Study(int n, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"msa-study", msa, "--study", std::to_string(n)};
    for (const std::string& a : extra) args.push_back(a);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    return nlohmann::json::parse(run.out);
  }

  test::FakePlatform platform;
  test::TempFolder folder;
  const std::string calibreCsv = folder.Path("calibre.csv");
  const std::string attributeCsv = folder.Path("attribute.csv");
  const std::string msa = folder.Path("s.msa");
};

TEST_F(MsaStudyCalibreAttribute, CalibreFiguresVerdictAndRows) {
  const CliRun made = Create(calibreCsv, {"--kind", "calibre", "--lsl", "-0.05"});
  ASSERT_EQ(made.code, kExitOk) << made.err;
  const nlohmann::json j = Study(1);
  EXPECT_EQ(j["computed"], true);
  EXPECT_EQ(j["code"], 3);
  EXPECT_EQ(j["longText"], "Калибр пригоден");
  const nlohmann::json& side = j["results"]["sides"][0];
  EXPECT_EQ(side["sideCode"], "LSL");
  EXPECT_NEAR(side["x50"].get<double>(), -0.0525, 1e-9);
  EXPECT_NEAR(side["repeatability"].get<double>(), 0.0466914, 5e-8);
  EXPECT_NEAR(side["zeroBiasLimit"].get<double>(), 0.0031221, 5e-8);
  // The first part has 0 accepts, yet the expected pAccept is 0.025, not 0.
  EXPECT_NEAR(side["parts"][0]["pAccept"].get<double>(), 0.025, 1e-15);
  EXPECT_EQ(side["significant"], false);
  bool row = false;
  // The row is searched for among all rows, so the test does not fix its position.
  for (const auto& r : j["rows"]) row = row || r["value"] == "Несущественно (t=1.676<2.093)";
  EXPECT_TRUE(row);
}

// An error of the check before computing stops msa-create: nothing is written.
TEST_F(MsaStudyCalibreAttribute, CalibreCheckErrorWritesNothing) {
  // The first lower-limit row has 3 accepts instead of 0, so the check fails and msa-create exits
  // with kExitFailed.
  std::string bad = "side;reference;accepts;trials\nLSL;1;3;20\nLSL;2;20;20\n";
  test::WriteFileBytes(calibreCsv, bad);
  const CliRun made = Create(calibreCsv, {"--kind", "calibre", "--lsl", "1.5"});
  EXPECT_EQ(made.code, kExitFailed);
  EXPECT_NE(made.err.find("Для нижнего предела калибра в первом измерении должно быть 0 принятий"), std::string::npos)
      << made.err;
  EXPECT_FALSE(std::filesystem::exists(msa));
}

TEST_F(MsaStudyCalibreAttribute, AttributeStudyWithReport) {
  const CliRun made = Create(attributeCsv, {"--kind", "attribute", "--operators", "Иванов,Петров"});
  ASSERT_EQ(made.code, kExitOk) << made.err;
  // The part-count warning goes to stderr; the study is stored with its code.
  EXPECT_NE(made.err.find("Количество образцов (20) менее рекомендуемого (50)"), std::string::npos) << made.err;
  const std::string reports = folder.Path("reports/new");
  const nlohmann::json j = Study(1, {"--report", reports, "--lang", "en"});
  EXPECT_EQ(j["code"], 5);
  // The verdict texts stay Russian under --lang en. The language shows only in the report, whose
  // headings are checked in English below.
  EXPECT_EQ(j["longText"], "Измерительная система неприемлема");
  const nlohmann::json& r = j["results"];
  EXPECT_EQ(r["effectivenessEqual"], 0);
  // Operator A against the reference: 17 of 20 agree (0.85) and the chance agreement is (10·11 +
  // 10·9) / 400 = 0.5, so kappa = (0.85 − 0.5) / 0.5 = 0.70.
  EXPECT_NEAR(r["operators"][0]["crossTabs"][0]["kappa"].get<double>(), 0.70, 1e-12);
  EXPECT_EQ(r["operators"][0]["crossTabs"][0]["against"], "REF");
  // Of the 9 parts with reference 0, A rates only part 9 as 1, which gives 100 / 9 %.
  EXPECT_NEAR(r["operators"][0]["missRate"].get<double>(), 100.0 / 9, 1e-9);
  EXPECT_NEAR(r["operators"][0]["standardAgreement"]["lower"].get<double>(), 62.107317, 1e-5);
  EXPECT_EQ(r["operators"][1]["name"], "Петров");
  EXPECT_EQ(j["rows"][3]["value"], "Нет");
  ASSERT_TRUE(j.contains("report"));
  const std::string doc = test::ReadFileBytes(j["report"].get<std::string>());
  EXPECT_NE(doc.find("Kappa Summary"), std::string::npos);
  EXPECT_NE(doc.find("Study Effectiveness Table"), std::string::npos);
}

TEST_F(MsaStudyCalibreAttribute, AttributeBelowTwentyPartsIsNotComputed) {
  std::string few = "part;A1;B1;ref\n";
  // Nineteen parts, one below the 20 the message names. Creation still succeeds, but msa-study
  // reports nothing computed.
  for (int p = 1; p <= 19; ++p) few += std::to_string(p) + ";1;1;1\n";
  test::WriteFileBytes(attributeCsv, few);
  const CliRun made = Create(attributeCsv, {"--kind", "attribute"});
  ASSERT_EQ(made.code, kExitOk) << made.err;
  const nlohmann::json j = Study(1);
  EXPECT_EQ(j["computed"], false);
  EXPECT_EQ(j["code"], 1);
  EXPECT_EQ(j["messages"][0], "Количество образцов недостаточно для анализа (менее 20)");
  const CliRun info = Cli({"msa-info", msa});
  // msa-create stored the same code 1.
  EXPECT_EQ(nlohmann::json::parse(info.out)["studies"][0]["result"]["code"], 1) << info.out;
}

}  // namespace
}  // namespace mv::cli
