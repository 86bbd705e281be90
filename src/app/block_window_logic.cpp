/*
 * Carries out the block window's decisions on top of a dataset and a BlockEditing object bound to
 * one block position. The constructor reads the editing options, which fix the value columns.
 * Titles, cells and the status line fetch the block anew on each call. Enabled gates commands by
 * the selected 1-based range and by Editable, and each command method checks the range again
 * before passing it to BlockEditing, which makes the change. Dialog forms are filled from stored
 * options read per call, and StoreSettings validates the typed sizes, writes the three option
 * records, touches the dataset when any of them changed and rereads the options.
 */
#include "app/block_window_logic.h"

#include <algorithm>

#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "spc/sample_filter.h"

namespace mv {
namespace {

std::string Num(std::int64_t n) { return FormatInt(n); }

// The order must match cases 0..5 of CellText and the count kFixedColumns.
constexpr const char* kFixedTitles[BlockWindowLogic::kFixedColumns] = {
    "#", "Объем выборки", "К-во замеров", "Дата и время", "Примечание", "Событие"};

constexpr const char* kSeparationSizeError = "Объем новых выборок указан неверно";

}  // namespace

// Rows {4, 1, 9} with count 5: row 9 is skipped, positions 5 and 2 remain, giving first 2 and last
// 5, which also covers the unselected rows between them.
SelectedSamples RangeOfRows(const std::vector<int>& rows, int count) {
  SelectedSamples r;
  for (const int row : rows) {
    if (row < 0 || row >= count) continue;
    // Rows are 0-based while samples are numbered from 1.
    const int position = row + 1;
    if (r.Empty()) {
      r.first = r.last = position;
    } else {
      r.first = std::min(r.first, position);
      r.last = std::max(r.last, position);
    }
  }
  return r;
}

// m_editing is bound to the position first, because ReadOptions picks the value columns from
// Block().kind, which is reached through it.
BlockWindowLogic::BlockWindowLogic(TDatasetSPC& ds, int position) : m_ds(ds), m_editing(ds, position) { ReadOptions(); }

void BlockWindowLogic::Opened() { m_editing.LogOpened(); }
void BlockWindowLogic::Closed() { m_editing.LogClosed(); }

void BlockWindowLogic::ReadOptions() {
  m_options = ReadEditingOptions(m_ds);
  m_valueColumns.clear();
  // Without showValues the table has only the six fixed columns.
  if (m_options.showValues) m_valueColumns = m_ds.OrderList(Block().kind);
}

std::string BlockWindowLogic::Title() const {
  return "Блок данных " + Quoted(Block().name) + (Editable() ? "" : " - только просмотр");
}

std::string BlockWindowLogic::Caption() const { return "Выборки (" + Num(Block().SampleCount()) + "):"; }

std::string BlockWindowLogic::SwitchText() const { return EditSwitchText(m_ds); }

std::string BlockWindowLogic::StatusText() const {
  const TSPCBlock& b = Block();
  int points = 0;
  // Points of every sample are summed, whatever its activity.
  for (const TSPCSample& s : b.Samples()) points += s.PointCount();
  std::string text = "Замеров: " + Num(points);
  // The filter of the block's kind is read on each call, so the line follows filter changes made
  // elsewhere.
  const SampleFilter filter = ReadFilter(m_ds, b.kind);
  if (filter.InForce()) {
    const FilterMeeting meeting = CountMeeting(b);
    text += ",  фильтр " + Quoted(FilterName(filter)) + " - выборок: " + Num(meeting.samples) +
            ", замеров: " + Num(meeting.points);
  }
  return text;
}

int BlockWindowLogic::ColumnCount() const { return kFixedColumns + static_cast<int>(m_valueColumns.size()); }

std::vector<std::string> BlockWindowLogic::ColumnTitles() const {
  // A position that no longer resolves gets an empty title, so the titles stay as many as
  // ColumnCount.
  std::vector<std::string> titles(std::begin(kFixedTitles), std::end(kFixedTitles));
  for (const int p : m_valueColumns) {
    const TSPCParameter* parameter = m_ds.Parameter(p);
    titles.push_back(parameter ? parameter->name : std::string());
  }
  return titles;
}

std::string BlockWindowLogic::ValuesText(const TSPCSample& sample, int parameter) const {
  const TSPCParameter* param = m_ds.Parameter(parameter);
  if (!param) return {};
  std::string text;
  int shown = 0;
  // Points without a value for the parameter are skipped and not counted.
  for (const TFileSmpPoint point : sample.Points()) {
    if (!point.HasValue(parameter)) continue;
    // With 15 values the first 12 are joined and "; …" is added when the 13th is reached; exactly
    // 12 values get no ellipsis.
    if (shown == kValuesShown) return text + "; …";
    if (shown++ > 0) text += "; ";
    text += param->FormatValue(point.Value(parameter));
  }
  return text;
}

std::string BlockWindowLogic::CellText(int row, int column) const {
  const TSPCBlock& b = Block();
  // A missing sample or a column outside 0..ColumnCount()-1 gives "".
  const TSPCSample* s = b.Sample(row + 1);
  if (!s || column < 0 || column >= ColumnCount()) return {};
  switch (column) {
    case 0: return Num(row + 1);
    // A quantitative block shows its number of points, an attribute block its stored sampleSize.
    case 1: return Num(b.kind == DataKind::Var ? s->PointCount() : s->sampleSize);
    case 2: return Num(s->countedPoints);
    case 3: return s->Text();
    case 4: return s->Note();
    case 5: return s->Event();
    // Column 6 maps to m_valueColumns[0]; the range check above keeps the index inside.
    default: return ValuesText(*s, m_valueColumns[static_cast<std::size_t>(column - kFixedColumns)]);
  }
}

int BlockWindowLogic::ParameterOfColumn(int column) const {
  const int at = column - kFixedColumns;
  // Fixed columns and columns past the end give 0.
  return at >= 0 && at < static_cast<int>(m_valueColumns.size()) ? m_valueColumns[static_cast<std::size_t>(at)] : 0;
}

bool BlockWindowLogic::RowActive(int row) const {
  const TSPCSample* s = Block().Sample(row + 1);
  return s && s->IsActive();
}

bool BlockWindowLogic::RangeValid(SelectedSamples range) const {
  // Empty covers first < 1 and reversed ranges; last must also be within the block's sample count.
  return !range.Empty() && range.last <= Block().SampleCount();
}

bool BlockWindowLogic::Enabled(Command command, SelectedSamples selection) const {
  const bool valid = RangeValid(selection);
  const TSPCBlock& b = Block();
  switch (command) {
    // Open and Settings are judged before the Editable check, so view-only mode keeps them.
    case Command::Open: return valid && selection.Single();
    case Command::Settings: return true;
    default: break;
  }
  if (!Editable()) return false;
  switch (command) {
    case Command::Add: return true;  // at 1000 samples the command says why it cannot
    case Command::Delete: return valid;
    // Up needs a single sample that is not the first; Down needs one that is not the last.
    case Command::Up: return valid && selection.Single() && selection.first > 1;
    case Command::Down: return valid && selection.Single() && selection.last < b.SampleCount();
    case Command::Separate:
      // Only a quantitative block's sample with at least two points can be separated; valid
      // ensures the Sample lookup finds it.
      return valid && selection.Single() && Quantitative() && b.Sample(selection.first)->PointCount() > 1;
    // Through MergeRangeOf a single selection stands for the whole block, so merging is offered
    // when that range holds two or more samples.
    case Command::Merge: return valid && Quantitative() && MergeRangeOf(selection).Count() > 1;
    // The imports add to the block wherever the selection is.
    case Command::ImportClipboard:
    case Command::ImportFile: return true;
    default: return false;
  }
}

std::string BlockWindowLogic::CheckAdd() {
  // At the limit the refusal is both shown and returned, so callers test for a non-empty string.
  if (Block().SampleCount() < static_cast<int>(kMaxSamples)) return {};
  const std::string text = "Количество выборок в данном блоке достигло предела";
  ShowError(text);
  return text;
}

// The statistics of this block are summed again after the sample window changed a sample.
void BlockWindowLogic::SampleEdited() { m_ds.SumUpBlockStats(Position()); }

bool BlockWindowLogic::Delete(SelectedSamples selection) {
  if (!RangeValid(selection)) return false;
  // BlockEditing asks its question, and its result says whether samples were removed.
  return m_editing.DeleteSamples(selection.first, selection.last);
}

int BlockWindowLogic::MoveUp(SelectedSamples selection) {
  if (!Enabled(Command::Up, selection)) return 0;
  // The sample's new 1-based position is returned: sample 4 moved up gives 3; 0 when the move is
  // disabled or the exchange fails.
  return m_editing.ExchangeSamples(selection.first, selection.first - 1) ? selection.first - 1 : 0;
}

int BlockWindowLogic::MoveDown(SelectedSamples selection) {
  if (!Enabled(Command::Down, selection)) return 0;
  return m_editing.ExchangeSamples(selection.first, selection.first + 1) ? selection.first + 1 : 0;
}

SeparationForm BlockWindowLogic::SeparationFormOf(int position) const {
  SeparationForm form;
  // Caption and text come from BlockEditing, and the size and copy-note defaults from the
  // separation options read on this call.
  form.caption = BlockEditing::SeparationCaption(position);
  form.text = m_editing.SeparationText(position);
  const SeparationOptions options = ReadSeparationOptions(m_ds);
  form.sizeText = Num(options.Size());
  form.copyNote = options.CopyNote();
  return form;
}

bool BlockWindowLogic::Separate(int position, const SeparationForm& form) {
  // The size goes on as typed; BlockEditing parses it and refuses it if wrong.
  return m_editing.SeparateSample(position, form.sizeText, form.copyNote);
}

SelectedSamples BlockWindowLogic::MergeRangeOf(SelectedSamples selection) const {
  if (!RangeValid(selection)) return {};
  // A single selected sample stands for samples 1..SampleCount of the block.
  if (selection.Single()) return {1, Block().SampleCount()};
  return selection;
}

MergingForm BlockWindowLogic::MergingFormOf(SelectedSamples range) const {
  MergingForm form;
  if (!RangeValid(range)) return form;
  form.text = m_editing.MergingText(range.first, range.last);
  form.datesOffered = true;
  for (int i = range.first; i <= range.last; ++i) {
    // One undated sample in the range turns datesOffered off.
    if ((Block().Sample(i)->flags & sample_flag::kHasDate) == 0) form.datesOffered = false;
  }
  const SampleMergingOptions options = ReadMergingOptions(m_ds);
  form.mode = options.mode;
  // A stored mode of None, or EqualDates without dates, opens the dialog on All instead.
  if (form.mode == MergeMode::None || (form.mode == MergeMode::EqualDates && !form.datesOffered)) {
    form.mode = MergeMode::All;
  }
  form.nText = Num(options.N());
  form.keepNotes = options.KeepNotes();
  form.equalNotes = options.EqualNotes();
  return form;
}

bool BlockWindowLogic::Merge(SelectedSamples range, const MergingForm& form) {
  if (!RangeValid(range)) return false;
  // The form comes back from the dialog, so the same mode rule is checked again before merging.
  if (form.mode == MergeMode::None || (form.mode == MergeMode::EqualDates && !form.datesOffered)) return false;
  SampleMergingOptions options = ReadMergingOptions(m_ds);
  options.mode = form.mode;
  if (form.mode == MergeMode::ByN) {
    // N is trimmed and must parse within 2..kMaxN.
    const auto n = ParseInteger(Trim(form.nText), 2, SampleMergingOptions::kMaxN);
    if (!n) {
      ShowError(BlockEditing::MergeCountError());
      return false;
    }
    options.n = static_cast<std::uint16_t>(*n);
  }
  // The flags are rebuilt from the two checkboxes only, so other stored flag bits are not passed
  // to this merge.
  options.flags = static_cast<std::uint16_t>((form.keepNotes ? merge_flag::kKeepNotes : 0) |
                                             (form.equalNotes ? merge_flag::kEqualNotes : 0));
  return m_editing.MergeSamples(range.first, range.last, options);
}

bool BlockWindowLogic::MergeCountValid(std::string_view nText) {
  return ParseInteger(Trim(nText), 2, SampleMergingOptions::kMaxN).has_value();
}

EditingSettings BlockWindowLogic::Settings() const {
  EditingSettings s;
  s.editing = ReadEditingOptions(m_ds);
  s.separation = ReadSeparationOptions(m_ds);
  s.merging = ReadMergingOptions(m_ds);
  s.separationSizeText = Num(s.separation.Size());
  s.mergeNText = Num(s.merging.N());
  return s;
}

bool BlockWindowLogic::StoreSettings(const EditingSettings& settings) {
  // The size of new samples must parse within 1..kMaxPoints.
  const auto size = ParseInteger(Trim(settings.separationSizeText), 1, static_cast<std::int64_t>(kMaxPoints));
  if (!size) {
    ShowError(kSeparationSizeError);
    return false;
  }
  const auto n = ParseInteger(Trim(settings.mergeNText), 2, SampleMergingOptions::kMaxN);
  if (!n) {
    ShowError(BlockEditing::MergeCountError());
    return false;
  }
  EditingOptions editing = settings.editing;
  // Masking the flags, capping newSampleDate at kDateNow and forcing entryStart to 0 or 1 keep
  // only values the options define.
  editing.flags = static_cast<std::uint16_t>(editing.flags & editing_flag::kAll);
  editing.newSampleDate = std::min(editing.newSampleDate, EditingOptions::kDateNow);
  editing.entryStart = editing.entryStart != 0 ? 1 : 0;
  SeparationOptions separation = settings.separation;
  // A size or count that reads as it did keeps its bytes (0 stands for 5).
  if (*size != separation.Size()) separation.size = static_cast<std::uint16_t>(*size);
  SampleMergingOptions merging = settings.merging;
  if (*n != merging.N()) merging.n = static_cast<std::uint16_t>(*n);
  merging.flags = static_cast<std::uint16_t>(merging.flags & merge_flag::kAll);
  bool changed = WriteEditingOptions(m_ds, editing);
  // Each write sits left of `||`, so all three records are written even when an earlier one
  // already changed.
  changed = WriteSeparationOptions(m_ds, separation) || changed;
  changed = WriteMergingOptions(m_ds, merging) || changed;
  if (changed) m_ds.Touch();
  // The options are reread so m_options and the value columns follow what was stored.
  ReadOptions();
  return true;
}

}  // namespace mv
