#pragma once
// The lists dialog: the report kinds and, for quantitative data, the attestation kinds of a
// dataset, on two pages, for one data kind. It holds a ReportListsLogic, which edits copies of
// both lists: OK writes them into the dataset (marked modified, the change logged), Cancel
// leaves the dataset as it was. Insert adds, a double click edits, Delete deletes (after the
// question), Enter is OK and Escape Cancel.

#include <QDialog>

#include <string_view>

#include "app/report_lists_logic.h"

class QLabel;
class QTabWidget;
class QTreeWidget;

namespace mv::ui {

class ReportListsDialog : public QDialog {
  Q_OBJECT

 public:
  ReportListsDialog(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot,
                    QWidget* parent = nullptr);
  ~ReportListsDialog() override;

  ReportListsLogic& Logic() { return m_logic; }
  // Shows the dialog; true when it was closed with OK and the dataset changed.
  static bool Edit(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot, QWidget* parent);
  // The lists in choosing mode: opens on the report kinds (or, with `attestation`, on the
  // attestation kinds) with the kind `id` selected; OK keeps what was edited and puts the
  // selected kind's identifier in `id`. False on Cancel or with nothing selected.
  static bool Choose(TDatasetSPC& dataset, DataKind kind, std::string_view datasetName, int logSlot, bool attestation,
                     std::uint16_t& id, QWidget* parent);

  // The commands of the page shown.
  void Add();
  void EditCurrent();
  void Copy();
  void Delete();

 private:
  bool AttestPage() const;
  void Fill();
  void ShowDetails();
  QTreeWidget* List() const;
  int CurrentPosition() const;
  void Select(QTreeWidget* list, int position);
  bool EditReport(int position, TReportKind kind);
  bool EditAttest(int position, TAttestKind kind);
  void done(int result) override;

  ReportListsLogic m_logic;
  QTabWidget* m_pages = nullptr;
  QTreeWidget* m_reports = nullptr;
  QTreeWidget* m_attests = nullptr;
  QLabel* m_reportCaption = nullptr;
  QLabel* m_attestCaption = nullptr;
  QLabel* m_reportDetails = nullptr;
  QLabel* m_attestDetails = nullptr;
};

}  // namespace mv::ui
