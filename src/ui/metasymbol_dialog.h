#pragma once
// The metasymbol selection dialog (`ChooseMetasymbol`): a two-column list of a set's metasymbols
// with their descriptions; OK or a double click chooses the current row. Its place, size and
// column widths are kept between uses. And the button beside a title field that opens it and
// inserts the choice at the caret.

#include <QDialog>

#include <optional>
#include <string>

#include "reports/metasymbols.h"

class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace mv::ui {

class MetasymbolDialog : public QDialog {
  Q_OBJECT

 public:
  MetasymbolDialog(const CMetasymbolSet& set, const QString& title, QWidget* parent = nullptr);
  ~MetasymbolDialog() override;
  // "%name%" of the current row ("%%" for the percent sign); nothing without a row.
  std::optional<std::string> Choice() const;

 private:
  const CMetasymbolSet* m_set;
  QTreeWidget* m_list = nullptr;
};

// The dialog over `set`: "%name%" of the entry chosen, nothing on Cancel. An empty set shows
// "Метасимволы не определены" and gives nothing. The window title is `title`, or "Выбор
// метасимвола" when it is empty.
std::optional<std::string> ChooseMetasymbol(const CMetasymbolSet& set, const QString& title, QWidget* parent);

// Inserts `text` into the field at the start of its selection (the selected text stays), the
// caret after it.
void InsertAtCaret(QLineEdit& field, const QString& text);

// A "%" button that chooses from the SPC set under `title` and inserts into `field`.
QToolButton* MetasymbolButton(QLineEdit* field, const QString& title, QWidget* parent);

}  // namespace mv::ui
