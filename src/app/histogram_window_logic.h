#pragma once
// The state and rules of a histogram window, without the window: up to 6 histograms of one
// dataset, the bin adjustment, the options and the titles. The window draws the histograms
// this object holds and forwards every command to it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/extended_capability.h"
#include "analysis/histogram_calc.h"
#include "analysis/histogram_options.h"
#include "analysis/histogram_plot.h"
#include "analysis/param_columns.h"
#include "analysis/param_stat.h"
#include "core/text.h"

namespace mv {

// --- sigma levels ---
inline constexpr int kMaxSigmaLevel = 9;
// "Неверно указан уровень сигма (целые числа от 1 до 9)".
std::string SigmaLevelError();
// A whole number 1..9; otherwise the error above is shown (the options window stays open).
std::optional<int> CheckSigmaLevel(std::string_view text);

// --- texts under the mouse ---
// "Столбец 2:  7 (17.5%,  от 10.005 до 10.015)": the share of all values in percent with one
// decimal, the edges with decimals + 1 digits. "" for a bin that does not exist.
std::string BinMouseText(const THistogram& histogram, int bin, int decimals);
// " Значение 10.01:  3 шт", the value with the parameter's decimals.
std::string UniqueValueMouseText(const UniqueValue& value, int decimals);

class HistogramWindowLogic {
 public:
  // One histogram per parameter (at most 6; those that are not quantitative are dropped) over
  // the selection. Call Recompute() to compute them.
  HistogramWindowLogic(const TDatasetSPC& dataset, SampleSelection selection, const std::vector<int>& parameters,
                       const HistogramOptions& options);

  const std::vector<THisto>& Histograms() const { return m_histos; }
  std::size_t Count() const { return m_histos.size(); }
  const HistogramOptions& Options() const { return m_options; }
  const TDatasetSPC& Dataset() const { return *m_dataset; }

  // Reloads and computes every histogram (the messages of those that have no data are shown);
  // the number that could be computed.
  std::size_t Recompute();
  // More or fewer bins on every histogram (each stays within 5..20); false when no histogram
  // changed its bin count.
  bool MoreBins();
  bool FewerBins();
  void SetOptions(const HistogramOptions& options);
  // The bin count every histogram asks for (5..20; 0 the automatic count); takes effect at the
  // next Recompute.
  void SetRequestedBins(int bins);
  // The language of the texts drawn with the histograms (captions of the statistics box, the
  // unique-value count, the tail analysis, the caption); Russian unless told.
  void SetLanguage(Lang lang) { m_lang = lang; }
  // The unit of the estimated nonconformity levels in the statistics box and the tail analysis
  // (the configuration's); automatic unless told.
  void SetLevelUnit(LevelUnit unit) { m_levelUnit = unit; }

  // The title of histogram i (0-based): the typed title with its metasymbols replaced (or the
  // parameter's name when none is typed), "N. " before it when the histograms are numbered, " - " and the dataset's name after
  // it when that is asked for.
  std::string Title(std::size_t i) const;
  // The header and caption of a print with their metasymbols replaced (those of the first
  // histogram); false, the error shown, when one fails: the print does not start.
  bool ExpandPrintTexts(std::string& header, std::string& caption) const;
  // "Гистограммы - " + the dataset's name (one histogram: "Гистограмма - "; in English
  // "Histograms - ", "Histogram - ").
  std::string Caption() const;
  // The texts under the mouse over bin `bin` or unique value `value` of histogram i.
  std::string BinText(std::size_t i, int bin) const;
  std::string ValueText(std::size_t i, std::size_t value) const;

  // The lines of the statistics box of histogram i: the number of values, then every chosen
  // indicator that a histogram has a value for, as (caption, value).
  StatisticLines Statistics(std::size_t i) const;
  // The tail analysis lines of histogram i when the option is on and the parameter has a
  // tolerance limit: the estimated share beyond each limit, or the refusal when the values are
  // not normal.
  std::vector<std::string> TailLines(std::size_t i) const;
  // What the painter draws: every histogram with its title and texts, under the options.
  std::vector<HistogramDrawing> Drawings() const;
  // The statistics of histogram i's parameter over its selection (those of the parameter
  // table), renewed by Recompute(); nullptr for an i that does not exist.
  const TParamStat* Stats(std::size_t i) const;
  // The extended analysis of histogram i (the normality tests, the intervals at the options'
  // level and the capability by the options' method, with the suggestion) over the same values
  // and statistics as the histogram; empty for an i without data or an attribute parameter.
  std::vector<ExtendedRow> ExtendedRowsOf(std::size_t i) const;

  // The histograms of the values transformed by the options' method (Box-Cox or Johnson), one
  // per histogram that could be transformed, with the tolerance limits transformed alike and the
  // normal curve of the transformed values; `note` says why there is none.
  struct Transformed {
    std::vector<THisto> histos;
    std::vector<HistogramDrawing> drawings;  // point into `histos`
    std::string note;
  };
  Transformed TransformedHistograms() const;
  // The options the transformed histograms are drawn with: shown to judge their normality, so
  // the normal curve always and no statistics, box plot, tail analysis or set-up advice.
  HistogramOptions TransformedOptions() const;
  // The lines of histogram i's statistics box: (caption, value) for every indicator chosen in
  // the options (the parameter table's columns, in the order chosen), captions in the language
  // asked. The painter shows them when the options' "Статистика" is on. Empty for an i that
  // does not exist or a histogram without data.
  std::vector<std::pair<std::string, std::string>> StatisticsBox(std::size_t i, Lang lang = Lang::Ru,
                                                                 LevelUnit unit = LevelUnit::Auto) const;

 private:
  bool Adjust(int delta);
  // Replaces the metasymbols of every histogram's typed title once, when the titles are set: a
  // title is drawn at every repaint, and an error window opened from painting would paint
  // again. A failing title keeps what was formed before the fault; the first failure is shown
  // once.
  void ExpandTitles();
  // The block a histogram's title is about (0: none or several) and its block description.
  int TitleBlock(std::size_t i) const;
  std::string TitleBlockText(std::size_t i) const;

  const TDatasetSPC* m_dataset;
  HistogramOptions m_options;
  Lang m_lang = Lang::Ru;
  LevelUnit m_levelUnit = LevelUnit::Auto;
  std::vector<THisto> m_histos;
  std::vector<std::string> m_titles;  // the typed titles expanded, one per histogram
  std::vector<TParamStat> m_stats;  // one per histogram
};

}  // namespace mv
