/*
 * Builds a checkable list of the parameters that fit a chart kind and returns the positions
 * ticked. Choose filters first: with no fitting parameter it shows a message and opens nothing,
 * and with exactly one it returns that one without a dialog. Otherwise it runs the dialog and
 * reads Chosen once the dialog is accepted. Each row keeps its parameter's dataset position in
 * Qt::UserRole, which Chosen reads back, and accept refuses to close while that reading is empty.
 */
#include "ui/parameter_choice_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/messages.h"
#include "ui/ui_text.h"

namespace mv::ui {

ParameterChoiceDialog::ParameterChoiceDialog(const TDatasetSPC& dataset, ChartKind kind,
                                             std::optional<ChartKind> lower, const std::vector<int>& checked,
                                             QWidget* parent, const std::string& promptText, int current)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Выбор параметров"));
  // An empty prompt text falls back to the standard prompt built from the chart pair.
  auto* prompt = new QLabel(
      LinesToQ(promptText.empty() ? ParameterChoicePrompt(ChartPairText(kind, lower)) : promptText));
  m_list = new QListWidget;
  m_list->setObjectName("parameters");
  prompt->setBuddy(m_list);
  const std::vector<ParameterChoiceItem> items = ParameterChoiceItems(dataset, kind);
  // DefaultParameterChoice decides which positions start ticked from `checked` and `current`; the
  // loop matches rows to them by dataset position, not by row number.
  const std::vector<int> ticked = DefaultParameterChoice(items, checked, current);
  int currentRow = 0;
  for (const ParameterChoiceItem& item : items) {
    auto* row = new QListWidgetItem(ToQ(item.text));
    row->setData(Qt::UserRole, item.position);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    const bool on = std::find(ticked.begin(), ticked.end(), item.position) != ticked.end();
    row->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    // Notes a ticked row for the cursor to start on; with nothing ticked the cursor stays on row
    // 0.
    if (on && currentRow == 0) currentRow = m_list->count();
    m_list->addItem(row);
  }
  if (m_list->count() > 0) m_list->setCurrentRow(currentRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(m_list, 1);
  layout->addWidget(buttons);
}

std::vector<int> ParameterChoiceDialog::Chosen() const {
  std::vector<int> chosen;
  // Collecting stops at TChartTask::kMaxParameters, so checked rows past that count are dropped in
  // list order.
  for (int i = 0; i < m_list->count() && chosen.size() < TChartTask::kMaxParameters; ++i) {
    if (m_list->item(i)->checkState() == Qt::Checked) chosen.push_back(m_list->item(i)->data(Qt::UserRole).toInt());
  }
  return chosen;
}

void ParameterChoiceDialog::accept() {
  // Staying open on an empty choice means an accepted dialog never hands Choose an empty vector.
  if (Chosen().empty()) {
    ShowError(kNoParameterChosen);
    return;
  }
  QDialog::accept();
}

std::optional<std::vector<int>> ParameterChoiceDialog::Choose(const TDatasetSPC& dataset, ChartKind kind,
                                                              std::optional<ChartKind> lower,
                                                              const std::vector<int>& checked, QWidget* parent,
                                                              const std::string& prompt, int current) {
  const std::vector<ParameterChoiceItem> items = ParameterChoiceItems(dataset, kind);
  if (items.empty()) {
    ShowError(NoFittingParameterText(ChartPairText(kind, lower)));
    return std::nullopt;
  }
  // One parameter that fits: nothing to choose.
  if (items.size() == 1) return std::vector<int>{items.front().position};
  ParameterChoiceDialog dialog(dataset, kind, lower, checked, parent, prompt, current);
  // Cancel or Escape yields nullopt, which callers can tell apart from any chosen list.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace mv::ui
