/*
 * Holds an editable copy of an attestation kind and of a single condition, and turns the window's
 * choices back into data. AttestKindEditorLogic keeps pointers to the dataset and the kind list
 * and edits its own TAttestKind through the condition list operations. Its Rows looks up each
 * condition's paramId among the dataset's parameters, and its Accept trims the texts before
 * running AttestKindOkError against the list. ConditionEditorLogic takes the ordered parameter
 * positions of one data kind when it is built and locates the edited condition among them. Its
 * Accept builds the result on a copy and leaves the editor's own state as it was.
 */
#include "app/attest_kind_editor_logic.h"

#include <utility>

#include "core/messages.h"
#include "core/text.h"
#include "reports/report_kinds.h"
#include "spc/dataset_spc.h"

namespace mv {

// Only pointers to the dataset and the list are kept, so both must outlive the logic; the kind is
// moved into the owned copy.
AttestKindEditorLogic::AttestKindEditorLogic(const TDatasetSPC& dataset, const TAttestKindList& list, int position,
                                             TAttestKind kind)
    : m_dataset(&dataset), m_list(&list), m_position(position), m_kind(std::move(kind)) {}

std::vector<std::array<std::string, 3>> AttestKindEditorLogic::Rows() const {
  std::vector<std::array<std::string, 3>> rows;
  // The first column numbers the rows from 1, so the third condition reads "3".
  for (std::size_t i = 0; i < m_kind.conditions.size(); ++i) {
    const TAttestCondition& c = m_kind.conditions[i];
    std::string parameter = "<неизвестный параметр>";
    // The scan does not stop at a match, so if two parameters share an id the later one's name is
    // used; no match keeps the placeholder.
    for (int p = 1; p <= m_dataset->ParameterCount(); ++p) {
      if (m_dataset->Parameter(p)->id == c.paramId) parameter = m_dataset->Parameter(p)->name;
    }
    rows.push_back({std::to_string(i + 1), parameter, ConditionText(c)});
  }
  return rows;
}

bool AttestKindEditorLogic::CanAddCondition() const {
  // Below the limit this passes silently; at the limit the message is shown with code 0 and
  // kNoLogTag, and false is returned.
  if (m_kind.conditions.size() < TAttestKind::kMaxConditions) return true;
  ShowError(kConditionLimitText, 0, kNoLogTag);
  return false;
}

bool AttestKindEditorLogic::AddCondition(const TAttestCondition& condition) {
  // The short-circuit makes m_kind.AddCondition run only after the limit check passed, and its own
  // result is returned as well.
  return CanAddCondition() && m_kind.AddCondition(condition);
}

void AttestKindEditorLogic::ReplaceCondition(int index, const TAttestCondition& condition) {
  // An index outside the list is ignored without a message.
  if (index < 0 || static_cast<std::size_t>(index) >= m_kind.conditions.size()) return;
  m_kind.conditions[static_cast<std::size_t>(index)] = condition;
}

bool AttestKindEditorLogic::DeleteCondition(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_kind.conditions.size()) return false;
  // Erasing shifts every later condition down one place, so indices held by the caller beyond this
  // one now point one further.
  m_kind.conditions.erase(m_kind.conditions.begin() + index);
  return true;
}

bool AttestKindEditorLogic::MoveCondition(int index, int direction) {
  // The direction is added as given, and any target inside the list is swapped with the index.
  const int to = index + direction;
  const int n = static_cast<int>(m_kind.conditions.size());
  // Both places must lie in 0..n-1: index 0 moved by -1 gives to = -1 and returns false.
  if (index < 0 || index >= n || to < 0 || to >= n) return false;
  std::swap(m_kind.conditions[static_cast<std::size_t>(index)], m_kind.conditions[static_cast<std::size_t>(to)]);
  return true;
}

bool AttestKindEditorLogic::Accept() {
  // Trimming comes before cutting, so spaces do not use up kTextMax; the cleaned texts stay in
  // m_kind even when a check fails.
  m_kind.name = CutToChars(Trim(m_kind.name), TAttestKind::kTextMax);
  m_kind.note = CutToChars(Trim(m_kind.note), TAttestKind::kTextMax);
  // An empty result means every check passed; m_position is handed on as the kind's place in the
  // list, 0 for a new kind.
  const std::string error = AttestKindOkError(m_kind, *m_list, m_position);
  if (error.empty()) return true;
  ShowError(error);
  return false;
}

// --- the condition editor ---

ConditionEditorLogic::ConditionEditorLogic(const TDatasetSPC& dataset, DataKind kind,
                                           std::optional<TAttestCondition> condition)
    : m_dataset(&dataset), m_parameters(dataset.OrderList(kind)), m_isNew(!condition) {
  // A new condition keeps the default-built m_condition, parameter index 0 and an empty norm text.
  if (!condition) return;
  m_condition = *condition;
  // The index stays -1 when the condition's parameter is not among those offered; if several
  // match, the last one wins.
  m_parameterIndex = -1;
  for (std::size_t i = 0; i < m_parameters.size(); ++i) {
    if (dataset.Parameter(m_parameters[i])->id == m_condition.paramId) m_parameterIndex = static_cast<int>(i);
  }
  // The norm field is prefilled only for a characteristic condition that is Valid().
  if (m_condition.kind == attest::kCharacteristic && m_condition.Valid()) m_normText = FormatAttestNumber(m_condition.norm);
  // Unknown characteristic or chart set numbers fall back to 1, so the window's lists get a number
  // they hold.
  if (!FindAttestCharacteristic(m_condition.characteristic)) m_condition.characteristic = 1;
  if (!FindAttestChartSet(m_condition.chartSet)) m_condition.chartSet = 1;
}

std::string ConditionEditorLogic::Refusal() const {
  // Only an empty list of offered parameters yields a refusal; its text comes from
  // ReportKindEditorRefusal with DataKind::Var.
  return m_parameters.empty() ? ReportKindEditorRefusal(*m_dataset, DataKind::Var) : std::string();
}

std::vector<std::string> ConditionEditorLogic::ParameterNames() const {
  std::vector<std::string> names;
  for (const int p : m_parameters) names.push_back(m_dataset->Parameter(p)->name);
  return names;
}

std::optional<TAttestCondition> ConditionEditorLogic::Accept(int parameterIndex, std::uint8_t kind,
                                                             int characteristic, int chartSet,
                                                             std::string_view normText) const {
  // Index -1, where the condition's parameter is gone, lands here too, so a parameter must be
  // picked.
  if (parameterIndex < 0 || static_cast<std::size_t>(parameterIndex) >= m_parameters.size()) {
    ShowError("Не выбран параметр процесса");
    return std::nullopt;
  }
  // Starting from the stored condition keeps the fields the chosen kind does not set, such as the
  // chart set of a characteristic condition.
  TAttestCondition c = m_condition;
  const TSPCParameter& p = *m_dataset->Parameter(m_parameters[static_cast<std::size_t>(parameterIndex)]);
  c.paramId = p.id;
  // The parameter's dataset position is recorded next to its id, narrowed to 16 bits.
  c.position = static_cast<std::uint16_t>(m_parameters[static_cast<std::size_t>(parameterIndex)]);
  // Any kind value other than kStability is taken as a characteristic condition.
  c.kind = kind == attest::kStability ? attest::kStability : attest::kCharacteristic;
  if (c.kind == attest::kCharacteristic) {
    const std::optional<double> norm = ValidateConditionNorm(characteristic, normText);
    // A failed norm check returns nothing here without a further message.
    if (!norm) return std::nullopt;
    c.characteristic = static_cast<std::uint8_t>(characteristic);
    c.norm = *norm;
  } else {
    // An unknown chart set returns nothing without a message.
    if (!FindAttestChartSet(chartSet)) return std::nullopt;
    c.chartSet = static_cast<std::uint8_t>(chartSet);
  }
  return c;
}

}  // namespace mv
