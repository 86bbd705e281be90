#include "reports/type1_report.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "spc/dataset_spc.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// A dataset for the report's facts: parameter 1 "Диаметр" (мм, 3 decimals, 9.9..10.1, nominal
// 10) and block 1 "Эталон"; the study itself is computed from the readings given.
struct Fixture {
  Fixture() {
    ds.fileName = "/data/щуп.mvl";
    ds.processName = "Контроль микрометра";
    TSPCParameter p;
    p.name = "Диаметр";
    p.unit = "мм";
    p.decimals = 3;
    EXPECT_EQ(ds.SetParameter(0, 0, p), 1);
    ds.Parameter(1)->SetTolerance(9.9, 10.1, 10.0);
    EXPECT_EQ(ds.AddBlock(0, "Эталон", SamplingMode::Samples, 0, 0, DataKind::Var, "", ""), 1);
  }
  THTMLList Build(const Type1Study& study, Lang lang) {
    Type1ReportInput input;
    input.dataset = &ds;
    input.parameter = 1;
    input.block = 1;
    input.study = &study;
    input.lang = lang;
    input.created = test::At(2024, 3, 5, 9, 15);
    return BuildType1Report(input);
  }
  test::FakePlatform fake;
  TDatasetSPC ds;
};

// 12 readings of a gauge reading about 0.015 high: Cgk fails, the bias is significant and the
// warning of few readings stands.
const std::vector<double> kBiased = {10.012, 10.018, 10.009, 10.015, 10.021, 10.011,
                                     10.016, 10.014, 10.019, 10.010, 10.017, 10.013};

TEST(Type1Report, FileName) { EXPECT_EQ(Type1ReportFileName(test::At(2024, 1, 31, 9, 15, 42)), "rep_type1_20240131_0915.htm"); }

// The golden reports, in Russian and in English, compared byte for byte with the files under
// tests/reports/data. After an intended change of the output, write them anew with
//   MV_UPDATE_GOLDEN=1 build/tests/reports_tests --gtest_filter='Type1Report.Golden*'
TEST(Type1Report, GoldenReports) {
  for (const Lang lang : {Lang::Ru, Lang::En}) {
    Fixture f;
    const Type1Study study = ComputeType1Study(kBiased, 9.9, 10.1, {10.0, 20, 6});
    ASSERT_TRUE(study.computed);
    const std::string bytes = f.Build(study, lang).Bytes();
    const std::string golden =
        std::string(MV_SOURCE_DIR) + "/tests/reports/data/type1_report_" + (lang == Lang::En ? "en" : "ru") + ".htm";
    if (std::getenv("MV_UPDATE_GOLDEN") != nullptr) test::WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, test::ReadFileBytes(golden)) << golden;
  }
}

// Equal readings: the figures that need a spread say they were not computed.
TEST(Type1Report, NoSpreadNoIndices) {
  Fixture f;
  const Type1Study study = ComputeType1Study(std::vector<double>(25, 10.0), 9.9, 10.1, {10.0, 20, 6});
  const std::string html = f.Build(study, Lang::Ru).Text();
  EXPECT_NE(html.find("<td align=\"center\">не рассчитан</td>"), std::string::npos);
  EXPECT_NE(html.find("Систематическая погрешность равна нулю"), std::string::npos);
}

// Names from the data file cannot make markup.
TEST(Type1Report, TextsFromTheFileAreEscaped) {
  Fixture f;
  f.ds.Parameter(1)->name = "D<script>";
  f.ds.Parameter(1)->unit = "<u>";
  f.ds.Block(1)->name = "B&\"x\"";
  f.ds.processName = "<b>R</b>";
  const Type1Study study = ComputeType1Study(kBiased, 9.9, 10.1, {10.0, 20, 6});
  const std::string html = f.Build(study, Lang::Ru).Text();
  for (const char* raw : {"<script>", "<u>", "<b>R"}) EXPECT_EQ(html.find(raw), std::string::npos) << raw;
  EXPECT_NE(html.find("D&lt;script&gt;, &lt;u&gt;"), std::string::npos);
  EXPECT_NE(html.find("B&amp;&quot;x&quot;"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;R&lt;/b&gt;"), std::string::npos);
}

}  // namespace
}  // namespace mv
