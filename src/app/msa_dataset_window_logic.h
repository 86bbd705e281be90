#pragma once
// What the page of an open MSA dataset shows and does, without the widgets: the study list as
// filtered and sorted, its caption and cells, deleting a study, and the dataset options
// (purpose, option bytes, filter and sort) as the options dialog edits them.

#include <array>
#include <string>

#include "msa/dataset_msa.h"

namespace mv {

class MsaDatasetWindowLogic {
 public:
  static constexpr int kColumnCount = 5;
  static const std::array<const char*, kColumnCount> kColumns;  // " #", " Дата", ...

  explicit MsaDatasetWindowLogic(TDatasetMSA& dataset);
  TDatasetMSA& Dataset() { return m_ds; }
  const TDatasetMSA& Dataset() const { return m_ds; }

  // Filters and sorts again; the long-preparation line goes to the log.
  void Rebuild();
  int RowCount() const { return static_cast<int>(m_list.positions.size()); }
  // The study's 1-based position in the dataset, 0 outside the rows.
  int PositionAt(int row) const;
  std::string Cell(int row, int column) const;
  std::string Caption() const { return StudyListCaption(m_list); }
  bool CaptionAlarm() const { return CaptionAlarming(m_list); }
  const PreparedList& List() const { return m_list; }

  // The kinds "Создать" offers, in the chooser's order: GRR, bias, linearity, calibre and the
  // hypothesis test.
  static const std::array<int, 5> kCreatableKinds;
  // The error that refuses "Создать" ("" while a study can be added).
  std::string CreateRefusal() const;
  // The information that refuses "Изменить" for the row's study ("" when the editor opens it).
  std::string EditRefusal(int row) const;
  // The row that shows the study at dataset position `pos`, -1 when none does.
  int RowOfPosition(int pos) const;
  // After the editor saved study `pos`: an edit is logged ("Change MSA insp.#"), the list is
  // rebuilt, and the row to select is given; a study the filter hides gives no row and the
  // information that says so.
  struct SavedStudy {
    int row = -1;
    std::string hiddenMessage;
  };
  SavedStudy StudySaved(int pos, bool edited);

  // "Вы действительно желаете удалить обследование "name" ?" ("" outside the rows).
  std::string DeleteQuestion(int row) const;
  // Deletes the study of the row (logged, counted) and rebuilds the list.
  void Delete(int row);

  // The options as the dialog edits them; Apply stores what changed and marks the dataset
  // modified when anything did (the filtering itself does not).
  struct Options {
    std::string purpose;
    std::uint8_t detailsPanel = 0;
    std::uint8_t operatorNumbering = 2;
    std::uint8_t extraCharacteristics = 1;
    StudyFilter filter;
    StudySort sort;
  };
  Options CurrentOptions() const;
  bool Apply(const Options& options);

 private:
  TDatasetMSA& m_ds;
  PreparedList m_list;
};

}  // namespace mv
