// Writes a workbook for the end-to-end scenarios: make_workbook OUT.xlsx|OUT.ods < TABLE
// TABLE has one row a line, cells separated by ';'. A cell that reads wholly as a number with a
// decimal point becomes a number cell; any other text (a decimal comma included) a text cell, as
// a spreadsheet keeps what it could not read as a number. The archive is written by the tests'
// own zip writer, independent of the program's readers.

#include <charconv>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/zip_writer.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// from_chars reads only a point as the decimal mark and takes no leading blank or '+', so "10,5"
// stops at the comma and stays text; the whole string must be consumed.
bool IsNumber(const std::string& s) {
  double x = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), x);
  return !s.empty() && error == std::errc() && end == s.data() + s.size();
}

// Replaces the four characters that would break XML text and double-quoted attributes; everything
// else, UTF-8 bytes included, passes through.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Spreadsheet letters for a 0-based column, in base 26 with no zero digit: 0 → A, 25 → Z, 26 → AA
// (n = 27 gives 'A' from 26 % 26, then n = 1 gives 'A'), 701 → ZZ.
std::string ColumnName(std::size_t c) {
  std::string name;
  for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

// The package holds content types, a workbook with one sheet, its relationship and the sheet
// itself; text goes inline, so no shared strings part is needed.
std::string Xlsx(const Table& table) {
  const std::string ns =
      R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  std::string sheet;
  for (std::size_t r = 0; r < table.size(); ++r) {
    const std::string row = std::to_string(r + 1);
    sheet += "<row r=\"" + row + "\">";
    for (std::size_t c = 0; c < table[r].size(); ++c) {
      const std::string& v = table[r][c];
      const std::string ref = ColumnName(c) + row;
      // Empty cells are left out; since ref is built from the position, later cells keep their
      // columns.
      if (v.empty()) continue;
      // A number cell holds the digits exactly as typed.
      if (IsNumber(v)) sheet += "<c r=\"" + ref + "\"><v>" + v + "</v></c>";
      else sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + Escaped(v) + "</t></is></c>";
    }
    sheet += "</row>";
  }
  return mv::test::ZipBytes({
      {"[Content_Types].xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
      {"xl/workbook.xml", "<workbook" + ns + R"(><sheets><sheet name="Замеры" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet" + ns + "><sheetData>" + sheet + "</sheetData></worksheet>"},
  });
}

// An empty cell is still written, self-closed, to keep later cells in their columns; a number cell
// gives its value both as office:value and as display text.
std::string Ods(const Table& table) {
  std::string content =
      R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="Замеры">)";
  for (const auto& row : table) {
    content += "<table:table-row>";
    for (const std::string& v : row) {
      if (v.empty()) content += "<table:table-cell/>";
      else if (IsNumber(v)) content += R"(<table:table-cell office:value-type="float" office:value=")" + v + "\"><text:p>" + v + "</text:p></table:table-cell>";
      else content += R"(<table:table-cell office:value-type="string"><text:p>)" + Escaped(v) + "</text:p></table:table-cell>";
    }
    content += "</table:table-row>";
  }
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  // The mimetype entry is listed first, ahead of the content.
  return mv::test::ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 for wrong usage, 1 when the output cannot be written.
  if (argc != 2) {
    std::cerr << "usage: make_workbook OUT.xlsx|OUT.ods < TABLE\n";
    return 2;
  }
  const std::string out = argv[1];
  Table table;
  for (std::string line; std::getline(std::cin, line);) {
    // Dropping the CR makes CRLF input split the same way as LF input.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::size_t from = 0;
    // Splits at each ';': "a;;b" gives a, an empty cell and b, a trailing ';' gives an empty last
    // cell, and a blank line gives one empty cell.
    for (std::size_t at; (at = line.find(';', from)) != std::string::npos; from = at + 1) cells.push_back(line.substr(from, at - from));
    cells.push_back(line.substr(from));
    table.push_back(std::move(cells));
  }
  // Only a name ending in ".ods" with something before it picks ODS; the match is case-sensitive,
  // and any other name gets XLSX.
  const bool ods = out.size() > 4 && out.compare(out.size() - 4, 4, ".ods") == 0;
  const std::string bytes = ods ? Ods(table) : Xlsx(table);
  std::ofstream file(out, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // flush also fails when the file could not be opened, so one check covers both.
  if (!file.flush()) {
    std::cerr << "cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
