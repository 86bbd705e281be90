#pragma once
// Importing an exchange file (.mef) in two passes. The check reads the whole file into an
// import plan without touching any dataset and tells either what the import will do or the
// first failing command with its lines; the execution applies the plan of a successful check,
// all or nothing: it builds the new blocks and samples aside and splices them into the target
// only once nothing can fail any more.
//
// The target is a new dataset (empty, or started from a template data file) or the shell's
// current dataset, which the check sees through an ImportShell.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/import_options.h"
#include "platform/clock.h"
#include "reports/html_list.h"
#include "spc/dataset_spc.h"
#include "spc/mef_reader.h"

namespace mv {

// The largest import file taken (1 GiB).
inline constexpr std::uint64_t kMefImportMaxBytes = std::uint64_t{1} << 30;
// Lines the source listing shows from the top (the failing command's lines are shown besides).
inline constexpr std::size_t kMefListingLines = 1000;
// Lines shown around the failing command's lines.
inline constexpr std::size_t kMefListingContext = 10;

// What the import sees of the shell. Every call has a default for a shell without datasets.
class ImportShell {
 public:
  virtual ~ImportShell() = default;
  // The current dataset, nullptr when none is open; IsSpc false for a dataset of another kind.
  virtual TDatasetSPC* CurrentDataset() { return nullptr; }
  virtual bool CurrentIsSpc() const { return true; }
  // The current dataset's file description (its file name, or a new dataset's name).
  virtual std::string CurrentName() const;
  // The placeholders of a file name expanded (every placeholder).
  virtual std::string ExpandPath(std::string_view text) const { return std::string(text); }
  // Whether an open dataset has that file (canonical absolute paths).
  virtual bool IsFileOpen(const std::string& /*fileName*/) const { return false; }
  // Whether another dataset can be opened.
  virtual bool HasFreeSlot() const { return true; }
  // The message when no slot is free.
  virtual std::string NoFreeSlotText() const { return "Нет свободного места для нового набора данных"; }
};

enum class ImportTarget : std::uint8_t { None = 0, NewDataset = 1, CurrentDataset = 2 };

struct ImportParameter {
  std::int16_t position = 0;  // in the dataset: of a used parameter, or of a new one once created
  bool isNew = true;
  DataKind kind = DataKind::Var;
  bool countsUnits = false;  // an alternative parameter counting nonconforming units
  std::string name;
  std::string shortName;
  std::string note;
  std::string alias;  // at most kMefKeyMax characters
  std::string unit;
  std::optional<double> lsl, usl, nominal;
  std::uint8_t decimals = 0;
  std::uint8_t multiplierCode = 0;
  std::optional<double> base, minValue, maxValue, defaultValue, lrl, url;
  bool relative = false;
  bool negate = false;
  bool noSkip = true;
};

struct ImportSample {
  std::string note;
  std::string event;
  TDateTime date = 0;
  bool dateGiven = false;
  TDateTime time = 0;
  bool timeGiven = false;
  bool active = true;
  std::int32_t size = 0;  // units inspected, alternative blocks
  std::uint32_t firstPoint = 0;  // into ImportPlan::pointStarts
  std::uint16_t pointCount = 0;
};

struct ImportBlock {
  std::int16_t position = 0;  // of a used block
  bool isNew = true;
  bool clear = false;
  DataKind kind = DataKind::Var;
  std::string name;
  std::string note;
  std::string frequency;
  std::uint16_t fixedSize = 0;
  std::string fixedSizeText;  // the SAMPLESIZE value as written
  bool dates = false;
  bool times = false;
  int keptSamples = 0;
  std::vector<ImportSample> samples;
};

// One stored value of a point: the parameter entry (0-based) and the value.
struct ImportValue {
  std::uint8_t entry = 0;
  double value = 0;
};

// Whether the current dataset is still the one a check saw.
struct DatasetStamp {
  const TDatasetSPC* dataset = nullptr;
  TDateTime changedAt = 0;
  std::uint64_t digest = 0;  // parameters, blocks and their sample counts
  bool operator==(const DatasetStamp&) const = default;
};
DatasetStamp StampOf(const TDatasetSPC& ds);

struct ImportPlan {
  ImportTarget target = ImportTarget::None;
  int existingParameters = 0;
  int existingBlocks = 0;
  DatasetStamp stamp;  // of the current dataset, when it is the target

  bool formatSeen = false;
  std::uint16_t version = 0;
  std::uint16_t codepage = 0;

  // CREATE DATASET
  std::string process, comment, responsible, unit, detail, operation, note;
  std::string saveAs;  // expanded
  bool templateRequested = false;
  std::string templateName;  // expanded
  bool templateNoBlocks = false;
  bool templateNoData = false;

  // The import file.
  std::string fileName;
  std::string folder;
  std::uint64_t fileSize = 0;
  TDateTime fileTime = 0;
  int tries = 0;

  std::vector<ImportParameter> parameters;
  std::vector<ImportBlock> blocks;
  // Per kind (0 quantitative, 1 alternative).
  std::array<int, 2> newParameters{};
  std::array<int, 2> usedParameters{};
  std::array<int, 2> newBlocks{};
  std::array<int, 2> usedBlocks{};
  int samples = 0;
  int points = 0;
  bool emptyPoint = false;
  // The points' values, point by point: point k's values run from pointStarts[k] to
  // pointStarts[k + 1] (or the end).
  std::vector<std::uint32_t> pointStarts;
  std::vector<ImportValue> values;

  MefStorage source;  // the file's text, which the lines and commands are views into
  std::vector<std::string_view> lines;  // every line of the file as read
  std::vector<MefCommandView> commands;
  int failedCommand = -1;  // index into commands

  // The check's outcome.
  bool passed = false;
  std::string error;         // the failure's message alone
  std::string messageArea;   // what the window's message area shows
  bool messageIsError = false;
  std::string targetFileName;  // a new dataset's file (".mvl"), "" when none
  std::string targetText;      // "новый набор данных ..." / "текущий набор данных ..."
  std::vector<std::string> summary;  // the summary page, line by line
  THTMLList listing;           // the source page
  std::string listingCaption;  // "Исходный файл (12 строк):"

  // What the execution made: the dataset that received the data (owned here when the import
  // built it, until the caller takes it).
  TDatasetSPC* dataset = nullptr;
  std::unique_ptr<TDatasetSPC> built;
  bool saveAtOnce = false;  // the option, as the execution leaves it
  std::string executionError;

  int Values() const { return static_cast<int>(values.size()); }
};

// Checks the file named by options.fileName (the window's file facts and "try" count are the
// caller's). True when the whole file passed; the plan then holds what the import will do.
// `tries` is the number of this check of the same file (1 for the first).
bool CheckImport(ImportPlan& plan, const ImportOptions& options, ImportShell& shell, int tries = 1);
// The same over the file's bytes already read (the name gives the folder and the messages).
bool CheckImportBytes(ImportPlan& plan, std::string_view bytes, const std::string& fileName, ImportShell& shell);

// The steps of an execution, for tests that make one fail on purpose: called before each
// sample is built, with the block entry (0-based) and the sample (0-based); false fails the
// execution there as a refused sample would.
using ImportFaultHook = std::function<bool(int block, int sample)>;

// Applies the plan of a successful check: the target-file questions, the template, parameters,
// blocks, samples and points, the note line, the refresh. On failure shows the message, sets
// plan.executionError and changes nothing (a dataset it started is discarded). On success
// plan.dataset is the dataset that received the data and plan.built owns it when the import
// made it. `saveAtOnce` is the window's option (the questions may switch it off).
bool ExecuteImport(ImportPlan& plan, ImportShell& shell, bool saveAtOnce = false, const ImportFaultHook& fault = {});

// "Import OK: 1+1 new parameters, 1+1 new blocks, 0+0 existing blocks" (+ ", file deleted").
std::string ImportDoneLogLine(const ImportPlan& plan, bool deleted);
// "Файл  <file>  успешно импортирован в НД "<name>"" (+ " и удален").
std::string ImportDoneText(const ImportPlan& plan, bool deleted);
// "Start import <file> (<size> bt, <date-time>[, try n])".
std::string ImportStartLogLine(const ImportPlan& plan);

// The source page (called by the check; exposed for the tests).
void BuildImportListing(ImportPlan& plan);

}  // namespace mv
