#pragma once
// The window "Импорт файла" of an old sample file: what the file holds, and where its samples
// go (a new or an existing parameter, a new or an existing block, the samples' common data).
// "Импорт" keeps the window open while SmpImportLogic refuses the choice.

#include <QDialog>

#include <optional>

#include "spc/smp_import.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace mv::ui {

class SmpImportDialog : public QDialog {
  Q_OBJECT

 public:
  SmpImportDialog(const SmpImportLogic& logic, QWidget* parent = nullptr);

  // The choice as the window shows it now.
  SmpImportChoice Choice() const;
  const std::optional<SmpImportChoice>& Result() const { return m_result; }
  void accept() override;

  static std::optional<SmpImportChoice> Choose(const SmpImportLogic& logic, QWidget* parent);

 private:
  void ShowEnabling();

  const SmpImportLogic& m_logic;
  std::optional<SmpImportChoice> m_result;
  QRadioButton* m_newParameter = nullptr;
  QLineEdit* m_parameterName = nullptr;
  QRadioButton* m_oldParameter = nullptr;
  QComboBox* m_parameters = nullptr;
  QRadioButton* m_newBlock = nullptr;
  QLineEdit* m_blockName = nullptr;
  QRadioButton* m_oldBlock = nullptr;
  QComboBox* m_blocks = nullptr;
  QCheckBox* m_commonData = nullptr;
};

// What ImportSmpFile needs in the program: this window, the shell's password prompt and the
// refresh after an import.
SmpImportHooks SmpImportWindowHooks(QWidget* parent);

}  // namespace mv::ui
