// The study base and the kind records: descriptions, summaries, cached results and the coding
// of the kind data in the layouts of the msa file's versions 3 and 4 (1 and 2 for GRR).

#include "msa/msa_inspection.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/identifiers.h"
#include "core/numbers.h"
#include "core/short_text.h"
#include "core/text.h"
#include "msa/dataset_msa.h"
#include "platform/clock.h"
#include "platform/services.h"

namespace mv {
namespace {

// Decimal text of n, used for the counts and numbers in labels, sizes and summaries.
std::string Num(int n) { return std::to_string(n); }

// A zero-filled block of `size` bytes whose first four bytes are the magic; with a null magic the
// block stays all zeros. Every field not written later therefore reads back as 0.
std::string Block(std::size_t size, const char* magic) {
  std::string b(size, '\0');
  if (magic) std::memcpy(b.data(), magic, 4);
  return b;
}

// Compares only the first four bytes. Each caller passes a block already taken at its full size,
// which is at least four bytes.
bool HasMagic(std::string_view b, const char* magic) { return b.substr(0, 4) == std::string_view(magic, 4); }

// Layouts of the kind blocks (offsets within each block).
namespace grr {
// The GRR header in version 4 is 154 bytes and in version 3 is 126 bytes. Both versions share the
// magic and the four count bytes at 4..7. Only the methods, the selected byte and the tolerance
// move.
inline constexpr std::size_t kSize = 154, kSizeV3 = 126;
inline constexpr std::size_t kTrials = 4, kParts = 5, kOperators = 6, kPersons = 7;
// Three method results of 19 bytes each start at 8 (v4) or 19 (v3). For example, in v4 they fill
// 8..64, so the selected-method byte sits at 65 and the tolerance double at 66..73.
inline constexpr std::size_t kMethods = 8, kMethodsV3 = 19, kMethodSize = 19;
inline constexpr std::size_t kSelected = 65, kSelectedV3 = 76;
inline constexpr std::size_t kTolerance = 66, kToleranceV3 = 77;
static_assert(kMethods + 3 * kMethodSize == kSelected && kMethodsV3 + 3 * kMethodSize == kSelectedV3);
// Each GRR part record is 54 bytes: the active byte, the reference double at 1..8, the name at 9
// with room for 40 characters, and the has-reference byte at 50.
inline constexpr std::size_t kPartSize = 54, kPartActive = 0, kPartRef = 1, kPartName = 9, kPartHasRef = 50;
inline constexpr std::size_t kOpSize = 105, kOpSizeV3 = 104;
inline constexpr std::size_t kCellSize = 16;
}  // namespace grr

namespace clb {
inline constexpr std::size_t kSize = 113, kSizeV3 = 57;
// A calibre side is 33 bytes in v4, starting at 5 and 38, followed by the both-limits byte at 71
// and the code at 72. The v3 sides start at 5 and 17, so the v3 flags fall at 47 and 48.
inline constexpr std::size_t kDecimals = 4, kSide1 = 5, kSide2 = 38, kSideSize = 33, kBoth = 71, kCode = 72;
inline constexpr std::size_t kSide1V3 = 5, kSide2V3 = 17, kBothV3 = 47, kCodeV3 = 48;
inline constexpr std::size_t kPartSize = 24;
static_assert(kSide1 + kSideSize == kSide2 && kSide2 + kSideSize == kBoth);
}  // namespace clb

namespace lbp {
// A bias header is 26 bytes (v3: 15) and a linearity header is 29 bytes (v3: 16). Each part that
// follows is a 19-byte header plus 8 bytes per value.
inline constexpr std::size_t kBiasSize = 26, kBiasSizeV3 = 15, kLineSize = 29, kLineSizeV3 = 16;
inline constexpr std::size_t kPartSize = 19;
}  // namespace lbp

namespace rng {
// The range header holds its counts at 4..6 and eight operator entries of 6 bytes from 7. Those
// entries end at 55, where the code and the three trailing bytes begin. The header is 109 bytes in
// every version.
inline constexpr std::size_t kSize = 109, kOperators = 4, kTrials = 5, kParts = 6, kEntries = 7, kEntrySize = 6;
inline constexpr std::size_t kCode = 55, kKeptA = 56, kKeptB = 57, kRefMethod = 58;
inline constexpr std::size_t kPartSize = 27;
static_assert(kEntries + 8 * kEntrySize == kCode);
}  // namespace rng

// Writes the three method results in order. Method i occupies 19 bytes from off + 19*i: basis-0
// code and double, basis-1 code and double, then the spare byte.
void PutMethods(std::string& b, std::size_t off, const std::array<GrrMethodResult, 3>& m) {
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t o = off + i * grr::kMethodSize;
    PutU8(b, o, m[i].verdicts[0].code);
    PutF64(b, o + 1, m[i].verdicts[0].value);
    PutU8(b, o + 9, m[i].verdicts[1].code);
    PutF64(b, o + 10, m[i].verdicts[1].value);
    PutU8(b, o + 18, m[i].spare);
  }
}

// Mirror of PutMethods with the same offsets. The caller passes the v3 or v4 start, so one routine
// serves both layouts.
void GetMethods(std::string_view b, std::size_t off, std::array<GrrMethodResult, 3>& m) {
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t o = off + i * grr::kMethodSize;
    m[i].verdicts[0] = {GetU8(b, o), GetF64(b, o + 1)};
    m[i].verdicts[1] = {GetU8(b, o + 9), GetF64(b, o + 10)};
    m[i].spare = GetU8(b, o + 18);
  }
}

// Part of a bias or linearity study.
void PutLbPart(std::string& out, const MsaPart& p) {
  // The count written is capped at kMaxValues (20), and only that many values follow. A part
  // holding 25 values therefore saves 20 and reads back 20. With 12 values it takes 19 + 96 = 115
  // bytes.
  std::string r(lbp::kPartSize, '\0');
  const std::size_t n = std::min<std::size_t>(p.values.size(), MsaPart::kMaxValues);
  PutU16(r, 0, p.flags);
  PutF64(r, 2, p.reference);
  PutU8(r, 10, static_cast<std::uint8_t>(n));
  out += r;
  std::string v(8 * n, '\0');
  for (std::size_t i = 0; i < n; ++i) PutF64(v, 8 * i, p.values[i]);
  out += v;
}

// Reads one part header and then exactly the number of doubles it announces. A count above 20 is
// reported as damage at the header's position, before any value bytes are taken.
bool GetLbPart(KindReader& r, MsaPart& p, const std::string& place) {
  std::string_view b;
  const std::size_t at = r.pos();
  if (!r.Take(lbp::kPartSize, b, "Line/bias Part")) return false;
  p.flags = GetU16(b, 0);
  p.reference = GetF64(b, 2);
  const std::uint8_t n = GetU8(b, 10);
  if (n > MsaPart::kMaxValues) return r.Damage(at, place, "Неизвестный формат заголовка");
  if (!r.Take(8u * n, b, "Line/bias Part measures")) return false;
  p.values.resize(n);
  for (std::size_t i = 0; i < n; ++i) p.values[i] = GetF64(b, 8 * i);
  return true;
}

}  // namespace

// --- KindReader ---

bool KindReader::Take(std::size_t n, std::string_view& out, const std::string& label) {
  // The test is written as remaining-size < n rather than pos + n > size, so a huge n cannot wrap
  // around. m_pos only ever advances by an n that fitted, so the subtraction cannot underflow.
  if (m_bytes.size() - m_pos < n) {
    // A short read is not marked damaged. The message quotes a 1-based position within this
    // reader's bytes, while `offset` is the file position (base plus cursor).
    m_failure.damaged = false;
    m_failure.label = label;
    m_failure.offset = m_base + m_pos;
    m_failure.blobMessage = "Ошибка структуры данных (" + label + ", смещение " + std::to_string(m_pos + 1) + ")";
    return false;
  }
  out = m_bytes.substr(m_pos, n);
  m_pos += n;
  return true;
}

// Records the failure without moving the cursor and returns false, so callers can return its
// result directly. `offset` is the block start translated into file position through m_base.
bool KindReader::Damage(std::size_t blockStart, std::string place, std::string blobMessage) {
  m_failure.damaged = true;
  m_failure.place = std::move(place);
  m_failure.blobMessage = std::move(blobMessage);
  m_failure.offset = m_base + blockStart;
  return false;
}

// --- base ---

TMSAInspection::TMSAInspection(MsaKind k) : kind(k) {
  // Every new study draws a fresh identifier, narrowed to 32 bits. A study read from a file gets
  // its id from the file instead.
  id = static_cast<std::uint32_t>(NewIdentifier());
  // One clock reading serves both fields, so a new study's created and changed times are equal.
  createdAt = changedAt = platform::Current<platform::IClock>().Now();
}

std::string TMSAInspection::ResultText(bool longForm) const {
  const int code = ResultCode();
  // The base text depends only on the code. Kinds that override ResultText add their own sentences
  // on top of this.
  return std::string(longForm ? ResultTextRu(code) : ResultShortText(code));
}

std::string TMSAInspection::Describe(bool withChangeTime) const {
  // An unknown kind prints "?" as its type word instead of failing. The kind's own sizes
  // (DescribeSizes) are appended at the end.
  const MsaKindInfo* row = MsaKindRow(static_cast<int>(kind));
  std::string s = std::string("type=") + (row ? row->word : "?") + ", ID=" + std::to_string(id) +
                  ", name=" + Quoted(name) + ", date=" + DateText(date);
  if (withChangeTime) s += ", chg=" + DateTimeText(changedAt, true);
  return s + DescribeSizes();
}

bool TMSAInspection::LoadFromBlob(std::string_view blob, int formatVersion) {
  // Cleared first, so after a successful decode loadError is empty. After a failure it holds the
  // kind's prefix followed by the reader's message.
  loadError.clear();
  // Base 0: offsets in a failure are positions within the blob. Study number 0 is used in the
  // labels because a blob names no study.
  KindReader r(blob, 0);
  if (DecodeKindData(r, formatVersion, 0)) return true;
  loadError = ErrorPrefix() + r.failure().blobMessage;
  return false;
}

void TMSAInspection::RefreshCache() {
  // The code is cached before the texts. The long result text is cut to 80 characters and the
  // short data summary to 20, which are the widths the header comments give for these cached
  // fields.
  resultCode = ResultCode();
  resultText = CutToChars(ResultText(true), 80);
  dataSummary = CutToChars(DataSummary(false), 20);
}

void TMSAInspection::Touch() { changedAt = platform::Current<platform::IClock>().Now(); }

// Fields 1..14 come from the study itself. Any other number is resolved as a book field through
// the owning dataset, and gives an empty text for a study not yet in a dataset.
std::string TMSAInspection::FieldText(int field) const {
  switch (field) {
    case 1: return std::to_string(id);
    case 2: {
      const MsaKindInfo* row = MsaKindRow(static_cast<int>(kind));
      return row ? row->name : "";
    }
    case 3: return std::string(StandardName(standard));
    case 4: return std::to_string(Edition());
    case 5: return name;
    case 6: return note;
    case 7: return comment;
    case 8: return samplingConditions;
    case 9: return referenceConditions;
    case 10: {
      const CalendarDate d = DecodeDate(date);
      char buf[16];
      // The date is printed as year.month.day, zero-padded to four, two and two digits. snprintf
      // keeps the result within the 16-byte buffer.
      std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year, d.month, d.day);
      return buf;
    }
    case 11: return std::to_string(resultCode);
    case 12: return std::string(ResultShortText(resultCode));
    case 13: return resultText;
    case 14: return dataSummary;
    default: return dataset ? dataset->BookFieldText(*this, field) : std::string();
  }
}

namespace {

// The study kinds with a class, one line each.
struct StudyKindEntry {
  MsaKind kind;
  // Both members are plain function pointers. KindEntry's lambda captures nothing, so it converts
  // to one, which keeps the table constexpr.
  std::unique_ptr<TMSAInspection> (*make)();
  std::span<const msa::MsaChartKind> (*charts)();
};

template <class K>
constexpr StudyKindEntry KindEntry() {
  // Uses the class's kKind constant and its static KindCharts. A new kind class must provide both
  // to get an entry here.
  return {K::kKind, [] { return std::unique_ptr<TMSAInspection>(std::make_unique<K>()); }, &K::KindCharts};
}

// The registry of the five kinds that have a class. NewStudy and MsaChartsOfStudyKind both look
// kinds up here, so a kind missing from this table cannot be created or charted.
constexpr StudyKindEntry kStudyKinds[] = {
    KindEntry<TMSAInspection_GRR>(),       KindEntry<TMSAInspection_Calibr>(), KindEntry<TMSAInspection_Bias>(),
    KindEntry<TMSAInspection_Linearity>(), KindEntry<TMSAInspection_Range>(),
};

// Linear search by kind number. A number with no entry gives nullptr, which both lookups below
// turn into "no study" and "no charts".
const StudyKindEntry* FindKind(int kind) {
  for (const StudyKindEntry& e : kStudyKinds) {
    if (static_cast<int>(e.kind) == kind) return &e;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TMSAInspection> NewStudy(int kind) {
  const StudyKindEntry* e = FindKind(kind);
  return e ? e->make() : nullptr;
}

namespace msa {
std::span<const MsaChartKind> MsaChartsOfStudyKind(int studyKind) {
  const StudyKindEntry* e = FindKind(studyKind);
  return e ? e->charts() : std::span<const MsaChartKind>{};
}
}  // namespace msa

// --- GRR ---

GrrOperator::GrrOperator() {
  // Every cell of the values grid and of the spare grid starts as kMsaEmptyValue, so an operator
  // added without input reads as having nothing entered.
  for (auto& row : values) row.fill(kMsaEmptyValue);
  for (auto& row : spare) row.fill(kMsaEmptyValue);
}

int TOperators::ActiveParts() const {
  int n = 0;
  // Counts only the first `parts` entries, capped at 20. An active entry beyond the part count
  // therefore does not count.
  for (int i = 0; i < parts && i < kMaxParts; ++i) n += partList[static_cast<std::size_t>(i)].active ? 1 : 0;
  return n;
}

int TOperators::ActiveOperators() const {
  return static_cast<int>(std::count_if(operators.begin(), operators.end(), [](const auto& o) { return o.active; }));
}

std::uint8_t TMSAInspection_GRR::ResultCode() const {
  if (data.method == GrrMethodKind::Unknown) return 0;
  // The selected method's byte is 1-based, hence the minus one. Under the GOST standard the
  // tolerance-basis verdict [1] is used; otherwise the total-variation verdict [0] is used.
  return data.methods[GrrMethodByte(data.method) - 1u].verdicts[standard == MsaStandard::Gost ? 1 : 0].code;
}

std::string TMSAInspection_GRR::DataSummary(bool longForm) const {
  const int ops = static_cast<int>(data.operators.size());
  // The short form is operators/parts/trials with one-letter units. For example, 3 operators, 10
  // parts and 2 trials give "3к / 10о / 2п".
  if (!longForm) return Num(ops) + "к / " + Num(data.parts) + "о / " + Num(data.trials) + "п";
  return PluralRu(ops, " контролер", "", "а", "ов") + " / " + PluralRu(data.parts, " образ", "ец", "ца", "цов") +
         " / " + PluralRu(data.trials, " попыт", "ка", "ки", "ок");
}

std::string TMSAInspection_GRR::DescribeSizes() const {
  const int ops = static_cast<int>(data.operators.size());
  const int aops = data.ActiveOperators();
  const int aparts = data.ActiveParts();
  std::string s = ", oper=" + Num(ops);
  // An active count is shown only where it differs from the total. For example, 3 operators with 2
  // active, 10 parts all active and 2 trials give ", oper=3/2a, part=10, tr=2".
  if (aops != ops) s += "/" + Num(aops) + "a";
  s += ", part=" + Num(data.parts);
  if (aparts != data.parts) s += "/" + Num(aparts) + "a";
  return s + ", tr=" + Num(data.trials);
}

void TMSAInspection_GRR::SaveToBlob(std::string& out) const {
  // All three counts are capped at their capacities, and the same capped numbers both go into the
  // header and drive the loops below. The file therefore never announces more records than it
  // holds.
  const std::size_t parts = std::min<std::size_t>(data.parts, TOperators::kMaxParts);
  const std::size_t trials = std::min<std::size_t>(data.trials, TOperators::kMaxTrials);
  const std::size_t ops = std::min<std::size_t>(data.operators.size(), TOperators::kMaxOperators);
  // The block layout is: header, then all part records, then for each operator its 105-byte record
  // followed by one row per trial. For example, 3 operators, 10 parts and 2 trials give 154 +
  // 10·54 + 3·(105 + 2·160) = 1969 bytes.
  std::string b = Block(grr::kSize, "INUM");
  PutU8(b, grr::kTrials, static_cast<std::uint8_t>(trials));
  PutU8(b, grr::kParts, static_cast<std::uint8_t>(parts));
  PutU8(b, grr::kOperators, static_cast<std::uint8_t>(ops));
  PutU8(b, grr::kPersons, data.operatorsArePersons ? 1 : 0);
  PutMethods(b, grr::kMethods, data.methods);
  // Writes the selected method as a byte, passing the byte the study was read with alongside the
  // method.
  PutU8(b, grr::kSelected, GrrMethodByte(data.method, data.methodByte.byte));
  PutF64(b, grr::kTolerance, data.tolerance);
  out += b;
  for (std::size_t i = 0; i < parts; ++i) {
    const GrrPart& p = data.partList[i];
    std::string r(grr::kPartSize, '\0');
    PutU8(r, grr::kPartActive, p.active ? 1 : 0);
    PutF64(r, grr::kPartRef, p.reference);
    PutShortText(r, grr::kPartName, p.name, 40);
    PutU8(r, grr::kPartHasRef, p.hasReference ? 1 : 0);
    out += r;
  }
  for (std::size_t k = 0; k < ops; ++k) {
    const GrrOperator& o = data.operators[k];
    std::string r = Block(grr::kOpSize, "APPR");
    PutU8(r, 4, o.active ? 1 : 0);
    PutU32(r, 5, static_cast<std::uint32_t>(o.person.id));
    PutU32(r, 9, static_cast<std::uint32_t>(o.person.pos));
    PutShortText(r, 13, o.factorName, 40);
    PutShortText(r, 54, o.note, 40);
    out += r;
    for (std::size_t t = 0; t < trials; ++t) {
      // One trial row holds 16 bytes per part: the value double and then the spare double of that
      // cell.
      std::string row(parts * grr::kCellSize, '\0');
      for (std::size_t p = 0; p < parts; ++p) {
        PutF64(row, p * grr::kCellSize, o.values[t][p]);
        PutF64(row, p * grr::kCellSize + 8, o.spare[t][p]);
      }
      out += row;
    }
  }
}

bool TMSAInspection_GRR::DecodeKindData(KindReader& r, int formatVersion, int studyNo) {
  // Versions 1 to 3 use the v3 offsets; only version 4 uses the wider layout.
  const bool v3 = formatVersion <= 3;
  const std::size_t at = r.pos();
  std::string_view b;
  const std::string label = "Insp.# " + Num(studyNo) + (v3 ? " GRR part (v3)" : " GRR part");
  if (!r.Take(v3 ? grr::kSizeV3 : grr::kSize, b, label)) return false;
  const char* bad = v3 ? "Неизвестный формат заголовка (v3)" : "Неизвестный формат заголовка";
  if (!HasMagic(b, "INUM")) return r.Damage(at, " - GRR", bad);
  const std::uint8_t trials = GetU8(b, grr::kTrials);
  const std::uint8_t parts = GetU8(b, grr::kParts);
  const std::uint8_t ops = GetU8(b, grr::kOperators);
  // Trials above 5 or parts above 20 count as a header in an unknown format. Too many operators
  // get their own message naming operator 21 instead.
  if (trials > TOperators::kMaxTrials || parts > TOperators::kMaxParts) return r.Damage(at, " - GRR", bad);
  if (ops > TOperators::kMaxOperators) return r.Damage(at, " - GRR", "Add appraiser #" + Num(TOperators::kMaxOperators + 1));
  // The counts are stored only after every check has passed. DecodeParts and DecodeOperators read
  // data.parts and data.trials, so these assignments must come before those calls.
  data.trials = trials;
  data.parts = parts;
  data.operatorsArePersons = GetU8(b, grr::kPersons) != 0;
  GetMethods(b, v3 ? grr::kMethodsV3 : grr::kMethods, data.methods);
  data.methodByte.byte = GetU8(b, v3 ? grr::kSelectedV3 : grr::kSelected);
  data.method = GrrMethodOfByte(data.methodByte.byte);
  data.tolerance = GetF64(b, v3 ? grr::kToleranceV3 : grr::kTolerance);
  // Taken from the study's edition, so msaEdition must already hold the value from the shared
  // header when the kind data are decoded.
  data.sigmaConvention = Edition();
  return DecodeParts(r, studyNo) && DecodeOperators(r, formatVersion, studyNo, ops);
}

// There is no GRR header here, so the caller must set data.trials and data.parts before calling.
// The operators are read in the v3 layout, since version 2 is at most 3.
bool TMSAInspection_GRR::DecodeOldKindData(KindReader& r, int studyNo, std::uint8_t ops) {
  data.sigmaConvention = Edition();
  return DecodeParts(r, studyNo) && DecodeOperators(r, 2, studyNo, ops);
}

bool TMSAInspection_GRR::DecodeParts(KindReader& r, int) {
  std::string_view b;
  // All part records are taken in one read. partList entries at or beyond data.parts keep whatever
  // they held before.
  if (!r.Take(grr::kPartSize * data.parts, b, "Parts")) return false;
  for (std::size_t i = 0; i < data.parts; ++i) {
    const std::string_view p = b.substr(i * grr::kPartSize, grr::kPartSize);
    GrrPart& part = data.partList[i];
    part.active = GetU8(p, grr::kPartActive) != 0;
    part.reference = GetF64(p, grr::kPartRef);
    part.name = GetShortText(p, grr::kPartName, 40);
    part.hasReference = GetU8(p, grr::kPartHasRef) != 0;
  }
  return true;
}

bool TMSAInspection_GRR::DecodeOperators(KindReader& r, int formatVersion, int, std::uint8_t count) {
  const bool v3 = formatVersion <= 3;
  // The operators are rebuilt from scratch. A short read partway leaves only the operators decoded
  // so far.
  data.operators.clear();
  data.operators.reserve(count);
  for (int k = 1; k <= count; ++k) {
    const std::size_t at = r.pos();
    std::string_view b;
    if (!r.Take(v3 ? grr::kOpSizeV3 : grr::kOpSize, b, "Appraiser #" + Num(k) + (v3 ? " (v3)" : ""))) return false;
    if (!HasMagic(b, "APPR")) {
      return r.Damage(at, ", контролер " + Num(k), "Неизвестный формат (контролер " + Num(k) + ")");
    }
    GrrOperator& o = data.operators.emplace_back();
    if (v3) {
      // Layout of the 104-byte v3 record: person id and position at 4 and 8, the two texts at 12
      // and 53, and the active byte last at 94. In v4 the active byte moves to 4 and the other
      // fields shift up by one.
      o.person = {GetI32(b, 4), GetI32(b, 8)};
      o.factorName = GetShortText(b, 12, 40);
      o.note = GetShortText(b, 53, 40);
      o.active = GetU8(b, 94) != 0;
    } else {
      o.active = GetU8(b, 4) != 0;
      o.person = {GetI32(b, 5), GetI32(b, 9)};
      o.factorName = GetShortText(b, 13, 40);
      o.note = GetShortText(b, 54, 40);
    }
    for (int t = 1; t <= data.trials; ++t) {
      std::string_view row;
      // Each trial row is its own read, so a short file is reported with the operator and the
      // trial where it ended.
      if (!r.Take(grr::kCellSize * data.parts, row, "Appraiser #" + Num(k) + " data, trial #" + Num(t))) return false;
      for (std::size_t p = 0; p < data.parts; ++p) {
        o.values[static_cast<std::size_t>(t - 1)][p] = GetF64(row, p * grr::kCellSize);
        o.spare[static_cast<std::size_t>(t - 1)][p] = GetF64(row, p * grr::kCellSize + 8);
      }
    }
  }
  return true;
}

// --- bias ---

std::string TMSAInspection_Bias::DataSummary(bool longForm) const {
  const auto n = static_cast<std::int64_t>(part.values.size());
  return longForm ? PluralRu(n, " измерени", "е", "я", "й") : std::to_string(n) + " изм.";
}

std::string TMSAInspection_Bias::DescribeSizes() const { return ", msr=" + Num(static_cast<int>(part.values.size())); }

void TMSAInspection_Bias::SaveToBlob(std::string& out) const {
  std::string b = Block(lbp::kBiasSize, "IBIA");
  // The two bytes sit at 4 and 5 in both the 26-byte v4 block and the 15-byte v3 block, so the
  // decoder reads them at the same offsets for either version.
  PutU8(b, 4, decimals);
  PutU8(b, 5, code);
  out += b;
  PutLbPart(out, part);
}

bool TMSAInspection_Bias::DecodeKindData(KindReader& r, int formatVersion, int studyNo) {
  const bool v3 = formatVersion <= 3;
  const std::size_t at = r.pos();
  std::string_view b;
  if (!r.Take(v3 ? lbp::kBiasSizeV3 : lbp::kBiasSize, b,
              "Insp.# " + Num(studyNo) + (v3 ? " bias part (v3)" : " bias part"))) {
    return false;
  }
  const std::string place = v3 ? " - данные смещения (v3)" : " - данные смещения";
  if (!HasMagic(b, "IBIA")) {
    return r.Damage(at, place, v3 ? "Неизвестный формат заголовка (v3)" : "Неизвестный формат заголовка");
  }
  decimals = GetU8(b, 4);
  code = GetU8(b, 5);
  return GetLbPart(r, part, place);
}

// --- linearity ---

std::string TMSAInspection_Linearity::DataSummary(bool) const {
  return std::to_string(parts.size()) + " обр.";
}

std::string TMSAInspection_Linearity::DescribeSizes() const { return ", part=" + Num(static_cast<int>(parts.size())); }

void TMSAInspection_Linearity::SaveToBlob(std::string& out) const {
  const std::size_t n = std::min<std::size_t>(parts.size(), kMaxParts);
  std::string b = Block(lbp::kLineSize, "ILNR");
  PutU8(b, 4, decimals);
  PutU16(b, 5, options);
  PutU8(b, 7, code);
  PutU8(b, 8, static_cast<std::uint8_t>(n));
  out += b;
  for (std::size_t i = 0; i < n; ++i) PutLbPart(out, parts[i]);
}

bool TMSAInspection_Linearity::DecodeKindData(KindReader& r, int formatVersion, int studyNo) {
  const bool v3 = formatVersion <= 3;
  const std::size_t at = r.pos();
  std::string_view b;
  if (!r.Take(v3 ? lbp::kLineSizeV3 : lbp::kLineSize, b,
              "Insp.# " + Num(studyNo) + (v3 ? " line part (v3)" : " line part"))) {
    return false;
  }
  const std::string place = v3 ? " - данные линейности (v3)" : " - данные линейности";
  const char* bad = v3 ? "Неизвестный формат заголовка (v3)" : "Неизвестный формат заголовка";
  if (!HasMagic(b, "ILNR")) return r.Damage(at, place, bad);
  std::uint8_t n = 0;
  // The v3 header puts the part count at 5, ahead of the options and the code. In v4 the count is
  // last, at 8.
  if (v3) {
    decimals = GetU8(b, 4);
    n = GetU8(b, 5);
    options = GetU16(b, 6);
    code = GetU8(b, 8);
  } else {
    decimals = GetU8(b, 4);
    options = GetU16(b, 5);
    code = GetU8(b, 7);
    n = GetU8(b, 8);
  }
  // More than 10 parts is reported as damage before any part is read. parts is then sized to n, so
  // a short read later leaves the remaining parts default.
  if (n > kMaxParts) return r.Damage(at, place, bad);
  parts.assign(n, MsaPart{});
  for (auto& p : parts) {
    if (!GetLbPart(r, p, place)) return false;
  }
  return true;
}

// --- calibre ---

TMSAInspection_Calibr::TMSAInspection_Calibr() : TMSAInspection(MsaKind::Calibre) {
  // A new calibre starts with the lower-limit side active and the upper-limit side off.
  sides[0].active = true;
  sides[0].side = 1;
  sides[1].active = false;
  sides[1].side = 2;
}

std::uint8_t TMSAInspection_Calibr::ResultCode() const {
  // A calibre with no active side reads as code 1. Under GOST the code comes from firstSide;
  // outside 1..2 it is also 1.
  if (!sides[0].active && !sides[1].active) return 1;
  if (standard != MsaStandard::Gost) return code;
  if (firstSide < 1 || firstSide > 2) return 1;
  return sides[static_cast<std::size_t>(firstSide - 1)].code;
}

void TMSAInspection_Calibr::AfterLoad() {
  // Picks the first active side, or 0 when neither side is active.
  firstSide = sides[0].active ? 1 : sides[1].active ? 2 : 0;
}

std::string TMSAInspection_Calibr::DataSummary(bool) const {
  std::string s;
  if (sides[0].active) s = sides[0].side == 2 ? "USL" : "LSL";
  // A side value of 2 reads as USL and anything else as LSL for the first side, and vice versa for
  // the second. Two active sides holding 1 and 2 give "LSL, USL".
  if (sides[1].active) s += std::string(s.empty() ? "" : ", ") + (sides[1].side == 1 ? "LSL" : "USL");
  return s;
}

void TMSAInspection_Calibr::SaveToBlob(std::string& out) const {
  std::string b = Block(clb::kSize, "ICLB");
  PutU8(b, clb::kDecimals, decimals);
  for (std::size_t i = 0; i < 2; ++i) {
    const CalibreSide& s = sides[i];
    const std::size_t o = i == 0 ? clb::kSide1 : clb::kSide2;
    PutU8(b, o, s.active ? 1 : 0);
    PutU8(b, o + 1, s.side);
    PutF64(b, o + 2, s.limit);
    // An inactive side announces 0 parts, matching the loop below, which writes parts only for
    // active sides, each capped at 20.
    PutU8(b, o + 10, static_cast<std::uint8_t>(s.active ? std::min<std::size_t>(s.parts.size(), CalibreSide::kMaxParts) : 0));
    PutU8(b, o + 12, s.code);
  }
  PutU8(b, clb::kBoth, bothLimits);
  PutU8(b, clb::kCode, code);
  out += b;
  for (const CalibreSide& s : sides) {
    if (!s.active) continue;
    const std::size_t n = std::min<std::size_t>(s.parts.size(), CalibreSide::kMaxParts);
    for (std::size_t k = 0; k < n; ++k) {
      std::string p(clb::kPartSize, '\0');
      PutF64(p, 0, s.parts[k].reference);
      PutF64(p, 8, s.parts[k].probability);
      PutU8(p, 16, s.parts[k].trials);
      PutU8(p, 17, s.parts[k].accepts);
      out += p;
    }
  }
}

bool TMSAInspection_Calibr::DecodeKindData(KindReader& r, int formatVersion, int studyNo) {
  const bool v3 = formatVersion <= 3;
  const std::size_t at = r.pos();
  std::string_view b;
  if (!r.Take(v3 ? clb::kSizeV3 : clb::kSize, b,
              "Insp.# " + Num(studyNo) + (v3 ? " calibr part (v3)" : " calibr part"))) {
    return false;
  }
  const char* bad = v3 ? "Неизвестный формат заголовка (v3)" : "Неизвестный формат заголовка";
  if (!HasMagic(b, "ICLB")) return r.Damage(at, " - данные калибра", bad);
  decimals = GetU8(b, clb::kDecimals);
  std::array<std::uint8_t, 2> counts{};
  for (std::size_t i = 0; i < 2; ++i) {
    CalibreSide& s = sides[i];
    const std::size_t o = v3 ? (i == 0 ? clb::kSide1V3 : clb::kSide2V3) : (i == 0 ? clb::kSide1 : clb::kSide2);
    s.active = GetU8(b, o) != 0;
    s.side = GetU8(b, o + 1);
    s.limit = GetF64(b, o + 2);
    counts[i] = GetU8(b, o + 10);
    // The code byte follows the count directly in v3 (+11) but leaves a gap at +11 in v4 (+12).
    s.code = GetU8(b, v3 ? o + 11 : o + 12);
    // A count above 20 is damage even for an inactive side. Only after that check does an inactive
    // side's count become 0, since its parts are never written.
    if (counts[i] > CalibreSide::kMaxParts) return r.Damage(at, " - данные калибра", bad);
    if (!s.active) counts[i] = 0;
  }
  bothLimits = GetU8(b, v3 ? clb::kBothV3 : clb::kBoth);
  code = GetU8(b, v3 ? clb::kCodeV3 : clb::kCode);
  // Parts are read after both side headers, all of side 1's before side 2's, in the same order
  // SaveToBlob writes them.
  for (std::size_t i = 0; i < 2; ++i) {
    sides[i].parts.clear();
    if (counts[i] == 0) continue;
    std::string_view p;
    if (!r.Take(clb::kPartSize * counts[i], p, "Inspection # " + Num(studyNo) + " calibr measures")) return false;
    sides[i].parts.resize(counts[i]);
    for (std::size_t k = 0; k < counts[i]; ++k) {
      const std::string_view q = p.substr(k * clb::kPartSize, clb::kPartSize);
      sides[i].parts[k] = {GetF64(q, 0), GetF64(q, 8), GetU8(q, 16), GetU8(q, 17)};
    }
  }
  return true;
}

// --- ranking ---

std::string TMSAInspection_Range::DataSummary(bool longForm) const {
  const int parts_ = static_cast<int>(parts.size());
  if (!longForm) return Num(operatorCount) + "к / " + Num(parts_) + "о / " + Num(trials) + "п";
  return PluralRu(operatorCount, " контролер", "", "а", "ов") + " / " + PluralRu(parts_, " образ", "ец", "ца", "цов") +
         " / " + PluralRu(trials, " попыт", "ка", "ки", "ок");
}

std::string TMSAInspection_Range::DescribeSizes() const {
  return ", oper=" + Num(operatorCount) + ", part=" + Num(static_cast<int>(parts.size())) + ", tr=" + Num(trials);
}

void TMSAInspection_Range::UpdateAgreement() {
  // The mask keeps one bit per trial. For example, 3 trials give 0b111 = 7, and 8 or more trials
  // give all eight bits.
  const unsigned trialMask = trials >= 8 ? 0xFFu : (1u << trials) - 1u;
  for (RangePart& p : parts) {
    bool anyAccept = false, anyReject = false;
    for (int k = 0; k < operatorCount && k < kMaxOperators; ++k) {
      // For each part, any set bit across the counted operators means some accept, and any mask
      // short of full means some reject. Masks 7 and 5 with 3 trials give 2 (mixed). With 0 trials
      // both flags stay false, so the result is 0.
      const unsigned m = p.masks[static_cast<std::size_t>(k)] & trialMask;
      anyAccept = anyAccept || m != 0;
      anyReject = anyReject || m != trialMask;
    }
    p.agreement = anyAccept && anyReject ? 2 : anyAccept ? 1 : 0;
  }
}

void TMSAInspection_Range::SaveToBlob(std::string& out) const {
  const std::size_t n = std::min<std::size_t>(parts.size(), kMaxParts);
  std::string b = Block(rng::kSize, "IATR");
  PutU8(b, rng::kOperators, std::min<std::uint8_t>(operatorCount, kMaxOperators));
  PutU8(b, rng::kTrials, std::min<std::uint8_t>(trials, kMaxTrials));
  PutU8(b, rng::kParts, static_cast<std::uint8_t>(n));
  // All eight operator entries are written whatever operatorCount is, so entries beyond the count
  // survive a save and a reload.
  for (std::size_t k = 0; k < 8; ++k) {
    const std::size_t o = rng::kEntries + k * rng::kEntrySize;
    PutU8(b, o, operators[k].present);
    PutU8(b, o + 1, static_cast<std::uint8_t>(operators[k].letter));
    PutU32(b, o + 2, operators[k].personId);
  }
  PutU8(b, rng::kCode, code);
  PutU8(b, rng::kKeptA, keptA);
  PutU8(b, rng::kKeptB, keptB);
  PutU8(b, rng::kRefMethod, refMethod);
  out += b;
  // Each part is a 27-byte record: reserved, reference double at 1..8, reference decision,
  // agreement, and eight mask bytes at 11..18. Bytes 19..26 stay zero.
  std::string all(n * rng::kPartSize, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t o = i * rng::kPartSize;
    const RangePart& p = parts[i];
    PutU8(all, o, p.reserved);
    PutF64(all, o + 1, p.reference);
    PutU8(all, o + 9, p.refDecision);
    PutU8(all, o + 10, p.agreement);
    for (std::size_t k = 0; k < 8; ++k) PutU8(all, o + 11 + k, p.masks[k]);
  }
  out += all;
}

// The range block has one layout for every version, so the format version is ignored.
bool TMSAInspection_Range::DecodeKindData(KindReader& r, int, int studyNo) {
  const std::size_t at = r.pos();
  std::string_view b;
  if (!r.Take(rng::kSize, b, "Insp.# " + Num(studyNo) + " range part")) return false;
  const char* place = " - данные ранжирующей системы";
  if (!HasMagic(b, "IATR")) return r.Damage(at, place, "Неизвестный формат заголовка");
  operatorCount = GetU8(b, rng::kOperators);
  trials = GetU8(b, rng::kTrials);
  const std::uint8_t n = GetU8(b, rng::kParts);
  // All three counts are checked before the parts are read. The operator entries and trailing
  // bytes are read only after that check.
  if (operatorCount > kMaxOperators || trials > kMaxTrials || n > kMaxParts) {
    return r.Damage(at, place, "Неизвестный формат заголовка");
  }
  for (std::size_t k = 0; k < 8; ++k) {
    const std::size_t o = rng::kEntries + k * rng::kEntrySize;
    operators[k] = {GetU8(b, o), static_cast<char>(GetU8(b, o + 1)), GetU32(b, o + 2)};
  }
  code = GetU8(b, rng::kCode);
  keptA = GetU8(b, rng::kKeptA);
  keptB = GetU8(b, rng::kKeptB);
  refMethod = GetU8(b, rng::kRefMethod);
  std::string_view all;
  if (!r.Take(rng::kPartSize * n, all, "Insp.# " + Num(studyNo) + " range part - parts")) return false;
  parts.assign(n, RangePart{});
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t o = i * rng::kPartSize;
    RangePart& p = parts[i];
    p.reserved = GetU8(all, o);
    p.reference = GetF64(all, o + 1);
    p.refDecision = GetU8(all, o + 9);
    // The agreement is taken as stored. AfterLoad recomputes it from the masks through
    // UpdateAgreement.
    p.agreement = GetU8(all, o + 10);
    for (std::size_t k = 0; k < 8; ++k) p.masks[k] = GetU8(all, o + 11 + k);
  }
  return true;
}

}  // namespace mv
