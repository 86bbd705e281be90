/*
 * Implements the correlation command: the options are parsed into CorrelationArgs, then the data
 * file is read, the parameters and blocks are resolved and the correlation matrix is computed.
 * With --report, the HTML report is written before anything is printed, and with --diagram so is
 * the scatter picture drawn through the drawing add-on. A failed report therefore leaves the
 * output stream empty. The result goes to the output stream as one JSON object. Errors go to the
 * error stream prefixed "correlation: ", with kExitUsage for bad options and kExitFailed for
 * anything that fails after parsing.
 */
#include "cli/correlation_command.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <vector>

#include "analysis/capability_json.h"
#include "analysis/correlation.h"
#include "analysis/correlation_json.h"
#include "analysis/correlation_settings.h"
#include "analysis/sample_selection.h"
#include "analysis/scatter_diagram.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "cli/drawing.h"
#include "core/catalogue.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "reports/correlation_report.h"

namespace mv::cli {
namespace {

// The options of one run. The selection uses the command-line range check, so FROM and TO of
// --samples must be whole numbers with FROM <= TO.
struct CorrelationArgs {
  std::string file;
  SelectionArgs selection{SampleRangeCheck::kCommandLine};
  std::vector<std::string> params;  // as typed, in order
  CorrelationMode mode = CorrelationMode::Values;
  bool manualCritical = false;
  std::string criticalText;
  std::string report;                // --report: the document's path
  Lang lang = Lang::Ru;              // of the report
  std::vector<std::string> diagram;  // --diagram I,J: the pair the report pictures
};

// "A,B,C" into its items, each trimmed and not empty.
bool SplitList(const std::string& value, std::vector<std::string>& items) {
  // Cleared first, so a repeated --params or --diagram replaces the earlier list instead of adding
  // to it.
  items.clear();
  std::size_t pos = 0;
  for (;;) {
    // find gives npos after the last comma, and min turns that into the end of the text, which
    // also ends the loop. Example: " 1, Temp" gives "1", then "Temp".
    const std::size_t end = std::min(value.find(',', pos), value.size());
    std::string item(Trim(std::string_view(value).substr(pos, end - pos)));
    // One empty item rejects the whole list: "", "A,,B" and "A," (nothing after the last comma)
    // all return false.
    if (item.empty()) return false;
    items.push_back(std::move(item));
    if (end == value.size()) return true;
    pos = end + 1;
  }
}

bool ParseCorrelationArgs(Args args, CorrelationArgs& a, std::string& error) {
  // Every option takes a value and no flags are accepted, so the lambda's last branch serves
  // --critical, the only option left.
  static constexpr std::string_view kWithValue[] = {"--params", "--block", "--blocks", "--samples", "--mode",
                                                    "--critical", "--report", "--lang", "--diagram"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--block" || option == "--blocks" || option == "--samples") {
      return TakeSelectionOption(option, value, a.selection, e);
    }
    if (option == "--params") {
      if (!SplitList(value, a.params)) return BadValue(option, "parameter positions or names separated by commas", value, e);
      return true;
    }
    if (option == "--report") {
      a.report = value;
      return true;
    }
    if (option == "--lang") {
      if (value != "ru" && value != "en") return BadValue(option, "ru or en", value, e);
      a.lang = value == "en" ? Lang::En : Lang::Ru;
      return true;
    }
    if (option == "--diagram") {
      // Only the count of two is checked here; whether both are in the matrix and differ is
      // checked once the matrix is computed.
      if (!SplitList(value, a.diagram) || a.diagram.size() != 2) {
        return BadValue(option, "two parameters (positions or names): I,J", value, e);
      }
      return true;
    }
    if (option == "--mode") {
      if (value != "values" && value != "means") return BadValue(option, "values or means", value, e);
      a.mode = value == "values" ? CorrelationMode::Values : CorrelationMode::Means;
      return true;
    }
    // --critical: checked against its range with the dataset's message later.
    if (!TypedNumberValue(value)) return BadValue(option, "a number (0.1..0.9)", value, e);
    a.manualCritical = true;
    // The text is kept rather than the number and converted again when the request is built; the
    // check above makes that conversion succeed.
    a.criticalText = value;
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, {}, a.file, take, error)) return false;
  if (a.file.empty()) {
    error = "expected FILE.mvl";
    return false;
  }
  // These checks run after the whole command line is taken, so the order of the options does not
  // matter.
  if (a.selection.SamplesWithoutOneBlock()) {
    error = "--samples needs one block: --block N";
    return false;
  }
  if (!a.diagram.empty() && a.report.empty()) {
    error = "--diagram needs --report OUT.htm";
    return false;
  }
  // Drawing() is null unless the drawing add-on was installed at start, so the picture is refused
  // before any file is read.
  if (!a.diagram.empty() && Drawing() == nullptr) {
    error = "--diagram draws a picture, which this build (without the GUI) cannot";
    return false;
  }
  return true;
}

const char* ModeCode(CorrelationMode mode) { return mode == CorrelationMode::Values ? "values" : "means"; }

int RunCorrelationChecked(const CorrelationArgs& a, std::ostream& out, std::ostream& err) {
  const auto dataset = ReadDataFile("correlation", a.file, err);
  if (!dataset) return kExitFailed;
  const TDatasetSPC& ds = *dataset;

  CorrelationRequest request;
  request.mode = a.mode;
  // Only the parameters CorrelationParameters returns may enter the matrix. Typed ones are checked
  // against this list, and when none are typed all of them are used.
  const std::vector<int> qualifying = CorrelationParameters(ds);
  for (const std::string& text : a.params) {
    const int position = FindParameterArg(ds, text);
    if (position == 0) {
      err << "correlation: " << NoParameterText(a.file, text) << " (give its name, short name or position; see info)\n";
      return kExitFailed;
    }
    if (std::find(qualifying.begin(), qualifying.end(), position) == qualifying.end()) {
      err << "correlation: parameter '" << SafeUtf8(ds.Parameter(position)->name)
          << "' is not a quantitative parameter (or is a tag)\n";
      return kExitFailed;
    }
    request.parameters.push_back(position);
  }
  // Example: with no --params and qualifying positions {2,5,7}, all three are used; --params 5
  // alone gives one parameter and fails the check below.
  const std::vector<int>& chosen = request.parameters.empty() ? qualifying : request.parameters;
  if (chosen.size() < 2) {
    err << "correlation: " << kTooFewCorrParameters << "\n";
    return kExitFailed;
  }
  if (a.manualCritical) {
    request.manualCritical = true;
    // Parsing accepted this text, so the optional holds a number; its 0.1..0.9 range is not
    // checked here.
    request.critical = *TypedNumberValue(a.criticalText);
  }

  SampleSelection selection;
  std::string error;
  // The first chosen parameter's kind decides which blocks count when no --block or --blocks is
  // given.
  if (!ResolveSelection(ds, a.file, *ds.Parameter(chosen.front()), a.selection, selection, error)) {
    err << "correlation: " << error << "\n";
    return kExitFailed;
  }
  CorrelationMatrix m;
  // Compute reports a failure as a non-empty message, which may span several lines; OneLine turns
  // it into one line for the error stream.
  if (const std::string message = m.Compute(selection, request); !message.empty()) {
    err << "correlation: " << OneLine(message) << "\n";
    return kExitFailed;
  }

  // The report and its picture, before anything is printed: a failure prints no JSON.
  std::string picturePath;
  // Without --diagram, the report's pair defaults to the matrix's first two parameters.
  std::pair<std::size_t, std::size_t> pair{0, 1};
  if (!a.report.empty()) {
    if (!a.diagram.empty()) {
      // ParameterCount() is one past the last index, so it marks "not found".
      std::size_t index[2] = {m.ParameterCount(), m.ParameterCount()};
      for (int k = 0; k < 2; ++k) {
        const int position = FindParameterArg(ds, a.diagram[k]);
        for (std::size_t i = 0; i < m.ParameterCount(); ++i) {
          // Position 0 (no such parameter) never matches, so an unknown name ends in the error
          // below, as does a parameter of the dataset that is outside the matrix.
          if (position != 0 && m.Parameter(i).position == position) index[k] = i;
        }
        if (index[k] == m.ParameterCount()) {
          err << "correlation: --diagram: '" << SafeUtf8(a.diagram[k]) << "' is not one of the matrix's parameters\n";
          return kExitFailed;
        }
      }
      // The same parameter named twice, for example "2,2" or a name and its position, resolves to
      // one index.
      if (index[0] == index[1]) {
        err << "correlation: --diagram needs two different parameters\n";
        return kExitFailed;
      }
      pair = {index[0], index[1]};
    }
    const CorrelationSettings settings = ReadCorrelationSettings(ds);
    CorrelationReportInput input;
    input.dataset = &ds;
    input.selection = &selection;
    input.matrix = &m;
    input.settings = settings;
    input.lang = a.lang;
    input.created = platform::Current<platform::IClock>().Now();
    input.chosen = pair;
    input.creator = ds.responsible;
    if (!a.diagram.empty()) {
      // The picture goes into the report's folder under a fixed name; the report refers to it by
      // that bare name.
      picturePath = (std::filesystem::path(a.report).parent_path() / kCorrelationPictureName).string();
      const ScatterDiagram diagram = BuildScatterDiagram(m, ds, pair.first, pair.second, settings);
      const std::string caption = SafeUtf8(ds.Parameter(m.Parameter(pair.first).position)->name) + " / " +
                                  SafeUtf8(ds.Parameter(m.Parameter(pair.second).position)->name);
      std::string pictureError;
      if (!Drawing()->drawCorrelationPicture(diagram, caption, settings.pictureWidth, settings.pictureHeight,
                                             picturePath, pictureError)) {
        err << "correlation: " << pictureError << "\n";
        return kExitFailed;
      }
      input.picture = std::string(kCorrelationPictureName);
    }
    // Created just before the save, so only the message windows shown while writing are caught;
    // First falls back to a generic text when none appeared.
    MessageCapture messages;  // the write failure's message, with the system's reason
    if (!BuildCorrelationReport(input).SaveToFile(a.report)) {
      err << "correlation: " << messages.First("the report could not be written to " + SafeUtf8(a.report)) << "\n";
      return kExitFailed;
    }
  }

  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  w.Field("mode", ModeCode(m.Mode()));
  w.Field("title", m.Title());
  w.Key("selection");
  w.BeginObject();
  w.Key("blocks");
  w.BeginArray();
  for (const int b : selection.blocks) w.Value(b);
  w.EndArray();
  // These fields depend on !wholeBlocks, so the sample range only counts when a part of one block
  // was chosen.
  w.Optional("firstSample", selection.from, !selection.wholeBlocks);
  w.Optional("lastSample", selection.to, !selection.wholeBlocks);
  w.EndObject();
  // The correlation command has no --no-filter, so false is passed and the dataset's own filter
  // stays in effect.
  WriteFilterField(w, ds, DataKind::Var, false);
  WriteCorrelationJson(w, m, ds);
  if (!a.report.empty()) {
    w.Key("report");
    w.BeginObject();
    w.Field("file", SafeUtf8(a.report));
    w.Field("language", Tr(a.lang, "ru"));
    w.Key("picture");
    // null when the report was written without a diagram.
    if (picturePath.empty()) {
      w.Null();
    } else {
      w.Value(SafeUtf8(picturePath));
    }
    w.EndObject();
  }
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace

// Option errors exit with kExitUsage; every exit after parsing comes from RunCorrelationChecked.
int RunCorrelation(Args args, std::ostream& out, std::ostream& err) {
  CorrelationArgs a;
  std::string error;
  if (!ParseCorrelationArgs(args, a, error)) {
    err << "correlation: " << error << "\n";
    return kExitUsage;
  }
  return RunCorrelationChecked(a, out, err);
}

// The command's help text: lines indented by six blanks, each ending in a newline.
const std::string_view kCorrelationDetails =
    "      The quantitative parameters that are not tags (default all of them; --params by\n"
    "      position, name or short name), over blocks by position: --block N (with --samples\n"
    "      FROM-TO for part of it) or --blocks N,M,... (whole blocks); default every block of\n"
    "      quantitative data. --mode values (default) makes every measured point a row, --mode\n"
    "      means every sample's mean. --critical R (0.1..0.9) replaces the automatic critical\n"
    "      value. Prints the row counts, each parameter's normality (and box plot by values), the\n"
    "      matrix and every ordered pair: n, r, its significance, the regression line and the\n"
    "      texts the window shows. The dataset's own sample filter applies. --report OUT.htm also\n"
    "      writes the correlation report (--lang en: in English) with the dataset's report\n"
    "      settings; --diagram I,J (builds with the GUI) adds the scatter diagram of the pair\n"
    "      as diagram.bmp beside it.\n";

}  // namespace mv::cli
