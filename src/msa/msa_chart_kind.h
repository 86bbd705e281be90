#pragma once
// The charts of the studies, numbered as the report settings keep their check marks (byte 417 + k
// of the report block for chart k) and as the chart page offers them per study kind.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mv::msa {

enum class MsaChartKind : std::uint8_t {
  Average = 1,    // GRR
  Range = 2,      // GRR
  Histogram = 3,  // GRR
  Linearity = 4,
  Bias = 5,
  Calibre = 6,
  Attribute = 7,  // hypothesis test: effectiveness and agreement
};
inline constexpr int kMsaChartCount = 7;

// "Карта средних", "Карта размахов", "Гистограмма", "Линейность", "Смещение",
// "Пригодность калибра", "Эффективность и согласованность".
std::string_view MsaChartName(MsaChartKind kind);
// The batch command's word: "average", "range", "histogram", "linearity", "bias", "calibre",
// "attribute"; and back (nothing for another word).
std::string_view MsaChartWord(MsaChartKind kind);
std::optional<MsaChartKind> MsaChartKindOfWord(std::string_view word);
// The charts of a study kind in their order, as its study class offers them
// (TMSAInspection::Charts; defined beside it); empty for a kind without charts.
std::span<const MsaChartKind> MsaChartsOfStudyKind(int studyKind);

}  // namespace mv::msa
