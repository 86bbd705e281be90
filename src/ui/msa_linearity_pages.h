#pragma once
// The data page of a linearity study (its parts list, at most 10, with Insert, Enter and
// Delete) and the part dialog `TfrmMSALinearPart`, which works on a copy of the whole record
// with the part's list of repeated measurements.

#include <QDialog>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>
#include <string>
#include <utility>
#include <vector>

#include "ui/msa_entry_context.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {
class TMSAInspection_Linearity;
namespace msa {
class LinearityPartSession;
}
}  // namespace mv

namespace mv::ui {

class EntryListView;
class EntryTableModel;
class MeasurementListBox;

class TfrmMSALinearPart : public QDialog {
  Q_OBJECT

 public:
  // position 0: a new part.
  TfrmMSALinearPart(const TMSAInspection_Linearity& record, int position, const msa::TDetailParameter* parameter,
                    QWidget* parent = nullptr);
  ~TfrmMSALinearPart() override;
  msa::LinearityPartSession& Session() { return *m_session; }
  MeasurementListBox* Measurements() const { return m_measurements; }
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshStatistics();
  bool CheckReference(double& value);

  std::unique_ptr<msa::LinearityPartSession> m_session;
  QLineEdit* m_reference = nullptr;
  QCheckBox* m_active = nullptr;
  MeasurementListBox* m_measurements = nullptr;
  EntryTableModel* m_statsModel = nullptr;
  std::vector<std::pair<std::string, std::string>> m_stats;
  bool m_checking = false;
};

class MsaLinearityDataPage : public QWidget {
  Q_OBJECT

 public:
  MsaLinearityDataPage(TMSAInspection_Linearity& record, const MsaEntryContext& ctx, QWidget* parent = nullptr);
  void Reload();
  void Add();
  void Edit();
  void Delete();
  EntryListView* List() const { return m_list; }

 Q_SIGNALS:
  void edited();

 private:
  void OpenPart(int position);

  TMSAInspection_Linearity& m_record;
  MsaEntryContext m_ctx;
  QLabel* m_caption = nullptr;
  EntryListView* m_list = nullptr;
  EntryTableModel* m_model = nullptr;
  std::vector<std::array<std::string, 5>> m_rows;  // the list's texts, made again by Reload
  QPushButton* m_add = nullptr;
  QPushButton* m_edit = nullptr;
  QPushButton* m_delete = nullptr;
};

}  // namespace mv::ui
