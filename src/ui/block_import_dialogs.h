#pragma once
// The block window's imports: measurements copied to the clipboard, and a text table or a
// workbook file. Thin windows over ClipboardImport and FileImport.

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <string>

#include "import/clipboard_import.h"
#include "import/file_import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTreeWidget;

namespace mv::ui {

// The whole clipboard import of block `position`: true when data were imported. A table
// pasted into a dataset without a profile takes `currentParameter` (a position; 0: the first
// of the block's kind) for its number columns.
bool ImportBlockFromClipboard(QWidget* parent, TDatasetSPC& ds, int position, int currentParameter = 0);
// The whole file import of block `position`: true when the block changed. `settings` are the
// open dataset's (nullptr: the defaults, kept for this import only).
bool ImportBlockFromFile(QWidget* parent, TDatasetSPC& ds, int position, FileImportSettings* settings = nullptr);

// The table as read, for the data page.
class ClipboardTableModel final : public QAbstractTableModel {
 public:
  ClipboardTableModel(const ClipboardImport& logic, QObject* parent) : QAbstractTableModel(parent), m_logic(logic) {}
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reload();

 private:
  const ClipboardImport& m_logic;
};

class ClipboardImportDialog final : public QDialog {
 public:
  // `clipboardText` gives the text again for "Обновить данные".
  ClipboardImportDialog(ClipboardImport& logic, std::function<std::string()> clipboardText, QWidget* parent = nullptr);
  void accept() override;

 private:
  void ShowData();
  void ShowCell();
  void FillPrototypes();
  void EditPrototype(bool add, bool insert);
  void DeletePrototype();
  void MovePrototype(int delta);
  void Refresh();
  void ProfileChanged();
  bool eventFilter(QObject* watched, QEvent* event) override;

  ClipboardImport& m_logic;
  std::function<std::string()> m_text;
  bool m_profileChanged = false;
  QTabWidget* m_pages = nullptr;
  ClipboardTableModel* m_model = nullptr;
  QTableView* m_table = nullptr;
  QLabel* m_caption = nullptr;
  QLabel* m_cell = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_profile = nullptr;
  QCheckBox* m_swap = nullptr;
  QCheckBox* m_relative = nullptr;
  QRadioButton* m_add = nullptr;
  QRadioButton* m_insert = nullptr;
  QLabel* m_protoCaption = nullptr;
  QTreeWidget* m_prototypes = nullptr;
  QPushButton* m_ok = nullptr;
  std::vector<QPushButton*> m_protoButtons;
};

// "Добавление прототипа" / "Редактирование прототипа N".
class PrototypeEditor final : public QDialog {
 public:
  PrototypeEditor(const ClipboardImport& logic, const TDatasetSPC& ds, DataKind kind, const ColumnPrototype& start,
                  int number, QWidget* parent = nullptr);
  const ColumnPrototype& Result() const { return m_result; }
  void accept() override;

 private:
  void ShowFields();
  const ClipboardImport& m_logic;
  std::vector<int> m_parameters;  // positions offered
  ColumnPrototype m_result;
  QComboBox* m_type = nullptr;
  QComboBox* m_action = nullptr;
  QComboBox* m_parameter = nullptr;
  QLabel* m_parameterLabel = nullptr;
  QLabel* m_description = nullptr;
  QLineEdit* m_pattern = nullptr;
  QLabel* m_patternLabel = nullptr;
  QLineEdit* m_columns = nullptr;
  const TDatasetSPC& m_ds;
};

class FilePreviewModel final : public QAbstractTableModel {
 public:
  explicit FilePreviewModel(QObject* parent) : QAbstractTableModel(parent) {}
  void Show(ImportPreview preview);
  // Per column: what it is bound to ("" for nothing), shown under its heading.
  void ShowBindings(std::vector<std::string> names);
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  ImportPreview m_preview;
  std::vector<std::string> m_bindings;
};

// "Импорт данных SPC из файла". Above the preview grid a drop-down per quantitative parameter
// names the column that holds it ("column<position>"); they start from DefaultBinding whenever
// the file's headings or the tag change.
class FileImportDialog final : public QDialog {
 public:
  FileImportDialog(TDatasetSPC& ds, int position, FileImportSettings& settings, QWidget* parent = nullptr);
  // For tests and the file button: the file shown and previewed.
  void SetFile(const std::string& path);
  void accept() override;
  bool Changed() const { return m_changed; }

 private:
  void ChooseFile();
  void ShowMode();
  void Preview();
  void ShowBinding();
  void ColumnChosen(int position, int index);
  TDatasetSPC& m_ds;
  int m_position;
  FileImportSettings& m_settings;
  std::string m_bytes;
  bool m_changed = false;
  QLabel* m_file = nullptr;
  QLineEdit* m_tag = nullptr;
  ColumnBinding m_binding;
  std::vector<std::string> m_headings;
  std::string m_bindingTag;
  std::vector<std::pair<int, QComboBox*>> m_columnBoxes;  // parameter position, its drop-down
  QComboBox* m_mode = nullptr;
  QLineEdit* m_size = nullptr;
  QLineEdit* m_length = nullptr;
  QLineEdit* m_start = nullptr;
  QCheckBox* m_writePeriod = nullptr;
  QCheckBox* m_stopOnBad = nullptr;
  QComboBox* m_separator = nullptr;
  QComboBox* m_sheet = nullptr;
  QLabel* m_previewCaption = nullptr;
  FilePreviewModel* m_model = nullptr;
  QTableView* m_grid = nullptr;
  std::vector<QWidget*> m_sizeRow, m_periodRow;
};

}  // namespace mv::ui
