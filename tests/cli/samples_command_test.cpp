// morvalen-cli samples: the block window's operations on a data file.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_run.h"
#include "spc/spc_file.h"
#include "support/bytes.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;
using Json = nlohmann::json;

// One block of four samples: 12 points (01.03.2024, note "Наладка", event "Смена 1"), then
// 2, 3 and 1 points on 01.03, 02.03 and 02.03. The value of each point is 10 + its number / 100.
class SamplesCommand : public ::testing::Test {
 protected:
  // Builds a semicolon table with one row per point and converts it with the create command, so
  // every test starts from a fresh one-block file holding 18 points in samples of 12, 2, 3 and 1.
  void SetUp() override {
    csv = folder.Path("t.csv");
    mvl = folder.Path("t.mvl");
    out = folder.Path("out.mvl");
    std::string table = "sample;date;time;note;event;Диаметр\n";
    // Each entry makes that many rows sharing its sample number, date, note and event; only sample
    // 1 has an event, and samples 1 and 3 have notes.
    const struct {
      int sample;
      int points;
      const char* date;
      const char* note;
      const char* event;
    } kSamples[] = {{1, 12, "01.03.2024", "Наладка", "Смена 1"},
                    {2, 2, "01.03.2024", "", ""},
                    {3, 3, "02.03.2024", "вторая", ""},
                    {4, 1, "02.03.2024", "", ""}};
    // The counter runs across all samples, so the values are distinct and rising: the first row
    // gets 10.11 and the eighteenth gets 10.28, which is the maximum the capability check expects.
    int n = 0;
    for (const auto& s : kSamples) {
      for (int p = 1; p <= s.points; ++p) {
        table += std::to_string(s.sample) + ";" + s.date + ";08:00;" + s.note + ";" + s.event + ";10." +
                 std::to_string(10 + ++n) + "\n";
      }
    }
    test::WriteFileBytes(csv, table);
    // A failed create stops the test here, since every later step reads this file.
    ASSERT_EQ(Cli({"create", mvl, "--from-csv", csv}).code, kExitOk);
  }
  Json Run(std::vector<std::string> args) {
    // Each call starts from the same head, so cases pass only the operation's own options;
    // --overwrite lets several runs in one test replace the same output.
    args.insert(args.begin(), {"samples", mvl, "--block", "1", "--out", out, "--overwrite"});
    const CliRun run = Cli(args);
    // A success needs both exit 0 and a silent error stream.
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    // The output of a failed run is not parsed; an empty Json is returned instead, and the
    // caller's checks then fail.
    return run.code == kExitOk ? Json::parse(run.out) : Json{};
  }
  static std::vector<int> Points(const Json& j) {
    std::vector<int> out;
    // Collects each sample's point count in order, e.g. {5, 5, 2, 2, 3, 1} after the 12-point
    // sample is split by 5.
    for (const Json& s : j["block"]["sampleList"]) out.push_back(s["points"].get<int>());
    return out;
  }
  // Rewrites the input file through the model.
  template <class Change>
  void ChangeFile(Change change) {
    // Reads the input file, lets the caller edit the dataset in memory and writes it back to the
    // same path, so the next command sees the change; a failing ASSERT here returns from this
    // helper only.
    SpcReadResult read = ReadSpcFile(mvl);
    ASSERT_TRUE(read.Ok()) << read.message;
    change(*read.dataset);
    std::string error;
    ASSERT_TRUE(WriteSpcFile(*read.dataset, mvl, error)) << error;
  }
  test::TempFolder folder;
  std::string csv;
  // Tests may point this at the previous output to chain one operation onto another's result.
  std::string mvl;
  std::string out;
};

TEST_F(SamplesCommand, SeparatingWritesTheResultAndWhatTheProgramSaid) {
  // 12 points split by 5 give ceil(12/5) = 3 samples of 5, 5 and 12 - 10 = 2 points, followed by
  // the untouched 2, 3 and 1; the total stays 18.
  const Json j = Run({"--separate", "1", "--size", "5"});
  EXPECT_EQ(Points(j), (std::vector<int>{5, 5, 2, 2, 3, 1}));
  EXPECT_EQ(j["operation"]["name"], "separate");
  EXPECT_EQ(j["operation"]["size"], 5);
  EXPECT_EQ(j["questions"], Json::array({"Выборка #1 будет разделена на 3 выборки по 5 замеров.\r\nОбъем последней "
                                         "выборки - 2.\r\n\r\nРазделить выборку?"}));
  EXPECT_EQ(j["information"], Json::array({"Выборка #1 успешно разделена на 3 выборки"}));
  ASSERT_EQ(j["log"].size(), 3u);
  // rfind with position 0 tests that the line starts with the given text; only its start is
  // compared.
  EXPECT_EQ(j["log"][0].get<std::string>().rfind("Start edit block #1 [Kind=Var", 0), 0u);
  EXPECT_EQ(j["log"][1], "Separate sample #1 (12 points) into 3 by 5 points");
  EXPECT_EQ(j["log"][2].get<std::string>().rfind("Finish edit block #1 [Kind=Var", 0), 0u);
  // The second piece keeps the date and time of sample 1, but its note and event are left empty.
  const Json& second = j["block"]["sampleList"][1];
  EXPECT_EQ(second["dateTime"], "01.03.2024 08:00");
  EXPECT_EQ(second["note"], "");  // only with --copy-note
  EXPECT_EQ(second["event"], "");
  EXPECT_EQ(second["active"], true);
  EXPECT_EQ(j["block"]["points"], 18);

  // The other commands read the file as saved: every point is kept.
  const CliRun info = Cli({"info", out});
  ASSERT_EQ(info.code, kExitOk) << info.err;
  const Json i = Json::parse(info.out);
  EXPECT_EQ(i["counts"]["samples"], 6);
  EXPECT_EQ(i["counts"]["points"], 18);
  const CliRun capability = Cli({"capability", out, "--param", "1"});
  ASSERT_EQ(capability.code, kExitOk) << capability.err;
  const Json c = Json::parse(capability.out);
  EXPECT_EQ(c["valueCount"], 18);
  EXPECT_EQ(c["samplesUsed"], 6);
  EXPECT_EQ(c["largestSampleSize"], 5);
  EXPECT_NEAR(c["maximum"].get<double>(), 10.28, 1e-9);
}

// Without --size, the size comes from the file's separation options: a new file stores 0 and
// splits 12 points into 5, 5, 2.
TEST_F(SamplesCommand, TheSizeComesFromTheOptionsAndIsKeptThere) {
  // A new file's separation size is 0, meaning 5.
  EXPECT_EQ(Points(Run({"--separate", "1", "--copy-note"})), (std::vector<int>{5, 5, 2, 2, 3, 1}));
  // Byte 2 of the options holds the size used when --size is absent, so the run below splits 12
  // into 4, 4, 4.
  ChangeFile([](TDatasetSPC& ds) { ds.settings.separationOptions = {0, 0, 4, 0, 0, 0, 0, 0}; });
  const Json j = Run({"--separate", "1"});
  EXPECT_EQ(Points(j), (std::vector<int>{4, 4, 4, 2, 3, 1}));
  // The file the result went to keeps the size used and the copy-note choice.
  mvl = out;
  const Json again = Run({"--separate", "1", "--size", "2", "--copy-note"});
  // With --copy-note the split-off piece keeps the note of sample 1.
  EXPECT_EQ(again["block"]["sampleList"][1]["note"], "Наладка");
  const SpcReadResult read = ReadSpcFile(out);
  ASSERT_TRUE(read.Ok());
  // The written options record this run: 2 in byte 2 for the size, and 1 in byte 0, which goes
  // with --copy-note.
  const std::array<std::uint8_t, 8> kept = {1, 0, 2, 0, 0, 0, 0, 0};
  EXPECT_EQ(read.dataset->settings.separationOptions, kept);
}

// Each case runs on the unchanged input, since Run always reads the fixture's file and replaces
// only the output. Expected counts: deleting 2-3 leaves 12, 1; exchanging 1 and 4 gives 1, 2, 3,
// 12; merging 2-4 all gives 2 + 3 + 1 = 6; merging by 2 gives 12 + 2 = 14 and 3 + 1 = 4; merging
// by dates joins the 01.03 pair and the 02.03 pair, the later pair first.
TEST_F(SamplesCommand, DeletingExchangingAndMerging) {
  const struct {
    std::vector<std::string> args;
    std::vector<int> points;
    std::vector<std::string> log;  // between the block window's start and finish lines
    std::vector<std::string> information;
  } kCases[] = {
      {{"--delete", "2-3"}, {12, 1}, {"Del smp #2..3 in block #1"}, {}},
      {{"--delete", "4-4"}, {12, 2, 3}, {"Del smp #4 in block #1"}, {}},
      {{"--exchange", "1,4"}, {1, 2, 3, 12}, {"Exchange samples from pos 1 to 4"}, {}},
      {{"--merge", "2-4", "--all"},
       {12, 6},
       {"Glue samples start: 2-4 all2one", "Glue samples 2..4 (3 smp, 6 pnt)", "Glue samples finish: 2 total"},
       {"Выборки с 2 по 4 (3 шт) успешно объединены в одну"}},
      {{"--merge", "1-4", "--by", "2"},
       {14, 4},
       {"Glue samples start: 1-4 by 2", "Glue samples 1..2 (2 smp, 14 pnt)", "Glue samples 2..3 (2 smp, 4 pnt)",
        "Glue samples finish: 2 total"},
       {"Выборки успешно объединены по 2 в одну"}},
      {{"--merge", "1-4", "--dates", "--keep-notes"},
       {14, 4},
       {"Glue samples start: 1-4 by equal dates", "Glue samples 3..4 (2 smp, 4 pnt)", "Glue samples 1..2 (2 smp, 14 pnt)",
        "Glue samples finish: 2 total"},
       {"Успешно объединены выборки с одинаковыми датами, количество объединений - 2"}},
      {{"--merge", "2-3", "--dates", "--notes"},
       {12, 2, 3, 1},
       {"Glue samples start: 2-3 by equal dates&notes", "Glue samples finish: 4 total"},
       {"Выборки не объединялись, т.к. все они имеют разные даты"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const Json j = Run(c.args);
    EXPECT_EQ(Points(j), c.points);
    std::vector<std::string> log = j["log"].get<std::vector<std::string>>();
    // Checking the size first keeps begin() + 1 and end() - 1 from crossing on a short log.
    ASSERT_GE(log.size(), 2u);
    // Only the lines between the block window's start and finish are compared; the last case has
    // none, because samples 2 and 3 have different dates and nothing merges.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end() - 1), c.log);
    EXPECT_EQ(j["information"].get<std::vector<std::string>>(), c.information);
    // The saved file's sample count must match the length of the expected list.
    EXPECT_EQ(Json::parse(Cli({"info", out}).out)["counts"]["samples"], c.points.size());
  }
}

// Each refusal: the program's message on the error stream, exit 2, no file written.
TEST_F(SamplesCommand, RefusalsWriteNothing) {
  // Cases without a file change leave the pointer null; the captureless lambdas below convert to
  // plain function pointers. Size 12 equals the sample's size and is refused, by 1 and by 201 fall
  // outside 2..200, and adding 189 points gives 12 + 2 + 189 = 203, over the limit of 200.
  const struct {
    std::vector<std::string> args;
    void (*change)(TDatasetSPC&);
    const char* error;
  } kCases[] = {
      {{"--separate", "1", "--size", "12"}, nullptr, "samples: Объем новых выборок должен быть меньше текущего\n"},
      {{"--separate", "1", "--size", "x"}, nullptr, "samples: Объем новых выборок указан неверно\n"},
      {{"--merge", "1-4", "--by", "1"}, nullptr, "samples: Количество выборок для объединения указано неверно (2..200)\n"},
      {{"--merge", "1-4", "--by", "201"}, nullptr,
       "samples: Количество выборок для объединения указано неверно (2..200)\n"},
      {{"--delete", "1-1"}, [](TDatasetSPC& ds) { ds.blockEditingAllowed = false; },
       "samples: Редактирование блока запрещено, т.к. снят флаг \"Редактировать\"\n"},
      {{"--delete", "1-1"},
       [](TDatasetSPC& ds) {
         ds.passwordHash = 12345;
         // kProtected alone gets the message about block edit mode; the next case adds
         // kProtectedView and gets the shorter message.
         ds.Block(1)->flags |= block_flag::kProtected;
       },
       "samples: Доступ к блоку \"Блок 1\" невозможен без указания пароля (только в режиме редактирования блока)\n"},
      {{"--delete", "1-1"},
       [](TDatasetSPC& ds) {
         ds.passwordHash = 12345;
         ds.Block(1)->flags |= block_flag::kProtected | block_flag::kProtectedView;
       },
       "samples: Доступ к блоку \"Блок 1\" невозможен без указания пароля\n"},
      {{"--merge", "1-2", "--all"},
       [](TDatasetSPC& ds) { ds.Block(1)->Sample(2)->AddPoints(189); },
       "samples: Невозможно объединить выборки с 1 по 2 (2 шт), т.к. их суммарный объем (203) превышает максимально "
       "возможный для одной выборки (200)\n"},
  };
  // The original bytes are restored before each case, so one case's change never leaks into the
  // next.
  const std::string original = test::ReadFileBytes(mvl);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    test::WriteFileBytes(mvl, original);
    if (c.change) ChangeFile(c.change);
    // There is no --overwrite here, and out is never created in this test, so its absence
    // afterwards shows that the refusal wrote nothing.
    std::vector<std::string> args = {"samples", mvl, "--block", "1", "--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // A password asked when opening the file comes first.
  test::WriteFileBytes(mvl, original);
  // With a password asked on open, the refusal names the file rather than the block, ahead of any
  // block check.
  ChangeFile([](TDatasetSPC& ds) {
    ds.passwordHash = 12345;
    ds.accessFlags |= access_flag::kPasswordOnOpen;
  });
  const CliRun run = Cli({"samples", mvl, "--block", "1", "--out", out, "--delete", "1-1"});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_EQ(run.err, "samples: Доступ к файлу \"" + mvl + "\" невозможен без указания пароля\n");
}

// Each malformed command line exits with the usage code, and errors are matched by substring. The
// file has one block with 4 samples, which is why block 2, range 2-5 and sample 5 are refused.
TEST_F(SamplesCommand, CommandLineErrors) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } kCases[] = {
      {{"--delete", "1-2"}, "expected FILE.mvl --block N --out OUT.mvl and one of"},
      {{"--block", "1", "--out", "o.mvl", "--delete", "1-2", "--exchange", "1,2"}, "give one of --delete"},
      {{"--block", "1", "--out", "o.mvl", "--delete", "3-2"}, "--delete expects FROM-TO"},
      {{"--block", "1", "--out", "o.mvl", "--exchange", "2,2"}, "--exchange expects I,J"},
      {{"--block", "1", "--out", "o.mvl", "--merge", "1-2"}, "--merge needs one of --all, --by N, --dates"},
      {{"--block", "1", "--out", "o.mvl", "--merge", "1-2", "--all", "--dates"}, "give one of --all, --by, --dates"},
      {{"--block", "1", "--out", "o.mvl", "--merge", "1-2", "--all", "--notes"}, "--notes belongs to --dates"},
      {{"--block", "1", "--out", "o.mvl", "--delete", "1-2", "--size", "3"}, "--size and --copy-note belong to"},
      {{"--block", "1", "--out", "o.mvl", "--separate", "1", "--all"}, "--all, --by, --dates, --notes and"},
      {{"--block", "2", "--out", "o.mvl", "--delete", "1-1"}, "has 1 blocks, not block 2"},
      {{"--block", "1", "--out", "o.mvl", "--delete", "2-5"}, "--delete 2-5: block 1 has 4 samples"},
      {{"--block", "1", "--out", "o.mvl", "--separate", "5"}, "--separate 5: block 1 has 4 samples"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    // Unlike Run, this head omits --block and --out, so cases can leave them out.
    std::vector<std::string> args = {"samples", mvl};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
}

TEST_F(SamplesCommand, TheOutputMayBeTheInput) {
  // Input and output are the same file: deleting sample 1 leaves 2, 3, 1, and info on the input
  // then sees 6 points.
  out = mvl;
  EXPECT_EQ(Points(Run({"--delete", "1-1"})), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(Json::parse(Cli({"info", mvl}).out)["counts"]["points"], 6);
}

}  // namespace
}  // namespace mv::cli
