/*
 * Checks the correlation command against a sample dataset that SetUp writes before each test. Each
 * test runs the command through Cli, which gives the exit code, stdout and stderr. A successful
 * run prints JSON, and the tests read it field by field. PairOf finds one ordered pair by the
 * dataset positions of its two parameters. The cases cover the per-value and per-sample-mean
 * modes, refused arguments with their exit codes and messages, the CP1251 HTML report, the scatter
 * diagram when pictures are built in, and sums too large for a double.
 */
#include "cli/correlation_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "analysis/correlation.h"
#include "analysis/data_set.h"
#include "cli/cli.h"
#include "core/cp1251.h"
#include "cli_run.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv::cli {
namespace {

using nlohmann::json;
using test::Cli;
using test::CliRun;

// The sample dataset: "Диаметр" (1) holds 9.97, 9.99, 10.01, 10.03, 10.05 in each of the three
// samples of block 1, "Длина" (3) is 50.1, 50.2, 50.3 in samples 1, 2, 3 (the same in every
// point of a sample); "Брак" (2) is alternative; block 2 holds alternative data.
class CorrelationCommand : public ::testing::Test {
 protected:
  // The ASSERT ends the test if the dataset cannot be written, so no case runs against a missing
  // file.
  void SetUp() override { ASSERT_TRUE(test::WriteSampleDataset(m_file)); }
  // The pair (i, j) of the output by dataset positions.
  static json PairOf(const json& j, int x, int y) {
    // A plain search over "pairs". i and j are dataset positions, not indexes into "parameters",
    // and (1,3) and (3,1) are separate entries.
    for (const json& p : j["pairs"]) {
      if (p["i"] == x && p["j"] == y) return p;
    }
    // A missing pair records a non-fatal failure that names it and returns a null json.
    ADD_FAILURE() << "no pair " << x << "," << y;
    return {};
  }
  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  // This works only because m_dir is declared, and so constructed, before m_file.
  std::string m_file = m_dir.Path("shaft.mvl");
};

TEST_F(CorrelationCommand, ByIndividualValues) {
  const CliRun run = Cli({"correlation", m_file});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["mode"], "values");
  EXPECT_EQ(j["title"], "Корреляция между параметрами (по индивидуальным значениям)");
  EXPECT_EQ(j["selection"]["blocks"], json({1}));
  // 15 rows means 5 points in each of the 3 samples of block 1. Block 2 holds alternative data and
  // is not selected by default.
  EXPECT_EQ(j["rows"], json({{"all", 15}, {"active", 15}, {"inactive", 0}, {"filtered", 0}}));
  EXPECT_EQ(j["critical"], json({{"value", 0.514}, {"automatic", true}, {"text", "0.514  (авто)"}}));
  ASSERT_EQ(j["parameters"].size(), 2u);  // the alternative parameter takes no part
  EXPECT_EQ(j["parameters"][0]["position"], 1);
  EXPECT_EQ(j["parameters"][1]["name"], "Длина");
  EXPECT_EQ(j["parameters"][0]["normalityCell"], " НД");  // fewer than 20 values
  EXPECT_EQ(j["parameters"][0]["boxPlot"]["median"], 10.01);
  // Within every sample the length does not move while the diameter does: no correlation, a
  // flat line, and so no line with the axes swapped.
  const json forward = PairOf(j, 1, 3);
  // All 15 active rows take part in the pair.
  EXPECT_EQ(forward["n"], 15);
  EXPECT_TRUE(forward["computed"]);
  EXPECT_NEAR(forward["r"].get<double>(), 0, 1e-12);
  EXPECT_EQ(forward["significance"], 1);
  // The intercept is the mean length: each of 50.1, 50.2 and 50.3 appears five times, so
  // (50.1+50.2+50.3)/3 = 50.2. The slope is 0.
  EXPECT_EQ(forward["pairLine"], "0.000   (несущественная корреляционная связь) / Y = 0.000X + 50.200");
  EXPECT_EQ(forward["pointsLine"], "15");
  const json backward = PairOf(j, 3, 1);
  // With no line, the slope is null and pairLine keeps only the r part.
  EXPECT_FALSE(backward["line"]);
  EXPECT_EQ(backward["slope"], nullptr);
  EXPECT_EQ(backward["pairLine"], "0.000   (несущественная корреляционная связь)");
  // The diagonal cell has a null r and empty text. [0][1] is parameter 1 against parameter 3, in
  // the order of "parameters".
  EXPECT_EQ(j["matrix"][0][0], json({{"r", nullptr}, {"text", ""}}));
  EXPECT_EQ(j["matrix"][0][1]["text"], "0.000");
}

TEST_F(CorrelationCommand, BySampleMeansWithAManualCriticalValue) {
  // The critical value "0,5" has a decimal comma and is read as 0.5. --params mixes a name and a
  // position.
  const CliRun run = Cli({"correlation", m_file, "--mode", "means", "--params", "Длина,1", "--critical", "0,5"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["title"], "Корреляция между параметрами");
  EXPECT_EQ(j["critical"], json({{"value", 0.5}, {"automatic", false}, {"text", "0.5"}}));
  // In means mode there is one row per sample, so 3 rows.
  EXPECT_EQ(j["rows"]["all"], 3);
  EXPECT_EQ(j["parameters"][0]["position"], 3);  // in the order asked for
  // Means mode reports no box plot.
  EXPECT_FALSE(j["parameters"][0].contains("boxPlot"));
  // Every sample's mean diameter is 10.01: no r, no line of the length on it, a flat one the
  // other way round.
  const json lengthOnDiameter = PairOf(j, 1, 3);
  EXPECT_FALSE(lengthOnDiameter["computed"]);
  EXPECT_FALSE(lengthOnDiameter["line"]);
  // Three points are reported as too few to compute the correlation.
  EXPECT_EQ(lengthOnDiameter["pointsLine"], "3 - недостаточно для расчета корреляции");
  // The intercept is the common mean diameter: (9.97+9.99+10.01+10.03+10.05)/5 = 50.05/5 = 10.01.
  EXPECT_EQ(PairOf(j, 3, 1)["pairLine"], "Не рассчитано из-за недостатка данных / Y = 0.000X + 10.010");
  // A pair that was not computed shows "НД" with a null r, where values mode showed "0.000".
  EXPECT_EQ(j["matrix"][0][1], json({{"r", nullptr}, {"text", "НД"}}));
}

TEST_F(CorrelationCommand, RefusedInput) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string message;
  } kCases[] = {
      {{"--params", "1"}, kExitFailed, std::string(kTooFewCorrParameters)},
      {{"--params", "1,Брак"}, kExitFailed, "parameter 'Брак' is not a quantitative parameter (or is a tag)"},
      {{"--params", "1,9"}, kExitFailed, "has no parameter '9'"},
      {{"--critical", "0.95"}, kExitFailed, std::string(kBadCriticalValue)},
      {{"--critical", "0.05"}, kExitFailed, std::string(kBadCriticalValue)},
      {{"--critical", "much"}, kExitUsage, "--critical expects a number (0.1..0.9), got 'much'"},
      {{"--mode", "pairs"}, kExitUsage, "--mode expects values or means, got 'pairs'"},
      {{"--params", "1,,3"}, kExitUsage, "--params expects parameter positions or names"},
      {{"--block", "7"}, kExitFailed, "has no block 7"},
      {{"--blocks", "1,2"}, kExitFailed, "block 2 holds Attr data"},
      {{"--samples", "1-2"}, kExitUsage, "--samples needs one block: --block N"},
      {{"--block", "1", "--samples", "2-9"}, kExitFailed, "--samples 2-9: block 1 has 3 samples"},
      {{"--block", "1", "--samples", "2-2", "--mode", "means"}, kExitFailed,
       "Недостаточно активных точек (1) для расчета корреляции"},
      {{"--diagram", "1,3"}, kExitUsage, "--diagram needs --report OUT.htm"},
      {{"--report", m_dir.Path("r.htm"), "--lang", "de"}, kExitUsage, "--lang expects ru or en, got 'de'"},
      {{"--report", m_dir.Path("r.htm"), "--diagram", "1"}, kExitUsage, "--diagram expects two parameters"},
      // A report that cannot be written says why, as the system tells it.
      {{"--report", m_dir.Path("none/r.htm")}, kExitFailed,
       "correlation: Сбой при записи в файл: " + m_dir.Path("none/r.htm") + ": (каталог не найден (#3))\n"},
#ifdef MV_HAVE_PICTURE
      {{"--report", m_dir.Path("r.htm"), "--diagram", "1,Брак"}, kExitFailed, "'Брак' is not one of the matrix's"},
      {{"--report", m_dir.Path("r.htm"), "--diagram", "3,Длина"}, kExitFailed, "two different parameters"},
#endif
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args{"correlation", m_file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The first and last argument of a case are enough to tell which case failed.
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, c.code);
    // A refusal prints nothing on stdout. stderr starts with the command name and must contain the
    // case's message as a substring.
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.err.starts_with("correlation: ")) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // For a missing dataset file only the exit code and the empty stdout are checked, not the
  // message.
  const CliRun missing = Cli({"correlation", m_dir.Path("none.mvl")});
  EXPECT_EQ(missing.code, kExitFailed);
  EXPECT_TRUE(missing.out.empty());
}

TEST_F(CorrelationCommand, WritesTheReport) {
  const std::string report = m_dir.Path("rep.htm");
  const CliRun run = Cli({"correlation", m_file, "--report", report, "--lang", "en"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  // Without --diagram the report names no picture.
  EXPECT_EQ(j["report"], json({{"file", report}, {"language", "en"}, {"picture", nullptr}}));
  // The report is written in CP1251, so it is converted to UTF-8 before the searches.
  const std::string html = Cp1251ToUtf8(test::ReadFileBytes(report));
  EXPECT_NE(html.find("<title>Correlation Report</title>\r\n"), std::string::npos);
  // These searches match the exact indentation and CRLF line endings.
  EXPECT_NE(html.find("    <td>Number of points</td>\r\n    <td>15</td>\r\n"), std::string::npos);
  // Parameter names stay as the user typed them, even in an English report.
  EXPECT_NE(html.find("    <td>1. Диаметр</td>\r\n"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  // No diagram file is left beside a report that asked for none.
  EXPECT_FALSE(std::filesystem::exists(m_dir.Path("diagram.bmp")));
}

#ifdef MV_HAVE_PICTURE
TEST_F(CorrelationCommand, ReportWithTheScatterDiagram) {
  const std::string report = m_dir.Path("rep.htm");
  const CliRun run = Cli({"correlation", m_file, "--report", report, "--diagram", "Длина,1"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  // The picture is written as diagram.bmp in the report's folder.
  EXPECT_EQ(j["report"]["picture"], m_dir.Path("diagram.bmp"));
  const std::string bmp = test::ReadFileBytes(m_dir.Path("diagram.bmp"));
  // A BMP needs at least 54 bytes of headers (14 for the file and 40 for the info) and starts with
  // the "BM" signature.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  const std::string html = Cp1251ToUtf8(test::ReadFileBytes(report));
  // The report embeds the picture at 640 by 480 pixels.
  EXPECT_NE(html.find("<p align=\"center\"><img border=\"0\" src=\"diagram.bmp\" width=\"640px\" height=\"480px\"></p>"),
            std::string::npos);
  // The pair pictured (length across, diameter up) is emphasised in the matrix.
  EXPECT_NE(html.find("<b>0.000</b>"), std::string::npos);
}
#endif

// Values whose sums overflow a double give the message, never figures that are not numbers.
TEST_F(CorrelationCommand, ValuesBeyondTheSumsOfDoubles) {
  const std::string csv = m_dir.Path("huge.csv"), mvl = m_dir.Path("huge.mvl");
  std::string table = "sample;A;B\n";
  // Six samples, each with A = 1.7e308. Two of them already add to more than the largest double,
  // so any sum of A overflows.
  for (int s = 1; s <= 6; ++s) table += std::to_string(s) + ";1.7e308;" + std::to_string(s) + "\n";
  test::WriteFileBytes(csv, table);
  // The dataset is built through the create command from a semicolon-separated CSV.
  ASSERT_EQ(Cli({"create", mvl, "--from-csv", csv}).code, kExitOk);
  const CliRun run = Cli({"correlation", mvl});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_TRUE(run.out.empty());
  // The whole of stderr is compared, including the trailing newline, so no extra figure such as
  // NaN or inf can slip in.
  EXPECT_EQ(run.err, "correlation: " + std::string(kValuesTooLarge) + "\n");
}

}  // namespace
}  // namespace mv::cli
