#pragma once
// The options of the study charts: one program-wide 570-byte record kept byte for byte as a
// block of the configuration file. The record is its bytes; the accessors name the fields.
//
// Layout (little-endian, offsets in bytes; every flag one byte, 0 or 1):
//     0  1  coloured chart background               1  1  conclusion under the chart
//     2 444 printing of the charts, at offsets within it:
//            0 81  header (a length byte and 80 characters, Windows-1251, study metasymbols;
//                  a length above 80 reads as 80)
//           81 81  caption, as the header
//          162  1  print the header                 163  1  print the caption
//          164  1  print the conclusion             165  1  reserved
//                  (the three print flags 0/1, default 1)
//          166 123 chart fonts, three 41-byte font records: title (Arial 12 bold), axes and
//                  labels (Arial 8), texts (Arial 9); a font without a name or with a size
//                  that is not positive reads as its default, a name length above 30 as 30
//          289 155 reserved (kept as read)
//   446  2  look of the GRR histograms (bits of msa_histogram_look)    448 4 reserved
//   452  8  size and format of the report pictures (TGraphOutOptions)
//   460  2  reserved
//   462 .. 479  GRR flags; 478 the view of the source data 0..2 (GrrSourceView)
//   480 19  reserved
//   499 .. 506  bias flags            507 16  the four bias column colours (0x00BBGGRR)
//   523 20  reserved
//   543 .. 544  calibre flags         545  5  reserved
//   550 .. 553  hypothesis-test flags 554 16  reserved
// Reserved bytes are kept as read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/font_descr.h"
#include "reports/report_kinds.h"

namespace mv::msa {

// The one-byte flags by their offset in the record.
enum class MsaFlag : std::uint16_t {
  ColouredBackground = 0,
  Conclusion = 1,
  PrintHeader = 2 + 162,
  PrintCaption = 2 + 163,
  PrintConclusion = 2 + 164,
  GrrLegend = 462,
  GrrValueLabels = 463,
  GrrReferenceSeries = 464,     // average chart: the parts' reference values
  GrrPartMeanSeries = 465,      // average chart: the part means
  GrrOperatorMeanLevels = 466,  // average chart
  GrrToleranceLimits = 467,     // average chart
  GrrDataArea = 468,            // average chart: each operator's min..max band
  GrrIndividualValues = 469,    // average chart
  GrrPartRangeSeries = 470,     // range chart: the parts' mean ranges
  GrrOperatorRangeLevels = 471, // range chart
  GrrDeviationsFromReference = 472,  // histogram; off: from the part means
  GrrFullSigma = 473,           // histogram: the operators' sigma P; off: their own sigma C
  GrrOperatorHistograms = 474,
  GrrOperatorCurves = 475,
  GrrTvAnalysis = 476,
  GrrDeviationAnalysis = 477,
  GrrOperatorTable = 479,
  BiasToleranceLimits = 499,
  BiasDensityCurve = 500,
  BiasMeanInterval = 501,
  BiasBoxPlot = 502,
  BiasColumnNumbers = 503,
  BiasColumnCounts = 504,
  BiasColumnBounds = 505,
  Bias3dColumns = 506,
  CalibreProbabilityPaper = 543,
  CalibreGrid = 544,
  RangeEffectiveness = 550,
  RangeMissedAndFalse = 551,
  RangeKappa = 552,
  RangeBrokenBars = 553,
};

// The view of the source data on the GRR histogram (offset 478).
enum class GrrSourceView : std::uint8_t { None = 0, Points = 1, BoxPlot = 2 };

// Bits of the GRR histograms' look (offset 446).
namespace msa_histogram_look {
inline constexpr std::uint16_t k3dColumns = 1;
inline constexpr std::uint16_t kColumnColours = 2;
inline constexpr std::uint16_t kColumnNumbers = 4;
inline constexpr std::uint16_t kColumnCounts = 8;
inline constexpr std::uint16_t kColumnBounds = 16;
}  // namespace msa_histogram_look

enum class MsaChartFont : std::uint8_t { Title = 0, Axes = 1, Texts = 2 };

class MsaChartOptions {
 public:
  static constexpr std::size_t kSize = 570;
  static constexpr std::size_t kPrintTextMax = 80;
  static constexpr std::uint32_t kBiasColumnColour = 0x00C0DCC0;  // RGB 192, 220, 192

  MsaChartOptions() { Defaults(); }

  // Zeros, then the default of every field.
  void Defaults();

  bool Flag(MsaFlag flag) const { return m_bytes[static_cast<std::size_t>(flag)] != 0; }
  void SetFlag(MsaFlag flag, bool on) { m_bytes[static_cast<std::size_t>(flag)] = on ? '\1' : '\0'; }

  GrrSourceView SourceView() const { return static_cast<GrrSourceView>(m_bytes[kSourceView]); }
  void SetSourceView(GrrSourceView view) { m_bytes[kSourceView] = static_cast<char>(view); }

  std::uint16_t HistogramLook() const;
  void SetHistogramLook(std::uint16_t bits);

  TGraphOutOptions PictureSize() const;
  void SetPictureSize(const TGraphOutOptions& size);

  // The printing texts, with the study metasymbols unexpanded; cut to 80 characters.
  std::string PrintHeaderText() const;
  std::string PrintCaptionText() const;
  void SetPrintHeaderText(std::string_view utf8);
  void SetPrintCaptionText(std::string_view utf8);

  TFontDescr Font(MsaChartFont which) const;
  void SetFont(MsaChartFont which, const TFontDescr& font);

  // index 0..3
  std::uint32_t BiasColumnColour(int index) const;
  void SetBiasColumnColour(int index, std::uint32_t colour);

  // The 570 bytes as stored.
  const std::string& Bytes() const { return m_bytes; }
  // The read rule: a block of any size but 570 gives the defaults; of one of 570 bytes every
  // flag that is not 0 or 1 takes its default, the view its default when above 2, the picture
  // size is normalised as report kinds read it, the texts are cut to 80 characters, a font
  // without a name or size takes its default and a font name's length byte above 30 becomes 30.
  // False when something had to be replaced.
  bool Decode(std::string_view bytes);

  bool operator==(const MsaChartOptions&) const = default;

  static constexpr std::size_t kPrint = 2;
  static constexpr std::size_t kHistogramLookAt = 446;
  static constexpr std::size_t kPictureSizeAt = 452;
  static constexpr std::size_t kSourceView = 478;
  static constexpr std::size_t kBiasColoursAt = 507;
  static constexpr std::size_t kFontsAt = kPrint + 166;

 private:
  std::string m_bytes = std::string(kSize, '\0');
};

// The default record's bytes, for the configuration's default image of the block.
std::string DefaultMsaChartOptionsImage();

// The study kinds whose page the options window shows (1 GRR, 2 calibre, 4 bias, 6 hypothesis
// test; any other kind has the common page alone), and the bytes each page edits.
struct MsaOptionsSpan {
  std::size_t first = 0;
  std::size_t last = 0;  // inclusive
};
// The kind page's bytes; {0, 0} with `has` false for a kind without a page.
bool KindPageSpan(int studyKind, MsaOptionsSpan& span);

// What the options window writes back on OK: the bytes of the common page (the background and
// conclusion flags, the picture size) and of the visible kind page from `edited`, every other
// byte from `original`.
MsaChartOptions MergeEditedOptions(const MsaChartOptions& original, const MsaChartOptions& edited, int studyKind);

}  // namespace mv::msa
