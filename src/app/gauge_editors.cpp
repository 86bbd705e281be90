/*
 * Checks and stores the edits of the forms for measuring instruments (gages) and input profiles,
 * and keeps the current row of their lists. An editor built on a valid position fills its form
 * from that item; any other position gives an empty form for a new item. Accept validates the
 * form, appends an item when it is new, stores the fields and logs the change. CheckGageForm only
 * computes: it returns a message, the label and text of a bad number, or the cleaned fields, and
 * GageEditor::Accept chooses how to report each. GageListLogic marks its list modified only in
 * Finish, after a change reported through Edited or a deletion, while ProfileEditor marks its list
 * at once.
 */
#include "app/gauge_editors.h"

#include <algorithm>

#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"

namespace mv {
namespace {

// Each line goes to the log service that platform::Current gives at the time of the call.
void Log(const std::string& line) { platform::Current<platform::ILog>().LogLine(line); }

// Trims before cutting, so leading and trailing spaces never count against maxChars.
std::string Trimmed(std::string_view text, std::size_t maxChars) { return CutToChars(Trim(text), maxChars); }

// "(2/5)" after an editor's title for an existing item.
std::string PositionSuffix(int position, int count) {
  return " (" + std::to_string(position) + "/" + std::to_string(count) + ")";
}

// A bound as the editor shows it: with the gauge's decimals, trailing zeros cut after the point.
std::string BoundText(const ValueRange& range, ValueRange::Slot slot) {
  // An unset bound gives an empty text, which CheckGageForm later reads as Empty and leaves unset,
  // so a missing bound survives an edit.
  const std::optional<double> value = range.Get(slot);
  return value ? FormatTrimmed(*value, range.slots[slot].decimals) : std::string();
}

}  // namespace

GageCheck CheckGageForm(const TGageSet& list, int position, const GageForm& form, const ValueRange& range) {
  GageCheck check;
  GageFields& f = check.fields;
  f.name = Trimmed(form.name, GageForm::kNameMax);
  // A name made only of spaces is empty after trimming and is refused like a missing one.
  if (f.name.empty()) {
    check.message = "Укажите название для списка";
    return check;
  }
  // A nonzero result is the index of another gage with this name; that index and that gage's name
  // go into the message.
  if (const int other = list.IndexOfName(f.name, position)) {
    check.message = "Такое название уже имеет одно из средств измерения (#" + std::to_string(other) + ") - " +
                    list.GetItemName(other);
    return check;
  }
  // Bounds stay nullopt for blank fields, so an empty minimum or maximum means no bound on that
  // side.
  std::optional<double> bounds[2];
  const std::string* texts[2] = {&form.minimum, &form.maximum};
  const char* labels[2] = {kGageMinimumLabel, kGageMaximumLabel};
  // Example: a maximum typed as "abc", or one beyond kGageBound, sets numberLabel to
  // kGageMaximumLabel and numberText to the raw "abc", with message left empty, and Accept then
  // reports it through ValidateNumber.
  for (int i = 0; i < 2; ++i) {
    const TypedNumber number = ParseTypedNumber(Trim(*texts[i]));
    if (number.status == TypedNumberStatus::Empty) continue;
    if (number.status != TypedNumberStatus::Ok || number.value < -kGageBound || number.value > kGageBound) {
      check.numberLabel = labels[i];
      check.numberText = *texts[i];
      return check;
    }
    bounds[i] = number.value;
  }
  // A decimals value above kDecimalsMax is taken as kDecimalsMax, both for the range and for the
  // stored field.
  const std::uint8_t decimals = std::min(form.decimals, GageForm::kDecimalsMax);
  // Works on a copy of the range passed in (the gage's own in Accept, a default one for a new
  // gage), which gets the decimals and both bounds.
  f.range = range;
  f.range.Set(decimals, bounds[0], bounds[1], std::nullopt);
  // The range's own validity test decides here; its refusal is reported as a maximum that does not
  // exceed the minimum.
  if (!f.range.IsValid()) {
    check.message = "Максимальный предел измерения должен быть больше минимального";
    return check;
  }
  // The remaining texts are trimmed and cut only once the checks have passed; the device
  // identifier is trimmed but not cut.
  f.fullName = Trimmed(form.fullName, GageForm::kFullNameMax);
  f.serialNumber = Trimmed(form.serialNumber, GageForm::kSerialMax);
  f.note = Trimmed(form.note, GageForm::kNoteMax);
  f.unit = Trimmed(form.unit, TGage::kUnitMax);
  f.decimals = decimals;
  f.connectionType = form.connectionType;
  f.start = form.start;
  // The list position of the format becomes its stored code; the constructor turns it back with
  // TransmissionFormatPosition.
  f.format = TransmissionFormatCode(form.formatPosition);
  f.deviceId = std::string(Trim(form.deviceId));
  return check;
}

// An invalid position becomes 0, which makes this an editor for a new gage with a default form.
GageEditor::GageEditor(TGageSet& list, int position)
    : m_list(list), m_position(list.IsValidIndex(position) ? position : 0) {
  if (m_position == 0) return;
  const TGage& g = *m_list.Item(m_position);
  form.name = g.name;
  form.fullName = g.fullName;
  form.serialNumber = g.serialNumber;
  form.note = g.note;
  form.unit = g.unit;
  form.decimals = g.decimals;
  form.minimum = BoundText(g.range, ValueRange::kLower);
  form.maximum = BoundText(g.range, ValueRange::kUpper);
  form.connectionType = g.connectionType;
  form.start = g.transmissionStart;
  form.formatPosition = TransmissionFormatPosition(g.transmissionFormat);
  form.deviceId = g.deviceId;
}

std::string GageEditor::Title() const {
  if (m_position == 0) return "Создание средства измерения";
  return "Изменение средства измерения" + PositionSuffix(m_position, m_list.Count());
}

const char* GageEditor::ConnectionNote() {
  return "Если в списках нет нужного варианта, обратитесь в службу техподдержки приложения";
}

bool GageEditor::Accept() {
  // An existing gage's range is the base the check starts from; a new gage starts from a default
  // range.
  const ValueRange before = m_position ? m_list.Item(m_position)->range : ValueRange{};
  const GageCheck check = CheckGageForm(m_list, m_position, form, before);
  // A bad number is reported by ValidateNumber with the same limits the check applied, rather than
  // by ShowError.
  if (check.numberLabel) {
    ValidateNumber(check.numberLabel, check.numberText, -kGageBound, kGageBound);
    return false;
  }
  if (!check.message.empty()) {
    ShowError(check.message);
    return false;
  }
  const char* verb = "Change";
  // The new item is appended, so its position is the new Count; if AddNew fails, nothing is stored
  // and Accept gives false.
  if (m_position == 0) {
    if (!m_list.AddNew()) return false;
    m_position = m_list.Count();
    verb = "Add";
  } else if (SameGage(*m_list.Item(m_position), check.fields)) {
    return true;
  }
  TGage& gage = *m_list.Item(m_position);
  SetGage(gage, check.fields);
  m_changed = true;
  Log(std::string(verb) + " gage #" + std::to_string(m_position) + ": " + gage.GetLogDescr());
  return true;
}

// current becomes the row of the gage with currentId; an unknown id gives 0, which becomes row 1
// unless the list is empty.
GageListLogic::GageListLogic(TGageSet& list, bool selectMode, std::int32_t currentId)
    : m_list(list), m_selectMode(selectMode) {
  current = m_list.IndexOfID(currentId);
  if (current == 0 && !m_list.IsEmpty()) current = 1;
  Log("Open gages: " + m_list.GetLogDescr());
}

std::string GageListLogic::Caption() const { return "Средства измерений (" + std::to_string(m_list.Count()) + "):"; }

std::vector<std::string> GageListLogic::Row(int position) const {
  const TGage* g = m_list.Item(position);
  // Item gives null for an invalid position, and the row is then empty.
  if (!g) return {};
  return {std::to_string(position), g->name, g->serialNumber, g->unit, RangeText(*g, false), ConnectionText(*g),
          g->note};
}

// m_changed is only ever set, never cleared, so one change in the session is enough for Finish;
// current follows an edited or newly appended gage when its position is valid.
void GageListLogic::Edited(bool changed, int position) {
  if (changed) m_changed = true;
  if (m_list.IsValidIndex(position)) current = position;
}

bool GageListLogic::DeleteCurrent() {
  if (!CanDelete()) return false;
  // g refers into the list, so it is read for the question and the log line before Delete removes
  // it.
  const TGage& g = *m_list.Item(current);
  if (!Ask("Вы действительно желаете удалить средство измерений " + Quoted(g.name) + "?")) return false;
  Log("Delete gage: " + g.GetLogDescr());
  m_list.Delete(current);
  m_changed = true;
  // Example: deleting row 5 of 5 leaves current at 4; deleting the only gage leaves current at 0.
  if (current > m_list.Count()) current = m_list.Count();
  return true;
}

// The list is marked modified only here; the log line is also written when the window is accepted
// with no change.
void GageListLogic::Finish(bool accepted) {
  if (m_changed) m_list.SetModified(true);
  if (m_changed || accepted) Log("Gages changed: " + m_list.GetLogDescr());
}

// An empty result means the form is accepted; a gage source needs a gageId that the gage list
// knows, because IndexOfID gives 0 for an unknown one.
std::string CheckProfileForm(const ProfileForm& form, const TGageSet& gages) {
  if (Trim(form.name).empty()) return "Укажите название";
  if (form.source == static_cast<std::uint8_t>(InputSource::Gage) && gages.IndexOfID(form.gageId) == 0) {
    return "Не выбрано средство измерения";
  }
  return {};
}

ProfileEditor::ProfileEditor(TInputProfileSet& list, TGageSet& gages, int position)
    : m_list(list), m_gages(gages), m_position(list.IsValidIndex(position) ? position : 0) {
  if (m_position == 0) return;
  const TInputProfile& p = *m_list.Item(m_position);
  form.name = p.name;
  form.note = p.note;
  form.source = p.source;
  form.gageId = p.gageId;
}

std::string ProfileEditor::Title() const {
  if (m_position == 0) return "Создание профиля ввода данных";
  return "Изменение профиля ввода данных" + PositionSuffix(m_position, m_list.Count());
}

// A gageId that is not in the list gives index 0, and the null checks of the callers below handle
// the missing gage.
const TGage* ProfileEditor::Gage() const { return m_gages.Item(m_gages.IndexOfID(form.gageId)); }

std::string ProfileEditor::GageName() const {
  const TGage* g = Gage();
  return g ? g->name : " <не выбрано>";
}

std::string ProfileEditor::GageDetails() const {
  const TGage* g = Gage();
  if (!g) return {};
  return "Пределы измерения:  " + RangeText(*g, true) + "\r\nПодключение:  " + ConnectionText(*g);
}

void ProfileEditor::ChooseGage(int position) {
  // Stores the gage's identifier rather than its position; an invalid position leaves the previous
  // choice.
  if (const TGage* g = m_gages.Item(position)) form.gageId = g->id;
}

// Unlike the gage editor, no unchanged case is detected: every accepted form marks the list
// modified and is logged.
bool ProfileEditor::Accept() {
  const std::string message = CheckProfileForm(form, m_gages);
  if (!message.empty()) {
    ShowError(message);
    return false;
  }
  const char* verb = "Change";
  if (m_position == 0) {
    if (!m_list.AddNew()) return false;
    m_position = m_list.Count();
    verb = "Add";
  }
  TInputProfile& p = *m_list.Item(m_position);
  p.name = Trimmed(form.name, ProfileForm::kNameMax);
  p.note = Trimmed(form.note, ProfileForm::kNoteMax);
  p.source = form.source;
  p.gageId = form.gageId;
  m_list.SetModified(true);
  Log(std::string(verb) + " input profile #" + std::to_string(m_position) + ": " + p.GetLogDescr());
  return true;
}

ProfileListLogic::ProfileListLogic(TInputProfileSet& list, TGageSet& gages) : m_list(list), m_gages(gages) {
  // An empty list starts with no current row; otherwise the list's own current position is used.
  current = m_list.IsEmpty() ? 0 : m_list.CurrentPosition();
}

std::string ProfileListLogic::Caption() const {
  return "Профили ввода исходных данных (" + std::to_string(m_list.Count()) + "):";
}

std::vector<std::string> ProfileListLogic::Row(int position) const {
  const TInputProfile* p = m_list.Item(position);
  if (!p) return {};
  return {std::to_string(position), p->name, ProfileText(*p, m_gages)};
}

bool ProfileListLogic::DeleteCurrent() {
  if (!CanDelete()) return false;
  const TInputProfile& p = *m_list.Item(current);
  if (!Ask("Вы действительно желаете удалить профиль ввода " + Quoted(p.name) + "?")) return false;
  Log("Delete input profile: " + p.GetLogDescr());
  m_list.Delete(current);
  // Example: deleting the last of 3 profiles moves current to 2.
  if (current > m_list.Count()) current = m_list.Count();
  m_list.CurrentPosition();  // by identifier: the first profile when the current one went
  return true;
}

}  // namespace mv
