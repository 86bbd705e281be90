/*
 * A dialog that edits a working copy of TChartOptions held in m_options. The constructor builds
 * one group box per chart family plus a "view" box. Every switch, spin box, radio group and
 * checkbox writes into m_options as soon as the user changes it. The criteria button edits
 * m_options.criteria through CriteriaDialog and then refreshes the text beside it. Edit runs the
 * dialog modally and copies the result back into the caller's options only on OK, so Cancel leaves
 * them untouched.
 */
#include "ui/chart_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analysis/box_plot.h"
#include "analysis/chart_kinds.h"
#include "ui/criteria_dialog.h"
#include "ui/editor_fields.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

using Switch = OptionSwitch<TChartOptions>;

// The switches by the group they sit in.
constexpr Switch kCommon[] = {
    {"controlLimits", "Показывать контрольную карту (LCL/UCL)", &TChartOptions::controlLimits},
    {"centralLine", "Центральная линия (CL) выводится всегда", &TChartOptions::centralLineAlways},
    {"conclusion", "Показывать заключение о стабильности процесса", &TChartOptions::conclusion},
    {"toleranceLines", "Границы допуска", &TChartOptions::toleranceLines},
    {"absoluteScale", "Абсолютный масштаб", &TChartOptions::absoluteScale},
};
constexpr Switch kMean[] = {
    {"regulation", "Показывать границы регулирования (LRL/URL)", &TChartOptions::regulationLimits},
    {"dataRange", "Область данных", &TChartOptions::dataRange},
    {"points", "С отдельными замерами", &TChartOptions::individualValues},
};
constexpr Switch kRange[] = {
    {"toleranceWidth", "Показывать ширину допуска (USL-LSL)", &TChartOptions::toleranceWidth},
};
constexpr Switch kView[] = {
    {"histogram", "Гистограмма рядом с картой", &TChartOptions::histogram},
    {"histogramCurve", "Кривая плотности нормального распределения", &TChartOptions::histogramCurve},
    {"histogramCounts", "Количество попаданий в интервалы", &TChartOptions::histogramCounts},
    {"boxPlot", "Усатая диаграмма (Box plot) рядом с картой", &TChartOptions::boxPlot},
    {"grid", "Сетка", &TChartOptions::grid},
    {"events", "Отмечать примечания и события", &TChartOptions::events},
    {"dates", "Даты по оси выборок", &TChartOptions::dates},
    {"pointLabels", "Значения у точек", &TChartOptions::pointLabels},
};

}  // namespace

ChartOptionsDialog::ChartOptionsDialog(const TChartOptions& options, ChartKind kind, QWidget* parent)
    : QDialog(parent), m_options(options), m_kind(kind) {
  setWindowTitle(QStringLiteral("Параметры контрольных карт"));
  // Every switch table goes through AddOptionSwitches with this dialog and the same working copy,
  // so all the switches edit m_options.
  const auto addSwitches = [this](QVBoxLayout* to, const auto& switches) { AddOptionSwitches(this, to, m_options, switches); };
  // The box gets its own QVBoxLayout and has no parent until it is placed in the grid at the end
  // of the constructor.
  const auto group = [](const QString& title) {
    auto* box = new QGroupBox(title);
    return std::pair{box, new QVBoxLayout(box)};
  };

  auto [common, commonLayout] = group(QStringLiteral("Все карты"));
  addSwitches(commonLayout, kCommon);
  m_criteria = new QLabel;
  m_criteria->setObjectName("criteriaText");
  auto* criteria = new QPushButton(QStringLiteral("&Критерии..."));
  criteria->setObjectName("criteria");
  connect(criteria, &QPushButton::clicked, this, [this] {
    // The label beside the button is refreshed only when CriteriaDialog::Edit returns true.
    if (CriteriaDialog::Edit(m_kind, m_options.criteria, this)) ShowCriteria();
  });
  auto* criteriaRow = new QHBoxLayout;
  criteriaRow->addWidget(criteria);
  criteriaRow->addWidget(m_criteria, 1);
  commonLayout->addLayout(criteriaRow);

  auto [mean, meanLayout] = group(QStringLiteral("Карты средних и медиан (X, M)"));
  addSwitches(meanLayout, kMean);
  auto [range, rangeLayout] = group(QStringLiteral("Карта размахов (R)"));
  addSwitches(rangeLayout, kRange);

  auto [individuals, individualsLayout] = group(QStringLiteral("Карта скользящих размахов (MR)"));
  auto* span = new QSpinBox;
  span->setObjectName("span");
  // QSpinBox clamps setValue to this range. The change handler is connected after setValue, so the
  // initial value is not written back into m_options.
  span->setRange(2, 10);
  span->setValue(m_options.span);
  // The cast to std::uint8_t cannot lose digits because the spin box only yields 2 to 10.
  connect(span, &QSpinBox::valueChanged, this, [this](int v) { m_options.span = static_cast<std::uint8_t>(v); });
  auto* spanForm = new QFormLayout;
  spanForm->addRow(QStringLiteral("&Объем выборки:"), span);
  individualsLayout->addLayout(spanForm);

  // The scales and the quality limit of the p and u charts.
  const auto attribute = [this, &group](ChartKind k, AttrScale TChartOptions::*scale, bool TChartOptions::*limit,
                                        const QString& title, const char* name) {
    // One call builds the whole p or u box. The member pointers pick which scale and quality-limit
    // fields of m_options it edits, and `name` prefixes the object names.
    auto [box, layout] = group(title);
    auto* buttons = new QButtonGroup(box);
    // There are three scales, 0 to 2. Each radio button's id in the group equals the AttrScale
    // value cast to int, so idClicked can cast the id straight back, for example id 2 becomes
    // AttrScale 2. Object names come out as "pScale0" to "pScale2" and "uScale0" to "uScale2".
    for (int s = 0; s <= 2; ++s) {
      auto* radio = new QRadioButton(ToQ(AttrScaleName(static_cast<AttrScale>(s), k)));
      radio->setObjectName(QStringLiteral("%1Scale%2").arg(QString::fromUtf8(name)).arg(s));
      radio->setChecked(static_cast<int>(m_options.*scale) == s);
      buttons->addButton(radio, s);
      layout->addWidget(radio);
    }
    // The lambda captures the member pointer by value, so each of the p and u groups keeps writing
    // to its own field after `attribute` returns.
    connect(buttons, &QButtonGroup::idClicked, this,
            [this, scale](int id) { m_options.*scale = static_cast<AttrScale>(id); });
    auto* quality = new QCheckBox(QStringLiteral("Предельный уровень несоответствий (ПУН)"));
    quality->setObjectName(QStringLiteral("%1QualityLimit").arg(QString::fromUtf8(name)));
    quality->setChecked(m_options.*limit);
    // The checkbox starts from the current limit flag, and each toggle writes the same flag back.
    connect(quality, &QCheckBox::toggled, this, [this, limit](bool on) { m_options.*limit = on; });
    layout->addWidget(quality);
    return box;
  };
  // The p and u boxes differ only in the ChartKind passed to AttrScaleName and in the fields they
  // edit.
  QGroupBox* p = attribute(ChartKind::P, &TChartOptions::pScale, &TChartOptions::pQualityLimit,
                           QStringLiteral("Карта p"), "p");
  QGroupBox* u = attribute(ChartKind::U, &TChartOptions::uScale, &TChartOptions::uQualityLimit,
                           QStringLiteral("Карта u"), "u");

  auto [view, viewLayout] = group(QStringLiteral("Вид"));
  addSwitches(viewLayout, kView);
  const struct {
    const char* name;
    const char* text;
    std::uint16_t bit;
  } kBoxPlot[] = {{"boxMean", "Показывать среднее значение", box_plot_option::kShowMean},
                  {"boxAsymmetry", "Показывать элементы анализа асимметрии", box_plot_option::kShowAsymmetry},
                  {"boxLevels", "Показывать уровни диаграммы на основном графике", box_plot_option::kShowLevels}};
  // Each box-plot checkbox stands for one bit of the boxPlotOptions bit set. It starts checked
  // when that bit is already set.
  for (const auto& b : kBoxPlot) {
    auto* box = new QCheckBox(QStringLiteral("Box plot: ") + QString::fromUtf8(b.text));
    box->setObjectName(QString::fromUtf8(b.name));
    box->setChecked((m_options.boxPlotOptions & b.bit) != 0);
    // The bit is copied into a local for the lambda to capture by value. `b` refers into an array
    // local to the constructor, which no longer exists when the checkbox is toggled later.
    const std::uint16_t bit = b.bit;
    connect(box, &QCheckBox::toggled, this, [this, bit](bool on) {
      // The static_cast is needed because `|` and `~` promote to int. For example, options 0b101
      // with bit 0b100 unchecked give 0b101 & ~0b100 = 0b001.
      m_options.boxPlotOptions = static_cast<std::uint16_t>(on ? (m_options.boxPlotOptions | bit)
                                                               : (m_options.boxPlotOptions & ~bit));
    });
    viewLayout->addWidget(box);
  }
  auto* language = new QButtonGroup(this);
  auto* ru = new QRadioButton(QStringLiteral("Русский"));
  ru->setObjectName("langRu");
  auto* en = new QRadioButton(QStringLiteral("English"));
  en->setObjectName("langEn");
  language->addButton(ru, 0);
  language->addButton(en, 1);
  (m_options.language == Lang::En ? en : ru)->setChecked(true);
  connect(language, &QButtonGroup::idClicked, this,
          [this](int id) { m_options.language = id == 1 ? Lang::En : Lang::Ru; });
  auto* languageRow = new QHBoxLayout;
  languageRow->addWidget(new QLabel(QStringLiteral("Язык заголовков:")));
  languageRow->addWidget(ru);
  languageRow->addWidget(en);
  languageRow->addStretch(1);
  viewLayout->addLayout(languageRow);

  // Only the Cancel button is relabelled. OK keeps its default text.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The left column stacks the common, mean, range and moving-range boxes in rows 0 to 3. On the
  // right, the view box spans rows 0 and 1, above the p box in row 2 and the u box in row 3.
  auto* grid = new QGridLayout;
  grid->addWidget(common, 0, 0);
  grid->addWidget(view, 0, 1, 2, 1);
  grid->addWidget(mean, 1, 0);
  grid->addWidget(range, 2, 0);
  grid->addWidget(individuals, 3, 0);
  grid->addWidget(p, 2, 1);
  grid->addWidget(u, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // This fills the criteria label from the starting criteria. The label is empty until the first
  // call.
  ShowCriteria();
}

void ChartOptionsDialog::ShowCriteria() { m_criteria->setText(ToQ(CriteriaChoiceText(m_options.criteria))); }

bool ChartOptionsDialog::Edit(TChartOptions& options, ChartKind kind, QWidget* parent) {
  ChartOptionsDialog dialog(options, kind, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The caller's options are overwritten only after an accepted exec. A rejected or closed dialog
  // returns false and changes nothing.
  options = dialog.Result();
  return true;
}

}  // namespace mv::ui
