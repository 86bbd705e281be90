/*
 * Holds the chart settings as a fixed-size byte image, read and written in place at fixed offsets.
 * Defaults builds a fresh image. Decode takes a stored image and repairs it field by field,
 * returning false if anything needed repair or the size was wrong. MergeEditedOptions copies
 * selected byte ranges from an edited image into the original and re-decodes the result, so a
 * merged image is always repaired.
 */
#include "msa/msa_chart_options.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/short_text.h"

namespace mv::msa {

namespace {

constexpr std::size_t kHeaderAt = MsaChartOptions::kPrint + 0;
// The caption text's field starts 81 bytes after the header text's field in the print area.
constexpr std::size_t kCaptionAt = MsaChartOptions::kPrint + 81;

// Every flag with its default, in offset order.
struct FlagDefault {
  MsaFlag flag;
  bool on;
};
// Each flag's value is its byte offset in the image, one byte per flag. Decode walks this list to
// reset any flag byte above 1 to its default here.
constexpr std::array<FlagDefault, 36> kFlagDefaults{{
    {MsaFlag::ColouredBackground, true},    {MsaFlag::Conclusion, true},
    {MsaFlag::PrintHeader, true},           {MsaFlag::PrintCaption, true},
    {MsaFlag::PrintConclusion, true},       {MsaFlag::GrrLegend, true},
    {MsaFlag::GrrValueLabels, false},       {MsaFlag::GrrReferenceSeries, false},
    {MsaFlag::GrrPartMeanSeries, false},    {MsaFlag::GrrOperatorMeanLevels, true},
    {MsaFlag::GrrToleranceLimits, false},   {MsaFlag::GrrDataArea, false},
    {MsaFlag::GrrIndividualValues, false},  {MsaFlag::GrrPartRangeSeries, true},
    {MsaFlag::GrrOperatorRangeLevels, true}, {MsaFlag::GrrDeviationsFromReference, false},
    {MsaFlag::GrrFullSigma, true},          {MsaFlag::GrrOperatorHistograms, false},
    {MsaFlag::GrrOperatorCurves, true},     {MsaFlag::GrrTvAnalysis, false},
    {MsaFlag::GrrDeviationAnalysis, true},  {MsaFlag::GrrOperatorTable, true},
    {MsaFlag::BiasToleranceLimits, true},   {MsaFlag::BiasDensityCurve, true},
    {MsaFlag::BiasMeanInterval, true},      {MsaFlag::BiasBoxPlot, false},
    {MsaFlag::BiasColumnNumbers, false},    {MsaFlag::BiasColumnCounts, false},
    {MsaFlag::BiasColumnBounds, false},     {MsaFlag::Bias3dColumns, true},
    {MsaFlag::CalibreProbabilityPaper, false}, {MsaFlag::CalibreGrid, false},
    {MsaFlag::RangeEffectiveness, true},    {MsaFlag::RangeMissedAndFalse, true},
    {MsaFlag::RangeKappa, true},            {MsaFlag::RangeBrokenBars, true},
}};

constexpr GrrSourceView kDefaultSourceView = GrrSourceView::Points;
// The default histogram look combines two bits: 3D columns and column colours.
constexpr std::uint16_t kDefaultHistogramLook = msa_histogram_look::k3dColumns | msa_histogram_look::kColumnColours;

// Title, axes and labels, texts.
TFontDescr DefaultFont(MsaChartFont which) {
  TFontDescr f;
  f.name = "Arial";
  switch (which) {
    case MsaChartFont::Title:
      f.size = 12;
      f.style = 1;
      break;
    case MsaChartFont::Axes:
      f.size = 8;
      break;
    case MsaChartFont::Texts:
      f.size = 9;
      break;
  }
  return f;
}

std::size_t FontAt(MsaChartFont which) {
  // The three font records sit back to back from kFontsAt, each kSize bytes, in the enum's order.
  return MsaChartOptions::kFontsAt + static_cast<std::size_t>(which) * TFontDescr::kSize;
}

}  // namespace

void MsaChartOptions::Defaults() {
  // The image is zero-filled first, so every byte not set by the calls below stays 0.
  m_bytes.assign(kSize, '\0');
  for (const FlagDefault& d : kFlagDefaults) SetFlag(d.flag, d.on);
  SetSourceView(kDefaultSourceView);
  SetHistogramLook(kDefaultHistogramLook);
  SetPictureSize(TGraphOutOptions());
  for (int i = 0; i < 4; ++i) SetBiasColumnColour(i, kBiasColumnColour);
  for (MsaChartFont f : {MsaChartFont::Title, MsaChartFont::Axes, MsaChartFont::Texts}) SetFont(f, DefaultFont(f));
}

std::uint16_t MsaChartOptions::HistogramLook() const { return GetU16(m_bytes, kHistogramLookAt); }
void MsaChartOptions::SetHistogramLook(std::uint16_t bits) { PutU16(m_bytes, kHistogramLookAt, bits); }

TGraphOutOptions MsaChartOptions::PictureSize() const {
  return TGraphOutOptions::Decode(std::string_view(m_bytes).substr(kPictureSizeAt, TGraphOutOptions::kSize));
}
void MsaChartOptions::SetPictureSize(const TGraphOutOptions& size) {
  m_bytes.replace(kPictureSizeAt, TGraphOutOptions::kSize, size.Encode());
}

std::string MsaChartOptions::PrintHeaderText() const { return GetShortText(m_bytes, kHeaderAt, kPrintTextMax); }
std::string MsaChartOptions::PrintCaptionText() const { return GetShortText(m_bytes, kCaptionAt, kPrintTextMax); }
void MsaChartOptions::SetPrintHeaderText(std::string_view utf8) { PutShortText(m_bytes, kHeaderAt, utf8, kPrintTextMax); }
void MsaChartOptions::SetPrintCaptionText(std::string_view utf8) {
  PutShortText(m_bytes, kCaptionAt, utf8, kPrintTextMax);
}

TFontDescr MsaChartOptions::Font(MsaChartFont which) const {
  TFontDescr f;
  f.Decode(std::string_view(m_bytes).substr(FontAt(which), TFontDescr::kSize));
  return f;
}
void MsaChartOptions::SetFont(MsaChartFont which, const TFontDescr& font) {
  m_bytes.replace(FontAt(which), TFontDescr::kSize, font.Encode());
}

std::uint32_t MsaChartOptions::BiasColumnColour(int index) const {
  // The index is clamped to 0 to 3, so an out-of-range index reaches the nearest of the four
  // colour slots. For example, index 5 uses slot 3.
  return GetU32(m_bytes, kBiasColoursAt + 4 * static_cast<std::size_t>(std::clamp(index, 0, 3)));
}
void MsaChartOptions::SetBiasColumnColour(int index, std::uint32_t colour) {
  PutU32(m_bytes, kBiasColoursAt + 4 * static_cast<std::size_t>(std::clamp(index, 0, 3)), colour);
}

bool MsaChartOptions::Decode(std::string_view bytes) {
  // Defaults runs first, so an image of the wrong size leaves the defaults in place and returns
  // false.
  Defaults();
  if (bytes.size() != kSize) return false;
  m_bytes.assign(bytes);
  bool intact = true;
  for (const FlagDefault& d : kFlagDefaults) {
    const auto at = static_cast<std::size_t>(d.flag);
    if (static_cast<std::uint8_t>(m_bytes[at]) > 1) {
      SetFlag(d.flag, d.on);
      intact = false;
    }
  }
  // A source-view byte above 2 is reset to the default view.
  if (static_cast<std::uint8_t>(m_bytes[kSourceView]) > 2) {
    SetSourceView(kDefaultSourceView);
    intact = false;
  }
  // The picture size is decoded and re-encoded. If the stored bytes differ from their re-encoding,
  // the normalised form replaces them.
  const std::string size = PictureSize().Encode();
  if (m_bytes.compare(kPictureSizeAt, TGraphOutOptions::kSize, size) != 0) {
    m_bytes.replace(kPictureSizeAt, TGraphOutOptions::kSize, size);
    intact = false;
  }
  for (std::size_t at : {kHeaderAt, kCaptionAt}) {
    // The first byte of each print text is its length. A length above kPrintTextMax is cut to it.
    if (static_cast<std::uint8_t>(m_bytes[at]) > kPrintTextMax) {
      m_bytes[at] = static_cast<char>(kPrintTextMax);
      intact = false;
    }
  }
  for (MsaChartFont f : {MsaChartFont::Title, MsaChartFont::Axes, MsaChartFont::Texts}) {
    // An invalid font record is replaced with that slot's default font.
    if (!Font(f).IsValid()) {
      SetFont(f, DefaultFont(f));
      intact = false;
    } else if (static_cast<std::uint8_t>(m_bytes[FontAt(f)]) > TFontDescr::kNameMax) {
      // The name reads cut to its capacity; the length byte says so, as the font record writes it.
      m_bytes[FontAt(f)] = static_cast<char>(TFontDescr::kNameMax);
      intact = false;
    }
  }
  return intact;
}

std::string DefaultMsaChartOptionsImage() { return MsaChartOptions().Bytes(); }

// Gives the inclusive byte range of a study kind's own options page. Kinds without a page get an
// empty span and false.
bool KindPageSpan(int studyKind, MsaOptionsSpan& span) {
  switch (studyKind) {
    case 1: span = {462, 479}; return true;
    case 2: span = {543, 544}; return true;
    case 4: span = {499, 522}; return true;
    case 6: span = {550, 553}; return true;
    default: span = {}; return false;
  }
}

MsaChartOptions MergeEditedOptions(const MsaChartOptions& original, const MsaChartOptions& edited, int studyKind) {
  // The merge starts from the original. Only bytes 0 and 1, the picture size and the kind's page
  // span come from the edited image.
  std::string bytes = original.Bytes();
  const std::string& from = edited.Bytes();
  const auto take = [&](std::size_t first, std::size_t last) {
    // Ranges are inclusive: take(0, 1) copies two bytes.
    bytes.replace(first, last - first + 1, from, first, last - first + 1);
  };
  take(0, 1);
  take(MsaChartOptions::kPictureSizeAt, MsaChartOptions::kPictureSizeAt + TGraphOutOptions::kSize - 1);
  MsaOptionsSpan span;
  if (KindPageSpan(studyKind, span)) take(span.first, span.last);
  MsaChartOptions merged;
  // Decode repairs the merged image; its return value is not used here.
  merged.Decode(bytes);
  return merged;
}

}  // namespace mv::msa
