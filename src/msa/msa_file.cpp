// Encoding and decoding of the MSA data file, and the flows that open and save it.

#include "msa/msa_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/byte_order.h"
#include "core/cp1251.h"
#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_facts.h"
#include "core/file_routines.h"
#include "core/file_update_lock.h"
#include "core/unique_fd.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/short_text.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "spc/spc_file.h"
#include "spc/spc_file_internal.h"
#include "spc/writer_stamp.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// File header (1958 bytes).
namespace hdr {
// Byte offsets of the header fields, counted from the start of the file. The static_asserts below
// tie each field's end to the next field's start, so a size change that breaks the layout fails at
// compile time. Example: kColumnWidths 176 plus 150 two-byte entries gives 476, which is kReport.
inline constexpr std::size_t kVersion = 4, kStamp = 6, kSaveCounter = 169, kBooks = 173, kStudies = 174;
inline constexpr std::size_t kColumnWidths = 176, kColumnCount = 150, kReport = 476, kReserved = 934;
inline constexpr std::size_t kPurpose = 938, kSort = 1019, kReservedByte = 1044, kCreation = 1045, kId = 1106;
inline constexpr std::size_t kHasFilter = 1110, kFilter = 1111, kOptions = 1788, kFlags = 1888, kTail = 1892;
// Each assert checks that one field ends where the next begins. The last one makes the 66-byte
// tail end exactly at kMsaHeaderSize.
static_assert(kStamp + stamp::kSize == kSaveCounter && kColumnWidths + 2 * kColumnCount == kReport);
static_assert(kReport + TDatasetMSA::kReportSettingsSize == kReserved && kPurpose + 81 == kSort);
static_assert(kSort + StudySort::kSize == kReservedByte && kCreation + 61 == kId);
static_assert(kFilter + StudyFilter::kSize == kOptions && kOptions + TDatasetMSA::kOptionsSize == kFlags);
static_assert(kTail + 66 == kMsaHeaderSize);
}  // namespace hdr

// Reference-book list header (34) and item header (31).
namespace lst {
// Offsets within the 34-byte ULST list header and the 31-byte <EL> item header. Each item header
// is followed directly by its text, whose byte count is in the 16-bit field at kItemTextLength.
inline constexpr std::size_t kSize = 34, kReserved = 4, kCount = 6, kKind = 10;
inline constexpr std::size_t kItemSize = 31, kItemKind = 4, kItemFlags = 6, kItemIsGroup = 8, kItemId = 9;
inline constexpr std::size_t kItemParId = 13, kItemParentPos = 17, kItemTextLength = 21;
}  // namespace lst

// Study header (409), and the old one of versions 1 and 2 (546).
namespace insp {
// Offsets within the study header of versions 3 and 4. After it come the optional approach block,
// the comment, the two condition texts and the kind data, in that order.
inline constexpr std::size_t kSize = 409, kKind = 4, kId = 5, kFlags = 9, kName = 11, kNote = 92, kDate = 343;
inline constexpr std::size_t kResponsible = 351, kGauge = 359, kDetail = 367, kParameter = 375;
inline constexpr std::size_t kCommentLength = 379, kSamplingLength = 381, kReferenceLength = 382;
inline constexpr std::size_t kStandard = 383, kEdition = 384, kTvSize = 385, kCreated = 386, kChanged = 394;
inline constexpr std::size_t kDataLength = 402, kReserved = 404, kReservedByte = 408;
static_assert(kName + 81 == kNote && kNote + 251 == kDate && kReservedByte + 1 == kSize);
// Offsets of the old header. kOldMethods starts three 19-byte method blocks (389..445), so the id
// follows at 446.
inline constexpr std::size_t kOldSize = 546, kOldFlags = 4, kOldName = 6, kOldNote = 87, kOldDate = 338;
inline constexpr std::size_t kOldPerson = 346, kOldDetail = 354, kOldGauge = 362, kOldParameter = 370;
inline constexpr std::size_t kOldTrials = 374, kOldParts = 375, kOldOperators = 376, kOldPersons = 377;
inline constexpr std::size_t kOldEdition = 378, kOldMethods = 389, kOldId = 446;
}  // namespace insp

// Length of the approach block. It is also the only nonzero value DecodeStudy accepts in a study
// header's kTvSize byte.
inline constexpr std::size_t kTvSize = TVAppr::kSize;
inline constexpr const char* kPlace = "MSA file";

// A reference takes 8 bytes: the signed 32-bit id at off and pos at off + 4. GetRef and PutRef use
// the same order.
UniRef GetRef(std::string_view b, std::size_t off) { return {GetI32(b, off), GetI32(b, off + 4)}; }
void PutRef(std::string& b, std::size_t off, const UniRef& r) {
  PutI32(b, off, r.id);
  PutI32(b, off + 4, r.pos);
}

// Lays out the approach as a mode byte, six doubles at 1, 9, 17, 25, 33 and 41, and a 32-bit word
// at 49. DecodeTv reads the same offsets, so the two must change together.
std::string EncodeTv(const TVAppr& a) {
  std::string b(kTvSize, '\0');
  PutU8(b, 0, a.mode);
  PutF64(b, 1, a.surrogateSigma);
  PutF64(b, 9, a.targetIndex);
  PutF64(b, 17, a.tolerance);
  PutF64(b, 25, a.reserved);
  PutF64(b, 33, a.computedTV);
  PutF64(b, 41, a.usedTV);
  PutU32(b, 49, a.reservedTail);
  return b;
}

// Inverse of EncodeTv. b must hold at least kTvSize bytes, which DecodeStudy ensures by taking
// exactly that many.
TVAppr DecodeTv(std::string_view b) {
  TVAppr a;
  a.mode = GetU8(b, 0);
  a.surrogateSigma = GetF64(b, 1);
  a.targetIndex = GetF64(b, 9);
  a.tolerance = GetF64(b, 17);
  a.reserved = GetF64(b, 25);
  a.computedTV = GetF64(b, 33);
  a.usedTV = GetF64(b, 41);
  a.reservedTail = GetU32(b, 49);
  return a;
}

// Converts UTF-8 to the code page 1251 bytes stored in the file and cuts the result to max bytes,
// so a length field of matching width can hold it. Cutting bytes cuts whole characters, because
// cp1251 uses one byte per character.
std::string RawBytes(std::string_view utf8, std::size_t max) {
  std::string bytes = Utf8ToCp1251(utf8);
  if (bytes.size() > max) bytes.resize(max);
  return bytes;
}

// Writes one reference book as a ULST header, then an <EL> header plus text for each live item.
// Items are gathered in a separate string first, because the header's count covers only items not
// deleted and is known only after the loop. List positions run from 1 to Count().
void EncodeBook(std::string& out, const msa::TUniList& list) {
  std::string items;
  std::uint32_t count = 0;
  for (int pos = 1; pos <= list.Count(); ++pos) {
    const msa::TUniListElement& e = *list.At(pos);
    if (e.Deleted()) continue;  // deleted items wait for the purge and never reach the file
    // The 0xFFFF limit keeps the text within the item's 16-bit length field.
    const std::string text = RawBytes(e.ToText(), 0xFFFF);
    std::string h(lst::kItemSize, '\0');
    std::memcpy(h.data(), "<EL>", 4);
    PutI16(h, lst::kItemKind, e.kind);
    PutU16(h, lst::kItemFlags, e.flags);
    PutU8(h, lst::kItemIsGroup, e.isGroup);
    PutI32(h, lst::kItemId, e.id);
    PutI32(h, lst::kItemParId, e.parId);
    PutI32(h, lst::kItemParentPos, e.parentPos);
    PutU16(h, lst::kItemTextLength, static_cast<std::uint16_t>(text.size()));
    items += h;
    items += text;
    ++count;
  }
  std::string h(lst::kSize, '\0');
  std::memcpy(h.data(), "ULST", 4);
  PutU16(h, lst::kReserved, list.reserved);
  PutU32(h, lst::kCount, count);
  // A list without a class is written with kind 0.
  PutU32(h, lst::kKind, list.cls ? static_cast<std::uint32_t>(list.cls->kindId) : 0);
  out += h;
  out += items;
}

// Writes one study: the INSP header, the approach block only when the study uses it, then the
// comment, the sampling and reference conditions, and the kind data from SaveToBlob. Each length
// field is filled from the very string appended after the header, so the reader can take every
// part by its length.
void EncodeStudy(std::string& out, const TMSAInspection& s) {
  std::string data;
  s.SaveToBlob(data);
  // Texts longer than their length fields are cut: the comment to 65535 bytes, the two
  // conditions to 255.
  const std::string comment = RawBytes(s.comment, TMSAInspection::kCommentMax);
  const std::string sampling = RawBytes(s.samplingConditions, TMSAInspection::kConditionsMax);
  const std::string reference = RawBytes(s.referenceConditions, TMSAInspection::kConditionsMax);
  // The header's kTvSize byte is the only mark of the approach block. It is 0 or kTvSize, the two
  // values DecodeStudy accepts.
  const bool tv = s.UsesTvApproach();
  std::string h(insp::kSize, '\0');
  std::memcpy(h.data(), "INSP", 4);
  PutU8(h, insp::kKind, static_cast<std::uint8_t>(s.kind));
  PutU32(h, insp::kId, s.id);
  PutU16(h, insp::kFlags, s.flags);
  PutShortText(h, insp::kName, s.name, TMSAInspection::kNameMax);
  PutShortText(h, insp::kNote, s.note, TMSAInspection::kNoteMax);
  PutF64(h, insp::kDate, s.date);
  PutRef(h, insp::kResponsible, s.responsible);
  PutRef(h, insp::kGauge, s.gauge);
  PutRef(h, insp::kDetail, s.detail);
  PutU32(h, insp::kParameter, s.parameterId);
  PutU16(h, insp::kCommentLength, static_cast<std::uint16_t>(comment.size()));
  PutU8(h, insp::kSamplingLength, static_cast<std::uint8_t>(sampling.size()));
  PutU8(h, insp::kReferenceLength, static_cast<std::uint8_t>(reference.size()));
  PutU8(h, insp::kStandard, MsaStandardByte(s.standard, s.standardByte.byte));
  PutU8(h, insp::kEdition, s.msaEdition);
  PutU8(h, insp::kTvSize, tv ? static_cast<std::uint8_t>(kTvSize) : 0);
  PutF64(h, insp::kCreated, s.createdAt);
  PutF64(h, insp::kChanged, s.changedAt);
  // DecodeStudy takes exactly this many bytes as the kind data and hands only those to the kind
  // decoder.
  PutU16(h, insp::kDataLength, static_cast<std::uint16_t>(data.size()));
  PutU32(h, insp::kReserved, s.reserved);
  PutU8(h, insp::kReservedByte, s.reservedByte);
  out += h;
  if (tv) out += EncodeTv(s.tvApproach);
  out += comment;
  out += sampling;
  out += reference;
  out += data;
}

// Turns MSA bytes into a TDatasetMSA, either from a buffer in memory or from an open descriptor
// read window by window. Take hands out views of the next bytes and advances m_pos, and Need
// refills the window in descriptor mode. Each failing step fills m_result's message and place and
// returns false. Run moves the dataset into the result only when every step succeeded.
class MsaDecoder {
 public:
  // In memory, m_fd stays -1, so Need never reads and m_base stays 0.
  MsaDecoder(std::string_view bytes, const std::string& name) : m_bytes(bytes), m_name(name) {}
  // Reads an open file through a window of about kChunk bytes, so that loading never holds the
  // whole file beside the model it builds.
  MsaDecoder(int fd, std::uint64_t fileSize, const std::string& name) : m_name(name), m_fd(fd), m_fileSize(fileSize) {}

  // An allocation failure anywhere in the decode becomes a read failure at the current offset.
  // Progress is ended on every path. On failure the partly built dataset stays in the decoder and
  // is dropped with it.
  MsaReadResult Run() {
    auto& progress = platform::Current<platform::IProgress>();
    bool ok = false;
    try {
      ok = Decode(progress);
    } catch (const std::bad_alloc&) {
      ok = Failure("File Hdr", m_pos, FileErrorText(kOutOfMemoryCode));
    }
    progress.End();
    if (ok) m_result.dataset = std::move(m_ds);
    return std::move(m_result);
  }

 private:
  // Failure names the part being read and the offset. Its default cause says the file ends early.
  bool Failure(const std::string& label, std::size_t offset, const std::string& cause = kFileEndsEarlyText) {
    m_result.message = "Сбой при чтении файла (" + label + ", смещение " + OffsetText(offset) + ")\r\n" + m_name +
                       "\r\n\r\n" + cause;
    m_result.place = kPlace;
    return false;
  }
  // Damage is for bytes that are present but wrong. It names the record and the offset.
  bool Damage(const std::string& what, std::size_t offset) {
    m_result.message = "Файл " + m_name + " поврежден - " + what + "  (смещение " + OffsetText(offset) + ")";
    m_result.place = kPlace;
    return false;
  }
  // The window covers absolute offsets m_base to m_base + m_bytes.size(). If fewer than n bytes of
  // it remain after m_pos, Take fails, naming the last read error if there was one. Example: with
  // m_base 0, a 1958-byte window and m_pos 1958, asking for 34 bytes without a refill gives "file
  // ends early".
  bool Take(std::size_t n, std::string_view& out, const std::string& label) {
    if (m_base + m_bytes.size() - m_pos < n) {
      return m_readError != 0 ? Failure(label, m_pos, FileErrorText(m_readError)) : Failure(label, m_pos);
    }
    out = m_bytes.substr(m_pos - m_base, n);
    m_pos += n;
    return true;
  }
  // Makes the next n bytes (or what the file has of them) available to Take. Views taken before
  // a call may be gone after it, so it is called only where none is kept: before the header, a
  // book's header, a book item and a study.
  void Need(std::uint64_t n) {
    // Need returns at once in memory mode, after a read error, or when the window already covers n
    // bytes from m_pos.
    if (m_fd < 0 || m_readError != 0 || m_pos + n <= m_base + m_bytes.size()) return;
    static constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
    // Need reads at least kChunk (1 MiB), but never more than the file has after m_pos. Example:
    // with fileSize 5000, m_pos 1958 and n 34, want is min(1 MiB, 3042) = 3042.
    const std::uint64_t want = std::min(std::max(n, kChunk), m_fileSize - std::min(m_pos, m_fileSize));
    m_buffer.resize(static_cast<std::size_t>(want));
    std::size_t got = 0;
    // If the read fails, the window becomes empty, so the next Take reports m_readError's text.
    if (!ReadFileAt(m_fd, m_pos, m_buffer.data(), m_buffer.size(), got, m_readError, m_name)) got = 0;
    m_buffer.resize(got);  // a file that shrank meanwhile ends early
    // The window now starts at m_pos, and every earlier view into m_buffer is invalid.
    m_base = m_pos;
    m_bytes = m_buffer;
  }

  // Reads the header, then the books and studies it counts, then checks the tail. Only when all of
  // them succeed do the studies get AfterLoad and the dataset refresh its caches and raise its
  // book counters, in that order.
  bool Decode(platform::IProgress& progress) {
    m_ds = std::make_unique<TDatasetMSA>();
    std::string_view h;
    Need(kMsaHeaderSize);
    if (!Take(kMsaHeaderSize, h, "File Hdr")) {
      // Too short for a header: still tell an unknown format by its first bytes.
      if (m_bytes.size() >= 4 && m_bytes.substr(0, 4) != "MSA ") return BadMagic(m_bytes);
      return false;
    }
    if (h.substr(0, 4) != "MSA ") return BadMagic(h);
    const std::uint16_t version = GetU16(h, hdr::kVersion);
    // Versions 1 to kMsaFileVersion load. Version 0 and newer versions are refused, with both
    // numbers in the message.
    if (version < 1 || version > kMsaFileVersion) {
      m_result.message = "Незагружаемая версия формата файла " + m_name + " - " + std::to_string(version) + " вместо " +
                         std::to_string(kMsaFileVersion);
      m_result.place = kPlace;
      return false;
    }
    TDatasetMSA& ds = *m_ds;
    ds.formatVersion = static_cast<std::uint8_t>(version);
    ds.saveCounter = GetI32(h, hdr::kSaveCounter);
    // The writer stamp is kept byte for byte. Its release and build fields are also read to choose
    // the compatibility steps below.
    std::memcpy(ds.writerStamp.data(), h.data() + hdr::kStamp, stamp::kSize);
    const std::int16_t release = GetI16(h, hdr::kStamp + stamp::kRelease);
    const std::int16_t build = GetI16(h, hdr::kStamp + stamp::kBuild);
    ds.id = GetI32(h, hdr::kId);
    ds.accessFlags = GetU32(h, hdr::kFlags);
    ds.reservedWord = GetI32(h, hdr::kReserved);
    ds.purpose = GetShortText(h, hdr::kPurpose, TDatasetMSA::kPurposeMax);
    ds.sortSettings = DecodeStudySort(h.substr(hdr::kSort, StudySort::kSize));
    ds.reservedByte = GetU8(h, hdr::kReservedByte);
    ds.creationNote = GetShortText(h, hdr::kCreation, TDatasetBasic::kCreationNoteMax);
    // The options, report settings and header tail are copied as raw bytes, each at its own size.
    std::memcpy(ds.options.data(), h.data() + hdr::kOptions, ds.options.size());
    ds.hasFilterBlock = GetU8(h, hdr::kHasFilter) != 0;
    // The filter block is decoded only when its flag byte is nonzero. Otherwise filterSettings
    // keep the new dataset's values.
    if (ds.hasFilterBlock) ds.filterSettings = DecodeStudyFilter(h.substr(hdr::kFilter, StudyFilter::kSize));
    std::memcpy(ds.reportSettings.data(), h.data() + hdr::kReport, ds.reportSettings.size());
    std::memcpy(ds.headerTail.data(), h.data() + hdr::kTail, ds.headerTail.size());
    // Builds before 132 kept only bytes 160..297 of the table as they are now (entries 80..148).
    const std::size_t firstWidth = build >= 132 ? 0 : 80;
    // Example: for build 131, entries 80..148 are read from offsets 336..472. Entries 0..79 and
    // 149 keep the values the new dataset starts with.
    const std::size_t endWidth = build >= 132 ? hdr::kColumnCount : 149;
    for (std::size_t i = firstWidth; i < endWidth; ++i) ds.columnWidths[i] = GetI16(h, hdr::kColumnWidths + 2 * i);
    if (release < 114) {
      // Files of releases before 114 held other columns there (entries 89..94).
      for (std::size_t i = 88; i < 94; ++i) ds.columnWidths[i] = TDatasetBasic::kDefaultColumnWidth;
    }
    // At most three books are read, whatever the byte says. EncodeMsaFile always writes 3.
    const int books = std::min<int>(GetU8(h, hdr::kBooks), 3);
    const int studies = GetU16(h, hdr::kStudies);
    // The header, each book and each study count as one progress step each.
    progress.Begin("Загрузка файла", 1 + books + studies);
    progress.Step();
    // m_lastRecord names the last record read in full. CheckTail uses it in its damage message.
    m_lastRecord = "заголовок файла";
    for (int b = 1; b <= books; ++b) {
      if (!DecodeBook(b)) return false;
      m_lastRecord = "справочник " + std::to_string(b);
      progress.Step();
    }
    const std::string studyCount = "обследований " + std::to_string(studies);
    // The count is checked before any study is read or space is reserved.
    if (studies > TDatasetMSA::kMaxStudies) return Damage(studyCount, hdr::kStudies);
    m_ds->studies.reserve(static_cast<std::size_t>(studies));
    for (int n = 1; n <= studies; ++n) {
      // The abort request is checked before each study, not between books.
      if (progress.Aborted()) {
        m_result.message = "Загрузка файла прервана пользователем";
        m_result.aborted = true;
        return false;
      }
      // The file ends where a study should begin: the header counts studies it does not hold.
      if (m_pos == Total()) return Damage(studyCount, hdr::kStudies);
      // In versions 1 and 2 every study uses the old header layout.
      if (!(version <= 2 ? DecodeOldStudy(n, release) : DecodeStudy(n, version, release))) return false;
      m_lastRecord = "обследование " + std::to_string(n);
      progress.Step();
    }
    if (!CheckTail()) return false;
    for (auto& s : ds.studies) s->AfterLoad();
    ds.RefreshAllCaches();
    ds.RaiseBookCounters();
    return true;
  }

  // The size of the input.
  std::uint64_t Total() const { return m_fd >= 0 ? m_fileSize : m_bytes.size(); }

  // The bytes after the last record: none, or at most kMaxZeroTail zeros (a copy that padded
  // the file), which are let through with a line in the log. Anything else is damage, and a
  // longer tail is refused without reading it.
  bool CheckTail() {
    // dataEnd records where the last record ended, whether or not a tail follows.
    m_result.dataEnd = m_pos;
    if (m_pos >= Total()) return true;
    const std::uint64_t tail = Total() - m_pos;
    if (tail > kMaxZeroTail) return Damage(m_lastRecord, m_pos);
    const std::size_t at = m_pos;
    std::string_view rest;
    Need(tail);
    if (!Take(static_cast<std::size_t>(tail), rest, "File tail")) return false;
    // Any nonzero byte makes the tail damage, reported at the tail's start and named after the
    // last good record.
    if (rest.find_first_not_of('\0') != std::string_view::npos) return Damage(m_lastRecord, at);
    platform::Current<platform::ILog>().LogLine("Load " + m_name + ": " + std::to_string(tail) +
                                                " zero bytes after the last record ignored (offset " +
                                                OffsetText(at) + ")");
    return true;
  }

  // The first four bytes go to the log in hex. The user is told only that the format is unknown.
  bool BadMagic(std::string_view h) {
    m_result.logLine = "*Bad file format (" + HexUpper(GetU32(h, 0), 8) + "h) - " + m_name;
    m_result.message = "Неизвестный формат файла " + m_name;
    m_result.place = kPlace;
    return false;
  }

  // Reads book listNo, from 1 to 3, into the dataset's list, replacing its items. Each item is
  // made from its kind by CreateStoredItem with the list's class. It is filled from its text
  // first, and then the header fields are set on it.
  bool DecodeBook(int listNo) {
    const std::size_t at = m_pos;
    std::string_view h;
    Need(lst::kSize);
    if (!Take(lst::kSize, h, "UniList Hdr")) return false;
    const std::string where = "справочник " + std::to_string(listNo);
    if (h.substr(0, 4) != "ULST") return Damage(where, at);
    msa::TUniList& list = m_ds->List(listNo);
    list.reserved = GetU16(h, lst::kReserved);
    // reserved is read before Clear. Items are then appended in file order, so their list
    // positions follow the file.
    list.Clear();
    const std::uint32_t count = GetU32(h, lst::kCount);
    for (std::uint32_t k = 1; k <= count; ++k) {
      const std::size_t itemAt = m_pos;
      const std::string itemWhere = where + ", элемент " + std::to_string(k);
      std::string_view ih;
      // One Need covers the header and the longest possible text. The two Takes below therefore
      // never trigger a refill, and ih stays valid.
      Need(lst::kItemSize + 0xFFFF);  // the item's header and the longest text it can have
      if (!Take(lst::kItemSize, ih, "UniList Elem #" + std::to_string(k))) return false;
      if (ih.substr(0, 4) != "<EL>") return Damage(itemWhere, itemAt);
      // An unknown kind gives no item and counts as damage at the item's start.
      std::unique_ptr<msa::TUniListElement> item = msa::CreateStoredItem(GetI16(ih, lst::kItemKind), *list.cls);
      if (!item) return Damage(itemWhere, itemAt);
      std::string_view text;
      if (!Take(GetU16(ih, lst::kItemTextLength), text, "UniList Elem #" + std::to_string(k))) return false;
      // The text is converted from cp1251 to UTF-8 before the item parses it. A text the item
      // rejects is damage.
      if (!item->SetFromText(Cp1251ToUtf8(text))) return Damage(itemWhere, itemAt);
      item->flags = GetU16(ih, lst::kItemFlags);
      item->isGroup = GetU8(ih, lst::kItemIsGroup);
      item->id = GetI32(ih, lst::kItemId);
      item->parId = GetI32(ih, lst::kItemParId);
      // A failed Add is reported as out of memory at the item's offset.
      if (!list.Add(std::move(item))) return Failure("UniList Elem #" + std::to_string(k), itemAt, FileErrorText(kOutOfMemoryCode));
    }
    // Recount runs once, after all items are in.
    list.Recount();
    return true;
  }

  // Texts, then the kind data of `length` bytes (versions 3 and 4).
  bool DecodeStudy(int n, int version, std::int16_t release) {
    const std::size_t at = m_pos;
    const std::string where = "обследование " + std::to_string(n);
    std::string_view h;
    // The header, the approach, the three texts and the kind data at their longest.
    Need(insp::kSize + kTvSize + 0xFFFF + 0xFF + 0xFF + 0xFFFF);
    // This Take and every later one in the study rely on the single Need above, so h, tv and the
    // texts stay valid until the study is kept.
    if (!Take(insp::kSize, h, "Inspection # " + std::to_string(n) + " hdr")) return false;
    if (h.substr(0, 4) != "INSP") return Damage(where, at);
    // NewStudy chooses the study class from the kind byte. An unknown kind is damage.
    std::unique_ptr<TMSAInspection> s = NewStudy(GetU8(h, insp::kKind));
    if (!s) return Damage(where, at);
    s->id = GetU32(h, insp::kId);
    s->flags = GetU16(h, insp::kFlags);
    s->name = GetShortText(h, insp::kName, TMSAInspection::kNameMax);
    s->note = GetShortText(h, insp::kNote, TMSAInspection::kNoteMax);
    s->date = GetF64(h, insp::kDate);
    s->responsible = GetRef(h, insp::kResponsible);
    s->gauge = GetRef(h, insp::kGauge);
    s->detail = GetRef(h, insp::kDetail);
    s->parameterId = GetU32(h, insp::kParameter);
    s->standardByte.byte = GetU8(h, insp::kStandard);
    // The standard is derived from the raw byte. The byte itself is also kept, so EncodeStudy can
    // pass it back to MsaStandardByte.
    s->standard = MsaStandardOfByte(s->standardByte.byte);
    s->msaEdition = static_cast<std::uint8_t>(EffectiveEdition(GetU8(h, insp::kEdition)));
    s->createdAt = GetF64(h, insp::kCreated);
    s->changedAt = GetF64(h, insp::kChanged);
    s->reserved = GetU32(h, insp::kReserved);
    s->reservedByte = GetU8(h, insp::kReservedByte);
    const std::uint8_t tvSize = GetU8(h, insp::kTvSize);
    // Any nonzero size other than kTvSize is damage, because the block has a single fixed layout.
    if (tvSize != 0 && tvSize != kTvSize) return Damage(where, at);
    if (tvSize != 0) {
      std::string_view tv;
      if (!Take(kTvSize, tv, "TVAppr")) return false;
      s->tvApproach = DecodeTv(tv);
      // In files from releases before 42, the stored sigma is divided by 6 on load.
      if (release < 42) s->tvApproach.surrogateSigma /= 6;
    }
    std::string_view comment, sampling, reference;
    // The three texts follow in the order EncodeStudy writes them. Their lengths come from one
    // 16-bit and two 8-bit header fields.
    if (!Take(GetU16(h, insp::kCommentLength), comment, "widestring") ||
        !Take(GetU8(h, insp::kSamplingLength), sampling, "widestring") ||
        !Take(GetU8(h, insp::kReferenceLength), reference, "widestring")) {
      return false;
    }
    s->comment = Cp1251ToUtf8(comment);
    s->samplingConditions = Cp1251ToUtf8(sampling);
    s->referenceConditions = Cp1251ToUtf8(reference);
    // dataAt lets the kind reader report absolute file offsets in its messages.
    const std::size_t dataAt = m_pos;
    std::string_view data;
    if (!Take(GetU16(h, insp::kDataLength), data, "Inspection # " + std::to_string(n) + " data")) return false;
    // The kind decoder sees exactly its study's bytes and can never run into the next one.
    KindReader r(data, dataAt);
    if (!s->DecodeKindData(r, version, n)) return KindFailure(r, where);
    return Keep(std::move(s));
  }

  // Versions 1 and 2: GRR studies only, with the old header and the kind data in sequence.
  bool DecodeOldStudy(int n, std::int16_t) {
    const std::size_t at = m_pos;
    const std::string where = "обследование " + std::to_string(n);
    std::string_view h;
    Need(m_fileSize);  // the old kind data have no length: the rest of the file
    if (!Take(insp::kOldSize, h, "Inspection header (old ver)")) return false;
    if (h.substr(0, 4) != "INSP") return Damage(where, at);
    auto s = std::make_unique<TMSAInspection_GRR>();
    s->flags = GetU16(h, insp::kOldFlags);
    s->name = GetShortText(h, insp::kOldName, TMSAInspection::kNameMax);
    s->note = GetShortText(h, insp::kOldNote, TMSAInspection::kNoteMax);
    s->date = GetF64(h, insp::kOldDate);
    s->responsible = GetRef(h, insp::kOldPerson);
    s->detail = GetRef(h, insp::kOldDetail);
    s->gauge = GetRef(h, insp::kOldGauge);
    s->parameterId = GetU32(h, insp::kOldParameter);
    s->msaEdition = static_cast<std::uint8_t>(EffectiveEdition(GetU8(h, insp::kOldEdition)));
    s->id = GetU32(h, insp::kOldId);
    // The old header has no standard byte, so Manual is assigned.
    s->standard = MsaStandard::Manual;
    const std::uint8_t trials = GetU8(h, insp::kOldTrials);
    const std::uint8_t parts = GetU8(h, insp::kOldParts);
    const std::uint8_t ops = GetU8(h, insp::kOldOperators);
    // Each count is checked against its TOperators limit before it is stored in the study.
    if (trials > TOperators::kMaxTrials || parts > TOperators::kMaxParts || ops > TOperators::kMaxOperators) {
      return Damage(where + " - GRR", at);
    }
    s->data.trials = trials;
    s->data.parts = parts;
    s->data.operatorsArePersons = GetU8(h, insp::kOldPersons) != 0;
    // Studies from old files always get the ranges method.
    s->data.method = GrrMethodKind::Ranges;
    std::array<GrrMethodResult, 3> methods{};
    for (std::size_t i = 0; i < 3; ++i) {
      // Each method block is 19 bytes: two verdicts of a byte plus a double each (bytes 0..8 and
      // 9..17) and a spare byte at 18. Example: the second block starts at 389 + 19 = 408.
      const std::size_t o = insp::kOldMethods + i * 19;
      methods[i].verdicts[0] = {GetU8(h, o), GetF64(h, o + 1)};
      methods[i].verdicts[1] = {GetU8(h, o + 9), GetF64(h, o + 10)};
      methods[i].spare = GetU8(h, o + 18);
    }
    s->data.methods = methods;
    // The reader gets everything from m_pos to the end of the window, which after Need(m_fileSize)
    // is the rest of the input in either mode. It reports through pos() how far it read, and m_pos
    // is advanced by that amount.
    KindReader r(m_bytes.substr(m_pos - m_base), m_pos);
    if (!s->DecodeOldKindData(r, n, ops)) return KindFailure(r, where);
    m_pos += r.pos();
    return Keep(std::move(s));
  }

  // A damage failure appends the reader's place to the study's name. Any other failure is a read
  // failure with the reader's label.
  bool KindFailure(const KindReader& r, const std::string& where) {
    const KindDecodeFailure& f = r.failure();
    if (f.damaged) return Damage(where + f.place, f.offset);
    return Failure(f.label, f.offset);
  }

  // The back pointer to the dataset is set before the study joins the list.
  bool Keep(std::unique_ptr<TMSAInspection> s) {
    s->dataset = m_ds.get();
    m_ds->studies.push_back(std::move(s));
    return true;
  }

  std::string_view m_bytes;  // the bytes at m_base.. that Take can give
  std::string m_name;
  std::string m_lastRecord;  // what the bytes after the last record follow
  // Absolute input offset of the next byte Take gives.
  std::size_t m_pos = 0;
  // Absolute input offset of m_bytes[0]. It stays 0 in memory mode.
  std::size_t m_base = 0;
  // -1 selects memory mode.
  int m_fd = -1;
  std::uint64_t m_fileSize = 0;
  // Owns the window in descriptor mode. m_bytes points into it.
  std::string m_buffer;
  // Error code of the last failed read. Once it is set, Need stops reading.
  int m_readError = 0;
  std::unique_ptr<TDatasetMSA> m_ds;
  MsaReadResult m_result;
};

// Only a regular file counts. Errors such as a missing folder give false instead of throwing.
bool Exists(const std::string& fileName) {
  std::error_code ec;
  return fs::is_regular_file(fileName, ec);
}

platform::ILog& Log() { return platform::Current<platform::ILog>(); }

// The log line is written first. An abort is shown as information, and any other failure as an
// error.
void ShowReadFailure(const MsaReadResult& r) {
  if (!r.logLine.empty()) Log().LogLine(r.logLine);
  if (r.aborted) {
    ShowInfo(r.message);
  } else {
    ShowError(r.message, 0, r.place);
  }
}

}  // namespace

// The extension is compared with ".msa" through SameText.
bool HasMsaExtension(const std::string& fileName) {
  return SameText(fs::path(fileName).extension().string(), ".msa");
}

// For bytes already in memory. The result's dataset gets no file name, folder or file facts.
MsaReadResult ReadMsaBytes(std::string_view bytes, const std::string& fileName) {
  return MsaDecoder(bytes, fileName).Run();
}

// Opens the file and refuses one over 1 GiB before reading any of it. It then decodes through the
// descriptor and, on success, fills in the absolute name, folder, file facts and load times. The
// open failure message takes the same form as the decoder's Failure at offset 0.
MsaReadResult ReadMsaFile(const std::string& fileName) {
  MsaReadResult result;
  int code = 0;
  std::uint64_t size = 0;
  // A GRR study takes at most 36 KB, so 1000 of them and the books stay far below this.
  constexpr std::uint64_t kMaxMsaFile = std::uint64_t{1} << 30;
  UniqueFd fd(OpenRegularFile(fileName, size, code));
  const bool tooLarge = fd.ok() && size > kMaxMsaFile;
  if (!fd.ok() || tooLarge) {
    result.message = "Сбой при чтении файла (File Hdr, смещение 0)\r\n" + fileName + "\r\n\r\n" +
                     (tooLarge ? FileSizeCapText(size, kMaxMsaFile) : FileErrorText(code));
    result.place = kPlace;
    return result;
  }
  result = MsaDecoder(fd.get(), size, fileName).Run();
  if (result.Ok()) {
    TDatasetMSA& ds = *result.dataset;
    std::error_code ec;
    const fs::path path = fs::absolute(fileName, ec);
    ds.fileName = path.string();
    ds.folder = path.parent_path().string();
    // The file facts are taken from the same descriptor that was read, while it is still open.
    ds.RecordFileFacts(fileName, fd.get());
    ds.isNew = false;
    ds.loaded = true;
    ds.loadedAt = Now();
    // Load, change and save times all start at the same moment.
    ds.changedAt = ds.savedAt = ds.loadedAt;
  }
  return result;
}

// Builds the whole file in memory. The fixed header is filled at its offsets, then three books and
// at most kMaxStudies studies are appended. Bytes not set stay zero, such as the filter area when
// hasFilterBlock is false. The next save counter is written while ds keeps its own, and
// SaveMsaFile advances ds.saveCounter only after a successful write.
std::string EncodeMsaFile(const TDatasetMSA& ds, TDateTime saveTime, std::optional<TDateTime> programDate) {
  std::string out(kMsaHeaderSize, '\0');
  std::memcpy(out.data(), "MSA ", 4);
  PutU16(out, hdr::kVersion, kMsaFileVersion);
  const std::string st = EncodeWriterStamp(saveTime, programDate);
  std::memcpy(out.data() + hdr::kStamp, st.data(), st.size());
  PutI32(out, hdr::kSaveCounter, NextSaveCounter(ds.saveCounter));
  PutU8(out, hdr::kBooks, 3);
  // Studies beyond kMaxStudies are left out of the file. Decode refuses a larger count as damage.
  const std::size_t studies = std::min<std::size_t>(ds.studies.size(), TDatasetMSA::kMaxStudies);
  PutU16(out, hdr::kStudies, static_cast<std::uint16_t>(studies));
  for (std::size_t i = 0; i < hdr::kColumnCount; ++i) PutI16(out, hdr::kColumnWidths + 2 * i, ds.columnWidths[i]);
  std::memcpy(out.data() + hdr::kReport, ds.reportSettings.data(), ds.reportSettings.size());
  PutI32(out, hdr::kReserved, ds.reservedWord);
  PutShortText(out, hdr::kPurpose, ds.purpose, TDatasetMSA::kPurposeMax);
  const std::string sort = EncodeStudySort(ds.sortSettings);
  std::memcpy(out.data() + hdr::kSort, sort.data(), sort.size());
  PutU8(out, hdr::kReservedByte, ds.reservedByte);
  PutShortText(out, hdr::kCreation, ds.creationNote, TDatasetBasic::kCreationNoteMax);
  PutI32(out, hdr::kId, ds.id);
  PutU8(out, hdr::kHasFilter, ds.hasFilterBlock ? 1 : 0);
  if (ds.hasFilterBlock) {
    const std::string filter = EncodeStudyFilter(ds.filterSettings);
    std::memcpy(out.data() + hdr::kFilter, filter.data(), filter.size());
  }
  std::memcpy(out.data() + hdr::kOptions, ds.options.data(), ds.options.size());
  PutU32(out, hdr::kFlags, ds.accessFlags);
  std::memcpy(out.data() + hdr::kTail, ds.headerTail.data(), ds.headerTail.size());
  for (const auto& list : ds.lists) EncodeBook(out, list);
  for (std::size_t i = 0; i < studies; ++i) EncodeStudy(out, *ds.studies[i]);
  return out;
}

// Encodes with the current time and writes through WriteFileAtomically. On failure, error receives
// the message text and ds is unchanged.
bool WriteMsaFile(const TDatasetMSA& ds, const std::string& fileName, std::string& error,
                  std::optional<TDateTime> programDate) {
  const std::string bytes = EncodeMsaFile(ds, Now(), programDate);
  int code = 0;
  if (!WriteFileAtomically(fileName, bytes, code)) {
    error = WriteFailureText(fileName, code);
    return false;
  }
  return true;
}

// dataset is cleared first, so it is null after every failure. If the read fails other than by an
// abort, the user may be offered a backup. A backup that loads is kept under the original name and
// marked fromBackup. The load line goes to loadLine when one is given, and to the log otherwise.
bool LoadMsaFile(const std::string& fileName, std::unique_ptr<TDatasetMSA>& dataset, std::string* loadLine) {
  dataset.reset();
  if (!Exists(fileName)) {
    ShowError("Не найден файл\r\n" + fileName, 0, kPlace);
    return false;
  }
  MsaReadResult result = ReadMsaFile(fileName);
  bool fromBackup = false;
  if (!result.Ok()) {
    ShowReadFailure(result);
    // An abort skips the offer. An empty name from OfferBackup means no backup is used.
    const std::string backup = result.aborted ? std::string() : OfferBackup(fileName);
    if (backup.empty()) return false;
    result = ReadMsaFile(backup);
    if (!result.Ok()) {
      ShowReadFailure(result);
      return false;
    }
    fromBackup = true;
    // The dataset keeps the name the user opened; saving under it leaves the backup alone.
    std::error_code ec;
    result.dataset->fileName = fs::absolute(fileName, ec).string();
    result.dataset->fromBackup = true;
    result.dataset->Touch();
  }
  TDatasetMSA& ds = *result.dataset;
  std::string line = "Load DS from file: " + ds.LogDetails() + ", ver=" + std::to_string(ds.formatVersion) +
                     ", count=" + std::to_string(ds.saveCounter) + (fromBackup ? ", from BAK" : "");
  if (loadLine) {
    *loadLine = std::move(line);
  } else {
    Log().LogLine(line);
  }
  dataset = std::move(result.dataset);
  return true;
}

// The target is fileName, or the dataset's own name when fileName is empty, made absolute. A new
// dataset, or one saved under another name, gets a new identifier. If the write fails, the id and
// access flags are restored to their values before the call. Only after success are the name,
// folder, counter, version and file facts updated and the dataset marked saved.
bool SaveMsaFile(TDatasetMSA& ds, const std::string& fileName) {
  std::error_code ec;
  const std::string target = fs::absolute(fileName.empty() ? ds.fileName : fileName, ec).string();
  const std::string place = std::string(kPlace) + " " + std::to_string(ds.StudyCount());
  // The refusal check runs before any state changes, so a refused target leaves ds untouched.
  if (const int refusal = ReplaceRefusal(target); refusal != 0) {
    ShowError(WriteFailureText(target, refusal), 0, place);
    return false;
  }
  // The names are compared as absolute paths through SameText.
  const bool sameName = !ds.fileName.empty() && SameText(fs::absolute(ds.fileName, ec).string(), target);
  const std::int32_t previousId = ds.id;
  const std::uint32_t previousFlags = ds.accessFlags;
  if (ds.isNew || !sameName) ds.SetNewIdentifier();
  bool keptBackup = false;
  // No copy is kept when a dataset loaded from a backup saves under its own name. The file at
  // target is then the one that failed to load.
  if (Options().keepPreviousDataFile && Exists(target) && !(ds.fromBackup && sameName)) {
    keptBackup = KeepCopyAs(target, BackupName(target));
  }
  // The log line shows the counter the new file will carry.
  Log().LogLine("Save " + target + ", " + ds.LogDetails() + ", count=" +
                    std::to_string(NextSaveCounter(ds.saveCounter)) + (keptBackup ? ", left BAK" : ""),
                ds.slot);
  std::string error;
  if (!WriteMsaFile(ds, target, error)) {
    ShowError(error, 0, place);
    ds.id = previousId;
    ds.accessFlags = previousFlags;
    return false;
  }
  ds.fileName = target;
  ds.folder = fs::path(target).parent_path().string();
  ds.saveCounter = NextSaveCounter(ds.saveCounter);
  ds.fromBackup = false;
  // The written file always has the current format version.
  ds.formatVersion = static_cast<std::uint8_t>(kMsaFileVersion);
  ds.RecordFileFacts(target);
  ds.MarkSaved();
  return true;
}

bool SaveMsaDatasetFile(TDatasetMSA& ds, bool askName, const std::function<bool(const std::string&)>& nameAllowed) {
  static const DatasetFileKind kMsaKind{"Файл данных MSA (*.msa)", "msa", HasMsaExtension};
  // Held from the check of the file to the rename over it.
  FileUpdateLock lock;
  // ChooseSaveName takes the lock. No value means no name was chosen.
  const std::optional<std::string> name = ChooseSaveName(ds, askName, kMsaKind, &lock);
  if (!name) return false;
  std::error_code ec;
  const std::string target = fs::absolute(*name, ec).string();
  // A veto from the caller ends the save without a message here.
  if (nameAllowed && !nameAllowed(target)) return false;
  // The lock lives until return, so it also covers the write inside SaveMsaFile.
  return SaveMsaFile(ds, target);
}

}  // namespace mv
