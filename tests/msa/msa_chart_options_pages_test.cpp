/*
 * Checks the option pages that the chart-options window builds for each study kind against the
 * byte layout of MsaChartOptions. The first test asks kinds 0 to 7 for both a page and a span and
 * requires them to agree. It then requires the page's switches, its source-view list and its 16
 * column-colour bytes to cover every offset of the span exactly once. The second test checks four
 * kinds' titles and caption texts, and that every caption in one window has its own mnemonic. The
 * captions are the picture button, the common switches, the kind's switches and the source-view
 * caption.
 */
#include "msa/msa_chart_options_pages.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"

namespace mv::msa {
namespace {

// Only the first '&' is removed, so "&Grid" compares as "Grid", and a caption without '&' comes
// back unchanged.
std::string WithoutMnemonic(std::string_view caption) {
  std::string s(caption);
  const auto at = s.find('&');
  if (at != std::string::npos) s.erase(at, 1);
  return s;
}

// The mnemonic letter in small letters, "" without one.
std::string Mnemonic(std::string_view caption) {
  const auto at = caption.find('&');
  // A '&' as the last character also gives "", which the caption test then reports as a missing
  // mnemonic.
  if (at == std::string_view::npos || at + 1 >= caption.size()) return {};
  std::size_t n = 1;
  while (at + 1 + n < caption.size() && (static_cast<unsigned char>(caption[at + 1 + n]) & 0xC0) == 0x80) ++n;
  return LowerCase(caption.substr(at + 1, n));
}

TEST(MsaChartOptionsPages, EachKindPageCoversExactlyTheBytesItsMergeTakes) {
  // The range includes kinds without a page; for those both calls must agree that there is
  // nothing, and the loop moves on.
  for (int kind = 0; kind <= 7; ++kind) {
    SCOPED_TRACE(kind);
    MsaOptionsSpan span;
    const bool hasSpan = KindPageSpan(kind, span);
    const auto page = MsaKindPage(kind);
    // ASSERT leaves the whole test, not just this kind, when page and span disagree.
    ASSERT_EQ(page.has_value(), hasSpan);
    if (!page) continue;
    std::set<std::size_t> covered;
    for (const MsaOptionGroup& g : page->groups) {
      for (const MsaOptionSwitch& s : g.switches) {
        // insert reports false for an offset already taken, so a flag placed in two groups, or
        // twice in one, is named by its number.
        EXPECT_TRUE(covered.insert(static_cast<std::size_t>(s.flag)).second) << "twice: " << static_cast<int>(s.flag);
      }
    }
    // The source-view choice occupies one byte that no switch owns, so it is added by hand when
    // the page shows the list.
    if (page->sourceView) covered.insert(MsaChartOptions::kSourceView);
    if (page->columnColours) {
      // The column colours are 16 bytes from kBiasColoursAt, edited by the page's colour controls
      // rather than by switches.
      for (std::size_t i = 0; i < 16; ++i) covered.insert(MsaChartOptions::kBiasColoursAt + i);
    }
    std::set<std::size_t> expected;
    // span.last is inclusive: a span from 10 to 12 expects the three offsets 10, 11 and 12, and
    // any gap or extra offset makes the sets differ.
    for (std::size_t i = span.first; i <= span.last; ++i) expected.insert(i);
    EXPECT_EQ(covered, expected);
  }
  // The common page: the two flags of offsets 0 and 1 (and the picture size by its button).
  std::set<std::size_t> common;
  for (const MsaOptionSwitch& s : MsaCommonSwitches()) common.insert(static_cast<std::size_t>(s.flag));
  // Compared as sets, so the order of the common switches does not matter, only that they take
  // offsets 0 and 1 and nothing else.
  EXPECT_EQ(common, (std::set<std::size_t>{0, 1}));
}

TEST(MsaChartOptionsPages, CaptionsAreTheSystemTextsWithOneMnemonicOfTheirOwnPerWindow) {
  // Every kind switch's flag must have an entry here; the ASSERT below stops the test before at()
  // would throw for an unmapped flag.
  const std::map<MsaFlag, std::string> kTexts{
      {MsaFlag::ColouredBackground, "Цветной фон графиков"},
      {MsaFlag::Conclusion, "Показывать заключение по графику"},
      {MsaFlag::GrrLegend, "Обозначения контролеров (легенда графика)"},
      {MsaFlag::GrrValueLabels, "Подписи у точек графиков"},
      {MsaFlag::GrrReferenceSeries, "Ряд опорных значений образцов"},
      {MsaFlag::GrrPartMeanSeries, "Ряд средних значений образцов"},
      {MsaFlag::GrrOperatorMeanLevels, "Уровни средних значений по контролерам"},
      {MsaFlag::GrrToleranceLimits, "Границы допуска"},
      {MsaFlag::GrrDataArea, "Область данных (по каждому контролеру)"},
      {MsaFlag::GrrIndividualValues, "Индивидуальные значения"},
      {MsaFlag::GrrPartRangeSeries, "Ряд средних размахов образцов"},
      {MsaFlag::GrrOperatorRangeLevels, "Уровни средних размахов по контролерам"},
      {MsaFlag::GrrDeviationsFromReference, "Относительно опорных значений образцов"},
      {MsaFlag::GrrFullSigma, "Использовать для контролеров сигму полную"},
      {MsaFlag::GrrOperatorHistograms, "Гистограммы контролеров"},
      {MsaFlag::GrrOperatorCurves, "Теоретические кривые контролеров"},
      {MsaFlag::GrrTvAnalysis, "Анализ полной вариации (TV)"},
      {MsaFlag::GrrDeviationAnalysis, "Анализ отклонений (EV, AV, GRR)"},
      {MsaFlag::GrrOperatorTable, "Таблица характеристик контролеров"},
      {MsaFlag::BiasToleranceLimits, "Границы допуска (LSL и USL)"},
      {MsaFlag::BiasDensityCurve, "Кривая плотности распределения"},
      {MsaFlag::BiasMeanInterval, "Доверительный интервал для среднего"},
      {MsaFlag::BiasBoxPlot, "Усатая диаграмма"},
      {MsaFlag::BiasColumnNumbers, "Номера столбцов (интервалов)"},
      {MsaFlag::BiasColumnCounts, "Количество попаданий в интервалы"},
      {MsaFlag::BiasColumnBounds, "Границы интервалов"},
      {MsaFlag::Bias3dColumns, "Трехмерные столбцы"},
      {MsaFlag::CalibreProbabilityPaper, "Нормальная вероятностная бумага"},
      {MsaFlag::CalibreGrid, "Координатная сетка"},
      {MsaFlag::RangeEffectiveness, "Анализ эффективности измерительной системы"},
      {MsaFlag::RangeMissedAndFalse, "Пропущенные и ложные сигналы"},
      {MsaFlag::RangeKappa, "Анализ согласованности контролеров (Каппа)"},
      {MsaFlag::RangeBrokenBars, "Относительный масштаб (с разрывом столбцов)"},
  };
  // Only the kinds with pages are listed; each title keeps its leading and trailing space, and the
  // comparison is exact.
  const struct {
    int kind;
    const char* title;
  } kPages[] = {{1, " Сходимость и воспроизводимость "},
                {2, " Обследование калибра "},
                {4, " Смещение "},
                {6, " Ранжирующая система "}};
  for (const auto& p : kPages) {
    SCOPED_TRACE(p.kind);
    const auto page = MsaKindPage(p.kind);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, p.title);
    // The picture button and the common switches appear in every window, so their mnemonics must
    // differ from those of every kind's switches, not only from each other.
    std::vector<std::string_view> captions{kMsaPictureButton};
    for (const MsaOptionSwitch& s : MsaCommonSwitches()) captions.push_back(s.caption);
    for (const MsaOptionGroup& g : page->groups) {
      for (const MsaOptionSwitch& s : g.switches) {
        captions.push_back(s.caption);
        ASSERT_TRUE(kTexts.count(s.flag)) << static_cast<int>(s.flag);
        EXPECT_EQ(WithoutMnemonic(s.caption), kTexts.at(s.flag));
      }
    }
    if (page->sourceView) captions.push_back(kMsaSourceViewCaption);
    // Letters are compared in lower case, so "&A" in one caption and "&a" in another count as a
    // shared mnemonic.
    std::set<std::string> letters;
    for (std::string_view c : captions) {
      const std::string letter = Mnemonic(c);
      EXPECT_FALSE(letter.empty()) << c;
      EXPECT_TRUE(letters.insert(letter).second) << "shared mnemonic in " << c;
    }
  }
  // The common switches are in every window, so their texts are checked once here rather than per
  // page.
  for (const MsaOptionSwitch& s : MsaCommonSwitches()) EXPECT_EQ(WithoutMnemonic(s.caption), kTexts.at(s.flag));
  EXPECT_EQ(WithoutMnemonic(kMsaSourceViewCaption), "Вид исходных данных:");
  EXPECT_EQ(WithoutMnemonic(kMsaPictureButton), "Вывод графиков в отчет");
  // The entries are indexed by GrrSourceView values, so their order must follow the enum; exactly
  // three are expected.
  const auto views = MsaSourceViewEntries();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[static_cast<std::size_t>(GrrSourceView::None)], " Не показывать");
  EXPECT_EQ(views[static_cast<std::size_t>(GrrSourceView::Points)], " Точки (отклонения)");
  EXPECT_EQ(views[static_cast<std::size_t>(GrrSourceView::BoxPlot)], " Усатая диаграмма");
}

}  // namespace
}  // namespace mv::msa
