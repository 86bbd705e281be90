/*
 * Tests the exchange-file import window, its file-options window and the main window's routes into
 * both. Each fixture test writes a source file into `m_dir` through `Write`, wraps the fixture's
 * `Shell` in a `ShellImportAccess` and builds an `ImportDialog` with `m_temp` as its temporary
 * folder. The test then drives the dialog by mouse or keys and checks widgets found by object
 * name, the fake platform's log lines and message texts, and the shell's datasets. `SetPlacer`
 * replaces the step that places a built plan. The `TfrmMain` tests register `WhenModal` callbacks
 * before the action that opens a modal window, and those callbacks act inside it.
 */
#include "ui/mef_import_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <algorithm>
#include <filesystem>

#include "app/shell.h"
#include "mnemonics.h"
#include "spc/spc_file.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"
#include "ui/dataset_window.h"
#include "ui/frm_main.h"
#include "ui_test_app.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHead = "\xEF\xBB\xBF; Участок 3\r\nMORVALEN EXCHANGE FORMAT\r\n";

// Passes the check and builds a new dataset with one parameter and one block, so an import logs
// "1+0 new parameters, 1+0 new blocks"; the source `Линия.mef` leads to the dataset file
// `Линия.mvl` in the same folder.
constexpr std::string_view kNewDataset =
    "VERSION 3\r\n"
    "CREATE DATASET PROCESS=\"Линия\"\r\n"
    "CREATE PARAMETER \"Диаметр\" ALIAS=D UNIT=\"мм\" DECIMALS=2\r\n"
    "CREATE BLOCK \"Б1\"\r\n"
    "ADD SAMPLE DATE=01.03.2024\r\n"
    "ADD POINT D=10.01\r\n"
    "ADD POINT D=9.99\r\n";

// Targets the dataset already open, so it is only used once the main window holds one; its one
// block raises that dataset's `BlockCount` by one.
constexpr std::string_view kIntoCurrent =
    "VERSION 3\r\n"
    "USE CURRENT DATASET\r\n"
    "CREATE PARAMETER \"Новый импортный\" ALIAS=N\r\n"
    "CREATE BLOCK \"Из файла\"\r\n"
    "ADD SAMPLE\r\n"
    "ADD POINT N=1.5\r\n";

class MefImportWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    m_fake.clock.Freeze(test::At(2024, 4, 1, 9, 30));
  }
  // Sources go to `m_dir`, so a dataset path derived from them lands there too, while the listing
  // and other temporary files go to the separate `m_temp`.
  std::string Write(const char* name, std::string_view body) {
    const std::string path = m_dir.Path(name);
    test::WriteFileBytes(path, std::string(kHead) + std::string(body));
    return path;
  }
  // Only the file name is set; every other option keeps its default, so `deleteAfter` and
  // `saveAtOnce` start off unless a test ticks them.
  static ImportOptions Options(const std::string& file) {
    ImportOptions o;
    o.SetFileName(file);
    return o;
  }
  // `EXPECT` rather than `ASSERT`: a missing widget records a failure naming the object and the
  // pointer is still returned.
  template <class W>
  static W* Child(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Substring match over every captured log line, so a fragment such as ", try 2)" is enough to
  // find a line.
  bool Logged(std::string_view text) const {
    return std::any_of(m_fake.log.lines.begin(), m_fake.log.lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  // Declared first, so it is constructed before, and destroyed after, the folders and the shell.
  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  // Handed to each dialog as its temporary folder; `ListingFile` is expected here.
  test::TempFolder m_temp;
  Shell m_shell;
};

// A failed check: the red message with the command, "Импорт" off, the source page open at the
// failing line, the listing written to the temporary folder; leaving logs no "Cancel import".
TEST_F(MefImportWindow, AFailedCheckShowsItsLineAndKeepsImportOff) {
  // Two head lines, two commands and 30 comment lines give the 34 lines named in the listing
  // caption.
  std::string body = "VERSION 4\r\nCREATE DATASET PROCESS=\"Линия\"\r\n";
  for (int i = 0; i < 30; ++i) body += "; строка пояснения " + std::to_string(i) + "\r\n";
  const std::string file = Write("Линия.mef", body);
  ShellImportAccess access(m_shell);
  ui::ImportDialog dialog(Options(file), access, m_temp.path());
  EXPECT_EQ(Child<QLabel>(dialog, "file")->text().toStdString(), file);
  // The size is that of the whole file on disk, head included.
  EXPECT_TRUE(Child<QLabel>(dialog, "facts")->text().startsWith(QString::number(fs::file_size(file)) + " байт, "));
  auto* message = Child<QPlainTextEdit>(dialog, "message");
  EXPECT_EQ(message->toPlainText(),
            "Ошибка в строке 3 - неподдерживаемая версия формата файла (4 вместо 3):\n\nVERSION 4");
  EXPECT_EQ(message->palette().color(QPalette::Text), QColor(Qt::red));
  auto* import = Child<QPushButton>(dialog, "import");
  EXPECT_FALSE(import->isEnabled());
  EXPECT_TRUE(import->isDefault());
  // Page 1 is the source listing, brought to the front because the check failed; after the
  // successful reload the first page is back in front.
  EXPECT_EQ(Child<QTabWidget>(dialog, "pages")->currentIndex(), 1);
  EXPECT_EQ(Child<QLabel>(dialog, "listingCaption")->text(), "Исходный файл (34 строки):");
  EXPECT_TRUE(Child<QPlainTextEdit>(dialog, "summary")->toPlainText().contains("Проверьте вкладку \"Исходный файл\""));
  // `isVisibleTo` judges visibility relative to the dialog, so it works although the dialog was
  // never shown.
  EXPECT_FALSE(Child<QCheckBox>(dialog, "saveAtOnce")->isVisibleTo(&dialog));
  // The listing is written where the temporary files go, and shown with its error line.
  EXPECT_EQ(dialog.ListingFile(), m_temp.Path("mef_source.htm"));
  // The written listing marks the failing line with an anchor named "error".
  EXPECT_NE(test::ReadFileBytes(dialog.ListingFile()).find("name=\"error\""), std::string::npos);
  EXPECT_TRUE(Child<QTextBrowser>(dialog, "listing")->toPlainText().contains("VERSION 4"));
  EXPECT_TRUE(Logged("*Error in line 3: неподдерживаемая версия формата файла (4 вместо 3) [VERSION 4]"));
  // Every mnemonic is its own.
  std::vector<QString> letters = test::Mnemonics(&dialog);
  std::sort(letters.begin(), letters.end());
  // After sorting, equal letters sit side by side, so any neighbour pair means a shared mnemonic;
  // two texts with no mnemonic both yield "" and would also fail here.
  EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end());
  test::SaveScreenshot(dialog, "mef_import.png");

  // Mended on disk, "Обновить" checks again (the second try) and "Импорт" comes on.
  test::WriteFileBytes(file, std::string(kHead) + std::string(kNewDataset));
  // The reload only checks again when the file has changed, and moving the write time forward
  // makes the rewrite count as a change.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  QTest::mouseClick(Child<QPushButton>(dialog, "reload"), Qt::LeftButton);
  EXPECT_TRUE(import->isEnabled());
  // The log line counts checks of the same file, so ", try 2)" shows the reload ran the second
  // check.
  EXPECT_TRUE(Logged(", try 2)"));
  EXPECT_EQ(Child<QTabWidget>(dialog, "pages")->currentIndex(), 0);
  // Unchanged since, it is not checked again.
  m_fake.messages.shown.clear();
  QTest::mouseClick(Child<QPushButton>(dialog, "reload"), Qt::LeftButton);
  EXPECT_EQ(m_fake.messages.Texts(),
            std::vector<std::string>{"Файл для импорта " + file + " не был изменен, перезагрузка не требуется"});
  EXPECT_FALSE(Logged(", try 3)"));
}

// Escape leaves a failed check without a word; a good one leaves "Cancel import".
TEST_F(MefImportWindow, EscapeCancels) {
  const struct {
    std::string_view body;
    bool logged;
  } kCases[] = {{"VERSION 4\r\n", false}, {kNewDataset, true}};
  for (const auto& c : kCases) {
    // Cleared for each case because `Logged` searches every line captured so far.
    m_fake.log.lines.clear();
    const std::string file = Write("x.mef", c.body);
    ShellImportAccess access(m_shell);
    ui::ImportDialog dialog(Options(file), access, m_temp.path());
    dialog.show();
    // The window must be active for the key event to reach it.
    test::MakeActive(&dialog);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Logged("Cancel import"), c.logged);
    // Neither case places a dataset or touches the source file.
    EXPECT_EQ(m_shell.Datasets().Count(), 0);
    EXPECT_TRUE(fs::exists(file));
  }
}

// A good check: Enter imports into a new dataset, which the shell opens and saves at once; the
// source goes only afterwards.
TEST_F(MefImportWindow, EnterImportsSavesAtOnceAndThenDeletesTheSource) {
  const std::string file = Write("Линия.mef", kNewDataset);
  ShellImportAccess access(m_shell);
  ui::ImportDialog dialog(Options(file), access, m_temp.path());
  // The built dataset is moved into the shell; the second field counts as saved only when placing
  // succeeded, and the source is deleted only after this returns.
  dialog.SetPlacer([this](ImportPlan& plan) {
    bool saved = false;
    const bool placed = m_shell.PlaceImported(std::move(plan.built), plan.saveAtOnce, &saved);
    return ImportWindowLogic::Placement{placed, placed && saved};
  });
  auto* message = Child<QPlainTextEdit>(dialog, "message");
  EXPECT_TRUE(message->toPlainText().startsWith("Все готово к импорту в новый набор данных " +
                                                QString::fromStdString(m_dir.Path("Линия.mvl"))));
  auto* save = Child<QCheckBox>(dialog, "saveAtOnce");
  EXPECT_TRUE(save->isVisibleTo(&dialog));
  // The '&' mnemonic marker is stripped before the text is compared.
  EXPECT_EQ(save->text().remove('&').toStdString(),
            "Сохранить созданный набор данных в файл " + m_dir.Path("Линия.mvl"));
  save->setChecked(true);
  Child<QCheckBox>(dialog, "deleteAfter")->setChecked(true);
  dialog.show();
  test::MakeActive(&dialog);
  // Return imports because "Импорт" is the default button.
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(m_shell.Datasets().Count(), 1);
  EXPECT_EQ(m_shell.Datasets().Spc(0)->processName, "Линия");
  EXPECT_TRUE(ReadSpcFile(m_dir.Path("Линия.mvl")).Ok());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(Logged("Import OK: 1+0 new parameters, 1+0 new blocks, 0+0 existing blocks, file deleted"));
  EXPECT_EQ(m_fake.messages.Texts().back(),
            "Файл  " + file + "  успешно импортирован в НД \"Линия.mvl\" и удален");
  // The dialog's logic keeps the ticked boxes in its options after the import.
  EXPECT_TRUE(dialog.Logic().Options().deleteAfter);
  EXPECT_TRUE(dialog.Logic().Options().saveAtOnce);
}

// Tab walks the window's controls in one ring; the pages come with their mnemonics.
TEST_F(MefImportWindow, TabWalksTheControlsInOrder) {
  const std::string file = Write("x.mef", kNewDataset);
  ShellImportAccess access(m_shell);
  ui::ImportDialog dialog(Options(file), access, m_temp.path());
  dialog.show();
  test::MakeActive(&dialog);
  // The walk starts from "choose" so that the ring's wrap shows in the list.
  Child<QPushButton>(dialog, "choose")->setFocus();
  QStringList walked;
  // Nine presses over a ring of eight stops: the last two entries repeat the start, showing that
  // focus comes back around.
  for (int i = 0; i < 9; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(walked, QStringList({"reload", "message", "summary", "saveAtOnce", "deleteAfter", "import", "cancel",
                                 "choose", "reload"}));
  auto* pages = Child<QTabWidget>(dialog, "pages");
  // No page has this letter, so the current page must not move.
  QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);  // no page has it
  EXPECT_EQ(pages->currentIndex(), 0);
  QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(0x0424), QString(), Qt::AltModifier);
  EXPECT_EQ(pages->currentIndex(), 1);  // Alt+Ф: "Исходный файл"
}

// A dataset that cannot be placed keeps the source and the window open.
TEST_F(MefImportWindow, ASourceStaysWhenTheDatasetIsNotPlaced) {
  const std::string file = Write("x.mef", kNewDataset);
  ShellImportAccess access(m_shell);
  ui::ImportDialog dialog(Options(file), access, m_temp.path());
  // A placer that always refuses, so the import fails at placing.
  dialog.SetPlacer([](ImportPlan&) { return ImportWindowLogic::Placement{false, false}; });
  Child<QCheckBox>(dialog, "deleteAfter")->setChecked(true);
  QTest::mouseClick(Child<QPushButton>(dialog, "import"), Qt::LeftButton);
  // The refused placement leaves the dialog open, so it is never accepted.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(Logged("Import OK"));
}

// "Выбрать": a missing file is refused and changes nothing; another file is checked from try 1.
TEST_F(MefImportWindow, ChooseChecksAnotherFile) {
  const std::string bad = Write("bad.mef", "VERSION 4\r\n");
  const std::string good = Write("good.mef", kNewDataset);
  ShellImportAccess access(m_shell);
  ui::ImportDialog dialog(Options(bad), access, m_temp.path());
  // Each click on "choose" takes the next choice: first a file that does not exist, then the good
  // one.
  m_fake.fileDialogs.choices = {m_dir.Path("нет.mef"), good};
  QTest::mouseClick(Child<QPushButton>(dialog, "choose"), Qt::LeftButton);
  EXPECT_EQ(m_fake.messages.Texts(),
            std::vector<std::string>{"Файл для импорта " + m_dir.Path("нет.mef") + " не найден"});
  // The refused name leaves the shown file as it was.
  EXPECT_EQ(Child<QLabel>(dialog, "file")->text().toStdString(), bad);
  QTest::mouseClick(Child<QPushButton>(dialog, "choose"), Qt::LeftButton);
  ASSERT_EQ(m_fake.fileDialogs.asked.size(), 2u);
  EXPECT_EQ(m_fake.fileDialogs.asked[0].title, "Выбор файла для импорта");
  EXPECT_EQ(m_fake.fileDialogs.asked[0].filter, "Файл обмена данными (*.mef)");
  EXPECT_EQ(Child<QLabel>(dialog, "file")->text().toStdString(), good);
  EXPECT_TRUE(Child<QPushButton>(dialog, "import")->isEnabled());
  // A newly chosen file starts counting from try 1 again.
  EXPECT_FALSE(Logged(", try 2)"));
}

// "Импорт данных из файла": the earlier names offered, the two refusals, then the options.
TEST_F(MefImportWindow, OptionsWindowRefusesWhatCannotBeImported) {
  ImportOptions start = Options("/data/old.mef");
  // The earlier names fill the combo box, with the start options' name current.
  ui::ImportOptionsDialog dialog(start, {"/data/old.mef", "/data/older.smp"});
  EXPECT_EQ(dialog.windowTitle(), "Импорт данных из файла");
  auto* name = Child<QComboBox>(dialog, "fileName");
  EXPECT_EQ(name->count(), 2);
  EXPECT_EQ(name->currentText(), "/data/old.mef");
  const struct {
    const char* typed;
    const char* refusal;  // "" when taken
  } kCases[] = {{"  ", "Не указано имя файла для импорта"},
                {"/data/x.txt", "Неизвестное расширение имени файла - /data/x.txt"},
                {" /data/Новый.SMP ", ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    m_fake.messages.shown.clear();
    name->setEditText(QString::fromUtf8(c.typed));
    // `accept` is called directly; a refusal shows a message and leaves the result unaccepted, so
    // the next case starts from a dialog that is still open.
    dialog.accept();
    if (*c.refusal) {
      EXPECT_EQ(m_fake.messages.Texts(), std::vector<std::string>{c.refusal});
      EXPECT_NE(dialog.result(), QDialog::Accepted);
    } else {
      EXPECT_TRUE(m_fake.messages.shown.empty());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
  }
  // `Result` holds the last, accepted entry, already trimmed.
  EXPECT_EQ(dialog.Result().fileName, "/data/Новый.SMP");
  EXPECT_EQ(dialog.Result().fileType, ImportFileType::Smp);
  std::vector<QString> letters = test::Mnemonics(&dialog);
  std::sort(letters.begin(), letters.end());
  EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end());
}

// The main window: an exchange file handed to the shell opens the import window; its data go
// into the current dataset, whose window then shows the new block.
TEST_F(MefImportWindow, ShellOpensTheImportWindowAndTheCurrentDatasetGetsTheData) {
  // The main window has its own shell; the fixture's `m_shell` plays no part here.
  ui::TfrmMain frmMain;
  const std::string data = m_dir.Path("Вал.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(data));
  ASSERT_TRUE(frmMain.Shell().OpenDatasetFile(data, kFromDialog));
  // Taken before the import; the same dataset object receives the data, so the reference stays
  // valid.
  const TDatasetSPC& ds = *frmMain.Shell().Datasets().Spc(0);
  const int blocks = ds.BlockCount();
  const std::string file = Write("В текущий.MEF", kIntoCurrent);
  // The shell's setting becomes the initial state of the window's "deleteAfter" box.
  frmMain.Shell().importDeleteAfter = true;
  // Registered before the call that opens the modal window; the callback runs while that window is
  // up.
  test::WhenModal([](QWidget* window) {
    auto* import = window->findChild<QPushButton*>("import");
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(window->findChild<QCheckBox*>("deleteAfter")->isChecked());
    // Importing into the current dataset offers no separate save.
    EXPECT_FALSE(window->findChild<QCheckBox*>("saveAtOnce")->isVisibleTo(window));
    QTest::mouseClick(import, Qt::LeftButton);
  });
  // Handed over this way, an exchange file (upper-case extension included) opens the import window
  // rather than a dataset.
  EXPECT_TRUE(frmMain.Shell().OpenDatasetFile(file, kFromInstance));
  // No dataset is added: the data went into the open one.
  EXPECT_EQ(frmMain.Shell().Datasets().Count(), 1);
  EXPECT_EQ(ds.BlockCount(), blocks + 1);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(Logged("Import OK: 1+0 new parameters, 1+0 new blocks, 0+0 existing blocks, file deleted"));
}

// "Импорт файла..." with a dataset open: an old sample file goes to its own window and into
// that dataset.
TEST_F(MefImportWindow, ImportCommandTakesASampleFileIntoTheCurrentDataset) {
  ui::TfrmMain frmMain;
  const std::string data = m_dir.Path("Вал.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(data));
  ASSERT_TRUE(frmMain.Shell().OpenDatasetFile(data, kFromDialog));
  const TDatasetSPC& ds = *frmMain.Shell().Datasets().Spc(0);
  const int blocks = ds.BlockCount();
  const std::string smp = m_dir.Path("вал.smp");
  // An old-style sample file: one parameter line, a sample header and two values.
  test::WriteFileBytes(smp, "PARAMETER Длина\r\nSAMPLE\r\n1\r\n2\r\n");
  test::WhenModal([&](QWidget* window) {
    window->findChild<QComboBox*>("fileName")->setEditText(QString::fromStdString(smp));
    // The inner callback is registered before the OK click that opens the sample file's own
    // window.
    test::WhenModal([](QWidget* smpWindow) {
      EXPECT_EQ(smpWindow->windowTitle(), "Импорт файла");
      QTest::mouseClick(smpWindow->findChild<QPushButton*>("import"), Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  // Triggering the command runs the whole chain of modal windows before it returns.
  frmMain.findChild<QAction*>("actImport")->trigger();
  EXPECT_EQ(ds.BlockCount(), blocks + 1);
  EXPECT_EQ(frmMain.Shell().Datasets().Count(), 1);
}

// "Импорт файла...": an old sample file needs an open dataset; an exchange file goes to the
// import window, which here builds a new dataset.
TEST_F(MefImportWindow, ImportCommandLeadsToTheRightWindow) {
  ui::TfrmMain frmMain;
  auto* command = frmMain.findChild<QAction*>("actImport");
  ASSERT_NE(command, nullptr);
  const std::string smp = m_dir.Path("вал.smp");
  test::WriteFileBytes(smp, "PARAMETER Длина\r\nSAMPLE\r\n1\r\n");
  test::WhenModal([&](QWidget* window) {
    window->findChild<QComboBox*>("fileName")->setEditText(QString::fromStdString(smp));
    QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  command->trigger();
  // With no dataset open, a sample file is refused by message.
  EXPECT_EQ(m_fake.messages.Texts(),
            std::vector<std::string>{"Импорт файлов *.smp возможен только в открытый набор данных"});

  const std::string mef = Write("Линия.mef", kNewDataset);
  test::WhenModal([&](QWidget* window) {
    auto* name = window->findChild<QComboBox*>("fileName");
    EXPECT_EQ(name->currentText().toStdString(), smp);  // the options were kept
    EXPECT_EQ(name->count(), 1);                        // and the name remembered
    name->setEditText(QString::fromStdString(mef));
    test::WhenModal([](QWidget* importWindow) {
      QTest::mouseClick(importWindow->findChild<QPushButton*>("import"), Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  command->trigger();
  ASSERT_EQ(frmMain.Shell().Datasets().Count(), 1);
  EXPECT_EQ(frmMain.Shell().Datasets().Spc(0)->fileName, m_dir.Path("Линия.mvl"));
  // "saveAtOnce" was never ticked, so the new dataset exists only in memory.
  EXPECT_TRUE(frmMain.Shell().Datasets().Spc(0)->IsChanged());  // new, not saved
  // "deleteAfter" was never ticked in this window, so the source stays.
  EXPECT_TRUE(fs::exists(mef));
}

}  // namespace
}  // namespace mv
