/*
 * Maps each of the 28 history lists to its description and to its slot in the configuration, and
 * puts a typed value first in a list. HistoryInfo and both History overloads index by the enum's
 * numeric value, so the table below and ConfigFile::historyLists must both follow the enum's
 * order. RememberValue works on a list reached through History and is the only function here that
 * changes one.
 */
#include "app/history_lists.h"

#include <algorithm>

#include "core/text.h"

namespace mv {
namespace {

// One row per enum value, in enum order: HistoryInfo indexes this array by the enum value, so a
// row out of place would give another list's name and owner.
constexpr HistoryListInfo kLists[] = {
    {HistoryList::FilterName, "FilterName", "filter window"},
    {HistoryList::FilterValue, "FilterValue", "condition window"},
    {HistoryList::SampleNote, "SampleNote", "sample window"},
    {HistoryList::SampleEvent, "SampleEvent", "sample window"},
    {HistoryList::BlockName, "BlockName", "block editor"},
    {HistoryList::BlockNote, "BlockNote", "block editor"},
    {HistoryList::BlockFrequency, "BlockFrequency", "block editor"},
    {HistoryList::ParameterName, "ParameterName", "parameter editor"},
    {HistoryList::ParameterShortName, "ParameterShortName", "parameter editor"},
    {HistoryList::ParameterUnit, "ParameterUnit", "parameter editor"},
    {HistoryList::ParameterNote, "ParameterNote", "parameter editor"},
    {HistoryList::ProcessName, "ProcessName", "dataset properties"},
    {HistoryList::ProcessComment, "ProcessComment", "dataset properties"},
    {HistoryList::Department, "Department", "dataset properties"},
    {HistoryList::Detail, "Detail", "dataset properties"},
    {HistoryList::Operation, "Operation", "dataset properties"},
    {HistoryList::Responsible, "Responsible", "dataset properties"},
    {HistoryList::GageName, "GageName", "gauge editor"},
    {HistoryList::ProfileName, "ProfileName", "input profile editor"},
    {HistoryList::ReportTitle, "ReportTitle", "report kinds"},
    {HistoryList::SearchText, "SearchText", "table search"},
    {HistoryList::FileName, "FileName", "new file names"},
    {HistoryList::BookText, "BookText", "reference-book editors"},
    {HistoryList::DetailParameterText, "DetailParameterText", "detail parameter editor"},
    {HistoryList::DetailParameterUnit, "DetailParameterUnit", "detail parameter editor"},
    {HistoryList::MsaName, "MsaName", "MSA study editor"},
    {HistoryList::MsaCondition, "MsaCondition", "MSA study editor"},
    {HistoryList::MsaPartNote, "MsaPartNote", "MSA study editor"},
};
// The build stops when a list is added to the enum count without a row here, or a row without the
// count.
static_assert(std::size(kLists) == kHistoryListCount);

}  // namespace

// The modulo leaves 0..27 unchanged and maps any larger value back into the table, so it names
// some list's row.
const HistoryListInfo& HistoryInfo(HistoryList list) { return kLists[static_cast<std::size_t>(list) % kHistoryListCount]; }

// A reference into the configuration itself, so RememberValue on it changes config directly.
std::vector<std::string>& History(ConfigFile& config, HistoryList list) {
  return config.historyLists[static_cast<std::size_t>(list) % kHistoryListCount];
}

const std::vector<std::string>& History(const ConfigFile& config, HistoryList list) {
  return config.historyLists[static_cast<std::size_t>(list) % kHistoryListCount];
}

void RememberValue(std::vector<std::string>& list, std::string_view value) {
  const std::string_view text = Trim(value);
  if (text.empty()) return;
  // Equality ignores letter case, so typing "abc" after "ABC" removes "ABC" and keeps the newest
  // spelling first.
  std::erase_if(list, [&](const std::string& earlier) { return SameText(earlier, text); });
  list.insert(list.begin(), std::string(text));
  // Inserting first and then cutting keeps the 25 newest: a full list given a new value drops its
  // last, oldest entry.
  if (list.size() > kHistoryMax) list.resize(kHistoryMax);
}

}  // namespace mv
