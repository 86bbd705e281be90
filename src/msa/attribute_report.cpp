// The hypothesis-test attribute study's JSON record and its report sections.

#include <algorithm>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/attribute_study.h"
#include "msa/dataset_msa.h"
#include "msa/msa_report.h"

namespace mv::msa {
namespace {

// Wraps the class colour in a bgcolor attribute so that the kappa and effectiveness cells take the
// tint of their class (1, 2 or 3, as given by AttributeClassColour).
std::string Bg(int cls) { return "bgcolor=\"" + std::string(AttributeClassColour(cls)) + "\""; }

// Writes one agreement statistic as a nested object under `key`. It holds the raw counts that
// FinishAgreement turns into pct, the class and the 95 % bounds, followed by those derived values.
void WriteStat(JsonWriter& w, const char* key, const AgreementStat& a) {
  w.Key(key);
  w.BeginObject();
  w.Field("inspected", a.inspected);
  w.Field("matched", a.matched);
  w.Field("falseNegative", a.falseNegative);
  w.Field("falsePositive", a.falsePositive);
  w.Field("mixed", a.mixed);
  w.Field("pct", a.pct);
  w.Field("pctClass", a.pctClass);
  w.Field("upper", a.upper);
  w.Field("lower", a.lower);
  w.EndObject();
}

// Writes the table's fields straight into the object the caller has already opened, with no
// Begin/EndObject of its own. WriteJson opens an object per table and adds "against" before
// calling it.
void WriteTab(JsonWriter& w, const CrossTab& t) {
  w.Field("rejRej", t.rejRej);
  w.Field("rejAcc", t.rejAcc);
  w.Field("accRej", t.accRej);
  w.Field("accAcc", t.accAcc);
  w.Field("r0", t.r0);
  w.Field("r1", t.r1);
  w.Field("c0", t.c0);
  w.Field("c1", t.c1);
  w.Field("total", t.total);
  w.Field("e00", t.e00);
  w.Field("e01", t.e01);
  w.Field("e10", t.e10);
  w.Field("e11", t.e11);
  w.Field("kappa", t.kappa);
}

// Formats a percentage with one decimal and a trailing "%". The summary and system tables use it
// for the scores and their bounds.
std::string Pct1(double v) { return FormatFixed(v, 1) + "%"; }

// One contingency table: counts and expected counts by decision, with totals, and the kappa.
void CrossTable(THTMLList& html, Lang L, const std::string& title, const CrossTab& t, const std::string& rowName,
                const std::string& colName) {
  html.AddElement("h3", "", title);
  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  html.AddCell("colspan=\"2\" rowspan=\"2\"", "&nbsp;");
  html.AddCell("colspan=\"2\" align=\"center\" class=\"caption\"", colName);
  html.AddCell("rowspan=\"2\" class=\"caption\"", Tr(L, "Всего"));
  html.AddLine("  </tr>");
  html.AddLine("  <tr>");
  html.AddCell("align=\"center\" class=\"caption\"", "0");
  html.AddCell("align=\"center\" class=\"caption\"", "1");
  html.AddLine("  </tr>");
  // Emits one decision group as two rows: the observed counts, then the expected counts. The head
  // cell spans both rows, and the last cell of each row is the row total.
  const auto pair = [&](const std::string& head, int a, int b, int sum, double ea, double eb, double esum) {
    html.AddLine("  <tr>");
    html.AddCell("rowspan=\"2\" class=\"caption\"", head);
    html.AddCell("", Tr(L, "Количество"));
    html.AddCell("align=\"right\"", std::to_string(a));
    html.AddCell("align=\"right\"", std::to_string(b));
    html.AddCell("align=\"right\"", std::to_string(sum));
    html.AddLine("  </tr>");
    html.AddLine("  <tr>");
    html.AddCell("", Tr(L, "Ожидаемое к-во"));
    html.AddCell("align=\"right\"", FormatFixed(ea, 1));
    html.AddCell("align=\"right\"", FormatFixed(eb, 1));
    html.AddCell("align=\"right\"", FormatFixed(esum, 1));
    html.AddLine("  </tr>");
  };
  // The first operator's decision is the row and the second's (or REF's) is the column. So for row
  // 0 the pair is rejRej, rejAcc, and row 1 uses accRej, accAcc.
  pair(rowName + " 0", t.rejRej, t.rejAcc, t.r0, t.e00, t.e01, t.e00 + t.e01);
  pair(rowName + " 1", t.accRej, t.accAcc, t.r1, t.e10, t.e11, t.e10 + t.e11);
  // The totals row sums the expected counts per column. Its grand total equals t.total when total
  // > 0: with r0=20, r1=30, c0=25, c1=25 and total=50, the expected counts are 10, 10, 15 and 15,
  // which sum to 50.
  pair(std::string(Tr(L, "Всего")), t.c0, t.c1, t.total, t.e00 + t.e10, t.e01 + t.e11,
       t.e00 + t.e01 + t.e10 + t.e11);
  html.AddLine("</table>");
  html.AddParagraph("", std::string(Tr(L, "Каппа")) + " = " + FormatFixed(t.kappa, 2));
}

}  // namespace

// Writes the study's inputs (settings, REF tallies and every part's decisions) in all cases. The
// per-operator and system results are added only when the computation ran.
void AttributeResults::WriteJson(JsonWriter& w) const {
  const TMSAInspection_Range& s = *study;
  w.Field("refMethod", static_cast<int>(s.refMethod));
  w.Field("operatorCount", static_cast<int>(s.operatorCount));
  w.Field("trials", static_cast<int>(s.trials));
  w.Field("partCount", static_cast<int>(s.parts.size()));
  // Five tallies in one array. Slots 0 and 1 count parts whose REF is 0 or 1. Slots 2–4 count
  // agreement codes 0, 1 and anything from 2 up, so a part with agreement 3 lands in slot 4.
  int refCounts[5] = {0, 0, 0, 0, 0};
  for (const RangePart& p : s.parts) {
    ++refCounts[p.refDecision ? 1 : 0];
    ++refCounts[2 + (p.agreement <= 2 ? p.agreement : 2)];
  }
  w.Key("refCounts");
  w.BeginArray();
  for (int c : refCounts) w.Value(c);
  w.EndArray();
  if (!partCountWarning.empty()) w.Field("partCountWarning", partCountWarning);
  w.Key("parts");
  w.BeginArray();
  for (const RangePart& p : s.parts) {
    w.BeginObject();
    w.Field("reference", p.reference);
    w.Field("ref", static_cast<int>(p.refDecision));
    w.Field("agreement", static_cast<int>(p.agreement));
    w.Key("decisions");
    w.BeginArray();
    // One string per operator with one character per trial, '1' where the bit is set. Trials
    // decided 1, 0, 1 give "101". The loop limits keep reads within the mask arrays even if the
    // stored counts are larger.
    for (int op = 1; op <= s.operatorCount && op <= TMSAInspection_Range::kMaxOperators; ++op) {
      std::string d;
      for (int g = 1; g <= s.trials && g <= TMSAInspection_Range::kMaxTrials; ++g) d += Decision(p, op, g) ? '1' : '0';
      w.Value(d);
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  // A study that was not computed ends its record here, with inputs only.
  if (!computed) return;
  w.Key("operators");
  w.BeginArray();
  for (std::size_t i = 0; i < operators.size(); ++i) {
    const AttributeOperatorResult& o = operators[i];
    w.BeginObject();
    w.Field("letter", std::string(1, o.letter));
    w.Field("name", o.name);
    w.Key("crossTabs");
    w.BeginArray();
    // Only pairs with j ≥ i are stored. The diagonal entry j == i is the operator against REF and
    // is labelled so; the others carry the other operator's letter.
    for (std::size_t j = i; j < operators.size(); ++j) {
      w.BeginObject();
      w.Field("against", j == i ? std::string("REF") : std::string(1, operators[j].letter));
      WriteTab(w, o.crossTabs[j]);
      w.EndObject();
    }
    w.EndArray();
    WriteStat(w, "withinAgreement", o.withinAgreement);
    WriteStat(w, "standardAgreement", o.standardAgreement);
    w.Field("missRate", o.missRate);
    w.Field("missClass", o.missClass);
    w.Field("falseAlarmRate", o.falseAlarmRate);
    w.Field("falseAlarmClass", o.falseAlarmClass);
    w.EndObject();
  }
  w.EndArray();
  WriteStat(w, "systemAgreement", systemAgreement);
  WriteStat(w, "systemStandardAgreement", systemStandardAgreement);
  w.Field("meanMissRate", meanMissRate);
  w.Field("meanMissClass", meanMissClass);
  w.Field("meanFalseAlarmRate", meanFalseAlarmRate);
  w.Field("meanFalseAlarmClass", meanFalseAlarmClass);
  w.Field("kappaMinOperators", kappaMinOperators);
  w.Field("kappaMaxOperators", kappaMaxOperators);
  w.Field("kappaOperatorsClass", kappaOperatorsClass);
  w.Field("kappaMinRef", kappaMinRef);
  w.Field("kappaMaxRef", kappaMaxRef);
  w.Field("kappaRefClass", kappaRefClass);
  w.Field("effectivenessEqual", effectivenessEqual ? 1 : 0);
}

// Writes the study header, the part table and, when computed, the kappa, contingency,
// effectiveness and system tables. Each operator index runs to `ops`, capped at kMaxOperators,
// matching the size of the results' operator list.
void AttributeResults::WriteReport(THTMLList& html, const MsaReportContext& ctx) const {
  const Lang L = ctx.lang;
  const TMSAInspection_Range& s = *study;
  const int ops = std::min<int>(s.operatorCount, TMSAInspection_Range::kMaxOperators);
  const int trials = std::min<int>(s.trials, TMSAInspection_Range::kMaxTrials);
  const int n = static_cast<int>(s.parts.size());
  // The result sentence in the report's language.
  AttributeResults shown = *this;
  // The stored longText is Russian. It is rebuilt in the report's language unless the study was
  // not computed and the report is Russian, in which case the not-prepared text set by
  // ComputeAttributeStudy is kept.
  if (computed || L == Lang::En) shown.longText = AttributeResultText(code, true, L);
  WriteMsaStudyInformation(html, ctx, s, shown, {n, ops, trials});
  // The warning is shown only for computed studies. An uncomputed study already carries its own
  // message about too few parts.
  if (computed && n < kAttributeRecommendedParts) {
    const std::string count = std::to_string(n), rec = std::to_string(kAttributeRecommendedParts);
    const std::string text = TrArgs(L,
                                    "ВНИМАНИЕ! Количество образцов (%1) менее рекомендуемого (%2), поэтому возрастает "
                                    "риск принятия неверного решения о свойствах измерительной системы.",
                                    {count, rec});
    html.AddParagraph("style=\"color:#FF0000\"", HtmlBold(text));
  }
  // Labels of the operators: "A - name", every name escaped.
  std::vector<std::string> label(static_cast<std::size_t>(ops)), named(static_cast<std::size_t>(ops));
  for (int i = 0; i < ops; ++i) {
    const RangeOperator& o = s.operators[static_cast<std::size_t>(i)];
    // A letter outside A–Z is replaced by the operator's position, so the third operator becomes
    // 'C'. ComputeAttributeStudy and AttributeOperatorLabel use the same rule, so every label
    // matches.
    const char letter = o.letter >= 'A' && o.letter <= 'Z' ? o.letter : static_cast<char>('A' + i);
    const std::string name = ctx.dataset->RefName(1, UniRef{static_cast<std::int32_t>(o.personId), 0});
    // `label` is used in table cells ("A - name", or just "A" with no name). `named` is used in
    // the contingency titles and always has the "(name)" form.
    label[static_cast<std::size_t>(i)] = std::string(1, letter) + (name.empty() ? "" : " - " + HtmlText(name));
    named[static_cast<std::size_t>(i)] = std::string(1, letter) + " (" + HtmlText(name, false) + ")";
  }

  html.AddElement("h2", "", std::string(Tr(L, "Таблица образцов")));
  for (const std::string& picture : ctx.pictures) html.AddCenteredParagraph(HtmlImage(picture));
  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  html.AddCell("class=\"caption\"", Tr(L, "Образец"));
  for (int i = 0; i < ops; ++i) {
    for (int g = 1; g <= trials; ++g) {
      // The column heads are the operator letter followed by the trial number: A1, A2, B1 and so
      // on.
      html.AddCell("align=\"center\" class=\"caption\"", label[static_cast<std::size_t>(i)].substr(0, 1) + std::to_string(g));
    }
  }
  html.AddCell("class=\"caption\"", Tr(L, "Опорное решение (REF)"));
  // The reference-value column appears only for refMethod 0, where CheckAttributePart derives REF
  // from that value and the tolerance limits.
  if (s.refMethod == 0) html.AddCell("class=\"caption\"", Tr(L, {"Опорное значение", "short"}));
  html.AddCell("class=\"caption\"", Tr(L, "Код"));
  html.AddLine("  </tr>");
  for (int p = 0; p < n; ++p) {
    const RangePart& part = s.parts[static_cast<std::size_t>(p)];
    const int ref = part.refDecision ? 1 : 0;
    html.AddLine("  <tr>");
    html.AddCell("align=\"center\"", std::to_string(p + 1));
    for (int i = 1; i <= ops; ++i) {
      for (int g = 1; g <= trials; ++g) {
        const int d = Decision(part, i, g);
        // A decision that differs from the part's REF gets the highlight that the note below the
        // table explains.
        html.AddCell(d != ref ? "align=\"center\" bgcolor=\"#FFD0FF\"" : "align=\"center\"", std::to_string(d));
      }
    }
    html.AddCell("align=\"center\"", std::to_string(ref));
    if (s.refMethod == 0) html.AddCell("align=\"right\"", FormatFixed(part.reference, 6));
    // The part's agreement code is shown as "-" for 0, "+" for 1 and "X" for any other value.
    html.AddCell("align=\"center\"", part.agreement == 0 ? "-" : part.agreement == 1 ? "+" : "X");
    html.AddLine("  </tr>");
  }
  html.AddLine("</table>");
  html.AddParagraph("", Tr(L, "Розовым фоном отмечены решения контролеров, не совпадающие с опорным решением по образцу (REF)"));
  // An uncomputed study ends after the part table; `operators` has no results to show.
  if (!computed) return;

  html.AddElement("h2", "", std::string(Tr(L, "Результаты")));
  html.AddElement("h3", "", std::string(Tr(L, "Обобщенные результаты Каппа")));
  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  html.AddCell("class=\"caption\"", Tr(L, {"Контролер", "operator"}));
  for (int i = 0; i < ops; ++i) html.AddCell("align=\"center\" class=\"caption\"", std::string(1, operators[static_cast<std::size_t>(i)].letter));
  html.AddCell("align=\"center\" class=\"caption\"", "REF");
  html.AddLine("  </tr>");
  for (int i = 0; i < ops; ++i) {
    html.AddLine("  <tr>");
    html.AddCell("", label[static_cast<std::size_t>(i)]);
    // Table() swaps its indices, so the lower half reads the same table as the upper half and the
    // matrix is symmetric. The diagonal shows "-" because each operator's agreement with REF goes
    // into the last column.
    for (int j = 0; j < ops; ++j) html.AddCell("align=\"center\"", i == j ? "-" : FormatFixed(Table(i, j).kappa, 2));
    const double k = Table(i, i).kappa;
    const int cls = KappaClass(k);
    // The REF kappa is the only classified cell in the row: bold value, class text and class tint.
    html.AddCell("align=\"center\" " + Bg(cls), HtmlBold(FormatFixed(k, 2)) + "<br>" + std::string(AttributeClassText(cls, L)));
    html.AddLine("  </tr>");
  }
  html.AddLine("</table>");

  // Each unordered pair of operators gets one table (i < j), with operator i's decisions as rows.
  if (ctx.operatorTables) {
    for (int i = 0; i < ops; ++i) {
      for (int j = i + 1; j < ops; ++j) {
        const std::string title = TrArgs(L, "Таблица сопряженности контролеров %1 и %2",
                                         {named[static_cast<std::size_t>(i)], named[static_cast<std::size_t>(j)]});
        CrossTable(html, L, title, Table(i, j), std::string(1, operators[static_cast<std::size_t>(i)].letter),
                   std::string(1, operators[static_cast<std::size_t>(j)].letter));
      }
    }
  }
  // The diagonal table of each operator is its cross-tabulation against REF.
  if (ctx.referenceTables) {
    for (int i = 0; i < ops; ++i) {
      const std::string title =
          TrArgs(L, "Таблица сопряженности контролера %1 с опорным решением", {named[static_cast<std::size_t>(i)]});
      CrossTable(html, L, title, Table(i, i), std::string(1, operators[static_cast<std::size_t>(i)].letter), "REF");
    }
  }

  html.AddElement("h3", "", std::string(Tr(L, "Таблица исследования эффективности")));
  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  html.AddCell("class=\"caption\"", Tr(L, {"Контролер", "operator"}));
  // Each header cell lists the acceptable and unacceptable limits. They are the same bounds used
  // by EffectivenessClass, MissRateClass and FalseAlarmClass.
  const auto head = [&](std::string_view name, std::string_view good, std::string_view bad) {
    html.AddCell("align=\"center\" class=\"caption\"", std::string(name) + "<br>" + HtmlText(good) +
                                                          std::string(Tr(L, "приемлемо")) + "<br>" +
                                                          HtmlText(bad) + std::string(Tr(L, "неприемлемо")));
  };
  head(Tr(L, "Эффективность"), ">= 90% - ", "< 80% - ");
  head(Tr(L, "Пропущенные сигналы"), "<= 2% - ", "> 5% - ");
  head(Tr(L, "Ложные сигналы"), "<= 5% - ", "> 10% - ");
  html.AddLine("  </tr>");
  // The effectiveness column takes standardAgreement, which is agreement with REF, not
  // within-operator consistency.
  const auto judged = [&](double v, int cls) {
    html.AddCell("align=\"center\" " + Bg(cls), HtmlBold(FormatFixed(v, 2) + "%") + "<br>" + std::string(AttributeClassText(cls, L)));
  };
  for (int i = 0; i < ops; ++i) {
    const AttributeOperatorResult& o = operators[static_cast<std::size_t>(i)];
    html.AddLine("  <tr>");
    html.AddCell("", label[static_cast<std::size_t>(i)]);
    judged(o.standardAgreement.pct, o.standardAgreement.pctClass);
    judged(o.missRate, o.missClass);
    judged(o.falseAlarmRate, o.falseAlarmClass);
    html.AddLine("  </tr>");
  }
  html.AddLine("</table>");

  html.AddElement("h3", "", std::string(Tr(L, "Обобщенные результаты исследования эффективности")));
  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  html.AddCell("", "&nbsp;");
  for (int i = 0; i < ops; ++i) html.AddCell("colspan=\"2\" align=\"center\" class=\"caption\"", label[static_cast<std::size_t>(i)]);
  html.AddLine("  </tr>");
  html.AddLine("  <tr>");
  html.AddCell("", "&nbsp;");
  for (int i = 0; i < ops; ++i) {
    html.AddCell("align=\"center\" class=\"caption\"", Tr(L, "% по контролерам"));
    html.AddCell("align=\"center\" class=\"caption\"", Tr(L, "% по значениям"));
  }
  html.AddLine("  </tr>");
  // One row with two cells per operator. Its callables pick what to show from the within-operator
  // and the REF statistics, so counts and percentages share one layout.
  const auto summaryRow = [&](std::string_view caption, auto within, auto standard, bool bold) {
    html.AddLine("  <tr>");
    html.AddCell("class=\"caption\"", HtmlBold(caption, bold));
    for (const AttributeOperatorResult& o : operators) {
      html.AddCell("align=\"center\"", HtmlBold(within(o.withinAgreement), bold));
      html.AddCell("align=\"center\"", HtmlBold(standard(o.standardAgreement), bold));
    }
    html.AddLine("  </tr>");
  };
  // Turns a pointer to an int member of AgreementStat into a formatter, so each count row picks
  // its own field.
  const auto count = [](int AgreementStat::*field) {
    return [field](const AgreementStat& a) { return std::to_string(a.*field); };
  };
  const auto none = [](const AgreementStat&) { return std::string("&nbsp;"); };
  summaryRow(Tr(L, "Всего проверено"), count(&AgreementStat::inspected), count(&AgreementStat::inspected), false);
  summaryRow(Tr(L, "Количество совпадающих"), count(&AgreementStat::matched), count(&AgreementStat::matched), false);
  // False negatives and positives exist only against REF, so the within-operator cell is left
  // blank.
  summaryRow(Tr(L, "Ложноотрицательные (контролер склоняется к отклонению)"),
             none, count(&AgreementStat::falseNegative), false);
  summaryRow(Tr(L, "Ложноположительные (контролер склоняется к принятию)"),
             none, count(&AgreementStat::falsePositive), false);
  summaryRow(Tr(L, "Смешанные значения"), count(&AgreementStat::mixed), count(&AgreementStat::mixed), false);
  const auto upper = [](const AgreementStat& a) { return Pct1(a.upper); };
  const auto score = [](const AgreementStat& a) { return Pct1(a.pct); };
  const auto lower = [](const AgreementStat& a) { return Pct1(a.lower); };
  // The rows run upper bound, score, lower bound, with the score row in bold.
  summaryRow("95% UCI", upper, upper, false);
  summaryRow(Tr(L, "Подсчитанные значения эффективности"), score, score, true);
  summaryRow("95% LCI", lower, lower, false);
  html.AddLine("</table>");
  html.AddLine("<br>");

  html.AddLine(kMsaTable);
  html.AddLine("  <tr>");
  html.AddCell("", "&nbsp;");
  html.AddCell("align=\"center\" class=\"caption\"", Tr(L, "% эффективности системы"));
  html.AddCell("align=\"center\" class=\"caption\"",
               Tr(L, "% эффективности системы по отношению к опорному значению"));
  html.AddLine("  </tr>");
  const auto systemRow = [&](std::string_view caption, const std::string& a, const std::string& b, bool bold) {
    html.AddLine("  <tr>");
    html.AddCell("class=\"caption\"", HtmlBold(caption, bold));
    html.AddCell("align=\"center\"", HtmlBold(a, bold));
    html.AddCell("align=\"center\"", HtmlBold(b, bold));
    html.AddLine("  </tr>");
  };
  // `sa` counts parts on which all operators and trials gave one decision. `ss` counts those whose
  // unanimous decision also equals REF.
  const AgreementStat& sa = systemAgreement;
  const AgreementStat& ss = systemStandardAgreement;
  systemRow(Tr(L, "Всего проверено"), std::to_string(sa.inspected), std::to_string(ss.inspected), false);
  systemRow(Tr(L, "Количество согласий"), std::to_string(sa.matched), std::to_string(ss.matched), false);
  systemRow("95% UCI", Pct1(sa.upper), Pct1(ss.upper), false);
  systemRow(Tr(L, "Подсчитанные значения эффективности"), Pct1(sa.pct), Pct1(ss.pct), true);
  systemRow("95% LCI", Pct1(sa.lower), Pct1(ss.lower), false);
  html.AddLine("</table>");
}

}  // namespace mv::msa
