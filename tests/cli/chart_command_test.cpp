/*
 * Runs the chart command in-process on files built by the create command from small CSV tables,
 * and checks the JSON it prints. The ChartCommand fixture makes an eight-sample file whose means,
 * ranges and limits can be worked out by hand. TimeWeightedCommand adds a thirty-value table for
 * the CUSUM and EWMA kinds. The tests cover Shewhart, individual-value and attribute charts, the
 * criteria found, the thousand-point limit, refusals of bad options with one line on stderr, and
 * values so large that the chart cannot be computed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli.h"
#include "cli_run.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv::cli {
namespace {

// The json field holds the parsed output only when the exit code is kExitOk; otherwise it stays
// null.
struct ChartRun {
  int code;
  nlohmann::json json;
  std::string err;
};

// Captures both streams of RunCli, checks the layout of stdout and parses it as JSON only on
// success, so failing runs can be checked through code and err alone.
ChartRun Cli(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunCli(args, out, err);
  test::ExpectLibraryLayout(out.str());
  ChartRun run{code, nullptr, err.str()};
  if (code == kExitOk) run.json = nlohmann::json::parse(out.str());
  return run;
}

// Eight samples of two points: means 10 and 10.2 alternating, the last 13; ranges 0.8 and 1.2
// alternating (R̄ = 1). The first seven lie below the centre line 10.45.
class ChartCommand : public testing::Test {
 protected:
  // Sample means are 10, 10.2, 10, 10.2, 10, 10.2, 10 and 13, so the centre line is 83.6 / 8 =
  // 10.45; the ranges alternate 0.8 and 1.2, so R̄ = 8 / 8 = 1.
  void SetUp() override {
    test::WriteFileBytes(m_csv,
                         "sample;Диаметр\n"
                         "1;9.6\n1;10.4\n2;9.6\n2;10.8\n3;9.6\n3;10.4\n4;9.6\n4;10.8\n"
                         "5;9.6\n5;10.4\n6;9.6\n6;10.8\n7;9.6\n7;10.4\n8;12.4\n8;13.6\n");
    ASSERT_EQ(Cli({"create", m_mvl, "--from-csv", m_csv, "--unit", "Диаметр=мм"}).code, kExitOk);
  }
  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  std::string m_csv = m_dir.Path("shaft.csv");
  std::string m_mvl = m_dir.Path("shaft.mvl");
};

TEST_F(ChartCommand, MeanAndRangeChart) {
  // The parameter is matched by its name in lowercase.
  const ChartRun run = Cli({"chart", m_mvl, "--param", "диаметр", "--kind", "X-R"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto& j = run.json;
  EXPECT_EQ(j["parameter"]["position"], 1);
  EXPECT_EQ(j["kind"], "X-R");
  EXPECT_EQ(j["criteria"]["inForce"], nlohmann::json({"C1", "C2", "C3"}));
  EXPECT_EQ(j["selection"]["samples"], "all");
  ASSERT_EQ(j["charts"].size(), 2u);

  const auto& x = j["charts"][0];
  EXPECT_EQ(x["role"], "upper");
  EXPECT_EQ(x["kind"], 1);
  EXPECT_EQ(x["code"], "X");
  EXPECT_EQ(x["title"], "Карта средних значений");
  EXPECT_EQ(x["unit"], "мм");
  EXPECT_EQ(x["subgroups"]["meanSize"], 2);
  EXPECT_NEAR(x["subgroups"]["averageRange"].get<double>(), 1, 1e-12);
  EXPECT_NEAR(x["centralLine"]["value"].get<double>(), 10.45, 1e-12);
  // For samples of 2 the factor A2 is 1.88, so with R̄ = 1 the limits are 8.57 and 12.33, and the
  // mean of 13 in sample 8 lies beyond them.
  EXPECT_NEAR(x["upperLimit"]["value"].get<double>(), 10.45 + 1.88, 1e-12);
  EXPECT_NEAR(x["lowerLimit"]["value"].get<double>(), 10.45 - 1.88, 1e-12);
  EXPECT_EQ(x["upperLimit"]["title"], "Верхняя контрольная граница");
  EXPECT_EQ(x["limitsShown"], true);
  EXPECT_EQ(x["selectionPoints"], 8);
  EXPECT_EQ(x["limited"], false);
  EXPECT_EQ(x["beyondCount"], 1);
  EXPECT_EQ(x["criteriaFound"], nlohmann::json({"C1", "C2"}));
  ASSERT_EQ(x["hits"].size(), 2u);
  EXPECT_EQ(x["hits"][0]["text"], "Точка 8. Критерий C1: Точка за пределами контрольных границ");
  // The first seven means lie below 10.45, and their average is (4*10 + 3*10.2) / 7 = 70.6 / 7 ≈
  // 10.09.
  EXPECT_EQ(x["hits"][1]["longText"],
            "Серия из 7 точек, с 1 по 7. Критерий C2: 7 точек подряд по одну сторону от центральной линии. "
            "Среднее=10.09");
  EXPECT_EQ(x["zones"]["bands"].size(), 6u);
  EXPECT_EQ(x["zones"]["bands"][0]["label"], "A (+3s)");
  EXPECT_EQ(x["zones"]["bands"][5]["label"], "A (-3s)");
  EXPECT_EQ(x["zoneStatistics"]["total"], 8);
  EXPECT_EQ(x["conclusion"]["text"],
            "Контрольная карта: признаки влияния особых причин - 1 точка вне границ и 1 серия точек. Обнаружено "
            "критериев - 2 из 3 проверенных");
  EXPECT_EQ(x["conclusion"]["mark"], "bad");
  EXPECT_EQ(x["zoneAnalysis"].get<std::string>().rfind("Анализ зон контрольной карты:  Вне границ - 1 (12.50%", 0), 0u);
  ASSERT_EQ(x["points"].size(), 8u);
  const auto& last = x["points"][7];
  EXPECT_EQ(last["index"], 8);
  EXPECT_EQ(last["sample"], 8);
  EXPECT_NEAR(last["value"].get<double>(), 13, 1e-12);
  EXPECT_EQ(last["beyond"], true);
  EXPECT_EQ(last["inSeries"], false);
  EXPECT_EQ(last["zone"], "outside");
  EXPECT_EQ(x["points"][0]["inSeries"], true);
  EXPECT_EQ(x["points"][0]["entryFlags"], nlohmann::json({"blockStart"}));

  const auto& r = j["charts"][1];
  EXPECT_EQ(r["code"], "R");
  // D4 = 3.267 for samples of 2 times R̄ = 1; with D3 = 0 for n = 2 there is no lower limit.
  EXPECT_NEAR(r["upperLimit"]["value"].get<double>(), 3.267, 1e-12);
  EXPECT_EQ(r["lowerLimit"]["present"], false);
  EXPECT_EQ(r["lowerLimit"]["value"], nullptr);
  EXPECT_EQ(r["hitCount"], 0);
  EXPECT_EQ(r["conclusion"]["text"], "Контрольная карта: признаков влияния особых причин не обнаружено");
  EXPECT_EQ(r["conclusion"]["mark"], "good");
}

TEST_F(ChartCommand, IndividualsAndMovingRangesOverASampleRange) {
  // Samples 2..4 hold 6 individual values, and with a span of 3 the first moving range exists at
  // index 3.
  const ChartRun run = Cli({"chart", m_mvl, "--param", "1", "--kind", "x-MR", "--block", "1", "--samples", "2-4",
                       "--span", "3", "--criteria", "C1,C4"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto& j = run.json;
  EXPECT_EQ(j["selection"]["samples"], nlohmann::json({{"from", 2}, {"to", 4}}));
  // A hand-picked set of two criteria is named after its size.
  EXPECT_EQ(j["criteria"]["name"], "Произвольный выбор (2)");
  EXPECT_EQ(j["charts"][0]["movingRanges"]["span"], 3);
  EXPECT_EQ(j["charts"][0]["pointCount"], 6);
  const auto& mr = j["charts"][1];
  EXPECT_EQ(mr["title"], "Карта скользящих размахов (n=3)");
  EXPECT_EQ(mr["statistics"]["firstIndex"], 3);
  // The second point has fewer than 3 values behind it, so it has no moving range and is not
  // analysed.
  EXPECT_EQ(mr["points"][1]["value"], nullptr);  // no moving range yet
  EXPECT_EQ(mr["points"][1]["analysed"], false);
  EXPECT_EQ(mr["lowerLimit"]["present"], false);
}

TEST_F(ChartCommand, PChartWithUnequalSizes) {
  const std::string csv = m_dir.Path("lots.csv");
  const std::string mvl = m_dir.Path("lots.mvl");
  // Sizes 100, 100, 100, 130 and 70 average 100, and the band is 75..125; 130 and 70 fall outside
  // it and so get their own limits, while 100 does not.
  test::WriteFileBytes(csv, "size;Брак\n100;1\n100;2\n100;1\n130;3\n70;0\n");
  ASSERT_EQ(Cli({"create", mvl, "--from-csv", csv, "--attribute", "Брак=units"}).code, kExitOk);
  const ChartRun run = Cli({"chart", mvl, "--param", "Брак", "--kind", "p", "--scale", "percent"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto& p = run.json["charts"][0];
  EXPECT_EQ(p["unit"], "%");
  EXPECT_EQ(p["attribute"]["meanSampleSize"], 100);
  EXPECT_EQ(p["attribute"]["sizeBand"], nlohmann::json({{"low", 75}, {"high", 125}}));
  EXPECT_EQ(p["attribute"]["scaleFactor"], 100);
  EXPECT_EQ(p["ownLimitsUsed"], true);
  EXPECT_EQ(p["points"][3]["sampleSize"], 130);
  EXPECT_EQ(p["points"][3]["entryFlags"], nlohmann::json({"ownLimits"}));
  EXPECT_GT(p["points"][3]["ownLimits"]["upper"].get<double>(), 0);
  EXPECT_FALSE(p["points"][0].contains("ownLimits"));
  // np with unequal sizes: no limits.
  const ChartRun np = Cli({"chart", mvl, "--param", "Брак", "--kind", "np"});
  ASSERT_EQ(np.code, kExitOk) << np.err;
  EXPECT_EQ(np.json["charts"][0]["attribute"]["limitsComputable"], false);
  EXPECT_EQ(np.json["charts"][0]["upperLimit"]["present"], false);
}

// Each case runs RunCli directly so that the exact text of stderr, with {file} replaced by the
// path, can be compared in full.
TEST_F(ChartCommand, BadInput) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } kCases[] = {
      {{}, kExitUsage, "chart: expected FILE.mvl --param NAME|POSITION --kind KIND"},
      {{"--kind", "X-MR"}, kExitUsage, "chart: --kind expects X-R, X-S, X, M-R, x-MR, x, p, np, c, u, EWMA or CUSUM, got 'X-MR'"},
      {{"--kind", "MR"}, kExitUsage, "chart: --kind expects X-R, X-S, X, M-R, x-MR, x, p, np, c, u, EWMA or CUSUM, got 'MR'"},
      {{"--span", "11"}, kExitUsage, "chart: --span expects a span from 2 to 10, got '11'"},
      {{"--criteria", "5"}, kExitUsage, "chart: --criteria expects a set 1..4 or criteria like C1,C2,C5, got '5'"},
      {{"--scale", "half"}, kExitUsage, "chart: --scale expects share, percent or ppm, got 'half'"},
      {{"--samples", "1-3"}, kExitUsage, "chart: --samples needs --block"},
      {{"--bogus"}, kExitUsage, "chart: unknown option '--bogus' (see --help)"},
      {{"--param", "Ширина"}, kExitFailed, "chart: {file} has no parameter 'Ширина'"},
      {{"--block", "2"}, kExitFailed, "chart: {file} has no block 2 (it has 1)"},
      {{"--kind", "p"}, kExitFailed, "chart: the parameter 'Диаметр' cannot be shown on a p chart"},
      {{"--block", "1", "--samples", "3-1"},
       kExitFailed,
       "chart: Номера выборок указаны неверно: '3-1' (block 1 has 8 samples)"},
      {{"--kind", "x-MR", "--block", "1", "--samples", "1-2", "--span", "4"},
       kExitFailed,
       "chart: Объем выборки (4) должен быть меньше количества точек на карте (4). Карта скользящих размахов не может "
       "быть построена"},
      {{"--block", "1", "--samples", "2-2"},
       kExitFailed,
       "chart: Ошибка при создании графика \"Карта средних значений\": Невозможно построить график менее чем с "
       "двумя активными точками. Вызовите функцию с другими исходными данными или измените вид графика (Вы "
       "пытаетесь построить выборочную контрольную карту, однако текущий блок \"Блок 1\" содержит слишком мало "
       "активных выборок (1). Рекомендация: Для тех же данных можно построить карту индивидуальных значений "
       "(если это уместно для данного процесса))"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {"chart"};
    // A case with no arguments is run as the bare command, without a file.
    if (!c.args.empty()) {
      args.push_back(m_mvl);
      // Defaults for what the case does not give.
      const auto has = [&](const char* option) { return std::find(c.args.begin(), c.args.end(), option) != c.args.end(); };
      // Only options that the case leaves out get the defaults, so a case can override --param or
      // --kind.
      if (!has("--param")) args.insert(args.end(), {"--param", "1"});
      if (!has("--kind")) args.insert(args.end(), {"--kind", "X-R"});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli(args, out, err), c.code);
    std::string expected = c.err;
    if (const auto at = expected.find("{file}"); at != std::string::npos) expected.replace(at, 6, m_mvl);
    EXPECT_EQ(err.str(), expected + "\n");
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_EQ(Cli({"chart", m_dir.Path("missing.mvl"), "--param", "1", "--kind", "X"}).code, kExitFailed);
}

// A block named twice would put its samples on the chart twice, and a block of alternative data
// holds no values of a quantitative parameter.
TEST_F(ChartCommand, BlocksMustBeDistinctAndOfTheParametersKind) {
  // The sample dataset gives a file whose block 2 is alternative.
  const std::string mixed = m_dir.Path("mixed.mvl");  // block 1 quantitative, block 2 alternative
  ASSERT_TRUE(test::WriteSampleDataset(mixed));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"chart", m_mvl, "--param", "1", "--kind", "X-R", "--blocks", "1,1"},
       "chart: --blocks expects block positions separated by commas, got '1,1'"},
      {{"chart", mixed, "--param", "Диаметр", "--kind", "X-R", "--block", "2"},
       "chart: block 2 holds Attr data, parameter 'Диаметр' is Var"},
  };
  // Both cases fail with kExitFailed, not kExitUsage.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    const ChartRun run = Cli(c.args);
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_EQ(run.err, c.err + "\n");
  }
}

// 1500 individual values (in samples of 200): the first 1000 alternate 9 and 11, the rest 19
// and 21. A chart window shows the first 1000; so does the command unless --all asks for every
// point, and it says so.
TEST_F(ChartCommand, TellsWhenTheChartIsLimitedToAThousandPoints) {
  // Alternating 9 and 11 makes the first 1000 values average 10 and the last 500 average 20, so
  // all 1500 average 20000 / 1500 = 40/3.
  std::string table = "Толщина\n";
  // Even indices give 9 or 19 and odd ones add 2, giving 11 or 21.
  for (int i = 0; i < 1500; ++i) table += std::to_string((i < 1000 ? 9 : 19) + 2 * (i % 2)) + "\n";
  const std::string csv = m_dir.Path("long.csv");
  const std::string mvl = m_dir.Path("long.mvl");
  test::WriteFileBytes(csv, table);
  ASSERT_EQ(Cli({"create", mvl, "--from-csv", csv, "--individual"}).code, kExitOk);
  const std::string notice =
      "chart: the selection holds 1500 points; the chart shows the first 1000 of them, as a chart window does "
      "(--all charts every point)\n";
  // With samples of 200, samples 1..5 hold exactly 1000 values; samples 4..8 hold 400 values of
  // mean 10 and 500 of mean 20, which gives 14000 / 900 = 140/9.
  const struct {
    std::vector<std::string> extra;
    unsigned points;
    unsigned selection;
    bool limited;
    double centre;
    std::string err;
  } kCases[] = {
      {{"--kind", "x-MR"}, 1000, 1500, true, 10, notice},  // one line for the pair
      {{"--kind", "x"}, 1000, 1500, true, 10, notice},
      {{"--kind", "x-MR", "--all"}, 1500, 1500, false, 40.0 / 3, ""},
      {{"--kind", "x", "--all", "--block", "1", "--samples", "1-5"}, 1000, 1000, false, 10, ""},
      {{"--kind", "x", "--block", "1", "--samples", "4-8"}, 900, 900, false, 140.0 / 9, ""},
  };
  // The notice appears once per run even for the x-MR pair, and every chart of the run reports the
  // same counts.
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.extra));
    std::vector<std::string> args = {"chart", mvl, "--param", "1"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ChartRun run = Cli(args);
    ASSERT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.err, c.err);
    for (const auto& chart : run.json["charts"]) {
      EXPECT_EQ(chart["pointCount"], c.points);
      EXPECT_EQ(chart["points"].size(), chart["pointCount"].get<std::size_t>());
      EXPECT_EQ(chart["limited"], c.limited);
      EXPECT_EQ(chart["selectionPoints"], c.selection);
    }
    EXPECT_NEAR(run.json["charts"][0]["centralLine"]["value"].get<double>(), c.centre, 1e-9);
  }
}

// Ten values of 1.7e308: the mean overflows, and the chart is refused instead of printing limits
// that are not numbers.
TEST_F(ChartCommand, ValuesNearTheLimitOfADoubleAreRefused) {
  const std::string mvl = m_dir.Path("huge.mvl");
  ASSERT_EQ(test::CreateValuesNearTheDoubleLimit(m_dir.Path("huge.csv"), mvl), kExitOk);
  // Both a subgroup kind and an individual kind are refused.
  for (const char* kind : {"X-R", "x-MR"}) {
    SCOPED_TRACE(kind);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"chart", mvl, "--param", "1", "--kind", kind}, out, err), kExitFailed);
    EXPECT_NE(err.str().find("Невозможно построить график: значения параметра слишком велики для вычислений"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace mv::cli

namespace mv::cli {
namespace {

// D. C. Montgomery, "Introduction to Statistical Quality Control", 6th ed., Example 9.1 (Table
// 9.1): 30 individual observations, μ₀ = 10 and σ = 1 known.
constexpr std::string_view kMontgomeryTable =
    "x\n9.45\n7.99\n9.29\n11.66\n12.16\n10.18\n8.04\n11.46\n9.20\n10.34\n9.03\n11.47\n10.51\n9.40\n10.08\n"
    "9.37\n10.62\n10.31\n8.52\n10.84\n10.90\n9.33\n12.29\n11.50\n10.60\n11.08\n10.38\n11.62\n11.31\n10.52\n";

// Adds to the eight-sample file a second file of thirty individual values with known target 10 and
// sigma 1.
class TimeWeightedCommand : public ChartCommand {
 protected:
  void SetUp() override {
    ChartCommand::SetUp();
    test::WriteFileBytes(m_tableCsv, std::string(kMontgomeryTable));
    ASSERT_EQ(Cli({"create", m_table, "--from-csv", m_tableCsv, "--individual"}).code, kExitOk);
  }
  std::string m_tableCsv = m_dir.Path("example.csv");
  std::string m_table = m_dir.Path("example.mvl");
};

// Montgomery, Example 9.1 / Table 9.2 (k = 1/2, h = 5): C⁺ first exceeds H = 5 at period 29
// with C⁺ = 5.28 and N⁺ = 7; the shift began after period 22; the new mean is 11.25. Subgroups of
// one value: without --over the chart takes the individual values.
TEST_F(TimeWeightedCommand, TabularCusumOfTheTextbookExample) {
  // The values form subgroups of one, so the chart runs over values without --over, with target
  // 10, sigma 1 and H = 5.
  const ChartRun run = Cli({"chart", m_table, "--param", "1", "--kind", "cusum", "--target", "10", "--sigma", "1",
                            "--h", "5"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto& c = run.json["chart"];
  EXPECT_EQ(run.json["kind"], "CUSUM");
  EXPECT_EQ(c["over"], "values");
  EXPECT_EQ(c["centre"]["source"], "target");
  EXPECT_EQ(c["settings"]["H"], 5.0);
  ASSERT_EQ(c["points"].size(), 30U);
  EXPECT_NEAR(c["points"][28]["upper"].get<double>(), 5.28, 0.005);
  EXPECT_EQ(c["points"][28]["upperRun"], 7);
  EXPECT_EQ(c["points"][28]["beyondUpper"], true);
  // C⁻ after the second value: 10 - 0.5 - 7.99 = 1.51 added to the first period's 0.05 gives 1.56.
  EXPECT_NEAR(c["points"][1]["lower"].get<double>(), 1.56, 0.005);
  ASSERT_EQ(c["signals"].size(), 1U);
  EXPECT_EQ(c["signals"][0]["index"], 29);
  EXPECT_EQ(c["signals"][0]["side"], "upper");
  // The shift starts at 29 - 7 + 1 = 23, counting back N⁺ = 7 periods from the signal.
  EXPECT_EQ(c["signals"][0]["shiftStart"], 23);
  // The new mean is target + k + C⁺/N⁺ = 10 + 0.5 + 5.28/7 ≈ 11.254.
  EXPECT_NEAR(c["signals"][0]["newMean"].get<double>(), 11.25, 0.005);
  // Two points are beyond H: the signal at 29 and the next one.
  EXPECT_EQ(c["beyondCount"], 2);
  EXPECT_EQ(c["runLengths"]["method"], "Brook-Evans Markov chain");
  EXPECT_NEAR(c["runLengths"]["inControl"].get<double>(), 465, 465 * 0.02);
  EXPECT_EQ(c["conclusion"],
            "Карта CUSUM: сдвиг среднего вверх с точки 23 (сигнал в точке 29, оценка нового среднего 11.254); "
            "сигналов - 1");
}

// Montgomery, Example 9.2 (λ = 0.10, L = 2.7): z₁ = 9.945 with limits 9.73 .. 10.27; the chart
// signals first at observation 29; the steady limits are 9.38 .. 10.62.
TEST_F(TimeWeightedCommand, EwmaOfTheTextbookExample) {
  const ChartRun run = Cli({"chart", m_table, "--param", "1", "--kind", "EWMA", "--target", "10", "--sigma", "1",
                            "--lambda", "0.1", "--width", "2.7"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto& c = run.json["chart"];
  EXPECT_EQ(c["settings"]["limits"], "exact");
  // The steady half width is 2.7 * sqrt(0.1/1.9) ≈ 0.619, which gives 10.62.
  EXPECT_NEAR(c["settings"]["steadyUpper"].get<double>(), 10.62, 0.005);
  // z₁ = 0.1 * 9.45 + 0.9 * 10 = 9.945; with exact limits the half width is 2.7 * sqrt(0.1/1.9 *
  // (1 - 0.9²)) = 0.27.
  EXPECT_NEAR(c["points"][0]["z"].get<double>(), 9.945, 1e-9);
  EXPECT_NEAR(c["points"][0]["ucl"].get<double>(), 10.27, 0.005);
  EXPECT_NEAR(c["points"][0]["lcl"].get<double>(), 9.73, 0.005);
  EXPECT_EQ(c["firstSignal"], 29);
  EXPECT_EQ(c["points"][28]["beyond"], true);
  EXPECT_EQ(c["points"][27]["beyond"], false);
  EXPECT_EQ(c["conclusion"], "Карта EWMA: признаки сдвига среднего - 2 точки вне границ, первая - точка 29");
}

// Over subgroup means the σ is R̄/d2(n)/√n and the centre the mean of the means. With λ = 1 the
// EWMA is the X̄ chart itself: limits 10.45 ± A2·R̄ = ± 1.88, and the last sample (mean 13) is
// beyond them. With the default λ = 0.2 that single sample does not carry the EWMA beyond.
TEST_F(TimeWeightedCommand, EwmaOverSubgroupMeansEstimatesSigmaAsTheMeanChart) {
  const ChartRun smooth = Cli({"chart", m_mvl, "--param", "1", "--kind", "EWMA"});
  ASSERT_EQ(smooth.code, kExitOk) << smooth.err;
  EXPECT_EQ(smooth.json["chart"]["settings"]["lambda"], 0.2);
  EXPECT_EQ(smooth.json["chart"]["settings"]["width"], 3.0);
  // A first signal of 0 means none was found.
  EXPECT_EQ(smooth.json["chart"]["firstSignal"], 0);
  EXPECT_EQ(smooth.json["chart"]["conclusion"], "Карта EWMA: признаков сдвига среднего не обнаружено");
  const ChartRun run = Cli({"chart", m_mvl, "--param", "1", "--kind", "EWMA", "--lambda", "1"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto& c = run.json["chart"];
  EXPECT_EQ(c["over"], "means");
  EXPECT_EQ(c["sigma"]["estimator"], "R̄/d2/√n");
  EXPECT_EQ(c["sigma"]["given"], false);
  // σ = 1 / 1.128 / √2 ≈ 0.627, and 3σ ≈ 1.88, the same as A2·R̄.
  EXPECT_NEAR(c["sigma"]["value"].get<double>(), 1 / 1.128 / std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(c["centre"]["value"].get<double>(), 10.45, 1e-12);
  EXPECT_EQ(c["points"].size(), 8U);
  EXPECT_NEAR(c["points"][7]["ucl"].get<double>(), 10.45 + 1.88, 2e-3);
  EXPECT_NEAR(c["points"][7]["lcl"].get<double>(), 10.45 - 1.88, 2e-3);
  // With λ = 1 each z equals its sample mean, so the last is 13.
  EXPECT_NEAR(c["points"][7]["z"].get<double>(), 13, 1e-12);
  EXPECT_EQ(c["firstSignal"], 8);
  // --over values: the 16 measured values.
  const ChartRun values = Cli({"chart", m_mvl, "--param", "1", "--kind", "EWMA", "--over", "values", "--steady"});
  ASSERT_EQ(values.code, kExitOk) << values.err;
  EXPECT_EQ(values.json["chart"]["points"].size(), 16U);
  EXPECT_EQ(values.json["chart"]["sigma"]["estimator"], "MR̄/d2");
  EXPECT_EQ(values.json["chart"]["settings"]["limits"], "steady");
}

// Every case exits with kExitUsage and one line naming the option, its range and the value given.
TEST_F(TimeWeightedCommand, BadSettingsAreRefused) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"--kind", "EWMA", "--lambda", "0"}, "chart: --lambda expects a number above 0, at most 1, got '0'"},
      {{"--kind", "EWMA", "--lambda", "1.5"}, "chart: --lambda expects a number above 0, at most 1, got '1.5'"},
      {{"--kind", "EWMA", "--width", "-3"}, "chart: --width expects a number above 0, at most 10, got '-3'"},
      {{"--kind", "CUSUM", "--h", "0"}, "chart: --h expects a number above 0, at most 50, got '0'"},
      {{"--kind", "CUSUM", "--k", "x"}, "chart: --k expects a number from 0 to 5, got 'x'"},
      {{"--kind", "CUSUM", "--sigma", "0"}, "chart: --sigma expects a number above 0, got '0'"},
      {{"--kind", "CUSUM", "--over", "both"}, "chart: --over expects means or values, got 'both'"},
      {{"--kind", "X-R", "--lambda", "0.3"},
       "chart: --lambda, --width, --k, --h, --target, --sigma, --over, --steady and --head-start need --kind EWMA "
       "or CUSUM"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"chart", m_mvl, "--param", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChartRun run = Cli(args);
    EXPECT_EQ(run.code, kExitUsage) << c.err;
    EXPECT_EQ(run.err, c.err + "\n");
  }
}

}  // namespace
}  // namespace mv::cli
