// morvalen-cli import.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_run.h"
#include "support/bytes.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;
using Json = nlohmann::json;

// Each test gets a fresh folder with three related files: a semicolon table, the .mvl that create
// makes from it, and the .mef that export writes from that .mvl.
class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    csv = folder.Path("t.csv");
    mvl = folder.Path("t.mvl");
    mef = folder.Path("t.mef");
    std::string table = "block;sample;date;Диаметр;Длина\n";
    // There are twelve samples of four points each. Samples 1–6 go to block Б1 and 7–12 to Б2, so
    // each block starts with six samples.
    for (int s = 1; s <= 12; ++s) {
      for (int p = 0; p < 4; ++p) {
        // The day is 1 + s % 9, so sample 9 gets day 01. Диаметр is 10 plus (s·7 + p·3) % 11
        // hundredths; for example, s = 1, p = 2 gives 13 % 11 = 2, so 10.02. Длина is 50 + p.
        table += (s <= 6 ? "Б1;" : "Б2;") + std::to_string(s) + ";0" + std::to_string(1 + s % 9) + ".03.2024;" +
                 std::to_string(10 + (s * 7 + p * 3) % 11 / 100.0) + ";" + std::to_string(50 + p) + "\n";
      }
    }
    test::WriteFileBytes(csv, table);
    ASSERT_EQ(Cli({"create", mvl, "--from-csv", csv}).code, kExitOk);
    ASSERT_EQ(Cli({"export", mvl, "--mef", mef}).code, kExitOk);
  }
  // The figures of a command, without the file's name.
  static Json Figures(const CliRun& run) {
    Json j = Json::parse(run.out);
    // The file name differs between the two datasets, so it is dropped before their figures are
    // compared.
    j.erase("file");
    return j;
  }
  test::TempFolder folder;
  std::string csv;
  std::string mvl;
  std::string mef;
};

TEST_F(ImportCommand, RoundTripGivesTheSameFigures) {
  const std::string back = folder.Path("back.mvl");
  const CliRun run = Cli({"import", mef, "--out", back});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_TRUE(j["ok"].get<bool>());
  EXPECT_EQ(j["target"], "new");
  EXPECT_EQ(j["parameters"]["created"].size(), 2u);
  EXPECT_EQ(j["parameters"]["created"][1]["position"], 2);
  EXPECT_EQ(j["blocks"]["created"].size(), 2u);
  // 12 samples of 4 points give 48 points, and two parameters per point give 96 values.
  EXPECT_EQ(j["samples"], 12);
  EXPECT_EQ(j["points"], 48);
  EXPECT_EQ(j["values"], 96);
  EXPECT_EQ(j["log"].back(), "Import OK: 2+0 new parameters, 2+0 new blocks, 0+0 existing blocks");
  // The new dataset has the report kinds of one made by `create`.
  const Json created = Json::parse(Cli({"info", mvl}).out);
  const Json imported = Json::parse(Cli({"info", back}).out);
  ASSERT_FALSE(created["reportKinds"].empty());
  EXPECT_EQ(imported["reportKinds"].size(), created["reportKinds"].size());
  // Each command runs once on the original file and once on the imported one, with the path
  // inserted right after the command name.
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"capability", "--param", "1"}, {"capability", "--param", "2", "--block", "2"},
        {"chart", "--param", "1", "--kind", "X-R"}}) {
    std::vector<std::string> a = command;
    a.insert(a.begin() + 1, mvl);
    std::vector<std::string> b = command;
    b.insert(b.begin() + 1, back);
    const CliRun one = Cli(a);
    const CliRun two = Cli(b);
    ASSERT_EQ(one.code, kExitOk) << one.err;
    ASSERT_EQ(two.code, kExitOk) << two.err;
    EXPECT_EQ(Figures(one), Figures(two)) << command[0];
  }
}

// add.mef uses the current dataset, takes Диаметр under alias D and block Б2, and adds one sample
// with one point.
TEST_F(ImportCommand, IntoAnExistingFileInPlace) {
  const std::string add = folder.Path("add.mef");
  test::WriteFileBytes(add,
                       "\xEF\xBB\xBFMORVALEN EXCHANGE FORMAT\r\nVERSION 3\r\nUSE CURRENT DATASET\r\n"
                       "USE PARAMETER \"Диаметр\" ALIAS=D\r\nUSE BLOCK \"Б2\"\r\nADD SAMPLE\r\nADD POINT D=10.5\r\n");
  const CliRun run = Cli({"import", add, "--out", mvl, "--into", mvl});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_EQ(j["target"], "current");
  EXPECT_EQ(j["blocks"]["used"][0]["samples"], 1);
  const CliRun capability = Cli({"capability", mvl, "--param", "1", "--block", "2"});
  ASSERT_EQ(capability.code, kExitOk) << capability.err;
  // Б2 held six samples from SetUp, so the one import makes seven.
  EXPECT_EQ(Json::parse(capability.out)["samplesSeen"], 7);
  // Without --into the same file has no current dataset.
  const CliRun alone = Cli({"import", add, "--out", folder.Path("x.mvl")});
  EXPECT_EQ(alone.code, kExitFailed);
  EXPECT_EQ(alone.err, "import: нет текущего открытого набора данных\n");
}

TEST_F(ImportCommand, FailuresChangeNoFile) {
  const std::string bad = folder.Path("bad.mef");
  // The script clears Б2, then breaks on a bad value in a point whose command spans two lines.
  test::WriteFileBytes(bad,
                       "\xEF\xBB\xBFMORVALEN EXCHANGE FORMAT\r\nVERSION 3\r\nUSE CURRENT DATASET\r\n"
                       "USE PARAMETER \"Диаметр\" ALIAS=D\r\nUSE BLOCK \"Б2\" CLEAR=Y\r\nADD SAMPLE\r\nADD POINT\r\n"
                       "* D=abc\r\n");
  const std::string before = test::ReadFileBytes(mvl);
  const CliRun run = Cli({"import", bad, "--out", mvl, "--into", mvl});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_EQ(run.err, "import: неверно указано числовое значение (DABC)\n");
  const Json j = Json::parse(run.out);
  EXPECT_FALSE(j["ok"].get<bool>());
  EXPECT_EQ(j["error"]["firstLine"], 7);
  EXPECT_EQ(j["error"]["lastLine"], 8);
  EXPECT_EQ(j["error"]["command"], "ADD POINT D=abc");
  // Neither the clear nor the sample before the bad value reaches the file, which stays byte for
  // byte as before.
  EXPECT_EQ(test::ReadFileBytes(mvl), before);

  // A new dataset that fails its check is not written at all.
  const std::string guarded = folder.Path("guarded.mef");
  // This script only creates a dataset; the import refuses it, and no output file appears.
  test::WriteFileBytes(guarded,
                       "MORVALEN EXCHANGE FORMAT\r\nVERSION 3\r\nCREATE DATASET\r\n"
                       "CREATE PARAMETER X ALIAS=X\r\nCREATE BLOCK B SAMPLESIZE=250\r\n");
  const std::string out = folder.Path("never.mvl");
  const CliRun refused = Cli({"import", guarded, "--out", out});
  EXPECT_EQ(refused.code, kExitFailed);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A hostile file's text reaches the terminal without its control characters (an escape
// sequence could rewrite the screen); the JSON keeps them escaped.
TEST_F(ImportCommand, TheErrorStreamGetsNoControlCharacters) {
  // The script holds nothing but control and escape bytes, so the import cannot read it.
  const std::string bad = folder.Path("esc.mef");
  test::WriteFileBytes(bad, "\x1b]0;title\x07\x1b[2J\x7f\r\n");
  const CliRun run = Cli({"import", bad, "--out", folder.Path("never.mvl")});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_FALSE(run.err.empty());
  // The last byte is the line's closing newline, the only control character allowed on standard
  // error.
  for (const char c : run.err.substr(0, run.err.size() - 1)) {
    EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << static_cast<int>(c);
  }
  // The JSON message still holds the escape byte, in JSON's escaped form.
  EXPECT_NE(Json::parse(run.out)["error"]["message"].get<std::string>().find('\x1b'), std::string::npos);
}

TEST_F(ImportCommand, OldSampleFilesGoToTheirOwnCommand) {
  // The .SMP name does not exist, so the import reports it as not found, while a .csv input ends
  // with the usage exit code.
  const CliRun run = Cli({"import", folder.Path("x.SMP"), "--out", folder.Path("x.mvl")});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_EQ(run.err, "import: Файл не найден: " + folder.Path("x.SMP") + "\n");
  const CliRun other = Cli({"import", folder.Path("x.csv"), "--out", folder.Path("x.mvl")});
  EXPECT_EQ(other.code, kExitUsage);
}

// One rule for every command that writes a file: never over its input, never over another
// existing file without --overwrite; the --into file may be named, which is the update asked for.
TEST_F(ImportCommand, WhatACommandMayWriteOver) {
  const std::string smp = folder.Path("old.smp");
  test::WriteFileBytes(smp, "SAMPLE\n1\n2\n");
  const std::string existing = folder.Path("existing.mvl");
  const std::string add = folder.Path("add.mef");
  test::WriteFileBytes(add,
                       "\xEF\xBB\xBFMORVALEN EXCHANGE FORMAT\r\nVERSION 3\r\nUSE CURRENT DATASET\r\n"
                       "USE PARAMETER \"Диаметр\" ALIAS=D\r\nUSE BLOCK \"Б2\"\r\nADD SAMPLE\r\nADD POINT D=10.5\r\n");
  const std::string exists = " already exists (--overwrite replaces it)\n";
  const std::string itself = " is the input file itself: give another name for the output\n";
  const struct {
    std::vector<std::string> args;
    std::string refusal;  // "" when it writes
  } kCases[] = {
      {{"import", mef, "--out", mef}, "import: " + mef + itself},
      {{"import", mef, "--out", existing}, "import: " + existing + exists},
      {{"import", smp, "--out", existing}, "import: " + existing + exists},
      {{"import", add, "--into", mvl, "--out", existing}, "import: " + existing + exists},
      {{"export", mvl, "--mef", mvl}, "export: " + mvl + itself},
      {{"export", mvl, "--mef", existing}, "export: " + existing + exists},
      {{"samples", mvl, "--block", "1", "--out", existing, "--exchange", "1,2"}, "samples: " + existing + exists},
      {{"filter", mvl, "--kind", "var", "--out", existing, "--off"}, "filter: " + existing + exists},
      {{"import", mef, "--out", existing, "--overwrite"}, ""},
      {{"import", smp, "--out", existing, "--overwrite"}, ""},
      {{"import", add, "--into", mvl, "--out", mvl}, ""},
      {{"samples", mvl, "--block", "1", "--out", mvl, "--exchange", "1,2"}, ""},
  };
  // existing is rewritten to "keep" before each case, and the input's bytes are read first, so a
  // refusal can be shown to leave both files untouched. Every case has at least four arguments, so
  // args[3] exists for the trace.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[3]);
    test::WriteFileBytes(existing, "keep");
    const std::string input = test::ReadFileBytes(c.args[1]);
    const CliRun run = Cli(c.args);
    if (c.refusal.empty()) {
      EXPECT_EQ(run.code, kExitOk) << run.err;
    } else {
      EXPECT_EQ(run.code, kExitFailed);
      EXPECT_EQ(run.err, c.refusal);
      EXPECT_EQ(test::ReadFileBytes(existing), "keep");
      EXPECT_EQ(test::ReadFileBytes(c.args[1]), input);
    }
  }
}

// Two imports into one file at the same time, again and again: each waits for the other, so
// the file ends with every addition and always reads.
TEST_F(ImportCommand, TwoWritersIntoOneFileLoseNoUpdate) {
  const std::string add = folder.Path("add.mef");
  test::WriteFileBytes(add,
                       "\xEF\xBB\xBFMORVALEN EXCHANGE FORMAT\r\nVERSION 3\r\nUSE CURRENT DATASET\r\n"
                       "USE PARAMETER \"Длина\" ALIAS=L\r\nUSE BLOCK \"Б2\"\r\nADD SAMPLE\r\nADD POINT L=50\r\n");
  constexpr int kTrials = 50;
  for (int trial = 1; trial <= kTrials; ++trial) {
    // CliTwiceAtOnce runs the same import twice at the same time. Each trial adds two samples to
    // Б2, which started with six, so after trial t it holds 6 + 2t.
    ASSERT_TRUE(test::CliTwiceAtOnce({"import", add, "--into", mvl, "--out", mvl})) << "trial " << trial;
    // Parameter 2 is Длина, the parameter the script adds its point to.
    const CliRun capability = Cli({"capability", mvl, "--param", "2", "--block", "2"});
    ASSERT_EQ(capability.code, kExitOk) << capability.err;
    ASSERT_EQ(Json::parse(capability.out)["samplesSeen"], 6 + 2 * trial) << "trial " << trial;
  }
}

}  // namespace
}  // namespace mv::cli
