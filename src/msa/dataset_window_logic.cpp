/*
 * Presents an open MSA dataset's study list as rows and cells, and applies the options dialog's
 * changes, without any widgets. The prepared list maps each displayed row to a 1-based study
 * position. Rebuild recomputes that list from the dataset's filter and sort, and it must follow
 * any change to the studies or to those settings, as Delete and Apply do.
 */
#include "msa/dataset_window_logic.h"

#include "core/date_time.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"

namespace mv {

const std::array<const char*, MsaDatasetWindowLogic::kColumnCount> MsaDatasetWindowLogic::kColumns = {
    " #", " Дата", " Название обследования", " Данные", " Результат обследования"};

MsaDatasetWindowLogic::MsaDatasetWindowLogic(TDatasetMSA& dataset) : m_ds(dataset) { Rebuild(); }

void MsaDatasetWindowLogic::Rebuild() {
  m_list = PrepareStudyList(m_ds.StudyPointers(), m_ds.filterSettings, m_ds.sortSettings);
  // A log line is written only when the preparation produced one.
  if (!m_list.logLine.empty()) platform::Current<platform::ILog>().LogLine(m_list.logLine, m_ds.slot);
}

int MsaDatasetWindowLogic::PositionAt(int row) const {
  // Rows outside the list give 0, which every caller here treats as no study.
  return row >= 0 && row < RowCount() ? m_list.positions[static_cast<std::size_t>(row)] : 0;
}

std::string MsaDatasetWindowLogic::Cell(int row, int column) const {
  const int pos = PositionAt(row);
  // A position beyond the current study count gives an empty cell instead of reading a study that
  // is gone.
  if (pos == 0 || pos > m_ds.StudyCount()) return {};
  const TMSAInspection& s = m_ds.Study(pos);
  switch (column) {
    // The number column shows the displayed rank, not the study's position in the dataset.
    case 0: return std::to_string(row + 1);
    case 1: return DateText(s.date);
    case 2: return s.name;
    case 3: return CutToChars(s.dataSummary, 20);
    case 4: return CutToChars(s.resultText, 86);
    default: return {};
  }
}

std::string MsaDatasetWindowLogic::DeleteQuestion(int row) const {
  const int pos = PositionAt(row);
  if (pos == 0) return {};
  return "Вы действительно желаете удалить обследование " + Quoted(m_ds.Study(pos).name) + " ?";
}

void MsaDatasetWindowLogic::Delete(int row) {
  const int pos = PositionAt(row);
  if (pos == 0) return;
  m_ds.DeleteStudy(pos);
  // Deleting shifts later positions, so the list is rebuilt before any further row lookup.
  Rebuild();
}

MsaDatasetWindowLogic::Options MsaDatasetWindowLogic::CurrentOptions() const {
  Options o;
  o.purpose = m_ds.purpose;
  o.detailsPanel = m_ds.options[TDatasetMSA::kOptDetailsPanel];
  o.operatorNumbering = m_ds.options[TDatasetMSA::kOptOperatorNumbering];
  o.extraCharacteristics = m_ds.options[TDatasetMSA::kOptExtraCharacteristics];
  o.filter = m_ds.filterSettings;
  o.sort = m_ds.sortSettings;
  return o;
}

bool MsaDatasetWindowLogic::Apply(const Options& o) {
  const std::string purpose = CutToChars(std::string(Trim(o.purpose)), TDatasetMSA::kPurposeMax);
  StudyFilter filter = o.filter;
  // The active count is recounted before the encoded forms are compared, so the comparison sees
  // the filter as it will be stored.
  filter.RecountActive();
  const bool changed = purpose != m_ds.purpose || o.detailsPanel != m_ds.options[TDatasetMSA::kOptDetailsPanel] ||
                       o.operatorNumbering != m_ds.options[TDatasetMSA::kOptOperatorNumbering] ||
                       o.extraCharacteristics != m_ds.options[TDatasetMSA::kOptExtraCharacteristics] ||
                       EncodeStudyFilter(filter) != EncodeStudyFilter(m_ds.filterSettings) ||
                       EncodeStudySort(o.sort) != EncodeStudySort(m_ds.sortSettings);
  // When every field matches, nothing is stored and the dataset is not marked modified.
  if (!changed) return false;
  m_ds.purpose = purpose;
  m_ds.options[TDatasetMSA::kOptDetailsPanel] = o.detailsPanel;
  m_ds.options[TDatasetMSA::kOptOperatorNumbering] = o.operatorNumbering;
  m_ds.options[TDatasetMSA::kOptExtraCharacteristics] = o.extraCharacteristics;
  m_ds.filterSettings = filter;
  // The filter's change time is stamped only here, when something changed.
  m_ds.filterSettings.changedAt = Now();
  m_ds.sortSettings = o.sort;
  m_ds.Touch();
  Rebuild();
  return true;
}

}  // namespace mv
