/*
 * Tests the Qt implementations of the platform services. InstallQtPlatform puts Qt-based objects
 * into the process-wide slots read through platform::Current, and UninstallQtPlatform restores the
 * previous ones, so a test that installs must also uninstall. Other tests use one service
 * directly: starting programs with argument vectors, the built-in sound resources, UTF-8 clipboard
 * text, and the save dialog's default-extension rule.
 */
#include "ui/qt_platform.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/instance_channel.h"
#include "platform/messages.h"
#include "platform/program_start.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "platform/shell_open.h"
#include "platform/sound.h"
#include "ui/qt_clipboard.h"
#include "ui/qt_file_dialogs.h"
#include "ui/qt_instance_channel.h"
#include "ui/qt_message_windows.h"
#include "ui/qt_program_start.h"
#include "ui/qt_progress.h"
#include "ui/report_viewer_window.h"
#include "ui/qt_shell_open.h"
#include "ui_test_app.h"
#ifdef MV_HAVE_QT_MULTIMEDIA
#include "ui/qt_sound_player.h"
#endif

namespace mv {
namespace {

class QtPlatform : public ::testing::Test {
 protected:
  void SetUp() override { test::UiApp(); }
};

// True when the object in the Interface slot has dynamic type Impl or a type derived from it.
template <class Impl, class Interface>
bool Holds() {
  return dynamic_cast<Impl*>(&platform::Current<Interface>()) != nullptr;
}

TEST_F(QtPlatform, InstallFillsTheSlotsAndUninstallRestoresThem) {
  platform::IMessageWindows* before = &platform::Current<platform::IMessageWindows>();
  // The slots are recorded before installing, so the test can check which slots are replaced and
  // that uninstalling brings them back.
  platform::IClock* clock = &platform::Current<platform::IClock>();
  ui::InstallQtPlatform();
  EXPECT_TRUE((Holds<ui::QtMessageWindows, platform::IMessageWindows>()));
  EXPECT_TRUE((Holds<ui::QtFileDialogs, platform::IFileDialogs>()));
  EXPECT_TRUE((Holds<ui::QtClipboard, platform::IClipboard>()));
  EXPECT_TRUE((Holds<ui::QtShellOpen, platform::IShellOpen>()));
  EXPECT_TRUE((Holds<ui::QtInstanceChannel, platform::IInstanceChannel>()));
  EXPECT_TRUE((Holds<ui::QtProgress, platform::IProgress>()));
#ifdef MV_HAVE_QT_MULTIMEDIA
  EXPECT_TRUE((Holds<ui::QtSoundPlayer, platform::ISoundPlayer>()));
#endif
  EXPECT_TRUE((Holds<ui::QtProgramStart, platform::IProgramStart>()));
  EXPECT_EQ(&platform::Current<platform::IClock>(), clock);  // the real clock stays
  // ShowReport opens the viewer window.
  const auto reportWindow = [] {
    // InstallReportWindow returns the window it replaces. Installing nullptr and then the old one
    // back reads the current window without changing it.
    IReportWindow* current = InstallReportWindow(nullptr);
    InstallReportWindow(current);
    return current;
  };
  EXPECT_NE(dynamic_cast<ui::QtReportWindow*>(reportWindow()), nullptr);
  ui::UninstallQtPlatform();
  EXPECT_EQ(&platform::Current<platform::IMessageWindows>(), before);
  EXPECT_FALSE((Holds<ui::QtProgress, platform::IProgress>()));
  EXPECT_EQ(dynamic_cast<ui::QtReportWindow*>(reportWindow()), nullptr);
}

// Another program gets every argument as it was given: blanks, quotes, ";" and "$" reach it
// unchanged, none of them read by a shell.
TEST_F(QtPlatform, ProgramsGetTheirArgumentsUnchanged) {
  ui::QtProgramStart programs;
  // FindProgram returns an empty string when the program is not found, as the next check shows.
  const std::string sh = programs.FindProgram("sh");
  ASSERT_FALSE(sh.empty());
  EXPECT_EQ(programs.FindProgram("no-such-program-here"), "");
  QTemporaryDir dir;
  const std::string out = dir.filePath(QStringLiteral("arg.txt")).toStdString();
  const std::string odd = "/tmp/Отчет #1; rm -rf x $(id) \"q\" 'a'.htm";
  // With sh -c, "sh" becomes $0, odd becomes $1 and out becomes $2. The script writes to a .part
  // file and renames it, so the poll below never sees a half-written result.
  ASSERT_TRUE(programs.StartDetached(sh, {"-c", "printf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"", "sh", odd, out}));
  // The child runs detached, so the test polls for up to 500 × 10 ms = 5 s before comparing bytes.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::ReadFileBytes(out), odd);
  // StartDetached reports false when the executable does not exist.
  EXPECT_FALSE(programs.StartDetached(dir.filePath(QStringLiteral("missing")).toStdString(), {}));
}

// The WAV header fields the players rely on, read by offset (canonical 44-byte header).
struct WavFormat {
  bool riff = false;
  quint16 format = 0, channels = 0, bits = 0;
  quint32 rate = 0, dataBytes = 0;
};

// Returns all-false and zero fields for files shorter than 44 bytes. riff checks bytes 0–3 and
// 8–15. After skipping 20 bytes the stream reads format at 20, channels at 22, rate at 24, byte
// rate at 28, block align at 32 and bits at 34. The data size at 40 is read only when bytes 36–39
// say "data"; otherwise dataBytes stays 0 and the duration check fails.
WavFormat ReadWav(const QByteArray& file) {
  WavFormat wav;
  if (file.size() < 44) return wav;
  QDataStream in(file);
  in.setByteOrder(QDataStream::LittleEndian);
  wav.riff = file.startsWith("RIFF") && file.mid(8, 8) == "WAVEfmt ";
  in.skipRawData(20);
  quint32 byteRate = 0;
  quint16 blockAlign = 0;
  in >> wav.format >> wav.channels >> wav.rate >> byteRate >> blockAlign >> wav.bits;
  if (file.mid(36, 4) == "data") {
    in.skipRawData(4);
    in >> wav.dataBytes;
  }
  return wav;
}

TEST_F(QtPlatform, BuiltInSoundsAreShortMonoWavsInsideTheProgram) {
  ui::InstallQtPlatform();  // registers the resources of the static library
  for (const char* name : {":/sounds/default.wav", ":/sounds/ok.wav", ":/sounds/error.wav"}) {
    SCOPED_TRACE(name);
    QFile file(QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_LT(bytes.size(), 15 * 1024);
    const WavFormat wav = ReadWav(bytes);
    EXPECT_TRUE(wav.riff);
    EXPECT_EQ(wav.format, 1);  // PCM
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rate, 22050u);
    EXPECT_EQ(wav.bits, 16);
    // Bytes divided by 2 (16-bit mono samples) and by the sample rate. For example, 8820 data
    // bytes give 4410 samples, which is 0.2 s. The 15 KiB limit fits 0.3 s: 13230 bytes plus the
    // 44-byte header.
    const double seconds = wav.dataBytes / 2.0 / 22050.0;
    EXPECT_GE(seconds, 0.15);
    EXPECT_LE(seconds, 0.3);
  }
  // A missing file is refused whether or not sound is available.
  EXPECT_FALSE(platform::Current<platform::ISoundPlayer>().PlayFile("/nonexistent/x.wav", true));
  ui::UninstallQtPlatform();
}

TEST_F(QtPlatform, ClipboardCarriesUtf8BothWays) {
  ui::QtClipboard clipboard;
  // The text is set through Qt and read through the service, then the other way round. Non-ASCII
  // letters and a tab must survive both ways.
  QGuiApplication::clipboard()->setText(QStringLiteral("Ёжик\t10,5 мм"));
  EXPECT_EQ(clipboard.Text(), "Ёжик\t10,5 мм");
  clipboard.SetText("Щи «да»");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Щи «да»"));
}

TEST_F(QtPlatform, SaveDialogAddsTheDefaultExtensionOnlyWhenNoneIsTyped) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* typed;
    const char* chosen;  // nullptr: cancelled
  } kCases[] = {{"report", "report.mvl"}, {"report.txt", "report.txt"}, {"a.b.mvl", "a.b.mvl"},
                {nullptr, nullptr}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancelled");
    platform::FileDialogRequest request;
    request.title = "Сохранить как";
    request.filter = "Данные SPC (*.mvl);;Все файлы (*)";
    request.folder = dir.path().toStdString();
    request.defaultExt = "mvl";
    test::WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Сохранить как"));
      // Folders are compared by canonical path so that different spellings of the same folder
      // still match.
      EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
      if (!c.typed) {
        dialog->reject();
        return;
      }
      // Typed as the user types it: selectFile() leaves a focused name field alone.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromUtf8(c.typed));
      QDialog* asDialog = dialog;  // accept() is protected in QFileDialog, public in QDialog
      asDialog->accept();
    });
    ui::QtFileDialogs dialogs;
    const std::optional<std::string> chosen = dialogs.ChooseSave(request);
    if (!c.chosen) {
      EXPECT_FALSE(chosen.has_value());
      continue;
    }
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QDir(dir.path()).relativeFilePath(QString::fromStdString(*chosen)),
              QString::fromUtf8(c.chosen));
  }
}

}  // namespace
}  // namespace mv
