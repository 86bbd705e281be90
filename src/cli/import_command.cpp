/*
 * Runs the import command. First it hands .smp inputs and tables to their own commands, refuses
 * .xls, and otherwise handles exchange (.mef) files. For those, it checks the output may be
 * written, takes a lock when writing back into the --into file, and reads that file's dataset as
 * the current one. It then runs CheckImport and ExecuteImport through BatchShell while LogCapture
 * and MessageCapture collect what the import reports. The resulting dataset is written to --out,
 * whatever SAVEAS says, and the JSON lists the parameters and blocks created and used, the counts,
 * the summary and the captured log. Most failures print the message on the error stream and {"ok":
 * false, ...} on out.
 */
#include "cli/import_command.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <ostream>

#include "app/import_options.h"
#include "app/mef_import.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "cli/smp_import_command.h"
#include "cli/table_import_command.h"
#include "core/json_writer.h"
#include "import/file_import.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "spc/spc_file.h"

namespace mv::cli {
namespace {

// `in` is the positional argument; `into` is empty when the import goes into a new dataset.
struct ImportArgs {
  std::string in;
  std::string out;
  std::string into;
  bool overwrite = false;
};

bool ParseImportArgs(Args args, ImportArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--out", "--into"};
  static constexpr std::string_view kFlags[] = {"--overwrite"};
  // Every value is accepted here; the extension and the output are checked later in RunImport.
  const auto take = [&a](const std::string& option, const std::string& value, std::string&) {
    if (option == "--overwrite") {
      a.overwrite = true;
    } else {
      (option == "--out" ? a.out : a.into) = value;
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.in, take, error)) return false;
  if (a.in.empty()) {
    error = "expected IN.mef";
    return false;
  }
  if (a.out.empty()) {
    error = "expected --out OUT.mvl";
    return false;
  }
  return true;
}

// The log lines of the import, for the JSON (and passed on to the log that was installed).
class LogCapture final : public platform::ILog {
 public:
  // Installs itself as the log on construction and puts the previous log back on destruction, so
  // it must live on the stack for the import's duration. Copies are disabled because each would
  // restore the log again.
  LogCapture() : m_previous(platform::Install<platform::ILog>(this)) {}
  ~LogCapture() override { platform::Install<platform::ILog>(m_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  void LogLine(std::string_view text, int slot) override {
    lines.emplace_back(text);
    m_previous->LogLine(text, slot);
  }
  void LogError(std::string_view text, int slot) override {
    // The "[ERR] " mark goes only into the captured lines; the previous log gets the bare text.
    lines.push_back("[ERR] " + std::string(text));
    m_previous->LogError(text, slot);
  }
  std::vector<std::string> lines;

 private:
  platform::ILog* m_previous;
};

// The shell of a batch run: the --into dataset plays the current one; nothing else is open.
class BatchShell final : public ImportShell {
 public:
  // `current` is null when there is no --into, so the shell then offers no current dataset.
  BatchShell(TDatasetSPC* current, std::string name) : m_current(current), m_name(std::move(name)) {}
  TDatasetSPC* CurrentDataset() override { return m_current; }
  std::string CurrentName() const override { return m_name; }

 private:
  TDatasetSPC* m_current;
  std::string m_name;
};

// Lists only the parameters whose isNew equals the argument. Calling it with true and then false
// splits the plan into created and used.
void WriteNames(JsonWriter& w, std::string_view key, const ImportPlan& plan, bool isNew) {
  w.Key(key);
  w.BeginArray();
  for (const ImportParameter& p : plan.parameters) {
    if (p.isNew != isNew) continue;
    w.BeginObject();
    w.Field("position", static_cast<std::int64_t>(p.position));
    w.Field("name", SafeUtf8(p.name));
    w.Field("kind", p.kind == DataKind::Var ? "var" : "attr");
    w.Field("alias", SafeUtf8(p.alias));
    w.EndObject();
  }
  w.EndArray();
}

void WriteBlocks(JsonWriter& w, std::string_view key, const ImportPlan& plan, bool isNew) {
  w.Key(key);
  w.BeginArray();
  for (const ImportBlock& b : plan.blocks) {
    if (b.isNew != isNew) continue;
    w.BeginObject();
    w.Field("name", SafeUtf8(b.name));
    w.Field("kind", b.kind == DataKind::Var ? "var" : "attr");
    w.Field("samples", static_cast<std::int64_t>(b.samples.size()));
    // The cleared flag is written only for blocks that already existed.
    if (!isNew) w.Field("cleared", b.clear);
    w.EndObject();
  }
  w.EndArray();
}

void WriteLog(JsonWriter& w, const std::vector<std::string>& lines) {
  w.Key("log");
  w.BeginArray();
  for (const std::string& line : lines) w.Value(SafeUtf8(line));
  w.EndArray();
}

// Prints a one-line message on `err` and the failure JSON on `out`, then returns kExitFailed. A
// negative failedCommand means no single command failed, so no line range is given.
int Failed(const ImportPlan& plan, const std::string& message, const std::vector<std::string>& log, std::ostream& out,
           std::ostream& err) {
  err << "import: " << OneLine(message) << "\n";
  JsonWriter w(out);
  w.BeginObject();
  w.Field("ok", false);
  w.Key("error");
  w.BeginObject();
  w.Field("message", SafeUtf8(message));
  if (plan.failedCommand >= 0) {
    const MefCommandView& c = plan.commands[static_cast<std::size_t>(plan.failedCommand)];
    w.Field("firstLine", c.firstLine);
    w.Field("lastLine", c.lastLine);
    w.Field("command", SafeUtf8(c.text));
  }
  w.EndObject();
  WriteLog(w, log);
  w.EndObject();
  w.Done();
  return kExitFailed;
}

}  // namespace

int RunImport(Args args, std::ostream& out, std::ostream& err) {
  // The input's extension picks the reader before the options are read: each has its own.
  for (const std::string& arg : args) {
    if (arg.rfind("--", 0) == 0) continue;
    if (LowerExtension(arg) == "smp") return RunSmpImport(args, out, err);
    if (LowerExtension(arg) == "xls") {
      err << "import: " << kXlsRefusal << "\n";
      return kExitFailed;
    }
    if (IsTableFile(arg)) {
      // A table with --into goes into a block of that file; a table without it goes through the
      // table import.
      const bool intoBlock = std::find(args.begin(), args.end(), "--into") != args.end();
      return intoBlock ? RunBlockFileImport(args, out, err) : RunTableImport(args, out, err);
    }
    break;
  }
  ImportArgs a;
  std::string error;
  if (!ParseImportArgs(args, a, error)) {
    err << "import: " << error << "\n";
    return kExitUsage;
  }
  if (LowerExtension(a.in) != "mef") {
    err << "import: expected an exchange file (.mef), an old sample file (.smp) or a table (.csv, .tsv, .txt, "
           ".xlsx, .ods), got '" << SafeUtf8(a.in) << "'\n";
    return kExitUsage;
  }
  if (!OutputAllowed(a.out, std::span(&a.in, 1), a.into, a.overwrite, error)) {
    // The plan is empty, so the failure JSON carries no command details.
    return Failed(ImportPlan(), error, {}, out, err);
  }
  // Written back into the file it reads: no other writer of it in between.
  FileUpdateLock lock;
  // A lock is taken only when --out names the same existing file as --into.
  if (!a.into.empty() && SameExistingFile(a.out, a.into) && !LockForUpdate("import", a.into, lock, err)) {
    return kExitFailed;
  }
  std::unique_ptr<TDatasetSPC> into;
  if (!a.into.empty()) {
    into = ReadDataFile("import", a.into, err);
    if (!into) return kExitFailed;
  }
  LogCapture log;
  MessageCapture messages;
  BatchShell shell(into.get(), a.into);
  ImportOptions options;
  // The import receives the input's absolute, normalized path.
  options.fileName = std::filesystem::absolute(a.in).lexically_normal().string();
  ImportPlan plan;
  if (!CheckImport(plan, options, shell)) return Failed(plan, plan.error, log.lines, out, err);
  // --out decides where the dataset goes, whatever SAVEAS names; the batch never asks.
  const std::string reportedTarget = plan.targetFileName;
  plan.targetFileName.clear();
  if (!ExecuteImport(plan, shell)) {
    return Failed(plan, messages.First(plan.executionError), log.lines, out, err);
  }
  TDatasetSPC& ds = *plan.dataset;
  // The dataset takes --out as its file name before it is written.
  ds.fileName = a.out;
  std::string writeError;
  // Unlike a failed check or execution, a failed write prints only the error line and no JSON.
  if (!WriteSpcFile(ds, a.out, writeError)) {
    err << "import: " << OneLine(writeError) << "\n";
    return kExitFailed;
  }
  // The closing log line is added only after the file is written.
  log.lines.push_back(ImportDoneLogLine(plan, false));
  JsonWriter w(out);
  w.BeginObject();
  w.Field("ok", true);
  w.Field("file", SafeUtf8(a.in));
  w.Field("out", SafeUtf8(a.out));
  w.Field("target", plan.target == ImportTarget::NewDataset ? "new" : "current");
  if (plan.target == ImportTarget::NewDataset) {
    w.Field("targetFile", SafeUtf8(reportedTarget));
    // A template name is reported only when the exchange file asked for one.
    if (plan.templateRequested) w.Field("template", SafeUtf8(plan.templateName));
  }
  w.Key("parameters");
  w.BeginObject();
  WriteNames(w, "created", plan, true);
  WriteNames(w, "used", plan, false);
  w.EndObject();
  w.Key("blocks");
  w.BeginObject();
  WriteBlocks(w, "created", plan, true);
  WriteBlocks(w, "used", plan, false);
  w.EndObject();
  w.Field("samples", plan.samples);
  w.Field("points", plan.points);
  w.Field("values", plan.Values());
  w.Key("summary");
  w.BeginArray();
  for (const std::string& line : plan.summary) w.Value(SafeUtf8(line));
  w.EndArray();
  WriteLog(w, log.lines);
  w.Field("information", SafeUtf8(ImportDoneText(plan, false)));
  w.EndObject();
  w.Done();
  return kExitOk;
}

const std::string_view kImportDetails =
    "      Checks the exchange file and imports it: into a new dataset (CREATE DATASET, a\n"
    "      template named by PATTERN honoured), or with --into into that data file's dataset\n"
    "      (USE CURRENT DATASET). The result is written to --out (which may name the --into\n"
    "      file, never the input; another existing file only with --overwrite); SAVEAS is only\n"
    "      reported. The input is never deleted. A failed check or import\n"
    "      exits with 2, the message on the error stream and {\"ok\": false, \"error\": ...},\n"
    "      and no file is written. A dataset whose password guards what the file changes is\n"
    "      refused. An .smp input is an old sample file with options of its own.\n";

}  // namespace mv::cli
