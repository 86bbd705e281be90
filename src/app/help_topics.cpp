/*
 * Holds the table from window and page object names to manual pages and answers lookups in it. A
 * single name gives its page or an empty view; a list of names gives the page of the first one
 * found, or the contents page. PageTitle scans a markdown page line by line for its first heading
 * outside fenced code.
 */
#include "app/help_topics.h"

namespace mv {

// The table is a function-local static built on the first call; its views point into string
// literals, so the views that are returned stay valid while the program runs. Several names share
// one page.
const std::vector<HelpTopic>& HelpTopics() {
  // Window and page object names and the manual pages that tell of them.
  static const std::vector<HelpTopic> kTopics{
      {"frmMain", "main-window.md"},
      {"frmDatasetSPC", "dataset-window.md"},
      {"frmSampleFilter", "dataset-window.md"},
      {"frmFilterCondition", "dataset-window.md"},
      {"dlgVarParameter", "dataset-window.md"},
      {"dlgAltParameter", "dataset-window.md"},
      {"dlgBlockEditor", "dataset-window.md"},
      {"dlgScaleEditor", "dataset-window.md"},
      {"dlgClassEditor", "dataset-window.md"},
      {"frmBlock", "block-window.md"},
      {"frmSample", "entering-samples.md"},
      {"frmAltSample", "entering-samples.md"},
      {"frmChart", "charts.md"},
      {"frmHistogram", "histogram.md"},
      {"frmCorrMatrix", "correlation.md"},
      {"frmDatasetHistory", "dataset-history.md"},
      {"reportViewer", "reports.md"},
      {"frmReportSettings", "reports.md"},
      {"dlgReportLists", "report-kinds.md"},
      {"dlgReportKind", "report-kinds.md"},
      {"dlgAttestKind", "report-kinds.md"},
      {"dlgMetasymbols", "report-kinds.md"},
      {"dlgSettings", "settings.md"},
      {"dlgGageList", "settings.md"},
      {"dlgGageEditor", "settings.md"},
      {"frmFileImport", "import.md"},
      {"frmClipboardImport", "import.md"},
      {"frmMefImport", "import.md"},
      {"dlgMefImportOptions", "import.md"},
      {"frmSmpImport", "import.md"},
      {"TfrmDatasetMSA", "msa-studies.md"},
      {"TfrmMSAInspection", "msa-studies.md"},
      {"frmMsaChartOptions", "msa-studies.md"},
      {"frmMsaReportSettings", "msa-studies.md"},
      {"frmUniListView", "msa-reference-books.md"},
      {"Type1Window", "type1.md"},
  };
  return kTopics;
}

std::string_view HelpPageFor(std::string_view objectName) {
  // A linear search in table order; the first entry with an equal name wins.
  for (const HelpTopic& topic : HelpTopics()) {
    if (topic.objectName == objectName) return topic.page;
  }
  return {};
}

std::string_view HelpPageFor(const std::vector<std::string>& objectNames) {
  // Example: {"frmBlock", "frmMain"} gives "block-window.md" from the first name;
  // {"someUnknownName"} gives "index.md".
  for (const std::string& name : objectNames) {
    if (const std::string_view page = HelpPageFor(name); !page.empty()) return page;
  }
  return kHelpIndexPage;
}

std::string PageTitle(std::string_view markdown) {
  bool inCode = false;
  for (std::size_t at = 0; at < markdown.size();) {
    std::size_t next = markdown.find('\n', at);
    // A last line with no newline ends at the end of the text.
    if (next == std::string_view::npos) next = markdown.size();
    std::string_view line = markdown.substr(at, next - at);
    // Drops the carriage return of a CRLF line so that the fence and heading tests see the same
    // text for both line endings.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Each line that starts with three backticks toggles the fence state; the fence line itself
    // starts with no '#' and is never a heading.
    if (line.substr(0, 3) == "```") inCode = !inCode;
    std::size_t level = 0;
    while (level < line.size() && line[level] == '#') ++level;
    // A heading needs at least one '#' followed by a space, so "#Title" and a lone "#" are
    // skipped.
    if (!inCode && level > 0 && level < line.size() && line[level] == ' ') {
      std::string_view title = line.substr(level + 1);
      while (!title.empty() && (title.back() == ' ' || title.back() == '#')) title.remove_suffix(1);
      return std::string(title);
    }
    at = next + 1;
  }
  return {};
}

}  // namespace mv
