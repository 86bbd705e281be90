#pragma once
// A type-1 gauge study as JSON, written beside its computation: the settings, the figures, the
// bias test, the indices with the verdict and the run chart's values, as members of the object
// being written.

#include "analysis/type1_study.h"
#include "core/text.h"

namespace mv {

class JsonWriter;

void WriteType1StudyJson(JsonWriter& w, const Type1Study& s, Lang lang);

}  // namespace mv
