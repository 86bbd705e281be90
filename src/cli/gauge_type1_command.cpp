/*
 * Runs gauge-type1, the type 1 gauge study of one parameter within one block of a data file.
 * ParseType1Args checks the options and RunChecked does the work in order. It reads the dataset
 * and, if asked, switches its filters off in memory. It then resolves the parameter and the block
 * and computes the study from the reference, K and L. If asked, it writes the report into a folder
 * before printing anything, so a failed report leaves no JSON. The JSON names the file, the
 * parameter with its tolerance, the block and the filter state, then carries the study's own
 * fields and the report path.
 */
#include "cli/gauge_type1_command.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>

#include "analysis/type1_study.h"
#include "analysis/type1_study_json.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "reports/type1_report.h"

namespace mv::cli {
namespace {

// Shown when FILE, --param, --block or --reference is missing.
constexpr std::string_view kUsage = "expected FILE.mvl --param NAME|POSITION --block N --reference X";

struct Type1Args {
  std::string file;
  std::string param;
  std::string block;
  std::optional<double> reference;
  // Defaults: K is 20 percent of the tolerance and L is 6 standard deviations.
  double k = 20;
  double l = 6;
  std::string report;  // a folder
  Lang lang = Lang::Ru;
  bool noFilter = false;
};

bool ParseType1Args(Args args, Type1Args& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--param", "--block", "--reference", "--k",
                                                    "--l",     "--report", "--lang"};
  static constexpr std::string_view kFlags[] = {kNoFilterOption};
  // Accepts only finite numbers, so a typed value that parses to infinity or NaN is refused like
  // one that does not parse at all.
  const auto number = [](const std::string& value) -> std::optional<double> {
    const auto x = TypedNumberValue(value);
    if (!x || !std::isfinite(*x)) return std::nullopt;
    return x;
  };
  const auto take = [&](const std::string& option, const std::string& value, std::string& e) {
    if (option == kNoFilterOption) {
      a.noFilter = true;
    } else if (option == "--param") {
      a.param = value;
    } else if (option == "--block") {
      a.block = value;
    } else if (option == "--reference") {
      a.reference = number(value);
      if (!a.reference) return BadValue(option, "a number", value, e);
    } else if (option == "--k") {
      const auto k = number(value);
      // K must lie in (0, 100]: 0 is refused and 100 is accepted.
      if (!k || *k <= 0 || *k > 100) return BadValue(option, "a percentage of the tolerance (0 < K <= 100)", value, e);
      a.k = *k;
    } else if (option == "--l") {
      const auto l = number(value);
      if (!l || *l <= 0) return BadValue(option, "a number of standard deviations above 0", value, e);
      a.l = *l;
    } else if (option == "--report") {
      a.report = value;
    } else if (value == "ru" || value == "en") {
      a.lang = value == "en" ? Lang::En : Lang::Ru;
    } else {
      return BadValue(option, "ru or en", value, e);
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  // The reference is optional so that an absent one can be told apart; 0 is a valid reference.
  if (a.file.empty() || a.param.empty() || a.block.empty() || !a.reference) {
    error = std::string(kUsage);
    return false;
  }
  return true;
}

int RunChecked(const Type1Args& a, std::ostream& out, std::ostream& err) {
  const auto dataset = ReadDataFile("gauge-type1", a.file, err);
  if (!dataset) return kExitFailed;
  // The filters are switched off only in the copy held in memory; the file itself is not written.
  if (a.noFilter) SwitchFiltersOff(*dataset);
  const TDatasetSPC& ds = *dataset;
  const int position = FindParameterArg(ds, a.param);
  // A position of 0 means no parameter matched the name, short name or position given.
  if (position == 0) {
    err << "gauge-type1: " << NoParameterText(a.file, a.param) << " (give its name, short name or position; see info)\n";
    return kExitFailed;
  }
  const int block = FindBlockArgument(ds, a.block);
  if (block == 0) {
    err << "gauge-type1: " << SafeUtf8(a.file) << " has no block '" << SafeUtf8(a.block) << "'\n";
    return kExitFailed;
  }
  MessageCapture messages;
  // The study's settings are passed in the order reference, K, L.
  const Type1Study s = ComputeType1Study(ds, position, block, {*a.reference, a.k, a.l});
  if (!s.computed) {
    // A failure to obtain memory for the values is said by a message window, the rest by the study.
    err << "gauge-type1: " << messages.First(s.refusal) << "\n";
    return kExitFailed;
  }

  // The report before anything is printed: a failure prints no JSON.
  std::string document;
  if (!a.report.empty()) {
    std::error_code ec;
    // The folder is created when it is not already a directory. If the path names an existing
    // file, create_directories fails and ec gives the reason.
    if (!std::filesystem::is_directory(a.report, ec) && !std::filesystem::create_directories(a.report, ec)) {
      err << "gauge-type1: cannot make the folder " << SafeUtf8(a.report) << ": " << ec.message() << "\n";
      return kExitFailed;
    }
    Type1ReportInput input;
    input.dataset = &ds;
    input.parameter = position;
    input.block = block;
    input.study = &s;
    input.lang = a.lang;
    // One time, taken from the installed clock service, serves as both the report's creation time
    // and the source of its file name.
    input.created = platform::Current<platform::IClock>().Now();
    document = (std::filesystem::path(a.report) / Type1ReportFileName(input.created)).string();
    if (!BuildType1Report(input).SaveToFile(document)) {
      err << "gauge-type1: " << messages.First("the report could not be written") << "\n";
      return kExitFailed;
    }
  }

  const TSPCParameter& param = *ds.Parameter(position);
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  w.Key("parameter");
  w.BeginObject();
  w.Field("position", position);
  w.Field("name", SafeUtf8(param.name));
  w.Field("unit", SafeUtf8(param.unit));
  w.Field("decimals", param.decimals);
  w.Key("tolerance");
  WriteTolerance(w, param);
  w.EndObject();
  w.Key("block");
  w.BeginObject();
  w.Field("position", block);
  w.Field("name", SafeUtf8(ds.Block(block)->name));
  w.EndObject();
  // The filter reported is always the variable-data one, whose filter applies to the measurements.
  WriteFilterField(w, ds, DataKind::Var, a.noFilter);
  WriteType1StudyJson(w, s, a.lang);
  // Present only when a report was written.
  if (!document.empty()) w.Field("report", SafeUtf8(document));
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace

int RunGaugeType1(Args args, std::ostream& out, std::ostream& err) {
  Type1Args a;
  std::string error;
  if (!ParseType1Args(args, a, error)) {
    err << "gauge-type1: " << error << "\n";
    return kExitUsage;
  }
  return RunChecked(a, out, err);
}

const std::string_view kGaugeType1Details =
    "      The measurements are the analysed values of the parameter in the block (the dataset's\n"
    "      sample filter applies; --no-filter computes as if it were off). The parameter needs a\n"
    "      two-sided tolerance. Cg = (K/100*T)/(L*s), Cgk = (K/200*T - |mean - X|)/(L/2*s);\n"
    "      the gauge is capable when both reach 1.33. Options:\n"
    "        --reference X                the reference part's known value (required)\n"
    "        --k K                        percent of the tolerance the gauge may use (default 20)\n"
    "        --l L                        standard deviations that spread covers (default 6)\n"
    "        --report DIR                 also write the study's report into the folder\n"
    "        --lang ru|en                 the language of the texts and the report (default ru)\n";

}  // namespace mv::cli
