#include "ui/msa_chart_options_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "mnemonics.h"
#include "support/fake_platform.h"
#include "ui/report_font_dialog.h"
#include "ui_test_app.h"

namespace mv {
namespace {

using msa::MsaChartOptions;
using msa::MsaFlag;

template <class W>
W* Child(QWidget* parent, const QString& name) {
  W* w = parent->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

QCheckBox* FlagBox(QWidget* window, int offset) { return Child<QCheckBox>(window, QStringLiteral("flag%1").arg(offset)); }

// A click on the box's indicator, as a user toggles it (the middle of a wide box may lie
// beyond its text, where a click does nothing).
void Tick(QCheckBox* box) {
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The offsets where two records differ.
std::vector<std::size_t> Differences(const MsaChartOptions& a, const MsaChartOptions& b) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < MsaChartOptions::kSize; ++i) {
    if (a.Bytes()[i] != b.Bytes()[i]) at.push_back(i);
  }
  return at;
}

class MsaChartOptionsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    m_savedColour = ui::ReportFontDialog::chooseColor;
    ui::ReportFontDialog::chooseColor = [](QWidget*, const QColor&, const QString&) {
      return std::optional<QColor>(QColor(0x10, 0x20, 0x30));
    };
    // A record that is not the defaults anywhere, so that a byte put back from the wrong source shows.
    for (MsaFlag f : {MsaFlag::GrrValueLabels, MsaFlag::GrrTvAnalysis, MsaFlag::CalibreGrid}) original.SetFlag(f, true);
    for (MsaFlag f : {MsaFlag::RangeKappa, MsaFlag::GrrLegend, MsaFlag::PrintCaption}) original.SetFlag(f, false);
    original.SetPrintHeaderText("Обследование");
    original.SetSourceView(msa::GrrSourceView::BoxPlot);
  }
  void TearDown() override { ui::ReportFontDialog::chooseColor = m_savedColour; }

  test::FakePlatform fake;
  MsaChartOptions original;

 private:
  decltype(ui::ReportFontDialog::chooseColor) m_savedColour;
};

// A bias study: 499 and 502 flipped by clicking, the background switched off, the pictures made
// 1200 pixels wide and a column colour chosen; OK (Enter) writes back only the common page and
// the bias page. Escape after the same clicks leaves every byte.
TEST_F(MsaChartOptionsWindow, BiasStudyConfirmedChangesOnlyTheCommonAndBiasBytes) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm ? "OK" : "Escape");
    MsaChartOptions options = original;
    bool pictureDialogSeen = false;
    test::WhenModal([&](QWidget* window) {
      auto* pages = Child<QTabWidget>(window, "pages");
      ASSERT_EQ(pages->count(), 2);
      EXPECT_EQ(pages->tabText(1), " Смещение ");
      EXPECT_EQ(pages->currentIndex(), 1);
      Tick(FlagBox(window, 499));
      Tick(FlagBox(window, 502));
      Child<QPushButton>(window, "colour3")->click();
      pages->setCurrentIndex(0);
      Tick(FlagBox(window, 0));
      test::WhenModal([&](QWidget* sizeDialog) {
        pictureDialogSeen = true;
        auto* width = Child<QSpinBox>(sizeDialog, "width");
        EXPECT_EQ(width->minimum(), 400);
        EXPECT_EQ(width->maximum(), 1500);
        width->setValue(1200);
        sizeDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      });
      Child<QPushButton>(window, "pictureSizeButton")->click();
      EXPECT_EQ(Child<QLabel>(window, "pictureSize")->text(), "JPEG, 1200x960 pix");
      test::MakeActive(window);
      QTest::keyClick(window, confirm ? Qt::Key_Return : Qt::Key_Escape);
    });
    const bool accepted = ui::EditOptions(options, 4, false, nullptr);
    EXPECT_TRUE(pictureDialogSeen);
    EXPECT_EQ(accepted, confirm);
    if (!confirm) {
      EXPECT_EQ(options.Bytes(), original.Bytes());
      continue;
    }
    for (std::size_t at : Differences(original, options)) {
      EXPECT_TRUE(at <= 1 || (at >= 452 && at <= 459) || (at >= 499 && at <= 522)) << "byte " << at << " changed";
    }
    EXPECT_FALSE(options.Flag(MsaFlag::ColouredBackground));
    EXPECT_FALSE(options.Flag(MsaFlag::BiasToleranceLimits));
    EXPECT_TRUE(options.Flag(MsaFlag::BiasBoxPlot));
    EXPECT_EQ(options.PictureSize().width, 1200);
    EXPECT_EQ(options.BiasColumnColour(2), 0x00302010u);
    EXPECT_EQ(options.BiasColumnColour(1), original.BiasColumnColour(1));
  }
}

TEST_F(MsaChartOptionsWindow, GrrPageShowsTheRecordAndTheKeyboardReachesEveryPage) {
  ui::MsaChartOptionsWindow window(original, 1, false);
  window.show();
  QTabWidget* pages = window.Pages();
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(window.windowTitle(), "Настройки графиков MSA");
  EXPECT_EQ(pages->tabText(0), " Общие ");
  EXPECT_EQ(pages->tabText(1), " Сходимость и воспроизводимость ");
  EXPECT_EQ(pages->currentIndex(), 1);
  for (int at = 462; at <= 479; ++at) {
    if (at == 478) continue;
    QCheckBox* box = FlagBox(&window, at);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->isChecked(), original.Flag(static_cast<MsaFlag>(at))) << at;
  }
  auto* view = Child<QComboBox>(&window, "sourceView");
  EXPECT_EQ(view->currentIndex(), 2);
  EXPECT_EQ(view->currentText(), " Усатая диаграмма");
  view->setCurrentIndex(0);
  EXPECT_EQ(window.Edited().SourceView(), msa::GrrSourceView::None);
  // No control of another kind's page is made.
  EXPECT_EQ(window.findChild<QCheckBox*>("flag499"), nullptr);
  EXPECT_EQ(window.findChild<QCheckBox*>("flag543"), nullptr);
  test::ExpectOwnMnemonics(&window);

  test::MakeActive(&window);
  QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages->currentIndex(), 0);
  QTest::keyClick(&window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages->currentIndex(), 1);
  window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pages->currentIndex(), 0);
  // The manual's picture (docs/screenshots) shows the page as a new configuration has it.
  ui::MsaChartOptionsWindow shot(MsaChartOptions(), 1, false);
  shot.resize(shot.sizeHint());
  test::SaveScreenshot(shot, "msa_chart_options.png");
}

// Enter confirms from any control, also after the focus has been on OK and moved on (OK must
// stay the dialog's default button).
TEST_F(MsaChartOptionsWindow, EnterConfirmsAfterTheFocusHasBeenOnOk) {
  ui::MsaChartOptionsWindow window(original, 6, false);
  window.show();
  test::MakeActive(&window);
  QPushButton* ok = window.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  ok->setFocus();
  QCheckBox* kappa = FlagBox(&window, 552);
  kappa->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), kappa);
  QTest::keyClick(kappa, Qt::Key_Space);
  QTest::keyClick(kappa, Qt::Key_Return);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.Edited().Flag(MsaFlag::RangeKappa));
}

TEST_F(MsaChartOptionsWindow, PagesByKindAndTheCommonPageOnRequest) {
  const struct {
    int kind;
    bool openCommon;
    int pages;
    int current;
    const char* kindTitle;
  } kCases[] = {
      {1, true, 2, 0, " Сходимость и воспроизводимость "},
      {2, false, 2, 1, " Обследование калибра "},
      {6, false, 2, 1, " Ранжирующая система "},
      {5, false, 1, 0, ""},  // linearity: the common page alone
      {3, false, 1, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    ui::MsaChartOptionsWindow window(original, c.kind, c.openCommon);
    ASSERT_EQ(window.Pages()->count(), c.pages);
    EXPECT_EQ(window.Pages()->currentIndex(), c.current);
    if (c.pages == 2) {
      EXPECT_EQ(window.Pages()->tabText(1), c.kindTitle);
    }
    test::ExpectOwnMnemonics(&window);
  }
}

}  // namespace
}  // namespace mv
