/*
 * Writes a type 1 study as members of the JSON object the caller has open, with the bias test and
 * the run chart as nested objects. Test figures and indices are passed together with the flag that
 * says whether they were computed. Texts come from the study's formatting functions in the given
 * language.
 */
#include "analysis/type1_study_json.h"

#include "core/json_writer.h"

namespace mv {

void WriteType1StudyJson(JsonWriter& w, const Type1Study& s, Lang lang) {
  w.Field("reference", s.settings.reference);
  w.Field("k", s.settings.k);
  w.Field("l", s.settings.l);
  w.Field("toleranceWidth", s.tolerance);
  w.Field("count", s.count);
  w.Field("fewValues", s.fewValues);
  w.Field("mean", s.mean);
  w.Field("standardDeviation", s.stdDev);
  w.Field("minimum", s.minimum);
  w.Field("maximum", s.maximum);
  w.Field("bias", s.bias);
  w.Key("biasTest");
  w.BeginObject();
  w.Field("computed", s.testComputed);
  w.Field("degreesOfFreedom", s.degreesOfFreedom);
  w.Optional("t", s.t, s.testComputed);
  w.Optional("tCritical", s.tCritical, s.testComputed);
  w.Optional("pValue", s.pValue, s.testComputed);
  w.Optional("significant", s.biasSignificant, s.testComputed);
  w.Field("text", Type1BiasText(s, lang));
  w.EndObject();
  // Cg and Cgk are passed with indicesComputed, while capable and minimumTolerance are written
  // unconditionally.
  w.Optional("cg", s.cg, s.indicesComputed);
  w.Optional("cgk", s.cgk, s.indicesComputed);
  w.Field("capable", s.capable);
  w.Field("minimumTolerance", s.minTolerance);
  w.Field("verdict", Type1VerdictText(s, lang));
  w.Field("warning", Type1CountWarning(s, lang));
  w.Key("runChart");
  w.BeginObject();
  w.Field("reference", s.settings.reference);
  w.Field("lower", s.runLower);
  w.Field("upper", s.runUpper);
  w.Key("values");
  w.BeginArray();
  // The measurements in their original order, as the run chart's points.
  for (const double v : s.values) w.Value(v);
  w.EndArray();
  w.EndObject();
}

}  // namespace mv
