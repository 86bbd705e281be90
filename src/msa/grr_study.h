#pragma once
// The gauge R&R study: operators x parts x trials. The range method (GRR = R̄ / d2*), the average
// and range method (EV, AV, GRR, PV, TV), the number of distinct categories, the sigma blocks and
// the 5.15-sigma spreads of the GOST form, the codes on both bases, the numbered result fields,
// the texts, the operator labels and the checks of the data-entry dialogs.
//
// A computation always starts from nothing: every figure a results object holds comes from the
// data it was given, never from an earlier run (the study record keeps only its two verdicts
// per method, which are rewritten each time).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msa/grr_anova.h"
#include "msa/msa_compute.h"
#include "msa/msa_inspection.h"

namespace mv {
class TDatasetMSA;
}

namespace mv::msa {

// d2*(m, g) of subgroup size m and g subgroups, to 5 decimals; m clamped to 2..20, g to 1..21
// (g above 20 is the d2 row, g infinite).
double GrrD2Star(int m, int g);
// K = 1 / d2*(m, g), or 5.15 / d2*(m, g) under the 2nd MSA edition.
double GrrK(int m, int g, int edition);

// The code of a percentage against its basis: below 10 acceptable (3), 10..30 conditional (4),
// above 30 needs improvement (5). The thresholds are compared with the 1e-12 tolerance.
std::uint8_t GrrPercentCode(double pct);

// The number of distinct categories: ndc truncated toward zero, and its code (1 enough when the
// whole number is at least 5, else 3).
struct GrrNdc {
  int whole = 0;
  std::uint8_t code = 3;
};
GrrNdc GrrNdcOf(double ndc);

// The texts of a method's verdict: the long sentence, the short form and the coded form of the
// result lists. Codes 3..5 carry the figure "GRR=" + pct (1 decimal) + "%[TV]".
std::string GrrLongText(std::uint8_t code, double pct);
std::string GrrShortText(std::uint8_t code, double pct);
std::string GrrCodedText(std::uint8_t code);
// "Первоочередное внимание следует уделить ..." by which of AV and EV dominates.
std::string GrrAttentionHint(double ev, double av);

// The operator's label in lists, charts and reports: the auto-numbering prefix of the dataset
// option (1 digits, 2 Latin letters, 3 Cyrillic letters, else none), " - " and the name (the
// person's name in the person book, or the factor name). `index` is 0-based.
std::string GrrOperatorLabel(const TDatasetMSA& dataset, const TOperators& data, int index);

// --- data entry ---

inline constexpr std::string_view kGrrNoActiveOperator = "Нет ни одного активного контролера";
inline constexpr std::string_view kGrrNoActivePart = "Нет ни одного активного образца";

// The creation step: the typed number of trials (1..5) and of parts (2..20). The message of the
// first bad entry, "" when both are good.
std::string CheckGrrCreation(std::string_view trialsText, std::string_view partsText);

// What the operator dialog holds when OK is pressed.
struct GrrOperatorEntry {
  bool active = true;
  UniRef person;           // with persons
  std::string factorName;  // with factors
  std::string note;
  // The typed cells, [trial][part]; missing rows or cells count as empty.
  std::vector<std::vector<std::string>> cells;
};

// The result of the operator dialog's OK: either an error (with the cell that keeps the dialog
// open, -1 when the error is not a cell's) or the operator to store.
struct GrrOperatorCheck {
  std::string error;
  int trial = -1, part = -1;
  GrrOperator op;
};

// Checks the dialog for operator `editing` (0-based; -1 for a new one): the person chosen and not
// already another operator of the study, or a factor text; then every cell of the study's trials
// and parts, converted by the parameter's entry rules (none: a plain typed number). An empty cell
// stores the empty marker.
GrrOperatorCheck CheckGrrOperator(const TOperators& data, int editing, const GrrOperatorEntry& entry,
                                  const TDetailParameter* parameter);
// Appends an operator; false when the study has 20 already.
bool AddGrrOperator(TOperators& data, GrrOperator op);

// The part dialog: the reference text (trimmed, at most 20 characters) is empty (no reference)
// or a typed number; "Неверно указано опорное значение" otherwise.
struct GrrReferenceCheck {
  std::string error;
  bool hasReference = false;
  double reference = 0;
};
GrrReferenceCheck CheckGrrPartReference(std::string_view text);

// --- results ---

struct GrrOperatorResult {
  std::string label;
  bool active = false;
  bool complete = false;
  double mean = 0;        // X̄a
  double avgRange = 0;    // R̄a
  double rangeToMin = 0;  // R̄a in per cent of the smallest R̄a of the active operators
  bool isMinRange = false;
  double ev = 0;  // the operator's own repeatability
  std::array<double, 5> trialMean{}, trialMin{}, trialMax{};
  std::array<double, 20> partMean{}, partMin{}, partMax{}, partRange{};
};

struct GrrPartResult {
  double mean = 0;              // of all values of the part
  double avgOperatorRange = 0;  // mean over the operators of each operator's range on the part
  double range = 0;             // of all values of the part
  double maxOperatorRange = 0;  // the largest operator range on the part
};

using GrrSigmaBlock = std::array<double, 16>;

class GrrResults : public MsaStudyResults {
 public:
  const TMSAInspection_GRR* study = nullptr;  // what was computed (for the report's data table)
  GrrMethodKind method = GrrMethodKind::Ranges;  // the selected method as shown (a stored 3 shows as 2)
  int decimals = 0;
  int edition = 4;
  MsaStandard standard = MsaStandard::Manual;
  double toleranceWidth = 0;
  bool toleranceMissing = false;  // TV approach 2 or 3 without a two-sided tolerance

  int activeParts = 0, activeOperators = 0, cells = 0, count = 0;
  bool complete = false;
  std::vector<GrrOperatorResult> operators;
  std::array<GrrPartResult, 20> parts{};
  double grandMean = 0, partRange = 0;

  bool rangeMethodRan = false;
  double rmGrandMean = 0, rmAvgRange = 0, rmTV = 0, rmGRR = 0, rmPctGRR = 0;

  bool averageRangeRan = false;
  double avgRange = 0;
  bool avgRangeIsZero = false;
  double xDiff = 0, uclR = 0, lclR = 0, ev = 0, av = 0, avToEv = 0, grr = 0, pv = 0, tv = 0;
  double pctEV = 0, pctAV = 0, pctGRR = 0, pctPV = 0, ndc = 0;
  int ndcInt = 0;
  std::uint8_t ndcCode = 0;  // 1 enough, 3 not enough, 0 not computed

  std::array<GrrMethodResult, 3> methods{};
  std::array<GrrSigmaBlock, 3> sigma{};
  double gostFactor = 5.15;
  // The results page's rows before this one are the method's figures, from it on the verdicts.
  std::size_t verdictRow = 0;

  // Beside the methods, never replacing them: the ANOVA of the same data, computed and written
  // into the JSON and the report only when asked for (`showAnova`, MsaReportContext::anova).
  bool showAnova = false;
  GrrAnova Anova() const;

  // The result field of the catalogue (1..5, 11..26) as text, "" for another number.
  std::string ValueText(int field) const;
  // The selected method's verdict under the study's basis.
  // The index of the selected method's records and sigma block (0..2).
  std::size_t MethodIndex() const { return static_cast<std::size_t>(std::clamp(static_cast<int>(method), 1, 3) - 1); }
  const Verdict& SelectedVerdict() const;

  void WriteJson(JsonWriter& w) const override;
  void WriteReport(THTMLList& html, const MsaReportContext& ctx) const override;
};

// Computes the study (strict: at least 2 active parts; otherwise 1). The study's method records
// are rewritten (code 1 everywhere when the data do not allow a computation), a stored method
// outside 1..2 is taken as the editor shows it (3 as 2, others as 1), and the TV approach's
// computed and used TV are set. Always recomputes: a study of the largest size takes
// microseconds, so no cache can go stale.
std::unique_ptr<GrrResults> ComputeGrr(TMSAInspection_GRR& study, const TDatasetMSA& dataset, bool strict = true);

// The shares of the tolerance (USL - LSL) that the study editor's results page shows whenever the
// study has one: "GRR, % от допуска", with the method's other figures in its comment. Under the
// GOST basis the spreads of the GOST form (gostFactor sigma, as its report); under the MSA manual
// 6 sigma (5.15 sigma under its 2nd edition). Empty without a tolerance or without figures.
std::vector<MsaResultRow> GrrToleranceRows(const GrrResults& r);

}  // namespace mv::msa
