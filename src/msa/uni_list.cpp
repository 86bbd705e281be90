/*
 * Implements the reference books of persons, gauges and details as flat, owned vectors of elements
 * that are linked into a tree by parent identifiers, together with the line-per-field text form of
 * each element. WriteLines and ReadLines must visit fields in the same order; derived kinds first
 * call the base for name and note and then add their own fields, and details nest a counted block
 * of parameters. TUniList addresses items by 1-based position and resolves identifier references
 * through a cached position that is checked before a linear search. Detail parameters also convert
 * typed relative entries into stored absolute values and back.
 */
#include "msa/uni_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/date_time.h"
#include "core/numbers.h"
#include "core/text.h"

namespace mv::msa {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// A field's text on one line: a line break inside it would shift every field after it.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

std::string TakeLine(const std::vector<std::string>& lines, std::size_t& position) {
  // Reading past the end yields empty lines, so truncated text leaves the remaining fields empty
  // instead of failing.
  if (position >= lines.size()) return {};
  return lines[position++];
}

// A count of the item text: read as any number and rounded; a missing or unreadable line is 0,
// a value outside [min, max] nothing (the text is damaged).
std::optional<std::int64_t> TakeInteger(const std::vector<std::string>& lines, std::size_t& position, std::int64_t min,
                                        std::int64_t max) {
  const std::string line = TakeLine(lines, position);
  const TypedNumber n = ParseImportedNumber(line);
  // An unreadable or missing line counts as 0, not as damage; only an out-of-range value fails.
  if (n.status != TypedNumberStatus::Ok) return std::int64_t{0};
  const double rounded = std::round(n.value);
  // The check is made after rounding: with min 0, "-0.4" rounds to 0 and is accepted, while "-2"
  // gives nullopt.
  if (rounded < static_cast<double>(min) || rounded > static_cast<double>(max)) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

std::int64_t TakeClamped(const std::vector<std::string>& lines, std::size_t& position, std::int64_t min, std::int64_t max) {
  const TypedNumber n = ParseImportedNumber(TakeLine(lines, position));
  // Unlike TakeInteger, this never fails. Unreadable text gives 0 pulled into the range (1 for a
  // range of 1..5), and out-of-range values saturate at the nearer bound.
  if (n.status != TypedNumberStatus::Ok) return std::clamp<std::int64_t>(0, min, max);
  const double rounded = std::round(n.value);
  if (rounded <= static_cast<double>(min)) return min;
  if (rounded >= static_cast<double>(max)) return max;
  return static_cast<std::int64_t>(rounded);
}

std::string Labelled(std::string_view label, std::string_view value) {
  return std::string(label) + std::string(value) + std::string(kCrLf);
}

void WriteParameter(const TDetailParameter& p, std::vector<std::string>& lines) {
  // The presence bits are recomputed from the actual limits, so the stored flags always agree with
  // which limits exist.
  std::uint32_t flags = p.flags & ~(kParLower | kParUpper | kParNominal);
  if (p.Lsl()) flags |= kParLower;
  if (p.Usl()) flags |= kParUpper;
  if (p.Nominal()) flags |= kParNominal;
  const int d = p.decimals;
  lines.push_back(FormatInt(p.id));
  lines.push_back(FormatInt(flags));
  lines.push_back(OneLine(p.name));
  lines.push_back(OneLine(p.note));
  lines.push_back(OneLine(p.units));
  lines.push_back(FormatInt(p.decimals));
  // Absent limits are written as 0; on reading, the flag bits decide whether those placeholders
  // become limits.
  lines.push_back(ParameterNumberText(p.Lsl().value_or(0), d));
  lines.push_back(ParameterNumberText(p.Usl().value_or(0), d));
  lines.push_back(ParameterNumberText(p.Nominal().value_or(0), d));
  lines.push_back(ParameterNumberText(p.base, d));
  lines.push_back(FormatInt(p.multiplier));
  lines.push_back(ParameterNumberText(p.minPossible, d));
  lines.push_back(ParameterNumberText(p.maxPossible, d));
  lines.push_back(ParameterNumberText(p.initial, d));
}

// Must consume lines in exactly the order WriteParameter produced them, or every later field
// shifts.
void ReadParameter(const std::vector<std::string>& lines, std::size_t& position, TDetailParameter& p) {
  p.id = static_cast<std::int32_t>(TakeClamped(lines, position, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
  p.flags = static_cast<std::uint32_t>(TakeClamped(lines, position, 0, std::numeric_limits<std::uint32_t>::max()));
  p.name = TakeLine(lines, position);
  p.note = TakeLine(lines, position);
  p.units = TakeLine(lines, position);
  const int decimals = static_cast<int>(TakeClamped(lines, position, 0, kMaxDecimals));
  const double lsl = ReadItemNumber(TakeLine(lines, position));
  const double usl = ReadItemNumber(TakeLine(lines, position));
  const double nominal = ReadItemNumber(TakeLine(lines, position));
  p.base = ReadItemNumber(TakeLine(lines, position));
  p.multiplier = static_cast<std::uint8_t>(TakeClamped(lines, position, 0, kMaxDecimals));
  p.minPossible = ReadItemNumber(TakeLine(lines, position));
  p.maxPossible = ReadItemNumber(TakeLine(lines, position));
  p.initial = ReadItemNumber(TakeLine(lines, position));
  const auto when = [&](std::uint32_t flag, double value) {
    return (p.flags & flag) != 0 ? std::optional<double>(value) : std::nullopt;
  };
  // A limit whose flag bit is clear passes nullopt, so a placeholder 0 never becomes a real limit;
  // SetTolerance then rewrites those same bits.
  p.SetTolerance(decimals, when(kParLower, lsl), when(kParUpper, usl), when(kParNominal, nominal));
}

TUniListClass MakeClass(std::int32_t kindId, const char* code, const char* title, const char* nominative,
                        const char* genitive, std::int16_t imageBase, std::uint8_t detailLines) {
  TUniListClass c;
  c.kindId = kindId;
  c.code = code;
  c.title = title;
  c.nounNominative = nominative;
  c.nounGenitive = genitive;
  c.imageBase = imageBase;
  c.detailLines = detailLines;
  return c;
}

}  // namespace

// ---- detail parameters ----

void TDetailParameter::SetTolerance(int decimalsValue, std::optional<double> lsl, std::optional<double> usl,
                                    std::optional<double> nominal) {
  // Decimals are clamped to 0..kMaxDecimals; 3 decimals gives a resolution of 0.001.
  decimals = static_cast<std::uint8_t>(std::clamp(decimalsValue, 0, kMaxDecimals));
  resolution = std::pow(10.0, -decimals);
  tolerance.Set(decimals, lsl, usl, nominal);
  // The presence bits are cleared first so a dropped limit also loses its bit.
  flags &= ~(kParLower | kParUpper | kParNominal);
  if (lsl) flags |= kParLower;
  if (usl) flags |= kParUpper;
  if (nominal) flags |= kParNominal;
}

// Keeps the current limits and changes only the precision applied to them.
void TDetailParameter::SetDecimals(int decimalsValue) { SetTolerance(decimalsValue, Lsl(), Usl(), Nominal()); }

bool TDetailParameter::SameAs(const TDetailParameter& o) const {
  // Doubles are compared exactly, so values that differ only by rounding count as different.
  return id == o.id && name == o.name && note == o.note && flags == o.flags && units == o.units &&
         decimals == o.decimals && tolerance.SameAs(o.tolerance) && base == o.base && multiplier == o.multiplier &&
         minPossible == o.minPossible && maxPossible == o.maxPossible && initial == o.initial;
}

std::string ToleranceText(const TDetailParameter& p, bool withUnits, bool withWidth) {
  const auto lsl = p.Lsl();
  const auto usl = p.Usl();
  if (!lsl && !usl) return "допуск не установлен";
  const bool units = withUnits && !p.units.empty();
  std::string text;
  if (lsl) text = "от " + FormatFixed(*lsl, p.decimals);
  // Only USL 5 with 1 decimal and units "mm" gives "до 5.0 mm"; both limits 1 and 2 with the width
  // give "от 1.0 до 2.0 mm; ширина 1.0 mm".
  if (usl) text += (lsl ? " до " : "до ") + FormatFixed(*usl, p.decimals);
  if (units) text += " " + p.units;
  text = std::string(Trim(text));
  if (withWidth && lsl && usl) {
    text += "; ширина " + FormatFixed(*usl - *lsl, p.decimals);
    if (units) text += " " + p.units;
  }
  return text;
}

double ReadItemNumber(std::string_view line) {
  const TypedNumber n = ParseImportedNumber(line);
  return n.status == TypedNumberStatus::Ok ? n.value : 0.0;
}

std::string ParameterNumberText(double value, int decimals) {
  // NaN and infinities are written as an empty line, which ReadItemNumber reads back as 0.
  if (!std::isfinite(value)) return {};
  std::string text = FormatFixed(value, std::clamp(decimals, 0, kMaxDecimals));
  const TypedNumber back = ParseImportedNumber(text);
  // The fixed text is kept only if it parses back to exactly the same double. Otherwise to_chars
  // writes the shortest exact form: 0.123456 with 2 decimals becomes "0.123456", not "0.12".
  if (back.status == TypedNumberStatus::Ok && back.value == value) return text;
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string CheckPossibleBounds(const TDetailParameter& p, double value) {
  // Each bound is enforced only when its flag bit is set.
  if ((p.flags & kParMinPossible) != 0 && value < p.minPossible) {
    return "Значение " + FormatFixed(value, p.decimals) + " меньше минимально возможного (" +
           FormatFixed(p.minPossible, p.decimals) + ") для текущего параметра";
  }
  if ((p.flags & kParMaxPossible) != 0 && value > p.maxPossible) {
    return "Значение " + FormatFixed(value, p.decimals) + " больше максимально возможного (" +
           FormatFixed(p.maxPossible, p.decimals) + ") для текущего параметра";
  }
  return {};
}

EntryResult EnteredToStored(const TDetailParameter& p, std::string_view typed) {
  EntryResult result;
  const TypedNumber n = ParseTypedNumber(typed);
  if (n.status != TypedNumberStatus::Ok) {
    result.error = "Нечисловое значение - " + std::string(typed);
    return result;
  }
  double value = n.value;
  // Relative entry is applied in the order sign, then scale, then base: with change-sign and base
  // 10 and no multiplier, a typed 2 is stored as -2 + 10 = 8.
  if ((p.flags & kParRelative) != 0) {
    if ((p.flags & kParChangeSign) != 0) value = -value;
    if (p.multiplier > 0 && p.multiplier <= kMaxDecimals) value *= kMultipliers[p.multiplier].factor;
    if ((p.flags & kParBase) != 0) value += p.base;
  }
  // The bounds are checked on the converted value, and the value is returned even when it is
  // rejected.
  result.error = CheckPossibleBounds(p, value);
  result.ok = result.error.empty();
  result.value = value;
  return result;
}

std::string StoredToEntryText(const TDetailParameter& p, double value) {
  int decimals = p.decimals;
  // Undoes EnteredToStored in reverse order (base, scale, sign), so stored 8 returns to 2; the
  // multiplier's shift also reduces the shown decimals, never below 0.
  if ((p.flags & kParRelative) != 0) {
    if ((p.flags & kParBase) != 0) value -= p.base;
    if (p.multiplier > 0 && p.multiplier <= kMaxDecimals) {
      value /= kMultipliers[p.multiplier].factor;
      decimals = std::max(0, decimals - kMultipliers[p.multiplier].shift);
    }
    if ((p.flags & kParChangeSign) != 0) value = -value;
  }
  return FormatFixed(value, decimals);
}

std::int32_t NewParameterId(const std::vector<TDetailParameter>& params, const std::vector<std::int32_t>& idsInUse) {
  std::int32_t top = 0;
  for (const TDetailParameter& p : params) top = std::max(top, p.id);
  for (std::int32_t id : idsInUse) top = std::max(top, id);
  // Saturates at the int32 maximum instead of wrapping, so a list that already holds that id gets
  // it again.
  return top == std::numeric_limits<std::int32_t>::max() ? top : top + 1;
}

// ---- elements ----

std::unique_ptr<TUniListElement> TUniListElement::Clone() const { return std::make_unique<TUniListElement>(*this); }

// OneLine keeps each field on its own line so the reader's line count stays aligned.
void TUniListElement::WriteLines(std::vector<std::string>& lines) const {
  lines.push_back(OneLine(name));
  lines.push_back(OneLine(note));
}

bool TUniListElement::ReadLines(const std::vector<std::string>& lines, std::size_t& position) {
  name = TakeLine(lines, position);
  note = TakeLine(lines, position);
  return true;
}

// Field 1 is the name and field 2 the note; any other number, including 3, is empty at this level.
std::string TUniListElement::GetField(int fieldNo, std::int32_t /*param*/) const {
  if (fieldNo == 1) return name;
  if (fieldNo == 2) return note;
  return {};
}

std::string TUniListElement::Describe() const {
  std::string text = "name=" + Quoted(name) + ", ID=" + FormatInt(id) + ", ParID=" + FormatInt(parId);
  if (dbRecId != 0) text += ", DBRecID=" + FormatInt(dbRecId);
  return text;
}

std::string TUniListElement::ToText() const {
  std::vector<std::string> lines;
  WriteLines(lines);
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += kCrLf;
  }
  return text;
}

// Splits on LF and drops one trailing CR per line, so text with CRLF or LF endings both work; a
// final line break adds no empty line.
bool TUniListElement::SetFromText(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = last ? text.size() : end + 1;
  }
  std::size_t position = 0;
  return ReadLines(lines, position);
}

void TUniListElement::Touch() { changedAt = Now(); }

void TULE_MvlPerson::WriteLines(std::vector<std::string>& lines) const {
  TUniListElement::WriteLines(lines);
  // These four fields follow name and note; ReadLines below takes them in the same order.
  for (const std::string* s : {&fullName, &position, &department, &number}) lines.push_back(OneLine(*s));
}

bool TULE_MvlPerson::ReadLines(const std::vector<std::string>& lines, std::size_t& pos) {
  TUniListElement::ReadLines(lines, pos);
  for (std::string* s : {&fullName, &position, &department, &number}) *s = TakeLine(lines, pos);
  return true;
}

std::string TULE_MvlPerson::GetField(int fieldNo, std::int32_t param) const {
  switch (fieldNo) {
    case 4: return fullName;
    case 5: return position;
    case 6: return department;
    case 7: return number;
    default: return TUniListElement::GetField(fieldNo, param);
  }
}

std::string TULE_MvlPerson::DetailsText() const {
  return Labelled(" Полное имя   :  ", fullName) + Labelled(" Должность    :  ", position) +
         Labelled(" Подразделение:  ", department) + Labelled(" Табельн.номер:  ", number);
}

void TULE_MvlGage::WriteLines(std::vector<std::string>& lines) const {
  TUniListElement::WriteLines(lines);
  for (const std::string* s : {&fullName, &number, &type, &storagePlace, &responsible}) lines.push_back(OneLine(*s));
}

bool TULE_MvlGage::ReadLines(const std::vector<std::string>& lines, std::size_t& pos) {
  TUniListElement::ReadLines(lines, pos);
  for (std::string* s : {&fullName, &number, &type, &storagePlace, &responsible}) *s = TakeLine(lines, pos);
  return true;
}

std::string TULE_MvlGage::GetField(int fieldNo, std::int32_t param) const {
  switch (fieldNo) {
    case 4: return fullName;
    case 5: return number;
    case 6: return type;
    case 7: return storagePlace;
    case 8: return responsible;
    default: return TUniListElement::GetField(fieldNo, param);
  }
}

std::string TULE_MvlGage::DetailsText() const {
  return Labelled(" Полное имя   :  ", fullName) + Labelled(" Номер        :  ", number) +
         Labelled(" Тип          :  ", type) + Labelled(" Место хранен.:  ", storagePlace) +
         Labelled(" Ответственный:  ", responsible);
}

void TULE_MvlDetail::WriteLines(std::vector<std::string>& lines) const {
  TUniListElement::WriteLines(lines);
  lines.push_back(OneLine(fullName));
  lines.push_back(OneLine(manufacturer));
  // The count is capped so it stays within the range TakeInteger accepts when the text is read
  // back.
  const std::size_t count = std::min<std::size_t>(params.size(), kMaxParameters);
  lines.push_back(FormatInt(static_cast<std::int64_t>(count)));
  for (std::size_t i = 0; i < count; ++i) WriteParameter(params[i], lines);
  lines.push_back(OneLine(number));
}

bool TULE_MvlDetail::ReadLines(const std::vector<std::string>& lines, std::size_t& pos) {
  TUniListElement::ReadLines(lines, pos);
  fullName = TakeLine(lines, pos);
  manufacturer = TakeLine(lines, pos);
  params.clear();
  const auto count = TakeInteger(lines, pos, 0, kMaxParameters);
  // An out-of-range count stops reading: the parameter list stays empty and number is not read.
  if (!count) return false;
  params.resize(static_cast<std::size_t>(*count));
  for (TDetailParameter& p : params) ReadParameter(lines, pos, p);
  number = TakeLine(lines, pos);
  return true;
}

const TDetailParameter* TULE_MvlDetail::FindParameter(std::int32_t parameterId) const {
  for (const TDetailParameter& p : params) {
    if (p.id == parameterId) return &p;
  }
  return nullptr;
}

std::string TULE_MvlDetail::GetField(int fieldNo, std::int32_t param) const {
  switch (fieldNo) {
    case 4: return fullName;
    case 5: return manufacturer;
    case 6: return number;
    case 7: return FormatInt(static_cast<std::int64_t>(params.size()));
    default: break;
  }
  // Fields 8..12 pick a parameter by the id passed in param; an unknown id gives an empty text.
  if (fieldNo >= 8 && fieldNo <= 12) {
    const TDetailParameter* p = FindParameter(param);
    if (p == nullptr) return {};
    switch (fieldNo) {
      case 8: return FormatInt(p->id);
      case 9: return p->name;
      case 10: return p->note;
      case 11: return p->units;
      default: {
        std::string text = p->name;
        if (!p->units.empty()) text += ", " + p->units;
        // Field 12 combines name, units and the full tolerance text with its width.
        return text + " (допуск: " + ToleranceText(*p, true, true) + ")";
      }
    }
  }
  return TUniListElement::GetField(fieldNo, param);
}

std::string TULE_MvlDetail::DetailsText() const {
  return Labelled(" Полное имя   :  ", fullName) + Labelled(" Изготовитель :  ", manufacturer) +
         Labelled(" Номер        :  ", number) +
         Labelled(" Параметры    :  ", FormatInt(static_cast<std::int64_t>(params.size())));
}

// ---- kinds ----

std::unique_ptr<TUniListElement> TUniListClass::CreateElement(std::int32_t newId, std::string_view newName,
                                                              std::int32_t newParId) const {
  std::unique_ptr<TUniListElement> e;
  // An unknown kind gets a plain base element.
  switch (kindId) {
    case kUniPerson: e = std::make_unique<TULE_MvlPerson>(); break;
    case kUniGage: e = std::make_unique<TULE_MvlGage>(); break;
    case kUniDetail: e = std::make_unique<TULE_MvlDetail>(); break;
    default: e = std::make_unique<TUniListElement>(); break;
  }
  e->id = newId;
  e->name = std::string(newName);
  e->parId = newParId;
  return e;
}

TUniListClass& PersonClass() {
  static TUniListClass c = MakeClass(kUniPerson, "Pers", "Сотрудники", "сотрудник", "сотрудника", 4, 6);
  return c;
}

TUniListClass& GageClass() {
  static TUniListClass c =
      MakeClass(kUniGage, "Gage", "Средства измерений", "средство измерений", "средство измерений", 8, 7);
  return c;
}

TUniListClass& DetailClass() {
  static TUniListClass c = MakeClass(kUniDetail, "Det", "Изделия", "изделие", "изделие", 10, 6);
  return c;
}

TUniListClass* ClassOfKind(std::int32_t kindId) {
  switch (kindId) {
    case kUniPerson: return &PersonClass();
    case kUniGage: return &GageClass();
    case kUniDetail: return &DetailClass();
    default: return nullptr;
  }
}

TUniListClass* ClassOfBook(int listNo) {
  // Book numbers 1..3 map to kind ids 4..6, which ClassOfKind turns into a class or null.
  return listNo >= 1 && listNo <= 3 ? ClassOfKind(listNo + 3) : nullptr;
}

std::unique_ptr<TUniListElement> CreateStoredItem(std::int16_t kind, const TUniListClass& cls) {
  // A group is accepted in any book; any other stored kind must match the book's class, or no item
  // is created.
  if (kind == kUniGroup) return std::make_unique<TUniListGroup>();
  if (kind == cls.kindId) return cls.CreateElement(0, "", 0);
  return nullptr;
}

// ---- the list ----

TUniList::TUniList(const TUniList& other)
    : title(other.title),
      reserved(other.reserved),
      cls(other.cls),
      changedAt(other.changedAt),
      liveCount(other.liveCount),
      liveElements(other.liveElements),
      dbRecId(other.dbRecId),
      dsetId(other.dsetId) {
  // Every element is cloned, so the copy shares no elements with the original.
  m_items.reserve(other.m_items.size());
  for (const auto& item : other.m_items) m_items.push_back(item->Clone());
}

TUniList& TUniList::operator=(const TUniList& other) {
  if (this != &other) {
    // The complete copy is built first, so an exception while cloning leaves *this unchanged.
    TUniList copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void TUniList::Init(std::string_view listTitle, TUniListClass& kindClass) {
  cls = &kindClass;
  title = listTitle.empty() ? kindClass.title : std::string(listTitle);
}

int TUniList::AddGroup(std::string_view groupName) {
  auto group = std::make_unique<TUniListGroup>();
  // Without a class, the group gets id 0.
  group->id = cls != nullptr ? cls->NextId() : 0;
  group->name = std::string(groupName);
  group->parId = 0;
  group->changedAt = Now();
  // Add appends, so Count() is the new group's 1-based position; 0 means the add failed.
  return Add(std::move(group)) ? Count() : 0;
}

bool TUniList::Add(std::unique_ptr<TUniListElement> item) {
  if (!item) return false;
  try {
    // Capacity grows in steps of 20 items, and allocation failure is reported as false instead of
    // thrown.
    if (m_items.size() == m_items.capacity()) m_items.reserve(m_items.size() + 20);
    m_items.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

TUniListElement* TUniList::At(int pos) {
  return pos >= 1 && pos <= Count() ? m_items[static_cast<std::size_t>(pos - 1)].get() : nullptr;
}

const TUniListElement* TUniList::At(int pos) const {
  return pos >= 1 && pos <= Count() ? m_items[static_cast<std::size_t>(pos - 1)].get() : nullptr;
}

int TUniList::FindRoot() const {
  for (int i = 1; i <= Count(); ++i) {
    // Returns the first item with parent 0, even if it is marked deleted.
    if (At(i)->parId == 0) return i;
  }
  return 0;
}

int TUniList::IndexOfId(std::int32_t itemId) const {
  // Ids below 1 never match, and deleted items are skipped.
  if (itemId < 1) return 0;
  for (int i = 1; i <= Count(); ++i) {
    if (At(i)->id == itemId && !At(i)->Deleted()) return i;
  }
  return 0;
}

int TUniList::ParentOf(int pos) const {
  const TUniListElement* item = At(pos);
  if (item == nullptr || item->parId == 0) return 0;
  const TUniListElement* cached = At(item->parentPos);
  // parentPos is only a cache. It is trusted only while that position still holds a group with the
  // expected id; otherwise a linear search runs, without updating the cache.
  if (cached != nullptr && cached->id == item->parId && cached->isGroup != 0) return item->parentPos;
  for (int i = 1; i <= Count(); ++i) {
    if (At(i)->id == item->parId && At(i)->isGroup != 0) return i;
  }
  return 0;
}

std::string TUniList::PathOf(int pos, bool withRoot) const {
  const TUniListElement* item = At(pos);
  if (item == nullptr) return {};
  std::vector<const std::string*> names;
  int current = pos;
  // A damaged list may hold a cycle: never walk more steps than there are items.
  for (int steps = 0; current != 0 && steps <= Count(); ++steps) {
    const TUniListElement* e = At(current);
    // Without withRoot, the root's name is left out unless pos is the root itself: root "R", group
    // "A", item "x" gives "A / x" instead of "R / A / x".
    if (e->parId == 0 && current != pos && !withRoot) break;
    names.push_back(&e->name);
    if (e->parId == 0) break;
    // ParentOf returns 0 for a missing parent, which ends the walk.
    current = ParentOf(current);
  }
  std::string text;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!text.empty()) text += " / ";
    text += **it;
  }
  return text;
}

int TUniList::FindNameInGroup(std::string_view itemName, std::int32_t parentId, int exceptPos) const {
  for (int i = 1; i <= Count(); ++i) {
    const TUniListElement* e = At(i);
    // exceptPos lets a rename skip the item being renamed; the names are compared with SameText.
    if (i != exceptPos && !e->Deleted() && e->parId == parentId && SameText(e->name, itemName)) return i;
  }
  return 0;
}

TUniListElement* TUniList::Resolve(UniRef& ref) {
  if (ref.id < 1) return nullptr;
  TUniListElement* cached = At(ref.pos);
  // Resolve stores the found position back into ref.pos, while the const Find below leaves the
  // reference unchanged.
  if (cached != nullptr && cached->id == ref.id && !cached->Deleted()) return cached;
  const int pos = IndexOfId(ref.id);
  if (pos == 0) return nullptr;
  ref.pos = pos;
  return At(pos);
}

const TUniListElement* TUniList::Find(const UniRef& ref) const {
  if (ref.id < 1) return nullptr;
  const TUniListElement* cached = At(ref.pos);
  if (cached != nullptr && cached->id == ref.id && !cached->Deleted()) return cached;
  return At(IndexOfId(ref.id));
}

std::string TUniList::NameOfRef(const UniRef& ref) const {
  const TUniListElement* e = Find(ref);
  return e != nullptr ? e->name : std::string();
}

std::string TUniList::FieldOfRef(const UniRef& ref, int fieldNo, std::int32_t param) const {
  const TUniListElement* e = Find(ref);
  return e != nullptr ? e->GetField(fieldNo, param) : std::string();
}

UniRef TUniList::RefOfPos(int pos) const {
  const TUniListElement* e = At(pos);
  return e != nullptr ? UniRef{e->id, pos} : UniRef{};
}

bool TUniList::InSubtree(int pos, int ancestorPos) const {
  if (At(pos) == nullptr || At(ancestorPos) == nullptr) return false;
  int current = pos;
  for (int steps = 0; current != 0 && steps <= Count(); ++steps) {
    // pos equal to ancestorPos counts as being inside the subtree.
    if (current == ancestorPos) return true;
    current = ParentOf(current);
  }
  return false;
}

void TUniList::Mark(int pos, std::uint16_t flag, bool withSubtree) {
  if (At(pos) == nullptr) return;
  if (!withSubtree) {
    At(pos)->flags |= flag;
    return;
  }
  // Breadth first over parent identifiers; each item is visited once, so a cycle of a damaged
  // list ends the walk.
  std::vector<bool> seen(static_cast<std::size_t>(Count()) + 1, false);
  std::vector<int> queue{pos};
  seen[static_cast<std::size_t>(pos)] = true;
  for (std::size_t k = 0; k < queue.size(); ++k) {
    TUniListElement* e = At(queue[k]);
    e->flags |= flag;
    if (e->isGroup == 0) continue;
    for (int i = 1; i <= Count(); ++i) {
      // Children are found by parent id; parId 0 is excluded so root-level items never count as
      // children of an item with id 0. Deleted items are marked too.
      if (!seen[static_cast<std::size_t>(i)] && At(i)->parId == e->id && At(i)->parId != 0) {
        seen[static_cast<std::size_t>(i)] = true;
        queue.push_back(i);
      }
    }
  }
}

int TUniList::CountMarked(std::uint16_t flag, bool clear) {
  int n = 0;
  for (auto& item : m_items) {
    if ((item->flags & flag) != 0) {
      ++n;
      // Clearing removes only the given bits and keeps the rest of the flags.
      if (clear) item->flags = static_cast<std::uint16_t>(item->flags & ~flag);
    }
  }
  return n;
}

int TUniList::Purge() {
  const std::size_t before = m_items.size();
  // Items after a removed one shift down, so stored positions, including UniRef.pos and parentPos,
  // can point at other items until they are resolved again.
  std::erase_if(m_items, [](const std::unique_ptr<TUniListElement>& e) { return e->Deleted(); });
  return static_cast<int>(before - m_items.size());
}

void TUniList::Recount() {
  liveCount = 0;
  liveElements = 0;
  for (const auto& item : m_items) {
    // Ids of deleted items also raise the class's last id, so new ids do not reuse them.
    if (cls != nullptr) cls->RaiseLastId(item->id);
    if (item->Deleted()) continue;
    ++liveCount;
    if (item->isGroup == 0) ++liveElements;
  }
}

void TUniList::Touch() { changedAt = Now(); }

void TUniList::UpdateParentPositions() {
  // ParentOf may read parentPos values already rewritten earlier in this loop; each is checked
  // against the id before it is used.
  for (int i = 1; i <= Count(); ++i) At(i)->parentPos = ParentOf(i);
}

std::string TUniList::Describe() const {
  std::string text = "unilist " + Quoted(title) + ", elems=" + FormatInt(liveElements) + "/" + FormatInt(liveCount);
  if (dsetId != 0) text += ", DBRecID=" + FormatInt(dbRecId) + ", DSetID=" + FormatInt(dsetId);
  return text;
}

std::string TUniList::ShortDescribe() const {
  return (cls != nullptr ? cls->code : std::string()) + "=" + FormatInt(liveElements) + "/" + FormatInt(liveCount);
}

TUniList NewBook(TUniListClass& kindClass) {
  TUniList list;
  list.Init("", kindClass);
  // A new book starts with one root group named after its class.
  list.AddGroup(kindClass.title);
  list.Recount();
  return list;
}

// Each node holds a list position, the index of its parent node (-1 for the root) and a depth.
std::vector<TreeNode> BuildTree(TUniList& list) {
  std::vector<TreeNode> nodes;
  const int root = list.FindRoot();
  if (root == 0) return nodes;
  std::vector<bool> seen(static_cast<std::size_t>(list.Count()) + 1, false);
  // Depth first in list order; `seen` makes every item appear once whatever the parent links say.
  struct Frame {
    int node;
    int next;  // the next list position to look at for children
  };
  seen[static_cast<std::size_t>(root)] = true;
  // Besides building nodes, the walk refreshes every reached item's parentPos cache.
  list.At(root)->parentPos = 0;
  nodes.push_back({root, -1, 0});
  // A frame holds an index into nodes, not a list position, plus where to resume the search for
  // children.
  std::vector<Frame> stack{{0, 1}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const TUniListElement* parent = list.At(nodes[static_cast<std::size_t>(top.node)].pos);
    int child = 0;
    if (parent->isGroup != 0) {
      for (int i = top.next; i <= list.Count(); ++i) {
        const TUniListElement* e = list.At(i);
        // Deleted items and everything under them are left out, as are items whose parent is never
        // reached.
        if (!seen[static_cast<std::size_t>(i)] && !e->Deleted() && e->parId == parent->id && e->parId != 0) {
          child = i;
          break;
        }
      }
    }
    if (child == 0) {
      stack.pop_back();
      continue;
    }
    // top.next is updated before push_back because the push may reallocate the stack and leave top
    // dangling.
    top.next = child + 1;
    seen[static_cast<std::size_t>(child)] = true;
    const int parentNode = top.node;
    list.At(child)->parentPos = nodes[static_cast<std::size_t>(parentNode)].pos;
    nodes.push_back({child, parentNode, nodes[static_cast<std::size_t>(parentNode)].depth + 1});
    stack.push_back({static_cast<int>(nodes.size()) - 1, 1});
  }
  return nodes;
}

}  // namespace mv::msa
