#include "ui/help_key.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QImage>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "app/help_topics.h"
#include "ui/ui_text.h"

// The manual lives in the library's resources, registered by hand (see qt_platform.cpp).
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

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

// A page's resource, ":/help/manual/x.md" for "qrc:/help/manual/x.md".
QString ResourcePath(const QUrl& url) { return QStringLiteral(":") + url.path(); }

// The help window: one page of the manual at a time, titled by the page's first heading.
class HelpWindow final : public QDialog {
 public:
  explicit HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { Follow(link); });
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
      Retitle(url);
      FitPictures();
    });
    resize(900, 680);
  }

  void Open(const QUrl& url) { m_browser->setSource(url); }

 private:
  void Follow(const QUrl& link) {
    const QUrl url = m_browser->source().resolved(link);
    if (url.scheme() == QStringLiteral("qrc")) {
      // A page of the manual (or a place in the one shown); links to files the program does
      // not carry (the sources) lead nowhere.
      if (QFile::exists(ResourcePath(url))) {
        m_browser->setSource(url);
      } else if (url.adjusted(QUrl::RemoveFragment) == m_browser->source().adjusted(QUrl::RemoveFragment)) {
        m_browser->scrollToAnchor(url.fragment());
      }
      return;
    }
    if (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) {
      QDesktopServices::openUrl(url);
    }
  }

  void Retitle(const QUrl& url) {
    QFile file(ResourcePath(url));
    std::string title;
    if (file.open(QIODevice::ReadOnly)) title = PageTitle(file.readAll().toStdString());
    setWindowTitle(QStringLiteral("Справка") + (title.empty() ? QString() : QStringLiteral(" - ") + ToQ(title)));
  }

  // The screenshots are shown whole: a picture wider than the window (or than its share of a
  // table row) is scaled down to fit.
  void FitPictures() {
    QTextDocument* document = m_browser->document();
    const int width = std::max(m_browser->viewport()->width(), 640) - 32;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isImageFormat()) continue;
        QTextImageFormat format = fragment.charFormat().toImageFormat();
        const QImage image = document->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        if (image.isNull()) continue;
        QTextCursor cursor(document);
        cursor.setPosition(fragment.position());
        const QTextTable* table = cursor.currentTable();
        const int fit = table ? width / std::max(table->columns(), 1) - 16 : width;
        if (image.width() <= fit) continue;
        format.setWidth(fit);
        format.setHeight(static_cast<double>(image.height()) * fit / image.width());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
      }
    }
  }

  QTextBrowser* m_browser = nullptr;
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
  QWidget* parent = focus && focus->isWidgetType() ? static_cast<QWidget*>(focus)->window() : nullptr;
  ShowHelpPage(HelpPageFor(names), parent);
}

QWidget* ShowHelpPage(std::string_view page, QWidget* parent) {
  InitHelpResources();
  auto* window = new HelpWindow(parent);
  window->Open(QUrl(QStringLiteral("qrc:/help/manual/") + ToQ(page)));
  window->show();
  return window;
}

}  // namespace mv::ui
