/*
 * Replaces placeholders written as %name% in report texts with values taken from a dataset or a
 * study. A CMetasymbolSet is a bounded list of entries, each with a code, a lowercase name, a
 * description and a value. Two process-wide sets, one for SPC datasets and one for MSA studies,
 * are built once on first use. SubstituteSpcText and SubstituteMsaText clear the shared set's
 * values, fill them, then run Substitute, so the values of one call stay in the set until the next
 * call. The entry with the empty name makes "%%" produce a single percent sign.
 */
#include "reports/metasymbols.h"

#include "core/messages.h"
#include "core/text.h"
#include "spc/dataset_spc.h"

namespace mv {

// Returns false and adds nothing once kMaxCount entries exist. Duplicate codes are not rejected,
// and SetValue fills only the first entry with a given code.
bool CMetasymbolSet::Add(std::int16_t code, std::string_view name, std::string_view description) {
  if (m_items.size() >= kMaxCount) return false;
  m_items.push_back({code, std::string(name), std::string(description), {}});
  return true;
}

void CMetasymbolSet::ClearValues() {
  for (TMetasymbol& m : m_items) m.value.clear();
}

// Returns false when no entry has the code.
bool CMetasymbolSet::SetValue(std::int16_t code, std::string_view value) {
  for (TMetasymbol& m : m_items) {
    if (m.code != code) continue;
    m.value = std::string(value);
    return true;
  }
  return false;
}

// Only the query is lowercased; stored names are compared as they are, so they must be lowercase
// to match. The result is a 1-based position, the form Substitute passes to Item. An empty name
// finds the percent entry.
std::optional<int> CMetasymbolSet::FindByName(std::string_view name) const {
  const std::string lower = LowerCase(name);
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].name == lower) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

namespace {

// With an error pointer the message goes back to the caller, and no window is shown.
void Fail(std::string_view message, std::string* error) {
  if (error != nullptr) {
    *error = std::string(message);
  } else {
    ShowError(message);
  }
}

}  // namespace

// Scans left to right, taking each pair of '%' as the bounds of a name. With process "P", "A
// %процесс% B" becomes "A P B", and "100%%" becomes "100%". On failure, text keeps only what was
// built before the faulty '%'.
bool Substitute(CMetasymbolSet& set, std::string& text, std::string* error) {
  std::string result;
  std::string_view rest = text;
  for (;;) {
    const std::size_t open = rest.find('%');
    if (open == std::string_view::npos) {
      result += rest;
      text = std::move(result);
      return true;
    }
    result += rest.substr(0, open);
    rest.remove_prefix(open + 1);
    const std::size_t close = rest.find('%');
    if (close == std::string_view::npos) {
      text = std::move(result);
      Fail("Ошибка в метасимволе - имеется открывающий и отсутствует закрывающий символ %", error);
      return false;
    }
    const std::string name(rest.substr(0, close));
    rest.remove_prefix(close + 1);
    const std::optional<int> at = set.FindByName(name);
    if (!at) {
      text = std::move(result);
      Fail("Неизвестный метасимвол - %" + name + "%", error);
      return false;
    }
    // Inserted values are not scanned again, so a '%' inside a value stays literal.
    result += set.Item(*at).value;
  }
}

CMetasymbolSet& SpcMetasymbolSet() {
  static CMetasymbolSet set = [] {
    CMetasymbolSet s;
    s.Add(metasymbol::kFullFileName, "полное_имя_файла", "Полное имя текущего файла (с каталогом)");
    s.Add(metasymbol::kProcess, "процесс", "Название процесса");
    s.Add(metasymbol::kComment, "комментарий", "Комментарий к файлу");
    s.Add(metasymbol::kParameterName, "название_параметра", "Название параметра");
    s.Add(metasymbol::kBlockNumber, "номер_блока", "Порядковый номер блока выборок");
    s.Add(metasymbol::kBlockName, "название_блока", "Название блока выборок");
    s.Add(metasymbol::kPercent, "", "Одиночный символ %");
    return s;
  }();
  return set;
}

CMetasymbolSet& MsaMetasymbolSet() {
  static CMetasymbolSet set = [] {
    CMetasymbolSet s;
    s.Add(metasymbol::kFullFileName, "полное_имя_файла", "Полное имя текущего файла (с каталогом)");
    s.Add(metasymbol::kStudy, "обследование", "Название обследования");
    s.Add(metasymbol::kPercent, "", "Одиночный символ %");
    return s;
  }();
  return set;
}

bool SubstituteSpcText(const TDatasetSPC& ds, std::string& text, int parameter, std::string_view blockText,
                       int block, std::string* error) {
  CMetasymbolSet& set = SpcMetasymbolSet();
  // Clearing first keeps a parameter or block name from the previous call out of this one when
  // this call leaves it unset.
  set.ClearValues();
  set.SetValue(metasymbol::kFullFileName, ds.fileName);
  set.SetValue(metasymbol::kProcess, ds.processName);
  set.SetValue(metasymbol::kComment, ds.comment);
  // Parameter 0, or a position the dataset does not resolve, leaves the parameter name empty.
  if (parameter != 0) {
    if (const TSPCParameter* p = ds.Parameter(parameter)) set.SetValue(metasymbol::kParameterName, p->name);
  }
  // The number is set even for block 0, which gives "0".
  set.SetValue(metasymbol::kBlockNumber, std::to_string(block));
  if (block != 0) {
    // A given blockText wins over the block's own name. Block 0 leaves the name empty either way.
    if (!blockText.empty()) {
      set.SetValue(metasymbol::kBlockName, blockText);
    } else if (const TSPCBlock* b = ds.Block(block)) {
      set.SetValue(metasymbol::kBlockName, b->name);
    }
  }
  set.SetValue(metasymbol::kPercent, "%");
  return Substitute(set, text, error);
}

bool SubstituteSpcPrintTexts(const TDatasetSPC& dataset, std::string& header, std::string& caption, int parameter,
                             std::string_view blockText, int block) {
  // The && stops at the first failure, so caption is not touched when header fails.
  return SubstituteSpcText(dataset, header, parameter, blockText, block) &&
         SubstituteSpcText(dataset, caption, parameter, blockText, block);
}

bool SubstituteMsaText(std::string_view fileName, std::string& text, std::string_view studyName) {
  CMetasymbolSet& set = MsaMetasymbolSet();
  set.ClearValues();
  set.SetValue(metasymbol::kFullFileName, fileName);
  set.SetValue(metasymbol::kPercent, "%");
  set.SetValue(metasymbol::kStudy, studyName);
  return Substitute(set, text);
}

// Several names give the count with its Russian plural ending, then the first and last names in
// brackets.
std::string HistogramBlockDescription(std::span<const std::string> names) {
  if (names.empty()) return "Нет данных";
  if (names.size() == 1) return names.front();
  return PluralRu(static_cast<std::int64_t>(names.size()), " блок", "", "а", "ов") + " (" + names.front() + " - " +
         names.back() + ")";
}

// Positions the dataset does not resolve are skipped, so the text is "Нет данных" when none
// resolve.
std::string HistogramBlockDescription(const TDatasetSPC& ds, std::span<const int> blocks) {
  std::vector<std::string> names;
  for (const int b : blocks) {
    if (const TSPCBlock* block = ds.Block(b)) names.push_back(block->name);
  }
  return HistogramBlockDescription(names);
}

// For the percent entry, whose name is empty, this gives "%%".
std::string MetasymbolChoice(const TMetasymbol& entry) { return "%" + entry.name + "%"; }

}  // namespace mv
