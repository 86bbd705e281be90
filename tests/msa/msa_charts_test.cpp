/*
 * Tests the chart helpers of MSA studies. MsaChartPrintTextsOf expands the study metasymbols in
 * the print header and caption from the file path and the study name, but only for texts whose
 * flags are on. An unknown metasymbol makes the result not ok and shows a message through the
 * platform. WriteMsaChartJson writes a chart's study number, chart word and area text; a chart of
 * another study kind, or one without enough data, gets the "not enough data" text.
 */
#include "msa/msa_charts.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/json_writer.h"
#include "msa/dataset_msa.h"
#include "support/fake_platform.h"

namespace mv::msa {
namespace {

TEST(MsaCharts, PrintTextsExpandTheStudyMetasymbolsWhenTheirFlagsAreOn) {
  // The fake platform collects the shown messages that the last check compares.
  test::FakePlatform fake;
  MsaChartOptions o;
  o.SetPrintHeaderText("Обследование %обследование%");
  o.SetPrintCaptionText("%полное_имя_файла%");
  MsaChartPrintTexts t = MsaChartPrintTextsOf(o, "/data/lab.msa", "Штангенциркуль");
  EXPECT_TRUE(t.ok);
  EXPECT_EQ(t.header, "Обследование Штангенциркуль");
  EXPECT_EQ(t.caption, "/data/lab.msa");
  // The caption and conclusion flags are on in default options, so both texts come through until
  // they are switched off below.
  EXPECT_TRUE(t.conclusion);

  o.SetFlag(MsaFlag::PrintCaption, false);
  o.SetFlag(MsaFlag::PrintConclusion, false);
  t = MsaChartPrintTextsOf(o, "/data/lab.msa", "Штангенциркуль");
  EXPECT_TRUE(t.caption.empty());
  EXPECT_FALSE(t.conclusion);

  // An unknown metasymbol stops the print with its message.
  o.SetPrintHeaderText("%процесс%");
  EXPECT_FALSE(MsaChartPrintTextsOf(o, "a.msa", "").ok);
  // Exactly one message, naming the metasymbol it could not expand.
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{"Неизвестный метасимвол - %процесс%"});
}

TEST(MsaCharts, OnlyTheChartsOfTheStudysKind) {
  test::FakePlatform fake;
  TDatasetMSA ds;
  // Studies are numbered from 1 in creation order: Study(1) is the GRR study and Study(2) the bias
  // study.
  ASSERT_TRUE(ds.CreateStudy(1));  // GRR
  ASSERT_TRUE(ds.CreateStudy(4));  // bias
  EXPECT_TRUE(StudyHasChart(ds.Study(1), MsaChartKind::Histogram));
  EXPECT_FALSE(StudyHasChart(ds.Study(1), MsaChartKind::Bias));
  EXPECT_TRUE(StudyHasChart(ds.Study(2), MsaChartKind::Bias));
  const struct {
    int study;
    MsaChartKind kind;
    const char* areaText;
  } kCases[] = {
      {1, MsaChartKind::Bias, "\"areaText\": \"Недостаточно данных для построения графика\""},
      {2, MsaChartKind::Average, "\"areaText\": \"Недостаточно данных для построения графика\""},
      // An empty GRR study has its chart, which cannot be built.
      {1, MsaChartKind::Range, "\"areaText\": \"Недостаточно данных для построения графика. \\r\\n1."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.study) + " " + std::string(MsaChartWord(c.kind)));
    std::ostringstream out;
    {
      JsonWriter w(out);
      // A chart of the wrong kind is still written, with the not-enough-data text instead of a
      // picture.
      WriteMsaChartJson(w, ds, ds.Study(c.study), c.study, c.kind, MsaChartOptions{}, Lang::Ru, 1600, 1000);
      w.Done();
    }
    EXPECT_NE(out.str().find("\"study\": " + std::to_string(c.study)), std::string::npos);
    EXPECT_NE(out.str().find("\"chart\": \"" + std::string(MsaChartWord(c.kind)) + "\""), std::string::npos);
    EXPECT_NE(out.str().find(c.areaText), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace mv::msa
