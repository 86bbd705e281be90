/*
 * Checks the msa-chart command's JSON for one GRR study and, in builds with pictures, the picture
 * and msa-study commands on the same file. SetUp writes a table of two operators, two trials and
 * five parts, then runs msa-create with the average method and one decimal. Chart runs msa-chart
 * for study 1 with a chart kind and any extra options and returns the parsed output. Refused
 * command lines must give the usage exit code and an empty standard output, and the picture cases
 * must also leave an existing file as it was.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "cli_run.h"
#include "msa/dataset_msa.h"
#include "msa/msa_file.h"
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
  // The exit code is checked without stopping the test, and standard output is then parsed.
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
  // The operators' trial sums are 50.0 + 50.1 and 50.5 + 50.5, so 201.1 over 20 readings. The part
  // ranges are 0.1, 0, 0.1, 0.1, 0 for A and 0.1, 0.1, 0.1, 0, 0.1 for B, giving 0.7 over 10, so
  // R̄ = 0.07.
  ASSERT_EQ(j["limits"].size(), 3u);
  // X̿ = 201.1 / 20, R̄ = 0.07, A2(2) = 1.88.
  EXPECT_NEAR(j["limits"][0]["value"].get<double>(), 10.055 - 1.88 * 0.07, 1e-9);
  EXPECT_NEAR(j["limits"][1]["value"].get<double>(), 10.055, 1e-9);
  EXPECT_NEAR(j["limits"][2]["value"].get<double>(), 10.055 + 1.88 * 0.07, 1e-9);
  ASSERT_EQ(j["series"].size(), 2u);
  EXPECT_EQ(j["series"][0]["points"].size(), 5u);
  EXPECT_EQ(j["series"][0]["points"][0]["part"], 1);
  EXPECT_EQ(j["series"][1]["points"][0]["operator"], 2);
  // Two operators times five parts give 10, below the 15 the warning asks for.
  EXPECT_EQ(j["total"], 10);
  // Only consistency is checked here: ok holds exactly when pct is above 49.
  EXPECT_EQ(j["pct"].get<int>() > 49, j["ok"].get<bool>());
  EXPECT_EQ(j["warnings"][0],
            "Количество измерений (произведение числа контролеров на число образцов) должно быть более 15 (сейчас - 10)");
  EXPECT_EQ(j["conclusion"].size(), 2u);
  EXPECT_EQ(j["operatorTable"]["rows"].size(), 2u);
}

TEST_F(MsaChartCommand, RangeAndHistogramInEnglish) {
  const nlohmann::json r = Chart("range", {"--lang", "en"});
  EXPECT_EQ(r["title"], "Range Chart");
  // The range chart's lower limit is absent and its value null. The upper limit is D4(2) = 3.267
  // times R̄, about 0.2287.
  EXPECT_FALSE(r["limits"][0]["exists"]);
  EXPECT_TRUE(r["limits"][0]["value"].is_null());
  EXPECT_NEAR(r["limits"][2]["value"].get<double>(), 3.267 * 0.07, 1e-9);
  // No --lang is passed here, so this title stays in Russian.
  const nlohmann::json h = Chart("histogram");
  EXPECT_EQ(h["title"], "Нормализованная гистограмма");
  EXPECT_EQ(h["operatorHistograms"].size(), 2u);
  EXPECT_EQ(h["resultCode"], 5);
  ASSERT_EQ(h["bars"].size(), 5u);  // two operators, EV, AV, GRR
  // The fifth bar is the GRR bar.
  EXPECT_EQ(h["bars"][4]["colour"], "bad");
}

TEST_F(MsaChartCommand, AChartOfAnotherKindGivesTheAreaText) {
  // A bias chart asked of a GRR study yields only the area text and no series.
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
    // Every bad line, including one naming a missing file, exits with the usage code.
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}


#ifdef MV_HAVE_PICTURE
TEST_F(MsaChartCommand, PictureOfAStudyChart) {
  const std::string png = folder.Path("h.png");
  const CliRun run = Cli({"picture", msa, "--study", "1", "--chart", "histogram", "--out", png, "--size", "800x500"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_TRUE(std::filesystem::exists(png));
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["format"], "png");
  EXPECT_EQ(j["width"], 800);
  EXPECT_EQ(j["kind"], "histogram");
  EXPECT_EQ(j["drawn"]["title"], "Нормализованная гистограмма");
  EXPECT_EQ(j["drawn"]["study"], 1);
  // A chart the study does not have is drawn as the area's text, not refused.
  const CliRun other = Cli({"picture", msa, "--study", "1", "--chart", "calibre", "--out", folder.Path("c.bmp")});
  EXPECT_EQ(other.code, kExitOk) << other.err;
  EXPECT_EQ(nlohmann::json::parse(other.out)["drawn"]["areaText"], "Недостаточно данных для построения графика");
}

TEST_F(MsaChartCommand, PictureBadInputWritesNothing) {
  const std::string kept = folder.Path("kept.png");
  test::WriteFileBytes(kept, "old");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } kCases[] = {
      {{"picture", msa, "--study", "1", "--chart", "range", "--out", folder.Path("x.gif")}, "--out expects"},
      {{"picture", msa, "--study", "2", "--chart", "range", "--out", kept}, "there is no study 2"},
      {{"picture", msa, "--study", "1", "--chart", "range", "--out", kept, "--size", "50x50"}, "--size expects"},
      {{"picture", msa, "--study", "1", "--chart", "range"}, "expected FILE.msa --study N --chart KIND --out PICTURE"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  // The .gif request is refused before anything is written, and kept.png still holds "old".
  EXPECT_FALSE(std::filesystem::exists(folder.Path("x.gif")));
  EXPECT_EQ(test::ReadFileBytes(kept), "old");
}

TEST_F(MsaChartCommand, StudyReportCarriesTheTickedCharts) {
  {
    // Reads the file, ticks two report charts in the settings entries right after the language
    // entry, and writes the file back. The block ends before the report command runs.
    MsaReadResult r = ReadMsaFile(msa);
    ASSERT_TRUE(r.Ok());
    r.dataset->reportSettings[TDatasetMSA::kRepLanguage + 1] = 1;  // average chart
    r.dataset->reportSettings[TDatasetMSA::kRepLanguage + 3] = 1;  // histogram
    std::string error;
    ASSERT_TRUE(WriteMsaFile(*r.dataset, msa, error)) << error;
  }
  const std::string dir = folder.Path("rep");
  const CliRun run = Cli({"msa-study", msa, "--study", "1", "--report", dir});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const std::string document = nlohmann::json::parse(run.out)["report"];
  const std::string html = test::ReadFileBytes(document);
  int pictures = 0;
  // Counts the .jpg pictures in the report folder, each of which the HTML must reference by name.
  // Two are expected, one per ticked chart.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".jpg") continue;
    ++pictures;
    EXPECT_NE(html.find("src=\"" + name + "\""), std::string::npos) << name;
  }
  EXPECT_EQ(pictures, 2);
}
#endif  // MV_HAVE_PICTURE

}  // namespace
}  // namespace mv::cli
