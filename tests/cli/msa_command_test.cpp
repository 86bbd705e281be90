#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;

// A file made by msa-create with a GRR study and a bias study appended to it.
class MsaCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFileBytes(grr, "operator;trial;P1;P2;P3\nA;1;1.01;2.02;3.00\nA;2;1.02;2.01;3.01\n"
                              "B;1;1.00;2.03;2.99\nB;2;1.01;2.02;3.02\n");
    // Ten values: msa-create computes the study, and a bias study needs at least ten.
    test::WriteFileBytes(bias, "value\n10.01\n10.02\n9.99\n10.00\n10.01\n10.02\n10.00\n9.99\n10.01\n10.02\n");
    const CliRun made = Cli({"msa-create", msa, "--kind", "grr", "--from-csv", grr, "--detail", "Вал", "--parameter",
                             "D", "--tolerance", "0.9:1.1", "--purpose", "Проверка"});
    ASSERT_EQ(made.code, kExitOk) << made.err;
    const CliRun appended = Cli({"msa-create", msa, "--append", "--kind", "bias", "--from-csv", bias, "--reference", "10"});
    ASSERT_EQ(appended.code, kExitOk) << appended.err;
  }

  // msa-info without what a save changes: the file's name, its identifier and save counter.
  nlohmann::json Info(const std::string& file) {
    const CliRun run = Cli({"msa-info", file});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    nlohmann::json info = nlohmann::json::parse(run.out);
    for (const char* key : {"file", "id", "saveCounter"}) info.erase(key);
    return info;
  }

  test::FakePlatform platform;
  test::TempFolder folder;
  const std::string grr = folder.Path("grr.csv");
  const std::string bias = folder.Path("bias.csv");
  const std::string msa = folder.Path("s.msa");
};

TEST_F(MsaCommands, CreatedStudiesAreListedWithTheirBooks) {
  const nlohmann::json info = Info(msa);
  EXPECT_EQ(info["version"], 4);
  EXPECT_EQ(info["purpose"], "Проверка");
  ASSERT_EQ(info["studies"].size(), 2u);
  EXPECT_EQ(info["studies"][0]["kindWord"], "GRR");
  EXPECT_EQ(info["studies"][0]["name"], "grr");
  EXPECT_EQ(info["studies"][1]["name"], "bias");
  EXPECT_EQ(info["books"].size(), 3u);
  EXPECT_NE(info.dump().find("Вал"), std::string::npos);  // the detail made in its book
}

// Converting a converted file again changes nothing but what every save changes.
TEST_F(MsaCommands, ConvertingTwiceGivesTheSameDataset) {
  const std::string once = folder.Path("once.msa");
  const std::string twice = folder.Path("twice.msa");
  ASSERT_EQ(Cli({"msa-convert", msa, once}).code, kExitOk);
  ASSERT_EQ(Cli({"msa-convert", once, twice}).code, kExitOk);
  EXPECT_EQ(Info(once), Info(twice));
  EXPECT_EQ(Info(msa), Info(once));
}

// msa-convert writes as every other writing command: never over its input (under any name),
// never over an existing file without --overwrite; a refusal leaves the files as they were.
TEST_F(MsaCommands, ConvertNeverWritesOverItsInputNorAnExistingFileUnasked) {
  const std::string existing = folder.Path("existing.msa");
  const std::string link = folder.Path("link.msa");
  test::WriteFileBytes(existing, "keep");
  std::filesystem::create_symlink(msa, link);
  const std::string input = test::ReadFileBytes(msa);
  const struct {
    std::vector<std::string> args;
    int code;
    const char* err;
  } kCases[] = {
      {{msa, msa}, kExitFailed, "is the input file itself"},
      {{msa, link, "--overwrite"}, kExitFailed, "is the input file itself"},
      {{msa, existing}, kExitFailed, "already exists (--overwrite replaces it)"},
      {{msa, existing, "--force"}, kExitUsage, "unknown option --force"},
      {{msa}, kExitUsage, "expected IN.msa OUT.msa"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args{"msa-convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadFileBytes(msa), input);
    EXPECT_EQ(test::ReadFileBytes(existing), "keep");
  }
  ASSERT_EQ(Cli({"msa-convert", msa, existing, "--overwrite"}).code, kExitOk);
  EXPECT_EQ(Info(existing)["studies"].size(), 2u);
}

TEST_F(MsaCommands, BadTablesAndDamagedFilesWriteNothing) {
  const std::string out = folder.Path("new.msa");
  test::WriteFileBytes(bias, "value\n10.01\nabc\n");
  const CliRun bad = Cli({"msa-create", out, "--kind", "bias", "--from-csv", bias, "--reference", "10"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("3"), std::string::npos) << bad.err;  // the line of the bad cell
  EXPECT_FALSE(std::filesystem::exists(out));

  const std::string damaged = folder.Path("damaged.msa");
  const std::string bytes("MSA \x04\x00 not a dataset", 20);
  test::WriteFileBytes(damaged, bytes);
  const CliRun appended = Cli({"msa-create", damaged, "--append", "--kind", "bias", "--from-csv", grr, "--reference", "1"});
  EXPECT_EQ(appended.code, 2);
  EXPECT_EQ(test::ReadFileBytes(damaged), bytes);
  EXPECT_EQ(Cli({"msa-info", damaged}).code, 2);
}

// A new dataset replaces an existing file only with --overwrite.
TEST_F(MsaCommands, AnExistingFileIsReplacedOnlyWhenAsked) {
  const std::string before = test::ReadFileBytes(msa);
  const CliRun refused = Cli({"msa-create", msa, "--purpose", "Новый"});
  EXPECT_EQ(refused.code, kExitFailed);
  EXPECT_EQ(refused.err, "msa-create: " + msa + " already exists (--overwrite replaces it)\n");
  EXPECT_EQ(test::ReadFileBytes(msa), before);
  ASSERT_EQ(Cli({"msa-create", msa, "--purpose", "Новый", "--overwrite"}).code, kExitOk);
  EXPECT_EQ(Info(msa)["studies"].size(), 0u);
}

// Two studies appended to one file at the same time, again and again: none is lost.
TEST_F(MsaCommands, TwoAppendsIntoOneFileLoseNoStudy) {
  constexpr int kTrials = 25;
  for (int trial = 1; trial <= kTrials; ++trial) {
    ASSERT_TRUE(test::CliTwiceAtOnce(
        {"msa-create", msa, "--append", "--kind", "bias", "--from-csv", bias, "--reference", "10"}))
        << "trial " << trial;
    ASSERT_EQ(Info(msa)["studies"].size(), static_cast<std::size_t>(2 + 2 * trial)) << "trial " << trial;
  }
}

}  // namespace
}  // namespace mv::cli
