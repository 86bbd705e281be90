/*
 * Builds the calibre study's data page and its measurement dialog. The page holds two SidePanel
 * sets: index 0 serves side 1 (LSL) and index 1 serves side 2 (USL), each bound to the matching
 * CalibreSide of the record. Panels read rows through EntryTableModel callbacks and write through
 * msa:: functions. Add and Edit open TfrmMSACalibMeasure on a side; on OK the dialog stores the
 * part itself and reports the 1-based position it took, after which the page reloads that side and
 * emits edited.
 */
#include "ui/msa_calibre_pages.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/msa_entry_logic.h"
#include "core/messages.h"
#include "ui/editor_fields.h"
#include "ui/msa_entry_widgets.h"
#include "ui/ui_text.h"

namespace mv::ui {

// ---- the measurement dialog ----

TfrmMSACalibMeasure::TfrmMSACalibMeasure(CalibreSide& side, int position, int decimals, QWidget* parent)
    : QDialog(parent), m_side(side), m_position(position) {
  setObjectName(QStringLiteral("TfrmMSACalibMeasure"));
  // The title and the three starting field texts come from the side and position; position 0 gives
  // the fields for a new part.
  const msa::CalibreMeasureFields f = msa::CalibreMeasureOpen(side, position, decimals);
  setWindowTitle(ToQ(f.title));
  m_reference = TextField("reference", f.reference, 30);
  m_accepts = TextField("accepts", f.accepts, 5);
  m_trials = TextField("trials", f.trials, 5);
  auto* form = new QFormLayout;
  const auto add = [form](const QString& text, QLineEdit* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  add(QStringLiteral("&Опорное значение:"), m_reference);
  add(QStringLiteral("Количество &принятий:"), m_accepts);
  add(QStringLiteral("Количество про&верок:"), m_trials);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(EditorButtons(this));
  ChainTabOrder({m_reference, m_accepts, m_trials});
  m_reference->setFocus();
  setMinimumWidth(380);
}

void TfrmMSACalibMeasure::accept() {
  // On success m_stored receives the 1-based position the part landed at. Any non-empty message is
  // a refusal and keeps the dialog open.
  const std::string error = msa::ConfirmCalibreMeasure(m_side, m_position, FieldText(m_reference), FieldText(m_accepts),
                                                       FieldText(m_trials), m_stored);
  if (!error.empty()) {
    ShowError(error);
    // The field the refusal names takes the focus.
    if (error.find("принятий") != std::string::npos) {
      FocusField(m_accepts);
    } else if (error.find("проверок") != std::string::npos) {
      FocusField(m_trials);
    } else {
      // Any other refusal, including one about the reference value itself, puts the focus on the
      // reference field.
      FocusField(m_reference);
    }
    return;
  }
  QDialog::accept();
}

// ---- the page ----

MsaCalibreDataPage::MsaCalibreDataPage(TMSAInspection_Calibr& record, const MsaEntryContext& ctx, QWidget* parent)
    : QWidget(parent), m_record(record), m_ctx(ctx) {
  setObjectName(QStringLiteral("MsaCalibreDataPage"));
  auto* layout = new QHBoxLayout(this);
  // Side 1 goes on the left and side 2 on the right, with equal stretch.
  layout->addWidget(BuildPanel(1), 1);
  layout->addWidget(BuildPanel(2), 1);
  const SidePanel& a = m_panels[0];
  const SidePanel& b = m_panels[1];
  // Tab runs through the left panel first and then the right, in the order the controls appear.
  ChainTabOrder({a.inUse, a.limit, a.list, a.add, a.edit, a.remove, b.inUse, b.limit, b.list, b.add, b.edit, b.remove});
  Reload();
}

// Any side other than 2 maps to index 0, the same mapping Panel uses, so panel and record side
// always match.
CalibreSide& MsaCalibreDataPage::Side(int side) { return m_record.sides[side == 2 ? 1 : 0]; }

QWidget* MsaCalibreDataPage::BuildPanel(int side) {
  SidePanel& p = m_panels[side == 2 ? 1 : 0];
  const QString suffix = QString::number(side);
  p.box = new QGroupBox(ToQ(msa::CalibreSideTitle(side)));
  p.box->setObjectName(QStringLiteral("side") + suffix);
  p.inUse = new QCheckBox(side == 1 ? QStringLiteral("&Нижний предел используется") : QStringLiteral("&Верхний предел используется"));
  p.inUse->setObjectName(QStringLiteral("inUse") + suffix);
  p.controls = new QWidget;
  p.limit = new QLineEdit;
  p.limit->setObjectName(QStringLiteral("limit") + suffix);
  p.limit->setMaxLength(30);
  auto* limitLabel = new QLabel(side == 1 ? QStringLiteral("&Граница допуска (LSL):") : QStringLiteral("Гр&аница допуска (USL):"));
  limitLabel->setBuddy(p.limit);
  // Each side gets its own object name, so the two lists can be told apart.
  p.list = new EntryListView(side == 1 ? "partList1" : "partList2");
  p.model = new EntryTableModel(this);
  p.model->headers = [] {
    QStringList h;
    for (const char* c : msa::kCalibreColumns) h << ToQ(c);
    return h;
  };
  // The model keeps no copy of the rows. The count and the cells are read from the record each
  // time the view asks, so calling Refresh after a change is enough to show it.
  p.model->rows = [this, side] { return static_cast<int>(Side(side).parts.size()); };
  p.model->cell = [this, side](int row, int column) {
    const auto cells = msa::CalibreRow(Side(side), row, m_record.decimals);
    // A column beyond the cells CalibreRow returns shows as empty.
    return column >= 0 && column < static_cast<int>(cells.size()) ? ToQ(cells[static_cast<std::size_t>(column)]) : QString();
  };
  p.list->setModel(p.model);
  // Side 2 uses different mnemonic letters, so the buttons of the two panels have distinct Alt
  // keys.
  p.add = SideButton(side == 1 ? "addPart1" : "addPart2", side == 1 ? QStringLiteral("&Добавить") : QStringLiteral("Добави&ть"));
  p.edit = SideButton(side == 1 ? "editPart1" : "editPart2", side == 1 ? QStringLiteral("&Изменить") : QStringLiteral("Изм&енить"));
  p.remove = SideButton(side == 1 ? "deletePart1" : "deletePart2", side == 1 ? QStringLiteral("&Удалить") : QStringLiteral("Уда&лить"));
  connect(p.add, &QPushButton::clicked, this, [this, side] { Add(side); });
  connect(p.edit, &QPushButton::clicked, this, [this, side] { Edit(side); });
  connect(p.remove, &QPushButton::clicked, this, [this, side] { Delete(side); });
  connect(p.list, &EntryListView::insertRequested, this, [this, side] { Add(side); });
  connect(p.list, &EntryListView::editRequested, this, [this, side] { Edit(side); });
  connect(p.list, &EntryListView::deleteRequested, this, [this, side] { Delete(side); });
  connect(p.inUse, &QCheckBox::toggled, this, [this, side](bool on) {
    // Visibility follows the check box even during Reload; only the record write and the edited
    // signal are skipped while loading.
    Panel(side).controls->setVisible(on);
    if (m_loading) return;
    Side(side).active = on;
    Q_EMIT edited();
  });
  connect(p.limit, &QLineEdit::textEdited, this, [this, side](const QString& text) {
    if (m_loading) return;
    (void)msa::TakeCalibreLimit(Side(side), FromQ(text));
    Q_EMIT edited();
  });

  auto* form = new QFormLayout;
  form->addRow(limitLabel, p.limit);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {p.add, p.edit, p.remove}) buttons->addWidget(b);
  buttons->addStretch();
  auto* inner = new QVBoxLayout(p.controls);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addLayout(form);
  inner->addWidget(p.list, 1);
  inner->addLayout(buttons);
  auto* outer = new QVBoxLayout(p.box);
  outer->addWidget(p.inUse);
  outer->addWidget(p.controls, 1);
  return p.box;
}

void MsaCalibreDataPage::ReloadSide(int side) {
  const SidePanel& p = Panel(side);
  const CalibreSide& s = Side(side);
  // The current row is saved before Refresh resets the model and restored afterwards, clamped to
  // the new count. With 5 parts and row 4 current, deleting one leaves a count of 4 and selects
  // row 3; with no current row (-1), row 0 is selected.
  const int current = p.list->CurrentRow();
  p.model->Refresh();
  p.inUse->setChecked(s.active);
  p.controls->setVisible(s.active);
  p.limit->setText(ToQ(msa::CalibreLimitText(s, m_record.decimals)));
  const int count = static_cast<int>(s.parts.size());
  // Adding stops at CalibreSide::kMaxParts, while Edit and Delete need at least one part.
  p.add->setEnabled(count < CalibreSide::kMaxParts);
  p.edit->setEnabled(count > 0);
  p.remove->setEnabled(count > 0);
  p.list->resizeColumnsToContents();
  if (count > 0) p.list->SelectRow(std::clamp(current, 0, count - 1));
}

void MsaCalibreDataPage::Reload() {
  m_loading = true;
  ReloadSide(1);
  ReloadSide(2);
  m_loading = false;
}

void MsaCalibreDataPage::Add(int side) {
  // A non-empty message from the logic layer refuses the add before any dialog opens.
  const std::string refusal = msa::CalibreAddPartError(Side(side));
  if (!refusal.empty()) {
    ShowWarning(refusal);
    return;
  }
  TfrmMSACalibMeasure dialog(Side(side), 0, m_record.decimals, this);
  if (dialog.exec() != QDialog::Accepted) return;
  ReloadSide(side);
  // Stored is 1-based, so its row is one less. The new part may sit anywhere in the side's order,
  // not only at the end.
  Panel(side).list->SelectRow(dialog.Stored() - 1);
  Q_EMIT edited();
}

void MsaCalibreDataPage::Edit(int side) {
  const int row = Panel(side).list->CurrentRow();
  if (row < 0 || row >= static_cast<int>(Side(side).parts.size())) return;
  // The dialog takes 1-based positions, hence row + 1.
  TfrmMSACalibMeasure dialog(Side(side), row + 1, m_record.decimals, this);
  if (dialog.exec() != QDialog::Accepted) return;
  ReloadSide(side);
  Panel(side).list->SelectRow(dialog.Stored() - 1);
  Q_EMIT edited();
}

void MsaCalibreDataPage::Delete(int side) {
  const int row = Panel(side).list->CurrentRow();
  // With no current row the position passed is 0. DeleteCalibrePart decides whether anything is
  // removed, and when it returns false nothing is reloaded and edited is not emitted.
  if (!msa::DeleteCalibrePart(Side(side), row + 1)) return;
  ReloadSide(side);
  Q_EMIT edited();
}

}  // namespace mv::ui
