/*
 * Implements the params command, which prints a JSON table of statistics with one row per
 * parameter of a single data kind. RunParams parses the command line into ParamsArgs and stops
 * with kExitUsage on a bad option. RunParamsChecked then reads the data file, picks the kind with
 * KindOf and gathers that kind's parameters. It resolves the sample selection once, against the
 * first of those parameters, and computes a TParamStat for each parameter over that shared
 * selection. BuildParamTable turns the stats into the chosen catalogue columns, and a JsonWriter
 * prints the file, kind, language, filter, selection and table.
 */
#include "cli/params_command.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "analysis/param_columns.h"
#include "analysis/param_columns_json.h"
#include "analysis/param_stat.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/catalogue.h"
#include "core/json_writer.h"
#include "core/numbers.h"

namespace mv::cli {
namespace {

// The command's parsed options, filled option by option by ParseParamsArgs and read only by
// RunParamsChecked.
struct ParamsArgs {
  std::string file;
  SelectionArgs selection{SampleRangeCheck::kCommandLine};
  // Unset unless --kind is given; KindOf then chooses the kind from the blocks or the parameters.
  std::optional<DataKind> kind;
  // Catalogue numbers in the order they were asked for. No number appears twice, because
  // ParseColumnList refuses duplicates.
  std::vector<int> columns;  // empty: every column offered to the kind's reports
  ColumnValueSettings settings;
  bool noFilter = false;
};

// "1,2,12": catalogue numbers, each once.
bool ParseColumnList(std::string_view text, std::vector<int>& columns) {
  // Splits the text at commas. Each field must be an integer from 1 to TColPrototypeSet::kCount
  // that is not already in columns. For example, "1,2,12" pushes 1, 2 and 12 and returns true at
  // the last field, while "1,1" fails at its second field. Entries parsed before a failure stay in
  // columns.
  std::size_t pos = 0;
  for (;;) {
    // find returns npos when no comma follows, and min turns that into text.size(), so the last
    // field runs to the end of the text.
    const std::size_t end = std::min(text.find(',', pos), text.size());
    const auto n = ParseInteger(text.substr(pos, end - pos), 1, TColPrototypeSet::kCount);
    if (!n || std::find(columns.begin(), columns.end(), *n) != columns.end()) return false;
    columns.push_back(static_cast<int>(*n));
    if (end == text.size()) return true;
    pos = end + 1;
  }
}

// ParseCommandLine calls take for each option. Afterwards the function requires a file and refuses
// --samples unless exactly one block is selected.
bool ParseParamsArgs(Args args, ParamsArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--block", "--blocks", "--samples", "--kind",
                                                    "--columns", "--lang", "--scale"};
  static constexpr std::string_view kFlags[] = {kNoFilterOption};
  // Selection options go to TakeSelectionOption first, so the branches below see only the
  // command's own options. A bad value is reported through BadValue into e.
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (IsSelectionOption(option)) return TakeSelectionOption(option, value, a.selection, e);
    if (option == kNoFilterOption) {
      a.noFilter = true;
      return true;
    }
    if (option == "--kind") {
      if (value != "var" && value != "attr") return BadValue(option, "var or attr", value, e);
      a.kind = value == "attr" ? DataKind::Attr : DataKind::Var;
      return true;
    }
    if (option == "--columns") {
      // Clearing here lets a repeated --columns replace the earlier list. Clearing again on
      // failure drops the fields a bad list had already pushed.
      a.columns.clear();
      if (!ParseColumnList(value, a.columns)) {
        a.columns.clear();
        return BadValue(option, "column numbers 1..26 separated by commas, each once", value, e);
      }
      return true;
    }
    if (option == "--lang") {
      if (value != "ru" && value != "en") return BadValue(option, "ru or en", value, e);
      a.settings.lang = value == "en" ? Lang::En : Lang::Ru;
      return true;
    }
    // --scale
    if (value == "share") {
      a.settings.valueScale = AttrScale::Share;
    } else if (value == "percent") {
      a.settings.valueScale = AttrScale::Percent;
    } else if (value == "ppm") {
      a.settings.valueScale = AttrScale::Ppm;
    } else {
      return BadValue(option, "share, percent or ppm", value, e);
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  if (a.file.empty()) {
    error = "expected FILE.mvl";
    return false;
  }
  if (a.selection.SamplesWithoutOneBlock()) {
    error = "--samples needs one block: --block N";
    return false;
  }
  return true;
}

// The data kind of the table: as asked, else that of the first block given, else quantitative
// when the dataset has such a parameter.
DataKind KindOf(const TDatasetSPC& ds, const ParamsArgs& a) {
  // An explicit --kind decides first, then the first block given, if that block exists. Failing
  // both, the first Var parameter found makes it Var. For example, two Attr parameters and one Var
  // parameter with no block given yield Var. A dataset with no parameters yields Var, and
  // RunParamsChecked then fails with "has no parameter".
  if (a.kind) return *a.kind;
  if (!a.selection.blocks.empty()) {
    if (const TSPCBlock* block = ds.Block(a.selection.blocks.front())) return block->kind;
  }
  for (int p = 1; p <= ds.ParameterCount(); ++p) {
    if (ds.Parameter(p)->kind == DataKind::Var) return DataKind::Var;
  }
  return ds.ParameterCount() > 0 ? DataKind::Attr : DataKind::Var;
}

// Every failure prints "params: ..." on err and returns kExitFailed; on success the JSON goes to
// out.
int RunParamsChecked(const ParamsArgs& a, std::ostream& out, std::ostream& err) {
  const auto dataset = ReadDataFile("params", a.file, err);
  if (!dataset) return kExitFailed;
  // Filters are switched off before anything reads samples, so KindOf, the selection and the
  // statistics all see unfiltered data.
  if (a.noFilter) SwitchFiltersOff(*dataset);
  const TDatasetSPC& ds = *dataset;
  const DataKind kind = KindOf(ds, a);
  std::vector<int> parameters;
  for (int p = 1; p <= ds.ParameterCount(); ++p) {
    if (ds.Parameter(p)->kind == kind) parameters.push_back(p);
  }
  if (parameters.empty()) {
    err << "params: " << SafeUtf8(a.file) << " has no parameter of " << KindCode(kind) << " data\n";
    return kExitFailed;
  }
  // Every parameter of the kind reads the same blocks, so one resolves them for all.
  SampleSelection selection;
  std::string error;
  if (!ResolveSelection(ds, a.file, *ds.Parameter(parameters.front()), a.selection, selection, error)) {
    err << "params: " << error << "\n";
    return kExitFailed;
  }
  // For whole blocks, the stats get first 1 and last 0. Otherwise they get the resolved from..to
  // range.
  const int first = selection.wholeBlocks ? 1 : selection.from;
  const int last = selection.wholeBlocks ? 0 : selection.to;
  std::vector<TParamStat> stats;
  stats.reserve(parameters.size());
  for (const int p : parameters) stats.push_back(ComputeParamStat(ds, p, selection.blocks, first, last));
  // Without --columns, the table uses the columns that ParameterTable offers to the kind's
  // reports.
  const std::vector<int> columns =
      a.columns.empty() ? TColPrototypeSet::ParameterTable().Offered(ReportOffer(kind)) : a.columns;
  const ParamTable table = BuildParamTable(ds, columns, stats, a.settings);

  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  w.Field("kind", KindCode(kind));
  w.Field("language", Tr(a.settings.lang, "ru"));
  WriteFilterField(w, ds, kind, a.noFilter);
  w.Key("selection");
  w.BeginObject();
  w.Key("blocks");
  w.BeginArray();
  for (const int b : selection.blocks) w.Value(b);
  w.EndArray();
  // The sample range is printed only for a single block, and it is taken from the first
  // parameter's stat, since all rows share one selection.
  const bool oneBlock = selection.blocks.size() == 1;
  w.Optional("firstSample", stats.front().firstSample, oneBlock);
  w.Optional("lastSample", stats.front().lastSample, oneBlock);
  w.EndObject();
  WriteParamTableJson(w, table, parameters, stats);
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace

// Parse errors exit with kExitUsage; any later failure comes from RunParamsChecked.
int RunParams(Args args, std::ostream& out, std::ostream& err) {
  ParamsArgs a;
  std::string error;
  if (!ParseParamsArgs(args, a, error)) {
    err << "params: " << error << "\n";
    return kExitUsage;
  }
  return RunParamsChecked(a, out, err);
}

const std::string_view kParamsDetails =
    "      One row per parameter of one data kind (--kind; default the kind of the first block\n"
    "      given, else quantitative), over the blocks chosen as for capability (default every\n"
    "      block of the kind). --columns lists catalogue columns 1..26 in the order wanted\n"
    "      (default every column the kind's reports offer): 1 #, 2 name, 3 unit, 4 tolerance,\n"
    "      5 scale, 6 sigma within, 7 sigma overall, 8 mean of the sample means, 9 mean range,\n"
    "      12 Cp, 13 Cpk, 14 Pp, 15 Ppk, 16 counting type, 17 mean, 18 Cpm, 19 and 20 the\n"
    "      nonconformity level (in the --scale, and in PPM), 21 distribution, 22 estimated\n"
    "      nonconformity, 23 quality limit, 24 samples above it, 25 Cm (Pp), 26 Cmk (Ppk).\n"
    "      Captions and texts in --lang (default ru); the dataset's sample filter of the kind\n"
    "      applies unless --no-filter.\n";

}  // namespace mv::cli
