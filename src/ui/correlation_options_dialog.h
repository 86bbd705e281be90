#pragma once
// "Настройки корреляционной матрицы": the critical value (automatic, or typed within 0.1..0.9)
// and what the scatter diagram shows; "Настройки отчета о корреляции": the tolerance column,
// the diagram and its picture size, and the report fonts. Both edit a copy of the settings and
// give it back only when closed with OK; the window stores it into the dataset.

#include <QDialog>

#include "analysis/correlation.h"
#include "analysis/correlation_settings.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace mv::ui {

class CorrelationOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // The box plot is offered only by individual values.
  CorrelationOptionsDialog(const CorrelationSettings& settings, CorrelationMode mode, QWidget* parent = nullptr);
  const CorrelationSettings& Result() const { return m_settings; }
  static bool Edit(CorrelationSettings& settings, CorrelationMode mode, QWidget* parent);

  // A manual value outside 0.1..0.9 shows its error and keeps the dialog open.
  void accept() override;

 private:
  CorrelationSettings m_settings;
  QRadioButton* m_automatic = nullptr;
  QRadioButton* m_manual = nullptr;
  QLineEdit* m_critical = nullptr;
};

class CorrelationReportOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CorrelationReportOptionsDialog(const CorrelationSettings& settings, QWidget* parent = nullptr);
  const CorrelationSettings& Result() const { return m_settings; }
  static bool Edit(CorrelationSettings& settings, QWidget* parent);

 private:
  void EditFonts();

  CorrelationSettings m_settings;
};

}  // namespace mv::ui
