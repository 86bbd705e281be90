/*
 * Reads and writes attestation-kind records and their conditions, and builds the texts that the
 * editors and reports show. DecodeAttestKind keeps each record's bytes in raw and parses its
 * fields from them. EncodeAttestKind starts from those kept bytes and overwrites only the fields
 * that differ from what the bytes decode to, so reserved bytes survive a round trip.
 * ReadAttestKinds cuts the dataset's setting area into fixed-size records, and WriteAttestKinds
 * joins them back. Conditions store 1-based numbers into the characteristic and chart-set tables,
 * and the Find functions resolve those numbers.
 */
#include "reports/attest_kinds.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "analysis/param_columns.h"
#include "core/byte_order.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_text.h"
#include "reports/report_kinds.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

namespace off {
// Byte offsets of the record's fields. Conditions begin at kConditions, one every
// TAttestCondition::kSize bytes, so slot i starts at 171 + 27·i.
constexpr std::size_t kVersion = 4;
constexpr std::size_t kId = 5;
constexpr std::size_t kDataKind = 7;
constexpr std::size_t kName = 8;
constexpr std::size_t kNote = 89;
constexpr std::size_t kCount = 170;
constexpr std::size_t kConditions = 171;
}  // namespace off

constexpr std::string_view kSignature = "ATTK";

// Entry n must sit at index n-1, because FindAttestCharacteristic indexes by number minus one. The
// last two values are a norm's allowed range, which ValidateConditionNorm checks against.
constexpr TAttestCharacteristic kCharacteristics[kAttestCharacteristicCount] = {
    {1, "Cp", "Индекс Cp", "не менее", ">=", "", 0.3, 100},
    {2, "Cpk", "Индекс Cpk", "не менее", ">=", "", 0.3, 100},
    {3, "Pp", "Индекс Pp", "не менее", ">=", "", 0.3, 100},
    {4, "Ppk", "Индекс Ppk", "не менее", ">=", "", 0.3, 100},
    {5, "Q", "Оценка УН", "не более", "<=", "PPM", 0.001, 500000},
};

// Entry n sits at index n-1, as FindAttestChartSet requires. An unused third chart slot is
// nullopt, and EvaluateStability skips it when it collects the kinds to check.
constexpr TAttestChartSet kChartSets[kAttestChartSetCount] = {
    {1, "карты X и R", "картам X и R", "X-R charts", {ChartKind::Mean, ChartKind::Range, std::nullopt}, "X-R"},
    {2, "карты X и S", "картам X и S", "X-S charts", {ChartKind::Mean, ChartKind::StdDev, std::nullopt}, "X-S"},
    {3, "карты X, R и S", "картам X, R и S", "X,R and S charts", {ChartKind::Mean, ChartKind::Range, ChartKind::StdDev}, "X-R-S"},
    {4, "карты x, MR", "картам x, MR", "x-MR charts", {ChartKind::Individuals, ChartKind::MovingRange, std::nullopt}, "x-MR"},
};

// Replaces exactly kSize bytes at `at`, so the record keeps its length of 1571 bytes.
void PutCondition(std::string& b, std::size_t at, const TAttestCondition& c) { b.replace(at, TAttestCondition::kSize, c.Encode()); }

}  // namespace

// A stability condition is judged only by its chart set, a characteristic condition by its
// characteristic and a finite norm. Any other kind byte, for example 0 or 3, is not valid.
bool TAttestCondition::Valid() const {
  if (kind == attest::kStability) return FindAttestChartSet(chartSet) != nullptr;
  return kind == attest::kCharacteristic && FindAttestCharacteristic(characteristic) != nullptr && std::isfinite(norm);
}

// Writes every field at its fixed offset in a zero-filled 27-byte buffer, reserved bytes included,
// so that bytes read from a file are written back unchanged.
std::string TAttestCondition::Encode() const {
  std::string b(kSize, '\0');
  PutI32(b, 0, paramId);
  PutU16(b, 4, position);
  PutU8(b, 6, kind);
  PutU16(b, 7, reserved1);
  PutU8(b, 9, characteristic);
  PutU8(b, 10, chartSet);
  PutF64(b, 11, norm);
  for (std::size_t i = 0; i < reserved2.size(); ++i) PutU8(b, 19 + i, reserved2[i]);
  return b;
}

// Mirrors Encode offset for offset. The caller passes a slice of exactly kSize bytes.
TAttestCondition TAttestCondition::Decode(std::string_view b) {
  TAttestCondition c;
  c.paramId = GetI32(b, 0);
  c.position = GetU16(b, 4);
  c.kind = GetU8(b, 6);
  c.reserved1 = GetU16(b, 7);
  c.characteristic = GetU8(b, 9);
  c.chartSet = GetU8(b, 10);
  c.norm = GetF64(b, 11);
  for (std::size_t i = 0; i < c.reserved2.size(); ++i) c.reserved2[i] = GetU8(b, 19 + i);
  return c;
}

// The norm is compared by its bits, so a NaN equals the same NaN and 0 differs from -0. An
// unchanged condition list then compares equal, and EncodeAttestKind leaves its bytes alone.
bool TAttestCondition::operator==(const TAttestCondition& o) const {
  return paramId == o.paramId && position == o.position && kind == o.kind && reserved1 == o.reserved1 &&
         characteristic == o.characteristic && chartSet == o.chartSet &&
         std::bit_cast<std::uint64_t>(norm) == std::bit_cast<std::uint64_t>(o.norm) && reserved2 == o.reserved2;
}

// Numbers 1..5 map to entries 0..4; for example, 5 gives the Q entry. Anything else gives nullptr.
const TAttestCharacteristic* FindAttestCharacteristic(int number) {
  if (number < 1 || number > kAttestCharacteristicCount) return nullptr;
  return &kCharacteristics[number - 1];
}

const TAttestChartSet* FindAttestChartSet(int number) {
  if (number < 1 || number > kAttestChartSetCount) return nullptr;
  return &kChartSets[number - 1];
}

// Only the count is checked; the condition itself is stored as given, valid or not.
bool TAttestKind::AddCondition(const TAttestCondition& condition) {
  if (conditions.size() >= kMaxConditions) return false;
  conditions.push_back(condition);
  return true;
}

// An unreadable record is compared only by its kept bytes. A readable record ignores raw, so an
// edited record and a freshly read record with the same fields compare equal.
bool TAttestKind::SameFields(const TAttestKind& o) const {
  if (readable != o.readable) return false;
  if (!readable) return raw == o.raw;
  return version == o.version && id == o.id && dataKind == o.dataKind && name == o.name && note == o.note &&
         conditions == o.conditions;
}

// raw is kept before any check, so an unreadable record goes back out unchanged through
// EncodeAttestKind.
TAttestKind DecodeAttestKind(std::string_view b) {
  TAttestKind k;
  k.raw = std::string(b);
  if (!ReadRecordHead(b, kSignature, TAttestKind::kSize, TAttestKind::kVersion, k.id)) {
    k.readable = false;
    return k;
  }
  k.version = GetU8(b, off::kVersion);
  k.dataKind = static_cast<DataKind>(GetU8(b, off::kDataKind));
  k.name = GetShortText(b, off::kName, TAttestKind::kTextMax);
  k.note = GetShortText(b, off::kNote, TAttestKind::kTextMax);
  // The count byte can hold up to 255, so it is clamped to the 50 slots the record has: a stored
  // 200 reads as 50 conditions.
  const std::size_t n = std::min<std::size_t>(GetU8(b, off::kCount), TAttestKind::kMaxConditions);
  for (std::size_t i = 0; i < n; ++i) {
    k.conditions.push_back(
        TAttestCondition::Decode(b.substr(off::kConditions + i * TAttestCondition::kSize, TAttestCondition::kSize)));
  }
  return k;
}

std::string EncodeAttestKind(const TAttestKind& k) {
  if (!k.readable) return k.raw;
  // Any raw that is not exactly one record long (empty for a new kind) counts as fresh: the
  // encoding starts from a zeroed record carrying the signature.
  const bool fresh = k.raw.size() != TAttestKind::kSize;
  TAttestKind was;
  // The kept bytes are decoded again so that each field is compared with what the bytes hold now.
  if (!fresh) {
    was = DecodeAttestKind(k.raw);
    // The kept bytes no longer decode, so the kind is encoded as a new record from a copy with raw
    // cleared. The recursion ends because that copy is fresh.
    if (!was.readable) {
      TAttestKind copy = k;
      copy.raw.clear();
      return EncodeAttestKind(copy);
    }
  }
  std::string b = fresh ? std::string(TAttestKind::kSize, '\0') : k.raw;
  if (fresh) b.replace(0, 4, kSignature);
  // Each field is laid only when it differs, so the bytes of untouched fields, including anything
  // beyond a text's end, stay as they were read.
  if (fresh || k.version != was.version) PutU8(b, off::kVersion, k.version);
  if (fresh || k.id != was.id) PutU16(b, off::kId, k.id);
  if (fresh || k.dataKind != was.dataKind) PutU8(b, off::kDataKind, static_cast<std::uint8_t>(k.dataKind));
  // A text is laid only when it differs from what the bytes read as (see report_kinds.cpp).
  if (fresh || k.name != was.name) PutShortText(b, off::kName, k.name, TAttestKind::kTextMax);
  if (fresh || k.note != was.note) PutShortText(b, off::kNote, k.note, TAttestKind::kTextMax);
  // The whole condition area is rewritten, and slots from n to 49 are zeroed. Shortening 5
  // conditions to 3, for example, leaves no stale bytes in slots 3 and 4.
  if (fresh || k.conditions != was.conditions) {
    const std::size_t n = std::min(k.conditions.size(), TAttestKind::kMaxConditions);
    PutU8(b, off::kCount, static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < TAttestKind::kMaxConditions; ++i) {
      const std::size_t at = off::kConditions + i * TAttestCondition::kSize;
      if (i < n) {
        PutCondition(b, at, k.conditions[i]);
      } else {
        b.replace(at, TAttestCondition::kSize, TAttestCondition::kSize, '\0');
      }
    }
  }
  return b;
}

// Grouping applies only from 1000 upward. Trace of "-12345.6": start is 1 and end is 6, so a blank
// goes in at 3, giving "-12 345.6". The next step would be at 3, which is not above 4, so the loop
// stops.
std::string FormatAttestNumber(double x) {
  std::string text = FormatTrimmed(x, AutoDecimals(x));
  if (std::fabs(x) < 1000) return text;
  const std::size_t start = text[0] == '-' ? 1 : 0;
  std::size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  for (std::size_t at = end; at > start + 3; at -= 3) text.insert(at - 3, " ");
  return text;
}

// Returning early for an invalid condition guarantees that the lookups below never yield nullptr.
std::string ConditionText(const TAttestCondition& c, Lang lang) {
  if (!c.Valid()) return {};
  if (c.kind == attest::kStability) {
    const TAttestChartSet* set = FindAttestChartSet(c.chartSet);
    // The chart set's name in the case the phrase needs.
    return TrArgs(lang, "Стабильность по %1", {lang == Lang::En ? set->english : set->dative});
  }
  const TAttestCharacteristic* ch = FindAttestCharacteristic(c.characteristic);
  // The translated name, the operator and the number are joined without blanks, for example
  // "Индекс Cpk" + ">=" + "1.33".
  std::string text = std::string(Tr(lang, ch->name)) + std::string(ch->op) + FormatAttestNumber(c.norm);
  if (!ch->unit.empty()) text += " " + std::string(ch->unit);
  return text;
}

std::string AttestKindSummary(const TAttestKind& k, bool details) {
  // PluralRu takes the stem and the three endings. The details that follow use ConditionText in
  // Russian.
  std::string text = PluralRu(static_cast<std::int64_t>(k.conditions.size()), " услови", "е", "я", "й");
  if (!details) return text;
  std::string list;
  for (const TAttestCondition& c : k.conditions) {
    if (!list.empty()) list += ", ";
    list += ConditionText(c);
  }
  return text + " (" + list + ")";
}

// Positions are 1-based, so a new kind at position 0 is compared with every kind. Unreadable kinds
// have no parsed name and are skipped.
std::string AttestKindOkError(const TAttestKind& edited, const TAttestKindList& list, int position) {
  const std::string_view name = Trim(edited.name);
  if (name.empty()) return "Не указано название вида аттестации";
  for (int i = 1; i <= list.Count(); ++i) {
    const TAttestKind& other = list.items[static_cast<std::size_t>(i - 1)];
    if (i != position && other.readable && SameText(Trim(other.name), name)) {
      return "Такое название уже имеет один из видов аттестации";
    }
  }
  if (edited.conditions.empty()) return "Не указано ни одного условия аттестации";
  return {};
}

std::optional<double> ValidateConditionNorm(int characteristic, std::string_view text) {
  const TAttestCharacteristic* ch = FindAttestCharacteristic(characteristic);
  // An unknown characteristic has no range, so it is refused before ValidateNumber is called.
  if (ch == nullptr) return std::nullopt;
  return ValidateNumber(kNormLabel, text, ch->normMin, ch->normMax);
}

std::string AttestKindEditorCaption(DataKind kind, bool isNew) {
  return std::string(isNew ? "Новый вид" : "Вид") + " аттестации по " + KindStem(kind) + "ным данным";
}

std::string ConditionEditorCaption(bool isNew) {
  return std::string(isNew ? "Добавление" : "Редактирование") + " условия аттестации";
}

std::string ConditionListCaption(std::size_t count) {
  return "Условия аттестации - должно быть выполнено каждое из списка (" + std::to_string(count) + "):";
}

std::string NormLabel(int characteristic, Lang lang) {
  const TAttestCharacteristic* ch = FindAttestCharacteristic(characteristic);
  if (ch == nullptr) return {};
  std::string label(Tr(lang, ch->comparison));
  if (!ch->unit.empty()) label += ", " + std::string(ch->unit);
  return label;
}

// Reads the smallest of three counts: the whole records the bytes hold, the stored count (a
// negative one taken as 0) and the list's limit. For example, 3200 bytes hold 2 whole records, so
// a stored count of 5 reads 2.
TAttestKindList ReadAttestKinds(const DatasetSettingAreas& areas) {
  TAttestKindList list;
  const std::size_t whole = areas.attestationKinds.size() / TAttestKind::kSize;
  const std::size_t count = areas.attestationCount > 0 ? static_cast<std::size_t>(areas.attestationCount) : 0;
  const std::size_t n = std::min({whole, count, TAttestKindList::kMaxCount});
  for (std::size_t i = 0; i < n; ++i) {
    list.items.push_back(DecodeAttestKind(std::string_view(areas.attestationKinds).substr(i * TAttestKind::kSize, TAttestKind::kSize)));
  }
  return list;
}

// The stored count is the number of records actually encoded; items beyond the list's limit are
// dropped.
void WriteAttestKinds(DatasetSettingAreas& areas, const TAttestKindList& list) {
  std::string bytes;
  const std::size_t n = std::min(list.items.size(), TAttestKindList::kMaxCount);
  for (std::size_t i = 0; i < n; ++i) bytes += EncodeAttestKind(list.items[i]);
  areas.attestationKinds = std::move(bytes);
  areas.attestationCount = static_cast<std::int16_t>(n);
}

}  // namespace mv
