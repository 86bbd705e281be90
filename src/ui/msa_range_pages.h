#pragma once
// The pages of a hypothesis-test (ranking) study: the initial settings (operators, trials and
// how REF is found), the operators with their persons, the parts list with Insert, Enter and
// Delete, and the part dialog "Ранжирующая система - образец N" with its decision grid (one row
// per operator, one column per trial; Space and a double click toggle a decision).

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/msa_entry_context.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mv {
class TMSAInspection_Range;
namespace msa {
class RangePartSession;
struct UniRef;
}  // namespace msa
}  // namespace mv

namespace mv::ui {

class EntryListView;
class EntryTableModel;

class MsaRangeSettingsPage : public QWidget {
  Q_OBJECT

 public:
  MsaRangeSettingsPage(TMSAInspection_Range& record, const MsaEntryContext& ctx, QWidget* parent = nullptr);
  void Reload();
  // Checks and takes the settings; false (with the error shown) when they are refused. Once
  // taken they are fixed: the fields stay read-only.
  bool Apply();

 Q_SIGNALS:
  void edited();
  // The initial settings were taken: the other pages may be shown now.
  void settingsApplied();

 private:
  TMSAInspection_Range& m_record;
  MsaEntryContext m_ctx;
  QLineEdit* m_operators = nullptr;
  QLineEdit* m_trials = nullptr;
  QButtonGroup* m_method = nullptr;
  QPushButton* m_apply = nullptr;
};

class MsaRangeOperatorsPage : public QWidget {
  Q_OBJECT

 public:
  MsaRangeOperatorsPage(TMSAInspection_Range& record, const MsaEntryContext& ctx, QWidget* parent = nullptr);
  void Reload();
  // Enter: the person book in select mode for the current operator; Delete: no person.
  void ChoosePerson();
  void ClearPerson();
  EntryListView* List() const { return m_list; }
  // How a person is chosen (the person book of the dataset unless a test replaces it); true
  // with `ref` set when one was chosen.
  std::function<bool(msa::UniRef& ref)> choosePerson;

 Q_SIGNALS:
  void edited();

 private:
  TMSAInspection_Range& m_record;
  MsaEntryContext m_ctx;
  EntryListView* m_list = nullptr;
  EntryTableModel* m_model = nullptr;
};

class TfrmMSARangePart : public QDialog {
  Q_OBJECT

 public:
  // position 0: a new part, appended on OK.
  TfrmMSARangePart(TMSAInspection_Range& record, int position, const MsaEntryContext& ctx, QWidget* parent = nullptr);
  ~TfrmMSARangePart() override;
  void accept() override;
  msa::RangePartSession& Session() { return *m_session; }
  EntryListView* Grid() const { return m_grid; }
  int Stored() const { return m_stored; }
  // Toggles the decision of the grid's current cell.
  void ToggleCurrent();

 private:
  TMSAInspection_Range& m_record;
  MsaEntryContext m_ctx;
  std::unique_ptr<msa::RangePartSession> m_session;
  EntryListView* m_grid = nullptr;
  EntryTableModel* m_model = nullptr;
  QLineEdit* m_reference = nullptr;
  QButtonGroup* m_expert = nullptr;
  int m_stored = 0;
};

class MsaRangeDataPage : public QWidget {
  Q_OBJECT

 public:
  MsaRangeDataPage(TMSAInspection_Range& record, const MsaEntryContext& ctx, QWidget* parent = nullptr);
  void Reload();
  void Add();
  void Edit();
  void Delete();
  EntryListView* List() const { return m_list; }

 Q_SIGNALS:
  void edited();

 private:
  void OpenPart(int position);

  TMSAInspection_Range& m_record;
  MsaEntryContext m_ctx;
  QLabel* m_caption = nullptr;
  EntryListView* m_list = nullptr;
  EntryTableModel* m_model = nullptr;
  std::vector<std::vector<std::string>> m_rows;  // the list's texts, made again by Reload
  QPushButton* m_add = nullptr;
  QPushButton* m_edit = nullptr;
  QPushButton* m_delete = nullptr;
};

}  // namespace mv::ui
