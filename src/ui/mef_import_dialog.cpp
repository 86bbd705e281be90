/*
 * Builds two import windows as thin Qt views over ImportOptions and ImportWindowLogic.
 * ImportOptionsDialog edits a copy of the options (file name and two flags) and refuses OK for any
 * name that ImportNameRefusal rejects; the caller reads the edited copy through Result().
 * ImportDialog runs the logic's Check in its constructor, and ShowCheck then fills every widget
 * from the logic's latest Plan. "Выбрать" and "Обновить" call back into the logic and repaint
 * through ShowCheck. Import hands the placer given to SetPlacer to the logic and closes only on
 * success, and reject calls the logic's Leave before closing.
 */
#include "ui/mef_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <iterator>

#include "core/messages.h"
#include "platform/file_dialogs.h"
#include "platform/services.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

// Both file choosers use this title, so the two windows ask in the same words.
constexpr const char* kChooseTitle = "Выбор файла для импорта";

// Each entry goes through LinesToQ and gets a newline, so a non-empty result always ends with one,
// and an empty vector gives an empty string.
QString Joined(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) text += LinesToQ(line) + QLatin1Char('\n');
  return text;
}

// Only the folder part is kept, so "data/a.mef" gives "data", and a bare name or empty text gives
// "". The result is the chooser's starting folder.
std::string FolderOf(const std::string& fileName) {
  return std::filesystem::path(fileName).parent_path().string();
}

}  // namespace

// --- "Импорт данных из файла" ---

ImportOptionsDialog::ImportOptionsDialog(const ImportOptions& options, const std::vector<std::string>& history,
                                         QWidget* parent)
    : QDialog(parent), m_options(options) {
  setObjectName(QStringLiteral("dlgMefImportOptions"));
  setWindowTitle(QStringLiteral("Импорт данных из файла"));
  // The box is editable so a name can be typed, and NoInsert keeps typed names out of the list,
  // which holds only the history. The edit text is set after the list is filled, so the options'
  // name replaces the first history entry that adding items puts there.
  m_fileName = new QComboBox;
  m_fileName->setObjectName("fileName");
  m_fileName->setEditable(true);
  m_fileName->setInsertPolicy(QComboBox::NoInsert);
  m_fileName->setMinimumContentsLength(50);
  for (const std::string& name : history) m_fileName->addItem(ToQ(name));
  m_fileName->setEditText(ToQ(options.fileName));
  // Typed names are capped at ImportOptions::kFileNameMax characters; setMaxLength takes an int,
  // hence the cast.
  m_fileName->lineEdit()->setMaxLength(static_cast<int>(ImportOptions::kFileNameMax));
  auto* caption = new QLabel(QStringLiteral("&Файл для импорта:"));
  caption->setBuddy(m_fileName);
  auto* browse = new QPushButton(QStringLiteral("&Обзор..."));
  browse->setObjectName("browse");
  // Not auto-default, so Enter in the name field triggers the default OK button rather than
  // Browse.
  browse->setAutoDefault(false);
  connect(browse, &QPushButton::clicked, this, &ImportOptionsDialog::Browse);

  m_showData = new QCheckBox(QStringLiteral("&Показать данные перед импортом"));
  m_showData->setObjectName("showData");
  m_showData->setChecked(options.showData);
  m_deleteAfter = new QCheckBox(QStringLiteral("&Удалить файл после импорта"));
  m_deleteAfter->setObjectName("deleteAfter");
  m_deleteAfter->setChecked(options.deleteAfter);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(m_fileName, 1);
  row->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addLayout(row);
  layout->addWidget(m_showData);
  layout->addWidget(m_deleteAfter);
  layout->addWidget(buttons);
  setTabOrder(m_fileName, browse);
  setTabOrder(browse, m_showData);
  setTabOrder(m_showData, m_deleteAfter);
  m_fileName->setFocus();
}

// The chooser starts in the folder of whatever is typed, trimmed first. A cancelled choice leaves
// the field as it was. This filter offers both .mef and .smp files, while the import window's
// chooser offers only .mef.
void ImportOptionsDialog::Browse() {
  platform::FileDialogRequest request;
  request.title = kChooseTitle;
  request.filter = "Файлы обмена данными (*.mef);;Файлы данных версии DOS (*.smp)";
  const std::string typed = FromQ(m_fileName->currentText().trimmed());
  request.folder = FolderOf(typed);
  const std::optional<std::string> chosen = platform::Current<platform::IFileDialogs>().ChooseOpen(request);
  if (chosen) m_fileName->setEditText(ToQ(*chosen));
}

// An invalid name keeps the window open: the refusal is shown, focus goes back to the name, and
// m_options is left untouched. Only a passing name and both check boxes are copied into m_options,
// so after Cancel, Result() still returns the options as passed in.
void ImportOptionsDialog::accept() {
  const std::string name = FromQ(m_fileName->currentText().trimmed());
  if (const std::optional<std::string> refusal = ImportNameRefusal(name)) {
    ShowError(*refusal);
    m_fileName->setFocus();
    return;
  }
  m_options.SetFileName(name);
  m_options.showData = m_showData->isChecked();
  m_options.deleteAfter = m_deleteAfter->isChecked();
  QDialog::accept();
}

// --- the import window ---

ImportDialog::ImportDialog(ImportOptions options, ImportShell& shell, std::string tempFolder, QWidget* parent)
    : QDialog(parent), m_logic(std::move(options), shell), m_tempFolder(std::move(tempFolder)) {
  setObjectName(QStringLiteral("frmMefImport"));
  setWindowTitle(QStringLiteral("Импорт файла обмена данными"));
  m_file = new QLabel;
  m_file->setObjectName("file");
  m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_facts = new QLabel;
  m_facts->setObjectName("facts");
  auto* choose = new QPushButton(QStringLiteral("&Выбрать"));
  choose->setObjectName("choose");
  choose->setAutoDefault(false);
  connect(choose, &QPushButton::clicked, this, &ImportDialog::Choose);
  auto* reload = new QPushButton(QStringLiteral("&Обновить"));
  reload->setObjectName("reload");
  reload->setAutoDefault(false);
  // Reload only rebuilds the logic's plan, so ShowCheck has to follow for the widgets to show it.
  connect(reload, &QPushButton::clicked, this, [this] {
    m_logic.Reload();
    ShowCheck();
  });

  m_message = new QPlainTextEdit;
  m_message->setObjectName("message");
  m_message->setReadOnly(true);
  m_message->setMaximumHeight(90);

  m_summary = new QPlainTextEdit;
  m_summary->setObjectName("summary");
  m_summary->setReadOnly(true);
  m_summary->setLineWrapMode(QPlainTextEdit::NoWrap);
  // With a fixed-width font and no wrapping, each summary line keeps its characters in their
  // columns.
  QFont fixed(QStringLiteral("DejaVu Sans Mono"));
  fixed.setStyleHint(QFont::Monospace);
  m_summary->setFont(fixed);
  m_listingCaption = new QLabel;
  m_listingCaption->setObjectName("listingCaption");
  m_listing = new QTextBrowser;
  m_listing->setObjectName("listing");
  // With link following off, clicking a link in the listing leaves the listing text in place.
  m_listing->setOpenLinks(false);
  auto* source = new QWidget;
  auto* sourceLayout = new QVBoxLayout(source);
  sourceLayout->setContentsMargins(4, 4, 4, 4);
  sourceLayout->addWidget(m_listingCaption);
  sourceLayout->addWidget(m_listing, 1);
  m_pages = new QTabWidget;
  m_pages->setObjectName("pages");
  m_pages->addTab(m_summary, QStringLiteral("Сво&дка"));
  m_pages->addTab(source, QStringLiteral("Исходный &файл"));

  // This box gets no text here; ShowCheck sets it on each check because it names the target file,
  // which can change.
  m_saveAtOnce = new QCheckBox;
  m_saveAtOnce->setObjectName("saveAtOnce");
  m_saveAtOnce->setChecked(m_logic.Options().saveAtOnce);
  // Both boxes write to the logic on every toggle, so the logic's options are current without
  // reading the boxes at import time.
  connect(m_saveAtOnce, &QCheckBox::toggled, this, [this](bool on) { m_logic.SetSaveAtOnce(on); });
  m_deleteAfter = new QCheckBox(QStringLiteral("&Удалить исходный файл после импорта"));
  m_deleteAfter->setObjectName("deleteAfter");
  m_deleteAfter->setChecked(m_logic.Options().deleteAfter);
  connect(m_deleteAfter, &QCheckBox::toggled, this, [this](bool on) { m_logic.SetDeleteAfter(on); });

  auto* buttons = new QDialogButtonBox;
  // Import is wired to the button's click rather than to the box's accepted signal, so a failed
  // import does not close the window; only Import calls QDialog::accept.
  m_import = buttons->addButton(QStringLiteral("&Импорт"), QDialogButtonBox::AcceptRole);
  m_import->setObjectName("import");
  m_import->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("cancel");
  connect(m_import, &QPushButton::clicked, this, &ImportDialog::Import);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* fileRow = new QGridLayout;
  fileRow->addWidget(new QLabel(QStringLiteral("Файл:")), 0, 0);
  fileRow->addWidget(m_file, 0, 1);
  fileRow->addWidget(choose, 0, 2);
  fileRow->addWidget(new QLabel(QStringLiteral("Размер, дата:")), 1, 0);
  fileRow->addWidget(m_facts, 1, 1);
  fileRow->addWidget(reload, 1, 2);
  fileRow->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addWidget(m_message);
  layout->addWidget(m_pages, 1);
  layout->addWidget(m_saveAtOnce);
  layout->addWidget(m_deleteAfter);
  layout->addWidget(buttons);
  // The pages are reached by their mnemonics (and Ctrl+Tab): the tab widget takes no stop of
  // its own, so that Tab keeps to one ring through the controls.
  m_pages->setFocusPolicy(Qt::NoFocus);
  // The tab bar stands in for the tab widget in the chain. Each adjacent pair is linked, so ten
  // entries take nine setTabOrder calls, from "Выбрать" through "Отмена".
  QWidget* const order[] = {choose,     reload,       m_message,     m_pages->tabBar(), m_summary,
                            m_listing,  m_saveAtOnce, m_deleteAfter, m_import,          cancel};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  resize(760, 560);

  // Check must run before ShowCheck, because ShowCheck only reads the plan the logic last built.
  m_logic.Check();
  ShowCheck();
}

// Every widget is filled from the logic's current plan and options, so this serves after Check,
// Reload or Choose alike.
void ImportDialog::ShowCheck() {
  const ImportPlan& plan = m_logic.Plan();
  m_file->setText(ToQ(m_logic.Options().fileName));
  m_facts->setText(ToQ(m_logic.FactsText()));
  m_message->setPlainText(LinesToQ(plan.messageArea));
  QPalette palette = m_message->palette();
  // Only the text colour changes: red for an error, otherwise the palette's WindowText colour, so
  // a later good check turns red text back.
  palette.setColor(QPalette::Text, plan.messageIsError ? QColor(Qt::red) : palette.color(QPalette::WindowText));
  m_message->setPalette(palette);
  m_summary->setPlainText(Joined(plan.summary));
  m_listingCaption->setText(ToQ(plan.listingCaption));
  // The page is written where the program keeps its temporary files and shown from the text.
  m_listingFile = m_logic.WriteListing(m_tempFolder);
  m_listing->setHtml(ToQ(plan.listing.Text()));
  // The save option is hidden when the logic does not offer it, and its label is rebuilt each time
  // from the plan's target file name.
  m_saveAtOnce->setVisible(m_logic.SaveAtOnceOffered());
  m_saveAtOnce->setText(QStringLiteral("&Сохранить созданный набор данных в файл ") +
                        ToQ(plan.targetFileName));
  m_import->setEnabled(m_logic.CanImport());
  // Only a failed check that has a command index of 0 or more switches to the source page, which
  // is tab 1 because it was added second. Any other outcome, including a failure with no command,
  // shows the summary.
  if (!plan.passed && plan.failedCommand >= 0) {
    // A failed command: the source page opens at its lines.
    m_pages->setCurrentIndex(1);
    m_listing->scrollToAnchor(QStringLiteral("error"));
    // Once laid out as well: a window not yet shown has no lines to scroll to.
    QTimer::singleShot(0, m_listing, [listing = m_listing] { listing->scrollToAnchor(QStringLiteral("error")); });
  } else {
    m_pages->setCurrentIndex(0);
  }
  (m_import->isEnabled() ? static_cast<QWidget*>(m_import) : m_pages)->setFocus();
}

// Only .mef files are offered, starting in the folder of the current file. The window is repainted
// when the logic accepts the choice, or when the same file was chosen again; otherwise nothing is
// redrawn.
void ImportDialog::Choose() {
  platform::FileDialogRequest request;
  request.title = kChooseTitle;
  request.filter = "Файл обмена данными (*.mef)";
  request.folder = FolderOf(m_logic.Options().fileName);
  const std::optional<std::string> chosen = platform::Current<platform::IFileDialogs>().ChooseOpen(request);
  if (!chosen) return;
  if (m_logic.Choose(*chosen) || m_logic.Options().fileName == *chosen) ShowCheck();
}

void ImportDialog::Import() {
  // On failure nothing is closed; success calls the base accept directly, so the window closes
  // with Accepted.
  if (!m_logic.Import(m_placer)) return;  // the reason was shown; the window stays open
  QDialog::accept();
}

// Leave runs before the base reject, so the logic is told on "Отмена", on Escape and on the close
// button, since QDialog routes all three through reject.
void ImportDialog::reject() {
  m_logic.Leave();
  QDialog::reject();
}

}  // namespace mv::ui
