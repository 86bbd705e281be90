#pragma once
// What the window "Настройки графиков MSA" shows, apart from pixels: the common page, the one
// kind page a study kind gets, the groups of switches on it with their captions (the letter
// after '&' is the control's mnemonic), and the picture-size limits of its size dialog.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "msa/msa_chart_options.h"

namespace mv::msa {

inline constexpr std::string_view kMsaChartOptionsTitle = "Настройки графиков MSA";
inline constexpr std::string_view kMsaCommonPageTitle = " Общие ";
inline constexpr std::string_view kMsaPictureButton = "&Вывод графиков в отчет";
// The report pictures of the study charts are kept between these widths.
inline constexpr int kMsaPictureMinWidth = 400;
inline constexpr int kMsaPictureMaxWidth = 1500;

struct MsaOptionSwitch {
  MsaFlag flag;
  std::string_view caption;
};

// Switches under one heading; a heading "" is a group without a frame.
struct MsaOptionGroup {
  std::string_view heading;
  std::span<const MsaOptionSwitch> switches;
};

struct MsaOptionsPage {
  std::string_view title;
  std::span<const MsaOptionGroup> groups;
  bool sourceView = false;    // GRR: the view of the source data (offset 478) as a list
  bool columnColours = false; // bias: the four column colours (offset 507)
};

// The common page's switches: the coloured background and the conclusion.
std::span<const MsaOptionSwitch> MsaCommonSwitches();
// The kind page: 1 GRR, 2 calibre, 4 bias, 6 hypothesis test; nothing for any other kind
// (linearity has the common page only).
std::optional<MsaOptionsPage> MsaKindPage(int studyKind);

// The caption of the source-data list, and its entries in the order of GrrSourceView.
inline constexpr std::string_view kMsaSourceViewCaption = "Вид исх&одных данных:";
std::span<const std::string_view> MsaSourceViewEntries();
inline constexpr std::string_view kMsaColoursCaption = "Цвета столбцов:";

}  // namespace mv::msa
