#pragma once
// The attestation kind editor and its condition editor. Each holds the logic object that owns
// the copy it edits; the caller's record changes only on OK. In the kind editor Insert adds a
// condition, a double click edits it, Delete deletes it and Ctrl+Up / Ctrl+Down move it.

#include <QDialog>

#include <optional>

#include "app/attest_kind_editor_logic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace mv::ui {

class AttestKindEditor : public QDialog {
  Q_OBJECT

 public:
  AttestKindEditor(const TDatasetSPC& dataset, const TAttestKindList& list, int position, const TAttestKind& kind,
                   QWidget* parent = nullptr);
  ~AttestKindEditor() override;
  AttestKindEditorLogic& Logic() { return m_logic; }
  static bool Edit(const TDatasetSPC& dataset, const TAttestKindList& list, int position, TAttestKind& kind,
                   QWidget* parent);

  void AddCondition();
  void EditCondition();
  void DeleteCondition();
  void MoveCondition(int direction);

 private:
  void accept() override;
  void Fill(int current);
  int Current() const;

  AttestKindEditorLogic m_logic;
  QLineEdit* m_name = nullptr;
  QLineEdit* m_note = nullptr;
  QLabel* m_caption = nullptr;
  QTreeWidget* m_conditions = nullptr;
};

class ConditionEditor : public QDialog {
  Q_OBJECT

 public:
  ConditionEditor(const TDatasetSPC& dataset, DataKind kind, std::optional<TAttestCondition> condition,
                  QWidget* parent = nullptr);
  ~ConditionEditor() override;
  // Refuses (its message) when the dataset has no parameter of the data kind; else shows the
  // editor. The condition made or edited, nothing on Cancel.
  static std::optional<TAttestCondition> Edit(const TDatasetSPC& dataset, DataKind kind,
                                              std::optional<TAttestCondition> condition, QWidget* parent);
  const std::optional<TAttestCondition>& Result() const { return m_result; }

 private:
  void accept() override;
  void ShowChoices();

  ConditionEditorLogic m_logic;
  std::optional<TAttestCondition> m_result;
  QComboBox* m_parameter = nullptr;
  QRadioButton* m_characteristicRequired = nullptr;
  QRadioButton* m_stabilityRequired = nullptr;
  QComboBox* m_characteristic = nullptr;
  QLabel* m_normLabel = nullptr;
  QLineEdit* m_norm = nullptr;
  QComboBox* m_chartSet = nullptr;
};

}  // namespace mv::ui
