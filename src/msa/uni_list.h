#pragma once
// The reference books of an MSA dataset: a universal list of groups and elements (persons,
// gauges, details), the detail parameters with their tolerance and entry conversions, and the
// references studies hold to list items.
//
// Texts are UTF-8 here; the data file stores them in Windows-1251, which its codec converts.
// An item's text form is its lines, each ended by CR LF; reading checks every count it meets.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_range.h"
#include "platform/clock.h"

namespace mv::msa {

// Item kinds as the file stores them.
enum UniKind : std::int16_t {
  kUniPlain = 1,  // the base class; never stored
  kUniGroup = 2,
  kUniPerson = 4,
  kUniGage = 5,
  kUniDetail = 6,
};

// Item flags.
inline constexpr std::uint16_t kUniCreated = 1;   // set on creation and kept
inline constexpr std::uint16_t kUniCounting = 2;  // temporary mark while a subtree is counted
inline constexpr std::uint16_t kUniDeleted = 4;   // waiting to be purged

// Detail parameter flags.
inline constexpr std::uint32_t kParLower = 1;
inline constexpr std::uint32_t kParUpper = 2;
inline constexpr std::uint32_t kParNominal = 4;
inline constexpr std::uint32_t kParBase = 8;
inline constexpr std::uint32_t kParMinPossible = 16;
inline constexpr std::uint32_t kParMaxPossible = 32;
inline constexpr std::uint32_t kParRelative = 128;
inline constexpr std::uint32_t kParChangeSign = 256;
inline constexpr std::uint32_t kParInitial = 512;

inline constexpr int kMaxParameters = 50;  // per detail
inline constexpr int kMaxDecimals = 5;     // of a parameter, and the multiplier index

// The relative-entry multipliers: factor, decimals shift, label.
struct Multiplier {
  double factor;
  int shift;
  const char* label;
};
inline constexpr std::array<Multiplier, 6> kMultipliers{{{1, 0, ""},
                                                          {0.1, 1, "0.1"},
                                                          {0.01, 2, "0.01"},
                                                          {0.001, 3, "0.001"},
                                                          {0.0001, 4, "0.0001"},
                                                          {0.00001, 5, "0.00001"}}};

struct TDetailParameter {
  std::int32_t id = 0;
  std::string name;   // at most 80 characters in the editor
  std::string note;   // at most 250
  std::uint32_t flags = 0;
  std::string units;  // at most 10
  std::uint8_t decimals = 0;
  double resolution = 1;  // 10^-decimals
  // Slot 1 LSL, 2 USL, 3 the derived middle (decimals + 1), 4 the nominal.
  ValueRange tolerance;
  double base = 0;
  std::uint8_t multiplier = 0;  // index into kMultipliers
  double minPossible = 0;
  double maxPossible = 0;
  double initial = 0;

  std::optional<double> Lsl() const { return tolerance.Get(ValueRange::kLower); }
  std::optional<double> Usl() const { return tolerance.Get(ValueRange::kUpper); }
  std::optional<double> Nominal() const { return tolerance.Get(ValueRange::kTarget); }
  // Sets the decimals (clamped to 0..5) and the resolution, and the tolerance with them; keeps
  // the flags 1, 2 and 4 in step with the limits.
  void SetTolerance(int decimalsValue, std::optional<double> lsl, std::optional<double> usl,
                    std::optional<double> nominal);
  void SetDecimals(int decimalsValue);  // keeps the limits, reformats them
  bool SameAs(const TDetailParameter& other) const;
};

// "от 9.5 до 10.5 мм; ширина 1.0 мм" (units and width as asked), "допуск не установлен".
std::string ToleranceText(const TDetailParameter& p, bool withUnits, bool withWidth);

// A number of a parameter as the item text writes it: `decimals` digits when that text reads
// back to the same value, otherwise the shortest text that does; a value that is not finite is
// an empty text.
std::string ParameterNumberText(double value, int decimals);
// Blanks, tabs and apostrophes ignored, a comma read as the point; empty or unreadable is 0.
double ReadItemNumber(std::string_view line);

// Entry of values for a parameter (relative entry, plausibility bounds).
struct EntryResult {
  bool ok = false;
  double value = 0;
  std::string error;
};
// The typed text to the stored value: sign change, multiplier and base under relative entry,
// then the plausibility bounds. An empty or non-numeric text is an error.
EntryResult EnteredToStored(const TDetailParameter& p, std::string_view typed);
// The bound check alone: empty when the value is within the set bounds.
std::string CheckPossibleBounds(const TDetailParameter& p, double value);
// The stored value as it is typed: the reverse of the conversion, with `decimals` less the
// multiplier's shift.
std::string StoredToEntryText(const TDetailParameter& p, double value);

// A new parameter's identifier: above every parameter of the detail and every identifier the
// studies of the dataset use for this detail, so that a deleted parameter's number is never
// given to another.
std::int32_t NewParameterId(const std::vector<TDetailParameter>& params, const std::vector<std::int32_t>& idsInUse);

class TUniListElement {
 public:
  virtual ~TUniListElement() = default;

  std::int16_t kind = kUniPlain;
  std::uint16_t flags = kUniCreated;
  std::uint8_t isGroup = 0;
  std::int32_t id = 0;
  std::int32_t parId = 0;
  std::int32_t parentPos = 0;  // run time only; the file receives it, reading ignores it
  std::string name;
  std::string note;
  TDateTime changedAt = 0;
  std::uint32_t reserved1 = 0;
  std::uint32_t reserved2 = 0;
  std::int32_t dbRecId = 0;

  virtual std::unique_ptr<TUniListElement> Clone() const;

  // Icon offsets added to the kind's image base.
  void GetImageOffsets(int& normal, int& selected) const {
    normal = 0;
    selected = 1;
  }
  // Appends the item's lines. A line break inside a field is written as a blank so that the
  // fields after it stay in place.
  virtual void WriteLines(std::vector<std::string>& lines) const;
  // Reads the lines from `position` on, advancing it; a missing line is an empty text, a
  // missing or unreadable number 0. False when the text is damaged (a count beyond capacity).
  virtual bool ReadLines(const std::vector<std::string>& lines, std::size_t& position);
  // Field texts by number: 1 name, 2 note, then the kind's fields; "" for unknown numbers.
  virtual std::string GetField(int fieldNo, std::int32_t param) const;
  virtual std::string DetailsText() const { return {}; }
  // name="..", ID=.., ParID=..[, DBRecID=..]
  std::string Describe() const;

  // The lines joined, each ended by CR LF.
  std::string ToText() const;
  // Splits the text at line breaks (CR LF, or LF alone) and reads it. False when damaged.
  bool SetFromText(std::string_view text);
  void Touch();

  bool Deleted() const { return (flags & kUniDeleted) != 0; }
};

class TUniListGroup final : public TUniListElement {
 public:
  TUniListGroup() {
    kind = kUniGroup;
    isGroup = 1;
  }
  std::unique_ptr<TUniListElement> Clone() const override { return std::make_unique<TUniListGroup>(*this); }
};

class TULE_MvlPerson final : public TUniListElement {
 public:
  TULE_MvlPerson() { kind = kUniPerson; }
  std::string fullName, position, department, number;

  std::unique_ptr<TUniListElement> Clone() const override { return std::make_unique<TULE_MvlPerson>(*this); }
  void WriteLines(std::vector<std::string>& lines) const override;
  bool ReadLines(const std::vector<std::string>& lines, std::size_t& position) override;
  std::string GetField(int fieldNo, std::int32_t param) const override;
  std::string DetailsText() const override;
};

class TULE_MvlGage final : public TUniListElement {
 public:
  TULE_MvlGage() { kind = kUniGage; }
  std::string fullName, number, type, storagePlace, responsible;

  std::unique_ptr<TUniListElement> Clone() const override { return std::make_unique<TULE_MvlGage>(*this); }
  void WriteLines(std::vector<std::string>& lines) const override;
  bool ReadLines(const std::vector<std::string>& lines, std::size_t& position) override;
  std::string GetField(int fieldNo, std::int32_t param) const override;
  std::string DetailsText() const override;
};

class TULE_MvlDetail final : public TUniListElement {
 public:
  TULE_MvlDetail() { kind = kUniDetail; }
  std::string fullName, manufacturer, number;
  std::vector<TDetailParameter> params;  // at most kMaxParameters

  std::unique_ptr<TUniListElement> Clone() const override { return std::make_unique<TULE_MvlDetail>(*this); }
  void WriteLines(std::vector<std::string>& lines) const override;
  bool ReadLines(const std::vector<std::string>& lines, std::size_t& position) override;
  std::string GetField(int fieldNo, std::int32_t param) const override;
  std::string DetailsText() const override;

  const TDetailParameter* FindParameter(std::int32_t parameterId) const;
};

// The behaviour of one kind of element. One object per kind, shared by every open dataset:
// the identifier counter only grows, so an identifier is never handed out twice in a run.
class TUniListClass {
 public:
  std::int32_t kindId = 0;
  std::string title;
  std::string code;
  std::string nounNominative;
  std::string nounGenitive;
  std::int32_t lastId = 0;
  std::int16_t imageBase = 0;
  std::uint8_t detailLines = 0;

  std::unique_ptr<TUniListElement> CreateElement(std::int32_t id, std::string_view name, std::int32_t parId) const;
  // A file may hold an identifier as large as the type allows; the counter then stays there
  // instead of overflowing.
  std::int32_t NextId() {
    if (lastId < INT32_MAX) ++lastId;
    return lastId;
  }
  // Raises the counter to at least `id` (the loader does so for every identifier the studies
  // refer to, so that the number of a purged item is never given to a new one).
  void RaiseLastId(std::int32_t id) {
    if (id > lastId) lastId = id;
  }
};

TUniListClass& PersonClass();
TUniListClass& GageClass();
TUniListClass& DetailClass();
// By kind 4, 5 or 6; nullptr otherwise.
TUniListClass* ClassOfKind(std::int32_t kindId);
// Book number 1 persons, 2 gauges, 3 details; nullptr otherwise.
TUniListClass* ClassOfBook(int listNo);

// An empty item of a stored kind: a group (2) or the list's own element kind; nullptr for any
// other kind (a damaged file).
std::unique_ptr<TUniListElement> CreateStoredItem(std::int16_t kind, const TUniListClass& cls);

// A study's reference to a list item: `pos` is a cached 1-based position, a hint only.
struct UniRef {
  std::int32_t id = 0;  // 0 or negative: none
  std::int32_t pos = 0;
  bool operator==(const UniRef&) const = default;
};

class TUniList {
 public:
  std::string title;
  std::uint16_t reserved = 0;
  TUniListClass* cls = nullptr;
  TDateTime changedAt = 0;
  std::int32_t liveCount = 0;
  std::int32_t liveElements = 0;
  std::int32_t dbRecId = 0;
  std::int32_t dsetId = 0;

  TUniList() = default;
  TUniList(const TUniList& other);
  TUniList& operator=(const TUniList& other);
  TUniList(TUniList&&) = default;
  TUniList& operator=(TUniList&&) = default;

  void Init(std::string_view listTitle, TUniListClass& kindClass);
  // Appends a top-level group (parent 0) with the next identifier; returns its position.
  int AddGroup(std::string_view groupName);
  // Appends an item; false (the item dropped) when memory runs out.
  bool Add(std::unique_ptr<TUniListElement> item);
  void Clear() { m_items.clear(); }

  int Count() const { return static_cast<int>(m_items.size()); }
  // 1-based; nullptr outside 1..Count.
  TUniListElement* At(int pos);
  const TUniListElement* At(int pos) const;

  // Position of the first item with parent 0; 0 when none.
  int FindRoot() const;
  // Position of the live item with this identifier; 0 when none.
  int IndexOfId(std::int32_t id) const;
  // Position of the item's parent group by its parent identifier; 0 for none (the root, or a
  // parent that does not exist).
  int ParentOf(int pos) const;
  // Names from the outermost group down to the item, joined with " / "; the top-level group's
  // name only with `withRoot` or for the top-level group itself. A cycle of a damaged list
  // stops the walk.
  std::string PathOf(int pos, bool withRoot) const;
  // The first live item under `parentId` whose name equals `name` ignoring case (Cyrillic too),
  // the item at `exceptPos` skipped; 0 when none.
  int FindNameInGroup(std::string_view itemName, std::int32_t parentId, int exceptPos) const;

  // The item a reference names (updating its cached position), nullptr when none.
  TUniListElement* Resolve(UniRef& ref);
  const TUniListElement* Find(const UniRef& ref) const;
  std::string NameOfRef(const UniRef& ref) const;
  std::string FieldOfRef(const UniRef& ref, int fieldNo, std::int32_t param) const;
  UniRef RefOfPos(int pos) const;

  // Sets `flag` on the item and, when asked, on every item of its subtree.
  void Mark(int pos, std::uint16_t flag, bool withSubtree);
  int CountMarked(std::uint16_t flag, bool clear);
  // Whether the item at `pos` lies in the subtree of the item at `ancestorPos` (itself included).
  bool InSubtree(int pos, int ancestorPos) const;
  // Removes every item marked deleted, keeping the order of the rest; returns how many.
  int Purge();
  // liveCount and liveElements; raises the kind's counter to the largest identifier.
  void Recount();
  void Touch();
  // Sets every item's parentPos from its parent identifier.
  void UpdateParentPositions();

  // unilist "Title", elems=3/5[, DBRecID=0, DSetID=7]
  std::string Describe() const;
  // Pers=3/5
  std::string ShortDescribe() const;

 private:
  std::vector<std::unique_ptr<TUniListElement>> m_items;
};

// A new book: the kind's title and one top-level group named after it.
TUniList NewBook(TUniListClass& kindClass);

// The tree as the list dialog shows it: each item reached from the top-level group once, in
// list order under each parent. Items a damaged list places outside the tree (a cycle, a
// missing parent) are not shown.
struct TreeNode {
  int pos = 0;          // list position
  int parentNode = -1;  // index into the node vector; -1 for the top-level group
  int depth = 0;
};
std::vector<TreeNode> BuildTree(TUniList& list);

}  // namespace mv::msa
