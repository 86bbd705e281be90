#pragma once
// The logic of the reference-book dialog and of its editors: what the dialog does to the list,
// the texts it shows and asks, the log lines, and each editor's checks. The dialog works on a
// list through a small context, so it needs no dataset.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "msa/uni_list.h"

namespace mv::msa {

// What the dialog needs from the owner of the book.
struct ReferenceBookContext {
  TUniList* list = nullptr;
  std::function<void(std::string_view)> log;       // the dataset's log
  std::function<void(TDateTime)> raiseChangeTime;  // the dataset counts as changed from then on
  // The parameter identifiers the studies use for a detail (by the detail's identifier).
  std::function<std::vector<std::int32_t>(std::int32_t)> parameterIdsInUse;
};

// "Справочник \"Сотрудники\""
std::string ReferenceBookCaption(const TUniList& list);

// The questions of a deletion; `refusal` set instead when the item cannot be deleted.
struct DeleteQuestions {
  std::string refusal;
  std::string first;
  std::string second;
};

class UniListSession {
 public:
  explicit UniListSession(ReferenceBookContext context);

  TUniList& List() { return *m_ctx.list; }
  const TUniList& List() const { return *m_ctx.list; }

  // The details pane of an item: path, the kind's lines, and the note of an element.
  std::string DetailsPane(int pos) const;
  // The group a new item goes to: the selected item when it is a group, else its parent.
  int TargetGroup(int selectedPos) const;

  // An element filled by its editor, appended under the group at `groupPos`: it gets the next
  // identifier, is touched and logged. Returns its position (0 when it could not be added).
  int AddElement(int groupPos, std::unique_ptr<TUniListElement> element);
  // A group named `name` under the group at `groupPos`; the name checked beforehand with
  // CheckGroupName.
  int AddGroup(int groupPos, std::string_view name);
  // The group editor's confirmation on an existing group: true when the name really changed.
  bool RenameGroup(int pos, std::string_view name);
  // An element changed by its editor replaces the one at `pos` (identity and place kept).
  void ReplaceElement(int pos, std::unique_ptr<TUniListElement> edited);

  DeleteQuestions DeleteTexts(int pos);
  // Marks the item and its subtree deleted; returns the position to select (its parent).
  int Delete(int pos);

  // A drop of `dragPos` on `targetPos`: refused for the top-level group, onto the current
  // parent, onto a sibling element, and into the dragged item's own subtree.
  bool CanDrop(int dragPos, int targetPos) const;
  // The new parent's position; 0 when refused.
  int Drop(int dragPos, int targetPos);

  bool CanSelect(int pos) const;

  // On closing: purge, the log lines, the recount and the dataset's change time.
  void Close();

  std::vector<std::int32_t> ParameterIdsInUse(std::int32_t detailId) const;

 private:
  void Log(const std::string& line);
  void Changed(TUniListElement& item);

  ReferenceBookContext m_ctx;
  TDateTime m_openedChangedAt = 0;
  bool m_openLogged = false;
};

// ---- editors ----

// The group editor: "" when `name` (trimmed) may be stored under `parentId`.
std::string CheckGroupName(const TUniList& list, std::string_view name, std::int32_t parentId, int exceptPos);

// The element editors' checks and stores: the texts trimmed and cut to their lengths.
// An empty name in list gives the kind's message; otherwise the fields are written into `e`.
std::string ApplyPersonForm(TULE_MvlPerson& e, const std::vector<std::string>& fields);  // name, full name,
                                                        // position, department, number, note
std::string ApplyGageForm(TULE_MvlGage& e, const std::vector<std::string>& fields);  // name, note, full name,
                                                        // number, type, storage place, responsible
std::string ApplyDetailForm(TULE_MvlDetail& e, const std::vector<std::string>& fields);  // name, note, full
                                                        // name, number, manufacturer (parameters as edited)

// The parameter table of the detail editor.
std::string ParameterTableCaption(std::size_t count);  // "Параметры изделия (2):"
bool CanAddParameter(std::size_t count);
std::vector<std::string> ParameterRow(std::size_t index, const TDetailParameter& p);  // #, name, units, tolerance, note
std::string DeleteParameterQuestion(const TDetailParameter& p);
// Swaps with the neighbour (-1 up, +1 down); returns the new index of the moved parameter.
std::size_t MoveParameter(std::vector<TDetailParameter>& params, std::size_t index, int direction);

// The parameter editor's fields as typed.
struct ParameterForm {
  std::string name, units, note;
  int decimals = 2;
  std::string lsl, usl, nominal;
  bool relative = false;
  std::string base;
  int multiplier = 0;
  bool changeSign = false;
  std::string minPossible, maxPossible, initial;
};

enum class ParameterField : std::uint8_t {
  None, Name, Lsl, Usl, Nominal, MaxPossible, MinPossible, Initial, Base, Multiplier
};

struct ParameterCheck {
  std::string error;  // empty when accepted
  ParameterField field = ParameterField::None;
};

ParameterForm FormOfParameter(const TDetailParameter& p);
// Checks the form in the editor's order and, when accepted, writes it into `p` (a new parameter,
// `isNew`, gets NewParameterId over the others and `idsInUse`). `others` are the detail's other
// parameters (for the name check).
ParameterCheck ApplyParameterForm(const ParameterForm& form, const std::vector<TDetailParameter>& others,
                                  const std::vector<std::int32_t>& idsInUse, bool isNew, TDetailParameter& p);
// The nominal as the middle of the tolerance, with decimals + 1; or an error.
ParameterCheck MiddleNominal(const ParameterForm& form, std::string& nominalText);

}  // namespace mv::msa
