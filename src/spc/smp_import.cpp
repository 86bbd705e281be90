/*
 * Carries an smp file's samples into one quantitative parameter and block of an open dataset.
 * ImportSmpFile and ImportSmpBytes read the file and pass the result to ImportRead. ImportRead
 * shows the reader's notices, builds SmpImportLogic for the window given through the hooks, checks
 * password protection with SmpImportAccess and then calls TransferSmpFile. SmpImportLogic only
 * reads the dataset: it lists the quantitative parameters and blocks, proposes a first choice and
 * checks a choice before it is returned. TransferSmpFile fills a new or copied block aside and
 * splices it in only after every sample is written; the summary, the log line and the refresh
 * follow only on success.
 */
#include "spc/smp_import.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <new>

#include "core/date_time.h"
#include "core/file_facts.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/progress.h"
#include "platform/services.h"

namespace mv {
namespace {

// Equal counts go through PluralRu for the Russian ending, giving "по 5 замеров" as in "3 выборки
// по 5 замеров". Different counts give a range whose last word is always "замеров", as in "от 1 до
// 5 замеров".
std::string PointsText(int minPoints, int maxPoints) {
  if (minPoints == maxPoints) return "по " + PluralRu(minPoints, " замер", "", "а", "ов");
  return "от " + std::to_string(minPoints) + " до " + std::to_string(maxPoints) + " замеров";
}

// Without a unit the name stands alone, so no trailing comma appears.
std::string WithUnit(const std::string& name, const std::string& unit) {
  return unit.empty() ? name : name + ", " + unit;
}

// Takes the file sample's texts where the sample has none, and its date and time when it has
// either.
void TakeCommonData(TSPCSample& sample, const SmpSample& from) {
  // Both texts are cut to TSPCSample::kTextMax characters. An event or note the sample already has
  // is never overwritten, even when commonData asks for the file's data.
  if (sample.Event().empty() && !from.event.empty()) sample.SetEvent(CutToChars(from.event, TSPCSample::kTextMax));
  if (sample.Note().empty() && !from.note.empty()) sample.SetNote(CutToChars(from.note, TSPCSample::kTextMax));
  // When the file sample has neither a date nor a time, the sample keeps its flags and its
  // dateTime.
  if (!from.date && !from.time) return;
  // Both flags are cleared before the file's parts are set, so a part the file lacks no longer
  // reads as present. For example, a file sample with a date only leaves kHasDate set, kHasTime
  // clear, and dateTime equal to the date.
  auto flags = static_cast<std::uint16_t>(sample.flags & ~(sample_flag::kHasDate | sample_flag::kHasTime));
  if (from.date) flags |= sample_flag::kHasDate;
  if (from.time) flags |= sample_flag::kHasTime;
  sample.flags = flags;
  // A missing part contributes 0, so the sum is the date alone, the time alone, or both together.
  sample.dateTime = from.date.value_or(0) + from.time.value_or(0);
}

}  // namespace

// For example, 12 samples of 1 to 5 points give "12 выборок от 1 до 5 замеров".
std::string SmpSamplesText(int samples, int minPoints, int maxPoints) {
  return PluralRu(samples, " выбор", "ка", "ки", "ок") + " " + PointsText(minPoints, maxPoints);
}

// A slot holds a value when its kEmpty flag is clear, and the search stops at the first such slot.
// A block without samples, or with no stored slots for the parameter, gives false.
bool BlockHasValues(const TSPCBlock& block, int parameter) {
  for (const TSPCSample& sample : block.Samples()) {
    for (const std::uint16_t flags : sample.SlotFlags(parameter)) {
      if ((flags & value_flag::kEmpty) == 0) return true;
    }
  }
  return false;
}

// The refusals come first, in a fixed order: room for a new parameter, room for a new block, then
// an existing parameter and an existing block that must be quantitative. Each one returns false
// with its message before anything is built.
bool TransferSmpFile(TDatasetSPC& ds, const SmpFile& file, const SmpImportChoice& choice, SmpTransferResult& result,
                     std::string& error) {
  // The result is reset so that a refused transfer reports zero counts.
  result = SmpTransferResult();
  const bool newParameter = choice.parameter == 0;
  const bool newBlock = choice.block == 0;
  if (newParameter && ds.ParameterCount() >= static_cast<int>(kMaxParameters)) {
    error = "Количество параметров достигло максимально возможного (" + std::to_string(kMaxParameters) +
            "). Новый параметр добавить нельзя";
    return false;
  }
  if (newBlock && ds.BlockCount() >= static_cast<int>(kMaxBlocks)) {
    error = "Количество блоков достигло максимально возможного (" + std::to_string(kMaxBlocks) +
            "). Новый блок добавить нельзя";
    return false;
  }
  if (!newParameter) {
    // A position that finds no parameter and one that finds a non-quantitative parameter give the
    // same message.
    const TSPCParameter* p = ds.Parameter(choice.parameter);
    if (!p || p->kind != DataKind::Var) {
      error = "Параметр #" + std::to_string(choice.parameter) + " не является количественным параметром набора данных";
      return false;
    }
  }
  if (!newBlock) {
    const TSPCBlock* b = ds.Block(choice.block);
    if (!b || b->kind != DataKind::Var) {
      error = "Блок #" + std::to_string(choice.block) + " не является блоком количественных данных";
      return false;
    }
  }
  // A new parameter takes the position after the last one. For example, 7 parameters give 8. The
  // splice below checks that SetParameter returns exactly this position.
  const int parameter = newParameter ? ds.ParameterCount() + 1 : choice.parameter;
  const TDateTime now = Now();
  // Everything is built aside: the new parameter's properties and a copy of the block (or the
  // new block); the dataset changes only once both are complete.
  const TSPCParameter props = SmpParameter(file.settings, Trim(choice.newParameterName));
  std::unique_ptr<TSPCBlock> aside;
  if (newBlock) {
    aside = std::make_unique<TSPCBlock>();
    aside->name = CutToChars(Trim(choice.newBlockName), TSPCBlock::kNameMax);
    aside->kind = DataKind::Var;
    aside->mode = SamplingMode::Samples;
    aside->created = now;
  } else {
    // An existing block is copied, so every write goes to the copy. On any refusal the unique_ptr
    // drops the copy and the dataset's block is left as it was.
    aside = std::make_unique<TSPCBlock>(*ds.Block(choice.block));
  }
  // For a new parameter, its slot points at props.tolerance. props lives until the function
  // returns, so the pointer stays good for every UpdateToleranceMarks call below.
  std::array<const ValueRange*, kMaxParameters> ranges = ds.ToleranceRanges();
  if (newParameter) ranges[static_cast<std::size_t>(parameter - 1)] = &props.tolerance;
  // The span covers the larger of the target position and the parameter count. For example, 7
  // parameters with a new eighth give 8 entries; an existing parameter 3 gives 7.
  const std::span<const ValueRange* const> tolerances(
      ranges.data(), static_cast<std::size_t>(std::max(parameter, ds.ParameterCount())));
  // The block never grows past the file's sample count, so this one reservation is enough.
  aside->ReserveSamples(std::max<std::size_t>(static_cast<std::size_t>(aside->SampleCount()), file.samples.size()));
  for (std::size_t k = 0; k < file.samples.size(); ++k) {
    const SmpSample& from = file.samples[k];
    // File sample k (counted from 0) goes to block sample k+1. A block of 3 samples fed a file of
    // 5 gets samples 4 and 5 appended and samples 1 to 3 reused. Block samples beyond the file's
    // count stay untouched.
    const int position = static_cast<int>(k) + 1;
    const bool added = aside->SampleCount() < position;
    if (added) {
      // AddSample refuses at the block's capacity of kMaxSamples samples.
      if (!aside->AddSample("", "", true, now)) {
        error = "Количество выборок в блоке " + Quoted(aside->name) + " достигло максимально возможного (" +
                std::to_string(kMaxSamples) + ")";
        return false;
      }
      ++result.samplesAdded;
    }
    TSPCSample& sample = *aside->Sample(position);
    // An appended sample always takes the file's date, time and texts; an existing sample takes
    // them only when commonData is set.
    if (added || choice.commonData) TakeCommonData(sample, from);
    const int needed = static_cast<int>(from.values.size());
    // The point count is checked against kMaxPoints before any storage is reserved.
    if (needed > static_cast<int>(kMaxPoints)) {
      error = "Количество замеров в выборке #" + std::to_string(position) + " превышает максимально возможное (" +
              std::to_string(kMaxPoints) + ")";
      return false;
    }
    // Points only grow. A sample with more points than the file's values keeps its extra points,
    // and keeps their values of this parameter too.
    if (sample.PointCount() < needed) {
      // The reservation covers the target parameter's column as well, even when the sample stores
      // fewer parameters so far.
      sample.ReservePoints(static_cast<std::size_t>(needed), std::max(parameter, sample.StoredParameters()));
      if (!sample.AddPoints(needed - sample.PointCount())) {
        error = "Количество замеров в выборке #" + std::to_string(position) + " превышает максимально возможное (" +
                std::to_string(kMaxPoints) + ")";
        return false;
      }
    }
    // Value j of the file goes to point j+1; every other parameter's value in that point stays.
    for (int j = 0; j < needed; ++j) sample.Point(j + 1)->SetValue(parameter, from.values[static_cast<std::size_t>(j)]);
    result.values += needed;
    sample.changed = true;
    // The marks are recomputed with the span that already holds a new parameter's tolerance.
    sample.UpdateToleranceMarks(tolerances);
  }
  // A new block takes its date and time flags from its first sample only. kTimes is set only
  // together with kDates, so a first sample with a time but no date sets neither.
  if (newBlock && aside->SampleCount() > 0) {
    const std::uint16_t first = aside->Sample(1)->flags;
    if ((first & sample_flag::kHasDate) != 0) {
      aside->flags |= block_flag::kDates;
      if ((first & sample_flag::kHasTime) != 0) aside->flags |= block_flag::kTimes;
    }
  }
  // The block counts as loaded and changed, and both time stamps take the same now.
  aside->loaded = true;
  aside->changed = true;
  aside->changedAt = now;
  aside->modified = now;

  // Splicing in: nothing below can be refused.
  if (newParameter) {
    // The returned position is compared with the one already used for the tolerance span and for
    // every value written.
    const int added = ds.SetParameter(0, 0, props);
    if (added != parameter) {  // cannot happen: room was checked above
      error = "Новый параметр добавить нельзя";
      return false;
    }
  }
  int block = choice.block;
  if (newBlock) {
    if (!ds.AppendBlock(std::move(aside))) {  // cannot happen: room was checked above
      error = "Новый блок добавить нельзя";
      // The new parameter is deleted again, so the parameter list is left as it was before the
      // call.
      if (newParameter) ds.DeleteParameter(parameter);
      return false;
    }
    // An appended block is the last one. The block lists are rebuilt before NumberBlock is called
    // on that position.
    block = ds.BlockCount();
    ds.RebuildBlockLists();
    ds.NumberBlock(block);
  } else {
    *ds.Block(block) = std::move(*aside);
  }
  // The dataset is marked changed here; refreshing the views is left to the caller.
  ds.Touch();
  result.parameter = parameter;
  result.block = block;
  result.newParameter = newParameter;
  result.newBlock = newBlock;
  // This is the file's sample count, whether or not the samples were appended; samplesAdded counts
  // the appended ones.
  result.samples = static_cast<int>(file.samples.size());
  return true;
}

// --- the window's logic ---

SmpImportLogic::SmpImportLogic(const TDatasetSPC& ds, const SmpFile& file, std::string fileName)
    : m_ds(ds), m_file(file), m_fileName(std::move(fileName)) {
  // Non-quantitative parameters are skipped, but each entry keeps its dataset position. The listed
  // numbers can therefore have gaps, as in " 1." followed by " 3.".
  for (int i = 1; i <= ds.ParameterCount(); ++i) {
    const TSPCParameter& p = *ds.Parameter(i);
    if (p.kind != DataKind::Var) continue;
    m_parameters.push_back({i, " " + std::to_string(i) + ". " + WithUnit(p.name, p.unit) + "  (" + p.ToleranceText() + ")"});
  }
  for (int i = 1; i <= ds.BlockCount(); ++i) {
    const TSPCBlock& b = *ds.Block(i);
    if (b.kind != DataKind::Var) continue;
    // minPoints starts at INT_MAX so that the first sample sets it. A block without samples shows
    // 0 samples of 0 points.
    int minPoints = b.SampleCount() > 0 ? INT_MAX : 0;
    int maxPoints = 0;
    for (const TSPCSample& s : b.Samples()) {
      minPoints = std::min(minPoints, s.PointCount());
      maxPoints = std::max(maxPoints, s.PointCount());
    }
    m_blocks.push_back({i, " " + std::to_string(i) + ". " + b.name + "  (" +
                               SmpSamplesText(b.SampleCount(), minPoints, maxPoints) + ")"});
  }
}

std::string SmpImportLogic::ParameterText() const {
  const SmpSettings& s = m_file.settings;
  std::string limits;
  // The limits use the file's decimals. With only an upper limit, Trim removes the leading space,
  // giving "до 10.10". With neither limit the parentheses stay empty.
  if (s.lsl) limits += "от " + FormatFixed(*s.lsl, s.decimals);
  if (s.usl) limits += " до " + FormatFixed(*s.usl, s.decimals);
  return WithUnit(s.parameterName, s.unit) + "  (" + std::string(Trim(limits)) + ")";
}

std::string SmpImportLogic::SamplesText() const {
  return SmpSamplesText(static_cast<int>(m_file.samples.size()), m_file.minPoints, m_file.maxPoints);
}

bool SmpImportLogic::CanCreateParameter() const { return m_ds.ParameterCount() < static_cast<int>(kMaxParameters); }
bool SmpImportLogic::CanCreateBlock() const { return m_ds.BlockCount() < static_cast<int>(kMaxBlocks); }

SmpImportChoice SmpImportLogic::Initial() const {
  SmpImportChoice c;
  // A new parameter is proposed when there is room or when no existing one is offered; otherwise
  // the first listed parameter is proposed. A full dataset with nothing offered still yields 0,
  // which Check then refuses.
  c.parameter = CanCreateParameter() || m_parameters.empty() ? 0 : m_parameters.front().position;
  c.newParameterName = CutToChars(m_file.settings.parameterName, TSPCParameter::kNameMax);
  c.block = CanCreateBlock() || m_blocks.empty() ? 0 : m_blocks.front().position;
  // Without a file comment, the name uses the current block count. For example, 4 blocks give
  // "Блок 4".
  c.newBlockName = CutToChars(
      m_file.settings.comment.empty() ? "Блок " + std::to_string(m_ds.BlockCount()) : m_file.settings.comment,
      TSPCBlock::kNameMax);
  c.commonData = true;
  return c;
}

// Names are trimmed and cut to their maximum before they are checked, so the name that is tested
// is the one TransferSmpFile would store. The first failing check ends the run with its message.
SmpImportLogic::Verdict SmpImportLogic::Check(const SmpImportChoice& choice) const {
  Verdict v;
  // A position is accepted only if the constructor listed it, that is, only a quantitative
  // parameter or block.
  const auto offered = [](const std::vector<Entry>& entries, int position) {
    return std::any_of(entries.begin(), entries.end(), [position](const Entry& e) { return e.position == position; });
  };
  if (choice.parameter == 0) {
    const std::string name = CutToChars(Trim(choice.newParameterName), TSPCParameter::kNameMax);
    if (!CanCreateParameter()) {
      v.message = "Количество параметров достигло максимально возможного (" + std::to_string(kMaxParameters) +
                  "). Новый параметр добавить нельзя";
      return v;
    }
    if (name.empty()) {
      v.message = "Не указано название нового параметра";
      return v;
    }
    // FindParameter gives the position of a parameter with the same name, or 0 when there is none.
    if (const int same = m_ds.FindParameter(name); same != 0) {
      v.message = "Название нового параметра совпадает с названием параметра #" + std::to_string(same);
      return v;
    }
  } else if (!offered(m_parameters, choice.parameter)) {
    v.message = "Параметр #" + std::to_string(choice.parameter) + " не является количественным параметром набора данных";
    return v;
  }
  if (choice.block == 0) {
    const std::string name = CutToChars(Trim(choice.newBlockName), TSPCBlock::kNameMax);
    if (!CanCreateBlock()) {
      v.message = "Количество блоков достигло максимально возможного (" + std::to_string(kMaxBlocks) +
                  "). Новый блок добавить нельзя";
      return v;
    }
    if (name.empty()) {
      v.message = "Не указано название нового блока";
      return v;
    }
    if (const int same = m_ds.FindBlock(name); same != 0) {
      v.message = "Название нового блока совпадает с названием блока #" + std::to_string(same);
      return v;
    }
  } else if (!offered(m_blocks, choice.block)) {
    v.message = "Блок #" + std::to_string(choice.block) + " не является блоком количественных данных";
    return v;
  }
  // The replacement question arises only when both targets already exist, because a new parameter
  // or block cannot hold data yet. It comes with an empty message, so the import may still go on.
  if (choice.parameter != 0 && choice.block != 0 && BlockHasValues(*m_ds.Block(choice.block), choice.parameter)) {
    v.question = "В выбранном блоке " + Quoted(m_ds.Block(choice.block)->name) + " параметр " +
                 Quoted(m_ds.Parameter(choice.parameter)->name) +
                 " содержит данные. Вы хотите их заменить импортируемыми данными?";
  }
  return v;
}

// The question is asked only when there is no error, and its answer decides the result.
bool SmpImportLogic::Accept(const SmpImportChoice& choice) const {
  const Verdict v = Check(choice);
  if (!v.message.empty()) {
    ShowError(v.message);
    return false;
  }
  return v.question.empty() || Ask(v.question);
}

// --- protection ---

bool SmpImportAccess(TDatasetSPC& ds, const SmpImportChoice& choice, const DatasetPasswordPrompt& prompt) {
  // A zero passwordHash, or a dataset already unlocked, skips every prompt.
  if (ds.passwordHash == 0 || ds.unlocked) return true;
  // A missing prompt counts as a refusal.
  const auto ask = [&](const std::string& objectText) { return prompt && prompt(ds, objectText); };
  if (choice.parameter == 0 && (ds.accessFlags & access_flag::kPasswordOnParameters) != 0 &&
      !ask("параметрам набора данных")) {
    ShowError("Доступ к параметрам набора данных невозможен без указания пароля");
    return false;
  }
  // unlocked is checked again after each prompt, so once a prompt has unlocked the dataset no
  // further prompt is shown.
  if (ds.unlocked) return true;
  if (choice.block == 0 && (ds.accessFlags & access_flag::kPasswordOnBlocks) != 0 && !ask("созданию нового блока")) {
    ShowError("Создание нового блока невозможно без указания пароля");
    return false;
  }
  if (ds.unlocked) return true;
  // Only a block that the lookup finds with kProtected set leads to a prompt, named after that
  // block.
  if (const TSPCBlock* block = ds.Block(choice.block); block && (block->flags & block_flag::kProtected) != 0) {
    const std::string name = block->name;
    if (!ask("блоку " + Quoted(name))) {
      ShowError("Доступ к блоку " + Quoted(name) + " невозможен без указания пароля");
      return false;
    }
  }
  return true;
}

// --- the whole import ---

namespace {

// The order matters: notices, the empty-file error, the window, protection, then the transfer. A
// refusal at any step returns false before the dataset is touched by the transfer.
bool ImportRead(TDatasetSPC& ds, const SmpReadResult& read, const std::string& name, const SmpImportHooks& hooks,
                SmpTransferResult* out) {
  auto& log = platform::Current<platform::ILog>();
  // The reader's log lines are copied so that the result can carry them together with the success
  // line.
  std::vector<std::string> logLines = read.logLines;
  // Notices are shown before the Ok check, so the reader's messages reach the user both on failure
  // and on success.
  ShowSmpNotices(read, ds.slot);
  if (!read.Ok()) return false;
  const SmpFile& file = *read.file;
  if (file.samples.empty()) {
    ShowError(SmpEmptyText(name));
    return false;
  }
  const SmpImportLogic logic(ds, file, name);
  // Without a choose hook the import ends as if the window had been cancelled.
  if (!hooks.choose) return false;
  const std::optional<SmpImportChoice> choice = hooks.choose(logic);
  if (!choice) return false;
  if (!SmpImportAccess(ds, *choice, hooks.askPassword)) return false;
  SmpTransferResult result;
  std::string error;
  bool done = false;
  // A std::bad_alloc inside the transfer becomes the error shown, instead of leaving the function
  // as an exception.
  try {
    done = TransferSmpFile(ds, file, *choice, result, error);
  } catch (const std::bad_alloc&) {
    error = "Сбой при импорте файла " + name + ": недостаточно памяти";
  }
  if (!done) {
    ShowError(error);
    return false;
  }
  // Both positions come from a successful transfer, so the lookups refer to the parameter and
  // block just written.
  const TSPCParameter& parameter = *ds.Parameter(result.parameter);
  const TSPCBlock& block = *ds.Block(result.block);
  result.information = PluralRu(result.samples, " выбор", "ка", "ки", "ок") + " из файла " + name + " загружены в " +
                       (result.newParameter ? "новый" : "существующий") + " параметр " + Quoted(parameter.name) + " " +
                       (result.newBlock ? "нового " : "существующего ") + "блока " + Quoted(block.name);
  // For example, 3 samples of 5 points into a new parameter 8 "D" of an existing block 2 "A" give
  // "Data import Ok: smp=3 of 5, prm=8-new:D, blk=2:A".
  std::string line = "Data import Ok: smp=" + std::to_string(result.samples) + " of " + std::to_string(file.minPoints);
  // A range is shown only when the counts differ, as in "smp=12 of 1..5".
  if (file.maxPoints != file.minPoints) line += ".." + std::to_string(file.maxPoints);
  line += ", prm=" + std::to_string(result.parameter) + (result.newParameter ? "-new" : "") + ":" + parameter.name;
  line += ", blk=" + std::to_string(result.block) + (result.newBlock ? "-new" : "") + ":" + block.name;
  log.LogLine(line, ds.slot);
  logLines.push_back(line);
  // The refresh runs before the information window, so the views are current while that window is
  // shown.
  if (hooks.refresh) hooks.refresh(ds);
  ShowInfo(result.information);
  // out is filled only on success; on failure the caller's result stays as it was.
  if (out) {
    result.logLines = std::move(logLines);
    *out = std::move(result);
  }
  return true;
}

}  // namespace

bool ImportSmpFile(TDatasetSPC& ds, const std::string& fileName, const SmpImportHooks& hooks, SmpTransferResult* result) {
  std::uint64_t size = 0;
  TDateTime time = 0;
  // The file's size and time are logged only when they can be read; the import goes on either way.
  if (FileFacts(fileName, size, time)) {
    platform::Current<platform::ILog>().LogLine(
        "Import " + fileName + ", " + std::to_string(size) + " bt, " + DateTimeText(time, true), ds.slot);
  }
  auto& progress = platform::Current<platform::IProgress>();
  // The progress covers only the reading and ends before any window that ImportRead may show.
  progress.Begin("Импорт файла SMP: " + fileName, 1);
  SmpReadResult read = ReadSmpFile(fileName);
  progress.End();
  return ImportRead(ds, read, fileName, hooks, result);
}

bool ImportSmpBytes(TDatasetSPC& ds, std::string_view bytes, const std::string& name, const SmpImportHooks& hooks,
                    SmpTransferResult* result) {
  // Bytes in memory have no file facts, so there is no file log line and no progress window here.
  return ImportRead(ds, ReadSmpBytes(bytes), name, hooks, result);
}

}  // namespace mv
