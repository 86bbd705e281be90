/*
 * Computes and presents the bias study. ComputeBias resolves the TV approach and checks readiness.
 * It then derives sigma r, sigma b, the t test with its interval, %EV and the code, and writes the
 * code back into the study. A study that is not ready, or whose figures are not finite, gets code
 * 1. The result keeps a clone of the computed study and its results rows. The interval, %EV and
 * relative-bias text helpers feed both those rows and the report. The TMSAInspection_Bias members
 * route the result text, charts, computation and readiness through these functions.
 */
#include "msa/bias_study.h"

#include <cmath>

#include "analysis/data_set.h"
#include "analysis/normal_distribution.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "core/text.h"
#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/msa_tables.h"
#include "msa/uni_list.h"

namespace mv::msa {
namespace {

// A study with fewer measurements than this is not ready.
constexpr std::size_t kMinBiasValues = 10;

// Comparisons with the system's tolerance: a figure that rounding put a hair's breadth past a
// threshold does not cross it.
// A figure that is not a number passes no threshold.
bool AtMost(double x, double limit) { return x <= limit + kMsaEps; }



}  // namespace

std::string MsaClassText(int cls, Lang lang) {
  switch (cls) {
    case 1: return Tr(lang, "Приемлемо");
    case 2: return Tr(lang, "Условно приемлемо");
    case 3: return Tr(lang, "Неприемлемо");
    default: return {};
  }
}

// The reference is checked before the count, so a study missing both reports the reference; the
// count message's 10 matches kMinBiasValues.
std::string CheckBiasReadiness(std::string_view referenceText, std::size_t count) {
  const std::string_view text = Trim(referenceText);
  if (text.empty()) return "Не указано опорное значение";
  if (ParseTypedNumber(text).status != TypedNumberStatus::Ok) {
    return "Опорное значение введено неверно - " + std::string(text);
  }
  if (count < kMinBiasValues) return "Количество измерений должно быть не менее 10";
  return {};
}

std::string BiasResultText(int code, bool longForm, Lang lang) {
  if (code == 3) {
    if (longForm) return Tr(lang, "Смещение измерительной системы приемлемо");
    return Tr(lang, "Смещение приемлемо");
  }
  if (code == 5) {
    if (longForm) return Tr(lang, "Смещение измерительной системы неприемлемо");
    return Tr(lang, {"Нуждается в улучшении", "bias"});
  }
  if (longForm) return std::string(ResultText(lang, code));
  // The short text of the code table with its first letter in upper case.
  const std::string s(ResultShortText(code));
  // Starting after the first byte, UTF-8 continuation bytes (10xxxxxx) are skipped so that the
  // whole first character is upper-cased: a two-byte Cyrillic letter gives first = 2.
  std::size_t first = 1;
  while (first < s.size() && (static_cast<unsigned char>(s[first]) & 0xC0) == 0x80) ++first;
  return UpperCase(s.substr(0, first)) + s.substr(first);
}

std::string BiasResults::IntervalText(Lang lang) const {
  const int d = decimals + 3;
  // With ciVerdict 3 the text says the interval does not include 0; the whole line is cut to 60
  // characters.
  return CutToChars(MsaClassText(ciVerdict, lang) + " - " + (ciVerdict == 3 ? Tr(lang, "не ") : "") +
                        Tr(lang, "включает 0  ") + "( " + FormatTrimmed(ciLow, d) + " .. " +
                        FormatTrimmed(ciHigh, d) + " )",
                    60);
}

std::string BiasResults::EvText(Lang lang) const {
  if (!evJudged) return Tr(lang, "не рассчитывается из-за отсутствия TV");
  return MsaClassText(evClass, lang) + "  (" + FormatFixed(pctEV, 1) + "%)";
}

std::string BiasResults::RelativeBiasText(Lang lang) const {
  // Without a positive tolerance width there is no relative bias. The word in parentheses follows
  // code 3, the GOST judgement of that percentage.
  if (!(toleranceWidth > 0)) {
    return Tr(lang, "не рассчитывается из-за отсутствия допуска");
  }
  return FormatTrimmed(pctBiasTol, 1) + "%  (" +
         (code == 3 ? Tr(lang, "приемлемо)") : Tr(lang, "неприемлемо)"));
}

std::string BiasChartBiasText(const BiasResults& r) {
  return "Смещение = " + FormatTrimmed(r.series.bias, r.decimals + 3);
}

std::unique_ptr<BiasResults> ComputeBias(TMSAInspection_Bias& study, const TDatasetMSA& dataset) {
  auto r = std::make_unique<BiasResults>();
  r->standard = study.standard;
  r->decimals = study.decimals;
  r->reference = study.part.reference;
  r->count = static_cast<int>(study.part.values.size());

  // The TV approach is resolved first, so units, tolerance width and TV reach the results even
  // when the study is not ready.
  const TvTakeOver tv = TakeOverApproachTv(study, dataset, *r);
  r->units = tv.units;
  r->toleranceWidth = tv.width;
  r->usedTV = study.tvApproach.usedTV;
  r->approachDescription = tv.description;
  r->approachDescriptionEn = tv.descriptionEn;
  r->series = UpdateSeries(study.part);

  // The stored reference is put through the same text check as a typed one, formatted with 15
  // digits.
  const std::string readiness = CheckBiasReadiness(FormatTrimmed(study.part.reference, 15), study.part.values.size());
  if (!readiness.empty()) {
    // Nothing is judged from data that cannot be computed: no old verdict stays.
    r->messages.push_back(readiness);
    r->blockingError = true;
    study.code = 1;
  } else {
    const auto n = static_cast<double>(study.part.values.size());
    double ss = 0;
    for (double v : study.part.values) ss += (v - r->series.mean) * (v - r->series.mean);
    // sigma r is the sample standard deviation over n - 1, and sigma b is sigma r / sqrt(n): sigma
    // r 0.02 over 16 values gives sigma b 0.005.
    r->sigmaR = GuardedSqrt(GuardedDiv(ss, n - 1));
    r->sigmaB = GuardedDiv(r->sigmaR, GuardedSqrt(n));
    // %EV means nothing against a TV of 0: it is left unjudged rather than called acceptable.
    r->evJudged = UsableTV(r->usedTV);
    r->pctEV = GuardedDiv(100 * r->sigmaR, r->usedTV);
    // The class of %EV: the GRR percentage code (3..5) as 1..3.
    r->evClass = r->evJudged ? GrrPercentCode(r->pctEV) - 2 : 0;
    r->t = GuardedDiv(r->series.bias, r->sigmaB);
    // The critical t has n - 1 degrees of freedom, and the interval is bias ± tCrit·sigma b.
    r->tCrit = TQuantile95(static_cast<int>(study.part.values.size()) - 1);
    r->ciLow = r->series.bias - r->tCrit * r->sigmaB;
    r->ciHigh = r->series.bias + r->tCrit * r->sigmaB;
    // The interval counts as holding 0 within kMsaEps, so an end that rounding put a hair past
    // zero still holds it.
    r->ciVerdict = r->ciLow <= kMsaEps && r->ciHigh >= -kMsaEps ? 1 : 3;
    r->absBias = r->series.bias;
    if (r->toleranceWidth > 0) r->pctBiasTol = GuardedDiv(100 * std::fabs(r->series.bias), r->toleranceWidth);
    std::uint8_t code = 1;
    if (study.standard == MsaStandard::Gost) {
      // Under GOST only the relative bias judges: at most 10 % gives code 3 and more gives 5.
      // Without a tolerance width the code stays 1.
      if (r->toleranceWidth > 0) code = AtMost(r->pctBiasTol, 10) ? 3 : 5;
    } else if (!r->evJudged) {
      // Under the manual with %EV unjudged, code 6 means the TV approach reported an error;
      // otherwise the code is 1.
      code = tv.error.empty() ? 1 : 6;
    } else if (r->ciVerdict == 1 && r->evClass == 1) {
      code = 3;
    } else {
      // Otherwise the code is 5 when either test is class 3, else 4: for example, an interval
      // holding 0 with %EV class 2.
      code = r->ciVerdict == 3 || r->evClass == 3 ? 5 : 4;
    }
    study.code = code;
    r->computed = true;
    // Values near the limits of a double: figures that are not numbers judge nothing.
    if (!AllFinite({r->series.mean, r->series.bias, r->series.minBias, r->series.maxBias, r->sigmaR, r->sigmaB, r->t,
                    r->ciLow, r->ciHigh, r->pctBiasTol, r->evJudged ? r->pctEV : 0.0})) {
      study.code = 1;
      r->computed = false;
      r->refusal = kStudyValuesTooLarge;
    }
  }
  r->code = study.code;
  // The texts follow the final code, so a study refused after the finite check shows the texts of
  // code 1.
  r->longText = BiasResultText(r->code, true);
  r->shortText = BiasResultText(r->code, false);
  r->page.caption = r->longText;
  // The clone is taken after the code is written, so the report's study information shows this
  // verdict.
  r->study = study.Clone();

  // Rows are built only for a computed study: two under GOST, eleven under the manual.
  if (r->computed) {
    const int d = r->decimals + 3;
    auto& rows = r->page.rows;
    if (study.standard == MsaStandard::Gost) {
      rows.push_back({"Смещение абсолютное", 0, FormatTrimmed(r->absBias, d), ""});
      rows.push_back({"Смещение относительное", r->code == 3 ? 1 : 3, r->RelativeBiasText(Lang::Ru), ""});
    } else {
      rows.push_back({"Количество измерений", 0, std::to_string(r->count), ""});
      rows.push_back({"Опорное значение", 0, FormatTrimmed(r->reference, d), ""});
      rows.push_back({"Среднее значение", 0, FormatTrimmed(r->series.mean, d), ""});
      rows.push_back({"Смещение", 0, FormatTrimmed(r->series.bias, d), ""});
      rows.push_back({"Ст.отклонение Sigma r (сходимость)", 0, FormatTrimmed(r->sigmaR, d), ""});
      rows.push_back({"Ст.отклонение Sigma b (смещение)", 0, FormatTrimmed(r->sigmaB, d), ""});
      rows.push_back({"Полная изменчивость (TV)", 0, FormatFixed(r->usedTV, 3),
                      "Подход к расчету: " + r->approachDescription});
      rows.push_back({"Сходимость (%EV)", r->evClass, r->EvText(Lang::Ru), ""});
      rows.push_back({"t-статистика", 0, FormatFixed(r->t, 2), ""});
      rows.push_back({"Критическое значение t", 0, FormatFixed(r->tCrit, 4), ""});
      rows.push_back({"Доверительный интервал смещения", r->ciVerdict, r->IntervalText(Lang::Ru), ""});
    }
  }
  if (!r->refusal.empty()) RefuseNotFinite(*r);
  return r;
}

void BiasResults::WriteJson(JsonWriter& w) const {
  w.Field("standard", static_cast<int>(standard));
  w.Field("decimals", decimals);
  w.Field("reference", reference);
  w.Field("count", count);
  w.Field("mean", series.mean);
  w.Field("min", series.min);
  w.Field("max", series.max);
  w.Field("bias", series.bias);
  w.Field("minBias", series.minBias);
  w.Field("maxBias", series.maxBias);
  w.Field("sigmaR", sigmaR);
  w.Field("sigmaB", sigmaB);
  w.Field("usedTV", usedTV);
  w.Field("evJudged", evJudged);
  w.Field("pctEV", pctEV);
  w.Field("evClass", evClass);
  w.Field("t", t);
  w.Field("tCrit", tCrit);
  w.Field("ciLow", ciLow);
  w.Field("ciHigh", ciHigh);
  w.Field("ciVerdict", ciVerdict);
  w.Field("intervalText", IntervalText(Lang::Ru));
  w.Field("toleranceWidth", toleranceWidth);
  w.Field("absBias", absBias);
  w.Field("pctBiasTol", pctBiasTol);
}

}  // namespace mv::msa

namespace mv {

std::string TMSAInspection_Bias::ResultText(bool longForm) const { return msa::BiasResultText(code, longForm); }


namespace {
constexpr msa::MsaChartKind kBiasCharts[] = {msa::MsaChartKind::Bias};
}  // namespace

std::span<const msa::MsaChartKind> TMSAInspection_Bias::KindCharts() { return kBiasCharts; }

std::unique_ptr<msa::MsaStudyResults> TMSAInspection_Bias::ComputeResults(const TDatasetMSA& ds) {
  return msa::ComputeBias(*this, ds);
}

std::string TMSAInspection_Bias::Readiness() const {
  // As the data page shows it: a new study's 0 is no reference yet.
  const std::string reference = typedReference ? *typedReference
                                : part.values.empty() && part.reference == 0 ? std::string()
                                                                              : FormatTrimmed(part.reference, 15);
  return msa::CheckBiasReadiness(reference, part.values.size());
}

}  // namespace mv
