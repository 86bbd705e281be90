/*
 * Filters and sorts the list of MSA studies for display, and converts the filter and sort settings
 * to and from their fixed-size byte blocks. PrepareStudyList drives the flow. StudyFilter::Applies
 * decides whether filtering runs, Tests picks the conditions that take part, and TestCondition
 * checks each one against a study's FieldText. The per-condition and whole-filter passed/failed
 * counters and the duration are written back into the filter, and SortKey then builds the keys for
 * a stable sort. The caption, summary and log texts read those counters afterwards, so they
 * describe the most recent PrepareStudyList call.
 */
#include "msa/study_list.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "core/byte_order.h"
#include "core/cp1251.h"
#include "core/numbers.h"
#include "core/short_text.h"
#include "core/text.h"
#include "msa/msa_inspection.h"
#include "msa/msa_tables.h"

namespace mv {
namespace {

namespace flt {
// Byte offsets in the 677-byte filter block: a flag byte, an 8-byte changedAt at 1, two count
// bytes at 9 and 10, then ten 64-byte condition slots starting at 11 (11 + 640 = 651, where
// kPassed begins).
inline constexpr std::size_t kActive = 0, kChangedAt = 1, kCount = 9, kActiveCount = 10, kConditions = 11;
// After the conditions come two 16-bit totals, a 32-bit duration at 655 and 18 reserved bytes
// ending exactly at 677.
inline constexpr std::size_t kPassed = 651, kFailed = 653, kDuration = 655, kReserved = 659;
// Ties the offsets to the record sizes, so widening any field without shifting the offsets after
// it fails to compile.
static_assert(kConditions + 10 * FilterCondition::kSize == kPassed && kReserved + 18 == StudyFilter::kSize);
}  // namespace flt
namespace cnd {
// Offsets inside one 64-byte condition: five single bytes, then the value text from 5, which takes
// 41 bytes up to kInt.
inline constexpr std::size_t kActive = 0, kField = 1, kCondition = 2, kIsText = 3, kCase = 4, kValue = 5;
inline constexpr std::size_t kInt = 46, kPassed = 50, kFailed = 52, kReserved = 54;
static_assert(kValue + 41 == kInt && kReserved + 10 == FilterCondition::kSize);
}  // namespace cnd
namespace srt {
// Sort block layout: a count byte, then two 7-byte key slots from offset 1 (choice, flags, 5
// reserved bytes), so the slots end at 15 where the active and reverse bytes sit, followed by 8
// reserved bytes up to 25.
inline constexpr std::size_t kCount = 0, kKey1 = 1, kKeySize = 7, kActive = 15, kReverse = 16, kReserved = 17;
static_assert(kKey1 + 2 * kKeySize == kActive && kReserved + 8 == StudySort::kSize);
}  // namespace srt

// Bytes for comparing by character codes.
std::string Codes(std::string_view utf8, bool caseSensitive) {
  // Without case sensitivity the text is upper-cased before conversion, so "abc" and "ABC" become
  // the same bytes and compare equal.
  return Utf8ToCp1251(caseSensitive ? std::string(utf8) : UpperCase(utf8));
}

// A field counts as part of the catalogue exactly when it has a non-empty title.
bool InCatalogue(int field) { return !StudyFieldTitle(field).empty(); }

int Percent(int part, int total) {
  if (total <= 0) return 0;  // nothing to hide: no division by zero
  // Rounds to the nearest whole percent: 1 of 3 gives 33 and 2 of 3 gives 67.
  return static_cast<int>(std::lround(100.0 * part / total));
}

}  // namespace

bool StudyFilter::Tests(int i) const {
  // The index is not range-checked; callers pass 0..UsedConditions()-1, which is always within the
  // 10 slots.
  const FilterCondition& c = conditions[static_cast<std::size_t>(i)];
  return c.active != 0 && InCatalogue(c.field);
}

bool StudyFilter::Applies() const {
  // Only the stored value 1 switches the filter on; any other byte, including other nonzero ones,
  // leaves it off.
  if (active != 1) return false;
  for (int i = 0; i < UsedConditions(); ++i) {
    if (Tests(i)) return true;
  }
  return false;
}

void StudyFilter::RecountActive() {
  int n = 0;
  // Counts active flags only, whether or not the field is in the catalogue, so activeCount can
  // exceed the number of conditions that Tests accepts.
  for (int i = 0; i < UsedConditions(); ++i) n += conditions[static_cast<std::size_t>(i)].active != 0 ? 1 : 0;
  activeCount = static_cast<std::uint8_t>(n);
}

std::string EncodeStudyFilter(const StudyFilter& f) {
  // All ten condition slots are written, including those past conditionCount, so unused slots
  // survive a decode/encode round trip.
  std::string b(StudyFilter::kSize, '\0');
  PutU8(b, flt::kActive, f.active);
  PutF64(b, flt::kChangedAt, f.changedAt);
  PutU8(b, flt::kCount, f.conditionCount);
  PutU8(b, flt::kActiveCount, f.activeCount);
  for (std::size_t i = 0; i < 10; ++i) {
    const FilterCondition& c = f.conditions[i];
    const std::size_t o = flt::kConditions + i * FilterCondition::kSize;
    PutU8(b, o + cnd::kActive, c.active);
    PutU8(b, o + cnd::kField, c.field);
    PutU8(b, o + cnd::kCondition, c.condition);
    PutU8(b, o + cnd::kIsText, c.isText);
    PutU8(b, o + cnd::kCase, c.caseSensitive);
    PutShortText(b, o + cnd::kValue, c.value, FilterCondition::kValueMax);
    PutI32(b, o + cnd::kInt, c.intValue);
    PutU16(b, o + cnd::kPassed, c.passed);
    PutU16(b, o + cnd::kFailed, c.failed);
    std::memcpy(b.data() + o + cnd::kReserved, c.reserved.data(), c.reserved.size());
  }
  PutU16(b, flt::kPassed, f.passed);
  PutU16(b, flt::kFailed, f.failed);
  PutU32(b, flt::kDuration, f.duration);
  std::memcpy(b.data() + flt::kReserved, f.reserved.data(), f.reserved.size());
  return b;
}

StudyFilter DecodeStudyFilter(std::string_view b) {
  StudyFilter f;
  // Input shorter than the block gives a default filter instead of a partial read; bytes past 677
  // are ignored.
  if (b.size() < StudyFilter::kSize) return f;
  f.active = GetU8(b, flt::kActive);
  f.changedAt = GetF64(b, flt::kChangedAt);
  f.conditionCount = GetU8(b, flt::kCount);
  f.activeCount = GetU8(b, flt::kActiveCount);
  for (std::size_t i = 0; i < 10; ++i) {
    FilterCondition& c = f.conditions[i];
    const std::size_t o = flt::kConditions + i * FilterCondition::kSize;
    c.active = GetU8(b, o + cnd::kActive);
    c.field = GetU8(b, o + cnd::kField);
    c.condition = GetU8(b, o + cnd::kCondition);
    c.isText = GetU8(b, o + cnd::kIsText);
    c.caseSensitive = GetU8(b, o + cnd::kCase);
    c.value = GetShortText(b, o + cnd::kValue, FilterCondition::kValueMax);
    c.intValue = GetI32(b, o + cnd::kInt);
    c.passed = GetU16(b, o + cnd::kPassed);
    c.failed = GetU16(b, o + cnd::kFailed);
    std::memcpy(c.reserved.data(), b.data() + o + cnd::kReserved, c.reserved.size());
  }
  f.passed = GetU16(b, flt::kPassed);
  f.failed = GetU16(b, flt::kFailed);
  f.duration = GetU32(b, flt::kDuration);
  std::memcpy(f.reserved.data(), b.data() + flt::kReserved, f.reserved.size());
  return f;
}

std::string EncodeStudySort(const StudySort& s) {
  std::string b(StudySort::kSize, '\0');
  PutU8(b, srt::kCount, s.keyCount);
  // Both key slots are written whatever keyCount says; keyCount is stored as it stands and is not
  // derived from the choices.
  for (std::size_t k = 0; k < 2; ++k) {
    const std::size_t o = srt::kKey1 + k * srt::kKeySize;
    PutU8(b, o, s.choice[k]);
    PutU8(b, o + 1, s.keyFlags[k]);
    std::memcpy(b.data() + o + 2, s.keyReserved[k].data(), 5);
  }
  PutU8(b, srt::kActive, s.active);
  PutU8(b, srt::kReverse, s.reverse);
  std::memcpy(b.data() + srt::kReserved, s.reserved.data(), s.reserved.size());
  return b;
}

StudySort DecodeStudySort(std::string_view b) {
  StudySort s;
  // As with the filter, short input gives the default sort (first key choice 1, inactive).
  if (b.size() < StudySort::kSize) return s;
  s.keyCount = GetU8(b, srt::kCount);
  for (std::size_t k = 0; k < 2; ++k) {
    const std::size_t o = srt::kKey1 + k * srt::kKeySize;
    s.choice[k] = GetU8(b, o);
    s.keyFlags[k] = GetU8(b, o + 1);
    std::memcpy(s.keyReserved[k].data(), b.data() + o + 2, 5);
  }
  s.active = GetU8(b, srt::kActive);
  s.reverse = GetU8(b, srt::kReverse);
  std::memcpy(s.reserved.data(), b.data() + srt::kReserved, s.reserved.size());
  return s;
}

int SortChoiceField(int choice) {
  static constexpr int kFields[] = {5, 2, 10, 6, 11, 13, 21, 32, 41, 51};
  // Choice n maps to kFields[n-1]: choice 3 gives field 10, while 0 or 11 give 0, which means no
  // key.
  return choice >= 1 && choice <= 10 ? kFields[choice - 1] : 0;
}

std::string SortChoiceTitle(int choice) {
  const int field = SortChoiceField(choice);
  return field == 0 ? "<без сортировки>" : StudyFieldTitle(field);
}

const std::vector<int>& FilterableFields() {
  static const std::vector<int> kFields{5,  6,  10, 2,  3,  7,  8,  9,  12, 13, 21, 22, 23, 24, 25, 32,
                                        33, 34, 41, 42, 43, 44, 45, 46, 47, 51, 52, 53, 54, 55, 56};
  return kFields;
}

// Only fields 1, 4 and 11 are compared as integers; every other field is compared as text.
bool IsNumberField(int field) { return field == 1 || field == 4 || field == 11; }

std::string ConditionName(int condition) {
  static const char* const kNames[] = {"Равно",   "Не равно",     "Больше",       "Больше или равно", "Меньше",
                                       "Меньше или равно", "В интервале", "Содержит", "Не содержит",
                                       "Начинается с", "Не начинается с", "Пустое", "Непустое"};
  return condition >= 1 && condition <= 13 ? kNames[condition - 1] : "";
}

bool TestCondition(const FilterCondition& c, const TMSAInspection& study) {
  const std::string text = study.FieldText(c.field);
  if (IsNumberField(c.field)) {
    // Text that is not an integer counts as 0, so "Пустое" (12) on a number field holds for both
    // an empty field and a literal 0.
    const auto parsed = ParseInteger(text, INT64_MIN, INT64_MAX);
    const std::int64_t x = parsed ? *parsed : 0;
    const std::int64_t a = c.intValue;
    switch (c.condition) {
      case 1: return x == a;
      case 2: return x != a;
      case 3: return x > a;
      case 4: return x >= a;
      case 5: return x < a;
      case 6: return x <= a;
      case 12: return x == 0;
      case 13: return x != 0;
      // Text-only conditions (8..11) on a number field land here and pass every study.
      default: return true;
    }
  }
  const bool cs = c.caseSensitive != 0;
  const std::string f = Codes(text, cs);
  const std::string v = Codes(c.value, cs);
  switch (c.condition) {
    case 1: return f == v;
    case 2: return f != v;
    // Ordering compares byte strings, so numbers held in text fields order by their characters:
    // "10" comes before "9".
    case 3: return f > v;
    case 4: return f >= v;
    case 5: return f < v;
    case 6: return f <= v;
    case 8: return f.find(v) != std::string::npos;
    case 9: return f.find(v) == std::string::npos;
    // If the field is shorter than the value, compare returns nonzero: "AB" does not start with
    // "ABC". An empty value makes every field match.
    case 10: return f.compare(0, v.size(), v) == 0;
    case 11: return f.compare(0, v.size(), v) != 0;
    case 12: return f.empty();
    case 13: return !f.empty();
    default: return true;  // a condition this version does not know lets every study pass
  }
}

// Joins up to two field texts with " / " and upper-cases each unless that key's flag is
// kCaseSensitive: "abc" and "x1" give "ABC / X1", which is then converted to Windows-1251 bytes.
std::string SortKey(const StudySort& s, const TMSAInspection& study) {
  bool first = true;
  std::string out;
  for (std::size_t k = 0; k < 2; ++k) {
    const int field = SortChoiceField(s.choice[k]);
    // A slot whose choice maps to no field is skipped, so the separator appears only between two
    // keys that are present.
    if (field == 0) continue;
    if (!first) out += " / ";
    first = false;
    const std::string text = study.FieldText(field);
    out += s.keyFlags[k] == StudySort::kCaseSensitive ? text : UpperCase(text);
  }
  return Utf8ToCp1251(out);
}

// Studies are indexed from 0, while positions are 1-based. Every pointer is dereferenced, and the
// filter's counters, duration and each study's filteredOut flag are changed.
PreparedList PrepareStudyList(std::vector<TMSAInspection*> studies, StudyFilter& filter, const StudySort& sort) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  PreparedList out;
  out.total = static_cast<int>(studies.size());
  out.filtered = filter.Applies();
  std::int64_t filterMs = 0, sortMs = 0;
  if (out.filtered) {
    const auto t0 = Clock::now();
    // Counters are reset on every run, so they count only this call's studies.
    filter.passed = filter.failed = 0;
    for (auto& c : filter.conditions) c.passed = c.failed = 0;
    for (int p = 0; p < out.total; ++p) {
      TMSAInspection& st = *studies[static_cast<std::size_t>(p)];
      bool shown = true;
      // Conditions are ANDed, and the loop stops at the first failure. A later condition's
      // passed/failed counters therefore count only the studies that reached it.
      for (int i = 0; i < filter.UsedConditions() && shown; ++i) {
        if (!filter.Tests(i)) continue;
        FilterCondition& c = filter.conditions[static_cast<std::size_t>(i)];
        shown = TestCondition(c, st);
        ++(shown ? c.passed : c.failed);
      }
      ++(shown ? filter.passed : filter.failed);
      // Every study's flag is written, so one hidden by an earlier run becomes visible again if it
      // now passes.
      st.filteredOut = !shown;
      if (shown) out.positions.push_back(p + 1);
    }
    filterMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    filter.duration = static_cast<std::uint32_t>(filterMs);
  } else {
    // With no applicable filter, the flags are cleared but the filter's counters and duration keep
    // their values from the last filtering.
    for (int p = 0; p < out.total; ++p) {
      studies[static_cast<std::size_t>(p)]->filteredOut = false;
      out.positions.push_back(p + 1);
    }
  }
  // Zero or one shown study is never sorted, and sorted stays false then.
  if (sort.Applies() && out.positions.size() > 1) {
    const auto t0 = Clock::now();
    std::vector<std::pair<std::string, int>> keyed;
    keyed.reserve(out.positions.size());
    // Each key is built once per study rather than on every comparison.
    for (int p : out.positions) keyed.emplace_back(SortKey(sort, *studies[static_cast<std::size_t>(p - 1)]), p);
    // The stable sort keeps dataset order among equal keys. The later reversal also reverses those
    // ties, so equal keys then appear in reverse dataset order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) out.positions[i] = keyed[i].second;
    if (sort.reverse) std::reverse(out.positions.begin(), out.positions.end());
    out.sorted = true;
    sortMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  }
  const auto totalMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // A log line is produced only when the whole preparation took over a second; otherwise logLine
  // stays empty.
  if (totalMs > 1000) {
    out.logLine = "Long Insp.List preparation - " + std::to_string(totalMs) + "ms, " +
                  std::to_string(out.positions.size()) + "/" + std::to_string(out.total) + " items";
    if (out.filtered) out.logLine += "; filtering -  " + std::to_string(filterMs) + "ms,  " + DescribeFilter(filter);
    if (out.sorted) out.logLine += "; sorting - " + std::to_string(sortMs) + "ms, " + DescribeSort(sort);
  }
  return out;
}

std::string StudyListCaption(const PreparedList& list) {
  const int shown = static_cast<int>(list.positions.size());
  std::string s = "Проведенные обследования измерительных систем  (" + std::to_string(shown);
  if (list.filtered) {
    // Shows the percentage hidden: a total of 3 with 2 shown gives "2 из 3;  33% отфильтровано".
    s += " из " + std::to_string(list.total) + ";  " + std::to_string(Percent(list.total - shown, list.total)) +
         "% отфильтровано";
  }
  if (list.sorted) s += ";  отсортировано";
  return s + "):  ";
}

bool CaptionAlarming(const PreparedList& list) {
  return list.filtered && list.total > 0 && list.positions.empty();
}

std::string FilterSummaryLine(const StudyFilter& f) {
  if (f.UsedConditions() == 0) return "Добавьте условия фильтра";
  bool anyActive = false;
  for (int i = 0; i < f.UsedConditions(); ++i) anyActive = anyActive || f.conditions[static_cast<std::size_t>(i)].active;
  if (!anyActive) return "Нет активных условий фильтра";
  std::string z;
  // passed is checked first, so a filter with no counts at all (both 0) reports that everything is
  // filtered out.
  if (f.passed == 0) {
    z = "отфильтровывается все";
  } else if (f.failed == 0) {
    z = "не отфильтровывается ничего";
  } else {
    // For example, 3 passed and 1 failed gives Percent(1, 4) = 25, shown as "25%
    // отфильтровывается".
    z = std::to_string(Percent(f.failed, f.passed + f.failed)) + "% отфильтровывается";
  }
  return "К-во обследований, проходящих через все условия (да/нет):  " + std::to_string(f.passed) + " / " +
         std::to_string(f.failed) + "  (" + z + ")";
}

std::string DescribeFilter(const StudyFilter& f) {
  std::string s = "cond=" + std::to_string(f.UsedConditions()) + ", active=" + std::to_string(f.activeCount);
  for (int i = 0; i < f.UsedConditions(); ++i) {
    const FilterCondition& c = f.conditions[static_cast<std::size_t>(i)];
    // Only conditions that take part are listed, although cond= counts every used slot.
    if (!f.Tests(i)) continue;
    s += ", [" + std::to_string(c.field) + " " + std::to_string(c.condition) + " " + Quoted(c.value) +
         (c.caseSensitive ? " cs" : "") + "]";
  }
  return s + ", passed=" + std::to_string(f.passed) + ", failed=" + std::to_string(f.failed);
}

std::string DescribeSort(const StudySort& s) {
  std::string out = "keys=";
  for (std::size_t k = 0; k < 2; ++k) {
    if (k > 0) out += ",";
    out += std::to_string(SortChoiceField(s.choice[k]));
    if (s.keyFlags[k] == StudySort::kCaseSensitive) out += "cs";
  }
  return out + (s.reverse ? ", reverse" : "");
}

std::string CheckCondition(int field, int condition, std::string_view value) {
  const bool number = IsNumberField(field);
  // Conditions 1..6, 12 and 13 fit any field, while 8..11 fit only text fields. Condition 7 and
  // any unknown number are rejected here.
  const bool applies = condition == 12 || condition == 13 || (condition >= 1 && condition <= 6) ||
                       (!number && condition >= 8 && condition <= 11);
  if (!applies) return "Данный тип условия неприменим к выбранному свойству";
  // The empty and non-empty tests need no value, so the value is not checked for them.
  if (condition == 12 || condition == 13) return {};
  const std::string_view v = Trim(value);
  if (v.empty()) return "Не указано значение для проверки условия";
  // The number must fit in 32 bits, the width of intValue, although TestCondition compares in 64
  // bits.
  if (number && !ParseInteger(v, INT32_MIN, INT32_MAX)) return "Указанное значение не является целым числом";
  return {};
}

std::string HiddenStudyText(const std::string& name) {
  return "Измененное обследование " + Quoted(name) + " отфильтровано " + "и не будет показано в списке." + "\r\n\r\n" +
         "Чтобы увидеть это обследование, отключите или измените фильтр";
}

}  // namespace mv
