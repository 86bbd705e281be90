// morvalen-cli picture --kind histogram, in builds with the GUI: the demo's histograms in every
// format without a display, and bad input that writes nothing and keeps an existing file.
#ifdef MV_HAVE_PICTURE

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

#include "cli_run.h"

namespace mv::test {
namespace {

// The demo file sits in the source tree, whose root the build passes in as MV_SOURCE_DIR.
const std::string kDemo = std::string(MV_SOURCE_DIR) + "/examples/demo.mvl";

class HistogramPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test processes from sharing one folder.
    m_dir = std::filesystem::temp_directory_path() / ("mv_histogram_picture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  std::filesystem::path m_dir;
};

// Each case draws the demo's Шероховатость Ra at 640x400, then checks the JSON summary and the
// file's leading bytes. For the default bin count, log10 250 ≈ 2.398, times 3.3 ≈ 7.91, rounds to
// 8, plus one gives 9. An asked count of 3 rises to 5, and 40 falls to 20.
TEST_F(HistogramPicture, DrawsTheDemoInEveryFormatWithTheBinsAskedFor) {
  const struct {
    const char* name;
    std::vector<std::string> extra;
    const char* format;
    const char* magic;  // the first bytes of the format
    int bins;
  } kCases[] = {
      {"h.png", {}, "png", "\x89PNG", 9},  // 250 values: round(3.3 log 250) + 1
      {"h.jpg", {"--bins", "12", "--lang", "en"}, "jpeg", "\xFF\xD8\xFF", 12},
      {"h.bmp", {"--bins", "3", "--block", "2"}, "bmp", "BM", 5},  // limited to 5..20
      {"h2.png", {"--bins", "40", "--block", "1", "--samples", "1-10"}, "png", "\x89PNG", 20},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"picture", kDemo, "--param", "Шероховатость Ra", "--kind", "histogram",
                                  "--out", Path(c.name), "--size", "640x400"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliRun r = Cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["format"], c.format);
    EXPECT_EQ(j["kind"], "histogram");
    EXPECT_EQ(j["width"], 640);
    EXPECT_EQ(j["height"], 400);
    EXPECT_EQ(j["binCount"], c.bins);
    EXPECT_GT(j["valueCount"].get<int>(), 0);
    EXPECT_FALSE(j["filter"]["applied"].get<bool>());
    const std::string bytes = ReadFileBytes(Path(c.name));
    // Only as many bytes as the magic string holds are compared; the rest of the picture is not
    // checked.
    EXPECT_EQ(bytes.substr(0, std::string(c.magic).size()), c.magic);
  }
  // Both blocks hold 250 values; one block of them fewer.
  const CliRun all = Cli({"picture", kDemo, "--param", "1", "--kind", "histogram", "--out", Path("a.png")});
  const CliRun one = Cli({"picture", kDemo, "--param", "1", "--kind", "histogram", "--block", "1", "--out",
                          Path("b.png")});
  ASSERT_EQ(all.code, 0);
  ASSERT_EQ(one.code, 0);
  EXPECT_EQ(nlohmann::json::parse(all.out)["valueCount"], 250);
  // The two blocks together give the 250, so one block alone must give fewer.
  EXPECT_LT(nlohmann::json::parse(one.out)["valueCount"].get<int>(), 250);

  // The values transformed: the same count, the method and the fit in the title.
  const CliRun johnson = Cli({"picture", kDemo, "--param", "Шероховатость Ra", "--kind", "histogram", "--transformed",
                              "johnson", "--out", Path("j.png")});
  ASSERT_EQ(johnson.code, 0) << johnson.err;
  const auto j = nlohmann::json::parse(johnson.out);
  EXPECT_EQ(j["valueCount"], 250);
  EXPECT_EQ(j["transformed"], "johnson");
  EXPECT_EQ(j["title"], "Шероховатость Ra: Джонсон SU");
}

// Every refusal here must exit with 2, print one error line, print nothing on standard output, and
// leave kept.png holding "previous".
TEST_F(HistogramPicture, BadInputWritesNothingAndKeepsAnExistingFile) {
  const std::string out = Path("kept.png");
  WriteFileBytes(out, "previous");
  const std::string huge = Path("huge.mvl");
  // This builds a file whose values sit near the double limit, for the refusal that reports values
  // as too large.
  ASSERT_EQ(CreateValuesNearTheDoubleLimit(Path("huge.csv"), huge), 0);
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* says;  // a piece of the one error line
  } kCases[] = {
      {"no bins", {kDemo, "--bins", "0"}, "--bins"},
      {"bins not a number", {kDemo, "--bins", "many"}, "--bins"},
      {"size", {kDemo, "--size", "99x500"}, "--size"},
      {"parameter", {kDemo, "--param", "Нет такого"}, "no parameter"},
      {"block", {kDemo, "--block", "7"}, "7"},
      {"samples without a block", {kDemo, "--samples", "1-5"}, "--samples"},
      {"values too large", {huge}, "слишком велики"},
      {"a method that transforms nothing", {kDemo, "--transformed", "percentile"}, "--transformed"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"picture"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Cases that name no parameter get the first one by position; cases that name one keep it.
    if (std::find(args.begin(), args.end(), "--param") == args.end()) args.insert(args.end(), {"--param", "1"});
    args.insert(args.end(), {"--kind", "histogram", "--out", out});
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, 2);
    // Exactly one newline on standard error means exactly one error line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(ReadFileBytes(out), "previous");
  }
  // An unsupported extension is refused before any file is created.
  const CliRun gif = Cli({"picture", kDemo, "--param", "1", "--kind", "histogram", "--out", Path("h.gif")});
  EXPECT_EQ(gif.code, 2);
  EXPECT_FALSE(std::filesystem::exists(Path("h.gif")));
}

}  // namespace
}  // namespace mv::test

#endif
