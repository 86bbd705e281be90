#include "ui/histogram_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "spc/spc_file.h"
#include "support/fake_platform.h"
#include "ui/analysis_settings.h"
#include "mnemonics.h"
#include "ui_test_app.h"

namespace mv {
namespace {

class HistogramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UiApp();
    m_ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
    ASSERT_TRUE(m_ds);
  }
  test::FakePlatform m_fake;
  std::unique_ptr<TDatasetSPC> m_ds;
};

// The mouse texts come from the painter's own mapping: over the middle of a drawn bar the
// status names that bar, over a value of the strip that value.
TEST_F(HistogramWindowTest, MouseTextsFollowThePaintersLayout) {
  ui::HistogramWindow* w = ui::HistogramWindow::Open(*m_ds, {m_ds.get(), {1, 2}, true, 1, 1}, {1, 3});
  ASSERT_NE(w, nullptr);
  w->resize(1000, 600);
  w->show();
  QWidget* view = w->findChild<QWidget*>("histogramView");
  ASSERT_TRUE(view);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QApplication::processEvents();
  test::ExpectWorkingMnemonics(w);
  const render::HistogramsLayout& layout = w->ScreenLayout();
  ASSERT_EQ(layout.histograms.size(), 2U);
  auto* status = w->findChild<QLabel*>("mouseText");
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const THistogram& g = w->Logic().Histograms()[i].histogram;
    const render::HistogramLayout& l = layout.histograms[i];
    ASSERT_TRUE(l.drawn);
    for (const int bin : {1, g.binCount}) {
      const auto bar = HistogramBar(g, l.axis, bin);
      ASSERT_TRUE(bar);
      QTest::mouseMove(view, QPoint(static_cast<int>((bar->left + bar->right) / 2), static_cast<int>(bar->bottom) - 2));
      EXPECT_EQ(status->text().toStdString(), w->Logic().BinText(i, bin));
    }
    ASSERT_FALSE(l.spectrum.isEmpty());
    const std::size_t last = g.uniqueValues.size() - 1;
    QTest::mouseMove(view, QPoint(static_cast<int>(std::lround(l.axis.X(g.uniqueValues[last].value))),
                                  static_cast<int>(l.spectrum.center().y())));
    EXPECT_EQ(status->text().toStdString(), w->Logic().ValueText(i, last));
    EXPECT_EQ(status->text().left(10), " Значение ");
  }
  QTest::mouseMove(view, QPoint(2, 2));  // the corner: nothing
  EXPECT_TRUE(status->text().isEmpty());
  w->close();
}

// The extended analysis panel: hidden until its command, then the tests, intervals and the
// chosen method's figures of every histogram; the choices are kept in the histogram options.
TEST_F(HistogramWindowTest, ExtendedAnalysisPanel) {
  const HistogramOptions saved = ui::HistogramWindowSettings();
  ui::HistogramWindowSettings() = HistogramOptions{};
  ui::HistogramWindow* w = ui::HistogramWindow::Open(*m_ds, {m_ds.get(), {1, 2}, true, 1, 1}, {1, 3});
  ASSERT_NE(w, nullptr);
  w->resize(1700, 780);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  auto* dock = w->findChild<QDockWidget*>("extendedPanel");
  auto* rows = w->findChild<QTreeWidget*>("extendedRows");
  auto* method = w->findChild<QComboBox*>("extendedMethod");
  auto* level = w->findChild<QComboBox*>("confidenceLevel");
  QAction* toggle = w->Command("extended");
  ASSERT_TRUE(dock && rows && method && level && toggle);
  EXPECT_FALSE(dock->isVisible());
  EXPECT_EQ(rows->topLevelItemCount(), 0);  // nothing computed while hidden

  toggle->trigger();  // F7
  QApplication::processEvents();
  EXPECT_TRUE(dock->isVisible());
  EXPECT_TRUE(w->Logic().Options().extendedAnalysis);
  EXPECT_TRUE(ui::HistogramWindowSettings().extendedAnalysis);
  ASSERT_EQ(rows->topLevelItemCount(), 2);  // both histograms
  const auto value = [rows](int top, const QString& label) {
    const QTreeWidgetItem* t = rows->topLevelItem(top);
    for (int i = 0; i < t->childCount(); ++i) {
      if (t->child(i)->text(0) == label) return t->child(i)->text(1);
    }
    return QString();
  };
  EXPECT_TRUE(value(0, QStringLiteral("Критерий Андерсона-Дарлинга")).startsWith(QStringLiteral("A² = ")));
  EXPECT_TRUE(value(0, QStringLiteral("Критерий Шапиро-Уилка")).startsWith(QStringLiteral("W = ")));
  EXPECT_FALSE(value(0, QStringLiteral("Ppk, 95 % ДИ")).isEmpty());
  EXPECT_EQ(value(0, QStringLiteral("Метод оценки пригодности")), QStringLiteral("Нормальное распределение"));

  // The roughness (second histogram) by Box-Cox at 99 %: the panel follows, the options keep it.
  method->setCurrentIndex(method->findData(static_cast<int>(CapMethod::BoxCox)));
  level->setCurrentIndex(level->findData(99));
  EXPECT_EQ(w->Logic().Options().extendedMethod, CapMethod::BoxCox);
  EXPECT_EQ(ui::HistogramWindowSettings().confidenceLevel, 99);
  EXPECT_EQ(value(1, QStringLiteral("Метод оценки пригодности")), QStringLiteral("Преобразование Бокса-Кокса"));
  EXPECT_FALSE(value(1, QStringLiteral("λ (Бокса-Кокса)")).isEmpty());
  EXPECT_FALSE(value(1, QStringLiteral("Ppk, 99 % ДИ")).isEmpty());
  EXPECT_FALSE(value(1, QStringLiteral("Предлагаемый метод")).isEmpty());

  // The transformed values on request: a histogram per transformed parameter with its normal
  // curve, the choice kept in the options.
  auto* transformed = w->findChild<QCheckBox*>("transformedHistogram");
  auto* view = w->findChild<QWidget*>("transformedView");
  ASSERT_TRUE(transformed && view);
  EXPECT_FALSE(view->isVisible());
  transformed->setChecked(true);
  QApplication::processEvents();
  EXPECT_TRUE(ui::HistogramWindowSettings().transformedHistogram);
  EXPECT_TRUE(view->isVisible());
  const HistogramWindowLogic::Transformed t = w->Logic().TransformedHistograms();
  ASSERT_FALSE(t.drawings.empty());
  EXPECT_NE(t.drawings.back().title.find("Бокс-Кокс, λ = "), std::string::npos);
  EXPECT_EQ(t.histos.back().data.Count(), w->Logic().Histograms()[1].data.Count());
  test::SaveScreenshot(*w, "histogram_extended.png");

  // Printed, the panel takes a page of its own after the histograms.
  const QString pdf = QDir::temp().filePath(QStringLiteral("mv_histogram_extended_%1.pdf").arg(QCoreApplication::applicationPid()));
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(w->Print(printer, {}));
  }
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().count("/Type /Page\n") + 0, 2);
  file.remove();
  // A method that transforms nothing says so.
  method->setCurrentIndex(method->findData(static_cast<int>(CapMethod::Percentile)));
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(w->findChild<QLabel*>("transformedNote")->isVisible());
  method->setCurrentIndex(method->findData(static_cast<int>(CapMethod::BoxCox)));
  transformed->setChecked(false);

  // A second window opens with the panel as the options left it.
  w->close();
  ui::HistogramWindow* again = ui::HistogramWindow::Open(*m_ds, {m_ds.get(), {1, 2}, true, 1, 1}, {3});
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->findChild<QDockWidget*>("extendedPanel")->isVisibleTo(again));
  EXPECT_EQ(again->findChild<QComboBox*>("extendedMethod")->currentData().toInt(), static_cast<int>(CapMethod::BoxCox));
  again->Command("extended")->trigger();
  EXPECT_FALSE(ui::HistogramWindowSettings().extendedAnalysis);
  again->close();
  ui::HistogramWindowSettings() = saved;
}

}  // namespace
}  // namespace mv
