/*
 * Tests the MSA report settings window: what `EditMsaReportSettings` writes into the dataset's
 * `reportSettings` and the chart options on OK, that Cancel or an unchanged OK leaves both as they
 * were, and which check boxes each study kind offers. The window is modal, so each test queues a
 * `WhenModal` handler before the call that opens it. Inside that handler, further handlers are
 * queued for the fonts and chart-options dialogs before the buttons that open them are clicked.
 * The fixture marks the dataset saved after seeding it, so `IsChanged()` afterwards reflects only
 * what the window stored.
 */
#include "ui/msa_report_settings_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "mnemonics.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// Looks a child up by object name. A missing child is reported with its name as a non-fatal
// failure, and the null pointer is still returned to the caller.
template <class W>
W* Child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A click on the box's indicator, as a user toggles it (the middle of a wide box may lie
// beyond its text, where a click does nothing).
void Tick(QCheckBox* box) {
  ASSERT_NE(box, nullptr);
  // x = 6 is near the left edge, where the indicator sits, and y is the box's vertical middle.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void Close(QWidget* dialog, QDialogButtonBox::StandardButton which) {
  // Clicks the given standard button of the first button box found in the dialog.
  dialog->findChild<QDialogButtonBox*>()->button(which)->click();
}

class MsaReportSettingsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    // The value is set before `MarkSaved()`, so it counts as already stored, and an OK that leaves
    // it unchanged keeps `IsChanged()` false.
    ds.reportSettings[418] = 1;  // the average chart ticked
    ds.MarkSaved();
  }
  test::FakePlatform fake;
  TDatasetMSA ds;
  msa::MsaChartOptions chartOptions;
};

TEST_F(MsaReportSettingsWindow, GrrSettingsEditedThroughTheWindowAndItsTwoDialogs) {
  QString fontsTitle;
  QString optionsTitle;
  int optionsPage = -1;
  // Kind 1 shows no contingency tables and no chart4. It starts with chart1 ticked, following
  // `reportSettings[418]`.
  test::WhenModal([&](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), "Настройки отчета по MSA (сходимость и воспроизводимость)");
    EXPECT_EQ(window->findChild<QCheckBox*>("operatorTables"), nullptr);
    EXPECT_TRUE(Child<QCheckBox>(window, "chart1")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(window, "chart2")->isChecked());
    EXPECT_EQ(window->findChild<QCheckBox*>("chart4"), nullptr);
    Child<QLineEdit>(window, "header")->setText("  Отчет о сходимости  ");
    Child<QLineEdit>(window, "author")->setText("Иванов");
    Tick(Child<QCheckBox>(window, "chart2"));
    Tick(Child<QCheckBox>(window, "anova"));
    Child<QComboBox>(window, "language")->setCurrentIndex(1);

    // Queued before the fonts button is clicked. The fonts dialog is cancelled, and only its title
    // is recorded.
    test::WhenModal([&](QWidget* fonts) {
      fontsTitle = fonts->windowTitle();
      Close(fonts, QDialogButtonBox::Cancel);
    });
    Child<QPushButton>(window, "fontsButton")->click();
    // The chart-options dialog opens on tab 1 for this kind. Clicking `flag463` there and pressing
    // OK is what sets `GrrValueLabels` in `chartOptions`.
    test::WhenModal([&](QWidget* options) {
      optionsTitle = options->windowTitle();
      optionsPage = Child<QTabWidget>(options, "pages")->currentIndex();
      Child<QCheckBox>(options, "flag463")->click();
      Close(options, QDialogButtonBox::Ok);
    });
    Child<QPushButton>(window, "chartOptionsButton")->click();
    window->setFocus();
    // Return on the window is its OK, which stores everything and makes the call below return
    // true.
    QTest::keyClick(window, Qt::Key_Return);
  });
  EXPECT_TRUE(ui::EditMsaReportSettings(ds, 1, chartOptions, nullptr));
  EXPECT_EQ(fontsTitle, "Шрифты отчета MSA");
  EXPECT_EQ(optionsTitle, "Настройки графиков MSA");
  EXPECT_EQ(optionsPage, 1);
  EXPECT_TRUE(chartOptions.Flag(msa::MsaFlag::GrrValueLabels));
  EXPECT_TRUE(ds.IsChanged());
  const msa::MsaReportSettings stored(ds, 1);
  // The header is stored trimmed of its surrounding spaces.
  EXPECT_EQ(stored.Header(), "Отчет о сходимости");
  EXPECT_EQ(stored.Author(), "Иванов");
  // Combo index 1 is stored as language 2.
  EXPECT_EQ(stored.Language(), 2);
  EXPECT_TRUE(stored.Anova());
  EXPECT_EQ(ds.reportSettings[418], 1);
  EXPECT_EQ(ds.reportSettings[419], 1);
  EXPECT_EQ(ds.reportSettings[420], 0);
  EXPECT_EQ(ds.reportSettings[428], 1);
  EXPECT_EQ(ds.reportSettings[429], 3);
}

TEST_F(MsaReportSettingsWindow, CancelAndAnUnchangedOkLeaveTheDatasetAndTheChartOptionsUnmodified) {
  ds.reportSettings[428] = 1;
  ds.reportSettings[429] = 3;
  const auto before = ds.reportSettings;
  // Runs once with Escape and once with Return, and expects the same outcome both times. Two ticks
  // of `showComment` cancel out, so the Return pass is an OK with no net change, and the call
  // returns false.
  for (const auto key : {Qt::Key_Escape, Qt::Key_Return}) {
    test::WhenModal([&](QWidget* window) {
      Tick(Child<QCheckBox>(window, "showComment"));
      Tick(Child<QCheckBox>(window, "showComment"));
      if (key == Qt::Key_Escape) {
        // In the Escape pass, chart3 is checked and the chart options are confirmed in their own
        // window. All of it must be discarded when the main window is cancelled.
        Child<QCheckBox>(window, "chart3")->setChecked(true);
        // The chart options confirmed in their own window go with this window's Cancel.
        test::WhenModal([](QWidget* options) {
          Child<QCheckBox>(options, "flag463")->click();
          Close(options, QDialogButtonBox::Ok);
        });
        Child<QPushButton>(window, "chartOptionsButton")->click();
      }
      window->setFocus();
      QTest::keyClick(window, key);
    });
    EXPECT_FALSE(ui::EditMsaReportSettings(ds, 1, chartOptions, nullptr));
    EXPECT_FALSE(chartOptions.Flag(msa::MsaFlag::GrrValueLabels));
    EXPECT_EQ(ds.reportSettings, before);
    EXPECT_FALSE(ds.IsChanged());
  }
}

TEST_F(MsaReportSettingsWindow, ControlsFollowTheStudyKind) {
  // One row per study kind: whether the two contingency-table boxes and the ANOVA box exist, and
  // exactly which chart boxes the window offers.
  const struct {
    int kind;
    bool contingency;
    bool anova;
    std::vector<const char*> charts;
  } kCases[] = {
      {1, false, true, {"chart1", "chart2", "chart3"}},
      {6, true, false, {"chart7"}},
      {5, false, false, {"chart4"}},
      {4, false, false, {"chart5"}},
      {2, false, false, {"chart6"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    ui::MsaReportSettingsWindow window(ds, c.kind, chartOptions);
    EXPECT_EQ(window.findChild<QCheckBox*>("operatorTables") != nullptr, c.contingency);
    EXPECT_EQ(window.findChild<QCheckBox*>("referenceTables") != nullptr, c.contingency);
    EXPECT_EQ(window.findChild<QCheckBox*>("anova") != nullptr, c.anova);
    int charts = 0;
    // Counts every check box whose name starts with "chart", so an extra chart box fails the count
    // even when every listed one is present.
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) charts += box->objectName().startsWith("chart");
    EXPECT_EQ(charts, static_cast<int>(c.charts.size()));
    for (const char* name : c.charts) EXPECT_NE(window.findChild<QCheckBox*>(name), nullptr) << name;
    test::ExpectOwnMnemonics(&window);
  }
  // The value is set before the kind 6 window is built, which shows `operatorTables` ticked and
  // `referenceTables` not ticked. The box's text keeps its mnemonic marker.
  ds.reportSettings[415] = 1;
  ui::MsaReportSettingsWindow range(ds, 6, chartOptions);
  EXPECT_TRUE(Child<QCheckBox>(&range, "operatorTables")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(&range, "referenceTables")->isChecked());
  EXPECT_EQ(Child<QCheckBox>(&range, "operatorTables")->text(), "&Таблицы сопряженности Контролер * Контролер");

  // Header and author are stored through the settings object, and a fresh window then shows them
  // for the screenshot.
  msa::MsaReportSettings logic(ds, 1);
  logic.SetHeader("Отчет о сходимости и воспроизводимости");
  logic.SetAuthor("Инженер ОТК Петров П.П.");
  ASSERT_TRUE(logic.Store(ds));
  ui::MsaReportSettingsWindow grr(ds, 1, chartOptions);
  grr.resize(grr.sizeHint());
  test::SaveScreenshot(grr, "msa_report_settings.png");
}

}  // namespace
}  // namespace mv
