#pragma once
// The tables that classify MSA studies and their results: kinds, standards, manual editions,
// result codes with their classes, GRR result methods, and the numbered study fields.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"

namespace mv {

enum class MsaKind : std::uint8_t { Grr = 1, Calibre = 2, Stability = 3, Bias = 4, Linearity = 5, Range = 6 };
inline constexpr int kMsaKindCount = 6;

struct MsaKindInfo {
  const char* name;   // "Сходимость и воспроизводимость"
  const char* word;   // "GRR", the code word of log lines
  const char* shortWord;
  bool hasClass;      // whether a study of the kind can exist
};
// The kind's row, or nullptr outside 1..6.
const MsaKindInfo* MsaKindRow(int kind);

// The basis a study's verdicts are judged on; the msa file keeps its number as one byte.
enum class MsaStandard : std::uint8_t {
  Manual = 0,  // the MSA manual: against the total variation
  Gost = 1,    // GOST R 51814.5-2005: against the tolerance
};
// The stored byte read: 1 is GOST; any other byte is the manual, as every computation has
// always judged it.
MsaStandard MsaStandardOfByte(std::uint8_t stored);

// The byte a file held for a coded field, kept so that a save writes it back while the field still
// reads as it did (a damaged file keeps its bytes, and two saves give the same file). Not part of
// the record's value: two records compare equal whatever bytes they were read from.
struct StoredByte {
  std::uint8_t byte = 0;
  bool operator==(const StoredByte&) const { return true; }
};
inline std::uint8_t MsaStandardByte(MsaStandard standard) { return static_cast<std::uint8_t>(standard); }
// The byte to write for `standard`: the byte read from the file while it still reads as `standard`
// (a damaged file keeps its bytes), else the standard's own.
inline std::uint8_t MsaStandardByte(MsaStandard standard, std::uint8_t read) {
  return MsaStandardOfByte(read) == standard ? read : MsaStandardByte(standard);
}

// "Руководство MSA", "ГОСТ Р 51814.5-2005".
std::string_view StandardName(MsaStandard standard);
// An edition outside 2..4 is 4.
int EffectiveEdition(int edition);
// "Руководство MSA, 4 изд.(2010)" (form 0), "MSA manual, 4 edition (2010)" (1), "MSA v4" (2).
std::string EditionName(int edition, int form);

inline constexpr int kResultCodeCount = 8;
// Texts of the result codes 0..7; codes outside give the texts of code 0.
std::string_view ResultTextRu(int code);
std::string_view ResultTextEn(int code);
std::string_view ResultText(Lang lang, int code);
std::string_view ResultShortText(int code);
// 1 good, 2 conditional, 3 bad or none.
int ResultClass(int code);

// The GRR result methods; a study's selected method and its records are numbered so.
enum class GrrMethodKind : std::uint8_t {
  Unknown = 0,
  Ranges = 1,        // the range method
  AverageRange = 2,  // the average and range method
  Anova = 3,         // read from old files; shown and computed as the average and range method
};
// The stored byte read: 0 (never written) is the range method, as it always read; a byte past 3
// is Unknown, which judges nothing until the study is computed again.
GrrMethodKind GrrMethodOfByte(std::uint8_t stored);
inline std::uint8_t GrrMethodByte(GrrMethodKind method) { return static_cast<std::uint8_t>(method); }
// The byte to write for `method`, as for the standard above.
inline std::uint8_t GrrMethodByte(GrrMethodKind method, std::uint8_t read) {
  return GrrMethodOfByte(read) == method ? read : GrrMethodByte(method);
}
// GRR result methods 0..3: "Unknown"/"Неизвестно", "Ranges"/"Метод размахов", ...
std::string_view GrrMethodWord(int method);
std::string_view GrrMethodName(int method);

// A study identifier with its digits grouped by three: 123456789 -> "123'456'789".
std::string GroupedId(std::uint32_t id);

// The title of a study field of the catalogue (1..14, 21..25, 31..34, 41..47, 51..56), "" else.
std::string StudyFieldTitle(int field);

// The value marking a measurement that has not been entered.
inline constexpr double kMsaEmptyValue = 1234567.7654321;
bool IsMsaEmpty(double v);

}  // namespace mv
