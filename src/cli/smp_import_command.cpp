/*
 * Runs the batch import of an .smp sample file. It parses the options and checks the output path.
 * Without --into it builds a new dataset from the file itself; with --into it reads that dataset
 * and lets ImportSmpFile ask its hooks, which turn the options into the import choice. A Capture
 * object is installed for the rest of the run, so message windows and log lines go into vectors
 * rather than to a user. On success it writes the dataset to --out and prints JSON of the chosen
 * parameter and block and the counts; most later failures go through Fail.
 */
#include "cli/smp_import_command.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>
#include <vector>

#include "app/import_refresh.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "reports/report_kinds.h"
#include "spc/smp_file.h"
#include "spc/smp_import.h"
#include "spc/spc_file.h"

namespace mv::cli {
namespace {

namespace fs = std::filesystem;

// The optional members stay empty when their option is not given, which is how ChoiceFromArgs
// tells "not named" apart from any named value.
struct SmpImportArgs {
  std::string in;
  std::string out;
  std::string into;
  std::optional<std::string> param;
  std::optional<std::string> newParam;
  std::optional<std::string> block;
  std::optional<std::string> newBlock;
  bool replace = false;
  bool noCommonData = false;
  bool overwrite = false;
};

// The positional argument goes to a.in. Beyond the required IN and --out, it rejects an
// existing-name option paired with its new-name counterpart, and any choice option given without
// --into. Example: "x.smp --out y.mvl --replace" fails with the --into message.
bool ParseSmpImportArgs(Args args, SmpImportArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--out", "--into", "--param", "--new-param", "--block",
                                                    "--new-block"};
  static constexpr std::string_view kFlags[] = {"--replace", "--no-common-data", "--overwrite"};
  // Stores each value as given and always returns true; checking the values is left to the steps
  // after ParseCommandLine.
  const auto take = [&a](const std::string& option, const std::string& value, std::string&) {
    if (option == "--out") a.out = value;
    else if (option == "--into") a.into = value;
    else if (option == "--param") a.param = value;
    else if (option == "--new-param") a.newParam = value;
    else if (option == "--block") a.block = value;
    else if (option == "--new-block") a.newBlock = value;
    else if (option == "--replace") a.replace = true;
    else if (option == "--no-common-data") a.noCommonData = true;
    else if (option == "--overwrite") a.overwrite = true;
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.in, take, error)) return false;
  if (a.in.empty()) {
    error = "expected IN.smp";
    return false;
  }
  if (a.out.empty()) {
    error = "expected --out OUT.mvl";
    return false;
  }
  if (a.param && a.newParam) {
    error = "--param and --new-param exclude each other";
    return false;
  }
  if (a.block && a.newBlock) {
    error = "--block and --new-block exclude each other";
    return false;
  }
  const bool choices = a.param || a.newParam || a.block || a.newBlock || a.replace || a.noCommonData;
  if (choices && a.into.empty()) {
    error = "--param, --new-param, --block, --new-block, --replace and --no-common-data need --into EXISTING.mvl";
    return false;
  }
  return true;
}

// The error_code overload of fs::equivalent reports false instead of throwing when a path does not
// exist, such as an --out that is not yet written.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

// The windows and log lines of the import, kept for the JSON and the error stream.
class Capture final : public platform::IMessageWindows, public platform::ILog {
 public:
  // The constructor installs this object as both services and remembers the previous ones; the
  // destructor puts them back. The object must therefore outlive every import call it captures,
  // and copying is deleted so the restore happens once.
  Capture()
      : m_previousWindows(platform::Install<platform::IMessageWindows>(this)),
        m_previousLog(platform::Install<platform::ILog>(this)) {}
  ~Capture() override {
    platform::Install<platform::IMessageWindows>(m_previousWindows);
    platform::Install<platform::ILog>(m_previousLog);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Error messages go to errors and every other kind goes to information, with the result set to
  // Ok. Only a Question makes it return false.
  bool Show(platform::TMsgWinParams& request) override {
    (request.kind == platform::MsgKind::Error ? errors : information).push_back(request.text);
    request.result = platform::MsgResult::Ok;
    return request.kind != platform::MsgKind::Question;
  }
  void LogLine(std::string_view text, int) override { log.emplace_back(text); }
  // Error lines share the log vector with ordinary lines, so their order is kept; the prefix marks
  // them.
  void LogError(std::string_view text, int) override { log.push_back("[ERR] " + std::string(text)); }

  std::vector<std::string> errors;
  std::vector<std::string> information;
  std::vector<std::string> log;

 private:
  platform::IMessageWindows* m_previousWindows;
  platform::ILog* m_previousLog;
};

// Each text is passed through SafeUtf8 before it enters the array.
void WriteTexts(JsonWriter& w, std::string_view key, const std::vector<std::string>& texts) {
  w.Key(key);
  w.BeginArray();
  for (const std::string& text : texts) w.Value(SafeUtf8(text));
  w.EndArray();
}

// The failure: the message on the error stream, the JSON with ok false.
int Fail(std::ostream& out, std::ostream& err, const SmpImportArgs& a, const std::string& message,
         const SmpNotice* lineError, const Capture& capture) {
  // The line fields are written only when a notice with a positive line is passed, and firstLine
  // and lastLine then carry the same line. The function always returns kExitFailed.
  err << "import: " << OneLine(message) << "\n";
  JsonWriter w(out);
  w.BeginObject();
  w.Field("ok", false);
  w.Field("file", SafeUtf8(a.in));
  w.Key("error");
  w.BeginObject();
  w.Field("message", SafeUtf8(message));
  if (lineError && lineError->line > 0) {
    w.Field("firstLine", lineError->line);
    w.Field("lastLine", lineError->line);
    w.Field("text", SafeUtf8(lineError->lineText));
  }
  w.EndObject();
  WriteTexts(w, "log", capture.log);
  WriteTexts(w, "information", capture.information);
  w.EndObject();
  w.Done();
  return kExitFailed;
}

// The choice the options make, starting from what the window proposes.
bool ChoiceFromArgs(const SmpImportArgs& a, const TDatasetSPC& ds, const SmpImportLogic& logic, SmpImportChoice& c,
                    std::string& error) {
  // Starting from logic.Initial() keeps the proposed value for anything the options do not name.
  // Position 0 together with a name asks for a new parameter or block.
  c = logic.Initial();
  c.commonData = !a.noCommonData;
  if (a.newParam) {
    c.parameter = 0;
    c.newParameterName = *a.newParam;
  } else if (a.param) {
    c.parameter = FindParameterArg(ds, *a.param);
    if (c.parameter == 0) {
      error = NoParameterText(a.into, *a.param);
      return false;
    }
  }
  if (a.newBlock) {
    c.block = 0;
    c.newBlockName = *a.newBlock;
  } else if (a.block) {
    // A number in 1..BlockCount is taken as a position, and anything else is looked up by its
    // trimmed name. With three blocks, "2" picks block 2, while "7" is looked up as a name and
    // fails unless a block is called that.
    const auto position = ParseInteger(*a.block, 1, ds.BlockCount());
    c.block = position ? static_cast<int>(*position) : ds.FindBlock(Trim(*a.block));
    if (c.block == 0) {
      error = a.into + " has no block '" + *a.block + "'";
      return false;
    }
  }
  const SmpImportLogic::Verdict verdict = logic.Check(c);
  if (!verdict.message.empty()) {
    error = verdict.message;
    return false;
  }
  // A non-empty question from Check means the target block already holds values of the parameter.
  // Without --replace this becomes an error rather than an implicit yes.
  if (!verdict.question.empty() && !a.replace) {
    error = ds.Block(c.block)->name + ": the block holds values of " + ds.Parameter(c.parameter)->name +
            "; --replace overwrites them with the file's";
    return false;
  }
  return true;
}

void WriteChosen(JsonWriter& w, std::string_view key, int position, const std::string& name, bool created) {
  w.Key(key);
  w.BeginObject();
  w.Field("position", position);
  w.Field("name", SafeUtf8(name));
  w.Field("created", created);
  w.EndObject();
}

}  // namespace

int RunSmpImport(Args args, std::ostream& out, std::ostream& err) {
  SmpImportArgs a;
  std::string error;
  if (!ParseSmpImportArgs(args, a, error)) {
    err << "import: " << error << "\n";
    return kExitUsage;
  }
  // The input is compared with --out before anything is read, and a match is a usage error.
  if (SameFile(a.in, a.out)) {
    err << "import: --out names the input file " << SafeUtf8(a.in) << ", which is never replaced\n";
    return kExitUsage;
  }
  // The Capture is made before the output check, so the JSON of every Fail from here on carries
  // the captured log and information.
  Capture capture;
  if (!OutputAllowed(a.out, std::span(&a.in, 1), a.into, a.overwrite, error)) {
    return Fail(out, err, a, error, nullptr, capture);
  }
  // Written back into the file it reads: no other writer of it in between.
  FileUpdateLock lock;
  // The lock is taken only when --out is the same existing file as --into, and it is held until
  // the function returns.
  if (!a.into.empty() && SameExistingFile(a.out, a.into) && !LockForUpdate("import", a.into, lock, err)) {
    return kExitFailed;
  }
  std::unique_ptr<TDatasetSPC> dataset;
  SmpTransferResult result;
  if (a.into.empty()) {
    // Any notices are shown first, so they reach the capture. A failed read reports the last
    // notice together with its line, or "cannot read" when there are none.
    const SmpReadResult read = ReadSmpFile(a.in);
    ShowSmpNotices(read);
    if (!read.Ok()) {
      return Fail(out, err, a, read.notices.empty() ? "cannot read " + a.in : read.notices.back().text,
                  read.notices.empty() ? nullptr : &read.notices.back(), capture);
    }
    if (read.file->samples.empty()) return Fail(out, err, a, SmpEmptyText(a.in), nullptr, capture);
    dataset = BuildSmpDataset(*read.file, a.in);
    if (!dataset) return Fail(out, err, a, "cannot build a dataset of " + a.in, nullptr, capture);
    AddDefaultReportKinds(*dataset, platform::Current<platform::IClock>().Now());
    // No ImportSmpFile runs on this path, so the result is filled by hand: position 1 for both,
    // both new. Values are summed over the samples, so 3 samples of 5 values give samples 3,
    // samplesAdded 3 and values 15.
    result.parameter = 1;
    result.block = 1;
    result.newParameter = true;
    result.newBlock = true;
    result.samples = static_cast<int>(read.file->samples.size());
    result.samplesAdded = result.samples;
    for (const SmpSample& s : read.file->samples) result.values += static_cast<int>(s.values.size());
    result.information = PluralRu(result.samples, " выбор", "ка", "ки", "ок") + " из файла " + a.in +
                         " загружены в новый набор данных";
  } else {
    SpcReadResult read = ReadSpcFile(a.into);
    if (!read.Ok()) return Fail(out, err, a, OneLine(read.message, read.details), nullptr, capture);
    dataset = std::move(read.dataset);
    SmpImportHooks hooks;
    std::string choiceError;
    // On bad options the hook returns nullopt and keeps the reason in choiceError, which then
    // comes ahead of the captured window errors in the failure message.
    hooks.choose = [&](const SmpImportLogic& logic) -> std::optional<SmpImportChoice> {
      SmpImportChoice c;
      if (!ChoiceFromArgs(a, *dataset, logic, c, choiceError)) return std::nullopt;
      return c;
    };
    // The batch has no password prompt: what a password guards is refused.
    hooks.askPassword = [](TDatasetBasic&, const std::string&) { return false; };
    hooks.refresh = RefreshAfterImport;
    if (!ImportSmpFile(*dataset, a.in, hooks, &result)) {
      const std::string message =
          !choiceError.empty() ? choiceError : capture.errors.empty() ? "the import was refused" : capture.errors.back();
      return Fail(out, err, a, message, nullptr, capture);
    }
  }
  // The file is written before any success JSON, so ok true is printed only after the write has
  // succeeded.
  const TDatasetSPC& ds = *dataset;
  std::string writeError;
  if (!WriteSpcFile(ds, a.out, writeError)) {
    return Fail(out, err, a, writeError, nullptr, capture);
  }
  // The positions in result name the parameter and block for the report, and the block's totals
  // are read after the import.
  const TSPCParameter& parameter = *ds.Parameter(result.parameter);
  const TSPCBlock& block = *ds.Block(result.block);
  JsonWriter w(out);
  w.BeginObject();
  w.Field("ok", true);
  w.Field("file", SafeUtf8(a.in));
  w.Field("out", SafeUtf8(a.out));
  w.Key("target");
  if (a.into.empty()) {
    w.Value("new dataset");
  } else {
    w.Value(SafeUtf8(a.into));
  }
  WriteChosen(w, "parameter", result.parameter, parameter.name, result.newParameter);
  WriteChosen(w, "block", result.block, block.name, result.newBlock);
  w.Field("parametersCreated", result.newParameter ? 1 : 0);
  w.Field("blocksCreated", result.newBlock ? 1 : 0);
  w.Field("samples", result.samples);
  w.Field("samplesAdded", result.samplesAdded);
  w.Field("values", result.values);
  w.Field("blockSamples", block.SampleCount());
  w.Field("blockPoints", block.stats.totalPoints);
  w.Field("summary", SafeUtf8(result.information));
  WriteTexts(w, "log", capture.log);
  // Everything the windows would have shown on the way, the summary last; the reading's line
  // errors after which it went on (a repeated limit) come first.
  std::vector<std::string> shown = capture.errors;
  shown.insert(shown.end(), capture.information.begin(), capture.information.end());
  WriteTexts(w, "information", shown);
  w.EndObject();
  w.Done();
  return kExitOk;
}

// The help text of the command; each line is indented six spaces and ends in a newline.
const std::string_view kSmpImportDetails =
    "      An old sample file (code page 866, or UTF-8 after a byte-order mark). Without --into it\n"
    "      becomes a new data file of one parameter and the block \"Блок 1\". With --into its\n"
    "      samples go into a parameter and block of EXISTING: by default a new parameter named\n"
    "      after the file's and a new block named after its comment; --param N|NAME and\n"
    "      --block N|NAME choose existing quantitative ones instead. Sample k of the file\n"
    "      writes point j of sample k only (--replace is needed when the block already holds\n"
    "      values of the parameter; every other value stays); the samples take the file's date,\n"
    "      time, event and note unless --no-common-data. --out may name EXISTING (written safely\n"
    "      in place), never the input, another existing file only with --overwrite. What a\n"
    "      password guards is refused: the batch cannot ask.\n"
    "      On failure: exit code 2, the message on the error stream and {\"ok\": false, ...}.\n";

}  // namespace mv::cli
