// morvalen-cli import of tables and workbooks (new datasets and into a block) and paste.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_run.h"
#include "spc/spc_file.h"
#include "support/bytes.h"
#include "support/zip_writer.h"

namespace mv::cli {
namespace {

using test::Cli;
using test::CliRun;
using Json = nlohmann::json;

// Builds a minimal xlsx in memory: one sheet, a style list whose index 1 uses the built-in date
// format 14, a header row of date, Диаметр and Лишний, and four data rows.
std::string Workbook() {
  const std::string ns =
      R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  const std::string styles = "<styleSheet" + ns + R"(><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
  std::string rows = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>date</t></is></c><c r="B1" t="inlineStr"><is><t>Диаметр</t></is></c><c r="C1" t="inlineStr"><is><t>Лишний</t></is></c></row>)";
  // Rows 2..5 carry the same styled date number in A, 10.r in B (10.2 to 10.5) and the text "x" in
  // C.
  for (int r = 2; r <= 5; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"1\"><v>45366</v></c><c r=\"B" + n + "\"><v>10." + n +
            "</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
  }
  // Packs the four parts into a zip archive; the sheet's relationship points at the worksheet part
  // by an absolute path.
  return test::ZipBytes({
      {"xl/workbook.xml", "<workbook" + ns + R"(><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="worksheet" Target="/xl/worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/styles.xml", styles},
      {"xl/worksheets/sheet1.xml", "<worksheet" + ns + "><sheetData>" + rows + "</sheetData></worksheet>"},
  });
}

// A data file with parameter "D" (tag T="D1") and "L", and an empty block "B".
void WriteTaggedDataset(const std::string& path) {
  // Later tests address D as parameter 1 and L as parameter 2; only D's note carries the tag
  // value, and block B starts with no samples.
  TDatasetSPC ds;
  TSPCParameter d;
  d.kind = DataKind::Var;
  d.name = "D";
  d.note = "T=\"D1\"";
  ds.SetParameter(0, 0, d);
  TSPCParameter l;
  l.kind = DataKind::Var;
  l.name = "L";
  ds.SetParameter(0, 0, l);
  ds.AddBlock(0, "B", SamplingMode::Samples, 0, 0, DataKind::Var, "", "");
  std::string error;
  ASSERT_TRUE(WriteSpcFile(ds, path, error)) << error;
}

class TableImport : public ::testing::Test {
 protected:
  test::TempFolder folder;
  // Declared after folder, so folder is built first and Path can be called in this initializer.
  std::string out = folder.Path("out.mvl");
};

TEST_F(TableImport, AWorksheetBecomesADatasetWithChosenColumns) {
  const std::string book = folder.Path("b.xlsx");
  test::WriteFileBytes(book, Workbook());
  // --columns keeps date and диаметр, matched regardless of case and renamed D, and drops Лишний;
  // sample size 2 turns the 4 rows into 2 samples of 2 points.
  const CliRun run = Cli({"import", book, "--out", out, "--columns", "date,диаметр=D", "--sample-size", "2"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_EQ(j["parameters"], 1);
  EXPECT_EQ(j["samples"], 2);
  EXPECT_EQ(j["points"], 4);
  const SpcReadResult read = ReadSpcFile(out);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.dataset->Parameter(1)->name, "D");
  EXPECT_EQ(read.dataset->Block(1)->Sample(1)->dateTime, 45366);
  // Without --columns the text column is a parameter, and its "x" is no number.
  const CliRun all = Cli({"import", book, "--out", folder.Path("all.mvl")});
  EXPECT_EQ(all.code, kExitFailed);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("all.mvl")));
}

TEST_F(TableImport, ATextTableWithAChosenSeparator) {
  const std::string csv = folder.Path("t.tsv");
  test::WriteFileBytes(csv, "Диаметр,мм\tДлина\n10,5\t3\n");
  // With tab as the separator, the comma stays inside its cell, so the header gives 2 parameters.
  const CliRun run = Cli({"import", csv, "--out", out, "--separator", "tab"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  EXPECT_EQ(Json::parse(run.out)["parameters"], 2);
  // A missing workbook fails, and a file that is not a zip fails with the read-failure message.
  const CliRun bad = Cli({"import", folder.Path("x.xlsx"), "--out", out, "--overwrite"});
  EXPECT_EQ(bad.code, kExitFailed);
  test::WriteFileBytes(folder.Path("bad.xlsx"), "not a zip");
  const CliRun damaged = Cli({"import", folder.Path("bad.xlsx"), "--out", out, "--overwrite"});
  EXPECT_EQ(damaged.code, kExitFailed);
  EXPECT_NE(damaged.err.find("Сбой при чтении файла"), std::string::npos);
}

TEST_F(TableImport, IntoABlockAndAPartialImportRefused) {
  const std::string mvl = folder.Path("d.mvl");
  WriteTaggedDataset(mvl);
  const std::string csv = folder.Path("m.csv");
  test::WriteFileBytes(csv, "дата;Диаметр D1\n01.02.2024;1,5\n02.02.2024;2\n03.02.2024;3\n");
  // The header "Диаметр D1" carries D's tag value, so --tag T binds the column to D; split size:2
  // cuts the 3 rows into samples of 2 and 1.
  const CliRun run = Cli({"import", csv, "--into", mvl, "--block", "B", "--out", out, "--tag", "T", "--split", "size:2"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_EQ(j["samplesAdded"], 2);
  EXPECT_EQ(j["points"], 3);
  EXPECT_EQ(j["columns"][0]["binding"], "дата");
  EXPECT_EQ(j["columns"][1]["binding"], "D");
  EXPECT_EQ(j["log"].back(), "Import completed: 1 parameters, 2 samples, 3 points, 0 bad data cells");

  std::string many = "Диаметр D1\n";
  // 1001 rows going into one sample exceed its 200-point limit: the import is refused as a whole,
  // or cut at 200 with --partial.
  for (int i = 0; i < 1001; ++i) many += std::to_string(i) + "\n";
  test::WriteFileBytes(csv, many);
  const std::string partial = folder.Path("partial.mvl");
  const CliRun refused = Cli({"import", csv, "--into", mvl, "--block", "1", "--out", partial, "--tag", "T"});
  EXPECT_EQ(refused.code, kExitFailed);
  EXPECT_FALSE(std::filesystem::exists(partial));
  const CliRun taken = Cli({"import", csv, "--into", mvl, "--block", "1", "--out", partial, "--tag", "T", "--partial"});
  ASSERT_EQ(taken.code, kExitOk) << taken.err;
  EXPECT_EQ(Json::parse(taken.out)["points"], 200);  // one sample, full at 200 points: the rest stops
}

// --map binds as the dialog's drop-downs do, over the starting rule; a sheet may hold more
// columns than the dataset has parameters, and the split cuts worksheets too.
TEST_F(TableImport, IntoABlockByMappedColumns) {
  const std::string mvl = folder.Path("d.mvl");
  WriteTaggedDataset(mvl);
  const std::string book = folder.Path("b.xlsx");
  test::WriteFileBytes(book, Workbook());  // date, Диаметр (10.2..10.5), Лишний ("x")
  // First case: size:3 splits the 4 rows into samples of 3 and 1. Second case: parameter 1 (D)
  // takes column 2, and L, named in lower case, takes column 3, with all 4 rows in one sample.
  // Third case: no header carries D1, so the tag binds nothing and only L is bound.
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> bindings;
    int samples;
    double first;  // D of the first point
  } cases[] = {
      {{"--map", "D=Диаметр", "--split", "size:3"}, {"", "D", ""}, 2, 10.2},
      {{"--map", "1=2", "--map", "l=3"}, {"", "D", "L"}, 1, 10.2},
      {{"--tag", "T", "--map", "L=лишний"}, {"", "", "L"}, 1, -1},  // the tag binds nothing here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[1]);
    std::vector<std::string> args{"import", book, "--into", mvl, "--block", "B", "--out", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Removed so each case writes a fresh output without --overwrite.
    std::filesystem::remove(out);
    const CliRun run = Cli(args);
    ASSERT_EQ(run.code, kExitOk) << run.err;
    const Json j = Json::parse(run.out);
    ASSERT_EQ(j["columns"].size(), c.bindings.size());
    for (std::size_t i = 0; i < c.bindings.size(); ++i) EXPECT_EQ(j["columns"][i]["binding"], c.bindings[i]);
    EXPECT_EQ(j["samplesAdded"], c.samples);
    const SpcReadResult read = ReadSpcFile(out);
    ASSERT_TRUE(read.Ok());
    // A negative expected value marks a case with no D column, so no value is checked.
    if (c.first >= 0) {
      EXPECT_DOUBLE_EQ(read.dataset->Block(1)->Sample(1)->Point(1).Value(1), c.first);
    }
  }
  // An unknown parameter name is a usage error; a known parameter mapped to a missing column fails
  // at import with a message naming the file; an empty name before = is a usage error.
  const CliRun unknown = Cli({"import", book, "--into", mvl, "--block", "B", "--out", out, "--overwrite", "--map", "Масса=2"});
  EXPECT_EQ(unknown.code, kExitUsage);
  EXPECT_EQ(unknown.err, "import: no quantitative parameter 'Масса'\n");
  const CliRun noColumn = Cli({"import", book, "--into", mvl, "--block", "B", "--out", out, "--overwrite", "--map", "D=Масса"});
  EXPECT_EQ(noColumn.code, kExitFailed);
  EXPECT_EQ(noColumn.err, "import: В файле " + book + " нет столбца данных \"Масса\"\n");
  const CliRun bad = Cli({"import", book, "--into", mvl, "--block", "B", "--out", out, "--overwrite", "--map", "=2"});
  EXPECT_EQ(bad.code, kExitUsage);
}

TEST_F(TableImport, PasteByPrototypes) {
  const std::string mvl = folder.Path("d.mvl");
  WriteTaggedDataset(mvl);
  const std::string text = folder.Path("clip.txt");
  test::WriteFileBytes(text, "01.02.2024\t1\t2\t3\n02.02.2024\t4\t5\t6\n");
  // One date column and three columns for D: the 2 rows become 2 samples of 3 points, so sample 2
  // point 3 is 6.
  const CliRun run = Cli({"paste", mvl, "--block", "B", "--out", out, "--text", text, "--prototype", "date",
                          "--prototype", "param*3:D"});
  ASSERT_EQ(run.code, kExitOk) << run.err;
  const Json j = Json::parse(run.out);
  EXPECT_EQ(j["table"]["caption"], "Данные из Clipboard  (2 строки, 4 столбца):");
  EXPECT_EQ(j["status"], "Данные готовы для импорта -  2 выборки по 3 замера");
  EXPECT_EQ(j["samplesAdded"], 2);
  EXPECT_EQ(j["information"].back(), "Данные успешно импортированы в блок \"B\". Добавлено выборок - 2");
  const SpcReadResult read = ReadSpcFile(out);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.dataset->Block(1)->Sample(2)->Point(3).Value(1), 6);
  // The prototypes given are the profile of the file written.
  EXPECT_EQ(read.dataset->settings.clipboardColumns[5], 2);

  // A single non-number in column 3 refuses the whole paste into the previous output; the refusal
  // lists that cell and writes nothing.
  test::WriteFileBytes(text, "01.02.2024\t1\tx\t3\n");
  const std::string bad = folder.Path("bad.mvl");
  const CliRun refused = Cli({"paste", out, "--block", "1", "--out", bad, "--text", text});
  EXPECT_EQ(refused.code, kExitFailed);
  EXPECT_FALSE(std::filesystem::exists(bad));
  const Json e = Json::parse(refused.out);
  ASSERT_EQ(e["cellsInError"].size(), 1u);
  EXPECT_EQ(e["cellsInError"][0]["column"], 3);
  EXPECT_EQ(e["cellsInError"][0]["verdict"], "не может быть импортировано - нечисловое значение");

  // A text beyond the size cap is refused naming the cap (a sparse file: nothing is written).
  std::filesystem::resize_file(text, std::uint64_t{65} << 20);
  const CliRun large = Cli({"paste", out, "--block", "1", "--out", bad, "--text", text});
  EXPECT_EQ(large.code, kExitFailed);
  EXPECT_EQ(large.err, "paste: " + text + ": the text is larger than 64 MB\n");
}

}  // namespace
}  // namespace mv::cli
