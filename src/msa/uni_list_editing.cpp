/*
 * Carries out the reference-book dialog's edits on one list and builds the texts and checks of its
 * editors. A UniListSession holds the list context, the list's changedAt captured at construction
 * and whether the "Open" log line was written. Each edit goes through Changed, which touches both
 * the item and the list. Close then compares changedAt with the captured value to decide whether
 * to purge, log and report a change time. Deletion only marks items, and Close does the purge. The
 * free functions below check editor forms and write accepted values into elements and detail
 * parameters.
 */
#include "msa/uni_list_editing.h"

#include <algorithm>

#include "core/date_time.h"
#include "core/numbers.h"
#include "core/text.h"

namespace mv::msa {
namespace {

// An index past the end gives an empty string instead of failing, so a short field vector leaves
// the later fields empty. Present text is trimmed, then cut to maxChars.
std::string Field(const std::vector<std::string>& fields, std::size_t i, std::size_t maxChars) {
  if (i >= fields.size()) return {};
  return CutToChars(Trim(fields[i]), maxChars);
}

}  // namespace

std::string ReferenceBookCaption(const TUniList& list) { return "Справочник " + Quoted(list.title); }

// The body reads through m_ctx, not through the moved-from argument. The context's list must be
// non-null, because List() dereferences it here and in every method.
UniListSession::UniListSession(ReferenceBookContext context) : m_ctx(std::move(context)) {
  m_openedChangedAt = m_ctx.list->changedAt;
}

// With no log callback nothing is written. Otherwise the first line of a session is preceded once
// by "Open" and the list's description, so a session that logs nothing leaves no trace.
void UniListSession::Log(const std::string& line) {
  if (!m_ctx.log) return;
  if (!m_openLogged) {
    m_openLogged = true;
    m_ctx.log("Open " + List().Describe());
  }
  m_ctx.log(line);
}

// Touching the list as well as the item is what lets Close see that the list changed since the
// session opened.
void UniListSession::Changed(TUniListElement& item) {
  item.Touch();
  List().Touch();
}

// An out-of-range position gives an empty pane. Groups show no note line.
std::string UniListSession::DetailsPane(int pos) const {
  const TUniListElement* e = List().At(pos);
  if (e == nullptr) return {};
  std::string text = " Имя в списке :  " + List().PathOf(pos, false) + "\r\n" + e->DetailsText();
  if (e->isGroup == 0) text += " Примечание   :  " + e->note;
  return text;
}

// Example: a selected group at 3 gives 3, and an element at 5 whose parent is the group at 2 gives
// 2. An invalid position, or an element whose ParentOf is 0, falls back to the list's root.
int UniListSession::TargetGroup(int selectedPos) const {
  const TUniListElement* e = List().At(selectedPos);
  if (e == nullptr) return List().FindRoot();
  if (e->isGroup != 0) return selectedPos;
  const int parent = List().ParentOf(selectedPos);
  return parent != 0 ? parent : List().FindRoot();
}

// A missing group, null element or list without a class returns 0 and leaves the list unchanged.
int UniListSession::AddElement(int groupPos, std::unique_ptr<TUniListElement> element) {
  const TUniListElement* group = List().At(groupPos);
  if (group == nullptr || !element || List().cls == nullptr) return 0;
  element->id = List().cls->NextId();
  element->parId = group->id;
  element->parentPos = groupPos;
  // The raw pointer is taken before the unique_ptr is moved into the list, so the item can still
  // be touched and logged after Add takes ownership.
  TUniListElement* raw = element.get();
  if (!List().Add(std::move(element))) return 0;
  Changed(*raw);
  Log(".Add elem: " + raw->Describe());
  // The count after adding serves as the new item's position, as it was appended last.
  return List().Count();
}

// The name is trimmed here, but its uniqueness under the parent is the caller's check through
// CheckGroupName.
int UniListSession::AddGroup(int groupPos, std::string_view name) {
  const TUniListElement* parent = List().At(groupPos);
  if (parent == nullptr || List().cls == nullptr) return 0;
  auto group = std::make_unique<TUniListGroup>();
  group->id = List().cls->NextId();
  group->parId = parent->id;
  group->parentPos = groupPos;
  group->name = std::string(Trim(name));
  TUniListElement* raw = group.get();
  if (!List().Add(std::move(group))) return 0;
  Changed(*raw);
  Log(".Add group: " + raw->Describe());
  return List().Count();
}

bool UniListSession::RenameGroup(int pos, std::string_view name) {
  TUniListElement* group = List().At(pos);
  const std::string trimmed(Trim(name));
  // The comparison uses the trimmed name, so a change in surrounding spaces only returns false
  // without touching or logging.
  if (group == nullptr || group->name == trimmed) return false;
  group->name = trimmed;
  Changed(*group);
  Log(".Change elem: " + group->Describe());
  return true;
}

void UniListSession::ReplaceElement(int pos, std::unique_ptr<TUniListElement> edited) {
  TUniListElement* old = List().At(pos);
  if (old == nullptr || !edited) return;
  // The editor works on a copy; identity, place and marks stay those of the list's item.
  edited->id = old->id;
  edited->parId = old->parId;
  edited->parentPos = old->parentPos;
  edited->flags = old->flags;
  edited->kind = old->kind;
  edited->isGroup = old->isGroup;
  edited->dbRecId = old->dbRecId;
  // The assignment goes through the derived reference so that the kind's own fields are copied as
  // well. The list keeps its existing object, and the identity fields copied into the edited one
  // above are written back unchanged. The edited element must be of the same kind as the stored
  // one.
  if (auto* p = dynamic_cast<TULE_MvlPerson*>(old); p && dynamic_cast<TULE_MvlPerson*>(edited.get())) {
    *p = static_cast<TULE_MvlPerson&>(*edited);
  } else if (auto* g = dynamic_cast<TULE_MvlGage*>(old); g && dynamic_cast<TULE_MvlGage*>(edited.get())) {
    *g = static_cast<TULE_MvlGage&>(*edited);
  } else if (auto* d = dynamic_cast<TULE_MvlDetail*>(old); d && dynamic_cast<TULE_MvlDetail*>(edited.get())) {
    *d = static_cast<TULE_MvlDetail&>(*edited);
  } else {
    return;  // an editor of another kind
  }
  Changed(*old);
  Log(".Change elem: " + old->Describe());
}

// A top-level item (parId 0) gets only a refusal. For a group, the kUniCounting flag is used to
// count its contents, which is why this method is not const.
DeleteQuestions UniListSession::DeleteTexts(int pos) {
  DeleteQuestions q;
  const TUniListElement* e = List().At(pos);
  if (e == nullptr) return q;
  if (e->parId == 0) {
    q.refusal = "Нельзя удалить элемент верхнего уровня";
    return q;
  }
  std::string object;
  if (e->isGroup != 0) {
    object = "папку " + Quoted(List().PathOf(pos, false));
    // CountMarked with kUniCounting runs before the group's subtree is marked and again after the
    // loop, framing the counting pass.
    List().CountMarked(kUniCounting, true);
    List().Mark(pos, kUniCounting, true);
    // Items deleted earlier in this session are already gone from the user's view.
    int inside = 0;
    // Positions run from 1 to Count(). Example: a group holding 3 live items and 1 already deleted
    // gives "(3 шт)". An empty group gets no count suffix.
    for (int i = 1; i <= List().Count(); ++i) {
      const TUniListElement* item = List().At(i);
      if (i != pos && (item->flags & kUniCounting) != 0 && !item->Deleted()) ++inside;
    }
    List().CountMarked(kUniCounting, true);
    if (inside > 0) object += " и все находящиеся в ней элементы (" + FormatInt(inside) + " шт)";
  } else {
    // For an element, the class's genitive noun names the object. It is empty when the list has no
    // class.
    object = (List().cls != nullptr ? List().cls->nounGenitive : std::string()) + " " +
             Quoted(List().PathOf(pos, false));
  }
  q.first = "Вы желаете удалить " + object + "?";
  q.second =
      "После удаления восстановить элементы справочника будет невозможно. Существует вероятность, что на "
      "удаляемые элементы имеются ссылки - в этом случае возможны проблемы в дальнейшей работе!\r\n\r\n"
      "Вы действительно желаете удалить " +
      object + "?";
  return q;
}

// The item stays in the list with kUniDeleted set, and Close purges it later. The parent and the
// path are read before the mark is set. Two log lines are written, and the returned position is
// the parent, or the root when there is none.
int UniListSession::Delete(int pos) {
  TUniListElement* e = List().At(pos);
  if (e == nullptr || e->parId == 0) return 0;
  const int parent = List().ParentOf(pos);
  const std::string path = List().PathOf(pos, false);
  List().Mark(pos, kUniDeleted, true);
  Changed(*e);
  Log(".Del elem: " + e->Describe());
  Log(".Удалить " + path + " (ID=" + FormatInt(e->id) + ")");
  return parent != 0 ? parent : List().FindRoot();
}

// Example: dropping an element onto an element of its own group is refused because nothing would
// move. Dropping it onto an element of another group moves it into that element's parent. Dropping
// it onto a group moves it into that group.
bool UniListSession::CanDrop(int dragPos, int targetPos) const {
  const TUniListElement* drag = List().At(dragPos);
  const TUniListElement* target = List().At(targetPos);
  if (drag == nullptr || target == nullptr || dragPos == targetPos) return false;
  if (drag->parId == 0 || drag->Deleted() || target->Deleted()) return false;
  if (target->isGroup != 0 && target->id == drag->parId) return false;
  if (target->isGroup == 0 && target->parId == drag->parId) return false;
  const int newParent = target->isGroup != 0 ? targetPos : List().ParentOf(targetPos);
  // A target element with no parent offers no group to move into.
  if (newParent == 0) return false;
  // A group dropped into its own subtree would leave the tree as a cycle nobody can reach.
  return !List().InSubtree(newParent, dragPos);
}

// The same new parent as in CanDrop is recomputed. Only parId and parentPos change, and the move
// is not logged.
int UniListSession::Drop(int dragPos, int targetPos) {
  if (!CanDrop(dragPos, targetPos)) return 0;
  const TUniListElement* target = List().At(targetPos);
  const int newParent = target->isGroup != 0 ? targetPos : List().ParentOf(targetPos);
  TUniListElement* drag = List().At(dragPos);
  drag->parId = List().At(newParent)->id;
  drag->parentPos = newParent;
  Changed(*drag);
  return newParent;
}

// Only live elements can be chosen, never groups or items marked deleted.
bool UniListSession::CanSelect(int pos) const {
  const TUniListElement* e = List().At(pos);
  return e != nullptr && e->isGroup == 0 && !e->Deleted();
}

void UniListSession::Close() {
  TUniList& list = List();
  // A list touched since opening, or since the last Close, is purged of marked items, recounted,
  // logged as saved and reported through raiseChangeTime. An unchanged list is only recounted.
  if (list.changedAt > m_openedChangedAt) {
    const int removed = list.Purge();
    if (removed > 0) Log("Finally delete " + FormatInt(removed) + " elem. from unilist");
    list.Recount();
    Log("Save " + list.Describe());
    if (m_ctx.raiseChangeTime) m_ctx.raiseChangeTime(list.changedAt);
  } else {
    list.Recount();
  }
  // Re-capturing the time means a second Close without new edits takes the unchanged branch.
  m_openedChangedAt = list.changedAt;
}

std::vector<std::int32_t> UniListSession::ParameterIdsInUse(std::int32_t detailId) const {
  // With no callback, no parameter counts as in use.
  return m_ctx.parameterIdsInUse ? m_ctx.parameterIdsInUse(detailId) : std::vector<std::int32_t>{};
}

// ---- editors ----

std::string CheckGroupName(const TUniList& list, std::string_view name, std::int32_t parentId, int exceptPos) {
  // exceptPos lets a group being renamed keep its own name. The duplicate check is made only among
  // the items under parentId, and an empty return means accepted.
  const std::string_view trimmed = Trim(name);
  if (trimmed.empty()) return "Не указано название группы";
  if (list.FindNameInGroup(trimmed, parentId, exceptPos) != 0) {
    return "Элемент с именем " + Quoted(trimmed) + " уже существует в текущей группе";
  }
  return {};
}

std::string ApplyPersonForm(TULE_MvlPerson& e, const std::vector<std::string>& f) {
  // The name is checked before any field is written, so a rejected form leaves the element as it
  // was. Fields are name, full name, position, department, number and note, cut to 100, 100, 100,
  // 100, 20 and 250 characters.
  if (Field(f, 0, 100).empty()) return "Не указано имя в списке";
  e.name = Field(f, 0, 100);
  e.fullName = Field(f, 1, 100);
  e.position = Field(f, 2, 100);
  e.department = Field(f, 3, 100);
  e.number = Field(f, 4, 20);
  e.note = Field(f, 5, 250);
  return {};
}

std::string ApplyGageForm(TULE_MvlGage& e, const std::vector<std::string>& f) {
  // Unlike the person form, the note comes second here. The limits are 100, 250, 100, 30, 60, 60
  // and 40 characters.
  if (Field(f, 0, 100).empty()) return "Не указано название в списке";
  e.name = Field(f, 0, 100);
  e.note = Field(f, 1, 250);
  e.fullName = Field(f, 2, 100);
  e.number = Field(f, 3, 30);
  e.type = Field(f, 4, 60);
  e.storagePlace = Field(f, 5, 60);
  e.responsible = Field(f, 6, 40);
  return {};
}

std::string ApplyDetailForm(TULE_MvlDetail& e, const std::vector<std::string>& f) {
  // The limits are 100, 250, 100, 30 and 60 characters. The detail's parameters are edited
  // separately.
  if (Field(f, 0, 100).empty()) return "Не указано название в списке";
  e.name = Field(f, 0, 100);
  e.note = Field(f, 1, 250);
  e.fullName = Field(f, 2, 100);
  e.number = Field(f, 3, 30);
  e.manufacturer = Field(f, 4, 60);
  return {};
}

std::string ParameterTableCaption(std::size_t count) {
  return "Параметры изделия (" + FormatInt(static_cast<std::int64_t>(count)) + "):";
}

// Adding stays allowed while the count is below kMaxParameters, so the table can reach exactly
// that many.
bool CanAddParameter(std::size_t count) { return count < static_cast<std::size_t>(kMaxParameters); }

std::vector<std::string> ParameterRow(std::size_t index, const TDetailParameter& p) {
  // The row number is 1-based although the index is 0-based.
  return {FormatInt(static_cast<std::int64_t>(index + 1)), p.name, p.units, ToleranceText(p, false, false), p.note};
}

std::string DeleteParameterQuestion(const TDetailParameter& p) {
  return "Вы действительно желаете удалить параметр " + Quoted(p.name) +
         "?\r\nВозможно, некоторые обследования его используют";
}

// An index past the end, or a move past either edge, returns the index unchanged. Only the sign of
// direction matters. Example: with 5 parameters, index 2 and +1 swaps 2 and 3 and returns 3, while
// index 0 and -1 returns 0.
std::size_t MoveParameter(std::vector<TDetailParameter>& params, std::size_t index, int direction) {
  if (index >= params.size()) return index;
  if (direction < 0 && index > 0) {
    std::swap(params[index], params[index - 1]);
    return index - 1;
  }
  if (direction > 0 && index + 1 < params.size()) {
    std::swap(params[index], params[index + 1]);
    return index + 1;
  }
  return index;
}

ParameterForm FormOfParameter(const TDetailParameter& p) {
  ParameterForm f;
  f.name = p.name;
  f.units = p.units;
  f.note = p.note;
  f.decimals = p.decimals;
  // Unset tolerance limits show as empty fields.
  const auto text = [&](std::optional<double> v) { return v ? ParameterNumberText(*v, p.decimals) : std::string(); };
  // Values whose flag is clear show as empty, so a stored 0 that was never set does not appear as
  // a number.
  const auto flagged = [&](std::uint32_t flag, double v) {
    return (p.flags & flag) != 0 ? ParameterNumberText(v, p.decimals) : std::string();
  };
  f.lsl = text(p.Lsl());
  f.usl = text(p.Usl());
  f.nominal = text(p.Nominal());
  f.relative = (p.flags & kParRelative) != 0;
  f.base = flagged(kParBase, p.base);
  f.multiplier = p.multiplier;
  f.changeSign = (p.flags & kParChangeSign) != 0;
  f.minPossible = flagged(kParMinPossible, p.minPossible);
  f.maxPossible = flagged(kParMaxPossible, p.maxPossible);
  f.initial = flagged(kParInitial, p.initial);
  return f;
}

namespace {

// An optional number field: empty is "not set"; false with the message when it is not a number.
bool ReadOptional(const std::string& text, const char* message, ParameterField field, std::optional<double>& value,
                  ParameterCheck& check) {
  // An Invalid parse sets the error as the message plus the typed text and names the field. An Ok
  // parse stores the value, and any other status leaves the value unset.
  const TypedNumber n = ParseTypedNumber(text);
  if (n.status == TypedNumberStatus::Invalid) {
    check.error = std::string(message) + " - " + text;
    check.field = field;
    return false;
  }
  value = n.status == TypedNumberStatus::Ok ? std::optional<double>(n.value) : std::nullopt;
  return true;
}

}  // namespace

// Checks run in the editor's order and stop at the first error, so p is written only after every
// check passes. An existing parameter skips its own entry in others by id, while a new one is
// compared with all of them.
ParameterCheck ApplyParameterForm(const ParameterForm& form, const std::vector<TDetailParameter>& others,
                                  const std::vector<std::int32_t>& idsInUse, bool isNew, TDetailParameter& p) {
  ParameterCheck check;
  const std::string name = CutToChars(Trim(form.name), 80);
  if (name.empty()) return {"Не указано название параметра", ParameterField::Name};
  for (const TDetailParameter& o : others) {
    if ((isNew || o.id != p.id) && SameText(o.name, name)) {
      return {"Такое название уже имеет один из параметров текущего изделия", ParameterField::Name};
    }
  }
  std::optional<double> lsl, usl, nominal, maxP, minP, initial, base;
  if (!ReadOptional(form.lsl, "Нижняя граница допуска указана неверно", ParameterField::Lsl, lsl, check) ||
      !ReadOptional(form.usl, "Верхняя граница допуска указана неверно", ParameterField::Usl, usl, check)) {
    return check;
  }
  // The upper limit must be strictly above the lower one, and equal limits are refused.
  if (lsl && usl && !(*usl > *lsl)) return {"Верхняя граница допуска должна быть больше нижней", ParameterField::Usl};
  if (!ReadOptional(form.nominal, "Номинал указан неверно", ParameterField::Nominal, nominal, check) ||
      !ReadOptional(form.maxPossible, "Максимально возможное значение указано неверно", ParameterField::MaxPossible,
                    maxP, check) ||
      !ReadOptional(form.minPossible, "Минимально возможное значение указано неверно", ParameterField::MinPossible,
                    minP, check)) {
    return check;
  }
  if (maxP && minP && !(*maxP > *minP)) {
    return {"Максимально возможное значение должно быть больше минимально возможного", ParameterField::MaxPossible};
  }
  if (!ReadOptional(form.initial, "Начальное значение ввода указано неверно", ParameterField::Initial, initial,
                    check) ||
      !ReadOptional(form.base, "Базовое значение указано неверно", ParameterField::Base, base, check)) {
    return check;
  }
  // Both are clamped to 0 through kMaxDecimals before use. Example: a relative parameter with 2
  // decimals and multiplier 3 is refused on the multiplier field.
  const int decimals = std::clamp(form.decimals, 0, kMaxDecimals);
  const int multiplier = std::clamp(form.multiplier, 0, kMaxDecimals);
  if (form.relative && multiplier > decimals) {
    return {"При выбранном количестве десятичных знаков (" + FormatInt(decimals) +
                ") нельзя выбирать множитель менее " + kMultipliers[static_cast<std::size_t>(multiplier)].label,
            ParameterField::Multiplier};
  }

  if (isNew) {
    p.id = NewParameterId(others, idsInUse);
  }
  p.name = name;
  p.units = CutToChars(Trim(form.units), 10);
  p.note = CutToChars(Trim(form.note), 250);
  // Flags are rebuilt from scratch, so any flag the form does not set is cleared. Unset optional
  // values are stored as 0 with their flag clear.
  std::uint32_t flags = 0;
  const auto keep = [&flags](std::uint32_t flag, const std::optional<double>& v, double& into) {
    into = v.value_or(0);
    if (v) flags |= flag;
  };
  keep(kParBase, base, p.base);
  keep(kParMinPossible, minP, p.minPossible);
  keep(kParMaxPossible, maxP, p.maxPossible);
  keep(kParInitial, initial, p.initial);
  if (form.relative) flags |= kParRelative;
  if (form.changeSign) flags |= kParChangeSign;
  p.flags = flags;
  p.multiplier = static_cast<std::uint8_t>(multiplier);
  p.SetTolerance(decimals, lsl, usl, nominal);
  return {};
}

ParameterCheck MiddleNominal(const ParameterForm& form, std::string& nominalText) {
  const TypedNumber lsl = ParseTypedNumber(form.lsl);
  const TypedNumber usl = ParseTypedNumber(form.usl);
  if (lsl.status != TypedNumberStatus::Ok || usl.status != TypedNumberStatus::Ok) {
    return {"Для расчета номинала должен быть указан двусторонний допуск", ParameterField::Lsl};
  }
  if (!(usl.value > lsl.value)) return {"Верхняя граница допуска должна быть больше нижней", ParameterField::Usl};
  nominalText = FormatFixed((lsl.value + usl.value) / 2, std::clamp(form.decimals, 0, kMaxDecimals) + 1);
  return {};
}

}  // namespace mv::msa
