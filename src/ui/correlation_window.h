#pragma once
// The correlation matrix window: the grid of the parameters (" Параметры", " Норм.", one column
// per parameter, significant cells coloured, hints), the lines of the chosen pair, and below
// them its scatter diagram with the box plots of both parameters. Arrow keys move the chosen
// cell and the diagram follows, Enter opens the options, Escape closes. The commands open the
// options, the report and its options, and the X, M, R, S and individuals charts and the
// histogram of the chosen row's parameter. Every decision is the CorrelationWindowLogic's.

#include <QMainWindow>

#include <memory>
#include <optional>

#include "analysis/chart_data.h"
#include "app/correlation_window_logic.h"
#include "render/scatter_painter.h"

class QLabel;
class QPushButton;
class QTableView;

namespace mv::ui {

class CorrelationGridModel;
class ScatterView;

class CorrelationWindow : public QMainWindow {
  Q_OBJECT

 public:
  CorrelationWindow(TDatasetSPC& dataset, std::unique_ptr<CorrelationWindowLogic> logic, QWidget* parent = nullptr);
  ~CorrelationWindow() override;

  // Computes the matrix of the selection and opens the window; nullptr after the message when
  // there is no matrix.
  static CorrelationWindow* Open(TDatasetSPC& dataset, const SampleSelection& selection, CorrelationMode mode,
                                 QWidget* parent = nullptr);

  CorrelationWindowLogic& Logic() { return *m_logic; }
  QTableView* Grid() const { return m_grid; }
  QPushButton* Button(const char* name) const;
  QLabel* Line(const char* name) const;
  const render::ScatterLayout& DiagramLayout() const;

  // Re-reads the grid, the lines and the diagram from the logic.
  void Refresh();
  // The chosen cell and its lines and diagram, after the choice changed.
  void ShowChoice();
  QImage Picture(int width, int height) const;

  void EditOptions();
  void EditReportOptions();
  void MakeReport();

 Q_SIGNALS:
  // The settings were stored in the dataset (it is marked changed).
  void DatasetChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton* AddButton(const char* name, const QString& text, const QString& hint);
  void OpenChart(ChartKind upper, std::optional<ChartKind> lower);
  void OpenHistogram();
  void TakeSettings(const CorrelationSettings& settings);

  TDatasetSPC& m_dataset;
  std::unique_ptr<CorrelationWindowLogic> m_logic;
  CorrelationGridModel* m_model = nullptr;
  QTableView* m_grid = nullptr;
  QLabel* m_pairCaption = nullptr;
  QLabel* m_pairLine = nullptr;
  QLabel* m_criticalLine = nullptr;
  QLabel* m_pointsLine = nullptr;
  ScatterView* m_view = nullptr;
  QLabel* m_status = nullptr;
};

}  // namespace mv::ui
