/*
 * Tests the MSA data-entry pages for the bias, calibre, linearity and range kinds by driving them
 * with keys and clicks, and checks what ends up in the record, the captions, the list cells and
 * the count of `edited` signals. Each test builds a record, wraps it in a page with the fixture's
 * `MsaEntryContext`, and registers a `WhenModal` handler before the key or call that opens a
 * dialog, since the dialog runs modally and the handler is what fills and closes it. The fixture's
 * `FakePlatform` collects every message text and hands out queued yes/no answers one per question.
 * When the queue is empty the question reads as "Нет", which several checks below rely on.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "app/msa_entry_logic.h"
#include "msa/bias_study.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"
#include "ui/mnemonics.h"
#include "ui/msa_bias_pages.h"
#include "ui/msa_calibre_pages.h"
#include "ui/msa_entry_widgets.h"
#include "ui/msa_linearity_pages.h"
#include "ui/msa_range_pages.h"
#include "ui/ui_test_app.h"

namespace mv {
namespace {


// A label's text as shown: without the mnemonic marker.
QString Shown(const QLabel* label) { return label->text().remove(QLatin1Char('&')); }

// Fixture that shares one dataset, one detail parameter and one entry context across the page
// under test. The context looks up the parameter lazily, so a test can switch it on after the page
// exists.
class MsaEntryPages : public ::testing::Test {
 protected:
  // `ctx.parameter` is a function rather than a stored pointer, so each call reads `withParameter`
  // afresh. The range test sets the flag after its page is built, and the page's next Insert still
  // sees the parameter.
  void SetUp() override {
    test::UiApp();
    ctx.dataset = &ds;
    ctx.parameter = [this]() -> const msa::TDetailParameter* { return withParameter ? &parameter : nullptr; };
    // Gives the parameter a tolerance of 9.5 .. 10.5. The range test's REF decisions come from it:
    // a reference of 10.2 lies inside and yields 1, while 11 lies above and yields 0.
    parameter.SetTolerance(2, 9.5, 10.5, std::nullopt);
  }

  // Types into a field of the modal window and presses its OK.
  static void Confirm(QWidget* modal, const char* field, const QString& text) {
    // The field is found by object name, so a renamed widget fails here with its name in the
    // message. Because `Confirm` returns void, the ASSERT leaves only this helper, and the handler
    // carries on.
    auto* edit = modal->findChild<QLineEdit*>(QLatin1String(field));
    ASSERT_TRUE(edit) << field;
    edit->setText(text);
    // `accept()` is the dialog's own override, so its checks can refuse the text and leave the
    // modal shown. Callers test `isVisible()` right after to tell refusal from acceptance.
    static_cast<QDialog*>(modal)->accept();
  }

  // Holds the recorded messages, the queue of answers to questions and the clipboard text that the
  // pages read.
  test::FakePlatform fake;
  TDatasetMSA ds;
  msa::TDetailParameter parameter;
  // Starts false, so `ctx.parameter` yields nullptr until a test opts in.
  bool withParameter = false;
  ui::MsaEntryContext ctx;
};

TEST_F(MsaEntryPages, BiasListAddsEditsDeletesAndImportsTheClipboard) {
  TMSAInspection_Bias record;
  ui::MsaBiasDataPage page(record, ctx);
  // Counts `edited` emissions. A refused entry, a cancelled paste and a dialog cancelled with no
  // change must leave the count where it was.
  QSignalSpy edited(&page, &ui::MsaBiasDataPage::edited);
  page.show();
  test::ExpectOwnMnemonics(&page);
  auto* list = page.Measurements()->List();
  auto* caption = page.findChild<QLabel*>(QStringLiteral("measurementsCaption"));

  // Insert: the new value's dialog; a value that does not read keeps it open.
  test::WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Новое измерение #1"));
    Confirm(modal, "value", QStringLiteral("1x"));
    EXPECT_TRUE(modal->isVisible());
    Confirm(modal, "value", QStringLiteral("10,12"));
  });
  QTest::keyClick(list, Qt::Key_Insert);
  EXPECT_EQ(record.part.values, (std::vector<double>{10.12}));
  // The refusal is still the last message, so accepting "10,12" showed nothing further.
  EXPECT_EQ(fake.messages.Texts().back(), "Результат измерения введен неверно - 1x");
  EXPECT_EQ(Shown(caption), QStringLiteral("Повторные измерения (1):"));
  // The list's column 1 shows three decimals ("10.120"), while the edit dialog below offers the
  // same value as "10.12".
  EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("10.120"));
  // One emission only: the refused "1x" attempt did not count as an edit.
  EXPECT_EQ(edited.count(), 1);

  // Enter changes the selected value; the dialog offers it without trailing zeros.
  test::WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Измерение #1"));
    EXPECT_EQ(modal->findChild<QLineEdit*>(QStringLiteral("value"))->text(), QStringLiteral("10.12"));
    Confirm(modal, "value", QStringLiteral("10.2"));
  });
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(record.part.values, (std::vector<double>{10.2}));

  // Ctrl+V: a spreadsheet column, loaded after the question.
  fake.clipboard.SetText("10.1\r\n10.3\r\n10.4\r\n");
  // Queues "Да" for the load question that the paste asks before anything is added.
  fake.messages.answers.push_back(true);
  QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(fake.messages.Texts().back(), "Загрузить 3 значения из буфера\r\n( 10.1 / 10.3 / 10.4 ... )?");
  // Pasted values are appended after the existing 10.2, in clipboard order.
  EXPECT_EQ(record.part.values, (std::vector<double>{10.2, 10.1, 10.3, 10.4}));
  // Answered "Нет": nothing is loaded and nothing counts as edited.
  const int before = edited.count();
  // No answer is queued this time, so the question reads as "Нет". The values stay at 4 and no
  // edit is signalled.
  QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(record.part.values.size(), 4u);
  EXPECT_EQ(edited.count(), before);

  // Delete removes the selected value without a question.
  const std::size_t shown = fake.messages.shown.size();
  list->SelectRow(0);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(record.part.values, (std::vector<double>{10.1, 10.3, 10.4}));
  EXPECT_EQ(fake.messages.shown.size(), shown);

  // At 20 values Add and paste are off, and Insert opens nothing.
  record.part.values.assign(20, 10.0);
  page.Reload();
  EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("addMeasurement"))->isEnabled());
  EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("pasteMeasurements"))->isEnabled());
  QTest::keyClick(list, Qt::Key_Insert);
  // No modal window is active, which shows that Insert at the limit opened no dialog at all.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(record.part.values.size(), 20u);

  // The reference and the decimals are the record's as they are typed.
  auto* reference = page.findChild<QLineEdit*>(QStringLiteral("reference"));
  // Each keystroke updates `record.part.reference` as soon as the text reads. A comma decimal is
  // accepted, so "10,25" becomes 10.25.
  reference->clear();
  QTest::keyClicks(reference, "10,25");
  EXPECT_DOUBLE_EQ(record.part.reference, 10.25);
  EXPECT_EQ(page.ReferenceText(), "10,25");
  // `before` was taken at the cancelled paste, so any growth here comes from the typing.
  EXPECT_GT(edited.count(), before);
  // What does not read stays in the field when the editor reloads the page, for the readiness
  // check to name; the record keeps the last reference that read.
  QTest::keyClick(reference, 'x');
  page.Reload();
  EXPECT_EQ(page.ReferenceText(), "10,25x");
  EXPECT_DOUBLE_EQ(record.part.reference, 10.25);
  // The readiness check takes the field's text and the value count (20 here). It names the
  // reference first, because that text does not read.
  EXPECT_EQ(msa::CheckBiasReadiness(page.ReferenceText(), record.part.values.size()),
            "Опорное значение введено неверно - 10,25x");
}

TEST_F(MsaEntryPages, BiasValuesFollowTheParametersEntryRules) {
  // Sets the flag that enables the maximum-possible check, with a ceiling of 11 for the values
  // being entered.
  parameter.flags |= msa::kParMaxPossible;
  parameter.maxPossible = 11;
  withParameter = true;
  TMSAInspection_Bias record;
  ui::MsaBiasDataPage page(record, ctx);
  // 12 is above the maximum of 11, so the dialog stays open after the message. `reject()` then
  // closes it without storing anything.
  test::WhenModal([](QWidget* modal) {
    Confirm(modal, "value", QStringLiteral("12"));
    EXPECT_TRUE(modal->isVisible());
    static_cast<QDialog*>(modal)->reject();
  });
  page.Measurements()->Add();
  // Both numbers appear with two decimals in the refusal text.
  EXPECT_EQ(fake.messages.Texts().back(), "Значение 12.00 больше максимально возможного (11.00) для текущего параметра");
  EXPECT_TRUE(record.part.values.empty());
}

TEST_F(MsaEntryPages, LinearityPartDialogAddsRefusesDuplicatesAndDeletesWithTheQuestion) {
  TMSAInspection_Linearity record;
  // The record starts with one part at reference 2.0, which the dialog's duplicate check compares
  // against below.
  record.parts.push_back(MsaPart{0, 2.0, {}});
  ui::MsaLinearityDataPage page(record, ctx);
  QSignalSpy edited(&page, &ui::MsaLinearityDataPage::edited);
  page.show();
  test::ExpectOwnMnemonics(&page);
  auto* caption = page.findChild<QLabel*>(QStringLiteral("partsCaption"));
  EXPECT_EQ(Shown(caption), QStringLiteral("Образцы для расчета линейности (1):"));

  // The handler pastes three tab-separated values, so the caption drops from "at least 10
  // required" to "3 - insufficient". It then tries reference 2, a duplicate of the existing part.
  // Finally it clears "active" and confirms reference 1.
  test::WhenModal([this](QWidget* modal) {
    auto* dialog = qobject_cast<ui::TfrmMSALinearPart*>(modal);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Новый образец"));
    test::ExpectOwnMnemonics(modal);
    auto* measurementsCaption = modal->findChild<QLabel*>(QStringLiteral("measurementsCaption"));
    EXPECT_EQ(Shown(measurementsCaption), QStringLiteral("Повторные измерения (требуется не менее 10):"));
    fake.clipboard.SetText("1.1\t1.2\t1.3");
    // Answers the paste question inside the dialog; that question becomes message 0.
    fake.messages.answers.push_back(true);
    dialog->Measurements()->Paste();
    EXPECT_EQ(Shown(measurementsCaption), QStringLiteral("Повторные измерения (3 - недостаточно):"));
    // The duplicate of part 1's reference: the warning, and the dialog stays.
    Confirm(modal, "reference", QStringLiteral("2"));
    EXPECT_TRUE(modal->isVisible());
    modal->findChild<QCheckBox*>(QStringLiteral("active"))->setChecked(false);
    Confirm(modal, "reference", QStringLiteral("1"));
  });
  QTest::keyClick(page.List(), Qt::Key_Insert);
  // Message 1 is the duplicate warning. Message 0 was the paste question asked inside the dialog.
  EXPECT_EQ(fake.messages.Texts().at(1), "Опорное значение 2 уже имеется у другого образца");
  ASSERT_EQ(record.parts.size(), 2u);
  // Parts are kept sorted by reference, so the new part at 1.0 goes in front of 2.0 and becomes
  // the selected row.
  EXPECT_DOUBLE_EQ(record.parts[0].reference, 1.0);  // sorted in front, and selected
  EXPECT_EQ(record.parts[0].values, (std::vector<double>{1.1, 1.2, 1.3}));
  // Bit 0 is set on the part whose "active" box was cleared. The caption accordingly counts one
  // active part out of two.
  EXPECT_EQ(record.parts[0].flags & 1u, 1u);
  EXPECT_EQ(page.List()->CurrentRow(), 0);
  EXPECT_EQ(Shown(caption), QStringLiteral("Образцы для расчета линейности (2, активно 1):"));
  EXPECT_EQ(edited.count(), 1);

  // Cancel leaves the record as it was, whatever the dialog changed in its copy.
  test::WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<ui::TfrmMSALinearPart*>(modal);
    dialog->Session().Part().values.clear();
    dialog->reject();
  });
  QTest::keyClick(page.List(), Qt::Key_Return);
  EXPECT_EQ(record.parts[0].values.size(), 3u);
  EXPECT_EQ(edited.count(), 1);

  // Delete asks; "Нет" keeps the part, "Да" removes it.
  QTest::keyClick(page.List(), Qt::Key_Delete);
  // The question formats the reference with three decimals, so 1.0 appears as "1.000".
  EXPECT_EQ(fake.messages.Texts().back(), "Вы действительно желаете удалить все данные образца с опорным значением 1.000?");
  EXPECT_EQ(record.parts.size(), 2u);
  fake.messages.answers.push_back(true);
  // With "Да" queued, Delete removes the selected row 0 (reference 1.0), leaving the part at 2.0.
  QTest::keyClick(page.List(), Qt::Key_Delete);
  ASSERT_EQ(record.parts.size(), 1u);
  EXPECT_DOUBLE_EQ(record.parts[0].reference, 2.0);
  EXPECT_EQ(edited.count(), 2);

  // Ten parts: Add is refused with a word, and no dialog opens.
  record.parts.resize(10);
  page.Reload();
  QTest::keyClick(page.List(), Qt::Key_Insert);
  EXPECT_EQ(fake.messages.Texts().back(), "Количество образцов для расчета линейности не может превышать 10");
  EXPECT_EQ(record.parts.size(), 10u);
}

TEST_F(MsaEntryPages, LinearityReferenceIsCheckedWhenItIsLeft) {
  TMSAInspection_Linearity record;
  // The part dialog is built directly on the record, with index 0 and no parent, without a page.
  ui::TfrmMSALinearPart dialog(record, 0, nullptr);
  dialog.show();
  // The dialog must be the active window for the focus changes below to produce focus-out events.
  test::MakeActive(&dialog);
  auto* reference = dialog.findChild<QLineEdit*>(QStringLiteral("reference"));
  reference->setFocus();
  reference->setText(QStringLiteral("2e10"));
  // Moving the focus away is what triggers the range check on the reference. `qWait` lets the
  // resulting events run before the checks.
  dialog.findChild<QCheckBox*>(QStringLiteral("active"))->setFocus();
  QTest::qWait(50);
  ASSERT_FALSE(fake.messages.shown.empty());
  EXPECT_EQ(fake.messages.Texts().back(),
            "Значение \"Опорное значение\" (2e10) выходит из допустимых границ (-1000000000 .. 1000000000)");
  EXPECT_TRUE(reference->hasFocus());
}

TEST_F(MsaEntryPages, CalibreSidesSwitchAndTakeCheckedParts) {
  TMSAInspection_Calibr record;
  ui::MsaCalibreDataPage page(record, ctx);
  QSignalSpy edited(&page, &ui::MsaCalibreDataPage::edited);
  page.show();
  test::ExpectOwnMnemonics(&page);
  // `InUse`, `List` and `Limit` take sides numbered from 1. The record's `sides` are indexed from
  // 0, so `InUse(2)` drives `sides[1]`.
  EXPECT_TRUE(page.InUse(1)->isChecked());
  EXPECT_FALSE(page.InUse(2)->isChecked());
  EXPECT_FALSE(page.List(2)->isVisible());
  page.InUse(2)->setChecked(true);
  EXPECT_TRUE(record.sides[1].active);
  EXPECT_TRUE(page.List(2)->isVisible());
  // The limit is stored as it is typed, and the comma decimal reads as 10.5.
  QTest::keyClicks(page.Limit(2), "10,5");
  EXPECT_DOUBLE_EQ(record.sides[1].limit, 10.5);

  // Side 1's dialog is titled for the lower limit. Accepts of 21 against trials of 20 are refused
  // and the dialog stays; 7 is then accepted.
  test::WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Новое измерение нижнего предела калибра"));
    test::ExpectOwnMnemonics(modal);
    modal->findChild<QLineEdit*>(QStringLiteral("reference"))->setText(QStringLiteral("9.51"));
    modal->findChild<QLineEdit*>(QStringLiteral("trials"))->setText(QStringLiteral("20"));
    Confirm(modal, "accepts", QStringLiteral("21"));
    EXPECT_TRUE(modal->isVisible());
    Confirm(modal, "accepts", QStringLiteral("7"));
  });
  QTest::keyClick(page.List(1), Qt::Key_Insert);
  EXPECT_EQ(fake.messages.Texts().back(), "Количество принятий не может превышать количества проверок");
  ASSERT_EQ(record.sides[0].parts.size(), 1u);
  EXPECT_EQ(record.sides[0].parts[0].accepts, 7);
  EXPECT_EQ(record.sides[0].parts[0].trials, 20);
  // Column 4 shows the part's computed value with four decimals.
  EXPECT_EQ(page.List(1)->model()->index(0, 4).data().toString(), QStringLiteral("0.3750"));

  // The next part is offered the first part's trials.
  test::WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->findChild<QLineEdit*>(QStringLiteral("trials"))->text(), QStringLiteral("20"));
    static_cast<QDialog*>(modal)->reject();
  });
  QTest::keyClick(page.List(1), Qt::Key_Insert);

  // No answer is queued, so a question here would read as "Нет". The part is still gone, which
  // shows that Delete did not ask.
  QTest::keyClick(page.List(1), Qt::Key_Delete);
  EXPECT_TRUE(record.sides[0].parts.empty());
  // A lower bound, because typing the limit emits once per accepted keystroke, on top of
  // activation, add and delete.
  EXPECT_GE(edited.count(), 4);

  // Twenty parts are the side's limit; after `Reload()` Insert is refused with the message and the
  // count stays at 20.
  for (int i = 0; i < 20; ++i) record.sides[0].parts.push_back(CalibrePart{10.0 + i, 0, 2, 1});
  page.Reload();
  QTest::keyClick(page.List(1), Qt::Key_Insert);
  EXPECT_EQ(fake.messages.Texts().back(), "Количество измерений по нижнему пределу калибра не может превышать 20");
  EXPECT_EQ(record.sides[0].parts.size(), 20u);
}

TEST_F(MsaEntryPages, RangeSettingsAndOperators) {
  TMSAInspection_Range record;
  ui::MsaRangeSettingsPage settings(record, ctx);
  QSignalSpy applied(&settings, &ui::MsaRangeSettingsPage::settingsApplied);
  settings.show();
  test::ExpectOwnMnemonics(&settings);
  // 9 is outside 2..8, so `Apply()` returns false, shows the range in its message and leaves the
  // initial settings undone.
  settings.findChild<QLineEdit*>(QStringLiteral("operatorCount"))->setText(QStringLiteral("9"));
  EXPECT_FALSE(settings.Apply());
  EXPECT_EQ(fake.messages.Texts().back(), "Неверно указано количество контролеров (2..8)");
  EXPECT_FALSE(record.InitialSettingsDone());
  settings.findChild<QLineEdit*>(QStringLiteral("operatorCount"))->setText(QStringLiteral("3"));
  settings.findChild<QRadioButton*>(QStringLiteral("refByExpert"))->setChecked(true);
  // A valid count with the expert radio stores `refMethod` 1 and emits `settingsApplied` once. The
  // count field then becomes read-only.
  EXPECT_TRUE(settings.Apply());
  EXPECT_EQ(applied.count(), 1);
  EXPECT_EQ(record.operatorCount, 3);
  EXPECT_EQ(record.refMethod, 1);
  EXPECT_TRUE(settings.findChild<QLineEdit*>(QStringLiteral("operatorCount"))->isReadOnly());

  // Adds one person under the root of book 1 through a list session. `Close()` ends the session
  // before the position is turned into a reference.
  msa::UniListSession books(msa::DatasetBookContext(ds, 1));
  const int root = ds.List(1).FindRoot();
  const int ivanov = books.AddElement(root, msa::PersonClass().CreateElement(0, "Иванов", 0));
  books.Close();
  const msa::UniRef ivanovRef = ds.List(1).RefOfPos(ivanov);

  ui::MsaRangeOperatorsPage operators(record, ctx);
  QSignalSpy edited(&operators, &ui::MsaRangeOperatorsPage::edited);
  // Replaces the person picker. Every call reports success with the same reference, which lets the
  // next operator row provoke the duplicate refusal.
  operators.choosePerson = [&](msa::UniRef& ref) {
    ref = ivanovRef;
    return true;
  };
  operators.show();
  // One row per operator, as set in the settings above (3).
  ASSERT_EQ(operators.List()->model()->rowCount(), 3);
  operators.List()->SelectRow(0);
  QTest::keyClick(operators.List(), Qt::Key_Return);
  EXPECT_EQ(operators.List()->model()->index(0, 1).data().toString(), QStringLiteral("Иванов"));
  EXPECT_EQ(edited.count(), 1);
  operators.List()->SelectRow(1);
  QTest::keyClick(operators.List(), Qt::Key_Return);
  // The second row gets the same person and is refused, so its `personId` stays 0.
  EXPECT_EQ(fake.messages.Texts().back(), "Выбранный контролер уже участвует в текущем обследовании");
  EXPECT_EQ(record.operators[1].personId, 0u);
  operators.List()->SelectRow(0);
  // Delete clears the person of row 0 without a question; the row itself stays, now with
  // `personId` 0.
  QTest::keyClick(operators.List(), Qt::Key_Delete);
  EXPECT_EQ(record.operators[0].personId, 0u);
  EXPECT_EQ(edited.count(), 2);
}

TEST_F(MsaEntryPages, RangePartDialogTogglesDecisionsAndStoresThePart) {
  TMSAInspection_Range record;
  // The settings are passed as text, and an empty return string means they were applied. The last
  // argument 0 selects the REF-from-reference method, which needs a tolerance.
  ASSERT_EQ(msa::ApplyRangeSettings(record, "3", "3", 0), "");
  {
    msa::UniListSession books(msa::DatasetBookContext(ds, 1));
    const int root = ds.List(1).FindRoot();
    int op = 1;
    for (const char* name : {"Иванов", "Петров", "Сидоров"}) {
      const int pos = books.AddElement(root, msa::PersonClass().CreateElement(0, name, 0));
      ASSERT_EQ(msa::SetRangeOperatorPerson(record, op++, ds.List(1).RefOfPos(pos).id), "");
    }
    books.Close();
  }
  ui::MsaRangeDataPage page(record, ctx);
  QSignalSpy edited(&page, &ui::MsaRangeDataPage::edited);
  page.show();
  test::ExpectOwnMnemonics(&page);

  // REF from the reference value needs a parameter with a tolerance.
  QTest::keyClick(page.List(), Qt::Key_Insert);
  EXPECT_EQ(fake.messages.Texts().back(),
            "У текущего параметра отсутствует допуск, поэтому опорное решение (REF) не может быть определено по "
            "опорному значению");
  EXPECT_TRUE(record.parts.empty());

  withParameter = true;
  // With the parameter in place, the dialog opens. Accept-all sets every cell to 1, and Space on
  // grid cell (1, 2) toggles it to 0. `Decision` counts from 1, so that cell is read as
  // `Decision(2, 3)`.
  test::WhenModal([this](QWidget* modal) {
    auto* dialog = qobject_cast<ui::TfrmMSARangePart*>(modal);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Ранжирующая система - образец 1 (новый)"));
    test::ExpectOwnMnemonics(modal);
    EXPECT_EQ(modal->findChild<QLabel*>(QStringLiteral("refNote"))->text(),
              QStringLiteral("Опорное решение (REF) формируется на основании соответствия опорного значения допуску"));
    modal->findChild<QPushButton*>(QStringLiteral("acceptAll"))->click();
    auto* grid = dialog->Grid();
    // Grid rows are operators, labelled by letter and the person's name.
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("A - Иванов"));
    grid->setCurrentIndex(grid->model()->index(1, 2));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(dialog->Session().Decision(2, 3), 0);
    EXPECT_EQ(grid->model()->index(1, 2).data().toString(), QStringLiteral("0 - отклонено"));
    test::SaveScreenshot(*modal, "msa_range_part.png");
    // An empty reference is refused and the dialog stays; 10.2 then goes through.
    Confirm(modal, "reference", QString());
    EXPECT_TRUE(modal->isVisible());
    Confirm(modal, "reference", QStringLiteral("10.2"));
  });
  QTest::keyClick(page.List(), Qt::Key_Insert);
  EXPECT_EQ(fake.messages.Texts().back(), "Не указано опорное значение");
  ASSERT_EQ(record.parts.size(), 1u);
  // 10.2 lies inside 9.5 .. 10.5, so REF is 1.
  EXPECT_EQ(record.parts[0].refDecision, 1);
  EXPECT_EQ(record.parts[0].agreement, 2);
  // The list shows the reference with six decimals in column 1 and the part's `agreement` in
  // column 3.
  EXPECT_EQ(page.List()->model()->index(0, 1).data().toString(), QStringLiteral("10.200000"));
  EXPECT_EQ(page.List()->model()->index(0, 3).data().toString(), QStringLiteral("2"));
  EXPECT_EQ(edited.count(), 1);

  // A double click on a cell toggles it back; all-reject then sets every decision.
  test::WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<ui::TfrmMSARangePart*>(modal);
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Ранжирующая система - образец 1"));
    modal->findChild<QPushButton*>(QStringLiteral("rejectAll"))->click();
    auto* grid = dialog->Grid();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
    EXPECT_EQ(dialog->Session().Decision(1, 1), 1);
    // Enter in the grid is the dialog's OK.
    modal->findChild<QLineEdit*>(QStringLiteral("reference"))->setText(QStringLiteral("11"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(modal->isVisible());
  });
  QTest::keyClick(page.List(), Qt::Key_Return);
  // 11 lies above the upper limit of 10.5, so REF becomes 0.
  EXPECT_EQ(record.parts[0].refDecision, 0);  // above the USL
  // The first operator row has only its first cell accepted and reads 1. The second row, all
  // rejected, reads 0.
  EXPECT_EQ(record.parts[0].masks[0], 1);
  EXPECT_EQ(record.parts[0].masks[1], 0);

  // Delete asks first.
  fake.messages.answers.push_back(true);
  QTest::keyClick(page.List(), Qt::Key_Delete);
  EXPECT_EQ(fake.messages.Texts().back(), "Вы действительно желаете удалить образец 1?");
  EXPECT_TRUE(record.parts.empty());
  EXPECT_EQ(edited.count(), 3);
}

TEST_F(MsaEntryPages, RangeExpertDecisionAndThePartLimit) {
  TMSAInspection_Range record;
  // Settings of 2 and 2 with method 1 (expert): the dialog has no reference field, and REF comes
  // from the expert radio buttons.
  ASSERT_EQ(msa::ApplyRangeSettings(record, "2", "2", 1), "");
  ui::MsaRangeDataPage page(record, ctx);
  page.show();
  test::WhenModal([](QWidget* modal) {
    EXPECT_FALSE(modal->findChild<QLineEdit*>(QStringLiteral("reference")));
    modal->findChild<QRadioButton*>(QStringLiteral("expertReject"))->setChecked(true);
    static_cast<QDialog*>(modal)->accept();
  });
  QTest::keyClick(page.List(), Qt::Key_Insert);
  ASSERT_EQ(record.parts.size(), 1u);
  EXPECT_EQ(record.parts[0].refDecision, 0);
  // An expert-decided part has no reference, so column 1 is empty.
  EXPECT_EQ(page.List()->model()->index(0, 1).data().toString(), QString());

  // 100 parts are the limit here: Insert shows the message and adds nothing.
  record.parts.resize(100);
  page.Reload();
  QTest::keyClick(page.List(), Qt::Key_Insert);
  EXPECT_EQ(fake.messages.Texts().back(), "Количество образцов в данном обследовании достигло предела");
  EXPECT_EQ(record.parts.size(), 100u);
}

}  // namespace
}  // namespace mv
