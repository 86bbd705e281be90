/*
 * Puts the Qt implementations of the platform services into their slots for as long as one
 * QtPlatform object lives. Each Installed wrapper owns an implementation, swaps its pointer into
 * the slot on construction and puts the previous pointer back on destruction. The font check and
 * report window wrappers do the same for their own hooks. InstallQtPlatform creates the single
 * QtPlatform and keeps it in a function-local static; UninstallQtPlatform destroys it, which
 * restores every slot.
 */
#include "ui/qt_platform.h"

#include <QtGlobal>

#include <memory>

#include "platform/headless.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "platform/xdg_file_associations.h"
#include "reports/report_fonts.h"
#include "reports/report_task.h"
#include "ui/qt_clipboard.h"
#include "ui/qt_file_dialogs.h"
#include "ui/qt_instance_channel.h"
#include "ui/qt_message_windows.h"
#include "ui/qt_program_start.h"
#include "ui/qt_progress.h"
#include "ui/report_font_dialog.h"
#include "ui/report_viewer_window.h"
#include "ui/qt_prompts.h"
#include "ui/qt_shell_open.h"
#ifdef MV_HAVE_QT_MULTIMEDIA
#include "ui/qt_sound_player.h"
#endif

// The resources of a static library are registered by hand: nothing else refers to their
// object file, so the linker would leave it out. Q_INIT_RESOURCE must be used outside any
// namespace.
static void InitUiResources() { Q_INIT_RESOURCE(ui); }

namespace mv::ui {
namespace {

// m_impl is declared before m_previous, so the implementation exists before Install hands its
// pointer to the slot. The destructor body puts the old pointer back before m_impl is destroyed,
// so the slot never refers to a freed object.
template <class Interface>
class Installed {
 public:
  explicit Installed(std::unique_ptr<Interface> impl)
      : m_impl(std::move(impl)), m_previous(platform::Install<Interface>(m_impl.get())) {}
  ~Installed() { platform::Install<Interface>(m_previous); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  std::unique_ptr<Interface> m_impl;
  Interface* m_previous;
};

#ifdef MV_HAVE_QT_MULTIMEDIA
using SoundPlayer = QtSoundPlayer;
#else
using SoundPlayer = platform::HeadlessSoundPlayer;  // no Qt Multimedia: silent
#endif

// DefaultUiFont asks the screen's fonts while the Qt implementations are installed.
class InstalledFontCheck {
 public:
  // The check that was in place is kept by value and moved back when the wrapper is destroyed.
  InstalledFontCheck() : m_previous(SetFontInstalledCheck(FontInstalledOnScreen)) {}
  ~InstalledFontCheck() { SetFontInstalledCheck(std::move(m_previous)); }
  InstalledFontCheck(const InstalledFontCheck&) = delete;
  InstalledFontCheck& operator=(const InstalledFontCheck&) = delete;

 private:
  FontInstalledCheck m_previous;
};

// ShowReport opens the viewer window while the Qt implementations are installed.
class InstalledReportWindow {
 public:
  // m_window is declared before m_previous, so the window is fully built before its address is
  // installed.
  InstalledReportWindow() : m_previous(InstallReportWindow(&m_window)) {}
  ~InstalledReportWindow() { InstallReportWindow(m_previous); }
  InstalledReportWindow(const InstalledReportWindow&) = delete;
  InstalledReportWindow& operator=(const InstalledReportWindow&) = delete;

 private:
  QtReportWindow m_window;
  IReportWindow* m_previous;
};

// Members are built in declaration order and destroyed in reverse, so the slots are restored in
// the reverse of the order in which they were replaced.
struct QtPlatform {
  Installed<platform::IMessageWindows> messages{std::make_unique<QtMessageWindows>()};
  Installed<platform::IFileDialogs> fileDialogs{std::make_unique<QtFileDialogs>()};
  Installed<platform::IClipboard> clipboard{std::make_unique<QtClipboard>()};
  Installed<platform::ISoundPlayer> sound{std::make_unique<SoundPlayer>()};
  Installed<platform::IShellOpen> shellOpen{std::make_unique<QtShellOpen>()};
  Installed<platform::IInstanceChannel> instances{std::make_unique<QtInstanceChannel>()};
  Installed<platform::IProgress> progress{std::make_unique<QtProgress>()};
  Installed<platform::IPrompts> prompts{std::make_unique<QtPrompts>()};
  Installed<platform::IFileAssociations> fileTypes{std::make_unique<platform::XdgFileAssociations>()};
  Installed<platform::IProgramStart> programs{std::make_unique<QtProgramStart>()};
  InstalledFontCheck fontCheck;
  InstalledReportWindow reportWindow;
};

// A null pointer means nothing is installed; both public functions check and change only this one
// object.
std::unique_ptr<QtPlatform>& Installation() {
  static std::unique_ptr<QtPlatform> current;
  return current;
}

}  // namespace

void InstallQtPlatform() {
  // A second call returns here, so resources are registered and slots filled only once; after
  // UninstallQtPlatform a new call installs everything again.
  if (Installation()) return;
  InitUiResources();
  Installation() = std::make_unique<QtPlatform>();
}

void UninstallQtPlatform() { Installation().reset(); }

}  // namespace mv::ui
