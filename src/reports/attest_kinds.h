#pragma once
// Attestation kinds ("виды аттестации"): the conditions a process must meet to be approved,
// kept in the dataset file as 1571-byte records (little-endian, packed) that src/spc carries as
// bytes; this file reads them, writes them back and gives their texts.
//
// Record layout (offsets in bytes):
//      0   4  "ATTK"        4  1  version (1)      5  2  identifier (u16)    7  1  data kind
//      8  81  name (short text 80)                89  81  note
//    170   1  condition count (0..50)            171 1350  50 conditions of 27 bytes
//   1521  50  reserved
// Condition: parameter id (i32) at 0, resolved position (u16) at 4, kind (1 characteristic,
// 2 stability) at 6, 2 reserved, characteristic (1..5) at 9, chart set (1..4) at 10, norm
// (double) at 11, 8 reserved.
//
// As with report kinds, reading keeps the bytes and encoding lays the fields that changed over
// them; a record without the signature, of another version or of an unknown data kind is kept
// whole and marked unreadable.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/chart_data.h"
#include "core/catalogue.h"
#include "core/text.h"
#include "reports/record_list.h"
#include "spc/spc_types.h"

namespace mv {

struct DatasetSettingAreas;

namespace attest {
inline constexpr std::uint8_t kCharacteristic = 1;
inline constexpr std::uint8_t kStability = 2;
}  // namespace attest

struct TAttestCondition {
  static constexpr std::size_t kSize = 27;

  std::int32_t paramId = 0;
  std::uint16_t position = 0;  // resolved at each evaluation; 0 when the parameter is gone
  std::uint8_t kind = attest::kCharacteristic;
  std::uint16_t reserved1 = 0;
  std::uint8_t characteristic = 1;  // 1 Cp, 2 Cpk, 3 Pp, 4 Ppk, 5 Q (kind 1)
  std::uint8_t chartSet = 1;        // 1 X-R, 2 X-S, 3 X-R-S, 4 x-MR (kind 2)
  double norm = 0;
  std::array<std::uint8_t, 8> reserved2{};

  // Kind, characteristic or chart set in range and, for a characteristic, a finite norm.
  bool Valid() const;

  std::string Encode() const;
  static TAttestCondition Decode(std::string_view bytes27);
  // Every field equal, the norm bit for bit.
  bool operator==(const TAttestCondition& other) const;
};

// A characteristic a condition of kind 1 sets a norm for.
struct TAttestCharacteristic {
  int number = 0;
  std::string_view shortName;  // "Cpk"
  TextKey name;        // "Индекс Cpk"
  TextKey comparison;  // "не менее"
  std::string_view op;    // ">=" or "<="
  std::string_view unit;  // "PPM" or ""
  double normMin = 0;
  double normMax = 0;
  bool AtMost() const { return op == "<="; }
};
inline constexpr int kAttestCharacteristicCount = 5;
inline constexpr int kAttestQ = 5;
// nullptr outside 1..5.
const TAttestCharacteristic* FindAttestCharacteristic(int number);

// A set of charts whose stability a condition of kind 2 requires.
struct TAttestChartSet {
  int number = 0;
  std::string_view name;    // "карты X и R"
  std::string_view dative;  // "картам X и R"
  std::string_view english;
  std::array<std::optional<ChartKind>, 3> kinds{};  // the places not used are empty
  std::string_view cliCode;    // "X-R"
};
inline constexpr int kAttestChartSetCount = 4;
const TAttestChartSet* FindAttestChartSet(int number);

struct TAttestKind {
  static constexpr std::size_t kSize = 1571;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::size_t kTextMax = 80;
  static constexpr std::size_t kMaxConditions = 50;

  bool readable = true;
  std::uint8_t version = kVersion;
  std::uint16_t id = 0;
  DataKind dataKind = DataKind::Var;
  std::string name;
  std::string note;
  std::vector<TAttestCondition> conditions;
  std::string raw;  // the bytes read (empty: a new record)

  // False at 50 conditions.
  bool AddCondition(const TAttestCondition& condition);
  // Equal in every field; the bytes kept are compared only for unreadable records.
  bool SameFields(const TAttestKind& other) const;
};

TAttestKind DecodeAttestKind(std::string_view bytes);
std::string EncodeAttestKind(const TAttestKind& kind);

// A number with the automatic decimals, trailing zeros removed, the integer part of 1000 and
// more grouped by blanks: 100 -> "100", 2500 -> "2 500", 0.001 -> "0.001", 1.33 -> "1.33".
std::string FormatAttestNumber(double x);

// "Индекс Cpk>=1.33", "Оценка УН<=100 PPM", "Стабильность по картам X и R"; "" for a condition
// that is not Valid.
std::string ConditionText(const TAttestCondition& condition, Lang lang = Lang::Ru);
// "2 условия", with details "2 условия (Индекс Cpk>=1.33, Стабильность по картам X и R)".
std::string AttestKindSummary(const TAttestKind& kind, bool details = false);

inline constexpr std::string_view kAttestKindLimitText =
    "Количество видов аттестации достигло предела, новый добавить невозможно";
inline constexpr std::string_view kConditionLimitText =
    "Количество условий аттестации достигло предела, новое добавить невозможно";
inline constexpr std::string_view kNormLabel = "Значение характеристики";

class TAttestKindList;

// The attestation kind editor's checks on OK, in order: a name, one no other kind has (letter
// case aside), at least one condition. The message of the first that fails, "" when all hold.
// `position` is the edited kind's place in the list (0 for a new kind).
std::string AttestKindOkError(const TAttestKind& edited, const TAttestKindList& list, int position);
// The condition editor's check of a norm typed for `characteristic`: ValidateNumber with the
// label "Значение характеристики" and the characteristic's range (its message on failure).
std::optional<double> ValidateConditionNorm(int characteristic, std::string_view text);

// The editors' captions: "Новый вид аттестации по количественным данным" or "Вид аттестации
// по ..."; "Добавление условия аттестации" or "Редактирование условия аттестации"; the condition
// list's caption "Условия аттестации - должно быть выполнено каждое из списка (2):".
std::string AttestKindEditorCaption(DataKind kind, bool isNew);
std::string ConditionEditorCaption(bool isNew);
std::string ConditionListCaption(std::size_t count);
// The norm's label beside the characteristic: "не менее", "не более, PPM".
std::string NormLabel(int characteristic, Lang lang = Lang::Ru);

class TAttestKindList : public RecordList<TAttestKind, 20> {};

TAttestKindList ReadAttestKinds(const DatasetSettingAreas& areas);
void WriteAttestKinds(DatasetSettingAreas& areas, const TAttestKindList& list);

}  // namespace mv
