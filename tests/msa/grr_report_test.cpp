/*
 * Builds the HTML MSA report for the published two-operator example, then compares it with golden
 * files or searches it for escaped names, figures and conclusion sentences. SetUp fills study 1
 * with a parameter whose two-sided tolerance is 9.7 to 10.3, with names that contain markup
 * characters. Report recomputes the results from the study's current state on each call, so tests
 * change the study or dataset settings first. Golden compares with a stored file, and rewrites
 * that file first when MV_UPDATE_GOLDEN is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/msa_report.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// The published example (2 operators, 5 parts, 2 trials) with names that need escaping, a
// parameter with a two-sided tolerance and the tolerance approach.
class GrrReport : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)ds.CreateStudy(1);
    s = static_cast<TMSAInspection_GRR*>(&ds.Study(1));
    s->name = "Вал <D>";
    s->date = 45352;
    s->comment = "Проверка & контроль";
    s->detail = ds.FindOrAddElement(3, "Вал");
    s->parameterId = static_cast<std::uint32_t>(ds.FindOrAddParameter(s->detail, "D", "мм", 1, 9.7, 10.3, std::nullopt));
    s->tvApproach.tolerance = 0.6;
    s->data.tolerance = 0.6;
    s->data.trials = 2;
    s->data.parts = 5;
    s->data.decimals = 1;
    s->data.method = GrrMethodKind::AverageRange;
    s->data.operatorsArePersons = false;
    const double values[2][2][5] = {{{10.0, 10.2, 9.8, 10.1, 9.9}, {10.1, 10.2, 9.9, 10.0, 9.9}},
                                    {{10.1, 10.3, 9.9, 10.2, 10.0}, {10.2, 10.2, 9.8, 10.2, 10.1}}};
    for (int k = 0; k < 2; ++k) {
      GrrOperator& op = s->data.operators.emplace_back();
      op.factorName = k == 0 ? "A<b>&\"x" : "Смена 2";
      for (std::size_t t = 0; t < 2; ++t)
        for (std::size_t p = 0; p < 5; ++p) op.values[t][p] = values[k][t][p];
    }
    s->data.partList[4].name = "№5";
  }

  std::string Report(int language) {
    // The results are kept in the fixture, so they outlive the report built from them.
    results = ComputeGrr(*s, ds);
    return BuildMsaReport(*results, MsaReportContextOf(ds, *s, language), *s).Text();
  }

  void Golden(const std::string& name, const std::string& text) {
    const std::string path = std::string(MV_TEST_DATA_DIR) + "/msa_reports/" + name;
    // When the variable is set, the file is written before it is read back, so the comparison
    // passes and stores the new text.
    if (std::getenv("MV_UPDATE_GOLDEN") != nullptr) test::WriteFileBytes(path, text);
    EXPECT_EQ(text, test::ReadFileBytes(path)) << path;
  }

  test::FakePlatform fake;
  TDatasetMSA ds;
  TMSAInspection_GRR* s = nullptr;
  std::unique_ptr<GrrResults> results;
};

// Regenerate after a deliberate change of the report:
//   MV_UPDATE_GOLDEN=1 build/tests/msa_tests --gtest_filter='GrrReport.Golden*'
TEST_F(GrrReport, GoldenRussianManualReport) { Golden("grr_ru.htm", Report(1)); }

TEST_F(GrrReport, GoldenEnglishGostReport) {
  s->standard = MsaStandard::Gost;
  Golden("grr_en.htm", Report(2));
}

TEST_F(GrrReport, NamesAreEscapedAndFiguresShown) {
  const std::string html = Report(1);
  // Markup characters in the factor name and study name must appear only as entities, never raw.
  EXPECT_NE(html.find("A - A&lt;b&gt;&amp;&quot;x"), std::string::npos);
  EXPECT_EQ(html.find("A<b>"), std::string::npos);
  EXPECT_NE(html.find("Вал &lt;D&gt;"), std::string::npos);
  EXPECT_NE(html.find("&#8470;5"), std::string::npos);
  EXPECT_NE(html.find("Отчет по методу средних и размахов"), std::string::npos);
  // The range limit is 3.267 × 0.07 = 0.2287, shown with the example's precision as 0.23.
  EXPECT_NE(html.find("UCL<sub>R</sub> = 0.23"), std::string::npos);
  EXPECT_NE(html.find("ndc = 2.49 ~ 2: недостаточно"), std::string::npos);
  EXPECT_NE(html.find("AVС = 1.01"), std::string::npos);  // the switch is on in a new dataset
  ds.reportSettings[410] = 0;
  EXPECT_EQ(Report(1).find("AVС"), std::string::npos);
}

TEST_F(GrrReport, GostConclusionsWithAndWithoutTolerance) {
  s->standard = MsaStandard::Gost;
  std::string html = Report(1);
  EXPECT_NE(html.find("Оценка составляющей изменчивости (5.15*СКО)"), std::string::npos);
  EXPECT_NE(html.find("относительно полной изменчивости составляет 49.28%"), std::string::npos);
  EXPECT_NE(html.find("относительно допуска составляет "), std::string::npos);
  // A zero tolerance means there is no two-sided tolerance, so the tolerance share is not
  // calculated and the report gives the reason.
  s->data.tolerance = 0;
  html = Report(1);
  EXPECT_NE(html.find("не рассчитывается из-за отсутствия двустороннего допуска на параметр"), std::string::npos);
}

TEST_F(GrrReport, RangeMethodAndAlert) {
  s->data.method = GrrMethodKind::Ranges;
  s->tvApproach.mode = 2;  // needs the two-sided tolerance, which the parameter has
  s->tvApproach.targetIndex = 1;
  std::string html = Report(1);
  EXPECT_NE(html.find("Отчет по методу размахов"), std::string::npos);
  EXPECT_NE(html.find("%GRR [TV]"), std::string::npos);
  EXPECT_EQ(html.find("Предупреждение"), std::string::npos);
  // One empty cell in an active part blocks the calculation, and the report shows a warning.
  s->data.operators[0].values[0][0] = kMsaEmptyValue;
  html = Report(1);
  EXPECT_NE(html.find("<b>Предупреждение</b>: Введены не все результаты измерений"), std::string::npos);
  EXPECT_NE(html.find("Расчет не может быть произведен из-за недостатка данных"), std::string::npos);
}

}  // namespace
}  // namespace mv::msa
