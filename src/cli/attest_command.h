#pragma once
// morvalen-cli attest: an attestation kind of a data file, or conditions given on the command
// line, evaluated over a quantitative block as a report evaluates it. Also the report kinds and
// attestation kinds that info describes.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace mv {
class JsonWriter;
class TDatasetSPC;
}  // namespace mv

namespace mv::cli {

// attest FILE.mvl --block N [--samples FROM-TO] (--kind ID|NAME | --condition COND ...) [--lang ru|en]
// Exit code 0 approved, 1 not approved, 2 bad input.
int RunAttest(std::span<const std::string> args, std::ostream& out, std::ostream& err);
extern const std::string_view kAttestDetails;
inline constexpr int kExitNotApproved = 1;

// "reportKinds": [...] and "attestationKinds": [...] of the dataset, in file order.
void WriteDatasetKinds(JsonWriter& w, const TDatasetSPC& dataset);

}  // namespace mv::cli
