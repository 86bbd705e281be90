/*
 * Computes correlations among a selection's variable parameters, over sample means or over
 * individual values, and builds the texts and colours that show them. Compute calls BuildRows,
 * which lays out one row per sample or point and stores each parameter as a column of values and
 * flags with first-pass figures. It then calls ComputePairs, which fills every ordered pair, and
 * ComputeParameterFigures, which runs the normality test and, by values, the box plot. The pair
 * (i, j) with i < j is computed directly, and (j, i) is derived from it by inverting its
 * regression line. Columns whose value every active row carries are complete and share precomputed
 * centred sums. Each failure clears the matrix and returns a message, and success returns an empty
 * string.
 */
#include "analysis/correlation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <span>
#include <stdexcept>

#include "analysis/value_list.h"
#include "core/numbers.h"
#include "spc/sample_filter.h"

namespace mv {
namespace {

// Critical values of r for the levels 0.05 and 0.01 by the number of pairs.
constexpr CriticalValueRow kCriticalTable[] = {
    {3, 0.997, 1.000},    {4, 0.950, 0.990},    {5, 0.878, 0.959},    {6, 0.811, 0.917},    {7, 0.755, 0.875},
    {8, 0.707, 0.834},    {9, 0.666, 0.798},    {10, 0.632, 0.765},   {11, 0.602, 0.735},   {12, 0.576, 0.708},
    {13, 0.553, 0.684},   {14, 0.532, 0.661},   {15, 0.514, 0.641},   {16, 0.497, 0.623},   {17, 0.482, 0.606},
    {18, 0.468, 0.590},   {19, 0.456, 0.575},   {20, 0.444, 0.561},   {21, 0.433, 0.549},   {22, 0.423, 0.537},
    {23, 0.413, 0.526},   {24, 0.404, 0.515},   {25, 0.396, 0.505},   {30, 0.361, 0.463},   {35, 0.334, 0.430},
    {40, 0.312, 0.403},   {45, 0.294, 0.380},   {50, 0.279, 0.361},   {55, 0.266, 0.345},   {60, 0.254, 0.330},
    {65, 0.244, 0.317},   {70, 0.235, 0.306},   {80, 0.220, 0.286},   {90, 0.207, 0.270},   {100, 0.197, 0.256},
    {120, 0.179, 0.234},  {130, 0.172, 0.225},  {140, 0.166, 0.217},  {150, 0.160, 0.210},  {200, 0.139, 0.182},
    {250, 0.124, 0.163},  {300, 0.113, 0.149},  {350, 0.105, 0.138},  {400, 0.098, 0.129},  {450, 0.092, 0.121},
    {500, 0.088, 0.115},  {600, 0.080, 0.105},  {1000, 0.062, 0.081}, {2000, 0.044, 0.058}, {5000, 0.028, 0.036},
    {10000, 0.020, 0.026},
};

// Below this share of the raw sum of squares a centred sum is treated as lost to rounding, and
// the pair is summed again about its own means (a parameter that does not vary lands here too).
constexpr double kCancellationShare = 1e-8;

// An empty span counts as all the same; values are compared with ==, so they must be exactly
// equal.
bool AllSame(std::span<const double> v) {
  return std::all_of(v.begin(), v.end(), [first = v.empty() ? 0.0 : v.front()](double x) { return x == first; });
}

// The mean, refined once by the mean of the deviations from it.
double MeanOf(std::span<const double> v) {
  // Callers pass a non-empty span: ComputePairStatistics returns before calling this when n is 0.
  double sum = 0;
  for (const double x : v) sum += x;
  const double n = static_cast<double>(v.size());
  const double first = sum / n;
  double deviation = 0;
  // In exact arithmetic these deviations sum to zero; in floating point the remainder is the
  // rounding error of the first mean, so adding its average recovers digits lost in the sum.
  for (const double x : v) deviation += x - first;
  return first + deviation / n;
}

// Fills in r and the line from the centred sums; constX / constY say that x or y does not vary.
PairStatistics FromCentredSums(std::uint32_t n, double mx, double my, double sxx, double syy, double sxy,
                               bool constX, bool constY, double yValue) {
  // For x = 1,2,3 and y = 2,4,6: mx 2, my 4, sxx 2, syy 8 and sxy 4 give the line Y = 2X + 0 and r
  // = 4/(√2·√8) = 1.
  PairStatistics p;
  p.n = n;
  if (n == 0) return p;
  // A constant x leaves the line at its defaults. A constant y with varying x gives slope 0 and
  // intercept yValue exactly, without dividing sums that should be zero.
  if (!constX) {
    p.slope = constY ? 0.0 : sxy / sxx;
    p.intercept = constY ? yValue : my - p.slope * mx;
    p.hasLine = std::isfinite(p.slope) && std::isfinite(p.intercept);
    // A slope or intercept that is not finite leaves no line, with both reset to 0.
    if (!p.hasLine) p.slope = p.intercept = 0;
  }
  // r needs at least kMinCorrelationPairs pairs and both sides varying; an r that is not finite
  // leaves computed false.
  if (n >= kMinCorrelationPairs && !constX && !constY) {
    // The product of the roots, not the root of the product: the product may overflow.
    const double r = sxy / (std::sqrt(sxx) * std::sqrt(syy));
    if (std::isfinite(r)) {
      // The clamp keeps rounding from pushing |r| a hair past 1.
      p.r = std::clamp(r, -1.0, 1.0);
      p.computed = true;
    }
  }
  return p;
}

constexpr const char* kNotComputedText = "Не рассчитано из-за недостатка данных";

const char* SignificanceWord(CorrSignificance s) {
  switch (s) {
    case CorrSignificance::Positive: return "существенная положительная";
    case CorrSignificance::Negative: return "существенная отрицательная";
    default: return "несущественная";
  }
}

}  // namespace

// --- the critical value ---

std::span<const CriticalValueRow> CriticalValueTable() { return kCriticalTable; }

// Takes the last row whose pair count does not exceed pairs, so the table must stay sorted by
// pairs; 27 pairs use the row for 25 (0.396 at 0.05), and fewer than 3 pairs give 1.
double CriticalValue(std::uint32_t pairs, bool level01) {
  double value = 1;
  for (const CriticalValueRow& row : kCriticalTable) {
    if (row.pairs > pairs) break;
    value = level01 ? row.level01 : row.level05;
  }
  return value;
}

// kSameEpsilon widens both ends, so a value that reaches a bound only after rounding is still
// accepted.
bool ManualCriticalValid(double value) {
  return std::isfinite(value) && value >= kMinManualCritical - kSameEpsilon && value <= kMaxManualCritical + kSameEpsilon;
}

// --- one pair ---

PairStatistics ComputePairStatistics(std::span<const double> x, std::span<const double> y) {
  // Values beyond the shorter span are ignored.
  const std::size_t n = std::min(x.size(), y.size());
  x = x.first(n);
  y = y.first(n);
  if (n == 0) return {};
  const double mx = MeanOf(x);
  const double my = MeanOf(y);
  double sxx = 0, syy = 0, sxy = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double dx = x[k] - mx;
    const double dy = y[k] - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // y.front() is used as the intercept only when y does not vary.
  return FromCentredSums(static_cast<std::uint32_t>(n), mx, my, sxx, syy, sxy, AllSame(x), AllSame(y), y.front());
}

// Turns Y = aX + b into X = Y/a − b/a: slope 2 and intercept 4 give slope 0.5 and intercept −2. A
// slope under kSameEpsilon gives no swapped line. When the original had no line because x was
// constant, the swapped line is horizontal at that constant. n, r and computed are copied
// unchanged.
PairStatistics SwappedPair(const PairStatistics& pair, const double* constantX) {
  PairStatistics s = pair;
  s.hasLine = false;
  s.slope = s.intercept = 0;
  if (pair.hasLine) {
    if (std::fabs(pair.slope) >= kSameEpsilon) {
      s.slope = 1 / pair.slope;
      s.intercept = -pair.intercept / pair.slope;
      s.hasLine = std::isfinite(s.slope) && std::isfinite(s.intercept);
      if (!s.hasLine) s.slope = s.intercept = 0;
    }
  } else if (constantX && pair.n > 0 && std::isfinite(*constantX)) {
    s.intercept = *constantX;
    s.hasLine = true;
  }
  return s;
}

// With critical 0.5, r 0.6 is Positive, −0.52 is Negative and 0.3 NotSignificant; kSameEpsilon
// lets an r equal to the critical value count after rounding.
CorrSignificance Significance(const PairStatistics& pair, double critical) {
  if (!pair.computed) return CorrSignificance::None;
  if (pair.r >= critical - kSameEpsilon) return CorrSignificance::Positive;
  if (pair.r <= -critical + kSameEpsilon) return CorrSignificance::Negative;
  return CorrSignificance::NotSignificant;
}

// --- texts ---

std::string CorrelationCellText(const PairStatistics& pair) {
  // r to three decimals, or the not-computed cell text.
  return pair.computed ? FormatFixed(pair.r, 3) : std::string(kNotComputedCell);
}

std::string SignificanceText(CorrSignificance significance) {
  if (significance == CorrSignificance::None) return kNotComputedText;
  return std::string(SignificanceWord(significance)) + " корреляционная связь";
}

std::string PairLineText(const PairStatistics& pair, CorrSignificance significance) {
  // The significance text follows r in brackets; the line is appended only when the pair has one.
  std::string text = pair.computed ? FormatFixed(pair.r, 3) + "   (" + SignificanceText(significance) + ")"
                                   : std::string(kNotComputedText);
  if (!pair.hasLine) return text;
  // The intercept's magnitude and sign are written apart, so the line reads "+ 2.500" or "- 2.500"
  // and never "+ -2.500".
  const std::string magnitude = FormatFixed(std::fabs(pair.intercept), 3);
  // The sign follows what is shown: -0.0001 is "+ 0.000".
  const bool negative = pair.intercept < 0 && magnitude != FormatFixed(0, 3);
  return text + " / Y = " + FormatFixed(pair.slope, 3) + "X " + (negative ? "- " : "+ ") + magnitude;
}

std::string CriticalValueText(double critical, bool automatic) {
  // An automatic value gets a marker appended after two spaces.
  return FormatTrimmed(critical, 4) + (automatic ? "  (авто)" : "");
}

std::string PointsLineText(std::uint32_t activePairs, std::uint32_t inactiveRows, bool filterInForce,
                           std::uint32_t filteredRows) {
  std::string text = FormatInt(activePairs);
  if (activePairs < kMinCorrelationPairs) text += " - недостаточно для расчета корреляции";
  // The bracket appears only when some rows are inactive, and the filtered count only when a
  // filter is in force.
  if (inactiveRows > 0) {
    text += "  (неактивных - " + FormatInt(inactiveRows);
    if (filterInForce) text += ", отфильтрованных - " + FormatInt(filteredRows);
    text += ")";
  }
  return text;
}

std::string CorrelationTitle(CorrelationMode mode) {
  std::string title = "Корреляция между параметрами";
  if (mode == CorrelationMode::Values) title += " (по индивидуальным значениям)";
  return title;
}

std::string NormalityCellText(const TNormality& normality) {
  // Not computed and not enough data give the same text; each of the three texts starts with a
  // space.
  if (!normality.computed || !normality.enoughData) return " НД";
  return normality.normal ? " Да" : " Нет";
}

std::string BoxPlotHint(std::string_view parameterName, const TBoxPlot& boxPlot, int decimals) {
  return " Усатая диаграмма (" + std::string(parameterName) + "): " + BoxPlotText(boxPlot, decimals);
}

std::string TooFewActivePointsText(std::uint32_t n) {
  return "Недостаточно активных точек (" + FormatInt(n) + ") для расчета корреляции";
}

// --- the matrix ---

std::vector<int> CorrelationParameters(const TDatasetSPC& dataset) {
  // 1-based positions of the non-tag parameters of kind Var, in dataset order.
  std::vector<int> positions;
  for (int i = 1; i <= dataset.ParameterCount(); ++i) {
    const TSPCParameter* p = dataset.Parameter(i);
    if (p->kind == DataKind::Var && !p->IsTag()) positions.push_back(i);
  }
  return positions;
}

// Mode, manual critical and filter state are left alone; BuildRows sets them after calling Clear.
void CorrelationMatrix::Clear() {
  m_rows = m_activeRows = m_filteredRows = 0;
  m_rowFiltered.clear();
  m_rowPlaces.clear();
  m_parameters.clear();
  m_shift.clear();
  m_complete.clear();
  m_centredSum.clear();
  m_centredSquares.clear();
  m_pairs.clear();
}

// Builds the rows, then the pairs, then the per-parameter figures; the figures' finiteness check
// runs last because the sums behind it are complete only then.
std::string CorrelationMatrix::Compute(const SampleSelection& selection, const CorrelationRequest& request) {
  std::string message = BuildRows(selection, request);
  if (!message.empty()) return message;
  ComputePairs();
  std::uint32_t most = 0;
  for (const CorrPair& p : m_pairs) most = std::max(most, p.stats.n);
  // When no pair shares two analysed rows (for example a single shared row), the matrix is cleared
  // and the message names that largest count.
  if (most < 2) {
    Clear();
    return TooFewActivePointsText(most);
  }
  ComputeParameterFigures();
  // Values near the limits of a double overflow the sums: the matrix is refused (the window,
  // the batch command and the report alike), never shown with figures that are not numbers.
  for (const CorrParameter& p : m_parameters) {
    if (!p.data.FiguresFinite()) {
      Clear();
      return std::string(kValuesTooLarge);
    }
  }
  return {};
}

std::string CorrelationMatrix::BuildRows(const SampleSelection& selection, const CorrelationRequest& request) {
  Clear();
  m_mode = request.mode;
  m_manual = request.manualCritical;
  m_manualValue = request.critical;
  // Without a dataset the message is the same as for too few parameters.
  if (!selection.dataset) return std::string(kTooFewCorrParameters);
  const TDatasetSPC& ds = *selection.dataset;

  // The parameters asked for that qualify, each once.
  const std::vector<int> qualifying = CorrelationParameters(ds);
  std::vector<int> positions;
  // An empty request means every qualifying parameter. Requested positions outside the qualifying
  // list, and repeats, are dropped, and the request's order is kept: {3,1,3,7} with qualifying
  // {1,3} gives {3,1}.
  for (const int p : request.parameters.empty() ? qualifying : request.parameters) {
    if (std::find(qualifying.begin(), qualifying.end(), p) != qualifying.end() &&
        std::find(positions.begin(), positions.end(), p) == positions.end()) {
      positions.push_back(p);
    }
  }
  if (positions.size() < 2) return std::string(kTooFewCorrParameters);
  // The manual critical value is checked only once at least two parameters remain.
  if (m_manual && !ManualCriticalValid(m_manualValue)) return std::string(kBadCriticalValue);
  m_filterInForce = ReadFilter(ds, DataKind::Var).InForce();

  const bool byValues = m_mode == CorrelationMode::Values;
  // Both passes go through this filter (Var blocks with counted points), so the capacity counted
  // first bounds the rows written second.
  const auto visitRows = [&](auto&& visit) {
    ForEachSelectedSample(selection, [&](int b, const TSPCBlock& block, int s, const TSPCSample& sample) {
      if (block.kind != DataKind::Var || sample.countedPoints == 0) return;
      visit(b, s, sample);
    });
  };
  std::int64_t capacity = 0;
  // By values each sample can give up to its point count of rows; by means it gives one.
  visitRows([&](int, int, const TSPCSample& sample) { capacity += byValues ? sample.PointCount() : 1; });

  const std::size_t count = positions.size();
  m_parameters.resize(count);
  // Room for every row in each column, the rows then written in place.
  const auto rooms = static_cast<std::size_t>(capacity);
  // Each column gets its full size up front and rows are written in place; a failed allocation, or
  // a size too large for a vector, clears the matrix and returns the memory message.
  try {
    m_rowFiltered.reserve(rooms);
    m_rowPlaces.reserve(rooms);
    for (std::size_t i = 0; i < count; ++i) {
      m_parameters[i].position = positions[i];
      m_parameters[i].data.values.resize(rooms);
      m_parameters[i].data.flags.resize(rooms);
    }
  } catch (const std::bad_alloc&) {
    Clear();
    return std::string(kCorrNoMemory);
  } catch (const std::length_error&) {
    Clear();
    return std::string(kCorrNoMemory);
  }

  // The first pass of each column's statistics, taken as the rows are written (row order).
  struct Tally {
    std::uint32_t present = 0, active = 0;
    double lowest = 0, highest = 0, lowestAnalysed = 0, highestAnalysed = 0, sum = 0;
    // The present == 0 and active == 0 tests seed the minimum and maximum with the first value;
    // only analysed values reach the sum.
    void Take(double x, bool analysed) {
      if (present == 0 || x < lowest) lowest = x;
      if (present == 0 || x > highest) highest = x;
      ++present;
      if (!analysed) return;
      if (active == 0 || x < lowestAnalysed) lowestAnalysed = x;
      if (active == 0 || x > highestAnalysed) highestAnalysed = x;
      ++active;
      sum += x;
    }
  };
  std::vector<Tally> tallies(count);
  std::uint32_t rows = 0;
  // m_rowPlaces and m_rowFiltered grow together, one entry per row; the point is 1-based by values
  // and 0 for a sample's mean row.
  const auto addRow = [&](int b, int s, int point, bool active, bool filtered) {
    m_rowPlaces.push_back({static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(point)});
    m_rowFiltered.push_back(filtered ? 1 : 0);
    if (active) ++m_activeRows;
    if (filtered) ++m_filteredRows;
  };
  // By values, a sample's points column by column: the points carrying a value of any of the
  // parameters become rows, then each parameter's values of those rows are written.
  std::vector<std::uint8_t> carries;
  std::vector<std::uint32_t> kept;
  std::vector<std::uint8_t> keptActive;
  visitRows([&](int b, int s, const TSPCSample& sample) {
    const std::uint32_t first = rows;
    if (byValues) {
      const auto n = static_cast<std::size_t>(sample.PointCount());
      const std::span<const std::uint16_t> pointFlags = sample.PointFlagsColumn();
      if (pointFlags.size() < n) return;  // no storage: no values
      carries.assign(n, 0);
      for (std::size_t i = 0; i < count; ++i) {
        const std::span<const std::uint16_t> slots = sample.SlotFlags(positions[i]);
        // A point becomes a row when any selected parameter has a non-empty slot there.
        for (std::size_t k = 0; k < slots.size() && k < n; ++k) carries[k] |= (slots[k] & value_flag::kEmpty) == 0 ? 1 : 0;
      }
      kept.clear();
      keptActive.clear();
      for (std::size_t k = 0; k < n; ++k) {
        if (carries[k] == 0) continue;
        // A point is active only in an active sample and when it is neither excluded nor filtered.
        const bool active = sample.IsActive() && (pointFlags[k] & (point_flag::kExcluded | point_flag::kFiltered)) == 0;
        kept.push_back(static_cast<std::uint32_t>(k));
        keptActive.push_back(active ? dsp_flag::kActive : 0);
      }
      // A sample with no carrying points, or one that would run past the capacity, is skipped
      // whole, so every column keeps the same rows.
      if (kept.empty() || first + kept.size() > rooms) return;
      for (std::size_t r = 0; r < kept.size(); ++r) {
        const std::uint32_t k = kept[r];
        addRow(b, s, static_cast<int>(k) + 1, keptActive[r] != 0, (pointFlags[k] & point_flag::kFiltered) != 0);
      }
      rows = first + static_cast<std::uint32_t>(kept.size());
      for (std::size_t i = 0; i < count; ++i) {
        const std::span<const double> values = sample.Values(positions[i]);
        const std::span<const std::uint16_t> slots = sample.SlotFlags(positions[i]);
        const std::size_t stored = std::min(values.size(), slots.size());
        double* out = m_parameters[i].data.values.data() + first;
        std::uint8_t* flags = m_parameters[i].data.flags.data() + first;
        Tally t = tallies[i];  // in registers for the loop
        for (std::size_t r = 0; r < kept.size(); ++r) {
          const std::uint32_t k = kept[r];
          // A value needs a slot inside what is stored and not marked empty; an absent value is
          // stored as 0 without kPresent, and it stays out of the tally.
          const bool present = k < stored && (slots[k] & value_flag::kEmpty) == 0;
          const double x = present ? values[k] : 0;
          out[r] = x;
          flags[r] = static_cast<std::uint8_t>((present ? dsp_flag::kPresent : 0) | keptActive[r]);
          if (present) t.Take(x, keptActive[r] != 0);
        }
        tallies[i] = t;
      }
    } else {
      // A sample's mean over its counted values; a sample without one has no value, not 0.
      bool anyPresent = false;
      // The loop stops at the first parameter with a counted value.
      for (std::size_t i = 0; i < count && !anyPresent; ++i) anyPresent = sample.Stats(positions[i]).n > 0;
      if (!anyPresent || first >= rooms) return;
      // A mean row has point 0 and is never counted as filtered.
      addRow(b, s, 0, sample.IsActive(), false);
      rows = first + 1;
      for (std::size_t i = 0; i < count; ++i) {
        const SampleStats st = sample.Stats(positions[i]);
        const bool present = st.n > 0;
        m_parameters[i].data.values[first] = present ? st.mean : 0;
        m_parameters[i].data.flags[first] =
            static_cast<std::uint8_t>((present ? dsp_flag::kPresent : 0) | (sample.IsActive() ? dsp_flag::kActive : 0));
        if (present) tallies[i].Take(st.mean, sample.IsActive());
      }
    }
  });
  // Skipped samples leave capacity unused, so the columns are cut to the rows actually written.
  for (CorrParameter& p : m_parameters) {
    p.data.values.resize(rows);
    p.data.flags.resize(rows);
  }
  m_rows = static_cast<std::uint32_t>(m_rowPlaces.size());

  m_shift.assign(count, 0.0);
  m_complete.assign(count, false);
  m_centredSum.assign(count, 0.0);
  m_centredSquares.assign(count, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    CorrColumn& c = m_parameters[i].data;
    const Tally& t = tallies[i];
    c.presentCount = t.present;
    c.activeCount = t.active;
    c.presentMin = t.present > 0 ? t.lowest : 0;
    c.presentMax = t.present > 0 ? t.highest : 0;
    c.min = t.active > 0 ? t.lowestAnalysed : 0;
    c.max = t.active > 0 ? t.highestAnalysed : 0;
    c.mean = t.active > 0 ? t.sum / t.active : 0;
    // The shift is the analysed mean when finite, otherwise 0; it centres the sums below.
    if (t.active > 0 && std::isfinite(c.mean)) m_shift[i] = c.mean;
    // A parameter whose value every active row carries pairs on exactly the active rows: its
    // pairs with another such parameter are dot products of the centred columns.
    m_complete[i] = c.activeCount == m_activeRows && m_rows > 0;
  }
  // The sums of the centred values, every complete column side by side row by row: each sum
  // is still taken in row order, and the columns' additions overlap instead of waiting on
  // each other.
  std::vector<std::size_t> complete;
  for (std::size_t i = 0; i < count; ++i) {
    if (m_complete[i]) complete.push_back(i);
  }
  if (!complete.empty()) {
    std::array<const double*, kMaxParameters> values{};
    std::array<const std::uint8_t*, kMaxParameters> flags{};
    std::array<double, kMaxParameters> shift{}, sums{}, squares{};
    const std::size_t n = complete.size();
    for (std::size_t c = 0; c < n; ++c) {
      values[c] = m_parameters[complete[c]].data.values.data();
      flags[c] = m_parameters[complete[c]].data.flags.data();
      shift[c] = m_shift[complete[c]];
    }
    for (std::uint32_t k = 0; k < m_rows; ++k) {
      for (std::size_t c = 0; c < n; ++c) {
        // Rows not analysed add 0, so each sum runs over the active rows only.
        const double d = (flags[c][k] & dsp_flag::kAnalysed) == dsp_flag::kAnalysed ? values[c][k] - shift[c] : 0.0;
        sums[c] += d;
        squares[c] += d * d;
      }
    }
    for (std::size_t c = 0; c < n; ++c) {
      m_centredSum[complete[c]] = sums[c];
      m_centredSquares[complete[c]] = squares[c];
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    CorrColumn& c = m_parameters[i].data;
    // With fewer than two active values no standard deviation is computed.
    if (c.activeCount < 2) continue;
    // About the mean itself, the centred squares are the standard deviation's (the rows not
    // analysed add nothing).
    double squares = m_centredSquares[i];
    // The precomputed squares are reused only when the shift equals the mean exactly; an
    // incomplete column, or a mean that was not finite and left the shift at 0, is summed again.
    if (!m_complete[i] || m_shift[i] != c.mean) {
      squares = 0;
      for (std::uint32_t k = 0; k < m_rows; ++k) {
        if (c.Analysed(k)) squares += (c.values[k] - c.mean) * (c.values[k] - c.mean);
      }
    }
    // Sample standard deviation with n − 1: values 1, 2, 3 give squares 2, divided by 2, so 1.
    c.stdDev = std::sqrt(squares / (c.activeCount - 1));
  }
  return {};
}

// max − min is checked as well: two finite extremes of opposite sign near the limits of a double
// can overflow when subtracted.
bool CorrColumn::FiguresFinite() const {
  return AllFinite({presentMin, presentMax, min, max, mean, max - min, stdDev});
}

// Both figures are reset first, so a column with no active values, or whose list cannot be
// allocated, keeps the empty defaults.
void CorrelationMatrix::ComputeParameterFigures() {
  for (CorrParameter& p : m_parameters) {
    p.normality = TNormality{};
    p.boxPlot = TBoxPlot{};
    TValueList list;
    if (p.data.activeCount == 0 || !list.Allocate(p.data.activeCount)) continue;
    for (std::uint32_t k = 0; k < m_rows; ++k) {
      if (p.data.Analysed(k)) list.Add(p.data.values[k]);
    }
    // The list is given the mean and standard deviation already computed by BuildRows.
    list.SetMeanAndSigma(p.data.mean, p.data.stdDev);
    p.normality = TestNormality(list);
    if (m_mode == CorrelationMode::Values) p.boxPlot = ComputeBoxPlot(list);
  }
}

// Pairs are stored row-major at i * count + j; diagonal entries stay default.
void CorrelationMatrix::ComputePairs() {
  const std::size_t count = m_parameters.size();
  m_pairs.assign(count * count, CorrPair{});
  // The cross sums of the complete parameters, a block of rows at a time so that the block of
  // every column stays in the cache while all pairs take it.
  // The centred values of a block are made there from the columns, never kept whole.
  std::vector<double> cross(count * count, 0.0);
  constexpr std::uint32_t kBlockRows = 2048;
  // The buffer holds one block per column at i * stride, with stride capped at the block size;
  // with no rows the block loop never runs.
  const std::size_t stride = std::min(m_rows, kBlockRows);
  std::vector<double> centred(count * stride);
  for (std::uint32_t first = 0; first < m_rows; first += kBlockRows) {
    const std::uint32_t last = std::min(m_rows, first + kBlockRows);
    const std::uint32_t length = last - first;
    for (std::size_t i = 0; i < count; ++i) {
      if (!m_complete[i]) continue;
      double* a = centred.data() + i * stride;
      // Only complete columns fill a block, since only their pairs use the cross sums.
      for (std::uint32_t k = 0; k < length; ++k) a[k] = Centred(i, first + k);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (!m_complete[i]) continue;
      const double* a = centred.data() + i * stride;
      // Each complete column is paired with the complete columns after it, so only the upper
      // triangle of cross is filled.
      std::size_t partners[kMaxParameters];
      std::size_t n = 0;
      for (std::size_t j = i + 1; j < count && n < kMaxParameters; ++j) {
        if (m_complete[j]) partners[n++] = j;
      }
      // Each pair's four sums side by side (independent additions the processor can overlap),
      // and two pairs at a time, so that eight sums overlap and each value of column i is read
      // once for both.
      std::size_t p = 0;
      for (; p + 2 <= n; p += 2) {
        const double* b = centred.data() + partners[p] * stride;
        const double* c = centred.data() + partners[p + 1] * stride;
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0, t0 = 0, t1 = 0, t2 = 0, t3 = 0;
        std::uint32_t k = 0;
        for (; k + 4 <= length; k += 4) {
          s0 += a[k] * b[k];
          t0 += a[k] * c[k];
          s1 += a[k + 1] * b[k + 1];
          t1 += a[k + 1] * c[k + 1];
          s2 += a[k + 2] * b[k + 2];
          t2 += a[k + 2] * c[k + 2];
          s3 += a[k + 3] * b[k + 3];
          t3 += a[k + 3] * c[k + 3];
        }
        // Rows left over when the length is not a multiple of four go into s0 and t0; a last block
        // of 10 rows sums 8 in the loop above and 2 here.
        for (; k < length; ++k) {
          s0 += a[k] * b[k];
          t0 += a[k] * c[k];
        }
        // Each block's partial sums are added to the running total of the pair.
        cross[i * count + partners[p]] += (s0 + s1) + (s2 + s3);
        cross[i * count + partners[p + 1]] += (t0 + t1) + (t2 + t3);
      }
      for (; p < n; ++p) {
        const double* b = centred.data() + partners[p] * stride;
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        std::uint32_t k = 0;
        for (; k + 4 <= length; k += 4) {
          s0 += a[k] * b[k];
          s1 += a[k + 1] * b[k + 1];
          s2 += a[k + 2] * b[k + 2];
          s3 += a[k + 3] * b[k + 3];
        }
        for (; k < length; ++k) s0 += a[k] * b[k];
        cross[i * count + partners[p]] += (s0 + s1) + (s2 + s3);
      }
    }
  }

  std::vector<double> xs, ys;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      PairStatistics stats;
      bool constantX = false;
      double xValue = 0;
      // With no rows the pair keeps the default statistics.
      if (m_rows > 0) {
        const CorrColumn& x = m_parameters[i].data;
        const CorrColumn& y = m_parameters[j].data;
        const double shiftX = m_shift[i], shiftY = m_shift[j];
        // Sums about the shifts; the shifts are near the means, so the corrections of the sums
        // below lose nothing that matters.
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        std::uint32_t n = 0;
        // Two complete columns share exactly the active rows, so their sums come from BuildRows
        // and their cross sum from above.
        if (m_complete[i] && m_complete[j]) {
          n = m_activeRows;
          sx = m_centredSum[i];
          sy = m_centredSum[j];
          sxx = m_centredSquares[i];
          syy = m_centredSquares[j];
          sxy = cross[i * count + j];
        } else {
          // Otherwise only rows where both sides are analysed count.
          for (std::uint32_t k = 0; k < m_rows; ++k) {
            if (!x.Analysed(k) || !y.Analysed(k)) continue;
            const double dx = x.values[k] - shiftX;
            const double dy = y.values[k] - shiftY;
            ++n;
            sx += dx;
            sy += dy;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
          }
        }
        if (n > 0) {
          const double dn = n;
          // The sums about the shift are moved to the pair's own means: shift 10 and x = 9, 11, 13
          // give sx 3 and sxx 11, so cxx = 11 − 9/3 = 8, which is Σ(x − 11)².
          const double cxx = sxx - sx * sx / dn;
          const double cyy = syy - sy * sy / dn;
          // The shortcut is kept only while each corrected sum stays above kCancellationShare of
          // its raw sum; a constant side, with cxx 0, fails this test too.
          if (std::isfinite(cxx) && std::isfinite(cyy) && cxx > kCancellationShare * sxx &&
              cyy > kCancellationShare * syy) {
            // Both sides pass the spread test, so neither is treated as constant.
            stats = FromCentredSums(n, shiftX + sx / dn, shiftY + sy / dn, cxx, cyy, sxy - sx * sy / dn, false, false, 0);
          } else {
            // Little spread about the shift, or none: the pair again about its own means.
            xs.clear();
            ys.clear();
            for (std::uint32_t k = 0; k < m_rows; ++k) {
              if (!x.Analysed(k) || !y.Analysed(k)) continue;
              xs.push_back(x.values[k]);
              ys.push_back(y.values[k]);
            }
            // The fallback recomputes the pair from its own values and records whether x is
            // constant, for the swapped line.
            stats = ComputePairStatistics(xs, ys);
            constantX = AllSame(xs);
            xValue = xs.empty() ? 0 : xs.front();
          }
        }
      }
      CorrPair& forward = m_pairs[i * count + j];
      forward.stats = stats;
      CorrPair& backward = m_pairs[j * count + i];
      // The reverse pair is derived from the forward one; the constant x value is passed only when
      // the fallback found x constant.
      backward.stats = SwappedPair(stats, constantX ? &xValue : nullptr);
      for (CorrPair* p : {&forward, &backward}) {
        // A manual value applies to every pair; otherwise the table is read at the pair's own
        // count, at the declaration's default level.
        p->critical = m_manual ? m_manualValue : CriticalValue(stats.n);
        p->significance = Significance(p->stats, p->critical);
      }
    }
  }
}

// Without a manual value, the table is read at the largest pair count in the matrix.
double CorrelationMatrix::Critical() const {
  if (m_manual) return m_manualValue;
  std::uint32_t most = 0;
  for (const CorrPair& p : m_pairs) most = std::max(most, p.stats.n);
  return CriticalValue(most);
}

// Rows count where both values are present and active rows where both are analysed; filtered rows
// are counted among those present rows. Out-of-range indices or no rows give all zeros.
PairRowCounts CorrelationMatrix::RowCounts(std::size_t i, std::size_t j) const {
  PairRowCounts c;
  if (i >= m_parameters.size() || j >= m_parameters.size() || m_rows == 0) return c;
  const CorrColumn& x = m_parameters[i].data;
  const CorrColumn& y = m_parameters[j].data;
  for (std::uint32_t k = 0; k < m_rows; ++k) {
    if (!x.Present(k) || !y.Present(k)) continue;
    ++c.rows;
    if (x.Analysed(k) && y.Analysed(k)) ++c.active;
    if (m_rowFiltered[k] != 0) ++c.filtered;
  }
  return c;
}

std::string CorrelationMatrix::CellText(std::size_t i, std::size_t j) const {
  // The diagonal cell is empty.
  return i == j ? std::string() : CorrelationCellText(Pair(i, j).stats);
}

std::string CorrelationMatrix::PairLine(std::size_t i, std::size_t j) const {
  const CorrPair& p = Pair(i, j);
  return PairLineText(p.stats, p.significance);
}

std::string CorrelationMatrix::PointsLine(std::size_t i, std::size_t j) const {
  const PairRowCounts c = RowCounts(i, j);
  return PointsLineText(c.active, c.Inactive(), m_filterInForce, c.filtered);
}

// Out-of-range indices and pairs that are not significant get no colour; the diagonal always gets
// its own colour.
std::optional<std::uint32_t> CorrelationCellColour(const CorrelationMatrix& matrix, std::size_t i, std::size_t j) {
  if (i >= matrix.ParameterCount() || j >= matrix.ParameterCount()) return std::nullopt;
  if (i == j) return kCorrDiagonalColour;
  switch (matrix.Pair(i, j).significance) {
    case CorrSignificance::Positive: return kCorrPositiveColour;
    case CorrSignificance::Negative: return kCorrNegativeColour;
    default: return std::nullopt;
  }
}

}  // namespace mv
