#include "cli/capability_command.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/data_set.h"
#include "analysis/extended_capability.h"
#include "analysis/histogram.h"
#include "analysis/histogram_data.h"
#include "analysis/param_stat.h"
#include "analysis/quality_calculator.h"
#include "analysis/sample_selection.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/json_writer.h"
#include "core/messages.h"
#include "core/numbers.h"

namespace mv::cli {
namespace {

// --- capability ---

struct CapabilityArgs {
  std::string file;
  SelectionArgs selection{SampleRangeCheck::kCommandLine};
  int bins = 0;
  bool noFilter = false;
  // The figures beyond the default output, each only when asked for.
  bool allNormality = false;
  std::optional<double> ciLevel;  // fraction, from a percentage
  std::optional<CapMethod> method;
  double shift = 0;
  bool Extended() const { return allNormality || ciLevel || method; }
};

bool ParseCapabilityArgs(Args args, CapabilityArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--param",      "--block", "--blocks", "--samples", "--bins",
                                                    "--normality", "--ci",    "--method", "--shift"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (IsSelectionOption(option)) return TakeSelectionOption(option, value, a.selection, e);
    if (option == kNoFilterOption) {
      a.noFilter = true;
      return true;
    }
    if (option == "--normality") {
      if (value != "all") return BadValue(option, "'all'", value, e);
      a.allNormality = true;
      return true;
    }
    if (option == "--ci") {
      const auto level = TypedNumberValue(value);
      if (!level || *level < 50 || *level > 99.9) return BadValue(option, "a confidence level in percent (50..99.9)", value, e);
      a.ciLevel = *level / 100;
      return true;
    }
    if (option == "--method") {
      a.method = ParseCapMethod(value);
      if (!a.method) return BadValue(option, "normal, box-cox, johnson or percentile", value, e);
      return true;
    }
    if (option == "--shift") {
      const auto shift = TypedNumberValue(value);
      if (!shift || !std::isfinite(*shift)) return BadValue(option, "a number", value, e);
      a.shift = *shift;
      return true;
    }
    // --bins
    const auto k = ParseInteger(value, 1, 1000);
    if (!k) return BadValue(option, "a whole number of bins (limited to 5..20)", value, e);
    a.bins = static_cast<int>(*k);
    return true;
  };
  static constexpr std::string_view kFlags[] = {kNoFilterOption};
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  if (a.file.empty() || a.selection.param.empty()) {
    error = "expected FILE.mvl --param NAME|POSITION";
    return false;
  }
  if (a.shift != 0 && a.method != CapMethod::BoxCox) {
    error = "--shift applies to --method box-cox";
    return false;
  }
  if (a.selection.SamplesWithoutOneBlock()) {
    error = "--samples needs one block: --block N";
    return false;
  }
  return true;
}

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
  for (int i = 1; i <= h.binCount; ++i) w.Value(figure(*h.Bin(i)));
  w.EndArray();
}

void WriteHistogram(JsonWriter& w, const THistogram& h) {
  w.BeginObject();
  w.Field("valueCount", h.valueCount);
  w.Field("binCount", h.binCount);
  w.Field("binWidth", h.binWidth);
  w.Key("edges");
  w.BeginArray();
  for (int i = 1; i <= h.binCount; ++i) w.Value(h.Bin(i)->lower);
  if (h.binCount > 0) w.Value(h.Bin(h.binCount)->upper);
  w.EndArray();
  WriteBins(w, "counts", h, [](const HistogramBin& b) { return b.count; });
  WriteBins(w, "shares", h, [&h](const HistogramBin& b) {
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
  if (!i.computed) {
    w.Null();
    return;
  }
  w.BeginObject();
  w.Field("lower", i.lower);
  w.Field("upper", i.upper);
  w.EndObject();
}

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
      w.Optional("lambda", m.johnson.lambda, m.johnson.family != JohnsonFamily::SL);
      w.Field("reflected", m.johnson.reflected);
      w.Field("z", m.johnson.z);
      w.EndObject();
    }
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

// The figures asked for by --normality all, --ci and --method, after every default field.
void WriteExtended(JsonWriter& w, const CapabilityArgs& a, const CDataSet& data, const TParamStat& st,
                   const TSPCParameter& param) {
  const CapTolerance tolerance = ToleranceOf(param);
  ExtendedSettings settings;
  settings.tests = a.allNormality;
  settings.intervals = a.ciLevel.has_value();
  settings.level = a.ciLevel.value_or(0.95);
  settings.method = a.method;
  settings.boxCoxShift = a.shift;
  const ExtendedAnalysis x = ComputeExtended(CollectAnalysedValues(data), tolerance, FiguresOf(st),
                                             IntervalInputsOf(st, tolerance), settings);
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

int RunCapabilityChecked(const CapabilityArgs& a, std::ostream& out, std::ostream& err) {
  const auto dataset = ReadDataFile("capability", a.file, err);
  if (!dataset) return kExitFailed;
  if (a.noFilter) SwitchFiltersOff(*dataset);
  const TDatasetSPC& ds = *dataset;
  const int position = FindParameterArg(ds, a.selection.param);
  if (position == 0) {
    err << "capability: " << NoParameterText(a.file, a.selection.param)
        << " (give its name, short name or position; see info)\n";
    return kExitFailed;
  }
  const TSPCParameter& param = *ds.Parameter(position);
  SampleSelection selection;
  std::string error;
  if (!ResolveSelection(ds, a.file, param, a.selection, selection, error)) {
    err << "capability: " << error << "\n";
    return kExitFailed;
  }
  const std::vector<int>& blocks = selection.blocks;

  MessageCapture messages;
  const TParamStat st = ComputeParamStat(ds, position, blocks, selection.wholeBlocks ? 1 : selection.from,
                                         selection.wholeBlocks ? 0 : selection.to);
  CDataSet data;
  HistoExtract extract;
  if (!ExtractHistogramData(selection, position, data, extract)) {
    err << "capability: " << messages.First(kNoHistogramData) << "\n";
    return kExitFailed;
  }
  if (a.Extended() && param.kind == DataKind::Attr) {
    err << "capability: --normality, --ci and --method apply to quantitative parameters\n";
    return kExitFailed;
  }
  THistogram histogram;
  histogram.Compute(data, a.bins);
  // Values near the limits of a double: refused rather than printed as figures that are not numbers.
  if (!st.finite || !histogram.FiguresFinite()) {
    err << "capability: " << (st.finite ? HistogramNotFiniteText() : ParamStatNotFiniteText()) << "\n";
    return kExitFailed;
  }

  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  w.Key("parameter");
  w.BeginObject();
  w.Field("position", position);
  w.Field("name", SafeUtf8(param.name));
  w.Field("kind", KindCode(param.kind));
  w.Field("unit", SafeUtf8(param.unit));
  w.Field("decimals", param.decimals);
  w.Key("tolerance");
  WriteTolerance(w, param);
  w.EndObject();
  WriteFilterField(w, ds, param.kind, a.noFilter);
  w.Key("selection");
  w.BeginObject();
  w.Key("blocks");
  w.BeginArray();
  for (const int b : blocks) w.Value(b);
  w.EndArray();
  w.Optional("firstSample", st.firstSample, st.block != 0);
  w.Optional("lastSample", st.lastSample, st.block != 0);
  w.Field("individualValues", st.individual);
  w.EndObject();
  w.Field("samplesSeen", st.samplesSeen);
  w.Field("samplesUsed", st.samplesUsed);
  w.Field("valueCount", st.pointCount);
  w.Field("smallestSampleSize", st.minPoints);
  w.Field("largestSampleSize", st.maxPoints);
  w.Field("minimum", st.minValue);
  w.Field("maximum", st.maxValue);
  w.Field("meanOfSampleMeans", st.xDoubleBar);
  const bool attribute = param.kind == DataKind::Attr;
  if (!attribute) {
    w.Field("averageSampleSize", st.averagePoints);
    w.Field("averageSampleSizeRounded", st.nBar);
    w.Field("grandMean", st.grandMean);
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
    if (st.hasPercents) {
      w.String(LevelText(st.percentTotal, st.normality.normal, Lang::Ru, true));
    } else {
      w.Null();
    }
    w.EndObject();
    w.Key("normality");
    WriteNormality(w, st.normality);
  } else {
    w.Key("attribute");
    w.BeginObject();
    w.Field("nonconformityLevel", st.attrLevel);
    WriteOptional(w, "qualityLimit", param.Usl());
    w.Key("samplesAboveQualityLimit");
    if (st.hasQualityLimit) {
      w.Value(st.samplesAboveQualityLimit);
    } else {
      w.Null();
    }
    w.EndObject();
  }
  w.Key("boxPlot");
  WriteBoxPlot(w, histogram.boxPlot, param.decimals);
  w.Key("histogram");
  WriteHistogram(w, histogram);
  if (a.Extended()) WriteExtended(w, a, data, st, param);
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace

int RunCapability(Args args, std::ostream& out, std::ostream& err) {
  CapabilityArgs a;
  std::string error;
  if (!ParseCapabilityArgs(args, a, error)) {
    err << "capability: " << error << "\n";
    return kExitUsage;
  }
  return RunCapabilityChecked(a, out, err);
}

int RunQuality(Args args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> ppm, width;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg != "--ppm" && arg != "--width") {
      err << "quality: unexpected argument '" << SafeUtf8(arg) << "' (expected --ppm Q [--width W])\n";
      return kExitUsage;
    }
    if (i + 1 >= args.size()) {
      err << "quality: " << arg << " needs a value\n";
      return kExitUsage;
    }
    (arg == "--ppm" ? ppm : width) = args[++i];
  }
  if (!ppm) {
    err << "quality: expected --ppm Q [--width W]\n";
    return kExitUsage;
  }
  // The same checks and messages as the calculator's window, without its 9-character fields.
  MessageCapture messages;
  const auto q = ValidateNumber(kQualityLevelLabel, *ppm, kMinQualityLevel, kMaxQualityLevel);
  std::optional<double> w;
  if (q && width) w = ValidateNumber(kToleranceWidthLabel, *width, kMinToleranceWidth, kMaxToleranceWidth);
  if (!q || (width && !w)) {
    err << "quality: " << messages.First("bad input") << "\n";
    return kExitFailed;
  }
  const QualityTarget t = ComputeQualityTarget(*q, w);
  JsonWriter json(out);
  json.BeginObject();
  json.Field("targetLevelPpm", *q);
  WriteOptional(json, "toleranceWidth", w);
  json.Field("widthInSigmas", t.z);
  json.Field("targetIndex", t.index);
  json.Field("targetIndexText", t.indexText);
  json.Optional("targetSigma", t.sigma, t.hasSigma);
  json.Field("targetSigmaText", t.sigmaText);
  json.Field("note", kQualityCalculatorNote);
  json.EndObject();
  json.Done();
  return kExitOk;
}

const std::string_view kCapabilityDetails =
    "      The parameter by name, short name or position (see info). Blocks by position: --block N\n"
    "      (with --samples FROM-TO for part of it) or --blocks N,M,... (whole blocks); default every\n"
    "      block of the parameter's kind. --bins K asks for K bins (limited to 5..20); default\n"
    "      round(3.3 log10 N) + 1. Prints the sample statistics, sigmas, Cp/Cpk/Pp/Ppk/Cpm with\n"
    "      their statuses, the estimated nonconformity, the normality test, the box plot and the\n"
    "      histogram; for alternative parameters the nonconformity level and the samples above\n"
    "      the quality limit. The dataset's sample filter of the parameter's kind applies (\"filter\"\n"
    "      names it); --no-filter computes as if both filters were off.\n"
    "      Quantitative parameters only, each adding fields after the default ones:\n"
    "      --normality all adds the Anderson-Darling (A*2, n >= 8) and Shapiro-Wilk (3..5000 values)\n"
    "      tests; --ci LEVEL (percent, 50..99.9) the confidence intervals of Cp, Cpk, Pp, Ppk, Cpm;\n"
    "      --method normal|box-cox|johnson|percentile the capability by that method beside the normal\n"
    "      figures, with the suggested method and why; --shift C adds C before Box-Cox.\n";

const std::string_view kQualityDetails =
    "      Q: target nonconformity level in PPM (0.001..500000); W: tolerance width USL-LSL\n"
    "      (0.00001..1000000). Prints the index Cp (or Pp) and the sigma the process needs.\n";

}  // namespace mv::cli
