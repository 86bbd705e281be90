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
class TAttestKindList;
struct TAttestCondition;
}  // namespace mv

namespace mv::cli {

// attest FILE.mvl --block N [--samples FROM-TO] (--kind ID|NAME | --condition COND ...) [--lang ru|en]
// Exit code 0 approved, 1 not approved, 2 bad input.
int RunAttest(std::span<const std::string> args, std::ostream& out, std::ostream& err);
extern const std::string_view kAttestDetails;
inline constexpr int kExitNotApproved = 1;

// COND: PARAM:Cp>=N, Cpk>=N, Pp>=N, Ppk>=N, Q<=N or PARAM:stable=X-R|X-S|X-R-S|x-MR, PARAM a
// position or a name (split at the last ':'). The norm is checked as the condition editor checks
// it. False with a one-line `error`.
bool ParseConditionArg(const TDatasetSPC& ds, const std::string& text, TAttestCondition& c, std::string& error);
// The 1-based position of the readable attestation kind with this identifier or name; 0: none.
int FindKindArg(const TAttestKindList& list, std::string_view text);

// "reportKinds": [...] and "attestationKinds": [...] of the dataset, in file order.
void WriteDatasetKinds(JsonWriter& w, const TDatasetSPC& dataset);

}  // namespace mv::cli
