/*
 * Builds the modal settings dialog as a tab widget of pages. Each control writes straight into
 * m_logic.setup through a signal lambda, and each command button calls an m_logic method and then
 * refills the view it affects. OK runs m_logic.Accept(), keeps its result in m_applied and sets
 * the application font when the system font changed. Cancel runs m_logic.Cancel() before closing.
 * FontDescrOf and QFontOf convert between QFont and TFontDescr using a style bitmask: bold 1,
 * italic 2, underline 4, strike-out 8.
 */
#include "ui/settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/text.h"
#include "ui/gauge_windows.h"

namespace mv::ui {
namespace {

// Uses the view's explicit size, so the text needs no terminating zero and may hold embedded
// zeros.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
// Collapses each CRLF pair to a single LF before the text reaches a Qt widget.
QString Lines(std::string_view text) { return Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// With autoDefault off, a focused command button does not take over Enter, so Enter still reaches
// the dialog's default OK button.
QPushButton* Button(const char* name, const QString& text) {
  auto* button = new QPushButton(text);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

// Makes a read-only list: no row numbers, one whole row selected at a time, and Tab leaving the
// table instead of walking its cells; the last column takes the spare width.
QTableWidget* Table(const char* name, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setObjectName(QLatin1String(name));
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setTabKeyNavigation(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// Captions of the four switches on the General page, in the same order as the values array in
// GeneralPage.
const char* const kSwitchTexts[4] = {
    "&Оставлять прежнюю версию файла данных при его сохранении",
    "Автоматически &загружать наборы данных из предыдущего сеанса",
    "При отстутствии наборов данных показывать окно &приветствия",
    "Автоматически со&хранять наборы данных",
};

}  // namespace

// The family name is cut to kNameMax characters. When pointSize() is not positive, the rounded
// pointSizeF() is used instead, for example 10.6 becomes 11.
TFontDescr FontDescrOf(const QFont& font) {
  TFontDescr d;
  d.name = CutToChars(font.family().toStdString(), TFontDescr::kNameMax);
  d.size = font.pointSize() > 0 ? font.pointSize() : static_cast<std::int32_t>(font.pointSizeF() + 0.5);
  // Packs the four style flags into one byte; for example, bold plus italic gives 1|2 = 3.
  d.style = static_cast<std::uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                                      (font.strikeOut() ? 8 : 0));
  // The charset records only whether the family supports the Cyrillic writing system; otherwise it
  // is 0.
  d.charset = QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::Cyrillic) ? TFontDescr::kCyrillic : 0;
  return d;
}

// The inverse of FontDescrOf for name, size and style. A size of 0 or below falls back to 9
// points, and charset is not read.
QFont QFontOf(const TFontDescr& d) {
  QFont font(Q(d.name), d.size > 0 ? d.size : 9);
  font.setBold((d.style & 1) != 0);
  font.setItalic((d.style & 2) != 0);
  font.setUnderline((d.style & 4) != 0);
  font.setStrikeOut((d.style & 8) != 0);
  return font;
}

// A static, assignable function object shared by every SettingsWindow. PickFont only calls through
// it, so replacing it changes how all instances ask for a font. It yields nullopt when the font
// dialog is cancelled.
std::function<std::optional<QFont>(QWidget*, const QFont&, const QString&)> SettingsWindow::chooseFont =
    [](QWidget* parent, const QFont& initial, const QString& title) -> std::optional<QFont> {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, parent, title);
  if (!ok) return std::nullopt;
  return font;
};

// The order of addTab here fixes the tab indexes that ShowPage relies on.
SettingsWindow::SettingsWindow(ConfigFile& config, TEventSoundSet& sounds, TGageSet& gages, TInputProfileSet& profiles,
                               SettingsWindowLogic::Options options, QWidget* parent)
    : QDialog(parent), m_logic(config, sounds, gages, profiles, std::move(options)) {
  setObjectName(QStringLiteral("dlgSettings"));
  setWindowTitle(Q(m_logic.Title()));
  m_pages = new QTabWidget;
  m_pages->setObjectName(QStringLiteral("tabPages"));
  m_pages->addTab(GeneralPage(), QStringLiteral("Общие"));
  m_pages->addTab(FoldersPage(), QStringLiteral("Папки"));
  m_pages->addTab(CalculationsPage(), QStringLiteral("Расчеты"));
  m_pages->addTab(AppearancePage(), QStringLiteral("Внешний вид"));
  m_pages->addTab(FileTypesPage(), QStringLiteral("Типы файлов"));
  m_pages->addTab(InformationPage(), QStringLiteral("Информация"));
  // Administration is added last and only when shown, so the indexes of the other six tabs stay
  // the same either way.
  if (m_logic.AdministrationShown()) m_pages->addTab(AdministrationPage(), QStringLiteral("Администрирование"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pages, 1);
  auto* bottom = new QHBoxLayout;
  // The label is always created, but it is shown only when the logic gives a non-empty note.
  auto* note = new QLabel(Q(m_logic.AdditionalSessionNote()));
  note->setObjectName(QStringLiteral("lblAdditionalSession"));
  note->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
  note->setVisible(!m_logic.AdditionalSessionNote().empty());
  bottom->addWidget(note, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->setObjectName(QStringLiteral("buttons"));
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  // QDialog::accept is virtual, so this connection runs the SettingsWindow override below, and
  // likewise for reject.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);
  resize(820, 560);
}

QWidget* SettingsWindow::GeneralPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgGeneral"));
  auto* layout = new QVBoxLayout(page);
  // Pointers into m_logic.setup, which is a member and lives as long as the dialog. Each checkbox
  // lambda captures one of them.
  bool* values[4] = {&m_logic.setup.keepPreviousDataFile, &m_logic.setup.loadPreviousDatasets,
                     &m_logic.setup.showWelcome, &m_logic.setup.autoSaveDatasets};
  for (int i = 0; i < 4; ++i) {
    m_switches[i] = new QCheckBox(QString::fromUtf8(kSwitchTexts[i]));
    m_switches[i]->setObjectName(QStringLiteral("chkSwitch%1").arg(i + 1));
    m_switches[i]->setChecked(*values[i]);
    bool* value = values[i];
    // Writes on every toggle, so setup always mirrors the boxes; reject is what discards the
    // edits.
    connect(m_switches[i], &QCheckBox::toggled, this, [value](bool on) { *value = on; });
    layout->addWidget(m_switches[i]);
  }
  auto* gauges = Button("btnGauges", QStringLiteral("&Средства измерений..."));
  // m_profiles is assigned further down in this method, but before the button can be clicked, so
  // the lambda never sees it null.
  connect(gauges, &QPushButton::clicked, this, [this] {
    int position = 0;
    GageListWindow::Run(m_logic.Gages(), false, 0, position, this);
    m_profiles->Fill();  // profile texts name the gauges
  });
  layout->addWidget(gauges, 0, Qt::AlignLeft);
  // The input profiles, until the data-editing settings take them.
  m_profiles = new ProfileListPage(m_logic.Profiles(), m_logic.Gages());
  layout->addWidget(m_profiles, 1);
  return page;
}

QWidget* SettingsWindow::FoldersPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgFolders"));
  auto* grid = new QGridLayout(page);
  // For editable rows, index is a 1-based folder number stored at folders[index - 1]. The three
  // editable rows fill the m_folders slots that the defaults button later refreshes as 0..2.
  const struct {
    int index;  // 0 the program folder, else the folder number
    const char* label;
    bool editable;
  } rows[] = {
      {0, "Папка &программы:", false},
      {ConfigFile::kDataFolder, "Папка &данных:", true},
      {ConfigFile::kReportFolder, "Папка &отчетов:", true},
      {ConfigFile::kTempFolder, "Папка &временных файлов (*):", true},
      {ConfigFile::kLogFolder, "Папка &журналов:", false},
  };
  int row = 0;
  for (const auto& r : rows) {
    auto* field = new QLineEdit;
    // The name carries the index, so the program folder's field is edtFolder0.
    field->setObjectName(QStringLiteral("edtFolder%1").arg(r.index));
    if (r.editable) {
      const auto at = static_cast<std::size_t>(r.index - 1);
      field->setText(Q(m_logic.setup.folders[at]));
      m_folders[at] = field;
      // textEdited fires only on user edits, so the setText calls from the defaults button do not
      // write back into setup.
      connect(field, &QLineEdit::textEdited, this, [this, at](const QString& text) {
        m_logic.setup.folders[at] = text.toStdString();
      });
    } else {
      field->setReadOnly(true);
      // Read-only rows show folders that come from the logic, not from setup.
      field->setText(Q(r.index == 0 ? m_logic.ProgramFolder() : m_logic.LogFolder()));
    }
    auto* label = new QLabel(QString::fromUtf8(r.label));
    label->setBuddy(field);
    // "Открыть" follows its folder's field in the Tab order (the field's label has the letter), so
    // no two buttons of the window share a mnemonic.
    auto* open = Button(("btnOpen" + std::to_string(r.index)).c_str(), QStringLiteral("Открыть"));
    // The tooltip is the label without its mnemonic marker, for example "Папка &данных:" becomes
    // "Папка данных:".
    open->setToolTip(QString::fromUtf8(r.label).remove(QLatin1Char('&')));
    const int index = r.index;
    // Index 0 asks the logic to open the program folder.
    connect(open, &QPushButton::clicked, this, [this, index] { m_logic.OpenFolder(index); });
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(open, row, 2);
    ++row;
  }
  auto* defaults = Button("btnDefaultFolders", QStringLiteral("&Установить значения по умолчанию"));
  connect(defaults, &QPushButton::clicked, this, [this] {
    m_logic.SetDefaultFolders();
    // The logic rewrote setup, so the three editable fields are copied back from it.
    for (std::size_t i = 0; i < 3; ++i) m_folders[i]->setText(Q(m_logic.setup.folders[i]));
  });
  grid->addWidget(defaults, row++, 1, Qt::AlignLeft);
  auto* note = new QLabel(QString::fromUtf8(SettingsWindowLogic::kNextSessionNote));
  note->setObjectName(QStringLiteral("lblNextSession"));
  grid->addWidget(note, row++, 0, 1, 3);
  // Stretching the row below the note keeps all folder rows at the top of the page.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

QWidget* SettingsWindow::CalculationsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgCalculations"));
  auto* form = new QFormLayout(page);
  m_unit = new QComboBox;
  m_unit->setObjectName(QStringLiteral("cmbLevelUnit"));
  m_unit->addItems({QStringLiteral(" Авто (не более 100 PPM, далее - %)"), QStringLiteral(" PPM"), QStringLiteral(" %")});
  // A stored unit above 2 is shown as the first entry (Авто). Because the connection is made only
  // afterwards, that initial selection does not write into setup.
  m_unit->setCurrentIndex(m_logic.setup.levelUnit <= 2 ? m_logic.setup.levelUnit : 0);
  connect(m_unit, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_logic.setup.levelUnit = static_cast<std::uint8_t>(index); });
  form->addRow(QStringLiteral("&Единица измерения уровня несоответствий:"), m_unit);
  return page;
}

QWidget* SettingsWindow::AppearancePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgAppearance"));
  auto* layout = new QVBoxLayout(page);
  auto* fonts = new QGroupBox(QStringLiteral("Шрифты"));
  auto* grid = new QGridLayout(fonts);
  m_systemFont = new QLabel;
  m_systemFont->setObjectName(QStringLiteral("lblSystemFont"));
  m_graphicsFont = new QLabel;
  m_graphicsFont->setObjectName(QStringLiteral("lblGraphicsFont"));
  auto* system = Button("btnSystemFont", QStringLiteral("Выбрать с&истемный шрифт"));
  auto* graphics = Button("btnGraphicsFont", QStringLiteral("Выбрать шрифт &графиков"));
  auto* restore = Button("btnDefaultFonts", QStringLiteral("&Восстановить шрифты по умолчанию / Restore default fonts"));
  // Both font buttons share PickFont; the flag picks the system or the graphics font.
  connect(system, &QPushButton::clicked, this, [this] { PickFont(true); });
  connect(graphics, &QPushButton::clicked, this, [this] { PickFont(false); });
  connect(restore, &QPushButton::clicked, this, [this] {
    m_logic.RestoreDefaultFonts();
    ShowFonts();
  });
  grid->addWidget(m_systemFont, 0, 0);
  grid->addWidget(system, 0, 1);
  grid->addWidget(m_graphicsFont, 1, 0);
  grid->addWidget(graphics, 1, 1);
  grid->addWidget(restore, 2, 0, 1, 2, Qt::AlignLeft);
  grid->setColumnStretch(0, 1);
  layout->addWidget(fonts);

  auto* soundBox = new QGroupBox(QStringLiteral("Звуки событий"));
  auto* sounds = new QGridLayout(soundBox);
  m_sounds = Table("tblSounds", {QStringLiteral(" Событие"), QStringLiteral(" Звук")});
  auto* file = Button("btnSoundFile", QStringLiteral("&Файл..."));
  auto* standard = Button("btnSoundDefault", QStringLiteral("По &умолчанию"));
  auto* silent = Button("btnSoundSilent", QStringLiteral("&Без звука"));
  auto* tryIt = Button("btnSoundTry", QStringLiteral("&Прослушать"));
  connect(file, &QPushButton::clicked, this, [this] {
    // The table is refilled only when ChooseSoundFile reports a change.
    if (m_logic.ChooseSoundFile(CurrentSound())) FillSounds();
  });
  connect(standard, &QPushButton::clicked, this, [this] {
    m_logic.SetSoundDefault(CurrentSound());
    FillSounds();
  });
  connect(silent, &QPushButton::clicked, this, [this] {
    m_logic.SetSoundSilent(CurrentSound());
    FillSounds();
  });
  connect(tryIt, &QPushButton::clicked, this, [this] { m_logic.TrySound(CurrentSound()); });
  // The table spans five rows beside the four buttons; stretching row 4 keeps the buttons together
  // at the top.
  sounds->addWidget(m_sounds, 0, 0, 5, 1);
  sounds->addWidget(file, 0, 1);
  sounds->addWidget(standard, 1, 1);
  sounds->addWidget(silent, 2, 1);
  sounds->addWidget(tryIt, 3, 1);
  sounds->setRowStretch(4, 1);
  layout->addWidget(soundBox, 1);
  // Run only after all labels and the table exist, because both fill methods use them.
  ShowFonts();
  FillSounds();
  return page;
}

// Each label is drawn in the font it names, which gives a live preview.
void SettingsWindow::ShowFonts() {
  m_systemFont->setText(QStringLiteral("Системный шрифт: ") + Q(SettingsWindowLogic::FontText(m_logic.setup.systemFont)));
  m_systemFont->setFont(QFontOf(m_logic.setup.systemFont));
  m_graphicsFont->setText(QStringLiteral("Шрифт графиков: ") +
                          Q(SettingsWindowLogic::FontText(m_logic.setup.graphicsFont)));
  m_graphicsFont->setFont(QFontOf(m_logic.setup.graphicsFont));
}

// The font dialog opens at the current setting. On cancel nothing changes, and the labels are
// refreshed only when the logic accepts the chosen font.
void SettingsWindow::PickFont(bool system) {
  const TFontDescr& now = system ? m_logic.setup.systemFont : m_logic.setup.graphicsFont;
  const std::optional<QFont> font =
      chooseFont(this, QFontOf(now), system ? QStringLiteral("Системный шрифт") : QStringLiteral("Шрифт графиков"));
  if (!font) return;
  const TFontDescr chosen = FontDescrOf(*font);
  if (system ? m_logic.ChooseSystemFont(chosen) : m_logic.ChooseGraphicsFont(chosen)) ShowFonts();
}

// Gives a 1-based sound number; with no selected row, currentRow() is -1, so the result is 0.
int SettingsWindow::CurrentSound() const { return m_sounds->currentRow() + 1; }

// Remembers the selected row (0 when none is selected), rebuilds every row from the logic, then
// selects again clamped to the new count. For example, row 5 with only 3 sounds selects row 2.
void SettingsWindow::FillSounds() {
  const int current = std::max(0, m_sounds->currentRow());
  m_sounds->setRowCount(m_logic.SoundCount());
  for (int row = 0; row < m_logic.SoundCount(); ++row) {
    // SoundRow takes the 1-based sound number and gives two cells: event and sound.
    const auto cells = m_logic.SoundRow(row + 1);
    for (int c = 0; c < 2; ++c) m_sounds->setItem(row, c, new QTableWidgetItem(Q(cells[static_cast<std::size_t>(c)])));
  }
  if (m_logic.SoundCount() > 0) m_sounds->selectRow(std::min(current, m_logic.SoundCount() - 1));
}

QWidget* SettingsWindow::FileTypesPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgFileTypes"));
  auto* layout = new QVBoxLayout(page);
  QStringList headers;
  for (const char* column : SettingsWindowLogic::kFileTypeColumns) headers << Q(column);
  m_fileTypes = Table("tblFileTypes", headers);
  // The signal passes row and column; only the row is used.
  connect(m_fileTypes, &QTableWidget::cellDoubleClicked, this,
          [this](int row) { ShowInfo(m_logic.FileTypeDetails(row)); });
  auto* assign = Button("btnAssignFileTypes", QStringLiteral("&") + Q(m_logic.AssignCommandText()));
  connect(assign, &QPushButton::clicked, this, [this] {
    m_logic.AssignFileTypes();
    FillFileTypes();
  });
  // The details also from the keyboard: the row's double click has no key of its own.
  auto* details = Button("btnFileTypeDetails", QStringLiteral("&Подробнее..."));
  connect(details, &QPushButton::clicked, this,
          [this] { ShowInfo(m_logic.FileTypeDetails(std::max(0, m_fileTypes->currentRow()))); });
  layout->addWidget(m_fileTypes, 1);
  auto* commands = new QHBoxLayout;
  commands->addWidget(assign);
  commands->addWidget(details);
  commands->addStretch();
  layout->addLayout(commands);
  FillFileTypes();
  return page;
}

// Rebuilds every row, with one cell per entry of each type's Cells().
void SettingsWindow::FillFileTypes() {
  const auto& types = m_logic.FileTypes();
  m_fileTypes->setRowCount(static_cast<int>(types.size()));
  for (std::size_t row = 0; row < types.size(); ++row) {
    const auto cells = types[row].Cells();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      m_fileTypes->setItem(static_cast<int>(row), static_cast<int>(c), new QTableWidgetItem(Q(cells[c])));
    }
  }
}

QWidget* SettingsWindow::InformationPage() {
  // The whole tab is this read-only text; there is no wrapper widget.
  auto* text = new QPlainTextEdit(Lines(m_logic.InformationText()));
  text->setObjectName(QStringLiteral("txtInformation"));
  text->setReadOnly(true);
  return text;
}

QWidget* SettingsWindow::AdministrationPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgAdministration"));
  auto* layout = new QVBoxLayout(page);
  auto* reset = Button("btnResetColumns", QStringLiteral("&Начальные значения ширин столбцов таблиц"));
  // Calls the logic at the moment of the click; nothing here waits for OK.
  connect(reset, &QPushButton::clicked, this, [this] { m_logic.ResetColumnWidths(); });
  layout->addWidget(reset, 0, Qt::AlignLeft);
  layout->addStretch();
  return page;
}

void SettingsWindow::ShowPage(int page) {
  // Maps a page constant to the tab index fixed by the constructor. For example, kAppearance gives
  // 3. Any other value, including one for Administration, gives tab 0.
  const int tab = page == kFolders ? 1 : page == kCalculations ? 2 : page == kAppearance ? 3 : page == kFileTypes ? 4
                  : page == kInformation ? 5 : 0;
  m_pages->setCurrentIndex(tab);
}

void SettingsWindow::accept() {
  // Accept() runs before the dialog closes, so the new system font is applied to the application
  // while this dialog is still alive.
  m_applied = m_logic.Accept();
  if (m_applied->systemFontChanged) QApplication::setFont(QFontOf(m_logic.setup.systemFont));
  QDialog::accept();
}

void SettingsWindow::reject() {
  // Escape also reaches reject, so every non-OK close first lets the logic cancel.
  m_logic.Cancel();
  QDialog::reject();
}

}  // namespace mv::ui
