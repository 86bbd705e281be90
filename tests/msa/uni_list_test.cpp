/*
 * Exercises TUniList and its item kinds. Free tests check each item's text form, a list of fields
 * joined by CRLF, and how short or damaged text is read back. They also check how parameter
 * numbers are written and parsed, how relative entry and plausibility bounds turn typed text into
 * a stored value, and how tolerances are worded. The UniListTest fixture builds one small person
 * tree for paths, name lookup, id-based references, marks, purge and tree walks, including a
 * damaged cycle. The last test checks the tables that map book and kind numbers to classes.
 */
#include "msa/uni_list.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// A two-decimal parameter with id 1, limits 9.5 and 10.5 and a middle of 10.0; the text test
// expects exactly "9.50", "10.50" and "10.00" from it, and later tests rely on the same limits.
TDetailParameter Diameter() {
  TDetailParameter p;
  p.id = 1;
  p.name = "Диаметр";
  p.units = "мм";
  p.SetTolerance(2, 9.5, 10.5, 10.0);
  return p;
}

// Collects the lines WriteLines appends, so a test compares fields one by one instead of the
// joined CRLF text.
std::vector<std::string> Lines(const TUniListElement& e) {
  std::vector<std::string> lines;
  e.WriteLines(lines);
  return lines;
}

TEST(UniListItemText, PersonWritesItsSixLinesAndReadsAShorterText) {
  TULE_MvlPerson p;
  p.name = "Иванов";
  p.fullName = "Иванов И.И.";
  p.position = "Инженер";
  p.department = "ОТК";
  p.number = "17";
  // Every field ends with CRLF, the last one included; the empty second line is a field this test
  // leaves unset.
  EXPECT_EQ(p.ToText(), "Иванов\r\n\r\nИванов И.И.\r\nИнженер\r\nОТК\r\n17\r\n");

  TULE_MvlPerson back;
  // Set beforehand so the checks below prove that fields whose lines are missing are cleared, not
  // kept.
  back.department = "old";
  // Only four of the six lines are given, and reading still succeeds.
  ASSERT_TRUE(back.SetFromText("Иванов\r\n\r\nИванов И.И.\r\nИнженер\r\n"));
  EXPECT_EQ(back.fullName, "Иванов И.И.");
  EXPECT_EQ(back.position, "Инженер");
  EXPECT_EQ(back.department, "");
  EXPECT_EQ(back.number, "");
}

TEST(UniListItemText, GaugeRoundTripsAndLineBreaksInsideAFieldDoNotShiftTheOthers) {
  TULE_MvlGage g;
  g.name = "Микрометр";
  g.note = "две\r\nстроки";
  g.fullName = "Микрометр МК-25";
  g.number = "123";
  g.type = "МК";
  g.storagePlace = "ОТК";
  g.responsible = "Петров";
  TULE_MvlGage back;
  ASSERT_TRUE(back.SetFromText(g.ToText()));
  // The CR and LF inside the note each became a space when written, giving two spaces, so the note
  // stayed one line and the responsible person was read from its own place.
  EXPECT_EQ(back.note, "две  строки");
  EXPECT_EQ(back.responsible, "Петров");
  // Field 6 of a gauge is its type.
  EXPECT_EQ(back.GetField(6, 0), "МК");
}

TEST(UniListItemText, DetailParameterLinesAndTheDerivedMiddle) {
  TULE_MvlDetail d;
  d.name = "Вал";
  d.number = "В-1";
  d.params.push_back(Diameter());
  const std::vector<std::string> lines = Lines(d);
  // Order traced from this list: name, three empty lines, the parameter count 1, then per
  // parameter its id, a 7, name, an empty line, units, decimals 2, the limits and middle at those
  // decimals, five further values, and after all parameters the number.
  const std::vector<std::string> expected{"Вал", "", "", "", "1", "1", "7", "Диаметр", "", "мм", "2", "9.50", "10.50",
                                          "10.00", "0.00", "0", "0.00", "0.00", "0.00", "В-1"};
  EXPECT_EQ(lines, expected);

  TULE_MvlDetail back;
  ASSERT_TRUE(back.SetFromText(d.ToText()));
  ASSERT_EQ(back.params.size(), 1u);
  // The middle written as "10.00" comes back into the middle slot as present, with 3 decimals
  // rather than the parameter's 2.
  const RangeSlot& middle = back.params[0].tolerance.slots[ValueRange::kMiddle];
  EXPECT_TRUE(middle.present);
  EXPECT_DOUBLE_EQ(middle.value, 10.0);
  EXPECT_EQ(middle.decimals, 3);
  EXPECT_TRUE(back.params[0].SameAs(d.params[0]));
  EXPECT_EQ(back.number, "В-1");
}

// Limits with more digits than the parameter's decimals come back unchanged; values that are
// not finite are written as empty lines and read as 0.
TEST(UniListItemText, ParameterNumbersKeepTheirValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 9.5 is padded to 2 decimals, while 9.995 and -0.001 need more digits than 2 and are written in
  // full; 1e300 keeps its exponent form and 0.1 is not rounded away at 0 decimals.
  const Case cases[] = {{9.5, 2, "9.50"}, {9.995, 2, "9.995"}, {-0.001, 2, "-0.001"}, {1e300, 3, "1e+300"},
                        {0.1, 0, "0.1"},  {12, 0, "12"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParameterNumberText(c.value, c.decimals), c.text) << c.value;
    // Each written text must parse back to exactly the same double, not just a close one.
    EXPECT_EQ(ReadItemNumber(ParameterNumberText(c.value, c.decimals)), c.value);
  }
  EXPECT_EQ(ParameterNumberText(std::nan(""), 2), "");
  EXPECT_EQ(ReadItemNumber(""), 0);
  // Surrounding blanks and the apostrophe are dropped and the comma is taken as the decimal point,
  // so " 1'000,5\t" reads as 1000.5.
  EXPECT_EQ(ReadItemNumber(" 1'000,5\t"), 1000.5);
  EXPECT_EQ(ReadItemNumber("abc"), 0);

  TULE_MvlDetail d;
  TDetailParameter p = Diameter();
  // Three-decimal limits on a two-decimal parameter, with no middle, must survive a write and a
  // read.
  p.SetTolerance(2, 9.995, 10.005, std::nullopt);
  d.params.push_back(p);
  TULE_MvlDetail back;
  ASSERT_TRUE(back.SetFromText(d.ToText()));
  EXPECT_EQ(back.params[0].Lsl(), 9.995);
  EXPECT_EQ(back.params[0].Usl(), 10.005);
}

// Counts and indexes from the text are checked: a parameter count beyond 50 (or below 0) is a
// damaged item; decimals and the multiplier index are clamped; a fixed-point multiplier rounds.
TEST(UniListItemText, DamagedDetailTexts) {
  TULE_MvlDetail d;
  // The fifth line is the parameter count: 51 and -1 make the whole text fail.
  EXPECT_FALSE(d.SetFromText("Вал\r\n\r\n\r\n\r\n51\r\n"));
  EXPECT_FALSE(d.SetFromText("Вал\r\n\r\n\r\n\r\n-1\r\n"));
  EXPECT_TRUE(d.SetFromText("Вал\r\n\r\n\r\n\r\n50\r\n"));  // lines missing: read as empty and 0
  EXPECT_EQ(d.params.size(), 50u);
  // A count that is not a number reads as 0, which is a valid empty list.
  EXPECT_TRUE(d.SetFromText("Вал\r\n\r\n\r\n\r\nxyz\r\n"));
  EXPECT_TRUE(d.params.empty());

  // One parameter whose decimals line says 99 and whose multiplier line, two after the middle,
  // says 2.6.
  const std::string text =
      "Вал\r\n\r\n\r\n\r\n1\r\n1\r\n3\r\nД\r\n\r\nмм\r\n99\r\n1\r\n2\r\n0\r\n0\r\n2.6\r\n0\r\n0\r\n0\r\nN\r\n";
  ASSERT_TRUE(d.SetFromText(text));
  // 99 is clamped down to 5 decimals, and 2.6 rounds to multiplier 3.
  EXPECT_EQ(d.params[0].decimals, 5);
  EXPECT_EQ(d.params[0].multiplier, 3);
  EXPECT_EQ(d.number, "N");
  // Decimals -4 and multiplier 77 are clamped to 0 and 5; this text stops before the number line,
  // and reading still succeeds.
  ASSERT_TRUE(d.SetFromText("Вал\r\n\r\n\r\n\r\n1\r\n1\r\n0\r\nД\r\n\r\n\r\n-4\r\n0\r\n0\r\n0\r\n0\r\n77\r\n"));
  EXPECT_EQ(d.params[0].decimals, 0);
  EXPECT_EQ(d.params[0].multiplier, 5);
  EXPECT_FALSE(d.params[0].Lsl());
}

TEST(DetailParameter, RelativeEntryAndPlausibilityBounds) {
  TDetailParameter p = Diameter();
  p.flags |= kParRelative | kParBase | kParChangeSign;
  p.base = 10;
  p.multiplier = 2;
  // With these flags, base 10 and multiplier 2, each entered unit moves the stored value by 0.01
  // with the sign reversed: "5" gives 10 - 0.05 = 9.95, and "-30" below gives 10 + 0.30 = 10.30.
  const EntryResult r = EnteredToStored(p, "5");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_DOUBLE_EQ(r.value, 9.95);
  // The reverse conversion gives back the typed text.
  EXPECT_EQ(StoredToEntryText(p, 9.95), "5");

  p.flags |= kParMinPossible;
  p.minPossible = 9.96;
  // Error texts show the values at the parameter's 2 decimals.
  EXPECT_EQ(EnteredToStored(p, "5").error, "Значение 9.95 меньше минимально возможного (9.96) для текущего параметра");
  p.flags |= kParMaxPossible;
  p.maxPossible = 10.2;
  EXPECT_EQ(EnteredToStored(p, "-30").error,
            "Значение 10.30 больше максимально возможного (10.20) для текущего параметра");
  EXPECT_EQ(EnteredToStored(p, "x1").error, "Нечисловое значение - x1");
  // Empty text is refused too.
  EXPECT_FALSE(EnteredToStored(p, "").ok);
  // Without relative entry the bounds still apply to the typed value.
  p.flags &= ~kParRelative;
  // 9.9 is below the minimum 9.96 still set, while 10.1 lies inside 9.96..10.2 and is stored as
  // typed.
  EXPECT_FALSE(EnteredToStored(p, "9.9").ok);
  EXPECT_EQ(EnteredToStored(p, "10.1").value, 10.1);
}

TEST(DetailParameter, ToleranceTexts) {
  TDetailParameter p;
  p.units = "мм";
  p.SetTolerance(1, 9.5, 10.5, std::nullopt);
  // Both flags on add the units and the width, here 10.5 - 9.5 = 1.0 at the tolerance's one
  // decimal; with both off only the limits remain.
  EXPECT_EQ(ToleranceText(p, true, true), "от 9.5 до 10.5 мм; ширина 1.0 мм");
  EXPECT_EQ(ToleranceText(p, false, false), "от 9.5 до 10.5");
  p.SetTolerance(1, 9.5, std::nullopt, std::nullopt);
  EXPECT_EQ(ToleranceText(p, false, false), "от 9.5");
  // A one-sided tolerance has no width to add.
  EXPECT_EQ(ToleranceText(p, true, true), "от 9.5 мм");
  p.SetTolerance(1, std::nullopt, 10.5, std::nullopt);
  EXPECT_EQ(ToleranceText(p, false, true), "до 10.5");
  p.SetTolerance(1, std::nullopt, std::nullopt, 10.0);
  // A middle without limits counts as no tolerance.
  EXPECT_EQ(ToleranceText(p, true, true), "допуск не установлен");

  TULE_MvlDetail d;
  d.params.push_back(Diameter());
  // Field 12 at index 1 is the first parameter's caption with its numbers at the parameter's 2
  // decimals; the units drop out of the text when they are empty.
  EXPECT_EQ(d.GetField(12, 1), "Диаметр, мм (допуск: от 9.50 до 10.50 мм; ширина 1.00 мм)");
  d.params[0].units.clear();
  EXPECT_EQ(d.GetField(12, 1), "Диаметр (допуск: от 9.50 до 10.50; ширина 1.00)");
  // Index 2 is past the single parameter and field 99 is unknown; both give empty text.
  EXPECT_EQ(d.GetField(12, 2), "");
  EXPECT_EQ(d.GetField(7, 0), "1");
  EXPECT_EQ(d.GetField(99, 0), "");
}

// A deleted parameter's number is not handed out again while a study still uses it.
TEST(DetailParameter, NewIdentifierIsAboveTheStudiesToo) {
  std::vector<TDetailParameter> params(2);
  params[0].id = 1;
  params[1].id = 2;
  // The result is one above the largest id among the parameters and the ids the studies use: 2
  // gives 3, a 5 in a study gives 6, and nothing at all gives 1.
  EXPECT_EQ(NewParameterId(params, {}), 3);
  EXPECT_EQ(NewParameterId(params, {5, 1}), 6);
  EXPECT_EQ(NewParameterId({}, {}), 1);
}

// Positions are 1-based in insertion order (root 1, shop 2, Иванов 3, section 4, Петров 5, Сидоров
// 6), while parents are linked by parId, the parent's id, not by position.
class UniListTest : public ::testing::Test {
 protected:
  // Сотрудники / Цех 1 {Иванов, Участок {Петров}}, Сидоров
  void SetUp() override {
    // A new book holds only its root group, at position 1.
    list = NewBook(PersonClass());
    root = list.FindRoot();
    shop = AddItem(true, "Цех 1", list.At(root)->id);
    ivanov = AddItem(false, "Иванов", list.At(shop)->id);
    section = AddItem(true, "Участок", list.At(shop)->id);
    petrov = AddItem(false, "Петров", list.At(section)->id);
    sidorov = AddItem(false, "Сидоров", list.At(root)->id);
    // Recount updates counts such as liveElements after the items are added.
    list.Recount();
  }
  int AddItem(bool group, const char* name, std::int32_t parent) {
    std::unique_ptr<TUniListElement> e;
    if (group) {
      e = std::make_unique<TUniListGroup>();
      // Groups take their ids from the same class counter as elements, so no two items here share
      // an id.
      e->id = PersonClass().NextId();
      e->name = name;
      e->parId = parent;
    } else {
      e = PersonClass().CreateElement(PersonClass().NextId(), name, parent);
    }
    EXPECT_TRUE(list.Add(std::move(e)));
    // The new item's position is the count after adding it.
    return list.Count();
  }
  test::FakePlatform platform;
  TUniList list;
  int root = 0, shop = 0, ivanov = 0, section = 0, petrov = 0, sidorov = 0;
};

TEST_F(UniListTest, NewBookAndDescriptions) {
  TUniList fresh = NewBook(GageClass());
  ASSERT_EQ(fresh.Count(), 1);
  EXPECT_EQ(fresh.At(1)->name, "Средства измерений");
  EXPECT_EQ(fresh.At(1)->kind, kUniGroup);
  EXPECT_EQ(fresh.At(1)->parId, 0);
  EXPECT_EQ(fresh.title, "Средства измерений");
  // 3 persons out of 6 items, groups included.
  EXPECT_EQ(list.Describe(), "unilist \"Сотрудники\", elems=3/6");
  EXPECT_EQ(list.ShortDescribe(), "Pers=3/6");
  list.dsetId = 7;
  // A nonzero dsetId adds the record and set ids to the long description.
  EXPECT_EQ(list.Describe(), "unilist \"Сотрудники\", elems=3/6, DBRecID=0, DSetID=7");
  TUniListElement* p = list.At(petrov);
  EXPECT_EQ(p->Describe(), "name=\"Петров\", ID=" + std::to_string(p->id) + ", ParID=" + std::to_string(p->parId));
}

TEST_F(UniListTest, PathsAndNamesInAGroup) {
  // Without the root flag the root's name is left out, except when the root itself is asked for.
  EXPECT_EQ(list.PathOf(petrov, false), "Цех 1 / Участок / Петров");
  EXPECT_EQ(list.PathOf(petrov, true), "Сотрудники / Цех 1 / Участок / Петров");
  EXPECT_EQ(list.PathOf(root, false), "Сотрудники");
  const std::int32_t shopId = list.At(shop)->id;
  // Matching ignores case; the third argument is a position the search skips, so excluding Иванов
  // himself finds nothing.
  EXPECT_EQ(list.FindNameInGroup("иванов", shopId, 0), ivanov);
  EXPECT_EQ(list.FindNameInGroup("ИВАНОВ", shopId, ivanov), 0);
  // Only direct children of the group are searched.
  EXPECT_EQ(list.FindNameInGroup("Петров", shopId, 0), 0);  // another group
}

TEST_F(UniListTest, ReferencesResolveByIdAndRefreshTheCachedPosition) {
  // The cached position 1 is stale; Resolve finds the item by id and writes its true position back
  // into ref.
  UniRef ref{list.At(petrov)->id, 1};
  EXPECT_EQ(list.Resolve(ref), list.At(petrov));
  EXPECT_EQ(ref.pos, petrov);
  EXPECT_EQ(list.NameOfRef(ref), "Петров");
  // Id 0 names nothing even with a valid position, and negative or unknown ids give empty text
  // too.
  EXPECT_EQ(list.NameOfRef(UniRef{0, petrov}), "");
  EXPECT_EQ(list.NameOfRef(UniRef{-3, 0}), "");
  EXPECT_EQ(list.NameOfRef(UniRef{999999, 0}), "");
  EXPECT_EQ(list.RefOfPos(sidorov), (UniRef{list.At(sidorov)->id, sidorov}));
}

TEST_F(UniListTest, MarkCountPurgeAndTheCounterNeverGoesBack) {
  // Marking a group marks its whole subtree: shop, Иванов, section and Петров make 4.
  list.Mark(shop, kUniCounting, true);
  EXPECT_EQ(list.CountMarked(kUniCounting, true), 4);
  EXPECT_EQ(list.CountMarked(kUniCounting, false), 0);

  const UniRef sidorovRef = list.RefOfPos(sidorov);
  list.Mark(sidorov, kUniDeleted, true);
  // Purge removes the items marked deleted and returns how many it removed.
  EXPECT_EQ(list.Purge(), 1);
  list.Recount();
  // Иванов and Петров remain.
  EXPECT_EQ(list.liveElements, 2);
  EXPECT_EQ(list.NameOfRef(sidorovRef), "");
  // A new element never takes the purged element's number, even when the list is rebuilt
  // from its items (as a load does) and recounted.
  TUniList copy = list;
  copy.Recount();
  EXPECT_GT(PersonClass().NextId(), sidorovRef.id);
}

TEST_F(UniListTest, SubtreesAndATreeThatVisitsEachItemOnce) {
  EXPECT_TRUE(list.InSubtree(petrov, shop));
  // A node counts as inside its own subtree.
  EXPECT_TRUE(list.InSubtree(shop, shop));
  EXPECT_FALSE(list.InSubtree(sidorov, shop));

  std::vector<TreeNode> nodes = BuildTree(list);
  std::vector<int> order;
  for (const TreeNode& n : nodes) order.push_back(n.pos);
  // Depth-first, with each group followed by its children in insertion order.
  EXPECT_EQ(order, (std::vector<int>{root, shop, ivanov, section, petrov, sidorov}));
  // Depth counts from the root at 0: shop 1, section 2, Петров 3; BuildTree also stores each
  // item's parent position.
  EXPECT_EQ(nodes[4].depth, 3);
  EXPECT_EQ(list.At(petrov)->parentPos, section);

  // A damaged list where two groups are each other's parent: the cycle is cut off, and
  // neither the tree nor the paths loop.
  list.At(shop)->parId = list.At(section)->id;
  nodes = BuildTree(list);
  EXPECT_EQ(nodes.size(), 2u);  // the root and Сидоров
  EXPECT_FALSE(list.PathOf(petrov, true).empty());
  list.Mark(section, kUniCounting, true);
  // Marking section still reaches section, Петров, shop and Иванов once each, and then stops.
  EXPECT_EQ(list.CountMarked(kUniCounting, true), 4);
}

TEST(UniListKinds, TablesAndStoredItems) {
  // Book numbers 1 and 3 have classes; 4 has none.
  EXPECT_EQ(ClassOfBook(1), &PersonClass());
  EXPECT_EQ(ClassOfBook(3)->code, "Det");
  EXPECT_EQ(ClassOfBook(4), nullptr);
  EXPECT_EQ(ClassOfKind(5)->nounGenitive, "средство измерений");
  // This matches the six text lines a person writes.
  EXPECT_EQ(PersonClass().detailLines, 6);
  EXPECT_EQ(CreateStoredItem(kUniGroup, GageClass())->isGroup, 1);
  EXPECT_EQ(CreateStoredItem(kUniGage, GageClass())->kind, kUniGage);
  // A kind from another class, or a kind number with no class, gives no item.
  EXPECT_EQ(CreateStoredItem(kUniPerson, GageClass()), nullptr);
  EXPECT_EQ(CreateStoredItem(1, GageClass()), nullptr);
}

}  // namespace
}  // namespace mv::msa
