#pragma once
// The point list of a control chart (`TChartDataX`): one entry per measured point on the
// individuals and moving-range charts, one per sample on the others, with the flags the chart
// draws by; the refusal when fewer than two entries are active; the sample-size figures of the
// attribute charts; and the loading of the chart's data set from the list.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/data_set.h"
#include "analysis/sample_selection.h"
#include "platform/clock.h"

namespace mv {

// Chart kinds; the number is the kind's identity in options, report kinds and stored settings.
enum class ChartKind : std::uint8_t {
  Mean = 1,         // X
  Range = 2,        // R
  StdDev = 3,       // S
  Median = 4,       // M
  Individuals = 5,  // x
  MovingRange = 6,  // MR
  P = 7,
  Np = 8,
  C = 9,
  U = 10,
};

// One entry per measured point (x, MR) rather than per sample.
bool IsPointChart(ChartKind kind);
// p, np, c, u.
bool IsAttributeChart(ChartKind kind);
// p and u: the plotted value is divided by the sample size.
bool IsPerUnitChart(ChartKind kind);

namespace chart_point_flag {
inline constexpr std::uint16_t kExcluded = 1;  // inactive sample or inactive measured point
inline constexpr std::uint16_t kNote = 2;      // the sample has a note (first entry of the sample)
inline constexpr std::uint16_t kBlockStart = 16;
inline constexpr std::uint16_t kOwnLimits = 32;  // p and u charts with unequal sizes
inline constexpr std::uint16_t kFiltered = 64;   // filtered point, sample without points in analysis,
                                                 // or a p/u sample without a size
}  // namespace chart_point_flag

// One entry of the point list as its readers see it (a copy put together from the list's
// columns by ChartPoints).
struct TChartPoint {
  TDateTime date = 0;  // the point's own date, else the sample's; 0 when the block keeps no dates
  std::uint16_t block = 0;
  std::uint16_t sample = 0;
  std::uint16_t point = 1;  // 1 on sample charts
  std::uint16_t flags = 0;  // chart_point_flag
  bool hasValue = false;    // the parameter has a value here (the data set's "present")
  double ownLower = 0;      // with kOwnLimits
  double ownUpper = 0;

  bool Active() const { return (flags & (chart_point_flag::kExcluded | chart_point_flag::kFiltered)) == 0; }
};

// The entries of a point list in columns: where each entry is (block, sample, point) with its
// flags in 8 bytes, its date in a column of its own, and the limits of its own (p and u charts)
// in two columns that exist only once such limits were set. A chart over every point of a
// large block keeps 16 bytes an entry; operator[] gives an entry as a TChartPoint, and the
// column reads below serve the loops that need one field of every entry.
class ChartPoints {
 public:
  class const_iterator {
   public:
    using value_type = TChartPoint;
    using difference_type = std::ptrdiff_t;
    using reference = TChartPoint;
    using pointer = void;
    using iterator_category = std::forward_iterator_tag;
    const_iterator() = default;
    const_iterator(const ChartPoints* list, std::size_t i) : m_list(list), m_i(i) {}
    TChartPoint operator*() const { return (*m_list)[m_i]; }
    const_iterator& operator++() {
      ++m_i;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++m_i;
      return old;
    }
    bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

   private:
    const ChartPoints* m_list = nullptr;
    std::size_t m_i = 0;
  };

  std::size_t size() const { return m_where.size(); }
  bool empty() const { return m_where.empty(); }
  std::size_t capacity() const { return m_where.capacity(); }
  void reserve(std::size_t n) {
    m_where.reserve(n);
    m_dates.reserve(n);
  }
  // Default entries (point 1, no flags) up to n, or the first n.
  void resize(std::size_t n) {
    m_where.resize(n, Where{0, 0, 1, 0});
    m_dates.resize(n, 0);
    if (!m_ownLower.empty()) {
      m_ownLower.resize(n, 0);
      m_ownUpper.resize(n, 0);
    }
  }
  void clear() {
    m_where.clear();
    m_dates.clear();
    m_ownLower.clear();
    m_ownUpper.clear();
  }
  // An entry without limits of its own, after reserve() where the list's size is known.
  void Append(std::uint16_t block, std::uint16_t sample, std::uint16_t point, std::uint16_t flags, bool hasValue,
              TDateTime date) {
    m_where.push_back(Where{block, sample, point, PackFlags(flags, hasValue)});
    m_dates.push_back(date);
    if (!m_ownLower.empty()) {
      m_ownLower.push_back(0);
      m_ownUpper.push_back(0);
    }
  }
  void push_back(const TChartPoint& e) {
    m_where.push_back(Where{e.block, e.sample, e.point, PackFlags(e.flags, e.hasValue)});
    m_dates.push_back(e.date);
    if (!m_ownLower.empty() || e.ownLower != 0 || e.ownUpper != 0) {
      m_ownLower.resize(m_where.size() - 1, 0);
      m_ownUpper.resize(m_where.size() - 1, 0);
      m_ownLower.push_back(e.ownLower);
      m_ownUpper.push_back(e.ownUpper);
    }
  }

  // Entry i + 1 (index from 0, as a vector's), i below size().
  TChartPoint operator[](std::size_t i) const {
    TChartPoint e;
    e.date = m_dates[i];
    e.block = m_where[i].block;
    e.sample = m_where[i].sample;
    e.point = m_where[i].point;
    e.flags = Flags(i);
    e.hasValue = HasValue(i);
    e.ownLower = OwnLower(i);
    e.ownUpper = OwnUpper(i);
    return e;
  }
  TChartPoint front() const { return (*this)[0]; }
  TChartPoint back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  std::uint16_t Flags(std::size_t i) const { return static_cast<std::uint16_t>(m_where[i].flags & ~kHasValueBit); }
  bool HasValue(std::size_t i) const { return (m_where[i].flags & kHasValueBit) != 0; }
  bool Active(std::size_t i) const {
    return (m_where[i].flags & (chart_point_flag::kExcluded | chart_point_flag::kFiltered)) == 0;
  }
  std::uint16_t Block(std::size_t i) const { return m_where[i].block; }
  std::uint16_t Sample(std::size_t i) const { return m_where[i].sample; }
  std::uint16_t PointNumber(std::size_t i) const { return m_where[i].point; }
  TDateTime Date(std::size_t i) const { return m_dates[i]; }
  double OwnLower(std::size_t i) const { return m_ownLower.empty() ? 0 : m_ownLower[i]; }
  double OwnUpper(std::size_t i) const { return m_ownUpper.empty() ? 0 : m_ownUpper[i]; }

  void SetFlags(std::size_t i, std::uint16_t flags) { m_where[i].flags = PackFlags(flags, HasValue(i)); }
  void SetBlock(std::size_t i, std::uint16_t block) { m_where[i].block = block; }
  // The entry's limits of its own; the columns are made on the first call.
  void SetOwnLimits(std::size_t i, double lower, double upper) {
    if (m_ownLower.empty()) {
      m_ownLower.assign(size(), 0);
      m_ownUpper.assign(size(), 0);
    }
    m_ownLower[i] = lower;
    m_ownUpper[i] = upper;
  }
  // No entry has limits of its own any more; the columns are released.
  void ClearOwnLimits() {
    m_ownLower = {};
    m_ownUpper = {};
  }

 private:
  // The entry's value presence shares the word of its flags (chart_point_flag keeps below it).
  static constexpr std::uint16_t kHasValueBit = 0x8000;
  struct Where {
    std::uint16_t block;
    std::uint16_t sample;
    std::uint16_t point;
    std::uint16_t flags;  // chart_point_flag and kHasValueBit
  };
  static std::uint16_t PackFlags(std::uint16_t flags, bool hasValue) {
    return static_cast<std::uint16_t>((flags & ~kHasValueBit) | (hasValue ? kHasValueBit : 0));
  }

  std::vector<Where> m_where;
  std::vector<TDateTime> m_dates;
  std::vector<double> m_ownLower, m_ownUpper;  // empty: no entry has limits of its own
};

inline constexpr std::size_t kMaxChartPoints = 1000;

// Scale of the p and u charts: share (k = 1), percent or per 100 units (k = 100), PPM (k = 1e6).
enum class AttrScale : std::uint8_t { Share = 0, Percent = 1, Ppm = 2 };
double ScaleFactor(AttrScale scale);

struct TChartDataX {
  bool withTime = false;            // the first sample's date carries a time of day
  ChartPoints points;  // entry i is points[i - 1]; at most the list's limit
  // Entries the selection holds, the ones beyond the limit included.
  std::uint32_t selectionCount = 0;
  // Over the stored entries only.
  std::uint32_t activeCount = 0;
  // Attribute charts: sizes of the active samples (p and u: of those with a size above 0).
  double sizeSum = 0;
  int minSize = 0;
  int maxSize = 0;
  // Attribute charts with at least two active entries: n̄ = sizeSum / activeCount and
  // b = n̄ / 4, each rounded half to even; the size band is n̄ - b .. n̄ + b.
  bool hasSizeBand = false;
  double meanSize = 0;
  double bandHalf = 0;
  double BandLow() const { return meanSize - bandHalf; }
  double BandHigh() const { return meanSize + bandHalf; }

  std::uint32_t Count() const { return static_cast<std::uint32_t>(points.size()); }
  // The selection holds more entries than the list keeps.
  bool Limited() const { return selectionCount > points.size(); }
};

// Builds the list of a chart of `kind` over `parameter` (position 1..20): the first `limit`
// entries of the selection (a window shows at most 1000), counting them all.
TChartDataX BuildChartData(const SampleSelection& selection, ChartKind kind, int parameter,
                           std::size_t limit = kMaxChartPoints);
// The same into `data`, whose point columns are used again (a chart built anew over the same
// selection gets no new pages).
void BuildChartData(TChartDataX& data, const SampleSelection& selection, ChartKind kind, int parameter,
                    std::size_t limit = kMaxChartPoints);

// Decimals of the plotted p or u values: 1 for a largest size up to 10, 2 up to 100, ... 7 above
// 1000000; 2 fewer in percent, 6 fewer in PPM, never below 0.
int AttributeDecimals(int largestSize, AttrScale scale);
// p and u charts always compute limits; np and c only when every sample has the same size.
bool AttributeLimitsComputed(ChartKind kind, const TChartDataX& data);

struct ChartRefusal {
  std::string text;
  std::string details;  // only for a sample chart over a range of one block
};
// Nothing when at least two entries are active; otherwise the message that the chart cannot be
// built ("Ошибка при создании графика "<title>": ...").
std::optional<ChartRefusal> CheckChartData(const TChartDataX& data, const SampleSelection& selection, ChartKind kind,
                                           std::string_view title);
// "Ошибка при создании графика "<title>":", the reason and the
// advice: the frame of every message that refuses a chart.
std::string ChartErrorText(std::string_view title, std::string_view reason);
// The message that the chart cannot be built because its figures (mean, sigma, limits, axis)
// are not finite numbers.
ChartRefusal FiguresNotFiniteRefusal(std::string_view title);
// CheckChartData and, when it refuses, the error window. True when the chart can be built.
bool ConfirmChartData(const TChartDataX& data, const SampleSelection& selection, ChartKind kind,
                      std::string_view title);

// Binds and fills `set` with every measured value of the parameter in samples from..to of
// block b, one point each in order (samples that are not active add nothing): present, and
// active when the point counts. The individuals and moving-range charts of a whole block are
// built on it. No statistics. False only when the memory for the points cannot be had.
[[nodiscard]] bool LoadMeasuredPoints(CDataSet& set, const TDatasetSPC& dataset, int b, int from, int to,
                                      int parameter);

// Binds and fills `set` from the list: entry i becomes point i with the value the kind plots
// (k x mean / size on p and u charts), present when the entry has a value and active when it is
// neither excluded nor filtered; the moving-range chart then forms its ranges of `span`; the
// statistics follow, on the individuals chart with the average moving range of `span`. False,
// with "Out of memory: Chart init", when the array cannot be had.
bool LoadChartDataSet(CDataSet& set, const TChartDataX& data, const SampleSelection& selection, ChartKind kind,
                      int parameter, int span = 2, AttrScale scale = AttrScale::Share);

}  // namespace mv
