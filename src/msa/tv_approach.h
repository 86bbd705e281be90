#pragma once
// The total-variation approach of a study (the 53-byte record every study carries): how the TV
// that GRR, bias and linearity results are measured against is obtained, with its check, its
// description and the rules of the approach dialog.

#include <cstdint>
#include <optional>
#include <string>

namespace mv {

struct TVAppr {
  static constexpr std::size_t kSize = 53;
  std::uint8_t mode = 0;  // 0 process, 1 surrogate sigma, 2 target Pp/Ppk, 3 tolerance; else as 0
  double surrogateSigma = 0;
  double targetIndex = 0;
  double tolerance = 0;  // USL - LSL of the study's detail parameter
  double reserved = 0;
  double computedTV = 0;
  double usedTV = 0;
  std::uint32_t reservedTail = 0;
  bool operator==(const TVAppr&) const = default;
};

// Sets usedTV: mode 1 the surrogate sigma, 2 tolerance / (6 x target), 3 tolerance / 6, any
// other the computed TV; a divisor below 1e-12 in magnitude gives 0.
void ResolveTV(TVAppr& a);

// What the approach needs to know of the study's detail parameter.
struct ApproachParameter {
  std::string name;
  bool twoSided = false;  // both tolerance limits set
  int decimals = 0;
  std::string toleranceText;  // as the parameter shows it
};

// The check before a computation: modes 2 and 3 need a parameter with a two-sided tolerance.
// The error text when they do not, "" when the approach can be used.
std::string TvApproachError(const TVAppr& a, const std::optional<ApproachParameter>& parameter);

// The approach's one-line description (at most 90 characters), Russian or English.
std::string TvApproachDescription(const TVAppr& a, const std::optional<ApproachParameter>& parameter,
                                  bool english = false);

// The approach dialog's rules, without the widgets.
struct TvApproachDialogState {
  bool indexEnabled = true;       // modes 2 and 3 offered
  bool processEnabled = true;     // mode 0 offered
  bool processRecommended = false;  // mode 0 marked " (рекомендуется)"
  std::string parameterLine;      // "Параметр: " + name
  std::string toleranceLine;      // "Допуск: " + text
  std::string toleranceField;     // the width, or "отсутствует"
  std::uint8_t mode = 0;          // after the fallbacks
  std::string error;              // "Не выбран параметр изделия" when there is no parameter
};
TvApproachDialogState OpenTvApproachDialog(const TVAppr& a, const std::optional<ApproachParameter>& parameter,
                                           bool processAllowed);
// Confirmation of the dialog with the typed texts of the surrogate sigma and the target index;
// the message of the first rejected entry, "" when accepted (and `a` takes the values).
std::string ConfirmTvApproach(TVAppr& a, std::uint8_t mode, const std::string& sigmaText,
                              const std::string& indexText);

}  // namespace mv
