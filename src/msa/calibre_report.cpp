// The calibre study's JSON record and its report sections.

#include <cmath>

#include "core/catalogue.h"
#include "core/numbers.h"
#include "msa/calibre_study.h"
#include "msa/msa_report.h"

namespace mv::msa {
namespace {

// Formats a figure through FormatTrimmed; references, means and biases are shown at the study's
// decimals plus two.
std::string Sz(double v, int decimals) { return FormatTrimmed(v, decimals); }

// Writes one two-cell row into an already open table: a caption cell and a plain value cell. The
// caller opens and closes the table.
void Row(THTMLList& html, std::string_view caption, const std::string& value) {
  html.AddLine("  <tr>");
  html.AddCell("class=\"caption\"", caption);
  html.AddCell("", value);
  html.AddLine("  </tr>");
}

}  // namespace

// Writes two side objects, the lower side first and then the upper, whether or not each is in use.
// decimals is written as 0 when no study is attached.
void CalibreResults::WriteJson(JsonWriter& w) const {
  w.Field("decimals", study ? static_cast<int>(study->decimals) : 0);
  w.Field("activeSides", activeSides);
  w.Field("bothSides", bothSides);
  w.Field("firstSide", firstSide);
  w.Field("width", width);
  w.Field("trialsForT", trialsForT);
  w.Key("sides");
  w.BeginArray();
  for (std::size_t i = 0; i < 2; ++i) {
    const CalibreSideResult& o = sides[i];
    w.BeginObject();
    w.Field("side", o.sideNo);
    w.Field("sideCode", std::string(CalibreSideCode(o.sideNo)));
    w.Field("active", o.active);
    w.Field("limit", o.limit);
    w.Field("code", static_cast<int>(o.code));
    w.Key("parts");
    w.BeginArray();
    if (study) {
      // The parts are read from the study itself, so they appear even when the computation was
      // refused.
      for (const CalibrePart& p : study->sides[i].parts) {
        w.BeginObject();
        w.Field("reference", p.reference);
        w.Field("accepts", static_cast<int>(p.accepts));
        w.Field("trials", static_cast<int>(p.trials));
        w.Field("pAccept", p.probability);
        // Mirrors the fit's filter in ComputeCalibreStudy. A probability of exactly 0 or 1 is left
        // out, while an adjusted end value such as 0.975 is kept.
        w.Field("inFit", p.probability > 0 && p.probability < 1);
        w.EndObject();
      }
    }
    w.EndArray();
    // Fitted figures exist only for a side in use in a computed study; otherwise the object ends
    // after its parts.
    if (o.active && computed) {
      w.Field("fitCount", o.fitCount);
      w.Field("degenerate", o.degenerate);
      w.Field("x50", o.x50);
      w.Field("sigma", o.sigma);
      w.Field("x005", o.x005);
      w.Field("x995", o.x995);
      w.Field("spread", o.spread);
      w.Field("bias", o.bias);
      w.Field("pctSpreadTol", o.pctSpreadTol);
      w.Field("pctBiasTol", o.pctBiasTol);
      w.Field("inside", o.inside);
      w.Field("repeatability", o.repeatability);
      w.Field("t", o.t);
      w.Field("tCrit", o.tCrit);
      w.Field("significant", o.significant);
      w.Field("zeroBiasLimit", o.zeroBiasLimit);
    }
    w.EndObject();
  }
  w.EndArray();
}

// Writes the study information and a table of parts for each side in use. When the study was
// computed it adds either the GOST form for one side or a table of figures per side. study must be
// set, since it is dereferenced without a check.
void CalibreResults::WriteReport(THTMLList& html, const MsaReportContext& ctx) const {
  const Lang L = ctx.lang;
  const TMSAInspection_Calibr& s = *study;
  MsaStudySizes sizes;
  for (const CalibreSide& side : s.sides) {
    if (side.active) sizes.parts += static_cast<int>(side.parts.size());
  }
  sizes.operators = 1;
  // A firstSide outside 1..2, such as 0 when no side is in use, falls back to the lower side, so
  // the index below stays valid.
  const int fs = firstSide >= 1 && firstSide <= 2 ? firstSide : 1;
  const CalibreSide& first = s.sides[static_cast<std::size_t>(fs - 1)];
  // The trial count shown is that of the side's first part; an empty side gives 0.
  sizes.trials = first.parts.empty() ? 0 : first.parts.front().trials;
  // The result sentence in the report's language.
  CalibreResults shown = *this;
  // ComputeCalibreStudy stores a Russian longText, so only this copy gets the report's language
  // and the stored results stay unchanged.
  shown.longText = CalibreResultText(s, true, L);
  WriteMsaStudyInformation(html, ctx, s, shown, sizes);
  const int dec = s.decimals;

  html.AddElement("h2", "", std::string(Tr(L, "Подбор образцов")));
  for (const CalibreSide& side : s.sides) {
    if (!side.active) continue;
    // Any side number other than 2 is taken as the lower side, as in the side-name helpers.
    const int no = side.side == 2 ? 2 : 1;
    html.AddElement("h3", "",
                    L == Lang::En ? std::string(CalibreSideEnglish(no)) + " limit (" + std::string(CalibreSideCode(no)) + ")"
                                  : std::string(CalibreSideTitle(no)));
    html.AddLine(kMsaTable);
    html.AddLine("  <tr>");
    html.AddCell("class=\"caption\"", "#");
    html.AddCell("class=\"caption\"", Tr(L, "Опорные значения"));
    html.AddCell("class=\"caption\"", Tr(L, "Принято"));
    html.AddCell("class=\"caption\"", Tr(L, "Проверено"));
    html.AddCell("class=\"caption\"", Tr(L, "Вероятность (P)"));
    html.AddLine("  </tr>");
    for (std::size_t k = 0; k < side.parts.size(); ++k) {
      const CalibrePart& p = side.parts[k];
      html.AddLine("  <tr>");
      html.AddCell("align=\"right\"", std::to_string(k + 1));
      html.AddCell("align=\"right\"", Sz(p.reference, dec + 2));
      html.AddCell("align=\"right\"", std::to_string(p.accepts));
      html.AddCell("align=\"right\"", std::to_string(p.trials));
      // These are the adjusted probabilities from CalibreProbabilities, always shown with four
      // decimals.
      html.AddCell("align=\"right\"", FormatFixed(p.probability, 4));
      html.AddLine("  </tr>");
    }
    html.AddLine("</table>");
  }
  // Without a computation only the part tables are written; no figures or pictures follow.
  if (!computed) return;

  if (s.standard == MsaStandard::Gost) {
    // The GOST form: the curve, then the figures of the side that decides.
    html.AddElement("h2", "", "Кривая вероятности признания образца соответствующим");
    for (const std::string& picture : ctx.pictures) html.AddCenteredParagraph(HtmlImage(picture));
    // Only firstSide's figures are shown, the first side in use, which is also the side the GOST
    // verdict names.
    const CalibreSideResult& o = sides[static_cast<std::size_t>(fs - 1)];
    html.AddParagraph("", "Аппроксимирующее нормальное распределение с параметрами (" + Sz(o.x50, dec + 2) + ";" +
                              Sz(o.sigma, dec + 2) + ")");
    html.AddElement("h2", "", "Расчеты");
    const std::string gap = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    html.AddParagraph("", "P(X)=0.5; Xист=" + Sz(o.x50, dec + 2) + gap + "P(X)=0.005; Xист=" + Sz(o.x005, dec + 2) + gap +
                              "P(X)=0.995; Xист=" + Sz(o.x995, dec + 2));
    html.AddParagraph("", "Сходимость = " + Sz(o.repeatability, dec + 2) + "<br>" + "Смещение = " + Sz(o.bias, dec + 2));
    html.AddElement("h3", "", "Проверка гипотезы о значимом отличии смещения от нуля");
    std::string verdict;
    // A degenerate side has no meaningful t, so the generic text for code 2 stands in place of a
    // verdict.
    if (o.degenerate) {
      verdict = std::string(ResultTextRu(2));
    } else {
      verdict = std::string("Смещение ") + (o.significant ? "значительно отличается от нуля, необходима модификация средства контроля"
                                                           : "незначительно отличается от нуля");
    }
    html.AddParagraph("", "t = " + Sz(o.t, 4) + ", t предел.= " + Sz(o.tCrit, 4) + "<br>" + verdict);
    return;
  }

  html.AddElement("h2", "", std::string(Tr(L, "Расчеты")));
  for (const CalibreSideResult& o : sides) {
    if (!o.active) continue;
    const std::string sideCode(CalibreSideCode(o.sideNo));
    html.AddLine(kMsaTable);
    Row(html, std::string(Tr(L, "Граница допуска")) + " (" + sideCode + ")", Sz(o.limit, dec));
    Row(html, Tr(L, "Среднее"), Sz(o.x50, dec + 2));
    Row(html, Tr(L, "Смещение"), Sz(o.bias, dec + 2));
    Row(html, std::string(Tr(L, "Сходимость")) + " (EV)", Sz(o.repeatability, dec + 2));
    // sigma is negative for the upper side, where acceptance falls as size grows, so its magnitude
    // is shown with one decimal more.
    Row(html, Tr(L, "Сигма"), Sz(std::fabs(o.sigma), dec + 3));
    std::string differs;
    if (o.degenerate) {
      differs = std::string(ResultText(L, 2));
    } else {
      // The two fragments join into the significant or insignificant word, and the sign shows how
      // t compares with the critical value.
      differs = std::string(o.significant ? Tr(L, "С") : Tr(L, "Нес")) +
                std::string(Tr(L, "ущественно")) + " (t=" + Sz(o.t, 4) + (o.significant ? "&gt;" : "&lt;") +
                Sz(o.tCrit, 4) + ")";
    }
    Row(html, Tr(L, "Отличие смещения от нуля"), differs);
    // Extra characteristics are written only when the dataset's option asks for them. The
    // tolerance percentage also needs both limits, because it divides by their width.
    if (extras) {
      Row(html, Tr(L, "Предел нулевого смещения"), Sz(o.zeroBiasLimit, dec + 2));
      if (bothSides) {
        Row(html, Tr(L, "%смещения от допуска (USL-LSL)"),
            CalibrePercent(o.pctBiasTol) +
                std::string(o.inside ? Tr(L, " (внутри допуска)") : Tr(L, " (вне допуска)")));
      }
    }
    html.AddLine("</table>");
    html.AddLine("<br>");
  }
  // In this form the pictures follow all the side tables, whereas the GOST form puts the curve
  // first.
  for (const std::string& picture : ctx.pictures) html.AddCenteredParagraph(HtmlImage(picture));
}

}  // namespace mv::msa
