/*
 * Builds the modal dialog that edits a copy of a histogram options record, with one group box per
 * kind of setting laid out on a grid. Most check boxes come from the OptionSwitch tables below
 * through AddOptionSwitches. Those boxes, the indicator list, the box-plot boxes and the
 * window-size spin boxes write into m_options as soon as they change. The sigma level and the
 * title are read from their fields only in accept, which can refuse to close. Edit runs the dialog
 * and copies Result back only when it was accepted, so a cancel leaves the caller's options as
 * they were.
 */
#include "ui/histogram_options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/box_plot.h"
#include "analysis/param_columns.h"
#include "app/histogram_window_logic.h"
#include "ui/editor_fields.h"
#include "ui/metasymbol_dialog.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

using Switch = OptionSwitch<HistogramOptions>;

// Each entry gives a switch's object name, its label and the HistogramOptions member it sets; each
// table feeds one group box, in the order listed.
constexpr Switch kColumns[] = {
    {"bars3d", "Трехмерные столбцы", &HistogramOptions::bars3d},
    {"binNumbers", "Номера столбцов (интервалов)", &HistogramOptions::binNumbers},
    {"binCounts", "Количество попаданий в интервалы", &HistogramOptions::binCounts},
    {"binEdges", "Границы интервалов", &HistogramOptions::binEdges},
    {"barColours", "Цвета столбцов", &HistogramOptions::barColours},
};
constexpr Switch kElements[] = {
    {"valueSpectrum", "Спектр значений", &HistogramOptions::valueSpectrum},
    {"statistics", "Статистика", &HistogramOptions::statistics},
    {"uniqueCount", "Количество уникальных значений", &HistogramOptions::uniqueCount},
    {"boxPlot", "Усатая диаграмма (Box plot)", &HistogramOptions::boxPlot},
};
constexpr Switch kLimits[] = {
    {"toleranceInFull", "Показывать допуск полностью", &HistogramOptions::toleranceInFull},
    {"toleranceLimits", "Границы допуска (LSL и USL)", &HistogramOptions::toleranceLimits},
    {"nominal", "Номинал", &HistogramOptions::nominal},
    {"mean", "Среднее значение", &HistogramOptions::mean},
    {"toleranceCentre", "Центр допуска", &HistogramOptions::toleranceCentre},
};
constexpr Switch kDistribution[] = {
    {"normalCurve", "Кривая плотности нормального распределения", &HistogramOptions::normalCurve},
    {"levelsInFull", "Показывать уровни полностью", &HistogramOptions::levelsInFull},
    {"thickLine", "Толстая линия", &HistogramOptions::thickLine},
    {"tailAnalysis", "Анализ хвостов распределения (оценка УН)", &HistogramOptions::tailAnalysis},
};
constexpr Switch kAll[] = {
    {"keepScale", "Соблюдать масштаб параметров", &HistogramOptions::keepParameterScale},
};
constexpr Switch kTitles[] = {
    {"addDatasetName", "Автоматически добавлять имя набора данных", &HistogramOptions::addDatasetName},
    {"numberHistograms", "Указывать порядковые номера гистограмм", &HistogramOptions::numberHistograms},
};

}  // namespace

HistogramOptionsDialog::HistogramOptionsDialog(const HistogramOptions& options, std::vector<std::string> names,
                                               QWidget* parent)
    : QDialog(parent), m_options(options) {
  setWindowTitle(QStringLiteral("Настройки гистограмм"));
  // Makes a titled group box whose vertical layout holds the switches of one table bound to
  // m_options. It also returns that layout, so callers can add or insert their own controls around
  // the switches.
  const auto group = [this](const QString& title, const auto& switches) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    AddOptionSwitches(this, layout, m_options, switches);
    return std::pair{box, layout};
  };

  // The (void) marks the layout of a group that gets no extra controls.
  auto [columns, columnsLayout] = group(QStringLiteral("Столбцы"), kColumns);
  (void)columnsLayout;
  auto [elements, elementsLayout] = group(QStringLiteral("Элементы"), kElements);
  m_statistics = new QLabel;
  m_statistics->setObjectName("statisticsChoice");
  elementsLayout->addWidget(m_statistics);
  m_indicators = new QListWidget;
  m_indicators->setObjectName("indicators");
  // The indicators are the parameter table's columns: those offered to quantitative data in the
  // column editor's order, with their long names, and any other already chosen.
  const TColPrototypeSet& catalogue = TColPrototypeSet::ParameterTable();
  for (const int i : catalogue.EditorOrder()) {
    const TColPrototype& column = *catalogue.Find(i);
    const bool on = std::find(m_options.indicators.begin(), m_options.indicators.end(), i) != m_options.indicators.end();
    if (!on && !column.OfferedTo(col_offer::kVarReport)) continue;
    // Column numbers start at 1 while names starts at 0: column 3 takes names[2] when that entry
    // exists and is not empty, and otherwise the catalogue's long name.
    const std::size_t at = static_cast<std::size_t>(i - 1);
    const QString name = at < names.size() && !names[at].empty()
                             ? ToQ(names[at])
                             : QString::fromUtf8(column.longName.data(), static_cast<qsizetype>(column.longName.size()));
    auto* item = new QListWidgetItem(name);
    // The column number rides on the item so the change handler needs no lookup, and the short
    // name becomes the tooltip.
    item->setData(Qt::UserRole, i);
    item->setToolTip(QString::fromUtf8(column.shortName.data(), static_cast<qsizetype>(column.shortName.size())));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_indicators->addItem(item);
  }
  m_indicators->setMaximumHeight(120);
  // Unticking removes the number. Ticking removes it first and then appends it, so no number
  // appears twice and the list keeps the order of ticking. Once kMaxIndicators numbers are listed,
  // a further tick adds nothing to the list. The statistics label is refreshed with the new count
  // either way.
  connect(m_indicators, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const auto number = static_cast<std::uint8_t>(item->data(Qt::UserRole).toInt());
    auto& list = m_options.indicators;
    list.erase(std::remove(list.begin(), list.end(), number), list.end());
    if (item->checkState() == Qt::Checked && list.size() < HistogramOptions::kMaxIndicators) list.push_back(number);
    ShowStatisticsChoice();
  });
  elementsLayout->addWidget(m_indicators);
  // Box-plot choices are bits of the single boxPlotOptions field, not separate members, so they
  // get their own table and handler instead of OptionSwitch.
  const struct {
    const char* name;
    const char* text;
    std::uint16_t bit;
  } kBoxPlot[] = {{"boxMean", "Показывать среднее значение", box_plot_option::kShowMean},
                  {"boxAsymmetry", "Показывать элементы анализа асимметрии", box_plot_option::kShowAsymmetry},
                  {"boxLevels", "Показывать уровни диаграммы на основном графике", box_plot_option::kShowLevels}};
  for (const auto& b : kBoxPlot) {
    auto* check = new QCheckBox(QString::fromUtf8(b.text));
    check->setObjectName(QString::fromUtf8(b.name));
    check->setChecked((m_options.boxPlotOptions & b.bit) != 0);
    const std::uint16_t bit = b.bit;
    // Each box sets or clears only its own bit and leaves the others as they are: with kShowMean
    // set, ticking boxLevels gives kShowMean | kShowLevels.
    connect(check, &QCheckBox::toggled, this, [this, bit](bool on) {
      m_options.boxPlotOptions = static_cast<std::uint16_t>(on ? (m_options.boxPlotOptions | bit)
                                                               : (m_options.boxPlotOptions & ~bit));
    });
    elementsLayout->addWidget(check);
  }

  auto [limits, limitsLayout] = group(QStringLiteral("Границы и значения"), kLimits);
  (void)limitsLayout;
  auto [distribution, distributionLayout] = group(QStringLiteral("Распределение"), kDistribution);
  auto* levels = new QCheckBox(QStringLiteral("Уровни +/-"));
  levels->setObjectName("sigmaLevels");
  levels->setChecked(m_options.sigmaLevels);
  connect(levels, &QCheckBox::toggled, this, [this](bool on) { m_options.sigmaLevels = on; });
  // The field is only shown here and limited to three characters; its text is checked and stored
  // in accept.
  m_sigmaLevel = new QLineEdit(QString::number(m_options.sigmaLevel));
  m_sigmaLevel->setObjectName("sigmaLevel");
  m_sigmaLevel->setMaxLength(3);
  m_sigmaLevel->setMaximumWidth(40);
  auto* levelRow = new QHBoxLayout;
  levelRow->addWidget(levels);
  levelRow->addWidget(m_sigmaLevel);
  levelRow->addWidget(new QLabel(QStringLiteral("сигма")));
  levelRow->addStretch(1);
  // The levels box, the sigma field and its unit share one row, inserted at index 1 of the group's
  // layout, right after its first item.
  distributionLayout->insertLayout(1, levelRow);

  auto [all, allLayout] = group(QStringLiteral("Все гистограммы"), kAll);
  // Builds a spin box for one window side, reached through a member pointer. Its lowest value, one
  // below kMinWindowSide, shows the special text and maps to a stored 0 both ways. So a stored 0
  // opens at that value, and choosing it writes 0 back.
  const auto side = [this](std::uint16_t HistogramOptions::*field, const char* name) {
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromUtf8(name));
    spin->setRange(HistogramOptions::kMinWindowSide - 1, HistogramOptions::kMaxWindowSide);
    spin->setSpecialValueText(QStringLiteral("авто"));  // below the least size: automatic
    spin->setValue(m_options.*field == 0 ? HistogramOptions::kMinWindowSide - 1 : m_options.*field);
    connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) {
      m_options.*field = v < HistogramOptions::kMinWindowSide ? std::uint16_t{0} : static_cast<std::uint16_t>(v);
    });
    return spin;
  };
  auto* sizeForm = new QFormLayout;
  sizeForm->addRow(QStringLiteral("Ширина окна:"), side(&HistogramOptions::windowWidth, "windowWidth"));
  sizeForm->addRow(QStringLiteral("Высота окна:"), side(&HistogramOptions::windowHeight, "windowHeight"));
  allLayout->addLayout(sizeForm);

  auto [titles, titlesLayout] = group(QStringLiteral("Заголовки"), kTitles);
  m_title = new QLineEdit(ToQ(m_options.title));
  m_title->setObjectName("title");
  m_title->setMaxLength(static_cast<int>(HistogramOptions::kTitleMax));
  auto* titleLabel = new QLabel(QStringLiteral("&Заголовок отдельной гистограммы:"));
  titleLabel->setBuddy(m_title);
  // The title label and its row are inserted at indices 0 and 1, so they come before the two title
  // switches.
  titlesLayout->insertWidget(0, titleLabel);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(m_title, 1);
  titleRow->addWidget(MetasymbolButton(m_title, QStringLiteral("Выбор метасимвола для заголовка"), this));
  titlesLayout->insertLayout(1, titleRow);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The elements group spans rows 0 and 1 of the right column, beside the columns and limits
  // groups, and the titles group spans both columns on the last row.
  auto* grid = new QGridLayout;
  grid->addWidget(columns, 0, 0);
  grid->addWidget(elements, 0, 1, 2, 1);
  grid->addWidget(limits, 1, 0);
  grid->addWidget(distribution, 2, 0);
  grid->addWidget(all, 2, 1);
  grid->addWidget(titles, 3, 0, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // Called once here so the label has its text before any indicator changes.
  ShowStatisticsChoice();
}

// Shows the text StatisticsChoiceText gives for the number of chosen indicators; it runs at start
// and after each indicator change.
void HistogramOptionsDialog::ShowStatisticsChoice() {
  m_statistics->setText(ToQ(StatisticsChoiceText(m_options.indicators.size())));
}

// Only here are the sigma level and the title copied from their fields, and only after the level
// passes CheckSigmaLevel. A failed check returns without closing, keeping the edits already made
// in m_options.
void HistogramOptionsDialog::accept() {
  const auto level = CheckSigmaLevel(FromQ(m_sigmaLevel->text()));
  if (!level) {  // the error was shown; the dialog stays open on the field
    m_sigmaLevel->setFocus();
    m_sigmaLevel->selectAll();
    return;
  }
  m_options.sigmaLevel = static_cast<std::uint8_t>(*level);
  m_options.title = FromQ(m_title->text());
  QDialog::accept();
}

// Runs the dialog modally on a copy. options is overwritten with Result only on acceptance, and
// the return value says whether that happened.
bool HistogramOptionsDialog::Edit(HistogramOptions& options, const std::vector<std::string>& names, QWidget* parent) {
  HistogramOptionsDialog dialog(options, names, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  options = dialog.Result();
  return true;
}

}  // namespace mv::ui
