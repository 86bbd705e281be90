/*
 * Checks that dialog geometry and table column widths written into the configuration's
 * dialog-position and column-width areas come back unchanged after the configuration is encoded
 * and decoded into a fresh one. It also checks that implausible geometry or widths are refused
 * both when written and when read from raw bytes. Each test builds a Config holder whose
 * ConfigFile is bound to that holder's own sound and profile sets.
 */
#include "app/window_places.h"

#include <gtest/gtest.h>

#include "app/config_file.h"
#include "core/byte_order.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

struct Config {
  test::FakePlatform fake;
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  // Declared after sounds and profiles because members are constructed in declaration order and
  // the ConfigFile is given references to both.
  ConfigFile config{"/nonexistent", sounds, profiles};
};

TEST(WindowPlaces, DialogPlacesAndColumnWidthsComeBackFromTheSavedConfiguration) {
  Config s;
  // A negative left edge is accepted, as the write below asserts.
  const DialogGeometry metasymbols{-1200, 40, 640, 380, 210};
  const DialogGeometry kinds{300, 200, 700, 520, 0};
  ASSERT_TRUE(WriteDialogPlace(s.config.MutableArea(OwnedArea::kDialogPositions), DialogPlace::Metasymbols, metasymbols));
  ASSERT_TRUE(WriteDialogPlace(s.config.MutableArea(OwnedArea::kDialogPositions), DialogPlace::ReportKind, kinds));
  const int blocks[] = {40, 180, 95};
  ASSERT_TRUE(WriteColumnWidths(s.config.MutableArea(OwnedArea::kColumnWidths), TableWidths::DatasetAttrBlocks, blocks));

  Config back;
  // The bytes of Encode(0) are decoded into a second, separate Config, so the reads below see only
  // what survived the round trip.
  ASSERT_EQ(back.config.Decode(s.config.Encode(0)).kind, ConfigFile::Problem::kNone);
  EXPECT_EQ(ReadDialogPlace(back.config.Area(OwnedArea::kDialogPositions), DialogPlace::Metasymbols), metasymbols);
  EXPECT_EQ(ReadDialogPlace(back.config.Area(OwnedArea::kDialogPositions), DialogPlace::ReportKind), kinds);
  const auto widths = ReadColumnWidths(back.config.Area(OwnedArea::kColumnWidths), TableWidths::DatasetAttrBlocks);
  EXPECT_EQ(widths[0], 40);
  EXPECT_EQ(widths[1], 180);
  EXPECT_EQ(widths[2], 95);
  // Only three widths were written, so the fourth slot reads 0.
  EXPECT_EQ(widths[3], 0);
  // The other tables keep nothing.
  for (const int w : ReadColumnWidths(back.config.Area(OwnedArea::kColumnWidths), TableWidths::DatasetVarBlocks)) {
    EXPECT_EQ(w, 0);
  }
}

TEST(WindowPlaces, NothingIsRememberedFromEmptyOrImplausibleRecords) {
  Config s;
  // A fresh configuration (and an old file: these areas were zeros) remembers nothing.
  EXPECT_FALSE(ReadDialogPlace(s.config.Area(OwnedArea::kDialogPositions), DialogPlace::Metasymbols));
  const struct {
    const char* what;
    DialogGeometry place;
  } kRefused[] = {
      {"too narrow", {10, 10, 39, 300, 0}},
      {"too high", {10, 10, 300, 20001, 0}},
      {"far away", {100001, 10, 300, 300, 0}},
      {"column too narrow", {10, 10, 300, 300, 4}},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(WriteDialogPlace(s.config.MutableArea(OwnedArea::kDialogPositions), DialogPlace::Metasymbols, c.place));
    // Bytes written by anything else are read with the same checks.
    std::string area(s.config.Area(OwnedArea::kDialogPositions));
    // Offsets 0, 4, 8 and 12 take left, top, width and height as 32-bit values and offset 16 takes
    // the column width as a 16-bit one, which gets round the checks in WriteDialogPlace.
    PutI32(area, 0, c.place.left);
    PutI32(area, 4, c.place.top);
    PutI32(area, 8, c.place.width);
    PutI32(area, 12, c.place.height);
    PutI16(area, 16, static_cast<std::int16_t>(c.place.columnWidth));
    EXPECT_FALSE(ReadDialogPlace(area, DialogPlace::Metasymbols));
  }
  // An area of another size is neither read nor written.
  char small[20] = {};
  // A 20-byte buffer is not the size of the area, so both calls fail whatever the geometry is.
  EXPECT_FALSE(WriteDialogPlace(small, DialogPlace::Metasymbols, {0, 0, 300, 300, 0}));
  EXPECT_FALSE(ReadDialogPlace(std::string_view(small, sizeof small), DialogPlace::Metasymbols));

  std::string widths(s.config.Area(OwnedArea::kColumnWidths));
  // Here -30, 4 and 2001 read back as 0 while 2000 is kept: 2000 lies inside the accepted range,
  // and 4 is too narrow, as in the refused dialog case above.
  PutI16(widths, 0, -30);
  PutI16(widths, 2, 4);
  PutI16(widths, 4, 2001);
  PutI16(widths, 6, 2000);
  const auto read = ReadColumnWidths(widths, TableWidths::DatasetVarParameters);
  EXPECT_EQ(read[0], 0);
  EXPECT_EQ(read[1], 0);
  EXPECT_EQ(read[2], 0);
  EXPECT_EQ(read[3], 2000);
}

}  // namespace
}  // namespace mv
