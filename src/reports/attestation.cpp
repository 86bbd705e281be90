/*
 * Evaluates attestation conditions against a dataset and returns one result per condition plus the
 * verdict. Each condition's parameter is found by id. Stability conditions go through
 * CheckStability on the chart kinds of their set. Characteristic conditions read a TParamStat
 * computed once per parameter. A result starts as not passed, so any condition that cannot be
 * evaluated fails and makes the verdict negative.
 */
#include "reports/attestation.h"

#include <cmath>
#include <map>

#include "analysis/chart_kinds.h"
#include "analysis/param_stat.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

constexpr std::size_t kValueMax = 80;
// Converts percent to PPM: 1 % is 10 000 PPM, so 0.05 % gives 500 PPM.
constexpr double kPpmPerPercent = 10000;
constexpr double kAllOutPpm = 1000000;

// Returns the 1-based position of the first parameter with the id, or 0 when no parameter has it.
int PositionOfId(const TDatasetSPC& ds, std::int32_t id) {
  for (int i = 1; i <= ds.ParameterCount(); ++i) {
    if (ds.Parameter(i)->id == id) return i;
  }
  return 0;
}

// The one value of a sigma-zero selection lies within the parameter's tolerance.
bool MeanWithinTolerance(const TDatasetSPC& ds, const TParamStat& stat) {
  // A missing limit counts as met: with only an LSL of 10, a mean of 12 passes.
  const CapTolerance t = ToleranceOf(*ds.Parameter(stat.parameter));
  const double mean = stat.grandMean;
  return (!t.lsl || mean >= *t.lsl) && (!t.usl || mean <= *t.usl);
}

// Q (number 5) never reaches here, so the default case serves Ppk (number 4).
const TCapIndex& IndexOf(const TParamStat& stat, int characteristic) {
  switch (characteristic) {
    case 1: return stat.cp;
    case 2: return stat.cpk;
    case 3: return stat.pp;
    default: return stat.ppk;
  }
}

// Only the computed and sigma-zero cases set passed; every other status leaves the condition
// failed. A computed index passes at norm − 1e-12, so 1.3299999999999999 meets a norm of 1.33.
void EvaluateIndex(const TDatasetSPC& ds, const TParamStat& stat, const TAttestCondition& c, Lang lang,
                   ConditionResult& r) {
  const TAttestCharacteristic* ch = FindAttestCharacteristic(c.characteristic);
  const TCapIndex& index = IndexOf(stat, c.characteristic);
  switch (index.status) {
    case cap_status::kNotComputed:
      r.value = Tr(lang, "Не вычислялось");
      break;
    case cap_status::kComputed:
      r.value = std::string(ch->shortName) + "=" + FormatTrimmed(index.value, 2);
      r.passed = index.value >= c.norm - kAttestTolerance;
      break;
    case cap_status::kSigmaZero:
      r.value = Tr(lang, "Не может быть рассчитано (сигма нулевая)");
      r.passed = MeanWithinTolerance(ds, stat);
      break;
    default:
      r.value = Tr(lang, "Не существует");
      break;
  }
}

void EvaluateQ(const TDatasetSPC& ds, const TParamStat& stat, const TAttestCondition& c, Lang lang,
               ConditionResult& r) {
  // No analysed value: there is no level to judge, as with an index that was not computed.
  if (!stat.computed || stat.samplesUsed == 0) {
    r.value = Tr(lang, "Не вычислялось");
    return;
  }
  double ppm = stat.percentTotal * kPpmPerPercent;
  // A zero overall sigma overrides the percentage, so such a selection is either all in (0) or all
  // out (1 000 000).
  if (stat.samplesUsed > 0 && stat.sigmaOverall == 0) ppm = MeanWithinTolerance(ds, stat) ? 0 : kAllOutPpm;
  r.value = "Q=" + FormatAttestNumber(ppm) + " PPM";
  // The Q norm is an upper bound: a percentTotal of 0.005 gives 50 PPM, which passes a norm of
  // 100.
  r.passed = ppm <= c.norm + kAttestTolerance;
}

// A chart that is done but not stable names what was found: "точки за КГ", "серии", or both
// joined.
std::string KindResultText(const StabilityKindResult& k, Lang lang) {
  if (!k.done) return Tr(lang, "не проверялось");
  if (k.stable) return "Ok";
  std::string text;
  if (k.beyondCount > 0) text = Tr(lang, "точки за КГ");
  if (k.seriesCount > 0) {
    if (!text.empty()) text += Tr(lang, {" и ", "conditions"});
    text += Tr(lang, "серии");
  }
  return text;
}

// Returns leaving the condition failed when the block is missing or no chart kind could be
// checked.
void EvaluateStability(const TDatasetSPC& ds, const AttestationSetup& setup, int position, const TAttestCondition& c,
                       Lang lang, ConditionResult& r) {
  const TAttestChartSet* set = FindAttestChartSet(c.chartSet);
  const TSPCBlock* block = ds.Block(setup.block);
  if (block == nullptr) return;
  const int count = block->SampleCount();
  const int from = std::max(setup.firstSample, 1);
  // The end of the range falls back to the block's count when lastSample is 0, lies below `from`
  // or lies beyond the count. For example, with 30 samples, first 5 and last 0, the range is
  // 5..30.
  const int to = setup.lastSample < from || setup.lastSample > count ? count : setup.lastSample;
  std::vector<ChartKind> kinds;
  for (const std::optional<ChartKind>& k : set->kinds) {
    if (k) kinds.push_back(*k);
  }
  const StabilityCheck check = CheckStability(ds, setup.block, from, to, position, kinds);
  bool anyDone = false;
  for (const StabilityKindResult& k : check.kinds) anyDone = anyDone || k.done;
  // Nothing could be judged (no sample the charts can take): no value to show.
  if (!anyDone) return;
  r.charts = check.kinds;
  r.passed = true;
  for (const StabilityKindResult& k : check.kinds) {
    if (!r.value.empty()) r.value += "; ";
    r.value += std::string(ChartKindCode(k.kind)) + ": " + KindResultText(k, lang);
    // A single chart kind that was not done fails the condition, even when the other kinds are
    // stable.
    if (!k.done || !k.stable) r.passed = false;
  }
}

}  // namespace

AttestationResult EvaluateConditions(const TDatasetSPC& ds, const AttestationSetup& setup,
                                     std::span<TAttestCondition> conditions, Lang lang) {
  AttestationResult result;
  // Keyed by position, so several conditions on one parameter share one ComputeParamStat.
  std::map<int, TParamStat> stats;  // by parameter position, each computed once
  const int blocks[] = {setup.block};
  for (TAttestCondition& c : conditions) {
    ConditionResult r;
    const int position = PositionOfId(ds, c.paramId);
    // The position is written back through the span, 0 included, so the caller's conditions carry
    // it.
    c.position = static_cast<std::uint16_t>(position);
    if (position == 0) {
      r.value = Tr(lang, "Параметр не найден");
    } else if (c.Valid() && c.kind == attest::kStability) {
      EvaluateStability(ds, setup, position, c, lang, r);
    } else if (c.Valid()) {
      auto found = stats.find(position);
      if (found == stats.end()) {
        found = stats.emplace(position, ComputeParamStat(ds, position, blocks, setup.firstSample, setup.lastSample)).first;
      }
      if (c.characteristic == kAttestQ) {
        EvaluateQ(ds, found->second, c, lang, r);
      } else {
        EvaluateIndex(ds, found->second, c, lang, r);
      }
    }
    // The value is cut after every evaluator has run, which keeps the 80-character limit on each
    // result.
    r.value = CutToChars(r.value, kValueMax);
    if (!r.passed) result.approved = false;
    result.conditions.push_back(std::move(r));
  }
  return result;
}

AttestationResult EvaluateAttestation(const TDatasetSPC& dataset, const AttestationSetup& setup, TAttestKind& kind,
                                      Lang lang) {
  return EvaluateConditions(dataset, setup, kind.conditions, lang);
}

std::string AttestationVerdictText(bool approved, Lang lang) {
  if (lang == Lang::En) return std::string("Check result: Process can ") + (approved ? "" : "not ") + "be approved";
  return std::string("Результат:  процесс ") + (approved ? "" : "не ") + "аттестован";
}

}  // namespace mv
