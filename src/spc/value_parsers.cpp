/*
 * Turns texts typed by the user or found in exchange files into dates, times and typed values, and
 * maps the keyword values of exchange keys to their enums and flags. The date and time readers
 * trim the text, cut it with SplitParts and read each piece with Digits. They check the ranges
 * before handing the numbers to EncodeDate or EncodeTime. ParseTableDate looks for a leading
 * four-digit year and otherwise passes the text to ParseDayFirstDate. The exchange readers wrap
 * the number parsers with the empty and length rules of exchange keys, and SampleDatesCode writes
 * the same words ParseSampleDates reads.
 */
#include "spc/value_parsers.h"

#include <cmath>
#include <vector>

#include "core/date_time.h"
#include "core/text.h"

namespace mv {
namespace {

// The text cut at `sep` into at most `maxParts` parts (the last keeps any further separators).
std::vector<std::string_view> SplitParts(std::string_view text, char sep, std::size_t maxParts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < maxParts) {
    const std::size_t at = text.find(sep);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  parts.push_back(text);
  return parts;
}

// Decimal digits only (after trimming), at most 4 of them: no sign, no blanks inside.
std::optional<int> Digits(std::string_view part) {
  part = Trim(part);
  // The cap of four digits keeps value * 10 + digit within int (at most 9999) and refuses longer
  // numbers outright.
  if (part.empty() || part.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<TDateTime> ParseDayFirstDate(std::string_view text) {
  text = Trim(text);
  const std::size_t dot = text.find('.');
  const std::size_t dash = text.find('-');
  // Both finds are needed to tell which separator comes first. "05.03.2021" uses '.'. "05-03-2021"
  // has no '.', so it uses '-'. "12-05.2020" uses '-', leaves only two parts and is refused.
  const char sep = dot == std::string_view::npos || (dash != std::string_view::npos && dash < dot) ? '-' : '.';
  const auto parts = SplitParts(text, sep, 3);
  if (parts.size() != 3) return std::nullopt;
  std::string_view yearText = Trim(parts[2]);
  // Whatever follows the year after a blank is ignored, so "05.03.2021 14:30" reads its year as
  // 2021.
  yearText = yearText.substr(0, yearText.find(' '));
  const auto day = Digits(parts[0]);
  const auto month = Digits(parts[1]);
  auto year = Digits(yearText);
  if (!day || !month || !year) return std::nullopt;
  // Any year below 100 is widened, three-digit forms included. "1.2.39" gives 2039, "1.2.40" gives
  // 1940 and "1.2.099" gives 1999.
  if (*year < 100) *year += *year >= 40 ? 1900 : 2000;
  if (*day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
  return EncodeDate(*year, *month, *day);
}

std::optional<TDateTime> ParseTableDate(std::string_view text) {
  text = Trim(text);
  // Digits on the first four characters refuses blanks or signs inside the year. "2021-3-7" is
  // year-first, and "7-3-2021" is not because its fifth character is not '-'.
  const bool yearFirst = text.size() > 4 && text[4] == '-' && Digits(text.substr(0, 4)).has_value();
  if (!yearFirst) return ParseDayFirstDate(text);
  // Only two parts are taken, so a further '-' stays in the day text and fails its length or digit
  // test. In "2021-03-07-x" the day text is "07-x", which is refused.
  const auto parts = SplitParts(text.substr(5), '-', 2);
  if (parts.size() != 2) return std::nullopt;
  const std::string_view monthText = parts[0], dayText = Trim(parts[1]);
  if (monthText.empty() || monthText.size() > 2 || dayText.empty() || dayText.size() > 2) return std::nullopt;
  // This cannot fail, because yearFirst already read the same four digits; the result is used
  // without a check below.
  const auto year = Digits(text.substr(0, 4));
  const auto month = Digits(monthText);
  const auto day = Digits(dayText);
  if (!month || !day) return std::nullopt;
  return EncodeDate(*year, *month, *day);
}

std::optional<TDateTime> ParseClockTime(std::string_view text) {
  text = Trim(text);
  const char sep = text.find(':') != std::string_view::npos ? ':' : '.';
  const auto parts = SplitParts(text, sep, 3);
  // A text with no separator at all, such as "1430", is not a time.
  if (parts.size() < 2) return std::nullopt;
  const auto hour = Digits(parts[0]);
  const auto minute = Digits(parts[1]);
  // Seconds left out count as 0.
  std::optional<int> second = 0;
  if (parts.size() == 3) {
    std::string_view s = Trim(parts[2]);
    s = s.substr(0, s.find_first_of(".,"));
    second = Digits(s);
  }
  if (!hour || !minute || !second) return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return EncodeTime(*hour, *minute, *second);
}

std::optional<std::int32_t> ParseExchangeInteger(std::string_view text) {
  // A blank key reads as 0 before ParseInteger sees it, so it is not reported as a failure.
  if (Trim(text).empty()) return 0;
  const auto value = ParseInteger(text, INT32_MIN, INT32_MAX);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

TypedNumber ParseExchangeNumber(std::string_view text) {
  // Most texts are plain numbers that need no normalising (nothing to remove, no comma, within
  // the length): read in place. A text that is not a number as it stands may still become one
  // once normalised, and takes the whole rule of a number read from a file: never cut, since a
  // longer text cut to 30 characters would read as another value.
  if (text.size() <= 30) {
    const TypedNumber plain = ParseNormalTypedNumber(text);
    if (plain.status == TypedNumberStatus::Ok) return plain;
  }
  return ParseImportedNumber(text);
}

std::optional<bool> ParseExchangeBoolean(std::string_view text) {
  // The text is not trimmed, so " YES" or "YES " matches no word and gives nothing.
  const std::string word = UpperCase(CutToChars(text, 7));
  static constexpr std::string_view kTrue[] = {"Y", "YES", "T", "TRUE", "Д", "ДА", "+", "1"};
  static constexpr std::string_view kFalse[] = {"N", "NO", "F", "FALSE", "Н", "НЕТ", "-", "0"};
  for (const std::string_view t : kTrue) {
    if (word == t) return true;
  }
  for (const std::string_view f : kFalse) {
    if (word == f) return false;
  }
  return std::nullopt;
}

std::optional<DataKind> ParseDataKind(std::string_view text) {
  if (SameText(text, "Var")) return DataKind::Var;
  if (SameText(text, "Attr")) return DataKind::Attr;
  return std::nullopt;
}

std::optional<AttrType> ParseAttrType(std::string_view text) {
  if (SameText(text, "units")) return AttrType::Units;
  if (SameText(text, "nonconf")) return AttrType::Nonconformities;
  return std::nullopt;
}

std::optional<std::uint8_t> ParseMultiplier(std::string_view text) {
  const TypedNumber number = ParseTypedNumber(text);
  // Any status other than Ok, an empty text included, gives nothing.
  if (number.status != TypedNumberStatus::Ok) return std::nullopt;
  // The codes are tried in turn and the first whose Multiplier matches within kSameEpsilon wins.
  // By the header's table, "0.01" gives code 2.
  for (std::uint8_t code = 0; code <= kMaxMultiplierCode; ++code) {
    if (std::fabs(number.value - Multiplier(code)) <= kSameEpsilon) return code;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> ParseSampleDates(std::string_view text) {
  if (SameText(text, "off")) return std::uint16_t{0};
  if (SameText(text, "date")) return block_flag::kDates;
  if (SameText(text, "datetime")) return static_cast<std::uint16_t>(block_flag::kDates | block_flag::kTimes);
  return std::nullopt;
}

const char* SampleDatesCode(std::uint16_t blockFlags) {
  // Without kDates the block is written "off" even if kTimes is set. ParseSampleDates never sets
  // kTimes on its own.
  if ((blockFlags & block_flag::kDates) == 0) return "off";
  return (blockFlags & block_flag::kTimes) != 0 ? "datetime" : "date";
}

}  // namespace mv
