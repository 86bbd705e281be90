#pragma once
// Sample files of the program's DOS version (extension smp): text files of one parameter, its
// settings as commands and its samples as value lines. The program reads them (into a new
// dataset, or into a parameter and block of an open one) and never writes them.
//
// The bytes are code page 866 (through the DOS-to-Windows table below) or, after a UTF-8
// byte-order mark, UTF-8. Lines end in CR LF, LF or a lone CR and hold at most 255 characters
// (the rest of a longer line is not read). Each line is trimmed; an empty line or one that
// begins with ";" is skipped; one that begins with "-", "." or a digit is a value; any other
// line is a command word (compared in upper case) and its argument.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "spc/dataset_spc.h"

namespace mv {

inline constexpr std::size_t kSmpLineMax = 255;
inline constexpr std::size_t kSmpCommandMax = 30;
inline constexpr std::size_t kSmpMaxSamples = 999;
inline constexpr int kSmpFormatVersion = 2;
// The multiplier code of 0.000001, which a parameter cannot hold (its codes are 0..5).
inline constexpr std::uint8_t kSmpMicroMultiplierCode = 6;
// The title of the reader's windows (the error window's source tag).
inline constexpr const char* kSmpPlace = "SMP file";

// One byte of code page 866 as Windows-1251: 80h..AFh and E0h..EFh the Cyrillic letters,
// F0h/F1h "Ё"/"ё", the box-drawing bytes as "#", "|" or "-"; every other byte as it is.
unsigned char Cp866ToCp1251(unsigned char byte);
// Code page 866 bytes as UTF-8 text.
std::string Cp866ToUtf8(std::string_view bytes);

// The file's lines as UTF-8 text, each cut to kSmpLineMax characters (not yet trimmed).
std::vector<std::string> SplitSmpLines(std::string_view bytes);

// What the file sets for its parameter and dataset.
struct SmpSettings {
  std::string processName;  // MACHINE / PROCESS
  std::string comment;
  std::string parameterName;
  std::string responsible;
  std::string unit;
  std::uint8_t decimals = 0;
  std::optional<double> lsl;  // LOLIMIT
  std::optional<double> usl;  // UPLIMIT
  std::optional<double> minValue;  // LOVALUE
  std::optional<double> maxValue;  // UPVALUE
  std::optional<double> nominal;
  std::optional<double> base;
  std::uint8_t multiplierCode = 0;  // 0..5, or kSmpMicroMultiplierCode
  double multiplier = 1;
  bool negate = false;    // the changed-sign mark
  bool relative = false;  // VALUES REL
  bool numbers = false;   // NUMBERS ON
};

struct SmpSample {
  std::optional<TDateTime> date;  // whole days
  std::optional<TDateTime> time;  // fraction of a day
  std::string event;
  std::string note;
  std::vector<double> values;  // absolute, at most kMaxPoints
};

struct SmpFile {
  SmpSettings settings;
  std::vector<SmpSample> samples;  // at most kSmpMaxSamples
  int minPoints = 0;  // values per sample, over every sample (0 without samples)
  int maxPoints = 0;
};

// A window the reading shows: the line errors (also those after which the reading goes on) and
// the information when it stops early or drops values.
struct SmpNotice {
  bool error = true;
  std::string text;
  int line = 0;          // a line error's line number (0 for the other notices)
  std::string lineText;  // and the line as read
};

struct SmpReadResult {
  std::optional<SmpFile> file;  // only on success
  std::vector<SmpNotice> notices;  // in the order they arose; on failure the last is its error
  std::vector<std::string> logLines;
  bool Ok() const { return file.has_value(); }
};

// "Строка" + no-break space + n + ": " + message + "  [" + line + "]".
std::string SmpLineError(int lineNumber, std::string_view message, std::string_view line);

// Reads the file's bytes. Values of a relative file are converted as the parameter it creates
// converts them (base + v·m, or base − v·m with the changed sign). A sample keeps 200 values
// and a value before the first SAMPLE has no sample: such values are left out, with a log
// line for each sample that lost some and one information at the end.
SmpReadResult ReadSmpBytes(std::string_view bytes);
// The same from a file: "Файл не найден:" CR LF name when it is missing, "Сбой при чтении
// файла" CR LF name CR LF CR LF the system's text when it cannot be read.
SmpReadResult ReadSmpFile(const std::string& fileName);

// Shows the reading's windows (errors with the source tag kSmpPlace) and logs its lines.
void ShowSmpNotices(const SmpReadResult& result, int slot = 0);

// The file's parameter as a quantitative parameter named `name` (order number left to the
// dataset): unit, decimals, the limits the file gives, base, multiplier and changed sign, and
// with VALUES REL relative entry (not for the multiplier 0.000001, which no parameter holds).
TSPCParameter SmpParameter(const SmpSettings& settings, std::string_view name);

// A new dataset of the file: its process, comment and responsible person, the file's parameter
// and the block "Блок 1" with every sample, finished as a loaded data file is (lists, block
// number, statistics and filters). Its file name is fileName; it has never been saved.
std::unique_ptr<TDatasetSPC> BuildSmpDataset(const SmpFile& file, const std::string& fileName);

// A file without a sample (empty, or settings only) is never made a dataset of no samples, nor
// imported: "Файл <name> пуст - нет ни одной выборки. Импорт невозможен".
std::string SmpEmptyText(const std::string& fileName);

// The shell's open of an smp file: reads it, shows the reading's windows, builds the dataset.
// Nothing on failure, and nothing of a file without samples (SmpEmptyText).
std::unique_ptr<TDatasetSPC> LoadSmpFile(const std::string& fileName);

}  // namespace mv
