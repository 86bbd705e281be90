#pragma once
// The data page of a calibre study: one panel per limit side (its in-use switch, the limit
// field and its parts list of at most 20 with Insert, Enter and Delete) and the measurement
// dialog `TfrmMSACalibMeasure` (reference value, accepts, trials).

#include <QDialog>
#include <QWidget>

#include <array>

#include "ui/msa_entry_context.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {
class TMSAInspection_Calibr;
struct CalibreSide;
}  // namespace mv

namespace mv::ui {

class EntryListView;
class EntryTableModel;

class TfrmMSACalibMeasure : public QDialog {
  Q_OBJECT

 public:
  // position 0: a new part. On OK the part is stored into the side in its sorted place.
  TfrmMSACalibMeasure(CalibreSide& side, int position, int decimals, QWidget* parent = nullptr);
  void accept() override;
  // The 1-based position of the stored part after OK.
  int Stored() const { return m_stored; }
  QLineEdit* Reference() const { return m_reference; }
  QLineEdit* Accepts() const { return m_accepts; }
  QLineEdit* Trials() const { return m_trials; }

 private:
  CalibreSide& m_side;
  int m_position;
  int m_stored = 0;
  QLineEdit* m_reference = nullptr;
  QLineEdit* m_accepts = nullptr;
  QLineEdit* m_trials = nullptr;
};

class MsaCalibreDataPage : public QWidget {
  Q_OBJECT

 public:
  MsaCalibreDataPage(TMSAInspection_Calibr& record, const MsaEntryContext& ctx, QWidget* parent = nullptr);
  void Reload();
  // side 1 or 2.
  void Add(int side);
  void Edit(int side);
  void Delete(int side);
  EntryListView* List(int side) const { return Panel(side).list; }
  QCheckBox* InUse(int side) const { return Panel(side).inUse; }
  QLineEdit* Limit(int side) const { return Panel(side).limit; }

 Q_SIGNALS:
  void edited();

 private:
  struct SidePanel {
    QGroupBox* box = nullptr;
    QCheckBox* inUse = nullptr;
    QWidget* controls = nullptr;
    QLineEdit* limit = nullptr;
    EntryListView* list = nullptr;
    EntryTableModel* model = nullptr;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
  };
  const SidePanel& Panel(int side) const { return m_panels[side == 2 ? 1 : 0]; }
  CalibreSide& Side(int side);
  QWidget* BuildPanel(int side);
  void ReloadSide(int side);

  TMSAInspection_Calibr& m_record;
  MsaEntryContext m_ctx;
  bool m_loading = false;
  std::array<SidePanel, 2> m_panels{};
};

}  // namespace mv::ui
