#pragma once
// The bias study: one reference part measured 10 to 20 times with one gauge. Its bias (mean -
// reference), repeatability (sigma r) and the standard error of the mean, the t test of the bias
// with its 95 % interval, %EV against the study's total variation, and the verdict under the
// manual (interval and %EV) or GOST (|bias| against 10 % of the tolerance).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "msa/measure_series.h"
#include "msa/msa_compute.h"

namespace mv::msa {

// The texts of the classes 1..3 of a percentage or an interval: "Приемлемо", "Условно
// приемлемо", "Неприемлемо" (English "Acceptable", ...); "" for any other class.
std::string MsaClassText(int cls, Lang lang = Lang::Ru);

// The readiness of a bias study, checked before every computation: the reference text (trimmed,
// typed-number rules) and at least 10 values. The error text, or "" when the study may compute.
std::string CheckBiasReadiness(std::string_view referenceText, std::size_t count);

// The long (or short) result text of a bias study's code; Russian or English.
std::string BiasResultText(int code, bool longForm, Lang lang = Lang::Ru);

class BiasResults : public MsaStudyResults {
 public:
  MsaStandard standard = MsaStandard::Manual;
  int decimals = 3;
  double reference = 0;
  int count = 0;
  MeasureSeries series;
  double sigmaR = 0, sigmaB = 0;
  double usedTV = 0;
  bool evJudged = false;  // false when the TV was below 1e-12: %EV has no verdict
  double pctEV = 0;
  int evClass = 0;        // 1..3; 0 when not judged
  double t = 0, tCrit = 0;
  double ciLow = 0, ciHigh = 0;
  int ciVerdict = 0;      // 1 the interval holds 0, 3 it does not
  double toleranceWidth = 0;
  double absBias = 0, pctBiasTol = 0;
  std::string approachDescription, approachDescriptionEn;
  std::string units;  // of the study's parameter
  // The study as it was computed, for the report's study information.
  std::unique_ptr<TMSAInspection> study;

  // "Приемлемо - включает 0  ( lo .. hi )" in the language (at most 60 characters).
  std::string IntervalText(Lang lang) const;
  // The class text and "  (" + %EV + "%)", or the not-judged text.
  std::string EvText(Lang lang) const;
  // "7%  (приемлемо)" or the no-tolerance text.
  std::string RelativeBiasText(Lang lang) const;

  void WriteJson(JsonWriter& w) const override;
  void WriteReport(THTMLList& html, const MsaReportContext& ctx) const override;
};

// The bias chart's texts (the chart itself is drawn elsewhere). The third letter of the title
// is a Latin "a", as the program has always written it.
inline constexpr const char* kBiasChartTitle = "Гр\x61фик смещения";
inline constexpr const char* kBiasChartNoData = "Недостаточно данных для построения графика";
// "Смещение = " + the bias with decimals + 3, trimmed.
std::string BiasChartBiasText(const BiasResults& r);

// Computes the bias study as the editor does after its readiness check: resolves the study's TV
// approach, sets the study's code and gives every figure, the texts and the results rows. A study
// that is not ready is not computed: code 1, the message as a blocking error.
std::unique_ptr<BiasResults> ComputeBias(TMSAInspection_Bias& study, const TDatasetMSA& dataset);

}  // namespace mv::msa
