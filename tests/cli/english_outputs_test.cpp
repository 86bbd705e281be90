// English outputs speak English: every report kind, every study report and every chart model the
// batch commands write in English holds no Cyrillic letter. The fixtures name everything the user
// types (process, parameters, blocks, operators, parts, gauges) in Latin letters, so any
// Cyrillic letter found is the program's own text.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/param_columns.h"
#include "cli_run.h"
#include "reports/report_document.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

using test::Cli;
using test::CliRun;

// The first Cyrillic letter (U+0400..U+04FF, lead bytes D0..D3) with the text around it; empty
// when there is none.
std::string CyrillicAt(std::string_view utf8) {
  // Stopping one byte short of the end keeps utf8[i + 1] in range.
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const auto next = static_cast<unsigned char>(utf8[i + 1]);
    // In UTF-8, a lead byte from 0xD0 to 0xD3 followed by a continuation byte (10xxxxxx) encodes a
    // code point from U+0400 to U+04FF.
    if (lead >= 0xD0 && lead <= 0xD3 && (next & 0xC0) == 0x80) {
      // Up to 80 bytes before the hit and 200 in all, with substr clamping at the end of the text.
      // The cut may split a multibyte letter, which only affects the diagnostic.
      const std::size_t from = i > 80 ? i - 80 : 0;
      return std::string(utf8.substr(from, 200));
    }
  }
  // Returning empty lets EXPECT_EQ(..., "") pass, while a failure prints the surrounding text.
  return {};
}

std::string Joined(const std::vector<int>& numbers) {
  std::string s;
  // For example, {1, 2, 3} gives "1,2,3", and an empty list gives "".
  for (const int n : numbers) s += (s.empty() ? "" : ",") + std::to_string(n);
  return s;
}

class EnglishOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    // 25 samples of 5: the diameter moves up from sample 18 and sample 12 holds an outlier, so
    // the charts find points beyond their limits and runs.
    std::string var = "sample;Diameter;Length\n";
    for (int s = 1; s <= 25; ++s) {
      for (int i = 0; i < 5; ++i) {
        // For s = 1, i = 0: (7+0)%5 = 2, so the offset is 0 and d = 10. For s = 12, i = 0: 84%5 =
        // 4, so the offset is 0.008, and the outlier makes it 10.058, above 10.05. From sample 18
        // every value rises by 0.01.
        const double d = 10 + 0.004 * ((s * 7 + i * 3) % 5 - 2) + (s >= 18 ? 0.01 : 0) + (s == 12 && i == 0 ? 0.05 : 0);
        // The length cycles through 50.00, 50.02, 50.04 and 50.06.
        var += std::to_string(s) + ";" + std::to_string(d) + ";" + std::to_string(50 + 0.02 * ((s + i) % 4)) + "\n";
      }
    }
    test::WriteFileBytes(m_dir.Path("var.csv"), var);
    // Every name given here is in Latin letters, so any Cyrillic found later comes from the
    // program.
    const CliRun made = Cli({"create", m_var, "--from-csv", m_dir.Path("var.csv"), "--process", "Shaft turning",
                             "--block", "Line A", "--tolerance", "Diameter=9.95:10.05:10", "--unit", "Diameter=mm"});
    ASSERT_EQ(made.code, 0) << made.err;

    std::string attr = "size;Rejects;Defects\n";
    for (int s = 1; s <= 25; ++s) {
      // The size is 60 on every third sample and 50 otherwise. Rejects at sample 20 are 20%4 + 9 =
      // 9, a spike for the charts to flag.
      attr += std::to_string(s % 3 == 0 ? 60 : 50) + ";" + std::to_string(s % 4 + (s == 20 ? 9 : 0)) + ";" +
              std::to_string(s % 5) + "\n";
    }
    test::WriteFileBytes(m_dir.Path("attr.csv"), attr);
    const CliRun attrMade = Cli({"create", m_attr, "--from-csv", m_dir.Path("attr.csv"), "--process", "Assembly",
                                 "--block", "Lot B", "--attribute", "Rejects=units", "--attribute", "Defects=nonconf"});
    ASSERT_EQ(attrMade.code, 0) << attrMade.err;
  }

  // The HTML of a report document the run names under `key`.
  static std::string Document(const CliRun& run, const char* key) {
    // The JSON key holds the path of the written document. A failed read is a non-fatal failure,
    // and code is ignored.
    const auto json = nlohmann::json::parse(run.out);
    ReportDocument doc;
    int code = 0;
    EXPECT_TRUE(ReadReportDocument(json[key].get<std::string>(), doc, code)) << run.out;
    return doc.html;
  }

  test::FakePlatform m_platform;
  test::TempFolder m_dir;
  std::string m_var = m_dir.Path("var.mvl");
  std::string m_attr = m_dir.Path("attr.mvl");
};

TEST_F(EnglishOutputs, DatasetReportsOfEverySection) {
  // Each section is asked for every column the parameter table offers for its report kind, so all
  // column headings are checked.
  const std::string varColumns = Joined(TColPrototypeSet::ParameterTable().Offered(col_offer::kVarReport));
  const std::string attrColumns = Joined(TColPrototypeSet::ParameterTable().Offered(col_offer::kAttrReport));
  const struct {
    const char* name;
    std::vector<std::string> args;
  } kRuns[] = {
      {"quantitative, tests, intervals, Box-Cox",
       {"report", m_var, "--block", "1", "--columns", varColumns, "--extended", "tests,intervals,box-cox",
        "--condition", "Diameter:Cpk>=1.33", "--condition", "Diameter:stable=X-R-S", "--condition", "Length:Q<=100",
        "--picture", "XR", "--picture", "Hg", "--picture", "xMR", "--picture", "XS", "--picture", "Me"}},
      {"quantitative, Johnson", {"report", m_var, "--block", "1", "--extended", "johnson", "--condition",
                                 "Length:stable=x-MR", "--picture", "X", "--picture", "R", "--picture", "S"}},
      {"quantitative, percentile", {"report", m_var, "--block", "1", "--samples", "2-20", "--extended", "percentile",
                                    "--no-attest", "--picture", "x"}},
      {"attribute", {"report", m_attr, "--block", "1", "--columns", attrColumns, "--no-attest", "--picture", "P:Rejects", "--picture", "NP:Rejects", "--picture", "C:Defects", "--picture",
                     "U:Defects"}},
  };
  int k = 0;
  for (const auto& r : kRuns) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> args = r.args;
    // The six appended items make index size-5 the empty slot after "--out". For n original
    // arguments, size is n+6 and n+1 is that slot.
    for (const char* more : {"--out", "", "--lang", "en", "--creator", "J. Smith"}) args.emplace_back(more);
    // Each run gets its own output path, rep1 to rep4.
    args[args.size() - 5] = m_dir.Path("rep" + std::to_string(++k));
    const CliRun run = Cli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string html = Document(run, "document");
    // Requiring an English heading keeps an empty or wrong document from passing the Cyrillic
    // check.
    EXPECT_NE(html.find("Parameters Data"), std::string::npos);
    EXPECT_EQ(CyrillicAt(html), "");
  }
}

TEST_F(EnglishOutputs, StudyReportsAndStudyCharts) {
  const std::string msa = m_dir.Path("s.msa");
  // Three operators, each with three trials over six parts.
  std::string grr = "operator;trial;P1;P2;P3;P4;P5;P6\n";
  for (const char* op : {"Anna", "Boris", "Carl"}) {
    for (int t = 1; t <= 3; ++t) {
      grr += std::string(op) + ";" + std::to_string(t);
      // The first letter of the operator's name varies the readings between operators.
      for (int p = 1; p <= 6; ++p) grr += ";" + std::to_string(10 + 0.1 * p + 0.01 * ((t + p + op[0]) % 3));
      grr += "\n";
    }
  }
  std::string calibre = "side;reference;accepts;trials\n";
  // On each side, 8 reference values with 20 trials each. Acceptances rise from 0 to 20 at LSL,
  // and the USL side uses the complement, 20 minus that.
  const int accepts[] = {0, 2, 5, 8, 12, 15, 18, 20};
  for (int i = 0; i < 8; ++i) {
    calibre += "LSL;" + std::to_string(9.930 + 0.005 * i) + ";" + std::to_string(accepts[i]) + ";20\n";
    calibre += "USL;" + std::to_string(10.035 + 0.005 * i) + ";" + std::to_string(20 - accepts[i]) + ";20\n";
  }
  std::string bias = "value\n";
  // 12 readings cycling through 10.00, 10.01, 10.02 and 10.03.
  for (int i = 0; i < 12; ++i) bias += std::to_string(10.0 + 0.01 * (i % 4)) + "\n";
  std::string linearity = "reference;value\n";
  for (int p = 1; p <= 5; ++p) {
    // Five references, 2, 4, 6, 8 and 10, with 10 readings each.
    for (int i = 0; i < 10; ++i) linearity += std::to_string(2 * p) + ";" + std::to_string(2 * p + 0.01 * p + 0.02 * (i % 3)) + "\n";
  }
  std::string attribute = "part;A1;A2;B1;B2;ref\n";
  for (int p = 1; p <= 20; ++p) {
    const int ref = p >= 10 ? 1 : 0;
    // The reference is 0 for parts 1 to 9 and 1 from part 10. A1 disagrees on part 9 and B2 on
    // part 15, so the agreement is not perfect.
    const int a = p == 9 ? 1 : ref;
    attribute += std::to_string(p) + ";" + std::to_string(a) + ";" + std::to_string(ref) + ";" + std::to_string(ref) +
                 ";" + std::to_string(p == 15 ? 0 : ref) + ";" + std::to_string(ref) + "\n";
  }
  const struct {
    const char* csv;
    std::string table;
    std::vector<std::string> options;
    std::vector<std::string> charts;
  } kStudies[] = {
      {"grr.csv", grr, {"--kind", "grr", "--method", "average", "--decimals", "2"}, {"average", "range", "histogram"}},
      {"calibre.csv", calibre, {"--kind", "calibre", "--lsl", "9.95", "--usl", "10.05"}, {"calibre"}},
      {"bias.csv", bias, {"--kind", "bias", "--reference", "10", "--tv", "sigma:0.1"}, {"bias"}},
      {"line.csv", linearity, {"--kind", "linearity", "--tv", "sigma:0.2"}, {"linearity"}},
      {"attr.csv", attribute, {"--kind", "attribute", "--operators", "Anna,Boris"}, {"attribute"}},
  };
  int number = 0;
  for (const auto& s : kStudies) {
    SCOPED_TRACE(s.csv);
    test::WriteFileBytes(m_dir.Path(s.csv), s.table);
    std::vector<std::string> args = {"msa-create", msa, "--from-csv", m_dir.Path(s.csv), "--name", "Study",
                                     "--detail", "Shaft", "--parameter", "D", "--gauge", "Caliper"};
    // The first study creates the file, and each later one is appended. number therefore matches
    // the 1-based --study index used below.
    if (number > 0) args.emplace_back("--append");
    args.insert(args.end(), s.options.begin(), s.options.end());
    const CliRun made = Cli(args);
    ASSERT_EQ(made.code, 0) << made.err;
    ++number;
    const CliRun study = Cli({"msa-study", msa, "--study", std::to_string(number), "--report",
                              m_dir.Path("msa" + std::to_string(number)), "--lang", "en"});
    ASSERT_EQ(study.code, 0) << study.err;
    EXPECT_EQ(CyrillicAt(Document(study, "report")), "");
    for (const std::string& chart : s.charts) {
      SCOPED_TRACE(chart);
      const CliRun run = Cli({"msa-chart", msa, "--study", std::to_string(number), "--chart", chart, "--lang", "en"});
      ASSERT_EQ(run.code, 0) << run.err;
      // Each chart's model is checked straight from stdout.
      EXPECT_EQ(CyrillicAt(run.out), "");
    }
  }
}

TEST_F(EnglishOutputs, CorrelationAndTypeOneReports) {
  // The report is read from the given path, since the run's JSON is not needed here.
  const CliRun correlation = Cli({"correlation", m_var, "--report", m_dir.Path("corr.htm"), "--lang", "en"});
  ASSERT_EQ(correlation.code, 0) << correlation.err;
  ReportDocument doc;
  int code = 0;
  ASSERT_TRUE(ReadReportDocument(m_dir.Path("corr.htm"), doc, code));
  EXPECT_EQ(CyrillicAt(doc.html), "");

  // The type 1 gauge study uses the diameter of block 1 against the reference 10.
  const CliRun type1 = Cli({"gauge-type1", m_var, "--param", "Diameter", "--block", "1", "--reference", "10",
                            "--report", m_dir.Path("t1"), "--lang", "en"});
  ASSERT_EQ(type1.code, 0) << type1.err;
  EXPECT_EQ(CyrillicAt(Document(type1, "report")), "");
}

#ifdef MV_HAVE_PICTURE
// What a picture tells of its chart (its conclusion, and for a study chart the whole model) in
// English.
TEST_F(EnglishOutputs, Pictures) {
  const struct {
    std::string file;
    std::vector<std::string> options;
  } kPictures[] = {
      {m_var, {"--param", "Diameter", "--kind", "X-R", "--display", "103"}},
      {m_var, {"--param", "Diameter", "--kind", "X-S"}},
      {m_var, {"--param", "Diameter", "--kind", "M-R"}},
      {m_var, {"--param", "Diameter", "--kind", "x-MR", "--regulation"}},
      {m_var, {"--param", "Diameter", "--kind", "EWMA"}},
      {m_var, {"--param", "Diameter", "--kind", "CUSUM"}},
      {m_var, {"--param", "Diameter", "--kind", "histogram"}},
      {m_attr, {"--param", "Rejects", "--kind", "p"}},
      {m_attr, {"--param", "Rejects", "--kind", "np"}},
      {m_attr, {"--param", "Defects", "--kind", "c"}},
      {m_attr, {"--param", "Defects", "--kind", "u"}},
  };
  int k = 0;
  for (const auto& p : kPictures) {
    // Each picture goes to its own PNG, p1 to p11, at 800 by 600.
    std::vector<std::string> args = {"picture", p.file, "--lang", "en", "--out", m_dir.Path("p" + std::to_string(++k) + ".png"),
                                     "--size", "800x600"};
    args.insert(args.end(), p.options.begin(), p.options.end());
    // options[3] is the --kind value, such as "X-R", which names the failing picture.
    SCOPED_TRACE(p.options[3]);
    const CliRun run = Cli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(CyrillicAt(run.out), "");
  }
}
#endif

}  // namespace
}  // namespace mv
