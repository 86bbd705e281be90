/*
 * Gathers what every study kind's computation shares. It finds the study's detail parameter in the
 * dataset, refuses results whose figures are not finite, and resolves the TV approach for studies
 * that measure no process. ComputeStudy runs a kind's own computation and then refreshes the
 * study's cache. The base TMSAInspection computes nothing, and it takes over a tolerance only as a
 * width, and only when the TV approach is in use.
 */
#include "msa/msa_compute.h"

#include <cmath>

#include "msa/dataset_msa.h"
#include "msa/msa_inspection.h"
#include "msa/msa_tables.h"
#include "msa/uni_list.h"

namespace mv {
namespace msa {

const TDetailParameter* StudyParameter(const TDatasetMSA& dataset, const TMSAInspection& study) {
  const TUniList& details = dataset.List(3);
  // The entry found by the study's detail id must be a TULE_MvlDetail; anything else yields
  // nullptr.
  const auto* detail = dynamic_cast<const TULE_MvlDetail*>(details.At(details.IndexOfId(study.detail.id)));
  if (!detail) return nullptr;
  // Returns the first parameter whose id equals study.parameterId, as a pointer into the detail's
  // params.
  for (const TDetailParameter& p : detail->params) {
    if (p.id == static_cast<std::int32_t>(study.parameterId)) return &p;
  }
  return nullptr;
}

std::optional<ApproachParameter> StudyApproachParameter(const TDatasetMSA& dataset, const TMSAInspection& study) {
  const TDetailParameter* p = StudyParameter(dataset, study);
  if (!p) return std::nullopt;
  ApproachParameter a;
  a.name = p->name;
  // The tolerance counts as two-sided only when both LSL and USL are set.
  a.twoSided = p->Lsl().has_value() && p->Usl().has_value();
  a.decimals = p->decimals;
  a.toleranceText = ToleranceText(*p, true, true);
  return a;
}

void RefuseNotFinite(MsaStudyResults& r) {
  r.computed = false;
  r.code = 1;
  r.longText = ResultTextRu(1);
  r.shortText = ResultShortText(1);
  r.codedText = r.shortText;
  r.hint.clear();
  r.refusal = kStudyValuesTooLarge;
  r.messages.push_back(r.refusal);
  r.blockingError = true;
  // Replaces every row with one class-3 (bad) row that carries the refusal.
  r.page.rows = {MsaResultRow{"Результат", 3, std::string(ResultShortText(1)), r.refusal}};
}

TvTakeOver TakeOverApproachTv(TMSAInspection& study, const TDatasetMSA& dataset, MsaStudyResults& r) {
  TvTakeOver t;
  const TDetailParameter* param = StudyParameter(dataset, study);
  const std::optional<ApproachParameter> approachParam = StudyApproachParameter(dataset, study);
  if (param) t.units = param->units;
  // The width is 0 when there is no parameter or when one limit is missing.
  t.width = ToleranceWidth(param);
  // The study measures no process: its TV comes from the approach alone.
  study.tvApproach.computedTV = 0;
  study.tvApproach.tolerance = t.width;
  // The descriptions and the check must come after ResolveTV, because they read the approach as
  // resolved.
  ResolveTV(study.tvApproach);
  t.description = TvApproachDescription(study.tvApproach, approachParam);
  t.descriptionEn = TvApproachDescription(study.tvApproach, approachParam, true);
  t.error = TvApproachError(study.tvApproach, approachParam);
  // An empty check text adds nothing. A non-empty one goes into the messages and replaces any
  // earlier alert.
  if (!t.error.empty()) {
    r.messages.push_back(t.error);
    r.alert = t.error;
  }
  return t;
}

std::unique_ptr<MsaStudyResults> ComputeStudy(TMSAInspection& study, const TDatasetMSA& dataset) {
  std::unique_ptr<MsaStudyResults> results = study.ComputeResults(dataset);
  // Only a kind that produced results refreshes the cache; a nullptr result leaves the cached
  // result untouched.
  if (results) study.RefreshCache();
  return results;
}

}  // namespace msa

// --- what the study base answers for a kind without answers of its own ---

double ToleranceWidth(const msa::TDetailParameter* parameter) {
  if (!parameter) return 0;
  const auto lsl = parameter->Lsl();
  const auto usl = parameter->Usl();
  // Both limits must be present and their difference finite: LSL 9.5 and USL 10.5 give 1.0, while
  // an infinite difference gives 0.
  return lsl && usl && std::isfinite(*usl - *lsl) ? *usl - *lsl : 0;
}

std::unique_ptr<msa::MsaStudyResults> TMSAInspection::ComputeResults(const TDatasetMSA& ds) {
  (void)ds;
  // With no computation in the base, ComputeStudy returns nullptr for any kind that does not
  // override this.
  return nullptr;
}

bool TMSAInspection::TakeOverTolerance(const msa::TDetailParameter* parameter,
                                       const std::function<bool(const std::string&)>& ask) {
  (void)ask;
  // `ask` is not used. Only a study on the TV approach takes the width, and the result is false on
  // every path.
  if (UsesTvApproach()) TakeToleranceWidth(ToleranceWidth(parameter));
  return false;
}

}  // namespace mv
