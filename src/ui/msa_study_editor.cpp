/*
 * The MSA study editor: a tabbed dialog over an `MsaEditorLogic`, with the dialogs and chart page
 * it uses. The logic's page list decides which tabs exist and in what order. A page the study kind
 * supplies through `CreateKindDataPages` takes the place of the one built here. Fields push edits
 * into the logic as they happen. Combo boxes, the date and the comment are guarded by `m_filling`,
 * so refills made by code do not write back. The results and charts are recomputed each time their
 * tab is shown. The part, operator and TV-approach dialogs confirm through the logic and stay open
 * on a refusal, with the focus on the field concerned.
 */
#include "ui/msa_study_editor.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/msa_dataset_window_logic.h"
#include "app/msa_entry_logic.h"
#include "core/date_time.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "msa/bias_study.h"
#include "msa/msa_charts.h"
#include "msa/msa_report.h"
#include "msa/uni_list.h"
#include "platform/clipboard.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "render/msa_chart_painter.h"
#include "render/msa_report_pictures.h"
#include "reports/report_task.h"
#include "ui/analysis_settings.h"
#include "ui/chart_window.h"
#include "ui/editor_fields.h"
#include "ui/msa_entry_widgets.h"
#include "ui/msa_chart_options_window.h"
#include "ui/msa_report_settings_window.h"
#include "ui/reference_book.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

// A value typed into a grid cell and confirmed with Enter goes on to the next cell (across the
// row, then the next row), as Tab does, so that a gauge sending a value and Enter fills the grid;
// after the last cell Enter only confirms, and the next one is the dialog's OK.
class NextCellOnEnter final : public QStyledItemDelegate {
 public:
  // The delegate is parented to the view, so it goes with it.
  explicit NextCellOnEnter(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}

 protected:
  // Qt installs the delegate as the event filter of each cell editor it opens, so this sees the
  // keys typed into a cell before the editor does. Example: in a 3×4 grid, Enter in cell (0,3)
  // moves on to (1,0), and Enter in (2,3) only closes the editor.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor != nullptr && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // The keypad bit is masked off, so Enter on the numeric keypad counts too. Shift+Enter and
      // other combinations go to the default handling.
      if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const QModelIndex at = m_view->currentIndex();
        const bool last = at.row() == m_view->model()->rowCount() - 1 && at.column() == m_view->model()->columnCount() - 1;
        Q_EMIT commitData(editor);
        // `EditNextItem` makes the view open the editor of the next cell. `SubmitModelCache` only
        // closes, leaving the current cell in place.
        Q_EMIT closeEditor(editor, last ? QAbstractItemDelegate::SubmitModelCache : QAbstractItemDelegate::EditNextItem);
        // The key is consumed, so the dialog does not see this Enter as a press of its default
        // button.
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  QTableView* m_view;
};

QDate ToQDate(TDateTime t) {
  const CalendarDate d = DecodeDate(t);
  return QDate(d.year, d.month, d.day);
}

// A date that `EncodeDate` refuses is stored as 0.
TDateTime FromQDate(const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()).value_or(0); }

// A label with a mnemonic that moves the focus to its field.
QLabel* Buddy(const QString& text, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(field);
  return label;
}

// The class icon of a results row: 1 good (green), 2 conditional (yellow), 3 bad (red).
QIcon ClassIcon(int cls) {
  // A class outside 1..3 gives a null icon, so the row carries no mark; `colours` is indexed by
  // class − 1.
  if (cls < 1 || cls > 3) return {};
  static const QColor colours[] = {QColor(0, 160, 0), QColor(230, 180, 0), QColor(210, 0, 0)};
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(colours[cls - 1]);
  // The circle is inset by one pixel within the 14-pixel pixmap, so its antialiased edge is not
  // clipped.
  p.drawEllipse(QRectF(1, 1, 12, 12));
  return QIcon(pixmap);
}

void FillCompleter(QLineEdit* field, const std::vector<std::string>* history) {
  // With no history list, the field gets no completer.
  if (!history) return;
  QStringList items;
  for (const std::string& s : *history) items << ToQ(s);
  // Each call builds a new completer from the list given, parented to the field. It matches
  // regardless of case.
  auto* completer = new QCompleter(items, field);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  field->setCompleter(completer);
}

QTableWidget* MakeList(const QStringList& headers, QWidget* parent) {
  // The list is read-only with whole-row single selection. Its column count comes from the header
  // list.
  auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  t->setHorizontalHeaderLabels(headers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

}  // namespace

MsaEditorHooks& MsaEditorHooksOf() {
  // The hooks are built once, on the first call. The returned reference lets a caller replace
  // either function, which is why callers check a hook for emptiness before calling it.
  static MsaEditorHooks hooks = [] {
    MsaEditorHooks h;
    h.editChartOptions = [](QWidget* parent, MsaKind kind) {
      // By default, chart options are edited directly on the program-wide `MsaChartSettings`, not
      // on a copy.
      EditOptions(MsaChartSettings(), static_cast<int>(kind), false, parent);
    };
    h.editReportSettings = [](QWidget* parent, TDatasetMSA& dataset, MsaKind kind) {
      return EditMsaReportSettings(dataset, static_cast<int>(kind), MsaChartSettings(), parent);
    };
    return h;
  }();
  return hooks;
}

// The history lists are fetched from the session on every call, not cached here.
MsaEditorHistory MsaEditorHistoryLists() { return Session().MsaEditorLists(); }

// --- the chart view and page ---

MsaChartView::MsaChartView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("msaChart"));
  setMinimumSize(480, 300);
  // Opaque painting is safe to declare because `Paint` fills the whole area white before drawing
  // anything.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only the pointer is kept, so the study must stay alive while the view may paint it.
void MsaChartView::Show(const TMSAInspection* study, MsaChartKind chart) {
  m_study = study;
  m_chart = chart;
  update();
}

void MsaChartView::Paint(QPainter& painter, const QRect& area, bool onScreen) const {
  painter.fillRect(area, Qt::white);
  // Both a study and a dataset are needed for the real chart. Without them, a framed box with the
  // chart's title is drawn.
  if (m_study && m_dataset) {
    render::PaintStyle style;
    style.font = GraphicsFontSetting();
    style.screen = onScreen;
    render::PaintMsaChart(painter, QRectF(area), *m_dataset, *m_study, m_chart, MsaChartSettings(), Lang::Ru, style);
    return;
  }
  painter.setPen(Qt::black);
  painter.drawRect(area.adjusted(0, 0, -1, -1));
  painter.drawText(area, Qt::AlignCenter, ToQ(MsaChartTitle(m_chart)));
}

QImage MsaChartView::Picture(const QSize& size) const {
  // The image is painted at the requested size, independent of the view's size on screen. The
  // page's picture commands ask for 1000×700.
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  Paint(p, QRect(QPoint(0, 0), size));
  return image;
}

void MsaChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Paint(p, rect(), true);
}

MsaChartPage::MsaChartPage(MsaKind kind, const TDatasetMSA* dataset, QWidget* parent) : QWidget(parent), m_kind(kind) {
  auto* layout = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  // One exclusive toggle button is made per chart of the kind, in the order of `MsaChartKindsOf`.
  // `ChooseChart` relies on the button index matching that order.
  for (MsaChartKind chart : MsaChartKindsOf(kind)) {
    auto* b = new QToolButton(this);
    b->setText(ToQ(MsaChartTitle(chart)));
    b->setCheckable(true);
    b->setAutoExclusive(true);
    connect(b, &QToolButton::clicked, this, [this, chart] { ChooseChart(chart); });
    tools->addWidget(b);
    m_chartButtons.push_back(b);
  }
  tools->addStretch(1);
  // The commands on a row of their own, so that the page stays narrow.
  auto* actions = new QHBoxLayout;
  // The helper adds a tool button to the second row and connects whatever callable it is given to
  // the button's click.
  const auto tool = [this, actions](const QString& text, auto slot) {
    auto* b = new QToolButton(this);
    b->setText(text);
    connect(b, &QToolButton::clicked, this, slot);
    actions->addWidget(b);
    return b;
  };
  tool(QStringLiteral("Печать..."), [this] { Print(); });
  tool(QStringLiteral("Просмотр"), [this] { PrintPreview(); });
  tool(QStringLiteral("Сохранить рисунок..."), [this] { ChartWindow::SavePictureAs(m_view->Picture(QSize(1000, 700))); });
  tool(QStringLiteral("Копировать рисунок"),
       [this] { ChartWindow::CopyPictureToClipboard(m_view->Picture(QSize(1000, 700))); });
  tool(QStringLiteral("Копировать заключение"), [this] { CopyConclusion(); });
  tool(QStringLiteral("Отдельное окно"), [this] { OpenWindow(); });
  tool(QStringLiteral("Настройки графиков MSA"), [this] {
    // The view is repainted after the options window because painting reads `MsaChartSettings()`
    // afresh each time.
    if (MsaEditorHooksOf().editChartOptions) MsaEditorHooksOf().editChartOptions(this, m_kind);
    m_view->update();
  });
  actions->addStretch(1);
  layout->addLayout(tools);
  layout->addLayout(actions);
  m_view = new MsaChartView(this);
  m_view->SetDataset(dataset);
  layout->addWidget(m_view, 1);
  // The first chart button starts checked and matches the chart given to the view below. With a
  // null study, that view shows the placeholder.
  if (!m_chartButtons.empty()) m_chartButtons.front()->setChecked(true);
  // The kind's first chart from the start, also while the page was never shown.
  const auto kinds = MsaChartKindsOf(kind);
  if (!kinds.empty()) m_view->Show(nullptr, kinds.front());
}

void MsaChartPage::Show(const TMSAInspection* study) {
  m_study = study;
  const auto kinds = MsaChartKindsOf(m_kind);
  // The current chart is kept; a kind with no charts gets `Average`.
  m_view->Show(study, kinds.empty() ? MsaChartKind::Average : m_view->Chart());
  // If the kind does not offer the current chart, the first chart of the kind is chosen, which
  // also moves the button check.
  if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), m_view->Chart()) == kinds.end()) ChooseChart(kinds.front());
}

void MsaChartPage::ChooseChart(MsaChartKind chart) {
  const auto kinds = MsaChartKindsOf(m_kind);
  // The buttons are matched by position with the kind's chart list, so exactly the button of
  // `chart` ends up checked.
  for (std::size_t i = 0; i < kinds.size() && i < m_chartButtons.size(); ++i) m_chartButtons[i]->setChecked(kinds[i] == chart);
  m_view->Show(m_study, chart);
}

// A printed page: the chart under the header and over the caption of the chart options' print
// settings, their study metasymbols expanded; nothing is printed when a metasymbol fails (its
// message was shown).
bool MsaChartPage::PrintPage(QPainter& painter, const QRect& page) const {
  // Without a study or dataset, the placeholder is printed and the page still counts as done.
  if (!m_study || !m_view->Dataset()) {
    m_view->Paint(painter, page);
    return true;
  }
  const msa::MsaChartOptions& options = MsaChartSettings();
  // The header and caption texts are taken from the print settings, with the dataset's file name
  // and the study name supplied for expansion.
  const msa::MsaChartPrintTexts texts = msa::MsaChartPrintTextsOf(options, m_view->Dataset()->fileName, m_study->name);
  if (!texts.ok) return false;
  render::PaintStyle style;
  style.font = GraphicsFontSetting();
  render::PaintMsaChartPage(painter, QRectF(page), texts.header, texts.caption, *m_view->Dataset(), *m_study,
                            m_view->Chart(), options, Lang::Ru, style);
  return true;
}

void MsaChartPage::Print() {
  // `HighResolution` makes the painter work in the printer's own device pixels, so page sizes
  // below are computed at `resolution()`.
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The painter's origin is the printable area's corner.
  QPainter p(&printer);
  // Only the size of the printable rectangle is used, since the painter's origin is already at its
  // corner.
  PrintPage(p, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
}

void MsaChartPage::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  // The preview emits `paintRequested` whenever it renders again, for example after a page setup
  // change, so each page is drawn fresh from the current study.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) {
    QPainter painter(p);
    const QRect page = p->pageLayout().paintRectPixels(p->resolution());
    PrintPage(painter, QRect(QPoint(0, 0), page.size()));
  });
  preview.exec();
}

namespace {

// The chart of the page in a window of its own, as large as the user makes it: drawn from a copy
// of the study as it stood when the window was opened. A child of the editor, it closes with it.
class MsaChartWindow : public QDialog {
 public:
  MsaChartWindow(const TDatasetMSA* dataset, const TMSAInspection& study, MsaChartKind chart, QWidget* parent)
      : QDialog(parent), m_study(study.Clone()) {
    setObjectName(QStringLiteral("msaChartWindow"));
    setWindowTitle(ToQ(MsaChartTitle(chart)) + QStringLiteral(" - ") + ToQ(study.name));
    // The window is deleted when it is closed; no caller keeps ownership.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    auto* view = new MsaChartView(this);
    view->SetDataset(dataset);
    view->Show(m_study.get(), chart);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    resize(1000, 700);
  }

 private:
  std::unique_ptr<TMSAInspection> m_study;
};

}  // namespace

QDialog* MsaChartPage::OpenWindow() {
  // Before any study has been shown, for instance when the Charts tab was never opened, there is
  // nothing to copy, and null is returned.
  if (!m_study) return nullptr;
  // The window is non-modal and a child of the page, so several may be open at once.
  auto* window = new MsaChartWindow(m_view->Dataset(), *m_study, m_view->Chart(), this);
  window->show();
  return window;
}

void MsaChartPage::CopyConclusion() {
  // Without a study or dataset, nothing is copied and the clipboard is left as it was.
  if (!m_study || !m_view->Dataset()) return;
  platform::Current<platform::IClipboard>().SetText(
      msa::MsaChartConclusionText(*m_view->Dataset(), *m_study, m_view->Chart(), MsaChartSettings(), Lang::Ru));
}

// --- the part dialog ---

TfrmMSAEditPart::TfrmMSAEditPart(TOperators& record, int part, QWidget* parent)
    : QDialog(parent), m_data(record), m_part(part) {
  // `part` is 0-based; the title shows it 1-based.
  setWindowTitle(QStringLiteral("Образец ") + QString::number(part + 1));
  const MsaPartEntry entry = GrrPartEntry(record, part);
  m_active = new QCheckBox(QStringLiteral("Образец &активен (не исключен из расчетов)"), this);
  m_active->setChecked(entry.active);
  m_reference = new QLineEdit(ToQ(entry.reference), this);
  m_reference->setMaxLength(20);
  m_note = new QComboBox(this);
  m_note->setEditable(true);
  // `NoInsert` keeps a typed note out of the combo's own list. The history list is passed on to
  // `ConfirmGrrPart` in `accept`.
  m_note->setInsertPolicy(QComboBox::NoInsert);
  if (const auto* notes = MsaEditorHistoryLists().partNotes) {
    for (const std::string& n : *notes) m_note->addItem(ToQ(n));
  }
  m_note->setEditText(ToQ(entry.note));
  m_note->lineEdit()->setMaxLength(40);
  auto* form = new QFormLayout(this);
  form->addRow(m_active);
  form->addRow(Buddy(QStringLiteral("&Опорное значение:"), m_reference, this), m_reference);
  form->addRow(Buddy(QStringLiteral("&Примечание:"), m_note, this), m_note);
  QDialogButtonBox* box = EditorButtons(this);
  form->addRow(box);
  setTabOrder(m_active, m_reference);
  setTabOrder(m_reference, m_note);
  m_reference->setFocus();
}

void TfrmMSAEditPart::accept() {
  // The entry is built from the controls as they stand. `ConfirmGrrPart` decides whether it is
  // stored.
  const MsaPartEntry entry{m_active->isChecked(), FromQ(m_reference->text()), FromQ(m_note->currentText())};
  switch (ConfirmGrrPart(m_data, m_part, entry, MsaEditorHistoryLists().partNotes)) {
    // On a refusal the dialog stays open with the focus on the field named by the outcome.
    case MsaPartOutcome::StayOnReference: m_reference->setFocus(); return;
    case MsaPartOutcome::StayOnNote: m_note->setFocus(); return;
    case MsaPartOutcome::Stored: QDialog::accept(); return;
  }
}

bool EditPart(TOperators& data, int part, QWidget* parent) {
  // Only parts 0 to min(parts, kMaxParts) − 1 are edited; for example, with 10 parts, indexes
  // 0..9. Any other index returns false without opening the dialog.
  if (part < 0 || part >= std::min<int>(data.parts, TOperators::kMaxParts)) return false;
  TfrmMSAEditPart dialog(data, part, parent);
  return dialog.exec() == QDialog::Accepted;
}

// --- the operator dialog ---

MsaOperatorDialog::MsaOperatorDialog(MsaEditorLogic& logic, int index, QWidget* parent)
    : QDialog(parent), m_logic(logic), m_index(index) {
  const TOperators& d = logic.Grr()->data;
  const bool persons = d.operatorsArePersons;
  const GrrOperator none;
  // A new operator (index −1) or an index beyond the list starts from a default-made
  // `GrrOperator`.
  const GrrOperator& op = index >= 0 && index < static_cast<int>(d.operators.size())
                              ? d.operators[static_cast<std::size_t>(index)]
                              : none;
  setWindowTitle(index < 0 ? QStringLiteral("Новый контролер")
                           : QStringLiteral("Контролер ") + QString::number(index + 1));
  auto* form = new QFormLayout;
  QWidget* first = nullptr;
  if (persons) {
    m_person = new QComboBox(this);
    // The "not chosen" item is paired with an empty reference in `m_persons`, so combo index i
    // always matches `m_persons[i]`.
    m_person->addItem(QStringLiteral("<не выбран>"));
    m_persons.push_back({});
    const msa::TUniList& book = logic.Dataset().List(1);
    // Book positions are 1-based. Groups and deleted entries are skipped. The operator's current
    // person is preselected by id; without a match, the combo stays on "not chosen".
    for (int pos = 1; pos <= book.Count(); ++pos) {
      const auto* item = book.At(pos);
      if (!item || item->isGroup != 0 || (item->flags & msa::kUniDeleted) != 0) continue;
      m_person->addItem(ToQ(item->name));
      m_persons.push_back(book.RefOfPos(pos));
      if (item->id == op.person.id) m_person->setCurrentIndex(m_person->count() - 1);
    }
    form->addRow(Buddy(QStringLiteral("&Контролер:"), m_person, this), m_person);
    first = m_person;
  } else {
    m_factor = new QLineEdit(ToQ(op.factorName), this);
    m_factor->setMaxLength(40);
    form->addRow(Buddy(QStringLiteral("&Фактор:"), m_factor, this), m_factor);
    first = m_factor;
  }
  m_active = new QCheckBox(QStringLiteral("&Активен"), this);
  m_active->setChecked(op.active);
  form->addRow(m_active);
  m_note = new QLineEdit(ToQ(op.note), this);
  m_note->setMaxLength(40);
  form->addRow(Buddy(QStringLiteral("&Примечание:"), m_note, this), m_note);

  // The cells come from the logic as text, one row per trial and one column per part. The part
  // count is read from the first row, so an empty result gives an empty grid.
  const auto cells = logic.GrrOperatorCells(index);
  const int trials = static_cast<int>(cells.size());
  const int parts = cells.empty() ? 0 : static_cast<int>(cells.front().size());
  m_cells = new QStandardItemModel(trials, parts, this);
  for (int p = 0; p < parts; ++p) m_cells->setHorizontalHeaderItem(p, new QStandardItem(QString::number(p + 1)));
  for (int t = 0; t < trials; ++t) {
    m_cells->setVerticalHeaderItem(t, new QStandardItem(QStringLiteral("Попытка ") + QString::number(t + 1)));
    for (int p = 0; p < parts; ++p) {
      m_cells->setItem(t, p, new QStandardItem(ToQ(cells[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)])));
    }
  }
  m_grid = new QTableView(this);
  m_grid->setObjectName(QStringLiteral("values"));
  m_grid->setModel(m_cells);
  // `AnyKeyPressed` lets a digit typed on a cell start editing it, so values can be typed without
  // F2 or a double click.
  m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed);
  m_grid->horizontalHeader()->setDefaultSectionSize(64);
  // Tab leaves the grid for the next control instead of walking its cells. Moving between cells is
  // left to the arrow keys and to Enter through `NextCellOnEnter`.
  m_grid->setTabKeyNavigation(false);
  m_grid->setItemDelegate(new NextCellOnEnter(m_grid));
  auto* gridLabel = Buddy(QStringLiteral("&Результаты измерений (попытки x образцы):"), m_grid, this);

  QDialogButtonBox* box = EditorButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(gridLabel);
  layout->addWidget(m_grid, 1);
  layout->addWidget(box);
  setTabOrder(first, m_active);
  setTabOrder(m_active, m_note);
  setTabOrder(m_note, m_grid);
  // The size follows the grid: for example, 10 parts and 3 trials give 140 + 660 = 800 by 260 + 90
  // = 350, with the width capped at 1200.
  resize(std::min(1200, 140 + parts * 66), 260 + trials * 30);
}

void MsaOperatorDialog::accept() {
  // An open cell editor hands its text over when it loses the focus.
  if (QWidget* f = focusWidget(); f && f != m_grid && m_grid->isAncestorOf(f)) m_grid->setFocus();
  msa::GrrOperatorEntry entry;
  entry.active = m_active->isChecked();
  // With no current item (−1), the first entry is used, that is, the empty reference of "not
  // chosen".
  if (m_person) entry.person = m_persons[static_cast<std::size_t>(std::max(0, m_person->currentIndex()))];
  if (m_factor) entry.factorName = FromQ(m_factor->text());
  entry.note = FromQ(m_note->text());
  // The cells are read back in the same trials × parts shape they were loaded in.
  for (int t = 0; t < m_cells->rowCount(); ++t) {
    entry.cells.emplace_back();
    for (int p = 0; p < m_cells->columnCount(); ++p) entry.cells.back().push_back(FromQ(m_cells->item(t, p)->text()));
  }
  // `SaveGrrOperator` checks and stores the entry. A refusal names a cell when `trial` and `part`
  // are both set, and then the grid moves to that cell.
  const msa::GrrOperatorCheck check = m_logic.SaveGrrOperator(m_index, entry);
  if (!check.error.empty()) {
    if (check.trial >= 0 && check.part >= 0) {
      m_grid->setCurrentIndex(m_cells->index(check.trial, check.part));
      m_grid->setFocus();
    } else if (m_person) {
      m_person->setFocus();
    } else if (m_factor) {
      m_factor->setFocus();
    }
    return;
  }
  QDialog::accept();
}

// --- the TV-approach dialog ---

TvApproachDialog::TvApproachDialog(MsaEditorLogic& logic, QWidget* parent) : QDialog(parent), m_logic(logic) {
  setWindowTitle(QStringLiteral("Подход к расчету полной изменчивости (TV)"));
  const TvApproachDialogState s = logic.TvDialog();
  const TVAppr& a = logic.Study().tvApproach;
  auto* layout = new QVBoxLayout(this);
  if (!s.parameterLine.empty()) layout->addWidget(new QLabel(ToQ(s.parameterLine), this));
  if (!s.toleranceLine.empty()) layout->addWidget(new QLabel(ToQ(s.toleranceLine), this));
  // The "recommended" note is added to mode 0 only when the logic recommends it.
  const QString titles[] = {
      QStringLiteral("&0. Изменчивость анализируемого процесса") +
          (s.processRecommended ? QStringLiteral(" (рекомендуется)") : QString()),
      QStringLiteral("&1. Изменчивость заменяющего процесса (сигма):"),
      QStringLiteral("&2. Целевое значение индекса Pp или Ppk:"),
      QStringLiteral("&3. Ширина поля допуска"),
  };
  auto* grid = new QGridLayout;
  auto* group = new QButtonGroup(this);
  for (int m = 0; m < 4; ++m) {
    auto* r = new QRadioButton(titles[m], this);
    // Each button's id in the group equals its mode number, 0..3.
    group->addButton(r, m);
    grid->addWidget(r, m, 0);
    m_modes.push_back(r);
  }
  m_modes[0]->setEnabled(s.processEnabled);
  // Modes 2 and 3 and the index field are all enabled by the single `indexEnabled` flag.
  m_modes[2]->setEnabled(s.indexEnabled);
  m_modes[3]->setEnabled(s.indexEnabled);
  // A mode above 3 selects the last button.
  m_modes[std::min<std::size_t>(s.mode, 3)]->setChecked(true);
  // A value that is not positive leaves its field empty. Sigma is shown with 10 digits and the
  // index with 4, as trimmed by `FormatTrimmed`.
  m_sigma = new QLineEdit(a.surrogateSigma > 0 ? ToQ(FormatTrimmed(a.surrogateSigma, 10)) : QString(), this);
  m_index = new QLineEdit(a.targetIndex > 0 ? ToQ(FormatTrimmed(a.targetIndex, 4)) : QString(), this);
  m_index->setEnabled(s.indexEnabled);
  auto* tolerance = new QLabel(ToQ(s.toleranceField), this);
  grid->addWidget(m_sigma, 1, 1);
  grid->addWidget(m_index, 2, 1);
  grid->addWidget(tolerance, 3, 1);
  layout->addLayout(grid);
  QDialogButtonBox* box = EditorButtons(this);
  layout->addWidget(box);
}

void TvApproachDialog::accept() {
  std::uint8_t mode = 0;
  // The mode is taken from the checked button, or 0 if none is checked.
  for (std::size_t m = 0; m < m_modes.size(); ++m) {
    if (m_modes[m]->isChecked()) mode = static_cast<std::uint8_t>(m);
  }
  const std::string error = m_logic.ConfirmTvDialog(mode, FromQ(m_sigma->text()), FromQ(m_index->text()));
  if (!error.empty()) {
    ShowError(error);
    (mode == 1 ? m_sigma : m_index)->setFocus();
    return;
  }
  QDialog::accept();
}

// --- the editor ---

TfrmMSAInspection::TfrmMSAInspection(MsaEditorLogic& logic, QWidget* parent) : QDialog(parent), m_logic(logic) {
  setObjectName(QStringLiteral("TfrmMSAInspection"));
  setWindowTitle(ToQ(logic.WindowTitle()));
  // The context gives the kind pages the dataset. It also gives a function that reads the study's
  // parameter at the moment of the call, so they always see the current one.
  m_ctx.dataset = &logic.Dataset();
  m_ctx.parameter = [this] { return m_logic.Parameter(); };

  m_tabs = new QTabWidget(this);
  const MsaKind kind = logic.Kind();
  // An edit on a kind's page may also complete its initial settings, which opens the data pages.
  m_kindPages = CreateKindDataPages(logic.Study(), m_ctx, [this] {
    m_logic.MarkChanged();
    UpdatePages();
  }, m_tabs);
  // A page the kind supplies is looked up first; only when there is none is the page built below.
  const auto kindPage = [this](MsaEditorPage page) -> QWidget* {
    for (const MsaKindDataPage& p : m_kindPages) {
      if (p.page == page) return p.widget;
    }
    return nullptr;
  };
  for (MsaEditorPage page : logic.PageList()) {
    QWidget* w = kindPage(page);
    if (!w) {
      switch (page) {
        case MsaEditorPage::Identification: w = BuildIdentification(); break;
        case MsaEditorPage::InitialSettings: w = BuildInitialSettings(); break;
        case MsaEditorPage::Calculation: w = BuildCalculation(); break;
        // Only a GRR study gets the operators data page built here. Other kinds without a page of
        // their own get an empty widget.
        case MsaEditorPage::Data: w = kind == MsaKind::Grr ? BuildGrrData() : new QWidget(m_tabs); break;
        case MsaEditorPage::Parts: w = BuildParts(); break;
        case MsaEditorPage::Operators: w = new QWidget(m_tabs); break;
        case MsaEditorPage::Conditions: w = BuildConditions(); break;
        case MsaEditorPage::Results: w = BuildResults(); break;
        // `m_charts` is set only here, so it stays null when the page list has no Charts page.
        case MsaEditorPage::Charts: w = m_charts = new MsaChartPage(kind, &logic.Dataset(), m_tabs); break;
      }
    }
    m_pages[page] = w;
    m_tabs->addTab(w, ToQ(MsaEditorPageTitle(page)));
  }
  // The signal is connected only after all tabs exist. Adding the first tab changes the current
  // index, and a connection already in place would compute results during construction.
  connect(m_tabs, &QTabWidget::currentChanged, this, &TfrmMSAInspection::PageShown);

  auto* buttons = new QHBoxLayout;
  auto* report = new QPushButton(QStringLiteral("О&тчет"), this);
  // The side buttons are kept from being default, so Enter in a field reaches OK.
  report->setAutoDefault(false);
  connect(report, &QPushButton::clicked, this, &TfrmMSAInspection::MakeReport);
  auto* settings = new QPushButton(QStringLiteral("Настро&йки отчета"), this);
  settings->setAutoDefault(false);
  connect(settings, &QPushButton::clicked, this, [this] {
    auto& hooks = MsaEditorHooksOf();
    // A change the settings window stored marks the dataset modified; Cancel leaves it untouched.
    if (hooks.editReportSettings && hooks.editReportSettings(this, m_logic.Dataset(), m_logic.Kind())) {
      m_logic.Dataset().Touch();
    }
  });
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TfrmMSAInspection::accept);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &TfrmMSAInspection::reject);
  buttons->addWidget(report);
  buttons->addWidget(settings);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs, 1);
  layout->addLayout(buttons);

  // Ctrl+Tab and Ctrl+Shift+Tab go through the pages from anywhere in the window.
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
  // The index wraps around: with 8 tabs, from the last tab (7) the next is (7 + 1) % 8 = 0.
  connect(next, &QShortcut::activated, this, [this] { m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count()); });
  auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
  connect(previous, &QShortcut::activated, this,
          [this] { m_tabs->setCurrentIndex((m_tabs->currentIndex() + m_tabs->count() - 1) % m_tabs->count()); });
  // Ctrl+Shift+Tab may reach Qt as Backtab. This second shortcut forwards to the first one's
  // signal, so both key forms go back one page.
  auto* previousBacktab = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
  connect(previousBacktab, &QShortcut::activated, previous, &QShortcut::activated);

  // Tabs are enabled or disabled before the first page is chosen.
  UpdatePages();
  ShowPage(logic.FirstPage());
  resize(1020, 640);
}

QWidget* TfrmMSAInspection::Page(MsaEditorPage page) const {
  const auto it = m_pages.find(page);
  // A page that is not in the list gives null, so `ShowPage` ignores it.
  return it == m_pages.end() ? nullptr : it->second;
}

void TfrmMSAInspection::ShowPage(MsaEditorPage page) {
  if (QWidget* w = Page(page)) m_tabs->setCurrentWidget(w);
}

QWidget* TfrmMSAInspection::BuildIdentification() {
  auto* page = new QWidget(m_tabs);
  auto* form = new QFormLayout(page);
  const TMSAInspection& s = m_logic.Study();
  const MsaEditorHistory& history = MsaEditorHistoryLists();
  m_info = new QLabel(LinesToQ(m_logic.InformationText()), page);
  m_info->setObjectName(QStringLiteral("information"));
  QFont mono = m_info->font();
  // A monospaced font keeps the columns of the information lines aligned.
  mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
  m_info->setFont(mono);
  form->addRow(m_info);
  m_name = new QLineEdit(ToQ(s.name), page);
  m_name->setMaxLength(static_cast<int>(TMSAInspection::kNameMax));
  FillCompleter(m_name, history.names);
  // `textEdited` fires only on user typing, so the later `setText` calls by code do not write
  // back. The date, combos and comment instead use the `m_filling` guard, because their signals
  // also fire on changes made by code.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_logic.SetName(FromQ(t)); });
  form->addRow(Buddy(QStringLiteral("&Название:"), m_name, page), m_name);
  m_note = new QLineEdit(ToQ(s.note), page);
  m_note->setMaxLength(static_cast<int>(TMSAInspection::kNoteMax));
  FillCompleter(m_note, history.names);
  connect(m_note, &QLineEdit::textEdited, this, [this](const QString& t) { m_logic.SetNote(FromQ(t)); });
  form->addRow(Buddy(QStringLiteral("&Примечание:"), m_note, page), m_note);
  m_date = new QDateEdit(ToQDate(s.date), page);
  m_date->setCalendarPopup(true);
  m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (!m_filling) m_logic.SetDate(FromQDate(d));
  });
  form->addRow(Buddy(QStringLiteral("&Дата обследования:"), m_date, page), m_date);

  const QString bookLabels[] = {QStringLiteral("&Ответственный:"), QStringLiteral("&Средство измерений:"),
                                QStringLiteral("&Изделие:")};
  // The references are copied once here; the list number of row i is i + 1.
  const UniRef refs[] = {s.responsible, s.gauge, s.detail};
  for (int i = 0; i < 3; ++i) {
    auto* row = new QHBoxLayout;
    // A name is typed (an element of the book, or a new one the book takes on OK) or chosen from
    // the book; F4 in the field opens the book, too.
    m_bookFields[i] = new QLineEdit(ToQ(m_logic.Dataset().RefName(i + 1, refs[i])), page);
    m_bookFields[i]->setMaxLength(100);
    const std::vector<std::string> names = m_logic.BookNames(i + 1);
    FillCompleter(m_bookFields[i], &names);
    // Finishing the edit, by Enter or by the focus leaving, hands the typed name to the logic.
    connect(m_bookFields[i], &QLineEdit::editingFinished, this, [this, i] { TakeBookField(i + 1); });
    auto* choose = new QToolButton(page);
    choose->setArrowType(Qt::DownArrow);
    choose->setToolTip(QStringLiteral("Выбрать из справочника (F4)"));
    connect(choose, &QToolButton::clicked, this, [this, i] { ChooseBook(i + 1); });
    // The editor filters the field's keys so that F4 opens the book; see `eventFilter`.
    m_bookFields[i]->installEventFilter(this);
    row->addWidget(m_bookFields[i], 1);
    row->addWidget(choose);
    form->addRow(Buddy(bookLabels[i], m_bookFields[i], page), row);
  }
  m_parameter = new QComboBox(page);
  m_parameter->setObjectName(QStringLiteral("parameter"));
  connect(m_parameter, &QComboBox::currentIndexChanged, this, [this](int index) {
    // During a refill, or when the combo is cleared (index −1), nothing is sent to the logic.
    if (m_filling || index < 0) return;
    m_logic.ChooseParameter(index);
    // The choice is followed by a rebuild of the list and its hints. That rebuild sets
    // `m_filling`, so it does not call back in here.
    FillParameters();
  });
  form->addRow(Buddy(QStringLiteral("Пара&метр:"), m_parameter, page), m_parameter);
  m_parameterHint = new QLabel(page);
  m_parameterHint->setStyleSheet(QStringLiteral("color: gray"));
  form->addRow(m_parameterHint);
  m_tolerance = new QLabel(page);
  form->addRow(m_tolerance);
  m_standard = new QComboBox(page);
  m_standard->setObjectName(QStringLiteral("standard"));
  for (int e = 1; e <= kMsaStandardEntries; ++e) m_standard->addItem(ToQ(MsaStandardEntryText(e)));
  // Standard entries are numbered from 1, combo rows from 0.
  m_standard->setCurrentIndex(m_logic.StandardEntry() - 1);
  connect(m_standard, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!m_filling) m_logic.SetStandardEntry(index + 1);
  });
  form->addRow(Buddy(QStringLiteral("Осно&вание для расчетов:"), m_standard, page), m_standard);
  m_comment = new QPlainTextEdit(ToQ(s.comment), page);
  connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
    if (!m_filling) m_logic.SetComment(FromQ(m_comment->toPlainText()));
  });
  form->addRow(Buddy(QStringLiteral("&Комментарий:"), m_comment, page), m_comment);
  // This runs after the parameter, hint and tolerance widgets exist, because `FillParameters` uses
  // all three.
  FillParameters();
  return page;
}

void TfrmMSAInspection::FillParameters() {
  // The guard covers the whole refill: `clear`, `addItem` and `setCurrentIndex` all emit
  // `currentIndexChanged`, which must not reach the logic.
  m_filling = true;
  const MsaParameterList list = m_logic.ParameterList();
  m_parameter->clear();
  for (const std::string& item : list.items) m_parameter->addItem(ToQ(item));
  m_parameter->setCurrentIndex(list.selected);
  m_parameter->setEnabled(list.choosable);
  m_parameter->setToolTip(ToQ(list.hint));
  m_parameterHint->setText(ToQ(list.hint));
  m_tolerance->setText(ToQ(m_logic.ToleranceLine()));
  // `m_approach` is null until the Calculation page has been built, and stays null for a page list
  // without it.
  if (m_approach) m_approach->setText(ToQ(m_logic.TvApproachText()));
  m_filling = false;
}

void TfrmMSAInspection::ChooseBook(int listNo) {
  TMSAInspection& s = m_logic.Study();
  // The book opens on the study's current reference for that list; list 3 and any other number
  // mean the detail.
  UniRef ref = listNo == 1 ? s.responsible : listNo == 2 ? s.gauge : s.detail;
  const bool chosen =
      ShowReferenceBook(msa::DatasetBookContext(m_logic.Dataset(), listNo), ref, false, this, Session().Config());
  // The book may have been edited there: the names offered while typing follow it.
  const std::vector<std::string> names = m_logic.BookNames(listNo);
  // The completer is rebuilt even when nothing was chosen, since the book could have been edited
  // while it was open.
  FillCompleter(m_bookFields[listNo - 1], &names);
  if (!chosen) return;
  switch (listNo) {
    case 1: m_logic.SetResponsible(ref); break;
    case 2: m_logic.SetGauge(ref); break;
    default: m_logic.SetDetail(ref); break;
  }
  // The field shows the name as the logic now holds it, not the text that was typed.
  m_bookFields[listNo - 1]->setText(ToQ(m_logic.BookFieldText(listNo)));
  // The parameters are refilled after any choice from a book.
  FillParameters();
}

void TfrmMSAInspection::TakeBookField(int listNo) {
  QLineEdit* field = m_bookFields[listNo - 1];
  // An unchanged text returns at once. Focus passing through the field without an edit therefore
  // types nothing into the book.
  if (!field || FromQ(field->text()) == m_logic.BookFieldText(listNo)) return;
  m_logic.TypeBookName(listNo, FromQ(field->text()));
  field->setText(ToQ(m_logic.BookFieldText(listNo)));
  // Only a new detail (list 3) changes the parameter list, so only then is it refilled.
  if (listNo == 3) FillParameters();
}

QWidget* TfrmMSAInspection::BuildInitialSettings() {
  auto* page = new QWidget(m_tabs);
  auto* form = new QFormLayout(page);
  m_trials = new QLineEdit(page);
  m_trials->setObjectName(QStringLiteral("trials"));
  m_partCount = new QLineEdit(page);
  m_partCount->setObjectName(QStringLiteral("parts"));
  form->addRow(Buddy(QStringLiteral("Количество &попыток измерений (1..5):"), m_trials, page), m_trials);
  form->addRow(Buddy(QStringLiteral("Количество &образцов (2..20):"), m_partCount, page), m_partCount);
  auto* group = new QGroupBox(QStringLiteral("Контролеры"), page);
  auto* groupLayout = new QVBoxLayout(group);
  m_persons = new QRadioButton(QStringLiteral("&сотрудники (из справочника)"), group);
  m_factors = new QRadioButton(QStringLiteral("&факторы (произвольные названия)"), group);
  groupLayout->addWidget(m_persons);
  groupLayout->addWidget(m_factors);
  form->addRow(group);
  m_create = new QPushButton(QStringLiteral("Со&здать"), page);
  m_create->setObjectName(QStringLiteral("create"));
  m_create->setAutoDefault(false);
  connect(m_create, &QPushButton::clicked, this, [this] {
    // `CreateGrr` reads the two texts. On a refusal, the trials field gets the focus and nothing
    // else changes.
    if (!m_logic.CreateGrr(FromQ(m_trials->text()), FromQ(m_partCount->text()), m_persons->isChecked())) {
      m_trials->setFocus();
      return;
    }
    // The order is as follows. The fields are locked first, then tabs are enabled and the operator
    // and part lists filled, and only then is the Data page shown.
    FillCreation();
    UpdatePages();
    FillOperators();
    FillParts();
    ShowPage(MsaEditorPage::Data);
  });
  form->addRow(m_create);
  FillCreation();
  return page;
}

void TfrmMSAInspection::FillCreation() {
  const TMSAInspection_GRR* grr = m_logic.Grr();
  // Only a GRR study has these settings; for other kinds, the fields keep what they had.
  if (!grr) return;
  const bool done = grr->InitialSettingsDone();
  // Before the settings are taken, the fields show the texts the logic holds for creation.
  // Afterwards, they show the record's numbers.
  m_trials->setText(done ? QString::number(grr->data.trials) : ToQ(m_logic.CreationTrials()));
  m_partCount->setText(done ? QString::number(grr->data.parts) : ToQ(m_logic.CreationParts()));
  (grr->data.operatorsArePersons ? m_persons : m_factors)->setChecked(true);
  // Once the settings are taken, all five controls stay disabled, so trials, parts and operator
  // kind cannot change.
  for (QWidget* w : std::initializer_list<QWidget*>{m_trials, m_partCount, m_persons, m_factors, m_create}) {
    w->setEnabled(!done);
  }
}

QWidget* TfrmMSAInspection::BuildCalculation() {
  auto* page = new QWidget(m_tabs);
  auto* form = new QFormLayout(page);
  m_approach = new QLabel(ToQ(m_logic.TvApproachText()), page);
  m_approach->setObjectName(QStringLiteral("approach"));
  auto* change = new QPushButton(QStringLiteral("&Подход к расчету TV..."), page);
  change->setAutoDefault(false);
  connect(change, &QPushButton::clicked, this, [this] {
    // When the logic reports an error for the dialog, that error is shown and the dialog is not
    // opened.
    if (const std::string error = m_logic.TvDialog().error; !error.empty()) {
      ShowError(error);
      return;
    }
    TvApproachDialog dialog(m_logic, this);
    if (dialog.exec() == QDialog::Accepted) m_approach->setText(ToQ(m_logic.TvApproachText()));
  });
  form->addRow(new QLabel(QStringLiteral("Полная изменчивость (TV):"), page), m_approach);
  auto* changeRow = new QHBoxLayout;
  changeRow->addWidget(change);
  changeRow->addStretch(1);
  form->addRow(changeRow);
  if (m_logic.Kind() == MsaKind::Grr) {
    m_method = new QComboBox(page);
    m_method->setObjectName(QStringLiteral("method"));
    // Each item carries its method number as data. A stored method that is not offered gives −1
    // from `findData`, and the first item is selected instead.
    for (int m : MsaOfferedGrrMethods()) m_method->addItem(ToQ(std::string(GrrMethodName(m))), m);
    m_method->setCurrentIndex(std::max(0, m_method->findData(m_logic.GrrMethod())));
    connect(m_method, &QComboBox::currentIndexChanged, this, [this](int) {
      if (!m_filling) m_logic.SetGrrMethod(m_method->currentData().toInt());
    });
    form->addRow(Buddy(QStringLiteral("&Метод расчета:"), m_method, page), m_method);
  }
  return page;
}

QWidget* TfrmMSAInspection::BuildGrrData() {
  auto* page = new QWidget(m_tabs);
  auto* layout = new QVBoxLayout(page);
  // Insert adds, Enter and a double click edit, Delete deletes.
  m_operators = new EntryListView("operators", page);
  m_operatorCells = new QStandardItemModel(m_operators);
  m_operators->setModel(m_operatorCells);
  m_operators->horizontalHeader()->setStretchLastSection(false);
  connect(m_operators, &EntryListView::insertRequested, this, [this] { AddOperator(); });
  connect(m_operators, &EntryListView::editRequested, this, [this] { EditOperator(m_operators->CurrentRow()); });
  connect(m_operators, &EntryListView::deleteRequested, this, [this] { DeleteOperator(m_operators->CurrentRow()); });
  layout->addWidget(Buddy(QStringLiteral("&Контролеры и их результаты измерений:"), m_operators, page));
  layout->addWidget(m_operators, 1);
  auto* buttons = new QHBoxLayout;
  const QString titles[] = {QStringLiteral("Доб&авить"), QStringLiteral("Изм&енить"), QStringLiteral("&Удалить")};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(titles[i], page);
    b->setAutoDefault(false);
    // The current row is read before the action, because Add and Delete refill the list.
    connect(b, &QPushButton::clicked, this, [this, i] {
      const int row = m_operators->CurrentRow();
      if (i == 0) AddOperator();
      if (i == 1) EditOperator(row);
      if (i == 2) DeleteOperator(row);
    });
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  FillOperators();
  return page;
}

void TfrmMSAInspection::FillOperators() {
  if (!m_operators || !m_logic.Grr()) return;
  // One row per operator and trial, a column per part: the data as they were measured.
  const TOperators& d = m_logic.Grr()->data;
  const auto labels = m_logic.GrrOperatorRows();
  // The trial count is clamped to 1..kMaxTrials, so each operator takes at least one row.
  const int trials = std::max(1, std::min<int>(d.trials, TOperators::kMaxTrials));
  const int parts = std::min<int>(d.parts, TOperators::kMaxParts);
  m_operatorCells->clear();
  m_operatorCells->setColumnCount(2 + parts);
  QStringList headers{QStringLiteral("Контролер"), QStringLiteral("Попытка")};
  for (int p = 0; p < parts; ++p) {
    const bool active = d.partList[static_cast<std::size_t>(p)].active;
    // A part excluded from the calculations is marked "(x)" in its column header.
    headers << QString::number(p + 1) + (active ? QString() : QStringLiteral(" (x)"));
  }
  m_operatorCells->setHorizontalHeaderLabels(headers);
  m_operatorCells->setRowCount(static_cast<int>(labels.size()) * trials);
  const int decimals = d.decimals;
  for (int o = 0; o < static_cast<int>(labels.size()); ++o) {
    const GrrOperator& op = d.operators[static_cast<std::size_t>(o)];
    for (int t = 0; t < trials; ++t) {
      // Operator o, trial t sits at row o·trials + t; for example, with 2 trials, operator 1's
      // second trial is row 3.
      const int row = o * trials + t;
      QString name;
      // The operator's name appears only on the row of the first trial.
      if (t == 0) name = ToQ(labels[static_cast<std::size_t>(o)]) + (op.active ? QString() : QStringLiteral(" (неактивен)"));
      m_operatorCells->setItem(row, 0, new QStandardItem(name));
      m_operatorCells->setItem(row, 1, new QStandardItem(QString::number(t + 1)));
      for (int p = 0; p < parts; ++p) {
        const double v = op.values[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)];
        // A value that is MSA-empty shows as a blank cell. Others are formatted with the record's
        // decimals.
        auto* cell = new QStandardItem(IsMsaEmpty(v) ? QString() : ToQ(msa::ParameterNumberText(v, decimals)));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A cell of an inactive operator or an inactive part is greyed.
        if (!op.active || !d.partList[static_cast<std::size_t>(p)].active) cell->setForeground(QBrush(Qt::gray));
        m_operatorCells->setItem(row, 2 + p, cell);
      }
    }
  }
  m_operators->setColumnWidth(0, 200);
  m_operators->setColumnWidth(1, 64);
  for (int p = 0; p < parts; ++p) m_operators->setColumnWidth(2 + p, 62);
}

int TfrmMSAInspection::OperatorOfRow(int row) const {
  if (!m_logic.Grr() || row < 0) return -1;
  const int trials = std::max(1, std::min<int>(m_logic.Grr()->data.trials, TOperators::kMaxTrials));
  // The row number is divided by the trial count: with 3 trials, row 7 is operator 2. A row past
  // the last operator, a negative row or a study that is not GRR gives −1.
  const int index = row / trials;
  return index < static_cast<int>(m_logic.Grr()->data.operators.size()) ? index : -1;
}

void TfrmMSAInspection::AddOperator() {
  // Nothing is added until the initial settings are taken.
  if (!m_logic.Grr() || !m_logic.Grr()->InitialSettingsDone()) return;
  MsaOperatorDialog dialog(m_logic, -1, this);
  if (dialog.exec() != QDialog::Accepted) return;
  FillOperators();
  const int trials = std::max(1, std::min<int>(m_logic.Grr()->data.trials, TOperators::kMaxTrials));
  // A new operator is appended, so its first row is the trial count up from the end.
  m_operators->SelectRow(m_operatorCells->rowCount() - trials);
}

void TfrmMSAInspection::EditOperator(int row) {
  const int index = OperatorOfRow(row);
  if (index < 0) return;
  MsaOperatorDialog dialog(m_logic, index, this);
  if (dialog.exec() != QDialog::Accepted) return;
  FillOperators();
  // After the refill, the same row is selected again.
  m_operators->SelectRow(row);
}

void TfrmMSAInspection::DeleteOperator(int row) {
  const int index = OperatorOfRow(row);
  const auto labels = m_logic.GrrOperatorRows();
  if (index < 0) return;
  // The operator goes only after the user confirms the question.
  if (!Ask("Удалить контролера " + Quoted(labels[static_cast<std::size_t>(index)]) + " вместе с его результатами?")) {
    return;
  }
  m_logic.DeleteGrrOperator(index);
  FillOperators();
}

QWidget* TfrmMSAInspection::BuildParts() {
  auto* page = new QWidget(m_tabs);
  auto* layout = new QVBoxLayout(page);
  // Enter and a double click edit; the parts are neither added nor deleted here.
  m_parts = new EntryListView("parts", page);
  m_partCells = new QStandardItemModel(m_parts);
  m_partCells->setHorizontalHeaderLabels({QStringLiteral("Образец"), QStringLiteral("Активен"),
                                          QStringLiteral("Опорное значение"), QStringLiteral("Примечание")});
  m_parts->setModel(m_partCells);
  connect(m_parts, &EntryListView::editRequested, this, [this] { EditPartRow(m_parts->CurrentRow()); });
  layout->addWidget(Buddy(QStringLiteral("&Образцы:"), m_parts, page));
  layout->addWidget(m_parts, 1);
  auto* edit = new QPushButton(QStringLiteral("Изм&енить..."), page);
  edit->setAutoDefault(false);
  connect(edit, &QPushButton::clicked, this, [this] { EditPartRow(m_parts->CurrentRow()); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(edit);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  FillParts();
  return page;
}

void TfrmMSAInspection::FillParts() {
  if (!m_parts) return;
  const auto rows = m_logic.GrrPartRows();
  m_partCells->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    const QString cells[] = {ToQ(row.number), row.active ? QStringLiteral("да") : QStringLiteral("нет"),
                             ToQ(row.reference), ToQ(row.note)};
    for (int c = 0; c < 4; ++c) m_partCells->setItem(r, c, new QStandardItem(cells[c]));
  }
}

void TfrmMSAInspection::EditPartRow(int row) {
  TMSAInspection_GRR* grr = m_logic.Grr();
  // `EditPart` returns false on Cancel and for a row out of range, including −1 when nothing is
  // selected. In both cases nothing is marked changed.
  if (!grr || !EditPart(grr->data, row, this)) return;
  m_logic.MarkChanged();
  FillParts();
  m_parts->SelectRow(row);
}

QWidget* TfrmMSAInspection::BuildConditions() {
  auto* page = new QWidget(m_tabs);
  auto* form = new QFormLayout(page);
  const MsaEditorHistory& history = MsaEditorHistoryLists();
  m_sampling = new QLineEdit(ToQ(m_logic.Study().samplingConditions), page);
  m_sampling->setMaxLength(250);
  FillCompleter(m_sampling, history.conditions);
  connect(m_sampling, &QLineEdit::textEdited, this, [this](const QString& t) { m_logic.SetSamplingConditions(FromQ(t)); });
  m_referenceCond = new QLineEdit(ToQ(m_logic.Study().referenceConditions), page);
  m_referenceCond->setMaxLength(250);
  FillCompleter(m_referenceCond, history.conditions);
  connect(m_referenceCond, &QLineEdit::textEdited, this,
          [this](const QString& t) { m_logic.SetReferenceConditions(FromQ(t)); });
  form->addRow(Buddy(QStringLiteral("Условия &отбора образцов:"), m_sampling, page), m_sampling);
  form->addRow(Buddy(QStringLiteral("Условия определения опорных &значений образцов:"), m_referenceCond, page),
               m_referenceCond);
  return page;
}

QWidget* TfrmMSAInspection::BuildResults() {
  auto* page = new QWidget(m_tabs);
  auto* layout = new QVBoxLayout(page);
  m_resultsCaption = new QLabel(page);
  QFont bold = m_resultsCaption->font();
  bold.setBold(true);
  m_resultsCaption->setFont(bold);
  layout->addWidget(m_resultsCaption);
  m_results = MakeList({QStringLiteral("Показатель"), QStringLiteral("Значение"), QStringLiteral("Комментарий")}, page);
  m_results->setObjectName(QStringLiteral("results"));
  m_results->setColumnWidth(0, 340);
  m_results->setColumnWidth(1, 260);
  // The analysis of variance below the method's figures, when the report settings ask for it: one
  // grid of its tables, each under a title row.
  m_anova = new QTableWidget(0, 7, page);
  m_anova->setObjectName(QStringLiteral("anova"));
  m_anova->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_anova->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_anova->horizontalHeader()->hide();
  m_anova->verticalHeader()->hide();
  m_anova->setColumnWidth(0, 300);
  // The grid starts hidden; `FillAnova` shows it when the logic asks for it.
  m_anova->hide();
  auto* split = new QSplitter(Qt::Vertical, page);
  split->addWidget(m_results);
  split->addWidget(m_anova);
  split->setChildrenCollapsible(false);
  layout->addWidget(split, 1);
  m_resultText = new QLabel(page);
  m_resultText->setObjectName(QStringLiteral("resultText"));
  m_resultText->setWordWrap(true);
  m_resultText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_resultText);
  return page;
}

void TfrmMSAInspection::FillAnova() {
  // The spans and rows are cleared on every fill, because the rows below are appended.
  m_anova->clearSpans();
  m_anova->setRowCount(0);
  m_anova->setVisible(m_logic.ShowsAnova());
  if (!m_anova->isVisible()) return;
  const msa::GrrAnovaText text = m_logic.AnovaText();
  QFont bold = m_anova->font();
  bold.setBold(true);
  // A spanned row puts one text in the first cell and stretches it over all seven columns.
  const auto spanned = [&](const std::string& line, bool heading) {
    const int row = m_anova->rowCount();
    m_anova->insertRow(row);
    auto* item = new QTableWidgetItem(ToQ(line));
    if (heading) item->setFont(bold);
    m_anova->setItem(row, 0, item);
    m_anova->setSpan(row, 0, 1, m_anova->columnCount());
  };
  // Values past the seventh are dropped. The first column is left aligned, the others centred.
  const auto cells = [&](const std::vector<std::string>& values, bool heading) {
    const int row = m_anova->rowCount();
    m_anova->insertRow(row);
    for (int c = 0; c < static_cast<int>(values.size()) && c < m_anova->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(ToQ(values[static_cast<std::size_t>(c)]));
      if (heading) item->setFont(bold);
      if (c > 0) item->setTextAlignment(Qt::AlignCenter);
      m_anova->setItem(row, c, item);
    }
  };
  // The rows follow the order of the text: heading, optional message, then per table its title,
  // column headings and rows, and finally the optional line after the tables.
  spanned(text.heading, true);
  if (!text.message.empty()) spanned(text.message, false);
  for (const msa::AnovaTextTable& table : text.tables) {
    spanned(table.title, true);
    cells(table.headings, true);
    for (const std::vector<std::string>& row : table.rows) cells(row, false);
  }
  if (!text.ndcLine.empty()) spanned(text.ndcLine, false);
}

void TfrmMSAInspection::FillResults() {
  const msa::MsaStudyResults* r = m_logic.Pages().Results();
  // Without the results list, the page is not in this editor and nothing is filled.
  if (!m_results) return;
  const auto rows = m_logic.Pages().ResultRows();
  m_results->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const msa::MsaResultRow& row = rows[static_cast<std::size_t>(i)];
    auto* name = new QTableWidgetItem(ClassIcon(row.cls), ToQ(row.name));
    m_results->setItem(i, 0, name);
    m_results->setItem(i, 1, new QTableWidgetItem(ToQ(row.value)));
    m_results->setItem(i, 2, new QTableWidgetItem(ToQ(row.comment)));
  }
  FillAnova();
  m_resultsCaption->setText(r ? ToQ(r->page.caption) : QString());
  QString text = r ? LinesToQ(r->longText) : QString();
  // The attention hint goes with the average and range method's results.
  const bool hinted = m_logic.Kind() != MsaKind::Grr || m_logic.GrrMethod() == 2;
  // The hint goes after the long text, on a new line.
  if (r && hinted && !r->hint.empty()) text += QStringLiteral("\n") + ToQ(r->hint);
  m_resultText->setText(text);
}

void TfrmMSAInspection::UpdatePages() {
  // Each tab's enabled state is asked of the logic anew, so a page can become available once data
  // allow it.
  for (const auto& [page, widget] : m_pages) m_tabs->setTabEnabled(m_tabs->indexOf(widget), m_logic.PageEnabled(page));
}

void TfrmMSAInspection::PageShown(int index) {
  QWidget* w = m_tabs->widget(index);
  const bool results = w == Page(MsaEditorPage::Results);
  const bool charts = w == Page(MsaEditorPage::Charts);
  // Only the Results and Charts tabs trigger a computation.
  if (!results && !charts) return;
  // The results follow the data whenever they are looked at.
  if (!m_logic.ComputeForDisplay()) {
    // When the computation is refused, the page the logic names is shown instead.
    ShowPage(m_logic.FocusPage());
    return;
  }
  for (const MsaKindDataPage& p : m_kindPages) {
    // The kind pages are reloaded before the results are filled and the charts are shown.
    if (p.reload) p.reload();
  }
  if (results) FillResults();
  if (charts && m_charts) m_charts->Show(&m_logic.Study());
}

void TfrmMSAInspection::MakeReport() {
  // The report computes on its own, from whatever page it is called. A refusal stops it silently
  // here.
  const msa::MsaStudyResults* r = m_logic.Pages().Compute(m_logic.Dataset());
  if (!r) return;
  const std::optional<std::string> folder = ReportFolders().MakeReportFolder();
  if (!folder) return;  // the folder's error was shown
  msa::MsaReportContext ctx = msa::MsaReportContextOf(m_logic.Dataset(), m_logic.Study());
  // The pictures are written into the report folder before the document that refers to them.
  ctx.pictures = render::WriteMsaReportPictures(m_logic.Dataset(), m_logic.Study(), MsaChartSettings(), ctx.lang, *folder);
  const auto document = msa::WriteMsaReport(*r, ctx, m_logic.Study(), *folder);
  if (!document) return;
  TReportTask task;
  task.document = *document;
  task.reportsFolder = PermanentReportsFolder();
  task.caption = "Отчет MSA";
  task.emailButton = false;
  task.wordExportUnsupported = true;
  // The report window offers its settings button only when a report settings hook is set.
  task.settingsButton = static_cast<bool>(MsaEditorHooksOf().editReportSettings);
  task.logNumber = m_logic.Dataset().slot;
  // Choosing Settings in the report window opens the report settings window. A stored change marks
  // the dataset modified and refills the results.
  if (ShowReport(task) == ReportResult::Settings && MsaEditorHooksOf().editReportSettings) {
    if (MsaEditorHooksOf().editReportSettings(this, m_logic.Dataset(), m_logic.Kind())) {
      m_logic.Dataset().Touch();
      FillResults();  // the settings decide whether the analysis of variance is shown
    }
  }
}

void TfrmMSAInspection::accept() {
  // A name still being typed counts (Enter reaches OK before the field lets go of it).
  for (int listNo = 1; listNo <= 3; ++listNo) TakeBookField(listNo);
  // A typed bias reference that does not read waits in the record: the study's readiness check
  // at OK names it.
  switch (m_logic.Confirm()) {
    case MsaEditorLogic::Outcome::StayOpen:
      // The page the logic names is shown, with the name field focused when that page is
      // Identification.
      ShowPage(m_logic.FocusPage());
      if (m_logic.FocusPage() == MsaEditorPage::Identification && m_name) m_name->setFocus();
      return;
    case MsaEditorLogic::Outcome::Saved: QDialog::accept(); return;
    // `QDialog::reject` is called directly, so the `Abandon` step of this class's `reject` is not
    // run on top of the logic's own decision to close.
    case MsaEditorLogic::Outcome::Closed: QDialog::reject(); return;
  }
}

void TfrmMSAInspection::reject() {
  // The window closes only when `Abandon` agrees; otherwise it stays open. Esc and the Close
  // button also come here.
  if (m_logic.Abandon()) QDialog::reject();
}

bool TfrmMSAInspection::eventFilter(QObject* watched, QEvent* event) {
  // F4 in a book field opens its book.
  for (int i = 0; i < 3; ++i) {
    // Only a key press of F4 in one of the three book fields is taken; every other event goes on
    // to the default handling.
    if (watched == m_bookFields[i] && event->type() == QEvent::KeyPress) {
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
        ChooseBook(i + 1);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool EditStudy(TDatasetMSA& dataset, int studyNo, int kind, const std::string& datasetName, QWidget* parent) {
  MsaEditorLogic logic(dataset, datasetName, MsaEditorHistoryLists());
  // When the logic cannot open the study, no window is shown and false is returned.
  if (!logic.Open(studyNo, kind)) return false;
  TfrmMSAInspection window(logic, parent);
  // True only when the window closed through OK with the study saved.
  return window.exec() == QDialog::Accepted;
}

int ChooseStudyKind(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("studyKindChooser"));
  dialog.setWindowTitle(QStringLiteral("Создание обследования измерительной системы"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  auto* label = new QLabel(QStringLiteral("&Выберите из списка тип обследования измерительной системы, которое нужно создать"),
                           &dialog);
  label->setWordWrap(true);
  label->setBuddy(list);
  // The colours are taken in the order of `kCreatableKinds`, one per kind.
  static const QColor colours[] = {QColor(40, 90, 200), QColor(0, 150, 80), QColor(200, 120, 0), QColor(150, 0, 150),
                                   QColor(180, 30, 30)};
  int i = 0;
  for (int kind : MsaDatasetWindowLogic::kCreatableKinds) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colours[i++]);
    const MsaKindInfo* row = MsaKindRow(kind);
    // A kind without a row in the kind table gets an empty name.
    auto* item = new QListWidgetItem(QIcon(pixmap), ToQ(row ? row->name : ""), list);
    item->setData(Qt::UserRole, kind);
  }
  list->setCurrentRow(0);
  QDialogButtonBox* box = EditorButtons(&dialog);
  // A double click accepts with the clicked item as the current one.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(label);
  layout->addWidget(list, 1);
  layout->addWidget(box);
  // Cancel returns 0; otherwise the kind number stored on the chosen item is returned.
  if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return 0;
  return list->currentItem()->data(Qt::UserRole).toInt();
}

}  // namespace mv::ui
