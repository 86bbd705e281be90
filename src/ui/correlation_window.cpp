/*
 * Shows a correlation matrix in a table view over a CorrelationWindowLogic, with the chosen pair's
 * lines beneath it and the pair's scatter diagram in the lower half of a splitter. The logic owns
 * the data and the chosen cell. The grid model, the scatter view and the labels only read from it,
 * so after any change the window calls Refresh (everything) or ShowChoice (the chosen pair only).
 * Grid clicks and arrow keys go to Choose and Move. The options dialogs return edited settings
 * through TakeSettings. Reports are built from the logic's matrix plus an off-screen picture of
 * the same diagram. Open runs Compute first and builds no window when it returns a message.
 */
#include "ui/correlation_window.h"

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>

#include "core/messages.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "render/picture.h"
#include "reports/correlation_report.h"
#include "reports/report_task.h"
#include "ui/analysis_settings.h"
#include "ui/chart_window.h"
#include "ui/correlation_options_dialog.h"
#include "ui/histogram_window.h"
#include "ui/ui_text.h"
#include "ui/window_teardown.h"
#include "ui/window_commands.h"

namespace mv::ui {
namespace {

// The graphics font setting is read anew on each paint, so screen and report pictures follow the
// current setting.
render::PaintStyle Style() {
  render::PaintStyle style;
  style.font = GraphicsFontSetting();
  return style;
}

// Unpacks 0xRRGGBB, ignoring the top byte; for example 0x3366CC gives red 51, green 102, blue 204.
QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// The grid as the logic gives it: texts, hints and the colours of the cells.
class CorrelationGridModel final : public QAbstractTableModel {
 public:
  // Keeps a reference to the logic, which must outlive the model; the model stores no data of its
  // own.
  CorrelationGridModel(const CorrelationWindowLogic& logic, QObject* parent)
      : QAbstractTableModel(parent), m_logic(logic) {}
  // An empty reset is enough: it makes attached views re-ask counts and every cell from the logic.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // A flat table: a valid parent would be a request for child rows, answered with zero.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_logic.RowCount(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_logic.ColumnCount(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    switch (role) {
      case Qt::DisplayRole: return ToQ(m_logic.CellText(row, column));
      case Qt::ToolTipRole: {
        const std::string hint = m_logic.CellHint(row, column);
        // An empty hint returns no tooltip at all rather than an empty one.
        return hint.empty() ? QVariant() : QVariant(ToQ(hint));
      }
      case Qt::BackgroundRole: {
        const auto colour = m_logic.CellColour(row, column);
        // Cells without a colour fall back to the view's default background.
        return colour ? QVariant(Rgb(*colour)) : QVariant();
      }
      case Qt::TextAlignmentRole:
        // The parameter name column reads left-aligned; the coefficient cells are centred.
        return column == CorrelationWindowLogic::kNameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                             : QVariant(Qt::AlignCenter);
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Only horizontal headers get text; the window hides the vertical header.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return ToQ(m_logic.HeaderText(section));
  }
  // Cells can be selected but never edited.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  const CorrelationWindowLogic& m_logic;
};

// The scatter diagram of the chosen pair; under the mouse the text of the point or box plot.
class ScatterView final : public QWidget {
 public:
  // The status label is shared with the grid's hover hints, so whichever moved last sets its text.
  ScatterView(const CorrelationWindowLogic& logic, QLabel* status) : m_logic(logic), m_status(status) {
    setObjectName("scatterView");
    // Mouse tracking makes mouseMoveEvent fire without a pressed button, so hover texts work.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
  }
  QSize sizeHint() const override { return {760, 420}; }
  const render::ScatterLayout& Layout() const { return m_layout; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // PaintScatter fills m_layout with the hit areas of what it just drew, so hover tests use the
    // geometry of the last paint.
    render::PaintScatter(p, QRectF(rect()), m_logic.Diagram(), Style(), m_logic.PairCaption(), &m_layout);
  }
  // Points are tested before box plots. BoxPlotAt returning 0 means no box, and 2 selects the true
  // branch of BoxPlotText. When nothing is hit, the empty text clears the status line.
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPointF at = event->position();
    std::string text;
    if (const int point = m_layout.PointAt(at); point >= 0) {
      text = m_logic.PointText(static_cast<std::size_t>(point));
    } else if (const int box = m_layout.BoxPlotAt(at); box != 0) {
      text = m_logic.BoxPlotText(box == 2);
    }
    m_status->setText(ToQ(text));
  }

 private:
  const CorrelationWindowLogic& m_logic;
  QLabel* m_status;
  render::ScatterLayout m_layout;
};

CorrelationWindow::CorrelationWindow(TDatasetSPC& dataset, std::unique_ptr<CorrelationWindowLogic> logic,
                                     QWidget* parent)
    : QMainWindow(parent), m_dataset(dataset), m_logic(std::move(logic)) {
  setObjectName("frmCorrMatrix");
  // The window deletes itself on close, so the pointer returned by Open must not be kept past
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  m_status = new QLabel;
  m_status->setObjectName("mouseText");
  statusBar()->addWidget(m_status, 1);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 6);

  m_model = new CorrelationGridModel(*m_logic, this);
  m_grid = new QTableView(central);
  m_grid->setObjectName("stgMatrix");
  m_grid->setModel(m_model);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setTabKeyNavigation(false);
  m_grid->verticalHeader()->hide();
  // Row height is the font height plus 6 pixels of padding.
  m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
  m_grid->setMouseTracking(true);
  // The filter sees grid key presses before QTableView, so arrows and Enter are handled by
  // eventFilter.
  m_grid->installEventFilter(this);
  // The logic decides what the clicked cell means. ShowChoice then moves the grid's current index
  // to whatever cell the logic actually chose.
  connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    m_logic->Choose(index.row(), index.column());
    ShowChoice();
  });
  // entered is emitted only because mouse tracking was turned on above.
  connect(m_grid, &QTableView::entered, this,
          [this](const QModelIndex& index) { m_status->setText(ToQ(m_logic->CellHint(index.row(), index.column()))); });

  const auto line = [central](const char* name) {
    auto* label = new QLabel(central);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  };
  m_pairCaption = line("pairCaption");
  m_pairLine = line("pairLine");
  m_criticalLine = line("criticalLine");
  m_pointsLine = line("pointsLine");
  auto* lines = new QGridLayout;
  const auto addLine = [lines, central](int row, const QString& caption, QLabel* value) {
    lines->addWidget(new QLabel(caption, central), row, 0);
    lines->addWidget(value, row, 1);
  };
  addLine(0, QStringLiteral("Пара:"), m_pairCaption);
  addLine(1, QStringLiteral("Коэффициент корреляции:"), m_pairLine);
  addLine(2, QStringLiteral("Критическое значение:"), m_criticalLine);
  addLine(3, QStringLiteral("Количество точек:"), m_pointsLine);
  lines->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  const auto add = [this, buttons](const char* name, const QString& text, const QString& hint) {
    QPushButton* b = AddButton(name, text, hint);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* options = add("btnOptions", QStringLiteral("&Настройки..."), QStringLiteral("Настройки корреляционной матрицы (Enter)"));
  connect(options, &QPushButton::clicked, this, &CorrelationWindow::EditOptions);
  QPushButton* report = add("btnReport", QStringLiteral("&Отчет..."), QStringLiteral("Отчет о корреляции (Ctrl+R)"));
  report->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(report, &QPushButton::clicked, this, &CorrelationWindow::MakeReport);
  QPushButton* reportOptions =
      add("btnReportOptions", QStringLiteral("Настройки о&тчета..."), QStringLiteral("Настройки отчета о корреляции"));
  connect(reportOptions, &QPushButton::clicked, this, &CorrelationWindow::EditReportOptions);
  buttons->addSpacing(12);
  // Every lower kind in this table is nullopt, so each chart button opens a single chart of its
  // upper kind.
  const struct {
    const char* name;
    const char* text;
    const char* hint;
    ChartKind upper;
    std::optional<ChartKind> lower;
  } kCharts[] = {
      {"btnChartX", "&X", "Карта средних выбранного параметра", ChartKind::Mean, std::nullopt},
      {"btnChartM", "&M", "Карта медиан выбранного параметра", ChartKind::Median, std::nullopt},
      {"btnChartR", "&R", "Карта размахов выбранного параметра", ChartKind::Range, std::nullopt},
      {"btnChartS", "&S", "Карта стандартных отклонений выбранного параметра", ChartKind::StdDev, std::nullopt},
      {"btnChartI", "&I", "Карта индивидуальных значений выбранного параметра", ChartKind::Individuals, std::nullopt},
  };
  for (const auto& c : kCharts) {
    QPushButton* b = add(c.name, QString::fromUtf8(c.text), QString::fromUtf8(c.hint));
    b->setMaximumWidth(44);
    // upper and lower are copied into the lambda because kCharts is local and ends with the
    // constructor.
    connect(b, &QPushButton::clicked, this, [this, upper = c.upper, lower = c.lower] { OpenChart(upper, lower); });
  }
  QPushButton* histogram =
      add("btnHistogram", QStringLiteral("&Гистограмма"), QStringLiteral("Гистограмма выбранного параметра"));
  connect(histogram, &QPushButton::clicked, this, &CorrelationWindow::OpenHistogram);
  buttons->addStretch(1);
  QPushButton* close = add("btnClose", QStringLiteral("&Закрыть"), QStringLiteral("Закрыть окно (Esc)"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  // Created without a parent; the splitter takes ownership through addWidget.
  m_view = new ScatterView(*m_logic, m_status);
  auto* top = new QWidget(central);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(m_grid, 1);
  topLayout->addLayout(lines);
  topLayout->addLayout(buttons);
  auto* split = new QSplitter(Qt::Vertical, central);
  split->setObjectName("split");
  split->addWidget(top);
  split->addWidget(m_view);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  layout->addWidget(split);
  setCentralWidget(central);

  // Tab order: the grid, the commands, the diagram.
  QWidget* previous = m_grid;
  // The chart buttons were not kept in variables, so the second loop finds them again by object
  // name.
  for (QPushButton* b : {options, report, reportOptions}) {
    setTabOrder(previous, b);
    previous = b;
  }
  for (const auto& c : kCharts) {
    QPushButton* b = Button(c.name);
    setTabOrder(previous, b);
    previous = b;
  }
  setTabOrder(previous, histogram);
  setTabOrder(histogram, close);
  setTabOrder(close, m_view);

  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  ResizeWithinScreen(*this, QSize(980, 820));
  // Refresh must run after every widget exists, because ShowChoice writes to the labels and
  // repaints m_view.
  Refresh();
}

CorrelationWindow::~CorrelationWindow() { DeleteChildrenFirst(*this); }

// Compute runs before any window exists. A non-empty message is shown and nullptr is returned, so
// callers must handle null.
CorrelationWindow* CorrelationWindow::Open(TDatasetSPC& dataset, const SampleSelection& selection, CorrelationMode mode,
                                           QWidget* parent) {
  auto logic = std::make_unique<CorrelationWindowLogic>(dataset, selection, mode);
  if (const std::string message = logic->Compute(); !message.empty()) {
    ShowError(message);
    return nullptr;
  }
  auto* window = new CorrelationWindow(dataset, std::move(logic), parent);
  // Qt::Window makes the window top-level even though it has a parent.
  window->setWindowFlag(Qt::Window, true);
  window->show();
  window->Grid()->setFocus();
  return window;
}

QPushButton* CorrelationWindow::AddButton(const char* name, const QString& text, const QString& hint) {
  // During construction centralWidget() is still null, so buttons start under the window and are
  // reparented when their layout is placed in a widget.
  auto* b = new QPushButton(text, centralWidget() ? centralWidget() : this);
  b->setObjectName(QString::fromUtf8(name));
  b->setToolTip(hint);
  b->setAutoDefault(false);
  return b;
}

// findChild looks up by object name and returns nullptr when no child has that name.
QPushButton* CorrelationWindow::Button(const char* name) const { return findChild<QPushButton*>(QString::fromUtf8(name)); }
QLabel* CorrelationWindow::Line(const char* name) const { return findChild<QLabel*>(QString::fromUtf8(name)); }
const render::ScatterLayout& CorrelationWindow::DiagramLayout() const { return m_view->Layout(); }

// Columns are sized to their contents on every refresh; only the name column is then made
// interactive so the user can widen it.
void CorrelationWindow::Refresh() {
  setWindowTitle(ToQ(m_logic->Title()));
  m_model->Reset();
  m_grid->resizeColumnsToContents();
  m_grid->horizontalHeader()->setSectionResizeMode(CorrelationWindowLogic::kNameColumn, QHeaderView::Interactive);
  m_criticalLine->setText(ToQ(m_logic->CriticalLine()));
  ShowChoice();
}

void CorrelationWindow::ShowChoice() {
  // An invalid index leaves the grid's current cell alone. The index is set and scrolled to only
  // when it differs, which avoids re-scrolling after a click.
  const QModelIndex index = m_model->index(m_logic->ChosenRow(), m_logic->ChosenColumn());
  if (index.isValid() && m_grid->currentIndex() != index) {
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
  }
  m_pairCaption->setText(ToQ(m_logic->PairCaption()));
  m_pairLine->setText(ToQ(m_logic->PairLine()));
  m_pointsLine->setText(ToQ(m_logic->PointsLine()));
  // update only schedules a repaint; m_layout is recomputed when paintEvent runs.
  m_view->update();
}

// Only unmodified or keypad arrow, Return and Enter keys are taken. Arrows go through the logic's
// Move rather than QTableView navigation, so the logic decides which cells can be reached. The key
// is consumed even when Move returns false and nothing changes.
bool CorrelationWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) {
      return QMainWindow::eventFilter(watched, event);
    }
    int rows = 0, columns = 0;
    switch (key->key()) {
      case Qt::Key_Left: columns = -1; break;
      case Qt::Key_Right: columns = 1; break;
      case Qt::Key_Up: rows = -1; break;
      case Qt::Key_Down: rows = 1; break;
      case Qt::Key_Return:
      case Qt::Key_Enter: EditOptions(); return true;
      default: return QMainWindow::eventFilter(watched, event);
    }
    if (m_logic->Move(rows, columns)) ShowChoice();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// An error message from ApplySettings is shown, but Refresh still runs. DatasetChanged is emitted
// only when the logic reports that the settings changed.
void CorrelationWindow::TakeSettings(const CorrelationSettings& settings) {
  bool changed = false;
  const std::string message = m_logic->ApplySettings(settings, &changed);
  if (!message.empty()) ShowError(message);
  Refresh();
  if (changed) Q_EMIT DatasetChanged();
}

// The dialog edits a copy, so cancelling leaves the logic's settings untouched.
void CorrelationWindow::EditOptions() {
  CorrelationSettings settings = m_logic->Settings();
  if (!CorrelationOptionsDialog::Edit(settings, m_logic->Mode(), this)) return;
  TakeSettings(settings);
}

void CorrelationWindow::EditReportOptions() {
  CorrelationSettings settings = m_logic->Settings();
  if (!CorrelationReportOptionsDialog::Edit(settings, this)) return;
  TakeSettings(settings);
}

// Uses the same painter as the screen but with the requested report size, and without collecting
// hit areas.
QImage CorrelationWindow::Picture(int width, int height) const {
  QImage image = render::BlankPicture(width, height);
  QPainter p(&image);
  render::PaintScatter(p, QRectF(0, 0, width, height), m_logic->Diagram(), Style(), m_logic->PairCaption());
  return image;
}

// Each pass makes a new folder and re-reads the settings, so options changed through the report's
// Settings button apply to the rebuilt report. The loop ends when no folder is made, the document
// fails to save, or ShowReport returns anything but Settings or Recreate.
void CorrelationWindow::MakeReport() {
  for (;;) {
    const std::optional<std::string> folder = ReportFolders().MakeReportFolder();
    if (!folder) return;  // the folder's error was shown
    const CorrelationSettings& settings = m_logic->Settings();
    CorrelationReportInput input;
    input.dataset = &m_dataset;
    input.selection = &m_logic->Selection();
    input.matrix = &m_logic->Matrix();
    input.settings = settings;
    input.created = platform::Current<platform::IClock>().Now();
    input.chosen = {m_logic->ChosenX(), m_logic->ChosenY()};
    input.creator = m_dataset.responsible;
    const std::filesystem::path dir(*folder);
    // A picture is written only when the diagram is enabled and valid. If the write fails,
    // input.picture stays unset and the error text goes unused.
    if (settings.reportDiagram && m_logic->Diagram().valid) {
      std::string error;
      // A picture that cannot be written is left out of the report, as every report's are.
      if (render::SavePicture(Picture(settings.pictureWidth, settings.pictureHeight),
                              (dir / kCorrelationPictureName).string(), error)) {
        input.picture = std::string(kCorrelationPictureName);
      }
    }
    // The document's file name comes from the same creation time stored in the input.
    const std::string document = (dir / CorrelationReportFileName(input.created)).string();
    if (!BuildCorrelationReport(input).SaveToFile(document)) return;
    TReportTask task;
    task.document = document;
    task.reportsFolder = PermanentReportsFolder();
    task.caption = "Отчет о корреляции - " + m_logic->Title();
    task.settingsButton = true;
    task.recreateButton = true;
    task.wordButton = true;
    task.emailButton = false;
    const ReportResult result = ShowReport(task);
    if (result == ReportResult::Settings) {
      // The loop rebuilds the report even when the options dialog is cancelled, using unchanged
      // settings.
      EditReportOptions();
      continue;
    }
    if (result != ReportResult::Recreate) return;
  }
}

// A chosen parameter of 0 opens nothing. New windows take this window's parent, so they are not
// deleted when this window closes and deletes itself.
void CorrelationWindow::OpenChart(ChartKind upper, std::optional<ChartKind> lower) {
  const int parameter = m_logic->ChosenParameter();
  if (parameter == 0) return;
  ChartWindow::Open(m_dataset, m_logic->Selection(), upper, lower, {parameter}, parentWidget());
}

void CorrelationWindow::OpenHistogram() {
  const int parameter = m_logic->ChosenParameter();
  if (parameter == 0) return;
  HistogramWindow::Open(m_dataset, m_logic->Selection(), {parameter}, parentWidget());
}

}  // namespace mv::ui
