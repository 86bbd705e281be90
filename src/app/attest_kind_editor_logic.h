#pragma once
// The logic of the attestation kind editor and of its condition editor. Each owns the copy it
// edits; the caller takes it back only when Accept() holds.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/attest_kinds.h"

namespace mv {

class TDatasetSPC;

class AttestKindEditorLogic {
 public:
  // `position` is the kind's place in `list`, 0 for a new kind.
  AttestKindEditorLogic(const TDatasetSPC& dataset, const TAttestKindList& list, int position, TAttestKind kind);

  const TAttestKind& Kind() const { return m_kind; }
  TAttestKind& Kind() { return m_kind; }
  const TDatasetSPC& Dataset() const { return *m_dataset; }
  std::string Caption() const { return AttestKindEditorCaption(m_kind.dataKind, m_position == 0); }
  std::string ListCaption() const { return ConditionListCaption(m_kind.conditions.size()); }

  // " #", " Параметр набора данных", " Условие" of each condition; a parameter that is gone
  // reads "<неизвестный параметр>".
  std::vector<std::array<std::string, 3>> Rows() const;

  // The 51st condition is refused with its message (not logged).
  bool CanAddCondition() const;
  bool AddCondition(const TAttestCondition& condition);
  void ReplaceCondition(int index, const TAttestCondition& condition);  // 0-based
  bool DeleteCondition(int index);
  // Moves a condition by one place up (-1) or down (+1); false at either end.
  bool MoveCondition(int index, int direction);

  // OK: trims and cuts the texts and runs the checks in order; the first failing one's message
  // is shown and false returned.
  bool Accept();

 private:
  const TDatasetSPC* m_dataset;
  const TAttestKindList* m_list;
  int m_position;
  TAttestKind m_kind;
};

// The condition editor: the parameter, and either a characteristic with its norm or a chart set
// whose stability is required.
class ConditionEditorLogic {
 public:
  // A new condition (none given) starts with the first parameter, characteristic 1, chart set 1
  // and an empty norm.
  ConditionEditorLogic(const TDatasetSPC& dataset, DataKind kind, std::optional<TAttestCondition> condition);

  std::string Caption() const { return ConditionEditorCaption(m_isNew); }
  // The refusal to open it when the dataset has no parameter of the data kind, "" otherwise.
  std::string Refusal() const;
  // The names of the parameters offered, and the condition's one among them (-1: it is gone).
  std::vector<std::string> ParameterNames() const;
  int ParameterIndex() const { return m_parameterIndex; }
  const TAttestCondition& Condition() const { return m_condition; }
  // The norm as the field first shows it ("" for a new condition).
  const std::string& NormText() const { return m_normText; }

  // OK with the choices of the window: the norm is checked for a characteristic requirement
  // (ValidateNumber's message on failure). The condition, or nothing when a check failed.
  std::optional<TAttestCondition> Accept(int parameterIndex, std::uint8_t kind, int characteristic, int chartSet,
                                         std::string_view normText) const;

 private:
  const TDatasetSPC* m_dataset;
  std::vector<int> m_parameters;  // positions
  bool m_isNew;
  TAttestCondition m_condition;
  int m_parameterIndex = 0;
  std::string m_normText;
};

}  // namespace mv
