#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/cp1251.h"
#include "core/short_text.h"
#include "msa/bias_study.h"
#include "msa/dataset_msa.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"
#include "msa/msa_report.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// A dataset with one bias study of the worked example (reference 10, ten values, decimals 3),
// its books filled and the report settings' author set.
struct BiasReportFixture {
  explicit BiasReportFixture(const std::string& text = "Вал") {
    ds.fileName = "/data/lab.msa";
    std::string block(ds.reportSettings.begin(), ds.reportSettings.end());
    PutShortText(block, 81, "Иванов " + text, 80);
    std::copy(block.begin(), block.end(), ds.reportSettings.begin());
    auto s = std::make_unique<TMSAInspection_Bias>();
    s->id = 123456789;
    s->name = "Смещение " + text;
    s->comment = "после поверки " + text;
    s->date = 46000;  // 09.12.2025
    s->part.reference = 10;
    s->part.values = {10.01, 10.02, 9.99, 10.00, 10.01, 10.02, 10.00, 9.99, 10.01, 10.02, 10.03};
    s->detail = ds.FindOrAddElement(3, "Деталь " + text);
    s->gauge = ds.FindOrAddElement(2, "Микрометр " + text);
    s->responsible = ds.FindOrAddElement(1, "Петров " + text);
    s->parameterId =
        static_cast<std::uint32_t>(ds.FindOrAddParameter(s->detail, "Диаметр " + text, "мм" + text, 3, 9.95, 10.05, 10));
    s->tvApproach.mode = 3;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
  }
  TMSAInspection_Bias& Study() { return static_cast<TMSAInspection_Bias&>(ds.Study(1)); }
  std::string Report(int language, MsaStandard standard) {
    Study().standard = standard;
    const auto results = ComputeStudy(Study(), ds);
    EXPECT_NE(results, nullptr);
    if (!results) return {};
    return BuildMsaReport(*results, MsaReportContextOf(ds, Study(), language), Study()).Bytes();
  }

  test::FakePlatform platform;
  TDatasetMSA ds;
};

// The golden reports, compared byte for byte: the manual's form in Russian, the GOST form in
// English. After an intended change of the output, write them anew with
//   MV_UPDATE_GOLDEN=1 build/tests/msa_tests --gtest_filter='BiasReport.Golden*'
TEST(BiasReport, GoldenReports) {
  const struct {
    int language;
    std::uint8_t standard;
    const char* file;
  } kCases[] = {{1, 0, "bias_ru.htm"}, {2, 1, "bias_en.htm"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    BiasReportFixture f;
    const std::string bytes = f.Report(c.language, MsaStandardOfByte(c.standard));
    const std::string golden = std::string(MV_TEST_DATA_DIR) + "/msa_reports/" + c.file;
    if (std::getenv("MV_UPDATE_GOLDEN") != nullptr) test::WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, test::ReadFileBytes(golden)) << golden;
  }
}

// What the sections hold: the trials in two column pairs (11 values: 6 rows, the last pair
// empty), the counts of the manual's form with the interval text.
TEST(BiasReport, SectionsOfTheManualForm) {
  BiasReportFixture f;
  f.Study().tvApproach.mode = 1;
  f.Study().tvApproach.surrogateSigma = 0.1;
  const std::string html = Cp1251ToUtf8(f.Report(1, MsaStandard::Manual));
  for (const char* expected : {
           "<h2>Результаты измерений образца</h2>",
           "<td align=\"center\">6</td>\r\n    <td align=\"center\">10.020</td>\r\n"
           "    <td align=\"center\">&nbsp;</td>\r\n    <td align=\"center\">&nbsp;</td>",
           "<td align=\"center\">5</td>\r\n    <td align=\"center\">10.010</td>\r\n"
           "    <td align=\"center\">11</td>\r\n    <td align=\"center\">10.030</td>",
           "<td class=\"caption\">Полная изменчивость (TV):Изменчивость заменяющего процесса (0.100)</td>",
           "<td class=\"caption\">Критическое значение t</td>",
       }) {
    EXPECT_NE(html.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(html.find("<img"), std::string::npos);  // no chart painter installed
}

// Every text from the file or a book arrives escaped.
TEST(BiasReport, TextsFromTheFileAreEscaped) {
  BiasReportFixture f("A<b>&\"x");
  for (const MsaStandard standard : {MsaStandard::Manual, MsaStandard::Gost}) {
    const std::string html = Cp1251ToUtf8(f.Report(1, standard));
    EXPECT_EQ(html.find("A<b>"), std::string::npos);
    EXPECT_NE(html.find("A&lt;b&gt;&amp;&quot;x"), std::string::npos);
  }
  const std::string gost = Cp1251ToUtf8(f.Report(1, MsaStandard::Gost));
  EXPECT_NE(gost.find("X ист.= <b>10 ммA&lt;b&gt;&amp;&quot;x</b>"), std::string::npos);
}

// A study that cannot be computed reports its data and the reason instead of figures.
TEST(BiasReport, NotComputedStudy) {
  BiasReportFixture f;
  f.Study().part.values.resize(4);
  const std::string html = Cp1251ToUtf8(f.Report(1, MsaStandard::Manual));
  EXPECT_NE(html.find("<p>Количество измерений должно быть не менее 10</p>"), std::string::npos);
  EXPECT_EQ(html.find("Критическое значение t"), std::string::npos);
}

}  // namespace
}  // namespace mv::msa
