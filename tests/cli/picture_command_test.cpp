// morvalen-cli picture, in builds with the GUI: pictures of the demo without a display, and bad
// input that writes nothing and leaves an existing file as it was.
#ifdef MV_HAVE_PICTURE

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cli_run.h"

namespace mv::test {
namespace {

// The demo data file in the source tree, which every test draws from.
const std::string kDemo = std::string(MV_SOURCE_DIR) + "/examples/demo.mvl";

// Each test gets its own folder under the system temporary directory, named by process id. SetUp
// creates it and TearDown removes it with everything inside.
class PictureCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("mv_picture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  std::filesystem::path m_dir;
};

TEST_F(PictureCommand, DrawsTheDemoChartsInEveryFormat) {
  const struct {
    const char* kind;
    const char* name;
    const char* format;
  } kCases[] = {{"X-R", "xr.png", "png"}, {"x-MR", "xmr.jpg", "jpeg"}, {"X-R", "xr.bmp", "bmp"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CliRun r = Cli({"picture", kDemo, "--param", "1", "--kind", c.kind, "--out", Path(c.name), "--size", "640x480"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["format"], c.format);
    EXPECT_EQ(j["width"], 640);
    EXPECT_EQ(j["height"], 480);
    // The X-R and x-MR kinds each give two charts, and the first must have points.
    ASSERT_EQ(j["charts"].size(), 2U);
    EXPECT_GT(j["charts"][0]["pointCount"].get<int>(), 0);
    EXPECT_TRUE(std::filesystem::file_size(Path(c.name)) > 0);
  }
}

// Each chart's conclusion line is drawn and named in the JSON: the words of the limits in force,
// nothing for a chart that shows no limits (the demo's parameter has no tolerance, so its X
// chart has no regulation limits; the R chart keeps its control limits).
TEST_F(PictureCommand, GivesEachChartsConclusionLine) {
  // upper and lower are the expected starts of the two charts' conclusion lines. nullptr means the
  // upper one must be empty, as with --regulation.
  const struct {
    std::vector<std::string> extra;
    const char* upper;
    const char* lower;
  } kCases[] = {
      {{"--kind", "X-R"}, "Контрольная карта: ", "Контрольная карта: "},
      {{"--kind", "x-MR", "--block", "2"}, "Контрольная карта (n=2): ", "Контрольная карта (n=2): "},
      {{"--kind", "X-R", "--regulation"}, nullptr, "Контрольная карта: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.extra.back());
    std::vector<std::string> args{"picture", kDemo, "--param", "1", "--out", Path("c.png"), "--size", "400x300"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliRun r = Cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["charts"].size(), 2U);
    const std::string upper = j["charts"][0]["conclusion"], lower = j["charts"][1]["conclusion"];
    if (c.upper == nullptr) {
      EXPECT_EQ(upper, "");
    } else {
      // rfind from position 0 only matches at the start, so this is a starts-with test.
      EXPECT_EQ(upper.rfind(c.upper, 0), 0U) << upper;
    }
    EXPECT_EQ(lower.rfind(c.lower, 0), 0U) << lower;
  }
}

// The time-weighted charts as the chart window draws them, with the chart command's figures.
TEST_F(PictureCommand, DrawsEwmaAndCusumCharts) {
  // EWMA and CUSUM each give one chart, whose code is the kind word in extra[1]. Its conclusion
  // and beyond count must equal those the chart command gives for the same options.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--kind", "EWMA", "--lambda", "0.1"}, {"--kind", "CUSUM", "--h", "5"}}) {
    SCOPED_TRACE(extra[1]);
    std::vector<std::string> args{"picture", kDemo, "--param", "1", "--out", Path("w.png"), "--size", "600x400"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = Cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["charts"].size(), 1U);
    EXPECT_EQ(j["charts"][0]["code"], extra[1]);
    std::vector<std::string> chart{"chart", kDemo, "--param", "1"};
    chart.insert(chart.end(), extra.begin(), extra.end());
    const auto c = nlohmann::json::parse(Cli(chart).out);
    EXPECT_EQ(j["charts"][0]["conclusion"], c["chart"]["conclusion"]);
    EXPECT_EQ(j["charts"][0]["beyondCount"], c["chart"]["beyondCount"]);
    // The first four bytes must be the PNG file signature.
    EXPECT_EQ(ReadFileBytes(Path("w.png")).substr(0, 4), "\x89PNG");
  }
  // --lambda belongs to the time-weighted charts, so with X-R the command refuses with code 2.
  const CliRun bad = Cli({"picture", kDemo, "--param", "1", "--kind", "X-R", "--lambda", "0.2", "--out", Path("b.png")});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("need --kind EWMA or CUSUM"), std::string::npos) << bad.err;
}

TEST_F(PictureCommand, HonoursTheStoredFilterUnlessToldNot) {
  const std::string filtered = Path("filtered.mvl");
  // Writes filtered.mvl with a stored filter that --on switches on, as the input for both runs
  // below.
  const CliRun made = Cli({"filter", kDemo, "--kind", "var", "--out", filtered, "--on", "--condition", "1|>|20"});
  ASSERT_EQ(made.code, 0) << made.err;
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "--no-filter" : "stored filter");
    std::vector<std::string> args{"picture", filtered, "--param", "1", "--kind", "X-R", "--out", Path("f.png"),
                                  "--size", "320x240"};
    if (off) args.emplace_back("--no-filter");
    const CliRun r = Cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // The stored filter is in force in both runs; --no-filter only stops it from being applied.
    EXPECT_TRUE(j["filter"]["inForce"].get<bool>());
    EXPECT_EQ(j["filter"]["applied"].get<bool>(), !off);
  }
}

TEST_F(PictureCommand, BadInputWritesNothingAndKeepsAnExistingFile) {
  const std::string out = Path("kept.png");
  // The temporary stream closes at the end of this statement, so "previous" is on disk before any
  // run.
  std::ofstream(out) << "previous";
  // Each option set is refused, and every run points --out at the existing file.
  const std::vector<std::string> kBad[] = {
      {"--size", "99x500"},
      {"--size", "500x10001"},
      {"--display", "8"},
      {"--display", "128"},
      {"--param", "Нет такого"},
      {"--block", "7"},
  };
  for (const auto& extra : kBad) {
    SCOPED_TRACE(extra[1]);
    std::vector<std::string> args = {"picture", kDemo, "--param", "1", "--kind", "X-R", "--out", out};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, 2);
    // Each refusal is a single stderr line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // A .gif output is refused and no file is created.
  const CliRun gif = Cli({"picture", kDemo, "--param", "1", "--kind", "X-R", "--out", Path("a.gif")});
  EXPECT_EQ(gif.code, 2);
  EXPECT_FALSE(std::filesystem::exists(Path("a.gif")));
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // After all the refusals, the existing file still holds only "previous".
  EXPECT_EQ(text.str(), "previous");
}

}  // namespace
}  // namespace mv::test

#endif
