/*
 * Computes and classifies an attribute (accept/reject) study, with helpers for validating its
 * input. Each part stores one bit mask per operator, one bit per trial; Decision and SetDecision
 * read and write these masks. ComputeAttributeStudy cross-tabulates each operator against every
 * later operator and against REF to get Cohen's kappa. It then counts per-part agreement, gives
 * each count an exact binomial 95 % interval through F quantiles, and maps kappa and percentages
 * into classes 1–3. The worst class, together with whether the operators' effectiveness intervals
 * overlap, sets study.code to 3, 4 or 5. The results object keeps a pointer to the study, which
 * the report and JSON writers dereference.
 */
#include "msa/attribute_study.h"

#include <algorithm>
#include <cmath>

#include <specialfunctions.h>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/dataset_msa.h"
#include "msa/uni_list.h"

namespace mv::msa {
namespace {

// The upper 2.5 % point of F(d1, d2).
double UpperF(int d1, int d2) {
  // ALGLIB's invfdistribution returns the x whose upper-tail probability is the given value, so
  // 0.025 yields the upper 2.5 % point.
  try {
    return alglib::invfdistribution(d1, d2, 0.025);
  } catch (const alglib::ap_error&) {
    return 0;  // outside the function's domain: the bound that uses it falls back to its end
  }
}

}  // namespace

// Sets pct, its class and the exact (Clopper–Pearson) 95 % bounds from the counts. All matched (x
// = n) fixes the upper bound at 100, and none matched fixes the lower bound at 0. For n = 20 and x
// = 18, pct is 90 and the class is 1; the upper bound uses F(38, 4) and the lower bound uses F(6,
// 36).
void FinishAgreement(AgreementStat& a) {
  const int n = a.inspected, x = a.matched;
  a.pct = GuardedDiv(100.0 * x, n);
  a.pctClass = EffectivenessClass(a.pct);
  // With nothing inspected, both bounds are 0 and no F quantile is asked for.
  if (n <= 0) {
    a.upper = a.lower = 0;
    return;
  }
  if (x >= n) {
    a.upper = 100;
  } else {
    const double c = (x + 1) * UpperF(2 * x + 2, 2 * n - 2 * x);
    a.upper = GuardedDiv(100 * c, c + n - x);
  }
  if (x <= 0) {
    a.lower = 0;
  } else {
    a.lower = GuardedDiv(100.0 * x, (n - x + 1) * UpperF(2 * (n - x + 1), 2 * x) + x);
  }
}

// Kappa must exceed 0.75 (within the tolerance) to be class 1; exactly 0.75 is class 2, as is
// 0.40. Values below 0.40 by more than kMsaEps are class 3.
int KappaClass(double kappa) {
  if (kappa > 0.75 + kMsaEps) return 1;
  if (kappa >= 0.4 - kMsaEps) return 2;
  return 3;
}
// 90 % or more is class 1 and 80 % up to 90 % is class 2. A value below 80 by more than kMsaEps is
// class 3.
int EffectivenessClass(double pct) {
  if (pct >= 90 - kMsaEps) return 1;
  if (pct >= 80 - kMsaEps) return 2;
  return 3;
}
// Lower is better: up to 2 % is class 1, up to 5 % is class 2, and above that is class 3.
int MissRateClass(double pct) {
  if (pct <= 2 + kMsaEps) return 1;
  if (pct <= 5 + kMsaEps) return 2;
  return 3;
}
// Up to 5 % is class 1, up to 10 % is class 2, and above that is class 3.
int FalseAlarmClass(double pct) {
  if (pct <= 5 + kMsaEps) return 1;
  if (pct <= 10 + kMsaEps) return 2;
  return 3;
}

// Any value other than 1 or 2 is treated as class 3.
std::string_view AttributeClassText(int cls, Lang lang) {
  if (cls == 1) return Tr(lang, "Приемлемо");
  if (cls == 2) return Tr(lang, "Условно приемлемо");
  return Tr(lang, "Неприемлемо");
}

std::string_view AttributeClassColour(int cls) {
  if (cls == 1) return "#FFFFFF";
  if (cls == 2) return "#FFFF90";
  return "#FFD0FF";
}

// Only tables with b ≥ a are filled, so a lower-half request is answered with the mirrored pair. a
// == b gives the table against REF.
const CrossTab& AttributeResults::Table(int a, int b) const {
  return a <= b ? operators[static_cast<std::size_t>(a)].crossTabs[static_cast<std::size_t>(b)]
                : operators[static_cast<std::size_t>(b)].crossTabs[static_cast<std::size_t>(a)];
}

// op and trial are 1-based. Trial t is bit t-1 of the operator's mask, so mask 0b101 gives 1, 0, 1
// for trials 1–3. Indices out of range read as 0.
int Decision(const RangePart& part, int op, int trial) {
  if (op < 1 || op > TMSAInspection_Range::kMaxOperators || trial < 1 || trial > TMSAInspection_Range::kMaxTrials) {
    return 0;
  }
  return (part.masks[static_cast<std::size_t>(op - 1)] >> (trial - 1)) & 1;
}

// Sets or clears one trial's bit; for example, setting trial 3 on 0b001 gives 0b101. Indices out
// of range are ignored.
void SetDecision(RangePart& part, int op, int trial, int value) {
  if (op < 1 || op > TMSAInspection_Range::kMaxOperators || trial < 1 || trial > TMSAInspection_Range::kMaxTrials) {
    return;
  }
  const auto bit = static_cast<std::uint8_t>(1u << (trial - 1));
  std::uint8_t& m = part.masks[static_cast<std::size_t>(op - 1)];
  m = static_cast<std::uint8_t>(value ? (m | bit) : (m & ~bit));
}

// op is 1-based and must lie within study.operators. The result has no HTML escaping, unlike the
// labels in the report.
std::string AttributeOperatorLabel(const TMSAInspection_Range& study, const TDatasetMSA& dataset, int op) {
  const RangeOperator& o = study.operators[static_cast<std::size_t>(op - 1)];
  const char letter = o.letter >= 'A' && o.letter <= 'Z' ? o.letter : static_cast<char>('A' + op - 1);
  const std::string name = dataset.RefName(1, UniRef{static_cast<std::int32_t>(o.personId), 0});
  return name.empty() ? std::string(1, letter) : std::string(1, letter) + " - " + name;
}

// Returns the first failing check's text, or an empty string when both counts parse inside their
// ranges. ComputeAttributeStudy passes its clamped counts as text to reuse the message.
std::string AttributeCreationError(std::string_view operators, std::string_view trials) {
  const std::string maxOps = std::to_string(TMSAInspection_Range::kMaxOperators);
  if (!ParseInteger(operators, 2, TMSAInspection_Range::kMaxOperators)) {
    return "Неверно указано количество контролеров (2.." + maxOps + ")";
  }
  if (!ParseInteger(trials, 1, TMSAInspection_Range::kMaxTrials)) {
    return "Неверно указано количество попыток измерений (1.." + std::to_string(TMSAInspection_Range::kMaxTrials) + ")";
  }
  return {};
}

// Adding a part is refused once kMaxParts is reached. With refMethod 0, REF needs a tolerance to
// compare against.
std::string AttributePartEditError(const TMSAInspection_Range& study, bool isNew, bool parameterHasLimit) {
  if (isNew && study.parts.size() >= static_cast<std::size_t>(TMSAInspection_Range::kMaxParts)) {
    return "Количество образцов в данном обследовании достигло предела";
  }
  if (study.refMethod == 0 && !parameterHasLimit) {
    return "У текущего параметра отсутствует допуск, поэтому опорное решение (REF) не может быть определено по "
           "опорному значению";
  }
  return {};
}

std::string AttributeDeleteQuestion(int position) {
  return "Вы действительно желаете удалить образец " + std::to_string(position) + "?";
}

std::string AttributePartDialogTitle(int position, bool isNew) {
  return "Ранжирующая система - образец " + std::to_string(position) + (isNew ? " (новый)" : "");
}

// For refMethod other than 0, REF is the expert's choice and the text is not read. Otherwise the
// reference value must parse; REF is 1 unless the value lies outside a present LSL or USL by more
// than kMsaEps. With LSL 10 and USL 20, the value 20 gives 1 and 20.5 gives 0; with no parameter,
// REF is always 1.
AttributePartCheck CheckAttributePart(const TMSAInspection_Range& study, const TDetailParameter* parameter,
                                      std::string_view referenceText, int expertChoice) {
  AttributePartCheck c;
  if (study.refMethod != 0) {
    c.ref = expertChoice ? 1 : 0;
    return c;
  }
  const TypedNumber v = ParseTypedNumber(referenceText);
  if (v.status == TypedNumberStatus::Empty) {
    c.error = "Не указано опорное значение";
    return c;
  }
  if (v.status != TypedNumberStatus::Ok) {
    c.error = "Опорное значение введено неверно - " + std::string(referenceText);
    return c;
  }
  c.reference = v.value;
  c.ref = 1;
  if (parameter) {
    const auto lsl = parameter->Lsl();
    const auto usl = parameter->Usl();
    if ((lsl && v.value < *lsl - kMsaEps) || (usl && v.value > *usl + kMsaEps)) c.ref = 0;
  }
  return c;
}

// Codes 3 and 5 have study-specific wording; every other code uses the shared result texts.
std::string AttributeResultText(int code, bool longForm, Lang lang) {
  if (code == 3) return longForm ? (Tr(lang, "Измерительная система приемлема")) : (Tr(lang, {"Приемлемо", "short"}));
  if (code == 5) {
    return longForm ? (Tr(lang, "Измерительная система неприемлема"))
                    : (Tr(lang, "Нуждается в улучшении"));
  }
  if (!longForm) return std::string(ResultShortText(code));
  return std::string(ResultText(lang, code));
}

std::unique_ptr<AttributeResults> ComputeAttributeStudy(TMSAInspection_Range& study, const TDatasetMSA& dataset) {
  auto r = std::make_unique<AttributeResults>();
  r->study = &study;
  // Refreshes each part's agreement before anything reads it (the JSON tallies and the part
  // table's code column).
  study.UpdateAgreement();
  const int ops = std::min<int>(study.operatorCount, TMSAInspection_Range::kMaxOperators);
  const int trials = std::min<int>(study.trials, TMSAInspection_Range::kMaxTrials);
  const int n = static_cast<int>(std::min<std::size_t>(study.parts.size(), TMSAInspection_Range::kMaxParts));
  // The operator list is filled before the validity checks, so even an uncomputed result has
  // letters and names.
  for (int i = 1; i <= ops; ++i) {
    AttributeOperatorResult o;
    const char letter = study.operators[static_cast<std::size_t>(i - 1)].letter;
    o.letter = letter >= 'A' && letter <= 'Z' ? letter : static_cast<char>('A' + i - 1);
    o.name = dataset.RefName(1, UniRef{static_cast<std::int32_t>(study.operators[static_cast<std::size_t>(i - 1)].personId), 0});
    r->operators.push_back(o);
  }
  const auto notComputed = [&](std::string message) {
    // Nothing judged: no verdict of an earlier computation stays in the study.
    study.code = 1;
    r->messages.push_back(std::move(message));
    r->code = 1;
    r->longText = "Исходные данные не подготовлены к расчету";
    r->shortText = r->codedText = std::string(ResultShortText(1));
    r->page.caption = "Расчетные характеристики:";
    return std::move(r);
  };
  // Fewer than two operators or no trial makes every comparison empty; the message is the same one
  // the creation dialog gives.
  if (ops < 2 || trials < 1) {
    return notComputed(AttributeCreationError(std::to_string(ops), std::to_string(trials)));
  }
  if (n < kAttributeMinParts) {
    return notComputed("Количество образцов недостаточно для анализа (менее " + std::to_string(kAttributeMinParts) + ")");
  }
  r->computed = true;
  if (n < kAttributeRecommendedParts) {
    r->partCountWarning = "Количество образцов (" + std::to_string(n) + ") менее рекомендуемого (" +
                          std::to_string(kAttributeRecommendedParts) +
                          "), поэтому возрастает риск принятия неверного решения о свойствах измерительной системы";
    r->messages.push_back(r->partCountWarning);
  }
  const auto& parts = study.parts;
  for (int i = 1; i <= ops; ++i) {
    AttributeOperatorResult& o = r->operators[static_cast<std::size_t>(i - 1)];
    // j starts at i. The column j == i is REF and the later j are the other operators; earlier
    // ones are already held by operator j.
    for (int j = i; j <= ops; ++j) {
      CrossTab& t = o.crossTabs[static_cast<std::size_t>(j - 1)];
      for (int p = 0; p < n; ++p) {
        const RangePart& part = parts[static_cast<std::size_t>(p)];
        for (int g = 1; g <= trials; ++g) {
          const int row = Decision(part, i, g);
          // Trial g of operator i is paired with trial g of operator j, or with the part's REF.
          // Each table therefore counts trials × n events.
          const int col = j == i ? (part.refDecision ? 1 : 0) : Decision(part, j, g);
          (row ? (col ? t.accAcc : t.accRej) : (col ? t.rejAcc : t.rejRej)) += 1;
        }
      }
      t.total = trials * n;
      t.r0 = t.rejRej + t.rejAcc;
      t.r1 = t.accRej + t.accAcc;
      t.c0 = t.rejRej + t.accRej;
      t.c1 = t.rejAcc + t.accAcc;
      // Each expected count is row total × column total / total: with r0 = 20, c0 = 25 and total =
      // 50, e00 is 10.
      t.e00 = GuardedDiv(static_cast<double>(t.r0) * t.c0, t.total);
      t.e01 = GuardedDiv(static_cast<double>(t.r0) * t.c1, t.total);
      t.e10 = GuardedDiv(static_cast<double>(t.r1) * t.c0, t.total);
      t.e11 = GuardedDiv(static_cast<double>(t.r1) * t.c1, t.total);
      const double po = GuardedDiv(t.rejRej + t.accAcc, t.total);
      const double pe = GuardedDiv(t.e00 + t.e11, t.total);
      // Kappa = (po − pe)/(1 − pe). Take rejRej 18 and accAcc 23 out of 50 with e00 10 and e11 15:
      // po is 0.82, pe is 0.5 and kappa is 0.64, which is class 2. When pe is 1 the fraction would
      // be 0/0, so kappa is set to 1.
      t.kappa = std::fabs(pe - 1) < kMsaEps ? 1.0 : GuardedDiv(po - pe, 1 - pe);
      // REF tables and operator-pair tables feed separate minimum and maximum trackers. The minima
      // later set the two kappa classes.
      double& lo = j == i ? r->kappaMinRef : r->kappaMinOperators;
      double& hi = j == i ? r->kappaMaxRef : r->kappaMaxOperators;
      lo = std::min(lo, t.kappa);
      hi = std::max(hi, t.kappa);
    }
    // These statistics count parts, not trials: a part is inspected once per operator.
    o.withinAgreement.inspected = o.standardAgreement.inspected = n;
    for (int p = 0; p < n; ++p) {
      const RangePart& part = parts[static_cast<std::size_t>(p)];
      const int d = Decision(part, i, 1);
      bool consistent = true;
      // A part is consistent when every trial equals trial 1. With a single trial, every part is
      // consistent.
      for (int g = 2; g <= trials; ++g) consistent = consistent && Decision(part, i, g) == d;
      if (!consistent) {
        ++o.withinAgreement.mixed;
        ++o.standardAgreement.mixed;
        continue;
      }
      ++o.withinAgreement.matched;
      // A consistent reject against an accepting REF is a false negative, and a consistent accept
      // against a rejecting REF is a false positive.
      if (d == (part.refDecision ? 1 : 0)) {
        ++o.standardAgreement.matched;
      } else if (d == 0) {
        ++o.standardAgreement.falseNegative;
      } else {
        ++o.standardAgreement.falsePositive;
      }
    }
    FinishAgreement(o.withinAgreement);
    FinishAgreement(o.standardAgreement);
    // Effectiveness counts as equal only when each score lies within the other's interval.
    for (int k = 1; k < i; ++k) {
      const AgreementStat& a = o.standardAgreement;
      const AgreementStat& b = r->operators[static_cast<std::size_t>(k - 1)].standardAgreement;
      const bool aInB = a.pct >= b.lower - kMsaEps && a.pct <= b.upper + kMsaEps;
      const bool bInA = b.pct >= a.lower - kMsaEps && b.pct <= a.upper + kMsaEps;
      if (!aInB || !bInA) r->effectivenessEqual = false;
    }
    const CrossTab& ref = o.crossTabs[static_cast<std::size_t>(i - 1)];
    // The miss rate is the share of REF-reject trials the operator accepted. The false-alarm rate
    // is the share of REF-accept trials it rejected; for example, 1 accepted out of c0 = 25 gives
    // 4 %, class 2.
    o.missRate = GuardedDiv(100.0 * ref.accRej, ref.c0);
    o.falseAlarmRate = GuardedDiv(100.0 * ref.rejAcc, ref.c1);
    o.missClass = MissRateClass(o.missRate);
    o.falseAlarmClass = FalseAlarmClass(o.falseAlarmRate);
    // The sums are divided by the operator count after the loop to give the means.
    r->meanMissRate += o.missRate;
    r->meanFalseAlarmRate += o.falseAlarmRate;
  }
  r->systemAgreement.inspected = r->systemStandardAgreement.inspected = n;
  for (int p = 0; p < n; ++p) {
    const RangePart& part = parts[static_cast<std::size_t>(p)];
    // A part is unanimous only if every operator's every trial equals operator 1's first trial;
    // both loops stop at the first difference.
    const int d = Decision(part, 1, 1);
    bool unanimous = true;
    for (int i = 1; i <= ops && unanimous; ++i) {
      for (int g = 1; g <= trials && unanimous; ++g) unanimous = Decision(part, i, g) == d;
    }
    if (!unanimous) {
      ++r->systemAgreement.mixed;
      continue;
    }
    ++r->systemAgreement.matched;
    if (d == (part.refDecision ? 1 : 0)) ++r->systemStandardAgreement.matched;
  }
  FinishAgreement(r->systemAgreement);
  FinishAgreement(r->systemStandardAgreement);
  r->meanMissRate = GuardedDiv(r->meanMissRate, ops);
  r->meanFalseAlarmRate = GuardedDiv(r->meanFalseAlarmRate, ops);
  r->meanMissClass = MissRateClass(r->meanMissRate);
  r->meanFalseAlarmClass = FalseAlarmClass(r->meanFalseAlarmRate);
  r->kappaOperatorsClass = KappaClass(r->kappaMinOperators);
  r->kappaRefClass = KappaClass(r->kappaMinRef);
  const std::array<int, 3> classes{r->kappaOperatorsClass, r->kappaRefClass, r->systemStandardAgreement.pctClass};
  const auto any = [&](int c) { return std::find(classes.begin(), classes.end(), c) != classes.end(); };
  // Any class 3, or effectiveness judged unequal, gives 5; otherwise any class 2 gives 4;
  // otherwise 3. Classes {1, 2, 1} with equal effectiveness give 4.
  study.code = any(3) || !r->effectivenessEqual ? 5 : any(2) ? 4 : 3;
  r->code = study.code;
  r->longText = AttributeResultText(r->code, true, Lang::Ru);
  r->shortText = r->codedText = AttributeResultText(r->code, false, Lang::Ru);

  std::vector<MsaResultRow>& rows = r->page.rows;
  // Each page row holds a name, a class, the class text with the minimum kappa, and an empty note.
  const auto kappaRow = [&](const char* name, int cls, double minimum) {
    rows.push_back({name, cls, std::string(AttributeClassText(cls, Lang::Ru)) + " (мин.каппа=" + FormatFixed(minimum, 2) + ")", ""});
  };
  kappaRow("Согласованность контролеров между собой", r->kappaOperatorsClass, r->kappaMinOperators);
  kappaRow("Согласованность контролеров с образцом (REF)", r->kappaRefClass, r->kappaMinRef);
  rows.push_back({"Эффективность системы (REF)", r->systemStandardAgreement.pctClass,
                  std::string(AttributeClassText(r->systemStandardAgreement.pctClass, Lang::Ru)) + " (" +
                      FormatFixed(r->systemStandardAgreement.pct, 2) + "%)",
                  ""});
  // This row has class 1 or 3 only; the note explains a "no".
  rows.push_back({"Эффективность контролеров одинакова", r->effectivenessEqual ? 1 : 3, r->effectivenessEqual ? "Да" : "Нет",
                  r->effectivenessEqual ? ""
                                        : "Значения эффективности контролеров не попадают в доверительные интервалы друг друга"});
  r->page.caption = "Расчетные характеристики:";
  return r;
}

}  // namespace mv::msa

namespace mv {

// Always in Russian; the report rebuilds the text in its own language.
std::string TMSAInspection_Range::ResultText(bool longForm) const {
  return msa::AttributeResultText(code, longForm, Lang::Ru);
}


namespace {
constexpr msa::MsaChartKind kAttributeCharts[] = {msa::MsaChartKind::Attribute};
}  // namespace

// This study offers a single chart kind, the attribute chart.
std::span<const msa::MsaChartKind> TMSAInspection_Range::KindCharts() { return kAttributeCharts; }

std::vector<std::int32_t> TMSAInspection_Range::PersonIds() const {
  std::vector<std::int32_t> ids;
  for (const RangeOperator& o : operators) ids.push_back(static_cast<std::int32_t>(o.personId));
  return ids;
}

// Person ids are copied in order, up to the shorter of the two lists; operators without a matching
// entry keep their ids.
void TMSAInspection_Range::TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) {
  (void)valueDecimals;
  for (std::size_t k = 0; k < operatorPersons.size() && k < operators.size(); ++k) {
    operators[k].personId = static_cast<std::uint32_t>(operatorPersons[k].id);
  }
}

// Computes through ComputeAttributeStudy, which also rewrites this study's code and the agreement
// of its parts.
std::unique_ptr<msa::MsaStudyResults> TMSAInspection_Range::ComputeResults(const TDatasetMSA& ds) {
  return msa::ComputeAttributeStudy(*this, ds);
}

}  // namespace mv
