// Every word an English picture paints is English: the chart pairs with their captions,
// conclusions and zone analyses, the histograms, the EWMA and CUSUM charts and the study charts
// are painted into a device that keeps the painted texts, and none holds a Cyrillic letter. The
// fixtures name everything the user types in Latin letters.

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "analysis/chart_texts.h"
#include "analysis/control_chart.h"
#include "analysis/ewma_cusum.h"
#include "app/histogram_window_logic.h"
#include "msa/dataset_msa.h"
#include "msa/msa_chart_options.h"
#include "msa/msa_charts.h"
#include "msa/study_builders.h"
#include "render/chart_painter.h"
#include "render/histogram_painter.h"
#include "render/msa_chart_painter.h"
#include "render/time_weighted_painter.h"
#include "spc/dataset_spc.h"
#include "support/fake_platform.h"
#include "support/gui_app.h"

namespace mv::render {
namespace {

using ::mv::test::EnsureQt;

// A paint engine that draws nothing and keeps the text of every text item, a line each.
class TextKeeper final : public QPaintEngine {
 public:
  // Claiming every feature keeps QPainter from emulating drawing through paths, so texts reach
  // this engine as text items.
  TextKeeper() : QPaintEngine(QPaintEngine::AllFeatures) {}
  using QPaintEngine::drawPolygon;
  // Returning true lets the painter become active, although nothing is drawn.
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  // A newline after each item lets CyrillicLine report the single offending text.
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts += item.text().toStdString() + "\n"; }
  Type type() const override { return QPaintEngine::User; }
  std::string texts;
};

class TextDevice final : public QPaintDevice {
 public:
  // The engine is mutable so that this const override can hand it out.
  QPaintEngine* paintEngine() const override { return &m_engine; }
  const std::string& Texts() const { return m_engine.texts; }

 protected:
  // 1600 by 1000 pixels at 96 dpi, the size of kArea; the millimetre sizes agree: 1600 / 96 × 25.4
  // ≈ 423 and 1000 / 96 × 25.4 ≈ 265.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 1600;
      case PdmHeight: return 1000;
      case PdmWidthMM: return 423;
      case PdmHeightMM: return 265;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return 0x7fffffff;
      case PdmDevicePixelRatio: return 1;
      // At ratio 1, the scaled value is the scale factor itself.
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  mutable TextKeeper m_engine;
};

// The whole device, so painters lay out as on a full picture.
const QRectF kArea(0, 0, 1600, 1000);

// The first painted line with a Cyrillic letter (U+0400..U+04FF); empty when there is none.
std::string CyrillicLine(const std::string& texts) {
  std::size_t start = 0;
  while (start < texts.size()) {
    const std::size_t end = texts.find('\n', start);
    // On the last line end is npos, and the oversized length makes substr take the rest.
    const std::string line = texts.substr(start, end - start);
    // In UTF-8, U+0400..U+04FF takes two bytes, a lead byte 0xD0..0xD3 and a continuation byte of
    // the form 10xxxxxx; U+0400 is D0 80 and U+04FF is D3 BF.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xD0 && lead <= 0xD3 && (static_cast<unsigned char>(line[i + 1]) & 0xC0) == 0x80) return line;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// Latin names everywhere: process, parameters, units, blocks. 25 samples of 5 whose mean moves
// up from sample 18, with an outlier in sample 12; an attribute block of 25 lots.
std::unique_ptr<TDatasetSPC> LatinDataset() {
  auto ds = std::make_unique<TDatasetSPC>();
  ds->processName = "Shaft turning";
  TSPCParameter diameter;
  diameter.name = "Diameter";
  diameter.unit = "mm";
  diameter.decimals = 3;
  diameter.SetTolerance(9.95, 10.05, 10.0);
  ds->SetParameter(0, 0, diameter);
  TSPCParameter rejects;
  rejects.kind = DataKind::Attr;
  rejects.name = "Rejects";
  // The tests use parameter 1 as the variable diameter and parameter 2 as the attribute rejects.
  ds->SetParameter(0, 0, rejects);
  // A variable block of samples of 5, with dates and times.
  const int line = ds->AddBlock(0, "Line A", SamplingMode::Samples, block_flag::kDates | block_flag::kTimes, 5,
                                DataKind::Var, "", "");
  TSPCBlock& block = *ds->Block(line);
  for (int s = 1; s <= 25; ++s) {
    // Samples 7 and 9 carry Latin note texts; each sample is one 24th of a day after the previous
    // one.
    block.AddSample(s == 7 ? "tool check" : "", s == 9 ? "new batch" : "", true, 45352 + s / 24.0);
    block.Sample(s)->AddPoints(5);
    for (int p = 1; p <= 5; ++p) {
      // The spread term 0.004 × ((7s + 3p) mod 5 − 2) runs from −0.008 to +0.008, e.g. s = 1, p =
      // 1 gives 10 mod 5 = 0 and 9.992; samples from 18 add 0.01, and point 1 of sample 12 adds
      // 0.05.
      const double v = 10 + 0.004 * ((s * 7 + p * 3) % 5 - 2) + (s >= 18 ? 0.01 : 0) + (s == 12 && p == 1 ? 0.05 : 0);
      ds->SetValue(line, s, p, 1, v);
    }
  }
  const int lots = ds->AddBlock(0, "Lot B", SamplingMode::Samples, block_flag::kDates, 0, DataKind::Attr, "", "");
  TSPCBlock& lot = *ds->Block(lots);
  for (int s = 1; s <= 25; ++s) {
    lot.AddSample("", "", true, 45352 + s);
    // Every third lot has 60 items and the others 50.
    lot.Sample(s)->sampleSize = s % 3 == 0 ? 60 : 50;
    lot.Sample(s)->AddPoints(1);
    // Counts cycle 0..3 by s mod 4, and lot 20 gets 9 more: 0 + 9 = 9.
    ds->SetValue(lots, s, 1, 2, s % 4 + (s == 20 ? 9 : 0));
  }
  // Statistics are computed once here, before any chart is built.
  ds->ComputeAllStats();
  return ds;
}

SampleSelection BlockOf(const TDatasetSPC& ds, int block) {
  SampleSelection s;
  s.dataset = &ds;
  s.blocks = {block};
  return s;
}

class EnglishPainting : public ::testing::Test {
 protected:
  // Qt must exist before any QPainter is made.
  void SetUp() override { EnsureQt(); }
  test::FakePlatform m_platform;
  std::unique_ptr<TDatasetSPC> m_ds = LatinDataset();
};

TEST_F(EnglishPainting, ChartPairs) {
  using K = ChartKind;
  // These options are switched on so the painted picture carries as many texts as possible.
  TChartOptions options;
  options.language = Lang::En;
  options.criteria.display = criteria_display::kAll;
  options.histogram = options.boxPlot = options.grid = options.events = options.pointLabels = true;
  options.toleranceLines = options.toleranceWidth = options.pQualityLimit = options.uQualityLimit = true;
  options.dataRange = options.individualValues = true;
  // Variable pairs use parameter 1 in block 1, and P and Np use parameter 2 in the lot block; the
  // regulation case repeats Mean with regulation limits.
  const struct {
    K upper;
    std::optional<K> lower;
    int parameter;
    int block;
    bool regulation;
  } kPairs[] = {{K::Mean, K::Range, 1, 1, false},      {K::Mean, K::StdDev, 1, 1, false},
                {K::Median, K::Range, 1, 1, false},    {K::Individuals, K::MovingRange, 1, 1, false},
                {K::Mean, std::nullopt, 1, 1, true},   {K::P, std::nullopt, 2, 2, false},
                {K::Np, std::nullopt, 2, 2, false}};
  for (const auto& c : kPairs) {
    // A copy per case keeps one case's regulation setting from reaching the next.
    TChartOptions o = options;
    o.regulationLimits = c.regulation;
    TChartTask task;
    task.selection = BlockOf(*m_ds, c.block);
    task.parameters = {c.parameter};
    std::vector<TChart> charts(c.lower ? 2 : 1);
    ASSERT_TRUE(BuildChart(charts[0], task, c.upper, o).ok);
    if (c.lower) {
      ASSERT_TRUE(BuildChart(charts[1], task, *c.lower, o).ok);
    }
    const std::string caption = ChartWindowCaption(c.upper, c.lower, task.selection, Lang::En);
    SCOPED_TRACE(caption);
    TextDevice device;
    {
      QPainter painter(&device);
      const ChartPaintOptions upper = ChartPaintOptionsFor(charts[0], o);
      const ChartPaintOptions lower = c.lower ? ChartPaintOptionsFor(charts[1], o) : ChartPaintOptions{};
      PaintChartPair(painter, kArea, caption, charts[0], c.lower ? &charts[1] : nullptr, upper, lower);
    }
    // Finding an English title shows that texts were captured, so an empty Cyrillic result cannot
    // come from a device that saw nothing.
    EXPECT_NE(device.Texts().find("Control chart"), std::string::npos);
    EXPECT_EQ(CyrillicLine(device.Texts()), "");
  }
}

TEST_F(EnglishPainting, TimeWeightedCharts) {
  TChartOptions options;
  options.language = Lang::En;
  TimeWeightedOptions weighted;
  weighted.target = 10.0;
  TChartTask task;
  task.selection = BlockOf(*m_ds, 1);
  task.parameters = {1};
  for (const TimeWeightedKind kind : {TimeWeightedKind::Ewma, TimeWeightedKind::Cusum}) {
    TimeWeightedChart chart;
    ASSERT_TRUE(BuildTimeWeightedChart(chart, task, kind, false, options, weighted).ok);
    TextDevice device;
    {
      QPainter painter(&device);
      PaintTimeWeightedChart(painter, kArea, "Diameter", chart, chart.settingsText, PaintStyle{});
    }
    EXPECT_EQ(CyrillicLine(device.Texts()), "") << TimeWeightedCode(kind);
    const std::string& t = device.Texts();
    // A comma between two digits would be a comma decimal separator in the English picture; the 20
    // characters from that spot are printed on failure.
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {  // decimal points only
      EXPECT_FALSE(t[i] == ',' && std::isdigit(static_cast<unsigned char>(t[i - 1])) &&
                   std::isdigit(static_cast<unsigned char>(t[i + 1])))
          << t.substr(i - 1, 20);
    }
  }
}

TEST_F(EnglishPainting, Histograms) {
  HistogramOptions look;
  look.binNumbers = look.binEdges = look.boxPlot = look.toleranceCentre = look.sigmaLevels = true;
  look.tailAnalysis = look.numberHistograms = true;
  // These options add bin numbers, edges, a box plot, the centre, sigma levels and tail analysis
  // to the painted texts.
  HistogramWindowLogic logic(*m_ds, BlockOf(*m_ds, 1), {1}, look);
  logic.SetLanguage(Lang::En);
  // At least one histogram must come out, or the painting below proves nothing.
  ASSERT_GT(logic.Recompute(), 0u);
  HistogramPaintOptions paint;
  paint.histogram = logic.Options();
  paint.lang = Lang::En;
  TextDevice device;
  {
    QPainter painter(&device);
    const std::vector<HistogramDrawing> drawings = logic.Drawings();
    PaintHistograms(painter, kArea, drawings, paint, logic.Caption());
  }
  EXPECT_NE(device.Texts().find("Histogram"), std::string::npos);
  EXPECT_EQ(CyrillicLine(device.Texts()), "");
}

TEST_F(EnglishPainting, StudyCharts) {
  TDatasetMSA ds;
  StudyTable grr;
  // Three operators with three trials each over six parts; each row's line number is its row count
  // plus one.
  grr.headings = {"operator", "trial", "P1", "P2", "P3", "P4", "P5", "P6"};
  for (const char* op : {"Anna", "Boris", "Carl"}) {
    for (int t = 1; t <= 3; ++t) {
      std::vector<std::string> row = {op, std::to_string(t)};
      for (int p = 1; p <= 6; ++p) row.push_back(std::to_string(10 + 0.1 * p + 0.01 * ((t + p + op[0]) % 3)));
      grr.rows.push_back(row);
      grr.lines.push_back(static_cast<int>(grr.rows.size()) + 1);
    }
  }
  StudyTable calibre;
  calibre.headings = {"side", "reference", "accepts", "trials"};
  const int accepts[] = {0, 2, 5, 8, 12, 15, 18, 20};
  for (int i = 0; i < 8; ++i) {
    // Eight reference values per side: acceptances rise from 0 to 20 of 20 trials at LSL, and
    // their complement falls at USL.
    calibre.rows.push_back({"LSL", std::to_string(9.930 + 0.005 * i), std::to_string(accepts[i]), "20"});
    calibre.rows.push_back({"USL", std::to_string(10.035 + 0.005 * i), std::to_string(20 - accepts[i]), "20"});
  }
  StudyTable bias;
  bias.headings = {"value"};
  // Twelve values cycling 10.00, 10.01, 10.02, 10.03.
  for (int i = 0; i < 12; ++i) bias.rows.push_back({std::to_string(10.0 + 0.01 * (i % 4))});
  StudyTable linearity;
  linearity.headings = {"reference", "value"};
  for (int p = 1; p <= 5; ++p) {
    // Five references 2..10 with ten values each: the reference plus 0.01 × p plus 0, 0.02 or
    // 0.04.
    for (int i = 0; i < 10; ++i) linearity.rows.push_back({std::to_string(2 * p), std::to_string(2 * p + 0.01 * p + 0.02 * (i % 3))});
  }
  StudyTable attribute;
  attribute.headings = {"part", "A1", "A2", "B1", "B2", "ref"};
  for (int p = 1; p <= 20; ++p) {
    const std::string ref = p >= 10 ? "1" : "0";
    // The reference is 0 for parts below 10 and 1 from 10; A1 differs from it on part 9 and B2 on
    // part 15.
    attribute.rows.push_back({std::to_string(p), p == 9 ? "1" : ref, ref, ref, p == 15 ? "0" : ref, ref});
  }
  for (StudyTable* t : {&calibre, &bias, &linearity, &attribute}) {
    // Line numbers for these tables start at 2.
    for (std::size_t i = 0; i < t->rows.size(); ++i) t->lines.push_back(static_cast<int>(i) + 2);
  }
  StudyBuildOptions o;
  o.method = GrrMethodKind::AverageRange;
  o.reference = 10.0;
  o.lsl = 9.95;
  o.usl = 10.05;
  o.operatorNames = {"Anna", "Boris"};
  const struct {
    int kind;
    const StudyTable* table;
    std::vector<msa::MsaChartKind> charts;
  } kStudies[] = {
      {1, &grr, {msa::MsaChartKind::Average, msa::MsaChartKind::Range, msa::MsaChartKind::Histogram}},
      {2, &calibre, {msa::MsaChartKind::Calibre}},
      {4, &bias, {msa::MsaChartKind::Bias}},
      {5, &linearity, {msa::MsaChartKind::Linearity}},
      {6, &attribute, {msa::MsaChartKind::Attribute}},
  };
  msa::MsaChartOptions options;
  using F = msa::MsaFlag;
  // Every flag is on, so conclusions, legends, analyses and tables are all painted.
  for (const F flag : {F::Conclusion, F::GrrLegend, F::GrrValueLabels, F::GrrReferenceSeries, F::GrrPartMeanSeries,
                       F::GrrOperatorMeanLevels, F::GrrToleranceLimits, F::GrrDataArea, F::GrrIndividualValues,
                       F::GrrPartRangeSeries, F::GrrOperatorRangeLevels, F::GrrDeviationsFromReference,
                       F::GrrOperatorHistograms, F::GrrOperatorCurves, F::GrrTvAnalysis, F::GrrDeviationAnalysis,
                       F::GrrOperatorTable, F::BiasToleranceLimits, F::BiasDensityCurve, F::BiasMeanInterval,
                       F::BiasBoxPlot, F::BiasColumnNumbers, F::BiasColumnCounts, F::BiasColumnBounds,
                       F::CalibreProbabilityPaper, F::CalibreGrid, F::RangeEffectiveness, F::RangeMissedAndFalse,
                       F::RangeKappa}) {
    options.SetFlag(flag, true);
  }
  for (const auto& s : kStudies) {
    StudyBuildResult built = BuildStudyFromTable(s.kind, *s.table, o);
    ASSERT_TRUE(built.study) << built.error;
    // The detail and parameter get Latin names too, so any text taken from them is Latin.
    built.study->detail = ds.FindOrAddElement(3, "Shaft");
    built.study->parameterId = static_cast<std::uint32_t>(ds.FindOrAddParameter(built.study->detail, "D", "mm", 3, 9.95, 10.05, 10.0));
    built.study->tvApproach.mode = 1;
    built.study->tvApproach.surrogateSigma = 0.1;
    ASSERT_TRUE(ds.AddStudy(std::move(built.study)));
    // StudyCount is the 1-based index of the study just added.
    const TMSAInspection& study = ds.Study(ds.StudyCount());
    for (const msa::MsaChartKind chart : s.charts) {
      SCOPED_TRACE(msa::MsaChartWord(chart));
      TextDevice device;
      {
        QPainter painter(&device);
        PaintMsaChart(painter, kArea, ds, study, chart, options, Lang::En, PaintStyle{});
      }
      // Something must be painted for the Cyrillic check to mean anything.
      EXPECT_FALSE(device.Texts().empty());
      EXPECT_EQ(CyrillicLine(device.Texts()), "");
    }
  }
}

}  // namespace
}  // namespace mv::render
