#pragma once
// The reference-book dialog (a tree of groups and elements with a details pane, in browse or
// select mode) and the editors of a group, a person, a gauge, a detail and a detail parameter.
// Each forwards to the logic of msa/uni_list_editing.h; the dialog works on a list through its
// context, so it needs no dataset.

#include <QDialog>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "msa/uni_list_editing.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace mv {
class ConfigFile;
}

namespace mv::ui {

// Opens the book: browse mode (`browseOnly`) or select mode, where "Выбор" closes the dialog
// with the chosen element in `selectedRef` (true then). The dialog opens on the item of
// `selectedRef`. `config` gives the editors their recently typed values (may be null).
bool ShowReferenceBook(const msa::ReferenceBookContext& context, msa::UniRef& selectedRef, bool browseOnly,
                       QWidget* parent = nullptr, ConfigFile* config = nullptr);

// The tree: drags are moves inside it, allowed where the logic says.
class UniListTree : public QTreeWidget {
  Q_OBJECT

 public:
  std::function<bool(int dragPos, int targetPos)> canDrop;
  std::function<void(int dragPos, int targetPos)> drop;
  static int PosOf(const QTreeWidgetItem* item);

 protected:
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool Accepts(const QPoint& at, int& dragPos, int& targetPos) const;
};

class TfrmUniListView : public QDialog {
  Q_OBJECT

 public:
  TfrmUniListView(const msa::ReferenceBookContext& context, std::int32_t selectedId, bool browseOnly,
                  QWidget* parent = nullptr, ConfigFile* config = nullptr);
  msa::UniListSession& Logic() { return m_logic; }
  // The chosen element's reference after "Выбор".
  msa::UniRef Selected() const { return m_selected; }
  // The list position of the current node; 0 when none.
  int CurrentPos() const;
  void SelectPos(int pos);

  void AddElement();
  void AddGroup();
  void EditCurrent();
  void DeleteCurrent();
  void SelectCurrent();
  // A move of the tree, as a drop makes it; false when refused.
  bool MoveItem(int dragPos, int targetPos);

  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill(int selectPos);
  void ShowDetails();

  msa::UniListSession m_logic;
  ConfigFile* m_config = nullptr;
  bool m_browseOnly = true;
  msa::UniRef m_selected;
  bool m_closed = false;
  UniListTree* m_tree = nullptr;
  QPlainTextEdit* m_details = nullptr;
  QPushButton* m_select = nullptr;
};

class TfrmEditULGroup : public QDialog {
  Q_OBJECT

 public:
  // pos 0: a new group under the group at parentPos.
  TfrmEditULGroup(const msa::TUniList& list, int parentPos, int pos, QWidget* parent = nullptr);
  std::string Name() const;
  void accept() override;

 private:
  const msa::TUniList& m_list;
  int m_parentPos;
  int m_pos;
  QLineEdit* m_name = nullptr;
};

class TfrmEditULPerson : public QDialog {
  Q_OBJECT

 public:
  TfrmEditULPerson(msa::TULE_MvlPerson& element, bool isNew, ConfigFile* config, QWidget* parent = nullptr);
  void accept() override;

 private:
  msa::TULE_MvlPerson& m_element;
  ConfigFile* m_config;
  std::vector<QComboBox*> m_fields;
};

class TfrmEditULGage : public QDialog {
  Q_OBJECT

 public:
  TfrmEditULGage(msa::TULE_MvlGage& element, bool isNew, ConfigFile* config, QWidget* parent = nullptr);
  void accept() override;

 private:
  msa::TULE_MvlGage& m_element;
  ConfigFile* m_config;
  std::vector<QComboBox*> m_fields;
};

class TfrmEditULDetail : public QDialog {
  Q_OBJECT

 public:
  TfrmEditULDetail(msa::TULE_MvlDetail& element, bool isNew, std::vector<std::int32_t> idsInUse, ConfigFile* config,
                   QWidget* parent = nullptr);
  void accept() override;

  void AddParameter();
  void EditParameter();
  void DeleteParameter();
  void MoveParameter(int direction);

 private:
  void FillParameters(int current);

  msa::TULE_MvlDetail& m_element;
  std::vector<msa::TDetailParameter> m_params;
  std::vector<std::int32_t> m_idsInUse;
  ConfigFile* m_config;
  std::vector<QComboBox*> m_fields;
  QLabel* m_caption = nullptr;
  QTableWidget* m_table = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_edit = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_up = nullptr;
  QPushButton* m_down = nullptr;
};

class TfrmULDetailParam : public QDialog {
  Q_OBJECT

 public:
  // `others`: the detail's other parameters; `idsInUse`: the identifiers its studies use.
  TfrmULDetailParam(msa::TDetailParameter& parameter, std::vector<msa::TDetailParameter> others,
                    std::vector<std::int32_t> idsInUse, bool isNew, ConfigFile* config, QWidget* parent = nullptr);
  void accept() override;
  void SetMiddleNominal();

 private:
  msa::ParameterForm Form() const;
  void EnableRelative();

  msa::TDetailParameter& m_parameter;
  std::vector<msa::TDetailParameter> m_others;
  std::vector<std::int32_t> m_idsInUse;
  bool m_isNew;
  ConfigFile* m_config;
  QComboBox* m_name = nullptr;
  QComboBox* m_units = nullptr;
  QComboBox* m_note = nullptr;
  QSpinBox* m_decimals = nullptr;
  QLineEdit* m_lsl = nullptr;
  QLineEdit* m_usl = nullptr;
  QLineEdit* m_nominal = nullptr;
  QCheckBox* m_relative = nullptr;
  QLineEdit* m_base = nullptr;
  QComboBox* m_multiplier = nullptr;
  QCheckBox* m_changeSign = nullptr;
  QLineEdit* m_min = nullptr;
  QLineEdit* m_max = nullptr;
  QLineEdit* m_initial = nullptr;
};

}  // namespace mv::ui
