/*
 * Runs the capability and quality commands in-process and checks their JSON output against figures
 * worked out by hand from the sample dataset. For capability, the tests cover picking the
 * parameter by name or position, narrowing blocks and samples, the histogram bin count,
 * alternative parameters and the extended figures, which only add keys after the default ones.
 * They also cover refusing bad input with one line on stderr and the right exit code, and refusing
 * values so large that the statistics overflow. Quality turns a target nonconformity level and an
 * optional tolerance width into an index and a target sigma.
 */
#include "cli/capability_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli.h"
#include "spc/spc_file.h"
#include "cli_run.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv::cli {
namespace {

using nlohmann::json;

using test::Cli;
using test::CliRun;

// The sample dataset: "Диаметр" (9.9..10.1, nominal 10, 2 decimals) in block 1 holds three
// samples of 9.97, 9.99, 10.01, 10.03, 10.05; "Длина" (up to 50.5) 50.1, 50.2, 50.3 five times
// each; "Брак" is alternative and block 2 holds no samples.
class CapabilityCommand : public ::testing::Test {
 protected:
  // Each test starts from a fresh copy of the sample dataset in its own temporary folder.
  void SetUp() override { ASSERT_TRUE(test::WriteSampleDataset(m_file)); }
  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  std::string m_file = m_dir.Path("shaft.mvl");
};

TEST_F(CapabilityCommand, FiguresOfAQuantitativeParameter) {
  // The parameter is found by a lowercase version of its name.
  const CliRun run = Cli({"capability", m_file, "--param", "диаметр"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["parameter"]["position"], 1);
  EXPECT_EQ(j["parameter"]["tolerance"], json({{"lsl", 9.9}, {"usl", 10.1}, {"nominal", 10.0}}));
  // With no --block the selection holds block 1 only, since block 2 holds no quantitative samples.
  EXPECT_EQ(j["selection"], json({{"blocks", {1}}, {"firstSample", 1}, {"lastSample", 3}, {"individualValues", false}}));
  EXPECT_EQ(j["samplesUsed"], 3);
  EXPECT_EQ(j["valueCount"], 15);
  EXPECT_EQ(j["averageSampleSizeRounded"], 5);
  EXPECT_NEAR(j["meanOfSampleMeans"].get<double>(), 10.01, 1e-12);
  EXPECT_NEAR(j["grandMean"].get<double>(), 10.01, 1e-12);
  EXPECT_NEAR(j["averageRange"].get<double>(), 0.08, 1e-12);
  // R̄ over d2, and d2 = 2.326 for samples of 5: 0.08 / 2.326 ≈ 0.0344.
  EXPECT_NEAR(j["sigmaWithin"].get<double>(), 0.08 / 2.326, 1e-12);
  // Deviations ±0.04, ±0.02, 0 in each of 3 samples: 0.012 over 14 degrees of freedom.
  const double sigmaOverall = std::sqrt(0.012 / 14);
  EXPECT_NEAR(j["sigmaOverall"].get<double>(), sigmaOverall, 1e-12);
  const json& cap = j["capability"];
  // Cp is refused with status 4 because only 3 samples are used and 5 are needed.
  EXPECT_EQ(cap["cp"], json({{"value", nullptr},
                             {"status", 4},
                             {"statusText", "мало данных (для расчета необходимо не менее 5 выборок)"}}));
  EXPECT_EQ(cap["pp"]["status"], 1);
  // Pp = (10.1 - 9.9) / (6σ), with σ = sqrt(0.012/14) ≈ 0.0293, which gives 0.2 / 0.1757 ≈ 1.138
  // and prints as 1.14.
  EXPECT_NEAR(cap["pp"]["value"].get<double>(), 0.2 / (6 * sigmaOverall), 1e-12);
  EXPECT_EQ(cap["pp"]["statusText"], "1.14");
  EXPECT_TRUE(j["nonconformity"]["estimated"]);
  EXPECT_EQ(j["nonconformity"]["levelText"], "Неизвестно (для расчета необходимо нормальное распределение данных)");
  EXPECT_EQ(j["normality"]["enoughData"], false);
  EXPECT_EQ(j["normality"]["text"], "Неизвестно (для расчета необходимо не менее 20 значений)");
  EXPECT_EQ(j["boxPlot"]["median"], 10.01);
  const json& h = j["histogram"];
  // For 15 values 3.3 * log10(15) ≈ 3.88 rounds to 4, and adding 1 gives 5 bins.
  EXPECT_EQ(h["binCount"], 5);  // round(3.3 log10 15) + 1
  ASSERT_EQ(h["edges"].size(), 6u);
  EXPECT_NEAR(h["edges"][0].get<double>(), 9.97, 1e-12);
  EXPECT_NEAR(h["edges"][5].get<double>(), 10.05, 1e-12);
  // Each of the five values occurs three times and falls in its own bin, so each bin holds 3
  // values, a share of 0.2.
  EXPECT_EQ(h["counts"], json({3, 3, 3, 3, 3}));
  EXPECT_EQ(h["shares"], json({0.2, 0.2, 0.2, 0.2, 0.2}));
  EXPECT_EQ(h["normalDensityAtCentres"].size(), 5u);
  EXPECT_EQ(h["uniqueValues"], json({{"count", 5}, {"overflow", false}, {"text", "5\r уник.значений"}}));
  EXPECT_FALSE(j.contains("attribute"));
}

TEST_F(CapabilityCommand, PositionSampleRangeAndBins) {
  // The parameter at position 3 is chosen by number; samples 2..3 hold 10 values, and the request
  // for 30 bins is clamped.
  const CliRun run = Cli({"capability", m_file, "--param", "3", "--block", "1", "--samples", "2-3", "--bins", "30"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["parameter"]["name"], "Длина");
  EXPECT_EQ(j["selection"]["firstSample"], 2);
  EXPECT_EQ(j["samplesUsed"], 2);
  EXPECT_EQ(j["valueCount"], 10);
  EXPECT_EQ(j["histogram"]["binCount"], 20);  // a request is limited to 5..20
  EXPECT_EQ(j["histogram"]["valueCount"], 10);
  // A one-sided tolerance: Cp does not exist, Ppk does.
  EXPECT_EQ(j["capability"]["cp"]["status"], 3);
  EXPECT_EQ(j["capability"]["ppk"]["status"], 1);
}

TEST_F(CapabilityCommand, AttributeParameter) {
  // Builds its own file: the alternative parameter gets an upper quality limit of 0.05, and block
  // 2 gets three one-point samples with the counts and sizes below.
  auto ds = test::SampleDataset();
  ds->Parameter(2)->SetTolerance(std::nullopt, 0.05, std::nullopt);
  const int b = 2;
  const struct {
    double count;
    int size;
  } kSamples[] = {{3, 50}, {1, 50}, {2, 40}};
  for (const auto& s : kSamples) {
    TSPCBlock& block = *ds->Block(b);
    ASSERT_TRUE(block.AddSample("", "", true));
    TSPCSample& sample = *block.Sample(block.SampleCount());
    // The sample size is stored as a 16-bit value.
    sample.sampleSize = static_cast<std::int16_t>(s.size);
    ASSERT_TRUE(sample.AddPoints(1));
    // The count is stored as the value of the sample's single point.
    ASSERT_TRUE(ds->SetValue(b, block.SampleCount(), 1, 2, s.count));
  }
  ds->ComputeAllStats();
  std::string error;
  ASSERT_TRUE(WriteSpcFile(*ds, m_file, error)) << error;
  const CliRun run = Cli({"capability", m_file, "--param", "Брак"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["parameter"]["kind"], "Attr");
  EXPECT_EQ(j["selection"]["blocks"], json({2}));
  EXPECT_EQ(j["samplesUsed"], 3);
  // (3 + 1 + 2) nonconforming out of 50 + 50 + 40 = 140 inspected.
  EXPECT_NEAR(j["attribute"]["nonconformityLevel"].get<double>(), 6.0 / 140, 1e-12);
  // Only 3/50 = 0.06 is above 0.05; 1/50 = 0.02 is below it and 2/40 = 0.05 equals the limit.
  EXPECT_EQ(j["attribute"]["samplesAboveQualityLimit"], 1);  // 3 of 50
  EXPECT_EQ(j["attribute"]["qualityLimit"], 0.05);
  EXPECT_FALSE(j.contains("capability"));
  EXPECT_EQ(j["histogram"]["counts"].size(), 5u);
  // Extended options are refused for an alternative parameter with a failure code rather than a
  // usage code.
  const CliRun extended = Cli({"capability", m_file, "--param", "Брак", "--ci", "95"});
  EXPECT_EQ(extended.code, kExitFailed);
  EXPECT_EQ(extended.err, "capability: --normality, --ci and --method apply to quantitative parameters\n");
}

TEST_F(CapabilityCommand, ExtendedFiguresComeAfterTheDefaultOnes) {
  const CliRun plain = Cli({"capability", m_file, "--param", "1"});
  const CliRun run = Cli({"capability", m_file, "--param", "1", "--normality", "all", "--ci", "90", "--method", "box-cox"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  // The default output is the head of the extended one, field for field.
  const json p = json::parse(plain.out), j = json::parse(run.out);
  // Every key of the plain output appears unchanged in the extended one, and the extended output
  // has exactly three extra keys.
  for (const auto& [key, value] : p.items()) EXPECT_EQ(j[key], value) << key;
  EXPECT_EQ(j.size(), p.size() + 3);
  EXPECT_FALSE(p.contains("normalityTests") || p.contains("confidenceIntervals") || p.contains("nonNormal"));
  // 15 values: both tests run; the sample dataset's values are evenly spread.
  const json& t = j["normalityTests"];
  EXPECT_EQ(t["andersonDarling"]["computed"], true);
  EXPECT_EQ(t["andersonDarling"]["valueCount"], 15);
  EXPECT_EQ(t["shapiroWilk"]["computed"], true);
  EXPECT_NE(t["shapiroWilk"]["text"].get<std::string>().find("Критерий Шапиро-Уилка: W = "), std::string::npos);
  // Cp needs 5 samples (there are 3): no interval; Pp has one around it.
  const json& ci = j["confidenceIntervals"];
  EXPECT_NEAR(ci["level"].get<double>(), 0.9, 1e-12);
  EXPECT_TRUE(ci["cp"].is_null());
  const double pp = j["capability"]["pp"]["value"].get<double>();
  EXPECT_LT(ci["pp"]["lower"].get<double>(), pp);
  EXPECT_GT(ci["pp"]["upper"].get<double>(), pp);
  const json& m = j["nonNormal"];
  EXPECT_EQ(m["method"], "box-cox");
  EXPECT_EQ(m["computed"], true);
  EXPECT_TRUE(m["boxCox"].contains("lambdaUsed"));
  EXPECT_EQ(m["capability"]["pp"]["status"], 1);
  EXPECT_TRUE(m["suggestion"].contains("reason"));
  // Percentile: the empirical quantiles and their note.
  const CliRun percentile = Cli({"capability", m_file, "--param", "1", "--method", "percentile"});
  ASSERT_EQ(percentile.code, kExitOk) << percentile.err;
  const json q = json::parse(percentile.out)["nonNormal"];
  // Here the percentile figure equals 10.01, the middle of the five evenly spread values.
  EXPECT_EQ(q["percentile"]["x05"], 10.01);
  EXPECT_NE(q["note"].get<std::string>().find("тысячи значений"), std::string::npos);
}

TEST_F(CapabilityCommand, BadInputSaysWhy) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* says;
  } kCases[] = {
      {{"capability"}, kExitUsage, "capability: expected FILE.mvl --param NAME|POSITION"},
      {{"capability", "@FILE"}, kExitUsage, "expected FILE.mvl --param"},
      {{"capability", "@FILE", "--param", "1", "--frobnicate", "1"}, kExitUsage, "unknown option '--frobnicate'"},
      {{"capability", "@FILE", "--param"}, kExitUsage, "--param needs a value"},
      {{"capability", "@FILE", "--param", "1", "--blocks", "1,1"}, kExitUsage, "--blocks expects block positions"},
      {{"capability", "@FILE", "--param", "1", "--block", "1,2"}, kExitUsage, "--block expects a block position"},
      {{"capability", "@FILE", "--param", "1", "--block", "1", "--blocks", "2"}, kExitUsage, "give the blocks once"},
      {{"capability", "@FILE", "--param", "1", "--samples", "1-2"}, kExitUsage, "--samples needs one block"},
      {{"capability", "@FILE", "--param", "1", "--block", "1", "--samples", "3-2"}, kExitUsage, "FROM-TO"},
      {{"capability", "@FILE", "--param", "1", "--bins", "0"}, kExitUsage, "--bins expects a whole number"},
      {{"capability", "@FILE", "--param", "1", "--normality", "ad"}, kExitUsage, "--normality expects 'all'"},
      {{"capability", "@FILE", "--param", "1", "--ci", "100"}, kExitUsage, "--ci expects a confidence level"},
      {{"capability", "@FILE", "--param", "1", "--method", "weibull"}, kExitUsage, "--method expects normal, box-cox"},
      {{"capability", "@FILE", "--param", "1", "--shift", "1"}, kExitUsage, "--shift applies to --method box-cox"},
      {{"capability", "@FILE", "--param", "Ширина"}, kExitFailed, "has no parameter 'Ширина'"},
      {{"capability", "@FILE", "--param", "1", "--block", "5"}, kExitFailed, "has no block 5 (it has 2)"},
      {{"capability", "@FILE", "--param", "1", "--block", "2"}, kExitFailed, "block 2 holds Attr data"},
      {{"capability", "@FILE", "--param", "1", "--block", "1", "--samples", "2-9"}, kExitFailed,
       "--samples 2-9: block 1 has 3 samples"},
      {{"capability", "@FILE", "--param", "Брак"}, kExitFailed, "capability: Нет данных для построения гистограммы"},
      {{"capability", "@MISSING", "--param", "1"}, kExitFailed, "capability: Файл не найден: "},
      {{"quality"}, kExitUsage, "expected --ppm Q"},
      {{"quality", "--ppm"}, kExitUsage, "--ppm needs a value"},
      {{"quality", "--ppm", "1", "-w", "2"}, kExitUsage, "unexpected argument '-w'"},
      {{"quality", "--ppm", " "}, kExitFailed,
       "quality: Не указано значение для \"Целевой уровень несоответствий (Q)\""},
      {{"quality", "--ppm", "abc"}, kExitFailed, "Введено нечисловое значение (abc)"},
      {{"quality", "--ppm", "600000"}, kExitFailed, "выходит из допустимых границ (0.001 .. 500000)"},
      {{"quality", "--ppm", "100", "--width", "0.000001"}, kExitFailed,
       "\"Ширина допуска (USL-LSL)\" (0.000001) выходит из допустимых границ (0.00001 .. 1000000)"},
  };
  // @FILE and @MISSING stand for the sample file and for a path in the same folder that was never
  // written.
  for (const auto& c : kCases) {
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "@FILE") a = m_file;
      if (a == "@MISSING") a = m_dir.Path("missing.mvl");
    }
    SCOPED_TRACE(c.says);
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The error stream holds exactly one line, ending at its only newline.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  // The messages went to the error stream, not to a window.
  EXPECT_TRUE(m_fake.messages.shown.empty());
}

// Quality needs no file: a width typed with a decimal comma is read as 0.06, and a target of 2700
// PPM gives 6 sigmas, index 1.00 and a sigma of 0.06 / 6 = 0.01.
TEST(QualityCommand, IndexAndSigma) {
  test::FakePlatform fake;
  const CliRun run = Cli({"quality", "--ppm", "2700", "--width", "0,06"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const json j = json::parse(run.out);
  EXPECT_EQ(j["targetLevelPpm"], 2700.0);
  EXPECT_EQ(j["toleranceWidth"], 0.06);
  EXPECT_NEAR(j["widthInSigmas"].get<double>(), 6.0, 1e-4);
  EXPECT_EQ(j["targetIndexText"], "1.00");
  EXPECT_NEAR(j["targetSigma"].get<double>(), 0.01, 1e-6);
  EXPECT_EQ(j["targetSigmaText"], "0.01");
  EXPECT_TRUE(j["note"].get<std::string>().starts_with("Обязательные условия"));

  // Without --width no sigma can be derived, so it is null and its text says no tolerance was
  // given; 0.001 PPM gives index 2.00.
  const json minimum = json::parse(Cli({"quality", "--ppm", "0.001"}).out);
  EXPECT_EQ(minimum["targetIndexText"], "2.00");
  EXPECT_EQ(minimum["targetSigma"], nullptr);
  EXPECT_EQ(minimum["targetSigmaText"], " не указан допуск");
  // The help text lists both commands with their options.
  const CliRun help = Cli({"--help"});
  EXPECT_NE(help.out.find("capability <file.mvl> --param NAME|POSITION"), std::string::npos);
  EXPECT_NE(help.out.find("quality --ppm Q [--width W]"), std::string::npos);
}

// Ten values of 1.7e308: the means overflow, and the figures are refused instead of printed.
TEST_F(CapabilityCommand, ValuesNearTheLimitOfADoubleAreRefused) {
  // The helper creates a file of values near the largest double.
  const std::string mvl = m_dir.Path("huge.mvl");
  ASSERT_EQ(test::CreateValuesNearTheDoubleLimit(m_dir.Path("huge.csv"), mvl), kExitOk);
  const CliRun run = Cli({"capability", mvl, "--param", "1"});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_EQ(run.err, "capability: Невозможно рассчитать статистику параметра: значения параметра слишком велики для "
                     "вычислений\n");
  EXPECT_TRUE(run.out.empty());
}

}  // namespace
}  // namespace mv::cli
