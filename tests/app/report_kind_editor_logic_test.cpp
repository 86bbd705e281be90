/*
 * Tests the report kind editor, the picture dialog and part of the lists logic on the sample
 * dataset after its default report kinds are stored. Each editor gets the kind list read back from
 * the settings, the number of the kind edited (0 for a new one) and a copy of that kind. Accept
 * trims the name, checks the kind and stamps the change time. A kind holds at most five pictures,
 * and the lists logic refuses a new kind past fifty before any editor opens. The fake platform
 * records messages and log lines and answers questions in order.
 */
#include "app/report_kind_editor_logic.h"

#include <gtest/gtest.h>

#include "app/report_lists_logic.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

// Day-count times: kWhen stamps the default kinds and new ones, kLater is handed to Accept, so a
// change time equal to kLater marks an accepted edit.
constexpr TDateTime kWhen = 45359.75;
constexpr TDateTime kLater = 45360.5;

class ReportKindEditorTest : public ::testing::Test {
 protected:
  // The default kinds must be stored before ReadReportKinds, or items[0] and items[1] would not
  // exist.
  void SetUp() override {
    AddDefaultReportKinds(*ds, kWhen);
    list = ReadReportKinds(ds->settings);
  }
  test::FakePlatform fake;
  std::unique_ptr<TDatasetSPC> ds = test::SampleDataset();
  TReportKindList list;
};

// The checks on OK run in order and only the first failing one speaks; nothing is changed by a
// refused OK but the trimmed texts.
TEST_F(ReportKindEditorTest, OkChecksInOrder) {
  const struct {
    const char* name;
    bool onlySelected;
    bool table;
    bool column;
    const char* message;
  } cases[] = {
      {"   ", false, true, true, "Не указано название шаблона отчета"},
      {"обычный отчет для количественных данных", false, true, true,
       "Указанное название совпадает с названием другого шаблона отчета"},
      {"ОБЫЧНЫЙ ОТЧЕТ ДЛЯ АЛЬТЕРНАТИВНЫХ ДАННЫХ", true, false, false,
       "Указанное название совпадает с названием другого шаблона отчета"},
      {"Краткий", true, true, true, "Не выбраны параметры набора данных"},
      {"Краткий", false, true, false, "Не выбраны характеристики параметров"},
  };
  // The cases trace the order. A blank name fails first. Then comes a name equal to another kind's
  // apart from letter case; the third case fails there although it also lacks parameters and
  // columns. Then "only selected" with nothing ticked fails. Last comes a kind with no column set.
  for (const auto& c : cases) {
    fake.messages.shown.clear();
    // A fresh editor for a new kind in each case keeps the cases apart, and clearing the messages
    // lets each case expect exactly one text.
    ReportKindEditorLogic editor(*ds, list, 0, TReportKind::New(DataKind::Var, kWhen));
    editor.Kind().name = c.name;
    editor.SetOnlySelected(c.onlySelected);
    editor.Kind().paramTable = c.table;
    if (c.column) editor.SetColumn(1, true);
    EXPECT_FALSE(editor.Accept(kLater)) << c.name;
    EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{c.message}) << c.name;
    // A refused OK leaves the change time at kWhen, the time given to New.
    EXPECT_EQ(editor.Kind().changeTime, kWhen);
  }
  // The kind being edited may keep its own name.
  ReportKindEditorLogic own(*ds, list, 1, list.items[0]);
  own.Kind().name = "  Обычный отчет для количественных данных  ";
  EXPECT_TRUE(own.Accept(kLater));
  EXPECT_EQ(own.Kind().name, "Обычный отчет для количественных данных");
  EXPECT_EQ(own.Kind().changeTime, kLater);
  // The text is built from the change time Accept just set to kLater.
  EXPECT_EQ(own.ChangedText(), "Изменено: 09.03.2024 12:00");
}

// "все, имеющиеся в наборе данных" stores the parameters of the data kind there are at OK;
// ticking one chooses "только выбранные".
TEST_F(ReportKindEditorTest, ParametersAllStoredAsAListAndTickingChoosesOnlySelected) {
  // With "all" parameters the list holds only parameters of the kind's data kind, so the
  // alternative "Брак" is left out.
  ReportKindEditorLogic editor(*ds, list, 1, list.items[0]);
  EXPECT_FALSE(editor.OnlySelected());
  const auto rows = editor.Parameters();
  ASSERT_EQ(rows.size(), 2u);  // the quantitative ones only
  EXPECT_EQ(rows[0].name, "Диаметр");
  EXPECT_EQ(rows[1].name, "Длина");
  // Accept turns "all" into the explicit ids of the parameters listed now, in list order.
  EXPECT_TRUE(editor.Accept(kLater));
  EXPECT_EQ(editor.Kind().params.ids, (std::vector<std::int32_t>{rows[0].id, rows[1].id}));

  ReportKindEditorLogic only(*ds, list, 1, list.items[0]);
  // Ticking switches to "only selected" and makes the ticked parameter the reference one;
  // unticking it sets the reference back to 0.
  EXPECT_TRUE(only.TickParameter(rows[1].id, true));
  EXPECT_TRUE(only.OnlySelected());
  EXPECT_TRUE(only.Accept(kLater));
  EXPECT_EQ(only.Kind().params.ids, std::vector<std::int32_t>{rows[1].id});
  EXPECT_EQ(only.Kind().params.reference, rows[1].id);
  EXPECT_TRUE(only.TickParameter(rows[1].id, false));
  EXPECT_EQ(only.Kind().params.reference, 0);
}

// Column 17 (the sample mean) is offered to neither data kind, yet the default attribute kind holds
// it: the editor still lists it, so editing the kind keeps it.
TEST_F(ReportKindEditorTest, ColumnsHeldButNotOfferedStayListed) {
  // Number 2 is the default attribute kind, items[1].
  ReportKindEditorLogic editor(*ds, list, 2, list.items[1]);
  const std::vector<int> choices = editor.ColumnChoices();
  EXPECT_NE(std::find(choices.begin(), choices.end(), 17), choices.end());
  EXPECT_TRUE(editor.ColumnChosen(17));
  EXPECT_EQ(ReportKindEditorLogic::ColumnName(17), "Ср.значение по выборкам");
  EXPECT_TRUE(editor.Accept(kLater));
  // Accept keeps column 17 although it is not offered, and the numbers come back in ascending
  // order.
  EXPECT_EQ(editor.Kind().columns.Numbers(), (std::vector<int>{1, 2, 16, 17}));
  // Column 27 is refused, while unsetting held column 2 succeeds and shows in Kind() at once,
  // without Accept.
  EXPECT_FALSE(editor.SetColumn(27, true));
  EXPECT_TRUE(editor.SetColumn(2, false));
  EXPECT_EQ(editor.Kind().columns.Numbers(), (std::vector<int>{1, 16, 17}));
}

TEST_F(ReportKindEditorTest, PictureLimitQuestionAndRows) {
  ReportKindEditorLogic editor(*ds, list, 1, list.items[0]);
  // Five pictures fit. The sixth is refused with a message that the log does not record.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(editor.AddPicture(TReportImage::New(1 + i, {}, {})));
  EXPECT_FALSE(editor.AddPicture(TReportImage::New(11, {}, {})));
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{"Количество рисунков достигло предела. Новый добавить невозможно"});
  EXPECT_TRUE(fake.log.lines.empty());  // a limit message is not logged

  TReportImage one = TReportImage::New(2, {}, {});
  // A one-parameter picture tied to parameter 1 by id; the second copy gets id 999, which no
  // parameter has.
  one.flags = TReportImage::kOneParameter;
  one.paramId = ds->Parameter(1)->id;
  editor.ReplacePicture(1, one);
  one.paramId = 999;
  editor.ReplacePicture(2, one);
  const auto rows = editor.PictureRows();
  // Each row is number, picture name and parameter: "<общий список>" when the picture is not tied
  // to one parameter, the parameter's name, or "<неизвестный параметр>" when its id is not found.
  EXPECT_EQ(rows[0], (std::array<std::string, 3>{"1", "Карта средних значений (X-карта)", "<общий список>"}));
  EXPECT_EQ(rows[1][2], "Диаметр");
  EXPECT_EQ(rows[2][2], "<неизвестный параметр>");

  // The first question gets "no" and the picture stays; the second gets "yes" and five pictures
  // become four.
  fake.messages.answers = {false, true};
  EXPECT_FALSE(editor.DeletePicture(0));
  EXPECT_EQ(fake.messages.Texts().back(), "Вы действительно желаете удалить рисунок \"Карта средних значений (X-карта)\"?");
  EXPECT_TRUE(editor.DeletePicture(0));
  EXPECT_EQ(editor.Kind().pictures.size(), 4u);
}

TEST_F(ReportKindEditorTest, PictureDialog) {
  // For quantitative data types 1 to 6 and 11 to 13 are offered, and the parameter choices start
  // with the general list, so choice 0 means no single parameter.
  PictureDialogLogic dialog(*ds, DataKind::Var, TReportImage::New(1, {}, {}));
  EXPECT_EQ(dialog.Caption(), "Рисунок в отчете по количественным данным");
  EXPECT_EQ(dialog.Types(), (std::vector<int>{1, 2, 3, 4, 5, 6, 11, 12, 13}));
  EXPECT_EQ(dialog.ParameterChoices(), (std::vector<std::string>{"<общий список>", "Диаметр", "Длина"}));
  EXPECT_EQ(dialog.ParameterIndex(), 0);
  dialog.SetTypeIndex(6);
  EXPECT_TRUE(dialog.IsHistogram());
  // Choice 2 is "Длина", the dataset's parameter 3, because choice 0 is the general list. Picking
  // it marks the picture one-parameter, and choice 0 clears the mark.
  dialog.SetParameterIndex(2);
  EXPECT_TRUE(dialog.Picture().OneParameter());
  EXPECT_EQ(dialog.Picture().paramId, ds->Parameter(3)->id);
  EXPECT_TRUE(dialog.CanSetUp());
  dialog.SetParameterIndex(0);
  EXPECT_FALSE(dialog.Picture().OneParameter());

  TReportImage gone = TReportImage::New(1, {}, {});
  gone.flags = TReportImage::kOneParameter;
  gone.paramId = 999;
  // A parameter id that matches nothing gives choice -1, and CanSetUp refuses with a message
  // saying why.
  PictureDialogLogic lost(*ds, DataKind::Var, gone);
  EXPECT_EQ(lost.ParameterIndex(), -1);
  EXPECT_FALSE(lost.CanSetUp());
  EXPECT_EQ(fake.messages.Texts().back(), "Не найден параметр для построения рисунка");

  // For attribute data only types 7 to 10 are offered.
  PictureDialogLogic attr(*ds, DataKind::Attr, TReportImage::New(7, {}, {}));
  EXPECT_EQ(attr.Types(), (std::vector<int>{7, 8, 9, 10}));
  EXPECT_EQ(attr.Caption(), "Рисунок в отчете по альтернативным данным");
}

// The lists dialog's rows, details, copies and its limit, refused before an editor opens.
TEST_F(ReportKindEditorTest, ListRowsCopiesAndLimit) {
  ReportListsLogic lists(*ds, DataKind::Var, "Вал", 1, kWhen);
  EXPECT_EQ(lists.ReportRowTexts(1),
            (std::vector<std::string>{"1", "Обычный отчет для количественных данных", "Все", "0", ""}));
  // Details give the parameter choice on the first line and the report's parts joined by commas on
  // the next, with CR LF between the lines.
  EXPECT_EQ(lists.ReportDetails(1),
            "Все параметры\r\nРисунок процесса, Характеристики параметров, Исходные данные, Время, Приложение");
  // With no attestation kinds, the details ask for one to be added.
  EXPECT_EQ(lists.AttestDetails(0), "Добавьте хотя бы один вид аттестации");
  // The copy's name gets the "Копия " prefix. Added after the two default kinds, it receives id 3
  // and keeps the copied kind's columns.
  const TReportKind copy = lists.CopyOfReportKind(1, kLater);
  EXPECT_EQ(copy.name, "Копия Обычный отчет для количественных данных");
  ASSERT_EQ(lists.AddReportKind(copy), 3);
  EXPECT_EQ(lists.Reports().items[2].id, 3);
  EXPECT_EQ(lists.Reports().items[2].columns, lists.Reports().items[0].columns);

  while (lists.Reports().Count() < 50) lists.AddReportKind(TReportKind::New(DataKind::Var, kWhen));
  // Filled to fifty kinds, the check refuses with one message. Attestation kinds have their own
  // limit and are still allowed, and nothing is logged.
  fake.messages.shown.clear();
  EXPECT_FALSE(lists.CanAddReportKind());
  EXPECT_EQ(fake.messages.Texts(),
            std::vector<std::string>{"Количество шаблонов отчетов достигло предела, новый добавить невозможно"});
  EXPECT_TRUE(lists.CanAddAttestKind());
  EXPECT_TRUE(fake.log.lines.empty());
}

}  // namespace
}  // namespace mv
