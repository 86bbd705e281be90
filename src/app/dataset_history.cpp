/*
 * Keeps the list of recently used datasets, newest first and capped at kMaxEntries. Each entry
 * converts to and from a fixed-size record whose summary part depends on the dataset type. Load
 * decodes records and skips bad ones with a log line; Records encodes them back. AddOnOpen,
 * UpdateOnSave and MarkClosed follow open datasets through a key stored both in the entry and in
 * the dataset's historyKey. Find matches by that key first, then by identifier, then by file name
 * and folder. Tidy, which works every fifth run, rechecks files and drops repeated file entries.
 * Helpers pack the window area and convert times to the DOS packed date-time format.
 */
#include "app/dataset_history.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/byte_order.h"
#include "msa/dataset_msa.h"
#include "core/cp1251.h"
#include "core/date_time.h"
#include "core/file_facts.h"
#include "core/identifiers.h"
#include "core/short_text.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

namespace rec {
constexpr std::size_t kUsed = 0;
constexpr std::size_t kFlags = 1;
constexpr std::size_t kId = 4;
constexpr std::size_t kType = 8;
constexpr std::size_t kStorage = 9;
constexpr std::size_t kDatabase = 10;
constexpr std::size_t kName = 15;
constexpr std::size_t kFolder = 116;
constexpr std::size_t kContents = 367;
constexpr std::size_t kOpened = 518;
constexpr std::size_t kClosed = 526;
constexpr std::size_t kFileTime = 534;
constexpr std::size_t kFileSize = 538;
constexpr std::size_t kSaveCounter = 542;
constexpr std::size_t kSummary = 546;
constexpr std::size_t kRunNumber = 992;
constexpr std::size_t kBuildNumber = 998;
// Within the summary.
constexpr std::size_t kTextOffsets[4] = {0, 61, 122, 183};
constexpr std::size_t kCounts = 244;
constexpr std::size_t kStudies = 122;
static_assert(kSummary + kCounts + 16 <= 878);
}  // namespace rec

// The most a dataset can hold: 20 parameters, 200 blocks of at most 1000 samples of at most
// 200 points.
constexpr std::int32_t kMaxCounts[4] = {20, 200, 200 * 1000, 200 * 1000 * 200};

platform::ILog& Log() { return platform::Current<platform::ILog>(); }

// The text as its record keeps it: through Windows-1251 and cut to the capacity.
std::string Stored(std::string_view utf8, std::size_t capacity) {
  // Converting through the record's encoding and back gives exactly the text a decoded entry would
  // hold. This lets Find compare a live file name with stored names without false mismatches from
  // truncation.
  std::string bytes = Utf8ToCp1251(utf8);
  if (bytes.size() > capacity) bytes.resize(capacity);
  return Cp1251ToUtf8(bytes);
}

// The name and folder an entry of this file holds.
void NameAndFolder(const std::string& fileName, std::string& name, std::string& folder) {
  // The folder keeps a trailing '/', so Location can join it to the name directly. An empty parent
  // stays empty.
  const fs::path path(fileName);
  name = Stored(path.filename().string(), DatasetHistoryEntry::kNameMax);
  std::string parent = path.parent_path().string();
  if (!parent.empty() && parent.back() != '/') parent += '/';
  folder = Stored(parent, DatasetHistoryEntry::kFolderMax);
}

// Rejects NaN, infinities and anything outside years 1 to 9999. The upper bound is the start of
// the day after the last date, so it is exclusive.
bool TimeInRange(TDateTime t) {
  static const TDateTime first = *EncodeDate(1, 1, 1);
  static const TDateTime last = *EncodeDate(9999, 12, 31) + 1;
  return std::isfinite(t) && t >= first && t < last;
}

// Zero is refused because a zero key means "not held by an open dataset". Drawing repeats until no
// entry already uses the key.
std::int32_t NewKey(const std::vector<DatasetHistoryEntry>& entries) {
  for (;;) {
    const std::int32_t key = NewIdentifier();
    if (key != 0 && std::none_of(entries.begin(), entries.end(), [key](const auto& e) { return e.key == key; })) {
      return key;
    }
  }
}

}  // namespace

// Database entries join folder and name with " / ". File entries rely on the folder's trailing
// '/'.
std::string DatasetHistoryEntry::Location() const { return inDatabase ? folder + " / " + name : folder + name; }

std::string EncodeHistoryWindowArea(const HistoryWindowArea& area) {
  std::string b(HistoryWindowArea::kSize, '\0');
  PutI16(b, 0, area.left);
  PutI16(b, 2, area.top);
  PutI16(b, 4, area.width);
  PutI16(b, 6, area.height);
  for (int c = 0; c < HistoryWindowArea::kColumns; ++c) PutI16(b, 8 + 2 * static_cast<std::size_t>(c), area.columns[c]);
  return b;
}

HistoryWindowArea DecodeHistoryWindowArea(std::string_view bytes) {
  // Shorter input is padded with zeros and longer input is cut, so decoding never reads past the
  // bytes. Negative sizes become 0, while left and top may stay negative.
  std::string b(bytes.substr(0, HistoryWindowArea::kSize));
  b.resize(HistoryWindowArea::kSize, '\0');
  const auto size = [](std::int16_t v) { return std::max<std::int16_t>(v, 0); };
  HistoryWindowArea area;
  area.left = GetI16(b, 0);
  area.top = GetI16(b, 2);
  area.width = size(GetI16(b, 4));
  area.height = size(GetI16(b, 6));
  for (int c = 0; c < HistoryWindowArea::kColumns; ++c) {
    area.columns[c] = size(GetI16(b, 8 + 2 * static_cast<std::size_t>(c)));
  }
  return area;
}

const DatasetHistoryEntry* DatasetHistory::At(int index) const {
  // Returns nullptr for any out-of-range index.
  return index >= 0 && index < Count() ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

std::string DatasetHistory::EncodeEntry(const DatasetHistoryEntry& e) {
  std::string r(kRecordSize, '\0');
  PutU8(r, rec::kUsed, 1);
  PutU16(r, rec::kFlags, e.flags);
  PutI32(r, rec::kId, e.id);
  // An entry with no type or storage is written as 0, which DecodeEntry reads back as empty.
  PutU8(r, rec::kType, e.type ? static_cast<std::uint8_t>(*e.type) : 0);
  PutU8(r, rec::kStorage, e.storage ? static_cast<std::uint8_t>(*e.storage) : 0);
  PutU8(r, rec::kDatabase, e.inDatabase ? 1 : 0);
  PutShortText(r, rec::kName, e.name, DatasetHistoryEntry::kNameMax);
  PutShortText(r, rec::kFolder, e.folder, DatasetHistoryEntry::kFolderMax);
  PutShortText(r, rec::kContents, e.contents, DatasetHistoryEntry::kContentsMax);
  PutF64(r, rec::kOpened, e.opened);
  PutF64(r, rec::kClosed, e.closed);
  PutU32(r, rec::kFileTime, e.fileTime);
  PutI32(r, rec::kFileSize, e.fileSize);
  PutI32(r, rec::kSaveCounter, e.saveCounter);
  // SPC records hold four texts and four counts, and MSA records hold two texts and the study
  // count. Other types leave the summary zero-filled.
  if (e.type == DatasetKind::Spc) {
    for (int i = 0; i < 4; ++i) {
      PutShortText(r, rec::kSummary + rec::kTextOffsets[i], e.texts[i], DatasetHistoryEntry::kSummaryTextMax);
      PutI32(r, rec::kSummary + rec::kCounts + 4 * static_cast<std::size_t>(i), e.counts[i]);
    }
  } else if (e.type == DatasetKind::Msa) {
    for (int i = 0; i < 2; ++i) {
      PutShortText(r, rec::kSummary + rec::kTextOffsets[i], e.texts[i], DatasetHistoryEntry::kSummaryTextMax);
    }
    PutU16(r, rec::kSummary + rec::kStudies, e.studies);
  }
  PutI16(r, rec::kRunNumber, e.runNumber);
  PutI16(r, rec::kBuildNumber, e.buildNumber);
  return r;
}

std::optional<DatasetHistoryEntry> DatasetHistory::DecodeEntry(std::string_view r, std::string* problem) {
  const auto fail = [problem](std::string why) -> std::optional<DatasetHistoryEntry> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  // The checks stop at the first failure, and fail records why in `problem` when it is given.
  if (r.size() != kRecordSize) return fail("size " + std::to_string(r.size()));
  if (GetU8(r, rec::kUsed) != 1) return fail("not used (" + std::to_string(GetU8(r, rec::kUsed)) + ")");
  DatasetHistoryEntry e;
  const std::uint8_t type = GetU8(r, rec::kType);
  e.type = DatasetKindOf(type);
  if (type != 0 && !e.type) return fail("data type " + std::to_string(type));
  const std::uint8_t storage = GetU8(r, rec::kStorage);
  e.storage = DatasetStorageOf(storage);
  if (storage != 0 && !e.storage) return fail("storage " + std::to_string(storage));
  const std::uint8_t database = GetU8(r, rec::kDatabase);
  if (database > 1) return fail("database mark " + std::to_string(database));
  e.inDatabase = database == 1;
  const auto text = [&](std::size_t off, std::size_t capacity, const char* what, std::string& out) {
    const std::size_t length = GetU8(r, off);
    // A length byte larger than the field's capacity marks a corrupt record. The lambda sets
    // `problem` itself, so the callers return nullopt directly instead of calling fail.
    if (length > capacity) {
      if (problem) *problem = std::string(what) + " length " + std::to_string(length);
      return false;
    }
    out = GetShortText(r, off, capacity);
    return true;
  };
  if (!text(rec::kName, DatasetHistoryEntry::kNameMax, "name", e.name) ||
      !text(rec::kFolder, DatasetHistoryEntry::kFolderMax, "folder", e.folder) ||
      !text(rec::kContents, DatasetHistoryEntry::kContentsMax, "contents", e.contents)) {
    return std::nullopt;
  }
  // key, found, foundSize and foundTime are not part of the record and keep their defaults.
  e.flags = GetU16(r, rec::kFlags);
  e.id = GetI32(r, rec::kId);
  e.opened = GetF64(r, rec::kOpened);
  e.closed = GetF64(r, rec::kClosed);
  if (!TimeInRange(e.opened) || !TimeInRange(e.closed)) return fail("time out of range");
  e.fileTime = GetU32(r, rec::kFileTime);
  e.fileSize = GetI32(r, rec::kFileSize);
  e.saveCounter = GetI32(r, rec::kSaveCounter);
  if (e.fileSize < 0) return fail("file size " + std::to_string(e.fileSize));
  if (e.saveCounter < 0) return fail("save counter " + std::to_string(e.saveCounter));
  const std::size_t textCount = e.type == DatasetKind::Spc ? 4 : e.type == DatasetKind::Msa ? 2 : 0;
  for (std::size_t i = 0; i < textCount; ++i) {
    if (!text(rec::kSummary + rec::kTextOffsets[i], DatasetHistoryEntry::kSummaryTextMax, "summary text", e.texts[i])) {
      return std::nullopt;
    }
  }
  if (e.type == DatasetKind::Spc) {
    for (std::size_t i = 0; i < 4; ++i) {
      e.counts[i] = GetI32(r, rec::kSummary + rec::kCounts + 4 * i);
      // Each count must lie within kMaxCounts. For example, a block count of 201 rejects the whole
      // record.
      if (e.counts[i] < 0 || e.counts[i] > kMaxCounts[i]) return fail("count " + std::to_string(e.counts[i]));
    }
  } else if (e.type == DatasetKind::Msa) {
    e.studies = GetU16(r, rec::kSummary + rec::kStudies);
  }
  e.runNumber = GetI16(r, rec::kRunNumber);
  e.buildNumber = GetI16(r, rec::kBuildNumber);
  return e;
}

void DatasetHistory::Load(const std::vector<std::string>& records) {
  m_entries.clear();
  // The cap counts kept entries, so bad records do not use up places. The log numbers records from
  // 1.
  for (std::size_t i = 0; i < records.size() && m_entries.size() < kMaxEntries; ++i) {
    std::string problem;
    if (std::optional<DatasetHistoryEntry> entry = DecodeEntry(records[i], &problem)) {
      m_entries.push_back(std::move(*entry));
    } else {
      Log().LogLine("Dataset history: record " + std::to_string(i + 1) + " skipped - " + problem);
    }
  }
}

std::vector<std::string> DatasetHistory::Records() const {
  std::vector<std::string> records;
  records.reserve(m_entries.size());
  for (const DatasetHistoryEntry& e : m_entries) records.push_back(EncodeEntry(e));
  return records;
}

void DatasetHistory::Assign(std::vector<DatasetHistoryEntry> entries) {
  m_entries = std::move(entries);
  // Entries beyond the cap are dropped from the end, that is, the oldest.
  if (m_entries.size() > kMaxEntries) m_entries.resize(kMaxEntries);
}

int DatasetHistory::Find(const TDatasetBasic& ds) const {
  const int n = Count();
  if (ds.historyKey != 0) {
    for (int i = 0; i < n; ++i) {
      if (m_entries[static_cast<std::size_t>(i)].key == ds.historyKey) return i;
    }
  }
  // An entry that another open dataset holds (a copy of the file with the same identifier, say)
  // stays with that dataset.
  const auto unheld = [&ds](const DatasetHistoryEntry& e) { return e.key == 0 || e.key == ds.historyKey; };
  if (ds.id != 0) {
    for (int i = 0; i < n; ++i) {
      const DatasetHistoryEntry& e = m_entries[static_cast<std::size_t>(i)];
      if (unheld(e) && e.id == ds.id) return i;
    }
  }
  // A dataset without a file name can only be matched by key or identifier.
  if (ds.fileName.empty()) return -1;
  std::string name;
  std::string folder;
  NameAndFolder(ds.fileName, name, folder);
  for (int i = 0; i < n; ++i) {
    const DatasetHistoryEntry& e = m_entries[static_cast<std::size_t>(i)];
    if (unheld(e) && e.name == name && e.folder == folder) return i;
  }
  return -1;
}

void DatasetHistory::Fill(DatasetHistoryEntry& e, const TDatasetBasic& ds) const {
  // kHasPassword only records whether a password exists.
  e.flags = static_cast<std::uint16_t>((ds.passwordHash != 0 ? DatasetHistoryEntry::kHasPassword : 0) |
                                       ((ds.accessFlags & 0x00000002u) != 0 ? DatasetHistoryEntry::kAccessFlag2 : 0));
  e.id = ds.id;
  e.type = ds.kind;
  e.storage = StorageOf(ds);
  e.inDatabase = ds.inDatabase;
  NameAndFolder(ds.fileName, e.name, e.folder);
  e.contents = Stored(ds.ContentsText(), DatasetHistoryEntry::kContentsMax);
  e.fileTime = 0;
  e.fileSize = 0;
  e.saveCounter = 0;
  // File facts are filled only for file datasets, and the dataset's own size and time are taken as
  // already found. The size is capped at the int32 maximum.
  if (!ds.inDatabase) {
    e.fileTime = DosFileTime(ds.fileTime);
    e.fileSize = static_cast<std::int32_t>(
        std::min<std::uint64_t>(ds.fileSize, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
    e.saveCounter = std::max(ds.saveCounter, 0);
    e.found = true;
    e.foundSize = static_cast<std::uint32_t>(e.fileSize);
    e.foundTime = e.fileTime;
  }
  e.texts = {};
  e.counts = {};
  e.studies = 0;
  // MSA datasets return here, so the SPC summary below never applies to them. Other dataset types
  // keep the zeroed texts and counts.
  if (const auto* msa = dynamic_cast<const TDatasetMSA*>(&ds)) {
    // MSA: the purpose, the reference books' summary and the number of studies.
    e.texts[0] = Stored(msa->purpose, DatasetHistoryEntry::kSummaryTextMax);
    e.texts[1] = Stored(msa->BooksSummary(), DatasetHistoryEntry::kSummaryTextMax);
    e.studies = static_cast<std::uint16_t>(std::clamp(msa->StudyCount(), 0, 65535));
    return;
  }
  const auto* spc = dynamic_cast<const TDatasetSPC*>(&ds);
  if (!spc) return;
  const std::string* texts[4] = {&spc->comment, &spc->department, &spc->detail, &spc->operation};
  std::int64_t samples = 0;
  std::int64_t points = 0;
  // Blocks are numbered from 1. The sums are 64-bit and clamped only at the end, for example 250
  // 000 samples become 200 000.
  for (int b = 1; b <= spc->BlockCount(); ++b) {
    const TSPCBlock* block = spc->Block(b);
    samples += block->SampleCount();
    for (const TSPCSample& sample : block->Samples()) points += sample.PointCount();
  }
  const std::int64_t counts[4] = {spc->ParameterCount(), spc->BlockCount(), samples, points};
  for (int i = 0; i < 4; ++i) {
    e.texts[i] = Stored(*texts[i], DatasetHistoryEntry::kSummaryTextMax);
    e.counts[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(counts[i], 0, kMaxCounts[i]));
  }
}

void DatasetHistory::AddOnOpen(TDatasetBasic& ds, TDateTime now, std::int16_t runNumber, std::int16_t buildNumber) {
  const int found = Find(ds);
  // A new entry goes to the front and the oldest is dropped past the cap. An existing one is
  // rotated to the front: with found = 3, [A, B, C, D] becomes [D, A, B, C], and the others keep
  // their order.
  if (found < 0) {
    m_entries.insert(m_entries.begin(), DatasetHistoryEntry{});
    if (m_entries.size() > kMaxEntries) m_entries.pop_back();
  } else if (found > 0) {
    std::rotate(m_entries.begin(), m_entries.begin() + found, m_entries.begin() + found + 1);
  }
  DatasetHistoryEntry& e = m_entries.front();
  Fill(e, ds);
  // A positive loadedAt takes the place of the current time.
  e.opened = ds.loadedAt > 0 ? ds.loadedAt : now;
  e.runNumber = runNumber;
  e.buildNumber = buildNumber;
  // The old key is cleared first so the entry's own previous key does not count as taken.
  e.key = 0;
  e.key = NewKey(m_entries);
  ds.historyKey = e.key;
}

void DatasetHistory::UpdateOnSave(TDatasetBasic& ds, TDateTime now, std::int16_t runNumber, std::int16_t buildNumber) {
  const int found = Find(ds);
  // A dataset without an entry of its own (a new one saved for the first time, perhaps under the
  // name of an earlier entry) enters the history as if it had been opened.
  if (found < 0 || (ds.historyKey == 0 && m_entries[static_cast<std::size_t>(found)].key == 0)) {
    AddOnOpen(ds, now, runNumber, buildNumber);
    return;
  }
  // Saving leaves the entry's position, opening time and run number unchanged. Only the contents
  // and the build number are renewed.
  DatasetHistoryEntry& e = m_entries[static_cast<std::size_t>(found)];
  Fill(e, ds);
  e.buildNumber = buildNumber;
}

void DatasetHistory::MarkClosed(TDatasetBasic& ds, TDateTime now) {
  const int found = Find(ds);
  if (found >= 0) {
    DatasetHistoryEntry& e = m_entries[static_cast<std::size_t>(found)];
    e.closed = now;
    // Clearing both keys frees the entry, so a later Find for any dataset may match it by
    // identifier or name.
    e.key = 0;
  }
  ds.historyKey = 0;
}

bool DatasetHistory::Tidy(std::int32_t runNumber) {
  // Only positive multiples of 5 do the work. For example, run 10 tidies and run 12 returns false
  // at once.
  if (runNumber <= 0 || runNumber % 5 != 0) return false;
  for (int i = 0; i < Count(); ++i) {
    if (m_entries[static_cast<std::size_t>(i)].IsFile()) CheckFile(i);
  }
  std::vector<DatasetHistoryEntry> kept;
  kept.reserve(m_entries.size());
  for (DatasetHistoryEntry& e : m_entries) {
    // Keeping the first occurrence leaves the newest of any repeated file entries. Database
    // entries are never dropped here.
    const bool repeats = !e.inDatabase && std::any_of(kept.begin(), kept.end(), [&e](const DatasetHistoryEntry& k) {
                           return !k.inDatabase && k.id == e.id && k.name == e.name;
                         });
    if (!repeats) kept.push_back(std::move(e));
  }
  m_entries = std::move(kept);
  return true;
}

bool DatasetHistory::CheckFile(int index) {
  if (index < 0 || index >= Count()) return false;
  DatasetHistoryEntry& e = m_entries[static_cast<std::size_t>(index)];
  // The found facts are reset first, so a failed check leaves the entry marked as not found.
  e.found = false;
  e.foundSize = 0;
  e.foundTime = 0;
  if (!e.IsFile()) return false;
  std::uint64_t size = 0;
  TDateTime time = 0;
  if (!FileFacts(e.Location(), size, time)) return false;
  e.found = true;
  e.foundSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
  e.foundTime = DosFileTime(time);
  return true;
}

void DatasetHistory::RemoveEntry(int index) {
  if (index >= 0 && index < Count()) m_entries.erase(m_entries.begin() + index);
}

std::string AgoText(TDateTime time, TDateTime now) {
  // Example: 1.5 hours is 0.0625 days, which is 5400 seconds and gives the hour form with 1. 400
  // days give 13 in the month form. 750 days give 25 months, which is over 24, so the year form
  // with 750 / 360 = 2 is used.
  double days = now - time;
  if (!(days > 0)) days = 0;  // a time in the future (or no time at all) counts as now
  days = std::min(days, 1e7);
  // Rounding to whole milliseconds before flooring to seconds keeps small floating-point errors
  // from losing a second.
  const auto s = static_cast<std::int64_t>(std::floor(std::round(days * 86400000.0) / 1000.0));
  std::string text;
  if (s < 60) {
    text = PluralRu(s, " секунд", "а", "ы", "");
  } else if (s < 3600) {
    text = PluralRu(s / 60, " минут", "а", "ы", "");
  } else if (s < 86400) {
    text = PluralRu(s / 3600, " час", "", "а", "ов");
  } else {
    const std::int64_t d = s / 86400;
    if (d <= 60) {
      text = PluralRu(d, " ", "день", "дня", "дней");
    } else if (d / 30 > 24) {
      text = PluralRu(d / 360, " ", "год", "года", "лет");
    } else {
      text = PluralRu(d / 30, " месяц", "", "а", "ев");
    }
  }
  return text + " назад";
}

std::uint32_t DosFileTime(TDateTime local) {
  if (!std::isfinite(local)) return 0;
  const CalendarDate d = DecodeDate(local);
  const ClockTime t = DecodeTime(local);
  // Years before 1980 cannot be packed, and 0 is the value FromDosFileTime treats as having no
  // time.
  if (d.year < 1980) return 0;
  // Later years saturate to the largest packed value instead of wrapping.
  if (d.year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  return (static_cast<std::uint32_t>(d.year - 1980) << 25) | (static_cast<std::uint32_t>(d.month) << 21) |
         (static_cast<std::uint32_t>(d.day) << 16) | (static_cast<std::uint32_t>(t.hour) << 11) |
         (static_cast<std::uint32_t>(t.minute) << 5) | static_cast<std::uint32_t>(t.second / 2);
}

std::optional<TDateTime> FromDosFileTime(std::uint32_t packed) {
  if (packed == 0) return std::nullopt;
  const int year = 1980 + static_cast<int>(packed >> 25);
  const int month = static_cast<int>((packed >> 21) & 15);
  const int day = static_cast<int>((packed >> 16) & 31);
  const int hour = static_cast<int>((packed >> 11) & 31);
  const int minute = static_cast<int>((packed >> 5) & 63);
  const int second = static_cast<int>(packed & 31) * 2;
  // Fields that EncodeDate or EncodeTime cannot turn into a time make the whole result empty.
  const std::optional<TDateTime> date = EncodeDate(year, month, day);
  const std::optional<TDateTime> time = EncodeTime(hour, minute, second);
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

std::string DosFileTimeText(std::uint32_t packed) {
  const std::optional<TDateTime> t = FromDosFileTime(packed);
  // Returns an empty string when the packed value gives no time.
  return t ? DateTimeText(*t) : std::string();
}

}  // namespace mv
