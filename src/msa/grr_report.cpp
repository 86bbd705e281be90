// The GRR study report: the study information, the data collection table and the results under
// the study's standard (the GOST table with its conclusions, or the MSA manual's method report).

#include <algorithm>
#include <string_view>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/dataset_msa.h"
#include "msa/grr_study.h"
#include "msa/msa_report.h"
#include "msa/msa_tables.h"

namespace mv::msa {
namespace {

// Used as an index into the dataset's reportSettings; AverageRangeResults adds the AVС line only
// when that entry is nonzero.
constexpr std::size_t kRepAvToEv = 410;  // the second display switch: the reproducibility ratio line

// A row of cells whose contents are already markup.
void Row(THTMLList& html, std::initializer_list<std::string> cells, std::string_view firstAttributes = {}) {
  html.AddLine("  <tr>");
  bool first = true;
  for (const std::string& c : cells) {
    html.AddCell(first ? firstAttributes : std::string_view("align=\"right\""), c);
    first = false;
  }
  html.AddLine("  </tr>");
}

// Holds references to the results, the context and the output list rather than copies, so a writer
// must not outlive them; WriteReport builds one and calls Write at once.
class GrrReportWriter {
 public:
  // Trials are capped at kMaxTrials and parts at kMaxParts, and only the active parts and
  // operators are kept. The stored entries are the study's own indices, so later loops use them
  // directly in partList, values, operators and parts, and inactive rows and columns simply never
  // appear.
  GrrReportWriter(const GrrResults& r, const MsaReportContext& ctx, THTMLList& html)
      : m_r(r), m_ctx(ctx), m_html(html), L(ctx.lang), m_d(r.study->data) {
    m_trials = std::min<int>(m_d.trials, TOperators::kMaxTrials);
    for (int p = 0; p < std::min<int>(m_d.parts, TOperators::kMaxParts); ++p) {
      if (m_d.partList[static_cast<std::size_t>(p)].active) m_parts.push_back(static_cast<std::size_t>(p));
    }
    for (std::size_t k = 0; k < m_d.operators.size(); ++k) {
      if (m_d.operators[k].active) m_ops.push_back(k);
    }
  }

  // The study information and the data table always come first. With uncomputed results a single
  // verdict paragraph follows and the method sections and pictures are left out.
  void Write() {
    // This is a local copy, so the English verdict can be swapped in for the study information
    // without changing the shared results.
    GrrResults shown = m_r;
    if (L == Lang::En) {
      // The deciding figure after the verdict (" (GRR=6.3%[TV])") reads the same in both languages.
      const std::string_view ru = ResultTextRu(m_r.code);
      // The tail is kept only when longText begins with the exact Russian verdict. For example,
      // the verdict followed by " (GRR=6.3%[TV])" leaves " (GRR=6.3%[TV])", which is appended to
      // the English verdict. Any other longText gives the English verdict alone.
      const std::string tail = m_r.longText.starts_with(ru) ? m_r.longText.substr(ru.size()) : std::string();
      shown.longText = std::string(ResultTextEn(m_r.code)) + tail;
    }
    WriteMsaStudyInformation(m_html, m_ctx, *m_r.study, shown,
                             MsaStudySizes{m_r.activeParts, m_r.activeOperators, m_trials});
    DataTable();
    // English shows only the bare verdict here, while Russian shows the whole longText, including
    // any deciding figure.
    if (!m_r.computed) {
      m_html.AddParagraph("", HtmlBold(HtmlText(L == Lang::En ? std::string(ResultTextEn(m_r.code)) : m_r.longText)));
      return;
    }
    // The GOST standard takes precedence over the method choice. The range method and the average
    // and range method only matter under the other standard.
    if (m_r.standard == MsaStandard::Gost) {
      GostResults();
    } else if (m_r.method == GrrMethodKind::Ranges) {
      RangeMethodResults();
    } else {
      AverageRangeResults();
    }
    // The charts ticked in the report settings, drawn beside the document.
    for (const std::string& picture : m_ctx.pictures) m_html.AddCenteredParagraph(HtmlImage(picture));
  }

 private:
  // Derived figures get extra digits beyond the parameter's decimals (one in the data table, two
  // in the GOST table). Measured values keep exactly the parameter's decimals, and an empty
  // measurement becomes a blank cell.
  std::string Value(double v, int extra) const { return FormatTrimmed(v, m_r.decimals + extra); }
  std::string Measured(double v) const { return IsMsaEmpty(v) ? std::string("&nbsp;") : FormatFixed(v, m_r.decimals); }

  void DataTable() {
    m_html.AddElement("h3", "", Tr(L, "Таблица сбора данных"));
    m_html.AddLine(kMsaTable);
    m_html.AddLine("  <tr>");
    m_html.AddBoldCell("", Tr(L, "Контролер"));
    m_html.AddBoldCell("", Tr(L, {"Попытка", "one"}));
    for (std::size_t p : m_parts) {
      const std::string& name = m_d.partList[p].name;
      // An unnamed part is headed by its 1-based study number, so a column keeps the same number
      // whether or not earlier parts are inactive.
      m_html.AddBoldCenteredCell(name.empty() ? std::to_string(p + 1) : name);
    }
    m_html.AddBoldCenteredCell(Tr(L, "Среднее"));
    m_html.AddBoldCenteredCell(Tr(L, "Размах"));
    m_html.AddLine("  </tr>");
    const std::string xa = HtmlOverline("X") + "<sub>a</sub> = ";
    const std::string ra = HtmlOverline("R") + "<sub>a</sub> = ";
    for (std::size_t k : m_ops) {
      const GrrOperator& op = m_d.operators[k];
      const GrrOperatorResult& o = m_r.operators[k];
      for (int t = 0; t < m_trials; ++t) {
        const auto ti = static_cast<std::size_t>(t);
        m_html.AddLine("  <tr>");
        // The operator's label is written only on its first trial row; the other trial rows leave
        // that cell blank.
        m_html.AddCell("", t == 0 ? HtmlText(o.label) : std::string("&nbsp;"));
        m_html.AddCell("align=\"center\"", std::to_string(t + 1));
        for (std::size_t p : m_parts) m_html.AddCell("align=\"right\"", Measured(op.values[ti][p]));
        // A trial's mean and range are taken across the parts and shown only for a complete
        // operator. The range is trialMax − trialMin, e.g. 10.4 − 10.1 = 0.3.
        m_html.AddCell("align=\"right\"", o.complete ? Value(o.trialMean[ti], 1) : "&nbsp;");
        m_html.AddCell("align=\"right\"", o.complete ? Value(o.trialMax[ti] - o.trialMin[ti], 1) : "&nbsp;");
        m_html.AddLine("  </tr>");
      }
      // An incomplete operator gets no mean or range summary rows, because those figures exist
      // only for complete operators.
      if (!o.complete) continue;
      m_html.AddLine("  <tr>");
      m_html.AddCell("", "&nbsp;");
      m_html.AddCell("", Tr(L, "Среднее"));
      for (std::size_t p : m_parts) m_html.AddCell("align=\"right\"", Value(o.partMean[p], 1));
      m_html.AddCell("align=\"right\"", xa + Value(o.mean, 1));
      m_html.AddCell("", "&nbsp;");
      m_html.AddLine("  </tr>");
      m_html.AddLine("  <tr>");
      m_html.AddCell("", "&nbsp;");
      m_html.AddCell("", Tr(L, "Размах"));
      for (std::size_t p : m_parts) m_html.AddCell("align=\"right\"", Value(o.partRange[p], 1));
      m_html.AddCell("", "&nbsp;");
      m_html.AddCell("align=\"right\"", ra + Value(o.avgRange, 1));
      m_html.AddLine("  </tr>");
    }
    // The per-part range and mean rows, and R<sub>p</sub>, come from the computed results and are
    // written only when those exist.
    if (m_r.computed) {
      m_html.AddLine("  <tr>");
      m_html.AddCell("colspan=\"2\"", Tr(L, "Размахи по образцу"));
      for (std::size_t p : m_parts) m_html.AddCell("align=\"right\"", Value(m_r.parts[p].range, 1));
      m_html.AddCell("colspan=\"2\"", "&nbsp;");
      m_html.AddLine("  </tr>");
      m_html.AddLine("  <tr>");
      m_html.AddCell("colspan=\"2\"", Tr(L, "Среднее по образцу"));
      for (std::size_t p : m_parts) m_html.AddCell("align=\"right\"", Value(m_r.parts[p].mean, 1));
      m_html.AddCell("colspan=\"2\" align=\"right\"", "R<sub>p</sub> = " + Value(m_r.partRange, 1));
      m_html.AddLine("  </tr>");
    }
    m_html.AddLine("</table>");
    // The second table of X̄diff, R̄ and UCL<sub>R</sub> appears only when the average and range
    // method ran. ValueText picks each figure by the index named in its row.
    if (!m_r.averageRangeRan) return;
    m_html.AddLine(kMsaTable);
    Row(m_html, {Tr(L, "Размах средних значений по контролерам"),
                 HtmlOverline("X") + "<sub>diff</sub> = " + m_r.ValueText(12)});
    Row(m_html, {Tr(L, "Средний размах по контролерам"),
                 HtmlOverline("R") + " = " + m_r.ValueText(11)});
    Row(m_html, {Tr(L, "Верхняя контрольная граница размахов"),
                 "UCL<sub>R</sub> = " + m_r.ValueText(13)});
    m_html.AddLine("</table>");
  }

  void GostResults() {
    // The sigma block is chosen by MethodIndex. Its entries are used in groups: the sigmas in the
    // low slots, the spreads from slot 5 on, and the shares of total variation from slot 11 on.
    const GrrSigmaBlock& s = m_r.sigma[m_r.MethodIndex()];
    const double tol = m_r.toleranceWidth;
    const bool hasTol = tol >= kMsaEps;
    // The share of tolerance is 100·spread/tol, e.g. spread 0.3 with tolerance 2 gives 15. Without
    // a tolerance of at least kMsaEps, every such cell shows "-".
    auto ofTol = [&](double spread) { return hasTol ? FormatTrimmed(GuardedDiv(100 * spread, tol), 2) : std::string("-"); };
    // The range method already has a combined sigma in slot 4. Otherwise repeatability and
    // reproducibility are added in quadrature, e.g. 0.03 and 0.04 give 0.05.
    const double grrSigma = m_r.method == GrrMethodKind::Ranges ? s[4] : GuardedSqrt(s[0] * s[0] + s[1] * s[1]);
    m_html.AddElement("h3", "", Tr(L, "Результаты расчетов"));
    m_html.AddLine(kMsaTable);
    m_html.AddLine("  <tr>");
    m_html.AddBoldCell("", Tr(L, "Составляющая изменчивости"));
    m_html.AddBoldCenteredCell(Tr(L, "Оценка СКО"));
    m_html.AddBoldCenteredCell(Tr(L, "Оценка составляющей изменчивости (") + FormatFixed(m_r.gostFactor, 2) +
                               Tr(L, "*СКО)"));
    m_html.AddBoldCenteredCell(Tr(L, "Изменчивость относительно поля допуска"));
    m_html.AddBoldCenteredCell(Tr(L, "Доля полной изменчивости"));
    m_html.AddLine("  </tr>");
    auto row = [&](TextKey label, double sigma, double spread, double share) {
      Row(m_html, {Tr(L, label), Value(sigma, 2), Value(spread, 2), ofTol(spread), FormatTrimmed(share, 2)});
    };
    row("Сходимость (повторяемость, изменчивость ИС)", s[0], s[5], s[11]);
    row("Воспроизводимость (изменчивость от контролера)", s[1], s[6], s[12]);
    row("Сходимость и воспроизводимость", grrSigma, s[7], s[13]);
    row("Изменчивость параметра образца", s[2], s[8], s[14]);
    // The total row recovers its sigma by dividing the total spread by gostFactor. Its share is
    // 100 whenever that spread reaches kMsaEps, and 0 otherwise.
    row("Полная изменчивость измерительного процесса", GuardedDiv(s[10], m_r.gostFactor), s[10],
        s[10] >= kMsaEps ? 100.0 : 0.0);
    m_html.AddLine("</table>");
    m_html.AddParagraph("", HtmlBold(Tr(L, "Выводы:")));
    m_html.AddParagraph("", HtmlText(Tr(L, "  1. Взаимодействие между контролером и образцом не рассчитывается данным методом")));
    std::string second = Tr(L, "  2. Сходимость и воспроизводимость измерительного процесса относительно допуска ");
    // The second conclusion quotes the GRR share of tolerance only when a tolerance exists;
    // otherwise it states why that share is not calculated.
    if (hasTol) {
      second += Tr(L, "составляет ") + ofTol(s[7]) + "%";
    } else {
      second += Tr(L, "не рассчитывается из-за отсутствия двустороннего допуска на параметр");
    }
    m_html.AddParagraph("", HtmlText(second));
    m_html.AddParagraph("", HtmlText(Tr(L, "  3. Сходимость и воспроизводимость измерительного процесса относительно полной "
                                             "изменчивости составляет ") +
                                     FormatTrimmed(s[13], 2) + "%"));
    m_html.AddElement("h3", "",
                      Tr(L, "Рекомендации по оценке измерительного процесса по значению сходимости и воспроизводимости"));
    m_html.AddLine(kMsaTable);
    Row(m_html, {Tr(L, "Менее 10 %"), Tr(L, "Измерительный процесс приемлем")});
    Row(m_html, {Tr(L, "От 10 % до 30 %"),
                 Tr(L, "Измерительный процесс может быть приемлем в зависимости от важности параметра, стоимости прибора и т.п.")});
    Row(m_html, {Tr(L, "Более 30 %"),
                 Tr(L, "Измерительный процесс нуждается в улучшении. Найдите и устраните причины высокой изменчивости")});
    m_html.AddLine("</table>");
  }

  // The range method report lists only GRR, TV and their ratio as a percentage of TV, all taken
  // from ValueText.
  void RangeMethodResults() {
    m_html.AddElement("h3", "", Tr(L, "Отчет по методу размахов"));
    m_html.AddLine(kMsaTable);
    Row(m_html, {"GRR", m_r.ValueText(4)});
    Row(m_html, {"TV", m_r.ValueText(3)});
    Row(m_html, {"%GRR [TV]", m_r.ValueText(5) + "%"});
    m_html.AddLine("</table>");
  }

  void AverageRangeResults() {
    m_html.AddElement("h3", "", Tr(L, "Отчет по методу средних и размахов"));
    // When the average and range computation did not run, the section heading is followed by the
    // verdict text instead of a table.
    if (!m_r.averageRangeRan) {
      m_html.AddParagraph("", HtmlText(L == Lang::En ? std::string(ResultTextEn(m_r.code)) : m_r.longText));
      return;
    }
    m_html.AddLine(kMsaTable);
    Row(m_html, {"EV", m_r.ValueText(15)});
    Row(m_html, {"%EV", m_r.ValueText(21) + "%"});
    Row(m_html, {"AV", m_r.ValueText(16)});
    Row(m_html, {"%AV", m_r.ValueText(22) + "%"});
    Row(m_html, {"GRR", m_r.ValueText(18)});
    Row(m_html, {"%GRR", m_r.ValueText(23) + "%"});
    Row(m_html, {"PV", m_r.ValueText(19)});
    Row(m_html, {"%PV", m_r.ValueText(24) + "%"});
    Row(m_html, {"TV", m_r.ValueText(20)});
    m_html.AddLine("</table>");
    // An ndcCode of 1 reads as enough and any other code as not enough. Both language forms are
    // chosen here directly rather than through Tr.
    const std::string enough = L == Lang::En ? (m_r.ndcCode == 1 ? "enough" : "not enough")
                                             : (m_r.ndcCode == 1 ? "достаточно" : "недостаточно");
    m_html.AddParagraph("", "ndc = " + m_r.ValueText(25) + " ~ " + m_r.ValueText(26) + ": " + enough);
    const auto& settings = m_ctx.dataset->reportSettings;
    if (settings[kRepAvToEv] != 0) {
      // The Russian "AVС" ends in a Cyrillic letter; English has the Latin one.
      m_html.AddParagraph("", Tr(L, "Коэффициент воспроизводимости: AVС = ") +
                                  m_r.ValueText(17));
    }
  }

  // All three references belong to the caller, and m_d refers to the study's data through m_r.
  // This is why WriteReport checks the study before a writer is built.
  const GrrResults& m_r;
  const MsaReportContext& m_ctx;
  THTMLList& m_html;
  Lang L;
  const TOperators& m_d;
  int m_trials = 0;
  // These are study indices of active parts and operators in ascending order, not compacted
  // positions.
  std::vector<std::size_t> m_parts, m_ops;
};

}  // namespace

void GrrResults::WriteReport(THTMLList& html, const MsaReportContext& ctx) const {
  // Without a study or a dataset, nothing is written. The constructor dereferences the study and
  // AverageRangeResults reads the dataset's settings, so both must be present.
  if (!study || !ctx.dataset) return;
  GrrReportWriter(*this, ctx, html).Write();
  // The ANOVA report is appended after the whole GRR report, pictures included, only when the
  // context asks for it.
  if (ctx.anova) WriteGrrAnovaReport(html, Anova(), ctx.lang);
}

}  // namespace mv::msa
