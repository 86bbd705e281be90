/*
 * Builds and runs the editor window of one dataset: a header with picture, name and comment, then
 * two tab pages, each with a parameter list and a block list. Each command asks m_logic, or an
 * editor callback in m_options, to change the dataset. Refresh then re-reads every list through
 * the fetch functions of its models and restores the selection. Changed updates the status bar and
 * emits DatasetChanged. Row numbers passed between these methods are 1-based, and 0 means no row.
 * Once Detach has run, m_detached stops Refresh, RefreshState, ShowCommands, TakeFields and Save
 * from touching the dataset.
 */
#include "ui/dataset_window.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/chart_texts.h"
#include "app/chart_window_logic.h"
#include "app/dataset_outline.h"
#include "app/filter_window_logic.h"
#include "app/pending_edits.h"
#include "platform/file_dialogs.h"
#include "platform/services.h"
#include "ui/block_window.h"
#include "ui/chart_window.h"
#include "ui/correlation_window.h"
#include "ui/report_settings_dialog.h"
#include "ui/dataset_properties_window.h"
#include "ui/filter_window.h"
#include "ui/histogram_window.h"
#include "ui/type1_window.h"
#include "ui/report_lists_dialog.h"
#include "ui/parameter_choice_dialog.h"
#include "ui/sample_range_dialog.h"
#include "ui/spc_editors.h"
#include "ui/window_memory.h"

namespace mv::ui {
namespace {

// Converts with QString::fromStdString, so the bytes are read as UTF-8; every text from the logic
// and the dataset reaches the widgets through this.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The rows of one list as the logic gives them, taken when the list is refreshed.
class DatasetRowsModel final : public QAbstractTableModel {
 public:
  using RowsFn = std::function<std::vector<std::vector<std::string>>()>;
  // Stores the headings, which fix the column count, and the fetch function; no rows exist until
  // the first Reset.
  DatasetRowsModel(std::vector<std::string> headings, RowsFn rows, QObject* parent)
      : QAbstractTableModel(parent), m_headings(std::move(headings)), m_fetch(std::move(rows)) {}

  // Runs the fetch inside begin/endResetModel, so attached views drop their selection and current
  // index; a null fetch, as left by Clear, gives an empty list.
  void Reset() {
    beginResetModel();
    m_rows = m_fetch ? m_fetch() : std::vector<std::vector<std::string>>{};
    endResetModel();
  }
  // Dropping the fetch function also keeps later Resets empty; the window's fetch functions
  // capture the window itself, so after this they are never called again.
  void Clear() {
    beginResetModel();
    m_rows.clear();
    m_fetch = nullptr;
    endResetModel();
  }
  // A flat table: only the invisible root has rows, so a valid parent reports none.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Rows past the end give no data; a row with fewer cells than headings shows empty text in the
    // missing columns.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& row = m_rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    // The tooltip repeats the whole cell text, so a cell cut off by a narrow column can still be
    // read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return column < row.size() ? Q(row[column]) : QString();
    // Only the first column is right-aligned.
    if (role == Qt::TextAlignmentRole && column == 0) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Only horizontal display headings are answered; MakeView hides the vertical header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return Q(m_headings[static_cast<std::size_t>(section)]);
  }

 private:
  // One heading per column; its size is the column count.
  std::vector<std::string> m_headings;
  // Produces the current rows on each Reset; null after Clear.
  RowsFn m_fetch;
  // The last fetched rows, one vector of cell texts per row.
  std::vector<std::vector<std::string>> m_rows;
};

namespace {

// Makes a read-only list that selects whole rows: several rows when multi is set (blocks), one
// otherwise (parameters). Row height is the font height plus 8. Tab-key navigation is off so Tab
// moves focus out of the table along the window's tab order instead of stepping through cells.
QTableView* MakeView(DatasetRowsModel* model, const char* name, bool multi, QWidget* parent) {
  auto* view = new QTableView(parent);
  view->setObjectName(QLatin1String(name));
  view->setModel(model);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  view->setAlternatingRowColors(true);
  view->setWordWrap(false);
  view->setTabKeyNavigation(false);
  view->horizontalHeader()->setStretchLastSection(true);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  return view;
}

// A text-only tool button whose tooltip names its command and key.
QToolButton* MakeButton(const QString& text, const char* name, const QString& hint, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setToolTip(hint);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

}  // namespace

// The Options may leave the three editor callbacks empty; the module's own EditParameter,
// EditBlock and OpenBlockWindow are put in their place, so later calls never check for null. The
// vertical layout must exist before BuildHeader, which adds to it through layout().
TfrmDatasetSPC::TfrmDatasetSPC(TDatasetSPC& ds, EditContext context, Options options, QWidget* parent)
    : QWidget(parent), m_logic(ds, options.debugMode), m_context(std::move(context)), m_options(std::move(options)) {
  setObjectName(QStringLiteral("frmDatasetSPC"));
  if (!m_options.editParameter) m_options.editParameter = EditParameter;
  if (!m_options.editBlock) m_options.editBlock = EditBlock;
  if (!m_options.openBlock) m_options.openBlock = OpenBlockWindow;
  auto* layout = new QVBoxLayout(this);
  // No bottom margin, so the status bar sits on the window's lower edge.
  layout->setContentsMargins(8, 6, 8, 0);
  BuildHeader();

  // Tab index 0 is the Var page and index 1 the Attr page; CurrentKind and ShowKind depend on this
  // order.
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("tabKinds"));
  // The kinds are set before BuildPage, which reads page.kind to choose names, columns and tools.
  m_pages[0].kind = DataKind::Var;
  m_pages[1].kind = DataKind::Attr;
  m_tabs->addTab(BuildPage(m_pages[0]), QStringLiteral("Количественные &данные"));
  m_tabs->addTab(BuildPage(m_pages[1]), QStringLiteral("Аль&тернативные данные"));
  layout->addWidget(m_tabs, 1);

  // The status bar holds three labels, state marks, name and last action, which RefreshState fills
  // from the logic.
  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("sbDataset"));
  status->setSizeGripEnabled(false);
  m_stateMarks = new QLabel(status);
  m_stateMarks->setObjectName(QStringLiteral("lblState"));
  m_stateMarks->setMinimumWidth(70);
  m_nameLabel = new QLabel(status);
  m_nameLabel->setObjectName(QStringLiteral("lblName"));
  m_nameLabel->setToolTip(Q(DatasetWindowLogic::NameHint()));
  m_lastAction = new QLabel(status);
  m_lastAction->setObjectName(QStringLiteral("lblLastAction"));
  m_lastAction->setToolTip(Q(DatasetWindowLogic::ActionHint()));
  status->addWidget(m_stateMarks);
  status->addWidget(m_nameLabel, 1);
  status->addWidget(m_lastAction, 1);
  layout->addWidget(status);

  BuildKeys();
  // The pending-edit registry receives a callback that commits both line edits and reports
  // success; the returned handle is kept so Detach can remove it.
  if (m_context.pending) {
    m_pendingHandle = m_context.pending->Add(m_context.slot, [this] {
      TakeFields();
      return true;
    });
  }
  // The first Refresh fills both pages; until then the models hold no rows.
  Refresh();
  setTabOrder(m_name, m_comment);
  setTabOrder(m_comment, m_tabs);
}

// The line edits are disconnected first, so an editingFinished that comes from losing focus during
// teardown no longer reaches the handlers that use m_logic.
TfrmDatasetSPC::~TfrmDatasetSPC() {
  m_name->disconnect(this);
  m_comment->disconnect(this);
  Detach();
}

// Runs only once, guarded by m_detached. Widths are frozen before the models are cleared, so the
// header changes caused by emptying the lists are not stored as user widths. Clearing also drops
// the fetch functions that capture this window.
void TfrmDatasetSPC::Detach() {
  if (m_detached) return;
  m_detached = true;
  if (m_context.pending && m_pendingHandle) m_context.pending->Remove(m_pendingHandle);
  m_pendingHandle = 0;
  for (Page& page : m_pages) {
    // The lists are emptied: no width from now on is the user's.
    for (QTableView* view : {page.params, page.blocks}) FreezeColumnWidths(*view, true);
    page.paramModel->Clear();
    page.blockModel->Clear();
  }
}

// The name and comment edits commit on editingFinished; Changed runs only when the logic reports
// that it accepted a different value. Their maximum lengths come from the dataset's own limits.
void TfrmDatasetSPC::BuildHeader() {
  auto* row = new QHBoxLayout;
  m_picture = new QToolButton(this);
  m_picture->setObjectName(QStringLiteral("imgPicture"));
  m_picture->setFixedSize(104, 104);
  m_picture->setIconSize(QSize(100, 100));
  m_picture->setToolTip(QStringLiteral("Рисунок процесса: щелкните, чтобы выбрать другой"));
  connect(m_picture, &QToolButton::clicked, this, &TfrmDatasetSPC::imgPictureClick);
  row->addWidget(m_picture);

  auto* form = new QFormLayout;
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("edName"));
  m_name->setMaxLength(static_cast<int>(TDatasetSPC::kProcessNameMax));
  m_comment = new QLineEdit(this);
  m_comment->setObjectName(QStringLiteral("edComment"));
  m_comment->setMaxLength(static_cast<int>(TDatasetSPC::kCommentMax));
  connect(m_name, &QLineEdit::editingFinished, this, [this] {
    // m_detached keeps a late editingFinished from writing to a dataset this window no longer
    // serves.
    if (!m_detached && m_logic.TakeName(m_name->text().toStdString())) Changed();
  });
  connect(m_comment, &QLineEdit::editingFinished, this, [this] {
    if (!m_detached && m_logic.TakeComment(m_comment->text().toStdString())) Changed();
  });
  auto* nameLabel = new QLabel(QStringLiteral("&Название:"), this);
  nameLabel->setBuddy(m_name);
  auto* commentLabel = new QLabel(QStringLiteral("Комментари&й:"), this);
  commentLabel->setBuddy(m_comment);
  form->addRow(nameLabel, m_name);
  form->addRow(commentLabel, m_comment);
  auto* typeRow = new QHBoxLayout;
  m_type = new QLabel(this);
  m_type->setObjectName(QStringLiteral("lblType"));
  typeRow->addWidget(m_type, 1);
  auto* properties = new QPushButton(QStringLiteral("Дополнительные &свойства..."), this);
  properties->setObjectName(QStringLiteral("btnProperties"));
  connect(properties, &QPushButton::clicked, this, &TfrmDatasetSPC::OpenProperties);
  typeRow->addWidget(properties);
  auto* reportKinds = new QPushButton(QStringLiteral("Шаблоны от&четов…"), this);
  reportKinds->setObjectName(QStringLiteral("btnReportKinds"));
  reportKinds->setToolTip(QStringLiteral("Шаблоны отчетов и виды аттестации для данных текущей страницы"));
  connect(reportKinds, &QPushButton::clicked, this, &TfrmDatasetSPC::OpenReportKinds);
  typeRow->addWidget(reportKinds);
  form->addRow(typeRow);
  row->addLayout(form, 1);
  // layout() is the QVBoxLayout made by the constructor, so this row lands above the tabs.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// Builds one page for page.kind and stores its buttons, models and views in page. The tools row,
// the two captioned lists in a splitter and the key handling are all tied to that kind.
QWidget* TfrmDatasetSPC::BuildPage(Page& page) {
  const DataKind kind = page.kind;
  const bool var = kind == DataKind::Var;
  auto* widget = new QWidget(m_tabs);
  widget->setObjectName(var ? QStringLiteral("pgVar") : QStringLiteral("pgAttr"));
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(6, 6, 6, 6);

  // The commands.
  auto* tools = new QHBoxLayout;
  page.addParam = MakeButton(QStringLiteral("+ Пара&метр"), var ? "tbtNumPrmAdd" : "tbtAltPrmAdd",
                             QStringLiteral("Добавить параметр (Insert)"), widget);
  page.deleteParam = MakeButton(QStringLiteral("&Удалить параметр"), var ? "tbtNumPrmDel" : "tbtAltPrmDel",
                                QStringLiteral("Удалить параметр (Delete)"), widget);
  page.paramUp = MakeButton(QStringLiteral("▲ Вы&ше"), var ? "tbtNumPrmUp" : "tbtAltPrmUp",
                            QStringLiteral("Переместить параметр вверх (Ctrl+Up)"), widget);
  page.paramDown = MakeButton(QStringLiteral("▼ Ни&же"), var ? "tbtNumPrmDown" : "tbtAltPrmDown",
                              QStringLiteral("Переместить параметр вниз (Ctrl+Down)"), widget);
  page.addBlock = MakeButton(QStringLiteral("+ Нов&ый блок"), var ? "tbtNumBlkAdd" : "tbtAltBlkAdd",
                             QStringLiteral("Добавить блок (Insert)"), widget);
  page.deleteBlocks = MakeButton(QStringLiteral("Удал&ить блоки"), var ? "tbtNumBlkDel" : "tbtAltBlkDel",
                                 QStringLiteral("Удалить выделенные блоки (Delete)"), widget);
  page.selectAll = MakeButton(QStringLiteral("Выделить &все"), var ? "tbtNumBlkSelectAll" : "tbtAltBlkSelectAll",
                              QStringLiteral("Выделить все блоки (Ctrl+A)"), widget);
  page.editSwitch = MakeButton(QStringLiteral("И&зменение блоков"), var ? "tbtNumBlkEditAvl" : "tbtAltBlkEditAvl",
                               QString(), widget);
  page.editSwitch->setCheckable(true);
  connect(page.addParam, &QToolButton::clicked, this, &TfrmDatasetSPC::mnuEditAddPrmClick);
  connect(page.deleteParam, &QToolButton::clicked, this, &TfrmDatasetSPC::mnuEditDelPrmClick);
  connect(page.paramUp, &QToolButton::clicked, this, &TfrmDatasetSPC::tbtNumPrmUpClick);
  connect(page.paramDown, &QToolButton::clicked, this, &TfrmDatasetSPC::tbtNumPrmDownClick);
  connect(page.addBlock, &QToolButton::clicked, this, &TfrmDatasetSPC::mnuEditAddBlkClick);
  connect(page.deleteBlocks, &QToolButton::clicked, this, &TfrmDatasetSPC::mnuEditDelBlkClick);
  connect(page.selectAll, &QToolButton::clicked, this, &TfrmDatasetSPC::tbtNumBlkSelectAllClick);
  connect(page.editSwitch, &QToolButton::clicked, this, &TfrmDatasetSPC::tbtNumBlkEditAvlClick);

  // The analysis: the chart kinds of the page (Ctrl+1...), the histogram, the filter. Their keys
  // work in the whole window while the page shows (a hidden page's keys do not). A button's Ctrl
  // key is a shortcut of its own: setting it as the button's shortcut would take the place of
  // the mnemonic its text underlines.
  const auto clickOnKey = [](const QKeySequence& key, QToolButton* button, QWidget* scope) {
    // A WindowShortcut parented to the page widget fires from anywhere in the window, but only
    // while that page is visible.
    auto* shortcut = new QShortcut(key, scope, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
  };
  auto* chart = MakeButton(QStringLiteral("Контро&льная карта"), var ? "btnChartVar" : "btnChartAttr",
                           QStringLiteral("Контрольная карта по выделенным блокам (Ctrl+K)"), widget);
  chart->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(chart);
  menu->setObjectName(var ? QStringLiteral("mnuChartVar") : QStringLiteral("mnuChartAttr"));
  // Chart choices get Ctrl+1, Ctrl+2 and so on in menu order; the third choice, for example, gets
  // Key_0 + 3, Ctrl+3.
  int number = 1;
  for (const ChartLaunchChoice& c : ChartLaunchChoices(kind)) {
    QAction* action = menu->addAction(Q(c.text));
    action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + number++)));
    action->setShortcutContext(Qt::WindowShortcut);  // the page's keys wherever the focus is while it shows
    // Adding the action to the page widget is what makes its shortcut work without opening the
    // menu.
    widget->addAction(action);
    // The choice is captured by value; OpenChart takes the data kind from c.upper, not from the
    // tab.
    connect(action, &QAction::triggered, this, [this, c] { OpenChart(c.upper, c.lower, c.blockDefault); });
  }
  chart->setMenu(menu);
  // Ctrl+K only opens the chart menu; choosing a chart still needs a menu item or its Ctrl+digit.
  auto* chartKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), widget, nullptr, nullptr, Qt::WindowShortcut);
  connect(chartKey, &QShortcut::activated, chart, &QToolButton::showMenu);
  tools->addWidget(chart);
  // Histogram, both correlations and the type 1 study exist only on the Var page.
  if (var) {
    auto* histogram = MakeButton(QStringLiteral("&Гистограмма"), "btnHistogram",
                                 QStringLiteral("Гистограммы по выделенным блокам (Ctrl+G)"), widget);
    clickOnKey(QKeySequence(Qt::CTRL | Qt::Key_G), histogram, widget);
    connect(histogram, &QToolButton::clicked, this, &TfrmDatasetSPC::mnuAnalHistoClick);
    tools->addWidget(histogram);
    auto* correlation = MakeButton(QStringLiteral("Коррел&яция"), "tbtCorrMx",
                                   QStringLiteral("Корреляция между параметрами по выделенным блокам (Ctrl+L)"), widget);
    clickOnKey(QKeySequence(Qt::CTRL | Qt::Key_L), correlation, widget);
    connect(correlation, &QToolButton::clicked, this, &TfrmDatasetSPC::tbtCorrMxClick);
    tools->addWidget(correlation);
    auto* correlationByValues =
        MakeButton(QStringLiteral("Корреляция (зн&ачения)"), "tbtCorrMxInd",
                   QStringLiteral("Корреляция между параметрами по индивидуальным значениям (Ctrl+Shift+L)"), widget);
    clickOnKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), correlationByValues, widget);
    connect(correlationByValues, &QToolButton::clicked, this, &TfrmDatasetSPC::tbtCorrMxIndClick);
    tools->addWidget(correlationByValues);
    auto* type1 = MakeButton(QStringLiteral("Тип &1"), "btnType1",
                             QStringLiteral("Исследование средства измерений (тип 1) по выделенному блоку"), widget);
    connect(type1, &QToolButton::clicked, this, &TfrmDatasetSPC::OpenType1Study);
    tools->addWidget(type1);
  }
  auto* report = MakeButton(QStringLiteral("&Отчет"), var ? "tbtReportVar" : "tbtReportAttr",
                            QStringLiteral("Отчет по выделенному блоку (Ctrl+R)"), widget);
  clickOnKey(QKeySequence(Qt::CTRL | Qt::Key_R), report, widget);
  // The page's kind is captured, so the report always uses this page's data whichever tab is
  // current.
  connect(report, &QToolButton::clicked, this, [this, kind] { OpenReport(kind); });
  tools->addWidget(report);
  page.filter = new QPushButton(widget);
  page.filter->setObjectName(var ? QStringLiteral("btnFilterVar") : QStringLiteral("btnFilterAttr"));
  page.filter->setCheckable(true);
  // EditFilter shows the filter dialog whatever the button state; ShowFilterCommands then sets the
  // checked state from the filter, including after a cancel.
  connect(page.filter, &QPushButton::clicked, this, [this, kind] {
    EditFilter(kind);
    ShowFilterCommands();  // a click toggles the button; it shows the filter's state instead
  });
  // Ctrl+F goes the same way as a click on the page's filter button.
  auto* filterKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), widget, nullptr, nullptr, Qt::WindowShortcut);
  connect(filterKey, &QShortcut::activated, this, [this, kind] {
    EditFilter(kind);
    ShowFilterCommands();
  });
  tools->addWidget(page.filter);
  tools->addStretch(1);
  layout->addLayout(tools);

  // The lists.
  page.paramModel = new DatasetRowsModel(
      DatasetWindowLogic::ParameterColumns(kind),
      [this, kind] {
        // Asks the logic for rows 1 to ParameterRows(kind), in display order; model row r-1 holds
        // row r.
        std::vector<std::vector<std::string>> rows;
        for (int r = 1; r <= m_logic.ParameterRows(kind); ++r) rows.push_back(m_logic.ParameterRow(kind, r));
        return rows;
      },
      widget);
  page.blockModel = new DatasetRowsModel(
      DatasetWindowLogic::BlockColumns(),
      [this, kind] {
        // Block rows are fetched the same way, 1-based, from BlockRow.
        std::vector<std::vector<std::string>> rows;
        for (int r = 1; r <= m_logic.BlockRows(kind); ++r) rows.push_back(m_logic.BlockRow(kind, r));
        return rows;
      },
      widget);
  auto* split = new QSplitter(Qt::Vertical, widget);
  // Neither list can be collapsed to nothing by dragging the splitter.
  split->setChildrenCollapsible(false);
  auto* top = new QWidget(split);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  page.paramCaption = new QLabel(top);
  page.paramCaption->setObjectName(var ? QStringLiteral("lblNumParams") : QStringLiteral("lblAltParams"));
  page.params = MakeView(page.paramModel, var ? "stgParams" : "stgAltParams", false, top);
  page.paramCaption->setBuddy(page.params);
  // Each list has its commands beside its caption, so the page stays narrow enough for a
  // small screen.
  auto* paramRow = new QHBoxLayout;
  paramRow->addWidget(page.paramCaption);
  paramRow->addStretch(1);
  for (QToolButton* b : {page.addParam, page.deleteParam, page.paramUp, page.paramDown}) paramRow->addWidget(b);
  topLayout->addLayout(paramRow);
  topLayout->addWidget(page.params);
  auto* bottom = new QWidget(split);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  page.blockCaption = new QLabel(bottom);
  page.blockCaption->setObjectName(var ? QStringLiteral("lblNumBlocks") : QStringLiteral("lblAltBlocks"));
  page.blocks = MakeView(page.blockModel, var ? "stgNumBlocks" : "stgAltBlocks", true, bottom);
  page.blockCaption->setBuddy(page.blocks);
  auto* blockRow = new QHBoxLayout;
  blockRow->addWidget(page.blockCaption);
  blockRow->addStretch(1);
  for (QToolButton* b : {page.addBlock, page.deleteBlocks, page.selectAll, page.editSwitch}) blockRow->addWidget(b);
  bottomLayout->addLayout(blockRow);
  bottomLayout->addWidget(page.blocks);
  split->addWidget(top);
  split->addWidget(bottom);
  layout->addWidget(split, 1);

  // A width the user gives a column is kept for every dataset window, also in later runs.
  FollowColumnWidths(*page.params, var ? TableWidths::DatasetVarParameters : TableWidths::DatasetAttrParameters);
  FollowColumnWidths(*page.blocks, var ? TableWidths::DatasetVarBlocks : TableWidths::DatasetAttrBlocks);
  // Key presses arrive at the view, but mouse double-clicks arrive at its viewport, so both are
  // filtered. Any selection change re-evaluates which commands are enabled.
  for (QTableView* view : {page.params, page.blocks}) {
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ShowCommands(); });
  }
  // Tab moves from the parameter list to the block list of the same page.
  setTabOrder(page.params, page.blocks);
  return widget;
}

// These keys use WidgetWithChildrenShortcut, so they work while focus is anywhere inside this
// window. Ctrl+S exists only when the options ask for it, and runs Save.
void TfrmDatasetSPC::BuildKeys() {
  auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
  selectAll->setObjectName(QStringLiteral("keySelectAllBlocks"));
  connect(selectAll, &QShortcut::activated, this, &TfrmDatasetSPC::tbtNumBlkSelectAllClick);
  auto* editing = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this, nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
  connect(editing, &QShortcut::activated, this, &TfrmDatasetSPC::tbtNumBlkEditAvlClick);
  if (m_options.saveKey) {
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    save->setObjectName(QStringLiteral("keySave"));
    connect(save, &QShortcut::activated, this, [this] { Save(); });
  }
}

// Finds the page whose list or viewport is watched; events for any other object go to QWidget. A
// double-click passes the 1-based row under the pointer. A click below the last row passes one
// past the count, for example 4 on a three-row list, which becomes a new parameter on the
// parameter list or goes to OpenBlock on the block list.
bool TfrmDatasetSPC::eventFilter(QObject* watched, QEvent* event) {
  for (const Page& page : m_pages) {
    const bool params = watched == page.params || watched == page.params->viewport();
    const bool blocks = watched == page.blocks || watched == page.blocks->viewport();
    if (!params && !blocks) continue;
    if (event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      QTableView* view = params ? page.params : page.blocks;
      const QModelIndex index = view->indexAt(mouse->position().toPoint());
      const int row = index.isValid() ? index.row() + 1 : view->model()->rowCount() + 1;
      if (params) {
        stgParamsDblClick(row);
      } else {
        OpenBlock(page.kind, row);
      }
      return true;
    }
    // Anything other than a key press or double-click on a list goes on to the list unchanged.
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
    switch (key->key()) {
      case Qt::Key_Insert:
        // Insert and Delete act on whichever list has the key: parameters or blocks.
        params ? mnuEditAddPrmClick() : mnuEditAddBlkClick();
        return true;
      case Qt::Key_Delete:
        params ? mnuEditDelPrmClick() : mnuEditDelBlkClick();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        // Enter on the parameter list edits the current parameter, and does nothing without one.
        // On the block list it opens the current block, or passes row 0 when there is none.
        if (params) {
          const int row = CurrentParameterRow(page.kind);
          if (row > 0) stgParamsDblClick(row);
        } else {
          const QModelIndex current = page.blocks->currentIndex();
          OpenBlock(page.kind, current.isValid() ? current.row() + 1 : 0);
        }
        return true;
      }
      case Qt::Key_Up:
      case Qt::Key_Down:
        // Only Ctrl+Up and Ctrl+Down move a parameter; plain arrows keep moving the list's current
        // row.
        if (params && ctrl) {
          MoveParameter(key->key() == Qt::Key_Up ? -1 : +1);
          return true;
        }
        return false;
      default:
        return false;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- showing ---

void TfrmDatasetSPC::Refresh() {
  // A line edit that has focus is not overwritten, so a refresh during typing keeps the user's
  // text. The selection is read before the models reset, because a reset drops it, and is restored
  // afterwards. A parameter row is clamped to the new count, so row 5 becomes row 3 when three
  // rows remain. Block rows past the new end are dropped.
  if (m_detached) return;
  const TDatasetSPC& ds = Dataset();
  if (!m_name->hasFocus()) m_name->setText(Q(ds.processName));
  if (!m_comment->hasFocus()) m_comment->setText(Q(ds.comment));
  for (Page& page : m_pages) {
    const int paramRow = CurrentParameterRow(page.kind);
    const std::vector<int> blockRows = SelectedBlockRows(page.kind);
    // A model reset lays the header out anew: those widths are not the user's.
    for (QTableView* view : {page.params, page.blocks}) FreezeColumnWidths(*view, true);
    page.paramModel->Reset();
    page.blockModel->Reset();
    for (QTableView* view : {page.params, page.blocks}) FreezeColumnWidths(*view, false);
    const bool var = page.kind == DataKind::Var;
    ApplyColumnWidths(*page.params, var ? TableWidths::DatasetVarParameters : TableWidths::DatasetAttrParameters);
    ApplyColumnWidths(*page.blocks, var ? TableWidths::DatasetVarBlocks : TableWidths::DatasetAttrBlocks);
    // The captions name the lists for the keyboard: Alt+П, Alt+Б.
    page.paramCaption->setText(QStringLiteral("&") + Q(m_logic.ParameterCaption(page.kind)));
    page.blockCaption->setText(QStringLiteral("&") + Q(m_logic.BlockCaption(page.kind)));
    if (paramRow > 0) SelectParameterRow(page.kind, std::min(paramRow, m_logic.ParameterRows(page.kind)));
    for (const int row : blockRows) {
      if (row <= m_logic.BlockRows(page.kind)) {
        page.blocks->selectionModel()->select(page.blockModel->index(row - 1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
    }
  }
  // Picture, filter buttons and status are redrawn last, after both pages are filled.
  ShowPicture();
  ShowFilterCommands();
  RefreshState();
}

void TfrmDatasetSPC::RefreshState() {
  // Updates only the header type, the status bar and the command states, not the lists, so it is
  // cheap enough after every edit.
  if (m_detached) return;
  const TDatasetSPC& ds = Dataset();
  m_type->setText(Q(DatasetTypeText(ds)));
  QPalette palette = m_type->palette();
  // Example datasets get ExampleColour; any other dataset uses the window's normal text colour, so
  // the colour is reset when a dataset stops being an example.
  palette.setColor(QPalette::WindowText, ds.IsExample() ? ExampleColour() : this->palette().color(QPalette::WindowText));
  m_type->setPalette(palette);
  m_stateMarks->setText(Q(m_logic.StateMarks()));
  m_stateMarks->setToolTip(Q(m_logic.StateHint()));
  m_nameLabel->setText(Q(m_logic.DisplayName()));
  m_lastAction->setText(Q(m_logic.LastAction()));
  ShowCommands();
}

void TfrmDatasetSPC::ShowCommands() {
  // Both pages are updated, not just the visible one, from the logic's Enabling for each kind. Up
  // and Down share one flag.
  if (m_detached) return;
  for (Page& page : m_pages) {
    const DatasetWindowLogic::Commands c = m_logic.Enabling(page.kind);
    page.addParam->setEnabled(c.addParameter);
    page.deleteParam->setEnabled(c.deleteParameter);
    page.paramUp->setEnabled(c.moveParameter);
    page.paramDown->setEnabled(c.moveParameter);
    page.addBlock->setEnabled(c.addBlock);
    page.deleteBlocks->setEnabled(c.deleteBlocks);
    page.selectAll->setEnabled(c.selectAllBlocks);
    // The switch is checkable, so a click toggles it on its own; this sets it back to the
    // dataset's real flag after every state change.
    page.editSwitch->setChecked(Dataset().blockEditingAllowed);
    page.editSwitch->setToolTip(Q(m_logic.BlockEditingCommandText()) + QStringLiteral(" (Ctrl+E)"));
  }
}

// Shows the stored picture bytes, scaled to fit 100×100 with the aspect ratio kept. Empty or
// undecodable data shows the placeholder text with its own mnemonic instead.
void TfrmDatasetSPC::ShowPicture() {
  const ProcessPicture& picture = Dataset().picture;
  QPixmap pixmap;
  if (!picture.data.empty() &&
      pixmap.loadFromData(reinterpret_cast<const uchar*>(picture.data.data()), static_cast<uint>(picture.data.size()))) {
    m_picture->setText(QString());
    m_picture->setIcon(QIcon(pixmap.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  } else {
    m_picture->setIcon(QIcon());
    m_picture->setText(QStringLiteral("Рисунок\nпро&цесса"));
  }
}

// Uses the filter state of each page's kind, so both buttons stay current.
void TfrmDatasetSPC::ShowFilterCommands() {
  for (Page& page : m_pages) {
    const FilterCommandState state = FilterCommand(Dataset(), page.kind);
    QString text = Q(state.text);
    // The '&' goes after the first '('. "Filter (values)" becomes "Filter (&values)", and a text
    // without '(' gets it at index 0, before the first character, since indexOf returns -1.
    text.insert(text.indexOf(QLatin1Char('(')) + 1, QLatin1Char('&'));  // the mnemonic on the kind's word
    page.filter->setText(text);
    page.filter->setChecked(state.pressed);
    page.filter->setToolTip(Q(state.hint));
  }
}

// The status and commands are updated before the signal, so listeners that read the window see the
// new state.
void TfrmDatasetSPC::Changed() {
  RefreshState();
  Q_EMIT DatasetChanged();
}

// Commits both edits even when editingFinished has not fired yet. The pending-edit registry, Save
// and OpenReportKinds call this before they use the dataset. Both edits are taken, and the state
// is redrawn only if either changed.
void TfrmDatasetSPC::TakeFields() {
  if (m_detached) return;
  const bool name = m_logic.TakeName(m_name->text().toStdString());
  const bool comment = m_logic.TakeComment(m_comment->text().toStdString());
  if (name || comment) RefreshState();
}

// Pending field text is committed before saving. Without a save callback nothing is saved and
// false is returned. The logic is told only about a successful save, but Changed runs either way
// so the status bar shows the outcome.
bool TfrmDatasetSPC::Save() {
  if (m_detached) return false;
  TakeFields();
  if (!m_context.saveDataset) return false;
  const bool saved = m_context.saveDataset();
  if (saved) m_logic.Saved();
  Changed();
  return saved;
}

// --- selection ---

DataKind TfrmDatasetSPC::CurrentKind() const { return m_tabs->currentIndex() == 1 ? DataKind::Attr : DataKind::Var; }

// Index 1 is the Attr page and any other kind shows the Var page, matching the order the tabs were
// added in.
void TfrmDatasetSPC::ShowKind(DataKind kind) { m_tabs->setCurrentIndex(kind == DataKind::Attr ? 1 : 0); }

QTableView* TfrmDatasetSPC::ParameterView(DataKind kind) const { return PageOf(kind).params; }
QTableView* TfrmDatasetSPC::BlockView(DataKind kind) const { return PageOf(kind).blocks; }
QPushButton* TfrmDatasetSPC::FilterButton(DataKind kind) const { return PageOf(kind).filter; }

// Uses the selected row first and falls back to the current index; the list allows one selection,
// so front() is that row. The result is 1-based, or 0 for none.
int TfrmDatasetSPC::CurrentParameterRow(DataKind kind) const {
  const QModelIndexList rows = PageOf(kind).params->selectionModel()->selectedRows();
  if (!rows.isEmpty()) return rows.front().row() + 1;
  const QModelIndex current = PageOf(kind).params->currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

// Maps the current row through the dataset's order list to a parameter position; with order {3, 1,
// 2}, row 2 gives position 1. No row, or a row past the list, gives 0.
int TfrmDatasetSPC::CurrentParameterPosition(DataKind kind) const {
  const int row = CurrentParameterRow(kind);
  const std::vector<int>& order = m_logic.Dataset().OrderList(kind);
  return row >= 1 && row <= static_cast<int>(order.size()) ? order[static_cast<std::size_t>(row - 1)] : 0;
}

// selectedRows follows the order of selection, so the rows are sorted; callers use front() as the
// lowest selected row.
std::vector<int> TfrmDatasetSPC::SelectedBlockRows(DataKind kind) const {
  std::vector<int> rows;
  for (const QModelIndex& index : PageOf(kind).blocks->selectionModel()->selectedRows()) rows.push_back(index.row() + 1);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Rows outside 1..rowCount, including 0 from an empty list, are ignored.
void TfrmDatasetSPC::SelectParameterRow(DataKind kind, int row) {
  QTableView* view = PageOf(kind).params;
  if (row < 1 || row > view->model()->rowCount()) return;
  view->selectRow(row - 1);
  view->setCurrentIndex(view->model()->index(row - 1, 0));
}

// The earlier multi-selection is cleared so exactly one block is left selected.
void TfrmDatasetSPC::SelectBlockRow(DataKind kind, int row) {
  QTableView* view = PageOf(kind).blocks;
  if (row < 1 || row > view->model()->rowCount()) return;
  view->clearSelection();
  view->selectRow(row - 1);
  view->setCurrentIndex(view->model()->index(row - 1, 0));
}

// --- parameter commands ---

void TfrmDatasetSPC::mnuEditAddPrmClick() {
  // Position 0 asks the parameter editor for a new parameter of the current tab's kind. A false
  // return from the editor leaves the window untouched; otherwise the last row is selected after
  // the refresh.
  const DataKind kind = CurrentKind();
  if (!m_logic.MayAddParameter()) return;
  if (!m_options.editParameter(this, Dataset(), kind, 0, m_context)) return;
  Refresh();
  SelectParameterRow(kind, m_logic.ParameterRows(kind));
  Changed();
}

// A row past the list gives position 0, which the editor treats as a new parameter. Reselection is
// by position through ParameterRowOf, because the row of an edited parameter can change; after a
// new parameter the last row is selected.
void TfrmDatasetSPC::stgParamsDblClick(int row) {
  const DataKind kind = CurrentKind();
  if (row < 1) return;
  const int position = m_logic.ParameterAt(kind, row);  // 0: a new parameter
  if (!m_logic.MayEditParameter()) return;
  if (!m_options.editParameter(this, Dataset(), kind, position, m_context)) return;
  Refresh();
  SelectParameterRow(kind, position ? m_logic.ParameterRowOf(position) : m_logic.ParameterRows(kind));
  Changed();
}

// After a deletion the same row number is selected, clamped to the new count: deleting row 4 of 4
// selects row 3. Deleting the only parameter gives 0, which SelectParameterRow ignores.
void TfrmDatasetSPC::mnuEditDelPrmClick() {
  const DataKind kind = CurrentKind();
  const int row = CurrentParameterRow(kind);
  if (row < 1 || !m_logic.DeleteParameter(kind, row)) return;
  Refresh();
  SelectParameterRow(kind, std::min(row, m_logic.ParameterRows(kind)));
  Changed();
}

// The logic returns the parameter's new row, or 0 when nothing moved, in which case the window is
// not refreshed.
void TfrmDatasetSPC::MoveParameter(int direction) {
  const DataKind kind = CurrentKind();
  const int row = CurrentParameterRow(kind);
  if (row < 1) return;
  const int moved = m_logic.MoveParameter(kind, row, direction);
  if (moved == 0) return;
  Refresh();
  SelectParameterRow(kind, moved);
  Changed();
}

void TfrmDatasetSPC::tbtNumPrmUpClick() { MoveParameter(-1); }
void TfrmDatasetSPC::tbtNumPrmDownClick() { MoveParameter(+1); }

// --- block commands ---

void TfrmDatasetSPC::mnuEditAddBlkClick() {
  // Needs both the Enabling flag and MayAddBlock. The editor reports the new block's position in
  // created, and the block lists are rebuilt before any row is looked up. While block editing is
  // allowed, the new block opens at once. Without a position the last row is selected.
  const DataKind kind = CurrentKind();
  if (!m_logic.Enabling(kind).addBlock || !m_logic.MayAddBlock()) return;
  int created = 0;
  if (!m_options.editBlock(this, Dataset(), kind, 0, m_context, &created)) return;
  Dataset().RebuildBlockLists();
  if (created > 0 && Dataset().blockEditingAllowed) m_options.openBlock(this, Dataset(), created, m_context);
  Refresh();
  SelectBlockRow(kind, created > 0 ? m_logic.BlockRowOf(created) : m_logic.BlockRows(kind));
  Changed();
}

void TfrmDatasetSPC::OpenBlock(DataKind kind, int row) {
  // Position 0 means the row holds no block. On an empty Var list this starts adding a block
  // instead; on the Attr page it does nothing.
  const int position = m_logic.BlockAt(kind, row);
  if (position == 0) {
    if (kind == DataKind::Var && m_logic.BlockRows(kind) == 0) mnuEditAddBlkClick();
    return;
  }
  if (!m_logic.MayOpenBlock(position)) return;
  m_options.openBlock(this, Dataset(), position, m_context);
  // The block is reselected by position after the refresh, since its row may change while it was
  // open.
  Refresh();
  SelectBlockRow(kind, m_logic.BlockRowOf(position));
  Changed();
}

// The row is read as belonging to the current tab's block list.
void TfrmDatasetSPC::stgNumBlocksDblClick(int row) { OpenBlock(CurrentKind(), row); }

void TfrmDatasetSPC::mnuEditDelBlkClick() {
  const DataKind kind = CurrentKind();
  // Nothing happens without a selected block. When the logic deletes none, only the state is
  // redrawn so its last action shows.
  const std::vector<int> rows = SelectedBlockRows(kind);
  if (rows.empty()) return;
  if (m_logic.DeleteBlocks(kind, rows) == 0) {
    RefreshState();
    return;
  }
  // Clearing before Refresh stops Refresh from saving and restoring rows that now belong to other
  // blocks. The lowest deleted row is then selected, clamped: deleting rows 2 and 5 of 6 leaves 4
  // rows and selects row 2.
  PageOf(kind).blocks->clearSelection();
  Refresh();
  SelectBlockRow(kind, std::min(rows.front(), m_logic.BlockRows(kind)));
  Changed();
}

void TfrmDatasetSPC::tbtNumBlkSelectAllClick() {
  // Focus goes to the list first, so the selection shows as active and later keys such as Delete
  // reach that list.
  QTableView* view = PageOf(CurrentKind()).blocks;
  view->setFocus();
  view->selectAll();
}

void TfrmDatasetSPC::tbtNumBlkEditAvlClick() {
  // Changed redraws the switch on both pages through ShowCommands.
  m_logic.ToggleBlockEditing();
  Changed();
}

// --- analysis ---

namespace {

// The samples the logic takes without asking, else the choice of the dialog.
std::optional<SampleSelection> ChooseSelection(const DatasetWindowLogic& logic, DataKind kind,
                                               const std::vector<int>& blocks, QWidget* parent) {
  // On a dialog the first chosen block, or 0 when none is chosen, is passed to it as a starting
  // point.
  if (auto direct = logic.SelectionWithoutChoice(kind, blocks)) return direct;
  return SampleRangeDialog::Choose(logic.Dataset(), kind, blocks.empty() ? 0 : blocks.front(), parent);
}

}  // namespace

void TfrmDatasetSPC::OpenChart(ChartKind upper, std::optional<ChartKind> lower, bool blockDefault) {
  // The data kind follows the chart kind, so a chart key from either page reads that page's
  // blocks. A cancelled dialog or an empty block selection stops the launch.
  const DataKind kind = IsAttributeChart(upper) ? DataKind::Attr : DataKind::Var;
  if (!m_logic.AnalysisAvailable(kind)) return;
  const std::vector<int> blocks = m_logic.ChartBlocks(kind, SelectedBlockRows(kind));
  const auto selection = ChooseSelection(m_logic, kind, blocks, this);
  if (!selection || selection->blocks.empty()) return;
  // The block-default choice replaces the chart kinds with the default chart of the first selected
  // block.
  if (blockDefault) {
    const ChartLaunchChoice choice = DefaultChartOfBlock(*Dataset().Block(selection->blocks.front()));
    upper = choice.upper;
    lower = choice.lower;
  }
  const auto parameters =
      ParameterChoiceDialog::Choose(Dataset(), upper, lower, {}, this, {}, CurrentParameterPosition(kind));
  if (!parameters) return;
  ChartWindow::Open(Dataset(), *selection, upper, lower, *parameters, window());
}

void TfrmDatasetSPC::mnuAnalHistoClick() {
  // Unlike charts and correlations, an empty block selection does not stop the histogram. The
  // parameter dialog is asked as for a mean chart.
  if (!m_logic.AnalysisAvailable(DataKind::Var)) return;
  const auto selection =
      ChooseSelection(m_logic, DataKind::Var, m_logic.SelectedBlocks(DataKind::Var, SelectedBlockRows(DataKind::Var)), this);
  if (!selection) return;
  const auto parameters = ParameterChoiceDialog::Choose(Dataset(), ChartKind::Mean, std::nullopt, {}, this,
                                                         "Отметьте параметры, по которым будут построены гистограммы",
                                                         CurrentParameterPosition(DataKind::Var));
  if (!parameters) return;
  HistogramWindow::Open(Dataset(), *selection, *parameters, window());
}

void TfrmDatasetSPC::OpenType1Study() {
  if (!m_logic.AnalysisAvailable(DataKind::Var)) return;
  const std::vector<int> blocks = m_logic.SelectedBlocks(DataKind::Var, SelectedBlockRows(DataKind::Var));
  // The study gets the first selected block, or 0 when none is selected.
  Type1Window::Open(Dataset(), blocks.empty() ? 0 : blocks.front(), this);
}

void TfrmDatasetSPC::OpenReport(DataKind kind) {
  const std::vector<int> blocks = m_logic.SelectedBlocks(kind, SelectedBlockRows(kind));
  // The report may change the dataset, and the callback it is given reports that through Changed.
  RunDatasetReport(Dataset(), kind, blocks.empty() ? 0 : blocks.front(), this, [this] { Changed(); });
}

void TfrmDatasetSPC::tbtCorrMxClick() { OpenCorrelation(CorrelationMode::Means); }
void TfrmDatasetSPC::tbtCorrMxIndClick() { OpenCorrelation(CorrelationMode::Values); }

void TfrmDatasetSPC::OpenCorrelation(CorrelationMode mode) {
  // Values mode correlates individual values, Means mode the means of the selected blocks; either
  // needs at least one block.
  if (!m_logic.AnalysisAvailable(DataKind::Var)) return;
  const auto selection =
      ChooseSelection(m_logic, DataKind::Var, m_logic.SelectedBlocks(DataKind::Var, SelectedBlockRows(DataKind::Var)), this);
  if (!selection || selection->blocks.empty()) return;
  CorrelationWindow* window = CorrelationWindow::Open(Dataset(), *selection, mode, this->window());
  // Its settings live in the dataset: storing them is a change of the dataset.
  if (window) connect(window, &CorrelationWindow::DatasetChanged, this, [this] { Changed(); });
}

bool TfrmDatasetSPC::EditFilter(DataKind kind) {
  // The filter dialog runs modally; on cancel nothing else changes and false is returned.
  FilterWindow filterWindow(Dataset(), kind, m_options.filterNames, m_options.filterValues, this);
  if (filterWindow.exec() != QDialog::Accepted) return false;
  ShowFilterCommands();
  // The open charts and histograms of this dataset count other points now.
  for (ChartWindow* chart : window()->findChildren<ChartWindow*>()) {
    // Windows are matched by the dataset's address, and only among children of this window's top
    // level. A chart is redrawn only when its rebuild reports a difference; histograms are always
    // recomputed.
    if (&chart->Logic().Dataset() == &Dataset() && chart->Logic().Rebuild()) chart->Refresh();
  }
  for (HistogramWindow* histogram : window()->findChildren<HistogramWindow*>()) {
    if (&histogram->Logic().Dataset() == &Dataset()) {
      histogram->Logic().Recompute();
      histogram->Refresh();
    }
  }
  // The filter changes the shown rows and state; DerivedDataChanged tells listeners that results
  // built from the data are affected too.
  Refresh();
  Changed();
  Q_EMIT DerivedDataChanged();
  return true;
}

// --- picture and properties ---

void TfrmDatasetSPC::imgPictureClick() {
  // The image is decoded first, to reject files that are not images and to get their size. The raw
  // file bytes are then read and handed to the logic, which checks and stores them. Any failure is
  // reported through PictureFailed and leaves the picture as it was.
  platform::FileDialogRequest request;
  request.title = "Выбор рисунка для набора данных";
  request.filter = "Рисунки (*.bmp *.jpg *.jpeg *.png *.gif);;Все файлы (*)";
  const std::optional<std::string> file = platform::Current<platform::IFileDialogs>().ChooseOpen(request);
  if (!file) return;
  const QString path = Q(*file);
  QImageReader reader(path);
  const QImage image = reader.read();
  if (image.isNull()) {
    m_logic.PictureFailed(reader.errorString().toStdString());
    return;
  }
  QFile source(path);
  if (!source.open(QIODevice::ReadOnly)) {
    m_logic.PictureFailed(source.errorString().toStdString());
    return;
  }
  // One byte beyond what the data file can hold is enough to know the file is too big.
  const QByteArray bytes = source.read(static_cast<qint64>(DatasetWindowLogic::kMaxPictureBytes) + 1);
  // A false return from TakePicture leaves the shown picture and the change state alone.
  if (!m_logic.TakePicture(*file, bytes.toStdString(), image.width(), image.height())) return;
  ShowPicture();
  Changed();
}

void TfrmDatasetSPC::OpenReportKinds() {
  // The fields are taken first so the dialog sees the name as typed, through DatasetDisplayName.
  if (m_detached) return;
  TakeFields();
  if (ReportListsDialog::Edit(Dataset(), CurrentKind(), DatasetDisplayName(Dataset()), m_context.slot, this)) Changed();
}

void TfrmDatasetSPC::OpenProperties() {
  // Only when the dialog reports a change are the lists refreshed and the change signalled.
  if (DatasetPropertiesWindow::Edit(Dataset(), m_options.debugMode, m_context.config, this)) {
    Refresh();
    Changed();
  }
}

}  // namespace mv::ui
