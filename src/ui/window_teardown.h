#pragma once
// Taking a window down while its logic object still exists.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace mv::ui {

// A window keeps its logic object as a member, and its models, views and painters read it.
// Members go before QWidget's own destructor runs, and that destructor still hides the window
// (the header views then ask their models for captions once more) and deletes the children.
// Windows call this first in their destructor, so that no view reads a logic object that is
// gone. Only the child widgets go here: the window's layout must outlive them, and models read
// nothing when they go. A child that takes another with it is skipped when its turn comes.
inline void DeleteChildrenFirst(QWidget& window) {
  window.hide();
  std::vector<QPointer<QWidget>> held;
  for (QObject* child : window.children()) {
    if (child->isWidgetType()) held.emplace_back(static_cast<QWidget*>(child));
  }
  for (QPointer<QWidget>& child : held) delete child.data();
}

}  // namespace mv::ui
