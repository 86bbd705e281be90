#pragma once
// The dataset report: one block of an SPC dataset over a range of its samples, as an HTML
// document with its pictures in a report folder. This file holds the whole build without the
// toolkit: the texts, the document writer, the file names, the log line, the e-mail texts, the
// settings dialog's checks and the run; the pictures come through IReportPictures, which the
// drawing module implements (the headless default draws nothing and the report leaves them out).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/extended_capability.h"
#include "analysis/param_stat.h"
#include "core/date_time.h"
#include "core/text.h"
#include "reports/attest_kinds.h"
#include "reports/attestation.h"
#include "reports/html_list.h"
#include "reports/report_kinds.h"
#include "reports/report_setup.h"
#include "reports/report_task.h"

namespace mv {

class TDatasetSPC;
class TSPCBlock;
class ReportSession;

// The product's web address the footer links to; while empty the footer ends after the
// application title.
inline constexpr std::string_view kProductWebAddress = "";
// The title when neither the setup nor the report kind gives one.
std::string_view DefaultReportTitle(Lang lang);

// --- texts ---

// "3-7, 2 выборки неактивны", "1-10 (все выборки блока), 1 выборка неактивна", "4";
// English "3-7, 2 inactive samples".
std::string ReportSamplesText(const TSPCBlock& block, int first, int last, Lang lang);

// "_20240131_0915" of the start.
std::string ReportStamp(TDateTime start);
// "rep_spc_20240131_0915.htm", "image_20240131_0915.bmp", "img2_XR_20240131_0915.jpg".
std::string ReportDocumentName(TDateTime start);
std::string ReportProcessPictureName(TDateTime start);
std::string ReportPictureName(int number, const TPictureType& type, GraphFormat format, TDateTime start);

// The parameters of a report: every parameter of the data kind the kind selects (all, or listed
// by identifier), in dataset order.
std::vector<int> ReportParameters(const TDatasetSPC& dataset, const TReportKind& kind);

// The parameters picture `image` shows (positions): its one parameter when it still exists, or
// the report parameters, for attribute charts those the chart kind takes; for a chart the kind's
// reference parameter first. Empty: the picture is left out.
std::vector<int> PictureParameters(const TDatasetSPC& dataset, const TReportKind& kind, const TReportImage& image,
                                   std::span<const int> reportParameters);

// "Create report for block #1 [<description>], params: 2, samples: 1-10 (все выборки блока),
// images: 0, header \"Отчет\"".
std::string ReportLogLine(const TSPCBlock& block, int blockPosition, int parameters, std::string_view samplesText,
                          int pictures, std::string_view title);

// --- the settings dialog's checks on OK, in order ---

struct ReportSettingsInput {
  bool allSamples = true;
  std::string firstText;
  std::string lastText;
  int sampleCount = 0;  // of the chosen block
  bool kindResolved = false;
  bool attest = false;  // attestation asked for (quantitative data only)
  bool attestResolved = false;
};
// The message of the first check that fails, "" when all hold.
std::string ReportSettingsOkError(const ReportSettingsInput& input);
// "Настройки отчета по количественным данным"; the refusal to open ("" when the dialog opens).
std::string ReportSettingsCaption(DataKind kind);
std::string ReportSettingsRefusal(const TDatasetSPC& dataset, DataKind kind);

// --- pictures ---

// One picture to draw.
struct ReportPictureJob {
  int number = 0;                  // 1-based in the kind's list (the file keeps it)
  const TReportImage* image = nullptr;
  std::vector<int> parameters;     // positions; for a chart the first is drawn first
  std::string path;                // the file to write
};

struct ReportPictureContext {
  const TDatasetSPC* dataset = nullptr;
  int block = 0;
  int firstSample = 1;
  int lastSample = 1;
  Lang lang = Lang::Ru;
  TGraphOutOptions graph;
};

struct ReportPictureOutcome {
  bool produced = false;
  std::string reason;  // why not, when not produced
};

class IReportPictures {
 public:
  virtual ~IReportPictures() = default;
  // Draws every job; one outcome per job, in order. The files come out the same whatever order
  // the drawing happened in.
  virtual std::vector<ReportPictureOutcome> Produce(const ReportPictureContext& context,
                                                    std::span<const ReportPictureJob> jobs) = 0;
  // Decodes the process picture's bytes and writes them as a bitmap at `path`; its pixel size.
  // False when the bytes are no picture or the file cannot be written.
  virtual bool WriteProcessPicture(std::string_view bytes, const std::string& path, int& width, int& height) = 0;
};
// The reason the headless default gives.
inline constexpr std::string_view kNoRendererReason = "no renderer in this build";
// Installs `pictures` (not owned; nullptr: the headless default) and gives the previous one.
IReportPictures* InstallReportPictures(IReportPictures* pictures);
IReportPictures& ReportPictures();

// The attestation icons ("yes.gif", "no.gif"), drawn for this program and embedded in it.
std::string_view AttestIconBytes(bool yes);
// Writes both into `folder`; false after the error window when one cannot be written.
[[nodiscard]] bool WriteAttestIcons(const std::string& folder);

// --- the document ---

struct DatasetReportContent {
  const TDatasetSPC* dataset = nullptr;
  const TReportKind* kind = nullptr;
  int block = 0;
  int firstSample = 1;
  int lastSample = 1;
  Lang lang = Lang::Ru;
  std::string title;
  std::string creator;
  std::vector<int> parameters;  // report parameters (positions)
  std::vector<TParamStat> stats;  // one per report parameter
  // The extended analysis of each report parameter (empty when the kind does not ask for it).
  std::vector<std::vector<ExtendedRow>> extended;
  const TAttestKind* attestKind = nullptr;  // with `attestation`: the attestation section
  const AttestationResult* attestation = nullptr;
  std::vector<std::string> pictures;        // file names of the produced pictures, in order
  std::string processPicture;               // its file name; empty: none
  int processWidth = 0;
  int processHeight = 0;
  TDateTime created = 0;
};

THTMLList WriteDatasetReport(const DatasetReportContent& content);
// The extended analysis the kind asks for, of one quantitative parameter over the report's
// samples (no rows when the kind asks for none), in the report's language.
std::vector<ExtendedRow> ReportExtendedRows(const TDatasetSPC& dataset, const TReportKind& kind, int parameter,
                                            const TParamStat& stat, int block, int firstSample, int lastSample,
                                            Lang lang = Lang::Ru);

// --- e-mail ---

struct ReportEmail {
  std::string subject;
  std::string body;
  std::vector<std::string> attachments;  // full paths
  std::string logTag;
};
struct ReportEmailInput {
  std::string datasetName;
  std::string creator;
  std::string senderAddress;
  std::string company;
  std::string header;  // the setup's header
  std::string dataSource;
  std::string process;
  std::string comment;
  std::string blockName;
  std::string period;
  int blockPosition = 0;
  int parameters = 0;
  TDateTime created = 0;
};
ReportEmail DatasetReportEmail(const ReportEmailInput& input, std::vector<std::string> attachments);

// --- the run ---

// What may replace the setup's choices for one run (the batch command).
struct ReportRunOptions {
  TDateTime start = 0;
  std::optional<TReportKind> kind;            // instead of resolving the setup's
  std::optional<TAttestKind> attestation;     // an attestation by these conditions
  bool noAttestation = false;
  std::optional<SetupRange> samples;          // instead of the setup's range
  std::optional<int> block;                   // instead of the setup's block
};

struct ReportRunPicture {
  int number = 0;
  std::string code;
  std::string file;  // name in the folder
  bool produced = false;
  std::string reason;
};

struct DatasetReportRun {
  std::string folder;
  std::string document;  // full path
  std::string title;
  Lang lang = Lang::Ru;
  TReportKind kind;
  int block = 0;
  int firstSample = 0;
  int lastSample = 0;
  std::string samplesText;
  std::vector<int> parameters;
  std::vector<ReportRunPicture> pictures;
  std::optional<AttestationResult> attestation;
  std::string processPicture;  // its path; empty: not written
  std::string logLine;
};

// Builds the report in the existing `folder`: the kind, the parameters, the statistics, the
// attestation, the pictures, the title, the document, the save and the log line. False after
// the message of the step that stopped it (an error or warning window).
[[nodiscard]] bool BuildDatasetReport(const TDatasetSPC& dataset, DataKind kind, const TReportSetup& setup,
                                      const std::string& folder, const ReportRunOptions& options, DatasetReportRun& run);

// The program's run: a report folder of the session, the build, and the viewer with its
// settings button. The viewer's result (Closed when the build stopped: `built` then false).
struct ReportShowInput {
  ReportSession* session = nullptr;
  std::string reportsFolder;  // permanent copies
  TDateTime start = 0;
  // Hands the e-mail to the system's mail program; empty: the viewer offers no e-mail.
  std::function<bool(const ReportEmail&)> email;
  std::string senderAddress;
  std::string company;
};
ReportResult BuildAndShowDatasetReport(const TDatasetSPC& dataset, DataKind kind, const ReportShowInput& input,
                                       bool& built);

}  // namespace mv
