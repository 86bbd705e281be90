#pragma once
// The data entry of the bias, linearity, calibre and hypothesis-test studies as the study
// editor's data pages show it: list captions, columns and cells, which buttons may act, the
// dialogs' states (over copies, written back on OK) and their checks. The checks of the study
// kinds themselves live in msa/ and are reused here; the pages only draw and forward.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "msa/attribute_study.h"
#include "msa/calibre_study.h"
#include "msa/linearity_study.h"
#include "msa/measure_series.h"
#include "msa/msa_inspection.h"
#include "msa/uni_list.h"
#include "msa/uni_list_editing.h"

namespace mv::msa {

// ---- repeated measurements (the bias series and a linearity part) ----

// "Повторные измерения (" + count + "):" of the bias page.
std::string BiasMeasurementsCaption(std::size_t count);
inline constexpr std::array<const char*, 2> kMeasurementColumns = {" #", " Значение"};

// What the buttons of a measurement list may do with `count` values held.
struct MeasurementButtons {
  bool add = false;    // "Добавить" (and Insert)
  bool paste = false;  // "Вставить" (and Ctrl+V)
  bool edit = false;   // "Изменить" (and Enter)
  bool remove = false; // "Удалить" (and Delete)
};
MeasurementButtons MeasurementButtonsFor(std::size_t count);

// A value as the list shows it (`decimals`) and as the measurement dialog offers it for a
// change (`decimals`, trailing zeros removed).
std::string MeasurementCell(double value, int decimals);
std::string MeasurementEditText(double value, int decimals);

// A typed measurement: the typed-number rules ("Результат измерения введен неверно - " + text);
// with a parameter chosen, then its entry rules (relative entry, plausibility bounds), whose
// refusal is its own text.
std::string ReadMeasurement(std::string_view text, const TDetailParameter* parameter, double& value);

// The measurement dialog's OK: a new value (position 0) is appended, a changed one (1-based
// position) replaced. The error, or "" when the series took the value.
std::string StoreMeasurement(MsaPart& part, int position, std::string_view text, const TDetailParameter* parameter);
// Removes the value at the 1-based position; later values move up. False outside the list.
bool DeleteMeasurement(MsaPart& part, int position);

// The clipboard text as rows of cell texts for ImportFromClipboard (msa/measure_series.h):
// lines at CR LF, LF or a lone CR, cells at tabs, each row without its trailing empty cells, so
// a column copied from a spreadsheet reads as one column and blank lines carry nothing.
std::vector<std::vector<std::string>> ClipboardRows(std::string_view text);

// ---- bias ----

// The reference field as the page opens: empty for a study that holds no measurement and no
// reference yet, otherwise the stored reference (trailing zeros removed).
std::string BiasReferenceText(const TMSAInspection_Bias& study);
// A typed reference stored into the study when it reads as a number (typed-number rules);
// false otherwise: the text then waits in the study's typedReference, which its readiness check
// at OK names.
bool TakeBiasReference(TMSAInspection_Bias& study, std::string_view text);

// ---- linearity ----

inline constexpr std::array<const char*, 5> kLinearityColumns = {"     #", " Опорное значение", " Ср.значение",
                                                                 " Ср.смещение", " К-во измерений"};
// The cells of the part at the 0-based index; a part without measurements shows "нет данных"
// for the mean and the bias.
std::array<std::string, 5> LinearityRow(const TMSAInspection_Linearity& study, int index);
// The refusal of Add on a study that holds 10 parts ("" when a part may be added).
std::string LinearityAddError(const TMSAInspection_Linearity& study);
// Removes the part at the 1-based position after the delete question was answered "Да".
bool DeleteLinearityPart(TMSAInspection_Linearity& study, int position);

// The part dialog: works on a copy of the whole record (a new part is appended to the copy
// first) and hands the copy back only when confirmed.
class LinearityPartSession {
 public:
  // position 0: a new part; false from Ok() when no part can be added.
  LinearityPartSession(const TMSAInspection_Linearity& study, int position);
  bool Ok() const { return m_position > 0; }
  bool IsNew() const { return m_isNew; }
  // "Новый образец" or "Образец " + position.
  std::string Title() const;
  std::string ReferenceText() const;
  bool Active() const;
  MsaPart& Part();
  const MsaPart& Part() const;
  int Decimals() const { return m_copy.decimals; }
  // "Повторные измерения (...):"; `tooFew` tells to show it in red.
  std::string MeasurementsCaption(bool* tooFew) const;
  // " Статистика": " Минимум", " Максимум" (decimals), " Среднее", " Ср.смещение" (decimals + 2,
  // the bias against the reference typed now when it reads); empty while there are no values.
  std::vector<std::pair<std::string, std::string>> Statistics(std::string_view referenceText) const;
  // The range check of the reference field when it is left (messages shown by ValidateNumber).
  static constexpr double kReferenceBound = 1e9;
  // OK with the field's text and its checked value: the duplicate warning text (the dialog then
  // stays open), or "" and the copy is ready to be written back.
  std::string Confirm(std::string_view referenceText, double reference, bool active);
  // After a successful Confirm: the record to write back and the position of the part in it.
  const TMSAInspection_Linearity& Result() const { return m_copy; }
  int Selected() const { return m_selected; }

 private:
  TMSAInspection_Linearity m_copy;
  int m_position = 0;
  bool m_isNew = false;
  int m_selected = 0;
};

// ---- calibre ----

inline constexpr std::array<const char*, 5> kCalibreColumns = {" #", " Значение", " Принято", " Проверено",
                                                               " Вероятность"};
// The cells of the side's part at the 0-based index: reference (decimals + 2, trimmed), accepts,
// trials and the probability of acceptance (4 decimals).
std::array<std::string, 5> CalibreRow(const CalibreSide& side, int index, int decimals);
// The limit field as the page opens: `decimals`, trailing zeros removed.
std::string CalibreLimitText(const CalibreSide& side, int decimals);
// A typed limit stored into the side when it reads; false otherwise (the check before
// computing reports the refusal).
bool TakeCalibreLimit(CalibreSide& side, std::string_view text);

// The measurement dialog's fields as it opens: for a new part the trials of the side's first
// part (when it has one); for a change the part's own figures.
struct CalibreMeasureFields {
  std::string title, reference, accepts, trials;
};
CalibreMeasureFields CalibreMeasureOpen(const CalibreSide& side, int position, int decimals);
// OK: the checks of CheckCalibreMeasurement in order, then the part stored in its sorted place;
// `position` is the 1-based position being changed or 0 for a new part. The error, or "" with
// `stored` the part's 1-based position afterwards.
std::string ConfirmCalibreMeasure(CalibreSide& side, int position, std::string_view reference,
                                  std::string_view accepts, std::string_view trials, int& stored);
// Removes the part at the 1-based position and recomputes the probabilities.
bool DeleteCalibrePart(CalibreSide& side, int position);

// ---- hypothesis test ----

// The initial settings: the counts as typed and the way REF is found. On success the study gets
// its operators (letters A, B, ..., no person yet), trials and REF method, and the flag that
// the initial settings are done. The error, or "".
std::string ApplyRangeSettings(TMSAInspection_Range& study, std::string_view operators, std::string_view trials,
                               int refMethod);
// The REF method choice, in the order of refMethod.
inline constexpr std::array<const char*, 2> kRangeRefMethods = {
    "по опорному значению и допуску параметра", "экспертное решение"};

// A person chosen for the operator op (1-based): refused when another operator of the study is
// that person. The error, or "" with the person stored.
std::string SetRangeOperatorPerson(TMSAInspection_Range& study, int op, std::int32_t personId);

// The parts list: " Образец", " Опор.знач.", " Опор.реш.", " Код", then one column per operator
// and trial (letter and trial number).
std::vector<std::string> RangePartColumns(const TMSAInspection_Range& study);
std::vector<std::string> RangePartRow(const TMSAInspection_Range& study, int index);
// Removes the part at the 1-based position after the delete question was answered "Да".
bool DeleteRangePart(TMSAInspection_Range& study, int position);

// The part dialog over a copy of the part: its decision grid (one row per operator, one column
// per trial) and the REF fields; the study gets the part only on a confirmed OK.
class RangePartSession {
 public:
  // position 0: a new part (appended on OK).
  RangePartSession(const TMSAInspection_Range& study, int position);
  std::string Title() const;
  int Operators() const { return m_operators; }
  int Trials() const { return m_trials; }
  int Decision(int op, int trial) const;  // 1-based
  void Toggle(int op, int trial);
  void SetAll(int value);
  std::string ReferenceText() const;
  int ExpertChoice() const { return m_part.refDecision; }
  // The REF note and the tolerance line of refMethod 0.
  static constexpr const char* kRefNote = "Опорное решение (REF) формируется на основании соответствия опорного значения допуску";
  static std::string ToleranceLine(const TDetailParameter* parameter);
  // OK: the REF rules of CheckAttributePart; on success the part is stored into the study (a new
  // one appended, 1-based position in `stored`) and the agreement codes are recomputed.
  std::string Confirm(TMSAInspection_Range& study, const TDetailParameter* parameter, std::string_view referenceText,
                      int expertChoice, int& stored);

 private:
  int m_position = 0;
  bool m_isNewPart = false;
  int m_operators = 0;
  int m_trials = 0;
  RangePart m_part;
};

// ---- books ----

// The context a reference book of the dataset is opened with from a data page: changes are
// logged and raise the dataset's change time, and the parameters in use are those of its studies.
ReferenceBookContext DatasetBookContext(TDatasetMSA& dataset, int listNo);

}  // namespace mv::msa
