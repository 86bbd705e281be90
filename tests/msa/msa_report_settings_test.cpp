/*
 * Tests MsaReportSettings, which reads one study kind's report options from the dataset's
 * reportSettings byte block into an editable copy and writes them back with Store. Each test keeps
 * a FakePlatform alive, builds the settings for a kind number and then checks one of three things:
 * the getters, the copy's Block(), or the dataset's bytes after Store. Store returns whether any
 * byte differed, and only in that case is the dataset marked changed. MsaReportContextOf then
 * shows that the stored bytes are what the report itself reads.
 */
#include "msa/msa_report_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/short_text.h"
#include "msa/dataset_msa.h"
#include "msa/msa_report.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// Copies the dataset's report bytes into a std::string so whole blocks can be snapshotted, indexed
// and sliced with substr.
std::string Block(const TDatasetMSA& ds) {
  return std::string(reinterpret_cast<const char*>(ds.reportSettings.data()), ds.reportSettings.size());
}

TEST(MsaReportSettings, TitleNamesTheKindInSmallLetters) {
  const test::FakePlatform platform;
  const TDatasetMSA ds;
  const struct {
    int kind;
    const char* title;
  } kCases[] = {
      {1, "Настройки отчета по MSA (сходимость и воспроизводимость)"},
      {2, "Настройки отчета по MSA (пригодность калибра)"},
      {4, "Настройки отчета по MSA (смещение)"},
      {5, "Настройки отчета по MSA (линейность)"},
      {6, "Настройки отчета по MSA (ранжирующая система)"},
  };
  // Kind 3 has no entry here; each of the other five kinds gets its own title.
  for (const auto& c : kCases) EXPECT_EQ(MsaReportSettings(ds, c.kind).Title(), c.title) << c.kind;
}

TEST(MsaReportSettings, StoreWritesTheKindsChartRangeAndMarksTheDatasetOnlyWhenABytesDiffers) {
  test::FakePlatform platform;
  TDatasetMSA ds;
  ds.MarkSaved();
  ASSERT_FALSE(ds.IsChanged());
  const struct {
    int kind;
    int first, last;
  } kRanges[] = {{1, 1, 3}, {5, 4, 4}, {4, 5, 5}, {2, 6, 6}, {6, 7, 7}, {3, 0, 0}};
  for (const auto& c : kRanges) {
    SCOPED_TRACE(c.kind);
    // Both range bytes are spoiled to 9 before every kind, so Store always finds a differing byte
    // and must return true.
    ds.reportSettings[428] = ds.reportSettings[429] = 9;
    MsaReportSettings s(ds, c.kind);
    EXPECT_TRUE(s.Store(ds));
    EXPECT_EQ(ds.reportSettings[428], c.first);
    EXPECT_EQ(ds.reportSettings[429], c.last);
    EXPECT_TRUE(ds.IsChanged());
    ds.MarkSaved();
    // Confirmed again without a change: nothing to store, still unmodified.
    EXPECT_FALSE(MsaReportSettings(ds, c.kind).Store(ds));
    EXPECT_FALSE(ds.IsChanged());
  }

  // GRR: two of its three charts ticked, the comment switched off (after a kind without charts).
  const std::string before = Block(ds);
  // Holds only because the loop ended on kind 3, whose range is 0.
  ASSERT_EQ(before[428], 0);
  MsaReportSettings grr(ds, 1);
  ASSERT_EQ(grr.Charts().size(), 3u);
  grr.SetChartChecked(MsaChartKind::Average, true);
  grr.SetChartChecked(MsaChartKind::Histogram, true);
  grr.SetShowComment(false);
  EXPECT_TRUE(grr.Store(ds));
  EXPECT_TRUE(ds.IsChanged());
  const std::string after = Block(ds);
  for (std::size_t i = 0; i < after.size(); ++i) {
    // Five offsets may change: 428 and 429 take kind 1's range 1..3, 418 and 420 the two ticked
    // charts, 411 the comment switch; every other byte must stay as it was.
    if (i == 411 || i == 418 || i == 420 || i == 428 || i == 429) continue;
    EXPECT_EQ(after[i], before[i]) << i;
  }
  EXPECT_EQ(after[411], 0);
  EXPECT_EQ(after[418], 1);
  // The third GRR chart was not ticked, so its byte 419 stays 0.
  EXPECT_EQ(after[419], 0);
  EXPECT_EQ(after[420], 1);
  EXPECT_EQ(after[428], 1);
  EXPECT_EQ(after[429], 3);
  // A fresh reader of the stored bytes sees the ticked chart, so the constructor and Store agree
  // on the layout.
  EXPECT_TRUE(MsaReportSettings(ds, 1).ChartChecked(MsaChartKind::Histogram));
}

TEST(MsaReportSettings, HeaderAndAuthorAreTrimmedAndCutTo80Characters) {
  test::FakePlatform platform;
  TDatasetMSA ds;
  MsaReportSettings s(ds, 4);
  s.SetHeader("  Отчет по смещению \t");
  s.SetAuthor(std::string(90, ' ') + "Иванов И.И.");
  EXPECT_EQ(s.Header(), "Отчет по смещению");
  EXPECT_EQ(s.Author(), "Иванов И.И.");
  std::string longText;
  for (int i = 0; i < 100; ++i) longText += "Ж";
  s.SetHeader(longText);
  // Each "Ж" is two bytes in UTF-8, so cutting to 80 characters keeps the first 160 bytes of the
  // string.
  EXPECT_EQ(s.Header(), longText.substr(0, 160));  // 80 two-byte letters
  // The block's first byte holds the header's length in characters, 80 after the cut.
  EXPECT_EQ(s.Block()[0], 80);

  // A stored text with blanks around it stays byte for byte when the same text comes back.
  std::string block = Block(ds);
  // Puts the author with its surrounding blanks at offset 81, in a field of up to 80 characters.
  PutShortText(block, 81, " Петров ", 80);
  std::copy(block.begin(), block.end(), ds.reportSettings.begin());
  MsaReportSettings same(ds, 4);
  // The trimmed text equals the stored one, so the padded bytes must not be rewritten.
  same.SetAuthor("Петров");
  EXPECT_EQ(same.Block(), ds.reportSettings);
}

TEST(MsaReportSettings, LanguageSwitchesAndExtensionAreReadByTheReport) {
  test::FakePlatform platform;
  TDatasetMSA ds;
  ASSERT_TRUE(ds.CreateStudy(1));
  ds.reportSettings[417] = 0;  // as at creation: read as Russian
  MsaReportSettings s(ds, 1);
  // A zero byte at 417 is read as language 1.
  EXPECT_EQ(s.Language(), 1);
  s.SetLanguage(1);
  EXPECT_EQ(s.Block()[417], 0) << "the same language leaves the byte";
  EXPECT_FALSE(s.ContingencyOffered());
  EXPECT_TRUE(s.AnovaOffered());
  EXPECT_FALSE(s.Anova());
  // Without the marker, switching the section off leaves the reserved bytes alone.
  ds.reportSettings[430] = 0x55;
  // A new reader of the block holding 0x55 at 430 shows that switching the section off without the
  // marker changes no byte.
  MsaReportSettings untouched(ds, 1);
  untouched.SetAnova(false);
  EXPECT_EQ(untouched.Block(), ds.reportSettings);

  s.SetLanguage(2);
  s.SetAnova(true);
  s.SetHeader("Заголовок");
  ASSERT_TRUE(s.Store(ds));
  // Enabling the section writes the marker "XA" and two 1 bytes at 430..433; the test only
  // compares them.
  EXPECT_EQ(Block(ds).substr(430, 4), std::string("XA\x01\x01", 4));
  // The report context built from the stored block carries the language, the section switch and
  // the header.
  MsaReportContext ctx = MsaReportContextOf(ds, ds.Study(1));
  EXPECT_TRUE(ctx.anova);
  EXPECT_EQ(ctx.lang, Lang::En);
  EXPECT_EQ(ctx.header, "Заголовок");

  MsaReportSettings off(ds, 1);
  off.SetAnova(false);
  ASSERT_TRUE(off.Store(ds));
  EXPECT_FALSE(MsaReportContextOf(ds, ds.Study(1)).anova);

  // The contingency tables belong to hypothesis-test studies.
  MsaReportSettings range(ds, 6);
  // Kind 6 offers the contingency tables but not the ANOVA section, the reverse of kind 1.
  EXPECT_TRUE(range.ContingencyOffered());
  EXPECT_FALSE(range.AnovaOffered());
  range.SetOperatorTables(true);
  range.SetReferenceTables(true);
  ASSERT_TRUE(range.Store(ds));
  ctx = MsaReportContextOf(ds, ds.Study(1));
  EXPECT_TRUE(ctx.operatorTables);
  EXPECT_TRUE(ctx.referenceTables);
}

TEST(MsaReportSettings, FontsRoundTripAndDamagedFontsReadAsUsable) {
  test::FakePlatform platform;
  TDatasetMSA ds;
  MsaReportSettings s(ds, 2);
  TReportFonts fonts = s.Fonts();
  fonts.Font(1).size = 21;
  s.SetFonts(fonts);
  EXPECT_EQ(s.Fonts(), fonts);
  ASSERT_TRUE(s.Store(ds));
  TReportFonts stored;
  // The fonts take the 246 bytes from 162 up to 408; decoding that slice must give back the edited
  // set.
  ASSERT_TRUE(stored.Decode(Block(ds).substr(162, 246)));
  EXPECT_EQ(stored, fonts);

  // Zeroing the whole font area imitates damage; every decoded font must still pass IsValid.
  std::fill(ds.reportSettings.begin() + 162, ds.reportSettings.begin() + 408, std::uint8_t{0});
  for (const TFontDescr& f : MsaReportSettings(ds, 2).Fonts().fonts) EXPECT_TRUE(f.IsValid());
}

}  // namespace
}  // namespace mv::msa
