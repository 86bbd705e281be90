#include "ui/analysis_settings.h"

namespace mv::ui {
namespace {

AppSession*& Installed() {
  static AppSession* installed = nullptr;
  return installed;
}

}  // namespace

void UseSession(AppSession* session) { Installed() = session; }

AppSession& Session() {
  if (AppSession* session = Installed()) return *session;
  static AppSession own;  // no main window: the windows share one of their own
  return own;
}

}  // namespace mv::ui
