#include "cli/chart_command.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/chart_kinds.h"
#include "analysis/chart_texts.h"
#include "analysis/control_chart.h"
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
  const std::size_t dash = text.find('-');
  a.upper = ChartKindOfCode(text.substr(0, dash));
  if (!a.upper || !UpperKindAllowed(*a.upper)) return false;
  if (dash == std::string::npos) return true;
  a.lower = ChartKindOfCode(text.substr(dash + 1));
  return a.lower && LowerKindAllowed(*a.upper, *a.lower);
}

// "1".."4", or criteria codes "C1,C3,C10" for a choice of its own.
bool ParseCriteria(const std::string& text, TCriteriaChoice& choice) {
  if (const auto set = ParseInteger(text, 1, kCriteriaSetCount - 1)) {
    choice.ChooseSet(static_cast<int>(*set));
    return true;
  }
  std::uint16_t mask = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find(',', pos), text.size());
    const std::string_view code = Trim(std::string_view(text).substr(pos, end - pos));
    int found = 0;
    for (int c = 1; c <= 10; ++c) {
      if (SameText(code, CriterionCode(c))) found = c;
    }
    if (found == 0) return false;
    mask |= CriterionBit(found);
    pos = end + 1;
  }
  choice.ChooseSet(kCustomCriteriaSet);
  choice.mask = mask;
  return true;
}

}  // namespace

bool TakeChartOption(const std::string& option, const std::string& value, ChartArgs& a, std::string& error) {
  const auto bad = [&](std::string_view form) { return BadValue(option, form, value, error); };
  if (option == "--regulation") {
    a.options.regulationLimits = true;
  } else if (option == "--all") {
    a.all = true;
  } else if (option == kNoFilterOption) {
    a.noFilter = true;
  } else if (option == "--kind") {
    a.kindText = value;
    a.weighted = TimeWeightedKindOfCode(value);
    if (a.weighted) {
      a.kindText = std::string(TimeWeightedCode(*a.weighted));
    } else if (!ParseKinds(value, a)) {
      return bad("X-R, X-S, X, M-R, x-MR, x, p, np, c, u, EWMA or CUSUM");
    }
  } else if (option == "--criteria") {
    if (!ParseCriteria(value, a.options.criteria)) return bad("a set 1..4 or criteria like C1,C2,C5");
    a.criteriaGiven = true;
  } else if (option == "--span") {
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
    a.options.pScale = a.options.uScale = scale;
  }
  return true;
}

// --lambda, --width, --k, --h, --target, --sigma, --over, --steady, --head-start.
bool TakeTimeWeightedOption(const std::string& option, const std::string& value, ChartArgs& a, std::string& error) {
  const auto bad = [&](std::string_view form) { return BadValue(option, form, value, error); };
  TimeWeightedOptions& o = a.weightedOptions;
  const auto number = TypedNumberValue(value);
  if (option == "--steady") {
    o.ewma.steadyLimits = true;
  } else if (option == "--head-start") {
    o.cusum.headStart = true;
  } else if (option == "--over") {
    if (value != "means" && value != "values") return bad("means or values");
    a.overValues = value == "values";
  } else if (option == "--target") {
    if (!number) return bad("a number");
    o.target = *number;
  } else if (option == "--sigma") {
    if (!number || !(*number > 0)) return bad("a number above 0");
    o.sigma = *number;
  } else if (option == "--lambda") {
    if (!number || !EwmaSettingsValid({*number, o.ewma.width, false})) return bad("a number above 0, at most 1");
    o.ewma.lambda = *number;
  } else if (option == "--width") {
    if (!number || !EwmaSettingsValid({o.ewma.lambda, *number, false})) return bad("a number above 0, at most 10");
    o.ewma.width = *number;
  } else if (option == "--k") {
    if (!number || !CusumSettingsValid({*number, o.cusum.h, false})) return bad("a number from 0 to 5");
    o.cusum.k = *number;
  } else {  // --h
    if (!number || !CusumSettingsValid({o.cusum.k, *number, false})) return bad("a number above 0, at most 50");
    o.cusum.h = *number;
  }
  return true;
}

bool IsTimeWeightedOption(const std::string& option) {
  for (const std::string_view o : {"--lambda", "--width", "--k", "--h", "--target", "--sigma", "--over", "--steady",
                                   "--head-start"}) {
    if (option == o) return true;
  }
  return false;
}

ChartBuildResult BuildTimeWeightedForArgs(const ChartArgs& a, const TChartTask& task, TimeWeightedChart& chart) {
  const std::size_t limit = a.all ? std::numeric_limits<std::size_t>::max() : kMaxChartPoints;
  ChartBuildResult built =
      BuildTimeWeightedChart(chart, task, *a.weighted, a.overValues.value_or(false), a.options, a.weightedOptions, limit);
  // Without --over a chart the means cannot give (subgroups of one value, fewer than two
  // samples) takes the individual values; when they cannot give one either, the means' reason
  // is the one told.
  if (!built.ok && !a.overValues) {
    TimeWeightedChart values;
    if (BuildTimeWeightedChart(values, task, *a.weighted, true, a.options, a.weightedOptions, limit).ok) {
      chart = std::move(values);
      built = {true, {}, {}};
    }
  }
  return built;
}

namespace {

bool ParseChartArgs(Args args, ChartArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {
      "--param", "--block", "--blocks", "--samples", "--kind", "--criteria", "--span",  "--scale",
      "--lambda", "--width", "--k",     "--h",       "--target", "--sigma", "--over"};
  static constexpr std::string_view kFlags[] = {"--regulation", "--all", kNoFilterOption, "--steady", "--head-start"};
  bool weightedOptionGiven = false;
  const auto take = [&a, &weightedOptionGiven](const std::string& option, const std::string& value, std::string& e) {
    if (IsSelectionOption(option)) return TakeSelectionOption(option, value, a.selection, e);
    if (IsTimeWeightedOption(option)) {
      weightedOptionGiven = true;
      return TakeTimeWeightedOption(option, value, a, e);
    }
    return TakeChartOption(option, value, a, e);
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  if (weightedOptionGiven && !a.weighted) {
    error = kTimeWeightedOptionsNeedKind;
    return false;
  }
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

std::string_view ScaleCode(AttrScale scale) {
  switch (scale) {
    case AttrScale::Percent: return "percent";
    case AttrScale::Ppm: return "ppm";
    case AttrScale::Share: break;
  }
  return "share";
}

std::string_view ModeName(LimitMode mode) {
  switch (mode) {
    case LimitMode::Control: return "control";
    case LimitMode::Regulation: return "regulation";
    case LimitMode::None: break;
  }
  return "none";
}

void WriteEntryFlags(JsonWriter& w, std::uint16_t flags) {
  static constexpr std::pair<std::uint16_t, std::string_view> kNames[] = {
      {chart_point_flag::kExcluded, "excluded"},     {chart_point_flag::kNote, "note"},
      {chart_point_flag::kBlockStart, "blockStart"}, {chart_point_flag::kOwnLimits, "ownLimits"},
      {chart_point_flag::kFiltered, "filtered"},
  };
  w.BeginArray();
  for (const auto& [bit, name] : kNames) {
    if ((flags & bit) != 0) w.String(name);
  }
  w.EndArray();
}

void WriteZones(JsonWriter& w, const CDataSet& set) {
  w.BeginObject();
  w.Field("valid", set.zones.valid);
  if (set.zones.valid) {
    w.Field("sigma", set.zones.sigma);
    w.Key("bands");
    w.BeginArray();
    const auto band = [&](const ChartZone& z, const ZoneBand& b, std::string_view side) {
      w.BeginObject();
      w.Field("label", b.label);
      w.Field("zone", std::string(1, z.letter));
      w.Field("side", side);
      w.Field("from", b.lowerEdge);
      w.Field("to", b.upperEdge);
      w.EndObject();
    };
    for (const ChartZone& z : set.zones.zones) band(z, z.upper, "upper");  // A, B, C
    for (auto z = set.zones.zones.rbegin(); z != set.zones.zones.rend(); ++z) band(*z, z->lower, "lower");  // C, B, A
    w.EndArray();
  }
  w.EndObject();
}

void WriteZoneStatistics(JsonWriter& w, const CDataSet& set) {
  const TZoneStat& st = set.zoneStat;
  static constexpr std::string_view kZoneKeys[] = {"outside", "A", "B", "C"};
  w.BeginObject();
  w.Field("total", st.total);
  w.Key("zones");
  w.BeginArray();
  for (int zone = 0; zone <= 3; ++zone) {
    const auto& cells = st.cells[static_cast<std::size_t>(zone)];
    w.BeginObject();
    w.Field("zone", kZoneKeys[zone]);
    w.Field("code", ZoneCode(zone));
    w.Field("name", ZoneName(zone));
    w.Field("count", cells[0].count);
    w.Field("percent", cells[0].percent);
    w.Field("upperCount", cells[1].count);
    w.Field("lowerCount", cells[2].count);
    w.Field("expectedPercent", ZoneExpectedPercent(zone));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

void WriteHits(JsonWriter& w, const CDataSet& set) {
  w.BeginArray();
  for (const TCriterionHit& h : set.signals) {
    w.BeginObject();
    w.Field("criterion", h.criterion);
    w.Field("code", CriterionCode(h.criterion));
    w.Field("first", h.first);
    w.Field("last", h.last);
    w.Field("count", h.count);
    w.Field("side", h.side);
    w.Field("mean", h.mean);
    w.Field("text", CriterionHitText(h, false));
    w.Field("longText", CriterionHitText(h, true));
    w.EndObject();
  }
  w.EndArray();
}

void WritePoints(JsonWriter& w, const TChart& chart, const CDataSet& set, const TDatasetSPC& ds) {
  static constexpr std::string_view kZones[] = {"outside", "A", "B", "C"};
  w.BeginArray();
  for (std::uint32_t i = 1; i <= set.Count(); ++i) {
    const TDataSetPoint& p = *set.Point(i);
    const TChartPoint& e = chart.data.points[i - 1];
    const bool present = (p.flags & dsp_flag::kPresent) != 0;
    // Before the first index (the first span - 1 points of a moving-range chart) a point has
    // no plotted value.
    const bool plotted = present && i >= set.FirstIndex();
    w.BeginObject();
    w.Field("index", i);
    w.Field("block", p.block);
    w.Field("sample", p.sample);
    w.Field("point", p.point);
    w.Optional("value", p.value, plotted);
    w.Field("present", present);
    w.Field("active", (p.flags & dsp_flag::kActive) != 0);
    w.Field("analysed", plotted && p.Analysed());
    w.Field("beyond", (p.flags & dsp_flag::kBeyond) != 0);
    w.Field("inSeries", (p.flags & dsp_flag::kSeries) != 0);
    if (set.zones.valid && i >= set.FirstIndex()) {
      const ZonePlace place = PointZone(set, i, &chart.data, chart.ownLimitsUsed);
      w.Field("zone", kZones[place.zone & 3]);
      w.Field("side", place.side == 1 ? "upper" : "lower");
      w.Field("sigmaDistance", PointZoneDistance(set, i, &chart.data, chart.ownLimitsUsed));
    }
    w.Key("entryFlags");
    WriteEntryFlags(w, e.flags);
    if (chart.attribute) {
      const TSPCBlock* b = ds.Block(e.block);
      const TSPCSample* s = b ? b->Sample(e.sample) : nullptr;
      w.Field("sampleSize", s ? s->sampleSize : 0);
    }
    if ((e.flags & chart_point_flag::kOwnLimits) != 0) {
      w.Key("ownLimits");
      w.BeginObject();
      w.Field("lower", e.ownLower);
      w.Field("upper", e.ownUpper);
      w.EndObject();
    }
    w.EndObject();
  }
  w.EndArray();
}

void WriteLimit(JsonWriter& w, std::string_view key, const std::string& code, const std::string& title, bool present,
                double value) {
  w.Key(key);
  w.BeginObject();
  w.Field("code", code);
  w.Field("title", title);
  w.Field("present", present);
  w.Optional("value", value, present);
  w.EndObject();
}

void WriteChart(JsonWriter& w, const TChart& chart, std::string_view role, const TDatasetSPC& ds,
                int criteriaInForce) {
  const ChartSeries& s = *chart.Current();
  const CDataSet& set = s.set;
  w.BeginObject();
  w.Field("role", role);
  w.Field("kind", ChartKindNumber(chart.kind));
  w.Field("code", chart.code);
  w.Field("title", chart.title);
  w.Field("titleEnglish", ChartKindTitle(chart.kind, Lang::En, chart.span));
  w.Field("unit", SafeUtf8(chart.unit));
  w.Field("decimals", chart.decimals);
  w.Field("pointCount", set.Count());
  w.Field("selectionPoints", chart.data.selectionCount);
  w.Field("limited", chart.data.Limited());
  w.Field("limitMode", ModeName(chart.limitMode));
  switch (chart.kind) {
    case ChartKind::Mean:
    case ChartKind::Range:
    case ChartKind::StdDev:
    case ChartKind::Median:
      w.Key("subgroups");
      w.BeginObject();
      w.Field("meanSize", s.meanSubgroupSize);
      w.Field("largestSize", s.largestSubgroupSize);
      w.Field("averageRange", s.averageRange);
      if (chart.kind == ChartKind::StdDev) w.Field("averageStdDev", set.mean);
      w.EndObject();
      break;
    case ChartKind::Individuals:
      w.Key("movingRanges");
      w.BeginObject();
      w.Field("span", chart.span);
      w.Field("averageMovingRange", s.averageMovingRange);
      w.Field("sigmaWithin", s.sigmaWithin);
      w.EndObject();
      break;
    case ChartKind::MovingRange:
      w.Key("movingRanges");
      w.BeginObject();
      w.Field("span", chart.span);
      w.Field("averageMovingRange", set.mean);
      w.EndObject();
      break;
    default: {
      const TChartDataX& d = chart.data;
      w.Key("attribute");
      w.BeginObject();
      w.Field("meanSampleSize", d.meanSize);
      w.Key("sizeBand");
      w.BeginObject();
      w.Field("low", d.BandLow());
      w.Field("high", d.BandHigh());
      w.EndObject();
      w.Field("smallestSampleSize", d.minSize);
      w.Field("largestSampleSize", d.maxSize);
      w.Field("limitsComputable", chart.limitsComputable);
      w.Field("scale", chart.scaled ? ScaleCode(chart.attrScale) : "share");
      w.Field("scaleFactor", chart.scale);
      w.EndObject();
      break;
    }
  }
  w.Key("centralLine");
  w.BeginObject();
  w.Field("code", ChartAlias(chart_alias::kCl));
  w.Field("title", CentralLineTitle(chart.lang));
  w.Field("value", set.mean);
  w.Field("shown", chart.centralLineShown);
  w.EndObject();
  WriteLimit(w, "upperLimit", chart.upperCode, chart.upperTitle, set.hasUcl, set.ucl);
  WriteLimit(w, "lowerLimit", chart.lowerCode, chart.lowerTitle, set.hasLcl, set.lcl);
  w.Field("limitsShown", chart.limitsShown);
  w.Field("ownLimitsUsed", chart.ownLimitsUsed);
  w.Field("beyondCount", chart.beyondCount);
  w.Key("statistics");
  w.BeginObject();
  w.Field("present", set.presentCount);
  w.Field("analysed", set.activeCount);
  w.Field("firstIndex", set.FirstIndex());
  w.Field("mean", set.mean);
  w.Field("stdDev", set.stdDev);
  w.Field("min", set.min);
  w.Field("max", set.max);
  w.EndObject();
  w.Key("lines");
  w.BeginArray();
  for (const ChartLine& line : chart.lines) {
    w.BeginObject();
    w.Field("code", line.code);
    w.Field("title", line.title);
    w.Field("value", line.value);
    w.EndObject();
  }
  w.EndArray();
  w.Key("axis");
  w.BeginObject();
  w.Field("min", chart.axisMin);
  w.Field("max", chart.axisMax);
  w.EndObject();
  w.Key("zones");
  WriteZones(w, set);
  w.Key("zoneStatistics");
  WriteZoneStatistics(w, set);
  w.Key("criteriaFound");
  w.BeginArray();
  for (int c = 1; c <= 10; ++c) {
    if (set.criterionFound[static_cast<std::size_t>(c - 1)]) w.String(CriterionCode(c));
  }
  w.EndArray();
  w.Field("hitCount", set.signals.size());
  w.Key("hits");
  WriteHits(w, set);
  // The texts the chart window shows under the chart.
  const ChartConclusion conclusion = ConclusionLine(chart, criteriaInForce);
  w.Key("conclusion");
  w.BeginObject();
  w.Field("text", conclusion.text);
  w.Field("mark", conclusion.mark == ConclusionMark::Good  ? "good"
                  : conclusion.mark == ConclusionMark::Bad ? "bad"
                                                           : "none");
  w.EndObject();
  w.Field("zoneAnalysis", set.zones.valid ? ZoneAnalysisFull(set.zoneStat) : std::string());
  w.Key("points");
  WritePoints(w, chart, set, ds);
  w.EndObject();
}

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
  for (const int b : selection.blocks) {
    w.BeginObject();
    w.Field("position", b);
    w.Field("name", SafeUtf8(ds.Block(b)->name));
    w.EndObject();
  }
  w.EndArray();
  w.Key("samples");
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

// Every plotted value of a time-weighted chart with its limits and marks, one object per entry
// of the point list underneath.
void WriteTimeWeightedPoints(JsonWriter& w, const TimeWeightedChart& chart) {
  const CDataSet& set = chart.base.Current()->set;
  w.BeginArray();
  for (std::uint32_t i = 1; i <= set.Count(); ++i) {
    const TDataSetPoint& p = *set.Point(i);
    const bool present = (p.flags & dsp_flag::kPresent) != 0;
    w.BeginObject();
    w.Field("index", i);
    w.Field("block", p.block);
    w.Field("sample", p.sample);
    w.Field("point", p.point);
    w.Optional("value", p.value, present);
    w.Field("analysed", set.IsAnalysed(i));
    w.Key("entryFlags");
    WriteEntryFlags(w, chart.base.data.points[i - 1].flags);
    if (chart.kind == TimeWeightedKind::Ewma) {
      const EwmaPoint& e = chart.ewma.points[i - 1];
      if (e.plotted) {
        w.Field("step", e.step);
        w.Field("z", e.z);
        w.Field("lcl", e.lcl);
        w.Field("ucl", e.ucl);
        w.Field("beyond", e.beyond);
      }
    } else {
      const CusumPoint& c = chart.cusum.points[i - 1];
      if (c.plotted) {
        w.Field("upper", c.upper);
        w.Field("lower", c.lower);
        w.Field("upperRun", c.upperRun);
        w.Field("lowerRun", c.lowerRun);
        w.Field("beyondUpper", c.beyondUpper);
        w.Field("beyondLower", c.beyondLower);
      }
    }
    w.EndObject();
  }
  w.EndArray();
}

void WriteTimeWeightedChart(JsonWriter& w, const TimeWeightedChart& chart, const TimeWeightedOptions& o) {
  const ChartSeries& s = *chart.base.Current();
  w.BeginObject();
  w.Field("code", TimeWeightedCode(chart.kind));
  w.Field("title", chart.title);
  w.Field("titleEnglish", TimeWeightedTitle(chart.kind, Lang::En));
  w.Field("unit", SafeUtf8(chart.base.unit));
  w.Field("decimals", chart.base.decimals);
  w.Field("over", chart.individuals ? "values" : "means");
  w.Field("pointCount", s.set.Count());
  w.Field("selectionPoints", chart.base.data.selectionCount);
  w.Field("limited", chart.base.data.Limited());
  w.Key("sigma");
  w.BeginObject();
  w.Field("value", chart.sigma);
  w.Field("estimator", chart.sigmaText);
  w.Field("given", o.sigma.has_value());
  if (chart.individuals) {
    w.Field("span", chart.base.span);
    w.Field("averageMovingRange", s.averageMovingRange);
  } else {
    w.Field("meanSubgroupSize", s.meanSubgroupSize);
    w.Field("averageRange", s.averageRange);
  }
  w.EndObject();
  w.Key("centre");
  w.BeginObject();
  w.Field("value", chart.centre);
  w.Field("source", chart.targetGiven ? "target" : "mean");
  w.Field("mean", s.set.mean);
  w.EndObject();
  w.Key("settings");
  w.BeginObject();
  if (chart.kind == TimeWeightedKind::Ewma) {
    w.Field("lambda", o.ewma.lambda);
    w.Field("width", o.ewma.width);
    w.Field("limits", o.ewma.steadyLimits ? "steady" : "exact");
    w.Field("steadyLower", chart.centre - chart.ewma.steadyHalf);
    w.Field("steadyUpper", chart.centre + chart.ewma.steadyHalf);
  } else {
    w.Field("k", o.cusum.k);
    w.Field("h", o.cusum.h);
    w.Field("K", chart.cusum.k);
    w.Field("H", chart.cusum.h);
    w.Field("headStart", o.cusum.headStart);
  }
  w.EndObject();
  w.Key("runLengths");
  w.BeginObject();
  w.Field("method", "Brook-Evans Markov chain");
  w.Field("inControl", chart.runLengths.inControl);
  w.Field("shift1Sigma", chart.runLengths.shifted);
  w.EndObject();
  w.Field("beyondCount", chart.BeyondCount());
  if (chart.kind == TimeWeightedKind::Ewma) {
    w.Field("firstSignal", chart.ewma.firstSignal);
  } else {
    w.Key("signals");
    w.BeginArray();
    for (const CusumSignal& sig : chart.cusum.signals) {
      w.BeginObject();
      w.Field("index", sig.index);
      w.Field("side", sig.side > 0 ? "upper" : "lower");
      w.Field("sum", sig.sum);
      w.Field("run", sig.run);
      w.Field("shiftStart", sig.shiftStart);
      w.Field("newMean", sig.newMean);
      w.EndObject();
    }
    w.EndArray();
  }
  w.Key("axis");
  w.BeginObject();
  w.Field("min", chart.axisMin);
  w.Field("max", chart.axisMax);
  w.EndObject();
  w.Field("conclusion", TimeWeightedConclusion(chart));
  w.Key("points");
  WriteTimeWeightedPoints(w, chart);
  w.EndObject();
}

int RunTimeWeighted(const ChartArgs& a, const TDatasetSPC& ds, const TSPCParameter& param, int parameter,
                    const TChartTask& task, std::ostream& out, std::ostream& err) {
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
  w.Field("kind", a.kindText);
  w.Key("chart");
  WriteTimeWeightedChart(w, chart, a.weightedOptions);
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

int RunChart(Args args, std::ostream& out, std::ostream& err) {
  ChartArgs a;
  std::string error;
  if (!ParseChartArgs(args, a, error)) {
    err << "chart: " << error << "\n";
    return kExitUsage;
  }
  const auto dataset = ReadDataFile("chart", a.file, err);
  if (!dataset) return kExitFailed;
  if (a.noFilter) SwitchFiltersOff(*dataset);
  const TDatasetSPC& ds = *dataset;
  const int parameter = FindParameterArg(ds, a.selection.param);
  if (parameter == 0) {
    err << "chart: " << NoParameterText(a.file, a.selection.param) << "\n";
    return kExitFailed;
  }
  const TSPCParameter& param = *ds.Parameter(parameter);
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
  if (a.weighted) return RunTimeWeighted(a, ds, param, parameter, task, out, err);

  // Every chart is built before anything is printed: a chart that cannot be built prints none.
  std::vector<std::pair<TChart, std::string_view>> charts;
  std::optional<std::uint32_t> limitedFrom;  // the selection's points when a chart left some out
  for (const auto& [kind, role] : {std::pair{a.upper, "upper"}, std::pair{a.lower, "lower"}}) {
    if (!kind) continue;
    TChart& chart = charts.emplace_back(TChart{}, role).first;
    const std::size_t limit = a.all ? std::numeric_limits<std::size_t>::max() : kMaxChartPoints;
    const ChartBuildResult built = BuildChart(chart, task, *kind, a.options, limit);
    if (!built.ok) {
      err << "chart: " << OneLine(built.message, built.details) << "\n";
      return kExitFailed;
    }
    if (chart.data.Limited() && !limitedFrom) limitedFrom = chart.data.selectionCount;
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
  for (int c = 1; c <= 10; ++c) {
    if ((a.options.criteria.mask & CriterionBit(c)) != 0) w.String(CriterionCode(c));
  }
  w.EndArray();
  w.EndObject();
  w.Key("options");
  w.BeginObject();
  w.Field("span", a.options.span);
  w.Field("scale", ScaleCode(a.options.pScale));
  w.Field("regulation", a.options.regulationLimits);
  w.EndObject();
  w.Key("charts");
  w.BeginArray();
  for (const auto& [chart, role] : charts) WriteChart(w, chart, role, ds, a.options.criteria.CriteriaCount());
  w.EndArray();
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace mv::cli
