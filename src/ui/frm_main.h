#pragma once
// The main window: the menu, the page listing the open datasets and one page per dataset (the
// dataset's window, kept for as long as the dataset is open), and the status line. The shell it holds does the work; the window shows what it reports.

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/import_window_logic.h"
#include "app/settings_window_logic.h"
#include "app/shell.h"

class QAction;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace mv::ui {

class TfrmDatasetSPC;
class TfrmDatasetMSA;

class TfrmMain : public QMainWindow, public ShellView {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  mv::Shell& Shell() { return m_shell; }
  // Opens the files one after another as "Открыть..." does; the last one opened is shown.
  void OpenFiles(const std::vector<std::string>& fileNames);
  // Called once every dataset has closed at the end of the run, with the files that were open.
  std::function<void(const std::vector<std::string>& openFiles)> onRunEnding;
  // Datasets with a file are saved without asking when the window closes.
  bool autoSaveAtEnd = false;
  // The configuration's lists of earlier filter names and condition values (nullptr: none).
  std::vector<std::string>* filterNameHistory = nullptr;
  std::vector<std::string>* filterValueHistory = nullptr;
  // How often queued files are looked at.
  static constexpr int kIdleIntervalMs = 250;

  // What the settings window works on: the run's configuration and lists. The command
  // "Настройки..." is enabled once they are given.
  struct SettingsSources {
    ConfigFile* config = nullptr;
    TEventSoundSet* sounds = nullptr;
    TGageSet* gages = nullptr;
    TInputProfileSet* profiles = nullptr;
    SettingsWindowLogic::Options options{};
  };
  void SetSettingsSources(SettingsSources sources);
  // The settings window on a page (SettingsWindow::Page); true when confirmed.
  bool OpenSettings(int page = 0);
  // "История наборов данных...": the history window, then the chosen dataset is opened.
  void OpenFromHistory();

  // "Импорт файла...": the options window, then the exchange-file import window or, for an
  // old sample file, its window into the current dataset.
  void ImportFile();

  // The window of the dataset in a slot (nullptr: none open there).
  TfrmDatasetSPC* DatasetWindow(int slot) const;

  // ShellView
  void StatusChanged(const std::string& text) override;
  void DatasetsChanged() override;
  void BringToFront() override;
  void MarkTitle(const std::string& suffix) override;
  void EndRun() override;
  bool ModalWindowUp() const override;
  bool ImportExchangeFile(const ImportOptions& options) override;

 Q_SIGNALS:
  // A dataset's filter marks and statistics were renewed (its filter changed): windows that show
  // its charts and histograms rebuild.
  void DatasetDerivedDataChanged(int slot);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Data files dropped on the window are opened as if chosen in the open dialog.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void BuildListPage();
  void ShowAbout();
  void CurrentSlotCommand(const std::function<void(int slot)>& command);
  // Pages from the list of open datasets, then ShowCurrent.
  void Refresh();
  // Title, status and commands for the current dataset.
  void ShowCurrent();
  // The window of a dataset that just opened.
  TfrmDatasetSPC* MakeDatasetWindow(int index);
  // Saves the current dataset (under its name, or asking for one).
  void SaveCurrent(bool askName);
  // What an import did, put in place: a built dataset opened, the current one's window renewed.
  ImportWindowLogic::Placement PlaceImport(ImportPlan& plan);
  // The import options and earlier file names: the configuration's, or the window's own
  // without a configuration.
  ImportOptions LoadImportOptions() const;
  void StoreImportOptions(const ImportOptions& options);
  std::vector<std::string>& ImportHistory();
  // The current dataset's window shows its data again.
  void RefreshCurrentWindow();

  mv::Shell m_shell;
  QTabWidget* m_pages = nullptr;
  QTableWidget* m_list = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_contents = nullptr;
  QLabel* m_emptyHint = nullptr;  // on the list page while nothing is open
  QTimer* m_idle = nullptr;
  std::string m_titleSuffix;
  int m_shownCurrent = -1;  // the list's current dataset and count when the pages were built
  int m_shownCount = 0;
  std::vector<QAction*> m_datasetCommands;  // enabled only with a dataset open
  QAction* m_settingsCommand = nullptr;
  SettingsSources m_settings;
  ImportOptions m_importOptions;
  std::vector<std::string> m_importHistory;
  // The open datasets' windows by slot, with the dataset each was made for.
  // The page of an open dataset: an SPC window or an MSA window.
  struct WindowEntry {
    TfrmDatasetSPC* window = nullptr;
    TfrmDatasetMSA* msaWindow = nullptr;
    const TDatasetBasic* dataset = nullptr;
    QWidget* Page() const;
    void Detach();
    void RefreshState();
  };
  // The page of the dataset at the index: its window for an SPC dataset, the study list for an
  // MSA one.
  WindowEntry MakePage(int index);
  std::map<int, WindowEntry> m_windows;
  // The modified marks of the pages and tabs, renewed when a dataset's changed state moves.
  void ShowChangedMarks();
  std::vector<bool> m_shownChanged;
};

}  // namespace mv::ui
