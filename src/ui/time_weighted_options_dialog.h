#pragma once
// The options of the EWMA and CUSUM charts ("Параметры карт EWMA и CUSUM"): λ, L and the kind of
// limits; k, h and the head start; a target centre and a known σ, each optional. Under each
// group the average run lengths of the settings as they are typed (in control and after a
// shift of 1 σ), so that a user sees what a setting buys. OK hands the options back.

#include <QDialog>

#include "analysis/ewma_cusum.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace mv::ui {

class TimeWeightedOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TimeWeightedOptionsDialog(const TimeWeightedOptions& options, QWidget* parent = nullptr);

  // The options as the fields hold them.
  TimeWeightedOptions Result() const;
  // The run-length lines shown now.
  QString EwmaRunLengthText() const;
  QString CusumRunLengthText() const;
  // Runs the dialog; true with `options` replaced when it was closed by OK.
  static bool Edit(TimeWeightedOptions& options, QWidget* parent);

 private:
  void Renew();

  QDoubleSpinBox* m_lambda = nullptr;
  QDoubleSpinBox* m_width = nullptr;
  QCheckBox* m_steady = nullptr;
  QLabel* m_ewmaArl = nullptr;
  QDoubleSpinBox* m_k = nullptr;
  QDoubleSpinBox* m_h = nullptr;
  QCheckBox* m_headStart = nullptr;
  QLabel* m_cusumArl = nullptr;
  QCheckBox* m_targetGiven = nullptr;
  QDoubleSpinBox* m_target = nullptr;
  QCheckBox* m_sigmaGiven = nullptr;
  QDoubleSpinBox* m_sigma = nullptr;
};

}  // namespace mv::ui
