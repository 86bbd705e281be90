/*
 * Reads and writes a dataset's two 226-byte report setup records, which fill the dataset settings
 * area: the quantitative one at offset 0 and the attribute one right after it. Decoding pads or
 * cuts the input to the record size and keeps those bytes. Encoding lays the fields back over
 * them, so bytes no field covers stay as read. ResolveSetupBlock and SetupSampleRange turn a
 * stored setup into a block position and a sample range that fit the dataset as it is now.
 */
#include "reports/report_setup.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/short_text.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// Byte offsets of the fields within one record; byte 4 and the 44 bytes after the language byte
// belong to no field and are only carried through from `raw`.
constexpr std::size_t kKindId = 0;
constexpr std::size_t kKindPosition = 2;
constexpr std::size_t kBlockPosition = 5;
constexpr std::size_t kBlockId = 7;
constexpr std::size_t kFirst = 9;
constexpr std::size_t kLast = 11;
constexpr std::size_t kAll = 13;
constexpr std::size_t kHeader = 14;
constexpr std::size_t kCreator = 95;
constexpr std::size_t kAttestId = 176;
constexpr std::size_t kAttestPosition = 178;
constexpr std::size_t kAttest = 180;
constexpr std::size_t kLanguage = 181;

// Both records must fill the settings area exactly, so the attribute record at offset kSize never
// runs past its end.
static_assert(kLanguage + 1 + 44 == TReportSetup::kSize);
static_assert(2 * TReportSetup::kSize == sizeof(DatasetSettingAreas::datasetSettings));

// Only Attr moves to the second record; every other kind uses the first.
std::size_t OffsetOf(DataKind kind) { return kind == DataKind::Attr ? TReportSetup::kSize : 0; }

}  // namespace

TReportSetup TReportSetup::Decode(std::string_view bytes) {
  // Shorter input is zero-padded and longer input is cut, so later reads stay in bounds; e.g. 100
  // bytes read every field past byte 100 as zero.
  std::string b(kSize, '\0');
  b.replace(0, std::min(bytes.size(), kSize), bytes.substr(0, kSize));
  TReportSetup s;
  s.reportKindId = GetU16(b, kKindId);
  s.reportKindPosition = GetU16(b, kKindPosition);
  s.blockPosition = GetU16(b, kBlockPosition);
  s.blockIdLow = GetU16(b, kBlockId);
  s.firstSample = GetU16(b, kFirst);
  s.lastSample = GetU16(b, kLast);
  s.allSamples = GetU8(b, kAll) != 0;
  s.header = GetShortText(b, kHeader, kTextMax);
  s.creator = GetShortText(b, kCreator, kTextMax);
  s.attestKindId = GetU16(b, kAttestId);
  s.attestKindPosition = GetU16(b, kAttestPosition);
  s.attest = GetU8(b, kAttest) != 0;
  // Any byte other than kEnglish, zero included, reads as Russian.
  s.language = GetU8(b, kLanguage) == kEnglish ? kEnglish : kRussian;
  s.raw = std::move(b);
  return s;
}

std::string TReportSetup::Encode() const {
  // A setup without kSize kept bytes (a new one) is built over zeros.
  std::string b = raw.size() == kSize ? raw : std::string(kSize, '\0');
  PutU16(b, kKindId, reportKindId);
  PutU16(b, kKindPosition, reportKindPosition);
  PutU16(b, kBlockPosition, blockPosition);
  PutU16(b, kBlockId, blockIdLow);
  PutU16(b, kFirst, firstSample);
  PutU16(b, kLast, lastSample);
  PutU8(b, kAll, allSamples ? 1 : 0);
  // A short text read back unchanged keeps the bytes after its end as they were.
  if (GetShortText(b, kHeader, kTextMax) != header) PutShortText(b, kHeader, header, kTextMax);
  if (GetShortText(b, kCreator, kTextMax) != creator) PutShortText(b, kCreator, creator, kTextMax);
  PutU16(b, kAttestId, attestKindId);
  PutU16(b, kAttestPosition, attestKindPosition);
  PutU8(b, kAttest, attest ? 1 : 0);
  PutU8(b, kLanguage, language == kEnglish ? kEnglish : kRussian);
  return b;
}

TReportSetup ReadReportSetup(const DatasetSettingAreas& areas, DataKind kind) {
  const auto* data = reinterpret_cast<const char*>(areas.datasetSettings.data());
  return TReportSetup::Decode(std::string_view(data + OffsetOf(kind), TReportSetup::kSize));
}

void WriteReportSetup(DatasetSettingAreas& areas, DataKind kind, const TReportSetup& setup) {
  const std::string bytes = setup.Encode();
  std::copy(bytes.begin(), bytes.end(), areas.datasetSettings.begin() + static_cast<std::ptrdiff_t>(OffsetOf(kind)));
}

void SetDefaultReportSetups(DatasetSettingAreas& areas, std::string_view creator) {
  TReportSetup setup;
  setup.allSamples = true;
  setup.creator = std::string(creator);
  // A new record: no language byte stored yet would read as Russian all the same.
  WriteReportSetup(areas, DataKind::Var, setup);
  WriteReportSetup(areas, DataKind::Attr, setup);
}

// Keeps the stored position while that block still has this data kind and the stored low 16 bits
// of its id. Otherwise it takes the first block of the kind's list that matches, then that list's
// first block, or 0 when the list is empty.
int ResolveSetupBlock(const TDatasetSPC& dataset, DataKind kind, const TReportSetup& setup) {
  const auto fits = [&](int position) {
    const TSPCBlock* block = dataset.Block(position);
    return block && block->kind == kind && static_cast<std::uint16_t>(block->id & 0xFFFF) == setup.blockIdLow;
  };
  if (fits(setup.blockPosition)) return setup.blockPosition;
  const std::vector<int>& blocks = dataset.BlockList(kind);
  for (const int b : blocks) {
    if (fits(b)) return b;
  }
  return blocks.empty() ? 0 : blocks.front();
}

// Stored bounds are clamped in order; with 50 samples, first 60 and last 10 give first 50, then
// last clamped to 50..50, so {50, 50}.
SetupRange SetupSampleRange(const TReportSetup& setup, int sampleCount) {
  if (sampleCount <= 0) return {};
  // A record that never held a range (zeros, as files of earlier programs carry) means all.
  if (setup.allSamples || setup.firstSample == 0 || setup.lastSample == 0) return {1, sampleCount};
  const int first = std::clamp<int>(setup.firstSample, 1, sampleCount);
  const int last = std::clamp<int>(setup.lastSample, first, sampleCount);
  return {first, last};
}

}  // namespace mv
