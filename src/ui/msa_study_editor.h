#pragma once
// The study editor of an MSA dataset (TfrmMSAInspection): one tab page per part of the study as
// its kind has them, OK and Escape (abandon with its question), the report and its settings.
// Everything but the widgets is decided by MsaEditorLogic; the GRR part dialog (EditPart), the
// GRR operator dialog, the TV-approach dialog and the chart page live here as well.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/msa_editor_logic.h"
#include "ui/msa_entry_context.h"
#include "ui/msa_kind_pages.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;

namespace mv::ui {

class EntryListView;

// What the editor takes from the rest of the program. Unset members leave their command inert
// (the chart view then paints the chart's name).
struct MsaEditorHooks {
  // "Настройки графиков MSA" for the study's kind.
  std::function<void(QWidget* parent, MsaKind kind)> editChartOptions;
  // "Настройки отчета": the dataset's report settings for the study's kind; true when they changed.
  std::function<bool(QWidget* parent, TDatasetMSA& dataset, MsaKind kind)> editReportSettings;
};
// The program's hooks, set once at start-up.
MsaEditorHooks& MsaEditorHooksOf();

// The recently typed lists the editor offers for names, conditions and part notes: the
// session's (ui::Session()).
MsaEditorHistory MsaEditorHistoryLists();

// The chart of the chart page: painted through the hook, or the chart's name until there is one.
class MsaChartView : public QWidget {
  Q_OBJECT

 public:
  explicit MsaChartView(QWidget* parent = nullptr);
  // The dataset the studies shown belong to (their books: the parameter's tolerance).
  void SetDataset(const TDatasetMSA* dataset) { m_dataset = dataset; }
  void Show(const TMSAInspection* study, MsaChartKind chart);
  MsaChartKind Chart() const { return m_chart; }
  const TDatasetMSA* Dataset() const { return m_dataset; }
  // Draws the chart into `painter` over `area` (the view, printing and pictures share it); the
  // coloured background of the options only `onScreen`.
  void Paint(QPainter& painter, const QRect& area, bool onScreen = false) const;
  QImage Picture(const QSize& size) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TDatasetMSA* m_dataset = nullptr;
  const TMSAInspection* m_study = nullptr;
  MsaChartKind m_chart = MsaChartKind::Average;
};

// " Графики ": a tool button per chart of the kind, print, print preview, save picture, copy
// picture, copy the conclusion and "Настройки графиков MSA".
class MsaChartPage : public QWidget {
  Q_OBJECT

 public:
  MsaChartPage(MsaKind kind, const TDatasetMSA* dataset, QWidget* parent = nullptr);
  void Show(const TMSAInspection* study);
  void ChooseChart(MsaChartKind chart);
  MsaChartView* View() const { return m_view; }
  const std::vector<QToolButton*>& ChartButtons() const { return m_chartButtons; }
  void Print();
  // One printed page of the chart shown into `page`; false when the print texts failed.
  bool PrintPage(QPainter& painter, const QRect& page) const;
  void PrintPreview();
  void CopyConclusion();
  // The chart shown, in a window of its own (nullptr before a study is shown).
  QDialog* OpenWindow();

 private:
  MsaKind m_kind;
  const TMSAInspection* m_study = nullptr;
  MsaChartView* m_view = nullptr;
  std::vector<QToolButton*> m_chartButtons;
};

// The GRR part dialog: "Образец N".
class TfrmMSAEditPart : public QDialog {
  Q_OBJECT

 public:
  TfrmMSAEditPart(TOperators& record, int part, QWidget* parent = nullptr);
  void accept() override;
  QCheckBox* Active() const { return m_active; }
  QLineEdit* Reference() const { return m_reference; }
  QComboBox* Note() const { return m_note; }

 private:
  TOperators& m_data;
  int m_part;
  QCheckBox* m_active = nullptr;
  QLineEdit* m_reference = nullptr;
  QComboBox* m_note = nullptr;
};
// Edits part `part` (0-based) of a GRR record; true when confirmed.
bool EditPart(TOperators& data, int part, QWidget* parent = nullptr);

// The GRR operator dialog: the person (or the factor), active, note and the trial x part grid.
class MsaOperatorDialog : public QDialog {
  Q_OBJECT

 public:
  // `index` -1 for a new operator.
  MsaOperatorDialog(MsaEditorLogic& logic, int index, QWidget* parent = nullptr);
  void accept() override;
  QTableView* Grid() const { return m_grid; }
  QStandardItemModel* Cells() const { return m_cells; }
  QComboBox* Person() const { return m_person; }
  QLineEdit* Factor() const { return m_factor; }

 private:
  MsaEditorLogic& m_logic;
  int m_index;
  std::vector<UniRef> m_persons;
  QComboBox* m_person = nullptr;
  QLineEdit* m_factor = nullptr;
  QCheckBox* m_active = nullptr;
  QLineEdit* m_note = nullptr;
  QTableView* m_grid = nullptr;
  QStandardItemModel* m_cells = nullptr;
};

// "Подход к расчету полной изменчивости (TV)".
class TvApproachDialog : public QDialog {
  Q_OBJECT

 public:
  TvApproachDialog(MsaEditorLogic& logic, QWidget* parent = nullptr);
  void accept() override;

 private:
  MsaEditorLogic& m_logic;
  std::vector<QRadioButton*> m_modes;
  QLineEdit* m_sigma = nullptr;
  QLineEdit* m_index = nullptr;
};

class TfrmMSAInspection : public QDialog {
  Q_OBJECT

 public:
  // The logic must have been opened.
  TfrmMSAInspection(MsaEditorLogic& logic, QWidget* parent = nullptr);

  MsaEditorLogic& Logic() { return m_logic; }
  QTabWidget* Tabs() const { return m_tabs; }
  QWidget* Page(MsaEditorPage page) const;
  void ShowPage(MsaEditorPage page);
  MsaChartPage* Charts() const { return m_charts; }
  QTableWidget* ResultsTable() const { return m_results; }
  // The analysis of variance of a GRR study's results page (hidden unless the report settings
  // ask for it).
  QTableWidget* AnovaTable() const { return m_anova; }
  EntryListView* Operators() const { return m_operators; }
  EntryListView* Parts() const { return m_parts; }
  QLineEdit* NameField() const { return m_name; }
  QLineEdit* TrialsField() const { return m_trials; }
  QLineEdit* PartsField() const { return m_partCount; }
  QPushButton* CreateButton() const { return m_create; }
  QComboBox* ParameterBox() const { return m_parameter; }
  QComboBox* StandardBox() const { return m_standard; }
  QLabel* ResultText() const { return m_resultText; }
  // The field of book 1 (persons), 2 (gauges) or 3 (details): a typed name or the book's choice
  // (F4 opens the book).
  QLineEdit* BookField(int listNo) const { return m_bookFields[listNo - 1]; }
  QLabel* ToleranceLabel() const { return m_tolerance; }

  // The commands, as the buttons and keys run them.
  void AddOperator();
  void EditOperator(int row);
  void DeleteOperator(int row);
  void EditPartRow(int row);
  void MakeReport();
  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildIdentification();
  QWidget* BuildInitialSettings();
  QWidget* BuildCalculation();
  QWidget* BuildGrrData();
  QWidget* BuildParts();
  QWidget* BuildConditions();
  QWidget* BuildResults();
  void FillParameters();
  void FillOperators();
  // The operator shown in a row of the data table (a row per trial), -1 for none.
  int OperatorOfRow(int row) const;
  void FillParts();
  void FillResults();
  void FillAnova();
  void FillCreation();
  void UpdatePages();
  void PageShown(int index);
  void ChooseBook(int listNo);
  // Hands the typed text of a book field to the logic (when it changed) and shows what it made
  // of it.
  void TakeBookField(int listNo);

  MsaEditorLogic& m_logic;
  MsaEntryContext m_ctx;
  QTabWidget* m_tabs = nullptr;
  std::map<MsaEditorPage, QWidget*> m_pages;
  std::vector<MsaKindDataPage> m_kindPages;
  bool m_filling = false;
  // identification
  QLabel* m_info = nullptr;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_note = nullptr;
  QPlainTextEdit* m_comment = nullptr;
  QDateEdit* m_date = nullptr;
  QLineEdit* m_bookFields[3] = {nullptr, nullptr, nullptr};  // person, gauge, detail
  QComboBox* m_parameter = nullptr;
  QLabel* m_parameterHint = nullptr;
  QLabel* m_tolerance = nullptr;
  QComboBox* m_standard = nullptr;
  // initial settings
  QLineEdit* m_trials = nullptr;
  QLineEdit* m_partCount = nullptr;
  QRadioButton* m_persons = nullptr;
  QRadioButton* m_factors = nullptr;
  QPushButton* m_create = nullptr;
  // calculation
  QLabel* m_approach = nullptr;
  QComboBox* m_method = nullptr;
  // GRR data and parts
  EntryListView* m_operators = nullptr;
  QStandardItemModel* m_operatorCells = nullptr;
  EntryListView* m_parts = nullptr;
  QStandardItemModel* m_partCells = nullptr;
  // conditions
  QLineEdit* m_sampling = nullptr;
  QLineEdit* m_referenceCond = nullptr;
  // results and charts
  QLabel* m_resultsCaption = nullptr;
  QTableWidget* m_results = nullptr;
  QTableWidget* m_anova = nullptr;
  QLabel* m_resultText = nullptr;
  MsaChartPage* m_charts = nullptr;
};

// Opens the editor on study `studyNo` (1-based) or, with 0, on a new study of `kind`; true when
// the study was saved into the dataset.
bool EditStudy(TDatasetMSA& dataset, int studyNo, int kind, const std::string& datasetName, QWidget* parent = nullptr);

// "Создание обследования измерительной системы": the chosen kind, 0 when cancelled.
int ChooseStudyKind(QWidget* parent = nullptr);

}  // namespace mv::ui
