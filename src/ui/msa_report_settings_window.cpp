/*
 * Builds the report settings dialog for one study kind over an `MsaReportSettings` made from the
 * dataset and that kind. Each switch and chart check box writes into that settings object as soon
 * as it is toggled, and the font dialog writes on its own OK. The header, author and language are
 * read only in `accept`. Chart options are edited on `m_chartCopy` and reach the caller's options
 * only in `accept`. `EditMsaReportSettings` runs the window modally and, on OK, hands the settings
 * to `Store`, whose result it returns.
 */
#include "ui/msa_report_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "msa/dataset_msa.h"
#include "ui/editor_fields.h"
#include "ui/msa_chart_options_window.h"
#include "ui/report_font_dialog.h"
#include "ui/ui_text.h"

namespace mv::ui {

namespace cap = msa::msa_report_caption;

MsaReportSettingsWindow::MsaReportSettingsWindow(const TDatasetMSA& dataset, int studyKind,
                                                 msa::MsaChartOptions& chartOptions, QWidget* parent)
    : QDialog(parent), m_logic(dataset, studyKind), m_chartOptions(chartOptions), m_chartCopy(chartOptions) {
  setObjectName(QStringLiteral("frmMsaReportSettings"));
  setWindowTitle(ToQ(m_logic.Title()));
  // Every focusable control is appended here in the order it should be reached with Tab, and
  // `ChainTabOrder` links them at the end. The fonts button is therefore pushed right after the
  // author field, matching its place under the form, even though it joins the layout later.
  std::vector<QWidget*> order;

  m_header = TextField("header", m_logic.Header(), msa::MsaReportSettings::kTextMax);
  m_author = TextField("author", m_logic.Author(), msa::MsaReportSettings::kTextMax);
  auto* form = new QFormLayout;
  const auto labelled = [&](std::string_view caption, QWidget* field) {
    auto* label = new QLabel(ToQ(caption));
    label->setBuddy(field);
    form->addRow(label, field);
    order.push_back(field);
  };
  labelled(cap::kHeader, m_header);
  labelled(cap::kAuthor, m_author);

  auto* fonts = SideButton("fontsButton", ToQ(cap::kFonts));
  connect(fonts, &QPushButton::clicked, this, &MsaReportSettingsWindow::EditFonts);
  order.push_back(fonts);

  auto* switches = new QVBoxLayout;
  // Each switch sets its value in `m_logic` on every toggle. Nothing reaches the dataset until
  // `EditMsaReportSettings` calls `Store` after OK.
  const auto addSwitch = [&](const char* name, std::string_view caption, bool on, std::function<void(bool)> set) {
    auto* check = new QCheckBox(ToQ(caption));
    check->setObjectName(QLatin1String(name));
    check->setChecked(on);
    connect(check, &QCheckBox::toggled, this, [set = std::move(set)](bool value) { set(value); });
    switches->addWidget(check);
    order.push_back(check);
  };
  addSwitch("showComment", cap::kComment, m_logic.ShowComment(), [this](bool on) { m_logic.SetShowComment(on); });
  // The contingency and ANOVA switches exist only when the settings offer them for this kind. When
  // they are not offered, they are neither shown nor in the tab order.
  if (m_logic.ContingencyOffered()) {
    addSwitch("operatorTables", cap::kOperatorTables, m_logic.OperatorTables(),
              [this](bool on) { m_logic.SetOperatorTables(on); });
    addSwitch("referenceTables", cap::kReferenceTables, m_logic.ReferenceTables(),
              [this](bool on) { m_logic.SetReferenceTables(on); });
  }
  if (m_logic.AnovaOffered()) {
    addSwitch("anova", cap::kAnova, m_logic.Anova(), [this](bool on) { m_logic.SetAnova(on); });
  }

  m_language = new QComboBox;
  m_language->setObjectName(QStringLiteral("language"));
  m_language->addItems({ToQ(cap::kRussian), ToQ(cap::kEnglish)});
  // A stored language of 2 selects the second item; any other value selects the first. `accept`
  // maps back the other way: the second item gives 2, otherwise 1.
  m_language->setCurrentIndex(m_logic.Language() == 2 ? 1 : 0);
  auto* languageLabel = new QLabel(ToQ(cap::kLanguage));
  languageLabel->setBuddy(m_language);
  auto* languageRow = new QHBoxLayout;
  languageRow->addWidget(languageLabel);
  languageRow->addWidget(m_language);
  languageRow->addStretch(1);
  order.push_back(m_language);

  auto* charts = new QGroupBox(ToQ(cap::kCharts));
  charts->setObjectName(QStringLiteral("charts"));
  auto* chartsLayout = new QVBoxLayout(charts);
  for (const msa::MsaChartKind chart : m_logic.Charts()) {
    auto* check = new QCheckBox(ToQ(msa::MsaReportChartCaption(chart)));
    // The object name carries the chart's enum value; for example, a kind with value 3 gives
    // "chart3".
    check->setObjectName(QStringLiteral("chart%1").arg(static_cast<int>(chart)));
    check->setChecked(m_logic.ChartChecked(chart));
    connect(check, &QCheckBox::toggled, this, [this, chart](bool on) { m_logic.SetChartChecked(chart, on); });
    chartsLayout->addWidget(check);
    order.push_back(check);
  }
  auto* optionsButton = SideButton("chartOptionsButton", ToQ(cap::kChartOptions));
  connect(optionsButton, &QPushButton::clicked, this, &MsaReportSettingsWindow::EditChartOptions);
  chartsLayout->addWidget(optionsButton, 0, Qt::AlignLeft);
  order.push_back(optionsButton);
  // With no charts for the kind, the whole group, including the options button, is hidden.
  charts->setVisible(!m_logic.Charts().empty());

  auto* buttons = EditorButtons(this);
  order.push_back(buttons);

  auto* fontsRow = new QHBoxLayout;
  fontsRow->addWidget(fonts);
  fontsRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(fontsRow);
  layout->addLayout(switches);
  layout->addLayout(languageRow);
  layout->addWidget(charts);
  layout->addStretch(1);
  layout->addWidget(buttons);
  ChainTabOrder(order);
  setMinimumWidth(520);
}

void MsaReportSettingsWindow::EditFonts() {
  TReportFonts fonts = m_logic.Fonts();
  // The fonts are copied out, edited in the dialog and written back only when that dialog
  // confirms.
  if (ReportFontDialog::Edit(this, ToQ(msa::kMsaReportFontsCaption), fonts)) m_logic.SetFonts(fonts);
}

// Only the copy is edited, so a change confirmed in the options window is lost if this window is
// cancelled.
void MsaReportSettingsWindow::EditChartOptions() { EditOptions(m_chartCopy, m_logic.StudyKind(), false, this); }

void MsaReportSettingsWindow::accept() {
  m_logic.SetHeader(FieldText(m_header));
  m_logic.SetAuthor(FieldText(m_author));
  // Index 1 is stored as language 2, and index 0 as language 1.
  m_logic.SetLanguage(m_language->currentIndex() == 1 ? 2 : 1);
  // Only here do the chart options edited on the copy replace the caller's options.
  m_chartOptions = m_chartCopy;
  QDialog::accept();
}

bool EditMsaReportSettings(TDatasetMSA& dataset, int studyKind, msa::MsaChartOptions& chartOptions, QWidget* parent) {
  MsaReportSettingsWindow window(dataset, studyKind, chartOptions, parent);
  // A cancelled window returns false, and nothing is stored.
  if (window.exec() != QDialog::Accepted) return false;
  return window.Logic().Store(dataset);
}

}  // namespace mv::ui
