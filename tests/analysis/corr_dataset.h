#pragma once
// A dataset for the correlation tests: quantitative parameters "P1".."Pn" and one block whose
// samples the tests add point by point.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/correlation.h"
#include "analysis_fixture.h"
#include "support/fake_platform.h"

namespace mv {

// A dataset of `parameters` quantitative parameters "P1".."Pn" and one block.
struct CorrDataset {
  explicit CorrDataset(int parameters) {
    for (int i = 1; i <= parameters; ++i) {
      TSPCParameter p;
      p.name = "P" + std::to_string(i);
      p.decimals = 3;
      EXPECT_EQ(ds.SetParameter(0, 0, p), i);
    }
    block = test::AddTestBlock(ds, "Смена 1");
  }

  struct Point {
    std::vector<std::optional<double>> values;  // per parameter; nothing: no value
    std::uint16_t flags = 0;
  };
  // A sample of the given points; returns its position.
  int AddSample(const std::vector<Point>& points, bool active = true) {
    TSPCBlock& b = *ds.Block(block);
    EXPECT_TRUE(b.AddSample("", "", active));
    const int s = b.SampleCount();
    EXPECT_TRUE(b.Sample(s)->AddPoints(static_cast<int>(points.size())));
    for (std::size_t k = 0; k < points.size(); ++k) {
      const int p = static_cast<int>(k + 1);
      for (std::size_t i = 0; i < points[k].values.size(); ++i) {
        if (points[k].values[i]) {
          EXPECT_TRUE(ds.SetValue(block, s, p, static_cast<int>(i + 1), *points[k].values[i]));
        }
      }
      b.Sample(s)->Point(p)->SetFlags(points[k].flags);
    }
    return s;
  }
  // One sample of one point per pair (x[k], y[k]).
  void AddPairs(const std::vector<double>& x, const std::vector<double>& y, bool active = true) {
    for (std::size_t k = 0; k < x.size(); ++k) AddSample({{{x[k], y[k]}}}, active);
  }

  std::string Compute(CorrelationMatrix& m, CorrelationRequest request = {}) {
    ds.ComputeAllStats();
    SampleSelection selection;
    selection.dataset = &ds;
    selection.blocks = {block};
    return m.Compute(selection, request);
  }

  test::FakePlatform fake;
  TDatasetSPC ds;
  int block = 0;
};

}  // namespace mv
