/*
 * Converts the three option records that the dataset keeps as raw bytes to and from their field
 * structs. Each decoder checks the span's size, then the fields one by one, and on the first bad
 * field fills `problem` and returns nothing; the Read functions turn that into the struct's
 * defaults plus one error line in the log. Each encoder lays the fields out at the offsets below,
 * 16-bit values low byte first, with the reserved bytes copied back. The Write functions store the
 * result only when it differs from what the dataset holds.
 */
#include "spc/editing_options.h"

#include <algorithm>

#include "core/numbers.h"
#include "platform/log_sink.h"
#include "platform/services.h"

namespace mv {
namespace {

// Field offsets of the three records.
namespace edit_rec {
// Byte offsets inside the 10-byte editing record; the flags take two bytes (3 and 4), so the
// reserved tail starts at 5.
inline constexpr std::size_t kNewSampleDate = 0;
inline constexpr std::size_t kEntryStart = 1;
inline constexpr std::size_t kShowValues = 2;
inline constexpr std::size_t kFlags = 3;
inline constexpr std::size_t kReserved = 5;
// The reserved tail must reach exactly the record's end: 5 + 5 = 10, so shifting an offset or
// resizing the record breaks the build.
static_assert(kReserved + 5 == EditingOptions::kRecordSize);
}  // namespace edit_rec

namespace sep_rec {
inline constexpr std::size_t kFlags = 0;
inline constexpr std::size_t kSize = 2;
inline constexpr std::size_t kReserved = 4;
static_assert(kReserved + 4 == SeparationOptions::kRecordSize);
}  // namespace sep_rec

namespace merge_rec {
// Mode is one byte, flags take bytes 1-2, N takes bytes 3-4, and 19 reserved bytes fill the
// 24-byte record.
inline constexpr std::size_t kMode = 0;
inline constexpr std::size_t kFlags = 1;
inline constexpr std::size_t kN = 3;
inline constexpr std::size_t kReserved = 5;
static_assert(kReserved + 19 == SampleMergingOptions::kRecordSize);
}  // namespace merge_rec

// Little-endian 16-bit read: bytes 0x34 then 0x12 give 0x1234. Nothing is bounds-checked, so
// callers check the span's size first.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
template <std::size_t N>
void PutU16(std::array<std::uint8_t, N>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Gives texts such as "flags at 3 = 32" for the log line and the caller.
std::string Problem(std::string_view field, std::size_t at, unsigned value) {
  return std::string(field) + " at " + std::to_string(at) + " = " + std::to_string(value);
}

std::string SizeProblem(std::size_t size, std::size_t expected) {
  return std::to_string(size) + " bytes instead of " + std::to_string(expected);
}

void LogDamaged(const TDatasetSPC& ds, std::string_view record, const std::string& problem) {
  platform::Current<platform::ILog>().LogError(
      std::string(record) + " record is damaged (" + problem + "), defaults used", ds.slot);
}

// Assigning only on a difference lets the Write functions report whether anything changed; an
// equal record is left as it is.
template <std::size_t N>
bool Store(std::array<std::uint8_t, N>& area, const std::array<std::uint8_t, N>& bytes) {
  if (area == bytes) return false;
  area = bytes;
  return true;
}

}  // namespace

std::optional<EditingOptions> DecodeEditingOptions(std::span<const std::uint8_t> b, std::string& problem) {
  using namespace edit_rec;
  // The size check comes before any indexing, since U16 and the byte reads trust the record's
  // length.
  if (b.size() != EditingOptions::kRecordSize) {
    problem = SizeProblem(b.size(), EditingOptions::kRecordSize);
    return std::nullopt;
  }
  EditingOptions o;
  const std::uint16_t flags = U16(b, kFlags);
  // Fields are checked in record order and only the first one out of range is reported; a record
  // failing any check yields nothing at all, not a partly filled struct.
  if (b[kNewSampleDate] > EditingOptions::kDateNow) {
    problem = Problem("date of a new sample", kNewSampleDate, b[kNewSampleDate]);
  } else if (b[kEntryStart] > 1) {
    problem = Problem("entry start", kEntryStart, b[kEntryStart]);
  } else if (b[kShowValues] > 1) {
    problem = Problem("show values", kShowValues, b[kShowValues]);
  } else if ((flags & ~editing_flag::kAll) != 0) {
    problem = Problem("flags", kFlags, flags);
  } else {
    o.newSampleDate = b[kNewSampleDate];
    o.entryStart = b[kEntryStart];
    o.showValues = b[kShowValues] != 0;
    o.flags = flags;
    // Keeping the reserved bytes lets the encoder write them back unchanged.
    std::copy_n(b.begin() + kReserved, o.reserved.size(), o.reserved.begin());
    return o;
  }
  return std::nullopt;
}

std::optional<SeparationOptions> DecodeSeparationOptions(std::span<const std::uint8_t> b, std::string& problem) {
  using namespace sep_rec;
  if (b.size() != SeparationOptions::kRecordSize) {
    problem = SizeProblem(b.size(), SeparationOptions::kRecordSize);
    return std::nullopt;
  }
  SeparationOptions o;
  const std::uint16_t flags = U16(b, kFlags);
  const std::uint16_t size = U16(b, kSize);
  if ((flags & ~separation_flag::kCopyNote) != 0) {
    problem = Problem("flags", kFlags, flags);
  } else if (size > kMaxPoints) {
    problem = Problem("size", kSize, size);
  } else {
    o.flags = flags;
    o.size = size;
    std::copy_n(b.begin() + kReserved, o.reserved.size(), o.reserved.begin());
    return o;
  }
  return std::nullopt;
}

std::optional<SampleMergingOptions> DecodeMergingOptions(std::span<const std::uint8_t> b, std::string& problem) {
  using namespace merge_rec;
  if (b.size() != SampleMergingOptions::kRecordSize) {
    problem = SizeProblem(b.size(), SampleMergingOptions::kRecordSize);
    return std::nullopt;
  }
  SampleMergingOptions o;
  const std::uint16_t flags = U16(b, kFlags);
  const std::uint16_t n = U16(b, kN);
  if (b[kMode] > static_cast<std::uint8_t>(MergeMode::EqualDates)) {
    problem = Problem("mode", kMode, b[kMode]);
  } else if ((flags & ~merge_flag::kAll) != 0) {
    problem = Problem("option bits", kFlags, flags);
  } else if (n == 1 || n > SampleMergingOptions::kMaxN) {
    problem = Problem("N", kN, n);
  } else {
    o.mode = static_cast<MergeMode>(b[kMode]);
    o.flags = flags;
    o.n = n;
    std::copy_n(b.begin() + kReserved, o.reserved.size(), o.reserved.begin());
    return o;
  }
  return std::nullopt;
}

std::array<std::uint8_t, EditingOptions::kRecordSize> EncodeEditingOptions(const EditingOptions& o) {
  using namespace edit_rec;
  std::array<std::uint8_t, EditingOptions::kRecordSize> b{};
  b[kNewSampleDate] = o.newSampleDate;
  b[kEntryStart] = o.entryStart;
  b[kShowValues] = o.showValues ? 1 : 0;
  PutU16(b, kFlags, o.flags);
  std::copy(o.reserved.begin(), o.reserved.end(), b.begin() + kReserved);
  return b;
}

std::array<std::uint8_t, SeparationOptions::kRecordSize> EncodeSeparationOptions(const SeparationOptions& o) {
  using namespace sep_rec;
  std::array<std::uint8_t, SeparationOptions::kRecordSize> b{};
  PutU16(b, kFlags, o.flags);
  PutU16(b, kSize, o.size);
  std::copy(o.reserved.begin(), o.reserved.end(), b.begin() + kReserved);
  return b;
}

std::array<std::uint8_t, SampleMergingOptions::kRecordSize> EncodeMergingOptions(const SampleMergingOptions& o) {
  using namespace merge_rec;
  std::array<std::uint8_t, SampleMergingOptions::kRecordSize> b{};
  b[kMode] = static_cast<std::uint8_t>(o.mode);
  PutU16(b, kFlags, o.flags);
  PutU16(b, kN, o.n);
  std::copy(o.reserved.begin(), o.reserved.end(), b.begin() + kReserved);
  return b;
}

EditingOptions ReadEditingOptions(const TDatasetSPC& ds) {
  std::string problem;
  // The dataset's array converts to a span of its 10 bytes; on failure the stored bytes stay as
  // they are, and only the returned options are defaults.
  if (auto o = DecodeEditingOptions(ds.settings.editingOptions, problem)) return *o;
  LogDamaged(ds, "Editing options", problem);
  return {};
}

SeparationOptions ReadSeparationOptions(const TDatasetSPC& ds) {
  std::string problem;
  if (auto o = DecodeSeparationOptions(ds.settings.separationOptions, problem)) return *o;
  LogDamaged(ds, "Separation options", problem);
  return {};
}

SampleMergingOptions ReadMergingOptions(const TDatasetSPC& ds) {
  std::string problem;
  if (auto o = DecodeMergingOptions(ds.settings.mergingOptions, problem)) return *o;
  LogDamaged(ds, "Merging options", problem);
  return {};
}

bool WriteEditingOptions(TDatasetSPC& ds, const EditingOptions& options) {
  return Store(ds.settings.editingOptions, EncodeEditingOptions(options));
}

bool WriteSeparationOptions(TDatasetSPC& ds, const SeparationOptions& options) {
  return Store(ds.settings.separationOptions, EncodeSeparationOptions(options));
}

bool WriteMergingOptions(TDatasetSPC& ds, const SampleMergingOptions& options) {
  return Store(ds.settings.mergingOptions, EncodeMergingOptions(options));
}

std::string MergingSummary(const SampleMergingOptions& options) {
  switch (options.mode) {
    case MergeMode::None: return "Не объединять";
    case MergeMode::All: return "Объединить все выборки в одну";
    // N() shows the default for n = 0, so a stored 0 reads "Объединить по 5 выборок".
    case MergeMode::ByN: return "Объединить по " + FormatInt(options.N()) + " выборок";
    case MergeMode::EqualDates:
      return std::string("Объединить выборки с одинаковыми датами") + (options.EqualNotes() ? " и примечаниями" : "");
  }
  // A mode value outside the four named ones gets an empty text.
  return {};
}

}  // namespace mv
