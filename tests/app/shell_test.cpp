/*
 * Exercises the shell's dataset flows through a recording view and a fake platform, whose scripted
 * dialog answers, prompts and message replies drive each decision and whose collected messages and
 * log lines are checked afterwards. Opening is checked by path spelling, extension and source,
 * along with slot numbering, the open limit, new datasets, closing with its five answers, save and
 * save-as, export, passwords, instance messages, start-up and the end of the run. The fixture
 * helpers write sample files and read back list order, slots and log counts. Tests queue fake
 * answers before each call, in the order the shell asks.
 */
#include "app/shell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/password.h"
#include "spc/spc_file.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Records what the shell tells the windows.
class RecordingView final : public ShellView {
 public:
  // Each status text is kept in order, so a test can read the last one, such as the start-up
  // message.
  void StatusChanged(const std::string& text) override { statuses.push_back(text); }
  void DatasetsChanged() override { ++changes; }
  void BringToFront() override { ++raised; }
  void MarkTitle(const std::string& suffix) override { title = suffix; }
  void EndRun() override { ++endRuns; }
  // Lets a test simulate a modal window, which makes OpenQueued hold back.
  bool ModalWindowUp() const override { return modal; }
  // The shell's open result follows importDone, so a test can make the import window report
  // success or failure.
  bool ImportExchangeFile(const ImportOptions& options) override {
    imports.push_back(options);
    return importDone;
  }
  std::vector<std::string> statuses;
  std::vector<ImportOptions> imports;
  bool importDone = false;
  int changes = 0;
  int raised = 0;
  int endRuns = 0;
  std::string title;
  bool modal = false;
};

// m_view is declared before m_shell, so it exists when the shell is constructed with its address
// and outlives it.
class ShellTest : public ::testing::Test {
 protected:
  // A data file of the sample dataset in the test's folder.
  std::string File(const std::string& name, std::string_view process = "Токарная обработка") {
    const std::string path = m_dir.Path(name);
    std::error_code ec;
    // Creates subfolders for names such as "sub/a.mvl" or "gone/b.mvl". Any error lands in ec and
    // is ignored here.
    fs::create_directories(fs::path(path).parent_path(), ec);
    EXPECT_TRUE(test::WriteSampleDataset(path, process));
    return path;
  }
  // The index it is open at afterwards, or -1.
  int Open(const std::string& name, int source = kFromDialog) {
    // After any successful open, including a switch to a dataset that is already open,
    // CurrentIndex is where that dataset sits.
    return m_shell.OpenDatasetFile(name, source) ? m_shell.Datasets().CurrentIndex() : -1;
  }
  int SlotAt(int index) const { return m_shell.Datasets().Entry(index) ? m_shell.Datasets().Entry(index)->slot : 0; }
  OpenDatasetList& List() { return m_shell.Datasets(); }
  // One such log line is written per real load, so switching to a dataset that is already open
  // adds none.
  int Loads() const { return Count("Load DS from file"); }
  int Count(std::string_view prefix) const {
    int n = 0;
    // Uses find rather than starts_with because the counted text may sit anywhere in the line.
    for (const std::string& line : m_fake.log.lines) n += line.find(prefix) != std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> Processes() {
    std::vector<std::string> names;
    for (int i = 0; i < List().Count(); ++i) names.push_back(List().Spc(i)->processName);
    return names;
  }
  // Marks the dataset changed; the comment text is what later tests look for in the saved file.
  void Change(int index) {
    List().Spc(index)->comment = "изменено";
    List().Spc(index)->Touch();
  }

  test::FakePlatform m_fake;
  test::TempFolder m_dir;
  RecordingView m_view;
  Shell m_shell{&m_view};
};

TEST_F(ShellTest, EachFileIsOpenOnceAndOpeningItAgainSwitchesToIt) {
  const std::string a = File("a.mvl", "А");
  const std::string b = File("b.mvl", "Б");
  EXPECT_EQ(Open(a), 0);
  EXPECT_EQ(Open(b), 1);
  EXPECT_EQ(Processes(), (std::vector<std::string>{"А", "Б"}));
  // Slots are handed out from 1 in opening order.
  EXPECT_EQ(SlotAt(0), 1);
  EXPECT_EQ(SlotAt(1), 2);
  EXPECT_EQ(List().Spc(1)->slot, 2);

  // The link lets the check below show that paths are resolved before two datasets are compared.
  fs::create_symlink(a, m_dir.Path("link.mvl"));
  const struct {
    const char* what;
    std::string name;
  } kSpellings[] = {
      {"as opened", a},
      {"with ./", m_dir.Path("./a.mvl")},
      {"through a missing folder and ..", m_dir.Path("nowhere/../a.mvl")},
      {"through a link", m_dir.Path("link.mvl")},
      {"relative", fs::relative(a).string()},
  };
  for (const auto& c : kSpellings) {
    SCOPED_TRACE(c.what);
    // Moving to index 1 first means a result of 0 proves that the open switched back to the
    // dataset already loaded.
    List().SetCurrent(1);
    EXPECT_EQ(Open(c.name), 0);
    // The status line quotes the name as it was typed, not the resolved path.
    EXPECT_EQ(m_shell.StatusLine(), "Запрошенный файл уже открыт \"" + c.name + "\"");
  }
  EXPECT_EQ(List().Count(), 2);
  // Still 2: none of the five spellings loaded the file again.
  EXPECT_EQ(Loads(), 2);
  EXPECT_TRUE(m_fake.messages.shown.empty());
}

TEST_F(ShellTest, AnOldSampleFileOpensAsANewDatasetAndIsSavedAsADataFile) {
  const std::string smp = m_dir.Path("Вал.SMP");
  test::WriteFileBytes(smp, "\xEF\xBB\xBFPARAMETER Длина\r\nPROCESS Участок 3\r\nSAMPLE\r\n1\r\n2\r\n");
  ASSERT_EQ(Open(smp, kFromCommandLine), 0);
  const TDatasetSPC& ds = *List().Spc(0);
  EXPECT_EQ(ds.processName, "Участок 3");
  EXPECT_EQ(ds.fileName, smp);
  EXPECT_TRUE(ds.IsChanged());  // never saved
  EXPECT_EQ(Count("Load DS from SMP file"), 1);
  EXPECT_TRUE(m_shell.StatusLine().ends_with("  Открыт файл \"" + smp + "\""));
  EXPECT_TRUE(m_fake.messages.shown.empty());
  // Opened again, it is only shown.
  ASSERT_EQ(Open(smp), 0);
  EXPECT_EQ(List().Count(), 1);

  // Saving asks for a name, offered and taken with the data file's extension.
  m_fake.fileDialogs.choices = {m_dir.Path("Вал.Smp")};
  ASSERT_TRUE(m_shell.SaveDataset(SlotAt(0), false));
  ASSERT_EQ(m_fake.fileDialogs.asked.size(), 1u);
  EXPECT_EQ(m_fake.fileDialogs.asked[0].filter, "Файл данных SPC (*.mvl)");
  EXPECT_EQ(List().Spc(0)->fileName, m_dir.Path("Вал.mvl"));
  EXPECT_TRUE(ReadSpcFile(m_dir.Path("Вал.mvl")).Ok());
  EXPECT_EQ(test::ReadFileBytes(smp).substr(3, 9), "PARAMETER");  // the sample file as it was

  // A file the reader refuses opens nothing.
  const std::string bad = m_dir.Path("bad.smp");
  test::WriteFileBytes(bad, "x");
  // A sample file the reader refuses shows one error, and the list keeps its single dataset.
  EXPECT_EQ(Open(bad), -1);
  EXPECT_EQ(List().Count(), 1);
  ASSERT_EQ(m_fake.messages.shown.size(), 1u);
  EXPECT_EQ(m_fake.messages.shown[0].text, "Строка\xC2\xA0" "1: Неизвестная команда - X  [x]");
}

TEST_F(ShellTest, OpeningLogsAndTellsWhatHappened) {
  const std::string a = File("a.mvl");
  // A command-line source is logged as Open.3, matching Open.1 from the dialog, Open.2 from the
  // history and Open.4 from the queue in other tests.
  ASSERT_EQ(Open(a, kFromCommandLine), 0);
  bool logged = false;
  for (const auto& line : m_fake.log.lines) logged |= line.starts_with("-Open.3: File \"" + a + "\", ");
  EXPECT_TRUE(logged);
  EXPECT_EQ(Loads(), 1);  // once, by the shell, with the slot
  EXPECT_TRUE(m_shell.StatusLine().ends_with("  Открыт файл \"" + a + "\""));
  // Busy is false again once the open has returned.
  EXPECT_FALSE(m_shell.Busy());

  // Any other extension is unknown.
  m_fake.messages.shown.clear();
  const std::string path = m_dir.Path("x.txt");
  // Only the extension matters here; the content is never read.
  test::WriteFileBytes(path, "x");
  EXPECT_EQ(Open(path), -1);
  EXPECT_EQ(List().Count(), 1);
  ASSERT_EQ(m_fake.messages.shown.size(), 1u);
  EXPECT_EQ(m_fake.messages.shown[0].kind, platform::MsgKind::Error);
  EXPECT_EQ(m_fake.messages.shown[0].text, UnknownExtensionText(path));
  // NotYetOpenedText gives nothing for a path that was refused.
  EXPECT_FALSE(NotYetOpenedText(path));
  const std::string text = m_dir.Path("x.txt");
  EXPECT_EQ(UnknownExtensionText(text),
            "Неизвестное расширение имени файла - \"txt\"\r\n\r\nНе опознан тип загружаемого файла \"" + text +
                "\"\r\n\r\nДанная версия приложения Morvalen может работать только с файлами, имеющими "
                "расширения:\r\nmvl, smp, msa, mef\r\n\r\nЕсли Вы считаете, то текущее расширение файла указано "
                "неверно, то Вы можете изменить его средствами операционной системы и загрузить файл снова");
}

// MSA datasets take the same slots and flows: made new, saved (with a new identifier), closed,
// opened again from their file in any letter case of the extension; a damaged one says why.
TEST_F(ShellTest, MsaDatasetsAreMadeSavedClosedAndOpened) {
  // Confirms the question about creating a new dataset.
  m_fake.messages.answers.push_back(true);
  ASSERT_TRUE(m_shell.NewDataset(DatasetKind::Msa));
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List().DisplayName(0), "Новый MSA 1");
  ASSERT_NE(List().Msa(0), nullptr);
  EXPECT_EQ(List().Spc(0), nullptr);
  // The summary counts open datasets in total and by kind.
  EXPECT_EQ(List().SummaryText(), "1 (SPC-0, MSA-1)");
  // The upper-case extension must be accepted on save and on open.
  const std::string file = m_dir.Path("study.MSA");
  m_fake.fileDialogs.choices.push_back(file);
  const int slot = List().Entry(0)->slot;
  ASSERT_TRUE(m_shell.SaveDataset(slot, false));
  EXPECT_EQ(m_fake.fileDialogs.asked.back().filter, "Файл данных MSA (*.msa)");
  EXPECT_FALSE(List().At(0)->IsChanged());
  const std::int32_t id = List().At(0)->id;
  ASSERT_TRUE(m_shell.CloseDataset(slot));
  EXPECT_EQ(List().Count(), 0);

  ASSERT_TRUE(m_shell.OpenDatasetFile(file, kFromCommandLine));
  ASSERT_NE(List().Msa(0), nullptr);
  // The identifier written at save time is read back unchanged.
  EXPECT_EQ(List().At(0)->id, id);
  EXPECT_FALSE(List().At(0)->IsChanged());

  const std::string damaged = m_dir.Path("bad.msa");
  test::WriteFileBytes(damaged, "XXXX");
  m_fake.messages.shown.clear();
  EXPECT_FALSE(m_shell.OpenDatasetFile(damaged, kFromDialog));
  ASSERT_FALSE(m_fake.messages.shown.empty());
  // A damaged MSA file is reported by name as an unknown format.
  EXPECT_EQ(m_fake.messages.shown.back().text, "Неизвестный формат файла " + damaged);
}

// An exchange file, in any letter case and however it comes, goes to the import window with
// fresh options; the run's two switches set theirs.
TEST_F(ShellTest, AnExchangeFileOpensTheImportWindowWithFreshOptions) {
  const struct {
    const char* name;
    bool showData;
    bool deleteAfter;
    bool done;
  } kCases[] = {{"x.mef", false, false, true}, {"Y.MEF", true, true, false}, {"z.Mef", false, true, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    m_view.imports.clear();
    // These two shell switches become the defaults of the options passed to the import window.
    m_shell.importShowData = c.showData;
    m_shell.importDeleteAfter = c.deleteAfter;
    m_view.importDone = c.done;
    const std::string path = m_dir.Path(c.name);
    test::WriteFileBytes(path, "MORVALEN EXCHANGE FORMAT\r\n");
    // The open result is whatever the view's import reports for this case.
    EXPECT_EQ(m_shell.OpenDatasetFile(path, kFromInstance), c.done);
    ASSERT_EQ(m_view.imports.size(), 1u);
    const ImportOptions& o = m_view.imports[0];
    EXPECT_EQ(o.fileName, path);
    EXPECT_EQ(o.fileType, ImportFileType::Mef);
    EXPECT_TRUE(o.showData);  // fresh options show the data anyway
    EXPECT_EQ(o.deleteAfter, c.deleteAfter);
    EXPECT_FALSE(o.saveAtOnce);
    EXPECT_FALSE(NotYetOpenedText(path));
    EXPECT_TRUE(m_fake.messages.shown.empty());
    // The import itself adds nothing to the list; only the view was called.
    EXPECT_EQ(List().Count(), 0);
  }
  // Handed over by a second instance, it waits in the queue like any file.
  m_view.imports.clear();
  m_shell.Queue().Push(m_dir.Path("x.mef"), kFromInstance);
  // Queued, it takes the same import path and still reaches the view exactly once.
  EXPECT_TRUE(m_shell.OpenQueued());
  EXPECT_EQ(m_view.imports.size(), 1u);
}

// A dataset an import built opens as a new, unsaved one; with a template's password it opens
// only with that password; saved at once when asked.
TEST_F(ShellTest, AnImportedDatasetIsPlacedAsANewOne) {
  auto unnamed = test::SampleDataset();
  // With no file name, the dataset is shown under the run's next "Новый SPC" number.
  unnamed->fileName.clear();
  // Starts true so the check proves that the shell writes false when it does not save.
  bool saved = true;
  ASSERT_TRUE(m_shell.PlaceImported(std::move(unnamed), false, &saved));
  EXPECT_FALSE(saved);
  EXPECT_EQ(List().DisplayName(0), "Новый SPC 1");
  EXPECT_TRUE(List().Spc(0)->IsChanged());
  EXPECT_EQ(Count("New file is imported \"Новый SPC 1\": "), 1);
  EXPECT_TRUE(m_shell.StatusLine().ends_with("  Открыт файл \"Новый SPC 1\""));

  auto locked = test::SampleDataset();
  locked->fileName = m_dir.Path("locked.mvl");
  locked->passwordHash = *PasswordHash("секрет1");
  // With this flag set and unlocked false, placing the dataset needs the password first.
  locked->accessFlags |= access_flag::kPasswordOnOpen;
  locked->unlocked = false;
  m_fake.prompts.passwords.clear();  // the prompt is cancelled
  EXPECT_FALSE(m_shell.PlaceImported(std::move(locked), true, &saved));
  EXPECT_EQ(List().Count(), 1);
  // Refused at the prompt, it is not written even though saving at once was asked for.
  EXPECT_FALSE(fs::exists(m_dir.Path("locked.mvl")));

  auto named = test::SampleDataset();
  named->fileName = m_dir.Path("Линия.mvl");
  // With a file name and saving at once requested, the file is written and the dataset is left
  // unchanged.
  ASSERT_TRUE(m_shell.PlaceImported(std::move(named), true, &saved));
  EXPECT_TRUE(saved);
  // It is placed after the unnamed dataset and becomes current.
  EXPECT_EQ(List().CurrentIndex(), 1);
  EXPECT_TRUE(ReadSpcFile(m_dir.Path("Линия.mvl")).Ok());
  EXPECT_FALSE(List().Spc(1)->IsChanged());
}

TEST_F(ShellTest, ExportWritesTheCurrentDatasetToTheChosenFile) {
  EXPECT_FALSE(m_shell.ExportCurrent());  // nothing open: nothing asked
  EXPECT_TRUE(m_fake.fileDialogs.asked.empty());
  const std::string a = File("Вал.mvl");
  ASSERT_EQ(Open(a), 0);
  const std::string out = m_dir.Path("Вал.mef");
  // The first export prompt is cancelled and the second returns out.
  m_fake.fileDialogs.choices = {std::nullopt, out};
  EXPECT_FALSE(m_shell.ExportCurrent());  // cancelled
  EXPECT_FALSE(fs::exists(out));
  ASSERT_TRUE(m_shell.ExportCurrent());
  ASSERT_EQ(m_fake.fileDialogs.asked.size(), 2u);
  EXPECT_EQ(m_fake.fileDialogs.asked[1].title, "Экспорт данных в файл");
  EXPECT_EQ(m_fake.fileDialogs.asked[1].filter, "Файл обмена данными (*.mef)");
  // The dialog offers the dataset's name with the exchange extension, Вал.mvl becoming Вал.mef.
  EXPECT_EQ(m_fake.fileDialogs.asked[1].fileName, out);
  EXPECT_NE(test::ReadFileBytes(out).find("MORVALEN EXCHANGE FORMAT"), std::string::npos);
  // A single message confirms the export and names both files.
  EXPECT_EQ(m_fake.messages.Texts(),
            std::vector<std::string>{"Набор данных \"" + a + "\" экспортирован в файл " + out});
}

TEST_F(ShellTest, WhatCannotBeOpenedLeavesTheListAsItWas) {
  const std::string damaged = m_dir.Path("damaged.mvl");
  // The file exists but cannot be parsed, unlike missing.mvl, which does not exist at all.
  test::WriteFileBytes(damaged, "not a data file at all");
  for (const std::string& name : {m_dir.Path("missing.mvl"), damaged}) {
    SCOPED_TRACE(name);
    m_fake.messages.shown.clear();
    EXPECT_EQ(Open(name), -1);
    EXPECT_EQ(List().Count(), 0);
    // With nothing open, the current index is -1.
    EXPECT_EQ(List().CurrentIndex(), -1);
    ASSERT_EQ(m_fake.messages.shown.size(), 1u);  // the load flow's own message
    EXPECT_EQ(m_fake.messages.shown[0].kind, platform::MsgKind::Error);
  }
}

TEST_F(ShellTest, OpenDialogFiltersInOrderStartingInTheLastFolder) {
  const std::string a = File("sub/a.mvl");
  // Only the first dialog starts in this folder; later dialogs start where the last file was
  // chosen.
  m_shell.dataFolder = "/данные";
  m_fake.fileDialogs.choices = {std::nullopt, a, std::nullopt};
  EXPECT_FALSE(m_shell.OpenWithDialog());  // cancelled
  EXPECT_TRUE(m_shell.OpenWithDialog());
  // Passing true puts the MSA filter first. Its dialog starts in "sub" because a was opened from
  // there.
  EXPECT_FALSE(m_shell.OpenWithDialog(true));
  ASSERT_EQ(m_fake.fileDialogs.asked.size(), 3u);
  EXPECT_EQ(m_fake.fileDialogs.asked[0].title, "Открыть файл данных");
  EXPECT_EQ(m_fake.fileDialogs.asked[0].filter,
            "Файл данных SPC (*.mvl);;Файл данных MSA (*.msa);;Файл данных любого поддерживаемого формата (*.mvl "
            "*.smp *.msa *.mef);;Все файлы (*)");
  EXPECT_TRUE(m_fake.fileDialogs.asked[2].filter.starts_with("Файл данных MSA (*.msa);;Файл данных SPC (*.mvl)"));
  EXPECT_EQ(m_fake.fileDialogs.asked[0].folder, "/данные");
  EXPECT_EQ(m_fake.fileDialogs.asked[2].folder, m_dir.Path("sub"));
  // Opening through the dialog is logged as source 1.
  bool logged = false;
  for (const auto& line : m_fake.log.lines) logged |= line.starts_with("-Open.1: File");
  EXPECT_TRUE(logged);
}

TEST_F(ShellTest, TwentyFirstDatasetIsRefusedHoweverItComes) {
  const std::string kLimit =
      "Количество открытых наборов данных достигло максимума - 20. Закройте один из них, чтобы создать или "
      "открыть новый";
  for (int i = 0; i < kMaxOpenDatasets; ++i) {
    // Each file lands at the next index, from 0 to kMaxOpenDatasets minus 1.
    ASSERT_EQ(Open(File("f" + std::to_string(i) + ".mvl")), i);
  }
  const std::string extra = File("extra.mvl");
  EXPECT_EQ(Open(extra), -1);
  m_fake.messages.answers = {true};
  // Creating a new dataset meets the same limit even after its confirmation is answered yes.
  EXPECT_FALSE(m_shell.NewDataset(DatasetKind::Spc));
  EXPECT_EQ(List().Count(), kMaxOpenDatasets);
  EXPECT_EQ(Loads(), kMaxOpenDatasets);
  const auto texts = m_fake.messages.Texts();
  // The limit message appears twice: once for the file and once for the new dataset.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), kLimit), 2);
  // A file already open is still found; a closed one frees its place and its slot.
  EXPECT_EQ(Open(m_dir.Path("f3.mvl")), 3);
  ASSERT_TRUE(m_shell.CloseDataset(SlotAt(3)));
  // f3 was at index 3 in slot 4. Its closing frees that slot, and extra goes to the end of the
  // list yet takes slot 4.
  EXPECT_EQ(Open(extra), kMaxOpenDatasets - 1);
  EXPECT_EQ(SlotAt(kMaxOpenDatasets - 1), 4);
  // MostOpen keeps the peak count reached in the run.
  EXPECT_EQ(List().MostOpen(), kMaxOpenDatasets);
}

TEST_F(ShellTest, NewDatasetsAreNumberedInTheRun) {
  // The first "no" refuses creation; the next two answers allow two datasets.
  m_fake.messages.answers = {false, true, true};
  EXPECT_FALSE(m_shell.NewDataset(DatasetKind::Spc));
  EXPECT_TRUE(m_shell.NewDataset(DatasetKind::Spc));
  EXPECT_TRUE(m_shell.NewDataset(DatasetKind::Spc));
  EXPECT_EQ(m_fake.messages.shown[0].text, "Вы действительно хотите создать новый набор данных SPC?");
  EXPECT_EQ(List().DisplayName(0), "Новый SPC 1");
  EXPECT_EQ(List().DisplayName(1), "Новый SPC 2");
  EXPECT_EQ(List().StatusText(1), "Новый");
  EXPECT_EQ(Count("-Create new SPC dataset"), 2);
  // Closing the first frees the lowest slot for the next one.
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::DontSave)};
  ASSERT_TRUE(m_shell.CloseDataset(1));
  m_fake.messages.answers = {true};
  ASSERT_TRUE(m_shell.NewDataset(DatasetKind::Spc));
  // Slot 1 is reused, yet the name takes number 3, because numbers are not reused within the run.
  EXPECT_EQ(SlotAt(1), 1);
  EXPECT_EQ(List().DisplayName(1), "Новый SPC 3");
  EXPECT_EQ(List().SummaryText(), "2 (SPC-2, MSA-0)");
}

TEST_F(ShellTest, CloseQuestionAndItsFiveAnswers) {
  const std::string files[] = {File("a.mvl", "А"), File("b.mvl", "Б"), File("c.mvl", "В")};
  // Every file is reopened and changed, so each one would ask on close.
  const auto openAllChanged = [&] {
    for (const std::string& f : files) ASSERT_GE(Open(f), 0);
    for (int i = 0; i < 3; ++i) Change(i);
  };
  const auto comment = [](const std::string& file) { return ReadSpcFile(file).dataset->comment; };

  // "Продолжить работу" closes nothing and asks nothing more.
  openAllChanged();
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::Continue)};
  // Continue stops at the first dataset, so all three stay open and no further question is asked.
  EXPECT_FALSE(m_shell.CloseAll());
  EXPECT_EQ(List().Count(), 3);
  ASSERT_EQ(m_fake.prompts.questions.size(), 1u);
  const platform::ChoiceRequest& q = m_fake.prompts.questions[0];
  EXPECT_EQ(q.caption, "Нужно ли сохранить файл?");
  EXPECT_EQ(q.text, "Вы хотите сохранить файл\r\n" + files[0]);
  EXPECT_EQ(q.buttons, (std::vector<std::string>{"Сохранить", "Сохранить все", "Не сохранять", "Не сохранять все",
                                                  "Продолжить работу"}));
  // The cancel button is index 4, which is "Продолжить работу".
  EXPECT_EQ(q.cancelButton, 4);

  // "Не сохранять все" closes the rest without questions; nothing is written.
  m_fake.prompts.questions.clear();
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::DontSaveAll)};
  EXPECT_TRUE(m_shell.CloseAll());
  // One answer covers all three, and each is logged as closed with its change state.
  EXPECT_EQ(m_fake.prompts.questions.size(), 1u);
  for (const std::string& f : files) EXPECT_EQ(comment(f), "");
  EXPECT_EQ(Count("-Close DS "), 3);
  EXPECT_EQ(Count("-Close DS " + files[0] + ", changes="), 1);

  // "Сохранить все" saves this one and the rest; the choice ends with that closing run.
  openAllChanged();
  m_fake.prompts.questions.clear();
  // Save covers a alone, then the question for b is answered SaveAll, which covers c as well: two
  // questions in all.
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::Save), static_cast<int>(CloseChoice::SaveAll)};
  EXPECT_TRUE(m_shell.CloseAll());
  EXPECT_EQ(m_fake.prompts.questions.size(), 2u);
  // Every file now holds the changed comment.
  for (const std::string& f : files) EXPECT_EQ(comment(f), "изменено");
}

TEST_F(ShellTest, AFailedSaveKeepsTheDatasetOpenAndEndsTheChoiceForAll) {
  ASSERT_EQ(Open(File("a.mvl", "А")), 0);
  ASSERT_EQ(Open(File("gone/b.mvl", "Б")), 1);
  ASSERT_EQ(Open(File("c.mvl", "В")), 2);
  for (int i = 0; i < 3; ++i) Change(i);
  // The folder is removed after b opened, so saving b fails when the shell tries.
  fs::remove_all(m_dir.Path("gone"));
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::SaveAll)};
  // SaveAll saves and closes a, fails on b and stops there, so c is never reached.
  EXPECT_FALSE(m_shell.CloseAll());
  EXPECT_EQ(Processes(), (std::vector<std::string>{"Б", "В"}));
  // b is now first and current, and its changes remain.
  EXPECT_EQ(List().CurrentIndex(), 0);
  EXPECT_TRUE(List().Spc(0)->IsChanged());
  // The next closing run asks again, from the dataset that stayed.
  m_fake.prompts.questions.clear();
  // The SaveAll choice did not carry over, so b and c are each asked in turn.
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::DontSave), static_cast<int>(CloseChoice::DontSave)};
  EXPECT_TRUE(m_shell.CloseAll());
  EXPECT_EQ(m_fake.prompts.questions.size(), 2u);
  EXPECT_EQ(List().CurrentIndex(), -1);
}

TEST_F(ShellTest, TheNextDatasetTakesTheClosedCurrentOnesPlace) {
  const std::string files[] = {File("a.mvl", "А"), File("b.mvl", "Б"), File("c.mvl", "В")};
  const struct {
    int current;
    int closed;
    int currentAfter;
    const char* currentName;
  } kCases[] = {
      {1, 1, 1, "В"},  // the one after it
      {2, 2, 1, "Б"},  // the last: the one before it
      {2, 0, 1, "В"},  // one before the current: the same dataset stays current
      {0, 2, 0, "А"},  // one after the current
  };
  for (const auto& c : kCases) {
    // Each case reopens all three files, picks the current one, closes one by slot and checks
    // which dataset becomes current.
    SCOPED_TRACE(testing::Message() << "current " << c.current << ", closed " << c.closed);
    for (const std::string& file : files) ASSERT_GE(Open(file), 0);
    List().SetCurrent(c.current);
    ASSERT_TRUE(m_shell.CloseDataset(SlotAt(c.closed)));
    EXPECT_EQ(List().CurrentIndex(), c.currentAfter);
    ASSERT_NE(List().Current(), nullptr);
    EXPECT_EQ(List().CurrentSpc()->processName, c.currentName);
    // Nothing was changed, so CloseAll asks nothing and empties the list for the next case.
    ASSERT_TRUE(m_shell.CloseAll());
  }
  // With nothing open, slot 1 names no dataset and closing it fails.
  EXPECT_FALSE(m_shell.CloseDataset(1));  // nothing open
}

// The block import's settings belong to the open dataset: they stay put while others open and
// close, and end with it, so a dataset opened later starts from the defaults.
TEST_F(ShellTest, BlockImportSettingsLiveAndDieWithTheOpenDataset) {
  const std::string a = File("a.mvl", "А");
  const std::string b = File("b.mvl", "Б");
  ASSERT_EQ(Open(a), 0);
  // The settings object belongs to this list entry; its address is kept to prove it is not
  // replaced.
  FileImportSettings* kept = List().Entry(0)->fileImport.get();
  ASSERT_NE(kept, nullptr);
  kept->tag = "T";
  kept->splitMode = ImportSplit::FixedPeriod;
  ASSERT_EQ(Open(b), 1);
  // Opening b leaves a's settings object in place and gives b its own defaults.
  EXPECT_EQ(List().Entry(0)->fileImport.get(), kept);
  EXPECT_EQ(List().Entry(1)->fileImport->tag, "");
  ASSERT_TRUE(m_shell.CloseDataset(SlotAt(0)));
  // Reopened after closing, a gets fresh defaults; the edited values ended with the closed entry.
  ASSERT_EQ(Open(a), 1);
  EXPECT_EQ(List().Entry(1)->fileImport->tag, "");
  EXPECT_EQ(List().Entry(1)->fileImport->splitMode, ImportSplit::None);
}

TEST_F(ShellTest, SaveAsMovesTheDatasetButNeverOntoAnotherOpenOne) {
  const std::string a = File("a.mvl");
  const std::string b = File("b.mvl");
  ASSERT_EQ(Open(a), 0);
  ASSERT_EQ(Open(b), 1);
  m_fake.fileDialogs.choices = {std::nullopt};  // cancelled
  EXPECT_FALSE(m_shell.SaveDataset(1, true));
  const std::string bBefore = test::ReadFileBytes(b);
  m_fake.fileDialogs.choices = {b};
  // Slot 1 is a. Choosing b, which is open as another dataset, brings a warning and leaves b's
  // bytes unchanged.
  EXPECT_FALSE(m_shell.SaveDataset(1, true));
  EXPECT_EQ(test::ReadFileBytes(b), bBefore);
  EXPECT_EQ(m_fake.messages.shown.back().kind, platform::MsgKind::Warning);

  const std::string copy = m_dir.Path("copy.mvl");
  m_fake.fileDialogs.choices = {copy};
  ASSERT_TRUE(m_shell.SaveDataset(1, true));
  // The dataset moves to copy.mvl and the status names the new file.
  EXPECT_EQ(List().Spc(0)->fileName, copy);
  EXPECT_EQ(m_shell.StatusLine(), "  Сохранен файл " + copy);
  EXPECT_TRUE(ReadSpcFile(copy).Ok());
  EXPECT_EQ(Open(copy), 0);
  // copy.mvl is found at index 0, while a is now a separate file and opens at index 2.
  EXPECT_EQ(Open(a), 2);  // the original is another file again
  // No dataset holds slot 9, so nothing is saved.
  EXPECT_FALSE(m_shell.SaveDataset(9, false));
}

TEST_F(ShellTest, AnExampleIsNeverSavedUnderItsOwnName) {
  const std::string a = File("a.mvl");
  ASSERT_EQ(Open(a), 0);
  List().Spc(0)->accessFlags |= access_flag::kExample;
  Change(0);
  const std::string before = test::ReadFileBytes(a);
  const std::string warning = "Набор данных\r\n" + a +
                              "\r\nне может быть сохранен под своим именем, т.к. он является файлом примера и не "
                              "должен изменяться пользователем.\r\n\r\nОднако, если внесенные изменения нужны для "
                              "дальнейшей работы, этот набор данных можно сохранить под другим именем через пункт "
                              "меню \"Файл/Сохранить как...\"";
  m_fake.messages.shown.clear();
  EXPECT_FALSE(m_shell.SaveDataset(1, false));
  // "./a.mvl" resolves to the same file, so "save as" gives the same refusal.
  m_fake.fileDialogs.choices = {m_dir.Path("./a.mvl")};  // "save as" the same file
  EXPECT_FALSE(m_shell.SaveDataset(1, true));
  EXPECT_EQ(m_fake.messages.Texts(), (std::vector<std::string>{warning, warning}));
  EXPECT_EQ(test::ReadFileBytes(a), before);

  // Under another name it is saved and is no example any more.
  const std::string mine = m_dir.Path("mine.mvl");
  m_fake.fileDialogs.choices = {mine};
  ASSERT_TRUE(m_shell.SaveDataset(1, true));
  // Saving under another name clears the example flag, so a plain save then succeeds.
  EXPECT_FALSE(List().Spc(0)->IsExample());
  EXPECT_TRUE(m_shell.SaveDataset(1, false));

  // In debug mode the example may be saved where it is.
  ASSERT_EQ(Open(a), 1);
  List().Spc(1)->accessFlags |= access_flag::kExample;
  // debugMode lets the example be saved in place.
  m_shell.debugMode = true;
  EXPECT_TRUE(m_shell.SaveDataset(SlotAt(1), false));
}

TEST_F(ShellTest, PasswordOnOpening) {
  const std::string file = m_dir.Path("secret.mvl");
  {
    auto ds = test::SampleDataset("Секрет");
    ds->responsible = "Иванов И.И.";
    ds->passwordHash = *PasswordHash("abcde");
    // This flag makes opening ask for the password.
    ds->accessFlags |= 1;
    std::string error;
    ASSERT_TRUE(WriteSpcFile(*ds, file, error)) << error;
  }
  // Cancelled after a wrong try: refused, logged, nothing open.
  m_fake.prompts.passwords = {"wrong"};
  EXPECT_EQ(Open(file), -1);
  EXPECT_EQ(List().Count(), 0);
  ASSERT_EQ(m_fake.prompts.passwordPrompts.size(), 1u);
  const platform::PasswordRequest& prompt = m_fake.prompts.passwordPrompts[0];
  EXPECT_EQ(prompt.caption, "Укажите пароль");
  EXPECT_EQ(prompt.text, "Для доступа к файлу \"" + file + "\" требуется указать пароль");
  // The prompt names the dataset's owner from its responsible field.
  EXPECT_EQ(prompt.note, "Для информации: владелец набора данных - Иванов И.И.");
  EXPECT_EQ(m_fake.messages.Texts(), (std::vector<std::string>{"Пароль указан неверно",
                                                               "Доступ к файлу \"" + file +
                                                                   "\" невозможен без указания пароля"}));
  EXPECT_EQ(Count("Access denied: password failed (owner - Иванов И.И.)"), 1);

  // The right one, in other letter case, opens it unlocked.
  m_fake.prompts.passwords = {"AbCdE"};
  ASSERT_EQ(Open(file), 0);
  EXPECT_TRUE(List().Spc(0)->unlocked);
}

TEST_F(ShellTest, SettingAndRemovingAPassword) {
  TDatasetSPC ds;
  // SetPassword asks again after each refusal. The pairs fail in turn on mismatch, length under 5
  // and a single repeated letter; the last two match without regard to case but are refused for
  // want of a responsible person.
  m_fake.prompts.newPasswords = {{"abcde", "abcdf"}, {"abcd", "abcd"}, {"aaaaa", "aaaaa"}, {"секрет", "СЕКРЕТ"},
                                 {"секрет", "СЕКРЕТ"}};
  ds.responsible = "";
  // Without a responsible person the password is not taken.
  EXPECT_FALSE(Shell::SetPassword(ds));
  EXPECT_EQ(m_fake.prompts.setPasswordMessages,
            (std::vector<std::string>{
                "Пароль не совпадает с повтором", "Длина пароля не может быть менее 5 символов",
                "Пароль не может целиком состоять из одинаковых символов",
                "При установленном пароле необходимо указать ответственного за набор данных (рекомендуется указать "
                "имя и координаты для связи)",
                "При установленном пароле необходимо указать ответственного за набор данных (рекомендуется указать "
                "имя и координаты для связи)"}));
  // After the refusals the hash stays 0.
  EXPECT_EQ(ds.passwordHash, 0u);
  ds.responsible = "Петров";
  m_fake.prompts.newPasswords = {{"секрет", "СЕКРЕТ"}};
  ASSERT_TRUE(Shell::SetPassword(ds));
  // The hash stored is that of the password as first typed.
  EXPECT_EQ(ds.passwordHash, *PasswordHash("секрет"));
  EXPECT_EQ(ds.accessFlags & 1u, 1u);
  // "Сбросить": asked, then the hash 0.
  m_fake.prompts.resetPassword = true;
  m_fake.messages.answers = {true};
  ASSERT_TRUE(Shell::SetPassword(ds));
  EXPECT_EQ(ds.passwordHash, 0u);
  EXPECT_EQ(m_fake.messages.shown.back().text, "Вы действительно желаете снять пароль?");
}

TEST_F(ShellTest, InstanceMessagesQueueFilesForTheIdleOpener) {
  const std::string file = File("x.mvl");
  const auto record = [](const std::string& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  // Three corrupted forms of a valid record are built: cut to 127 bytes, a wrong header byte and a
  // size byte larger than what arrived.
  const std::string valid = EncodeInstanceMessage(OpenFileMessage(file));
  std::string wrongHeader = valid;
  wrongHeader[1] = 'X';
  std::string tooLong = valid;
  tooLong[70] = 0x7F;  // payload size beyond what arrived
  for (const std::string& ignored : {valid.substr(0, 127), wrongHeader, tooLong}) {
    // Each is ignored: no answer and nothing queued.
    EXPECT_EQ(m_shell.HandleInstanceMessage(record(ignored)), std::nullopt);
  }
  EXPECT_TRUE(m_shell.Queue().Empty());

  m_shell.HandleInstanceMessage(record(valid));
  ASSERT_EQ(m_shell.Queue().Size(), 1u);
  EXPECT_EQ(m_shell.Queue().Items()[0].source, kFromInstance);
  // A valid open request queues the file with the instance source and brings the window to the
  // front.
  EXPECT_EQ(m_view.raised, 1);
  // Not while a modal window is up, nor while the shell is busy (the start-up, say).
  m_view.modal = true;
  EXPECT_FALSE(m_shell.OpenQueued());
  m_view.modal = false;
  {
    // For the scope's lifetime the shell is busy under the name "start-up", which the refusal to
    // end the run logs.
    const Shell::BusyScope busy(m_shell, "start-up");
    EXPECT_FALSE(m_shell.OpenQueued());
    EXPECT_EQ(m_shell.EndRun(false), std::nullopt);  // the window is not closed meanwhile
    EXPECT_EQ(Count("Deny close app: process is active - start-up"), 1);
  }
  // Once the scope ends the queued file opens; the second call finds the queue empty.
  EXPECT_TRUE(m_shell.OpenQueued());
  EXPECT_EQ(List().Count(), 1);
  EXPECT_FALSE(m_shell.OpenQueued());
  bool logged = false;
  for (const auto& line : m_fake.log.lines) logged |= line.starts_with("-Open.4: File");
  EXPECT_TRUE(logged);
}

TEST_F(ShellTest, TerminateRequestEndsTheRunOnlyWithoutUnsavedChanges) {
  InstanceMessage terminate;
  terminate.code = InstanceCode::Terminate;
  terminate.requester = "Установщик";
  const std::string bytes = EncodeInstanceMessage(terminate);
  const std::vector<std::uint8_t> record(bytes.begin(), bytes.end());
  RunState run;
  // The run state records the flag that tells why the run ended.
  m_shell.run = &run;

  m_shell.HandleInstanceMessage(record);
  EXPECT_EQ(m_view.endRuns, 1);
  EXPECT_EQ(Count("Request for terminate: Установщик"), 1);
  EXPECT_EQ(Count("Terminate: Установщик"), 1);
  EXPECT_EQ(run.FlagNames(), "Terminated");  // the session record tells why the run ended

  // The flags are cleared and a changed dataset is left open, so the same request must not end the
  // run.
  run.flags = 0;
  ASSERT_EQ(Open(File("a.mvl")), 0);
  Change(0);
  m_shell.HandleInstanceMessage(record);
  EXPECT_EQ(m_view.endRuns, 1);
  EXPECT_EQ(run.flags, 0u);
  // Instead, the title and the status ask the user to close this instance.
  EXPECT_EQ(m_view.title, " - ЗАКРОЙТЕ ЭТО ОКНО!");
  EXPECT_EQ(m_shell.StatusLine(),
            "Закройте этот экземпляр приложения (это окно) прямо сейчас, чтобы другой экземпляр мог выполнить важную "
            "операцию");
}

TEST_F(ShellTest, SessionInformationIsAnsweredAndKept) {
  // These values are what the answer carries back.
  m_shell.sessionInfo.program = "Morvalen 1.0";
  m_shell.sessionInfo.dataFolder = "/данные";
  m_shell.sessionNumber = 17;
  InstanceMessage ask;
  ask.code = InstanceCode::AskSession;
  // The answer is addressed back to this sender window.
  ask.senderWindow = 4242;
  const std::string bytes = EncodeInstanceMessage(ask);
  const auto answer = m_shell.HandleInstanceMessage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(answer);
  const auto decoded = DecodeInstanceMessage(*answer);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->code, InstanceCode::SessionInfo);
  EXPECT_EQ(decoded->session, 17);
  EXPECT_EQ(decoded->targetWindow, 4242);
  // An instance that receives it keeps it.
  Shell other;
  // A shell that receives session information stores it as PeerInfo.
  other.HandleInstanceMessage(std::vector<std::uint8_t>(answer->begin(), answer->end()));
  ASSERT_TRUE(other.PeerInfo());
  EXPECT_EQ(other.PeerInfo()->dataFolder, "/данные");
}

TEST_F(ShellTest, StartupOpensCommandLineFilesThenAsksAboutThePreviousOnes) {
  const std::string a = File("a.mvl", "А");
  const std::string b = File("b.mvl", "Б");
  const std::string c = File("c.mvl", "В");
  m_shell.Queue().Push(a, kFromCommandLine);
  // a and c also appear in the previous-session list {b, a, c}. The open ones are skipped, leaving
  // 1 previous dataset, b, and only a counts as a command-line file: hence "(1)" twice in the
  // question.
  m_shell.Queue().Push(c, kFromInstance);  // handed over during the start: opened, not counted
  m_fake.messages.answers = {true};
  m_shell.OpenStartupDatasets({b, a, c}, false, "Morvalen");
  // Queued files open first, a then c, and the yes answer adds b.
  EXPECT_EQ(Processes(), (std::vector<std::string>{"А", "В", "Б"}));
  ASSERT_EQ(m_fake.messages.shown.size(), 1u);
  EXPECT_EQ(m_fake.messages.shown[0].text,
            "При запуске приложения по запросу были открыты наборы данных (1).\r\nНужно ли также открыть наборы "
            "данных (1), которые были в предыдущем сеансе работы?");
  // The start-up log gives the final counts.
  EXPECT_EQ(Count("Activation OK: Datasets - 3 (SPC-3, MSA-0)"), 1);
  EXPECT_EQ(m_view.statuses.back(), "  Система Morvalen успешно загружена");
  EXPECT_EQ(Count("-Open.5: File"), 1);
  EXPECT_EQ(Count("-Open.4: File"), 1);

  // Without command-line files the previous ones open without a question; with "Y" not at all.
  Shell quiet;
  m_fake.messages.shown.clear();
  quiet.OpenStartupDatasets({b}, false, "Morvalen");
  EXPECT_EQ(quiet.Datasets().Count(), 1);
  Shell none;
  // True suppresses the previous datasets, so none open and no question is shown.
  none.OpenStartupDatasets({b}, true, "Morvalen");
  EXPECT_EQ(none.Datasets().Count(), 0);
  EXPECT_TRUE(m_fake.messages.shown.empty());
}

TEST_F(ShellTest, EndOfRunKeepsTheOpenFilesForTheNextRun) {
  const std::string a = File("a.mvl");
  const std::string b = File("b.mvl");
  ASSERT_EQ(Open(a), 0);
  ASSERT_EQ(Open(b), 1);
  m_fake.messages.answers = {true};
  ASSERT_TRUE(m_shell.NewDataset(DatasetKind::Spc));  // no file: not kept
  Change(0);
  // "Продолжить работу": the run goes on with everything open.
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::Continue)};
  EXPECT_EQ(m_shell.EndRun(false), std::nullopt);
  EXPECT_EQ(List().Count(), 3);
  // Saved automatically, without a question; only the dataset without a file is asked about.
  m_fake.prompts.questions.clear();
  m_fake.prompts.choices = {static_cast<int>(CloseChoice::DontSave)};
  // EndRun(true) saves the changed datasets that have files without asking, returns their paths in
  // list order and closes everything.
  const auto files = m_shell.EndRun(true);
  ASSERT_TRUE(files);
  EXPECT_EQ(*files, (std::vector<std::string>{a, b}));
  EXPECT_EQ(ReadSpcFile(a).dataset->comment, "изменено");
  EXPECT_EQ(List().Count(), 0);
  ASSERT_EQ(m_fake.prompts.questions.size(), 1u);
  EXPECT_EQ(m_fake.prompts.questions[0].text, "Вы хотите сохранить файл\r\nНовый SPC 1");
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// first plays the first instance and m_shell an additional one; otherInstance makes
// AskFirstSession send its request.
TEST_F(ShellTest, AnAdditionalSessionKeepsOnlyTheSessionInformationTheFirstOneAnswers) {
  Shell first;
  first.sessionNumber = 5;
  first.sessionInfo.dataFolder = "/данные/первый";
  m_fake.instances.otherInstance = true;
  // The first instance answers the request the way its shell does.
  m_shell.sessionNumber = 6;
  // With no answer scripted, nothing is kept.
  ASSERT_FALSE(m_shell.AskFirstSession());  // no answer at all
  ASSERT_EQ(m_fake.instances.sent.size(), 1u);
  const std::vector<std::uint8_t> request = m_fake.instances.sent[0];
  const auto decoded = DecodeInstanceMessage(std::string_view(reinterpret_cast<const char*>(request.data()), request.size()));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->code, InstanceCode::AskSession);
  EXPECT_EQ(decoded->session, 6);

  // The genuine answer is produced by first's own handler.
  const std::optional<std::string> answer = first.HandleInstanceMessage(request);
  ASSERT_TRUE(answer);
  const std::string openFile = EncodeInstanceMessage(OpenFileMessage(m_dir.Path("x.mvl")));
  const struct {
    const char* what;
    std::string answer;
    bool kept;
  } kCases[] = {
      {"another request instead of an answer", openFile, false},
      {"cut short", answer->substr(0, 200), false},
      {"session information", *answer, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case replaces the scripted answer. Only genuine session information sets PeerInfo, and
    // an open-file request arriving here is not queued.
    m_fake.instances.answer = std::vector<std::uint8_t>(c.answer.begin(), c.answer.end());
    EXPECT_EQ(m_shell.AskFirstSession(), c.kept);
    EXPECT_EQ(m_shell.PeerInfo().has_value(), c.kept);
    EXPECT_TRUE(m_shell.Queue().Empty());
  }
  // The kept information is the first session's data folder.
  EXPECT_EQ(m_shell.PeerInfo()->dataFolder, "/данные/первый");
}

}  // namespace
}  // namespace mv
