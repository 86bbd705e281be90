/*
 * Tests MsaChartOptions, a 570-byte image of chart options that Bytes() exposes and At() reads
 * byte by byte. The first test pins every default byte: named ones, the few multi-byte values, and
 * zero for everything outside the fonts. The second test checks that Decode keeps a valid image
 * byte for byte but repairs each damaged field and then returns false. The third test checks that
 * MergeEditedOptions takes from the window's edited copy only the common bytes and the bytes of
 * the page for the given study kind, keeping everything else from the original.
 */
#include "msa/msa_chart_options.h"

#include <gtest/gtest.h>

#include <set>

#include "core/byte_order.h"

namespace mv::msa {
namespace {

// Reads the byte unsigned, so a stored 0xE8 compares as 232 instead of a negative char.
std::uint8_t At(const MsaChartOptions& o, std::size_t offset) { return static_cast<std::uint8_t>(o.Bytes()[offset]); }

TEST(MsaChartOptions, DefaultsSetTheDocumentedBytesAndNothingElse) {
  const MsaChartOptions o;
  ASSERT_EQ(o.Bytes().size(), 570u);
  // Offsets whose default byte is 1; the sweep below requires every offset outside these and the
  // other known ranges to be 0.
  const std::set<std::size_t> ones{0, 1, 164, 165, 166, 462, 466, 470, 471, 473, 475, 477, 478, 479,
                                   499, 500, 501, 506, 550, 551, 552, 553};
  // Flag bytes known to default off; the full sweep would catch them too, but listing them names
  // the offset in a failure.
  for (std::size_t i : {463, 464, 465, 467, 468, 469, 472, 474, 476, 502, 503, 504, 505, 543, 544}) {
    EXPECT_EQ(At(o, i), 0) << i;
  }
  for (std::size_t i : ones) EXPECT_EQ(At(o, i), 1) << i;
  // A two-byte little-endian 3 at 446; its second byte 447 is also covered by the zero sweep.
  EXPECT_EQ(o.Bytes().substr(446, 2), std::string("\x03\x00", 2));
  // The picture-size block at 452..459; its first two bytes, E8 03, are the width 1000 that the
  // repair case below restores.
  EXPECT_EQ(o.Bytes().substr(452, 8), std::string("\xE8\x03\x50\x00\x00\x01\x00\x00", 8));
  // Four equal colours fill the 16 bytes 507..522 that the sweep skips.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o.BiasColumnColour(i), 0x00C0DCC0u);
  // Apart from those, the fonts and the colours, every byte is zero; the texts are empty.
  const std::size_t fontsEnd = MsaChartOptions::kFontsAt + 3 * TFontDescr::kSize;
  for (std::size_t i = 0; i < 570; ++i) {
    const bool known = ones.count(i) || i == 446 || (i >= 452 && i < 460) || (i >= 507 && i < 523) ||
                       (i >= MsaChartOptions::kFontsAt && i < fontsEnd);
    if (!known) {
      EXPECT_EQ(At(o, i), 0) << i;
    }
  }
  EXPECT_EQ(o.PrintHeaderText(), "");
  EXPECT_EQ(o.SourceView(), GrrSourceView::Points);
  EXPECT_TRUE(o.Font(MsaChartFont::Title).IsValid());
  // The free function must give exactly the bytes of a default-constructed object.
  EXPECT_EQ(DefaultMsaChartOptionsImage(), o.Bytes());
}

TEST(MsaChartOptions, ReadingKeepsValidBytesAndRepairsEachDamagedField) {
  MsaChartOptions edited;
  edited.SetFlag(MsaFlag::GrrTvAnalysis, true);
  edited.SetPrintHeaderText("Обследование {N}");
  edited.SetSourceView(GrrSourceView::BoxPlot);
  std::string bytes = edited.Bytes();
  // Offset 530 belongs to no field, so any value must survive Decode untouched.
  bytes[530] = '\x5A';  // reserved: kept as read
  MsaChartOptions back;
  // A valid image decodes to true and re-encodes byte for byte, including the edited flag, text
  // and view.
  EXPECT_TRUE(back.Decode(bytes));
  EXPECT_EQ(back.Bytes(), bytes);

  struct Case {
    const char* what;
    std::size_t at;
    char value;
    std::size_t checkAt;
    std::uint8_t expected;
  };
  // Each case damages one field of a default image. Decode must return false and leave that byte
  // at its default or at the cap: a text length of 255 reads as 80, and a font name length of 31
  // reads as 30.
  const Case kCases[] = {
      {"flag 2 takes the default (on)", 462, 2, 462, 1},
      {"flag 9 takes the default (off)", 474, 9, 474, 0},
      {"view above 2", 478, 3, 478, 1},
      {"picture width 0 reads as 1000", 452, 0, 452, 0xE8},
      {"text length above 80", 2, '\xFF', 2, 80},
      {"font name length above 30", MsaChartOptions::kFontsAt + TFontDescr::kSize, 31,
       MsaChartOptions::kFontsAt + TFontDescr::kSize, 30},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string damaged = MsaChartOptions().Bytes();
    damaged[c.at] = c.value;
    // The width is two little-endian bytes. The default high byte 03 would leave 0x0300 = 768, so
    // it is zeroed as well to make the width really 0.
    if (c.at == 452) damaged[453] = 0;
    MsaChartOptions o;
    EXPECT_FALSE(o.Decode(damaged));
    EXPECT_EQ(At(o, c.checkAt), c.expected);
  }
  // A font without a name takes its default; a block of another size gives the defaults.
  std::string noFont = MsaChartOptions().Bytes();
  // A zero name length for the first font. Since only that font is damaged and it takes its
  // default, the whole object equals a default one.
  noFont[MsaChartOptions::kFontsAt] = 0;
  MsaChartOptions o;
  EXPECT_FALSE(o.Decode(noFont));
  EXPECT_EQ(o, MsaChartOptions());
  // One byte short of 570: the whole image is replaced by the defaults, whatever the bytes held.
  EXPECT_FALSE(o.Decode(std::string(569, '\1')));
  EXPECT_EQ(o, MsaChartOptions());
}

TEST(MsaChartOptions, TheWindowWritesBackOnlyTheCommonAndTheVisibleKindPage) {
  MsaChartOptions original;
  original.SetFlag(MsaFlag::GrrTvAnalysis, true);
  // The window's copy with every field of every page changed.
  MsaChartOptions edited = original;
  // Flags from the common page, several kind pages and the print settings, all toggled so that any
  // byte taken from the wrong copy shows.
  for (MsaFlag f : {MsaFlag::ColouredBackground, MsaFlag::BiasToleranceLimits, MsaFlag::BiasBoxPlot,
                    MsaFlag::GrrLegend, MsaFlag::CalibreGrid, MsaFlag::RangeKappa, MsaFlag::PrintHeader}) {
    edited.SetFlag(f, !edited.Flag(f));
  }
  TGraphOutOptions size;
  size.width = 640;
  edited.SetPictureSize(size);
  edited.SetBiasColumnColour(2, 0x00112233);

  // Kind 4 is the bias study, whose page shows the bias flags and the column colours.
  const MsaChartOptions merged = MergeEditedOptions(original, edited, 4);
  for (std::size_t i = 0; i < 570; ++i) {
    // Offsets 0..1 are the common flags, 452..459 the picture size and 499..522 the bias page with
    // its colours. All other bytes come from the original, so the GrrLegend toggle is dropped and
    // the original's GrrTvAnalysis stays.
    const bool fromWindow = i <= 1 || (i >= 452 && i <= 459) || (i >= 499 && i <= 522);
    EXPECT_EQ(merged.Bytes()[i], (fromWindow ? edited : original).Bytes()[i]) << i;
  }
  EXPECT_NE(merged, original);
  // The linearity study has the common page only; confirming unchanged changes nothing.
  EXPECT_EQ(MergeEditedOptions(original, original, 1), original);
  const MsaChartOptions linearity = MergeEditedOptions(original, edited, 5);
  // substr(2, 450) covers offsets 2..451 and substr(460) the rest: for kind 5 only the common
  // flags and the picture size may change.
  EXPECT_EQ(linearity.Bytes().substr(2, 450), original.Bytes().substr(2, 450));
  EXPECT_EQ(linearity.Bytes().substr(460), original.Bytes().substr(460));
}

}  // namespace
}  // namespace mv::msa
