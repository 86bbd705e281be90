// morvalen-cli pdf: a saved report with its picture, in a folder whose name holds a blank and
// "#", printed without a display; bad input writes nothing.
#ifdef MV_HAVE_PICTURE

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cli_run.h"
#include "core/cp1251.h"

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// Reads the report fixture from the source tree on each call. The second test also uses it to show
// that the input is left unchanged.
std::string Fixture() { return ReadFileBytes(std::string(MV_SOURCE_DIR) + "/tests/ui/data/report_fixture.htm"); }

TEST(PdfCommand, PrintsASavedReportWithItsPicture) {
  TempFolder dir;
  // Besides the blank and "#", the folder name has Cyrillic letters, all passed on as UTF-8 bytes.
  const std::string folder = dir.Path("Отчет #2 от 31.01");
  fs::create_directories(folder);
  WriteFileBytes(folder + "/rep.htm", Fixture());
  // The picture the report names, beside it.
  QImage picture(240, 160, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  // save returns false when the PNG cannot be written, which stops the test before the report is
  // printed.
  ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/img1_hist.png")));
  const struct {
    std::vector<std::string> options;
    int pages;
  } kCases[] = {{{}, 2}, {{"--page", "Letter"}, 2}, {{"--landscape"}, 2}, {{"--page", "A4", "--landscape"}, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options.size());
    // Every case writes the same out.pdf, so the later checks read the PDF of the last case.
    std::vector<std::string> args{"pdf", folder + "/rep.htm", folder + "/out.pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = Cli(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["document"], folder + "/rep.htm");
    EXPECT_EQ(json["pdf"], folder + "/out.pdf");
    EXPECT_EQ(json["pages"], c.pages);
    // bytes must match the size of the file actually on disk.
    EXPECT_EQ(json["bytes"], fs::file_size(folder + "/out.pdf"));
  }
  // The PDF checks above still count; only the text and image checks below need the external
  // tools.
  if (std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfimages >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "poppler-utils are not installed";
  }
  // The paths are quoted for the shell because the folder name holds a blank and "#".
  ASSERT_EQ(std::system(("pdftotext '" + folder + "/out.pdf' '" + dir.Path("out.txt") + "'").c_str()), 0);
  const std::string text = ReadFileBytes(dir.Path("out.txt"));
  for (const char* expected : {"Отчет по процессу & <1>", "Токарная обработка вала № 7", "Иванов И.И."}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // The picture is in it: the list has two header lines, then one line a picture.
  ASSERT_EQ(std::system(("pdfimages -list '" + folder + "/out.pdf' > '" + dir.Path("images.txt") + "'").c_str()), 0);
  const std::string images = ReadFileBytes(dir.Path("images.txt"));
  // Three newlines: the two header lines and exactly one image line.
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 3) << images;
}

TEST(PdfCommand, BadInputWritesNothing) {
  TempFolder dir;
  WriteFileBytes(dir.Path("rep.htm"), Fixture());
  WriteFileBytes(dir.Path("keep.pdf"), "mine");
  // A folder named like a report, so reading it fails with an access error rather than not-found.
  fs::create_directories(dir.Path("folder.htm"));
  const std::string big = dir.Path("big.htm");
  WriteFileBytes(big, "");
  // resize_file makes a file one byte over 64 × 1024 × 1024 = 67108864 bytes, the limit the
  // refusal names, without writing any content.
  fs::resize_file(big, 64ull * 1024 * 1024 + 1);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } kCases[] = {
      {{"pdf"}, "pdf: expected REPORT.htm OUT.pdf\n"},
      {{"pdf", dir.Path("rep.htm")}, "pdf: expected REPORT.htm OUT.pdf\n"},
      {{"pdf", "a", "b", "c"}, "pdf: unexpected argument 'c'\n"},
      {{"pdf", "a", "b", "--page", "A3"}, "pdf: --page expects A4 or Letter, got 'A3'\n"},
      {{"pdf", "a", "b", "--page"}, "pdf: --page needs a value\n"},
      {{"pdf", "a", "b", "--portrait"}, "pdf: unknown option '--portrait' (see --help)\n"},
      {{"pdf", dir.Path("missing.htm"), dir.Path("out.pdf")},
       "pdf: cannot read " + dir.Path("missing.htm") + ": файл не найден (#2)\n"},
      {{"pdf", dir.Path("folder.htm"), dir.Path("out.pdf")},
       "pdf: cannot read " + dir.Path("folder.htm") + ": ошибка доступа (#5)\n"},
      {{"pdf", big, dir.Path("out.pdf")}, "pdf: " + big + " is larger than 67108864 bytes\n"},
      {{"pdf", dir.Path("rep.htm"), dir.Path("no/out.pdf")},
       "pdf: no folder " + dir.Path("no") + " for " + dir.Path("no/out.pdf") + "\n"},
      {{"pdf", dir.Path("rep.htm"), dir.Path("rep.htm")}, "pdf: " + dir.Path("rep.htm") + " is the report itself\n"},
  };
  // Every case must exit with 2, print nothing on stdout and give exactly the listed stderr line.
  // The argument-only cases use the names "a" and "b", which are never read.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.err);
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  // No refusal may create the output or the missing folder, or change the report.
  EXPECT_FALSE(fs::exists(dir.Path("out.pdf")));
  EXPECT_FALSE(fs::exists(dir.Path("no")));
  EXPECT_EQ(ReadFileBytes(dir.Path("rep.htm")), Fixture());
}

}  // namespace
}  // namespace mv::test

#endif  // MV_HAVE_PICTURE
