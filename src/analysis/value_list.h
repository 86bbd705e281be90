#pragma once
// A list of values for the normality test and the box plot: owned doubles, sorted in place the
// first time an order-dependent result is asked for, and the mean and sigma to test against,
// which the caller sets (they are not computed from the list).
//
// The list reorders itself: a caller that still needs the original order (pairs of values by
// row, say) gives the test its own copy.

#include <cstdint>
#include <span>
#include <vector>

namespace mv {

// Figures of analysed values as a data set of them computes them, each taken in data order: the
// count, the extremes (the first of equal ones), the mean (their sum over the count) and the
// standard deviation about it (with count - 1; 0 for fewer than two).
struct ValueListFigures {
  std::uint32_t count = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
  double stdDev = 0;
};

class TValueList {
 public:
  // Room for n values; the list becomes empty. False when n <= 0 or the memory cannot be had
  // (the list is then empty with capacity 0).
  [[nodiscard]] bool Allocate(std::int64_t n);
  // False when the list is full. (In the header: the passes over many values call it for each.)
  bool Add(double x) {
    if (m_values.size() >= m_capacity) return false;
    m_values.push_back(x);  // within the reserved room: no allocation
    m_sorted = false;
    m_hasRuns = false;
    return true;
  }
  void SetMeanAndSigma(double listMean, double listSigma) {
    m_mean = listMean;
    m_sigma = listSigma;
  }

  std::uint32_t Capacity() const { return m_capacity; }
  std::uint32_t Count() const { return static_cast<std::uint32_t>(m_values.size()); }
  double Mean() const { return m_mean; }
  double Sigma() const { return m_sigma; }
  bool IsSorted() const { return m_sorted; }
  // The values ascending (sorted now when they were not).
  std::span<const double> Sorted();
  // The runs of equal values (==) of the ascending list: each run's last value and its end (the
  // position after it). Both zeros share a run; every NaN is a run of its own. The
  // passes that read the list by runs (the normality test, distinct values, bins) take them
  // from here instead of comparing neighbours value by value.
  struct Run {
    double value = 0;
    std::uint32_t end = 0;
  };
  std::span<const Run> Runs();
  std::span<const double> Values() const { return m_values; }

 private:
  std::vector<double> m_values;
  std::vector<Run> m_runs;  // valid while m_sorted and m_hasRuns
  std::uint32_t m_capacity = 0;
  bool m_sorted = false;
  bool m_hasRuns = false;
  double m_mean = 0;
  double m_sigma = 0;
};

}  // namespace mv
