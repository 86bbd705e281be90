/*
 * Edits one sample of a variable-data block of a TDatasetSPC in a modal dialog: its date, time,
 * note and event fields, and its points in a PointGrid. EditSample is the entry point and sends
 * attribute blocks to EditAltSample. Show(position) builds a fresh PointGridLogic for the sample,
 * or first appends a new sample when given 0. Each way out of a sample (previous, next, OK,
 * Escape) goes through Leave, which commits the grid's edit, stores the fields and runs the
 * logic's leave checks. The same commit is registered with the context's pending edits, so code
 * outside the dialog can flush it.
 */
#include "ui/sample_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

#include "app/history_lists.h"
#include "app/pending_edits.h"
#include "app/sample_window_logic.h"
#include "core/date_time.h"
#include "core/event_sounds.h"
#include "core/messages.h"
#include "core/text.h"
#include "spc/gages.h"
#include "spc/input_profiles.h"
#include "ui/alt_sample_window.h"
#include "ui/point_grid.h"
#include "ui/sample_fields.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

// The sample on show is m_position in block m_block; it is 0 only before the first Show or after
// an empty new sample was dropped.
class SampleWindow final : public QDialog {
 public:
  // Builds the widgets once; the sample is chosen later by Show.
  SampleWindow(QWidget* parent, TDatasetSPC& ds, int block, const EditContext& context);
  ~SampleWindow() override;
  // Shows sample `position` (0: a new one at the end); false when none could be made.
  bool Show(int position);
  int Position() const { return m_position; }

  void accept() override;
  void reject() override;

 private:
  TSPCBlock& Block() { return *m_ds.Block(m_block); }
  TSPCSample& Sample() { return *Block().Sample(m_position); }
  void BuildProfiles();
  void ProfileChosen(int index);
  void Renew();
  // Takes the note, event, date and time into the sample (marking it changed when they differ).
  void StoreFields();
  // The cell in edit and the fields, then the checks of leaving the sample.
  bool Leave();
  bool CommitPending();
  void GoPrevious();
  void GoNext();

  TDatasetSPC& m_ds;
  int m_block;
  EditContext m_context;
  // Read from the dataset once here, then given to AddNewSample and to each PointGridLogic.
  EditingOptions m_options;
  int m_position = 0;
  bool m_new = false;  // made by this window and not yet left
  std::unique_ptr<PointGridLogic> m_logic;
  // The id returned by the pending edits' Add; 0 means nothing was registered, so the destructor
  // removes nothing.
  int m_pending = 0;

  QComboBox* m_profile = nullptr;
  QLabel* m_profileText = nullptr;
  QLabel* m_instruction = nullptr;
  QLabel* m_rangeWarning = nullptr;
  QLabel* m_dateLabel;
  QDateEdit* m_date;
  QPushButton* m_prevDate;
  QLabel* m_timeLabel;
  QTimeEdit* m_time;
  QPushButton* m_prevTime;
  PointGrid* m_grid;
  QLabel* m_status;
  QComboBox* m_note;
  QComboBox* m_event;
  QPushButton* m_previous;
  QPushButton* m_next;
};

SampleWindow::SampleWindow(QWidget* parent, TDatasetSPC& ds, int block, const EditContext& context)
    : QDialog(parent), m_ds(ds), m_block(block), m_context(context), m_options(ReadEditingOptions(ds)) {
  setObjectName(QStringLiteral("frmSample"));
  auto* layout = new QVBoxLayout(this);

  // The profile row appears only when the context has at least one input profile; otherwise
  // m_profile stays null and the tab order starts at the date.
  if (m_context.profiles && m_context.profiles->Count() > 0) BuildProfiles();
  if (m_profile) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Про&филь ввода:"));
    label->setBuddy(m_profile);
    row->addWidget(label);
    row->addWidget(m_profile, 1);
    row->addWidget(m_rangeWarning);
    layout->addLayout(row);
    layout->addWidget(m_profileText);
    layout->addWidget(m_instruction);
  }

  auto* when = new QGridLayout;
  m_dateLabel = new QLabel(QStringLiteral("&Дата:"));
  m_date = SampleDateField(m_dateLabel);
  m_prevDate = new QPushButton(QStringLiteral("Дат&а предыдущей"));
  m_prevDate->setObjectName(QStringLiteral("btnPrevDate"));
  m_timeLabel = new QLabel(QStringLiteral("&Время:"));
  m_time = SampleTimeField(m_timeLabel);
  m_prevTime = new QPushButton(QStringLiteral("Время п&редыдущей"));
  m_prevTime->setObjectName(QStringLiteral("btnPrevTime"));
  when->addWidget(m_dateLabel, 0, 0);
  when->addWidget(m_date, 0, 1);
  when->addWidget(m_prevDate, 0, 2);
  when->addWidget(m_timeLabel, 0, 3);
  when->addWidget(m_time, 0, 4);
  when->addWidget(m_prevTime, 0, 5);
  when->setColumnStretch(6, 1);
  layout->addLayout(when);

  auto* gridLabel = new QLabel(QStringLiteral("&Замеры:"));
  m_grid = new PointGrid;
  gridLabel->setBuddy(m_grid);
  layout->addWidget(gridLabel);
  layout->addWidget(m_grid, 1);
  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("lblStatus"));
  layout->addWidget(m_status);

  std::vector<std::string>* notes = m_context.config ? &History(*m_context.config, HistoryList::SampleNote) : nullptr;
  std::vector<std::string>* events = m_context.config ? &History(*m_context.config, HistoryList::SampleEvent) : nullptr;
  m_note = NewTextField(QStringLiteral("cbNote"), notes);
  m_event = NewTextField(QStringLiteral("cbEvent"), events);
  auto* texts = new QGridLayout;
  auto* noteLabel = new QLabel(QStringLiteral("&Примечание:"));
  noteLabel->setBuddy(m_note);
  auto* eventLabel = new QLabel(QStringLiteral("&Событие:"));
  eventLabel->setBuddy(m_event);
  texts->addWidget(noteLabel, 0, 0);
  texts->addWidget(m_note, 0, 1);
  texts->addWidget(eventLabel, 1, 0);
  texts->addWidget(m_event, 1, 1);
  texts->setColumnStretch(1, 1);
  layout->addLayout(texts);

  m_previous = new QPushButton(QStringLiteral("Предыдущая в&ыборка"));
  m_previous->setObjectName(QStringLiteral("btnPrevious"));
  m_next = new QPushButton;
  m_next->setObjectName(QStringLiteral("btnNext"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
  buttons->addButton(m_previous, QDialogButtonBox::ActionRole);
  buttons->addButton(m_next, QDialogButtonBox::ActionRole);
  // No button is default or auto-default, so Enter pressed in the grid or a field does not press
  // OK and close the dialog.
  for (QPushButton* b : {m_prevDate, m_prevTime, m_previous, m_next, buttons->button(QDialogButtonBox::Ok)}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &SampleWindow::accept);
  connect(m_previous, &QPushButton::clicked, this, [this] { GoPrevious(); });
  connect(m_next, &QPushButton::clicked, this, [this] { GoNext(); });
  connect(m_grid, &PointGrid::Changed, this, [this] { Renew(); });
  // Typing on after the last point a block allows takes the next sample (a new one at the end).
  connect(m_grid, &PointGrid::PastLastPoint, this, [this] { GoNext(); });
  // Only copies the previous sample's date into the field; the sample takes it when StoreFields
  // runs on leaving.
  connect(m_prevDate, &QPushButton::clicked, this, [this] {
    if (const TSPCSample* previous = Block().Sample(m_position - 1)) m_date->setDate(ToQDate(previous->dateTime));
  });
  connect(m_prevTime, &QPushButton::clicked, this, [this] {
    if (const TSPCSample* previous = Block().Sample(m_position - 1)) m_time->setTime(ToQTime(previous->dateTime));
  });
  if (m_context.saveDataset) {
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] { m_context.saveDataset(); });
  }
  // Lets outside code flush this window's edit; a false return means the grid's edit could not be
  // committed.
  if (m_context.pending) m_pending = m_context.pending->Add(m_context.slot, [this] { return CommitPending(); });

  if (m_profile) setTabOrder(m_profile, m_date);
  setTabOrder(m_date, m_prevDate);
  setTabOrder(m_prevDate, m_time);
  setTabOrder(m_time, m_prevTime);
  setTabOrder(m_prevTime, m_grid);
  setTabOrder(m_grid, m_note);
  setTabOrder(m_note, m_event);
  resize(760, 560);
}

SampleWindow::~SampleWindow() {
  if (m_context.pending && m_pending != 0) m_context.pending->Remove(m_pending);
  // m_logic is destroyed right after this body, but the grid is a child widget deleted later by
  // QDialog's destructor, so it must not keep a pointer to the freed logic.
  m_grid->SetLogic(nullptr);
}

void SampleWindow::BuildProfiles() {
  TInputProfileSet& profiles = *m_context.profiles;
  m_profile = new QComboBox;
  m_profile->setObjectName(QStringLiteral("cbProfile"));
  // Profiles are numbered from 1 and combo rows from 0, so row i shows profile i + 1.
  for (int i = 1; i <= profiles.Count(); ++i) m_profile->addItem(ToQ(profiles.Item(i)->name));
  m_profileText = new QLabel;
  m_profileText->setObjectName(QStringLiteral("lblProfile"));
  m_instruction = new QLabel;
  m_instruction->setObjectName(QStringLiteral("lblInstruction"));
  m_rangeWarning = new QLabel(QStringLiteral("(!)"));
  m_rangeWarning->setObjectName(QStringLiteral("lblRangeWarning"));
  m_rangeWarning->setStyleSheet(QStringLiteral("QLabel { color: #C00000; font-weight: bold; }"));
  m_profile->setCurrentIndex(profiles.CurrentPosition() - 1);
  // Called directly because the signal is connected only on the next line, so the labels are
  // filled for the starting profile.
  ProfileChosen(m_profile->currentIndex());
  connect(m_profile, &QComboBox::currentIndexChanged, this, [this](int index) { ProfileChosen(index); });
}

void SampleWindow::ProfileChosen(int index) {
  TInputProfileSet& profiles = *m_context.profiles;
  profiles.SetCurrent(index + 1);
  const TInputProfile* profile = profiles.Item(profiles.CurrentPosition());
  if (!profile) return;
  // Stands in when the context has no gages, so the text, instruction and gage lookup always get a
  // set.
  static const TGageSet kNoGages;
  const TGageSet& gages = m_context.gages ? *m_context.gages : kNoGages;
  m_profileText->setText(ToQ(ProfileText(*profile, gages)));
  m_instruction->setText(ToQ(ProfileInstruction(*profile, gages)));
  std::string warning;
  if (const TGage* gage = ProfileGage(*profile, gages)) {
    std::vector<const TSPCParameter*> shown;
    // The warning checks the profile's gage against the variable parameters in their display
    // order.
    for (const int k : m_ds.OrderList(DataKind::Var)) shown.push_back(m_ds.Parameter(k));
    warning = GageRangeWarning(*gage, shown);
  }
  m_rangeWarning->setToolTip(ToQ(warning));
  // The "(!)" label shows only when there is a warning, with the warning text as its tooltip.
  m_rangeWarning->setVisible(!warning.empty());
}

bool SampleWindow::Show(int position) {
  // Detached before the old logic is freed, for the same reason as in the destructor.
  m_grid->SetLogic(nullptr);
  m_logic.reset();
  m_new = false;
  if (position == 0) {
    position = AddNewSample(m_ds, m_block, m_options);
    // AddNewSample gives 0 when no sample could be added; CheckNextSample on the current count
    // supplies the message.
    if (position == 0) {
      ShowError(CheckNextSample(Block().SampleCount()));
      return false;
    }
    m_new = true;
  }
  if (!Block().Sample(position)) return false;
  m_position = position;
  m_logic = std::make_unique<PointGridLogic>(m_ds, m_block, m_position, m_options);
  m_grid->SetLogic(m_logic.get());

  const TSPCSample& s = Sample();
  const bool dates = (Block().flags & block_flag::kDates) != 0;
  // Times are shown only in a block that also has dates.
  const bool times = dates && (Block().flags & block_flag::kTimes) != 0;
  const TDateTime shown = ShownDateTime(s.dateTime);
  m_date->setDate(ToQDate(shown));
  m_time->setTime(ToQTime(shown));
  for (QWidget* w : std::initializer_list<QWidget*>{m_dateLabel, m_date, m_prevDate}) w->setVisible(dates);
  for (QWidget* w : std::initializer_list<QWidget*>{m_timeLabel, m_time, m_prevTime}) w->setVisible(times);
  const TSPCSample* previous = Block().Sample(m_position - 1);
  // The copy buttons need a previous sample and an editable block.
  m_prevDate->setEnabled(previous != nullptr && m_ds.blockEditingAllowed);
  m_prevTime->setEnabled(previous != nullptr && m_ds.blockEditingAllowed);
  m_prevDate->setToolTip(previous ? ToQ("Дата предыдущей выборки: " + DateText(previous->dateTime)) : QString());
  m_prevTime->setToolTip(previous ? ToQ("Время предыдущей выборки: " + TimeText(previous->dateTime, true)) : QString());
  m_date->setReadOnly(!m_ds.blockEditingAllowed);
  m_time->setReadOnly(!m_ds.blockEditingAllowed);
  m_note->setEditText(ToQ(s.Note()));
  m_event->setEditText(ToQ(s.Event()));
  m_note->setEnabled(m_ds.blockEditingAllowed);
  m_event->setEnabled(m_ds.blockEditingAllowed);
  Renew();
  m_grid->setFocus();
  return true;
}

void SampleWindow::Renew() {
  if (!m_logic) return;
  setWindowTitle(ToQ(SampleWindowTitle(m_position, Block().SampleCount(), m_new, Block().name)));
  m_previous->setEnabled(m_position > 1);
  const std::string next = NextSampleButtonText(m_ds, m_block, m_position);
  m_next->setVisible(!next.empty());
  // The button text is compared with the logic's text only to choose the label with the matching
  // accelerator.
  m_next->setText(next == "Новая выборка" ? QStringLiteral("Нова&я выборка") : QStringLiteral("Следу&ющая выборка"));
  const TSPCSample& s = Sample();
  m_status->setText(ToQ("Замеров: " + std::to_string(s.PointCount()) +
                        ((s.flags & sample_flag::kOutOfTolerance) != 0 ? ", есть значения вне допуска" : "")));
}

void SampleWindow::StoreFields() {
  if (!m_logic || !m_ds.blockEditingAllowed) return;
  TSPCSample& s = Sample();
  // Trimmed and cut to kTextMax characters, the same limit the combo boxes enforce while typing.
  const std::string note = CutToChars(Trim(FromQ(m_note->currentText())), TSPCSample::kTextMax);
  const std::string event = CutToChars(Trim(FromQ(m_event->currentText())), TSPCSample::kTextMax);
  bool changed = false;
  if (s.Note() != note) {
    s.SetNote(note);
    changed = true;
  }
  if (s.Event() != event) {
    s.SetEvent(event);
    changed = true;
  }
  const TDateTime before = s.dateTime;
  if ((Block().flags & block_flag::kDates) != 0) {
    const TDateTime date = FromQDate(m_date->date());
    // Compared by the shown text, so the sample's date is set only when the day shown differs, not
    // on hidden parts of the stored value.
    if (DateText(date) != DateText(ShownDateTime(s.dateTime))) s.SetDate(date);
    if ((Block().flags & block_flag::kTimes) != 0) {
      const TDateTime time = FromQTime(m_time->time());
      if (TimeText(time, true) != TimeText(ShownDateTime(s.dateTime), true)) s.SetTime(time);
    }
  }
  // Setting the date or time can leave dateTime as it was; only a real difference counts.
  changed = changed || s.dateTime != before;
  if (!changed) return;
  s.changed = true;
  Block().changed = true;
  Block().changedAt = Now();
  // Stamps the block's change time and touches the dataset only when something differed.
  m_ds.Touch();
}

bool SampleWindow::CommitPending() {
  if (!m_logic) return true;
  // A grid entry that cannot be committed keeps the window on this sample.
  if (!m_grid->CommitEdit()) return false;
  StoreFields();
  return true;
}

bool SampleWindow::Leave() {
  if (!m_logic) return true;
  if (!CommitPending()) return false;
  // A read-only block has nothing to check or remember, so leaving always succeeds.
  if (!m_ds.blockEditingAllowed) return true;
  int row = -1;
  const LeaveCheck check = m_logic->CheckLeaveSample(&row);
  if (!check.Ok()) {
    // On failure the event sound plays when the check names one, then the error; focus goes to the
    // offending row when one is given, otherwise to the note field when there was an event, else
    // to the grid.
    if (check.event != 0) {
      if (TEventSoundSet* sounds = CurrentMessageContext().sounds) sounds->Play(check.event, true);
    }
    ShowError(check.message);
    if (row >= 0) {
      m_grid->GoTo(row, 0);
      m_grid->setFocus();
    } else if (check.event != 0) {
      m_note->setFocus();
    } else {
      m_grid->setFocus();
    }
    return false;
  }
  if (m_context.config) {
    // The sample's final note and event are remembered in the history lists offered the next time.
    RememberValue(History(*m_context.config, HistoryList::SampleNote), Sample().Note());
    RememberValue(History(*m_context.config, HistoryList::SampleEvent), Sample().Event());
  }
  // Once left, the sample stays even if the window is cancelled later.
  m_new = false;
  return true;
}

void SampleWindow::GoPrevious() {
  if (m_position <= 1 || !Leave()) return;
  Show(m_position - 1);
}

void SampleWindow::GoNext() {
  // Before the last sample Next only moves on; at the last it appends a new sample, which needs
  // editing allowed and a block that can take one more (CheckNextSample gives the message when it
  // cannot).
  if (m_position < Block().SampleCount()) {
    if (Leave()) Show(m_position + 1);
    return;
  }
  if (!m_ds.blockEditingAllowed) return;
  const std::string full = CheckNextSample(m_position);
  if (!full.empty()) {
    ShowError(full);
    return;
  }
  if (Leave()) Show(0);
}

void SampleWindow::accept() {
  if (Leave()) QDialog::accept();
}

void SampleWindow::reject() {
  // A new sample that got no point, with nothing in edit, goes again.
  const bool typed = m_grid->Editing() && !Trim(FromQ(m_grid->Entry()->text())).empty();
  if (m_logic && m_new && !typed && Sample().PointCount() == 0) {
    m_grid->CancelEdit();
    m_grid->SetLogic(nullptr);
    m_logic.reset();
    // The block's statistics are summed again without it, and position 0 makes EditSample return
    // 0.
    Block().DeleteSample(m_position);
    m_ds.SumUpBlockStats(m_block);
    m_position = 0;
    QDialog::reject();
    return;
  }
  // Escape on any other sample still runs the leave checks, so it closes only when they pass.
  if (Leave()) QDialog::reject();
}

}  // namespace

int EditSample(QWidget* parent, TDatasetSPC& ds, int block, int sample, const EditContext& context) {
  const TSPCBlock* b = ds.Block(block);
  if (!b) return 0;
  // Attribute blocks use their own window.
  if (b->kind == DataKind::Attr) return EditAltSample(parent, ds, block, sample, context);
  // A new sample only while editing is allowed.
  if (!b->Sample(sample) && !ds.blockEditingAllowed) return 0;
  // A position that does not exist means a new sample at the end.
  if (!b->Sample(sample)) sample = 0;
  SampleWindow window(parent, ds, block, context);
  if (!window.Show(sample)) return 0;
  window.exec();
  // The sample shown when the dialog closed, or 0 when an empty new sample was dropped.
  return window.Position();
}

}  // namespace mv::ui
