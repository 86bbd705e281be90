/*
 * Implements MsaReportSettings over m_block, its own copy of the dataset's 458-byte report block,
 * which every getter and setter reads or edits at fixed offsets. Texts go through GetShortText and
 * PutShortText on a byte view of the block, and fonts through TReportFonts Decode and Encode at
 * kFonts. The ANOVA flag sits in an extension area marked by "XA" and 1. Nothing reaches the
 * dataset until Store, which first fills the first and last chart bytes from the kind's chart
 * list.
 */
#include "msa/msa_report_settings.h"

#include <algorithm>

#include "core/short_text.h"
#include "core/text.h"
#include "msa/dataset_msa.h"
#include "msa/msa_tables.h"

namespace mv::msa {

// The layout is checked at compile time, so a changed offset fails the build instead of shifting
// fields: 162 plus the fonts size must end at 408, before the switches at 409, and 418 plus 10
// chart slots must end at 428.
static_assert(TDatasetMSA::kReportSettingsSize == 458);
static_assert(MsaReportSettings::kFonts == TDatasetMSA::kRepFonts);
static_assert(MsaReportSettings::kLanguage == TDatasetMSA::kRepLanguage);
static_assert(MsaReportSettings::kFonts + TReportFonts::kSize == 408);
static_assert(MsaReportSettings::kCharts + MsaReportSettings::kChartSlots == MsaReportSettings::kFirstChart);

namespace {
// Bit 0 of the flag byte at kExtension + 3, that is byte 433.
constexpr std::uint8_t kAnovaBit = 1;
}

// An MsaChartKind value outside the listed cases gives an empty caption.
std::string_view MsaReportChartCaption(MsaChartKind chart) {
  // Letters that the window's other controls leave free.
  switch (chart) {
    case MsaChartKind::Average: return "Карта &средних";
    case MsaChartKind::Range: return "Карта &размахов";
    case MsaChartKind::Histogram: return "&Гистограмма";
    case MsaChartKind::Linearity: return "&Линейность";
    case MsaChartKind::Bias: return "&Смещение";
    case MsaChartKind::Calibre: return "&Пригодность калибра";
    case MsaChartKind::Attribute: return "&Эффективность и согласованность";
  }
  return {};
}

MsaReportSettings::MsaReportSettings(const TDatasetMSA& dataset, int studyKind)
    : m_kind(studyKind), m_block(dataset.reportSettings) {}

std::string MsaReportSettings::Title() const {
  // MsaKindRow gives nullptr outside kinds 1..6, and the title then ends in empty parentheses.
  const MsaKindInfo* kind = MsaKindRow(m_kind);
  return "Настройки отчета по MSA (" + LowerCase(kind ? kind->name : "") + ")";
}

std::string MsaReportSettings::Text(std::size_t at) const {
  // Text is passed as an offset into the whole block: a length byte at `at`, followed by up to
  // kTextMax characters.
  const std::string_view block(reinterpret_cast<const char*>(m_block.data()), m_block.size());
  return GetShortText(block, at, kTextMax);
}

void MsaReportSettings::SetText(std::size_t at, std::string_view utf8) {
  const std::string text = CutToChars(Trim(utf8), kTextMax);
  // The same text as stored, but for blanks around it, leaves the bytes as they are.
  if (text == Trim(Text(at))) return;
  // PutShortText edits a std::string, so the block is copied into one and then copied back over
  // m_block.
  std::string block(reinterpret_cast<const char*>(m_block.data()), m_block.size());
  PutShortText(block, at, text, kTextMax);
  std::copy(block.begin(), block.end(), m_block.begin());
}

std::string MsaReportSettings::Header() const { return Text(kHeader); }
std::string MsaReportSettings::Author() const { return Text(kAuthor); }
void MsaReportSettings::SetHeader(std::string_view utf8) { SetText(kHeader, utf8); }
void MsaReportSettings::SetAuthor(std::string_view utf8) { SetText(kAuthor, utf8); }

TReportFonts MsaReportSettings::Fonts() const {
  TReportFonts fonts;
  const std::string_view block(reinterpret_cast<const char*>(m_block.data()), m_block.size());
  // Bytes that fail to decode give default fonts, and Validate replaces a missing name or size
  // with its default.
  if (!fonts.Decode(block.substr(kFonts, TReportFonts::kSize))) return TReportFonts();
  fonts.Validate();
  return fonts;
}

void MsaReportSettings::SetFonts(const TReportFonts& fonts) {
  const std::string bytes = fonts.Encode();
  // The encoded fonts overwrite the block from offset 162 onward.
  std::copy(bytes.begin(), bytes.end(), m_block.begin() + static_cast<std::ptrdiff_t>(kFonts));
}

bool MsaReportSettings::Anova() const {
  const auto* x = m_block.data() + kExtension;
  // The flag counts only under the full marker: 'X', 'A', 1 and then bit 0 set.
  return x[0] == 'X' && x[1] == 'A' && x[2] == 1 && (x[3] & kAnovaBit) != 0;
}

void MsaReportSettings::SetAnova(bool on) {
  auto* x = m_block.data() + kExtension;
  const bool marked = x[0] == 'X' && x[1] == 'A' && x[2] == 1;
  // Without the marker the bytes are another build's reserve: they are left alone unless the
  // section is asked for.
  if (!marked && !on) return;
  x[0] = 'X';
  x[1] = 'A';
  x[2] = 1;
  // When the marker is first written, the flag byte is cleared so that leftover bits are not read
  // as flags.
  if (!marked) x[3] = 0;
  // Only bit 0 changes, and the other flag bits keep their values.
  x[3] = static_cast<std::uint8_t>(on ? (x[3] | kAnovaBit) : (x[3] & ~kAnovaBit));
}

bool MsaReportSettings::ChartChecked(MsaChartKind chart) const {
  const int k = static_cast<int>(chart);
  // Chart k is kept at byte 418 + k - 1, so chart 3 is byte 420. A value outside 1..10 reads as
  // unchecked.
  return k >= 1 && k <= kChartSlots && m_block[kCharts + static_cast<std::size_t>(k - 1)] != 0;
}

void MsaReportSettings::SetChartChecked(MsaChartKind chart, bool on) {
  const int k = static_cast<int>(chart);
  // A chart value outside 1..10 is ignored.
  if (k >= 1 && k <= kChartSlots) SetByte(kCharts + static_cast<std::size_t>(k - 1), on);
}

bool MsaReportSettings::Store(TDatasetMSA& dataset) const {
  // The method works on a copy, so the settings object stays const and can be stored again.
  std::array<std::uint8_t, 458> block = m_block;
  const auto charts = Charts();
  // If the kind's charts are Average … Attribute, the byte gets Average's enum value.
  block[kFirstChart] = charts.empty() ? 0 : static_cast<std::uint8_t>(charts.front());
  block[kLastChart] = charts.empty() ? 0 : static_cast<std::uint8_t>(charts.back());
  // The whole 458 bytes are compared, including the chart bytes just set, so Touch runs only on a
  // real change.
  if (block == dataset.reportSettings) return false;
  dataset.reportSettings = block;
  dataset.Touch();
  return true;
}

}  // namespace mv::msa
