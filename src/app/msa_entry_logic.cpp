/*
 * The entry logic behind the data pages of MSA studies, without the widgets. It covers repeated
 * measurements of a part (captions, button states, parsing, storing, deleting, splitting clipboard
 * text), the bias reference, linearity rows, calibre sides, the hypothesis-test settings,
 * operators and parts, and the context a reference book editor uses on a dataset. Entry functions
 * return an error text, empty when the entry is taken, and take 1-based positions. The part
 * sessions work on their own copy until Confirm: the linearity session copies the whole study and
 * confirms into that copy, while the range session copies one part and writes it into the study
 * passed to Confirm.
 */
#include "app/msa_entry_logic.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/numbers.h"
#include "core/text.h"
#include "import/clipboard_import.h"
#include "msa/dataset_msa.h"
#include "platform/log_sink.h"
#include "platform/services.h"

namespace mv::msa {

namespace {

// Reference texts are shown as exactly as a double allows, without trailing zeros.
constexpr int kReferenceDecimals = 12;

}  // namespace

// ---- repeated measurements ----

std::string BiasMeasurementsCaption(std::size_t count) { return "Повторные измерения (" + std::to_string(count) + "):"; }

// Add and paste stay on only while the series is below MsaPart::kMaxValues, and edit and remove
// only while there is a value, so an empty series (count 0) offers add and paste only.
MeasurementButtons MeasurementButtonsFor(std::size_t count) {
  MeasurementButtons b;
  b.add = b.paste = count < static_cast<std::size_t>(MsaPart::kMaxValues);
  b.edit = b.remove = count > 0;
  return b;
}

std::string MeasurementCell(double value, int decimals) { return FormatFixed(value, decimals); }
std::string MeasurementEditText(double value, int decimals) { return FormatTrimmed(value, decimals); }

// The text is parsed first, so a malformed number gets the same message with or without a
// parameter. With a parameter, the trimmed text goes through EnteredToStored, and its value
// replaces the parsed one. On any error `value` is left untouched.
std::string ReadMeasurement(std::string_view text, const TDetailParameter* parameter, double& value) {
  double typed = 0;
  std::string error = ParseMeasurement(text, typed);
  if (!error.empty()) return error;
  if (!parameter) {
    value = typed;
    return {};
  }
  const EntryResult r = EnteredToStored(*parameter, Trim(text));
  if (!r.ok) return r.error;
  value = r.value;
  return {};
}

// A position of 0 or less appends, and 1..size replaces that value. A position past the end is
// refused by name, e.g. position 5 on 3 values gives "Измерение #5 отсутствует". The part is
// unchanged on every error.
std::string StoreMeasurement(MsaPart& part, int position, std::string_view text, const TDetailParameter* parameter) {
  double value = 0;
  std::string error = ReadMeasurement(text, parameter, value);
  if (!error.empty()) return error;
  if (position <= 0) {
    // The list's Add is disabled at 20 values; a full series refuses all the same.
    if (!AppendValue(part, value)) return "Количество измерений не может превышать " + std::to_string(MsaPart::kMaxValues);
    return {};
  }
  if (position > static_cast<int>(part.values.size())) return "Измерение #" + std::to_string(position) + " отсутствует";
  part.values[static_cast<std::size_t>(position - 1)] = value;
  return {};
}

// False for a position outside 1..size, and the part is left as it was.
bool DeleteMeasurement(MsaPart& part, int position) {
  if (position < 1 || position > static_cast<int>(part.values.size())) return false;
  part.values.erase(part.values.begin() + (position - 1));
  return true;
}

// Splits text into rows at CR, LF or CRLF and into cells at tabs, dropping the cells at the end of
// a row that are blank after trimming. For example, "1\t2\t\r\n3" gives [["1","2"],["3"]]. A blank
// line gives an empty row.
std::vector<std::vector<std::string>> ClipboardRows(std::string_view text) {
  // As the table import of the clipboard: rows and cells past its limits are not kept, so that
  // a huge clipboard costs no more than a table it would take.
  constexpr auto kMaxRows = static_cast<std::size_t>(ClipboardTable::kMaxRows);
  constexpr auto kMaxCells = static_cast<std::size_t>(ClipboardTable::kMaxColumns);
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  const auto addLine = [&rows](std::string_view line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    // Once kMaxCells cells are taken, the rest of the line is dropped unsplit, because each kept
    // cell ends at a tab.
    while (cells.size() < kMaxCells) {
      const std::size_t tab = line.find('\t', from);
      cells.emplace_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
      if (tab == std::string_view::npos) break;
      from = tab + 1;
    }
    while (!cells.empty() && Trim(cells.back()).empty()) cells.pop_back();
    rows.push_back(std::move(cells));
  };
  // The scan stops as soon as kMaxRows rows are kept, so the rest of a huge text is never read.
  for (std::size_t i = 0; i < text.size() && rows.size() < kMaxRows; ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    addLine(text.substr(start, i - start));
    // A CR directly followed by LF counts as one break, while a lone CR or LF each end a row, so
    // "a\n\nb" yields an empty middle row.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A last line without a terminator is still added, and text that ends with a break adds no
  // trailing empty row.
  if (start < text.size() && rows.size() < kMaxRows) addLine(text.substr(start));
  return rows;
}

// ---- bias ----

std::string BiasReferenceText(const TMSAInspection_Bias& study) {
  // The field stays empty only for a study with no values and a reference of 0. A reference of 0
  // next to values shows as "0".
  if (study.part.values.empty() && study.part.reference == 0) return {};
  return FormatTrimmed(study.part.reference, kReferenceDecimals);
}

// A text that is not a number keeps the previous reference and is remembered as typed. A valid
// number clears that remembered text.
bool TakeBiasReference(TMSAInspection_Bias& study, std::string_view text) {
  const auto v = TypedNumberValue(Trim(text));
  if (!v) {
    // Kept as typed for the study's readiness check to name.
    study.typedReference = std::string(Trim(text));
    return false;
  }
  study.part.reference = *v;
  study.typedReference.reset();
  return true;
}

// ---- linearity ----

std::array<std::string, 5> LinearityRow(const TMSAInspection_Linearity& study, int index) {
  // The cells are number, reference, mean, bias and value count, with reference, mean and bias at
  // two decimals more than the study's. An index outside the parts gives five empty cells.
  std::array<std::string, 5> row;
  if (index < 0 || index >= static_cast<int>(study.parts.size())) return row;
  const MsaPart& part = study.parts[static_cast<std::size_t>(index)];
  const int d = study.decimals + 2;
  row[0] = std::to_string(index + 1);
  row[1] = FormatFixed(part.reference, d);
  if (part.values.empty()) {
    row[2] = row[3] = "нет данных";
  } else {
    const MeasureSeries s = UpdateSeries(part);
    row[2] = FormatFixed(s.mean, d);
    row[3] = FormatFixed(s.bias, d);
  }
  row[4] = std::to_string(part.values.size());
  return row;
}

// Empty while another part fits under kMaxParts.
std::string LinearityAddError(const TMSAInspection_Linearity& study) {
  if (study.parts.size() < static_cast<std::size_t>(TMSAInspection_Linearity::kMaxParts)) return {};
  return "Количество образцов для расчета линейности не может превышать " +
         std::to_string(TMSAInspection_Linearity::kMaxParts);
}

bool DeleteLinearityPart(TMSAInspection_Linearity& study, int position) {
  if (position < 1 || position > static_cast<int>(study.parts.size())) return false;
  study.parts.erase(study.parts.begin() + (position - 1));
  return true;
}

// A position of 0 or less adds a part to the copy and opens it as new. If AddPart refuses, or the
// position lies past the end, m_position keeps its initial value and the session is not new.
LinearityPartSession::LinearityPartSession(const TMSAInspection_Linearity& study, int position) : m_copy(study) {
  if (position <= 0) {
    if (!AddPart(m_copy)) return;
    m_isNew = true;
    m_position = static_cast<int>(m_copy.parts.size());
  } else if (position <= static_cast<int>(m_copy.parts.size())) {
    m_position = position;
  }
}

std::string LinearityPartSession::Title() const {
  return m_isNew ? "Новый образец" : "Образец " + std::to_string(m_position);
}

// Indexes m_position - 1 with no check, so it may only be used once a part was opened.
MsaPart& LinearityPartSession::Part() { return m_copy.parts[static_cast<std::size_t>(m_position - 1)]; }
const MsaPart& LinearityPartSession::Part() const { return m_copy.parts[static_cast<std::size_t>(m_position - 1)]; }

std::string LinearityPartSession::ReferenceText() const {
  return m_isNew ? std::string() : FormatTrimmed(Part().reference, m_copy.decimals);
}

// Bit 0 of the part's flags marks it inactive.
bool LinearityPartSession::Active() const { return (Part().flags & 1u) == 0; }

std::string LinearityPartSession::MeasurementsCaption(bool* tooFew) const {
  return LinearityMeasurementsCaption(Part().values.size(), tooFew);
}

// Minimum and maximum use the study's decimals, and mean and bias use two more. The bias follows
// the reference as currently typed, so it updates before Confirm, and it stays blank while that
// text is not a number. A part without values gives no rows.
std::vector<std::pair<std::string, std::string>> LinearityPartSession::Statistics(std::string_view referenceText) const {
  if (Part().values.empty()) return {};
  const MeasureSeries s = UpdateSeries(Part());
  const int d = m_copy.decimals;
  std::vector<std::pair<std::string, std::string>> rows = {
      {" Минимум", FormatFixed(s.min, d)},
      {" Максимум", FormatFixed(s.max, d)},
      {" Среднее", FormatFixed(s.mean, d + 2)},
  };
  const auto ref = TypedNumberValue(Trim(referenceText));
  rows.emplace_back(" Ср.смещение", ref ? FormatFixed(s.mean - *ref, d + 2) : std::string());
  return rows;
}

// Does nothing and returns "" when no part was opened. Otherwise the part is confirmed into the
// session's copy of the study, not into the dataset's study.
std::string LinearityPartSession::Confirm(std::string_view referenceText, double reference, bool active) {
  if (m_position <= 0) return {};
  return ConfirmLinearityPart(m_copy, m_position, referenceText, reference, active, m_selected);
}

// ---- calibre ----

std::array<std::string, 5> CalibreRow(const CalibreSide& side, int index, int decimals) {
  // Reference at the side's decimals + 2 without trailing zeros, then accepts, trials, and the
  // probability at 4 decimals. An out-of-range index gives empty cells.
  std::array<std::string, 5> row;
  if (index < 0 || index >= static_cast<int>(side.parts.size())) return row;
  const CalibrePart& p = side.parts[static_cast<std::size_t>(index)];
  row[0] = std::to_string(index + 1);
  row[1] = FormatTrimmed(p.reference, decimals + 2);
  row[2] = std::to_string(p.accepts);
  row[3] = std::to_string(p.trials);
  row[4] = FormatFixed(p.probability, 4);
  return row;
}

std::string CalibreLimitText(const CalibreSide& side, int decimals) { return FormatTrimmed(side.limit, decimals); }

// A text that is not a number leaves the limit as it was and returns false.
bool TakeCalibreLimit(CalibreSide& side, std::string_view text) {
  const auto v = TypedNumberValue(Trim(text));
  if (!v) return false;
  side.limit = *v;
  return true;
}

// An existing part fills every field. For a new part only the trials are preset, from the first
// part, so that added parts keep the same number of trials.
CalibreMeasureFields CalibreMeasureOpen(const CalibreSide& side, int position, int decimals) {
  CalibreMeasureFields f;
  f.title = CalibreMeasureTitle(side.side, position);
  if (position >= 1 && position <= static_cast<int>(side.parts.size())) {
    const CalibrePart& p = side.parts[static_cast<std::size_t>(position - 1)];
    f.reference = FormatTrimmed(p.reference, decimals + 2);
    f.accepts = std::to_string(p.accepts);
    f.trials = std::to_string(p.trials);
  } else if (!side.parts.empty()) {
    f.trials = std::to_string(side.parts.front().trials);
  }
  return f;
}

// `stored` receives the 1-based position of the stored part, or 0 on error; StoreCalibrePart
// returns a 0-based index, hence the + 1. A position outside 1..size is an addition and is first
// checked by CalibreAddPartError.
std::string ConfirmCalibreMeasure(CalibreSide& side, int position, std::string_view reference,
                                  std::string_view accepts, std::string_view trials, int& stored) {
  stored = 0;
  const int editing = position >= 1 && position <= static_cast<int>(side.parts.size()) ? position - 1 : -1;
  if (editing < 0) {
    std::string refusal = CalibreAddPartError(side);
    if (!refusal.empty()) return refusal;
  }
  const CalibreMeasureCheck c = CheckCalibreMeasurement(side, editing, Trim(reference), Trim(accepts), Trim(trials));
  if (!c.error.empty()) return c.error;
  stored = StoreCalibrePart(side, editing, c.part) + 1;
  return {};
}

// Removing a part changes the side, so its probabilities are recomputed before returning.
bool DeleteCalibrePart(CalibreSide& side, int position) {
  if (position < 1 || position > static_cast<int>(side.parts.size())) return false;
  side.parts.erase(side.parts.begin() + (position - 1));
  UpdateProbabilities(side);
  return true;
}

// ---- hypothesis test ----

std::string ApplyRangeSettings(TMSAInspection_Range& study, std::string_view operators, std::string_view trials,
                               int refMethod) {
  // The dereferences of ops and tr below rely on AttributeCreationError accepting only operators
  // in 2..kMaxOperators and trials in 1..kMaxTrials. Any refMethod other than 1 is stored as 0.
  std::string error = AttributeCreationError(Trim(operators), Trim(trials));
  if (!error.empty()) return error;
  const auto ops = ParseInteger(Trim(operators), 2, TMSAInspection_Range::kMaxOperators);
  const auto tr = ParseInteger(Trim(trials), 1, TMSAInspection_Range::kMaxTrials);
  study.operatorCount = static_cast<std::uint8_t>(*ops);
  study.trials = static_cast<std::uint8_t>(*tr);
  study.refMethod = refMethod == 1 ? 1 : 0;
  // Every operator slot is reset, so earlier person choices are dropped. The first `ops` slots are
  // marked present and lettered from A, e.g. 3 operators become A, B and C.
  for (int k = 0; k < TMSAInspection_Range::kMaxOperators; ++k) {
    RangeOperator& o = study.operators[static_cast<std::size_t>(k)];
    o = RangeOperator{};
    if (k < *ops) {
      o.present = 1;
      o.letter = static_cast<char>('A' + k);
    }
  }
  study.flags |= TMSAInspection::kInitialSettingsDone;
  // Parts a file brought along are judged by the counts now in force.
  study.UpdateAgreement();
  return {};
}

// An operator outside 1..operatorCount is ignored with an empty result, and a personId of 0 or
// less clears the choice. A person already held by another operator is refused, and the operator
// keeps its previous person.
std::string SetRangeOperatorPerson(TMSAInspection_Range& study, int op, std::int32_t personId) {
  if (op < 1 || op > std::min<int>(study.operatorCount, TMSAInspection_Range::kMaxOperators)) return {};
  if (personId > 0) {
    for (int k = 1; k <= std::min<int>(study.operatorCount, TMSAInspection_Range::kMaxOperators); ++k) {
      if (k != op && study.operators[static_cast<std::size_t>(k - 1)].personId == static_cast<std::uint32_t>(personId)) {
        return "Выбранный контролер уже участвует в текущем обследовании";
      }
    }
  }
  study.operators[static_cast<std::size_t>(op - 1)].personId = personId > 0 ? static_cast<std::uint32_t>(personId) : 0;
  return {};
}

namespace {
// The stored counts are clamped to the array bounds, so a damaged count cannot index past the
// operators.
int OperatorsOf(const TMSAInspection_Range& s) { return std::min<int>(s.operatorCount, TMSAInspection_Range::kMaxOperators); }
int TrialsOf(const TMSAInspection_Range& s) { return std::min<int>(s.trials, TMSAInspection_Range::kMaxTrials); }
// A letter outside A..Z is replaced by the operator's position letter.
char LetterOf(const TMSAInspection_Range& s, int op) {
  const char l = s.operators[static_cast<std::size_t>(op - 1)].letter;
  return l >= 'A' && l <= 'Z' ? l : static_cast<char>('A' + op - 1);
}
}  // namespace

// Four fixed columns, then one per operator and trial, e.g. 2 operators with 3 trials add A1 A2 A3
// B1 B2 B3.
std::vector<std::string> RangePartColumns(const TMSAInspection_Range& study) {
  std::vector<std::string> columns = {" Образец", " Опор.знач.", " Опор.реш.", " Код"};
  for (int op = 1; op <= OperatorsOf(study); ++op) {
    for (int t = 1; t <= TrialsOf(study); ++t) columns.push_back(" " + std::string(1, LetterOf(study, op)) + std::to_string(t));
  }
  return columns;
}

std::vector<std::string> RangePartRow(const TMSAInspection_Range& study, int index) {
  std::vector<std::string> row;
  if (index < 0 || index >= static_cast<int>(study.parts.size())) return row;
  const RangePart& p = study.parts[static_cast<std::size_t>(index)];
  row.push_back(std::to_string(index + 1));
  // The reference value shows only under refMethod 0, at 6 decimals, and stays blank otherwise.
  row.push_back(study.refMethod == 0 ? FormatFixed(p.reference, 6) : std::string());
  row.push_back(std::to_string(p.refDecision));
  row.push_back(std::to_string(p.agreement));
  for (int op = 1; op <= OperatorsOf(study); ++op) {
    for (int t = 1; t <= TrialsOf(study); ++t) row.push_back(std::to_string(Decision(p, op, t)));
  }
  return row;
}

bool DeleteRangePart(TMSAInspection_Range& study, int position) {
  if (position < 1 || position > static_cast<int>(study.parts.size())) return false;
  study.parts.erase(study.parts.begin() + (position - 1));
  return true;
}

// A position outside the list opens a new part after the last one, with reference decision 1.
RangePartSession::RangePartSession(const TMSAInspection_Range& study, int position)
    : m_operators(OperatorsOf(study)), m_trials(TrialsOf(study)) {
  if (position >= 1 && position <= static_cast<int>(study.parts.size())) {
    m_position = position;
    m_part = study.parts[static_cast<std::size_t>(position - 1)];
  } else {
    m_position = static_cast<int>(study.parts.size()) + 1;
    m_part.refDecision = 1;
  }
  m_isNewPart = position < 1 || position > static_cast<int>(study.parts.size());
}

std::string RangePartSession::Title() const { return AttributePartDialogTitle(m_position, m_isNewPart); }

// A trial outside 1..m_trials, or an operator above m_operators, reads as 0.
int RangePartSession::Decision(int op, int trial) const {
  if (trial < 1 || trial > m_trials || op > m_operators) return 0;
  return msa::Decision(m_part, op, trial);
}

// Flips the decision between 0 and 1, and does nothing for a cell outside the grid.
void RangePartSession::Toggle(int op, int trial) {
  if (op < 1 || op > m_operators || trial < 1 || trial > m_trials) return;
  SetDecision(m_part, op, trial, Decision(op, trial) ? 0 : 1);
}

// Any nonzero value sets every cell to 1, and 0 clears them all.
void RangePartSession::SetAll(int value) {
  for (int op = 1; op <= m_operators; ++op) {
    for (int t = 1; t <= m_trials; ++t) SetDecision(m_part, op, t, value ? 1 : 0);
  }
}

std::string RangePartSession::ReferenceText() const {
  return m_isNewPart ? std::string() : FormatTrimmed(m_part.reference, 6);
}

std::string RangePartSession::ToleranceLine(const TDetailParameter* parameter) {
  return "Допуск: " + (parameter ? ToleranceText(*parameter, true, false) : std::string("параметр не выбран"));
}

// The part check runs first, and a new part is refused at kMaxParts. An existing part whose
// position is now past the end of the list is appended instead of overwritten. The agreement is
// recomputed after every store, and `stored` gets the 1-based position.
std::string RangePartSession::Confirm(TMSAInspection_Range& study, const TDetailParameter* parameter,
                                      std::string_view referenceText, int expertChoice, int& stored) {
  stored = 0;
  const AttributePartCheck c = CheckAttributePart(study, parameter, Trim(referenceText), expertChoice);
  if (!c.error.empty()) return c.error;
  RangePart part = m_part;
  part.refDecision = c.ref;
  if (study.refMethod == 0) part.reference = c.reference;
  if (m_isNewPart || m_position > static_cast<int>(study.parts.size())) {
    if (study.parts.size() >= static_cast<std::size_t>(TMSAInspection_Range::kMaxParts)) {
      return "Количество образцов в данном обследовании достигло предела";
    }
    study.parts.push_back(part);
    stored = static_cast<int>(study.parts.size());
  } else {
    study.parts[static_cast<std::size_t>(m_position - 1)] = part;
    stored = m_position;
  }
  study.UpdateAgreement();
  return {};
}

// ---- books ----

ReferenceBookContext DatasetBookContext(TDatasetMSA& dataset, int listNo) {
  // The callbacks capture the dataset's address, so the dataset must outlive the context. The log
  // writes to the dataset's slot, and the change time only ever moves forward. parameterIdsInUse
  // lists the parameter id of each study using the detail, one per study, duplicates included.
  ReferenceBookContext context;
  TDatasetMSA* msa = &dataset;
  context.list = &msa->List(listNo);
  context.log = [msa](std::string_view text) { platform::Current<platform::ILog>().LogLine(text, msa->slot); };
  context.raiseChangeTime = [msa](TDateTime at) { msa->changedAt = std::max(msa->changedAt, at); };
  context.parameterIdsInUse = [msa](std::int32_t detailId) {
    std::vector<std::int32_t> used;
    for (const auto& study : msa->studies) {
      if (study->detail.id == detailId) used.push_back(static_cast<std::int32_t>(study->parameterId));
    }
    return used;
  };
  return context;
}

}  // namespace mv::msa
