#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "msa/kind_chart_parts.h"

namespace mv::msa {
namespace {

TEST(KindChartParts, UsableAxis) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double min, max;
    bool ok;
    double wantMin, wantMax;
  } kCases[] = {
      {1, 2, true, 1, 2},                  // kept as it is
      {5, 5, true, 4.9, 5.1},              // empty: 0.1 each side
      {1000, 1000, true, 990, 1010},       // a hundredth of the magnitude when that is more
      {1e300, 1e300, true, 0.99e300, 1.01e300},
      {3, 1, true, 2.9, 3.1},              // inverted: around its first end
      {0, inf, false, 0, 0},
      {std::nan(""), 1, false, 0, 0},
      {1.79e308, 1.79e308, false, 0, 0},   // no widening is finite
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
    KindChartAxis a{"", c.min, c.max};
    EXPECT_EQ(MakeUsableAxis(a), c.ok);
    if (c.ok) {
      EXPECT_NEAR(a.min, c.wantMin, std::fabs(c.wantMin) * 1e-12 + 1e-12);
      EXPECT_NEAR(a.max, c.wantMax, std::fabs(c.wantMax) * 1e-12 + 1e-12);
    }
  }
}

TEST(KindChartParts, ConclusionLinesAndRoom) {
  EXPECT_EQ(SplitConclusionLines("a. \r\nb.\r\n c"), (std::vector<std::string>{"a. ", "b.", " c"}));
  EXPECT_EQ(SplitConclusionLines("one"), std::vector<std::string>{"one"});
  EXPECT_EQ(SplitConclusionLines("a\rb\n"), std::vector<std::string>{"a\rb\n"});  // only CR LF pairs cut
  EXPECT_TRUE(ConclusionHasRoom(400, 300));
  EXPECT_FALSE(ConclusionHasRoom(399, 1000));
  EXPECT_FALSE(ConclusionHasRoom(1600, 299));
}

}  // namespace
}  // namespace mv::msa
