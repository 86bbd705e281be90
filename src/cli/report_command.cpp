/*
 * Runs the report subcommand: it reads the options into ReportArgs, loads the data file and checks
 * the block, the samples range, the attestation choice and the output folder, then builds the
 * block's dataset report into that folder and prints a JSON summary on out. The report kind is
 * picked by ChooseKind and then changed for this run only by ApplyKindChanges. The file's report
 * setup is overridden by --lang, --header and --creator. When a drawing add-on is present, picture
 * drawing is started before the build, and --pdf prints the written document through the same
 * add-on. Argument errors return kExitUsage; every later failure writes a "report:" line on err
 * and returns kExitFailed.
 */
#include "cli/report_command.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "analysis/extended_capability.h"
#include "analysis/param_columns.h"
#include "cli/attest_command.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "cli/drawing.h"
#include "core/catalogue.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "reports/dataset_report.h"
#include "reports/report_document.h"
#include "spc/dataset_spc.h"


namespace mv::cli {
namespace {

namespace fs = std::filesystem;

// One --picture request. type is the picture type number found by PictureTypeByCode; parsing
// refuses 0, so a stored PictureArg always names a known type.
struct PictureArg {
  int type = 0;
  std::string param;  // empty: the report's parameters
};

// Options as typed, filled one by one by the take lambda in ParseReportArgs. The std::optional
// members stay empty when their option is absent, so the file's setup or kind keeps its own value.
struct ReportArgs {
  std::string file;
  int block = 0;
  std::string out;
  // Inclusive 1-based range with first <= second, checked while parsing. The upper bound against
  // the block's real sample count is checked only in RunReportChecked, once the file is read.
  std::optional<std::pair<int, int>> samples;
  // The --samples value kept verbatim, so the error message and the JSON echo exactly what the
  // user typed.
  std::string samplesText;
  std::string kind;
  std::optional<Lang> lang;
  std::optional<std::string> header;
  std::optional<std::string> creator;
  std::string attest;
  std::vector<std::string> conditions;
  bool noAttest = false;
  std::optional<std::vector<int>> columns;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> extended;  // flags, method
  std::vector<PictureArg> pictures;
  bool pdf = false;
};

// Splits text at commas and appends each piece, parsed as an integer from 1 to 1000, to out; out
// is not cleared first. The loop runs while at <= size, so the piece after the last comma is
// parsed as well. For "3,7": first piece "3", at becomes 2; find returns npos, min gives 3, piece
// "7", at becomes 4 and the loop ends. The first bad piece stops parsing with false.
bool ParseList(const std::string& text, std::vector<int>& out) {
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const auto n = ParseInteger(std::string_view(text).substr(at, comma - at), 1, 1000);
    if (!n) return false;
    out.push_back(static_cast<int>(*n));
    at = comma + 1;
  }
  return !out.empty();
}

// Linear search of PictureTypes() by exact, case-sensitive code. It returns 0 for an unknown code,
// which the callers treat as no type.
int PictureTypeByCode(std::string_view code) {
  for (const TPictureType& t : PictureTypes()) {
    if (t.code == code) return t.number;
  }
  return 0;
}

// Each option that ParseCommandLine hands over is stored into a by the take lambda, and a lambda
// that returns false (through BadValue) stops parsing with e set. After the command line is read,
// FILE, --block and --out are required, and at most one attestation option may be given.
bool ParseReportArgs(Args args, ReportArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--block",   "--out",     "--samples",   "--kind",
                                                    "--lang",    "--header",  "--creator",   "--attest",
                                                    "--condition", "--columns", "--picture", "--extended"};
  static constexpr std::string_view kFlags[] = {"--no-attest", "--pdf"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--block") {
      const auto n = ParseInteger(value, 1, 100000);
      if (!n) return BadValue(option, "a block position", value, e);
      a.block = static_cast<int>(*n);
    } else if (option == "--out") {
      a.out = value;
    } else if (option == "--samples") {
      // The value is split at its first dash and both sides must be 1..1000. For example, "5-12"
      // gives (5,12), while "12-5" and "5" (no dash) are refused.
      const std::size_t dash = value.find('-');
      const auto from = dash == std::string::npos ? std::nullopt : ParseInteger(value.substr(0, dash), 1, 1000);
      const auto to = dash == std::string::npos ? std::nullopt : ParseInteger(value.substr(dash + 1), 1, 1000);
      if (!from || !to || *from > *to) return BadValue(option, "FROM-TO, 1 <= FROM <= TO", value, e);
      a.samples = std::pair<int, int>(static_cast<int>(*from), static_cast<int>(*to));
      a.samplesText = value;
    } else if (option == "--kind") {
      a.kind = value;
    } else if (option == "--lang") {
      if (value != "ru" && value != "en") return BadValue(option, "ru or en", value, e);
      a.lang = value == "en" ? Lang::En : Lang::Ru;
    } else if (option == "--header") {
      a.header = value;
    } else if (option == "--creator") {
      a.creator = value;
    } else if (option == "--attest") {
      a.attest = value;
    } else if (option == "--condition") {
      a.conditions.push_back(value);
    } else if (option == "--columns") {
      std::vector<int> list;
      if (!ParseList(value, list)) return BadValue(option, "column numbers N,N,...", value, e);
      a.columns = std::move(list);
    } else if (option == "--extended") {
      // The value is a comma list of trimmed words. "tests" and "intervals" OR their flags into
      // first, and a non-Normal distribution method sets second, the last one given winning.
      // "none" adds nothing, so "--extended none" stores {0,0}, which later clears the kind's
      // extended rows. For example, "tests,johnson" gives {kExtendedTests, Johnson}; "normal" or
      // an unknown word is refused.
      std::pair<std::uint8_t, std::uint8_t> x{0, 0};
      std::size_t at = 0;
      while (at <= value.size()) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        const std::string word(Trim(std::string_view(value).substr(at, comma - at)));
        const auto method = ParseCapMethod(word);
        if (word == "tests") {
          x.first |= TReportKind::kExtendedTests;
        } else if (word == "intervals") {
          x.first |= TReportKind::kExtendedIntervals;
        } else if (method && *method != CapMethod::Normal) {
          x.second = static_cast<std::uint8_t>(*method);
        } else if (word != "none") {
          return BadValue(option, "tests,intervals,box-cox|johnson|percentile or none", value, e);
        }
        at = comma + 1;
      }
      a.extended = x;
    } else if (option == "--picture") {
      // The code is the text before the first colon, or the whole value when there is no colon.
      // "X" has no parameter, and "X:" is refused because its parameter is empty.
      PictureArg p;
      const std::size_t colon = value.find(':');
      p.type = PictureTypeByCode(value.substr(0, colon));
      if (colon != std::string::npos) p.param = value.substr(colon + 1);
      if (p.type == 0 || (colon != std::string::npos && p.param.empty())) {
        return BadValue(option, "CODE[:PARAM], CODE one of X R S Me XR XS P NP C U Hg x xMR", value, e);
      }
      a.pictures.push_back(std::move(p));
    } else if (option == "--no-attest") {
      a.noAttest = true;
    } else if (option == "--pdf") {
      a.pdf = true;
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  // These three are mandatory. A zero block can only mean --block was never given, since --block
  // accepts 1..100000.
  if (a.file.empty() || a.block == 0 || a.out.empty()) {
    error = "expected FILE.mvl --block N --out DIR";
    return false;
  }
  // Counts how many of the three attestation choices were used. Two or more are refused here, so
  // later code can test them one after another.
  const int attestWays = (a.attest.empty() ? 0 : 1) + (a.conditions.empty() ? 0 : 1) + (a.noAttest ? 1 : 0);
  if (attestWays > 1) {
    error = "--attest, --condition and --no-attest exclude each other";
    return false;
  }
  return true;
}

// Returns the 1-based position of the matching kind in list, or 0 for no match. The text is first
// tried as an id (1..65535) through list.Find, which returns a 1-based position with 0 for none;
// that position counts only if its data kind matches. Otherwise the text is compared by name, case
// as SameText decides and trimmed, with readable kinds of the same data kind, and the first match
// wins.
int FindReportKindArg(const TReportKindList& list, DataKind kind, std::string_view text) {
  if (const auto id = ParseInteger(text, 1, 65535)) {
    if (const int at = list.Find(*id); at != 0 && list.items[static_cast<std::size_t>(at - 1)].dataKind == kind) return at;
  }
  for (int i = 1; i <= list.Count(); ++i) {
    const TReportKind& k = list.items[static_cast<std::size_t>(i - 1)];
    if (k.readable && k.dataKind == kind && SameText(k.name, Trim(text))) return i;
  }
  return 0;
}

// The kind the run uses: --kind, else the setup's, else the first of the data kind, else the
// default of the data kind.
bool ChooseKind(const TDatasetSPC& ds, DataKind dataKind, const TReportSetup& setup, const ReportArgs& a,
                TReportKind& kind, std::string& error) {
  // The kinds come from the file's settings. The fallback order in the comment above follows from
  // the branches below, each returning as soon as it finds a kind.
  const TReportKindList list = ReadReportKinds(ds.settings);
  if (!a.kind.empty()) {
    const int at = FindReportKindArg(list, dataKind, a.kind);
    if (at == 0) {
      error = SafeUtf8(a.file) + " has no report kind '" + SafeUtf8(a.kind) + "' for " + KindStem(dataKind) + "ные data";
      return false;
    }
    kind = list.items[static_cast<std::size_t>(at - 1)];
    return true;
  }
  // The setup's stored kind id is resolved by ResolveReportKind. A result of 0 leads to the
  // built-in default.
  if (const int at = ResolveReportKind(list, dataKind, setup.reportKindId); at != 0) {
    kind = list.items[static_cast<std::size_t>(at - 1)];
    return true;
  }
  // The default kind is built from the data kind and the current time of the installed IClock
  // service.
  kind = DefaultReportKind(dataKind, platform::Current<platform::IClock>().Now());
  return true;
}

// --columns, --extended and --picture change the kind for this run, within the editor's limits.
bool ApplyKindChanges(const TDatasetSPC& ds, DataKind dataKind, const ReportArgs& a, TReportKind& kind,
                      std::string& error) {
  if (a.columns) {
    // Only the columns the parameter table offers to this data kind's reports are accepted. The
    // kind's list is cleared first, so --columns replaces the kind's columns rather than adding to
    // them. A false from kind.columns.Add gets the same message as an unoffered column.
    const std::vector<int> offered = TColPrototypeSet::ParameterTable().Offered(ReportOffer(dataKind));
    kind.columns.columns.clear();
    for (const int n : *a.columns) {
      if (std::find(offered.begin(), offered.end(), n) == offered.end() || !kind.columns.Add(n)) {
        error = "--columns: column " + FormatInt(n) + " is not offered to " + KindStem(dataKind) + "ные reports";
        return false;
      }
    }
  }
  if (a.extended) {
    // Only quantitative (Var) blocks take extended rows. {0,0} from "none" passes for any data
    // kind, because it adds nothing.
    if (dataKind != DataKind::Var && (a.extended->first != 0 || a.extended->second != 0)) {
      error = "--extended: the extended analysis is of quantitative data";
      return false;
    }
    // Both values are overwritten, so "--extended tests" also drops a method the kind had before.
    kind.extended = a.extended->first;
    kind.extendedMethod = a.extended->second;
  }
  for (const PictureArg& p : a.pictures) {
    // p.type is never 0 here, because parsing refused unknown codes. The picture's own data kind
    // must match the block's data kind.
    const TPictureType* type = FindPictureType(p.type);
    if (type->dataKind != dataKind) {
      error = "--picture " + std::string(type->code) + ": not a picture of " + KindStem(dataKind) + "ные data";
      return false;
    }
    // Each picture starts from default chart and histogram options. Histogram types are marked
    // with kHistogramKind so they are drawn as histograms.
    TReportImage image = TReportImage::New(p.type, TChartOptions{}, HistogramOptions{});
    if (type->Histogram()) image.kind = TReportImage::kHistogramKind;
    if (!p.param.empty()) {
      // PARAM is resolved to a dataset position; 0 means it was not found. The parameter must also
      // be of the block's data kind. The image stores the parameter's id, not its position.
      const int position = FindParameterArg(ds, p.param);
      if (position == 0 || ds.Parameter(position)->kind != dataKind) {
        error = "--picture: " + NoParameterText(a.file, p.param);
        return false;
      }
      image.flags |= TReportImage::kOneParameter;
      image.paramId = ds.Parameter(position)->id;
    }
    // The pictures are added after any the chosen kind already holds. A false from AddPicture is
    // reported with the limit of five.
    if (!kind.AddPicture(std::move(image))) {
      error = "--picture: a report kind holds at most 5 pictures";
      return false;
    }
  }
  return true;
}

// Writes one JSON object describing the finished run, with every text passed through SafeUtf8. The
// block name and parameter names are looked up in ds, because run keeps only positions. Pictures
// that were not produced also carry their reason. "attestation" is null when the run made none,
// and "pdf" is null unless a PDF was written.
void WriteRunJson(std::ostream& out, const TDatasetSPC& ds, const DatasetReportRun& run,
                  const std::optional<std::string>& pdf) {
  JsonWriter w(out);
  w.BeginObject();
  w.Field("document", SafeUtf8(run.document));
  w.Field("folder", SafeUtf8(run.folder));
  w.Field("title", SafeUtf8(run.title));
  w.Field("language", Tr(run.lang, "ru"));
  w.Key("kind");
  w.BeginObject();
  w.Field("id", run.kind.id);
  w.Field("name", SafeUtf8(run.kind.name));
  w.EndObject();
  w.Key("block");
  w.BeginObject();
  w.Field("position", run.block);
  w.Field("name", SafeUtf8(ds.Block(run.block)->name));
  w.EndObject();
  w.Key("samples");
  w.BeginObject();
  w.Field("first", run.firstSample);
  w.Field("last", run.lastSample);
  w.Field("text", SafeUtf8(run.samplesText));
  w.EndObject();
  w.Key("parameters");
  w.BeginArray();
  for (const int p : run.parameters) w.Value(SafeUtf8(ds.Parameter(p)->name));
  w.EndArray();
  w.Key("pictures");
  w.BeginArray();
  for (const ReportRunPicture& p : run.pictures) {
    w.BeginObject();
    w.Field("number", p.number);
    w.Field("code", p.code);
    w.Field("file", SafeUtf8(p.file));
    w.Field("produced", p.produced);
    if (!p.produced) w.Field("reason", SafeUtf8(p.reason));
    w.EndObject();
  }
  w.EndArray();
  w.Key("attestation");
  if (run.attestation) {
    w.BeginObject();
    w.Field("approved", run.attestation->approved);
    w.Field("verdict", AttestationVerdictText(run.attestation->approved, run.lang));
    w.EndObject();
  } else {
    w.Null();
  }
  w.Key("pdf");
  if (pdf) {
    w.String(SafeUtf8(*pdf));
  } else {
    w.Null();
  }
  w.EndObject();
  w.Done();
}

// All checks that need no writing run before the output folder is created, so a refused run leaves
// no new folder behind. --pdf is checked before the file is even read, because without the drawing
// add-on it can never succeed.
int RunReportChecked(const ReportArgs& a, std::ostream& out, std::ostream& err) {
  const DrawingAddOn* drawing = Drawing();
  if (a.pdf && drawing == nullptr) {
    err << "report: --pdf needs a build with the GUI (this build has no printer)\n";
    return kExitFailed;
  }
  const auto dataset = ReadDataFile("report", a.file, err);
  if (!dataset) return kExitFailed;
  const TDatasetSPC& ds = *dataset;
  const TSPCBlock* block = ds.Block(a.block);
  if (block == nullptr) {
    err << "report: " << SafeUtf8(a.file) << " has no block " << a.block << " (it has " << ds.BlockCount() << ")\n";
    return kExitFailed;
  }
  const DataKind dataKind = block->kind;
  // A range that starts inside the block but ends past it is refused, not clipped. For example,
  // with 20 samples, "--samples 5-25" fails.
  if (a.samples && a.samples->second > block->SampleCount()) {
    err << "report: --samples " << SafeUtf8(a.samplesText) << ": block " << a.block << " has " << block->SampleCount()
        << " samples\n";
    return kExitFailed;
  }
  // Attribute blocks refuse --attest and --condition, but --no-attest is accepted for them.
  if (dataKind == DataKind::Attr && (!a.attest.empty() || !a.conditions.empty())) {
    err << "report: block " << a.block << " holds attribute data; attestation is for quantitative blocks\n";
    return kExitFailed;
  }
  std::error_code ec;
  // A path that exists but is not a folder is refused. Errors from the checks only fill ec, so a
  // path that cannot be checked is treated as missing and left to create_directories.
  if (fs::exists(a.out, ec) && !fs::is_directory(a.out, ec)) {
    err << "report: --out " << SafeUtf8(a.out) << " is a file, not a folder\n";
    return kExitFailed;
  }

  // The setup is read for this data kind from the file, and only the options given override it.
  // The data file itself is never written.
  TReportSetup setup = ReadReportSetup(ds.settings, dataKind);
  if (a.lang) setup.SetLanguage(*a.lang);
  if (a.header) setup.header = *a.header;
  if (a.creator) setup.creator = *a.creator;
  ReportRunOptions options;
  options.start = platform::Current<platform::IClock>().Now();
  options.block = a.block;
  if (a.samples) options.samples = SetupRange{a.samples->first, a.samples->second};
  std::string error;
  TReportKind kind;
  // The short-circuit runs ApplyKindChanges only after a kind was chosen. Both functions report
  // through the same error string.
  if (!ChooseKind(ds, dataKind, setup, a, kind, error) || !ApplyKindChanges(ds, dataKind, a, kind, error)) {
    err << "report: " << error << "\n";
    return kExitFailed;
  }
  options.kind = kind;
  if (a.noAttest) options.noAttestation = true;
  if (!a.attest.empty()) {
    // --attest picks a kind stored in the file. FindKindArg returns a 1-based position, with 0 for
    // none.
    const TAttestKindList kinds = ReadAttestKinds(ds.settings);
    const int at = FindKindArg(kinds, a.attest);
    if (at == 0) {
      err << "report: " << SafeUtf8(a.file) << " has no attestation kind '" << SafeUtf8(a.attest) << "'\n";
      return kExitFailed;
    }
    options.attestation = kinds.items[static_cast<std::size_t>(at - 1)];
  } else if (!a.conditions.empty()) {
    // Each --condition is parsed against the dataset and added to one ad hoc attestation kind, in
    // the order given. A false from AddCondition stops the run with the limit message.
    TAttestKind conditions;
    for (const std::string& text : a.conditions) {
      TAttestCondition c;
      if (!ParseConditionArg(ds, text, c, error)) {
        err << "report: " << error << "\n";
        return kExitFailed;
      }
      if (!conditions.AddCondition(c)) {
        err << "report: " << kConditionLimitText << "\n";
        return kExitFailed;
      }
    }
    options.attestation = std::move(conditions);
  }
  // The folder is created only after every check has passed, including any missing parents.
  if (!fs::is_directory(a.out, ec) && !fs::create_directories(a.out, ec)) {
    err << "report: cannot make the folder " << SafeUtf8(a.out) << ": " << ec.message() << "\n";
    return kExitFailed;
  }

  // The handle returned by startReportPictures is held until this function returns, so the
  // picture-drawing session covers both the report build and the PDF printing. Without the add-on
  // it stays null and pictures are left out.
  const std::shared_ptr<void> pictures = drawing != nullptr ? drawing->startReportPictures() : nullptr;
  DatasetReportRun run;
  {
    // MessageCapture is scoped to the build alone. On failure, the first message the build raised
    // is shown, or the fallback text when there was none.
    MessageCapture messages;
    if (!BuildDatasetReport(ds, dataKind, setup, a.out, options, run)) {
      err << "report: " << messages.First("the report could not be built") << "\n";
      return kExitFailed;
    }
  }
  std::optional<std::string> pdf;
  if (a.pdf) {
    ReportDocument document;
    int code = 0;
    // The written document is read back from disk, so the PDF is printed from exactly what was
    // saved.
    if (!ReadReportDocument(run.document, document, code)) {
      err << "report: cannot read " << SafeUtf8(run.document) << "\n";
      return kExitFailed;
    }
    // The PDF sits beside the document with the extension swapped: DIR/x.htm becomes DIR/x.pdf.
    // The document's absolute path is passed along with its HTML.
    const std::string path = fs::path(run.document).replace_extension(".pdf").string();
    if (!drawing->writeReportPdf(document.html, fs::absolute(run.document).string(), path, error)) {
      err << "report: " << SafeUtf8(error) << "\n";
      return kExitFailed;
    }
    pdf = path;
  }
  WriteRunJson(out, ds, run, pdf);
  return kExitOk;
}

}  // namespace

// Help text for the report subcommand. It must describe the same options that kWithValue and
// kFlags accept.
const std::string_view kReportDetails =
    "      The block's dataset report as the program builds it, into the report folder DIR (made\n"
    "      when missing): the document rep_spc_YYYYMMDD_HHNN.htm with its pictures. The data file is\n"
    "      never written. The report setup of the file gives what the options do not. Options:\n"
    "        --samples FROM-TO            a range of the block (default: the setup's, else all)\n"
    "        --kind ID|NAME               the report kind (default: the setup's, else the first of\n"
    "                                     the block's data kind, else its built-in default)\n"
    "        --lang ru|en                 the report's language (default: the setup's)\n"
    "        --header TEXT, --creator TEXT\n"
    "        --attest ID|NAME             attestation by a kind of the file, or\n"
    "        --condition COND             by conditions (as attest; repeatable), or\n"
    "        --no-attest                  none (default: the setup's when it asks for one)\n"
    "        --columns N,N,...            the parameter table's columns for this run\n"
    "        --extended LIST              rows after the parameter table for this run: tests,\n"
    "                                     intervals and one of box-cox, johnson, percentile\n"
    "                                     (none: without; default: the kind's choice)\n"
    "        --picture CODE[:PARAM]       a picture for this run (X R S Me XR XS P NP C U Hg x\n"
    "                                     xMR; PARAM: one parameter), at most five in all\n"
    "        --pdf                        also the document as PDF beside it (builds with the GUI)\n";

// Parse errors return kExitUsage; everything after parsing returns whatever RunReportChecked
// decides.
int RunReport(Args args, std::ostream& out, std::ostream& err) {
  ReportArgs a;
  std::string error;
  if (!ParseReportArgs(args, a, error)) {
    err << "report: " << error << "\n";
    return kExitUsage;
  }
  return RunReportChecked(a, out, err);
}

}  // namespace mv::cli
