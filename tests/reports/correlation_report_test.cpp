/*
 * Builds the HTML correlation report for a dataset with three parameters and checks that expected
 * lines appear among its lines. The fixture fills six samples with the last one inactive, computes
 * the matrix and selects the single block. Lines renders the report with a fixed creator, a fixed
 * creation time and the pair (0, 1) chosen. The tests cover the file name, the key lines in both
 * languages, an embedded picture, the bold chosen cell and the cells of a constant parameter.
 */
#include "reports/correlation_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../analysis/corr_dataset.h"
#include "core/date_time.h"

namespace mv {
namespace {

// P1 and P2 rise together, P3 falls; the last sample is inactive. P1 has a tolerance.
struct ReportFixture : CorrDataset {
  // The second argument of AddSample marks only the first five samples active, which gives "5
  // (inactive - 1)" in the report.
  ReportFixture() : CorrDataset(3) {
    ds.processName = "Токарная обработка";
    ds.fileName = "/data/вал.mvl";
    ds.Parameter(1)->unit = "мм";
    ds.Parameter(1)->SetTolerance(0.0, 10.0, std::nullopt);
    ds.Block(block)->name = "Смена 1";
    const double x[] = {1, 2, 3, 4, 5, 6};
    const double y[] = {2, 4, 5, 9, 10, 13};
    const double z[] = {9, 7, 6, 4, 2, 1};
    for (int k = 0; k < 6; ++k) AddSample({{{x[k], y[k], z[k]}}}, k < 5);
    // Compute returns an empty string when it succeeds.
    EXPECT_EQ(Compute(matrix), "");
    selection.dataset = &ds;
    selection.blocks = {block};
  }

  std::vector<std::string> Lines(Lang lang, std::string picture = {}) {
    CorrelationReportInput in;
    in.dataset = &ds;
    in.selection = &selection;
    in.matrix = &matrix;
    in.lang = lang;
    // A fixed time makes the footer read 31.01.2024 09:15.
    in.created = *EncodeDateTime({2024, 1, 31}, {9, 15, 42, 0});
    in.picture = std::move(picture);
    in.chosen = {0, 1};
    in.creator = "Иванов";
    return BuildCorrelationReport(in).Lines();
  }

  CorrelationMatrix matrix;
  SampleSelection selection;
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CorrelationReport, FileNameCarriesTheMinuteOfCreation) {
  // The seconds are dropped rather than rounded: 09:15:59 still gives 0915.
  EXPECT_EQ(CorrelationReportFileName(*EncodeDateTime({2024, 1, 31}, {9, 15, 59, 0})), "rep_corr_20240131_0915.htm");
}

TEST(CorrelationReport, KeyLinesInBothLanguages) {
  ReportFixture f;
  // The coefficients are read from the matrix, so the expected cells do not depend on their exact
  // values; the P1–P2 and P1–P3 cells get different colours and the diagonal cell is grey.
  const std::string r01 = f.matrix.CellText(0, 1), r02 = f.matrix.CellText(0, 2);
  const struct {
    Lang lang;
    std::vector<std::string> lines;
  } kCases[] = {
      {Lang::Ru,
       {"<title>Отчет о корреляции</title>", "<h1 align=\"center\" class=\"mainhdr\">Отчет о корреляции</h1>",
        "    <td>Источник</td>", "    <td>/data/вал.mvl</td>", "    <td>Токарная обработка</td>",
        "    <td>Блок</td>", "    <td>Смена 1</td>", "    <td>Количество точек</td>",
        "    <td>5 &nbsp;(неактивных - 1)</td>", "    <td>Крит.коэффициент</td>", "    <td>0.878 &nbsp;(авто)</td>",
        "    <td>Составитель отчета</td>", "    <td>Иванов</td>",
        "<h2 align=\"center\" class=\"secthdr\">Корреляционная матрица</h2>",
        "    <td align=\"center\"><b>Параметр</b></td>", "    <td align=\"center\"><b>Допуск</b></td>",
        "    <td>1. P1</td>", "    <td bgcolor=\"#808080\">&nbsp;</td>",
        "    <td align=\"center\" bgcolor=\"#FFC0FF\">" + r01 + "</td>",
        "    <td align=\"center\" bgcolor=\"#C0FFFF\">" + r02 + "</td>",
        "<p class=\"small\" style=\"margin-top:30\">Отчет создан 31.01.2024 09:15</p>"}},
      {Lang::En,
       {"<title>Correlation Report</title>", "    <td>Data source</td>", "    <td>Process</td>",
        "    <td>Data block</td>", "    <td>Number of points</td>", "    <td>5 &nbsp;(inactive - 1)</td>",
        // The label's "с" is Cyrillic (U+0441), byte for byte as the report has always written it.
        "    <td>Critical coefficient</td>", "    <td>0.878 &nbsp;(auto)</td>", "    <td>Report created by</td>",
        "<h2 align=\"center\" class=\"secthdr\">Correlation matrix</h2>",
        "    <td align=\"center\"><b>Parameter</b></td>", "    <td align=\"center\"><b>Interval</b></td>",
        "<p class=\"small\" style=\"margin-top:30\">Report is created 31.01.2024 09:15</p>"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.lang == Lang::En ? "en" : "ru");
    const std::vector<std::string> lines = f.Lines(c.lang);
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(lines, line)) << line;
    // With no picture given, no img line may appear.
    EXPECT_FALSE(Has(lines, "    <td>Фильтр</td>"));  // no filter in force
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("<img") != std::string::npos; }), 0);
  }
}

TEST(CorrelationReport, PictureAndChosenPairAndConstantParameter) {
  ReportFixture f;
  // P3 made constant over the active rows: its cells "НД" without a colour.
  for (int s = 1; s <= 6; ++s) ASSERT_TRUE(f.ds.SetValue(f.block, s, 1, 3, 4.0));
  // The matrix is stored in the fixture, so it has to be computed again after the values change.
  ASSERT_EQ(f.Compute(f.matrix), "");
  const std::vector<std::string> lines = f.Lines(Lang::Ru, "diagram.bmp");
  EXPECT_TRUE(Has(lines, "<p align=\"center\"><img border=\"0\" src=\"diagram.bmp\" width=\"640px\" height=\"480px\"></p>"));
  // The chosen pair (0, 1) is printed in bold.
  EXPECT_TRUE(Has(lines, "    <td align=\"center\" bgcolor=\"#FFC0FF\"><b>" + f.matrix.CellText(0, 1) + "</b></td>"));
  EXPECT_TRUE(Has(lines, "    <td align=\"center\">НД</td>"));
  EXPECT_FALSE(Has(lines, "    <td align=\"center\" bgcolor=\"#C0FFFF\">НД</td>"));
}

}  // namespace
}  // namespace mv
