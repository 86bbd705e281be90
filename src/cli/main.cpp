#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "cli/cli.h"

namespace {

#ifdef MV_CLI_HANDS_DRAWING_OVER
// Runs the drawing program beside this one on the same command line, in place of this process.
// Returns only when that fails, with the exit code.
int HandOverToDrawingProgram(char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path program = ec ? std::filesystem::path() : self.parent_path() / mv::cli::kDrawingProgram;
  if (!program.empty()) {
    std::string path = program.string();
    argv[0] = path.data();
    ::execv(path.c_str(), argv);
  }
  const int error = ec ? ec.value() : errno;
  std::cerr << "morvalen-cli: this command draws, which needs " << mv::cli::kDrawingProgram
            << " beside this program (" << (program.empty() ? std::string("?") : program.string())
            << "): " << std::strerror(error) << "\n";
  return mv::cli::kExitFailed;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#ifdef MV_CLI_HANDS_DRAWING_OVER
    if (mv::cli::NeedsDrawing(args)) return HandOverToDrawingProgram(argv);
#endif
    return mv::cli::RunCli(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // Every command catches its own; this is for the command line itself (a literal, so that
    // telling it needs no memory).
    std::cerr << "morvalen-cli: недостаточно памяти (#8)\n";
    return mv::cli::kExitFailed;
  }
}
