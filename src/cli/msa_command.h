#pragma once
// The MSA batch commands: msa-info (a file as JSON), msa-create (a dataset, or one study added
// from a table of measurements) and msa-convert (any version to the current one).

#include <iosfwd>
#include <string_view>

#include "cli/cli_support.h"

namespace mv::cli {

int RunMsaInfo(Args args, std::ostream& out, std::ostream& err);
int RunMsaCreate(Args args, std::ostream& out, std::ostream& err);
int RunMsaConvert(Args args, std::ostream& out, std::ostream& err);
int RunMsaStudy(Args args, std::ostream& out, std::ostream& err);

extern const std::string_view kMsaCreateDetails;

}  // namespace mv::cli
