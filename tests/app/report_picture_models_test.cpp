/*
 * Tests that report picture models are prepared from an example dataset without opening any
 * window. Four jobs yield four models: a chart pair, a histogram over two parameters, a picture of
 * unknown type and a histogram with no parameters. A model that fails carries its reason as text,
 * and no message is shown.
 */
#include "app/report_picture_models.h"

#include <gtest/gtest.h>

#include "spc/spc_file.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// The models carry everything the painters draw: the charts with the dataset's block names, the
// histograms with their drawings; a picture that cannot be made says why, and no window opens.
TEST(ReportPictureModels, ChartsAndHistogramsOfTheReportsBlockInItsLanguage) {
  test::FakePlatform fake;
  // MV_SOURCE_DIR is set by the build; the test needs the example file on disk.
  auto ds = LoadDatasetFile(std::string(MV_SOURCE_DIR) + "/examples/demo.mvl");
  ASSERT_TRUE(ds);
  ReportPictureContext context;
  context.dataset = ds.get();
  context.block = 1;
  // The last sample is the block's last, so the whole block is drawn.
  context.lastSample = ds->Block(1)->SampleCount();
  context.lang = Lang::En;
  TChartOptions options;
  options.dataRange = true;
  const TReportImage pair = TReportImage::New(5, options, {});
  const TReportImage histogram = TReportImage::New(TPictureType::kHistogram, {}, {});
  // The type is changed to 99 after New so that preparation meets a type it does not know.
  TReportImage unknown = TReportImage::New(5, {}, {});
  unknown.type = 99;
  // The fourth job lists no parameters, which is why its histogram has no data.
  const ReportPictureJob jobs[] = {
      {1, &pair, {1}, "a.bmp"}, {2, &histogram, {1, 3}, "b.bmp"}, {3, &unknown, {1}, "c.bmp"}, {4, &histogram, {}, "d.bmp"}};
  const std::vector<ReportPictureModel> models = PrepareReportPictures(context, jobs);
  ASSERT_EQ(models.size(), 4u);

  const ReportPictureModel& charts = models[0];
  ASSERT_TRUE(charts.ok) << charts.reason;
  // The pair yields two charts, mean first and then range, drawn in the context's language.
  ASSERT_EQ(charts.charts.size(), 2u);
  EXPECT_EQ(charts.charts[0]->kind, ChartKind::Mean);
  EXPECT_EQ(charts.charts[1]->kind, ChartKind::Range);
  EXPECT_EQ(charts.chartOptions.language, Lang::En);
  EXPECT_EQ(charts.charts[0]->blockNames.front(), ds->Block(1)->name);
  // Each chart has one sample value per data point.
  EXPECT_EQ(charts.charts[0]->sampleValues.Entries(), charts.charts[0]->data.points.size());
  EXPECT_FALSE(charts.caption.empty());

  const ReportPictureModel& histograms = models[1];
  ASSERT_TRUE(histograms.ok) << histograms.reason;
  ASSERT_TRUE(histograms.histograms);
  // The histogram job lists two parameters and gets two drawings.
  EXPECT_EQ(histograms.drawings.size(), 2u);

  EXPECT_FALSE(models[2].ok);
  EXPECT_EQ(models[2].reason, "unknown picture type");
  EXPECT_FALSE(models[3].ok);
  EXPECT_EQ(models[3].reason, "no data for a histogram");
  // Both failures show up only in the models' reasons, never as messages.
  EXPECT_TRUE(fake.messages.shown.empty());
}

}  // namespace
}  // namespace mv
