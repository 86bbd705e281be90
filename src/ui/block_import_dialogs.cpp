/*
 * Two import dialogs that fill a block of an SPC dataset, one from clipboard text and one from a
 * file. The clipboard dialog owns no data: its table model, its cell delegate and the prototype
 * editor all read and change the ClipboardImport logic object passed in by reference, and each
 * change is followed by ShowData or FillPrototypes, which redraw from that logic. Profile edits on
 * the second page only mark the profile as changed, and the logic applies them when the user
 * returns to the data page. The file dialog reads the chosen file into memory, has
 * PreviewImportFile build a preview and a column binding, lets the user rebind columns through one
 * drop-down per quantitative parameter, and hands everything to FileImport on OK.
 * ImportBlockFromClipboard and ImportBlockFromFile create the logic or settings, run the dialog
 * and report the outcome.
 */
#include "ui/block_import_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "core/date_time.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/services.h"
#include "spc/value_parsers.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

const QColor kPink(0xFF, 0xCC, 0xFF);  // FFCCFFh as a Windows colour value
// kPink is the background of error cells, kGrey the text of grey cells and excluded row titles and
// the background of excluded empty cells, and kLightGrey the background of kept empty cells.
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kLightGrey(0xD0, 0xD0, 0xD0);

// The object name lets a button be found by name. Turning auto-default off stops a focused button
// from becoming the default, so Enter still reaches the dialog's OK.
QPushButton* Button(const char* name, const QString& text) {
  auto* b = new QPushButton(text);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

// The current cell of the data page is drawn bold; the colours come from the model.
class ClipboardCellDelegate final : public QStyledItemDelegate {
 public:
  // The view is also the delegate's Qt parent, so the stored pointer lives as long as the delegate
  // does.
  explicit ClipboardCellDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The table allows no selection, so bold type is the only mark of the current cell; the
    // currentChanged handler repaints the viewport so the previous cell loses it.
    if (index == m_view->currentIndex()) option->font.setBold(true);
  }

 private:
  QTableView* m_view;
};

}  // namespace

// ---- the clipboard table ----

int ClipboardTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_logic.Table().Rows();
}

int ClipboardTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_logic.Table().Columns();
}

QVariant ClipboardTableModel::data(const QModelIndex& index, int role) const {
  // The logic numbers rows and columns from 1 and Qt from 0, so model index (0,0) is logic cell
  // (1,1).
  const int row = index.row() + 1;
  const int column = index.column() + 1;
  const ClipboardCell* cell = m_logic.Table().Cell(row, column);
  // A missing cell yields an empty variant for every role, so the view draws it blank with default
  // colours.
  if (cell == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQ(cell->text);
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
      switch (m_logic.Look(row, column)) {
        case CellLook::Error:
        case CellLook::EmptyExcluded:
        // The three problem looks share red text and are told apart by the background below: pink
        // for an error, grey for an excluded empty cell, light grey for a kept one.
        case CellLook::EmptyKept: return QColor(Qt::red);
        case CellLook::Grey: return kGrey;
        case CellLook::Normal: return {};
      }
      // Reached only for a CellLook value outside the listed cases.
      return {};
    case Qt::BackgroundRole:
      switch (m_logic.Look(row, column)) {
        case CellLook::Error: return kPink;
        case CellLook::EmptyExcluded: return kGrey;
        case CellLook::EmptyKept: return kLightGrey;
        default: return {};
      }
    // The tooltip shows the same text that ShowCell puts under the table for the current cell.
    case Qt::ToolTipRole: return ToQ(m_logic.CellInformation(row, column));
    default: return {};
  }
}

QVariant ClipboardTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Row titles come from the logic, again counted from 1; rows the logic does not include get
    // grey text.
    if (role == Qt::DisplayRole) return ToQ(m_logic.RowTitle(section + 1));
    if (role == Qt::ForegroundRole && !m_logic.RowIncluded(section + 1)) return kGrey;
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  const auto& columns = m_logic.Columns();
  // Only mapped columns carry a title; unmapped ones and sections past the logic's column list get
  // an empty header.
  if (section < 0 || section >= static_cast<int>(columns.size())) return {};
  return columns[static_cast<std::size_t>(section)].mapped ? ToQ(columns[static_cast<std::size_t>(section)].title)
                                                           : QString();
}

// The model keeps no copy of the table and reads the logic on every call, so an empty reset makes
// the views fetch whatever the logic now holds. The reset also clears the view's current index,
// which ShowData and the swap handler restore.
void ClipboardTableModel::Reload() {
  beginResetModel();
  endResetModel();
}

// ---- the clipboard dialog ----

ClipboardImportDialog::ClipboardImportDialog(ClipboardImport& logic, std::function<std::string()> clipboardText,
                                             QWidget* parent)
    : QDialog(parent), m_logic(logic), m_text(std::move(clipboardText)) {
  setObjectName(QStringLiteral("frmClipboardImport"));
  setWindowTitle(ToQ(m_logic.Title()));
  m_pages = new QTabWidget;
  m_pages->setObjectName(QStringLiteral("pages"));

  // The data page.
  auto* dataPage = new QWidget;
  m_caption = new QLabel;
  m_caption->setObjectName(QStringLiteral("caption"));
  // The model and the dialog keep the logic by reference, so it must outlive both;
  // ImportBlockFromClipboard keeps it on its stack around the dialog.
  m_model = new ClipboardTableModel(m_logic, this);
  m_table = new QTableView;
  m_table->setObjectName(QStringLiteral("table"));
  m_table->setModel(m_model);
  m_table->setItemDelegate(new ClipboardCellDelegate(m_table));
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionMode(QAbstractItemView::NoSelection);
  m_table->setTabKeyNavigation(false);
  // ShowData puts an '&' into this caption, so its mnemonic moves focus to the table.
  m_caption->setBuddy(m_table);
  connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
    // A resized column gives its prototype the width, and the prototype's other columns follow.
    const auto& columns = m_logic.Columns();
    // Unmapped columns have no prototype to store a width in, so resizing them changes nothing
    // else.
    if (section < 0 || section >= static_cast<int>(columns.size()) || !columns[static_cast<std::size_t>(section)].mapped) return;
    const int proto = columns[static_cast<std::size_t>(section)].prototype;
    // Prototype numbers count from 1, hence the minus one.
    auto& p = m_logic.Settings().prototypes[static_cast<std::size_t>(proto - 1)];
    // This check ends the chain of signals: each setColumnWidth below emits sectionResized again,
    // and the sibling columns arrive with the width already stored. Example: dragging to 2500
    // stores 2000, the resized column is set to 2000, and its second signal returns here.
    if (p.width == width) return;
    // The width is clamped to 3..2000, which also keeps it within the 16-bit field.
    p.width = static_cast<std::uint16_t>(std::clamp(width, 3, 2000));
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].mapped && columns[c].prototype == proto) m_table->setColumnWidth(static_cast<int>(c), p.width);
    }
  });
  m_cell = new QLabel;
  m_cell->setObjectName(QStringLiteral("cellInfo"));
  m_cell->setWordWrap(true);
  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("status"));
  m_profile = new QLabel;
  m_profile->setObjectName(QStringLiteral("profile"));
  m_profile->setWordWrap(true);
  m_swap = new QCheckBox(QStringLiteral("Поменять &местами выборки и замеры (столбцы/строки)"));
  m_swap->setObjectName(QStringLiteral("swap"));
  m_swap->setChecked(m_logic.Settings().swap);
  m_relative = new QCheckBox(QStringLiteral("Воспринимать данные параметров как &относительные"));
  m_relative->setObjectName(QStringLiteral("relative"));
  m_relative->setChecked(m_logic.Settings().relative);
  m_insert = new QRadioButton(QStringLiteral("&Вставить в существующие выборки, начиная с первой"));
  m_insert->setObjectName(QStringLiteral("insert"));
  m_add = new QRadioButton(QStringLiteral("&Добавить выборки"));
  m_add->setObjectName(QStringLiteral("add"));
  (m_logic.Settings().samplesMode == PasteTarget::ExistingSamples ? m_insert : m_add)->setChecked(true);
  // The merging summary is fixed text and is not updated while the dialog is open.
  auto* merging = new QLabel(ToQ(MergingSummary(m_logic.Settings().merging)));
  merging->setObjectName(QStringLiteral("merging"));
  auto* refresh = Button("refresh", QStringLiteral("О&бновить данные"));
  connect(refresh, &QPushButton::clicked, this, [this] { Refresh(); });
  // SetSwap transposes the table, so the current cell is saved first and restored with row and
  // column exchanged. Example: current (2,5) becomes (5,2), the same source value.
  connect(m_swap, &QCheckBox::toggled, this, [this](bool on) {
    const QModelIndex current = m_table->currentIndex();
    m_logic.SetSwap(on);
    ShowData();
    if (current.isValid()) m_table->setCurrentIndex(m_model->index(current.column(), current.row()));
  });
  // Reading the values as relative changes how the logic judges cells, so the whole table is
  // redrawn.
  connect(m_relative, &QCheckBox::toggled, this, [this](bool on) {
    m_logic.SetRelative(on);
    ShowData();
  });
  // Both radio buttons sit in the same parent and are auto-exclusive, so any change of choice also
  // toggles m_add, and this one handler keeps the setting in step.
  connect(m_add, &QRadioButton::toggled, this, [this](bool on) {
    m_logic.Settings().samplesMode = on ? PasteTarget::NewSamples : PasteTarget::ExistingSamples;
  });
  // The repaint redraws the whole viewport, so the cell that was current loses its bold type.
  connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    ShowCell();
    m_table->viewport()->update();
  });
  auto* dataLayout = new QVBoxLayout(dataPage);
  dataLayout->addWidget(m_caption);
  dataLayout->addWidget(m_table, 1);
  dataLayout->addWidget(m_cell);
  dataLayout->addWidget(m_status);
  dataLayout->addWidget(m_profile);
  auto* options = new QGridLayout;
  options->addWidget(m_add, 0, 0);
  options->addWidget(m_swap, 0, 1);
  options->addWidget(m_insert, 1, 0);
  options->addWidget(m_relative, 1, 1);
  options->addWidget(merging, 2, 0);
  options->addWidget(refresh, 2, 1, Qt::AlignRight);
  dataLayout->addLayout(options);
  m_pages->addTab(dataPage, QStringLiteral("Д&анные"));

  // The profile page.
  auto* profile = new QWidget;
  m_protoCaption = new QLabel;
  m_protoCaption->setObjectName(QStringLiteral("prototypeCaption"));
  m_prototypes = new QTreeWidget;
  m_prototypes->setObjectName(QStringLiteral("prototypes"));
  m_prototypes->setRootIsDecorated(false);
  m_prototypes->setHeaderLabels({QStringLiteral(" #"), QStringLiteral(" Тип данных"), QStringLiteral(" Столбцы"),
                                 QStringLiteral(" Пустая ячейка"), QStringLiteral(" Шаблон импорта")});
  m_prototypes->installEventFilter(this);
  m_protoCaption->setBuddy(m_prototypes);
  // A double click edits the prototype in the row that was clicked, because the click has made
  // that row current.
  connect(m_prototypes, &QTreeWidget::itemDoubleClicked, this, [this] { EditPrototype(false, false); });
  auto* addProto = Button("protoAdd", QStringLiteral("Доб&авить"));
  auto* insertProto = Button("protoInsert", QStringLiteral("Вст&авить"));
  auto* editProto = Button("protoEdit", QStringLiteral("&Изменить"));
  auto* deleteProto = Button("protoDelete", QStringLiteral("&Удалить"));
  auto* upProto = Button("protoUp", QStringLiteral("Вв&ерх"));
  auto* downProto = Button("protoDown", QStringLiteral("Вн&из"));
  // FillPrototypes enables these buttons by index, so the order is part of the contract: 0 and 1
  // need room for one more prototype, 3 to 5 need at least two prototypes, and 2 (edit) is always
  // enabled.
  m_protoButtons = {addProto, insertProto, editProto, deleteProto, upProto, downProto};
  // Add passes position 0 to the logic; Insert passes the current row, so the new prototype goes
  // before it.
  connect(addProto, &QPushButton::clicked, this, [this] { EditPrototype(true, false); });
  connect(insertProto, &QPushButton::clicked, this, [this] { EditPrototype(true, true); });
  connect(editProto, &QPushButton::clicked, this, [this] { EditPrototype(false, false); });
  connect(deleteProto, &QPushButton::clicked, this, [this] { DeletePrototype(); });
  connect(upProto, &QPushButton::clicked, this, [this] { MovePrototype(-1); });
  connect(downProto, &QPushButton::clicked, this, [this] { MovePrototype(1); });
  auto* profileLayout = new QHBoxLayout(profile);
  auto* listLayout = new QVBoxLayout;
  listLayout->addWidget(m_protoCaption);
  listLayout->addWidget(m_prototypes, 1);
  profileLayout->addLayout(listLayout, 1);
  auto* protoCommands = new QVBoxLayout;
  for (QPushButton* b : m_protoButtons) protoCommands->addWidget(b);
  protoCommands->addStretch(1);
  profileLayout->addLayout(protoCommands);
  m_pages->addTab(profile, QStringLiteral("&Профиль импорта"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // The OK button is kept so the page handler can disable it away from the data page.
  m_ok = buttons->button(QDialogButtonBox::Ok);
  m_ok->setObjectName(QStringLiteral("ok"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
    // OK belongs to the data page; the table is checked again when the profile changed.
    m_ok->setEnabled(page == 0);
    // Profile edits only set m_profileChanged; the logic reapplies the profile once, when the user
    // comes back to the data page, rather than after every edit.
    if (page == 0 && m_profileChanged) {
      m_profileChanged = false;
      m_logic.ApplyProfile();
      ShowData();
    }
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pages, 1);
  layout->addWidget(buttons);
  setTabOrder(m_table, m_add);
  // The prototype list is filled before the table because column widths in ShowData are read from
  // the prototypes.
  FillPrototypes();
  ShowData();
  resize(900, 560);
  m_table->setFocus();
}

void ClipboardImportDialog::ShowData() {
  m_model->Reload();
  // The letter of "из": "&Добавить выборки" has the first one.
  QString caption = ToQ(m_logic.Table().Caption());
  // The '&' goes before the letter after " из ". Example: a match at index 10 puts '&' at 11; with
  // no match it goes at the start of the caption.
  const qsizetype from = caption.indexOf(QStringLiteral(" из "));
  caption.insert(from < 0 ? 0 : from + 1, QLatin1Char('&'));
  m_caption->setText(caption);
  const auto& columns = m_logic.Columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Mapped columns take their prototype's stored width, so all columns of one prototype are
    // equally wide; unmapped ones get 50. The sectionResized handler leaves these calls alone,
    // because the stored width already matches or the column is unmapped.
    const int width = columns[c].mapped ? m_logic.Settings().prototypes[static_cast<std::size_t>(columns[c].prototype - 1)].width : 50;
    m_table->setColumnWidth(static_cast<int>(c), width);
  }
  const bool ready = m_logic.Ready();
  // A red status line with a cross shows that the logic is not ready to import.
  m_status->setText((ready ? QStringLiteral("✔ ") : QStringLiteral("✖ ")) + ToQ(m_logic.StatusLine()));
  m_status->setStyleSheet(ready ? QString() : QStringLiteral("color: #C00000"));
  m_profile->setText(ToQ(m_logic.ProfileLine()));
  // Green shows that the profile fits the pasted data, red that it does not.
  m_profile->setStyleSheet(m_logic.ProfileFits() ? QStringLiteral("color: green") : QStringLiteral("color: red"));
  // The model reset has cleared the current index, so the first cell becomes current again and the
  // cell information and bold type have a target.
  if (!m_table->currentIndex().isValid() && m_model->rowCount({}) > 0) m_table->setCurrentIndex(m_model->index(0, 0));
  ShowCell();
}

void ClipboardImportDialog::ShowCell() {
  const QModelIndex i = m_table->currentIndex();
  // The row and column are moved to the logic's 1-based numbering.
  m_cell->setText(i.isValid() ? ToQ(m_logic.CellInformation(i.row() + 1, i.column() + 1)) : QString());
}

void ClipboardImportDialog::FillPrototypes() {
  // The current row is taken before clear(), which deletes every item, and then restored. Example:
  // after the last of four prototypes is deleted, row 3 becomes min(3, 2) = 2.
  const int current = m_prototypes->currentIndex().isValid() ? m_prototypes->currentIndex().row() : 0;
  m_prototypes->clear();
  const auto& list = m_logic.Settings().prototypes;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    auto* item = new QTreeWidgetItem(
        {QString::number(n), ToQ(m_logic.PrototypeTypeText(n)), ToQ(m_logic.PrototypeColumnsText(n)),
         ToQ(EmptyActionName(list[i].emptyAction)), ToQ(list[i].pattern)});
    m_prototypes->addTopLevelItem(item);
  }
  // The leading '&' makes the caption's first letter a mnemonic that focuses the list.
  m_protoCaption->setText(QStringLiteral("&") + ToQ(m_logic.PrototypeListCaption()));
  if (m_prototypes->topLevelItemCount() > 0) {
    m_prototypes->setCurrentItem(m_prototypes->topLevelItem(std::min(current, m_prototypes->topLevelItemCount() - 1)));
  }
  // Adding and inserting stop at kMaxPrototypes.
  const bool room = list.size() < ClipboardImportSettings::kMaxPrototypes;
  m_protoButtons[0]->setEnabled(room);
  m_protoButtons[1]->setEnabled(room);
  // Delete, up and down need two prototypes, so this dialog never leaves the profile empty.
  for (std::size_t b = 3; b < 6; ++b) m_protoButtons[b]->setEnabled(list.size() >= 2);
  for (int c = 0; c < 5; ++c) m_prototypes->resizeColumnToContents(c);
}

// The list is rebuilt now, while the table waits for the tab switch that calls ApplyProfile.
void ClipboardImportDialog::ProfileChanged() {
  m_profileChanged = true;
  FillPrototypes();
}

void ClipboardImportDialog::EditPrototype(bool add, bool insert) {
  auto& list = m_logic.Settings().prototypes;
  // The current prototype counts from 1; 0 means the list has no current row.
  const int current = m_prototypes->currentIndex().isValid() ? m_prototypes->currentIndex().row() + 1 : 0;
  if (!add && current == 0) return;
  if (add && list.size() >= ClipboardImportSettings::kMaxPrototypes) return;
  // A new prototype starts as a Parameter column with the struct's other defaults; an edit starts
  // from a copy of the existing prototype.
  ColumnPrototype start;
  start.type = ColumnType::Parameter;
  if (!add) start = list[static_cast<std::size_t>(current - 1)];
  // Number 0 gives the editor its adding title; otherwise the title shows the prototype's number.
  PrototypeEditor editor(m_logic, m_logic.Dataset(), m_logic.BlockKind(), start, add ? 0 : current, this);
  if (editor.exec() != QDialog::Accepted) return;
  if (add) {
    m_logic.AddPrototype(editor.Result(), insert ? current : 0);
    // ProfileChanged recreates every item, so the new row can be selected only after it. Example:
    // inserting with prototype 3 current selects row index 2, the new one; adding, or inserting
    // with no current row, selects the last row.
    ProfileChanged();
    const int at = insert && current > 0 ? current - 1 : static_cast<int>(list.size()) - 1;
    m_prototypes->setCurrentItem(m_prototypes->topLevelItem(at));
  } else {
    // An edit replaces the prototype in place in the logic's settings; the table picks it up at
    // the next return to the data page.
    list[static_cast<std::size_t>(current - 1)] = editor.Result();
    ProfileChanged();
  }
}

void ClipboardImportDialog::DeletePrototype() {
  const QModelIndex i = m_prototypes->currentIndex();
  // The last remaining prototype cannot be deleted.
  if (!i.isValid() || m_logic.Settings().prototypes.size() < 2) return;
  m_logic.DeletePrototype(i.row() + 1);
  ProfileChanged();
}

void ClipboardImportDialog::MovePrototype(int delta) {
  const QModelIndex i = m_prototypes->currentIndex();
  const int count = static_cast<int>(m_logic.Settings().prototypes.size());
  // A move that would leave the list is ignored. Example: with three prototypes, Up on row 0 or
  // Down on row 2 does nothing.
  if (!i.isValid() || count < 2 || i.row() + delta < 0 || i.row() + delta >= count) return;
  m_logic.MovePrototype(i.row() + 1, delta);
  ProfileChanged();
  // Selection follows the moved prototype into the rebuilt list.
  m_prototypes->setCurrentItem(m_prototypes->topLevelItem(i.row() + delta));
}

void ClipboardImportDialog::Refresh() {
  // m_text reads the clipboard again; when the logic refuses the new text the dialog closes as
  // cancelled.
  if (!m_logic.Refresh(m_text())) {
    reject();
    return;
  }
  ShowData();
}

// These keys are handled on the prototype list only. Insert inserts before the current row, and
// Enter edits it. Up and Down move a prototype only with Ctrl; without it they fall through to
// normal list navigation. A handled key returns true, so the list never sees it.
bool ClipboardImportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_prototypes && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
    switch (key->key()) {
      case Qt::Key_Insert: EditPrototype(true, true); return true;
      case Qt::Key_Delete: DeletePrototype(); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: EditPrototype(false, false); return true;
      case Qt::Key_Up:
        if (ctrl) {
          MovePrototype(-1);
          return true;
        }
        break;
      case Qt::Key_Down:
        if (ctrl) {
          MovePrototype(1);
          return true;
        }
        break;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ClipboardImportDialog::accept() {
  // Import runs only from the data page, which matches OK being disabled on the profile page.
  if (m_pages->currentIndex() != 0) return;
  // If Import fails the dialog stays open, and ShowData shows the status the logic now reports.
  if (m_logic.Import()) QDialog::accept();
  ShowData();
}

// ---- the prototype editor ----

PrototypeEditor::PrototypeEditor(const ClipboardImport& logic, const TDatasetSPC& ds, DataKind kind,
                                 const ColumnPrototype& start, int number, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_result(start), m_ds(ds) {
  setObjectName(QStringLiteral("frmPrototype"));
  setWindowTitle(number == 0 ? QStringLiteral("Добавление прототипа")
                             : QStringLiteral("Редактирование прототипа ") + QString::number(number));
  m_type = new QComboBox;
  m_type->setObjectName(QStringLiteral("type"));
  // Combo index i stands for ColumnType i + 1, so both this list and accept assume the types run 1
  // to 8 without gaps.
  for (int t = 1; t <= 8; ++t) m_type->addItem(ToQ(ColumnTypeName(static_cast<ColumnType>(t))));
  m_type->setCurrentIndex(static_cast<int>(start.type) - 1);
  m_action = new QComboBox;
  m_action->setObjectName(QStringLiteral("action"));
  // The empty-cell actions are numbered 1 to 3 and sit at combo index action - 1.
  for (std::uint8_t a = 1; a <= 3; ++a) m_action->addItem(ToQ(EmptyActionName(a)));
  m_action->setCurrentIndex(start.emptyAction - 1);
  m_parameter = new QComboBox;
  m_parameter->setObjectName(QStringLiteral("parameter"));
  // Only parameters of the block's data kind are listed. m_parameters maps combo index to dataset
  // position, the link accept and ShowFields use. If the start parameter is not listed, the combo
  // stays on its first entry; with no entries its index is -1.
  for (int p = 1; p <= ds.ParameterCount(); ++p) {
    if (ds.Parameter(p)->kind != kind) continue;
    m_parameters.push_back(p);
    m_parameter->addItem(ToQ(ds.Parameter(p)->name));
    if (p == start.parameterPosition) m_parameter->setCurrentIndex(m_parameter->count() - 1);
  }
  m_description = new QLabel;
  m_description->setObjectName(QStringLiteral("description"));
  m_pattern = new QLineEdit(ToQ(start.pattern));
  m_pattern->setObjectName(QStringLiteral("pattern"));
  m_pattern->setMaxLength(static_cast<int>(ColumnPrototype::kPatternMax));
  // The column count stays text here; CheckPrototype parses and checks it in accept.
  m_columns = new QLineEdit(QString::number(start.columns));
  m_columns->setObjectName(QStringLiteral("columns"));
  auto* form = new QFormLayout;
  auto* typeLabel = new QLabel(QStringLiteral("&Тип столбца источника данных:"));
  typeLabel->setBuddy(m_type);
  auto* actionLabel = new QLabel(QStringLiteral("&Действие над пустой ячейкой:"));
  actionLabel->setBuddy(m_action);
  m_parameterLabel = new QLabel(QStringLiteral("&Название параметра:"));
  m_parameterLabel->setBuddy(m_parameter);
  m_patternLabel = new QLabel(QStringLiteral("&Шаблон импорта:"));
  m_patternLabel->setBuddy(m_pattern);
  auto* columnsLabel = new QLabel(QStringLiteral("&К-во столбцов в источнике данных:"));
  columnsLabel->setBuddy(m_columns);
  form->addRow(typeLabel, m_type);
  form->addRow(actionLabel, m_action);
  form->addRow(m_parameterLabel, m_parameter);
  form->addRow(QString(), m_description);
  form->addRow(m_patternLabel, m_pattern);
  form->addRow(columnsLabel, m_columns);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(m_type, &QComboBox::currentIndexChanged, this, [this] { ShowFields(); });
  connect(m_parameter, &QComboBox::currentIndexChanged, this, [this] { ShowFields(); });
  ShowFields();
}

// The parameter row and its tolerance description appear only for Parameter columns. The pattern
// field appears, and the column count is editable, only for types the helper functions allow.
void PrototypeEditor::ShowFields() {
  const auto type = static_cast<ColumnType>(m_type->currentIndex() + 1);
  const bool param = type == ColumnType::Parameter;
  m_parameter->setVisible(param);
  m_parameterLabel->setVisible(param);
  m_description->setVisible(param);
  const int i = m_parameter->currentIndex();
  QString description;
  if (param && i >= 0) {
    const auto* parameter = m_ds.Parameter(m_parameters[static_cast<std::size_t>(i)]);
    description = ToQ("Допуск: " + parameter->ToleranceText() + ". " + parameter->RelativeText());
  }
  m_description->setText(description);
  m_pattern->setVisible(TypeTakesPattern(type));
  m_patternLabel->setVisible(TypeTakesPattern(type));
  m_columns->setEnabled(TypeTakesColumns(type));
  // A type that takes no column count is set back to a single column, so accept always sends
  // CheckPrototype a valid number.
  if (!TypeTakesColumns(type)) m_columns->setText(QStringLiteral("1"));
}

void PrototypeEditor::accept() {
  // Starting from m_result keeps fields that are not on the form, such as the column width,
  // unchanged.
  ColumnPrototype p = m_result;
  p.type = static_cast<ColumnType>(m_type->currentIndex() + 1);
  p.emptyAction = static_cast<std::uint8_t>(m_action->currentIndex() + 1);
  p.pattern = FromQ(m_pattern->text());
  const int i = m_parameter->currentIndex();
  // 0 is stored when no parameter is listed.
  p.parameterPosition = i >= 0 ? static_cast<std::uint8_t>(m_parameters[static_cast<std::size_t>(i)]) : 0;
  ColumnPrototype checked;
  // CheckPrototype decides whether the prototype is acceptable and gives back the version to keep.
  // On refusal the editor stays open and m_result keeps its old value.
  if (!m_logic.CheckPrototype(p, FromQ(m_columns->text()), checked)) return;
  m_result = checked;
  QDialog::accept();
}

bool ImportBlockFromClipboard(QWidget* parent, TDatasetSPC& ds, int position, int currentParameter) {
  ClipboardImport logic(ds, position);
  logic.SetCurrentParameter(currentParameter);
  // Each call reads the platform clipboard, so Refresh in the dialog sees what is on the clipboard
  // at that moment.
  const auto text = [] { return platform::Current<platform::IClipboard>().Text(); };
  // When Open refuses the clipboard text, no dialog is shown and nothing is imported.
  if (!logic.Open(text())) return false;
  ClipboardImportDialog dialog(logic, text, parent);
  const bool imported = dialog.exec() == QDialog::Accepted;
  // Close runs whether the dialog was accepted or cancelled; the return value tells which.
  logic.Close();
  return imported;
}

// ---- the file import ----

void FilePreviewModel::Show(ImportPreview preview) {
  beginResetModel();
  m_preview = std::move(preview);
  // A new preview resets the header bindings to one empty name per heading.
  m_bindings.assign(m_preview.headings.size(), std::string());
  endResetModel();
}

void FilePreviewModel::ShowBindings(std::vector<std::string> names) {
  m_bindings = std::move(names);
  // The names are fitted to the heading count: extra names are dropped and missing ones become
  // empty.
  m_bindings.resize(m_preview.headings.size());
  if (!m_bindings.empty()) Q_EMIT headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_bindings.size()) - 1);
}

int FilePreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_preview.rows.size());
}

int FilePreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_preview.headings.size());
}

QVariant FilePreviewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole) return {};
  // A row can be shorter than the headings; cells past its end show nothing.
  const auto& row = m_preview.rows[static_cast<std::size_t>(index.row())];
  return index.column() < static_cast<int>(row.size()) ? ToQ(row[static_cast<std::size_t>(index.column())]) : QVariant();
}

QVariant FilePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 2;  // the file's row (after the headings)
  const auto c = static_cast<std::size_t>(section);
  if (c >= m_preview.headings.size()) return {};
  // An empty name marks a column that no parameter takes.
  const std::string& binding = m_bindings[c];
  return ToQ(m_preview.headings[c]) + QStringLiteral("\n") +
         (binding.empty() ? QStringLiteral("(не привязан)") : QStringLiteral("→ ") + ToQ(binding));
}

// The dialog writes the file path and file type into the caller's settings as soon as a file is
// chosen; the other fields are written only after a successful import.
FileImportDialog::FileImportDialog(TDatasetSPC& ds, int position, FileImportSettings& settings, QWidget* parent)
    : QDialog(parent), m_ds(ds), m_position(position), m_settings(settings) {
  setObjectName(QStringLiteral("frmFileImport"));
  setWindowTitle(QStringLiteral("Импорт данных SPC из файла"));
  m_file = new QLabel;
  m_file->setObjectName(QStringLiteral("file"));
  auto* choose = Button("chooseFile", QStringLiteral(" &Выбор файла для импорта "));
  connect(choose, &QPushButton::clicked, this, [this] { ChooseFile(); });
  m_tag = new QLineEdit(ToQ(settings.tag));
  m_tag->setObjectName(QStringLiteral("tag"));
  // The tag is limited to 30 characters.
  m_tag->setMaxLength(30);
  m_mode = new QComboBox;
  m_mode->setObjectName(QStringLiteral("mode"));
  m_mode->addItems({QStringLiteral("Не разделять на выборки"), QStringLiteral("Фиксированный размер"),
                    QStringLiteral("Фиксированный период времени")});
  // A block of a fixed sample size offers its size as the split.
  FileImportSettings shown = settings;
  // Only the copy is fitted, so the block's sample size is offered on screen but the caller's
  // settings are not changed until OK.
  if (const TSPCBlock* block = ds.Block(position)) FitSplitToBlock(shown, *block);
  // The combo index equals the split mode's numeric value, and accept maps it back through
  // ImportSplitOf.
  m_mode->setCurrentIndex(static_cast<int>(shown.splitMode));
  m_size = new QLineEdit(QString::number(shown.sampleSize));
  m_size->setObjectName(QStringLiteral("size"));
  m_length = new QLineEdit(ToQ(TimeText(settings.periodLength)));
  m_length->setObjectName(QStringLiteral("length"));
  m_start = new QLineEdit(ToQ(TimeText(settings.periodStart)));
  m_start->setObjectName(QStringLiteral("start"));
  m_writePeriod = new QCheckBox(QStringLiteral("Заносить период в &примечание выборки"));
  m_writePeriod->setObjectName(QStringLiteral("writePeriod"));
  m_writePeriod->setChecked(settings.writePeriod);
  m_stopOnBad = new QCheckBox(QStringLiteral("Пре&кращать импорт в случае нечисловых или неподходящих данных"));
  m_stopOnBad->setObjectName(QStringLiteral("stopOnBad"));
  m_stopOnBad->setChecked(settings.stopOnBad);
  m_separator = new QComboBox;
  m_separator->setObjectName(QStringLiteral("separator"));
  m_separator->addItems({QStringLiteral("\";\" (точка с запятой)"), QStringLiteral("\",\" (запятая)"),
                         QStringLiteral("табуляция"), QStringLiteral("автоматически")});
  // This order matches the combo items; '\0' stands for the automatic choice. A separator not in
  // the list leaves the combo on its first item.
  const char separators[] = {';', ',', '\t', '\0'};
  for (int i = 0; i < 4; ++i) {
    if (separators[i] == settings.separator) m_separator->setCurrentIndex(i);
  }
  m_sheet = new QComboBox;
  m_sheet->setObjectName(QStringLiteral("sheet"));
  m_previewCaption = new QLabel;
  m_previewCaption->setObjectName(QStringLiteral("previewCaption"));
  m_model = new FilePreviewModel(this);
  m_grid = new QTableView;
  m_grid->setObjectName(QStringLiteral("preview"));
  m_grid->setModel(m_model);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setTabKeyNavigation(false);
  m_previewCaption->setBuddy(m_grid);
  auto* tagRule = new QLabel(QStringLiteral(
      "Тег: столбец получает данные параметра, в примечании которого есть ТЕГ=\"значение\", "
      "если заголовок столбца содержит это значение"));
  tagRule->setObjectName(QStringLiteral("tagRule"));
  tagRule->setWordWrap(true);

  // The columns of the parameters: a drop-down for each quantitative parameter.
  auto* bindingBox = new QGroupBox(QStringLiteral("Столбцы с данными параметров"));
  bindingBox->setObjectName(QStringLiteral("binding"));
  auto* bindingForm = new QFormLayout;
  // Only Var parameters get a drop-down; each remembers its dataset position p for ColumnChosen.
  for (int p = 1; p <= ds.ParameterCount(); ++p) {
    const TSPCParameter& param = *ds.Parameter(p);
    if (param.kind != DataKind::Var) continue;
    auto* box = new QComboBox;
    box->setObjectName(QStringLiteral("column") + QString::number(p));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(14);
    // Doubling '&' keeps a parameter name from being read as a mnemonic.
    auto* label = new QLabel(ToQ(param.name).replace(QLatin1Char('&'), QStringLiteral("&&")) + QLatin1Char(':'));
    label->setBuddy(box);
    bindingForm->addRow(label, box);
    m_columnBoxes.emplace_back(p, box);
    // activated fires only on a user choice, and ShowBinding also blocks signals while it refills
    // the boxes, so rebuilding a box never calls ColumnChosen.
    connect(box, &QComboBox::activated, this, [this, p](int index) { ColumnChosen(p, index); });
  }
  auto* bindingInner = new QWidget;
  bindingInner->setLayout(bindingForm);
  auto* bindingScroll = new QScrollArea;
  bindingScroll->setWidget(bindingInner);
  bindingScroll->setWidgetResizable(true);
  bindingScroll->setFrameShape(QFrame::NoFrame);
  auto* bindingLayout = new QVBoxLayout(bindingBox);
  bindingLayout->addWidget(bindingScroll);

  auto* form = new QFormLayout;
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(m_file, 1);
  fileRow->addWidget(choose);
  form->addRow(QStringLiteral("Файл данных:"), fileRow);
  auto* tagLabel = new QLabel(QStringLiteral("&Тег для привязки параметров:"));
  tagLabel->setBuddy(m_tag);
  form->addRow(tagLabel, m_tag);
  form->addRow(QString(), tagRule);
  auto* separatorLabel = new QLabel(QStringLiteral("Р&азделитель столбцов (текстовые файлы):"));
  separatorLabel->setBuddy(m_separator);
  form->addRow(separatorLabel, m_separator);
  auto* sheetLabel = new QLabel(QStringLiteral("&Лист книги:"));
  sheetLabel->setBuddy(m_sheet);
  form->addRow(sheetLabel, m_sheet);
  auto* modeLabel = new QLabel(QStringLiteral("&Способ разделения на выборки:"));
  modeLabel->setBuddy(m_mode);
  form->addRow(modeLabel, m_mode);
  auto* sizeLabel = new QLabel(QStringLiteral("&Размер выборки:"));
  sizeLabel->setBuddy(m_size);
  form->addRow(sizeLabel, m_size);
  auto* lengthLabel = new QLabel(QStringLiteral("&Длительность выборки (чч:мм):"));
  lengthLabel->setBuddy(m_length);
  form->addRow(lengthLabel, m_length);
  auto* startLabel = new QLabel(QStringLiteral("&Начиная с времени (чч:мм):"));
  startLabel->setBuddy(m_start);
  form->addRow(startLabel, m_start);
  form->addRow(QString(), m_writePeriod);
  form->addRow(QString(), m_stopOnBad);
  // These widgets are kept so ShowMode can show the fields of the chosen split mode only.
  m_sizeRow = {sizeLabel, m_size};
  m_periodRow = {lengthLabel, m_length, startLabel, m_start, m_writePeriod};

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addLayout(form, 3);
  top->addWidget(bindingBox, 2);
  layout->addLayout(top);
  layout->addWidget(m_previewCaption);
  layout->addWidget(m_grid, 1);
  layout->addWidget(buttons);
  connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { ShowMode(); });
  connect(m_tag, &QLineEdit::textChanged, this, [this] { Preview(); });
  connect(m_separator, &QComboBox::currentIndexChanged, this, [this] { Preview(); });
  // The sheet combo uses activated, so when Preview refills it the preview is not run again.
  connect(m_sheet, &QComboBox::activated, this, [this] { Preview(); });
  setTabOrder(choose, m_tag);
  ShowMode();
  // SetFile runs the first preview; ShowMode comes first so only the fields of the starting split
  // mode are shown.
  SetFile(settings.file);
  resize(900, 640);
}

void FileImportDialog::ShowMode() {
  // Index 1 is the fixed sample size mode and index 2 the fixed time period mode; index 0 shows
  // neither set of fields.
  for (QWidget* w : m_sizeRow) w->setVisible(m_mode->currentIndex() == 1);
  for (QWidget* w : m_periodRow) w->setVisible(m_mode->currentIndex() == 2);
}

void FileImportDialog::ChooseFile() {
  platform::FileDialogRequest request;
  request.title = "Файл данных SPC";
  request.filter =
      "Текстовые файлы (*.txt);;Текстовые файлы с разделителями (*.csv *.tsv);;Файлы Excel (*.xlsx);;"
      "Файлы OpenDocument (*.ods);;Файл любого поддерживаемого формата (*.txt *.csv *.tsv *.xlsx *.ods)";
  request.fileName = m_settings.file;
  // The filter chosen last time comes up again (the settings count it from 1).
  request.filterIndex = std::max(0, m_settings.fileType - 1);
  int filter = request.filterIndex;
  // The file dialog writes the filter the user ended on through this pointer.
  request.chosenFilter = &filter;
  const auto chosen = platform::Current<platform::IFileDialogs>().ChooseOpen(request);
  // Cancelling the file dialog leaves the file and the saved filter as they were.
  if (!chosen) return;
  // The filter is stored counted from 1, clamped to 1..255 so it fits the byte.
  m_settings.fileType = static_cast<std::uint8_t>(std::clamp(filter + 1, 1, 255));
  SetFile(*chosen);
}

void FileImportDialog::SetFile(const std::string& path) {
  m_settings.file = path;
  m_file->setText(path.empty() ? QStringLiteral(" <выберите файл>") : ToQ(path));
  // The previous file's bytes and sheets are dropped before anything is read, so a failed read
  // leaves an empty preview.
  m_bytes.clear();
  m_sheet->clear();
  std::string error;
  // A read error stays in the preview caption, because Preview leaves the caption alone when the
  // bytes are empty and a file is set.
  if (!path.empty() && IsBlockImportFile(path) && !ReadImportFile(path, m_bytes, error)) {
    m_previewCaption->setText(ToQ(error));
  }
  Preview();
}

void FileImportDialog::Preview() {
  const char separators[] = {';', ',', '\t', '\0'};
  const char separator = separators[std::clamp(m_separator->currentIndex(), 0, 3)];
  const std::string tag(Trim(FromQ(m_tag->text())));
  // With no file or no bytes there is nothing to bind; the boxes are rebuilt empty and disabled.
  if (m_settings.file.empty() || m_bytes.empty()) {
    m_model->Show({});
    m_headings.clear();
    m_binding = {};
    ShowBinding();
    if (m_settings.file.empty()) m_previewCaption->setText(QStringLiteral("Просмотр: файл не выбран"));
    return;
  }
  // Before the first preview of a workbook the sheet list is empty, so sheet 0 is read.
  const int sheet = std::max(m_sheet->currentIndex(), 0);
  ImportPreview preview = PreviewImportFile(m_ds, m_settings.file, m_bytes, separator, sheet, tag);
  // New headings or another tag start the binding again; another sheet keeps the choice.
  const bool rebind = preview.headings != m_headings || tag != m_bindingTag;
  if (rebind) {
    m_headings = preview.headings;
    m_bindingTag = tag;
    m_binding = preview.binding;
  }
  if (!preview.error.empty()) {
    m_previewCaption->setText(ToQ(preview.error));
  } else {
    m_previewCaption->setText(QStringLiteral("Пр&осмотр (первые ") + QString::number(ImportPreview::kRows) +
                              QStringLiteral(" строк, как они будут прочитаны):"));
  }
  // The sheet list is refilled only when the number of sheets changes, with signals blocked, and
  // the chosen sheet is clamped to the new list.
  if (m_sheet->count() != static_cast<int>(preview.sheets.size())) {
    const QSignalBlocker block(m_sheet);
    m_sheet->clear();
    for (const std::string& name : preview.sheets) m_sheet->addItem(ToQ(name));
    m_sheet->setCurrentIndex(std::min(sheet, m_sheet->count() - 1));
  }
  // A file with sheets is a workbook, where the text separator does not apply; a text file has no
  // sheets to choose.
  m_sheet->setEnabled(!preview.sheets.empty());
  m_separator->setEnabled(preview.sheets.empty());
  // The preview is moved into the model only after its sheet list has been used.
  m_model->Show(std::move(preview));
  ShowBinding();
  m_grid->resizeColumnsToContents();
}

void FileImportDialog::ShowBinding() {
  for (const auto& [position, box] : m_columnBoxes) {
    const QSignalBlocker block(box);
    // Item data holds the zero-based column, or -1 for not imported. The date and time columns
    // found by the binding are never offered to a parameter.
    box->clear();
    box->addItem(QStringLiteral("(не импортируется)"), -1);
    for (std::size_t c = 0; c < m_headings.size(); ++c) {
      const int column = static_cast<int>(c);
      if (column == m_binding.dateColumn || column == m_binding.timeColumn) continue;
      box->addItem(QString::number(column + 1) + QStringLiteral(": ") + ToQ(m_headings[c]), column);
    }
    // A parameter whose column is not in the box falls back to item 0, not imported.
    box->setCurrentIndex(std::max(0, box->findData(m_binding.ColumnOf(position))));
    box->setEnabled(!m_headings.empty());
  }
  m_model->ShowBindings(BindingNames(m_ds, m_binding));
}

void FileImportDialog::ColumnChosen(int position, int index) {
  for (const auto& [p, box] : m_columnBoxes) {
    if (p != position) continue;
    // Choose receives the zero-based column or -1 from the item data.
    m_binding.Choose(position, box->itemData(index).toInt());
  }
  // A column taken from another parameter leaves that one without a column.
  ShowBinding();
}

void FileImportDialog::accept() {
  FileImportSettings s = m_settings;
  s.tag = FromQ(m_tag->text());
  // An index with no split mode imports without splitting.
  s.splitMode = ImportSplitOf(m_mode->currentIndex()).value_or(ImportSplit::None);
  s.writePeriod = m_writePeriod->isChecked();
  s.stopOnBad = m_stopOnBad->isChecked();
  const char separators[] = {';', ',', '\t', '\0'};
  s.separator = separators[std::clamp(m_separator->currentIndex(), 0, 3)];
  FileImportRequest request;
  request.sizeText = FromQ(m_size->text());
  request.lengthText = FromQ(m_length->text());
  request.startText = FromQ(m_start->text());
  // The columns as chosen in the drop-downs; before a file was read the rules decide.
  if (!m_headings.empty()) {
    // columnOf has one entry per dataset parameter at position - 1; parameters without a drop-down
    // keep -1. When no headings were read the vector stays empty, and the import's own rules
    // choose the columns.
    request.columnOf.assign(static_cast<std::size_t>(m_ds.ParameterCount()), -1);
    for (const auto& [position, box] : m_columnBoxes) {
      request.columnOf[static_cast<std::size_t>(position - 1)] = m_binding.ColumnOf(position);
    }
  }
  FileImport import(m_ds, m_position, s);
  const bool ok = import.Run(request);
  // A run that fails after changing the dataset still counts, so Changed reports it even if the
  // user then cancels.
  m_changed = m_changed || import.Changed();
  if (!ok) return;
  // What the user typed is kept for the next import into this dataset.
  s.tag = std::string(Trim(s.tag));
  // The size is kept only after a successful run. An empty field keeps the old size, and text atoi
  // cannot read gives 0, which becomes 1. Example: "25" stores 25, "abc" stores 1.
  s.sampleSize = std::max(1, request.sizeText.empty() ? s.sampleSize : std::atoi(request.sizeText.c_str()));
  // A length or start time that ParseClockTime cannot read keeps the previous value.
  if (const auto length = ParseClockTime(request.lengthText)) s.periodLength = *length;
  if (const auto start = ParseClockTime(request.startText)) s.periodStart = *start;
  m_settings = s;
  QDialog::accept();
}

bool ImportBlockFromFile(QWidget* parent, TDatasetSPC& ds, int position, FileImportSettings* settings) {
  // Without caller settings the dialog works on this local copy, and what the user typed is lost
  // when the function returns.
  FileImportSettings once;
  FileImportDialog dialog(ds, position, settings != nullptr ? *settings : once, parent);
  dialog.exec();
  // The result is whether the dataset changed, not whether OK was pressed.
  return dialog.Changed();
}

}  // namespace mv::ui
