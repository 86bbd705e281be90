#pragma once
// Pieces the bias, linearity, calibre and hypothesis-test chart models share: an axis with its
// caption and extents, a limit line that may be missing, a point of a plane, the rule that
// decides whether the chart area has room for the conclusion, and their JSON.

#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/json_writer.h"
#include "core/text.h"

namespace mv::msa {

struct KindChartAxis {
  std::string caption;
  double min = 0;
  double max = 1;
};

// {"caption", "min", "max"} of an axis (a KindChartAxis or an axis of the same fields) under `key`.
template <class Axis>
void WriteChartAxisJson(JsonWriter& w, std::string_view key, const Axis& a) {
  w.Key(key);
  w.BeginObject();
  w.Field("caption", a.caption);
  w.Field("min", a.min);
  w.Field("max", a.max);
  w.EndObject();
}

// A line at a value ("LSL", "USL", "Опорное значение"...); `exists` false: the study has none.
struct KindChartLimit {
  std::string name;
  double value = 0;
  bool exists = false;
};

struct KindChartPoint {
  double x = 0;
  double y = 0;
};

// The area's text of a chart whose figures are too large to place on an axis.
inline constexpr const char* kChartValuesTooLarge = "Невозможно построить график: значения слишком велики для вычислений";
inline std::string ChartValuesTooLargeText(Lang lang) {
  return Tr(lang, kChartValuesTooLarge);
}

// Makes the axis drawable: an empty one (min = max, or a span lost in the size of its values)
// is widened by a hundredth of its magnitude, at least 0.1, each side. False when an end is not a
// finite number, or no widening gives a span.
[[nodiscard]] bool MakeUsableAxis(KindChartAxis& axis);

// The conclusion is written under the chart only when the area leaves a plot worth reading above
// it: at least 400 x 300 pixels.
inline constexpr int kConclusionMinWidth = 400;
inline constexpr int kConclusionMinHeight = 300;
bool ConclusionHasRoom(int areaWidth, int areaHeight);

// The text cut at its CR LF pairs, each piece one line as written (joined by CR LF it gives the
// text back byte for byte).
std::vector<std::string> SplitConclusionLines(const std::string& text);

// "axes": {"x": {...}, "y": {...}}
void WriteKindAxes(JsonWriter& w, const KindChartAxis& x, const KindChartAxis& y);
// "limits": [{"name", "value", "exists"}...]
void WriteKindLimits(JsonWriter& w, const std::vector<KindChartLimit>& limits);
// "areaText": the text, or null when the chart is drawn.
void WriteAreaText(JsonWriter& w, const std::string& areaText);
void WriteStringArray(JsonWriter& w, std::string_view key, const std::vector<std::string>& lines);

}  // namespace mv::msa
