/*
 * Runs the attest command against a file that SetUp builds in two steps. First the create command
 * builds it from a generated CSV; then the file is read back, given a list of attestation kinds
 * and written again. The tests pick a kind by id or by name, or pass conditions on the command
 * line. They check the JSON result and the exit codes for approved, not approved and bad input,
 * and the listing of those kinds by the info command.
 */
#include "cli/attest_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "reports/attest_kinds.h"
#include "reports/report_kinds.h"
#include "spc/spc_file.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;

// 25 samples of 5 of "Диаметр" (tolerance 9.9..10.1), made by create,
// then given an attestation kind "Приемка" (Cpk >= 1 and X-R stability, id 4), a kind whose
// parameter is gone (id 5) and an unreadable record.
class AttestFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table = "block;sample;Диаметр\n";
    for (int s = 1; s <= 25; ++s) {
      // Ranges and means that vary without a run: the charts find nothing.
      const double spread = 0.01 * (1 + 0.15 * ((s * 3) % 4 - 1.5));
      for (int i = 0; i < 5; ++i) {
        // Because 3 and 5 are coprime, (s*7+i*3)%5 takes each of 0..4 once over the five values,
        // so each sample holds the offsets -2..2 once and its mean is 10 + 0.002*((s*3)%5-2).
        const double value = 10 + spread * ((s * 7 + i * 3) % 5 - 2) + 0.002 * ((s * 3) % 5 - 2);
        table += "A;" + std::to_string(s) + ";" + std::to_string(value) + "\n";
      }
    }
    test::WriteFileBytes(csv, table);
    // The tolerance is given as NAME=LSL:USL:NOMINAL.
    const CliRun made = Cli({"create", mvl, "--from-csv", csv, "--tolerance", "Диаметр=9.9:10.1:10"});
    ASSERT_EQ(made.code, kExitOk) << made.err;

    auto read = ReadSpcFile(mvl);
    ASSERT_TRUE(read.Ok()) << read.message;
    TDatasetSPC& ds = *read.dataset;
    TAttestKindList list;
    TAttestKind kind;
    kind.name = "Приемка";
    TAttestCondition cpk;
    // The condition refers to the parameter by id, taken from position 1, the only parameter the
    // CSV defines.
    cpk.paramId = ds.Parameter(1)->id;
    cpk.characteristic = 2;
    cpk.norm = 1;
    kind.AddCondition(cpk);
    // Copying the Cpk condition keeps the same parameter; the summary checked below renders this
    // condition as stability on the X and R charts.
    TAttestCondition stable = cpk;
    stable.kind = attest::kStability;
    stable.chartSet = 1;
    kind.AddCondition(stable);
    kind.id = 4;
    list.Add(kind, true);
    TAttestKind gone = kind;
    gone.name = "Старый";
    gone.id = 5;
    // No parameter has this id, so the first condition of kind 5 reports Parameter not found.
    gone.conditions[0].paramId = 12345;
    list.Add(gone, true);
    // A record decoded from kSize filler bytes; info reports it as not readable, with its size.
    list.items.push_back(DecodeAttestKind(std::string(TAttestKind::kSize, 'x')));
    WriteAttestKinds(ds.settings, list);
    std::string error;
    ASSERT_TRUE(WriteSpcFile(ds, mvl, error)) << error;
  }

  test::FakePlatform platform;
  test::TempFolder folder;
  const std::string csv = folder.Path("t.csv");
  const std::string mvl = folder.Path("t.mvl");
};

TEST_F(AttestFiles, KindOfTheFileByIdOrName) {
  // The kind is found by its id and by a name in another letter case.
  for (const std::string& which : {std::string("4"), std::string("приемка")}) {
    const CliRun run = Cli({"attest", mvl, "--block", "1", "--kind", which});
    ASSERT_EQ(run.code, kExitOk) << run.err << run.out;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["kind"]["id"], 4);
    EXPECT_EQ(json["kind"]["summary"], "2 условия (Индекс Cpk>=1, Стабильность по картам X и R)");
    EXPECT_EQ(json["samples"], nlohmann::json({{"first", 1}, {"last", 25}}));
    ASSERT_EQ(json["conditions"].size(), 2u);
    EXPECT_EQ(json["conditions"][0]["type"], "characteristic");
    EXPECT_EQ(json["conditions"][0]["parameter"]["position"], 1);
    EXPECT_EQ(json["conditions"][1]["value"], "X: Ok; R: Ok");
    EXPECT_EQ(json["conditions"][1]["charts"][1]["code"], "R");
    EXPECT_EQ(json["approved"], true);
    EXPECT_EQ(json["verdict"], "Результат:  процесс аттестован");
  }
}

TEST_F(AttestFiles, NotApprovedGivesExitCodeOne) {
  // With --lang en the texts of the condition and the verdict come out in English.
  const CliRun gone = Cli({"attest", mvl, "--block", "1", "--kind", "5", "--lang", "en"});
  ASSERT_EQ(gone.code, kExitNotApproved) << gone.err;
  const auto json = nlohmann::json::parse(gone.out);
  EXPECT_TRUE(json["conditions"][0]["parameter"].is_null());
  EXPECT_EQ(json["conditions"][0]["value"], "Parameter not found");
  // The stability condition still passes; the unmatched parameter alone keeps the kind from being
  // approved.
  EXPECT_EQ(json["conditions"][1]["passed"], true);
  EXPECT_EQ(json["verdict"], "Check result: Process can not be approved");

  // Conditions from the command line name the parameter either by name or by position, and
  // --samples narrows the range to 1..20.
  const CliRun strict = Cli({"attest", mvl, "--block", "1", "--samples", "1-20", "--condition", "Диаметр:Cpk>=50",
                             "--condition", "1:Q<=0.001"});
  ASSERT_EQ(strict.code, kExitNotApproved) << strict.err;
  const auto s = nlohmann::json::parse(strict.out);
  // No kind was chosen, so the kind field is null.
  EXPECT_TRUE(s["kind"].is_null());
  EXPECT_EQ(s["samples"], nlohmann::json({{"first", 1}, {"last", 20}}));
  EXPECT_EQ(s["conditions"][0]["text"], "Индекс Cpk>=50");
  EXPECT_EQ(s["conditions"][1]["text"], "Оценка УН<=0.001 PPM");
}

TEST_F(AttestFiles, BadInputSaysWhy) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--block", "1", "--kind", "9"}, "no attestation kind '9'"},
      {{"--block", "1", "--kind", "Старый", "--condition", "1:Cp>=1"}, "either --kind"},
      {{"--block", "3", "--kind", "4"}, "has no block 3"},
      {{"--block", "1", "--samples", "5-30", "--kind", "4"}, "block 1 has 25 samples"},
      {{"--block", "1", "--condition", "1:Cpk>=0.2"},
       "Значение \"Значение характеристики\" (0.2) выходит из допустимых границ (0.3 .. 100)"},
      {{"--block", "1", "--condition", "1:Q<=abc"}, "Введено нечисловое значение"},
      {{"--block", "1", "--condition", "Нет:Cp>=1"}, "no parameter 'Нет'"},
      {{"--block", "1", "--condition", "1:stable=X-MR"}, "X-R, X-S, X-R-S or x-MR"},
      {{"--block", "1", "--condition", "1:Cm>=1"}, "expected Cp>=N"},
      {{"--block", "1", "--condition", "Cpk>=1"}, "expected PARAM:Cpk>=N"},
  };
  // Each case must exit with 2, print nothing to stdout and give its reason on stderr.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"attest", mvl};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Cli(args);
    EXPECT_EQ(run.code, 2) << c.reason;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  // A file that does not exist also exits with 2.
  const CliRun missing = Cli({"attest", folder.Path("none.mvl"), "--block", "1", "--kind", "4"});
  EXPECT_EQ(missing.code, 2);
}

TEST_F(AttestFiles, InfoListsTheKinds) {
  const CliRun run = Cli({"info", mvl});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const auto json = nlohmann::json::parse(run.out);
  EXPECT_TRUE(json["parameters"][0]["id"].is_number());
  const auto& reports = json["reportKinds"];
  // The file holds two report kinds, printed with their columns and graphic output.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]["name"], "Обычный отчет для количественных данных");
  EXPECT_EQ(reports[0]["parameters"], "all");
  EXPECT_EQ(reports[0]["columns"], nlohmann::json({1, 2, 4, 7, 14, 15}));
  EXPECT_EQ(reports[0]["graphOutput"]["text"], "JPEG, 1000x800 pix");
  EXPECT_EQ(reports[1]["dataKind"], "Attr");
  EXPECT_EQ(reports[1]["columns"], nlohmann::json({1, 2, 16, 17}));
  const auto& kinds = json["attestationKinds"];
  // Three attestation kinds were written; the third is the unreadable record.
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[0]["readable"], true);
  EXPECT_EQ(kinds[0]["conditions"][0]["text"], "Индекс Cpk>=1");
  EXPECT_EQ(kinds[0]["conditions"][0]["norm"], 1.0);
  // The stability condition carries no norm, so it prints as null.
  EXPECT_TRUE(kinds[0]["conditions"][1]["norm"].is_null());
  EXPECT_EQ(kinds[2]["readable"], false);
  EXPECT_EQ(kinds[2]["size"], 1571);
}

}  // namespace
}  // namespace mv::cli
