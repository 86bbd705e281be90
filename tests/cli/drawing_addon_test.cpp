#include <gtest/gtest.h>

#include <string>

#include "cli/cli.h"
#include "cli/cli_run.h"

#ifdef MV_HAVE_PICTURE
#include "cli/drawing.h"

namespace mv::cli {
namespace {

// The commands of this suite run with the drawing add-on, as in morvalen-cli-draw: registered
// before the first test (the command table is not there yet while statics are made).
class DrawingEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { RegisterDrawingCommands(); }
};
::testing::Environment* const kDrawing = ::testing::AddGlobalTestEnvironment(new DrawingEnvironment);

// The add-on's commands take their places in the one table: pdf stays where the commands
// without the toolkit list it (its usage as it was, now able to print) and picture comes last.
TEST(DrawingAddOn, RegistersItsCommandsInTheirPlaces) {
  ASSERT_NE(Drawing(), nullptr);
  const test::CliRun help = test::Cli({"--help"});
  ASSERT_EQ(help.code, kExitOk);
  const std::size_t report = help.out.find("\n  report <file.mvl>");
  const std::size_t pdf = help.out.find("\n  pdf <REPORT.htm> <OUT.pdf>");
  const std::size_t picture = help.out.find("\n  picture <file.mvl>");
  ASSERT_NE(report, std::string::npos);
  ASSERT_NE(pdf, std::string::npos);
  ASSERT_NE(picture, std::string::npos);
  EXPECT_LT(report, pdf);
  EXPECT_LT(pdf, picture);
  EXPECT_EQ(help.out.find("pdf <REPORT.htm>", pdf + 10), std::string::npos);  // listed once
  EXPECT_EQ(help.out.find("Only in builds with the GUI"), std::string::npos);
  EXPECT_EQ(help.out.find("picture <file.mvl>", picture + 10), std::string::npos);
  ASSERT_NE(FindCommand("pdf"), nullptr);
  const test::CliRun pdfHelp = test::Cli({"pdf", "--help"});
  EXPECT_EQ(pdfHelp.out.find("Only in builds with the GUI"), std::string::npos);
  EXPECT_TRUE(pdfHelp.out.starts_with("Usage: morvalen-cli pdf <REPORT.htm> <OUT.pdf>")) << pdfHelp.out;
}

}  // namespace
}  // namespace mv::cli
#else
// Without the GUI the commands that draw say so.
TEST(DrawingAddOn, WithoutTheGuiPdfSaysItCannotPrint) {
  const mv::test::CliRun pdf = mv::test::Cli({"pdf", "report.htm", "out.pdf"});
  EXPECT_EQ(pdf.code, mv::cli::kExitFailed);
  EXPECT_EQ(pdf.err, "pdf: this build of morvalen-cli has no GUI and cannot print reports\n");
  EXPECT_EQ(mv::test::Cli({"picture", "a.mvl"}).code, mv::cli::kExitUsage);
}
#endif
