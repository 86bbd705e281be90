/*
 * Checks the msa-study command on a file holding two studies. SetUp writes two CSV tables and runs
 * msa-create twice, the second time with --append, so study 1 is the bias study and study 2 the
 * linearity study. Each test asks Study for one study number. Study runs msa-study, expects a
 * successful exit and parses standard output as JSON, whose figures, codes and text rows are then
 * compared. msa-info reads back the result msa-create stored, and a byte comparison shows that
 * msa-study leaves the file as it was. The last test uses its own inputs to check what msa-create
 * refuses or warns about.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "core/cp1251.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;

// A dataset with a bias study (the worked example: reference 10, ten values) and a linearity
// study (references 1..9, ten values each, a clear trend), made by msa-create.
class MsaStudyBiasLinearity : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ten values, the fewest the last test shows msa-create accepting. Their deviations from 10
    // sum to 0.07, so the mean is 10.007 and the bias is 0.007.
    test::WriteFileBytes(bias, "value\n10.01\n10.02\n9.99\n10.00\n10.01\n10.02\n10.00\n9.99\n10.01\n10.02\n");
    std::string table = "reference;value\n";
    const double rows[5][10] = {
        {1.30, 1.35, 1.29, 1.34, 1.31, 1.36, 1.28, 1.33, 1.32, 1.30},
        {3.10, 3.15, 3.08, 3.14, 3.12, 3.09, 3.16, 3.11, 3.13, 3.12},
        {5.03, 4.98, 5.05, 5.01, 4.99, 5.04, 5.02, 5.00, 5.03, 5.01},
        {6.82, 6.87, 6.83, 6.86, 6.81, 6.85, 6.84, 6.88, 6.83, 6.85},
        {8.70, 8.74, 8.69, 8.73, 8.71, 8.75, 8.68, 8.72, 8.71, 8.70},
    };
    // Written from the last part to the first: the study keeps its parts sorted by reference.
    for (int k = 4; k >= 0; --k) {
      // Reference 1 + 2k gives the parts 1, 3, 5, 7 and 9. std::to_string prints each value with
      // six decimals, e.g. "1.300000".
      for (double v : rows[k]) table += std::to_string(1 + 2 * k) + ";" + std::to_string(v) + "\n";
    }
    test::WriteFileBytes(line, table);
    CliRun made = Cli({"msa-create", msa, "--kind", "bias", "--from-csv", bias, "--reference", "10", "--tv",
                       "sigma:0.1", "--decimals", "3"});
    ASSERT_EQ(made.code, kExitOk) << made.err;
    made = Cli({"msa-create", msa, "--append", "--kind", "linearity", "--from-csv", line, "--tv", "sigma:0.2"});
    ASSERT_EQ(made.code, kExitOk) << made.err;
  }

  // Runs msa-study for study n with any extra options. On a failed run it returns a null JSON
  // instead of parsing empty output, so the test fails on its expectations rather than on a parse
  // exception.
  nlohmann::json Study(int n, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"msa-study", msa, "--study", std::to_string(n)};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, kExitOk) << run.err;
    return run.code == kExitOk ? nlohmann::json::parse(run.out) : nlohmann::json();
  }

  test::FakePlatform platform;
  test::TempFolder folder;
  // These paths are built from folder, so they must stay declared after it, because members are
  // initialised in declaration order.
  const std::string bias = folder.Path("bias.csv");
  const std::string line = folder.Path("line.csv");
  const std::string msa = folder.Path("s.msa");
};

TEST_F(MsaStudyBiasLinearity, BiasFiguresVerdictAndRows) {
  const nlohmann::json j = Study(1);
  EXPECT_EQ(j["study"]["kindWord"], "Bias");
  EXPECT_EQ(j["study"]["tvApproach"]["mode"], 1);
  EXPECT_DOUBLE_EQ(j["study"]["tvApproach"]["usedTV"].get<double>(), 0.1);
  EXPECT_EQ(j["computed"], true);
  EXPECT_EQ(j["code"], 4);
  EXPECT_EQ(j["class"], 2);
  EXPECT_EQ(j["shortText"], "Условно приемлемо");
  const nlohmann::json& r = j["results"];
  EXPECT_NEAR(r["sigmaR"].get<double>(), 0.011595, 1e-6);
  EXPECT_NEAR(r["ciLow"].get<double>(), -0.001295, 1e-6);
  // pctEV is sigmaR against the used TV: 0.011595 / 0.1 × 100 = 11.595, which row 7 shows rounded
  // as 11.6%.
  EXPECT_NEAR(r["pctEV"].get<double>(), 11.595, 1e-3);
  EXPECT_EQ(r["evClass"], 2);
  EXPECT_EQ(r["ciVerdict"], 1);
  // The interval is centred on the bias 0.007: (−0.001295 + 0.015295) / 2 = 0.007.
  EXPECT_EQ(r["intervalText"], "Приемлемо - включает 0  ( -0.001295 .. 0.015295 )");
  ASSERT_EQ(j["rows"].size(), 11u);
  EXPECT_EQ(j["rows"][7]["value"], "Условно приемлемо  (11.6%)");
  // msa-create stored what it computed.
  const CliRun info = Cli({"msa-info", msa});
  const nlohmann::json stored = nlohmann::json::parse(info.out)["studies"][0]["result"];
  EXPECT_EQ(stored["code"], 4);
}

TEST_F(MsaStudyBiasLinearity, LinearityFiguresPartsAndTrace) {
  const nlohmann::json j = Study(2);
  EXPECT_EQ(j["computed"], true);
  EXPECT_EQ(j["code"], 5);
  EXPECT_EQ(j["longText"], "Измерительная система имеет проблему линейности. Сходимость условно приемлема (14.8%)");
  const nlohmann::json& r = j["results"];
  EXPECT_NEAR(r["rSquared"].get<double>(), 0.992623, 1e-6);
  EXPECT_NEAR(r["tSlope"].get<double>(), 50.1989, 1e-4);
  // The smallest single bias: 8.68, the lowest value of the part with reference 9, minus 9 gives
  // −0.32.
  EXPECT_NEAR(r["minBiasAll"].get<double>(), -0.32, 1e-9);
  EXPECT_EQ(r["equation"], "Y=-0.0743X+0.3737");
  ASSERT_EQ(r["parts"].size(), 5u);
  EXPECT_EQ(r["parts"][0]["reference"], 1);  // sorted on creation
  EXPECT_NEAR(r["parts"][2]["bandLow"].get<double>(), -0.006217, 1e-6);
  EXPECT_EQ(r["flags"].get<int>() & 0x3F, 1 | 4);  // computed, acceptable under GOST only
  EXPECT_EQ(j["rows"][0]["value"], "Y=-0.0743X+0.3737");
}

TEST_F(MsaStudyBiasLinearity, ReportsInBothLanguages) {
  const std::string dir = folder.Path("reports/new");
  const nlohmann::json ru = Study(2, {"--report", dir});
  const std::string document = ru["report"];
  ASSERT_TRUE(std::filesystem::exists(document));
  // The Russian report is written in CP1251, so it is converted to UTF-8 before searching. The
  // English one is searched as raw bytes.
  EXPECT_NE(Cp1251ToUtf8(test::ReadFileBytes(document)).find("Гипотеза \"Наклон=0\""), std::string::npos);
  const nlohmann::json en = Study(2, {"--report", dir, "--lang", "en"});
  EXPECT_NE(test::ReadFileBytes(en["report"]).find("Hypothesis \"Slope=0\""), std::string::npos);
  // The file itself is not changed by computing.
  const std::string before = test::ReadFileBytes(msa);
  // Computing study 1 again, without --report, must not rewrite the file.
  Study(1);
  EXPECT_EQ(test::ReadFileBytes(msa), before);
}

// msa-create refuses a bias study its editor would refuse (fewer than 10 values) and writes
// nothing; the TV-approach warning goes to stderr and the study is stored with its code.
TEST_F(MsaStudyBiasLinearity, CreationRefusesWhatTheEditorRefuses) {
  const std::string out = folder.Path("few.msa");
  // Only three values, so msa-create exits with code 2, prints the editor's message and creates no
  // file.
  test::WriteFileBytes(bias, "value\n10.01\n10.02\n9.99\n");
  const CliRun few = Cli({"msa-create", out, "--kind", "bias", "--from-csv", bias, "--reference", "10"});
  EXPECT_EQ(few.code, 2);
  EXPECT_EQ(few.err, "msa-create: Количество измерений должно быть не менее 10\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  // Restores the ten values so that only the tolerance approach differs.
  test::WriteFileBytes(bias, "value\n10.01\n10.02\n9.99\n10.00\n10.01\n10.02\n10.00\n9.99\n10.01\n10.02\n");
  const CliRun noTolerance =
      Cli({"msa-create", out, "--kind", "bias", "--from-csv", bias, "--reference", "10", "--tv", "tolerance"});
  EXPECT_EQ(noTolerance.code, kExitOk) << noTolerance.err;
  // The run succeeds yet warns that the tolerance approach needs a two-sided tolerance, which this
  // study lacks.
  EXPECT_NE(noTolerance.err.find("требует наличия двустороннего допуска"), std::string::npos) << noTolerance.err;
  const CliRun run = Cli({"msa-study", out, "--study", "1"});
  const nlohmann::json stored = nlohmann::json::parse(run.out);
  EXPECT_EQ(stored["code"], 6);  // no tolerance for the approach: never "acceptable"
  EXPECT_EQ(stored["results"]["evJudged"], false);
}

}  // namespace
}  // namespace mv::cli
