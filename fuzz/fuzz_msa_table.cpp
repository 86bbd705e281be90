// Arbitrary bytes as the table of measurements of a new study: read as a CSV table and built into
// a study of every kind (with the limits, the reference and the operator names a command line
// may give). A table gives either an error or a study within its capacities; every study is
// computed as the study editor computes it, stored in a dataset, written and read back with the
// same kind and data summary.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/study_table_csv.h"
#include "msa/dataset_msa.h"
#include "msa/msa_compute.h"
#include "msa/msa_file.h"
#include "msa/study_builders.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/services.h"
#include "quiet_platform.h"

namespace {

using mv::fuzz::QuietLog;
using mv::fuzz::QuietWindows;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckCapacities(const mv::TMSAInspection& s) {
  if (const auto* g = dynamic_cast<const mv::TMSAInspection_GRR*>(&s)) {
    Check(g->data.operators.size() <= mv::TOperators::kMaxOperators);
    Check(g->data.parts >= 2 && g->data.parts <= mv::TOperators::kMaxParts);
    Check(g->data.trials >= 1 && g->data.trials <= mv::TOperators::kMaxTrials);
  } else if (const auto* b = dynamic_cast<const mv::TMSAInspection_Bias*>(&s)) {
    Check(b->part.values.size() <= mv::MsaPart::kMaxValues);
  } else if (const auto* l = dynamic_cast<const mv::TMSAInspection_Linearity*>(&s)) {
    Check(l->parts.size() <= mv::TMSAInspection_Linearity::kMaxParts);
    for (const auto& p : l->parts) Check(p.values.size() <= mv::MsaPart::kMaxValues);
  } else if (const auto* c = dynamic_cast<const mv::TMSAInspection_Calibr*>(&s)) {
    for (const auto& side : c->sides) {
      Check(side.parts.size() <= mv::CalibreSide::kMaxParts);
      for (const auto& p : side.parts) Check(p.trials >= 1 && p.accepts <= p.trials);
    }
  } else if (const auto* r = dynamic_cast<const mv::TMSAInspection_Range*>(&s)) {
    Check(r->operatorCount >= 2 && r->operatorCount <= mv::TMSAInspection_Range::kMaxOperators);
    Check(r->trials >= 1 && r->trials <= mv::TMSAInspection_Range::kMaxTrials);
    Check(r->parts.size() <= mv::TMSAInspection_Range::kMaxParts);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QuietLog log;
  static QuietWindows windows;
  mv::platform::Install<mv::platform::ILog>(&log);
  mv::platform::Install<mv::platform::IMessageWindows>(&windows);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The rows as the batch command takes them: the first is the headings.
  mv::StudyTable table;
  std::string error;
  if (!mv::StudyTableFromCsv(bytes, table, error)) return 0;

  mv::StudyBuildOptions options;
  options.method = size % 2 == 0 ? mv::GrrMethodKind::AverageRange : mv::GrrMethodKind::Ranges;
  options.references = {1.0, std::nullopt, 2.5};
  options.reference = 10.0;
  options.lsl = -0.05;
  options.usl = 0.05;
  options.operatorNames = {"A", "B"};
  if (size % 3 == 0) options.operatorNames.clear();

  for (const int kind : {1, 2, 4, 5, 6}) {
    mv::StudyBuildResult built = mv::BuildStudyFromTable(kind, table, options);
    Check((built.study == nullptr) != built.error.empty());
    if (!built.study) continue;
    CheckCapacities(*built.study);
    mv::TDatasetMSA ds;
    mv::TMSAInspection& s = *built.study;
    s.dataset = &ds;
    s.tvApproach.mode = static_cast<std::uint8_t>(size % 4);
    s.tvApproach.tolerance = 0.1;
    s.tvApproach.surrogateSigma = 0.01;
    (void)mv::msa::ComputeStudy(s, ds);
    const std::string summary = s.DataSummary(true);
    Check(ds.AddStudy(std::move(built.study)));
    const std::string saved = mv::EncodeMsaFile(ds, 0, 0);
    const mv::MsaReadResult again = mv::ReadMsaBytes(saved, "fuzz.msa");
    Check(again.dataset != nullptr);
    Check(again.dataset->StudyCount() == 1);
    Check(again.dataset->Study(1).kind == static_cast<mv::MsaKind>(kind));
    Check(again.dataset->Study(1).DataSummary(true) == summary);
  }
  mv::platform::Install<mv::platform::IMessageWindows>(nullptr);
  mv::platform::Install<mv::platform::ILog>(nullptr);
  return 0;
}
