#include "analysis/value_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace mv {

bool TValueList::Allocate(std::int64_t n) {
  m_values.clear();
  m_values.shrink_to_fit();
  m_runs.clear();
  m_capacity = 0;
  m_sorted = false;
  m_hasRuns = false;
  if (n <= 0 || n > std::numeric_limits<std::uint32_t>::max()) return false;
  try {
    m_values.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  m_capacity = static_cast<std::uint32_t>(n);
  return true;
}

namespace {

// Below this many values a comparison sort is as quick as the radix passes.
constexpr std::size_t kRadixFrom = 4096;

// The bits of a double as an unsigned key in the same order: negative numbers have every bit
// flipped, the others only the sign bit.
std::uint64_t KeyOf(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return (bits & 0x8000000000000000ULL) ? ~bits : bits | 0x8000000000000000ULL;
}
double ValueOf(std::uint64_t key) {
  return std::bit_cast<double>((key & 0x8000000000000000ULL) ? key & ~0x8000000000000000ULL : ~key);
}

// Ascending in time linear in the count: least-significant-digit radix sort on the keys, one
// byte per pass, skipping the bytes that all keys share (the leading bytes of values of one
// magnitude). False when the working memory cannot be had.
bool RadixSort(std::vector<double>& values) {
  std::vector<std::uint64_t> keys, other;
  try {
    keys.resize(values.size());
    other.resize(values.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    keys[i] = KeyOf(values[i]);
    for (std::size_t d = 0; d < 8; ++d) ++counts[d][(keys[i] >> (8 * d)) & 0xFF];
  }
  for (std::size_t d = 0; d < 8; ++d) {
    auto& count = counts[d];
    if (std::find(count.begin(), count.end(), values.size()) != count.end()) continue;  // one byte value
    std::size_t start = 0;
    for (std::size_t& c : count) {
      const std::size_t n = c;
      c = start;
      start += n;
    }
    for (const std::uint64_t k : keys) other[count[(k >> (8 * d)) & 0xFF]++] = k;
    keys.swap(other);
  }
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = ValueOf(keys[i]);
  return true;
}

// Measurements to a fixed number of decimals repeat few values: each value's key is tallied
// in a small open-addressing table, the distinct keys sorted, and the values written out in
// their order, in time linear in the count with one pass over the values and one write. The
// result is the radix sort's, bit for bit (both order the same keys). False, with the values
// untouched, when more than kCountedKeys distinct values appear.
constexpr std::size_t kCountedKeys = 4096;

bool CountingSort(std::vector<double>& values, std::vector<TValueList::Run>& runs, bool& hasRuns) {
  constexpr std::size_t kSlots = 2 * kCountedKeys;  // a power of two, at most half full
  constexpr int kSlotBits = std::countr_zero(kSlots);
  std::vector<std::uint64_t> keys;
  std::vector<std::uint32_t> counts;  // 0: an empty slot
  try {
    keys.resize(kSlots);
    counts.resize(kSlots);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::size_t distinct = 0;
  for (const double x : values) {
    const std::uint64_t key = KeyOf(x);
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - kSlotBits));
    while (counts[slot] != 0 && keys[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (counts[slot] == 0) {
      if (++distinct > kCountedKeys) return false;
      keys[slot] = key;
    }
    ++counts[slot];  // the list holds at most 2^32 - 1 values
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> tally;
  tally.reserve(distinct);
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (counts[i] != 0) tally.emplace_back(keys[i], counts[i]);
  }
  std::sort(tally.begin(), tally.end());
  auto out = values.begin();
  for (const auto& [key, count] : tally) out = std::fill_n(out, count, ValueOf(key));
  // The runs from the tally: keys of equal values (the two zeros) join, a NaN stands alone.
  hasRuns = false;
  try {
    runs.clear();
    runs.reserve(tally.size());
    std::uint32_t end = 0;
    for (const auto& [key, count] : tally) {
      const double x = ValueOf(key);
      if (std::isnan(x)) {
        for (std::uint32_t i = 0; i < count; ++i) runs.push_back({x, ++end});
        continue;
      }
      end += count;
      if (!runs.empty() && runs.back().value == x) {
        runs.back() = {x, end};  // a run's value is its last one
      } else {
        runs.push_back({x, end});
      }
    }
    hasRuns = true;
  } catch (const std::bad_alloc&) {
    runs.clear();  // Runs() scans the list instead
  }
  return true;
}

}  // namespace

std::span<const double> TValueList::Sorted() {
  if (!m_sorted) {
    m_hasRuns = false;
    if (m_values.size() < kRadixFrom || (!CountingSort(m_values, m_runs, m_hasRuns) && !RadixSort(m_values))) {
      std::sort(m_values.begin(), m_values.end());
    }
    m_sorted = true;
  }
  return m_values;
}

std::span<const TValueList::Run> TValueList::Runs() {
  const std::span<const double> x = Sorted();
  if (!m_hasRuns) {
    m_runs.clear();
    try {
      for (std::size_t i = 0; i < x.size(); ++i) {
        // A run ends before the first value that differs (a NaN differs from everything).
        if (i + 1 < x.size() && x[i + 1] == x[i]) continue;
        m_runs.push_back({x[i], static_cast<std::uint32_t>(i + 1)});
      }
    } catch (const std::bad_alloc&) {
      m_runs.clear();
      return {};
    }
    m_hasRuns = true;
  }
  return m_runs;
}

}  // namespace mv
