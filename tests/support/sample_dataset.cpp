/*
 * Builds test datasets through the production model API. SampleDataset makes an in-memory dataset,
 * WriteSampleDataset passes it to the production writer, and FillExchangeFixture fills a dataset
 * the caller owns. The steps follow the model's order: parameters first, then blocks, then
 * samples, then their points, and only then values, since each value is addressed by block,
 * sample, point and parameter.
 */
#include "support/sample_dataset.h"

#include <gtest/gtest.h>

#include "spc/spc_file.h"
#include "support/fake_platform.h"

namespace mv::test {

std::unique_ptr<TDatasetSPC> SampleDataset(std::string_view processName) {
  auto ds = std::make_unique<TDatasetSPC>();
  ds->processName = processName;
  // All parameters share 2 decimals; only kind, name and unit vary.
  const auto makeParameter = [](DataKind kind, const char* name, const char* unit) {
    TSPCParameter props;
    props.kind = kind;
    props.name = name;
    props.unit = unit;
    props.decimals = 2;
    return props;
  };
  TSPCParameter diameter = makeParameter(DataKind::Var, "Диаметр", "мм");
  diameter.SetTolerance(9.9, 10.1, 10.0);
  // Identifier 0 makes each call add the next parameter, which is why the same call appears three
  // times.
  ds->SetParameter(0, 0, diameter);
  ds->SetParameter(0, 0, makeParameter(DataKind::Attr, "Брак", ""));
  TSPCParameter length = makeParameter(DataKind::Var, "Длина", "мм");
  // Only the upper bound is given, so length has no lower limit and no nominal.
  length.SetTolerance(std::nullopt, 50.5, std::nullopt);
  ds->SetParameter(0, 0, length);

  const int shift = ds->AddBlock(0, "Смена 1", SamplingMode::Samples, block_flag::kDates | block_flag::kTimes, 5,
                                 DataKind::Var, "", "");
  TSPCBlock& block = *ds->Block(shift);
  // Whole numbers are days and fractions are hours over 24, so 8.0 / 24 is 08:00 and 16.5 / 24 is
  // 16:30.
  const TDateTime kDates[] = {45352 + 8.0 / 24, 45353 + 8.0 / 24, 45354 + 16.5 / 24};  // 01.03.2024 ...
  for (int s = 1; s <= 3; ++s) {
    block.AddSample("", "", true);
    // Samples are numbered from 1 and the block starts empty, so Sample(s) is the one just added.
    TSPCSample& sample = *block.Sample(s);
    sample.dateTime = kDates[s - 1];
    sample.AddPoints(5);
    for (int p = 1; p <= 5; ++p) {
      // Parameter 1 gets 9.97, 9.99 … 10.05 across points 1..5; parameter 3 gets 50.1, 50.2, 50.3
      // per sample. Parameter 2 stays empty.
      ds->SetValue(shift, s, p, 1, 9.95 + 0.02 * p);
      ds->SetValue(shift, s, p, 3, 50.0 + 0.1 * s);
    }
  }
  ds->AddBlock(0, "Смена 2", SamplingMode::Samples, block_flag::kDates, 0, DataKind::Attr, "", "");
  // Statistics are computed only after every value is set, so they cover all of them.
  ds->ComputeAllStats();
  return ds;
}

bool WriteSampleDataset(const std::string& path, std::string_view processName) {
  std::string error;
  const bool written = WriteSpcFile(*SampleDataset(processName), path, error);
  // ADD_FAILURE is non-fatal, so the test goes on; the false return lets the caller stop on its
  // own.
  if (!written) ADD_FAILURE() << "writing " << path << ": " << error;
  return written;
}

void FillExchangeFixture(TDatasetSPC& ds) {
  ds.fileName = "/data/Линия.mvl";
  ds.processName = "Линия 1";
  TSPCParameter diameter;
  diameter.name = "Диаметр \"D\"";
  diameter.decimals = 2;
  diameter.unit = "мм";
  diameter.SetTolerance(9.9, 10.1, std::nullopt);
  // A failed ASSERT returns from this void function only, so callers need to check for a fatal
  // failure before using the dataset.
  ASSERT_EQ(ds.SetParameter(0, 123456789, diameter), 1);
  TSPCParameter reject;
  reject.name = "Брак";
  reject.kind = DataKind::Attr;
  reject.alias = "B";
  ASSERT_EQ(ds.SetParameter(0, 0, reject), 2);

  const int b1 = ds.AddBlock(0, "Б1", SamplingMode::Samples, block_flag::kDates, 0, DataKind::Var, "", "");
  TSPCBlock& first = *ds.Block(b1);
  ASSERT_TRUE(first.AddSample("см. \"акт\"", "", true, At(2024, 3, 5)));
  ASSERT_TRUE(first.Sample(1)->AddPoints(2));
  ASSERT_TRUE(ds.SetValue(b1, 1, 1, 1, 10));
  ASSERT_TRUE(ds.SetValue(b1, 1, 2, 1, 10.05));
  // The third argument false makes this sample inactive.
  ASSERT_TRUE(first.AddSample("", "", false, At(2024, 3, 6)));
  ASSERT_TRUE(first.Sample(2)->AddPoint());

  const int b2 = ds.AddBlock(0, "Б2", SamplingMode::Samples, 0, 0, DataKind::Attr, "", "");
  TSPCBlock& second = *ds.Block(b2);
  ASSERT_TRUE(second.AddSample("", "", true, At(2024, 3, 7)));
  // The sample size is set directly on the sample, not through AddSample.
  second.Sample(1)->sampleSize = 50;
  ASSERT_TRUE(second.Sample(1)->AddPoint());
  ASSERT_TRUE(ds.SetValue(b2, 1, 1, 2, 3));
}

}  // namespace mv::test
