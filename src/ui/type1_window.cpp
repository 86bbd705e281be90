/*
 * Runs a type 1 study of a measuring instrument over a block and parameter of a dataset. The user
 * gives a reference value, K and L as text. Compute passes the combo indexes and texts to the
 * logic; on success ShowResult fills the figures table and the conclusion and points the run chart
 * at the logic's study. The report button is enabled once a result has a parameter other than 0.
 * MakeReport writes a report file into a new report folder and opens it. Type1ChartView keeps only
 * a pointer to the study, which lives in m_logic for as long as the window does.
 */
#include "ui/type1_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "core/messages.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "render/type1_painter.h"
#include "reports/report_task.h"
#include "reports/type1_report.h"
#include "spc/dataset_spc.h"
#include "ui/analysis_settings.h"
#include "ui/ui_text.h"
#include "ui/window_commands.h"

namespace mv::ui {

// The run chart of the last study; empty until one is computed.
class Type1ChartView : public QWidget {
 public:
  // The minimum size keeps the chart readable next to the figures table.
  explicit Type1ChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("runChart"));
    setMinimumSize(520, 220);
  }
  // Stores a pointer, not a copy; the study must outlive the view or a later Show call.
  void Show(const Type1Study* study, int decimals) {
    m_study = study;
    m_decimals = decimals;
    update();
  }

 protected:
  // Without a study it only fills the widget with the palette's base colour.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_study) {
      painter.fillRect(rect(), palette().base());
      return;
    }
    render::PaintStyle style;
    // The graphics font is read at each paint, so a changed setting shows on the next repaint.
    style.font = GraphicsFontSetting();
    render::PaintType1RunChart(painter, QRectF(rect()), *m_study, m_decimals, style);
  }

 private:
  const Type1Study* m_study = nullptr;
  int m_decimals = 0;
};

Type1Window::Type1Window(const TDatasetSPC& dataset, int block, QWidget* parent)
    : QDialog(parent), m_logic(dataset, block) {
  setObjectName(QStringLiteral("Type1Window"));
  setWindowTitle(QStringLiteral("Исследование средства измерений (тип 1)"));

  m_block = new QComboBox(this);
  m_block->setObjectName(QStringLiteral("block"));
  for (const auto& c : m_logic.Blocks()) m_block->addItem(ToQ(c.text));
  // The logic picks which block is selected first.
  m_block->setCurrentIndex(m_logic.InitialBlockIndex());
  m_parameter = new QComboBox(this);
  m_parameter->setObjectName(QStringLiteral("parameter"));
  for (const auto& c : m_logic.Parameters()) m_parameter->addItem(ToQ(c.text));
  m_reference = new QLineEdit(this);
  m_reference->setObjectName(QStringLiteral("reference"));
  // Proposes the reference for parameter index 0 to match the combo's first item. The connection
  // below keeps the field in step after that.
  m_reference->setText(ToQ(m_logic.ProposedReference(0)));
  // K and L start as text ("20" and "6"); Compute passes them to the logic unparsed.
  m_k = new QLineEdit(QStringLiteral("20"), this);
  m_k->setObjectName(QStringLiteral("k"));
  m_l = new QLineEdit(QStringLiteral("6"), this);
  m_l->setObjectName(QStringLiteral("l"));
  connect(m_parameter, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_reference->setText(ToQ(m_logic.ProposedReference(index))); });

  auto* form = new QFormLayout;
  // Each label becomes its field's buddy, so its mnemonic moves focus to the field.
  const auto row = [&](const QString& text, QWidget* field) {
    auto* label = new QLabel(text, this);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  row(QStringLiteral("&Блок:"), m_block);
  row(QStringLiteral("&Параметр:"), m_parameter);
  row(QStringLiteral("&Опорное значение:"), m_reference);
  row(QStringLiteral("&K, % допуска:"), m_k);
  row(QStringLiteral("&L, стандартных отклонений:"), m_l);

  m_compute = new QPushButton(QStringLiteral("&Рассчитать"), this);
  m_compute->setObjectName(QStringLiteral("compute"));
  // Default and autoDefault make Enter run Compute.
  m_compute->setDefault(true);
  m_compute->setAutoDefault(true);
  connect(m_compute, &QPushButton::clicked, this, &Type1Window::Compute);
  m_report = new QPushButton(QStringLiteral("О&тчет"), this);
  m_report->setObjectName(QStringLiteral("report"));
  // With autoDefault off, focusing Report does not take over Enter from Compute.
  m_report->setAutoDefault(false);
  m_report->setEnabled(false);  // until a study is computed
  connect(m_report, &QPushButton::clicked, this, &Type1Window::MakeReport);

  m_figures = new QTableWidget(0, 2, this);
  m_figures->setObjectName(QStringLiteral("figures"));
  m_figures->setHorizontalHeaderLabels({QStringLiteral("Показатель"), QStringLiteral("Значение")});
  m_figures->verticalHeader()->hide();
  m_figures->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The caption column takes the spare width; the value column and the rows fit their content, so
  // wrapped captions get taller rows.
  m_figures->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_figures->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  m_figures->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_figures->setWordWrap(true);
  m_figures->setMinimumWidth(560);

  m_chart = new Type1ChartView(this);
  m_conclusion = new QLabel(this);
  m_conclusion->setObjectName(QStringLiteral("conclusion"));
  m_conclusion->setWordWrap(true);
  m_conclusion->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
  // Close is in the reject role, so it and Escape both end exec.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* left = new QVBoxLayout;
  left->addLayout(form);
  auto* actions = new QHBoxLayout;
  actions->addWidget(m_compute);
  actions->addWidget(m_report);
  actions->addStretch(1);
  left->addLayout(actions);
  left->addWidget(m_figures, 1);
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(m_chart, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(m_conclusion);
  layout->addWidget(buttons);

  setTabOrder(m_block, m_parameter);
  setTabOrder(m_parameter, m_reference);
  setTabOrder(m_reference, m_k);
  setTabOrder(m_k, m_l);
  setTabOrder(m_l, m_compute);
  setTabOrder(m_compute, m_report);
  setTabOrder(m_report, m_figures);
  // Asks for 1180 by 620, within the limits that ResizeWithinScreen applies for the screen.
  ResizeWithinScreen(*this, QSize(1180, 620));
}

void Type1Window::Open(const TDatasetSPC& dataset, int block, QWidget* parent) {
  Type1Window window(dataset, block, parent);
  window.exec();
}

void Type1Window::Compute() {
  // On failure the logic's error is shown and the previous result stays displayed.
  if (!m_logic.Compute(m_block->currentIndex(), m_parameter->currentIndex(), FromQ(m_reference->text()),
                       FromQ(m_k->text()), FromQ(m_l->text()))) {
    ShowError(m_logic.Error());
    return;
  }
  ShowResult();
}

void Type1Window::MakeReport() {
  // Parameter 0 means no study is available to report.
  if (m_logic.Parameter() == 0) return;
  const std::optional<std::string> folder = ReportFolders().MakeReportFolder();
  if (!folder) return;  // the folder's error was shown
  Type1ReportInput input;
  input.dataset = &m_logic.Dataset();
  input.parameter = m_logic.Parameter();
  input.block = m_logic.Block();
  input.study = &m_logic.Study();
  input.created = platform::Current<platform::IClock>().Now();
  // The file name comes from the creation time, so each report in the folder gets its own name.
  const std::string document = (std::filesystem::path(*folder) / Type1ReportFileName(input.created)).string();
  // If the save fails, no report is shown.
  if (!BuildType1Report(input).SaveToFile(document)) return;
  TReportTask task;
  task.document = document;
  task.reportsFolder = PermanentReportsFolder();
  task.caption = "Отчет - исследование средства измерений (тип 1)";
  task.emailButton = false;
  ShowReport(task);
}

void Type1Window::ShowResult() {
  // Report stays disabled whenever the result's parameter is 0.
  m_report->setEnabled(m_logic.Parameter() != 0);
  const std::vector<Type1FigureRow> rows = m_logic.Rows();
  m_figures->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const Type1FigureRow& r = rows[static_cast<std::size_t>(i)];
    m_figures->setItem(i, 0, new QTableWidgetItem(ToQ(r.label)));
    auto* value = new QTableWidgetItem(ToQ(r.value));
    value->setTextAlignment(Qt::AlignCenter);
    m_figures->setItem(i, 1, value);
  }
  QStringList lines;
  // Each line is HTML-escaped before the first is made bold and the lines are joined with <br>, so
  // text from the data cannot turn into markup.
  for (const std::string& line : m_logic.ConclusionLines()) lines << ToQ(line).toHtmlEscaped();
  if (!lines.isEmpty()) lines[0] = QStringLiteral("<b>") + lines[0] + QStringLiteral("</b>");
  m_conclusion->setText(lines.join(QStringLiteral("<br>")));
  // When the parameter lookup gives null, the chart uses 0 decimals.
  const TSPCParameter* p = m_logic.Dataset().Parameter(m_logic.Parameter());
  m_chart->Show(&m_logic.Study(), p ? p->decimals : 0);
}

}  // namespace mv::ui
