#include "app/help_topics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mv {
namespace {

TEST(HelpTopics, PageTitleIsTheFirstHeadingOutsideCode) {
  const struct {
    const char* markdown;
    const char* title;
  } kCases[] = {
      {"# The block window\nText.\n## Keys\n", "The block window"},
      {"```sh\n# a comment, not a heading\n```\n## Second level\n", "Second level"},
      {"#not a heading\n\n### Deeper ###\r\n", "Deeper"},
      {"Text only.\n", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(PageTitle(c.markdown), c.title);
  }
}

// The innermost named window or page with a page wins, the contents page when none has one;
// every page named is a page of the manual with a title, so F1 never falls back by a typo.
TEST(HelpTopics, EveryWindowsPageIsInTheManual) {
  EXPECT_EQ(HelpPageFor(std::vector<std::string>{"edtCell", "grdPoints", "frmSample", "frmBlock"}),
            "entering-samples.md");
  EXPECT_EQ(HelpPageFor(std::vector<std::string>{"x", "", "y"}), kHelpIndexPage);
  EXPECT_EQ(HelpPageFor("nothing"), "");
  const std::filesystem::path manual = MV_SOURCE_DIR "/docs/manual";
  for (const HelpTopic& topic : HelpTopics()) {
    SCOPED_TRACE(std::string(topic.objectName));
    std::ifstream in(manual / std::string(topic.page));
    ASSERT_TRUE(in.good()) << topic.page;
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_FALSE(PageTitle(page.str()).empty());
  }
  EXPECT_TRUE(std::filesystem::exists(manual / std::string(kHelpIndexPage)));
}

}  // namespace
}  // namespace mv
