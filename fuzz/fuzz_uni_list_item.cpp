// Arbitrary bytes as the text of a reference-book item, for a group and each element kind. What
// reads must write, and what was written must read again and from then on write the same text.
// (The first text may differ: a line break inside a field is written as a blank, numbers in
// the shortest exact form.)

#include <cstdint>
#include <cstdlib>
#include <string>

#include "msa/uni_list.h"

namespace {

void Exercise(const std::string& bytes, std::int16_t kind, const mv::msa::TUniListClass& cls) {
  auto item = mv::msa::CreateStoredItem(kind, cls);
  if (!item->SetFromText(bytes)) return;
  const std::string first = item->ToText();
  auto again = mv::msa::CreateStoredItem(kind, cls);
  if (!again->SetFromText(first)) std::abort();
  const std::string second = again->ToText();
  auto third = mv::msa::CreateStoredItem(kind, cls);
  if (!third->SetFromText(second)) std::abort();
  if (third->ToText() != second) std::abort();
  for (int field = 0; field <= 13; ++field) (void)third->GetField(field, 1);
  (void)third->DetailsText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Exercise(bytes, mv::msa::kUniGroup, mv::msa::PersonClass());
  Exercise(bytes, mv::msa::kUniPerson, mv::msa::PersonClass());
  Exercise(bytes, mv::msa::kUniGage, mv::msa::GageClass());
  Exercise(bytes, mv::msa::kUniDetail, mv::msa::DetailClass());
  return 0;
}
