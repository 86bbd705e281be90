#pragma once
// Help on F1: the manual's page for the window the key is pressed in. The manual is a set of
// markdown pages (docs/manual, carried in the program's resources); a window is known by the
// object name of its window or page (the first of the focus widget's ancestors that has a page),
// and a window without one gets the contents page.

#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The manual's contents page.
inline constexpr std::string_view kHelpIndexPage = "index.md";

// The manual page (a file name in docs/manual) for a window or page object name; "" when none.
std::string_view HelpPageFor(std::string_view objectName);

// The page of the first of the names (innermost first) that has one; the contents page when
// none has.
std::string_view HelpPageFor(const std::vector<std::string>& objectNames);

// Every object name that has a page, with its page, in the order of the table.
struct HelpTopic {
  std::string_view objectName;
  std::string_view page;
};
const std::vector<HelpTopic>& HelpTopics();

// The text of a markdown page's first heading of any level ("# Title" gives "Title"), outside
// fenced code; "" when the page has none.
std::string PageTitle(std::string_view markdown);

}  // namespace mv
