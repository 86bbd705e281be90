#pragma once
// The time-weighted charts beside the ten Shewhart kinds: the EWMA chart and the tabular CUSUM,
// over the same point list and data set as the X̄ chart (subgroup means) or the individuals
// chart (individual values). They see a shift of 0.5..1.5 σ in a fraction of the samples a
// Shewhart chart needs.
//
// Conventions:
// - σ is the estimator of the Shewhart chart underneath: R̄ / d2(n̄) / √n̄ for subgroup means
//   (the σ that A2·R̄ = 3σ of the X̄ chart implies) and MR̄ / d2(w) for individual values.
// - The centre μ₀ is the mean of the analysed plotted values, or the target the user gives.
// - Only analysed entries (present, active, not filtered) step the recursions; an entry out of
//   the analysis has no statistic and leaves z and the sums as they were.
// - A value beyond a limit is strictly beyond: z > UCL or z < LCL, C > H.
// - The CUSUM sums run on after a signal (they are not reset), as the tabular form prints them.
//
// Also: the options of these charts with their configuration record, and the average run
// lengths of chosen parameters by the Markov-chain approximation of Brook and Evans.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/control_chart.h"
#include "core/text.h"

namespace mv {

enum class TimeWeightedKind : std::uint8_t { Ewma = 1, Cusum = 2 };

// "EWMA", "CUSUM".
std::string_view TimeWeightedCode(TimeWeightedKind kind);
// The kind of "EWMA" or "CUSUM" (case ignored).
std::optional<TimeWeightedKind> TimeWeightedKindOfCode(std::string_view code);
std::string_view TimeWeightedTitle(TimeWeightedKind kind, Lang lang);

struct EwmaSettings {
  double lambda = 0.2;        // 0 < λ ≤ 1
  double width = 3;           // L > 0
  bool steadyLimits = false;  // the asymptotic limits instead of the exact time-varying ones
  bool operator==(const EwmaSettings&) const = default;
};

struct CusumSettings {
  double k = 0.5;          // reference value in σ, K = k·σ; 0 ≤ k ≤ 5
  double h = 4;            // decision interval in σ, H = h·σ; 0 < h ≤ 50
  bool headStart = false;  // fast initial response: both sums start at H/2
  bool operator==(const CusumSettings&) const = default;
};

struct TimeWeightedOptions {
  static constexpr std::size_t kRecordSize = 64;
  static constexpr std::uint16_t kVersion = 1;
  EwmaSettings ewma;
  CusumSettings cusum;
  std::optional<double> target;  // μ₀; nothing: the mean of the analysed values
  std::optional<double> sigma;   // a known σ of the plotted values (> 0); nothing: estimated
  bool operator==(const TimeWeightedOptions&) const = default;
};

bool EwmaSettingsValid(const EwmaSettings& s);
bool CusumSettingsValid(const CusumSettings& s);

// The record of the options in the configuration (kRecordSize bytes, little-endian):
//    0  4  marker "MVTW"     4  2  version (1)
//    6  1  switches: 1 steady EWMA limits, 2 CUSUM head start, 4 a target is given, 8 a σ is
//          given (others 0)
//    7  8  λ     15  8  L     23  8  k     31  8  h     39  8  target     47  8  σ
//   55 .. 63  reserved, written as 0 and not read
// A record without the marker or of another version gives the defaults; a field out of its
// range (or not a finite number) keeps its default.
std::string EncodeTimeWeightedOptions(const TimeWeightedOptions& options);
TimeWeightedOptions DecodeTimeWeightedOptions(std::string_view record);
std::string DefaultTimeWeightedOptionsImage();

// --- the computations over a list of plotted values ---

struct EwmaPoint {
  bool plotted = false;  // an analysed entry: z and the limits exist
  std::uint32_t step = 0;  // i of the formula: 1 for the first analysed entry
  double z = 0;
  double lcl = 0, ucl = 0;
  bool beyond = false;
};

struct EwmaResult {
  double centre = 0;
  double sigma = 0;          // σ of the plotted values
  double steadyHalf = 0;     // L·σ·√(λ / (2 − λ))
  std::vector<EwmaPoint> points;  // one per entry
  std::uint32_t beyondCount = 0;
  std::uint32_t firstSignal = 0;  // entry index (1-based) of the first point beyond; 0 none
};

// zᵢ = λxᵢ + (1 − λ)zᵢ₋₁ from z₀ = centre over the entries with analysed[i] != 0; limits
// centre ± L·σ·√(λ/(2 − λ)·(1 − (1 − λ)^(2i))), or the steady ones.
EwmaResult ComputeEwma(std::span<const double> values, std::span<const std::uint8_t> analysed, double centre,
                       double sigma, const EwmaSettings& settings);
// The same into `r`, whose point array is used again (a chart built anew).
void ComputeEwma(EwmaResult& r, std::span<const double> values, std::span<const std::uint8_t> analysed, double centre,
                 double sigma, const EwmaSettings& settings);

struct CusumPoint {
  bool plotted = false;
  double upper = 0;  // C⁺
  double lower = 0;  // C⁻ (a positive sum; drawn below the axis as −C⁻)
  std::uint32_t upperRun = 0;  // N⁺: consecutive analysed entries with C⁺ > 0
  std::uint32_t lowerRun = 0;  // N⁻
  bool beyondUpper = false;    // C⁺ > H
  bool beyondLower = false;    // C⁻ > H
};

// One out-of-control signal: the first entry of a run of points beyond H on one side.
struct CusumSignal {
  std::uint32_t index = 0;       // entry index, 1-based
  int side = 1;                  // +1 an upward shift (C⁺), −1 a downward one (C⁻)
  double sum = 0;                // the sum at the signal
  std::uint32_t run = 0;         // N at the signal
  std::uint32_t shiftStart = 0;  // entry index of the first entry of the run: where the shift began
  double newMean = 0;            // μ₀ + K + C⁺/N⁺, or μ₀ − K − C⁻/N⁻
};

struct CusumResult {
  double centre = 0;
  double sigma = 0;
  double k = 0;  // K = k·σ
  double h = 0;  // H = h·σ
  std::vector<CusumPoint> points;
  std::vector<CusumSignal> signals;
  std::uint32_t beyondCount = 0;  // entries with a sum beyond H
};

CusumResult ComputeCusum(std::span<const double> values, std::span<const std::uint8_t> analysed, double centre,
                         double sigma, const CusumSettings& settings);
// The same into `r`, whose point array is used again.
void ComputeCusum(CusumResult& r, std::span<const double> values, std::span<const std::uint8_t> analysed,
                  double centre, double sigma, const CusumSettings& settings);

// --- average run lengths (Brook–Evans Markov chain) ---

struct RunLengths {
  double inControl = 0;  // ARL₀
  double shifted = 0;    // ARL for a shift of `shift` σ of the plotted values
};
// EWMA with the steady-state limits (as the published tables take them), from z₀ = μ₀.
RunLengths EwmaRunLengths(const EwmaSettings& settings, double shift = 1);
// Two-sided tabular CUSUM: 1/ARL = 1/ARL⁺ + 1/ARL⁻ of the two one-sided schemes.
RunLengths CusumRunLengths(const CusumSettings& settings, double shift = 1);
// A one-sided upper CUSUM with start value `start` (in σ), shift δ.
double OneSidedCusumRunLength(double k, double h, double shift, double start = 0);
// The EWMA with limits ±L·√(λ/(2−λ)), shift δ.
double EwmaRunLength(double lambda, double width, double shift);

// --- the chart over a chart task ---

struct TimeWeightedChart {
  TimeWeightedKind kind = TimeWeightedKind::Ewma;
  bool individuals = false;  // over individual values; else over subgroup means
  Lang lang = Lang::Ru;      // of the title and the conclusion
  std::string title;         // the kind's title
  std::string sigmaText;     // "R̄/d2/√n" or "MR̄/d2"
  TChart base;               // the X̄ or x chart underneath: its point list and data set
  double centre = 0;
  double sigma = 0;
  bool targetGiven = false;
  EwmaResult ewma;
  CusumResult cusum;
  RunLengths runLengths;
  std::string settingsText;  // TimeWeightedSettingsText of the chart's options and run lengths
  double axisMin = 0, axisMax = 0;
  std::uint32_t BeyondCount() const { return kind == TimeWeightedKind::Ewma ? ewma.beyondCount : cusum.beyondCount; }
};

// Builds the X̄ chart (or, with `individuals`, the x chart) of the task without zone tests and
// computes the time-weighted chart of its current parameter, with the options' σ when given. Refuses with the system's message
// when the base chart is refused, when σ cannot be estimated (subgroups of fewer than 2 values,
// or no moving range), or when the settings are out of range.
ChartBuildResult BuildTimeWeightedChart(TimeWeightedChart& chart, const TChartTask& task, TimeWeightedKind kind,
                                        bool individuals, const TChartOptions& options,
                                        const TimeWeightedOptions& weighted,
                                        std::size_t pointLimit = kMaxChartPoints);

// The window's conclusion line, in the chart's language: "Карта EWMA: признаков сдвига
// среднего не обнаружено", the first signal otherwise.
std::string TimeWeightedConclusion(const TimeWeightedChart& chart);
// An ARL as the tables print it: three significant figures, whole numbers from 100 on, "∞" for
// a chain that never signals.
std::string ArlText(double arl);
// The settings in one line: "λ = 0.20; L = 3.000; ARL₀ = 465; ARL(1σ) = 10.2".
std::string TimeWeightedSettingsText(TimeWeightedKind kind, const TimeWeightedOptions& options);
// The same with the run lengths already computed (a chart keeps its text: settingsText).
std::string TimeWeightedSettingsText(TimeWeightedKind kind, const TimeWeightedOptions& options, const RunLengths& arl);

}  // namespace mv
