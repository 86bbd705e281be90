/*
 * Performs the two-way crossed analysis of variance of a gauge study (operators by parts, with
 * repeated trials) and turns it into result rows, JSON and report tables. ComputeGrrAnova takes
 * the active operators and parts and builds the sums of squares. It then tests the interaction
 * against repeatability; when the interaction is not significant at alphaPool, it pools it into
 * repeatability before deriving the variance components. GrrAnovaRows, WriteGrrAnovaJson and
 * GrrAnovaTextOf read only the GrrAnova it returns, and when it is not computed each gives just
 * the message. The Russian source names serve as keys for the English names and for spotting the
 * total row.
 */
#include "msa/grr_anova.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <specialfunctions.h>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"

namespace mv::msa {
namespace {

// The upper tail of the F distribution at f, or 1 when it cannot be had.
double UpperF(int df1, int df2, double f) {
  // Degrees of freedom below 1 or an F that is non-positive, NaN or infinite give 1, meaning not
  // significant; so does any exception from the library.
  if (df1 <= 0 || df2 <= 0 || !(f > 0) || !std::isfinite(f)) return 1;
  try {
    return alglib::fcdistribution(df1, df2, f);
  } catch (...) {
    return 1;
  }
}

AnovaRow Tested(const char* source, int df, double ss, double denominator, int denominatorDf) {
  // GuardedDiv keeps a zero df from dividing by zero.
  AnovaRow r{source, df, ss, GuardedDiv(ss, df), 0, 0, true};
  r.f = GuardedDiv(r.ms, denominator);
  // Without a positive denominator there is no test, and P is reported as 0.
  r.p = denominator > 0 ? UpperF(df, denominatorDf, r.f) : 0;
  return r;
}

}  // namespace

GrrAnova ComputeGrrAnova(const TOperators& data, int edition, double tolerance, double alphaPool) {
  GrrAnova a;
  a.alphaPool = alphaPool;
  // The spread factor turns each sigma into study variation: 5.15 for edition 2, 6 otherwise.
  a.spreadFactor = edition == 2 ? 5.15 : 6;
  std::vector<const GrrOperator*> ops;
  for (const GrrOperator& o : data.operators) {
    if (o.active) ops.push_back(&o);
  }
  std::vector<int> parts;
  // Only active parts within both the stored count and the array bound are kept, and every later
  // read goes through this list.
  for (int p = 0; p < data.parts && p < TOperators::kMaxParts; ++p) {
    if (data.partList[static_cast<std::size_t>(p)].active) parts.push_back(p);
  }
  const int na = static_cast<int>(ops.size()), nb = static_cast<int>(parts.size());
  const int nr = std::min<int>(data.trials, TOperators::kMaxTrials);
  a.operators = na;
  a.parts = nb;
  a.trials = nr;
  // Each factor needs at least two levels; with fewer, some degrees of freedom would be zero.
  if (na < 2 || nb < 2 || nr < 2) {
    a.message = "Для дисперсионного анализа нужны не менее 2 контролеров, 2 образцов и 2 попыток";
    return a;
  }
  // Cell means, operator and part means, the grand mean.
  std::vector<double> cell(static_cast<std::size_t>(na * nb)), opMean(static_cast<std::size_t>(na)),
      partMean(static_cast<std::size_t>(nb));
  double grand = 0, ssError = 0, ssTotalRaw = 0;
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      double sum = 0;
      for (int t = 0; t < nr; ++t) {
        const double v = ops[static_cast<std::size_t>(i)]->values[static_cast<std::size_t>(t)]
                                                                [static_cast<std::size_t>(parts[static_cast<std::size_t>(j)])];
        // Any empty or non-finite reading stops the analysis, since the sums assume a full,
        // balanced table.
        if (v == kMsaEmptyValue || !std::isfinite(v)) {
          a.message = "Не все результаты измерений введены: дисперсионный анализ требует полных данных";
          return a;
        }
        sum += v;
      }
      const double m = sum / nr;
      cell[static_cast<std::size_t>(i * nb + j)] = m;
      // Operator and part means are averages of cell means, which equal averages of readings
      // because every cell holds nr readings.
      opMean[static_cast<std::size_t>(i)] += m / nb;
      partMean[static_cast<std::size_t>(j)] += m / na;
      grand += m / (na * nb);
    }
  }
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      const double m = cell[static_cast<std::size_t>(i * nb + j)];
      for (int t = 0; t < nr; ++t) {
        const double v = ops[static_cast<std::size_t>(i)]->values[static_cast<std::size_t>(t)]
                                                                [static_cast<std::size_t>(parts[static_cast<std::size_t>(j)])];
        ssError += (v - m) * (v - m);
        // ssTotalRaw is summed straight from the readings around the grand mean; it is reported
        // but not used in the components.
        ssTotalRaw += (v - grand) * (v - grand);
      }
    }
  }
  double ssA = 0, ssB = 0, ssAB = 0;
  for (int i = 0; i < na; ++i) ssA += (opMean[static_cast<std::size_t>(i)] - grand) * (opMean[static_cast<std::size_t>(i)] - grand);
  for (int j = 0; j < nb; ++j) {
    ssB += (partMean[static_cast<std::size_t>(j)] - grand) * (partMean[static_cast<std::size_t>(j)] - grand);
  }
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      const double d = cell[static_cast<std::size_t>(i * nb + j)] - opMean[static_cast<std::size_t>(i)] -
                       partMean[static_cast<std::size_t>(j)] + grand;
      ssAB += d * d;
    }
  }
  // Squared deviations of means are scaled by the readings behind each mean. Example: 3 operators,
  // 10 parts and 3 trials give weights of 30 for ssA, 9 for ssB and 3 for ssAB.
  ssA *= nb * nr;
  ssB *= na * nr;
  ssAB *= nr;
  // With those numbers: dfA 2, dfB 9, dfAB 18, dfE 60, dfT 89.
  const int dfA = na - 1, dfB = nb - 1, dfAB = dfA * dfB, dfE = na * nb * (nr - 1), dfT = na * nb * nr - 1;
  const double msE = GuardedDiv(ssError, dfE);
  const double msAB = GuardedDiv(ssAB, dfAB);
  // The interaction is tested against repeatability, while operator and part are tested against
  // the interaction mean square.
  const AnovaRow interaction = Tested("Оператор × Образец", dfAB, ssAB, msE, dfE);
  a.withInteraction = {Tested("Оператор", dfA, ssA, msAB, dfAB), Tested("Образец", dfB, ssB, msAB, dfAB), interaction,
                       AnovaRow{"Повторяемость", dfE, ssError, msE, 0, 0, false},
                       AnovaRow{"Итого", dfT, ssTotalRaw, 0, 0, 0, false}};
  a.interactionP = interaction.p;
  // Pooling happens when the interaction's P exceeds alphaPool; the fallback P of 1 from UpperF
  // pools unless alphaPool is 1 or more.
  a.pooled = interaction.p > alphaPool;
  double repeat = msE, operatorVar = 0, interactionVar = 0, partVar = 0;
  if (a.pooled) {
    // The pooled mean square merges interaction and error; in the example it has 78 degrees of
    // freedom.
    const double msPooled = GuardedDiv(ssAB + ssError, dfAB + dfE);
    a.withoutInteraction = {Tested("Оператор", dfA, ssA, msPooled, dfAB + dfE),
                            Tested("Образец", dfB, ssB, msPooled, dfAB + dfE),
                            AnovaRow{"Повторяемость", dfAB + dfE, ssAB + ssError, msPooled, 0, 0, false},
                            AnovaRow{"Итого", dfT, ssTotalRaw, 0, 0, 0, false}};
    repeat = msPooled;
    // Components come from expected mean squares, and a negative estimate is clamped to 0; when
    // pooled, the interaction component stays 0.
    operatorVar = std::max(0.0, GuardedDiv(a.withoutInteraction[0].ms - msPooled, nb * nr));
    partVar = std::max(0.0, GuardedDiv(a.withoutInteraction[1].ms - msPooled, na * nr));
  } else {
    // Example: msAB 0.5, msE 0.2 and nr 3 give an interaction variance of 0.1.
    interactionVar = std::max(0.0, GuardedDiv(msAB - msE, nr));
    operatorVar = std::max(0.0, GuardedDiv(a.withInteraction[0].ms - msAB, nb * nr));
    partVar = std::max(0.0, GuardedDiv(a.withInteraction[1].ms - msAB, na * nr));
  }
  // Reproducibility is operator plus interaction variance; GRR adds repeatability, and the total
  // adds part variance.
  const double reproducibility = operatorVar + interactionVar;
  const double grr = repeat + reproducibility;
  const double total = grr + partVar;
  a.hasTolerance = tolerance > kMsaEps;
  // Each entry becomes one component row, in this order; the two indented names are the parts of
  // reproducibility.
  const std::pair<const char*, double> parts6[] = {
      {"Сходимость (EV)", repeat},          {"Воспроизводимость (AV)", reproducibility},
      {"  Оператор", operatorVar},            {"  Оператор × Образец", interactionVar},
      {"Сходимость и воспроизводимость (GRR)", grr}, {"Изменчивость образцов (PV)", partVar},
      {"Полная изменчивость (TV)", total}};
  const double totalSigma = GuardedSqrt(total);
  for (const auto& [name, variance] : parts6) {
    AnovaComponent c;
    c.source = name;
    c.variance = variance;
    c.sigma = GuardedSqrt(variance);
    c.studyVariation = a.spreadFactor * c.sigma;
    // Percent contribution is a share of variances, so the GRR and PV rows add to 100; percent
    // study variation is a share of sigmas and does not add up.
    c.pctContribution = 100 * GuardedDiv(variance, total);
    c.pctStudyVariation = 100 * GuardedDiv(c.sigma, totalSigma);
    // Percent of tolerance is filled only when the tolerance exceeds kMsaEps, and is 0 otherwise.
    c.pctTolerance = a.hasTolerance ? 100 * GuardedDiv(c.studyVariation, tolerance) : 0;
    a.components.push_back(c);
  }
  // The 1e-9 keeps a ratio that lands just under an integer from dropping a category. Example: σPV
  // 0.8 and σGRR 0.2 give 1.41 × 4 = 5.64, so ndc is 5.
  a.ndc = static_cast<int>(std::floor(1.41 * GuardedDiv(GuardedSqrt(partVar), GuardedSqrt(grr)) + 1e-9));
  a.computed = true;
  return a;
}

std::vector<MsaResultRow> GrrAnovaRows(const GrrAnova& a) {
  std::vector<MsaResultRow> rows;
  if (!a.computed) {
    rows.push_back({"Дисперсионный анализ", 0, "не рассчитывается", a.message});
    return rows;
  }
  // The interaction row tells whether the interaction was pooled, with P to four decimals.
  rows.push_back({"Взаимодействие оператор × образец", 0,
                  "P = " + FormatFixed(a.interactionP, 4) + (a.pooled ? " (незначимо)" : " (значимо)"),
                  a.pooled ? "объединено с повторяемостью" : std::string()});
  for (const AnovaComponent& c : a.components) {
    std::string comment = "вклад " + FormatFixed(c.pctContribution, 2) + "%, изменчивость " +
                          FormatFixed(c.pctStudyVariation, 2) + "%";
    if (a.hasTolerance) comment += ", допуска " + FormatFixed(c.pctTolerance, 2) + "%";
    rows.push_back({c.source, 0, FormatTrimmed(c.sigma, 6), comment});
  }
  // The ndc row takes class 1 at 5 or more categories and class 3 below that.
  rows.push_back({"Число различимых категорий (ndc)", a.ndc >= 5 ? 1 : 3, std::to_string(a.ndc), ""});
  return rows;
}

void WriteGrrAnovaJson(JsonWriter& w, const GrrAnova& a) {
  w.Field("computed", a.computed);
  if (!a.computed) {
    w.Field("message", a.message);
    return;
  }
  w.Field("operators", a.operators);
  w.Field("parts", a.parts);
  w.Field("trials", a.trials);
  const auto table = [&w](std::string_view key, const std::vector<AnovaRow>& rows) {
    w.Key(key);
    w.BeginArray();
    for (const AnovaRow& r : rows) {
      w.BeginObject();
      w.Field("source", r.source);
      w.Field("df", r.df);
      w.Field("ss", r.ss);
      // The total row has no mean square, so it is left out, and F and P appear only for tested
      // rows.
      if (r.source != "Итого") w.Field("ms", r.ms);
      if (r.tested) {
        w.Field("f", r.f);
        w.Field("p", r.p);
      }
      w.EndObject();
    }
    w.EndArray();
  };
  table("tableWithInteraction", a.withInteraction);
  w.Field("interactionP", a.interactionP);
  w.Field("alphaPool", a.alphaPool);
  w.Field("pooled", a.pooled);
  // The table without interaction is written only when pooling took place, since only then is it
  // filled.
  if (a.pooled) table("tableWithoutInteraction", a.withoutInteraction);
  w.Field("spreadFactor", a.spreadFactor);
  w.Key("components");
  w.BeginArray();
  for (const AnovaComponent& c : a.components) {
    w.BeginObject();
    w.Field("source", c.source);
    w.Field("variance", c.variance);
    w.Field("sigma", c.sigma);
    w.Field("studyVariation", c.studyVariation);
    w.Field("pctContribution", c.pctContribution);
    w.Field("pctStudyVariation", c.pctStudyVariation);
    if (a.hasTolerance) w.Field("pctTolerance", c.pctTolerance);
    w.EndObject();
  }
  w.EndArray();
  w.Field("ndc", a.ndc);
  w.Key("rows");
  w.BeginArray();
  // The rows array reuses GrrAnovaRows, so the JSON rows match the result rows.
  for (const MsaResultRow& r : GrrAnovaRows(a)) {
    w.BeginObject();
    w.Field("name", r.name);
    w.Field("class", r.cls);
    w.Field("value", r.value);
    w.Field("comment", r.comment);
    w.EndObject();
  }
  w.EndArray();
}

namespace {

std::string Fig(double v, int decimals) { return FormatFixed(v, decimals); }

// The English names of the sources (the Russian ones are the data's own).
std::string SourceName(const std::string& ru, Lang lang) {
  // Any language other than English keeps the Russian name.
  if (lang != Lang::En) return ru;
  static const std::pair<const char*, const char*> kNames[] = {
      {"Оператор", "Operator"}, {"Образец", "Part"}, {"Оператор × Образец", "Operator × Part"},
      {"Повторяемость", "Repeatability"}, {"Итого", "Total"}, {"Сходимость (EV)", "Repeatability (EV)"},
      {"Воспроизводимость (AV)", "Reproducibility (AV)"}, {"  Оператор", "  Operator"},
      {"  Оператор × Образец", "  Operator × Part"}, {"Сходимость и воспроизводимость (GRR)", "Total Gage R&R"},
      {"Изменчивость образцов (PV)", "Part-to-part (PV)"}, {"Полная изменчивость (TV)", "Total variation (TV)"}};
  for (const auto& [r, e] : kNames) {
    // Names must match exactly, leading spaces included; an unknown name comes back unchanged.
    if (ru == r) return e;
  }
  return ru;
}

AnovaTextTable TableText(std::string title, const std::vector<AnovaRow>& rows, Lang lang) {
  AnovaTextTable t;
  t.title = std::move(title);
  t.headings = {Tr(lang, {"Источник", "table"}), "DF", "SS", "MS", "F", "P"};
  for (const AnovaRow& r : rows) {
    // The total row is recognised by its Russian source, before translation.
    const bool total = r.source == "Итого";
    t.rows.push_back({SourceName(r.source, lang), std::to_string(r.df), Fig(r.ss, 5), total ? "" : Fig(r.ms, 6),
                      r.tested ? Fig(r.f, 4) : "", r.tested ? Fig(r.p, 4) : ""});
  }
  return t;
}

// The σ of a heading as the report's character set cannot hold it.
std::string HtmlHeading(const std::string& heading) {
  static constexpr std::string_view kSigma = "σ";
  std::string out;
  for (std::size_t pos = 0; pos < heading.size();) {
    // Each UTF-8 σ is replaced by its HTML entity, and every other byte is copied as is.
    if (heading.compare(pos, kSigma.size(), kSigma) == 0) {
      out += "&sigma;";
      pos += kSigma.size();
    } else {
      out += heading[pos++];
    }
  }
  return out;
}

}  // namespace

GrrAnovaText GrrAnovaTextOf(const GrrAnova& a, Lang lang) {
  GrrAnovaText text;
  text.heading = Tr(lang, "Сходимость и воспроизводимость: дисперсионный анализ");
  if (!a.computed) {
    text.message = a.message;
    return text;
  }
  text.tables.push_back(TableText(Tr(lang, "Двухфакторный дисперсионный анализ с взаимодействием"),
                                  a.withInteraction, lang));
  if (a.pooled) {
    // The pooled table's title carries the interaction P and alphaPool.
    text.tables.push_back(TableText((Tr(lang, "Взаимодействие незначимо (P = ")) +
                                        Fig(a.interactionP, 4) + " > " + FormatTrimmed(a.alphaPool, 4) +
                                        (Tr(lang, "): таблица без взаимодействия")),
                                    a.withoutInteraction, lang));
  }
  // The components table is appended last, and the report loop relies on that order.
  AnovaTextTable& c = text.tables.emplace_back();
  c.title = Tr(lang, "Компоненты дисперсии");
  c.headings = {Tr(lang, {"Источник", "table"}), Tr(lang, "Дисперсия"), Tr(lang, "% вклада"), "σ",
                FormatTrimmed(a.spreadFactor, 2) + "σ", Tr(lang, "% изменчивости")};
  if (a.hasTolerance) c.headings.push_back(Tr(lang, "% допуска"));
  for (const AnovaComponent& k : a.components) {
    std::vector<std::string>& row = c.rows.emplace_back();
    row = {SourceName(k.source, lang), Fig(k.variance, 6), Fig(k.pctContribution, 2), Fig(k.sigma, 6),
           Fig(k.studyVariation, 6), Fig(k.pctStudyVariation, 2)};
    if (a.hasTolerance) row.push_back(Fig(k.pctTolerance, 2));
  }
  text.ndcLine = (Tr(lang, "Число различимых категорий: ")) + std::to_string(a.ndc);
  return text;
}

void WriteGrrAnovaReport(THTMLList& html, const GrrAnova& a, Lang lang) {
  const GrrAnovaText text = GrrAnovaTextOf(a, lang);
  html.AddElement("h2", "", HtmlText(text.heading));
  if (!a.computed) {
    html.AddParagraph("class=\"text\"", HtmlText(text.message));
    return;
  }
  // The ANOVA tables first, the variance components last.
  for (std::size_t i = 0; i < text.tables.size(); ++i) {
    const AnovaTextTable& t = text.tables[i];
    // Only the last table holds the components; its headings alone carry σ, so only they pass
    // through HtmlHeading.
    const bool components = i + 1 == text.tables.size();
    html.AddParagraph("class=\"text\"", HtmlText(t.title));
    html.AddLine("<table class=\"tab\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
    html.AddLine(" <tr>");
    for (const std::string& h : t.headings) {
      if (components) {
        html.AddCell("align=\"center\"", HtmlBold(HtmlHeading(h)));
      } else {
        html.AddBoldCenteredCell(h);
      }
    }
    html.AddLine(" </tr>");
    for (const std::vector<std::string>& row : t.rows) {
      html.AddLine(" <tr>");
      html.AddCell("", HtmlText(row[0]));
      // Empty cells (the total's MS, and F and P of untested rows) get a non-breaking space so
      // that no cell is left empty.
      for (std::size_t k = 1; k < row.size(); ++k) html.AddCenteredCell(row[k].empty() ? "&nbsp;" : row[k]);
      html.AddLine(" </tr>");
    }
    html.AddLine("</table>");
  }
  html.AddParagraph("class=\"text\"", HtmlText(text.ndcLine));
}

}  // namespace mv::msa
