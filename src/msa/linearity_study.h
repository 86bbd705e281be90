#pragma once
// The linearity study: 5 to 10 reference parts across the operating range, each measured 10 to
// 20 times. A least-squares line of the part biases over the reference values, its 95 %
// confidence band at every part, t tests of slope and intercept against 0, R² with its class,
// %EV of the residual deviation against the study's TV, and GOST's absolute and relative
// linearity against the tolerance. The verdict flags are kept in the study's `options`.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msa/measure_series.h"
#include "msa/msa_compute.h"

namespace mv::msa {

// --- the parts list, as the study editor changes it ---

// Appends an empty active part; false when the study holds 10.
[[nodiscard]] bool AddPart(TMSAInspection_Linearity& study);
// Brings the parts into ascending order of their reference values (parts of equal reference
// keep their order).
void SortParts(TMSAInspection_Linearity& study);
// The number of active parts (bit 0 of the part's flags clear).
int CountActive(const TMSAInspection_Linearity& study);
// "Образцы для расчета линейности (" + parts [+ ", активно " + active] + "):"
std::string LinearityPartsCaption(const TMSAInspection_Linearity& study);
// "Повторные измерения (" + "требуется не менее 10" / count + " - недостаточно" / count + "):";
// `tooFew` (when given) tells the editor to show it in red.
std::string LinearityMeasurementsCaption(std::size_t count, bool* tooFew = nullptr);
// The question before a part is deleted.
std::string LinearityDeleteQuestion(const TMSAInspection_Linearity& study, int position);

// The part dialog's OK over the editor's copy of the record: the part at `position` (1-based; a
// new part was appended with AddPart first) takes the typed reference (already checked by the
// field) and its active state. A reference within 1e-12 of another part's gives the warning
// "Опорное значение " + the field's text + " уже имеется у другого образца" and changes nothing
// but the active bit; otherwise "" and `selected` is the part's position after sorting.
std::string ConfirmLinearityPart(TMSAInspection_Linearity& study, int position, std::string_view referenceText,
                                 double reference, bool active, int& selected);

// --- results ---

struct LinearityPartResult {
  int slot = 0;  // 1-based position in the study
  bool active = true;
  double reference = 0;
  int count = 0;
  MeasureSeries series;
  double bandLow = 0, bandHigh = 0;  // the regression band at the reference (active parts)
  bool biasInBand = false;
};

// The class of R²: 0 below 0.5, 1 from 0.5, 2 from 0.75, 3 from 0.9.
int LinearityRClass(double rSquared);
// "Отсутствует - изменение смещения нелинейно" ... / "Abcent - no linearity" ...
std::string LinearityRClassText(int rClass, Lang lang = Lang::Ru);

// The study's result text in the language (the study's own ResultText is the Russian one).
std::string LinearityResultText(const TMSAInspection_Linearity& study, bool longForm, Lang lang);
// "Y=" + a + "X" + ("+") + b, 4 decimals trimmed, at most 30 characters.
std::string LinearityEquation(double slope, double intercept);

class LinearityResults : public MsaStudyResults {
 public:
  MsaStandard standard = MsaStandard::Manual;
  int decimals = 3;
  int partCount = 0, activeCount = 0;
  int m = 0;  // values per part the formulas use: the count of the first active part
  int n = 0;  // every value of the active parts
  std::uint16_t flags = 0;
  double slope = 0, intercept = 0, tSlope = 0, tIntercept = 0, tCrit = 0, s = 0;
  double usedTV = 0, pctEV = 0;
  int evCode = 0;  // 3, 4, 5; 0 when the TV was below 1e-12 and %EV is not judged
  double toleranceWidth = 0, absLinearity = 0, pctLinearity = 0;
  double rSquared = 0;
  int rClass = 0;
  double xMean = 0, xiX2 = 0;
  double minBiasAll = 0, maxBiasAll = 0;
  std::string trace, equation;
  std::vector<LinearityPartResult> parts;
  std::string approachDescription, approachDescriptionEn;
  std::string units;
  std::unique_ptr<TMSAInspection> study;

  bool Flag(std::uint16_t bit) const { return (flags & bit) != 0; }
  // "Принимается  (t<tCrit)" / "Отвергается  (t>tCrit)" of the slope or the intercept.
  std::string HypothesisText(bool slopeTest, Lang lang) const;
  // The rClass text + " (R-Sq=" + R² + ")".
  std::string LinearModelText(Lang lang) const;
  // The class text of evCode + " (" + %EV + "%)", or the not-judged text.
  std::string EvText(Lang lang) const;

  void WriteJson(JsonWriter& w) const override;
  void WriteReport(THTMLList& html, const MsaReportContext& ctx) const override;
};

// The linearity chart's texts (the chart itself is drawn elsewhere). The third letter of the
// title is a Latin "a", as the program has always written it.
inline constexpr const char* kLinearityChartTitle = "Гр\x61фик линейности";
inline constexpr const char* kLinearityNoData = "Недостаточно данных для проверки линейности";
// The equation + "  R-Sq=" + R² (3 decimals, trimmed).
std::string LinearityChartSubtitle(const LinearityResults& r);
// The conclusion the chart writes when its option is on, by whether the band holds 0 everywhere.
std::string LinearityChartConclusion(bool bandHoldsZero, Lang lang = Lang::Ru);

// The computation itself over the study's parts with the resolved TV: sets the study's
// `options`, `code`, `evCode` and `pctEV`; false when fewer than 5 parts are active or an active
// part holds fewer than 10 values (flag 1 then clear, every figure 0).
bool ComputeLinearityFigures(TMSAInspection_Linearity& study, double tv, double toleranceWidth,
                             LinearityResults& r);

// Computes the study as the editor does: the TV approach resolved and checked, the tolerance of
// the study's parameter, the figures, texts and results rows.
std::unique_ptr<LinearityResults> ComputeLinearity(TMSAInspection_Linearity& study, const TDatasetMSA& dataset);

}  // namespace mv::msa
