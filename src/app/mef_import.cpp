/*
 * Checks an exchange text file, builds an ImportPlan from it, renders the file as an HTML source
 * page, and carries a passed plan into a new or the current SPC dataset. CheckImport and
 * CheckImportBytes reset the plan, get the bytes, split them into lines and commands, and let
 * Interpret run a Checker over the commands in order until the first failure or END; a passed
 * check ends with a summary, and the listing is built in every case that reaches CheckLines or a
 * size or read failure. The plan is the only state shared by the check, the listing and
 * ExecuteImport, and ExecuteImport refuses a plan whose passed flag is not set. ExecuteImport
 * first does everything that can fail while the target dataset is left as it was, then changes the
 * dataset in one pass.
 */
#include "app/mef_import.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "app/dataset_access.h"
#include "app/import_refresh.h"
#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_facts.h"
#include "core/file_routines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "reports/report_kinds.h"
#include "spc/spc_file.h"
#include "spc/value_parsers.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCrLf = "\r\n";
constexpr int kVersionWritten = 3;
constexpr int kCodepage = 1251;
constexpr std::int32_t kMaxAttrSampleSize = 32767;  // a sample's size is a 16-bit count

platform::ILog& Log() { return platform::Current<platform::ILog>(); }

// Maps a kind to the slot of the two-element counters (newParameters, usedParameters, newBlocks,
// usedBlocks): Attr goes to 1, every other kind to 0.
std::size_t KindIndex(DataKind kind) { return kind == DataKind::Attr ? 1 : 0; }

std::string InQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "(KEYVALUE)": the key and the value written together, as the messages about a value name them.
std::string KeyValue(const MefPairView& pair) {
  // Key and value are joined with no separator: key "LSL" with value "abc" gives "(LSLabc)".
  std::string text = "(";
  text.append(pair.key).append(pair.value) += ')';
  return text;
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  // Width is compared with CharCount(text), not with text.size(), and a text already at or past
  // the width is returned whole, not cut.
  const std::size_t count = CharCount(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

// Pads with leading spaces only: 7 at width 4 gives "   7", while 12345 stays "12345".
std::string RightAligned(int n, std::size_t width) {
  std::string text = std::to_string(n);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// The name with its extension replaced by ".mvl".
std::string WithMvlExtension(const std::string& name) {
  fs::path path(name);
  // replace_extension swaps an existing extension or adds one: "/in/data.txt" and "/in/data" both
  // become the same name ending in "data.mvl".
  path.replace_extension(".mvl");
  return path.string();
}

// "(ошибка #2: файл не найден)": the system's text without its own trailing code.
std::string ReadFailureText(const std::string& fileName, int code) {
  std::string text = FileErrorText(code);
  const std::string suffix = " (#" + std::to_string(code) + ")";
  // When the system text already ends in " (#code)", that tail is cut, so the code is shown once
  // in the final message.
  if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
    text.resize(text.size() - suffix.size());
  }
  return "Сбой при чтении файла " + fileName + " (ошибка #" + std::to_string(code) + ": " + text + ")";
}

// Folds each byte into the running value by xor and multiply, then mixes in 0xFF after the field,
// so that "ab" followed by "c" and "a" followed by "bc" give different results.
std::uint64_t Mix(std::uint64_t h, std::string_view bytes) {
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  h ^= 0xFF;
  return h * 1099511628211ULL;
}

// Integers enter the digest through their decimal text, the same way as names do.
std::uint64_t Mix(std::uint64_t h, std::int64_t n) { return Mix(h, std::to_string(n)); }

// --- the check ---

class Checker {
 public:
  // Runs each command against the plan, filling its target, parameter and block entries, samples,
  // point starts and values; m_current is set only by USE CURRENT DATASET and is the dataset that
  // later USE PARAMETER and USE BLOCK commands look up.
  Checker(ImportPlan& plan, ImportShell& shell) : m_plan(plan), m_shell(shell) {}

  // The command's failure message, "" when it passed.
  std::string Run(const MefCommandView& c) {
    // An error found while the commands were being read wins over every check of the command's
    // kind.
    if (!c.error.empty()) return std::string(c.error);
    // Kept for R1 to R5, which name the command being checked.
    m_name = MefCommandWords(c.kind);
    switch (c.kind) {
      case MefCommandKind::Unknown: return UnknownCommand(c);
      // FORMAT only sets a flag; DatasetChecks later needs both this flag and a nonzero version
      // before a dataset command is accepted.
      case MefCommandKind::Format: m_plan.formatSeen = true; return {};
      case MefCommandKind::Version: return Version(c);
      case MefCommandKind::Codepage: return Codepage(c);
      case MefCommandKind::CreateDataset: return CreateDataset(c);
      case MefCommandKind::UseCurrentDataset: return UseCurrentDataset();
      case MefCommandKind::CreateParameter: return CreateParameter(c);
      case MefCommandKind::UseParameter: return UseParameter(c);
      case MefCommandKind::CreateBlock: return CreateBlock(c);
      case MefCommandKind::UseBlock: return UseBlock(c);
      case MefCommandKind::AddSample: return AddSample(c);
      case MefCommandKind::AddPoint: return AddPoint(c);
      case MefCommandKind::End:
        // END right after an ADD POINT that stored no value is refused; otherwise ended makes
        // Interpret stop, so commands after END are never checked.
        if (m_plan.emptyPoint) return R3();
        ended = true;
        return {};
    }
    // Reached only by a kind outside the enumerators listed above.
    return {};
  }

  bool ended = false;

 private:
  // R1 to R5 are the shared refusals for commands given out of order, each naming the current
  // command.
  std::string R1() const { return "команда " + m_name + " недопустима, пока не определен набор данных"; }
  std::string R2() const { return "команда " + m_name + " недопустима, пока не определен блок выборок"; }
  std::string R3() const {
    return "команда " + m_name + " недопустима, т.к. предыдущая команда ADD POINT не содержит значений каких-либо параметров";
  }
  std::string R4() const {
    return "команда " + m_name + " недопустима, пока не определены параметры (команды CREATE PARAMETER / USE PARAMETER)";
  }
  std::string R5() const { return "команду " + m_name + " недопустимо использовать с вновь создаваемым набором данных"; }
  // Names only the key of the pair, so the whole command text is left to Fail's listing.
  static std::string R6(const MefPairView& pair) { return "неизвестный параметр команды (" + std::string(pair.key) + ")"; }

  bool NoDataset() const { return m_plan.target == ImportTarget::None; }
  bool NewTarget() const { return m_plan.target == ImportTarget::NewDataset; }
  const TDatasetSPC* Current() const { return m_current; }

  static std::string UnknownCommand(const MefCommandView& c) {
    // A command text starting with '*' is a continuation line with no command before it; other
    // texts are named by their first token, or by nothing when they have no token.
    if (!c.text.empty() && c.text.front() == '*') {
      return "Обнаружен символ продолжения команды, но сама команда предварительно не определена";
    }
    const std::vector<MefToken> tokens = TokenizeMefText(c.text);
    return "неизвестная команда (" + (tokens.empty() ? std::string() : tokens.front().text) + ")";
  }

  static std::optional<std::int32_t> PositionalInteger(const MefCommandView& c, std::string& error) {
    // A missing positional argument fails with an empty token in the message; a present but
    // unparsable one quotes that token.
    const std::string token(c.positional.value_or(std::string_view{}));
    std::optional<std::int32_t> n;
    if (c.positional) n = ParseExchangeInteger(token);
    if (!n) error = "неверно указано целое число - " + token;
    return n;
  }

  std::string Version(const MefCommandView& c) {
    std::string error;
    const auto n = PositionalInteger(c, error);
    if (!n) return error;
    // The version is stored even when it is out of range; only 1 through kVersionWritten pass.
    m_plan.version = static_cast<std::uint16_t>(*n);
    if (*n < 1 || *n > kVersionWritten) {
      return "неподдерживаемая версия формата файла (" + std::to_string(*n) + " вместо " +
             std::to_string(kVersionWritten) + ")";
    }
    return {};
  }

  std::string Codepage(const MefCommandView& c) {
    std::string error;
    const auto n = PositionalInteger(c, error);
    if (!n) return error;
    // As with the version, the value is kept before the test, and only kCodepage itself passes.
    m_plan.codepage = static_cast<std::uint16_t>(*n);
    if (*n != kCodepage) {
      return "неподдерживаемая кодовая страница - " + std::to_string(*n) + " (допустимо " + std::to_string(kCodepage) + ")";
    }
    return {};
  }

  std::string DatasetChecks() const {
    // Both dataset commands need FORMAT and VERSION before them, and a target already set refuses
    // a second dataset command in the same file.
    if (!m_plan.formatSeen || m_plan.version == 0) {
      return "формат файла не идентифицирован (требуются команды MORVALEN EXCHANGE FORMAT и VERSION)";
    }
    if (!NoDataset()) return "набор уже был определен ранее в данном файле";
    return {};
  }

  // SAVEAS and PATTERN: placeholders expanded; a bare name goes into the import file's folder.
  std::string FileNameValue(std::string_view value) const {
    std::string name = m_shell.ExpandPath(value);
    // A name with neither slash nor backslash goes into the import file's folder, and an empty
    // name stays empty: "a.mvl" read from a file in "/in" becomes "/in/a.mvl".
    if (name.find_first_of("/\\") == std::string::npos && !name.empty()) {
      name = (fs::path(m_plan.folder) / name).string();
    }
    // Backslashes are turned into forward slashes after the folder is joined, so "sub\a.mvl"
    // becomes "sub/a.mvl".
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  }

  std::string CreateDataset(const MefCommandView& c) {
    if (std::string e = DatasetChecks(); !e.empty()) return e;
    // The existing counts are zero because the new dataset is empty at check time; parameters a
    // template brings are only known at execution, which checks names and limits again.
    m_plan.target = ImportTarget::NewDataset;
    m_plan.existingParameters = 0;
    m_plan.existingBlocks = 0;
    for (const MefPairView& p : c.pairs) {
      const std::string_view k = p.key;
      if (k == "PROCESS") {
        m_plan.process = p.value;
      } else if (k == "COMMENT") {
        m_plan.comment = p.value;
      } else if (k == "RESPONSIBLE") {
        m_plan.responsible = p.value;
      } else if (k == "UNIT") {
        m_plan.unit = p.value;
      } else if (k == "DETAIL") {
        m_plan.detail = p.value;
      } else if (k == "OPERATION") {
        m_plan.operation = p.value;
      } else if (k == "NOTE") {
        m_plan.note = p.value;
      } else if (k == "SAVEAS") {
        // A blank SAVEAS clears the name, and Interpret then takes the target name from the import
        // file's own name.
        m_plan.saveAs = Trim(p.value).empty() ? std::string() : FileNameValue(Trim(p.value));
      } else if (k == "PATTERN") {
        m_plan.templateName = FileNameValue(Trim(p.value));
        // The template name is expanded even when blank, but only a non-blank value requests a
        // template.
        m_plan.templateRequested = !Trim(p.value).empty();
      } else if (k == "PATTERNOPT") {
        const std::string lower = LowerCase(p.value);
        // Both options are substring tests on the lowercased value; "nodata" implies "noblocks",
        // so either option drops the template's blocks.
        m_plan.templateNoData = lower.find("nodata") != std::string::npos;
        m_plan.templateNoBlocks = m_plan.templateNoData || lower.find("noblocks") != std::string::npos;
      } else {
        // Any other key fails the whole command.
        return R6(p);
      }
    }
    return {};
  }

  std::string UseCurrentDataset() {
    if (std::string e = DatasetChecks(); !e.empty()) return e;
    // Needs an open dataset that the shell reports as SPC; the stamp taken here is what
    // ExecuteImport compares with the dataset before it changes anything.
    TDatasetSPC* current = m_shell.CurrentDataset();
    if (current == nullptr) return "нет текущего открытого набора данных";
    if (!m_shell.CurrentIsSpc()) return "текущий открытый набор не является набором данных SPC";
    m_current = current;
    m_plan.target = ImportTarget::CurrentDataset;
    m_plan.existingParameters = current->ParameterCount();
    m_plan.existingBlocks = current->BlockCount();
    m_plan.stamp = StampOf(*current);
    return {};
  }

  // The positional name, trimmed and cut to `max`; empty after setting `error`.
  std::string NameOf(const MefCommandView& c, std::size_t max, std::string& error) const {
    // Leading and trailing blanks are trimmed before the empty test, so a name of spaces is
    // refused.
    const std::string_view name = c.positional ? Trim(*c.positional) : std::string_view{};
    if (name.empty()) {
      error = "не указано название в команде " + m_name;
      return {};
    }
    // Longer names are cut to max characters rather than refused.
    return CutToChars(name, max);
  }

  std::string NameCheck(std::string_view text) const {
    // An empty text passes, which lets an absent SHORTNAME through.
    if (text.empty()) return {};
    // With the current dataset as target, a name already in the dataset is refused; FindParameter
    // gives 0 when the name is not there.
    if (m_plan.target == ImportTarget::CurrentDataset && Current() && Current()->FindParameter(text) != 0) {
      return "невозможно создать параметр с названием " + InQuotes(text) +
             ", т.к. такой параметр уже существует в наборе данных";
    }
    // Entries from USE PARAMETER are skipped; each name and short name already requested by CREATE
    // PARAMETER blocks the text, compared by SameText.
    for (const ImportParameter& e : m_plan.parameters) {
      if (!e.isNew) continue;
      if (SameText(e.name, text) || (!e.shortName.empty() && SameText(e.shortName, text))) {
        return "невозможно создать параметр с названием " + InQuotes(text) +
               ", т.к. его создание уже ранее запрошено в импортируемом файле";
      }
    }
    return {};
  }

  std::string CreateParameter(const MefCommandView& c) {
    if (NoDataset()) return R1();
    // The limit counts existing and requested parameters of both kinds, and >= accounts for the
    // one being added: with kMaxParameters already reached by existing plus new, the next one is
    // refused.
    if (m_plan.existingParameters + static_cast<int>(m_plan.newParameters[0] + m_plan.newParameters[1]) >=
        static_cast<int>(kMaxParameters)) {
      return "невозможно создать параметр, т.к. их количество в наборе данных превысит максимально допустимое (" +
             std::to_string(kMaxParameters) + ")";
    }
    std::string error;
    const std::string name = NameOf(c, TSPCParameter::kNameMax, error);
    if (!error.empty()) return error;
    if (std::string e = NameCheck(name); !e.empty()) return e;
    // The entry is appended before its keys are checked; a failing key leaves it in the plan, but
    // the plan then does not pass.
    m_plan.parameters.emplace_back();
    ImportParameter& entry = m_plan.parameters.back();
    entry.name = name;
    for (const MefPairView& p : c.pairs) {
      const std::string_view k = p.key;
      if (k == "SHORTNAME") {
        // The short name is trimmed, cut and checked against the same names as a full name.
        const std::string shortName = CutToChars(Trim(p.value), TSPCParameter::kShortNameMax);
        if (std::string e = NameCheck(shortName); !e.empty()) return e;
        entry.shortName = shortName;
      } else if (k == "NOTE") {
        entry.note = CutToChars(p.value, TSPCParameter::kNoteMax);
      } else if (k == "ALIAS") {
        entry.alias = CutToChars(p.value, kMefKeyMax);
      } else if (k == "UNIT") {
        entry.unit = CutToChars(p.value, TSPCParameter::kUnitMax);
      } else if (k == "DECIMALS") {
        // Decimals must parse as an integer from 0 through kMaxDecimals.
        const auto n = ParseExchangeInteger(p.value);
        if (!n || *n < 0 || *n > kMaxDecimals) return "неверное кол-во десятичных знаков " + KeyValue(p);
        entry.decimals = static_cast<std::uint8_t>(*n);
      } else if (k == "DATATYPE") {
        const auto kind = ParseDataKind(p.value);
        if (!kind) return "неверно указан тип данных (" + std::string(p.value) + ")";
        entry.kind = *kind;
      } else if (k == "TYPE") {
        const auto type = ParseAttrType(p.value);
        if (!type) return "неверный тип измерений " + KeyValue(p);
        entry.countsUnits = *type == AttrType::Units;
      } else if (k == "MUL") {
        const auto code = ParseMultiplier(p.value);
        if (!code) return "неверно указан множитель " + KeyValue(p);
        entry.multiplierCode = *code;
      } else if (std::optional<double>* slot = NumberSlot(entry, k)) {
        const TypedNumber number = ParseExchangeNumber(p.value);
        if (number.status != TypedNumberStatus::Ok) return "неверно указано дробное значение " + KeyValue(p);
        *slot = number.value;
      } else if (bool* flag = BooleanSlot(entry, k)) {
        const auto value = ParseExchangeBoolean(p.value);
        if (!value) return "неверное значение " + KeyValue(p);
        *flag = *value;
      } else {
        return R6(p);
      }
    }
    // Only quantitative parameters compare their bounds, and only when both of a pair are given;
    // equal bounds are refused as well, since upper <= lower fails.
    if (entry.kind == DataKind::Var) {
      const auto notAbove = [](const std::optional<double>& lower, const std::optional<double>& upper) {
        return lower && upper && *upper <= *lower;
      };
      if (notAbove(entry.lsl, entry.usl)) return "Верхняя граница допуска должна быть больше нижней";
      if (notAbove(entry.lrl, entry.url)) return "Верхняя граница регулирования должна быть больше нижней";
      if (notAbove(entry.minValue, entry.maxValue)) {
        return "Максимально возможное значение должно быть больше минимально возможного";
      }
    }
    // The alias is required because ADD POINT finds parameters only by alias.
    if (entry.alias.empty()) return "не указан псевдоним параметра процесса";
    // The count for the parameter's kind grows only once every key and bound has passed.
    ++m_plan.newParameters[KindIndex(entry.kind)];
    return {};
  }

  static std::optional<double>* NumberSlot(ImportParameter& e, std::string_view key) {
    if (key == "LSL") return &e.lsl;
    if (key == "USL") return &e.usl;
    if (key == "NOMINAL") return &e.nominal;
    if (key == "LRL") return &e.lrl;
    if (key == "URL") return &e.url;
    if (key == "MINVAL") return &e.minValue;
    if (key == "MAXVAL") return &e.maxValue;
    if (key == "DEFVAL") return &e.defaultValue;
    if (key == "BASE") return &e.base;
    return nullptr;
  }

  static bool* BooleanSlot(ImportParameter& e, std::string_view key) {
    if (key == "RELATIVE") return &e.relative;
    if (key == "NEGATIVE") return &e.negate;
    if (key == "NOSKIP") return &e.noSkip;
    return nullptr;
  }

  std::string UseParameter(const MefCommandView& c) {
    // USE PARAMETER is accepted only with the current dataset as target, since a new dataset has
    // no parameters to use at check time.
    if (NoDataset()) return R1();
    if (NewTarget()) return R5();
    std::string error;
    const std::string name = NameOf(c, TSPCParameter::kNameMax, error);
    if (!error.empty()) return error;
    const int position = Current()->FindParameter(name);
    if (position == 0) return "параметр с именем " + InQuotes(name) + " не существует в наборе";
    // A dataset parameter may be used once per file; entries are matched by their 1-based
    // position.
    for (const ImportParameter& e : m_plan.parameters) {
      if (!e.isNew && e.position == position) {
        return "использование параметра с именем " + InQuotes(name) + " уже ранее запрошено в импортируемом файле";
      }
    }
    std::string alias;
    for (const MefPairView& p : c.pairs) {
      // Only ALIAS is read here and other keys are passed over; with several ALIAS keys the last
      // one counts.
      if (p.key == "ALIAS") alias = CutToChars(p.value, kMefKeyMax);
    }
    if (alias.empty()) return "не указан псевдоним параметра процесса";
    // The dataset's own name, unit and kind are copied, so the file cannot change them through USE
    // PARAMETER.
    const TSPCParameter& parameter = *Current()->Parameter(position);
    ImportParameter entry;
    entry.isNew = false;
    entry.position = static_cast<std::int16_t>(position);
    entry.name = parameter.name;
    entry.unit = parameter.unit;
    entry.kind = parameter.kind;
    // countsUnits follows the dataset parameter's attribute type, which AddPoint then uses to
    // bound values by the sample size.
    entry.countsUnits = parameter.kind == DataKind::Attr && parameter.Type() == AttrType::Units;
    entry.alias = alias;
    m_plan.parameters.push_back(std::move(entry));
    ++m_plan.usedParameters[KindIndex(parameter.kind)];
    return {};
  }

  int NewBlockCount() const { return m_plan.newBlocks[0] + m_plan.newBlocks[1]; }

  std::string CreateBlock(const MefCommandView& c) {
    // A block needs a dataset, no pending empty point, and at least one parameter entry before it.
    if (NoDataset()) return R1();
    if (m_plan.emptyPoint) return R3();
    if (m_plan.parameters.empty()) return R4();
    // As with parameters, existing plus requested blocks of both kinds count against kMaxBlocks,
    // with >= covering the block being added.
    if (m_plan.existingBlocks + NewBlockCount() >= static_cast<int>(kMaxBlocks)) {
      return "невозможно создать блок, т.к. их количество в наборе превысит максимум";
    }
    std::string error;
    const std::string name = NameOf(c, TSPCBlock::kNameMax, error);
    if (!error.empty()) return error;
    m_plan.blocks.emplace_back();
    ImportBlock& entry = m_plan.blocks.back();
    entry.name = name;
    for (const MefPairView& p : c.pairs) {
      const std::string_view k = p.key;
      if (k == "NOTE") {
        entry.note = CutToChars(p.value, TSPCBlock::kNoteMax);
      } else if (k == "SAMPLEFREQ") {
        entry.frequency = CutToChars(p.value, TSPCBlock::kFrequencyMax);
      } else if (k == "DATATYPE") {
        const auto kind = ParseDataKind(p.value);
        if (!kind) return "неверно указан тип данных (" + std::string(p.value) + ")";
        entry.kind = *kind;
      } else if (k == "SAMPLEDATE") {
        // An unparsable SAMPLEDATE leaves the dates and times flags as they were, with no error.
        if (const auto flags = ParseSampleDates(p.value)) {
          entry.dates = (*flags & block_flag::kDates) != 0;
          entry.times = (*flags & block_flag::kTimes) != 0;
        }
      } else if (k == "SAMPLESIZE") {
        const auto n = ParseExchangeInteger(p.value);
        // The allowed size depends on the kind known when SAMPLESIZE is read; the text is kept so
        // the recheck below can quote it.
        const std::int32_t max =
            entry.kind == DataKind::Var ? static_cast<std::int32_t>(kMaxPoints) : kMaxAttrSampleSize;
        if (!n || *n < 1 || *n > max) return "неверный объем выборки " + KeyValue(p);
        entry.fixedSize = static_cast<std::uint16_t>(*n);
        entry.fixedSizeText = KeyValue(p);
      } else {
        return R6(p);
      }
    }
    // A quantitative block never holds more points than a sample may have, whatever order
    // the keys came in.
    if (entry.kind == DataKind::Var && entry.fixedSize > kMaxPoints) return "неверный объем выборки " + entry.fixedSizeText;
    // Counted only after every key has passed.
    ++m_plan.newBlocks[KindIndex(entry.kind)];
    return {};
  }

  std::string UseBlock(const MefCommandView& c) {
    if (NoDataset()) return R1();
    // Unlike CREATE BLOCK, the parameter check comes before the empty-point check here, so a file
    // with both faults gets R4.
    if (m_plan.parameters.empty()) return R4();
    if (m_plan.emptyPoint) return R3();
    if (NewTarget()) return R5();
    std::string error;
    const std::string name = NameOf(c, TSPCBlock::kNameMax, error);
    if (!error.empty()) return error;
    const int position = Current()->FindBlock(name);
    if (position == 0) return "блок с именем " + InQuotes(name) + " не существует в наборе";
    for (const ImportBlock& e : m_plan.blocks) {
      if (!e.isNew && e.position == position) {
        return "использование блока с именем " + InQuotes(name) + " уже ранее запрошено в импортируемом файле";
      }
    }
    bool clear = false;
    for (const MefPairView& p : c.pairs) {
      // CLEAR is the only key accepted; any other key fails the command.
      if (p.key != "CLEAR") return R6(p);
      const auto value = ParseExchangeBoolean(p.value);
      if (!value) return "неверно указано логическое значение " + KeyValue(p);
      clear = *value;
    }
    const TSPCBlock& block = *Current()->Block(position);
    ImportBlock entry;
    entry.isNew = false;
    entry.position = static_cast<std::int16_t>(position);
    entry.kind = block.kind;
    entry.name = block.name;
    entry.clear = clear;
    // keptSamples is how many of the block's samples stay, which AddSample adds to its own count
    // for the sample limit.
    entry.keptSamples = clear ? 0 : block.SampleCount();
    m_plan.blocks.push_back(std::move(entry));
    ++m_plan.usedBlocks[KindIndex(block.kind)];
    return {};
  }

  std::string AddSample(const MefCommandView& c) {
    // Samples always go to the last block entry, created or used.
    if (m_plan.blocks.empty()) return R2();
    if (NoDataset()) return R1();
    if (m_plan.emptyPoint) return R3();
    ImportBlock& block = m_plan.blocks.back();
    // Samples that stay and samples already added count together: with keptSamples plus added
    // equal to kMaxSamples, the next sample is refused.
    if (block.keptSamples + static_cast<int>(block.samples.size()) >= static_cast<int>(kMaxSamples)) {
      return "невозможно создать выборку, т.к. их количество в блоке " + InQuotes(block.name) +
             " превысит максимально допустимое";
    }
    ImportSample sample;
    bool sizeGiven = false;
    for (const MefPairView& p : c.pairs) {
      const std::string_view k = p.key;
      if (k == "NOTE") {
        sample.note = CutToChars(p.value, TSPCSample::kTextMax);
      } else if (k == "EVENT") {
        sample.event = CutToChars(p.value, TSPCSample::kTextMax);
      } else if (k == "DATE") {
        const auto date = ParseDayFirstDate(p.value);
        if (!date) return "дата указана неверно " + KeyValue(p);
        sample.date = *date;
        sample.dateGiven = true;
      } else if (k == "TIME") {
        const auto time = ParseClockTime(p.value);
        if (!time) return "время указано неверно " + KeyValue(p);
        sample.time = *time;
        sample.timeGiven = true;
      } else if (k == "ACTIVE") {
        const auto value = ParseExchangeBoolean(p.value);
        if (!value) return "неверное значение " + KeyValue(p);
        sample.active = *value;
      } else if (k == "SIZE") {
        // SIZE is allowed only in attribute blocks and must lie from 1 through kMaxAttrSampleSize.
        if (block.kind != DataKind::Attr) {
          return "параметр " + std::string(k) + " может присутствовать только в выборках альтернативного блока";
        }
        const auto n = ParseExchangeInteger(p.value);
        if (!n || *n < 1 || *n > kMaxAttrSampleSize) return "неверный объем выборки " + KeyValue(p);
        sample.size = *n;
        sizeGiven = true;
      } else {
        return R6(p);
      }
    }
    // A time alone is refused; a date alone is accepted.
    if (sample.timeGiven && !sample.dateGiven) return "указано время, но не указана дата выборки";
    // An attribute sample must give its size, which AddPoint compares with unit counts.
    if (block.kind == DataKind::Attr && !sizeGiven) return "не указан объем выборки альтернативных данных";
    // The sample's points are the next entries of pointStarts, in order, because ADD POINT always
    // appends to the last sample of the last block.
    sample.firstPoint = static_cast<std::uint32_t>(m_plan.pointStarts.size());
    block.samples.push_back(std::move(sample));
    ++m_plan.samples;
    return {};
  }

  std::string AddPoint(const MefCommandView& c) {
    if (m_plan.blocks.empty()) return R2();
    if (NoDataset()) return R1();
    if (m_plan.emptyPoint) return R3();
    ImportBlock& block = m_plan.blocks.back();
    // A point needs a sample in the current block.
    if (block.samples.empty()) return "команда " + m_name + " недопустима, пока не определена выборка";
    ImportSample& sample = block.samples.back();
    if (sample.pointCount >= kMaxPoints) {
      return "невозможно создать замер, т.к. их количество в текущей выборке достигло максимума";
    }
    // An attribute sample takes exactly one point.
    if (block.kind == DataKind::Attr && sample.pointCount > 0) {
      return "выборка в блоке альтернативных данных должна иметь только один замер";
    }
    // pointStarts holds, for each point, the index in values of its first value; a point's values
    // end where the next point's start or at the end of values. Two points with 2 and 3 values
    // give starts {0, 2} and 5 values.
    m_plan.pointStarts.push_back(static_cast<std::uint32_t>(m_plan.values.size()));
    ++sample.pointCount;
    ++m_plan.points;
    // Stays true until a value is stored, so a point with no pairs makes the next CREATE BLOCK,
    // USE BLOCK, ADD SAMPLE, ADD POINT or END fail with R3.
    m_plan.emptyPoint = true;
    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
      const MefPairView& p = c.pairs[i];
      const std::size_t entry = EntryOfAlias(i, p.key);
      // EntryOfAlias gives parameters.size() when no entry has the alias.
      if (entry == m_plan.parameters.size()) return "не найден параметр с псевдонимом " + InQuotes(p.key);
      const ImportParameter& parameter = m_plan.parameters[entry];
      // A value may go only to a parameter of the block's kind.
      if (parameter.kind != block.kind) {
        return "тип параметра " + InQuotes(parameter.name) + " не совпадает с типом блока " + InQuotes(block.name);
      }
      const TypedNumber number = ParseExchangeNumber(p.value);
      if (number.status != TypedNumberStatus::Ok) return "неверно указано числовое значение " + KeyValue(p);
      const double x = number.value;
      if (block.kind == DataKind::Attr) {
        // Attribute values must be non-negative whole numbers within kSameEpsilon: 3 and 3.0 pass,
        // 2.5 and -1 are refused.
        if (x < 0 || std::fabs(x - std::round(x)) > kSameEpsilon) {
          return "значение альтернативного параметра должно быть натуральным числом " + KeyValue(p);
        }
        // A count of nonconforming units cannot exceed the sample size: with size 50, a value of
        // 51 is refused.
        if (parameter.countsUnits && x > sample.size) {
          return "значение параметра " + InQuotes(parameter.name) + " (" + FormatTrimmed(x, 0) +
                 ") превышает объем выборки (" + std::to_string(sample.size) + ")";
        }
      }
      // The entry is stored as an 8-bit index into parameters; ExecuteImport maps it to a dataset
      // position.
      m_plan.values.push_back({static_cast<std::uint8_t>(entry), x});
      m_plan.emptyPoint = false;
    }
    return {};
  }

  // The parameter entry of an alias, the first one that has it (parameters.size() when none).
  // The points of a file name their parameters in the same order one after another, so the
  // entry found for the pair at the same place of the point before is tried first. Entries are
  // only ever added at the end, so a first match stays the first one.
  std::size_t EntryOfAlias(std::size_t place, std::string_view alias) {
    const std::vector<ImportParameter>& parameters = m_plan.parameters;
    // One hint per pair place, reused modulo the hint array's size; with aliases A, B, C in each
    // point, the second point's pair at place 1 finds B by the hint with no search.
    std::size_t& hint = m_entryHints[place % m_entryHints.size()];
    if (hint < parameters.size() && parameters[hint].alias == alias) return hint;
    std::size_t entry = 0;
    while (entry < parameters.size() && parameters[entry].alias != alias) ++entry;
    // The hint moves only on a match, so a missing alias leaves it as it was.
    if (entry < parameters.size()) hint = entry;
    return entry;
  }

  ImportPlan& m_plan;
  ImportShell& m_shell;
  // Zero-initialised, so the first lookup at each place tries entry 0 first.
  std::array<std::size_t, kMefMaxPointValues> m_entryHints{};
  const TDatasetSPC* m_current = nullptr;
  std::string m_name;
};

void Fail(ImportPlan& plan, int index, const std::string& message) {
  // Index -1 marks a failure tied to no command, such as a missing dataset command or an
  // unreadable file.
  plan.passed = false;
  plan.error = message;
  plan.messageIsError = true;
  if (index >= 0) {
    const MefCommandView& c = plan.commands[static_cast<std::size_t>(index)];
    // failedCommand lets the listing colour the failing command and its lines.
    plan.failedCommand = index;
    std::string lines = std::to_string(c.firstLine);
    // The log names a command that spans lines as a range such as "12-14", while the message area
    // gives only its first line.
    if (c.lastLine != c.firstLine) lines += "-" + std::to_string(c.lastLine);
    Log().LogLine("*Error in line " + lines + ": " + message + " [" + std::string(c.text) + "]");
    plan.messageArea = "Ошибка в строке " + std::to_string(c.firstLine) + " - " + message + ":" + std::string(kCrLf) +
                       std::string(kCrLf) + std::string(c.text);
  } else {
    Log().LogLine("*" + message);
    plan.messageArea = message;
  }
  // The summary is replaced by a blank line and a pointer to the source page.
  plan.summary = {"", "В файле для импорта есть ошибки. Проверьте вкладку \"Исходный файл\""};
}

std::string ParameterLine(int number, const ImportParameter& p) {
  // Number right-aligned to four places, then the name padded to 20: number 3 gives "   3. "
  // followed by the padded name.
  std::string line = RightAligned(number, 4) + ". " + Padded(p.name, 20);
  if (p.kind == DataKind::Var) {
    if (!p.unit.empty()) line += "  " + p.unit;
  } else {
    // Attribute parameters show what they count instead of a unit.
    line += p.countsUnits ? "  (число несоответствующих изделий)" : "  (число несоответствий)";
  }
  return line;
}

std::string BlockLine(int number, const ImportBlock& b) {
  std::string line = RightAligned(number, 4) + ". " + Padded(b.name, 20) + "  " +
                     PluralRu(static_cast<std::int64_t>(b.samples.size()), " выбор", "ка", "ки", "ок");
  if (b.clear) line += " (с удалением имеющихся выборок)";
  return line;
}

void BuildSummary(ImportPlan& plan) {
  std::vector<std::string>& s = plan.summary;
  // Rebuilt from nothing, so a passed check replaces any earlier summary.
  s.clear();
  s.push_back("Данные будут помещены в " + plan.targetText);
  // Template, process and dataset texts are shown only for a new dataset.
  if (plan.target == ImportTarget::NewDataset) {
    if (plan.templateRequested) {
      std::string line = "Шаблон - " + plan.templateName;
      if (plan.templateNoData) {
        line += " (без параметров и блоков)";
      } else if (plan.templateNoBlocks) {
        line += " (без блоков)";
      }
      s.push_back(line);
    }
    s.push_back("");
    s.push_back("Процесc:       " + plan.process);
    const std::pair<const char*, const std::string*> texts[] = {
        {"Комментарий:   ", &plan.comment}, {"Ответственный: ", &plan.responsible}, {"Производство:  ", &plan.unit},
        {"Деталь:        ", &plan.detail},  {"Операция:      ", &plan.operation},   {"Примечание:    ", &plan.note},
    };
    // Empty texts are left out.
    for (const auto& [caption, text] : texts) {
      if (!text->empty()) s.push_back(caption + *text);
    }
  }
  // One section per kind, quantitative first; a kind with no parameters or blocks, new or used,
  // gets the word for none and nothing else.
  for (const DataKind kind : {DataKind::Var, DataKind::Attr}) {
    const std::size_t k = KindIndex(kind);
    s.push_back("");
    s.push_back(std::string("------------ ") + (kind == DataKind::Var ? "количествен" : "альтернатив") + "ные данные");
    if (plan.newParameters[k] + plan.usedParameters[k] + plan.newBlocks[k] + plan.usedBlocks[k] == 0) {
      s.push_back("отсутствуют");
      continue;
    }
    s.push_back("Новых параметров: " + std::to_string(plan.newParameters[k]));
    // Numbering starts over in each group, so new and used entries are each numbered from 1.
    int n = 0;
    for (const ImportParameter& p : plan.parameters) {
      if (p.kind == kind && p.isNew) s.push_back(ParameterLine(++n, p));
    }
    if (plan.usedParameters[k] > 0) {
      s.push_back("Используется существующих параметров: " + std::to_string(plan.usedParameters[k]));
      n = 0;
      for (const ImportParameter& p : plan.parameters) {
        if (p.kind == kind && !p.isNew) s.push_back(ParameterLine(++n, p));
      }
    }
    s.push_back("");
    s.push_back("Новых блоков: " + std::to_string(plan.newBlocks[k]));
    n = 0;
    for (const ImportBlock& b : plan.blocks) {
      if (b.kind == kind && b.isNew) s.push_back(BlockLine(++n, b));
    }
    if (plan.usedBlocks[k] > 0) {
      s.push_back("Используется существующих блоков: " + std::to_string(plan.usedBlocks[k]));
      n = 0;
      for (const ImportBlock& b : plan.blocks) {
        if (b.kind == kind && !b.isNew) s.push_back(BlockLine(++n, b));
      }
    }
  }
}

void Interpret(ImportPlan& plan, ImportShell& shell) {
  Log().LogLine(std::to_string(plan.lines.size()) + " lines, " + std::to_string(plan.commands.size()) + " commands");
  // The points' values are at most the pairs of the ADD POINT commands: room for them at once.
  std::size_t pointCommands = 0;
  std::size_t pointPairs = 0;
  for (const MefCommandView& c : plan.commands) {
    if (c.kind != MefCommandKind::AddPoint) continue;
    ++pointCommands;
    pointPairs += c.pairs.size();
  }
  plan.pointStarts.reserve(pointCommands);
  plan.values.reserve(pointPairs);
  Checker checker(plan, shell);
  // Stops at the first failing command, or after END; commands past END are not checked.
  for (std::size_t i = 0; i < plan.commands.size(); ++i) {
    const std::string error = checker.Run(plan.commands[i]);
    if (!error.empty()) {
      Fail(plan, static_cast<int>(i), error);
      return;
    }
    if (checker.ended) break;
  }
  // A file with no dataset command fails after the loop, with no command to point at.
  if (plan.target == ImportTarget::None) {
    Fail(plan, -1, "в файле не определен набор данных (требуется команда CREATE DATASET или USE CURRENT DATASET)");
    return;
  }
  plan.passed = true;
  if (plan.target == ImportTarget::NewDataset) {
    // The target name is SAVEAS, or else the import file's name, with the extension ".mvl":
    // "/in/data.txt" with no SAVEAS gives "/in/data.mvl".
    plan.targetFileName = WithMvlExtension(plan.saveAs.empty() ? plan.fileName : plan.saveAs);
    plan.targetText = "новый набор данных " + plan.targetFileName;
  } else {
    plan.targetText = "текущий набор данных " + shell.CurrentName();
  }
  // The message area reports the block count and the sample and point counts kept during the
  // check.
  int blocks = static_cast<int>(plan.blocks.size());
  plan.messageArea = "Все готово к импорту в " + plan.targetText + std::string(kCrLf) + std::string(kCrLf) +
                     "К-во блоков - " + std::to_string(blocks) + ", выборок - " + std::to_string(plan.samples) +
                     ", замеров - " + std::to_string(plan.points);
  BuildSummary(plan);
}

void ResetPlan(ImportPlan& plan, const std::string& fileName) {
  // A fresh plan, so nothing from an earlier check or execution is left in it; the folder is the
  // file's parent path, which FileNameValue joins bare names to.
  plan = ImportPlan{};
  plan.fileName = fileName;
  plan.folder = fs::path(fileName).parent_path().string();
}

bool CheckLines(ImportPlan& plan, std::string_view bytes, ImportShell& shell) {
  plan.lines = SplitMefLineViews(bytes, plan.source);
  plan.commands = ReadMefCommandViews(plan.lines, plan.source);
  // The listing is built whether or not the check passed, so a failed check still shows its source
  // page.
  Interpret(plan, shell);
  BuildImportListing(plan);
  return plan.passed;
}

}  // namespace

// The base shell names no dataset; ShellImportAccess overrides this.
std::string ImportShell::CurrentName() const { return {}; }

DatasetStamp StampOf(const TDatasetSPC& ds) {
  // The stamp keeps the dataset's address, changedAt and a digest of its structure; ExecuteImport
  // refuses the current dataset when any of these differ from the check.
  DatasetStamp stamp;
  stamp.dataset = &ds;
  stamp.changedAt = ds.changedAt;
  std::uint64_t h = 1469598103934665603ULL;
  // The digest covers the parameter count and each parameter's name, short name, kind and flags,
  // then the block count and each block's name, kind, sample count and flags; the contents of
  // samples beyond their count do not enter it.
  h = Mix(h, ds.ParameterCount());
  for (int i = 1; i <= ds.ParameterCount(); ++i) {
    const TSPCParameter& p = *ds.Parameter(i);
    h = Mix(Mix(Mix(h, p.name), p.shortName), static_cast<std::int64_t>(p.kind));
    h = Mix(h, static_cast<std::int64_t>(p.Flags()));
  }
  h = Mix(h, ds.BlockCount());
  for (int b = 1; b <= ds.BlockCount(); ++b) {
    const TSPCBlock& block = *ds.Block(b);
    h = Mix(Mix(h, block.name), static_cast<std::int64_t>(block.kind));
    h = Mix(Mix(h, block.SampleCount()), static_cast<std::int64_t>(block.flags));
  }
  stamp.digest = h;
  return stamp;
}

// For bytes already in memory: there are no file facts to gather, and the try number is set to 1.
bool CheckImportBytes(ImportPlan& plan, std::string_view bytes, const std::string& fileName, ImportShell& shell) {
  ResetPlan(plan, fileName);
  plan.fileSize = bytes.size();
  plan.tries = 1;
  // An oversized input fails before any line is read, and the listing built for it has no lines.
  if (bytes.size() > kMefImportMaxBytes) {
    Fail(plan, -1, "Размер файла (" + std::to_string(bytes.size()) + ") превышает максимально допустимый (" +
                       std::to_string(kMefImportMaxBytes) + ")");
    BuildImportListing(plan);
    return false;
  }
  return CheckLines(plan, bytes, shell);
}

bool CheckImport(ImportPlan& plan, const ImportOptions& options, ImportShell& shell, int tries) {
  // Facts are gathered first so the start of the import is logged even when the file cannot be
  // read.
  const std::string fileName = options.fileName;
  ResetPlan(plan, fileName);
  plan.tries = tries;
  std::uint64_t size = 0;
  TDateTime time = 0;
  FileFacts(fileName, size, time);
  plan.fileSize = size;
  plan.fileTime = time;
  Log().LogLine(ImportStartLogLine(plan));
  int code = 0;
  // Opening first gives a failure code before any read is tried, and the descriptor is closed at
  // once since the read opens the file by name.
  const int fd = OpenRegularFile(fileName, size, code);
  if (fd < 0) {
    Fail(plan, -1, ReadFailureText(fileName, code));
    BuildImportListing(plan);
    return false;
  }
  ::close(fd);
  // The size checked here is the one the facts and the open left in size.
  if (size > kMefImportMaxBytes) {
    Fail(plan, -1, "Размер файла (" + std::to_string(size) + ") превышает максимально допустимый (" +
                       std::to_string(kMefImportMaxBytes) + ")");
    BuildImportListing(plan);
    return false;
  }
  std::string bytes;
  bool read = false;
  try {
    // A bad_alloc while reading is reported the same way as a failed read, with kOutOfMemoryCode.
    read = ReadWholeFile(fileName, bytes, code, kMefImportMaxBytes);
  } catch (const std::bad_alloc&) {
    code = kOutOfMemoryCode;
  }
  if (!read) {
    Fail(plan, -1, ReadFailureText(fileName, code));
    BuildImportListing(plan);
    return false;
  }
  // The size shown afterwards is the number of bytes actually read.
  plan.fileSize = bytes.size();
  return CheckLines(plan, bytes, shell);
}

std::string ImportStartLogLine(const ImportPlan& plan) {
  // Gives "Start import <name> (<size> bt, <date and time>" and adds ", try N" only from the
  // second try on.
  std::string line = "Start import " + plan.fileName + " (" + std::to_string(plan.fileSize) + " bt, " +
                     DateTimeText(plan.fileTime, true);
  if (plan.tries > 1) line += ", try " + std::to_string(plan.tries);
  return line + ")";
}

// --- the source page ---

void BuildImportListing(ImportPlan& plan) {
  // Two tables: the file's lines, and the commands read from them. Only the first kMefListingLines
  // lines show, plus the failing command's lines with kMefListingContext lines around them; each
  // run of hidden rows becomes one ellipsis row.
  THTMLList& html = plan.listing;
  html.Clear();
  const std::size_t count = plan.lines.size();
  plan.listingCaption = "Исходный файл (" + PluralRu(static_cast<std::int64_t>(count), " строк", "а", "и", "") + "):";
  std::size_t errorFirst = 0;  // 1-based lines of the failing command; 0: none
  std::size_t errorLast = 0;
  if (plan.failedCommand >= 0) {
    const MefCommandView& c = plan.commands[static_cast<std::size_t>(plan.failedCommand)];
    errorFirst = static_cast<std::size_t>(c.firstLine);
    errorLast = static_cast<std::size_t>(c.lastLine);
  }
  // Shown: the first lines, and the failing command's lines with some around them.
  const auto shown = [&](std::size_t line) {
    if (line <= kMefListingLines) return true;
    return errorFirst != 0 && line + kMefListingContext >= errorFirst && line <= errorLast + kMefListingContext;
  };
  html.BeginDocument("Исходный файл", false);
  html.AddLine("<style type=\"text/css\">");
  html.AddLine("  body { font-family: monospace; font-size: 10pt; }");
  html.AddLine("  .num { color: #808080; }");
  html.AddLine("  .comment { color: #008000; }");
  html.AddLine("  .error { color: #FFFFFF; background-color: #C00000; }");
  html.AddLine("  .text { color: #000000; }");
  html.AddLine("  .cmd { color: #000080; }");
  html.AddLine("  .err_cmd { color: #FFFFFF; background-color: #C00000; }");
  html.AddLine("</style>");
  html.EndHead();
  html.AddElement("h3", "", HtmlText(plan.listingCaption));
  html.AddElement("h4", "", "Строки");
  html.AddLine("<table cellspacing=\"0\" cellpadding=\"1\">");
  // gap keeps a run of hidden lines to one ellipsis row and is cleared by the next shown line.
  bool gap = false;
  bool anchored = false;
  for (std::size_t n = 1; n <= count; ++n) {
    if (!shown(n)) {
      if (!gap) html.AddLine("<tr><td class=\"num\">…</td><td></td></tr>");
      gap = true;
      continue;
    }
    gap = false;
    const std::string_view raw = plan.lines[n - 1];
    const std::string_view trimmed = Trim(raw);
    const bool error = errorFirst != 0 && n >= errorFirst && n <= errorLast;
    // Lines of the failing command are marked as errors, blank lines and lines starting with ';'
    // as comments, and all others as text.
    const char* cls = error ? "error" : (trimmed.empty() || trimmed.front() == ';') ? "comment" : "text";
    std::string number = std::to_string(n);
    // Line numbers are zero-padded to three digits: 7 shows as "007", while 1234 stays as it is.
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    std::string numberCell = HtmlText(number);
    // Only the first failing line gets the "error" anchor, so the page has one place to jump to.
    if (error && !anchored) {
      numberCell = "<a name=\"error\"></a>" + numberCell;
      anchored = true;
    }
    html.AddLine("<tr><td class=\"num\">" + numberCell + "</td><td class=\"" + cls + "\">" + HtmlText(raw, true) +
                 "</td></tr>");
  }
  html.AddLine("</table>");
  html.AddElement("h4", "", "Команды");
  html.AddLine("<table cellspacing=\"0\" cellpadding=\"1\">");
  int sampleNumber = 0;
  bool commandGap = false;
  for (std::size_t i = 0; i < plan.commands.size(); ++i) {
    const MefCommandView& c = plan.commands[i];
    // The sample number restarts at each block command and counts hidden samples as well, so the
    // numbers shown stay right after a gap.
    if (c.kind == MefCommandKind::CreateBlock || c.kind == MefCommandKind::UseBlock) sampleNumber = 0;
    if (c.kind == MefCommandKind::AddSample) ++sampleNumber;
    if (!shown(static_cast<std::size_t>(c.firstLine))) {
      if (!commandGap) html.AddLine("<tr><td class=\"num\">…</td><td></td><td></td></tr>");
      commandGap = true;
      continue;
    }
    commandGap = false;
    // Dataset and block commands are set in bold to mark where sections of the file begin.
    const bool bold = c.kind == MefCommandKind::CreateDataset || c.kind == MefCommandKind::UseCurrentDataset ||
                      c.kind == MefCommandKind::CreateBlock || c.kind == MefCommandKind::UseBlock;
    const char* cls = static_cast<int>(i) == plan.failedCommand ? "err_cmd" : "cmd";
    const std::string sample = c.kind == MefCommandKind::AddSample ? HtmlBold(std::to_string(sampleNumber)) : "";
    html.AddLine("<tr><td class=\"num\">" + std::to_string(c.firstLine) + "</td><td>" + sample + "</td><td class=\"" +
                 cls + "\">" + HtmlBold(HtmlText(c.text), bold) + "</td></tr>");
  }
  html.AddLine("</table>");
  html.EndDocument();
}

// --- the execution ---

namespace {

// The dataset a new target starts from: empty with the report kinds every new dataset gets, or
// the template turned into a new dataset (with the template's own report kinds).
std::unique_ptr<TDatasetSPC> StartDataset(const ImportPlan& plan, std::string& error) {
  if (!plan.templateRequested) {
    auto ds = std::make_unique<TDatasetSPC>();
    // A dataset without a template gets the default report kinds, dated with the clock's current
    // time.
    AddDefaultReportKinds(*ds, platform::Current<platform::IClock>().Now());
    return ds;
  }
  std::uint64_t size = 0;
  TDateTime time = 0;
  // A missing template is reported here; a template that exists but fails to load returns null
  // with error left empty.
  if (!FileFacts(plan.templateName, size, time)) {
    error = "Запрошено создание нового набора данных по шаблону из файла " + plan.templateName +
            ", однако этот файл не найден";
    return nullptr;
  }
  Log().LogLine("Import: Load pattern " + plan.templateName + ", " + DateTimeText(time, true));
  // The reader tells its own failure.
  std::unique_ptr<TDatasetSPC> ds = LoadDatasetFile(plan.templateName);
  if (!ds) return nullptr;
  // The loaded template becomes a new, unsaved dataset: its dates are set to its load time, its
  // save counter and writer stamp are cleared, it gets a new identifier, and its file name and
  // folder are cleared.
  ds->isNew = true;
  ds->created = ds->loadedAt;
  ds->changedAt = ds->loadedAt;
  ds->saveCounter = 0;
  ds->writerStamp.fill(0);
  ds->SetNewIdentifier();
  ds->fileName.clear();
  ds->folder.clear();
  // With the nodata option both blocks and parameters go; with only noblocks the parameters stay.
  if (plan.templateNoData) {
    ds->DeleteAllBlocks();
    ds->DeleteAllParameters();
  } else if (plan.templateNoBlocks) {
    ds->DeleteAllBlocks();
  }
  Log().LogLine("Import: Pattern is ready - " + ds->ContentsText());
  return ds;
}

TSPCParameter ParameterProps(const ImportParameter& e, int orderNumber) {
  // orderNumber is the parameter's number among the dataset's parameters of the same kind, not its
  // position in the dataset.
  TSPCParameter p;
  p.kind = e.kind;
  p.name = e.name;
  p.shortName = e.shortName;
  p.note = e.note;
  p.alias = e.alias;
  p.unit = e.unit;
  p.position = static_cast<std::uint16_t>(orderNumber);
  // NoSkip is set for both kinds; every other field below depends on the kind.
  p.SetFlag(param_flag::kNoSkip, e.noSkip);
  if (e.kind == DataKind::Var) {
    p.decimals = e.decimals;
    p.SetTolerance(e.lsl, e.usl, e.nominal);
    p.SetDataLimits(e.minValue, e.maxValue, e.defaultValue);
    p.multiplierCode = e.multiplierCode;
    // An absent BASE, LRL or URL is stored as 0 with its flag cleared, so the flag alone tells
    // whether the file gave the value.
    p.baseValue = e.base.value_or(0);
    p.lrl = e.lrl.value_or(0);
    p.url = e.url.value_or(0);
    p.SetFlag(param_flag::kBase, e.base.has_value());
    p.SetFlag(param_flag::kLrl, e.lrl.has_value());
    p.SetFlag(param_flag::kUrl, e.url.has_value());
    p.SetFlag(param_flag::kRelative, e.relative);
    p.SetFlag(param_flag::kNegate, e.negate);
  } else {
    // An attribute parameter counts nonconformities unless the file's TYPE asked for nonconforming
    // units.
    p.SetFlag(param_flag::kNonconformities, !e.countsUnits);
  }
  return p;
}

// A block entry's samples, built aside.
struct BuiltBlock {
  TSPCBlock scratch;  // holds the samples; its flags are the entry's as the samples leave them
};

bool Refuse(ImportPlan& plan, std::string message) {
  // Sets executionError and shows it, and returns false so callers can return its result; the
  // cancel, password and template outcomes below set only a short marker and show nothing here.
  plan.executionError = std::move(message);
  ShowError(plan.executionError);
  return false;
}

}  // namespace

bool ExecuteImport(ImportPlan& plan, ImportShell& shell, bool saveAtOnce, const ImportFaultHook& fault) {
  // Earlier results are cleared first, so a failed execution leaves neither a dataset nor a built
  // one in the plan.
  plan.dataset = nullptr;
  plan.built.reset();
  plan.executionError.clear();
  plan.saveAtOnce = saveAtOnce;
  // Only a passed plan is executed.
  if (!plan.passed) return Refuse(plan, "Файл для импорта не проверен");
  const bool toNew = plan.target == ImportTarget::NewDataset;
  std::string targetName = plan.targetFileName;
  std::unique_ptr<TDatasetSPC> started;
  TDatasetSPC* ds = nullptr;

  if (toNew) {
    // The new dataset needs a place among the open ones: found out before anything is done.
    if (!shell.HasFreeSlot()) return Refuse(plan, shell.NoFreeSlotText());
    std::error_code ec;
    // The questions are asked only when the target file exists: an open file leads to an import
    // under no file name, and saving at once over an existing file needs consent.
    if (!targetName.empty() && fs::exists(targetName, ec)) {
      if (shell.IsFileOpen(targetName)) {
        if (!Ask("Уже открыт набор данных с именем файла " + targetName + "\r\n\r\n" +
                 "Вы можете либо выйти из функции импорта и закрыть этот набор, а затем повторить импорт, \r\n" +
                 "либо загрузить файл под новым именем.\r\n\r\nИмпортировать файл под новым именем?")) {
          plan.executionError = "cancelled";
          return false;
        }
        // With the name cleared, the new dataset gets no file name, and saving at once is turned
        // off.
        targetName.clear();
        plan.saveAtOnce = false;
      }
      if (plan.saveAtOnce && !targetName.empty()) {
        if (!Ask("Запрошено автоматическое сохранение создаваемого набора данных в файл " + targetName +
                 ", однако такой файл уже существует.\r\n\r\nЗаменить имеющийся файл?")) {
          plan.executionError = "cancelled";
          return false;
        }
      }
    }
    std::string error;
    started = StartDataset(plan, error);
    if (!started) {
      // An empty error means the template reader has already told the user, so only the marker is
      // set.
      if (!error.empty()) return Refuse(plan, error);
      plan.executionError = "template";
      return false;
    }
    ds = started.get();
    // replaceAllowed lets saving at once replace the existing file that was confirmed above.
    if (plan.saveAtOnce && !targetName.empty()) ds->replaceAllowed = true;
  } else {
    ds = shell.CurrentDataset();
    // The stamp is taken again and compared; a dataset swapped, restructured or changed since the
    // check is refused before anything is touched.
    if (ds == nullptr || !shell.CurrentIsSpc() || !(StampOf(*ds) == plan.stamp)) {
      return Refuse(plan, "Набор данных изменен после проверки файла. Проверьте файл еще раз");
    }
    // What the plan changes is guarded as the dataset window guards it.
    if (plan.newParameters[0] + plan.newParameters[1] > 0 && !ParameterAccess(*ds)) {
      plan.executionError = "password";
      return false;
    }
    if (plan.newBlocks[0] + plan.newBlocks[1] > 0 && !BlockListAccess(*ds, true)) {
      plan.executionError = "password";
      return false;
    }
    for (const ImportBlock& b : plan.blocks) {
      if (!b.isNew && !BlockAccess(*ds, b.position, true)) {
        plan.executionError = "password";
        return false;
      }
    }
  }

  // Positions of the new parameters once they are created, and the name checks a template's
  // parameters call for.
  int newCount = 0;
  // Order numbers continue from the dataset's own counts per kind: with two quantitative
  // parameters present, the first new one gets order 3.
  std::array<int, 2> ofKind{ds->CountOfKind(DataKind::Var), ds->CountOfKind(DataKind::Attr)};
  std::vector<TSPCParameter> newParameters;
  std::vector<std::int16_t> positions(plan.parameters.size(), 0);
  for (std::size_t i = 0; i < plan.parameters.size(); ++i) {
    const ImportParameter& e = plan.parameters[i];
    if (!e.isNew) {
      positions[i] = e.position;
      continue;
    }
    // Checked again here because a template's parameters were unknown at check time.
    for (const std::string* name : {&e.name, &e.shortName}) {
      if (!name->empty() && ds->FindParameter(*name) != 0) {
        return Refuse(plan, "невозможно создать параметр с названием " + InQuotes(*name) +
                                ", т.к. такой параметр уже существует в наборе данных");
      }
    }
    ++newCount;
    // New parameters take the positions after the existing ones, in plan order: with 4 present,
    // they become 5, 6 and so on.
    positions[i] = static_cast<std::int16_t>(ds->ParameterCount() + newCount);
    newParameters.push_back(ParameterProps(e, ++ofKind[KindIndex(e.kind)]));
  }
  // Limits are checked again against the real dataset, since a template may hold parameters and
  // blocks the check did not count.
  if (ds->ParameterCount() + newCount > static_cast<int>(kMaxParameters)) {
    const ImportParameter* first = nullptr;
    for (const ImportParameter& e : plan.parameters) {
      if (e.isNew) {
        first = &e;
        break;
      }
    }
    return Refuse(plan, "сбой при создании параметра " + InQuotes(first ? first->name : std::string()));
  }
  const int newBlockCount = plan.newBlocks[0] + plan.newBlocks[1];
  if (ds->BlockCount() + newBlockCount > static_cast<int>(kMaxBlocks)) {
    // Only a new block can push the count past the limit, and the first new block is named.
    for (const ImportBlock& b : plan.blocks) {
      if (b.isNew) return Refuse(plan, "сбой при создании блока " + InQuotes(b.name));
    }
  }

  // The samples, built aside block by block.
  const TDateTime now = Now();
  std::vector<std::unique_ptr<BuiltBlock>> built;
  built.reserve(plan.blocks.size());
  try {
    for (std::size_t b = 0; b < plan.blocks.size(); ++b) {
      const ImportBlock& entry = plan.blocks[b];
      // Samples are built in a scratch block so a failure part way leaves the target blocks as
      // they were.
      auto aside = std::make_unique<BuiltBlock>();
      TSPCBlock& scratch = aside->scratch;
      const TSPCBlock* existing = entry.isNew ? nullptr : ds->Block(entry.position);
      // A used block that is gone since the check means the dataset changed.
      if (!entry.isNew && existing == nullptr) {
        return Refuse(plan, "Набор данных изменен после проверки файла. Проверьте файл еще раз");
      }
      scratch.kind = entry.kind;
      // A new block starts with the flags SAMPLEDATE asked for, with times only together with
      // dates; a used block keeps its own flags.
      scratch.flags = entry.isNew ? static_cast<std::uint16_t>((entry.dates ? block_flag::kDates : 0) |
                                                              (entry.dates && entry.times ? block_flag::kTimes : 0))
                                  : existing->flags;
      const int kept = entry.isNew || entry.clear ? 0 : existing->SampleCount();
      // A clearing block keeps nothing: with kept samples plus new ones over kMaxSamples, the
      // message names sample kMaxSamples + 1.
      if (kept + static_cast<int>(entry.samples.size()) > static_cast<int>(kMaxSamples)) {
        return Refuse(plan, "сбой при создании выборки #" + std::to_string(kMaxSamples + 1) + " в блоке " +
                                InQuotes(entry.name));
      }
      scratch.ReserveSamples(entry.samples.size());
      for (std::size_t s = 0; s < entry.samples.size(); ++s) {
        const ImportSample& is = entry.samples[s];
        // The fault hook, when given, can make the sample at (block, sample) fail as if AddSample
        // had failed.
        if ((fault && !fault(static_cast<int>(b), static_cast<int>(s))) ||
            !scratch.AddSample(is.note, is.event, is.active, now)) {
          return Refuse(plan, "сбой при создании выборки #" + std::to_string(kept + static_cast<int>(s) + 1) +
                                  " в блоке " + InQuotes(entry.name));
        }
        TSPCSample& sample = scratch.Samples().back();
        // Whatever date flags AddSample left are cleared, so only the file's DATE and TIME set
        // them.
        sample.flags = static_cast<std::uint16_t>(sample.flags & ~(sample_flag::kHasDate | sample_flag::kHasTime));
        if (is.dateGiven) {
          // A given time is added to the date; without a date the sample keeps the date and time
          // AddSample gave it.
          sample.dateTime = is.date + (is.timeGiven ? is.time : 0);
          sample.flags |= sample_flag::kHasDate;
          if (is.timeGiven) sample.flags |= sample_flag::kHasTime;
        }
        if (entry.isNew) {
          // A new block keeps its dates and times flags only while every sample gives them; one
          // sample without a date clears the dates flag for the block.
          if (!is.dateGiven) scratch.flags = static_cast<std::uint16_t>(scratch.flags & ~block_flag::kDates);
          if (!is.timeGiven) scratch.flags = static_cast<std::uint16_t>(scratch.flags & ~block_flag::kTimes);
        }
        if (entry.kind == DataKind::Attr) sample.sampleSize = static_cast<std::int16_t>(is.size);
        int width = 0;
        // The range of all of the sample's values, from its first point's start to where the next
        // sample's points start; with values at positions 2 and 5, width is 5, enough room for the
        // highest position used.
        const std::size_t valuesEnd = is.pointCount == 0 ? 0
                                      : (is.firstPoint + is.pointCount < plan.pointStarts.size()
                                             ? plan.pointStarts[is.firstPoint + is.pointCount]
                                             : plan.values.size());
        const std::size_t valuesBegin = is.pointCount == 0 ? 0 : plan.pointStarts[is.firstPoint];
        for (std::size_t v = valuesBegin; v < valuesEnd; ++v) {
          width = std::max<int>(width, positions[plan.values[v].entry]);
        }
        sample.ReservePoints(is.pointCount, width);
        // A sample without points is a sample all the same (the export writes one so).
        if (is.pointCount > 0 && !sample.AddPoints(is.pointCount)) {
          return Refuse(plan, "сбой при создании замера в выборке #" + std::to_string(kept + static_cast<int>(s) + 1));
        }
        // Points are addressed from 1, and each value goes to the dataset position of its
        // parameter entry.
        for (std::uint16_t k = 0; k < is.pointCount; ++k) {
          const std::size_t point = is.firstPoint + k;
          const std::size_t begin = plan.pointStarts[point];
          const std::size_t end = point + 1 < plan.pointStarts.size() ? plan.pointStarts[point + 1] : plan.values.size();
          TFileSmpPoint handle = sample.Point(k + 1);
          for (std::size_t v = begin; v < end; ++v) {
            handle.SetValue(positions[plan.values[v].entry], plan.values[v].value);
          }
        }
        sample.changed = true;
      }
      // built keeps the same order as plan.blocks, which the second pass relies on by index.
      built.push_back(std::move(aside));
    }
  } catch (const std::bad_alloc&) {
    return Refuse(plan, "Сбой при импорте: " + FileErrorText(kOutOfMemoryCode));
  }

  // Nothing can fail from here on: the capacities were checked above.
  if (toNew) {
    ds->creationNote = CutToChars(DateTimeText(now, true) + " Импорт данных из MEF", TDatasetBasic::kCreationNoteMax);
    // Only non-empty plan texts are set, cut to each field's maximum; the note is not cut.
    const auto set = [](std::string& field, const std::string& text, std::size_t max) {
      if (!text.empty()) field = CutToChars(text, max);
    };
    set(ds->processName, plan.process, TDatasetSPC::kProcessNameMax);
    set(ds->comment, plan.comment, TDatasetSPC::kCommentMax);
    set(ds->responsible, plan.responsible, TDatasetBasic::kResponsibleMax);
    set(ds->department, plan.unit, TDatasetSPC::kProcessNameMax);
    set(ds->detail, plan.detail, TDatasetSPC::kProcessNameMax);
    set(ds->operation, plan.operation, TDatasetSPC::kProcessNameMax);
    set(ds->note, plan.note, std::string::npos);
    if (!targetName.empty()) {
      ds->fileName = targetName;
      ds->folder = fs::path(targetName).parent_path().string();
    }
    std::string line = "Import: Create new dataset - process=" + InQuotes(ds->processName);
    if (!plan.comment.empty()) line += ", comment=" + InQuotes(plan.comment);
    Log().LogLine(line);
  } else {
    // The current dataset is logged with its name as the shell gives it.
    Log().LogLine("Import: Use current dataset - " + shell.CurrentName(), ds->slot);
  }
  // Positions are written back to the plan only now, so a refusal above leaves the plan's new
  // entries without positions.
  for (std::size_t i = 0; i < plan.parameters.size(); ++i) {
    if (plan.parameters[i].isNew) plan.parameters[i].position = positions[i];
  }
  for (const TSPCParameter& props : newParameters) {
    // Each new parameter is added and logged at the position the dataset gives it.
    const int position = ds->SetParameter(0, 0, props);
    Log().LogLine("Import: Create parameter #" + std::to_string(position) + ": " + ds->Parameter(position)->LogText(),
                  ds->slot);
  }
  // The ranges are taken after the new parameters exist, so tolerance marks cover them too; the
  // span is limited to the dataset's parameter count.
  std::array<const ValueRange*, kMaxParameters> ranges = ds->ToleranceRanges();
  const std::span<const ValueRange* const> tolerances(ranges.data(), static_cast<std::size_t>(ds->ParameterCount()));
  for (std::size_t b = 0; b < plan.blocks.size(); ++b) {
    const ImportBlock& entry = plan.blocks[b];
    TSPCBlock& scratch = built[b]->scratch;
    TSPCBlock* block = nullptr;
    if (entry.isNew) {
      // A new block is created with the scratch flags left after the sample pass and the fixed
      // size given in the file.
      const int position = ds->AddBlock(0, entry.name, SamplingMode::Samples, scratch.flags, entry.fixedSize, entry.kind,
                                        entry.frequency, entry.note);
      ds->NumberBlock(position);
      block = ds->Block(position);
      Log().LogLine("Import: Create block - " + block->LogText(), ds->slot);
    } else {
      block = ds->Block(entry.position);
      Log().LogLine("Import: Use block #" + std::to_string(entry.position) + " - " + block->LogText() +
                        (entry.clear ? " (delete existing samples)" : ""),
                    ds->slot);
      // A clearing block drops its samples before the imported ones are appended.
      if (entry.clear) block->Samples().clear();
    }
    std::vector<TSPCSample>& samples = block->Samples();
    samples.reserve(samples.size() + scratch.Samples().size());
    // Samples are moved out of the scratch block, each marked against the tolerance ranges on the
    // way.
    for (TSPCSample& sample : scratch.Samples()) {
      sample.UpdateToleranceMarks(tolerances);
      samples.push_back(std::move(sample));
    }
    block->changed = true;
    block->changedAt = now;
    block->modified = now;
    Log().LogLine("Import: Add " + std::to_string(entry.samples.size()) + " samples to block", ds->slot);
  }
  // The import note is added to any existing note, set apart by a blank line.
  if (!ds->note.empty()) ds->note += "\r\n\r\n";
  ds->note += "[Данные импортированы из файла " + plan.fileName + ", " + DateTimeText(plan.fileTime, false) + "]";
  RefreshAfterImport(*ds);
  plan.dataset = ds;
  // For a new dataset, the plan takes ownership so the caller's placer can open it; for the
  // current dataset, started is empty and only plan.dataset is set.
  plan.built = std::move(started);
  return true;
}

std::string ImportDoneLogLine(const ImportPlan& plan, bool deleted) {
  // Counts are shown as quantitative+attribute: "Import OK: 2+0 new parameters, 1+0 new blocks,
  // 0+1 existing blocks".
  const auto pair = [](const std::array<int, 2>& n) { return std::to_string(n[0]) + "+" + std::to_string(n[1]); };
  return "Import OK: " + pair(plan.newParameters) + " new parameters, " + pair(plan.newBlocks) + " new blocks, " +
         pair(plan.usedBlocks) + " existing blocks" + (deleted ? ", file deleted" : "");
}

std::string ImportDoneText(const ImportPlan& plan, bool deleted) {
  std::string name;
  // The dataset's file name without its folder; it is empty when there is no dataset or the new
  // one has no file name.
  if (plan.dataset != nullptr) name = fs::path(plan.dataset->fileName).filename().string();
  return "Файл  " + plan.fileName + "  успешно импортирован в НД " + InQuotes(name) + (deleted ? " и удален" : "");
}

}  // namespace mv
