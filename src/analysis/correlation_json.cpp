/*
 * Writes a finished correlation matrix as members of the JSON object in progress: the critical
 * value, the row counts, one object per parameter, a square grid of cell texts, and then every
 * ordered pair with its figures and texts. Parameters are looked up by their dataset position, so
 * the dataset passed in must be the one the matrix was built from.
 */
#include "analysis/correlation_json.h"

#include "analysis/capability_json.h"
#include "core/cp1251.h"
#include "core/json_writer.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// The dataset parameter supplies the name, unit and decimals. valueCount is the parameter's active
// count, meaning only values in active rows.
void WriteParameter(JsonWriter& w, const TDatasetSPC& ds, const CorrelationMatrix& m, std::size_t i) {
  const CorrParameter& p = m.Parameter(i);
  const TSPCParameter& param = *ds.Parameter(p.position);
  w.BeginObject();
  w.Field("position", p.position);
  w.Field("name", SafeUtf8(param.name));
  w.Field("unit", SafeUtf8(param.unit));
  w.Field("valueCount", p.data.activeCount);
  w.Key("normality");
  WriteNormalityJson(w, p.normality);
  w.Field("normalityCell", NormalityCellText(p.normality));
  // Box plots are filled only by individual values, so in Means mode the key is not written.
  if (m.Mode() == CorrelationMode::Values) {
    w.Key("boxPlot");
    WriteBoxPlotJson(w, p.boxPlot, param.decimals);
  }
  w.EndObject();
}

// i and j are written as dataset positions, not as matrix indexes.
void WritePair(JsonWriter& w, const CorrelationMatrix& m, std::size_t i, std::size_t j) {
  const CorrPair& p = m.Pair(i, j);
  const PairStatistics& s = p.stats;
  const PairRowCounts rows = m.RowCounts(i, j);
  w.BeginObject();
  w.Field("i", m.Parameter(i).position);
  w.Field("j", m.Parameter(j).position);
  w.Field("n", s.n);
  w.Field("inactive", rows.Inactive());
  w.Field("filtered", rows.filtered);
  w.Field("computed", s.computed);
  w.Optional("r", s.r, s.computed);
  w.Field("critical", p.critical);
  w.Field("significance", static_cast<int>(p.significance));
  w.Field("significanceText", SignificanceText(p.significance));
  w.Field("line", s.hasLine);
  w.Optional("slope", s.slope, s.hasLine);
  w.Optional("intercept", s.intercept, s.hasLine);
  w.Field("pairLine", m.PairLine(i, j));
  w.Field("pointsLine", m.PointsLine(i, j));
  w.EndObject();
}

}  // namespace

void WriteCorrelationJson(JsonWriter& w, const CorrelationMatrix& m, const TDatasetSPC& ds) {
  w.Key("critical");
  w.BeginObject();
  w.Field("value", m.Critical());
  w.Field("automatic", !m.ManualCritical());
  w.Field("text", m.CriticalText());
  w.EndObject();
  w.Key("rows");
  w.BeginObject();
  w.Field("all", m.RowCount());
  w.Field("active", m.ActiveRowCount());
  // Inactive rows are all rows less the active ones: 10 rows with 7 active give 3.
  w.Field("inactive", m.RowCount() - m.ActiveRowCount());
  w.Field("filtered", m.FilteredRowCount());
  w.EndObject();
  w.Key("parameters");
  w.BeginArray();
  for (std::size_t i = 0; i < m.ParameterCount(); ++i) WriteParameter(w, ds, m, i);
  w.EndArray();
  w.Key("matrix");
  w.BeginArray();
  for (std::size_t i = 0; i < m.ParameterCount(); ++i) {
    w.BeginArray();
    for (std::size_t j = 0; j < m.ParameterCount(); ++j) {
      const PairStatistics& s = m.Pair(i, j).stats;
      w.BeginObject();
      // The diagonal never carries an r, and its text is empty.
      w.Optional("r", s.r, i != j && s.computed);
      w.Field("text", m.CellText(i, j));
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndArray();
  w.Key("pairs");
  w.BeginArray();
  // Both orders are written, because (i, j) and (j, i) have different regression lines. With 3
  // parameters this gives 6 pair objects.
  for (std::size_t i = 0; i < m.ParameterCount(); ++i) {
    for (std::size_t j = 0; j < m.ParameterCount(); ++j) {
      if (i != j) WritePair(w, m, i, j);
    }
  }
  w.EndArray();
}

}  // namespace mv
