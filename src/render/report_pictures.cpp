#include "render/report_pictures.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "analysis/chart_texts.h"
#include "analysis/control_chart.h"
#include "app/histogram_window_logic.h"
#include "platform/messages.h"
#include "platform/services.h"
#include "render/chart_painter.h"
#include "render/histogram_painter.h"
#include "render/picture.h"
#include "reports/metasymbols.h"
#include "spc/dataset_spc.h"

namespace mv::render {
namespace {

// The report shows no window while it computes its pictures: a picture without data is left out.
class SilentMessages final : public platform::IMessageWindows {
 public:
  SilentMessages() : m_previous(platform::Install<platform::IMessageWindows>(this)) {}
  ~SilentMessages() override { platform::Install<platform::IMessageWindows>(m_previous); }
  SilentMessages(const SilentMessages&) = delete;
  SilentMessages& operator=(const SilentMessages&) = delete;
  bool Show(platform::TMsgWinParams&) override { return false; }

 private:
  platform::IMessageWindows* m_previous;
};

// What one picture needs for drawing, computed beforehand.
struct Prepared {
  bool ok = false;
  std::string reason;
  // A chart pair.
  std::vector<std::unique_ptr<TChart>> charts;
  ChartPaintOptions paint[2];
  std::string caption;
  // Histograms.
  std::unique_ptr<HistogramWindowLogic> histograms;
  std::vector<HistogramDrawing> drawings;
  HistogramPaintOptions histogramPaint;
};

SampleSelection SelectionOf(const ReportPictureContext& c) {
  SampleSelection s;
  s.dataset = c.dataset;
  s.blocks = {c.block};
  s.wholeBlocks = false;
  s.from = static_cast<std::uint16_t>(c.firstSample);
  s.to = static_cast<std::uint16_t>(c.lastSample);
  return s;
}

void PrepareChart(const ReportPictureContext& c, const ReportPictureJob& job, const TPictureType& type, Prepared& p) {
  TChartOptions options = job.image->chart;
  options.language = c.lang;
  TChartTask task;
  task.selection = SelectionOf(c);
  task.parameters = job.parameters;
  if (task.parameters.size() > TChartTask::kMaxParameters) task.parameters.resize(TChartTask::kMaxParameters);
  std::optional<ChartKind> kinds[2];
  for (int k = 0; k < 2; ++k) {
    if (type.chartKinds[static_cast<std::size_t>(k)] != 0) kinds[k] = static_cast<ChartKind>(type.chartKinds[static_cast<std::size_t>(k)]);
  }
  for (int k = 0; k < 2; ++k) {
    if (!kinds[k]) continue;
    auto chart = std::make_unique<TChart>();
    const ChartBuildResult built = BuildChart(*chart, task, *kinds[k], options);
    if (!built.ok) {
      p.reason = built.message;
      return;
    }
    p.paint[p.charts.size()] = ChartPaintOptionsFor(*chart, *c.dataset, options);
    p.charts.push_back(std::move(chart));
  }
  if (p.charts.empty()) {
    p.reason = "no chart kind";
    return;
  }
  p.caption = ChartWindowCaption(*kinds[0], kinds[1], task.selection, c.lang);
  p.ok = true;
}

void PrepareHistograms(const ReportPictureContext& c, const ReportPictureJob& job, Prepared& p) {
  std::vector<int> params = job.parameters;
  if (params.size() > 6) params.resize(6);
  p.histograms = std::make_unique<HistogramWindowLogic>(*c.dataset, SelectionOf(c), params, job.image->histogram);
  p.histograms->SetLanguage(c.lang);
  if (p.histograms->Recompute() == 0) {
    p.reason = "no data for a histogram";
    return;
  }
  p.drawings = p.histograms->Drawings();
  // The typed title may hold metasymbols: the parameter's own values go in.
  for (std::size_t i = 0; i < p.drawings.size() && i < params.size(); ++i) {
    std::string title = p.drawings[i].title;
    if (title.find('%') != std::string::npos && SubstituteSpcText(*c.dataset, title, params[i], {}, c.block)) {
      p.drawings[i].title = title;
    }
  }
  p.histogramPaint.histogram = p.histograms->Options();
  p.histogramPaint.lang = c.lang;
  p.ok = true;
}

ReportPictureOutcome Draw(const ReportPictureContext& c, const ReportPictureJob& job, const Prepared& p) {
  const int width = c.graph.width;
  const int height = c.graph.HeightPixels();
  QImage image = BlankPicture(width, height);
  {
    QPainter painter(&image);
    const QRectF rect(0, 0, width, height);
    if (p.histograms) {
      PaintHistograms(painter, rect, p.drawings, p.histogramPaint, {});
    } else {
      const TChart* lower = p.charts.size() > 1 ? p.charts[1].get() : nullptr;
      PaintChartPair(painter, rect, p.caption, *p.charts[0], lower, p.paint[0], p.paint[1]);
    }
  }
  std::string error;
  if (!SavePicture(image, job.path, error)) return {false, error};
  return {true, {}};
}

}  // namespace

std::vector<ReportPictureOutcome> ReportPictureRenderer::Produce(const ReportPictureContext& context,
                                                                 std::span<const ReportPictureJob> jobs) {
  std::vector<ReportPictureOutcome> out(jobs.size());
  std::vector<Prepared> prepared(jobs.size());
  {
    SilentMessages silent;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const TPictureType* type = FindPictureType(jobs[i].image->type);
      if (!type) {
        prepared[i].reason = "unknown picture type";
      } else if (type->Histogram()) {
        PrepareHistograms(context, jobs[i], prepared[i]);
      } else {
        PrepareChart(context, jobs[i], *type, prepared[i]);
      }
      if (!prepared[i].ok) out[i] = {false, prepared[i].reason};
    }
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      if (prepared[i].ok) out[i] = Draw(context, jobs[i], prepared[i]);
    }
  };
  unsigned threads = m_threads != 0 ? m_threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, jobs.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return out;
}

bool ReportPictureRenderer::WriteProcessPicture(std::string_view bytes, const std::string& path, int& width,
                                                int& height) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
  if (image.isNull()) return false;
  std::string error;
  if (!SavePicture(image, path, error)) return false;
  width = image.width();
  height = image.height();
  return true;
}

}  // namespace mv::render
