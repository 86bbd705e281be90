#pragma once
// What the widget tests of this folder share: one QApplication for the whole executable, made
// on first use (so listing the tests at build time needs no display), and a way to act on a
// modal window from inside its own event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/bytes.h"

// Readable QString values in GoogleTest messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace mv::test {

inline QApplication& UiApp() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt objects in function statics may outlive it otherwise.
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Calls act with the modal window once one is up (polled from the event loop, for at most
// 5 seconds). Call it before the code that opens the window and blocks. A window that act
// leaves open (a failed assertion inside it, say) is closed 3 seconds later, so the test fails
// instead of hanging.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(&UiApp());
  QElapsedTimer clock;
  clock.start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && clock.elapsed() < 5000) return;
    timer->stop();
    timer->deleteLater();
    if (modal) {
      act(modal);
      QTimer::singleShot(3000, modal, [modal] {
        if (!modal->isVisible()) return;
        ADD_FAILURE() << "the modal window was left open";
        modal->close();
      });
    } else {
      ADD_FAILURE() << "no modal window came up";
    }
  });
  timer->start();
}

// Makes a window the active one and waits until the platform says so. Its own shortcuts reach
// it only then, and the activation of the window below it may still be on its way: on a slow
// machine a test would otherwise type into a window that is not yet active.
inline void MakeActive(QWidget* window) {
  QElapsedTimer waited;
  waited.start();
  while (QApplication::activeWindow() != window && waited.elapsed() < 5000) {
    window->activateWindow();
    QTest::qWait(10);
  }
  EXPECT_EQ(QApplication::activeWindow(), window) << "the window did not become active";
}

// Runs work from inside a running event loop, as the program runs what the user asks for.
// What work posts for later (deleteLater) then waits for that loop, not for the nested loop of
// a modal window that work opens.
inline void RunInEventLoop(const std::function<void()>& work) {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    work();
    loop.quit();
  });
  loop.exec();
}

// Whether this run makes the manual's pictures (docs/screenshots) (MV_SCREENSHOT_DIR is set).
inline bool MakingScreenshots() { return !qEnvironmentVariableIsEmpty("MV_SCREENSHOT_DIR"); }

// Where a test that makes a picture keeps its data files: a fresh temporary folder, but one of a
// fixed name while the pictures are made, so they show the same paths at every run.
class PictureFolder {
 public:
  PictureFolder() {
    if (!MakingScreenshots()) {
      m_temp.emplace();
      return;
    }
    m_fixed = (std::filesystem::temp_directory_path() / "Данные ОТК").string();
    std::error_code ec;
    std::filesystem::remove_all(m_fixed, ec);
    std::filesystem::create_directories(m_fixed, ec);
  }
  ~PictureFolder() {
    std::error_code ec;
    if (!m_fixed.empty()) std::filesystem::remove_all(m_fixed, ec);
  }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;
  std::string Path(std::string_view name) const { return m_temp ? m_temp->Path(name) : m_fixed + "/" + std::string(name); }
  std::string path() const { return m_temp ? m_temp->path() : m_fixed; }

 private:
  std::optional<TempFolder> m_temp;
  std::string m_fixed;
};

// With MV_SCREENSHOT_DIR set, saves what the widget shows there (the pictures of the manual, docs/screenshots).
inline void SaveScreenshot(QWidget& widget, const char* fileName) {
  const QString folder = qEnvironmentVariable("MV_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  widget.show();
  QApplication::processEvents();
  EXPECT_TRUE(widget.grab().save(folder + QStringLiteral("/") + QLatin1String(fileName))) << fileName;
}

}  // namespace mv::test
