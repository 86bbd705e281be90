/*
 * Tests the MSA dataset window against a dataset that the fixture fills with four studies of
 * different kinds. The tests check the table's rows, header and truncated verdict, and the caption
 * count. They also cover deleting a study after a confirmed question, narrowing the list with a
 * filter from the options dialog, and the condition dialog refusing input it cannot test. The fake
 * platform records every message the window shows and hands out queued answers, so questions are
 * answered without a real dialog.
 */
#include "ui/dataset_msa_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "support/fake_platform.h"
#include "ui/mnemonics.h"
#include "ui/ui_test_app.h"

namespace mv {
namespace {

class MsaDatasetWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    // Each entry gives the kind passed to CreateStudy, the study name and a day of March 2024 as
    // its date. Each study is appended, so ds.Study(ds.StudyCount()) is always the one just
    // created.
    const struct {
      int kind;
      const char* name;
      int day;
    } kStudies[] = {{1, "Болт М8, микрометр", 3}, {4, "Гайка, штангенциркуль", 5}, {5, "болт М10, линейность", 7},
                    {2, "Калибр-пробка 10H7", 9}};
    for (const auto& s : kStudies) {
      ASSERT_TRUE(ds.CreateStudy(s.kind));
      TMSAInspection& study = ds.Study(ds.StudyCount());
      study.name = s.name;
      study.date = test::At(2024, 3, s.day);
    }
    // The casts rely on the creation order above: study 1 (kind 1) is used as a GRR study, study 2
    // (kind 4) as a bias study and study 3 (kind 5) as a linearity study.
    auto& grr = static_cast<TMSAInspection_GRR&>(ds.Study(1));
    // 3 operators, 10 parts and 3 trials give the summary "3к / 10о / 3п" checked in column 3 of
    // row 0.
    grr.data.operators.resize(3);
    grr.data.parts = 10;
    grr.data.trials = 3;
    // This verdict carries 12.5, the figure that appears as "GRR=12.5%" in the verdict text of
    // column 4.
    grr.data.methods[0].verdicts[0] = Verdict{4, 12.5};
    static_cast<TMSAInspection_Bias&>(ds.Study(2)).part.values.assign(12, 1.0);
    static_cast<TMSAInspection_Bias&>(ds.Study(2)).code = 3;
    static_cast<TMSAInspection_Linearity&>(ds.Study(3)).parts.resize(5);
    ds.purpose = "Приемочный контроль, цех 5";
    // The fields above are set directly, so the caches are refreshed before any window reads the
    // dataset.
    ds.RefreshAllCaches();
  }

  test::FakePlatform fake;
  TDatasetMSA ds;
};

TEST_F(MsaDatasetWindowTest, ListsStudiesAndDeletesWithTheQuestion) {
  ui::TfrmDatasetMSA window(ds);
  window.resize(900, 360);
  // One row per study; row 0 is the GRR study and row 1 the study deleted below.
  ASSERT_EQ(window.Table()->model()->rowCount(), 4);
  EXPECT_EQ(window.Table()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral(" Название обследования"));
  EXPECT_EQ(window.Table()->model()->index(0, 3).data().toString(), QStringLiteral("3к / 10о / 3п"));
  // The sentence with the deciding figure " (GRR=12.5%[TV])" is longer than the column's 86
  // characters: 85 of them and an ellipsis.
  EXPECT_EQ(window.Table()->model()->index(0, 4).data().toString(),
            QStringLiteral("%1…").arg(QStringLiteral("Измерительная система может быть принята в зависимости от важности применения (GRR=12")));
  EXPECT_EQ(window.CaptionLabel()->text(), QStringLiteral("Проведенные обследования измерительных систем  (4):  "));
  EXPECT_TRUE(window.AddButton()->isEnabled());
  EXPECT_TRUE(window.EditButton()->isEnabled());  // the first row is selected
  // The window must offer at least one mnemonic letter.
  EXPECT_TRUE(test::Mnemonics(&window).size() > 0);
  test::SaveScreenshot(window, "msa_dataset.png");

  window.show();
  window.Table()->setFocus();
  window.Table()->selectRow(1);
  // The queued true answers the delete question that the Delete key raises.
  fake.messages.answers.push_back(true);
  QTest::keyClick(window.Table(), Qt::Key_Delete);
  ASSERT_FALSE(fake.messages.shown.empty());
  EXPECT_EQ(fake.messages.Texts().back(), "Вы действительно желаете удалить обследование \"Гайка, штангенциркуль\"?");
  EXPECT_EQ(ds.StudyCount(), 3);
  // The dataset counts deletions separately from the remaining studies: 4 studies become 3, and
  // the counter becomes 1.
  EXPECT_EQ(ds.deletedStudies, 1);
  EXPECT_EQ(window.Table()->model()->rowCount(), 3);
}

TEST_F(MsaDatasetWindowTest, OptionsDialogFilterAndSort) {
  ui::TfrmDatasetMSA window(ds);
  // The dialog edits a copy of the current options; nothing reaches the logic until Apply is given
  // dialog.Result().
  MsaDatasetWindowLogic::Options options = window.Logic().CurrentOptions();
  ui::MsaOptionsDialog dialog(options, &window);
  EXPECT_EQ(dialog.FilterSummary()->text(), QStringLiteral("Добавьте условия фильтра"));
  // The handler runs when the next modal dialog opens. Here that is the condition dialog that
  // EditCondition(-1) opens to add a condition.
  test::WhenModal([](QWidget* modal) {
    auto* condition = dynamic_cast<ui::FilterConditionDialog*>(modal);
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->windowTitle(), QStringLiteral("Добавление фильтра списка обследований"));
    condition->Condition()->setCurrentIndex(7);  // "Содержит"
    // "бол" matches "Болт М8, микрометр" and "болт М10, линейность" but neither other name. Both
    // letter cases match, so 2 of the 4 studies stay, that is 50% filtered.
    condition->Value()->setText(QStringLiteral("бол"));
    condition->accept();
  });
  dialog.EditCondition(-1);
  ASSERT_EQ(dialog.Conditions()->rowCount(), 1);
  EXPECT_EQ(dialog.Conditions()->item(0, 2)->text(), QStringLiteral("Содержит"));
  ASSERT_TRUE(window.Logic().Apply(dialog.Result()));
  // The table is rebuilt only by Refresh, after Apply has succeeded.
  window.Refresh();
  EXPECT_EQ(window.Table()->model()->rowCount(), 2);
  EXPECT_EQ(window.CaptionLabel()->text(),
            QStringLiteral("Проведенные обследования измерительных систем  (2 из 4;  50% отфильтровано):  "));
  // Applying a filter counts as a change to the dataset.
  EXPECT_TRUE(ds.IsChanged());
}

TEST_F(MsaDatasetWindowTest, ConditionDialogRefusesWhatCannotBeTested) {
  ui::FilterConditionDialog dialog(FilterCondition{}, true);
  // A default FilterCondition's property cannot be tested with "В интервале", so accept is refused
  // with a message even though a value is given.
  dialog.Condition()->setCurrentIndex(6);  // "В интервале"
  dialog.Value()->setText(QStringLiteral("x"));
  dialog.accept();
  EXPECT_EQ(fake.messages.Texts().back(), "Данный тип условия неприменим к выбранному свойству");
  // With an applicable condition but an empty value, accept is refused for the missing value, and
  // the dialog never reaches Accepted.
  dialog.Condition()->setCurrentIndex(0);
  dialog.Value()->clear();
  dialog.accept();
  EXPECT_EQ(fake.messages.Texts().back(), "Не указано значение для проверки условия");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace mv
