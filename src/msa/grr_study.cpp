/*
 * Computes a gauge repeatability and reproducibility study from the values that operators measured
 * on parts over repeated trials. It also checks what is typed in for operators and parts, and
 * renders the results as result-page rows and JSON. ComputeGrr drives the work: it normalises the
 * stored method, runs OperatorStatistics for each operator, then aggregates the parts, then runs
 * the range method and the average-and-range method. Each method leaves an MSA verdict judged
 * against TV and a GOST verdict that GostSpreads derives from a sigma block. The verdicts are
 * copied back into the study's record, which is where ResultText reads them later. All d2*
 * constants come from one lazily built table that GrrD2Star and GrrK read.
 */
#include "msa/grr_study.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/chart_constants.h"
#include "analysis/data_set.h"
#include "core/numbers.h"
#include "core/text.h"
#include "msa/dataset_msa.h"
#include "msa/msa_tables.h"
#include "msa/uni_list.h"

namespace mv {

// The cached text of a GRR study carries the figure of the selected method's verdict.
std::string TMSAInspection_GRR::ResultText(bool longForm) const {
  // Unknown maps to method 1. The index below subtracts one, so GrrMethodByte is taken here as a
  // 1-based method number.
  const int m = data.method == GrrMethodKind::Unknown ? 1 : GrrMethodByte(data.method);
  // Slot 1 holds the GOST verdict and slot 0 the MSA verdict, the same choice SelectedVerdict
  // makes for computed results.
  const Verdict& v = data.methods[static_cast<std::size_t>(m - 1)].verdicts[standard == MsaStandard::Gost ? 1 : 0];
  return longForm ? msa::GrrLongText(v.code, v.value) : msa::GrrShortText(v.code, v.value);
}

namespace msa {
namespace {

// These bound the table: GrrD2Star clamps any subgroup size m to 2..kMaxM, and any subgroup count
// g to 1..kMaxG+1.
constexpr int kMaxM = 20;
constexpr int kMaxG = 20;

// The mean d2 and the standard deviation d3 of the range of m normal values (m = 2..20),
// integrated to 10 decimals; d2*(m, g) = √(d2² + d3²/g).
constexpr std::array<double, 19> kD2 = {1.1283791671, 1.6925687506, 2.0587507460, 2.3259289473, 2.5344127212,
                                        2.7043567512, 2.8472006121, 2.9700263244, 3.0775054617, 3.1728727038,
                                        3.2584552797, 3.3359803541, 3.4067631082, 3.4718268899, 3.5319827861,
                                        3.5878839618, 3.6400637579, 3.6889630232, 3.7349501196};
constexpr std::array<double, 19> kD3 = {0.8525024664, 0.8883680040, 0.8798082028, 0.8640819411, 0.8480396861,
                                        0.8332053356, 0.8198314898, 0.8078342746, 0.7970506735, 0.7873146206,
                                        0.7784783412, 0.7704162021, 0.7630230956, 0.7562114297, 0.7499080894,
                                        0.7440517840, 0.7385908534, 0.7334814955, 0.7286863457};

// The printed table's figures where it differs from the generated one in the last digit; they
// are what the published examples were computed with.
struct PrintedEntry {
  // m and g address the table as t[g][m]. Each entry replaces the generated, rounded figure at
  // that place.
  int m, g;
  double value;
};
// BuildD2Star applies these after the generated figures, so at these six places the printed value
// wins.
constexpr PrintedEntry kPrinted[] = {{3, 1, 1.91155}, {5, 1, 2.48124}, {2, 2, 1.27931},
                                     {6, 2, 2.60438}, {3, 10, 1.71573}, {4, 10, 2.07746}};

using D2StarTable = std::array<std::array<double, kMaxM + 1>, kMaxG + 2>;  // [g][m], g 1..21, m 2..20

// For each m in 2..20, rows g = 1..20 hold √(d2² + d3²/g) rounded to five decimals. Example for m
// = 2, g = 1: 1.2732395 + 0.7267605 ≈ 2.0, whose root is 1.41421. Rows 0 and columns 0 and 1 stay
// zero and are never read, because GrrD2Star clamps.
D2StarTable BuildD2Star() {
  D2StarTable t{};
  for (int m = 2; m <= kMaxM; ++m) {
    // kD2 and kD3 start at m = 2, hence the offset of 2.
    const double d2 = kD2[static_cast<std::size_t>(m - 2)];
    const double d3 = kD3[static_cast<std::size_t>(m - 2)];
    for (int g = 1; g <= kMaxG; ++g) {
      t[static_cast<std::size_t>(g)][static_cast<std::size_t>(m)] =
          std::round(GuardedSqrt(d2 * d2 + GuardedDiv(d3 * d3, g)) * 1e5) * 1e-5;
    }
    // Row kMaxG+1 (21) holds d2 alone, the limit of d2* as g grows. A g above 20 is clamped onto
    // this row.
    t[kMaxG + 1][static_cast<std::size_t>(m)] = std::round(d2 * 1e5) * 1e-5;
  }
  // The overrides come last so that rounding of the generated figures cannot undo them.
  for (const PrintedEntry& e : kPrinted) t[static_cast<std::size_t>(e.g)][static_cast<std::size_t>(e.m)] = e.value;
  return t;
}

// A function-local static is built once, on the first call, and C++ makes that initialisation
// thread-safe. Every later call returns the same table.
const D2StarTable& D2Star() {
  static const D2StarTable table = BuildD2Star();
  return table;
}

// min starts at +∞ and max at −∞, so the first Add sets both. Width returns 0 when nothing was
// added, because max is then below min.
struct Range {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    min = std::min(min, v);
    max = std::max(max, v);
  }
  double Width() const { return max >= min ? max - min : 0.0; }
};

// Percentages and ndc always show two decimals, whatever the values' decimals are.
std::string Pct2(double v) { return FormatTrimmed(v, 2); }

// The first letter of a UTF-8 text in lower case.
std::string LowerFirst(std::string_view text) {
  if (text.empty()) return {};
  // A lead byte with the high bit clear is one ASCII byte. Any other lead is taken as two bytes,
  // the UTF-8 length of a Cyrillic letter.
  const std::size_t n = (static_cast<unsigned char>(text[0]) & 0x80) == 0 ? 1 : 2;
  return LowerCase(text.substr(0, n)) + std::string(text.substr(n));
}

// The GOST spreads and shares of a sigma block, and the code of the GRR share.
std::uint8_t GostSpreads(GrrSigmaBlock& s, int method, double factor) {
  // Block layout as filled by ComputeGrr: s[0], s[1], s[2] and s[4] are sigmas; s[5..9] are those
  // sigmas times factor; s[10] is the total spread; s[11..15] are percentages. Example, method 1
  // with factor 6, s[4] = 0.1 and s[2] = 0.3: s[7] = 0.6, s[8] = 1.8, s[10] = √3.6 ≈ 1.897, so
  // s[13] ≈ 31.6 and the code is 5.
  s[5] = factor * s[0];
  s[9] = 0;
  s[8] = factor * s[2];
  // Method 1 has no split into s[0] and s[1]: s[6] is set to zero and s[7] is scaled directly from
  // s[4]. Method 2 combines s[5] and s[6] in quadrature to get s[7].
  if (method == 1) {
    s[6] = 0;
    s[7] = factor * s[4];
  } else {
    s[6] = factor * s[1];
    s[7] = GuardedSqrt(s[5] * s[5] + s[6] * s[6]);
  }
  s[10] = GuardedSqrt(s[7] * s[7] + s[8] * s[8]);
  // Each s[i] is 100·s[i−6]/s[10], so s[13] is the share of s[7] and s[15] is the share of the
  // zeroed s[9].
  for (int i = 11; i <= 15; ++i) s[static_cast<std::size_t>(i)] = GuardedDiv(100 * s[static_cast<std::size_t>(i - 6)], s[10]);
  // A total spread of 0 judges nothing.
  return s[10] < kMsaEps ? 2 : GrrPercentCode(s[13]);
}

}  // namespace

// Out-of-range arguments are clamped rather than refused. GrrD2Star(2, 1) gives 1.41421, and
// GrrD2Star(3, 100) reads row 21, which is d2 for m = 3, 1.69257.
double GrrD2Star(int m, int g) {
  m = std::clamp(m, 2, kMaxM);
  g = std::clamp(g, 1, kMaxG + 1);
  return D2Star()[static_cast<std::size_t>(g)][static_cast<std::size_t>(m)];
}

// With edition 2 the factor is 5.15/d2*, which turns a range into a 5.15-sigma spread. Any other
// edition uses 1/d2*, which gives a sigma. Example, edition 2 with m = 2, g = 1: 5.15 / 1.41421 ≈
// 3.6416.
double GrrK(int m, int g, int edition) { return GuardedDiv(edition == 2 ? 5.15 : 1.0, GrrD2Star(m, g)); }

// Bands with a kMsaEps tolerance: below 10 gives 3, 10 through 30 inclusive gives 4, and above 30
// gives 5. So 10 and 30 give 4, and 30.01 gives 5.
std::uint8_t GrrPercentCode(double pct) {
  if (pct < 10 - kMsaEps) return 3;
  if (pct <= 30 + kMsaEps) return 4;
  return 5;
}

// The value is truncated toward zero: 4.9 becomes 4 with code 3, and 5.3 becomes 5 with code 1.
GrrNdc GrrNdcOf(double ndc) {
  GrrNdc n;
  // A damaged file can hold values that make ndc huge or NaN: those count as no categories.
  const double whole = std::trunc(ndc);
  // The 1e9 bound keeps the cast to int within range.
  n.whole = std::isfinite(whole) && std::fabs(whole) < 1e9 ? static_cast<int>(whole) : 0;
  n.code = n.whole >= 5 ? 1 : 3;
  return n;
}

// Only codes 3..5 have a percentage behind them, so only they get the figure, shown with one
// decimal.
std::string GrrLongText(std::uint8_t code, double pct) {
  std::string text(ResultTextRu(code));
  if (code >= 3 && code <= 5) text += " (GRR=" + FormatFixed(pct, 1) + "%[TV])";
  return text;
}

// For codes 3..5 the percentage comes first and the verdict text follows with its first letter
// lowered. Code 4 with 12.345 gives "GRR=12.3%[TV] - " followed by that text.
std::string GrrShortText(std::uint8_t code, double pct) {
  const std::string_view s = ResultShortText(code);
  if (code >= 3 && code <= 5) return "GRR=" + FormatFixed(pct, 1) + "%[TV] - " + LowerFirst(s);
  return std::string(s);
}

// The appended bands match the thresholds of GrrPercentCode.
std::string GrrCodedText(std::uint8_t code) {
  std::string text(ResultShortText(code));
  if (code == 3) text += " (GRR < 10%)";
  if (code == 4) text += " (10% <= GRR <= 30%)";
  if (code == 5) text += " (GRR > 30%)";
  return text;
}

// A tie of AV and EV points at the operators.
std::string GrrAttentionHint(double ev, double av) {
  return std::string("Первоочередное внимание следует уделить ") +
         (av >= ev ? "различиям между контролерами (AV > EV)" : "вариациям средств измерений (EV > AV)");
}

// An index outside the operator list gives an empty label. The name comes from the reference list
// when operators are persons, and from the typed factor otherwise.
std::string GrrOperatorLabel(const TDatasetMSA& dataset, const TOperators& data, int index) {
  if (index < 0 || index >= static_cast<int>(data.operators.size())) return {};
  const GrrOperator& op = data.operators[static_cast<std::size_t>(index)];
  const std::string name = data.operatorsArePersons ? dataset.RefName(1, op.person) : op.factorName;
  std::string prefix;
  // Option 1 numbers from 1, option 2 uses Latin letters from 'A', option 3 uses Cyrillic letters
  // from U+0410, and any other value adds no prefix.
  switch (dataset.options[TDatasetMSA::kOptOperatorNumbering]) {
    case 1: prefix = std::to_string(index + 1); break;
    // Index 2 gives 'C'.
    case 2: prefix = std::string(1, static_cast<char>('A' + index)); break;
    case 3: {
      // А (U+0410) and the letters after it, two bytes each in UTF-8.
      const unsigned cp = 0x0410u + static_cast<unsigned>(index);
      // Two-byte UTF-8 splits the code point into its upper bits and its low six bits. Index 1
      // gives U+0411: 0xC0|0x10 = 0xD0, then 0x80|0x11 = 0x91.
      prefix = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
      break;
    }
    default: break;
  }
  if (prefix.empty()) return name;
  // With both parts present the label is "prefix - name". With one of them empty, the other stands
  // alone.
  return name.empty() ? prefix : prefix + " - " + name;
}

// --- data entry ---

std::string CheckGrrCreation(std::string_view trialsText, std::string_view partsText) {
  // Trials must parse as an integer in 1..kMaxTrials, and parts in 2..kMaxParts. The first field
  // that fails decides the message, and an empty result means both passed.
  if (!ParseInteger(trialsText, 1, TOperators::kMaxTrials)) {
    return "Неверно указано количество попыток измерений (1.." + std::to_string(TOperators::kMaxTrials) + ")";
  }
  if (!ParseInteger(partsText, 2, TOperators::kMaxParts)) {
    return "Неверно указано количество образцов (2.." + std::to_string(TOperators::kMaxParts) + ")";
  }
  return {};
}

// Builds an operator record from the entry form. Any error is returned in c.error; for a bad
// value, c.trial and c.part name the cell, 0-based. editing is the index of the operator being
// changed, or negative for a new one. It is excluded from the duplicate check and supplies the
// kept spare field.
GrrOperatorCheck CheckGrrOperator(const TOperators& data, int editing, const GrrOperatorEntry& entry,
                                  const TDetailParameter* parameter) {
  GrrOperatorCheck c;
  if (data.operatorsArePersons) {
    if (entry.person.id <= 0) {
      c.error = "Не выбран контролер";
      return c;
    }
    // A person may appear only once per study; the operator being edited may keep its own person.
    for (std::size_t k = 0; k < data.operators.size(); ++k) {
      if (static_cast<int>(k) != editing && data.operators[k].person.id == entry.person.id) {
        c.error = "Выбранный контролер уже участвует в текущем обследовании";
        return c;
      }
    }
    c.op.person = entry.person;
  } else {
    if (Trim(entry.factorName).empty()) {
      c.error = "Не указан фактор, специфический для данной группы измерений";
      return c;
    }
    // The factor name and, below, the note are trimmed and cut to 40 characters.
    c.op.factorName = CutToChars(std::string(Trim(entry.factorName)), 40);
  }
  c.op.active = entry.active;
  c.op.note = CutToChars(std::string(Trim(entry.note)), 40);
  if (editing >= 0 && editing < static_cast<int>(data.operators.size())) {
    // spare is not on the form, so an edited operator keeps its old value. A new operator keeps
    // the default.
    c.op.spare = data.operators[static_cast<std::size_t>(editing)].spare;
  }
  // The counts are clamped the same way ComputeGrr clamps them, so the loops stay inside the fixed
  // value arrays.
  const int trials = std::min<int>(data.trials, TOperators::kMaxTrials);
  const int parts = std::min<int>(data.parts, TOperators::kMaxParts);
  for (int t = 0; t < trials; ++t) {
    for (int p = 0; p < parts; ++p) {
      const auto ti = static_cast<std::size_t>(t), pi = static_cast<std::size_t>(p);
      // Rows or cells missing from the entry grid are treated as blank.
      const std::string_view typed =
          ti < entry.cells.size() && pi < entry.cells[ti].size() ? Trim(entry.cells[ti][pi]) : std::string_view();
      if (typed.empty()) continue;  // stays the empty marker
      double value = 0;
      // With a parameter, EnteredToStored converts the typed text to stored units and supplies its
      // own error text. Without one, the text must be a plain number.
      if (parameter) {
        const EntryResult r = EnteredToStored(*parameter, typed);
        if (!r.ok) c.error = r.error;
        value = r.value;
      } else if (const auto v = TypedNumberValue(typed)) {
        value = *v;
      } else {
        c.error = "Нечисловое значение - " + std::string(typed);
      }
      // The first bad cell ends the check; the cells after it are not examined.
      if (!c.error.empty()) {
        c.trial = t;
        c.part = p;
        return c;
      }
      c.op.values[ti][pi] = value;
    }
  }
  return c;
}

// Refuses an operator beyond kMaxOperators by returning false. This function does no duplicate
// check; CheckGrrOperator does that.
bool AddGrrOperator(TOperators& data, GrrOperator op) {
  if (data.operators.size() >= static_cast<std::size_t>(TOperators::kMaxOperators)) return false;
  data.operators.push_back(std::move(op));
  return true;
}

GrrReferenceCheck CheckGrrPartReference(std::string_view text) {
  GrrReferenceCheck c;
  // The text is cut to 20 characters before parsing. Blank text means no reference and no error.
  const std::string typed = CutToChars(std::string(Trim(text)), 20);
  if (typed.empty()) return c;
  const auto v = TypedNumberValue(typed);
  if (!v) {
    c.error = "Неверно указано опорное значение";
    return c;
  }
  c.hasReference = true;
  c.reference = *v;
  return c;
}

// --- computation ---

const Verdict& GrrResults::SelectedVerdict() const {
  return methods[MethodIndex()].verdicts[standard == MsaStandard::Gost ? 1 : 0];
}

std::string GrrResults::ValueText(int field) const {
  // Fields 1..5 belong to the range method and 11..26 to the average-and-range method. Means and
  // ranges show one decimal more than the values, sigmas and spreads two more. With 3 value
  // decimals, field 11 shows 4 decimals and field 15 shows 5. Unknown fields give an empty string.
  const int d1 = decimals + 1, d2 = decimals + 2;
  switch (field) {
    case 1: return FormatTrimmed(rmGrandMean, d1);
    case 2: return FormatTrimmed(rmAvgRange, d1);
    case 3: return FormatTrimmed(rmTV, d2);
    case 4: return FormatTrimmed(rmGRR, d2);
    case 5: return Pct2(rmPctGRR);
    case 11: return FormatTrimmed(avgRange, d1);
    case 12: return FormatTrimmed(xDiff, d1);
    case 13: return FormatTrimmed(uclR, d1);
    case 14: return FormatTrimmed(lclR, d1);
    case 15: return FormatTrimmed(ev, d2);
    case 16: return FormatTrimmed(av, d2);
    case 17: return Pct2(avToEv);
    case 18: return FormatTrimmed(grr, d2);
    case 19: return FormatTrimmed(pv, d2);
    case 20: return FormatTrimmed(tv, d2);
    case 21: return Pct2(pctEV);
    case 22: return Pct2(pctAV);
    case 23: return Pct2(pctGRR);
    case 24: return Pct2(pctPV);
    case 25: return Pct2(ndc);
    case 26: return std::to_string(ndcInt);
    default: return {};
  }
}

namespace {

// The per-operator statistics over the active parts; false when a value of an active part is
// missing (the operator then has none).
bool OperatorStatistics(const TOperators& d, const GrrOperator& op, int trials, int parts, int activeParts,
                        int edition, GrrOperatorResult& r) {
  // An empty cell on an active part makes the operator incomplete. Cells on inactive parts may
  // stay empty.
  for (int t = 0; t < trials; ++t) {
    for (int p = 0; p < parts; ++p) {
      if (d.partList[static_cast<std::size_t>(p)].active &&
          IsMsaEmpty(op.values[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)])) {
        return false;
      }
    }
  }
  double sumOfTrialMeans = 0;
  for (int t = 0; t < trials; ++t) {
    const auto ti = static_cast<std::size_t>(t);
    Range range;
    double sum = 0;
    for (int p = 0; p < parts; ++p) {
      if (!d.partList[static_cast<std::size_t>(p)].active) continue;
      const double v = op.values[ti][static_cast<std::size_t>(p)];
      sum += v;
      range.Add(v);
    }
    // The trial mean is taken over active parts only. With no active part, min and max report 0
    // instead of the Range sentinels.
    r.trialMean[ti] = GuardedDiv(sum, activeParts);
    r.trialMin[ti] = activeParts > 0 ? range.min : 0;
    r.trialMax[ti] = activeParts > 0 ? range.max : 0;
    sumOfTrialMeans += r.trialMean[ti];
  }
  // Every trial has the same number of active values, so the mean of the trial means equals the
  // mean of all the operator's active values.
  r.mean = GuardedDiv(sumOfTrialMeans, trials);
  double sumOfRanges = 0;
  for (int p = 0; p < parts; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    if (!d.partList[pi].active) continue;
    Range range;
    double sum = 0;
    for (int t = 0; t < trials; ++t) {
      const double v = op.values[static_cast<std::size_t>(t)][pi];
      sum += v;
      range.Add(v);
    }
    r.partMean[pi] = GuardedDiv(sum, trials);
    r.partMin[pi] = range.min;
    r.partMax[pi] = range.max;
    // The range is taken across trials for one part, so a single trial gives 0.
    r.partRange[pi] = range.Width();
    sumOfRanges += r.partRange[pi];
  }
  r.avgRange = GuardedDiv(sumOfRanges, activeParts);
  // Example with 2 trials, 5 active parts and an edition other than 2: d2*(2, 5) = √(1.27324 +
  // 0.72676/5) ≈ 1.19105, so K ≈ 0.8396. An average range of 0.02 then gives ev ≈ 0.0168.
  r.ev = GrrK(trials, activeParts, edition) * r.avgRange;
  return true;
}

// Whether every figure the methods computed from the values is a finite number (values near
// the limits of a double overflow the sums). A TV given by the approach (`tvFromData` false) is
// not the values' figure: when it is not a number, the verdict says the TV is unusable.
bool GrrFiguresFinite(const GrrResults& r, bool tvFromData) {
  // When TV comes from the approach and not from the data, it is replaced by 0 here. A TV that is
  // not a number then does not refuse the study; judgeCode gives it code 2 instead.
  const double rmTV = tvFromData ? r.rmTV : 0, tv = tvFromData ? r.tv : 0;
  if (!AllFinite({r.grandMean, r.partRange, r.rmGrandMean, r.rmAvgRange, rmTV, r.rmGRR, r.rmPctGRR, r.avgRange,
                  r.xDiff, r.uclR, r.lclR, r.ev, r.av, r.avToEv, r.grr, r.pv, tv, r.pctEV, r.pctAV, r.pctGRR,
                  r.pctPV, r.ndc})) {
    return false;
  }
  // Every entry of every sigma block must be finite.
  for (const GrrSigmaBlock& block : r.sigma) {
    for (const double v : block) {
      if (!std::isfinite(v)) return false;
    }
  }
  for (const GrrOperatorResult& o : r.operators) {
    // Incomplete operators were never computed, so their figures are not checked.
    if (o.complete && !AllFinite({o.mean, o.avgRange, o.ev})) return false;
  }
  // All part results are checked, inactive parts included.
  for (const GrrPartResult& p : r.parts) {
    if (!AllFinite({p.mean, p.avgOperatorRange, p.range, p.maxOperatorRange})) return false;
  }
  return true;
}

void ClearMethodRecords(std::array<GrrMethodResult, 3>& methods) {
  for (GrrMethodResult& m : methods) {
    // Code 1 with value 0 is the state of a method that did not run. A refused study also returns
    // to it.
    for (Verdict& v : m.verdicts) v = Verdict{1, 0};
  }
}

}  // namespace

// Besides returning the results, this changes the study: it normalises the method, copies edition
// and decimals, sets the TV approach's computed and used TV, and stores the verdicts. With strict
// set, at least two active parts are required instead of one. A result object is returned even
// when nothing could be computed.
std::unique_ptr<GrrResults> ComputeGrr(TMSAInspection_GRR& study, const TDatasetMSA& dataset, bool strict) {
  auto res = std::make_unique<GrrResults>();
  GrrResults& r = *res;
  TOperators& d = study.data;
  // ANOVA and Unknown are stored as one of the two methods computed below, so later reads of the
  // study see a method that ran.
  if (d.method == GrrMethodKind::Anova) d.method = GrrMethodKind::AverageRange;
  if (d.method == GrrMethodKind::Unknown) d.method = GrrMethodKind::Ranges;
  d.sigmaConvention = study.Edition();
  // The measured values carry the parameter's decimals (the file does not keep them).
  if (const TDetailParameter* p = StudyParameter(dataset, study)) d.decimals = p->decimals;
  r.study = &study;
  r.method = d.method;
  r.decimals = d.decimals;
  r.edition = study.Edition();
  r.standard = study.standard;
  r.toleranceWidth = d.tolerance;
  ClearMethodRecords(r.methods);

  const auto parameter = StudyApproachParameter(dataset, study);
  const std::string approachError = TvApproachError(study.tvApproach, parameter);
  // A non-empty error makes judgeCode give code 6 to both MSA verdicts.
  r.toleranceMissing = !approachError.empty();

  const int trials = std::min<int>(d.trials, TOperators::kMaxTrials);
  const int parts = std::min<int>(d.parts, TOperators::kMaxParts);
  r.activeParts = d.ActiveParts();
  r.activeOperators = d.ActiveOperators();
  // Example: 10 active parts, 3 active operators and 2 trials give 30 cells and 60 values. count
  // is the number of values the range method averages.
  r.cells = r.activeParts * r.activeOperators;
  r.count = r.cells * trials;

  // What the editor says before computing.
  if (r.activeOperators == 0) r.messages.emplace_back(kGrrNoActiveOperator);
  if (r.activeParts == 0) r.messages.emplace_back(kGrrNoActivePart);
  if (!approachError.empty()) r.messages.push_back(approachError);

  // Per-operator statistics, for every operator.
  r.complete = true;
  std::string incomplete;
  // There is one result per stored operator, active or not, so indexes match d.operators.
  r.operators.resize(d.operators.size());
  for (std::size_t k = 0; k < d.operators.size(); ++k) {
    GrrOperatorResult& o = r.operators[k];
    const GrrOperator& op = d.operators[k];
    o.label = GrrOperatorLabel(dataset, d, static_cast<int>(k));
    o.active = op.active;
    o.complete = OperatorStatistics(d, op, trials, parts, r.activeParts, r.edition, o);
    // An inactive operator with missing values neither blocks the computation nor appears in the
    // warning.
    if (op.active && !o.complete) {
      r.complete = false;
      incomplete += (incomplete.empty() ? "" : ", ") + o.label;
    }
  }
  std::vector<std::string> alerts;
  if (!approachError.empty()) alerts.push_back(approachError);
  if (!incomplete.empty()) {
    const std::string warning = "Введены не все результаты измерений (" + incomplete + ")";
    r.messages.push_back(warning);
    alerts.push_back(warning);
  }
  // The approach error and the missing-values warning are joined with "; ".
  for (const std::string& a : alerts) r.alert += (r.alert.empty() ? "" : "; ") + a;

  // Computation needs every active operator complete, at least 2 active operators, and at least 1
  // active part (2 in strict mode).
  const bool enough = r.complete && r.activeParts >= (strict ? 2 : 1) && r.activeOperators >= 2 && trials >= 1;
  if (enough) {
    r.computed = true;
    const int ops = r.activeOperators, ap = r.activeParts;
    // Part means and ranges over the active operators and all trials.
    Range partMeans;
    double sumOfPartMeans = 0, sumOfPartRanges = 0, sumOfAll = 0;
    for (int p = 0; p < parts; ++p) {
      const auto pi = static_cast<std::size_t>(p);
      if (!d.partList[pi].active) continue;
      // r.parts is indexed by part position; inactive parts keep their default results.
      GrrPartResult& part = r.parts[pi];
      Range all;
      double sum = 0, sumOfOperatorRanges = 0;
      for (std::size_t k = 0; k < d.operators.size(); ++k) {
        if (!d.operators[k].active) continue;
        for (int t = 0; t < trials; ++t) {
          const double v = d.operators[k].values[static_cast<std::size_t>(t)][pi];
          sum += v;
          all.Add(v);
        }
        // This reads partRange filled by OperatorStatistics, so the operator pass above must come
        // first.
        sumOfOperatorRanges += r.operators[k].partRange[pi];
        part.maxOperatorRange = std::max(part.maxOperatorRange, r.operators[k].partRange[pi]);
      }
      // Each part's mean is over ops·trials values, and its range is over all of them together.
      part.mean = GuardedDiv(sum, ops * trials);
      part.avgOperatorRange = GuardedDiv(sumOfOperatorRanges, ops);
      part.range = all.Width();
      partMeans.Add(part.mean);
      sumOfPartMeans += part.mean;
      sumOfPartRanges += part.range;
      sumOfAll += sum;
    }
    // grandMean is the mean of the part means. partRange, the spread of the part means, is the
    // basis of PV and of the parts sigma.
    r.grandMean = GuardedDiv(sumOfPartMeans, ap);
    r.partRange = partMeans.Width();

    // The TV approach: the TV used for the MSA basis and whether it can judge anything.
    TVAppr& approach = study.tvApproach;
    // A missing tolerance (6) takes precedence over an unusable TV (2). A return of 0 leaves the
    // decision to the percentage.
    const auto judgeCode = [&](double tvValue) -> std::uint8_t {
      if (r.toleranceMissing) return 6;
      if (!UsableTV(tvValue)) return 2;  // also a TV that is not a number (a damaged file)
      return 0;  // the percentage decides
    };

    // Range method.
    if (ops * trials > 1) {
      r.rangeMethodRan = true;
      // Each part is one subgroup of ops·trials values. R̄ over the active parts divided by
      // d2*(ops·trials, ap) gives the GRR sigma. With 3 operators, 2 trials and 10 parts, the
      // divisor is the table entry at m = 6, g = 10.
      r.rmAvgRange = GuardedDiv(sumOfPartRanges, ap);
      r.rmGrandMean = GuardedDiv(sumOfAll, r.count);
      r.rmGRR = GuardedDiv(r.rmAvgRange, GrrD2Star(ops * trials, ap));
      double squares = 0;
      for (std::size_t k = 0; k < d.operators.size(); ++k) {
        if (!d.operators[k].active) continue;
        for (int t = 0; t < trials; ++t) {
          for (int p = 0; p < parts; ++p) {
            if (!d.partList[static_cast<std::size_t>(p)].active) continue;
            const double dev = d.operators[k].values[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] - r.rmGrandMean;
            squares += dev * dev;
          }
        }
      }
      // The TV from data is the sample standard deviation of all active values, with n − 1. Here
      // count is at least 2, because ops·trials > 1 and at least one part is active.
      approach.computedTV = GuardedSqrt(GuardedDiv(squares, r.count - 1));
      ResolveTV(approach);
      // The verdict is judged against the TV that ResolveTV chose, not necessarily the one
      // computed from the data.
      r.rmTV = approach.usedTV;
      GrrSigmaBlock& s = r.sigma[0];
      // The range method gives no split into repeatability and reproducibility, so s[0] is 0 and
      // s[4] carries the GRR sigma. s[2] is the parts sigma.
      s[0] = 0;
      s[4] = r.rmGRR;
      s[2] = GuardedDiv(r.partRange, GrrD2Star(ap, 1));
      Verdict& msa = r.methods[0].verdicts[0];
      if (const std::uint8_t c = judgeCode(r.rmTV); c != 0) {
        msa = Verdict{c, 0};
      } else if (r.rmGRR <= r.rmTV) {
        r.rmPctGRR = GuardedDiv(100 * r.rmGRR, r.rmTV);
        msa = Verdict{GrrPercentCode(r.rmPctGRR), r.rmPctGRR};
      } else {
        msa = Verdict{7, 0};
      }
      // The GOST verdict is computed whatever the MSA verdict was, and its value is the share
      // s[13].
      const std::uint8_t gost = GostSpreads(s, 1, r.gostFactor);
      r.methods[0].verdicts[1] = Verdict{gost, s[13]};
    }

    // Average and range method. With one trial there is no range within an operator: R̄ is
    // zero, as the average chart uses it (no limits, no percentage).
    if (ops * trials > 1 && trials < 2) {
      // averageRangeRan stays false in this case, so no average-and-range figures or rows follow.
      r.avgRange = 0;
      r.avgRangeIsZero = true;
    }
    if (ops * trials > 1 && trials >= 2) {
      r.averageRangeRan = true;
      double sumOfAvgRanges = 0;
      Range operatorMeans;
      // smallest is taken over active operators only. It is the base of rangeToMin, which is 100
      // for the smallest operator.
      double smallest = std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < d.operators.size(); ++k) {
        if (!d.operators[k].active) continue;
        sumOfAvgRanges += r.operators[k].avgRange;
        operatorMeans.Add(r.operators[k].mean);
        smallest = std::min(smallest, r.operators[k].avgRange);
      }
      r.avgRange = GuardedDiv(sumOfAvgRanges, ops);
      r.avgRangeIsZero = std::fabs(r.avgRange) < kMsaEps;
      // This covers every complete operator, inactive ones included.
      for (GrrOperatorResult& o : r.operators) {
        if (!o.complete) continue;
        o.rangeToMin = GuardedDiv(100 * o.avgRange, smallest);
        o.isMinRange = std::fabs(o.avgRange - smallest) < kMsaEps;
      }
      r.xDiff = operatorMeans.Width();
      // The range chart limits use D4 and D3 for subgroups of size trials.
      r.uclR = ConstD4(trials) * r.avgRange;
      r.lclR = ConstD3(trials) * r.avgRange;
      r.ev = GrrK(trials, ap * ops, r.edition) * r.avgRange;
      const double kx = GrrK(ops, 1, r.edition) * r.xDiff;
      // AV takes EV's share out of the scaled Xdiff, divided by ap·trials. Example, edition 2 with
      // 3 operators: K = 5.15/1.91155 ≈ 2.694. With xDiff 0.05 and ev 0.1 over 10 parts and 2
      // trials, AV = √(0.018147 − 0.0005) ≈ 0.1328.
      r.av = GuardedSqrt(kx * kx - GuardedDiv(r.ev * r.ev, ap * trials));
      r.avToEv = GuardedDiv(r.av, r.ev);
      r.grr = GuardedSqrt(r.ev * r.ev + r.av * r.av);
      GrrSigmaBlock& s = r.sigma[1];
      // This block holds sigmas without the K factor: s[0] repeatability, s[1] reproducibility,
      // s[2] parts. GostSpreads then scales them by gostFactor, whatever the edition.
      s[0] = GuardedDiv(r.avgRange, GrrD2Star(trials, ap * ops));
      const double xs = GuardedDiv(r.xDiff, GrrD2Star(ops, 1));
      s[1] = GuardedSqrt(xs * xs - GuardedDiv(s[0] * s[0], trials * ap));
      s[2] = GuardedDiv(r.partRange, GrrD2Star(ap, 1));
      r.pv = GrrK(ap, 1, r.edition) * r.partRange;
      // The TV from data combines GRR and PV in quadrature; ResolveTV then chooses the TV that is
      // used.
      approach.computedTV = GuardedSqrt(r.grr * r.grr + r.pv * r.pv);
      ResolveTV(approach);
      r.tv = approach.usedTV;
      if (r.edition == 2) {
        // The 2nd edition's TV is a 5.15-sigma spread like the others.
        switch (approach.mode) {
          case 1: r.tv = 5.15 * approach.surrogateSigma; break;
          case 2: r.tv = GuardedDiv(approach.tolerance, approach.targetIndex); break;
          case 3: r.tv = approach.tolerance; break;
          default: break;
        }
      }
      Verdict& msa = r.methods[1].verdicts[0];
      if (const std::uint8_t c = judgeCode(r.tv); c != 0) {
        msa = Verdict{c, 0};
      } else if (r.grr <= r.tv) {
        // When the approach supplies TV (modes 1..3), PV is re-derived so that TV² = GRR² + PV²
        // holds.
        if (approach.mode >= 1 && approach.mode <= 3) r.pv = GuardedSqrt(r.tv * r.tv - r.grr * r.grr);
        r.pctEV = GuardedDiv(100 * r.ev, r.tv);
        r.pctAV = GuardedDiv(100 * r.av, r.tv);
        r.pctGRR = GuardedDiv(100 * r.grr, r.tv);
        r.pctPV = GuardedDiv(100 * r.pv, r.tv);
        // Example: PV 0.5 and GRR 0.1 give ndc 7.05, which truncates to 7, and code 1.
        r.ndc = GuardedDiv(1.41 * r.pv, r.grr);
        const GrrNdc n = GrrNdcOf(r.ndc);
        r.ndcInt = n.whole;
        r.ndcCode = n.code;
        msa = Verdict{GrrPercentCode(r.pctGRR), r.pctGRR};
      } else {
        msa = Verdict{7, 0};
      }
      const std::uint8_t gost = GostSpreads(s, 2, r.gostFactor);
      r.methods[1].verdicts[1] = Verdict{gost, s[13]};
      r.hint = GrrAttentionHint(r.ev, r.av);
    }
  }

  // Figures that are not numbers judge nothing: the study is refused.
  const bool refused = r.computed && !GrrFiguresFinite(r, study.tvApproach.mode == 0 || study.tvApproach.mode > 3);
  if (refused) {
    // With both Ran flags cleared, the method rows below are skipped, although the figures
    // themselves remain in r.
    ClearMethodRecords(r.methods);
    r.rangeMethodRan = r.averageRangeRan = false;
  }

  // The record keeps the verdicts; the method 3 record stays at code 1.
  for (std::size_t m = 0; m < 3; ++m) d.methods[m].verdicts = r.methods[m].verdicts;
  // For a refused study this is the cleared code 1 until RefuseNotFinite runs below.
  const Verdict& v = r.SelectedVerdict();
  r.code = v.code;
  r.longText = GrrLongText(v.code, v.value);
  r.shortText = GrrShortText(v.code, v.value);
  r.codedText = GrrCodedText(v.code);

  // The results page.
  r.page.caption = std::string(GrrMethodName(static_cast<int>(r.method))) + " (" +
                   (r.standard == MsaStandard::Gost ? "относительно допуска, ГОСТ Р 51814.5-2005" : "относительно TV, руководство MSA") +
                   ")";
  auto row = [&](std::string name, int cls, std::string value, std::string comment = {}) {
    r.page.rows.push_back(MsaResultRow{std::move(name), cls, std::move(value), std::move(comment)});
  };
  // Both the class and the GOST verdict belong to the method stored in the study.
  const int msaClass = ResultClass(r.methods[r.MethodIndex()].verdicts[0].code);
  const Verdict& gostVerdict = r.methods[r.MethodIndex()].verdicts[1];
  // Method rows appear only when the method selected in the study actually ran.
  if (r.computed && r.method == GrrMethodKind::Ranges && r.rangeMethodRan) {
    row("Средний размах (R)", 0, r.ValueText(2));
    row("Сходимость и воспроизводимость (GRR)", 0, r.ValueText(4));
    row("Полная изменчивость (TV)", 0, r.ValueText(3), TvApproachDescription(study.tvApproach, parameter));
    row("GRR, % от TV", msaClass, r.ValueText(5) + "%", GrrCodedText(r.methods[0].verdicts[0].code));
  } else if (r.computed && r.method == GrrMethodKind::AverageRange && r.averageRangeRan) {
    row("Средний размах (R)", 0, r.ValueText(11));
    row("Размах средних по контролерам (Xdiff)", 0, r.ValueText(12));
    row("Сходимость (EV)", 0, r.ValueText(15), "%EV = " + r.ValueText(21) + "%");
    row("Воспроизводимость (AV)", 0, r.ValueText(16), "%AV = " + r.ValueText(22) + "%");
    row("Сходимость и воспроизводимость (GRR)", msaClass, r.ValueText(18), "%GRR = " + r.ValueText(23) + "%");
    row("Изменчивость образцов (PV)", 0, r.ValueText(19), "%PV = " + r.ValueText(24) + "%");
    row("Полная изменчивость (TV)", 0, r.ValueText(20), TvApproachDescription(study.tvApproach, parameter));
    row("Число различимых категорий (ndc)", r.ndcCode == 1 ? 1 : 3, r.ValueText(26),
        std::string(r.ndcCode == 1 ? "достаточно" : "недостаточно") + " (ndc = " + r.ValueText(25) + ")");
  }
  // verdictRow is the index of the first verdict row, placed right after any method rows.
  r.verdictRow = r.page.rows.size();
  if (r.computed) {
    row("Результат (руководство MSA)", msaClass,
        GrrCodedText(r.methods[r.MethodIndex()].verdicts[0].code));
    row("Результат (ГОСТ Р 51814.5-2005)", ResultClass(gostVerdict.code), GrrCodedText(gostVerdict.code),
        gostVerdict.code >= 3 && gostVerdict.code <= 5 ? "GRR = " + Pct2(gostVerdict.value) + "% полной изменчивости"
                                                         : std::string());
  } else {
    // A study that was not computed gets one row with class 3 and the text of its code.
    row("Результат", 3, std::string(ResultShortText(r.code)), std::string(ResultTextRu(r.code)));
  }
  if (refused) {
    // This runs after the rows are built and may change r.code, so codedText is derived again.
    RefuseNotFinite(r);
    r.codedText = GrrCodedText(r.code);
  }
  return res;
}

// Gives one row with GRR as a percentage of the tolerance width. It returns none when the study
// was not computed or the tolerance is not finite or is about zero.
std::vector<MsaResultRow> GrrToleranceRows(const GrrResults& r) {
  const double tol = r.toleranceWidth;
  if (!r.computed || !std::isfinite(tol) || tol < kMsaEps) return {};
  const std::size_t m = r.MethodIndex();
  // The spreads of EV, AV, GRR and PV, as far as the method gives them.
  std::optional<double> ev, av, grr, pv;
  double factor = 6;
  if (r.standard == MsaStandard::Gost) {
    // The GOST spreads exist only where the method gave a verdict.
    const std::uint8_t code = r.methods[m].verdicts[0].code;
    // GOST spreads exist only when the method's MSA verdict has a percentage, that is codes 3..5.
    // They are read from the method's sigma block, already scaled by gostFactor.
    if (code < 3 || code > 5) return {};
    const GrrSigmaBlock& s = r.sigma[m];
    factor = r.gostFactor;
    grr = s[7];
    pv = s[8];
    // The range method's block has no EV or AV spread, so only GRR and PV are reported.
    if (r.method != GrrMethodKind::Ranges) {
      ev = s[5];
      av = s[6];
    }
  } else if (r.method == GrrMethodKind::Ranges && r.rangeMethodRan) {
    // The range method's GRR is a sigma under every edition.
    factor = r.edition == 2 ? 5.15 : 6;
    // rmGRR is a sigma under every edition, so it is scaled by 5.15 or 6.
    grr = factor * r.rmGRR;
  } else if (r.method == GrrMethodKind::AverageRange && r.averageRangeRan) {
    // The figures are sigmas, or 5.15-sigma spreads already under the 2nd edition.
    factor = r.edition == 2 ? 5.15 : 6;
    // Under edition 2 the figures are already 5.15-sigma spreads, so k is 1. Otherwise they are
    // sigmas and are scaled by 6.
    const double k = r.edition == 2 ? 1 : 6;
    ev = k * r.ev;
    av = k * r.av;
    grr = k * r.grr;
    pv = k * r.pv;
  } else {
    return {};
  }
  // Example: a GRR spread of 0.03 over a tolerance of 0.2 gives 15%, which is class code 4.
  const auto share = [tol](double spread) { return 100 * GuardedDiv(spread, tol); };
  std::string comment;
  // The order is EV, AV, PV, and absent spreads are skipped. GRR itself goes in the value column.
  for (const auto& [name, spread] : {std::pair{"EV", ev}, std::pair{"AV", av}, std::pair{"PV", pv}}) {
    if (spread) comment += "%" + std::string(name) + " = " + Pct2(share(*spread)) + "%, ";
  }
  comment += FormatTrimmed(factor, 2) + "σ / (USL - LSL), допуск " + FormatTrimmed(tol, r.decimals + 2);
  const double pct = share(*grr);
  return {MsaResultRow{"GRR, % от допуска", ResultClass(GrrPercentCode(pct)), Pct2(pct) + "%", comment}};
}

// The ANOVA is recomputed from the study data on every call. Without a study the result is empty.
GrrAnova GrrResults::Anova() const {
  if (!study) return {};
  return ComputeGrrAnova(study->data, edition, toleranceWidth);
}

// --- JSON ---

namespace {

// Each verdict carries its numeric code, its display class, its value and its coded text.
void WriteVerdict(JsonWriter& w, const Verdict& v) {
  w.BeginObject();
  w.Field("code", static_cast<int>(v.code));
  w.Field("class", ResultClass(v.code));
  w.Field("value", v.value);
  w.Field("codedText", GrrCodedText(v.code));
  w.EndObject();
}

void WriteDoubles(JsonWriter& w, const double* values, std::size_t n) {
  w.BeginArray();
  for (std::size_t i = 0; i < n; ++i) w.Value(values[i]);
  w.EndArray();
}

}  // namespace

// Writes members into an object the caller has already opened, since there is no BeginObject here.
void GrrResults::WriteJson(JsonWriter& w) const {
  w.Field("method", static_cast<int>(method));
  w.Field("methodName", std::string(GrrMethodName(static_cast<int>(method))));
  w.Field("edition", edition);
  w.Field("decimals", decimals);
  w.Field("toleranceWidth", toleranceWidth);
  w.Field("activeParts", activeParts);
  w.Field("activeOperators", activeOperators);
  w.Field("cells", cells);
  w.Field("count", count);
  w.Field("complete", complete);
  w.Field("grandMean", grandMean);
  w.Field("partRange", partRange);
  w.Field("rmGrandMean", rmGrandMean);
  w.Field("rmAvgRange", rmAvgRange);
  w.Field("rmTV", rmTV);
  w.Field("rmGRR", rmGRR);
  w.Field("rmPctGRR", rmPctGRR);
  w.Field("avgRange", avgRange);
  w.Field("avgRangeIsZero", avgRangeIsZero);
  w.Field("xDiff", xDiff);
  w.Field("uclR", uclR);
  w.Field("lclR", lclR);
  w.Field("ev", ev);
  w.Field("av", av);
  w.Field("avToEv", avToEv);
  w.Field("grr", grr);
  w.Field("pv", pv);
  w.Field("tv", tv);
  w.Field("pctEV", pctEV);
  w.Field("pctAV", pctAV);
  w.Field("pctGRR", pctGRR);
  w.Field("pctPV", pctPV);
  w.Field("ndc", ndc);
  w.Field("ndcInt", ndcInt);
  w.Field("ndcCode", static_cast<int>(ndcCode));
  w.Field("gostFactor", gostFactor);
  w.Key("methods");
  w.BeginArray();
  // All three method slots are written, including method 3, which stays at code 1.
  for (std::size_t m = 0; m < 3; ++m) {
    w.BeginObject();
    w.Field("method", static_cast<int>(m + 1));
    w.Key("msa");
    WriteVerdict(w, methods[m].verdicts[0]);
    w.Key("gost");
    WriteVerdict(w, methods[m].verdicts[1]);
    w.Key("sigma");
    WriteDoubles(w, sigma[m].data(), sigma[m].size());
    w.EndObject();
  }
  w.EndArray();
  w.Key("fields");
  w.BeginObject();
  // This list matches the cases of ValueText.
  for (int f : {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}) {
    w.Field(std::to_string(f), ValueText(f));
  }
  w.EndObject();
  const int trials = study ? std::min<int>(study->data.trials, TOperators::kMaxTrials) : 0;
  // Both counts are 0 without a study. The per-part arrays are then empty, and the parts loop,
  // which dereferences study, never runs.
  const int nparts = study ? std::min<int>(study->data.parts, TOperators::kMaxParts) : 0;
  w.Key("operators");
  w.BeginArray();
  for (const GrrOperatorResult& o : operators) {
    w.BeginObject();
    w.Field("label", o.label);
    w.Field("active", o.active);
    w.Field("complete", o.complete);
    w.Field("mean", o.mean);
    w.Field("avgRange", o.avgRange);
    w.Field("rangeToMin", o.rangeToMin);
    w.Field("isMinRange", o.isMinRange);
    w.Field("ev", o.ev);
    w.Key("trials");
    w.BeginArray();
    for (int t = 0; t < trials; ++t) {
      const auto ti = static_cast<std::size_t>(t);
      w.BeginObject();
      w.Field("mean", o.trialMean[ti]);
      w.Field("min", o.trialMin[ti]);
      w.Field("max", o.trialMax[ti]);
      w.EndObject();
    }
    w.EndArray();
    w.Key("parts");
    w.BeginArray();
    for (int p = 0; p < nparts; ++p) {
      const auto pi = static_cast<std::size_t>(p);
      w.BeginObject();
      w.Field("mean", o.partMean[pi]);
      w.Field("min", o.partMin[pi]);
      w.Field("max", o.partMax[pi]);
      w.Field("range", o.partRange[pi]);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.Key("parts");
  w.BeginArray();
  for (int p = 0; p < nparts; ++p) {
    const auto pi = static_cast<std::size_t>(p);
    const GrrPart& source = study->data.partList[pi];
    w.BeginObject();
    w.Field("name", source.name);
    w.Field("active", source.active);
    // A reference is written only when the part has one.
    if (source.hasReference) w.Field("reference", source.reference);
    w.Field("mean", parts[pi].mean);
    w.Field("avgOperatorRange", parts[pi].avgOperatorRange);
    w.Field("range", parts[pi].range);
    w.Field("maxOperatorRange", parts[pi].maxOperatorRange);
    w.EndObject();
  }
  w.EndArray();
  if (!alert.empty()) w.Field("alert", alert);
  // With showAnova set, the ANOVA is computed at the moment of writing.
  if (showAnova) {
    w.Key("anova");
    w.BeginObject();
    WriteGrrAnovaJson(w, Anova());
    w.EndObject();
  }
}

}  // namespace msa
}  // namespace mv

namespace mv {

namespace {
constexpr msa::MsaChartKind kGrrCharts[] = {msa::MsaChartKind::Average, msa::MsaChartKind::Range,
                                            msa::MsaChartKind::Histogram};
}  // namespace

std::span<const msa::MsaChartKind> TMSAInspection_GRR::KindCharts() { return kGrrCharts; }

// Runs with the default strict setting.
std::unique_ptr<msa::MsaStudyResults> TMSAInspection_GRR::ComputeResults(const TDatasetMSA& ds) {
  return msa::ComputeGrr(*this, ds);
}

std::vector<std::int32_t> TMSAInspection_GRR::PersonIds() const {
  std::vector<std::int32_t> ids;
  // One id per operator in stored order, inactive and factor-named operators included.
  for (const GrrOperator& o : data.operators) ids.push_back(o.person.id);
  return ids;
}

// Persons are assigned by position. Extra entries on either side are ignored.
void TMSAInspection_GRR::TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) {
  (void)valueDecimals;  // the values carry the parameter's decimals
  data.tolerance = tvApproach.tolerance;
  data.sigmaConvention = Edition();
  for (std::size_t k = 0; k < operatorPersons.size() && k < data.operators.size(); ++k) {
    data.operators[k].person = operatorPersons[k];
  }
}

// Runs the strict computation only for its effect on the study (normalised method, stored
// verdicts) and discards the results.
void TMSAInspection_GRR::PrepareSave(const TDatasetMSA& ds) { (void)msa::ComputeGrr(*this, ds, true); }

bool TMSAInspection_GRR::TakeOverTolerance(const msa::TDetailParameter* parameter,
                                           const std::function<bool(const std::string&)>& ask) {
  // The base call updates tvApproach, whose tolerance is then copied into the data.
  TMSAInspection::TakeOverTolerance(parameter, ask);
  // The approaches by tolerance take their width from the study's tolerance as well.
  data.tolerance = tvApproach.tolerance;
  // Without a parameter, the values get 5 decimals. The function always returns false.
  data.decimals = parameter ? parameter->decimals : 5;
  return false;
}

}  // namespace mv
