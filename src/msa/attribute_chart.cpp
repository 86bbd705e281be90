/*
 * Turns the result of an attribute inspection study into a chart model and writes that model as
 * JSON. The model holds effectiveness bars for each operator and for the system, bars for miss and
 * false-alarm rates, axes, class limit lines, an operator table, warnings and a conclusion.
 * BuildAttributeChart runs the study and fills an AttributeChart, and WriteChartJson only reads
 * it. When the study could not be computed, only the title and the area text are written. The
 * study's class numbers 1, 2 and 3 become colour words for bars and phrases for kappa.
 */
#include "msa/attribute_chart.h"

#include "core/catalogue.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "msa/attribute_study.h"
#include "msa/dataset_msa.h"

namespace mv::msa {

// Gives the colour word written for a bar; any number other than 1, 2 or 3, zero included, gives
// "operator".
std::string_view AttributeClassWord(int cls) {
  switch (cls) {
    case 1: return "good";
    case 2: return "conditional";
    case 3: return "bad";
    default: return "operator";
  }
}

// Classes 1 and 2 quote the 0.75 kappa level and any other class quotes 0.40; English has its own
// strings here, and every other language gets the Russian text.
std::string KappaPhrase(int cls, Lang lang) {
  if (lang == Lang::En) {
    if (cls == 1) return "good (min. kappa > " + FormatFixed(0.75, 2) + ")";
    if (cls == 2) return "marginally acceptable (min. kappa < " + FormatFixed(0.75, 2) + ")";
    return "unacceptable (min. kappa < " + FormatFixed(0.40, 2) + ")";
  }
  if (cls == 1) return "хорошая (мин.каппа > " + FormatFixed(0.75, 2) + ")";
  if (cls == 2) return "условно приемлема (мин.каппа < " + FormatFixed(0.75, 2) + ")";
  return "неприемлема (мин.каппа < " + FormatFixed(0.40, 2) + ")";
}

namespace {

// Carries the agreement percentage, its confidence bounds and its class into a bar under the given
// label.
AttributeBar Bar(std::string label, const AgreementStat& a) {
  return {std::move(label), a.pct, a.lower, a.upper, a.pctClass};
}

// The top of the rates panel on the relative scale: the largest rate with a tenth to spare,
// rounded up to 5, and never below the false-alarm level 10 so that the class levels show.
double RateTop(double largest) {
  // For example, a largest rate of 23 gives 23 * 1.1 = 25.3, then 25.3 / 5 = 5.06, rounded up to
  // 6, giving 30; a largest rate of 4 gives 5, which is raised to 10.
  return std::max(10.0, std::ceil(largest * 1.1 / 5) * 5);
}

}  // namespace

// The area size is used only to decide whether the conclusion lines are kept.
AttributeChart BuildAttributeChart(const TDatasetMSA& dataset, const TMSAInspection_Range& study,
                                   const MsaChartOptions& options, Lang lang, int areaWidth, int areaHeight) {
  const bool en = lang == Lang::En;
  AttributeChart c;
  c.lang = lang;
  c.title = Tr(lang, "Эффективность и согласованность");
  c.rates = options.Flag(MsaFlag::RangeMissedAndFalse);
  // ComputeAttributeStudy is given a copy, so nothing it does to the inspection reaches `study`;
  // the part count below is taken from that copy.
  TMSAInspection_Range copy(study);
  const auto r = ComputeAttributeStudy(copy, dataset);
  // A chart that is not computed carries only the language, the title, the rates flag and the area
  // text.
  if (!r->computed) {
    c.areaText = Tr(lang, kAttributeNotPrepared);
    return c;
  }
  const bool relative = options.Flag(MsaFlag::RangeBrokenBars);
  // `lowest` starts at the system's lower bound and drops to the lowest operator lower bound;
  // `largestRate` takes the larger of both rates over all operators.
  double lowest = r->systemStandardAgreement.lower;
  double largestRate = 0;
  for (const AttributeOperatorResult& o : r->operators) {
    AttributeChartOperator op;
    op.letter = std::string(1, o.letter);
    op.label = o.name.empty() ? op.letter : op.letter + " - " + o.name;
    op.effectiveness = Bar(op.letter, o.standardAgreement);
    // A rate has no interval, so its lower and upper bounds equal its value.
    op.miss = {op.letter, o.missRate, o.missRate, o.missRate, o.missClass};
    op.falseAlarm = {op.letter, o.falseAlarmRate, o.falseAlarmRate, o.falseAlarmRate, o.falseAlarmClass};
    lowest = std::min(lowest, o.standardAgreement.lower);
    largestRate = std::max({largestRate, o.missRate, o.falseAlarmRate});
    c.operators.push_back(std::move(op));
  }
  c.system = Bar(Tr(lang, "Эффективность системы"), r->systemStandardAgreement);

  c.effectivenessAxis = {Tr(lang, "Эффективность, %"), 0, 100};
  if (relative) {
    // The ten below the lowest bound (the class level 80 stays in view).
    const double from = std::min(70.0, std::floor(std::max(0.0, lowest) / 10) * 10 - 10);
    // For example, a lowest bound of 87.3 gives 80 - 10 = 70, a lowest bound of 45 gives 30, and a
    // lowest bound of 5 gives -10, which is clamped to 0 and leaves the axis unbroken.
    c.effectivenessAxis.min = std::max(0.0, from);
    c.broken = c.effectivenessAxis.min > 0;
  }
  // Without broken bars, both axes run from 0 to 100.
  c.rateAxis = {Tr(lang, "Доля сигналов, %"), 0, relative ? RateTop(largestRate) : 100};
  c.limits = {{"90%", 90, true}, {"80%", 80, true}};
  if (c.rates) {
    c.limits.push_back({Tr(lang, "Пропущенные 2%"), 2, true});
    c.limits.push_back({Tr(lang, "Пропущенные 5%"), 5, true});
    c.limits.push_back({Tr(lang, "Ложные 5%"), 5, true});
    c.limits.push_back({Tr(lang, "Ложные 10%"), 10, true});
  }

  const int parts = static_cast<int>(copy.parts.size());
  if (parts < kAttributeRecommendedParts) {
    c.warnings.push_back(
        TrArgs(lang,
               "Внимание! Количество образцов (%1) менее рекомендуемого (%2), поэтому возрастает риск принятия "
               "неверного решения о свойствах ИС",
               {std::to_string(parts), std::to_string(kAttributeRecommendedParts)}));
  }

  std::vector<std::string> lines;
  if (options.Flag(MsaFlag::RangeEffectiveness)) {
    const AgreementStat& s = r->systemStandardAgreement;
    lines.push_back((Tr(lang, "Эффективность системы - ")) +
                    std::string(AttributeClassText(s.pctClass, lang)) + " (" + FormatFixed(s.pct, 2) + "%)");
    if (en) {
      lines.push_back(std::string("Effectiveness of the operators ") +
                      (r->effectivenessEqual ? "is equal"
                                             : "differs - the operators' effectiveness values lie outside each "
                                               "other's confidence intervals"));
    } else {
      lines.push_back(std::string("Эффективность контролеров ") +
                      (r->effectivenessEqual ? "одинакова"
                                             : "не одинакова - значения эффективности контролеров не попадают в "
                                               "доверительные интервалы друг друга"));
    }
    // `favourable` is cleared here or in the kappa block below; with neither flag set, it keeps
    // the value AttributeChart starts with.
    if (s.pctClass != 1 || !r->effectivenessEqual) c.favourable = false;
  }
  if (options.Flag(MsaFlag::RangeKappa)) {
    // When both kappa classes are 1, one combined line is written; otherwise one line is written
    // for each kappa and the result is unfavourable.
    if (r->kappaOperatorsClass == 1 && r->kappaRefClass == 1) {
      lines.push_back((Tr(lang, "Согласованность контролеров между собой и с образцом ")) +
                      KappaPhrase(1, lang));
    } else {
      lines.push_back((Tr(lang, "Согласованность контролеров между собой ")) +
                      KappaPhrase(r->kappaOperatorsClass, lang));
      lines.push_back((Tr(lang, "Согласованность контролеров с образцом ")) +
                      KappaPhrase(r->kappaRefClass, lang));
      c.favourable = false;
    }
  }
  // The lines are built and still decide `favourable` even when the conclusion is not shown.
  if (options.Flag(MsaFlag::Conclusion) && ConclusionHasRoom(areaWidth, areaHeight)) c.conclusion = lines;

  c.tableColumns = {Tr(lang, {"Контролер", "operator"}), Tr(lang, "Эффективность, %"), "95% LCI", "95% UCI",
                    Tr(lang, "Пропущенные сигналы, %"), Tr(lang, "Ложные сигналы, %")};
  // The table gives values to one decimal, while the conclusion gives them to two.
  for (const AttributeChartOperator& op : c.operators) {
    c.tableRows.push_back({op.label, FormatFixed(op.effectiveness.value, 1), FormatFixed(op.effectiveness.lower, 1),
                           FormatFixed(op.effectiveness.upper, 1), FormatFixed(op.miss.value, 1),
                           FormatFixed(op.falseAlarm.value, 1)});
  }
  return c;
}

namespace {
void WriteBar(JsonWriter& w, const AttributeBar& b, std::string_view kind) {
  w.BeginObject();
  w.Field("label", b.label);
  w.Field("kind", kind);
  w.Field("value", b.value);
  w.Field("lower", b.lower);
  w.Field("upper", b.upper);
  w.Field("colour", AttributeClassWord(b.cls));
  w.EndObject();
}
}  // namespace

void WriteChartJson(JsonWriter& w, const AttributeChart& c) {
  w.Field("title", c.title);
  WriteAreaText(w, c.areaText);
  if (!c.areaText.empty()) return;
  // The category axis ends at the operator count plus one, which covers the operator bars and the
  // system bar.
  WriteKindAxes(w, KindChartAxis{"", 0, static_cast<double>(c.operators.size() + 1)}, c.effectivenessAxis);
  w.Key("rateAxis");
  w.BeginObject();
  w.Field("caption", c.rateAxis.caption);
  w.Field("min", c.rateAxis.min);
  w.Field("max", c.rateAxis.max);
  w.EndObject();
  w.Field("broken", c.broken);
  WriteKindLimits(w, c.limits);
  w.Key("bars");
  w.BeginArray();
  for (const AttributeChartOperator& op : c.operators) WriteBar(w, op.effectiveness, "effectiveness");
  WriteBar(w, c.system, "system");
  // Bars are written as all effectiveness bars, then the system bar, then all miss bars and then
  // all false-alarm bars; the two rate groups are written only when rates are enabled.
  if (c.rates) {
    for (const AttributeChartOperator& op : c.operators) WriteBar(w, op.miss, "miss");
    for (const AttributeChartOperator& op : c.operators) WriteBar(w, op.falseAlarm, "falseAlarm");
  }
  w.EndArray();
  w.Key("operatorTable");
  w.BeginObject();
  WriteStringArray(w, "columns", c.tableColumns);
  w.Key("rows");
  w.BeginArray();
  for (const auto& row : c.tableRows) {
    w.BeginArray();
    for (const std::string& cell : row) w.String(cell);
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
  WriteStringArray(w, "warnings", c.warnings);
  w.Field("ok", c.favourable);
  WriteStringArray(w, "conclusion", c.conclusion);
}

}  // namespace mv::msa
