/*
 * Turns each report picture job into a model that can be drawn, while a message handler that shows
 * nothing is installed. PrepareReportPictures owns the loop and the SilentMessages guard, which
 * stays in place for every job and puts the previous handler back when it goes out of scope. The
 * job's picture type decides between histograms and a chart pair, both over the report's single
 * block and sample range. A model whose type is unknown, whose chart fails to build or whose
 * histograms find no data keeps ok false and gets a reason string instead.
 */
#include "app/report_picture_models.h"

#include <array>
#include <optional>

#include "analysis/chart_texts.h"
#include "platform/messages.h"
#include "platform/services.h"
#include "reports/metasymbols.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// The report shows no window while it computes its pictures: a picture without data is left out.
class SilentMessages final : public platform::IMessageWindows {
 public:
  // Installs itself as the current handler and keeps what Install returns, so the destructor can
  // put that handler back; copying is deleted so the restore happens once.
  SilentMessages() : m_previous(platform::Install<platform::IMessageWindows>(this)) {}
  ~SilentMessages() override { platform::Install<platform::IMessageWindows>(m_previous); }
  SilentMessages(const SilentMessages&) = delete;
  SilentMessages& operator=(const SilentMessages&) = delete;
  // Every message is swallowed, and whoever asked gets the answer false.
  bool Show(platform::TMsgWinParams&) override { return false; }

 private:
  platform::IMessageWindows* m_previous;
};

SampleSelection SelectionOf(const ReportPictureContext& c) {
  SampleSelection s;
  s.dataset = c.dataset;
  s.blocks = {c.block};
  s.wholeBlocks = false;
  // The report's first and last sample positions are narrowed into the selection's 16-bit fields;
  // only the report's one block is selected.
  s.from = static_cast<std::uint16_t>(c.firstSample);
  s.to = static_cast<std::uint16_t>(c.lastSample);
  return s;
}

void PrepareChart(const ReportPictureContext& c, const ReportPictureJob& job, const TPictureType& type,
                  ReportPictureModel& p) {
  TChartOptions options = job.image->chart;
  options.language = c.lang;
  TChartTask task;
  task.selection = SelectionOf(c);
  task.parameters = job.parameters;
  // Parameters beyond TChartTask::kMaxParameters are dropped, keeping the first ones in the job's
  // order.
  if (task.parameters.size() > TChartTask::kMaxParameters) task.parameters.resize(TChartTask::kMaxParameters);
  const std::array<std::optional<ChartKind>, 2>& kinds = type.chartKinds;
  // At most two charts, upper first. An empty slot is skipped, and the first failed build stops
  // the loop with the builder's message, leaving ok false and any chart already built in p.charts.
  for (const std::optional<ChartKind>& kind : kinds) {
    if (!kind) continue;
    auto chart = std::make_unique<TChart>();
    const ChartBuildResult built = BuildChart(*chart, task, *kind, options);
    if (!built.ok) {
      p.reason = built.message;
      return;
    }
    p.charts.push_back(std::move(chart));
  }
  // Both kinds empty means no chart was built at all.
  if (p.charts.empty()) {
    p.reason = "no chart kind";
    return;
  }
  p.chartOptions = options;
  // The caption uses the upper kind, the optional lower kind and the same selection the charts
  // were built from.
  p.caption = ChartWindowCaption(*kinds[0], kinds[1], task.selection, c.lang);
  p.ok = true;
}

void PrepareHistograms(const ReportPictureContext& c, const ReportPictureJob& job, ReportPictureModel& p) {
  std::vector<int> params = job.parameters;
  // At most kMaxHistograms parameters, in the job's order.
  if (params.size() > kMaxHistograms) params.resize(kMaxHistograms);
  p.histograms = std::make_unique<HistogramWindowLogic>(*c.dataset, SelectionOf(c), params, job.image->histogram);
  p.histograms->SetLanguage(c.lang);
  // A Recompute result of 0 means nothing to draw; the logic object still stays in p.histograms.
  if (p.histograms->Recompute() == 0) {
    p.reason = "no data for a histogram";
    return;
  }
  // The drawings point into the logic object, so p.histograms must live as long as they do.
  p.drawings = p.histograms->Drawings();
  // The typed title may hold metasymbols: the parameter's own values go in.
  for (std::size_t i = 0; i < p.drawings.size() && i < params.size(); ++i) {
    std::string title = p.drawings[i].title;
    // Only titles containing '%' are substituted, using the parameter drawn at the same index; the
    // title is replaced only when substitution reports success, otherwise the typed title stays.
    if (title.find('%') != std::string::npos && SubstituteSpcText(*c.dataset, title, params[i], {}, c.block)) {
      p.drawings[i].title = title;
    }
  }
  p.ok = true;
}

}  // namespace

std::vector<ReportPictureModel> PrepareReportPictures(const ReportPictureContext& context,
                                                      std::span<const ReportPictureJob> jobs) {
  // Sized up front so models[i] always answers jobs[i], whatever happens to the job.
  std::vector<ReportPictureModel> models(jobs.size());
  // Lives for the whole loop, so message windows raised while charts or histograms are computed
  // are suppressed for all jobs.
  SilentMessages silent;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const TPictureType* type = FindPictureType(jobs[i].image->type);
    if (!type) {
      models[i].reason = "unknown picture type";
    } else if (type->Histogram()) {
      PrepareHistograms(context, jobs[i], models[i]);
    } else {
      PrepareChart(context, jobs[i], *type, models[i]);
    }
  }
  return models;
}

}  // namespace mv
