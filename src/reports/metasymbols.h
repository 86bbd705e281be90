#pragma once
// Metasymbols: names between percent signs in the titles of printed charts and histograms
// ("%название_параметра%"), replaced by the dataset's data when the title is drawn or printed.
// Two fixed sets, SPC and MSA, built once; only their values change between substitutions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

class TDatasetSPC;

struct TMetasymbol {
  std::int16_t code = 0;
  std::string name;  // lower case; empty for the percent sign itself
  std::string description;
  std::string value;
};

namespace metasymbol {
inline constexpr std::int16_t kFullFileName = 1;
inline constexpr std::int16_t kProcess = 2;
inline constexpr std::int16_t kComment = 3;
inline constexpr std::int16_t kParameterName = 4;
inline constexpr std::int16_t kBlockNumber = 5;
inline constexpr std::int16_t kBlockName = 6;
inline constexpr std::int16_t kStudy = 11;
inline constexpr std::int16_t kPercent = 20;
}  // namespace metasymbol

class CMetasymbolSet {
 public:
  static constexpr std::size_t kMaxCount = 100;

  void Clear() { m_items.clear(); }
  // False, and nothing added, at 100 entries.
  bool Add(std::int16_t code, std::string_view name, std::string_view description);
  void ClearValues();
  // The value of the first entry with `code`; false when there is none.
  bool SetValue(std::int16_t code, std::string_view value);
  // The 1-based position of the first entry whose name equals `name` lower-cased (Latin and
  // Cyrillic, independent of the locale).
  std::optional<int> FindByName(std::string_view name) const;

  int Count() const { return static_cast<int>(m_items.size()); }
  const TMetasymbol& Item(int position) const { return m_items[static_cast<std::size_t>(position - 1)]; }

 private:
  std::vector<TMetasymbol> m_items;
};

// Replaces every "%name%" of `text` by the entry's value, left to right, values not scanned
// again. An opening "%" without a closing one ("Ошибка в метасимволе - имеется открывающий и
// отсутствует закрывающий символ %") or an unknown name ("Неизвестный метасимвол - %name%") shows
// an error that is not logged and fails, leaving in `text` what was formed before the fault.
// With `error` given the message is put there instead of shown (a caller that shows one failure
// of many, or shows it later than it substitutes).
bool Substitute(CMetasymbolSet& set, std::string& text, std::string* error = nullptr);

// The sets, built on first use and kept for the run.
CMetasymbolSet& SpcMetasymbolSet();
CMetasymbolSet& MsaMetasymbolSet();

// Fills the SPC set from the dataset (the file name with its folder, the process, the comment),
// the parameter at `parameter` (none for 0), the block position (0: no single block) and, for
// the block name, `blockText` when it is not empty or else the block's name; then substitutes.
bool SubstituteSpcText(const TDatasetSPC& dataset, std::string& text, int parameter, std::string_view blockText,
                       int block, std::string* error = nullptr);
// The header and the caption of a print, header first; when the header fails the caption is not
// tried. False (the error shown) means the print does not start.
bool SubstituteSpcPrintTexts(const TDatasetSPC& dataset, std::string& header, std::string& caption, int parameter,
                             std::string_view blockText, int block);
// The MSA set: the data file's name and the study's name.
bool SubstituteMsaText(std::string_view fileName, std::string& text, std::string_view studyName);

// What a histogram's title calls its blocks: "Нет данных", the one block's name, or
// "3 блока (A - C)" from the first and the last block named.
std::string HistogramBlockDescription(std::span<const std::string> blockNames);
std::string HistogramBlockDescription(const TDatasetSPC& dataset, std::span<const int> blocks);

// The selection dialog's row texts: " %name%" and " " + description; what choosing gives: "%name%".
std::string MetasymbolChoice(const TMetasymbol& entry);
inline constexpr std::string_view kNoMetasymbolsText = "Метасимволы не определены";

}  // namespace mv
