/*
 * Implements the msa-* commands: msa-info prints a dataset file as JSON, msa-convert rewrites it
 * with a new identifier, msa-create builds a study from a CSV table into a new or existing
 * dataset, msa-study computes one study and can write a report, and msa-chart prints one chart as
 * JSON. Most commands parse arguments through ParseCommandLine with a callback that fills local
 * state. They then read the file through ReadMsa and write JSON to out and one-line errors to err.
 * Each returns kExitUsage for a bad command line and kExitFailed for any later failure. The Run
 * function owns the dataset through a unique_ptr for the whole command. A file is written only
 * through ConvertOrFail, after every check has passed.
 */
#include "cli/msa_command.h"

#include "cli/cli.h"
#include "cli/cli_support.h"
#include "cli/drawing.h"

#include <cmath>
#include <filesystem>
#include <ostream>

#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/numbers.h"
#include "core/text.h"
#include "app/study_table_csv.h"
#include "import/csv_table.h"
#include "msa/msa_chart_kind.h"
#include "msa/msa_chart_options.h"
#include "msa/msa_charts.h"
#include "msa/msa_compute.h"
#include "msa/grr_study.h"
#include "msa/msa_file.h"
#include "msa/msa_report.h"
#include "msa/study_builders.h"
#include "platform/clock.h"
#include "platform/services.h"


namespace mv::cli {

// Returns the dataset, or nullptr after one error line prefixed with the command name; every
// caller turns nullptr into kExitFailed without printing more.
std::unique_ptr<TDatasetMSA> ReadMsa(std::string_view command, const std::string& file, std::ostream& err) {
  MsaReadResult r = ReadMsaFile(file);
  if (!r.Ok()) {
    err << command << ": " << OneLine(r.message) << "\n";
    return nullptr;
  }
  // The dataset is held by unique_ptr inside the result, so it has to be moved out.
  return std::move(r.dataset);
}

// Returns false without touching error when the option is not one of its three. A bad value goes
// through BadValue with the expected form, so one error text serves every caller.
bool ParseMsaChartOption(const std::string& option, const std::string& value, MsaChartRequest& request,
                         std::string& error) {
  if (option == "--study") {
    // The upper bound is the dataset's study limit, so no number outside what a file can hold gets
    // through. Whether that study exists is checked only after the file is read.
    const auto n = ParseInteger(value, 1, TDatasetMSA::kMaxStudies);
    if (!n) return BadValue(option, "a study number 1..1000", value, error);
    request.study = static_cast<int>(*n);
  } else if (option == "--chart") {
    const auto kind = msa::MsaChartKindOfWord(value);
    if (!kind) return BadValue(option, "average, range, histogram, bias, linearity, calibre or attribute", value, error);
    request.chart = *kind;
    // The chart kind has a default in the request, so chartGiven records that --chart was actually
    // given; RunMsaChart refuses to run without it.
    request.chartGiven = true;
  } else if (option == "--lang") {
    if (value != "ru" && value != "en") return BadValue(option, "ru or en", value, error);
    request.lang = value == "en" ? Lang::En : Lang::Ru;
  } else {
    return false;
  }
  return true;
}

namespace {

// Maps a numeric element kind to its JSON word, and any code not listed becomes "item". For
// example, 5 gives "gauge" and 3 gives "item". Persons arrive here as 1 because WriteBook maps
// msa::kUniPerson to 1 first.
const char* KindWord(int kind) {
  switch (kind) {
    case 1: return "person";
    case 2: return "group";
    case 5: return "gauge";
    case 6: return "detail";
    default: return "item";
  }
}

// Writes one detail parameter; limits and nominal go through WriteOptional, and the tolerance text
// is built from the same parameter.
void WriteParameter(JsonWriter& w, const msa::TDetailParameter& p) {
  w.BeginObject();
  w.Field("id", p.id);
  w.Field("name", SafeUtf8(p.name));
  w.Field("unit", SafeUtf8(p.units));
  w.Field("decimals", static_cast<int>(p.decimals));
  WriteOptional(w, "lsl", p.Lsl());
  WriteOptional(w, "usl", p.Usl());
  WriteOptional(w, "nominal", p.Nominal());
  w.Field("toleranceText", SafeUtf8(msa::ToleranceText(p, true, true)));
  w.EndObject();
}

// Writes reference book number 1..3 with its live elements. The list is 1-based with Count()
// inclusive, and deleted elements are skipped. So the items array matches liveItems, not Count().
void WriteBook(JsonWriter& w, int number, const msa::TUniList& list) {
  w.BeginObject();
  w.Field("number", number);
  // A list without a class reports kind 0.
  w.Field("kind", list.cls ? list.cls->kindId : 0);
  w.Field("title", SafeUtf8(list.title));
  w.Field("liveElements", list.liveElements);
  w.Field("liveItems", list.liveCount);
  w.Key("items");
  w.BeginArray();
  for (int pos = 1; pos <= list.Count(); ++pos) {
    const msa::TUniListElement& e = *list.At(pos);
    if (e.Deleted()) continue;
    w.BeginObject();
    w.Field("id", e.id);
    w.Field("parentId", e.parId);
    w.Field("group", e.isGroup != 0);
    // A group is always "group" whatever its kind code; otherwise the person constant is remapped
    // to 1 so KindWord can name it.
    w.Field("kind", e.isGroup ? std::string("group") : std::string(KindWord(e.kind == msa::kUniPerson ? 1 : e.kind)));
    w.Field("name", SafeUtf8(e.name));
    w.Field("path", SafeUtf8(list.PathOf(pos, true)));
    if (!e.note.empty()) w.Field("note", SafeUtf8(e.note));
    // The element's actual type picks the extra fields: persons, gauges and details add their own,
    // and any other element gets only the common ones.
    if (const auto* p = dynamic_cast<const msa::TULE_MvlPerson*>(&e)) {
      w.Field("fullName", SafeUtf8(p->fullName));
      w.Field("position", SafeUtf8(p->position));
      w.Field("department", SafeUtf8(p->department));
      w.Field("number", SafeUtf8(p->number));
    } else if (const auto* g = dynamic_cast<const msa::TULE_MvlGage*>(&e)) {
      w.Field("fullName", SafeUtf8(g->fullName));
      w.Field("number", SafeUtf8(g->number));
      w.Field("type", SafeUtf8(g->type));
      w.Field("storagePlace", SafeUtf8(g->storagePlace));
      w.Field("responsible", SafeUtf8(g->responsible));
    } else if (const auto* d = dynamic_cast<const msa::TULE_MvlDetail*>(&e)) {
      w.Field("fullName", SafeUtf8(d->fullName));
      w.Field("manufacturer", SafeUtf8(d->manufacturer));
      w.Field("number", SafeUtf8(d->number));
      w.Key("parameters");
      w.BeginArray();
      for (const auto& parameter : d->params) WriteParameter(w, parameter);
      w.EndArray();
    }
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

// Writes two sibling keys, "filter" and "sort", into the enclosing object rather than one wrapper
// object. "stored" tells whether the file had a filter block at all, apart from whether it is
// active or applies.
void WriteFilter(JsonWriter& w, const TDatasetMSA& ds) {
  const StudyFilter& f = ds.filterSettings;
  w.Key("filter");
  w.BeginObject();
  w.Field("stored", ds.hasFilterBlock);
  w.Field("active", f.active != 0);
  w.Field("applies", f.Applies());
  w.Field("passed", static_cast<int>(f.passed));
  w.Field("failed", static_cast<int>(f.failed));
  w.Key("conditions");
  w.BeginArray();
  // Only the first UsedConditions() slots are written; the rest of the conditions array is
  // ignored.
  for (int i = 0; i < f.UsedConditions(); ++i) {
    const FilterCondition& c = f.conditions[static_cast<std::size_t>(i)];
    w.BeginObject();
    w.Field("active", c.active != 0);
    w.Field("field", static_cast<int>(c.field));
    w.Field("fieldName", StudyFieldTitle(c.field));
    w.Field("condition", static_cast<int>(c.condition));
    w.Field("conditionName", ConditionName(c.condition));
    w.Field("value", SafeUtf8(c.value));
    w.Field("caseSensitive", c.caseSensitive != 0);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  const StudySort& s = ds.sortSettings;
  w.Key("sort");
  w.BeginObject();
  w.Field("active", s.active != 0);
  w.Field("applies", s.Applies());
  w.Field("reverse", s.reverse != 0);
  w.Key("keys");
  w.BeginArray();
  // There are two sort key slots; a choice of 0 marks an unused slot and is left out, so "keys"
  // holds 0, 1 or 2 entries.
  for (std::size_t k = 0; k < 2; ++k) {
    if (s.choice[k] == 0) continue;
    w.BeginObject();
    w.Field("choice", static_cast<int>(s.choice[k]));
    w.Field("field", SortChoiceField(s.choice[k]));
    w.Field("fieldName", SortChoiceTitle(s.choice[k]));
    w.Field("caseSensitive", s.keyFlags[k] == StudySort::kCaseSensitive);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
}

// Writes one study at its 1-based position. An unknown kind gives empty kindWord and kindName
// instead of failing. References are resolved by book number: 1 persons, 2 gauges, 3 details.
// filteredOut is only meaningful after PrepareStudyList has run.
void WriteStudy(JsonWriter& w, int pos, const TDatasetMSA& ds, const TMSAInspection& s) {
  const MsaKindInfo* row = MsaKindRow(static_cast<int>(s.kind));
  w.BeginObject();
  w.Field("position", pos);
  w.Field("kind", static_cast<int>(s.kind));
  w.Field("kindWord", row ? row->word : "");
  w.Field("kindName", row ? row->name : "");
  w.Field("id", s.id);
  w.Field("idText", GroupedId(s.id));
  w.Field("name", SafeUtf8(s.name));
  w.Field("date", DateText(s.date));
  w.Field("standard", static_cast<int>(s.standard));
  w.Field("standardName", std::string(StandardName(s.standard)));
  w.Field("edition", s.Edition());
  w.Field("responsible", SafeUtf8(ds.RefName(1, s.responsible)));
  w.Field("gauge", SafeUtf8(ds.RefName(2, s.gauge)));
  w.Field("detail", SafeUtf8(ds.RefName(3, s.detail)));
  w.Field("parameter", SafeUtf8(s.FieldText(32)));
  w.Key("dataSummary");
  w.BeginObject();
  w.Field("long", s.DataSummary(true));
  w.Field("short", s.DataSummary(false));
  w.EndObject();
  w.Field("empty", s.IsEmpty());
  w.Field("initialSettingsDone", s.InitialSettingsDone());
  w.Field("filteredOut", s.filteredOut);
  w.Key("result");
  w.BeginObject();
  w.Field("code", static_cast<int>(s.resultCode));
  w.Field("class", ResultClass(s.resultCode));
  w.Field("text", SafeUtf8(s.resultText));
  w.EndObject();
  w.EndObject();
}

// Writes the dataset to outFile and maps the outcome to kExitOk or kExitFailed, printing the error
// as one line.
int ConvertOrFail(std::string_view command, TDatasetMSA& ds, const std::string& outFile, std::ostream& err) {
  std::string error;
  if (!WriteMsaFile(ds, outFile, error)) {
    err << command << ": " << OneLine(error) << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

// --- msa-create ---

struct MsaCreateArgs {
  // Output path, filled by ParseCommandLine from the one positional argument; empty means a usage
  // error.
  std::string out;
  // Reads out as an existing dataset and adds to it instead of starting a new one.
  bool append = false;
  bool overwrite = false;
  // 0 means no study is built and an empty dataset is written; --kind sets 1, 2, 4, 5 or 6. It
  // must be given together with csv.
  int kind = 0;
  std::string csv;
  std::string name, purpose, detail, parameter, unit, gauge, responsible;
  // Empty means today, taken from the platform clock.
  std::optional<TDateTime> date;
  MsaStandard standard = MsaStandard::Manual;
  // Stays 4 unless --edition gives 2..4.
  int edition = 4;
  // -1 means not given: the new parameter then gets 3 decimals, and TakeCreationSettings receives
  // -1 as is.
  int decimals = -1;
  // Set only by --tolerance, and each may still be empty, because a blank part of LSL:USL:NOMINAL
  // is allowed.
  std::optional<double> lsl, usl, nominal;
  // True once --tolerance was given, even with every part blank. It lets the tolerance limits fill
  // build.lsl and build.usl.
  bool hasTolerance = false;
  // Applied only to kinds whose study uses the TV approach, and ignored for the rest.
  std::optional<TVAppr> tv;
  // Passed to BuildStudyFromTable. Its lsl and usl come from --lsl/--usl and otherwise from the
  // tolerance.
  StudyBuildOptions build;
};

// Splits on the first two dots and checks each part's range on its own. For example, "07.03.2024"
// gives day 7, month 3, year 2024. Text without a second dot fails. The day is not checked against
// the month.
std::optional<TDateTime> ParseDate(std::string_view text) {
  const std::size_t d1 = text.find('.');
  const std::size_t d2 = d1 == std::string_view::npos ? d1 : text.find('.', d1 + 1);
  if (d2 == std::string_view::npos) return std::nullopt;
  const auto day = ParseInteger(text.substr(0, d1), 1, 31);
  const auto month = ParseInteger(text.substr(d1 + 1, d2 - d1 - 1), 1, 12);
  const auto year = ParseInteger(text.substr(d2 + 1), 1900, 9999);
  if (!day || !month || !year) return std::nullopt;
  return EncodeDate(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day));
}

// Three outcomes: an empty outer optional means the text is not a number; a present but empty
// inner value means the text was blank; otherwise the number. For example, "  " gives a blank
// entry, "1.5" gives 1.5 and "x" fails.
std::optional<std::optional<double>> OptionalNumber(std::string_view text) {
  if (Trim(text).empty()) return std::optional<double>();
  const auto v = TypedNumberValue(text);
  if (!v) return std::nullopt;
  return std::optional<double>(*v);
}

// Always returns at least one part, each trimmed. An empty string gives one empty part, and "a,
// b," gives "a", "b" and "". Blank entries matter to --references, where they stand for none.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.emplace_back(Trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

// Applies one option to a. Flags ignore the value. An option matched by no branch is accepted with
// no effect, so the option tables in RunMsaCreate decide what reaches here.
bool TakeMsaOption(const std::string& option, const std::string& value, MsaCreateArgs& a, std::string& error) {
  if (option == "--append") {
    a.append = true;
  } else if (option == "--overwrite") {
    a.overwrite = true;
  } else if (option == "--factors") {
    a.build.factors = true;
  } else if (option == "--kind") {
    // The word maps to the stored kind code, for example "bias" to 4. Any other word leaves a.kind
    // at 0 and fails below.
    static const std::pair<const char*, int> kKinds[] = {{"grr", 1}, {"calibre", 2}, {"bias", 4}, {"linearity", 5}, {"attribute", 6}};
    for (const auto& [word, code] : kKinds) {
      if (value == word) a.kind = code;
    }
    if (a.kind == 0) return BadValue(option, "grr|bias|linearity|calibre|attribute", value, error);
  } else if (option == "--from-csv") {
    a.csv = value;
  } else if (option == "--name") {
    a.name = value;
  } else if (option == "--purpose") {
    a.purpose = value;
  } else if (option == "--date") {
    const auto d = ParseDate(value);
    if (!d) return BadValue(option, "DD.MM.YYYY", value, error);
    a.date = *d;
  } else if (option == "--standard") {
    if (value != "msa" && value != "gost") return BadValue(option, "msa|gost", value, error);
    a.standard = value == "gost" ? MsaStandard::Gost : MsaStandard::Manual;
  } else if (option == "--edition") {
    const auto e = ParseInteger(value, 2, 4);
    if (!e) return BadValue(option, "2|3|4", value, error);
    a.edition = static_cast<int>(*e);
  } else if (option == "--detail") {
    a.detail = value;
  } else if (option == "--parameter") {
    a.parameter = value;
  } else if (option == "--unit") {
    a.unit = value;
  } else if (option == "--gauge") {
    a.gauge = value;
  } else if (option == "--responsible") {
    a.responsible = value;
  } else if (option == "--decimals") {
    const auto d = ParseInteger(value, 0, 5);
    if (!d) return BadValue(option, "0..5", value, error);
    a.decimals = static_cast<int>(*d);
  } else if (option == "--tolerance") {
    // At least one colon is required. For example, "9.8:10.2" gives LSL 9.8, USL 10.2 and no
    // nominal, and "::10" gives no limits and nominal 10. A part that is present but not a number
    // rejects the whole value.
    const std::size_t c1 = value.find(':');
    if (c1 == std::string::npos) return BadValue(option, "LSL:USL[:NOMINAL]", value, error);
    const std::size_t c2 = value.find(':', c1 + 1);
    const auto l = OptionalNumber(std::string_view(value).substr(0, c1));
    const auto u = OptionalNumber(std::string_view(value).substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
    // Without a second colon the nominal is present but blank, so the check below passes and
    // a.nominal becomes empty.
    const auto n = c2 == std::string::npos ? std::optional<std::optional<double>>(std::optional<double>())
                                           : OptionalNumber(std::string_view(value).substr(c2 + 1));
    if (!l || !u || !n) return BadValue(option, "LSL:USL[:NOMINAL]", value, error);
    a.lsl = *l;
    a.usl = *u;
    a.nominal = *n;
    a.hasTolerance = true;
  } else if (option == "--lsl" || option == "--usl" || option == "--reference") {
    const auto v = TypedNumberValue(value);
    if (!v) return BadValue(option, "a number", value, error);
    (option == "--lsl" ? a.build.lsl : option == "--usl" ? a.build.usl : a.build.reference) = *v;
  } else if (option == "--method") {
    if (value != "range" && value != "average") return BadValue(option, "range|average", value, error);
    a.build.method = value == "range" ? GrrMethodKind::Ranges : GrrMethodKind::AverageRange;
  } else if (option == "--references") {
    // Each entry is kept even when blank, as an empty value, so positions stay aligned with the
    // parts. For example, "1,,3" gives 1, none, 3. Repeating the option appends to the list.
    for (const std::string& part : SplitList(value)) {
      const auto v = OptionalNumber(part);
      if (!v) return BadValue(option, "V1,V2,...", value, error);
      a.build.references.push_back(*v);
    }
  } else if (option == "--operators") {
    // A repeated --operators replaces the earlier list.
    a.build.operatorNames = SplitList(value);
  } else if (option == "--tv") {
    // Modes: process 0, sigma 1, index 2, tolerance 3.
    TVAppr tv;
    if (value == "process") {
      tv.mode = 0;
    } else if (value == "tolerance") {
      tv.mode = 3;
    } else if (value.rfind("sigma:", 0) == 0 || value.rfind("index:", 0) == 0) {
      // Both prefixes are six characters long, so the number starts at index 6. !(v > 0) also
      // rejects NaN. For example, "sigma:0.5" gives mode 1 with surrogateSigma 0.5.
      const auto v = TypedNumberValue(std::string_view(value).substr(6));
      if (!v || !(*v > 0)) return BadValue(option, "process|sigma:S|index:I|tolerance", value, error);
      tv.mode = value[0] == 's' ? 1 : 2;
      (tv.mode == 1 ? tv.surrogateSigma : tv.targetIndex) = *v;
    } else {
      return BadValue(option, "process|sigma:S|index:I|tolerance", value, error);
    }
    a.tv = tv;
  }
  return true;
}

// Reads the CSV table into plain rows.
bool ReadStudyTable(const std::string& csv, StudyTable& table, std::string& error) {
  // Reading stops at CsvTable::kMaxBytes. Both read and parse errors are prefixed with the file
  // name so the caller can print them directly.
  std::string bytes;
  int code = 0;
  if (!ReadWholeFile(csv, bytes, code, CsvTable::kMaxBytes)) {
    error = SafeUtf8(csv) + ": " + FileErrorText(code);
    return false;
  }
  if (!StudyTableFromCsv(bytes, table, error)) {
    error = SafeUtf8(csv) + ": " + OneLine(error);
    return false;
  }
  return true;
}

}  // namespace

const std::string_view kMsaCreateDetails =
    "      Without --kind an empty dataset (three reference books, each with its top-level group).\n"
    "      --append adds the study to an existing file (saved safely; another writer of it is\n"
    "      waited for); an existing file is replaced only with --overwrite. Options:\n"
    "        --name TEXT (default: the table's base name)   --date DD.MM.YYYY (default today)\n"
    "        --purpose TEXT (new file only)   --standard msa|gost   --edition 2|3|4\n"
    "        --detail NAME --parameter NAME [--unit U] [--tolerance LSL:USL[:NOMINAL]] [--decimals N]\n"
    "        --gauge NAME   --responsible NAME   (found by name in their books, or added)\n"
    "        --tv process|sigma:S|index:I|tolerance   (GRR, bias, linearity)\n"
    "      Tables (first row headings):\n"
    "        grr: operator, trial, one column per part; --factors, --method range|average,\n"
    "             --references V1,V2,... (empty entry: none)\n"
    "        bias: value; --reference V required        linearity: reference, value\n"
    "        calibre: side (LSL|USL), reference, accepts, trials; --lsl V, --usl V or the tolerance\n"
    "        attribute: part, A1, A2, B1, ... (0/1), and ref (expert) or reference (values, REF from\n"
    "             the tolerance); --operators NAME,NAME,...\n";

// Takes exactly one file name and no options. It writes the header fields, the three books, filter
// and sort, then every study.
int RunMsaInfo(Args args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "msa-info: expected one file name\n";
    return kExitUsage;
  }
  const auto ds = ReadMsa("msa-info", args[0], err);
  if (!ds) return kExitFailed;
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(args[0]));
  w.Field("version", static_cast<int>(ds->formatVersion));
  w.Field("id", ds->id);
  w.Field("saveCounter", ds->saveCounter);
  w.Field("example", ds->IsExample());
  w.Field("purpose", SafeUtf8(ds->purpose));
  w.Key("options");
  w.BeginObject();
  w.Field("detailsPanel", static_cast<int>(ds->options[TDatasetMSA::kOptDetailsPanel]));
  w.Field("operatorNumbering", static_cast<int>(ds->options[TDatasetMSA::kOptOperatorNumbering]));
  w.Field("extraCharacteristics", static_cast<int>(ds->options[TDatasetMSA::kOptExtraCharacteristics]));
  w.EndObject();
  w.Key("books");
  w.BeginArray();
  // Books are numbered 1..3, the same numbers WriteStudy passes to RefName.
  for (int b = 1; b <= 3; ++b) WriteBook(w, b, ds->List(b));
  w.EndArray();
  // The list as the window shows it sets the filteredOut marks.
  PrepareStudyList(ds->StudyPointers(), ds->filterSettings, ds->sortSettings);
  // This comes after PrepareStudyList so the study entries below carry the marks that call set.
  WriteFilter(w, *ds);
  w.Key("studies");
  w.BeginArray();
  for (int i = 1; i <= ds->StudyCount(); ++i) WriteStudy(w, i, *ds, ds->Study(i));
  w.EndArray();
  w.EndObject();
  w.Done();
  return kExitOk;
}

// Parses arguments by hand: only --overwrite is known. Any other argument longer than one
// character that starts with '-' is a usage error, so a lone "-" counts as a file name.
int RunMsaConvert(Args args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  bool overwrite = false;
  for (const std::string& arg : args) {
    if (arg == "--overwrite") {
      overwrite = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "msa-convert: unknown option " << SafeUtf8(arg) << "\n";
      return kExitUsage;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    err << "msa-convert: expected IN.msa OUT.msa [--overwrite]\n";
    return kExitUsage;
  }
  // Never over the input, never over another existing file unless asked to.
  std::string error;
  // The input is passed as the one path the output must not be. The check runs before reading so a
  // refused output costs no read.
  if (!OutputAllowed(files[1], std::span(&files[0], 1), {}, overwrite, error)) {
    err << "msa-convert: " << error << "\n";
    return kExitFailed;
  }
  const auto ds = ReadMsa("msa-convert", files[0], err);
  if (!ds) return kExitFailed;
  // The input's version is kept here, because after writing the file carries kMsaFileVersion.
  const int from = ds->formatVersion;
  // As the program's save-as: a new identifier, no example mark.
  ds->SetNewIdentifier();
  if (const int rc = ConvertOrFail("msa-convert", *ds, files[1], err); rc != kExitOk) return rc;
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(files[1]));
  w.Field("fromVersion", from);
  w.Field("version", static_cast<int>(kMsaFileVersion));
  w.Field("id", ds->id);
  w.Field("studies", ds->StudyCount());
  w.EndObject();
  w.Done();
  return kExitOk;
}

// Order of steps: parse, check the output path, lock and read when appending, build and compute
// the study, add it, then write. Every refusal returns before the write.
int RunMsaCreate(Args args, std::ostream& out, std::ostream& err) {
  static constexpr std::string_view kWithValue[] = {
      "--kind",   "--from-csv", "--name",    "--date",        "--purpose",  "--standard", "--edition",
      "--detail", "--parameter", "--unit",   "--tolerance",   "--decimals", "--gauge",    "--responsible",
      "--tv",     "--method",   "--references", "--reference", "--lsl",     "--usl",      "--operators"};
  static constexpr std::string_view kFlags[] = {"--append", "--factors", "--overwrite"};
  MsaCreateArgs a;
  std::string error;
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    return TakeMsaOption(option, value, a, e);
  };
  // Kind and table go together. For example, --kind grr without --from-csv, or a table without
  // --kind, is a usage error.
  if (!ParseCommandLine(args, kWithValue, kFlags, a.out, take, error) || a.out.empty() ||
      (a.kind != 0) != !a.csv.empty()) {
    err << "msa-create: " << (error.empty() ? "expected OUT.msa [--kind KIND --from-csv DATA.csv]" : error) << "\n";
    return kExitUsage;
  }
  // A new dataset replaces an existing file only when asked to, and never the study table.
  if (!OutputAllowed(a.out, std::span(&a.csv, 1), a.append ? a.out : std::string(), a.overwrite, error)) {
    err << "msa-create: " << error << "\n";
    return kExitFailed;
  }
  // Appending writes back the file it reads: no other writer of it in between.
  FileUpdateLock lock;
  // The lock object lives until the function returns, so it spans both the read below and the
  // final write.
  if (a.append && !LockForUpdate("msa-create", a.out, lock, err)) return kExitFailed;
  std::unique_ptr<TDatasetMSA> ds;
  if (a.append) {
    ds = ReadMsa("msa-create", a.out, err);
    if (!ds) return kExitFailed;
  } else {
    ds = std::make_unique<TDatasetMSA>();
    // --purpose applies only to a new file; with --append the stored purpose is kept.
    ds->purpose = CutToChars(a.purpose, TDatasetMSA::kPurposeMax);
  }
  if (a.kind != 0) {
    StudyTable table;
    if (!ReadStudyTable(a.csv, table, error)) {
      err << "msa-create: " << error << "\n";
      return kExitFailed;
    }
    // --lsl/--usl take precedence; the tolerance fills only the ones not given. For example,
    // --tolerance 9:11 --lsl 8.5 builds with LSL 8.5 and USL 11.
    if (!a.build.lsl && a.hasTolerance) a.build.lsl = a.lsl;
    if (!a.build.usl && a.hasTolerance) a.build.usl = a.usl;
    StudyBuildResult built = BuildStudyFromTable(a.kind, table, a.build);
    if (!built.study) {
      err << "msa-create: " << SafeUtf8(a.csv) << ": " << OneLine(built.error) << "\n";
      return kExitFailed;
    }
    TMSAInspection& s = *built.study;
    // The default name is the table's stem; for example, "data/run1.csv" gives "run1". Either name
    // is cut to kNameMax characters.
    s.name = CutToChars(a.name.empty() ? std::filesystem::path(a.csv).stem().string() : a.name, TMSAInspection::kNameMax);
    // std::floor drops the time of day and keeps today's date.
    s.date = a.date ? *a.date : std::floor(platform::Current<platform::IClock>().Now());
    s.standard = a.standard;
    s.msaEdition = static_cast<std::uint8_t>(a.edition);
    if (a.tv && s.UsesTvApproach()) s.tvApproach = *a.tv;
    if (!a.detail.empty()) {
      // The detail is looked up or added in book 3. A parameter is only attached when a detail was
      // named, with 3 decimals unless --decimals was given.
      s.detail = ds->FindOrAddElement(3, a.detail);
      if (!a.parameter.empty()) {
        s.parameterId = static_cast<std::uint32_t>(ds->FindOrAddParameter(
            s.detail, a.parameter, a.unit, a.decimals < 0 ? 3 : a.decimals, a.lsl, a.usl, a.nominal));
      }
    }
    // The tolerance width needs both limits. For example, 9.8:10.2 gives 0.4, set before
    // TakeCreationSettings runs.
    if (a.lsl && a.usl) s.tvApproach.tolerance = *a.usl - *a.lsl;
    std::vector<UniRef> persons;
    // Operator names from the table become persons in book 1, in table order.
    for (const std::string& name : built.personNames) persons.push_back(ds->FindOrAddElement(1, name));
    s.TakeCreationSettings(persons, a.decimals);
    if (!a.gauge.empty()) s.gauge = ds->FindOrAddElement(2, a.gauge);
    if (!a.responsible.empty()) s.responsible = ds->FindOrAddElement(1, a.responsible);
    s.AfterLoad();
    // The study is not in ds yet (AddStudy comes later), so it is linked by hand before the cache
    // refresh and the computation.
    s.dataset = ds.get();
    s.RefreshCache();
    // The study is stored as the editor's OK stores it: computed, with its codes.
    if (const auto results = msa::ComputeStudy(s, *ds)) {
      if (results->blockingError) {
        // The editor's messages in their order, the error that stops it among them.
        if (results->messages.empty()) err << "msa-create: the study cannot be computed\n";
        for (const std::string& m : results->messages) err << "msa-create: " << OneLine(m) << "\n";
        return kExitFailed;
      }
      for (const std::string& m : results->messages) err << "msa-create: " << OneLine(m) << "\n";
    }
    // A full dataset stops the command here, before any file is written.
    if (!ds->AddStudy(std::move(built.study))) {
      err << "msa-create: " << SafeUtf8(a.out) << " holds 1000 studies already\n";
      return kExitFailed;
    }
    ds->Touch();
  }
  // Appending keeps the file's identifier, while a new dataset gets a fresh one.
  if (!a.append) ds->SetNewIdentifier();
  // Everything is checked before this point: a failure leaves no file, and the safe write
  // leaves an existing file as it was.
  if (const int rc = ConvertOrFail("msa-create", *ds, a.out, err); rc != kExitOk) return rc;
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.out));
  w.Field("id", ds->id);
  w.Field("studies", ds->StudyCount());
  // With --append and no --kind the file is only rewritten. Then "added" is false and lastStudy
  // names the existing last study.
  if (ds->StudyCount() > 0) {
    const TMSAInspection& s = ds->Study(ds->StudyCount());
    w.Field("added", a.kind != 0);
    w.Field("lastStudy", SafeUtf8(s.name));
    w.Field("dataSummary", s.DataSummary(true));
  }
  w.EndObject();
  w.Done();
  return kExitOk;
}

// language stays 0 when --lang is absent, and is 1 for ru or 2 for en. The lambda's last branches
// are reached only by --lang, because the other listed options are matched first.
int RunMsaStudy(Args args, std::ostream& out, std::ostream& err) {
  static constexpr std::string_view kWithValue[] = {"--study", "--report", "--lang"};
  static constexpr std::string_view kFlags[] = {"--anova"};
  std::string file, folder, error;
  int study = 0, language = 0;
  bool anova = false;
  const auto take = [&](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--anova") {
      anova = true;
    } else if (option == "--study") {
      const auto n = ParseInteger(value, 1, TDatasetMSA::kMaxStudies);
      if (!n) return BadValue(option, "a study number 1..1000", value, e);
      study = static_cast<int>(*n);
    } else if (option == "--report") {
      folder = value;
    } else if (value == "ru" || value == "en") {
      language = value == "en" ? 2 : 1;
    } else {
      return BadValue(option, "ru or en", value, e);
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, file, take, error) || file.empty() || study == 0) {
    err << "msa-study: "
        << (error.empty() ? "expected FILE.msa --study N [--report DIR] [--lang ru|en] [--anova]" : error)
        << "\n";
    return kExitUsage;
  }
  const auto ds = ReadMsa("msa-study", file, err);
  if (!ds) return kExitFailed;
  // The parser already ensures study is at least 1, so only the upper bound is left to check
  // against the file.
  if (study > ds->StudyCount()) {
    err << "msa-study: " << SafeUtf8(file) << " holds " << ds->StudyCount() << " studies, there is no study " << study
        << "\n";
    return kExitFailed;
  }
  TMSAInspection& s = ds->Study(study);
  const MsaKindInfo* row = MsaKindRow(static_cast<int>(s.kind));
  // Kept for the whole computation and report. Its First gives the report error, or the fallback
  // text when nothing was captured.
  MessageCapture captured;
  const auto results = msa::ComputeStudy(s, *ds);
  if (!results) {
    err << "msa-study: study " << study << " (" << (row ? row->word : "?") << ") has no computation\n";
    return kExitFailed;
  }
  // A refusal stops the command before --anova or the report is considered.
  if (!results->refusal.empty()) {  // figures that are not numbers: refused, as a chart is
    err << "msa-study: " << results->refusal << "\n";
    return kExitFailed;
  }
  if (anova) {
    // Only GRR results accept --anova; any other kind fails instead of silently ignoring the flag.
    auto* grr = dynamic_cast<msa::GrrResults*>(results.get());
    if (!grr) {
      err << "msa-study: --anova applies to GRR studies; study " << study << " is " << (row ? row->word : "?")
          << "\n";
      return kExitFailed;
    }
    grr->showAnova = true;
  }
  std::optional<std::string> document;
  if (!folder.empty()) {
    std::error_code ec;
    // A missing folder is created with its parents, and an existing one is used as it is.
    if (!std::filesystem::is_directory(folder, ec) && !std::filesystem::create_directories(folder, ec)) {
      err << "msa-study: cannot make the folder " << SafeUtf8(folder) << ": " << ec.message() << "\n";
      return kExitFailed;
    }
    msa::MsaReportContext context = msa::MsaReportContextOf(*ds, s, language);
    // ANOVA is in the report when either the study's report settings or --anova ask for it.
    context.anova = context.anova || anova;
    // The charts ticked in the report settings, under the default chart options.
    if (const DrawingAddOn* drawing = Drawing()) {
      std::vector<std::string> pictureErrors;
      context.pictures = drawing->writeMsaReportPictures(*ds, s, context.lang, folder, pictureErrors);
      for (const std::string& e : pictureErrors) err << "msa-study: " << e << "\n";
    }
    document = msa::WriteMsaReport(*results, context, s, folder);
    if (!document) {
      err << "msa-study: " << captured.First("the report could not be written") << "\n";
      return kExitFailed;
    }
  }
  JsonWriter w(out);
  w.BeginObject();
  w.Key("study");
  w.BeginObject();
  w.Field("position", study);
  w.Field("kind", static_cast<int>(s.kind));
  w.Field("kindWord", row ? row->word : "");
  w.Field("name", SafeUtf8(s.name));
  w.Field("standard", static_cast<int>(s.standard));
  w.Field("standardName", std::string(StandardName(s.standard)));
  w.Field("edition", s.Edition());
  // The TV block appears only for kinds that use the TV approach.
  if (s.UsesTvApproach()) {
    const auto parameter = msa::StudyApproachParameter(*ds, s);
    w.Key("tvApproach");
    w.BeginObject();
    w.Field("mode", static_cast<int>(s.tvApproach.mode));
    w.Field("description", SafeUtf8(TvApproachDescription(s.tvApproach, parameter)));
    w.Field("check", SafeUtf8(TvApproachError(s.tvApproach, parameter)));
    w.Field("usedTV", s.tvApproach.usedTV);
    w.EndObject();
  }
  w.EndObject();
  w.Field("computed", results->computed);
  w.Key("messages");
  w.BeginArray();
  for (const std::string& m : results->messages) w.Value(SafeUtf8(m));
  w.EndArray();
  w.Field("code", static_cast<int>(results->code));
  w.Field("class", ResultClass(results->code));
  w.Field("longText", SafeUtf8(results->longText));
  w.Field("shortText", SafeUtf8(results->shortText));
  w.Field("codedText", SafeUtf8(results->codedText));
  if (!results->hint.empty()) w.Field("hint", SafeUtf8(results->hint));
  w.Key("results");
  w.BeginObject();
  results->WriteJson(w);
  w.EndObject();
  w.Field("caption", SafeUtf8(results->page.caption));
  w.Key("rows");
  w.BeginArray();
  for (const msa::MsaResultRow& r : results->page.rows) {
    w.BeginObject();
    w.Field("name", SafeUtf8(r.name));
    w.Field("class", r.cls);
    w.Field("value", SafeUtf8(r.value));
    w.Field("comment", SafeUtf8(r.comment));
    w.EndObject();
  }
  w.EndArray();
  // The report path is present only when --report was given and the report was written.
  if (document) w.Field("report", SafeUtf8(*document));
  w.EndObject();
  w.Done();
  return kExitOk;
}

// Takes no flags, and --study and --chart are both required. The study number is checked against
// the file before the chart is written.
int RunMsaChart(Args args, std::ostream& out, std::ostream& err) {
  static constexpr std::string_view kWithValue[] = {"--study", "--chart", "--lang"};
  std::string file, error;
  MsaChartRequest request;
  const auto take = [&](const std::string& option, const std::string& value, std::string& e) {
    return ParseMsaChartOption(option, value, request, e);
  };
  if (!ParseCommandLine(args, kWithValue, {}, file, take, error) || file.empty() || request.study == 0 ||
      !request.chartGiven) {
    err << "msa-chart: " << (error.empty() ? "expected FILE.msa --study N --chart KIND [--lang ru|en]" : error)
        << "\n";
    return kExitUsage;
  }
  const auto ds = ReadMsa("msa-chart", file, err);
  if (!ds) return kExitFailed;
  if (request.study > ds->StudyCount()) {
    err << "msa-chart: " << SafeUtf8(file) << " holds " << ds->StudyCount() << " studies, there is no study "
        << request.study << "\n";
    return kExitFailed;
  }
  MessageCapture captured;
  JsonWriter w(out);
  // The chart of a window of the batch size: the rules that depend on the area (the conclusion's
  // room) decide as they would on a large screen.
  msa::WriteMsaChartJson(w, *ds, ds->Study(request.study), request.study, request.chart, msa::MsaChartOptions{},
                         request.lang, kMsaChartBatchWidth, kMsaChartBatchHeight);
  w.Done();
  return kExitOk;
}

}  // namespace mv::cli
