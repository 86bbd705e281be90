#include "reports/report_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/file_error.h"
#include "support/bytes.h"

namespace mv {
namespace {

TEST(ReportDocument, TheCharsetIsTheOneTheHeadDeclares) {
  const std::string far(kCharsetSniffBytes, ' ');
  const struct {
    std::string bytes;
    ReportCharset expected;
  } kCases[] = {
      {"<html><head><meta charset=\"windows-1251\"><title>x</title>", ReportCharset::Cp1251},
      {"<head><meta charset=\"utf-8\">", ReportCharset::Utf8},
      {"<HEAD><META CHARSET=UTF-8>", ReportCharset::Utf8},
      {"<meta charset = 'utf8' >", ReportCharset::Utf8},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", ReportCharset::Utf8},
      {"<meta name=\"GENERATOR\" content=\"x\"><meta charset=\"utf-8\">", ReportCharset::Utf8},
      // Any other charset, and none at all, is read as the program's own.
      {"<meta charset=\"koi8-r\">", ReportCharset::Cp1251},
      {"<html><body>\xCE\xF2\xF7\xE5\xF2</body></html>", ReportCharset::Cp1251},
      {"<meta charset=>", ReportCharset::Cp1251},
      {"<meta charset=\"utf-8", ReportCharset::Utf8},  // cut short: what is there counts
      {"<meta", ReportCharset::Cp1251},
      {"\xEF\xBB\xBF<html>", ReportCharset::Utf8},
      // Only the head is looked at.
      {far + "<meta charset=\"utf-8\">", ReportCharset::Cp1251},
      {"", ReportCharset::Cp1251},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes.substr(0, 80));
    EXPECT_EQ(SniffReportCharset(c.bytes), c.expected);
  }
}

TEST(ReportDocument, DecodingFollowsTheCharsetAndAlwaysGivesValidText) {
  const struct {
    std::string bytes;
    std::string expected;
  } kCases[] = {
      {"<meta charset=\"windows-1251\">\xCE\xF2\xF7\xE5\xF2 \xB9", "<meta charset=\"windows-1251\">Отчет №"},
      {"<meta charset=\"utf-8\">Отчет", "<meta charset=\"utf-8\">Отчет"},
      // A stray byte, a cut sequence, an overlong form, an encoded surrogate: one U+FFFD a byte.
      {"<meta charset=utf-8>a\x80" "b", "<meta charset=utf-8>a\uFFFDb"},
      {"<meta charset=utf-8>\xD0", "<meta charset=utf-8>\uFFFD"},
      {"<meta charset=utf-8>\xC0\xAF", "<meta charset=utf-8>\uFFFD\uFFFD"},
      {"<meta charset=utf-8>\xED\xA0\x80", "<meta charset=utf-8>\uFFFD\uFFFD\uFFFD"},
      {"\xEF\xBB\xBFЯ", "Я"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(DecodeReport(c.bytes), c.expected);
  }
}

// The toolkit skips a style sheet wrapped in comment markers: they go, inside style elements
// only, and the rest of the sheet (the open brace of the print rule included) stays.
TEST(ReportDocument, StyleCommentMarkersAreTakenOutOfStyleElementsOnly) {
  const std::string sheet =
      "<style>\r\n<!--\r\n.mainhdr { font-size:18pt; color:#FF0000 }\r\n"
      "@media print { .pagebreak {page-break-before: always; }\r\n-->\r\n</style>";
  const std::string bare =
      "<style>\r\n\r\n.mainhdr { font-size:18pt; color:#FF0000 }\r\n"
      "@media print { .pagebreak {page-break-before: always; }\r\n\r\n</style>";
  const struct {
    std::string html;
    std::string expected;
  } kCases[] = {
      {"<head>" + sheet + "</head><body><!-- kept --></body>", "<head>" + bare + "</head><body><!-- kept --></body>"},
      {"<STYLE type=\"text/css\"><!-- a {} --></STYLE>", "<STYLE type=\"text/css\"> a {} </STYLE>"},
      {"<style><!--a--></style><p>--></p><style>-->b</style>", "<style>a</style><p>--></p><style>b</style>"},
      {"<style><!-- never closed", "<style> never closed"},
      {"<style", "<style"},
      {"no style <!-- x -->", "no style <!-- x -->"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(RemoveStyleCommentMarkers(c.html), c.expected);
  }
}

std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Long runs get places to break (U+200B after every 64 characters) and are cut past 4096;
// words and numbers shorter than that, markup, attribute values and style sheets never change.
TEST(ReportDocument, LayoutTextBreaksAndCutsOverLongWordsOnly) {
  const std::string zw = "\u200B";
  const std::string a64 = std::string(64, 'a');
  const struct {
    std::string html;
    std::string expected;
  } kCases[] = {
      {"<td align=\"right\">10.005</td><td>9.9627</td>", "<td align=\"right\">10.005</td><td>9.9627</td>"},
      {"<p>" + a64 + "</p>", "<p>" + a64 + "</p>"},
      {"<p>" + a64 + "b</p>", "<p>" + a64 + zw + "b</p>"},
      {"<p>" + a64 + a64 + "b c</p>", "<p>" + a64 + zw + a64 + zw + "b c</p>"},
      {"x " + a64 + "\n" + a64, "x " + a64 + "\n" + a64},
      // An entity is one character and stays whole; a Cyrillic letter is one character.
      {std::string(63, 'a') + "&amp;b", std::string(63, 'a') + "&amp;" + zw + "b"},
      {Repeat("я", 65), Repeat("я", 64) + zw + "я"},
      // Inline formatting goes on with the word, other tags end it.
      {std::string(40, 'a') + "<b>" + std::string(30, 'a') + "</b>",
       std::string(40, 'a') + "<b>" + std::string(24, 'a') + zw + std::string(6, 'a') + "</b>"},
      {std::string(40, 'a') + "</td><td>" + std::string(30, 'a'), std::string(40, 'a') + "</td><td>" + std::string(30, 'a')},
      // Not text: attribute values, style sheets, comments.
      {"<img src=\"" + a64 + a64 + "\">", "<img src=\"" + a64 + a64 + "\">"},
      {"<style>" + a64 + a64 + "</style>x", "<style>" + a64 + a64 + "</style>x"},
      {"<!--" + a64 + a64 + "-->", "<!--" + a64 + a64 + "-->"},
      {"a < b <", "a < b <"},
      // Cut, with an ellipsis in place of the rest, up to the next blank.
      {std::string(5000, 'a') + " b",
       Repeat(a64 + zw, kLayoutMaxWordChars / kLayoutWordChars - 1) + a64 + "\u2026 b"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.html.substr(0, 80));
    EXPECT_EQ(BoundForLayout(c.html), c.expected);
  }
}

// Elements nest at most 64 deep; elements ended by the next of their kind do not count as
// nested, so long tables and paragraph lists stay whole.
TEST(ReportDocument, LayoutTextCapsNesting) {
  const struct {
    std::string html;
    std::string expected;
  } kCases[] = {
      {Repeat("<div class=\"x\">", 100) + "x" + Repeat("</div>", 100) + "<p>after</p>",
       Repeat("<div class=\"x\">", 64) + "x" + Repeat("</div>", 64) + "<p>after</p>"},
      {"<body>" + Repeat("<b>", 70) + "x" + Repeat("</b>", 70) + "<i>y</i></body>",
       "<body>" + Repeat("<b>", 63) + "x" + Repeat("</b>", 63) + "<i>y</i></body>"},
      {Repeat("<p>a", 200), Repeat("<p>a", 200)},
      {"<table>" + Repeat("<tr><td>1<td>2", 200) + "</table>", "<table>" + Repeat("<tr><td>1<td>2", 200) + "</table>"},
      {"<ul>" + Repeat("<li>a<p>b", 200) + "</ul>", "<ul>" + Repeat("<li>a<p>b", 200) + "</ul>"},
      {Repeat("<br>", 200) + Repeat("<img src=x/>", 100), Repeat("<br>", 200) + Repeat("<img src=x/>", 100)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.html.substr(0, 80));
    EXPECT_EQ(BoundForLayout(c.html), c.expected);
  }
}

TEST(ReportDocument, ReadingRefusesWhatCannotBeAReport) {
  test::TempFolder dir;
  test::WriteFileBytes(dir.Path("rep.htm"), "<meta charset=\"windows-1251\"><style><!--x--></style>\xCE\xF2");
  ReportDocument document;
  int code = 0;
  ASSERT_TRUE(ReadReportDocument(dir.Path("rep.htm"), document, code));
  EXPECT_EQ(document.html, "<meta charset=\"windows-1251\"><style>x</style>От");
  EXPECT_EQ(document.bytes, 54u);
  EXPECT_EQ(document.charset, ReportCharset::Cp1251);

  EXPECT_FALSE(ReadReportDocument(dir.Path("missing.htm"), document, code));
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(ReadReportDocument(dir.path(), document, code));
  EXPECT_EQ(code, 5);
  // One byte over the limit (a sparse file: nothing is written).
  std::filesystem::resize_file(dir.Path("rep.htm"), kMaxReportBytes + 1);
  EXPECT_FALSE(ReadReportDocument(dir.Path("rep.htm"), document, code));
  EXPECT_EQ(code, kOutOfMemoryCode);
}

}  // namespace
}  // namespace mv
