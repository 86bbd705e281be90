/*
 * Mirrors each tool bar's actions into a menu of the menu bar, creates named window actions whose
 * tool tips show their shortcut, finds such actions again by object name, and keeps a window's
 * first size inside its screen. AddWindowCommand parents each action to the window, which is what
 * lets WindowCommand's findChild reach it by name.
 */
#include "ui/window_commands.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace mv::ui {

void AddToolBarMenus(QMainWindow& window, const std::vector<std::pair<QToolBar*, QString>>& bars) {
  for (const auto& [bar, title] : bars) {
    QMenu* menu = window.menuBar()->addMenu(title);
    // The menu is named after the bar plus "Menu" (a bar "chartBar" gives "chartBarMenu"). It gets
    // the same QAction objects, so disabling or triggering one shows in both places.
    menu->setObjectName(bar->objectName() + QStringLiteral("Menu"));
    for (QAction* action : bar->actions()) menu->addAction(action);
  }
}

QAction* AddWindowCommand(QWidget& window, const char* name, const QString& text, const QKeySequence& key,
                          bool windowShortcut) {
  auto* action = new QAction(text, &window);
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(key);
  if (windowShortcut) action->setShortcutContext(Qt::WindowShortcut);
  // Text "Рассчитать" with Enter gives the tool tip "Рассчитать (Enter)", with the key in the
  // platform's own notation.
  action->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
  window.addAction(action);
  return action;
}

QAction* WindowCommand(const QWidget& window, const char* name) {
  // findChild searches all descendants, not only direct children; nullptr when no object of that
  // name exists.
  return window.findChild<QAction*>(QString::fromUtf8(name));
}

void ResizeWithinScreen(QWidget& window, QSize wanted) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // The title bar and borders are not known before the window shows: leave room for them.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 40;
    const QSize room = screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
    // expandedTo keeps the limit from going below the minimum size hint. On a 1280x720 free area
    // the room is 1264x680, so a wanted 1400x900 becomes 1264x680.
    wanted = wanted.boundedTo(room.expandedTo(window.minimumSizeHint()));
  }
  window.resize(wanted);
}

}  // namespace mv::ui
