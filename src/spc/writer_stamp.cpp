// The writer stamp shared by the program's data files.

#include "spc/writer_stamp.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/byte_order.h"
#include "core/short_text.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// A date-time as the file system packs it (DOS date and time); 0 before 1980.
std::int32_t PackedFileDate(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) return 0;
  const auto packed =
      static_cast<std::uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second / 2);
  return static_cast<std::int32_t>(packed);
}

// The date of the program's own file, or the one given in its place.
std::int32_t ProgramFileDate(std::optional<TDateTime> given) {
  if (given) {
    const CalendarDate d = DecodeDate(*given);
    const ClockTime t = DecodeTime(*given);
    return PackedFileDate(d.year, d.month, d.day, t.hour, t.minute, t.second);
  }
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  struct stat info {};
  if (ec || ::stat(exe.c_str(), &info) != 0) return 0;
  std::tm t{};
  const std::time_t secs = info.st_mtime;
  if (!localtime_r(&secs, &t)) return 0;
  return PackedFileDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace

std::string EncodeWriterStamp(TDateTime saveTime, std::optional<TDateTime> programDate) {
  std::string s(stamp::kSize, '\0');
  std::memcpy(s.data(), stamp::kMarker, 4);
  PutU8(s, stamp::kVersion, 1);
  PutShortText(s, stamp::kProgram, std::string("Morvalen ") + MV_VERSION, 50);
  PutI32(s, stamp::kProgramFileDate, ProgramFileDate(programDate));
  PutF64(s, stamp::kSaveTime, saveTime);
  PutI16(s, stamp::kRelease, stamp::kReleaseNumber);
  PutI16(s, stamp::kBuild, stamp::kBuildNumber);
  return s;
}


}  // namespace mv
