/*
 * Tests the binary configuration file read and written by ConfigFile. The tests cover its layout
 * at fixed offsets and the round trip of settings, history lists and owners' areas. They also
 * cover how older versions, damaged sections and changed counts or sizes are read, the fallback to
 * a backup copy, folder expansion and applying the system setup. Each test builds a ConfigSetup,
 * whose fake platform captures the log and the shown messages, and whose temporary folder serves
 * as the program folder. The offsets below are positions in a default encoding, and tests shift
 * them by whatever they add.
 */
#include "app/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/byte_order.h"
#include "core/date_time.h"
#include "core/numbers.h"
#include "core/options.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// A configuration with its own lists and program folder.
struct ConfigSetup {
  test::FakePlatform fake;
  test::TempFolder dir;
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  // Declared after the folder and both lists, because members are built in declaration order and
  // the ConfigFile is given all three.
  ConfigFile config{dir.path(), sounds, profiles};
  std::string path = dir.Path("mvl.cfg");

  // Tests change the global Options(), notably keepPreviousDataFile, so the destructor restores
  // CoreOptions() and the next test starts from the defaults.
  ~ConfigSetup() { Options() = CoreOptions(); }
  void AddStandardLists() {
    AddStandardEventDefaults(sounds);
    // Later tests expect these lists to come back as 7 sounds and 1 profile.
    EXPECT_TRUE(profiles.AddDefaultProfile());
  }
};

std::string Logged(const test::FakePlatform& fake) {
  std::string all;
  // Every line ends in a newline, so a search can pin down the end of a log line, as with "
  // bt)\n".
  for (const auto& line : fake.log.lines) all += line + "\n";
  return all;
}

// Offsets of the documented layout, counted by hand for a file with no previous-run datasets,
// empty history lists and no dataset-history records.
constexpr std::size_t kBlockAAt = 6111;
// Block B follows block A's 570 bytes, and the previous-run datasets follow block B's 1055. With
// no datasets stored, the history lists start at that same place.
constexpr std::size_t kBlockBAt = kBlockAAt + 570;
constexpr std::size_t kPreviousAt = kBlockBAt + 1055;
constexpr std::size_t kHistoryListsAt = kPreviousAt;
// Each of the 28 empty lists is only its 2-byte length. The obsolete block comes next, empty by
// default with its size at 5800, followed by the 426-byte session block 1.
constexpr std::size_t kObsoleteAt = kHistoryListsAt + 28 * 2;
constexpr std::size_t kSession2At = kObsoleteAt + 426;
// Session block 2 takes 1136 bytes; with no dataset-history records, the folder texts start right
// after it.
constexpr std::size_t kRecordsAt = kSession2At + 1136;
constexpr std::size_t kFoldersAt = kRecordsAt;
constexpr std::size_t kEndMarker = 25;  // "<END dd.MM.yyyy hh:nn:ss>"

TEST(ConfigFile, DefaultFileLayout) {
  ConfigSetup s;
  s.fake.clock.Freeze(test::At(2024, 3, 5, 14, 7, 9));
  s.config.MutableArea(OwnedArea::kMsaChartOptions)[0] = 'A';
  // Marking the first byte of the MSA chart options shows where block A begins in the output.
  const std::string bytes = s.config.Encode(Now());
  EXPECT_EQ(bytes.substr(0, 4), "CFG ");
  EXPECT_EQ(GetU8(bytes, 4), 15);
  EXPECT_EQ(bytes.substr(5, 4), "RWB ");
  EXPECT_EQ(GetU8(bytes, 9), 1);
  // Header fields: the sizes of blocks A and B, session blocks 1 and 2, and blocks C and D (at
  // 5698, 5700, 5802, 5807, 6085 and 6087). Also the list count 28 at 5403, the folder count 4 at
  // 5834, and the value at 5 + 153 that another test alters to stand for another build.
  const struct {
    std::size_t offset;
    unsigned value;
    int size;
  } kFields[] = {{5698, 570, 2}, {5700, 1055, 2}, {5802, 426, 2}, {5807, 1136, 2}, {6085, 2699, 2},  {6087, 169, 2},
                 {6100, 450, 2}, {5403, 28, 1},   {5834, 4, 1},   {5809, 1, 1},    {5 + 153, 133, 2}};
  for (const auto& f : kFields) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(f.size == 2 ? GetU16(bytes, f.offset) : GetU8(bytes, f.offset), f.value);
  }
  EXPECT_EQ(bytes[kBlockAAt], 'A');
  // The folder section opens with the first folder's 2-byte length, which is the length of the
  // default samples folder text.
  EXPECT_EQ(GetU16(bytes, kFoldersAt), std::string("$AppFolder\\Samples").size());
  // The file ends with a 25-character marker holding the frozen clock's time as day.month.year and
  // hours:minutes:seconds.
  EXPECT_EQ(bytes.substr(bytes.size() - kEndMarker), "<END 05.03.2024 14:07:09>");
}

TEST(ConfigFile, SavedSettingsComeBackAndTheRunCounterGoesOn) {
  ConfigSetup s;
  s.AddStandardLists();
  s.config.runCounter = 17;
  // keepPreviousDataFile lives in the global options but is stored in the file. It is set before
  // saving and cleared before loading, so its value after the load must come from the file.
  Options().keepPreviousDataFile = true;
  s.config.levelUnit = 2;
  s.config.showWelcome = false;
  s.config.systemFont.size = 11;
  s.config.graphicsFont.name = "DejaVu Sans";
  s.config.folders[1] = "/srv/отчёты";
  s.config.sampleWindowHeight = 512;
  s.config.historyLists[3] = {"a", "", "ёж"};
  s.config.previousDatasets.push_back({1, 123, 0, 1, "/data/вал.mvl"});
  // A dataset-history record is 1012 bytes long, as the other tests here also assume.
  s.config.historyRecords.push_back(std::string(1012, 'h'));
  s.config.MutableArea(OwnedArea::kChartOptions)[81] = 7;
  s.config.MutableArea(OwnedArea::kUsageStatistics)[2698] = 9;
  ASSERT_TRUE(s.config.Save(s.path, false));
  // The logged size must equal the size of the file on disk.
  EXPECT_NE(Logged(s.fake).find("Save CFG (" + std::to_string(fs::file_size(s.path)) + " bt)\n"), std::string::npos);

  Options().keepPreviousDataFile = false;
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  ConfigFile back(s.dir.path(), sounds, profiles);
  ASSERT_TRUE(back.Load(s.path));
  // Load gives back the stored 17, so one more run makes 18.
  EXPECT_EQ(back.runCounter + 1, 18);
  EXPECT_TRUE(Options().keepPreviousDataFile);
  EXPECT_EQ(back.Setup(), s.config.Setup());
  ASSERT_EQ(back.previousDatasets.size(), 1u);
  EXPECT_EQ(back.previousDatasets[0].path, "/data/вал.mvl");
  EXPECT_EQ(back.historyLists[3], s.config.historyLists[3]);
  // The standard lists are read into the fresh sets handed to this reader.
  EXPECT_EQ(sounds.Count(), 7);
  EXPECT_EQ(profiles.Count(), 1);
  // Everything else, owners' areas included, comes back byte for byte.
  EXPECT_EQ(back.Encode(0), s.config.Encode(0));

  // A save after a successful load keeps the previous file.
  ASSERT_TRUE(back.Save(s.path, true));
  // Saving with true keeps the file already there as mvl_prev.cfg and logs " w/back".
  EXPECT_TRUE(fs::exists(s.dir.Path("mvl_prev.cfg")));
  EXPECT_NE(Logged(s.fake).find(" bt) w/back\n"), std::string::npos);
}

TEST(ConfigFile, TheStudyEditorListsAreKeptAndAVersion14FileReadsAsWritten) {
  ConfigSetup s;
  s.config.historyLists[24] = {"мм"};
  s.config.historyLists[25] = {"Сходимость", "GRR"};
  s.config.historyLists[26] = {"20 °C"};
  s.config.historyLists[27] = {"деталь с забоиной"};
  s.config.folders[0] = "/data";
  const std::string bytes = s.config.Encode(0);
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  ConfigFile back(s.dir.path(), sounds, profiles);
  ASSERT_EQ(back.Decode(bytes).kind, ConfigFile::Problem::kNone);
  EXPECT_EQ(back.historyLists, s.config.historyLists);

  // A file of version 14 has 25 lists: the three new ones stay empty and everything after the
  // lists is found where that version wrote it.
  std::string old = bytes;
  // Each history list is a 2-byte length followed by that many bytes. The first loop steps over
  // lists 0..24, the second over the three after them, and those three are cut out.
  std::size_t at = kHistoryListsAt;
  for (int i = 0; i < 25; ++i) at += 2 + GetU16(old, at);
  std::size_t end = at;
  for (int i = 0; i < 3; ++i) end += 2 + GetU16(old, end);
  old.erase(at, end - at);
  PutU8(old, 4, 14);
  // Byte 4 holds the version and byte 5403 the list count; both are set to what version 14 wrote.
  PutU8(old, 5403, 25);
  ASSERT_EQ(back.Decode(old).kind, ConfigFile::Problem::kNone);
  EXPECT_EQ(back.historyLists[24], (std::vector<std::string>{"мм"}));
  for (std::size_t i = 25; i < 28; ++i) EXPECT_TRUE(back.historyLists[i].empty()) << i;
  EXPECT_EQ(back.folders[0], "/data");

  // Version 14 keeps its 25 lists even where a file claims more.
  std::string claims = bytes;
  // Here all 28 lists remain in the bytes and the count still says 28, yet only 25 are kept. List
  // 25 comes back empty, and the folders are still found past the extra lists.
  PutU8(claims, 4, 14);
  ASSERT_EQ(back.Decode(claims).kind, ConfigFile::Problem::kNone);
  EXPECT_EQ(back.historyLists[24], (std::vector<std::string>{"мм"}));
  EXPECT_TRUE(back.historyLists[25].empty());
  EXPECT_EQ(back.folders[0], "/data");

  std::string future = bytes;
  // Any version above 15 is refused with kVersion.
  PutU8(future, 4, 16);
  EXPECT_EQ(back.Decode(future).kind, ConfigFile::Problem::kVersion);
}

TEST(ConfigFile, OwnersDefaultsApplyToAreasNotTaken) {
  ConfigSetup s;
  s.config.SetAreaDefaults(OwnedArea::kChartOptions, "chart");
  s.config.SetAreaDefaults(OwnedArea::kMsaChartOptions, "msa");
  // Defaults() copies each owner's default bytes into its area and pads with zeros up to AreaSize,
  // as the 6-byte comparison with a trailing zero shows.
  s.config.Defaults();
  EXPECT_EQ(s.config.Area(OwnedArea::kChartOptions).substr(0, 6), std::string_view("chart\0", 6));
  EXPECT_EQ(s.config.Area(OwnedArea::kChartOptions).size(), ConfigFile::AreaSize(OwnedArea::kChartOptions));

  s.config.MutableArea(OwnedArea::kChartOptions)[0] = 'X';
  s.config.MutableArea(OwnedArea::kHistogramOptions)[0] = 'H';
  s.config.MutableArea(OwnedArea::kTextImportOptions)[0] = 'T';
  s.config.MutableArea(OwnedArea::kMsaChartOptions)[0] = 'M';
  const std::string good = s.config.Encode(0);

  // Chart and histogram options of another build are not taken; other areas are.
  std::string otherBuild = good;
  // The value at 5 + 153 no longer matches the 133 this build writes. Chart options fall back to
  // their owner's default ('c'), and histogram options, which have no defaults here, fall back to
  // zeros. Text import options keep the stored 'T'.
  PutU16(otherBuild, 5 + 153, 132);
  ASSERT_EQ(s.config.Decode(otherBuild).kind, ConfigFile::Problem::kNone);
  EXPECT_EQ(s.config.Area(OwnedArea::kChartOptions)[0], 'c');
  EXPECT_EQ(s.config.Area(OwnedArea::kHistogramOptions)[0], '\0');
  EXPECT_EQ(s.config.Area(OwnedArea::kTextImportOptions)[0], 'T');

  // Block A stored with another size is skipped and keeps its owner's defaults; what follows
  // it is still read where it is.
  s.config.MutableArea(OwnedArea::kChartOptions)[0] = 'X';
  s.config.MutableArea(OwnedArea::kUpdateSettings)[0] = 'U';
  const std::string withB = s.config.Encode(0);
  for (const std::uint16_t size : {600, 569}) {
    SCOPED_TRACE(size);
    std::string blockA = withB;
    PutU16(blockA, 5698, size);
    // The size field claims 600 or 569 bytes, and the block is made exactly that long, either by
    // adding bytes after it or by cutting its first byte. Reading must step over precisely the
    // claimed size.
    if (size > 570) blockA.insert(kBlockBAt, std::string(size - 570, 'x'));
    else blockA.erase(kBlockAAt, 570 - size);
    ASSERT_EQ(s.config.Decode(blockA).kind, ConfigFile::Problem::kNone);
    // Block A is not taken, so the MSA chart options stored in it come back as the owner's default
    // 'm' rather than the stored 'M'. The update settings and chart options, kept outside block A,
    // are still read.
    EXPECT_EQ(s.config.Area(OwnedArea::kMsaChartOptions)[0], 'm');
    EXPECT_EQ(s.config.Area(OwnedArea::kUpdateSettings)[0], 'U');
    EXPECT_EQ(s.config.Area(OwnedArea::kChartOptions)[0], 'X');
  }
}

TEST(ConfigFile, AFileThatCannotBeReadLeavesTheDefaults) {
  ConfigSetup s;
  s.AddStandardLists();
  const std::string good = s.config.Encode(0);
  // The profiles section is the last one before the end marker, and its length is the 2-byte value
  // at 6098.
  const std::size_t profilesAt = good.size() - kEndMarker - GetU16(good, 6098);
  const std::string defaults = ".\r\nУстанавливаются настройки по умолчанию";
  const std::string name = "конфигурации системы Morvalen " + s.path;
  // Version 13 and a foreign signature are named in the message. A file cut 5 bytes into the
  // profiles also logs error #100, with the offset where reading stopped given in decimal and as 8
  // hex digits.
  const struct {
    const char* what;
    std::string bytes;
    std::string message;
    std::string logged;
  } kCases[] = {
      {"version 13", std::string(good).replace(4, 1, 1, '\x0D'),
       "Неверная версия формата файла " + name + "  (13 вместо ожидаемого 15)" + defaults, ""},
      {"signature", std::string(good).replace(0, 4, "XYZ "), "Неизвестный формат файла " + name + defaults, ""},
      // The sounds are read, then the data ends inside the profiles.
      {"cut short", good.substr(0, profilesAt + 5),
       "Сбой при загрузке файла конфигурации\r\n" + s.path + "\r\n\r\nфайл кончается раньше своего содержимого\r\n\r\n" + defaults,
       "[ERR] CFG load error #100, offs " + std::to_string(profilesAt) + " (" + HexUpper(profilesAt, 8) + "h)\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A fresh fake for each case, so the messages and log lines counted below belong to that case
    // alone.
    test::FakePlatform fake;
    test::WriteFileBytes(s.path, c.bytes);
    // Non-default values set before each load show that a failed load resets them. The level unit
    // returns to 0, keepPreviousDataFile is switched off, and the sounds are emptied, even those
    // read before the failure.
    s.config.levelUnit = 1;
    Options().keepPreviousDataFile = true;
    EXPECT_FALSE(s.config.Load(s.path));
    EXPECT_EQ(s.config.levelUnit, 0);
    EXPECT_FALSE(Options().keepPreviousDataFile);
    EXPECT_TRUE(s.sounds.IsEmpty());
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].kind, platform::MsgKind::Error);
    EXPECT_EQ(fake.messages.shown[0].text, c.message);
    const std::string logged = Logged(fake);
    EXPECT_NE(
        logged.find(c.logged + "[ERR] Failed to load CFG: " + s.path + ", " + std::to_string(c.bytes.size()) + " bt, "),
        std::string::npos)
        << logged;
    // None of these cases makes a backup load attempt.
    EXPECT_EQ(logged.find("Try to load backup"), std::string::npos);
  }
}

TEST(ConfigFile, TheBackupIsTriedOnce) {
  ConfigSetup s;
  const std::string backup = s.dir.Path("mvl_prev.cfg");
  s.config.levelUnit = 2;
  s.config.folders[0] = "/data";
  // The backup holds non-default values and the config is then reset, so reading those values back
  // shows the backup was used.
  ASSERT_TRUE(s.config.Save(backup, false));
  s.config.Defaults();

  // No "mvl.cfg": the backup is copied over it and read.
  EXPECT_TRUE(s.config.Load(s.path));
  EXPECT_EQ(s.config.levelUnit, 2);
  EXPECT_EQ(s.config.folders[0], "/data");
  EXPECT_EQ(test::ReadFileBytes(s.path), test::ReadFileBytes(backup));
  // The first-start notice waits for the program's window; nothing is shown during the load.
  EXPECT_TRUE(s.fake.messages.shown.empty());
  // The missing-file notice is kept in startNotice for later display, instead of being shown
  // during the load.
  EXPECT_EQ(s.config.startNotice,
            "Не найден файл конфигурации системы Morvalen " + s.path +
                " (это обычно бывает при первом запуске приложения).\r\nУстанавливаются настройки по умолчанию");
  EXPECT_NE(Logged(s.fake).find("Try to load backup: " + backup + ", "), std::string::npos);

  // A backup that cannot be read either: the defaults, and no second attempt.
  std::string bytes = test::ReadFileBytes(backup);
  // Setting the version byte to 13 makes the backup unreadable as well.
  bytes[4] = 13;
  test::WriteFileBytes(backup, bytes);
  fs::remove(s.path);
  test::FakePlatform fake;
  EXPECT_FALSE(s.config.Load(s.path));
  EXPECT_EQ(s.config.levelUnit, 0);
  const std::string logged = Logged(fake);
  // The first and the last "Try to load backup" are at the same position, so there was exactly one
  // attempt.
  EXPECT_EQ(logged.find("Try to load backup"), logged.rfind("Try to load backup"));
  EXPECT_NE(logged.find("Try to load backup"), std::string::npos);
  EXPECT_EQ(fake.messages.shown.size(), 1u);  // the backup's version; "not found" waits in startNotice
  EXPECT_FALSE(s.config.startNotice.empty());
}

// Whatever a count or size in the header says, the sections after it are found where they are;
// of the lists only the first N are kept.
TEST(ConfigFile, CountsAndSizesOtherThanWrittenKeepLaterSectionsInPlace) {
  ConfigSetup s;
  s.AddStandardLists();
  s.config.folders = {"/d", "/r", "/t", "/l"};
  s.config.historyLists[0] = {"first"};
  s.config.MutableArea(OwnedArea::kDistributionDownload)[0] = 'D';
  const std::string good = s.config.Encode(0);
  // List 0 now holds "first" (2 + 5 bytes), which moves every later offset by 5.
  const std::size_t obsoleteAt = kObsoleteAt + 5;  // after "first"
  const std::size_t session2At = kSession2At + 5;
  const std::size_t recordsAt = kRecordsAt + 5;
  // The four folder texts have 2 characters each, plus a 2-byte length each.
  const std::size_t afterFolders = recordsAt + 4 * (2 + 2);
  // Block C (2699 bytes) and block D (169 bytes) follow the folders.
  const std::size_t afterBlockD = afterFolders + 2699 + 169;

  test::ByteBuilder datasets;  // 25 previous-run records, path "p"
  // Each record holds 1, its index as a 32-bit number, 0, three zero bytes and 0, then the path
  // "p" after its 16-bit length.
  for (int i = 0; i < 25; ++i) datasets.U8(1).I32(i).U8(0).Raw(std::string(3, '\0')).U8(0).I16(1).Raw("p");
  test::ByteBuilder texts;  // two more texts
  texts.I16(1).Raw("x").I16(2).Raw("yz");

  // Each case raises one count or size at countAt and inserts the matching bytes at insertAt. Only
  // 20 previous datasets and 35 history records are kept; extra lists and folder texts are read
  // past.
  const struct {
    const char* what;
    std::size_t countAt;
    int countSize;
    unsigned count;
    std::size_t insertAt;
    std::string inserted;
    std::size_t datasetsKept;
    std::size_t recordsKept;
  } kCases[] = {
      {"block A of 600", 5698, 2, 600, kBlockBAt, std::string(30, 'a'), 0, 0},
      {"25 previous datasets", 1317, 2, 25, kPreviousAt, datasets.bytes(), 20, 0},
      {"30 history lists", 5403, 1, 30, obsoleteAt, texts.bytes(), 0, 0},
      {"obsolete block of 5", 5800, 2, 5, obsoleteAt, std::string(5, 'o'), 0, 0},
      {"session block 1 of 500", 5802, 2, 500, session2At, std::string(500 - 426, 's'), 0, 0},
      {"40 history records", 5810, 1, 40, recordsAt, std::string(40 * 1012, 'r'), 0, 35},
      // 70 records: their total size no longer fits the 16-bit size field.
      {"70 history records", 5810, 1, 70, recordsAt, std::string(70 * 1012, 'r'), 0, 35},
      {"6 folder texts", 5834, 1, 6, afterFolders, texts.bytes(), 0, 0},
      {"block C of 2700", 6085, 2, 2700, afterFolders + 2699, "c", 0, 0},
      {"second obsolete block of 7", 6092, 2, 7, afterBlockD, std::string(7, 'o'), 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    if (c.countSize == 1) {
      PutU8(bytes, c.countAt, static_cast<std::uint8_t>(c.count));
    } else {
      PutU16(bytes, c.countAt, static_cast<std::uint16_t>(c.count));
    }
    bytes.insert(c.insertAt, c.inserted);
    TEventSoundSet sounds;
    TInputProfileSet profiles;
    ConfigFile config(s.dir.path(), sounds, profiles);
    // Every case decodes, finds all later sections where they were written and shows no message.
    ASSERT_EQ(config.Decode(bytes).kind, ConfigFile::Problem::kNone);
    EXPECT_EQ(config.previousDatasets.size(), c.datasetsKept);
    EXPECT_EQ(config.historyRecords.size(), c.recordsKept);
    EXPECT_EQ(config.historyLists[0], std::vector<std::string>{"first"});
    EXPECT_EQ(config.folders, s.config.folders);
    EXPECT_EQ(config.Area(OwnedArea::kDistributionDownload)[0], 'D');
    EXPECT_EQ(sounds.Count(), 7);
    EXPECT_EQ(profiles.Count(), 1);
    EXPECT_TRUE(s.fake.messages.shown.empty());
  }
}

TEST(ConfigFile, FoldersAndPaths) {
  ConfigSetup s;
  const std::string p = s.dir.path();
  // Folders are numbered from 1. "$AppFolder" becomes the program folder, and backslashes become
  // '/'.
  EXPECT_EQ(s.config.Folder(2), p + "/Reports");
  EXPECT_EQ(s.config.ExpandPath("$RepFolder\\a.htm", true), p + "/Reports/a.htm");
  // Without expansion, only the separators change.
  EXPECT_EQ(s.config.ExpandPath("$RepFolder\\a.htm", false), "$RepFolder/a.htm");
  s.config.folders[1] = "$DataFolder\\Rep";
  // "$DataFolder" stands for folder 1, here the expanded samples folder.
  EXPECT_EQ(s.config.Folder(2), p + "/Samples/Rep");
  s.config.folders[0] = "$DataFolder\\x";  // names itself: stays as written
  EXPECT_EQ(s.config.Folder(1), "$DataFolder/x");
  // Numbers outside 1..4 give an empty text.
  EXPECT_EQ(s.config.Folder(0), "");
  EXPECT_EQ(s.config.Folder(5), "");
  // The list shows each folder as stored, unexpanded, in the order Samples, Reports, Tmp, Log.
  EXPECT_EQ(ConfigFile(p, s.sounds, s.profiles).FolderListText(),
            "Samples=\"$AppFolder\\Samples\"; Reports=\"$AppFolder\\Reports\"; Tmp=\"$AppFolder\\Tmp\"; "
            "Log=\"$AppFolder\\Log\"");
}

TEST(ConfigFile, SettingsOkStoresAndLogs) {
  ConfigSetup s;
  ConfigFile::SystemSetup setup = s.config.Setup();
  setup.keepPreviousDataFile = true;
  setup.levelUnit = 1;
  setup.systemFont.size = 12;
  // Spaces and tabs around a folder text are trimmed when the setup is applied.
  setup.folders[1] = "  D:\\Отчёты \t";
  setup.folders[3] = "/elsewhere";  // the log folder is not edited
  // A setup that changes a folder returns true and logs the new folder list.
  EXPECT_TRUE(s.config.ApplySetup(setup));
  EXPECT_TRUE(Options().keepPreviousDataFile);
  EXPECT_EQ(s.config.levelUnit, 1);
  EXPECT_EQ(s.config.systemFont.size, 12);
  EXPECT_EQ(s.config.folders[1], "D:\\Отчёты");
  EXPECT_EQ(s.config.folders[3], "$AppFolder\\Log");

  setup = s.config.Setup();
  setup.showWelcome = false;
  // Changing only showWelcome returns false and logs just the short line.
  EXPECT_FALSE(s.config.ApplySetup(setup));
  ASSERT_EQ(s.fake.log.lines.size(), 2u);
  EXPECT_EQ(s.fake.log.lines[0],
            "System setup changed. Folders: Samples=\"$AppFolder\\Samples\"; Reports=\"D:\\Отчёты\"; "
            "Tmp=\"$AppFolder\\Tmp\"; Log=\"$AppFolder\\Log\"");
  EXPECT_EQ(s.fake.log.lines[1], "System setup changed");
}

TEST(ConfigFile, ADamagedSoundListIsReportedAndReadingGoesOn) {
  ConfigSetup s;
  s.AddStandardLists();
  std::string bytes = s.config.Encode(0);
  // The sounds section sits just before the profiles, with its length at 6096; its ninth byte is
  // the list's own version.
  const std::size_t soundsLength = GetU16(bytes, 6096);
  const std::size_t soundsAt = bytes.size() - kEndMarker - GetU16(bytes, 6098) - soundsLength;
  bytes[soundsAt + 8] = 2;  // list version 2
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  ConfigFile config(s.dir.path(), sounds, profiles);
  // A damaged section does not stop the decode. The sounds stay empty, the profiles after them are
  // still read, and one error naming the section is logged and shown.
  ASSERT_EQ(config.Decode(bytes).kind, ConfigFile::Problem::kNone);
  EXPECT_TRUE(sounds.IsEmpty());
  EXPECT_EQ(profiles.Count(), 1);
  EXPECT_NE(Logged(s.fake).find("[ERR] CFG load error on \"звуки\": Неверная версия формата списка (2 вместо 1)"),
            std::string::npos);
  ASSERT_EQ(s.fake.messages.shown.size(), 1u);
  EXPECT_EQ(
      s.fake.messages.shown[0].text,
      "Сбой при загрузке файла конфигурации\r\n(раздел: звуки):\r\n\r\nНеверная версия формата списка (2 вместо 1)");
}

}  // namespace
}  // namespace mv
