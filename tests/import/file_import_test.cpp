#include <gtest/gtest.h>

#include "core/date_time.h"
#include "import/file_import.h"
#include "import/table_dataset.h"
#include "import/xlsx_reader.h"
#include "support/fake_platform.h"
#include "support/zip_writer.h"

namespace mv {
namespace {

// Quantitative "D" tagged T="D1" and "L" without the tag; an empty block "B".
std::unique_ptr<TDatasetSPC> Fixture(std::string_view note = "Диаметр вала T=\"D1\"") {
  auto ds = std::make_unique<TDatasetSPC>();
  TSPCParameter d;
  d.kind = DataKind::Var;
  d.name = "D";
  d.note = std::string(note);
  d.dataLimits.Set(1, 0.0, 100.0, std::nullopt);
  ds->SetParameter(0, 0, d);
  TSPCParameter l;
  l.kind = DataKind::Var;
  l.name = "L";
  ds->SetParameter(0, 0, l);
  ds->AddBlock(0, "B", SamplingMode::Samples, 0, 0, DataKind::Var, "", "");
  return ds;
}

FileImportSettings Settings(std::uint8_t mode = 0) {
  FileImportSettings s;
  s.file = "data.csv";
  s.tag = "T";
  s.splitMode = mode;
  return s;
}

std::string Lines(int n) {
  std::string text = "дата;время;Диаметр D1\n";
  for (int i = 0; i < n; ++i) text += "31.01.2024;10:" + std::to_string(10 + i % 40) + ";" + std::to_string(i) + "\n";
  return text;
}

TEST(TagValue, FromTheParametersNote) {
  const struct {
    const char* note;
    const char* value;
  } cases[] = {{"Диаметр вала T=\"D1\"", "D1"}, {"T=D1 X=2", "D1 X=2"}, {"XT=5", ""}, {"t=D1", ""}};
  for (const auto& c : cases) {
    TSPCParameter p;
    p.note = c.note;
    EXPECT_EQ(TagValue(p, "T"), c.value) << c.note;
  }
}

TEST(FileImport, BindsDateTimeAndOneTaggedColumn) {
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImport imp(*ds, 1, Settings(1));
  ASSERT_TRUE(imp.CheckFields("5", "", ""));
  platform.prompts.choices = {0};
  ASSERT_TRUE(imp.ImportText("data.csv", Lines(12)));
  EXPECT_EQ(platform.prompts.questions.front().text,
            "Имеются 1 столбцов данных (кроме того, дата и время), привязанных к 1 параметрам из 2.\r\n\r\n"
            "Импортировать в текущий блок?");
  const TSPCBlock& b = *ds->Block(1);
  ASSERT_EQ(b.SampleCount(), 3);
  EXPECT_EQ(b.Sample(1)->PointCount(), 5);
  EXPECT_EQ(b.Sample(3)->PointCount(), 2);
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Information).back(), "3 выборки (12 замеров) загружено");
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Log).back(),
            "Import completed: 1 parameters, 3 samples, 12 points, 0 bad data cells");
  EXPECT_TRUE(b.changed);
}

TEST(FileImport, PeriodsOfEightHoursFromHalfPastSeven) {
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImportSettings s = Settings(2);
  s.writePeriod = true;
  FileImport imp(*ds, 1, s);
  ASSERT_TRUE(imp.CheckFields("", "8:00", "7:30"));
  platform.prompts.choices = {0};
  ASSERT_TRUE(imp.ImportText("p.csv", "дата;время;D1\n31.01.2024;06:00;1\n31.01.2024;08:00;2\n31.01.2024;16:00;3\n"));
  const TSPCBlock& b = *ds->Block(1);
  ASSERT_EQ(b.SampleCount(), 3);
  const char* notes[] = {"30.01.2024 23:30 - 07:30", "31.01.2024 07:30 - 15:30", "31.01.2024 15:30 - 23:30"};
  const TDateTime starts[] = {test::At(2024, 1, 30, 23, 30), test::At(2024, 1, 31, 7, 30), test::At(2024, 1, 31, 15, 30)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.Sample(i + 1)->Note(), notes[i]);
    EXPECT_NEAR(b.Sample(i + 1)->dateTime, starts[i], 1e-9);
  }
}

TEST(FileImport, MoreThanAThousandLinesAsksAndLogsTheBreak) {
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImport imp(*ds, 1, Settings(1));
  ASSERT_TRUE(imp.CheckFields("200", "", ""));
  platform.prompts.choices = {1};
  EXPECT_FALSE(imp.ImportText("big.csv", Lines(1001)));
  EXPECT_EQ(platform.prompts.questions.front().text,
            "Импорт завершился с ошибками, однако часть данных может быть загружена в текущий блок.\r\n\r\nЗагрузить?");
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Log).back(), "File load breaked: 3 columns, 1000 lines");
  EXPECT_EQ(ds->Block(1)->SampleCount(), 0);
}

TEST(FileImport, StopOnBadDataAndDeleteWhatWasAdded) {
  test::FakePlatform platform;
  auto ds = Fixture();
  ds->Block(1)->AddSample("", "", true, 0);  // not this import's: it stays
  FileImportSettings s = Settings(1);
  s.stopOnBad = true;
  FileImport imp(*ds, 1, s);
  ASSERT_TRUE(imp.CheckFields("2", "", ""));
  platform.prompts.choices = {0, 0};
  EXPECT_FALSE(imp.ImportText("bad.csv", "D1\n1\n2\n3\nx\n5\n"));
  EXPECT_EQ(platform.messages.Texts().front(), "Строка 5: Нечисловые данные для параметра D - \"x\"");
  EXPECT_EQ(platform.prompts.questions.back().text,
            "Импорт завершился с ошибками, однако часть данных была загружена в текущий блок.\r\n\r\n"
            "Удалить импортированную часть данных?");
  EXPECT_EQ(ds->Block(1)->SampleCount(), 1);
  // Added and removed again: the dataset still counts as changed, so the window refreshes.
  EXPECT_TRUE(imp.Changed());
}

TEST(FileImport, LongNumbersAreReadWhole) {
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImport imp(*ds, 1, Settings(0));
  ASSERT_TRUE(imp.CheckFields("", "", ""));
  platform.prompts.choices = {0};
  ASSERT_TRUE(imp.ImportText("n.csv", "D1\n1.2345678901e-05\n"));
  EXPECT_EQ(ds->Block(1)->Sample(1)->Point(1).Value(1), 1.2345678901e-05);
}

// A date cell has one rule in every table reader: the table import and the block import of a
// text file take the same forms (day first, or the year first with "-") and refuse the same.
TEST(FileImport, DateCellsFollowTheTableImportsRule) {
  const struct {
    const char* text;
    int year, month, day;  // year 0: not a date
  } kCases[] = {
      {"31.01.2024", 2024, 1, 31}, {"2024-01-31", 2024, 1, 31}, {"31-01-2024", 2024, 1, 31},
      {"31.01.24", 2024, 1, 31},   {"5.3.1999", 1999, 3, 5},    {"2024-3-5", 2024, 3, 5},
      {"1.1.40", 1940, 1, 1},      {"31.02.2024", 0, 0, 0},     {"2024-02-30", 0, 0, 0},
      {"2024-13-01", 0, 0, 0},     {"2024/01/31", 0, 0, 0},     {"31.01", 0, 0, 0},
      {"2024-01-31x", 0, 0, 0},    {"20240131", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<TDateTime> expected =
        c.year == 0 ? std::nullopt : std::optional<TDateTime>(test::At(c.year, c.month, c.day, 0, 0));
    const std::string csv = "date;x\n" + std::string(c.text) + ";1\n";
    CsvTable table(csv);
    const TableDatasetResult built = BuildTableDataset(table, {});
    ASSERT_EQ(built.Ok(), expected.has_value()) << built.error;
    if (expected) {
      EXPECT_EQ(built.dataset->Block(1)->Sample(1)->dateTime, *expected);
    }

    test::FakePlatform platform;
    auto ds = Fixture();
    FileImport imp(*ds, 1, Settings(0));
    ASSERT_TRUE(imp.CheckFields("", "", ""));
    platform.prompts.choices = {0, 0};
    const bool imported = imp.ImportText("d.csv", "дата;D1\n" + std::string(c.text) + ";1\n");
    ASSERT_EQ(imported, expected.has_value());
    if (expected) {
      EXPECT_EQ(ds->Block(1)->Sample(1)->dateTime, *expected);
    }
  }
}

TEST(FileImport, CapitalTagValuesBindTextColumnsOnly) {
  auto ds = Fixture("T=D1");
  const std::vector<std::string> headings{"диаметр d1"};
  EXPECT_EQ(BindColumns(*ds, headings, "T", true).Bound(), 1);
  EXPECT_EQ(BindColumns(*ds, headings, "T", false).Bound(), 0);
  // One parameter never binds twice: the second column stays unbound.
  EXPECT_EQ(BindColumns(*ds, {"D1", "D10"}, "T", true).Bound(), 1);
}

TEST(FileImport, FieldChecksInOrder) {
  const struct {
    std::string file, tag;
    std::uint8_t mode;
    const char *size, *length, *start, *message;
  } cases[] = {
      {"", "T", 0, "", "", "", "Не указано имя файла для импорта"},
      {"f.csv", " ", 0, "", "", "", "Не указан тег для привязки параметров"},
      {"f.csv", "Q", 0, "", "", "", "Нет ни одного количественного параметра, содержащего тег Q"},
      {"f.csv", "T", 1, "0", "", "", "Неверно указан размер выборки (1..200)"},
      {"f.csv", "T", 2, "", "7:30", "8:00", "Начальное время должно быть меньше длительности выборки"},
  };
  for (const auto& c : cases) {
    test::FakePlatform platform;
    auto ds = Fixture();
    FileImportSettings s = Settings(c.mode);
    s.file = c.file;
    s.tag = c.tag;
    FileImport imp(*ds, 1, s);
    EXPECT_FALSE(imp.CheckFields(c.size, c.length, c.start));
    EXPECT_EQ(imp.Talk().LastError(), c.message);
  }
}

std::string Book(int sheets) {
  const std::string head = R"(<?xml version="1.0"?>)";
  const std::string ns =
      R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  std::string list, rels;
  std::vector<test::ZipEntry> entries;
  for (int i = 1; i <= sheets; ++i) {
    const std::string n = std::to_string(i);
    list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    entries.push_back({"xl/worksheets/sheet" + n + ".xml",
                       head + "<worksheet" + ns +
                           R"(><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Диаметр D1</t></is></c></row>)"
                           R"(<row r="2"><c r="A2"><v>1.5</v></c></row><row r="3"><c r="A3" t="inlineStr"><is><t>x</t></is></c></row>)"
                           R"(</sheetData></worksheet>)"});
  }
  entries.push_back({"xl/workbook.xml", head + "<workbook" + ns + "><sheets>" + list + "</sheets></workbook>"});
  entries.push_back({"xl/_rels/workbook.xml.rels", head + "<Relationships>" + rels + "</Relationships>"});
  return test::ZipBytes(entries);
}

TEST(FileImport, WorkbookSheetsBecomeSamplesOnlyWhenAllFit) {
  test::FakePlatform platform;
  XlsxReader book;
  ASSERT_TRUE(book.Read(Book(3))) << book.Error();
  // Workbook headings are matched against the tag value as written: a lower-case one binds.
  {
    auto ds = Fixture("T=d1");
    for (int i = 0; i < 998; ++i) ds->Block(1)->AddSample("", "", true, 0);
    FileImport imp(*ds, 1, Settings());
    platform.prompts.choices = {0};
    EXPECT_FALSE(imp.ImportWorkbook("b.xlsx", book));
    EXPECT_EQ(imp.Talk().LastError(),
              "В текущий блок можно загрузить только 2 выборок из 3, имеющихся в файле Excel.\r\nИмпорт прерван");
    EXPECT_EQ(ds->Block(1)->SampleCount(), 998);
  }
  auto ds = Fixture("T=d1");
  FileImport imp(*ds, 1, Settings());
  platform.prompts.choices = {0};
  ASSERT_TRUE(imp.ImportWorkbook("b.xlsx", book));
  ASSERT_EQ(ds->Block(1)->SampleCount(), 3);
  EXPECT_EQ(ds->Block(1)->Sample(2)->PointCount(), 2);
  EXPECT_EQ(ds->Block(1)->Sample(2)->Point(1).Value(1), 1.5);
  EXPECT_EQ(imp.BadCells(), 3);  // "x" in every sheet
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Log).back(),
            "Load completed: params - 1, samples - 3, points - 6, non-numeric cells - 3");
}

}  // namespace
}  // namespace mv
