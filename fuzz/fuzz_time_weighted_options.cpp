// Arbitrary bytes as the EWMA and CUSUM options' area of the configuration file. Whatever the
// bytes, the options read must be within their ranges, written back to a record of the area's
// size and read again unchanged; the charts then run over values taken from the same bytes
// (any doubles, NaN and infinities included) with one result per value.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ewma_cusum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const mv::TimeWeightedOptions read = mv::DecodeTimeWeightedOptions(bytes);
  if (!mv::EwmaSettingsValid(read.ewma) || !mv::CusumSettingsValid(read.cusum)) std::abort();
  if (read.target && !std::isfinite(*read.target)) std::abort();
  if (read.sigma && !(std::isfinite(*read.sigma) && *read.sigma > 0)) std::abort();
  const std::string record = mv::EncodeTimeWeightedOptions(read);
  if (record.size() != mv::TimeWeightedOptions::kRecordSize) std::abort();
  if (!(mv::DecodeTimeWeightedOptions(record) == read)) std::abort();

  // The bytes past the record as values, each analysed or not by the parity of its first byte.
  std::vector<double> values;
  std::vector<std::uint8_t> analysed;
  for (std::size_t at = mv::TimeWeightedOptions::kRecordSize; at + 8 <= size && values.size() < 4096; at += 8) {
    double v = 0;
    std::memcpy(&v, data + at, 8);
    values.push_back(v);
    analysed.push_back(data[at] & 1);
  }
  const double centre = read.target.value_or(0);
  const double sigma = read.sigma.value_or(1);
  const mv::EwmaResult e = mv::ComputeEwma(values, analysed, centre, sigma, read.ewma);
  const mv::CusumResult c = mv::ComputeCusum(values, analysed, centre, sigma, read.cusum);
  if (e.points.size() != values.size() || c.points.size() != values.size()) std::abort();
  if (e.firstSignal > values.size() || c.beyondCount > values.size()) std::abort();
  for (const mv::CusumSignal& s : c.signals) {
    if (s.index < 1 || s.index > values.size() || s.shiftStart > s.index || s.run == 0) std::abort();
  }
  return 0;
}
