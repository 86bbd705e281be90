/*
 * Maps each chart kind to its display name and batch-command word through one table indexed by the
 * kind's value minus 1. It also looks up a kind from its word.
 */
#include "msa/msa_chart_kind.h"

#include <array>

namespace mv::msa {

namespace {

struct ChartEntry {
  std::string_view name;
  std::string_view word;
};
constexpr std::array<ChartEntry, kMsaChartCount> kCharts{{
    {"Карта средних", "average"},
    {"Карта размахов", "range"},
    {"Гистограмма", "histogram"},
    {"Линейность", "linearity"},
    {"Смещение", "bias"},
    {"Пригодность калибра", "calibre"},
    {"Эффективность и согласованность", "attribute"},
}};

const ChartEntry& Entry(MsaChartKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // Any kind outside 1 to the table size falls back to the first entry, so a lookup never reads
  // past the table.
  return kCharts[i >= 1 && i <= kCharts.size() ? i - 1 : 0];
}

}  // namespace

std::string_view MsaChartName(MsaChartKind kind) { return Entry(kind).name; }
std::string_view MsaChartWord(MsaChartKind kind) { return Entry(kind).word; }

std::optional<MsaChartKind> MsaChartKindOfWord(std::string_view word) {
  for (std::size_t i = 0; i < kCharts.size(); ++i) {
    // Words must match exactly, including case. The kind is index + 1, the inverse of Entry.
    if (kCharts[i].word == word) return static_cast<MsaChartKind>(i + 1);
  }
  return std::nullopt;
}

}  // namespace mv::msa
