#pragma once
// Gauge R&R by the analysis of variance, beside the range and the average-and-range methods and
// never replacing them: the two-way crossed operator x part design with interaction over a GRR
// study's active operators and parts, its table (SS, df, MS, F, p), the interaction pooled into
// repeatability when it is not significant, and the variance components with their shares.
//
// Conventions (those of the common SPC tools): operators and parts are random effects, so with
// the interaction in the table the operator and part mean squares are tested against the
// interaction mean square and the interaction against repeatability; after pooling every mean
// square is tested against the pooled repeatability. Negative variance estimates are taken as 0.
// Spreads are 6 sigma (5.15 sigma for a study under the 2nd edition of the MSA manual); the
// number of distinct categories is truncated, not rounded.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/text.h"
#include "msa/msa_compute.h"
#include "reports/html_list.h"

namespace mv {

struct TOperators;

namespace msa {

struct AnovaRow {
  std::string source;  // "Оператор", "Образец", "Оператор × Образец", "Повторяемость", "Итого"
  int df = 0;
  double ss = 0;
  double ms = 0;
  double f = 0;         // 0 where the row has no test (repeatability, total)
  double p = 0;
  bool tested = false;  // the row carries F and p
};

struct AnovaComponent {
  std::string source;  // "Сходимость (EV)", ...
  double variance = 0;
  double sigma = 0;
  double studyVariation = 0;  // k sigma
  double pctContribution = 0;  // of the total variance
  double pctStudyVariation = 0;  // of the total sigma
  double pctTolerance = 0;       // k sigma / tolerance; 0 without a tolerance
};

struct GrrAnova {
  bool computed = false;
  std::string message;  // why it was not computed
  int operators = 0, parts = 0, trials = 0;
  double alphaPool = 0.25;
  double spreadFactor = 6;  // 6, or 5.15 under the 2nd edition
  // The full table (operator, part, interaction, repeatability, total).
  std::vector<AnovaRow> withInteraction;
  double interactionP = 0;
  bool pooled = false;  // the interaction's p exceeded alphaPool
  // The table without the interaction (operator, part, repeatability pooled, total); empty when
  // the interaction was kept.
  std::vector<AnovaRow> withoutInteraction;
  // Repeatability, reproducibility, of it the operator and the interaction, GRR, part-to-part,
  // total variation, in this order.
  std::vector<AnovaComponent> components;
  bool hasTolerance = false;
  int ndc = 0;
};

// The ANOVA of the study's data: at least 2 active operators, 2 active parts and 2 trials, and
// every cell of an active operator and part filled (a balanced design), else not computed with
// the reason. `tolerance` (USL - LSL) gives the shares of the tolerance when above 0.
GrrAnova ComputeGrrAnova(const TOperators& data, int edition, double tolerance, double alphaPool = 0.25);

// The ANOVA's rows for the study's results page, beside the method's rows: the interaction's
// test and whether it was pooled, then each variance component with its shares, then ndc.
std::vector<MsaResultRow> GrrAnovaRows(const GrrAnova& a);

// The ANOVA as JSON members ("computed", "tableWithInteraction", "pooled", ...).
void WriteGrrAnovaJson(JsonWriter& w, const GrrAnova& a);

// The analysis of variance as text, with the figures as the report writes them: the section's
// heading, why it was not computed, or its tables (the table with the interaction, the table
// without it when the interaction was pooled, the variance components) and the number of distinct
// categories. The study editor's results page and the report both show this.
struct AnovaTextTable {
  std::string title;
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;  // "" where a row has no figure
};
struct GrrAnovaText {
  std::string heading;
  std::string message;  // "" when computed
  std::vector<AnovaTextTable> tables;
  std::string ndcLine;
};
GrrAnovaText GrrAnovaTextOf(const GrrAnova& a, Lang lang);

// The report section: the tables and the variance components, or why there are none.
void WriteGrrAnovaReport(THTMLList& html, const GrrAnova& a, Lang lang);

}  // namespace msa
}  // namespace mv
