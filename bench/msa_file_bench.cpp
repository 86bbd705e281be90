// The MSA data file at a realistic large size: 1000 GRR studies of 20 operators x 20 parts x 5
// trials (about 35 MB) and a person book of 1000 persons. Save and load, in memory and through
// the disk, against reading the same file's bytes (the physical limit).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_routines.h"
#include "msa/msa_file.h"

namespace {

const mv::TDatasetMSA& LargeDataset() {
  static mv::TDatasetMSA* ds = [] {
    auto* d = new mv::TDatasetMSA;
    for (int i = 0; i < 1000; ++i) {
      const auto person = d->FindOrAddElement(1, "Контролер " + std::to_string(i + 1));
      (void)person;
    }
    for (int s = 0; s < 1000; ++s) {
      if (!d->CreateStudy(1)) break;
      auto& g = static_cast<mv::TMSAInspection_GRR&>(d->Study(d->StudyCount()));
      g.name = "Обследование " + std::to_string(s + 1);
      g.data.trials = 5;
      g.data.parts = 20;
      for (int k = 0; k < 20; ++k) {
        mv::GrrOperator& o = g.data.operators.emplace_back();
        o.person = {k + 2, 0};
        for (std::size_t t = 0; t < 5; ++t)
          for (std::size_t p = 0; p < 20; ++p) o.values[t][p] = 10.0 + 0.001 * static_cast<double>(s + k + t + p);
      }
    }
    return d;
  }();
  return *ds;
}

const std::string& LargeFileBytes() {
  static const std::string bytes = mv::EncodeMsaFile(LargeDataset(), 45352.5, 45352.5);
  return bytes;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
std::size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return static_cast<std::size_t>(std::stoull(line.substr(field.size() + 1))) * 1024;
  }
  return 0;
}

// Starts the peak resident size over from the current one (Linux: clear_refs 5).
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear);
}

std::string TempPath() { return (std::filesystem::temp_directory_path() / "mv-bench-large.msa").string(); }

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_MsaEncodeInMemory(benchmark::State& state) {
  const auto& ds = LargeDataset();
  for (auto _ : state) benchmark::DoNotOptimize(mv::EncodeMsaFile(ds, 45352.5, 45352.5).size());
  Report(state, LargeFileBytes().size());
}
BENCHMARK(BM_MsaEncodeInMemory)->Unit(benchmark::kMillisecond);

void BM_MsaDecodeInMemory(benchmark::State& state) {
  const std::string& bytes = LargeFileBytes();
  std::size_t model = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    mv::MsaReadResult r = mv::ReadMsaBytes(bytes, "large.msa");
    if (!r.Ok()) state.SkipWithError("load failed");
    model = mallinfo2().uordblks - before;
  }
  Report(state, bytes.size());
  state.counters["model_MB"] = static_cast<double>(model) / 1e6;
  // The file's bytes are held while the model is built: the peak over the final model.
  state.counters["peak_to_model"] = static_cast<double>(model + bytes.size()) / static_cast<double>(model);
}
BENCHMARK(BM_MsaDecodeInMemory)->Unit(benchmark::kMillisecond);

void BM_MsaSaveToDisk(benchmark::State& state) {
  const auto& ds = LargeDataset();
  std::string error;
  for (auto _ : state) {
    if (!mv::WriteMsaFile(ds, TempPath(), error)) state.SkipWithError(error.c_str());
  }
  Report(state, LargeFileBytes().size());
}
BENCHMARK(BM_MsaSaveToDisk)->Unit(benchmark::kMillisecond);

void BM_MsaLoadFromDisk(benchmark::State& state) {
  std::string error;
  if (!mv::WriteMsaFile(LargeDataset(), TempPath(), error)) state.SkipWithError(error.c_str());
  std::size_t model = 0, peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    const bool measured = ResetPeak();
    const std::size_t rss = StatusBytes("VmRSS");
    const std::size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    mv::MsaReadResult r = mv::ReadMsaFile(TempPath());
    if (!r.Ok()) state.SkipWithError("load failed");
    state.PauseTiming();
    model = mallinfo2().uordblks - before;
    peak = measured ? StatusBytes("VmHWM") - rss : 0;
    r.dataset.reset();
    state.ResumeTiming();
  }
  Report(state, LargeFileBytes().size());
  // Measured: the growth of the peak resident size while loading, over the model it built.
  state.counters["model_MB"] = static_cast<double>(model) / 1e6;
  state.counters["peak_to_model"] = static_cast<double>(peak) / static_cast<double>(model);
}
BENCHMARK(BM_MsaLoadFromDisk)->Unit(benchmark::kMillisecond);

// The physical limit: the same file's bytes read into memory.
void BM_MsaReadFileBytes(benchmark::State& state) {
  std::string error;
  if (!mv::WriteMsaFile(LargeDataset(), TempPath(), error)) state.SkipWithError(error.c_str());
  std::string bytes;
  int code = 0;
  for (auto _ : state) {
    if (!mv::ReadWholeFile(TempPath(), bytes, code, 1ULL << 32)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  Report(state, LargeFileBytes().size());
}
BENCHMARK(BM_MsaReadFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace
