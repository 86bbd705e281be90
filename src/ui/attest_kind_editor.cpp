/*
 * Two Qt dialogs built over logic objects. AttestKindEditor edits a TAttestKind's name, note and
 * ordered list of conditions, and ConditionEditor edits one condition. The widgets only show and
 * collect values; m_logic holds the kind or condition, supplies the captions and rows, and accepts
 * or refuses each change. After every change the kind editor rebuilds its tree with Fill from
 * m_logic.Rows() and keeps a chosen row current. New and changed conditions come from
 * ConditionEditor::Edit, and each static Edit hands back its result only when the dialog is
 * accepted.
 */
#include "ui/attest_kind_editor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/messages.h"
#include "ui/ui_text.h"
#include "ui/editor_fields.h"
#include "ui/window_teardown.h"

namespace mv::ui {

// --- the kind editor ---

AttestKindEditor::AttestKindEditor(const TDatasetSPC& dataset, const TAttestKindList& list, int position,
                                   const TAttestKind& kind, QWidget* parent)
    : QDialog(parent), m_logic(dataset, list, position, kind) {
  setObjectName(QStringLiteral("dlgAttestKind"));
  setWindowTitle(ToQ(m_logic.Caption()));
  m_name = new QLineEdit(ToQ(kind.name), this);
  m_name->setObjectName(QStringLiteral("name"));
  m_note = new QLineEdit(ToQ(kind.note), this);
  m_note->setObjectName(QStringLiteral("note"));
  // Both texts are limited to TAttestKind::kTextMax characters.
  for (QLineEdit* field : {m_name, m_note}) field->setMaxLength(static_cast<int>(TAttestKind::kTextMax));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Название:"), m_name);
  form->addRow(QStringLiteral("При&мечание:"), m_note);

  m_conditions = new QTreeWidget(this);
  m_conditions->setObjectName(QStringLiteral("conditions"));
  m_conditions->setHeaderLabels(
      {QStringLiteral(" #"), QStringLiteral(" Параметр набора данных"), QStringLiteral(" Условие")});
  m_conditions->setRootIsDecorated(false);
  m_conditions->setAllColumnsShowFocus(true);
  // Double-clicking a row edits that condition, the same as the edit button.
  connect(m_conditions, &QTreeWidget::itemDoubleClicked, this, &AttestKindEditor::EditCondition);
  m_caption = new QLabel(this);
  m_caption->setObjectName(QStringLiteral("caption"));

  auto* buttons = new QVBoxLayout;
  // Each side button is made by SideButton, connected to its slot and stacked in the column to the
  // right of the tree.
  const auto button = [&](const QString& text, const char* name, auto slot) {
    auto* b = SideButton(name, text);
    connect(b, &QPushButton::clicked, this, slot);
    buttons->addWidget(b);
  };
  button(QStringLiteral("&Добавить..."), "add", [this] { AddCondition(); });
  button(QStringLiteral("&Изменить..."), "edit", [this] { EditCondition(); });
  button(QStringLiteral("&Удалить"), "delete", [this] { DeleteCondition(); });
  button(QStringLiteral("Вы&ше"), "up", [this] { MoveCondition(-1); });
  button(QStringLiteral("Ни&же"), "down", [this] { MoveCondition(+1); });
  buttons->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(m_conditions, 1);
  row->addLayout(buttons);

  const auto key = [this](QKeySequence sequence, auto slot) {
    auto* shortcut = new QShortcut(sequence, this);
    connect(shortcut, &QShortcut::activated, this, slot);
  };
  // Insert adds a condition and Ctrl+Up or Ctrl+Down move the current one, mirroring the buttons.
  key(QKeySequence(Qt::Key_Insert), [this] { AddCondition(); });
  key(QKeySequence(Qt::Key_Delete), [this] {
    // Delete in a text field deletes text.
    if (focusWidget() == m_conditions) DeleteCondition();
  });
  key(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveCondition(-1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveCondition(+1); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_caption);
  layout->addLayout(row, 1);
  layout->addWidget(EditorButtons(this));
  // The first condition, if any, starts as the current row.
  Fill(0);
  resize(680, 400);
}

AttestKindEditor::~AttestKindEditor() { DeleteChildrenFirst(*this); }

bool AttestKindEditor::Edit(const TDatasetSPC& dataset, const TAttestKindList& list, int position, TAttestKind& kind,
                            QWidget* parent) {
  AttestKindEditor editor(dataset, list, position, kind, parent);
  // A cancelled dialog leaves kind untouched; an accepted one overwrites it with the logic's copy.
  if (editor.exec() != QDialog::Accepted) return false;
  kind = editor.Logic().Kind();
  return true;
}

// Gives -1 when no row is current. EditCondition stops on that value, while DeleteCondition and
// MoveCondition leave it to m_logic.
int AttestKindEditor::Current() const { return m_conditions->indexOfTopLevelItem(m_conditions->currentItem()); }

void AttestKindEditor::Fill(int current) {
  m_conditions->clear();
  for (const auto& row : m_logic.Rows()) {
    m_conditions->addTopLevelItem(new QTreeWidgetItem({ToQ(row[0]), ToQ(row[1]), ToQ(row[2])}));
  }
  const int count = m_conditions->topLevelItemCount();
  // The wanted row is clamped into range. Deleting the last of 3 rows calls Fill(2), which selects
  // row 1; an empty list selects nothing.
  if (count > 0) m_conditions->setCurrentItem(m_conditions->topLevelItem(std::clamp(current, 0, count - 1)));
  m_conditions->resizeColumnToContents(0);
  m_conditions->resizeColumnToContents(1);
  m_caption->setText(ToQ(m_logic.ListCaption()));
}

void AttestKindEditor::AddCondition() {
  if (!m_logic.CanAddCondition()) return;
  // std::nullopt asks ConditionEditor for a new condition.
  const auto condition = ConditionEditor::Edit(m_logic.Dataset(), m_logic.Kind().dataKind, std::nullopt, this);
  if (!condition || !m_logic.AddCondition(*condition)) return;
  // Afterwards the last row is selected.
  Fill(static_cast<int>(m_logic.Kind().conditions.size()) - 1);
}

void AttestKindEditor::EditCondition() {
  const int index = Current();
  if (index < 0) return;
  const auto condition = ConditionEditor::Edit(m_logic.Dataset(), m_logic.Kind().dataKind,
                                               m_logic.Kind().conditions[static_cast<std::size_t>(index)], this);
  if (!condition) return;
  // The result of ReplaceCondition is not checked; the same row stays current after the rebuild.
  m_logic.ReplaceCondition(index, *condition);
  Fill(index);
}

void AttestKindEditor::DeleteCondition() {
  const int index = Current();
  // The same row number stays current and now holds the following condition; at the end it is
  // clamped back by one.
  if (m_logic.DeleteCondition(index)) Fill(index);
}

void AttestKindEditor::MoveCondition(int direction) {
  const int index = Current();
  // The selection follows the moved condition, so moving row 2 up selects row 1.
  if (m_logic.MoveCondition(index, direction)) Fill(index + direction);
}

void AttestKindEditor::accept() {
  // The name and note are copied into the kind before m_logic.Accept judges it. A refusal leaves
  // them copied and keeps the dialog open.
  m_logic.Kind().name = FromQ(m_name->text());
  m_logic.Kind().note = FromQ(m_note->text());
  if (m_logic.Accept()) QDialog::accept();
}

// --- the condition editor ---

ConditionEditor::ConditionEditor(const TDatasetSPC& dataset, DataKind kind, std::optional<TAttestCondition> condition,
                                 QWidget* parent)
    : QDialog(parent), m_logic(dataset, kind, condition) {
  setObjectName(QStringLiteral("dlgCondition"));
  setWindowTitle(ToQ(m_logic.Caption()));
  const TAttestCondition& c = m_logic.Condition();
  m_parameter = new QComboBox(this);
  m_parameter->setObjectName(QStringLiteral("parameter"));
  for (const std::string& name : m_logic.ParameterNames()) m_parameter->addItem(ToQ(name));
  // The parameter list and its current entry both come from m_logic.
  m_parameter->setCurrentIndex(m_logic.ParameterIndex());
  auto* parameterLabel = new QLabel(QStringLiteral("&Параметр процесса:"), this);
  parameterLabel->setBuddy(m_parameter);

  m_characteristicRequired = new QRadioButton(QStringLiteral("Требование на &значение характеристики"), this);
  m_characteristicRequired->setObjectName(QStringLiteral("characteristicRequired"));
  m_stabilityRequired = new QRadioButton(
      QStringLiteral("Требование &стабильности процесса (отсутствия признаков влияния особых причин вариации)"), this);
  m_stabilityRequired->setObjectName(QStringLiteral("stabilityRequired"));
  auto* group = new QButtonGroup(this);
  group->addButton(m_characteristicRequired);
  group->addButton(m_stabilityRequired);
  (c.kind == attest::kStability ? m_stabilityRequired : m_characteristicRequired)->setChecked(true);

  m_characteristic = new QComboBox(this);
  m_characteristic->setObjectName(QStringLiteral("characteristic"));
  for (int n = 1; n <= kAttestCharacteristicCount; ++n) m_characteristic->addItem(ToQ(Tr(Lang::Ru, FindAttestCharacteristic(n)->name)));
  // The combo indexes are the numbers minus one (characteristics 1..kAttestCharacteristicCount,
  // chart sets alike); accept adds the 1 back.
  m_characteristic->setCurrentIndex(c.characteristic - 1);
  auto* characteristicLabel = new QLabel(QStringLiteral("&Характеристика:"), this);
  characteristicLabel->setBuddy(m_characteristic);
  m_norm = new QLineEdit(ToQ(m_logic.NormText()), this);
  m_norm->setObjectName(QStringLiteral("norm"));
  m_normLabel = new QLabel(this);
  m_normLabel->setObjectName(QStringLiteral("normLabel"));
  m_normLabel->setBuddy(m_norm);
  m_chartSet = new QComboBox(this);
  m_chartSet->setObjectName(QStringLiteral("chartSet"));
  for (int n = 1; n <= kAttestChartSetCount; ++n) m_chartSet->addItem(ToQ(FindAttestChartSet(n)->name));
  m_chartSet->setCurrentIndex(c.chartSet - 1);
  auto* chartSetLabel = new QLabel(QStringLiteral("&контрольные карты, по которым проверяется стабильность:"), this);
  chartSetLabel->setBuddy(m_chartSet);

  auto* layout = new QVBoxLayout(this);
  auto* parameterRow = new QHBoxLayout;
  parameterRow->addWidget(parameterLabel);
  parameterRow->addWidget(m_parameter, 1);
  layout->addLayout(parameterRow);
  layout->addWidget(m_characteristicRequired);
  auto* characteristicRow = new QHBoxLayout;
  characteristicRow->addSpacing(24);
  characteristicRow->addWidget(characteristicLabel);
  characteristicRow->addWidget(m_characteristic);
  characteristicRow->addWidget(m_normLabel);
  characteristicRow->addWidget(m_norm);
  characteristicRow->addStretch(1);
  layout->addLayout(characteristicRow);
  layout->addWidget(m_stabilityRequired);
  auto* chartSetRow = new QHBoxLayout;
  chartSetRow->addSpacing(24);
  chartSetRow->addWidget(chartSetLabel);
  chartSetRow->addWidget(m_chartSet);
  chartSetRow->addStretch(1);
  layout->addLayout(chartSetRow);
  layout->addStretch(1);
  layout->addWidget(EditorButtons(this));

  // The group is exclusive, so choosing stability unchecks the first button, and its toggled
  // signal covers both choices.
  connect(m_characteristicRequired, &QRadioButton::toggled, this, &ConditionEditor::ShowChoices);
  connect(m_characteristic, &QComboBox::currentIndexChanged, this, &ConditionEditor::ShowChoices);
  ShowChoices();
}

ConditionEditor::~ConditionEditor() { DeleteChildrenFirst(*this); }

std::optional<TAttestCondition> ConditionEditor::Edit(const TDatasetSPC& dataset, DataKind kind,
                                                      std::optional<TAttestCondition> condition, QWidget* parent) {
  ConditionEditor editor(dataset, kind, condition, parent);
  // A refusal is shown before the dialog would open, and then the dialog never appears.
  const std::string refusal = editor.m_logic.Refusal();
  if (!refusal.empty()) {
    ShowError(refusal);
    return std::nullopt;
  }
  if (editor.exec() != QDialog::Accepted) return std::nullopt;
  return editor.Result();
}

void ConditionEditor::ShowChoices() {
  const bool characteristic = m_characteristicRequired->isChecked();
  m_characteristic->setEnabled(characteristic);
  m_norm->setEnabled(characteristic);
  m_normLabel->setEnabled(characteristic);
  m_chartSet->setEnabled(!characteristic);
  // The norm label follows the chosen characteristic, with '&' in front for its mnemonic; index 0
  // asks NormLabel for characteristic 1.
  m_normLabel->setText(QStringLiteral("&") + ToQ(NormLabel(m_characteristic->currentIndex() + 1)) + QStringLiteral(":"));
}

void ConditionEditor::accept() {
  // All values are passed whichever button is checked. The dialog closes only when m_logic.Accept
  // returns a condition, which is kept in m_result.
  m_result = m_logic.Accept(m_parameter->currentIndex(),
                            m_stabilityRequired->isChecked() ? attest::kStability : attest::kCharacteristic,
                            m_characteristic->currentIndex() + 1, m_chartSet->currentIndex() + 1,
                            FromQ(m_norm->text()));
  if (m_result) QDialog::accept();
}

}  // namespace mv::ui
