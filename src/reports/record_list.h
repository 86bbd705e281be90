#pragma once
// A dataset's list of report kinds or attestation kinds: records with an identifier, kept in
// file order, those that could not be read kept in their place but never found or offered.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mv {

// The smallest identifier to give a new record: the largest + 1 (1 for none), or, when the
// largest is 65535, the smallest unused identifier from 1 (0 when all are taken).
std::uint16_t NextRecordId(std::span<const std::uint16_t> used);

// Both kinds of record begin alike: a 4-byte signature, the version byte, the 16-bit identifier
// and the data kind. Gives the identifier of any record long enough to hold one; true when the
// record is one this program reads (its size, signature and version, a data kind of 1 or 2).
bool ReadRecordHead(std::string_view bytes, std::string_view signature, std::size_t size, std::uint8_t version,
                    std::uint16_t& id);

// Record has `id` (std::uint16_t) and `readable`.
template <class Record, std::size_t Capacity>
class RecordList {
 public:
  static constexpr std::size_t kMaxCount = Capacity;

  std::vector<Record> items;
  bool changed = false;

  int Count() const { return static_cast<int>(items.size()); }
  // 1-based position of the readable record with this identifier, 0 when none (or id <= 0).
  int Find(std::int64_t id) const {
    if (id <= 0) return 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].readable && items[i].id == id) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  // Appends `record` with a new identifier (or its own with keepId); the position, or 0 at the
  // limit.
  int Add(Record record, bool keepId = false) {
    if (items.size() >= kMaxCount) return 0;
    if (!keepId) record.id = NewId();
    items.push_back(std::move(record));
    changed = true;
    return Count();
  }
  // Removes the record at a 1-based position; the following ones move up.
  void Delete(int position) {
    if (position < 1 || position > Count()) return;
    items.erase(items.begin() + (position - 1));
    changed = true;
  }
  // Unreadable records keep their identifiers taken.
  std::uint16_t NewId() const {
    std::vector<std::uint16_t> used;
    used.reserve(items.size());
    for (const Record& r : items) used.push_back(r.id);
    return NextRecordId(used);
  }
  int UnreadableCount() const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const Record& r) { return !r.readable; }));
  }
};

}  // namespace mv
