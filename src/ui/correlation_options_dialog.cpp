/*
 * Builds two modal editors, each over its own copy of CorrelationSettings. The first covers the
 * critical correlation value and the scatter diagram switches. The second covers the report's
 * tolerance column, diagram, picture size and fonts. Every check box and spin box writes into the
 * copy through a pointer to the member it was built for, so the copy follows the controls while
 * the dialog is open. The critical value is the exception: it is read and checked only on accept.
 * The static Edit functions copy the result back to the caller only when exec returns Accepted, so
 * a cancelled dialog leaves the caller's settings untouched.
 */
#include "ui/correlation_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/correlation_window_logic.h"
#include "core/numbers.h"
#include "reports/report_fonts.h"
#include "ui/editor_fields.h"
#include "ui/report_font_dialog.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

// One diagram switch: its object name, its label with the & mnemonic, and the pointer to the bool
// member it toggles.
struct Switch {
  const char* name;
  const char* text;
  bool CorrelationSettings::*field;
};

// The switches are laid out in this order. The box plot switch is built separately below because
// the mode can disable it.
constexpr Switch kDiagram[] = {
    {"inactivePoints", "&Неактивные точки", &CorrelationSettings::inactivePoints},
    {"axisLimits", "&Граничные значения на осях", &CorrelationSettings::axisLimits},
    {"tolerances", "&Допуски параметров", &CorrelationSettings::tolerances},
    {"toleranceInFull", "Показывать допуск &полностью", &CorrelationSettings::toleranceInFull},
    {"nominal", "Но&минал", &CorrelationSettings::nominal},
    {"joinPoints", "&Соединение точек линиями", &CorrelationSettings::joinPoints},
};

// Reads the initial state from settings.*field and writes every toggle back to it. The lambda
// holds settings by reference, so settings must outlive the check box; callers pass their own
// m_settings, and the connection is tied to owner.
QCheckBox* MakeSwitch(QWidget* owner, CorrelationSettings& settings, const char* name, const char* text,
                      bool CorrelationSettings::*field) {
  auto* box = new QCheckBox(QString::fromUtf8(text), owner);
  box->setObjectName(QString::fromUtf8(name));
  box->setChecked(settings.*field);
  QObject::connect(box, &QCheckBox::toggled, owner, [&settings, field](bool on) { settings.*field = on; });
  return box;
}

}  // namespace

CorrelationOptionsDialog::CorrelationOptionsDialog(const CorrelationSettings& settings, CorrelationMode mode,
                                                   QWidget* parent)
    : QDialog(parent), m_settings(settings) {
  setObjectName("frmCorrOptions");
  setWindowTitle(QStringLiteral("Настройки корреляционной матрицы"));

  auto* critical = new QGroupBox(QStringLiteral(" Критическое значение коэффициента корреляции "), this);
  auto* criticalLayout = new QVBoxLayout(critical);
  m_automatic = new QRadioButton(QStringLiteral("Определяется &автоматически (рекомендуется)"), critical);
  m_automatic->setObjectName("criticalAuto");
  m_manual = new QRadioButton(QStringLiteral("Указывается &вручную (0.1-0.9)"), critical);
  m_manual->setObjectName("criticalManual");
  // The field holds the stored value even while automatic is chosen, so switching to manual starts
  // from the last value.
  m_critical = new QLineEdit(ToQ(FormatTrimmed(m_settings.critical, 4)), critical);
  m_critical->setObjectName("criticalValue");
  m_critical->setMaxLength(10);
  m_critical->setMaximumWidth(80);
  (m_settings.manualCritical ? m_manual : m_automatic)->setChecked(true);
  // The initial enabled state must be set by hand because toggled fires only on later changes;
  // after that the field follows the manual button.
  m_critical->setEnabled(m_settings.manualCritical);
  connect(m_manual, &QRadioButton::toggled, m_critical, &QWidget::setEnabled);
  auto* manualRow = new QHBoxLayout;
  manualRow->addWidget(m_manual);
  manualRow->addWidget(m_critical);
  manualRow->addStretch(1);
  criticalLayout->addWidget(m_automatic);
  criticalLayout->addLayout(manualRow);

  auto* diagram = new QGroupBox(QStringLiteral("Диаграмма рассеяния:"), this);
  auto* diagramLayout = new QVBoxLayout(diagram);
  // The box plot switch is built outside this loop because it alone depends on the mode.
  for (const Switch& s : kDiagram) diagramLayout->addWidget(MakeSwitch(this, m_settings, s.name, s.text, s.field));
  QCheckBox* boxPlots =
      MakeSwitch(this, m_settings, "boxPlots", "&Усатые диаграммы (Box plot)", &CorrelationSettings::boxPlots);
  diagramLayout->addWidget(boxPlots);
  // Only the control is disabled; a stored true for boxPlots stays true in the settings and is
  // returned unchanged.
  if (mode != CorrelationMode::Values) {
    boxPlots->setEnabled(false);
    auto* note = new QLabel(QStringLiteral("Доступно только для диаграммы по индивидуальным значениям"), diagram);
    note->setObjectName("boxPlotNote");
    note->setEnabled(false);
    diagramLayout->addWidget(note);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(critical);
  layout->addWidget(diagram);
  layout->addWidget(EditorButtons(this));
}

// manualCritical is taken from the radio button here rather than on toggle. In automatic mode the
// typed text is ignored and critical keeps its old value. In manual mode the text must pass
// CheckManualCritical. If it does not, the method returns without QDialog::accept, so the dialog
// stays open with focus on the field.
void CorrelationOptionsDialog::accept() {
  m_settings.manualCritical = m_manual->isChecked();
  if (m_settings.manualCritical) {
    const std::optional<double> value = CheckManualCritical(FromQ(m_critical->text()));
    if (!value) {  // the error was shown; the dialog stays open on the field
      FocusField(m_critical);
      return;
    }
    m_settings.critical = *value;
  }
  QDialog::accept();
}

// The dialog works on its own copy; the caller's settings are overwritten only after an accepted
// exec.
bool CorrelationOptionsDialog::Edit(CorrelationSettings& settings, CorrelationMode mode, QWidget* parent) {
  CorrelationOptionsDialog dialog(settings, mode, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings = dialog.Result();
  return true;
}

CorrelationReportOptionsDialog::CorrelationReportOptionsDialog(const CorrelationSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
  setObjectName("frmCorrReportOptions");
  setWindowTitle(QStringLiteral("Настройки отчета о корреляции"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeSwitch(this, m_settings, "reportTolerance", "Столбец &допусков в матрице",
                               &CorrelationSettings::reportTolerance));
  layout->addWidget(MakeSwitch(this, m_settings, "reportDiagram", "Диаграмма &рассеяния выбранной пары",
                               &CorrelationSettings::reportDiagram));
  // Builds a spin box bound to one uint16_t picture side. The kMinPictureSide..kMaxPictureSide
  // range limits the int that the narrowing cast in the handler receives.
  const auto side = [this](std::uint16_t CorrelationSettings::*field, const char* name) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QString::fromUtf8(name));
    spin->setRange(CorrelationSettings::kMinPictureSide, CorrelationSettings::kMaxPictureSide);
    spin->setSuffix(QStringLiteral(" пикс."));
    spin->setValue(m_settings.*field);
    connect(spin, &QSpinBox::valueChanged, this,
            [this, field](int v) { m_settings.*field = static_cast<std::uint16_t>(v); });
    return spin;
  };
  auto* form = new QFormLayout;
  QSpinBox* width = side(&CorrelationSettings::pictureWidth, "pictureWidth");
  QSpinBox* height = side(&CorrelationSettings::pictureHeight, "pictureHeight");
  auto* widthLabel = new QLabel(QStringLiteral("&Ширина рисунка:"), this);
  widthLabel->setBuddy(width);
  auto* heightLabel = new QLabel(QStringLiteral("&Высота рисунка:"), this);
  heightLabel->setBuddy(height);
  form->addRow(widthLabel, width);
  form->addRow(heightLabel, height);
  layout->addLayout(form);
  QPushButton* fonts = SideButton("fonts", QStringLiteral("&Шрифты отчета..."));
  connect(fonts, &QPushButton::clicked, this, &CorrelationReportOptionsDialog::EditFonts);
  layout->addWidget(fonts, 0, Qt::AlignLeft);
  layout->addWidget(EditorButtons(this));
}

// ReportFontDialog::Edit takes a TReportFonts, so the font list is wrapped and copied back only
// when that dialog returns true. The change lands in m_settings, so it is still lost if this
// dialog is then cancelled.
void CorrelationReportOptionsDialog::EditFonts() {
  TReportFonts fonts;
  fonts.fonts = m_settings.reportFonts;
  if (ReportFontDialog::Edit(this, QStringLiteral("Шрифты отчета о корреляции"), fonts)) m_settings.reportFonts = fonts.fonts;
}

// Same pattern as CorrelationOptionsDialog::Edit: on cancel the caller's settings stay as they
// were.
bool CorrelationReportOptionsDialog::Edit(CorrelationSettings& settings, QWidget* parent) {
  CorrelationReportOptionsDialog dialog(settings, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings = dialog.Result();
  return true;
}

}  // namespace mv::ui
