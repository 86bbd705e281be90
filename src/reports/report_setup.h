#pragma once
// The report setup of a dataset: what the settings dialog of the dataset report last chose,
// one record per data kind. The data file keeps the pair in the 452-byte dataset settings
// record of its header: the quantitative setup first, the attribute setup after it.
//
// Record (226 bytes, packed, little-endian):
//      0   2  report kind id (u16)            2   2  its position, resolved at each build
//      4   1  reserved                        5   2  block position (u16)
//      7   2  low 16 bits of the block's id   9   2  first sample (1-based)
//     11   2  last sample                    13   1  all samples of the block
//     14  81  header (short text 80)         95  81  creator (short text 80)
//    176   2  attestation kind id           178   2  its position, resolved at each build
//    180   1  carry out an attestation      181   1  language: 1 Russian, 2 English
//    182  44  reserved
//
// Decoding keeps the bytes; encoding lays the fields over them, so reserved bytes survive.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"
#include "spc/spc_types.h"

namespace mv {

class TDatasetSPC;
struct DatasetSettingAreas;

struct TReportSetup {
  static constexpr std::size_t kSize = 226;
  static constexpr std::size_t kTextMax = 80;
  static constexpr std::uint8_t kRussian = 1;
  static constexpr std::uint8_t kEnglish = 2;

  std::uint16_t reportKindId = 0;
  std::uint16_t reportKindPosition = 0;
  std::uint16_t blockPosition = 0;
  std::uint16_t blockIdLow = 0;
  std::uint16_t firstSample = 0;
  std::uint16_t lastSample = 0;
  bool allSamples = true;
  std::string header;
  std::string creator;
  std::uint16_t attestKindId = 0;
  std::uint16_t attestKindPosition = 0;
  bool attest = false;
  std::uint8_t language = kRussian;  // any other value read is kept as kRussian
  std::string raw;                   // the bytes read (empty: a new record)

  Lang Language() const { return language == kEnglish ? Lang::En : Lang::Ru; }
  void SetLanguage(Lang lang) { language = lang == Lang::En ? kEnglish : kRussian; }

  // Exactly kSize bytes; a shorter or longer input is read as far as it goes, the rest zero.
  static TReportSetup Decode(std::string_view bytes);
  std::string Encode() const;
};

// The setup of a data kind from the dataset settings record, and back.
TReportSetup ReadReportSetup(const DatasetSettingAreas& areas, DataKind kind);
void WriteReportSetup(DatasetSettingAreas& areas, DataKind kind, const TReportSetup& setup);
// A new dataset's pair: all samples on, the creator given (the configuration's user), the rest
// zero; the attribute setup a copy of the quantitative one.
void SetDefaultReportSetups(DatasetSettingAreas& areas, std::string_view creator);

// The block a setup names: its position when the block there is of the data kind and carries
// the low 16 bits of the identifier, else the first block of the kind with those bits, else the
// first block of the kind; 0 when the dataset has none.
int ResolveSetupBlock(const TDatasetSPC& dataset, DataKind kind, const TReportSetup& setup);

// The range a build takes: 1..count with "all samples" or a stored range with a zero end (a
// record that never held one), else the stored range clamped to the block's current count
// (first at least 1, last at least first). {0, 0} for an empty block.
struct SetupRange {
  int first = 0;
  int last = 0;
};
SetupRange SetupSampleRange(const TReportSetup& setup, int sampleCount);

}  // namespace mv
