/*
 * Shows the metasymbols of a CMetasymbolSet in a two-column list and returns the chosen one as its
 * MetasymbolChoice text. ChooseMetasymbol refuses an empty set before building the dialog.
 * MetasymbolButton wires a "%" tool button to ChooseMetasymbol over SpcMetasymbolSet and inserts
 * the result at the field's caret. The dialog restores its place and first-column width in its
 * constructor and stores them in its destructor.
 */
#include "ui/metasymbol_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/messages.h"
#include "ui/ui_text.h"
#include "ui/window_memory.h"

namespace mv::ui {

MetasymbolDialog::MetasymbolDialog(const CMetasymbolSet& set, const QString& title, QWidget* parent)
    : QDialog(parent), m_set(&set) {
  setObjectName(QStringLiteral("dlgMetasymbols"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Выбор метасимвола") : title);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("metasymbols"));
  m_list->setColumnCount(2);
  m_list->setHeaderLabels({QStringLiteral(" Метасимвол"), QStringLiteral(" Описание")});
  m_list->setRootIsDecorated(false);
  m_list->setAllColumnsShowFocus(true);
  // The set is indexed from 1 to Count(), so tree row r holds item r + 1, a mapping that Choice
  // relies on.
  for (int i = 1; i <= set.Count(); ++i) {
    const TMetasymbol& m = set.Item(i);
    m_list->addTopLevelItem(new QTreeWidgetItem({ToQ(" " + MetasymbolChoice(m)), ToQ(" " + m.description)}));
  }
  // 150 pixels at least, wider when the names need it (the names are long for a font that is
  // larger than the one that width was made for).
  m_list->resizeColumnToContents(0);
  // The measured width plus a 12-pixel margin, never below 150. A measured 90 gives 150, and a
  // measured 200 gives 212.
  const int contentsWidth = std::max(150, m_list->columnWidth(0) + 12);
  if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  auto* note = new QLabel(QStringLiteral("Метасимвол будет заменен на соответствующие ему данные, остальной текст "
                                         "будет выведен без изменений"),
                          this);
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addWidget(note);
  layout->addWidget(buttons);
  // Where it was last, with its first column's width, also in an earlier run.
  const int firstWidth = RestoreDialogPlace(*this, DialogPlace::Metasymbols, QSize(520, 320));
  m_list->setColumnWidth(0, firstWidth > 0 ? firstWidth : contentsWidth);
}

// Stored on destruction, so the place and width are kept whether the dialog was accepted or
// cancelled.
MetasymbolDialog::~MetasymbolDialog() { KeepDialogPlace(*this, DialogPlace::Metasymbols, m_list->columnWidth(0)); }

std::optional<std::string> MetasymbolDialog::Choice() const {
  const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
  // No current item gives row -1, and that or a row past the set yields nullopt; row 0 maps to set
  // item 1.
  if (row < 0 || row >= m_set->Count()) return std::nullopt;
  return MetasymbolChoice(m_set->Item(row + 1));
}

std::optional<std::string> ChooseMetasymbol(const CMetasymbolSet& set, const QString& title, QWidget* parent) {
  // An empty set shows the error and opens no dialog; a cancelled dialog also yields nullopt.
  if (set.Count() == 0) {
    ShowError(kNoMetasymbolsText);
    return std::nullopt;
  }
  MetasymbolDialog dialog(set, title, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

void InsertAtCaret(QLineEdit& field, const QString& text) {
  // The selection is not replaced: it is dropped and the text goes in at its start, or at the
  // cursor when nothing is selected.
  const int at = field.hasSelectedText() ? field.selectionStart() : field.cursorPosition();
  field.deselect();
  field.setCursorPosition(at);
  field.insert(text);
}

QToolButton* MetasymbolButton(QLineEdit* field, const QString& title, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(field->objectName() + QStringLiteral("Metasymbol"));
  button->setText(QStringLiteral("%"));
  button->setToolTip(title);
  // The field is the connection's context, so the connection ends when the field is destroyed. The
  // dialog's parent is the field's window, and a cancelled choice leaves the field and its focus
  // unchanged.
  QObject::connect(button, &QToolButton::clicked, field, [field, title] {
    const std::optional<std::string> choice = ChooseMetasymbol(SpcMetasymbolSet(), title, field->window());
    if (!choice) return;
    InsertAtCaret(*field, ToQ(*choice));
    field->setFocus();
  });
  return button;
}

}  // namespace mv::ui
