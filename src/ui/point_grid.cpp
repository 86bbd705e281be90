/*
 * A table view over PointGridLogic that lets points be typed in place. PointModel exposes the
 * logic's rows, cells, headings and tolerance colours, and PointGrid lays one QLineEdit over the
 * cell in edit. Keys and clicks open an edit, commit hands the text to the logic's Confirm, and
 * Advance moves to the cell the logic names next, adding a point from the trailing next-point row
 * or emitting PastLastPoint when the sample is full. m_editRow and m_editColumn mark the cell in
 * edit, or -1 for none. The model caches its row count, so it must be refreshed after every change
 * to the logic.
 */
#include "ui/point_grid.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>

#include "core/event_sounds.h"
#include "core/messages.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

constexpr int kEntryMaxLength = 60;  // the typed-number rule keeps 30 of them

// Prefix for a cell's display text by where its value lies against the tolerance: one mark for
// Below and one for Above, and none for Inside or no tolerance.
QString PlaceMark(TolerancePlace place) {
  switch (place) {
    case TolerancePlace::Below:
      return QStringLiteral("\u25BC ");
    case TolerancePlace::Above:
      return QStringLiteral("\u25B2 ");
    case TolerancePlace::Inside:
    case TolerancePlace::None:
      break;
  }
  return {};
}

}  // namespace

// --- the model ---

void PointModel::SetLogic(PointGridLogic* logic) {
  // A full reset, because the cached row count and the columns may all differ under a new logic; a
  // null logic shows an empty table.
  beginResetModel();
  m_logic = logic;
  m_rows = logic ? logic->Rows() : 0;
  endResetModel();
}

void PointModel::Refresh() {
  if (!m_logic) return;
  // A changed row count, from a point added or deleted, needs a reset, because views cannot learn
  // of new rows through dataChanged.
  if (m_logic->Rows() != m_rows) {
    beginResetModel();
    m_rows = m_logic->Rows();
    endResetModel();
    return;
  }
  // With the same shape, every cell and vertical heading is marked changed, so texts, colours and
  // the next-point star all repaint.
  if (m_rows > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
  Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(0, m_rows - 1));
}

int PointModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !m_logic ? 0 : m_rows; }

int PointModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_logic ? 0 : m_logic->Columns();
}

QVariant PointModel::data(const QModelIndex& index, int role) const {
  if (!m_logic || !index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  // The next-point row is drawn grey and gets neither the tolerance mark nor the stripe.
  const bool nextPoint = m_logic->IsNextPointRow(row);
  const EditingOptions& options = m_logic->Options();
  switch (role) {
    case Qt::DisplayRole: {
      QString text = ToQ(m_logic->CellText(row, column));
      if (!nextPoint && options.Has(editing_flag::kShowPosition)) text.prepend(PlaceMark(m_logic->Place(row, column)));
      return text;
    }
    case Qt::TextAlignmentRole:
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      if (nextPoint) return QBrush(QColor(0x90, 0x90, 0x90));
      if (m_logic->OutOfTolerance(row, column)) return QBrush(QColor(0xC0, 0x00, 0x00));
      return {};
    case Qt::BackgroundRole:
      // Rows 1, 3, 5 and so on (the 2nd, 4th and 6th shown) get the stripe when the option is on.
      if (!nextPoint && options.Has(editing_flag::kColourColumns) && row % 2 == 1) return QBrush(QColor(0xEE, 0xF3, 0xFA));
      return {};
    case Qt::ToolTipRole:
      return ToQ(m_logic->ParameterOf(column).ToleranceText());
    default:
      return {};
  }
}

QVariant PointModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!m_logic || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return ToQ(m_logic->Heading(section));
  // Points are numbered from 1, and the next-point row shows a star instead of a number.
  return m_logic->IsNextPointRow(section) ? QStringLiteral("*") : QString::number(section + 1);
}

// --- the grid ---

PointGrid::PointGrid(QWidget* parent) : QTableView(parent), m_model(new PointModel(this)), m_entry(new QLineEdit(viewport())) {
  setObjectName(QStringLiteral("grdPoints"));
  setModel(m_model);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Qt's own editors are never opened; all editing goes through m_entry, which lives on the
  // viewport and is moved over the cell in edit.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setMinimumSectionSize(70);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  m_entry->setObjectName(QStringLiteral("edtCell"));
  m_entry->setMaxLength(kEntryMaxLength);
  m_entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_entry->hide();
  // The filter lets the grid act on navigation keys typed into the entry before the field handles
  // them.
  m_entry->installEventFilter(this);
}

void PointGrid::SetLogic(PointGridLogic* logic) {
  // Any edit of the previous logic is dropped, not committed, before the model switches.
  m_editRow = m_editColumn = -1;
  HideEntry();
  m_logic = logic;
  m_model->SetLogic(logic);
  if (!logic) return;
  const EditingOptions& options = logic->Options();
  QFont font = QApplication::font();
  if (options.Has(editing_flag::kEnlargeFont)) font.setPointSizeF(font.pointSizeF() * 1.5);
  m_entry->setFont(font);
  m_entry->setStyleSheet(options.Has(editing_flag::kHighlight) ? QStringLiteral("QLineEdit { background: #FFF4B0; }")
                                                               : QString());
  // The parameter's own column width, or wider so that its heading shows whole.
  for (int c = 0; c < logic->Columns(); ++c) {
    const int heading = horizontalHeader()->sectionSizeHint(c);
    // For example, a width of 40 is raised to 70 and 500 is cut to 300, while a heading hint of
    // 120 wins over either.
    setColumnWidth(c, std::max(std::clamp<int>(logic->ParameterOf(c).pointsColumnWidth, 70, 300), heading));
  }
  // An editable grid opens on row PointCount, the next-point row after the last point; a read-only
  // one opens on the first row.
  GoTo(logic->Editable() ? logic->Sample().PointCount() : 0, 0);
}

void PointGrid::Refresh() {
  // The position is taken before the refresh because a model reset clears the current index; GoTo
  // then clamps it into the new size.
  const QModelIndex current = currentIndex();
  const int row = current.row();
  const int column = current.column();
  m_model->Refresh();
  GoTo(row, column);
}

void PointGrid::GoTo(int row, int column) {
  if (m_model->rowCount() == 0 || m_model->columnCount() == 0) return;
  // Clamping absorbs row±1 and stale positions from callers: for example, row 12 in a grid of 10
  // rows lands on row 9.
  row = std::clamp(row, 0, m_model->rowCount() - 1);
  column = std::clamp(column, 0, m_model->columnCount() - 1);
  const QModelIndex index = m_model->index(row, column);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

void PointGrid::StartEdit(const QString& text, bool selectAll) {
  // A typed key seeds the entry with that text and the cursor at its end; F2 and double click pass
  // the cell's text fully selected, so typing replaces it.
  if (!m_logic || !m_logic->Editable() || !currentIndex().isValid()) return;
  m_editRow = currentIndex().row();
  m_editColumn = currentIndex().column();
  m_entry->setText(text);
  PlaceEntry();
  m_entry->show();
  m_entry->setFocus();
  if (selectAll) {
    m_entry->selectAll();
  } else {
    m_entry->end(false);
  }
}

void PointGrid::CancelEdit() {
  if (!Editing()) return;
  m_editRow = m_editColumn = -1;
  HideEntry();
  setFocus();
}

void PointGrid::HideEntry() {
  // A hidden widget that holds the keyboard hands it to the next one in the window's chain (a
  // button, or nothing the user sees): the grid takes it first, so that the next key typed goes
  // on into the next cell.
  if (m_entry->hasFocus() || QApplication::focusWidget() == m_entry) setFocus(Qt::OtherFocusReason);
  m_entry->hide();
}

void PointGrid::PlaceEntry() {
  if (!Editing()) return;
  QRect cell = visualRect(m_model->index(m_editRow, m_editColumn));
  // The entry is at least its own preferred height and is centred on the cell, so it can overhang
  // rows that are lower than the field.
  const int height = std::max(cell.height(), m_entry->sizeHint().height());
  cell.setTop(cell.center().y() - height / 2);
  cell.setHeight(height);
  m_entry->setGeometry(cell);
}

void PointGrid::Play(std::int16_t event) const {
  // Event 0 stands for no sound, and sounds play only with the sound option set.
  if (event == 0 || !m_logic || !m_logic->Options().Has(editing_flag::kSound)) return;
  if (TEventSoundSet* sounds = CurrentMessageContext().sounds) sounds->Play(event, true);
}

bool PointGrid::CommitEdit() {
  if (!Editing() || !m_logic) return true;
  const int row = m_editRow;
  const int column = m_editColumn;
  // On refusal the entry stays open on the same cell with its text and focus, so the value can be
  // corrected; the false result tells callers not to move on.
  const ValueConfirmation r = m_logic->Confirm(row, column, FromQ(m_entry->text()));
  if (!r.Ok()) {
    Play(r.event);
    // Refreshing before the message box lets the grid show the logic's current state behind it.
    m_model->Refresh();
    ShowError(r.message);
    GoTo(row, column);
    PlaceEntry();
    m_entry->setFocus();
    return false;
  }
  // Editing ends before the refresh and GoTo, so the PlaceEntry calls that geometry updates
  // trigger do nothing. When nothing was stored, the edit closes with no NoteEntered, no sound and
  // no Changed.
  m_editRow = m_editColumn = -1;
  HideEntry();
  if (r.stored) {
    m_logic->NoteEntered(row, column);
    Play(r.event);
  }
  m_model->Refresh();
  GoTo(row, column);
  if (r.stored) Q_EMIT Changed();
  return true;
}

void PointGrid::Advance() {
  if (!m_logic || !currentIndex().isValid()) return;
  // A refused value keeps the cursor on its cell.
  if (!CommitEdit()) return;
  const int row = currentIndex().row();
  const int column = currentIndex().column();
  if (m_logic->IsNextPointRow(row)) {
    // Enter in the row of the next point takes the point with its default values.
    if (!m_logic->Editable()) return;
    const std::string refusal = m_logic->AddPoint();
    if (!refusal.empty()) {
      ShowError(refusal);
      setFocus();
      return;
    }
    m_logic->NoteEntered(row, column);
    m_model->Refresh();
    Q_EMIT Changed();
  }
  // NextCell decides the order of cells, and only a move to another row is checked by CheckLeave.
  const auto [nextRow, nextColumn] = m_logic->NextCell(row, column);
  if (nextRow != row) {
    const std::string refusal = m_logic->CheckLeave(row);
    if (!refusal.empty()) {
      ShowError(refusal);
      GoTo(row, column);
      setFocus();
      return;
    }
    if (nextRow >= m_model->rowCount()) return;  // read-only: the last point
    // The sample holds all the points its block allows: the window goes on to the next sample.
    if (m_logic->IsNextPointRow(nextRow) && m_logic->Full()) {
      GoTo(row, column);
      Q_EMIT PastLastPoint();
      return;
    }
  }
  GoTo(nextRow, nextColumn);
}

void PointGrid::GoBack() {
  if (!m_logic || !currentIndex().isValid()) return;
  // The edit cell is read before CommitEdit clears m_editRow and m_editColumn.
  const int row = m_editRow >= 0 ? m_editRow : currentIndex().row();
  const int column = m_editColumn >= 0 ? m_editColumn : currentIndex().column();
  if (!CommitEdit()) return;
  // Steps left, wrapping from the first column to the last column of the row above; at the
  // top-left cell it stays.
  if (column > 0) {
    GoTo(row, column - 1);
  } else if (row > 0) {
    GoTo(row - 1, m_model->columnCount() - 1);
  }
}

void PointGrid::ClearCurrent() {
  if (!m_logic || !m_logic->Editable() || !currentIndex().isValid()) return;
  const int row = currentIndex().row();
  // The next-point row holds no values to clear.
  if (m_logic->IsNextPointRow(row)) return;
  m_editRow = row;
  m_editColumn = currentIndex().column();
  // Clearing commits an empty text, so the logic's Confirm decides what an emptied cell means.
  m_entry->clear();
  CommitEdit();
}

void PointGrid::DeleteSelectedPoints() {
  if (!m_logic || !m_logic->Editable()) return;
  int first = currentIndex().row();
  int last = first;
  // Spans every selected row together with the current row; capping last at PointCount - 1 keeps
  // the next-point row out of the deletion.
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
    first = std::min(first, index.row());
    last = std::max(last, index.row());
  }
  last = std::min(last, m_logic->Sample().PointCount() - 1);
  // For example, with only the next-point row selected, first exceeds last and nothing is deleted.
  if (first < 0 || first > last) return;
  if (!m_logic->DeletePoints(first, last)) return;
  const int column = std::max(0, currentIndex().column());
  m_model->Refresh();
  GoTo(first, column);
  Q_EMIT Changed();
}

bool PointGrid::event(QEvent* e) {
  // Tab confirms and moves on inside the grid, as Enter does; Ctrl+Tab leaves the grid.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // These keys are taken here, ahead of QWidget's focus handling, which would otherwise move Tab
    // out of the grid before keyPressEvent sees it.
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
      Advance();
      return true;
    }
    // Backtab arrives with Shift held, so Shift is masked out of the modifier test.
    if (key->key() == Qt::Key_Backtab && (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
      GoBack();
      return true;
    }
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
      // Qt's own Tab traversal skips keys held with Control, so the grid moves focus itself.
      focusNextChild();
      return true;
    }
  }
  return QTableView::event(e);
}

void PointGrid::keyPressEvent(QKeyEvent* e) {
  if (Editing()) {
    // Keys sent to the grid while a cell is in edit belong to its entry field; what the field
    // leaves comes back up here and goes on to the window.
    if (m_forwarding) {
      e->ignore();
      return;
    }
    // The flag is set around sendEvent so that a key the entry leaves, coming back up through the
    // viewport to the grid, is ignored rather than sent to the entry a second time.
    m_forwarding = true;
    QApplication::sendEvent(m_entry, e);
    m_forwarding = false;
    return;
  }
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Advance();
      return;
    case Qt::Key_Delete:
      // Ctrl+Delete removes whole points, while a plain Delete only clears the current cell.
      if (e->modifiers() & Qt::ControlModifier) {
        DeleteSelectedPoints();
      } else {
        ClearCurrent();
      }
      return;
    case Qt::Key_F2:
      if (m_logic && currentIndex().isValid()) {
        StartEdit(ToQ(m_logic->CellText(currentIndex().row(), currentIndex().column())), true);
      }
      return;
    case Qt::Key_Escape:
      e->ignore();  // the window's
      return;
    default:
      break;
  }
  const QString text = e->text();
  // A printable key without Ctrl or Alt opens the entry with that character, so typing starts a
  // value directly.
  if (!text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    StartEdit(text);
    return;
  }
  // Other keys, such as the arrows and paging, keep the table's own navigation.
  QTableView::keyPressEvent(e);
}

bool PointGrid::eventFilter(QObject* watched, QEvent* e) {
  // Keys typed into the entry that are not handled here, such as Left, Right or characters, stay
  // with the field.
  if (watched == m_entry && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Advance();
        return true;
      case Qt::Key_Tab:
        if (key->modifiers() == Qt::NoModifier) {
          Advance();
          return true;
        }
        break;
      case Qt::Key_Backtab:
        if ((key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
          GoBack();
          return true;
        }
        break;
      case Qt::Key_Escape:
        CancelEdit();
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down: {
        const int row = m_editRow;
        const int column = m_editColumn;
        // Up and Down commit first and move only when the value was taken; GoTo clamps the move at
        // the first and last rows.
        if (CommitEdit()) GoTo(row + (key->key() == Qt::Key_Up ? -1 : 1), column);
        return true;
      }
      default:
        break;
    }
  }
  return QTableView::eventFilter(watched, e);
}

void PointGrid::mousePressEvent(QMouseEvent* e) {
  // Another cell is taken only once the value in edit is.
  if (Editing() && !CommitEdit()) return;
  QTableView::mousePressEvent(e);
}

void PointGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  QTableView::mouseDoubleClickEvent(e);
  // The base call has already made the double-clicked cell current, and the edit opens on it.
  if (!m_logic || !currentIndex().isValid() || Editing()) return;
  StartEdit(ToQ(m_logic->CellText(currentIndex().row(), currentIndex().column())), true);
}

void PointGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // The entry is a child of the viewport, not of a cell, so each scroll must move it back over its
  // cell.
  PlaceEntry();
}

void PointGrid::updateGeometries() {
  QTableView::updateGeometries();
  // Column resizes and header changes arrive here, and each one re-places the entry.
  PlaceEntry();
}

}  // namespace mv::ui
