/*
 * Implements the chart window, which owns a ChartWindowLogic and shows it in a ChartView above a
 * table of parameters, with one toolbar of chart kinds and one of commands. Each command changes
 * the logic. Many then write the affected options back to ChartSettings, TimeWeightedSettings or
 * PrintSettings, so the choice outlives the window. They finish with Refresh, which re-reads check
 * marks, enabled states, the parameter table and the view from the logic. Printing, previews,
 * saved and copied pictures and the picture window all paint through ChartView::Paint with the
 * same logic. The standard form adds a table of samples under the charts, drawn by
 * DrawSampleTable. Open builds and checks the logic before any window exists, so the constructor
 * always receives a built logic.
 */
#include "ui/chart_window.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QAbstractTableModel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "analysis/chart_kinds.h"
#include "app/histogram_window_logic.h"
#include "core/date_time.h"
#include "core/file_routines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/services.h"
#include "render/picture.h"
#include "ui/analysis_settings.h"
#include "ui/print_setup.h"
#include "ui/chart_options_dialog.h"
#include "ui/time_weighted_options_dialog.h"
#include "ui/chart_view.h"
#include "ui/criteria_dialog.h"
#include "ui/parameter_choice_dialog.h"
#include "ui/text_window.h"
#include "ui/ui_text.h"
#include "ui/window_commands.h"
#include "ui/window_teardown.h"
#include "ui/window_memory.h"

namespace mv::ui {
namespace {

// Fixed pixel size of every saved, copied or separately shown picture, whatever the window's own
// size.
constexpr QSize kPictureSize(1600, 1000);

// The entries of the standard form's table that fit the page's width.
void DrawSampleTable(QPainter& p, const QRect& area, const ChartWindowLogic& logic) {
  // Nothing is drawn without an upper chart. A lower chart adds a fourth row below the upper
  // chart's values.
  const TChart* upper = logic.Chart(1);
  if (!upper) return;
  const TChart* lower = logic.Chart(2);
  // Must stay equal to the row height PrintExpanded reserves: it sets aside 4 * (font height + 6)
  // + 8 for this table.
  const int rowHeight = p.fontMetrics().height() + 6;
  const int labelWidth = 90;
  // Wide enough for a value such as "00000.000" in the current font, and never narrower than 40.
  const int cellWidth = std::max(40, p.fontMetrics().horizontalAdvance(QStringLiteral("00000.000")));
  // For example, a 1000-pixel area with 80-pixel cells leaves (1000 - 90) / 80 = 11 columns. A
  // very narrow page still gets one column.
  const int columns = std::max(1, (area.width() - labelWidth) / cellWidth);
  // Only the first samples that fit are shown. With 25 points and 11 columns, samples 1 to 11 are
  // drawn and the rest are left out.
  const auto count = static_cast<int>(std::min<std::uint32_t>(upper->data.Count(), static_cast<std::uint32_t>(columns)));
  // Rows are the sample number, the date, the upper chart's code and the lower chart's code. The
  // fourth label is empty without a lower chart, and rowCount then stops at three rows.
  const QString rows[] = {QStringLiteral("Выборка"), QStringLiteral("Дата"), ToQ(upper->code),
                          lower ? ToQ(lower->code) : QString()};
  const int rowCount = lower ? 4 : 3;
  p.setPen(Qt::black);
  for (int r = 0; r < rowCount; ++r) {
    const int y = area.top() + r * rowHeight;
    p.drawRect(QRect(area.left(), y, labelWidth, rowHeight));
    p.drawText(QRect(area.left() + 4, y, labelWidth - 8, rowHeight), Qt::AlignVCenter, rows[r]);
    for (int c = 0; c < count; ++c) {
      // The set's flags and values are addressed by 1-based sample index, while points is 0-based,
      // hence the +1 here and the -1 below.
      const auto index = static_cast<std::uint32_t>(c + 1);
      const TChartPoint& point = upper->data.points[index - 1];
      QString text;
      if (r == 0) text = QString::number(point.sample);
      // A zero or negative date leaves the cell empty. Otherwise the first five characters of the
      // date text are shown.
      if (r == 1 && point.date > 0) text = ToQ(DateText(point.date)).left(5);
      // Rows 2 and 3 read values from the upper and lower chart. Rows 0 and 1 get no chart, so the
      // value test below is skipped for them.
      const TChart* chart = r == 2 ? upper : r == 3 ? lower : nullptr;
      // A value is shown only when the chart has a current set, the sample is flagged present, and
      // the index is not before the set's first index. Otherwise the cell stays empty but is still
      // framed.
      if (chart && chart->Current() && chart->Current()->set.HasFlag(index, dsp_flag::kPresent) &&
          index >= chart->Current()->set.FirstIndex()) {
        text = ToQ(FormatFixed(chart->Current()->set.Value(index), chart->decimals));
      }
      const QRect cell(area.left() + labelWidth + c * cellWidth, y, cellWidth, rowHeight);
      p.drawRect(cell);
      p.drawText(cell, Qt::AlignCenter, text);
    }
  }
}

}  // namespace

// The logic's parameter table as a model: the current parameter's row in bold.
class ParameterTableModel final : public QAbstractTableModel {
 public:
  // Only a reference is kept, so the logic must outlive the model. Every call reads the logic's
  // table as it is at that moment.
  explicit ParameterTableModel(const ChartWindowLogic& logic, QObject* parent) : QAbstractTableModel(parent), m_logic(logic) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: children of any valid index have no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(m_logic.ParameterTable().rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_logic.ParameterTable().columns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const ParamTable& table = m_logic.ParameterTable();
    // An index outside the table's present size, for example one asked for while the table is
    // being renewed, gives an empty variant instead of reading past the vectors.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= table.rows.size() ||
        static_cast<std::size_t>(index.column()) >= table.columns.size()) {
      return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole) return ToQ(table.rows[row][static_cast<std::size_t>(index.column())]);
    // Rows follow the logic's parameter order, so row n is parameter n. Only the current one is
    // bold.
    if (role == Qt::FontRole && row == m_logic.Current()) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    if (role == Qt::TextAlignmentRole) {
      // Names, units, tolerances and scales read from the left; figures are centred.
      const int number = table.columns[static_cast<std::size_t>(index.column())].number;
      const bool text = number >= 2 && number <= 5;
      return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignHCenter));
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    const ParamTable& table = m_logic.ParameterTable();
    // Only column headers have text; the vertical header is hidden by the window.
    if (orientation != Qt::Horizontal || section < 0 || static_cast<std::size_t>(section) >= table.columns.size()) {
      return {};
    }
    const ParamTable::Column& column = table.columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return ToQ(column.caption);
    if (role == Qt::ToolTipRole) {
      // The tooltip is the catalogue's long name for the column number. A number the catalogue
      // does not know gets no tooltip.
      if (const TColPrototype* p = TColPrototypeSet::ParameterTable().Find(column.number)) {
        return QString::fromUtf8(p->longName.data(), static_cast<qsizetype>(p->longName.size()));
      }
    }
    return {};
  }
  // The logic renewed its table.
  void Renew() {
    // The data already lives in the logic, so an empty reset is enough. Views then re-ask for the
    // row count, column count, headers and every cell in one pass.
    beginResetModel();
    endResetModel();
  }

 private:
  const ChartWindowLogic& m_logic;
};

ChartWindow::ChartWindow(std::unique_ptr<ChartWindowLogic> logic, QWidget* parent)
    : QMainWindow(parent), m_logic(std::move(logic)) {
  setObjectName("frmChart");
  // Closing destroys the window and, through the unique_ptr, the logic with it.
  setAttribute(Qt::WA_DeleteOnClose);
  // Created without a parent; the splitter added below takes it over.
  m_view = new ChartView(*m_logic);
  m_tableModel = new ParameterTableModel(*m_logic, this);
  m_table = new QTableView;
  m_table->setObjectName("parameters");
  m_table->setModel(m_tableModel);
  m_table->verticalHeader()->hide();
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  // A right click on the header opens the column menu. The position is passed in header
  // coordinates, which ChooseTableColumns maps to the screen.
  m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_table->horizontalHeader(), &QWidget::customContextMenuRequested, this, &ChartWindow::ChooseTableColumns);
  // A click or the arrow keys make a row current. The table is renewed only after the view has
  // finished with the event that moved its current row.
  connect(
      m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
      [this](const QModelIndex& index) {
        // An invalid index arrives when the selection is cleared, for example during a model
        // reset.
        if (!index.isValid()) return;
        const auto row = static_cast<std::size_t>(index.row());
        // FillParameterTable reselects the logic's current row after each refresh. That queued
        // signal then equals Current() and stops here, so a refresh cannot trigger another
        // refresh.
        if (row == m_logic->Current() || row >= m_logic->Parameters().size()) return;
        m_logic->SetCurrent(row);
        Refresh();
      },
      Qt::QueuedConnection);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(m_view);
  split->addWidget(m_table);
  // Roughly five sixths of the height goes to the charts and one sixth to the table.
  split->setStretchFactor(0, 5);
  split->setStretchFactor(1, 1);
  // Neither pane can be dragged down to nothing.
  split->setChildrenCollapsible(false);
  setCentralWidget(split);
  m_status = new QLabel;
  m_status->setObjectName("mouseText");
  statusBar()->addWidget(m_status, 1);
  connect(m_view, &ChartView::StatusText, m_status, &QLabel::setText);
  // Moving the chosen point keeps an open point-information window in step. It also refreshes,
  // because the point-information and activation commands depend on the chosen point.
  connect(m_view, &ChartView::ChosenChanged, this, [this] {
    if (m_information && m_information->isVisible()) m_information->SetText(m_logic->ChosenPointInformation());
    Refresh();
  });
  connect(m_view, &ChartView::InformationAsked, this, &ChartWindow::ShowPointInformation);
  BuildCommands();
  // Escape closes the window like the close command.
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  ResizeWithinScreen(*this, QSize(1100, 760));
  // Synchronises the check marks, enabled states and table with the logic before the window is
  // first shown.
  Refresh();
  m_view->setFocus();
}

// Base-class destructors, which delete the Qt children, run only after m_logic has been destroyed,
// while the view and table model keep references to it. This body runs while the logic still
// exists.
ChartWindow::~ChartWindow() { DeleteChildrenFirst(*this); }

ChartWindow* ChartWindow::Open(TDatasetSPC& dataset, const SampleSelection& selection, ChartKind upper,
                               std::optional<ChartKind> lower, const std::vector<int>& parameters, QWidget* parent) {
  // The logic starts from the run's saved chart settings, then gets the saved EWMA/CUSUM options
  // and level unit. All of this happens before any check, so a refused window costs no widgets.
  auto logic = std::make_unique<ChartWindowLogic>(dataset, selection, upper, lower, parameters, ChartSettings());
  logic->SetTimeWeightedOptions(TimeWeightedSettings(), false);
  logic->SetLevelUnit(LevelUnitSetting());
  // A selection with no displayable parameter is refused with a message, and no window opens.
  if (logic->Parameters().empty()) {
    ShowError(kNoDisplayableParameters);
    return nullptr;
  }
  // A failed build also leaves no window. The caller gets nullptr in both cases.
  if (!logic->Rebuild()) return nullptr;
  auto* window = new ChartWindow(std::move(logic), parent);
  // Makes the window top-level even when a parent is given. The parent still owns it and closes it
  // on destruction.
  window->setWindowFlag(Qt::Window, true);
  window->show();
  return window;
}

QAction* ChartWindow::AddCommand(const char* name, const QString& text, const QKeySequence& key,
                                 void (ChartWindow::*slot)()) {
  // The action is registered on the window under its name, so Command(name) can find it later. It
  // is created with its shortcut active.
  QAction* action = AddWindowCommand(*this, name, text, key, true);
  // A null slot leaves the action unconnected, for a caller that connects it itself, as "close"
  // does.
  if (slot) connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
  return action;
}

QAction* ChartWindow::Command(const char* name) const { return WindowCommand(*this, name); }

void ChartWindow::BuildCommands() {
  auto* kinds = addToolBar(QStringLiteral("Виды карт"));
  kinds->setObjectName("kinds");
  // A QActionGroup is exclusive by default, so only one upper kind or time-weighted chart is
  // checked at a time.
  m_upperKinds = new QActionGroup(this);
  int key = 0;
  for (const ChartKind kind : UpperKindsOf(m_logic->Type())) {
    auto* action = new QAction(ToQ(ChartKindCode(kind)), this);
    action->setObjectName(QStringLiteral("upper") + ToQ(ChartKindCode(kind)));
    action->setCheckable(true);
    action->setToolTip(ToQ(ChartKindTitle(kind, Lang::Ru)));
    // Shortcuts follow the order UpperKindsOf returns: the first kind is Ctrl+1, the second
    // Ctrl+2, and so on.
    action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + key++)));
    m_upperKinds->addAction(action);
    kinds->addAction(action);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, kind] {
      m_logic->SetUpper(kind);
      // A kind change can alter the window options, which are copied to the run's settings so
      // later chart windows open the same way.
      ChartSettings().windows = m_logic->Options().windows;
      Refresh();
    });
    // Kept so that Refresh can set the check marks from the logic rather than from the last click.
    m_upperActions.emplace_back(action, kind);
  }
  // The time-weighted charts over the window's X̄ or x chart, in the same group as the kinds.
  if (m_logic->TimeWeightedOffered()) {
    for (const TimeWeightedKind kind : {TimeWeightedKind::Ewma, TimeWeightedKind::Cusum}) {
      const QString code = ToQ(TimeWeightedCode(kind));
      auto* action = new QAction(code, this);
      action->setObjectName(QStringLiteral("weighted") + code);
      action->setCheckable(true);
      action->setToolTip(ToQ(TimeWeightedTitle(kind, Lang::Ru)));
      action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | (kind == TimeWeightedKind::Ewma ? Qt::Key_E : Qt::Key_C)));
      // Sharing the upper group means that checking EWMA or CUSUM unchecks the upper kind, and the
      // reverse.
      m_upperKinds->addAction(action);
      kinds->addAction(action);
      addAction(action);
      connect(action, &QAction::triggered, this, [this, kind] {
        m_logic->SetTimeWeighted(kind);
        Refresh();
      });
      m_weightedActions.emplace_back(action, kind);
    }
  }
  kinds->addSeparator();
  m_lowerKinds = new QActionGroup(this);
  key = 0;
  std::vector<std::optional<ChartKind>> lowers;
  // Subgroup windows offer "none" (Ctrl+Shift+0) and four lower kinds (Ctrl+Shift+1 to 4).
  // Individuals windows offer only the moving range on Ctrl+Shift+0. Other window types get no
  // lower buttons.
  if (m_logic->Type() == ChartWindowType::Subgroup) {
    lowers = {std::nullopt, ChartKind::Mean, ChartKind::Median, ChartKind::Range, ChartKind::StdDev};
  } else if (m_logic->Type() == ChartWindowType::Individuals) {
    lowers = {ChartKind::MovingRange};
    m_lowerKinds->setExclusive(false);  // the MR button toggles
  }
  for (const std::optional<ChartKind>& lower : lowers) {
    const QString code = lower ? ToQ(ChartKindCode(*lower)) : QStringLiteral("—");
    auto* action = new QAction(code, this);
    action->setObjectName(QStringLiteral("lower") + (lower ? code : QStringLiteral("None")));
    action->setCheckable(true);
    action->setToolTip(lower ? QStringLiteral("Нижняя карта: ") + ToQ(ChartKindTitle(*lower, Lang::Ru))
                             : QStringLiteral("Без нижней карты"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_0 + key++)));
    m_lowerKinds->addAction(action);
    kinds->addAction(action);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, lower] {
      // In an individuals window the button ignores its own kind and switches the moving-range
      // chart on or off.
      if (m_logic->Type() == ChartWindowType::Individuals) {
        m_logic->ToggleMovingRange();
      } else {
        m_logic->SetLower(lower);
      }
      ChartSettings().windows = m_logic->Options().windows;
      Refresh();
    });
    // Refresh later checks each of these against the logic's lower kind, where std::nullopt is the
    // "none" button.
    m_lowerActions.emplace_back(action, lower);
  }

  auto* tools = addToolBar(QStringLiteral("Команды"));
  tools->setObjectName("commands");
  tools->addAction(AddCommand("options", QStringLiteral("Параметры карт..."), QKeySequence(Qt::Key_F6),
                              &ChartWindow::EditOptions));
  if (m_logic->TimeWeightedOffered()) {
    tools->addAction(AddCommand("weightedOptions", QStringLiteral("Параметры EWMA и CUSUM..."),
                                QKeySequence(Qt::CTRL | Qt::Key_F6), &ChartWindow::EditTimeWeightedOptions));
  }
  tools->addAction(AddCommand("criteria", QStringLiteral("Критерии..."), QKeySequence(Qt::CTRL | Qt::Key_K),
                              &ChartWindow::EditCriteria));
  tools->addSeparator();
  tools->addAction(AddCommand("addParameters", QStringLiteral("Добавить параметры..."), QKeySequence(Qt::Key_Insert),
                              &ChartWindow::AddParameters));
  tools->addAction(AddCommand("removeParameter", QStringLiteral("Убрать параметр"),
                              QKeySequence(Qt::CTRL | Qt::Key_Delete), &ChartWindow::RemoveParameter));
  tools->addSeparator();
  tools->addAction(AddCommand("calculations", ToQ(kCalculationsTitle), QKeySequence(Qt::Key_F9),
                              &ChartWindow::ShowCalculations));
  tools->addAction(AddCommand("pointInformation", ToQ(kPointInformationTitle), QKeySequence(Qt::CTRL | Qt::Key_I),
                              &ChartWindow::ShowPointInformation));
  tools->addAction(AddCommand("activation", QStringLiteral("Деактивировать выборку"), QKeySequence(Qt::CTRL | Qt::Key_D),
                              &ChartWindow::ToggleActivation));
  tools->addAction(AddCommand("activateAll", ToQ(kActivateAllCommand), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
                              &ChartWindow::ActivateAll));
  tools->addSeparator();
  tools->addAction(AddCommand("print", QStringLiteral("Печать..."), QKeySequence::Print, &ChartWindow::PrintWithDialog));
  tools->addAction(AddCommand("preview", QStringLiteral("Предварительный просмотр..."),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &ChartWindow::PrintPreview));
  tools->addAction(AddCommand("savePicture", QStringLiteral("Сохранить рисунок..."), QKeySequence::Save,
                              &ChartWindow::SavePicture));
  tools->addAction(AddCommand("copyPicture", QStringLiteral("Копировать рисунок"), QKeySequence::Copy,
                              &ChartWindow::CopyPicture));
  tools->addAction(AddCommand("copyConclusion", QStringLiteral("Копировать заключение"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &ChartWindow::CopyConclusion));
  tools->addAction(AddCommand("copyTexts", QStringLiteral("Копировать тексты"), QKeySequence(Qt::CTRL | Qt::Key_T),
                              &ChartWindow::CopyTexts));
  tools->addAction(AddCommand("pictureWindow", QStringLiteral("Рисунок в отдельном окне"), QKeySequence(Qt::Key_F11),
                              &ChartWindow::PictureWindow));
  // Added without a slot and connected straight to close on the next line, since QWidget::close
  // returns bool and does not fit the slot type.
  tools->addAction(AddCommand("close", QStringLiteral("Закрыть"), QKeySequence(Qt::CTRL | Qt::Key_W), nullptr));
  connect(Command("close"), &QAction::triggered, this, &QWidget::close);
  // Also lists both toolbars' actions in menus under the given titles.
  AddToolBarMenus(*this, {{kinds, QStringLiteral("&Вид карты")}, {tools, QStringLiteral("&Команды")}});
}

void ChartWindow::Refresh() {
  setWindowTitle(ToQ(m_logic->Caption()));
  // Empty unless a time-weighted chart replaces the upper kind.
  const auto weighted = m_logic->TimeWeighted();
  // While a time-weighted chart is shown, no upper kind button stays checked.
  for (auto& [action, kind] : m_upperActions) action->setChecked(!weighted && kind == m_logic->Upper());
  for (auto& [action, kind] : m_weightedActions) action->setChecked(weighted == kind);
  // The time-weighted chart is drawn alone: no lower chart to choose.
  for (auto& [action, kind] : m_lowerActions) {
    action->setChecked(!weighted && kind == m_logic->Lower());
    action->setEnabled(!weighted);
  }
  // Activation commands are hidden where the logic does not offer them. The logic's command text
  // both labels the button and enables it: empty text keeps the default label but disables it.
  const bool offered = m_logic->ActivationOffered();
  QAction* activation = Command("activation");
  activation->setVisible(offered);
  const std::string text = m_logic->ActivationCommandText();
  activation->setText(text.empty() ? QStringLiteral("Деактивировать выборку") : ToQ(text));
  activation->setEnabled(offered && !text.empty());
  Command("activateAll")->setVisible(offered);
  Command("activateAll")->setEnabled(offered && m_logic->SomeInactive());
  // A chosen index of 0 means no point is chosen.
  Command("pointInformation")->setEnabled(m_logic->Chosen().index != 0);
  // The last parameter cannot be removed, and no more can be added once kMaxParameters is reached.
  Command("removeParameter")->setEnabled(m_logic->Parameters().size() > 1);
  Command("addParameters")->setEnabled(m_logic->Parameters().size() < ChartWindowLogic::kMaxParameters);
  FillParameterTable();
  m_view->update();
}

void ChartWindow::FillParameterTable() {
  // The reset comes first, so the header has the new column count before the loop sets section
  // modes and widths.
  m_tableModel->Renew();
  const ParamTable& table = m_logic->ParameterTable();
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    const int section = static_cast<int>(c);
    const int number = table.columns[c].number;
    // The parameter's name takes the room that is left; the others start at the catalogue's width.
    if (number == 2) {
      m_table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Stretch);
    } else {
      m_table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Interactive);
      // The width from the column's catalogue data, but never narrower than 40 pixels.
      m_table->setColumnWidth(section, std::max(table.columns[c].width, 40));
    }
  }
  // Keeps the selection on the logic's current row after the reset, for example after the current
  // parameter was removed.
  m_table->selectRow(static_cast<int>(m_logic->Current()));
}

void ChartWindow::ChooseTableColumns(const QPoint& at) {
  QMenu menu(this);
  // One checkable entry per column the logic lets the user choose, ticked when it is shown. The
  // catalogue number is stored in the action for the reply.
  for (const auto& [number, shown] : m_logic->TableColumnChoice()) {
    const TColPrototype* column = TColPrototypeSet::ParameterTable().Find(number);
    QAction* action = menu.addAction(QString::fromUtf8(column->longName.data(),
                                                       static_cast<qsizetype>(column->longName.size())));
    action->setCheckable(true);
    action->setChecked(shown);
    action->setData(number);
  }
  // Blocks until an entry is picked or the menu is dismissed. Dismissal returns null and changes
  // nothing.
  QAction* chosen = menu.exec(m_table->horizontalHeader()->mapToGlobal(at));
  if (!chosen) return;
  // Triggering a checkable action has already flipped its check mark, so isChecked() is the
  // column's new state.
  m_logic->ShowTableColumn(chosen->data().toInt(), chosen->isChecked());
  ChartSettings().windows = m_logic->Options().windows;
  // A column change touches only the table, so the rest of the window is not refreshed.
  FillParameterTable();
}

// --- commands ---

void ChartWindow::EditOptions() {
  // The dialog edits a copy. A cancelled dialog leaves both the logic and the saved settings
  // untouched.
  TChartOptions options = m_logic->Options();
  if (!ChartOptionsDialog::Edit(options, m_logic->Upper(), this)) return;
  m_logic->SetOptions(options);
  // The whole option set, as the logic holds it after SetOptions, becomes the run's chart
  // settings.
  ChartSettings() = m_logic->Options();
  Refresh();
}

void ChartWindow::EditTimeWeightedOptions() {
  TimeWeightedOptions options = m_logic->WeightedOptions();
  if (!TimeWeightedOptionsDialog::Edit(options, this)) return;
  // Called here without the second argument that Open passes.
  m_logic->SetTimeWeightedOptions(options);
  TimeWeightedSettings() = options;
  Refresh();
}

void ChartWindow::EditCriteria() {
  TCriteriaChoice choice = m_logic->Options().criteria;
  // The dialog works on a copy of the criteria choice, which is stored only when it is accepted.
  if (!CriteriaDialog::Edit(m_logic->Upper(), choice, this)) return;
  m_logic->SetCriteria(choice);
  ChartSettings().criteria = choice;
  Refresh();
}

void ChartWindow::AddParameters() {
  const auto chosen =
      ParameterChoiceDialog::Choose(m_logic->Dataset(), m_logic->Upper(), m_logic->Lower(), m_logic->Parameters(), this);
  if (!chosen) return;
  // The logic is rebuilt only when at least one parameter was actually added. The refresh still
  // runs so the table shows the result.
  if (m_logic->AddParameters(*chosen) > 0) m_logic->Rebuild();
  Refresh();
}

void ChartWindow::RemoveParameter() {
  // Removes the current parameter. Refresh then disables the command once one parameter is left.
  m_logic->RemoveParameter(m_logic->Current());
  Refresh();
}

void ChartWindow::ShowCalculations() {
  // Each call opens a new text window, owned by this window and destroyed when it is closed.
  auto* window = new TextWindow(ToQ(kCalculationsTitle), m_logic->Calculations(), this);
  window->setObjectName("calculationsWindow");
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
}

void ChartWindow::ShowPointInformation() {
  // Nothing chosen yet: the first point of the upper chart, as Home would choose it.
  if (!m_logic->Chosen().index) {
    m_logic->MoveChosen(-1000000);
    Refresh();
  }
  // A chart with no points still has nothing chosen, so no window opens.
  if (!m_logic->Chosen().index) return;
  // One information window is created lazily and reused. It is kept hidden rather than destroyed,
  // so the chosen-point handler can update it while it is visible.
  if (!m_information) {
    m_information = new TextWindow(ToQ(kPointInformationTitle), {}, this);
    m_information->setObjectName("pointInformationWindow");
  }
  m_information->SetText(m_logic->ChosenPointInformation());
  m_information->show();
  m_information->raise();
}

void ChartWindow::ToggleActivation() {
  m_logic->ToggleChosenActivation();
  Refresh();
}

void ChartWindow::ActivateAll() {
  m_logic->ActivateAll();
  Refresh();
}

bool ChartWindow::Print(QPrinter& printer, const PrintTexts& typed) {
  // Works on a copy, so the caller's typed texts keep their metasymbols.
  PrintTexts texts = typed;
  if (!m_logic->ExpandPrintTexts(texts.header, texts.caption)) return false;
  return PrintExpanded(printer, texts);
}

bool ChartWindow::PrintExpanded(QPrinter& printer, const PrintTexts& texts) {
  // The standard-form check runs before the printer is opened, so a refusal leaves no empty page.
  if (texts.gostForm && !m_logic->CheckGostForm()) return false;
  QPainter p;
  if (!p.begin(&printer)) return false;
  // A grayscale printer gets the monochrome drawing of the charts.
  const bool monochrome = printer.colorMode() == QPrinter::GrayScale;
  // Painter coordinates start at the printable area's corner, so the paint rectangle is moved to
  // the origin. For example, (100, 120, 4800, 6600) becomes (0, 0, 4800, 6600).
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
      -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
  const int line = p.fontMetrics().height() + 8;
  QRect area = page;
  QFont title = p.font();
  title.setBold(true);
  p.setFont(title);
  // An empty header is replaced by the logic's print title for the chosen form. A typed header
  // gets the standard-form suffix only in that form.
  const QString header = ToQ(texts.header.empty() ? m_logic->PrintTitle(texts.gostForm)
                                                               : texts.header + (texts.gostForm
                                                                                     ? std::string(kGostTitleSuffix)
                                                                                     : std::string()));
  p.drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter, header);
  // The title is bold; the rest of the page uses a plain font of the same family and size.
  p.setFont(QFont(title.family(), title.pointSize()));
  area.setTop(area.top() + line + 4);
  // The caption takes the bottom line, and the charts get the area above it.
  if (!texts.caption.empty()) {
    p.drawText(QRect(area.left(), area.bottom() - line, area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               ToQ(texts.caption));
    area.setBottom(area.bottom() - line - 4);
  }
  if (texts.gostForm) {
    // Four table rows of the height DrawSampleTable uses, plus 8 pixels of gap. The table is drawn
    // 8 pixels under the charts with exactly four rows of room.
    const int tableHeight = 4 * (p.fontMetrics().height() + 6) + 8;
    QRect charts = area;
    charts.setBottom(area.bottom() - tableHeight);
    ChartView::Paint(p, QRectF(charts), *m_logic, false, {}, monochrome);
    DrawSampleTable(p, QRect(area.left(), charts.bottom() + 8, area.width(), tableHeight - 8), *m_logic);
  } else {
    ChartView::Paint(p, QRectF(area), *m_logic, false, {}, monochrome);
  }
  // Reports whether the painter could finish writing to the printer.
  return p.end();
}

QImage ChartWindow::Picture(const QSize& size) const {
  QImage image(size, QImage::Format_RGB32);
  // The image is filled white first, so the picture has a white background wherever the charts
  // leave pixels unpainted.
  image.fill(Qt::white);
  QPainter p(&image);
  ChartView::Paint(p, QRectF(QPointF(0, 0), QSizeF(size)), *m_logic, false, m_logic->Caption());
  return image;
}

QByteArray ChartWindow::Encode(const QImage& image, const QString& fileName) {
  // The format is taken from the extension. An unknown one gives an empty array, which callers
  // treat as an error.
  const auto format = render::PictureFormatOf(fileName.toStdString());
  return format ? render::EncodePicture(image, *format) : QByteArray();
}

void ChartWindow::SavePictureAs(const QImage& image) {
  platform::FileDialogRequest request;
  request.title = "Сохранить рисунок";
  request.filter = "Рисунок PNG (*.png);;Рисунок JPEG (*.jpg *.jpeg);;Рисунок BMP (*.bmp)";
  request.defaultExt = "png";
  const auto file = platform::Current<platform::IFileDialogs>().ChooseSave(request);
  // A cancelled dialog saves nothing.
  if (!file) return;
  const QByteArray bytes = Encode(image, ToQ(*file));
  if (bytes.isEmpty()) {
    ShowError("Неизвестный формат рисунка: " + *file);
    return;
  }
  // Written beside the file and renamed over it: a failure (shown by the save) leaves the old
  // picture.
  (void)SaveStringToFile(*file, bytes.toStdString(), false);
}

void ChartWindow::CopyPictureToClipboard(const QImage& image) {
  // The clipboard always gets PNG bytes, whatever format a saved file would use.
  const QByteArray png = render::EncodePicture(image, render::PictureFormat::Png);
  platform::Current<platform::IClipboard>().SetPicture(png.toStdString());
}

void ChartWindow::PrintWithDialog() {
  // Starts from the logic's print texts and the saved standard-form flag.
  PrintTexts texts{m_logic->Options().printHeader, m_logic->Options().printCaption,
                   (PrintSettings().contents & print_contents::kGostForm) != 0};
  if (!PrintCaptionDialog::Edit(PrintCaptionDialog::Kind::Chart, texts, this)) return;
  // The typed texts are saved with their metasymbols and the form flag is stored, so they are kept
  // even if printing is then cancelled.
  ChartSettings().printHeader = texts.header;
  ChartSettings().printCaption = texts.caption;
  // Sets or clears only the standard-form bit and leaves the other contents bits as they were.
  PrintSettings().contents = static_cast<std::uint8_t>(
      texts.gostForm ? (PrintSettings().contents | print_contents::kGostForm)
                     : (PrintSettings().contents & ~print_contents::kGostForm));
  PrintTexts expanded = texts;
  // Expansion errors appear before the printer dialog, and a failure stops before any printer is
  // chosen.
  if (!m_logic->ExpandPrintTexts(expanded.header, expanded.caption)) return;
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrintOptions(printer, PrintSettings());
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // Printer settings chosen in the dialog are kept for the next print.
  TakePrintOptions(printer, PrintSettings());
  PrintExpanded(printer, expanded);
}

void ChartWindow::PrintPreview() {
  // Unlike the print command, the preview uses the run's saved texts and shows no caption dialog.
  const PrintTexts texts{ChartSettings().printHeader, ChartSettings().printCaption,
                         (PrintSettings().contents & print_contents::kGostForm) != 0};
  if (texts.gostForm && !m_logic->CheckGostForm()) return;
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrintOptions(printer, PrintSettings());
  // Replaced before the preview paints: an error window from its painting would paint again.
  PrintTexts expanded = texts;
  if (!m_logic->ExpandPrintTexts(expanded.header, expanded.caption)) return;
  QPrintPreviewDialog preview(&printer, this);
  // The preview may ask for the page several times, for example on zoom. Each request repaints
  // from the same expanded copy held in the lambda.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this, expanded](QPrinter* p) { PrintExpanded(*p, expanded); });
  preview.exec();
}

void ChartWindow::SavePicture() { SavePictureAs(Picture(kPictureSize)); }

void ChartWindow::CopyPicture() { CopyPictureToClipboard(Picture(kPictureSize)); }

void ChartWindow::CopyConclusion() {
  std::string text;
  // Charts are numbered from 1. Empty conclusions are skipped and the rest are joined with CRLF.
  // With no conclusions the clipboard gets empty text.
  for (int n = 1; n <= m_logic->ChartCount(); ++n) {
    const ChartConclusion c = m_logic->Conclusion(n);
    if (c.text.empty()) continue;
    if (!text.empty()) text += "\r\n";
    text += c.text;
  }
  platform::Current<platform::IClipboard>().SetText(text);
}

void ChartWindow::CopyTexts() {
  // The caption, then for each chart its conclusion and its full zone analysis when the zones are
  // valid, then a blank line and the calculations, all separated by CRLF.
  std::string text = m_logic->Caption() + "\r\n";
  for (int n = 1; n <= m_logic->ChartCount(); ++n) {
    const ChartConclusion c = m_logic->Conclusion(n);
    if (!c.text.empty()) text += c.text + "\r\n";
    const TChart* chart = m_logic->Chart(n);
    if (chart && chart->Current() && chart->Current()->set.zones.valid) {
      text += ZoneAnalysisFull(chart->Current()->set.zoneStat) + "\r\n";
    }
  }
  text += "\r\n" + m_logic->Calculations();
  platform::Current<platform::IClipboard>().SetText(text);
}

void ChartWindow::PictureWindow() {
  // A parentless top-level window destroyed on close. Its picture is made once and does not follow
  // later changes to the charts.
  auto* window = new QScrollArea;
  window->setObjectName("pictureWindow");
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(windowTitle());
  auto* label = new QLabel;
  label->setPixmap(QPixmap::fromImage(Picture(kPictureSize)));
  window->setWidget(label);
  ResizeWithinScreen(*window, QSize(1000, 700));
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  connect(close, &QShortcut::activated, window, &QWidget::close);
  // Closing the chart window also closes its picture windows.
  connect(this, &QObject::destroyed, window, &QWidget::close);
  window->show();
}

}  // namespace mv::ui
