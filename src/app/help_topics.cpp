#include "app/help_topics.h"

#include <array>
#include <utility>

namespace mv {
namespace {

// Window and page object names and the guide's sections that tell of them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTopics{{
    {"frmSample", "Entering samples"},
    {"frmAltSample", "Entering samples"},
    {"frmBlock", "The block window"},
    {"frmDatasetSPC", "The dataset window"},
    {"TfrmDatasetMSA", "Gauge studies in the program: the study editor, data entry and charts"},
    {"TfrmMSAInspection", "The study editor"},
    {"frmChart", "Chart and histogram windows"},
    {"frmHistogram", "Chart and histogram windows"},
    {"frmCorrMatrix", "Correlation matrix window"},
    {"Type1Window", "Type 1 gauge study: `morvalen-cli gauge-type1`"},
    {"frmDatasetHistory", "The dataset history"},
    {"reportViewer", "The report viewer"},
    {"dlgSettings", "Platform adaptations"},
    {"frmReportSettings", "Dataset reports: \"Отчет\" in the program and `morvalen-cli report`"},
    {"frmFileImport", "Measurements from spreadsheets, text tables and the clipboard"},
    {"frmClipboardImport", "Measurements from spreadsheets, text tables and the clipboard"},
    {"frmUniListView", "Reference books of measurement-system studies"},
    {"frmMain", ""},
}};

// The level of a markdown heading line ("## x": 2), 0 for another line.
int HeadingLevel(std::string_view line) {
  std::size_t level = 0;
  while (level < line.size() && line[level] == '#') ++level;
  return level > 0 && level < line.size() && line[level] == ' ' ? static_cast<int>(level) : 0;
}

}  // namespace

std::string_view HelpHeadingFor(std::string_view objectName) {
  for (const auto& [name, heading] : kTopics) {
    if (name == objectName) return heading;
  }
  return {};
}

std::string_view HelpHeadingFor(const std::vector<std::string>& objectNames) {
  for (const std::string& name : objectNames) {
    if (const std::string_view heading = HelpHeadingFor(name); !heading.empty()) return heading;
  }
  return {};
}

std::string GuideSection(std::string_view guide, std::string_view heading) {
  // Lines with their offsets; a section runs from its heading to the next one as high or higher.
  std::size_t start = std::string_view::npos;
  int level = 0;
  std::size_t end = guide.size();
  bool inCode = false;
  for (std::size_t at = 0; at < guide.size();) {
    std::size_t next = guide.find('\n', at);
    if (next == std::string_view::npos) next = guide.size();
    const std::string_view line = guide.substr(at, next - at);
    if (line.substr(0, 3) == "```") inCode = !inCode;
    const int h = inCode ? 0 : HeadingLevel(line);
    if (h > 0) {
      if (start == std::string_view::npos) {
        if (!heading.empty() && line.substr(static_cast<std::size_t>(h) + 1) == heading) {
          start = at;
          level = h;
        }
      } else if (h <= level) {
        end = at;
        break;
      }
    }
    at = next + 1;
  }
  if (start != std::string_view::npos) return std::string(guide.substr(start, end - start));
  // The guide's beginning: up to its first second-level heading.
  inCode = false;
  for (std::size_t at = 0; at < guide.size();) {
    std::size_t next = guide.find('\n', at);
    if (next == std::string_view::npos) next = guide.size();
    const std::string_view line = guide.substr(at, next - at);
    if (line.substr(0, 3) == "```") inCode = !inCode;
    if (!inCode && HeadingLevel(line) == 2) return std::string(guide.substr(0, at));
    at = next + 1;
  }
  return std::string(guide);
}

}  // namespace mv
