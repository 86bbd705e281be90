// The lists dialog of report and attestation kinds, the report kind editor with its picture and
// picture-size dialogs, the attestation kind and condition editors, and the metasymbol dialog,
// driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/config_file.h"
#include "app/report_lists_logic.h"
#include "mnemonics.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"
#include "ui/analysis_settings.h"
#include "ui/attest_kind_editor.h"
#include "ui/dataset_window.h"
#include "ui/histogram_window.h"
#include "ui/metasymbol_dialog.h"
#include "ui/print_caption_dialog.h"
#include "ui/report_kind_editor.h"
#include "ui/report_lists_dialog.h"
#include "ui/window_memory.h"
#include "ui_test_app.h"

namespace mv {
namespace {

template <class W>
W* Child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  // Looks a child up by its type and object name. A missing one adds a non-fatal failure that
  // carries the name, and the caller gets nullptr back.
  return w;
}

void Close(QWidget* dialog, QDialogButtonBox::StandardButton which) {
  // Clicks the standard button of the dialog's button box, so OK or Cancel goes through the
  // dialog's own handling (its checks, accept or reject) just as a user's click would. The dialog
  // must hold a button box with that button.
  dialog->findChild<QDialogButtonBox*>()->button(which)->click();
}

QStringList Row(QTreeWidget* list, int row) {
  // Collects the text of every column of one top-level row. A row past the end yields an empty
  // list, so a comparison with the expected cells fails instead of reaching a null item.
  QStringList cells;
  const QTreeWidgetItem* item = list->topLevelItem(row);
  if (item == nullptr) return cells;
  for (int c = 0; c < list->columnCount(); ++c) cells << item->text(c);
  return cells;
}

TAttestCondition Condition(std::int32_t paramId, std::uint8_t kind, int detail, double norm = 0) {
  // Builds an attestation condition on one parameter. For a stability kind, `detail` goes to
  // chartSet and norm is left as it is. For any other kind, `detail` goes to characteristic
  // together with norm. For example, Condition(id, attest::kStability, 1) gives chartSet 1, and
  // Condition(id, attest::kCharacteristic, kAttestQ, 100) gives characteristic kAttestQ with norm
  // 100.
  TAttestCondition c;
  c.paramId = paramId;
  c.kind = kind;
  if (kind == attest::kStability) {
    c.chartSet = static_cast<std::uint8_t>(detail);
  } else {
    c.characteristic = static_cast<std::uint8_t>(detail);
    c.norm = norm;
  }
  return c;
}

// Each test starts from the demo dataset file, with the platform's clock, message boxes and log
// replaced by the fakes in `fake`.
class ReportKindDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    // The application object comes first because the widgets need it. The clock is frozen so that
    // the change time an editor stamps on accept is the fixed 45359.75 the editor test checks.
    fake.clock.Freeze(45359.75);
    ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
    ASSERT_TRUE(ds);
    // The log is emptied after loading, so expectations on it see only the lines written by the
    // test's own steps.
    fake.log.lines.clear();
  }
  test::FakePlatform fake;
  // Declared after `fake`, so reverse destruction order tears the dataset down before the fakes.
  std::unique_ptr<TDatasetSPC> ds;
};

TEST_F(ReportKindDialogs, ListsShowTheKindsOfTheDataKindOnTwoPages) {
  ui::ReportListsDialog dialog(*ds, DataKind::Var, "Демо", 1);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Шаблоны отчетов по количественным данным - Демо");
  auto* pages = Child<QTabWidget>(&dialog, "pages");
  // Quantitative data get two pages, report kinds and attestation kinds. The attribute case below
  // shows a single page.
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->tabText(1), " &Виды аттестации ");
  auto* reports = Child<QTreeWidget>(&dialog, "reportKinds");
  EXPECT_EQ(reports->headerItem()->text(1), " Название шаблона отчета");
  ASSERT_EQ(reports->topLevelItemCount(), 1);
  // The demo file lists one quantitative kind. Its row holds five cells: number, name, parameter
  // choice ("Все"), then "0" and an empty last cell.
  EXPECT_EQ(Row(reports, 0), (QStringList{"1", "Обычный отчет для количественных данных", "Все", "0", ""}));
  // The details label describes the current kind. The first line gives its parameters, the second
  // its report sections, comma-separated.
  EXPECT_EQ(Child<QLabel>(&dialog, "reportDetails")->text(),
            "Все параметры\nРисунок процесса, Характеристики параметров, Исходные данные, Время, Приложение");
  // With no attestation kind listed, the attestation details ask for one to be added.
  EXPECT_EQ(Child<QLabel>(&dialog, "attestDetails")->text(), "Добавьте хотя бы один вид аттестации");
  // Mnemonics are checked per page, one page's widgets at a time.
  test::ExpectOwnMnemonics(pages->widget(0));
  test::ExpectOwnMnemonics(pages->widget(1));
  test::SaveScreenshot(dialog, "report_kinds.png");

  // Attribute data: the report page alone.
  ui::ReportListsDialog attr(*ds, DataKind::Attr, "Демо", 1);
  EXPECT_EQ(Child<QTabWidget>(&attr, "pages")->count(), 1);
  EXPECT_EQ(Row(Child<QTreeWidget>(&attr, "reportKinds"), 0)[1], "Обычный отчет для альтернативных данных");
}

// Insert adds a kind through the editor; the only kind of a data kind cannot be deleted; OK
// writes the lists back, marks the dataset modified and logs the change.
TEST_F(ReportKindDialogs, InsertAddsDeleteRefusesTheOnlyKindAndOkWrites) {
  ASSERT_FALSE(ds->IsChanged());
  ui::ReportListsDialog dialog(*ds, DataKind::Var, "Демо", 4);
  dialog.show();
  test::MakeActive(&dialog);
  // With a single quantitative kind, Delete refuses and only shows the message. The list keeps its
  // row, as the count of two after Insert confirms.
  dialog.Delete();
  EXPECT_EQ(fake.messages.Texts().back(),
            "Недопустимо удалять единственный шаблон отчета. Если нужно, измените его содержание");
  // The handler is registered before the Insert key because the editor opens modally from inside
  // that key press. The key press does not return until the handler has closed the editor.
  test::WhenModal([](QWidget* editor) {
    EXPECT_EQ(editor->windowTitle(), "Шаблон отчета по количественным данным");
    Child<QLineEdit>(editor, "name")->setText("Краткий");
    Child<QCheckBox>(editor, "sourceData")->setChecked(false);
    // Without a checked column the editor's OK refuses, as the editor test below shows.
    Child<QListWidget>(editor, "columns")->item(0)->setCheckState(Qt::Checked);  // a new kind has none
    Close(editor, QDialogButtonBox::Ok);
  });
  // Insert opens the editor for a new kind. On OK the kind is appended and becomes the current
  // row.
  QTest::keyClick(&dialog, Qt::Key_Insert);
  auto* reports = Child<QTreeWidget>(&dialog, "reportKinds");
  ASSERT_EQ(reports->topLevelItemCount(), 2);
  EXPECT_EQ(Row(reports, 1)[1], "Краткий");
  EXPECT_EQ(reports->currentItem(), reports->topLevelItem(1));
  // "все, имеющиеся в наборе данных" was stored as the parameters there are.
  EXPECT_EQ(Child<QLabel>(&dialog, "reportDetails")->text(),
            "3 параметра\nРисунок процесса, Характеристики параметров, Время, Приложение");
  // With two listed, either can go (after the question).
  fake.messages.answers = {true};
  test::MakeActive(&dialog);
  reports->setCurrentItem(reports->topLevelItem(0));
  // Delete on the tree removes the current row, the old default, leaving "Краткий" alone.
  QTest::keyClick(reports, Qt::Key_Delete);
  ASSERT_EQ(reports->topLevelItemCount(), 1);
  EXPECT_EQ(Row(reports, 0)[1], "Краткий");
  EXPECT_FALSE(ds->IsChanged());  // nothing written before OK

  // accept writes the lists of both data kinds. The written list therefore holds the attribute
  // default as well as the new kind, and the log counts two report kinds and no attestation kind.
  dialog.accept();
  EXPECT_TRUE(ds->IsChanged());
  EXPECT_EQ(fake.log.lines, std::vector<std::string>{"Change SPC Reports options: Rep=2 patterns; Att=0 kinds"});
  // Read back from the dataset's settings, the attribute data's default comes first, then the kind
  // just added. The deleted quantitative default is gone.
  const TReportKindList written = ReadReportKinds(ds->settings);
  ASSERT_EQ(written.Count(), 2);
  EXPECT_EQ(written.items[0].name, "Обычный отчет для альтернативных данных");
  EXPECT_EQ(written.items[1].name, "Краткий");
}

TEST_F(ReportKindDialogs, CancelAfterChangesLeavesTheDatasetAsItWas) {
  AddDefaultReportKinds(*ds, 45000);
  // MarkSaved after adding the two defaults makes IsChanged start false, so any change seen later
  // could only come from the dialog.
  ds->MarkSaved();
  // A copy of the stored kinds, to compare after the cancel.
  const auto before = ds->settings.reportKinds;
  fake.messages.answers = {true};
  // Inside the modal lists dialog the changes go straight through its logic. AddReportKind returns
  // 3 with the two defaults already present, DeleteReportKind(1) drops one, and Escape then
  // rejects.
  test::WhenModal([](QWidget* lists) {
    auto* list = static_cast<ui::ReportListsDialog*>(lists);
    TReportKind extra = TReportKind::New(DataKind::Var, 45000);
    extra.name = "Второй";
    EXPECT_EQ(list->Logic().AddReportKind(extra), 3);
    list->Logic().DeleteReportKind(1);
    QTest::keyClick(lists, Qt::Key_Escape);
  });
  // Edit reports false for the rejected dialog. After that, neither the stored kinds, the changed
  // flag nor the log has moved.
  EXPECT_FALSE(ui::ReportListsDialog::Edit(*ds, DataKind::Var, "Демо", 1, nullptr));
  EXPECT_EQ(ds->settings.reportKinds, before);
  EXPECT_FALSE(ds->IsChanged());
  EXPECT_TRUE(fake.log.lines.empty());
}

// The editor's OK checks return to the first page and keep it open; the pictures come through
// the picture dialog, their size and format through the picture-size dialog.
TEST_F(ReportKindDialogs, ReportKindEditorChecksPicturesAndGraphOutput) {
  // A one-kind list holding the default quantitative kind, stamped 45359.5.
  const TReportKindList list = [&] {
    TReportKindList l;
    l.Add(DefaultReportKind(DataKind::Var, 45359.5), true);
    return l;
  }();
  ui::ReportKindEditor editor(*ds, list, 1, list.items[0]);
  editor.show();
  test::MakeActive(&editor);
  // The default kind's change time 45359.5 is shown as a date and time.
  EXPECT_EQ(Child<QLabel>(&editor, "changed")->text(), "Изменено: 08.03.2024 12:00");
  EXPECT_EQ(editor.findChild<QComboBox*>("valueScale"), nullptr);  // attribute data only
  auto* pages = Child<QTabWidget>(&editor, "pages");
  // Quantitative data give the editor four pages.
  ASSERT_EQ(pages->count(), 4);
  test::ExpectOwnMnemonics(&editor);

  auto* columns = Child<QListWidget>(&editor, "columns");
  int chosen = 0;
  // Counts the checked columns. The default kind checks six.
  for (int r = 0; r < columns->count(); ++r) chosen += columns->item(r)->checkState() == Qt::Checked;
  EXPECT_EQ(chosen, 6);

  pages->setCurrentIndex(3);
  // The picture dialog lists nine picture types. Index 0 of the parameter list is the common list,
  // so index 1 takes the dataset's first parameter, whose name then shows in the new row.
  test::WhenModal([this](QWidget* picture) {
    EXPECT_EQ(picture->windowTitle(), "Рисунок в отчете по количественным данным");
    auto* type = Child<QComboBox>(picture, "type");
    EXPECT_EQ(type->count(), 9);
    type->setCurrentIndex(6);  // the histogram
    auto* parameter = Child<QComboBox>(picture, "parameter");
    EXPECT_EQ(parameter->itemText(0), "<общий список>");
    parameter->setCurrentIndex(1);
    Close(picture, QDialogButtonBox::Ok);
  });
  Child<QPushButton>(&editor, "pictureAdd")->click();
  auto* pictures = Child<QTreeWidget>(&editor, "pictures");
  ASSERT_EQ(pictures->topLevelItemCount(), 1);
  // The new row shows number, type and parameter, and the kind stores the histogram constant.
  EXPECT_EQ(Row(pictures, 0), (QStringList{"1", "Гистограмма", QString::fromStdString(ds->Parameter(1)->name)}));
  EXPECT_EQ(editor.Logic().Kind().pictures[0].kind, TReportImage::kHistogramKind);

  // The size dialog gives the height as a percentage of the width. So 640 wide at 75 gives 640 ×
  // 75 / 100 = 480 pixels high, and format index 1 is BMP.
  test::WhenModal([](QWidget* size) {
    Child<QSpinBox>(size, "width")->setValue(640);
    Child<QSpinBox>(size, "height")->setValue(75);
    Child<QComboBox>(size, "format")->setCurrentIndex(1);
    EXPECT_EQ(Child<QLabel>(size, "pixels")->text(), "BMP, 640x480 pix");
    test::ExpectOwnMnemonics(size);
    Close(size, QDialogButtonBox::Ok);
  });
  // The button opens the size dialog. On OK the label beside it shows the format and size after
  // its prefix.
  Child<QPushButton>(&editor, "graphOutput")->click();
  EXPECT_EQ(Child<QLabel>(&editor, "graphOutputText")->text(), "Рисунки: BMP, 640x480 pix");

  // The checks: an empty name, then no column with the parameter table on.
  Child<QLineEdit>(&editor, "name")->clear();
  // With an empty name, OK refuses: the editor stays open, goes back to page 0 and shows the
  // message.
  Close(&editor, QDialogButtonBox::Ok);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(fake.messages.Texts().back(), "Не указано название шаблона отчета");
  Child<QLineEdit>(&editor, "name")->setText("Отчет с гистограммой");
  for (int r = 0; r < columns->count(); ++r) columns->item(r)->setCheckState(Qt::Unchecked);
  // With every column unchecked, OK refuses with the message about characteristics.
  Close(&editor, QDialogButtonBox::Ok);
  EXPECT_EQ(fake.messages.Texts().back(), "Не выбраны характеристики параметров");
  // One column is checked again so the next OK can pass.
  columns->item(0)->setCheckState(Qt::Checked);
  // The extended analysis after the parameter table.
  Child<QCheckBox>(&editor, "extendedIntervals")->setChecked(true);
  Child<QComboBox>(&editor, "extendedMethod")->setCurrentIndex(2);
  // The third OK passes every check and accepts.
  Close(&editor, QDialogButtonBox::Ok);
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  const TReportKind& k = editor.Logic().Kind();
  // The checkbox maps to kExtendedIntervals, and the combo's index goes to extendedMethod
  // unchanged.
  EXPECT_EQ(k.extended, TReportKind::kExtendedIntervals);
  EXPECT_EQ(k.extendedMethod, 2);
  EXPECT_EQ(k.name, "Отчет с гистограммой");
  EXPECT_EQ(GraphOutText(k.graph), "BMP, 640x480 pix");
  EXPECT_EQ(k.params.ids.size(), static_cast<std::size_t>(ds->CountOfKind(DataKind::Var)));  // "все" stores them
  // Accepting stamps the frozen clock's value as the change time.
  EXPECT_EQ(k.changeTime, 45359.75);
}

TEST_F(ReportKindDialogs, ReportKindEditorScreenshot) {
  TReportKind kind = DefaultReportKind(DataKind::Var, 45359.5);
  kind.header = "Токарная обработка: отчет смены";
  kind.note = "Для ежедневного контроля";
  kind.AddPicture(TReportImage::New(5, {}, {}));
  TReportKindList list;
  // The editor gets this kind, with a header, a note and a picture, for the screenshot.
  list.Add(kind, true);
  ui::ReportKindEditor editor(*ds, list, 1, kind);
  test::SaveScreenshot(editor, "report_kind_editor.png");
  // The value scale is offered for attribute data only.
  TReportKindList attrList;
  attrList.Add(DefaultReportKind(DataKind::Attr, 45359.5), true);
  const auto sample = test::SampleDataset();
  ui::ReportKindEditor attr(*sample, attrList, 1, attrList.items[0]);
  EXPECT_EQ(attr.windowTitle(), "Шаблон отчета по альтернативным данным");
  // The attribute editor's value scale offers three choices.
  EXPECT_EQ(Child<QComboBox>(&attr, "valueScale")->count(), 3);
  // Without a parameter of the data kind the editor does not open.
  TDatasetSPC empty;
  // On a dataset with no parameters, Edit returns false without opening and shows the message
  // about the missing quantitative parameter.
  EXPECT_FALSE(ui::ReportKindEditor::Edit(empty, list, 1, kind, nullptr));
  EXPECT_EQ(fake.messages.Texts().back(), "В наборе нет ни одного количественного параметра");
}

// Insert adds a condition through the condition editor (whose norm check keeps it open),
// Ctrl+Down moves one, Delete deletes one; OK checks the name.
TEST_F(ReportKindDialogs, AttestationKindAndConditionEditors) {
  TAttestKindList list;
  TAttestKind kind;
  kind.name = "Приемка";
  kind.conditions = {Condition(ds->Parameter(1)->id, attest::kStability, 1)};
  // An empty list and position 0 make the editor treat the kind as new, as its title shows. The
  // kind starts with one stability condition on the first parameter.
  ui::AttestKindEditor editor(*ds, list, 0, kind);
  editor.show();
  test::MakeActive(&editor);
  EXPECT_EQ(editor.windowTitle(), "Новый вид аттестации по количественным данным");
  test::ExpectOwnMnemonics(&editor);
  // In the condition dialog, characteristic index 1 is Cpk with a lower bound, hence the "не
  // менее" label. The norm 0.2 is refused with a message on the characteristic's value and the
  // dialog stays open. The norm 1.33 is accepted.
  test::WhenModal([this](QWidget* condition) {
    EXPECT_EQ(condition->windowTitle(), "Добавление условия аттестации");
    test::ExpectOwnMnemonics(condition);
    Child<QComboBox>(condition, "characteristic")->setCurrentIndex(1);
    EXPECT_EQ(Child<QLabel>(condition, "normLabel")->text(), "&не менее:");
    Child<QLineEdit>(condition, "norm")->setText("0.2");
    Close(condition, QDialogButtonBox::Ok);
    EXPECT_TRUE(condition->isVisible());
    EXPECT_NE(fake.messages.Texts().back().find("Значение характеристики"), std::string::npos);
    Child<QLineEdit>(condition, "norm")->setText("1.33");
    Close(condition, QDialogButtonBox::Ok);
  });
  QTest::keyClick(&editor, Qt::Key_Insert);
  auto* conditions = Child<QTreeWidget>(&editor, "conditions");
  // The new condition is appended as row 2 with the parameter's name and the condition text. The
  // caption counts two conditions.
  ASSERT_EQ(conditions->topLevelItemCount(), 2);
  EXPECT_EQ(Row(conditions, 1),
            (QStringList{"2", QString::fromStdString(ds->Parameter(1)->name), "Индекс Cpk>=1.33"}));
  EXPECT_EQ(Child<QLabel>(&editor, "caption")->text(),
            "Условия аттестации - должно быть выполнено каждое из списка (2):");
  test::MakeActive(&editor);
  conditions->setFocus();
  conditions->setCurrentItem(conditions->topLevelItem(0));
  // Ctrl+Down moves the current condition one row down and the current item follows it. The
  // stability condition goes to row 1 and Cpk comes up to row 0.
  QTest::keyClick(conditions, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Row(conditions, 0)[2], "Индекс Cpk>=1.33");
  EXPECT_EQ(conditions->currentItem(), conditions->topLevelItem(1));
  test::SaveScreenshot(editor, "attestation_kind.png");
  // Delete removes the current row, the moved stability condition, leaving Cpk alone.
  QTest::keyClick(conditions, Qt::Key_Delete);
  ASSERT_EQ(conditions->topLevelItemCount(), 1);

  Child<QLineEdit>(&editor, "name")->clear();
  // An empty name is refused with its message.
  Close(&editor, QDialogButtonBox::Ok);
  EXPECT_EQ(fake.messages.Texts().back(), "Не указано название вида аттестации");
  Child<QLineEdit>(&editor, "name")->setText("Приемка Cpk");
  // Return in the name field triggers the default OK, which now passes.
  QTest::keyClick(Child<QLineEdit>(&editor, "name"), Qt::Key_Return);
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  // With true, the summary adds each condition's text in brackets after the count.
  EXPECT_EQ(AttestKindSummary(editor.Logic().Kind(), true), "1 условие (Индекс Cpk>=1.33)");
}

// An attestation kind added on the lists dialog's second page is written on OK.
TEST_F(ReportKindDialogs, AttestationPageAddsAKind) {
  ui::ReportListsDialog dialog(*ds, DataKind::Var, "Демо", 2);
  dialog.show();
  // The second page holds the attestation kinds.
  Child<QTabWidget>(&dialog, "pages")->setCurrentIndex(1);
  const std::int32_t id = ds->Parameter(1)->id;
  test::WhenModal([id](QWidget* editor) {
    auto* kind = static_cast<ui::AttestKindEditor*>(editor);
    // The condition goes in through the editor's logic rather than its dialog. kAttestQ with norm
    // 100 reads "Оценка УН<=100 PPM" in the details.
    kind->Logic().AddCondition(Condition(id, attest::kCharacteristic, kAttestQ, 100));
    Child<QLineEdit>(editor, "name")->setText("Брак");
    Close(editor, QDialogButtonBox::Ok);
  });
  Child<QPushButton>(&dialog, "attestEdit")->click();  // with none listed "Изменить" adds
  auto* attests = Child<QTreeWidget>(&dialog, "attestKinds");
  ASSERT_EQ(attests->topLevelItemCount(), 1);
  // The row holds number, name and condition count. The details label adds the condition's text.
  EXPECT_EQ(Row(attests, 0), (QStringList{"1", "Брак", "1 условие"}));
  EXPECT_EQ(Child<QLabel>(&dialog, "attestDetails")->text(), "1 условие (Оценка УН<=100 PPM)");
  // OK writes both lists. The log counts one attestation kind and the two report kinds the demo
  // file already holds.
  dialog.accept();
  EXPECT_EQ(fake.log.lines, std::vector<std::string>{"Change SPC Reports options: Rep=2 patterns; Att=1 kinds"});
  EXPECT_EQ(ReadAttestKinds(ds->settings).Count(), 1);
}

TEST_F(ReportKindDialogs, MetasymbolDialogChoosesAndInsertsAtTheCaret) {
  ui::MetasymbolDialog dialog(SpcMetasymbolSet(), QString());
  EXPECT_EQ(dialog.windowTitle(), "Выбор метасимвола");
  auto* list = Child<QTreeWidget>(&dialog, "metasymbols");
  EXPECT_EQ(list->headerItem()->text(0), " Метасимвол");
  EXPECT_EQ(list->headerItem()->text(1), " Описание");
  // Seven metasymbols, each cell starting with a blank. The last row is the doubled % that stands
  // for a single one.
  ASSERT_EQ(list->topLevelItemCount(), 7);
  EXPECT_EQ(Row(list, 3), (QStringList{" %название_параметра%", " Название параметра"}));
  EXPECT_EQ(Row(list, 6), (QStringList{" %%", " Одиночный символ %"}));
  // The first column is at least 150 pixels wide and wide enough for the first metasymbol in the
  // list's font.
  EXPECT_GE(list->columnWidth(0), 150);
  EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(list->topLevelItem(0)->text(0)));
  test::SaveScreenshot(dialog, "metasymbols.png");
  list->setCurrentItem(list->topLevelItem(6));
  // Choice gives the current row's metasymbol without the leading blank.
  EXPECT_EQ(dialog.Choice(), "%%");

  CMetasymbolSet empty;
  // With an empty set, ChooseMetasymbol returns false and shows the message.
  EXPECT_FALSE(ui::ChooseMetasymbol(empty, QString(), nullptr));
  EXPECT_EQ(fake.messages.Texts().back(), "Метасимволы не определены");

  QLineEdit field(QStringLiteral("ABCD"));
  field.setSelection(2, 2);  // "CD" selected
  // InsertAtCaret puts the text at the selection's start and keeps the selected "CD" after it. The
  // caret ends after the insertion: 2 plus the 9 characters of "%процесс%" makes 11.
  ui::InsertAtCaret(field, QStringLiteral("%процесс%"));
  EXPECT_EQ(field.text(), "AB%процесс%CD");
  EXPECT_EQ(field.cursorPosition(), 11);
}

TEST_F(ReportKindDialogs, MetasymbolAndReportKindDialogsStartWhereTheyWereInAnEarlierRun) {
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  ConfigFile config("/nonexistent", sounds, profiles);
  // The session's run takes this configuration for dialog places, with no reports folder.
  ui::Session().UseRun({.config = &config, .reportsFolder = ""});
  TReportKindList list;
  list.Add(DefaultReportKind(DataKind::Var, 45359.5), true);
  {
    // Leaving this block destroys the dialog and the editor. Afterwards the configuration holds
    // the geometry and column width set on them.
    ui::MetasymbolDialog dialog(SpcMetasymbolSet(), QString());
    dialog.setGeometry(70, 80, 610, 390);
    Child<QTreeWidget>(&dialog, "metasymbols")->setColumnWidth(0, 222);
    ui::ReportKindEditor editor(*ds, list, 1, list.items[0]);
    editor.setGeometry(90, 60, 700, 530);
  }
  // Kept in the configuration, not only for this run.
  const std::optional<DialogGeometry> kept =
      ReadDialogPlace(config.Area(OwnedArea::kDialogPositions), DialogPlace::Metasymbols);
  ASSERT_TRUE(kept);
  // The stored place is the geometry plus the first column's width, 222.
  EXPECT_EQ(*kept, (DialogGeometry{70, 80, 610, 390, 222}));
  // The next run reads the configuration the first one saved.
  TEventSoundSet laterSounds;
  TInputProfileSet laterProfiles;
  ConfigFile later("/nonexistent", laterSounds, laterProfiles);
  // Encode serialises the first configuration, and Decode reads it into a fresh one with no
  // problem reported; the fresh one then serves as the next run's.
  ASSERT_EQ(later.Decode(config.Encode(0)).kind, ConfigFile::Problem::kNone);
  ui::Session().UseRun({.config = &later, .reportsFolder = ""});
  {
    ui::MetasymbolDialog dialog(SpcMetasymbolSet(), QString());
    // Dialogs made under the decoded configuration open at the stored geometry and column width.
    EXPECT_EQ(dialog.geometry(), QRect(70, 80, 610, 390));
    EXPECT_EQ(Child<QTreeWidget>(&dialog, "metasymbols")->columnWidth(0), 222);
    ui::ReportKindEditor editor(*ds, list, 1, list.items[0]);
    EXPECT_EQ(editor.geometry(), QRect(90, 60, 700, 530));
  }
  // The run is reset so the session stops referring to these local configurations once the test
  // ends.
  ui::Session().UseRun({});
}

// The title fields of a print get the button: a double click on a row inserts it at the caret.
TEST_F(ReportKindDialogs, PrintTitleButtonInsertsTheChosenMetasymbol) {
  // A chart caption whose header is "Карта ", six characters long, with an empty caption.
  ui::PrintCaptionDialog dialog(ui::PrintCaptionDialog::Kind::Chart, {"Карта ", "", false});
  dialog.show();
  auto* header = Child<QLineEdit>(&dialog, "header");
  // The caret is at 6, the end of the header text.
  header->setCursorPosition(6);
  test::WhenModal([](QWidget* chooser) {
    EXPECT_EQ(chooser->windowTitle(), "Выбор метасимвола для заголовка");
    auto* list = Child<QTreeWidget>(chooser, "metasymbols");
    QTreeWidgetItem* item = list->topLevelItem(1);
    list->setCurrentItem(item);
    // Emitting itemDoubleClicked stands for the user's double click. It chooses row 1 and ends the
    // chooser.
    Q_EMIT list->itemDoubleClicked(item, 0);
  });
  Child<QToolButton>(&dialog, "headerMetasymbol")->click();
  // Row 1's metasymbol is inserted at the caret.
  EXPECT_EQ(header->text(), "Карта %процесс%");
  EXPECT_EQ(Child<QToolButton>(&dialog, "captionMetasymbol")->toolTip(), "Выбор метасимвола для подписи");
}

// A histogram title that fails is drawn cut, and its error window comes once however often the
// window paints.
TEST_F(ReportKindDialogs, HistogramWindowShowsTheCutTitleAndTheErrorOnce) {
  HistogramOptions options;
  options.title = "Брак 5% партии";
  options.addDatasetName = false;
  auto logic = std::make_unique<HistogramWindowLogic>(*ds, SampleSelection{ds.get(), {1}, true, 1, 1},
                                                      std::vector<int>{1}, options);
  // Recompute returns 1, and the error message is already shown before any window exists.
  ASSERT_EQ(logic->Recompute(), 1u);
  ASSERT_EQ(fake.messages.shown.size(), 1u);
  ui::HistogramWindow window(std::move(logic));
  window.show();
  // Three repaints, each followed by processed events. The message count must stay at 1, so
  // painting never shows the error again.
  for (int i = 0; i < 3; ++i) {
    window.repaint();
    QApplication::processEvents();
  }
  // The drawn title is cut at the "%" the failure comes from.
  EXPECT_EQ(window.Logic().Drawings().at(0).title, "Брак 5");
  EXPECT_EQ(fake.messages.shown.size(), 1u);
}

// "Шаблоны отчетов…" in the dataset window opens the lists for the page's data kind.
TEST_F(ReportKindDialogs, DatasetWindowOpensTheListsOfItsPage) {
  ui::TfrmDatasetSPC window(*ds, {}, {});
  window.show();
  // The window is switched to its attribute page before the button is clicked. The handler records
  // the lists dialog's title and presses OK.
  window.ShowKind(DataKind::Attr);
  QString title;
  test::WhenModal([&title](QWidget* lists) {
    title = lists->windowTitle();
    Close(lists, QDialogButtonBox::Ok);
  });
  Child<QPushButton>(&window, "btnReportKinds")->click();
  EXPECT_TRUE(title.startsWith("Шаблоны отчетов по альтернативным данным - ")) << title.toStdString();
  // The demo file holds both default kinds: OK without a change writes nothing.
  EXPECT_FALSE(ds->IsChanged());
}

}  // namespace
}  // namespace mv
