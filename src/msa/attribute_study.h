#pragma once
// The hypothesis-test attribute study: 2x2 cross tables between operators and against the
// reference decision (REF), Cohen's kappa, within-operator and against-REF agreement with exact
// 95 % bounds, miss and false-alarm rates, the system agreement and the verdict; the texts,
// results rows and the editor's data-entry rules.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"

namespace mv::msa {

inline constexpr int kAttributeMinParts = 20;
inline constexpr int kAttributeRecommendedParts = 50;

// One 2x2 table: rows the operator's decision, columns the other operator's or REF (0 reject,
// 1 accept; the first word names the row).
struct CrossTab {
  int rejRej = 0, rejAcc = 0, accRej = 0, accAcc = 0;
  int r0 = 0, r1 = 0, c0 = 0, c1 = 0, total = 0;
  double e00 = 0, e01 = 0, e10 = 0, e11 = 0;
  double kappa = 0;
};

struct AgreementStat {
  int inspected = 0, matched = 0, falseNegative = 0, falsePositive = 0, mixed = 0;
  double pct = 0;
  int pctClass = 0;
  double upper = 0, lower = 0;  // the exact 95 % bounds, per cent
};

// pct, its class and the Clopper-Pearson bounds from inspected and matched.
void FinishAgreement(AgreementStat& a);

// Classes 1 good, 2 conditional, 3 bad.
int KappaClass(double kappa);
int EffectivenessClass(double pct);
int MissRateClass(double pct);
int FalseAlarmClass(double pct);
// "Приемлемо", "Условно приемлемо", "Неприемлемо" (English "Acceptable", ...).
std::string_view AttributeClassText(int cls, Lang lang);
// "#FFFFFF", "#FFFF90", "#FFD0FF".
std::string_view AttributeClassColour(int cls);

struct AttributeOperatorResult {
  char letter = 'A';
  std::string name;  // the person's name in the book ("" when it does not resolve)
  // [j] for j >= this operator's index: [own index] against REF, the others against operator j.
  std::array<CrossTab, 8> crossTabs{};
  AgreementStat withinAgreement, standardAgreement;
  double missRate = 0, falseAlarmRate = 0;
  int missClass = 0, falseAlarmClass = 0;
};

class AttributeResults : public MsaStudyResults {
 public:
  const TMSAInspection_Range* study = nullptr;
  std::vector<AttributeOperatorResult> operators;
  AgreementStat systemAgreement, systemStandardAgreement;
  double meanMissRate = 0, meanFalseAlarmRate = 0;
  int meanMissClass = 0, meanFalseAlarmClass = 0;
  double kappaMaxOperators = 0, kappaMinOperators = 1, kappaMaxRef = 0, kappaMinRef = 1;
  int kappaOperatorsClass = 0, kappaRefClass = 0;
  bool effectivenessEqual = true;
  std::string partCountWarning;  // below the recommended count of parts

  // The kappa of operators a and b (0-based), or against REF when a == b.
  const CrossTab& Table(int a, int b) const;

  void WriteJson(JsonWriter& w) const override;
  void WriteReport(THTMLList& html, const MsaReportContext& ctx) const override;
};

// The decision of operator `op` (1-based) in trial `trial` (1-based) on the part: 0 outside 1..8.
int Decision(const RangePart& part, int op, int trial);
void SetDecision(RangePart& part, int op, int trial, int value);

// "A - Петров" (the letter alone when the person does not resolve).
std::string AttributeOperatorLabel(const TMSAInspection_Range& study, const TDatasetMSA& dataset, int op);

// Creating the study: the counts as typed; the error or "".
std::string AttributeCreationError(std::string_view operators, std::string_view trials);
// Add (isNew) or Edit of a part: the refusal or "". `parameterHasLimit`: the study's detail
// parameter has at least one tolerance limit.
std::string AttributePartEditError(const TMSAInspection_Range& study, bool isNew, bool parameterHasLimit);
std::string AttributeDeleteQuestion(int position);
std::string AttributePartDialogTitle(int position, bool isNew);

// The part dialog's OK: under refMethod 1 REF is the expert's choice; under 0 the reference
// value must be typed, and REF is 1 unless the study has a parameter and the value lies below
// its LSL or above its USL (the limits themselves count as inside).
struct AttributePartCheck {
  std::string error;
  double reference = 0;
  std::uint8_t ref = 0;
};
AttributePartCheck CheckAttributePart(const TMSAInspection_Range& study, const TDetailParameter* parameter,
                                      std::string_view referenceText, int expertChoice);

std::string AttributeResultText(int code, bool longForm, Lang lang);

// Computes as the editor's results page does; below 20 parts (or without operators and trials)
// nothing is judged and the code is 1.
std::unique_ptr<AttributeResults> ComputeAttributeStudy(TMSAInspection_Range& study, const TDatasetMSA& dataset);

}  // namespace mv::msa
