/*
 * Checks the report font dialog's logic: its five rows with their purpose and property texts, how
 * a chosen font or colour changes one row, and how restoring standard fonts asks first. The fake
 * platform records each message shown and answers questions from its list in order.
 */
#include "app/report_font_dialog_logic.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace mv {
namespace {

// Builds a font description from its parts; style and colour default to zero, so calls that omit
// them compare against a zero-style, zero-colour font.
TFontDescr Font(const char* name, std::int32_t size, std::uint8_t style = 0, std::uint32_t color = 0) {
  TFontDescr f;
  f.name = name;
  f.size = size;
  f.style = style;
  f.color = color;
  return f;
}

TEST(ReportFontDialogLogic, RowsAndStandardFonts) {
  test::FakePlatform fake;
  TReportFonts mine;
  mine.Font(1) = Font("Arial", 20, 0, 0x00FF00);
  // Only row 5's colour changes, so its text keeps the row's name and size and writes the colour
  // as six hex digits, where row 1's colour is shown by a name.
  mine.Font(5).color = 0x303030;
  ReportFontDialogLogic logic(mine, ReportFontSet());
  ASSERT_EQ(logic.RowCount(), 5u);
  EXPECT_EQ(logic.Purpose(1), "Основной заголовок");
  EXPECT_EQ(logic.Properties(1), "Arial 20, цвет: травяной");
  EXPECT_EQ(logic.Properties(5), "Tahoma 8, цвет: 303030");
  EXPECT_STREQ(ReportFontDialogLogic::ColumnCaption(2), " Свойства шрифта");

  // A chosen font keeps the row's colour; its name is cut to 30 characters.
  logic.SetFont(1, Font("Очень длинное имя шрифта для отчета", 11, 2, 0));
  EXPECT_EQ(logic.RowFont(1), Font("Очень длинное имя шрифта для о", 11, 2, 0x00FF00));
  logic.SetColor(1, 0xFF0000);
  EXPECT_EQ(logic.RowFont(1).color, 0xFF0000u);
  // A font with an empty name is ignored, so row 2 keeps the font it was given.
  logic.SetFont(2, Font("", 10));
  EXPECT_EQ(logic.RowFont(2), mine.Font(2));

  // The first question gets "no" and nothing changes; the second gets "yes".
  fake.messages.answers = {false, true};
  EXPECT_FALSE(logic.SetStandardFonts());
  EXPECT_EQ(logic.RowFont(1).name, "Очень длинное имя шрифта для о");
  EXPECT_TRUE(logic.SetStandardFonts());
  ASSERT_EQ(fake.messages.shown.size(), 2u);
  EXPECT_EQ(fake.messages.shown[1].text, "Установить стандартный вид для всех шрифтов?");
  // After "yes" every row equals the standard set, colours included, so row 5's colour goes back
  // to zero.
  EXPECT_EQ(logic.Fonts(), StandardReportFonts(ReportFontSet()));
  EXPECT_EQ(logic.RowFont(5).color, 0u);
}

}  // namespace
}  // namespace mv
