/*
 * Builds three modal dialogs, each over a logic object: the report kind editor with four tab pages
 * (texts and sections, parameters, table columns, pictures), the dialog for one picture, and the
 * dialog for picture size and format. Each static Edit builds its dialog from the caller's value,
 * runs exec, and writes the result back into the caller's variable only on acceptance. Parameter
 * and column ticks go to the logic as they happen, and a tick the logic refuses is turned back
 * off. The texts and main-page switches reach the logic's kind only in TakeFields, just before the
 * logic's Accept. The picture list is rebuilt from the logic's rows after every add, edit, delete
 * or size change.
 */
#include "ui/report_kind_editor.h"

#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/chart_data.h"
#include "core/messages.h"
#include "platform/services.h"
#include "ui/analysis_settings.h"
#include "ui/chart_options_dialog.h"
#include "ui/histogram_options_dialog.h"
#include "ui/report_font_dialog.h"
#include "ui/ui_text.h"
#include "ui/editor_fields.h"
#include "ui/window_memory.h"
#include "ui/window_teardown.h"

namespace mv::ui {
namespace {

// Makes a line edit with an object name, so it can be found by that name. setMaxLength also cuts
// any longer starting text to TReportKind::kTextMax characters, so TakeFields never reads more
// than that.
QLineEdit* TextField(const std::string& text, const char* name, QWidget* parent) {
  auto* field = new QLineEdit(ToQ(text), parent);
  field->setObjectName(QLatin1String(name));
  field->setMaxLength(static_cast<int>(TReportKind::kTextMax));
  return field;
}

// Makes a named check box set to `on`. It serves the report sections, the extended options and the
// centre option of the size dialog.
QCheckBox* Switch(const QString& text, bool on, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QLatin1String(name));
  box->setChecked(on);
  return box;
}

}  // namespace

// --- the editor ---

ReportKindEditor::ReportKindEditor(const TDatasetSPC& dataset, const TReportKindList& list, int position,
                                   const TReportKind& kind, QWidget* parent)
    : QDialog(parent), m_logic(dataset, list, position, kind) {
  setObjectName(QStringLiteral("dlgReportKind"));
  setWindowTitle(ToQ(m_logic.Caption()));
  // `k` refers to the logic's kind, so every widget below starts from what the logic holds, not
  // from the caller's argument.
  const TReportKind& k = m_logic.Kind();
  auto* layout = new QVBoxLayout(this);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("pages"));
  layout->addWidget(m_pages, 1);

  // The main page: texts, sections, the value scale, the fonts, the change time.
  auto* main = new QWidget(m_pages);
  auto* mainLayout = new QVBoxLayout(main);
  auto* form = new QFormLayout;
  m_name = TextField(k.name, "name", main);
  m_header = TextField(k.header, "header", main);
  m_note = TextField(k.note, "note", main);
  form->addRow(QStringLiteral("&Название:"), m_name);
  form->addRow(QStringLiteral("&Заголовок по умолчанию:"), m_header);
  form->addRow(QStringLiteral("При&мечание:"), m_note);
  mainLayout->addLayout(form);
  auto* sections = new QGroupBox(QStringLiteral("Разделы отчета"), main);
  auto* sectionLayout = new QVBoxLayout(sections);
  m_processPicture = Switch(QStringLiteral("&Рисунок процесса"), k.processPicture, "processPicture", sections);
  m_paramTable = Switch(QStringLiteral("&Характеристики параметров"), k.paramTable, "paramTable", sections);
  m_sourceData = Switch(QStringLiteral("&Исходные данные"), k.sourceData, "sourceData", sections);
  m_creationTime = Switch(QStringLiteral("&Время создания отчета"), k.creationTime, "creationTime", sections);
  m_application = Switch(QStringLiteral("&Приложение (сведения о программе)"), k.application, "application", sections);
  m_attestIcons = Switch(QStringLiteral("Зна&чки \"да/нет\" в таблице аттестации"), k.attestIcons, "attestIcons", sections);
  for (QCheckBox* box : {m_processPicture, m_paramTable, m_sourceData, m_creationTime, m_application, m_attestIcons}) {
    sectionLayout->addWidget(box);
  }
  mainLayout->addWidget(sections);
  // The extended group is built only for DataKind::Var. For other kinds m_extendedTests,
  // m_extendedIntervals and m_extendedMethod stay null, and TakeFields checks m_extendedMethod, so
  // those kinds keep their stored extended values.
  if (k.dataKind == DataKind::Var) {
    // Beyond the standard sections: rows after the parameter table.
    auto* extended = new QGroupBox(QStringLiteral("Расширенный анализ (после таблицы характеристик)"), main);
    auto* extendedLayout = new QVBoxLayout(extended);
    m_extendedTests = Switch(QStringLiteral("Критерии нормал&ьности (Андерсона-Дарлинга, Шапиро-Уилка)"),
                             (k.extended & TReportKind::kExtendedTests) != 0, "extendedTests", extended);
    m_extendedIntervals = Switch(QStringLiteral("Доверительные интервалы индексов (&95 %)"),
                                 (k.extended & TReportKind::kExtendedIntervals) != 0, "extendedIntervals", extended);
    extendedLayout->addWidget(m_extendedTests);
    extendedLayout->addWidget(m_extendedIntervals);
    auto* methodRow = new QHBoxLayout;
    m_extendedMethod = new QComboBox(extended);
    m_extendedMethod->setObjectName(QStringLiteral("extendedMethod"));
    m_extendedMethod->addItems({QStringLiteral("не оценивать"), QStringLiteral("преобразование Бокса-Кокса"),
                                QStringLiteral("преобразование Джонсона"), QStringLiteral("процентильный метод")});
    // A stored method above 3 has no entry among the four items, so it opens as index 0. For
    // example, a stored 5 shows "не оценивать", and TakeFields then writes 0 on OK.
    m_extendedMethod->setCurrentIndex(k.extendedMethod <= 3 ? k.extendedMethod : 0);
    auto* methodLabel = new QLabel(QStringLiteral("При&годность ненормальных данных:"), extended);
    methodLabel->setBuddy(m_extendedMethod);
    methodRow->addWidget(methodLabel);
    methodRow->addWidget(m_extendedMethod, 1);
    extendedLayout->addLayout(methodRow);
    mainLayout->addWidget(extended);
  }
  auto* bottom = new QHBoxLayout;
  // The scale combo exists only when the logic offers it. Otherwise m_valueScale stays null and
  // TakeFields leaves k.valueScale as it was.
  if (m_logic.ValueScaleOffered()) {
    m_valueScale = new QComboBox(main);
    m_valueScale->setObjectName(QStringLiteral("valueScale"));
    m_valueScale->addItems({QStringLiteral("доли"), QStringLiteral("проценты"), QStringLiteral("PPM")});
    m_valueScale->setCurrentIndex(k.valueScale);
    auto* label = new QLabel(QStringLiteral("&Шкала значений:"), main);
    label->setBuddy(m_valueScale);
    bottom->addWidget(label);
    bottom->addWidget(m_valueScale);
  }
  auto* fonts = SideButton("fonts", QStringLiteral("Шри&фты отчета..."));
  // The fonts button edits the logic's kind directly through EditFonts; nothing on this page shows
  // the fonts.
  connect(fonts, &QPushButton::clicked, this, &ReportKindEditor::EditFonts);
  bottom->addWidget(fonts);
  bottom->addStretch(1);
  // The change-time text is read once here and is not refreshed while the dialog is open.
  auto* changed = new QLabel(ToQ(m_logic.ChangedText()), main);
  changed->setObjectName(QStringLiteral("changed"));
  bottom->addWidget(changed);
  mainLayout->addLayout(bottom);
  mainLayout->addStretch(1);
  m_pages->addTab(main, QStringLiteral("&1 Основные"));

  // The parameters.
  auto* params = new QWidget(m_pages);
  auto* paramLayout = new QVBoxLayout(params);
  m_allParameters = new QRadioButton(QStringLiteral("в&се, имеющиеся в наборе данных"), params);
  m_allParameters->setObjectName(QStringLiteral("allParameters"));
  m_onlySelected = new QRadioButton(QStringLiteral("&только выбранные"), params);
  m_onlySelected->setObjectName(QStringLiteral("onlySelected"));
  (m_logic.OnlySelected() ? m_onlySelected : m_allParameters)->setChecked(true);
  auto* group = new QButtonGroup(params);
  group->addButton(m_allParameters);
  group->addButton(m_onlySelected);
  // Only "только выбранные" is connected. The two radios share an exclusive button group, so
  // checking "все" unchecks this one, and its toggled(false) tells the logic too.
  connect(m_onlySelected, &QRadioButton::toggled, this, [this](bool on) { m_logic.SetOnlySelected(on); });
  m_parameters = new QListWidget(params);
  m_parameters->setObjectName(QStringLiteral("parameters"));
  // Each item keeps its parameter id under Qt::UserRole, so the handler passes the id to the logic
  // and not the list row.
  for (const auto& row : m_logic.Parameters()) {
    auto* item = new QListWidgetItem(ToQ(row.name), m_parameters);
    item->setData(Qt::UserRole, row.id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
  }
  // itemChanged fires on any item change. When TickParameter refuses, the item is set back to
  // unchecked inside a QSignalBlocker, so the reset does not call this handler again.
  connect(m_parameters, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const bool ticked = item->checkState() == Qt::Checked;
    if (!m_logic.TickParameter(item->data(Qt::UserRole).toInt(), ticked)) {
      const QSignalBlocker block(m_parameters);
      item->setCheckState(Qt::Unchecked);
    }
    // Any tick also checks "только выбранные", whose toggled handler passes that state on to the
    // logic.
    if (ticked) m_onlySelected->setChecked(true);
  });
  // The caption adds the ending "ных данных" to KindStem's text for the data kind.
  auto* paramCaption = new QLabel(ToQ("Параметры " + std::string(KindStem(k.dataKind)) + "ных данных, включаемые в отчет:"), params);
  paramLayout->addWidget(paramCaption);
  paramLayout->addWidget(m_allParameters);
  paramLayout->addWidget(m_onlySelected);
  paramLayout->addWidget(m_parameters, 1);
  m_pages->addTab(params, QStringLiteral("&2 Параметры"));

  // The columns of the parameter table.
  auto* columns = new QWidget(m_pages);
  auto* columnLayout = new QVBoxLayout(columns);
  m_columns = new QListWidget(columns);
  m_columns->setObjectName(QStringLiteral("columns"));
  // The offered columns come from ColumnChoices; each item keeps its column number under
  // Qt::UserRole, and its label comes from the static ColumnName.
  for (const int number : m_logic.ColumnChoices()) {
    auto* item = new QListWidgetItem(ToQ(ReportKindEditorLogic::ColumnName(number)), m_columns);
    item->setData(Qt::UserRole, number);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(m_logic.ColumnChosen(number) ? Qt::Checked : Qt::Unchecked);
  }
  // Whenever SetColumn returns false, the item is forced unchecked under a signal blocker. This
  // happens whether the change was a tick or an untick.
  connect(m_columns, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!m_logic.SetColumn(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked)) {
      const QSignalBlocker block(m_columns);
      item->setCheckState(Qt::Unchecked);
    }
  });
  auto* columnCaption = new QLabel(QStringLiteral("Характеристики в таблице параметр&ов:"), columns);
  columnCaption->setBuddy(m_columns);
  columnLayout->addWidget(columnCaption);
  columnLayout->addWidget(m_columns, 1);
  m_pages->addTab(columns, QStringLiteral("&3 Характеристики"));

  // The pictures.
  auto* pictures = new QWidget(m_pages);
  auto* pictureLayout = new QVBoxLayout(pictures);
  auto* pictureRow = new QHBoxLayout;
  m_pictures = new QTreeWidget(pictures);
  m_pictures->setObjectName(QStringLiteral("pictures"));
  // The three headers match the three strings of each PictureRows row, which FillPictures puts
  // into the columns in order.
  m_pictures->setHeaderLabels({QStringLiteral(" #"), QStringLiteral(" Название"), QStringLiteral(" Параметры")});
  m_pictures->setRootIsDecorated(false);
  m_pictures->setAllColumnsShowFocus(true);
  // A double-click runs the same EditPicture as the button; it works on the current item, not on
  // the clicked one passed by the signal.
  connect(m_pictures, &QTreeWidget::itemDoubleClicked, this, &ReportKindEditor::EditPicture);
  pictureRow->addWidget(m_pictures, 1);
  auto* pictureButtons = new QVBoxLayout;
  // Each side button is a SideButton connected to a member slot. The lambda captures
  // pictureButtons by reference and is used only inside this constructor.
  const auto pictureButton = [&](const QString& text, const char* name, void (ReportKindEditor::*slot)()) {
    auto* b = SideButton(name, text);
    connect(b, &QPushButton::clicked, this, slot);
    pictureButtons->addWidget(b);
  };
  pictureButton(QStringLiteral("&Добавить..."), "pictureAdd", &ReportKindEditor::AddPicture);
  pictureButton(QStringLiteral("Изм&енить..."), "pictureEdit", &ReportKindEditor::EditPicture);
  pictureButton(QStringLiteral("&Удалить"), "pictureDelete", &ReportKindEditor::DeletePicture);
  pictureButton(QStringLiteral("Размер и форм&ат..."), "graphOutput", &ReportKindEditor::EditGraphOutput);
  pictureButtons->addStretch(1);
  pictureRow->addLayout(pictureButtons);
  pictureLayout->addLayout(pictureRow, 1);
  m_graphOutput = new QLabel(pictures);
  m_graphOutput->setObjectName(QStringLiteral("graphOutputText"));
  pictureLayout->addWidget(m_graphOutput);
  m_pages->addTab(pictures, QStringLiteral("&4 Рисунки"));
  // FillPictures also writes m_graphOutput, so it must run after that label exists.
  FillPictures();

  // Insert and Delete act on the picture list while it has the focus.
  auto* insert = new QShortcut(QKeySequence(Qt::Key_Insert), m_pictures, nullptr, nullptr, Qt::WidgetShortcut);
  connect(insert, &QShortcut::activated, this, &ReportKindEditor::AddPicture);
  // Qt::WidgetShortcut makes Delete act only while m_pictures has the focus. Delete pressed in a
  // text field on another page therefore never removes a picture.
  auto* remove = new QShortcut(QKeySequence(Qt::Key_Delete), m_pictures, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &ReportKindEditor::DeletePicture);

  layout->addWidget(EditorButtons(this));
  // Where it was last, also in an earlier run.
  RestoreDialogPlace(*this, DialogPlace::ReportKind, QSize(620, 480));
}

ReportKindEditor::~ReportKindEditor() {
  // Saves the place under the same DialogPlace key the constructor restores from, so the next
  // editor opens where this one was.
  KeepDialogPlace(*this, DialogPlace::ReportKind);
  DeleteChildrenFirst(*this);
}

bool ReportKindEditor::Edit(const TDatasetSPC& dataset, const TReportKindList& list, int position, TReportKind& kind,
                            QWidget* parent) {
  // The refusal check comes before any dialog is built. A non-empty message is shown, false is
  // returned, and `kind` is left untouched.
  const std::string refusal = ReportKindEditorRefusal(dataset, kind.dataKind);
  if (!refusal.empty()) {
    ShowError(refusal);
    return false;
  }
  ReportKindEditor editor(dataset, list, position, kind, parent);
  if (editor.exec() != QDialog::Accepted) return false;
  // Only an accepted dialog copies the logic's kind back over `kind`.
  kind = editor.Logic().Kind();
  return true;
}

// Copies the main page into the logic's kind. These widgets do not report their changes, so this
// must run before the logic's Accept.
void ReportKindEditor::TakeFields() {
  TReportKind& k = m_logic.Kind();
  k.name = FromQ(m_name->text());
  k.header = FromQ(m_header->text());
  k.note = FromQ(m_note->text());
  k.processPicture = m_processPicture->isChecked();
  k.paramTable = m_paramTable->isChecked();
  k.sourceData = m_sourceData->isChecked();
  k.creationTime = m_creationTime->isChecked();
  k.application = m_application->isChecked();
  k.attestIcons = m_attestIcons->isChecked();
  if (m_valueScale) k.valueScale = static_cast<std::uint8_t>(m_valueScale->currentIndex());
  if (m_extendedMethod) {
    // The extended value is rebuilt from the two boxes alone, so any other bits it held are
    // cleared. For example, only the intervals box checked gives exactly kExtendedIntervals.
    k.extended = static_cast<std::uint8_t>((m_extendedTests->isChecked() ? TReportKind::kExtendedTests : 0) |
                                           (m_extendedIntervals->isChecked() ? TReportKind::kExtendedIntervals : 0));
    // std::max turns a currentIndex of -1 (no current entry) into 0.
    k.extendedMethod = static_cast<std::uint8_t>(std::max(m_extendedMethod->currentIndex(), 0));
  }
  // Passes the radio state to the logic once more, so the logic matches what is shown at OK.
  m_logic.SetOnlySelected(m_onlySelected->isChecked());
}

void ReportKindEditor::accept() {
  TakeFields();
  // A refused check keeps the dialog open, because QDialog::accept is not reached. The time comes
  // from the platform's IClock service.
  if (!m_logic.Accept(platform::Current<platform::IClock>().Now())) {
    // Every check concerns what the first page starts from.
    m_pages->setCurrentIndex(0);
    return;
  }
  QDialog::accept();
}

// Remembers the current row, rebuilds the list, then restores the row clamped to the new count.
// For example, current row 4 of 5, then one deleted, gives clamp(4, 0, 3) = 3, the new last row.
// With no current row, -1 clamps to 0.
void ReportKindEditor::FillPictures() {
  const int current = m_pictures->indexOfTopLevelItem(m_pictures->currentItem());
  m_pictures->clear();
  for (const auto& row : m_logic.PictureRows()) {
    m_pictures->addTopLevelItem(new QTreeWidgetItem({ToQ(row[0]), ToQ(row[1]), ToQ(row[2])}));
  }
  const int count = m_pictures->topLevelItemCount();
  if (count > 0) m_pictures->setCurrentItem(m_pictures->topLevelItem(std::clamp(current, 0, count - 1)));
  m_pictures->resizeColumnToContents(0);
  m_pictures->resizeColumnToContents(1);
  // The size-and-format summary is refreshed here too, which is why EditGraphOutput calls
  // FillPictures.
  m_graphOutput->setText(QStringLiteral("Рисунки: ") + ToQ(GraphOutText(m_logic.Kind().graph)));
}

void ReportKindEditor::AddPicture() {
  if (!m_logic.CanAddPicture()) return;
  const std::vector<int> types = PictureTypesOf(m_logic.Kind().dataKind);
  // A new picture starts with the first type for the data kind, or type 1 when there is none, and
  // with the current chart and histogram window settings.
  TReportImage picture = TReportImage::New(types.empty() ? 1 : types.front(), ChartSettings(), HistogramWindowSettings());
  // Cancelling the picture dialog adds nothing. Only an accepted picture is handed to the logic.
  if (!PictureDialog::Edit(m_logic.Dataset(), m_logic.Kind().dataKind, picture, this)) return;
  m_logic.AddPicture(std::move(picture));
  FillPictures();
  // After the rebuild, the last row is selected.
  m_pictures->setCurrentItem(m_pictures->topLevelItem(m_pictures->topLevelItemCount() - 1));
}

void ReportKindEditor::EditPicture() {
  const int index = m_pictures->indexOfTopLevelItem(m_pictures->currentItem());
  if (index < 0) return;
  // The tree row index is used directly as the index into the kind's pictures. The dialog edits
  // this copy, so cancelling leaves the stored picture as it was.
  TReportImage picture = m_logic.Kind().pictures[static_cast<std::size_t>(index)];
  if (!PictureDialog::Edit(m_logic.Dataset(), m_logic.Kind().dataKind, picture, this)) return;
  m_logic.ReplacePicture(index, std::move(picture));
  FillPictures();
}

void ReportKindEditor::DeletePicture() {
  const int index = m_pictures->indexOfTopLevelItem(m_pictures->currentItem());
  // Nothing happens with no current row, and the list is rebuilt only when the logic reports a
  // deletion.
  if (index >= 0 && m_logic.DeletePicture(index)) FillPictures();
}

void ReportKindEditor::EditGraphOutput() {
  // The size dialog writes the kind's graph options in place and only on OK.
  if (PictureSizeDialog::Edit(m_logic.Kind().graph, this)) FillPictures();
}

// The font dialog replaces the kind's fonts only when closed with OK; its returned flag is not
// used here.
void ReportKindEditor::EditFonts() { ReportFontDialog::Edit(this, QStringLiteral("Шрифты отчета"), m_logic.Kind().fonts); }

// --- the picture dialog ---

PictureDialog::PictureDialog(const TDatasetSPC& dataset, DataKind kind, const TReportImage& picture, QWidget* parent)
    : QDialog(parent), m_logic(dataset, kind, picture) {
  setObjectName(QStringLiteral("dlgPicture"));
  setWindowTitle(ToQ(m_logic.Caption()));
  m_type = new QComboBox(this);
  m_type->setObjectName(QStringLiteral("type"));
  // Entries follow the order of m_logic.Types(), so a combo index is a position in that list,
  // which is what SetTypeIndex and TypeIndex use.
  for (const int type : m_logic.Types()) m_type->addItem(ToQ(PictureTypeListName(*FindPictureType(type))));
  m_type->setCurrentIndex(m_logic.TypeIndex());
  // Type and parameter choices go to the logic as soon as they change, not at OK.
  connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) { m_logic.SetTypeIndex(index); });
  m_parameter = new QComboBox(this);
  m_parameter->setObjectName(QStringLiteral("parameter"));
  for (const std::string& name : m_logic.ParameterChoices()) m_parameter->addItem(ToQ(name));
  m_parameter->setCurrentIndex(m_logic.ParameterIndex());
  connect(m_parameter, &QComboBox::currentIndexChanged, this, [this](int index) { m_logic.SetParameterIndex(index); });
  auto* options = SideButton("options", QStringLiteral("&Настройки рисунка..."));
  connect(options, &QPushButton::clicked, this, &PictureDialog::EditOptions);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Вид рисунка:"), m_type);
  form->addRow(QStringLiteral("&Параметры:"), m_parameter);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(options, 0, Qt::AlignLeft);
  layout->addWidget(EditorButtons(this));
}

PictureDialog::~PictureDialog() { DeleteChildrenFirst(*this); }

bool PictureDialog::Edit(const TDatasetSPC& dataset, DataKind kind, TReportImage& picture, QWidget* parent) {
  PictureDialog dialog(dataset, kind, picture, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The caller's picture is replaced only when the dialog was accepted.
  picture = dialog.Logic().Picture();
  return true;
}

void PictureDialog::EditOptions() {
  // Does nothing when the logic says the picture cannot be set up.
  if (!m_logic.CanSetUp()) return;
  // The options dialogs edit the logic's picture in place through this reference.
  TReportImage& picture = m_logic.Picture();
  bool edited = false;
  if (m_logic.IsHistogram()) {
    edited = HistogramOptionsDialog::Edit(picture.histogram, {}, this);
  } else {
    const TPictureType* type = FindPictureType(picture.type);
    // A chart picture uses the first chart kind of its type. ChartKind::Mean is used when the type
    // is not found or its first entry is empty.
    const ChartKind chart = type && type->chartKinds[0] ? *type->chartKinds[0] : ChartKind::Mean;
    edited = ChartOptionsDialog::Edit(picture.chart, chart, this);
  }
  // The logic is told only when an options dialog reports an edit.
  if (edited) m_logic.OptionsEdited();
}

// --- the picture size and format ---

PictureSizeDialog::PictureSizeDialog(const TGraphOutOptions& options, QWidget* parent, int minWidth, int maxWidth)
    : QDialog(parent), m_options(options) {
  setObjectName(QStringLiteral("dlgPictureSize"));
  setWindowTitle(QStringLiteral("Размер и формат рисунков"));
  m_width = new QSpinBox(this);
  m_width->setObjectName(QStringLiteral("width"));
  m_width->setRange(minWidth, maxWidth);
  m_width->setSuffix(QStringLiteral(" pix"));
  m_width->setValue(options.width);
  m_height = new QSpinBox(this);
  m_height->setObjectName(QStringLiteral("height"));
  m_height->setRange(TGraphOutOptions::kMinHeightPercent, TGraphOutOptions::kMaxHeightPercent);
  m_height->setSuffix(QStringLiteral(" %"));
  m_height->setValue(options.heightPercent);
  m_format = new QComboBox(this);
  m_format->setObjectName(QStringLiteral("format"));
  // Entries are added in enum order, from 0 to kGraphFormatCount - 1, so a combo index equals the
  // GraphFormat value.
  for (int f = 0; f < kGraphFormatCount; ++f) m_format->addItem(ToQ(GraphFormatListEntry(static_cast<GraphFormat>(f))));
  m_format->setCurrentIndex(static_cast<int>(options.format));
  m_centre = Switch(QStringLiteral("По &центру страницы"), options.Centred(), "centre", this);
  m_pixels = new QLabel(this);
  m_pixels->setObjectName(QStringLiteral("pixels"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Ширина:"), m_width);
  form->addRow(QStringLiteral("&Высота (от ширины):"), m_height);
  form->addRow(QStringLiteral("&Формат:"), m_format);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_centre);
  layout->addWidget(m_pixels);
  layout->addWidget(EditorButtons(this));
  // Each change to width, height or format recomputes the summary from Result().
  for (QSpinBox* box : {m_width, m_height}) connect(box, &QSpinBox::valueChanged, this, &PictureSizeDialog::ShowPixels);
  connect(m_format, &QComboBox::currentIndexChanged, this, &PictureSizeDialog::ShowPixels);
  // Fills the summary once, before any change has been made.
  ShowPixels();
}

TGraphOutOptions PictureSizeDialog::Result() const {
  TGraphOutOptions o = m_options;
  o.width = static_cast<std::uint16_t>(m_width->value());
  o.heightPercent = static_cast<std::uint16_t>(m_height->value());
  // Clamping turns an index of -1 into 0, the first format.
  o.format = static_cast<GraphFormat>(std::clamp(m_format->currentIndex(), 0, kGraphFormatCount - 1));
  // Only the kCentre bit follows the check box; every other bit of flags is kept from m_options.
  o.flags = static_cast<std::uint8_t>(m_centre->isChecked() ? (o.flags | TGraphOutOptions::kCentre)
                                                            : (o.flags & ~TGraphOutOptions::kCentre));
  return o;
}

// Uses Result(), so the label shows exactly what OK would store.
void PictureSizeDialog::ShowPixels() { m_pixels->setText(ToQ(GraphOutText(Result()))); }

bool PictureSizeDialog::Edit(TGraphOutOptions& options, QWidget* parent, int minWidth, int maxWidth) {
  PictureSizeDialog dialog(options, parent, minWidth, maxWidth);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The caller's options are replaced only on acceptance.
  options = dialog.Result();
  return true;
}

}  // namespace mv::ui
