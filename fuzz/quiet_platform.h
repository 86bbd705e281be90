#pragma once
// What the fuzz targets install in place of the platform's log, message windows and prompts:
// nothing is written or shown, and every question takes its first answer.

#include <string_view>

#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/prompts.h"

namespace mv::fuzz {

class QuietLog final : public platform::ILog {
 public:
  void LogLine(std::string_view, int) override {}
  void LogError(std::string_view, int) override {}
};

class QuietWindows final : public platform::IMessageWindows {
 public:
  bool Show(platform::TMsgWinParams&) override { return true; }
};

class YesPrompts final : public platform::IPrompts {
 public:
  int Choose(const platform::ChoiceRequest&) override { return 0; }
  bool AskPassword(const platform::PasswordRequest&) override { return false; }
  bool SetPassword(const platform::SetPasswordRequest&) override { return false; }
};

}  // namespace mv::fuzz
