#pragma once
// The study list of an MSA dataset: the filter block (677 bytes, up to 10 conditions on study
// fields) and the sort block (25 bytes, up to two keys), their codecs, the condition tests, the
// stable sort, the list caption and the texts of the filter page.
//
// Texts are compared by their Windows-1251 codes (so "Ё" sorts before "А") after upper-casing
// with the fixed table of core/text, never with the machine's locale.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"

namespace mv {

class TMSAInspection;

struct FilterCondition {
  static constexpr std::size_t kSize = 64;
  static constexpr std::size_t kValueMax = 40;
  std::uint8_t active = 1;
  std::uint8_t field = 5;
  std::uint8_t condition = 1;
  std::uint8_t isText = 1;
  std::uint8_t caseSensitive = 0;
  std::string value;
  std::int32_t intValue = 0;
  std::uint16_t passed = 0, failed = 0;
  std::array<std::uint8_t, 10> reserved{};
};

struct StudyFilter {
  static constexpr std::size_t kSize = 677;
  static constexpr int kMaxConditions = 10;
  std::uint8_t active = 1;
  TDateTime changedAt = 0;
  std::uint8_t conditionCount = 0;  // as stored; at most 10 of them are used
  std::uint8_t activeCount = 0;
  std::array<FilterCondition, 10> conditions{};
  std::uint16_t passed = 0, failed = 0;
  std::uint32_t duration = 0;  // ms of the last filtering
  std::array<std::uint8_t, 18> reserved{};

  int UsedConditions() const { return conditionCount < kMaxConditions ? conditionCount : kMaxConditions; }
  // Whether condition i (0-based) takes part: active, with a field of the catalogue.
  bool Tests(int i) const;
  // The filter applies: active and at least one condition takes part.
  bool Applies() const;
  void RecountActive();
};

struct StudySort {
  static constexpr std::size_t kSize = 25;
  static constexpr std::uint8_t kCaseSensitive = 2;
  std::uint8_t keyCount = 0;
  std::array<std::uint8_t, 2> choice{1, 0};  // 0 none, 1..10 (SortChoiceField)
  std::array<std::uint8_t, 2> keyFlags{};
  std::array<std::array<std::uint8_t, 5>, 2> keyReserved{};
  std::uint8_t active = 0;
  std::uint8_t reverse = 0;
  std::array<std::uint8_t, 8> reserved{};
  bool Applies() const { return active != 0 && choice[0] != 0; }
};

std::string EncodeStudyFilter(const StudyFilter& f);
// Decodes a block of exactly 677 bytes (shorter input gives the default filter).
StudyFilter DecodeStudyFilter(std::string_view bytes);
std::string EncodeStudySort(const StudySort& s);
StudySort DecodeStudySort(std::string_view bytes);

// The catalogue field of sort choice 1..10 (0 otherwise) and the choice's title.
int SortChoiceField(int choice);
std::string SortChoiceTitle(int choice);
// The fields the filter page offers, in its order.
const std::vector<int>& FilterableFields();
bool IsNumberField(int field);
// "Равно" ... "Непустое" for 1..13, "" otherwise.
std::string ConditionName(int condition);

// One condition against one study (the counters are not touched).
bool TestCondition(const FilterCondition& c, const TMSAInspection& study);
// The sort key of a study.
std::string SortKey(const StudySort& s, const TMSAInspection& study);

// The list as shown: filter (when it applies; when it does not, every study's filteredOut is
// cleared), then sort (when it applies and more than one study is shown).
struct PreparedList {
  std::vector<int> positions;  // 1-based positions in the dataset, in display order
  int total = 0;
  bool filtered = false;
  bool sorted = false;
  std::string logLine;  // "Long Insp.List preparation - ..." when it took over a second
};
PreparedList PrepareStudyList(std::vector<TMSAInspection*> studies, StudyFilter& filter, const StudySort& sort);

// "Проведенные обследования измерительных систем  (2 из 3;  33% отфильтровано):  ".
std::string StudyListCaption(const PreparedList& list);
// The caption turns red: the filter hides every study of a non-empty dataset.
bool CaptionAlarming(const PreparedList& list);
// The line under the conditions table of the filter page.
std::string FilterSummaryLine(const StudyFilter& f);
// The log descriptions of the filter and of the sort.
std::string DescribeFilter(const StudyFilter& f);
std::string DescribeSort(const StudySort& s);
// The condition dialog's check on OK: the message, or "" when the condition may be kept.
std::string CheckCondition(int field, int condition, std::string_view value);
// The information shown when a changed study is hidden by the filter.
std::string HiddenStudyText(const std::string& name);

}  // namespace mv
