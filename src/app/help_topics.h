#pragma once
// Help on F1: the user guide's section for the window the key is pressed in. The guide is
// markdown; a window is known by the object name of its window or page (the first of the focus
// widget's ancestors that has a section), and a window without one gets the guide's beginning.

#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The heading of the guide's section for a window or page object name; "" when there is none.
std::string_view HelpHeadingFor(std::string_view objectName);

// The first heading any of the names (innermost first) has; "" when none has one.
std::string_view HelpHeadingFor(const std::vector<std::string>& objectNames);

// The section of a markdown text under `heading` (a line "## heading" of any level): from that
// line to the next heading of the same or a higher level. With no heading, or one the text does
// not hold, the text up to its first second-level heading.
std::string GuideSection(std::string_view guide, std::string_view heading);

}  // namespace mv
