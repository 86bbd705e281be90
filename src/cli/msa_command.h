#pragma once
// The MSA batch commands: msa-info (a file as JSON), msa-create (a dataset, or one study added
// from a table of measurements) and msa-convert (any version to the current one).

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "cli/cli_support.h"
#include "core/text.h"
#include "msa/dataset_msa.h"
#include "msa/msa_chart_kind.h"

namespace mv::cli {

int RunMsaInfo(Args args, std::ostream& out, std::ostream& err);
int RunMsaCreate(Args args, std::ostream& out, std::ostream& err);
int RunMsaConvert(Args args, std::ostream& out, std::ostream& err);
int RunMsaStudy(Args args, std::ostream& out, std::ostream& err);
// msa-chart FILE.msa --study N --chart KIND [--lang ru|en]: the chart model as JSON.
int RunMsaChart(Args args, std::ostream& out, std::ostream& err);

// The MSA file, or nothing after "<command>: <the reader's message>" on the error stream.
std::unique_ptr<TDatasetMSA> ReadMsa(std::string_view command, const std::string& file, std::ostream& err);

// The study and chart a chart command names (msa-chart, and picture with an MSA file).
struct MsaChartRequest {
  int study = 0;
  msa::MsaChartKind chart = msa::MsaChartKind::Average;
  bool chartGiven = false;
  Lang lang = Lang::Ru;
};
// Takes --study, --chart and --lang; false with `error` for a bad value, false with `error`
// empty for another option.
bool ParseMsaChartOption(const std::string& option, const std::string& value, MsaChartRequest& request,
                         std::string& error);
// The area the batch commands build chart models for.
inline constexpr int kMsaChartBatchWidth = 1600;
inline constexpr int kMsaChartBatchHeight = 1000;

extern const std::string_view kMsaCreateDetails;

}  // namespace mv::cli
