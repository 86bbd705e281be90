// Arbitrary bytes as an old sample file: read, made into a new dataset, and transferred into a
// small dataset (a new parameter and block, then over the values of an existing one). The
// reader must keep its contract (at most 999 samples of at most 200 finite values, the counts
// it reports, a failure with exactly one error last); the transfer must write exactly the file's
// cells, and a refusal must leave the dataset's bytes as they were.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/services.h"
#include "spc/smp_file.h"
#include "spc/smp_import.h"
#include "spc/spc_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Windows answer "Нет" and are not shown anywhere; the clock is fixed.
class Quiet final : public mv::platform::IMessageWindows {
 public:
  bool Show(mv::platform::TMsgWinParams& request) override {
    request.result = mv::platform::MsgResult::Cancelled;
    return false;
  }
};

class NoLog final : public mv::platform::ILog {
 public:
  void LogLine(std::string_view, int) override {}
  void LogError(std::string_view, int) override {}
};

class FixedClock final : public mv::platform::IClock {
 public:
  mv::TDateTime Now() override { return now += 1e-9; }
  mv::TDateTime now = 45352.5;
};

std::unique_ptr<mv::TDatasetSPC> SmallDataset() {
  auto ds = std::make_unique<mv::TDatasetSPC>();
  mv::TSPCParameter p;
  p.name = "A";
  p.SetTolerance(0, 10, std::nullopt);
  ds->SetParameter(0, 0, p);
  const int b = ds->AddBlock(0, "B1", mv::SamplingMode::Samples, 0, 0, mv::DataKind::Var, "", "");
  ds->NumberBlock(b);
  for (int k = 1; k <= 3; ++k) {
    Check(ds->Block(b)->AddSample("", "", true, 45000));
    Check(ds->Block(b)->Sample(k)->AddPoints(2));
    ds->Block(b)->Sample(k)->Point(1)->SetValue(1, k);
  }
  return ds;
}

void CheckCells(const mv::TDatasetSPC& ds, const mv::SmpFile& file, int block, int parameter) {
  for (std::size_t k = 0; k < file.samples.size(); ++k) {
    const auto& values = file.samples[k].values;
    for (std::size_t j = 0; j < values.size(); ++j) {
      const auto v = ds.GetValue(block, static_cast<int>(k) + 1, static_cast<int>(j) + 1, parameter);
      Check(v.has_value() && *v == values[j]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  static FixedClock clock;
  static NoLog log;
  mv::platform::Install<mv::platform::IMessageWindows>(&quiet);
  mv::platform::Install<mv::platform::IClock>(&clock);
  mv::platform::Install<mv::platform::ILog>(&log);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const mv::SmpReadResult read = mv::ReadSmpBytes(bytes);
  if (!read.Ok()) {
    Check(!read.notices.empty() && read.notices.back().error);
    return 0;
  }
  const mv::SmpFile& file = *read.file;
  Check(file.samples.size() <= mv::kSmpMaxSamples);
  int minPoints = file.samples.empty() ? 0 : 1000;
  int maxPoints = 0;
  for (const mv::SmpSample& s : file.samples) {
    Check(s.values.size() <= mv::kMaxPoints);
    for (const double v : s.values) Check(std::isfinite(v));
    minPoints = std::min(minPoints, static_cast<int>(s.values.size()));
    maxPoints = std::max(maxPoints, static_cast<int>(s.values.size()));
  }
  Check(file.minPoints == minPoints && file.maxPoints == maxPoints);
  Check(file.settings.decimals <= mv::kMaxDecimals);

  // A new dataset of the file.
  const auto built = mv::BuildSmpDataset(file, "fuzz.smp");
  Check(built != nullptr && built->ParameterCount() == 1 && built->BlockCount() == 1);
  Check(built->Block(1)->SampleCount() == static_cast<int>(file.samples.size()));
  CheckCells(*built, file, 1, 1);

  // Into a small dataset: a new parameter and block, then over the existing values.
  auto ds = SmallDataset();
  mv::SmpImportChoice fresh;
  fresh.newParameterName = "D";
  fresh.newBlockName = "N";
  mv::SmpTransferResult result;
  std::string error;
  Check(mv::TransferSmpFile(*ds, file, fresh, result, error));
  Check(result.parameter == 2 && result.block == 2 && result.samples == static_cast<int>(file.samples.size()));
  CheckCells(*ds, file, 2, 2);
  mv::SmpImportChoice over;
  over.parameter = 1;
  over.block = 1;
  over.commonData = (size & 1) != 0;
  const std::string before = mv::EncodeSpcFile(*ds, "f.mvl", 45000, 45000);
  if (mv::TransferSmpFile(*ds, file, over, result, error)) {
    CheckCells(*ds, file, 1, 1);
    // The values the file does not reach stay: sample 1..3 of the block kept their value 1..3.
    for (int k = static_cast<int>(file.samples.size()) + 1; k <= 3; ++k) Check(ds->GetValue(1, k, 1, 1) == k);
  } else {
    Check(mv::EncodeSpcFile(*ds, "f.mvl", 45000, 45000) == before);
  }
  // The window's checks on whatever the file proposes.
  const mv::SmpImportLogic logic(*ds, file, "fuzz.smp");
  (void)logic.Check(logic.Initial());
  (void)logic.ParameterText();
  (void)logic.SamplesText();
  return 0;
}
