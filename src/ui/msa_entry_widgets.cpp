/*
 * Holds the shared pieces of the MSA data pages. EntryTableModel is a read-only table whose
 * headers, rows, cells, backgrounds and row headers come from callbacks; the only thing it caches
 * is the header list taken at Refresh. EntryListView turns Insert, Enter, Delete, Space and paste
 * keys into signals. MeasurementListBox joins a view, a model and four buttons over a part's
 * values, editing through TfrmMSABiasMeasure and a clipboard import. BuildPartList lays out a
 * similar list and buttons for a page.
 */
#include "ui/msa_entry_widgets.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/msa_entry_logic.h"
#include "core/messages.h"
#include "platform/clipboard.h"
#include "platform/services.h"
#include "ui/editor_fields.h"
#include "ui/ui_text.h"

namespace mv::ui {

// ---- the model ----

void EntryTableModel::Refresh() {
  // This is a full reset, so the view loses its current index and selection; that is why callers
  // save the current row before Refresh and restore it afterwards.
  beginResetModel();
  // Headers are re-read only here, so a headers callback changed later shows only at the next
  // Refresh.
  m_headers = headers ? headers() : QStringList();
  endResetModel();
}

int EntryTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: child indexes have no rows, and without a rows callback the model is empty.
  return parent.isValid() || !rows ? 0 : rows();
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
  // The column count follows the cached headers, so before the first Refresh there are no columns.
  return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Any other role, or a role whose callback is unset, gives an empty QVariant, and the view falls
  // back to its defaults.
  if (role == Qt::DisplayRole && cell) return cell(index.row(), index.column());
  if (role == Qt::BackgroundRole && background) return background(index.row(), index.column());
  return {};
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // A section beyond the cached headers gets no header text.
  if (orientation == Qt::Horizontal) return section < m_headers.size() ? m_headers[section] : QVariant();
  // Vertical headers default to 1-based row numbers; a rowHeader callback receives column 0.
  return rowHeader ? QVariant(rowHeader(section, 0)) : QVariant(section + 1);
}

// ---- the list view ----

EntryListView::EntryListView(const char* name, QWidget* parent) : QTableView(parent) {
  setObjectName(QLatin1String(name));
  // Selection is whole rows, one at a time, with no in-place editing; changes go through the
  // page's dialogs.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the view instead of moving between cells, so the chained tab order reaches the
  // buttons.
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) Q_EMIT editRequested();
  });
}

int EntryListView::CurrentRow() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.row() : -1;
}

void EntryListView::SelectRow(int row) {
  if (!model() || row < 0 || row >= model()->rowCount()) return;
  // The current column is kept, so selecting a row does not move the focus to another column.
  const int column = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(model()->index(row, column));
  selectRow(row);
}

void EntryListView::keyPressEvent(QKeyEvent* event) {
  // Paste is matched by key sequence before anything else, so every paste key the platform
  // defines, with whatever modifiers, reaches pasteRequested.
  if (event->matches(QKeySequence::Paste)) {
    Q_EMIT pasteRequested();
    return;
  }
  // Keypad Enter and Delete arrive with the keypad modifier, so it counts as no modifier. With
  // Ctrl, Shift or Alt held, these keys go to the base view instead.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Insert: Q_EMIT insertRequested(); return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (!m_enterEdits) {
          // An ignored Enter passes to the parent widget, where a dialog's default button can take
          // it.
          event->ignore();
          return;
        }
        Q_EMIT editRequested();
        return;
      case Qt::Key_Delete: Q_EMIT deleteRequested(); return;
      case Qt::Key_Space: Q_EMIT spacePressed(); return;
      default: break;
    }
  }
  // All other keys keep the table's usual navigation.
  QTableView::keyPressEvent(event);
}

// ---- the measurement dialog ----

TfrmMSABiasMeasure::TfrmMSABiasMeasure(MsaPart& part, int position, int decimals, const msa::TDetailParameter* parameter,
                                       QWidget* parent)
    : QDialog(parent), m_part(part), m_position(position), m_parameter(parameter) {
  setObjectName(QStringLiteral("TfrmMSABiasMeasure"));
  // A position of 0 or below means a new value; otherwise the position is a 1-based index into
  // part.values.
  const bool isNew = position <= 0;
  setWindowTitle(ToQ(msa::MeasurementDialogTitle(isNew, static_cast<int>(part.values.size()), position)));
  m_value = new QLineEdit;
  m_value->setObjectName(QStringLiteral("value"));
  m_value->setMaxLength(30);
  // A position past the end leaves the field empty instead of reading outside the values.
  if (!isNew && position <= static_cast<int>(part.values.size())) {
    m_value->setText(ToQ(msa::MeasurementEditText(part.values[static_cast<std::size_t>(position - 1)], decimals)));
  }
  auto* label = new QLabel(QStringLiteral("&Результат измерения:"));
  label->setBuddy(m_value);
  auto* form = new QFormLayout;
  form->addRow(label, m_value);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(EditorButtons(this));
  m_value->setFocus();
  m_value->selectAll();
  setMinimumWidth(320);
}

void TfrmMSABiasMeasure::accept() {
  // The logic layer stores into the part or returns a message, and the dialog closes only when the
  // message is empty.
  const std::string error = msa::StoreMeasurement(m_part, m_position, FieldText(m_value), m_parameter);
  if (!error.empty()) {
    ShowError(error);
    FocusField(m_value);
    return;
  }
  QDialog::accept();
}

// ---- the measurement list ----

MeasurementListBox::MeasurementListBox(std::function<MsaPart&()> part, std::function<int()> decimals,
                                       std::function<const msa::TDetailParameter*()> parameter,
                                       std::function<QString(bool& red)> caption, QWidget* parent)
    : QWidget(parent),
      m_part(std::move(part)),
      m_decimals(std::move(decimals)),
      m_parameter(std::move(parameter)),
      m_caption(std::move(caption)) {
  setObjectName(QStringLiteral("measurements"));
  m_list = new EntryListView("measurementList");
  m_model = new EntryTableModel(this);
  m_model->headers = [] { return QStringList{ToQ(msa::kMeasurementColumns[0]), ToQ(msa::kMeasurementColumns[1])}; };
  m_model->rows = [this] { return static_cast<int>(m_part().values.size()); };
  m_model->cell = [this](int row, int column) {
    const auto& values = m_part().values;
    if (row < 0 || row >= static_cast<int>(values.size())) return QString();
    // Column 0 is the 1-based number, computed rather than stored. Column 1 formats the value with
    // the decimals the callback returns at that moment.
    return column == 0 ? QString::number(row + 1)
                       : ToQ(msa::MeasurementCell(values[static_cast<std::size_t>(row)], m_decimals()));
  };
  m_list->setModel(m_model);
  m_label = new QLabel;
  m_label->setObjectName(QStringLiteral("measurementsCaption"));
  // Making the list the buddy lets the caption's mnemonic move the focus to the list.
  m_label->setBuddy(m_list);
  m_add = SideButton("addMeasurement", QStringLiteral("&Добавить"));
  m_paste = SideButton("pasteMeasurements", QStringLiteral("&Вставить"));
  m_edit = SideButton("editMeasurement", QStringLiteral("&Изменить"));
  m_delete = SideButton("deleteMeasurement", QStringLiteral("&Удалить"));
  m_paste->setToolTip(QStringLiteral("Загрузить значения из буфера обмена (Ctrl+V)"));
  connect(m_add, &QPushButton::clicked, this, &MeasurementListBox::Add);
  connect(m_paste, &QPushButton::clicked, this, &MeasurementListBox::Paste);
  connect(m_edit, &QPushButton::clicked, this, &MeasurementListBox::Edit);
  connect(m_delete, &QPushButton::clicked, this, &MeasurementListBox::Delete);
  connect(m_list, &EntryListView::insertRequested, this, &MeasurementListBox::Add);
  connect(m_list, &EntryListView::editRequested, this, &MeasurementListBox::Edit);
  connect(m_list, &EntryListView::deleteRequested, this, &MeasurementListBox::Delete);
  connect(m_list, &EntryListView::pasteRequested, this, &MeasurementListBox::Paste);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {m_add, m_paste, m_edit, m_delete}) buttons->addWidget(b);
  buttons->addStretch();
  auto* row = new QHBoxLayout;
  row->addWidget(m_list, 1);
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_label);
  layout->addLayout(row, 1);
  ChainTabOrder({m_list, m_add, m_paste, m_edit, m_delete});
  Reload();
}

void MeasurementListBox::Reload() {
  const int current = m_list->CurrentRow();
  m_model->Refresh();
  const std::size_t count = m_part().values.size();
  bool red = false;
  // The caption's first letter is the mnemonic of the list.
  m_label->setText(QStringLiteral("&") + m_caption(red));
  // Whether the caption is red is decided by the caption callback; an empty style sheet restores
  // the default colour.
  m_label->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
  // The logic layer decides from the count alone which of the buttons are enabled.
  const msa::MeasurementButtons b = msa::MeasurementButtonsFor(count);
  m_add->setEnabled(b.add);
  m_paste->setEnabled(b.paste);
  m_edit->setEnabled(b.edit);
  m_delete->setEnabled(b.remove);
  // The previous row is restored, clamped to the new count; with no previous row (-1), the first
  // row is selected.
  if (count > 0) m_list->SelectRow(std::clamp(current, 0, static_cast<int>(count) - 1));
}

void MeasurementListBox::Add() {
  // The same rule that enables the button also guards the Insert key, which does not go through
  // the button.
  if (!msa::MeasurementButtonsFor(m_part().values.size()).add) return;
  TfrmMSABiasMeasure dialog(m_part(), 0, m_decimals(), m_parameter(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  Reload();
  // A new value is appended at the end, so the last row is selected.
  m_list->SelectRow(static_cast<int>(m_part().values.size()) - 1);
  Q_EMIT changed();
}

void MeasurementListBox::Edit() {
  const int row = m_list->CurrentRow();
  if (row < 0 || row >= static_cast<int>(m_part().values.size())) return;
  TfrmMSABiasMeasure dialog(m_part(), row + 1, m_decimals(), m_parameter(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  Reload();
  // The edited row stays selected.
  m_list->SelectRow(row);
  Q_EMIT changed();
}

void MeasurementListBox::Delete() {
  const int row = m_list->CurrentRow();
  // With no current row the position passed is 0. DeleteMeasurement decides whether anything is
  // removed, and when it returns false there is no reload and no changed signal.
  if (!msa::DeleteMeasurement(m_part(), row + 1)) return;
  Reload();
  Q_EMIT changed();
}

void MeasurementListBox::Paste() {
  if (!msa::MeasurementButtonsFor(m_part().values.size()).paste) return;
  // The clipboard is read through the platform service, and ClipboardRows splits its text into
  // rows for the importer.
  const std::string text = platform::Current<platform::IClipboard>().Text();
  const msa::ClipboardImportResult r = msa::ImportFromClipboard(
      m_part(), msa::ClipboardRows(text), [](const std::string& question) { return Ask(question); });
  // An error message can come together with appended values: it is shown first, and the list still
  // reloads if anything was appended.
  if (!r.error.empty()) ShowError(r.error);
  if (!r.appended) return;
  Reload();
  m_list->SelectRow(static_cast<int>(m_part().values.size()) - 1);
  Q_EMIT changed();
}

// An unset function and a function returning nullptr both mean that no parameter is chosen.
const msa::TDetailParameter* ChosenParameter(const MsaEntryContext& ctx) { return ctx.parameter ? ctx.parameter() : nullptr; }

PartListControls BuildPartList(QWidget* page, EntryListView* list, const std::function<void()>& add,
                               const std::function<void()>& edit, const std::function<void()>& remove) {
  PartListControls c;
  c.caption = new QLabel;
  c.caption->setObjectName(QStringLiteral("partsCaption"));
  c.caption->setBuddy(list);
  c.add = SideButton("addPart", QStringLiteral("&Добавить"));
  c.edit = SideButton("editPart", QStringLiteral("&Изменить"));
  c.remove = SideButton("deletePart", QStringLiteral("&Удалить"));
  // Each connection uses page as its context object, so it ends when the page is destroyed.
  QObject::connect(c.add, &QPushButton::clicked, page, add);
  QObject::connect(c.edit, &QPushButton::clicked, page, edit);
  QObject::connect(c.remove, &QPushButton::clicked, page, remove);
  QObject::connect(list, &EntryListView::insertRequested, page, add);
  QObject::connect(list, &EntryListView::editRequested, page, edit);
  QObject::connect(list, &EntryListView::deleteRequested, page, remove);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {c.add, c.edit, c.remove}) buttons->addWidget(b);
  buttons->addStretch();
  auto* row = new QHBoxLayout;
  row->addWidget(list, 1);
  row->addLayout(buttons);
  // The layout is installed on page itself, so page must not already have a layout.
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(c.caption);
  layout->addLayout(row, 1);
  // Tab moves from the list to the add, edit and delete buttons in turn.
  ChainTabOrder({list, c.add, c.edit, c.remove});
  return c;
}

}  // namespace mv::ui
