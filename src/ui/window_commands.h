#pragma once
// What every main-style window of the program does alike: the commands of its tool bars are
// also in its menu bar (where the shortcut of each is shown), and it opens no larger than the
// screen it is on leaves free.

#include <QSize>
#include <QString>

#include <utility>
#include <vector>

class QAction;
class QKeySequence;
class QMainWindow;
class QToolBar;
class QWidget;

namespace mv::ui {

// A menu per tool bar, titled as given ("&Карта"), holding the bar's actions (and separators).
void AddToolBarMenus(QMainWindow& window, const std::vector<std::pair<QToolBar*, QString>>& bars);

// A command of the window: an action named `name` (for the tests and Command()), with its text,
// its shortcut (for this window only when windowShortcut) and a tool tip naming the shortcut,
// added to the window.
QAction* AddWindowCommand(QWidget& window, const char* name, const QString& text, const QKeySequence& key,
                          bool windowShortcut);

// The command named `name` of the window, nullptr when it has none.
QAction* WindowCommand(const QWidget& window, const char* name);

// Resizes a top-level window to `wanted`, but no larger than the available area of its screen
// less the frame a window manager adds around it.
void ResizeWithinScreen(QWidget& window, QSize wanted);

}  // namespace mv::ui
