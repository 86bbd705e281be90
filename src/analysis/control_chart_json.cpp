/*
 * Turns a computed control chart, or an EWMA or CUSUM chart, into one JSON object through a
 * JsonWriter, with the fields always in the same order. WriteChartJson writes the header fields
 * first, then a block that depends on the chart kind. After that come the centre line and limits,
 * statistics, zones, run-test hits and conclusion, and last one object per point from the helpers
 * below. WriteTimeWeightedChartJson follows the same path for time-weighted charts. The helpers
 * write only a value or container and leave the key to their caller, except WriteAxis and
 * WriteLimit, which write their own key. Each helper closes every object and array it opens before
 * it returns, so the writer stays balanced.
 */
#include "analysis/control_chart_json.h"

#include <cstdint>
#include <string>
#include <utility>

#include "analysis/chart_kinds.h"
#include "analysis/chart_texts.h"
#include "analysis/special_causes.h"
#include "core/cp1251.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "core/text.h"

namespace mv {

// Share, and any value outside the listed cases, falls out of the switch to the final return, so a
// code is always returned.
std::string_view AttrScaleCode(AttrScale scale) {
  switch (scale) {
    case AttrScale::Percent: return "percent";
    case AttrScale::Ppm: return "ppm";
    case AttrScale::Share: break;
  }
  return "share";
}

namespace {

// None, and any value outside the three cases, falls out of the switch to "none".
std::string_view ModeName(LimitMode mode) {
  switch (mode) {
    case LimitMode::Control: return "control";
    case LimitMode::Regulation: return "regulation";
    case LimitMode::None: break;
  }
  return "none";
}

// Names are written in the order of kNames, not in bit order, and bits missing from the table are
// dropped; flags 0 gives [] and kNote|kExcluded gives ["excluded","note"].
void WriteEntryFlags(JsonWriter& w, std::uint16_t flags) {
  // Each entry pairs one chart point flag with the name it is written under.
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

// {"min", "max"} of a chart's value axis under "axis".
void WriteAxis(JsonWriter& w, double min, double max) {
  w.Key("axis");
  w.BeginObject();
  w.Field("min", min);
  w.Field("max", max);
  w.EndObject();
}

// When the zones are not valid only {"valid": false} is written. With n zones the band array holds
// 2n objects, and the lower side is walked in reverse so the list mirrors the upper side about the
// centre.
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
      // The zone letter is written as a one-character string.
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

// Writes one object per zone index 0 to 3, in the order of kZoneKeys: cells[0] gives count and
// percent, cells[1] upperCount and cells[2] lowerCount, beside the expected percent of that zone.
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

// One object per hit, in the order of set.signals; the short and long texts are both built from
// the same hit.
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

// Point i is 1-based in the data set and 0-based in chart.data.points, so the chart's point list
// must hold at least set.Count() entries.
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
    // The value is gated on plotted, so a missing point and one before FirstIndex are treated
    // alike.
    w.Optional("value", p.value, plotted);
    w.Field("present", present);
    w.Field("active", (p.flags & dsp_flag::kActive) != 0);
    // A point before the first index is never reported as analysed, even when p.Analysed() holds.
    w.Field("analysed", plotted && p.Analysed());
    w.Field("beyond", (p.flags & dsp_flag::kBeyond) != 0);
    w.Field("inSeries", (p.flags & dsp_flag::kSeries) != 0);
    // Zone placement uses the chart's own limits when ownLimitsUsed is set; `& 3` keeps the index
    // inside the four names of kZones, and any side other than 1 is written as "lower".
    if (set.zones.valid && i >= set.FirstIndex()) {
      const ZonePlace place = PointZone(set, i, &chart.data, chart.ownLimitsUsed);
      w.Field("zone", kZones[place.zone & 3]);
      w.Field("side", place.side == 1 ? "upper" : "lower");
      w.Field("sigmaDistance", PointZoneDistance(set, i, &chart.data, chart.ownLimitsUsed));
    }
    w.Key("entryFlags");
    WriteEntryFlags(w, e.flags);
    // Attribute points report their sample size through the entry's block and sample; a block or
    // sample that cannot be found gives 0.
    if (chart.attribute) {
      const TSPCBlock* b = ds.Block(e.block);
      const TSPCSample* s = b ? b->Sample(e.sample) : nullptr;
      w.Field("sampleSize", s ? s->sampleSize : 0);
    }
    // Only entries flagged kOwnLimits carry their own lower and upper limit.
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

// The value is gated on present, so a limit the data set lacks still writes its code and title.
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

}  // namespace

void WriteChartJson(JsonWriter& w, const TChart& chart, std::string_view role, const TDatasetSPC& ds,
                    int criteriaInForce) {
  // Current() is dereferenced directly, so the chart must have a current series when this is
  // called.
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
  // Mean, Range, StdDev and Median charts get "subgroups"; Individuals and MovingRange get
  // "movingRanges"; every other kind reaches default and is written as an attribute chart.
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
      // On a StdDev chart the plotted values are standard deviations, so the data set's mean is
      // their average.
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
      // On a moving-range chart the plotted values are the moving ranges, so set.mean is their
      // average.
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
      // An unscaled chart always reports "share", whatever attrScale holds.
      w.Field("scale", chart.scaled ? AttrScaleCode(chart.attrScale) : "share");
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
  // Whether each limit is present comes from the data set (hasUcl, hasLcl); whether limits are
  // shown is written separately as limitsShown.
  WriteLimit(w, "upperLimit", chart.upperCode, chart.upperTitle, set.hasUcl, set.ucl);
  WriteLimit(w, "lowerLimit", chart.lowerCode, chart.lowerTitle, set.hasLcl, set.lcl);
  w.Field("limitsShown", chart.limitsShown);
  w.Field("ownLimitsUsed", chart.ownLimitsUsed);
  w.Field("beyondCount", chart.beyondCount);
  w.Key("statistics");
  w.BeginObject();
  w.Field("present", set.presentCount);
  // "analysed" is fed from the data set's active count.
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
  WriteAxis(w, chart.axisMin, chart.axisMax);
  w.Key("zones");
  WriteZones(w, set);
  w.Key("zoneStatistics");
  WriteZoneStatistics(w, set);
  w.Key("criteriaFound");
  w.BeginArray();
  // Criteria 1 to 10 map to criterionFound[0..9]; only the found ones are listed, by code and in
  // criterion order.
  for (int c = 1; c <= 10; ++c) {
    if (set.criterionFound[static_cast<std::size_t>(c - 1)]) w.String(CriterionCode(c));
  }
  w.EndArray();
  // hitCount equals the length of the "hits" array written next.
  w.Field("hitCount", set.signals.size());
  w.Key("hits");
  WriteHits(w, set);
  // The texts the chart window shows under the chart.
  const ChartConclusion conclusion = ConclusionLine(chart, criteriaInForce);
  w.Key("conclusion");
  w.BeginObject();
  w.Field("text", conclusion.text);
  // Good gives "good", Bad gives "bad", and any other mark gives "none".
  w.Field("mark", conclusion.mark == ConclusionMark::Good  ? "good"
                  : conclusion.mark == ConclusionMark::Bad ? "bad"
                                                           : "none");
  w.EndObject();
  // Without valid zones the zone analysis is an empty string.
  w.Field("zoneAnalysis", set.zones.valid ? ZoneAnalysisFull(set.zoneStat) : std::string());
  w.Key("points");
  WritePoints(w, chart, set, ds);
  w.EndObject();
}

namespace {

// Every plotted value of a time-weighted chart with its limits and marks, one object per entry
// of the point list underneath.
void WriteTimeWeightedPoints(JsonWriter& w, const TimeWeightedChart& chart) {
  // The points come from the base chart's current series, which must exist.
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
    // Unlike WritePoints there is no first-index test here: every present point carries its value.
    w.Optional("value", p.value, present);
    // IsAnalysed(i) on the data set decides this flag, not the point's own flags.
    w.Field("analysed", set.IsAnalysed(i));
    w.Key("entryFlags");
    WriteEntryFlags(w, chart.base.data.points[i - 1].flags);
    // The per-point figures are written only for plotted points; any kind other than Ewma reads
    // the CUSUM point list, so that list must match set.Count() as well.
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

}  // namespace

// Writes the header, the sigma and centre used, the settings, the run lengths, the signals, the
// axis, the conclusion and the points, in that order.
void WriteTimeWeightedChartJson(JsonWriter& w, const TimeWeightedChart& chart, const TimeWeightedOptions& o) {
  const ChartSeries& s = *chart.base.Current();
  w.BeginObject();
  w.Field("code", TimeWeightedCode(chart.kind));
  w.Field("title", chart.title);
  w.Field("titleEnglish", TimeWeightedTitle(chart.kind, Lang::En));
  w.Field("unit", SafeUtf8(chart.base.unit));
  w.Field("decimals", chart.base.decimals);
  // Chosen by chart.individuals, which also picks the moving-range or subgroup figures written
  // under "sigma".
  w.Field("over", chart.individuals ? "values" : "means");
  w.Field("pointCount", s.set.Count());
  w.Field("selectionPoints", chart.base.data.selectionCount);
  w.Field("limited", chart.base.data.Limited());
  w.Key("sigma");
  w.BeginObject();
  w.Field("value", chart.sigma);
  w.Field("estimator", chart.sigmaText);
  // "given" says whether the options carried a sigma; chart.sigma is written either way.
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
  // The data set's mean is written beside the centre, so a centre taken from a target can be
  // compared with it.
  w.Field("source", chart.targetGiven ? "target" : "mean");
  w.Field("mean", s.set.mean);
  w.EndObject();
  w.Key("settings");
  w.BeginObject();
  if (chart.kind == TimeWeightedKind::Ewma) {
    w.Field("lambda", o.ewma.lambda);
    w.Field("width", o.ewma.width);
    w.Field("limits", o.ewma.steadyLimits ? "steady" : "exact");
    // The steady limits are centre ± steadyHalf (centre 10 and steadyHalf 0.6 give 9.4 and 10.6);
    // they are written whether the chart uses steady or exact limits.
    w.Field("steadyLower", chart.centre - chart.ewma.steadyHalf);
    w.Field("steadyUpper", chart.centre + chart.ewma.steadyHalf);
  } else {
    // Lowercase k and h come from the options, uppercase K and H from the built chart.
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
  // EWMA reports only its first signal; CUSUM lists every signal in the order of cusum.signals.
  if (chart.kind == TimeWeightedKind::Ewma) {
    w.Field("firstSignal", chart.ewma.firstSignal);
  } else {
    w.Key("signals");
    w.BeginArray();
    for (const CusumSignal& sig : chart.cusum.signals) {
      w.BeginObject();
      w.Field("index", sig.index);
      // A positive side is "upper"; zero or negative is "lower".
      w.Field("side", sig.side > 0 ? "upper" : "lower");
      w.Field("sum", sig.sum);
      w.Field("run", sig.run);
      w.Field("shiftStart", sig.shiftStart);
      w.Field("newMean", sig.newMean);
      w.EndObject();
    }
    w.EndArray();
  }
  WriteAxis(w, chart.axisMin, chart.axisMax);
  w.Field("conclusion", TimeWeightedConclusion(chart));
  w.Key("points");
  WriteTimeWeightedPoints(w, chart);
  w.EndObject();
}

}  // namespace mv
