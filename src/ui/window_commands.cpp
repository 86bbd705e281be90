#include "ui/window_commands.h"

#include <QAction>
#include <QGuiApplication>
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
    menu->setObjectName(bar->objectName() + QStringLiteral("Menu"));
    for (QAction* action : bar->actions()) menu->addAction(action);
  }
}

void ResizeWithinScreen(QWidget& window, QSize wanted) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // The title bar and borders are not known before the window shows: leave room for them.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 40;
    const QSize room = screen->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
    wanted = wanted.boundedTo(room.expandedTo(window.minimumSizeHint()));
  }
  window.resize(wanted);
}

}  // namespace mv::ui
