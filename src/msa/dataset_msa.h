#pragma once
// An MSA dataset: the three reference books, the studies (at most 1000), the dataset options,
// the study list's filter and sort blocks and the MSA report settings.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msa/msa_inspection.h"
#include "msa/study_list.h"
#include "msa/uni_list.h"
#include "spc/dataset_basic.h"

namespace mv {

class TDatasetMSA : public TDatasetBasic {
 public:
  static constexpr int kMaxStudies = 1000;
  static constexpr std::size_t kPurposeMax = 80;
  static constexpr std::size_t kOptionsSize = 100;
  static constexpr std::size_t kReportSettingsSize = 458;
  static constexpr std::size_t kWriterStampSize = 163;
  // Offsets of the options block (the three option bytes are its first three).
  static constexpr std::size_t kOptDetailsPanel = 0, kOptOperatorNumbering = 1, kOptExtraCharacteristics = 2;
  // Offsets within the report settings.
  static constexpr std::size_t kRepFonts = 162, kRepLanguage = 417;

  // A new dataset: three books each with its top-level group, default options and settings.
  TDatasetMSA();

  std::array<msa::TUniList, 3> lists;  // 1 persons, 2 gauges, 3 details (index 0..2)
  std::string purpose;
  std::array<std::uint8_t, kOptionsSize> options{};
  StudySort sortSettings;
  StudyFilter filterSettings;
  bool hasFilterBlock = true;
  std::int32_t reservedWord = 0;
  std::uint8_t reservedByte = 0;  // header offset 1044
  std::array<std::uint8_t, 66> headerTail{};
  std::vector<std::unique_ptr<TMSAInspection>> studies;
  std::uint16_t deletedStudies = 0;
  std::array<std::uint8_t, kReportSettingsSize> reportSettings{};
  std::array<std::uint8_t, kWriterStampSize> writerStamp{};

  msa::TUniList& List(int listNo) { return lists[static_cast<std::size_t>(listNo - 1)]; }
  const msa::TUniList& List(int listNo) const { return lists[static_cast<std::size_t>(listNo - 1)]; }

  int StudyCount() const { return static_cast<int>(studies.size()); }
  // 1-based.
  TMSAInspection& Study(int pos) { return *studies[static_cast<std::size_t>(pos - 1)]; }
  const TMSAInspection& Study(int pos) const { return *studies[static_cast<std::size_t>(pos - 1)]; }
  std::vector<TMSAInspection*> StudyPointers();

  // Appends a new study of the kind; false at 1000 studies or for a kind without a class.
  [[nodiscard]] bool CreateStudy(int studyKind);
  // Appends a study made elsewhere (a loaded or imported one); false at 1000 studies. Its
  // identifier is drawn again while another study of the dataset has it.
  [[nodiscard]] bool AddStudy(std::unique_ptr<TMSAInspection> study);
  // Logs, frees, closes the gap, counts the deletion and marks the dataset modified.
  void DeleteStudy(int pos);
  std::array<int, 6> CountByKind() const;
  int CountEmpty() const;
  void RefreshAllCaches();
  // The report language: 1 Russian, 2 English (any other stored value reads as Russian).
  int ReportLanguage() const;

  // A study field that lives in a reference book (21..25, 31..34, 41..47, 51..56).
  std::string BookFieldText(const TMSAInspection& study, int field) const;
  // The name of a referenced book item ("" when it does not resolve).
  std::string RefName(int listNo, const UniRef& ref) const;
  // Raises each book's identifier counter above every identifier the studies refer to, so that
  // an element deleted before the last save is never reused by a new one.
  void RaiseBookCounters() const;

  // The element (never a group) named `name` in book `listNo`, trimmed and compared ignoring
  // letter case: one in the top-level group first, else the first anywhere in the book; none for
  // an empty name or when there is no such element.
  UniRef FindElement(int listNo, std::string_view name) const;
  // FindElement, or a new element of that name (trimmed, at most 100 characters, as the book's
  // editors keep names) in the top-level group; none for an empty name. The study editor's
  // typed names and the batch creation's names go through here.
  UniRef FindOrAddElement(int listNo, const std::string& name);
  // The parameter of that name of the detail, added (with a new identifier, the unit, the
  // decimals and the tolerance) when there is none; 0 when the detail does not resolve or
  // holds 50 parameters already.
  std::int32_t FindOrAddParameter(const UniRef& detailRef, const std::string& name, const std::string& unit,
                                  int decimals, std::optional<double> lsl, std::optional<double> usl,
                                  std::optional<double> nominal);

  // "Pers=3/4, Gage=2/3, Det=1/2".
  std::string BooksSummary() const;
  std::string ContentsText() const override;
  // "#insp=5, #empty=1, UL-Pers=3/4, UL-Gage=2/3, UL-Det=1/2" and the base's details.
  std::string LogDetails() const override;
  // "2/5 insp, 1 insp.deleted".
  std::string ChangesText() const override;
};

}  // namespace mv
