/*
 * The attribute (range) study has three pages and a part dialog, all working on one record held by
 * reference. The settings page fixes the number of operators and trials and the way the reference
 * decision is found, then locks itself. The operators page assigns each operator a person from the
 * dataset's reference book. The parts page lists the parts and opens TfrmMSARangePart for one of
 * them. That dialog holds a grid of accept/reject decisions, operators by trials, in a
 * RangePartSession. Next to the grid it shows either a reference value or an expert decision,
 * chosen by the record's refMethod; on OK the session's Confirm receives the record and reports
 * the stored position. Each page emits edited() after every change the user makes.
 */
#include "ui/msa_range_pages.h"

#include <algorithm>

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/msa_entry_logic.h"
#include "core/messages.h"
#include "msa/dataset_msa.h"
#include "ui/editor_fields.h"
#include "ui/msa_entry_widgets.h"
#include "ui/reference_book.h"
#include "ui/ui_text.h"

namespace mv::ui {

namespace {

// This is true only for a parameter that has at least one of its lower or upper limits. Add and
// Edit pass the result to the logic that decides whether a part may be entered.
bool HasToleranceLimit(const msa::TDetailParameter* p) { return p && (p->Lsl() || p->Usl()); }

// The operator number op is 1-based. Without a dataset, the label is the operator's stored letter
// when that letter is an uppercase Latin letter, and otherwise the letter by position, so op 3
// gives 'C'.
QString OperatorLabel(const TMSAInspection_Range& record, const MsaEntryContext& ctx, int op) {
  if (ctx.dataset) return ToQ(msa::AttributeOperatorLabel(record, *ctx.dataset, op));
  const char letter = record.operators[static_cast<std::size_t>(op - 1)].letter;
  return QString(QChar(letter >= 'A' && letter <= 'Z' ? letter : 'A' + op - 1));
}

}  // namespace

// ---- initial settings ----

MsaRangeSettingsPage::MsaRangeSettingsPage(TMSAInspection_Range& record, const MsaEntryContext& ctx, QWidget* parent)
    : QWidget(parent), m_record(record), m_ctx(ctx) {
  setObjectName(QStringLiteral("MsaRangeSettingsPage"));
  // Both counts start at 3; Reload replaces them only when the record already holds counts.
  m_operators = TextField("operatorCount", "3", 2);
  m_trials = TextField("trialCount", "3", 2);
  auto* operatorsLabel = new QLabel(QStringLiteral("Количество &контролеров (2..8):"));
  operatorsLabel->setBuddy(m_operators);
  auto* trialsLabel = new QLabel(QStringLiteral("Количество п&опыток (1..8):"));
  trialsLabel->setBuddy(m_trials);
  auto* form = new QFormLayout;
  form->addRow(operatorsLabel, m_operators);
  form->addRow(trialsLabel, m_trials);

  auto* methodBox = new QGroupBox(QStringLiteral(" Способ определения опорного решения по образцу (REF) "));
  methodBox->setObjectName(QStringLiteral("refMethod"));
  m_method = new QButtonGroup(this);
  auto* byValue = new QRadioButton(QStringLiteral("по опорному &значению и допуску параметра"));
  byValue->setObjectName(QStringLiteral("refByValue"));
  auto* byExpert = new QRadioButton(QStringLiteral("&экспертное решение"));
  byExpert->setObjectName(QStringLiteral("refByExpert"));
  // The button ids 0 and 1 are the values of refMethod. checkedId() therefore goes straight to
  // ApplyRangeSettings, and Reload checks a button by the same number.
  m_method->addButton(byValue, 0);
  m_method->addButton(byExpert, 1);
  auto* methodLayout = new QVBoxLayout(methodBox);
  methodLayout->addWidget(byValue);
  methodLayout->addWidget(byExpert);

  m_apply = SideButton("applySettings", QStringLiteral("&Применить установки"));
  // The click ignores Apply's result because a failure has already shown its error and placed the
  // focus.
  connect(m_apply, &QPushButton::clicked, this, [this] { (void)Apply(); });
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(m_apply);
  applyRow->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(methodBox);
  layout->addLayout(applyRow);
  layout->addStretch();
  ChainTabOrder({m_operators, m_trials, byValue, byExpert, m_apply});
  Reload();
}

void MsaRangeSettingsPage::Reload() {
  const bool done = m_record.InitialSettingsDone();
  // A study that holds counts already (settled, or read from an older file without the flag)
  // offers them; a new one the defaults of 3 operators and 3 trials.
  if (done || m_record.operatorCount > 0) {
    m_operators->setText(QString::number(m_record.operatorCount));
    m_trials->setText(QString::number(m_record.trials));
  }
  // Any refMethod other than 1 shows the by-value choice.
  m_method->button(m_record.refMethod == 1 ? 1 : 0)->setChecked(true);
  // Once the settings are done, the counts, the method and the Apply button are all locked.
  m_operators->setReadOnly(done);
  m_trials->setReadOnly(done);
  for (QAbstractButton* b : m_method->buttons()) b->setEnabled(!done);
  m_apply->setEnabled(!done);
}

bool MsaRangeSettingsPage::Apply() {
  // Settings that are already done are left alone and count as applied, so a second call changes
  // nothing.
  if (m_record.InitialSettingsDone()) return true;
  const std::string error =
      msa::ApplyRangeSettings(m_record, FieldText(m_operators), FieldText(m_trials), m_method->checkedId());
  if (!error.empty()) {
    ShowError(error);
    // The error text decides which field gets the focus: a message naming the operators goes to
    // the operator count, and any other message goes to the trials.
    FocusField(error.find("контролеров") != std::string::npos ? m_operators : m_trials);
    return false;
  }
  // Reloading after success locks the fields. settingsApplied is emitted after edited.
  Reload();
  Q_EMIT edited();
  Q_EMIT settingsApplied();
  return true;
}

// ---- operators ----

MsaRangeOperatorsPage::MsaRangeOperatorsPage(TMSAInspection_Range& record, const MsaEntryContext& ctx, QWidget* parent)
    : QWidget(parent), m_record(record), m_ctx(ctx) {
  setObjectName(QStringLiteral("MsaRangeOperatorsPage"));
  // choosePerson is a replaceable function. This default returns false when there is no dataset,
  // so ChoosePerson then changes nothing; otherwise it opens the dataset's book 1 on the given
  // reference.
  choosePerson = [this](msa::UniRef& ref) {
    if (!m_ctx.dataset) return false;
    return ShowReferenceBook(msa::DatasetBookContext(*m_ctx.dataset, 1), ref, false, this);
  };
  m_list = new EntryListView("operatorList");
  m_model = new EntryTableModel(this);
  m_model->headers = [] { return QStringList{QStringLiteral(" Контролер"), QStringLiteral(" Сотрудник")}; };
  // The record's operator count is capped at kMaxOperators, so a larger count still shows no more
  // than that many rows.
  m_model->rows = [this] { return std::min<int>(m_record.operatorCount, TMSAInspection_Range::kMaxOperators); };
  m_model->cell = [this](int row, int column) {
    const RangeOperator& o = m_record.operators[static_cast<std::size_t>(row)];
    if (column == 0) return QString(QChar(o.letter >= 'A' && o.letter <= 'Z' ? o.letter : 'A' + row));
    // A person id of 0 means no person, and without a dataset no name can be looked up; either
    // case shows the placeholder.
    if (!m_ctx.dataset || o.personId == 0) return QStringLiteral("<не выбран>");
    return ToQ(m_ctx.dataset->RefName(1, msa::UniRef{static_cast<std::int32_t>(o.personId), 0}));
  };
  m_list->setModel(m_model);
  auto* caption = new QLabel(QStringLiteral("&Контролеры:"));
  caption->setBuddy(m_list);
  auto* choose = SideButton("choosePerson", QStringLiteral("&Выбрать сотрудника..."));
  auto* clear = SideButton("clearPerson", QStringLiteral("&Очистить"));
  connect(choose, &QPushButton::clicked, this, &MsaRangeOperatorsPage::ChoosePerson);
  connect(clear, &QPushButton::clicked, this, &MsaRangeOperatorsPage::ClearPerson);
  // Enter or a double click chooses a person and Delete clears one, just as the two buttons do.
  connect(m_list, &EntryListView::editRequested, this, &MsaRangeOperatorsPage::ChoosePerson);
  connect(m_list, &EntryListView::deleteRequested, this, &MsaRangeOperatorsPage::ClearPerson);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(choose);
  buttons->addWidget(clear);
  buttons->addStretch();
  auto* row = new QHBoxLayout;
  row->addWidget(m_list, 1);
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addLayout(row, 1);
  ChainTabOrder({m_list, choose, clear});
  Reload();
}

void MsaRangeOperatorsPage::Reload() {
  const int current = m_list->CurrentRow();
  m_model->Refresh();
  const int count = m_model->rowCount();
  // The current row is kept, clamped to the rows that remain.
  if (count > 0) m_list->SelectRow(std::clamp(current, 0, count - 1));
}

void MsaRangeOperatorsPage::ChoosePerson() {
  const int row = m_list->CurrentRow();
  if (row < 0 || row >= m_model->rowCount() || !choosePerson) return;
  // The book starts from the operator's current person; if a choice is made, ref.id carries it.
  msa::UniRef ref{static_cast<std::int32_t>(m_record.operators[static_cast<std::size_t>(row)].personId), 0};
  if (!choosePerson(ref)) return;
  // Operators are numbered from 1 here. A refusal shows its error and emits no edited().
  const std::string error = msa::SetRangeOperatorPerson(m_record, row + 1, ref.id);
  if (!error.empty()) {
    ShowError(error);
    return;
  }
  Reload();
  Q_EMIT edited();
}

void MsaRangeOperatorsPage::ClearPerson() {
  const int row = m_list->CurrentRow();
  // Clearing an operator who has no person does nothing, so edited() is not emitted without a
  // change.
  if (row < 0 || row >= m_model->rowCount() || m_record.operators[static_cast<std::size_t>(row)].personId == 0) return;
  (void)msa::SetRangeOperatorPerson(m_record, row + 1, 0);
  Reload();
  Q_EMIT edited();
}

// ---- the part dialog ----

TfrmMSARangePart::TfrmMSARangePart(TMSAInspection_Range& record, int position, const MsaEntryContext& ctx,
                                   QWidget* parent)
    : QDialog(parent), m_record(record), m_ctx(ctx),
      m_session(std::make_unique<msa::RangePartSession>(record, position)) {
  setObjectName(QStringLiteral("TfrmMSARangePart"));
  setWindowTitle(ToQ(m_session->Title()));
  m_grid = new EntryListView("decisions");
  // Single cells rather than whole rows are current, so Space and a double click toggle one
  // decision at a time.
  m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  m_grid->verticalHeader()->show();
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  m_model = new EntryTableModel(this);
  m_model->headers = [this] {
    QStringList h;
    for (int t = 1; t <= m_session->Trials(); ++t) h << QStringLiteral("Попытка %1").arg(t);
    return h;
  };
  m_model->rows = [this] { return m_session->Operators(); };
  m_model->rowHeader = [this](int row, int) { return OperatorLabel(m_record, m_ctx, row + 1); };
  // Rows are operators and columns are trials, both counted from 1 in the session, so cell (0, 2)
  // is operator 1's third trial.
  m_model->cell = [this](int row, int column) {
    return m_session->Decision(row + 1, column + 1) ? QStringLiteral("1 - принято") : QStringLiteral("0 - отклонено");
  };
  // Accepted and rejected decisions get different backgrounds.
  m_model->background = [this](int row, int column) {
    return QVariant(m_session->Decision(row + 1, column + 1) ? QColor(0xD5, 0xFF, 0xD5) : QColor(0xFF, 0xD0, 0xFF));
  };
  // The refresh comes before setModel, so the view reads the session's counts and headers from the
  // start.
  m_model->Refresh();
  m_grid->setModel(m_model);
  // A current cell is set from the start, so Space works before any click.
  m_grid->setCurrentIndex(m_model->index(0, 0));
  connect(m_grid, &EntryListView::spacePressed, this, &TfrmMSARangePart::ToggleCurrent);
  // Enter is the dialog's OK here; a double click (editRequested) toggles like Space.
  m_grid->SetEnterEdits(false);
  connect(m_grid, &EntryListView::editRequested, this, &TfrmMSARangePart::ToggleCurrent);
  auto* gridLabel = new QLabel(QStringLiteral("&Решения контролеров (Пробел или двойной щелчок меняет решение):"));
  gridLabel->setBuddy(m_grid);

  auto* rejectAll = SideButton("rejectAll", QStringLiteral("&Отклонено всеми (0)"));
  auto* acceptAll = SideButton("acceptAll", QStringLiteral("&Принято всеми (1)"));
  // SetAll sets every decision at once, and Refresh re-reads the whole grid, backgrounds included.
  const auto setAll = [this](int value) {
    m_session->SetAll(value);
    m_model->Refresh();
  };
  connect(rejectAll, &QPushButton::clicked, this, [setAll] { setAll(0); });
  connect(acceptAll, &QPushButton::clicked, this, [setAll] { setAll(1); });
  auto* allRow = new QHBoxLayout;
  allRow->addWidget(rejectAll);
  allRow->addWidget(acceptAll);
  allRow->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gridLabel);
  layout->addWidget(m_grid, 1);
  layout->addLayout(allRow);
  std::vector<QWidget*> order = {m_grid, rejectAll, acceptAll};
  const msa::TDetailParameter* parameter = ChosenParameter(ctx);
  // With refMethod 0 the dialog takes a reference value shown beside the chosen parameter's
  // tolerance line. Any other value takes an expert decision through radio ids 0 and 1.
  if (record.refMethod == 0) {
    m_reference = TextField("reference", m_session->ReferenceText(), 30);
    auto* referenceLabel = new QLabel(QStringLiteral("Опорное &значение:"));
    referenceLabel->setBuddy(m_reference);
    auto* tolerance = new QLabel(ToQ(msa::RangePartSession::ToleranceLine(parameter)));
    tolerance->setObjectName(QStringLiteral("tolerance"));
    auto* note = new QLabel(ToQ(msa::RangePartSession::kRefNote));
    note->setObjectName(QStringLiteral("refNote"));
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(referenceLabel, m_reference);
    form->addRow(QString(), tolerance);
    layout->addLayout(form);
    layout->addWidget(note);
    order.push_back(m_reference);
  } else {
    auto* box = new QGroupBox(QStringLiteral(" Экспертное опорное решение по образцу (REF) "));
    box->setObjectName(QStringLiteral("expertRef"));
    m_expert = new QButtonGroup(this);
    auto* reject = new QRadioButton(QStringLiteral("&0 - отклонено"));
    reject->setObjectName(QStringLiteral("expertReject"));
    auto* accept = new QRadioButton(QStringLiteral("&1 - принято"));
    accept->setObjectName(QStringLiteral("expertAccept"));
    m_expert->addButton(reject, 0);
    m_expert->addButton(accept, 1);
    (m_session->ExpertChoice() ? accept : reject)->setChecked(true);
    auto* row = new QHBoxLayout(box);
    row->addWidget(reject);
    row->addWidget(accept);
    row->addStretch();
    layout->addWidget(box);
    order.push_back(reject);
    order.push_back(accept);
  }
  layout->addWidget(EditorButtons(this));
  ChainTabOrder(order);
  m_grid->setFocus();
  // The height grows with the operators: 3 operators give 200 + 90 = 290.
  resize(560, 200 + 30 * m_session->Operators());
}

TfrmMSARangePart::~TfrmMSARangePart() = default;

void TfrmMSARangePart::ToggleCurrent() {
  const QModelIndex index = m_grid->currentIndex();
  if (!index.isValid()) return;
  m_session->Toggle(index.row() + 1, index.column() + 1);
  // Only the toggled cell is repainted, since the session already holds its new decision.
  Q_EMIT m_model->dataChanged(index, index);
}

void TfrmMSARangePart::accept() {
  // Only the control of the chosen method exists. In expert mode the reference text is empty, and
  // in value mode the expert choice is 0.
  const std::string referenceText = m_reference ? FieldText(m_reference) : std::string();
  const int expert = m_expert ? m_expert->checkedId() : 0;
  // Confirm receives the page's record itself together with the chosen parameter and fills
  // m_stored. An error keeps the dialog open, focusing the reference when there is one.
  const std::string error = m_session->Confirm(m_record, ChosenParameter(m_ctx), referenceText, expert, m_stored);
  if (!error.empty()) {
    ShowError(error);
    if (m_reference) FocusField(m_reference);
    return;
  }
  QDialog::accept();
}

// ---- the parts list ----

MsaRangeDataPage::MsaRangeDataPage(TMSAInspection_Range& record, const MsaEntryContext& ctx, QWidget* parent)
    : QWidget(parent), m_record(record), m_ctx(ctx) {
  setObjectName(QStringLiteral("MsaRangeDataPage"));
  m_list = new EntryListView("partList");
  // The last column keeps its own width; Reload sizes every column to its contents.
  m_list->horizontalHeader()->setStretchLastSection(false);
  m_model = new EntryTableModel(this);
  // The headers are re-read from the record on every Refresh, so they follow the record's current
  // state.
  m_model->headers = [this] {
    QStringList h;
    for (const std::string& c : msa::RangePartColumns(m_record)) h << ToQ(c);
    return h;
  };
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

void MsaRangeDataPage::Reload() {
  const int current = m_list->CurrentRow();
  m_rows.clear();
  for (int row = 0; row < static_cast<int>(m_record.parts.size()); ++row) m_rows.push_back(msa::RangePartRow(m_record, row));
  m_model->Refresh();
  const int count = static_cast<int>(m_record.parts.size());
  // With 5 parts the caption reads "&Образцы (5):".
  m_caption->setText(QStringLiteral("&Образцы (%1):").arg(count));
  m_edit->setEnabled(count > 0);
  m_delete->setEnabled(count > 0);
  m_list->resizeColumnsToContents();
  if (count > 0) m_list->SelectRow(std::clamp(current, 0, count - 1));
}

void MsaRangeDataPage::Add() {
  // The logic is asked separately for adding (true) and editing (false), together with whether the
  // chosen parameter has a tolerance limit. A refusal means the dialog never opens.
  const std::string refusal = msa::AttributePartEditError(m_record, true, HasToleranceLimit(ChosenParameter(m_ctx)));
  if (!refusal.empty()) {
    ShowError(refusal);
    return;
  }
  OpenPart(0);
}

void MsaRangeDataPage::Edit() {
  const int row = m_list->CurrentRow();
  if (row < 0 || row >= static_cast<int>(m_record.parts.size())) return;
  const std::string refusal = msa::AttributePartEditError(m_record, false, HasToleranceLimit(ChosenParameter(m_ctx)));
  if (!refusal.empty()) {
    ShowError(refusal);
    return;
  }
  OpenPart(row + 1);
}

void MsaRangeDataPage::OpenPart(int position) {
  // The dialog was given the record itself, and after OK nothing is copied back. The list is
  // reloaded from the record, and the 1-based position the dialog reports as stored becomes the
  // current row.
  TfrmMSARangePart dialog(m_record, position, m_ctx, this);
  if (dialog.exec() != QDialog::Accepted) return;
  Reload();
  m_list->SelectRow(dialog.Stored() - 1);
  Q_EMIT edited();
}

void MsaRangeDataPage::Delete() {
  const int row = m_list->CurrentRow();
  if (row < 0 || row >= static_cast<int>(m_record.parts.size())) return;
  // The question and the deletion use the 1-based part number, so row 0 is part 1.
  if (!Ask(msa::AttributeDeleteQuestion(row + 1))) return;
  (void)msa::DeleteRangePart(m_record, row + 1);
  Reload();
  Q_EMIT edited();
}

}  // namespace mv::ui
