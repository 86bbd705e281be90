#pragma once
// What the data pages of the bias, linearity, calibre and hypothesis-test studies are built
// from: a table model over the page logic's texts, a list view that turns Insert, Enter,
// Delete, Space and Ctrl+V into requests, and the list of repeated measurements with its
// measurement dialog (`TfrmMSABiasMeasure`), which the bias page and the linearity part dialog
// share.

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include <functional>

#include "ui/msa_entry_context.h"
#include "ui/ui_text.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {
struct MsaPart;
}

namespace mv::ui {

// Rows and cells given by functions; Refresh() re-reads everything.
class EntryTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Cell = std::function<QString(int row, int column)>;
  explicit EntryTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  std::function<int()> rows;
  std::function<QStringList()> headers;
  Cell cell;
  Cell rowHeader;                     // a vertical header text; none when unset
  std::function<QVariant(int, int)> background;  // a cell's background; none when unset
  // Rows and cells from texts the page keeps (rows of UTF-8 cells, outliving the model); a
  // cell past its row's end is empty.
  template <class Texts>
  void ShowTexts(const Texts& texts) {
    rows = [&texts] { return static_cast<int>(texts.size()); };
    cell = [&texts](int row, int column) {
      const auto& cells = texts[static_cast<std::size_t>(row)];
      return column >= 0 && column < static_cast<int>(cells.size()) ? ToQ(cells[static_cast<std::size_t>(column)])
                                                                    : QString();
    };
  }
  void Refresh();
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QStringList m_headers;
};

// A table of whole rows whose keys are requests to its page.
class EntryListView : public QTableView {
  Q_OBJECT

 public:
  explicit EntryListView(const char* name, QWidget* parent = nullptr);
  // The current row (0-based), -1 with none.
  int CurrentRow() const;
  // Whether Enter asks to edit the row (a list) or is left to the dialog's OK (a grid whose
  // cells a double click changes).
  void SetEnterEdits(bool on) { m_enterEdits = on; }
  void SelectRow(int row);

 Q_SIGNALS:
  void insertRequested();
  void editRequested();
  void deleteRequested();
  void pasteRequested();
  void spacePressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_enterEdits = true;
};

// A page's parts list: the caption above, the list with "Добавить", "Изменить" and "Удалить"
// beside it, the list's Insert, Enter and Delete asking for the same commands, in tab order. The
// page's layout is made here; the page keeps the controls.
struct PartListControls {
  QLabel* caption = nullptr;
  QPushButton* add = nullptr;
  QPushButton* edit = nullptr;
  QPushButton* remove = nullptr;
};
PartListControls BuildPartList(QWidget* page, EntryListView* list, const std::function<void()>& add,
                               const std::function<void()>& edit, const std::function<void()>& remove);

// The measurement dialog: "Новое измерение #N" or "Измерение #N"; OK reads the value (the
// parameter's entry rules when one is chosen) into the series and stays open on an error.
class TfrmMSABiasMeasure : public QDialog {
  Q_OBJECT

 public:
  // position 0: a new value.
  TfrmMSABiasMeasure(MsaPart& part, int position, int decimals, const msa::TDetailParameter* parameter,
                     QWidget* parent = nullptr);
  void accept() override;
  QLineEdit* Field() const { return m_value; }

 private:
  MsaPart& m_part;
  int m_position;
  const msa::TDetailParameter* m_parameter;
  QLineEdit* m_value = nullptr;
};

// The list of repeated measurements with "Добавить", "Вставить", "Изменить" and "Удалить" over a
// series the owner keeps; `changed` after every change of the values.
class MeasurementListBox : public QWidget {
  Q_OBJECT

 public:
  // `caption` gives the list's caption (and whether to show it in red).
  MeasurementListBox(std::function<MsaPart&()> part, std::function<int()> decimals,
                     std::function<const msa::TDetailParameter*()> parameter,
                     std::function<QString(bool& red)> caption, QWidget* parent = nullptr);
  void Reload();
  void Add();
  void Edit();
  void Delete();
  void Paste();
  EntryListView* List() const { return m_list; }

 Q_SIGNALS:
  void changed();

 private:
  std::function<MsaPart&()> m_part;
  std::function<int()> m_decimals;
  std::function<const msa::TDetailParameter*()> m_parameter;
  std::function<QString(bool&)> m_caption;
  QLabel* m_label = nullptr;
  EntryListView* m_list = nullptr;
  EntryTableModel* m_model = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_paste = nullptr;
  QPushButton* m_edit = nullptr;
  QPushButton* m_delete = nullptr;
};

// The parameter the context gives now (nullptr when none or without a function).
const msa::TDetailParameter* ChosenParameter(const MsaEntryContext& ctx);

}  // namespace mv::ui
