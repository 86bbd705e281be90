/*
 * Holds the decisions behind the sample windows as free functions plus one grid class, all working
 * directly on a TDatasetSPC. The free functions build titles and questions, append a new sample,
 * and load and save the alternative form of a counted sample against the block's attribute
 * parameters. PointGridLogic maps grid rows and columns onto the points and variable parameters of
 * one sample and leaves value checks to its SampleEntry. It sends every change to the points
 * through PointsChanged, which renews tolerance marks, filters the sample and stamps the sample,
 * block and dataset as changed. AddNewSample and SaveAltSample set the same changed marks when
 * they write.
 */
#include "app/sample_window_logic.h"

#include <cmath>

#include "core/date_time.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "spc/gages.h"
#include "spc/input_profiles.h"
#include "spc/sample_filter.h"

namespace mv {
namespace {

// The last day a date-time field can show: 31.12.9999.
constexpr TDateTime kLastDay = 2958465;

TDateTime DayOf(TDateTime value) { return std::trunc(value); }
TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

}  // namespace

std::string SampleWindowTitle(int position, int count, bool isNew, const std::string& blockName) {
  // An existing sample shows position/count; a new one shows the new marker in place of the count.
  return "Выборка " + FormatInt(position) + (isNew ? std::string(" (новая)") : "/" + FormatInt(count)) + " в блоке " +
         Quoted(blockName);
}

int AddNewSample(TDatasetSPC& ds, int block, const EditingOptions& options) {
  TSPCBlock* b = ds.Block(block);
  // Returns 0 when the block is missing or already holds kMaxSamples samples.
  if (!b || b->SampleCount() >= static_cast<int>(kMaxSamples)) return 0;
  TDateTime when = Now();
  // Sample(SampleCount()) is the last sample; in an empty block it is null and the date stays Now
  // whatever the option says.
  const TSPCSample* previous = b->Sample(b->SampleCount());
  if (previous && options.newSampleDate != EditingOptions::kDateNow) {
    // With kDateNextDay the previous date-time plus one day, with any other option the same
    // date-time; e.g. previous 45000.5 gives 45001.5 or 45000.5.
    when = previous->dateTime + (options.newSampleDate == EditingOptions::kDateNextDay ? 1.0 : 0.0);
  }
  if (!b->AddSample("", "", true, when)) return 0;
  // The appended sample is now the last one, at position SampleCount().
  TSPCSample& s = *b->Sample(b->SampleCount());
  s.changed = true;
  b->changed = true;
  b->changedAt = Now();
  ds.Touch();
  return b->SampleCount();
}

TDateTime ShownDateTime(TDateTime value) {
  // Non-finite values, values below 1 and values past kLastDay + 1 fall back to 1 January 1900;
  // the + 1 lets any time on the last day through, e.g. 2958465.5.
  if (!std::isfinite(value) || value < 1 || value > kLastDay + 1) return *EncodeDate(1900, 1, 1);
  return value;
}

std::string DeletePointsQuestion(int first, int last) {
  // The singular form with one number when first equals last, otherwise the plural form with a
  // range.
  return "Вы действительно хотите удалить замер" +
         (first == last ? " #" + FormatInt(first) : "ы с #" + FormatInt(first) + " по #" + FormatInt(last)) + "?";
}

std::string ProfileInstruction(const TInputProfile& profile, const TGageSet&) {
  // Only the profile's source decides the text; the gage set is not read.
  return profile.source == static_cast<std::uint8_t>(InputSource::Gage)
             ? "Используйте СИ для ввода исходных данных, нажимая кнопку на приборе"
             : "Используйте клавиатуру для ввода исходных данных";
}

TolerancePlace PlaceInTolerance(const TSPCParameter& parameter, double x) {
  // Tags and parameters without a tolerance get no mark. Below and Above need the value past the
  // limit and also rejected by IsInTolerance, so a value past a limit that the parameter still
  // accepts counts as Inside.
  if (parameter.IsTag() || !parameter.HasTolerance()) return TolerancePlace::None;
  if (const auto lsl = parameter.Lsl(); lsl && x < *lsl && !parameter.IsInTolerance(x)) return TolerancePlace::Below;
  if (const auto usl = parameter.Usl(); usl && x > *usl && !parameter.IsInTolerance(x)) return TolerancePlace::Above;
  return TolerancePlace::Inside;
}

// --- the point grid ---

PointGridLogic::PointGridLogic(TDatasetSPC& ds, int block, int sample, const EditingOptions& options)
    : m_ds(ds), m_block(block), m_sample(sample), m_options(options), m_columns(ds.OrderList(DataKind::Var)),
      m_entry(ds, block, sample) {}

int PointGridLogic::ParameterAt(int column) const {
  // A column outside the grid gives 0.
  return column >= 0 && column < Columns() ? m_columns[static_cast<std::size_t>(column)] : 0;
}

std::string PointGridLogic::Heading(int column) const {
  const TSPCParameter* p = m_ds.Parameter(ParameterAt(column));
  if (!p) return {};
  std::string text = p->name;
  if (!p->unit.empty()) text += ", " + p->unit;
  // The unit follows a comma; the relative text goes on a second line only for relative parameters
  // that are not tags.
  if (p->HasFlag(param_flag::kRelative) && !p->IsTag()) text += "\n" + p->RelativeText();
  return text;
}

std::string PointGridLogic::CellText(int row, int column) const {
  const int k = ParameterAt(column);
  const TSPCParameter* p = m_ds.Parameter(k);
  if (!p) return {};
  std::optional<double> x;
  // The next-point row shows the parameter's target value as the default it will get; other rows
  // read point row + 1, because points count from 1.
  if (IsNextPointRow(row)) {
    x = p->dataLimits.Get(ValueRange::kTarget);
  } else if (const TFileSmpPoint pt = Sample().Point(row + 1); pt && pt.HasValue(k)) {
    x = pt.Value(k);
  }
  if (!x) return {};
  // A relative parameter shows its converted value with the parameter's own relative decimal
  // count.
  if (p->HasFlag(param_flag::kRelative) && !p->IsTag()) return FormatFixed(p->ToRelative(*x), p->RelativeDecimals());
  return FormatFixed(*x, p->decimals);
}

bool PointGridLogic::OutOfTolerance(int row, int column) const {
  const TFileSmpPoint pt = Sample().Point(row + 1);
  return pt && pt.HasValue(ParameterAt(column)) && (pt.ValueFlags(ParameterAt(column)) & value_flag::kOutOfTolerance) != 0;
}

TolerancePlace PointGridLogic::Place(int row, int column) const {
  const int k = ParameterAt(column);
  const TFileSmpPoint pt = Sample().Point(row + 1);
  // No mark when the point or its value is missing.
  if (!pt || !pt.HasValue(k)) return TolerancePlace::None;
  return PlaceInTolerance(*m_ds.Parameter(k), pt.Value(k));
}

std::string PointGridLogic::AddPoint() {
  TSPCBlock& b = *m_ds.Block(m_block);
  TSPCSample& s = Sample();
  // A refusal returns before anything is added; if AddPoint itself fails, CheckAddPoint is asked
  // again for the message.
  std::string refusal = CheckAddPoint(b, s);
  if (!refusal.empty()) return refusal;
  if (!s.AddPoint()) return CheckAddPoint(b, s);
  TFileSmpPoint pt = s.Point(s.PointCount());
  // The new point gets the dataset's default values before the change is recorded.
  m_ds.FillDefaults(pt);
  PointsChanged();
  return {};
}

bool PointGridLogic::Full() const { return !CheckAddPoint(*m_ds.Block(m_block), Sample()).empty(); }

ValueConfirmation PointGridLogic::Confirm(int row, int column, const std::string& typed) {
  ValueConfirmation r;
  // Nothing happens when editing is off, the column has no parameter, or the row is outside the
  // points plus the next-point row.
  if (!Editable() || ParameterAt(column) == 0 || row < 0 || row > Sample().PointCount()) return r;
  if (!IsNextPointRow(row)) return m_entry.Confirm(row + 1, ParameterAt(column), typed);
  // The next point exists only once a value in it is taken.
  r.message = AddPoint();
  if (!r.message.empty()) return r;
  r = m_entry.Confirm(row + 1, ParameterAt(column), typed);
  // A refused value in the freshly added point removes that point again, so a rejected entry
  // leaves no empty point behind.
  if (!r.Ok()) {
    Sample().DeletePoint(row + 1);
    PointsChanged();
  }
  return r;
}

std::pair<int, int> PointGridLogic::NextCell(int row, int column) const {
  if (column + 1 < Columns()) return {row, column + 1};
  // After the last column the cursor goes to the next row. With entryStart 1, if this row is where
  // entry began, it starts at the noted column; e.g. with 3 columns and entry begun at (4,1),
  // NextCell(4,2) gives (5,1).
  const int start = m_options.entryStart == 1 && m_entryRow == row ? m_entryColumn : 0;
  return {row + 1, start};
}

void PointGridLogic::NoteEntered(int row, int column) {
  // Only the first cell entered in a row is kept; later entries in the same row leave the start
  // column unchanged.
  if (m_entryRow == row) return;
  m_entryRow = row;
  m_entryColumn = column;
}

std::string PointGridLogic::CheckLeave(int row) const {
  // Rows outside the existing points, including the next-point row, pass the check.
  if (row < 0 || row >= Sample().PointCount()) return {};
  return CheckLeavePoint(m_ds, Sample(), row + 1);
}

bool PointGridLogic::DeletePoints(int firstRow, int lastRow) {
  if (!Editable()) return false;
  const int count = Sample().PointCount();
  // The range is accepted in either order and its end is clamped to the last point; e.g. rows 5..2
  // with 4 points become 2..3.
  if (firstRow > lastRow) std::swap(firstRow, lastRow);
  lastRow = std::min(lastRow, count - 1);
  if (firstRow < 0 || firstRow > lastRow) return false;
  if (!Ask(DeletePointsQuestion(firstRow + 1, lastRow + 1))) return false;
  // Points are deleted from the last one down, so the lower positions still waiting to be deleted
  // stay valid.
  for (int r = lastRow; r >= firstRow; --r) Sample().DeletePoint(r + 1);
  // A noted entry start at or after the first deleted row may now name another point, so it is
  // forgotten.
  if (m_entryRow >= firstRow) m_entryRow = -1;
  PointsChanged();
  return true;
}

void PointGridLogic::PointsChanged() {
  TSPCBlock& b = *m_ds.Block(m_block);
  TSPCSample& s = Sample();
  m_ds.UpdateToleranceMarks(s);
  FilterSample(m_ds, m_block, m_sample);
  s.changed = true;
  b.changed = true;
  b.changedAt = Now();
  m_ds.Touch();
}

LeaveCheck PointGridLogic::CheckLeaveSample(int* row) {
  LeaveCheck r;
  const TSPCSample& s = Sample();
  // Points are checked in order and the first refusal wins, reporting its 0-based row. The sample
  // as a whole is checked only when every point passes, and Finish runs only when that check
  // succeeds too.
  for (int i = 1; i <= s.PointCount(); ++i) {
    r.message = CheckLeavePoint(m_ds, s, i);
    if (!r.message.empty()) {
      if (row) *row = i - 1;
      return r;
    }
  }
  r = mv::CheckLeaveSample(m_ds, s);
  if (r.Ok()) m_entry.Finish();
  return r;
}

// --- the alternative sample ---

AltSampleForm LoadAltSample(const TDatasetSPC& ds, int block, int position) {
  AltSampleForm form;
  const TSPCBlock* b = ds.Block(block);
  if (!b) return form;
  // One text per attribute parameter, in their order; a text stays empty unless the first point
  // holds a value for it.
  const std::vector<int>& order = ds.OrderList(DataKind::Attr);
  form.entry.values.assign(order.size(), std::string());
  const TSPCSample* s = b->Sample(position);
  if (!s) {
    if (b->fixedSampleSize != 0) form.entry.sizeText = FormatInt(b->fixedSampleSize);
    const TSPCSample* previous = b->Sample(b->SampleCount());
    const TDateTime when = previous ? previous->dateTime : Now();
    form.date = DayOf(when);
    form.time = TimeOf(when);
    return form;
  }
  form.active = s->IsActive();
  form.date = DayOf(s->dateTime);
  form.time = TimeOf(s->dateTime);
  form.note = s->Note();
  form.event = s->Event();
  form.entry.sizeText = FormatInt(s->sampleSize);
  if (const TFileSmpPoint pt = s->Point(1)) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Counts are stored as doubles and shown rounded to whole numbers.
      if (pt.HasValue(order[i])) form.entry.values[i] = FormatInt(std::llround(pt.Value(order[i])));
    }
  }
  return form;
}

AltSaveResult SaveAltSample(TDatasetSPC& ds, int block, int position, const AltSampleForm& form) {
  AltSaveResult r;
  TSPCBlock* b = ds.Block(block);
  // Only attribute blocks are written; a missing block or a block of another kind returns a result
  // with no message and position 0.
  if (!b || b->kind != DataKind::Attr) return r;
  const AltSampleCheck check = CheckAltSample(ds, *b, form.entry);
  if (!check.Ok()) {
    r.message = check.message;
    return r;
  }
  const bool dates = (b->flags & block_flag::kDates) != 0;
  const bool times = dates && (b->flags & block_flag::kTimes) != 0;
  // Date and time parts are used only when the block carries them, and times only together with
  // dates; e.g. date 45000 and time 0.25 give 45000.25 with both flags and 45000 with dates only.
  const TDateTime when = (dates ? DayOf(form.date) : 0) + (times ? TimeOf(form.time) : 0);
  const std::uint16_t dateMarks = static_cast<std::uint16_t>((dates ? sample_flag::kHasDate : 0) |
                                                             (times ? sample_flag::kHasTime : 0));
  // The texts are trimmed and cut to kTextMax before comparing, so changes in surrounding spaces
  // alone do not count.
  const std::string note = CutToChars(Trim(form.note), TSPCSample::kTextMax);
  const std::string event = CutToChars(Trim(form.event), TSPCSample::kTextMax);
  const bool isNew = b->Sample(position) == nullptr;
  if (isNew) {
    if (!b->AddSample("", "", true, when)) {
      r.message = CheckNextSample(b->SampleCount());
      return r;
    }
    TSPCSample& s = *b->Sample(b->SampleCount());
    if (!s.AddPoint()) {
      // The new sample is removed again when its one point cannot be added.
      b->DeleteSample(b->SampleCount());
      r.message = "Сбой при создании замера";
      return r;
    }
    position = b->SampleCount();
  }
  r.position = position;
  TSPCSample& s = *b->Sample(position);
  TFileSmpPoint pt = s.Point(1);
  // An existing sample without a first point gets one before its values are written.
  if (!pt) {
    if (!s.AddPoint()) {
      r.message = "Сбой при создании замера";
      return r;
    }
    pt = s.Point(1);
  }
  const std::vector<int>& order = ds.OrderList(DataKind::Attr);
  // A new sample always counts as differing. When nothing differs, the result carries the
  // position, written stays false, and nothing is marked as changed.
  bool differs = isNew || s.Note() != note || s.Event() != event || s.IsActive() != form.active ||
                 s.sampleSize != check.size || (s.flags & (sample_flag::kHasDate | sample_flag::kHasTime)) != dateMarks ||
                 s.DateTime() != when;
  for (std::size_t i = 0; i < order.size() && !differs; ++i) {
    const std::optional<std::int64_t>& count = check.counts[i];
    differs = count.has_value() != pt.HasValue(order[i]) ||
              (count && std::llround(pt.Value(order[i])) != *count);
  }
  if (!differs) return r;

  s.SetNote(note);
  s.SetEvent(event);
  s.sampleSize = check.size;
  s.dateTime = when;
  // Only the date and time marks are replaced; the sample's other flags stay as they were.
  s.flags = static_cast<std::uint16_t>((s.flags & ~(sample_flag::kHasDate | sample_flag::kHasTime)) | dateMarks);
  s.SetActive(form.active);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int k = order[i];
    const std::optional<std::int64_t>& count = check.counts[i];
    // Computed from the stored value before it is overwritten, so the edited mark goes only on
    // counts that really changed, including a value set or cleared.
    const bool changed = count.has_value() != pt.HasValue(k) || (count && std::llround(pt.Value(k)) != *count);
    if (count) {
      pt.SetValue(k, static_cast<double>(*count));
    } else {
      pt.SetEmpty(k, true);
    }
    if (isNew) pt.SetValueFlag(k, value_flag::kNotEntered, false);
    if (changed) pt.SetValueFlag(k, value_flag::kEdited, true);
  }
  FilterSample(ds, block, position);
  s.changed = true;
  b->changed = true;
  b->changedAt = Now();
  ds.Touch();
  r.written = true;
  return r;
}

std::string NextSampleButtonText(const TDatasetSPC& ds, int block, int position) {
  const TSPCBlock* b = ds.Block(block);
  if (!b) return {};
  // Positions 1 to SampleCount - 1 have a following sample. At the last position only editing
  // offers a new sample, and a position below 1 gets no button.
  if (position >= 1 && position < b->SampleCount()) return "Следующая выборка";
  if (ds.blockEditingAllowed && position >= 1) return "Новая выборка";
  return {};
}

}  // namespace mv
