/*
 * Holds the options window's content as constant tables: each switch pairs a flag of the record
 * with its caption, switches sit in groups under a heading, and groups make up a page. The
 * functions below hand out spans over these namespace-scope constexpr arrays, so the spans stay
 * valid for the whole run. MsaKindPage picks the page a study kind gets and says whether that page
 * also carries the source-view list or the column colours. MsaSourceViewEntries gives the
 * source-view entries in GrrSourceView order, so an entry's index is the byte stored at offset
 * 478.
 */
#include "msa/msa_chart_options_pages.h"

#include <array>

namespace mv::msa {

namespace {

// The mnemonics are chosen so that no two controls of the common page and any one kind page
// share a letter.
constexpr std::array<MsaOptionSwitch, 2> kCommon{{
    {MsaFlag::ColouredBackground, "&Цветной фон графиков"},
    {MsaFlag::Conclusion, "Показывать &заключение по графику"},
}};

// Switches that apply to every GRR chart; kGrrPage puts this group first, with an empty heading,
// so it is drawn above the framed groups.
constexpr std::array<MsaOptionSwitch, 3> kGrrAll{{
    {MsaFlag::GrrLegend, "Обозначения контролеров (&легенда графика)"},
    {MsaFlag::GrrValueLabels, "&Подписи у точек графиков"},
    {MsaFlag::GrrOperatorTable, "Таблица &характеристик контролеров"},
}};
constexpr std::array<MsaOptionSwitch, 6> kGrrAverage{{
    {MsaFlag::GrrReferenceSeries, "&Ряд опорных значений образцов"},
    {MsaFlag::GrrPartMeanSeries, "Ряд средних значений о&бразцов"},
    {MsaFlag::GrrOperatorMeanLevels, "&Уровни средних значений по контролерам"},
    {MsaFlag::GrrToleranceLimits, "&Границы допуска"},
    {MsaFlag::GrrDataArea, "Область &данных (по каждому контролеру)"},
    {MsaFlag::GrrIndividualValues, "&Индивидуальные значения"},
}};
constexpr std::array<MsaOptionSwitch, 2> kGrrRange{{
    {MsaFlag::GrrPartRangeSeries, "Ряд средних разм&ахов образцов"},
    {MsaFlag::GrrOperatorRangeLevels, "Уровни средних раз&махов по контролерам"},
}};
constexpr std::array<MsaOptionSwitch, 6> kGrrHistogram{{
    {MsaFlag::GrrDeviationsFromReference, "Относительно опорных з&начений образцов"},
    {MsaFlag::GrrFullSigma, "Использовать для контролеров &сигму полную"},
    {MsaFlag::GrrOperatorHistograms, "Гистограммы &контролеров"},
    {MsaFlag::GrrOperatorCurves, "&Теоретические кривые контролеров"},
    {MsaFlag::GrrTvAnalysis, "Анализ полной вариации (&TV)"},
    {MsaFlag::GrrDeviationAnalysis, "Анализ отклонений (&EV, AV, GRR)"},
}};
// The framed GRR groups, one per chart. kGrrPage copies each element, and the copies keep spans
// over the same switch arrays.
constexpr std::array<MsaOptionGroup, 3> kGrrGroups{{
    {"Карта средних", kGrrAverage},
    {"Карта размахов", kGrrRange},
    {"Гистограмма", kGrrHistogram},
}};
// The switches for every GRR chart come first, without a frame.
constexpr std::array<MsaOptionGroup, 4> kGrrPage{{
    {"", kGrrAll},
    kGrrGroups[0],
    kGrrGroups[1],
    kGrrGroups[2],
}};

constexpr std::array<MsaOptionSwitch, 2> kCalibre{{
    {MsaFlag::CalibreProbabilityPaper, "&Нормальная вероятностная бумага"},
    {MsaFlag::CalibreGrid, "Координатная &сетка"},
}};
// A single group with an empty heading, so the calibre switches are drawn without a frame.
constexpr std::array<MsaOptionGroup, 1> kCalibrePage{{{"", kCalibre}}};

constexpr std::array<MsaOptionSwitch, 3> kBiasLines{{
    {MsaFlag::BiasToleranceLimits, "Границы допуска (&LSL и USL)"},
    {MsaFlag::BiasDensityCurve, "Кривая &плотности распределения"},
    {MsaFlag::BiasMeanInterval, "&Доверительный интервал для среднего"},
}};
constexpr std::array<MsaOptionSwitch, 5> kBiasColumns{{
    {MsaFlag::BiasBoxPlot, "&Усатая диаграмма"},
    {MsaFlag::BiasColumnNumbers, "&Номера столбцов (интервалов)"},
    {MsaFlag::BiasColumnCounts, "&Количество попаданий в интервалы"},
    {MsaFlag::BiasColumnBounds, "&Границы интервалов"},
    {MsaFlag::Bias3dColumns, "&Трехмерные столбцы"},
}};
// Two framed groups. The column colours are not a switch: they appear because the bias page sets
// columnColours.
constexpr std::array<MsaOptionGroup, 2> kBiasPage{{{"Элементы", kBiasLines}, {"Столбцы", kBiasColumns}}};

constexpr std::array<MsaOptionSwitch, 4> kRange{{
    {MsaFlag::RangeEffectiveness, "Анализ &эффективности измерительной системы"},
    {MsaFlag::RangeMissedAndFalse, "&Пропущенные и ложные сигналы"},
    {MsaFlag::RangeKappa, "Анализ согласованности контролеров (&Каппа)"},
    {MsaFlag::RangeBrokenBars, "Относительный &масштаб (с разрывом столбцов)"},
}};
constexpr std::array<MsaOptionGroup, 1> kRangePage{{{"", kRange}}};

// The order must follow GrrSourceView (0 None, 1 Points, 2 BoxPlot), because the index of the
// chosen entry is stored as the view; reordering the entries would store a different view.
constexpr std::array<std::string_view, 3> kSourceViews{" Не показывать", " Точки (отклонения)", " Усатая диаграмма"};

}  // namespace

std::span<const MsaOptionSwitch> MsaCommonSwitches() { return kCommon; }

// The two booleans after the groups are, in member order, sourceView and columnColours.
std::optional<MsaOptionsPage> MsaKindPage(int studyKind) {
  switch (studyKind) {
    // GRR is the only page with the source-data list.
    case 1: return MsaOptionsPage{" Сходимость и воспроизводимость ", kGrrPage, true, false};
    case 2: return MsaOptionsPage{" Обследование калибра ", kCalibrePage, false, false};
    // Bias is the only page with the four column colours.
    case 4: return MsaOptionsPage{" Смещение ", kBiasPage, false, true};
    case 6: return MsaOptionsPage{" Ранжирующая система ", kRangePage, false, false};
    // Every other kind gets std::nullopt, and the window shows the common page alone.
    default: return std::nullopt;
  }
}

std::span<const std::string_view> MsaSourceViewEntries() { return kSourceViews; }

}  // namespace mv::msa
