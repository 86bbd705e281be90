#pragma once
// "Настройки отчета по количественным данным" (or "...альтернативным..."): the block, the sample
// range, the header and the creator, the report kind, the attestation and the language of a
// dataset report; OK checks them and stores them as the dataset's report setup. And the run of
// the dataset window's "Отчет" and the block window's " Отчет по блоку ": the dialog, the report,
// the viewer, and the dialog again when the viewer asks for the settings.

#include <QDialog>

#include <functional>
#include <string>

#include "reports/dataset_report.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mv::ui {

class ReportSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // `block`: the preselected block's position (0: the setup's).
  ReportSettingsDialog(TDatasetSPC& dataset, DataKind kind, int block, QWidget* parent = nullptr);

  // The checks and, when they hold, the setup stored in the dataset.
  void accept() override;
  // OK changed the stored setup (the dataset is marked modified).
  bool Stored() const { return m_stored; }

 private:
  void BlockChosen();
  void AllToggled();
  void ShowKind();
  void ShowAttestation();
  void ChooseKind();
  void ChooseAttestation();
  int BlockPosition() const;

  TDatasetSPC& m_ds;
  DataKind m_kind;
  TReportSetup m_setup;
  QComboBox* m_block = nullptr;
  QCheckBox* m_all = nullptr;
  QLineEdit* m_first = nullptr;
  QLineEdit* m_last = nullptr;
  QLineEdit* m_header = nullptr;
  QComboBox* m_creator = nullptr;
  QLabel* m_kindName = nullptr;
  QLabel* m_kindSummary = nullptr;
  QCheckBox* m_attest = nullptr;
  QLabel* m_attestName = nullptr;
  QLabel* m_attestSummary = nullptr;
  QPushButton* m_attestChange = nullptr;
  QComboBox* m_language = nullptr;
  bool m_stored = false;
};

// The report of the dataset's `kind` for the preselected block (0: the setup's): the dialog, the
// build and the viewer until the viewer closes without asking for the settings. `changed` is
// called when the setup was stored (the dataset is then modified).
void RunDatasetReport(TDatasetSPC& dataset, DataKind kind, int block, QWidget* parent,
                      const std::function<void()>& changed);

// Hands the e-mail to xdg-email; false when it is not on the PATH or cannot be started.
bool SendReportEmail(const ReportEmail& mail);
bool EmailAvailable();

}  // namespace mv::ui
