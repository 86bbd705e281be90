/*
 * Tests the SMP text reader from raw bytes up to a loaded dataset. The cases cover how bytes are
 * decoded, either as UTF-8 after a byte-order mark or as code page 866, and how lines are split
 * and cut. They also cover how commands fill SmpSettings and SmpSample values, the limits on
 * values and samples, and the exact notice and log texts. ToCp866 builds code-page bytes from
 * readable literals, Line builds the expected line-error text, and Read prefixes the mark so the
 * text is taken as UTF-8. LoadSmpFile shows its messages through the platform, so those tests
 * install a FakePlatform and inspect what it recorded.
 */
#include "spc/smp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/date_time.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// The UTF-8 byte-order mark: with it the bytes are read as UTF-8 and the mark itself is dropped,
// as the "Ёж" line case shows, while bytes without it are read as code page 866.
const std::string kBom = "\xEF\xBB\xBF";
// The non-breaking space that separates "Строка" from the line number in every line-error notice.
const std::string kNbsp = "\xC2\xA0";

// Test-side code page 866 for the Russian letters used here (А..п 80h.., р..я E0h.., Ё F0h,
// ё F1h); ASCII as it is.
std::string ToCp866(std::string_view utf8) {
  // Only ASCII and two-byte UTF-8 sequences are handled, which covers every literal in these
  // tests; for example "Д" is U+0414, which lies in the first range and becomes 0x80 + 4 = 0x84.
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // Joins the five payload bits of the lead byte with the six of the continuation byte.
    const unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
    i += 2;
    if (code >= 0x410 && code <= 0x43F) out.push_back(static_cast<char>(0x80 + (code - 0x410)));
    else if (code >= 0x440 && code <= 0x44F) out.push_back(static_cast<char>(0xE0 + (code - 0x440)));
    else if (code == 0x401) out.push_back(static_cast<char>(0xF0));
    else if (code == 0x451) out.push_back(static_cast<char>(0xF1));
    else ADD_FAILURE() << "no cp866 byte for U+" << std::hex << code;
  }
  return out;
}

// Expected line error: Line(7, "X", "FOO bar") gives "Строка", a non-breaking space, "7: X", two
// spaces and "[FOO bar]".
std::string Line(int n, std::string_view message, std::string_view line) {
  return "Строка" + kNbsp + std::to_string(n) + ": " + std::string(message) + "  [" + std::string(line) + "]";
}

// Prefixes the mark so the test literals, written in UTF-8, are decoded as UTF-8 rather than as
// code page 866.
SmpReadResult Read(std::string_view text) { return ReadSmpBytes(kBom + std::string(text)); }

TEST(SmpFile, Cp866BytesBecomeTheirLettersYoIncluded) {
  // Both letter ranges and Ё map back to their letters.
  EXPECT_EQ(Cp866ToUtf8("\x80\x8F\xA0\xE0\xEF\xF0"), "АПаряЁ");
  const struct {
    unsigned char byte;
    const char* text;
  } kCases[] = {
      {0xF1, "ё"}, {0xB3, "|"}, {0xB4, "|"}, {0xC3, "|"}, {0xB0, "#"}, {0xB2, "#"}, {0xBF, "-"}, {0xC2, "-"},
      {0xC4, "-"}, {0xC5, "-"}, {0xD9, "-"}, {0xDA, "-"}, {'A', "A"}, {0x9F, "Я"}, {0xAF, "п"},
  };
  for (const auto& c : kCases) {
    // Traces the byte as a number, so a failure names the byte and not an unprintable character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp866ToUtf8(std::string(1, static_cast<char>(c.byte))), c.text);
  }
}

TEST(SmpFile, LinesEndInCrLfLfOrCrAndAreCutAt255Characters) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } kCases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\r\r", {"", ""}},
      {kBom + "Ёж\r\n", {"Ёж"}},
      {"\x8F\xE0\xA8\xA2\xA5\xE2", {"Привет"}},
      {std::string(300, 'x'), {std::string(255, 'x')}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SplitSmpLines(c.bytes), c.lines);
  }
  // UTF-8 lines are cut by characters, not bytes.
  std::string cyrillic;
  // Each "ж" takes two bytes in UTF-8, so 255 characters make 510 bytes.
  for (int i = 0; i < 300; ++i) cyrillic += "ж";
  const auto lines = SplitSmpLines(kBom + cyrillic);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 255u * 2);
}

TEST(SmpFile, SettingsSamplesAndCounts) {
  // Keywords match in any case ("process"), a comma works as the decimal sign, a word after a
  // number is ignored, and NQL, LEVEL, BOUNDS, SAMPLEVOL, ADDLIMITS and a NOTE before any sample
  // are accepted without a notice. Nothing after END is read, otherwise FOO would be an
  // unknown-command error.
  const SmpReadResult r = Read(
      "; a comment\r\n"
      "VERSION 2\r\n"
      "process Токарная линия\r\n"
      "MACHINE Станок 5\r\n"
      "PARAMETER Диаметр вала\r\n"
      "UNIT мм\r\n"
      "RESPONSIBLE Иванов И.И.\r\n"
      "COMMENT Смена 1\r\n"
      "DECIMALS 2\r\n"
      "LOLIMIT 9,9\r\n"
      "UPLIMIT 10.1 extra\r\n"
      "LOVALUE 0\r\n"
      "UPVALUE 20\r\n"
      "NOMINAL 10\r\n"
      "DATE 1.1.90\r\n"
      "NQL 1\r\nLEVEL 2\r\nBOUNDS x\r\nSAMPLEVOL 5\r\nADDLIMITS\r\n"
      "NOTE before any sample\r\n"
      "SAMPLE D:5.3.45 T:7:30 ID:12 other\r\n"
      "EVENT Наладка\r\n"
      "NOTE см. акт\r\n"
      "10.01\r\n"
      "POINT 9.99\r\n"
      "-.5\r\n"
      "sample date:6.3.2024\r\n"
      "10\r\n"
      "END\r\n"
      "FOO never read\r\n");
  // On failure the last notice explains why.
  ASSERT_TRUE(r.Ok()) << (r.notices.empty() ? "" : r.notices.back().text);
  EXPECT_TRUE(r.notices.empty());
  const SmpSettings& s = r.file->settings;
  EXPECT_EQ(s.processName, "Станок 5");  // the later of MACHINE and PROCESS
  EXPECT_EQ(s.parameterName, "Диаметр вала");
  EXPECT_EQ(s.unit, "мм");
  EXPECT_EQ(s.responsible, "Иванов И.И.");
  EXPECT_EQ(s.comment, "Смена 1");
  EXPECT_EQ(s.decimals, 2);
  EXPECT_EQ(s.lsl, 9.9);
  EXPECT_EQ(s.usl, 10.1);
  EXPECT_EQ(s.minValue, 0.0);
  EXPECT_EQ(s.maxValue, 20.0);
  EXPECT_EQ(s.nominal, 10.0);
  // No BASE command here leaves base empty.
  EXPECT_FALSE(s.base);
  ASSERT_EQ(r.file->samples.size(), 2u);
  const SmpSample& first = r.file->samples[0];
  // D: is day.month.year and a two-digit year 45 reads as 1945; the DATE command does not date a
  // sample.
  EXPECT_EQ(first.date, EncodeDate(1945, 3, 5));
  ASSERT_TRUE(first.time);
  // T:7:30 is 7.5 hours, stored as a fraction of a day: 7.5 / 24 = 0.3125.
  EXPECT_NEAR(*first.time, 7.5 / 24, 1e-9);
  EXPECT_EQ(first.event, "Наладка");
  EXPECT_EQ(first.note, "см. акт");
  // Bare numbers, POINT lines and a number with no leading digit (-.5) all become values of the
  // current sample.
  EXPECT_EQ(first.values, (std::vector<double>{10.01, 9.99, -0.5}));
  // The long key "date:" works on a lowercase SAMPLE line; with no time given, time stays empty.
  EXPECT_EQ(r.file->samples[1].date, EncodeDate(2024, 3, 6));
  EXPECT_FALSE(r.file->samples[1].time);
  // Point counts over samples: the second sample has 1 value, the first has 3.
  EXPECT_EQ(r.file->minPoints, 1);
  EXPECT_EQ(r.file->maxPoints, 3);
}

TEST(SmpFile, RelativeValuesFollowTheParameterTheyCreate) {
  const SmpReadResult r = Read("BASE 10\nMULTIPLIER -0.01\nVALUES REL\nSAMPLE\n5\n");
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.file->samples.at(0).values.size(), 1u);
  // With BASE 10 and MULTIPLIER -0.01, value 5 reads as 10 + 5 × (-0.01) = 9.95; the parameter
  // built from the settings converts 5 back to the same value.
  EXPECT_NEAR(r.file->samples[0].values[0], 9.95, 1e-12);
  const TSPCParameter p = SmpParameter(r.file->settings, "D");
  EXPECT_EQ(p.Flags() & (param_flag::kRelative | param_flag::kNegate), param_flag::kRelative | param_flag::kNegate);
  EXPECT_EQ(p.Base(), 10.0);
  EXPECT_EQ(p.multiplierCode, 2);
  EXPECT_NEAR(p.ToAbsolute(5), r.file->samples[0].values[0], 1e-12);

  const struct {
    const char* text;
    double value;
    std::uint8_t code;
    bool negate;
    bool relative;
  } kCases[] = {
      {"BASE 10\nMULTIPLIER 0.1\nVALUES rel\nSAMPLE\n5\n", 10.5, 1, false, true},
      {"MULTIPLIER нет\nVALUES REL\nSAMPLE\n5\n", 5, 0, false, true},
      {"MULTIPLIER -NONE\nVALUES REL\nSAMPLE\n5\n", -5, 0, true, true},
      {"MULTIPLIER 0.01\nMULTIPLIER 0.5\nVALUES REL\nSAMPLE\n5\n", 0.05, 2, false, true},
      {"BASE 10\nMULTIPLIER -0.01\nSAMPLE\n5\n", 5, 2, true, false},
      {"BASE 2\nMULTIPLIER 0.00001\nVALUES REL\nVALUES ABS\nSAMPLE\n5\n", 5, 5, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const SmpReadResult read = Read(c.text);
    ASSERT_TRUE(read.Ok());
    EXPECT_NEAR(read.file->samples.at(0).values.at(0), c.value, 1e-12);
    const TSPCParameter param = SmpParameter(read.file->settings, "D");
    EXPECT_EQ(param.multiplierCode, c.code);
    EXPECT_EQ(param.HasFlag(param_flag::kNegate), c.negate);
    EXPECT_EQ(param.HasFlag(param_flag::kRelative), c.relative);
  }
}

TEST(SmpFile, MicroMultiplierConvertsButMakesNoRelativeParameter) {
  test::FakePlatform fake;
  const SmpReadResult r = Read("BASE 1\nMULTIPLIER 0.000001\nVALUES REL\nSAMPLE\n5\n");
  ASSERT_TRUE(r.Ok());
  // 1 + 5 × 0.000001 = 1.000005 is still converted, but the parameter gets neither the relative
  // flag nor a code, and one log line names the multiplier.
  EXPECT_NEAR(r.file->samples[0].values[0], 1.000005, 1e-12);
  const TSPCParameter p = SmpParameter(r.file->settings, "D");
  EXPECT_FALSE(p.HasFlag(param_flag::kRelative));
  EXPECT_EQ(p.multiplierCode, 0);
  ASSERT_EQ(r.logLines.size(), 1u);
  EXPECT_NE(r.logLines[0].find("0.000001"), std::string::npos);
}

TEST(SmpFile, PointNumbersAreSkippedWithNumbersOn) {
  const struct {
    const char* line;
    double value;
  } kCases[] = {{"3 12.5", 12.5}, {"POINT 3 12.5", 12.5}, {"point 17\t-1,25", -1.25}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const SmpReadResult r = Read("NUMBERS ON\nSAMPLE\n" + std::string(c.line) + "\n");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.file->samples.at(0).values, std::vector<double>{c.value});
  }
}

TEST(SmpFile, ValuesBeyond200AndBeforeTheFirstSampleAreLeftOutAndTold) {
  // Two values come before the first SAMPLE, the first sample gets 201 values and the third gets
  // 203. Each sample keeps its first 200 values (the first keeps 1..200). A log line is written
  // per overfull sample, in reading order, and the count of values before the first sample is
  // written last.
  std::string text = "7\n8\nSAMPLE\n";
  for (int i = 1; i <= 201; ++i) text += std::to_string(i) + "\n";
  text += "SAMPLE\n1\nSAMPLE\n";
  for (int i = 1; i <= 203; ++i) text += "5\n";
  const SmpReadResult r = Read(text);
  ASSERT_TRUE(r.Ok());
  ASSERT_EQ(r.file->samples.size(), 3u);
  EXPECT_EQ(r.file->samples[0].values.size(), 200u);
  EXPECT_EQ(r.file->samples[0].values.back(), 200);
  EXPECT_EQ(r.file->samples[2].values.size(), 200u);
  EXPECT_EQ(r.logLines, (std::vector<std::string>{"Sample 1: 1 values beyond 200 not loaded",
                                                  "Sample 3: 3 values beyond 200 not loaded",
                                                  "2 values before the first SAMPLE not loaded"}));
  // The losses are reported as one notice that is not an error, and the file still reads Ok.
  ASSERT_EQ(r.notices.size(), 1u);
  EXPECT_FALSE(r.notices[0].error);
  EXPECT_EQ(r.notices[0].text,
            "Не все значения файла загружены:\r\n- в 2 выборках больше 200 замеров, лишние замеры пропущены"
            "\r\n- пропущены значения до первой команды SAMPLE: 2");
}

TEST(SmpFile, LineErrorsStopTheReading) {
  const struct {
    const char* text;
    std::string error;
  } kCases[] = {
      {"1\n2\n3\n4\n5\n;x\nFOO bar\n", Line(7, "Неизвестная команда - FOO", "FOO bar")},
      {"  foo   bar  ", Line(1, "Неизвестная команда - FOO", "foo   bar")},
      {"LOLIMIT\n", Line(1, "Ошибка в команде", "LOLIMIT")},
      {"UPLIMIT x\n", Line(1, "Ошибка в команде", "UPLIMIT x")},
      {"BASE 1e999\n", Line(1, "Ошибка в команде", "BASE 1e999")},
      {"NUMBERS YES\n", Line(1, "Неверный параметр - YES", "NUMBERS YES")},
      {"VALUES\n", Line(1, "Неверный параметр - ", "VALUES")},
      {"DECIMALS 6\n", Line(1, "Неверное число десятичных знаков", "DECIMALS 6")},
      {"DECIMALS 1.5\n", Line(1, "Неверное число десятичных знаков", "DECIMALS 1.5")},
      {"DECIMALS\n", Line(1, "Неверное число десятичных знаков", "DECIMALS")},
      {"VERSION x\n", Line(1, "Неверное число", "VERSION x")},
      {"SAMPLE D:31.4.2024\n", Line(1, "Ошибочная дата - 31.4.2024", "SAMPLE D:31.4.2024")},
      {"SAMPLE T:24:00\n", Line(1, "Ошибочное время - 24:00", "SAMPLE T:24:00")},
      {"SAMPLE\n12,3.4\n", Line(2, "Ошибка в значении замера (12,3.4)", "12,3.4")},
      {"SAMPLE\nPOINT\n", Line(2, "Ошибка в значении замера ()", "POINT")},
      {"NUMBERS ON\nSAMPLE\n3\n", Line(3, "Ошибка в значении замера ()", "3")},
      {"BASE 1e308\nVALUES REL\nSAMPLE\n1e308\n", Line(4, "Ошибка в значении замера (1e308)", "1e308")},
      // A number longer than 30 characters is not a number (cut, it would read 1000 times too small).
      {"SAMPLE\n100000000000000000000000000000000\n",
       Line(2, "Ошибка в значении замера (100000000000000000000000000000000)", "100000000000000000000000000000000")},
      {"UPLIMIT 100000000000000000000000000000000\n",
       Line(1, "Ошибка в команде", "UPLIMIT 100000000000000000000000000000000")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const SmpReadResult r = Read(c.text);
    EXPECT_FALSE(r.Ok());
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_TRUE(r.notices[0].error);
    EXPECT_EQ(r.notices[0].text, c.error);
  }
}

TEST(SmpFile, VersionsAndRepeatedCommands) {
  // A version above 2 fails with both a notice and a log line; 0, 1 and 2 are accepted, and -1 is
  // refused.
  const SmpReadResult bad = Read("VERSION 3\nSAMPLE\n1\n");
  EXPECT_FALSE(bad.Ok());
  ASSERT_EQ(bad.notices.size(), 1u);
  EXPECT_EQ(bad.notices[0].text, "Неверная версия файла - 3");
  EXPECT_EQ(bad.logLines, std::vector<std::string>{"Bad file format version (3 instead of 2)"});
  for (const char* version : {"VERSION 0", "VERSION 1", "VERSION 2"}) {
    EXPECT_TRUE(Read(version).Ok()) << version;
  }
  EXPECT_FALSE(Read("VERSION -1").Ok());

  // For each repeated command the first occurrence wins, even when a later one could not be parsed
  // (LOLIMIT x), and each repeat adds its own non-error notice while the read stays Ok.
  const SmpReadResult twice = Read("LOLIMIT 1\nLOLIMIT 2\nLOLIMIT x\nBASE 3\nBASE 4\nSAMPLE\n1\n");
  ASSERT_TRUE(twice.Ok());
  EXPECT_EQ(twice.file->settings.lsl, 1.0);
  EXPECT_EQ(twice.file->settings.base, 3.0);
  ASSERT_EQ(twice.notices.size(), 3u);
  EXPECT_EQ(twice.notices[0].text, Line(2, "Повторная команда игнорируется", "LOLIMIT 2"));
  EXPECT_EQ(twice.notices[1].text, Line(3, "Повторная команда игнорируется", "LOLIMIT x"));
  EXPECT_EQ(twice.notices[2].text, Line(5, "Повторная команда игнорируется", "BASE 4"));
  EXPECT_EQ(twice.file->samples.size(), 1u);
}

// A file without a sample opens as no dataset of no samples.
TEST(SmpFile, AFileWithoutSamplesOpensAsNoDataset) {
  test::FakePlatform fake;
  const fs::path dir = fs::temp_directory_path() / "mv_smp_empty_test";
  fs::create_directories(dir);
  const std::string path = (dir / "empty.smp").string();
  // The empty file, a file with only a parameter, and one with limits but no sample are all
  // refused with the same message.
  for (const std::string text : {"", "PARAMETER Длина\n", "PARAMETER Длина\nLOLIMIT 1\nUPLIMIT 2\n"}) {
    SCOPED_TRACE(text);
    { std::ofstream(path, std::ios::binary) << text; }
    // Cleared per case so each case counts only its own message.
    fake.messages.shown.clear();
    EXPECT_EQ(LoadSmpFile(path), nullptr);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "Файл " + path + " пуст - нет ни одной выборки. Импорт невозможен");
  }
  fs::remove_all(dir);
}

TEST(SmpFile, The1000thSampleEndsTheReadingWithAnInformation) {
  std::string text;
  for (int i = 1; i <= 1001; ++i) text += "SAMPLE\n" + std::to_string(i) + "\n";
  const SmpReadResult r = Read(text);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.file->samples.size(), 999u);
  EXPECT_EQ(r.file->samples.back().values, std::vector<double>{999});
  ASSERT_EQ(r.notices.size(), 1u);
  EXPECT_FALSE(r.notices[0].error);
  EXPECT_EQ(r.notices[0].text,
            "Количество выборок в файле превосходит максимально возможное для этой версии файла (999)");
}

TEST(SmpFile, Cp866FileWithAllLineEnds) {
  const std::string bytes = ToCp866("PARAMETER Диаметр\r\nCOMMENT Ёлка ёж\nSAMPLE\r1\r\n2");
  const SmpReadResult r = ReadSmpBytes(bytes);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.file->settings.parameterName, "Диаметр");
  EXPECT_EQ(r.file->settings.comment, "Ёлка ёж");
  EXPECT_EQ(r.file->samples.at(0).values, (std::vector<double>{1, 2}));
}

TEST(SmpFile, MissingAndUnreadableFiles) {
  const fs::path dir = fs::temp_directory_path() / "mv_smp_file_test";
  fs::create_directories(dir);
  const std::string missing = (dir / "нет.smp").string();
  fs::remove(missing);
  const SmpReadResult r = ReadSmpFile(missing);
  EXPECT_FALSE(r.Ok());
  ASSERT_EQ(r.notices.size(), 1u);
  // A missing file gives a single notice naming the path.
  EXPECT_EQ(r.notices[0].text, "Файл не найден:\r\n" + missing);
  const SmpReadResult folder = ReadSmpFile(dir.string());
  ASSERT_EQ(folder.notices.size(), 1u);
  // Reading a directory fails with a fixed header and the path; the reason after the blank line is
  // not checked.
  EXPECT_TRUE(folder.notices[0].text.starts_with("Сбой при чтении файла\r\n" + dir.string() + "\r\n\r\n"));
  // Beyond the size cap (a sparse file: nothing is written) the refusal names the cap.
  const std::string big = (dir / "big.smp").string();
  { std::ofstream(big) << "SAMPLE\n1\n"; }
  // 5 << 30 = 5368709120 bytes, five times the 1073741824-byte cap named in the message.
  fs::resize_file(big, std::uint64_t{5} << 30);
  const SmpReadResult tooLarge = ReadSmpFile(big);
  // Removed before the assertions, so a failing assertion does not leave the large file behind.
  fs::remove(big);
  ASSERT_EQ(tooLarge.notices.size(), 1u);
  EXPECT_EQ(tooLarge.notices[0].text, "Сбой при чтении файла\r\n" + big +
                                          "\r\n\r\nРазмер файла (5368709120) превышает максимально допустимый (1073741824)");
}

TEST(SmpFile, LoadSmpFileMakesADatasetOfOneParameterAndBlock) {
  test::FakePlatform fake;
  const fs::path dir = fs::temp_directory_path() / "mv_smp_file_test";
  fs::create_directories(dir);
  const std::string path = (dir / "Вал.SMP").string();
  {
    std::ofstream f(path, std::ios::binary);
    // Written without a byte-order mark, so the loader must decode it as code page 866.
    f << ToCp866(
        "PROCESS Токарная\r\nCOMMENT Смена\r\nRESPONSIBLE Петров\r\nPARAMETER Диаметр\r\nUNIT мм\r\nDECIMALS 2\r\n"
        "LOLIMIT 9.9\r\nUPLIMIT 10.1\r\nSAMPLE D:5.3.2024 T:8:00\r\nNOTE акт\r\n10\r\n10.2\r\nSAMPLE\r\n9.95\r\n");
  }
  const auto ds = LoadSmpFile(path);
  ASSERT_TRUE(ds);
  // A successful load shows no message at all.
  EXPECT_TRUE(fake.messages.shown.empty());
  EXPECT_EQ(ds->processName, "Токарная");
  EXPECT_EQ(ds->comment, "Смена");
  EXPECT_EQ(ds->responsible, "Петров");
  EXPECT_EQ(ds->fileName, path);
  EXPECT_TRUE(ds->isNew);
  ASSERT_EQ(ds->ParameterCount(), 1);
  const TSPCParameter& p = *ds->Parameter(1);
  EXPECT_EQ(p.name, "Диаметр");
  EXPECT_EQ(p.position, 1);
  EXPECT_EQ(p.Lsl(), 9.9);
  EXPECT_EQ(p.Usl(), 10.1);
  // The file has no NOMINAL, so the parameter has none.
  EXPECT_FALSE(p.Nominal());
  ASSERT_EQ(ds->BlockCount(), 1);
  const TSPCBlock& b = *ds->Block(1);
  EXPECT_EQ(b.name, "Блок 1");
  EXPECT_EQ(b.id, 1);
  EXPECT_EQ(ds->nextBlockNumber, 1);
  EXPECT_EQ(b.flags, block_flag::kDates | block_flag::kTimes);  // from its first sample
  ASSERT_EQ(b.SampleCount(), 2);
  // Sample text is day.month.year with zero padding, followed by the time when one was given.
  EXPECT_EQ(b.Sample(1)->Text(), "05.03.2024 08:00");
  EXPECT_EQ(b.Sample(1)->Note(), "акт");
  EXPECT_EQ(b.Sample(2)->flags & (sample_flag::kHasDate | sample_flag::kHasTime), 0);
  EXPECT_EQ(b.Sample(1)->PointCount(), 2);
  EXPECT_EQ(b.Sample(1)->Point(2)->Value(1), 10.2);
  EXPECT_NE(b.Sample(1)->flags & sample_flag::kOutOfTolerance, 0);  // 10.2 is above 10.1
  EXPECT_EQ(ds->BlockList(DataKind::Var).size(), 1u);
  // Three points in total: two from the first sample and one from the second.
  EXPECT_EQ(b.stats.totalPoints, 3);

  // A missing file yields no dataset and a single Error message tagged with kSmpPlace.
  EXPECT_FALSE(LoadSmpFile((dir / "missing.smp").string()));
  ASSERT_EQ(fake.messages.shown.size(), 1u);
  EXPECT_EQ(fake.messages.shown[0].kind, platform::MsgKind::Error);
  EXPECT_EQ(fake.messages.shown[0].sourceTag, kSmpPlace);
}

}  // namespace
}  // namespace mv
