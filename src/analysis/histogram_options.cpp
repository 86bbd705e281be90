/*
 * Writes and reads the histogram window's options as a fixed-size binary record. The record holds
 * a marker, a version, switch bytes, packed fields, window sides, an indicator list and three
 * length-prefixed texts, all at fixed offsets. Encoding writes any out-of-range value as its
 * default, so every written record decodes. Decoding starts from defaults and keeps a default
 * wherever a byte is out of range, so one damaged field affects only itself. Shared switch lists
 * make both directions visit the same bytes in the same order.
 */
#include "analysis/histogram_options.h"

#include <algorithm>
#include <array>

#include "core/byte_order.h"
#include "core/short_text.h"
#include "core/text.h"

namespace mv {
namespace {

// The place of a field in the record, in bytes.
struct Field {
  std::size_t offset;
  std::size_t size;
};

constexpr Field kMarker{0, 4};
constexpr Field kVersionField{4, 2};
constexpr std::size_t kFirstSwitch = 6;  // 9 switches, 6..14
constexpr Field kBoxPlotOptions{15, 2};  // versions 1, 2; version 3 keeps byte 15
constexpr Field kExtended{16, 1};         // version 3
constexpr std::size_t kSecondSwitch = 17;  // 7 switches, 17..23
constexpr Field kSigmaLevel{24, 1};
constexpr std::size_t kThirdSwitch = 25;  // 4 switches, 25..28
constexpr Field kWindowWidth{29, 2};
constexpr Field kWindowHeight{31, 2};
constexpr Field kAddDatasetName{33, 1};
constexpr Field kNumberHistograms{34, 1};
constexpr Field kIndicatorCount{35, 1};
constexpr Field kIndicators{36, HistogramOptions::kMaxIndicators};
constexpr Field kTitle{68, 1 + HistogramOptions::kTitleMax};
// Version 2: the print header and caption of the histograms ("Печать гистограммы").
constexpr Field kPrintHeader{319, 1 + HistogramOptions::kTitleMax};
constexpr Field kPrintCaption{570, 1 + HistogramOptions::kTitleMax};

// The asserts chain the fields so that a change of any size or offset fails to compile. They fix
// kMaxIndicators at 32, kTitleMax at 250 and kRecordSize at 821.
static_assert(kFirstSwitch + 9 == kBoxPlotOptions.offset);
static_assert(kBoxPlotOptions.offset + kBoxPlotOptions.size == kSecondSwitch);
static_assert(kSecondSwitch + 7 == kSigmaLevel.offset);
static_assert(kSigmaLevel.offset + 1 == kThirdSwitch);
static_assert(kThirdSwitch + 4 == kWindowWidth.offset);
static_assert(kWindowHeight.offset + kWindowHeight.size == kAddDatasetName.offset);
static_assert(kIndicatorCount.offset + 1 == kIndicators.offset);
static_assert(kIndicators.offset + kIndicators.size == kTitle.offset);
static_assert(kTitle.offset + kTitle.size == kPrintHeader.offset);
static_assert(kPrintHeader.offset + kPrintHeader.size == kPrintCaption.offset);
static_assert(kPrintCaption.offset + kPrintCaption.size == HistogramOptions::kRecordSize);

constexpr std::string_view kMarkerText = "HGOP";
constexpr std::uint8_t kLevels[] = {95, 90, 99};  // the codes of bits 4-5

std::uint8_t EncodeExtended(const HistogramOptions& o) {
  // A level not in the table is written as code 0, and the method is masked to two bits. For
  // analysis on, transformed off, method 1 and level 99 the byte is 1 | 0 | 1<<2 | 2<<4 = 37.
  std::uint8_t level = 0;
  for (std::uint8_t i = 0; i < std::size(kLevels); ++i) {
    if (kLevels[i] == o.confidenceLevel) level = i;
  }
  const auto method = static_cast<std::uint8_t>(o.extendedMethod) & 3u;
  return static_cast<std::uint8_t>((o.extendedAnalysis ? 1 : 0) | (o.transformedHistogram ? 2 : 0) | method << 2 |
                                   level << 4);
}

// A byte with a bit beyond the layout or an unknown level is not ours: every field keeps its
// default.
void DecodeExtended(std::uint8_t b, HistogramOptions& o) {
  // Bits 6-7 must be clear, and code 3 has no level; either case refuses the whole byte. Byte 37
  // reads back as analysis on, transformed off, method 1 and level 99.
  const unsigned level = (b >> 4) & 3u;
  if ((b & 0xC0u) != 0 || level >= std::size(kLevels)) return;
  o.extendedAnalysis = (b & 1u) != 0;
  o.transformedHistogram = (b & 2u) != 0;
  o.extendedMethod = static_cast<CapMethod>((b >> 2) & 3u);
  o.confidenceLevel = kLevels[level];
}

constexpr std::uint16_t kBoxPlotMask =
    box_plot_option::kShowMean | box_plot_option::kShowAsymmetry | box_plot_option::kShowLevels;

// The switches in the order of their bytes.
template <class Options>
auto FirstSwitches(Options& o) {
  // One template serves const options when writing and mutable ones when reading, so the byte
  // order cannot differ between the two directions.
  return std::array{&o.bars3d,        &o.binNumbers, &o.binCounts,   &o.binEdges, &o.barColours,
                    &o.valueSpectrum, &o.statistics, &o.uniqueCount, &o.boxPlot};
}
template <class Options>
auto SecondSwitches(Options& o) {
  return std::array{&o.toleranceInFull, &o.toleranceLimits, &o.nominal,    &o.mean,
                    &o.toleranceCentre, &o.normalCurve,     &o.sigmaLevels};
}
template <class Options>
auto ThirdSwitches(Options& o) {
  return std::array{&o.levelsInFull, &o.thickLine, &o.tailAnalysis, &o.keepParameterScale};
}

// A switch byte: 0 or 1, anything else keeps the default.
void ReadSwitch(std::string_view r, std::size_t off, bool& value) {
  const std::uint8_t b = GetU8(r, off);
  // Only 0 and 1 are taken; a byte of 2 leaves the default in place.
  if (b <= 1) value = b == 1;
}

void ReadWindowSide(std::string_view r, std::size_t off, std::uint16_t& value) {
  const std::uint16_t v = GetU16(r, off);
  // A value of 0 is accepted, as are sides within the limits; any other value keeps the default.
  if (v == 0 || (v >= HistogramOptions::kMinWindowSide && v <= HistogramOptions::kMaxWindowSide)) value = v;
}

// A list is valid when it fits the field, every entry lies in 1..kIndicatorCount and no entry
// repeats an earlier one. For example, {7, 7} fails at the second entry. An empty list passes.
bool ValidIndicators(const std::vector<std::uint8_t>& list) {
  if (list.size() > HistogramOptions::kMaxIndicators) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] < 1 || list[i] > HistogramOptions::kIndicatorCount) return false;
    if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) !=
        list.begin() + static_cast<std::ptrdiff_t>(i)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> HistogramOptions::DefaultIndicators() { return {7, 12, 13, 14, 15, 22}; }

std::string EncodeHistogramOptions(const HistogramOptions& options) {
  // Values outside their ranges are written as their defaults, so what is written always reads.
  const HistogramOptions defaults;
  std::string r(HistogramOptions::kRecordSize, '\0');
  r.replace(kMarker.offset, kMarker.size, kMarkerText);
  PutU16(r, kVersionField.offset, HistogramOptions::kVersion);
  std::size_t off = kFirstSwitch;
  for (const bool* b : FirstSwitches(options)) PutU8(r, off++, *b ? 1 : 0);
  // The field is written as one byte because byte 16 holds the extended analysis. Options with
  // bits outside the three known flags are written as the default.
  PutU8(r, kBoxPlotOptions.offset,
        static_cast<std::uint8_t>((options.boxPlotOptions & ~kBoxPlotMask) == 0 ? options.boxPlotOptions
                                                                               : defaults.boxPlotOptions));
  PutU8(r, kExtended.offset, EncodeExtended(options));
  off = kSecondSwitch;
  for (const bool* b : SecondSwitches(options)) PutU8(r, off++, *b ? 1 : 0);
  const bool levelOk = options.sigmaLevel >= 1 && options.sigmaLevel <= 9;
  PutU8(r, kSigmaLevel.offset, levelOk ? options.sigmaLevel : defaults.sigmaLevel);
  off = kThirdSwitch;
  for (const bool* b : ThirdSwitches(options)) PutU8(r, off++, *b ? 1 : 0);
  const auto side = [](std::uint16_t v) {
    return (v == 0 || (v >= HistogramOptions::kMinWindowSide && v <= HistogramOptions::kMaxWindowSide)) ? v
                                                                                                        : std::uint16_t{0};
  };
  PutU16(r, kWindowWidth.offset, side(options.windowWidth));
  PutU16(r, kWindowHeight.offset, side(options.windowHeight));
  PutU8(r, kAddDatasetName.offset, options.addDatasetName ? 1 : 0);
  PutU8(r, kNumberHistograms.offset, options.numberHistograms ? 1 : 0);
  // An invalid list is replaced by the whole default list. Only the count's entries are written,
  // and the rest of the field stays zero.
  const std::vector<std::uint8_t>& list = ValidIndicators(options.indicators) ? options.indicators : defaults.indicators;
  PutU8(r, kIndicatorCount.offset, static_cast<std::uint8_t>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) PutU8(r, kIndicators.offset + i, list[i]);
  PutShortText(r, kTitle.offset, options.title, HistogramOptions::kTitleMax);
  PutShortText(r, kPrintHeader.offset, options.printHeader, HistogramOptions::kTitleMax);
  PutShortText(r, kPrintCaption.offset, options.printCaption, HistogramOptions::kTitleMax);
  return r;
}

HistogramOptions DecodeHistogramOptions(std::string_view r) {
  HistogramOptions o;
  // A short record, a different marker, or a version of 0 or above kVersion yields the defaults
  // untouched.
  if (r.size() < HistogramOptions::kRecordSize) return o;
  if (r.substr(kMarker.offset, kMarker.size) != kMarkerText) return o;
  const std::uint16_t version = GetU16(r, kVersionField.offset);
  if (version < 1 || version > HistogramOptions::kVersion) return o;

  std::size_t off = kFirstSwitch;
  for (bool* b : FirstSwitches(o)) ReadSwitch(r, off++, *b);
  // Version 3 split the box-plot field: its high byte became the extended analysis.
  const std::uint16_t boxPlot = version >= 3 ? GetU8(r, kBoxPlotOptions.offset) : GetU16(r, kBoxPlotOptions.offset);
  if ((boxPlot & ~kBoxPlotMask) == 0) o.boxPlotOptions = boxPlot;
  // Only version 3 and later give byte 16 a meaning; older records keep the extended defaults.
  if (version >= 3) DecodeExtended(GetU8(r, kExtended.offset), o);
  off = kSecondSwitch;
  for (bool* b : SecondSwitches(o)) ReadSwitch(r, off++, *b);
  const std::uint8_t level = GetU8(r, kSigmaLevel.offset);
  if (level >= 1 && level <= 9) o.sigmaLevel = level;
  off = kThirdSwitch;
  for (bool* b : ThirdSwitches(o)) ReadSwitch(r, off++, *b);
  ReadWindowSide(r, kWindowWidth.offset, o.windowWidth);
  ReadWindowSide(r, kWindowHeight.offset, o.windowHeight);
  ReadSwitch(r, kAddDatasetName.offset, o.addDatasetName);
  ReadSwitch(r, kNumberHistograms.offset, o.numberHistograms);

  const std::uint8_t count = GetU8(r, kIndicatorCount.offset);
  // A count beyond the field, or an invalid list, keeps the default indicators. Bytes after the
  // count are not read.
  if (count <= HistogramOptions::kMaxIndicators) {
    std::vector<std::uint8_t> list(count);
    for (std::size_t i = 0; i < count; ++i) list[i] = GetU8(r, kIndicators.offset + i);
    if (ValidIndicators(list)) o.indicators = std::move(list);
  }
  // A length byte above kTitleMax marks the text as damaged and keeps the default title.
  if (GetU8(r, kTitle.offset) <= HistogramOptions::kTitleMax) {
    o.title = GetShortText(r, kTitle.offset, HistogramOptions::kTitleMax);
  }
  if (version >= 2) {  // version 1 kept these bytes reserved: its print texts are empty
    for (const auto& [field, text] : {std::pair{kPrintHeader, &o.printHeader}, std::pair{kPrintCaption, &o.printCaption}}) {
      if (GetU8(r, field.offset) <= HistogramOptions::kTitleMax) {
        *text = GetShortText(r, field.offset, HistogramOptions::kTitleMax);
      }
    }
  }
  return o;
}

std::string DefaultHistogramOptionsImage() { return EncodeHistogramOptions(HistogramOptions{}); }

std::string StatisticsChoiceText(std::size_t indicatorCount) {
  // The count is followed by the stem with whichever of the three given endings PluralRu picks for
  // that count.
  return "Статистика:  " + PluralRu(static_cast<std::int64_t>(indicatorCount), " показател", "ь", "я", "ей");
}

}  // namespace mv
