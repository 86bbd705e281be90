#pragma once
// A correlation matrix as JSON, written beside its computation: the critical value, the rows,
// each parameter (normality, box plot), the matrix cells and every ordered pair, as members of
// the object being written.

#include "analysis/correlation.h"

namespace mv {

class JsonWriter;
class TDatasetSPC;

void WriteCorrelationJson(JsonWriter& w, const CorrelationMatrix& m, const TDatasetSPC& ds);

}  // namespace mv
