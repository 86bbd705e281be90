// Metasymbols in the titles of the histogram window and in the texts of chart and histogram
// prints.
#include <gtest/gtest.h>

#include "app/chart_window_logic.h"
#include "app/histogram_window_logic.h"
#include "spc/spc_file.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

const char* const kNoClosing = "Ошибка в метасимволе - имеется открывающий и отсутствует закрывающий символ %";

class WindowTitles : public ::testing::Test {
 protected:
  void SetUp() override {
    ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
    ASSERT_TRUE(ds);
    ASSERT_GE(ds->BlockCount(), 2);
    fake.log.lines.clear();  // the load's own line
  }
  HistogramWindowLogic Histograms(const std::string& title, std::vector<int> blocks) {
    HistogramOptions o;
    o.title = title;
    o.addDatasetName = false;
    return HistogramWindowLogic(*ds, {ds.get(), std::move(blocks), true, 1, 1}, {1, 3}, o);
  }
  test::FakePlatform fake;
  std::unique_ptr<TDatasetSPC> ds;
};

TEST_F(WindowTitles, HistogramTitlesTakeTheirParameterAndBlock) {
  const std::string one = ds->Block(1)->name;
  HistogramWindowLogic single = Histograms("%название_параметра% (%номер_блока%: %название_блока%), 5%%", {1});
  EXPECT_EQ(single.Title(0), ds->Parameter(1)->name + " (1: " + one + "), 5%");
  EXPECT_EQ(single.Title(1), ds->Parameter(3)->name + " (1: " + one + "), 5%");
  // Several blocks: no single block, so no block name either.
  HistogramWindowLogic both = Histograms("[%номер_блока%|%название_блока%]", {1, 2});
  EXPECT_EQ(both.Title(0), "[0|]");
  EXPECT_TRUE(fake.messages.shown.empty());
}

// A failing title shows its cut text; the error window comes once when the titles are set (or
// the options change), never while the histograms are drawn.
TEST_F(WindowTitles, AFailingHistogramTitleIsCutAndShownOnce) {
  HistogramWindowLogic w = Histograms("Брак 5% партии", {1, 2});
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{kNoClosing});
  for (int paint = 0; paint < 3; ++paint) {
    const auto drawings = w.Drawings();
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[0].title, "Брак 5");
    EXPECT_EQ(drawings[1].title, "Брак 5");
  }
  EXPECT_EQ(fake.messages.shown.size(), 1u);
  HistogramOptions o = w.Options();
  o.title = "%процесс%";
  w.SetOptions(o);
  EXPECT_EQ(w.Title(0), ds->processName);
  o.title = "%обследование%";
  w.SetOptions(o);
  EXPECT_EQ(fake.messages.Texts().back(), "Неизвестный метасимвол - %обследование%");
  EXPECT_EQ(fake.messages.shown.size(), 2u);
  // Not typed at all: the parameter's name, as before.
  o.title = "";
  w.SetOptions(o);
  EXPECT_EQ(w.Title(1), ds->Parameter(3)->name);
  EXPECT_TRUE(fake.log.lines.empty());  // the errors are not logged
}

// Prints: the header first; when it fails the caption is not tried and nothing is printed.
TEST_F(WindowTitles, PrintTextsHeaderFirst) {
  HistogramWindowLogic h = Histograms("", {2});
  std::string header = "%название_параметра%, блок %номер_блока%";
  std::string caption = "%процесс%";
  EXPECT_TRUE(h.ExpandPrintTexts(header, caption));
  EXPECT_EQ(header, ds->Parameter(1)->name + ", блок 2");
  EXPECT_EQ(caption, ds->processName);

  ChartWindowLogic chart(*ds, {ds.get(), {1}, true, 1, 1}, ChartKind::Mean, ChartKind::Range, {1, 3}, TChartOptions{});
  ASSERT_TRUE(chart.SetCurrent(1));
  header = "%название_параметра% / %название_блока%";
  caption = "%%";
  EXPECT_TRUE(chart.ExpandPrintTexts(header, caption));
  EXPECT_EQ(header, ds->Parameter(3)->name + " / " + ds->Block(1)->name);
  EXPECT_EQ(caption, "%");

  header = "Брак 5% партии";
  caption = "%обследование%";
  EXPECT_FALSE(chart.ExpandPrintTexts(header, caption));
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{kNoClosing});
  EXPECT_EQ(caption, "%обследование%");
}

}  // namespace
}  // namespace mv
