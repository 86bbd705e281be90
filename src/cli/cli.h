#pragma once
// morvalen-cli: batch commands over the program's logic. Every command prints JSON on
// success; bad input gives a one-line message on the error stream and a non-zero exit code.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
// Bad input of any kind ends with 2: a wrong command line, and a file or table the command
// cannot take (missing, unreadable, damaged, a bad cell). 1 stays free for failures of the
// program itself.
inline constexpr int kExitFailed = 2;  // the input could not be used
inline constexpr int kExitUsage = 2;   // the command line itself is wrong

// A batch command: its name, its usage line and summary for --help and what runs it.
struct Command {
  std::string_view name;
  std::string_view usage;
  std::string_view summary;
  int (*run)(std::span<const std::string> args, std::ostream& out, std::ostream& err);
  std::string_view details = {};  // further lines of --help, indented as they are
};

// Adds a command to the table --help lists and RunCli runs: one of the same name is replaced
// where it stands, another comes last. Called from main or later, before RunCli (the drawing
// add-on does so), never while statics are made.
void RegisterCommand(const Command& command);
// The command of that name in the table, or null.
const Command* FindCommand(std::string_view name);

// args excludes the program name.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether the command line draws (a picture, a report printed to PDF, the correlation diagram)
// or lists every command. In builds with the GUI `morvalen-cli` itself is built without the
// toolkit, so that the commands that only read and compute start quickly and small; it hands
// such a command line to `morvalen-cli-draw` beside it, which has every command.
bool NeedsDrawing(const std::vector<std::string>& args);
inline constexpr const char* kDrawingProgram = "morvalen-cli-draw";

}  // namespace mv::cli
