/*
 * Tests the six-font record that styles a report. It covers each font's CSS declaration and the
 * style sheet built from all of them, the text shown for a font, and a fixed 246-byte binary
 * encoding that must round-trip. Validation replaces unusable fonts with the default UI font,
 * chosen through a replaceable installed-font check. A five-entry catalogue of style classes
 * supplies captions, class keys, extra declarations and the standard fonts. Font names come from
 * data files, so they are filtered until they can no longer end a declaration or the style
 * element.
 */
#include "reports/report_fonts.h"

#include <gtest/gtest.h>

#include "reports/color_names.h"
#include "support/bytes.h"

namespace mv {
namespace {

// Builds a font descriptor. The style is a bit set and the colour stores red in its low byte:
// FontToCss prints 0xFF0000 as #0000FF.
TFontDescr Font(const char* name, std::int32_t size, std::uint8_t style = 0, std::uint32_t color = 0) {
  TFontDescr f;
  f.name = name;
  f.size = size;
  f.style = style;
  f.color = color;
  return f;
}

// The default record yields five class rules and the print page-break rule, wrapped in comment
// markers, with CRLF line ends. The stored colour 0x0000FF of the main header comes out as
// #FF0000.
TEST(ReportFonts, StyleSheetOfANewReportKind) {
  EXPECT_EQ(ReportStyleSheet(TReportFonts()),
            "<style>\r\n"
            "<!--\r\n"
            ".mainhdr { font-family:Verdana,Arial,Helvetica; font-size:18pt; color:#FF0000; font-weight: bold }\r\n"
            ".secthdr { font-family:Verdana,Arial,Helvetica; font-size:14pt; font-weight: bold }\r\n"
            ".text    { font-family:Verdana; font-size:10pt }\r\n"
            ".tab     { font-family:Verdana; font-size:10pt; margin-left:3 }\r\n"
            ".small   { font-family:Tahoma; font-size:8pt; color:#303030 }\r\n"
            "@media print { .pagebreak {page-break-before: always; }\r\n"
            "-->\r\n"
            "</style>");
}

// Report fonts come from data files: a crafted name must not end the declarations or the
// style element.
TEST(ReportFonts, FontNamesCannotBreakOutOfTheStyleSheet) {
  // Each name keeps spaces, commas, hyphens and Cyrillic. Braces, angle brackets, slashes'
  // neighbours, semicolons, quotes, backslashes and control characters are dropped, as the
  // expected CSS shows.
  const struct {
    const char* name;
    const char* css;
  } kCases[] = {
      {"x}</style>", "font-family:x/style; font-size:10pt"},
      {"x}</style><script src=a.js>", "font-family:x/stylescript src=a.js; font-size:10pt"},
      {"a;color:red\"'\\", "font-family:acolor:red; font-size:10pt"},
      {"Times\x01\x1F\x7FNew\tRoman", "font-family:TimesNewRoman; font-size:10pt"},
      {"PT Sans Narrow", "font-family:PT Sans Narrow; font-size:10pt"},
      {"Шрифт-1,serif", "font-family:Шрифт-1,serif; font-size:10pt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FontToCss(Font(c.name, 10)), c.css);
    TReportFonts fonts;
    // Every font gets the same crafted name so that any escape would show up somewhere in the
    // sheet.
    for (TFontDescr& f : fonts.fonts) f.name = c.name;
    const std::string sheet = ReportStyleSheet(fonts);
    // sheet.size() - 8 is where a final "</style>" starts. Finding it earlier, or finding a '<'
    // after the first byte other than the "<!--" opener, means a name broke out.
    EXPECT_EQ(sheet.find("</style>"), sheet.size() - 8);
    EXPECT_EQ(sheet.find('<', 1), sheet.find("<!--"));
  }
}

// Style bits: 1 adds bold, 2 italic, 4 underline. As the second case shows, bit 8 adds nothing to
// the CSS. The extra text is appended to the family list. The system colour constants resolve to
// #FFFFFF and #808080.
TEST(ReportFonts, FontDeclarations) {
  const struct {
    TFontDescr font;
    const char* extra;
    const char* css;
  } kCases[] = {
      {Font("Arial", 10), "", "font-family:Arial; font-size:10pt"},
      {Font("Arial", 12, 2 | 4 | 8), "", "font-family:Arial; font-size:12pt; font-style: italic; text-decoration: underline"},
      {Font("Arial", 9, 1 | 2, 0xFF0000), ",Helvetica", "font-family:Arial,Helvetica; font-size:9pt; color:#0000FF; font-weight: bold; font-style: italic"},
      {Font("Arial", 9, 0, kColorWindow), "", "font-family:Arial; font-size:9pt; color:#FFFFFF"},
      {Font("Arial", 9, 0, kColorGrayText), "", "font-family:Arial; font-size:9pt; color:#808080"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.css);
    EXPECT_EQ(FontToCss(c.font, c.extra), c.css);
  }
}

// The display text is name and size, then the style words joined by commas without a space, then
// the colour. Some colours have Russian names (0x0000FF "красный", 0x808080 "серый",
// kColorGrayText "затен.текст"). Others print as hex with the bytes reversed: 0x0A0B0C gives
// "0C0B0A". Black adds no colour part, and bit 0x10 adds no word.
TEST(ReportFonts, DisplayText) {
  const struct {
    TFontDescr font;
    const char* text;
  } kCases[] = {
      {Font("Verdana", 18, 1, 0x0000FF), "Verdana 18, bold, цвет: красный"},
      {Font("Tahoma", 8, 0, 0x303030), "Tahoma 8, цвет: 303030"},
      {Font("Arial", 10, 1 | 2, 0), "Arial 10, bold,italic"},
      {Font("Arial", 10, 4 | 8, 0x808080), "Arial 10, underline,strikeout, цвет: серый"},
      {Font("Arial", 10, 0x10, 0x0A0B0C), "Arial 10, цвет: 0C0B0A"},
      {Font("Arial", 10, 0, kColorGrayText), "Arial 10, цвет: затен.текст"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FontDisplayText(c.font), c.text);
  }
}

// The encoded record is six 41-byte entries. Entry k (from 0) starts at k*41 with a length byte
// and the name's bytes. At +31 it holds a 4-byte little-endian size, a 4-byte colour and a style
// byte. The fifth entry shows Tahoma 8 in colour 0x303030. The sixth shows a one-byte name, size
// 7, colour 0x00ABCDEF and style 3.
TEST(ReportFonts, RecordOfSixFonts) {
  TReportFonts fonts;
  fonts.Font(6) = Font("Ъ", 7, 3, 0x00ABCDEF);
  const std::string bytes = fonts.Encode();
  ASSERT_EQ(bytes.size(), 246u);
  EXPECT_EQ(test::ToHex(bytes.substr(0, 8)), "07 56 65 72 64 61 6E 61");  // "Verdana"
  EXPECT_EQ(test::ToHex(bytes.substr(4 * 41 + 31, 10)), "08 00 00 00 30 30 30 00 00 CC");
  EXPECT_EQ(test::ToHex(bytes.substr(5 * 41, 2)), "01 DA");
  EXPECT_EQ(test::ToHex(bytes.substr(5 * 41 + 31, 10)), "07 00 00 00 EF CD AB 00 03 CC");

  // The target starts with a changed name, so equality proves Decode overwrote every font.
  TReportFonts back;
  back.fonts[0].name = "x";
  ASSERT_TRUE(back.Decode(bytes));
  EXPECT_EQ(back, fonts);

  // A record one byte short is refused and leaves the target's fonts untouched.
  TReportFonts unchanged;
  EXPECT_FALSE(unchanged.Decode(bytes.substr(0, 245)));
  EXPECT_EQ(unchanged, TReportFonts());
}

// Validate replaces each font with an empty name or a size of zero or less by DefaultUiFont. It
// returns true only when it replaced something, so a second call returns false.
TEST(ReportFonts, InvalidFontsBecomeTheDefaultUiFont) {
  TReportFonts fonts;
  fonts.Font(2).name.clear();
  fonts.Font(4).size = 0;
  fonts.Font(5).size = -3;
  EXPECT_TRUE(fonts.Validate());
  const TFontDescr arial = Font("Arial", 9);
  EXPECT_EQ(fonts.Font(2), arial);
  EXPECT_EQ(fonts.Font(4), arial);
  EXPECT_EQ(fonts.Font(5), arial);
  EXPECT_EQ(fonts.Font(1), TReportFonts().Font(1));
  EXPECT_FALSE(fonts.Validate());

  // DefaultUiFont takes Segoe UI 9 when the installed check accepts that family, else Arial 9. The
  // previous check is restored so later tests see the usual one.
  const FontInstalledCheck before = SetFontInstalledCheck([](std::string_view family) { return family == "Segoe UI"; });
  EXPECT_EQ(DefaultUiFont(), Font("Segoe UI", 9));
  SetFontInstalledCheck([](std::string_view) { return false; });
  EXPECT_EQ(DefaultUiFont(), arial);
  SetFontInstalledCheck(before);
}

// The catalogue has five entries numbered from 1. Only the table-text class carries extra
// declarations ("margin-left:3").
TEST(ReportFonts, StyleCatalogue) {
  const TFontSet& set = ReportFontSet();
  ASSERT_EQ(set.Count(), 5u);
  const struct {
    const char* caption;
    const char* key;
    const char* extra;
    TFontDescr font;
  } kEntries[] = {
      {"Основной заголовок", "mainhdr", "", Font("Verdana", 18, 1, 0x0000FF)},
      {"Заголовок раздела", "secthdr", "", Font("Verdana", 14, 1)},
      {"Текст шапки", "text", "", Font("Verdana", 10)},
      {"Текст таблиц", "tab", "margin-left:3", Font("Verdana", 10)},
      {"Мелкий шрифт", "small", "", Font("Tahoma", 8)},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(kEntries[i].key);
    EXPECT_EQ(set.Item(i + 1), (TFontSet::Entry{kEntries[i].caption, kEntries[i].key, kEntries[i].extra, kEntries[i].font}));
  }

  // A font set holds at most six entries and cuts keys to 12 characters: "a-very-long-class-name"
  // becomes "a-very-long-".
  TFontSet full;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(full.Add("c", "a-very-long-class-name", "", Font("Arial", 9)));
  EXPECT_FALSE(full.Add("seventh", "x", "", Font("Arial", 9)));
  EXPECT_EQ(full.Count(), 6u);
  EXPECT_EQ(full.Item(6).key, "a-very-long-");
}

// Standard fonts are taken from the catalogue's defaults. The catalogue's small font is black, so
// font 5 differs from the record's default colour 0x303030. An empty set leaves every record
// default in place.
TEST(ReportFonts, StandardFontsTakeTheCataloguesDefaults) {
  TReportFonts expected;
  expected.Font(5).color = 0;  // the catalogue's small print is black
  EXPECT_EQ(StandardReportFonts(ReportFontSet()), expected);
  EXPECT_EQ(StandardReportFonts(TFontSet()), TReportFonts());
}

}  // namespace
}  // namespace mv
