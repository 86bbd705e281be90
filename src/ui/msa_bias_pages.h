#pragma once
// The data page of a bias study: the reference value, the decimals of the measured values and
// the list of repeated measurements (Insert, Enter, Delete, Ctrl+V from the clipboard).

#include <QWidget>

#include <string>

#include "ui/msa_entry_context.h"

class QComboBox;
class QLineEdit;

namespace mv {
class TMSAInspection_Bias;
}

namespace mv::ui {

class MeasurementListBox;

class MsaBiasDataPage : public QWidget {
  Q_OBJECT

 public:
  MsaBiasDataPage(TMSAInspection_Bias& record, const MsaEntryContext& ctx, QWidget* parent = nullptr);
  // Re-reads the record after the editor changed it.
  void Reload();
  // The reference as typed, for the readiness check before computing.
  std::string ReferenceText() const;
  MeasurementListBox* Measurements() const { return m_measurements; }

 Q_SIGNALS:
  void edited();

 private:
  TMSAInspection_Bias& m_record;
  MsaEntryContext m_ctx;
  bool m_loading = false;
  bool m_referenceTyped = false;
  QLineEdit* m_reference = nullptr;
  QComboBox* m_decimals = nullptr;
  MeasurementListBox* m_measurements = nullptr;
};

}  // namespace mv::ui
