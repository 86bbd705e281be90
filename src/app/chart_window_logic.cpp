/*
 * Decides which control charts a window offers and keeps one chart window's state: its kinds,
 * parameters, options, chosen point and built charts. The free functions map chart kinds to window
 * types and list the kinds each type offers. ChartWindowLogic holds a task with the sample
 * selection and parameter positions. Most of its setters change a kind, the parameters or the
 * options and then call Rebuild, which renews the parameter table, builds the upper chart, then
 * the lower and time-weighted ones, and then clamps the chosen point. Chart(n) returns a chart
 * only after it was built, and the text and activation methods go through it, so they give empty
 * results until Rebuild succeeds.
 */
#include "app/chart_window_logic.h"

#include <algorithm>

#include "analysis/chart_kinds.h"
#include "core/date_time.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "reports/metasymbols.h"

namespace mv {

namespace {

// LoadChartDataSet has shown this one already.
constexpr std::string_view kOutOfMemory = "Out of memory: Chart init";

void ShowRefusal(const ChartBuildResult& result) {
  // Empty messages and the out-of-memory message, which was already shown, are skipped; other
  // refusals are shown with their details.
  if (result.message.empty() || result.message == kOutOfMemory) return;
  ShowError(result.message, 0, {}, 0, result.details);
}

}  // namespace

ChartWindowType WindowTypeOf(ChartKind kind) {
  // The attribute test comes first, then point charts; any other kind is a subgroup chart.
  if (IsAttributeChart(kind)) return ChartWindowType::Attribute;
  if (IsPointChart(kind)) return ChartWindowType::Individuals;
  return ChartWindowType::Subgroup;
}

std::vector<ChartKind> UpperKindsOf(ChartWindowType type) {
  using K = ChartKind;
  switch (type) {
    case ChartWindowType::Subgroup: return {K::Mean, K::Median, K::Range, K::StdDev};
    case ChartWindowType::Individuals: return {K::Individuals};
    case ChartWindowType::Attribute: return {K::P, K::Np, K::C, K::U};
  }
  // Reached only for a type value outside the enumerators.
  return {};
}

std::vector<ChartKind> LowerKindsOf(ChartKind upper) {
  std::vector<ChartKind> kinds;
  // Every kind number is tried in order, and the kinds LowerKindAllowed accepts with this upper
  // kind are kept.
  for (int k = 1; k <= kChartKindCount; ++k) {
    const ChartKind lower = *ChartKindOf(k);
    if (LowerKindAllowed(upper, lower)) kinds.push_back(lower);
  }
  return kinds;
}

std::vector<ChartLaunchChoice> ChartLaunchChoices(DataKind kind) {
  using K = ChartKind;
  const auto choice = [](K upper, std::optional<K> lower) {
    return ChartLaunchChoice{"Карта " + ChartPairText(upper, lower), upper, lower, false};
  };
  // Attribute data offers only the single p, np, c and u charts, with no lower chart.
  if (kind == DataKind::Attr) {
    return {choice(K::P, std::nullopt), choice(K::Np, std::nullopt), choice(K::C, std::nullopt),
            choice(K::U, std::nullopt)};
  }
  // The first entry is the only one built with true in its last field, with Mean and Range as its
  // kinds; the rest are fixed pairs and single charts.
  return {ChartLaunchChoice{"Карта по умолчанию для блока", K::Mean, K::Range, true},
          choice(K::Mean, K::Range),
          choice(K::Mean, K::StdDev),
          choice(K::Mean, std::nullopt),
          choice(K::Median, std::nullopt),
          choice(K::Range, std::nullopt),
          choice(K::StdDev, std::nullopt)};
}

ChartLaunchChoice DefaultChartOfBlock(const TSPCBlock& block) {
  // Individual sampling gives the individuals chart with moving range; any other mode gives mean
  // with range.
  if (block.mode == SamplingMode::Individual) {
    return {"Карта " + ChartPairText(ChartKind::Individuals, ChartKind::MovingRange), ChartKind::Individuals,
            ChartKind::MovingRange, true};
  }
  return {"Карта " + ChartPairText(ChartKind::Mean, ChartKind::Range), ChartKind::Mean, ChartKind::Range, true};
}

// --- the window ---

ChartWindowLogic::ChartWindowLogic(TDatasetSPC& dataset, SampleSelection selection, ChartKind upper,
                                   std::optional<ChartKind> lower, std::vector<int> parameters,
                                   const TChartOptions& options)
    : m_dataset(&dataset), m_type(WindowTypeOf(upper)), m_upper(upper), m_options(options) {
  // A refused upper kind becomes Mean, and the window type taken from it in the initializer
  // becomes Subgroup too.
  if (!UpperKindAllowed(upper)) m_upper = ChartKind::Mean, m_type = ChartWindowType::Subgroup;
  // A lower kind not allowed with the final upper kind is dropped.
  if (lower && LowerKindAllowed(m_upper, *lower)) m_lower = lower;
  selection.dataset = &dataset;
  // Only the first kMaxBlocks blocks of the selection are kept.
  if (selection.blocks.size() > kMaxBlocks) selection.blocks.resize(kMaxBlocks);
  m_task.selection = std::move(selection);
  // Parameters are added only after m_upper is settled, because ParameterFitsChart tests them
  // against it.
  AddParameters(parameters);
}

const TChart* ChartWindowLogic::Chart(int number) const {
  if (number == 1 && m_upperBuilt) return &m_charts[0];
  // The lower chart counts only while the upper one is built too.
  if (number == 2 && m_upperBuilt && m_lowerBuilt) return &m_charts[1];
  return nullptr;
}

void ChartWindowLogic::RenewParameterTable() {
  const SampleSelection& selection = m_task.selection;
  // With whole blocks, 1 and 0 go on as the sample range; otherwise the selection's from..to is
  // used.
  const int first = selection.wholeBlocks ? 1 : selection.from;
  const int last = selection.wholeBlocks ? 0 : selection.to;
  m_stats.clear();
  m_stats.reserve(m_task.parameters.size());
  for (const int parameter : m_task.parameters) {
    m_stats.push_back(ComputeParamStat(*m_dataset, parameter, selection.blocks, first, last));
  }
  const std::vector<int> columns =
      ChartTableColumns(m_type, m_options.windows[static_cast<std::size_t>(m_type)].columns);
  ColumnValueSettings settings;
  settings.valueScale = m_options.ScaleOf(m_upper);
  settings.levelUnit = m_levelUnit;
  m_table = BuildParamTable(*m_dataset, columns, m_stats, settings);
}

void ChartWindowLogic::SetLevelUnit(LevelUnit unit) {
  // An unchanged unit skips the recomputation.
  if (unit == m_levelUnit) return;
  m_levelUnit = unit;
  RenewParameterTable();
}

std::vector<std::pair<int, bool>> ChartWindowLogic::TableColumnChoice() const {
  const std::uint32_t mask = m_options.windows[static_cast<std::size_t>(m_type)].columns;
  std::vector<std::pair<int, bool>> choice;
  for (const int n : TColPrototypeSet::ParameterTable().Offered(ChartWindowOffer(m_type))) {
    // Column n is shown when bit n-1 is set: column 3 reads bit 2, value 4.
    choice.emplace_back(n, ((mask >> (n - 1)) & 1U) != 0);
  }
  return choice;
}

bool ChartWindowLogic::ShowTableColumn(int number, bool shown) {
  const TColPrototype* column = TColPrototypeSet::ParameterTable().Find(number);
  // A column unknown or not offered to this window type leaves the mask untouched.
  if (!column || !column->OfferedTo(ChartWindowOffer(m_type))) return false;
  std::uint32_t& mask = m_options.windows[static_cast<std::size_t>(m_type)].columns;
  const std::uint32_t bit = 1U << (number - 1);
  mask = shown ? (mask | bit) : (mask & ~bit);
  RenewParameterTable();
  return true;
}

bool ChartWindowLogic::Rebuild() {
  RenewParameterTable();
  // Both flags are cleared first, so a failed build leaves Chart() returning null for it.
  m_upperBuilt = m_lowerBuilt = false;
  const ChartBuildResult upper = BuildChart(m_charts[0], m_task, m_upper, m_options);
  if (!upper.ok) {
    ShowRefusal(upper);
    // When the upper chart fails, the chosen point is cleared and the lower and time-weighted
    // charts are not built.
    m_chosen = {};
    return false;
  }
  m_upperBuilt = true;
  if (m_lower) {
    const ChartBuildResult lower = BuildChart(m_charts[1], m_task, *m_lower, m_options);
    if (!lower.ok) ShowRefusal(lower);
    // A failed lower chart is shown, but Rebuild still succeeds with the upper one alone.
    m_lowerBuilt = lower.ok;
  }
  m_weightedBuilt = false;
  if (m_weighted) {
    const ChartBuildResult weighted = BuildTimeWeightedChart(
        m_weightedChart, m_task, *m_weighted, m_type == ChartWindowType::Individuals, m_options, m_weightedOptions);
    if (!weighted.ok) ShowRefusal(weighted);
    m_weightedBuilt = weighted.ok;
  }
  // This runs after building because the number of points may have changed.
  ClampChosen();
  return true;
}

bool ChartWindowLogic::SetTimeWeighted(std::optional<TimeWeightedKind> kind) {
  // Turning the chart off is accepted at any time; turning it on needs TimeWeightedOffered.
  if (kind && !TimeWeightedOffered()) return false;
  m_weighted = kind;
  // The chart underneath is the window's X̄ or x chart.
  if (kind) {
    m_upper = m_type == ChartWindowType::Individuals ? ChartKind::Individuals : ChartKind::Mean;
    if (m_lower && !LowerKindAllowed(m_upper, *m_lower)) m_lower.reset();
    // A point chosen on the lower chart is cleared, since the lower chart may just have been
    // reset.
    if (m_chosen.chart == 2) m_chosen = {};
  }
  Rebuild();
  // True is returned whatever Rebuild gives.
  return true;
}

void ChartWindowLogic::SetTimeWeightedOptions(const TimeWeightedOptions& options, bool rebuild) {
  m_weightedOptions = options;
  if (rebuild) Rebuild();
}

void ChartWindowLogic::RememberKinds() {
  ChartWindowKinds& kinds = m_options.windows[static_cast<std::size_t>(m_type)];
  // The kinds are stored by number in this window type's options, with 0 for no lower chart.
  kinds.upper = static_cast<std::uint8_t>(ChartKindNumber(m_upper));
  kinds.lower = m_lower ? static_cast<std::uint8_t>(ChartKindNumber(*m_lower)) : std::uint8_t{0};
}

bool ChartWindowLogic::SetUpper(ChartKind upper) {
  const auto offered = UpperKindsOf(m_type);
  if (std::find(offered.begin(), offered.end(), upper) == offered.end()) return false;
  m_upper = upper;
  // Choosing an upper kind turns the time-weighted chart off.
  m_weighted.reset();
  if (m_lower && !LowerKindAllowed(m_upper, *m_lower)) m_lower.reset();
  RememberKinds();
  Rebuild();
  return true;
}

bool ChartWindowLogic::SetLower(std::optional<ChartKind> lower) {
  if (lower && !LowerKindAllowed(m_upper, *lower)) return false;
  m_lower = lower;
  if (m_chosen.chart == 2 && !m_lower) m_chosen = {};
  RememberKinds();
  Rebuild();
  return true;
}

void ChartWindowLogic::ToggleMovingRange() {
  if (m_type != ChartWindowType::Individuals) return;
  // With no lower chart this adds the moving range; with any lower chart it removes it.
  SetLower(m_lower ? std::nullopt : std::optional<ChartKind>(ChartKind::MovingRange));
}

void ChartWindowLogic::SetOptions(const TChartOptions& options) {
  m_options = options;
  // The current kinds are written over those in the new options.
  RememberKinds();
  Rebuild();
}

void ChartWindowLogic::SetCriteria(const TCriteriaChoice& choice) {
  m_options.criteria = choice;
  Rebuild();
}

std::size_t ChartWindowLogic::AddParameters(const std::vector<int>& positions) {
  std::size_t added = 0;
  for (const int p : positions) {
    // Adding stops at kMaxParameters; unknown positions, ones that do not fit the upper kind and
    // duplicates are skipped, so {3, 3} adds at most one.
    if (m_task.parameters.size() >= kMaxParameters) break;
    const TSPCParameter* parameter = m_dataset->Parameter(p);
    if (!parameter || !ParameterFitsChart(*parameter, m_upper)) continue;
    if (std::find(m_task.parameters.begin(), m_task.parameters.end(), p) != m_task.parameters.end()) continue;
    m_task.parameters.push_back(p);
    ++added;
  }
  return added;
}

bool ChartWindowLogic::RemoveParameter(std::size_t index) {
  // The last remaining parameter cannot be removed.
  if (index >= m_task.parameters.size() || m_task.parameters.size() <= 1) return false;
  m_task.parameters.erase(m_task.parameters.begin() + static_cast<std::ptrdiff_t>(index));
  // With [a, b, c, d] and current 3, removing index 1 makes current 2 (still d); removing index 3
  // while it is current moves current to the new last, 2.
  if (m_task.current > index || m_task.current >= m_task.parameters.size()) {
    m_task.current = m_task.current > 0 ? m_task.current - 1 : 0;
  }
  Rebuild();
  return true;
}

bool ChartWindowLogic::SetCurrent(std::size_t index) {
  if (index >= m_task.parameters.size()) return false;
  m_task.current = index;
  Rebuild();
  return true;
}

// --- chosen point ---

bool ChartWindowLogic::Choose(int chart, std::uint32_t index) {
  const TChart* c = Chart(chart);
  // Points are numbered from 1 up to the chart's count.
  if (!c || index < 1 || index > c->data.Count()) return false;
  m_chosen = {chart, index};
  return true;
}

void ChartWindowLogic::MoveChosen(int delta) {
  const TChart* c = Chart(m_chosen.chart);
  // If the chosen chart is not built, the choice falls back to chart 1.
  if (!c) c = Chart(m_chosen.chart = 1);
  if (!c || c->data.Count() == 0) return;
  if (m_chosen.index == 0) {
    // With no point chosen, a step back picks the last point and any other step picks the first.
    m_chosen.index = delta < 0 ? c->data.Count() : 1;
    return;
  }
  // Index 2 with delta -5 clamps to 1; the 64-bit sum keeps the unsigned index from wrapping.
  const std::int64_t next = std::clamp<std::int64_t>(static_cast<std::int64_t>(m_chosen.index) + delta, 1,
                                                     static_cast<std::int64_t>(c->data.Count()));
  m_chosen.index = static_cast<std::uint32_t>(next);
}

void ChartWindowLogic::ClampChosen() {
  const TChart* c = Chart(m_chosen.chart);
  // The choice is dropped when its chart is gone or the index is past the new count.
  if (!c || m_chosen.index > c->data.Count()) m_chosen = {};
}

// --- activation ---

namespace {

TSPCSample* SampleAt(TDatasetSPC& dataset, const TChartPoint& p) {
  TSPCBlock* block = dataset.Block(p.block);
  // Null when the block or the sample is not found.
  return block ? block->Sample(p.sample) : nullptr;
}

void MarkSampleChanged(TDatasetSPC& dataset, int blockPosition, TSPCSample& sample) {
  // The sample, its block with the time of the change, and the dataset are all marked changed.
  sample.changed = true;
  TSPCBlock& block = *dataset.Block(blockPosition);
  block.changed = true;
  block.changedAt = Now();
  dataset.Touch();
}

}  // namespace

std::string ChartWindowLogic::ActivationCommandText() const {
  const TChart* c = Chart(m_chosen.chart);
  if (!ActivationOffered() || !c || m_chosen.index == 0) return {};
  // The chosen index is 1-based, hence index - 1.
  const TChartPoint& p = c->data.points[m_chosen.index - 1];
  const TSPCSample* sample = SampleAt(*m_dataset, p);
  if (!sample) return {};
  return (sample->IsActive() ? "Деактивировать выборку " : "Активировать выборку ") + FormatInt(p.sample);
}

bool ChartWindowLogic::ToggleChosenActivation() {
  const TChart* c = Chart(m_chosen.chart);
  if (!ActivationOffered() || !c || m_chosen.index == 0) return false;
  // The point is copied, because Rebuild below refills the chart's points.
  const TChartPoint p = c->data.points[m_chosen.index - 1];
  TSPCSample* sample = SampleAt(*m_dataset, p);
  if (!sample) return false;
  // Deactivating is refused while the chart has 2 or fewer active points.
  if (sample->IsActive() && c->data.activeCount <= 2) {
    ShowError(kTooFewActivePoints);
    return false;
  }
  sample->SetActive(!sample->IsActive());
  MarkSampleChanged(*m_dataset, p.block, *sample);
  // Block statistics are recomputed before Rebuild so the new chart uses them.
  m_dataset->ComputeBlockStats(p.block);
  Rebuild();
  return true;
}

bool ChartWindowLogic::SomeInactive() const {
  const TChart* c = Chart(1);
  if (!c) return false;
  return std::any_of(c->data.points.begin(), c->data.points.end(),
                     [](const TChartPoint& p) { return (p.flags & chart_point_flag::kExcluded) != 0; });
}

int ChartWindowLogic::ActivateAll() {
  const TChart* c = Chart(1);
  if (!ActivationOffered() || !c) return 0;
  int activated = 0;
  std::vector<int> blocks;
  for (const TChartPoint& p : c->data.points) {
    TSPCSample* sample = SampleAt(*m_dataset, p);
    if (!sample || sample->IsActive()) continue;
    sample->SetActive(true);
    MarkSampleChanged(*m_dataset, p.block, *sample);
    // Each block is noted once and recomputed once, after all activations.
    if (std::find(blocks.begin(), blocks.end(), p.block) == blocks.end()) blocks.push_back(p.block);
    ++activated;
  }
  for (const int b : blocks) m_dataset->ComputeBlockStats(b);
  // Nothing is rebuilt when no sample was activated.
  if (activated > 0) Rebuild();
  return activated;
}

// --- texts ---

std::string ChartWindowLogic::Caption() const { return ChartWindowCaption(m_upper, m_lower, m_task.selection); }

ChartConclusion ChartWindowLogic::Conclusion(int chart) const {
  // The time-weighted chart is the one shown: its line, and none for a chart underneath.
  if (const TimeWeightedChart* weighted = WeightedChart()) {
    // Only chart 1 gets the time-weighted line: Good when BeyondCount is 0, Bad otherwise.
    if (chart != 1) return {};
    return {TimeWeightedConclusion(*weighted),
            weighted->BeyondCount() == 0 ? ConclusionMark::Good : ConclusionMark::Bad};
  }
  const TChart* c = Chart(chart);
  // Nothing is returned when the chart is not built or the conclusion option is off.
  if (!c || !m_options.conclusion) return {};
  return ConclusionLine(*c, m_options.criteria.CriteriaCount());
}

std::string ChartWindowLogic::Calculations() const {
  std::vector<const TChart*> charts;
  // Only built charts are passed on.
  for (int n = 1; n <= 2; ++n) {
    if (const TChart* c = Chart(n)) charts.push_back(c);
  }
  return CalculationsText(charts, *m_dataset);
}

std::string ChartWindowLogic::ChosenPointInformation() const {
  const TChart* c = Chart(m_chosen.chart);
  return c ? PointInformationText(*c, *m_dataset, m_chosen.index) : std::string();
}

std::string ChartWindowLogic::MouseText(int chart, std::uint32_t index) const {
  const TChart* c = Chart(chart);
  return c ? PointMouseText(*c, *m_dataset, index) : std::string();
}

std::string ChartWindowLogic::CriteriaText(int chart) const {
  const TChart* c = Chart(chart);
  return c ? CriteriaAreaText(*c, m_options.criteria.CriteriaCount()) : std::string();
}

bool ChartWindowLogic::ExpandPrintTexts(std::string& header, std::string& caption) const {
  // The parameter is 0 when current is out of range; the block is 0 unless exactly one block is
  // selected.
  const int parameter = m_task.current < m_task.parameters.size() ? m_task.parameters[m_task.current] : 0;
  const int block = m_task.selection.blocks.size() == 1 ? m_task.selection.blocks.front() : 0;
  return SubstituteSpcPrintTexts(*m_dataset, header, caption, parameter, {}, block);
}

std::string ChartWindowLogic::PrintTitle(bool gostForm) const {
  std::string title = Caption();
  if (gostForm) title += kGostTitleSuffix;
  return title;
}

bool ChartWindowLogic::CheckGostForm() const {
  // When the form is not allowed for these kinds, the refusal is shown and false returned.
  if (GostFormAllowed(m_upper, m_lower)) return true;
  ShowError(kGostRefusal);
  return false;
}

}  // namespace mv
