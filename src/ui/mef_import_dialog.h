#pragma once
// The exchange-file import windows over their logic (ImportWindowLogic):
//   ImportOptionsDialog  "Импорт данных из файла": the file name with its earlier names and the
//                        two options; OK refuses an empty name or an unknown extension.
//   ImportDialog         the check of the file: its facts, "Выбрать" and "Обновить", the red
//                        message area, the summary and the source listing (opened at the
//                        failing command), the save-at-once and delete options, and "Импорт",
//                        enabled only after a successful check.

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

#include "app/import_window_logic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace mv::ui {

class ImportOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // history: the earlier file names, most recent first (offered in the list).
  ImportOptionsDialog(const ImportOptions& options, const std::vector<std::string>& history,
                      QWidget* parent = nullptr);

  // The options as the window leaves them (after OK).
  const ImportOptions& Result() const { return m_options; }
  void accept() override;

 private:
  void Browse();

  ImportOptions m_options;
  QComboBox* m_fileName = nullptr;
  QCheckBox* m_showData = nullptr;
  QCheckBox* m_deleteAfter = nullptr;
};

class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  // Checks the options' file at once. tempFolder: where the source listing is written (the
  // system's temporary folder when empty).
  ImportDialog(ImportOptions options, ImportShell& shell, std::string tempFolder, QWidget* parent = nullptr);

  ImportWindowLogic& Logic() { return m_logic; }
  // What "Импорт" does with the result once the execution succeeded.
  void SetPlacer(ImportWindowLogic::Placer placer) { m_placer = std::move(placer); }
  // The listing file shown on the source page ("" when none could be written).
  const std::string& ListingFile() const { return m_listingFile; }
  void reject() override;

 private:
  void Choose();
  void Import();
  // Shows the last check.
  void ShowCheck();

  ImportWindowLogic m_logic;
  std::string m_tempFolder;
  std::string m_listingFile;
  ImportWindowLogic::Placer m_placer;
  QLabel* m_file = nullptr;
  QLabel* m_facts = nullptr;
  QPlainTextEdit* m_message = nullptr;
  QTabWidget* m_pages = nullptr;
  QPlainTextEdit* m_summary = nullptr;
  QLabel* m_listingCaption = nullptr;
  QTextBrowser* m_listing = nullptr;
  QCheckBox* m_saveAtOnce = nullptr;
  QCheckBox* m_deleteAfter = nullptr;
  QPushButton* m_import = nullptr;
};

}  // namespace mv::ui
