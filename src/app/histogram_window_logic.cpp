/*
 * Builds what the histogram window shows: one histogram per chosen quantitative parameter over a
 * shared sample selection, each with its title, mouse texts, statistic lines, tail analysis, box
 * plot and setup advice, plus histograms of Box-Cox or Johnson transformed values. The constructor
 * creates the tasks and expands their titles; Recompute fills the histograms through
 * ComputeHistograms and rebuilds m_stats, one statistics record per histogram. m_histos, m_stats
 * and m_titles are matched by index, and each reader checks the index against the vectors it uses.
 * Until Recompute has run, m_stats is empty and the readers that need it give nothing.
 */
#include "app/histogram_window_logic.h"

#include <algorithm>
#include <cmath>

#include "analysis/chart_texts.h"
#include "analysis/normality.h"
#include "core/catalogue.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "reports/metasymbols.h"

namespace mv {

namespace {

// The box plot's figures as BoxPlotText writes them, in English words.
std::string BoxPlotTextEnglish(const TBoxPlot& b, int decimals) {
  // A box plot that was not computed gives only a fixed text.
  if (!b.computed) return "not computed";
  std::string text = "lower whisker: " + FormatFixed(b.lower.end, decimals) + ", quartile Q1 (25%)";
  // Equal quartiles are collapsed: with q1 = q3 = 5 and 2 decimals the text reads "quartile Q1
  // (25%) = median = quartile Q3 (75%): 5.00".
  if (SameValue(b.q3, b.q1)) {
    text += " = median =";
  } else {
    text += ": " + FormatFixed(b.q1, decimals) + ", median: " + FormatFixed(b.median, decimals) + ",";
  }
  text += " quartile Q3 (75%): " + FormatFixed(b.q3, decimals) + ", upper whisker: " + FormatFixed(b.upper.end, decimals) +
          ", outliers: " + FormatInt(b.outlierCount) + " of " + FormatInt(b.count);
  return text;
}

// The setup advice as SetupRecommendation words it, in English.
std::string SetupAdviceEnglish(const SetupAdvice& a, int decimals, const std::string& unit) {
  // A centred process says "no" shift when |diff| is below kSameEpsilon, else "practically no".
  if (a.centred) {
    return std::string("The process is perfectly centred\r(") + (std::fabs(a.diff) < kSameEpsilon ? "no" : "practically no") +
           " shift of the setting from the target)";
  }
  // The sign of diff gives the direction, and the size is printed with one decimal more than the
  // data: diff -0.025, decimals 2 and unit "mm" give "down by" then "0.025 mm".
  return std::string("A shift of the setting ") + (a.diff >= 0 ? "up" : "down") + " by \r" +
         FormatFixed(std::fabs(a.diff), decimals + 1) + " " + unit + " is recommended";
}

}  // namespace

std::string SigmaLevelError() {
  return "Неверно указан уровень сигма (целые числа от 1 до " + FormatInt(kMaxSigmaLevel) + ")";
}

std::optional<int> CheckSigmaLevel(std::string_view text) {
  // Only whole numbers from 1 to kMaxSigmaLevel pass; anything else shows the error and gives
  // nullopt.
  const auto k = ParseInteger(text, 1, kMaxSigmaLevel);
  if (!k) {
    ShowError(SigmaLevelError());
    return std::nullopt;
  }
  return static_cast<int>(*k);
}

std::string BinMouseText(const THistogram& histogram, int bin, int decimals) {
  const HistogramBin* b = histogram.Bin(bin);
  if (!b) return {};
  // A histogram with no values gives 0%, avoiding a division by zero; 12 of 80 values gives 15.0%.
  const double share = histogram.valueCount > 0 ? 100.0 * b->count / histogram.valueCount : 0;
  // The bin's edges are printed with one decimal more than the data.
  return "Столбец " + FormatInt(bin) + ":  " + FormatInt(b->count) + " (" + FormatFixed(share, 1) + "%,  от " +
         FormatFixed(b->lower, decimals + 1) + " до " + FormatFixed(b->upper, decimals + 1) + ")";
}

std::string UniqueValueMouseText(const UniqueValue& value, int decimals) {
  return " Значение " + FormatFixed(value.value, decimals) + ":  " + FormatInt(value.count) + " шт";
}

HistogramWindowLogic::HistogramWindowLogic(const TDatasetSPC& dataset, SampleSelection selection,
                                           const std::vector<int>& parameters, const HistogramOptions& options)
    : m_dataset(&dataset), m_options(options) {
  // The selection is pointed at this dataset whatever the caller had set.
  selection.dataset = &dataset;
  // Parameters are taken in the given order up to kMaxHistograms; unknown positions,
  // non-quantitative parameters and tags are skipped and do not count toward the limit.
  for (const int p : parameters) {
    if (m_histos.size() >= kMaxHistograms) break;
    const TSPCParameter* parameter = dataset.Parameter(p);
    if (!parameter || parameter->kind != DataKind::Var || parameter->IsTag()) continue;
    THisto h;
    h.task.selection = selection;
    h.task.parameter = p;
    h.task.title = options.title;
    m_histos.push_back(std::move(h));
  }
  ExpandTitles();
}

int HistogramWindowLogic::TitleBlock(std::size_t i) const {
  // A block number for the title only when exactly one block is selected; otherwise 0.
  const std::vector<int>& blocks = m_histos[i].task.selection.blocks;
  return blocks.size() == 1 ? blocks.front() : 0;
}

std::string HistogramWindowLogic::TitleBlockText(std::size_t i) const {
  return HistogramBlockDescription(*m_dataset, m_histos[i].task.selection.blocks);
}

void HistogramWindowLogic::ExpandTitles() {
  m_titles.clear();
  std::string firstError;
  // Every title is expanded from its task's template and kept even when substitution fails; only
  // the first error is shown, once, after all titles.
  for (std::size_t i = 0; i < m_histos.size(); ++i) {
    std::string title = m_histos[i].task.title;
    std::string error;
    if (!SubstituteSpcText(*m_dataset, title, m_histos[i].task.parameter, TitleBlockText(i), TitleBlock(i), &error) &&
        firstError.empty()) {
      firstError = error;
    }
    m_titles.push_back(std::move(title));
  }
  if (!firstError.empty()) ShowError(firstError);
}

bool HistogramWindowLogic::ExpandPrintTexts(std::string& header, std::string& caption) const {
  // With no histograms the print texts are still substituted, with parameter 0 and no block.
  if (m_histos.empty()) return SubstituteSpcPrintTexts(*m_dataset, header, caption, 0, {}, 0);
  return SubstituteSpcPrintTexts(*m_dataset, header, caption, m_histos.front().task.parameter, TitleBlockText(0),
                                 TitleBlock(0));
}

std::size_t HistogramWindowLogic::Recompute() {
  // Recomputes every histogram, then rebuilds the statistics from scratch so that they stay
  // matched with m_histos.
  ComputeHistograms(m_histos, m_options.keepParameterScale);
  m_stats.clear();
  m_stats.reserve(m_histos.size());
  for (const THisto& h : m_histos) {
    const SampleSelection& selection = h.task.selection;
    // A whole-block selection is passed as from 1, to 0; otherwise the selection's own bounds are
    // used.
    m_stats.push_back(ComputeParamStat(*m_dataset, h.task.parameter, selection.blocks,
                                       selection.wholeBlocks ? 1 : selection.from,
                                       selection.wholeBlocks ? 0 : selection.to));
  }
  // The number of histograms that loaded.
  return static_cast<std::size_t>(
      std::count_if(m_histos.begin(), m_histos.end(), [](const THisto& h) { return h.loaded; }));
}

bool HistogramWindowLogic::Adjust(int delta) {
  std::vector<int> before;
  // The bin counts are recorded first so that the outcome can be told after the recompute.
  for (const THisto& h : m_histos) before.push_back(h.histogram.binCount);
  for (THisto& h : m_histos) {
    // The adjustment stops where the count stops, so the other way answers at once.
    const int count = h.histogram.binCount;
    if ((delta > 0 && count >= 20) || (delta < 0 && count <= 5)) continue;
    // Example: a histogram at 20 bins keeps its adjustment on MoreBins, so a following FewerBins
    // lowers its count at once.
    h.histogram.userAdjustment += delta;
  }
  Recompute();
  // True when any histogram's bin count differs; an adjustment that leaves every count as it was
  // gives false.
  for (std::size_t i = 0; i < m_histos.size(); ++i) {
    if (m_histos[i].histogram.binCount != before[i]) return true;
  }
  return false;
}

bool HistogramWindowLogic::MoreBins() { return Adjust(+1); }
bool HistogramWindowLogic::FewerBins() { return Adjust(-1); }

void HistogramWindowLogic::SetOptions(const HistogramOptions& options) {
  m_options = options;
  // Each task's template is reset from the new options, then the titles are expanded before the
  // histograms are recomputed.
  for (THisto& h : m_histos) h.task.title = options.title;
  ExpandTitles();
  Recompute();
}

std::string HistogramWindowLogic::Title(std::size_t i) const {
  if (i >= m_histos.size()) return {};
  const THisto& h = m_histos[i];
  // The expanded title when there is one, else the template; a blank result falls back to the
  // parameter's name. With numbering, the second histogram of a parameter named "D" is titled "2.
  // D".
  std::string title = i < m_titles.size() ? m_titles[i] : h.task.title;
  if (Trim(title).empty()) {
    const TSPCParameter* parameter = m_dataset->Parameter(h.task.parameter);
    title = parameter ? parameter->name : std::string();
  }
  if (m_options.numberHistograms) title = FormatInt(static_cast<std::int64_t>(i + 1)) + ". " + title;
  if (m_options.addDatasetName) title += DatasetNameSuffix(*m_dataset);
  return title;
}

std::string HistogramWindowLogic::Caption() const {
  const bool one = m_histos.size() == 1;
  // Singular for a single histogram, plural otherwise.
  const char* head = one ? Tr(m_lang, "Гистограмма") : Tr(m_lang, "Гистограммы");
  return head + DatasetNameSuffix(*m_dataset);
}

void HistogramWindowLogic::SetRequestedBins(int bins) {
  // Only the tasks are changed; the new count takes effect at the next Recompute.
  for (THisto& h : m_histos) h.task.bins = bins;
}

std::string HistogramWindowLogic::BinText(std::size_t i, int bin) const {
  // Out-of-range or unloaded histograms give no text.
  if (i >= m_histos.size() || !m_histos[i].loaded) return {};
  return BinMouseText(m_histos[i].histogram, bin, m_histos[i].data.decimals);
}

std::string HistogramWindowLogic::ValueText(std::size_t i, std::size_t value) const {
  if (i >= m_histos.size() || !m_histos[i].loaded) return {};
  const auto& values = m_histos[i].histogram.uniqueValues;
  return value < values.size() ? UniqueValueMouseText(values[value], m_histos[i].data.decimals) : std::string();
}

StatisticLines HistogramWindowLogic::Statistics(std::size_t i) const {
  StatisticLines lines;
  if (i >= m_histos.size() || !m_histos[i].loaded) return lines;
  // The value count always comes first, ahead of the chosen indicators.
  lines.emplace_back("n", FormatInt(m_histos[i].histogram.valueCount));
  // The chosen indicators are columns of the parameter table, with their values over the
  // histogram's selection.
  for (auto& line : StatisticsBox(i, m_lang, m_levelUnit)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> HistogramWindowLogic::TailLines(std::size_t i) const {
  std::vector<std::string> lines;
  if (i >= m_histos.size() || !m_histos[i].loaded || !m_options.tailAnalysis) return lines;
  const THisto& h = m_histos[i];
  const auto lsl = h.data.tolerance.Get(ValueRange::kLower);
  const auto usl = h.data.tolerance.Get(ValueRange::kUpper);
  // Without a limit there is no tail to estimate (and no refusal to give).
  if (!lsl && !usl) return lines;
  // Missing normality gives a single refusal line instead of the two sides.
  const TailAnalysis tail = ComputeTailAnalysis(h.capability, h.histogram.normality);
  if (!tail.shown) {
    lines.emplace_back(Tr(m_lang, kTailNotNormal.data()));
    return lines;
  }
  // Each side is reported only when its limit exists.
  if (lsl) lines.push_back((Tr(m_lang, "Ниже LSL: ")) + TailText(tail, tail.percentBelow, m_levelUnit));
  if (usl) lines.push_back((Tr(m_lang, "Выше USL: ")) + TailText(tail, tail.percentAbove, m_levelUnit));
  return lines;
}

std::vector<HistogramDrawing> HistogramWindowLogic::Drawings() const {
  std::vector<HistogramDrawing> out;
  out.reserve(m_histos.size());
  // One drawing per histogram, including unloaded ones, which carry only their title and scale
  // group; d.histo points into m_histos, so a drawing is only good while m_histos is unchanged.
  for (std::size_t i = 0; i < m_histos.size(); ++i) {
    const THisto& h = m_histos[i];
    HistogramDrawing d;
    d.histo = &h;
    d.title = Title(i);
    if (h.loaded) {
      if (m_options.statistics) d.statistics = Statistics(i);
      if (m_options.uniqueCount) d.uniqueValues = UniqueValuesText(h.histogram, m_lang);
      d.tail = TailLines(i);
      if (m_options.boxPlot && h.histogram.boxPlot.computed) {
        // The English box plot text uses the local builder; the other language uses BoxPlotText
        // behind kBoxPlotTitle.
        d.boxPlotTitle = m_lang == Lang::En ? "Box plot - " + BoxPlotTextEnglish(h.histogram.boxPlot, h.data.decimals)
                                            : kBoxPlotTitle + BoxPlotText(h.histogram.boxPlot, h.data.decimals);
      }
      if (m_options.toleranceCentre) {
        d.advice = SetupRecommendation(h.data);
        // For English only the advice's text is replaced; its figures stay as SetupRecommendation
        // computed them.
        if (d.advice && m_lang == Lang::En) d.advice->text = SetupAdviceEnglish(*d.advice, h.data.decimals, h.data.unit);
      }
    }
    // Without a common parameter scale every histogram gets group 0.
    d.scaleGroup = m_options.keepParameterScale ? HistogramScaleOf(h) : 0;
    out.push_back(std::move(d));
  }
  return out;
}

const TParamStat* HistogramWindowLogic::Stats(std::size_t i) const {
  return i < m_stats.size() ? &m_stats[i] : nullptr;
}

std::vector<ExtendedRow> HistogramWindowLogic::ExtendedRowsOf(std::size_t i) const {
  // Needs a loaded histogram with finite statistics; attribute parameters give no rows.
  if (i >= m_histos.size() || i >= m_stats.size() || !m_histos[i].loaded || !m_stats[i].finite) return {};
  const TSPCParameter* parameter = m_dataset->Parameter(m_histos[i].task.parameter);
  if (!parameter || parameter->kind == DataKind::Attr) return {};
  const CapTolerance tolerance = ToleranceOf(*parameter);
  ExtendedSettings settings;
  // The level is kept in percent: 95 becomes 0.95.
  settings.level = m_options.confidenceLevel / 100.0;
  settings.method = m_options.extendedMethod;
  const CapabilityFigures figures = FiguresOf(m_stats[i]);
  const ExtendedAnalysis a = ComputeExtended(CollectAnalysedValues(m_histos[i].data), tolerance, figures,
                                             IntervalInputsOf(m_stats[i], tolerance), settings);
  return ExtendedRows(a, figures);
}

HistogramOptions HistogramWindowLogic::TransformedOptions() const {
  HistogramOptions o = m_options;
  o.normalCurve = true;
  o.statistics = false;
  o.boxPlot = false;
  o.tailAnalysis = false;
  o.toleranceCentre = false;
  return o;
}

HistogramWindowLogic::Transformed HistogramWindowLogic::TransformedHistograms() const {
  Transformed out;
  const CapMethod method = m_options.extendedMethod;
  // Only Box-Cox and Johnson give transformed values; any other method gives just a note.
  if (method != CapMethod::BoxCox && method != CapMethod::Johnson) {
    out.note = "Метод \"" + CapMethodName(method) + "\" не преобразует значения";
    return out;
  }
  std::vector<std::string> titles;
  out.histos.reserve(m_histos.size());  // the drawings point into it: no reallocation after
  for (std::size_t i = 0; i < m_histos.size(); ++i) {
    // Histograms without finite statistics, and attribute parameters, are skipped silently.
    if (i >= m_stats.size() || !m_histos[i].loaded || !m_stats[i].finite) continue;
    const TSPCParameter* parameter = m_dataset->Parameter(m_histos[i].task.parameter);
    if (!parameter || parameter->kind == DataKind::Attr) continue;
    const CapTolerance tolerance = ToleranceOf(*parameter);
    ExtendedSettings settings;
    // Only the transformation is wanted: tests and intervals are off and the transformed values
    // are kept.
    settings.tests = false;
    settings.intervals = false;
    settings.method = method;
    settings.keepTransformed = true;
    const ExtendedAnalysis a = ComputeExtended(CollectAnalysedValues(m_histos[i].data), tolerance,
                                               FiguresOf(m_stats[i]), IntervalInputsOf(m_stats[i], tolerance), settings);
    if (!a.hasMethod || !a.method.computed || a.method.transformed.size() < 2) {
      // Only the first refusal becomes the note, prefixed with that histogram's title.
      if (out.note.empty()) out.note = Title(i) + ": " + (a.method.refusal.empty() ? "нет преобразованных значений" : a.method.refusal);
      continue;
    }
    // Each transformed histogram is built in place and removed again on any failure, so out.histos
    // holds only loaded ones.
    THisto& t = out.histos.emplace_back();
    t.task = m_histos[i].task;
    const std::vector<double>& values = a.method.transformed;
    if (!t.data.Allocate(static_cast<std::int64_t>(values.size()))) {
      out.histos.pop_back();
      continue;
    }
    for (const double v : values) t.data.AddPoint(0, 1, 1, 1, true, true, v);
    // Enough decimals for the transformed spread (Box-Cox far from 1 may squeeze it a lot).
    const double spread = values.back() - values.front();
    // Example: a spread of 0.004 gives ceil(2.398) + 2 = 5 decimals; a spread of 250 gives -2 + 2
    // = 0; a zero spread gives 4; the result is clamped to 0..12.
    const int decimals = spread > 0 ? static_cast<int>(std::ceil(-std::log10(spread))) + 2 : 4;
    t.data.decimals = static_cast<std::uint8_t>(std::clamp(decimals, 0, 12));
    // The transformed limits exist only where the analysis gave them, and twoSided and limited
    // follow from them.
    const auto lsl = a.method.hasTransformedLsl ? std::optional<double>(a.method.transformedLsl) : std::nullopt;
    const auto usl = a.method.hasTransformedUsl ? std::optional<double>(a.method.transformedUsl) : std::nullopt;
    t.data.tolerance.Set(t.data.decimals, lsl, usl, std::nullopt);
    t.data.twoSided = lsl && usl;
    t.data.limited = lsl || usl;
    t.data.ComputeStatistics();
    t.histogram.Compute(t.data, 0);
    t.capability = HistogramCapability(t.data);
    // A histogram that did not compute, or whose figures are not finite, is dropped.
    t.loaded = t.histogram.computed && t.histogram.FiguresFinite();
    if (!t.loaded) {
      out.histos.pop_back();
      continue;
    }
    // Box-Cox titles show λ with at most 3 decimals; Johnson titles show the fitted family's name.
    std::string title = parameter->name + ": ";
    if (method == CapMethod::BoxCox) {
      title += "Бокс-Кокс, λ = " + FormatTrimmed(a.method.boxCox.lambda, 3);
    } else {
      title += "Джонсон " + std::string(JohnsonFamilyName(a.method.johnson.family));
    }
    titles.push_back(std::move(title));
  }
  // The drawings are made only after the loop, once out.histos no longer grows; titles was filled
  // only for the kept histograms, so it lines up with them by index.
  for (std::size_t k = 0; k < out.histos.size(); ++k) {
    HistogramDrawing d;
    d.histo = &out.histos[k];
    d.title = titles[k];
    out.drawings.push_back(std::move(d));
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> HistogramWindowLogic::StatisticsBox(std::size_t i, Lang lang,
                                                                                     LevelUnit unit) const {
  if (i >= m_histos.size() || i >= m_stats.size() || !m_histos[i].loaded) return {};
  const TSPCParameter* parameter = m_dataset->Parameter(m_histos[i].task.parameter);
  if (!parameter) return {};
  ColumnValueSettings settings;
  settings.lang = lang;
  settings.levelUnit = unit;
  // The indicator lines are numbered from 1 by histogram, with values from that histogram's
  // statistics and the dataset's scales.
  return StatisticsLines(m_options.indicators, static_cast<int>(i + 1), *parameter, m_dataset->scales, m_stats[i],
                         settings);
}

}  // namespace mv
