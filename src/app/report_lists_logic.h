#pragma once
// The logic of the lists dialog: the report kinds and, for quantitative data, the attestation
// kinds of one dataset, showing the records of one data kind. The dialog works on copies of both
// lists; OK writes them back into the dataset when they changed (marking it modified and logging
// the change), Cancel leaves the dataset as it was.

#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "reports/attest_kinds.h"
#include "reports/report_kinds.h"

namespace mv {

class TDatasetSPC;

// The log line of a dataset just loaded whose report or attestation kinds hold records this
// program cannot read (kept byte for byte, never offered): "Unreadable report records kept as
// read: report kinds 1, attestation kinds 0"; "" when every record reads.
std::string UnreadableKindsLogLine(const TDatasetSPC& dataset);

class ReportListsLogic {
 public:
  // A dataset without a report kind of `kind` (every file written before they were kept) gets
  // that kind's default in the copy, which counts as a change.
  ReportListsLogic(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot, TDateTime now);

  // "Шаблоны отчетов по количественным данным - " + the dataset's name.
  std::string Caption() const;
  // "Шаблоны внешнего вида и содержания отчета по SPC (2):" and "Виды аттестации процесса (0):".
  std::string ReportPageCaption() const;
  std::string AttestPageCaption() const;
  // The attestation page exists for quantitative data only.
  bool AttestPageShown() const { return m_kind == DataKind::Var; }

  // The positions in the lists of the rows shown: readable records of the data kind.
  std::vector<int> ReportRows() const;
  std::vector<int> AttestRows() const;
  const TReportKindList& Reports() const { return m_reports; }
  const TAttestKindList& Attests() const { return m_attests; }
  const TDatasetSPC& Dataset() const { return *m_dataset; }
  DataKind Kind() const { return m_kind; }

  // The texts of a row: " #", " Название шаблона отчета", " Парам." (the count chosen or "Все"),
  // " Рис.", " Заголовок"; and " #", " Название вида аттестации", " Условия".
  std::vector<std::string> ReportRowTexts(int position) const;
  std::vector<std::string> AttestRowTexts(int position) const;
  // What the page shows under the list for the kind at a position: its summary; for the
  // attestation page without any kind "Добавьте хотя бы один вид аттестации".
  std::string ReportDetails(int position) const;
  std::string AttestDetails(int position) const;

  // Before a kind is made: the limit's error window (not logged) and false at the limit.
  bool CanAddReportKind() const;
  bool CanAddAttestKind() const;
  // A new kind of the data kind as its editor starts, or a copy of the kind at a position
  // ("Копия " before its name) to be edited as a new one.
  TReportKind NewReportKind(TDateTime now) const;
  TReportKind CopyOfReportKind(int position, TDateTime now) const;
  TAttestKind NewAttestKind() const;
  TAttestKind CopyOfAttestKind(int position) const;

  // Appends an edited kind with a new identifier; the limit's error window (not logged) and 0
  // at the limit, else its position.
  int AddReportKind(TReportKind kind);
  int AddAttestKind(TAttestKind kind);
  // Replaces the kind at a position by its edited copy.
  void ReplaceReportKind(int position, TReportKind kind);
  void ReplaceAttestKind(int position, TAttestKind kind);
  // Deletes after the question; the only report kind of the data kind is refused with its message.
  bool DeleteReportKind(int position);
  bool DeleteAttestKind(int position);

  bool Changed() const { return m_reports.changed || m_attests.changed; }
  // OK: when a list changed, writes both into the dataset, marks it modified and logs
  // "Change SPC Reports options: Rep=N patterns; Att=M kinds". True when it wrote.
  bool Accept();

 private:
  TDatasetSPC* m_dataset;
  DataKind m_kind;
  std::string m_datasetName;
  int m_logSlot;
  TReportKindList m_reports;
  TAttestKindList m_attests;
};

}  // namespace mv
