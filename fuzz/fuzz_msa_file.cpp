// Arbitrary bytes as an MSA data file. The header has no check value, so each input is read
// twice: as it is, and with the magic and the version made valid ("MSA " 04 00), so that
// mutations reach the reference books and the studies. What loads must hold as many studies as
// its header counts, nothing but zeros after its last study, and save and load again to the
// same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "msa/msa_file.h"

namespace {

// The report column widths 89..94 (header bytes 352..363) are reset on every load of a file whose
// writer release is below 114, which this writer's stamp (release 50) is: what a file of a later
// release held there comes back as the defaults, by design.
void MaskResetWidths(std::string& bytes) {
  if (bytes.size() >= 364) std::memset(bytes.data() + 352, 0, 12);
}

void Exercise(const std::string& bytes) {
  mv::MsaReadResult result = mv::ReadMsaBytes(bytes, "fuzz.msa");
  if (!result.Ok()) {
    if (result.message.empty()) std::abort();  // every refusal says why
    return;
  }
  const mv::TDatasetMSA& ds = *result.dataset;
  if (ds.StudyCount() != mv::GetU16(bytes, 174)) std::abort();
  // Everything after the last study is zero padding: no study or book was left unread.
  if (result.dataEnd > bytes.size()) std::abort();
  if (bytes.find_first_not_of('\0', static_cast<std::size_t>(result.dataEnd)) != std::string::npos) std::abort();
  const std::string saved = mv::EncodeMsaFile(ds, 0, 0);
  mv::MsaReadResult again = mv::ReadMsaBytes(saved, "fuzz.msa");
  if (!again.Ok() || again.dataset->StudyCount() != ds.StudyCount()) std::abort();
  again.dataset->saveCounter = ds.saveCounter;
  std::string savedAgain = mv::EncodeMsaFile(*again.dataset, 0, 0);
  std::string first = saved;
  MaskResetWidths(first);
  MaskResetWidths(savedAgain);
  if (savedAgain != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Exercise(bytes);
  if (bytes.size() >= 6) {
    std::memcpy(bytes.data(), "MSA \x04\x00", 6);
    Exercise(bytes);
  }
  return 0;
}
