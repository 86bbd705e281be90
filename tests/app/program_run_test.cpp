/*
 * Runs the program's whole start and end against a fake platform and a temporary folder, then
 * checks what each run left on disk, in the logs and in the shown messages. Each test creates the
 * fake first, calls Start with options built by In, changes some of the stores ProgramRun exposes,
 * and calls Finish, after which configuration, logs, session file and stores are read back.
 * Several tests make a second ProgramRun in the same folder to see that what one run saved is what
 * the next one reads.
 */
#include "app/program_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <filesystem>

#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Reads the whole file, so log lines can be matched together with their CRLF endings.
std::string Text(const std::string& path) { return test::ReadFileBytes(path); }

// Options pointing at one folder; readConfiguration false makes Start skip the stored
// configuration.
ProgramRun::Options In(const std::string& folder, bool readConfiguration = true) {
  ProgramRun::Options options;
  options.appFolder = folder;
  options.readConfiguration = readConfiguration;
  return options;
}

// Restarting the search one character on lets overlapping matches count too; a text without a
// match gives 0.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ProgramRun, TwoRunsLeaveBothInTheLogsAndTheSessionFile) {
  test::FakePlatform fake;
  test::TempFolder dir;
  std::vector<std::string> notices;
  // Two full runs in the same folder, each with its own ProgramRun; the start notice is taken
  // after the window is shown.
  for (int run = 1; run <= 2; ++run) {
    ProgramRun program;
    program.Start(In(dir.path()));
    program.WindowShown(42, false);
    notices.push_back(program.Config().startNotice);
    program.Finish();
  }
  const std::string log = dir.path() + "/Log/";
  const std::string main = Text(log + "mvl.log");
  // The main log keeps both runs' end lines, while the session log holds only the last run and the
  // previous-run log only the one before it.
  EXPECT_EQ(Count(main, "- End: time="), 2) << main;
  EXPECT_EQ(Count(Text(log + "mvl_sess.log"), "- End: time="), 1);
  EXPECT_EQ(Count(Text(log + "mvl_prev.log"), "- End: time="), 1);
  std::error_code ec;
  EXPECT_EQ(fs::file_size(log + "mvl.ses", ec), 544u + 2 * 800u);
  // Only the first start has something to say: there was no configuration yet. It says so once
  // the program's window is up (the notice is kept for it), never during the start.
  EXPECT_TRUE(fake.messages.shown.empty());
  ASSERT_EQ(notices.size(), 2u);
  // The first notice begins with the missing-configuration text and its path; rfind from position
  // 0 tests for that prefix.
  EXPECT_EQ(notices[0].rfind("Не найден файл конфигурации системы Morvalen " + dir.Path("mvl.cfg"), 0), 0u);
  EXPECT_EQ(notices[1], "");
  // The configuration counts the runs, and the one read at the second start is kept as backup.
  const std::string cfg = test::ReadFileBytes(dir.Path("mvl.cfg"));
  ASSERT_GT(cfg.size(), 172u);
  EXPECT_EQ(static_cast<unsigned char>(cfg[168]), 2);
  EXPECT_TRUE(fs::exists(dir.Path("mvl_prev.cfg")));
  EXPECT_NE(main.find("Save CFG ("), std::string::npos);
  EXPECT_NE(main.find(" bt) w/back"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.Path("gages.ggs")));  // nothing to save: no gauges were made
}

TEST(ProgramRun, ADamagedGaugeFileIsReportedAndKept) {
  test::FakePlatform fake;
  test::TempFolder dir;
  // A gauge file whose version field is 2, which the load refuses, as the log line checked below
  // shows.
  const std::string damaged = test::ByteBuilder().Raw("<LST-GAG").U8(2).I16(0).Raw("LST>").bytes();
  test::WriteFileBytes(dir.Path("gages.ggs"), damaged);
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    // The failed load leaves an empty store, and after Finish the file still holds the same bytes.
    EXPECT_TRUE(program.Gages().IsEmpty());
    program.Finish();
  }
  EXPECT_EQ(test::ReadFileBytes(dir.Path("gages.ggs")), damaged);
  EXPECT_NE(Text(dir.path() + "/Log/mvl.log").find("Gages load error: Неверная версия формата списка (2 вместо 1)"),
            std::string::npos);

  // Gauges added during a run are there at the next start.
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    // Items count from 1, and SetModified marks the store so the new gauge is there at the next
    // start.
    ASSERT_TRUE(program.Gages().AddNew());
    program.Gages().Item(1)->name = "Микрометр";
    program.Gages().SetModified(true);
    program.Finish();
  }
  ProgramRun next;
  next.Start(In(dir.path()));
  ASSERT_EQ(next.Gages().Count(), 1);
  EXPECT_EQ(next.Gages().Item(1)->name, "Микрометр");
  // Seven sounds and one profile are expected in this folder.
  EXPECT_EQ(next.Sounds().Count(), 7);
  EXPECT_EQ(next.Profiles().Count(), 1);
  next.Finish();
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(ProgramRun, StartingWithoutTheConfigurationKeepsTheOldOneAsBackup) {
  test::FakePlatform fake;
  test::TempFolder dir;
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    // The first run changes levelUnit from its default, and Finish saves it.
    program.Config().levelUnit = 2;
    program.Finish();
  }
  const std::string before = test::ReadFileBytes(dir.Path("mvl.cfg"));
  fake.messages.shown.clear();
  ProgramRun program;
  // The second run skips reading the configuration: levelUnit is back at 0 and no message is
  // shown, yet afterwards mvl_prev.cfg holds the first run's file byte for byte.
  program.Start(In(dir.path(), false));
  EXPECT_EQ(program.Config().levelUnit, 0);
  EXPECT_TRUE(fake.messages.shown.empty());
  program.Finish();
  EXPECT_EQ(test::ReadFileBytes(dir.Path("mvl_prev.cfg")), before);
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(ProgramRun, StartUpStepsTellTheirStatusAndCheckTheFolders) {
  test::FakePlatform fake;
  test::TempFolder dir;
  // The temporary folder's place is taken by a file: it cannot be made.
  test::WriteFileBytes(dir.Path("Tmp"), "x");
  std::vector<std::string> statuses;
  ProgramRun::Options options = In(dir.path());
  // The status callback collects each start-up step's text in order, and the window handle goes
  // into the log's start line.
  options.status = [&statuses](const std::string& text) { statuses.push_back(text); };
  options.windowHandle = 4242;
  ProgramRun program;
  program.Start(options);
  // Five steps are reported in this order when file types are not registered.
  EXPECT_EQ(statuses, (std::vector<std::string>{"Инициализация log-файлов", "Проверка системы",
                                                "Загрузка конфигурации системы", "Работа с файлом сеансов",
                                                "Проверка целостности системы"}));
  const std::string tmp = program.Config().Folder(ConfigFile::kTempFolder);
  bool told = false;
  // The temp-folder warning is matched by prefix, since it ends with the folder path.
  for (const auto& shown : fake.messages.shown) {
    told |= shown.text.starts_with("Из-за отсутствия доступа к папке для временных файлов многие функции будут "
                                   "недоступны.\r\nПроверьте в настройках приложения, правильно ли выбрана эта папка "
                                   "(сейчас установлено \"");
  }
  EXPECT_TRUE(told);
  program.Finish();
  const std::string log = Text(dir.path() + "/Log/mvl.log");
  // The log names the failed temp folder, the window handle, and the data, temp and reports
  // folders.
  EXPECT_NE(log.find("Temp folder creation fault in \"" + tmp + "\""), std::string::npos) << log;
  EXPECT_NE(log.find("), win=4242"), std::string::npos);  // the start line names the window
  EXPECT_NE(log.find("Data folder: "), std::string::npos);
  EXPECT_NE(log.find("; Temp: " + tmp + "; Reports: "), std::string::npos);
}

TEST(ProgramRun, TheFilesOpenAtTheEndAreOfferedAtTheNextStart) {
  test::FakePlatform fake;
  test::TempFolder dir;
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    // A first run has no files to offer.
    EXPECT_TRUE(program.PreviousFiles().empty());
    // The files open when Finish runs are the ones offered at the next start.
    program.SetOpenFiles({"/данные/a.mvl", "/данные/b.mvl"});
    program.Finish();
  }
  ProgramRun next;
  next.Start(In(dir.path()));
  EXPECT_EQ(next.PreviousFiles(), (std::vector<std::string>{"/данные/a.mvl", "/данные/b.mvl"}));
  // Turning loadPreviousDatasets off makes PreviousFiles empty, whatever was saved.
  next.Config().loadPreviousDatasets = false;
  EXPECT_TRUE(next.PreviousFiles().empty());
  next.Finish();
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(ProgramRun, ChartAndHistogramOptionsAreKeptBetweenRuns) {
  test::FakePlatform fake;
  test::TempFolder dir;
  // Each owned area's size must equal the record size of the type kept in it.
  EXPECT_EQ(ConfigFile::AreaSize(OwnedArea::kChartOptions), kChartOptionsSize);
  EXPECT_EQ(ConfigFile::AreaSize(OwnedArea::kHistogramOptions), HistogramOptions::kRecordSize);
  EXPECT_EQ(ConfigFile::AreaSize(OwnedArea::kPrintOptions), PrintOptions::kRecordSize);
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    EXPECT_EQ(program.ChartOptions().span, 2);  // the defaults at a first start
    EXPECT_FALSE(program.HistogramSettings().bars3d);
    // Chart, histogram and print changes made during the run are saved by Finish and read back by
    // the next Start.
    program.ChartOptions().span = 7;
    program.HistogramSettings().bars3d = true;
    program.ChartOptions().printHeader = "Участок 3";
    program.PrintSettings().copies = 3;
    program.Finish();
  }
  ProgramRun next;
  next.Start(In(dir.path()));
  EXPECT_EQ(next.ChartOptions().span, 7);
  EXPECT_TRUE(next.HistogramSettings().bars3d);
  EXPECT_EQ(next.ChartOptions().printHeader, "Участок 3");
  EXPECT_EQ(next.PrintSettings().copies, 3);
  next.Finish();
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(ProgramRun, TheCommandLineAndTheSwitchesAreRecordedInTheLogAndTheSessionFile) {
  test::FakePlatform fake;
  test::TempFolder dir;
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    program.Finish();
  }
  // The configuration was written by another build: this run is the first of this build.
  std::string cfg = test::ReadFileBytes(dir.Path("mvl.cfg"));
  ASSERT_GT(cfg.size(), 160u);
  // One below the current build, so the next start counts as the first after an update and marks
  // its session record with kNewBuild.
  cfg[5 + 153] = static_cast<char>(ConfigFile::kBuildNumber - 1);  // the installation record's build
  test::WriteFileBytes(dir.Path("mvl.cfg"), cfg);

  ProgramRun::Options options = In(dir.path());
  // The switches and a quoted path with a space are passed both as the raw parameter text and as
  // the matching option flags.
  options.parameters = "-m -d -rd -u \"/данные/вал 12.mvl\"";
  options.multiLaunch = options.debugMode = options.registryDisabled = options.justUpdated = true;
  options.instanceChannel = false;  // no private runtime folder
  {
    ProgramRun program;
    program.Start(options);
    program.Finish();
  }
  const std::string log = Text(dir.path() + "/Log/mvl_sess.log");
  // The session log keeps the full parameter line, while the session record keeps only its first
  // 30 characters.
  EXPECT_NE(log.find("Prm: -m -d -rd -u \"/данные/вал 12.mvl\"\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("- Start Morvalen " MV_VERSION " after update ("), std::string::npos) << log;
  // Only the run without the channel says so.
  EXPECT_EQ(Count(Text(dir.path() + "/Log/mvl.log"),
                  "No private runtime folder: running without the channel between instances\r\n"),
            1);

  TSessFile file;
  file.fileName = dir.path() + "/Log/mvl.ses";
  ASSERT_TRUE(ReadSessions(file, 1, 0));
  // One record per run, in run order.
  ASSERT_EQ(file.sessions.size(), 2u);
  const struct {
    const char* parameters;
    const char* flags;
    std::uint32_t sessionFlags;
  } kExpected[] = {
      {"", "CFG_Saved", 0},
      {"-m -d -rd -u \"/данные/вал 12.m",  // the first 30 characters
       "MultiLaunchAllow, RegistryDisabled, DebugMode, JustUpdated, UpdatedEXE, CFG_Loaded, CFG_Saved",
       ses::rec::kNewBuild | ses::rec::kConfigRead},
  };
  // Run flags are turned into names through RunState: the first run only saved the configuration,
  // and the second also read it and carries each switch.
  for (std::size_t i = 0; i < file.sessions.size(); ++i) {
    SCOPED_TRACE(i);
    const SessionRecord& record = file.sessions[i].record;
    EXPECT_EQ(record.parameters, kExpected[i].parameters);
    RunState flags;
    flags.flags = record.runFlags;
    EXPECT_EQ(flags.FlagNames(), kExpected[i].flags);
    EXPECT_EQ(record.sessionFlags, kExpected[i].sessionFlags);
  }
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(ProgramRun, WriteProtectedFoldersAreToldInTermsOfFileAccessRights) {
  test::FakePlatform fake;
  test::TempFolder dir;
  // A folder that stands where the write probe goes: no file can be made there, whoever runs.
  for (const char* probe : {".morvalen-write-test", "Tmp/.morvalen-write-test"}) {
    fs::create_directories(dir.Path(probe));
    test::WriteFileBytes(dir.Path(std::string(probe) + "/keep"), "x");
  }
  std::vector<std::string> statuses;
  ProgramRun::Options options = In(dir.path());
  // registerFileTypes adds a file-type registration step, third in the status list after the
  // system check.
  options.registerFileTypes = true;
  options.dataHome = dir.Path("share");
  options.programPath = "/opt/morvalen/morvalen";
  options.status = [&statuses](const std::string& text) { statuses.push_back(text); };
  ProgramRun program;
  program.Start(options);
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses[1], "Проверка системы");
  EXPECT_EQ(statuses[2], "Проверка регистрации типов файлов");
  // Both warnings must be among the shown messages: one for the temporary folder and one for the
  // application folder itself.
  const std::vector<std::string> texts = fake.messages.Texts();
  const std::string tmp = program.Config().Folder(ConfigFile::kTempFolder);
  for (const std::string& expected :
       {"Morvalen не может делать запись в папку временных файлов \"" + tmp +
            "\"\r\n\r\nВозможно, в правах доступа файловой системы запрещена запись по данному пути.\r\n"
            "Это препятствует работе многих функций приложения!",
        "Невозможно сохранение файла в системной папке приложения Morvalen\r\n\"" + dir.path() +
            "\"\r\n\r\nВероятно, эта папка защищена от записи правами доступа файловой системы. Снимите эту защиту "
            "прямо сейчас и перезапустите приложение!"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  }
  program.Finish();
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(ProgramRun, TheDatasetHistoryIsKeptBetweenRunsAndTidiedInEveryFifthRun) {
  test::FakePlatform fake;
  test::TempFolder dir;
  // Builds an SPC-file entry with the given id and name in a folder that does not exist.
  const auto entry = [](std::int32_t id, const char* name) {
    DatasetHistoryEntry e;
    e.type = DatasetKind::Spc;
    e.storage = DatasetStorage::SpcFile;
    e.id = id;
    e.name = name;
    e.folder = "/нет/";
    return e;
  };
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    EXPECT_TRUE(program.History().Empty());
    EXPECT_FALSE(program.History().showOpen);
    TDatasetSPC ds;
    ds.fileName = "/данные/a.mvl";
    // Opening a dataset adds a history entry; the window size and the column width set next are
    // kept with the history.
    program.History().AddOnOpen(ds, 45352.5, 1, 133);
    program.History().showOpen = true;
    program.History().windowArea.width = 800;
    program.History().windowArea.height = 400;
    program.History().windowArea.columns[2] = 150;
    program.Finish();
  }
  {
    ProgramRun next;
    next.Start(In(dir.path()));
    ASSERT_EQ(next.History().Count(), 1);
    EXPECT_EQ(next.History().At(0)->Location(), "/данные/a.mvl");
    EXPECT_EQ(next.History().At(0)->key, 0);  // keys live only as long as the run
    EXPECT_TRUE(next.History().showOpen);
    EXPECT_EQ(next.History().windowArea.width, 800);
    EXPECT_EQ(next.History().windowArea.columns[2], 150);
    // Three entries are assigned, the first and third identical.
    next.History().Assign({entry(1, "a.mvl"), entry(2, "b.mvl"), entry(1, "a.mvl")});
    next.Finish();
  }
  // Runs 3 and 4 keep all three entries, and in run 5 the count falls to two; the run number goes
  // into any failure message.
  for (const int expected : {3, 3, 2}) {  // runs 3, 4 and 5
    ProgramRun run;
    run.Start(In(dir.path()));
    EXPECT_EQ(run.History().Count(), expected) << run.Log().run.runNumber;
    run.Finish();
  }
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// Each run, additional instances too, reports into a session folder of its own inside the
// temporary folder, named after its start; a second run of the same second gets "_2"; the end
// of the run removes the folder with the reports in it.
TEST(ProgramRun, EveryRunHasASessionReportFolderOfItsOwnUntilItEnds) {
  test::FakePlatform fake;
  // A frozen clock puts both starts in the same second, which forces the "_2" suffix on the second
  // folder.
  fake.clock.Freeze(test::At(2024, 3, 1, 12, 5, 9));
  test::TempFolder dir;
  ProgramRun first;
  first.Start(In(dir.path()));
  ProgramRun::Options additional = In(dir.path());
  additional.additionalInstance = true;
  ProgramRun second;
  second.Start(additional);
  const std::string tmp = first.Config().Folder(ConfigFile::kTempFolder);
  EXPECT_EQ(first.Reports().Path(), (fs::path(tmp) / "20240301_120509").string());
  EXPECT_EQ(second.Reports().Path(), (fs::path(tmp) / "20240301_120509_2").string());
  // A report folder is made and a file put in it; Finish still removes the additional instance's
  // session folder.
  const std::optional<std::string> report = second.Reports().MakeReportFolder();
  ASSERT_TRUE(report);
  test::WriteFileBytes(*report + "/rep.htm", "x");
  second.Finish();
  EXPECT_FALSE(fs::exists(tmp + "/20240301_120509_2"));
  // Ending the additional instance leaves the first run's folder in place.
  EXPECT_TRUE(fs::is_directory(first.Reports().Path()));
  first.Finish();
  EXPECT_FALSE(fs::exists(tmp + "/20240301_120509"));
  // After Finish the first run's path is cleared.
  EXPECT_TRUE(first.Reports().Path().empty());
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

// The EWMA and CUSUM options travel in an area of their own: the chart options' record is the
// same bytes whatever they are.
TEST(ProgramRun, TimeWeightedOptionsAreKeptBesideTheChartOptions) {
  test::FakePlatform fake;
  test::TempFolder dir;
  EXPECT_EQ(ConfigFile::AreaSize(OwnedArea::kTimeWeightedChartOptions), TimeWeightedOptions::kRecordSize);
  std::string chartRecord;
  {
    ProgramRun program;
    program.Start(In(dir.path()));
    // A first start gives the default settings.
    EXPECT_EQ(program.TimeWeightedSettings(), TimeWeightedOptions{});
    program.TimeWeightedSettings().ewma.lambda = 0.1;
    // The EWMA, CUSUM and target changes are kept in their own area.
    program.TimeWeightedSettings().cusum = {0.25, 8, true};
    program.TimeWeightedSettings().target = 12.5;
    chartRecord = EncodeChartOptions(program.ChartOptions());
    program.Finish();
  }
  ProgramRun next;
  next.Start(In(dir.path()));
  EXPECT_EQ(next.TimeWeightedSettings().ewma.lambda, 0.1);
  EXPECT_EQ(next.TimeWeightedSettings().cusum, (CusumSettings{0.25, 8, true}));
  EXPECT_EQ(next.TimeWeightedSettings().target, 12.5);
  // The chart options encode to the same bytes in both runs and match the default image, so the
  // time-weighted values never reach that record.
  EXPECT_EQ(EncodeChartOptions(next.ChartOptions()), chartRecord);
  EXPECT_EQ(chartRecord, DefaultChartOptionsImage());
  next.Finish();
}

}  // namespace
}  // namespace mv
