#pragma once
// What every main-style window of the program does alike: the commands of its tool bars are
// also in its menu bar (where the shortcut of each is shown), and it opens no larger than the
// screen it is on leaves free.

#include <QSize>
#include <QString>

#include <utility>
#include <vector>

class QMainWindow;
class QToolBar;
class QWidget;

namespace mv::ui {

// A menu per tool bar, titled as given ("&Карта"), holding the bar's actions (and separators).
void AddToolBarMenus(QMainWindow& window, const std::vector<std::pair<QToolBar*, QString>>& bars);

// Resizes a top-level window to `wanted`, but no larger than the available area of its screen
// less the frame a window manager adds around it.
void ResizeWithinScreen(QWidget& window, QSize wanted);

}  // namespace mv::ui
