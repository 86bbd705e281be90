/*
 * Entry point of the build that draws: it installs the drawing commands, then runs the command
 * line and turns std::bad_alloc into kExitFailed.
 */
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/drawing.h"

// morvalen-cli-draw: every command, the ones that draw too.
int main(int argc, char** argv) {
  try {
    mv::cli::RegisterDrawingCommands();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return mv::cli::RunCli(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "morvalen-cli: недостаточно памяти (#8)\n";
    return mv::cli::kExitFailed;
  }
}
