// Encoding and decoding of the SPC data file. The reader parses the whole file from memory;
// every count and length is checked against its capacity and against the bytes left before
// anything is allocated or indexed.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

#include "core/byte_order.h"
#include "core/check_value.h"
#include "core/cp1251.h"
#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/numbers.h"
#include "core/short_text.h"
#include "core/text.h"
#include "platform/progress.h"
#include "platform/services.h"
#include "spc/spc_file.h"
#include "spc/spc_file_internal.h"
#include "spc/spc_file_layout.h"
#include "spc/writer_stamp.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using namespace mvl;

// Raw texts have their length in the header (u16).
std::string RawText(std::string_view utf8) {
  // cp1251 uses one byte per character, so cutting to the u16 maximum of 0xFFFF never splits a
  // character.
  std::string bytes = Utf8ToCp1251(utf8);
  if (bytes.size() > 0xFFFF) bytes.resize(0xFFFF);
  return bytes;
}

// The whole array is copied to the offset, so off + N must lie inside b.
template <std::size_t N>
void PutArea(std::string& b, std::size_t off, const std::array<std::uint8_t, N>& area) {
  std::memcpy(b.data() + off, area.data(), N);
}

// The header starts as hdr::kSize zero bytes, so any field not written stays zero; for example,
// the filters stay zero when hasFilters is false. The text lengths come from the same texts array
// that EncodeInto appends after the header, so the lengths and the bytes agree.
std::string EncodeHeader(const TDatasetSPC& ds, const std::string& fileName, TDateTime saveTime,
                         std::optional<TDateTime> programDate, const std::array<std::string, 5>& texts) {
  std::string h(hdr::kSize, '\0');
  PutI16(h, hdr::kRelease, kSpcWriterRelease);
  PutI32(h, hdr::kSaveCounter, NextSaveCounter(ds.saveCounter));
  const std::string st = EncodeWriterStamp(saveTime, programDate);
  std::memcpy(h.data() + hdr::kStamp, st.data(), st.size());
  PutI32(h, hdr::kDatasetId, ds.id);
  PutU32(h, hdr::kAccessFlags, ds.accessFlags);
  PutU32(h, hdr::kPasswordHash, ds.passwordHash);
  PutShortText(h, hdr::kCreationNote, ds.creationNote, 60);
  PutI16(h, hdr::kParamCount, static_cast<std::int16_t>(ds.ParameterCount()));
  PutI16(h, hdr::kBlockCount, static_cast<std::int16_t>(ds.BlockCount()));
  // Two lists are written, quantitative first and then attribute. Each has kBlockListEntries i16
  // slots: slot 0 holds the count and the rest hold at most kBlockListEntries - 1 positions.
  // Longer lists are cut.
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& list = ds.BlockList(k == 0 ? DataKind::Var : DataKind::Attr);
    const std::size_t base = hdr::kBlockLists + k * hdr::kBlockListEntries * 2;
    const std::size_t n = std::min(list.size(), hdr::kBlockListEntries - 1);
    PutI16(h, base, static_cast<std::int16_t>(n));
    for (std::size_t i = 0; i < n; ++i) PutI16(h, base + 2 * (i + 1), static_cast<std::int16_t>(list[i]));
  }
  PutShortText(h, hdr::kFileName, fileName, 255);
  PutShortText(h, hdr::kProcessName, ds.processName, 100);
  PutShortText(h, hdr::kComment, ds.comment, 250);
  PutShortText(h, hdr::kResponsible, ds.responsible, 100);
  PutU8(h, hdr::kScaleCount, static_cast<std::uint8_t>(ds.scales.Count()));
  for (int i = 1; i <= ds.scales.Count(); ++i) {
    const std::size_t off = hdr::kScales + static_cast<std::size_t>(i - 1) * hdr::kScaleEntry;
    PutShortText(h, off, ds.scales.Get(i)->name, 40);
    PutShortText(h, off + hdr::kScaleUnit, ds.scales.Get(i)->unit, 10);
  }
  const auto& set = ds.settings;
  // The count is capped exactly as in EncodeInto's loop, so the header and the bytes written
  // agree.
  PutI16(h, hdr::kReportCount, static_cast<std::int16_t>(std::min(set.reportKinds.size(), kMaxReportKinds)));
  PutArea(h, hdr::kDatasetSettings, set.datasetSettings);
  PutI16(h, hdr::kAttestCount, AttestationCount(ds));
  PutU8(h, hdr::kBlockEditing, ds.blockEditingAllowed ? 1 : 0);
  PutU8(h, hdr::kActivePage, set.activePage);
  PutArea(h, hdr::kEditingOptions, set.editingOptions);
  PutArea(h, hdr::kSeparation, set.separationOptions);
  PutArea(h, hdr::kMerging, set.mergingOptions);
  PutU8(h, hdr::kMergingReserved, set.mergingReserved);
  PutArea(h, hdr::kClipboard, set.clipboardColumns);
  if (set.hasFilters) PutArea(h, hdr::kFilters, set.filters);
  PutArea(h, hdr::kCorrelation, set.correlation);
  PutU8(h, hdr::kCorrelationByte, set.correlationByte);
  const ProcessPicture& pic = ds.picture;
  PutShortText(h, hdr::kIconName, pic.fileName, 60);
  PutU8(h, hdr::kIconDisplay, pic.show);
  PutU8(h, hdr::kIconDisplay + 1, pic.enlarge);
  PutU8(h, hdr::kIconDisplay + 2, pic.keepProportions);
  PutU8(h, hdr::kIconDisplay + 3, pic.transparent);
  // The reserved bytes are copied as they are.
  std::memcpy(h.data() + hdr::kIconDisplay + 4, pic.reserved.data(), pic.reserved.size());
  PutU16(h, hdr::kIconLength, static_cast<std::uint16_t>(texts[1].size()));
  // This cap of 255 matches the attachment loop in EncodeInto.
  PutU8(h, hdr::kAttachmentCount, static_cast<std::uint8_t>(std::min<std::size_t>(ds.attachments.size(), 255)));
  PutU16(h, hdr::kNoteLength, static_cast<std::uint16_t>(texts[0].size()));
  PutU16(h, hdr::kDepartmentLength, static_cast<std::uint16_t>(texts[2].size()));
  PutU16(h, hdr::kDetailLength, static_cast<std::uint16_t>(texts[3].size()));
  PutU16(h, hdr::kOperationLength, static_cast<std::uint16_t>(texts[4].size()));
  for (std::size_t i = 0; i < ds.columnWidths.size(); ++i) PutI16(h, hdr::kColumnWidths + 2 * i, ds.columnWidths[i]);
  PutI16(h, hdr::kColumnCount, static_cast<std::int16_t>(ds.columnWidths.size()));
  PutArea(h, hdr::kAutoFill, set.autoFill);
  PutI16(h, hdr::kAutoFillSetting, set.autoFillSetting);
  PutArea(h, hdr::kParamListState, set.parameterListState);
  PutI16(h, hdr::kNextBlock, ds.nextBlockNumber);
  PutI16(h, hdr::kClassCount, static_cast<std::int16_t>(ds.classes.Count()));
  return h;
}

std::string EncodeAttachment(const TDatasetImage& a) {
  // The folder and the file name are joined with a backslash; the full name is then cut to the u16
  // length limit like the raw texts.
  std::string fullName = Utf8ToCp1251(a.folder.empty() ? a.fileName : a.folder + "\\" + a.fileName);
  if (fullName.size() > 0xFFFF) fullName.resize(0xFFFF);
  // Content is embedded only when flagged and no larger than att::kMaxContent. Otherwise the
  // written flags drop kEmbedded and the content length is 0, so no content bytes follow the name.
  const bool embedded = (a.flags & TDatasetImage::kEmbedded) != 0 && a.content.size() <= att::kMaxContent;
  std::string r(att::kSize, '\0');
  PutI16(r, att::kType, a.type);
  PutI16(r, att::kFlags, static_cast<std::int16_t>(embedded ? a.flags : a.flags & ~TDatasetImage::kEmbedded));
  PutI32(r, att::kFileSize, a.fileSize);
  PutF64(r, att::kFileTime, a.fileTime);
  PutShortText(r, att::kTitle, a.title, 80);
  PutShortText(r, att::kShortText, a.shortText, 40);
  PutU16(r, att::kNameLength, static_cast<std::uint16_t>(fullName.size()));
  PutU16(r, att::kContentLength, static_cast<std::uint16_t>(embedded ? a.content.size() : 0));
  r += fullName;
  if (embedded) r += a.content;
  return r;
}

// The tolerance's lower, upper and target slots go to kLsl, kUsl and kNominal; the data limits'
// slots go to kMin, kMax and kDefault.
std::string EncodeParameter(const TSPCParameter& p, int scaleNumber) {
  std::string r(prm::kSize, '\0');
  std::memcpy(r.data(), prm::kMarker, 4);
  PutI16(r, prm::kOrder, static_cast<std::int16_t>(p.position));
  PutShortText(r, prm::kName, p.name, 80);
  PutShortText(r, prm::kUnit, p.unit, 10);
  PutShortText(r, prm::kNote, p.note, 250);
  PutI32(r, prm::kFlags, p.Flags());
  PutU8(r, prm::kScale, static_cast<std::uint8_t>(scaleNumber));
  PutU8(r, prm::kDecimals, p.decimals);
  PutF64(r, prm::kLsl, p.tolerance.slots[ValueRange::kLower].value);
  PutF64(r, prm::kUsl, p.tolerance.slots[ValueRange::kUpper].value);
  PutF64(r, prm::kNominal, p.tolerance.slots[ValueRange::kTarget].value);
  PutF64(r, prm::kBase, p.baseValue);
  PutU8(r, prm::kMultiplier, p.multiplierCode);
  PutF64(r, prm::kMin, p.dataLimits.slots[ValueRange::kLower].value);
  PutF64(r, prm::kMax, p.dataLimits.slots[ValueRange::kUpper].value);
  PutF64(r, prm::kDefault, p.dataLimits.slots[ValueRange::kTarget].value);
  PutI16(r, prm::kPointsWidth, p.pointsColumnWidth);
  PutF64(r, prm::kLrl, p.lrl);
  PutF64(r, prm::kUrl, p.url);
  PutI32(r, prm::kId, p.id);
  PutU8(r, prm::kKind, static_cast<std::uint8_t>(p.kind));
  PutShortText(r, prm::kShortName, p.shortName, 15);
  PutI16(r, prm::kSamplesWidth, p.samplesColumnWidth);
  PutI16(r, prm::kClassId, p.classId);
  return r;
}

// Only the block's fixed record is built here; EncodeInto appends its samples right after it.
std::string EncodeBlockRecord(const TSPCBlock& b, int position) {
  std::string r(blk::kSize, '\0');
  std::memcpy(r.data(), blk::kMarker, 4);
  PutI32(r, blk::kId, b.id);
  PutI16(r, blk::kPosition, static_cast<std::int16_t>(position));
  PutU8(r, blk::kKind, static_cast<std::uint8_t>(b.kind));
  PutI16(r, blk::kSampleCount, static_cast<std::int16_t>(b.SampleCount()));
  PutI16(r, blk::kFixedSize, static_cast<std::int16_t>(b.fixedSampleSize));
  PutI16(r, blk::kFlags, static_cast<std::int16_t>(b.flags));
  PutF64(r, blk::kModified, b.modified);
  PutShortText(r, blk::kName, b.name, 80);
  PutShortText(r, blk::kNote, b.note, 80);
  PutShortText(r, blk::kFrequency, b.frequency, 40);
  PutF64(r, blk::kCreated, b.created);
  PutU8(r, blk::kMode, static_cast<std::uint8_t>(b.mode));
  return r;
}

// A sample text as written: the length byte and the characters (length + 1 bytes), nothing
// when empty.
std::string SampleText(std::string_view utf8) {
  // The text is cut to kTextMax bytes after conversion. For example, "ab" gives three bytes: the
  // length 2, then 'a' and 'b'.
  std::string bytes = Utf8ToCp1251(utf8);
  if (bytes.size() > TSPCSample::kTextMax) bytes.resize(TSPCSample::kTextMax);
  if (bytes.empty()) return {};
  return static_cast<char>(bytes.size()) + bytes;
}

void EncodeSample(std::string& out, const TSPCSample& s, int position, int paramCount) {
  const std::string note = SampleText(s.Note());
  const std::string event = SampleText(s.Event());
  // The record straight into out, zeros where nothing is written.
  const std::size_t record = out.size();
  out.resize(record + smp::kSize);
  std::memcpy(out.data() + record, smp::kMarker, 4);
  PutI16(out, record + smp::kPosition, static_cast<std::int16_t>(position));
  PutI16(out, record + smp::kPointCount, static_cast<std::int16_t>(s.PointCount()));
  PutI16(out, record + smp::kFlags, static_cast<std::int16_t>(s.flags));
  PutF64(out, record + smp::kDateTime, s.dateTime);
  // The length fields hold the character count without the length byte, and 0 when the text is
  // empty, in which case no bytes follow.
  PutI16(out, record + smp::kNoteLength, static_cast<std::int16_t>(note.empty() ? 0 : note.size() - 1));
  PutI16(out, record + smp::kEventLength, static_cast<std::int16_t>(event.empty() ? 0 : event.size() - 1));
  PutI16(out, record + smp::kSampleSize, s.sampleSize);
  out += note;
  out += event;
  // Points: sized once, then filled in place from the sample's columns (a parameter the sample
  // does not store reads as an empty slot of value 0).
  const std::span<const std::uint16_t> pointFlags = s.PointFlagsColumn();
  const std::span<const TDateTime> dates = s.PointDatesColumn();
  const std::size_t count = pointFlags.size();
  const int parameters = std::clamp(paramCount, 0, static_cast<int>(kMaxParameters));  // a dataset holds at most 20
  // For example, 5 points and 3 parameters, one point with its own date, take 5 × (kHead + 3 ×
  // kSlot) + 8 bytes.
  std::size_t bytes = count * (pnt::kHead + pnt::kSlot * static_cast<std::size_t>(parameters));
  for (const std::uint16_t f : pointFlags) bytes += (f & point_flag::kOwnDate) ? 8 : 0;
  // Both arrays are indexed from 1. A parameter whose column the sample does not store keeps a
  // null pointer here.
  std::array<const double*, kMaxParameters + 1> values{};
  std::array<const std::uint16_t*, kMaxParameters + 1> slotFlags{};
  for (int k = 1; k <= parameters; ++k) {
    if (s.Values(k).empty()) continue;
    values[static_cast<std::size_t>(k)] = s.Values(k).data();
    slotFlags[static_cast<std::size_t>(k)] = s.SlotFlags(k).data();
  }
  std::size_t at = out.size();
  // dst is taken only after the single resize, because a resize may move the string's bytes.
  out.resize(at + bytes);
  char* dst = out.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t flags = pointFlags[i];
    std::memcpy(dst + at, &flags, 2);
    std::memset(dst + at + 2, 0, 4);
    at += pnt::kHead;
    // The own-date bytes are added exactly where the size count above reserved them. Any other
    // layout would run at past the resized end.
    if (flags & point_flag::kOwnDate) {
      const TDateTime own = dates[i];
      std::memcpy(dst + at, &own, 8);
      at += 8;
    }
    for (std::size_t k = 1; k <= static_cast<std::size_t>(parameters); ++k) {
      // Each slot is the 2-byte flags, the 8-byte value and two zero bytes.
      const std::uint16_t slot = slotFlags[k] != nullptr ? slotFlags[k][i] : value_flag::kEmpty;
      const double value = values[k] != nullptr ? values[k][i] : 0;
      std::memcpy(dst + at, &slot, 2);
      std::memcpy(dst + at + 2, &value, 8);
      dst[at + 10] = 0;
      dst[at + 11] = 0;
      at += pnt::kSlot;
    }
  }
}

// The list header, with its count, last id and change time, comes first, followed by one record
// per class. Everything is wrapped in a chunk whose header carries the content code, the size, a
// CheckValue over the content and the save time.
std::string EncodeClasses(const ParamClassList& classes, TDateTime saveTime) {
  std::string content(cls::kListHeader, '\0');
  PutU8(content, cls::kListCount, static_cast<std::uint8_t>(classes.Count()));
  PutI16(content, cls::kListLastId, classes.lastId);
  PutF64(content, cls::kListChanged, classes.changedAt);
  for (int i = 1; i <= classes.Count(); ++i) {
    std::string r(cls::kRecord, '\0');
    std::memcpy(r.data(), cls::kMarker, 4);
    PutI16(r, cls::kId, classes.Get(i)->id);
    PutShortText(r, cls::kName, classes.Get(i)->name, 40);
    PutShortText(r, cls::kNote, classes.Get(i)->note, 150);
    content += r;
  }
  ChunkHeader header;
  header.contentCode = cls::kContentCode;
  header.contentSize = static_cast<std::int32_t>(content.size());
  header.check = CheckValue(content);
  header.written = saveTime;
  return header.Encode() + content;
}

}  // namespace

// Only whole records of kAttestKindSize bytes count, and the count is capped at kMaxAttestKinds.
// Two and a half records' worth of bytes give 2. EncodeInto appends exactly that many records.
std::int16_t AttestationCount(const TDatasetSPC& ds) {
  const std::size_t whole = ds.settings.attestationKinds.size() / kAttestKindSize;
  return static_cast<std::int16_t>(std::min<std::size_t>(whole, kMaxAttestKinds));
}

std::string BackupName(const std::string& fileName) {
  const fs::path path(fileName);
  const std::string ext = path.extension().string();  // ".mvl"
  // A name without an extension gives ".~"; the extension ".x" gives ".~x".
  const std::string kept = ext.size() > 1 ? ext.substr(1, 2) : std::string();
  fs::path backup = path;
  backup.replace_extension(".~" + kept);
  return backup.string();
}

bool HasSpcExtension(const std::string& fileName) {
  // SameText compares the extension without regard to letter case.
  return SameText(fs::path(fileName).extension().string(), ".mvl");
}

namespace {

// The progress window's title while saving. Its first letter is a Latin C, as users have
// always seen it.
constexpr const char* kSaveProgressTitle = "Cохранение файла";

// A little more than the file will hold, so that the bytes are gathered without moving.
std::size_t EncodedSizeEstimate(const TDatasetSPC& ds) {
  // The estimate omits the texts, report kinds, attachments and classes; the in-memory caller adds
  // the two largest texts to it.
  std::size_t estimate = kSpcPrefixSize + kSpcHeaderSize + prm::kSize * static_cast<std::size_t>(ds.ParameterCount());
  for (int b = 1; b <= ds.BlockCount(); ++b) {
    for (const TSPCSample& s : ds.Block(b)->Samples()) {
      estimate += smp::kSize + 2 * 152 + s.Points().size() * (pnt::kHead + 8 + pnt::kSlot * ds.ParameterCount());
    }
    estimate += blk::kSize;
  }
  return estimate;
}

// The file's bytes into out, one progress step for the header, each parameter and each block.
// False when the user stopped it (asked between blocks); out is then incomplete. With a sink,
// out is handed to it whenever it holds a write piece and at the end, and emptied: false then
// also when the sink refused it.
bool EncodeInto(const TDatasetSPC& ds, const std::string& fileName, TDateTime saveTime,
                std::optional<TDateTime> programDate, std::string& out, platform::IProgress* progress,
                FileSink* sink = nullptr) {
  // A piece is handed over only once it holds at least atLeast bytes, and out is emptied after
  // each Put. handOn(0) hands over whatever remains, even nothing.
  const auto handOn = [&](std::size_t atLeast) {
    if (sink == nullptr || out.size() < atLeast) return true;
    const bool taken = sink->Put(out);
    out.clear();
    return taken;
  };
  // The texts are built once so that the header's lengths and the appended bytes come from the
  // same strings. Picture data over 0xFFFF is dropped whole, because its length field is u16.
  const std::array<std::string, 5> texts = {RawText(ds.note),
                                            ds.picture.data.size() <= 0xFFFF ? ds.picture.data : std::string(),
                                            RawText(ds.department), RawText(ds.detail), RawText(ds.operation)};
  const std::string header = EncodeHeader(ds, fileName, saveTime, programDate, texts);
  out.clear();
  // A piece, one sample and the dataset's texts at most before the sink takes them.
  out.reserve(sink != nullptr ? kWritePieceSize + smp::kSize + 2 * 152 +
                                    kMaxPoints * (pnt::kHead + 8 + pnt::kSlot * static_cast<std::size_t>(ds.ParameterCount()))
                              : EncodedSizeEstimate(ds) + texts[0].size() + texts[1].size());
  // The 8-byte prefix is the 4-byte signature, the version, a zero byte, and the header's
  // CheckValue with its low byte first.
  out.append(mvl::kSignature, 4);
  out += static_cast<char>(kSpcFileVersion);
  out += '\0';
  const std::uint16_t check = CheckValue(header);
  out += static_cast<char>(check & 0xFF);
  out += static_cast<char>(check >> 8);
  out += header;
  for (const std::string& t : texts) out += t;
  const auto& set = ds.settings;
  for (std::size_t i = 0; i < std::min(set.reportKinds.size(), kMaxReportKinds); ++i) {
    // Each report kind is padded with zeros, or cut, to exactly kReportKindSize bytes.
    std::string kind = set.reportKinds[i];
    kind.resize(kReportKindSize, '\0');
    out += kind;
  }
  out.append(set.attestationKinds, 0, static_cast<std::size_t>(AttestationCount(ds)) * kAttestKindSize);
  for (std::size_t i = 0; i < std::min<std::size_t>(ds.attachments.size(), 255); ++i) {
    out += EncodeAttachment(ds.attachments[i]);
  }
  // This is one step for the header and everything before the parameters.
  if (progress) progress->Step();
  for (int i = 1; i <= ds.ParameterCount(); ++i) {
    const TSPCParameter& p = *ds.Parameter(i);
    // The parameter stores the scale's index among the dataset's scales, looked up from its
    // scaleId.
    out += EncodeParameter(p, ds.scales.IndexOfID(p.scaleId));
    if (progress) progress->Step();
  }
  for (int b = 1; b <= ds.BlockCount(); ++b) {
    // A stop is asked for only before each block, and out is then left incomplete.
    if (progress && progress->Aborted()) return false;
    const TSPCBlock& block = *ds.Block(b);
    out += EncodeBlockRecord(block, b);
    for (int s = 1; s <= block.SampleCount(); ++s) {
      EncodeSample(out, *block.Sample(s), s, ds.ParameterCount());
      // A piece can exceed kWritePieceSize by at most one sample; the reservation above allows for
      // that.
      if (!handOn(kWritePieceSize)) return false;
    }
    if (progress) progress->Step();
  }
  // The classes chunk is written only when there are classes.
  if (ds.classes.Count() > 0) out += EncodeClasses(ds.classes, saveTime);
  return handOn(0);
}

}  // namespace

std::string EncodeSpcFile(const TDatasetSPC& ds, const std::string& fileName, TDateTime saveTime,
                          std::optional<TDateTime> programDate) {
  std::string out;
  // With neither a progress interface nor a sink, EncodeInto cannot return false, so the bytes are
  // always complete.
  EncodeInto(ds, fileName, saveTime, programDate, out, nullptr);
  return out;
}

bool EncodeSpcFile(const TDatasetSPC& ds, const std::string& fileName, TDateTime saveTime,
                   std::optional<TDateTime> programDate, FileSink& sink) {
  std::string piece;
  // There is no progress interface here, so only a refusal by the sink can stop the encoding.
  return EncodeInto(ds, fileName, saveTime, programDate, piece, nullptr, &sink);
}

bool WriteSpcFile(const TDatasetSPC& dataset, const std::string& fileName, std::string& error, bool* aborted,
                  std::optional<TDateTime> programDate) {
  error.clear();
  if (aborted) *aborted = false;
  auto& progress = platform::Current<platform::IProgress>();
  // The total counts the header, each parameter and each block, plus the estimated pieces capped
  // at 1 << 20. For example, 3 parameters, 10 blocks and an estimate of 2.5 pieces give 1 + 3 + 10
  // + 3 = 17 steps.
  progress.Begin(kSaveProgressTitle, 1 + dataset.ParameterCount() + dataset.BlockCount() +
                     static_cast<int>(std::min<std::size_t>(EncodedSizeEstimate(dataset) / kWritePieceSize + 1, 1 << 20)));
  std::string bytes;
  bool stopped = !EncodeInto(dataset, fileName, Now(), programDate, bytes, &progress);
  int code = 0;
  // The callback steps the progress once for each written piece and returns ECANCELED after a
  // stop, so WriteFileAtomically gives up before the rename and the target stays as it was.
  const bool written = !stopped && WriteFileAtomically(fileName, bytes, code, [&](std::size_t done) {
    if (done > 0) progress.Step();
    stopped = progress.Aborted();
    return stopped ? ECANCELED : 0;
  });
  progress.End();
  if (written) return true;
  // stopped covers a stop during the encoding and one during the writing alike.
  if (stopped) {
    if (aborted) *aborted = true;
    error = "Сохранение файла прервано пользователем";  // saving stopped by the user
  } else {
    // code is what WriteFileAtomically reported; FileErrorText turns it into the cause line.
    error = WriteFailureText(fileName, code);
  }
  return false;
}

// The name and the cause are separated by CR LF, with an empty line before the cause.
std::string WriteFailureText(const std::string& fileName, int code) {
  return "Сбой при записи файла\r\n" + fileName + "\r\n\r\n" + FileErrorText(code);
}

}  // namespace mv
