#pragma once
// The parameters' table as JSON, written beside its computation: the columns (number and
// caption) and a row per parameter (its position, the samples used, whether its figures are
// finite and the cells' texts), as members of the object being written.

#include <span>

#include "analysis/param_columns.h"
#include "analysis/param_stat.h"

namespace mv {

class JsonWriter;

// `positions` and `stats` are per row of the table.
void WriteParamTableJson(JsonWriter& w, const ParamTable& table, std::span<const int> positions,
                         std::span<const TParamStat> stats);

}  // namespace mv
