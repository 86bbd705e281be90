/*
 * Implements the reference-book window, where a list's groups and elements are shown as a tree
 * with a details pane, and the editors it opens for groups, persons, gauges, details and detail
 * parameters. ShowReferenceBook runs TfrmUniListView over a msa::UniListSession (m_logic). Every
 * add, edit, delete or drag is handed to that session, and the tree is then rebuilt from the list
 * by Fill. Each tree item carries its list position in Qt::UserRole, and that position is what the
 * session calls work with. The editors check their forms in accept() with msa functions and move
 * focus to the offending field on error. On success they write into the element or parameter they
 * were given and record the typed texts in the config's history lists.
 */
#include "ui/reference_book.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/config_file.h"
#include "app/history_lists.h"
#include "core/messages.h"
#include "ui/editor_fields.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

using msa::TUniListElement;

// Adds the value to the named history list of the config; with a null config nothing is recorded,
// so every editor also works without one.
void Remember(ConfigFile* config, HistoryList list, const std::string& value) {
  if (config) RememberValue(History(*config, list), value);
}

// Combo boxes of the book's recently typed values, one per field, in the order given.
std::vector<QComboBox*> BookFields(ConfigFile* config, const std::vector<std::pair<const char*, const std::string*>>& fields,
                                   const std::vector<std::size_t>& maxChars) {
  std::vector<QComboBox*> boxes;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // maxChars is read by the same index as fields, so the caller must pass one length per field.
    // Each box starts with the current value of the element member its pointer names.
    boxes.push_back(HistoryField(fields[i].first, config, HistoryList::BookText, *fields[i].second, maxChars[i]));
  }
  return boxes;
}

// Texts come back in field order, and the msa apply functions read them by position, so the order
// given to BookFields decides what each text means.
std::vector<std::string> Texts(const std::vector<QComboBox*>& fields) {
  std::vector<std::string> texts;
  for (const QComboBox* f : fields) texts.push_back(FieldText(f));
  return texts;
}

// All texts of a book editor go into the single BookText list, so persons, gauges and details
// share their suggestions.
void RememberAll(ConfigFile* config, const std::vector<QComboBox*>& fields) {
  for (const QComboBox* f : fields) Remember(config, HistoryList::BookText, FieldText(f));
}

// OK of an element editor after its form was applied: the form's error shown with the cursor in
// the first field (false), or the typed texts remembered in their lists (true).
bool FormApplied(const std::string& error, ConfigFile* config, const std::vector<QComboBox*>& fields) {
  // Focus goes to fields[0], so fields must not be empty; every editor here builds at least five.
  if (!error.empty()) {
    ShowError(error);
    FocusField(fields[0]);
    return false;
  }
  RememberAll(config, fields);
  return true;
}

// labels are matched to fields by index and must have at least as many entries.
QFormLayout* FormOf(const std::vector<QComboBox*>& fields, const std::vector<const char*>& labels) {
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < fields.size(); ++i) form->addRow(ToQ(labels[i]), fields[i]);
  return form;
}

}  // namespace

// ---- the tree ----

int UniListTree::PosOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : 0; }

// With single selection the dragged node is the current item. Position 0 (PosOf of a null item)
// means no node, so drags without a current item and drops on empty space are refused, as is any
// drop while canDrop is unset.
bool UniListTree::Accepts(const QPoint& at, int& dragPos, int& targetPos) const {
  dragPos = PosOf(currentItem());
  targetPos = PosOf(itemAt(at));
  return dragPos != 0 && targetPos != 0 && canDrop && canDrop(dragPos, targetPos);
}

void UniListTree::dragMoveEvent(QDragMoveEvent* event) {
  int dragPos = 0;
  int targetPos = 0;
  // Only drags started in this same tree are accepted; drags from any other source are ignored.
  if (event->source() == this && Accepts(event->position().toPoint(), dragPos, targetPos)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// The drop is always accepted with IgnoreAction, so Qt never moves items itself. A permitted drop
// changes the list through the drop callback, which rebuilds the tree.
void UniListTree::dropEvent(QDropEvent* event) {
  int dragPos = 0;
  int targetPos = 0;
  // The tree is rebuilt from the list; Qt must not move the node itself.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (event->source() == this && Accepts(event->position().toPoint(), dragPos, targetPos) && drop) {
    drop(dragPos, targetPos);
  }
}

// ---- the list dialog ----

bool ShowReferenceBook(const msa::ReferenceBookContext& context, msa::UniRef& selectedRef, bool browseOnly,
                       QWidget* parent, ConfigFile* config) {
  // Without a list the dialog is not shown, and selectedRef is left unchanged.
  if (context.list == nullptr) return false;
  TfrmUniListView dialog(context, selectedRef.id, browseOnly, parent, config);
  // In browse mode the result is false even if the dialog was accepted.
  const bool chosen = dialog.exec() == QDialog::Accepted && !browseOnly;
  // selectedRef is overwritten only when an element was chosen; otherwise the caller's reference
  // stays as it was.
  if (chosen) selectedRef = dialog.Selected();
  return chosen;
}

TfrmUniListView::TfrmUniListView(const msa::ReferenceBookContext& context, std::int32_t selectedId, bool browseOnly,
                                 QWidget* parent, ConfigFile* config)
    : QDialog(parent), m_logic(context), m_config(config), m_browseOnly(browseOnly) {
  setObjectName(QStringLiteral("frmUniListView"));
  setWindowTitle(ToQ(msa::ReferenceBookCaption(m_logic.List())));
  m_tree = new UniListTree;
  m_tree->setObjectName(QStringLiteral("treList"));
  m_tree->setHeaderHidden(true);
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setDragDropMode(QAbstractItemView::InternalMove);
  m_tree->setDragEnabled(true);
  m_tree->setAcceptDrops(true);
  m_tree->setDropIndicatorShown(true);
  // The tree holds no logic of its own. It asks the session whether a move is allowed and passes
  // permitted drops to MoveItem.
  m_tree->canDrop = [this](int dragPos, int targetPos) { return m_logic.CanDrop(dragPos, targetPos); };
  m_tree->drop = [this](int dragPos, int targetPos) { MoveItem(dragPos, targetPos); };
  m_details = new QPlainTextEdit;
  m_details->setObjectName(QStringLiteral("memDetails"));
  m_details->setReadOnly(true);
  m_details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_details->setTabChangesFocus(true);
  // Height is set for the class's detailLines, or 6 when the list has no class, plus one. With 6
  // this gives 7 × lineSpacing + 12 pixels.
  const int lines = (m_logic.List().cls ? m_logic.List().cls->detailLines : 6) + 1;
  m_details->setFixedHeight(m_details->fontMetrics().lineSpacing() * lines + 12);

  auto* add = SideButton("btnAdd", QStringLiteral("&Добавить"));
  auto* group = SideButton("btnGroup", QStringLiteral("&Группа"));
  auto* edit = SideButton("btnEdit", QStringLiteral("&Изменить"));
  auto* remove = SideButton("btnDelete", QStringLiteral("&Удалить"));
  m_select = SideButton("btnSelect", QStringLiteral("В&ыбор"));
  // The select button only appears in select mode, and SelectCurrent also checks the mode for the
  // other paths that call it.
  m_select->setVisible(!browseOnly);
  auto* exit = SideButton("btnExit", QStringLiteral("Вы&ход"));
  connect(add, &QPushButton::clicked, this, &TfrmUniListView::AddElement);
  connect(group, &QPushButton::clicked, this, &TfrmUniListView::AddGroup);
  connect(edit, &QPushButton::clicked, this, &TfrmUniListView::EditCurrent);
  connect(remove, &QPushButton::clicked, this, &TfrmUniListView::DeleteCurrent);
  connect(m_select, &QPushButton::clicked, this, &TfrmUniListView::SelectCurrent);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { ShowDetails(); });
  // A double-click edits in both modes, including on groups, which open the group editor.
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { EditCurrent(); });

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {add, group, edit, remove, m_select}) buttons->addWidget(b);
  buttons->addStretch();
  // Exit sits below the stretch, apart from the command buttons above it.
  buttons->addWidget(exit);
  auto* top = new QHBoxLayout;
  top->addWidget(m_tree, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(m_details);
  ChainTabOrder({m_tree, add, group, edit, remove, m_select, exit, m_details});
  resize(560, 460);

  // The dialog opens on the element with selectedId. An id of 0 with a non-empty list opens on
  // position 1. When no node matches, Fill falls back to the first top-level node.
  int start = m_logic.List().IndexOfId(selectedId);
  if (selectedId == 0 && m_logic.List().Count() > 0) start = 1;
  Fill(start);
  m_tree->setFocus();
}

// Rebuilds the whole tree from the list. BuildTree gives nodes whose parentNode is an index into
// this same sequence, and a parent must come before its children because items[parentNode] must
// already exist. Only groups are drop targets. The current item is the node whose position equals
// selectPos, else the first top-level node. For example, with nodes A (top), B (top) and C (under
// A, pos 5) and selectPos 5, A is taken first and C then replaces it.
void TfrmUniListView::Fill(int selectPos) {
  msa::TUniList& list = m_logic.List();
  const std::vector<msa::TreeNode> nodes = msa::BuildTree(list);
  m_tree->clear();
  std::vector<QTreeWidgetItem*> items;
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon element = style()->standardIcon(QStyle::SP_FileIcon);
  QTreeWidgetItem* current = nullptr;
  for (const msa::TreeNode& node : nodes) {
    const TUniListElement* e = list.At(node.pos);
    auto* item = node.parentNode < 0 ? new QTreeWidgetItem(m_tree)
                                     : new QTreeWidgetItem(items[static_cast<std::size_t>(node.parentNode)]);
    item->setText(0, ToQ(e->name));
    item->setIcon(0, e->isGroup ? folder : element);
    item->setData(0, Qt::UserRole, node.pos);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (e->isGroup) flags |= Qt::ItemIsDropEnabled;
    item->setFlags(flags);
    items.push_back(item);
    if (node.pos == selectPos || (!current && node.parentNode < 0)) current = item;
  }
  // All groups are expanded so that the chosen node is visible whatever its depth.
  m_tree->expandAll();
  if (current) m_tree->setCurrentItem(current);
  // Called even when no item became current, so after clear() the pane still shows the text for
  // position 0.
  ShowDetails();
}

// Returns 0 when no node is current, and the session calls treat 0 as "nothing".
int TfrmUniListView::CurrentPos() const { return UniListTree::PosOf(m_tree->currentItem()); }

// Walks every item, nested ones included, and makes the first with this position current. Nothing
// changes when none matches.
void TfrmUniListView::SelectPos(int pos) {
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if (UniListTree::PosOf(*it) == pos) {
      m_tree->setCurrentItem(*it);
      return;
    }
  }
}

// The session builds the pane's lines for the position, and LinesToQ joins them into the read-only
// text.
void TfrmUniListView::ShowDetails() { m_details->setPlainText(LinesToQ(m_logic.DetailsPane(CurrentPos()))); }

namespace {

// Runs the kind's editor on `element`; true when confirmed.
bool EditElement(TUniListElement& element, bool isNew, const std::vector<std::int32_t>& idsInUse, ConfigFile* config,
                 QWidget* parent) {
  // Picks the editor by the element's dynamic type. Each editor writes into the element through
  // its reference on OK. Any other kind returns false, so add and edit abort.
  if (auto* p = dynamic_cast<msa::TULE_MvlPerson*>(&element)) {
    return TfrmEditULPerson(*p, isNew, config, parent).exec() == QDialog::Accepted;
  }
  if (auto* g = dynamic_cast<msa::TULE_MvlGage*>(&element)) {
    return TfrmEditULGage(*g, isNew, config, parent).exec() == QDialog::Accepted;
  }
  if (auto* d = dynamic_cast<msa::TULE_MvlDetail*>(&element)) {
    return TfrmEditULDetail(*d, isNew, idsInUse, config, parent).exec() == QDialog::Accepted;
  }
  return false;
}

}  // namespace

// The target group is taken from the current node before the editor opens. The new blank element
// (id 0, empty name) is owned here until the session takes it, so a cancel simply discards it. A
// new element gets an empty idsInUse.
void TfrmUniListView::AddElement() {
  msa::TUniList& list = m_logic.List();
  if (!list.cls) return;
  const int group = m_logic.TargetGroup(CurrentPos());
  std::unique_ptr<TUniListElement> element = list.cls->CreateElement(0, "", 0);
  if (!EditElement(*element, true, {}, m_config, this)) return;
  // AddElement returns position 0 when the session refuses; the tree is then left as it was.
  const int pos = m_logic.AddElement(group, std::move(element));
  if (pos != 0) Fill(pos);
}

void TfrmUniListView::AddGroup() {
  const int group = m_logic.TargetGroup(CurrentPos());
  // Position 0 makes the editor create a new group under the target group.
  TfrmEditULGroup editor(m_logic.List(), group, 0, this);
  if (editor.exec() != QDialog::Accepted) return;
  const int pos = m_logic.AddGroup(group, editor.Name());
  if (pos != 0) Fill(pos);
}

// Does nothing when no node is current. Groups are only renamed, and the tree is rebuilt only when
// RenameGroup reports success.
void TfrmUniListView::EditCurrent() {
  const int pos = CurrentPos();
  const TUniListElement* e = m_logic.List().At(pos);
  if (!e) return;
  if (e->isGroup) {
    TfrmEditULGroup editor(m_logic.List(), m_logic.List().ParentOf(pos), pos, this);
    if (editor.exec() == QDialog::Accepted && m_logic.RenameGroup(pos, editor.Name())) Fill(pos);
    return;
  }
  // Elements are edited on a clone, so a cancel leaves the list untouched; ReplaceElement installs
  // the edited copy at the same position.
  std::unique_ptr<TUniListElement> copy = e->Clone();
  // The parameter ids used for this element's id are passed down to the detail editor and from
  // there to the parameter editor's check.
  if (!EditElement(*copy, false, m_logic.ParameterIdsInUse(e->id), m_config, this)) return;
  m_logic.ReplaceElement(pos, std::move(copy));
  Fill(pos);
}

void TfrmUniListView::DeleteCurrent() {
  const int pos = CurrentPos();
  if (pos == 0) return;
  const msa::DeleteQuestions q = m_logic.DeleteTexts(pos);
  // A non-empty refusal means the node may not be deleted; the warning is shown and no question is
  // asked.
  if (!q.refusal.empty()) {
    ShowWarning(q.refusal);
    return;
  }
  // Both confirmations must be answered yes. A no to the first skips the second.
  if (!Ask(q.first) || !Ask(q.second)) return;
  // The tree is rebuilt on the position the session returns after the delete.
  Fill(m_logic.Delete(pos));
}

void TfrmUniListView::SelectCurrent() {
  if (m_browseOnly) return;
  const int pos = CurrentPos();
  // The session decides which positions can be chosen; for others the button and Enter do nothing.
  if (!m_logic.CanSelect(pos)) return;
  // m_selected is set before accept() so that ShowReferenceBook can read it once exec returns.
  m_selected = m_logic.List().RefOfPos(pos);
  accept();
}

bool TfrmUniListView::MoveItem(int dragPos, int targetPos) {
  // Drop returns 0 when it refuses; the tree is then left unchanged.
  if (m_logic.Drop(dragPos, targetPos) == 0) return false;
  Fill(dragPos);
  return true;
}

// Delete and Enter are handled for the whole dialog. Enter is taken before QDialog, which would
// otherwise press a default button. All other keys, Escape included, keep QDialog's handling.
void TfrmUniListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    DeleteCurrent();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter chooses in select mode and edits in browse mode.
    if (m_browseOnly) {
      EditCurrent();
    } else {
      SelectCurrent();
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

// Every way of closing (accept, reject, Exit, Escape) passes through done(). m_closed makes
// m_logic.Close() run only once even if done is called again.
void TfrmUniListView::done(int result) {
  if (!m_closed) {
    m_closed = true;
    m_logic.Close();
  }
  QDialog::done(result);
}

// ---- the group editor ----

TfrmEditULGroup::TfrmEditULGroup(const msa::TUniList& list, int parentPos, int pos, QWidget* parent)
    : QDialog(parent), m_list(list), m_parentPos(parentPos), m_pos(pos) {
  setObjectName(QStringLiteral("frmEditULGroup"));
  setWindowTitle(pos == 0 ? QStringLiteral("Новая группа") : QStringLiteral("Изменение группы"));
  // When At yields no element for pos (a new group), the name field starts empty, limited to 100
  // characters.
  const TUniListElement* group = list.At(pos);
  m_name = TextField("edtName", group ? group->name : std::string(), 100);
  // The label shows the path of the parent group that the new or renamed group lives in.
  auto* path = new QLabel(ToQ(list.PathOf(parentPos, true)));
  path->setObjectName(QStringLiteral("lblPath"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Название группы:"), m_name);
  form->addRow(new QLabel(QStringLiteral("в группе:")), path);  // shown, not a field: no buddy
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(EditorButtons(this));
  setMinimumWidth(380);
}

// The returned name is trimmed; the session receives it in this form.
std::string TfrmEditULGroup::Name() const { return std::string(Trim(FieldText(m_name))); }

void TfrmEditULGroup::accept() {
  const TUniListElement* parent = m_list.At(m_parentPos);
  // The check gets the untrimmed text, the parent's id (0 when parentPos has no element) and this
  // group's own position.
  const std::string error = msa::CheckGroupName(m_list, FieldText(m_name), parent ? parent->id : 0, m_pos);
  if (!error.empty()) {
    ShowError(error);
    FocusField(m_name);
    return;
  }
  QDialog::accept();
}

// ---- the person and gauge editors ----

TfrmEditULPerson::TfrmEditULPerson(msa::TULE_MvlPerson& e, bool isNew, ConfigFile* config, QWidget* parent)
    : QDialog(parent), m_element(e), m_config(config) {
  setObjectName(QStringLiteral("frmEditULPerson"));
  setWindowTitle(isNew ? QStringLiteral("Новый сотрудник") : QStringLiteral("Редактирование сотрудника"));
  // The order here fixes the order of texts that ApplyPersonForm reads. Lengths match by index,
  // for example 20 for the number and 250 for the note.
  m_fields = BookFields(config,
                        {{"cmbName", &e.name},
                         {"cmbFullName", &e.fullName},
                         {"cmbPosition", &e.position},
                         {"cmbDepartment", &e.department},
                         {"cmbNumber", &e.number},
                         {"cmbNote", &e.note}},
                        {100, 100, 100, 100, 20, 250});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FormOf(m_fields, {"&Имя в списке:", "&Полное имя:", "&Должность:", "П&одразделение:",
                                      "&Табельный номер:", "Приме&чание:"}));
  layout->addWidget(EditorButtons(this));
  setMinimumWidth(460);
}

void TfrmEditULPerson::accept() {
  // The dialog closes only when the form applied without error; otherwise it stays open with the
  // error shown.
  if (FormApplied(msa::ApplyPersonForm(m_element, Texts(m_fields)), m_config, m_fields)) QDialog::accept();
}

TfrmEditULGage::TfrmEditULGage(msa::TULE_MvlGage& e, bool isNew, ConfigFile* config, QWidget* parent)
    : QDialog(parent), m_element(e), m_config(config) {
  setObjectName(QStringLiteral("frmEditULGage"));
  setWindowTitle(isNew ? QStringLiteral("Новое средство измерений")
                       : QStringLiteral("Редактирование средства измерений"));
  // The gauge fields come in a different order from the person's, with the note second;
  // ApplyGageForm reads texts in this order.
  m_fields = BookFields(config,
                        {{"cmbName", &e.name},
                         {"cmbNote", &e.note},
                         {"cmbFullName", &e.fullName},
                         {"cmbNumber", &e.number},
                         {"cmbType", &e.type},
                         {"cmbPlace", &e.storagePlace},
                         {"cmbResponsible", &e.responsible}},
                        {100, 250, 100, 30, 60, 60, 40});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FormOf(m_fields, {"&Название в списке:", "Пр&имечание:", "&Полное название:", "Но&мер:",
                                      "&Тип:", "Место &хранения:", "&Ответственный:"}));
  layout->addWidget(EditorButtons(this));
  setMinimumWidth(460);
}

void TfrmEditULGage::accept() {
  if (FormApplied(msa::ApplyGageForm(m_element, Texts(m_fields)), m_config, m_fields)) QDialog::accept();
}

// ---- the detail editor ----

TfrmEditULDetail::TfrmEditULDetail(msa::TULE_MvlDetail& e, bool isNew, std::vector<std::int32_t> idsInUse,
                                   ConfigFile* config, QWidget* parent)
    : QDialog(parent), m_element(e), m_params(e.params), m_idsInUse(std::move(idsInUse)), m_config(config) {
  setObjectName(QStringLiteral("frmEditULDetail"));
  setWindowTitle(isNew ? QStringLiteral("Новое изделие") : QStringLiteral("Редактирование изделия"));
  // ApplyDetailForm reads texts in this order. Parameters are edited separately in m_params, a
  // copy of e.params, so a cancel leaves the element's parameters untouched.
  m_fields = BookFields(config,
                        {{"cmbName", &e.name},
                         {"cmbNote", &e.note},
                         {"cmbFullName", &e.fullName},
                         {"cmbNumber", &e.number},
                         {"cmbManufacturer", &e.manufacturer}},
                        {100, 250, 100, 30, 60});
  m_caption = new QLabel;
  m_caption->setObjectName(QStringLiteral("lblParameters"));
  // Five columns, filled by index from msa::ParameterRow.
  m_table = new QTableWidget(0, 5);
  m_table->setObjectName(QStringLiteral("tblParameters"));
  m_table->setHorizontalHeaderLabels(
      {QStringLiteral(" #"), QStringLiteral(" Название"), QStringLiteral(" Ед.изм."), QStringLiteral(" Допуск"),
       QStringLiteral(" Примечание")});
  m_table->verticalHeader()->hide();
  // Cells cannot be edited in place; every change goes through the parameter dialog.
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setTabKeyNavigation(false);
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_caption->setBuddy(m_table);
  connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { EditParameter(); });
  m_add = SideButton("btnAddParameter", QStringLiteral("&Добавить"));
  m_edit = SideButton("btnEditParameter", QStringLiteral("&Свойства"));
  m_delete = SideButton("btnDeleteParameter", QStringLiteral("&Удалить"));
  m_up = SideButton("btnUp", QStringLiteral("&Вверх"));
  m_down = SideButton("btnDown", QStringLiteral("Вни&з"));
  connect(m_add, &QPushButton::clicked, this, &TfrmEditULDetail::AddParameter);
  connect(m_edit, &QPushButton::clicked, this, &TfrmEditULDetail::EditParameter);
  connect(m_delete, &QPushButton::clicked, this, &TfrmEditULDetail::DeleteParameter);
  connect(m_up, &QPushButton::clicked, this, [this] { MoveParameter(-1); });
  connect(m_down, &QPushButton::clicked, this, [this] { MoveParameter(+1); });

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {m_add, m_edit, m_delete, m_up, m_down}) buttons->addWidget(b);
  buttons->addStretch();
  auto* params = new QHBoxLayout;
  params->addWidget(m_table, 1);
  params->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(FormOf(m_fields, {"&Название в списке:", "Пр&имечание:", "П&олное название:", "Но&мер:",
                                      "Из&готовитель:"}));
  layout->addWidget(m_caption);
  layout->addLayout(params, 1);
  layout->addWidget(EditorButtons(this));
  resize(640, 480);
  // The first row is selected when there are parameters; -1 selects nothing.
  FillParameters(m_params.empty() ? -1 : 0);
}

void TfrmEditULDetail::FillParameters(int current) {
  // The caption's first letter becomes its mnemonic, and through the buddy it moves focus to the
  // table.
  m_caption->setText(ToQ(msa::ParameterTableCaption(m_params.size())).replace(0, 0, QLatin1Char('&')));
  // setRowCount grows or trims the table, and every cell is then replaced with new items.
  m_table->setRowCount(static_cast<int>(m_params.size()));
  for (std::size_t i = 0; i < m_params.size(); ++i) {
    const std::vector<std::string> cells = msa::ParameterRow(i, m_params[i]);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      m_table->setItem(static_cast<int>(i), static_cast<int>(c), new QTableWidgetItem(ToQ(cells[c])));
    }
  }
  // An index outside the rows, such as -1, leaves no row selected.
  if (current >= 0 && current < m_table->rowCount()) m_table->selectRow(current);
  // Adding is allowed only while CanAddParameter accepts the current count.
  m_add->setEnabled(msa::CanAddParameter(m_params.size()));
  const bool any = !m_params.empty();
  // These buttons are enabled whenever any parameter exists, even with no row selected, so each
  // handler checks the row itself.
  for (QPushButton* b : {m_edit, m_delete, m_up, m_down}) b->setEnabled(any);
}

void TfrmEditULDetail::AddParameter() {
  // The count is checked again here because this method is public and can be called without the
  // button.
  if (!msa::CanAddParameter(m_params.size())) return;
  msa::TDetailParameter p;
  // A new parameter starts with decimals 2 and no tolerance limits before the editor opens.
  p.SetTolerance(2, std::nullopt, std::nullopt, std::nullopt);
  // All existing parameters are passed as others, so the new one is checked against every one of
  // them.
  TfrmULDetailParam editor(p, m_params, m_idsInUse, true, m_config, this);
  if (editor.exec() != QDialog::Accepted) return;
  m_params.push_back(p);
  // The new parameter is appended only on OK, and its row, the last one, is selected.
  FillParameters(static_cast<int>(m_params.size()) - 1);
}

void TfrmEditULDetail::EditParameter() {
  const int row = m_table->currentRow();
  if (row < 0 || row >= static_cast<int>(m_params.size())) return;
  // Edits go to a copy, so a cancel leaves m_params as it was.
  msa::TDetailParameter p = m_params[static_cast<std::size_t>(row)];
  std::vector<msa::TDetailParameter> others = m_params;
  // The edited row is left out of others so it is not checked against itself. With 4 parameters
  // and row 1, others holds rows 0, 2 and 3.
  others.erase(others.begin() + row);
  TfrmULDetailParam editor(p, others, m_idsInUse, false, m_config, this);
  if (editor.exec() != QDialog::Accepted) return;
  m_params[static_cast<std::size_t>(row)] = p;
  FillParameters(row);
}

void TfrmEditULDetail::DeleteParameter() {
  const int row = m_table->currentRow();
  if (row < 0 || row >= static_cast<int>(m_params.size())) return;
  if (!Ask(msa::DeleteParameterQuestion(m_params[static_cast<std::size_t>(row)]))) return;
  m_params.erase(m_params.begin() + row);
  // After the delete, the same row or the new last row is selected. Deleting row 3 of 4 selects 2;
  // deleting the only parameter gives -1, so no selection.
  FillParameters(std::min(row, static_cast<int>(m_params.size()) - 1));
}

void TfrmEditULDetail::MoveParameter(int direction) {
  const int row = m_table->currentRow();
  // Only a missing selection is filtered here; msa::MoveParameter receives the row and direction
  // and returns the index that is selected afterwards.
  if (row < 0) return;
  FillParameters(static_cast<int>(msa::MoveParameter(m_params, static_cast<std::size_t>(row), direction)));
}

void TfrmEditULDetail::accept() {
  // Texts are applied first, and the parameters are written to the element only when the form had
  // no error.
  if (!FormApplied(msa::ApplyDetailForm(m_element, Texts(m_fields)), m_config, m_fields)) return;
  m_element.params = m_params;
  QDialog::accept();
}

// ---- the parameter editor ----

TfrmULDetailParam::TfrmULDetailParam(msa::TDetailParameter& p, std::vector<msa::TDetailParameter> others,
                                     std::vector<std::int32_t> idsInUse, bool isNew, ConfigFile* config,
                                     QWidget* parent)
    : QDialog(parent),
      m_parameter(p),
      m_others(std::move(others)),
      m_idsInUse(std::move(idsInUse)),
      m_isNew(isNew),
      m_config(config) {
  setObjectName(QStringLiteral("frmULDetailParam"));
  setWindowTitle(isNew ? QStringLiteral("Новый параметр изделия") : QStringLiteral("Свойства параметра изделия"));
  // The form gives every parameter value as text or flag; the widgets start from these values.
  const msa::ParameterForm f = msa::FormOfParameter(p);
  m_name = HistoryField("cmbName", config, HistoryList::DetailParameterText, f.name, 80);
  m_units = HistoryField("cmbUnits", config, HistoryList::DetailParameterUnit, f.units, 10);
  m_note = HistoryField("cmbNote", config, HistoryList::DetailParameterText, f.note, 250);
  m_decimals = new QSpinBox;
  m_decimals->setObjectName(QStringLiteral("spnDecimals"));
  // Decimals are bounded from 0 to msa::kMaxDecimals, so the spin box cannot give a value outside
  // them.
  m_decimals->setRange(0, msa::kMaxDecimals);
  m_decimals->setValue(f.decimals);
  m_lsl = TextField("edtLsl", f.lsl, 30);
  m_usl = TextField("edtUsl", f.usl, 30);
  m_nominal = TextField("edtNominal", f.nominal, 30);
  auto* middle = SideButton("btnMiddle", QStringLiteral("= &середина допуска"));
  connect(middle, &QPushButton::clicked, this, &TfrmULDetailParam::SetMiddleNominal);
  m_relative = new QCheckBox(QStringLiteral("&Относительный ввод значений"));
  m_relative->setObjectName(QStringLiteral("chkRelative"));
  m_relative->setChecked(f.relative);
  m_base = TextField("edtBase", f.base, 30);
  m_multiplier = new QComboBox;
  m_multiplier->setObjectName(QStringLiteral("cmbMultiplier"));
  // One entry per kMultipliers element, with an empty label shown as "1". The combo index
  // therefore equals the multiplier index that is stored in f.multiplier.
  for (const msa::Multiplier& m : msa::kMultipliers) m_multiplier->addItem(m.label[0] ? ToQ(m.label) : QStringLiteral("1"));
  m_multiplier->setCurrentIndex(f.multiplier);
  m_changeSign = new QCheckBox(QStringLiteral("Изменить &знак"));
  m_changeSign->setObjectName(QStringLiteral("chkChangeSign"));
  m_changeSign->setChecked(f.changeSign);
  m_min = TextField("edtMin", f.minPossible, 30);
  m_max = TextField("edtMax", f.maxPossible, 30);
  m_initial = TextField("edtInitial", f.initial, 30);
  // Toggling relative input switches the fields that belong to it on or off.
  connect(m_relative, &QCheckBox::toggled, this, [this] { EnableRelative(); });

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Название:"), m_name);
  form->addRow(QStringLiteral("&Ед. измерения:"), m_units);
  form->addRow(QStringLiteral("Пр&имечание:"), m_note);
  form->addRow(QStringLiteral("&Десятичных знаков:"), m_decimals);
  form->addRow(QStringLiteral("Ни&жняя граница допуска (LSL):"), m_lsl);
  form->addRow(QStringLiteral("&Верхняя граница допуска (USL):"), m_usl);
  auto* nominalRow = new QHBoxLayout;
  nominalRow->addWidget(m_nominal, 1);
  nominalRow->addWidget(middle);
  auto* nominalLabel = new QLabel(QStringLiteral("Но&минал:"));
  nominalLabel->setBuddy(m_nominal);
  form->addRow(nominalLabel, nominalRow);
  form->addRow(m_relative);
  form->addRow(QStringLiteral("&Базовое значение:"), m_base);
  form->addRow(QStringLiteral("Множи&тель:"), m_multiplier);
  form->addRow(m_changeSign);
  form->addRow(QStringLiteral("Минимально возможное зн&ачение:"), m_min);
  form->addRow(QStringLiteral("Ма&ксимально возможное значение:"), m_max);
  form->addRow(QStringLiteral("На&чальное значение ввода:"), m_initial);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(EditorButtons(this));
  ChainTabOrder({m_name, m_units, m_note, m_decimals, m_lsl, m_usl, m_nominal, middle, m_relative, m_base,
                 m_multiplier, m_changeSign, m_min, m_max, m_initial});
  setMinimumWidth(520);
  // Sets the initial enabled state from the parameter's relative flag, since setChecked ran before
  // the connect.
  EnableRelative();
}

// The base value, multiplier and sign change only apply to relative input, so they are enabled
// only while it is checked.
void TfrmULDetailParam::EnableRelative() {
  const bool on = m_relative->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{m_base, m_multiplier, m_changeSign}) w->setEnabled(on);
}

// Snapshot of all widgets as a form; both SetMiddleNominal and accept read the fields through it.
msa::ParameterForm TfrmULDetailParam::Form() const {
  msa::ParameterForm f;
  f.name = FieldText(m_name);
  f.units = FieldText(m_units);
  f.note = FieldText(m_note);
  f.decimals = m_decimals->value();
  f.lsl = FieldText(m_lsl);
  f.usl = FieldText(m_usl);
  f.nominal = FieldText(m_nominal);
  f.relative = m_relative->isChecked();
  f.base = FieldText(m_base);
  f.multiplier = m_multiplier->currentIndex();
  f.changeSign = m_changeSign->isChecked();
  f.minPossible = FieldText(m_min);
  f.maxPossible = FieldText(m_max);
  f.initial = FieldText(m_initial);
  return f;
}

void TfrmULDetailParam::SetMiddleNominal() {
  std::string nominal;
  // MiddleNominal works from the form's limits. On error, focus goes to USL when the check names
  // it and to LSL otherwise.
  const msa::ParameterCheck check = msa::MiddleNominal(Form(), nominal);
  if (!check.error.empty()) {
    ShowError(check.error);
    FocusField(check.field == msa::ParameterField::Usl ? m_usl : m_lsl);
    return;
  }
  m_nominal->setText(ToQ(nominal));
}

void TfrmULDetailParam::accept() {
  // Changes go to a copy, so the caller's parameter stays unchanged if the check fails or the
  // dialog is cancelled.
  msa::TDetailParameter edited = m_parameter;
  const msa::ParameterCheck check = msa::ApplyParameterForm(Form(), m_others, m_idsInUse, m_isNew, edited);
  if (!check.error.empty()) {
    ShowError(check.error);
    using F = msa::ParameterField;
    QWidget* field = nullptr;
    switch (check.field) {
      case F::Name: field = m_name; break;
      case F::Lsl: field = m_lsl; break;
      case F::Usl: field = m_usl; break;
      case F::Nominal: field = m_nominal; break;
      case F::MaxPossible: field = m_max; break;
      case F::MinPossible: field = m_min; break;
      case F::Initial: field = m_initial; break;
      case F::Base: field = m_base; break;
      case F::Multiplier: field = m_multiplier; break;
      // None leaves field null, and FocusField receives that null.
      case F::None: break;
    }
    FocusField(field);
    return;
  }
  m_parameter = edited;
  // The name and note go to the shared parameter text list, and the units to their own list.
  Remember(m_config, HistoryList::DetailParameterText, m_parameter.name);
  Remember(m_config, HistoryList::DetailParameterText, m_parameter.note);
  Remember(m_config, HistoryList::DetailParameterUnit, m_parameter.units);
  QDialog::accept();
}

}  // namespace mv::ui
