/*
 * Builds the MSA chart options dialog over a copy of the options. The common page holds flag check
 * boxes and the picture size. When the study kind has a page of its own, a second tab holds
 * grouped flags and, optionally, the source-data view and four column colours. Every control
 * writes into m_edited at once, and EditOptions merges that copy into the caller's options only on
 * OK.
 */
#include "ui/msa_chart_options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "reports/report_kinds.h"
#include "ui/editor_fields.h"
#include "ui/report_font_dialog.h"
#include "ui/report_kind_editor.h"
#include "ui/ui_text.h"

namespace mv::ui {

namespace {

// The object name of a flag's check box: "flag" + its offset in the record.
QString FlagName(msa::MsaFlag flag) { return QStringLiteral("flag%1").arg(static_cast<int>(flag)); }

}  // namespace

MsaChartOptionsWindow::MsaChartOptionsWindow(const msa::MsaChartOptions& options, int studyKind, bool openCommonPage,
                                             QWidget* parent)
    : QDialog(parent), m_edited(options) {
  setObjectName(QStringLiteral("frmMsaChartOptions"));
  setWindowTitle(ToQ(msa::kMsaChartOptionsTitle));
  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("pages"));
  m_pages->addTab(CommonPage(), ToQ(msa::kMsaCommonPageTitle));
  // Kinds without a page get only the common tab, and openCommonPage then has nothing to choose
  // between.
  if (const auto page = msa::MsaKindPage(studyKind)) {
    m_pages->addTab(KindPage(*page), ToQ(page->title));
    // Index 1 is the kind page, since it was added second.
    if (!openCommonPage) m_pages->setCurrentIndex(1);
  }
  // Ctrl+Tab and Ctrl+Shift+Tab change pages wherever the focus is, the buttons below included.
  const auto step = [this](int by) {
    const int n = m_pages->count();
    // Adding n before the modulo keeps the index non-negative when stepping back from the first
    // page: with 2 pages at index 0, (0 - 1 + 2) % 2 = 1.
    m_pages->setCurrentIndex((m_pages->currentIndex() + by + n) % n);
  };
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab)}) {
    // Each shortcut is owned by the dialog, and the lambda copies step, which itself holds this.
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [step] { step(1); });
  }
  // Both key forms are bound because Qt can report Shift+Tab as Key_Backtab.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [step] { step(-1); });
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pages, 1);
  layout->addWidget(EditorButtons(this));
}

QWidget* MsaChartOptionsWindow::CommonPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("commonPage"));
  auto* layout = new QVBoxLayout(page);
  for (const msa::MsaOptionSwitch& s : msa::MsaCommonSwitches()) {
    auto* check = new QCheckBox(ToQ(s.caption));
    check->setObjectName(FlagName(s.flag));
    check->setChecked(m_edited.Flag(s.flag));
    // The flag is copied into the lambda so that each box writes only its own flag.
    const msa::MsaFlag flag = s.flag;
    connect(check, &QCheckBox::toggled, this, [this, flag](bool on) { m_edited.SetFlag(flag, on); });
    layout->addWidget(check);
  }
  auto* pictures = new QHBoxLayout;
  auto* button = SideButton("pictureSizeButton", ToQ(msa::kMsaPictureButton));
  connect(button, &QPushButton::clicked, this, &MsaChartOptionsWindow::EditPictureSize);
  // The label shows the current picture size; EditPictureSize refreshes it after a change.
  m_pictureSize = new QLabel(ToQ(GraphOutText(m_edited.PictureSize())));
  m_pictureSize->setObjectName(QStringLiteral("pictureSize"));
  pictures->addWidget(button);
  pictures->addWidget(m_pictureSize, 1);
  layout->addSpacing(8);
  layout->addLayout(pictures);
  layout->addStretch(1);
  return page;
}

QWidget* MsaChartOptionsWindow::KindPage(const msa::MsaOptionsPage& spec) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("kindPage"));
  auto* grid = new QGridLayout(page);
  // The groups fill the left column, then the right one, in their order; the source-data list
  // and the column colours close the last column.
  const std::size_t count = spec.groups.size();
  // The left column gets the larger half: 5 groups give 3 on the left and 2 on the right. A single
  // group stays on the left, and zero groups give an empty grid.
  const std::size_t left = count > 1 ? (count + 1) / 2 : count;
  QVBoxLayout* lastColumnBox = nullptr;
  for (std::size_t g = 0; g < count; ++g) {
    const msa::MsaOptionGroup& group = spec.groups[g];
    QWidget* holder = nullptr;
    QVBoxLayout* box = nullptr;
    // A group without a heading gets no frame, only a holder widget without margins.
    if (group.heading.empty()) {
      holder = new QWidget;
      box = new QVBoxLayout(holder);
      box->setContentsMargins(0, 0, 0, 0);
    } else {
      auto* frame = new QGroupBox(ToQ(group.heading));
      box = new QVBoxLayout(frame);
      holder = frame;
    }
    for (const msa::MsaOptionSwitch& s : group.switches) {
      auto* check = new QCheckBox(ToQ(s.caption));
      check->setObjectName(FlagName(s.flag));
      check->setChecked(m_edited.Flag(s.flag));
      const msa::MsaFlag flag = s.flag;
      connect(check, &QCheckBox::toggled, this, [this, flag](bool on) { m_edited.SetFlag(flag, on); });
      box->addWidget(check);
    }
    const int column = g < left ? 0 : 1;
    // Groups in the right column restart at row 0: with 5 groups, the fourth (g = 3, left = 3)
    // lands at row 0, column 1.
    const int row = static_cast<int>(g < left ? g : g - left);
    grid->addWidget(holder, row, column, Qt::AlignTop);
    // After the loop this is the box of the last group. With two or more groups it is in the right
    // column; with one group it is in the left.
    lastColumnBox = box;
  }
  // Without any group there is no box to hold the source view or the colours, so neither is shown.
  if (spec.sourceView && lastColumnBox) {
    auto* view = new QComboBox;
    view->setObjectName(QStringLiteral("sourceView"));
    for (std::string_view entry : msa::MsaSourceViewEntries()) view->addItem(ToQ(entry));
    // The combo index and the GrrSourceView value are cast into each other directly, so the
    // entries must be listed in the enum's order.
    view->setCurrentIndex(static_cast<int>(m_edited.SourceView()));
    connect(view, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (index >= 0) m_edited.SetSourceView(static_cast<msa::GrrSourceView>(index));
    });
    auto* caption = new QLabel(ToQ(msa::kMsaSourceViewCaption));
    caption->setBuddy(view);
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(view, 1);
    lastColumnBox->addLayout(row);
  }
  if (spec.columnColours && lastColumnBox) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(ToQ(msa::kMsaColoursCaption)));
    for (int i = 0; i < 4; ++i) {
      // The buttons are created with an empty name, which setObjectName then replaces with colour1
      // to colour4. The texts 1 to 4 double as their mnemonics.
      m_colours[i] = SideButton("", QStringLiteral("&%1").arg(i + 1));
      m_colours[i]->setObjectName(QStringLiteral("colour%1").arg(i + 1));
      connect(m_colours[i], &QPushButton::clicked, this, [this, i] { ChooseColour(i); });
      ShowColour(i);
      row->addWidget(m_colours[i]);
    }
    row->addStretch(1);
    lastColumnBox->addLayout(row);
  }
  // A stretch row below the last used row pushes the groups to the top.
  grid->setRowStretch(grid->rowCount(), 1);
  return page;
}

void MsaChartOptionsWindow::EditPictureSize() {
  TGraphOutOptions size = m_edited.PictureSize();
  // The new size is kept only when the size dialog accepts, within the width bounds passed to it.
  if (!PictureSizeDialog::Edit(size, this, msa::kMsaPictureMinWidth, msa::kMsaPictureMaxWidth)) return;
  m_edited.SetPictureSize(size);
  m_pictureSize->setText(ToQ(GraphOutText(m_edited.PictureSize())));
}

void MsaChartOptionsWindow::ChooseColour(int index) {
  const auto chosen = ReportFontDialog::chooseColor(this, QColorOf(m_edited.BiasColumnColour(index)),
                                                    ToQ(msa::kMsaColoursCaption));
  // A cancelled colour choice returns nothing and leaves the colour as it was.
  if (!chosen) return;
  m_edited.SetBiasColumnColour(index, ColorValueOf(*chosen));
  ShowColour(index);
}

void MsaChartOptionsWindow::ShowColour(int index) {
  // The swatch is drawn from m_edited, so it always shows the copy's colour.
  QPixmap swatch(24, 14);
  swatch.fill(QColorOf(m_edited.BiasColumnColour(index)));
  m_colours[index]->setIcon(QIcon(swatch));
}

bool EditOptions(msa::MsaChartOptions& options, int studyKind, bool openCommonPage, QWidget* parent) {
  MsaChartOptionsWindow window(options, studyKind, openCommonPage, parent);
  if (window.exec() != QDialog::Accepted) return false;
  // The merge combines the caller's options with the edited copy for this study kind. On Cancel
  // the caller's options are left untouched.
  options = msa::MergeEditedOptions(options, window.Edited(), studyKind);
  return true;
}

}  // namespace mv::ui
