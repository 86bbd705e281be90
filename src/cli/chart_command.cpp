/*
 * Runs the chart command. The command line is parsed into ChartArgs, the data file is read, and
 * the parameter and sample selection are resolved into a TChartTask. It then builds either a
 * time-weighted chart (EWMA or CUSUM) or a Shewhart upper chart with an optional lower one, and
 * prints it as one JSON object. ParseChartArgs hands each option to the selection parser, the
 * time-weighted parser or the chart parser, checked in that order. Every refusal goes to the error
 * stream with the "chart: " prefix. JSON reaches the output only after each chart has been built.
 */
#include "cli/chart_command.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/chart_kinds.h"
#include "analysis/chart_texts.h"
#include "analysis/control_chart.h"
#include "analysis/control_chart_json.h"
#include "analysis/special_causes.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "core/text.h"

namespace mv::cli {
namespace {

// "X-R", "x-MR", "p": the upper kind and an optional lower one.
bool ParseKinds(const std::string& text, ChartArgs& a) {
  // With no dash, find gives npos and substr(0, npos) takes the whole text. So "p" names only the
  // upper kind, and the lower kind is left as it was.
  const std::size_t dash = text.find('-');
  a.upper = ChartKindOfCode(text.substr(0, dash));
  // An unknown code, or a kind that may not stand as the upper chart, refuses the text before the
  // lower part is looked at.
  if (!a.upper || !UpperKindAllowed(*a.upper)) return false;
  if (dash == std::string::npos) return true;
  a.lower = ChartKindOfCode(text.substr(dash + 1));
  // "X-R" takes "X" as the upper kind and "R" as the lower one. The pair must be one that
  // LowerKindAllowed accepts for that upper kind.
  return a.lower && LowerKindAllowed(*a.upper, *a.lower);
}

// "1".."4", or criteria codes "C1,C3,C10" for a choice of its own.
bool ParseCriteria(const std::string& text, TCriteriaChoice& choice) {
  // A whole number in the set range chooses that numbered set. Anything else, including a number
  // out of range, is read as a list of criterion codes, where it then matches no code.
  if (const auto set = ParseInteger(text, 1, kCriteriaSetCount - 1)) {
    choice.ChooseSet(static_cast<int>(*set));
    return true;
  }
  std::uint16_t mask = 0;
  std::size_t pos = 0;
  // Each comma-separated piece is trimmed and must match one of the ten criterion codes. An empty
  // piece, as from "C1," or "C1,,C3", matches none and refuses the whole text. After the last
  // piece, end is text.size(), so pos moves past the end and the loop stops.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find(',', pos), text.size());
    const std::string_view code = Trim(std::string_view(text).substr(pos, end - pos));
    int found = 0;
    for (int c = 1; c <= 10; ++c) {
      // The search does not stop at the first match: the last c whose code matches is the one
      // kept.
      if (SameText(code, CriterionCode(c))) found = c;
    }
    if (found == 0) return false;
    // A code given twice sets the same bit again, so "C1,C1" gives the same mask as "C1".
    mask |= CriterionBit(found);
    pos = end + 1;
  }
  choice.ChooseSet(kCustomCriteriaSet);
  // The mask is assigned after ChooseSet, so the listed codes are what stays in it, whatever
  // ChooseSet does to the mask.
  choice.mask = mask;
  return true;
}

}  // namespace

// Takes one chart option into `a`; the flags ignore `value`. An option not matched by name falls
// to the --scale branch.
bool TakeChartOption(const std::string& option, const std::string& value, ChartArgs& a, std::string& error) {
  const auto bad = [&](std::string_view form) { return BadValue(option, form, value, error); };
  if (option == "--regulation") {
    a.options.regulationLimits = true;
  } else if (option == "--all") {
    a.all = true;
  } else if (option == kNoFilterOption) {
    a.noFilter = true;
  } else if (option == "--kind") {
    // For the Shewhart kinds the text is kept as typed, since it is printed as the output's
    // "kind". An EWMA or CUSUM code is replaced below by its canonical spelling.
    a.kindText = value;
    a.weighted = TimeWeightedKindOfCode(value);
    // The time-weighted codes are tried first. Only when the text is none of them is it parsed as
    // upper and lower Shewhart kinds.
    if (a.weighted) {
      a.kindText = std::string(TimeWeightedCode(*a.weighted));
    } else if (!ParseKinds(value, a)) {
      return bad("X-R, X-S, X, M-R, x-MR, x, p, np, c, u, EWMA or CUSUM");
    }
  } else if (option == "--criteria") {
    if (!ParseCriteria(value, a.options.criteria)) return bad("a set 1..4 or criteria like C1,C2,C5");
    a.criteriaGiven = true;
  } else if (option == "--span") {
    // The moving-range span must be 2 to 10 values; anything outside is refused, not clamped.
    const auto n = ParseInteger(value, 2, 10);
    if (!n) return bad("a span from 2 to 10");
    a.options.span = static_cast<std::uint8_t>(*n);
  } else {  // --scale
    AttrScale scale = AttrScale::Share;
    if (value == "percent") {
      scale = AttrScale::Percent;
    } else if (value == "ppm") {
      scale = AttrScale::Ppm;
    } else if (value != "share") {
      return bad("share, percent or ppm");
    }
    // One --scale sets both the p and the u chart's scale to the same value; "share" keeps Share.
    a.options.pScale = a.options.uScale = scale;
  }
  return true;
}

// --lambda, --width, --k, --h, --target, --sigma, --over, --steady, --head-start.
bool TakeTimeWeightedOption(const std::string& option, const std::string& value, ChartArgs& a, std::string& error) {
  const auto bad = [&](std::string_view form) { return BadValue(option, form, value, error); };
  TimeWeightedOptions& o = a.weightedOptions;
  // The number is parsed once for every option. The flags and --over never look at it, so only the
  // options that need a number refuse text that is not one.
  const auto number = TypedNumberValue(value);
  if (option == "--steady") {
    o.ewma.steadyLimits = true;
  } else if (option == "--head-start") {
    o.cusum.headStart = true;
  } else if (option == "--over") {
    if (value != "means" && value != "values") return bad("means or values");
    // Stored as an optional. An explicit "--over means" turns off the fallback to individual
    // values in BuildTimeWeightedForArgs, which applies only when --over is absent.
    a.overValues = value == "values";
  } else if (option == "--target") {
    if (!number) return bad("a number");
    o.target = *number;
  } else if (option == "--sigma") {
    // Written as !(x > 0) so that a NaN, which compares false with everything, is refused along
    // with zero and negative values.
    if (!number || !(*number > 0)) return bad("a number above 0");
    o.sigma = *number;
  } else if (option == "--lambda") {
    // Lambda is checked together with the width currently held, and the width below with the
    // lambda held. Each new value is therefore checked against the other's value at that moment,
    // whichever of the two comes first.
    if (!number || !EwmaSettingsValid({*number, o.ewma.width, false})) return bad("a number above 0, at most 1");
    o.ewma.lambda = *number;
  } else if (option == "--width") {
    if (!number || !EwmaSettingsValid({o.ewma.lambda, *number, false})) return bad("a number above 0, at most 10");
    o.ewma.width = *number;
  } else if (option == "--k") {
    // As for EWMA, k is checked with the current h, and h with the current k.
    if (!number || !CusumSettingsValid({*number, o.cusum.h, false})) return bad("a number from 0 to 5");
    o.cusum.k = *number;
  } else {  // --h
    if (!number || !CusumSettingsValid({o.cusum.k, *number, false})) return bad("a number above 0, at most 50");
    o.cusum.h = *number;
  }
  return true;
}

// This list must name the same options that TakeTimeWeightedOption handles. An option left out
// here would reach TakeChartOption and be taken as --scale.
bool IsTimeWeightedOption(const std::string& option) {
  for (const std::string_view o : {"--lambda", "--width", "--k", "--h", "--target", "--sigma", "--over", "--steady",
                                   "--head-start"}) {
    if (option == o) return true;
  }
  return false;
}

ChartBuildResult BuildTimeWeightedForArgs(const ChartArgs& a, const TChartTask& task, TimeWeightedChart& chart) {
  // Without --all the chart stops at kMaxChartPoints points. With --all the limit is the largest
  // size_t, so no point is dropped.
  const std::size_t limit = a.all ? std::numeric_limits<std::size_t>::max() : kMaxChartPoints;
  ChartBuildResult built =
      BuildTimeWeightedChart(chart, task, *a.weighted, a.overValues.value_or(false), a.options, a.weightedOptions, limit);
  // Without --over a chart the means cannot give (subgroups of one value, fewer than two
  // samples) takes the individual values; when they cannot give one either, the means' reason
  // is the one told.
  if (!built.ok && !a.overValues) {
    TimeWeightedChart values;
    // The retry over individual values uses the same kind, options and limit; when it fails, its
    // reason is discarded.
    if (BuildTimeWeightedChart(values, task, *a.weighted, true, a.options, a.weightedOptions, limit).ok) {
      chart = std::move(values);
      // The retry's own result is replaced by a plain success with no message.
      built = {true, {}, {}};
    }
  }
  return built;
}

namespace {

bool ParseChartArgs(Args args, ChartArgs& a, std::string& error) {
  // The options that take a value; every other option must be one of kFlags. The free argument is
  // stored in a.file.
  static constexpr std::string_view kWithValue[] = {
      "--param", "--block", "--blocks", "--samples", "--kind", "--criteria", "--span",  "--scale",
      "--lambda", "--width", "--k",     "--h",       "--target", "--sigma", "--over"};
  static constexpr std::string_view kFlags[] = {"--regulation", "--all", kNoFilterOption, "--steady", "--head-start"};
  bool weightedOptionGiven = false;
  // Routes each option to the parser that owns it. It also records whether any EWMA or CUSUM
  // option was seen, because that can only be judged once --kind is known, and --kind may come
  // later on the line.
  const auto take = [&a, &weightedOptionGiven](const std::string& option, const std::string& value, std::string& e) {
    if (IsSelectionOption(option)) return TakeSelectionOption(option, value, a.selection, e);
    if (IsTimeWeightedOption(option)) {
      weightedOptionGiven = true;
      return TakeTimeWeightedOption(option, value, a, e);
    }
    return TakeChartOption(option, value, a, e);
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  // This check comes first, so a time-weighted option without a time-weighted kind is reported
  // even when other required arguments are missing too.
  if (weightedOptionGiven && !a.weighted) {
    error = kTimeWeightedOptionsNeedKind;
    return false;
  }
  // A file, a parameter and some kind, Shewhart or time-weighted, are all required.
  if (a.file.empty() || a.selection.param.empty() || (!a.upper && !a.weighted)) {
    error = "expected FILE.mvl --param NAME|POSITION --kind KIND";
    return false;
  }
  if (a.selection.SamplesWithoutOneBlock()) {
    error = "--samples needs --block";
    return false;
  }
  return true;
}

// Writes the "parameter" object: the parameter's 1-based position in the dataset, with its name,
// unit, decimals and data kind.
void WriteParameter(JsonWriter& w, int position, const TSPCParameter& param) {
  w.Key("parameter");
  w.BeginObject();
  w.Field("position", position);
  w.Field("name", SafeUtf8(param.name));
  w.Field("unit", SafeUtf8(param.unit));
  w.Field("decimals", param.decimals);
  w.Field("kind", KindCode(param.kind));
  w.EndObject();
}

void WriteSelection(JsonWriter& w, const TDatasetSPC& ds, const SampleSelection& selection) {
  w.Key("selection");
  w.BeginObject();
  w.Key("blocks");
  w.BeginArray();
  // Blocks are written by position, and each block's name is looked up in the dataset through that
  // position.
  for (const int b : selection.blocks) {
    w.BeginObject();
    w.Field("position", b);
    w.Field("name", SafeUtf8(ds.Block(b)->name));
    w.EndObject();
  }
  w.EndArray();
  w.Key("samples");
  // Whole blocks print "all"; otherwise the output gives the from and to sample numbers of the
  // range.
  if (selection.wholeBlocks) {
    w.String("all");
  } else {
    w.BeginObject();
    w.Field("from", selection.from);
    w.Field("to", selection.to);
    w.EndObject();
  }
  w.EndObject();
}

int RunTimeWeighted(const ChartArgs& a, const TDatasetSPC& ds, const TSPCParameter& param, int parameter,
                    const TChartTask& task, std::ostream& out, std::ostream& err) {
  // Time-weighted charts plot the X or x chart's values, so the parameter must fit ChartKind::Mean
  // whichever of EWMA or CUSUM was asked for.
  if (!ParameterFitsChart(param, ChartKind::Mean)) {
    err << "chart: the parameter '" << SafeUtf8(param.name) << "' cannot be shown on a " << a.kindText << " chart\n";
    return kExitFailed;
  }
  TimeWeightedChart chart;
  const ChartBuildResult built = BuildTimeWeightedForArgs(a, task, chart);
  if (!built.ok) {
    err << "chart: " << OneLine(built.message, built.details) << "\n";
    return kExitFailed;
  }
  // A chart cut to the limit is still printed. The notice goes to the error stream, so the JSON on
  // the output is unaffected.
  if (chart.base.data.Limited()) {
    err << "chart: the selection holds " << chart.base.data.selectionCount << " points; the chart shows the first "
        << kMaxChartPoints << " of them, as a chart window does (--all charts every point)\n";
  }
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  WriteParameter(w, parameter, param);
  WriteFilterField(w, ds, param.kind, a.noFilter);
  WriteSelection(w, ds, task.selection);
  // Unlike the Shewhart output there is no criteria or options object here; the EWMA and CUSUM
  // settings are passed to the chart's own writer.
  w.Field("kind", a.kindText);
  w.Key("chart");
  WriteTimeWeightedChartJson(w, chart, a.weightedOptions);
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace

const std::string_view kChartDetails =
    "      Options:\n"
    "        --param NAME|POSITION        the parameter (required)\n"
    "        --kind KIND                  X-R, X-S, X, M-R, x-MR, x, p, np, c, u, or any upper\n"
    "                                     kind with an allowed lower one (required)\n"
    "        --block N | --blocks 1,3     the blocks (default: every block of the parameter's kind)\n"
    "        --samples FROM-TO            samples of the one --block\n"
    "        --criteria SET               1 out of limits, 2 (default), 3, 4, or C1,C2,... of one's own\n"
    "        --span W                     span of the moving ranges, 2..10 (default 2)\n"
    "        --scale share|percent|ppm    scale of the p and u charts (default share)\n"
    "        --regulation                 X and M charts: the regulation limits LRL/URL\n"
    "        --all                        every point of the selection (a chart window, and\n"
    "                                     the command without it, show the first 1000)\n"
    "        --no-filter                  as if both sample filters were off (by default the\n"
    "                                     dataset's filter of the parameter's kind applies)\n"
    "      Time-weighted charts (--kind EWMA or CUSUM, over the X or x chart's values):\n"
    "        --over means|values          subgroup means (default; values when the means give\n"
    "                                     no chart, e.g. subgroups of one) or individual values\n"
    "        --target T                   the centre mu0 (default: the mean of the values)\n"
    "        --sigma S                    a known sigma of the plotted values (default: R/d2/sqrt(n)\n"
    "                                     of the subgroups, MR/d2 of individual values)\n"
    "        --lambda L --width K         EWMA weight 0<L<=1 (0.2) and limit width (3 sigma)\n"
    "        --steady                     EWMA: the steady-state limits, not the exact ones\n"
    "        --k K --h H                  CUSUM reference value (0.5) and decision interval (4)\n"
    "                                     in sigmas\n"
    "        --head-start                 CUSUM: fast initial response, both sums start at H/2\n";

// Returns kExitUsage for a command line that cannot be parsed, and kExitFailed for a file,
// parameter, selection or chart that cannot be used. It returns kExitOk only after the JSON is
// written.
int RunChart(Args args, std::ostream& out, std::ostream& err) {
  ChartArgs a;
  std::string error;
  if (!ParseChartArgs(args, a, error)) {
    err << "chart: " << error << "\n";
    return kExitUsage;
  }
  const auto dataset = ReadDataFile("chart", a.file, err);
  if (!dataset) return kExitFailed;
  // Filters are turned off on the loaded dataset before anything is looked up, so the selection
  // and every chart are resolved with both filters off.
  if (a.noFilter) SwitchFiltersOff(*dataset);
  const TDatasetSPC& ds = *dataset;
  const int parameter = FindParameterArg(ds, a.selection.param);
  // FindParameterArg gives 0 when no parameter was found; positions start at 1.
  if (parameter == 0) {
    err << "chart: " << NoParameterText(a.file, a.selection.param) << "\n";
    return kExitFailed;
  }
  const TSPCParameter& param = *ds.Parameter(parameter);
  // Both Shewhart kinds are checked before the selection is resolved. For a time-weighted chart
  // both are empty, and the loop does nothing.
  for (const auto kind : {a.upper, a.lower}) {
    if (kind && !ParameterFitsChart(param, *kind)) {
      err << "chart: the parameter '" << SafeUtf8(param.name) << "' cannot be shown on a " << ChartKindCode(*kind)
          << " chart\n";
      return kExitFailed;
    }
  }

  TChartTask task;
  task.parameters = {parameter};
  if (!ResolveSelection(ds, a.file, param, a.selection, task.selection, error)) {
    err << "chart: " << error << "\n";
    return kExitFailed;
  }
  // Time-weighted charts take their own path and never reach the Shewhart code below.
  if (a.weighted) return RunTimeWeighted(a, ds, param, parameter, task, out, err);

  // Every chart is built before anything is printed: a chart that cannot be built prints none.
  // One chart is held at a time (with --all a chart of millions of points is hundreds of MB):
  // the lower one is built first to see that it can be, then the upper one, which is written
  // and whose columns the lower one, built again, takes over. Where both are refused, the
  // upper one's reason is told.
  const std::size_t limit = a.all ? std::numeric_limits<std::size_t>::max() : kMaxChartPoints;
  TChart chart;
  std::optional<std::uint32_t> limitedFrom;  // the selection's points when a chart left some out
  // Every build fills the one shared chart. limitedFrom keeps the selection count of the first
  // chart that was cut to the limit, and a later chart does not overwrite it.
  const auto build = [&](ChartKind kind) {
    const ChartBuildResult built = BuildChart(chart, task, kind, a.options, limit);
    if (built.ok && chart.data.Limited() && !limitedFrom) limitedFrom = chart.data.selectionCount;
    return built;
  };
  // Starts as success, so that without a lower kind the check loop below lets it pass.
  ChartBuildResult lowerBuilt{true, {}, {}};
  if (a.lower) lowerBuilt = build(*a.lower);
  const ChartBuildResult upperBuilt = build(*a.upper);
  // The upper result is checked first, so when both builds fail, the upper chart's reason is the
  // one printed.
  for (const ChartBuildResult* built : {&upperBuilt, static_cast<const ChartBuildResult*>(&lowerBuilt)}) {
    if (!built->ok) {
      err << "chart: " << OneLine(built->message, built->details) << "\n";
      return kExitFailed;
    }
  }
  if (limitedFrom) {
    err << "chart: the selection holds " << *limitedFrom << " points; the chart shows the first " << kMaxChartPoints
        << " of them, as a chart window does (--all charts every point)\n";
  }

  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  WriteParameter(w, parameter, param);
  WriteFilterField(w, ds, param.kind, a.noFilter);
  WriteSelection(w, ds, task.selection);
  w.Field("kind", a.kindText);
  w.Key("criteria");
  w.BeginObject();
  w.Field("set", a.options.criteria.set);
  w.Field("name", CriteriaChoiceText(a.options.criteria));
  w.Field("mask", a.options.criteria.mask);
  w.Key("inForce");
  w.BeginArray();
  // Lists the codes whose bits are in the mask, in order from criterion 1 to 10. A mask holding
  // only the bits of criteria 1 and 3 prints those two codes, as CriterionCode spells them.
  for (int c = 1; c <= 10; ++c) {
    if ((a.options.criteria.mask & CriterionBit(c)) != 0) w.String(CriterionCode(c));
  }
  w.EndArray();
  w.EndObject();
  w.Key("options");
  w.BeginObject();
  w.Field("span", a.options.span);
  // Only the p scale is written; --scale always sets p and u to the same value.
  w.Field("scale", AttrScaleCode(a.options.pScale));
  w.Field("regulation", a.options.regulationLimits);
  w.EndObject();
  w.Key("charts");
  w.BeginArray();
  // The chart in memory at this point is the upper one, the last built above.
  WriteChartJson(w, chart, "upper", ds, a.options.criteria.CriteriaCount());
  if (a.lower) {
    (void)BuildChart(chart, task, *a.lower, a.options, limit);  // built above: it builds again
    WriteChartJson(w, chart, "lower", ds, a.options.criteria.CriteriaCount());
  }
  w.EndArray();
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace mv::cli
