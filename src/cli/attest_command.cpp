/*
 * Runs the attest command. It parses the options, loads the data file and checks the block and
 * sample range. It then builds an attestation kind, either from the file's stored kinds or from
 * the --condition texts, evaluates it with EvaluateAttestation and prints one JSON object. The
 * exit code follows the verdict, so a script can test approval without reading the JSON. The file
 * also writes the report kinds, attestation kinds and report setups that info prints, with
 * WriteRecordHead opening each kind record and closing unreadable ones early.
 */
#include "cli/attest_command.h"

#include <ostream>
#include <vector>

#include "analysis/chart_kinds.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/date_time.h"
#include "core/json_writer.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "reports/attest_kinds.h"
#include "reports/attestation.h"
#include "reports/report_kinds.h"
#include "reports/report_setup.h"

namespace mv::cli {
namespace {

// block stays 0 when --block is absent, because ParseInteger accepts only 1 and up. samplesText
// keeps the option as typed for the out-of-range message.
struct AttestArgs {
  std::string file;
  int block = 0;
  std::optional<std::pair<int, int>> samples;
  std::string samplesText;
  std::string kind;
  std::vector<std::string> conditions;
  Lang lang = Lang::Ru;
};

// The take callback checks each option on its own. The checks after ParseCommandLine compare
// options with each other, so they need the whole command line.
bool ParseAttestArgs(Args args, AttestArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--block", "--samples", "--kind", "--condition", "--lang"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--block") {
      const auto n = ParseInteger(value, 1, static_cast<std::int64_t>(kMaxBlocks));
      if (!n) return BadValue(option, "a block position", value, e);
      a.block = static_cast<int>(*n);
    } else if (option == "--samples") {
      // The split is at the first '-', so '3-10' gives FROM 3 and TO 10.
      const std::size_t dash = value.find('-');
      if (dash == std::string::npos) return BadValue(option, "FROM-TO with 1 <= FROM <= TO", value, e);
      const std::int64_t most = static_cast<std::int64_t>(kMaxSamples);
      // A failed parse becomes 0, which the range 1..kMaxSamples never yields, so 0 marks a bad
      // side.
      const std::int64_t from = ParseInteger(std::string_view(value).substr(0, dash), 1, most).value_or(0);
      const std::int64_t to = ParseInteger(std::string_view(value).substr(dash + 1), 1, most).value_or(0);
      if (from == 0 || to == 0 || from > to) return BadValue(option, "FROM-TO with 1 <= FROM <= TO", value, e);
      a.samples = std::make_pair(static_cast<int>(from), static_cast<int>(to));
      a.samplesText = value;
    } else if (option == "--kind") {
      a.kind = value;
    } else if (option == "--condition") {
      // --condition may repeat, and each one adds a condition in command-line order.
      a.conditions.push_back(value);
    } else {  // --lang
      // This branch receives the one listed option not matched above.
      if (value != "ru" && value != "en") return BadValue(option, "ru|en", value, e);
      a.lang = value == "en" ? Lang::En : Lang::Ru;
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, {}, a.file, take, error)) return false;
  if (a.file.empty() || a.block == 0) {
    error = "expected FILE.mvl --block N (--kind ID|NAME | --condition COND ...)";
    return false;
  }
  // Exactly one source is accepted: both empty or both given is an error.
  if (a.kind.empty() == a.conditions.empty()) {
    error = "give either --kind ID|NAME or one or more --condition COND";
    return false;
  }
  return true;
}

}  // namespace

// Splitting at the last ':' lets a parameter name contain ':'. For example, 'a:b:Cpk>=1.33' gives
// parameter 'a:b' and rule 'Cpk>=1.33'. A leading colon would leave an empty name, so it is
// refused.
bool ParseConditionArg(const TDatasetSPC& ds, const std::string& text, TAttestCondition& c, std::string& error) {
  const std::size_t colon = text.rfind(':');
  const std::string bad = "--condition '" + SafeUtf8(text) + "': ";
  if (colon == std::string::npos || colon == 0) {
    error = bad + "expected PARAM:Cpk>=N, PARAM:Q<=N or PARAM:stable=X-R";
    return false;
  }
  const std::string param = text.substr(0, colon);
  const std::string_view rule = std::string_view(text).substr(colon + 1);
  const int position = FindParameterArg(ds, param);
  if (position == 0) {
    error = bad + "no parameter '" + SafeUtf8(param) + "' in the file";
    return false;
  }
  // c is reset so nothing from the caller's value carries over. The parameter is then stored by
  // its identifier.
  c = TAttestCondition{};
  c.paramId = ds.Parameter(position)->id;
  constexpr std::string_view kStable = "stable=";
  // stable= is tested before the characteristics, and the chart code must equal a chart set's
  // cliCode exactly, as in 'stable=X-R'.
  if (rule.substr(0, kStable.size()) == kStable) {
    const std::string_view code = rule.substr(kStable.size());
    for (int i = 1; i <= kAttestChartSetCount; ++i) {
      if (FindAttestChartSet(i)->cliCode != code) continue;
      c.kind = attest::kStability;
      c.chartSet = static_cast<std::uint8_t>(i);
      return true;
    }
    error = bad + "the charts are X-R, X-S, X-R-S or x-MR";
    return false;
  }
  // A characteristic's head is its short name followed by its operator, such as 'Cpk>='. The first
  // characteristic whose head prefixes the rule is taken, and the rest of the rule is the norm.
  for (int i = 1; i <= kAttestCharacteristicCount; ++i) {
    const TAttestCharacteristic* ch = FindAttestCharacteristic(i);
    const std::string head = std::string(ch->shortName) + std::string(ch->op);
    if (rule.substr(0, head.size()) != head) continue;
    // Captures the messages ValidateConditionNorm reports, so the first one becomes part of the
    // error. The fallback text is used when it reports none.
    MessageCapture messages;
    const auto norm = ValidateConditionNorm(i, rule.substr(head.size()));
    if (!norm) {
      error = bad + messages.First("the norm is not a number");
      return false;
    }
    c.kind = attest::kCharacteristic;
    c.characteristic = static_cast<std::uint8_t>(i);
    c.norm = *norm;
    return true;
  }
  error = bad + "expected Cp>=N, Cpk>=N, Pp>=N, Ppk>=N, Q<=N or stable=CHARTS after the parameter";
  return false;
}

// A text that parses as 1..65535 is tried first as an identifier. When no kind has that
// identifier, or the text is not such a number, readable kinds are compared by name with the
// trimmed text. So a kind named '7' is found by name only when no kind has identifier 7.
int FindKindArg(const TAttestKindList& list, std::string_view text) {
  if (const auto id = ParseInteger(text, 1, 65535)) {
    if (const int at = list.Find(*id)) return at;
  }
  for (int i = 1; i <= list.Count(); ++i) {
    const TAttestKind& k = list.items[static_cast<std::size_t>(i - 1)];
    if (k.readable && SameText(k.name, Trim(text))) return i;
  }
  return 0;
}

namespace {

// Writes null for position 0; otherwise writes the parameter's id, position and name.
void WriteParameterRef(JsonWriter& w, const TDatasetSPC& ds, int position) {
  w.Key("parameter");
  if (position == 0) {
    w.Null();
    return;
  }
  const TSPCParameter& p = *ds.Parameter(position);
  w.BeginObject();
  w.Field("id", p.id);
  w.Field("position", position);
  w.Field("name", SafeUtf8(p.name));
  w.EndObject();
}

std::string_view ConditionType(const TAttestCondition& c) {
  if (c.kind == attest::kCharacteristic) return "characteristic";
  if (c.kind == attest::kStability) return "stability";
  return "unknown";
}

// Every failure before the evaluation goes to err and returns kExitFailed. After the evaluation
// the JSON is always written and the exit code is the verdict.
int RunAttestChecked(const AttestArgs& a, std::ostream& out, std::ostream& err) {
  const auto dataset = ReadDataFile("attest", a.file, err);
  if (!dataset) return kExitFailed;
  const TDatasetSPC& ds = *dataset;
  const TSPCBlock* block = ds.Block(a.block);
  if (block == nullptr) {
    err << "attest: " << SafeUtf8(a.file) << " has no block " << a.block << " (it has " << ds.BlockCount() << ")\n";
    return kExitFailed;
  }
  if (block->kind != DataKind::Var) {
    err << "attest: block " << a.block << " holds attribute data; attestation is for quantitative blocks\n";
    return kExitFailed;
  }
  const int count = block->SampleCount();
  // Only the upper end needs checking, because parsing already ensured 1 <= FROM <= TO.
  if (a.samples && a.samples->second > count) {
    err << "attest: --samples " << SafeUtf8(a.samplesText) << ": block " << a.block << " has " << count << " samples\n";
    return kExitFailed;
  }
  AttestationSetup setup;
  setup.block = a.block;
  setup.firstSample = a.samples ? a.samples->first : 1;
  setup.lastSample = a.samples ? a.samples->second : count;

  // The file's kinds are read on both paths. With --condition, kind stays default-constructed and
  // collects the parsed conditions.
  const TAttestKindList kinds = ReadAttestKinds(ds.settings);
  TAttestKind kind;
  const bool fromKind = !a.kind.empty();
  if (fromKind) {
    const int at = FindKindArg(kinds, a.kind);
    if (at == 0) {
      err << "attest: " << SafeUtf8(a.file) << " has no attestation kind '" << SafeUtf8(a.kind) << "'\n";
      return kExitFailed;
    }
    kind = kinds.items[static_cast<std::size_t>(at - 1)];
    setup.attestationId = kind.id;
  } else {
    for (const std::string& text : a.conditions) {
      TAttestCondition c;
      std::string error;
      if (!ParseConditionArg(ds, text, c, error)) {
        err << "attest: " << error << "\n";
        return kExitFailed;
      }
      // AddCondition refuses a condition past its limit. The run then stops rather than evaluate
      // only part of the conditions.
      if (!kind.AddCondition(c)) {
        err << "attest: " << kConditionLimitText << "\n";
        return kExitFailed;
      }
    }
  }
  const AttestationResult result = EvaluateAttestation(ds, setup, kind, a.lang);

  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  w.Key("block");
  w.BeginObject();
  w.Field("position", a.block);
  w.Field("name", SafeUtf8(block->name));
  w.EndObject();
  w.Key("samples");
  w.BeginObject();
  w.Field("first", setup.firstSample);
  w.Field("last", setup.lastSample);
  w.EndObject();
  w.Key("kind");
  if (fromKind) {
    w.BeginObject();
    w.Field("id", kind.id);
    w.Field("name", SafeUtf8(kind.name));
    w.Field("summary", SafeUtf8(AttestKindSummary(kind, true)));
    w.EndObject();
  } else {
    w.Null();
  }
  w.Key("conditions");
  w.BeginArray();
  // Each condition's result is read at the same index as the condition in result.conditions.
  for (std::size_t i = 0; i < kind.conditions.size(); ++i) {
    const TAttestCondition& c = kind.conditions[i];
    const ConditionResult& r = result.conditions[i];
    w.BeginObject();
    w.Field("number", i + 1);
    WriteParameterRef(w, ds, c.position);
    w.Field("type", ConditionType(c));
    w.Field("text", SafeUtf8(ConditionText(c, a.lang)));
    w.Field("value", SafeUtf8(r.value));
    w.Field("passed", r.passed);
    if (c.kind == attest::kStability) {
      w.Key("charts");
      w.BeginArray();
      for (const StabilityKindResult& k : r.charts) {
        w.BeginObject();
        w.Field("code", ChartKindCode(k.kind));
        w.Field("done", k.done);
        w.Field("stable", k.stable);
        w.Field("beyondCount", k.beyondCount);
        w.Field("seriesCount", k.seriesCount);
        w.Field("signalCount", k.signalCount);
        w.EndObject();
      }
      w.EndArray();
    }
    w.EndObject();
  }
  w.EndArray();
  w.Field("approved", result.approved);
  w.Field("verdict", AttestationVerdictText(result.approved, a.lang));
  w.EndObject();
  w.Done();
  // Exit 0 means approved, and kExitNotApproved (1) means not approved.
  return result.approved ? kExitOk : kExitNotApproved;
}

// --- info ---

// The fields every kind shows; false for an unreadable one, whose object is then closed.
template <class Record>
bool WriteRecordHead(JsonWriter& w, const Record& k) {
  w.BeginObject();
  w.Field("readable", k.readable);
  w.Field("id", k.id);
  if (!k.readable) {
    // An unreadable record is only its raw bytes, so only their count is reported.
    w.Field("size", k.raw.size());
    w.EndObject();
    return false;
  }
  w.Field("version", k.version);
  w.Field("dataKind", KindCode(k.dataKind));
  w.Field("name", SafeUtf8(k.name));
  return true;
}

void WriteReportKind(JsonWriter& w, const TReportKind& k) {
  if (!WriteRecordHead(w, k)) return;
  w.Field("header", SafeUtf8(k.header));
  w.Field("note", SafeUtf8(k.note));
  w.Field("sourceData", k.sourceData);
  w.Field("parameterTable", k.paramTable);
  w.Field("processPicture", k.processPicture);
  w.Field("creationTime", k.creationTime);
  w.Field("application", k.application);
  w.Field("attestationIcons", k.attestIcons);
  w.Field("valueScale", k.valueScale);
  w.Key("parameters");
  // Prints "all" when the kind selects all parameters, otherwise the list of identifiers.
  if (k.params.All()) {
    w.String("all");
  } else {
    w.BeginArray();
    for (const std::int32_t id : k.params.ids) w.Value(id);
    w.EndArray();
  }
  w.Field("referenceParameter", k.params.reference);
  w.Key("columns");
  w.BeginArray();
  for (const int n : k.columns.Numbers()) w.Value(n);
  w.EndArray();
  w.Key("pictures");
  w.BeginArray();
  for (const TReportImage& p : k.pictures) {
    // A picture whose type is not found still prints its type number, with code and name left out.
    const TPictureType* type = FindPictureType(p.type);
    w.BeginObject();
    w.Field("kind", p.kind == TReportImage::kHistogramKind ? "histogram" : "chart");
    w.Field("type", p.type);
    w.Optional("code", type != nullptr ? type->code : std::string_view(), type != nullptr);
    w.Optional("name", type != nullptr ? type->name : std::string_view(), type != nullptr);
    // The parameter appears only for a picture tied to one parameter.
    w.Optional("parameter", p.paramId, p.OneParameter());
    w.Field("options", p.oursOptions ? "ours" : "defaults");
    w.EndObject();
  }
  w.EndArray();
  w.Key("graphOutput");
  w.BeginObject();
  w.Field("width", k.graph.width);
  w.Field("heightPercent", k.graph.heightPercent);
  // The height comes from HeightPixels, with width and heightPercent printed beside it.
  w.Field("height", k.graph.HeightPixels());
  w.Field("format", GraphFormatName(k.graph.format));
  w.Field("extension", GraphFormatExtension(k.graph.format));
  w.Field("centred", k.graph.Centred());
  w.Field("text", GraphOutText(k.graph));
  w.EndObject();
  w.Key("fonts");
  w.BeginArray();
  for (const TFontDescr& f : k.fonts.fonts) w.Value(SafeUtf8(FontDisplayText(f)));
  w.EndArray();
  w.Field("changeTime", DateTimeText(k.changeTime));
  w.Field("summary", SafeUtf8(ReportKindSummary(k)));
  w.EndObject();
}

void WriteAttestKind(JsonWriter& w, const TAttestKind& k) {
  if (!WriteRecordHead(w, k)) return;
  w.Field("note", SafeUtf8(k.note));
  w.Field("summary", SafeUtf8(AttestKindSummary(k, true)));
  w.Key("conditions");
  w.BeginArray();
  for (const TAttestCondition& c : k.conditions) {
    w.BeginObject();
    w.Field("parameterId", c.paramId);
    w.Field("type", ConditionType(c));
    w.Field("characteristic", c.characteristic);
    w.Field("chartSet", c.chartSet);
    // The norm appears only for a characteristic condition whose norm is finite, so stability
    // conditions never carry one.
    w.Optional("norm", c.norm, c.kind == attest::kCharacteristic && std::isfinite(c.norm));
    w.Field("text", SafeUtf8(ConditionText(c)));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

}  // namespace

// Kinds are printed in the order they are read from the settings. The report setups follow as one
// object keyed by the code of each data kind, Var then Attr.
void WriteDatasetKinds(JsonWriter& w, const TDatasetSPC& ds) {
  w.Key("reportKinds");
  w.BeginArray();
  for (const TReportKind& k : ReadReportKinds(ds.settings).items) WriteReportKind(w, k);
  w.EndArray();
  w.Key("attestationKinds");
  w.BeginArray();
  for (const TAttestKind& k : ReadAttestKinds(ds.settings).items) WriteAttestKind(w, k);
  w.EndArray();
  w.Key("reportSetups");
  w.BeginObject();
  for (const DataKind kind : {DataKind::Var, DataKind::Attr}) {
    const TReportSetup s = ReadReportSetup(ds.settings, kind);
    w.Key(KindCode(kind));
    w.BeginObject();
    w.Field("reportKind", s.reportKindId);
    w.Field("block", s.blockPosition);
    w.Field("blockIdLow", s.blockIdLow);
    w.Field("allSamples", s.allSamples);
    w.Field("firstSample", s.firstSample);
    w.Field("lastSample", s.lastSample);
    w.Field("header", SafeUtf8(s.header));
    w.Field("creator", SafeUtf8(s.creator));
    w.Field("attest", s.attest);
    w.Field("attestationKind", s.attestKindId);
    // Any language other than English prints as "ru".
    w.Field("language", s.Language() == Lang::En ? "en" : "ru");
    w.EndObject();
  }
  w.EndObject();
}

// Usage errors return kExitUsage before the file is opened.
int RunAttest(Args args, std::ostream& out, std::ostream& err) {
  AttestArgs a;
  std::string error;
  if (!ParseAttestArgs(args, a, error)) {
    err << "attest: " << error << "\n";
    return kExitUsage;
  }
  return RunAttestChecked(a, out, err);
}

// Help text whose ranges and exit codes repeat what the parsing and RunAttestChecked enforce.
const std::string_view kAttestDetails =
    "      Evaluates the conditions over the block's samples (all, or FROM-TO) as a report does and\n"
    "      prints each condition's text, value and result with the verdict. COND is PARAM:Cp>=N,\n"
    "      PARAM:Cpk>=N, PARAM:Pp>=N, PARAM:Ppk>=N (N 0.3..100), PARAM:Q<=N (PPM, 0.001..500000) or\n"
    "      PARAM:stable=X-R|X-S|X-R-S|x-MR; PARAM is a position or a name. Exit code 0 approved,\n"
    "      1 not approved, 2 bad input.\n";

}  // namespace mv::cli
