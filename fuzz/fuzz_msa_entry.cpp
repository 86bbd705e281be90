// Arbitrary bytes as what a user hands the data pages of the bias, linearity, calibre and
// hypothesis-test studies: clipboard text imported into a measurement series, and texts typed
// into the measurement, calibre and part dialogs. The first bytes choose how many values the
// series holds already and the calibre side; the rest is the text. Contracts: at most 20 values
// per series, every row cell free of line ends, a calibre side sorted with at most 20 parts
// whose accepts never exceed their trials.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/msa_entry_logic.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  using namespace mv;
  using namespace mv::msa;
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

  // The clipboard import into a series that holds 0..20 values already.
  MsaPart part;
  part.values.assign(data[0] % 21, 1.0);
  const auto rows = ClipboardRows(text);
  for (const auto& row : rows) {
    for (const auto& cell : row) Check(cell.find_first_of("\r\n\t") == std::string::npos);
  }
  const ClipboardImportResult r = ImportFromClipboard(part, rows, [&](const std::string&) { return (data[1] & 1) != 0; });
  Check(part.values.size() <= static_cast<std::size_t>(MsaPart::kMaxValues));
  Check(r.appended || part.values.size() == data[0] % 21u);

  // The same text typed as a value, a new one and a change.
  (void)StoreMeasurement(part, 0, text, nullptr);
  (void)StoreMeasurement(part, data[1] % 22, text, nullptr);
  Check(part.values.size() <= static_cast<std::size_t>(MsaPart::kMaxValues));

  // The calibre dialog: the text cut into the three fields at tabs, stored again and again.
  CalibreSide side;
  side.side = static_cast<std::uint8_t>(1 + (data[2] & 1));
  std::string_view rest = text;
  for (int round = 0; round < 30 && !rest.empty(); ++round) {
    std::string_view fields[3];
    for (auto& f : fields) {
      const std::size_t tab = rest.find('\t');
      f = rest.substr(0, tab);
      rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    }
    int stored = 0;
    const int position = round % 3 == 2 && !side.parts.empty() ? 1 + round % static_cast<int>(side.parts.size()) : 0;
    if (ConfirmCalibreMeasure(side, position, fields[0], fields[1], fields[2], stored).empty()) {
      Check(stored >= 1 && stored <= static_cast<int>(side.parts.size()));
    }
  }
  Check(side.parts.size() <= static_cast<std::size_t>(CalibreSide::kMaxParts));
  for (std::size_t i = 0; i < side.parts.size(); ++i) {
    Check(side.parts[i].accepts <= side.parts[i].trials);
    if (i > 0) Check(!(side.parts[i].reference < side.parts[i - 1].reference));
  }

  // The hypothesis-test settings and a part typed with the text as its reference.
  TMSAInspection_Range study;
  const std::size_t cut = std::min<std::size_t>(text.size(), data[2] % 8u);
  if (ApplyRangeSettings(study, text.substr(0, cut), text.substr(cut, 2), data[1] & 1).empty()) {
    Check(study.operatorCount >= 2 && study.operatorCount <= 8 && study.trials >= 1 && study.trials <= 8);
    RangePartSession session(study, 0);
    session.SetAll(data[0] & 1);
    session.Toggle(1 + data[0] % 9, 1 + data[1] % 9);
    int stored = 0;
    if (session.Confirm(study, nullptr, text, data[2] & 1, stored).empty()) Check(stored == 1 && study.parts.size() == 1);
    Check(study.parts.size() <= 1);
  }
  return 0;
}
