#pragma once
// Control charts as JSON, written beside their computation: every figure, limit, zone, run-test
// hit and point the chart gives, under the field names every batch command writes.

#include <string_view>

#include "analysis/control_chart.h"
#include "analysis/ewma_cusum.h"

namespace mv {

class JsonWriter;
class TDatasetSPC;

// The scale of an attribute chart's figures: "share", "percent" or "ppm".
std::string_view AttrScaleCode(AttrScale scale);
// The chart as one object: `role` names it in a pair ("main", "secondary"); `ds` gives the
// sample sizes of attribute points; `criteriaInForce` is the count of run tests in force for
// the conclusion line.
void WriteChartJson(JsonWriter& w, const TChart& chart, std::string_view role, const TDatasetSPC& ds,
                    int criteriaInForce);
// An EWMA or CUSUM chart as one object, with the settings it was built with.
void WriteTimeWeightedChartJson(JsonWriter& w, const TimeWeightedChart& chart, const TimeWeightedOptions& o);

}  // namespace mv
