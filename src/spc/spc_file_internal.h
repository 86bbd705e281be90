#pragma once
// Pieces shared by the SPC file's writer, reader and flows.

#include <cstdint>
#include <string>

#include "core/file_facts.h"
#include "spc/dataset_spc.h"

namespace mv {

// Whole attestation kinds held in the dataset's settings, at most 20.
std::int16_t AttestationCount(const TDatasetSPC& ds);

// A file offset in messages: "0", or decimal "=" 8 hexadecimal digits "h" (1234=000004D2h).
std::string OffsetText(std::uint64_t offset);


// The save counter after one more save; it wraps instead of overflowing (a file can hold any
// value).
inline std::int32_t NextSaveCounter(std::int32_t counter) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1U);
}

// The most zero bytes the readers of the data files let through after the last record: what a
// copy that pads a file to a whole allocation block (cluster) of the largest common size adds.
// A longer tail is damage, refused from its length alone without reading it.
inline constexpr std::uint64_t kMaxZeroTail = std::uint64_t{64} << 10;

// The refusal of a data file larger than its reader takes: "Размер файла (<size>) превышает
// максимально допустимый (<cap>)", as the exchange file's import words it.
std::string FileSizeCapText(std::uint64_t size, std::uint64_t cap);

// The error window's source tag of the loading messages.
inline constexpr const char* kLoadPlace = "LoadFile_MVL";

}  // namespace mv
