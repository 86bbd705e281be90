/*
 * Imports a text table into one block of an existing data file, writes the dataset to --out and
 * prints a JSON report. RunPaste parses options, using ParsePrototype for column prototypes and
 * ParseMerge for merging. It then checks the output path, locks the file when writing back over
 * it, checks the block can be edited, and reads the text from a file or stdin. A ClipboardImport
 * is then driven in order: Open, settings, ApplyProfile, Import, and Close only on success.
 * PasteYesPrompts answers every choice with the first option and refuses password requests while
 * the import runs. WriteReport prints the table, column map, bad cells and the import's texts,
 * both after success and after failure.
 */
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>

#include "cli/cli.h"
#include "cli/cli_support.h"
#include "cli/table_import_command.h"
#include "core/file_error.h"
#include "core/file_facts.h"
#include "core/file_routines.h"
#include "core/numbers.h"
#include "core/text.h"
#include "import/clipboard_import.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "spc/spc_file.h"

namespace mv::cli {
namespace {

// 64 shifted left by 20 is 67,108,864 bytes, the 64 MB named in the messages.
constexpr std::uint64_t kMaxText = std::uint64_t{64} << 20;

// Every question of the clipboard import answered yes.
class PasteYesPrompts final : public platform::IPrompts {
 public:
  // Installing this object in the constructor and restoring the previous prompts in the destructor
  // ties the replacement to this object's scope. Copying is deleted so the restore can happen only
  // once.
  PasteYesPrompts() : m_previous(platform::Install<platform::IPrompts>(this)) {}
  ~PasteYesPrompts() override { platform::Install<platform::IPrompts>(m_previous); }
  PasteYesPrompts(const PasteYesPrompts&) = delete;
  PasteYesPrompts& operator=(const PasteYesPrompts&) = delete;
  // Any choice is answered with index 0, and both password requests return false.
  int Choose(const platform::ChoiceRequest&) override { return 0; }
  bool AskPassword(const platform::PasswordRequest&) override { return false; }
  bool SetPassword(const platform::SetPasswordRequest&) override { return false; }

 private:
  platform::IPrompts* m_previous;
};

// The parameter is kept as text because it can only be matched once the dataset is read, which
// happens in RunPaste.
struct PrototypeEntry {
  ColumnPrototype prototype;
  std::string parameter;  // name or position, for param
};

struct PasteArgs {
  std::string file;
  std::string block;
  std::string out;
  std::string text;  // file or "-"
  std::vector<PrototypeEntry> prototypes;
  // Unset optionals leave the import's own settings as they are.
  std::optional<PasteTarget> samplesMode;
  bool swap = false;
  bool relative = false;
  bool overwrite = false;
  std::optional<SampleMergingOptions> merging;
};

// TYPE[*COLUMNS][/EMPTY][:ARG]
bool ParsePrototype(std::string_view text, PrototypeEntry& entry) {
  // The entry is reset first, so nothing from an earlier parse remains. The markers are cut in
  // this order: ':' then '/' then '*'. Because the first colon takes everything after it, ARG may
  // itself contain '/' or '*'. For example, "param/ignore:Width" gives type Parameter, emptyAction
  // 2 and parameter "Width".
  entry = PrototypeEntry{};
  std::string_view arg;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    arg = text.substr(colon + 1);
    text = text.substr(0, colon);
  }
  std::string_view empty;
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    empty = text.substr(slash + 1);
    text = text.substr(0, slash);
  }
  std::string_view columns;
  if (const std::size_t star = text.find('*'); star != std::string_view::npos) {
    columns = text.substr(star + 1);
    text = text.substr(0, star);
  }
  // The same words that TypeCode prints back in the report.
  static constexpr std::pair<std::string_view, ColumnType> kTypes[] = {
      {"param", ColumnType::Parameter}, {"date", ColumnType::Date},       {"time", ColumnType::Time},
      {"datetime", ColumnType::DateTime}, {"note", ColumnType::Note},     {"event", ColumnType::Event},
      {"size", ColumnType::SampleSize}, {"skip", ColumnType::Skip}};
  bool known = false;
  for (const auto& [name, type] : kTypes) {
    if (text == name) {
      entry.prototype.type = type;
      known = true;
    }
  }
  if (!known) return false;
  if (!columns.empty()) {
    // The count must be 1..255 so it fits the uint8_t field. It is refused for any type that
    // TypeTakesColumns rejects.
    const auto n = ParseInteger(columns, 1, 255);
    if (!n || !TypeTakesColumns(entry.prototype.type)) return false;
    entry.prototype.columns = static_cast<std::uint8_t>(*n);
  }
  if (!empty.empty()) {
    // The EMPTY words map to emptyAction 1, 2 and 3. Without a '/', the default of ColumnPrototype
    // stays.
    if (empty == "usual") entry.prototype.emptyAction = 1;
    else if (empty == "ignore") entry.prototype.emptyAction = 2;
    else if (empty == "sample") entry.prototype.emptyAction = 3;
    else return false;
  }
  // param requires ARG, a name or position resolved later. Pattern types limit ARG to kPatternMax
  // characters and require a non-empty pattern to parse. Every other type refuses any ARG.
  if (entry.prototype.type == ColumnType::Parameter) {
    if (arg.empty()) return false;
    entry.parameter = std::string(arg);
  } else if (TypeTakesPattern(entry.prototype.type)) {
    if (CharCount(arg) > ColumnPrototype::kPatternMax) return false;
    ParamPattern pattern;
    if (!arg.empty() && !ParsePattern(arg, pattern)) return false;
    entry.prototype.pattern = std::string(arg);
  } else if (!arg.empty()) {
    return false;
  }
  return true;
}

// "dates+notes" is EqualDates with kEqualNotes added. Any other word must be an integer from 2 to
// kMaxN and selects ByN; for example, "5" gives n 5, while "1" fails.
bool ParseMerge(std::string_view text, SampleMergingOptions& m) {
  m = SampleMergingOptions{};
  if (text == "none") {
    m.mode = MergeMode::None;
  } else if (text == "all") {
    m.mode = MergeMode::All;
  } else if (text == "dates") {
    m.mode = MergeMode::EqualDates;
  } else if (text == "dates+notes") {
    m.mode = MergeMode::EqualDates;
    m.flags |= merge_flag::kEqualNotes;
  } else {
    const auto n = ParseInteger(text, 2, SampleMergingOptions::kMaxN);
    if (!n) return false;
    m.mode = MergeMode::ByN;
    m.n = static_cast<std::uint16_t>(*n);
  }
  return true;
}

bool ReadText(const std::string& source, std::string& text, std::string& error) {
  // Stdin is read to its end before the size is checked, so the limit applies only after the whole
  // text is in memory.
  if (source == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (text.size() > kMaxText) {
      error = "the text is larger than 64 MB";
      return false;
    }
    return true;
  }
  int code = 0;
  // On a failed read, an out-of-memory code is reported as a size problem only when the file's
  // size is known and above the limit. Any other failure uses FileErrorText(code).
  if (!ReadWholeFile(source, text, code, kMaxText)) {
    std::uint64_t size = 0;
    TDateTime time = 0;
    const bool tooLarge = code == kOutOfMemoryCode && FileFacts(source, size, time) && size > kMaxText;
    error = SafeUtf8(source) + ": " + (tooLarge ? "the text is larger than 64 MB" : FileErrorText(code));
    return false;
  }
  return true;
}

// The inverse of kTypes, used for the report. It returns an empty string for a value outside the
// enum's listed cases.
const char* TypeCode(ColumnType type) {
  switch (type) {
    case ColumnType::Parameter: return "param";
    case ColumnType::Date: return "date";
    case ColumnType::Time: return "time";
    case ColumnType::DateTime: return "datetime";
    case ColumnType::Note: return "note";
    case ColumnType::Event: return "event";
    case ColumnType::SampleSize: return "size";
    case ColumnType::Skip: return "skip";
  }
  return "";
}

// written is empty when nothing was written. The block's SampleCount is read after the import, so
// it includes any samples just added.
void WriteReport(JsonWriter& w, const ClipboardImport& imp, const TDatasetSPC& ds, int position,
                 const std::string& written) {
  const ClipboardTable& t = imp.Table();
  w.BeginObject();
  w.Field("file", written);
  w.Key("table");
  w.BeginObject();
  w.Field("rows", t.Rows());
  w.Field("columns", t.Columns());
  w.Field("caption", t.Caption());
  w.EndObject();
  w.Key("columnMap");
  w.BeginArray();
  for (std::size_t c = 0; c < imp.Columns().size(); ++c) {
    const ImportColumn& col = imp.Columns()[c];
    w.BeginObject();
    w.Field("column", static_cast<int>(c) + 1);
    w.Field("type", col.mapped ? TypeCode(col.type) : "");
    w.Field("title", SafeUtf8(col.title));
    w.Field("prototype", col.prototype);
    if (col.type == ColumnType::Parameter && col.mapped) w.Field("point", col.point);
    w.EndObject();
  }
  w.EndArray();
  w.Field("status", imp.StatusLine());
  w.Field("profile", imp.ProfileLine());
  w.Key("cellsInError");
  w.BeginArray();
  for (int r = 1; r <= t.Rows(); ++r) {
    for (int c = 1; c <= t.Columns(); ++c) {
      const CellStatus s = t.Cell(r, c)->status;
      // Only NotNumber, NotDate and OutOfLimits cells are listed, with 1-based row and column.
      // "included" tells whether the cell's row went into the import.
      if (s != CellStatus::NotNumber && s != CellStatus::NotDate && s != CellStatus::OutOfLimits) continue;
      w.BeginObject();
      w.Field("row", r);
      w.Field("column", c);
      w.Field("status", static_cast<int>(s));
      w.Field("included", imp.RowIncluded(r));
      w.Field("verdict", StatusVerdict(s));
      w.EndObject();
    }
  }
  w.EndArray();
  const TSPCBlock& block = *ds.Block(position);
  w.Field("samplesAdded", imp.SamplesAdded());
  w.Field("samples", block.SampleCount());
  w.Field("rowsImported", imp.RowsImported());
  w.Field("points", imp.PointsPerSample());
  w.Field("badCells", imp.ErrorCells());
  w.Field("partial", imp.Partial());
  WriteTexts(w, "questions", imp.Talk(), EditingTalk::Kind::Question);
  WriteTexts(w, "errors", imp.Talk(), EditingTalk::Kind::Error);
  WriteTexts(w, "information", imp.Talk(), EditingTalk::Kind::Information);
  WriteTexts(w, "log", imp.Talk(), EditingTalk::Kind::Log);
  w.EndObject();
  w.Done();
}

}  // namespace

// Usage problems and an unknown parameter return kExitUsage. Failures with the files or the import
// return kExitFailed, and for an import failure the JSON report has already been printed.
int RunPaste(Args args, std::ostream& out, std::ostream& err) {
  PasteArgs a;
  std::string error;
  static constexpr std::string_view kWithValue[] = {"--block", "--out", "--text", "--prototype", "--samples", "--merge"};
  static constexpr std::string_view kFlags[] = {"--swap", "--relative", "--overwrite"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--block") {
      a.block = value;
    } else if (option == "--out") {
      a.out = value;
    } else if (option == "--text") {
      a.text = value;
    } else if (option == "--prototype") {
      PrototypeEntry entry;
      if (!ParsePrototype(value, entry)) return BadValue(option, "TYPE[*COLUMNS][/EMPTY][:ARG]", value, e);
      a.prototypes.push_back(std::move(entry));
    } else if (option == "--samples") {
      if (value != "add" && value != "insert") return BadValue(option, "add|insert", value, e);
      a.samplesMode = value == "add" ? PasteTarget::NewSamples : PasteTarget::ExistingSamples;
    } else if (option == "--merge") {
      SampleMergingOptions m;
      if (!ParseMerge(value, m)) return BadValue(option, "none|all|N|dates|dates+notes", value, e);
      a.merging = m;
    } else if (option == "--swap") {
      a.swap = true;
    } else if (option == "--overwrite") {
      a.overwrite = true;
    } else {
      // Only --relative is left among the options this lambda gets.
      a.relative = true;
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) {
    err << "paste: " << error << "\n";
    return kExitUsage;
  }
  if (a.file.empty() || a.block.empty() || a.out.empty()) {
    err << "paste: expected EXISTING.mvl --block N|NAME --out OUT.mvl\n";
    return kExitUsage;
  }
  // The prototype count is checked before any file is read.
  if (a.prototypes.size() > ClipboardImportSettings::kMaxPrototypes) {
    err << "paste: at most 30 prototypes\n";
    return kExitUsage;
  }
  // Without --text the table comes from stdin. The source is set before OutputAllowed so that
  // check sees it.
  if (a.text.empty()) a.text = "-";
  if (!OutputAllowed(a.out, std::span(&a.text, 1), a.file, a.overwrite, error)) {
    err << "paste: " << error << "\n";
    return kExitFailed;
  }
  // Written back into the file it reads: no other writer of it in between.
  FileUpdateLock lock;
  // The lock is taken only when --out names the same existing file. It is held until RunPaste
  // returns, across the read and the write.
  if (SameExistingFile(a.out, a.file) && !LockForUpdate("paste", a.file, lock, err)) return kExitFailed;
  std::unique_ptr<TDatasetSPC> loaded = ReadDataFile("paste", a.file, err);
  if (!loaded) return kExitFailed;
  TDatasetSPC& ds = *loaded;
  // Position 0 means the block argument matched no block.
  const int position = FindBlockArgument(ds, a.block);
  if (position == 0) {
    err << "paste: " << SafeUtf8(a.file) << " has no block '" << SafeUtf8(a.block) << "'\n";
    return kExitFailed;
  }
  // When block editing is allowed, AccessRefusal checks this block; otherwise EditSwitchText
  // supplies the refusal. An empty text means the paste may go on.
  const std::string refusal = ds.blockEditingAllowed ? AccessRefusal(ds, *ds.Block(position)) : EditSwitchText(ds);
  if (!refusal.empty()) {
    err << "paste: " << OneLine(refusal) << "\n";
    return kExitFailed;
  }
  std::string text;
  if (!ReadText(a.text, text, error)) {
    err << "paste: " << error << "\n";
    return kExitFailed;
  }
  // Declared before imp so they are destroyed after it, keeping the capture and the prompts in
  // place for the import's whole life.
  MessageCapture messages;
  PasteYesPrompts prompts;
  ClipboardImport imp(ds, position);
  if (!imp.Open(text)) {
    err << "paste: " << messages.First("no table in the text") << "\n";
    return kExitFailed;
  }
  ClipboardImportSettings& s = imp.Settings();
  // Prototypes given on the command line replace the import's list whole.
  if (!a.prototypes.empty()) {
    s.prototypes.clear();
    for (const PrototypeEntry& entry : a.prototypes) {
      ColumnPrototype p = entry.prototype;
      if (p.type == ColumnType::Parameter) {
        int found = 0;
        // The argument is tried first as a position from 1 to ParameterCount, then as a name. For
        // example, "2" picks parameter 2 when there are at least two; otherwise it is looked up as
        // the name "2".
        if (const auto n = ParseInteger(entry.parameter, 1, ds.ParameterCount())) found = static_cast<int>(*n);
        if (found == 0) found = ds.FindParameter(entry.parameter);
        if (found == 0) {
          err << "paste: no parameter '" << SafeUtf8(entry.parameter) << "'\n";
          return kExitUsage;
        }
        p.parameterPosition = static_cast<std::uint8_t>(found);
        p.parameterId = ds.Parameter(found)->id;
      }
      s.prototypes.push_back(std::move(p));
    }
  }
  if (a.samplesMode) s.samplesMode = *a.samplesMode;
  if (a.merging) s.merging = *a.merging;
  // --relative can only turn relative on; a relative setting the import already has is kept.
  s.relative = s.relative || a.relative;
  if (a.swap) imp.SetSwap(true);
  imp.ApplyProfile();
  const bool imported = imp.Import();
  // A partial import counts as a failure, so the file is left unwritten.
  const bool failed = !imported || imp.Partial();
  std::string written;
  if (!failed) {
    imp.Close();
    if (!WriteSpcFile(ds, a.out, error)) {
      err << "paste: " << OneLine(error) << "\n";
      return kExitFailed;
    }
    written = SafeUtf8(a.out);
  }
  // The report is printed in both cases; after a failure its "file" field is empty.
  JsonWriter w(out);
  WriteReport(w, imp, ds, position, written);
  if (failed) {
    // The message is the import's last error, or "nothing was imported" when the import recorded
    // none.
    const std::string shown = imp.Talk().LastError();
    err << "paste: " << OneLine(shown.empty() ? std::string("nothing was imported") : shown) << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace mv::cli
