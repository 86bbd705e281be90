#pragma once
// "Настройки отчета по MSA (<kind>)": the dataset's study report settings for one study kind —
// header, author, fonts, switches, language and the kind's charts — over
// msa/msa_report_settings.h. Its chart button opens the program-wide chart options window over
// a copy of the options: what is confirmed there takes effect with this window's OK only.

#include <QDialog>

#include "msa/msa_chart_options.h"
#include "msa/msa_report_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace mv {
class TDatasetMSA;
}

namespace mv::ui {

class MsaReportSettingsWindow : public QDialog {
  Q_OBJECT

 public:
  MsaReportSettingsWindow(const TDatasetMSA& dataset, int studyKind, msa::MsaChartOptions& chartOptions,
                          QWidget* parent = nullptr);

  // The settings as the controls leave them.
  msa::MsaReportSettings& Logic() { return m_logic; }

  void accept() override;

 private:
  void EditFonts();
  void EditChartOptions();

  msa::MsaReportSettings m_logic;
  msa::MsaChartOptions& m_chartOptions;
  msa::MsaChartOptions m_chartCopy;  // what the chart options window edits until OK
  QLineEdit* m_header = nullptr;
  QLineEdit* m_author = nullptr;
  QComboBox* m_language = nullptr;
};

// The window over the dataset's settings for a study of `studyKind`; true when OK stored a
// change (the dataset is then marked modified).
bool EditMsaReportSettings(TDatasetMSA& dataset, int studyKind, msa::MsaChartOptions& chartOptions, QWidget* parent);

}  // namespace mv::ui
