// morvalen-cli report: the demo and a file made by create as the program builds their reports,
// without a display; every refusal with exit code 2, the data file never written.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "cli_run.h"
#include "reports/report_document.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::Cli;
using test::CliRun;

// The demo data file in the source tree, used by the last test.
const std::string kDemo = std::string(MV_SOURCE_DIR) + "/examples/demo.mvl";

class ReportCommand : public ::testing::Test {
 protected:
  // Writes 12 samples of 4 rows each for two parameters, then makes the data file with create,
  // giving a tolerance for the first parameter only.
  void SetUp() override {
    std::string table = "sample;Диаметр;Длина\n";
    for (int s = 1; s <= 12; ++s) {
      for (int i = 0; i < 4; ++i) {
        // Диаметр is 10 + 0.01 × ((7s + 3i) mod 5 − 2), between 9.98 and 10.02. For example, s =
        // 1, i = 0 gives 7 mod 5 = 2 and so 10.00. Длина cycles through 50.0, 50.1 and 50.2.
        table += std::to_string(s) + ";" + std::to_string(10 + 0.01 * ((s * 7 + i * 3) % 5 - 2)) + ";" +
                 std::to_string(50 + 0.1 * ((s + i) % 3)) + "\n";
      }
    }
    test::WriteFileBytes(csv, table);
    const CliRun made = Cli({"create", mvl, "--from-csv", csv, "--tolerance", "Диаметр=9.9:10.1:10"});
    ASSERT_EQ(made.code, 0) << made.err;
  }
  // dir must come before csv and mvl, because they are initialised from it in declaration order.
  test::TempFolder dir;
  std::string csv = dir.Path("t.csv");
  std::string mvl = dir.Path("t.mvl");
};

TEST_F(ReportCommand, AFileMadeByCreate) {
  // The data file's bytes before the run, to show that the report never writes it.
  const std::string before = test::ReadFileBytes(mvl);
  // The output path has Cyrillic letters and a subfolder that the test does not create.
  const std::string out = dir.Path("Отчеты/первый");
  const CliRun run = Cli({"report", mvl, "--block", "1", "--out", out, "--samples", "2-9", "--lang", "en", "--header",
                          "Shaft <A&B>", "--creator", "Петров", "--columns", "1,2,13", "--condition", "Диаметр:Cpk>=1"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["folder"], out);
  // The JSON title keeps the header as given, while the HTML below escapes it.
  EXPECT_EQ(json["title"], "Shaft <A&B>");
  EXPECT_EQ(json["language"], "en");
  EXPECT_EQ(json["kind"]["id"], 1);
  EXPECT_EQ(json["samples"]["text"], "2-9");
  EXPECT_EQ(json["parameters"], nlohmann::json::array({"Диаметр", "Длина"}));
  EXPECT_TRUE(json["attestation"].is_object());
  // pdf is null because --pdf was not given.
  EXPECT_TRUE(json["pdf"].is_null());
  ReportDocument doc;
  int code = 0;
  // Reads the written report document into doc; code is an output the test does not check.
  ASSERT_TRUE(ReadReportDocument(json["document"], doc, code));
  EXPECT_NE(doc.html.find("<h1 align=\"center\" class=\"mainhdr\">Shaft &lt;A&amp;B&gt;</h1>"), std::string::npos);
  EXPECT_NE(doc.html.find("This report was created by"), std::string::npos);
  EXPECT_NE(doc.html.find("Check result: Process can"), std::string::npos);
  EXPECT_EQ(doc.html.find("Extended analysis"), std::string::npos);  // only when asked for
  EXPECT_EQ(test::ReadFileBytes(mvl), before);  // never written

  // The extended analysis for this run: rows after the parameter table of each parameter.
  const CliRun extended = Cli({"report", mvl, "--block", "1", "--out", dir.Path("x"), "--extended", "tests,percentile"});
  ASSERT_EQ(extended.code, 0) << extended.err;
  ASSERT_TRUE(ReadReportDocument(nlohmann::json::parse(extended.out)["document"], doc, code));
  EXPECT_NE(doc.html.find("Расширенный анализ: Диаметр"), std::string::npos);
  EXPECT_NE(doc.html.find("Критерий Шапиро-Уилка"), std::string::npos);
  EXPECT_NE(doc.html.find("Процентильный метод"), std::string::npos);
  EXPECT_EQ(doc.html.find("95 % ДИ"), std::string::npos);  // no intervals asked
}

TEST_F(ReportCommand, Refusals) {
  // A regular file, used below as an --out that is not a folder.
  test::WriteFileBytes(dir.Path("plain"), "x");
  // Each case is appended after "report" and the data file. It must exit with its code, print a
  // stderr line containing the message and write nothing on stdout. The first case lacks --out,
  // "5-40" asks for more than the 12 samples, and "Вес" is not a parameter of the file.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"--block", "1"}, 2, "expected FILE.mvl --block N --out DIR"},
      {{"--block", "3", "--out", dir.Path("o")}, 2, "has no block 3"},
      {{"--block", "1", "--out", dir.Path("o"), "--samples", "5-40"}, 2, "block 1 has 12 samples"},
      {{"--block", "1", "--out", dir.Path("o"), "--samples", "7-5"}, 2, "--samples"},
      {{"--block", "1", "--out", dir.Path("o"), "--kind", "77"}, 2, "has no report kind '77'"},
      {{"--block", "1", "--out", dir.Path("o"), "--attest", "Приемка"}, 2, "has no attestation kind 'Приемка'"},
      {{"--block", "1", "--out", dir.Path("o"), "--condition", "Вес:Cpk>=1"}, 2, "--condition 'Вес:Cpk>=1'"},
      {{"--block", "1", "--out", dir.Path("o"), "--columns", "1,99"}, 2, "column 99 is not offered"},
      {{"--block", "1", "--out", dir.Path("o"), "--picture", "ZZ"}, 2, "--picture"},
      {{"--block", "1", "--out", dir.Path("o"), "--extended", "tests,normal"}, 2, "--extended expects"},
      {{"--block", "1", "--out", dir.Path("o"), "--picture", "P"}, 2, "not a picture of"},
      {{"--block", "1", "--out", dir.Path("plain")}, 2, "is a file, not a folder"},
      {{"--block", "1", "--out", dir.Path("o"), "--attest", "1", "--no-attest"}, 2, "exclude each other"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"report", mvl};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, c.code) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  std::vector<std::string> six{"report", mvl, "--block", "1", "--out", dir.Path("o")};
  // Six --picture XR options, one more than the limit the message names.
  for (int i = 0; i < 6; ++i) six.insert(six.end(), {"--picture", "XR"});
  EXPECT_NE(Cli(six).err.find("at most 5 pictures"), std::string::npos);
  // A data file that does not exist gives a nonzero exit code.
  EXPECT_NE(Cli({"report", dir.Path("none.mvl"), "--block", "1", "--out", dir.Path("o")}).code, 0);
}

// With picture support, two pictures and a PDF are made from the demo without a display. Without
// it, --pdf is refused with code 2.
TEST(ReportCommandDemo, PicturesAndPdfWithoutADisplay) {
  test::TempFolder dir;
  const CliRun run = Cli({"report", kDemo, "--block", "1", "--out", dir.Path("r"), "--picture", "XR", "--picture",
                          "Hg:1", "--pdf"});
#ifdef MV_HAVE_PICTURE
  ASSERT_EQ(run.code, 0) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  ASSERT_EQ(json["pictures"].size(), 2u);
  for (const auto& p : json["pictures"]) {
    EXPECT_TRUE(p["produced"].get<bool>()) << p.dump();
    // Each picture's file name is relative to the report folder.
    EXPECT_TRUE(fs::exists(dir.Path("r/" + p["file"].get<std::string>())));
  }
  EXPECT_TRUE(fs::exists(json["pdf"].get<std::string>()));
#else
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("--pdf"), std::string::npos);
#endif
}

}  // namespace
}  // namespace mv
