/*
 * Tests the workbook readers and what they rest on. XlsxReader and OdsReader read archives built
 * in memory by test::ZipBytes, Worksheet stores cells and answers lookups, ZipParts streams one
 * part in chunks, and XmlPart's plain parser is compared event by event with its general one. The
 * helpers assemble an .xlsx package's parts (workbook, relationships, sheets, styles, shared
 * strings) so each case can vary one part. Limits come from WorkbookLimits: a part may inflate to
 * kMaxPartBytes, and a read stops past kMaxCells non-empty cells.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "import/ods_reader.h"
#include "import/xlsx_reader.h"
#include "import/zip_parts.h"
#include "support/zip_writer.h"

namespace mv {
namespace {

using test::ZipBytes;
using test::ZipEntry;

// The XML declaration, then the SpreadsheetML main and relationships namespaces that the workbook
// and sheets declare.
const std::string kXmlHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const std::string kRel = R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// date1904 writes workbookPr date1904="1", the flag of the 1904 date system; sheets holds the
// <sheet> entries, each naming its relationship by r:id.
std::string WorkbookXml(const std::string& sheets, bool date1904 = false) {
  return kXmlHead + "<workbook " + kMain + " " + kRel + ">" +
         (date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets>" + sheets + "</sheets></workbook>";
}

std::string RelsXml(const std::string& relationships) {
  return kXmlHead + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         relationships + "</Relationships>";
}

// kind is the last part of the relationship type: worksheet by default, chartsheet for the chart
// sheet below.
std::string Rel(const std::string& id, const std::string& target, const std::string& kind = "worksheet") {
  return "<Relationship Id=\"" + id +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + kind + "\" Target=\"" +
         target + "\"/>";
}

// tail goes after sheetData, where mergeCells belongs.
std::string SheetXml(const std::string& rows, const std::string& tail = "") {
  return kXmlHead + "<worksheet " + kMain + " " + kRel + "><sheetData>" + rows + "</sheetData>" + tail +
         "</worksheet>";
}

// As a writer that keeps strings shared, targets relative and styles with date formats.
std::string SharedStringsBook() {
  // Cells point into cellXfs by s: 1 is the built-in date format 14, 2 the custom date-time 164,
  // and 3 the custom 165, whose "day" is a quoted literal. So s="1" and s="2" are dates and s="3"
  // is not; the date format in cellStyleXfs is not reached through s.
  const std::string styles = kXmlHead + "<styleSheet " + kMain +
                             R"(><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy\ hh:mm"/>)"
                             R"(<numFmt numFmtId="165" formatCode="&quot;day&quot;0.00"/></numFmts>)"
                             R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
                             R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)"
                             R"(<xf numFmtId="165"/></cellXfs></styleSheet>)";
  // String 0 is plain, 1 is rich text of two runs plus a phonetic rPh run, and 2 keeps its leading
  // blanks and line break under xml:space="preserve".
  const std::string strings =
      kXmlHead + "<sst " + kMain +
      R"( count="3" uniqueCount="3"><si><t>Диаметр D1</t></si><si><r><rPr><b/></rPr><t>Жир</t></r><r><t xml:space="preserve">ный</t></r><rPh><t>ignored</t></rPh></si><si><t xml:space="preserve">  два
строки</t></si></sst>)";
  // Row 3 gives only B3 a reference, so the cells after it take the next columns C3, D3 and E3.
  // AA7 is row 7, column 27, after a gap in the rows, and A2:A4 is merged.
  const std::string sheet1 = SheetXml(
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"
      R"(<row r="2"><c r="A2"><v>10.5</v></c><c r="B2" s="1"><v>45366</v></c><c r="C2" s="2"><v>45367.520833333336</v></c>)"
      R"(<c r="D2" s="1"><v>61</v></c><c r="E2" s="1"><v>60</v></c><c r="F2" s="3"><v>7</v></c></row>)"
      R"(<row r="3"><c r="B3"><f>A2*2</f><v>21</v></c><c t="b"><v>1</v></c><c t="e"><v>#DIV/0!</v></c>)"
      R"(<c t="str"><f>"a"&amp;"b"</f><v>ab</v></c></row>)"
      R"(<row r="7"><c r="AA7"><v>1.2345678901e-05</v></c></row>)",
      R"(<mergeCells count="1"><mergeCell ref="A2:A4"/></mergeCells>)");
  // A t="d" cell holds an ISO date-time as text.
  const std::string sheet2 = SheetXml(R"(<row r="1"><c r="A1" t="d"><v>2024-03-15T12:30:00</v></c></row>)");
  // The workbook lists three sheets, but rId3 is a chart sheet, so only Данные and Второй are
  // read, in the workbook's order.
  return ZipBytes({
      {"[Content_Types].xml", kXmlHead + "<Types/>"},
      {"xl/workbook.xml", WorkbookXml(R"(<sheet name="Данные" sheetId="1" r:id="rId1"/>)"
                                      R"(<sheet name="Диаграмма" sheetId="2" r:id="rId3"/>)"
                                      R"(<sheet name="Второй" sheetId="3" r:id="rId2"/>)")},
      {"xl/_rels/workbook.xml.rels", RelsXml(Rel("rId1", "worksheets/sheet1.xml") + Rel("rId2", "worksheets/sheet2.xml") +
                                             Rel("rId3", "chartsheets/sheet1.xml", "chartsheet"))},
      {"xl/sharedStrings.xml", strings},
      {"xl/styles.xml", styles},
      {"xl/worksheets/sheet1.xml", sheet1},
      {"xl/worksheets/sheet2.xml", sheet2},
  });
}

// As a writer that keeps strings inline and targets absolute, without styles or shared strings.
std::string InlineStringsBook(bool date1904 = false) {
  // Strings are written inline in the cells, one of them in two runs, and there is no styles or
  // shared strings part.
  const std::string sheet = SheetXml(
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Диаметр D1</t></is></c><c r="B1" t="inlineStr"><is><r><t>Жир</t></r><r><t>ный</t></r></is></c></row>)"
      R"(<row r="2"><c r="A2"><v>10.5</v></c></row>)");
  return ZipBytes({
      {"xl/workbook.xml", WorkbookXml(R"(<sheet name="Sheet" sheetId="1" r:id="rId1"/>)", date1904)},
      {"xl/_rels/workbook.xml.rels", RelsXml(Rel("rId1", "/xl/worksheets/sheet1.xml"))},
      {"xl/worksheets/sheet1.xml", sheet},
  });
}

TEST(XlsxReader, ReadsBothWritersCellForCell) {
  XlsxReader shared;
  ASSERT_TRUE(shared.Read(SharedStringsBook())) << shared.Error();
  ASSERT_EQ(shared.SheetCount(), 2);  // the chart sheet is not a worksheet
  EXPECT_EQ(shared.Sheet(0).name, "Данные");
  EXPECT_EQ(shared.Sheet(1).name, "Второй");
  const Worksheet& s = shared.Sheet(0);
  EXPECT_EQ(s.Cell(1, 1).text, "Диаметр D1");
  EXPECT_EQ(s.Cell(1, 2).text, "Жирный");  // rich-text runs joined, phonetic run skipped
  EXPECT_EQ(s.Cell(1, 3).text, "  два\nстроки");
  // Cell takes the row and then the column, both from 1.
  EXPECT_EQ(s.Cell(2, 1).number, 10.5);
  EXPECT_FALSE(s.Cell(2, 1).date);
  EXPECT_TRUE(s.Cell(2, 2).date);
  EXPECT_EQ(s.Cell(2, 2).number, 45366);
  // 0.520833 of a day is 12:30, as 0.520833 × 24 = 12.5.
  EXPECT_NEAR(s.Cell(2, 3).number, 45367.520833, 1e-6);
  EXPECT_TRUE(s.Cell(2, 3).date);
  EXPECT_EQ(s.Cell(2, 4).number, 61);  // 1900-03-01
  EXPECT_EQ(s.Cell(2, 5).AsText(), "01.03.1900");  // serial 60, the day that never was
  EXPECT_FALSE(s.Cell(2, 6).date);     // "day" in quotes is no date
  EXPECT_EQ(s.Cell(3, 2).number, 21);  // a formula's cached value
  EXPECT_EQ(s.Cell(3, 3).kind, CellKind::Boolean);
  EXPECT_EQ(s.Cell(3, 4).kind, CellKind::Error);
  EXPECT_EQ(s.Cell(3, 4).text, "#DIV/0!");
  EXPECT_EQ(s.Cell(3, 5).text, "ab");
  // AA is column 27; AsText gives the number with all eleven of its significant digits.
  EXPECT_EQ(s.Cell(7, 27).AsText(), "1.2345678901e-05");
  EXPECT_EQ(s.Cell(3, 1).number, 10.5);  // merged A2:A4
  EXPECT_EQ(s.Cell(4, 1).number, 10.5);
  // The merge ends at row 4.
  EXPECT_EQ(s.Cell(5, 1).kind, CellKind::Empty);
  // 2024-03-15T12:30 gives the serial of B2, 45366, plus 12.5 / 24.
  EXPECT_NEAR(shared.Sheet(1).Cell(1, 1).number, 45366.520833, 1e-6);  // "d" cell, ISO text

  XlsxReader inlined;
  ASSERT_TRUE(inlined.Read(InlineStringsBook())) << inlined.Error();
  // One sheet, found through the absolute target.
  ASSERT_EQ(inlined.SheetCount(), 1);
  EXPECT_EQ(inlined.Sheet(0).Cell(1, 1).text, "Диаметр D1");
  EXPECT_EQ(inlined.Sheet(0).Cell(1, 2).text, "Жирный");
  EXPECT_EQ(inlined.Sheet(0).Cell(2, 1).number, 10.5);
}

// With false, 45366 stays as it is while 59 moves up to 60; with true, serial 0 lands on 1462.
TEST(XlsxReader, DateSystemsAndFormatCodes) {
  EXPECT_EQ(SerialToDateTime(45366, false), 45366);
  EXPECT_EQ(SerialToDateTime(59, false), 60);
  EXPECT_EQ(SerialToDateTime(0, true), 1462);
  const struct {
    const char* code;
    bool date;
  } cases[] = {{"dd.mm.yyyy", true}, {"h:mm", true},     {"0.00", false},     {"\"Day\"0", false},
               {"[Red]0.0", false},  {"[h]:mm", true},   {"General", false},  {"#,##0\\ \\d", false}};
  // Quoted text, escaped characters and bracketed colours do not make a date; day, month and hour
  // codes do, including the elapsed hours [h].
  for (const auto& c : cases) EXPECT_EQ(IsDateFormatCode(c.code), c.date) << c.code;
}

TEST(XlsxReader, RefusesBadIndexesAndDoctypes) {
  // Builds a one-sheet package; the shared strings part is added only when strings are given.
  const auto book = [](const std::string& sheet, const std::string& strings = "") {
    std::vector<ZipEntry> entries{
        {"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
        {"xl/_rels/workbook.xml.rels", RelsXml(Rel("rId1", "worksheets/sheet1.xml"))},
        {"xl/worksheets/sheet1.xml", sheet}};
    if (!strings.empty()) entries.push_back({"xl/sharedStrings.xml", strings});
    return ZipBytes(entries);
  };
  const std::string oneString = kXmlHead + "<sst " + kMain + "><si><t>x</t></si></sst>";
  // Each archive fails for one reason, and the error must contain the given fragment. The reasons
  // are shared string 1 when only string 0 exists, string -1, style 5 with no styles part, row
  // 1048577 past the last row, column XFE past XFD, a DOCTYPE declaring entities, and bytes that
  // are no zip.
  const struct {
    std::string archive;
    std::string reason;
  } cases[] = {
      {book(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>)"), oneString), "общей строки 1"},
      {book(SheetXml(R"(<row r="1"><c r="A1" t="s"><v>-1</v></c></row>)"), oneString), "общей строки"},
      {book(SheetXml(R"(<row r="1"><c r="A1" s="5"><v>1</v></c></row>)")), "стиля 5"},
      {book(SheetXml(R"(<row r="1048577"><c><v>1</v></c></row>)")), "номер строки"},
      {book(SheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")), "ссылка на ячейку"},
      {book(R"(<?xml version="1.0"?><!DOCTYPE lol [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)"
            R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>)"),
       "DOCTYPE"},
      {"not a zip at all", "архив"},
  };
  for (const auto& c : cases) {
    XlsxReader reader;
    EXPECT_FALSE(reader.Read(c.archive));
    EXPECT_NE(reader.Error().find(c.reason), std::string::npos) << reader.Error();
    // Nothing from a refused archive stays readable.
    EXPECT_EQ(reader.SheetCount(), 0);
  }
}

// Zeros compress well, so each archive stays small while its part would inflate past
// kMaxPartBytes.
TEST(XlsxReader, APartInflatingPastItsCapIsRefusedQuickly) {
  // A sheet of an .xlsx and the content of an .ods, each of zeros past the cap.
  const std::string xlsx = test::ZipBytesWithZeros(
      {{"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
       {"xl/_rels/workbook.xml.rels", RelsXml(Rel("rId1", "worksheets/sheet1.xml"))}},
      "xl/worksheets/sheet1.xml", WorkbookLimits::kMaxPartBytes + 1);
  const std::string ods = test::ZipBytesWithZeros({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}},
                                                  "content.xml", WorkbookLimits::kMaxPartBytes + 1);
  XlsxReader xlsxReader;
  OdsReader odsReader;
  // Both readers are bound by reference through their WorkbookReader base, so one loop drives
  // them.
  for (const auto& [archive, reader] : {std::pair<const std::string&, WorkbookReader&>{xlsx, xlsxReader},
                                        std::pair<const std::string&, WorkbookReader&>{ods, odsReader}}) {
    // 2u << 20 is 2 MiB.
    EXPECT_LT(archive.size(), 2u << 20);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reader.Read(archive));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The zeros are not XML: the parsers refuse them within a few pieces, long before the cap.
    EXPECT_FALSE(reader.Error().empty());
    EXPECT_LT(seconds, 5.0);
  }
}

// ZipParts hands the inflated part to the callback in chunks; returning true asks for more, so
// only the cap can stop this read. The error must mention 256, and no more than kMaxPartBytes may
// have been delivered.
TEST(ZipParts, APartPastTheCapStopsAtTheCap) {
  const std::string archive = test::ZipBytesWithZeros({}, "big", WorkbookLimits::kMaxPartBytes + 1);
  ZipParts zip;
  std::string error;
  ASSERT_TRUE(zip.Open(archive, error)) << error;
  std::uint64_t seen = 0;
  EXPECT_FALSE(zip.Read("big", [&seen](std::string_view chunk) {
    seen += chunk.size();
    return true;
  }, error));
  EXPECT_NE(error.find("256"), std::string::npos) << error;
  EXPECT_LE(seen, WorkbookLimits::kMaxPartBytes);
}

const std::string kOdsHead =
    R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)";
const std::string kOdsTail = "</office:spreadsheet></office:body></office:document-content>";

// Values come from the office:value, date-value, time-value and boolean-value attributes, not from
// display text such as 10,01. number-rows-spanned="3" merges rows 2 to 4 of column 1. A row
// repeated twice, after its covered cell and three empty cells, puts 1 in column 5 of rows 3 and
// 4.
TEST(OdsReader, ReadsValuesNotTheirRoundedText) {
  const std::string content =
      kOdsHead +
      R"(<table:table table:name="Лист1"><table:table-column table:number-columns-repeated="1024"/>)"
      R"(<table:table-row><table:table-cell office:value-type="string"><text:p>Диаметр D1</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="string"><text:p>две</text:p><text:p>строки<text:s text:c="2"/>x</text:p></table:table-cell></table:table-row>)"
      R"(<table:table-row><table:table-cell office:value-type="float" office:value="10.0134" table:number-rows-spanned="3"><text:p>10,01</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="date" office:date-value="2024-03-15"><text:p>15.03.24</text:p></table:table-cell>)"
      R"(<table:table-cell office:value-type="time" office:time-value="PT12H30M00S"/>)"
      R"(<table:table-cell office:value-type="percentage" office:value="0.25"/>)"
      R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row>)"
      R"(<table:table-row table:number-rows-repeated="2"><table:covered-table-cell/><table:table-cell table:number-columns-repeated="3"/><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)"
      R"(<table:table-row table:number-rows-repeated="1048576"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
      R"(</table:table><table:table table:name="Второй"/>)" + kOdsTail;
  OdsReader reader;
  ASSERT_TRUE(reader.Read(ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                    {"content.xml", content}})))
      << reader.Error();
  ASSERT_EQ(reader.SheetCount(), 2);
  const Worksheet& s = reader.Sheet(0);
  EXPECT_EQ(s.name, "Лист1");
  EXPECT_EQ(s.Cell(1, 1).text, "Диаметр D1");
  // Paragraphs are joined by a line break, and text:s with c="2" gives two blanks.
  EXPECT_EQ(s.Cell(1, 2).text, "две\nстроки  x");
  EXPECT_EQ(s.Cell(2, 1).number, 10.0134);
  EXPECT_EQ(s.Cell(2, 2).number, 45366);
  EXPECT_TRUE(s.Cell(2, 2).date);
  // PT12H30M00S is 12.5 hours, 12.5 / 24 of a day.
  EXPECT_NEAR(s.Cell(2, 3).number, 12.5 / 24, 1e-12);
  EXPECT_EQ(s.Cell(2, 4).number, 0.25);
  EXPECT_EQ(s.Cell(2, 5).kind, CellKind::Boolean);
  EXPECT_EQ(s.Cell(4, 1).number, 10.0134);  // spanned rows read as merged
  EXPECT_EQ(s.Cell(3, 5).number, 1);        // repeated row with its cells
  EXPECT_EQ(s.Cell(4, 5).number, 1);
  // The million repeated empty rows were never expanded.
  EXPECT_EQ(s.LastRow(), 4);
  // Two cells in row 1, five in row 2 and one in each of rows 3 and 4 make 9; covered cells and
  // merged copies are not counted.
  EXPECT_EQ(s.CellCount(), 9u);
  EXPECT_EQ(reader.FileWord(), "файле OpenDocument");
}

// ReadContent reads content.xml directly, without an archive.
TEST(OdsReader, CellsPastWhatADatasetCanHoldAreRefusedAsTheyAreRead) {
  // Six cells a row, a text among them: 900 000 rows are the budget, one row more passes it.
  const auto content = [](int rows) {
    return kOdsHead + R"(<table:table table:name="Лист1"><table:table-row table:number-rows-repeated=")" +
           std::to_string(rows) +
           R"("><table:table-cell office:value-type="float" office:value="1.5" table:number-columns-repeated="5"/>)"
           R"(<table:table-cell office:value-type="string"><text:p>партия 7</text:p></table:table-cell>)"
           R"(</table:table-row></table:table>)" + kOdsTail;
  };
  // The counts below hold only while kMaxCells is exactly 900000 rows of six cells.
  static_assert(WorkbookLimits::kMaxCells == 900'000 * 6);
  OdsReader full;
  ASSERT_TRUE(full.ReadContent(content(900'000))) << full.Error();
  const Worksheet& s = full.Sheet(0);
  // At exactly kMaxCells the read succeeds; 900001 rows pass it by six.
  EXPECT_EQ(s.CellCount(), WorkbookLimits::kMaxCells);
  EXPECT_EQ(s.Cell(900'000, 5).number, 1.5);
  EXPECT_EQ(s.Cell(900'000, 6).text, "партия 7");
  EXPECT_EQ(s.Cell(900'001, 6).kind, CellKind::Empty);

  OdsReader over;
  EXPECT_FALSE(over.ReadContent(content(900'001)));
  // The error states the limit, written with blanks between digit groups.
  EXPECT_EQ(over.Error(), "непустых ячеек больше 5 400 000");
  EXPECT_EQ(over.SheetCount(), 0);
}

// Put may be called in any order and again at the same place; the later cell replaces the earlier
// one, and after Finish each place inside a merged range reads as its top-left cell.
TEST(Worksheet, ALaterCellAtAPlaceWinsAndMergedCellsReadTheirTopLeft) {
  Worksheet sheet;
  WorkbookCell number;
  number.kind = CellKind::Number;
  number.number = 2.5;
  WorkbookCell text;
  text.kind = CellKind::Text;
  text.text = "позже";
  WorkbookCell date = number;
  date.date = true;
  ASSERT_TRUE(sheet.Put(3, 2, number));
  ASSERT_TRUE(sheet.Put(1, 1, date));
  ASSERT_TRUE(sheet.Put(3, 2, text));  // the same place again, out of order
  sheet.Merge(1, 1, 2, 2);
  // Both Worksheet tests call Finish after the last Put and Merge and before any lookup.
  sheet.Finish();
  // Two places hold cells: the repeated place counts once and the merged range adds none.
  EXPECT_EQ(sheet.CellCount(), 2u);
  EXPECT_EQ(sheet.Cell(3, 2).kind, CellKind::Text);
  EXPECT_EQ(sheet.Cell(3, 2).text, "позже");
  EXPECT_TRUE(sheet.Cell(2, 2).date);  // inside the merged range
  EXPECT_EQ(sheet.Cell(2, 2).number, 2.5);
  EXPECT_EQ(sheet.Cell(4, 4).kind, CellKind::Empty);
}

// ReadRow fills cells for columns 1 to 4 of one row and keeps cursor between calls; its result
// must match Cell at every place, with and without a merged range.
TEST(Worksheet, RowsReadInOrderShowWhatCellShows) {
  for (const bool merged : {false, true}) {
    Worksheet sheet;
    WorkbookCell number;
    number.kind = CellKind::Number;
    // Cells are put out of row and column order.
    for (const auto& [row, column] : {std::pair{5, 3}, {1, 1}, {1, 4}, {2, 2}, {5, 1}}) {
      number.number = row * 10 + column;
      ASSERT_TRUE(sheet.Put(row, column, number));
    }
    WorkbookCell text;
    text.kind = CellKind::Text;
    text.text = "текст";
    ASSERT_TRUE(sheet.Put(2, 3, text));
    if (merged) sheet.Merge(2, 2, 3, 3);
    sheet.Finish();
    std::size_t cursor = 0;
    std::vector<WorkbookCellView> cells(4);
    // Rows in order with a gap, then back to the first: the cursor starts over.
    for (const int row : {1, 2, 3, 4, 5, 1}) {
      sheet.ReadRow(row, cursor, cells);
      for (int c = 1; c <= 4; ++c) {
        const WorkbookCell want = sheet.Cell(row, c);
        // cells is indexed from 0, columns from 1.
        const WorkbookCellView& got = cells[static_cast<std::size_t>(c - 1)];
        EXPECT_EQ(got.kind, want.kind) << merged << " " << row << ":" << c;
        EXPECT_EQ(got.number, want.number) << merged << " " << row << ":" << c;
        EXPECT_EQ(got.text, want.text) << merged << " " << row << ":" << c;
      }
    }
  }
}

// Records what a parser reports (elements by their local names, attributes with their
// namespaces), texts joined, so that two parsers can be compared.
class RecordedXml final : public XmlPart {
 public:
  // The calls are joined as text so that two parsers' outputs compare as one string.
  std::string events;

 protected:
  // a holds attribute names and values in turn and ends with a null name.
  void Start(std::string_view name, const char** a) override {
    events += "<" + std::string(Local(name));
    for (; a[0] != nullptr; a += 2) events += " " + std::string(a[0]) + "=" + a[1];
    events += ">";
  }
  void End(std::string_view name) override { events += "</" + std::string(Local(name)) + ">"; }
  void Text(std::string_view text) override { events += text; }
};

// ParsePlain parses a part itself, returns NotPlain to step aside for what it leaves to the
// general parser, or fails. It steps aside for entity references, comments, CDATA, xml:space,
// carriage returns in text, processing instructions, another encoding, DOCTYPE, "]]>" in text and
// a "|" in a namespace.
TEST(XmlPart, ThePlainParserReportsWhatTheGeneralOneDoesOrStepsAside) {
  enum Expect { kPlain, kAside, kMalformed };
  const std::string ns = R"( xmlns="urn:main" xmlns:r="urn:rel")";
  const struct {
    std::string xml;
    Expect expect;
  } cases[] = {
      {kXmlHead + "\r\n<worksheet" + ns + R"(><row r="1"><c r="A1" t = 's'><v> 1.5 </v></c><c/></row></worksheet>)",
       kPlain},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a\n\tx=\"1\" y='\"2\"'>\n\t<b/>text\tmore<c z=\"\"></c></a>\n ",
       kPlain},
      {R"(<a xmlns:x="urn:x"><b xmlns="urn:b" k="v">3</b ></a>)", kPlain},
      // Prefixed names, declarations in nested scopes, a default namespace undeclared, text and
      // values beyond ASCII, as the content of a spreadsheet in the open format has them.
      {R"(<x:a xmlns:x="urn:x"/>)", kPlain},
      {"<a>Диаметр</a>", kPlain},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><o:doc xmlns:o=\"urn:o\" xmlns:t=\"urn:t\"><t:row t:k=\"1\" "
       "o:v=\"2.5\" k=\"3\"><t:p>Параметр 1</t:p><t:p/></t:row></o:doc>",
       kPlain},
      {R"(<a xmlns:p="urn:1"><p:b/><c xmlns:p="urn:2"><p:b p:k="v"/></c><p:b p:k="w"></p:b></a>)", kPlain},
      {R"(<a xmlns="urn:d"><b xmlns=""><c/></b><c/></a>)", kPlain},
      {"<a k=\"Ø€\xF0\x9D\x84\x9E\"/>", kPlain},
      {R"(<a xmlns:xl="http://www.w3.org/1999/xlink" xl:href="x"/>)", kPlain},
      {R"(<a xmlns:p="urn:a|b"/>)", kAside},
      {R"(<a>1 &amp; 2</a>)", kAside},
      {R"(<a k="&lt;"/>)", kAside},
      {R"(<a><!-- note --></a>)", kAside},
      {R"(<a><![CDATA[1]]></a>)", kAside},
      {R"(<a xml:space="preserve"/>)", kAside},
      {"<a>1\r\n2</a>", kAside},
      {R"(<a><?pi data?></a>)", kAside},
      {R"(<?xml version="1.0" encoding="UTF-16"?><a/>)", kAside},
      {R"(<!DOCTYPE a><a/>)", kAside},
      {"<a>]]></a>", kAside},
      {"<a><b></a></b>", kMalformed},
      {R"(<a x="1" x="2"/>)", kMalformed},
      {R"(<a x="1" xmlns:p="u" xmlns:p="v"/>)", kMalformed},
      {R"(<a x="1"y="2"/>)", kMalformed},
      {R"(<a x=1/>)", kMalformed},
      {"<a/>x", kMalformed},
      {"<a/><b/>", kMalformed},
      {"text<a/>", kMalformed},
      {"<a>", kMalformed},
      {"", kMalformed},
      {R"(<a xmlns:p=""/>)", kMalformed},
      {R"(<p:a/>)", kMalformed},
      {R"(<a xmlns:p="urn:p" xmlns:q="urn:p" p:k="1" q:k="2"/>)", kMalformed},
      {R"(<a xmlns:p="http://www.w3.org/XML/1998/namespace"/>)", kMalformed},
      {R"(<a xmlns:xmlns="urn:x"/>)", kMalformed},
      {"<a>\xEF\xBF\xBE</a>", kMalformed},
      {"<a>\xC3</a>", kMalformed},
      {"<a k=\"\xED\xA0\x80\"/>", kMalformed},
  };
  for (const auto& c : cases) {
    RecordedXml plain;
    RecordedXml general;
    const XmlPart::PlainResult result = plain.ParsePlain(c.xml);
    const bool parsed = general.Parse(c.xml);
    switch (c.expect) {
      case kPlain:
        EXPECT_EQ(result, XmlPart::PlainResult::Ok) << c.xml;
        EXPECT_TRUE(parsed) << c.xml << ": " << general.Error();
        EXPECT_EQ(plain.events, general.events) << c.xml;
        // Given in two pieces cut anywhere, as a part comes while it inflates.
        for (std::size_t cut = 0; cut <= c.xml.size(); ++cut) {
          RecordedXml pieces;
          std::size_t read = 0;
          // With false, the first piece must ask for more and report in read how far it consumed;
          // the rest from read on is then given with true, so bytes not consumed are passed again.
          ASSERT_EQ(pieces.ParsePlain(std::string_view(c.xml).substr(0, cut), false, read), XmlPart::PlainResult::More);
          ASSERT_LE(read, cut);
          ASSERT_EQ(pieces.ParsePlain(std::string_view(c.xml).substr(read), true, read), XmlPart::PlainResult::Ok);
          EXPECT_EQ(pieces.events, general.events) << c.xml << " cut at " << cut;
        }
        break;
      case kAside:
        EXPECT_EQ(result, XmlPart::PlainResult::NotPlain) << c.xml;
        break;
      case kMalformed:
        // A malformed text must not be Ok under the plain parser, which may also step aside, and
        // the general parser must refuse it.
        EXPECT_NE(result, XmlPart::PlainResult::Ok) << c.xml;
        EXPECT_FALSE(parsed) << c.xml;
        break;
    }
  }
}

TEST(XlsxReader, ASheetThePlainParserStepsAsideFromReadsTheSame) {
  const auto book = [](const std::string& sheet) {
    return ZipBytes({{"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
                     {"xl/_rels/workbook.xml.rels", RelsXml(Rel("rId1", "worksheets/sheet1.xml"))},
                     {"xl/worksheets/sheet1.xml", sheet}});
  };
  const std::string rows =
      R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Диаметр</t></is></c><c r="B1"><v>2.5</v></c></row>)"
      R"(<row r="2"><c r="A2" t="inlineStr"><is><t>x</t></is></c><c r="B2"><v>-0.125</v></c></row>)";
  // The same cells written plainly, with a prefix and with a reference at the end: the second
  // and third are read again from a fresh sheet after the plain parser kept some cells.
  const std::string sheets[] = {
      SheetXml(rows),
      R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)" +
          std::regex_replace(rows, std::regex("<(/?)([a-z])"), "<$1x:$2") + "</x:sheetData></x:worksheet>",
      SheetXml(rows + R"(<row r="3"><c r="A3" t="inlineStr"><is><t>a &amp; b</t></is></c></row>)"),
  };
  // In the second sheet, regex_replace prefixes every element of rows with x:, the prefix bound on
  // x:worksheet; first reads the plain sheet as the reference for all three.
  XlsxReader first;
  ASSERT_TRUE(first.Read(book(sheets[0]))) << first.Error();
  for (const std::string& sheet : sheets) {
    XlsxReader reader;
    ASSERT_TRUE(reader.Read(book(sheet))) << reader.Error();
    const Worksheet& s = reader.Sheet(0);
    // The third sheet adds A3, so it holds 5 cells; its address picks it out.
    EXPECT_EQ(s.CellCount(), &sheet == &sheets[2] ? 5u : 4u);
    for (int r = 1; r <= 2; ++r) {
      for (int c = 1; c <= 2; ++c) EXPECT_EQ(s.Cell(r, c).AsText(), first.Sheet(0).Cell(r, c).AsText()) << sheet;
    }
  }
  EXPECT_EQ(first.Sheet(0).Cell(2, 2).number, -0.125);
  XlsxReader amp;
  ASSERT_TRUE(amp.Read(book(sheets[2])));
  // The entity is decoded in the cell's text.
  EXPECT_EQ(amp.Sheet(0).Cell(3, 1).text, "a & b");
}

// Each content is refused: a DOCTYPE with an entity, rows repeated 0 times, columns repeated 16385
// times (one more than 16384), and a float cell with no office:value.
TEST(OdsReader, RefusesDoctypesAndBadCounts) {
  const std::string cases[] = {
      R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e "y">]><x/>)",
      kOdsHead + R"(<table:table><table:table-row table:number-rows-repeated="0"/></table:table>)" + kOdsTail,
      kOdsHead +
          R"(<table:table><table:table-row><table:table-cell table:number-columns-repeated="16385" office:value-type="float" office:value="1"/></table:table-row></table:table>)" +
          kOdsTail,
      kOdsHead + R"(<table:table><table:table-row><table:table-cell office:value-type="float"/></table:table-row></table:table>)" + kOdsTail,
  };
  for (const std::string& c : cases) {
    OdsReader reader;
    EXPECT_FALSE(reader.ReadContent(c)) << c;
    EXPECT_EQ(reader.SheetCount(), 0);
  }
}

}  // namespace
}  // namespace mv
