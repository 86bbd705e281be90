#pragma once
// morvalen-cli chart: a control chart of one parameter printed as JSON.

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/chart_data.h"
#include "analysis/chart_options.h"
#include "analysis/ewma_cusum.h"
#include "cli/cli_support.h"

namespace mv::cli {

// The options that choose and build a chart, as chart and picture take them.
struct ChartArgs {
  std::string file;
  // A sample range is checked against its block as the selection dialog checks it.
  SelectionArgs selection{SampleRangeCheck::kSelectionDialog};
  std::string kindText;
  std::optional<ChartKind> upper;
  std::optional<ChartKind> lower;
  TChartOptions options;
  bool criteriaGiven = false;
  bool all = false;  // every point of the selection, not a window's first 1000
  bool noFilter = false;  // as if both sample filters were off
  // --kind EWMA or CUSUM: a time-weighted chart instead of the Shewhart kinds.
  std::optional<TimeWeightedKind> weighted;
  TimeWeightedOptions weightedOptions;
  std::optional<bool> overValues;  // --over values|means; nothing: means, values for subgroups of one
};

// Takes one of --kind, --criteria, --span, --scale, --regulation, --all; false with `error`.
bool TakeChartOption(const std::string& option, const std::string& value, ChartArgs& a, std::string& error);

// The EWMA and CUSUM options: whether `option` is one, and taking it (false with `error`).
bool IsTimeWeightedOption(const std::string& option);
// The refusal of those options without --kind EWMA or CUSUM.
inline constexpr std::string_view kTimeWeightedOptionsNeedKind =
    "--lambda, --width, --k, --h, --target, --sigma, --over, --steady and --head-start need --kind EWMA or CUSUM";
bool TakeTimeWeightedOption(const std::string& option, const std::string& value, ChartArgs& a, std::string& error);
// The time-weighted chart the options ask for; without --over, a selection whose subgroup means
// give no chart takes the individual values.
ChartBuildResult BuildTimeWeightedForArgs(const ChartArgs& a, const TChartTask& task, TimeWeightedChart& chart);

int RunChart(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// The lines --help prints under the command.
extern const std::string_view kChartDetails;

}  // namespace mv::cli
