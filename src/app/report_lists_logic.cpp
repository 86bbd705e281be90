/*
 * Reads a dataset's report and attestation kinds into two lists at construction, lets the dialog
 * browse and edit them by 1-based list position, and writes both back on Accept. The rows shown
 * are filtered to the readable records of the dialog's data kind. Positions still index the whole
 * list, so records of other kinds and unreadable ones keep their places. Replacing a kind sets its
 * list's changed flag directly. Accept writes only when either flag is set, and then clears both.
 */
#include "app/report_lists_logic.h"

#include "core/messages.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "spc/dataset_spc.h"

namespace mv {

std::string UnreadableKindsLogLine(const TDatasetSPC& dataset) {
  // The kinds are read afresh from the settings only to count unreadable records. Both counts at
  // zero give an empty line, which tells the caller there is nothing to log.
  const int reports = ReadReportKinds(dataset.settings).UnreadableCount();
  const int attests = ReadAttestKinds(dataset.settings).UnreadableCount();
  if (reports == 0 && attests == 0) return {};
  return "Unreadable report records kept as read: report kinds " + std::to_string(reports) + ", attestation kinds " +
         std::to_string(attests);
}

ReportListsLogic::ReportListsLogic(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot,
                                   TDateTime now)
    : m_dataset(&dataset),
      m_kind(kind),
      m_datasetName(datasetName),
      m_logSlot(logSlot),
      m_reports(ReadReportKinds(dataset.settings)),
      m_attests(ReadAttestKinds(dataset.settings)) {
  // A default kind may be added here to the copy, which marks it changed, so OK writes it even
  // without other edits.
  EnsureReportKind(m_reports, kind, now);
}

std::string ReportListsLogic::Caption() const {
  return "Шаблоны отчетов по " + std::string(KindStem(m_kind)) + "ным данным - " + m_datasetName;
}

std::string ReportListsLogic::ReportPageCaption() const {
  // The count is of the rows shown, not of the whole list.
  return "Шаблоны внешнего вида и содержания отчета по SPC (" + std::to_string(ReportRows().size()) + "):";
}

std::string ReportListsLogic::AttestPageCaption() const {
  return "Виды аттестации процесса (" + std::to_string(AttestRows().size()) + "):";
}

std::vector<int> ReportListsLogic::ReportRows() const {
  std::vector<int> rows;
  // The loop runs over 1-based positions, so items is indexed by i-1. Only readable records of the
  // dialog's data kind are kept.
  for (int i = 1; i <= m_reports.Count(); ++i) {
    const TReportKind& k = m_reports.items[static_cast<std::size_t>(i - 1)];
    if (k.readable && k.dataKind == m_kind) rows.push_back(i);
  }
  return rows;
}

std::vector<int> ReportListsLogic::AttestRows() const {
  std::vector<int> rows;
  for (int i = 1; i <= m_attests.Count(); ++i) {
    const TAttestKind& k = m_attests.items[static_cast<std::size_t>(i - 1)];
    if (k.readable && k.dataKind == m_kind) rows.push_back(i);
  }
  return rows;
}

std::vector<std::string> ReportListsLogic::ReportRowTexts(int position) const {
  if (position < 1 || position > m_reports.Count()) return {};
  const TReportKind& k = m_reports.items[static_cast<std::size_t>(position - 1)];
  // The parameter column shows the "all" text, or else the number of chosen ids, so a kind with 3
  // ids shows "3".
  return {std::to_string(k.id), k.name, k.params.All() ? std::string("Все") : std::to_string(k.params.ids.size()),
          std::to_string(k.pictures.size()), k.header};
}

std::vector<std::string> ReportListsLogic::AttestRowTexts(int position) const {
  if (position < 1 || position > m_attests.Count()) return {};
  const TAttestKind& k = m_attests.items[static_cast<std::size_t>(position - 1)];
  return {std::to_string(k.id), k.name, AttestKindSummary(k)};
}

std::string ReportListsLogic::ReportDetails(int position) const {
  if (position < 1 || position > m_reports.Count()) return {};
  return ReportKindSummary(m_reports.items[static_cast<std::size_t>(position - 1)]);
}

std::string ReportListsLogic::AttestDetails(int position) const {
  // Shown rows are checked first, so the hint appears whenever this data kind has no attestation
  // kind, whatever the position.
  if (AttestRows().empty()) return "Добавьте хотя бы один вид аттестации";
  if (position < 1 || position > m_attests.Count()) return {};
  return AttestKindSummary(m_attests.items[static_cast<std::size_t>(position - 1)], true);
}

bool ReportListsLogic::CanAddReportKind() const {
  // The limit counts the whole list, including other data kinds and unreadable records.
  if (static_cast<std::size_t>(m_reports.Count()) < TReportKindList::kMaxCount) return true;
  ShowError(kReportKindLimitText, 0, kNoLogTag);
  return false;
}

bool ReportListsLogic::CanAddAttestKind() const {
  if (static_cast<std::size_t>(m_attests.Count()) < TAttestKindList::kMaxCount) return true;
  ShowError(kAttestKindLimitText, 0, kNoLogTag);
  return false;
}

TReportKind ReportListsLogic::NewReportKind(TDateTime now) const { return TReportKind::New(m_kind, now); }

TReportKind ReportListsLogic::CopyOfReportKind(int position, TDateTime now) const {
  // A bad position yields a fresh kind instead of a copy.
  if (position < 1 || position > m_reports.Count()) return NewReportKind(now);
  TReportKind copy = m_reports.items[static_cast<std::size_t>(position - 1)];
  // The prefix is added before the cut, so a long name loses its tail. Id 0 marks the copy as new.
  copy.name = CutToChars("Копия " + copy.name, TReportKind::kTextMax);
  copy.id = 0;
  return copy;
}

TAttestKind ReportListsLogic::NewAttestKind() const {
  TAttestKind k;
  k.dataKind = m_kind;
  return k;
}

TAttestKind ReportListsLogic::CopyOfAttestKind(int position) const {
  if (position < 1 || position > m_attests.Count()) return NewAttestKind();
  TAttestKind copy = m_attests.items[static_cast<std::size_t>(position - 1)];
  copy.name = CutToChars("Копия " + copy.name, TAttestKind::kTextMax);
  copy.id = 0;
  return copy;
}

int ReportListsLogic::AddReportKind(TReportKind kind) {
  const int at = m_reports.Add(std::move(kind));
  // Add returns 0 when the list is full, and the error is shown here.
  if (at == 0) ShowError(kReportKindLimitText, 0, kNoLogTag);
  return at;
}

int ReportListsLogic::AddAttestKind(TAttestKind kind) {
  const int at = m_attests.Add(std::move(kind));
  if (at == 0) ShowError(kAttestKindLimitText, 0, kNoLogTag);
  return at;
}

void ReportListsLogic::ReplaceReportKind(int position, TReportKind kind) {
  if (position < 1 || position > m_reports.Count()) return;
  m_reports.items[static_cast<std::size_t>(position - 1)] = std::move(kind);
  // A replacement always counts as a change, even when the edited copy equals the old kind.
  m_reports.changed = true;
}

void ReportListsLogic::ReplaceAttestKind(int position, TAttestKind kind) {
  if (position < 1 || position > m_attests.Count()) return;
  m_attests.items[static_cast<std::size_t>(position - 1)] = std::move(kind);
  m_attests.changed = true;
}

bool ReportListsLogic::DeleteReportKind(int position) {
  if (position < 1 || position > m_reports.Count()) return false;
  // The lists refuse to delete the last report kind of a data kind, and the user is told why.
  if (!m_reports.CanDelete(position)) {
    ShowError(kOnlyReportKindText, 0, kNoLogTag);
    return false;
  }
  const std::string& name = m_reports.items[static_cast<std::size_t>(position - 1)].name;
  // The name is taken before the deletion and is used only in the question.
  if (!Ask("Вы действительно желаете удалить шаблон отчета \"" + name + "\"?")) return false;
  m_reports.Delete(position);
  return true;
}

bool ReportListsLogic::DeleteAttestKind(int position) {
  if (position < 1 || position > m_attests.Count()) return false;
  const std::string& name = m_attests.items[static_cast<std::size_t>(position - 1)].name;
  if (!Ask("Вы действительно желаете удалить вид аттестации \"" + name + "\"?")) return false;
  m_attests.Delete(position);
  return true;
}

bool ReportListsLogic::Accept() {
  // With no change there is no write, no Touch and no log line, and the result is false.
  if (!Changed()) return false;
  WriteReportKinds(m_dataset->settings, m_reports);
  WriteAttestKinds(m_dataset->settings, m_attests);
  m_dataset->Touch();
  // The log line counts whole lists, and it goes to the caller's log slot.
  platform::Current<platform::ILog>().LogLine(ReportListsLogLine(m_reports.Count(), m_attests.Count()), m_logSlot);
  // Both flags are cleared, so a second Accept writes nothing.
  m_reports.changed = m_attests.changed = false;
  return true;
}

}  // namespace mv
