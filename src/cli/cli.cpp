/*
 * Holds the morvalen-cli command table and RunCli. RunCli picks a command by its first argument,
 * answers --help and --version, prints a command's usage when --help or -h follows it, and reports
 * a failed allocation as an ordinary failure. The table starts as kCommands; RegisterCommand
 * replaces an entry of the same name or appends a new one. This file also implements gages, info,
 * a pdf command that only refuses, create, and the table part of import. The last two share
 * CreateArgs and TakeCreateOption, the OutputAllowed check, a fixed clock and seeded identifiers
 * for repeatable files, a whole-file mapping of the table, and WriteBuiltDataset, which builds,
 * writes and counts the dataset.
 */
#include "cli/cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <system_error>
#include <thread>
#include <string_view>

#include "cli/attest_command.h"
#include "cli/capability_command.h"
#include "cli/correlation_command.h"
#include "cli/chart_command.h"
#include "cli/export_command.h"
#include "cli/gauge_type1_command.h"
#include "cli/import_command.h"
#include "cli/msa_command.h"
#include "cli/smp_import_command.h"
#include "cli/table_import_command.h"
#include "cli/cli_support.h"
#include "cli/drawing.h"
#include "cli/filter_command.h"
#include "cli/params_command.h"
#include "cli/report_command.h"
#include "cli/samples_command.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/mapped_file.h"
#include "core/numbers.h"
#include "core/text.h"
#include "import/csv_table.h"
#include "import/file_import.h"
#include "import/table_dataset.h"
#include "import/worksheet_rows.h"
#include "import/workbook.h"
#include "platform/clock.h"
#include "platform/id_source.h"
#include "platform/services.h"
#include "reports/report_kinds.h"
#include "spc/gages.h"
#include "spc/spc_file.h"

namespace mv::cli {
namespace {

int RunGages(Args args, std::ostream& out, std::ostream& err) {
  // Takes exactly one argument, the gauge file. It prints one JSON object with the file's name,
  // the gauge count and each gauge's fields.
  if (args.size() != 1) {
    err << "gages: expected one file name\n";
    return kExitUsage;
  }
  std::string bytes;
  // The whole file is read into memory. A missing, unreadable or oversized file all get the same
  // message, which states the size limit.
  if (!LoadFileToString(args[0], bytes, true)) {
    err << "gages: cannot read " << args[0] << " (missing, unreadable or larger than " << kMaxFileStringSize
        << " bytes)\n";
    return kExitFailed;
  }
  TGageSet list;
  if (!list.LoadFromString(bytes)) {
    err << "gages: " << args[0] << ": " << list.LastError << "\n";
    return kExitFailed;
  }
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(args[0]));
  w.Field("count", list.Count());
  w.Key("gauges");
  w.BeginArray();
  // Gauges are numbered from 1, as Item takes them.
  for (int i = 1; i <= list.Count(); ++i) {
    const TGage& g = *list.Item(i);
    w.BeginObject();
    w.Field("id", g.id);
    w.Field("name", SafeUtf8(g.name));
    w.Field("fullName", SafeUtf8(g.fullName));
    w.Field("serialNumber", SafeUtf8(g.serialNumber));
    w.Field("deviceId", SafeUtf8(g.deviceId));
    w.Field("unit", SafeUtf8(g.unit));
    w.Field("decimals", g.decimals);
    w.Field("note", SafeUtf8(g.note));
    w.Key("range");
    w.BeginObject();
    // A bound the range does not hold is left out of the object rather than written as null.
    if (const auto lower = g.range.Get(ValueRange::kLower)) w.Field("min", *lower);
    if (const auto upper = g.range.Get(ValueRange::kUpper)) w.Field("max", *upper);
    w.EndObject();
    w.Field("rangeText", SafeUtf8(g.range.BoundsText()));
    // As the gauge list and the profiles show it: with the unit.
    w.Field("measuringRange", SafeUtf8(RangeText(g, true)));
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.Done();
  return kExitOk;
}

// --- info ---

void WriteParameter(JsonWriter& w, int position, const TSPCParameter& p) {
  // In the info command's parameter entry, "position" is the 1-based place in the dataset's list.
  // "order" is the parameter's own stored position field, written separately.
  w.BeginObject();
  w.Field("position", position);
  w.Field("id", p.id);
  w.Field("kind", KindCode(p.kind));
  w.Field("order", p.position);
  w.Field("name", SafeUtf8(p.name));
  w.Field("shortName", SafeUtf8(p.shortName));
  w.Field("unit", SafeUtf8(p.unit));
  w.Field("decimals", p.decimals);
  // The attribute type is written only for attribute parameters.
  if (p.kind == DataKind::Attr) w.Field("attrType", AttrTypeCode(p.Type()));
  w.Key("tolerance");
  WriteTolerance(w, p);
  w.Key("dataLimits");
  w.BeginObject();
  WriteOptional(w, "min", p.dataLimits.Get(ValueRange::kLower));
  WriteOptional(w, "max", p.dataLimits.Get(ValueRange::kUpper));
  WriteOptional(w, "default", p.dataLimits.Get(ValueRange::kTarget));
  w.EndObject();
  w.Key("regulationLimits");
  w.BeginObject();
  WriteOptional(w, "lrl", p.Lrl());
  WriteOptional(w, "url", p.Url());
  w.EndObject();
  w.Field("flags", p.Flags());
  // The flags are written again through HexUpper with width 4, followed by "h", beside the decimal
  // value.
  w.Field("flagsHex", HexUpper(p.Flags(), 4) + "h");
  w.EndObject();
}

void WriteBlock(JsonWriter& w, int position, const TSPCBlock& b) {
  w.BeginObject();
  w.Field("position", position);
  w.Field("id", b.id);
  w.Field("name", SafeUtf8(b.name));
  w.Field("kind", KindCode(b.kind));
  // The sampling mode is written as the enum's integer value.
  w.Field("samplingMode", static_cast<int>(b.mode));
  w.Field("fixedSampleSize", b.fixedSampleSize);
  w.Field("samples", b.SampleCount());
  w.Field("points", b.stats.totalPoints);
  w.Field("activeSamples", b.stats.activeSamples);
  // The period runs from the block's first sample to its last.
  w.Field("period", SafeUtf8(b.PeriodText(1, b.SampleCount())));
  w.EndObject();
}

int RunInfo(Args args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "info: expected one file name\n";
    return kExitUsage;
  }
  const auto dataset = ReadDataFile("info", args[0], err);
  if (!dataset) return kExitFailed;
  const TDatasetSPC& ds = *dataset;
  // Totals over every block: the sample counts, and each block's stored totalPoints.
  int samples = 0;
  int points = 0;
  for (int i = 1; i <= ds.BlockCount(); ++i) {
    samples += ds.Block(i)->SampleCount();
    points += ds.Block(i)->stats.totalPoints;
  }
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(args[0]));
  w.Field("id", ds.id);
  w.Field("example", ds.IsExample());
  // Only whether a password hash is set is printed, never the hash itself.
  w.Field("passwordProtected", ds.passwordHash != 0);
  w.Key("process");
  w.BeginObject();
  w.Field("name", SafeUtf8(ds.processName));
  w.Field("comment", SafeUtf8(ds.comment));
  w.Field("department", SafeUtf8(ds.department));
  w.Field("detail", SafeUtf8(ds.detail));
  w.Field("operation", SafeUtf8(ds.operation));
  w.Field("note", SafeUtf8(ds.note));
  w.Field("responsible", SafeUtf8(ds.responsible));
  w.EndObject();
  w.Key("counts");
  w.BeginObject();
  w.Field("parameters", ds.ParameterCount());
  w.Field("varParameters", ds.CountOfKind(DataKind::Var));
  w.Field("attrParameters", ds.CountOfKind(DataKind::Attr));
  w.Field("blocks", ds.BlockCount());
  w.Field("samples", samples);
  w.Field("points", points);
  w.EndObject();
  w.Key("parameters");
  w.BeginArray();
  for (int i = 1; i <= ds.ParameterCount(); ++i) WriteParameter(w, i, *ds.Parameter(i));
  w.EndArray();
  w.Key("blocks");
  w.BeginArray();
  for (int i = 1; i <= ds.BlockCount(); ++i) WriteBlock(w, i, *ds.Block(i));
  w.EndArray();
  WriteDatasetKinds(w, ds);
  w.EndObject();
  w.Done();
  return kExitOk;
}

// Printing a report needs the toolkit's layout: the drawing add-on puts its own pdf here.
int RunPdf(Args, std::ostream&, std::ostream& err) {
  // The default pdf entry only refuses. A drawing add-on takes its place by registering a command
  // of the same name, which RegisterCommand puts in this entry's slot.
  err << "pdf: this build of morvalen-cli has no GUI and cannot print reports\n";
  return kExitFailed;
}
constexpr std::string_view kPdfDetails = "      Only in builds with the GUI.\n";

// --- create ---

// The whole file, when it is a regular file of at most maxBytes, mapped for reading.
bool MapWholeFile(const std::string& path, std::uintmax_t maxBytes, MappedFile& file, std::string& error) {
  std::error_code code;
  // A missing path, or one that is not a regular file (such as a directory), is refused before its
  // size is asked.
  const auto status = std::filesystem::status(path, code);
  if (code || !std::filesystem::is_regular_file(status)) {
    error = "cannot read " + path + " (missing or not a file)";
    return false;
  }
  // A file above maxBytes is refused with its name and the limit. An error while reading the size
  // gets a plain "cannot read".
  const std::uintmax_t size = std::filesystem::file_size(path, code);
  if (code || size > maxBytes) {
    error = code ? "cannot read " + path : path + " is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  int failure = 0;
  if (!file.Open(path, maxBytes, failure)) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

// What a command says of a table whose file lost bytes while it was read.
std::string ChangedWhileReadText(const std::string& path) {
  return "cannot read " + path + " (the file changed or failed while it was read)";
}

// "NAME=VALUE" at the last '=' (values hold none; a heading might).
bool SplitNamed(std::string_view text, std::string& name, std::string& value) {
  // The split is at the last '=', so "a=b=c" gives name "a=b" and value "c". A text with no '=',
  // or one that starts with '=', has no name and is refused.
  const std::size_t eq = text.rfind('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  name = std::string(text.substr(0, eq));
  value = std::string(text.substr(eq + 1));
  return true;
}

// "LSL:USL[:NOMINAL]", each part a typed number or empty.
bool ParseTolerance(std::string_view text, TableTolerance& t) {
  // "D=1.5:2.5" gives name D, LSL 1.5, USL 2.5 and no nominal. "D=:2.5" leaves LSL unset. "D=1.5"
  // has only one part and is refused.
  std::string value;
  if (!SplitNamed(text, t.name, value)) return false;
  std::optional<double>* parts[] = {&t.lsl, &t.usl, &t.nominal};
  std::size_t count = 0;
  std::size_t pos = 0;
  // Splits the value at ':' into at most three parts. A fourth part is refused at the top of the
  // next round, before it is parsed.
  for (;;) {
    const std::size_t end = std::min(value.find(':', pos), value.size());
    if (count == 3) return false;
    const TypedNumber number = ParseTypedNumber(std::string_view(value).substr(pos, end - pos));
    if (number.status == TypedNumberStatus::Invalid) return false;
    // Only an Ok part is stored. A part of any other status that is not Invalid, such as an empty
    // one, leaves its bound unset.
    if (number.status == TypedNumberStatus::Ok) *parts[count] = number.value;
    ++count;
    if (end == value.size()) break;
    pos = end + 1;
  }
  // At least the LSL and USL parts must be present, even if empty.
  return count >= 2;
}

// The command line of create, checked on its own (the table is checked by the builder).
struct CreateArgs {
  // The data file to write: create's free argument, or import's --out.
  std::string out;
  // The table to read: create's --from-csv, or import's free argument.
  std::string csv;
  // Passed to BuildTableDataset; WriteBuiltDataset turns statistics off on its own copy.
  TableDatasetOptions options;
  bool example = false;    // marked as an example: the program never saves it under its own name
  bool overwrite = false;  // an existing output file may be replaced
  std::optional<TDateTime> fixedTime;  // every time the file carries
  std::optional<std::int32_t> id;      // the dataset's identifier, the seed of the others
};

// Time that stands still at a given moment: each call a step as small as a double allows, so
// the clock still never repeats and every stamp shows that moment.
class FixedClock final : public platform::IClock {
 public:
  // Installs itself as the current clock when built, and puts back the previous clock when
  // destroyed. Instances must therefore end in the reverse order of their creation.
  explicit FixedClock(TDateTime when) : m_next(when), m_previous(platform::Install<platform::IClock>(this)) {}
  ~FixedClock() override { platform::Install<platform::IClock>(m_previous); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  TDateTime Now() override {
    const TDateTime now = m_next;
    // Returns the held moment, then moves it to the next double above it. From a moment t the
    // calls give t, then the next representable value above t, and so on, so no two calls return
    // the same time.
    m_next = std::nextafter(m_next, m_next + 1.0);
    return now;
  }

 private:
  TDateTime m_next;
  platform::IClock* m_previous;
};

// Identifiers drawn from a generator seeded by the dataset's own, so they come out the same
// every time.
class SeededIds final : public platform::IIdSource {
 public:
  // The engine is seeded with the given identifier converted to its result type, so the same seed
  // gives the same sequence of identifiers.
  explicit SeededIds(std::int32_t seed)
      : m_engine(static_cast<std::mt19937::result_type>(seed)),
        m_previous(platform::Install<platform::IIdSource>(this)) {}
  ~SeededIds() override { platform::Install<platform::IIdSource>(m_previous); }
  SeededIds(const SeededIds&) = delete;
  SeededIds& operator=(const SeededIds&) = delete;

  std::int32_t NewId() override { return m_dist(m_engine); }

 private:
  std::mt19937 m_engine;
  // Draws uniformly from kIdentifierMin to kIdentifierEnd - 1, both ends included.
  std::uniform_int_distribution<std::int32_t> m_dist{platform::kIdentifierMin, platform::kIdentifierEnd - 1};
  platform::IIdSource* m_previous;
};

// The range an identifier given by hand must lie in.
constexpr std::int64_t kGivenIdMin = 100000000;
constexpr std::int64_t kGivenIdMax = 999999999;

// One option of create.
bool TakeCreateOption(const std::string& option, const std::string& value, CreateArgs& a, std::string& error) {
  const auto bad = [&](std::string_view form) { return BadValue(option, form, value, error); };
  if (option == "--individual") {
    a.options.individual = true;
  } else if (option == "--example") {
    a.example = true;
  } else if (option == "--overwrite") {
    a.overwrite = true;
  } else if (option == "--from-csv") {
    // --from-csv may appear only once; a second one is refused instead of replacing the first.
    if (!a.csv.empty()) {
      error = "--from-csv given twice";
      return false;
    }
    a.csv = value;
  } else if (option == "--fixed-time") {
    // A text that does not parse as a date (with an optional time) leaves fixedTime empty and is
    // refused.
    a.fixedTime = ParseTableDateTime(value);
    if (!a.fixedTime) return bad("dd.mm.yyyy|yyyy-mm-dd [hh:mm[:ss]]");
  } else if (option == "--id") {
    // The range is checked in 64 bits before narrowing; 999999999 fits in int32, so the cast keeps
    // the value.
    const auto n = ParseInteger(value, kGivenIdMin, kGivenIdMax);
    if (!n) return bad("N from " + std::to_string(kGivenIdMin) + " to " + std::to_string(kGivenIdMax));
    a.id = static_cast<std::int32_t>(*n);
  } else if (option == "--sample-size") {
    // The sample size runs from 1 up to kMaxPoints.
    const auto n = ParseInteger(value, 1, static_cast<std::int64_t>(kMaxPoints));
    if (!n) return bad("N from 1 to " + std::to_string(kMaxPoints));
    a.options.sampleSize = static_cast<int>(*n);
  } else if (option == "--block") {
    a.options.blockName = value;
  } else if (option == "--process") {
    a.options.processName = value;
  } else if (option == "--tolerance") {
    TableTolerance t;
    if (!ParseTolerance(value, t)) return bad("NAME=LSL:USL[:NOMINAL]");
    // --tolerance, --decimals, --unit and --attribute may repeat; each use appends one entry.
    a.options.tolerances.push_back(std::move(t));
  } else if (option == "--decimals") {
    TableDecimals d;
    std::string number;
    if (!SplitNamed(value, d.name, number)) return bad("NAME=N");
    // Decimals are bounded by kMaxDecimals; the message states 0 to 5.
    const auto n = ParseInteger(number, 0, kMaxDecimals);
    if (!n) return bad("NAME=N with N from 0 to 5");
    d.decimals = static_cast<int>(*n);
    a.options.decimals.push_back(std::move(d));
  } else if (option == "--unit") {
    TableUnit u;
    if (!SplitNamed(value, u.name, u.unit)) return bad("NAME=UNIT");
    a.options.units.push_back(std::move(u));
  } else {  // --attribute
    TableAttribute attribute;
    std::string type;
    if (!SplitNamed(value, attribute.name, type)) return bad("NAME=units|nonconf");
    // The type must be exactly one of the two AttrTypeCode texts; the message names them units and
    // nonconf.
    if (type == AttrTypeCode(AttrType::Units)) {
      attribute.type = AttrType::Units;
    } else if (type == AttrTypeCode(AttrType::Nonconformities)) {
      attribute.type = AttrType::Nonconformities;
    } else {
      return bad("NAME=units|nonconf");
    }
    a.options.attributes.push_back(std::move(attribute));
  }
  return true;
}

bool ParseCreateArgs(Args args, CreateArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--from-csv",   "--block", "--process",   "--tolerance",
                                                    "--decimals",   "--unit",  "--attribute", "--sample-size",
                                                    "--fixed-time", "--id"};
  static constexpr std::string_view kFlags[] = {"--individual", "--example", "--overwrite"};
  const auto take = [&a](const std::string& option, const std::string& value, std::string& e) {
    return TakeCreateOption(option, value, a, e);
  };
  // The free argument becomes the output file; create needs both it and --from-csv.
  if (!ParseCommandLine(args, kWithValue, kFlags, a.out, take, error)) return false;
  if (a.out.empty() || a.csv.empty()) {
    error = "expected OUT.mvl --from-csv IN.csv";
    return false;
  }
  return true;
}

// The output may be written: never over the table it is made from, and over another file
// only when asked to.
bool OutputAllowed(const CreateArgs& a, std::string& error) {
  std::error_code code;
  // Compares the two paths as files, so a different spelling of the same file, or a link to it, is
  // still refused.
  if (std::filesystem::equivalent(a.out, a.csv, code)) {
    error = SafeUtf8(a.out) + " is the table itself: give another name for the data file";
    return false;
  }
  // A dangling link counts as something there as well.
  const auto status = std::filesystem::symlink_status(a.out, code);
  // If the status cannot be read, nothing counts as being there.
  if (!code && std::filesystem::exists(status) && !a.overwrite) {
    error = SafeUtf8(a.out) + " already exists (--overwrite replaces it)";
    return false;
  }
  return true;
}

// Builds the dataset of the table's rows (create and the table import share it), writes it with
// the default report kinds and prints its counts. The dataset is built without its statistics
// (see TableDatasetOptions): the file holds none and the counts need none. Its memory is given
// back on a second thread while the file is flushed.
int WriteBuiltDataset(std::string_view command, const CreateArgs& a, TableRows& rows, const MappedFile& source,
                      std::ostream& out, std::ostream& err) {
  // Works on a copy of the options, so the caller's CreateArgs stay as given.
  TableDatasetOptions options = a.options;
  options.statistics = false;
  TableDatasetResult built = BuildTableDataset(rows, options);
  // Checked first after building, so a table that changed while it was read is reported as such
  // even when the build also failed.
  if (source.Damaged()) {
    err << command << ": " << SafeUtf8(ChangedWhileReadText(a.csv)) << "\n";
    return kExitFailed;
  }
  if (!built.Ok()) {
    err << command << ": " << SafeUtf8(a.csv) << ": " << OneLine(built.error) << "\n";
    return kExitFailed;
  }
  TDatasetSPC& ds = *built.dataset;
  // --example adds the example bit to the access flags the builder set.
  if (a.example) ds.accessFlags |= access_flag::kExample;
  // A given --id replaces the identifier the builder assigned.
  if (a.id) ds.id = *a.id;
  // The report kinds take the current clock's time, which is the fixed moment under --fixed-time.
  AddDefaultReportKinds(ds, platform::Current<platform::IClock>().Now());
  // Counts are taken now, because the dataset is handed to another thread during the write and ds
  // must not be read after that.
  const int parameters = ds.ParameterCount();
  const int blocks = ds.BlockCount();
  int samples = 0;
  int points = 0;
  for (int i = 1; i <= blocks; ++i) {
    samples += ds.Block(i)->SampleCount();
    // Points are summed sample by sample, since the dataset is built without statistics.
    for (const TSPCSample& sample : ds.Block(i)->Samples()) points += sample.PointCount();
  }
  // Everything is checked before this point: a failure leaves no file, and the safe write
  // leaves an existing file as it was. The bytes are written while they are made.
  int code = 0;
  std::thread release;
  const bool written = WriteFileAtomically(
      a.out,
      [&](FileSink& sink) {
        if (!EncodeSpcFile(ds, a.out, Now(), a.fixedTime, sink)) return EIO;  // the sink's failure is reported
        try {
          // Once the bytes are encoded, the dataset is moved into a thread that only frees it, so
          // its memory is returned while the file is finished. If no thread can be started, the
          // dataset is freed on this thread instead.
          release = std::thread([dataset = std::move(built.dataset)]() mutable { dataset.reset(); });
        } catch (const std::system_error&) {
          built.dataset.reset();
        }
        return 0;
      },
      code);
  // Joined before any return, so the thread never outlives this function, whether or not the write
  // succeeded.
  if (release.joinable()) release.join();
  if (!written) {
    // `code` holds the error number the write reported; WriteFailureText turns it into the
    // message.
    err << command << ": " << OneLine(WriteFailureText(a.out, code)) << "\n";
    return kExitFailed;
  }
  JsonWriter w(out);
  w.BeginObject();
  w.Field("file", SafeUtf8(a.out));
  w.Field("parameters", parameters);
  w.Field("blocks", blocks);
  w.Field("samples", samples);
  w.Field("points", points);
  w.EndObject();
  w.Done();
  return kExitOk;
}

int RunCreate(Args args, std::ostream& out, std::ostream& err) {
  CreateArgs a;
  std::string error;
  if (!ParseCreateArgs(args, a, error)) {
    err << "create: " << error << "\n";
    return kExitUsage;
  }
  // Checked before the table is read, so a refused output costs no reading.
  if (!OutputAllowed(a, error)) {
    err << "create: " << error << "\n";
    return kExitFailed;
  }
  // A file that must come out the same every time (the demo dataset of a build) fixes the
  // times and identifiers it would otherwise take from the clock and the random source.
  std::optional<FixedClock> clock;
  // The clock and identifier source stay installed until RunCreate returns, covering both the
  // build and the write. As optionals declared in this order, they are removed in reverse order.
  if (a.fixedTime) clock.emplace(*a.fixedTime);
  std::optional<SeededIds> ids;
  if (a.id) ids.emplace(*a.id);
  MappedFile file;
  // A text table is limited to CsvTable::kMaxBytes.
  if (!MapWholeFile(a.csv, CsvTable::kMaxBytes, file, error)) {
    err << "create: " << SafeUtf8(error) << "\n";
    return kExitFailed;
  }
  // The table and its rows read from the mapping, which must outlive them; file is declared first,
  // so it is destroyed last.
  CsvTable table(file.Bytes());
  CsvTableRows rows(table);
  return WriteBuiltDataset("create", a, rows, file, out, err);
}

}  // namespace

// "auto" gives '\0', the same value RunTableImport starts with; the other names give their
// characters. Any other text is refused and leaves separator unchanged.
bool ParseSeparator(std::string_view text, char& separator) {
  if (text == "auto") {
    separator = '\0';
  } else if (text == "semicolon") {
    separator = ';';
  } else if (text == "comma") {
    separator = ',';
  } else if (text == "tab") {
    separator = '\t';
  } else {
    return false;
  }
  return true;
}

bool ParseColumnPicks(std::string_view text, std::vector<TableColumnPick>& picks) {
  // Cleared first, so a repeated --columns replaces the earlier list instead of adding to it.
  picks.clear();
  std::size_t pos = 0;
  // "Len = Length, Width" gives two picks: Len renamed Length, and Width kept as it is. An empty
  // text, an empty item (as from a trailing comma), a missing heading, or an '=' with no name
  // refuses the whole list.
  while (pos <= text.size()) {
    const std::size_t comma = std::min(text.find(',', pos), text.size());
    const std::string_view item = Trim(text.substr(pos, comma - pos));
    const std::size_t eq = item.find('=');
    TableColumnPick pick;
    pick.heading = std::string(Trim(item.substr(0, eq)));
    if (eq != std::string_view::npos) {
      pick.name = std::string(Trim(item.substr(eq + 1)));
      if (pick.name.empty()) return false;
    }
    if (pick.heading.empty()) return false;
    picks.push_back(std::move(pick));
    pos = comma + 1;
  }
  return !picks.empty();
}

int RunTableImport(Args args, std::ostream& out, std::ostream& err) {
  CreateArgs a;
  std::string sheet;
  std::vector<TableColumnPick> picks;
  char separator = '\0';
  std::string error;
  static constexpr std::string_view kWithValue[] = {"--out",        "--sheet", "--columns", "--separator",
                                                    "--block",      "--process", "--tolerance", "--decimals",
                                                    "--unit",       "--attribute", "--sample-size", "--fixed-time",
                                                    "--id"};
  static constexpr std::string_view kFlags[] = {"--individual", "--example", "--overwrite"};
  // Import's own options are handled here and every other one by create's parser, so the table
  // options behave exactly as in create.
  const auto take = [&](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--out") {
      a.out = value;
    } else if (option == "--sheet") {
      sheet = value;
    } else if (option == "--columns") {
      if (!ParseColumnPicks(value, picks)) return BadValue(option, "HEADING[=NAME],...", value, e);
    } else if (option == "--separator") {
      if (!ParseSeparator(value, separator)) return BadValue(option, "auto|semicolon|comma|tab", value, e);
    } else {
      return TakeCreateOption(option, value, a, e);
    }
    return true;
  };
  // Unlike create, the free argument is the table, and the output file comes from --out.
  if (!ParseCommandLine(args, kWithValue, kFlags, a.csv, take, error)) {
    err << "import: " << error << "\n";
    return kExitUsage;
  }
  if (a.csv.empty() || a.out.empty()) {
    err << "import: expected TABLE --out OUT.mvl\n";
    return kExitUsage;
  }
  if (!OutputAllowed(a, error)) {
    err << "import: " << error << "\n";
    return kExitFailed;
  }
  std::optional<FixedClock> clock;
  if (a.fixedTime) clock.emplace(*a.fixedTime);
  std::optional<SeededIds> ids;
  if (a.id) ids.emplace(*a.id);
  // A null reader means the input is read as a text table.
  std::unique_ptr<WorkbookReader> workbook = WorkbookReaderFor(a.csv);
  // --sheet without a workbook is a command-line error (kExitUsage), reported before the file is
  // read.
  if (!workbook && !sheet.empty()) {
    err << "import: --sheet is for workbooks (.xlsx, .ods)\n";
    return kExitUsage;
  }
  MappedFile file;
  // Workbooks and text tables have different size limits.
  if (!MapWholeFile(a.csv, workbook ? kMaxImportFileBytes : CsvTable::kMaxBytes, file, error)) {
    err << "import: " << SafeUtf8(error) << "\n";
    return kExitFailed;
  }
  // table and rows are declared before picked, so they are destroyed after the view that reads
  // through them.
  std::optional<CsvTable> table;
  std::unique_ptr<TableRows> rows;
  if (workbook) {
    const bool read = workbook->Read(file.Bytes());
    // A file that changed while it was read is reported as such, even when the read also failed.
    if (file.Damaged()) {
      err << "import: " << SafeUtf8(ChangedWhileReadText(a.csv)) << "\n";
      return kExitFailed;
    }
    if (!read) {
      err << "import: " << OneLine("Сбой при чтении файла " + SafeUtf8(a.csv) + " (" + workbook->Error() + ")") << "\n";
      return kExitFailed;
    }
    // Without --sheet the first sheet (index 0) is used; FindSheet gives a negative index when no
    // sheet matches.
    const int index = sheet.empty() ? 0 : workbook->FindSheet(sheet);
    if (index < 0) {
      err << "import: " << SafeUtf8(a.csv) << ": no sheet '" << SafeUtf8(sheet) << "'\n";
      return kExitFailed;
    }
    rows = std::make_unique<WorksheetRows>(workbook->Sheet(index));
  } else {
    // The separator applies only to text tables; it is '\0' unless --separator gave one.
    table.emplace(file.Bytes(), separator);
    rows = std::make_unique<CsvTableRows>(*table);
  }
  std::optional<PickedTableRows> picked;
  // With --columns the rows are read through a view built from the picks; without it, the builder
  // reads the rows directly.
  if (!picks.empty()) picked.emplace(*rows, picks);
  TableRows& source = picked ? static_cast<TableRows&>(*picked) : *rows;
  return WriteBuiltDataset("import", a, source, file, out, err);
}

namespace {

constexpr std::string_view kCreateDetails =
    "      The table: UTF-8 (or Windows-1251), delimiter ',', ';' or tab, first row the headings.\n"
    "      Columns with a meaning of their own: block (consecutive rows with the same label form\n"
    "      one block, named by the label), sample (consecutive rows with the same label form one\n"
    "      sample; without it the rows fill samples in order: 200 points each with --individual,\n"
    "      one otherwise, or --sample-size), date (dd.mm.yyyy or yyyy-mm-dd) and time (hh:mm[:ss])\n"
    "      of the sample's first row (with --individual of every point too), and with --attribute,\n"
    "      size (units inspected), note and event (the sample's texts, from its first row).\n"
    "      Every other column is a parameter named by its heading.\n"
    "      Options:\n"
    "        --block NAME                 the block's name without a block column (\"Блок 1\")\n"
    "        --process TEXT               the process name\n"
    "        --tolerance NAME=LSL:USL[:NOMINAL]   either bound may be empty; repeatable\n"
    "        --decimals NAME=N            0..5; default: the most decimals written in the column\n"
    "        --unit NAME=UNIT             the parameter's unit\n"
    "        --individual                 sampling mode: individual values (large samples)\n"
    "        --sample-size N              1..200: the points of each sample without a sample column\n"
    "        --example                    mark it as an example, never saved under its own name\n"
    "        --overwrite                  replace OUT when it exists (never the table itself)\n"
    "        --fixed-time \"DATE [hh:mm]\"  every time the file carries (dd.mm.yyyy or yyyy-mm-dd)\n"
    "        --id N                       the dataset's identifier (100000000..999999999), which\n"
    "                                     also seeds the others: with --fixed-time the same table\n"
    "                                     and options give the same bytes\n"
    "        --attribute NAME=units|nonconf   an alternative parameter counting nonconforming\n"
    "                                     units or nonconformities; then every parameter column\n"
    "                                     must be one, each row is a sample (a sample column\n"
    "                                     names it, each label once a block), and size is required\n";

constexpr std::string_view kTableImportDetails =
    "      A table (.csv, .tsv, .txt) or a worksheet (.xlsx, .ods; --sheet picks one by name or\n"
    "      number, default the first) becomes a new dataset by create's rules and options.\n"
    "      --columns HEADING[=NAME],...  only these columns (letter case ignored), optionally renamed\n"
    "      --separator auto|semicolon|comma|tab   the text table's delimiter (default auto)\n"
    "      With --into EXISTING.mvl --block N|NAME the file's measurements go into that block;\n"
    "      \"дата\" and \"время\" columns give the date and time. With --tag T the columns bind to\n"
    "      the quantitative parameters whose note gives tag T a value the heading contains;\n"
    "      without it a heading equal to a parameter's name (letter case ignored) binds, and a\n"
    "      dataset of one quantitative parameter takes the first numeric column when no heading\n"
    "      does. --map PARAM=COLUMN (repeatable) binds the parameter (name or position) to the\n"
    "      column (heading or 1-based number; empty: none) over that rule. Unbound columns are\n"
    "      ignored. Text lines and worksheet rows become points, cut into samples by --split\n"
    "      (none, size:N, period:LENGTH@START[+note]); each worksheet (or each --sheet) starts a\n"
    "      sample; --separator defaults to semicolon. --stop-on-bad stops at a cell that is not a\n"
    "      fitting number. A partial import (more than 1000 lines, a stop) is refused and\n"
    "      changes nothing unless --partial is given. --out may name EXISTING, another existing\n"
    "      file only with --overwrite; a file written back waits for another writer of it.\n";

constexpr std::string_view kPasteDetails =
    "      Clipboard text (from --text FILE, or standard input with -): rows at line ends, cells at\n"
    "      tabs. Each row becomes a sample by the import profile: the dataset's own, or the\n"
    "      --prototype columns given (stored in OUT's profile). PROTO is TYPE[*COLUMNS][/EMPTY][:ARG]:\n"
    "      TYPE param, date, time, datetime, note, event, size or skip; EMPTY usual, ignore or\n"
    "      sample (an empty cell excludes its row); ARG the parameter (name or position) of param,\n"
    "      the pattern of note and event (%n column n, @ the cell, %% a percent sign).\n"
    "      --samples add (default) appends samples, insert replaces the samples from the first;\n"
    "      --merge joins rows: all in one, N rows each, or rows with equal dates (and notes).\n"
    "      Cells in error, a refusal or a partial import: exit code 2, the JSON, no file. OUT may\n"
    "      be EXISTING; another existing file only with --overwrite.\n";

// import: the exchange file's options, then the old sample file's, then the tables'.
const std::string kImportAllDetails =
    std::string(kImportDetails) + std::string(kSmpImportDetails) + std::string(kTableImportDetails);

// Commands in the order the full help lists them. Each entry gives a name, usage, summary and run
// function, and some add a details text.
const Command kCommands[] = {
    {"gages", "gages <file.ggs>", "list the gauges of a gauge file", RunGages},
    {"msa-info", "msa-info <file.msa>", "describe an MSA file: reference books, filter, sort, studies", RunMsaInfo},
    {"msa-create", "msa-create <out.msa> [--append | --overwrite] [--kind KIND --from-csv DATA.csv] [options]",
     "make an MSA file, or add a study made from a table of measurements", RunMsaCreate, kMsaCreateDetails},
    {"msa-convert", "msa-convert <in.msa> <out.msa> [--overwrite]",
     "write an MSA file of any version as the current version", RunMsaConvert},
    {"msa-study", "msa-study <file.msa> --study N [--report DIR] [--lang ru|en] [--anova]",
     "compute one study as the study editor does and print every figure, verdict and row", RunMsaStudy},
    {"msa-chart", "msa-chart <file.msa> --study N --chart average|range|histogram|bias|linearity|calibre|attribute "
     "[--lang ru|en]",
     "a study chart's model: limits, points, verdict, warnings and conclusion, under the default chart options",
     RunMsaChart},
    {"info", "info <file.mvl>", "describe a data file: process, parameters, blocks", RunInfo},
    {"create", "create <out.mvl> --from-csv <in.csv> [options]", "make a data file from a table of measurements",
     RunCreate, kCreateDetails},
    {"attest",
     "attest <file.mvl> --block N [--samples FROM-TO] (--kind ID|NAME | --condition COND ...) [--lang ru|en]",
     "an attestation of a quantitative block: each condition's value and result, and the verdict", RunAttest,
     kAttestDetails},
    {"capability",
     "capability <file.mvl> --param NAME|POSITION [--block N [--samples FROM-TO] | --blocks N,M] [--bins K] "
     "[--no-filter] [--normality all] [--ci LEVEL] [--method normal|box-cox|johnson|percentile [--shift C]]",
     "a parameter's statistics, capability indices, normality, box plot and histogram", RunCapability,
     kCapabilityDetails},
    {"correlation",
     "correlation <file.mvl> [--params 1,2,3] [--block N [--samples FROM-TO] | --blocks N,M] "
     "[--mode values|means] [--critical R] [--report OUT.htm [--lang ru|en] [--diagram I,J]]",
     "the correlation matrix of the quantitative parameters: r, significance, regression lines", RunCorrelation,
     kCorrelationDetails},
    {"gauge-type1",
     "gauge-type1 <file.mvl> --param NAME|POSITION --block N --reference X [--k 20 --l 6] [--report DIR] "
     "[--lang ru|en] [--no-filter]",
     "the type 1 gauge study of repeated measurements of a reference part: Cg, Cgk, the bias and its t test",
     RunGaugeType1, kGaugeType1Details},
    {"quality", "quality --ppm Q [--width W]", "the quality calculator: the index and sigma a target level needs",
     RunQuality, kQualityDetails},
    {"params",
     "params <file.mvl> [--kind var|attr] [--block N [--samples FROM-TO] | --blocks N,M] [--columns 1,2,12] "
     "[--lang ru|en] [--scale share|percent|ppm] [--no-filter]",
     "the parameter table: the chosen columns' texts for every parameter of one data kind", RunParams,
     kParamsDetails},
    {"chart", "chart <file.mvl> --param NAME|POSITION --kind KIND [options]",
     "a control chart: limits, zones, points and the tests for special causes", RunChart, kChartDetails},
    {"filter",
     "filter <file.mvl> [--kind var|attr --out OUT.mvl [--name TEXT] [--off|--on] [--clear] "
     "[--condition 'PROPERTY|SYMBOL|VALUE' [--case] [--inactive]]... [--overwrite]]",
     "the sample filters of a data file, or a copy with one filter changed", RunFilter, kFilterDetails},
    {"samples",
     "samples <file.mvl> --block N --out OUT.mvl (--delete FROM-TO | --exchange I,J | --separate POS [--size S] "
     "[--copy-note] | --merge FROM-TO (--all | --by N | --dates [--notes]) [--keep-notes]) [--overwrite]",
     "one operation of the block window on the samples of a block, written to a copy", RunSamples, kSamplesDetails},
    {"export", "export <file.mvl> --mef OUT.mef [--blocks N,M] [--overwrite]",
     "the dataset written as an exchange file, every block or the ones listed", RunExport, kExportDetails},
    {"import",
     "import <IN.mef> --out OUT.mvl [--into EXISTING.mvl] [--overwrite] | import <IN.smp> --out OUT.mvl [--overwrite] "
     "[--into EXISTING.mvl "
     "[--param N|NAME | --new-param NAME] [--block N|NAME | --new-block NAME] [--replace] [--no-common-data]] | "
     "import <TABLE.csv|tsv|txt|xlsx|ods> --out OUT.mvl [--sheet NAME|N] [--columns LIST] [--separator S] "
     "[create's options] | import <FILE> --into EXISTING.mvl --block N|NAME --out OUT.mvl [--tag T] "
     "[--map PARAM=COLUMN ...] [--sheet NAME ...] "
     "[--split none|size:N|period:HH:MM@HH:MM[+note]] [--separator S] [--stop-on-bad] [--partial] [--overwrite]",
     "an exchange file or an old sample file imported into a new dataset or an existing data file", RunImport,
     kImportAllDetails},
    {"paste",
     "paste <EXISTING.mvl> --block N|NAME --out OUT.mvl [--text FILE|-] [--prototype PROTO]... [--samples add|insert] "
     "[--swap] [--relative] [--merge none|all|N|dates|dates+notes] [--overwrite]",
     "copied table text (tab-separated rows) put into a block by the import profile", RunPaste, kPasteDetails},
    {"report",
     "report <file.mvl> --block N --out DIR [--samples FROM-TO] [--kind ID|NAME] [--lang ru|en] [--header TEXT] "
     "[--creator TEXT] [--attest ID|NAME | --condition COND ... | --no-attest] [--columns N,N,...] "
     "[--picture CODE[:PARAM] ...] [--pdf]",
     "the dataset report of a block: the HTML document with its pictures in a report folder", RunReport,
     kReportDetails},
    {"pdf", "pdf <REPORT.htm> <OUT.pdf> [--page A4|Letter] [--landscape]",
     "a saved report printed to a PDF file as the report viewer prints it", RunPdf, kPdfDetails},
};

// The commands above, then what the drawing add-on registered.
std::vector<Command>& CommandTable() {
  // Built once, on the first call, from kCommands. Later RegisterCommand calls change this copy,
  // never kCommands.
  static std::vector<Command> table(std::begin(kCommands), std::end(kCommands));
  return table;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// One command's usage, as the full help shows it.
void PrintCommandHelp(const Command& c, std::ostream& out) {
  // The details text carries its own indentation and line ends, so it is printed as it stands.
  out << "Usage: morvalen-cli " << c.usage << "\n      " << c.summary << "\n" << c.details;
}

void PrintHelp(std::ostream& out) {
  // RunCli sends this help to the output when it is asked for, and to the error stream when no
  // arguments are given.
  out << "Usage: morvalen-cli <command> [arguments]\n"
         "       morvalen-cli --version | --help\n\n"
         "Batch commands of Morvalen, statistical quality control. Each prints JSON.\n\n"
         "Commands:\n";
  // Lists every command in the table, registered ones included, with the same three parts
  // PrintCommandHelp prints for one command.
  for (const Command& c : CommandTable()) out << "  " << c.usage << "\n      " << c.summary << "\n" << c.details;
  out << "\nExit codes: 0 done; 2 bad input: a wrong command line, or a file or table that cannot\n"
         "be used (missing, unreadable, damaged, a bad cell, more than the memory holds), with the\n"
         "reason on the error stream.\n";
}

}  // namespace

void RegisterCommand(const Command& command) {
  std::vector<Command>& table = CommandTable();
  // Matched by name. A command with an existing name replaces that entry in place and keeps its
  // place in the list; a new name is appended at the end.
  const auto same = std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == command.name; });
  if (same != table.end()) {
    *same = command;
  } else {
    table.push_back(command);
  }
}

const Command* FindCommand(std::string_view name) {
  // Returns the first entry with that name, or nullptr when no entry has it.
  for (const Command& c : CommandTable()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

namespace {
// The installed drawing add-on, or null when there is none. InstallDrawing only stores the
// pointer, so the add-on must outlive its use.
const DrawingAddOn* g_drawing = nullptr;
}  // namespace

const DrawingAddOn* Drawing() { return g_drawing; }
void InstallDrawing(const DrawingAddOn* addOn) { g_drawing = addOn; }

bool NeedsDrawing(const std::vector<std::string>& args) {
  if (args.empty() || IsHelp(args[0])) return true;  // the full list names the drawing commands
  // These commands always need drawing. msa-study needs it only with --report, and correlation
  // only with --diagram, each looked for as a whole argument anywhere after the command name.
  if (args[0] == "picture" || args[0] == "pdf" || args[0] == "report") return true;
  if (args[0] == "msa-study") return std::find(args.begin() + 1, args.end(), "--report") != args.end();
  return args[0] == "correlation" && std::find(args.begin() + 1, args.end(), "--diagram") != args.end();
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // With no arguments, the full help goes to the error stream and counts as a usage error.
  if (args.empty()) {
    PrintHelp(err);
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (IsHelp(first)) {
    PrintHelp(out);
    return kExitOk;
  }
  if (first == "--version") {
    out << "morvalen-cli " << MV_VERSION << "\n";
    return kExitOk;
  }
  for (const Command& c : CommandTable()) {
    if (first != c.name) continue;
    // rest skips the command name and is a view into args, which stays alive for the whole run.
    const Args rest = Args(args).subspan(1);
    // "--help" or "-h" anywhere after the command asks for its usage instead of running it.
    if (std::any_of(rest.begin(), rest.end(), IsHelp)) {
      PrintCommandHelp(c, out);
      return kExitOk;
    }
    // Sizes from outside make the commands allocate: a failed allocation is told like any
    // other reason the input cannot be used, never an abort.
    try {
      // c.run may also be a command that was registered later.
      return c.run(rest, out, err);
    } catch (const std::bad_alloc&) {
      // Running out of memory exits with kExitFailed, the same code as any other input that cannot
      // be used.
      err << c.name << ": " << FileErrorText(kOutOfMemoryCode) << "\n";
      return kExitFailed;
    }
  }
  // No command has that name; the name passes through SafeUtf8 before it is printed.
  err << "morvalen-cli: unknown command '" << SafeUtf8(first) << "' (see --help)\n";
  return kExitUsage;
}

}  // namespace mv::cli
