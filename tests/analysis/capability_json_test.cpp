/*
 * Checks the JSON written for a box plot, a normality result and a type-1 study that was not
 * computed. Each case writes through the Json helper into a string, then looks for keys in order
 * or compares an exact prefix. The writers' key order, indentation and use of null are therefore
 * part of what is checked.
 */
#include "analysis/capability_json.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/type1_study_json.h"
#include "analysis/value_list.h"
#include "core/json_writer.h"

namespace mv {
namespace {

// Runs a writer callback over a string stream; the inner scope ends the writer after Done, before
// the stream's text is read.
template <class Write>
std::string Json(Write write) {
  std::ostringstream out;
  {
    JsonWriter w(out);
    write(w);
    w.Done();
  }
  return out.str();
}

// The result writers live beside their computations (no batch command needed): the box plot of
// 1, 2, 3, 4, 100 with its outlier, and a normality test without enough data, field by field.
TEST(ResultsJson, BoxPlotAndNormalityFieldByField) {
  TValueList list;
  ASSERT_TRUE(list.Allocate(5));
  for (const double x : {1.0, 2.0, 3.0, 4.0, 100.0}) ASSERT_TRUE(list.Add(x));
  // Mean 22 equals (1 + 2 + 3 + 4 + 100) / 5, so the expected "mean": 22.0 agrees with the data.
  list.SetMeanAndSigma(22, 1);
  const TBoxPlot b = ComputeBoxPlot(list);
  const std::string box = Json([&](JsonWriter& w) { WriteBoxPlotJson(w, b, 0); });
  const std::vector<std::string> keys = {"\"computed\": true",  "\"text\": ",         "\"valueCount\": 5",
                                         "\"mean\": 22.0",      "\"q1\": 1.0",        "\"median\": 3.0",
                                         "\"q3\": 4.0",         "\"interquartileRange\": 3.0", "\"outlierCount\": 1",
                                         "\"lowerWhisker\": {", "\"upperWhisker\": {", "\"value\": 100.0",
                                         "\"count\": 1"};
  // Each key is searched from where the one before it was found, so the keys must appear in the
  // listed order.
  std::size_t at = 0;
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const std::size_t found = box.find(key, at);
    ASSERT_NE(found, std::string::npos) << box;
    at = found;
  }

  TNormality n;
  n.computed = true;
  n.enoughData = false;
  const std::string normality = Json([&](JsonWriter& w) { WriteNormalityJson(w, n); });
  // Everything before "text" must match byte for byte, including the two-space indent and null for
  // statistic and critical value when there is not enough data. The text itself is not compared.
  EXPECT_EQ(normality.substr(0, normality.find("\"text\"")),
            "{\n  \"computed\": true,\n  \"enoughData\": false,\n  \"normal\": false,\n  \"statistic\": null,\n"
            "  \"criticalValue\": null,\n  ");
}

// A type-1 study that was not computed writes its figures as null, not as zeros.
TEST(ResultsJson, Type1StudyWithoutATestWritesNulls) {
  Type1Study s;
  const std::string json = Json([&](JsonWriter& w) {
    // WriteType1StudyJson writes members only, so the case opens and closes the enclosing object
    // itself.
    w.BeginObject();
    WriteType1StudyJson(w, s, Lang::En);
    w.EndObject();
  });
  for (const char* key : {"\"t\": null", "\"tCritical\": null", "\"pValue\": null", "\"significant\": null",
                          "\"cg\": null", "\"cgk\": null", "\"values\": []"}) {
    EXPECT_NE(json.find(key), std::string::npos) << key << "\n" << json;
  }
  // These two comparisons fix the order of the sections: reference, then bias test, then run
  // chart.
  EXPECT_LT(json.find("\"reference\""), json.find("\"biasTest\""));
  EXPECT_LT(json.find("\"biasTest\""), json.find("\"runChart\""));
}

}  // namespace
}  // namespace mv
