// The bias, linearity, calibre and hypothesis-test charts drawn into pictures: realistic studies
// (saved for the manual with MV_SCREENSHOT_DIR set) and degenerate models, none of which may
// change a pixel outside the area it was given.

#include "render/msa_kind_painters.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "msa/attribute_study.h"
#include "msa/calibre_study.h"
#include "msa/dataset_msa.h"
#include "render/picture.h"
#include "support/fake_platform.h"
#include "support/gui_app.h"

namespace mv::render {
namespace {

using namespace mv::msa;

using ::mv::test::EnsureQt;

// A small deterministic wobble in -1..1 (the same pictures at every run).
double Wobble(int i) { return std::sin(i * 12.9898) * 0.5 + std::sin(i * 4.1414 + 1.3) * 0.5; }

// The fixture's studies are added to its own dataset, and the fake platform is built before it in
// declaration order.
class MsaKindPainters : public ::testing::Test {
 protected:
  // Qt is made ready before each test.
  void SetUp() override { EnsureQt(); }

  // A bias study of 20 readings around 10.006 ± 0.012 against a reference of 10.0, each rounded to
  // three decimals. Wobble stays within -1..1, so the readings stay within that band.
  const TMSAInspection_Bias& BiasStudy() {
    auto s = std::make_unique<TMSAInspection_Bias>();
    s->part.reference = 10.0;
    for (int i = 0; i < 20; ++i) s->part.values.push_back(std::round((10.006 + 0.012 * Wobble(i)) * 1000) / 1000);
    s->detail = ds.FindOrAddElement(3, "Вал");
    s->parameterId = static_cast<std::uint32_t>(ds.FindOrAddParameter(s->detail, "Диаметр", "мм", 3, 9.96, 10.04, 10.0));
    // The TV approach is set to mode 1 with a surrogate sigma of 0.01.
    s->tvApproach.mode = 1;
    s->tvApproach.surrogateSigma = 0.01;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
    // The added study is the last one, at index StudyCount(). The returned reference stays owned
    // by `ds`.
    return static_cast<const TMSAInspection_Bias&>(ds.Study(ds.StudyCount()));
  }

  // Five parts at references 2, 4, 6, 8 and 10, with 12 readings each. Bias is 0.45 - 0.13 * ref ±
  // 0.35, so it falls from 0.19 at ref 2 to -0.85 at ref 10, giving a sloped line.
  const TMSAInspection_Linearity& LinearityStudy() {
    auto s = std::make_unique<TMSAInspection_Linearity>();
    int n = 0;
    for (int k = 0; k < 5; ++k) {
      const double ref = 2.0 + 2.0 * k;
      MsaPart part{0, ref, {}};
      // `n` runs 1..60 across all parts, so no two readings share a wobble.
      for (int i = 0; i < 12; ++i) part.values.push_back(ref + 0.45 - 0.13 * ref + 0.35 * Wobble(++n));
      s->parts.push_back(part);
    }
    s->tvApproach.mode = 1;
    s->tvApproach.surrogateSigma = 1.0;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
    return static_cast<const TMSAInspection_Linearity&>(ds.Study(ds.StudyCount()));
  }

  // The calibre study is returned by value and never added to the dataset. Each side has 10 parts
  // 0.005 apart, starting at -0.075 on side 1 and at 0.030 on side 2.
  TMSAInspection_Calibr CalibreStudy() {
    TMSAInspection_Calibr s;
    const auto side = [](int no, double limit, double from, const std::vector<int>& accepts) {
      CalibreSide c;
      c.active = true;
      c.side = static_cast<std::uint8_t>(no);
      c.limit = limit;
      for (std::size_t i = 0; i < accepts.size(); ++i) {
        c.parts.push_back({from + 0.005 * static_cast<double>(i), 0, 20, static_cast<std::uint8_t>(accepts[i])});
      }
      // Probabilities are derived from the parts, so this must follow the loop that adds them.
      UpdateProbabilities(c);
      return c;
    };
    s.decimals = 3;
    // The counts rise along side 1 and fall along side 2.
    s.sides[0] = side(1, -0.050, -0.075, {0, 0, 2, 5, 8, 12, 15, 18, 20, 20});
    s.sides[1] = side(2, 0.045, 0.030, {20, 20, 18, 15, 12, 8, 5, 2, 0, 0});
    return s;
  }

  // An attribute study with 3 operators, 3 trials and 40 parts. Every fifth part (p % 5 == 0) has
  // reference decision 0 and the rest have 1.
  TMSAInspection_Range AttributeStudy() {
    TMSAInspection_Range s;
    s.operatorCount = 3;
    s.trials = 3;
    s.refMethod = 1;
    const char* names[] = {"Иванов", "Петров", "Сидоров"};
    for (int i = 0; i < 3; ++i) {
      const UniRef person = ds.FindOrAddElement(1, names[i]);
      s.operators[static_cast<std::size_t>(i)] = {1, static_cast<char>('A' + i), static_cast<std::uint32_t>(person.id)};
    }
    for (int p = 0; p < 40; ++p) {
      RangePart part;
      part.refDecision = p % 5 == 0 ? 0 : 1;
      for (int op = 1; op <= 3; ++op) {
        for (int g = 1; g <= 3; ++g) {
          // A and C slip now and then near the tolerance; B almost never.
          const bool slip = (op == 1 && (p * 7 + g) % 13 == 0) || (op == 3 && (p * 3 + g * 5) % 11 == 0) ||
                            (op == 2 && p == 17 && g == 2);
          // XOR with 1 flips a 0/1 decision to the other value.
          SetDecision(part, op, g, slip ? part.refDecision ^ 1 : part.refDecision);
        }
      }
      s.parts.push_back(part);
    }
    // Agreement is computed once, after every part has been added.
    s.UpdateAgreement();
    return s;
  }

  test::FakePlatform fake;
  TDatasetMSA ds;
};

using Draw = std::function<void(QPainter&, const QRectF&, const PaintStyle&)>;

// Draws into `area` of a picture filled with an odd colour first; true when every pixel outside
// the area kept it. `inside` counts the pixels of the area that changed.
bool StaysInside(const Draw& draw, const QRect& area, bool monochrome, int* inside = nullptr) {
  const QColor marker(1, 254, 3);
  // The image reaches 40 px past the area's right edge and 30 px past its bottom. For QRect(30,
  // 20, 640, 420) that gives 710x470, plus the margin left of and above the area's offset.
  QImage image(area.right() + 41, area.bottom() + 31, QImage::Format_ARGB32);
  image.fill(marker);
  {
    QPainter painter(&image);
    // Antialiasing is on so that smoothed edges leaking past the area also change pixels.
    painter.setRenderHint(QPainter::Antialiasing, true);
    PaintStyle style;
    style.monochrome = monochrome;
    draw(painter, QRectF(area), style);
  }
  int changed = 0;
  bool clean = true;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool same = image.pixelColor(x, y) == marker;
      if (area.contains(x, y)) {
        // Pixels inside the area are counted, not judged, so an empty drawing still returns true.
        // Callers check the count where ink is required.
        changed += same ? 0 : 1;
      } else if (!same) {
        clean = false;
      }
    }
  }
  // The count is written only when the caller asks for it.
  if (inside != nullptr) *inside = changed;
  return clean;
}

// This writes a 1000x640 screen-style picture, and only when MV_SCREENSHOT_DIR is set and not
// empty.
void Screenshot(const Draw& draw, const char* fileName) {
  const QString folder = qEnvironmentVariable("MV_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QImage image = BlankPicture(1000, 640);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    PaintStyle style;
    style.screen = true;
    draw(painter, QRectF(0, 0, 1000, 640), style);
  }
  // A failed save is reported with the file's name.
  EXPECT_TRUE(image.save(folder + QStringLiteral("/") + QLatin1String(fileName))) << fileName;
}

// Realistic studies at a large and a tiny size, in colour and black and white.
TEST_F(MsaKindPainters, RealisticStudiesDrawInsideTheirArea) {
  const MsaChartOptions options;
  const BiasChart bias = BuildBiasChart(ds, BiasStudy(), options, Lang::Ru, 1000, 640);
  const LinearityChart linearity = BuildLinearityChart(ds, LinearityStudy(), options, Lang::Ru, 1000, 640);
  const CalibreChart calibre = BuildCalibreChart(ds, CalibreStudy(), options, Lang::Ru, 1000, 640);
  const AttributeChart attribute = BuildAttributeChart(ds, AttributeStudy(), options, Lang::Ru, 1000, 640);
  // Empty area texts ensure that real charts, not the no-data text, are drawn below.
  ASSERT_TRUE(bias.areaText.empty());
  ASSERT_TRUE(linearity.areaText.empty());
  ASSERT_TRUE(calibre.areaText.empty());
  ASSERT_TRUE(attribute.areaText.empty());
  const struct {
    const char* file;
    Draw draw;
  } kCharts[] = {
      {"msa_bias_chart.png", [&](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintBiasChart(p, r, bias, options, s); }},
      {"msa_linearity_chart.png",
       [&](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintLinearityChart(p, r, linearity, options, s); }},
      {"msa_calibre_chart.png",
       [&](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintCalibreChart(p, r, calibre, options, s); }},
      {"msa_attribute_chart.png",
       [&](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintAttributeChart(p, r, attribute, options, s); }},
  };
  for (const auto& c : kCharts) {
    SCOPED_TRACE(c.file);
    for (const bool mono : {false, true}) {
      int changed = 0;
      EXPECT_TRUE(StaysInside(c.draw, QRect(30, 20, 640, 420), mono, &changed));
      // More than half of the 268800 pixels must change; 640 * 420 / 2 is 134400.
      EXPECT_GT(changed, 640 * 420 / 2);  // the chart's ground at least
      // The tiny 36x24 area is checked only for staying inside, not for ink.
      EXPECT_TRUE(StaysInside(c.draw, QRect(10, 10, 36, 24), mono));
    }
    Screenshot(c.draw, c.file);
  }
}

// Models no study gives in the ordinary way: zero-height extents, one part, one operator, every
// point beyond, numbers without a value, the no-data texts.
TEST_F(MsaKindPainters, DegenerateModelsStayInside) {
  const MsaChartOptions options;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Draw> draws;

  BiasChart bias = BuildBiasChart(ds, BiasStudy(), options, Lang::Ru, 1000, 640);
  BiasChart flat = bias;
  // Setting min and max to one value gives an x span of no width.
  flat.x.min = flat.x.max = 10.0;  // a span of no width
  flat.reference.value = 1e300;
  flat.intervalLow = -1e300;
  BiasChart empty;
  empty.title = "Гр\x61фик смещения";
  empty.areaText = "Недостаточно данных для построения графика";
  // The third entry is a freshly built chart, drawn again beside the altered ones.
  for (const BiasChart& c : {flat, empty, BuildBiasChart(ds, BiasStudy(), options, Lang::Ru, 1000, 640)}) {
    // Each chart is captured by value because the initializer list's elements end with the loop,
    // while `draws` outlives it.
    draws.push_back([c, options](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintBiasChart(p, r, c, options, s); });
  }

  LinearityChart lin = BuildLinearityChart(ds, LinearityStudy(), options, Lang::Ru, 1000, 640);
  LinearityChart onePart = lin;
  // One part with no band, an x span of no width at its reference, and a y extent of zero height.
  onePart.parts.resize(1);
  onePart.band.clear();
  onePart.x.min = onePart.x.max = onePart.parts[0].reference;
  onePart.y.min = onePart.y.max = 0;
  LinearityChart beyond = lin;
  // Every part is marked outside the band with a bias of 1e6. Its deviations are NaN and ±1e300,
  // and the line's end is NaN.
  for (LinearityChartPart& p : beyond.parts) {
    p.biasInBand = false;
    p.bias = 1e6;
    p.deviations = {nan, -1e300, 1e300};
  }
  beyond.lineTo = {nan, nan};
  LinearityChart failed;
  failed.areaText = "Недостаточно данных для проверки линейности";
  for (const LinearityChart& c : {onePart, beyond, failed}) {
    draws.push_back(
        [c, options](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintLinearityChart(p, r, c, options, s); });
  }

  CalibreChart cal = BuildCalibreChart(ds, CalibreStudy(), options, Lang::Ru, 1000, 640);
  // One side with a single point, an x span of no width, and a curve running from -1e300 to 1e300,
  // drawn with paper and grid on.
  CalibreChart oneSide = cal;
  oneSide.sides.resize(1);
  oneSide.sides[0].points.resize(1);
  oneSide.x.min = oneSide.x.max = 0;
  oneSide.sides[0].curve = {{-1e300, oneSide.y.min}, {1e300, oneSide.y.max}};
  oneSide.paper = oneSide.grid = true;
  CalibreChart none;
  none.areaText = "Нет данных ни по одному из пределов калибра";
  for (const CalibreChart& c : {oneSide, none}) {
    draws.push_back(
        [c, options](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintCalibreChart(p, r, c, options, s); });
  }

  AttributeChart att = BuildAttributeChart(ds, AttributeStudy(), options, Lang::Ru, 1000, 640);
  AttributeChart oneOperator = att;
  oneOperator.operators.resize(1);
  // One operator with effectiveness 0 and miss 100, an effectiveness axis of no width at 100, a
  // rate axis topped at 0, and a 2000-character warning.
  oneOperator.operators[0].effectiveness = {"A", 0, 0, 0, 3};
  oneOperator.operators[0].miss = {"A", 100, 100, 100, 3};
  oneOperator.effectivenessAxis.min = oneOperator.effectivenessAxis.max = 100;
  oneOperator.broken = true;
  oneOperator.rateAxis.max = 0;
  oneOperator.warnings = {std::string(2000, 'W')};
  AttributeChart notComputed;
  notComputed.areaText = "Исходные данные не подготовлены к расчетам";
  for (const AttributeChart& c : {oneOperator, notComputed}) {
    draws.push_back(
        [c, options](QPainter& p, const QRectF& r, const PaintStyle& s) { PaintAttributeChart(p, r, c, options, s); });
  }

  // Each model is drawn into a 420x300 area in colour and into a 12x9 area in black and white.
  for (std::size_t i = 0; i < draws.size(); ++i) {
    // The index identifies the case: 0-2 are bias, 3-5 linearity, 6-7 calibre and 8-9 attribute.
    SCOPED_TRACE(i);
    EXPECT_TRUE(StaysInside(draws[i], QRect(25, 15, 420, 300), false));
    EXPECT_TRUE(StaysInside(draws[i], QRect(5, 5, 12, 9), true));
  }
}

// The coloured background is the screen's: a picture or a page is white whatever the option.
TEST(MsaChartBackgroundTest, ColouredOnlyOnScreen) {
  MsaChartOptions on;
  PaintStyle screen;
  screen.screen = true;
  // The coloured ground is used only when the flag is on, the style is the screen's, and the style
  // is not monochrome.
  EXPECT_EQ(MsaChartBackground(on, screen), QColor(255, 251, 240));
  // A default style is not the screen's, so the background is white even with the flag on.
  EXPECT_EQ(MsaChartBackground(on, PaintStyle{}), QColor(Qt::white));
  MsaChartOptions off;
  off.SetFlag(MsaFlag::ColouredBackground, false);
  EXPECT_EQ(MsaChartBackground(off, screen), QColor(Qt::white));
  screen.monochrome = true;
  // Black and white overrides the flag even on screen.
  EXPECT_EQ(MsaChartBackground(on, screen), QColor(Qt::white));
}

}  // namespace
}  // namespace mv::render
