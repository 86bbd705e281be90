/*
 * Writes a ParamTable as two JSON members of the open object. "columns" holds each column's number
 * and caption; "rows" holds each row's position, samples used, finiteness and cell texts, with
 * each text passed through SafeUtf8.
 */
#include "analysis/param_columns_json.h"

#include <string>

#include "core/cp1251.h"
#include "core/json_writer.h"

namespace mv {

void WriteParamTableJson(JsonWriter& w, const ParamTable& table, std::span<const int> positions,
                         std::span<const TParamStat> stats) {
  w.Key("columns");
  w.BeginArray();
  for (const ParamTable::Column& c : table.columns) {
    w.BeginObject();
    w.Field("number", c.number);
    w.Field("caption", c.caption);
    w.EndObject();
  }
  w.EndArray();
  w.Key("rows");
  w.BeginArray();
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    w.BeginObject();
    // positions and stats are read by row index, so each must hold at least as many entries as the
    // table has rows.
    w.Field("position", positions[r]);
    w.Field("samplesUsed", stats[r].samplesUsed);
    // Values near the limits of a double leave the figures blank.
    w.Field("finite", stats[r].finite);
    w.Key("values");
    w.BeginArray();
    for (const std::string& text : table.rows[r]) w.Value(SafeUtf8(text));
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
}

}  // namespace mv
