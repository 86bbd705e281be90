/*
 * Holds the correlation window's state without the window itself. It keeps the matrix computed for
 * one selection and mode, the chosen pair (m_x, m_y) and the scatter diagram built from that pair.
 * It maps grid cells to matrix indexes: column 0 is the name, column 1 is normality, and the pair
 * columns start at kFirstPairColumn. Compute refills the matrix and repairs the chosen pair.
 * Choose and Move change the pair and rebuild only the diagram. ApplySettings writes the settings
 * to the dataset, reads them back, and then recomputes or just redraws.
 */
#include "app/correlation_window_logic.h"

#include <utility>

#include "core/messages.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {

// Rejects text that does not parse as a number as well as numbers ManualCriticalValid refuses. In
// both cases the error is shown here, so callers only test the optional.
std::optional<double> CheckManualCritical(std::string_view typed) {
  const std::optional<double> value = TypedNumberValue(typed);
  if (!value || !ManualCriticalValid(*value)) {
    ShowError(kBadCriticalValue);
    return std::nullopt;
  }
  return *value;
}

// m_settings is read in the initializer list, so it comes from the dataset passed in. The
// selection is then pointed at that same dataset, whatever dataset it carried before the move.
CorrelationWindowLogic::CorrelationWindowLogic(TDatasetSPC& dataset, SampleSelection selection, CorrelationMode mode)
    : m_dataset(&dataset), m_selection(std::move(selection)), m_mode(mode), m_settings(ReadCorrelationSettings(dataset)) {
  m_selection.dataset = &dataset;
}

// Only the mode and the two critical-value settings reach the matrix computation. Display settings
// affect only the diagram.
CorrelationRequest CorrelationWindowLogic::Request() const {
  CorrelationRequest r;
  r.mode = m_mode;
  r.manualCritical = m_settings.manualCritical;
  r.critical = m_settings.critical;
  return r;
}

// With fewer than two parameters, (0, 1) is still out of range. The accessors below therefore
// check both indexes against ParameterCount before using them.
std::string CorrelationWindowLogic::Compute() {
  std::string message = m_matrix.Compute(m_selection, Request());
  const std::size_t n = m_matrix.ParameterCount();
  if (m_x >= n || m_y >= n || m_x == m_y) {
    m_x = 0;
    m_y = 1;
  }
  RebuildDiagram();
  return message;
}

void CorrelationWindowLogic::RebuildDiagram() {
  m_diagram = BuildScatterDiagram(m_matrix, *m_dataset, m_x, m_y, m_settings);
}

// Pair columns are headed by 1-based parameter numbers. For example, column 2 gives "1" and column
// 4 gives "3".
std::string CorrelationWindowLogic::HeaderText(int column) const {
  if (column == kNameColumn) return std::string(kParametersColumn);
  if (column == kNormalityColumn) return std::string(mv::kNormalityColumn);
  if (column >= kFirstPairColumn && column < ColumnCount()) return FormatInt(column - kFirstPairColumn + 1);
  return {};
}

// The name comes from the dataset through p.position, so a row index need not equal the
// parameter's position in the dataset.
std::string CorrelationWindowLogic::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
  const CorrParameter& p = m_matrix.Parameter(static_cast<std::size_t>(row));
  if (column == kNameColumn) return FormatInt(row + 1) + ". " + m_dataset->Parameter(p.position)->name;
  if (column == kNormalityColumn) return NormalityCellText(p.normality);
  return m_matrix.CellText(static_cast<std::size_t>(row), static_cast<std::size_t>(column - kFirstPairColumn));
}

std::string CorrelationWindowLogic::CellHint(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
  const auto i = static_cast<std::size_t>(row);
  const CorrParameter& p = m_matrix.Parameter(i);
  if (column == kNameColumn) return std::string(kParameterHint) + m_dataset->Parameter(p.position)->name;
  if (column == kNormalityColumn) {
    const std::string verdict = NormalityCellText(p.normality);
    return std::string(kDistributionHint) + verdict.substr(1);  // the cell's text without its blank
  }
  const auto j = static_cast<std::size_t>(column - kFirstPairColumn);
  // A diagonal cell has no pair, so it gets no hint.
  if (i == j) return {};
  return std::string(kCoefficientHint) + m_matrix.PairLine(i, j);
}

std::optional<std::uint32_t> CorrelationWindowLogic::CellColour(int row, int column) const {
  // Only pair cells can be coloured. The name and normality columns always give nullopt.
  if (row < 0 || row >= RowCount() || column < kFirstPairColumn || column >= ColumnCount()) return std::nullopt;
  return CorrelationCellColour(m_matrix, static_cast<std::size_t>(row), static_cast<std::size_t>(column - kFirstPairColumn));
}

bool CorrelationWindowLogic::Choose(int row, int column) {
  if (row < 0 || row >= RowCount() || column < kFirstPairColumn || column >= ColumnCount()) return false;
  const auto x = static_cast<std::size_t>(row);
  const auto y = static_cast<std::size_t>(column - kFirstPairColumn);
  if (x == y) return false;
  // Re-choosing the current pair still counts as success but skips the diagram rebuild.
  if (x == m_x && y == m_y) return true;
  m_x = x;
  m_y = y;
  RebuildDiagram();
  return true;
}

// Example: chosen pair (0, 1) is cell row 0, column 3. Move(1, 0) lands on row 1, column 3, which
// is on the diagonal, so it steps again to row 2, column 3, the pair (2, 1). With only two rows,
// Choose then refuses it and the result is false.
bool CorrelationWindowLogic::Move(int rows, int columns) {
  if (RowCount() < 2 || (rows == 0 && columns == 0)) return false;
  int row = ChosenRow() + rows;
  int column = ChosenColumn() + columns;
  // The diagonal holds no pair: one more step over it.
  if (row == column - kFirstPairColumn) {
    row += rows;
    column += columns;
  }
  return Choose(row, column);
}

// Falls back to 0 when no valid row is chosen.
int CorrelationWindowLogic::ChosenParameter() const {
  return m_x < m_matrix.ParameterCount() ? m_matrix.Parameter(m_x).position : 0;
}

std::string CorrelationWindowLogic::PairLine() const {
  if (m_x >= m_matrix.ParameterCount() || m_y >= m_matrix.ParameterCount()) return {};
  return m_matrix.PairLine(m_x, m_y);
}

std::string CorrelationWindowLogic::PointsLine() const {
  if (m_x >= m_matrix.ParameterCount() || m_y >= m_matrix.ParameterCount()) return {};
  return m_matrix.PointsLine(m_x, m_y);
}

std::string CorrelationWindowLogic::PairCaption() const {
  if (m_x >= m_matrix.ParameterCount() || m_y >= m_matrix.ParameterCount()) return {};
  // Both numbers are 1-based like the grid's row labels, while the names are looked up by dataset
  // position.
  return "X: " + FormatInt(static_cast<std::int64_t>(m_x) + 1) + ". " +
         m_dataset->Parameter(m_matrix.Parameter(m_x).position)->name + "   Y: " +
         FormatInt(static_cast<std::int64_t>(m_y) + 1) + ". " +
         m_dataset->Parameter(m_matrix.Parameter(m_y).position)->name;
}

std::string CorrelationWindowLogic::BoxPlotText(bool yAxis) const {
  const ScatterAxis& axis = yAxis ? m_diagram.y : m_diagram.x;
  // Returns empty when the diagram could not be built or the axis has no box plot.
  if (!m_diagram.valid || !axis.hasBoxPlot) return {};
  return BoxPlotHint(axis.name, axis.boxPlot, axis.decimals);
}

std::string CorrelationWindowLogic::ApplySettings(const CorrelationSettings& settings, bool* changed) {
  // This comparison is made against the settings held before the write. The critical value only
  // counts when the manual mode is on both before and after.
  const bool criticalChanged =
      settings.manualCritical != m_settings.manualCritical || (settings.manualCritical && settings.critical != m_settings.critical);
  const bool stored = WriteCorrelationSettings(*m_dataset, settings);
  if (changed) *changed = stored;
  // Reading back from the dataset keeps m_settings equal to what the dataset actually holds.
  m_settings = ReadCorrelationSettings(*m_dataset);
  // Compute also rebuilds the diagram, so the rebuild below is only needed on the other path.
  if (criticalChanged) return Compute();
  RebuildDiagram();
  return {};
}

}  // namespace mv
