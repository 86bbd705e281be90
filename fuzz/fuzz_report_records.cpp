// Arbitrary bytes as the report kinds and attestation kinds a dataset file carries. The first
// byte chooses the record and whether the rest is taken as it is or behind a valid signature,
// padded or cut to the record's size. A record read and written unedited must come back byte
// for byte; after edits, what is written must read back to the edited record; the texts of
// every record must be formed without failing.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reports/attest_kinds.h"
#include "reports/report_kinds.h"

namespace {

std::string Framed(std::string_view rest, std::string_view signature, std::size_t size) {
  std::string b(size, '\0');
  b.replace(0, 4, signature);
  b[4] = 1;
  b.replace(5, std::min(rest.size(), size - 5), rest.substr(0, size - 5));
  return b;
}

void CheckReportKind(const std::string& bytes) {
  const mv::TReportKind k = mv::DecodeReportKind(bytes);
  const std::string written = mv::EncodeReportKind(k);
  if (written != bytes) std::abort();
  if (!k.readable) return;
  if (k.pictures.size() > mv::TReportKind::kMaxPictures || k.params.ids.size() > mv::TParamSelection::kMaxCount ||
      k.columns.columns.size() > mv::TColumnSet::kMaxCount) {
    std::abort();
  }
  (void)mv::ReportKindSummary(k);

  mv::TReportKind edited = k;
  edited.name = "Шаблон";
  edited.graph.width = 640;
  if (!edited.pictures.empty()) edited.pictures.erase(edited.pictures.begin());
  edited.AddPicture(mv::TReportImage::New(11, {}, {}));
  edited.columns.Add(13);
  edited.params.Add(7);
  const std::string again = mv::EncodeReportKind(edited);
  if (again.size() != mv::TReportKind::kSize) std::abort();
  const mv::TReportKind read = mv::DecodeReportKind(again);
  if (!read.SameFields(edited) || mv::EncodeReportKind(read) != again) std::abort();
}

void CheckAttestKind(const std::string& bytes) {
  const mv::TAttestKind k = mv::DecodeAttestKind(bytes);
  if (mv::EncodeAttestKind(k) != bytes) std::abort();
  if (!k.readable) return;
  if (k.conditions.size() > mv::TAttestKind::kMaxConditions) std::abort();
  (void)mv::AttestKindSummary(k, true);
  for (const mv::TAttestCondition& c : k.conditions) {
    if (mv::ConditionText(c, mv::Lang::En).empty() == c.Valid()) std::abort();
  }

  mv::TAttestKind edited = k;
  edited.note = "Примечание";
  if (!edited.conditions.empty()) edited.conditions.pop_back();
  mv::TAttestCondition c;
  c.norm = 1.33;
  edited.AddCondition(c);
  const std::string again = mv::EncodeAttestKind(edited);
  const mv::TAttestKind read = mv::DecodeAttestKind(again);
  if (!read.SameFields(edited) || mv::EncodeAttestKind(read) != again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] & 3) {
    case 0: CheckReportKind(std::string(rest)); break;
    case 1: CheckReportKind(Framed(rest, "REPK", mv::TReportKind::kSize)); break;
    case 2: CheckAttestKind(std::string(rest)); break;
    default: CheckAttestKind(Framed(rest, "ATTK", mv::TAttestKind::kSize)); break;
  }
  return 0;
}
