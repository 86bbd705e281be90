#pragma once
// The report viewer window: the document in a QTextBrowser, every command in the "Действия"
// menu and on the toolbar, each forwarded to the viewer's logic (ReportViewer). The window
// itself only draws, prints through the toolkit's dialogs and keeps the page settings of the
// run.
//
// The document is read by the logic (its declared charset, the style comment markers taken
// out) and laid out by render/'s report printer, so screen, paper and PDF agree and the
// pictures are found beside the document wherever it lies.

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <memory>

#include "reports/report_task.h"
#include "reports/report_viewer.h"

class QAction;
class QLineEdit;
class QPrinter;
class QTextBrowser;
class QToolBar;
class QUrl;
class QWidget;

namespace mv::ui {

class ReportViewerWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ReportViewerWindow(const TReportTask& task, QWidget* parent = nullptr);
  ~ReportViewerWindow() override;

  // Reads the current document into the browser. False (after the logic's error window) when
  // it cannot be read.
  bool Load();
  // The print modes: prints at once (mode 2) or after the print dialog (mode 1), never
  // showing the window. True when printed.
  bool PrintWithoutWindow();
  // What the window gives back once closed.
  ReportResult Result() const { return m_result; }

  ReportViewer& Logic() { return m_logic; }
  QTextBrowser* Browser() const { return m_browser; }
  QAction* Command(ReportCommand command) const;
  // The zoom of the screen in per cent (printing is always at 100).
  int ZoomPercent() const;

  // The toolkit's dialogs, replaceable so the tests can answer them. askPrint and
  // askPageSetup show the dialog on the printer and tell whether it was accepted;
  // preparePrinter sees every printer before it is used (after the run's page settings are
  // put on it).
  static std::function<bool(QPrinter& printer, QWidget* parent)> askPrint;
  static std::function<bool(QPrinter& printer, QWidget* parent)> askPageSetup;
  static std::function<void(QPrinter& printer)> preparePrinter;

 private:
  void BuildCommands();
  void BuildFindBar(QWidget* bar);
  void Run(ReportCommand command);
  void Print();
  void PageSetup();
  void Preview();
  void ExportPdf();
  void ShowInformation();
  void CloseWith(ReportResult result);
  void UpdatePermanentCommand();
  void ShowFindBar();
  void FindNext();
  void Zoom(int steps);  // 0: back to 100 %
  void ApplyZoom();
  void OpenLink(const QUrl& link);
  // A printer with the run's page settings; false when the print was not made.
  std::unique_ptr<QPrinter> MakePrinter() const;
  bool PrintOn(QPrinter& printer);

  ReportViewer m_logic;
  QString m_html;  // the document as shown and printed (decoded, markers out)
  ReportResult m_result = ReportResult::Closed;
  bool m_loaded = false;  // the document was shown once
  QTextBrowser* m_browser = nullptr;
  QWidget* m_findBar = nullptr;
  QLineEdit* m_findText = nullptr;
  QToolBar* m_toolBar = nullptr;
  std::map<ReportCommand, QAction*> m_commands;
  int m_zoomSteps = 0;
};

// The viewer the windows install for ShowReport: a modal window in mode 0, printing only in
// the print modes.
class QtReportWindow final : public IReportWindow {
 public:
  ReportResult Show(const TReportTask& task) override;
};

}  // namespace mv::ui
