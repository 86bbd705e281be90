#include "ui/type1_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "analysis/analysis_fixture.h"
#include "mnemonics.h"
#include "support/fake_platform.h"
#include "reports/report_folders.h"
#include "ui/analysis_settings.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// Block "Эталон" holds 25 readings of a 10.000 mm reference part (those of the analysis tests),
// block "Прочее" two readings; "Диаметр" has the tolerance 9.9..10.1 with nominal 10.
class Type1Window : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    test::AddAnalysisParameters(m_ds);
    m_ds.Parameter(1)->decimals = 3;
    m_ds.Parameter(1)->unit = "мм";
    m_ds.Parameter(1)->SetTolerance(9.9, 10.1, 10.0);
    const double readings[] = {10.002, 10.004, 9.999,  10.001, 10.003, 10.000, 10.002, 10.005, 9.998,
                               10.001, 10.003, 10.002, 10.000, 10.004, 10.001, 9.999,  10.002, 10.003,
                               10.001, 10.000, 10.002, 10.004, 10.001, 10.003, 10.000};
    test::AddTestBlock(m_ds, "Прочее");
    test::AddTestSample(m_ds, 1, 1, {{10.0}, {10.1}});
    m_block = test::AddTestBlock(m_ds, "Эталон");
    for (int s = 0; s < 5; ++s) {
      std::vector<test::Pt> points;
      for (int i = 0; i < 5; ++i) points.push_back({readings[s * 5 + i]});
      test::AddTestSample(m_ds, m_block, 1, points);
    }
    m_ds.ComputeAllStats();
  }
  template <class W>
  W* Child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  test::FakePlatform m_fake;
  TDatasetSPC m_ds;
  int m_block = 0;
};

TEST_F(Type1Window, ComputesTheSelectedBlockThroughTheLogic) {
  ui::Type1Window window(m_ds, m_block);
  window.show();
  auto* block = Child<QComboBox>(window, "block");
  auto* reference = Child<QLineEdit>(window, "reference");
  ASSERT_TRUE(block && reference);
  EXPECT_EQ(block->currentText(), QStringLiteral("Эталон"));  // the block selected in the dataset window
  EXPECT_EQ(reference->text(), QStringLiteral("10.000"));    // the nominal, proposed
  test::ExpectOwnMnemonics(&window);
  test::ExpectWorkingMnemonics(&window);

  // Enter in a field computes (the default button).
  reference->setFocus();
  QTest::keyClick(reference, Qt::Key_Return);
  auto* figures = Child<QTableWidget>(window, "figures");
  auto* conclusion = Child<QLabel>(window, "conclusion");
  ASSERT_TRUE(figures && conclusion);
  ASSERT_EQ(figures->rowCount(), 13);
  EXPECT_EQ(figures->item(9, 0)->text(), QStringLiteral("Cg"));
  EXPECT_EQ(figures->item(9, 1)->text(), QStringLiteral("3.75"));
  EXPECT_EQ(figures->item(10, 1)->text(), QStringLiteral("3.45"));
  EXPECT_TRUE(conclusion->text().startsWith(
      QStringLiteral("<b>Средство измерений пригодно: Cg = 3.75 ≥ 1.33, Cgk = 3.45 ≥ 1.33</b>")));
  EXPECT_TRUE(m_fake.messages.shown.empty());
  test::SaveScreenshot(window, "type1.png");

  // A field that is not a number: its message, and the figures stay.
  Child<QLineEdit>(window, "l")->setText(QStringLiteral("шесть"));
  Child<QPushButton>(window, "compute")->click();
  EXPECT_EQ(m_fake.messages.Texts(), std::vector<std::string>{std::string(kType1BadL)});
  EXPECT_EQ(figures->rowCount(), 13);

  // Two readings: figures with the warning of few readings.
  Child<QLineEdit>(window, "l")->setText(QStringLiteral("6"));
  block->setCurrentIndex(0);
  Child<QPushButton>(window, "compute")->click();
  EXPECT_TRUE(conclusion->text().contains(QStringLiteral("Измерений меньше 25 (n = 2)")));
}

// The report of the study computed last goes into a report folder of the run.
TEST_F(Type1Window, ReportIntoAReportFolder) {
  test::TempFolder folder;
  ReportSession reports;
  ASSERT_TRUE(reports.Begin(folder.Path(""), 45352.5));
  ui::Session().UseRun({.reports = &reports, .config = nullptr, .reportsFolder = ""});
  ui::Type1Window window(m_ds, m_block);
  auto* report = Child<QPushButton>(window, "report");
  ASSERT_TRUE(report);
  EXPECT_FALSE(report->isEnabled());  // nothing computed yet
  Child<QPushButton>(window, "compute")->click();
  ASSERT_TRUE(report->isEnabled());
  report->click();
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(reports.Path()) / "001")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("rep_type1_") && name.ends_with(".htm")) ++documents;
  }
  EXPECT_EQ(documents, 1);
  ui::Session().UseRun({});
}

}  // namespace
}  // namespace mv
