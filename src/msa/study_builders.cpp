/*
 * Turns a parsed table (headings, rows and the source line of each row) into a new MSA study.
 * BuildStudyFromTable creates the study with NewStudy and hands it to the filler for its kind:
 * GRR, calibre, bias, linearity or attribute. Each filler finds its columns by heading, parses
 * cells through a Builder and fills the study's fields, returning false at the first failure.
 * Builder writes only the first error into the shared StudyBuildResult, so later failures keep
 * that message. On failure the study is dropped; on success the result takes ownership of it.
 */
#include "msa/study_builders.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/numbers.h"
#include "core/text.h"
#include "msa/linearity_study.h"

namespace mv {
namespace {

// Builder holds references to the table and the result, which must outlive it. Its parse helpers
// report errors by source line and column heading.
class Builder {
 public:
  Builder(const StudyTable& t, StudyBuildResult& r) : m_t(t), m_r(r) {}

  // The column's index, or an error naming the missing heading.
  std::optional<std::size_t> Column(const std::string& heading) {
    // Headings are trimmed before being matched with SameText. A missing required column records
    // an error and gives nullopt.
    for (std::size_t i = 0; i < m_t.headings.size(); ++i) {
      if (SameText(Trim(m_t.headings[i]), heading)) return i;
    }
    Fail("Строка 1: нет столбца " + Quoted(heading));
    return std::nullopt;
  }
  // This is the same match but records no error, for cases where either of two columns will do.
  std::optional<std::size_t> OptionalColumn(const std::string& heading) const {
    for (std::size_t i = 0; i < m_t.headings.size(); ++i) {
      if (SameText(Trim(m_t.headings[i]), heading)) return i;
    }
    return std::nullopt;
  }
  std::string Cell(std::size_t row, std::size_t col) const {
    const auto& cells = m_t.rows[row];
    // Rows shorter than the headings read as empty cells, never out of range.
    return col < cells.size() ? std::string(Trim(cells[col])) : std::string();
  }
  std::optional<double> Number(std::size_t row, std::size_t col, bool emptyAllowed = false) {
    const std::string text = Cell(row, col);
    // With emptyAllowed, an empty cell becomes kMsaEmptyValue, the not-entered marker. Otherwise
    // an empty cell goes to the parser like any other text.
    if (text.empty() && emptyAllowed) return kMsaEmptyValue;
    const TypedNumber n = ParseImportedNumber(text);
    if (n.status != TypedNumberStatus::Ok) {
      CellFail(row, col, Quoted(text) + " - не число");
      return std::nullopt;
    }
    return n.value;
  }
  std::optional<int> Whole(std::size_t row, std::size_t col, int min, int max) {
    const std::string text = Cell(row, col);
    // The error message names the accepted range, for example "от 1 до 99".
    const auto v = ParseInteger(text, min, max);
    if (!v) {
      CellFail(row, col, Quoted(text) + " - не целое число от " + std::to_string(min) + " до " + std::to_string(max));
    }
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
  }
  bool CellFail(std::size_t row, std::size_t col, const std::string& what) {
    // A column past the headings is named by its 1-based number. The row is reported by its source
    // line through lines.at, so lines must have an entry for every row. The method returns false
    // so callers can return it directly.
    const std::string heading = col < m_t.headings.size() ? m_t.headings[col] : std::to_string(col + 1);
    return Fail("Строка " + std::to_string(m_t.lines.at(row)) + ", столбец " + Quoted(heading) + ": " + what);
  }
  bool Fail(std::string text) {
    // Only the first error is kept, because every later step checks Failed or the helpers'
    // nullopt.
    if (m_r.error.empty()) m_r.error = std::move(text);
    return false;
  }
  bool Failed() const { return !m_r.error.empty(); }

  const StudyTable& m_t;
  StudyBuildResult& m_r;
};

bool Grr(Builder& b, const StudyTable& t, const StudyBuildOptions& o, TMSAInspection_GRR& s, StudyBuildResult& r) {
  const auto opCol = b.Column("operator");
  const auto trialCol = b.Column("trial");
  if (!opCol || !trialCol) return false;
  std::vector<std::size_t> partCols;
  // Every column other than operator and trial is a part. With headings operator, trial, P1, P2
  // and P3 there are 3 parts.
  for (std::size_t i = 0; i < t.headings.size(); ++i) {
    if (i != *opCol && i != *trialCol) partCols.push_back(i);
  }
  if (partCols.size() < 2 || partCols.size() > TOperators::kMaxParts) {
    return b.Fail("Неверно указано количество образцов (2.." + std::to_string(TOperators::kMaxParts) + ")");
  }
  std::vector<std::string> names;
  std::vector<std::uint8_t> trialsGiven;  // bit k-1: the operator's trial k has its row
  int trials = 0;
  for (std::size_t row = 0; row < t.rows.size(); ++row) {
    const std::string name = b.Cell(row, *opCol);
    if (name.empty()) return b.CellFail(row, *opCol, "не указан контролер");
    // The trial is parsed in 1..99 and then checked against kMaxTrials, so an oversize trial gets
    // the study-level count message instead of a cell message.
    const auto trial = b.Whole(row, *trialCol, 1, 99);
    if (!trial) return false;
    if (*trial > TOperators::kMaxTrials) {
      return b.Fail("Неверно указано количество попыток измерений (1.." + std::to_string(TOperators::kMaxTrials) + ")");
    }
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
      if (names.size() == TOperators::kMaxOperators) return b.CellFail(row, *opCol, "контролеров больше 20");
      names.push_back(name);
      trialsGiven.push_back(0);
      it = names.end() - 1;
      // Operators get records in order of first appearance, at the same index as names. factorName
      // is filled only with factors and is cut to 40 characters.
      s.data.operators.emplace_back().factorName = o.factors ? CutToChars(name, 40) : std::string();
    }
    const auto index = static_cast<std::size_t>(it - names.begin());
    // Trial 3 gives bit 0b100. A second row for the same operator and trial is rejected.
    const auto bit = static_cast<std::uint8_t>(1u << (*trial - 1));
    if (trialsGiven[index] & bit) {
      return b.CellFail(row, *trialCol, "попытка " + std::to_string(*trial) + " контролера " + Quoted(name) + " указана дважды");
    }
    trialsGiven[index] |= bit;
    GrrOperator& op = s.data.operators[index];
    // The study's trial count is the highest trial number on any row, not the number of rows per
    // operator.
    trials = std::max(trials, *trial);
    for (std::size_t p = 0; p < partCols.size(); ++p) {
      // Empty part cells are allowed and stored as the not-entered marker.
      const auto v = b.Number(row, partCols[p], true);
      if (!v) return false;
      op.values[static_cast<std::size_t>(*trial - 1)][p] = *v;
    }
  }
  if (names.empty()) return b.Fail("В таблице нет строк с данными");
  s.data.trials = static_cast<std::uint8_t>(trials);
  s.data.parts = static_cast<std::uint8_t>(partCols.size());
  s.data.operatorsArePersons = !o.factors;
  s.data.method = o.method;
  // References follow part column order. A nullopt entry leaves its part without a reference, and
  // more values than parts fail.
  if (o.references.size() > partCols.size()) return b.Fail("--references: значений больше, чем образцов");
  for (std::size_t p = 0; p < partCols.size(); ++p) {
    GrrPart& part = s.data.partList[p];
    part.name = CutToChars(std::string(Trim(t.headings[partCols[p]])), 40);
    if (p < o.references.size() && o.references[p]) {
      part.hasReference = true;
      part.reference = *o.references[p];
    }
  }
  // Person names are reported only when operators are persons. With factors the names live in
  // factorName.
  if (!o.factors) r.personNames = names;
  s.flags |= TMSAInspection::kInitialSettingsDone;
  return true;
}

bool Bias(Builder& b, const StudyTable& t, const StudyBuildOptions& o, TMSAInspection_Bias& s) {
  // The reference comes from the options, and rows give only measured values, at most kMaxValues.
  if (!o.reference) return b.Fail("Для обследования смещения нужно опорное значение (--reference)");
  const auto col = b.Column("value");
  if (!col) return false;
  if (t.rows.size() > MsaPart::kMaxValues) return b.Fail("Измерений больше 20");
  s.part.reference = *o.reference;
  // A bias study measures no process of its own: its TV comes from a surrogate sigma unless
  // another approach is chosen.
  s.tvApproach.mode = 1;
  for (std::size_t row = 0; row < t.rows.size(); ++row) {
    // An empty cell is an error here, since emptyAllowed is not passed.
    const auto v = b.Number(row, *col);
    if (!v) return false;
    s.part.values.push_back(*v);
  }
  return true;
}

bool Linearity(Builder& b, const StudyTable& t, TMSAInspection_Linearity& s) {
  const auto refCol = b.Column("reference");
  const auto valCol = b.Column("value");
  if (!refCol || !valCol) return false;
  for (std::size_t row = 0; row < t.rows.size(); ++row) {
    const auto ref = b.Number(row, *refCol);
    // The value is parsed only if the reference parsed, so a row reports its reference error
    // first.
    const auto v = ref ? b.Number(row, *valCol) : std::nullopt;
    if (!v) return false;
    // Rows are grouped into parts by exactly equal reference doubles, so "1.0" and "1.00" join one
    // part.
    auto it = std::find_if(s.parts.begin(), s.parts.end(), [&](const MsaPart& p) { return p.reference == *ref; });
    if (it == s.parts.end()) {
      if (s.parts.size() == TMSAInspection_Linearity::kMaxParts) return b.CellFail(row, *refCol, "образцов больше 10");
      s.parts.push_back({0, *ref, {}});
      it = s.parts.end() - 1;
    }
    if (it->values.size() == MsaPart::kMaxValues) return b.CellFail(row, *valCol, "измерений образца больше 20");
    it->values.push_back(*v);
  }
  // The study keeps its parts in the order of their reference values.
  msa::SortParts(s);
  return true;
}

bool Calibre(Builder& b, const StudyTable& t, const StudyBuildOptions& o, TMSAInspection_Calibr& s) {
  const auto sideCol = b.Column("side");
  const auto refCol = b.Column("reference");
  const auto accCol = b.Column("accepts");
  const auto trCol = b.Column("trials");
  if (!sideCol || !refCol || !accCol || !trCol) return false;
  // Both sides start inactive and empty. Side 0 is LSL and side 1 is USL.
  s.sides[0] = CalibreSide{false, 1, 0, 0, {}};
  s.sides[1] = CalibreSide{false, 2, 0, 0, {}};
  for (std::size_t row = 0; row < t.rows.size(); ++row) {
    // The side is upper-cased first, so "lsl" is accepted.
    const std::string side = UpperCase(b.Cell(row, *sideCol));
    if (side != "LSL" && side != "USL") return b.CellFail(row, *sideCol, "ожидается LSL или USL");
    CalibreSide& cs = s.sides[side == "LSL" ? 0 : 1];
    const auto ref = b.Number(row, *refCol);
    const auto trials = ref ? b.Whole(row, *trCol, 1, 255) : std::nullopt;
    // The parses are chained: accepts is bounded by the row's own trials, so trials = 10 allows
    // 0..10.
    const auto accepts = trials ? b.Whole(row, *accCol, 0, *trials) : std::nullopt;
    if (!accepts) return false;
    if (cs.parts.size() == CalibreSide::kMaxParts) return b.CellFail(row, *refCol, "образцов предела больше 20");
    for (std::size_t k = 0; k < cs.parts.size(); ++k) {
      // Reference values within 1e-12 of each other count as the same part on that side.
      if (std::fabs(cs.parts[k].reference - *ref) < 1e-12) {
        return b.CellFail(row, *refCol, "опорное значение " + b.Cell(row, *refCol) + " по " + side + " указано дважды");
      }
    }
    cs.active = true;
    cs.parts.push_back({*ref, 0, static_cast<std::uint8_t>(*trials), static_cast<std::uint8_t>(*accepts)});
  }
  // A limit is required only for sides that have rows. With only USL rows, no lower limit is
  // needed and bothLimits becomes 0.
  for (std::size_t i = 0; i < 2; ++i) {
    if (!s.sides[i].active) continue;
    // Each side's parts from the smallest size up, as the measurement dialog keeps them.
    std::stable_sort(s.sides[i].parts.begin(), s.sides[i].parts.end(),
                     [](const CalibrePart& x, const CalibrePart& y) { return x.reference < y.reference; });
    const auto& limit = i == 0 ? o.lsl : o.usl;
    if (!limit) return b.Fail(i == 0 ? "Для строк LSL нужна нижняя граница (--lsl или допуск)"
                              : "Для строк USL нужна верхняя граница (--usl или допуск)");
    s.sides[i].limit = *limit;
  }
  s.bothLimits = s.sides[0].active && s.sides[1].active ? 1 : 0;
  return true;
}

bool Attribute(Builder& b, const StudyTable& t, const StudyBuildOptions& o, TMSAInspection_Range& s,
               StudyBuildResult& r) {
  if (!b.Column("part")) return false;
  const auto refCol = b.OptionalColumn("ref");
  const auto valueCol = b.OptionalColumn("reference");
  // When both columns exist, "ref" wins, since the row loop tests refCol first.
  if (!refCol && !valueCol) return b.Fail("Строка 1: нет столбца \"ref\" или \"reference\"");
  // Decision columns: a letter and a trial number.
  std::map<std::pair<int, int>, std::size_t> cols;
  int ops = 0, trials = 0;
  // A decision column is a letter followed by 1..99: "B3" is operator 2, trial 3. Headings such as
  // "part" or "ref" fail the integer parse and are skipped.
  for (std::size_t i = 0; i < t.headings.size(); ++i) {
    const std::string h = UpperCase(std::string(Trim(t.headings[i])));
    if (h.size() < 2 || h[0] < 'A' || h[0] > 'Z') continue;
    const auto n = ParseInteger(std::string_view(h).substr(1), 1, 99);
    if (!n) continue;
    const int op = h[0] - 'A' + 1;
    ops = std::max(ops, op);
    trials = std::max(trials, static_cast<int>(*n));
    cols[{op, static_cast<int>(*n)}] = i;
  }
  if (ops < 2 || ops > TMSAInspection_Range::kMaxOperators) {
    return b.Fail("Неверно указано количество контролеров (2.." + std::to_string(TMSAInspection_Range::kMaxOperators) + ")");
  }
  if (trials < 1 || trials > TMSAInspection_Range::kMaxTrials) {
    return b.Fail("Неверно указано количество попыток измерений (1.." + std::to_string(TMSAInspection_Range::kMaxTrials) + ")");
  }
  // Every letter and trial up to the highest must be present: with A1, A2 and B1 the check fails
  // on "B2".
  for (int op = 1; op <= ops; ++op) {
    for (int tr = 1; tr <= trials; ++tr) {
      if (!cols.count({op, tr})) {
        return b.Fail("Строка 1: нет столбца " + Quoted(std::string(1, static_cast<char>('A' + op - 1)) + std::to_string(tr)));
      }
    }
  }
  if (t.rows.size() > TMSAInspection_Range::kMaxParts) return b.Fail("Образцов больше 100");
  if (!o.operatorNames.empty() && o.operatorNames.size() != static_cast<std::size_t>(ops)) {
    return b.Fail("--operators: нужно " + PluralRu(ops, " им", "я", "ени", "ен"));
  }
  s.operatorCount = static_cast<std::uint8_t>(ops);
  s.trials = static_cast<std::uint8_t>(trials);
  // refMethod 1 means 0/1 decisions were read; 0 means they were derived from the numeric
  // reference and the limits.
  s.refMethod = refCol ? 1 : 0;
  for (int op = 0; op < ops; ++op) {
    s.operators[static_cast<std::size_t>(op)] = {1, static_cast<char>('A' + op), 0};
    // Without --operators, person names default to the column letters A, B, and so on.
    r.personNames.push_back(o.operatorNames.empty() ? std::string(1, static_cast<char>('A' + op))
                                                    : o.operatorNames[static_cast<std::size_t>(op)]);
  }
  for (std::size_t row = 0; row < t.rows.size(); ++row) {
    RangePart part;
    if (refCol) {
      const auto d = b.Whole(row, *refCol, 0, 1);
      if (!d) return false;
      part.refDecision = static_cast<std::uint8_t>(*d);
    } else {
      const auto v = b.Number(row, *valueCol);
      if (!v) return false;
      part.reference = *v;
      // A missing limit leaves that side open. With lsl 9.8 and usl 10.2, a value of 10.3 gets
      // decision 0.
      const bool inside = (!o.lsl || *v >= *o.lsl) && (!o.usl || *v <= *o.usl);
      // The check runs after the first row's value parses, so a table with no data rows never
      // reaches it.
      if (!o.lsl && !o.usl) return b.Fail("Для столбца \"reference\" нужен допуск (--tolerance или --lsl/--usl)");
      part.refDecision = inside ? 1 : 0;
    }
    for (int op = 1; op <= ops; ++op) {
      for (int tr = 1; tr <= trials; ++tr) {
        const auto d = b.Whole(row, cols[{op, tr}], 0, 1);
        if (!d) return false;
        // A decision of 1 in B2 sets bit 1 of masks[1]. A 0 leaves the bit clear.
        if (*d) part.masks[static_cast<std::size_t>(op - 1)] |= static_cast<std::uint8_t>(1u << (tr - 1));
      }
    }
    s.parts.push_back(part);
  }
  // Agreement is computed once, after every part is in place.
  s.UpdateAgreement();
  s.flags |= TMSAInspection::kInitialSettingsDone;
  return true;
}

}  // namespace

StudyBuildResult BuildStudyFromTable(int kind, const StudyTable& table, const StudyBuildOptions& options) {
  StudyBuildResult r;
  std::unique_ptr<TMSAInspection> study = NewStudy(kind);
  if (!study) {
    r.error = "Неизвестный вид обследования";
    return r;
  }
  Builder b(table, r);
  bool ok = false;
  switch (kind) {
    case 1: ok = Grr(b, table, options, static_cast<TMSAInspection_GRR&>(*study), r); break;
    case 2: ok = Calibre(b, table, options, static_cast<TMSAInspection_Calibr&>(*study)); break;
    case 4: ok = Bias(b, table, options, static_cast<TMSAInspection_Bias&>(*study)); break;
    case 5: ok = Linearity(b, table, static_cast<TMSAInspection_Linearity&>(*study)); break;
    case 6: ok = Attribute(b, table, options, static_cast<TMSAInspection_Range&>(*study), r); break;
    default: break;
  }
  // The recorded error is checked as well as ok, so any recorded error fails the build. The
  // generic message applies only when a filler failed without recording one, or the kind has no
  // case in the switch.
  if (!ok || b.Failed()) {
    if (r.error.empty()) r.error = "Таблица не подходит для обследования";
    // Names gathered before the failure are dropped, so a failed result carries none.
    r.personNames.clear();
    return r;
  }
  r.study = std::move(study);
  return r;
}

}  // namespace mv
