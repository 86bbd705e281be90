/*
 * Builds a dataset holding one linearity study, computes it and renders its HTML report, then
 * checks that report. The fixture's Report method sets the standard, runs ComputeStudy and passes
 * the results with a context for the chosen language to BuildMsaReport. The golden test compares
 * the raw bytes with stored files. The other tests convert the report from CP1251 and search it
 * for single fragments, covering the not-computed case and the escaping of names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/cp1251.h"
#include "msa/dataset_msa.h"
#include "msa/linearity_study.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"
#include "msa/msa_report.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// Five parts of ten values (references 1..9, the trend of the linearity fixture, shortened) and
// an inactive sixth part of three values; decimals 2, a tolerance of width 2.
struct LinearityReportFixture {
  // The text is appended to every name, so a test can pass markup characters and check how they
  // are escaped.
  explicit LinearityReportFixture(const std::string& text = "Вал") {
    ds.fileName = "/data/lab.msa";
    auto s = std::make_unique<TMSAInspection_Linearity>();
    s->id = 234567891;
    s->name = "Линейность " + text;
    s->date = 46000;
    s->decimals = 2;
    const std::vector<std::vector<double>> values = {
        {1.30, 1.35, 1.29, 1.34, 1.31, 1.36, 1.28, 1.33, 1.32, 1.30},
        {3.10, 3.15, 3.08, 3.14, 3.12, 3.09, 3.16, 3.11, 3.13, 3.12},
        {5.03, 4.98, 5.05, 5.01, 4.99, 5.04, 5.02, 5.00, 5.03, 5.01},
        {6.82, 6.87, 6.83, 6.86, 6.81, 6.85, 6.84, 6.88, 6.83, 6.85},
        {8.70, 8.74, 8.69, 8.73, 8.71, 8.75, 8.68, 8.72, 8.71, 8.70},
    };
    // k = 0..4 gives the references 1, 3, 5, 7, 9.
    for (std::size_t k = 0; k < values.size(); ++k) s->parts.push_back({0, 1.0 + 2.0 * static_cast<double>(k), values[k]});
    // Flag 1 marks this part inactive; its three values still appear in the report, with blanks
    // for the missing trials.
    s->parts.push_back({1, 11, {11.1, 11.2, 11.0}});
    s->detail = ds.FindOrAddElement(3, "Деталь " + text);
    s->parameterId = static_cast<std::uint32_t>(ds.FindOrAddParameter(s->detail, "Длина " + text, "мм", 2, 0, 2, 1));
    // Mode 1 with a surrogate sigma of 0.2 makes the TV 0.2, giving %EV 14.8, which is graded as
    // conditional.
    s->tvApproach.mode = 1;
    s->tvApproach.surrogateSigma = 0.2;
    EXPECT_TRUE(ds.AddStudy(std::move(s)));
  }
  // The fixture adds only one study, so it is always index 1.
  TMSAInspection_Linearity& Study() { return static_cast<TMSAInspection_Linearity&>(ds.Study(1)); }
  std::string Report(int language, MsaStandard standard) {
    // The standard is set before computing because the results depend on it.
    Study().standard = standard;
    const auto results = ComputeStudy(Study(), ds);
    EXPECT_NE(results, nullptr);
    if (!results) return {};
    return BuildMsaReport(*results, MsaReportContextOf(ds, Study(), language), Study()).Bytes();
  }

  // The platform is declared first, so it is constructed before ds and destroyed after it.
  test::FakePlatform platform;
  TDatasetMSA ds;
};

// The golden reports, compared byte for byte: the GOST form in Russian, the manual's form in
// English. After an intended change of the output, write them anew with
//   MV_UPDATE_GOLDEN=1 build/tests/msa_tests --gtest_filter='LinearityReport.Golden*'
TEST(LinearityReport, GoldenReports) {
  const struct {
    int language;
    std::uint8_t standard;
    const char* file;
  } kCases[] = {{1, 1, "linearity_ru.htm"}, {2, 0, "linearity_en.htm"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    LinearityReportFixture f;
    const std::string bytes = f.Report(c.language, MsaStandardOfByte(c.standard));
    const std::string golden = std::string(MV_TEST_DATA_DIR) + "/msa_reports/" + c.file;
    // With the variable set, the file is rewritten first, so the comparison below passes against
    // the new bytes.
    if (std::getenv("MV_UPDATE_GOLDEN") != nullptr) test::WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, test::ReadFileBytes(golden)) << golden;
  }
}

TEST(LinearityReport, SectionsOfTheManualForm) {
  LinearityReportFixture f;
  // The report bytes are CP1251; converting them to UTF-8 lets the literals below match.
  const std::string html = Cp1251ToUtf8(f.Report(1, MsaStandard::Manual));
  for (const char* expected : {
           // every part, the inactive one included, with blanks for its missing trials
           "<td align=\"center\"><b>6</b></td>",
           "<td align=\"center\"><b>11</b></td>",
           "<td align=\"center\">8.70</td>\r\n    <td align=\"center\">&nbsp;</td>",
           "<td class=\"caption\">Гипотеза \"Наклон=0\"</td>",
           "<td>Отвергается &nbsp;(50.1989&gt;2.0106)</td>",
           "<td class=\"caption\">Полная изменчивость (TV):<br>подход к расчету - Изменчивость заменяющего процесса "
           "(0.20)</td>\r\n    <td>0.2</td>",
           "<td>Условно приемлемо (14.8%)</td>",
           "<b>Измерительная система имеет проблему линейности. Сходимость условно приемлема (14.8%)</b>",
       }) {
    // Each fragment is searched on its own, so their order in the page is not checked.
    EXPECT_NE(html.find(expected), std::string::npos) << expected;
  }
}

TEST(LinearityReport, NotComputedAndEscapedTexts) {
  LinearityReportFixture f("A<b>&\"x");
  // Five active parts are needed, so four makes the computation fail.
  f.Study().parts[0].flags = 1;  // four active parts left
  const std::string html = Cp1251ToUtf8(f.Report(1, MsaStandard::Manual));
  EXPECT_NE(html.find("<p>Недостаточно данных для проверки линейности</p>"), std::string::npos);
  EXPECT_NE(html.find("<b>Расчет не может быть произведен из-за недостатка данных</b>"), std::string::npos);
  // The raw markup must not survive; the escaped form is checked next.
  EXPECT_EQ(html.find("A<b>"), std::string::npos);
  EXPECT_NE(html.find("Линейность A&lt;b&gt;&amp;&quot;x"), std::string::npos);
}

}  // namespace
}  // namespace mv::msa
