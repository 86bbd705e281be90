#pragma once
// The type 1 gauge study window ("Исследование средства измерений (тип 1)"): the block, the
// parameter, the reference value, K and L; "Рассчитать" (Enter) computes, and the run chart, the
// table of figures and the conclusion show the result. Escape closes. Every check, figure and
// text comes from the logic object it holds.

#include <QDialog>

#include "app/type1_window_logic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace mv::ui {

class Type1ChartView;

class Type1Window : public QDialog {
  Q_OBJECT

 public:
  // `block`: the block selected in the dataset window (position; 0: none).
  Type1Window(const TDatasetSPC& dataset, int block, QWidget* parent = nullptr);

  // Shows the window modally: the dataset cannot be closed under it.
  static void Open(const TDatasetSPC& dataset, int block, QWidget* parent);

  Type1WindowLogic& Logic() { return m_logic; }
  // "Рассчитать": the study of the fields, or the message of the field that is wrong.
  void Compute();

 private:
  void ShowResult();
  // The study's report into a new report folder, shown in the viewer.
  void MakeReport();

  Type1WindowLogic m_logic;
  QComboBox* m_block = nullptr;
  QComboBox* m_parameter = nullptr;
  QLineEdit* m_reference = nullptr;
  QLineEdit* m_k = nullptr;
  QLineEdit* m_l = nullptr;
  QPushButton* m_compute = nullptr;
  QPushButton* m_report = nullptr;
  Type1ChartView* m_chart = nullptr;
  QTableWidget* m_figures = nullptr;
  QLabel* m_conclusion = nullptr;
};

}  // namespace mv::ui
