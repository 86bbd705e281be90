/*
 * The linearity data page shows the study's parts as rows of texts rebuilt from the record on each
 * Reload, and opens the part dialog either to add a part (position 0) or to edit one (its 1-based
 * position). The dialog works through a LinearityPartSession built from the record. Its reference
 * field, active box and measurement list all read and change that session, and every change of the
 * values or of the reference text recomputes the statistics table beside them. On OK the reference
 * is checked against its bounds and the session confirms. Only then does the page copy the
 * session's parts into its record, reload and emit edited().
 */
#include "ui/msa_linearity_pages.h"

#include <algorithm>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/msa_entry_logic.h"
#include "core/messages.h"
#include "ui/editor_fields.h"
#include "ui/msa_entry_widgets.h"
#include "ui/ui_text.h"

namespace mv::ui {

// ---- the part dialog ----

TfrmMSALinearPart::TfrmMSALinearPart(const TMSAInspection_Linearity& record, int position,
                                     const msa::TDetailParameter* parameter, QWidget* parent)
    : QDialog(parent), m_session(std::make_unique<msa::LinearityPartSession>(record, position)) {
  setObjectName(QStringLiteral("TfrmMSALinearPart"));
  setWindowTitle(ToQ(m_session->Title()));
  m_reference = new QLineEdit(ToQ(m_session->ReferenceText()));
  m_reference->setObjectName(QStringLiteral("reference"));
  m_reference->setMaxLength(30);
  // The filter below checks the reference when the focus moves from it to another field of this
  // dialog.
  m_reference->installEventFilter(this);
  auto* referenceLabel = new QLabel(QStringLiteral("&Опорное значение:"));
  referenceLabel->setBuddy(m_reference);
  m_active = new QCheckBox(QStringLiteral("Образец &активен"));
  m_active->setObjectName(QStringLiteral("active"));
  m_active->setChecked(m_session->Active());
  auto* form = new QFormLayout;
  form->addRow(referenceLabel, m_reference);
  form->addRow(QString(), m_active);

  // The list reaches the part, the decimals and the caption through the session on every call, so
  // it always follows the session's current part. The parameter is fixed for the dialog's
  // lifetime.
  m_measurements = new MeasurementListBox(
      [this]() -> MsaPart& { return m_session->Part(); }, [this] { return m_session->Decimals(); },
      [parameter] { return parameter; },
      [this](bool& red) { return ToQ(m_session->MeasurementsCaption(&red)); });
  // Both signals lead to a recomputation, because changing a measurement and typing a reference
  // each change what Statistics returns.
  connect(m_measurements, &MeasurementListBox::changed, this, &TfrmMSALinearPart::RefreshStatistics);
  connect(m_reference, &QLineEdit::textChanged, this, &TfrmMSALinearPart::RefreshStatistics);

  auto* stats = new EntryListView("statistics");
  // Taking no focus keeps the table out of the tab chain, which runs from the reference to the
  // active box to the list.
  stats->setFocusPolicy(Qt::NoFocus);
  m_statsModel = new EntryTableModel(this);
  m_statsModel->headers = [] { return QStringList{QStringLiteral(" Статистика"), QString()}; };
  m_statsModel->rows = [this] { return static_cast<int>(m_stats.size()); };
  m_statsModel->cell = [this](int row, int column) {
    if (row < 0 || row >= static_cast<int>(m_stats.size())) return QString();
    const auto& r = m_stats[static_cast<std::size_t>(row)];
    return ToQ(column == 0 ? r.first : r.second);
  };
  stats->setModel(m_statsModel);
  stats->setMaximumWidth(260);

  auto* middle = new QHBoxLayout;
  middle->addWidget(m_measurements, 1);
  middle->addWidget(stats);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(middle, 1);
  layout->addWidget(EditorButtons(this));
  ChainTabOrder({m_reference, m_active, m_measurements->List()});
  // This fills the statistics before the dialog is first shown; the signals above fire only on
  // later changes.
  RefreshStatistics();
  resize(620, 440);
  m_reference->setFocus();
}

TfrmMSALinearPart::~TfrmMSALinearPart() = default;

void TfrmMSALinearPart::RefreshStatistics() {
  // Statistics receive the raw reference text rather than a checked number, so the table follows
  // every keystroke, even text the check would refuse.
  m_stats = m_session->Statistics(FromQ(m_reference->text()));
  m_statsModel->Refresh();
}

bool TfrmMSALinearPart::CheckReference(double& value) {
  // The flag stays set while ValidateNumber may show its message. Without it, the focus leaving
  // the field for that message would start a second check from eventFilter.
  m_checking = true;
  const auto v = ValidateNumber("Опорное значение", FromQ(m_reference->text()), -msa::LinearityPartSession::kReferenceBound,
                                msa::LinearityPartSession::kReferenceBound);
  m_checking = false;
  // On a refusal the field takes the focus back and the caller keeps the dialog open.
  if (!v) {
    FocusField(m_reference);
    return false;
  }
  value = *v;
  return true;
}

bool TfrmMSALinearPart::eventFilter(QObject* watched, QEvent* event) {
  // The field is checked when it is left for another field of the dialog; a refusal takes the
  // focus back. Leaving it for OK or Cancel (OK checks anyway), for another window or while a
  // message is up checks nothing.
  if (watched == m_reference && event->type() == QEvent::FocusOut && !m_checking && isVisible()) {
    // The check is deferred to the next turn of the event loop, so that focusWidget() names the
    // widget that received the focus rather than the field that lost it.
    QTimer::singleShot(0, this, [this] {
      QWidget* now = focusWidget();
      if (!isVisible() || m_checking || !now || now == m_reference || now->window() != this) return;
      // OK and Cancel sit in the dialog's button box. Leaving the field for them checks nothing
      // here, because accept() runs its own check.
      if (qobject_cast<QDialogButtonBox*>(now->parentWidget())) return;
      double value = 0;
      (void)CheckReference(value);
    });
  }
  // The event is never consumed, so the field still gets its normal focus-out handling.
  return QDialog::eventFilter(watched, event);
}

void TfrmMSALinearPart::accept() {
  double reference = 0;
  // Confirm is reached only with a reference inside ±kReferenceBound. A warning from it keeps the
  // dialog open with the reference focused.
  if (!CheckReference(reference)) return;
  const std::string warning = m_session->Confirm(FromQ(m_reference->text()), reference, m_active->isChecked());
  if (!warning.empty()) {
    ShowWarning(warning);
    FocusField(m_reference);
    return;
  }
  QDialog::accept();
}

// ---- the page ----

MsaLinearityDataPage::MsaLinearityDataPage(TMSAInspection_Linearity& record, const MsaEntryContext& ctx,
                                           QWidget* parent)
    : QWidget(parent), m_record(record), m_ctx(ctx) {
  setObjectName(QStringLiteral("MsaLinearityDataPage"));
  m_list = new EntryListView("partList");
  m_model = new EntryTableModel(this);
  m_model->headers = [] {
    QStringList h;
    for (const char* c : msa::kLinearityColumns) h << ToQ(c);
    return h;
  };
  // ShowTexts binds the model to m_rows by reference. Reload rebuilds m_rows in place, and m_rows
  // lives as long as the page, which owns the model.
  m_model->ShowTexts(m_rows);
  m_list->setModel(m_model);
  const PartListControls controls =
      BuildPartList(this, m_list, [this] { Add(); }, [this] { Edit(); }, [this] { Delete(); });
  m_caption = controls.caption;
  m_add = controls.add;
  m_edit = controls.edit;
  m_delete = controls.remove;
  Reload();
}

void MsaLinearityDataPage::Reload() {
  const int current = m_list->CurrentRow();
  m_rows.clear();
  for (int row = 0; row < static_cast<int>(m_record.parts.size()); ++row) m_rows.push_back(msa::LinearityRow(m_record, row));
  m_model->Refresh();
  // The leading "&" makes the caption's first character its mnemonic.
  m_caption->setText(QStringLiteral("&") + ToQ(msa::LinearityPartsCaption(m_record)));
  const int count = static_cast<int>(m_record.parts.size());
  m_edit->setEnabled(count > 0);
  m_delete->setEnabled(count > 0);
  m_list->resizeColumnsToContents();
  // The previously current row is kept where possible. After the last of 5 parts is deleted, the
  // old row 4 clamps to 3; with no current row (-1), the first row is selected.
  if (count > 0) m_list->SelectRow(std::clamp(current, 0, count - 1));
}

void MsaLinearityDataPage::Add() {
  const std::string refusal = msa::LinearityAddError(m_record);
  if (!refusal.empty()) {
    ShowWarning(refusal);
    return;
  }
  OpenPart(0);
}

void MsaLinearityDataPage::Edit() {
  const int row = m_list->CurrentRow();
  // With no current row, or a row past the parts, nothing opens.
  if (row < 0 || row >= static_cast<int>(m_record.parts.size())) return;
  OpenPart(row + 1);
}

void MsaLinearityDataPage::OpenPart(int position) {
  TfrmMSALinearPart dialog(m_record, position, ChosenParameter(m_ctx), this);
  // When the session reports it is not Ok, the dialog is never shown and the record stays
  // unchanged.
  if (!dialog.Session().Ok()) return;
  if (dialog.exec() != QDialog::Accepted) return;
  // Only the parts are taken from the session's result; the rest of the page's record stays as it
  // was.
  m_record.parts = dialog.Session().Result().parts;
  Reload();
  // Selected() is 1-based, hence the -1. This overrides the row that Reload restored.
  m_list->SelectRow(dialog.Session().Selected() - 1);
  Q_EMIT edited();
}

void MsaLinearityDataPage::Delete() {
  const int row = m_list->CurrentRow();
  if (row < 0 || row >= static_cast<int>(m_record.parts.size())) return;
  // Positions passed to the logic are 1-based, so row 0 is part 1.
  if (!Ask(msa::LinearityDeleteQuestion(m_record, row + 1))) return;
  (void)msa::DeleteLinearityPart(m_record, row + 1);
  Reload();
  Q_EMIT edited();
}

}  // namespace mv::ui
