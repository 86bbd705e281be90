/*
 * Holds the lookup tables behind msa_tables.h. Kind rows are indexed by kind - 1, and result rows
 * by code, falling back to code 0. Standard, edition, GRR method and study field names come from
 * switches. Result texts are translated through Tr with the row's key, while short texts exist in
 * Russian only. Everything is plain lookup, with no mutable state.
 */
#include "msa/msa_tables.h"

#include <array>

#include "core/catalogue.h"

namespace mv {
namespace {

// Row order must follow MsaKind 1..6, because MsaKindRow indexes by kind - 1. Only the stability
// row has hasClass false.
constexpr std::array<MsaKindInfo, 6> kKinds{{
    {"Сходимость и воспроизводимость", "GRR", "СиВ", true},
    {"Пригодность калибра", "Calib", "кал.", true},
    {"Стабильность", "Stab", "стаб.", false},
    {"Смещение", "Bias", "смещ.", true},
    {"Линейность", "Line", "лин.", true},
    {"Ранжирующая система", "Range", "РС", true},
}};

// text is a key translated by Tr, shortRu is the Russian-only short text, and cls is the class 1
// (good), 2 (conditional) or 3 (bad or none).
struct ResultRow {
  TextKey text;
  const char* shortRu;
  int cls;
};

// The position is the result code. Code 3 has class 1, code 4 has class 2, and every other code
// has class 3.
constexpr std::array<ResultRow, kResultCodeCount> kResults{{
    {"Расчет не производился",
     "Расчет не производился", 3},
    {"Расчет не может быть произведен из-за недостатка данных",
     "Недостаточно данных", 3},
    {"Расчет не может быть произведен из-за неподходящих исходных данных",
     "Неподходящие данные", 3},
    {"Измерительная система приемлема",
     "Приемлемо", 1},
    {"Измерительная система может быть принята в зависимости от важности применения",
     "Условно приемлемо", 2},
    {"Измерительная система нуждается в улучшении. Приложите все необходимые усилия, чтобы найти причину и "
     "устранить проблему",
     "Нуждается в улучшении", 3},
    {"Отсутствует допуск на параметр",
     "Отсутствует допуск на параметр", 3},
    {"Расчетная полная вариация TV меньше GRR",
     "Расчетная TV меньше GRR", 3},
}};

const ResultRow& Result(int code) {
  // A code of -1 or 8 reads row 0, so it gets "Расчет не производился" and class 3.
  return kResults[code >= 0 && code < kResultCodeCount ? static_cast<std::size_t>(code) : 0];
}

}  // namespace

const MsaKindInfo* MsaKindRow(int kind) {
  // For example, kind 1 gives kKinds[0] and kind 7 gives nullptr.
  if (kind < 1 || kind > kMsaKindCount) return nullptr;
  return &kKinds[static_cast<std::size_t>(kind - 1)];
}

MsaStandard MsaStandardOfByte(std::uint8_t stored) { return stored == 1 ? MsaStandard::Gost : MsaStandard::Manual; }

std::string_view StandardName(MsaStandard standard) {
  return standard == MsaStandard::Gost ? "ГОСТ Р 51814.5-2005" : "Руководство MSA";
}

// For example, editions 0, 1 and 5 all read as 4.
int EffectiveEdition(int edition) { return edition >= 2 && edition <= 4 ? edition : 4; }

// The edition passes through EffectiveEdition first, so edition 7 in form 2 gives "MSA v4". Any
// form other than 1 or 2 gives the Russian form.
std::string EditionName(int edition, int form) {
  const int e = EffectiveEdition(edition);
  const char* year = e == 2 ? "1995" : e == 3 ? "2002" : "2010";
  const std::string n = std::to_string(e);
  if (form == 1) return "MSA manual, " + n + " edition (" + year + ")";
  if (form == 2) return "MSA v" + n;
  return "Руководство MSA, " + n + " изд.(" + year + ")";
}

std::string_view ResultText(Lang lang, int code) { return Tr(lang, Result(code).text); }
std::string_view ResultTextRu(int code) { return ResultText(Lang::Ru, code); }
std::string_view ResultTextEn(int code) { return ResultText(Lang::En, code); }
std::string_view ResultShortText(int code) { return Result(code).shortRu; }
int ResultClass(int code) { return Result(code).cls; }

// A zero byte maps to Ranges (1), bytes 1..3 cast directly to their kinds, and 4..255 give
// Unknown.
GrrMethodKind GrrMethodOfByte(std::uint8_t stored) {
  if (stored == 0) return GrrMethodKind::Ranges;
  return stored <= 3 ? static_cast<GrrMethodKind>(stored) : GrrMethodKind::Unknown;
}

// The method is taken as an int, so 0 and anything past 3 give "Unknown".
std::string_view GrrMethodWord(int method) {
  switch (method) {
    case 1: return "Ranges";
    case 2: return "Avr&Ranges";
    case 3: return "ANOVA";
    default: return "Unknown";
  }
}

std::string_view GrrMethodName(int method) {
  switch (method) {
    case 1: return "Метод размахов";
    case 2: return "Метод средних и размахов";
    case 3: return "Метод ANOVA";
    default: return "Неизвестно";
  }
}

// An apostrophe goes before each digit that has a multiple of three digits after it. For 1234567
// (7 digits) that is before i = 1 and i = 4, giving "1'234'567". Numbers up to 999 stay ungrouped.
std::string GroupedId(std::uint32_t id) {
  const std::string digits = std::to_string(id);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '\'';
    out += digits[i];
  }
  return out;
}

// Numbers in the gaps, such as 15..20 or 26..30, give an empty string.
std::string StudyFieldTitle(int field) {
  switch (field) {
    case 1: return "Идентификатор";
    case 2: return "Тип обследования";
    case 3: return "Стандарт";
    case 4: return "Версия MSA";
    case 5: return "Название";
    case 6: return "Примечание";
    case 7: return "Комментарий";
    case 8: return "Условия отбора образцов";
    case 9: return "Условия опр.истинного значения";
    case 10: return "Дата";
    case 11: return "Код результата";
    case 12: return "Тип результата";
    case 13: return "Текст результата";
    case 14: return "Краткое описание данных";
    case 21: return "Изделие/Название в списке";
    case 22: return "Изделие/Полное название";
    case 23: return "Изделие/Изготовитель";
    case 24: return "Изделие/Номер";
    case 25: return "Изделие/Примечание";
    case 31: return "Параметр/Идентификатор";
    case 32: return "Параметр/Название";
    case 33: return "Параметр/Комментарий";
    case 34: return "Параметр/Единица измерения";
    case 41: return "Средство измерения/Название в списке";
    case 42: return "Средство измерения/Полное название";
    case 43: return "Средство измерения/Номер";
    case 44: return "Средство измерения/Тип";
    case 45: return "Средство измерения/Место хранения";
    case 46: return "Средство измерения/Примечание";
    case 47: return "Средство измерения/Ответственный";
    case 51: return "Ответственный/Название в списке";
    case 52: return "Ответственный/Полное имя";
    case 53: return "Ответственный/Должность";
    case 54: return "Ответственный/Подразделение";
    case 55: return "Ответственный/Табельный номер";
    case 56: return "Ответственный/Примечание";
    default: return {};
  }
}

// The comparison is exact ==, so a value only near the marker counts as entered.
bool IsMsaEmpty(double v) { return v == kMsaEmptyValue; }

}  // namespace mv
