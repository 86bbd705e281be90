// The GRR charts drawn: every model, degenerate ones included, stays inside its area; the chart
// dispatch draws the area's text for a chart the study does not have; the report pictures are
// the ticked charts. With MV_SCREENSHOT_DIR set the manual's three chart pictures are written.

#include "render/msa_grr_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/msa_report.h"
#include "render/msa_chart_painter.h"
#include "render/msa_report_pictures.h"
#include "render/picture.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/gui_app.h"

namespace mv::render {
namespace {

using ::mv::test::EnsureQt;

// The fill every pixel is checked against after painting; a pixel that no longer has this value
// counts as drawn on.
constexpr QRgb kOutside = 0xFF123456;

// Draws into `area` of an image filled with a colour no painter uses; false when a pixel outside
// the area changed.
bool StaysInside(const std::function<void(QPainter&, const QRectF&)>& paint, const QRect& area = QRect(40, 30, 320, 220)) {
  // With the default area the image leaves a margin on every side. The area covers x 40..359 and y
  // 30..249, which leaves 60 px to the right and 50 px below for stray ink to land in.
  QImage image(420, 300, QImage::Format_ARGB32);
  image.fill(kOutside);
  {
    // The painter is scoped so it ends and flushes its drawing before any pixel is read.
    QPainter p(&image);
    // QRectF of a QRect covers the same pixels that QRect::contains accepts below, so the
    // painter's bounds and the check's bounds agree.
    paint(p, QRectF(area));
  }
  bool drewInside = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool inside = area.contains(x, y);
      // The first stray pixel decides the result, so the rest of the image is not scanned.
      if (!inside && image.pixel(x, y) != kOutside) return false;
      if (inside && image.pixel(x, y) != kOutside) drewInside = true;
    }
  }
  // A painter that draws nothing also fails here, not only one that spills over its edge.
  return drewInside;
}

// One operator's series gives each value a point numbered i + 1 (1..n) and gives every point the
// same `beyond` flag. The long name is too wide for a narrow legend or table.
msa::GrrChartSeries Operator(int op, std::vector<double> values, bool beyond) {
  msa::GrrChartSeries s{"Оператор с очень длинным именем " + std::to_string(op), "operator", op,
                        msa::GrrOperatorColour(op), {}, 0};
  for (std::size_t i = 0; i < values.size(); ++i)
    s.points.push_back({static_cast<int>(i) + 1, static_cast<int>(i) + 1, op, values[i], beyond});
  return s;
}

// A control-chart model with legend, value labels, operator levels, limits, warnings, a conclusion
// and an operator table all on. The x span 0.5..parts+0.5 keeps every part half a unit from the
// edges. With parts = 0 the span is 0.5..0.5, which has no width. With ymin == ymax, LCL, CL and
// UCL all fall on one row.
msa::GrrChart ControlModel(std::vector<msa::GrrChartSeries> series, double ymin, double ymax, int parts) {
  msa::GrrChart c;
  c.title = "Карта средних";
  c.legend = c.valueLabels = c.operatorLevels = true;
  c.x = {"Образцы", 0.5, parts + 0.5};
  c.y = {"X", ymin, ymax};
  c.partCount = parts;
  for (int i = 1; i <= parts; ++i) c.partNumbers.push_back(i);
  c.limits = {{"LCL", ymin, true}, {"CL", (ymin + ymax) / 2, true}, {"UCL", ymax, true}};
  c.series = std::move(series);
  c.percentLine = "100% точек за пределами контрольных границ (>=50%, достаточно)";
  c.warnings = {"Количество измерений (произведение числа контролеров на число образцов) должно быть более 15 (сейчас - 1)"};
  c.conclusion = {"Первая строка заключения, довольно длинная, чтобы переноситься по словам в узкой области графика",
                  "Вторая строка"};
  c.operatorTable.columns = {"   Контролер", " Попытки", " X сред.", " R сред.", " Сигма С"};
  // The table gets one row per series, so an empty series list leaves only the column headers.
  for (const auto& s : c.series) c.operatorTable.rows.push_back({s.name, "3", "10.0000", "0.1000", "0.0500"});
  return c;
}

// A histogram model that overruns every range. The y extent has zero height, and the deviations
// and bins reach ±5 on a ±1 axis. The box plot spans ±50, the TV band ±30 and the GRR spread ±20.
// A sigma of 0 gives a curve of no width.
msa::GrrChart HistogramModel(double sigma, bool bars) {
  msa::GrrChart c;
  c.kind = msa::MsaChartKind::Histogram;
  c.title = "Нормализованная гистограмма";
  c.legend = true;
  c.operatorHistograms = c.operatorCurves = true;
  c.sourceView = msa::GrrSourceView::BoxPlot;
  c.x = {"Среднее значение образца", -1, 1};
  c.y = {"", 0, 0};  // no height at all
  msa::GrrOperatorHistogram h;
  h.op = 1;
  h.name = "A";
  h.colour = msa::GrrOperatorColour(1);
  h.sigmaP = sigma;
  h.deviations = {-5, 0, 5};  // beyond the axis both ways
  h.bins = {{-5, 0, 10}, {0, 5, 10}};
  h.boxPlot.computed = true;
  h.boxPlot.q1 = -5;
  h.boxPlot.q3 = 5;
  h.boxPlot.lower.end = -50;
  h.boxPlot.upper.end = 50;
  c.histograms = {h};
  c.tvBand = {true, -30, 30, "TV  ( 1.0 )"};
  c.grrSpread = {true, -20, 20, "GRR = 50% [TV]"};
  if (bars) {
    // Bar values of 500, 0, -5 and 1e9 against a scale of 13 put bars beyond the scale in both
    // directions.
    c.bars = {{"A", 500, "operator", 1}, {"EV", 0, "ev", 0}, {"AV", -5, "av", 0}, {"GRR", 1e9, "bad", 0}};
    c.barScaleMax = 13;
  }
  return c;
}

// Each model is drawn twice in screen style, once in colour and once in black and white, into the
// default area.
TEST(GrrPainter, DegenerateModelsStayInsideTheirArea) {
  EnsureQt();
  // NaN is used both as point values and as the y extent's bounds.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    msa::GrrChart chart;
  } kCases[] = {
      {"zero-height extents", ControlModel({Operator(1, {10, 10, 10}, false), Operator(2, {10, 10, 10}, false)}, 10, 10, 3)},
      {"one part, one operator", ControlModel({Operator(1, {5}, true)}, 4, 6, 1)},
      {"every point beyond, far off the axis", ControlModel({Operator(1, {-1e6, 1e6, 0}, true), Operator(14, {1e6, -1e6, 0}, true)}, 0, 1, 3)},
      {"values that are not numbers", ControlModel({Operator(1, {nan, 1, nan}, true)}, nan, nan, 3)},
      {"no parts at all", ControlModel({}, 0, 1, 0)},
      {"histogram of zero sigma with bars beyond their scale", HistogramModel(0, true)},
      {"histogram with a sigma", HistogramModel(0.5, false)},
      {"only the area's text", [] {
         msa::GrrChart c;
         c.title = "Карта размахов";
         // This model sets only a title and the area text, with no axes, series or limits.
         c.areaText = std::string(msa::kGrrNoChartText);
         return c;
       }()},
  };
  const msa::MsaChartOptions options;
  for (const auto& c : kCases) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (mono ? " (black and white)" : ""));
      PaintStyle style;
      style.monochrome = mono;
      style.screen = true;
      EXPECT_TRUE(StaysInside([&](QPainter& p, const QRectF& r) { PaintGrrChart(p, r, c.chart, options, style); }));
    }
  }
  // An area too small for anything but its background.
  EXPECT_TRUE(StaysInside([&](QPainter& p, const QRectF& r) { PaintGrrChart(p, r, kCases[0].chart, options, PaintStyle{}); },
                          QRect(10, 10, 12, 8)));
}

// A realistic study: 3 persons x 10 parts x 3 trials, parts spread over 9.94..10.09, the operators
// a little apart, one careless reading on part 7 by the third operator.
class RealisticStudy {
 public:
  RealisticStudy() {
    (void)ds.CreateStudy(1);
    // From here on study 1 is used through the GRR inspection type.
    s = static_cast<TMSAInspection_GRR*>(&ds.Study(1));
    s->name = "Микрометр МК-25, диаметр вала";
    s->data.trials = 3;
    s->data.parts = 10;
    s->data.operatorsArePersons = true;
    s->data.decimals = 3;
    s->data.method = GrrMethodKind::AverageRange;
    const double base[10] = {10.06, 9.97, 10.03, 9.94, 10.01, 9.98, 10.09, 9.99, 10.04, 9.95};
    const double offsets[3] = {0.000, 0.021, -0.014};
    const char* names[3] = {"Иванов И.И.", "Петрова А.С.", "Сидоров П.В."};
    // A fixed seed makes the readings, and so the saved pictures, the same at every run.
    std::uint32_t seed = 12345;
    const auto noise = [&seed] {
      // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
      seed = seed * 1103515245u + 12345u;
      // (seed >> 8) % 2001 gives 0..2000, which becomes -1..1 and then ±0.012. For example, 2000
      // maps to 1.0 and then to 0.012.
      return (static_cast<double>((seed >> 8) % 2001) - 1000.0) / 1000.0 * 0.012;
    };
    for (int k = 0; k < 3; ++k) {
      GrrOperator& op = s->data.operators.emplace_back();
      // Each operator is bound to a person found or added by name in element list 1.
      op.person = ds.FindOrAddElement(1, names[k]);
      for (std::size_t t = 0; t < 3; ++t)
        for (std::size_t p = 0; p < 10; ++p) op.values[t][p] = std::round((base[p] + offsets[k] + noise()) * 1000) / 1000;
    }
    // This raises operator 3's second trial on part 7 (zero-based indices 2, 1, 6) by 0.09. It is
    // the careless reading that the range check at the end of the second test expects beyond UCL.
    s->data.operators[2].values[1][6] += 0.09;
    for (std::size_t p = 0; p < 10; ++p) {
      // Each part's reference is its base value before any operator offset or noise.
      s->data.partList[p].hasReference = true;
      s->data.partList[p].reference = base[p];
    }
  }
  // Members are built in declaration order, so the fake platform exists before the dataset is
  // constructed.
  test::FakePlatform fake;
  TDatasetMSA ds;
  TMSAInspection_GRR* s = nullptr;
};

TEST(GrrPainter, TheThreeChartsOfARealisticStudy) {
  EnsureQt();
  RealisticStudy study;
  msa::MsaChartOptions options;
  // Both flags are switched on so the charts carry their TV-analysis and operator-histogram parts.
  options.SetFlag(msa::MsaFlag::GrrTvAnalysis, true);
  options.SetFlag(msa::MsaFlag::GrrOperatorHistograms, true);
  const char* dir = std::getenv("MV_SCREENSHOT_DIR");
  const struct {
    msa::MsaChartKind kind;
    const char* file;
  } kCharts[] = {{msa::MsaChartKind::Average, "grr_average_chart.png"},
                 {msa::MsaChartKind::Range, "grr_range_chart.png"},
                 {msa::MsaChartKind::Histogram, "grr_histogram.png"}};
  for (const auto& c : kCharts) {
    SCOPED_TRACE(c.file);
    // The model is built at the same 1600x1000 size the chart is painted at.
    const msa::GrrChart model = msa::BuildGrrChart(study.ds, *study.s, c.kind, options, Lang::Ru, 1600, 1000);
    // A non-empty area text means no chart was built; the assertion ends the test and prints the
    // text.
    ASSERT_TRUE(model.areaText.empty()) << model.areaText;
    EXPECT_FALSE(model.conclusion.empty());
    QImage image = BlankPicture(1600, 1000);
    {
      QPainter p(&image);
      PaintMsaChart(p, QRectF(0, 0, 1600, 1000), study.ds, *study.s, c.kind, options, Lang::Ru, PaintStyle{});
    }
    // The operators' colours are on the picture.
    bool found = false;
    // The colour operator 1 gets under the default style, which is the style the chart is painted
    // with.
    const QColor first = OperatorColour(msa::GrrOperatorColour(1), PaintStyle{});
    // Every second pixel in both directions is sampled, about a quarter of the image, and the scan
    // stops at the first match.
    for (int y = 0; y < image.height() && !found; y += 2)
      for (int x = 0; x < image.width() && !found; x += 2) found = image.pixelColor(x, y) == first;
    EXPECT_TRUE(found);
    // Pictures are written only when the variable is set and not empty.
    if (dir != nullptr && *dir != '\0') {
      std::string error;
      EXPECT_TRUE(SavePicture(image, (std::filesystem::path(dir) / c.file).string(), error)) << error;
    }
  }
  // The range chart of the careless reading has a point beyond its upper limit.
  const msa::GrrChart range = msa::BuildGrrChart(study.ds, *study.s, msa::MsaChartKind::Range, options, Lang::Ru, 1600, 1000);
  // `outside` counts the points beyond their limits, so the careless reading must make it at least
  // 1.
  EXPECT_GE(range.outside, 1);
}

TEST(GrrPainter, AChartTheKindDoesNotHaveDrawsTheAreaText) {
  EnsureQt();
  RealisticStudy study;
  QImage blank = BlankPicture(400, 300);
  QImage drawn = BlankPicture(400, 300);
  {
    QPainter p(&drawn);
    // A bias chart is asked of a GRR study, so the dispatch has no chart to draw.
    PaintMsaChart(p, QRectF(0, 0, 400, 300), study.ds, *study.s, msa::MsaChartKind::Bias, msa::MsaChartOptions{},
                  Lang::Ru, PaintStyle{});
  }
  // QImage equality compares pixel contents, so any drawn text makes the images differ.
  EXPECT_NE(blank, drawn);  // the text is there
  // The page form, with a title and a caption around the chart, must also keep to its area.
  EXPECT_TRUE(StaysInside([&](QPainter& p, const QRectF& r) {
    PaintMsaChartPage(p, r, "Заголовок", "Подпись", study.ds, *study.s, msa::MsaChartKind::Histogram,
                      msa::MsaChartOptions{}, Lang::Ru, PaintStyle{});
  }));
}

TEST(GrrReportPictures, TheTickedChartsBesideTheDocument) {
  EnsureQt();
  RealisticStudy study;
  // Slots after kRepLanguage tick the report's pictures; offsets 1, 3 and 5 are set here.
  study.ds.reportSettings[TDatasetMSA::kRepLanguage + 1] = 1;  // average chart
  study.ds.reportSettings[TDatasetMSA::kRepLanguage + 3] = 1;  // histogram
  study.ds.reportSettings[TDatasetMSA::kRepLanguage + 5] = 1;  // bias: not a chart of a GRR study
  test::TempFolder folder;
  const msa::MsaChartOptions options;
  // The call returns the file names it wrote in the folder, in order.
  const auto names = WriteMsaReportPictures(study.ds, *study.s, options, Lang::Ru, folder.path());
  const std::string id = std::to_string(study.s->id);
  // The bias tick writes no file, so exactly two names come back: average first, then histogram.
  ASSERT_EQ(names, (std::vector<std::string>{"msa_" + id + "_average.jpg", "msa_" + id + "_histogram.jpg"}));
  for (const std::string& n : names) {
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(folder.Path(n))));
    EXPECT_EQ(picture.width(), 1000);  // the default report picture: 1000 px wide, 80 % high
    EXPECT_EQ(picture.height(), 800);
  }
  // The report places them.
  msa::MsaReportContext ctx = msa::MsaReportContextOf(study.ds, *study.s);
  ctx.pictures = names;
  // The GRR results computed from the study are what the report writer is given.
  const auto results = msa::ComputeGrr(*study.s, study.ds);
  const auto document = msa::WriteMsaReport(*results, ctx, *study.s, folder.path());
  // An empty result means no document was written.
  ASSERT_TRUE(document);
  const std::string html = test::ReadFileBytes(*document);
  // Each picture is referred to by its bare file name, so the pictures sit in the same folder as
  // the document.
  for (const std::string& n : names) EXPECT_NE(html.find("src=\"" + n + "\""), std::string::npos) << n;
}

}  // namespace
}  // namespace mv::render
