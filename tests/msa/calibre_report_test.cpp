/*
 * Checks the HTML report of a calibre study. The fixture puts one two-sided study into a dataset.
 * Each check runs ComputeCalibreStudy on it and passes the results, a context drawn from the
 * dataset and the study, and the study itself to BuildMsaReport. The golden tests compare the
 * report's bytes with stored files. The other test searches the report's text for fragments, after
 * editing the study, so the results must be computed again after each edit.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "msa/calibre_study.h"
#include "msa/dataset_msa.h"
#include "msa/msa_report.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// A small calibre study of both limits, the lower one acceptable and the upper one biased.
class CalibreReport : public ::testing::Test {
 protected:
  void SetUp() override {
    dataset.fileName = "/data/калибры.msa";
    // The raw pointer is taken before the move, since owned is empty once AddStudy has it.
    auto owned = std::make_unique<TMSAInspection_Calibr>();
    study = owned.get();
    // The angle brackets, ampersand and quotes check that the report escapes the name.
    study->name = "Калибр <10>&\"К\"";
    study->comment = "Пробки";
    study->date = 45667;  // 10.01.2025
    study->gauge = dataset.FindOrAddElement(2, "Пробка ПР/НЕ");
    study->responsible = dataset.FindOrAddElement(1, "Иванов");
    // Each side has eight parts, saturated at both ends with six partly accepted between, so no
    // check blocks the computation.
    const int lower[] = {0, 2, 5, 8, 12, 15, 18, 20};
    const int upper[] = {20, 18, 15, 12, 8, 5, 2, 0};
    for (int i = 0; i < 8; ++i) {
      study->sides[0].parts.push_back({-0.070 + 0.005 * i, 0, 20, static_cast<std::uint8_t>(lower[i])});
      study->sides[1].parts.push_back({0.035 + 0.005 * i, 0, 20, static_cast<std::uint8_t>(upper[i])});
    }
    study->sides[0].limit = -0.050;
    // The lower limit leaves an insignificant bias, while this upper limit gives a significant
    // one, which the report's verdict names.
    study->sides[1].limit = 0.040;
    study->sides[1].active = true;
    ASSERT_TRUE(dataset.AddStudy(std::move(owned)));
  }

  // Results are recomputed on every call, so edits made to the study after SetUp reach the report.
  std::string Report(int language) {
    const auto results = ComputeCalibreStudy(*study, dataset);
    return BuildMsaReport(*results, MsaReportContextOf(dataset, *study, language), *study).Text();
  }

  // Compared byte for byte with the stored document; MV_UPDATE_GOLDEN=1 writes it anew.
  void ExpectGolden(const std::string& name, int language) {
    const auto results = ComputeCalibreStudy(*study, dataset);
    const std::string bytes = BuildMsaReport(*results, MsaReportContextOf(dataset, *study, language), *study).Bytes();
    const std::string golden = std::string(MV_TEST_DATA_DIR) + "/msa_reports/" + name;
    // With the variable set, the file is rewritten before the comparison, so that run always
    // passes.
    if (std::getenv("MV_UPDATE_GOLDEN") != nullptr) test::WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, test::ReadFileBytes(golden)) << golden;
  }

  test::FakePlatform fake;
  TDatasetMSA dataset;
  TMSAInspection_Calibr* study = nullptr;
};

TEST_F(CalibreReport, GoldenRussianGostForm) {
  study->standard = MsaStandard::Gost;
  ExpectGolden("calibre_ru.htm", 1);
}

TEST_F(CalibreReport, GoldenEnglish) { ExpectGolden("calibre_en.htm", 2); }

TEST_F(CalibreReport, SectionsOfBothForms) {
  std::string html = Report(1);
  EXPECT_NE(html.find("Калибр &lt;10&gt;&amp;&quot;К&quot;"), std::string::npos);
  EXPECT_NE(html.find("<h2>Подбор образцов</h2>"), std::string::npos);
  EXPECT_NE(html.find("<h3>Верхний предел калибра (проходной)</h3>"), std::string::npos);
  EXPECT_NE(html.find("Несущественно (t=1.676&lt;2.093)"), std::string::npos);
  EXPECT_NE(html.find("Существенно (t="), std::string::npos);
  EXPECT_NE(html.find("%смещения от допуска (USL-LSL)"), std::string::npos);
  EXPECT_NE(html.find("Калибр непригоден: cмещение по верхнему пределу существенно отличается от нуля"), std::string::npos);
  // The Gost form adds the fitted normal parameters, the quantile sizes and the t lines.
  study->standard = MsaStandard::Gost;
  html = Report(1);
  EXPECT_NE(html.find("Аппроксимирующее нормальное распределение с параметрами (-0.0525;0.00979)"), std::string::npos);
  EXPECT_NE(html.find("P(X)=0.5; Xист=-0.0525&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;P(X)=0.005; Xист=-0.07771"),
            std::string::npos);
  EXPECT_NE(html.find("t = 1.676, t предел.= 2.093<br>Смещение незначительно отличается от нуля"), std::string::npos);
  // Without a computation only the parts are listed.
  study->sides[0].parts[0].accepts = 3;
  html = Report(1);
  EXPECT_NE(html.find("Подбор образцов"), std::string::npos);
  EXPECT_EQ(html.find("Расчеты"), std::string::npos);
}

}  // namespace
}  // namespace mv::msa
