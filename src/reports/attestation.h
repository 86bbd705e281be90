#pragma once
// Evaluating an attestation: every condition of an attestation kind over the samples of one
// quantitative block, one result per condition and the verdict.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/stability.h"
#include "core/text.h"
#include "reports/attest_kinds.h"

namespace mv {

class TDatasetSPC;

// What a report (and the attest command) evaluates an attestation over.
struct AttestationSetup {
  int block = 0;        // 1-based position of the block
  int firstSample = 1;  // the sample range, as the statistics take it (0 last: to the end)
  int lastSample = 0;
  std::uint16_t attestationId = 0;
};

struct ConditionResult {
  bool passed = false;
  std::string value;  // at most 80 characters
  // Stability conditions: what the check found for each chart kind of the set, in set order.
  std::vector<StabilityKindResult> charts;
};

struct AttestationResult {
  bool approved = true;
  std::vector<ConditionResult> conditions;  // one per condition, in order
};

// Tolerance of the comparisons with the norm, so that a value computed to exactly the norm passes.
inline constexpr double kAttestTolerance = 1e-12;

// Evaluates `conditions` in order, storing each condition's resolved parameter position (0 when
// the parameter is gone). A failed condition makes the verdict negative; all are evaluated.
//
// Where sigma is zero (every analysed value the same) an index is not computable; the condition
// passes only when that one value, the mean, lies within the tolerance, so that a process whose
// values are all out of tolerance is never approved. For the same reason a Q condition with no
// overall sigma takes 0 PPM when the mean lies within the tolerance and 1 000 000 PPM otherwise,
// and over no analysed value it is not computed and fails, as an index does.
AttestationResult EvaluateConditions(const TDatasetSPC& dataset, const AttestationSetup& setup,
                                     std::span<TAttestCondition> conditions, Lang lang = Lang::Ru);
AttestationResult EvaluateAttestation(const TDatasetSPC& dataset, const AttestationSetup& setup, TAttestKind& kind,
                                      Lang lang = Lang::Ru);

// "Результат:  процесс аттестован" / "... не аттестован"; in English "Check result: Process can
// be approved" / "... can not be approved".
std::string AttestationVerdictText(bool approved, Lang lang = Lang::Ru);

}  // namespace mv
