/*
 * Builds a report-settings dialog for one data kind from the dataset's stored report setup, lets
 * the user change the block, sample range, header, creator, report kind, attestation and language,
 * and on OK checks the input through ReportSettingsOkError before writing the setup back. The
 * dialog edits its own copy m_setup: ChooseKind and ChooseAttestation only change ids in that copy
 * and redraw the labels, and the setup reaches the dataset only in accept. RunDatasetReport loops
 * through the dialog, the build and the viewer, reopening the dialog while the viewer asks for the
 * settings of a built report. EmailAvailable and SendReportEmail both look up xdg-email on the
 * PATH.
 */
#include "ui/report_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "render/report_pictures.h"
#include "spc/dataset_spc.h"
#include "analysis/chart_texts.h"
#include "ui/analysis_settings.h"
#include "ui/report_lists_dialog.h"

namespace mv::ui {
namespace {

// Passes the explicit size, so the view need not end in a null character.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string S(const QString& text) { return text.toStdString(); }

// Shown in place of a kind's name when the stored id no longer resolves; kChooseAgainText then
// fills the summary line.
constexpr std::string_view kNoKindText = "<не найден ранее выбранный шаблон>";
constexpr std::string_view kNoAttestText = "<не найден ранее выбранный вид аттестации>";
constexpr std::string_view kChooseAgainText = "Выберите заново - кнопка \"Изменить\"";

}  // namespace

// m_setup is read before any widget exists, because every control's first state is taken from it.
ReportSettingsDialog::ReportSettingsDialog(TDatasetSPC& dataset, DataKind kind, int block, QWidget* parent)
    : QDialog(parent), m_ds(dataset), m_kind(kind), m_setup(ReadReportSetup(dataset.settings, kind)) {
  setObjectName(QStringLiteral("frmReportSettings"));
  // A first report (no kind chosen yet, or the chosen one is gone) takes the dataset's own kind.
  {
    const TReportKindList kinds = ReadReportKinds(dataset.settings);
    // A nonzero result is a 1-based position into kinds.items whose id replaces the stored one (3
    // picks items[2]); zero keeps the stored id.
    if (const int at = ResolveReportKind(kinds, kind, m_setup.reportKindId); at != 0) {
      m_setup.reportKindId = kinds.items[static_cast<std::size_t>(at - 1)].id;
    }
  }
  setWindowTitle(Q(ReportSettingsCaption(kind)));
  auto* layout = new QVBoxLayout(this);

  // The block and its samples.
  auto* dataBox = new QGroupBox(QStringLiteral("Данные"), this);
  auto* form = new QFormLayout(dataBox);
  m_block = new QComboBox(dataBox);
  m_block->setObjectName(QStringLiteral("cbxBlock"));
  const std::vector<int>& blocks = dataset.BlockList(kind);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // Each item shows its 1-based ordinal and the block name and carries the block position as
    // data, so "2. Name" holds blocks[1].
    m_block->addItem(Q(FormatInt(static_cast<std::int64_t>(i) + 1) + ". " + dataset.Block(blocks[i])->name), blocks[i]);
  }
  // An explicit block wins over the setup's; a position not in the list makes findData return -1,
  // and max turns that into the first item.
  const int chosen = block != 0 ? block : ResolveSetupBlock(dataset, kind, m_setup);
  m_block->setCurrentIndex(std::max(0, m_block->findData(chosen)));
  auto* blockLabel = new QLabel(QStringLiteral("&Блок:"), dataBox);
  blockLabel->setBuddy(m_block);
  form->addRow(blockLabel, m_block);
  auto* range = new QHBoxLayout;
  m_all = new QCheckBox(dataBox);
  m_all->setObjectName(QStringLiteral("chkAll"));
  // A zero bound is treated as the whole block, so the all-samples box starts checked.
  m_all->setChecked(m_setup.allSamples || m_setup.firstSample == 0 || m_setup.lastSample == 0);
  m_first = new QLineEdit(dataBox);
  m_first->setObjectName(QStringLiteral("edtFirst"));
  m_last = new QLineEdit(dataBox);
  m_last->setObjectName(QStringLiteral("edtLast"));
  for (QLineEdit* e : {m_first, m_last}) e->setMaximumWidth(70);
  auto* fromLabel = new QLabel(QStringLiteral("&с"), dataBox);
  fromLabel->setBuddy(m_first);
  auto* toLabel = new QLabel(QStringLiteral("п&о"), dataBox);
  toLabel->setBuddy(m_last);
  range->addWidget(m_all);
  range->addSpacing(12);
  range->addWidget(fromLabel);
  range->addWidget(m_first);
  range->addWidget(toLabel);
  range->addWidget(m_last);
  range->addStretch(1);
  form->addRow(QStringLiteral("Выборки:"), range);
  m_header = new QLineEdit(Q(m_setup.header), dataBox);
  m_header->setObjectName(QStringLiteral("edtHeader"));
  // The same limit as the stored field.
  m_header->setMaxLength(static_cast<int>(TReportSetup::kTextMax));
  auto* headerLabel = new QLabel(QStringLiteral("&Заголовок:"), dataBox);
  headerLabel->setBuddy(m_header);
  form->addRow(headerLabel, m_header);
  m_creator = new QComboBox(dataBox);
  m_creator->setObjectName(QStringLiteral("cbxCreator"));
  m_creator->setEditable(true);
  m_creator->lineEdit()->setMaxLength(static_cast<int>(TReportSetup::kTextMax));
  m_creator->setEditText(Q(m_setup.creator));
  auto* creatorLabel = new QLabel(QStringLiteral("Соста&витель отчета:"), dataBox);
  creatorLabel->setBuddy(m_creator);
  form->addRow(creatorLabel, m_creator);
  layout->addWidget(dataBox);

  // The report kind.
  auto* kindBox = new QGroupBox(QStringLiteral("Шаблон отчета  (внешний вид и содержание отчета)"), this);
  auto* kindLayout = new QGridLayout(kindBox);
  m_kindName = new QLabel(kindBox);
  m_kindName->setObjectName(QStringLiteral("lblKindName"));
  m_kindName->setStyleSheet(QStringLiteral("font-weight:bold"));
  m_kindSummary = new QLabel(kindBox);
  m_kindSummary->setObjectName(QStringLiteral("lblKindSummary"));
  m_kindSummary->setWordWrap(true);
  auto* kindChange = new QPushButton(QStringLiteral("&Изменить"), kindBox);
  kindChange->setObjectName(QStringLiteral("btnKindChange"));
  kindLayout->addWidget(m_kindName, 0, 0);
  kindLayout->addWidget(kindChange, 0, 1, Qt::AlignRight);
  kindLayout->addWidget(m_kindSummary, 1, 0, 1, 2);
  layout->addWidget(kindBox);
  connect(kindChange, &QPushButton::clicked, this, &ReportSettingsDialog::ChooseKind);

  // The attestation: quantitative data only.
  auto* attestBox = new QGroupBox(QStringLiteral("Аттестация  (проверка процесса на соответствие условиям)"), this);
  auto* attestLayout = new QGridLayout(attestBox);
  m_attest = new QCheckBox(QStringLiteral("Проводить &аттестацию процесса"), attestBox);
  m_attest->setObjectName(QStringLiteral("chkAttest"));
  m_attest->setChecked(m_setup.attest);
  m_attestName = new QLabel(attestBox);
  m_attestName->setObjectName(QStringLiteral("lblAttestName"));
  m_attestSummary = new QLabel(attestBox);
  m_attestSummary->setObjectName(QStringLiteral("lblAttestSummary"));
  m_attestSummary->setWordWrap(true);
  m_attestChange = new QPushButton(QStringLiteral("Из&менить"), attestBox);
  m_attestChange->setObjectName(QStringLiteral("btnAttestChange"));
  attestLayout->addWidget(m_attest, 0, 0, 1, 2);
  attestLayout->addWidget(m_attestName, 1, 0);
  attestLayout->addWidget(m_attestChange, 1, 1, Qt::AlignRight);
  attestLayout->addWidget(m_attestSummary, 2, 0, 1, 2);
  layout->addWidget(attestBox);
  // Only quantitative data (DataKind::Var) shows the attestation group; for other kinds accept
  // also passes attest as false to the checks.
  attestBox->setVisible(kind == DataKind::Var);
  connect(m_attest, &QCheckBox::toggled, this, &ReportSettingsDialog::ShowAttestation);
  connect(m_attestChange, &QPushButton::clicked, this, &ReportSettingsDialog::ChooseAttestation);

  // The language and the buttons.
  auto* bottom = new QHBoxLayout;
  m_language = new QComboBox(this);
  m_language->setObjectName(QStringLiteral("cbxLanguage"));
  m_language->addItems({QStringLiteral("Русский"), QStringLiteral("English")});
  // Index 1 means English and anything else Russian; accept maps the index back the same way.
  m_language->setCurrentIndex(m_setup.Language() == Lang::En ? 1 : 0);
  auto* languageLabel = new QLabel(QStringLiteral("&Язык отчета:"), this);
  languageLabel->setBuddy(m_language);
  bottom->addWidget(languageLabel);
  bottom->addWidget(m_language);
  bottom->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);

  // The stored bounds are written before BlockChosen runs, because BlockChosen reads them back to
  // fit them to the chosen block.
  m_first->setText(Q(FormatInt(m_setup.firstSample)));
  m_last->setText(Q(FormatInt(m_setup.lastSample)));
  // Connected only once the fields hold the stored bounds; the explicit BlockChosen call below
  // does the first update.
  connect(m_block, &QComboBox::currentIndexChanged, this, &ReportSettingsDialog::BlockChosen);
  connect(m_all, &QCheckBox::toggled, this, &ReportSettingsDialog::AllToggled);
  BlockChosen();
  ShowKind();
  ShowAttestation();
  setMinimumWidth(560);
}

int ReportSettingsDialog::BlockPosition() const { return m_block->currentData().toInt(); }

void ReportSettingsDialog::BlockChosen() {
  const TSPCBlock* block = m_ds.Block(BlockPosition());
  // A position with no block gives a count of zero.
  const int count = block ? block->SampleCount() : 0;
  m_all->setText(Q("вс&е (" + FormatInt(count) + " шт.)"));
  // Entry is bounded to 1..count, with a top of at least 1 so an empty block still has a range the
  // validator accepts.
  for (QLineEdit* e : {m_first, m_last}) e->setValidator(new QIntValidator(1, std::max(1, count), e));
  if (m_all->isChecked()) {
    m_first->setText(QStringLiteral("1"));
    m_last->setText(Q(FormatInt(count)));
  } else {
    // With a manual range, the typed bounds go through SetupSampleRange with the new block's count
    // and its result is written back; clearing allSamples on the copy makes it use the typed
    // bounds, and text that does not parse becomes 0 through toInt.
    TReportSetup stored = m_setup;
    stored.allSamples = false;
    stored.firstSample = static_cast<std::uint16_t>(m_first->text().toInt());
    stored.lastSample = static_cast<std::uint16_t>(m_last->text().toInt());
    const SetupRange r = SetupSampleRange(stored, count);
    m_first->setText(Q(FormatInt(r.first)));
    m_last->setText(Q(FormatInt(r.last)));
  }
  // Reapplies the fields' enabled state and, when all samples is checked, the full range.
  AllToggled();
}

void ReportSettingsDialog::AllToggled() {
  const bool all = m_all->isChecked();
  m_first->setEnabled(!all);
  m_last->setEnabled(!all);
  if (all) {
    const TSPCBlock* block = m_ds.Block(BlockPosition());
    m_first->setText(QStringLiteral("1"));
    // Disabled fields still show the whole range; for a block of 25 samples they read 1 and 25.
    m_last->setText(Q(FormatInt(block ? block->SampleCount() : 0)));
  }
}

void ReportSettingsDialog::ShowKind() {
  const TReportKindList list = ReadReportKinds(m_ds.settings);
  // Find gives a 1-based position or 0; a kind that exists but belongs to another data kind is
  // shown as not found as well.
  const int at = list.Find(m_setup.reportKindId);
  if (at != 0 && list.items[static_cast<std::size_t>(at - 1)].dataKind == m_kind) {
    const TReportKind& k = list.items[static_cast<std::size_t>(at - 1)];
    m_kindName->setText(Q(k.name));
    m_kindSummary->setText(Q(ReportKindSummary(k)));
  } else {
    m_kindName->setText(Q(kNoKindText));
    m_kindSummary->setText(Q(kChooseAgainText));
  }
}

void ReportSettingsDialog::ShowAttestation() {
  const TAttestKindList list = ReadAttestKinds(m_ds.settings);
  const int at = list.Find(m_setup.attestKindId);
  // Unlike report kinds, attestation kinds are not filtered by data kind here.
  if (at != 0) {
    const TAttestKind& k = list.items[static_cast<std::size_t>(at - 1)];
    m_attestName->setText(Q(k.name));
    m_attestSummary->setText(Q(AttestKindSummary(k)));
  } else {
    m_attestName->setText(Q(kNoAttestText));
    m_attestSummary->setText(Q(kChooseAgainText));
  }
  const bool on = m_attest->isChecked();
  // The name, summary and change button follow the checkbox; the checkbox itself stays enabled.
  for (QWidget* w : std::initializer_list<QWidget*>{m_attestName, m_attestSummary, m_attestChange}) w->setEnabled(on);
}

// "Изменить" opens the dataset's lists of report and attestation kinds, where a kind can also be
// added or edited; OK there chooses the selected one.
void ReportSettingsDialog::ChooseKind() {
  // The lists dialog gets the current id to preselect and writes the chosen id back only when it
  // returns true; on Cancel m_setup keeps its id.
  std::uint16_t id = m_setup.reportKindId;
  if (!ReportListsDialog::Choose(m_ds, m_kind, DatasetDisplayName(m_ds), 0, false, id, this)) return;
  m_setup.reportKindId = id;
  ShowKind();
}

void ReportSettingsDialog::ChooseAttestation() {
  std::uint16_t id = m_setup.attestKindId;
  if (!ReportListsDialog::Choose(m_ds, m_kind, DatasetDisplayName(m_ds), 0, true, id, this)) return;
  m_setup.attestKindId = id;
  ShowAttestation();
}

// Because this overrides accept, a failed check shows the error and returns, and the dialog stays
// open.
void ReportSettingsDialog::accept() {
  const TSPCBlock* block = m_ds.Block(BlockPosition());
  ReportSettingsInput in;
  in.allSamples = m_all->isChecked();
  in.firstText = S(m_first->text());
  in.lastText = S(m_last->text());
  in.sampleCount = block ? block->SampleCount() : 0;
  const TReportKindList kinds = ReadReportKinds(m_ds.settings);
  const int kindAt = kinds.Find(m_setup.reportKindId);
  // The same rule as ShowKind: the kind must exist and belong to this dialog's data kind.
  in.kindResolved = kindAt != 0 && kinds.items[static_cast<std::size_t>(kindAt - 1)].dataKind == m_kind;
  in.attest = m_kind == DataKind::Var && m_attest->isChecked();
  // Resolved even when attestation is off; ReportSettingsOkError decides whether it matters.
  in.attestResolved = ReadAttestKinds(m_ds.settings).Find(m_setup.attestKindId) != 0;
  const std::string error = ReportSettingsOkError(in);
  if (!error.empty()) {
    ShowError(error);
    return;
  }
  m_setup.blockPosition = static_cast<std::uint16_t>(BlockPosition());
  // The block is kept both as its position and as the low 16 bits of its id (an id of 0x12345
  // stores 0x2345); no block stores 0.
  m_setup.blockIdLow = block ? static_cast<std::uint16_t>(block->id & 0xFFFF) : 0;
  m_setup.allSamples = in.allSamples;
  // With all samples chosen, the stored bounds keep their earlier values.
  if (!in.allSamples) {
    m_setup.firstSample = static_cast<std::uint16_t>(m_first->text().toInt());
    m_setup.lastSample = static_cast<std::uint16_t>(m_last->text().toInt());
  }
  // The 1-based position found above, which the checks have already required to resolve.
  m_setup.reportKindPosition = static_cast<std::uint16_t>(kindAt);
  m_setup.header = std::string(Trim(S(m_header->text())));
  m_setup.creator = std::string(Trim(S(m_creator->currentText())));
  m_setup.attest = m_attest->isChecked();
  m_setup.SetLanguage(m_language->currentIndex() == 1 ? Lang::En : Lang::Ru);
  // Compared by encoding, so an OK that changes nothing neither writes nor marks the dataset
  // modified, and Stored stays false.
  if (ReadReportSetup(m_ds.settings, m_kind).Encode() != m_setup.Encode()) {
    WriteReportSetup(m_ds.settings, m_kind, m_setup);
    m_ds.Touch();
    m_stored = true;
  }
  QDialog::accept();
}

bool EmailAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty(); }

bool SendReportEmail(const ReportEmail& mail) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) return false;
  QStringList args{QStringLiteral("--subject"), Q(mail.subject), QStringLiteral("--body"), Q(mail.body)};
  // Each attachment gets its own --attach flag.
  for (const std::string& file : mail.attachments) args << QStringLiteral("--attach") << Q(file);
  // startDetached tells only whether the program started, not whether mail went out; either
  // outcome is logged under mail.logTag.
  const bool started = QProcess::startDetached(program, args);
  platform::Current<platform::ILog>().LogLine(mail.logTag + (started ? ": e-mail handed over" : ": e-mail not started"), 0);
  return started;
}

void RunDatasetReport(TDatasetSPC& dataset, DataKind kind, int block, QWidget* parent,
                      const std::function<void()>& changed) {
  // The refusal is checked once, before any dialog opens.
  const std::string refusal = ReportSettingsRefusal(dataset, kind);
  if (!refusal.empty()) {
    ShowError(refusal);
    return;
  }
  // The report pictures stay in scope across every round of the loop.
  render::ScopedReportPictures pictures;
  for (;;) {
    // A new dialog each round, so it reads the setup the previous OK stored.
    ReportSettingsDialog dialog(dataset, kind, block, parent);
    if (dialog.exec() != QDialog::Accepted) return;
    if (dialog.Stored() && changed) changed();
    // After the first round the preselected block is dropped, so the dialog opens on the block
    // kept in the setup.
    block = 0;  // the setup holds the choice now
    ReportShowInput input;
    input.session = &ReportFolders();
    input.reportsFolder = PermanentReportsFolder();
    input.start = platform::Current<platform::IClock>().Now();
    // The e-mail command is offered only when xdg-email is found.
    if (EmailAvailable()) input.email = SendReportEmail;
    bool built = false;
    // The loop goes on only when the viewer asked for the settings of a report that was built; any
    // other outcome ends the run.
    if (BuildAndShowDatasetReport(dataset, kind, input, built) != ReportResult::Settings || !built) return;
  }
}

}  // namespace mv::ui
