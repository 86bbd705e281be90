/*
 * Shows a built report in a dialog holding a text browser, a menu and a toolbar built from
 * kReportCommands, a find bar and a screen zoom, and runs each command either through m_logic or
 * by printing and PDF rendering done here. Load takes the report's HTML into m_html, which stays
 * the source of every later layout: zooming lays it out again and scales it, while printing, the
 * preview and the PDF each build their own document from it, so the zoom stays on the screen. The
 * print page is kept for the session: RunPageLayout reads it and PageSetup stores it through
 * KeepRunPageLayout. askPrint, askPageSetup and preparePrinter are replaceable std::function
 * hooks. QtReportWindow::Show loads the report, then either prints without a window or runs the
 * dialog and returns the result that CloseWith set.
 */
#include "ui/report_viewer_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "platform/shell_open.h"
#include "render/report_printer.h"
#include "ui/analysis_settings.h"
#include "ui/text_window.h"
#include "ui/ui_text.h"
#include "ui/window_teardown.h"
#include "ui/window_commands.h"

namespace mv::ui {
namespace {

// The page of report printing: the session's, kept from the page setup for the rest of the run;
// A4 portrait with the margins of the PDF export until the user chooses otherwise.
QPageLayout RunPageLayout() {
  const std::optional<ReportPage>& page = Session().ReportPageSetup();
  // With no page setup stored yet, every margin is kPdfMarginMm on A4 portrait.
  if (!page) {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(render::kPdfMarginMm, render::kPdfMarginMm, render::kPdfMarginMm, render::kPdfMarginMm),
                       QPageLayout::Millimeter);
  }
  // Rebuilt from the stored millimetres, so a layout kept by KeepRunPageLayout comes back with the
  // same size, orientation and margins.
  return QPageLayout(QPageSize(QSizeF(page->widthMm, page->heightMm), QPageSize::Millimeter),
                     page->landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(page->leftMm, page->topMm, page->rightMm, page->bottomMm), QPageLayout::Millimeter);
}

void KeepRunPageLayout(const QPageLayout& layout) {
  // Read in millimetres, the unit RunPageLayout builds with, so the stored page round-trips
  // through the session.
  const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  ReportPage page;
  page.widthMm = paper.width();
  page.heightMm = paper.height();
  page.landscape = layout.orientation() == QPageLayout::Landscape;
  page.leftMm = margins.left();
  page.topMm = margins.top();
  page.rightMm = margins.right();
  page.bottomMm = margins.bottom();
  Session().ReportPageSetup() = page;
}

// The zoom of the screen: 10 % a step, from 50 % to 200 %.
constexpr int kZoomStepPercent = 10;
// ZoomPercent is 100 + steps * 10, so -5 steps gives 50 % and 10 steps gives 200 %.
constexpr int kMinZoomSteps = -5;
constexpr int kMaxZoomSteps = 10;

// The label of the command on the toolbar (the menu and the hint carry the full caption).
QString ToolbarText(ReportCommand command) {
  switch (command) {
    case ReportCommand::Print: return QStringLiteral("Печать");
    case ReportCommand::PageSetup: return QStringLiteral("Страница");
    case ReportCommand::Preview: return QStringLiteral("Просмотр");
    case ReportCommand::ExportPdf: return QStringLiteral("PDF");
    case ReportCommand::SaveAs: return QStringLiteral("Сохранить");
    case ReportCommand::CopyToClipboard: return QStringLiteral("В буфер");
    case ReportCommand::Email: return QStringLiteral("Email");
    case ReportCommand::OpenInBrowser: return QStringLiteral("Браузер");
    case ReportCommand::WordExport: return QStringLiteral("Редактор");
    case ReportCommand::Recreate: return QStringLiteral("Пересоздать");
    case ReportCommand::Permanent: return QStringLiteral("Постоянная папка");
    case ReportCommand::Info: return QStringLiteral("Информация");
    case ReportCommand::Settings: return QStringLiteral("Настройки");
  }
  // Reached only by a value outside the enumerators listed.
  return {};
}

// Only Print and Save as get a key; an empty sequence makes BuildCommands set no shortcut.
QKeySequence CommandKey(ReportCommand command) {
  switch (command) {
    case ReportCommand::Print: return QKeySequence(Qt::CTRL | Qt::Key_P);
    case ReportCommand::SaveAs: return QKeySequence(Qt::CTRL | Qt::Key_S);
    default: return {};
  }
}

// The caption with a mnemonic on its first letter not yet taken by an earlier one.
QString WithMnemonic(const QString& caption, std::set<QChar>& taken) {
  // Takes the first letter or digit, compared in lower case, that is not yet taken, and puts &
  // before it; "Печать" with п free becomes "&Печать", and a later "Просмотр" then gets
  // "П&росмотр".
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const QChar c = caption[i].toLower();
    if (!c.isLetterOrNumber() || taken.count(c) != 0) continue;
    taken.insert(c);
    QString text = caption;
    text.insert(i, QLatin1Char('&'));
    return text;
  }
  // With every letter taken, the caption goes out without a mnemonic.
  return caption;
}

// Every font and picture of the document made `factor` times larger (the screen's zoom: the
// report's fonts are given in points, which the browser's own zoom leaves alone).
void ScaleDocument(QTextDocument& document, double factor) {
  QFont base = document.defaultFont();
  // A default font with no point size counts as 10 pt.
  const double baseSize = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
  struct Change {
    int position;
    int length;
    QTextCharFormat format;
  };
  std::vector<Change> changes;
  // All changes are gathered before any is applied, so the fragments being walked are not altered
  // by the edits.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCharFormat format = fragment.charFormat();
      // A fragment without its own size takes the base size and is scaled too; at factor 1.2 an
      // unset 10 pt becomes 12 pt.
      const double size = format.fontPointSize() > 0 ? format.fontPointSize() : baseSize;
      format.setFontPointSize(size * factor);
      if (format.isImageFormat()) {
        QTextImageFormat image = format.toImageFormat();
        // Only sizes set explicitly are scaled; an image without a width or height keeps that
        // dimension unset.
        if (image.width() > 0) image.setWidth(image.width() * factor);
        if (image.height() > 0) image.setHeight(image.height() * factor);
        format = image;
      }
      changes.push_back({fragment.position(), fragment.length(), format});
    }
  }
  QTextCursor cursor(&document);
  // One edit block, so the whole rescale is a single undo step.
  cursor.beginEditBlock();
  for (const Change& change : changes) {
    cursor.setPosition(change.position);
    cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
    cursor.setCharFormat(change.format);
  }
  cursor.endEditBlock();
  // The default font is scaled as well, matching text that takes its size from it.
  base.setPointSizeF(baseSize * factor);
  document.setDefaultFont(base);
}

}  // namespace

// Returns true only when the print dialog is accepted; Print and PrintWithoutWindow stop on false.
std::function<bool(QPrinter&, QWidget*)> ReportViewerWindow::askPrint = [](QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
};
std::function<bool(QPrinter&, QWidget*)> ReportViewerWindow::askPageSetup = [](QPrinter& printer, QWidget* parent) {
  QPageSetupDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
};
// Does nothing by default; MakePrinter calls it after setting the layout and name, so it has the
// last word on the printer.
std::function<void(QPrinter&)> ReportViewerWindow::preparePrinter = [](QPrinter&) {};

ReportViewerWindow::ReportViewerWindow(const TReportTask& task, QWidget* parent) : QDialog(parent), m_logic(task) {
  setObjectName("reportViewer");
  setWindowTitle(ToQ(task.caption));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  setSizeGripEnabled(true);

  m_browser = new QTextBrowser;
  m_browser->setObjectName("document");
  // The browser follows no link itself; OpenLink decides where each one goes.
  m_browser->setOpenLinks(false);
  connect(m_browser, &QTextBrowser::anchorClicked, this, &ReportViewerWindow::OpenLink);

  m_findBar = new QWidget;
  m_findBar->setObjectName("findBar");
  BuildFindBar(m_findBar);
  // Hidden until Ctrl+F, or until F3 with no text to find.
  m_findBar->hide();

  auto* status = new QStatusBar;
  status->setObjectName("status");
  status->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* menuBar = new QMenuBar;
  layout->setMenuBar(menuBar);
  m_toolBar = new QToolBar(QStringLiteral("Действия"));
  m_toolBar->setObjectName("commands");
  m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(m_toolBar);
  layout->addWidget(m_browser, 1);
  layout->addWidget(m_findBar);
  layout->addWidget(status);

  // Must run before the menu loop below, which reads every command's action from m_commands.
  BuildCommands();
  auto* menu = menuBar->addMenu(QStringLiteral("&Действия"));
  menu->setObjectName("actions");
  for (const ReportCommand command : kReportCommands) {
    // A separator before Save as, Open in browser, Recreate and Info splits the commands into the
    // same groups on the menu and on the toolbar.
    if (command == ReportCommand::SaveAs || command == ReportCommand::OpenInBrowser ||
        command == ReportCommand::Recreate || command == ReportCommand::Info) {
      menu->addSeparator();
      m_toolBar->addSeparator();
    }
    menu->addAction(m_commands.at(command));
    m_toolBar->addAction(m_commands.at(command));
  }
  menu->addSeparator();
  auto* find = menu->addAction(QStringLiteral("&Найти..."), this, &ReportViewerWindow::ShowFindBar);
  find->setObjectName("find");
  find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  find->setShortcutContext(Qt::WindowShortcut);
  addAction(find);
  auto* next = menu->addAction(QStringLiteral("Найти &далее"), this, &ReportViewerWindow::FindNext);
  next->setObjectName("findNext");
  next->setShortcut(QKeySequence(Qt::Key_F3));
  next->setShortcutContext(Qt::WindowShortcut);
  addAction(next);
  auto* view = menuBar->addMenu(QStringLiteral("&Вид"));
  const struct {
    const char* name;
    QString text;
    QList<QKeySequence> keys;
    int steps;
  } kZoom[] = {
      {"zoomIn", QStringLiteral("&Крупнее"), {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, 1},
      {"zoomOut", QStringLiteral("&Мельче"), {QKeySequence(QKeySequence::ZoomOut)}, -1},
      {"zoomReset", QStringLiteral("&Обычный размер"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, 0},
  };
  for (const auto& z : kZoom) {
    QAction* action = view->addAction(z.text);
    action->setObjectName(QString::fromUtf8(z.name));
    action->setShortcuts(z.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    const int steps = z.steps;
    // steps is captured by value, so each action zooms by its own amount; 0 means reset.
    connect(action, &QAction::triggered, this, [this, steps] { Zoom(steps); });
    addAction(action);
  }
  // The hints of the menu and the toolbar go to the status line.
  for (QAction* action : findChildren<QAction*>()) {
    connect(action, &QAction::hovered, status, [status, action] { status->showMessage(action->statusTip()); });
  }

  // Ctrl+Home and Ctrl+End go to the top and the end of the report whatever holds the keyboard.
  const auto scrollKey = [this](const QKeySequence& key, bool toEnd) {
    // A window-wide shortcut, so it fires even with the focus in the find field.
    auto* shortcut = new QShortcut(key, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, toEnd] {
      // Moving the cursor as well as the scroll bar makes the next search start from there.
      m_browser->moveCursor(toEnd ? QTextCursor::End : QTextCursor::Start);
      QScrollBar* bar = m_browser->verticalScrollBar();
      bar->setValue(toEnd ? bar->maximum() : bar->minimum());
    });
  };
  scrollKey(QKeySequence(Qt::CTRL | Qt::Key_Home), false);
  scrollKey(QKeySequence(Qt::CTRL | Qt::Key_End), true);

  ResizeWithinScreen(*this, QSize(1000, 760));
  m_browser->setFocus();
}

ReportViewerWindow::~ReportViewerWindow() { DeleteChildrenFirst(*this); }

void ReportViewerWindow::BuildCommands() {
  // The letters of the find commands, which follow in the same menu.
  std::set<QChar> taken{QChar(u'н'), QChar(u'д')};
  for (const ReportCommand command : kReportCommands) {
    // The menu shows the full caption with a mnemonic, the toolbar a short label, both the
    // logic's hint.
    auto* action = new QAction(WithMnemonic(ToQ(ReportCommandCaption(command)), taken), this);
    action->setIconText(ToolbarText(command));
    action->setObjectName(QStringLiteral("command%1").arg(static_cast<int>(command)));
    const QKeySequence key = CommandKey(command);
    const QString hint = ToQ(m_logic.Hint(command));
    action->setStatusTip(hint.trimmed());
    // The tooltip adds the key in the platform's notation, such as "... (Ctrl+P)".
    action->setToolTip(key.isEmpty() ? hint.trimmed()
                                     : hint.trimmed() + QStringLiteral(" (") +
                                           key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
    if (!key.isEmpty()) {
      action->setShortcut(key);
      action->setShortcutContext(Qt::WindowShortcut);
    }
    // A hidden command still gets its action, so m_commands holds every command.
    action->setVisible(m_logic.Shows(command));
    // Its checked state comes from the logic in UpdatePermanentCommand.
    if (command == ReportCommand::Permanent) action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    addAction(action);
    m_commands[command] = action;
  }
  UpdatePermanentCommand();
}

void ReportViewerWindow::BuildFindBar(QWidget* bar) {
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(6, 3, 6, 3);
  auto* label = new QLabel(QStringLiteral("&Найти:"));
  m_findText = new QLineEdit;
  m_findText->setObjectName("findText");
  label->setBuddy(m_findText);
  auto* next = new QPushButton(QStringLiteral("Д&алее"));
  next->setObjectName("findNextButton");
  next->setToolTip(QStringLiteral("Найти далее (F3)"));
  auto* close = new QPushButton(QStringLiteral("&Скрыть"));
  close->setObjectName("findClose");
  layout->addWidget(label);
  layout->addWidget(m_findText, 1);
  layout->addWidget(next);
  layout->addWidget(close);
  connect(m_findText, &QLineEdit::returnPressed, this, &ReportViewerWindow::FindNext);
  connect(next, &QPushButton::clicked, this, &ReportViewerWindow::FindNext);
  connect(close, &QPushButton::clicked, bar, &QWidget::hide);
  // Escape in the find bar hides the bar; elsewhere it closes the window.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), bar);
  // Fires only while the focus is inside the bar.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    m_findBar->hide();
    m_browser->setFocus();
  });
}

QAction* ReportViewerWindow::Command(ReportCommand command) const { return m_commands.at(command); }

// -3 steps gives 70 %.
int ReportViewerWindow::ZoomPercent() const { return 100 + m_zoomSteps * kZoomStepPercent; }

bool ReportViewerWindow::Load() {
  const std::optional<ReportDocument> document = m_logic.Load();
  if (!document) return false;
  m_html = QString::fromStdString(document->html);
  // A report opens at its top; loaded again (after its settings, say) it stays where it was.
  const int scroll = m_loaded ? m_browser->verticalScrollBar()->value() : 0;
  render::SetReportHtml(*m_browser->document(), m_html, m_logic.CurrentDocument());
  ApplyZoom();
  if (!m_loaded) m_browser->moveCursor(QTextCursor::Start);
  m_browser->verticalScrollBar()->setValue(scroll);
  m_loaded = true;
  return true;
}

void ReportViewerWindow::ApplyZoom() {
  // At zero steps the document stays as SetReportHtml laid it out; otherwise it is scaled once
  // from the fresh layout.
  if (m_zoomSteps != 0) ScaleDocument(*m_browser->document(), ZoomPercent() / 100.0);
}

void ReportViewerWindow::Zoom(int steps) {
  // 0 resets whatever the current zoom is; other steps are clamped, so +1 at 10 steps stays at 10
  // and returns early.
  const int wanted = steps == 0 ? 0 : std::clamp(m_zoomSteps + steps, kMinZoomSteps, kMaxZoomSteps);
  if (wanted == m_zoomSteps) return;
  m_zoomSteps = wanted;
  // Laid out again from the text, so steps never add up rounding.
  const int scroll = m_browser->verticalScrollBar()->value();
  render::SetReportHtml(*m_browser->document(), m_html, m_logic.CurrentDocument());
  ApplyZoom();
  m_browser->verticalScrollBar()->setValue(scroll);
}

void ReportViewerWindow::Run(ReportCommand command) {
  switch (command) {
    case ReportCommand::Print: Print(); break;
    case ReportCommand::PageSetup: PageSetup(); break;
    case ReportCommand::Preview: Preview(); break;
    case ReportCommand::ExportPdf: ExportPdf(); break;
    case ReportCommand::SaveAs: m_logic.SaveAs(); break;
    case ReportCommand::CopyToClipboard: m_logic.CopyToClipboard(); break;
    case ReportCommand::Email:
      // Email and TogglePermanent reload the document only when the logic returns true.
      if (m_logic.Email()) Load();
      break;
    case ReportCommand::OpenInBrowser: m_logic.OpenInBrowser(); break;
    case ReportCommand::WordExport:
      m_logic.ExportToWord();
      // The hand-off may have made the permanent copy, which is then the document shown.
      UpdatePermanentCommand();
      break;
    // Recreate and Settings close the window with that result for the caller; RunDatasetReport
    // reopens the settings on Settings.
    case ReportCommand::Recreate: CloseWith(ReportResult::Recreate); break;
    case ReportCommand::Permanent:
      if (m_logic.TogglePermanent()) Load();
      UpdatePermanentCommand();
      break;
    case ReportCommand::Info: ShowInformation(); break;
    case ReportCommand::Settings: CloseWith(ReportResult::Settings); break;
  }
}

void ReportViewerWindow::UpdatePermanentCommand() {
  QAction* action = m_commands.at(ReportCommand::Permanent);
  const QString hint = ToQ(m_logic.Hint(ReportCommand::Permanent)).trimmed();
  action->setChecked(m_logic.HasPermanentCopy());
  action->setToolTip(hint);
  action->setStatusTip(hint);
}

void ReportViewerWindow::CloseWith(ReportResult result) {
  m_result = result;
  // accept ends exec; Result then gives m_result.
  accept();
}

std::unique_ptr<QPrinter> ReportViewerWindow::MakePrinter() const {
  // The layout is set before preparePrinter, so the hook sees the session's page.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setPageLayout(RunPageLayout());
  printer->setDocName(windowTitle());
  preparePrinter(*printer);
  return printer;
}

bool ReportViewerWindow::PrintOn(QPrinter& printer) {
  // The logic is told before printing; the print counts as done only when job.Print returns a
  // positive number.
  m_logic.PrintStarted();
  // A document of its own for the paper: the screen's zoom stays on the screen.
  render::ReportPrintJob job(m_html, m_logic.CurrentDocument());
  return job.Print(printer) > 0;
}

void ReportViewerWindow::Print() {
  const std::unique_ptr<QPrinter> printer = MakePrinter();
  if (!askPrint(*printer, this)) return;
  PrintOn(*printer);
}

bool ReportViewerWindow::PrintWithoutWindow() {
  const std::unique_ptr<QPrinter> printer = MakePrinter();
  // In PrintDialog mode the dialog is asked first, parented to the parent widget because the
  // viewer itself is not shown; other modes print at once.
  if (m_logic.Task().mode == ReportMode::PrintDialog && !askPrint(*printer, parentWidget())) return false;
  return PrintOn(*printer);
}

void ReportViewerWindow::PageSetup() {
  const std::unique_ptr<QPrinter> printer = MakePrinter();
  // On Cancel the session's page stays as it was.
  if (askPageSetup(*printer, this)) KeepRunPageLayout(printer->pageLayout());
}

void ReportViewerWindow::Preview() {
  const std::unique_ptr<QPrinter> printer = MakePrinter();
  QPrintPreviewDialog preview(printer.get(), this);
  preview.setObjectName("preview");
  preview.setWindowTitle(QStringLiteral("Предварительный просмотр - ") + windowTitle());
  // Each paint request builds a fresh job from m_html, so the preview follows the page setup and
  // not the screen's zoom.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    render::ReportPrintJob job(m_html, m_logic.CurrentDocument());
    job.Print(*p);
  });
  preview.exec();
}

void ReportViewerWindow::ExportPdf() {
  // The logic supplies the path; the callback writes the PDF and reports its size in bytes and any
  // error.
  m_logic.ExportPdf([this](const std::string& path, std::uint64_t& bytes, std::string& error) {
    render::PdfFacts facts;
    const bool written = render::WriteReportPdf(m_html, m_logic.CurrentDocument(), path, {}, facts, error);
    bytes = facts.bytes;
    return written;
  });
}

void ReportViewerWindow::ShowInformation() {
  TextWindow window(ToQ(ReportCommandCaption(ReportCommand::Info)), m_logic.InfoText(), this);
  window.setObjectName("information");
  window.exec();
}

void ReportViewerWindow::ShowFindBar() {
  m_findBar->show();
  m_findText->setFocus();
  m_findText->selectAll();
}

void ReportViewerWindow::FindNext() {
  const QString text = m_findText->text();
  if (text.isEmpty()) {
    ShowFindBar();
    return;
  }
  // Searches forward from the cursor; on a miss it tries once more from the top.
  if (m_browser->find(text)) return;
  // From the top once more; the text not found anywhere leaves the selection as it was.
  const QTextCursor before = m_browser->textCursor();
  m_browser->moveCursor(QTextCursor::Start);
  if (!m_browser->find(text)) {
    m_browser->setTextCursor(before);
    QApplication::beep();
  }
}

void ReportViewerWindow::OpenLink(const QUrl& link) {
  // A link to a fragment of this document only scrolls; any other is resolved against the
  // document's base URL.
  if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
    m_browser->scrollToAnchor(link.fragment());
    return;
  }
  const QUrl target = m_browser->document()->baseUrl().resolved(link);
  // Local files go to the shell-open service and everything else to QDesktopServices.
  if (target.isLocalFile()) {
    platform::Current<platform::IShellOpen>().Open(target.toLocalFile().toStdString());
  } else {
    QDesktopServices::openUrl(target);
  }
}

ReportResult QtReportWindow::Show(const TReportTask& task) {
  ReportViewerWindow window(task, QApplication::activeWindow());
  // A report that fails to load shows nothing and reports Closed.
  if (!window.Load()) return ReportResult::Closed;
  // Any mode other than Show prints without a window and returns Closed whether or not printing
  // went ahead.
  if (task.mode != ReportMode::Show) {
    window.PrintWithoutWindow();
    return ReportResult::Closed;
  }
  window.exec();
  return window.Result();
}

}  // namespace mv::ui
