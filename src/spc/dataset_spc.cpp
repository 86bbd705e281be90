/*
 * Holds the parameters and blocks of an SPC dataset as owned objects, addressed by 1-based
 * positions. Each parameter also carries its own order number within its kind; RebuildOrderLists
 * turns these into per-kind order lists and repairs them when they clash. Block positions are
 * grouped by kind in lists that are rebuilt after each add or delete. Most editing methods end
 * with Touch, so the dataset counts as changed. Deleting a parameter removes its slot from every
 * sample and recomputes statistics; ComputeAllStats may share that work with a second thread.
 * Values are read and written by block, sample, point and parameter position.
 */
#include "spc/dataset_spc.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "core/date_time.h"
#include "core/identifiers.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "spc/sample_filter.h"

namespace mv {
namespace {

// Var maps to 0, and every other kind, Attr included, maps to 1.
std::size_t KindIndex(DataKind kind) { return kind == DataKind::Var ? 0 : 1; }

template <class Item>
Item* At(const std::vector<std::unique_ptr<Item>>& items, int position) {
  // Position 1 is element 0. Position 0, a negative position or one past the end gives null rather
  // than throwing, so callers test the result.
  return position >= 1 && position <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(position - 1)].get()
                                                                       : nullptr;
}

}  // namespace

// A new dataset's two sample filters are active, without conditions, changed at its creation.
TDatasetSPC::TDatasetSPC() : TDatasetBasic(DatasetKind::Spc) { SetDefaultFilters(settings, created); }

TDatasetSPC::~TDatasetSPC() = default;

// --- parameters ---

TSPCParameter* TDatasetSPC::Parameter(int position) { return At(m_parameters, position); }
const TSPCParameter* TDatasetSPC::Parameter(int position) const { return At(m_parameters, position); }

int TDatasetSPC::CountOfKind(DataKind paramKind) const {
  return static_cast<int>(
      std::count_if(m_parameters.begin(), m_parameters.end(), [&](const auto& p) { return p->kind == paramKind; }));
}

const std::vector<int>& TDatasetSPC::OrderList(DataKind paramKind) const { return m_orderLists[KindIndex(paramKind)]; }

bool TDatasetSPC::AddParameter() {
  // At kMaxParameters nothing is added and false is returned.
  if (m_parameters.size() >= kMaxParameters) return false;
  auto parameter = std::make_unique<TSPCParameter>();
  parameter->id = NewIdentifier();
  parameter->kind = DataKind::Var;
  parameter->created = Now();
  m_parameters.push_back(std::move(parameter));
  // The order number is set after the push, so the new Var parameter counts itself: with 3 Var
  // parameters already present, it gets 4.
  m_parameters.back()->position = static_cast<std::uint16_t>(CountOfKind(DataKind::Var));
  RebuildOrderLists();
  Touch();
  return true;
}

// Position 0 means add. With 5 parameters, adding creates position 6 and returns 6, and a non-zero
// paramId replaces the fresh identifier. The method returns 0 when adding fails or the position
// doesn't exist.
int TDatasetSPC::SetParameter(int position, std::int32_t paramId, const TSPCParameter& props) {
  const bool adding = position == 0;
  if (adding) {
    if (!AddParameter()) return 0;
    position = ParameterCount();
    if (paramId != 0) Parameter(position)->id = paramId;
  }
  TSPCParameter* p = Parameter(position);
  if (!p) return 0;
  p->kind = props.kind;
  // Text fields are cut to their maxima, and decimals are capped at kMaxDecimals.
  p->name = CutToChars(props.name, TSPCParameter::kNameMax);
  p->shortName = CutToChars(props.shortName, TSPCParameter::kShortNameMax);
  p->note = CutToChars(props.note, TSPCParameter::kNoteMax);
  p->alias = props.alias;
  p->unit = CutToChars(props.unit, TSPCParameter::kUnitMax);
  p->decimals = std::min(props.decimals, kMaxDecimals);
  p->pointsColumnWidth = props.pointsColumnWidth;
  p->samplesColumnWidth = props.samplesColumnWidth;
  // An order number given in props wins. When editing with props.position 0, the old number stays
  // even if the kind changed; RebuildOrderLists renumbers that kind if the numbers then clash.
  if (props.position != 0) {
    p->position = props.position;
  } else if (adding) {
    // A new parameter follows the last one of its kind.
    p->position = static_cast<std::uint16_t>(CountOfKind(p->kind));
  }
  p->scaleId = props.scaleId;
  // The scale and class positions are looked up from their identifiers in scales and classes.
  p->scalePosition = static_cast<std::uint16_t>(scales.IndexOfID(props.scaleId));
  p->classId = props.classId;
  p->classPosition = static_cast<std::uint16_t>(classes.IndexOfID(props.classId));
  p->SetFlags(props.Flags());
  p->SetTolerance(props.Lsl(), props.Usl(), props.Nominal());
  p->SetDataLimits(props.dataLimits.Get(ValueRange::kLower), props.dataLimits.Get(ValueRange::kUpper),
                   props.dataLimits.Get(ValueRange::kTarget));
  p->baseValue = props.baseValue;
  p->multiplierCode = props.multiplierCode;
  p->lrl = props.lrl;
  p->url = props.url;
  p->created = Now();
  RebuildOrderLists();
  Touch();
  return position;
}

void TDatasetSPC::DeleteParameter(int position) {
  const TSPCParameter* gone = Parameter(position);
  if (!gone) return;
  for (auto& p : m_parameters) {
    // Parameters of the same kind ordered after the deleted one move up by one, so the numbers
    // stay 1..n. Deleting number 2 of 4 turns 3 and 4 into 2 and 3.
    if (p.get() != gone && p->kind == gone->kind && p->position > gone->position) --p->position;
  }
  // The erase shifts every later position down by one. RemoveSlot on each sample keeps point
  // values aligned with the new positions, and it runs before the statistics are recomputed.
  m_parameters.erase(m_parameters.begin() + (position - 1));
  for (auto& block : m_blocks) {
    for (TSPCSample& sample : block->Samples()) {
      sample.RemoveSlot(position);
    }
  }
  ComputeAllStats();
  RebuildOrderLists();
  Touch();
}

void TDatasetSPC::DeleteAllParameters() {
  const int n = ParameterCount();
  // Deleting from the last position keeps the positions still to be deleted valid. Going upward
  // would skip every other parameter, because each erase shifts the later ones down.
  for (int position = n; position >= 1; --position) DeleteParameter(position);
  RebuildOrderLists();
  platform::Current<platform::ILog>().LogLine("Delete all parameters (" + std::to_string(n) + ")", slot);
}

// Adds the object as it is, without an identifier, order number, list rebuild or Touch. The order
// lists reflect it only after RebuildOrderLists runs.
bool TDatasetSPC::AppendParameter(std::unique_ptr<TSPCParameter> parameter) {
  if (!parameter || m_parameters.size() >= kMaxParameters) return false;
  m_parameters.push_back(std::move(parameter));
  return true;
}

// Matches the full name or a non-empty short name, using SameText, and returns the first match or
// 0. exceptPosition lets a rename check for clashes with other parameters but not with itself. An
// empty name never matches.
int TDatasetSPC::FindParameter(std::string_view name, int exceptPosition) const {
  if (name.empty()) return 0;
  for (int position = 1; position <= ParameterCount(); ++position) {
    if (position == exceptPosition) continue;
    const TSPCParameter& p = *Parameter(position);
    if (SameText(p.name, name) || (!p.shortName.empty() && SameText(p.shortName, name))) return position;
  }
  return 0;
}

// For each kind, order[k-1] ends up holding the dataset position of the parameter numbered k. For
// example, Var parameters at positions 1, 3 and 4 numbered 2, 3 and 1 give {4, 1, 3}.
void TDatasetSPC::RebuildOrderLists() {
  for (const DataKind listKind : {DataKind::Var, DataKind::Attr}) {
    std::vector<int> members;
    for (int position = 1; position <= ParameterCount(); ++position) {
      if (Parameter(position)->kind == listKind) members.push_back(position);
    }
    const std::size_t n = members.size();
    std::vector<int> order(n, 0);
    bool broken = false;
    for (const int position : members) {
      const std::size_t number = Parameter(position)->position;
      // A zero number, a number above the count of its kind, or a number already taken breaks the
      // list. The whole kind is then renumbered by dataset position, so positions {1, 3, 4} get 1,
      // 2 and 3, and the repair is logged and shown as a warning.
      if (number == 0 || number > n || order[number - 1] != 0) {
        broken = true;
        break;
      }
      order[number - 1] = position;
    }
    if (broken) {
      for (std::size_t i = 0; i < n; ++i) {
        Parameter(members[i])->position = static_cast<std::uint16_t>(i + 1);
        order[i] = members[i];
      }
      platform::Current<platform::ILog>().LogError(
          std::string(KindCode(listKind)) + " params (" + std::to_string(n) + ") sequense repaired after failure", slot);
      ShowWarning(std::string("Обнаружено нарушение последовательности (порядковых номеров) ") + KindStem(listKind) +
                  "ных параметров." + "Проверьте порядок параметров и при необходимости измените его");
    }
    m_orderLists[KindIndex(listKind)] = std::move(order);
  }
}

void TDatasetSPC::ResolveScalesAndClasses() {
  for (auto& p : m_parameters) {
    p->scalePosition = static_cast<std::uint16_t>(scales.IndexOfID(p->scaleId));
    // An identifier that isn't found (index 0) is reset to 0, so the identifier and position
    // agree.
    if (p->scalePosition == 0) p->scaleId = 0;
    p->classPosition = static_cast<std::uint16_t>(classes.IndexOfID(p->classId));
    if (p->classPosition == 0) p->classId = 0;
  }
}

// --- blocks ---

TSPCBlock* TDatasetSPC::Block(int position) { return At(m_blocks, position); }
const TSPCBlock* TDatasetSPC::Block(int position) const { return At(m_blocks, position); }

const std::vector<int>& TDatasetSPC::BlockList(DataKind blockKind) const { return m_blockLists[KindIndex(blockKind)]; }

void TDatasetSPC::RebuildBlockLists() {
  // The lists are cleared and refilled in position order, so each list is ascending.
  for (auto& list : m_blockLists) list.clear();
  for (int position = 1; position <= BlockCount(); ++position) {
    m_blockLists[KindIndex(Block(position)->kind)].push_back(position);
  }
}

int TDatasetSPC::AddBlock(std::int32_t blockId, std::string_view name, SamplingMode mode, std::uint16_t flags,
                          std::uint16_t fixedSampleSize, DataKind blockKind, std::string_view frequency,
                          std::string_view blockNote) {
  // Returns the new block's position, or 0 once kMaxBlocks is reached.
  if (m_blocks.size() >= kMaxBlocks) return 0;
  auto block = std::make_unique<TSPCBlock>();
  block->id = blockId;
  block->name = CutToChars(name, TSPCBlock::kNameMax);
  block->mode = mode;
  // The individual-values flag mirrors the sampling mode; a time needs a date.
  flags = static_cast<std::uint16_t>(flags & ~block_flag::kIndividual);
  if (mode == SamplingMode::Individual) flags |= block_flag::kIndividual;
  if ((flags & block_flag::kDates) == 0) flags = static_cast<std::uint16_t>(flags & ~block_flag::kTimes);
  block->flags = flags;
  block->fixedSampleSize = fixedSampleSize;
  block->kind = blockKind;
  block->frequency = CutToChars(frequency, TSPCBlock::kFrequencyMax);
  block->SetNote(blockNote);
  block->created = Now();
  // A new block starts with equal creation and modification times.
  block->modified = block->created;
  m_blocks.push_back(std::move(block));
  RebuildBlockLists();
  Touch();
  return BlockCount();
}

bool TDatasetSPC::AppendBlock(std::unique_ptr<TSPCBlock> block) {
  if (!block || m_blocks.size() >= kMaxBlocks) return false;
  m_blocks.push_back(std::move(block));
  return true;
}

void TDatasetSPC::NumberBlock(int position) {
  TSPCBlock* block = Block(position);
  if (!block) return;
  // The counter goes up before it is assigned, so each call gives the block the next number after
  // the last one handed out.
  nextBlockNumber = static_cast<std::int16_t>(nextBlockNumber + 1);
  block->id = nextBlockNumber;
}

// quiet skips the per-block log line, so DeleteAllBlocks writes a single summary instead.
void TDatasetSPC::DeleteBlock(int position, bool quiet) {
  const TSPCBlock* block = Block(position);
  if (!block) return;
  if (!quiet) {
    platform::Current<platform::ILog>().LogLine(
        "Delete block " + std::to_string(position) + ": " + block->LogText(), slot);
  }
  m_blocks.erase(m_blocks.begin() + (position - 1));
  RebuildBlockLists();
  Touch();
}

void TDatasetSPC::DeleteAllBlocks() {
  const int n = BlockCount();
  platform::Current<platform::ILog>().LogLine("Delete all blocks (" + std::to_string(n) + ")", slot);
  // Deletes from the last block for the same reason as DeleteAllParameters.
  for (int position = n; position >= 1; --position) DeleteBlock(position, true);
}

int TDatasetSPC::FindBlock(std::string_view name, int exceptPosition) const {
  if (name.empty()) return 0;
  for (int position = 1; position <= BlockCount(); ++position) {
    if (position != exceptPosition && SameText(Block(position)->name, name)) return position;
  }
  return 0;
}

// Returns the first block with that identifier, or 0 if there is none.
int TDatasetSPC::FindBlockByID(std::int32_t blockId) const {
  for (int position = 1; position <= BlockCount(); ++position) {
    if (Block(position)->id == blockId) return position;
  }
  return 0;
}

void TDatasetSPC::ComputeBlockStats(int position) {
  TSPCBlock* block = Block(position);
  if (!block) return;
  std::array<DataKind, kMaxParameters> kinds{};
  // Only the first ParameterCount entries of the kinds array are passed, in position order, so
  // each value slot is paired with its parameter's kind.
  for (int i = 1; i <= ParameterCount(); ++i) kinds[static_cast<std::size_t>(i - 1)] = Parameter(i)->kind;
  block->ComputeStats(std::span<const DataKind>(kinds.data(), static_cast<std::size_t>(ParameterCount())));
}

void TDatasetSPC::SumUpBlockStats(int position) {
  TSPCBlock* block = Block(position);
  if (!block) return;
  std::array<DataKind, kMaxParameters> kinds{};
  for (int i = 1; i <= ParameterCount(); ++i) kinds[static_cast<std::size_t>(i - 1)] = Parameter(i)->kind;
  block->SumUpStats(std::span<const DataKind>(kinds.data(), static_cast<std::size_t>(ParameterCount())));
}

void TDatasetSPC::ComputeAllStats() {
  // The blocks are independent of each other: a large dataset shares them out between this
  // thread and a second one, by their points. Each block is computed the same way on either.
  constexpr std::size_t kSecondThreadPoints = 100000;
  std::size_t points = 0;
  for (int position = 1; position <= BlockCount(); ++position) {
    for (const TSPCSample& sample : Block(position)->Samples()) points += static_cast<std::size_t>(sample.PointCount());
  }
  // For example, 200000 points in 4 blocks of 50000 each: blocks 1 and 2 bring first to 100000,
  // the loop then stops with split 3, and blocks 3 and 4 go to the second thread. split below
  // BlockCount keeps at least the last block for that thread.
  int split = BlockCount() + 1;  // the first block left to the second thread
  // Below the threshold, or with a single block, split stays past the end and no thread is
  // started.
  if (points >= kSecondThreadPoints && BlockCount() > 1) {
    std::size_t first = 0;
    for (split = 1; split < BlockCount() && 2 * first < points; ++split) {
      for (const TSPCSample& sample : Block(split)->Samples()) first += static_cast<std::size_t>(sample.PointCount());
    }
  }
  std::thread second;
  if (split <= BlockCount()) {
    try {
      // The two threads compute disjoint ranges of blocks, and both only read the parameters.
      second = std::thread([this, split] {
        for (int position = split; position <= BlockCount(); ++position) ComputeBlockStats(position);
      });
    } catch (const std::system_error&) {
      split = BlockCount() + 1;  // no thread to be had: all of them here
    }
  }
  // The join comes before returning, so every block's statistics are complete when ComputeAllStats
  // ends.
  for (int position = 1; position < split && position <= BlockCount(); ++position) ComputeBlockStats(position);
  if (second.joinable()) second.join();
}

// --- values ---

std::optional<double> TDatasetSPC::GetValue(int block, int sample, int point, int parameter) const {
  // A missing block, sample or point, a parameter out of range, or a point without a value for
  // that parameter all give nullopt.
  const TSPCBlock* b = Block(block);
  const TSPCSample* s = b ? b->Sample(sample) : nullptr;
  const TFileSmpPoint p = s ? s->Point(point) : TFileSmpPoint();
  if (!p || parameter < 1 || parameter > ParameterCount() || !p->HasValue(parameter)) return std::nullopt;
  return p->Value(parameter);
}

bool TDatasetSPC::SetValue(int block, int sample, int point, int parameter, double x) {
  TSPCBlock* b = Block(block);
  TSPCSample* s = b ? b->Sample(sample) : nullptr;
  TFileSmpPoint p = s ? s->Point(point) : TFileSmpPoint();
  if (!p || parameter < 1 || parameter > ParameterCount()) return false;
  p->SetValue(parameter, x);
  // After the write, the tolerance marks of the whole sample are refreshed, and the sample, block
  // and dataset are all marked changed.
  UpdateToleranceMarks(*s);
  s->changed = true;
  b->changed = true;
  b->changedAt = Now();
  Touch();
  return true;
}

std::array<const ValueRange*, kMaxParameters> TDatasetSPC::ToleranceRanges() const {
  std::array<const ValueRange*, kMaxParameters> ranges{};
  for (int i = 1; i <= ParameterCount(); ++i) {
    const TSPCParameter& p = *Parameter(i);
    // Only Var parameters that aren't tags get a range; the other entries stay null.
    if (p.kind == DataKind::Var && !p.IsTag()) ranges[static_cast<std::size_t>(i - 1)] = &p.tolerance;
  }
  return ranges;
}

void TDatasetSPC::UpdateToleranceMarks(TSPCSample& sample) const {
  const auto ranges = ToleranceRanges();
  sample.UpdateToleranceMarks(std::span<const ValueRange* const>(ranges.data(), static_cast<std::size_t>(ParameterCount())));
}

void TDatasetSPC::FillDefaults(TFileSmpPoint& point) const {
  for (int i = 1; i <= ParameterCount(); ++i) {
    const TSPCParameter& p = *Parameter(i);
    if (p.kind != DataKind::Var) continue;
    // A Var parameter with a target gets that value, flagged as edited; without a target it is
    // marked empty. Other kinds are left untouched.
    if (const auto value = p.dataLimits.Get(ValueRange::kTarget)) {
      point.SetValue(i, *value);
      point.SetValueFlag(i, value_flag::kEdited, true);
    } else {
      point.SetEmpty(i, true);
    }
  }
}

std::string TDatasetSPC::ContentsText() const {
  std::string text = PluralRu(ParameterCount(), " параметр", "", "а", "ов");
  const int var = CountOfKind(DataKind::Var);
  const int attr = CountOfKind(DataKind::Attr);
  if (var > 0) text += ", " + std::to_string(var) + " (колич.)";
  if (attr > 0) text += ", " + std::to_string(attr) + " (альт.)";
  // A dataset without a process name says nothing about it rather than showing empty quotes.
  if (Trim(processName).empty()) return text;
  return text + ", процесс \"" + processName + "\"";
}

std::string TDatasetSPC::LogDetails() const {
  // For example, 3 Var and 1 Attr parameters with 2 blocks and process P give prm=3+1, blk=2,
  // process="P", followed by the base class details.
  return "prm=" + std::to_string(CountOfKind(DataKind::Var)) + "+" + std::to_string(CountOfKind(DataKind::Attr)) +
         ", blk=" + std::to_string(BlockCount()) + ", process=\"" + processName + "\"" + TDatasetBasic::LogDetails();
}

}  // namespace mv
