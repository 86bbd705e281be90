#pragma once
// The state and rules of the correlation matrix window, without the window: the matrix of the
// selection in one mode, the grid the window shows (" Параметры", " Норм.", one column per
// parameter), the chosen cell and its pair, the lines under the grid, the hints, the colours of
// significant cells, the scatter diagram of the chosen pair and the settings the dataset keeps.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/correlation.h"
#include "analysis/correlation_settings.h"
#include "analysis/sample_selection.h"
#include "analysis/scatter_diagram.h"

namespace mv {

// The manual critical value as typed in the options: a number within 0.1..0.9; otherwise the
// error "Неверно указано критическое значение..." is shown and nothing is given.
std::optional<double> CheckManualCritical(std::string_view typed);

class CorrelationWindowLogic {
 public:
  // The grid's fixed columns before those of the parameters.
  static constexpr int kNameColumn = 0;
  static constexpr int kNormalityColumn = 1;
  static constexpr int kFirstPairColumn = 2;

  // The dataset is the window's: its settings are read from it and stored into it.
  CorrelationWindowLogic(TDatasetSPC& dataset, SampleSelection selection, CorrelationMode mode);

  // Computes the matrix with the dataset's settings; the message to show, or "" when the
  // matrix is there. The chosen pair becomes (1, 2) when the one before no longer exists.
  std::string Compute();

  const TDatasetSPC& Dataset() const { return *m_dataset; }
  const SampleSelection& Selection() const { return m_selection; }
  const CorrelationMatrix& Matrix() const { return m_matrix; }
  CorrelationMode Mode() const { return m_mode; }
  const CorrelationSettings& Settings() const { return m_settings; }
  std::string Title() const { return CorrelationTitle(m_mode); }

  // --- the grid: one row per parameter ---
  int RowCount() const { return static_cast<int>(m_matrix.ParameterCount()); }
  int ColumnCount() const { return kFirstPairColumn + RowCount(); }
  // " Параметры", " Норм.", then the parameters' numbers "1", "2", ...
  std::string HeaderText(int column) const;
  // "1. Name", the normality cell, the r cell ("" on the diagonal).
  std::string CellText(int row, int column) const;
  // "Параметр:  Name", "Вид распределения данных:  " + the verdict, "Коэффициент корреляции:  "
  // + the pair line of the cell; "" where there is none.
  std::string CellHint(int row, int column) const;
  std::optional<std::uint32_t> CellColour(int row, int column) const;

  // --- the chosen pair (0-based parameter indexes, x != y) ---
  std::size_t ChosenX() const { return m_x; }
  std::size_t ChosenY() const { return m_y; }
  // The grid cell of the chosen pair.
  int ChosenRow() const { return static_cast<int>(m_x); }
  int ChosenColumn() const { return kFirstPairColumn + static_cast<int>(m_y); }
  // Chooses the pair of a grid cell; false (nothing changed) for a cell that is not a pair.
  bool Choose(int row, int column);
  // The arrow keys: one cell in the direction, passing over the diagonal; false at the edge.
  bool Move(int rows, int columns);
  // The parameter the chart and histogram commands open: the chosen row's (a dataset position).
  int ChosenParameter() const;

  std::string PairLine() const;
  std::string CriticalLine() const { return m_matrix.CriticalText(); }
  std::string PointsLine() const;
  // "X: name / Y: name" of the chosen pair.
  std::string PairCaption() const;

  // The diagram of the chosen pair under the settings.
  const ScatterDiagram& Diagram() const { return m_diagram; }
  std::string PointText(std::size_t index) const { return ScatterPointText(m_matrix, m_diagram, index); }
  // " Усатая диаграмма (name): " + the box-plot text of the x (false) or y (true) parameter.
  std::string BoxPlotText(bool yAxis) const;

  // --- settings ---
  // Stores the settings in the dataset (marking it changed when they differ) and renews what
  // depends on them: the matrix when the critical value changed, the diagram always. The
  // message of a computation that failed, else "". `changed` tells whether the dataset's
  // record changed.
  std::string ApplySettings(const CorrelationSettings& settings, bool* changed = nullptr);

 private:
  void RebuildDiagram();
  CorrelationRequest Request() const;

  TDatasetSPC* m_dataset;
  SampleSelection m_selection;
  CorrelationMode m_mode;
  CorrelationSettings m_settings;
  CorrelationMatrix m_matrix;
  std::size_t m_x = 0;
  std::size_t m_y = 1;
  ScatterDiagram m_diagram;
};

}  // namespace mv
