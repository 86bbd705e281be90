#include "msa/msa_compute.h"

#include "msa/attribute_study.h"
#include "msa/bias_study.h"
#include "msa/calibre_study.h"
#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/linearity_study.h"
#include "msa/msa_inspection.h"
#include "msa/msa_tables.h"
#include "msa/uni_list.h"

namespace mv::msa {

const TDetailParameter* StudyParameter(const TDatasetMSA& dataset, const TMSAInspection& study) {
  const TUniList& details = dataset.List(3);
  const auto* detail = dynamic_cast<const TULE_MvlDetail*>(details.At(details.IndexOfId(study.detail.id)));
  if (!detail) return nullptr;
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
  r.page.rows = {MsaResultRow{"Результат", 3, std::string(ResultShortText(1)), r.refusal}};
}

std::unique_ptr<MsaStudyResults> ComputeStudy(TMSAInspection& study, const TDatasetMSA& dataset) {
  std::unique_ptr<MsaStudyResults> results;
  // Each kind's computation is added here as it comes.
  switch (study.kind) {
    case MsaKind::Grr: results = ComputeGrr(static_cast<TMSAInspection_GRR&>(study), dataset); break;
    case MsaKind::Calibre: results = ComputeCalibreStudy(static_cast<TMSAInspection_Calibr&>(study), dataset); break;
    case MsaKind::Range: results = ComputeAttributeStudy(static_cast<TMSAInspection_Range&>(study), dataset); break;
    case MsaKind::Bias: results = ComputeBias(static_cast<TMSAInspection_Bias&>(study), dataset); break;
    case MsaKind::Linearity: results = ComputeLinearity(static_cast<TMSAInspection_Linearity&>(study), dataset); break;
    default:
      break;
  }
  if (results) study.RefreshCache();
  return results;
}

}  // namespace mv::msa
