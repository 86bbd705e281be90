#pragma once
// Report kinds ("шаблоны отчетов"): which parameters, sections, table columns, pictures and fonts
// a dataset report holds. The dataset file carries each kind as a 10088-byte record (little-endian,
// packed); the data model in src/spc keeps those bytes, and this file reads them into
// TReportKind and lays edited fields back over them.
//
// Record layout (offsets in bytes):
//      0   4  "REPK"                          4   1  version (1)
//      5   2  identifier (u16)                7   1  data kind (1 quantitative, 2 attribute)
//      8  81  name (short text 80)           89  81  default header     170  81  note
//    251   1  source data sheet             252   1  parameter table
//    253   1  process picture               254   1  creation date and time
//    255  88  parameter selection: count (0..20, 0 = all), 3 reserved, reference id (i32),
//             20 ids (i32)
//    343 288  column set: catalogue reference (4, meaningless on disk), reserved (2), count
//             (u16, 0..40), 40 x {number u16, reserved u16, width u16, flag u8}
//    631   1  picture count (0..5)          632 9160  5 x picture (1832 bytes each)
//   9792 246  report fonts                10038   1  yes/no icons in the attestation table
//  10039   1  attribute value scale (0 share, 1 percent, 2 PPM)
//  10040   4  reserved                    10044   8  graph output: width u16, height % u16,
//                                                    format u8, flags u8, 2 reserved
//  10052   8  change time (double)        10060   4  reserved
//  10064   1  application information     10065  23  reserved, of which our extension uses
//             10065 "XA", 10067 its version (1), 10068 flags (bit 0 normality tests, bit 1
//             intervals of the indices), 10069 capability method for data that are not normal
//             (0 none, 1 Box-Cox, 2 Johnson, 3 percentile); read only behind its marker
//
// Picture (1832 bytes): kind (1 chart, 2 histogram), type (1..13), flags u16 (bit 0: one
// parameter), 10 reserved, parameter id (i32) at 14, 16 reserved, then at 34 the chart options
// record (1798 bytes) or the histogram options record (its 821 bytes, the rest unused).
//
// Reading keeps the bytes; encoding lays each field that differs from what those bytes read as
// over them, so reserved areas, the unused rest of short texts and unedited picture options stay
// as read, and a record read and written unedited comes out byte for byte the same. A record
// without the signature, of another version or of an unknown data kind is kept whole and marked
// unreadable.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/chart_options.h"
#include "analysis/histogram_options.h"
#include "core/date_time.h"
#include "reports/record_list.h"
#include "reports/report_fonts.h"
#include "spc/spc_types.h"

namespace mv {

class TDatasetSPC;
struct DatasetSettingAreas;

// The parameters of a report: none listed means every parameter of the data kind.
struct TParamSelection {
  static constexpr std::size_t kSize = 88;
  static constexpr std::size_t kMaxCount = 20;

  std::int32_t reference = 0;  // the parameter a multi-parameter chart shows first
  std::vector<std::int32_t> ids;

  bool All() const { return ids.empty(); }
  // Appends an identifier; ignored (false) once 20 are listed. The first one added becomes the
  // reference.
  bool Add(std::int32_t id);

  bool operator==(const TParamSelection&) const = default;
};

struct TReportColumn {
  std::uint16_t number = 0;  // 1..26 in the parameter table's catalogue
  std::uint16_t reserved = 0;
  std::uint16_t width = 0;
  std::uint8_t flag = 0;
  bool operator==(const TReportColumn&) const = default;
};

// The columns of the parameter table.
struct TColumnSet {
  static constexpr std::size_t kSize = 288;
  static constexpr std::size_t kMaxCount = 40;

  std::vector<TReportColumn> columns;

  // Appends column `number` with the catalogue's width; refused (false) at 40 columns or for a
  // number outside the catalogue.
  bool Add(int number);
  std::vector<int> Numbers() const;

  bool operator==(const TColumnSet&) const = default;
};

enum class GraphFormat : std::uint8_t { Jpeg = 0, Bmp = 1, Png = 2 };

// Size and format of the report's pictures.
struct TGraphOutOptions {
  static constexpr std::size_t kSize = 8;
  static constexpr std::uint8_t kCentre = 1;
  static constexpr std::uint16_t kMinWidth = 200;  // read rule
  static constexpr std::uint16_t kMaxWidth = 2000;
  static constexpr std::uint16_t kDialogMinWidth = 300;
  static constexpr std::uint16_t kMinHeightPercent = 30;
  static constexpr std::uint16_t kMaxHeightPercent = 150;

  std::uint16_t width = 1000;
  std::uint16_t heightPercent = 80;
  GraphFormat format = GraphFormat::Jpeg;
  std::uint8_t flags = kCentre;
  std::uint16_t reserved = 0;

  int HeightPixels() const { return width * heightPercent / 100; }
  bool Centred() const { return (flags & kCentre) != 0; }

  // The 8 bytes as stored, and the read rule over them: width 0 gives 1000, otherwise it is
  // clamped to 200..2000; the percent is clamped to 30..150; an unknown format is JPEG.
  std::string Encode() const;
  static TGraphOutOptions Decode(std::string_view bytes8);

  bool operator==(const TGraphOutOptions&) const = default;
};

// "JPEG", "BMP", "PNG"; the extension ("jpg", "bmp", "png"); the list entry
// (" JPEG (малый объем, быстрая загрузка)").
std::string_view GraphFormatName(GraphFormat format);
std::string_view GraphFormatExtension(GraphFormat format);
std::string GraphFormatListEntry(GraphFormat format);
inline constexpr int kGraphFormatCount = 3;
// "JPEG, 1000x800 pix".
std::string GraphOutText(const TGraphOutOptions& options);

// One picture type of a report.
struct TPictureType {
  int number = 0;  // 1..13
  std::string_view name;
  std::string_view code;
  DataKind dataKind = DataKind::Var;
  std::array<std::optional<ChartKind>, 2> chartKinds{};  // the upper and lower chart; none for the histogram
  bool Histogram() const { return number == kHistogram; }
  static constexpr int kHistogram = 11;
};
inline constexpr int kPictureTypeCount = 13;
std::span<const TPictureType> PictureTypes();
// nullptr outside 1..13.
const TPictureType* FindPictureType(int number);
// The types offered for a data kind, in catalogue order.
std::vector<int> PictureTypesOf(DataKind kind);
// The name as lists show it: a leading blank.
std::string PictureTypeListName(const TPictureType& type);

// A picture of a report kind.
struct TReportImage {
  static constexpr std::size_t kSize = 1832;
  static constexpr std::size_t kOptionsOffset = 34;
  static constexpr std::uint16_t kOneParameter = 1;
  static constexpr std::uint8_t kChart = 1;
  static constexpr std::uint8_t kHistogramKind = 2;

  std::uint8_t kind = kChart;  // kChart or kHistogramKind
  std::uint8_t type = 1;       // 1..13 (other values are kept as read; a report skips them)
  std::uint16_t flags = 0;
  std::int32_t paramId = 0;  // when kOneParameter is set
  // The options of the picture's window, by kind. `oursOptions` is false when the bytes held no
  // options record of ours (earlier programs): the fields are then the defaults and the bytes
  // are rewritten only once the options are edited.
  TChartOptions chart;
  HistogramOptions histogram;
  bool oursOptions = true;
  std::string raw;  // the bytes read (empty: a new picture)

  bool OneParameter() const { return (flags & kOneParameter) != 0; }
  // A new picture of `type` with the given window options (the program's current ones).
  static TReportImage New(int type, const TChartOptions& chart, const HistogramOptions& histogram);

  // Equal in every field; the bytes kept are not compared.
  bool SameFields(const TReportImage& other) const;
};

// The scale attribute values are shown in.
inline constexpr std::uint8_t kMaxValueScale = 2;

struct TReportKind {
  static constexpr std::size_t kSize = 10088;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::size_t kTextMax = 80;
  static constexpr std::size_t kMaxPictures = 5;

  bool readable = true;  // false: only `raw` (and `id`, as far as the bytes give one) mean anything
  std::uint8_t version = kVersion;
  std::uint16_t id = 0;
  DataKind dataKind = DataKind::Var;
  std::string name;
  std::string header;
  std::string note;
  bool sourceData = false;
  bool paramTable = true;
  bool processPicture = true;
  bool creationTime = true;
  TParamSelection params;
  TColumnSet columns;
  std::vector<TReportImage> pictures;
  TReportFonts fonts;
  bool attestIcons = true;
  std::uint8_t valueScale = 0;
  TGraphOutOptions graph;
  TDateTime changeTime = 0;
  bool application = true;
  // The extended analysis after the parameter table (quantitative data only).
  static constexpr std::uint8_t kExtendedTests = 1, kExtendedIntervals = 2;
  std::uint8_t extended = 0;        // kExtended* flags
  std::uint8_t extendedMethod = 0;  // 0 none, else the CapMethod value (1..3)
  std::string raw;  // the bytes read (empty: a new record)

  // A new report kind as the editor starts it, changed at `now`.
  static TReportKind New(DataKind kind, TDateTime now);
  // False at five pictures.
  bool AddPicture(TReportImage picture);

  // Equal in every field; the bytes kept are compared only for unreadable records.
  bool SameFields(const TReportKind& other) const;
};

// Reads a record from exactly kSize bytes (other lengths give an unreadable record keeping them).
TReportKind DecodeReportKind(std::string_view bytes);
// The record's bytes: an unreadable record gives its bytes unchanged.
std::string EncodeReportKind(const TReportKind& kind);

// Two lines joined by CR LF: the parameters and pictures, then the sections that are on.
std::string ReportKindSummary(const TReportKind& kind);

// Messages of the list and the editor (shown as error windows that are not logged).
inline constexpr std::string_view kReportKindLimitText =
    "Количество шаблонов отчетов достигло предела, новый добавить невозможно";
inline constexpr std::string_view kPictureLimitText = "Количество рисунков достигло предела. Новый добавить невозможно";
inline constexpr std::string_view kOnlyReportKindText =
    "Недопустимо удалять единственный шаблон отчета. Если нужно, измените его содержание";


// The report kinds of a dataset, in file order.
class TReportKindList : public RecordList<TReportKind, 50> {
 public:
  // Readable kinds of one data kind (what the lists show).
  int CountOf(DataKind kind) const;
  // The lists refuse to delete the only kind listed for its data kind.
  bool CanDelete(int position) const;
};

TReportKindList ReadReportKinds(const DatasetSettingAreas& areas);
void WriteReportKinds(DatasetSettingAreas& areas, const TReportKindList& list);

// The default kind of a data kind: "Обычный отчет для количественных данных" (source data on,
// columns 1, 2, 4, 7, 14, 15) or "Обычный отчет для альтернативных данных" (columns 1, 2, 16, 17).
TReportKind DefaultReportKind(DataKind kind, TDateTime now);
// Gives a new dataset its two report kinds (ids 1 and 2). Every path that makes a dataset calls it.
void AddDefaultReportKinds(TDatasetSPC& dataset, TDateTime now);
// When the list holds no readable kind of `kind`, appends its default; true when it did.
bool EnsureReportKind(TReportKindList& list, DataKind kind, TDateTime now);
// The kind a report of `kind` uses: the one chosen (`chosenId`) while it is in the list for that
// data kind, else the first readable one of that data kind (a dataset's only or default kind);
// its position, 0 when the list holds none.
int ResolveReportKind(const TReportKindList& list, DataKind kind, std::int64_t chosenId);

// The report kind editor's checks on OK, in order: a name, one no other kind has (letter case
// aside), a parameter ticked when "только выбранные" is chosen, a column when the parameter table
// is on. The message of the first that fails, "" when all hold. `position` is the edited kind's
// place in the list (0 for a new kind).
std::string ReportKindOkError(const TReportKind& edited, const TReportKindList& list, int position, bool onlySelected);

// The editor's texts: "Шаблон отчета по количественным данным"; the refusal to open it when the
// dataset has no parameter of the data kind ("В наборе нет ни одного количественного параметра",
// "" when it has one); the info line "Изменено: 08.03.2024 18:00".
std::string ReportKindEditorCaption(DataKind kind);
std::string ReportKindEditorRefusal(const TDatasetSPC& dataset, DataKind kind);
std::string ReportKindChangedText(const TReportKind& kind);
// "все, имеющиеся в наборе данных": the identifiers of every parameter of the data kind now
// (at most 20), the first becoming the reference when none was chosen yet.
void SelectEveryParameter(TReportKind& kind, const TDatasetSPC& dataset);
// A picture's entry in the picture list's parameter column: the parameter's name,
// "<общий список>" for all of the report's parameters, "<неизвестный параметр>" when it is gone.
std::string PictureParameterText(const TReportImage& picture, const TDatasetSPC& dataset);

// "Change SPC Reports options: Rep=2 patterns; Att=0 kinds".
std::string ReportListsLogLine(int reportKinds, int attestationKinds);

}  // namespace mv
