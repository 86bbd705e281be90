/*
 * Tests PrepareStudyList, which applies the dataset's filter conditions and sort settings to its
 * studies and returns the positions to show. As it goes it sets each study's filteredOut flag and
 * each condition's passed and failed counters. StudyListCaption and CaptionAlarming turn a
 * prepared list into the heading text. The block tests check that the 25-byte sort block and the
 * 677-byte filter block round-trip byte for byte. CheckCondition and FilterSummaryLine produce the
 * filter dialog's texts.
 */
#include "msa/study_list.h"

#include <gtest/gtest.h>

#include "msa/dataset_msa.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

class StudyListTest : public ::testing::Test {
 protected:
  void Add(const char* name, TDateTime date = 0) {
    // Each study is a kind 4 study appended last, so its 1-based position is StudyCount().
    ASSERT_TRUE(ds.CreateStudy(4));
    ds.Study(ds.StudyCount()).name = name;
    ds.Study(ds.StudyCount()).date = date;
  }
  std::vector<std::string> Shown(const PreparedList& list) {
    std::vector<std::string> names;
    // Positions are 1-based indexes into the dataset's studies.
    for (int p : list.positions) names.push_back(ds.Study(p).name);
    return names;
  }
  PreparedList Prepare() { return PrepareStudyList(ds.StudyPointers(), ds.filterSettings, ds.sortSettings); }
  FilterCondition& Condition(int field, int condition, const char* value) {
    // Fills the next free slot and recounts the active conditions so the filter applies; the
    // returned reference lets tests read its counters after Prepare.
    FilterCondition& c = ds.filterSettings.conditions[ds.filterSettings.conditionCount++];
    c = FilterCondition{};
    c.field = static_cast<std::uint8_t>(field);
    c.condition = static_cast<std::uint8_t>(condition);
    c.value = value;
    ds.filterSettings.RecountActive();
    return c;
  }

  test::FakePlatform fake;
  TDatasetMSA ds;
};

TEST_F(StudyListTest, ContainsIgnoringCaseAndWithCase) {
  Add("Болт М8");
  Add("Гайка");
  Add("болт М10");
  // The matching ignores case at first, so both "болт" names pass and "Гайка" fails.
  FilterCondition& c = Condition(5, 8, "бол");
  PreparedList list = Prepare();
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Болт М8", "болт М10"}));
  EXPECT_TRUE(ds.Study(2).filteredOut);
  EXPECT_EQ(c.passed, 2);
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(ds.filterSettings.passed, 2);
  EXPECT_EQ(ds.filterSettings.failed, 1);
  // One of three studies hidden rounds to 33%; after the case-sensitive switch two of three give
  // 67%.
  EXPECT_EQ(StudyListCaption(list), "Проведенные обследования измерительных систем  (2 из 3;  33% отфильтровано):  ");

  c.caseSensitive = 1;
  list = Prepare();
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"болт М10"}));
  EXPECT_EQ(StudyListCaption(list), "Проведенные обследования измерительных систем  (1 из 3;  67% отфильтровано):  ");
}

TEST_F(StudyListTest, FirstFailedConditionEndsTheTest) {
  Add("a");
  Add("b");
  Condition(5, 1, "a");
  FilterCondition& second = Condition(5, 13, "");
  Prepare();
  EXPECT_EQ(second.passed + second.failed, 1);  // "b" failed the first and was not counted
}

TEST_F(StudyListTest, InactiveConditionAndFilterOffShowEverything) {
  Add("a");
  Add("b");
  Condition(5, 1, "a");
  EXPECT_EQ(Prepare().positions.size(), 1u);
  EXPECT_TRUE(ds.Study(2).filteredOut);
  ds.filterSettings.active = 0;  // switched off: the hidden study shows again
  const PreparedList list = Prepare();
  EXPECT_EQ(list.positions.size(), 2u);
  EXPECT_FALSE(ds.Study(2).filteredOut);
  // With the filter off, or no active conditions, the caption shows only the count.
  EXPECT_EQ(StudyListCaption(list), "Проведенные обследования измерительных систем  (2):  ");
  ds.filterSettings.active = 1;
  ds.filterSettings.conditions[0].active = 0;
  EXPECT_EQ(StudyListCaption(Prepare()), "Проведенные обследования измерительных систем  (2):  ");
}

TEST_F(StudyListTest, FilterOnEmptyDatasetAndAllHidden) {
  Condition(5, 1, "x");
  PreparedList list = Prepare();
  // An empty dataset gives "0 из 0" at 0% and is not alarming; once the only study is hidden the
  // caption becomes alarming.
  EXPECT_EQ(StudyListCaption(list), "Проведенные обследования измерительных систем  (0 из 0;  0% отфильтровано):  ");
  EXPECT_FALSE(CaptionAlarming(list));
  Add("a");
  list = Prepare();
  EXPECT_TRUE(CaptionAlarming(list));
}

TEST_F(StudyListTest, DatesCompareAsYearMonthDayText) {
  Add("new", test::At(2020, 1, 1));
  Add("old", test::At(2019, 12, 31));
  Condition(10, 3, "2019.12.31");
  // Only the later study passes this condition on that value; the date is compared as
  // year.month.day text.
  EXPECT_EQ(Shown(Prepare()), (std::vector<std::string>{"new"}));
}

TEST_F(StudyListTest, StableSortReverseAndSingleStudy) {
  Add("b");
  Add("A");
  Add("a");
  ds.sortSettings.active = 1;
  // Sorting ignores case and is stable, so "A" stays ahead of "a" in insertion order; reversing
  // flips the whole order, equal keys included.
  ds.sortSettings.choice = {1, 0};
  PreparedList list = Prepare();
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"A", "a", "b"}));
  EXPECT_EQ(StudyListCaption(list), "Проведенные обследования измерительных систем  (3;  отсортировано):  ");
  ds.sortSettings.reverse = 1;
  EXPECT_EQ(Shown(Prepare()), (std::vector<std::string>{"b", "a", "A"}));
  ds.sortSettings.reverse = 0;
  ds.sortSettings.keyFlags[0] = StudySort::kCaseSensitive;
  // With the case-sensitive flag "A" precedes "a" by character code.
  EXPECT_EQ(Shown(Prepare()), (std::vector<std::string>{"A", "a", "b"}));

  Condition(5, 1, "b");
  list = Prepare();
  // Once the filter leaves one study the list is not reported as sorted, and the caption shows the
  // filtered percentage instead.
  EXPECT_FALSE(list.sorted);
  EXPECT_EQ(StudyListCaption(list), "Проведенные обследования измерительных систем  (1 из 3;  67% отфильтровано):  ");
}

TEST_F(StudyListTest, ComparesByCharacterCodes) {
  Add("Ёж");
  Add("Арбуз");
  ds.sortSettings.active = 1;
  // In Windows-1251 "Ё" (A8h) comes before "А" (C0h).
  EXPECT_EQ(Shown(Prepare()), (std::vector<std::string>{"Ёж", "Арбуз"}));
}

TEST(StudyListBlocks, DefaultsAndByteForByteRoundTrip) {
  const std::string sort = EncodeStudySort(StudySort{});
  // The default sort block begins with bytes 0, 1, 0, and the default filter block's first byte is
  // 1.
  EXPECT_EQ(sort.substr(0, 3), std::string("\x00\x01\x00", 3));
  EXPECT_EQ(sort.size(), 25u);
  std::string filter = EncodeStudyFilter(StudyFilter{});
  ASSERT_EQ(filter.size(), 677u);
  EXPECT_EQ(filter[0], 1);
  // Every byte set: reserved ones included, the blocks come back unchanged.
  std::string f(677, '\0');
  // Gives every byte a varying value, so any byte the codec drops or rewrites shows up.
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<char>(i * 7 + 3);
  for (std::size_t i = 0; i < 10; ++i) {
    // A short text of 4 characters, the rest of its 40 zero.
    const std::size_t value = 11 + i * 64 + 5;
    // Condition i's text starts at 11 + i * 64 + 5 (80 for i = 1): a length byte of 4, four
    // characters, then zeros from value + 5 to value + 41.
    f[value] = 4;
    std::fill(f.begin() + static_cast<std::ptrdiff_t>(value + 5), f.begin() + static_cast<std::ptrdiff_t>(value + 41), '\0');
  }
  // Compared as hex so a failure shows the offending bytes.
  EXPECT_EQ(test::ToHex(EncodeStudyFilter(DecodeStudyFilter(f))), test::ToHex(f));
  std::string s(25, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(200 - i);
  EXPECT_EQ(test::ToHex(EncodeStudySort(DecodeStudySort(s))), test::ToHex(s));
}

TEST(StudyListBlocks, ConditionsBeyondTheCatalogueOrCountDoNotTest) {
  StudyFilter f;
  f.conditionCount = 40;  // from a damaged file
  // Never more than the 10 slots are used, whatever the stored count.
  EXPECT_EQ(f.UsedConditions(), 10);
  f.conditions[0].field = 99;
  // A field number outside the catalogue makes the condition not test.
  EXPECT_FALSE(f.Tests(0));
}

TEST(StudyListDialog, ConditionChecks) {
  const struct {
    int field, condition;
    const char* value;
    const char* message;
  } kCases[] = {
      {5, 7, "x", "Данный тип условия неприменим к выбранному свойству"},
      {5, 1, "", "Не указано значение для проверки условия"},
      {5, 12, "", ""},
      {11, 8, "1", "Данный тип условия неприменим к выбранному свойству"},
      {11, 1, "1.5", "Указанное значение не является целым числом"},
      {11, 3, "3", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.field) + "/" + std::to_string(c.condition));
    // An empty message means accepted: condition 12 needs no value while condition 1 does, and
    // field 11 takes only whole numbers.
    EXPECT_EQ(CheckCondition(c.field, c.condition, c.value), c.message);
  }
}

TEST(StudyListDialog, SummaryLine) {
  StudyFilter f;
  EXPECT_EQ(FilterSummaryLine(f), "Добавьте условия фильтра");
  f.conditionCount = 1;
  f.conditions[0].active = 0;
  EXPECT_EQ(FilterSummaryLine(f), "Нет активных условий фильтра");
  f.conditions[0].active = 1;
  f.passed = 1;
  f.failed = 3;
  // 3 failing of 4 gives 75%; with none passing the text says everything is filtered out.
  EXPECT_EQ(FilterSummaryLine(f), "К-во обследований, проходящих через все условия (да/нет):  1 / 3  (75% отфильтровывается)");
  f.passed = 0;
  EXPECT_EQ(FilterSummaryLine(f), "К-во обследований, проходящих через все условия (да/нет):  0 / 3  (отфильтровывается все)");
}

}  // namespace
}  // namespace mv
