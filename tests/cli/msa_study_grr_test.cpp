/*
 * Checks msa-study on a GRR study that each test makes with msa-create from the table SetUp
 * writes. Create always passes the same kind, method, decimals, factors, detail and parameter
 * options, then adds the test's own, such as a tolerance approach or a standard. Study computes
 * study 1 with any extra options and parses standard output as JSON. The tests compare figures and
 * verdict texts, the code msa-create stored, reports in both languages, and the refusal of a bad
 * study number or report folder.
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

// The published GRR example made by msa-create: 2 operators, 5 parts, 2 trials, decimals 1.
class MsaStudyGrr : public ::testing::Test {
 protected:
  void SetUp() override {
    // One row per operator and trial and one column per part: A and B each measure P1 to P5 twice.
    test::WriteFileBytes(csv, "operator;trial;P1;P2;P3;P4;P5\n"
                              "A;1;10.0;10.2;9.8;10.1;9.9\nA;2;10.1;10.2;9.9;10.0;9.9\n"
                              "B;1;10.1;10.3;9.9;10.2;10.0\nB;2;10.2;10.2;9.8;10.2;10.1\n");
  }
  CliRun Create(std::vector<std::string> extra) {
    std::vector<std::string> args = {"msa-create", msa, "--kind", "grr", "--from-csv", csv, "--method", "average",
                                     "--decimals", "1", "--factors", "--detail", "Вал", "--parameter", "D"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Cli(args);
  }
  nlohmann::json Study(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"msa-study", msa, "--study", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    return nlohmann::json::parse(run.out);
  }

  test::FakePlatform platform;
  test::TempFolder folder;
  const std::string csv = folder.Path("grr.csv");
  const std::string msa = folder.Path("s.msa");
};

TEST_F(MsaStudyGrr, PrintsEveryFigureVerdictAndRow) {
  ASSERT_EQ(Create({}).code, kExitOk);
  const nlohmann::json j = Study();
  EXPECT_TRUE(j["computed"]);
  EXPECT_EQ(j["code"], 5);
  EXPECT_EQ(j["class"], 3);
  EXPECT_EQ(j["shortText"], "GRR=49.3%[TV] - нуждается в улучшении");
  EXPECT_EQ(j["codedText"], "Нуждается в улучшении (GRR > 30%)");
  EXPECT_EQ(j["hint"], "Первоочередное внимание следует уделить различиям между контролерами (AV > EV)");
  const nlohmann::json& r = j["results"];
  // Mean of the ten trial ranges: A's are 0.1, 0, 0.1, 0.1, 0 (mean 0.06) and B's are 0.1, 0.1,
  // 0.1, 0, 0.1 (mean 0.08), giving 0.07.
  EXPECT_NEAR(r["avgRange"].get<double>(), 0.07, 1e-9);
  // The operator means, 100.1 / 10 = 10.01 for A and 101.0 / 10 = 10.10 for B, differ by 0.09.
  EXPECT_NEAR(r["xDiff"].get<double>(), 0.09, 1e-9);
  EXPECT_NEAR(r["ev"].get<double>(), 0.060338, 5e-7);
  EXPECT_NEAR(r["pctGRR"].get<double>(), 49.28, 0.005);
  EXPECT_EQ(r["ndcInt"], 2);
  EXPECT_EQ(r["fields"]["20"], "0.174");
  EXPECT_EQ(r["methods"][1]["msa"]["code"], 5);
  EXPECT_EQ(r["methods"][1]["gost"]["code"], 5);
  EXPECT_EQ(r["methods"][2]["msa"]["code"], 1);
  EXPECT_EQ(r["methods"][1]["sigma"].size(), 16u);
  EXPECT_EQ(r["operators"][1]["label"], "B - B");
  EXPECT_EQ(r["parts"].size(), 5u);
  EXPECT_NEAR(j["study"]["tvApproach"]["usedTV"].get<double>(), 0.173690, 5e-7);
  EXPECT_EQ(j["rows"][4]["name"], "Сходимость и воспроизводимость (GRR)");
  // 49.28 % of the used TV 0.17369 is about 0.0856, which this row prints as 0.086.
  EXPECT_EQ(j["rows"][4]["value"], "0.086");
  // No --report option was given, so there is no report key.
  EXPECT_FALSE(j.contains("report"));
}

// msa-create stores the computed code: the study list shows it without msa-study.
TEST_F(MsaStudyGrr, CreateStoresTheComputedCode) {
  const CliRun made = Create({});
  ASSERT_EQ(made.code, kExitOk) << made.err;
  const CliRun info = Cli({"msa-info", msa});
  ASSERT_EQ(info.code, kExitOk);
  const nlohmann::json j = nlohmann::json::parse(info.out);
  EXPECT_EQ(j["studies"][0]["result"]["code"], 5);
}

TEST_F(MsaStudyGrr, ToleranceApproachWithoutToleranceWarnsAndStoresCodeSix) {
  const CliRun made = Create({"--tv", "tolerance"});
  ASSERT_EQ(made.code, kExitOk) << made.err;
  // msa-create still stores the study but warns on stderr, and both the overall code and the first
  // method's code are 6.
  EXPECT_NE(made.err.find("двустороннего допуска"), std::string::npos) << made.err;
  const nlohmann::json j = Study();
  EXPECT_EQ(j["code"], 6);
  EXPECT_EQ(j["results"]["methods"][0]["msa"]["code"], 6);
}

TEST_F(MsaStudyGrr, WritesTheReportInEitherLanguage) {
  // A two-sided tolerance around the part values plus the gost standard, so the report holds the
  // tolerance-based sentence checked below.
  ASSERT_EQ(Create({"--tolerance", "9.7:10.3", "--standard", "gost"}).code,
            kExitOk);
  const std::string dir = folder.Path("reports/new");
  nlohmann::json j = Study({"--report", dir, "--lang", "en"});
  const std::string document = j["report"];
  ASSERT_TRUE(std::filesystem::exists(document)) << document;
  const std::string bytes = test::ReadFileBytes(document);
  EXPECT_NE(bytes.find("Data collection table"), std::string::npos);
  EXPECT_NE(bytes.find("Repeatability and reproducibility relative to the tolerance is "), std::string::npos);
  // Without --lang the report is Russian in CP1251, so its bytes are searched for the encoded
  // word.
  j = Study({"--report", dir});
  EXPECT_NE(test::ReadFileBytes(j["report"]).find("\xD2\xE0\xE1\xEB\xE8\xF6\xE0"), std::string::npos);  // "Таблица" in 1251
}

TEST_F(MsaStudyGrr, BadStudyNumberOrFolderFails) {
  ASSERT_EQ(Create({}).code, kExitOk);
  // Only one study exists, so study 2 fails with code 2 and prints no JSON.
  const CliRun missing = Cli({"msa-study", msa, "--study", "2"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.out, "");
  test::WriteFileBytes(folder.Path("file"), "x");
  // The report folder would lie under a regular file and cannot be made, so the run fails before
  // printing anything.
  const CliRun blocked = Cli({"msa-study", msa, "--study", "1", "--report", folder.Path("file/sub")});
  EXPECT_EQ(blocked.code, 2);
  EXPECT_EQ(blocked.out, "");
}

}  // namespace
}  // namespace mv::cli
