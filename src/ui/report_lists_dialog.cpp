/*
 * Shows a dataset's report kinds and, when the logic allows it, its attestation kinds, as two tab
 * pages. Each page has a list with add, edit, copy and delete buttons and a details panel. Every
 * row stores the 1-based position of its item, with 0 meaning no row. Edits go through
 * ReportKindEditor or AttestKindEditor on a copy and then into the logic, after which Fill
 * rebuilds the lists and keeps the selection. On OK, done runs the logic's Accept; Edit reports
 * whether that wrote, and Choose returns the id of the picked row.
 */
#include "ui/report_lists_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/services.h"
#include "ui/attest_kind_editor.h"
#include "ui/report_kind_editor.h"
#include "ui/ui_text.h"
#include "ui/window_teardown.h"

namespace mv::ui {
namespace {

// Positions are 1-based, and position - 1 indexes the logic's items. A value of 0 means no current
// row.
constexpr int kPositionRole = Qt::UserRole + 1;

TDateTime Now() { return platform::Current<platform::IClock>().Now(); }

// The last column stretches to the width; Fill sizes the others to their contents.
QTreeWidget* MakeList(const char* name, const QStringList& heads, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setColumnCount(static_cast<int>(heads.size()));
  list->setHeaderLabels(heads);
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(true);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(true);
  return list;
}

}  // namespace

ReportListsDialog::ReportListsDialog(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot,
                                     QWidget* parent)
    : QDialog(parent), m_logic(dataset, kind, datasetName, logSlot, Now()) {
  setObjectName(QStringLiteral("dlgReportLists"));
  setWindowTitle(ToQ(m_logic.Caption()));
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(QStringLiteral("Это список шаблонов для текущего файлового набора данных"), this);
  layout->addWidget(note);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("pages"));
  layout->addWidget(m_pages, 1);

  // Builds one page. The prefix of the object names compares `list` with m_reports, so m_reports
  // must be assigned before this is called for the report list.
  const auto page = [this](QTreeWidget* list, QLabel*& caption, QLabel*& details) {
    auto* widget = new QWidget(m_pages);
    auto* box = new QVBoxLayout(widget);
    caption = new QLabel(widget);
    box->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const QString& text, const QString& name, void (ReportListsDialog::*slot)()) {
      auto* b = new QPushButton(text, widget);
      b->setObjectName(name);
      // Without autoDefault a side button does not take over Enter when it has the focus, so Enter
      // still reaches the OK button.
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, slot);
      buttons->addWidget(b);
    };
    const QString prefix = list == m_reports ? QStringLiteral("report") : QStringLiteral("attest");
    button(QStringLiteral("&Добавить..."), prefix + QStringLiteral("Add"), &ReportListsDialog::Add);
    button(QStringLiteral("&Изменить..."), prefix + QStringLiteral("Edit"), &ReportListsDialog::EditCurrent);
    button(QStringLiteral("&Копировать..."), prefix + QStringLiteral("Copy"), &ReportListsDialog::Copy);
    button(QStringLiteral("&Удалить"), prefix + QStringLiteral("Delete"), &ReportListsDialog::Delete);
    buttons->addStretch(1);
    row->addLayout(buttons);
    box->addLayout(row, 1);
    details = new QLabel(widget);
    details->setObjectName(prefix + QStringLiteral("Details"));
    details->setWordWrap(true);
    // Reserves room for two text lines plus 8 pixels, so the panel keeps its height when the
    // details are short.
    details->setMinimumHeight(2 * details->fontMetrics().height() + 8);
    details->setFrameShape(QFrame::StyledPanel);
    box->addWidget(details);
    // Both lists call the same ShowDetails, which refreshes the panels of both pages.
    connect(list, &QTreeWidget::currentItemChanged, this, &ReportListsDialog::ShowDetails);
    connect(list, &QTreeWidget::itemDoubleClicked, this, &ReportListsDialog::EditCurrent);
    return widget;
  };
  m_reports = MakeList("reportKinds",
                       {QStringLiteral(" #"), QStringLiteral(" Название шаблона отчета"), QStringLiteral(" Парам."),
                        QStringLiteral(" Рис."), QStringLiteral(" Заголовок")},
                       this);
  m_pages->addTab(page(m_reports, m_reportCaption, m_reportDetails), QStringLiteral(" &Шаблоны отчетов "));
  // Without the attestation page, m_attests and its caption and details labels are not created.
  // Every later use first checks m_attests.
  if (m_logic.AttestPageShown()) {
    m_attests = MakeList("attestKinds",
                         {QStringLiteral(" #"), QStringLiteral(" Название вида аттестации"), QStringLiteral(" Условия")},
                         this);
    m_pages->addTab(page(m_attests, m_attestCaption, m_attestDetails), QStringLiteral(" &Виды аттестации "));
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // These shortcuts act in the whole dialog and work on whichever page is current.
  auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), this);
  connect(insert, &QShortcut::activated, this, &ReportListsDialog::Add);
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), this);
  connect(remove, &QShortcut::activated, this, &ReportListsDialog::Delete);
  // Switching tabs refreshes the details.
  connect(m_pages, &QTabWidget::currentChanged, this, &ReportListsDialog::ShowDetails);

  // Fill runs after both lists and labels exist, because it writes to all of them.
  Fill();
  resize(760, 440);
  m_reports->setFocus();
}

ReportListsDialog::~ReportListsDialog() { DeleteChildrenFirst(*this); }

bool ReportListsDialog::Edit(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot,
                             QWidget* parent) {
  ReportListsDialog dialog(dataset, kind, datasetName, logSlot, parent);
  // True only on acceptance and when done stored true under "wrote", that is, when the logic's
  // Accept wrote. On cancel the property is never set and reads as false.
  return dialog.exec() == QDialog::Accepted && dialog.result() == QDialog::Accepted &&
         dialog.property("wrote").toBool();
}

bool ReportListsDialog::Choose(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot,
                               bool attestation, std::uint16_t& id, QWidget* parent) {
  ReportListsDialog dialog(dataset, kind, datasetName, logSlot, parent);
  // Opens on the attestation page only when it is asked for and exists; otherwise on the report
  // page. The id is looked up and its row preselected.
  const bool attestPage = attestation && dialog.m_attests != nullptr;
  if (attestPage) dialog.m_pages->setCurrentIndex(1);
  // The row is read later from this list, even if the user switched tabs before OK.
  QTreeWidget* list = attestPage ? dialog.m_attests : dialog.m_reports;
  dialog.Select(list, attestPage ? dialog.m_logic.Attests().Find(id) : dialog.m_logic.Reports().Find(id));
  // OK still goes through done, so changes made while choosing are accepted too.
  if (dialog.exec() != QDialog::Accepted) return false;
  const QTreeWidgetItem* item = list->currentItem();
  const int position = item ? item->data(0, kPositionRole).toInt() : 0;
  // No row, or a position past the items, returns false and leaves `id` as it was.
  if (position < 1) return false;
  const auto at = static_cast<std::size_t>(position - 1);
  if (attestPage) {
    if (at >= dialog.m_logic.Attests().items.size()) return false;
    id = dialog.m_logic.Attests().items[at].id;
  } else {
    if (at >= dialog.m_logic.Reports().items.size()) return false;
    id = dialog.m_logic.Reports().items[at].id;
  }
  return true;
}

void ReportListsDialog::done(int result) {
  // The logic's Accept runs only for OK. Its result is kept as a dynamic property, which Edit
  // reads after exec.
  if (result == QDialog::Accepted) setProperty("wrote", m_logic.Accept());
  QDialog::done(result);
}

// Page index 1 is the attestation page only when that page exists.
bool ReportListsDialog::AttestPage() const { return m_attests != nullptr && m_pages->currentIndex() == 1; }

QTreeWidget* ReportListsDialog::List() const { return AttestPage() ? m_attests : m_reports; }

int ReportListsDialog::CurrentPosition() const {
  const QTreeWidgetItem* item = List()->currentItem();
  return item ? item->data(0, kPositionRole).toInt() : 0;
}

// Makes current the row whose stored position matches. With no match, the first row is taken, but
// only when nothing is current; an empty list keeps no current row.
void ReportListsDialog::Select(QTreeWidget* list, int position) {
  for (int r = 0; r < list->topLevelItemCount(); ++r) {
    if (list->topLevelItem(r)->data(0, kPositionRole).toInt() == position) list->setCurrentItem(list->topLevelItem(r));
  }
  if (!list->currentItem() && list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

void ReportListsDialog::Fill() {
  // Returns the position that was current before clearing, so Select can restore it. For example,
  // position 3 current before the rebuild is made current again; if it was deleted, Select falls
  // back to the first row.
  const auto fill = [](QTreeWidget* list, const std::vector<int>& rows, auto texts) {
    const int current = list->currentItem() ? list->currentItem()->data(0, kPositionRole).toInt() : 0;
    list->clear();
    for (const int position : rows) {
      QStringList cells;
      for (const std::string& t : texts(position)) cells << ToQ(t);
      auto* item = new QTreeWidgetItem(cells);
      item->setData(0, kPositionRole, position);
      list->addTopLevelItem(item);
    }
    // Every column except the last is sized; the last one stretches.
    for (int c = 0; c + 1 < list->columnCount(); ++c) list->resizeColumnToContents(c);
    return current;
  };
  const int report = fill(m_reports, m_logic.ReportRows(), [this](int p) { return m_logic.ReportRowTexts(p); });
  Select(m_reports, report);
  m_reportCaption->setText(ToQ(m_logic.ReportPageCaption()));
  if (m_attests) {
    const int attest = fill(m_attests, m_logic.AttestRows(), [this](int p) { return m_logic.AttestRowTexts(p); });
    Select(m_attests, attest);
    m_attestCaption->setText(ToQ(m_logic.AttestPageCaption()));
  }
  ShowDetails();
}

void ReportListsDialog::ShowDetails() {
  const auto position = [](QTreeWidget* list) {
    return list->currentItem() ? list->currentItem()->data(0, kPositionRole).toInt() : 0;
  };
  // Both panels are refreshed whichever list changed. Report details come as lines, and
  // attestation details as one text.
  m_reportDetails->setText(LinesToQ(m_logic.ReportDetails(position(m_reports))));
  if (m_attests) m_attestDetails->setText(ToQ(m_logic.AttestDetails(position(m_attests))));
}

// Position 0 means a new entry: the logic adds it and returns its position, and a returned 0 means
// nothing was added and nothing is redrawn. Otherwise the item at that position is replaced.
bool ReportListsDialog::EditReport(int position, TReportKind kind) {
  if (!ReportKindEditor::Edit(m_logic.Dataset(), m_logic.Reports(), position, kind, this)) return false;
  // `kind` is taken by value, so the editor works on a copy, and a cancel leaves the logic
  // unchanged.
  if (position == 0) {
    position = m_logic.AddReportKind(std::move(kind));
    if (position == 0) return false;
  } else {
    m_logic.ReplaceReportKind(position, std::move(kind));
  }
  Fill();
  // The edited or added entry is selected after the rebuild.
  Select(m_reports, position);
  return true;
}

bool ReportListsDialog::EditAttest(int position, TAttestKind kind) {
  if (!AttestKindEditor::Edit(m_logic.Dataset(), m_logic.Attests(), position, kind, this)) return false;
  if (position == 0) {
    position = m_logic.AddAttestKind(std::move(kind));
    if (position == 0) return false;
  } else {
    m_logic.ReplaceAttestKind(position, std::move(kind));
  }
  Fill();
  Select(m_attests, position);
  return true;
}

void ReportListsDialog::Add() {
  if (AttestPage()) {
    if (m_logic.CanAddAttestKind()) EditAttest(0, m_logic.NewAttestKind());
  } else if (m_logic.CanAddReportKind()) {
    // A new report kind is created with the current time, and only when the logic allows another
    // one.
    EditReport(0, m_logic.NewReportKind(Now()));
  }
}

void ReportListsDialog::EditCurrent() {
  const int position = CurrentPosition();
  if (AttestPage()) {
    // With no attestation kind "Изменить" adds one.
    if (position == 0) return Add();
    EditAttest(position, m_logic.Attests().items[static_cast<std::size_t>(position - 1)]);
  } else if (position != 0) {
    EditReport(position, m_logic.Reports().items[static_cast<std::size_t>(position - 1)]);
  }
}

void ReportListsDialog::Copy() {
  const int position = CurrentPosition();
  if (position == 0) return;
  if (AttestPage()) {
    if (m_logic.CanAddAttestKind()) EditAttest(0, m_logic.CopyOfAttestKind(position));
  } else if (m_logic.CanAddReportKind()) {
    // A copy opens in the editor as a new entry (position 0), so cancelling adds nothing.
    EditReport(0, m_logic.CopyOfReportKind(position, Now()));
  }
}

void ReportListsDialog::Delete() {
  const int position = CurrentPosition();
  if (position == 0) return;
  const bool deleted = AttestPage() ? m_logic.DeleteAttestKind(position) : m_logic.DeleteReportKind(position);
  // The lists are rebuilt only when the logic reports that it deleted the entry.
  if (deleted) Fill();
}

}  // namespace mv::ui
