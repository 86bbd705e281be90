/*
 * Tests the fixed-size binary record that stores the histogram window options. The default image
 * must match a layout built byte by byte, and encoding then decoding must keep every option.
 * Out-of-range values are written as defaults, and each damaged field falls back alone. A wrong
 * marker, version or length yields all defaults, while versions 1 and 2 read with the fields they
 * lacked set to defaults. Offsets follow DefaultRecordByHand: a 4-byte marker and 2-byte version,
 * one byte per switch, the window size, an indicator list and three length-prefixed texts.
 */
#include "analysis/histogram_options.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/config_file.h"
#include "support/bytes.h"

namespace mv {
namespace {

// The default record laid out by hand from the documented offsets.
std::string DefaultRecordByHand() {
  test::ByteBuilder b;
  // Marker and version 3 take 6 bytes, so the first switch sits at offset 6.
  b.Raw("HGOP").I16(3);
  for (const int v : {0, 0, 1, 0, 1, 1, 1, 1, 0}) b.U8(static_cast<std::uint8_t>(v));  // 6..14
  b.U8(3).U8(0);                                                                          // box plot, extended
  for (const int v : {1, 1, 1, 1, 0, 1, 0}) b.U8(static_cast<std::uint8_t>(v));          // 17..23
  b.U8(3);                                                                                // k
  for (int i = 0; i < 4; ++i) b.U8(0);                                                    // 25..28
  b.I16(0).I16(0).U8(1).U8(0);                                                            // window, names
  // The indicator count 6 sits at offset 35, followed by the six indicator numbers. The list has
  // room for 32 entries (36 to 67), which puts the title's length byte at 68.
  b.U8(6).U8(7).U8(12).U8(13).U8(14).U8(15).U8(22);
  std::string bytes = b.bytes();
  bytes.resize(HistogramOptions::kRecordSize, '\0');  // rest of the list, empty title and print texts
  return bytes;
}

// Gives each field a non-default value, so a field dropped or swapped by encoding shows up in the
// comparison.
HistogramOptions Changed() {
  HistogramOptions o;
  o.bars3d = o.binNumbers = o.binEdges = o.boxPlot = o.toleranceCentre = o.sigmaLevels = true;
  o.binCounts = o.barColours = o.valueSpectrum = o.statistics = o.uniqueCount = false;
  o.toleranceInFull = o.toleranceLimits = o.nominal = o.mean = o.normalCurve = false;
  o.levelsInFull = o.thickLine = o.tailAnalysis = o.keepParameterScale = o.numberHistograms = true;
  o.addDatasetName = false;
  o.boxPlotOptions = box_plot_option::kShowLevels;
  o.sigmaLevel = 6;
  o.windowWidth = 1200;
  o.windowHeight = 200;
  o.indicators = {26, 1, 13};
  o.title = "Гистограмма «%P» — блок %B";
  o.printHeader = "Участок 3";
  o.printCaption = "Проверил: Иванов";
  o.extendedAnalysis = true;
  o.extendedMethod = CapMethod::Johnson;
  o.confidenceLevel = 99;
  return o;
}

TEST(HistogramOptions, DefaultImageFitsTheConfigurationArea) {
  const std::string image = DefaultHistogramOptionsImage();
  EXPECT_EQ(test::ToHex(image), test::ToHex(DefaultRecordByHand()));
  // The image must also fill exactly the area the configuration file reserves for these options.
  ASSERT_EQ(image.size(), ConfigFile::AreaSize(OwnedArea::kHistogramOptions));
  EXPECT_EQ(DecodeHistogramOptions(image), HistogramOptions{});
}

TEST(HistogramOptions, RoundTripAndTheTitleCut) {
  const HistogramOptions changed = Changed();
  EXPECT_EQ(DecodeHistogramOptions(EncodeHistogramOptions(changed)), changed);
  HistogramOptions longTitle;
  longTitle.title = std::string(300, 'x');
  // A title is cut to 250 characters, the room each text has in the record.
  EXPECT_EQ(DecodeHistogramOptions(EncodeHistogramOptions(longTitle)).title, std::string(250, 'x'));
  // Values out of range are written as their defaults.
  HistogramOptions wrong;
  wrong.sigmaLevel = 12;
  wrong.boxPlotOptions = 0x80;
  wrong.windowWidth = 150;
  wrong.indicators = {3, 3};
  wrong.confidenceLevel = 80;
  EXPECT_EQ(DecodeHistogramOptions(EncodeHistogramOptions(wrong)), HistogramOptions{});
}

TEST(HistogramOptions, EachDamagedFieldTakesItsDefault) {
  const HistogramOptions changed = Changed();
  const HistogramOptions defaults;
  const struct {
    const char* what;
    std::size_t offset;
    std::string bytes;
    std::function<void(HistogramOptions&)> expect;  // what differs from `changed`
  } kCases[] = {
      {"switch 2", 6, "\x02", [&](HistogramOptions& o) { o.bars3d = defaults.bars3d; }},
      {"switch 255", 22, "\xFF", [&](HistogramOptions& o) { o.normalCurve = defaults.normalCurve; }},
      {"box-plot bit 8", 15, "\x08", [&](HistogramOptions& o) { o.boxPlotOptions = 3; }},
      {"extended bit 1: the transformed histogram", 16, "\x03",
       [&](HistogramOptions& o) {
         // A byte value of 3 sets extended analysis and the transformed histogram, and its zero
         // method and level bits read as Normal and 95.
         o.extendedAnalysis = true;
         o.transformedHistogram = true;
         o.extendedMethod = CapMethod::Normal;
         o.confidenceLevel = 95;
       }},
      {"extended bit 6", 16, "\x41",
       [&](HistogramOptions& o) {
         // A stray bit 6, or a level code of 3, spoils the whole byte, so the extended field falls
         // back to off, Normal and 95.
         o.extendedAnalysis = false;
         o.extendedMethod = CapMethod::Normal;
         o.confidenceLevel = 95;
       }},
      {"extended level code 3", 16, "\x31",
       [&](HistogramOptions& o) {
         o.extendedAnalysis = false;
         o.extendedMethod = CapMethod::Normal;
         o.confidenceLevel = 95;
       }},
      {"sigma level 0", 24, std::string(1, '\0'), [&](HistogramOptions& o) { o.sigmaLevel = 3; }},
      {"sigma level 10", 24, "\x0A", [&](HistogramOptions& o) { o.sigmaLevel = 3; }},
      {"window 199", 29, std::string("\xC7\x00", 2), [&](HistogramOptions& o) { o.windowWidth = 0; }},
      {"window 20000", 31, "\x20\x4E", [&](HistogramOptions& o) { o.windowHeight = 0; }},
      {"33 indicators", 35, "\x21", [&](HistogramOptions& o) { o.indicators = defaults.indicators; }},
      {"indicator 27", 36, "\x1B", [&](HistogramOptions& o) { o.indicators = defaults.indicators; }},
      {"indicator 0", 37, std::string(1, '\0'), [&](HistogramOptions& o) { o.indicators = defaults.indicators; }},
      {"indicator twice", 38, "\x1A", [&](HistogramOptions& o) { o.indicators = defaults.indicators; }},
      {"title length 251", 68, "\xFB", [&](HistogramOptions& o) { o.title = ""; }},
      {"print header length 251", 319, "\xFB", [&](HistogramOptions& o) { o.printHeader = ""; }},
      {"print caption length 255", 570, "\xFF", [&](HistogramOptions& o) { o.printCaption = ""; }},
  };
  // Window sizes are little-endian 16-bit values at 29 and 31, so "\x20\x4E" reads as 20000. Both
  // 20000 and 199 read as 0. Indicator numbers must lie in 1 to 26 without repeats, and there can
  // be at most 32 of them. Texts take 250 bytes behind length bytes at 68, 319 and 570, and any
  // length above 250 empties that text.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string record = EncodeHistogramOptions(changed);
    record.replace(c.offset, c.bytes.size(), c.bytes);
    HistogramOptions expected = changed;
    c.expect(expected);
    EXPECT_EQ(DecodeHistogramOptions(record), expected);
  }
}

TEST(HistogramOptions, ForeignRecordsGiveTheDefaults) {
  // Each of these yields the defaults: a changed marker, version 4 or 0, all zeros, a record one
  // byte short of 821, or no bytes.
  const std::string good = EncodeHistogramOptions(Changed());
  std::string marker = good;
  marker[0] = 'X';
  std::string version = good;
  version[4] = 4;
  std::string none = good;
  none[4] = 0;
  const std::string zeros(HistogramOptions::kRecordSize, '\0');
  for (const std::string& record : {marker, version, none, zeros, good.substr(0, 820), std::string()}) {
    EXPECT_EQ(DecodeHistogramOptions(record), HistogramOptions{});
  }
  // A longer record (a larger area of a later layout) reads its first 821 bytes.
  EXPECT_EQ(DecodeHistogramOptions(good + "tail"), Changed());
}

TEST(HistogramOptions, EarlierVersionsReadWithoutTheExtendedAnalysis) {
  // Versions 1 and 2 held the box-plot options as a 2-byte number at 15: its high byte (0 in
  // every valid record) reads as the panel off, and a non-zero one still damages the box-plot
  // field as it did.
  HistogramOptions changed = Changed();
  std::string record = EncodeHistogramOptions(changed);
  // As version 2, byte 16 is the high byte of the box-plot number, so 0 leaves the box plot
  // intact.
  record[4] = 2;
  record[16] = 0;
  HistogramOptions expected = changed;
  expected.extendedAnalysis = false;
  expected.extendedMethod = CapMethod::Normal;
  expected.confidenceLevel = 95;
  EXPECT_EQ(DecodeHistogramOptions(record), expected);
  record[16] = 1;
  expected.boxPlotOptions = HistogramOptions{}.boxPlotOptions;
  EXPECT_EQ(DecodeHistogramOptions(record), expected);
}

TEST(HistogramOptions, VersionOneReadsWithEmptyPrintTexts) {
  // Version 1 kept 319..820 reserved; whatever they hold, its print texts are empty.
  std::string record = EncodeHistogramOptions(Changed());
  // Version 1 also ignores the print texts, even though the encoded ones are still in the record.
  record[4] = 1;
  record[16] = 0;
  HistogramOptions expected = Changed();
  expected.extendedAnalysis = false;
  expected.extendedMethod = CapMethod::Normal;
  expected.confidenceLevel = 95;
  expected.printHeader.clear();
  expected.printCaption.clear();
  EXPECT_EQ(DecodeHistogramOptions(record), expected);
}

TEST(HistogramOptions, StatisticsChoiceText) {
  const struct {
    std::size_t n;
    const char* text;
  } kCases[] = {{0, "Статистика:  0 показателей"},
                {1, "Статистика:  1 показатель"},
                {3, "Статистика:  3 показателя"},
                {5, "Статистика:  5 показателей"},
                {12, "Статистика:  12 показателей"},
                {22, "Статистика:  22 показателя"}};
  // Russian plural forms: 1 takes the singular, 3 and 22 take the form used after 2 to 4, and 0, 5
  // and 12 take the genitive plural, 12 included even though it ends in 2.
  for (const auto& c : kCases) EXPECT_EQ(StatisticsChoiceText(c.n), c.text);
}

}  // namespace
}  // namespace mv
