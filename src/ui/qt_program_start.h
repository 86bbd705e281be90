#pragma once
// Starting other programs with Qt: found on the PATH, started detached with an argument list
// (no shell ever parses it).

#include "platform/program_start.h"

namespace mv::ui {

class QtProgramStart final : public platform::IProgramStart {
 public:
  std::string FindProgram(const std::string& name) override;
  bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) override;
};

}  // namespace mv::ui
