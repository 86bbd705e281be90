/*
 * Turns report picture jobs into files. PrepareReportPictures builds every model once on the
 * calling thread, and each job's painter options are derived from its model. A few threads then
 * draw and save the pictures, taking job indices from a shared counter. Each outcome goes into its
 * job's own slot, so results keep job order. WriteProcessPicture separately decodes image bytes,
 * re-saves them, and reports the size.
 */
#include "render/report_pictures.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "app/report_picture_models.h"
#include "render/chart_painter.h"
#include "render/histogram_painter.h"
#include "render/picture.h"

namespace mv::render {
namespace {

// What one picture is drawn with: its model and the painters' options.
struct Prepared {
  ReportPictureModel model;
  // Options for the upper and lower chart. Only as many as the model has charts, at most two, are
  // filled.
  ChartPaintOptions paint[2];
  HistogramPaintOptions histogramPaint;
};

ReportPictureOutcome Draw(const ReportPictureContext& c, const ReportPictureJob& job, const Prepared& p) {
  const int width = c.graph.width;
  const int height = c.graph.HeightPixels();
  QImage image = BlankPicture(width, height);
  {
    QPainter painter(&image);
    const QRectF rect(0, 0, width, height);
    const ReportPictureModel& m = p.model;
    if (m.histograms) {
      PaintHistograms(painter, rect, m.drawings, p.histogramPaint, {});
    } else {
      // A model with a single chart is drawn with no lower chart.
      const TChart* lower = m.charts.size() > 1 ? m.charts[1].get() : nullptr;
      PaintChartPair(painter, rect, m.caption, *m.charts[0], lower, p.paint[0], p.paint[1]);
    }
  }
  std::string error;
  // A failed save yields SavePicture's one-line reason as the outcome.
  if (!SavePicture(image, job.path, error)) return {false, error};
  return {true, {}};
}

}  // namespace

std::vector<ReportPictureOutcome> ReportPictureRenderer::Produce(const ReportPictureContext& context,
                                                                 std::span<const ReportPictureJob> jobs) {
  std::vector<ReportPictureOutcome> out(jobs.size());
  // The models come back indexed like jobs, so models[i] belongs to jobs[i].
  std::vector<ReportPictureModel> models = PrepareReportPictures(context, jobs);
  std::vector<Prepared> prepared(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    Prepared& p = prepared[i];
    p.model = std::move(models[i]);
    // A failed model's outcome is set here, and the workers skip it, keeping its reason.
    if (!p.model.ok) {
      out[i] = {false, p.model.reason};
    } else if (p.model.histograms) {
      p.histogramPaint.histogram = p.model.histograms->Options();
      p.histogramPaint.lang = context.lang;
    } else {
      for (std::size_t k = 0; k < p.model.charts.size() && k < 2; ++k) {
        p.paint[k] = ChartPaintOptionsFor(*p.model.charts[k], p.model.chartOptions);
      }
    }
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The post-increment on the atomic hands each index to exactly one thread. out[i] and
    // prepared[i] are therefore touched by one thread only, with no lock.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      if (prepared[i].model.ok) out[i] = Draw(context, jobs[i], prepared[i]);
    }
  };
  // A count of 0 means hardware_concurrency, at least 1, capped at the number of jobs. For
  // example, 8 cores and 3 jobs give 3 threads.
  unsigned threads = m_threads != 0 ? m_threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  // The calling thread is itself a worker, so only threads - 1 extra threads are started.
  work();
  for (std::thread& t : pool) t.join();
  return out;
}

bool ReportPictureRenderer::WriteProcessPicture(std::string_view bytes, const std::string& path, int& width,
                                                int& height) {
  // QImage::fromData takes an int length, so empty data and data longer than an int are refused
  // first.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  if (image.isNull()) return false;
  std::string error;
  if (!SavePicture(image, path, error)) return false;
  // width and height are written only on success.
  width = image.width();
  height = image.height();
  return true;
}

}  // namespace mv::render
