// Arbitrary bytes given to one XML part's parser, the first byte choosing the part: the .xlsx
// workbook, relationships, shared strings, styles or a sheet, or the .ods content. No input may
// crash a parser, expand an entity or break the cell caps. The plain parser, given the bytes
// whole and in two pieces, must report what the general parser reports whenever it takes them
// (elements by their local names, attributes with their namespaces).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/ods_reader.h"
#include "import/xlsx_reader.h"
#include "import/zip_parts.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class Recorded final : public mv::XmlPart {
 public:
  std::string events;

 protected:
  void Start(std::string_view name, const char** a) override {
    events += "<" + std::string(Local(name));
    for (; a[0] != nullptr; a += 2) events += " " + std::string(a[0]) + "=" + a[1];
    events += ">";
  }
  void End(std::string_view name) override { events += "</" + std::string(Local(name)) + ">"; }
  void Text(std::string_view text) override { events += text; }
};

void CheckPlainParser(std::string_view xml, std::size_t split) {
  Recorded whole;
  if (whole.ParsePlain(xml) != mv::XmlPart::PlainResult::Ok) return;
  Recorded general;
  Check(general.Parse(xml));
  Check(general.events == whole.events);
  Recorded pieces;
  std::size_t read = 0;
  const std::string_view head = xml.substr(0, split);
  if (pieces.ParsePlain(head, false, read) != mv::XmlPart::PlainResult::More) return;
  Check(read <= head.size());
  Check(pieces.ParsePlain(xml.substr(read), true, read) == mv::XmlPart::PlainResult::Ok);
  Check(pieces.events == whole.events);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int part = data[0] % 6;
  CheckPlainParser(xml, data[0] * xml.size() / 256);
  if (part == 5) {
    mv::OdsReader ods;
    const bool ok = ods.ReadContent(xml);
    Check(ok == ods.Error().empty());
    if (!ok) Check(ods.SheetCount() == 0);
    for (int s = 0; s < ods.SheetCount(); ++s) {
      Check(ods.Sheet(s).LastRow() <= mv::WorkbookLimits::kMaxRow);
      Check(ods.Sheet(s).LastColumn() <= mv::WorkbookLimits::kMaxColumn);
    }
    return 0;
  }
  std::string error;
  const bool ok = mv::ParseXlsxPart(static_cast<mv::XlsxPart>(part), xml, error);
  Check(ok == error.empty());
  // A part declaring a document type is always refused.
  if (xml.find("<!DOCTYPE") != std::string_view::npos) Check(!ok);
  return 0;
}
