#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;

// The published GRR example made by msa-create: 2 operators, 5 parts, 2 trials, decimals 1.
class MsaChartCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(csv, "operator;trial;P1;P2;P3;P4;P5\n"
                              "A;1;10.0;10.2;9.8;10.1;9.9\nA;2;10.1;10.2;9.9;10.0;9.9\n"
                              "B;1;10.1;10.3;9.9;10.2;10.0\nB;2;10.2;10.2;9.8;10.2;10.1\n");
    ASSERT_EQ(Cli({"msa-create", msa, "--kind", "grr", "--from-csv", csv, "--method", "average", "--decimals", "1",
                   "--factors", "--detail", "Вал", "--parameter", "D"})
                  .code,
              kExitOk);
  }
  nlohmann::json Chart(const std::string& kind, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"msa-chart", msa, "--study", "1", "--chart", kind};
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

TEST_F(MsaChartCommand, AverageChartWithItsLimitsPointsAndWarning) {
  const nlohmann::json j = Chart("average");
  EXPECT_EQ(j["study"], 1);
  EXPECT_EQ(j["chart"], "average");
  EXPECT_EQ(j["title"], "Карта средних");
  EXPECT_TRUE(j["areaText"].is_null());
  EXPECT_EQ(j["axes"]["x"]["caption"], "Образцы");
  ASSERT_EQ(j["limits"].size(), 3u);
  // X̿ = 201.1 / 20, R̄ = 0.07, A2(2) = 1.88.
  EXPECT_NEAR(j["limits"][0]["value"].get<double>(), 10.055 - 1.88 * 0.07, 1e-9);
  EXPECT_NEAR(j["limits"][1]["value"].get<double>(), 10.055, 1e-9);
  EXPECT_NEAR(j["limits"][2]["value"].get<double>(), 10.055 + 1.88 * 0.07, 1e-9);
  ASSERT_EQ(j["series"].size(), 2u);
  EXPECT_EQ(j["series"][0]["points"].size(), 5u);
  EXPECT_EQ(j["series"][0]["points"][0]["part"], 1);
  EXPECT_EQ(j["series"][1]["points"][0]["operator"], 2);
  EXPECT_EQ(j["total"], 10);
  EXPECT_EQ(j["pct"].get<int>() > 49, j["ok"].get<bool>());
  EXPECT_EQ(j["warnings"][0],
            "Количество измерений (произведение числа контролеров на число образцов) должно быть более 15 (сейчас - 10)");
  EXPECT_EQ(j["conclusion"].size(), 2u);
  EXPECT_EQ(j["operatorTable"]["rows"].size(), 2u);
}

TEST_F(MsaChartCommand, RangeAndHistogramInEnglish) {
  const nlohmann::json r = Chart("range", {"--lang", "en"});
  EXPECT_EQ(r["title"], "Range Chart");
  EXPECT_FALSE(r["limits"][0]["exists"]);
  EXPECT_TRUE(r["limits"][0]["value"].is_null());
  EXPECT_NEAR(r["limits"][2]["value"].get<double>(), 3.267 * 0.07, 1e-9);
  const nlohmann::json h = Chart("histogram");
  EXPECT_EQ(h["title"], "Нормализованная гистограмма");
  EXPECT_EQ(h["operatorHistograms"].size(), 2u);
  EXPECT_EQ(h["resultCode"], 5);
  ASSERT_EQ(h["bars"].size(), 5u);  // two operators, EV, AV, GRR
  EXPECT_EQ(h["bars"][4]["colour"], "bad");
}

TEST_F(MsaChartCommand, AChartOfAnotherKindGivesTheAreaText) {
  const nlohmann::json j = Chart("bias");
  EXPECT_EQ(j["chart"], "bias");
  EXPECT_EQ(j["areaText"], "Недостаточно данных для построения графика");
  EXPECT_FALSE(j.contains("series"));
}

TEST_F(MsaChartCommand, BadCommandLines) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } kCases[] = {
      {{"msa-chart", msa, "--study", "1"}, "expected FILE.msa --study N --chart KIND"},
      {{"msa-chart", msa, "--study", "1", "--chart", "pie"}, "--chart expects"},
      {{"msa-chart", msa, "--study", "0", "--chart", "range"}, "--study expects"},
      {{"msa-chart", msa, "--study", "2", "--chart", "range"}, "there is no study 2"},
      {{"msa-chart", msa, "--study", "1", "--chart", "range", "--lang", "de"}, "--lang expects"},
      {{"msa-chart", folder.Path("none.msa"), "--study", "1", "--chart", "range"}, "msa-chart: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace mv::cli
