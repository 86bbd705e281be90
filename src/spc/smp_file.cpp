/*
 * Turns the bytes of an smp file into a parsed SmpFile and then into a dataset. SplitSmpLines
 * decodes the bytes into lines. SmpReader walks those lines once: commands fill the settings,
 * SAMPLE opens a new sample, and value lines append to the last sample, while notices and log
 * lines collect along the way. Finish runs only when reading did not fail, so a failed read
 * returns a result without a file. ReadSmpFile adds file-access errors, ShowSmpNotices presents
 * them, SmpParameter and BuildSmpDataset build the dataset, and LoadSmpFile chains these steps.
 */
#include "spc/smp_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/cp1251.h"
#include "core/file_facts.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "spc/derived_data.h"
#include "spc/smp_import.h"
#include "spc/spc_file_internal.h"
#include "spc/value_parsers.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// The largest file read: far beyond any real one (999 samples of 200 values are a few MB), and
// the same bound as the exchange files.
constexpr std::uint64_t kSmpMaxFileBytes = std::uint64_t{1} << 30;

// The UTF-8 bytes of a no-break space, which SmpLineError places between "Строка" and the line
// number.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a text, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view text) {
  // Runs of blanks collapse, and leading or trailing blanks add no empty word: " a\t b " gives "a"
  // and "b".
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Empty when the text holds only blanks or nothing.
std::string_view FirstWord(std::string_view text) {
  const auto words = Words(text);
  return words.empty() ? std::string_view() : words.front();
}

// Ignored words are accepted and do nothing, while Unknown stops the read with an error.
enum class Command : std::uint8_t {
  Unknown,
  Sample,
  End,
  Comment,
  LoLimit,
  UpLimit,
  LoValue,
  UpValue,
  Nominal,
  Process,
  Parameter,
  Responsible,
  Unit,
  Event,
  Note,
  Decimals,
  Multiplier,
  Base,
  Numbers,
  Values,
  Point,
  Version,
  Ignored,
};

// An exact, case-sensitive match, so the caller must upper-case the word first; MACHINE and
// PROCESS both give Process.
Command CommandOf(std::string_view word) {
  static constexpr std::pair<std::string_view, Command> kTable[] = {
      {"SAMPLE", Command::Sample},       {"END", Command::End},
      {"COMMENT", Command::Comment},     {"LOLIMIT", Command::LoLimit},
      {"UPLIMIT", Command::UpLimit},     {"LOVALUE", Command::LoValue},
      {"UPVALUE", Command::UpValue},     {"NOMINAL", Command::Nominal},
      {"MACHINE", Command::Process},     {"PROCESS", Command::Process},
      {"PARAMETER", Command::Parameter}, {"RESPONSIBLE", Command::Responsible},
      {"UNIT", Command::Unit},           {"EVENT", Command::Event},
      {"NOTE", Command::Note},           {"DECIMALS", Command::Decimals},
      {"MULTIPLIER", Command::Multiplier}, {"BASE", Command::Base},
      {"NUMBERS", Command::Numbers},     {"VALUES", Command::Values},
      {"POINT", Command::Point},         {"VERSION", Command::Version},
      {"DATE", Command::Ignored},        {"NQL", Command::Ignored},
      {"LEVEL", Command::Ignored},       {"BOUNDS", Command::Ignored},
      {"SAMPLEVOL", Command::Ignored},   {"ADDLIMITS", Command::Ignored},
  };
  for (const auto& [name, command] : kTable) {
    if (word == name) return command;
  }
  return Command::Unknown;
}

// The multiplier words: the text after an optional "-", and the code it gives.
std::optional<std::uint8_t> MultiplierCodeOf(std::string_view word) {
  // A code equals the number of decimal places after the point, and "нет" or "none" in any case
  // give 0. Any other text gives nullopt, and the caller then leaves the previous multiplier in
  // place.
  static constexpr std::pair<std::string_view, std::uint8_t> kCodes[] = {
      {"1", 0}, {"0.1", 1}, {"0.01", 2}, {"0.001", 3}, {"0.0001", 4}, {"0.00001", 5}, {"0.000001", 6},
  };
  if (SameText(word, "нет") || SameText(word, "none")) return std::uint8_t{0};
  for (const auto& [text, code] : kCodes) {
    if (word == text) return code;
  }
  return std::nullopt;
}

// Divides 1 by ten, code times, so code 3 gives 0.001 and code 0 gives 1.
double MultiplierOf(std::uint8_t code) {
  double m = 1;
  for (std::uint8_t i = 0; i < code; ++i) m /= 10;
  return m;
}

class SmpReader {
 public:
  // Line numbers start at 1. END stops the loop but still runs Finish; a failure returns before
  // Finish, so m_result.file stays empty and Ok() is false.
  SmpReadResult Run(std::string_view bytes) {
    const std::vector<std::string> lines = SplitSmpLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = Trim(lines[i]);
      const Step step = ReadLine(static_cast<int>(i) + 1, line);
      if (step == Step::Failed) return std::move(m_result);
      if (step == Step::Finished) break;
    }
    Finish();
    return std::move(m_result);
  }

 private:
  enum class Step { Next, Finished, Failed };

  // Records an error notice carrying the line number and the trimmed line, then ends the reading.
  Step Fail(int number, std::string_view message, std::string_view line) {
    m_result.notices.push_back({true, SmpLineError(number, message, line), number, std::string(line)});
    return Step::Failed;
  }

  Step ReadLine(int number, std::string_view line) {
    // The ";" test must come first, since only the first character decides between a value and a
    // command.
    if (line.empty() || line.front() == ';') return Step::Next;
    const char first = line.front();
    // A line beginning with "-" counts as a value, so the whole line is passed as the argument of
    // a value.
    if (first == '-' || first == '.' || (first >= '0' && first <= '9')) return ReadPoint(number, line, line);
    std::size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    // The command word is cut to kSmpCommandMax characters before the case change, so an overlong
    // word fails as unknown under its cut form.
    const std::string word = UpperCase(CutToChars(line.substr(0, end), kSmpCommandMax));
    const std::string_view argument = Trim(line.substr(end));
    SmpSettings& s = m_file.settings;
    switch (CommandOf(word)) {
      case Command::Unknown: return Fail(number, "Неизвестная команда - " + word, line);
      case Command::Sample: return ReadSample(number, argument, line);
      case Command::End: return Step::Finished;
      case Command::Comment: s.comment = std::string(argument); return Step::Next;
      // Each of these six commands has its own m_seen slot, in the order given at the field.
      case Command::LoLimit: return ReadOnce(number, argument, line, s.lsl, m_seen[0]);
      case Command::UpLimit: return ReadOnce(number, argument, line, s.usl, m_seen[1]);
      case Command::LoValue: return ReadOnce(number, argument, line, s.minValue, m_seen[2]);
      case Command::UpValue: return ReadOnce(number, argument, line, s.maxValue, m_seen[3]);
      case Command::Nominal: return ReadOnce(number, argument, line, s.nominal, m_seen[4]);
      case Command::Base: return ReadOnce(number, argument, line, s.base, m_seen[5]);
      case Command::Process: s.processName = std::string(argument); return Step::Next;
      case Command::Parameter: s.parameterName = std::string(argument); return Step::Next;
      case Command::Responsible: s.responsible = std::string(argument); return Step::Next;
      case Command::Unit: s.unit = std::string(argument); return Step::Next;
      case Command::Event:
        // EVENT and NOTE before the first SAMPLE are dropped without a notice, and a later EVENT
        // or NOTE replaces the earlier one of the same sample.
        if (!m_file.samples.empty()) m_file.samples.back().event = std::string(argument);
        return Step::Next;
      case Command::Note:
        if (!m_file.samples.empty()) m_file.samples.back().note = std::string(argument);
        return Step::Next;
      case Command::Decimals: {
        // Only a whole number from 0 to kMaxDecimals is accepted; anything else stops the read.
        const auto decimals = ParseInteger(FirstWord(argument), 0, kMaxDecimals);
        if (!decimals) return Fail(number, "Неверное число десятичных знаков", line);
        s.decimals = static_cast<std::uint8_t>(*decimals);
        return Step::Next;
      }
      case Command::Multiplier: {
        std::string_view text = FirstWord(argument);
        // A leading "-" sets the changed sign even when the rest is not a known multiplier, and an
        // unknown multiplier gives no notice.
        if (!text.empty() && text.front() == '-') {
          s.negate = true;
          text.remove_prefix(1);
        }
        if (const auto code = MultiplierCodeOf(text)) {
          s.multiplierCode = *code;
          s.multiplier = MultiplierOf(*code);
        }
        return Step::Next;
      }
      case Command::Numbers:
      case Command::Values: {
        const std::string_view text = FirstWord(argument);
        // word is already upper case here. NUMBERS takes ON or OFF and VALUES takes REL or ABS, in
        // any case; any other argument, including none, stops the read.
        const bool numbers = word == "NUMBERS";
        const char* on = numbers ? "ON" : "REL";
        const char* off = numbers ? "OFF" : "ABS";
        if (!SameText(text, on) && !SameText(text, off)) return Fail(number, "Неверный параметр - " + std::string(text), line);
        (numbers ? s.numbers : s.relative) = SameText(text, on);
        return Step::Next;
      }
      case Command::Point: return ReadPoint(number, argument, line);
      case Command::Version: {
        const auto version = ParseInteger(FirstWord(argument), INT32_MIN, INT32_MAX);
        if (!version) return Fail(number, "Неверное число", line);
        // Only versions 0 through kSmpFormatVersion pass. Others produce both an error notice and
        // a log line, then stop the read.
        if (*version < 0 || *version > kSmpFormatVersion) {
          m_result.notices.push_back({true, "Неверная версия файла - " + std::to_string(*version), number,
                                      std::string(line)});
          m_result.logLines.push_back("Bad file format version (" + std::to_string(*version) + " instead of " +
                                      std::to_string(kSmpFormatVersion) + ")");
          return Step::Failed;
        }
        return Step::Next;
      }
      case Command::Ignored: return Step::Next;
    }
    return Step::Next;
  }

  // A limit, the nominal or the base: once only; a repetition is told and the reading goes on.
  Step ReadOnce(int number, std::string_view argument, std::string_view line, std::optional<double>& target,
                bool& seen) {
    // The repetition is recorded as an error notice, but the first value is kept and reading
    // continues.
    if (seen) {
      m_result.notices.push_back(
          {true, SmpLineError(number, "Повторная команда игнорируется", line), number, std::string(line)});
      return Step::Next;
    }
    // Only the first word of the argument is parsed, so any text after it is ignored.
    const TypedNumber n = ParseImportedNumber(FirstWord(argument));
    if (n.status != TypedNumberStatus::Ok) return Fail(number, "Ошибка в команде", line);
    target = n.value;
    seen = true;
    return Step::Next;
  }

  Step ReadSample(int number, std::string_view argument, std::string_view line) {
    // At kSmpMaxSamples the reading ends as END would: Finish runs, the file keeps its first 999
    // samples, and an information notice without a line number is recorded.
    if (m_file.samples.size() >= kSmpMaxSamples) {
      m_result.notices.push_back(
          {false,
           "Количество выборок в файле превосходит максимально возможное для этой версии файла (" +
               std::to_string(kSmpMaxSamples) + ")",
           0, {}});
      return Step::Finished;
    }
    SmpSample sample;
    // Words without a colon and keys other than D, DATE, T and TIME are skipped. Keys match in any
    // case, and a later key overwrites an earlier one.
    for (const std::string_view word : Words(argument)) {
      const std::size_t colon = word.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string key = UpperCase(word.substr(0, colon));
      const std::string_view value = word.substr(colon + 1);
      if (key == "D" || key == "DATE") {
        sample.date = ParseDayFirstDate(value);
        if (!sample.date) return Fail(number, "Ошибочная дата - " + std::string(value), line);
      } else if (key == "T" || key == "TIME") {
        sample.time = ParseClockTime(value);
        if (!sample.time) return Fail(number, "Ошибочное время - " + std::string(value), line);
      }
    }
    m_file.samples.push_back(std::move(sample));
    // m_dropped stays parallel to the samples, one counter per sample.
    m_dropped.push_back(0);
    return Step::Next;
  }

  Step ReadPoint(int number, std::string_view argument, std::string_view line) {
    const SmpSettings& s = m_file.settings;
    const auto words = Words(argument);
    // With NUMBERS ON the first word is a sample number and the value is the second word: "3 12.5"
    // gives 12.5.
    const std::size_t at = s.numbers ? 1 : 0;
    const std::string_view word = at < words.size() ? words[at] : std::string_view();
    const TypedNumber n = ParseImportedNumber(word);
    if (n.status != TypedNumberStatus::Ok) {
      return Fail(number, "Ошибка в значении замера (" + std::string(word) + ")", line);
    }
    // The value is parsed before this check, so a malformed value stops the read even before the
    // first SAMPLE.
    if (m_file.samples.empty()) {
      ++m_droppedBeforeFirst;
      return Step::Next;
    }
    std::vector<double>& values = m_file.samples.back().values;
    // Values beyond the limit are counted, not stored; Finish reports the counts.
    if (values.size() >= kMaxPoints) {
      ++m_dropped.back();
      return Step::Next;
    }
    double x = n.value;
    // Example: base 10, multiplier 0.01 and value 25 give 10 + 0.25 = 10.25, or 9.75 with the
    // changed sign. Without BASE the base is 0.
    if (s.relative) {
      const double base = s.base.value_or(0);
      x = s.negate ? base - x * s.multiplier : base + x * s.multiplier;
      // Only converted values are checked here: a huge base or product can overflow to infinity.
      if (!std::isfinite(x)) return Fail(number, "Ошибка в значении замера (" + std::string(word) + ")", line);
    }
    values.push_back(x);
    return Step::Next;
  }

  void Finish() {
    // affected counts samples that lost values, and each log line names its sample from 1.
    int affected = 0;
    for (std::size_t k = 0; k < m_dropped.size(); ++k) {
      if (m_dropped[k] == 0) continue;
      ++affected;
      m_result.logLines.push_back("Sample " + std::to_string(k + 1) + ": " + std::to_string(m_dropped[k]) +
                                  " values beyond " + std::to_string(kMaxPoints) + " not loaded");
    }
    if (m_droppedBeforeFirst > 0) {
      m_result.logLines.push_back(std::to_string(m_droppedBeforeFirst) + " values before the first SAMPLE not loaded");
    }
    // The single information notice lists both causes, each on its own CR LF line.
    if (affected > 0 || m_droppedBeforeFirst > 0) {
      std::string text = "Не все значения файла загружены:";
      if (affected > 0) {
        text += "\r\n- в " + PluralRu(affected, " выборк", "е", "ах", "ах") + " больше " + std::to_string(kMaxPoints) +
                " замеров, лишние замеры пропущены";
      }
      if (m_droppedBeforeFirst > 0) {
        text += "\r\n- пропущены значения до первой команды SAMPLE: " + std::to_string(m_droppedBeforeFirst);
      }
      m_result.notices.push_back({false, text, 0, {}});
    }
    // Values were already converted while reading; SmpParameter drops this multiplier and the
    // relative flag.
    if (m_file.settings.multiplierCode == kSmpMicroMultiplierCode) {
      m_result.logLines.push_back("Multiplier 0.000001: values converted, the parameter gets no relative entry");
    }
    if (!m_file.samples.empty()) {
      // minPoints starts high so the first sample sets it, while maxPoints starts at 0. Samples of
      // 5, 3 and 5 values give 3 and 5; without samples both stay 0.
      m_file.minPoints = INT_MAX;
      for (const SmpSample& sample : m_file.samples) {
        const int n = static_cast<int>(sample.values.size());
        m_file.minPoints = std::min(m_file.minPoints, n);
        m_file.maxPoints = std::max(m_file.maxPoints, n);
      }
    }
    // The only place the file is set, which is why Ok() depends on reaching Finish.
    m_result.file = std::move(m_file);
  }

  SmpReadResult m_result;
  SmpFile m_file;
  std::array<bool, 6> m_seen{};  // LOLIMIT, UPLIMIT, LOVALUE, UPVALUE, NOMINAL, BASE
  std::vector<int> m_dropped;     // values beyond 200, per sample
  int m_droppedBeforeFirst = 0;
};

}  // namespace

// Two ranges are shifted by fixed offsets: 0x80..0xAF up by 0x40 and 0xE0..0xEF up by 0x10, so
// 0x80 becomes 0xC0 and 0xE0 becomes 0xF0.
unsigned char Cp866ToCp1251(unsigned char b) {
  if (b >= 0x80 && b <= 0xAF) return static_cast<unsigned char>(b + 0x40);
  if (b >= 0xE0 && b <= 0xEF) return static_cast<unsigned char>(b + 0x10);
  if (b == 0xF0) return 0xA8;  // Ё
  if (b == 0xF1) return 0xB8;  // ё
  if (b >= 0xB0 && b <= 0xB2) return '#';
  if (b == 0xB3 || b == 0xB4 || b == 0xC3) return '|';
  if ((b >= 0xBF && b <= 0xC2) || b == 0xC4 || b == 0xC5 || b == 0xD9 || b == 0xDA) return '-';
  return b;
}

// Converts byte by byte to Windows-1251, then the whole text to UTF-8.
std::string Cp866ToUtf8(std::string_view bytes) {
  std::string cp1251(bytes);
  for (char& c : cp1251) c = static_cast<char>(Cp866ToCp1251(static_cast<unsigned char>(c)));
  return Cp1251ToUtf8(cp1251);
}

// With a byte-order mark, lines are cut by characters after decoding. Without one, they are cut to
// kSmpLineMax bytes before conversion, since each code page 866 byte is one character.
std::vector<std::string> SplitSmpLines(std::string_view bytes) {
  const bool utf8 = bytes.starts_with("\xEF\xBB\xBF");
  if (utf8) bytes.remove_prefix(3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= test makes empty input give one empty line. "a\n\nb" gives "a", "" and "b", keeping the
  // empty middle line.
  while (start <= bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const std::string_view raw = bytes.substr(start, end - start);
    if (utf8) {
      lines.push_back(CutToChars(raw, kSmpLineMax));
    } else {
      lines.push_back(Cp866ToUtf8(raw.substr(0, std::min(raw.size(), kSmpLineMax))));
    }
    if (end == bytes.size()) break;
    // CR LF counts as one break and a lone CR or LF as one byte. A CR at the very end is not
    // joined with anything beyond the end.
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    // "a\n" gives only "a", but "\n\n" gives two empty lines.
    if (start == bytes.size()) break;  // the last line's end is not another line
  }
  return lines;
}

std::string SmpLineError(int lineNumber, std::string_view message, std::string_view line) {
  std::string text = "Строка";
  text += kNoBreakSpace;
  text += std::to_string(lineNumber) + ": ";
  text += message;
  text += "  [";
  text += line;
  text += "]";
  return text;
}

SmpReadResult ReadSmpBytes(std::string_view bytes) { return SmpReader().Run(bytes); }

// The size cap is passed to the read. The size text is chosen only when the read ran out of memory
// and the file is in fact larger than the cap.
SmpReadResult ReadSmpFile(const std::string& fileName) {
  std::string bytes;
  int code = 0;
  if (!ReadWholeFile(fileName, bytes, code, kSmpMaxFileBytes)) {
    SmpReadResult result;
    std::uint64_t size = 0;
    TDateTime time = 0;
    if (code == kOutOfMemoryCode && FileFacts(fileName, size, time) && size > kSmpMaxFileBytes) {
      result.notices.push_back(
          {true, "Сбой при чтении файла\r\n" + fileName + "\r\n\r\n" + FileSizeCapText(size, kSmpMaxFileBytes), 0, {}});
    } else if (code == 2) {
      result.notices.push_back({true, "Файл не найден:\r\n" + fileName, 0, {}});
    } else {
      result.notices.push_back(
          {true, "Сбой при чтении файла\r\n" + fileName + "\r\n\r\n" + FileErrorText(code), 0, {}});
    }
    // The returned result has no file, so Ok() is false, and its only notice is the error.
    return result;
  }
  return ReadSmpBytes(bytes);
}

// Log lines are written first, then each notice is shown as a window in the order it arose.
void ShowSmpNotices(const SmpReadResult& result, int slot) {
  auto& log = platform::Current<platform::ILog>();
  for (const std::string& line : result.logLines) log.LogLine(line, slot);
  for (const SmpNotice& notice : result.notices) {
    if (notice.error) {
      ShowError(notice.text, 0, kSmpPlace);
    } else {
      ShowInfo(notice.text);
    }
  }
}

// decimals is clamped to kMaxDecimals. kNoSkip is always set; kBase and kNegate follow the file.
TSPCParameter SmpParameter(const SmpSettings& s, std::string_view name) {
  TSPCParameter p;
  p.kind = DataKind::Var;
  p.name = CutToChars(name, TSPCParameter::kNameMax);
  p.unit = CutToChars(s.unit, TSPCParameter::kUnitMax);
  p.decimals = std::min(s.decimals, kMaxDecimals);
  // A multiplier code the parameter cannot hold becomes 0 and gives no relative entry, since the
  // values are already absolute.
  const bool keepsMultiplier = s.multiplierCode <= kMaxMultiplierCode;
  std::uint16_t flags = param_flag::kNoSkip;
  if (s.base) flags |= param_flag::kBase;
  if (s.negate) flags |= param_flag::kNegate;
  if (s.relative && keepsMultiplier) flags |= param_flag::kRelative;
  p.SetFlags(flags);
  p.SetTolerance(s.lsl, s.usl, s.nominal);
  p.SetDataLimits(s.minValue, s.maxValue, std::nullopt);
  p.baseValue = s.base.value_or(0);
  p.multiplierCode = keepsMultiplier ? s.multiplierCode : 0;
  return p;
}

std::unique_ptr<TDatasetSPC> BuildSmpDataset(const SmpFile& file, const std::string& fileName) {
  auto ds = std::make_unique<TDatasetSPC>();
  ds->processName = CutToChars(file.settings.processName, TDatasetSPC::kProcessNameMax);
  ds->comment = CutToChars(file.settings.comment, TDatasetSPC::kCommentMax);
  ds->responsible = CutToChars(file.settings.responsible, TDatasetBasic::kResponsibleMax);
  SmpImportChoice choice;
  choice.newParameterName = file.settings.parameterName;
  choice.newBlockName = "Блок 1";
  choice.commonData = true;
  SmpTransferResult transfer;
  std::string error;
  // A new dataset has room for the parameter and the block, and the file's 999 samples of 200
  // values fit any block: the transfer cannot be refused.
  if (!TransferSmpFile(*ds, file, choice, transfer, error)) return nullptr;
  std::error_code ec;
  const fs::path path = fs::absolute(fileName, ec);
  ds->fileName = path.string();
  ds->folder = path.parent_path().string();
  ds->loaded = true;
  ds->loadedAt = platform::Current<platform::IClock>().Now();
  ds->RebuildOrderLists();
  ds->RebuildBlockLists();
  RefreshDerivedData(*ds);
  return ds;
}

std::string SmpEmptyText(const std::string& fileName) {
  return "Файл " + fileName + " пуст - нет ни одной выборки. Импорт невозможен";
}

// Notices are shown before the check, so a failed or empty read still shows its windows.
std::unique_ptr<TDatasetSPC> LoadSmpFile(const std::string& fileName) {
  const SmpReadResult result = ReadSmpFile(fileName);
  ShowSmpNotices(result);
  if (!result.Ok()) return nullptr;
  // A read that succeeds but yields no SAMPLE still makes no dataset.
  if (result.file->samples.empty()) {
    ShowError(SmpEmptyText(fileName), 0, kSmpPlace);
    return nullptr;
  }
  return BuildSmpDataset(*result.file, fileName);
}

}  // namespace mv
