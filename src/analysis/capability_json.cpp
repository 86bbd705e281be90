/*
 * Writes capability results as JSON through a JsonWriter, with field names fixed here. The
 * normality, box plot and histogram writers each open and close an object of their own, so the
 * caller must be at a point where a value may follow. The parameter-statistics and extended
 * writers add keyed members to an object the caller has already opened and closes afterwards. The
 * anonymous helpers each write a key and then its value, for whiskers, indices, normality tests,
 * intervals and the non-normal method. A figure that only means something under a condition goes
 * to `Optional` together with that condition, and the texts come from the chart-text functions in
 * Russian.
 */
#include "analysis/capability_json.h"

#include <optional>
#include <string_view>

#include "analysis/chart_texts.h"
#include "analysis/histogram_data.h"
#include "analysis/quality_calculator.h"
#include "core/json_writer.h"
#include "core/numbers.h"

namespace mv {
namespace {

// Each outlier entry pairs a value with its multiplicity, written as "count", so a value that
// repeats appears once.
void WriteWhisker(JsonWriter& w, std::string_view key, const BoxPlotWhisker& whisker) {
  w.Key(key);
  w.BeginObject();
  w.Field("end", whisker.end);
  w.Field("fence", whisker.fence);
  w.Field("length", whisker.length);
  w.Key("outliers");
  w.BeginArray();
  for (const BoxPlotOutlier& o : whisker.outliers) {
    w.BeginObject();
    w.Field("value", o.value);
    w.Field("count", o.multiplicity);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

// The status is always written so that a reader can tell why the value is not there; the value
// goes out only with the kComputed status, and the text uses 2 decimals.
void WriteIndex(JsonWriter& w, std::string_view key, const TCapIndex& index) {
  w.Key(key);
  w.BeginObject();
  w.Optional("value", index.value, index.status == cap_status::kComputed);
  w.Field("status", index.status);
  w.Field("statusText", CapIndexText(index, 2, Lang::Ru, true));
  w.EndObject();
}

// One array of a figure of every bin.
template <typename Figure>
void WriteBins(JsonWriter& w, std::string_view key, const THistogram& h, Figure figure) {
  w.Key(key);
  w.BeginArray();
  // Bins are numbered from 1 to binCount; with 0 bins the array stays empty.
  for (int i = 1; i <= h.binCount; ++i) w.Value(figure(*h.Bin(i)));
  w.EndArray();
}

// `anderson` picks the statistic's field names: Anderson-Darling writes "a2" and "a2Adjusted",
// Shapiro-Wilk writes "w". Both write "pValue", "normal" and the text.
void WriteTest(JsonWriter& w, std::string_view key, const NormalityTest& t, bool anderson) {
  w.Key(key);
  w.BeginObject();
  w.Field("computed", t.computed);
  w.Field("valueCount", t.count);
  if (anderson) {
    w.Optional("a2", t.statistic, t.computed);
    w.Optional("a2Adjusted", t.adjusted, t.computed);
  } else {
    w.Optional("w", t.statistic, t.computed);
  }
  w.Optional("pValue", t.pValue, t.computed);
  w.Optional("normal", t.normal, t.computed);
  w.Field("text", anderson ? AndersonDarlingText(t) : ShapiroWilkText(t));
  w.EndObject();
}

void WriteInterval(JsonWriter& w, std::string_view key, const IndexInterval& i) {
  w.Key(key);
  // An interval that was not computed still writes its key, with null in place of the object.
  if (!i.computed) {
    w.Null();
    return;
  }
  w.BeginObject();
  w.Field("lower", i.lower);
  w.Field("upper", i.upper);
  w.EndObject();
}

// "method", "name", "computed" and "suggestion" are written in every case; "refusal" only when the
// method was not computed; the fitted parameters, indices, percentiles, nonconformity and test
// only when it was.
void WriteMethod(JsonWriter& w, const NonNormalCapability& m, const MethodSuggestion& s) {
  w.BeginObject();
  w.Field("method", CapMethodKey(m.method));
  w.Field("name", CapMethodName(m.method));
  w.Field("computed", m.computed);
  if (!m.computed) {
    w.Field("refusal", m.refusal);
  } else {
    if (m.method == CapMethod::BoxCox) {
      w.Key("boxCox");
      w.BeginObject();
      w.Field("lambda", m.boxCox.lambda);
      w.Field("lambdaUsed", m.boxCox.lambdaRounded);
      w.Field("shift", m.boxCox.shift);
      w.EndObject();
    }
    if (m.method == CapMethod::Johnson) {
      w.Key("johnson");
      w.BeginObject();
      w.Field("family", JohnsonFamilyName(m.johnson.family));
      w.Field("gamma", m.johnson.gamma);
      w.Field("eta", m.johnson.eta);
      w.Field("epsilon", m.johnson.epsilon);
      // The Johnson lambda is written as meaningful for every family except SL.
      w.Optional("lambda", m.johnson.lambda, m.johnson.family != JohnsonFamily::SL);
      w.Field("reflected", m.johnson.reflected);
      w.Field("z", m.johnson.z);
      w.EndObject();
    }
    // The percentile method has no classical indices; its Pp and Ppk are only in the "percentile"
    // block below.
    if (m.method != CapMethod::Percentile) {
      w.Key("capability");
      w.BeginObject();
      WriteIndex(w, "cp", m.cp);
      WriteIndex(w, "cpk", m.cpk);
      WriteIndex(w, "pp", m.pp);
      WriteIndex(w, "ppk", m.ppk);
      w.EndObject();
    }
    w.Key("percentile");
    w.BeginObject();
    w.Field("x00135", m.q00135);
    w.Field("x05", m.q05);
    w.Field("x99865", m.q99865);
    WriteIndex(w, "pp", m.percentilePp);
    WriteIndex(w, "ppk", m.percentilePpk);
    w.EndObject();
    w.Key("nonconformity");
    w.BeginObject();
    w.Field("estimated", m.hasPercents);
    w.Optional("percentBelowLsl", m.percentBelow, m.hasPercents);
    w.Optional("percentAboveUsl", m.percentAbove, m.hasPercents);
    w.Optional("percentTotal", m.percentTotal, m.hasPercents);
    w.EndObject();
    // The percentile method tests the raw values and the others test the transformed values; the
    // key says which, and both use the Anderson-Darling form.
    WriteTest(w, m.method == CapMethod::Percentile ? "normalityOfValues" : "normalityTransformed", m.normality, true);
    if (!m.note.empty()) w.Field("note", m.note);
  }
  w.Key("suggestion");
  w.BeginObject();
  w.Field("method", CapMethodKey(s.method));
  w.Field("reason", s.reason);
  w.EndObject();
  w.EndObject();
}

}  // namespace

void WriteNormalityJson(JsonWriter& w, const TNormality& n) {
  w.BeginObject();
  w.Field("computed", n.computed);
  w.Field("enoughData", n.enoughData);
  w.Field("normal", n.normal);
  // The statistic and critical value depend on both flags, since a test can be computed without
  // enough data.
  w.Optional("statistic", n.statistic, n.computed && n.enoughData);
  w.Optional("criticalValue", n.critical, n.computed && n.enoughData);
  w.Field("text", NormalityText(n, Lang::Ru, true));
  w.EndObject();
}

void WriteBoxPlotJson(JsonWriter& w, const TBoxPlot& b, int decimals) {
  w.BeginObject();
  w.Field("computed", b.computed);
  w.Field("text", BoxPlotText(b, decimals));
  // Without a computed box plot, only "computed" and the text are written.
  if (b.computed) {
    w.Field("valueCount", b.count);
    w.Field("mean", b.mean);
    w.Field("q1", b.q1);
    w.Field("median", b.median);
    w.Field("q3", b.q3);
    w.Field("interquartileRange", b.iqr);
    w.Field("outlierCount", b.outlierCount);
    WriteWhisker(w, "lowerWhisker", b.lower);
    WriteWhisker(w, "upperWhisker", b.upper);
  }
  w.EndObject();
}

void WriteHistogramJson(JsonWriter& w, const THistogram& h) {
  w.BeginObject();
  w.Field("valueCount", h.valueCount);
  w.Field("binCount", h.binCount);
  w.Field("binWidth", h.binWidth);
  w.Key("edges");
  w.BeginArray();
  // Each bin's lower edge plus the last bin's upper edge gives binCount + 1 edges: 3 bins give 4
  // edges, and 0 bins give an empty array.
  for (int i = 1; i <= h.binCount; ++i) w.Value(h.Bin(i)->lower);
  if (h.binCount > 0) w.Value(h.Bin(h.binCount)->upper);
  w.EndArray();
  WriteBins(w, "counts", h, [](const HistogramBin& b) { return b.count; });
  WriteBins(w, "shares", h, [&h](const HistogramBin& b) {
    // A bin of 5 among 20 values gives 0.25; with no values every share is 0 rather than a
    // division by zero.
    return h.valueCount ? static_cast<double>(b.count) / h.valueCount : 0.0;
  });
  WriteBins(w, "shareDensities", h, [](const HistogramBin& b) { return b.shareDensity; });
  WriteBins(w, "normalDensityAtCentres", h, [](const HistogramBin& b) { return b.normalDensity; });
  w.Key("uniqueValues");
  w.BeginObject();
  w.Field("count", h.uniqueValues.size());
  w.Field("overflow", h.uniqueOverflow);
  w.Field("text", UniqueValuesText(h));
  w.EndObject();
  w.EndObject();
}

// Adds members to the caller's open object and opens or closes nothing at this level.
void WriteParamStatJson(JsonWriter& w, const TParamStat& st, const TSPCParameter& param) {
  w.Field("samplesSeen", st.samplesSeen);
  w.Field("samplesUsed", st.samplesUsed);
  w.Field("valueCount", st.pointCount);
  w.Field("smallestSampleSize", st.minPoints);
  w.Field("largestSampleSize", st.maxPoints);
  w.Field("minimum", st.minValue);
  w.Field("maximum", st.maxValue);
  w.Field("meanOfSampleMeans", st.xDoubleBar);
  // Attribute parameters get only the "attribute" block. The others get sample sizes, sigmas,
  // indices, nonconformity and normality.
  const bool attribute = param.kind == DataKind::Attr;
  if (!attribute) {
    w.Field("averageSampleSize", st.averagePoints);
    w.Field("averageSampleSizeRounded", st.nBar);
    w.Field("grandMean", st.grandMean);
    // The same rBar goes under a name that depends on whether the statistics are of individual
    // values.
    w.Field(st.individual ? "averageMovingRange" : "averageRange", st.rBar);
    w.Field("averageStandardDeviation", st.sBar);
    w.Field("sigmaFromAverageStandardDeviation", st.sigmaFromS);
    w.Field("sigmaWithin", st.sigmaWithin);
    w.Field("sigmaOverall", st.sigmaOverall);
    w.Key("capability");
    w.BeginObject();
    WriteIndex(w, "cp", st.cp);
    WriteIndex(w, "cpk", st.cpk);
    WriteIndex(w, "pp", st.pp);
    WriteIndex(w, "ppk", st.ppk);
    WriteIndex(w, "cpm", st.cpm);
    w.EndObject();
    w.Key("nonconformity");
    w.BeginObject();
    w.Field("estimated", st.hasPercents);
    w.Optional("percentBelowLsl", st.percentBelow, st.hasPercents);
    w.Optional("percentAboveUsl", st.percentAbove, st.hasPercents);
    w.Optional("percentTotal", st.percentTotal, st.hasPercents);
    w.Key("levelText");
    // The level text needs the estimated percentages, so without them the key holds null.
    if (st.hasPercents) {
      w.String(LevelText(st.percentTotal, st.normality.normal, Lang::Ru, true));
    } else {
      w.Null();
    }
    w.EndObject();
    w.Key("normality");
    WriteNormalityJson(w, st.normality);
  } else {
    w.Key("attribute");
    w.BeginObject();
    w.Field("nonconformityLevel", st.attrLevel);
    const std::optional<double> qualityLimit = param.Usl();
    // The limit is the parameter's USL; the 0 only fills the call when there is none.
    w.Optional("qualityLimit", qualityLimit.value_or(0), qualityLimit.has_value());
    w.Key("samplesAboveQualityLimit");
    // This follows the statistics' own flag, not whether the USL above exists.
    if (st.hasQualityLimit) {
      w.Value(st.samplesAboveQualityLimit);
    } else {
      w.Null();
    }
    w.EndObject();
  }
}

// Only the sections whose flags are set are written; the others leave their keys out entirely
// rather than writing null.
void WriteExtendedJson(JsonWriter& w, const ExtendedAnalysis& x) {
  if (x.hasTests) {
    w.Key("normalityTests");
    w.BeginObject();
    WriteTest(w, "andersonDarling", x.andersonDarling, true);
    WriteTest(w, "shapiroWilk", x.shapiroWilk, false);
    w.EndObject();
  }
  if (x.hasIntervals) {
    w.Key("confidenceIntervals");
    w.BeginObject();
    w.Field("level", x.intervals.level);
    WriteInterval(w, "cp", x.intervals.cp);
    WriteInterval(w, "cpk", x.intervals.cpk);
    WriteInterval(w, "pp", x.intervals.pp);
    WriteInterval(w, "ppk", x.intervals.ppk);
    WriteInterval(w, "cpm", x.intervals.cpm);
    w.EndObject();
  }
  if (x.hasMethod) {
    w.Key("nonNormal");
    WriteMethod(w, x.method, x.suggestion);
  }
}

}  // namespace mv
