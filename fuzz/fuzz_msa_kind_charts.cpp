// Arbitrary bytes as an MSA data file whose bias, linearity, calibre and hypothesis-test studies
// are then charted and written as JSON, as the chart page and the batch command do: whatever a
// damaged or hostile file holds (NaN and huge values, counts at their limits, inactive
// everything), a chart either says why it cannot be drawn or has finite, non-empty extents for
// its painter.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "msa/attribute_chart.h"
#include "msa/bias_chart.h"
#include "msa/calibre_chart.h"
#include "msa/linearity_chart.h"
#include "msa/msa_file.h"

namespace {

using namespace mv;

void CheckAxis(const msa::KindChartAxis& a) {
  if (!std::isfinite(a.min) || !std::isfinite(a.max) || !(a.max > a.min)) std::abort();
}

template <typename Chart>
void Write(const Chart& chart) {
  std::ostringstream json;
  JsonWriter w(json);
  w.BeginObject();
  msa::WriteChartJson(w, chart);
  w.EndObject();
  w.Done();
}

// The options' switches from one byte of the input, so the runs cover their combinations.
msa::MsaChartOptions OptionsOf(std::uint8_t bits) {
  msa::MsaChartOptions o;
  o.SetFlag(msa::MsaFlag::Conclusion, (bits & 1) != 0);
  o.SetFlag(msa::MsaFlag::BiasToleranceLimits, (bits & 2) != 0);
  o.SetFlag(msa::MsaFlag::BiasMeanInterval, (bits & 4) != 0);
  o.SetFlag(msa::MsaFlag::BiasDensityCurve, (bits & 8) != 0);
  o.SetFlag(msa::MsaFlag::RangeBrokenBars, (bits & 16) != 0);
  o.SetFlag(msa::MsaFlag::RangeMissedAndFalse, (bits & 32) != 0);
  o.SetFlag(msa::MsaFlag::RangeKappa, (bits & 64) != 0);
  o.SetFlag(msa::MsaFlag::RangeEffectiveness, (bits & 128) != 0);
  return o;
}

void Exercise(const std::string& bytes, std::uint8_t bits) {
  MsaReadResult result = ReadMsaBytes(bytes, "fuzz.msa");
  if (!result.Ok()) return;
  const TDatasetMSA& ds = *result.dataset;
  const msa::MsaChartOptions options = OptionsOf(bits);
  for (int i = 1; i <= ds.StudyCount(); ++i) {
    const TMSAInspection& study = ds.Study(i);
    if (const auto* s = dynamic_cast<const TMSAInspection_Bias*>(&study)) {
      const msa::BiasChart c = msa::BuildBiasChart(ds, *s, options, Lang::Ru, 1600, 1000);
      if (c.areaText.empty()) {
        CheckAxis(c.x);
        if (!std::isfinite(c.y.max)) std::abort();
      }
      Write(c);
    } else if (const auto* l = dynamic_cast<const TMSAInspection_Linearity*>(&study)) {
      const msa::LinearityChart c = msa::BuildLinearityChart(ds, *l, options, Lang::Ru, 1600, 1000);
      if (c.areaText.empty()) {
        CheckAxis(c.x);
        CheckAxis(c.y);
        if (c.parts.empty() || c.band.size() + 1 != c.parts.size()) std::abort();
      }
      Write(c);
    } else if (const auto* k = dynamic_cast<const TMSAInspection_Calibr*>(&study)) {
      const msa::CalibreChart c = msa::BuildCalibreChart(ds, *k, options, Lang::Ru, 1600, 1000);
      if (c.areaText.empty()) {
        CheckAxis(c.x);
        CheckAxis(c.y);
        if (c.sides.empty()) std::abort();
      }
      Write(c);
    } else if (const auto* r = dynamic_cast<const TMSAInspection_Range*>(&study)) {
      const msa::AttributeChart c = msa::BuildAttributeChart(ds, *r, options, Lang::En, 1600, 1000);
      if (c.areaText.empty()) {
        CheckAxis(c.effectivenessAxis);
        CheckAxis(c.rateAxis);
        if (c.operators.empty()) std::abort();
      }
      Write(c);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.size() >= 6) std::memcpy(bytes.data(), "MSA \x04\x00", 6);
  Exercise(bytes, size > 0 ? data[size - 1] : 0xFF);
  return 0;
}
