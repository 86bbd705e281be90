// Arbitrary bytes as the study charts' options block of the configuration file. Whatever is read
// must be within its ranges, and must write and read again to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"
#include "msa/msa_chart_options.h"

namespace {

using mv::msa::MsaChartOptions;
using mv::msa::MsaFlag;

// The switches whose bytes must read as 0 or 1; each flag's enum value is used as its byte offset
// in the block.
constexpr MsaFlag kFlags[] = {
    MsaFlag::ColouredBackground,  MsaFlag::Conclusion,          MsaFlag::PrintHeader,
    MsaFlag::PrintCaption,        MsaFlag::PrintConclusion,     MsaFlag::GrrLegend,
    MsaFlag::GrrValueLabels,      MsaFlag::GrrReferenceSeries,  MsaFlag::GrrPartMeanSeries,
    MsaFlag::GrrOperatorMeanLevels, MsaFlag::GrrToleranceLimits, MsaFlag::GrrDataArea,
    MsaFlag::GrrIndividualValues, MsaFlag::GrrPartRangeSeries,  MsaFlag::GrrOperatorRangeLevels,
    MsaFlag::GrrDeviationsFromReference, MsaFlag::GrrFullSigma, MsaFlag::GrrOperatorHistograms,
    MsaFlag::GrrOperatorCurves,   MsaFlag::GrrTvAnalysis,       MsaFlag::GrrDeviationAnalysis,
    MsaFlag::GrrOperatorTable,    MsaFlag::BiasToleranceLimits, MsaFlag::BiasDensityCurve,
    MsaFlag::BiasMeanInterval,    MsaFlag::BiasBoxPlot,         MsaFlag::BiasColumnNumbers,
    MsaFlag::BiasColumnCounts,    MsaFlag::BiasColumnBounds,    MsaFlag::Bias3dColumns,
    MsaFlag::CalibreProbabilityPaper, MsaFlag::CalibreGrid,     MsaFlag::RangeEffectiveness,
    MsaFlag::RangeMissedAndFalse, MsaFlag::RangeKappa,          MsaFlag::RangeBrokenBars,
};

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

// Any input length is accepted; a block that is not exactly kSize bytes must be refused and leave
// the defaults in place.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MsaChartOptions options;
  // Decode reports whether it took the bytes as given, while Bytes() must still be a full kSize
  // block.
  const bool intact = options.Decode(bytes);
  const std::string& kept = options.Bytes();
  Check(kept.size() == MsaChartOptions::kSize);
  // For example, a 10-byte input gives intact false and kept equal to a fresh object's bytes.
  if (size != MsaChartOptions::kSize) Check(!intact && kept == MsaChartOptions().Bytes());
  // An intact read keeps the input byte for byte, so a valid block is not rewritten.
  if (intact) Check(kept == bytes);

  for (MsaFlag flag : kFlags) Check(static_cast<std::uint8_t>(kept[static_cast<std::size_t>(flag)]) <= 1);
  Check(static_cast<std::uint8_t>(kept[MsaChartOptions::kSourceView]) <= 2);
  // The picture size read back must be within its ranges and encode to the same bytes stored at
  // kPictureSizeAt.
  const mv::TGraphOutOptions picture = options.PictureSize();
  Check(picture.width >= mv::TGraphOutOptions::kMinWidth && picture.width <= mv::TGraphOutOptions::kMaxWidth);
  Check(picture.heightPercent >= mv::TGraphOutOptions::kMinHeightPercent &&
        picture.heightPercent <= mv::TGraphOutOptions::kMaxHeightPercent);
  Check(static_cast<int>(picture.format) < mv::kGraphFormatCount);
  Check(kept.compare(MsaChartOptions::kPictureSizeAt, mv::TGraphOutOptions::kSize, picture.Encode()) == 0);
  // The two print texts have their length bytes at kPrint and 81 bytes further on, each bounded by
  // kPrintTextMax.
  for (std::size_t at : {MsaChartOptions::kPrint, MsaChartOptions::kPrint + 81}) {
    Check(static_cast<std::uint8_t>(kept[at]) <= MsaChartOptions::kPrintTextMax);
  }
  Check(mv::CharCount(options.PrintHeaderText()) <= MsaChartOptions::kPrintTextMax);
  Check(mv::CharCount(options.PrintCaptionText()) <= MsaChartOptions::kPrintTextMax);
  for (int f = 0; f < 3; ++f) {
    const auto which = static_cast<mv::msa::MsaChartFont>(f);
    Check(options.Font(which).IsValid());
    // Font f starts at kFontsAt + f * kSize, so f = 2 lies two descriptors in; its first byte is
    // bounded by kNameMax.
    const std::size_t at = MsaChartOptions::kFontsAt + static_cast<std::size_t>(f) * mv::TFontDescr::kSize;
    Check(static_cast<std::uint8_t>(kept[at]) <= mv::TFontDescr::kNameMax);
  }

  // What was kept reads again as it is, intact.
  MsaChartOptions again;
  // Decoding what was kept must succeed and give the same bytes and equal options, so a second
  // round changes nothing.
  Check(again.Decode(kept));
  Check(again.Bytes() == kept);
  Check(again == options);
  return 0;
}
