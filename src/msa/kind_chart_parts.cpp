/*
 * Small pieces that every kind chart uses. MakeUsableAxis widens a degenerate axis before anything
 * is placed on it. ConclusionHasRoom decides whether text goes under the chart, and
 * SplitConclusionLines cuts that text into lines. The Write functions emit the JSON pieces that
 * each chart writer calls in its own order.
 */
#include "msa/kind_chart_parts.h"

#include <algorithm>
#include <cmath>

namespace mv::msa {

bool MakeUsableAxis(KindChartAxis& axis) {
  if (!std::isfinite(axis.min) || !std::isfinite(axis.max)) return false;
  if (axis.max > axis.min) return true;
  // Reached only when max is not above min, so the new span is centred on min. For min = max = 5,
  // pad is 0.1 and the axis becomes 4.9..5.1; for 1000 the pad is 10, giving 990..1010.
  const double mid = axis.min;
  const double pad = std::max(0.1, std::fabs(mid) * 0.01);
  axis.min = mid - pad;
  axis.max = mid + pad;
  // Near the limits of a double, the widened ends can overflow or the pad can vanish in rounding;
  // either case returns false.
  return std::isfinite(axis.min) && std::isfinite(axis.max) && axis.max > axis.min;
}

bool ConclusionHasRoom(int areaWidth, int areaHeight) {
  return areaWidth >= kConclusionMinWidth && areaHeight >= kConclusionMinHeight;
}

std::vector<std::string> SplitConclusionLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    // Only the CR LF pair splits. A lone CR or LF stays inside its line, and a trailing CR LF
    // yields a final empty line.
    const std::size_t at = text.find("\r\n", from);
    if (at == std::string::npos) {
      lines.push_back(text.substr(from));
      return lines;
    }
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
}


void WriteKindAxes(JsonWriter& w, const KindChartAxis& x, const KindChartAxis& y) {
  w.Key("axes");
  w.BeginObject();
  WriteChartAxisJson(w, "x", x);
  WriteChartAxisJson(w, "y", y);
  w.EndObject();
}

void WriteKindLimits(JsonWriter& w, const std::vector<KindChartLimit>& limits) {
  w.Key("limits");
  w.BeginArray();
  for (const KindChartLimit& l : limits) {
    w.BeginObject();
    w.Field("name", l.name);
    w.Field("value", l.value);
    w.Field("exists", l.exists);
    w.EndObject();
  }
  w.EndArray();
}

void WriteAreaText(JsonWriter& w, const std::string& areaText) {
  w.Key("areaText");
  if (areaText.empty()) {
    w.Null();
  } else {
    w.String(areaText);
  }
}

void WriteStringArray(JsonWriter& w, std::string_view key, const std::vector<std::string>& lines) {
  w.Key(key);
  w.BeginArray();
  for (const std::string& l : lines) w.String(l);
  w.EndArray();
}

}  // namespace mv::msa
