/*
 * Asks where the samples of an imported file should go. The choice is a new or an existing
 * parameter, a new or an existing block, and whether the samples' common data comes from the file.
 * Every toggle of the four radio buttons runs ShowEnabling, which enables only the field of the
 * chosen way. Choice() reads the widgets into an SmpImportChoice, with 0 for "new" and otherwise
 * the position stored with the combo item. accept() closes only when the logic accepts that
 * choice. SmpImportWindowHooks bundles Choose, the shell's password prompt and RefreshAfterImport
 * for the importer.
 */
#include "ui/smp_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/shell.h"
#include "app/import_refresh.h"
#include "spc/block.h"
#include "spc/parameter.h"
#include "ui/ui_text.h"

namespace mv::ui {
namespace {

// Makes a read-only fact that can be selected with the mouse for copying.
QLabel* Fact(const std::string& text, const char* name) {
  auto* label = new QLabel(ToQ(text));
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A group of two ways: something new with its name, or one of a list.
QGroupBox* WayGroup(const QString& title, QRadioButton* makeNew, QLineEdit* name, QRadioButton* existing, QComboBox* list) {
  // The new way takes row 0 and the existing way row 1; only the field column stretches.
  auto* group = new QGroupBox(title);
  auto* grid = new QGridLayout(group);
  grid->addWidget(makeNew, 0, 0);
  grid->addWidget(name, 0, 1);
  grid->addWidget(existing, 1, 0);
  grid->addWidget(list, 1, 1);
  grid->setColumnStretch(1, 1);
  return group;
}

}  // namespace

// m_logic is a reference, so the logic must outlive the dialog; Choose keeps both on the same
// stack frame.
SmpImportDialog::SmpImportDialog(const SmpImportLogic& logic, QWidget* parent) : QDialog(parent), m_logic(logic) {
  setObjectName(QStringLiteral("frmSmpImport"));
  setWindowTitle(QStringLiteral("Импорт файла"));
  // The logic's initial choice seeds the names, the common-data box and which ways are checked.
  const SmpImportChoice initial = logic.Initial();

  m_newParameter = new QRadioButton(QStringLiteral("Создать &новый параметр"));
  m_newParameter->setObjectName("newParameter");
  m_parameterName = new QLineEdit(ToQ(initial.newParameterName));
  m_parameterName->setObjectName("parameterName");
  // The line edits cap input at the same name limits the parameter and block types declare.
  m_parameterName->setMaxLength(static_cast<int>(TSPCParameter::kNameMax));
  m_oldParameter = new QRadioButton(QStringLiteral("Поместить в &существующий параметр"));
  m_oldParameter->setObjectName("oldParameter");
  m_parameters = new QComboBox;
  m_parameters->setObjectName("parameters");
  // Each item carries the entry's position as its data, which Choice() reads back.
  for (const SmpImportLogic::Entry& e : logic.Parameters()) m_parameters->addItem(ToQ(e.text), e.position);

  m_newBlock = new QRadioButton(QStringLiteral("Создать новый &блок"));
  m_newBlock->setObjectName("newBlock");
  m_blockName = new QLineEdit(ToQ(initial.newBlockName));
  m_blockName->setObjectName("blockName");
  m_blockName->setMaxLength(static_cast<int>(TSPCBlock::kNameMax));
  m_oldBlock = new QRadioButton(QStringLiteral("Поместить в существу&ющий блок"));
  m_oldBlock->setObjectName("oldBlock");
  m_blocks = new QComboBox;
  m_blocks->setObjectName("blocks");
  for (const SmpImportLogic::Entry& e : logic.Blocks()) m_blocks->addItem(ToQ(e.text), e.position);

  m_commonData = new QCheckBox(QStringLiteral(
      "&Общие данные выборки (дата, время, событие, примечание) берутся из импортируемого файла"));
  m_commonData->setObjectName("commonData");
  m_commonData->setChecked(initial.commonData);

  // What is not offered is not shown as a choice at all.
  m_newParameter->setEnabled(logic.CanCreateParameter());
  // An empty list disables the matching "existing" button.
  m_oldParameter->setEnabled(!logic.Parameters().empty());
  m_newBlock->setEnabled(logic.CanCreateBlock());
  m_oldBlock->setEnabled(!logic.Blocks().empty());
  (initial.parameter == 0 ? m_newParameter : m_oldParameter)->setChecked(true);
  (initial.block == 0 ? m_newBlock : m_oldBlock)->setChecked(true);
  // Connected only after the initial setChecked calls, so those calls do not run ShowEnabling.
  for (QRadioButton* r : {m_newParameter, m_oldParameter, m_newBlock, m_oldBlock}) {
    connect(r, &QRadioButton::toggled, this, [this] { ShowEnabling(); });
  }

  auto* facts = new QFormLayout;
  // Captions without buddies: the facts are read, not typed.
  facts->addRow(new QLabel(QStringLiteral("Файл:")), Fact(logic.FileName(), "file"));
  facts->addRow(new QLabel(QStringLiteral("Параметр:")), Fact(logic.ParameterText(), "parameter"));
  facts->addRow(new QLabel(QStringLiteral("Выборки:")), Fact(logic.SamplesText(), "samples"));

  auto* buttons = new QDialogButtonBox;
  // The button's role routes its click through the accepted signal into the accept override.
  QPushButton* import = buttons->addButton(QStringLiteral("&Импорт"), QDialogButtonBox::AcceptRole);
  import->setObjectName("import");
  import->setDefault(true);
  buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(facts);
  layout->addWidget(WayGroup(QStringLiteral("Параметр"), m_newParameter, m_parameterName, m_oldParameter, m_parameters));
  layout->addWidget(WayGroup(QStringLiteral("Блок"), m_newBlock, m_blockName, m_oldBlock, m_blocks));
  layout->addWidget(m_commonData);
  layout->addWidget(buttons);
  // The Tab order follows the grids row by row, then moves to the common-data box.
  setTabOrder(m_newParameter, m_parameterName);
  setTabOrder(m_parameterName, m_oldParameter);
  setTabOrder(m_oldParameter, m_parameters);
  setTabOrder(m_parameters, m_newBlock);
  setTabOrder(m_newBlock, m_blockName);
  setTabOrder(m_blockName, m_oldBlock);
  setTabOrder(m_oldBlock, m_blocks);
  setTabOrder(m_blocks, m_commonData);
  // Needed because the initial checks happened before the connections; this sets the first enabled
  // state.
  ShowEnabling();
  (m_newParameter->isChecked() ? static_cast<QWidget*>(m_parameterName) : m_parameters)->setFocus();
}

// Each field is enabled only while its own radio button is checked.
void SmpImportDialog::ShowEnabling() {
  m_parameterName->setEnabled(m_newParameter->isChecked());
  m_parameters->setEnabled(m_oldParameter->isChecked());
  m_blockName->setEnabled(m_newBlock->isChecked());
  m_blocks->setEnabled(m_oldBlock->isChecked());
  // The common data matter only for samples that exist already.
  m_commonData->setEnabled(m_oldBlock->isChecked());
}

SmpImportChoice SmpImportDialog::Choice() const {
  SmpImportChoice c;
  // A checked "new" button gives 0; otherwise the value is the position stored with the selected
  // item.
  c.parameter = m_newParameter->isChecked() ? 0 : m_parameters->currentData().toInt();
  // Both names are read even when their "new" way is not chosen.
  c.newParameterName = FromQ(m_parameterName->text());
  c.block = m_newBlock->isChecked() ? 0 : m_blocks->currentData().toInt();
  c.newBlockName = FromQ(m_blockName->text());
  c.commonData = m_commonData->isChecked();
  return c;
}

void SmpImportDialog::accept() {
  const SmpImportChoice c = Choice();
  // The result is stored only after the logic accepts the choice.
  if (!m_logic.Accept(c)) return;  // the reason was shown; the window stays open
  m_result = c;
  QDialog::accept();
}

std::optional<SmpImportChoice> SmpImportDialog::Choose(const SmpImportLogic& logic, QWidget* parent) {
  SmpImportDialog dialog(logic, parent);
  // Any close other than an accepted Import returns nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Result();
}

SmpImportHooks SmpImportWindowHooks(QWidget* parent) {
  SmpImportHooks hooks;
  // The lambda captures parent by value, so each choice dialog opens over that widget.
  hooks.choose = [parent](const SmpImportLogic& logic) { return SmpImportDialog::Choose(logic, parent); };
  hooks.askPassword = [](TDatasetBasic& dataset, const std::string& objectText) {
    return Shell::AskPassword(dataset, objectText);
  };
  hooks.refresh = RefreshAfterImport;
  return hooks;
}

}  // namespace mv::ui
