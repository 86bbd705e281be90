/*
 * Tests the HTML attribute study report that BuildMsaReport produces from ComputeAttributeStudy
 * results and the report context of the dataset. SetUp builds one 20-part study, runs
 * UpdateAgreement on it and hands ownership to the dataset through AddStudy. Tests can still edit
 * it afterwards through the raw pointer. Report returns the page text for substring checks, and
 * ExpectGolden compares the page bytes with stored files under MV_TEST_DATA_DIR. Language 1 gives
 * the Russian page and 2 the English one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "msa/attribute_study.h"
#include "msa/dataset_msa.h"
#include "msa/msa_report.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// The worked study of 20 parts (A misses parts 9, 10 and 11; B as REF), operator A named with
// characters the page must escape, REF from reference values.
class AttributeReport : public ::testing::Test {
 protected:
  void SetUp() override {
    dataset.fileName = "/data/контроль.msa";
    auto owned = std::make_unique<TMSAInspection_Range>();
    // The pointer is taken before the move so tests can still reach the study once the dataset
    // owns it.
    study = owned.get();
    study->name = "Визуальный контроль";
    study->date = 45667;
    study->operatorCount = 2;
    study->trials = 1;
    study->refMethod = 0;
    study->operators[0] = {1, 'A', static_cast<std::uint32_t>(dataset.FindOrAddElement(1, "A<b>&").id)};
    study->operators[1] = {1, 'B', static_cast<std::uint32_t>(dataset.FindOrAddElement(1, "Петров").id)};
    for (int p = 1; p <= 20; ++p) {
      RangePart part;
      // Parts 1 to 9 get references 9.51 to 9.59, and parts 10 to 20 get 10.10 to 10.20; the
      // reference decision is 1 from part 10 on.
      part.reference = p <= 9 ? 9.5 + p * 0.01 : 10 + p * 0.01;
      part.refDecision = p >= 10 ? 1 : 0;
      // Operator A accepts part 9, which the reference rejects, and rejects parts 10 and 11, which
      // it accepts; B matches the reference on every part.
      SetDecision(part, 1, 1, p == 9 ? 1 : (p == 10 || p == 11) ? 0 : part.refDecision);
      SetDecision(part, 2, 1, part.refDecision);
      study->parts.push_back(part);
    }
    study->UpdateAgreement();
    ASSERT_TRUE(dataset.AddStudy(std::move(owned)));
  }

  std::string Report(int language) {
    const auto results = ComputeAttributeStudy(*study, dataset);
    return BuildMsaReport(*results, MsaReportContextOf(dataset, *study, language), *study).Text();
  }

  void ExpectGolden(const std::string& name, int language) {
    const auto results = ComputeAttributeStudy(*study, dataset);
    const std::string bytes = BuildMsaReport(*results, MsaReportContextOf(dataset, *study, language), *study).Bytes();
    const std::string golden = std::string(MV_TEST_DATA_DIR) + "/msa_reports/" + name;
    // With MV_UPDATE_GOLDEN set, the stored file is rewritten first, so the comparison that
    // follows checks the fresh bytes.
    if (std::getenv("MV_UPDATE_GOLDEN") != nullptr) test::WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, test::ReadFileBytes(golden)) << golden;
  }

  test::FakePlatform fake;
  TDatasetMSA dataset;
  TMSAInspection_Range* study = nullptr;
};

TEST_F(AttributeReport, GoldenRussianWithContingencyTables) {
  // Both contingency-table settings are on for the Russian golden page.
  dataset.reportSettings[415] = 1;
  dataset.reportSettings[416] = 1;
  ExpectGolden("attribute_ru.htm", 1);
}

TEST_F(AttributeReport, GoldenEnglish) { ExpectGolden("attribute_en.htm", 2); }

TEST_F(AttributeReport, CellsOfTheWorkedStudy) {
  const std::string html = Report(1);
  // Part 9: A accepted a part REF rejects.
  EXPECT_NE(html.find("<td align=\"center\">9</td>\r\n    <td align=\"center\" bgcolor=\"#FFD0FF\">1</td>"), std::string::npos);
  EXPECT_NE(html.find("<td align=\"center\" bgcolor=\"#FFFF90\"><b>0.70</b><br>Условно приемлемо</td>"), std::string::npos);
  for (const char* code : {">-</td>", ">+</td>", ">X</td>"}) EXPECT_NE(html.find(code), std::string::npos) << code;
  // The operator name must appear only in escaped form, never as raw markup.
  EXPECT_NE(html.find("A - A&lt;b&gt;&amp;"), std::string::npos);
  EXPECT_EQ(html.find("A<b>&"), std::string::npos);
  EXPECT_NE(html.find("ВНИМАНИЕ! Количество образцов (20) менее рекомендуемого (50)"), std::string::npos);
  // The contingency tables only when the settings ask for them.
  EXPECT_EQ(html.find("Таблица сопряженности"), std::string::npos);
  dataset.reportSettings[416] = 1;
  const std::string withRef = Report(1);
  EXPECT_NE(withRef.find("Таблица сопряженности контролера A (A&lt;b&gt;&amp;) с опорным решением"), std::string::npos);
  EXPECT_EQ(withRef.find("Таблица сопряженности контролеров"), std::string::npos);
}

TEST_F(AttributeReport, NotComputedListsThePartsOnly) {
  // Cutting the study to 19 parts leaves it uncomputed, so only the parts table is printed, with
  // no kappa results and no warning.
  study->parts.resize(19);
  const std::string html = Report(1);
  EXPECT_NE(html.find("Таблица образцов"), std::string::npos);
  EXPECT_EQ(html.find("Обобщенные результаты Каппа"), std::string::npos);
  EXPECT_EQ(html.find("ВНИМАНИЕ!"), std::string::npos);
}

}  // namespace
}  // namespace mv::msa
