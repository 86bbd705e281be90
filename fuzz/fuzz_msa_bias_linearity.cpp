// Arbitrary bytes as the kind data of a bias or a linearity study (as an msa file stores them),
// computed and reported as the study editor and msa-study do. The first bytes choose the kind,
// the standard, the TV approach and a tolerance; the rest is the kind data, and also a
// clipboard text whose lines and tabs make the table of a clipboard import. Values from the
// file may be anything a double holds (NaN, infinities, huge): the computation and the report
// must hold their contracts (codes within the code table, at most 20 values per part, no
// figure judged "acceptable" without a usable TV under the manual).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_writer.h"
#include "msa/bias_study.h"
#include "msa/dataset_msa.h"
#include "msa/linearity_study.h"
#include "msa/measure_series.h"
#include "msa/msa_compute.h"
#include "msa/msa_report.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

double DoubleAt(const std::uint8_t* p) {
  double d = 0;
  std::memcpy(&d, p, sizeof d);
  return d;
}

// Rows split at LF, cells at TAB.
std::vector<std::vector<std::string>> Table(std::string_view text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  for (const char c : text) {
    if (c == '\n' || c == '\t') {
      rows.back().push_back(cell);
      cell.clear();
      if (c == '\n') rows.emplace_back();
    } else {
      cell += c;
    }
  }
  if (!cell.empty()) rows.back().push_back(cell);
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 20) return 0;
  const bool linearity = (data[0] & 1) != 0;
  mv::TDatasetMSA ds;
  std::unique_ptr<mv::TMSAInspection> study;
  if (linearity) study = std::make_unique<mv::TMSAInspection_Linearity>();
  else study = std::make_unique<mv::TMSAInspection_Bias>();
  study->standard = (data[0] & 2) != 0 ? mv::MsaStandard::Gost : mv::MsaStandard::Manual;
  study->tvApproach.mode = static_cast<std::uint8_t>(data[1] % 5);
  study->tvApproach.surrogateSigma = DoubleAt(data + 2);
  study->tvApproach.targetIndex = 1.33;
  if ((data[0] & 4) != 0) {
    study->detail = ds.FindOrAddElement(3, "d");
    const double width = DoubleAt(data + 10);
    study->parameterId = static_cast<std::uint32_t>(
        ds.FindOrAddParameter(study->detail, "p", "u", data[18] % 6, 0.0, width, std::nullopt));
  }
  const std::string_view blob(reinterpret_cast<const char*>(data) + 19, size - 19);
  if (!study->LoadFromBlob(blob, 4)) {
    // Clipboard tables from the same bytes, into an empty part.
    mv::MsaPart part;
    const auto r = mv::msa::ImportFromClipboard(part, Table(blob), [](const std::string&) { return true; });
    Check(part.values.size() <= 20);
    Check(r.appended == !part.values.empty());
    if (r.appended) Check(r.error.empty() && !r.question.empty());
    return 0;
  }
  mv::TMSAInspection& s = *study;
  Check(ds.AddStudy(std::move(study)));
  const auto results = mv::msa::ComputeStudy(s, ds);
  Check(results != nullptr);
  Check(results->code <= 7);
  Check(s.ResultCode() == results->code);
  if (s.standard == mv::MsaStandard::Manual && results->code == 3) Check(mv::msa::UsableTV(s.tvApproach.usedTV));
  if (linearity) {
    const auto& l = static_cast<const mv::TMSAInspection_Linearity&>(s);
    Check(l.parts.size() <= 10);
    for (const mv::MsaPart& p : l.parts) Check(p.values.size() <= 20);
  }
  std::ostringstream json;
  {
    mv::JsonWriter w(json);
    w.BeginObject();
    results->WriteJson(w);
    w.EndObject();
    w.Done();
  }
  for (const int language : {1, 2}) {
    const mv::THTMLList html = mv::msa::BuildMsaReport(*results, mv::msa::MsaReportContextOf(ds, s, language), s);
    Check(html.Count() > 0);
  }
  return 0;
}
