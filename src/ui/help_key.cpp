#include "ui/help_key.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "app/help_topics.h"
#include "ui/text_window.h"
#include "ui/ui_text.h"

// The guide lives in the library's resources, registered by hand (see qt_platform.cpp).
static void InitHelpResources() { Q_INIT_RESOURCE(ui); }

namespace mv::ui {
namespace {

class HelpKeyFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // F1 is taken before a widget could use it, whatever holds the keyboard.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
        if (event->type() == QEvent::KeyPress) ShowHelpFor(watched);
        event->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void InstallHelpKey() {
  static HelpKeyFilter* filter = nullptr;
  if (filter || !qApp) return;
  InitHelpResources();
  filter = new HelpKeyFilter(qApp);
  qApp->installEventFilter(filter);
}

void ShowHelpFor(QObject* focus) {
  std::vector<std::string> names;
  for (QObject* o = focus; o; o = o->parent()) names.push_back(o->objectName().toStdString());
  if (QWidget* active = QApplication::activeWindow()) names.push_back(active->objectName().toStdString());
  const std::string heading(HelpHeadingFor(names));
  QFile file(QStringLiteral(":/help/guide.md"));
  std::string guide;
  if (file.open(QIODevice::ReadOnly)) guide = file.readAll().toStdString();
  std::string text = GuideSection(guide, heading);
  if (text.empty()) text = "Руководство пользователя не найдено";
  QWidget* parent = focus && focus->isWidgetType() ? static_cast<QWidget*>(focus)->window() : nullptr;
  auto* window = new TextWindow(QStringLiteral("Справка") + (heading.empty() ? QString() : QStringLiteral(" - ") + ToQ(heading)),
                                text, parent);
  window->setObjectName(QStringLiteral("helpWindow"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(820, 600);
  window->show();
}

}  // namespace mv::ui
