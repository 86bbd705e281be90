/*
 * Holds the calibre study's logic: side names, the adjusted acceptance probabilities, the checks
 * of a measurement being entered and of the whole study, and the computation that fits each side's
 * acceptance curve. StoreCalibrePart keeps a side's parts sorted by reference. The probabilities
 * of all parts are recomputed after each store and again at the start of ComputeCalibreStudy,
 * because a part's value depends on its neighbours. ComputeCalibreStudy runs
 * CheckCalibreBeforeCompute, then fits a line of size against the normal quantile of the
 * probability for each side in use and tests the bias with a t test. It writes the codes back into
 * the study and its sides, and builds the result texts and the results page from those codes.
 */
#include "msa/calibre_study.h"

#include <algorithm>
#include <cmath>

#include "analysis/data_set.h"
#include "analysis/normal_distribution.h"
#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/dataset_msa.h"
#include "msa/uni_list.h"

namespace mv::msa {
namespace {

std::string Sz(double v, int decimals) { return FormatTrimmed(v, decimals); }

}  // namespace

// Every side helper treats 2 as the upper side and any other number as the lower one. The stems
// take Russian endings that the callers append.
std::string_view CalibreSideStem(int sideNo) { return sideNo == 2 ? "верх" : "ниж"; }
std::string_view CalibreSideStemCap(int sideNo) { return sideNo == 2 ? "Верх" : "Ниж"; }
std::string_view CalibreSideEnglish(int sideNo) { return sideNo == 2 ? "Upper" : "Lower"; }
std::string_view CalibreSideCode(int sideNo) { return sideNo == 2 ? "USL" : "LSL"; }
std::string_view CalibreSideTitle(int sideNo) {
  return sideNo == 2 ? "Верхний предел калибра (проходной)" : "Нижний предел калибра (непроходной)";
}

// Turns each part's accepts out of trials into a probability of acceptance, pulling extreme values
// toward 0.5 by half a trial. The parts must be sorted by ascending reference. On the lower side
// acceptance grows with size, so the transition lies at lower indices than a fully accepted part;
// on the upper side it is the reverse.
std::vector<double> CalibreProbabilities(const CalibreSide& side) {
  const std::size_t n = side.parts.size();
  std::vector<double> p(n, 0.0);
  const bool lower = side.side != 2;
  for (std::size_t i = 0; i < n; ++i) {
    const CalibrePart& c = side.parts[i];
    const double m = c.trials;
    const int a = c.accepts;
    // True for any part that is not accepted every time, including one that is never accepted.
    const auto partial = [&](std::size_t k) { return side.parts[k].accepts < side.parts[k].trials; };
    if (c.trials == 0) {
      p[i] = 0;  // never stored by the dialog (trials 1..255); nothing to count
    } else if (a >= c.trials) {
      // An always-accepted part next to a part that is not always accepted moves in by half a
      // trial: 20 trials give 1 - 0.5/20 = 0.975. Otherwise it stays at 1 and is left out of the
      // fit.
      const bool next = lower ? (i > 0 && partial(i - 1)) : (i + 1 < n && partial(i + 1));
      p[i] = next ? 1 - GuardedDiv(0.5, m) : 1;
    } else if (a == 0) {
      // A never-accepted part whose neighbour on the transition side has any acceptance gets
      // 0.5/m, for example 0.025 for 20 trials; otherwise it stays at 0.
      const bool next = lower ? (i + 1 < n && side.parts[i + 1].accepts > 0) : (i > 0 && side.parts[i - 1].accepts > 0);
      p[i] = next ? GuardedDiv(0.5, m) : 0;
    } else if (2 * a == c.trials) {
      p[i] = 0.5;
    } else {
      // Moves half a trial toward 0.5: 3 of 20 gives 3.5/20 = 0.175, and 17 of 20 gives 16.5/20 =
      // 0.825.
      p[i] = GuardedDiv(2 * a < c.trials ? a + 0.5 : a - 0.5, m);
    }
  }
  return p;
}

// Must follow any change of order or counts, since each part's value depends on its neighbours.
void UpdateProbabilities(CalibreSide& side) {
  const std::vector<double> p = CalibreProbabilities(side);
  for (std::size_t i = 0; i < p.size(); ++i) side.parts[i].probability = p[i];
}

// Uses one decimal for nonzero values below 10, negatives included, and for values between 90 and
// 105 other than 100. So 5.25 gets one decimal, while 50 and 100 get none.
std::string CalibrePercent(double v) {
  const bool oneDecimal = (std::fabs(v) >= kMsaEps && v < 10) || (v > 90 && v < 105 && !SameValue(v, 100));
  return FormatFixed(v, oneDecimal ? 1 : 0) + "%";
}

// Validates a measurement typed into the dialog and builds the part, or returns the first error
// found. editing is the index of the part being changed and is skipped in the duplicate check; an
// index matching no part checks all of them.
CalibreMeasureCheck CheckCalibreMeasurement(const CalibreSide& side, int editing, std::string_view reference,
                                            std::string_view accepts, std::string_view trials) {
  CalibreMeasureCheck r;
  const TypedNumber ref = ParseTypedNumber(reference);
  if (ref.status != TypedNumberStatus::Ok) {
    r.error = "Опорное значение введено неверно - " + std::string(reference);
    return r;
  }
  for (std::size_t k = 0; k < side.parts.size(); ++k) {
    if (static_cast<int>(k) == editing) continue;
    // References closer than kMsaEps count as the same reference.
    if (std::fabs(side.parts[k].reference - ref.value) < kMsaEps) {
      r.error = "Опорное значение " + std::string(reference) + " уже задействовано в измерении #" + std::to_string(k + 1);
      return r;
    }
  }
  // Trials and accepts are kept in one byte each, and 0 trials leave nothing to count.
  const auto tr = ParseInteger(trials, 1, kCalibreMaxTrials);
  if (!tr) {
    r.error = "Количество проверок введено неверно - " + std::string(trials);
    return r;
  }
  const auto acc = ParseInteger(accepts, 0, kCalibreMaxTrials);
  if (!acc) {
    r.error = "Количество принятий введено неверно - " + std::string(accepts);
    return r;
  }
  // The two ranges alone would let accepts exceed trials, so the pair is checked together.
  if (*acc > *tr) {
    r.error = "Количество принятий не может превышать количества проверок";
    return r;
  }
  r.part = {ref.value, 0, static_cast<std::uint8_t>(*tr), static_cast<std::uint8_t>(*acc)};
  return r;
}

// Stores a part and returns its index. An edit that keeps the reference overwrites in place.
// Otherwise the edited part, if the index is valid, is removed and the new one is inserted after
// any equal references, which keeps the order ascending. An index outside the parts, such as -1,
// adds a new part.
int StoreCalibrePart(CalibreSide& side, int editing, const CalibrePart& part) {
  int at = editing;
  if (editing >= 0 && editing < static_cast<int>(side.parts.size()) &&
      side.parts[static_cast<std::size_t>(editing)].reference == part.reference) {
    side.parts[static_cast<std::size_t>(editing)] = part;
  } else {
    if (editing >= 0 && editing < static_cast<int>(side.parts.size())) {
      side.parts.erase(side.parts.begin() + editing);
    }
    const auto pos = std::upper_bound(side.parts.begin(), side.parts.end(), part.reference,
                                      [](double v, const CalibrePart& p) { return v < p.reference; });
    at = static_cast<int>(pos - side.parts.begin());
    side.parts.insert(pos, part);
  }
  // The new order changes the neighbours' adjusted probabilities, so every part is recomputed.
  UpdateProbabilities(side);
  return at;
}

std::string CalibreAddPartError(const CalibreSide& side) {
  // Returns empty while the side still has room for another part.
  if (side.parts.size() < static_cast<std::size_t>(CalibreSide::kMaxParts)) return {};
  return "Количество измерений по " + std::string(CalibreSideStem(side.side)) +
         "нему пределу калибра не может превышать 20";
}

// A position of 0 or less gives the title of a new measurement.
std::string CalibreMeasureTitle(int sideNo, int position) {
  return std::string(position <= 0 ? "Новое измерение" : "Измерение #" + std::to_string(position)) + " " +
         std::string(CalibreSideStem(sideNo)) + "него предела калибра";
}

// value is written only when the text parses; an empty field gets its own message.
std::string CalibreLimitError(int sideNo, std::string_view text, double& value) {
  const std::string stem(CalibreSideStem(sideNo));
  const TypedNumber n = ParseTypedNumber(text);
  if (n.status == TypedNumberStatus::Empty) return "Не указана " + stem + "няя граница допуска";
  if (n.status != TypedNumberStatus::Ok) return "Неверно указана " + stem + "няя граница допуска:  " + std::string(text);
  value = n.value;
  return {};
}

std::string CalibreLimitsQuestion(const TDetailParameter& parameter) {
  return "Установить пределы калибров в соответствии с границами допуска выбранного параметра (" +
         ToleranceText(parameter, true, false) + ")?";
}

// Copies the parameter's decimals and tolerance into the study. A side is in use exactly when the
// parameter has that limit, and an absent limit leaves the stored value unchanged.
void ApplyParameterLimits(TMSAInspection_Calibr& study, const TDetailParameter& parameter) {
  study.decimals = parameter.decimals;
  const std::optional<double> limits[2] = {parameter.Lsl(), parameter.Usl()};
  for (std::size_t i = 0; i < 2; ++i) {
    study.sides[i].active = limits[i].has_value();
    if (limits[i]) study.sides[i].limit = *limits[i];
  }
  study.bothLimits = study.sides[0].active && study.sides[1].active ? 1 : 0;
}

// Only error stops the computation. Too few parts, limits in the wrong order and too few partial
// results are messages only, so the computation still runs. A non-finite limit or a bad part
// returns at once, leaving later sides unchecked and uncounted.
CalibreCheck CheckCalibreBeforeCompute(const TMSAInspection_Calibr& study) {
  CalibreCheck c;
  const int dec = study.decimals + 2;
  for (const CalibreSide& s : study.sides) {
    if (!s.active) continue;
    // A stored limit always parses; one that is not a finite number is refused as the field's text would be.
    if (!std::isfinite(s.limit)) {
      c.messages.push_back("Неверно указана " + std::string(CalibreSideStem(s.side)) + "няя граница допуска:  " +
                           FormatTrimmed(s.limit, dec));
      c.error = true;
      return c;
    }
    ++c.activeSides;
  }
  // This is a message, not an error, so the computation still goes ahead.
  if (c.activeSides == 2 && !(study.sides[0].limit < study.sides[1].limit)) {
    c.messages.push_back("Верхняя граница допуска должна быть больше нижней");
  }
  for (const CalibreSide& s : study.sides) {
    if (!s.active) continue;
    const std::string stem(CalibreSideStem(s.side));
    const bool lower = s.side != 2;
    const int n = static_cast<int>(s.parts.size());
    if (n < kCalibreMinParts) {
      c.messages.push_back("Количество измерений по " + stem + "нему пределу калибра слишком мало (" +
                           std::to_string(n) + "), должно быть не менее 8");
    }
    if (n == 0) continue;
    // A part the measurement dialog would refuse (a file may hold one) is refused here with the
    // dialog's message: 0 trials leave nothing to count.
    for (const CalibrePart& p : s.parts) {
      if (p.trials == 0 || p.accepts > p.trials || !std::isfinite(p.reference)) {
        c.messages.push_back(p.trials == 0 ? "Количество проверок введено неверно - 0"
                             : p.accepts > p.trials ? "Количество принятий не может превышать количества проверок"
                                                    : "Опорное значение введено неверно - " + FormatTrimmed(p.reference, dec));
        c.error = true;
        return c;
      }
    }
    // On the lower side the first part must never be accepted and the last always; on the upper
    // side it is the reverse. This way the parts bracket the whole transition. On failure the
    // message suggests a reference beyond that end.
    const auto rule = [&](const CalibrePart& p, bool first) {
      const bool wantZero = lower == first;
      const bool ok = wantZero ? p.accepts == 0 : p.accepts == p.trials;
      if (ok) return true;
      c.messages.push_back("Для " + stem + "него предела калибра в " + (first ? "первом" : "последнем") +
                           " измерении " +
                           (wantZero ? "должно быть 0 принятий" : "количество принятий должно совпадать с числом попыток") +
                           ". Проведите дополнительное измерение с опорным значением " + (first ? "менее " : "более ") +
                           Sz(p.reference, dec));
      c.error = true;
      return false;
    };
    // The last part is checked only when the first one passed; the first failure ends the whole
    // check.
    if (!rule(s.parts.front(), true) || !rule(s.parts.back(), false)) return c;
    int partial = 0;
    std::optional<double> lastZero, firstFull;
    for (const CalibrePart& p : s.parts) {
      if (p.accepts > 0 && p.accepts < p.trials) ++partial;
    }
    // lastZero ends on the last never-accepted part and firstFull on the first always-accepted
    // one. The message proposes references between them and leaves a bound blank when none exists.
    for (const CalibrePart& p : s.parts) {
      if (p.accepts == 0) lastZero = p.reference;
      if (p.accepts == p.trials && !firstFull) firstFull = p.reference;
    }
    if (partial < kCalibreMinPartial) {
      c.messages.push_back("Количество измерений по " + stem + "нему пределу калибра с " +
                           "числом принятий более нуля и менее количества попыток слишком " + "мало (" +
                           std::to_string(partial) + "), должно быть не менее 6." + "\r\n" +
                           "Проведите дополнительные измерения с опорными значениями между " +
                           (lastZero ? Sz(*lastZero, dec) : std::string()) + " и " +
                           (firstFull ? Sz(*firstFull, dec) : std::string()));
    }
  }
  if (c.activeSides == 0) c.messages.push_back("Нет данных ни по одному из пределов калибра");
  return c;
}

// Builds the verdict from the study's code. 3 is acceptable, and 4 or 5 needs improvement with the
// sides named. Any other code gets the common texts that give the reason no judgement was made.
std::string CalibreResultText(const TMSAInspection_Calibr& study, bool longForm, Lang lang) {
  // A study by the national standard is written in Russian in either language.
  const Lang out = study.standard != MsaStandard::Gost ? lang : Lang::Ru;
  const int code = study.ResultCode();
  if (code == 3) {
    if (!longForm) return Tr(out, "Приемлемо");
    return Tr(out, "Калибр пригоден");
  }
  if (code == 4 || code == 5) {
    if (!longForm) return Tr(out, "Нуждается в улучшении");
    std::vector<int> bad;
    // Under GOST only the first side in use decides, so it alone is named; otherwise every side in
    // use with code 5 is named.
    if (study.standard == MsaStandard::Gost) {
      bad.push_back(study.firstSide);
    } else {
      for (const CalibreSide& s : study.sides) {
        if (s.active && s.code == 5) bad.push_back(s.side == 2 ? 2 : 1);
      }
    }
    std::string where;
    // When no side is found, the place word stays empty.
    if (bad.size() == 2) {
      where = Tr(out, "обоим пределам");
    } else if (bad.size() == 1) {
      // The side's word takes the dative in Russian.
      where = out == Lang::En ? std::string(CalibreSideEnglish(bad[0])) + " limit"
                              : std::string(CalibreSideStem(bad[0])) + "нему пределу";
    }
    return TrArgs(out, "Калибр непригоден: cмещение по %1 существенно отличается от нуля", {where});
  }
  // The codes that judge nothing say why, as every kind's do.
  if (!longForm) return std::string(ResultShortText(code));
  return std::string(ResultText(out, code));
}

// Computes the study, writes the codes into it and its sides, and returns the results with the
// texts and the results page, all in Russian.
std::unique_ptr<CalibreResults> ComputeCalibreStudy(TMSAInspection_Calibr& study, const TDatasetMSA& dataset) {
  auto r = std::make_unique<CalibreResults>();
  r->study = &study;
  r->extras = dataset.options[TDatasetMSA::kOptExtraCharacteristics] != 0;
  // The probabilities are refreshed first, because both the check and the fit read them.
  for (CalibreSide& s : study.sides) UpdateProbabilities(s);
  const CalibreCheck check = CheckCalibreBeforeCompute(study);
  r->messages = check.messages;
  r->blockingError = check.error;
  r->activeSides = check.activeSides;
  for (std::size_t i = 0; i < 2; ++i) {
    r->sides[i].active = study.sides[i].active;
    r->sides[i].sideNo = static_cast<int>(i) + 1;
    r->sides[i].limit = study.sides[i].limit;
  }
  if (check.error || check.activeSides == 0) {
    // Nothing was judged: no verdict of an earlier computation stays.
    study.code = 1;
    for (CalibreSide& s : study.sides) s.code = s.active ? 1 : 0;
    // firstSide still names the first side in use, or 0 when there is none.
    study.firstSide = study.sides[0].active ? 1 : study.sides[1].active ? 2 : 0;
    r->firstSide = study.firstSide;
  } else {
    r->computed = true;
    r->bothSides = check.activeSides == 2;
    study.bothLimits = r->bothSides ? 1 : 0;
    // width is USL minus LSL. With one limit it is 0, and the tolerance percentages stay unset.
    r->width = r->bothSides ? study.sides[1].limit - study.sides[0].limit : 0;
    study.code = 3;
    study.firstSide = 0;
    for (std::size_t i = 0; i < 2; ++i) {
      if (study.sides[i].active && study.firstSide == 0) study.firstSide = static_cast<int>(i) + 1;
    }
    r->firstSide = study.firstSide;
    const CalibreSide& first = study.sides[static_cast<std::size_t>(study.firstSide - 1)];
    // The t test's degrees of freedom are this trial count minus one, so 20 trials give 19.
    r->trialsForT = first.parts.empty() ? 0 : first.parts.front().trials;
    const double tCrit = TQuantile95(r->trialsForT - 1);
    const double zLow = InversePhi(0.005), zHigh = InversePhi(0.995);
    bool anySignificant = false, anyDegenerate = false, notFinite = false;
    for (std::size_t i = 0; i < 2; ++i) {
      CalibreSide& s = study.sides[i];
      CalibreSideResult& o = r->sides[i];
      if (!s.active) {
        s.code = 0;
        continue;
      }
      // Sums for a least-squares fit of z on reference, taken only over parts strictly between 0
      // and 1.
      double n = 0, sx = 0, sxx = 0, sz = 0, sxz = 0;
      for (const CalibrePart& p : s.parts) {
        // Only parts that are neither always refused nor always accepted have a place on the
        // probability scale; the saturated ones would enter at the clamp of the inverse.
        if (!(p.probability > 0 && p.probability < 1)) continue;
        const double z = InversePhi(p.probability);
        n += 1;
        sx += p.reference;
        sxx += p.reference * p.reference;
        sz += z;
        sxz += p.reference * z;
      }
      o.fitCount = static_cast<int>(n);
      // The fitted slope of z on size is trend / (n*Sxx - Sx^2), so sigma is its reciprocal and
      // x50 is the size where the fitted z is 0. When acceptance falls with size, sigma is
      // negative. A single point gives trend 0.
      const double trend = n * sxz - sx * sz;
      o.sigma = GuardedDiv(n * sxx - sx * sx, trend);
      o.x50 = -GuardedDiv(sxx * sz - sx * sxz, trend);
      // These are the sizes at P = 0.5 % and 99.5 %. With x50 = 10 and sigma = 0.5 they are about
      // 8.71 and 11.29, a spread of about 2.58.
      o.x005 = o.x50 + o.sigma * zLow;
      o.x995 = o.x50 + o.sigma * zHigh;
      o.bias = o.x50 - s.limit;
      o.spread = std::fabs(o.x995 - o.x005);
      if (std::fabs(r->width) >= kMsaEps) {
        o.pctBiasTol = std::fabs(GuardedDiv(100 * o.bias, r->width));
        o.pctSpreadTol = GuardedDiv(100 * o.spread, r->width);
        // The lower side's x50 is inside when it is at or above LSL, and the upper side's when it
        // is at or below USL.
        o.inside = i == 0 ? (o.bias >= 0) : (o.bias <= 0);
      }
      o.repeatability = GuardedDiv(o.spread, kCalibreSpreadPerR);
      o.t = GuardedDiv(kCalibreTFactor * std::fabs(o.bias), o.repeatability);
      o.tCrit = tCrit;
      // The bias at which t would reach tCrit: t > tCrit exactly when |bias| exceeds this limit.
      o.zeroBiasLimit = GuardedDiv(o.repeatability * tCrit, kCalibreTFactor);
      // Without a trend or a repeatability the bias and t are guarded zeros, not findings.
      o.degenerate = std::fabs(trend) < kMsaEps || o.repeatability < kMsaEps ||
                     !AllFinite({o.x50, o.sigma, o.repeatability, o.t});
      // Values near the limits of a double: figures that are not numbers refuse the study.
      notFinite = notFinite || !AllFinite({o.x50, o.sigma, o.x005, o.x995, o.bias, o.spread, o.repeatability, o.t,
                                           o.zeroBiasLimit, o.pctBiasTol, o.pctSpreadTol});
      if (o.degenerate) {
        o.code = 2;
        anyDegenerate = true;
      } else {
        o.significant = o.t > tCrit;
        o.code = o.significant ? 5 : 3;
        anySignificant = anySignificant || o.significant;
      }
      s.code = o.code;
    }
    // Any significant side makes the study significant; otherwise any degenerate side leaves it
    // unjudged.
    study.code = anySignificant ? 5 : anyDegenerate ? 2 : 3;
    // Any non-finite figure refuses the whole study, with the same codes as when nothing was
    // judged.
    if (notFinite) {
      study.code = 1;
      for (CalibreSide& s : study.sides) s.code = s.active ? 1 : 0;
      r->computed = false;
      r->refusal = kStudyValuesTooLarge;
    }
  }
  r->code = study.ResultCode();
  r->longText = CalibreResultText(study, true, Lang::Ru);
  r->shortText = CalibreResultText(study, false, Lang::Ru);
  r->codedText = r->shortText;
  // The results page.
  std::vector<MsaResultRow>& rows = r->page.rows;
  bool starred = false;
  // Rows are built only for a computed study; a refused one gets the caption alone.
  if (r->computed) {
    const int dec = study.decimals;
    for (const CalibreSideResult& o : r->sides) {
      if (!o.active) continue;
      std::string header = std::string(CalibreSideStemCap(o.sideNo)) + "ний предел (" + std::string(CalibreSideCode(o.sideNo)) + ")";
      // Under GOST, a side other than the first in use is marked as not affecting the result.
      if (study.standard == MsaStandard::Gost && o.sideNo != r->firstSide) header += " (не влияет на результат)";
      rows.push_back({" Характеристика", 0, header, ""});
      rows.push_back({" Граница допуска", 0, Sz(o.limit, dec), ""});
      rows.push_back({" Среднее", 0, Sz(o.x50, dec + 2), ""});
      rows.push_back({" Смещение", 0, Sz(o.bias, dec + 2), ""});
      rows.push_back({" Сходимость (EV)", 0, Sz(o.repeatability, dec + 2), ""});
      rows.push_back({" Сигма", 0, Sz(std::fabs(o.sigma), dec + 3), ""});
      if (o.degenerate) {
        rows.push_back({" Отличие смещения от нуля", 3, std::string(ResultShortText(2)), std::string(ResultTextRu(2))});
      } else {
        rows.push_back({" Отличие смещения от нуля", o.significant ? 3 : 1,
                        std::string(o.significant ? "С" : "Нес") + "ущественно (t=" + Sz(o.t, 4) +
                            (o.significant ? ">" : "<") + Sz(o.tCrit, 4) + ")",
                        ""});
      }
      if (r->extras) {
        // Adds the footnote to the caption, which explains the asterisk on the extra rows.
        starred = true;
        rows.push_back({" Предел нулевого смещения*", 0, Sz(o.zeroBiasLimit, dec + 2), ""});
        if (r->bothSides) {
          rows.push_back({" %смещения от допуска (USL-LSL)*", 0,
                          CalibrePercent(o.pctBiasTol) + " (" + (o.inside ? "внутри" : "вне") + " допуска)", ""});
        }
      }
    }
  }
  r->page.caption = std::string("Расчетные характеристики") + (starred ? " (* - дополнительные к методике MSA)" : "") + ":";
  // After RefuseNotFinite the texts are built again from the study's codes.
  if (!r->refusal.empty()) {
    RefuseNotFinite(*r);
    r->longText = CalibreResultText(study, true, Lang::Ru);
    r->shortText = r->codedText = CalibreResultText(study, false, Lang::Ru);
  }
  return r;
}

}  // namespace mv::msa

namespace mv {

// The study's own result text, always in Russian.
std::string TMSAInspection_Calibr::ResultText(bool longForm) const {
  return msa::CalibreResultText(*this, longForm, Lang::Ru);
}


namespace {
constexpr msa::MsaChartKind kCalibreCharts[] = {msa::MsaChartKind::Calibre};
}  // namespace

// A calibre study offers one chart kind, its performance curve.
std::span<const msa::MsaChartKind> TMSAInspection_Calibr::KindCharts() { return kCalibreCharts; }

std::unique_ptr<msa::MsaStudyResults> TMSAInspection_Calibr::ComputeResults(const TDatasetMSA& ds) {
  return msa::ComputeCalibreStudy(*this, ds);
}

bool TMSAInspection_Calibr::TakeOverTolerance(const msa::TDetailParameter* parameter,
                                              const std::function<bool(const std::string&)>& ask) {
  // Without a parameter, a callback or the user's agreement, nothing changes and false is
  // returned.
  if (!parameter || !ask || !ask(msa::CalibreLimitsQuestion(*parameter))) return false;
  msa::ApplyParameterLimits(*this, *parameter);
  return true;
}

}  // namespace mv
