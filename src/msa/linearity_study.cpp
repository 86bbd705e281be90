/*
 * Keeps the parts list of a linearity study, computes the regression of bias on reference value,
 * and turns the result into codes, texts, a results page and JSON. ComputeLinearity first takes
 * over the TV approach and tolerance, then calls ComputeLinearityFigures. That step resets the
 * study's options, evCode, pctEV and code before rewriting them. Afterwards any non-finite figure
 * is refused. ResultCode and ResultText read only those stored fields, so they reflect the last
 * computation. The part editing functions keep the parts sorted by reference, with no two
 * references within kMsaEps of each other.
 */
#include "msa/linearity_study.h"

#include <algorithm>
#include <cmath>

#include "analysis/data_set.h"
#include "analysis/normal_distribution.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "core/text.h"
#include "msa/bias_study.h"
#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/msa_tables.h"
#include "msa/uni_list.h"

namespace mv::msa {
namespace {

using TL = TMSAInspection_Linearity;

// Fewer than 5 active parts, or an active part with fewer than 10 values, leaves the study
// uncomputed (code 1).
constexpr int kMinActiveParts = 5;
constexpr std::size_t kMinPartValues = 10;

// A figure within kMsaEps of the limit counts as reaching it. For example, R² = 0.9 - 1e-15 still
// counts as at least 0.9.
bool AtLeast(double x, double limit) { return x >= limit - kMsaEps; }
bool AtMost(double x, double limit) { return x <= limit + kMsaEps; }

// Bit 0 of a part's flags set means inactive; ConfirmLinearityPart writes that bit.
bool IsActive(const MsaPart& p) { return (p.flags & 1u) == 0; }

std::string F4(double x) { return FormatFixed(x, 4); }

}  // namespace

// --- the parts list ---

bool AddPart(TMSAInspection_Linearity& study) {
  // The new part is appended default-constructed at the end; SortParts runs only when
  // ConfirmLinearityPart stores a reference.
  if (study.parts.size() >= static_cast<std::size_t>(TL::kMaxParts)) return false;
  study.parts.push_back(MsaPart{});
  return true;
}

void SortParts(TMSAInspection_Linearity& study) {
  // Adjacent swaps until no pair is out of order: stable, and it ends whatever a file holds
  // (a NaN compares false both ways), which a library sort does not promise. Ten parts at most.
  auto& p = study.parts;
  for (std::size_t i = 1; i < p.size();) {
    if (p[i].reference < p[i - 1].reference) {
      std::swap(p[i], p[i - 1]);
      // After each swap the scan restarts from the front. References 3, 1, 2 become 1, 3, 2, then
      // 1, 2, 3, and a full pass without swaps ends the loop.
      i = 1;
    } else {
      ++i;
    }
  }
}

int CountActive(const TMSAInspection_Linearity& study) {
  return static_cast<int>(std::count_if(study.parts.begin(), study.parts.end(), IsActive));
}

std::string LinearityPartsCaption(const TMSAInspection_Linearity& study) {
  const int total = static_cast<int>(study.parts.size());
  const int active = CountActive(study);
  // The active count is shown only when some part is inactive. For example, 7 parts with 5 active
  // give "(7, активно 5):".
  return "Образцы для расчета линейности (" + std::to_string(total) +
         (active != total ? ", активно " + std::to_string(active) : "") + "):";
}

std::string LinearityMeasurementsCaption(std::size_t count, bool* tooFew) {
  // tooFew is set only for 1..9 values. An empty part is not flagged, but its caption asks for at
  // least 10.
  if (tooFew) *tooFew = count > 0 && count < kMinPartValues;
  std::string x = count == 0                ? std::string("требуется не менее 10")
                  : count < kMinPartValues ? std::to_string(count) + " - недостаточно"
                                            : std::to_string(count);
  return "Повторные измерения (" + x + "):";
}

std::string LinearityDeleteQuestion(const TMSAInspection_Linearity& study, int position) {
  // position is 1-based; outside 1..parts.size() the question is empty.
  if (position < 1 || position > static_cast<int>(study.parts.size())) return {};
  return "Вы действительно желаете удалить все данные образца с опорным значением " +
         FormatFixed(study.parts[static_cast<std::size_t>(position - 1)].reference, study.decimals) + "?";
}

std::string ConfirmLinearityPart(TMSAInspection_Linearity& study, int position, std::string_view referenceText,
                                 double reference, bool active, int& selected) {
  selected = 0;
  if (position < 1 || position > static_cast<int>(study.parts.size())) return {};
  MsaPart& part = study.parts[static_cast<std::size_t>(position - 1)];
  // The activity bit is stored before the reference check, so it is kept whichever way that check
  // ends.
  part.flags = static_cast<std::uint16_t>(active ? part.flags & ~1u : part.flags | 1u);
  for (std::size_t i = 0; i < study.parts.size(); ++i) {
    if (static_cast<int>(i) + 1 == position) continue;
    // A reference within kMsaEps of another part's is refused. The part keeps its old reference,
    // and the message repeats the typed text, trimmed.
    if (std::fabs(study.parts[i].reference - reference) < kMsaEps) {
      return "Опорное значение " + std::string(Trim(referenceText)) + " уже имеется у другого образца";
    }
  }
  part.reference = reference;
  SortParts(study);
  // No two references lie within kMsaEps after the check, so exactly one part matches; selected
  // becomes its new 1-based position.
  for (std::size_t i = 0; i < study.parts.size(); ++i) {
    if (study.parts[i].reference == reference) selected = static_cast<int>(i) + 1;
  }
  return {};
}

// --- codes and texts ---

int LinearityRClass(double rSquared) {
  // Classes from R²: 0.9 and above gives 3, from 0.75 gives 2, from 0.5 gives 1, else 0. For
  // example, R² = 0.8 gives class 2.
  return AtLeast(rSquared, 0.9) ? 3 : AtLeast(rSquared, 0.75) ? 2 : AtLeast(rSquared, 0.5) ? 1 : 0;
}

std::string LinearityRClassText(int rClass, Lang lang) {
  switch (rClass) {
    case 3: return Tr(lang, "Сильная - изменение смещения линейно");
    case 2: return Tr(lang, "Средняя - изменение смещения можно считать линейным");
    case 1: return Tr(lang, "Слабая - изменение смещения нельзя считать линейным");
    default: return Tr(lang, "Отсутствует - изменение смещения нелинейно");
  }
}

std::string LinearityEquation(double slope, double intercept) {
  const std::string b = FormatTrimmed(intercept, 4);
  // A plus sign is inserted only when the formatted intercept does not start with "-", so the
  // equation reads with one sign between the terms. The text is cut to 30 characters.
  return CutToChars("Y=" + FormatTrimmed(slope, 4) + "X" + (b.starts_with('-') ? "" : "+") + b, 30);
}

std::string LinearityResults::HypothesisText(bool slopeTest, Lang lang) const {
  // The comparison sign follows the flag ("<" accepted, ">" rejected) rather than comparing the
  // figures again here. The text is cut to 40 characters.
  const bool accepted = Flag(slopeTest ? TL::kSlopeAccepted : TL::kInterceptAccepted);
  return CutToChars(std::string(accepted ? Tr(lang, "Принимается") : Tr(lang, "Отвергается")) +
                        "  (" + FormatTrimmed(slopeTest ? tSlope : tIntercept, 4) + (accepted ? "<" : ">") +
                        FormatTrimmed(tCrit, 4) + ")",
                    40);
}

std::string LinearityResults::LinearModelText(Lang lang) const {
  return LinearityRClassText(rClass, lang) + " (R-Sq=" + FormatTrimmed(rSquared, 3) + ")";
}

std::string LinearityResults::EvText(Lang lang) const {
  // evCode 0 means TV was not usable. Codes 3..5 map to classes 1..3 through evCode - 2.
  if (evCode == 0) return Tr(lang, "не рассчитывается из-за отсутствия TV");
  return MsaClassText(evCode - 2, lang) + " (" + FormatTrimmed(pctEV, 1) + "%)";
}

std::string LinearityChartSubtitle(const LinearityResults& r) {
  return r.equation + "  R-Sq=" + FormatTrimmed(r.rSquared, 3);
}

std::string LinearityChartConclusion(bool bandHoldsZero, Lang lang) {
  if (lang == Lang::En) {
    std::string s = std::string("The chart shows that the linearity of the measurement system is ") +
                    (bandHoldsZero ? "acceptable" : "unacceptable") + " - the line \"bias=0\" " +
                    (bandHoldsZero ? "lies" : "does not lie") +
                    " wholly within the confidence band of the regression line. \r\n"
                    "A final judgement needs the study of other factors";
    return s;
  }
  std::string s = std::string("График демонстрирует, что линейность ИС ") + (bandHoldsZero ? "приемлема" : "неприемлема") +
                  " - линия \"смещение=0\" " + (bandHoldsZero ? "" : "не ") +
                  "полностью находится в доверительном интервале линии регрессии. \r\n"
                  "Для окончательного вывода требуется изучение других факторов";
  if (bandHoldsZero) s += ".\r\n Окончательный вывод требует изучения других факторов";
  return s;
}

// --- the computation ---

bool ComputeLinearityFigures(TMSAInspection_Linearity& study, double tv, double toleranceWidth, LinearityResults& r) {
  // Every stored figure is reset and kComputed cleared first, so a run that stops at the checks
  // below leaves code 1 and no stale %EV. The part rows are still filled for the tables.
  r.trace.clear();
  r.partCount = static_cast<int>(study.parts.size());
  r.activeCount = CountActive(study);
  r.toleranceWidth = toleranceWidth;
  r.usedTV = tv;
  study.options = static_cast<std::uint16_t>(study.options & ~TL::kComputed);
  if (toleranceWidth > 0) {
    study.options |= TL::kHasTolerance;
  } else {
    study.options = static_cast<std::uint16_t>(study.options & ~TL::kHasTolerance);
  }
  // Code 1 and evCode 0 are what an early return leaves in the study.
  study.code = 1;
  study.evCode = 0;
  study.pctEV = 0;
  r.parts.clear();
  for (std::size_t k = 0; k < study.parts.size(); ++k) {
    const MsaPart& p = study.parts[k];
    LinearityPartResult pr;
    pr.slot = static_cast<int>(k) + 1;
    pr.active = IsActive(p);
    pr.reference = p.reference;
    pr.count = static_cast<int>(p.values.size());
    pr.series = UpdateSeries(p);
    r.parts.push_back(pr);
  }
  // When this check passes there are at least 5 active parts, which makes the find_if below always
  // succeed.
  if (r.activeCount < kMinActiveParts) return false;
  for (const MsaPart& p : study.parts) {
    if (IsActive(p) && p.values.size() < kMinPartValues) return false;
  }

  std::uint16_t flags = static_cast<std::uint16_t>(TL::kComputed | TL::kBandHoldsZero |
                                                   (toleranceWidth > 0 ? TL::kHasTolerance : 0));
  // The formulas take one number of values per part; it comes from the first part that is
  // computed (an inactive first part may hold none).
  const auto firstActive = std::find_if(study.parts.begin(), study.parts.end(), IsActive);
  // m is taken from the first active part alone; the counts of the other active parts are not
  // compared with it.
  r.m = static_cast<int>(firstActive->values.size());

  double bigN = 0, sy = 0, syy = 0, sxy = 0;  // over every single value
  double px = 0, py = 0, pxx = 0, pxy = 0, pyy = 0;  // over the regression points (one per part)
  bool first = true;
  for (LinearityPartResult& pr : r.parts) {
    if (!pr.active) continue;
    const MsaPart& p = study.parts[static_cast<std::size_t>(pr.slot - 1)];
    if (first) {
      r.minBiasAll = pr.series.minBias;
      r.maxBiasAll = pr.series.maxBias;
      first = false;
    } else {
      r.minBiasAll = std::min(r.minBiasAll, pr.series.minBias);
      r.maxBiasAll = std::max(r.maxBiasAll, pr.series.maxBias);
    }
    const double x = p.reference;
    for (double v : p.values) {
      // Each single value enters as its deviation from the reference; these sums feed the residual
      // deviation s.
      const double y = v - x;
      bigN += 1;
      sy += y;
      syy += y * y;
      sxy += y * x;
    }
    // The regression is fitted to one point per active part: (reference, mean bias).
    const double y = pr.series.bias;
    px += x;
    py += y;
    pxx += x * x;
    pxy += x * y;
    pyy += y * y;
  }
  r.n = static_cast<int>(bigN);
  const double points = r.activeCount;
  r.xMean = px / points;
  const double yMean = py / points;
  // The least-squares slope over the part points. The denominator is n·Σx² - (Σx)², which is zero
  // only when all references are equal.
  r.slope = GuardedDiv(points * pxy - px * py, points * pxx - px * px);
  r.intercept = yMean - r.slope * r.xMean;
  const double root = GuardedSqrt((pxx / points - r.xMean * r.xMean) * (pyy / points - yMean * yMean));
  // When either spread of the part points is below kMsaEps the correlation is taken as 1; for
  // example, identical part biases give R² = 1.
  const double corr = root < kMsaEps ? 1.0 : GuardedDiv(pxy / points - r.xMean * yMean, root);
  r.rSquared = corr * corr;
  const double a = r.slope, b = r.intercept;
  // s is the residual deviation of all N single deviations about the fitted line: sqrt((Σy² - bΣy
  // - aΣxy) / (N - 2)).
  r.s = GuardedSqrt(GuardedDiv(syy - b * sy - a * sxy, bigN - 2));

  // %EV against a TV of 0 would read 0 and pass: it is not judged, and the MSA verdict waits.
  const bool evJudged = UsableTV(tv);
  // pctEV is computed even when TV is not usable, but then it gets no code.
  r.pctEV = GuardedDiv(100 * r.s, tv);
  r.evCode = evJudged ? GrrPercentCode(r.pctEV) : 0;
  if (!evJudged) flags |= TL::kNoTotalVariation;
  // Degrees of freedom count every single value; for example, 5 parts × 10 values give N = 50 and
  // t at 48.
  r.tCrit = TQuantile95(r.n - 2);

  r.xiX2 = 0;
  for (const LinearityPartResult& pr : r.parts) {
    if (pr.active) r.xiX2 += (pr.reference - r.xMean) * (pr.reference - r.xMean);
  }
  for (const LinearityPartResult& pr : r.parts) {
    if (pr.active) r.trace += "Part " + std::to_string(pr.slot) + ": " + F4((pr.reference - r.xMean) * (pr.reference - r.xMean)) + "\r\n";
  }
  r.trace += "ValueMean = " + F4(r.xMean) + ", XiX2=" + F4(r.xiX2) + "\r\n";

  // mX = m·Σ(xi - x̄)², the squared reference spread counted over every value, with m values per
  // part.
  const double mX = r.m * r.xiX2;
  for (LinearityPartResult& pr : r.parts) {
    if (!pr.active) continue;
    const double dx = pr.reference - r.xMean;
    const double fitted = a * pr.reference + b;
    // Band half-width at this reference: t·s·sqrt((x - x̄)²/mX + 1/N). It is narrowest at x̄ and
    // widens toward the ends.
    const double half = r.tCrit * r.s * GuardedSqrt(GuardedDiv(dx * dx, mX) + GuardedDiv(1, bigN));
    pr.bandLow = fitted - half;
    pr.bandHigh = fitted + half;
    pr.biasInBand = pr.series.bias >= pr.bandLow - kMsaEps && pr.series.bias <= pr.bandHigh + kMsaEps;
    // The bias range grows to hold the band too, so the chart's y axis shows the whole band.
    r.minBiasAll = std::min(r.minBiasAll, pr.bandLow);
    r.maxBiasAll = std::max(r.maxBiasAll, pr.bandHigh);
    // kBandHoldsZero was set at the start; a single part whose band misses 0 by more than kMsaEps
    // clears it.
    if (!(pr.bandLow <= kMsaEps && pr.bandHigh >= -kMsaEps)) {
      flags = static_cast<std::uint16_t>(flags & ~TL::kBandHoldsZero);
    }
  }

  const double rootMX = GuardedSqrt(mX);
  const double slopeError = GuardedDiv(r.s, rootMX);
  // The t of the slope: |a| over its standard error s / sqrt(mX).
  r.tSlope = GuardedDiv(std::fabs(a), slopeError);
  r.trace += "Гипотеза H0: Ta=Abs(A)/(S/SqRt(M*XiX2)) = " + F4(a) + "/(" + F4(r.s) + "/SqRt(" + std::to_string(r.m) +
             "*" + F4(r.xiX2) + ") = " + F4(a) + "/(" + F4(r.s) + "/" + F4(rootMX) + ") = " + F4(a) + "/" +
             F4(slopeError) + " = " + F4(r.tSlope) + "\r\n";
  // The t of the intercept: |b| over its standard error s·sqrt(x̄²/mX + 1/N).
  r.tIntercept = GuardedDiv(std::fabs(b), r.s * GuardedSqrt(GuardedDiv(r.xMean * r.xMean, mX) + GuardedDiv(1, bigN)));
  if (AtMost(r.tSlope, r.tCrit)) flags |= TL::kSlopeAccepted;
  if (AtMost(r.tIntercept, r.tCrit)) flags |= TL::kInterceptAccepted;
  r.rClass = LinearityRClass(r.rSquared);
  if (toleranceWidth > 0) {
    // Since pctLinearity divides by the same width, it equals 100·|slope|; for example, slope 0.02
    // gives 2 %.
    r.absLinearity = a * toleranceWidth;
    r.pctLinearity = GuardedDiv(100 * std::fabs(r.absLinearity), toleranceWidth);
  }
  // The manual's verdict rests on the band and the two t tests with %EV. R² is information only:
  // for a good gauge the biases are noise around 0 and R² is low by nature.
  const std::uint16_t msaNeeds = TL::kBandHoldsZero | TL::kSlopeAccepted | TL::kInterceptAccepted;
  // The MSA verdict needs the band holding zero, both hypotheses accepted, and %EV judged with
  // code 3 or 4.
  if ((flags & msaNeeds) == msaNeeds && evJudged && r.evCode < 5) flags |= TL::kAcceptableMsa;
  // The GOST verdict needs rClass of 2 or more, that is R² of at least 0.75 within kMsaEps.
  if (r.rClass >= 2) flags |= TL::kAcceptableGost;

  // Only the low 8 bits are replaced by this run's flags; higher bits of options are kept.
  study.options = static_cast<std::uint16_t>((study.options & ~0xFFu) | flags);
  study.evCode = static_cast<std::uint8_t>(r.evCode);
  study.pctEV = r.pctEV;
  // The stored code is the one the study shows, under either standard.
  study.code = study.ResultCode();
  r.flags = study.options;
  return true;
}

std::unique_ptr<LinearityResults> ComputeLinearity(TMSAInspection_Linearity& study, const TDatasetMSA& dataset) {
  auto r = std::make_unique<LinearityResults>();
  r->standard = study.standard;
  r->decimals = study.decimals;
  const TvTakeOver tv = TakeOverApproachTv(study, dataset, *r);
  const double width = tv.width;
  r->units = tv.units;
  r->approachDescription = tv.description;
  r->approachDescriptionEn = tv.descriptionEn;
  r->computed = ComputeLinearityFigures(study, study.tvApproach.usedTV, width, *r);
  // Values near the limits of a double: figures that are not numbers judge nothing.
  bool refused = false;
  if (r->computed) {
    // pctEV is checked only when TV was usable; otherwise it is not judged and a non-finite ratio
    // does not matter.
    refused = !AllFinite({r->slope, r->intercept, r->s, r->rSquared, r->tSlope, r->tIntercept, r->xMean, r->xiX2,
                          r->minBiasAll, r->maxBiasAll, r->absLinearity, r->pctLinearity,
                          (study.options & TL::kNoTotalVariation) != 0 ? 0.0 : r->pctEV});
    for (const LinearityPartResult& p : r->parts) {
      if (p.active && !AllFinite({p.bandLow, p.bandHigh, p.series.bias})) refused = true;
    }
  }
  if (refused) {
    // A refused run clears kComputed, so the stored code falls back to ResultCode's uncomputed
    // value, 1.
    study.options = static_cast<std::uint16_t>(study.options & ~TL::kComputed);
    study.code = study.ResultCode();
    r->computed = false;
  }
  r->flags = study.options;
  r->code = study.ResultCode();
  r->longText = study.ResultText(true);
  r->shortText = study.ResultText(false);
  // The results keep a clone of the study as just rewritten, which the report reads for its data
  // table.
  r->study = study.Clone();
  if (refused) {
    RefuseNotFinite(*r);
    return r;
  }
  if (!r->computed) {
    r->messages.push_back(kLinearityNoData);
    r->page.caption = kLinearityNoData;
    return r;
  }
  r->equation = LinearityEquation(r->slope, r->intercept);
  r->page.caption = r->longText;
  auto& rows = r->page.rows;
  const bool slopeOk = r->Flag(TL::kSlopeAccepted);
  const bool interceptOk = r->Flag(TL::kInterceptAccepted);
  if (study.standard == MsaStandard::Gost) {
    rows.push_back({"Линия регрессии", 0, r->equation, ""});
    rows.push_back({"Коэффициент корреляции", 0,
                    FormatTrimmed(r->rSquared, 4) + " - линейная связь " + LowerCase(LinearityRClassText(r->rClass)), ""});
    const bool tol = r->Flag(TL::kHasTolerance);
    const std::string none = "Не вычисляется из-за отсутствия допуска";
    rows.push_back({"Линейность (абсолютная)", 0, tol ? FormatTrimmed(r->absLinearity, r->decimals + 2) : none, ""});
    rows.push_back({"Линейность (относительная)", 0, tol ? FormatTrimmed(r->pctLinearity, 2) + " %" : none, ""});
  } else {
    const bool band = r->Flag(TL::kBandHoldsZero);
    rows.push_back({"Линия наилучшего приближения", 0, r->equation, "Линейная регрессия"});
    // The number in each row is its mark: 1 where the check holds, 3 where it fails, 0 for a plain
    // figure.
    rows.push_back({"\"Смещение=0\" в дов.интервале регрессии", band ? 1 : 3, band ? " Да" : " Нет", ""});
    rows.push_back({"Гипотеза \"Наклон=0\"", slopeOk ? 1 : 3, r->HypothesisText(true, Lang::Ru),
                    slopeOk ? "" : "Имеется заметный тренд смещения в диапазоне измерений"});
    // The constant-bias remark appears only when the intercept test fails while the slope test
    // passes.
    rows.push_back({"Гипотеза \"Пересечение=0\"", interceptOk ? 1 : 3, r->HypothesisText(false, Lang::Ru),
                    !interceptOk && slopeOk ? "Похоже, что ИС имеет постоянное смещение во всем диапазоне измерений" : ""});
    // The linear-model row is marked 1 for class 3, 2 for class 2 and 3 below that, and then warns
    // that the model does not fit.
    rows.push_back({"Линейная связь", r->rClass == 3 ? 1 : r->rClass == 2 ? 2 : 3, r->LinearModelText(Lang::Ru),
                    r->rClass < 2 ? "Линейная модель не подходит для оценки зависимости" : ""});
    // The Е of "ЕV" is Cyrillic, as the program has always shown it.
    rows.push_back({"Сходимость (ЕV)", 0, FormatTrimmed(r->s, 4), ""});
    rows.push_back({"Полная изменчивость (TV)", 0, FormatTrimmed(r->usedTV, 4), ""});
    // The %EV mark is evCode - 2 (1..3), or 0 when %EV was not judged.
    rows.push_back({"Сходимость (%EV)", r->evCode == 0 ? 0 : r->evCode - 2, r->EvText(Lang::Ru), ""});
  }
  return r;
}

// Figures are written whether or not the computation ran, so an uncomputed study gives its reset
// and default values.
void LinearityResults::WriteJson(JsonWriter& w) const {
  w.Field("standard", static_cast<int>(standard));
  w.Field("decimals", decimals);
  w.Field("partCount", partCount);
  w.Field("activeCount", activeCount);
  w.Field("m", m);
  w.Field("n", n);
  w.Field("flags", static_cast<int>(flags));
  w.Field("slope", slope);
  w.Field("intercept", intercept);
  w.Field("equation", equation);
  w.Field("tSlope", tSlope);
  w.Field("tIntercept", tIntercept);
  w.Field("tCrit", tCrit);
  w.Field("s", s);
  w.Field("usedTV", usedTV);
  w.Field("pctEV", pctEV);
  w.Field("evCode", evCode);
  w.Field("rSquared", rSquared);
  w.Field("rClass", rClass);
  w.Field("xMean", xMean);
  w.Field("xiX2", xiX2);
  w.Field("minBiasAll", minBiasAll);
  w.Field("maxBiasAll", maxBiasAll);
  w.Field("toleranceWidth", toleranceWidth);
  w.Field("absLinearity", absLinearity);
  w.Field("pctLinearity", pctLinearity);
  w.Field("trace", trace);
  w.Key("parts");
  w.BeginArray();
  for (const LinearityPartResult& p : parts) {
    w.BeginObject();
    w.Field("slot", p.slot);
    w.Field("active", p.active);
    w.Field("reference", p.reference);
    w.Field("count", p.count);
    w.Field("mean", p.series.mean);
    w.Field("min", p.series.min);
    w.Field("max", p.series.max);
    w.Field("bias", p.series.bias);
    w.Field("minBias", p.series.minBias);
    w.Field("maxBias", p.series.maxBias);
    w.Field("bandLow", p.bandLow);
    w.Field("bandHigh", p.bandHigh);
    w.Field("biasInBand", p.biasInBand);
    w.EndObject();
  }
  w.EndArray();
}

}  // namespace mv::msa

namespace mv {

std::uint8_t TMSAInspection_Linearity::ResultCode() const {
  // Uncomputed gives 1. GOST gives 3 or 5 by R² class. MSA without a usable TV gives 6 when the
  // approach needs a tolerance (modes 2 and 3) and there is none, else 1.
  if ((options & kComputed) == 0) return 1;
  if (standard == MsaStandard::Gost) return (options & kAcceptableGost) != 0 ? 3 : 5;
  if ((options & kNoTotalVariation) != 0) {
    const bool needsTolerance = tvApproach.mode == 2 || tvApproach.mode == 3;
    return needsTolerance && (options & kHasTolerance) == 0 ? 6 : 1;
  }
  return (options & kAcceptableMsa) != 0 ? 3 : 5;
}

std::string TMSAInspection_Linearity::ResultText(bool longForm) const {
  return msa::LinearityResultText(*this, longForm, Lang::Ru);
}

std::string msa::LinearityResultText(const TMSAInspection_Linearity& study, bool longForm, Lang lang) {
  const int c = study.ResultCode();
  // Codes other than 3 and 5 take the common texts. The long form of 3 or 5 also adds %EV when its
  // code is 4 or 5.
  if (c != 3 && c != 5) return std::string(longForm ? ResultText(lang, c) : ResultShortText(c));
  if (!longForm) return c == 3 ? "Линейность приемлема" : "Линейность неприемлема";
  std::string s = c == 3 ? Tr(lang, "Линейность измерительной системы приемлема")
                         : Tr(lang, "Измерительная система имеет проблему линейности");
  if (study.evCode == 4 || study.evCode == 5) {
    s += study.evCode == 4 ? Tr(lang, ". Сходимость условно приемлема") : Tr(lang, ". Сходимость неприемлема");
    s += " (" + FormatTrimmed(study.pctEV, 1) + "%)";
  }
  return s;
}

namespace {
constexpr msa::MsaChartKind kLinearityCharts[] = {msa::MsaChartKind::Linearity};
}  // namespace

std::span<const msa::MsaChartKind> TMSAInspection_Linearity::KindCharts() { return kLinearityCharts; }

std::unique_ptr<msa::MsaStudyResults> TMSAInspection_Linearity::ComputeResults(const TDatasetMSA& ds) {
  return msa::ComputeLinearity(*this, ds);
}

bool TMSAInspection_Linearity::TakeOverTolerance(const msa::TDetailParameter* parameter,
                                                 const std::function<bool(const std::string&)>& ask) {
  // After the base takeover, kHasTolerance follows tvApproach.tolerance; the function returns
  // false in every case.
  TMSAInspection::TakeOverTolerance(parameter, ask);
  if (tvApproach.tolerance > 0) {
    options |= kHasTolerance;
  } else {
    options = static_cast<std::uint16_t>(options & ~kHasTolerance);
  }
  return false;
}

}  // namespace mv
