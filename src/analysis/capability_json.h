#pragma once
// The capability figures as JSON, written beside their computation: the sample statistics and
// indices of a parameter, the normality test, the box plot, the histogram and the extended
// analysis (normality tests, confidence intervals, a non-normal method), under the field names
// every batch command writes.

#include "analysis/box_plot.h"
#include "analysis/extended_capability.h"
#include "analysis/histogram.h"
#include "analysis/normality.h"
#include "analysis/param_stat.h"
#include "spc/parameter.h"

namespace mv {

class JsonWriter;

// {"computed", "enoughData", "normal", "statistic", "criticalValue", "text"} of a normality test.
void WriteNormalityJson(JsonWriter& w, const TNormality& n);
// The box plot's figures and text ({"computed": false, "text": ...} without them).
void WriteBoxPlotJson(JsonWriter& w, const TBoxPlot& b, int decimals);
// The histogram's bins, densities and unique values.
void WriteHistogramJson(JsonWriter& w, const THistogram& h);
// The members of the parameter's statistics (samples, values, sigmas, indices, nonconformity and
// normality; for an alternative parameter its nonconformity level and quality limit) inside the
// object being written.
void WriteParamStatJson(JsonWriter& w, const TParamStat& st, const TSPCParameter& param);
// The members of the extended analysis that it holds, inside the object being written.
void WriteExtendedJson(JsonWriter& w, const ExtendedAnalysis& x);

}  // namespace mv
