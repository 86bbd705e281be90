/*
 * Edits the EWMA and CUSUM chart options and shows the average run lengths for the values as they
 * are typed. Each change of a chart field or checkbox runs Renew. Renew builds the options through
 * Result(), recomputes both run-length lines through EwmaRunLengths and CusumRunLengths, and
 * enables the target and σ fields only while their boxes are checked. Edit runs the dialog modally
 * and writes Result() back only on OK.
 */
#include "ui/time_weighted_options_dialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/editor_fields.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

// The range and decimals are set before the value, so the value is not clamped to the spin box's
// default range or rounded to its default decimals. The Russian locale uses a comma as the decimal
// separator.
QDoubleSpinBox* NumberField(const char* name, double min, double max, double step, int decimals, double value) {
  auto* field = new QDoubleSpinBox;
  field->setObjectName(QString::fromUtf8(name));
  field->setRange(min, max);
  field->setSingleStep(step);
  field->setDecimals(decimals);
  field->setValue(value);
  field->setLocale(QLocale(QLocale::Russian));
  return field;
}

// Joins the in-control ARL and the ARL after a 1σ shift, each formatted by ArlText.
QString ArlLine(const RunLengths& arl) {
  return QStringLiteral("Средняя длина серий: ARL₀ = ") + QString::fromStdString(ArlText(arl.inControl)) +
         QStringLiteral(", при сдвиге на 1σ ") + QString::fromStdString(ArlText(arl.shifted)) +
         QStringLiteral(" (цепь Маркова Брука–Эванса)");
}

}  // namespace

TimeWeightedOptionsDialog::TimeWeightedOptionsDialog(const TimeWeightedOptions& o, QWidget* parent)
    : QDialog(parent) {
  setObjectName("timeWeightedOptions");
  setWindowTitle(QStringLiteral("Параметры карт EWMA и CUSUM"));

  auto* ewma = new QGroupBox(QStringLiteral("Карта &EWMA"));
  auto* ewmaForm = new QFormLayout(ewma);
  // λ runs from 0.01 to 1 in steps of 0.05; L runs from 0.1 to 10 in steps of 0.1.
  m_lambda = NumberField("lambda", 0.01, 1, 0.05, 3, o.ewma.lambda);
  m_width = NumberField("width", 0.1, 10, 0.1, 3, o.ewma.width);
  m_steady = new QCheckBox(QStringLiteral("&Установившиеся границы (без сужения в начале)"));
  m_steady->setObjectName("steady");
  m_steady->setChecked(o.ewma.steadyLimits);
  m_ewmaArl = new QLabel;
  m_ewmaArl->setObjectName("ewmaArl");
  ewmaForm->addRow(QStringLiteral("Вес &λ:"), m_lambda);
  ewmaForm->addRow(QStringLiteral("&Ширина границ L (σ):"), m_width);
  ewmaForm->addRow(m_steady);
  ewmaForm->addRow(m_ewmaArl);

  auto* cusum = new QGroupBox(QStringLiteral("Карта &CUSUM"));
  auto* cusumForm = new QFormLayout(cusum);
  // k may be 0; h runs from 0.1 to 50 in steps of 0.5.
  m_k = NumberField("k", 0, 5, 0.05, 3, o.cusum.k);
  m_h = NumberField("h", 0.1, 50, 0.5, 3, o.cusum.h);
  m_headStart = new QCheckBox(QStringLiteral("&Быстрый старт (суммы начинаются с H/2)"));
  m_headStart->setObjectName("headStart");
  m_headStart->setChecked(o.cusum.headStart);
  m_cusumArl = new QLabel;
  m_cusumArl->setObjectName("cusumArl");
  cusumForm->addRow(QStringLiteral("&Опорное значение k (σ):"), m_k);
  cusumForm->addRow(QStringLiteral("&Решающий интервал h (σ):"), m_h);
  cusumForm->addRow(m_headStart);
  cusumForm->addRow(m_cusumArl);

  auto* centre = new QGroupBox(QStringLiteral("Центр и сигма"));
  auto* centreForm = new QFormLayout(centre);
  m_targetGiven = new QCheckBox(QStringLiteral("&Целевое значение μ₀:"));
  m_targetGiven->setObjectName("targetGiven");
  m_targetGiven->setChecked(o.target.has_value());
  // An absent target starts the field at 0, and an absent σ at 1. σ's lower bound of 1e-9 keeps it
  // above zero.
  m_target = NumberField("target", -1e9, 1e9, 0.1, 6, o.target.value_or(0));
  m_sigmaGiven = new QCheckBox(QStringLiteral("&Известная σ:"));
  m_sigmaGiven->setObjectName("sigmaGiven");
  m_sigmaGiven->setChecked(o.sigma.has_value());
  m_sigma = NumberField("sigma", 1e-9, 1e9, 0.1, 6, o.sigma.value_or(1));
  // The checkbox stands in the label column of its row.
  centreForm->addRow(m_targetGiven, m_target);
  centreForm->addRow(m_sigmaGiven, m_sigma);
  auto* note = new QLabel(QStringLiteral("Без них: среднее анализируемых значений и σ по R̄/d2/√n или MR̄/d2"));
  note->setWordWrap(true);
  centreForm->addRow(note);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ewma);
  layout->addWidget(cusum);
  layout->addWidget(centre);
  layout->addWidget(EditorButtons(this));
  ChainTabOrder({m_lambda, m_width, m_steady, m_k, m_h, m_headStart, m_targetGiven, m_target, m_sigmaGiven, m_sigma});

  // The target and σ fields are not connected, because the run-length lines use only the EWMA and
  // CUSUM settings. Their checkboxes are connected so that enabling stays current.
  for (QDoubleSpinBox* field : {m_lambda, m_width, m_k, m_h}) {
    connect(field, &QDoubleSpinBox::valueChanged, this, &TimeWeightedOptionsDialog::Renew);
  }
  for (QCheckBox* box : {m_steady, m_headStart, m_targetGiven, m_sigmaGiven}) {
    connect(box, &QCheckBox::toggled, this, &TimeWeightedOptionsDialog::Renew);
  }
  // Fills the labels and sets enabling once before the dialog is first shown.
  Renew();
}

TimeWeightedOptions TimeWeightedOptionsDialog::Result() const {
  TimeWeightedOptions o;
  // The fields are filled in aggregate order: λ, width, steady limits. CUSUM below follows k, h,
  // head start.
  o.ewma = {m_lambda->value(), m_width->value(), m_steady->isChecked()};
  o.cusum = {m_k->value(), m_h->value(), m_headStart->isChecked()};
  // An unchecked box leaves the optional empty, whatever value the field holds.
  if (m_targetGiven->isChecked()) o.target = m_target->value();
  if (m_sigmaGiven->isChecked()) o.sigma = m_sigma->value();
  return o;
}

QString TimeWeightedOptionsDialog::EwmaRunLengthText() const { return m_ewmaArl->text(); }
QString TimeWeightedOptionsDialog::CusumRunLengthText() const { return m_cusumArl->text(); }

// Calls Result(), which reads every widget, so it stays correct whichever signal triggered it.
void TimeWeightedOptionsDialog::Renew() {
  const TimeWeightedOptions o = Result();
  m_ewmaArl->setText(ArlLine(EwmaRunLengths(o.ewma)));
  m_cusumArl->setText(ArlLine(CusumRunLengths(o.cusum)));
  m_target->setEnabled(m_targetGiven->isChecked());
  m_sigma->setEnabled(m_sigmaGiven->isChecked());
}

bool TimeWeightedOptionsDialog::Edit(TimeWeightedOptions& options, QWidget* parent) {
  TimeWeightedOptionsDialog dialog(options, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // On OK the whole options object is replaced, including target and σ left empty.
  options = dialog.Result();
  return true;
}

}  // namespace mv::ui
