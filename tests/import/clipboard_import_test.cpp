/*
 * Tests the clipboard import. ReadClipboardTable splits pasted text into a table and patterns
 * build texts from its cells. ClipboardImport, given a dataset and block 1, opens text, applies a
 * profile of column prototypes, marks each cell and imports samples into the block. FakePlatform
 * answers prompts in order from prompts.choices and records messages, so the tests read back
 * status lines, talk texts and the block's samples. Settings round-trip through a fixed 392-byte
 * area kept in the dataset.
 */
#include <gtest/gtest.h>

#include "import/clipboard_import.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// Two quantitative parameters "P1" and "P2" (P2 limited to 0..100) and an empty block "B".
std::unique_ptr<TDatasetSPC> Fixture(std::uint16_t blockFlags = 0) {
  auto ds = std::make_unique<TDatasetSPC>();
  for (const char* name : {"P1", "P2"}) {
    TSPCParameter p;
    p.kind = DataKind::Var;
    p.name = name;
    p.decimals = 1;
    // Only P2 has limits, so only its cells can be out of limits.
    if (std::string_view(name) == "P2") p.dataLimits.Set(1, 0.0, 100.0, std::nullopt);
    ds->SetParameter(0, 0, p);
  }
  // The empty block is block 1, the one every import here targets.
  ds->AddBlock(0, "B", SamplingMode::Samples, blockFlags, 0, DataKind::Var, "", "");
  return ds;
}

// Positions are 1-based, as Parameter(position) takes them; the identifier comes from the dataset
// so the prototype matches the parameter.
ColumnPrototype Param(const TDatasetSPC& ds, int position, int columns, std::uint8_t action = 1) {
  ColumnPrototype p;
  p.type = ColumnType::Parameter;
  p.parameterPosition = static_cast<std::uint8_t>(position);
  p.parameterId = ds.Parameter(position)->id;
  p.columns = static_cast<std::uint8_t>(columns);
  p.emptyAction = action;
  return p;
}

ColumnPrototype Of(ColumnType type, std::string pattern = "", std::uint8_t action = 1) {
  ColumnPrototype p;
  p.type = type;
  p.pattern = std::move(pattern);
  p.emptyAction = action;
  return p;
}

// Rows of tab-separated cells.
std::string Rows(int rows, int columns, int start = 1) {
  // Numbers run on from start row after row, so Rows(3, 10) gives 1..10, 11..20 and 21..30, each
  // row ended by CRLF.
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) text += (c ? "\t" : "") + std::to_string(start + r * columns + c);
    text += "\r\n";
  }
  return text;
}

TEST(ClipboardTable, RowsAtAnyLineEndCellsAtTabs) {
  // The third text ends on a bare CR with no final line end.
  for (const char* text : {"1\t2\t3\r\n4\t5\r\n", "1\t2\t3\n4\t5\n", "1\t2\t3\r4\t5"}) {
    ClipboardTable t;
    std::string error, cut;
    ASSERT_TRUE(ReadClipboardTable(text, false, t, error, cut));
    EXPECT_EQ(t.Rows(), 2);
    EXPECT_EQ(t.Columns(), 3);
    // The shorter second row reads as empty text in its missing third cell.
    EXPECT_EQ(t.Cell(2, 3)->text, "");
    EXPECT_EQ(t.Cell(2, 2)->number, 5);
    EXPECT_EQ(t.Caption(), "Данные из Clipboard  (2 строки, 3 столбца):");
    EXPECT_TRUE(cut.empty());
  }
  ClipboardTable t;
  std::string error, cut;
  EXPECT_FALSE(ReadClipboardTable("", false, t, error, cut));
  EXPECT_EQ(error, "В буфере обмена (сlipboard) нет данных, подходящих для импорта");
  // Quotes are ordinary characters; the table is cut at 2000 columns with a note.
  ASSERT_TRUE(ReadClipboardTable("\"a\tb\"\n" + std::string(2500, '\t'), true, t, error, cut));
  // The 2500 tabs make 2501 columns, cut to 2000; with swap on, those columns become rows.
  EXPECT_EQ(t.Rows(), 2000);  // swapped
  // Quotes are not handled, so the tab inside them splits the cell.
  EXPECT_EQ(t.Cell(1, 1)->text, "\"a");
  EXPECT_NE(cut.find("(2000 столбцов из 2501, 2 строки из 2)"), std::string::npos) << cut;
}

TEST(ClipboardPattern, MarkersAndErrors) {
  const struct {
    const char* text;
    bool ok;
    int error;
  } cases[] = {{"%a", false, 1}, {"%256", false, 2}, {"@@@@@@@@@@@", false, 3}, {"%1-@", true, 0}, {"%%@", true, 0}};
  // %N takes the cell in column N of the given row, @ the cell at the given column, and %% gives a
  // literal percent sign. Error 1 is for '%' with no number, 2 for %256 and 3 for eleven '@'
  // marks.
  for (const auto& c : cases) {
    ParamPattern p;
    EXPECT_EQ(ParsePattern(c.text, p), c.ok) << c.text;
    EXPECT_EQ(p.error, c.error) << c.text;
  }
  ClipboardTable t;
  std::string error, cut;
  ASSERT_TRUE(ReadClipboardTable("7\tx\tA", false, t, error, cut));
  ParamPattern p;
  ParsePattern("%1-@", p);
  EXPECT_EQ(ApplyPattern(p, t, 1, 3), "7-A");
  ParsePattern("%%@", p);
  EXPECT_EQ(ApplyPattern(p, t, 1, 3), "%A");
  ParsePattern("<%9>", p);
  // A column beyond the table gives empty text, not an error.
  EXPECT_EQ(ApplyPattern(p, t, 1, 3), "<>");
}

TEST(ClipboardImport, ProfileLineAndCellChecks) {
  test::FakePlatform platform;
  auto ds = Fixture();
  // A stored profile with a single Date prototype, against a pasted table of five columns.
  ClipboardImportSettings stored;
  stored.prototypes = {Of(ColumnType::Date)};
  ds->settings.clipboardColumns = EncodeClipboardSettings(stored);
  ClipboardImport imp(*ds, 1);
  ASSERT_TRUE(imp.Open(Rows(1, 5)));
  EXPECT_EQ(imp.ProfileLine(),
            "Столбцов в источнике данных - 5, столбцов-прототипов - 1. Добавьте прототипы ещё для 4 столбцов "
            "(см.Профиль импорта) или обновите данные");

  // P1, P2 and a Date column whose empty action 3 drops the row.
  imp.Settings().prototypes = {Param(*ds, 1, 1), Param(*ds, 2, 1), Of(ColumnType::Date, "", 3)};
  imp.Refresh("x\t5\t01.02.2024\r\n1\t500\t02.02.2024\r\n1\tx\t\r\n");
  EXPECT_EQ(imp.Table().Cell(1, 1)->status, CellStatus::NotNumber);
  EXPECT_NE(imp.CellInformation(1, 1).find("не может быть импортировано - нечисловое значение"), std::string::npos);
  // Row 2's 500 is outside P2's 0..100.
  EXPECT_EQ(imp.Table().Cell(2, 2)->status, CellStatus::OutOfLimits);
  EXPECT_EQ(imp.Look(2, 2), CellLook::Error);
  // An empty cell under "ignore the sample" excludes its row, whose errors then do not count.
  EXPECT_FALSE(imp.RowIncluded(3));
  EXPECT_EQ(imp.Look(3, 3), CellLook::EmptyExcluded);
  // Two errors count; row 3's 'x' is left out because its row is excluded.
  EXPECT_EQ(imp.ErrorCells(), 2);
  EXPECT_EQ(imp.StatusLine(), "Импорт невозможен, т.к. в некоторых ячейках имеются ошибки");
  imp.Refresh("1\t5\t01.02.2024\r\n1\tx\t\r\n");
  // One row of two is imported; the other is dropped by its empty date.
  EXPECT_EQ(imp.StatusLine(), "Данные готовы для импорта -  1 выборка (из 2) по 1 замеру");
  // More than 30 characters is not a number: cut, the cell would read 1000 times too small.
  imp.Refresh("100000000000000000000000000000000\t5\t01.02.2024\r\n");
  EXPECT_EQ(imp.Table().Cell(1, 1)->status, CellStatus::NotNumber);
}

// A dataset without a profile takes one from the table: dates only where the cells read as
// dates, numbers to the current parameter.
TEST(ClipboardImport, APastedTableWithoutAProfileGoesToTheCurrentParameter) {
  test::FakePlatform platform;
  const struct {
    const char* text;
    int current;
    std::vector<ColumnType> types;
    std::vector<int> columns;
  } cases[] = {
      {"10,5\r\n11\r\n\r\n12.25\r\n", 2, {ColumnType::Parameter}, {1}},  // a column of numbers
      {"01.02.2024\t10:15\t1\t2\r\n02.02.2024\t11:00\t3\t4\r\n", 0,
       {ColumnType::Date, ColumnType::Time, ColumnType::Parameter}, {1, 1, 2}},
      {"01.02.2024 10:15\t10.5\r\n02.02.2024 11:00\tx\r\n", 2, {ColumnType::DateTime, ColumnType::Parameter}, {1, 1}},
      {"10.05\t01.02.2024\r\n", 2, {ColumnType::Parameter, ColumnType::Date}, {1, 1}},  // 10.05 is a number
  };
  // The cases show a decimal comma read as a number, two adjacent number columns gathered into one
  // prototype of 2 columns, a date and time in one cell giving DateTime, and 10.05 taken as a
  // number, not a date.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto ds = Fixture();
    ClipboardImport imp(*ds, 1);
    imp.SetCurrentParameter(c.current);
    ASSERT_TRUE(imp.Open(c.text));
    const auto& protos = imp.Settings().prototypes;
    ASSERT_EQ(protos.size(), c.types.size());
    for (std::size_t i = 0; i < protos.size(); ++i) {
      EXPECT_EQ(protos[i].type, c.types[i]);
      EXPECT_EQ(protos[i].columns, c.columns[i]);
      if (protos[i].type == ColumnType::Parameter) {
        // A current parameter of 0 falls back to position 1.
        const int expected = c.current == 0 ? 1 : c.current;
        EXPECT_EQ(protos[i].parameterPosition, expected);
        EXPECT_EQ(protos[i].parameterId, ds->Parameter(expected)->id);
      }
    }
    EXPECT_TRUE(imp.ProfileFits());
  }
  // A column of numbers is ready to import at once: a sample per row, nothing red.
  auto ds = Fixture();
  ClipboardImport imp(*ds, 1);
  imp.SetCurrentParameter(2);
  ASSERT_TRUE(imp.Open("10,5\r\n11\r\n12\r\n"));
  EXPECT_EQ(imp.ErrorCells(), 0);
  EXPECT_EQ(imp.StatusLine(), "Данные готовы для импорта -  3 выборки по 1 замеру");
  // Turned over, the column is one sample's points, and the suggested profile follows the new
  // table; a profile the user changed is not touched.
  imp.SetSwap(true);
  EXPECT_EQ(imp.ErrorCells(), 0);
  EXPECT_TRUE(imp.ProfileFits());
  EXPECT_EQ(imp.StatusLine(), "Данные готовы для импорта -  1 выборка по 3 замера");
  imp.SetSwap(false);
  EXPECT_EQ(imp.StatusLine(), "Данные готовы для импорта -  3 выборки по 1 замеру");
  imp.Settings().prototypes[0].columns = 2;
  imp.SetSwap(true);
  // A prototype changed by hand is kept through the swap.
  EXPECT_EQ(imp.Settings().prototypes[0].columns, 2);
  imp.SetSwap(false);
  imp.Settings().prototypes[0].columns = 1;
  // A stored profile is the user's: it is kept.
  imp.Close();
  ClipboardImport again(*ds, 1);
  ASSERT_TRUE(again.Open("01.02.2024\r\n"));
  ASSERT_EQ(again.Settings().prototypes.size(), 1u);
  // The stored Parameter prototype stays although the new table holds a date.
  EXPECT_EQ(again.Settings().prototypes[0].type, ColumnType::Parameter);
}

TEST(ClipboardImport, SampleSizeCellsMustBeWholeAndPositive) {
  test::FakePlatform platform;
  auto ds = Fixture();
  ClipboardImport imp(*ds, 1);
  ASSERT_TRUE(imp.Open("1"));
  imp.Settings().prototypes = {Of(ColumnType::SampleSize)};
  const struct {
    const char* text;
    CellStatus status;
  } cases[] = {{"0", CellStatus::OutOfLimits}, {"2.5", CellStatus::OutOfLimits}, {"40000", CellStatus::OutOfLimits},
               {"x", CellStatus::NotNumber},   {"50", CellStatus::Good}};
  // Sample sizes must be whole and above 0: 0, 2.5 and 40000 are out of limits, 50 is good.
  for (const auto& c : cases) {
    imp.Refresh(c.text);
    EXPECT_EQ(imp.Table().Cell(1, 1)->status, c.status) << c.text;
  }
}

TEST(ClipboardImport, TwoParametersOfFiveColumnsMakeSamplesOfFive) {
  test::FakePlatform platform;
  auto ds = Fixture();
  ClipboardImport imp(*ds, 1);
  ASSERT_TRUE(imp.Open(Rows(3, 10)));
  imp.Settings().prototypes = {Param(*ds, 1, 5), Param(*ds, 2, 5)};
  imp.ApplyProfile();
  EXPECT_EQ(imp.StatusLine(), "Данные готовы для импорта -  3 выборки по 5 замеров");
  // The confirmation prompt is answered with the first choice.
  platform.prompts.choices = {0};
  ASSERT_TRUE(imp.Import());
  const TSPCBlock& b = *ds->Block(1);
  ASSERT_EQ(b.SampleCount(), 3);
  for (int s = 1; s <= 3; ++s) {
    ASSERT_EQ(b.Sample(s)->PointCount(), 5);
    // Row s holds (s−1)×10+1 to +10; P1 takes columns 1–5 and P2 columns 6–10, so point 2 is
    // (s−1)×10+2 and (s−1)×10+7.
    EXPECT_EQ(b.Sample(s)->Point(2).Value(1), (s - 1) * 10 + 2);
    EXPECT_EQ(b.Sample(s)->Point(2).Value(2), (s - 1) * 10 + 7);
  }
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Log).back(),
            "Successful import clipboard to blk \"B\". Imported 3 smp, 5 pnt. Samples added 3, total 3");
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Information).back(),
            "Данные успешно импортированы в блок \"B\". Добавлено выборок - 3");
  EXPECT_TRUE(b.changed);
}

TEST(ClipboardImport, PointsPerSampleFromTheWidestParameterPrototype) {
  test::FakePlatform platform;
  auto ds = Fixture();
  ClipboardImport imp(*ds, 1);
  ASSERT_TRUE(imp.Open(Rows(1, 255)));
  // The 255 columns split into 250 for P1 and 5 for P2; points per sample follow the widest
  // prototype, 250.
  imp.Settings().prototypes = {Param(*ds, 1, 250), Param(*ds, 2, 5)};
  imp.ApplyProfile();
  EXPECT_EQ(imp.PointsPerSample(), 250);
  // Above the 200-point limit nothing is imported and the block stays empty.
  EXPECT_FALSE(imp.Import());
  EXPECT_EQ(imp.Talk().LastError(), "Количество замеров в данных (250) превышает максимально возможное (200)");
  EXPECT_EQ(ds->Block(1)->SampleCount(), 0);
}

TEST(ClipboardImport, MergingModesAndTheSampleLimit) {
  {
    test::FakePlatform platform;
    auto ds = Fixture();
    ClipboardImport imp(*ds, 1);
    ASSERT_TRUE(imp.Open(Rows(12, 1)));
    imp.Settings().prototypes = {Param(*ds, 1, 1)};
    imp.Settings().merging.mode = MergeMode::ByN;
    // Twelve one-value rows merged five at a time give samples of 5, 5 and the remaining 2.
    imp.Settings().merging.n = 5;
    imp.ApplyProfile();
    platform.prompts.choices = {0};
    ASSERT_TRUE(imp.Import());
    const TSPCBlock& b = *ds->Block(1);
    ASSERT_EQ(b.SampleCount(), 3);
    EXPECT_EQ(b.Sample(1)->PointCount(), 5);
    EXPECT_EQ(b.Sample(2)->PointCount(), 5);
    EXPECT_EQ(b.Sample(3)->PointCount(), 2);
  }
  {
    test::FakePlatform platform;
    auto ds = Fixture();
    // With 995 samples already there and 1000 the most the block ends with, only 5 of the 10 rows
    // fit.
    for (int i = 0; i < 995; ++i) ds->Block(1)->AddSample("", "", true, 0);
    ClipboardImport imp(*ds, 1);
    ASSERT_TRUE(imp.Open(Rows(10, 1)));
    imp.Settings().prototypes = {Param(*ds, 1, 1)};
    imp.ApplyProfile();
    // Both prompts, the question about a partial import and the confirmation, are answered with
    // the first choice.
    platform.prompts.choices = {0, 0};
    EXPECT_TRUE(imp.Import());
    EXPECT_EQ(platform.prompts.questions.front().text,
              "В соответствии с выбранными параметрами могут быть импортированы только 5 из 10 выборок.\r\r"
              "Импортировать эти данные?");
    EXPECT_EQ(ds->Block(1)->SampleCount(), 1000);
    EXPECT_TRUE(imp.Partial());
    EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Information).back(),
              "Данные частично импортированы в блок \"B\". Добавлено выборок - 5");
    // The log line for a partial import starts differently from the successful one.
    EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Log).back().substr(0, 3), "Uns");
  }
}

TEST(ClipboardImport, AllInOneStopsAtTwoHundredPointsAsPartial) {
  test::FakePlatform platform;
  auto ds = Fixture();
  ClipboardImport imp(*ds, 1);
  // Three rows of 100 values merged into one sample would make 300 points; the import stops at 200
  // and reports it.
  ASSERT_TRUE(imp.Open(Rows(3, 100)));
  imp.Settings().prototypes = {Param(*ds, 1, 100)};
  imp.Settings().merging.mode = MergeMode::All;
  imp.ApplyProfile();
  platform.prompts.choices = {0};
  EXPECT_TRUE(imp.Import());
  EXPECT_TRUE(imp.Partial());
  EXPECT_EQ(ds->Block(1)->Sample(1)->PointCount(), 200);
  EXPECT_NE(imp.Talk().LastError().find("200"), std::string::npos);
  EXPECT_EQ(imp.Talk().Texts(EditingTalk::Kind::Information).back().find("Данные частично"), 0u);
}

TEST(ClipboardImport, InsertingWithoutDatesKeepsTheSamplesDates) {
  test::FakePlatform platform;
  auto ds = Fixture(block_flag::kDates);
  TSPCBlock& b = *ds->Block(1);
  // An existing dated sample; pasting into existing samples with no date column must leave its
  // date alone.
  b.AddSample("", "", true, 45000.5);
  b.Sample(1)->flags |= sample_flag::kHasDate;
  ClipboardImport imp(*ds, 1);
  ASSERT_TRUE(imp.Open("1\t2"));
  imp.Settings().prototypes = {Param(*ds, 1, 2)};
  imp.Settings().samplesMode = PasteTarget::ExistingSamples;
  imp.ApplyProfile();
  platform.prompts.choices = {0, 0};  // no date column: go on; then the confirmation
  ASSERT_TRUE(imp.Import());
  EXPECT_EQ(b.Sample(1)->dateTime, 45000.5);
  EXPECT_EQ(b.Sample(1)->PointCount(), 2);
}

TEST(ClipboardSettings, TheAreaKeepsTenPrototypesAtTheirOffsets) {
  ClipboardImportSettings s;
  s.samplesMode = PasteTarget::ExistingSamples;
  s.relative = true;
  s.swap = true;
  s.dataKind = DataKind::Attr;
  s.merging.mode = MergeMode::ByN;
  s.merging.n = 7;
  // Twelve prototypes, two more than the area holds.
  for (int i = 0; i < 12; ++i) {
    ColumnPrototype p;
    p.type = ColumnType::Parameter;
    p.pattern = "";
    p.parameterId = 0x01020304 + i;
    p.parameterPosition = 2;
    p.columns = 250;
    p.width = 2;
    s.prototypes.push_back(p);
  }
  s.prototypes[1].type = ColumnType::Note;
  s.prototypes[1].pattern = "Смена %1";
  const auto area = EncodeClipboardSettings(s);
  static_assert(std::tuple_size_v<std::decay_t<decltype(area)>> == 392);
  EXPECT_EQ(area[2], 0);
  EXPECT_EQ(area[3], 1);
  EXPECT_EQ(area[4], 1);
  // Byte 5 holds the prototype count, cut to 10.
  EXPECT_EQ(area[5], 10);
  // Prototypes start at byte 6, 33 bytes each, so the ten end at 336, where the data kind and the
  // merging mode follow.
  EXPECT_EQ(area[6], 1);        // type
  EXPECT_EQ(area[6 + 23], 4);   // identifier, low byte first
  EXPECT_EQ(area[6 + 27], 2);   // position
  EXPECT_EQ(area[6 + 28], 250); // columns
  EXPECT_EQ(area[6 + 29], 2);   // width
  // "Смена %1" takes 14 bytes in UTF-8, so the 8 shows the length counts Windows-1251 bytes.
  EXPECT_EQ(area[6 + 33 + 2], 8);  // the pattern's length byte: 8 characters in Windows-1251
  EXPECT_EQ(area[336], 2);
  EXPECT_EQ(area[337], 2);  // merging mode
  const ClipboardImportSettings back = DecodeClipboardSettings(area);
  ASSERT_EQ(back.prototypes.size(), 10u);
  EXPECT_EQ(back.prototypes[1].pattern, "Смена %1");
  // Prototypes 11 and 12 are dropped; the tenth comes back whole.
  EXPECT_EQ(back.prototypes[9].parameterId, 0x01020304 + 9);
  EXPECT_EQ(back.merging.N(), 7);
  EXPECT_TRUE(back.swap);
  EXPECT_EQ(back.samplesMode, PasteTarget::ExistingSamples);
  EXPECT_EQ(back.dataKind, DataKind::Attr);
  // Numbers the area should not hold read as the defaults: new samples, quantitative data.
  auto odd = area;
  odd[2] = 7;
  odd[336] = 9;
  EXPECT_EQ(DecodeClipboardSettings(odd).samplesMode, PasteTarget::NewSamples);
  EXPECT_EQ(DecodeClipboardSettings(odd).dataKind, DataKind::Var);

  // The width below 3 becomes 50 when the import opens.
  test::FakePlatform platform;
  auto ds = Fixture();
  s.prototypes.resize(1);
  // The stored identifier is parameter 1's while the stored position is 2.
  s.prototypes[0].parameterId = ds->Parameter(1)->id;
  s.prototypes[0].columns = 1;
  ds->settings.clipboardColumns = EncodeClipboardSettings(s);
  ClipboardImport imp(*ds, 1);
  ASSERT_TRUE(imp.Open("1"));
  EXPECT_EQ(imp.Settings().prototypes[0].width, 50);
  // On opening, the position follows the identifier, not the stored byte.
  EXPECT_EQ(imp.Settings().prototypes[0].parameterPosition, 1);
}

TEST(ClipboardImport, ColumnCountsAreValidatedFromOneTo255) {
  test::FakePlatform platform;
  auto ds = Fixture();
  ClipboardImport imp(*ds, 1);
  ColumnPrototype out;
  // 256 is refused with a message naming the range; 255 is taken and written into out.
  EXPECT_FALSE(imp.CheckPrototype(Param(*ds, 1, 1), "256", out));
  EXPECT_NE(platform.messages.Texts().back().find("(1 .. 255)"), std::string::npos);
  EXPECT_TRUE(imp.CheckPrototype(Param(*ds, 1, 1), "255", out));
  EXPECT_EQ(out.columns, 255);
}

}  // namespace
}  // namespace mv
