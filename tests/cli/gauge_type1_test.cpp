/*
 * Runs the gauge-type1 command end to end on a measurements file that SetUp builds before each
 * test. SetUp writes a semicolon table with 25 readings in block "Эталон" and one reading in block
 * "Один". The create command then turns it into the file, with a two-sided tolerance only on
 * Диаметр. Each test calls Cli and checks the exit code, standard error, or the JSON the command
 * prints on standard output.
 */
#include "cli/gauge_type1_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_run.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::cli {
namespace {

using nlohmann::json;
using test::Cli;
using test::CliRun;

// 25 readings of a 10.000 mm reference part, the figures of which the analysis tests check
// against an independent computation; a second block holds one reading.
const std::vector<std::string> kReadings = {"10.002", "10.004", "9.999",  "10.001", "10.003", "10.000", "10.002",
                                            "10.005", "9.998",  "10.001", "10.003", "10.002", "10.000", "10.004",
                                            "10.001", "9.999",  "10.002", "10.003", "10.001", "10.000", "10.002",
                                            "10.004", "10.001", "10.003", "10.000"};

class GaugeType1Command : public ::testing::Test {
 protected:
  void SetUp() override {
    // The header names the block column and two parameters. Длина never gets a tolerance, and the
    // refusal for a missing two-sided tolerance relies on that.
    std::string table = "block;Диаметр;Длина\n";
    for (const std::string& r : kReadings) table += "Эталон;" + r + ";50\n";
    table += "Один;10.001;50\n";
    const std::string csv = m_dir.Path("readings.csv");
    test::WriteFileBytes(csv, table);
    // The tolerance string reads as lower:upper:nominal, which the first test's tolerance object
    // shows as lsl 9.9, usl 10.1, nominal 10.
    const CliRun made = Cli({"create", m_file, "--from-csv", csv, "--sample-size", "5", "--tolerance",
                             "Диаметр=9.9:10.1:10", "--decimals", "Диаметр=3", "--unit", "Диаметр=мм"});
    ASSERT_EQ(made.code, kExitOk) << made.err;
  }
  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  // This member is initialised from m_dir, so it must stay declared after m_dir, because members
  // are initialised in declaration order.
  std::string m_file = m_dir.Path("gauge.mvl");
};

TEST_F(GaugeType1Command, EveryFigureTheVerdictAndTheRunChart) {
  const CliRun run = Cli({"gauge-type1", m_file, "--param", "Диаметр", "--block", "Эталон", "--reference", "10"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["parameter"]["tolerance"], json({{"lsl", 9.9}, {"usl", 10.1}, {"nominal", 10.0}}));
  EXPECT_EQ(j["block"], json({{"position", 1}, {"name", "Эталон"}}));
  EXPECT_EQ(j["k"], 20);
  EXPECT_EQ(j["l"], 6);
  EXPECT_EQ(j["count"], 25);
  EXPECT_EQ(j["fewValues"], false);
  EXPECT_NEAR(j["toleranceWidth"].get<double>(), 0.2, 1e-12);
  // The readings differ from 10 by +40 thousandths in total, so the bias is 0.040 / 25 = 0.0016.
  EXPECT_NEAR(j["bias"].get<double>(), 0.0016, 1e-12);
  // The defaults are K = 20 and L = 6. The expected values fit Cg = (K/100·T)/(L·s) and Cgk =
  // (K/200·T − |bias|)/(L/2·s) with s ≈ 0.00178: 0.04/(6s) ≈ 3.746 and (0.02 − 0.0016)/(3s) ≈
  // 3.447.
  EXPECT_NEAR(j["cg"].get<double>(), 3.74634324632678, 1e-9);
  EXPECT_NEAR(j["cgk"].get<double>(), 3.44663578662063, 1e-9);
  EXPECT_NEAR(j["minimumTolerance"].get<double>(), 0.0870025703760082, 1e-12);
  // 25 readings give n − 1 = 24 degrees of freedom, and 2.0639 is the two-sided 5% t quantile for
  // 24.
  EXPECT_EQ(j["biasTest"]["degreesOfFreedom"], 24);
  EXPECT_EQ(j["biasTest"]["significant"], true);
  EXPECT_NEAR(j["biasTest"]["tCritical"].get<double>(), 2.06389856162803, 1e-9);
  EXPECT_EQ(j["capable"], true);
  // The verdict rounds to two decimals, so 3.746 becomes 3.75 and 3.4466 becomes 3.45.
  EXPECT_EQ(j["verdict"], "Средство измерений пригодно: Cg = 3.75 ≥ 1.33, Cgk = 3.45 ≥ 1.33");
  EXPECT_EQ(j["warning"], "");
  const json& chart = j["runChart"];
  EXPECT_EQ(chart["reference"], 10.0);
  // Both limits lie 0.02 from the reference of 10, a tenth of the 0.2 tolerance width.
  EXPECT_NEAR(chart["lower"].get<double>(), 9.98, 1e-12);
  EXPECT_NEAR(chart["upper"].get<double>(), 10.02, 1e-12);
  ASSERT_EQ(chart["values"].size(), kReadings.size());
  EXPECT_EQ(chart["values"][7], 10.005);
  EXPECT_FALSE(j.contains("report"));
}

TEST_F(GaugeType1Command, OtherConventionsEnglishAndTheReport) {
  // The report's file name carries this frozen time, as the expected path below shows.
  m_fake.clock.Freeze(test::At(2024, 3, 5, 9, 15));
  const std::string folder = m_dir.Path("reports");
  const CliRun run = Cli({"gauge-type1", m_file, "--param", "1", "--block", "1", "--reference", "10", "--k", "15",
                          "--l", "4", "--report", folder, "--lang", "en"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  // With K = 15 and L = 4 the same s gives 0.03/(4s) ≈ 4.215 and (0.015 − 0.0016)/(2s) ≈ 3.765,
  // which the verdict rounds to 4.21 and 3.77.
  EXPECT_NEAR(j["cg"].get<double>(), 4.21463615211762, 1e-9);
  EXPECT_NEAR(j["cgk"].get<double>(), 3.76507496255841, 1e-9);
  EXPECT_EQ(j["verdict"], "The gauge is capable: Cg = 4.21 ≥ 1.33, Cgk = 3.77 ≥ 1.33");
  const std::string document = folder + "/rep_type1_20240305_0915.htm";
  EXPECT_EQ(j["report"], document);
  const std::string html = test::ReadFileBytes(document);
  EXPECT_NE(html.find("Type 1 Gauge Study"), std::string::npos);
  EXPECT_NE(html.find("<b>The gauge is capable: Cg = 4.21"), std::string::npos);
}

// The Длина case fails because SetUp gave Длина no tolerance. The Один case fails because that
// block holds a single reading, below the two the analysis needs.
TEST_F(GaugeType1Command, Refusals) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } kCases[] = {
      {{"--param", "1", "--block", "1"},
       "gauge-type1: expected FILE.mvl --param NAME|POSITION --block N --reference X\n"},
      {{"--param", "1", "--block", "1", "--reference", "ten"}, "gauge-type1: --reference expects a number, got 'ten'\n"},
      {{"--param", "1", "--block", "1", "--reference", "10", "--k", "0"},
       "gauge-type1: --k expects a percentage of the tolerance (0 < K <= 100), got '0'\n"},
      {{"--param", "1", "--block", "1", "--reference", "10", "--l", "-1"},
       "gauge-type1: --l expects a number of standard deviations above 0, got '-1'\n"},
      {{"--param", "Ширина", "--block", "1", "--reference", "10"}, ""},
      {{"--param", "1", "--block", "Третий", "--reference", "10"}, ""},
      {{"--param", "Длина", "--block", "1", "--reference", "50"},
       "gauge-type1: Для исследования средства измерений типа 1 у параметра должен быть задан двусторонний "
       "допуск\n"},
      {{"--param", "1", "--block", "Один", "--reference", "10"},
       "gauge-type1: Для расчета необходимо не менее 2 измерений\n"},
  };
  // Each case runs on the same file from SetUp. An empty expected error checks only the
  // "gauge-type1: " prefix, as for the unknown parameter and block names.
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"gauge-type1", m_file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.back());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_EQ(run.out, "");
    if (!c.error.empty()) {
      EXPECT_EQ(run.err, c.error);
    }
    EXPECT_TRUE(run.err.starts_with("gauge-type1: ")) << run.err;
  }
}

}  // namespace
}  // namespace mv::cli
