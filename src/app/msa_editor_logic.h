#pragma once
// The study editor of an MSA dataset without the widgets: it opens a new or an existing study on
// a copy, holds the identification, the standard, the detail parameter and the TV approach of
// that copy, decides which pages the study's kind has, keeps the dirty flag (raised by the
// user's edits only, never by a recomputation), and confirms or abandons the copy with the
// dataset's log lines. The kind's data live behind MsaKindPages, which computes through
// msa::ComputeStudy and writes the kind record back on OK.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/msa_chart_kind.h"
#include "msa/msa_compute.h"

namespace mv {

namespace msa {
struct TDetailParameter;
}

// The editor's pages, in the order they are shown (the initial settings come first while they
// are not done).
enum class MsaEditorPage : std::uint8_t {
  Identification,
  InitialSettings,
  Calculation,
  Data,
  Parts,
  Operators,
  Conditions,
  Results,
  Charts,
};
// " Идентификация ", " Начальные установки ", ...
const char* MsaEditorPageTitle(MsaEditorPage page);

// The charts a study's kind draws on the chart page.
using MsaChartKind = msa::MsaChartKind;
// The tool button's caption ("Контрольная карта средних", ...).
const char* MsaChartTitle(MsaChartKind chart);
std::vector<MsaChartKind> MsaChartKindsOf(MsaKind kind);

// The four entries of the standard choice and their mapping, 1-based: entries 1..3 are the
// manual's editions 2..4 (the manual), entry 4 is GOST. An edition outside 2..4 reads as
// the 4th (entry 3), so a damaged or future edition never turns a study into the other standard.
inline constexpr int kMsaStandardEntries = 4;
const char* MsaStandardEntryText(int entry);
int MsaStandardEntry(MsaStandard standard, std::uint8_t edition);
// The (standard, edition) of an entry; entry 4 keeps the edition it is given.
void MsaApplyStandardEntry(int entry, MsaStandard& standard, std::uint8_t& edition);

// The GRR methods offered (the available rows of the method table): 1 and 2, never ANOVA.
std::vector<int> MsaOfferedGrrMethods();

// The recently typed lists the editor feeds; any may be null (nothing is remembered then).
struct MsaEditorHistory {
  std::vector<std::string>* names = nullptr;       // study names and notes
  std::vector<std::string>* conditions = nullptr;  // the two condition texts
  std::vector<std::string>* partNotes = nullptr;   // notes of GRR parts
};

class ConfigFile;
// The configuration's lists for the editor, kept between runs.
MsaEditorHistory MsaEditorHistoryOf(ConfigFile& config);

// The parameter list of the identification page.
struct MsaParameterList {
  std::vector<std::string> items;
  std::vector<std::int32_t> ids;  // per item; 0 for a placeholder
  int selected = 0;
  bool choosable = false;  // false while a placeholder is all there is
  std::string hint;
};

// The kind's pages as logic: what every kind's data pages, results page and chart page share.
// One implementation serves every kind through the computations of src/msa; a kind with needs of
// its own overrides the steps it must.
class MsaKindPages {
 public:
  virtual ~MsaKindPages() = default;
  // Takes the editor's copy of the study (which outlives the pages).
  virtual void Initialise(TMSAInspection& copy);
  // The check that must pass before OK saves (the study's Readiness); "" when it passes.
  virtual std::string Validate() const;
  // Computes the copy as the results and chart pages show it; null for a kind without a
  // computation. The results stay with the pages until the next computation.
  virtual const msa::MsaStudyResults* Compute(const TDatasetMSA& dataset);
  const msa::MsaStudyResults* Results() const { return m_results.get(); }
  virtual std::vector<msa::MsaResultRow> ResultRows() const;
  virtual std::vector<MsaChartKind> ChartKinds() const;
  // Writes the kind record of the copy into the dataset's study (a GRR study is first computed
  // with the strict set).
  virtual void WriteBack(TMSAInspection& target, const TDatasetMSA& dataset);

 protected:
  TMSAInspection* m_copy = nullptr;
  std::unique_ptr<msa::MsaStudyResults> m_results;
};

class MsaEditorLogic {
 public:
  static constexpr const char* kLimitReached = "Количество обследований достигло предела (1000)";
  static constexpr const char* kNoName = "Не указано название обследования";
  static constexpr const char* kAbandonQuestion =
      "Данные этого обследования были изменены с момента открытия окна.\r\n\r\nЗакрыть окно без сохранения данных?";
  static constexpr const char* kPartNoteQuestion =
      "Отсутствует примечание (в случае, когда образец становится неактивным, рекомендуется указать в примечании "
      "причину такого действия).\r\n\r\nЖелаете указать примечание?";

  MsaEditorLogic(TDatasetMSA& dataset, std::string datasetName, MsaEditorHistory history = {},
                 std::unique_ptr<MsaKindPages> pages = nullptr);

  // Opens study `studyNo` (1-based) or, with 0, a new study of `kind`. A new study at 1000
  // studies is refused with its error; a kind the editor does not know is refused silently.
  // Logs "Add insp.#N [type=..]" or "Open insp.#N [..]".
  bool Open(int studyNo, int kind);

  TDatasetMSA& Dataset() { return m_ds; }
  const TDatasetMSA& Dataset() const { return m_ds; }
  TMSAInspection& Study() { return *m_copy; }
  const TMSAInspection& Study() const { return *m_copy; }
  MsaKindPages& Pages() { return *m_pages; }
  MsaKind Kind() const { return m_copy->kind; }
  bool IsNew() const { return m_isNew; }
  int StudyNumber() const { return m_number; }
  std::string WindowTitle() const;
  const std::string& InformationText() const { return m_info; }

  std::vector<MsaEditorPage> PageList() const;
  // Whether the page can be used now (the data pages of GRR and hypothesis-test studies wait for
  // the initial settings).
  bool PageEnabled(MsaEditorPage page) const;
  MsaEditorPage FirstPage() const;

  // --- the user's edits (each raises the dirty flag) ---
  bool Dirty() const { return m_dirty; }
  void MarkChanged() { m_dirty = true; }
  void SetName(std::string_view text);
  void SetNote(std::string_view text);
  void SetComment(std::string_view text);
  void SetDate(TDateTime date);
  void SetSamplingConditions(std::string_view text);
  void SetReferenceConditions(std::string_view text);
  void SetResponsible(const UniRef& ref);
  void SetGauge(const UniRef& ref);
  // A new detail: the parameter is cleared (silently) when it does not belong to it.
  void SetDetail(const UniRef& ref);
  // --- the fields of book 1 (persons: the responsible), 2 (gauges) and 3 (details) ---
  // The text a book field shows: the new name waiting for OK, else the chosen element's name.
  std::string BookFieldText(int listNo) const;
  // A name typed into a book field (trimmed): the book's element of that name is chosen at once
  // (TDatasetMSA::FindElement); a name the book does not hold waits for OK, which adds it to the
  // book (TDatasetMSA::FindOrAddElement, as the batch creation does), so an abandoned study
  // leaves the book as it was; an empty field clears the choice. A choice from the book (the
  // setters above) drops a waiting name.
  void TypeBookName(int listNo, std::string_view text);
  // The names of the book's elements, offered while a name is typed.
  std::vector<std::string> BookNames(int listNo) const;
  int StandardEntry() const { return MsaStandardEntry(m_copy->standard, m_copy->msaEdition); }
  void SetStandardEntry(int entry);

  // --- the detail parameter ---
  MsaParameterList ParameterList() const;
  // Chooses the item of ParameterList (0 "<не выбран>") and takes the tolerance over by kind;
  // a calibre study asks whether to set its limits from the tolerance. Recomputes silently.
  void ChooseParameter(int item);
  const msa::TDetailParameter* Parameter() const;
  // "Допуск: " + the tolerance text, "" without a parameter.
  std::string ToleranceLine() const;

  // --- the TV approach ---
  std::string TvApproachText() const;
  // The approach dialog's opening state (process variation offered for GRR studies only).
  TvApproachDialogState TvDialog() const;
  // The dialog's confirmation; the message of the rejected entry, "" when taken (dirty then).
  std::string ConfirmTvDialog(std::uint8_t mode, const std::string& sigmaText, const std::string& indexText);

  // --- GRR ---
  // The copy as a GRR study; nullptr for another kind.
  TMSAInspection_GRR* Grr();
  const TMSAInspection_GRR* Grr() const;
  // The creation page: trials, parts and the operator kind; the message of a bad entry, shown.
  std::string CreationTrials() const { return m_creationTrials; }
  std::string CreationParts() const { return m_creationParts; }
  bool CreateGrr(std::string_view trialsText, std::string_view partsText, bool operatorsArePersons);
  // 1 or 2 (a stored 3 shows as 2).
  int GrrMethod() const;
  void SetGrrMethod(int method);
  // Operator labels as lists show them.
  std::vector<std::string> GrrOperatorRows() const;
  // The operator dialog's OK: checked, stored (appended for -1) and counted; the error keeps the
  // dialog open on its cell.
  msa::GrrOperatorCheck SaveGrrOperator(int editing, const msa::GrrOperatorEntry& entry);
  // The typed texts of an operator's cells as the dialog opens on them.
  std::vector<std::vector<std::string>> GrrOperatorCells(int index) const;
  void DeleteGrrOperator(int index);
  // The parts list: "1", the reference or "-", the note, and whether it is active.
  struct PartRow {
    std::string number, reference, note;
    bool active = true;
  };
  std::vector<PartRow> GrrPartRows() const;

  // --- results ---
  // Whether the results page shows the analysis of variance: a GRR study whose dataset's report
  // settings ask for it (the report then carries it too).
  bool ShowsAnova() const;
  // The analysis of variance of the results last computed, as the report writes it (an empty
  // text before a computation or for another kind).
  msa::GrrAnovaText AnovaText() const;
  // Computes for the results or chart page, showing the computation's messages (errors and
  // warnings that close by themselves after 30 seconds). False when the study is not ready and
  // the data page must come back (the bias readiness).
  bool ComputeForDisplay();

  // --- closing ---
  enum class Outcome { StayOpen, Closed, Saved };
  // OK. On StayOpen the page to show is FocusPage().
  Outcome Confirm();
  // The window closed without OK: true when it may close.
  bool Abandon();
  MsaEditorPage FocusPage() const { return m_focus; }

 private:
  void Log(const std::string& line) const;
  void WriteCommonFields(TMSAInspection& target) const;
  void SetBookRef(int listNo, const UniRef& ref);

  TDatasetMSA& m_ds;
  std::string m_datasetName;
  MsaEditorHistory m_history;
  std::unique_ptr<MsaKindPages> m_pages;
  std::unique_ptr<TMSAInspection> m_copy;
  bool m_isNew = true;
  int m_number = 0;
  bool m_dirty = false;
  std::string m_info;
  std::string m_creationTrials = "3", m_creationParts = "10";
  // Per book (persons, gauges, details): a typed name the book does not hold, added on OK.
  std::array<std::string, 3> m_newNames;
  MsaEditorPage m_focus = MsaEditorPage::Identification;
};

// The GRR part dialog's confirmation (`EditPart`): the reference text checked (error shown,
// focus on it), a part made inactive without a note asks for one (Yes: focus on the note), then
// the values are stored and the note remembered.
struct MsaPartEntry {
  bool active = true;
  std::string reference;
  std::string note;
};
enum class MsaPartOutcome { Stored, StayOnReference, StayOnNote };
MsaPartOutcome ConfirmGrrPart(TOperators& data, int part, const MsaPartEntry& entry,
                              std::vector<std::string>* partNotes = nullptr);
// The dialog's fields as it opens on part `part` (0-based).
MsaPartEntry GrrPartEntry(const TOperators& data, int part);

}  // namespace mv
