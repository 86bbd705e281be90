/*
 * Turns an MSA dataset's studies into the rows of a study list, and carries the list page's
 * actions back into the dataset. Rebuild filters and sorts the dataset's studies into m_list,
 * whose positions map each row to a 1-based study position. Cell, EditRefusal, DeleteQuestion and
 * Delete read a row through PositionAt. Every change that can move or hide a study (deleting,
 * saving from the editor, applying options) ends with Rebuild, so rows and positions stay in step
 * with the dataset.
 */
#include "app/msa_dataset_window_logic.h"

#include "core/date_time.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"

namespace mv {

const std::array<const char*, MsaDatasetWindowLogic::kColumnCount> MsaDatasetWindowLogic::kColumns = {
    " #", " Дата", " Название обследования", " Данные", " Результат обследования"};

MsaDatasetWindowLogic::MsaDatasetWindowLogic(TDatasetMSA& dataset) : m_ds(dataset) { Rebuild(); }

void MsaDatasetWindowLogic::Rebuild() {
  // The prepared list's positions are the dataset's 1-based study numbers, taken from the
  // dataset's own filter and sort settings.
  m_list = PrepareStudyList(m_ds.StudyPointers(), m_ds.filterSettings, m_ds.sortSettings);
  if (!m_list.logLine.empty()) platform::Current<platform::ILog>().LogLine(m_list.logLine, m_ds.slot);
}

int MsaDatasetWindowLogic::PositionAt(int row) const {
  // A row outside 0..RowCount()-1, including -1, gives position 0, which callers treat as "no
  // study".
  return row >= 0 && row < RowCount() ? m_list.positions[static_cast<std::size_t>(row)] : 0;
}

std::string MsaDatasetWindowLogic::Cell(int row, int column) const {
  const int pos = PositionAt(row);
  // The position is checked against the current count too, because the list may predate a change
  // to the dataset.
  if (pos == 0 || pos > m_ds.StudyCount()) return {};
  const TMSAInspection& s = m_ds.Study(pos);
  switch (column) {
    case 0: return std::to_string(row + 1);
    case 1: return DateText(s.date);
    case 2: return s.name;
    case 3: return CutToChars(s.dataSummary, 20);
    case 4: {
      // The cache keeps the result's first 80 characters; a result longer than the column's 86
      // keeps 85 and shows that it goes on.
      constexpr std::size_t kCachedChars = 80, kColumnChars = 86;
      // Below 80 characters the cached text is the whole result; at 80 or more it may be cut, so
      // the full text is fetched. A 100-character result shows its first 85 characters plus "…",
      // which is 86 in all.
      if (CharCount(s.resultText) < kCachedChars) return s.resultText;
      const std::string full = s.ResultText(true);
      return CharCount(full) <= kColumnChars ? full : CutToChars(full, kColumnChars - 1) + "…";
    }
    default: return {};
  }
}

const std::array<int, 5> MsaDatasetWindowLogic::kCreatableKinds = {1, 4, 5, 2, 6};

std::string MsaDatasetWindowLogic::CreateRefusal() const {
  // Returns "" while the count is below kMaxStudies; at or above it, the refusal text.
  return m_ds.StudyCount() >= TDatasetMSA::kMaxStudies ? "Количество обследований достигло предела (1000)" : "";
}

std::string MsaDatasetWindowLogic::EditRefusal(int row) const {
  const int pos = PositionAt(row);
  if (pos == 0 || pos > m_ds.StudyCount()) return {};
  const int kind = static_cast<int>(m_ds.Study(pos).kind);
  // The row's study is editable only if its kind is one of the five in kCreatableKinds.
  for (int k : kCreatableKinds) {
    if (k == kind) return {};
  }
  return "Данный тип обследования не поддерживается текущей версией приложения";
}

int MsaDatasetWindowLogic::RowOfPosition(int pos) const {
  // This is a linear scan over the rows; a position the filter dropped is not found.
  for (int row = 0; row < RowCount(); ++row) {
    if (m_list.positions[static_cast<std::size_t>(row)] == pos) return row;
  }
  return -1;
}

MsaDatasetWindowLogic::SavedStudy MsaDatasetWindowLogic::StudySaved(int pos, bool edited) {
  SavedStudy out;
  // For a position outside 1..StudyCount() the list is not rebuilt and row stays -1.
  if (pos < 1 || pos > m_ds.StudyCount()) return out;
  const TMSAInspection& s = m_ds.Study(pos);
  if (edited) {
    platform::Current<platform::ILog>().LogLine(
        "Change MSA insp.#" + std::to_string(pos) + " [" + s.Describe(true) + "]", m_ds.slot);
  }
  // The rebuild comes before the lookup, so a new or changed study is found at its place under the
  // current sort.
  Rebuild();
  out.row = RowOfPosition(pos);
  // Here -1 means the filter hides the saved study, so the caller gets a message instead of a row
  // to select.
  if (out.row < 0) {
    out.hiddenMessage = "Измененное обследование " + Quoted(s.name) + " отфильтровано и не будет показано в списке." +
                        "\r\n\r\nЧтобы увидеть это обследование, отключите или измените фильтр";
  }
  return out;
}

std::string MsaDatasetWindowLogic::DeleteQuestion(int row) const {
  const int pos = PositionAt(row);
  // Outside the rows, no question is produced and the caller gets "".
  if (pos == 0) return {};
  return "Вы действительно желаете удалить обследование " + Quoted(m_ds.Study(pos).name) + "?";
}

void MsaDatasetWindowLogic::Delete(int row) {
  const int pos = PositionAt(row);
  if (pos == 0) return;
  m_ds.DeleteStudy(pos);
  // Positions were taken before the deletion, so the list is rebuilt from the dataset's current
  // studies.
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
  // The purpose is trimmed and cut before the comparison, so surrounding spaces alone never count
  // as a change.
  const std::string purpose = CutToChars(std::string(Trim(o.purpose)), TDatasetMSA::kPurposeMax);
  StudyFilter filter = o.filter;
  // Active counts are recounted before encoding, so the comparison and the stored filter both see
  // counts that match their entries.
  filter.RecountActive();
  // Filter and sort are compared through their encoded forms rather than field by field.
  const bool changed = purpose != m_ds.purpose || o.detailsPanel != m_ds.options[TDatasetMSA::kOptDetailsPanel] ||
                       o.operatorNumbering != m_ds.options[TDatasetMSA::kOptOperatorNumbering] ||
                       o.extraCharacteristics != m_ds.options[TDatasetMSA::kOptExtraCharacteristics] ||
                       EncodeStudyFilter(filter) != EncodeStudyFilter(m_ds.filterSettings) ||
                       EncodeStudySort(o.sort) != EncodeStudySort(m_ds.sortSettings);
  if (!changed) return false;
  m_ds.purpose = purpose;
  m_ds.options[TDatasetMSA::kOptDetailsPanel] = o.detailsPanel;
  m_ds.options[TDatasetMSA::kOptOperatorNumbering] = o.operatorNumbering;
  m_ds.options[TDatasetMSA::kOptExtraCharacteristics] = o.extraCharacteristics;
  m_ds.filterSettings = filter;
  // The filter's change time is stamped only when some option really changed, after the filter is
  // copied in.
  m_ds.filterSettings.changedAt = Now();
  m_ds.sortSettings = o.sort;
  // This marks the dataset modified. When nothing changed, the earlier return leaves the dataset
  // untouched and the list is not rebuilt.
  m_ds.Touch();
  Rebuild();
  return true;
}

}  // namespace mv
