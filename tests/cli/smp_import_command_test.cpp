// morvalen-cli import of old sample files.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_run.h"
#include "spc/spc_file.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv::cli {
namespace {

namespace fs = std::filesystem;
using test::Cli;
using test::CliRun;
using Json = nlohmann::json;

// The UTF-8 byte order mark, put before each sample file written here.
const std::string kBom = "\xEF\xBB\xBF";

class SmpImportCommand : public ::testing::Test {
 protected:
  // The values are relative, with base 120 and multiplier 0.01, so -1, 2 and 5 become 119.99,
  // 120.02 and 120.05; that makes two dated samples and three values in all.
  void SetUp() override {
    smp = folder.Path("x.smp");
    out = folder.Path("out.mvl");
    into = folder.Path("into.mvl");
    // Relative values: 120 + v * 0.01.
    test::WriteFileBytes(smp, kBom +
                                  "PARAMETER Длина вала\nUNIT мм\nDECIMALS 2\nBASE 120\nMULTIPLIER 0.01\nVALUES REL\n"
                                  "COMMENT Смена 3\nSAMPLE D:11.03.2024\n-1\n2\nSAMPLE D:12.03.2024\n5\n");
    // into is a ready data file used as the target of --into.
    ASSERT_TRUE(test::WriteSampleDataset(into));
  }
  // Uses EXPECT, not ASSERT, so a failed read returns a null pointer that callers check with
  // ASSERT_TRUE.
  std::unique_ptr<TDatasetSPC> Load(const std::string& path) {
    SpcReadResult read = ReadSpcFile(path);
    EXPECT_TRUE(read.Ok()) << read.message;
    return std::move(read.dataset);
  }
  test::TempFolder folder;
  std::string smp;
  std::string out;
  std::string into;
};

TEST_F(SmpImportCommand, WithoutIntoMakesANewDataFile) {
  const CliRun run = Cli({"import", smp, "--out", out});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_EQ(j["ok"], true);
  EXPECT_EQ(j["target"], "new dataset");
  EXPECT_EQ(j["parameter"], Json::parse(R"({"position": 1, "name": "Длина вала", "created": true})"));
  EXPECT_EQ(j["block"], Json::parse(R"({"position": 1, "name": "Блок 1", "created": true})"));
  EXPECT_EQ(j["samples"], 2);
  EXPECT_EQ(j["values"], 3);
  const auto ds = Load(out);
  ASSERT_TRUE(ds);
  // The first stored value is the file's -1, which becomes 120 - 0.01 = 119.99.
  EXPECT_NEAR(*ds->GetValue(1, 1, 1, 1), 119.99, 1e-12);
  // A new dataset has the report kinds every new dataset gets.
  EXPECT_FALSE(ds->settings.reportKinds.empty());
  EXPECT_NEAR(*ds->GetValue(1, 2, 1, 1), 120.05, 1e-12);
  EXPECT_TRUE(ds->Parameter(1)->HasFlag(param_flag::kRelative));
  // The samples carry only dates, so the block gets kDates without kTimes.
  EXPECT_EQ(ds->Block(1)->flags, block_flag::kDates);
}

TEST_F(SmpImportCommand, IntoAnExistingFile) {
  // --out differs from --into, so the input bytes must stay unchanged after a successful import.
  const std::string before = test::ReadFileBytes(into);
  // Default: a new parameter named after the file's and a new block named after its comment.
  CliRun run = Cli({"import", smp, "--out", out, "--into", into});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  Json j = Json::parse(run.out);
  EXPECT_EQ(j["parameter"], Json::parse(R"({"position": 4, "name": "Длина вала", "created": true})"));
  EXPECT_EQ(j["block"], Json::parse(R"({"position": 3, "name": "Смена 3", "created": true})"));
  EXPECT_EQ(j["summary"], "2 выборки из файла " + smp +
                              " загружены в новый параметр \"Длина вала\" нового блока \"Смена 3\"");
  EXPECT_EQ(j["log"].back(), "Data import Ok: smp=2 of 1..2, prm=4-new:Длина вала, blk=3-new:Смена 3");
  EXPECT_EQ(test::ReadFileBytes(into), before);

  // Into "Диаметр" of "Смена 1", which holds values: refused without --replace, nothing written.
  fs::remove(out);
  // Block 1 already holds values for Диаметр, so the import is refused, yet a JSON answer with ok
  // false still reaches standard output.
  run = Cli({"import", smp, "--out", out, "--into", into, "--param", "Диаметр", "--block", "1"});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_NE(run.err.find("--replace"), std::string::npos) << run.err;
  EXPECT_EQ(Json::parse(run.out)["ok"], false);
  EXPECT_FALSE(fs::exists(out));

  // With it, written in place: only the file's cells change.
  const auto original = Load(into);
  // Written in place with --replace: the two samples land on existing samples, so none are added.
  // Sample 1's point 2 becomes 120.02, while its point 3, parameter 3 and the sample's date keep
  // their old values.
  run = Cli({"import", smp, "--out", into, "--into", into, "--param", "1", "--block", "Смена 1", "--replace",
             "--no-common-data"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  j = Json::parse(run.out);
  EXPECT_EQ(j["parameter"]["created"], false);
  EXPECT_EQ(j["samplesAdded"], 0);
  const auto after = Load(into);
  ASSERT_TRUE(after);
  EXPECT_NEAR(*after->GetValue(1, 1, 2, 1), 120.02, 1e-12);
  EXPECT_EQ(after->GetValue(1, 1, 3, 1), original->GetValue(1, 1, 3, 1));
  EXPECT_EQ(after->GetValue(1, 1, 1, 3), original->GetValue(1, 1, 1, 3));
  EXPECT_EQ(after->Block(1)->Sample(1)->dateTime, original->Block(1)->Sample(1)->dateTime);
}

TEST_F(SmpImportCommand, FailuresWriteNothing) {
  const std::string bad = folder.Path("bad.smp");
  test::WriteFileBytes(bad, kBom + "SAMPLE\n1\nFOO bar\n");
  CliRun run = Cli({"import", bad, "--out", out});
  EXPECT_EQ(run.code, kExitFailed);
  Json j = Json::parse(run.out);
  EXPECT_EQ(j["ok"], false);
  EXPECT_EQ(j["error"]["message"], "Строка\xC2\xA0" "3: Неизвестная команда - FOO  [FOO bar]");
  EXPECT_EQ(j["error"]["firstLine"], 3);
  EXPECT_EQ(j["error"]["text"], "FOO bar");
  EXPECT_FALSE(fs::exists(out));

  // A dataset whose parameters a password guards: the batch cannot give it.
  {
    test::FakePlatform fake;
    // Guards the target's parameters with a password, which a batch run has no way to supply.
    auto ds = Load(into);
    ds->passwordHash = 12345;
    ds->responsible = "Мастер";
    ds->accessFlags = access_flag::kPasswordOnParameters;
    std::string error;
    ASSERT_TRUE(WriteSpcFile(*ds, into, error)) << error;
  }
  // The default import creates a parameter and is refused; targeting an existing parameter in a
  // new block goes through.
  run = Cli({"import", smp, "--out", out, "--into", into});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_EQ(Json::parse(run.out)["error"]["message"], "Доступ к параметрам набора данных невозможен без указания пароля");
  EXPECT_FALSE(fs::exists(out));
  // An existing parameter in a new block touches nothing the password guards.
  run = Cli({"import", smp, "--out", out, "--into", into, "--param", "Длина", "--new-block", "Новый"});
  EXPECT_EQ(run.code, kExitOk) << run.err;

  // Usage errors, matched by substring: output equal to the input, a missing --out, --param
  // without --into, --param together with --new-param, and an input not named .smp.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } kUsage[] = {
      {{"import", smp, "--out", smp}, "never replaced"},
      {{"import", smp}, "--out"},
      {{"import", smp, "--out", out, "--param", "1"}, "need --into"},
      {{"import", smp, "--out", out, "--into", into, "--param", "1", "--new-param", "X"}, "exclude each other"},
      {{"import", folder.Path("x.dat"), "--out", out}, "(.smp)"},
  };
  for (const auto& u : kUsage) {
    SCOPED_TRACE(u.error);
    run = Cli(u.args);
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find(u.error), std::string::npos) << run.err;
  }
  // Брак resolves to parameter #2, which is not quantitative, so the import fails instead of being
  // treated as a usage error.
  run = Cli({"import", smp, "--out", out, "--into", into, "--param", "Брак", "--overwrite"});
  EXPECT_EQ(run.code, kExitFailed);
  EXPECT_EQ(Json::parse(run.out)["error"]["message"], "Параметр #2 не является количественным параметром набора данных");
}

TEST_F(SmpImportCommand, TheDemoSmpFile) {
  // Reads the demo file from the source tree: 10 samples and 50 values with dates and times, so
  // the block gets both flags.
  const CliRun run = Cli({"import", MV_SOURCE_DIR "/examples/demo.smp", "--out", out});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_EQ(j["samples"], 10);
  EXPECT_EQ(j["values"], 50);
  EXPECT_EQ(j["parameter"]["name"], "Длина");
  const auto ds = Load(out);
  ASSERT_TRUE(ds);
  EXPECT_EQ(ds->comment, "Смена Ёлкина");
  EXPECT_EQ(ds->Block(1)->Sample(7)->Event(), "Замена резца");
  EXPECT_EQ(ds->Block(1)->flags, block_flag::kDates | block_flag::kTimes);
}

}  // namespace
}  // namespace mv::cli
