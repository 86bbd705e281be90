/*
 * Converts report-kind records, fixed-size byte blocks headed by the REPK signature, to
 * TReportKind values and back, including their picture records and the record lists in a dataset's
 * setting areas. DecodeReportKind keeps the bytes it read in raw. EncodeReportKind starts from
 * those bytes and overwrites only fields whose values differ from what raw decodes to, so bytes
 * left uninterpreted and unedited texts stay as they were. Records failing ReadRecordHead stay
 * unreadable and are written back byte for byte. It also holds the picture-type and graph-format
 * tables, the defaults and the editor's checks and texts.
 */
#include "reports/report_kinds.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "analysis/param_columns.h"
#include "core/byte_order.h"
#include "core/short_text.h"
#include "reports/report_setup.h"
#include "core/text.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

namespace off {
// Byte offsets of the fields within a record of TReportKind::kSize bytes. The four-byte signature
// occupies the start.
constexpr std::size_t kVersion = 4;
constexpr std::size_t kId = 5;
constexpr std::size_t kDataKind = 7;
constexpr std::size_t kName = 8;
constexpr std::size_t kHeader = 89;
constexpr std::size_t kNote = 170;
constexpr std::size_t kSourceData = 251;
constexpr std::size_t kParamTable = 252;
constexpr std::size_t kProcessPicture = 253;
constexpr std::size_t kCreationTime = 254;
constexpr std::size_t kParams = 255;
constexpr std::size_t kColumns = 343;
constexpr std::size_t kPictureCount = 631;
constexpr std::size_t kPictures = 632;
constexpr std::size_t kFonts = 9792;
constexpr std::size_t kIcons = 10038;
constexpr std::size_t kValueScale = 10039;
constexpr std::size_t kGraph = 10044;
constexpr std::size_t kChangeTime = 10052;
constexpr std::size_t kApplication = 10064;
// An optional extension holding the two marker bytes, a version byte, the extended-analysis flags
// and the method. It is read only when both marker and version match.
constexpr std::size_t kExtension = 10065;  // "XA", version, flags, method
}  // namespace off

constexpr std::string_view kExtensionMarker = "XA";
constexpr std::uint8_t kExtensionVersion = 1;

// Within the parameter selection and the column set.
constexpr std::size_t kSelReference = 4;
// The parameter selection keeps its count in its first byte, the reference identifier at 4, and
// 32-bit identifiers from 8. The column set keeps a 16-bit count at 6 and, from 8, 7-byte entries:
// number, reserved and width as 16-bit values, then a flag byte.
constexpr std::size_t kSelIds = 8;
constexpr std::size_t kColCount = 6;
constexpr std::size_t kColEntries = 8;
constexpr std::size_t kColEntrySize = 7;
// Within a picture.
constexpr std::size_t kPicFlags = 2;
constexpr std::size_t kPicParam = 14;

constexpr std::string_view kSignature = "REPK";
constexpr std::string_view kHistogramMarker = "HGOP";

// Any nonzero byte reads as true.
bool Flag(std::string_view b, std::size_t at) { return b[at] != 0; }

// Lays `value` over the bytes when it differs from the value they were read as (or always for a
// record that was not read).
template <typename T, typename Put>
void Lay(bool always, const T& now, const T& was, Put put) {
  // Only operator== is needed of T. For a record that was not read, every field is written.
  if (always || !(now == was)) put();
}

TReportImage DecodePicture(std::string_view b) {
  TReportImage p;
  p.raw = std::string(b);
  p.kind = GetU8(b, 0);
  p.type = GetU8(b, 1);
  p.flags = GetU16(b, kPicFlags);
  p.paramId = GetI32(b, kPicParam);
  const std::string_view options = b.substr(TReportImage::kOptionsOffset);
  // Histogram options count as the program's own when they start with the HGOP marker and carry a
  // version from 1 to HistogramOptions::kVersion. Chart options count when DecodeChartOptions did
  // not fall back to defaults. Other kinds never count.
  if (p.kind == TReportImage::kHistogramKind) {
    p.histogram = DecodeHistogramOptions(options.substr(0, HistogramOptions::kRecordSize));
    const std::uint16_t version = GetU16(options, 4);
    p.oursOptions = options.substr(0, 4) == kHistogramMarker && version >= 1 && version <= HistogramOptions::kVersion;
  } else if (p.kind == TReportImage::kChart) {
    p.oursOptions = DecodeChartOptions(options, p.chart) != ChartOptionsRead::Defaults;
  } else {
    p.oursOptions = false;
  }
  return p;
}

std::string EncodePicture(const TReportImage& p) {
  // A picture without raw bytes of the full size, such as one made by TReportImage::New, is built
  // on zeros with all its fields written.
  const bool fresh = p.raw.size() != TReportImage::kSize;
  std::string b = fresh ? std::string(TReportImage::kSize, '\0') : p.raw;
  const TReportImage was = fresh ? TReportImage{} : DecodePicture(p.raw);
  Lay(fresh, p.kind, was.kind, [&] { PutU8(b, 0, p.kind); });
  Lay(fresh, p.type, was.type, [&] { PutU8(b, 1, p.type); });
  Lay(fresh, p.flags, was.flags, [&] { PutU16(b, kPicFlags, p.flags); });
  Lay(fresh, p.paramId, was.paramId, [&] { PutI32(b, kPicParam, p.paramId); });
  // When the kind changes, the whole options area is zeroed first, so no bytes of the old kind's
  // options remain.
  const bool kindChanged = fresh || p.kind != was.kind;
  if (kindChanged) b.replace(TReportImage::kOptionsOffset, TReportImage::kSize - TReportImage::kOptionsOffset,
                             TReportImage::kSize - TReportImage::kOptionsOffset, '\0');
  // Options are rewritten when the kind changed, when the options differ, or when the own-options
  // flag changed. Otherwise the bytes read stay, even options the program did not recognise.
  if (p.kind == TReportImage::kChart && (kindChanged || !(p.chart == was.chart) || p.oursOptions != was.oursOptions)) {
    b.replace(TReportImage::kOptionsOffset, kChartOptionsSize, EncodeChartOptions(p.chart));
  } else if (p.kind == TReportImage::kHistogramKind &&
             (kindChanged || !(p.histogram == was.histogram) || p.oursOptions != was.oursOptions)) {
    b.replace(TReportImage::kOptionsOffset, HistogramOptions::kRecordSize, EncodeHistogramOptions(p.histogram));
  }
  return b;
}

void PutShortIfChanged(std::string& b, bool always, std::size_t at, const std::string& now, const std::string& was) {
  // The text the bytes read as is compared, so an unedited text keeps its bytes even where the
  // characters would not survive a conversion there and back.
  if (always || now != was) PutShortText(b, at, now, TReportKind::kTextMax);
}

// Entries stand in the order of their numbers, 1 to 13, because FindPictureType indexes by number
// - 1. The second chart kind is set only for combined charts, and the histogram has neither.
constexpr TPictureType kPictureTypes[kPictureTypeCount] = {
    {1, "Карта средних значений (X-карта)", "X", DataKind::Var, {ChartKind::Mean, std::nullopt}},
    {2, "Карта размахов (R-карта)", "R", DataKind::Var, {ChartKind::Range, std::nullopt}},
    {3, "Карта сигм (S-карта)", "S", DataKind::Var, {ChartKind::StdDev, std::nullopt}},
    {4, "Карта медиан (Me-карта)", "Me", DataKind::Var, {ChartKind::Median, std::nullopt}},
    {5, "Карта средних значений и размахов (X-R-карта)", "XR", DataKind::Var, {ChartKind::Mean, ChartKind::Range}},
    {6, "Карта средних значений и сигм (X-S-карта)", "XS", DataKind::Var, {ChartKind::Mean, ChartKind::StdDev}},
    {7, "Карта доли несоответствующих единиц (p-карта)", "P", DataKind::Attr, {ChartKind::P, std::nullopt}},
    {8, "Карта числа несоответствующих единиц (np-карта)", "NP", DataKind::Attr, {ChartKind::Np, std::nullopt}},
    {9, "Карта числа несоответствий (c-карта)", "C", DataKind::Attr, {ChartKind::C, std::nullopt}},
    {10, "Карта числа несоответствий на единицу (u-карта)", "U", DataKind::Attr, {ChartKind::U, std::nullopt}},
    {11, "Гистограмма", "Hg", DataKind::Var, {std::nullopt, std::nullopt}},
    {12, "Карта индивидуальных значений (x-карта)", "x", DataKind::Var, {ChartKind::Individuals, std::nullopt}},
    {13, "Карта инд.значений и ск.размахов (x-MR-карта)", "xMR", DataKind::Var, {ChartKind::Individuals, ChartKind::MovingRange}},
};

struct FormatEntry {
  std::string_view name;
  std::string_view extension;
  std::string_view description;
};
constexpr FormatEntry kFormats[kGraphFormatCount] = {
    {"JPEG", "jpg", "малый объем, быстрая загрузка"},
    {"BMP", "bmp", "высокое качество изображения"},
    {"PNG", "png", "без потерь, малый объем"},
};
// A format value outside the table falls back to the first entry.
const FormatEntry& Format(GraphFormat f) {
  const auto i = static_cast<std::size_t>(f);
  return kFormats[i < std::size(kFormats) ? i : 0];
}

}  // namespace

// --- parts ---

bool TParamSelection::Add(std::int32_t id) {
  // A full selection refuses the identifier. The first identifier added becomes the reference.
  if (ids.size() >= kMaxCount) return false;
  if (ids.empty()) reference = id;
  ids.push_back(id);
  return true;
}

bool TColumnSet::Add(int number) {
  if (columns.size() >= kMaxCount) return false;
  // Only column numbers the parameter table knows are accepted, and the width is taken from the
  // column's prototype.
  const TColPrototype* c = TColPrototypeSet::ParameterTable().Find(number);
  if (c == nullptr) return false;
  columns.push_back({static_cast<std::uint16_t>(number), 0, static_cast<std::uint16_t>(c->width), 0});
  return true;
}

std::vector<int> TColumnSet::Numbers() const {
  std::vector<int> out;
  out.reserve(columns.size());
  for (const TReportColumn& c : columns) out.push_back(c.number);
  return out;
}

std::string TGraphOutOptions::Encode() const {
  std::string b(kSize, '\0');
  PutU16(b, 0, width);
  PutU16(b, 2, heightPercent);
  PutU8(b, 4, static_cast<std::uint8_t>(format));
  PutU8(b, 5, flags);
  PutU16(b, 6, reserved);
  return b;
}

TGraphOutOptions TGraphOutOptions::Decode(std::string_view b) {
  TGraphOutOptions o;
  const std::uint16_t w = GetU16(b, 0);
  // A stored width of 0 reads as 1000. Any other width, and the height percent, are clamped to
  // their ranges, so a width above kMaxWidth reads as kMaxWidth. An unknown format byte reads as
  // JPEG.
  o.width = w == 0 ? 1000 : std::clamp(w, kMinWidth, kMaxWidth);
  o.heightPercent = std::clamp(GetU16(b, 2), kMinHeightPercent, kMaxHeightPercent);
  const std::uint8_t f = GetU8(b, 4);
  o.format = f < kGraphFormatCount ? static_cast<GraphFormat>(f) : GraphFormat::Jpeg;
  o.flags = GetU8(b, 5);
  o.reserved = GetU16(b, 6);
  return o;
}

std::string_view GraphFormatName(GraphFormat format) { return Format(format).name; }
std::string_view GraphFormatExtension(GraphFormat format) { return Format(format).extension; }
std::string GraphFormatListEntry(GraphFormat format) {
  const FormatEntry& f = Format(format);
  return " " + std::string(f.name) + " (" + std::string(f.description) + ")";
}

std::string GraphOutText(const TGraphOutOptions& o) {
  // Joins the format name, the width and HeightPixels() into text of the form "PNG,
  // <width>x<height> pix".
  return std::string(GraphFormatName(o.format)) + ", " + std::to_string(o.width) + "x" +
         std::to_string(o.HeightPixels()) + " pix";
}

std::span<const TPictureType> PictureTypes() { return kPictureTypes; }

const TPictureType* FindPictureType(int number) {
  // Relies on kPictureTypes holding number n at index n - 1.
  if (number < 1 || number > kPictureTypeCount) return nullptr;
  return &kPictureTypes[number - 1];
}

std::vector<int> PictureTypesOf(DataKind kind) {
  std::vector<int> out;
  for (const TPictureType& t : kPictureTypes) {
    // Gives type numbers in table order: for DataKind::Var these are 1 to 6, 11, 12 and 13, and
    // for DataKind::Attr 7 to 10.
    if (t.dataKind == kind) out.push_back(t.number);
  }
  return out;
}

std::string PictureTypeListName(const TPictureType& type) { return " " + std::string(type.name); }

TReportImage TReportImage::New(int type, const TChartOptions& chart, const HistogramOptions& histogram) {
  TReportImage p;
  p.type = static_cast<std::uint8_t>(type);
  // Only the histogram type gets the histogram kind; every other type is a chart. raw stays empty,
  // so the first encoding writes the whole picture.
  p.kind = type == TPictureType::kHistogram ? kHistogramKind : kChart;
  p.chart = chart;
  p.histogram = histogram;
  return p;
}

bool TReportImage::SameFields(const TReportImage& o) const {
  // raw is not compared, so pictures with equal fields are the same whatever bytes they came from.
  return kind == o.kind && type == o.type && flags == o.flags && paramId == o.paramId && chart == o.chart &&
         histogram == o.histogram && oursOptions == o.oursOptions;
}

// --- the record ---

TReportKind TReportKind::New(DataKind kind, TDateTime now) {
  TReportKind k;
  k.dataKind = kind;
  k.changeTime = now;
  return k;
}

bool TReportKind::AddPicture(TReportImage picture) {
  if (pictures.size() >= kMaxPictures) return false;
  pictures.push_back(std::move(picture));
  return true;
}

bool TReportKind::SameFields(const TReportKind& o) const {
  // Unreadable records are equal only when their bytes are equal. Readable ones compare field by
  // field and picture by picture, ignoring raw.
  if (readable != o.readable) return false;
  if (!readable) return raw == o.raw;
  if (pictures.size() != o.pictures.size()) return false;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!pictures[i].SameFields(o.pictures[i])) return false;
  }
  return version == o.version && id == o.id && dataKind == o.dataKind && name == o.name && header == o.header &&
         note == o.note && sourceData == o.sourceData && paramTable == o.paramTable &&
         processPicture == o.processPicture && creationTime == o.creationTime && params == o.params &&
         columns == o.columns && fonts == o.fonts && attestIcons == o.attestIcons && valueScale == o.valueScale &&
         graph == o.graph && changeTime == o.changeTime && application == o.application &&
         extended == o.extended && extendedMethod == o.extendedMethod;
}

TReportKind DecodeReportKind(std::string_view b) {
  TReportKind k;
  k.raw = std::string(b);
  // A record failing the head check keeps only its bytes and, when long enough, its identifier.
  // The list can then hold its place and keep that identifier taken.
  if (!ReadRecordHead(b, kSignature, TReportKind::kSize, TReportKind::kVersion, k.id)) {
    k.readable = false;
    return k;
  }
  k.version = GetU8(b, off::kVersion);
  k.dataKind = static_cast<DataKind>(GetU8(b, off::kDataKind));
  k.name = GetShortText(b, off::kName, TReportKind::kTextMax);
  k.header = GetShortText(b, off::kHeader, TReportKind::kTextMax);
  k.note = GetShortText(b, off::kNote, TReportKind::kTextMax);
  k.sourceData = Flag(b, off::kSourceData);
  k.paramTable = Flag(b, off::kParamTable);
  k.processPicture = Flag(b, off::kProcessPicture);
  k.creationTime = Flag(b, off::kCreationTime);

  // Stored counts are clamped to the maxima of the selection, the column set and the picture list.
  const std::size_t paramCount = std::min<std::size_t>(GetU8(b, off::kParams), TParamSelection::kMaxCount);
  k.params.reference = GetI32(b, off::kParams + kSelReference);
  for (std::size_t i = 0; i < paramCount; ++i) k.params.ids.push_back(GetI32(b, off::kParams + kSelIds + 4 * i));

  const std::size_t columnCount = std::min<std::size_t>(GetU16(b, off::kColumns + kColCount), TColumnSet::kMaxCount);
  for (std::size_t i = 0; i < columnCount; ++i) {
    const std::size_t at = off::kColumns + kColEntries + i * kColEntrySize;
    TReportColumn c{GetU16(b, at), GetU16(b, at + 2), GetU16(b, at + 4), GetU8(b, at + 6)};
    // Columns whose number the parameter table does not know are left out of the value. The
    // encoder compares against raw decoded the same way, so such entries stay in the bytes until
    // the column set is edited.
    if (TColPrototypeSet::ParameterTable().Find(c.number) == nullptr) continue;
    k.columns.columns.push_back(c);
  }

  const std::size_t pictureCount = std::min<std::size_t>(GetU8(b, off::kPictureCount), TReportKind::kMaxPictures);
  for (std::size_t i = 0; i < pictureCount; ++i) {
    k.pictures.push_back(DecodePicture(b.substr(off::kPictures + i * TReportImage::kSize, TReportImage::kSize)));
  }
  k.fonts.Decode(b.substr(off::kFonts, TReportFonts::kSize));
  k.attestIcons = Flag(b, off::kIcons);
  const std::uint8_t scale = GetU8(b, off::kValueScale);
  // A value scale above kMaxValueScale, and a change time that is not finite, read as 0.
  k.valueScale = scale <= kMaxValueScale ? scale : 0;
  k.graph = TGraphOutOptions::Decode(b.substr(off::kGraph, TGraphOutOptions::kSize));
  const double time = GetF64(b, off::kChangeTime);
  k.changeTime = std::isfinite(time) ? time : 0;
  k.application = Flag(b, off::kApplication);
  // The extension is read only when its marker and version match. extended keeps just the tests
  // and intervals bits, and a method above 3 reads as 0.
  if (b.substr(off::kExtension, 2) == kExtensionMarker && GetU8(b, off::kExtension + 2) == kExtensionVersion) {
    k.extended = GetU8(b, off::kExtension + 3) & (TReportKind::kExtendedTests | TReportKind::kExtendedIntervals);
    const std::uint8_t method = GetU8(b, off::kExtension + 4);
    k.extendedMethod = method <= 3 ? method : 0;
  }
  return k;
}

std::string EncodeReportKind(const TReportKind& k) {
  // Unreadable records go back exactly as they were read.
  if (!k.readable) return k.raw;
  const bool fresh = k.raw.size() != TReportKind::kSize;
  std::string b = fresh ? std::string(TReportKind::kSize, '\0') : k.raw;
  TReportKind was;
  if (!fresh) {
    was = DecodeReportKind(k.raw);
    // Bytes that do not read as a record of ours are replaced as a whole.
    if (!was.readable) return EncodeReportKind([&] {
        TReportKind copy = k;
        copy.raw.clear();
        return copy;
      }());
  }
  // Only a fresh record gets the signature written; a record that was read already carries it.
  if (fresh) b.replace(0, 4, kSignature);
  // put8 builds the writer for Lay. It captures the offset and the value by copy and the buffer by
  // reference.
  const auto put8 = [&](std::size_t at, std::uint8_t v) { return [&b, at, v] { PutU8(b, at, v); }; };
  Lay(fresh, k.version, was.version, put8(off::kVersion, k.version));
  Lay(fresh, k.id, was.id, [&] { PutU16(b, off::kId, k.id); });
  Lay(fresh, k.dataKind, was.dataKind, put8(off::kDataKind, static_cast<std::uint8_t>(k.dataKind)));
  PutShortIfChanged(b, fresh, off::kName, k.name, was.name);
  PutShortIfChanged(b, fresh, off::kHeader, k.header, was.header);
  PutShortIfChanged(b, fresh, off::kNote, k.note, was.note);
  Lay(fresh, k.sourceData, was.sourceData, put8(off::kSourceData, k.sourceData));
  Lay(fresh, k.paramTable, was.paramTable, put8(off::kParamTable, k.paramTable));
  Lay(fresh, k.processPicture, was.processPicture, put8(off::kProcessPicture, k.processPicture));
  Lay(fresh, k.creationTime, was.creationTime, put8(off::kCreationTime, k.creationTime));

  Lay(fresh, k.params.reference, was.params.reference,
      [&] { PutI32(b, off::kParams + kSelReference, k.params.reference); });
  // A changed identifier list rewrites the count and every slot. Slots past the new count are
  // zeroed, so no stale identifiers remain.
  Lay(fresh, k.params.ids, was.params.ids, [&] {
    const std::size_t n = std::min(k.params.ids.size(), TParamSelection::kMaxCount);
    PutU8(b, off::kParams, static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < TParamSelection::kMaxCount; ++i) {
      PutI32(b, off::kParams + kSelIds + 4 * i, i < n ? k.params.ids[i] : 0);
    }
  });
  Lay(fresh, k.columns, was.columns, [&] {
    const std::size_t n = std::min(k.columns.columns.size(), TColumnSet::kMaxCount);
    PutU16(b, off::kColumns + kColCount, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < TColumnSet::kMaxCount; ++i) {
      const std::size_t at = off::kColumns + kColEntries + i * kColEntrySize;
      const TReportColumn c = i < n ? k.columns.columns[i] : TReportColumn{};
      PutU16(b, at, c.number);
      PutU16(b, at + 2, c.reserved);
      PutU16(b, at + 4, c.width);
      PutU8(b, at + 6, c.flag);
    }
  });

  // Each picture in use goes through EncodePicture, which keeps the bytes of unchanged fields.
  // Slots that held a picture before and now lie past the count are zeroed; slots never used are
  // left alone. With three pictures read and one deleted, slots 0 and 1 are re-encoded, slot 2 is
  // zeroed, and the count byte goes from 3 to 2.
  const std::size_t pictureCount = std::min(k.pictures.size(), TReportKind::kMaxPictures);
  Lay(fresh, pictureCount, was.pictures.size(), put8(off::kPictureCount, static_cast<std::uint8_t>(pictureCount)));
  for (std::size_t i = 0; i < TReportKind::kMaxPictures; ++i) {
    const std::size_t at = off::kPictures + i * TReportImage::kSize;
    if (i < pictureCount) {
      b.replace(at, TReportImage::kSize, EncodePicture(k.pictures[i]));
    } else if (i < was.pictures.size()) {
      b.replace(at, TReportImage::kSize, TReportImage::kSize, '\0');  // a picture removed
    }
  }
  Lay(fresh, k.fonts, was.fonts, [&] { b.replace(off::kFonts, TReportFonts::kSize, k.fonts.Encode()); });
  Lay(fresh, k.attestIcons, was.attestIcons, put8(off::kIcons, k.attestIcons));
  Lay(fresh, k.valueScale, was.valueScale, put8(off::kValueScale, k.valueScale));
  Lay(fresh, k.graph, was.graph, [&] { b.replace(off::kGraph, TGraphOutOptions::kSize, k.graph.Encode()); });
  Lay(fresh, k.changeTime, was.changeTime, [&] { PutF64(b, off::kChangeTime, k.changeTime); });
  Lay(fresh, k.application, was.application, put8(off::kApplication, k.application));
  // The extension is written only when its values differ from those read. A fresh record compares
  // with zeros, so without extended analysis the area stays zero.
  if (k.extended != was.extended || k.extendedMethod != was.extendedMethod) {
    b.replace(off::kExtension, 2, kExtensionMarker);
    PutU8(b, off::kExtension + 2, kExtensionVersion);
    PutU8(b, off::kExtension + 3, k.extended);
    PutU8(b, off::kExtension + 4, k.extendedMethod);
  }
  return b;
}

std::string ReportKindSummary(const TReportKind& k) {
  // The first line gives all parameters or their count, then the picture count and the graph
  // output. The second gives the sections turned on, in this order, joined by commas. The two
  // lines are separated by CR LF.
  std::string first = k.params.All() ? "Все параметры"
                                     : PluralRu(static_cast<std::int64_t>(k.params.ids.size()), " параметр", "", "а", "ов");
  if (!k.pictures.empty()) {
    first += ", " + PluralRu(static_cast<std::int64_t>(k.pictures.size()), " рисун", "ок", "ка", "ков") + " (" +
             GraphOutText(k.graph) + ")";
  }
  std::string second;
  const std::pair<bool, std::string_view> sections[] = {{k.processPicture, "Рисунок процесса"},
                                                        {k.paramTable, "Характеристики параметров"},
                                                        {k.sourceData, "Исходные данные"},
                                                        {k.creationTime, "Время"},
                                                        {k.application, "Приложение"},
                                                        {k.extended != 0 || k.extendedMethod != 0, "Расширенный анализ"}};
  for (const auto& [on, text] : sections) {
    if (!on) continue;
    if (!second.empty()) second += ", ";
    second += text;
  }
  return first + "\r\n" + second;
}

// --- lists ---

bool ReadRecordHead(std::string_view b, std::string_view signature, std::size_t size, std::uint8_t version,
                    std::uint16_t& id) {
  // The identifier at bytes 5 and 6 is read whenever those bytes exist, even for a record that
  // fails the rest of the check.
  if (b.size() >= off::kDataKind) id = GetU16(b, off::kId);
  return b.size() == size && b.substr(0, signature.size()) == signature && GetU8(b, off::kVersion) == version &&
         IsValidKind(GetU8(b, off::kDataKind));
}

std::uint16_t NextRecordId(std::span<const std::uint16_t> used) {
  std::uint16_t largest = 0;
  for (const std::uint16_t id : used) largest = std::max(largest, id);
  // For example, used identifiers {3, 7} give 8, and none gives 1.
  if (largest < 0xFFFF) return static_cast<std::uint16_t>(largest + 1);
  // The largest + 1 would wrap to 0, an identifier nothing can be found by.
  const std::set<std::uint16_t> taken(used.begin(), used.end());
  // Searches from 1 for a gap: used {65535, 1, 2} gives 3. With all of 1 to 65535 taken, the
  // result is 0.
  for (std::uint32_t id = 1; id <= 0xFFFF; ++id) {
    if (taken.count(static_cast<std::uint16_t>(id)) == 0) return static_cast<std::uint16_t>(id);
  }
  return 0;
}

int TReportKindList::CountOf(DataKind kind) const {
  // Only readable records are counted.
  return static_cast<int>(
      std::count_if(items.begin(), items.end(), [&](const TReportKind& k) { return k.readable && k.dataKind == kind; }));
}

bool TReportKindList::CanDelete(int position) const {
  if (position < 1 || position > Count()) return false;
  const TReportKind& k = items[static_cast<std::size_t>(position - 1)];
  // A record can be deleted only when it is readable and another readable record of its data kind
  // remains, so each data kind present keeps at least one.
  return k.readable && CountOf(k.dataKind) > 1;
}

TReportKindList ReadReportKinds(const DatasetSettingAreas& areas) {
  TReportKindList list;
  // Setting areas beyond kMaxCount are not read, and the list starts with changed false.
  const std::size_t n = std::min(areas.reportKinds.size(), TReportKindList::kMaxCount);
  for (std::size_t i = 0; i < n; ++i) list.items.push_back(DecodeReportKind(areas.reportKinds[i]));
  return list;
}

void WriteReportKinds(DatasetSettingAreas& areas, const TReportKindList& list) {
  // Replaces every area with the list's records in order, writing unreadable ones as their
  // original bytes.
  areas.reportKinds.clear();
  for (const TReportKind& k : list.items) areas.reportKinds.push_back(EncodeReportKind(k));
}

TReportKind DefaultReportKind(DataKind kind, TDateTime now) {
  TReportKind k = TReportKind::New(kind, now);
  k.sourceData = true;
  const bool var = kind == DataKind::Var;
  // Default records take the fixed identifiers 1 and 2 and only the source data section. Their
  // columns are added by number, and Add skips any number the parameter table does not know.
  k.id = var ? 1 : 2;
  k.name = var ? "Обычный отчет для количественных данных" : "Обычный отчет для альтернативных данных";
  static constexpr int kVarColumns[] = {1, 2, 4, 7, 14, 15};
  static constexpr int kAttrColumns[] = {1, 2, 16, 17};
  for (const int n : var ? std::span<const int>(kVarColumns) : std::span<const int>(kAttrColumns)) k.columns.Add(n);
  return k;
}

void AddDefaultReportKinds(TDatasetSPC& dataset, TDateTime now) {
  TReportKindList list;
  // keepId keeps identifiers 1 and 2 rather than numbering them anew. The areas' previous report
  // kinds are replaced.
  list.Add(DefaultReportKind(DataKind::Var, now), true);
  list.Add(DefaultReportKind(DataKind::Attr, now), true);
  WriteReportKinds(dataset.settings, list);
  // The report setups of a new dataset start from "all samples" (the creator is filled in by
  // the program, which knows the user).
  SetDefaultReportSetups(dataset.settings, {});
}

int ResolveReportKind(const TReportKindList& list, DataKind kind, std::int64_t chosenId) {
  // The chosen identifier wins when it names a readable record of the wanted kind. Otherwise the
  // first readable record of that kind is used, or 0 when there is none.
  if (const int at = list.Find(chosenId); at != 0 && list.items[static_cast<std::size_t>(at - 1)].dataKind == kind) {
    return at;
  }
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i].readable && list.items[i].dataKind == kind) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool EnsureReportKind(TReportKindList& list, DataKind kind, TDateTime now) {
  // A default with a new identifier is added only when no readable record of the kind exists. True
  // means one was added; false means one was already present or the list was full.
  if (list.CountOf(kind) > 0) return false;
  return list.Add(DefaultReportKind(kind, now)) != 0;
}

// An empty result means the edit can be accepted; otherwise the first failed check is returned.
// The checks, in order: an empty trimmed name; a name SameText matches with another readable
// record's, the edited position excluded; no parameters when only selected ones are used; and no
// columns with the parameter table on.
std::string ReportKindOkError(const TReportKind& edited, const TReportKindList& list, int position, bool onlySelected) {
  const std::string_view name = Trim(edited.name);
  if (name.empty()) return "Не указано название шаблона отчета";
  for (int i = 1; i <= list.Count(); ++i) {
    const TReportKind& other = list.items[static_cast<std::size_t>(i - 1)];
    if (i != position && other.readable && SameText(Trim(other.name), name)) {
      return "Указанное название совпадает с названием другого шаблона отчета";
    }
  }
  if (onlySelected && edited.params.ids.empty()) return "Не выбраны параметры набора данных";
  if (edited.paramTable && edited.columns.columns.empty()) return "Не выбраны характеристики параметров";
  return {};
}

std::string ReportKindEditorCaption(DataKind kind) {
  return "Шаблон отчета по " + std::string(KindStem(kind)) + "ным данным";
}

std::string ReportKindEditorRefusal(const TDatasetSPC& dataset, DataKind kind) {
  // Empty when the dataset has a parameter of the kind; otherwise the refusal text.
  if (dataset.CountOfKind(kind) > 0) return {};
  return "В наборе нет ни одного " + std::string(KindStem(kind)) + "ного параметра";
}

std::string ReportKindChangedText(const TReportKind& kind) { return "Изменено: " + DateTimeText(kind.changeTime); }

void SelectEveryParameter(TReportKind& kind, const TDatasetSPC& dataset) {
  // The reference is saved because Add makes the first identifier added the reference. A nonzero
  // previous reference is put back; a zero one leaves the kind's first parameter as reference.
  // Parameters beyond the selection's maximum are skipped by Add.
  const std::int32_t reference = kind.params.reference;
  kind.params.ids.clear();
  for (int i = 1; i <= dataset.ParameterCount(); ++i) {
    const TSPCParameter& p = *dataset.Parameter(i);
    if (p.kind == kind.dataKind) kind.params.Add(p.id);
  }
  if (reference != 0) kind.params.reference = reference;
}

std::string PictureParameterText(const TReportImage& picture, const TDatasetSPC& dataset) {
  // A picture not bound to one parameter gets the general-list text. A bound one gets the name of
  // the dataset parameter with its identifier, or the unknown-parameter text when no parameter
  // matches.
  if (!picture.OneParameter()) return "<общий список>";
  for (int i = 1; i <= dataset.ParameterCount(); ++i) {
    if (dataset.Parameter(i)->id == picture.paramId) return dataset.Parameter(i)->name;
  }
  return "<неизвестный параметр>";
}

std::string ReportListsLogLine(int reportKinds, int attestationKinds) {
  // Log text giving the number of report kinds and of attestation kinds.
  return "Change SPC Reports options: Rep=" + std::to_string(reportKinds) + " patterns; Att=" +
         std::to_string(attestationKinds) + " kinds";
}

}  // namespace mv
