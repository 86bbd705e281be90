/*
 * The Qt page for one open MSA dataset, with its options dialog and its filter condition dialog.
 * StudyListModel stores no data of its own: it asks MsaDatasetWindowLogic for the row count and
 * for every cell, and the page resets it after the logic's list changes. TfrmDatasetMSA connects
 * buttons, double-clicks and keys to AddStudy, EditSelected, DeleteSelected and EditOptions. These
 * ask the logic, run an editor or dialog, redraw the list and emit DatasetChanged.
 * MsaOptionsDialog edits a private copy of the options and opens FilterConditionDialog for one
 * condition at a time; Result() merges the widget states into that copy. When the std::function
 * hooks openBook, datasetName, chooseKind and editStudy are set, they replace the page's own
 * windows.
 */
#include "ui/dataset_msa_window.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "ui/msa_study_editor.h"

namespace mv::ui {
namespace {

// Q and S convert between the logic's std::string and Qt strings; Qt reads and writes std::string
// as UTF-8 in both directions.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

// The studies of the list, one row each; the logic gives every cell.
class StudyListModel : public QAbstractTableModel {
 public:
  // Keeps a reference to the page's logic, so every query reads the logic's current list; nothing
  // is cached here.
  explicit StudyListModel(MsaDatasetWindowLogic& logic, QObject* parent) : QAbstractTableModel(parent), m_logic(logic) {}
  // A valid parent would be a cell, and a flat table has no children, so the count is 0 then.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_logic.RowCount(); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : MsaDatasetWindowLogic::kColumnCount;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the display role gets text; other roles return an empty QVariant, so the view uses its
    // defaults.
    if (role != Qt::DisplayRole) return {};
    return Q(m_logic.Cell(index.row(), index.column()));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Column titles come from the logic's kColumns, indexed by the section the view asks for.
    return Q(MsaDatasetWindowLogic::kColumns[static_cast<std::size_t>(section)]);
  }
  // An empty begin/end pair tells the view that everything changed, so it asks again for rows and
  // cells. The current index is lost, which is why callers select a row again afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  MsaDatasetWindowLogic& m_logic;
};

// Builds the page top to bottom: the bold caption, the study table, the purpose line and the
// button row. The logic wraps the dataset passed in.
TfrmDatasetMSA::TfrmDatasetMSA(TDatasetMSA& dataset, QWidget* parent) : QWidget(parent), m_logic(dataset) {
  setObjectName(QStringLiteral("TfrmDatasetMSA"));
  auto* layout = new QVBoxLayout(this);
  m_caption = new QLabel(this);
  QFont bold = m_caption->font();
  bold.setBold(true);
  m_caption->setFont(bold);
  layout->addWidget(m_caption);
  m_table = new QTableView(this);
  m_model = new StudyListModel(m_logic, this);
  m_table->setModel(m_model);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setStretchLastSection(true);
  // Fixed widths for the first four columns; the last one stretches to fill the rest.
  m_table->setColumnWidth(0, 40);
  m_table->setColumnWidth(1, 90);
  m_table->setColumnWidth(2, 260);
  m_table->setColumnWidth(3, 150);
  // The page filters the table's key presses, so Delete and Enter reach eventFilter before the
  // table handles them.
  m_table->installEventFilter(this);
  layout->addWidget(m_table, 1);
  m_purpose = new QLabel(this);
  layout->addWidget(m_purpose);

  auto* buttons = new QHBoxLayout;
  m_add = new QPushButton(QStringLiteral("&Создать"), this);
  m_edit = new QPushButton(QStringLiteral("&Изменить"), this);
  m_delete = new QPushButton(QStringLiteral("&Удалить"), this);
  const QString bookTitles[] = {QStringLiteral("Со&трудники"), QStringLiteral("Средства и&змерений"),
                                QStringLiteral("Из&делия")};
  // Button i opens reference book i + 1, the numbering that openBook expects.
  for (int i = 0; i < 3; ++i) m_books[i] = new QPushButton(bookTitles[i], this);
  m_options = new QPushButton(QStringLiteral("&Параметры..."), this);
  for (QPushButton* b : {m_add, m_edit, m_delete}) buttons->addWidget(b);
  buttons->addSpacing(16);
  for (QPushButton* b : m_books) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(m_options);
  layout->addLayout(buttons);

  connect(m_add, &QPushButton::clicked, this, &TfrmDatasetMSA::AddStudy);
  connect(m_edit, &QPushButton::clicked, this, &TfrmDatasetMSA::EditSelected);
  // The double-clicked index is ignored; the click has already made that row current, and
  // EditSelected reads the current index.
  connect(m_table, &QTableView::doubleClicked, this, [this] { EditSelected(); });
  connect(m_delete, &QPushButton::clicked, this, &TfrmDatasetMSA::DeleteSelected);
  connect(m_options, &QPushButton::clicked, this, &TfrmDatasetMSA::EditOptions);
  for (int i = 0; i < 3; ++i) {
    // Without a hook the click does nothing. With one, the list is rebuilt and DatasetChanged is
    // emitted after every opening, whether or not the book changed anything.
    connect(m_books[i], &QPushButton::clicked, this, [this, i] {
      if (!openBook) return;
      openBook(i + 1);
      Refresh();
      Q_EMIT DatasetChanged();
    });
  }
  // The selection model exists only after setModel, so this connection must come after it; it
  // keeps Edit and Delete enabled only while a row is current.
  connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButtons(); });
  // First fill of the caption, list and buttons.
  Refresh();
}

TfrmDatasetMSA::~TfrmDatasetMSA() = default;

void TfrmDatasetMSA::Refresh() {
  // After Detach the dataset may be gone, so nothing is read from it any more.
  if (m_detached) return;
  // The row is taken before the reset, because the reset clears the current index.
  const int row = m_table->currentIndex().row();
  m_logic.Rebuild();
  m_model->Reset();
  m_caption->setText(Q(m_logic.Caption()));
  m_caption->setStyleSheet(m_logic.CaptionAlarm() ? QStringLiteral("color: red") : QString());
  const std::string& purpose = m_logic.Dataset().purpose;
  // An empty purpose clears the line, so no bare label is left.
  m_purpose->setText(purpose.empty() ? QString() : QStringLiteral("Назначение:  ") + Q(purpose));
  // Clamping keeps a row near the old one: row 5 in a list now 3 long selects row 2, and no
  // current row (-1) selects row 0. An empty list selects nothing.
  if (m_logic.RowCount() > 0) m_table->selectRow(std::clamp(row, 0, m_logic.RowCount() - 1));
  UpdateButtons();
}

void TfrmDatasetMSA::UpdateButtons() {
  // Both tests are needed: the index alone can remain valid for a moment when the list has just
  // become empty.
  const bool hasRow = m_table->currentIndex().isValid() && m_logic.RowCount() > 0;
  m_delete->setEnabled(hasRow);
  m_edit->setEnabled(hasRow);
  // The book buttons depend only on whether openBook is set, not on the selection.
  for (QPushButton* b : m_books) b->setEnabled(static_cast<bool>(openBook));
}

void TfrmDatasetMSA::AddStudy() {
  // A non-empty refusal from the logic stops the add before any window opens.
  if (const std::string refusal = m_logic.CreateRefusal(); !refusal.empty()) {
    ShowError(refusal);
    return;
  }
  // Kind 0 means the chooser was cancelled.
  const int kind = chooseKind ? chooseKind() : ChooseStudyKind(this);
  if (kind == 0) return;
  // Taken before the editor runs: with 7 studies, ShowSaved is told 8.
  const int pos = m_logic.Dataset().StudyCount() + 1;
  // Study number 0 tells the editor to create a study; the editStudy hook, when set, replaces the
  // built-in editor.
  const bool saved = editStudy ? editStudy(0, kind) : EditStudy(m_logic.Dataset(), 0, kind, DatasetTitleName(), this);
  if (!saved) return;
  ShowSaved(pos, false);
}

void TfrmDatasetMSA::EditSelected() {
  const int row = m_table->currentIndex().row();
  // PositionAt maps the shown row, after filtering and sorting, to the study's number in the
  // dataset; 0 means there is no study to edit.
  const int pos = m_logic.PositionAt(row);
  if (pos == 0) return;
  // Refusals to edit are shown as information, unlike AddStudy's refusals, which are shown as
  // errors.
  if (const std::string refusal = m_logic.EditRefusal(row); !refusal.empty()) {
    ShowInfo(refusal);
    return;
  }
  // The kind is read from the stored study, so the editor opens the form that matches it.
  const int kind = static_cast<int>(m_logic.Dataset().Study(pos).kind);
  const bool saved = editStudy ? editStudy(pos, kind) : EditStudy(m_logic.Dataset(), pos, kind, DatasetTitleName(), this);
  if (!saved) return;
  ShowSaved(pos, true);
}

void TfrmDatasetMSA::ShowSaved(int pos, bool edited) {
  // Refresh is not used here; StudySaved reports the saved study's row in the updated list. A
  // negative row means the study is not shown, and hiddenMessage then says why.
  const MsaDatasetWindowLogic::SavedStudy saved = m_logic.StudySaved(pos, edited);
  m_model->Reset();
  m_caption->setText(Q(m_logic.Caption()));
  m_caption->setStyleSheet(m_logic.CaptionAlarm() ? QStringLiteral("color: red") : QString());
  // A negative row leaves the selection as the reset left it.
  if (saved.row >= 0) m_table->selectRow(saved.row);
  UpdateButtons();
  // The signal goes out before any message box, so listeners update before the modal box blocks.
  Q_EMIT DatasetChanged();
  if (!saved.hiddenMessage.empty()) ShowInfo(saved.hiddenMessage);
}

std::string TfrmDatasetMSA::DatasetTitleName() const {
  if (datasetName) return datasetName();
  const std::string& file = m_logic.Dataset().fileName;
  // A file such as /data/plant.msa gives "plant.msa"; a dataset that was never saved gets the
  // fixed title instead.
  return file.empty() ? std::string("Новый набор данных") : std::filesystem::path(file).filename().string();
}

void TfrmDatasetMSA::DeleteSelected() {
  const int row = m_table->currentIndex().row();
  // An empty question means there is nothing to delete for this row. If the user declines, the
  // dataset is unchanged.
  const std::string question = m_logic.DeleteQuestion(row);
  if (question.empty() || !Ask(question)) return;
  m_logic.Delete(row);
  // Refresh keeps the selection near the deleted row by clamping it to the shorter list.
  Refresh();
  Q_EMIT DatasetChanged();
}

void TfrmDatasetMSA::EditOptions() {
  // The dialog works on a copy of the current options, so Cancel leaves the dataset untouched.
  MsaOptionsDialog dialog(m_logic.CurrentOptions(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // DatasetChanged is emitted only when Apply reports a change, but the list is redrawn after any
  // OK.
  if (m_logic.Apply(dialog.Result())) Q_EMIT DatasetChanged();
  Refresh();
}

bool TfrmDatasetMSA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_table && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Delete counts only without modifiers. The key is consumed even when DeleteSelected finds
    // nothing to delete.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      DeleteSelected();
      return true;
    }
    // Enter goes through the Edit button only while it is enabled, taking the same path as a
    // click; otherwise the table gets the key.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_edit->isEnabled()) {
      m_edit->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmDatasetMSA::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_table->setFocus();  // the list has the focus on opening
}

// --- the options dialog ---

MsaOptionsDialog::MsaOptionsDialog(const MsaDatasetWindowLogic::Options& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
  // The dialog has three tabs; each widget starts from the options passed in, and Result reads
  // them back.
  setWindowTitle(QStringLiteral("Параметры набора данных MSA"));
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  layout->addWidget(tabs);

  auto* general = new QWidget(tabs);
  auto* form = new QFormLayout(general);
  m_purpose = new QLineEdit(Q(options.purpose), general);
  // The line edit enforces the dataset's limit on purpose length.
  m_purpose->setMaxLength(static_cast<int>(TDatasetMSA::kPurposeMax));
  auto* purposeLabel = new QLabel(QStringLiteral("&Назначение:"), general);
  purposeLabel->setBuddy(m_purpose);
  form->addRow(purposeLabel, m_purpose);
  m_detailsPanel = new QCheckBox(QStringLiteral("Показывать панель &сведений об изделии"), general);
  m_detailsPanel->setChecked(options.detailsPanel != 0);
  form->addRow(m_detailsPanel);
  m_numbering = new QComboBox(general);
  m_numbering->addItems({QStringLiteral("нет"), QStringLiteral("цифры (1, 2, 3...)"),
                         QStringLiteral("латинские буквы (A, B, C...)"), QStringLiteral("русские буквы (А, Б, В...)")});
  // The combo has entries 0 to 3, so a stored value above 3 shows as the last entry.
  m_numbering->setCurrentIndex(std::min<int>(options.operatorNumbering, 3));
  auto* numberingLabel = new QLabel(QStringLiteral("Авто&нумерация контролеров:"), general);
  numberingLabel->setBuddy(m_numbering);
  form->addRow(numberingLabel, m_numbering);
  m_extra = new QCheckBox(QStringLiteral("&Дополнительные характеристики в отчетах"), general);
  m_extra->setChecked(options.extraCharacteristics != 0);
  form->addRow(m_extra);
  tabs->addTab(general, QStringLiteral("&Общие"));

  auto* filterPage = new QWidget(tabs);
  auto* filterLayout = new QVBoxLayout(filterPage);
  m_filterActive = new QCheckBox(QStringLiteral("&Фильтр включен"), filterPage);
  // This box is checked only when active is exactly 1, while the other flags here are checked for
  // any non-zero value.
  m_filterActive->setChecked(options.filter.active == 1);
  filterLayout->addWidget(m_filterActive);
  // Five columns, filled in the same order by FillConditions.
  m_conditions = new QTableWidget(0, 5, filterPage);
  m_conditions->setHorizontalHeaderLabels({QStringLiteral(" Акт."), QStringLiteral(" Свойство"), QStringLiteral(" Условие"),
                                           QStringLiteral(" Значение"), QStringLiteral(" К-во проходящих (да/нет)")});
  m_conditions->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_conditions->setSelectionMode(QAbstractItemView::SingleSelection);
  m_conditions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_conditions->verticalHeader()->hide();
  m_conditions->horizontalHeader()->setStretchLastSection(true);
  filterLayout->addWidget(m_conditions, 1);
  m_summary = new QLabel(filterPage);
  filterLayout->addWidget(m_summary);
  auto* conditionButtons = new QHBoxLayout;
  m_addCondition = new QPushButton(QStringLiteral("Доб&авить"), filterPage);
  auto* edit = new QPushButton(QStringLiteral("&Изменить"), filterPage);
  auto* remove = new QPushButton(QStringLiteral("&Удалить"), filterPage);
  auto* up = new QPushButton(QStringLiteral("Вв&ерх"), filterPage);
  auto* down = new QPushButton(QStringLiteral("Вн&из"), filterPage);
  for (QPushButton* b : {m_addCondition, edit, remove, up, down}) conditionButtons->addWidget(b);
  conditionButtons->addStretch(1);
  filterLayout->addLayout(conditionButtons);
  // Row -1 asks EditCondition for a new condition.
  connect(m_addCondition, &QPushButton::clicked, this, [this] { EditCondition(-1); });
  // With no row selected, currentRow is -1, so Edit then behaves like Add.
  connect(edit, &QPushButton::clicked, this, [this] { EditCondition(m_conditions->currentRow()); });
  connect(m_conditions, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditCondition(row); });
  connect(remove, &QPushButton::clicked, this, &MsaOptionsDialog::DeleteCondition);
  connect(up, &QPushButton::clicked, this, [this] { MoveCondition(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveCondition(1); });
  tabs->addTab(filterPage, QStringLiteral("&Фильтр"));

  auto* sortPage = new QWidget(tabs);
  auto* sortForm = new QFormLayout(sortPage);
  m_sortActive = new QCheckBox(QStringLiteral("Со&ртировка включена"), sortPage);
  m_sortActive->setChecked(options.sort.active != 0);
  sortForm->addRow(m_sortActive);
  const QString keyLabels[] = {QStringLiteral("&Первый ключ:"), QStringLiteral("&Второй ключ:")};
  const QString caseLabels[] = {QStringLiteral("С учетом регистра (&1)"), QStringLiteral("С учетом регистра (&2)")};
  for (int k = 0; k < 2; ++k) {
    m_keys[k] = new QComboBox(sortPage);
    // Eleven sort choices, 0 to 10; Result counts a key as used only when its index is not 0.
    for (int c = 0; c <= 10; ++c) m_keys[k]->addItem(Q(SortChoiceTitle(c)));
    // Stored choices above 10 show as entry 10.
    m_keys[k]->setCurrentIndex(std::min<int>(options.sort.choice[static_cast<std::size_t>(k)], 10));
    auto* label = new QLabel(keyLabels[k], sortPage);
    label->setBuddy(m_keys[k]);
    sortForm->addRow(label, m_keys[k]);
    m_keyCase[k] = new QCheckBox(caseLabels[k], sortPage);
    m_keyCase[k]->setChecked(options.sort.keyFlags[static_cast<std::size_t>(k)] == StudySort::kCaseSensitive);
    sortForm->addRow(m_keyCase[k]);
  }
  m_reverse = new QCheckBox(QStringLiteral("В &обратном порядке"), sortPage);
  m_reverse->setChecked(options.sort.reverse != 0);
  sortForm->addRow(m_reverse);
  tabs->addTab(sortPage, QStringLiteral("&Сортировка"));

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  // FillConditions runs last because it enables m_addCondition and sets m_summary, and both must
  // already exist.
  FillConditions();
  resize(640, 420);
}

void MsaOptionsDialog::FillConditions() {
  const StudyFilter& f = m_options.filter;
  // Only the first UsedConditions slots are shown; the rest of the fixed array stays hidden.
  m_conditions->setRowCount(f.UsedConditions());
  for (int i = 0; i < f.UsedConditions(); ++i) {
    const FilterCondition& c = f.conditions[static_cast<std::size_t>(i)];
    // The last cell shows the passed and failed counts stored in the condition, such as "12 / 3".
    const QString cells[] = {c.active ? QStringLiteral("да") : QStringLiteral("нет"), Q(StudyFieldTitle(c.field)),
                             Q(ConditionName(c.condition)), Q(c.value),
                             QString::number(c.passed) + QStringLiteral(" / ") + QString::number(c.failed)};
    for (int col = 0; col < 5; ++col) m_conditions->setItem(i, col, new QTableWidgetItem(cells[col]));
  }
  m_summary->setText(Q(FilterSummaryLine(f)));
  // Add is disabled once the fixed array is full.
  m_addCondition->setEnabled(f.UsedConditions() < StudyFilter::kMaxConditions);
}

void MsaOptionsDialog::EditCondition(int row) {
  StudyFilter& f = m_options.filter;
  // Any row outside the used range is treated as a new condition.
  const bool isNew = row < 0 || row >= f.UsedConditions();
  // With the list full, a new condition is silently refused.
  if (isNew && f.UsedConditions() >= StudyFilter::kMaxConditions) return;
  // A new condition starts from default values; an existing one is passed as it stands.
  FilterConditionDialog dialog(isNew ? FilterCondition{} : f.conditions[static_cast<std::size_t>(row)], isNew, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (isNew) {
    // A new condition goes to the end: with 2 used, it takes slot 2 and the count becomes 3.
    row = f.UsedConditions();
    f.conditionCount = static_cast<std::uint8_t>(row + 1);
  }
  f.conditions[static_cast<std::size_t>(row)] = dialog.Result();
  // The active count is recomputed after every change to the conditions, before the table and
  // summary are redrawn.
  f.RecountActive();
  FillConditions();
  m_conditions->selectRow(row);
}

void MsaOptionsDialog::DeleteCondition() {
  StudyFilter& f = m_options.filter;
  const int row = m_conditions->currentRow();
  if (row < 0 || row >= f.UsedConditions()) return;
  // Later conditions shift up one slot: with 4 used, deleting row 1 moves slot 2 to 1 and slot 3
  // to 2. Slot 3 is then reset and the count becomes 3.
  for (int i = row; i + 1 < f.UsedConditions(); ++i) {
    f.conditions[static_cast<std::size_t>(i)] = f.conditions[static_cast<std::size_t>(i + 1)];
  }
  f.conditions[static_cast<std::size_t>(f.UsedConditions() - 1)] = FilterCondition{};
  f.conditionCount = static_cast<std::uint8_t>(f.UsedConditions() - 1);
  f.RecountActive();
  FillConditions();
}

void MsaOptionsDialog::MoveCondition(int delta) {
  StudyFilter& f = m_options.filter;
  const int row = m_conditions->currentRow();
  const int other = row + delta;
  // Up on the first row (other = -1), Down on the last row, or no selection does nothing.
  if (row < 0 || other < 0 || other >= f.UsedConditions()) return;
  std::swap(f.conditions[static_cast<std::size_t>(row)], f.conditions[static_cast<std::size_t>(other)]);
  FillConditions();
  // The selection follows the moved condition.
  m_conditions->selectRow(other);
}

MsaDatasetWindowLogic::Options MsaOptionsDialog::Result() const {
  // Starts from the dialog's working copy, which holds the conditions edited on the filter tab;
  // the widgets overwrite the rest.
  MsaDatasetWindowLogic::Options o = m_options;
  o.purpose = S(m_purpose->text());
  o.detailsPanel = m_detailsPanel->isChecked() ? 1 : 0;
  o.operatorNumbering = static_cast<std::uint8_t>(m_numbering->currentIndex());
  o.extraCharacteristics = m_extra->isChecked() ? 1 : 0;
  o.filter.active = m_filterActive->isChecked() ? 1 : 0;
  o.sort.active = m_sortActive->isChecked() ? 1 : 0;
  o.sort.reverse = m_reverse->isChecked() ? 1 : 0;
  int keys = 0;
  for (std::size_t k = 0; k < 2; ++k) {
    o.sort.choice[k] = static_cast<std::uint8_t>(m_keys[k]->currentIndex());
    o.sort.keyFlags[k] = m_keyCase[k]->isChecked() ? StudySort::kCaseSensitive : 0;
    // keyCount counts the keys whose choice is not 0: a first key of 3 and a second of 0 give 1.
    keys += o.sort.choice[k] != 0 ? 1 : 0;
  }
  o.sort.keyCount = static_cast<std::uint8_t>(keys);
  return o;
}

// --- the condition dialog ---

FilterConditionDialog::FilterConditionDialog(const FilterCondition& condition, bool isNew, QWidget* parent)
    : QDialog(parent), m_condition(condition) {
  setWindowTitle(QString::fromStdString(std::string(isNew ? "Добавление" : "Изменение") + " фильтра списка обследований"));
  auto* form = new QFormLayout(this);
  m_field = new QComboBox(this);
  // Each item carries its field number as data, so the list order need not match the numbering.
  for (int field : FilterableFields()) m_field->addItem(Q(StudyFieldTitle(field)), field);
  // findData returns -1 for a field that is not in the list, and max turns that into the first
  // entry.
  m_field->setCurrentIndex(std::max(0, m_field->findData(static_cast<int>(condition.field))));
  auto* fieldLabel = new QLabel(QStringLiteral("&Свойство:"), this);
  fieldLabel->setBuddy(m_field);
  form->addRow(fieldLabel, m_field);
  auto* note = new QLabel(this);
  form->addRow(note);
  // The hint below the field changes each time the choice changes and is blank for most fields.
  const auto showNote = [this, note] {
    const int field = m_field->currentData().toInt();
    note->setText(field == 10   ? QStringLiteral("Формат даты - ГГГГ.ММ.ДД (2019.12.31)")
                  : field == 13 ? QStringLiteral("Описание результата обследования, выводимое в списке")
                                : QString());
  };
  connect(m_field, &QComboBox::currentIndexChanged, this, showNote);
  showNote();
  m_conditionBox = new QComboBox(this);
  // Conditions 1 to 13 are stored as item data. Index = condition - 1, and the clamp maps an unset
  // 0 to the first entry.
  for (int c = 1; c <= 13; ++c) m_conditionBox->addItem(Q(ConditionName(c)), c);
  m_conditionBox->setCurrentIndex(std::clamp<int>(condition.condition, 1, 13) - 1);
  auto* conditionLabel = new QLabel(QStringLiteral("&Условие:"), this);
  conditionLabel->setBuddy(m_conditionBox);
  form->addRow(conditionLabel, m_conditionBox);
  m_value = new QLineEdit(Q(condition.value), this);
  m_value->setMaxLength(static_cast<int>(FilterCondition::kValueMax));
  auto* valueLabel = new QLabel(QStringLiteral("&Значение:"), this);
  valueLabel->setBuddy(m_value);
  form->addRow(valueLabel, m_value);
  m_case = new QCheckBox(QStringLiteral("С учетом &регистра символов"), this);
  m_case->setChecked(condition.caseSensitive != 0);
  form->addRow(m_case);
  m_active = new QCheckBox(QStringLiteral("&Показывать в списке обследования, удовлетворяющие условию"), this);
  m_active->setChecked(condition.active != 0);
  form->addRow(m_active);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(box);
}

// Validates before closing; on an error the dialog stays open with the user's input kept.
void FilterConditionDialog::accept() {
  const int field = m_field->currentData().toInt();
  const int condition = m_conditionBox->currentData().toInt();
  const std::string value = S(m_value->text());
  // The check sees the raw text; only the stored copy is trimmed.
  const std::string error = CheckCondition(field, condition, value);
  if (!error.empty()) {
    ShowError(error);
    return;
  }
  m_condition.field = static_cast<std::uint8_t>(field);
  m_condition.condition = static_cast<std::uint8_t>(condition);
  m_condition.value = std::string(Trim(value));
  m_condition.isText = IsNumberField(field) ? 0 : 1;
  // For number fields the integer is stored as well, and a parse that fails stores 0. For text
  // fields intValue keeps its earlier value.
  if (IsNumberField(field)) {
    const auto n = ParseInteger(value, INT32_MIN, INT32_MAX);
    m_condition.intValue = n ? static_cast<std::int32_t>(*n) : 0;
  }
  m_condition.caseSensitive = m_case->isChecked() ? 1 : 0;
  m_condition.active = m_active->isChecked() ? 1 : 0;
  // The base accept closes the dialog only after m_condition has been filled, so Result returns
  // the new values.
  QDialog::accept();
}

}  // namespace mv::ui
