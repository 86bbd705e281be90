#pragma once
// Figures beyond the normal-theory analysis, shown only when the user asks for them: the
// Anderson-Darling and Shapiro-Wilk normality tests, confidence intervals on the capability
// indices, and the capability of data that are not normal (Box-Cox and Johnson
// transformations, the percentile method), with the suggestion of a method and the texts.
//
// These never replace the Kolmogorov verdict or the indices every window shows by default:
// they are computed from the same values and sit beside them. Φ and its inverse here are the
// full double-precision ones (the coarse table stays with the Kolmogorov test).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/capability.h"

namespace mv {

class CDataSet;
struct TParamStat;

// Φ(z) = erfc(−z/√2)/2, accurate in both tails, and its inverse (p outside (0, 1) gives ∓inf).
double PhiExact(double z);
double InversePhiExact(double p);

// The level of significance of every verdict below.
inline constexpr double kExtendedAlpha = 0.05;

inline constexpr std::size_t kAndersonDarlingMinValues = 8;
inline constexpr std::size_t kShapiroWilkMinValues = 3;
inline constexpr std::size_t kShapiroWilkMaxValues = 5000;

struct NormalityTest {
  bool computed = false;   // enough values and a spread
  std::size_t count = 0;   // values tested
  double statistic = 0;    // A² or W
  double adjusted = 0;     // A*² = A²(1 + 0.75/n + 2.25/n²); W for Shapiro-Wilk
  double pValue = 0;
  bool normal = false;     // p above kExtendedAlpha
};

// A² of the values against the normal with their own mean and σ (n − 1), A*², and the p-value
// of A*² by D'Agostino and Stephens. Needs at least 8 values with a spread. `sorted` tells that
// the values are ascending already (saves the sort).
NormalityTest AndersonDarling(std::span<const double> values, bool sorted = false);
// W with Royston's (1995) coefficients and p-value; 3..5000 values with a spread.
NormalityTest ShapiroWilk(std::span<const double> values, bool sorted = false);

// "Критерий Андерсона-Дарлинга: A² = 0.412, p = 0.334 (нормальное, α = 0.05)" and the like;
// English "Anderson-Darling test: ... (normal, α = 0.05)".
std::string AndersonDarlingText(const NormalityTest& t, Lang lang = Lang::Ru);
std::string ShapiroWilkText(const NormalityTest& t, Lang lang = Lang::Ru);

// --- confidence intervals ---

struct IndexInterval {
  bool computed = false;
  double lower = 0;
  double upper = 0;
};

struct CapabilityIntervals {
  double level = 0.95;
  IndexInterval cp, cpk, pp, ppk, cpm;
};

// What the intervals need besides the indices: the degrees of freedom of σ within (the count
// the capability was computed with), the number of values behind σ overall, the overall mean
// and σ and the nominal (for Boyles' degrees of freedom of Cpm).
struct IntervalInputs {
  double withinDf = 0;
  double overallCount = 0;
  double meanOverall = 0;
  double sigmaOverall = 0;
  std::optional<double> nominal;
};

// Cp, Pp: chi-square on the σ's degrees of freedom (within: withinDf, overall: N − 1); Cpk,
// Ppk: Bissell's normal approximation C ± z·sqrt(1/(9n) + C²/(2(n − 1))) with n − 1 the σ's
// degrees of freedom; Cpm: chi-square on Boyles' ν = N(1 + d²)² / (1 + 2d²), d = (mean −
// nominal)/σ overall. An interval exists only for a computed index and at least 2 degrees of
// freedom. level in (0, 1).
CapabilityIntervals CapabilityConfidence(const CapabilityFigures& figures, const IntervalInputs& inputs,
                                         double level);
// "Cpk = 1.33, 95 % ДИ: 0.88 … 1.78"; English "... 95 % CI: ...".
std::string IntervalText(std::string_view name, const TCapIndex& index, const IndexInterval& interval,
                         double level, Lang lang = Lang::Ru);

// --- capability of data that are not normal ---

enum class CapMethod : std::uint8_t { Normal = 0, BoxCox = 1, Johnson = 2, Percentile = 3 };
// "normal", "box-cox", "johnson", "percentile"; ParseCapMethod is its inverse.
std::string_view CapMethodKey(CapMethod m);
std::optional<CapMethod> ParseCapMethod(std::string_view key);
// "Нормальное распределение", "Преобразование Бокса-Кокса", ...; English "Normal distribution",
// "Box-Cox transformation", ...
std::string CapMethodName(CapMethod m, Lang lang = Lang::Ru);

enum class JohnsonFamily : std::uint8_t { None = 0, SB = 1, SL = 2, SU = 3 };
std::string_view JohnsonFamilyName(JohnsonFamily f);  // "SB", "SL", "SU"

struct BoxCoxFit {
  double lambda = 0;         // maximum of the likelihood over [−5, 5]
  double lambdaRounded = 0;  // to the nearest 0.5: the λ the transformation uses
  double shift = 0;          // added to every value and limit before the transformation
  double scale = 1;          // the geometric mean of the shifted values, divided out before it
  int passes = 0;            // passes over the values the search took
};

struct JohnsonFit {
  JohnsonFamily family = JohnsonFamily::None;
  double gamma = 0, eta = 0, epsilon = 0, lambda = 0;  // z = γ + η·f((x − ε)/λ)
  double z = 0;                                        // the quantile-ratio z chosen
  bool reflected = false;  // SL fitted to −x (data skewed to the left)
};

// Johnson's transformation of x: SB γ + η ln(u/(1 − u)), u = (x − ε)/λ in (0, 1); SL γ + η
// ln(x − ε) (λ unused); SU γ + η asinh((x − ε)/λ). Outside the family's range: −inf or +inf.
double JohnsonTransform(const JohnsonFit& fit, double x);
// Its inverse (z to x).
double JohnsonInverse(const JohnsonFit& fit, double z);
// The normalised Box-Cox transformation: z = (x + shift)/scale, then (z^λ − 1)/λ, ln z at
// λ = 0; NaN for x + shift <= 0. With the geometric mean as the scale the transformed values
// lie about 0 whatever the unit of x, so they never round to one number however large or small
// x is, and every index from them is the same for the data in any unit.
double BoxCoxTransform(double lambda, double shift, double scale, double x);
double BoxCoxInverse(double lambda, double shift, double scale, double y);

struct NonNormalCapability {
  CapMethod method = CapMethod::Normal;
  bool computed = false;
  std::string refusal;  // why not, in the system's voice, when !computed
  // Indices in the transformed scale (normal, Box-Cox, Johnson); percentile method: Pp, Ppk only.
  TCapIndex cp, cpk, pp, ppk;
  // ISO percentile indices from the method's quantiles X0.00135, X0.5, X0.99865 in the
  // original scale (the empirical quantiles for the percentile method).
  TCapIndex percentilePp, percentilePpk;
  double q00135 = 0, q05 = 0, q99865 = 0;
  // Expected nonconformity in percent (from the fitted distribution; empirical share for the
  // percentile method).
  bool hasPercents = false;
  double percentBelow = 0, percentAbove = 0, percentTotal = 0;
  // Normality of the (transformed) values: Anderson-Darling.
  NormalityTest normality;
  BoxCoxFit boxCox;
  JohnsonFit johnson;
  std::vector<double> transformed;  // the transformed values, ascending (for the picture)
  double transformedLsl = 0, transformedUsl = 0;
  bool hasTransformedLsl = false, hasTransformedUsl = false;
  std::string note;  // e.g. the percentile method's warning about the tails
};

struct NonNormalInputs {
  CapTolerance tolerance;
  // Sizes of the consecutive samples the values came in (same order as the values); empty or
  // all ones: individual values, σ within from moving ranges of 2. Cp and Cpk in the
  // transformed scale need it.
  std::vector<std::uint32_t> sampleSizes;
  double boxCoxShift = 0;  // user-given constant added before Box-Cox
  bool keepTransformed = false;
  Lang lang = Lang::Ru;  // of the refusal and the note
};

// The values in their original order (σ within reads them in samples).
NonNormalCapability NonNormal(CapMethod method, std::span<const double> values, const NonNormalInputs& inputs);

struct MethodSuggestion {
  CapMethod method = CapMethod::Normal;
  std::string reason;
};
// The method whose Anderson-Darling p-value (of the values, or of the transformed values) is
// the highest among the normal, Box-Cox and Johnson results given; the percentile method when
// none reaches α and there are at least 1000 values.
MethodSuggestion SuggestMethod(std::span<const NonNormalCapability> results, std::size_t valueCount,
                               Lang lang = Lang::Ru);

// One row of the extended figures for a table: a label and its value text.
struct ExtendedRow {
  std::string label;
  std::string value;
};
// The rows of the extended analysis in the order the histogram window and the dataset report
// list them: the tests, the intervals, the chosen method's figures and the suggestion. Any part
// may be absent (nullptr). The labels in `lang`; the method's refusal, note and the suggestion's
// reason are in the language they were computed in.
std::vector<ExtendedRow> ExtendedRows(const NormalityTest* ad, const NormalityTest* sw, const CapabilityFigures* figures,
                                      const CapabilityIntervals* intervals, const NonNormalCapability* method,
                                      const MethodSuggestion* suggestion, Lang lang = Lang::Ru);

// --- the whole extended analysis of one selection ---

// The analysed values of a data set in their order and the sizes of the samples they came in
// (consecutive points of one block and sample).
struct AnalysedValues {
  std::vector<double> values;
  std::vector<std::uint32_t> sampleSizes;
};
AnalysedValues CollectAnalysedValues(const CDataSet& data);

// What the user asked for.
struct ExtendedSettings {
  bool tests = true;      // Anderson-Darling and Shapiro-Wilk
  bool intervals = true;  // confidence intervals at `level`
  double level = 0.95;
  std::optional<CapMethod> method;  // the non-normal capability by this method
  double boxCoxShift = 0;
  bool keepTransformed = false;  // the transformed values, for a picture
  Lang lang = Lang::Ru;          // of the texts the analysis keeps (refusals, notes, reasons)
};

struct ExtendedAnalysis {
  bool hasTests = false;
  NormalityTest andersonDarling, shapiroWilk;
  bool hasIntervals = false;
  CapabilityIntervals intervals;
  bool hasMethod = false;
  NonNormalCapability method;
  MethodSuggestion suggestion;
};

// The degrees of freedom of σ within: the count the statistics computed Cp with (samples used,
// or values less samples for individual values).
IntervalInputs IntervalInputsOf(const TParamStat& st, const CapTolerance& tolerance);
CapabilityFigures FiguresOf(const TParamStat& st);

// With a method, the normal, Box-Cox and Johnson results are all computed for the suggestion.
ExtendedAnalysis ComputeExtended(const AnalysedValues& values, const CapTolerance& tolerance,
                                 const CapabilityFigures& figures, const IntervalInputs& intervalInputs,
                                 const ExtendedSettings& settings);
std::vector<ExtendedRow> ExtendedRows(const ExtendedAnalysis& a, const CapabilityFigures& figures,
                                      Lang lang = Lang::Ru);

}  // namespace mv
