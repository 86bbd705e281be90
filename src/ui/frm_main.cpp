/*
 * The program's main window: a tab widget whose first page lists the open datasets and whose
 * further pages each hold one open dataset's window (SPC or MSA), with the File, Tools and Help
 * menus and a status bar. It serves as the view of the shell object m_shell, which holds the open
 * list; the commands go through the shell, and Refresh matches the slot-keyed map m_windows to
 * that list, keeping the window of each dataset still open. An idle timer opens files queued by
 * other instances and renews the modified marks. Settings work only after SetSettingsSources
 * supplies all four sources, and closing asks the shell to end the run, which may refuse.
 */
#include "ui/frm_main.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProxyStyle>
#include <QShortcut>
#include <QUrl>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dataset_outline.h"
#include "app/dataset_history.h"
#include "app/history_lists.h"
#include "app/help_topics.h"
#include "app/msa_entry_logic.h"
#include "core/messages.h"
#include "spc/smp_import.h"
#include "ui/analysis_settings.h"
#include "ui/dataset_history_window.h"
#include "ui/dataset_msa_window.h"
#include "ui/msa_study_editor.h"
#include "ui/dataset_window.h"
#include "ui/reference_book.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "ui/mef_import_dialog.h"
#include "ui/quality_calculator_dialog.h"
#include "ui/settings_window.h"
#include "ui/smp_import_dialog.h"
#include "ui/help_key.h"
#include "ui/window_commands.h"

namespace mv::ui {
namespace {

const QString kProgramName = QStringLiteral("Morvalen");
// MV_VERSION is a macro the build must define; the text shows in the About box.
const QString kVersion = QStringLiteral(MV_VERSION);
const QString kReady = QStringLiteral("Готово");  // "Ready"

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  m_shell.SetView(this);
  // The windows work with this window's session while it exists.
  UseSession(&m_shell.Session());
  // The menus come first: BuildMenus creates m_settingsCommand, which SetSettingsSources
  // dereferences.
  BuildMenus();

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("tabPages"));
  m_pages->setDocumentMode(true);
  m_pages->setTabsClosable(true);
  // The list page is added as tab 0 before any dataset page, so throughout this file dataset i of
  // the open list sits on tab i + 1.
  BuildListPage();
  // Tab 0 leaves the open list's current dataset as it is; tab n makes dataset n − 1 current.
  // m_shownCurrent is recorded so that Refresh can tell later whether another dataset has become
  // current.
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
    if (page > 0) m_shell.Datasets().SetCurrent(page - 1);
    m_shownCurrent = m_shell.Datasets().CurrentIndex();
    ShowCurrent();
  });
  connect(m_pages, &QTabWidget::tabCloseRequested, this, [this](int page) {
    // Tab `page` holds open-list entry page − 1; the shell closes by slot, so the entry's slot is
    // passed on.
    if (const OpenDataset* entry = m_shell.Datasets().Entry(page - 1)) m_shell.CloseDataset(entry->slot);
  });
  setCentralWidget(m_pages);

  // Permanent labels rather than showMessage(): menu hints replace a message for good, while
  // a label comes back as soon as the hint is gone.
  m_status = new QLabel(kReady, this);
  m_status->setObjectName(QStringLiteral("lblStatus"));
  statusBar()->addWidget(m_status, 1);
  m_contents = new QLabel(this);
  m_contents->setObjectName(QStringLiteral("lblContents"));
  statusBar()->addPermanentWidget(m_contents);

  // Files handed over by other instances wait in the shell's queue until it is idle.
  m_idle = new QTimer(this);
  m_idle->setObjectName(QStringLiteral("tmrIdle"));
  // The same tick puts the modified mark on a dataset's page and tab as soon as anything changed
  // it, a chart's deactivated sample too.
  connect(m_idle, &QTimer::timeout, this, [this] {
    m_shell.OpenQueued();
    // The marks are renewed after the queued files open, so a tick shows its own openings' state
    // too.
    ShowChangedMarks();
  });
  m_idle->start(kIdleIntervalMs);

  setAcceptDrops(true);
  // Fills the list page and creates the dataset pages from whatever the shell already holds.
  Refresh();
  ResizeWithinScreen(*this, QSize(1000, 650));
}

TfrmMain::~TfrmMain() {
  // The windows leave the shell's list of values in edit before the shell goes.
  for (auto& [slot, entry] : m_windows) {
    entry.Detach();
    delete entry.Page();
  }
  m_windows.clear();
  m_shell.SetView(nullptr);
  // The session is released only when it is still this window's own; otherwise the session now in
  // use is left alone.
  if (&Session() == &m_shell.Session()) UseSession(nullptr);
}

namespace {

// Alt pressed and released alone hands the keyboard to the menu bar (its first menu marked,
// the letters of the mnemonics and the arrows then work), whatever the style's own habit.
class MenuKeysStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    // Both hints are forced to 1 (on) for the menu bar; every other hint goes to the base style.
    if (hint == SH_MenuBar_AltKeyNavigation || hint == SH_UnderlineShortcut) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

}  // namespace

// Every menu and command has its mnemonic (unique within its menu); F10 opens the first menu.
void TfrmMain::BuildMenus() {
  auto* menuKeys = new MenuKeysStyle;
  // Parented to the menu bar so that it is deleted with it; QWidget::setStyle does not take
  // ownership of the style.
  menuKeys->setParent(menuBar());
  menuBar()->setStyle(menuKeys);
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  f10->setObjectName(QStringLiteral("keyMenu"));
  connect(f10, &QShortcut::activated, this, [this] {
    // F10 activates the first menu; with no menus the key does nothing.
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().first());
  });

  QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
  file->setObjectName(QStringLiteral("mnuFile"));
  // The platform's keys for the standard commands, with the common one where it has none
  // (several key schemes leave "Save as" without a key).
  const auto keys = [](QKeySequence::StandardKey standard, const QKeySequence& usual) {
    // For example, where the platform has no Save As binding the list is just Ctrl+Shift+S; where
    // it has bindings, they are used and `usual` is ignored.
    QList<QKeySequence> list = QKeySequence::keyBindings(standard);
    if (list.isEmpty()) list << usual;
    return list;
  };
  const struct {
    const char* name;
    QString text;
    QList<QKeySequence> keys;
    std::function<void()> run;  // nullptr: not available yet
    // Such commands go into m_datasetCommands, which ShowCurrent enables only while a dataset's
    // page is in front.
    bool needsDataset;
    bool separatorAfter;
  } kCommands[] = {
      {"actNew", QStringLiteral("&Создать набор данных SPC"), keys(QKeySequence::New, Qt::CTRL | Qt::Key_N),
       [this] { m_shell.NewDataset(DatasetKind::Spc); }, false, false},
      {"actNewMsa", QStringLiteral("Создать набор &данных MSA"), {}, [this] { m_shell.NewDataset(DatasetKind::Msa); },
       false, false},
      {"actOpen", QStringLiteral("&Открыть..."), keys(QKeySequence::Open, Qt::CTRL | Qt::Key_O),
       [this] { m_shell.OpenWithDialog(); }, false, false},
      {"actHistory", QStringLiteral("Ис&тория наборов данных..."), {Qt::CTRL | Qt::Key_H}, [this] { OpenFromHistory(); }, false, true},
      {"actSave", QStringLiteral("Со&хранить"), keys(QKeySequence::Save, Qt::CTRL | Qt::Key_S),
       [this] { SaveCurrent(false); }, true, false},
      {"actSaveAs", QStringLiteral("Сохранить &как..."), keys(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S),
       [this] { SaveCurrent(true); }, true, false},
      {"actClose", QStringLiteral("&Закрыть"), keys(QKeySequence::Close, Qt::CTRL | Qt::Key_W),
       [this] { CurrentSlotCommand([this](int slot) { m_shell.CloseDataset(slot); }); }, true, true},
      {"actImport", QStringLiteral("&Импорт файла..."), {}, [this] { ImportFile(); }, false, false},
      {"actExport", QStringLiteral("&Экспорт в файл..."), {}, [this] { m_shell.ExportCurrent(); }, true, true},
      {"actPassword", QStringLiteral("&Пароль набора данных..."), {},
       [this] {
         TDatasetBasic* ds = m_shell.Datasets().Current();
         // The protection settings of a protected dataset open only with its password.
         if (ds && (ds->passwordHash == 0 || ds->unlocked ||
                    mv::Shell::AskPassword(*ds, "настройкам защиты набора"))) {
           mv::Shell::SetPassword(*ds);
         }
         // Runs whether or not the password was accepted or set, so the list and the page renew
         // either way.
         Refresh();
       },
       true, true},
  };
  for (const auto& command : kCommands) {
    QAction* action = file->addAction(command.text);
    action->setObjectName(QLatin1String(command.name));
    action->setShortcuts(command.keys);
    // A command without `run` stays disabled for good: it never joins m_datasetCommands, so
    // ShowCurrent cannot enable it.
    if (!command.run) {
      action->setEnabled(false);
    } else {
      connect(action, &QAction::triggered, this, command.run);
      if (command.needsDataset) m_datasetCommands.push_back(action);
    }
    if (command.separatorAfter) file->addSeparator();
  }
  QAction* exit = file->addAction(QStringLiteral("В&ыход"));  // "Exit"
  exit->setObjectName(QStringLiteral("actExit"));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Exit goes through close() and so through closeEvent, where the shell may refuse to end the
  // run.
  connect(exit, &QAction::triggered, this, &QWidget::close);

  QMenu* tools = menuBar()->addMenu(QStringLiteral("С&ервис"));
  tools->setObjectName(QStringLiteral("mnuTools"));
  QAction* calculator = tools->addAction(QStringLiteral("&Калькулятор качества"));
  calculator->setObjectName(QStringLiteral("actQualityCalculator"));
  connect(calculator, &QAction::triggered, this,
          [this] { QualityCalculatorDialog::Open(m_shell.Session().Calculator(), this); });
  tools->addSeparator();
  m_settingsCommand = tools->addAction(QStringLiteral("&Настройки..."));
  m_settingsCommand->setObjectName(QStringLiteral("actSettings"));
  // Disabled until SetSettingsSources supplies all four sources.
  m_settingsCommand->setEnabled(false);
  connect(m_settingsCommand, &QAction::triggered, this, [this] { OpenSettings(); });

  QMenu* help = menuBar()->addMenu(QStringLiteral("Сп&равка"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  // The manual's contents; F1 itself works in every window (help_key.h) and opens its page.
  QAction* guide = help->addAction(QStringLiteral("&Руководство пользователя"));
  guide->setObjectName(QStringLiteral("actHelp"));
  guide->setShortcut(QKeySequence(Qt::Key_F1));
  guide->setShortcutContext(Qt::WidgetShortcut);  // shown in the menu; the key is the handler's
  connect(guide, &QAction::triggered, this, [this] { ShowHelpPage(kHelpIndexPage, this); });
  QAction* about = help->addAction(QStringLiteral("&О программе..."));
  about->setObjectName(QStringLiteral("actAbout"));
  connect(about, &QAction::triggered, this, &TfrmMain::ShowAbout);
}

void TfrmMain::BuildListPage() {
  auto* page = new QWidget(m_pages);
  page->setObjectName(QStringLiteral("pgDatasetList"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 10, 12, 10);
  m_list = new QTableWidget(0, 4, page);
  m_list->setObjectName(QStringLiteral("tblDatasets"));
  m_list->setHorizontalHeaderLabels({QStringLiteral(" #"), QStringLiteral(" Статус"), QStringLiteral(" Окно"),
                                     QStringLiteral(" Имя файла")});
  m_list->verticalHeader()->hide();
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setAlternatingRowColors(true);
  // Columns 0–2 fit their contents; the file name column takes the remaining width.
  for (int c = 0; c < 3; ++c) m_list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  m_list->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  // A row opens its dataset's page (double click or Enter).
  connect(m_list, &QTableWidget::cellActivated, this, [this](int row, int) { m_pages->setCurrentIndex(row + 1); });
  layout->addWidget(m_list);
  m_emptyHint = new QLabel(QStringLiteral("Откройте файл данных: Файл → Открыть... (Ctrl+O)"), page);
  m_emptyHint->setObjectName(QStringLiteral("lblEmptyHint"));
  // Greyed as a hint; ShowCurrent shows it only while no dataset is open.
  m_emptyHint->setEnabled(false);
  layout->addWidget(m_emptyHint);
  m_pages->addTab(page, QStringLiteral("Наборы данных"));
  // The list page stays: no close button on its tab.
  m_pages->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
  // Both sides are cleared because the side of the close button depends on the style.
  m_pages->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
}

void TfrmMain::SetSettingsSources(SettingsSources sources) {
  m_settings = std::move(sources);
  // Enabled only when config, sounds, gages and profiles are all set; `options` is not checked.
  m_settingsCommand->setEnabled(m_settings.config && m_settings.sounds && m_settings.gages && m_settings.profiles);
}

bool TfrmMain::OpenSettings(int page) {
  // Refused while disabled, so the four sources are dereferenced below only when all are set.
  if (!m_settingsCommand->isEnabled()) return false;
  SettingsWindow window(*m_settings.config, *m_settings.sounds, *m_settings.gages, *m_settings.profiles,
                        m_settings.options, this);
  window.ShowPage(page);
  if (window.exec() != QDialog::Accepted) return false;
  // What the shell took from the configuration at the start.
  m_shell.dataFolder = m_settings.config->Folder(ConfigFile::kDataFolder);
  // Read by closeEvent, which passes it to the shell's EndRun.
  autoSaveAtEnd = m_settings.config->autoSaveDatasets;
  return true;
}

void TfrmMain::OpenFiles(const std::vector<std::string>& fileNames) {
  // Each file is opened in the order given and marked as coming from the command line.
  for (const std::string& fileName : fileNames) m_shell.OpenDatasetFile(fileName, kFromCommandLine);
}

void TfrmMain::OpenFromHistory() {
  DatasetHistory* history = m_shell.history;
  // Without a history list the command does nothing.
  if (!history) return;
  const std::optional<int> chosen = ShowDatasetHistory(*history, this);
  // A choice whose history entry no longer exists (At gives null) opens nothing.
  if (chosen && history->At(*chosen)) m_shell.OpenDatasetFile(history->At(*chosen)->Location(), kFromHistory);
}

void TfrmMain::CurrentSlotCommand(const std::function<void(int slot)>& command) {
  // The current open-list entry; when there is none, the command is not run.
  const OpenDataset* entry = m_shell.Datasets().Entry(m_shell.Datasets().CurrentIndex());
  if (entry) command(entry->slot);
}

// An empty text brings back the ready text.
void TfrmMain::StatusChanged(const std::string& text) { m_status->setText(text.empty() ? kReady : Q(text)); }

void TfrmMain::DatasetsChanged() { Refresh(); }

void TfrmMain::BringToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();  // the window manager may refuse; the file opens anyway
}

void TfrmMain::MarkTitle(const std::string& suffix) {
  m_titleSuffix = suffix;
  ShowCurrent();
}

// Deferred to the event loop so the caller returns before closeEvent runs; closeEvent may still
// refuse.
void TfrmMain::EndRun() { QTimer::singleShot(0, this, &QWidget::close); }

// Any application-modal dialog counts, not just one of this window's own.
bool TfrmMain::ModalWindowUp() const { return QApplication::activeModalWidget() != nullptr; }

ImportOptions TfrmMain::LoadImportOptions() const {
  // Without a configuration the options live only in memory for this run.
  if (!m_settings.config) return m_importOptions;
  return DecodeImportOptions(m_settings.config->Area(OwnedArea::kTextImportOptions));
}

void TfrmMain::StoreImportOptions(const ImportOptions& options) {
  m_importOptions = options;
  // Kept in memory and, when there is a configuration, also written to its area.
  if (m_settings.config) m_settings.config->SetArea(OwnedArea::kTextImportOptions, EncodeImportOptions(options));
}

std::vector<std::string>& TfrmMain::ImportHistory() {
  // Returns a reference that callers change in place: the configuration's file-name history, or
  // without a configuration the window's own list.
  return m_settings.config ? History(*m_settings.config, HistoryList::FileName) : m_importHistory;
}

void TfrmMain::RefreshCurrentWindow() {
  const OpenDataset* entry = m_shell.Datasets().Entry(m_shell.Datasets().CurrentIndex());
  // Only an SPC page has a window to refresh here; the derived-data signal goes out for any
  // current entry, MSA ones included.
  if (TfrmDatasetSPC* window = entry ? DatasetWindow(entry->slot) : nullptr) window->Refresh();
  // Its charts and histograms rebuild with the new data.
  if (entry) Q_EMIT DatasetDerivedDataChanged(entry->slot);
  Refresh();
}

ImportWindowLogic::Placement TfrmMain::PlaceImport(ImportPlan& plan) {
  // A built dataset is handed to the shell as a new open dataset; the second field is true only
  // when it was placed and either saved or no save was asked. E.g. placed with saveAtOnce but the
  // save failed gives {true, false}.
  if (plan.built) {
    const bool saveAtOnce = plan.saveAtOnce;
    bool saved = false;
    const bool placed = m_shell.PlaceImported(std::move(plan.built), saveAtOnce, &saved);
    return {placed, placed && (saved || !saveAtOnce)};
  }
  // Without a built dataset the import went into the current dataset, so its window and the pages
  // renew.
  RefreshCurrentWindow();
  return {};
}

bool TfrmMain::ImportExchangeFile(const ImportOptions& options) {
  ShellImportAccess access(m_shell, m_settings.config);
  // Without a configuration the dialog gets an empty temporary folder.
  const std::string temp = m_settings.config ? m_settings.config->Folder(ConfigFile::kTempFolder) : std::string();
  ImportDialog dialog(options, access, temp, this);
  dialog.SetPlacer([this](ImportPlan& plan) { return PlaceImport(plan); });
  if (dialog.exec() != QDialog::Accepted) return false;
  // The file name and the two options are kept for the next import.
  StoreImportOptions(dialog.Logic().Options());
  return true;
}

void TfrmMain::ImportFile() {
  ImportOptionsDialog window(LoadImportOptions(), ImportHistory(), this);
  if (window.exec() != QDialog::Accepted) return;
  const ImportOptions options = window.Result();
  // The file name enters the history before the import runs, so it is remembered even when the
  // import is then refused.
  RememberValue(ImportHistory(), options.fileName);
  StoreImportOptions(options);
  // SMP files go straight into the current SPC dataset; every other file type goes through the
  // exchange import dialog.
  if (options.fileType == ImportFileType::Smp) {
    TDatasetSPC* ds = m_shell.Datasets().CurrentSpc();
    // When SmpImportRefusal gives a reason, it is shown and nothing is imported; only otherwise is
    // `ds` used.
    if (const std::optional<std::string> refusal = SmpImportRefusal(ds)) {
      ShowWarning(*refusal);
      return;
    }
    // The window renews only when the import reports success.
    if (ImportSmpFile(*ds, options.fileName, SmpImportWindowHooks(this))) RefreshCurrentWindow();
    return;
  }
  ImportExchangeFile(options);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  const std::optional<std::vector<std::string>> files = m_shell.EndRun(autoSaveAtEnd);
  // No file list means the shell refused to end the run: the close is ignored, and the window and
  // its idle timer keep running.
  if (!files) {
    event->ignore();
    return;
  }
  // Stopped so that no queued opening or mark refresh runs after the run has ended.
  m_idle->stop();
  if (onRunEnding) onRunEnding(*files);
  event->accept();
}

namespace {

// The local files among dropped URLs.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    // URLs that are not local files are skipped.
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  }
  return files;
}

}  // namespace

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is accepted only when it carries at least one local file.
  if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = DroppedFiles(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  // Opened from the event loop: the drag source is not kept waiting for messages or questions.
  QTimer::singleShot(0, this, [this, files] {
    // `files` is captured by value because the event and its data are gone by the time this runs.
    for (const std::string& file : files) m_shell.OpenDatasetFile(file, kFromDialog);
  });
}

TfrmDatasetSPC* TfrmMain::DatasetWindow(int slot) const {
  const auto found = m_windows.find(slot);
  // Null for an unknown slot and for an MSA page, whose entry has no SPC window.
  return found == m_windows.end() ? nullptr : found->second.window;
}

QWidget* TfrmMain::WindowEntry::Page() const {
  // An entry holds either an SPC window or an MSA window; Page returns whichever is set.
  return window ? static_cast<QWidget*>(window) : static_cast<QWidget*>(msaWindow);
}

void TfrmMain::WindowEntry::Detach() {
  if (window) window->Detach();
  if (msaWindow) msaWindow->Detach();
}

void TfrmMain::WindowEntry::RefreshState() {
  if (window) window->RefreshState();
  if (msaWindow) msaWindow->Refresh();
}

TfrmMain::WindowEntry TfrmMain::MakePage(int index) {
  OpenDatasetList& list = m_shell.Datasets();
  WindowEntry entry;
  // The dataset the page was made for; Refresh reuses the page only while the slot still holds
  // this same dataset.
  entry.dataset = list.At(index);
  if (TDatasetMSA* msa = list.Msa(index)) {
    entry.msaWindow = new TfrmDatasetMSA(*msa, m_pages);
    // The reference books are browsed and edited from the page; a change to a book counts as a
    // change to the dataset from the moment it was made.
    entry.msaWindow->openBook = [this, msa, window = entry.msaWindow](int listNo) {
      msa::UniRef none;
      ShowReferenceBook(msa::DatasetBookContext(*msa, listNo), none, true, window, m_settings.config);
    };
    entry.msaWindow->datasetName = [this, msa] {
      OpenDatasetList& open = m_shell.Datasets();
      // Searched for on each call, because the dataset's index in the open list changes as others
      // open and close.
      for (int i = 0; i < open.Count(); ++i) {
        if (open.Msa(i) == msa) return DatasetTabText(open.DisplayName(i));
      }
      // Empty once the dataset is no longer open.
      return std::string();
    };
    entry.msaWindow->Refresh();
    connect(entry.msaWindow, &TfrmDatasetMSA::DatasetChanged, this, [this] { Refresh(); });
  } else {
    entry.window = MakeDatasetWindow(index);
  }
  return entry;
}

TfrmDatasetSPC* TfrmMain::MakeDatasetWindow(int index) {
  OpenDatasetList& list = m_shell.Datasets();
  const int slot = list.Entry(index)->slot;
  EditContext context;
  context.slot = slot;
  context.config = m_settings.config;
  context.profiles = m_settings.profiles;
  context.gages = m_settings.gages;
  context.pending = &m_shell.Edits();
  // Owned by the open-list entry, so the import settings last as long as the dataset stays open.
  context.fileImport = list.Entry(index)->fileImport.get();
  // The window is looked up by slot at call time rather than captured; its typed name and comment
  // are taken over before the shell saves.
  context.saveDataset = [this, slot] {
    if (TfrmDatasetSPC* window = DatasetWindow(slot)) window->TakeFields();
    return m_shell.SaveDataset(slot, false);
  };
  TfrmDatasetSPC::Options options;
  options.debugMode = m_shell.debugMode;
  // The filter histories are shared by every dataset window.
  options.filterNames = filterNameHistory;
  options.filterValues = filterValueHistory;
  auto* window = new TfrmDatasetSPC(*list.Spc(index), std::move(context), options, m_pages);
  connect(window, &TfrmDatasetSPC::DatasetChanged, this, [this] { Refresh(); });
  connect(window, &TfrmDatasetSPC::DerivedDataChanged, this, [this, slot] { Q_EMIT DatasetDerivedDataChanged(slot); });
  return window;
}

void TfrmMain::SaveCurrent(bool askName) {
  CurrentSlotCommand([this, askName](int slot) {
    TfrmDatasetSPC* window = DatasetWindow(slot);
    // A plain save goes through the window's own Save; Save As asks the shell for a name, then
    // marks the window saved.
    if (window && !askName) {
      window->Save();
      return;
    }
    if (window) window->TakeFields();
    // The window is fetched again after SaveDataset, so a window that went during the save is not
    // touched.
    if (m_shell.SaveDataset(slot, askName) && (window = DatasetWindow(slot))) {
      window->Logic().Saved();
      window->RefreshState();
    }
  });
}

void TfrmMain::Refresh() {
  OpenDatasetList& list = m_shell.Datasets();
  {
    // Re-ordering the pages moves the tab widget's current page; the list's current one counts.
    const bool listInFront = m_pages->currentIndex() == 0;
    // Signals are blocked so that removing and adding tabs does not run the currentChanged
    // handler, which would change the open list's current dataset.
    const QSignalBlocker blocker(m_pages);
    // A dataset keeps its window while it is open; the windows of closed ones go.
    std::map<int, WindowEntry> windows;
    for (int i = 0; i < list.Count(); ++i) {
      const int slot = list.Entry(i)->slot;
      auto found = m_windows.find(slot);
      // A slot now holding a different dataset gets a new page. E.g. slots 1 and 2 open and slot 1
      // closed: slot 2's entry moves to the new map, and slot 1's entry, left in m_windows, is
      // detached and deleted below.
      if (found != m_windows.end() && found->second.dataset == list.At(i)) {
        windows[slot] = found->second;
        m_windows.erase(found);
      } else {
        windows[slot] = MakePage(i);
      }
    }
    for (auto& [slot, entry] : m_windows) {
      entry.Detach();
      entry.Page()->hide();
      // Hidden at once, deleted later from the event loop.
      entry.Page()->deleteLater();
    }
    m_windows = std::move(windows);
    // The pages are put in again only when the datasets or their order changed: a page that
    // stays keeps the focus it has.
    bool samePages = m_pages->count() == list.Count() + 1;
    for (int i = 0; samePages && i < list.Count(); ++i) {
      samePages = m_pages->widget(i + 1) == m_windows[list.Entry(i)->slot].Page();
    }
    if (!samePages) {
      while (m_pages->count() > 1) m_pages->removeTab(1);
      for (int i = 0; i < list.Count(); ++i) m_pages->addTab(m_windows[list.Entry(i)->slot].Page(), QString());
    }
    m_list->setRowCount(list.Count());
    for (int i = 0; i < list.Count(); ++i) {
      const std::string name = list.DisplayName(i);
      m_windows[list.Entry(i)->slot].RefreshState();
      // The tab gets " *" while the dataset has unsaved changes.
      m_pages->setTabText(i + 1, Q(DatasetTabText(name)) + (list.At(i)->IsChanged() ? QStringLiteral(" *") : QString()));
      m_pages->setTabToolTip(i + 1, Q(name));
      // Reset on each pass, so a tab now showing a non-example dataset loses the example colour.
      m_pages->tabBar()->setTabTextColor(i + 1, QColor());
      const QString cells[] = {QString::number(list.Entry(i)->slot), Q(list.StatusText(i)),
                               Q(DatasetTabText(name)), Q(name)};
      for (int c = 0; c < 4; ++c) m_list->setItem(i, c, new QTableWidgetItem(cells[c]));
      if (list.At(i)->IsExample()) {
        m_pages->tabBar()->setTabTextColor(i + 1, ExampleColour());
        m_list->item(i, 2)->setForeground(ExampleColour());
        if (const TDatasetSPC* spc = list.Spc(i)) m_list->item(i, 2)->setToolTip(Q(DatasetTypeText(*spc)));
      }
    }
    // The list page stays in front unless another dataset became current or one came or went.
    const bool keepList = listInFront && list.CurrentIndex() == m_shownCurrent &&
                          list.Count() == m_shownCount;
    m_pages->setCurrentIndex(keepList ? 0 : list.CurrentIndex() + 1);
    m_shownCurrent = list.CurrentIndex();
    m_shownCount = list.Count();
  }
  ShowCurrent();
}

void TfrmMain::ShowChangedMarks() {
  const OpenDatasetList& list = m_shell.Datasets();
  std::vector<bool> changed;
  changed.reserve(static_cast<std::size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) changed.push_back(list.At(i)->IsChanged());
  // Each tick compares the flags with those last shown, so the pages are touched only when some
  // flag has changed. E.g. [false, true] against a shown [false, false] renews both tabs once.
  if (changed == m_shownChanged) return;
  m_shownChanged = changed;
  // Bounded by the tab count as well, in case the tabs do not yet cover every dataset.
  for (int i = 0; i < list.Count() && i + 1 < m_pages->count(); ++i) {
    const auto found = m_windows.find(list.Entry(i)->slot);
    if (found != m_windows.end()) found->second.RefreshState();
    m_pages->setTabText(i + 1, Q(DatasetTabText(list.DisplayName(i))) + (changed[static_cast<std::size_t>(i)] ? QStringLiteral(" *") : QString()));
  }
}

void TfrmMain::ShowCurrent() {
  const OpenDatasetList& list = m_shell.Datasets();
  const int page = m_pages->currentIndex();
  // On the list page there is no dataset: the title has no dataset name, the contents label is
  // empty and the dataset commands are disabled.
  const TDatasetBasic* ds = page > 0 ? list.At(page - 1) : nullptr;
  setWindowTitle(Q(MainWindowTitle(ds ? list.DisplayName(page - 1) : std::string())) + Q(m_titleSuffix));
  m_contents->setText(ds ? Q(ds->ContentsText()) : QString());
  for (QAction* action : m_datasetCommands) action->setEnabled(ds != nullptr);
  m_emptyHint->setVisible(list.Count() == 0);
}

void TfrmMain::ShowAbout() {
  QMessageBox::about(this, QStringLiteral("О программе"),
                     kProgramName + QStringLiteral(" ") + kVersion +
                         QStringLiteral("\nСтатистическое управление качеством"));
}

}  // namespace mv::ui
