#pragma once
// The scatter diagram of one pair of a correlation matrix, as a model the painter draws without
// further decisions: the points of the pair (those of inactive rows as outlines, when asked
// for), both axes with their ranges and the levels drawn across them (data limits, tolerance,
// nominal), the box plot of each parameter (by individual values only), the joining line and
// the regression line of the pair. The texts under the mouse come from here too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/box_plot.h"
#include "analysis/correlation.h"
#include "analysis/correlation_settings.h"

namespace mv {

enum class ScatterLevelKind : std::uint8_t {
  Limit = 0,      // the parameter's smallest or largest possible value
  Tolerance = 1,  // LSL or USL
  Nominal = 2,
};

struct ScatterLevel {
  double value = 0;
  ScatterLevelKind kind = ScatterLevelKind::Tolerance;
};

struct ScatterAxis {
  std::string name;  // the parameter's name
  std::string unit;
  int decimals = 0;
  double min = 0;  // the range drawn, margins included; min < max
  double max = 1;
  std::vector<ScatterLevel> levels;  // every one within min..max
  bool hasBoxPlot = false;
  TBoxPlot boxPlot;
};

struct ScatterPoint {
  double x = 0;
  double y = 0;
  bool active = true;
  std::uint32_t row = 0;  // the row of the matrix (1-based)
};

struct ScatterDiagram {
  bool valid = false;  // a pair of two parameters with at least one point to show
  ScatterAxis x, y;
  std::vector<ScatterPoint> points;  // in row order
  bool joinPoints = false;           // a line from the first point to the last
  bool hasLine = false;              // the regression line y = slope * x + intercept
  double slope = 0;
  double intercept = 0;
};

// The diagram of the ordered pair (i, j) of the matrix (x parameter i, y parameter j, 0-based)
// under the settings; not valid for i == j or an index outside the matrix.
ScatterDiagram BuildScatterDiagram(const CorrelationMatrix& matrix, const TDatasetSPC& dataset, std::size_t i,
                                   std::size_t j, const CorrelationSettings& settings);

// " Точка 5 (блок 1, выборка 3, замер 2):  X=10.250, Y=3.100" and " (неактивна)" for an
// inactive point (by sample means the point number is left out).
std::string ScatterPointText(const CorrelationMatrix& matrix, const ScatterDiagram& diagram, std::size_t index);

}  // namespace mv
