#pragma once
// The writer stamp (163 bytes) that every data file of the program carries in its header: the
// program that wrote it, the date of the program's file, the save time, release and build.
// Readers use the release and build numbers to decide how older files are taken.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/date_time.h"

namespace mv {

namespace stamp {
inline constexpr char kMarker[] = "RWB ";
inline constexpr std::size_t kVersion = 4;        // u8, 1
inline constexpr std::size_t kProgram = 5;        // s[50]
inline constexpr std::size_t kProgramFileDate = 127;  // i32, packed file-system date-time
inline constexpr std::size_t kSaveTime = 131;     // date-time
inline constexpr std::size_t kRelease = 143;      // i16, 50
inline constexpr std::size_t kBuild = 153;        // i16, 133
inline constexpr std::size_t kSize = 163;
inline constexpr std::int16_t kBuildNumber = 133;
inline constexpr std::int16_t kReleaseNumber = 50;
static_assert(kProgram + 51 + 71 == kProgramFileDate && kBuild + 2 + 8 == kSize);
}  // namespace stamp

// The stamp of this program for a file saved at saveTime. The program file's date is the
// executable's, or programDate when given (so that a file made by a build comes out the same
// every time).
std::string EncodeWriterStamp(TDateTime saveTime, std::optional<TDateTime> programDate);

}  // namespace mv
