/*
 * These tests drive the import of text and Excel files into block 1 of a small two-parameter
 * dataset, and they check both the loaded samples and the messages the import produces. Each
 * import test follows the same order: build the dataset with Fixture, construct a FileImport over
 * block 1, validate the split fields with CheckFields, fill the fake platform's prompt choices,
 * then call ImportText, ImportWorkbook or Run. The FakePlatform records the questions asked and
 * the messages shown, and the tests compare these texts exactly. Column binding is tested on its
 * own through TagValue, BindColumns and DefaultBinding. Workbooks are built in memory as zip
 * archives by Book and Sheets.
 */
#include <gtest/gtest.h>

#include "core/date_time.h"
#include "import/file_import.h"
#include "import/table_dataset.h"
#include "import/xlsx_reader.h"
#include "support/bytes.h"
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
  // SetParameter is called the same way for both parameters, and D comes out as parameter 1 and L
  // as parameter 2; the per-column binding vectors below rely on that order.
  ds->SetParameter(0, 0, d);
  TSPCParameter l;
  l.kind = DataKind::Var;
  l.name = "L";
  ds->SetParameter(0, 0, l);
  // The block added here is block 1, the target of every FileImport in this file.
  ds->AddBlock(0, "B", SamplingMode::Samples, 0, 0, DataKind::Var, "", "");
  return ds;
}

// The tag "T" matches the note the fixture gives to D, so tag binding works unless a test
// overrides the tag.
FileImportSettings Settings(ImportSplit mode = ImportSplit::None) {
  FileImportSettings s;
  s.file = "data.csv";
  s.tag = "T";
  s.splitMode = mode;
  return s;
}

// Builds a heading line plus n data lines. The heading "Диаметр D1" carries the tag value, so it
// binds to D. Minutes run 10..49 (10 + i % 40), which keeps every time cell valid for any n, and
// the value of line i is i itself; n = 12 gives values 0..11.
std::string Lines(int n) {
  std::string text = "дата;время;Диаметр D1\n";
  for (int i = 0; i < n; ++i) text += "31.01.2024;10:" + std::to_string(10 + i % 40) + ";" + std::to_string(i) + "\n";
  return text;
}

// The value is read after "T=": quotes are stripped, and an unquoted value runs to the end of the
// note ("D1 X=2"). The tag must stand alone ("XT=5" gives nothing) and its letter case counts
// ("t=D1" gives nothing).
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
  // With a fixed size of 5, twelve lines split 5 + 5 + 2, which gives the three samples and the
  // two-point last sample checked below.
  FileImport imp(*ds, 1, Settings(ImportSplit::FixedSize));
  ASSERT_TRUE(imp.CheckFields("5", "", ""));
  // Choice 0 accepts the question about importing into the current block; without it the import
  // would not load.
  platform.prompts.choices = {0};
  ASSERT_TRUE(imp.ImportText("data.csv", Lines(12)));
  EXPECT_EQ(platform.prompts.questions.front().text,
            "Имеется 1 столбец данных (кроме того, дата и время), привязанный к 1 параметру из 2.\r\n\r\n"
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

// Periods are anchored at 7:30 and repeat every 8 hours. The 06:00 line therefore falls into the
// period that began at 23:30 the day before, 08:00 into 07:30–15:30, and 16:00 into 15:30–23:30.
// Because writePeriod is set, each range is also written into the sample's note.
TEST(FileImport, PeriodsOfEightHoursFromHalfPastSeven) {
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImportSettings s = Settings(ImportSplit::FixedPeriod);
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

// Reading stops at the line limit the log reports. Choice 1 declines loading the partial data, so
// ImportText returns false and block 1 stays empty.
TEST(FileImport, MoreThanAThousandLinesAsksAndLogsTheBreak) {
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImport imp(*ds, 1, Settings(ImportSplit::FixedSize));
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
  FileImportSettings s = Settings(ImportSplit::FixedSize);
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

// The cell has eleven significant digits and an exponent, and the exact comparison fails if
// parsing drops any of them.
TEST(FileImport, LongNumbersAreReadWhole) {
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImport imp(*ds, 1, Settings(ImportSplit::None));
  ASSERT_TRUE(imp.CheckFields("", "", ""));
  platform.prompts.choices = {0};
  ASSERT_TRUE(imp.ImportText("n.csv", "D1\n1.2345678901e-05\n"));
  EXPECT_EQ(ds->Block(1)->Sample(1)->Point(1).Value(1), 1.2345678901e-05);
}

// A date cell has one rule in every table reader: the table import and the block import of a
// text file take the same forms (day first, or the year first with "-") and refuse the same.
TEST(FileImport, DateCellsFollowTheTableImportsRule) {
  // Every text goes through both readers, and the two must agree. Two-digit years map to a full
  // year (24 → 2024, 40 → 1940). Impossible days (31.02, 2024-02-30), month 13, slashes, a missing
  // year, trailing characters and packed digits are all refused.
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
    // The table import takes the column headed "date" as its date column.
    const std::string csv = "date;x\n" + std::string(c.text) + ";1\n";
    CsvTable table(csv);
    const TableDatasetResult built = BuildTableDataset(table, {});
    ASSERT_EQ(built.Ok(), expected.has_value()) << built.error;
    if (expected) {
      EXPECT_EQ(built.dataset->Block(1)->Sample(1)->dateTime, *expected);
    }

    test::FakePlatform platform;
    auto ds = Fixture();
    FileImport imp(*ds, 1, Settings(ImportSplit::None));
    ASSERT_TRUE(imp.CheckFields("", "", ""));
    // A second choice is queued because a refused date cell may raise one more question before the
    // import returns.
    platform.prompts.choices = {0, 0};
    const bool imported = imp.ImportText("d.csv", "дата;D1\n" + std::string(c.text) + ";1\n");
    ASSERT_EQ(imported, expected.has_value());
    if (expected) {
      EXPECT_EQ(ds->Block(1)->Sample(1)->dateTime, *expected);
    }
  }
}

// With the fourth argument true, the lower-case heading "диаметр d1" matches the tag value D1;
// with false it does not.
TEST(FileImport, CapitalTagValuesBindTextColumnsOnly) {
  auto ds = Fixture("T=D1");
  const std::vector<std::string> headings{"диаметр d1"};
  EXPECT_EQ(BindColumns(*ds, headings, "T", true).Bound(), 1);
  EXPECT_EQ(BindColumns(*ds, headings, "T", false).Bound(), 0);
  // One parameter never binds twice: the second column stays unbound.
  EXPECT_EQ(BindColumns(*ds, {"D1", "D10"}, "T", true).Bound(), 1);
}

// Each case is built to fail at one check, and the checks run in this order: file name, a
// quantitative parameter carrying the tag, sample size within 1..200, then start time shorter than
// the period length. LastError holds the message of the first check that fails.
TEST(FileImport, FieldChecksInOrder) {
  const struct {
    std::string file, tag;
    ImportSplit mode;
    const char *size, *length, *start, *message;
  } cases[] = {
      {"", "T", ImportSplit::None, "", "", "", "Не указано имя файла для импорта"},
      {"f.csv", "Q", ImportSplit::None, "", "", "", "Нет ни одного количественного параметра, содержащего тег Q"},
      {"f.csv", "T", ImportSplit::FixedSize, "0", "", "", "Неверно указан размер выборки (1..200)"},
      {"f.csv", "T", ImportSplit::FixedPeriod, "", "7:30", "8:00", "Начальное время должно быть меньше длительности выборки"},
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
  // Without a tag the default binding takes over: nothing to refuse.
  test::FakePlatform platform;
  auto ds = Fixture();
  FileImportSettings s = Settings();
  s.tag = " ";
  FileImport imp(*ds, 1, s);
  EXPECT_TRUE(imp.CheckFields("", "", ""));
}

// The result has one entry per column: 0 for unbound, otherwise the 1-based parameter index. The
// tag rule comes first. If the tag matches nothing, headings are compared with parameter names,
// ignoring letter case. Only when the dataset has a single parameter does it fall back to the
// first numeric column.
TEST(FileImport, DefaultBindingTagThenNamesThenTheOnlyParametersFirstNumber) {
  auto two = Fixture();  // "D" tagged T="D1", "L"
  auto one = std::make_unique<TDatasetSPC>();
  TSPCParameter x;
  x.kind = DataKind::Var;
  x.name = "Диаметр";
  one->SetParameter(0, 0, x);
  const struct {
    const char* what;
    const TDatasetSPC* ds;
    std::vector<std::string> headings;
    std::vector<bool> numeric;
    const char* tag;
    std::vector<int> bound;  // per column
  } cases[] = {
      {"the tag rule wins", two.get(), {"дата", "Диаметр D1", "L"}, {false, true, true}, "T", {0, 1, 0}},
      {"a tag nothing matches falls back to names", two.get(), {"d", "Время", "l"}, {true, false, true}, "T", {1, 0, 2}},
      {"names, letter case ignored", two.get(), {"Оператор", "l"}, {false, true}, "", {0, 2}},
      {"no first numeric column with two parameters", two.get(), {"Оператор", "Значение"}, {false, true}, "", {0, 0}},
      {"the only parameter takes the first numeric column", one.get(), {"дата", "Смена", "Значение", "Ещё"},
       {false, false, true, true}, "", {0, 0, 1, 0}},
      {"its name first", one.get(), {"Значение", "ДИАМЕТР"}, {true, true}, "", {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // In the "its name first" case, "ДИАМЕТР" matches the name "Диаметр" ignoring case, so column
    // 1 wins over the earlier numeric column 0.
    EXPECT_EQ(DefaultBinding(*c.ds, c.headings, c.numeric, c.tag, true).parameter, c.bound);
  }
  // A chosen column is taken from the parameter that had it; the date column is never chosen.
  ColumnBinding b = DefaultBinding(*two, {"дата", "D", "L"}, {false, true, true}, "", true);
  // L takes column 1 away from D, so column 2 is freed and D is left without a column, which
  // ColumnOf reports as -1.
  EXPECT_TRUE(b.Choose(2, 1));
  EXPECT_EQ(b.parameter, (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(b.ColumnOf(1), -1);
  EXPECT_FALSE(b.Choose(1, 0));
  // Column 3 is past the three headings, so the choice is refused.
  EXPECT_FALSE(b.Choose(1, 3));
  EXPECT_EQ(BindingNames(*two, b), (std::vector<std::string>{"дата", "L", ""}));
}

// Every sheet holds the same three rows: the heading "Диаметр D1", the number 1.5 and the text
// "x". workbook.xml lists sheets S1..Sn under relationship ids rIdN, and the relationships file
// maps each id to worksheets/sheetN.xml.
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
    // With 998 samples already present, only 2 of the 3 sheets fit, so the block holds 1000
    // samples in all. The import refuses as a whole, and the count stays 998.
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
  // The "x" row still counts as a point of the sample; its cell is only counted as bad, so each
  // sheet gives 2 points and the three sheets give 6.
  EXPECT_EQ(ds->Block(1)->Sample(2)->PointCount(), 2);
  EXPECT_EQ(ds->Block(1)->Sample(2)->Point(1).Value(1), 1.5);
  EXPECT_EQ(imp.BadCells(), 3);  // "x" in every sheet
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Log).back(),
            "Load completed: params - 1, samples - 3, points - 6, non-numeric cells - 3");
}

// A workbook of one sheet per entry; a cell of digits (with "." or "-") is a number, any other
// an inline string.
std::string Sheets(const std::vector<std::vector<std::vector<std::string>>>& sheets) {
  const std::string ns =
      R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  std::string list, rels;
  std::vector<test::ZipEntry> entries;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    std::string data;
    for (std::size_t r = 0; r < sheets[i].size(); ++r) {
      data += "<row r=\"" + std::to_string(r + 1) + "\">";
      for (std::size_t c = 0; c < sheets[i][r].size(); ++c) {
        const std::string& v = sheets[i][r][c];
        const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
        // A cell becomes a value cell only if it is made of digits, "." and "-" with at most one
        // dot. So "5" is a number, while "01.02.2024" (two dots) and "10:00" (a colon) become
        // inline strings.
        const bool number = !v.empty() && v.find_first_not_of("0123456789.-") == std::string::npos &&
                            std::count(v.begin(), v.end(), '.') <= 1;
        data += number ? "<c r=\"" + ref + "\"><v>" + v + "</v></c>"
                       : "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + v + "</t></is></c>";
      }
      data += "</row>";
    }
    entries.push_back({"xl/worksheets/sheet" + n + ".xml", "<worksheet" + ns + "><sheetData>" + data + "</sheetData></worksheet>"});
  }
  entries.push_back({"xl/workbook.xml", "<workbook" + ns + "><sheets>" + list + "</sheets></workbook>"});
  entries.push_back({"xl/_rels/workbook.xml.rels", "<Relationships>" + rels + "</Relationships>"});
  return test::ZipBytes(entries);
}

// 20 rows under the headings дата, время, Оператор, L, D: two a day at 06:00 and 10:00, from
// 01.02.2024; L the row number.
std::vector<std::vector<std::string>> TwentyRows() {
  std::vector<std::vector<std::string>> rows{{"дата", "время", "Оператор", "L", "D"}};
  for (int i = 0; i < 20; ++i) {
    const int day = 1 + i / 2;
    rows.push_back({(day < 10 ? "0" : "") + std::to_string(day) + ".02.2024", i % 2 ? "10:00" : "06:00", "Иванов",
                    std::to_string(i + 1), "5"});
  }
  return rows;
}

TEST(FileImport, TheSplitCutsWorksheetsAsText) {
  test::FakePlatform platform;
  XlsxReader book;
  // The second sheet has one row and no D column, so its only sample carries L alone.
  ASSERT_TRUE(book.Read(Sheets({TwentyRows(), {{"дата", "время", "Оператор", "L"}, {"01.03.2024", "07:00", "x", "7"}}})))
      << book.Error();
  // With no split, each sheet is one sample: 20 and 1 points. With size 5, twenty rows give four
  // samples of 5, and the second sheet adds its own sample of 1. With size 6, the rows give 6, 6,
  // 6, 2, and the second sheet adds 1. With 12-hour periods from 03:00, each day's 06:00 and 10:00
  // share one period, giving ten samples of 2, and the 07:00 row of 01.03 adds a sample of 1.
  const struct {
    ImportSplit mode;
    const char *size, *length, *start;
    std::vector<int> points;  // per sample added
  } cases[] = {
      {ImportSplit::None, "", "", "", {20, 1}},                      // a sample per worksheet
      {ImportSplit::FixedSize, "5", "", "", {5, 5, 5, 5, 1}},             // cut by size; the second sheet starts its own
      {ImportSplit::FixedSize, "6", "", "", {6, 6, 6, 2, 1}},
      {ImportSplit::FixedPeriod, "", "12:00", "3:00", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},  // 03:00-15:00 each day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " " << c.size << c.length);
    auto ds = Fixture();
    FileImportSettings s = Settings(c.mode);
    s.tag.clear();  // L and D bind by their names; "Оператор" is ignored
    s.writePeriod = true;
    FileImport imp(*ds, 1, s);
    ASSERT_TRUE(imp.CheckFields(c.size, c.length, c.start)) << imp.Talk().LastError();
    platform.prompts.choices = {0};
    ASSERT_TRUE(imp.ImportWorkbook("b.xlsx", book)) << imp.Talk().LastError();
    const TSPCBlock& b = *ds->Block(1);
    std::vector<int> points;
    for (const TSPCSample& sample : b.Samples()) points.push_back(sample.PointCount());
    EXPECT_EQ(points, c.points);
    // Value(1) belongs to D (parameter 1) and Value(2) to L, so the second point's L is the row
    // number 2.
    EXPECT_EQ(b.Sample(1)->Point(2).Value(2), 2);  // L of the second row
    EXPECT_EQ(b.Sample(1)->Point(1).Value(1), 5);
    if (c.mode == ImportSplit::FixedPeriod) {
      EXPECT_EQ(b.Sample(2)->Note(), "02.02.2024 03:00 - 15:00");
      EXPECT_NEAR(b.Sample(2)->dateTime, test::At(2024, 2, 2, 3, 0), 1e-9);
    }
  }
  // More samples than the block can take: nothing changes.
  auto ds = Fixture();
  // Size 5 turns the two sheets into five samples, but after 996 existing samples only 4 fit.
  for (int i = 0; i < 996; ++i) ds->Block(1)->AddSample("", "", true, 0);
  FileImportSettings s = Settings(ImportSplit::FixedSize);
  s.tag.clear();
  FileImport imp(*ds, 1, s);
  ASSERT_TRUE(imp.CheckFields("5", "", ""));
  platform.prompts.choices = {0};
  EXPECT_FALSE(imp.ImportWorkbook("b.xlsx", book));
  EXPECT_EQ(imp.Talk().LastError(),
            "В текущий блок можно загрузить только 4 выборок из 5, имеющихся в файле Excel.\r\nИмпорт прерван");
  EXPECT_EQ(ds->Block(1)->SampleCount(), 996);
}

// A block with a fixed sample size turns no split into FixedSize with that size; a split that is
// already chosen is left as it is.
TEST(FileImport, ABlockOfFixedSizeOffersItAsTheSplit) {
  auto ds = Fixture();
  ds->Block(1)->fixedSampleSize = 5;
  FileImportSettings s = Settings(ImportSplit::None);
  FitSplitToBlock(s, *ds->Block(1));
  EXPECT_EQ(s.splitMode, ImportSplit::FixedSize);
  EXPECT_EQ(s.sampleSize, 5);
  s.splitMode = ImportSplit::FixedPeriod;  // a split chosen otherwise stays
  FitSplitToBlock(s, *ds->Block(1));
  EXPECT_EQ(s.splitMode, ImportSplit::FixedPeriod);
}

// The one operation of the dialog and the batch command, from the file name on.
TEST(FileImport, RunReadsTheFileByItsExtensionAndBindsAsAsked) {
  test::FakePlatform platform;
  test::TempFolder folder;
  const std::string book = folder.Path("b.xlsx");
  test::WriteFileBytes(book, Sheets({TwentyRows()}));
  // Each run gets fresh settings pointing at the given file, and the lambda returns the outcome
  // together with the last error.
  const auto run = [&](const std::string& file, const FileImportRequest& request, TDatasetSPC& ds) {
    FileImportSettings s = Settings(ImportSplit::FixedSize);
    s.file = file;
    s.tag.clear();
    platform.prompts.choices = {0};
    FileImport imp(ds, 1, s);
    const bool ok = imp.Run(request);
    return std::make_pair(ok, imp.Talk().LastError());
  };
  FileImportRequest bySize;
  bySize.sizeText = "10";
  {
    auto ds = Fixture();
    EXPECT_EQ(run(folder.Path("b.xls"), bySize, *ds).second, kXlsRefusal);
    // The read failure message begins with the file path and an error number; rfind at position 0
    // checks only that prefix.
    EXPECT_EQ(run(folder.Path("none.csv"), bySize, *ds).second.rfind("Сбой при чтении файла " + folder.Path("none.csv") + " (ошибка #", 0), 0u);
    // The sheet "Март" is not in the workbook, so Run refuses before the import starts:
    // MissingSheet names the sheet, Started stays false and the block is unchanged.
    FileImportRequest badSheet = bySize;
    badSheet.sheets = {"Март"};
    FileImportSettings s = Settings(ImportSplit::FixedSize);
    s.file = book;
    FileImport imp(*ds, 1, s);
    EXPECT_FALSE(imp.Run(badSheet));
    EXPECT_EQ(imp.MissingSheet(), "Март");
    EXPECT_FALSE(imp.Started());
    EXPECT_EQ(ds->Block(1)->SampleCount(), 0);
  }
  // The rule binds L and D by name; a map moves D onto column 3 ("Оператор" holds no number)
  // and by number onto column 4; an unknown column refuses.
  const struct {
    std::vector<FileImportRequest::Map> maps;
    std::vector<int> bound;
    double firstD;
    const char* error;
  } cases[] = {
      {{}, {0, 0, 0, 2, 1}, 5, ""},
      {{{1, "4"}}, {0, 0, 0, 1, 0}, 1, ""},
      {{{1, "оператор"}, {2, ""}}, {0, 0, 1, 0, 0}, -1, ""},
      {{{1, "Масса"}}, {}, 0, "В файле BOOK нет столбца данных \"Масса\""},
      {{{1, "дата"}}, {}, 0, "В файле BOOK нет столбца данных \"дата\""},
  };
  for (const auto& c : cases) {
    auto ds = Fixture();
    FileImportRequest request = bySize;
    request.maps = c.maps;
    FileImportSettings s = Settings(ImportSplit::FixedSize);
    s.file = book;
    s.tag.clear();
    platform.prompts.choices = {0};
    FileImport imp(*ds, 1, s);
    const bool ok = imp.Run(request);
    std::string error = c.error;
    if (const auto at = error.find("BOOK"); at != std::string::npos) error.replace(at, 4, book);
    SCOPED_TRACE(error);
    EXPECT_EQ(ok, error.empty());
    if (!ok) {
      EXPECT_EQ(imp.Talk().LastError(), error);
      EXPECT_EQ(ds->Block(1)->SampleCount(), 0);
      continue;
    }
    EXPECT_EQ(imp.Binding().parameter, c.bound);
    ASSERT_EQ(ds->Block(1)->SampleCount(), 2);
    const TFileSmpPoint first = ds->Block(1)->Sample(1)->Point(1);
    if (c.firstD >= 0) EXPECT_EQ(first.Value(1), c.firstD);
    else EXPECT_EQ(imp.BadCells(), 20);  // "Иванов" is no number
  }
  // The columns chosen in the dialog are the whole binding, whatever the tag says.
  auto ds = Fixture();
  FileImportRequest chosen = bySize;
  // columnOf is indexed by parameter, with 0-based columns: D gets -1 (no column) and L gets 3,
  // which makes column 4 carry parameter 2.
  chosen.columnOf = {-1, 3};  // L takes column 4, D nothing
  FileImportSettings s = Settings(ImportSplit::FixedSize);
  s.file = book;
  // The tag "Q" matches no parameter, yet Run still succeeds, because the chosen columns replace
  // tag binding entirely.
  s.tag = "Q";  // no parameter has it: refused only when the tag decides
  platform.prompts.choices = {0};
  FileImport imp(*ds, 1, s);
  ASSERT_TRUE(imp.Run(chosen)) << imp.Talk().LastError();
  EXPECT_EQ(imp.Binding().parameter, (std::vector<int>{0, 0, 0, 2, 0}));
}

}  // namespace
}  // namespace mv
