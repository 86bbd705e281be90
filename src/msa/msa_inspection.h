#pragma once
// An MSA study ("обследование"): the header every kind shares, and the kind records with their
// fixed capacities. The kind data are coded to and from a byte string (`SaveToBlob`,
// `LoadFromBlob`) in the layout of the msa file's version; every count read is checked against
// its capacity and against the bytes left before it is used.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "msa/msa_chart_kind.h"
#include "msa/msa_tables.h"
#include "msa/tv_approach.h"
#include "msa/uni_list.h"

namespace mv {

class TDatasetMSA;

namespace msa {
class MsaStudyResults;
struct TDetailParameter;
}  // namespace msa

using msa::UniRef;

// A result against one basis: [0] the MSA-manual basis (total variation), [1] the GOST basis
// (tolerance).
struct Verdict {
  std::uint8_t code = 0;
  double value = 0;
  bool operator==(const Verdict&) const = default;
};

struct GrrMethodResult {
  std::array<Verdict, 2> verdicts{};
  std::uint8_t spare = 0;
  bool operator==(const GrrMethodResult&) const = default;
};

// Why decoding kind data stopped. A short read names its block (`label`); a wrong magic or a
// count beyond capacity names the place in the study (`place`, e.g. " - GRR", ", контролер 2").
struct KindDecodeFailure {
  bool damaged = false;
  std::string label;
  std::string place;
  std::string blobMessage;  // the LoadFromBlob text after the kind's prefix
  std::size_t offset = 0;   // of the block, within what was decoded
};

// Reads kind data: a cursor over bytes whose first byte lies at `base` in the file.
class KindReader {
 public:
  KindReader(std::string_view bytes, std::size_t base) : m_bytes(bytes), m_base(base) {}
  // The next n bytes, or a short-read failure labelled `label`.
  bool Take(std::size_t n, std::string_view& out, const std::string& label);
  // A damaged place found at the block that starts at blockStart (a position of this reader).
  bool Damage(std::size_t blockStart, std::string place, std::string blobMessage);
  std::size_t pos() const { return m_pos; }
  std::size_t FileOffset(std::size_t p) const { return m_base + p; }
  const KindDecodeFailure& failure() const { return m_failure; }

 private:
  std::string_view m_bytes;
  std::size_t m_base;
  std::size_t m_pos = 0;
  KindDecodeFailure m_failure;
};

class TMSAInspection {
 public:
  static constexpr std::size_t kNameMax = 80;
  static constexpr std::size_t kNoteMax = 250;
  static constexpr std::size_t kConditionsMax = 255;  // bytes, as stored
  static constexpr std::size_t kCommentMax = 65535;   // bytes, as stored
  static constexpr std::uint16_t kInitialSettingsDone = 1;

  // A new study of the class's kind: id drawn, created and changed now.
  explicit TMSAInspection(MsaKind kind);
  virtual ~TMSAInspection() = default;
  TMSAInspection(const TMSAInspection&) = default;
  TMSAInspection& operator=(const TMSAInspection&) = default;
  virtual std::unique_ptr<TMSAInspection> Clone() const = 0;

  TDatasetMSA* dataset = nullptr;
  MsaKind kind;
  std::uint16_t flags = 0;
  MsaStandard standard = MsaStandard::Manual;
  StoredByte standardByte{0};
  std::uint8_t msaEdition = 4;
  std::uint32_t id = 0;
  std::string name, note, comment, samplingConditions, referenceConditions;
  TDateTime date = 0;
  UniRef responsible, gauge, detail;
  std::uint32_t parameterId = 0;
  TVAppr tvApproach;
  TDateTime createdAt = 0, changedAt = 0;
  std::uint32_t reserved = 0;
  std::uint8_t reservedByte = 0;
  // Cached by RefreshCache.
  std::uint8_t resultCode = 0;
  std::string resultText;   // at most 80 characters
  std::string dataSummary;  // at most 20 characters
  std::string loadError;
  bool filteredOut = false;

  // Whether the kind stores a TV approach block.
  bool UsesTvApproach() const { return kind == MsaKind::Grr || kind == MsaKind::Bias || kind == MsaKind::Linearity; }
  int Edition() const { return EffectiveEdition(msaEdition); }
  bool InitialSettingsDone() const { return (flags & kInitialSettingsDone) != 0; }

  virtual std::uint8_t ResultCode() const { return 0; }
  // The generic text of the result code: the full sentence (long) or the short form.
  virtual std::string ResultText(bool longForm) const;
  // "type=GRR, ID=..., name="...", date=dd.MM.yyyy[, chg=...]" and the kind's sizes.
  std::string Describe(bool withChangeTime) const;
  virtual std::string DataSummary(bool longForm) const = 0;
  virtual bool IsEmpty() const { return true; }
  virtual void AfterLoad() {}
  // Decodes kind data of a file of formatVersion (3 or 4; 1 and 2 are read by the file reader
  // with DecodeKindData). On failure loadError holds the kind's prefix and the reason.
  bool LoadFromBlob(std::string_view blob, int formatVersion);
  virtual void SaveToBlob(std::string& out) const = 0;
  // The kind data decoder shared by LoadFromBlob and the file reader; `studyNo` names the
  // study in block labels.
  virtual bool DecodeKindData(KindReader& r, int formatVersion, int studyNo) = 0;
  // The prefix of loadError: "Сбой при загрузке данных обследования (GRR): ".
  virtual const char* ErrorPrefix() const = 0;

  void RefreshCache();
  void Touch();
  // Study field of the catalogue as text (book fields resolved through the dataset).
  std::string FieldText(int field) const;

  // --- What differs by kind. A kind is its class: each answers these for itself, so the
  // editor, the batch commands and the report never switch on the kind. ---

  // The kind title the editor appends to its window title (" - смещение"); "" for a kind the
  // editor does not open.
  virtual const char* EditorTitle() const { return ""; }
  // Whether the kind asks for initial settings (sizes, operators) before its data pages open.
  virtual bool HasInitialSettings() const { return false; }
  // The charts the kind draws, in the order the chart page and the report settings offer them.
  std::span<const msa::MsaChartKind> Charts() const { return msa::MsaChartsOfStudyKind(static_cast<int>(kind)); }
  // Computes the study: every figure, the texts and the results rows; the codes are stored in
  // the record. nullptr for a kind without a computation. Use msa::ComputeStudy, which also
  // refreshes the cached result.
  virtual std::unique_ptr<msa::MsaStudyResults> ComputeResults(const TDatasetMSA& ds);
  // What must hold before the study is saved; "" when it is ready.
  virtual std::string Readiness() const { return {}; }
  // The record made final before it is saved (a GRR study is computed with the strict set).
  virtual void PrepareSave(const TDatasetMSA& ds) { (void)ds; }
  // Takes the tolerance of the detail parameter just chosen (nullptr: none) as the kind uses it.
  // `ask` puts a yes/no question to the user where the kind has one. True when the record
  // changed beyond what the choice itself changes (a question answered Yes).
  virtual bool TakeOverTolerance(const msa::TDetailParameter* parameter,
                                 const std::function<bool(const std::string&)>& ask);
  // The ids of the persons' book (book 1) the kind data refer to (operators), besides the
  // responsible of the shared header.
  virtual std::vector<std::int32_t> PersonIds() const { return {}; }
  // What a study made from a table takes besides its data: the persons of its operators (in the
  // operators' order, already in the persons' book) and the decimals of its values (negative:
  // as built). A GRR study also takes the TV approach's tolerance as its own.
  virtual void TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) {
    (void)operatorPersons;
    (void)valueDecimals;
  }
  // Copies every kind field of `from`, a study of the same kind, keeping this study's shared
  // header (identification, dates, id). Nothing happens for another kind.
  virtual void TakeKindData(const TMSAInspection& from) = 0;

 protected:
  virtual std::string DescribeSizes() const { return {}; }
  // The TV-approach tolerance of a kind that judges against the tolerance: the parameter's
  // width (both limits), 0 without one.
  void TakeToleranceWidth(double width) { tvApproach.tolerance = width; }
  // TakeKindData of a kind class K: the whole of `from` but this study's header.
  template <class K>
  static void AssignKindData(K& to, const TMSAInspection& from) {
    const auto* source = dynamic_cast<const K*>(&from);
    if (!source || source == &to) return;
    K copy = *source;
    static_cast<TMSAInspection&>(copy) = static_cast<const TMSAInspection&>(to);
    to = std::move(copy);
  }
};

// The width between the parameter's two limits, 0 without both (or with a width that is not a
// finite number). Every kind that judges against the tolerance takes it from here.
double ToleranceWidth(const msa::TDetailParameter* parameter);

// --- GRR ---
struct GrrPart {
  bool active = true;
  bool hasReference = false;
  double reference = 0;
  std::string name;  // at most 40 characters
  bool operator==(const GrrPart&) const = default;
};

struct GrrOperator {
  bool active = true;
  UniRef person;
  std::string factorName;  // at most 40
  std::string note;        // at most 40
  // [trial][part], kMsaEmptyValue where nothing was entered.
  std::array<std::array<double, 20>, 5> values;
  std::array<std::array<double, 20>, 5> spare;  // the second double of each cell, kept as read
  GrrOperator();
  bool operator==(const GrrOperator&) const = default;
};

struct TOperators {
  static constexpr int kMaxTrials = 5;
  static constexpr int kMaxParts = 20;
  static constexpr int kMaxOperators = 20;
  std::uint8_t trials = 0;
  std::uint8_t parts = 0;
  bool operatorsArePersons = true;
  std::vector<GrrOperator> operators;
  int sigmaConvention = 3;  // the study's edition; 2 multiplies spreads by 5.15
  GrrMethodKind method = GrrMethodKind::Ranges;  // the selected method
  StoredByte methodByte{1};
  double tolerance = 0;
  std::uint8_t decimals = 0;
  std::array<GrrPart, 20> partList{};
  std::array<GrrMethodResult, 3> methods{};
  int ActiveParts() const;
  int ActiveOperators() const;
  bool operator==(const TOperators&) const = default;
};

class TMSAInspection_GRR : public TMSAInspection {
 public:
  static constexpr MsaKind kKind = MsaKind::Grr;
  TMSAInspection_GRR() : TMSAInspection(MsaKind::Grr) {}
  std::unique_ptr<TMSAInspection> Clone() const override { return std::make_unique<TMSAInspection_GRR>(*this); }
  TOperators data;
  std::uint8_t ResultCode() const override;
  // The code's text with the figure of the selected method's verdict (grr_study.cpp).
  std::string ResultText(bool longForm) const override;
  std::string DataSummary(bool longForm) const override;
  bool IsEmpty() const override { return data.operators.empty(); }
  void SaveToBlob(std::string& out) const override;
  bool DecodeKindData(KindReader& r, int formatVersion, int studyNo) override;
  const char* ErrorPrefix() const override { return "Сбой при загрузке данных обследования (GRR): "; }
  const char* EditorTitle() const override { return " - сходимость и воспроизводимость"; }
  bool HasInitialSettings() const override { return true; }
  std::unique_ptr<msa::MsaStudyResults> ComputeResults(const TDatasetMSA& ds) override;
  void TakeKindData(const TMSAInspection& from) override { AssignKindData(*this, from); }
  // The charts of the kind (its entry in the kinds' registration, NewStudy).
  static std::span<const msa::MsaChartKind> KindCharts();
  std::vector<std::int32_t> PersonIds() const override;
  void TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) override;
  // What is saved was computed with the strict set, whatever the editor last showed.
  void PrepareSave(const TDatasetMSA& ds) override;
  // The tolerance width and the parameter's decimals (5 without a parameter).
  bool TakeOverTolerance(const msa::TDetailParameter* parameter,
                         const std::function<bool(const std::string&)>& ask) override;
  // Versions 1 and 2: the counts come from the old header, no GRR block precedes the parts.
  bool DecodeOldKindData(KindReader& r, int studyNo, std::uint8_t operatorCount);

 protected:
  std::string DescribeSizes() const override;

 private:
  bool DecodeParts(KindReader& r, int studyNo);
  bool DecodeOperators(KindReader& r, int formatVersion, int studyNo, std::uint8_t count);
};

// --- bias and linearity ---
struct MsaPart {
  static constexpr int kMaxValues = 20;
  std::uint16_t flags = 0;  // bit 0: inactive
  double reference = 0;
  std::vector<double> values;
  bool operator==(const MsaPart&) const = default;
};

class TMSAInspection_Bias : public TMSAInspection {
 public:
  static constexpr MsaKind kKind = MsaKind::Bias;
  TMSAInspection_Bias() : TMSAInspection(MsaKind::Bias) {}
  std::unique_ptr<TMSAInspection> Clone() const override { return std::make_unique<TMSAInspection_Bias>(*this); }
  std::uint8_t decimals = 3;
  std::uint8_t code = 0;
  MsaPart part;
  std::uint8_t ResultCode() const override { return code; }
  // Codes 3 and 5 have the bias study's own sentences (bias_study.cpp).
  std::string ResultText(bool longForm) const override;
  std::string DataSummary(bool longForm) const override;
  bool IsEmpty() const override { return part.values.empty(); }
  void SaveToBlob(std::string& out) const override;
  bool DecodeKindData(KindReader& r, int formatVersion, int studyNo) override;
  const char* ErrorPrefix() const override { return "Сбой при загрузке данных обследования (смещение): "; }
  const char* EditorTitle() const override { return " - смещение"; }
  void TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) override {
    (void)operatorPersons;
    if (valueDecimals >= 0) decimals = static_cast<std::uint8_t>(valueDecimals);
  }
  std::unique_ptr<msa::MsaStudyResults> ComputeResults(const TDatasetMSA& ds) override;
  void TakeKindData(const TMSAInspection& from) override { AssignKindData(*this, from); }
  // The charts of the kind (its entry in the kinds' registration, NewStudy).
  static std::span<const msa::MsaChartKind> KindCharts();
  // The reference as typed (or the record's: none for a new study's 0) and at least 10 values.
  std::string Readiness() const override;
  // The reference as the data page last took it while it does not read as a number; nullopt
  // while the record's reference is the one typed. Never stored.
  std::optional<std::string> typedReference;

 protected:
  std::string DescribeSizes() const override;
};

class TMSAInspection_Linearity : public TMSAInspection {
 public:
  static constexpr MsaKind kKind = MsaKind::Linearity;
  static constexpr int kMaxParts = 10;
  TMSAInspection_Linearity() : TMSAInspection(MsaKind::Linearity) {}
  std::unique_ptr<TMSAInspection> Clone() const override {
    return std::make_unique<TMSAInspection_Linearity>(*this);
  }
  // Bits of `options` (stored): what the last computation found.
  static constexpr std::uint16_t kComputed = 1, kAcceptableMsa = 2, kAcceptableGost = 4, kSlopeAccepted = 8,
                                 kInterceptAccepted = 16, kBandHoldsZero = 32, kHasTolerance = 64,
                                 // the TV was below 1e-12: %EV not judged, the MSA verdict withheld
                                 kNoTotalVariation = 128;
  std::uint8_t decimals = 3;
  std::uint16_t options = 0;
  std::uint8_t code = 0;
  std::vector<MsaPart> parts;
  // Of the last computation, never stored: the percentage code of %EV (3, 4, 5; 0 not judged)
  // and %EV, which the long result text quotes.
  std::uint8_t evCode = 0;
  double pctEV = 0;
  // From the flags (linearity_study.cpp): 1 until computed; standard 0 by the MSA verdict,
  // standard 1 by the GOST one.
  std::uint8_t ResultCode() const override;
  std::string ResultText(bool longForm) const override;
  std::string DataSummary(bool longForm) const override;
  bool IsEmpty() const override { return parts.empty(); }
  void SaveToBlob(std::string& out) const override;
  bool DecodeKindData(KindReader& r, int formatVersion, int studyNo) override;
  const char* ErrorPrefix() const override { return "Сбой при загрузке данных обследования (линейность): "; }
  const char* EditorTitle() const override { return " - линейность"; }
  void TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) override {
    (void)operatorPersons;
    if (valueDecimals >= 0) decimals = static_cast<std::uint8_t>(valueDecimals);
  }
  std::unique_ptr<msa::MsaStudyResults> ComputeResults(const TDatasetMSA& ds) override;
  void TakeKindData(const TMSAInspection& from) override { AssignKindData(*this, from); }
  // The charts of the kind (its entry in the kinds' registration, NewStudy).
  static std::span<const msa::MsaChartKind> KindCharts();
  // The tolerance width, and whether there is one among the options.
  bool TakeOverTolerance(const msa::TDetailParameter* parameter,
                         const std::function<bool(const std::string&)>& ask) override;

 protected:
  std::string DescribeSizes() const override;
};

// --- calibre ---
struct CalibrePart {
  double reference = 0;
  double probability = 0;
  std::uint8_t trials = 0;
  std::uint8_t accepts = 0;
  bool operator==(const CalibrePart&) const = default;
};

struct CalibreSide {
  static constexpr int kMaxParts = 20;
  bool active = false;
  std::uint8_t side = 1;  // 1 lower limit, 2 upper limit
  double limit = 0;
  std::uint8_t code = 0;
  std::vector<CalibrePart> parts;
  bool operator==(const CalibreSide&) const = default;
};

class TMSAInspection_Calibr : public TMSAInspection {
 public:
  static constexpr MsaKind kKind = MsaKind::Calibre;
  TMSAInspection_Calibr();
  std::unique_ptr<TMSAInspection> Clone() const override { return std::make_unique<TMSAInspection_Calibr>(*this); }
  std::uint8_t decimals = 3;
  std::uint8_t code = 0;
  std::uint8_t bothLimits = 0;
  std::array<CalibreSide, 2> sides;
  int firstSide = 0;  // 1-based side whose code counts under GOST; set on load and by computing
  std::uint8_t ResultCode() const override;
  // The calibre's own sentences for codes 3..5 (under standard 1 those of side firstSide).
  std::string ResultText(bool longForm) const override;
  std::string DataSummary(bool longForm) const override;
  bool IsEmpty() const override { return !sides[0].active && !sides[1].active; }
  void AfterLoad() override;
  void SaveToBlob(std::string& out) const override;
  bool DecodeKindData(KindReader& r, int formatVersion, int studyNo) override;
  const char* ErrorPrefix() const override { return "Сбой при загрузке данных обследования (калибр): "; }
  const char* EditorTitle() const override { return " - пригодность калибра"; }
  void TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) override {
    (void)operatorPersons;
    if (valueDecimals >= 0) decimals = static_cast<std::uint8_t>(valueDecimals);
  }
  std::unique_ptr<msa::MsaStudyResults> ComputeResults(const TDatasetMSA& ds) override;
  void TakeKindData(const TMSAInspection& from) override { AssignKindData(*this, from); }
  // The charts of the kind (its entry in the kinds' registration, NewStudy).
  static std::span<const msa::MsaChartKind> KindCharts();
  // Asks whether the limits follow the parameter's tolerance; on Yes they do (true).
  bool TakeOverTolerance(const msa::TDetailParameter* parameter,
                         const std::function<bool(const std::string&)>& ask) override;
};

// --- hypothesis-test (ranking) attribute study ---
struct RangeOperator {
  std::uint8_t present = 0;
  char letter = 0;
  std::uint32_t personId = 0;
  bool operator==(const RangeOperator&) const = default;
};

struct RangePart {
  std::uint8_t reserved = 0;
  double reference = 0;
  std::uint8_t refDecision = 0;  // 0 reject, 1 accept
  std::uint8_t agreement = 0;    // 0 all reject, 1 all accept, 2 mixed
  std::array<std::uint8_t, 8> masks{};  // bit k-1: the decision in trial k
  bool operator==(const RangePart&) const = default;
};

class TMSAInspection_Range : public TMSAInspection {
 public:
  static constexpr MsaKind kKind = MsaKind::Range;
  static constexpr int kMaxOperators = 8;
  static constexpr int kMaxTrials = 8;
  static constexpr int kMaxParts = 100;
  TMSAInspection_Range() : TMSAInspection(MsaKind::Range) {}
  std::unique_ptr<TMSAInspection> Clone() const override { return std::make_unique<TMSAInspection_Range>(*this); }
  std::uint8_t operatorCount = 0;
  std::uint8_t trials = 0;
  std::array<RangeOperator, 8> operators{};
  std::uint8_t code = 0;
  std::uint8_t keptA = 0, keptB = 0;
  std::uint8_t refMethod = 0;  // 0 from the reference value and tolerance, 1 expert
  std::vector<RangePart> parts;
  std::uint8_t ResultCode() const override { return code; }
  // The study's own sentences for codes 3 and 5.
  std::string ResultText(bool longForm) const override;
  std::string DataSummary(bool longForm) const override;
  bool IsEmpty() const override { return parts.empty(); }
  void AfterLoad() override { UpdateAgreement(); }
  void UpdateAgreement();
  void SaveToBlob(std::string& out) const override;
  bool DecodeKindData(KindReader& r, int formatVersion, int studyNo) override;
  const char* ErrorPrefix() const override { return "Сбой при загрузке данных обследования (ранжир.система): "; }
  const char* EditorTitle() const override { return " - ранжирующая система (метод проверки гипотез)"; }
  bool HasInitialSettings() const override { return true; }
  std::vector<std::int32_t> PersonIds() const override;
  void TakeCreationSettings(std::span<const UniRef> operatorPersons, int valueDecimals) override;
  std::unique_ptr<msa::MsaStudyResults> ComputeResults(const TDatasetMSA& ds) override;
  void TakeKindData(const TMSAInspection& from) override { AssignKindData(*this, from); }
  // The charts of the kind (its entry in the kinds' registration, NewStudy).
  static std::span<const msa::MsaChartKind> KindCharts();

 protected:
  std::string DescribeSizes() const override;
};

// A new study of the kind, or nullptr for a kind without a class. The kinds with a class are
// registered beside it (msa_inspection.cpp): adding a kind is its class and that one line.
std::unique_ptr<TMSAInspection> NewStudy(int kind);

}  // namespace mv
