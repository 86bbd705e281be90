/*
 * Runs the export command, which writes a data file's dataset as an exchange (.mef) file and
 * prints a JSON summary of what was written. ParseExportArgs fills ExportArgs; RunExport then
 * checks the output may be written, reads the dataset, and turns --blocks into block positions.
 * That order is needed because the range of valid positions is known only once the dataset is
 * read. ExportDataset then fills MefExportResult, whose size, counts and text changes make up the
 * JSON. Bad options and a bad block list exit with kExitUsage; a refused output, a failed read or
 * a failed write exit with kExitFailed.
 */
#include "cli/export_command.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_support.h"
#include "core/json_writer.h"
#include "core/numbers.h"
#include "spc/mef_writer.h"

namespace mv::cli {
namespace {

// Options of one export run. blocksText stays unparsed here because its valid range,
// 1..BlockCount, depends on the dataset read later.
struct ExportArgs {
  std::string file;
  std::string mef;
  std::string blocksText;  // as typed; empty: every block
  bool overwrite = false;
};

// "1,3": block positions of the dataset, each once.
bool ParseBlockList(std::string_view text, int blockCount, std::vector<int>& blocks) {
  // Walks the text one comma-separated piece at a time. Each piece must parse as an integer in
  // 1..blockCount and must not already be in `blocks`, else the whole list fails. Example with 4
  // blocks and "1,3": pos 0 gives end 1 and piece "1"; pos 2 gives end 3 and piece "3"; end then
  // equals the size, so the result is true with blocks {1, 3}. "1,1" fails on the second piece.
  std::size_t pos = 0;
  for (;;) {
    // find returns npos after the last comma, so min clamps end to the text's size for the final
    // piece.
    const std::size_t end = std::min(text.find(',', pos), text.size());
    const auto n = ParseInteger(text.substr(pos, end - pos), 1, blockCount);
    if (!n || std::find(blocks.begin(), blocks.end(), *n) != blocks.end()) return false;
    blocks.push_back(static_cast<int>(*n));
    if (end == text.size()) return true;
    pos = end + 1;
  }
}

// The take callback accepts every value as it comes. Only the presence of FILE and of --mef is
// checked afterwards; --blocks is checked later by ParseBlockList.
bool ParseExportArgs(Args args, ExportArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--mef", "--blocks"};
  static constexpr std::string_view kFlags[] = {"--overwrite"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string&) {
    if (option == "--overwrite") {
      a.overwrite = true;
    } else {
      (option == "--mef" ? a.mef : a.blocksText) = value;
    }
    return true;
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.file, take, error)) return false;
  if (a.file.empty()) {
    error = "expected FILE.mvl";
    return false;
  }
  if (a.mef.empty()) {
    error = "expected --mef OUT.mef";
    return false;
  }
  return true;
}

}  // namespace

int RunExport(Args args, std::ostream& out, std::ostream& err) {
  ExportArgs a;
  std::string error;
  if (!ParseExportArgs(args, a, error)) {
    err << "export: " << error << "\n";
    return kExitUsage;
  }
  // Checked before the dataset is read, so a refused output costs no read. The input file is
  // passed as the only source, and there is no --into file.
  if (!OutputAllowed(a.mef, std::span(&a.file, 1), {}, a.overwrite, error)) {
    err << "export: " << error << "\n";
    return kExitFailed;
  }
  const auto dataset = ReadDataFile("export", a.file, err);
  if (!dataset) return kExitFailed;
  MefExportOptions options;
  // An empty --blocks leaves options.blocks empty, which the JSON below treats as every block.
  if (!a.blocksText.empty() && !ParseBlockList(a.blocksText, dataset->BlockCount(), options.blocks)) {
    err << "export: --blocks expects block positions 1.." << dataset->BlockCount()
        << " separated by commas, each once, got '" << SafeUtf8(a.blocksText) << "'\n";
    return kExitUsage;
  }
  MefExportResult result;
  // Created before ExportDataset so that messages raised during the export can supply the error
  // text; First falls back to the given text.
  MessageCapture messages;
  if (!ExportDataset(*dataset, a.mef, options, result, false)) {
    err << "export: " << messages.First("cannot write " + a.mef) << "\n";
    return kExitFailed;
  }
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.file));
  w.Field("mef", SafeUtf8(a.mef));
  w.Field("size", static_cast<std::int64_t>(result.size));
  w.Key("blocksWritten");
  w.BeginArray();
  // With no block list, the written positions are reported as 1..BlockCount in order. Otherwise
  // they are reported in the order typed.
  if (options.blocks.empty()) {
    for (int b = 1; b <= dataset->BlockCount(); ++b) w.Value(b);
  } else {
    for (const int b : options.blocks) w.Value(b);
  }
  w.EndArray();
  w.Key("counts");
  w.BeginObject();
  w.Field("parameters", result.parameters);
  w.Field("blocks", result.blocks);
  w.Field("samples", result.samples);
  w.Field("points", result.points);
  w.Field("values", result.values);
  w.EndObject();
  w.Key("changes");
  w.BeginArray();
  for (const MefTextChange& change : result.changes) {
    w.BeginObject();
    w.Field("place", SafeUtf8(change.place));
    w.Field("change", change.change);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.Done();
  return kExitOk;
}

const std::string_view kExportDetails =
    "      Writes the dataset as an exchange file (Windows-1251, CR LF): every parameter and\n"
    "      the blocks of --blocks (positions in the order given; default every block). The\n"
    "      JSON names the texts written otherwise than they are held: characters outside\n"
    "      Windows-1251 written as '?', and a text cut to fit its line.\n";

}  // namespace mv::cli
