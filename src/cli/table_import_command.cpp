/*
 * Runs the batch import of a table or workbook file into an existing block of a dataset, and tells
 * table files by their extension. RunBlockFileImport parses the options into FileImportSettings
 * and FileImportRequest, loads --into, resolves the block and the --map parameters, then runs
 * FileImport. During the run, BatchImportPrompts answers the questions and MessageCapture collects
 * the messages. The dataset is written to --out only when the import succeeded, or when a
 * requested partial import kept samples, and only if something changed. Once the import has
 * started, a JSON report of the block, column bindings, counts and talk is printed, even if it
 * then fails.
 */
#include "cli/table_import_command.h"

#include <optional>
#include <ostream>

#include "app/import_options.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/numbers.h"
#include "core/text.h"
#include "import/file_import.h"
#include "import/workbook.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "spc/spc_file.h"
#include "spc/value_parsers.h"

namespace mv::cli {
namespace {

// A batch run answers the questions yes, except the ones that would leave a partial import:
// loading the first 1000 lines of a longer file, and keeping what an import that stopped
// added. Those are refused (nothing changes) unless the partial import is asked for.
class BatchImportPrompts final : public platform::IPrompts {
 public:
  // The constructor installs this object as the prompt service, and the destructor restores the
  // previous one, so its lifetime must span import.Run.
  explicit BatchImportPrompts(bool partial)
      : m_partial(partial), m_previous(platform::Install<platform::IPrompts>(this)) {}
  ~BatchImportPrompts() override { platform::Install<platform::IPrompts>(m_previous); }
  BatchImportPrompts(const BatchImportPrompts&) = delete;
  BatchImportPrompts& operator=(const BatchImportPrompts&) = delete;

  // The two partial-import questions are recognised by substrings of their text. With --partial,
  // the question about loading the first lines is answered yes and the one about deleting the
  // imported part no; without it, the other way round. Yes returns 0, and no returns the request's
  // cancel button.
  int Choose(const platform::ChoiceRequest& request) override {
    const bool keepPart = request.text.find("Загрузить?") != std::string::npos;
    const bool dropPart = request.text.find("Удалить импортированную часть") != std::string::npos;
    bool yes = true;
    if (keepPart) yes = m_partial;
    if (dropPart) yes = !m_partial;
    if (keepPart || dropPart) partialAsked = true;
    return yes ? 0 : request.cancelButton;
  }
  // No password can be asked in a batch, so both password requests are refused.
  bool AskPassword(const platform::PasswordRequest&) override { return false; }
  bool SetPassword(const platform::SetPasswordRequest&) override { return false; }
  bool partialAsked = false;

 private:
  bool m_partial;
  platform::IPrompts* m_previous;
};

// The settings and request are filled directly while the options are parsed; the maps stay as raw
// text until the dataset is loaded and they can be resolved.
struct BlockImportArgs {
  std::string in;
  std::string into;
  std::string block;
  std::string out;
  FileImportSettings settings;
  FileImportRequest request;
  std::vector<std::pair<std::string, std::string>> maps;  // PARAM, COLUMN as given
  bool partial = false;
  bool overwrite = false;
};

// "PARAM=COLUMN"; COLUMN may be empty (the parameter takes no column).
bool ParseMap(std::string_view text, BlockImportArgs& a) {
  // Splits at the first '=' and trims both sides; an empty PARAM is rejected. "T = 3" gives ("T",
  // "3"), and "T=" gives ("T", "").
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos || Trim(text.substr(0, eq)).empty()) return false;
  a.maps.emplace_back(std::string(Trim(text.substr(0, eq))), std::string(Trim(text.substr(eq + 1))));
  return true;
}

// The texts are stored unparsed. "size:25" sets sizeText "25". "period:01:00@08:00+note" sets
// writePeriod, length "01:00" and start "08:00". The size > 5 test means a bare "+note" is not
// stripped.
bool ParseSplit(std::string_view text, BlockImportArgs& a) {
  if (text == "none") {
    a.settings.splitMode = ImportSplit::None;
    return true;
  }
  if (text.rfind("size:", 0) == 0) {
    a.settings.splitMode = ImportSplit::FixedSize;
    a.request.sizeText = std::string(text.substr(5));
    return true;
  }
  if (text.rfind("period:", 0) == 0) {
    std::string_view rest = text.substr(7);
    if (rest.size() > 5 && rest.substr(rest.size() - 5) == "+note") {
      a.settings.writePeriod = true;
      rest.remove_suffix(5);
    }
    const std::size_t at = rest.find('@');
    if (at == std::string_view::npos) return false;
    a.settings.splitMode = ImportSplit::FixedPeriod;
    a.request.lengthText = std::string(rest.substr(0, at));
    a.request.startText = std::string(rest.substr(at + 1));
    return true;
  }
  return false;
}

void WriteBlock(JsonWriter& w, const TSPCBlock& block, int position) {
  w.Key("block");
  w.BeginObject();
  w.Field("position", position);
  w.Field("name", SafeUtf8(block.name));
  w.Field("samples", block.SampleCount());
  w.Field("points", block.stats.totalPoints);
  w.EndObject();
}

}  // namespace

// Only these five extensions count as tables; any other extension gives false.
bool IsTableFile(std::string_view path) {
  const std::string ext = LowerExtension(path);
  return ext == "csv" || ext == "tsv" || ext == "txt" || ext == "xlsx" || ext == "ods";
}

int RunBlockFileImport(Args args, std::ostream& out, std::ostream& err) {
  BlockImportArgs a;
  std::string error;
  static constexpr std::string_view kWithValue[] = {"--into",  "--block", "--out",       "--tag",
                                                    "--sheet", "--split", "--separator", "--map"};
  static constexpr std::string_view kFlags[] = {"--stop-on-bad", "--partial", "--overwrite"};
  // The final else is reached only by the one remaining flag, --partial.
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--into") {
      a.into = value;
    } else if (option == "--block") {
      a.block = value;
    } else if (option == "--out") {
      a.out = value;
    } else if (option == "--tag") {
      a.settings.tag = value;
    } else if (option == "--sheet") {
      a.request.sheets.push_back(value);
    } else if (option == "--map") {
      if (!ParseMap(value, a)) return BadValue(option, "PARAM=COLUMN", value, e);
    } else if (option == "--split") {
      if (!ParseSplit(value, a)) return BadValue(option, "none|size:N|period:HH:MM@HH:MM[+note]", value, e);
    } else if (option == "--separator") {
      if (!ParseSeparator(value, a.settings.separator)) return BadValue(option, "auto|semicolon|comma|tab", value, e);
    } else if (option == "--stop-on-bad") {
      a.settings.stopOnBad = true;
    } else if (option == "--overwrite") {
      a.overwrite = true;
    } else {
      a.partial = true;
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.in, take, error)) {
    err << "import: " << error << "\n";
    return kExitUsage;
  }
  // All four of IN, --into, --block and --out are required; missing any is a usage error.
  if (a.in.empty() || a.into.empty() || a.block.empty() || a.out.empty()) {
    err << "import: expected FILE --into EXISTING.mvl --block N|NAME --out OUT.mvl [--tag T] [--map PARAM=COLUMN]\n";
    return kExitUsage;
  }
  // A refused output path is reported with kExitFailed, not the usage exit code.
  if (!OutputAllowed(a.out, std::span(&a.in, 1), a.into, a.overwrite, error)) {
    err << "import: " << error << "\n";
    return kExitFailed;
  }
  // Written back into the file it reads: no other writer of it in between.
  FileUpdateLock lock;
  if (SameExistingFile(a.out, a.into) && !LockForUpdate("import", a.into, lock, err)) return kExitFailed;
  std::unique_ptr<TDatasetSPC> loaded = ReadDataFile("import", a.into, err);
  if (!loaded) return kExitFailed;
  TDatasetSPC& ds = *loaded;
  const int position = FindBlockArgument(ds, a.block);
  if (position == 0) {
    err << "import: " << SafeUtf8(a.into) << " has no block '" << SafeUtf8(a.block) << "'\n";
    return kExitFailed;
  }
  TSPCBlock& block = *ds.Block(position);
  // When block editing is allowed, the block's own access rules decide; otherwise the text about
  // switching editing on is the refusal. An empty text means the import may go ahead.
  std::string refusal = ds.blockEditingAllowed ? AccessRefusal(ds, block) : EditSwitchText(ds);
  if (!refusal.empty()) {
    err << "import: " << OneLine(refusal) << "\n";
    return kExitFailed;
  }
  // --sheet is accepted only when WorkbookReaderFor finds a reader for the input.
  if (!a.request.sheets.empty() && !WorkbookReaderFor(a.in)) {
    err << "import: --sheet is for workbooks (.xlsx, .ods)\n";
    return kExitUsage;
  }
  // A parameter by its name (or short name) or its position; only quantitative ones hold columns.
  for (const auto& [name, column] : a.maps) {
    // A name that parses as 1..ParameterCount is taken as a position before any name lookup. With
    // five parameters, "--map 2=B" maps parameter 2 even if some parameter is named "2".
    int found = 0;
    if (const auto n = ParseInteger(name, 1, ds.ParameterCount())) found = static_cast<int>(*n);
    if (found == 0) found = ds.FindParameter(name);
    if (found == 0 || ds.Parameter(found)->kind != DataKind::Var) {
      err << "import: no quantitative parameter '" << SafeUtf8(name) << "'\n";
      return kExitUsage;
    }
    a.request.maps.push_back({found, column});
  }
  a.settings.file = a.in;
  // Both capture objects are made before FileImport and live until the function returns, so every
  // message and question during Run reaches them.
  MessageCapture messages;
  BatchImportPrompts prompts(a.partial);
  FileImport import(ds, position, a.settings);
  const bool ok = import.Run(a.request);
  // A missing sheet is reported before ok is looked at, and without the JSON report.
  if (!import.MissingSheet().empty()) {
    err << "import: " << SafeUtf8(a.in) << ": no sheet '" << SafeUtf8(import.MissingSheet()) << "'\n";
    return kExitFailed;
  }
  if (!ok && !import.Started()) {
    // Refused before the import proper (the fields, the file): no report.
    err << "import: " << OneLine(SafeUtf8(messages.First("the import's fields were refused"))) << "\n";
    return kExitFailed;
  }
  const EditingTalk& talk = import.Talk();
  // A stop keeps what was loaded only when the partial import was asked for.
  const bool partial = !ok && a.partial && import.SamplesAdded() > 0;
  const bool written = (ok || partial) && import.Changed();
  if (written && !WriteSpcFile(ds, a.out, error)) {
    err << "import: " << OneLine(error) << "\n";
    return kExitFailed;
  }
  JsonWriter w(out);
  w.BeginObject();
  // The file field is empty when nothing was written.
  w.Field("file", written ? SafeUtf8(a.out) : std::string());
  w.Field("imported", ok);
  w.Field("partial", partial);
  WriteBlock(w, block, position);
  w.Key("columns");
  w.BeginArray();
  // One entry for each column of the binding. The date and time columns get fixed labels, a bound
  // column the parameter's name, and an unbound column an empty binding.
  for (std::size_t c = 0; c < import.Binding().parameter.size(); ++c) {
    const int p = import.Binding().parameter[c];
    w.BeginObject();
    w.Field("column", static_cast<int>(c) + 1);
    const bool isDate = static_cast<int>(c) == import.Binding().dateColumn;
    const bool isTime = static_cast<int>(c) == import.Binding().timeColumn;
    w.Field("binding", isDate ? "дата" : isTime ? "время" : p > 0 ? SafeUtf8(ds.Parameter(p)->name) : "");
    w.EndObject();
  }
  w.EndArray();
  w.Field("samplesAdded", import.SamplesAdded());
  w.Field("points", import.Points());
  w.Field("badCells", import.BadCells());
  WriteTexts(w, "questions", talk, EditingTalk::Kind::Question);
  WriteTexts(w, "errors", talk, EditingTalk::Kind::Error);
  WriteTexts(w, "information", talk, EditingTalk::Kind::Information);
  WriteTexts(w, "log", talk, EditingTalk::Kind::Log);
  w.EndObject();
  w.Done();
  // The JSON is printed before this failure exit, so a failed import still leaves its report on
  // out.
  if (!ok && !partial) {
    err << "import: " << OneLine(talk.LastError().empty() ? std::string("the import was not made") : talk.LastError())
        << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace mv::cli
