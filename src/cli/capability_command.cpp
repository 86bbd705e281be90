/*
 * Runs the capability and quality commands. capability parses its options into CapabilityArgs,
 * loads the file, optionally switches the sample filters off, and resolves the parameter and the
 * blocks and samples. It then computes the parameter statistics and histogram and writes one JSON
 * object. The extended figures need the extracted values, so that path computes statistics, values
 * and histogram in separate steps and adds the extended section last. quality reads no file: it
 * checks a target PPM and an optional tolerance width and prints the index and sigma they require.
 */
#include "cli/capability_command.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/capability_json.h"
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
  // 0 lets the histogram choose the bin count. The parser accepts 1..1000, and the help text
  // states the count is limited to 5..20.
  int bins = 0;
  bool noFilter = false;
  // The figures beyond the default output, each only when asked for.
  bool allNormality = false;
  // For example, --ci 95 stores 0.95.
  std::optional<double> ciLevel;  // fraction, from a percentage
  std::optional<CapMethod> method;
  double shift = 0;
  // Any of the three options switches the run to the path that extracts the values. --shift alone
  // cannot switch it, since parsing requires --method box-cox with a nonzero shift.
  bool Extended() const { return allNormality || ciLevel || method; }
};

bool ParseCapabilityArgs(Args args, CapabilityArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--param",      "--block", "--blocks", "--samples", "--bins",
                                                    "--normality", "--ci",    "--method", "--shift"};
  // Selection options are tried first, then the no-filter flag. A listed option not matched below
  // is --bins.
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
      // The range is inclusive, so '99.9' passes and '100' fails.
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
  // A nonzero shift is accepted only with Box-Cox. An explicit --shift 0 passes with any method,
  // because it cannot be told from the default.
  if (a.shift != 0 && a.method != CapMethod::BoxCox) {
    error = "--shift applies to --method box-cox";
    return false;
  }
  // A sample range without exactly one block is refused here, before the file is read.
  if (a.selection.SamplesWithoutOneBlock()) {
    error = "--samples needs one block: --block N";
    return false;
  }
  return true;
}

// The figures asked for by --normality all, --ci and --method, after every default field.
void WriteExtended(JsonWriter& w, const CapabilityArgs& a, const CDataSet& data, const TParamStat& st,
                   const TSPCParameter& param) {
  const CapTolerance tolerance = ToleranceOf(param);
  ExtendedSettings settings;
  settings.tests = a.allNormality;
  settings.intervals = a.ciLevel.has_value();
  // Without --ci, intervals are off and the level falls back to 0.95.
  settings.level = a.ciLevel.value_or(0.95);
  settings.method = a.method;
  settings.boxCoxShift = a.shift;
  const ExtendedAnalysis x = ComputeExtended(CollectAnalysedValues(data), tolerance, FiguresOf(st),
                                             IntervalInputsOf(st, tolerance), settings);
  WriteExtendedJson(w, x);
}

int RunCapabilityChecked(const CapabilityArgs& a, std::ostream& out, std::ostream& err) {
  const auto dataset = ReadDataFile("capability", a.file, err);
  if (!dataset) return kExitFailed;
  // Filters are switched off on the loaded dataset before any computation, so every figure below
  // ignores them.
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
  // Turns the selection options into blocks and a sample range for this parameter, and its error
  // message is printed as given.
  if (!ResolveSelection(ds, a.file, param, a.selection, selection, error)) {
    err << "capability: " << error << "\n";
    return kExitFailed;
  }
  const std::vector<int>& blocks = selection.blocks;

  MessageCapture messages;
  TParamStat st;
  THistogram histogram;
  CDataSet data;  // the values extracted, for the extended figures only
  // The extended path extracts the values itself so WriteExtended can use them. The default path
  // lets ComputeParamStatAndHistogram compute both at once.
  if (a.Extended()) {
    // Whole blocks are passed as 1 and 0, and a partial selection passes its own FROM and TO.
    st = ComputeParamStat(ds, position, blocks, selection.wholeBlocks ? 1 : selection.from,
                          selection.wholeBlocks ? 0 : selection.to);
    HistoExtract extract;
    if (!ExtractHistogramData(selection, position, data, extract)) {
      err << "capability: " << messages.First(kNoHistogramData) << "\n";
      return kExitFailed;
    }
    // The kind check comes after extraction, so a parameter without data reports the missing data
    // first.
    if (param.kind == DataKind::Attr) {
      err << "capability: --normality, --ci and --method apply to quantitative parameters\n";
      return kExitFailed;
    }
    histogram.Compute(data, a.bins);
  } else if (!ComputeParamStatAndHistogram(selection, position, a.bins, st, histogram)) {
    err << "capability: " << messages.First(kNoHistogramData) << "\n";
    return kExitFailed;
  }
  // Values near the limits of a double: refused rather than printed as figures that are not numbers.
  if (!st.finite || !histogram.FiguresFinite()) {
    // The histogram text is chosen only when the statistics are finite, so when both fail the
    // statistics' failure is reported.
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
  // The sample range is printed only when the statistics cover a single block, that is, when
  // st.block is nonzero.
  w.Optional("firstSample", st.firstSample, st.block != 0);
  w.Optional("lastSample", st.lastSample, st.block != 0);
  w.Field("individualValues", st.individual);
  w.EndObject();
  WriteParamStatJson(w, st, param);
  w.Key("boxPlot");
  WriteBoxPlotJson(w, histogram.boxPlot, param.decimals);
  w.Key("histogram");
  WriteHistogramJson(w, histogram);
  // Extended fields come after every default field, so the default output keeps its shape.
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

// Parses its options by hand: --ppm and --width each need a following value, a repeated option
// replaces the earlier value, and --ppm is required.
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
  // The width is validated only after the level passes, so the first captured message belongs to
  // the first bad value.
  if (q && width) w = ValidateNumber(kToleranceWidthLabel, *width, kMinToleranceWidth, kMaxToleranceWidth);
  if (!q || (width && !w)) {
    err << "quality: " << messages.First("bad input") << "\n";
    return kExitFailed;
  }
  // The width is optional, and targetSigma is printed only when the result has a sigma.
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

// Help text whose ranges repeat those checked in ParseCapabilityArgs, for example 50..99.9 for
// --ci.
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

// Help text describing the two values that RunQuality validates.
const std::string_view kQualityDetails =
    "      Q: target nonconformity level in PPM (0.001..500000); W: tolerance width USL-LSL\n"
    "      (0.00001..1000000). Prints the index Cp (or Pp) and the sigma the process needs.\n";

}  // namespace mv::cli
