/*
 * Runs the filter command over a data file's two sample filters, one for variable data and one for
 * attribute data. Without --kind or --out it only prints both filters as JSON: each filter's
 * conditions, plus each block of that kind with the samples and points meeting the filter. With
 * both options, RunFilter reads that kind's filter and applies --clear, the new conditions,
 * --on/--off and --name. It then stamps the change time, stores the filter, refreshes derived
 * data, saves to --out and prints the same JSON for the written dataset. Each --condition is
 * parsed by TakeCondition, which resolves the property with TakeProperty and validates the value
 * with CheckFilterCondition. When --out is the same existing file as the input, an update lock is
 * held from before the read until after the write.
 */
#include "cli/filter_command.h"

#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/date_time.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "core/text.h"
#include "spc/derived_data.h"
#include "spc/sample_filter.h"
#include "spc/spc_file.h"

namespace mv::cli {
namespace {

// One --condition as typed, with the switches that follow it.
struct ConditionArg {
  // The raw "PROPERTY|SYMBOL|VALUE" text; it is split only in TakeCondition, once the dataset is
  // known.
  std::string text;
  // Both switches start false and are set only by a --case or --inactive typed after this
  // condition.
  bool matchCase = false;
  bool inactive = false;
};

// Options of one filter run, as collected by ParseFilterArgs.
struct FilterArgs {
  std::string file;
  std::string kindText;
  std::string out;
  // Optional so that an absent --name, which keeps the old name, differs from an empty --name,
  // which sets one.
  std::optional<std::string> name;
  // Unset keeps the filter's current switch; true or false comes from --on or --off.
  std::optional<bool> active;
  bool clear = false;
  bool overwrite = false;
  std::vector<ConditionArg> conditions;
  // Either --kind or --out alone already counts as writing, so ParseFilterArgs then demands both.
  bool Writes() const { return !kindText.empty() || !out.empty(); }
};

// Options reach `take` in the order typed. This is what lets --case and --inactive attach to the
// most recent --condition.
bool ParseFilterArgs(Args args, FilterArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--kind", "--out", "--name", "--condition"};
  static constexpr std::string_view kFlags[] = {"--off", "--on", "--clear", "--case", "--inactive", "--overwrite"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--kind") {
      if (value != "var" && value != "attr") return BadValue(option, "var or attr", value, e);
      a.kindText = value;
    } else if (option == "--out") {
      a.out = value;
    } else if (option == "--name") {
      a.name = value;
    } else if (option == "--condition") {
      // Pushed with matchCase and inactive false; a later --case or --inactive sets them on this
      // entry.
      a.conditions.push_back({value});
    } else if (option == "--off" || option == "--on") {
      // Repeating the same switch is allowed and only the opposite one is refused: "--on --on"
      // passes, "--on --off" fails.
      if (a.active && *a.active != (option == "--on")) {
        e = "--off and --on exclude each other";
        return false;
      }
      a.active = option == "--on";
    } else if (option == "--clear") {
      a.clear = true;
    } else if (option == "--overwrite") {
      a.overwrite = true;
    } else {  // --case, --inactive: for the condition before them
      if (a.conditions.empty()) {
        e = option + " applies to the --condition before it";
        return false;
      }
      (option == "--case" ? a.conditions.back().matchCase : a.conditions.back().inactive) = true;
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  if (a.file.empty()) {
    error = "expected FILE.mvl";
    return false;
  }
  // Any requested change, or either of --kind and --out alone, needs both options. For example,
  // --clear without --out is refused here.
  const bool changes = a.name || a.active || a.clear || !a.conditions.empty();
  if ((changes || a.Writes()) && (a.kindText.empty() || a.out.empty())) {
    error = "changing a filter needs --kind var|attr and --out OUT.mvl";
    return false;
  }
  // The count is checked against SampleFilter::kMaxConditions before any condition is parsed.
  if (a.conditions.size() > SampleFilter::kMaxConditions) {
    error = "a filter holds at most 5 conditions";
    return false;
  }
  return true;
}

// The property of a condition: a sample property by its code word or its text, else a parameter
// of the filter's kind as --param takes it.
bool TakeProperty(const TDatasetSPC& ds, DataKind kind, std::string_view text, SampleFilterCondition& c,
                  std::string& error) {
  // Sample properties, each matched by its code word or its display name. Each entry fixes both
  // the stored property and the type its value is checked as.
  static constexpr struct {
    const char* code;
    const char* name;
    FilterProperty property;
    FilterValueType type;
  } kSampleProperties[] = {
      {"date", "Дата", FilterProperty::Date, FilterValueType::Date},
      {"time", "Время", FilterProperty::Time, FilterValueType::Time},
      {"note", "Примечание", FilterProperty::Note, FilterValueType::Text},
      {"event", "Событие", FilterProperty::Event, FilterValueType::Text},
  };
  // Sample properties are tried before parameters, so a text matching a code word or a property
  // name always selects the sample property.
  for (const auto& p : kSampleProperties) {
    if (SameText(Trim(text), p.code) || SameText(Trim(text), p.name)) {
      c.property = static_cast<std::uint8_t>(p.property);
      c.valueType = static_cast<std::uint8_t>(p.type);
      return true;
    }
  }
  const int position = FindParameterArg(ds, text);
  // FindParameterArg gives 0 when nothing matches. A parameter of the other data kind is refused
  // with the same message.
  if (position == 0 || ds.Parameter(position)->kind != kind) {
    error = "the file has no parameter of " + std::string(KindStem(kind)) + "ных данных '" + SafeUtf8(text) +
            "' (date, time, note, event, or a parameter's name, short name or position)";
    return false;
  }
  c.property = static_cast<std::uint8_t>(FilterProperty::Parameter);
  c.valueType = static_cast<std::uint8_t>(FilterValueType::Number);
  // Both the parameter's id and its position are stored in the condition.
  c.paramId = ds.Parameter(position)->id;
  c.paramPosition = static_cast<std::uint8_t>(position);
  return true;
}

// "PROPERTY|SYMBOL|VALUE" split at its first two bars. A refusal of the condition window's
// checks gives its message and `refused`.
bool TakeCondition(const TDatasetSPC& ds, DataKind kind, const ConditionArg& arg, SampleFilterCondition& c,
                   std::string& error, bool& refused) {
  const std::string_view text = arg.text;
  const std::size_t bar1 = text.find('|');
  // The second bar is searched only after the first, and bar2 is npos if either bar is missing.
  // Later bars stay in the value: "note|@|a|b" has the value "a|b".
  const std::size_t bar2 = bar1 == std::string_view::npos ? bar1 : text.find('|', bar1 + 1);
  if (bar2 == std::string_view::npos) {
    error = "--condition expects 'PROPERTY|SYMBOL|VALUE', got '" + SafeUtf8(text) + "'";
    return false;
  }
  // The property is resolved first, so an unknown property is reported before a bad symbol.
  if (!TakeProperty(ds, kind, text.substr(0, bar1), c, error)) return false;
  const std::string_view symbol = Trim(text.substr(bar1 + 1, bar2 - bar1 - 1));
  // The symbol is looked up first; 0 means unknown. A plain number in 1..filter_cond::kCount is
  // then accepted as the code itself, so "3" gives code 3.
  std::uint8_t code = FilterConditionBySymbol(symbol);
  if (code == 0) {
    if (const auto n = ParseInteger(symbol, 1, filter_cond::kCount)) code = static_cast<std::uint8_t>(*n);
  }
  if (code == 0) {
    error = "--condition: '" + SafeUtf8(symbol) +
            "' is no condition (=, <>, >, >=, <, <=, .., &, !&, @, !@, #, !# or its number 1..13)";
    return false;
  }
  c.condition = code;
  // --case is kept only for text-valued properties; for dates, times and numbers it is dropped.
  c.matchCase = arg.matchCase && c.valueType == static_cast<std::uint8_t>(FilterValueType::Text);
  c.active = !arg.inactive;
  const ConditionCheck check =
      CheckFilterCondition(c.valueType, code, CutToChars(text.substr(bar2 + 1), SampleFilterCondition::kTextMax));
  // `refused` tells RunFilter to exit with kExitFailed for a value the checks reject, rather than
  // kExitUsage for a malformed argument.
  if (!check.Ok()) {
    error = check.message;
    refused = true;
    return false;
  }
  c.text = check.text;
  c.valueCount = check.valueCount;
  c.value1 = check.value1;
  c.value2 = check.value2;
  return true;
}

// One condition as JSON, numbered from 1. Names come from FilterConditionOf, with "?" for a code
// it does not know.
void WriteCondition(JsonWriter& w, const TDatasetSPC& ds, int number, const SampleFilterCondition& c) {
  w.BeginObject();
  w.Field("number", number);
  w.Field("active", c.active);
  w.Field("property", c.property);
  w.Field("propertyText", SafeUtf8(FilterPropertyText(ds, c)));
  // The position field is written only for conditions on a parameter.
  w.Optional("parameterPosition", static_cast<int>(c.paramPosition),
             c.property == static_cast<std::uint8_t>(FilterProperty::Parameter));
  w.Field("condition", c.condition);
  const FilterConditionKind* kind = FilterConditionOf(c.condition);
  w.Field("conditionName", kind ? kind->name : "?");
  w.Field("symbol", kind ? kind->symbol : "?");
  w.Field("matchCase", c.matchCase);
  w.Field("text", SafeUtf8(c.text));
  w.Key("values");
  w.BeginArray();
  // Writes valueCount values: none for 0, value1 for 1, and both for 2 or more.
  for (const FilterStoredValue* v : {&c.value1, &c.value2}) {
    if (v == &c.value2 && c.valueCount < 2) break;
    if (c.valueCount == 0) break;
    w.Value(v->value);
  }
  w.EndArray();
  w.EndObject();
}

// Always lists both kinds, variable data first. For each block of the kind, CountMeeting gives the
// samples and points that meet the filter.
void WriteFilters(JsonWriter& w, const TDatasetSPC& ds, const std::string& file) {
  w.BeginObject();
  w.Field("file", SafeUtf8(file));
  w.Key("filters");
  w.BeginArray();
  for (const DataKind kind : {DataKind::Var, DataKind::Attr}) {
    const SampleFilter f = ReadFilter(ds, kind);
    w.BeginObject();
    w.Field("kind", KindCode(kind));
    w.Field("active", f.active);
    w.Field("inForce", f.InForce());
    w.Field("name", SafeUtf8(f.name));
    w.Field("filterName", SafeUtf8(FilterName(f)));
    w.Field("description", SafeUtf8(FilterDescription(f)));
    // A changedAt of 0 means no change time was stored, which is printed as an empty string.
    w.Field("changedAt", f.changedAt != 0 ? DateTimeText(f.changedAt, true) : std::string());
    w.Key("conditions");
    w.BeginArray();
    for (std::size_t i = 0; i < f.conditions.size(); ++i) WriteCondition(w, ds, static_cast<int>(i + 1), f.conditions[i]);
    w.EndArray();
    w.Key("blocks");
    w.BeginArray();
    for (const int b : ds.BlockList(kind)) {
      const TSPCBlock& block = *ds.Block(b);
      const FilterMeeting meeting = CountMeeting(block);
      w.BeginObject();
      w.Field("position", b);
      w.Field("name", SafeUtf8(block.name));
      w.Field("samples", block.SampleCount());
      w.Field("points", block.stats.totalPoints);
      w.Field("samplesMeeting", meeting.samples);
      w.Field("pointsMeeting", meeting.points);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.Done();
}

}  // namespace

const std::string_view kFilterDetails =
    "      Without --kind prints both sample filters: switch, name, conditions and, per block of\n"
    "      the kind, the samples and points that meet the filter.\n"
    "      With --kind var|attr --out OUT.mvl writes a copy (OUT may be FILE; another existing\n"
    "      file only with --overwrite) whose filter of that kind is changed:\n"
    "        --name TEXT                  the filter's name (trimmed, at most 60 characters)\n"
    "        --off | --on                 switch the filter off or on\n"
    "        --clear                      remove every condition\n"
    "        --condition 'PROP|SYM|VALUE' replaces the old conditions (at most 5, repeatable):\n"
    "                                     PROP date, time, note, event or a parameter of the\n"
    "                                     kind (name, short name or position); SYM =, <>, >, >=,\n"
    "                                     <, <=, .., &, !&, @, !@, #, !# or 1..13; VALUE as typed\n"
    "                                     in the condition window (dd.mm.yyyy, hh:mm, 1..3)\n"
    "        --case                       letter case counts (for the condition before it)\n"
    "        --inactive                   the condition before it is kept but not applied\n"
    "      A condition the condition window would refuse prints its message and writes nothing.\n";

int RunFilter(Args args, std::ostream& out, std::ostream& err) {
  FilterArgs a;
  std::string error;
  if (!ParseFilterArgs(args, a, error)) {
    err << "filter: " << error << "\n";
    return kExitUsage;
  }
  // Declared outside the `if` so that any lock taken stays held until RunFilter returns, covering
  // the read, the write and the printing.
  FileUpdateLock lock;
  if (a.Writes()) {
    if (!OutputAllowed(a.out, {}, a.file, a.overwrite, error)) {
      err << "filter: " << error << "\n";
      return kExitFailed;
    }
    // Written back into the file it reads: no other writer of it in between.
    if (SameExistingFile(a.out, a.file) && !LockForUpdate("filter", a.file, lock, err)) return kExitFailed;
  }
  auto dataset = ReadDataFile("filter", a.file, err);
  if (!dataset) return kExitFailed;
  TDatasetSPC& ds = *dataset;
  // The listing path: nothing is changed or written.
  if (!a.Writes()) {
    JsonWriter w(out);
    WriteFilters(w, ds, a.file);
    return kExitOk;
  }

  // kindText is non-empty here, since writing requires --kind, and it was already checked to be
  // var or attr.
  const DataKind kind = a.kindText == "var" ? DataKind::Var : DataKind::Attr;
  SampleFilter f = ReadFilter(ds, kind);
  // Applied before the new conditions. When --condition is also given, those replace the list
  // anyway, so --clear matters only without --condition.
  if (a.clear) f.conditions.clear();
  if (!a.conditions.empty()) {
    // All conditions are built into a separate list first, so a bad one leaves the filter
    // unchanged and nothing is written.
    std::vector<SampleFilterCondition> conditions;
    for (const ConditionArg& arg : a.conditions) {
      SampleFilterCondition c;
      bool refused = false;
      if (!TakeCondition(ds, kind, arg, c, error, refused)) {
        err << "filter: " << error << "\n";
        return refused ? kExitFailed : kExitUsage;
      }
      conditions.push_back(std::move(c));
    }
    f.conditions = std::move(conditions);
  }
  if (a.active) f.active = *a.active;
  // Trimmed first and then cut to SampleFilter::kNameMax characters.
  if (a.name) f.name = CutToChars(Trim(*a.name), SampleFilter::kNameMax);
  // Stamped on every write, even when only --kind and --out were given and nothing else changed.
  f.changedAt = Now();
  WriteFilter(ds, kind, f);
  // Run after WriteFilter and before the save, so the saved dataset carries derived data
  // recomputed under the changed filter.
  RefreshDerivedData(ds);
  if (!WriteSpcFile(ds, a.out, error)) {
    err << "filter: " << OneLine(error) << "\n";
    return kExitFailed;
  }
  JsonWriter w(out);
  // The listing is printed for the written dataset, under the output's name.
  WriteFilters(w, ds, a.out);
  return kExitOk;
}

}  // namespace mv::cli
