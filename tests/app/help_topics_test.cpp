#include "app/help_topics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace mv {
namespace {

const char kGuide[] =
    "# Program\n"
    "Intro.\n"
    "## First\n"
    "One.\n"
    "```sh\n"
    "## not a heading inside code\n"
    "```\n"
    "### Sub\n"
    "Deeper.\n"
    "## Second\n"
    "Two.\n";

TEST(HelpTopics, ASectionRunsToTheNextHeadingAsHigh) {
  const struct {
    const char* heading;
    const char* expected;
  } kCases[] = {
      {"First", "## First\nOne.\n```sh\n## not a heading inside code\n```\n### Sub\nDeeper.\n"},
      {"Sub", "### Sub\nDeeper.\n"},
      {"Second", "## Second\nTwo.\n"},
      {"", "# Program\nIntro.\n"},         // no section: the beginning
      {"Missing", "# Program\nIntro.\n"},  // a heading the guide lacks: the beginning too
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.heading);
    EXPECT_EQ(GuideSection(kGuide, c.heading), c.expected);
  }
}

// The innermost named window or page with a section wins; every section named is in the guide the
// program carries (the README), so F1 never shows the beginning instead by a typo.
TEST(HelpTopics, EveryWindowsSectionIsInTheGuide) {
  EXPECT_EQ(HelpHeadingFor(std::vector<std::string>{"edtCell", "grdPoints", "frmSample", "frmBlock"}),
            "Entering samples");
  EXPECT_EQ(HelpHeadingFor(std::vector<std::string>{"x", "frmMain"}), "");
  std::ifstream in(MV_SOURCE_DIR "/README.md");
  std::stringstream guide;
  guide << in.rdbuf();
  ASSERT_FALSE(guide.str().empty());
  for (const char* window : {"frmSample", "frmBlock", "frmDatasetSPC", "TfrmDatasetMSA", "TfrmMSAInspection",
                             "frmChart", "frmHistogram", "frmCorrMatrix", "Type1Window", "frmDatasetHistory",
                             "reportViewer", "dlgSettings", "frmReportSettings", "frmFileImport", "frmUniListView"}) {
    SCOPED_TRACE(window);
    const std::string heading(HelpHeadingFor(window));
    ASSERT_FALSE(heading.empty());
    EXPECT_NE(GuideSection(guide.str(), heading).find("# " + heading + "\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace mv
