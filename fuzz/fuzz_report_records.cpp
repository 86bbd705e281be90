// Arbitrary bytes as the report kinds, attestation kinds and report setups a dataset file
// carries. The first byte chooses the record and whether the rest is taken as it is or behind a
// valid signature, padded or cut to the record's size. A record read and written unedited must come back byte
// for byte; after edits, what is written must read back to the edited record; the texts of
// every record must be formed without failing.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reports/attest_kinds.h"
#include "reports/report_kinds.h"
#include "reports/report_setup.h"
#include "spc/dataset_spc.h"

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

bool SameSetup(const mv::TReportSetup& a, const mv::TReportSetup& b) {
  return a.reportKindId == b.reportKindId && a.reportKindPosition == b.reportKindPosition &&
         a.blockPosition == b.blockPosition && a.blockIdLow == b.blockIdLow && a.firstSample == b.firstSample &&
         a.lastSample == b.lastSample && a.allSamples == b.allSamples && a.header == b.header &&
         a.creator == b.creator && a.attestKindId == b.attestKindId && a.attestKindPosition == b.attestKindPosition &&
         a.attest == b.attest && a.language == b.language;
}

// A setup from any bytes: a whole record, the language 1 or 2, a range within any block's count;
// written and read again it is the same; an edited one reads back as edited; the pair kept in
// the dataset settings record leaves the other half alone.
void CheckReportSetup(std::string_view bytes) {
  const mv::TReportSetup s = mv::TReportSetup::Decode(bytes);
  const std::string written = s.Encode();
  if (written.size() != mv::TReportSetup::kSize) std::abort();
  if (s.language != mv::TReportSetup::kRussian && s.language != mv::TReportSetup::kEnglish) std::abort();
  if (!SameSetup(mv::TReportSetup::Decode(written), s)) std::abort();
  if (bytes.size() == mv::TReportSetup::kSize && written.substr(182) != bytes.substr(182)) std::abort();
  for (const int count : {0, 1, 7, 1000}) {
    const mv::SetupRange r = mv::SetupSampleRange(s, count);
    if (count == 0 ? (r.first != 0 || r.last != 0) : (r.first < 1 || r.first > r.last || r.last > count)) std::abort();
  }
  mv::TReportSetup edited = s;
  edited.header = "Заголовок отчета";
  edited.creator = std::string(bytes.substr(0, std::min<std::size_t>(bytes.size(), 90)));
  edited.SetLanguage(mv::Lang::En);
  edited.firstSample = 3;
  mv::DatasetSettingAreas areas;
  mv::WriteReportSetup(areas, mv::DataKind::Attr, edited);
  const mv::TReportSetup back = mv::ReadReportSetup(areas, mv::DataKind::Attr);
  if (back.header != edited.header || back.Language() != mv::Lang::En || back.firstSample != 3) std::abort();
  if (mv::ReadReportSetup(areas, mv::DataKind::Var).Encode() != std::string(mv::TReportSetup::kSize, '\0').replace(181, 1, 1, '\1')) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] & 7) {
    case 0: CheckReportKind(std::string(rest)); break;
    case 1: CheckReportKind(Framed(rest, "REPK", mv::TReportKind::kSize)); break;
    case 2: CheckAttestKind(std::string(rest)); break;
    case 3: CheckAttestKind(Framed(rest, "ATTK", mv::TAttestKind::kSize)); break;
    default: CheckReportSetup(rest); break;
  }
  return 0;
}
