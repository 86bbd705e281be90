/*
 * Tests report kinds, the report templates kept in a dataset's settings. Each is a fixed
 * 10088-byte little-endian record holding a signature, version, id, data kind, texts, flags,
 * parameter selection, column set, up to five pictures, fonts, graph output options and reserved
 * bytes. Decoding follows read rules that clamp or drop bad values. Records that cannot be read
 * are kept and written back byte for byte, and edits rewrite only the bytes of the edited fields.
 * The list of kinds gives out ids, limits its size, adds per-data-kind defaults and resolves a
 * report's chosen kind. The editor's OK checks, texts, summaries and picture-type catalogue are
 * tested too. LaidReportKind sets bytes at fixed offsets, so the codec is checked against a layout
 * built without it.
 */
#include "reports/report_kinds.h"

#include <gtest/gtest.h>

#include <cstring>

#include "spc/dataset_spc.h"
#include "support/bytes.h"

namespace mv {
namespace {

using test::FromHex;
using test::ToHex;

// A TDateTime day count whose fraction .75 is the 18:00 that ReportKindChangedText prints.
constexpr TDateTime kWhen = 45359.75;  // 08.03.2024 18:00

// Little-endian fields laid by hand at the documented offsets, independently of the codec.
void Set8(std::string& b, std::size_t at, unsigned v) { b[at] = static_cast<char>(v & 0xFF); }
// Low byte first: Set16(b, 5, 7) puts 07 at 5 and 00 at 6.
void Set16(std::string& b, std::size_t at, unsigned v) {
  Set8(b, at, v);
  Set8(b, at + 1, v >> 8);
}
// Two 16-bit halves, low half first, so 0x01020304 lays 04 03 02 01.
void Set32(std::string& b, std::size_t at, std::uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}
// Copies the double's in-memory bytes as they are.
void SetF64(std::string& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }
// A short text of Latin letters: the length, then the characters.
void SetText(std::string& b, std::size_t at, std::string_view latin) {
  // Set8 keeps only the low 8 bits of the length. replace needs the buffer to be long enough
  // already, as the 10088-byte records are.
  Set8(b, at, static_cast<unsigned>(latin.size()));
  b.replace(at + 1, latin.size(), latin);
}

// A readable report kind "A" (id 7, quantitative) as an earlier program could have written it:
// rubbish after the name's characters, in the reserved areas and in a chart picture whose
// options hold no record of ours.
std::string LaidReportKind(unsigned pictureCount = 1) {
  // Offsets used below: 0 signature, 4 version, 5 id, 7 data kind, 8 name field, 89 header,
  // 251–254 flags, 255 parameter selection (88 bytes), 343 column set (288), 631 picture count,
  // 632 five picture slots of 1832 bytes, 9792 fonts (246), 10044 graph output (8), 10052 time,
  // 10065 reserved bytes up to the end.
  std::string b(10088, '\0');
  b.replace(0, 4, "REPK");
  Set8(b, 4, 1);
  Set16(b, 5, 7);
  Set8(b, 7, 1);
  SetText(b, 8, "A");
  // Bytes after the one-character name; they must survive decoding and encoding unchanged.
  b.replace(10, 5, "junk!");
  SetText(b, 89, "Head");
  Set8(b, 251, 0);
  Set8(b, 252, 1);
  Set8(b, 253, 1);
  Set8(b, 254, 1);
  // Parameters 101 and 102, the first the reference.
  Set8(b, 255, 2);
  // Count byte at 255, the reference id at +4, then the ids as 32-bit values from +8.
  Set32(b, 255 + 4, 101);
  Set32(b, 255 + 8, 101);
  Set32(b, 255 + 12, 102);
  // Columns 1, 27 (not in the catalogue) and 13.
  Set32(b, 343, 0xDEADBEEF);
  Set16(b, 343 + 6, 3);
  Set16(b, 343 + 8, 1);
  Set16(b, 343 + 12, 15);
  Set16(b, 343 + 15, 27);
  Set16(b, 343 + 22, 13);
  Set16(b, 343 + 26, 50);
  // Written without clamping; the decoder lists at most five pictures.
  Set8(b, 631, pictureCount);
  for (unsigned i = 0; i < 5; ++i) {
    // In each slot the type code is at +1 (5 here), the one-parameter flag at +2 and the parameter
    // id at +14. Options start at +34.
    const std::size_t at = 632 + i * 1832;
    Set8(b, at, 1);
    Set8(b, at + 1, 5);
    Set16(b, at + 2, 1);
    Set32(b, at + 14, 102);
    // Every seventh byte of the options area is made nonzero so that the area carries no options
    // record the decoder recognises.
    for (std::size_t k = 34; k < 1832; k += 7) Set8(b, at + k, 0x5A);  // foreign options
  }
  b.replace(9792, 246, TReportFonts().Encode());
  Set8(b, 10038, 1);
  Set8(b, 10039, 0);
  Set32(b, 10040, 0x01020304);
  Set16(b, 10044, 0);  // width 0: read as 1000
  Set16(b, 10046, 75);
  Set8(b, 10048, 1);
  Set8(b, 10049, 1);
  SetF64(b, 10052, kWhen);
  Set8(b, 10064, 1);
  // A nonzero last reserved byte that re-encoding must keep.
  Set8(b, 10087, 0x77);
  return b;
}

// A new kind leaves every byte zero except those laid here. The graph output bytes show the
// defaults: width 1000, 80 percent, the first format.
TEST(ReportKinds, NewKindLayout) {
  TReportKind k = TReportKind::New(DataKind::Var, kWhen);
  k.id = 3;
  k.name = "A";
  const std::string b = EncodeReportKind(k);
  ASSERT_EQ(b.size(), 10088u);

  std::string laid(10088, '\0');
  laid.replace(0, 4, "REPK");
  Set8(laid, 4, 1);
  Set16(laid, 5, 3);
  Set8(laid, 7, 1);
  SetText(laid, 8, "A");
  Set8(laid, 252, 1);  // parameter table, process picture, creation time on; source data off
  Set8(laid, 253, 1);
  Set8(laid, 254, 1);
  laid.replace(9792, 246, TReportFonts().Encode());
  Set8(laid, 10038, 1);
  laid.replace(10044, 8, FromHex("E8 03 50 00 00 01 00 00"));
  SetF64(laid, 10052, kWhen);
  Set8(laid, 10064, 1);
  EXPECT_EQ(b, laid);

  // The sub-record sizes tie the offsets together: 255+88=343, 343+288=631, 632+5×1832=9792,
  // 9792+246=10038.
  EXPECT_EQ(TParamSelection::kSize, 88u);
  EXPECT_EQ(TColumnSet::kSize, 288u);
  EXPECT_EQ(TReportImage::kSize, 1832u);
  EXPECT_EQ(TReportFonts::kSize, 246u);
  EXPECT_EQ(TGraphOutOptions::kSize, 8u);
  EXPECT_TRUE(DecodeReportKind(b).SameFields(k));
}

// Extended analysis is stored as a five-byte block at 10065, led by a marker sequence. Plain kinds
// leave that area zero. Decoding accepts the block only with the exact marker and version byte
// (10067). Anything else reads as off and is written back unchanged.
TEST(ReportKinds, ExtendedAnalysisSitsBehindItsMarkerInTheReservedBytes) {
  TReportKind k = TReportKind::New(DataKind::Var, kWhen);
  const std::string plain = EncodeReportKind(k);
  EXPECT_EQ(plain.substr(10065, 23), std::string(23, '\0'));  // unused: the reserved bytes stay zero
  k.extended = TReportKind::kExtendedTests;
  k.extendedMethod = 2;
  const std::string b = EncodeReportKind(k);
  EXPECT_EQ(b.substr(10065, 5), std::string("XA\x01\x01\x02", 5));
  EXPECT_EQ(b.substr(0, 10065), plain.substr(0, 10065));
  const TReportKind back = DecodeReportKind(b);
  EXPECT_TRUE(back.SameFields(k));
  EXPECT_EQ(EncodeReportKind(back), b);
  // Bytes another writer left there without the marker, or another version, read as off.
  std::string foreign = plain;
  // Bytes without the marker decode as no extended analysis.
  foreign.replace(10065, 5, std::string("\x07\x07\x01\x03\x03", 5));
  EXPECT_EQ(DecodeReportKind(foreign).extended, 0);
  std::string later = b;
  later[10067] = 2;
  EXPECT_EQ(DecodeReportKind(later).extendedMethod, 0);
  EXPECT_EQ(EncodeReportKind(DecodeReportKind(foreign)), foreign);  // and stay as they were
}

// Options follow the first 34 bytes of a slot. A chart picture fills 1798 bytes (1832−34) with
// chart options, while a histogram writes 821 bytes of histogram options. Both read back as
// options of ours.
TEST(ReportKinds, PicturesCarryTheWindowOptionsAtOffset34) {
  TChartOptions chart;
  chart.controlLimits = false;
  HistogramOptions histogram;
  TReportKind k = TReportKind::New(DataKind::Var, kWhen);
  ASSERT_TRUE(k.AddPicture(TReportImage::New(5, chart, histogram)));
  ASSERT_TRUE(k.AddPicture(TReportImage::New(TPictureType::kHistogram, chart, histogram)));
  const std::string b = EncodeReportKind(k);
  EXPECT_EQ(b[631], 2);
  EXPECT_EQ(b.substr(632, 2), FromHex("01 05"));
  EXPECT_EQ(b.substr(632 + 34, 1798), EncodeChartOptions(chart));
  EXPECT_EQ(b.substr(632 + 1832, 2), FromHex("02 0B"));
  EXPECT_EQ(b.substr(632 + 1832 + 34, 821), EncodeHistogramOptions(histogram));
  const TReportKind read = DecodeReportKind(b);
  ASSERT_EQ(read.pictures.size(), 2u);
  EXPECT_TRUE(read.pictures[0].oursOptions);
  EXPECT_EQ(read.pictures[0].chart, chart);
  EXPECT_TRUE(read.pictures[1].oursOptions);
}

// The two defaults get ids 1 and 2, one per data kind, with their own column sets. Column widths
// come from the column catalogue.
TEST(ReportKinds, DefaultsOfANewDataset) {
  TDatasetSPC ds;
  AddDefaultReportKinds(ds, kWhen);
  const TReportKindList list = ReadReportKinds(ds.settings);
  ASSERT_EQ(list.Count(), 2);
  const TReportKind& var = list.items[0];
  EXPECT_EQ(var.name, "Обычный отчет для количественных данных");
  EXPECT_EQ(var.id, 1);
  EXPECT_EQ(var.dataKind, DataKind::Var);
  EXPECT_EQ(var.columns.Numbers(), (std::vector<int>{1, 2, 4, 7, 14, 15}));
  EXPECT_TRUE(var.sourceData && var.paramTable && var.processPicture && var.creationTime && var.application);
  EXPECT_EQ(var.columns.columns[1].width, 120);  // from the catalogue
  const TReportKind& attr = list.items[1];
  EXPECT_EQ(attr.name, "Обычный отчет для альтернативных данных");
  EXPECT_EQ(attr.id, 2);
  EXPECT_EQ(attr.dataKind, DataKind::Attr);
  // Column 17 is offered to neither data kind, yet the default keeps it.
  EXPECT_EQ(attr.columns.Numbers(), (std::vector<int>{1, 2, 16, 17}));
  EXPECT_TRUE(attr.sourceData);
  EXPECT_EQ(list.items[0].changeTime, kWhen);
}

// Adds the default kind only when the list has none of that data kind, returns whether it added
// one and marks the list changed.
TEST(ReportKinds, EnsureAddsTheMissingDefaultOnly) {
  TReportKindList list;
  EXPECT_TRUE(EnsureReportKind(list, DataKind::Attr, kWhen));
  EXPECT_FALSE(EnsureReportKind(list, DataKind::Attr, kWhen));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.items[0].name, "Обычный отчет для альтернативных данных");
  EXPECT_TRUE(list.changed);
}

// A report takes the chosen kind while it is there for its data kind, else the first readable
// kind of that data kind (a new dataset's default, so a first report needs no choosing).
TEST(ReportKinds, ResolveTakesTheChosenElseTheFirstOfTheDataKind) {
  // The result is a position from 1, or 0. Chosen id 9 is the quantitative kind at position 2.
  // Chosen 7 is of the other data kind, so the first quantitative kind is taken, again 2. The
  // attribute kind with unknown id 42 gives 1. Once the only quantitative kind is unreadable, the
  // result is 0.
  TReportKindList list;
  ASSERT_TRUE(EnsureReportKind(list, DataKind::Attr, kWhen));
  ASSERT_TRUE(EnsureReportKind(list, DataKind::Var, kWhen));
  list.items[0].id = 7;
  list.items[1].id = 9;
  EXPECT_EQ(ResolveReportKind(list, DataKind::Var, 9), 2);
  EXPECT_EQ(ResolveReportKind(list, DataKind::Var, 0), 2);  // none chosen yet
  EXPECT_EQ(ResolveReportKind(list, DataKind::Var, 7), 2);  // the chosen one is of the other data kind
  EXPECT_EQ(ResolveReportKind(list, DataKind::Attr, 42), 1);
  list.items[1].readable = false;
  EXPECT_EQ(ResolveReportKind(list, DataKind::Var, 0), 0);
}

// The first line names the parameters ("Все параметры" when none are selected) and the pictures
// with their graph output. The second line, after CRLF, lists the enabled parts.
TEST(ReportKinds, Summary) {
  TReportKind plain = DefaultReportKind(DataKind::Var, kWhen);
  EXPECT_EQ(ReportKindSummary(plain),
            "Все параметры\r\nРисунок процесса, Характеристики параметров, Исходные данные, Время, Приложение");
  TReportKind k = plain;
  k.sourceData = false;
  for (int id : {5, 6, 7}) k.params.Add(id);
  k.AddPicture(TReportImage::New(1, {}, {}));
  k.AddPicture(TReportImage::New(2, {}, {}));
  EXPECT_EQ(ReportKindSummary(k),
            "3 параметра, 2 рисунка (JPEG, 1000x800 pix)\r\nРисунок процесса, Характеристики параметров, Время, "
            "Приложение");
  // Cut to one parameter and one picture for the singular forms. With no parts left, the CRLF
  // still ends the text.
  k.params.ids.resize(1);
  k.pictures.resize(1);
  k.processPicture = k.paramTable = k.creationTime = k.application = false;
  EXPECT_EQ(ReportKindSummary(k), "1 параметр, 1 рисунок (JPEG, 1000x800 pix)\r\n");
}

TEST(ReportKinds, PluralFormsOfTheParameterCount) {
  const struct {
    int n;
    const char* text;
  } cases[] = {{1, "1 параметр"}, {21, "21 параметр"}, {3, "3 параметра"}, {112, "112 параметра"},
               {11, "11 параметров"}, {25, "25 параметров"}};
  // The number, then the stem, then one of three endings chosen by the count.
  for (const auto& c : cases) EXPECT_EQ(PluralRu(c.n, " параметр", "", "а", "ов"), c.text) << c.n;
}

// Read rule by case: width 0 becomes 1000, 5000 is cut to 2000 and 150 is raised to 200. Percent
// 10 is raised to 30 and 200 is cut to 150. Format codes 0, 1 and 2 are JPEG, BMP and PNG, and
// other codes read as JPEG. The height in the text is width×percent/100, so 640×75/100 = 480.
TEST(ReportKinds, GraphOutputReadRule) {
  const struct {
    unsigned width, percent, format;
    std::uint16_t readWidth, readPercent;
    GraphFormat readFormat;
  } cases[] = {
      {0, 80, 0, 1000, 80, GraphFormat::Jpeg},    {5000, 80, 1, 2000, 80, GraphFormat::Bmp},
      {150, 10, 2, 200, 30, GraphFormat::Png},    {640, 200, 3, 640, 150, GraphFormat::Jpeg},
      {2000, 150, 255, 2000, 150, GraphFormat::Jpeg},
  };
  for (const auto& c : cases) {
    std::string b(8, '\0');
    Set16(b, 0, c.width);
    Set16(b, 2, c.percent);
    Set8(b, 4, c.format);
    const TGraphOutOptions o = TGraphOutOptions::Decode(b);
    EXPECT_EQ(o.width, c.readWidth) << c.width;
    EXPECT_EQ(o.heightPercent, c.readPercent) << c.percent;
    EXPECT_EQ(o.format, c.readFormat) << c.format;
  }
  TGraphOutOptions bmp;
  bmp.width = 640;
  bmp.heightPercent = 75;
  bmp.format = GraphFormat::Bmp;
  EXPECT_EQ(GraphOutText(bmp), "BMP, 640x480 pix");
  EXPECT_EQ(GraphFormatListEntry(GraphFormat::Png), " PNG (без потерь, малый объем)");
  EXPECT_EQ(GraphFormatExtension(GraphFormat::Png), "png");
}

// Picture types run 1–13: 7–10 for attribute data, the rest for quantitative data. Lookups of 0 or
// 14 give null. Each type names up to two chart kinds, and New gives type 11 the histogram kind.
TEST(ReportKinds, PictureTypeCatalogue) {
  EXPECT_EQ(PictureTypesOf(DataKind::Attr), (std::vector<int>{7, 8, 9, 10}));
  EXPECT_EQ(PictureTypesOf(DataKind::Var), (std::vector<int>{1, 2, 3, 4, 5, 6, 11, 12, 13}));
  const TPictureType* xmr = FindPictureType(13);
  ASSERT_NE(xmr, nullptr);
  EXPECT_EQ(xmr->code, "xMR");
  EXPECT_EQ(xmr->chartKinds, (std::array<std::optional<ChartKind>, 2>{ChartKind::Individuals, ChartKind::MovingRange}));
  EXPECT_EQ(PictureTypeListName(*FindPictureType(11)), " Гистограмма");
  EXPECT_EQ(FindPictureType(0), nullptr);
  EXPECT_EQ(FindPictureType(14), nullptr);
  EXPECT_EQ(TReportImage::New(11, {}, {}).kind, TReportImage::kHistogramKind);
}

// A list holds 50 kinds and Add returns 0 once it is full; ids go 1 to 50. A kind takes five
// pictures and 40 columns, with repeats allowed but only numbers 1–26. It takes 20 parameters, the
// first added becoming the reference.
TEST(ReportKinds, Limits) {
  TReportKindList list;
  for (int i = 0; i < 50; ++i) ASSERT_NE(list.Add(TReportKind::New(DataKind::Var, kWhen)), 0);
  EXPECT_EQ(list.Add(TReportKind::New(DataKind::Var, kWhen)), 0);
  EXPECT_EQ(list.Count(), 50);
  EXPECT_EQ(list.items.back().id, 50);

  TReportKind k = TReportKind::New(DataKind::Var, kWhen);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(k.AddPicture(TReportImage::New(1, {}, {})));
  EXPECT_FALSE(k.AddPicture(TReportImage::New(1, {}, {})));

  for (int i = 0; i < 40; ++i) ASSERT_TRUE(k.columns.Add(1 + i % 26));
  EXPECT_FALSE(k.columns.Add(1));
  TColumnSet fresh;
  EXPECT_FALSE(fresh.Add(27));
  EXPECT_FALSE(fresh.Add(0));

  for (int i = 1; i <= 20; ++i) ASSERT_TRUE(k.params.Add(100 + i));
  EXPECT_FALSE(k.params.Add(121));
  EXPECT_EQ(k.params.ids.size(), 20u);
  EXPECT_EQ(k.params.reference, 101);
}

// Find returns a position from 1, and 0 for an id of 0, a negative id or an unknown one. CanDelete
// refuses the last kind of a data kind. After the first quantitative kind goes, the other one
// moves to position 2 and becomes undeletable.
TEST(ReportKinds, FindAddAndDelete) {
  TReportKindList list;
  EXPECT_EQ(list.NewId(), 1);
  list.Add(DefaultReportKind(DataKind::Var, kWhen), true);
  list.Add(DefaultReportKind(DataKind::Attr, kWhen), true);
  EXPECT_EQ(list.Add(TReportKind::New(DataKind::Var, kWhen)), 3);
  EXPECT_EQ(list.items[2].id, 3);
  EXPECT_EQ(list.Find(3), 3);
  EXPECT_EQ(list.Find(0), 0);
  EXPECT_EQ(list.Find(-1), 0);
  EXPECT_EQ(list.Find(9), 0);
  // The only attribute kind cannot go; either of the two quantitative ones can.
  EXPECT_FALSE(list.CanDelete(2));
  EXPECT_TRUE(list.CanDelete(1));
  EXPECT_TRUE(list.CanDelete(3));
  list.Delete(1);
  EXPECT_EQ(list.Find(3), 2);
  EXPECT_FALSE(list.CanDelete(2));
}

// An identifier of 65535 (possible through a file) must not make the next one wrap to 0,
// which no lookup finds.
TEST(ReportKinds, NewIdentifierNeverWrapsToZero) {
  // NextRecordId takes one above the highest id unless that passes 65535. Then it takes the
  // smallest free id: {65535, 1} gives 2 and {65535, 1, 2, 3} gives 4. {4, 9} simply gives 10.
  TReportKindList list;
  TReportKind top = TReportKind::New(DataKind::Var, kWhen);
  top.id = 65535;
  list.Add(top, true);
  TReportKind one = TReportKind::New(DataKind::Var, kWhen);
  one.id = 1;
  list.Add(one, true);
  const int position = list.Add(TReportKind::New(DataKind::Var, kWhen));
  ASSERT_EQ(position, 3);
  EXPECT_EQ(list.items[2].id, 2);
  EXPECT_EQ(list.Find(2), 3);
  EXPECT_EQ(list.items[0].id, 65535);  // kept as read

  const std::uint16_t all[] = {65535, 1, 2, 3};
  EXPECT_EQ(NextRecordId(all), 4);
  const std::uint16_t usual[] = {4, 9};
  EXPECT_EQ(NextRecordId(usual), 10);
}

// Read rules traced: a count of 9 lists five pictures. The unknown column 27 is dropped. Options
// without our record read as the default chart. Width 0 reads as 1000, so 75 percent makes 750.
TEST(ReportKinds, RecordsReadByTheReadRules) {
  const TReportKind k = DecodeReportKind(LaidReportKind(9));
  ASSERT_TRUE(k.readable);
  EXPECT_EQ(k.id, 7);
  EXPECT_EQ(k.name, "A");
  EXPECT_EQ(k.header, "Head");
  EXPECT_EQ(k.params.ids, (std::vector<std::int32_t>{101, 102}));
  EXPECT_EQ(k.columns.Numbers(), (std::vector<int>{1, 13}));  // 27 is ignored
  EXPECT_EQ(k.pictures.size(), 5u);                            // a count of 9 lists five
  EXPECT_FALSE(k.pictures[0].oursOptions);
  EXPECT_EQ(k.pictures[0].chart, TChartOptions{});
  EXPECT_TRUE(k.pictures[0].OneParameter());
  EXPECT_EQ(k.pictures[0].paramId, 102);
  EXPECT_EQ(k.graph.width, 1000);
  EXPECT_EQ(GraphOutText(k.graph), "BMP, 1000x750 pix");

  // A text's length byte beyond its field is cut to the field.
  std::string longName = LaidReportKind();
  // A length of 200 exceeds the 80-character field, so the name is cut to 80 characters.
  Set8(longName, 8, 200);
  EXPECT_EQ(CharCount(DecodeReportKind(longName).name), 80u);
}

// A wrong signature, version or data kind, or a record too short, makes a kind unreadable; its
// bytes are kept and encoded back exactly.
TEST(ReportKinds, UnreadableRecordsAreKeptWhole) {
  std::string noSignature = LaidReportKind();
  noSignature[0] = 'X';
  std::string otherVersion = LaidReportKind();
  Set8(otherVersion, 4, 2);
  std::string otherKind = LaidReportKind();
  Set8(otherKind, 7, 3);
  for (const std::string& bytes : {noSignature, otherVersion, otherKind, LaidReportKind().substr(0, 100)}) {
    const TReportKind k = DecodeReportKind(bytes);
    EXPECT_FALSE(k.readable);
    EXPECT_EQ(EncodeReportKind(k), bytes);
  }
}

// A dataset written before: an unreadable record and a picture whose options lack our marker
// are read, the unreadable one is never offered, and the list goes back unchanged.
TEST(ReportKinds, ListReadAndWrittenUneditedIsByteIdentical) {
  // Version 9 makes this record unreadable. Find never returns it, yet its id 8 still counts for
  // NewId.
  std::string unreadable = LaidReportKind();
  Set8(unreadable, 4, 9);
  Set16(unreadable, 5, 8);
  DatasetSettingAreas areas;
  areas.reportKinds = {LaidReportKind(9), unreadable, LaidReportKind()};
  const TReportKindList list = ReadReportKinds(areas);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.UnreadableCount(), 1);
  EXPECT_EQ(list.Find(8), 0);
  EXPECT_EQ(list.CountOf(DataKind::Var), 2);
  EXPECT_EQ(list.NewId(), 9);  // the unreadable record's identifier stays taken

  DatasetSettingAreas written;
  // Writing the unedited list reproduces every source record byte for byte.
  WriteReportKinds(written, list);
  ASSERT_EQ(written.reportKinds.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(written.reportKinds[i], areas.reportKinds[i]) << i;
}

// Renaming to "B" rewrites only the character at 9: the length stays 1 and the rest of the field
// stays as read. The width change writes 800 while the percent and format stay as read. Hex of the
// first 40 bytes is compared first so a failure prints readably.
TEST(ReportKinds, EditsTouchOnlyTheirFields) {
  const std::string laid = LaidReportKind(2);
  TReportKind k = DecodeReportKind(laid);
  k.name = "B";
  k.graph.width = 800;
  std::string expected = laid;
  Set8(expected, 9, 'B');  // the length stays 1, the rest of the field as read
  Set16(expected, 10044, 800);
  Set16(expected, 10046, 75);
  Set8(expected, 10048, 1);
  EXPECT_EQ(ToHex(EncodeReportKind(k).substr(0, 40)), ToHex(expected.substr(0, 40)));
  EXPECT_EQ(EncodeReportKind(k), expected);

  // Editing one picture's options rewrites that picture's options only; removing a picture
  // clears its place.
  k.pictures[1].chart.controlLimits = false;
  k.pictures[1].oursOptions = true;  // as the options dialog leaves an edited picture
  // Removing the first picture moves the edited one into slot 0, drops the count to 1 and zeroes
  // the second slot.
  k.pictures.erase(k.pictures.begin());
  const std::string b = EncodeReportKind(k);
  EXPECT_EQ(b[631], 1);
  EXPECT_EQ(b.substr(632 + 34, 1798), EncodeChartOptions(k.pictures[0].chart));
  EXPECT_EQ(b.substr(632 + 1832, 1832), std::string(1832, '\0'));
  const TReportKind again = DecodeReportKind(b);
  EXPECT_TRUE(again.SameFields(k)) << "read back";
  EXPECT_TRUE(again.pictures[0].oursOptions);
}

// The two numbers are the counts put into the "Rep" and "Att" parts of the line.
TEST(ReportKinds, ChangeLogLine) {
  EXPECT_EQ(ReportListsLogLine(2, 0), "Change SPC Reports options: Rep=2 patterns; Att=0 kinds");
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// The checks run in order: a blank name; a name equal, ignoring case, to another kind's; no
// parameters when only selected ones are used; no columns while the parameter table is on. The
// first failure's message is returned, else an empty string. Position is the edited kind's place
// in the list, 0 for a new one.
TEST(ReportKinds, EditorChecksOnOkInOrder) {
  TReportKindList list;
  list.Add(DefaultReportKind(DataKind::Var, kWhen), true);
  list.Add(DefaultReportKind(DataKind::Attr, kWhen), true);
  TReportKind fresh = TReportKind::New(DataKind::Var, kWhen);
  fresh.columns.Add(1);
  // Copies the base kind, which has one column, and applies the change.
  const auto with = [&](auto change) {
    TReportKind k = fresh;
    change(k);
    return k;
  };
  const struct {
    TReportKind kind;
    int position;
    bool onlySelected;
    const char* message;
  } cases[] = {
      {with([](TReportKind& k) { k.name = "  "; }), 0, true, "Не указано название шаблона отчета"},
      {with([](TReportKind& k) { k.name = "обычный отчет для количественных данных"; }), 0, true,
       "Указанное название совпадает с названием другого шаблона отчета"},
      {with([](TReportKind& k) { k.name = "Новый"; }), 0, true, "Не выбраны параметры набора данных"},
      {with([](TReportKind& k) {
         k.name = "Новый";
         k.columns.columns.clear();
       }),
       0, false, "Не выбраны характеристики параметров"},
      {with([](TReportKind& k) {
         k.name = "Новый";
         k.columns.columns.clear();
         k.paramTable = false;
       }),
       0, false, ""},
      // Its own name is no conflict.
      {with([](TReportKind& k) { k.name = "Обычный отчет для количественных данных"; }), 1, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportKindOkError(c.kind, list, c.position, c.onlySelected), c.message);
}

}  // namespace
}  // namespace mv

#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

// The caption depends on the data kind. The refusal is empty while the dataset has parameters of
// that data kind. SelectEveryParameter takes that kind's parameters in dataset order, the first as
// reference. A picture names the common list, its own parameter, or an unknown one when the id is
// not in the dataset.
TEST(ReportKinds, EditorTexts) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();  // 1 "Диаметр" and 3 "Длина" quantitative, 2 "Брак" alternative
  EXPECT_EQ(ReportKindEditorCaption(DataKind::Attr), "Шаблон отчета по альтернативным данным");
  EXPECT_EQ(ReportKindEditorRefusal(*ds, DataKind::Var), "");
  // Deleting parameter 2 removes the only alternative one and renumbers "Длина" to 2.
  ds->DeleteParameter(2);
  EXPECT_EQ(ReportKindEditorRefusal(*ds, DataKind::Attr), "В наборе нет ни одного альтернативного параметра");

  TReportKind k = TReportKind::New(DataKind::Var, kWhen);
  EXPECT_EQ(ReportKindChangedText(k), "Изменено: 08.03.2024 18:00");
  SelectEveryParameter(k, *ds);
  ASSERT_EQ(k.params.ids.size(), 2u);
  EXPECT_EQ(k.params.ids[0], ds->Parameter(1)->id);
  EXPECT_EQ(k.params.reference, ds->Parameter(1)->id);

  TReportImage common = TReportImage::New(1, {}, {});
  EXPECT_EQ(PictureParameterText(common, *ds), "<общий список>");
  TReportImage one = common;
  one.flags = TReportImage::kOneParameter;
  one.paramId = ds->Parameter(2)->id;
  EXPECT_EQ(PictureParameterText(one, *ds), "Длина");
  one.paramId = -5;
  EXPECT_EQ(PictureParameterText(one, *ds), "<неизвестный параметр>");
}

}  // namespace
}  // namespace mv
