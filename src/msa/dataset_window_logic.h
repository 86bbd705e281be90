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

  // Filters and sorts again; the long-preparation line goes to the log.
  void Rebuild();
  int RowCount() const { return static_cast<int>(m_list.positions.size()); }
  // The study's 1-based position in the dataset, 0 outside the rows.
  int PositionAt(int row) const;
  std::string Cell(int row, int column) const;
  std::string Caption() const { return StudyListCaption(m_list); }
  bool CaptionAlarm() const { return CaptionAlarming(m_list); }
  const PreparedList& List() const { return m_list; }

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
