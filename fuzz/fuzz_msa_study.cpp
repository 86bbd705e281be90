// Arbitrary bytes as an MSA data file whose studies are then computed, written as JSON and
// reported, as msa-study does: whatever a damaged or hostile file holds (NaN and huge values,
// counts at their limits, empty cells, inactive everything), a study computes to a known result
// code and a complete report.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "msa/msa_compute.h"
#include "msa/msa_file.h"
#include "msa/msa_report.h"

namespace {

void Exercise(const std::string& bytes) {
  mv::MsaReadResult result = mv::ReadMsaBytes(bytes, "fuzz.msa");
  if (!result.Ok()) return;
  mv::TDatasetMSA& ds = *result.dataset;
  for (int i = 1; i <= ds.StudyCount(); ++i) {
    mv::TMSAInspection& study = ds.Study(i);
    const auto results = mv::msa::ComputeStudy(study, ds);
    if (!results) continue;
    if (results->code >= mv::kResultCodeCount || study.ResultCode() != results->code) std::abort();
    std::ostringstream json;
    mv::JsonWriter w(json);
    w.BeginObject();
    results->WriteJson(w);
    w.EndObject();
    w.Done();
    for (int language : {1, 2}) {
      const mv::THTMLList html = mv::msa::BuildMsaReport(*results, mv::msa::MsaReportContextOf(ds, study, language), study);
      if (html.Count() == 0) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() >= 6) std::memcpy(bytes.data(), "MSA \x04\x00", 6);
  Exercise(bytes);
  return 0;
}
