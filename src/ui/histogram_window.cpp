/*
 * Shows the histograms of a dataset's parameters in a main window that owns a HistogramWindowLogic
 * and leaves the computing to it. Every drawing goes through the static Paint. The central
 * HistogramView calls it on each repaint and keeps the returned layout to name the bin or value
 * under the mouse, while printing, preview and saved or copied pictures call it on their own
 * surfaces. Commands change the logic and then call Refresh, and option changes are also written
 * to HistogramWindowSettings so later windows start from them. A right-hand dock holds the
 * extended analysis; it is filled only while visible and can print on a page of its own.
 */
#include "ui/histogram_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include "core/messages.h"
#include "render/picture.h"
#include "ui/analysis_settings.h"
#include "ui/print_setup.h"
#include "ui/chart_window.h"
#include "ui/histogram_options_dialog.h"
#include "ui/settings_window.h"
#include "ui/ui_text.h"
#include "ui/window_commands.h"
#include "ui/window_teardown.h"
#include "ui/window_memory.h"

namespace mv::ui {
namespace {

// Saved and copied pictures are drawn at this fixed size, whatever the window's size.
constexpr QSize kPictureSize(1600, 1000);

// Joins the logic's histogram options with the graphics font setting and the monochrome flag;
// printing passes true for a grayscale printer.
render::HistogramPaintOptions PaintOptionsOf(const HistogramWindowLogic& logic, bool monochrome) {
  render::HistogramPaintOptions o;
  o.histogram = logic.Options();
  o.style.font = GraphicsFontSetting();
  o.style.monochrome = monochrome;
  return o;
}

// The transformed values are shown to judge their normality: the curve always, no statistics.
render::HistogramPaintOptions TransformedPaintOptions(const HistogramWindowLogic& logic, bool monochrome) {
  // Only the histogram part is replaced, so the font and monochrome flag stay those of
  // PaintOptionsOf.
  render::HistogramPaintOptions o = PaintOptionsOf(logic, monochrome);
  o.histogram = logic.TransformedOptions();
  return o;
}

// The histograms of the transformed values in the extended analysis panel.
class TransformedView : public QWidget {
 public:
  TransformedView(const HistogramWindowLogic& logic, const HistogramWindowLogic::Transformed& transformed)
      : m_logic(logic), m_transformed(transformed) {
    setObjectName(QStringLiteral("transformedView"));
    setMinimumHeight(280);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With nothing to draw, the plain white background is left.
    if (m_transformed.drawings.empty()) return;
    render::PaintHistograms(painter, QRectF(rect()), m_transformed.drawings, TransformedPaintOptions(m_logic, false));
  }

 private:
  // Both are references. m_transformed is the window's own member, so when FillExtendedPanel
  // reassigns it, the next update here paints the new value.
  const HistogramWindowLogic& m_logic;
  const HistogramWindowLogic::Transformed& m_transformed;
};

}  // namespace

// The drawing area: the histograms, and under the mouse the text of the bin or value it is over,
// found by the layout the painter used.
class HistogramView : public QWidget {
 public:
  explicit HistogramView(HistogramWindowLogic& logic, QLabel* status) : m_logic(logic), m_status(status) {
    setObjectName("histogramView");
    // Tracking is on so mouse moves report hits without a button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(400, 300);
  }
  QSize sizeHint() const override { return {900, 560}; }
  const render::HistogramsLayout& Layout() const { return m_layout; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Drawings are fetched anew on each paint and kept with the layout, so mouse hits are tested
    // against exactly what was last painted.
    m_drawings = m_logic.Drawings();
    m_layout = HistogramWindow::Paint(p, rect(), m_logic, m_drawings);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A value under the mouse takes precedence over the bin it lies in. With no histogram, or no
    // bin above 0, the status text is cleared.
    const render::HistogramHit hit = m_layout.HitAt(event->position(), m_drawings);
    std::string text;
    if (hit.histogram >= 0 && hit.value) {
      text = m_logic.ValueText(static_cast<std::size_t>(hit.histogram), *hit.value);
    } else if (hit.histogram >= 0 && hit.bin > 0) {
      text = m_logic.BinText(static_cast<std::size_t>(hit.histogram), hit.bin);
    }
    m_status->setText(ToQ(text));
  }

 private:
  HistogramWindowLogic& m_logic;
  QLabel* m_status;
  std::vector<HistogramDrawing> m_drawings;
  render::HistogramsLayout m_layout;
};

HistogramWindow::HistogramWindow(std::unique_ptr<HistogramWindowLogic> logic, QWidget* parent)
    : QMainWindow(parent), m_logic(std::move(logic)) {
  setObjectName("frmHistogram");
  // The window deletes itself when closed.
  setAttribute(Qt::WA_DeleteOnClose);
  m_status = new QLabel;
  m_status->setObjectName("mouseText");
  statusBar()->addWidget(m_status, 1);
  m_view = new HistogramView(*m_logic, m_status);
  setCentralWidget(m_view);
  auto* tools = addToolBar(QStringLiteral("Команды"));
  tools->setObjectName("commands");
  tools->addAction(AddCommand("moreBins", QStringLiteral("Больше интервалов"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                              &HistogramWindow::MoreBins));
  tools->addAction(AddCommand("fewerBins", QStringLiteral("Меньше интервалов"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
                              &HistogramWindow::FewerBins));
  tools->addAction(AddCommand("options", QStringLiteral("Настройки гистограмм..."), QKeySequence(Qt::Key_F6),
                              &HistogramWindow::EditOptions));
  tools->addSeparator();
  tools->addAction(AddCommand("print", QStringLiteral("Печать..."), QKeySequence::Print, &HistogramWindow::PrintWithDialog));
  tools->addAction(AddCommand("preview", QStringLiteral("Предварительный просмотр..."),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &HistogramWindow::PrintPreview));
  tools->addAction(AddCommand("savePicture", QStringLiteral("Сохранить рисунок..."), QKeySequence::Save,
                              &HistogramWindow::SavePicture));
  tools->addAction(AddCommand("copyPicture", QStringLiteral("Копировать рисунок"), QKeySequence::Copy,
                              &HistogramWindow::CopyPicture));
  // Close has no member slot; it is connected to QWidget::close below, and Escape gets its own
  // shortcut that does the same.
  tools->addAction(AddCommand("close", QStringLiteral("Закрыть"), QKeySequence(Qt::CTRL | Qt::Key_W), nullptr));
  connect(Command("close"), &QAction::triggered, this, &QWidget::close);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  // Must come before the next line, because the extended command is created inside
  // BuildExtendedPanel.
  BuildExtendedPanel();
  tools->addAction(Command("extended"));
  AddToolBarMenus(*this, {{tools, QStringLiteral("&Команды")}});
  const HistogramOptions& o = m_logic->Options();
  // A stored side of 0 means automatic and falls back to 1100 by 700.
  ResizeWithinScreen(*this, QSize(o.windowWidth ? o.windowWidth : 1100, o.windowHeight ? o.windowHeight : 700));
  Refresh();
}

// Runs DeleteChildrenFirst in the body, while the members still exist. The views hold references
// to m_logic and m_transformed, and the base destructor would reach the children only after those
// members are gone.
HistogramWindow::~HistogramWindow() { DeleteChildrenFirst(*this); }

HistogramWindow* HistogramWindow::Open(const TDatasetSPC& dataset, const SampleSelection& selection,
                                       const std::vector<int>& parameters, QWidget* parent) {
  auto logic = std::make_unique<HistogramWindowLogic>(dataset, selection, parameters, HistogramWindowSettings());
  logic->SetLevelUnit(LevelUnitSetting());
  // With no parameters to show, the error is reported and no window opens.
  if (logic->Count() == 0) {
    ShowError(kNoVarParameters);
    return nullptr;
  }
  // A recompute that yields 0 also opens no window; no message is shown here.
  if (logic->Recompute() == 0) return nullptr;
  auto* window = new HistogramWindow(std::move(logic), parent);
  // The Qt::Window flag makes it a top-level window even when it has a parent.
  window->setWindowFlag(Qt::Window, true);
  window->show();
  return window;
}

// Registers a named action through AddWindowCommand and, when slot is given, calls that member
// function when the action is triggered. Command finds the action later by the same name.
QAction* HistogramWindow::AddCommand(const char* name, const QString& text, const QKeySequence& key,
                                     void (HistogramWindow::*slot)()) {
  QAction* action = AddWindowCommand(*this, name, text, key, false);
  if (slot) connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
  return action;
}

QAction* HistogramWindow::Command(const char* name) const { return WindowCommand(*this, name); }

// The view, printing and pictures all draw through this, so they match. The returned layout
// records where things landed in area, for hit testing.
render::HistogramsLayout HistogramWindow::Paint(QPainter& painter, const QRect& area, const HistogramWindowLogic& logic,
                                                const std::vector<HistogramDrawing>& drawings, bool monochrome) {
  render::HistogramsLayout layout;
  render::PaintHistograms(painter, QRectF(area), drawings, PaintOptionsOf(logic, monochrome), {}, &layout);
  return layout;
}

const render::HistogramsLayout& HistogramWindow::ScreenLayout() const { return m_view->Layout(); }

void HistogramWindow::Refresh() {
  setWindowTitle(ToQ(m_logic->Caption()));
  m_view->update();
  // The panel is refilled only while the dock is visible; ToggleExtended fills it when it is shown
  // again.
  if (m_extendedDock && m_extendedDock->isVisibleTo(this)) FillExtendedPanel();
}

void HistogramWindow::MoreBins() {
  m_logic->MoreBins();
  Refresh();
}

void HistogramWindow::FewerBins() {
  m_logic->FewerBins();
  Refresh();
}

void HistogramWindow::EditOptions() {
  HistogramOptions options = m_logic->Options();
  // An empty names list makes the dialog use each column's long name. Accepted options go to the
  // logic and to the stored settings.
  if (!HistogramOptionsDialog::Edit(options, {}, this)) return;
  m_logic->SetOptions(options);
  HistogramWindowSettings() = options;
  Refresh();
}

// Expands the typed header and caption through the logic first. If that fails, nothing is printed
// and false is returned.
bool HistogramWindow::Print(QPrinter& printer, const PrintTexts& typed) {
  PrintTexts texts = typed;
  if (!m_logic->ExpandPrintTexts(texts.header, texts.caption)) return false;
  return PrintExpanded(printer, texts);
}

bool HistogramWindow::PrintExpanded(QPrinter& printer, const PrintTexts& texts) {
  QPainter p;
  if (!p.begin(&printer)) return false;
  // The painter's origin is the page's paint rectangle, so area starts at 0,0 with that
  // rectangle's size in device pixels.
  const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
  QRect area(0, 0, paint.width(), paint.height());
  p.setFont(render::GraphicsFont(GraphicsFontSetting(), 1.1, true));
  const int line = p.fontMetrics().height() + 8;
  p.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
             ToQ(texts.header.empty() ? m_logic->Caption() : texts.header));
  area.setTop(area.top() + line);
  // A caption takes one line at the bottom, cut from the area before the histograms are painted.
  if (!texts.caption.empty()) {
    p.drawText(QRect(area.left(), area.bottom() - line, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               ToQ(texts.caption));
    area.setBottom(area.bottom() - line);
  }
  Paint(p, area, *m_logic, m_logic->Drawings(), printer.colorMode() == QPrinter::GrayScale);
  // The extended analysis, when its panel is shown, on a page of its own.
  if (m_extendedDock->isVisibleTo(this) && printer.newPage()) {
    PrintExtended(p, QRect(0, 0, paint.width(), paint.height()), printer.colorMode() == QPrinter::GrayScale);
  }
  return p.end();
}

// Paints in colour onto a blank image of the given size; the view's layout is left untouched.
QImage HistogramWindow::Picture(const QSize& size) const {
  QImage image = render::BlankPicture(size.width(), size.height());
  QPainter p(&image);
  Paint(p, QRect(QPoint(0, 0), size), *m_logic, m_logic->Drawings());
  return image;
}

void HistogramWindow::PrintWithDialog() {
  PrintTexts texts{m_logic->Options().printHeader, m_logic->Options().printCaption, false};
  if (!PrintCaptionDialog::Edit(PrintCaptionDialog::Kind::Histogram, texts, this)) return;
  // The texts are stored as typed, before expansion, so the next print starts from them.
  HistogramWindowSettings().printHeader = texts.header;
  HistogramWindowSettings().printCaption = texts.caption;
  PrintTexts expanded = texts;
  // Expanding before the printer dialog makes a failure return before any printer is chosen.
  if (!m_logic->ExpandPrintTexts(expanded.header, expanded.caption)) return;
  QPrinter printer(QPrinter::HighResolution);
  // The printer starts from the stored print settings, and its choices are stored back once the
  // dialog is accepted.
  ApplyPrintOptions(printer, PrintSettings());
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  TakePrintOptions(printer, PrintSettings());
  PrintExpanded(printer, expanded);
}

void HistogramWindow::PrintPreview() {
  // Header and caption come straight from the stored settings, with no caption dialog.
  const PrintTexts texts{HistogramWindowSettings().printHeader, HistogramWindowSettings().printCaption, false};
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrintOptions(printer, PrintSettings());
  // Replaced before the preview paints: an error window from its painting would paint again.
  PrintTexts expanded = texts;
  if (!m_logic->ExpandPrintTexts(expanded.header, expanded.caption)) return;
  QPrintPreviewDialog preview(&printer, this);
  // The lambda holds its own copy of the expanded texts, and each paint request goes through
  // PrintExpanded.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this, expanded](QPrinter* p) { PrintExpanded(*p, expanded); });
  preview.exec();
}

void HistogramWindow::BuildExtendedPanel() {
  m_extendedDock = new QDockWidget(QStringLiteral("Расширенный анализ"), this);
  m_extendedDock->setObjectName("extendedPanel");
  // Shown and hidden only by its command ("extended"), which keeps the choice in the options: the
  // dock's own close button and its view action follow every hiding, the one of the window's
  // children as it is destroyed too, and would not say whether the user meant it.
  m_extendedDock->setFeatures(QDockWidget::DockWidgetMovable);
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  auto* form = new QFormLayout;
  m_methodBox = new QComboBox;
  m_methodBox->setObjectName("extendedMethod");
  // Each method item carries its enum value and each level item its percent, so the options are
  // read from currentData, not from the index.
  for (const CapMethod m : {CapMethod::Normal, CapMethod::BoxCox, CapMethod::Johnson, CapMethod::Percentile}) {
    m_methodBox->addItem(ToQ(CapMethodName(m)), static_cast<int>(m));
  }
  m_levelBox = new QComboBox;
  m_levelBox->setObjectName("confidenceLevel");
  for (const int level : {90, 95, 99}) m_levelBox->addItem(QStringLiteral("%1 %").arg(level), level);
  form->addRow(QStringLiteral("&Метод пригодности:"), m_methodBox);
  form->addRow(QStringLiteral("&Уровень доверия:"), m_levelBox);
  layout->addLayout(form);
  m_extendedRows = new QTreeWidget;
  m_extendedRows->setObjectName("extendedRows");
  m_extendedRows->setColumnCount(2);
  m_extendedRows->setHeaderLabels({QStringLiteral("Показатель"), QStringLiteral("Значение")});
  m_extendedRows->setWordWrap(true);
  m_extendedRows->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  m_extendedRows->header()->setStretchLastSection(false);
  m_extendedRows->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  m_extendedRows->setMinimumWidth(560);
  layout->addWidget(m_extendedRows, 1);
  m_transformedBox = new QCheckBox(QStringLiteral("&Гистограмма преобразованных значений"));
  m_transformedBox->setObjectName("transformedHistogram");
  layout->addWidget(m_transformedBox);
  m_transformedNote = new QLabel;
  m_transformedNote->setObjectName("transformedNote");
  m_transformedNote->setWordWrap(true);
  layout->addWidget(m_transformedNote);
  m_transformedView = new TransformedView(*m_logic, m_transformed);
  layout->addWidget(m_transformedView, 1);
  setTabOrder(m_methodBox, m_levelBox);
  setTabOrder(m_levelBox, m_extendedRows);
  setTabOrder(m_extendedRows, m_transformedBox);
  m_extendedDock->setWidget(body);
  addDockWidget(Qt::RightDockWidgetArea, m_extendedDock);

  // The controls take their state from the options before their signals are connected below, so
  // this setup does not run ExtendedChoiceChanged.
  const HistogramOptions& o = m_logic->Options();
  m_methodBox->setCurrentIndex(m_methodBox->findData(static_cast<int>(o.extendedMethod)));
  // A stored level other than 90, 95 or 99 selects the first item: findData gives -1, and max
  // lifts it to 0, which is 90 %.
  m_levelBox->setCurrentIndex(std::max(0, m_levelBox->findData(static_cast<int>(o.confidenceLevel))));
  m_transformedBox->setChecked(o.transformedHistogram);
  m_transformedView->setVisible(o.transformedHistogram);
  m_transformedNote->setVisible(false);
  m_extendedDock->setVisible(o.extendedAnalysis);
  QAction* toggle = AddCommand("extended", QStringLiteral("Расширенный анализ"), QKeySequence(Qt::Key_F7),
                               &HistogramWindow::ToggleExtended);
  // The command is checkable and starts from extendedAnalysis; ToggleExtended reads its check
  // state.
  toggle->setCheckable(true);
  toggle->setChecked(o.extendedAnalysis);
  connect(m_methodBox, &QComboBox::currentIndexChanged, this, [this](int) { ExtendedChoiceChanged(); });
  connect(m_levelBox, &QComboBox::currentIndexChanged, this, [this](int) { ExtendedChoiceChanged(); });
  connect(m_transformedBox, &QCheckBox::toggled, this, [this](bool) { ExtendedChoiceChanged(); });
}

// The dock follows the command's check state every time. The options and the stored setting change
// only when that state differs from the logic's, and showing the dock refills the panel, which
// Refresh skipped while it was hidden.
void HistogramWindow::ToggleExtended() {
  HistogramOptions options = m_logic->Options();
  options.extendedAnalysis = Command("extended")->isChecked();
  m_extendedDock->setVisible(options.extendedAnalysis);
  if (options.extendedAnalysis == m_logic->Options().extendedAnalysis) return;
  m_logic->SetOptions(options);
  HistogramWindowSettings().extendedAnalysis = options.extendedAnalysis;
  if (options.extendedAnalysis) FillExtendedPanel();
}

// A change in any of the three controls reads all three back, stores them in the logic and the
// settings, and refills the panel.
void HistogramWindow::ExtendedChoiceChanged() {
  HistogramOptions options = m_logic->Options();
  options.extendedMethod = static_cast<CapMethod>(m_methodBox->currentData().toInt());
  options.confidenceLevel = static_cast<std::uint8_t>(m_levelBox->currentData().toInt());
  options.transformedHistogram = m_transformedBox->isChecked();
  m_logic->SetOptions(options);
  HistogramWindowSettings().extendedMethod = options.extendedMethod;
  HistogramWindowSettings().confidenceLevel = options.confidenceLevel;
  HistogramWindowSettings().transformedHistogram = options.transformedHistogram;
  FillExtendedPanel();
}

void HistogramWindow::FillExtendedPanel() {
  m_extendedRows->clear();
  for (std::size_t i = 0; i < m_logic->Count(); ++i) {
    const std::vector<ExtendedRow> rows = m_logic->ExtendedRowsOf(i);
    // Histograms with no extended rows get no entry at all.
    if (rows.empty()) continue;
    // Each histogram is a top item whose title spans both columns, with its rows beneath it.
    auto* top = new QTreeWidgetItem(m_extendedRows, {ToQ(m_logic->Title(i))});
    top->setFirstColumnSpanned(true);
    for (const ExtendedRow& row : rows) {
      auto* item = new QTreeWidgetItem(top, {ToQ(row.label), ToQ(row.value)});
      // The value is repeated as a tooltip for values wider than their column.
      item->setToolTip(1, ToQ(row.value));
    }
  }
  m_extendedRows->expandAll();
  const bool transformed = m_logic->Options().transformedHistogram;
  // Transformed histograms are computed only while their box is ticked; otherwise m_transformed is
  // emptied.
  m_transformed = transformed ? m_logic->TransformedHistograms() : HistogramWindowLogic::Transformed{};
  // The view appears only when there is something to draw, and the note only when it has text.
  m_transformedView->setVisible(transformed && !m_transformed.drawings.empty());
  m_transformedNote->setText(ToQ(m_transformed.note));
  m_transformedNote->setVisible(transformed && !m_transformed.note.empty());
  m_transformedView->update();
}

void HistogramWindow::PrintExtended(QPainter& p, const QRect& area, bool monochrome) {
  p.setFont(render::GraphicsFont(GraphicsFontSetting(), 1.1, true));
  // The heading line is the font height plus 4, with 4 more below it.
  const int line = p.fontMetrics().height() + 4;
  int y = area.top();
  p.drawText(QRect(area.left(), y, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Расширенный анализ"));
  y += line + 4;
  p.setFont(render::GraphicsFont(GraphicsFontSetting(), 0.9, false));
  const int row = p.fontMetrics().height() + 2;
  // Labels take two fifths of the width, indented by one row height, and values take the rest: on
  // an area 1000 wide, values start at x = 400.
  const int labelWidth = area.width() * 2 / 5;
  for (std::size_t i = 0; i < m_logic->Count(); ++i) {
    const std::vector<ExtendedRow> rows = m_logic->ExtendedRowsOf(i);
    if (rows.empty()) continue;
    // Each histogram's title is drawn bold, the font then returns to regular for its rows, and
    // half a row separates histograms.
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(area.left(), y, area.width(), row), Qt::AlignLeft | Qt::AlignVCenter, ToQ(m_logic->Title(i)));
    bold.setBold(false);
    p.setFont(bold);
    y += row;
    for (const ExtendedRow& r : rows) {
      p.drawText(QRect(area.left() + row, y, labelWidth - row, row), Qt::AlignLeft | Qt::AlignVCenter, ToQ(r.label));
      p.drawText(QRect(area.left() + labelWidth, y, area.width() - labelWidth, row), Qt::AlignLeft | Qt::AlignVCenter,
                 ToQ(r.value));
      y += row;
    }
    y += row / 2;
  }
  // Transformed histograms fill what is left below the rows, but only when more than four rows'
  // height remains: with rows 30 high, that means more than 120 pixels.
  if (m_logic->Options().transformedHistogram && !m_transformed.drawings.empty() && area.bottom() - y > 4 * row) {
    render::PaintHistograms(p, QRectF(area.left(), y, area.width(), area.bottom() - y), m_transformed.drawings,
                            TransformedPaintOptions(*m_logic, monochrome));
  }
}

// Both use a picture of the fixed kPictureSize and hand it to ChartWindow's shared save and
// clipboard helpers.
void HistogramWindow::SavePicture() { ChartWindow::SavePictureAs(Picture(kPictureSize)); }

void HistogramWindow::CopyPicture() { ChartWindow::CopyPictureToClipboard(Picture(kPictureSize)); }

}  // namespace mv::ui
