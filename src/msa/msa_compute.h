#pragma once
// What every study kind's computation shares: the guarded arithmetic of the gauge formulas, the
// results page as data, and the computed results of one study behind one interface (the study
// editor, the batch command and the report all take them from here).

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "msa/tv_approach.h"
#include "core/text.h"
#include "reports/html_list.h"

namespace mv {

class TDatasetMSA;
class TMSAInspection;

namespace msa {

struct TDetailParameter;

// The smallest magnitude a gauge formula divides by or compares against.
inline constexpr double kMsaEps = 1e-12;

// n / d, or 0 when |d| < 1e-12. Every division of the study computations goes through here.
inline double GuardedDiv(double n, double d) { return std::fabs(d) < kMsaEps ? 0.0 : n / d; }
// The square root of v, or 0 when v <= 0.
inline double GuardedSqrt(double v) { return v <= 0 ? 0.0 : std::sqrt(v); }
// Whether a total variation can carry a percentage: finite and at least 1e-12 (a TV of 0, a
// negative or a non-number one from a file gives no verdict rather than a "good" 0 %).
inline bool UsableTV(double tv) { return std::isfinite(tv) && tv >= kMsaEps; }

// The refusal of a study whose figures are not finite numbers (values near the limits of a
// double overflow its sums): it is never judged.
inline constexpr const char* kStudyValuesTooLarge =
    "Невозможно рассчитать исследование: значения слишком велики для вычислений";
// The study's detail parameter in the dataset's detail book, or nullptr when the detail or the
// parameter does not resolve.
const TDetailParameter* StudyParameter(const TDatasetMSA& dataset, const TMSAInspection& study);
// What the TV approach check and description need of that parameter (nothing without one).
std::optional<ApproachParameter> StudyApproachParameter(const TDatasetMSA& dataset, const TMSAInspection& study);

// One row of a study's results grid: the row name, the class icon (0 none, 1 good,
// 2 conditional, 3 bad), the value text and a comment.
struct MsaResultRow {
  std::string name;
  int cls = 0;
  std::string value;
  std::string comment;
  bool operator==(const MsaResultRow&) const = default;
};

struct MsaResultsPage {
  std::string caption;
  std::vector<MsaResultRow> rows;
};

// What the report writer of a kind gets besides the study and its results.
struct MsaReportContext {
  const TDatasetMSA* dataset = nullptr;
  Lang lang = Lang::Ru;
  std::string header;  // the report header of the settings
  std::string author;  // the report author of the settings
  bool showComment = true;
  bool operatorTables = false;  // contingency tables operator x operator
  bool referenceTables = false;  // contingency tables operator x REF
  bool anova = false;  // GRR studies: the analysis of variance after the method's results
  // Pictures of the charts chosen in the settings (file names beside the document), in chart
  // number order; empty while no chart painter is installed.
  std::vector<std::string> pictures;
};

// The computed results of one study. Each kind derives its own with every figure its
// computation gives; the base holds what every kind shows.
class MsaStudyResults {
 public:
  virtual ~MsaStudyResults() = default;

  bool computed = false;
  // What the study editor would show before or while computing (errors and warnings), in order.
  std::vector<std::string> messages;
  // Whether one of `messages` is an error that stops the editor's OK (and the batch creation).
  bool blockingError = false;
  // Set with kStudyValuesTooLarge (also among `messages`, as a blocking error) when the figures
  // are not finite numbers: nothing is computed or judged (code 1), and a batch command refuses
  // the study as the charts refuse such data.
  std::string refusal;
  std::uint8_t code = 0;
  std::string longText, shortText, codedText;
  std::string hint;  // the attention hint, for the kinds that have one
  // The alert line of the report ("Предупреждение"): the TV-approach check text and the
  // incomplete-data warning; empty when there is none.
  std::string alert;
  MsaResultsPage page;

  // Every field of the kind's result records and its per-operator, per-part, per-series or
  // per-side results, as members of the JSON object being written.
  virtual void WriteJson(JsonWriter& w) const = 0;
  // The report sections after the study information.
  virtual void WriteReport(THTMLList& html, const MsaReportContext& ctx) const = 0;
};

// Refuses results whose figures are not finite numbers: not computed, code 1 with its texts,
// the refusal set and added to the messages as a blocking error, the results page one row
// "Результат" with the refusal. The kind resets its own records first.
void RefuseNotFinite(MsaStudyResults& r);

// The TV approach of a study that measures no process (bias, linearity): its TV comes from the
// approach alone, against the width of the study's parameter. Resolves the study's approach and
// adds the approach check's error to the results' messages and alert.
struct TvTakeOver {
  double width = 0;  // the parameter's tolerance width, 0 without one
  std::string units;  // of the study's parameter
  std::string description, descriptionEn;  // of the approach as resolved
  std::string error;  // of the approach check, "" when it passes
};
TvTakeOver TakeOverApproachTv(TMSAInspection& study, const TDatasetMSA& dataset, MsaStudyResults& r);

// Computes the study as the editor's results page does (a GRR study with the strict set), stores
// its codes in the study record and refreshes the study's cached result. nullptr for a kind
// without a computation. Each kind computes itself (TMSAInspection::ComputeResults).
std::unique_ptr<MsaStudyResults> ComputeStudy(TMSAInspection& study, const TDatasetMSA& dataset);

}  // namespace msa
}  // namespace mv
