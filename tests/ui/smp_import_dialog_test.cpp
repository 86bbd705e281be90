/*
 * Tests the SMP import dialog over a sample dataset and an SMP text parsed in SetUp. The tests
 * check the labels the dialog fills from the file, the parameters and blocks it offers as targets,
 * and when Import closes it with a result. The dialog reads an SmpImportLogic built over the
 * dataset, the parsed file and a path. Its Result stays empty while a confirmation is declined or
 * a new name is refused, so the window stays open for another try.
 */
#include "ui/smp_import_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

#include "mnemonics.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"
#include "ui_test_app.h"

namespace mv {
namespace {

class SmpImportDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    m_ds = test::SampleDataset();
    // The text holds two samples of three and two values, with limits 9.9 and 10.1 at two
    // decimals. The dialog shows these as "от 9.90 до 10.10" and "2 выборки от 2 до 3 замеров",
    // and the COMMENT line becomes the default block name.
    const SmpReadResult read = ReadSmpBytes(
        "\xEF\xBB\xBFPARAMETER Диаметр вала\nUNIT мм\nDECIMALS 2\nLOLIMIT 9.9\nUPLIMIT 10.1\nCOMMENT Смена 3 (DOS)\n"
        "SAMPLE\n10\n10.02\n9.98\nSAMPLE\n10.01\n10\n");
    ASSERT_TRUE(read.Ok());
    m_file = *read.file;
  }
  // Same lookup as in the settings tests, taking the dialog by reference; a missing widget is a
  // non-fatal failure and null is returned.
  template <class W>
  W* Child(QWidget& d, const char* name) {
    W* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  test::FakePlatform m_fake;
  std::unique_ptr<TDatasetSPC> m_ds;
  SmpFile m_file;
};

TEST_F(SmpImportDialog, ShowsTheFileAndForwardsTheChoice) {
  const SmpImportLogic logic(*m_ds, m_file, "/данные/вал.smp");
  ui::SmpImportDialog dialog(logic);
  EXPECT_EQ(dialog.windowTitle(), "Импорт файла");
  EXPECT_EQ(Child<QLabel>(dialog, "file")->text(), "/данные/вал.smp");
  EXPECT_EQ(Child<QLabel>(dialog, "parameter")->text(), "Диаметр вала, мм  (от 9.90 до 10.10)");
  EXPECT_EQ(Child<QLabel>(dialog, "samples")->text(), "2 выборки от 2 до 3 замеров");
  EXPECT_EQ(Child<QLineEdit>(dialog, "parameterName")->text(), "Диаметр вала");
  EXPECT_EQ(Child<QLineEdit>(dialog, "blockName")->text(), "Смена 3 (DOS)");
  // Only the quantitative parameters and blocks are offered.
  auto* parameters = Child<QComboBox>(dialog, "parameters");
  // The sample dataset gives two quantitative parameters and one block, and each combo entry uses
  // the logic's own text.
  ASSERT_EQ(parameters->count(), 2);
  EXPECT_EQ(parameters->itemText(1).toStdString(), logic.Parameters()[1].text);
  EXPECT_EQ(Child<QComboBox>(dialog, "blocks")->count(), 1);
  EXPECT_TRUE(Child<QRadioButton>(dialog, "newParameter")->isChecked());
  EXPECT_FALSE(parameters->isEnabled());
  // Both radio buttons start on "new", so the parameter combo and the common-data box are disabled
  // until an existing target is chosen.
  EXPECT_FALSE(Child<QCheckBox>(dialog, "commonData")->isEnabled());  // a new block: nothing to keep
  // Every mnemonic is its own.
  std::vector<QString> letters = test::Mnemonics(&dialog);
  // Sorting puts equal letters side by side, so adjacent_find detects any duplicate. Having no
  // empty strings means every control has a letter.
  std::sort(letters.begin(), letters.end());
  EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end());
  EXPECT_EQ(std::count(letters.begin(), letters.end(), QString()), 0);
  test::SaveScreenshot(dialog, "smp_import.png");

  // Into "Диаметр" of "Смена 1", which holds its values: the question first; "Нет" keeps the
  // window open, "Да" closes it with the choice.
  Child<QRadioButton>(dialog, "oldParameter")->setChecked(true);
  Child<QRadioButton>(dialog, "oldBlock")->setChecked(true);
  EXPECT_TRUE(Child<QCheckBox>(dialog, "commonData")->isEnabled());
  Child<QCheckBox>(dialog, "commonData")->setChecked(false);
  auto* import = Child<QPushButton>(dialog, "import");
  EXPECT_TRUE(import->isDefault());
  // "No" to the overwrite question leaves Result empty. The second click, answered "yes", closes
  // with the chosen indices.
  m_fake.messages.answers = {false};
  QTest::mouseClick(import, Qt::LeftButton);
  EXPECT_FALSE(dialog.Result());
  ASSERT_EQ(m_fake.messages.shown.size(), 1u);
  EXPECT_TRUE(m_fake.messages.shown[0].text.starts_with("В выбранном блоке \"Смена 1\" параметр \"Диаметр\""));
  m_fake.messages.answers = {true};
  QTest::mouseClick(import, Qt::LeftButton);
  ASSERT_TRUE(dialog.Result());
  // Indices 1 and 1 are the chosen existing parameter and block, and commonData keeps the
  // unchecked state.
  EXPECT_EQ(dialog.Result()->parameter, 1);
  EXPECT_EQ(dialog.Result()->block, 1);
  EXPECT_FALSE(dialog.Result()->commonData);
}

TEST_F(SmpImportDialog, ARefusedNameKeepsTheWindowOpen) {
  const SmpImportLogic logic(*m_ds, m_file, "x.smp");
  ui::SmpImportDialog dialog(logic);
  // This name is refused because it matches parameter #3 of the sample dataset, as the message
  // says, and Result stays empty.
  Child<QLineEdit>(dialog, "parameterName")->setText("длина");
  QTest::mouseClick(Child<QPushButton>(dialog, "import"), Qt::LeftButton);
  EXPECT_FALSE(dialog.Result());
  EXPECT_EQ(m_fake.messages.Texts(),
            std::vector<std::string>{"Название нового параметра совпадает с названием параметра #3"});
  // With the file's own parameter name the import passes, and both new names are taken from the
  // fields as they stand.
  Child<QLineEdit>(dialog, "parameterName")->setText("Диаметр вала");
  QTest::mouseClick(Child<QPushButton>(dialog, "import"), Qt::LeftButton);
  ASSERT_TRUE(dialog.Result());
  EXPECT_EQ(dialog.Result()->newParameterName, "Диаметр вала");
  EXPECT_EQ(dialog.Result()->newBlockName, "Смена 3 (DOS)");
}

}  // namespace
}  // namespace mv
