#pragma once
// The dataset report's pictures drawn by the chart and histogram windows' painters into
// pictures of the report kind's size: what the windows would show for the picture's chart kinds
// or histogram options, block, sample range and parameters, in the report's language. The
// figures are computed in order on the calling thread; the drawing and encoding of the pictures
// run on a few threads (each into its own image), so the files come out as they would in order.

#include <string>
#include <string_view>

#include "reports/dataset_report.h"

namespace mv::render {

class ReportPictureRenderer final : public IReportPictures {
 public:
  // `threads` 0: as many as the machine has cores (at most the number of pictures).
  explicit ReportPictureRenderer(unsigned threads = 0) : m_threads(threads) {}

  std::vector<ReportPictureOutcome> Produce(const ReportPictureContext& context,
                                            std::span<const ReportPictureJob> jobs) override;
  bool WriteProcessPicture(std::string_view bytes, const std::string& path, int& width, int& height) override;

 private:
  unsigned m_threads;
};

// Installs a renderer for the lifetime of the object (the previous one back after).
class ScopedReportPictures {
 public:
  ScopedReportPictures() : m_previous(InstallReportPictures(&m_renderer)) {}
  ~ScopedReportPictures() { InstallReportPictures(m_previous); }
  ScopedReportPictures(const ScopedReportPictures&) = delete;
  ScopedReportPictures& operator=(const ScopedReportPictures&) = delete;

 private:
  ReportPictureRenderer m_renderer;
  IReportPictures* m_previous;
};

}  // namespace mv::render
