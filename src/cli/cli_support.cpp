/*
 * Shared helpers for the batch commands. They flatten messages into one terminal-safe line for the
 * error stream, write JSON fields, decide whether an output path may be written, lock files for
 * update, catch message windows, and parse the command line and the data selection.
 * ParseCommandLine walks the arguments and hands each option to a taker such as
 * TakeSelectionOption, which fills SelectionArgs. Once ReadDataFile has loaded the file,
 * FindParameterArg and ResolveSelection turn those arguments into a SampleSelection.
 * MessageCapture stands in for the installed message-window service for its lifetime.
 */
#include "cli/cli_support.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "core/cp1251.h"
#include "core/file_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/services.h"
#include "spc/sample_filter.h"
#include "spc/spc_file.h"
#include "spc/spc_types.h"

namespace mv::cli {

// Splits at CR or LF, trims each piece and drops empty ones, so a CRLF adds nothing. For example,
// "Cannot open\r\n\r\nx.spc" gives "Cannot open: x.spc", and "Saved.\nNext" gives "Saved. Next".
std::string OneLine(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    const std::string_view line = Trim(text.substr(pos, end - pos));
    if (!line.empty()) {
      // A line that ends its sentence is followed by a blank; any other by ": ".
      if (!out.empty()) out += (out.back() == ':' || out.back() == '.' || out.back() == '!' || out.back() == '?') ? " " : ": ";
      out += line;
    }
    // At the last piece end equals the size, so pos passes it and the loop stops.
    pos = end + 1;
  }
  // Texts from a file reach a terminal here: its control characters (an escape sequence could
  // rewrite the screen or the window title) become blanks.
  for (char& c : out) {
    // Bytes of multibyte UTF-8 are all 0x80 or above and stay as they are; tabs become blanks too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return SafeUtf8(out);
}

// The main text and the details are flattened separately, and the details are added in parentheses
// only when there are any.
std::string OneLine(std::string_view text, std::string_view details) {
  std::string line = OneLine(text);
  if (!details.empty()) line += " (" + OneLine(details) + ")";
  return line;
}

void WriteOptional(JsonWriter& w, std::string_view key, const std::optional<double>& value) {
  // The has_value flag goes along with the value, so the writer can tell an absent bound from a
  // real 0.
  w.Optional(key, value.value_or(0), value.has_value());
}

void WriteTolerance(JsonWriter& w, const TSPCParameter& parameter) {
  w.BeginObject();
  WriteOptional(w, "lsl", parameter.Lsl());
  WriteOptional(w, "usl", parameter.Usl());
  WriteOptional(w, "nominal", parameter.Nominal());
  w.EndObject();
}

// The error_code overload does not throw: a path that does not exist, or one that cannot be
// examined, compares as not the same.
bool SameExistingFile(const std::string& a, const std::string& b) {
  std::error_code code;
  return std::filesystem::equivalent(a, b, code);
}

// The order matters. An input file is refused even with --overwrite. After that, --overwrite or
// writing onto the updated file passes, and only then does any existing path refuse. Empty input
// entries are skipped.
bool OutputAllowed(const std::string& out, std::span<const std::string> inputs, const std::string& updated,
                   bool overwrite, std::string& error) {
  for (const std::string& input : inputs) {
    if (!input.empty() && SameExistingFile(out, input)) {
      error = SafeUtf8(out) + " is the input file itself: give another name for the output";
      return false;
    }
  }
  if (overwrite || (!updated.empty() && SameExistingFile(out, updated))) return true;
  // A dangling link counts as something there as well.
  std::error_code code;
  // symlink_status does not follow links. If the query itself fails, the output is allowed.
  const auto status = std::filesystem::symlink_status(out, code);
  if (!code && std::filesystem::exists(status)) {
    error = SafeUtf8(out) + " already exists (--overwrite replaces it)";
    return false;
  }
  return true;
}

// Returns true once the lock is held. Otherwise it prints one line: the busy text after a timeout,
// else the file with the flattened error text for the code.
bool LockForUpdate(std::string_view command, const std::string& file, FileUpdateLock& lock, std::ostream& err) {
  int code = 0;
  if (lock.Acquire(file, FileUpdateLock::kDefaultWait, code)) return true;
  err << command << ": "
      << (lock.TimedOut() ? SafeUtf8(FileBusyText(file, FileUpdateLock::kDefaultWait))
                          : SafeUtf8(file) + ": " + OneLine(FileErrorText(code)))
      << "\n";
  return false;
}

// The constructor remembers the service it displaces and the destructor reinstalls it, so captures
// have to end in the reverse order they began.
MessageCapture::MessageCapture() : m_previous(platform::Install<platform::IMessageWindows>(this)) {}

MessageCapture::~MessageCapture() { platform::Install<platform::IMessageWindows>(m_previous); }

// Every text is recorded and answered with Ok; the return value is false only for a question.
bool MessageCapture::Show(platform::TMsgWinParams& request) {
  m_texts.push_back(request.text);
  request.result = platform::MsgResult::Ok;
  return request.kind != platform::MsgKind::Question;
}

// The first text caught, or the fallback when none came, as one line.
std::string MessageCapture::First(std::string_view fallback) const {
  return OneLine(m_texts.empty() ? fallback : std::string_view(m_texts.front()));
}

// --- the command line ---

bool ParseCommandLine(Args args, std::span<const std::string_view> withValue, std::span<const std::string_view> flags,
                      std::string& positional, const OptionTaker& take, std::string& error) {
  // At most one argument without "--" is taken, as the positional. Flags are matched before
  // options with a value, so a name in both lists acts as a flag, and the taker then gets an empty
  // value.
  const auto listed = [](std::span<const std::string_view> list, const std::string& arg) {
    return std::find(list.begin(), list.end(), arg) != list.end();
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      if (!positional.empty()) {
        error = "unexpected argument '" + SafeUtf8(arg) + "'";
        return false;
      }
      positional = arg;
      continue;
    }
    if (listed(flags, arg)) {
      if (!take(arg, std::string(), error)) return false;
      continue;
    }
    if (!listed(withValue, arg)) {
      error = "unknown option '" + SafeUtf8(arg) + "' (see --help)";
      return false;
    }
    // For example, "--param" as the last argument gives "--param needs a value".
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is consumed verbatim, so in "--param --block" the value of --param is
    // "--block".
    if (!take(arg, args[++i], error)) return false;
  }
  return true;
}

// Always returns false, so a taker can end with return BadValue(...).
bool BadValue(std::string_view option, std::string_view form, std::string_view value, std::string& error) {
  error = std::string(option) + " expects " + std::string(form) + ", got '" + SafeUtf8(value) + "'";
  return false;
}

// --- the data file ---

std::unique_ptr<TDatasetSPC> ReadDataFile(std::string_view command, const std::string& file, std::ostream& err) {
  // The dataset of the read is returned as it is, also after a message has been printed.
  SpcReadResult read = ReadSpcFile(file);
  if (!read.Ok()) err << command << ": " << OneLine(read.message, read.details) << "\n";
  return std::move(read.dataset);
}

// --- the selection ---

namespace {

// "1,3,7": block positions, no repeats.
bool ParseBlockList(std::string_view text, std::vector<int>& blocks) {
  // Each item between commas must be an integer from 1 to kMaxBlocks and must not repeat: "1,3,3"
  // fails at the second 3. Items already read stay in blocks on failure, and the caller clears
  // them.
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = std::min(text.find(',', pos), text.size());
    const auto n = ParseInteger(text.substr(pos, end - pos), 1, kMaxBlocks);
    if (!n || std::find(blocks.begin(), blocks.end(), *n) != blocks.end()) return false;
    blocks.push_back(static_cast<int>(*n));
    if (end == text.size()) return true;
    pos = end + 1;
  }
}

}  // namespace

bool IsSelectionOption(std::string_view option) {
  return std::find(std::begin(kSelectionOptions), std::end(kSelectionOptions), option) != std::end(kSelectionOptions);
}

// Anything other than --param, --block or --blocks is handled as --samples, so only names that
// IsSelectionOption accepts should reach it. Blocks may be given once, either as --block with
// exactly one position or as --blocks.
bool TakeSelectionOption(const std::string& option, const std::string& value, SelectionArgs& a, std::string& error) {
  if (option == "--param") {
    if (Trim(value).empty()) return BadValue(option, "a parameter's name or position", value, error);
    a.param = value;
  } else if (option == "--block" || option == "--blocks") {
    if (!a.blocks.empty()) {
      error = "give the blocks once (--block N or --blocks N,M,...)";
      return false;
    }
    a.oneBlock = option == "--block";
    if (!ParseBlockList(value, a.blocks) || (a.oneBlock && a.blocks.size() != 1)) {
      a.blocks.clear();
      return BadValue(option, a.oneBlock ? "a block position" : "block positions separated by commas", value, error);
    }
  } else {  // --samples
    const std::size_t dash = value.find('-');
    // In dialog mode only the dash is checked here, and ParseSampleRange later judges the numbers.
    // On the command line both ends must lie in 1..kMaxSamples with FROM <= TO, so "5-3" is
    // refused at once.
    if (a.sampleCheck == SampleRangeCheck::kSelectionDialog) {
      if (dash == std::string::npos) return BadValue(option, "FROM-TO", value, error);
    } else {
      const auto from = dash == std::string::npos ? std::nullopt : ParseInteger(value.substr(0, dash), 1, kMaxSamples);
      const auto to = dash == std::string::npos ? std::nullopt : ParseInteger(value.substr(dash + 1), 1, kMaxSamples);
      if (!from || !to || *from > *to) return BadValue(option, "FROM-TO with 1 <= FROM <= TO", value, error);
    }
    // Both modes have already returned when there is no dash, so both substrings are taken around
    // a real dash.
    a.samples = std::make_pair(value.substr(0, dash), value.substr(dash + 1));
    a.samplesText = value;
  }
  return true;
}

// A number is tried first, so "2" selects the second parameter even if another one is named "2".
// Returns a 1-based position, or 0 when nothing matches.
int FindParameterArg(const TDatasetSPC& ds, std::string_view text) {
  if (const auto n = ParseInteger(text, 1, ds.ParameterCount())) return static_cast<int>(*n);
  const std::string_view name = Trim(text);
  if (name.empty()) return 0;
  // A name goes before a short name that happens to be written the same.
  for (int i = 1; i <= ds.ParameterCount(); ++i) {
    if (SameText(ds.Parameter(i)->name, name)) return i;
  }
  for (int i = 1; i <= ds.ParameterCount(); ++i) {
    if (SameText(ds.Parameter(i)->shortName, name)) return i;
  }
  return 0;
}

std::string NoParameterText(const std::string& file, const std::string& text) {
  return SafeUtf8(file) + " has no parameter '" + SafeUtf8(text) + "'";
}

bool ResolveSelection(const TDatasetSPC& ds, const std::string& file, const TSPCParameter& param,
                      const SelectionArgs& a, SampleSelection& selection, std::string& error) {
  // Without explicit blocks, every block whose kind matches the parameter's is used; when none
  // does, the selection fails.
  selection = SampleSelection{};
  selection.dataset = &ds;
  selection.blocks = a.blocks;
  if (selection.blocks.empty()) {
    for (int b = 1; b <= ds.BlockCount(); ++b) {
      if (ds.Block(b)->kind == param.kind) selection.blocks.push_back(b);
    }
    if (selection.blocks.empty()) {
      error = SafeUtf8(file) + " has no block of " + KindCode(param.kind) + " data";
      return false;
    }
  }
  // The loop also checks default blocks, which always pass; it matters for positions given on the
  // command line.
  for (const int b : selection.blocks) {
    const TSPCBlock* block = ds.Block(b);
    if (!block) {
      error = SafeUtf8(file) + " has no block " + std::to_string(b) + " (it has " + std::to_string(ds.BlockCount()) +
              ")";
      return false;
    }
    if (block->kind != param.kind) {
      error = "block " + std::to_string(b) + " holds " + KindCode(block->kind) + " data, parameter '" +
              SafeUtf8(param.name) + "' is " + KindCode(param.kind);
      return false;
    }
  }
  if (!a.samples) return true;
  // A range is checked against the first selected block only. With blocks 2,5 and 40 samples in
  // block 2, "30-50" fails with "block 2 has 40 samples".
  const int b = selection.blocks.front();
  const int count = ds.Block(b)->SampleCount();
  const auto range = ParseSampleRange(a.samples->first, a.samples->second, count);
  if (!range) {
    const std::string where = "block " + std::to_string(b) + " has " + std::to_string(count) + " samples";
    error = a.sampleCheck == SampleRangeCheck::kCommandLine
                ? "--samples " + SafeUtf8(a.samplesText) + ": " + where
                : SafeUtf8(kBadSampleRange) + ": '" + SafeUtf8(a.samplesText) + "' (" + where + ")";
    return false;
  }
  // wholeBlocks is cleared only when a range was given; otherwise it keeps the value of a fresh
  // SampleSelection.
  selection.wholeBlocks = false;
  selection.from = range->from;
  selection.to = range->to;
  return true;
}

// The records stay as they are, so the output still names the filter that was left aside.
void SwitchFiltersOff(TDatasetSPC& ds) {
  // Clears kFiltered on every point of every block, then recomputes all statistics once after the
  // last point.
  for (int b = 1; b <= ds.BlockCount(); ++b) {
    for (TSPCSample& s : ds.Block(b)->Samples()) {
      for (int p = 1; p <= s.PointCount(); ++p) {
        TFileSmpPoint point = s.Point(p);
        point.SetFlags(static_cast<std::uint16_t>(point.Flags() & ~point_flag::kFiltered));
      }
    }
  }
  ds.ComputeAllStats();
}

void WriteFilterField(JsonWriter& w, const TDatasetSPC& ds, DataKind kind, bool noFilter) {
  const SampleFilter f = ReadFilter(ds, kind);
  w.Key("filter");
  w.BeginObject();
  w.Field("inForce", f.InForce());
  // inForce reports the filter stored in the file; applied is true only when that filter is in
  // force and noFilter was not asked for.
  w.Field("applied", f.InForce() && !noFilter);
  w.Field("name", SafeUtf8(FilterName(f)));
  w.Field("description", SafeUtf8(FilterDescription(f)));
  w.EndObject();
}

// An empty result means access is allowed, and a passwordHash of 0 allows everything. A password
// on open refuses the whole file. Otherwise a protected block is refused when block editing is
// allowed or its view is protected too, and the edit-only case adds a note in parentheses.
std::string AccessRefusal(const TDatasetSPC& ds, const TSPCBlock& block) {
  if (ds.passwordHash == 0) return {};
  if ((ds.accessFlags & access_flag::kPasswordOnOpen) != 0) {
    return "Доступ к файлу " + Quoted(ds.fileName) + " невозможен без указания пароля";
  }
  const bool viewToo = (block.flags & block_flag::kProtectedView) != 0;
  if ((block.flags & block_flag::kProtected) != 0 && (ds.blockEditingAllowed || viewToo)) {
    return "Доступ к блоку " + Quoted(block.name) + " невозможен без указания пароля" +
           (viewToo ? "" : " (только в режиме редактирования блока)");
  }
  return {};
}

// Writes key as an array of the texts of one kind, in the order Texts gives them.
void WriteTexts(JsonWriter& w, std::string_view key, const EditingTalk& talk, EditingTalk::Kind kind) {
  w.Key(key);
  w.BeginArray();
  for (const std::string& text : talk.Texts(kind)) w.Value(SafeUtf8(text));
  w.EndArray();
}

// A position from 1 to BlockCount wins over a name, so a block named "3" is reached only by name
// when position 3 does not exist.
int FindBlockArgument(const TDatasetSPC& ds, std::string_view text) {
  if (const auto n = ParseInteger(text, 1, ds.BlockCount())) return static_cast<int>(*n);
  return ds.FindBlock(text);
}

}  // namespace mv::cli
