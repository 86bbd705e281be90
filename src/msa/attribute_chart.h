#pragma once
// The chart of a hypothesis-test attribute study: per operator the effectiveness against REF
// with its 95 % interval and, as asked, the miss and false-alarm rates; the system
// effectiveness; on a relative scale the bars start above 0 and are drawn broken. Under the
// chart the effectiveness and agreement lines, and the warning about too few parts.

#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/text.h"
#include "msa/kind_chart_parts.h"
#include "msa/msa_chart_options.h"

namespace mv {
class TDatasetMSA;
class TMSAInspection_Range;
}  // namespace mv

namespace mv::msa {

inline constexpr const char* kAttributeNotPrepared = "Исходные данные не подготовлены к расчетам";

// The class word of a bar: 1 "good", 2 "conditional", 3 "bad"; "operator" for no class.
std::string_view AttributeClassWord(int cls);
// "хорошая (мин.каппа > 0.75)", "условно приемлема (мин.каппа < 0.75)", "неприемлема (мин.каппа < 0.40)".
std::string KappaPhrase(int cls, Lang lang = Lang::Ru);

// One bar with its interval (the interval equals the value where there is none).
struct AttributeBar {
  std::string label;
  double value = 0;
  double lower = 0, upper = 0;
  int cls = 0;
};

struct AttributeChartOperator {
  std::string letter;  // "A"
  std::string label;   // "A - Петров", the letter alone without a person
  AttributeBar effectiveness;
  AttributeBar miss;        // per cent
  AttributeBar falseAlarm;  // per cent
};

struct AttributeChart {
  Lang lang = Lang::Ru;
  std::string title;
  std::string areaText;  // "Исходные данные не подготовлены к расчетам" without a computation
  bool rates = false;    // option 551: the miss and false-alarm panel
  std::vector<AttributeChartOperator> operators;
  AttributeBar system;  // "Эффективность системы"
  // The effectiveness panel: per cent up from `min`; on the relative scale (553) `min` is the
  // ten below the lowest bound and `broken` says the bars are cut there.
  KindChartAxis effectivenessAxis;
  bool broken = false;
  KindChartAxis rateAxis;  // 0 up to the largest rate (relative) or 100
  // The class levels drawn across the panels: effectiveness 90 and 80, miss 2 and 5, false
  // alarms 5 and 10.
  std::vector<KindChartLimit> limits;
  std::vector<std::string> warnings;    // the part-count warning below 50 parts
  std::vector<std::string> conclusion;  // 550 effectiveness, 552 agreement; as written
  bool favourable = true;
  // The figures per operator, as a table.
  std::vector<std::string> tableColumns;
  std::vector<std::vector<std::string>> tableRows;
};

AttributeChart BuildAttributeChart(const TDatasetMSA& dataset, const TMSAInspection_Range& study,
                                   const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight);

void WriteChartJson(JsonWriter& w, const AttributeChart& chart);

}  // namespace mv::msa
