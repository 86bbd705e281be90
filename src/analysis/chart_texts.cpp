/*
 * Builds the Russian and English texts of the chart window from the chart model. These are the
 * caption, the conclusion line and its mark, the zone summaries, the calculations listing, the
 * point information with its verdict, the status-line texts and the parameter-choice defaults. The
 * functions only read the chart, its current series and the dataset. A point is addressed by a
 * 1-based index into chart.data.points and into the current series' data set, and its sample is
 * found through the point's block and sample numbers. Multi-line texts end every line in CR LF
 * through AppendLine.
 */
#include "analysis/chart_texts.h"

#include <algorithm>

#include <cmath>
#include <filesystem>

#include "analysis/chart_kinds.h"
#include "analysis/special_causes.h"
#include "core/catalogue.h"
#include "core/date_time.h"
#include "core/numbers.h"
#include "core/text.h"

namespace mv {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// PluralRu takes the count and the stem with the three Russian endings and picks the ending that
// fits the count. The English helpers use the singular only for 1.
std::string Points(std::uint32_t n) { return PluralRu(n, " точ", "ка", "ки", "ек"); }
std::string Series(std::uint32_t n) { return PluralRu(n, " сери", "я", "и", "й"); }
std::string PointsEn(std::uint32_t n) { return FormatInt(n) + (n == 1 ? " point" : " points"); }
std::string SeriesEn(std::uint32_t n) { return FormatInt(n) + (n == 1 ? " run" : " runs"); }

}  // namespace

std::string DatasetDisplayName(const TDatasetSPC& dataset) {
  // A process name made only of blanks falls back to the file name. A name that is not blank is
  // returned untrimmed.
  if (!Trim(dataset.processName).empty()) return dataset.processName;
  return std::filesystem::path(dataset.fileName).filename().string();
}

std::string DatasetNameSuffix(const TDatasetSPC& dataset) {
  const std::string name = DatasetDisplayName(dataset);
  return name.empty() ? std::string() : " - " + name;
}

std::string ChartPairText(ChartKind upper, std::optional<ChartKind> lower, Lang lang) {
  using K = ChartKind;
  // False when there is no lower chart, so every case below then takes its single-chart text.
  const auto is = [&](K k) { return lower && *lower == k; };
  switch (upper) {
    case K::Mean:
      if (is(K::Range)) return std::string(Tr(lang, "средних значений и размахов (XR-chart)"));
      if (is(K::StdDev)) return std::string(Tr(lang, "средних значений и сигм (XS-chart)"));
      if (is(K::Median)) return std::string(Tr(lang, "средних значений и медиан"));
      return std::string(Tr(lang, "средних значений (X-chart)"));
    // Mean over range, or range over mean, gives the same XR text, and the same holds for mean and
    // sigma. So the order of the pair does not change the words.
    case K::Range:
      if (is(K::Mean)) return std::string(Tr(lang, "средних значений и размахов (XR-chart)"));
      return std::string(Tr(lang, "размахов (R-chart)"));
    case K::StdDev:
      if (is(K::Mean)) return std::string(Tr(lang, "средних значений и сигм (XS-chart)"));
      return std::string(Tr(lang, "сигм (S-chart)"));
    case K::Median:
      if (is(K::Range)) return std::string(Tr(lang, "медиан и размахов (MR-chart)"));
      return std::string(Tr(lang, "медиан (M-chart)"));
    case K::Individuals:
    // Individuals and moving range share one case, so a moving-range upper chart without a lower
    // one is described as an individuals chart.
    case K::MovingRange:
      if (is(K::MovingRange)) {
        return std::string(Tr(lang, "индивидуальных значений и скользящих размахов (x-MR-chart)"));
      }
      return std::string(Tr(lang, "индивидуальных значений (x-chart)"));
    case K::P: return std::string(Tr(lang, "доли несоответствующих единиц (p-chart)"));
    case K::Np: return std::string(Tr(lang, "числа несоответствующих единиц (np-chart)"));
    case K::C: return std::string(Tr(lang, "числа несоответствий (c-chart)"));
    case K::U: return std::string(Tr(lang, "числа несоответствий на единицу (u-chart)"));
  }
  // Reached only for a value outside the enum's listed kinds.
  return {};
}

std::string ChartWindowCaption(ChartKind upper, std::optional<ChartKind> lower, const SampleSelection& selection,
                               Lang lang) {
  std::string text = std::string(Tr(lang, "Контрольная карта ")) + ChartPairText(upper, lower, lang);
  // A block name is added only when exactly one block is selected and that block is found.
  if (selection.dataset && selection.blocks.size() == 1) {
    if (const TSPCBlock* block = selection.dataset->Block(selection.blocks.front())) {
      text += Tr(lang, " блок ") + Quoted(block->name);
    }
  }
  if (selection.dataset) text += DatasetNameSuffix(*selection.dataset);
  return text;
}

// --- conclusion ---

std::uint32_t SeriesHitCount(const CDataSet& set) {
  // Counts hits, not distinct criteria: two separate runs found by one criterion count as 2.
  std::uint32_t n = 0;
  for (const TCriterionHit& hit : set.signals) n += hit.criterion != 1 ? 1U : 0U;
  return n;
}

ChartConclusion ConclusionLine(const TChart& chart, int criteriaInForce, Lang lang) {
  ChartConclusion result;
  const ChartSeries* current = chart.Current();
  if (!current) return result;
  const bool en = lang == Lang::En;
  const CDataSet& set = current->set;
  const std::uint32_t beyond = chart.beyondCount;
  // Control limits that are shown give a good or bad verdict built from the beyond count and the
  // signals.
  if (chart.limitMode == LimitMode::Control && chart.limitsShown) {
    result.text = Tr(lang, "Контрольная карта");
    // Individuals charts show the moving-range window here, for example "(n=2)".
    if (chart.individual) result.text += " (n=" + FormatInt(chart.span) + ")";
    result.text += ": ";
    const std::uint32_t series = SeriesHitCount(set);
    // Good only when no point is beyond the limits and no criterion has a hit at all.
    if (beyond == 0 && set.signals.empty()) {
      result.text += Tr(lang, "признаков влияния особых причин не обнаружено");
      result.mark = ConclusionMark::Good;
      return result;
    }
    result.text += Tr(lang, "признаки влияния особых причин - ");
    std::string parts;
    // The beyond part and the run part are each written only when their count is positive, and " и
    // " joins them only when both are present.
    if (beyond > 0) parts = (en ? PointsEn(beyond) : Points(beyond)) + Tr(lang, " вне границ");
    if (series > 0) {
      if (!parts.empty()) parts += Tr(lang, " и ");
      parts += en ? SeriesEn(series) + " of points" : Series(series) + " точек";
    }
    result.text += parts;
    // The criteria counted come from the set, while criteriaInForce comes from the window's
    // choice, giving "found N of M checked".
    result.text += Tr(lang, ". Обнаружено критериев - ") + FormatInt(CriteriaFoundCount(set)) +
                   Tr(lang, " из ") + FormatInt(criteriaInForce) + Tr(lang, " проверенных");
    result.mark = ConclusionMark::Bad;
    return result;
  }
  if (chart.limitMode == LimitMode::Regulation && chart.limitsShown) {
    result.text = Tr(lang, "Границы регулирования: ");
    if (beyond > 0) {
      result.text += (en ? PointsEn(beyond) : Points(beyond)) + Tr(lang, " вне границ");
    } else {
      result.text += Tr(lang, "все точки внутри границ");
    }
    // Regulation limits judge only points beyond the limits. Runs are not counted.
    result.mark = beyond > 0 ? ConclusionMark::Bad : ConclusionMark::Good;
    return result;
  }
  // The explanation is given with no mark. In every other case both the text and the mark stay
  // empty.
  if (chart.limitMode == LimitMode::Control && !chart.limitsComputable) {
    result.text = Tr(lang, "Контрольные границы не рассчитываются, т.к. объемы выборок не одинаковы");
  }
  return result;
}

// --- zones ---

std::string ZoneAnalysisShort(const TZoneStat& stat, Lang lang) {
  // Only column 0 of the zone cells is read here. Zone 0 is outside the limits, and zones 1 to 3
  // follow it.
  std::string text = Tr(lang, "Анализ зон КК: ");
  for (int zone = 0; zone < 4; ++zone) {
    if (zone > 0) text += ", ";
    // In English, zone 0 is written as "out" instead of its zone code. Percentages are rounded to
    // whole numbers.
    text += std::string(zone == 0 && lang == Lang::En ? std::string_view("out") : ZoneCode(zone)) + " - " + FormatFixed(stat.cells[zone][0].percent, 0) + "%";
  }
  return text;
}

std::string ZoneAnalysisFull(const TZoneStat& stat) {
  std::string text = "Анализ зон контрольной карты:  ";
  for (int zone = 0; zone < 4; ++zone) {
    if (zone > 0) text += ";  ";
    const TZoneStat::Cell& cell = stat.cells[zone][0];
    // For each zone: its count, its share with two decimals and the expected share from
    // ZoneExpectedPercent.
    text += std::string(ZoneName(zone)) + " - " + FormatInt(cell.count) + " (" + FormatFixed(cell.percent, 2) +
            "%, норма " + FormatFixed(ZoneExpectedPercent(zone), 2) + "%)";
  }
  return text;
}

// --- calculations ---

namespace {

void AppendLine(std::string& text, std::string_view line) {
  text += line;
  text += kCrLf;
}

}  // namespace

// Null entries in charts are skipped. Every value is printed with the chart's own decimals d.
std::string CalculationsText(const std::vector<const TChart*>& charts, const TDatasetSPC& dataset) {
  std::string text;
  for (const TChart* chart : charts) {
    if (!chart) continue;
    const int d = chart->decimals;
    AppendLine(text, "***** " + chart->title);
    for (std::size_t i = 0; i < chart->series.size(); ++i) {
      const ChartSeries& s = chart->series[i];
      const CDataSet& set = s.set;
      // A parameter missing from the dataset is shown by its stored number with an empty name.
      const TSPCParameter* parameter = dataset.Parameter(s.parameter);
      AppendLine(text, "");
      AppendLine(text, "Параметр " + FormatInt(parameter ? parameter->position : s.parameter) + ". " +
                           (parameter ? parameter->name : std::string()));
      AppendLine(text, "  Среднее (" + std::string(ChartAlias(chart_alias::kCl)) + ") : " + FormatFixed(set.mean, d));
      if (set.hasUcl) AppendLine(text, "  " + chart->upperCode + " : " + FormatFixed(set.ucl, d));
      if (set.hasLcl) AppendLine(text, "  " + chart->lowerCode + " : " + FormatFixed(set.lcl, d));
      // Own limits belong to chart->data, which holds the points of the current series only, so
      // they are listed just under that series. Each line is tagged with its 1-based point number.
      if (i == chart->current && chart->ownLimitsUsed) {
        // The entries whose sample size lies outside the band carry limits of their own.
        for (std::uint32_t k = 1; k <= chart->data.Count(); ++k) {
          const TChartPoint& p = chart->data.points[k - 1];
          if ((p.flags & chart_point_flag::kOwnLimits) == 0) continue;
          const std::string at = " (" + FormatInt(k) + ") : ";
          AppendLine(text, "  " + chart->upperCode + at + FormatFixed(p.ownUpper, d));
          AppendLine(text, "  " + chart->lowerCode + at + FormatFixed(p.ownLower, d));
        }
      }
      if (set.zones.valid) {
        AppendLine(text, "  Зоны КК");
        // Side 1 of a zone row counts the upper band and side 2 the lower band.
        const auto band = [&](const ZoneBand& b, int zone, int side) {
          AppendLine(text, "    " + b.label + " : " + FormatFixed(b.upperEdge, d) + " .. " + FormatFixed(b.lowerEdge, d) +
                               "  " + FormatInt(set.zoneStat.cells[zone][side].count) + " шт");
        };
        // zones[] holds A, B, C; zone numbers are 1 (A), 2 (B), 3 (C).
        for (int z = 0; z < 3; ++z) band(set.zones.zones[z].upper, z + 1, 1);
        // Lower bands are listed in reverse, so the list reads A, B, C above the centre line and
        // then C, B, A below it.
        for (int z = 2; z >= 0; --z) band(set.zones.zones[z].lower, z + 1, 2);
      }
      // Capability figures are printed only on the individuals chart and only when percentages
      // exist. The Pp and Cp lines appear only for indices that were computed.
      if (chart->kind == ChartKind::Individuals && s.capability.hasPercents) {
        const bool normal = SeriesNormality(s).normal;
        AppendLine(text, "");
        AppendLine(text, "  Q     = " + LevelText(s.capability.percentTotal, normal, Lang::Ru, false));
        if (s.capability.pp.status == cap_status::kComputed) {
          AppendLine(text, "  Pp    = " + FormatFixed(s.capability.pp.value, 2));
          AppendLine(text, "  Q(Pp) = " + LevelText(QOfIndex(s.capability.pp.value), normal, Lang::Ru, false));
        }
        if (s.capability.cp.status == cap_status::kComputed) {
          AppendLine(text, "  Cp    = " + FormatFixed(s.capability.cp.value, 2));
          AppendLine(text, "  Q(Cp) = " + LevelText(QOfIndex(s.capability.cp.value), normal, Lang::Ru, false));
        }
      }
    }
  }
  return text;
}

// --- point information ---

std::string PointPositionText(const CDataSet& set, std::uint32_t index, const TChartDataX* data, bool ownLimitsUsed) {
  // Points before FirstIndex or after Count are outside the plotted set and get no text.
  if (!set.zones.valid || index < set.FirstIndex() || index > set.Count()) return {};
  const double distance = PointZoneDistance(set, index, data, ownLimitsUsed);
  const ZonePlace place = PointZone(set, index, data, ownLimitsUsed);
  std::string text = FormatTrimmed(distance, 2);
  // A tiny negative distance that rounds to "-0" is shown as "0". Only non-zero positive values
  // get a "+" sign, so 1.5 becomes "+1.5 sigma (…)".
  if (text == "-0") text = "0";
  if (distance > 0 && text != "0") text = "+" + text;
  text += " sigma (";
  if (place.zone == 0) {
    // Zone 0 is outside the limits, and side 2 means below the lower limit.
    text += place.side == 2 ? "ниже LCL" : "выше UCL";
  } else {
    text += ZoneName(place.zone);
  }
  return text + ")";
}

namespace {

std::string BlockText(const TDatasetSPC& dataset, const TChartPoint& p) {
  std::string text = FormatInt(p.block);
  const TSPCBlock* block = dataset.Block(p.block);
  if (block && !block->name.empty()) text += " (" + block->name + ")";
  return text;
}

const TSPCSample* SampleOf(const TDatasetSPC& dataset, const TChartPoint& p) {
  const TSPCBlock* block = dataset.Block(p.block);
  return block ? block->Sample(p.sample) : nullptr;
}

// Fails for a missing point, a point before the first analysed index, or a point whose value is
// not marked present. Callers then show "-".
bool PlottedValue(const CDataSet& set, std::uint32_t index, double& value) {
  const TDataSetPoint* point = set.Point(index);
  if (!point || index < set.FirstIndex() || (point->flags & dsp_flag::kPresent) == 0) return false;
  value = point->value;
  return true;
}

}  // namespace

std::string PointInformationText(const TChart& chart, const TDatasetSPC& dataset, std::uint32_t index) {
  const ChartSeries* series = chart.Current();
  // The index is 1-based, so 0 and anything above the point count give an empty text.
  if (!series || index < 1 || index > chart.data.Count()) return {};
  const TChartPoint& p = chart.data.points[index - 1];
  const CDataSet& set = series->set;
  const TSPCParameter* parameter = dataset.Parameter(series->parameter);
  const TSPCSample* sample = SampleOf(dataset, p);
  std::string text;
  std::string number = FormatInt(index);
  // An excluded point is labelled inactive even when it is also filtered.
  if (p.flags & chart_point_flag::kExcluded) number += " (неактивна)";       // inactive
  else if (p.flags & chart_point_flag::kFiltered) number += " (отфильтрована)";  // filtered out
  AppendLine(text, "Точка: " + number);
  double value = 0;
  const bool hasValue = PlottedValue(set, index, value);
  std::string valueText = hasValue ? FormatFixed(value, chart.decimals) : std::string("-");
  if (hasValue && !chart.unit.empty()) valueText += " " + chart.unit;
  AppendLine(text, "Значение: " + valueText);
  AppendLine(text, "Карта: " + chart.title);
  AppendLine(text, "Блок: " + BlockText(dataset, p));
  AppendLine(text, "Выборка: " + FormatInt(p.sample));
  // A date of zero or below leaves the time row empty.
  AppendLine(text, "Время: " + (p.date > 0 ? DateTimeText(p.date) : std::string()));
  AppendLine(text, "Примечание: " + (sample ? sample->Note() : std::string()));
  AppendLine(text, "Событие: " + (sample ? sample->Event() : std::string()));
  if (chart.individual) AppendLine(text, "Замер: " + FormatInt(p.point));
  AppendLine(text, "Параметр: " + (parameter ? parameter->name : std::string()));
  AppendLine(text, "Допуск: " + (parameter ? parameter->ToleranceText() : std::string()));
  // Sample charts also list every measurement of the sample for this parameter, with "-" for a
  // measurement that has no value.
  if (!chart.individual && sample && parameter) {
    AppendLine(text, "--- Замеры выборки (" + FormatInt(sample->PointCount()) + ")");
    for (int k = 1; k <= sample->PointCount(); ++k) {
      const TFileSmpPoint point = sample->Point(k);
      const bool has = point && point->HasValue(series->parameter);
      AppendLine(text, "  " + FormatInt(k) + ": " +
                           (has ? parameter->FormatValue(point->Value(series->parameter), true) : std::string("-")));
    }
  }
  // Without shown control limits, or without a plotted value, the text ends with the not-applied
  // note. That note has no CR LF after it, and there is no verdict.
  if (chart.limitMode != LimitMode::Control || !chart.limitsShown || !hasValue) {
    text += kChartNotApplied;
    return text;
  }
  const std::string position = PointPositionText(set, index, &chart.data, chart.ownLimitsUsed);
  if (!position.empty()) {
    AppendLine(text, "--- Положение точки на контрольной карте");
    AppendLine(text, "Расстояние от центральной линии: " + position);
  }
  for (const TCriterionHit& hit : set.signals) {
    // C1 hits are left out here because they are beyond points, which the verdict covers. A run is
    // listed only when this point lies inside its first..last range.
    if (hit.criterion == 1 || index < hit.first || index > hit.last) continue;
    AppendLine(text, CriterionHitText(hit, true));
  }
  // The verdict is special causes when the point lies outside the limits (its own limits when it
  // has them) or carries the beyond or run flag.
  const bool special = PointZone(set, index, &chart.data, chart.ownLimitsUsed).zone == 0 ||
                       set.HasFlag(index, dsp_flag::kBeyond) ||
                       set.HasFlag(index, dsp_flag::kSeries);
  AppendLine(text, "--- Заключение по точке на контрольной карте");
  text += "Процесс в данной точке находится под действием ";
  text += special ? kSpecialCausesVerdict : kCommonCausesVerdict;
  return text;
}

// --- mouse texts ---

std::string PointMouseText(const TChart& chart, const TDatasetSPC& dataset, std::uint32_t index) {
  const ChartSeries* series = chart.Current();
  if (!series || index < 1 || index > chart.data.Count()) return {};
  const TChartPoint& p = chart.data.points[index - 1];
  const CDataSet& set = series->set;
  const TSPCParameter* parameter = dataset.Parameter(series->parameter);
  const TSPCSample* sample = SampleOf(dataset, p);
  std::string text = "Точка " + FormatInt(index) + ":  Блок " + BlockText(dataset, p) + ", выборка " + FormatInt(p.sample);
  // The sample's date is added only when it is positive. Individuals charts also add the
  // measurement number and, with timed data, its time.
  if (sample && sample->Date() > 0) text += " (" + DateText(sample->Date()) + ")";
  if (chart.individual) {
    text += ", замер " + FormatInt(p.point);
    if (chart.data.withTime && p.date > 0) text += " " + TimeText(p.date);
  }
  if (p.flags & chart_point_flag::kFiltered) text += " - отфильтровано";  // filtered out
  text += "; " + (parameter ? parameter->name : std::string()) + ": ";
  if (p.flags & chart_point_flag::kExcluded) text += "точка неактивна, ";
  if (set.HasFlag(index, dsp_flag::kBeyond)) text += "вне границ, ";
  if (set.HasFlag(index, dsp_flag::kSeries)) text += "в серии, ";
  double value = 0;
  text += chart.code + "=";
  text += PlottedValue(set, index, value) ? FormatFixed(value, chart.decimals) : std::string("-");
  if (!chart.unit.empty()) text += " " + chart.unit;
  // Min, max, range and n are computed only for variable sample charts, and only for parameter
  // numbers between 1 and kMaxParameters.
  if (!chart.individual && !chart.attribute && sample && parameter && series->parameter >= 1 &&
      series->parameter <= static_cast<int>(kMaxParameters)) {
    const SampleStats st = sample->Stats(series->parameter);
    const int d = parameter->decimals;
    text += ", min=" + FormatFixed(st.min, d) + ", max=" + FormatFixed(st.max, d) + ", R=" + FormatFixed(st.range, d) +
            ", n=" + FormatInt(st.n);
    // On the mean chart the plotted value already is the sample mean, so X is added only on the
    // other charts, with one decimal more than the parameter.
    if (chart.kind != ChartKind::Mean) text += ", X=" + FormatFixed(st.mean, d + 1);
  }
  if (sample && !sample->Note().empty()) text += ", прим.: " + sample->Note();
  if (sample && !sample->Event().empty()) text += ", событие: " + sample->Event();
  return text;
}

std::string CriteriaAreaText(const TChart& chart, int criteriaInForce) {
  const ChartSeries* series = chart.Current();
  std::string codes;
  int found = 0;
  // With no current series the text reads 0 found, with empty brackets.
  if (series) {
    for (int c = 1; c <= static_cast<int>(kCriterionCount); ++c) {
      if (!series->set.criterionFound[static_cast<std::size_t>(c - 1)]) continue;
      codes += std::string(CriterionCode(c)) + " ";
      ++found;
    }
  }
  return "Зона критериев особых причин вариации - обнаружено " + FormatInt(found) + " из " + FormatInt(criteriaInForce) +
         " проверенных [ " + codes + "]";
}

// --- standard form ---

bool GostFormAllowed(ChartKind upper, std::optional<ChartKind> lower) {
  // Both the pair and its order must match: without a lower chart, or with an upper kind other
  // than mean, median or individuals, the form is refused.
  if (!lower) return false;
  switch (upper) {
    case ChartKind::Mean: return *lower == ChartKind::Range || *lower == ChartKind::StdDev;
    case ChartKind::Median: return *lower == ChartKind::Range;
    case ChartKind::Individuals: return *lower == ChartKind::MovingRange;
    default: return false;
  }
}

// --- parameter choice ---

std::string ParameterChoicePrompt(std::string_view pairText) {
  return "Отметьте параметры, по которым будет построена\r\nконтрольная карта " + std::string(pairText);
}

std::string NoFittingParameterText(std::string_view pairText) {
  return "В текущем наборе нет ни одного параметра, по которому можно было бы построить контрольную карту " +
         std::string(pairText);
}

// Positions run from 1 to ParameterCount. Alternative (attribute) parameters are marked after
// their name.
std::vector<ParameterChoiceItem> ParameterChoiceItems(const TDatasetSPC& dataset, ChartKind kind) {
  std::vector<ParameterChoiceItem> items;
  for (int position = 1; position <= dataset.ParameterCount(); ++position) {
    const TSPCParameter& parameter = *dataset.Parameter(position);
    if (!ParameterFitsChart(parameter, kind)) continue;
    std::string text = parameter.name;
    if (parameter.kind == DataKind::Attr) text += kAttributeParameterMark;
    items.push_back({position, std::move(text)});
  }
  return items;
}

std::vector<int> DefaultParameterChoice(const std::vector<ParameterChoiceItem>& items, const std::vector<int>& named,
                                        int current) {
  // A position is acceptable only when it appears among the items that fit the chart.
  const auto fits = [&items](int position) {
    return std::any_of(items.begin(), items.end(), [position](const ParameterChoiceItem& i) { return i.position == position; });
  };
  std::vector<int> chosen;
  // The named positions that fit are kept in the caller's order. Any that do not fit are dropped
  // silently.
  for (const int position : named) {
    if (fits(position)) chosen.push_back(position);
  }
  if (!chosen.empty()) return chosen;
  // Without a fitting named position, the current parameter is used, then the first item. With no
  // items the choice is empty.
  if (fits(current)) return {current};
  if (!items.empty()) return {items.front().position};
  return {};
}

}  // namespace mv
