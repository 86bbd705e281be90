/*
 * Works out the total variation (TV) that a study's results are measured against, from the
 * approach mode stored in TVAppr, and holds the rules of the dialog that picks the mode.
 * OpenTvApproachDialog sets the starting state from the record and the detail parameter.
 * ConfirmTvApproach checks the typed values and writes them back, TvApproachError guards a
 * computation, and ResolveTV then fills usedTV for that computation.
 */
#include "msa/tv_approach.h"

#include <cmath>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "core/text.h"

namespace mv {
namespace {

// A divisor within 1e-12 of zero yields 0 instead of an infinity; for example, a target index of 0
// in mode 2.
double Divide(double a, double b) { return std::fabs(b) < 1e-12 ? 0.0 : a / b; }

bool Positive(const std::string& text, double& value) {
  const auto v = TypedNumberValue(Trim(text));
  // The negated comparison also rejects NaN; on failure the output value is left untouched.
  if (!v || !(*v > 0)) return false;
  value = *v;
  return true;
}

}  // namespace

void ResolveTV(TVAppr& a) {
  switch (a.mode) {
    case 1: a.usedTV = a.surrogateSigma; break;
    // Tolerance 0.6 with target 1.33 gives 0.6 / 7.98 ≈ 0.0752.
    case 2: a.usedTV = Divide(a.tolerance, 6 * a.targetIndex); break;
    case 3: a.usedTV = Divide(a.tolerance, 6); break;
    default: a.usedTV = a.computedTV; break;
  }
}

std::string TvApproachError(const TVAppr& a, const std::optional<ApproachParameter>& parameter) {
  // Only modes 2 and 3 need a two-sided tolerance; modes 0 and 1 pass even with no parameter.
  if ((a.mode == 2 || a.mode == 3) && (!parameter || !parameter->twoSided)) {
    return "Расчет результатов обследования невозможен, т.к. выбранный Вами подход к расчету полной изменчивости "
           "(TV) требует наличия двустороннего допуска у параметра изделия, однако он отсутствует";
  }
  return {};
}

std::string TvApproachDescription(const TVAppr& a, const std::optional<ApproachParameter>& parameter, bool english) {
  const Lang lang = english ? Lang::En : Lang::Ru;
  if (!parameter) return Tr(lang, "Не выбран параметр изделия");
  // Modes above 3 are shown as mode 0, which also keeps the kModes index in range.
  const int mode = a.mode <= 3 ? a.mode : 0;
  static constexpr TextKey kModes[] = {"Изменчивость анализируемого процесса", "Изменчивость заменяющего процесса",
                                       "Целевое значение индекса Pp или Ppk", "Ширина поля допуска"};
  std::string text = Tr(lang, kModes[mode]);
  if (mode == 1) {
    text += " (" + FormatFixed(a.surrogateSigma, parameter->decimals) + ")";
  } else if (mode >= 2) {
    std::string value;
    if (!parameter->twoSided) {
      value = Tr(lang, "у параметра нет двустороннего допуска!");
    } else {
      value = mode == 2 ? FormatFixed(a.targetIndex, 2) : FormatFixed(a.tolerance, parameter->decimals);
    }
    text += " (" + value + ")";
  }
  return CutToChars(text, 90);
}

TvApproachDialogState OpenTvApproachDialog(const TVAppr& a, const std::optional<ApproachParameter>& parameter,
                                           bool processAllowed) {
  TvApproachDialogState s;
  if (!parameter) {
    s.error = "Не выбран параметр изделия";
    return s;
  }
  s.parameterLine = "Параметр: " + parameter->name;
  s.toleranceLine = "Допуск: " + parameter->toleranceText;
  s.mode = a.mode <= 3 ? a.mode : 0;
  s.indexEnabled = parameter->twoSided;
  if (parameter->twoSided) {
    s.toleranceField = FormatFixed(a.tolerance, parameter->decimals);
  } else {
    s.toleranceField = "отсутствует";
    // This fallback runs before the process check below, so mode 2 or 3 without a tolerance can
    // end up as mode 1 when mode 0 is not allowed.
    if (s.mode == 2 || s.mode == 3) s.mode = 0;
  }
  s.processRecommended = processAllowed;
  s.processEnabled = processAllowed;
  if (!processAllowed && s.mode == 0) s.mode = 1;
  return s;
}

std::string ConfirmTvApproach(TVAppr& a, std::uint8_t mode, const std::string& sigmaText,
                              const std::string& indexText) {
  // Starting from the stored values means any value the chosen mode does not use keeps its old
  // content; mode 0 or 3 leaves both unchanged.
  double sigma = a.surrogateSigma;
  double index = a.targetIndex;
  if (mode == 1 && !Positive(sigmaText, sigma)) return "Неверно указано значение изменчивости заменяющего процесса";
  if (mode == 2 && !Positive(indexText, index)) return "Неверно указано целевое значение индекса";
  // The record changes only after every check has passed, so a rejected entry leaves `a` intact.
  a.mode = mode;
  a.surrogateSigma = sigma;
  a.targetIndex = index;
  return {};
}

}  // namespace mv
