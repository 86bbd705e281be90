#pragma once
// The calibre suitability study (analytic method for a go/no-go calibre): the adjusted
// probabilities of acceptance, the normal fit per limit side, the t test of the bias, the texts,
// the results rows, the editor's data-entry rules and the check before computing.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"

namespace mv::msa {

// The fixed factor of the t statistic: 6.078 * 5.15.
inline constexpr double kCalibreTFactor = 31.3017;
// Spread of 0.5 % .. 99.5 % per unit of repeatability.
inline constexpr double kCalibreSpreadPerR = 1.08;
inline constexpr int kCalibreMinParts = 8;
inline constexpr int kCalibreMinPartial = 6;
inline constexpr int kCalibreMaxTrials = 255;

// What one side (1 lower, 2 upper) of the computation gives.
struct CalibreSideResult {
  bool active = false;
  int sideNo = 1;
  double limit = 0;
  int fitCount = 0;      // parts on the probability scale (0 < pAccept < 1)
  bool degenerate = false;  // no trend through the points, or no repeatability: nothing judged
  double x50 = 0, sigma = 0, x005 = 0, x995 = 0, spread = 0, bias = 0;
  double pctSpreadTol = 0, pctBiasTol = 0;
  int inside = 0;
  double zeroBiasLimit = 0, repeatability = 0, t = 0, tCrit = 0;
  bool significant = false;
  std::uint8_t code = 0;
};

class CalibreResults : public MsaStudyResults {
 public:
  const TMSAInspection_Calibr* study = nullptr;
  bool extras = false;  // the dataset option of additional characteristics
  int activeSides = 0;
  int firstSide = 0;
  bool bothSides = false;
  double width = 0;   // calibre tolerance width when both sides are in use
  int trialsForT = 0; // m of the t quantile (the first part of side firstSide)
  std::array<CalibreSideResult, 2> sides{};

  void WriteJson(JsonWriter& w) const override;
  void WriteReport(THTMLList& html, const MsaReportContext& ctx) const override;
};

// Side texts: stem "ниж"/"верх", capitalised, English name, code word.
std::string_view CalibreSideStem(int sideNo);
std::string_view CalibreSideStemCap(int sideNo);
std::string_view CalibreSideEnglish(int sideNo);
std::string_view CalibreSideCode(int sideNo);
// "Нижний предел калибра (непроходной)" / "Верхний предел калибра (проходной)".
std::string_view CalibreSideTitle(int sideNo);

// The adjusted probabilities of acceptance of the side's parts (in their stored order).
std::vector<double> CalibreProbabilities(const CalibreSide& side);
// Stores them in the parts.
void UpdateProbabilities(CalibreSide& side);

// The percent format of calibre figures: "0%", "5.4%", "50%", "95.0%", "100%", "104.9%".
std::string CalibrePercent(double v);

// The measurement dialog's OK rules, in order. `editing` is the 0-based position of the part
// being changed, or -1 for a new part. On success the part to store.
struct CalibreMeasureCheck {
  std::string error;
  CalibrePart part;
};
CalibreMeasureCheck CheckCalibreMeasurement(const CalibreSide& side, int editing, std::string_view reference,
                                            std::string_view accepts, std::string_view trials);
// Stores a checked part: a changed part whose reference changed is removed and inserted again
// after every part whose reference is not above its own; then the probabilities. The position
// of the part afterwards (0-based).
int StoreCalibrePart(CalibreSide& side, int editing, const CalibrePart& part);
// The refusal of Add on a full side ("" when a part may be added).
std::string CalibreAddPartError(const CalibreSide& side);
// The measurement dialog's title: "Новое измерение ниж него предела калибра" style.
std::string CalibreMeasureTitle(int sideNo, int position);

// The check of one limit field: the error, or "" with the value.
std::string CalibreLimitError(int sideNo, std::string_view text, double& value);

// Choosing a detail parameter in the editor: the question, and on Yes the limits taken from the
// parameter's tolerance (a side is in use exactly when the parameter has its limit) with its
// decimals.
std::string CalibreLimitsQuestion(const TDetailParameter& parameter);
void ApplyParameterLimits(TMSAInspection_Calibr& study, const TDetailParameter& parameter);

// The check before computing over the stored study: the messages in order, whether one of them
// is an error (which stops the computation), and the counts it sets.
struct CalibreCheck {
  std::vector<std::string> messages;
  bool error = false;
  int activeSides = 0;
};
CalibreCheck CheckCalibreBeforeCompute(const TMSAInspection_Calibr& study);

// The long and short result texts of the study as stored (Russian under GOST).
std::string CalibreResultText(const TMSAInspection_Calibr& study, bool longForm, Lang lang);

// Runs the check and, when it passes, the computation; stores the codes, firstSide, bothLimits
// and the probabilities in the study.
std::unique_ptr<CalibreResults> ComputeCalibreStudy(TMSAInspection_Calibr& study, const TDatasetMSA& dataset);

}  // namespace mv::msa
