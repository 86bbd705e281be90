// Reading a workbook of 100 000 rows × 10 columns (numbers, shared-string headings) into
// cells, as .xlsx and as .ods, against inflating the same parts alone. Bytes processed are the
// parts' uncompressed XML, so the figures read as MB/s of XML. Then the dataset built from the
// .xlsx, as `import` builds it, against the dataset built from the same data as a CSV table
// (samples of 100 points, without statistics, as a command that saves the dataset asks).

#include <benchmark/benchmark.h>

#include <string>

#include "import/csv_table.h"
#include "import/ods_reader.h"
#include "import/table_dataset.h"
#include "import/worksheet_rows.h"
#include "import/xlsx_reader.h"
#include "import/zip_parts.h"
#include "support/zip_writer.h"

namespace {

// 100 000 data rows under one heading row, with 10 columns, give a million numeric cells.
constexpr int kRows = 100000;
constexpr int kColumns = 10;

// A generated archive together with what the benchmarks need to rate and inflate it.
struct Book {
  // The zip bytes that the readers parse.
  std::string archive;
  // The total size of the XML parts before compression, which is the figure SetBytesProcessed
  // reports.
  std::size_t xmlBytes = 0;
  // The part names that Inflate reads one by one.
  std::vector<std::string> parts;
};

// Deterministic cell text: the integer part is 10 plus the column, and the fraction is (row x 7 +
// column x 13) mod 1000. Row 2, column 3 gives "13.53", and row 2, column 0 gives "10.14".
std::string Number(int row, int column) {
  return std::to_string(10 + column) + "." + std::to_string((row * 7 + column * 13) % 1000);
}

// Built once on first use. Every benchmark on the .xlsx shares it, so archive building is never
// timed.
const Book& Xlsx() {
  static const Book book = [] {
    const std::string ns =
        R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    std::string strings = "<sst" + ns + ">";
    for (int c = 0; c < kColumns; ++c) strings += "<si><t>Параметр " + std::to_string(c + 1) + "</t></si>";
    strings += "</sst>";
    std::string sheet = "<worksheet" + ns + "><sheetData><row r=\"1\">";
    // The heading row uses shared-string indices 0 to 9, which match the ten <si> entries above,
    // and it carries no cell references.
    for (int c = 0; c < kColumns; ++c) sheet += "<c t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    sheet += "</row>";
    for (int r = 2; r <= kRows + 1; ++r) {
      sheet += "<row r=\"" + std::to_string(r) + "\">";
      for (int c = 0; c < kColumns; ++c) {
        // Data cells carry references such as A2 to J100001, because rows start at 2 after the
        // heading.
        sheet += "<c r=\"" + mv::ColumnLetters(c + 1) + std::to_string(r) + "\"><v>" + Number(r, c) + "</v></c>";
      }
      sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const std::string workbook = "<workbook" + ns + R"(><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const std::string rels =
        R"(<Relationships><Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";
    Book b;
    b.archive = mv::test::ZipBytes({{"xl/workbook.xml", workbook},
                                    {"xl/_rels/workbook.xml.rels", rels},
                                    {"xl/sharedStrings.xml", strings},
                                    {"xl/worksheets/sheet1.xml", sheet}});
    // The relationships part counts as XML too, so the MB/s figure covers all four parts read.
    b.xmlBytes = workbook.size() + rels.size() + strings.size() + sheet.size();
    b.parts = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};
    return b;
  }();
  return book;
}

// The same data as an OpenDocument spreadsheet: a heading row of string cells, then float cells
// whose value attribute and paragraph both hold the Number text.
const Book& Ods() {
  static const Book book = [] {
    std::string content =
        R"(<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="S"><table:table-row>)";
    for (int c = 0; c < kColumns; ++c) {
      content += "<table:table-cell office:value-type=\"string\"><text:p>Параметр " + std::to_string(c + 1) +
                 "</text:p></table:table-cell>";
    }
    content += "</table:table-row>";
    for (int r = 2; r <= kRows + 1; ++r) {
      content += "<table:table-row>";
      for (int c = 0; c < kColumns; ++c) {
        const std::string v = Number(r, c);
        content += "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" + v +
                   "</text:p></table:table-cell>";
      }
      content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    Book b;
    // The mimetype entry is not counted in xmlBytes and is not listed in parts, so only
    // content.xml is rated and inflated.
    b.archive = mv::test::ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                    {"content.xml", content}});
    b.xmlBytes = content.size();
    b.parts = {"content.xml"};
    return b;
  }();
  return book;
}

// A new reader is made on every iteration, so setup and allocation are part of the timing. Reading
// the first sheet's cell count keeps the result alive.
template <class Reader>
void Read(benchmark::State& state, const Book& book) {
  for (auto _ : state) {
    Reader reader;
    if (!reader.Read(book.archive)) state.SkipWithError(reader.Error().c_str());
    benchmark::DoNotOptimize(reader.Sheet(0).CellCount());
  }
  // iterations x xmlBytes is the XML rate, which reads directly against Inflate on the same book.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.xmlBytes));
}

// Opens the archive and streams each listed part, counting the chunk bytes and doing nothing else.
// This is the floor beneath Read for the same book.
void Inflate(benchmark::State& state, const Book& book) {
  for (auto _ : state) {
    mv::ZipParts zip;
    std::string error;
    if (!zip.Open(book.archive, error)) state.SkipWithError(error.c_str());
    std::size_t seen = 0;
    for (const std::string& part : book.parts) {
      // The callback returns true for every chunk, and any error from a part is not checked here.
      zip.Read(part, [&seen](std::string_view chunk) {
        seen += chunk.size();
        return true;
      }, error);
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * book.xmlBytes));
}

void BM_XlsxRead(benchmark::State& state) { Read<mv::XlsxReader>(state, Xlsx()); }
void BM_XlsxInflateOnly(benchmark::State& state) { Inflate(state, Xlsx()); }
void BM_OdsRead(benchmark::State& state) { Read<mv::OdsReader>(state, Ods()); }
void BM_OdsInflateOnly(benchmark::State& state) { Inflate(state, Ods()); }

// The same data as a CSV table: the headings, then the numbers as the workbook's cells show them.
const std::string& SameDataCsv() {
  static const std::string csv = [] {
    std::string out;
    // Semicolon-separated, with the same headings as the workbook's shared strings.
    for (int c = 0; c < kColumns; ++c) out += (c > 0 ? ";" : "") + std::string("Параметр ") + std::to_string(c + 1);
    out += "\n";
    for (int r = 2; r <= kRows + 1; ++r) {
      // Rows 2 to kRows + 1, just as in the workbook, so both datasets come from identical values.
      for (int c = 0; c < kColumns; ++c) out += (c > 0 ? ";" : "") + Number(r, c);
      out += "\n";
    }
    return out;
  }();
  return csv;
}

// Both dataset benchmarks use these options, so they differ only in their source: the .xlsx reader
// and WorksheetRows, or CsvTable.
mv::TableDatasetOptions DatasetOptions() {
  mv::TableDatasetOptions options;
  options.sampleSize = 100;
  // No statistics are computed, so the timing covers reading and filling only.
  options.statistics = false;
  return options;
}

void BM_XlsxDataset(benchmark::State& state) {
  const Book& book = Xlsx();
  for (auto _ : state) {
    mv::XlsxReader reader;
    // The .xlsx is read again inside the loop, so this figure includes the whole read measured by
    // BM_XlsxRead.
    if (!reader.Read(book.archive)) state.SkipWithError(reader.Error().c_str());
    mv::WorksheetRows rows(reader.Sheet(0));
    const mv::TableDatasetResult result = mv::BuildTableDataset(rows, DatasetOptions());
    if (!result.Ok()) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result.dataset.get());
  }
}

void BM_CsvOfTheSameDataDataset(benchmark::State& state) {
  const std::string& csv = SameDataCsv();
  for (auto _ : state) {
    mv::CsvTable table(csv);
    const mv::TableDatasetResult result = mv::BuildTableDataset(table, DatasetOptions());
    if (!result.Ok()) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result.dataset.get());
  }
}

BENCHMARK(BM_XlsxRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxDataset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvOfTheSameDataDataset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxInflateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsInflateOnly)->Unit(benchmark::kMillisecond);

}  // namespace
