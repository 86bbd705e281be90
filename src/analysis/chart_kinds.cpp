#include "analysis/chart_kinds.h"

#include <array>

#include "core/catalogue.h"
#include "core/numbers.h"

namespace mv {
namespace {

// Codes are ordered by kind number, so the code of kind number k sits at index k-1. The table has
// one entry more than there are charts. That last entry can be read by number but is never turned
// back into a kind.
constexpr std::array<std::string_view, kChartKindTableCount> kCodes{"X", "R", "S", "M", "x", "MR", "p", "np", "c", "u",
                                                                   "n"};  // "n": in the table, without a chart
// Titles are indexed the same way as the codes, one per chart kind. The entry with a context key
// is translated through that context.
constexpr std::array<TextKey, kChartKindCount> kTitles{
    "Карта средних значений",
    TextKey{"Карта размахов", "spc"},
    "Карта стандартных отклонений (сигм)",
    "Карта медиан",
    "Карта индивидуальных значений",
    "Карта скользящих размахов",
    "Карта доли несоответствующих единиц",
    "Карта числа несоответствующих единиц",
    "Карта числа несоответствий",
    "Карта числа несоответствий на единицу",
};

// Alias texts for the specification and limit lines. ChartAlias(4) gives "UCL", and
// CalculationsText reads the centre-line entry through chart_alias::kCl.
constexpr std::array<std::string_view, 6> kAliases{"USL", "LSL", "Nom", "UCL", "LCL", "CL"};

}  // namespace

// The cast relies on the enum's values being the same 1-based numbers. 0, negatives and anything
// above kChartKindCount give no kind.
std::optional<ChartKind> ChartKindOf(int number) {
  if (number < 1 || number > kChartKindCount) return std::nullopt;
  return static_cast<ChartKind>(number);
}

// This accepts numbers up to the table count rather than the kind count, so the entry that has no
// chart still gets its code.
std::string_view ChartKindCode(int number) {
  if (number < 1 || number > kChartKindTableCount) return "???";
  return kCodes[static_cast<std::size_t>(number - 1)];
}

// The search stops at the chart kinds, so the table-only code yields no kind. The match is
// case-sensitive, so "X" and "x" give different kinds.
std::optional<ChartKind> ChartKindOfCode(std::string_view code) {
  for (int i = 1; i <= kChartKindCount; ++i) {
    if (kCodes[static_cast<std::size_t>(i - 1)] == code) return static_cast<ChartKind>(i);
  }
  return std::nullopt;
}

// The title is looked up by the kind's number and then translated.
std::string ChartKindTitle(ChartKind kind, Lang lang, int span) {
  std::string title(Tr(lang, kTitles[static_cast<std::size_t>(ChartKindNumber(kind) - 1)]));
  // Only the moving-range title carries its window width. With span 2 it ends in " (n=2)".
  if (kind == ChartKind::MovingRange) title += " (n=" + FormatInt(span) + ")";
  return title;
}

bool IsCharacteristicChart(ChartKind kind) {
  return kind == ChartKind::Mean || kind == ChartKind::Median || kind == ChartKind::Individuals;
}

int ChartExtraDecimals(ChartKind kind) { return kind == ChartKind::Mean || kind == ChartKind::StdDev ? 1 : 0; }

// A lower chart is allowed only in two cases.
bool LowerKindAllowed(ChartKind upper, ChartKind lower) {
  const int u = ChartKindNumber(upper);
  const int l = ChartKindNumber(lower);
  // Upper kinds numbered 1 to 4 accept any lower kind in that same range, the upper kind itself
  // included.
  if (u >= 1 && u <= 4) return l >= 1 && l <= 4;
  if (upper == ChartKind::Individuals) return lower == ChartKind::MovingRange;
  return false;
}

bool UpperKindAllowed(ChartKind upper) { return upper != ChartKind::MovingRange; }

// The percent scale has a per-100-units name on the u chart, where it counts nonconformities
// rather than a percentage.
std::string_view AttrScaleName(AttrScale scale, ChartKind kind) {
  switch (scale) {
    case AttrScale::Percent: return kind == ChartKind::U ? "Число несоответствий на 100 единиц" : "Процент";
    case AttrScale::Ppm: return "PPM";
    // Share leaves the switch and takes the default name below, as does any value the switch does
    // not list.
    case AttrScale::Share: break;
  }
  return "Доля  (от 0 до 1)";
}

std::string_view AttrScaleUnit(AttrScale scale, ChartKind kind) {
  switch (scale) {
    case AttrScale::Percent: return kind == ChartKind::U ? "нст/100ед" : "%";
    case AttrScale::Ppm: return "PPM";
    case AttrScale::Share: break;
  }
  return "";
}

std::string_view ChartAlias(int number) {
  if (number < 1 || number > static_cast<int>(kAliases.size())) return "???";
  return kAliases[static_cast<std::size_t>(number - 1)];
}

std::string_view LowerLimitTitle(LimitMode mode, Lang lang) {
  if (mode == LimitMode::Regulation) return Tr(lang, "Нижняя граница регулирования");
  return Tr(lang, "Нижняя контрольная граница");
}

std::string_view UpperLimitTitle(LimitMode mode, Lang lang) {
  if (mode == LimitMode::Regulation) {
    return Tr(lang, "Верхняя граница регулирования");
  }
  return Tr(lang, "Верхняя контрольная граница");
}

std::string_view LimitPairTitle(LimitMode mode, Lang lang) {
  if (mode == LimitMode::Regulation) return Tr(lang, "Границы регулирования");
  return Tr(lang, "Контрольная карта");
}

std::string_view CentralLineTitle(Lang lang) { return Tr(lang, "Центральная линия карты"); }

}  // namespace mv
