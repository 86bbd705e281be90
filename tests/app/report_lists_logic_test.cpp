/*
 * Tests the report lists logic on the sample dataset: the default kind offered when the dataset
 * stores none, adding and deleting kinds, the limits of fifty report kinds and twenty attestation
 * kinds, and the log line for unreadable records. Changes stay inside the logic until Accept
 * writes them to the dataset's settings and logs one summary line.
 */
#include "app/report_lists_logic.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

constexpr TDateTime kWhen = 45359.75;

// A dataset written before report kinds were kept: the lists dialog offers the default kind of
// its data kind, and only OK makes it the dataset's.
TEST(ReportLists, DefaultOfAnOlderFileAndCancel) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();
  // The changed state is saved beforehand to show that closing without Accept leaves it as it was.
  const bool wasChanged = ds->IsChanged();
  {
    // With no kinds stored, only the attribute default is offered, and the logic counts itself
    // changed so that OK would store it.
    ReportListsLogic lists(*ds, DataKind::Attr, "Вал", 3, kWhen);
    EXPECT_EQ(lists.Caption(), "Шаблоны отчетов по альтернативным данным - Вал");
    EXPECT_FALSE(lists.AttestPageShown());
    ASSERT_EQ(lists.ReportRows(), std::vector<int>{1});
    EXPECT_EQ(lists.Reports().items[0].name, "Обычный отчет для альтернативных данных");
    EXPECT_TRUE(lists.Changed());
    // Cancel: the logic goes without Accept.
  }
  // Destroyed without Accept, the logic writes nothing to the settings, leaves the changed state
  // alone and logs nothing.
  EXPECT_TRUE(ds->settings.reportKinds.empty());
  EXPECT_EQ(ds->IsChanged(), wasChanged);
  EXPECT_TRUE(fake.log.lines.empty());
}

TEST(ReportLists, AddDeleteAndOk) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();
  AddDefaultReportKinds(*ds, kWhen);
  ReportListsLogic lists(*ds, DataKind::Var, "Вал", 3, kWhen);
  // The kinds are already stored, so nothing is changed yet.
  EXPECT_FALSE(lists.Changed());
  // Each page caption carries its count: one quantitative kind and no attestation kinds.
  EXPECT_EQ(lists.ReportPageCaption(), "Шаблоны внешнего вида и содержания отчета по SPC (1):");
  EXPECT_EQ(lists.AttestPageCaption(), "Виды аттестации процесса (0):");

  // The only quantitative kind cannot go.
  EXPECT_FALSE(lists.DeleteReportKind(1));
  EXPECT_EQ(fake.messages.Texts().back(),
            "Недопустимо удалять единственный шаблон отчета. Если нужно, измените его содержание");

  TReportKind second = TReportKind::New(DataKind::Var, kWhen);
  second.name = "Краткий";
  // ReportRows gives the 1-based positions, in the whole list, of this data kind's kinds. The new
  // kind sits at 3 after the quantitative and attribute defaults, so the rows are 1 and 3. After
  // position 1 is deleted, "Краткий" moves to position 2.
  ASSERT_EQ(lists.AddReportKind(second), 3);
  EXPECT_EQ(lists.Reports().items[2].id, 3);
  EXPECT_EQ(lists.ReportRows(), (std::vector<int>{1, 3}));
  // The first question gets "Нет" and the kind stays; the second gets "yes" and it goes.
  fake.messages.answers = {false, true};
  EXPECT_FALSE(lists.DeleteReportKind(1));  // "Нет"
  EXPECT_EQ(fake.messages.Texts().back(),
            "Вы действительно желаете удалить шаблон отчета \"Обычный отчет для количественных данных\"?");
  EXPECT_TRUE(lists.DeleteReportKind(1));
  EXPECT_EQ(lists.ReportRows(), std::vector<int>{2});

  TAttestKind kind;
  kind.name = "Приемка";
  EXPECT_EQ(lists.AddAttestKind(kind), 1);
  EXPECT_TRUE(fake.log.lines.empty());
  // Accept stores both lists, marks the dataset changed and logs a single line with both counts.
  EXPECT_TRUE(lists.Accept());
  EXPECT_EQ(fake.log.lines, std::vector<std::string>{"Change SPC Reports options: Rep=2 patterns; Att=1 kinds"});
  EXPECT_TRUE(ds->IsChanged());
  ASSERT_EQ(ds->settings.reportKinds.size(), 2u);
  EXPECT_EQ(ReadReportKinds(ds->settings).items[1].name, "Краткий");
  EXPECT_EQ(ds->settings.attestationCount, 1);
  // A second Accept with no change since returns false.
  EXPECT_FALSE(lists.Accept());  // nothing changed since
}

TEST(ReportLists, LimitsAreShownAndNotLogged) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();
  ReportListsLogic lists(*ds, DataKind::Var, "Вал", 1, kWhen);
  while (lists.Reports().Count() < 50) ASSERT_NE(lists.AddReportKind(TReportKind::New(DataKind::Var, kWhen)), 0);
  // The fifty-first report kind and the twenty-first attestation kind each get 0, the refusal, and
  // each limit shows its message once.
  EXPECT_EQ(lists.AddReportKind(TReportKind::New(DataKind::Var, kWhen)), 0);
  for (int i = 0; i < 20; ++i) ASSERT_NE(lists.AddAttestKind(TAttestKind{}), 0);
  EXPECT_EQ(lists.AddAttestKind(TAttestKind{}), 0);
  EXPECT_EQ(fake.messages.Texts(),
            (std::vector<std::string>{"Количество шаблонов отчетов достигло предела, новый добавить невозможно",
                                      "Количество видов аттестации достигло предела, новый добавить невозможно"}));
  EXPECT_TRUE(fake.log.lines.empty());
}

TEST(ReportLists, UnreadableRecordsAreLoggedOnce) {
  auto ds = test::SampleDataset();
  AddDefaultReportKinds(*ds, kWhen);
  // With no unreadable records the line is empty, so there is nothing to log.
  EXPECT_EQ(UnreadableKindsLogLine(*ds), "");
  // A record of the right size filled with 'x' cannot be read. It is kept and counted as a report
  // kind.
  ds->settings.reportKinds.push_back(std::string(TReportKind::kSize, 'x'));
  EXPECT_EQ(UnreadableKindsLogLine(*ds), "Unreadable report records kept as read: report kinds 1, attestation kinds 0");
}

}  // namespace
}  // namespace mv
