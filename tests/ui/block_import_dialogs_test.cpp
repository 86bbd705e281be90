/*
 * Tests the file and clipboard import dialogs against a small dataset and a generated workbook,
 * checking what they preview and what they write into block 1. Tagged() builds the dataset and
 * Workbook() builds the archive bytes. The file tests write those bytes into a test folder, pass
 * the path to the dialog with SetFile and then work its widgets by object name. The fake platform
 * answers the dialogs' questions and file choosers from queued choices and records their messages,
 * so accept() runs without a user. Each test calls test::UiApp before it creates any widget.
 */
#include "ui/block_import_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "support/fake_platform.h"
#include "support/zip_writer.h"
#include "mnemonics.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// Parameters "Диаметр вала" (tag T="d1"), "Длина" (T="l") and "Масса" (untagged), an empty
// block "Смена 1".
std::unique_ptr<TDatasetSPC> Tagged() {
  // SetParameter(0, 0, …) is called once per entry, so the parameters are numbered 1 to 3 in array
  // order. The tests rely on that order: "Масса" is parameter 3 and is the target of the "column3"
  // drop-down.
  auto ds = std::make_unique<TDatasetSPC>();
  const struct {
    const char* name;
    const char* note;
  } params[] = {{"Диаметр вала", "T=\"d1\""}, {"Длина", "T=l"}, {"Масса", ""}};
  for (const auto& p : params) {
    TSPCParameter props;
    props.kind = DataKind::Var;
    props.name = p.name;
    props.note = p.note;
    props.decimals = 2;
    props.dataLimits.Set(2, 0.0, 100.0, std::nullopt);
    ds->SetParameter(0, 0, props);
  }
  // The block is added with no samples, so every sample counted after an import came from that
  // import.
  ds->AddBlock(0, "Смена 1", SamplingMode::Samples, block_flag::kDates, 0, DataKind::Var, "", "");
  return ds;
}

// Builds a two-sheet workbook. Both relationships target the same part, so each sheet yields the
// same heading row and eight data rows.
std::string Workbook() {
  const std::string ns =
      R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
  const auto text = [](const std::string& ref, const std::string& t) {
    // Headings and operator names are stored as inline strings so that no shared-strings part is
    // needed.
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
  };
  std::string sheet = "<row r=\"1\">" + text("A1", "дата") + text("B1", "Диаметр D1") + text("C1", "Длина L") +
                      text("D1", "Оператор") + "</row>";
  // Rows 2 to 9 make the eight data rows. The date cell uses style 1, the second xf in styles.xml.
  // Integer division groups the rows: row 2 gives 45366, rows 3 to 5 give 45367 and rows 6 to 8
  // give 45368. Column C is "50." followed by r*3, so row 2 holds 50.6 and row 4 holds 50.12.
  for (int r = 2; r <= 9; ++r) {
    const std::string n = std::to_string(r);
    sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"1\"><v>" + std::to_string(45366 + r / 3) + "</v></c><c r=\"B" +
             n + "\"><v>10.0" + std::to_string(r) + "</v></c><c r=\"C" + n + "\"><v>50." + std::to_string(r * 3) +
             "</v></c>" + text("D" + n, r % 2 ? "Иванов" : "Петров") + "</row>";
  }
  return test::ZipBytes({
      {"xl/workbook.xml",
       "<workbook" + ns +
           R"(><sheets><sheet name="Март" sheetId="1" r:id="rId1"/><sheet name="Апрель" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships><Relationship Id="rId1" Type="worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/styles.xml", "<styleSheet" + ns + R"(><cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)"},
      {"xl/worksheets/sheet1.xml", "<worksheet" + ns + "><sheetData>" + sheet + "</sheetData></worksheet>"},
  });
}

TEST(FileImportDialog, PreviewsTheWorkbookWithItsBindingsAndImports) {
  test::UiApp();
  test::FakePlatform fake;
  test::PictureFolder folder;
  const std::string path = folder.Path("замеры.xlsx");
  test::WriteFileBytes(path, Workbook());
  auto ds = Tagged();
  FileImportSettings settings;
  settings.tag = "T";
  // Constructs the dialog for block 1 with the settings passed by reference. After accept the test
  // reads settings.file from that same object.
  ui::FileImportDialog dialog(*ds, 1, settings);
  dialog.SetFile(path);
  dialog.show();
  test::ExpectWorkingMnemonics(&dialog);
  auto* grid = dialog.findChild<QTableView*>("preview");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->model()->columnCount(), 4);
  // Eight rows are expected: the heading row becomes the column captions and is not counted as a
  // data row.
  EXPECT_EQ(grid->model()->rowCount(), 8);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "дата\n→ дата");
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Диаметр D1\n→ Диаметр вала");
  EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), "Оператор\n(не привязан)");
  // The first data row's date cell holds 45366 with the date style, and the preview is expected to
  // show it as 15.03.2024.
  EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0)).toString(), "15.03.2024");
  auto* sheets = dialog.findChild<QComboBox*>("sheet");
  EXPECT_EQ(sheets->count(), 2);
  // The tag is read as typed: another tag unbinds the columns at once.
  auto* tag = dialog.findChild<QLineEdit*>("tag");
  tag->setText("X");
  // Changing the tag text to "X" is enough to rebind, with no confirm step. Setting it back to "T"
  // restores the bindings before the screenshot and the import.
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Диаметр D1\n(не привязан)");
  tag->setText("T");
  test::SaveScreenshot(dialog, "file_import.png");

  // Queues the first choice as the answer to the question that accept asks.
  fake.prompts.choices = {0};
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.Changed());
  // Two samples, each of eight points, because both sheets read the same part.
  ASSERT_EQ(ds->Block(1)->SampleCount(), 2);  // one sample per sheet
  EXPECT_EQ(ds->Block(1)->Sample(1)->PointCount(), 8);
  EXPECT_EQ(settings.file, path);
}

// Without a tag nothing binds these headings: the user picks the column of "Масса" in its
// drop-down by keys, and the sheets are cut by the fixed size.
TEST(FileImportDialog, AColumnChosenForAParameterIsImported) {
  test::UiApp();
  test::FakePlatform fake;
  test::PictureFolder folder;
  const std::string path = folder.Path("замеры.xlsx");
  test::WriteFileBytes(path, Workbook());
  auto ds = Tagged();
  FileImportSettings settings;
  ui::FileImportDialog dialog(*ds, 1, settings);
  dialog.SetFile(path);
  // With no tag set, the rule label still explains tags. The headings bind to nothing, as the test
  // checks on the next lines.
  EXPECT_NE(dialog.findChild<QLabel*>("tagRule")->text().indexOf("Тег"), -1);
  auto* grid = dialog.findChild<QTableView*>("preview");
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Длина L\n(не привязан)");
  auto* mass = dialog.findChild<QComboBox*>("column3");
  ASSERT_NE(mass, nullptr);
  EXPECT_EQ(mass->currentText(), "(не импортируется)");
  // The drop-down offers "(не импортируется)" plus the three non-date columns. Two Down presses
  // from index 0 therefore land on the second of those columns, "3: Длина L".
  ASSERT_EQ(mass->count(), 4);  // none and the three columns besides the date
  mass->setFocus();
  QTest::keyClick(mass, Qt::Key_Down);
  QTest::keyClick(mass, Qt::Key_Down);
  EXPECT_EQ(mass->currentText(), "3: Длина L");
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Длина L\n→ Масса");
  // Another parameter taking the column leaves "Масса" without one.
  auto* length = dialog.findChild<QComboBox*>("column2");
  length->setFocus();
  // Giving column 3 to "Длина" clears it from "Масса". A column belongs to at most one parameter.
  // The two presses on mass that follow take it back and clear "Длина" in turn.
  QTest::keyClick(length, Qt::Key_Down);
  QTest::keyClick(length, Qt::Key_Down);
  EXPECT_EQ(mass->currentText(), "(не импортируется)");
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Длина L\n→ Длина");
  QTest::keyClick(mass, Qt::Key_Down);
  QTest::keyClick(mass, Qt::Key_Down);
  EXPECT_EQ(length->currentText(), "(не импортируется)");

  auto* mode = dialog.findChild<QComboBox*>("mode");
  // Index 1 of the mode list is fixed-size splitting, as the settings check at the end confirms.
  mode->setCurrentIndex(1);
  dialog.findChild<QLineEdit*>("size")->setText("5");
  fake.prompts.choices = {0};
  dialog.accept();
  // When accept is refused, the last message shown is streamed so the failure reason appears in
  // the test output.
  ASSERT_EQ(dialog.result(), QDialog::Accepted) << (fake.messages.Texts().empty() ? "" : fake.messages.Texts().back());
  const TSPCBlock& b = *ds->Block(1);
  // Each sheet of 8 rows is cut into pieces of 5 and 3, which gives 4 samples.
  ASSERT_EQ(b.SampleCount(), 4);  // 8 rows a sheet: 5 and 3, twice
  EXPECT_EQ(b.Sample(1)->PointCount(), 5);
  EXPECT_EQ(b.Sample(2)->PointCount(), 3);
  // Parameter 3 ("Масса") took column C, whose first data row holds 50.6. No tag and no chosen
  // column were set for parameter 1, so that point has no value for it.
  EXPECT_DOUBLE_EQ(b.Sample(1)->Point(1).Value(3), 50.6);
  EXPECT_FALSE(b.Sample(1)->Point(1).HasValue(1));
  EXPECT_EQ(settings.splitMode, ImportSplit::FixedSize);
}

TEST(FileImportDialog, OkChecksKeepTheDialogOpen) {
  test::UiApp();
  test::FakePlatform fake;
  auto ds = Tagged();
  FileImportSettings settings;
  ui::FileImportDialog dialog(*ds, 1, settings);
  EXPECT_EQ(dialog.findChild<QLabel*>("file")->text(), " <выберите файл>");
  dialog.accept();
  // With no file chosen, accept shows a message and leaves the dialog without an Accepted result.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(fake.messages.Texts().back(), "Не указано имя файла для импорта");
}

// The open-file dialog comes up with the filter the user chose last time; a cancelled choice
// changes nothing.
TEST(FileImportDialog, RemembersTheFileFilter) {
  test::UiApp();
  test::FakePlatform fake;
  auto ds = Tagged();
  FileImportSettings settings;
  ui::FileImportDialog dialog(*ds, 1, settings);
  auto* choose = dialog.findChild<QPushButton*>("chooseFile");
  ASSERT_TRUE(choose);
  fake.fileDialogs.choices = {std::string("/nonexistent/a.ods")};
  fake.fileDialogs.filterChosen = 3;  // "Файлы OpenDocument"
  choose->click();
  ASSERT_EQ(fake.fileDialogs.asked.size(), 1u);
  // A fresh settings object opens the chooser at filter 0.
  EXPECT_EQ(fake.fileDialogs.asked[0].filterIndex, 0);
  // The chosen filter index 3 is stored as fileType 4, and the next chooser opens at filter 3
  // again.
  EXPECT_EQ(settings.fileType, 4);
  // A cancelled choice (nullopt) with another filter selected leaves fileType at 4.
  fake.fileDialogs.choices = {std::nullopt};
  fake.fileDialogs.filterChosen = 1;
  choose->click();
  ASSERT_EQ(fake.fileDialogs.asked.size(), 2u);
  EXPECT_EQ(fake.fileDialogs.asked[1].filterIndex, 3);
  EXPECT_EQ(settings.fileType, 4);
}

TEST(ClipboardImportDialog, ShowsTheTableItsErrorsAndTheProfile) {
  test::UiApp();
  test::FakePlatform fake;
  auto ds = Tagged();
  ClipboardImportSettings s;
  ColumnPrototype date;
  date.type = ColumnType::Date;
  date.width = 90;
  ColumnPrototype diameter;
  diameter.type = ColumnType::Parameter;
  diameter.parameterId = ds->Parameter(1)->id;
  diameter.columns = 4;
  diameter.width = 120;
  ColumnPrototype note;
  note.type = ColumnType::Note;
  note.pattern = "Оператор @";
  note.width = 110;
  s.prototypes = {date, diameter, note};
  // The encoded profile goes into the dataset settings before ClipboardImport is built, because
  // the import logic reads the prototypes from there when it is constructed.
  ds->settings.clipboardColumns = EncodeClipboardSettings(s);
  const std::string text =
      "01.03.2024\t10.01\t10.02\t9.98\t10.00\tИванов\r\n"
      "02.03.2024\t10.03\tбрак\t10.01\t9.99\tПетров\r\n"
      "03.03.2024\t9.97\t10.02\t10.04\t10.01\tИванов\r\n";
  ClipboardImport logic(*ds, 1);
  ASSERT_TRUE(logic.Open(text));
  // The second argument is the function the dialog calls to get clipboard text. Here it always
  // returns the same three rows.
  ui::ClipboardImportDialog dialog(logic, [text] { return text; });
  EXPECT_EQ(dialog.windowTitle(), "Импорт из буфера обмена - Количественные данные");
  dialog.show();
  test::ExpectWorkingMnemonics(&dialog);
  auto* table = dialog.findChild<QTableView*>("table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString(), "[1] Диаметр вала");
  // Row 2, source column 3 holds "брак". It is the only non-numeric value in a parameter column
  // and is drawn with the error background.
  EXPECT_EQ(table->model()->data(table->model()->index(1, 2), Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xCC, 0xFF));
  EXPECT_EQ(dialog.findChild<QLabel*>("status")->text().toStdString(),
            "✖ Импорт невозможен, т.к. в некоторых ячейках имеются ошибки");
  EXPECT_EQ(dialog.findChild<QLabel*>("profile")->text().toStdString(),
            "Столбцов в источнике данных - 6, столбцов-прототипов - 6. Профиль импорта соответствует данным");
  // Selecting the bad cell fills cellInfo. Source column 3 is the second of the four diameter
  // columns, so the label reads "[2] Диаметр вала".
  table->setCurrentIndex(table->model()->index(1, 2));
  EXPECT_EQ(dialog.findChild<QLabel*>("cellInfo")->text().toStdString(),
            "Выборка 2, столбец 3 - [2] Диаметр вала:  \"брак\"  (не может быть импортировано - нечисловое значение)");
  test::SaveScreenshot(dialog, "clipboard_import.png");

  // OK refuses while a cell is red; the profile page's list answers the keyboard.
  dialog.accept();
  EXPECT_EQ(ds->Block(1)->SampleCount(), 0);
  auto* pages = dialog.findChild<QTabWidget*>("pages");
  pages->setCurrentIndex(1);
  auto* list = dialog.findChild<QTreeWidget*>("prototypes");
  ASSERT_EQ(list->topLevelItemCount(), 3);
  // The diameter prototype spans source columns 2 to 5 because its columns count is 4.
  EXPECT_EQ(list->topLevelItem(1)->text(2), "2 - 5");
  list->setCurrentItem(list->topLevelItem(2));
  // Ctrl+Up moves the current prototype up in the logic's settings. The note becomes prototype 1,
  // and Delete then removes one entry from the list.
  QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(logic.Settings().prototypes[1].type, ColumnType::Note);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->topLevelItemCount(), 2);
  bool editorSeen = false;
  // WhenModal runs the handler when the next modal window opens, so the editor opened by Insert
  // can be checked and closed without blocking the test.
  test::WhenModal([&](QWidget* editor) {
    editorSeen = editor->windowTitle() == "Добавление прототипа";
    editor->close();
  });
  QTest::keyClick(list, Qt::Key_Insert);
  EXPECT_TRUE(editorSeen);
}

}  // namespace
}  // namespace mv
