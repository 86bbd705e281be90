#pragma once
// The page of an open MSA dataset (TfrmDatasetMSA): the studies as the filter and the sort
// show them, delete, the reference books and the dataset options dialog with its general,
// filter and sort pages. The decisions live in MsaDatasetWindowLogic.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/msa_dataset_window_logic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace mv::ui {

class StudyListModel;

class TfrmDatasetMSA : public QWidget {
  Q_OBJECT

 public:
  TfrmDatasetMSA(TDatasetMSA& dataset, QWidget* parent = nullptr);
  ~TfrmDatasetMSA() override;

  MsaDatasetWindowLogic& Logic() { return m_logic; }
  // Filters, sorts and shows the list again (after a load, a save, an options change).
  void Refresh();
  // The dataset is about to go: the page shows nothing more of it.
  void Detach() { m_detached = true; }
  // Opens a reference book (1 persons, 2 gauges, 3 details); unset: the buttons stay disabled.
  std::function<void(int listNo)> openBook;

  // The dataset's name in the study editor's title; unset: the file name, or "Новый набор данных".
  std::function<std::string()> datasetName;
  // The kind chooser and the study editor; unset: the program's own windows.
  std::function<int()> chooseKind;
  std::function<bool(int studyNo, int kind)> editStudy;

  // The commands, as the buttons and keys run them.
  void AddStudy();
  void EditSelected();
  void DeleteSelected();
  void EditOptions();

  QTableView* Table() const { return m_table; }
  QPushButton* AddButton() const { return m_add; }
  QPushButton* EditButton() const { return m_edit; }
  QLabel* CaptionLabel() const { return m_caption; }

 Q_SIGNALS:
  void DatasetChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateButtons();
  // Rebuilds the list after the editor saved study `pos` and selects it.
  void ShowSaved(int pos, bool edited);
  std::string DatasetTitleName() const;

  MsaDatasetWindowLogic m_logic;
  bool m_detached = false;
  QLabel* m_caption = nullptr;
  QLabel* m_purpose = nullptr;
  QTableView* m_table = nullptr;
  StudyListModel* m_model = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_edit = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_books[3] = {nullptr, nullptr, nullptr};
  QPushButton* m_options = nullptr;
};

// The dataset options dialog: "Общие" (purpose, the three option bytes), "Фильтр" (the
// conditions table, add, edit, delete, up, down) and "Сортировка" (two keys, case, active,
// reverse).
class MsaOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  MsaOptionsDialog(const MsaDatasetWindowLogic::Options& options, QWidget* parent = nullptr);
  MsaDatasetWindowLogic::Options Result() const;

  QTableWidget* Conditions() const { return m_conditions; }
  QLabel* FilterSummary() const { return m_summary; }
  // Opens the condition dialog for a new condition (row -1) or the condition of a row.
  void EditCondition(int row);
  void DeleteCondition();
  void MoveCondition(int delta);

 private:
  void FillConditions();

  MsaDatasetWindowLogic::Options m_options;
  QLineEdit* m_purpose = nullptr;
  QCheckBox* m_detailsPanel = nullptr;
  QComboBox* m_numbering = nullptr;
  QCheckBox* m_extra = nullptr;
  QCheckBox* m_filterActive = nullptr;
  QTableWidget* m_conditions = nullptr;
  QLabel* m_summary = nullptr;
  QPushButton* m_addCondition = nullptr;
  QComboBox* m_keys[2] = {nullptr, nullptr};
  QCheckBox* m_keyCase[2] = {nullptr, nullptr};
  QCheckBox* m_sortActive = nullptr;
  QCheckBox* m_reverse = nullptr;
};

// The condition dialog: "Добавление" / "Изменение" + " фильтра списка обследований".
class FilterConditionDialog : public QDialog {
  Q_OBJECT

 public:
  FilterConditionDialog(const FilterCondition& condition, bool isNew, QWidget* parent = nullptr);
  const FilterCondition& Result() const { return m_condition; }
  void accept() override;

  QComboBox* Field() const { return m_field; }
  QComboBox* Condition() const { return m_conditionBox; }
  QLineEdit* Value() const { return m_value; }

 private:
  FilterCondition m_condition;
  QComboBox* m_field = nullptr;
  QComboBox* m_conditionBox = nullptr;
  QLineEdit* m_value = nullptr;
  QCheckBox* m_case = nullptr;
  QCheckBox* m_active = nullptr;
};

}  // namespace mv::ui
