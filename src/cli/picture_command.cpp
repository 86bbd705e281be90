/*
 * Implements the picture command, which draws one chart into a picture file and prints a JSON
 * summary. RunPicture sends any argument list holding "--chart" to MsaPicture, which draws a study
 * chart from an MSA file. Otherwise it parses PictureArgs and takes one of three paths: a
 * histogram handed to RunHistogramPicture, an EWMA or CUSUM chart through TimeWeightedPicture, or
 * the upper and optional lower control chart built with BuildChart. The paths drawn here start
 * offscreen Qt and paint into a blank QImage of the chosen size. They end the painter's scope
 * before SavePicture and write JSON only after the save succeeds.
 */
#include "cli/picture_command.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "analysis/chart_kinds.h"
#include "analysis/chart_texts.h"
#include "analysis/control_chart.h"
#include "cli/chart_command.h"
#include "cli/cli.h"
#include "cli/cli_support.h"
#include "cli/histogram_picture.h"
#include "cli/msa_command.h"
#include "cli/offscreen_qt.h"
#include "core/numbers.h"
#include "render/chart_painter.h"
#include "render/msa_chart_painter.h"
#include "msa/msa_charts.h"
#include "render/picture.h"
#include "render/time_weighted_painter.h"
#include "spc/dataset_spc.h"

namespace mv::cli {
namespace {

// Parsed options. The size defaults to 1600x1000, the same as kMsaChartBatchWidth and
// kMsaChartBatchHeight.
struct PictureArgs {
  ChartArgs chart;
  bool histogram = false;
  int bins = 0;  // --bins, histograms only
  std::optional<CapMethod> transformed;  // --transformed, histograms only
  std::string out;
  int width = 1600;
  int height = 1000;
};

// Bounds for each side, checked by ParseSize.
constexpr int kMinSide = 100;
constexpr int kMaxSide = 10000;

// Splits at the first 'x' or 'X'; for example, "800x600" gives 800 by 600. A side below 100, such
// as in "50x600", or above 10000 fails. a changes only when both sides parse.
bool ParseSize(const std::string& text, PictureArgs& a) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const auto w = ParseInteger(text.substr(0, x), kMinSide, kMaxSide);
  const auto h = ParseInteger(text.substr(x + 1), kMinSide, kMaxSide);
  if (!w || !h) return false;
  a.width = static_cast<int>(*w);
  a.height = static_cast<int>(*h);
  return true;
}

// Parses through ParseCommandLine, then checks the combinations: a file, --param, a kind, --out,
// time-weighted options only with a time-weighted kind, --transformed only with a histogram, and
// --samples only with --block.
bool ParsePictureArgs(Args args, PictureArgs& a, std::string& error) {
  static constexpr std::string_view kWithValue[] = {"--param", "--block", "--blocks", "--samples", "--kind",  "--criteria",
                                                    "--span",  "--scale", "--out",    "--size",    "--lang", "--bins",
                                                    "--display", "--transformed", "--lambda", "--width", "--k",
                                                    "--h", "--target", "--sigma", "--over"};
  static constexpr std::string_view kFlags[] = {"--regulation", kNoFilterOption, "--steady", "--head-start"};
  bool weightedOptionGiven = false;
  // Order matters here. Selection and time-weighted options are taken first, and --kind histogram
  // is caught before TakeChartOption, which gets every other --kind value and the remaining
  // options.
  const auto take = [&a, &weightedOptionGiven](const std::string& option, const std::string& value, std::string& e) {
    if (IsSelectionOption(option)) return TakeSelectionOption(option, value, a.chart.selection, e);
    if (IsTimeWeightedOption(option)) {
      // Recorded so that ParsePictureArgs can refuse these options afterwards when no
      // time-weighted kind was chosen.
      weightedOptionGiven = true;
      return TakeTimeWeightedOption(option, value, a.chart, e);
    }
    if (option == "--out") {
      a.out = value;
      // a.out keeps the value even when its extension is refused.
      if (!render::PictureFormatOf(value)) return BadValue(option, "a file ending in .png, .jpg, .jpeg or .bmp", value, e);
      return true;
    }
    if (option == "--size") {
      if (!ParseSize(value, a)) return BadValue(option, "WxH, each side 100..10000", value, e);
      return true;
    }
    if (option == "--lang") {
      if (value != "ru" && value != "en") return BadValue(option, "ru or en", value, e);
      a.chart.options.language = value == "en" ? Lang::En : Lang::Ru;
      return true;
    }
    if (option == "--bins") {
      // This check accepts 1..1000.
      const auto k = ParseInteger(value, 1, 1000);
      if (!k) return BadValue(option, "a whole number of bins (limited to 5..20)", value, e);
      a.bins = static_cast<int>(*k);
      return true;
    }
    if (option == "--transformed") {
      const auto method = ParseCapMethod(value);
      if (!method || (*method != CapMethod::BoxCox && *method != CapMethod::Johnson)) {
        return BadValue(option, "box-cox or johnson", value, e);
      }
      a.transformed = method;
      return true;
    }
    if (option == "--display") {  // what the chart shows of the criteria: flags 1, 2, 4, 32, 64
      const auto flags = ParseInteger(value, 0, criteria_display::kAll);
      // The value must be within 0..kAll and also set no bit outside kAll, so a number at or below
      // kAll that has a stray bit still fails.
      if (!flags || (*flags & ~static_cast<std::int64_t>(criteria_display::kAll)) != 0) {
        return BadValue(option, "a sum of 1, 2, 4, 32 and 64", value, e);
      }
      a.chart.options.criteria.display = static_cast<std::uint8_t>(*flags);
      return true;
    }
    if (option == "--kind" && value == "histogram") {
      a.histogram = true;
      a.chart.kindText = value;
      return true;
    }
    return TakeChartOption(option, value, a.chart, e);
  };
  if (!ParseCommandLine(args, kWithValue, kFlags, a.chart.file, take, error)) return false;
  // A kind counts as given when it set an upper chart, a time-weighted chart or the histogram.
  if (a.chart.file.empty() || a.chart.selection.param.empty() || (!a.chart.upper && !a.chart.weighted && !a.histogram) ||
      a.out.empty()) {
    error = "expected FILE.mvl --param NAME|POSITION --kind KIND|histogram --out PICTURE";
    return false;
  }
  if (weightedOptionGiven && !a.chart.weighted) {
    error = kTimeWeightedOptionsNeedKind;
    return false;
  }
  if (a.transformed && !a.histogram) {
    error = "--transformed needs --kind histogram";
    return false;
  }
  if (a.chart.selection.SamplesWithoutOneBlock()) {
    error = "--samples needs --block";
    return false;
  }
  return true;
}

}  // namespace

// Help text for the picture command, covering both the data-file form and the MSA form.
const std::string_view kPictureDetails =
    "      The chart pair as the chart window draws it (the options of chart), or with --kind\n"
    "      histogram the parameter's histogram as the histogram window draws it with its default\n"
    "      options, into a picture of the extension's format. Further options:\n"
    "        --bins K                     histogram bins (limited to 5..20; default automatic)\n"
    "        --lambda, --width, --steady, --k, --h, --head-start, --target, --sigma, --over\n"
    "                                     with --kind EWMA or CUSUM, as for chart\n"
    "        --transformed box-cox|johnson  the histogram of the values so transformed, with its\n"
    "                                     normal curve and the limits transformed alike\n"
    "        --out PICTURE                .png, .jpg, .jpeg or .bmp (required); an existing file\n"
    "                                     is replaced only by a complete picture\n"
    "        --size WxH                   pixels, each side 100..10000 (default 1600x1000)\n"
    "        --lang ru|en                 language of the titles (default ru)\n"
    "        --display FLAGS              the criteria drawn, a sum of: 1 series lines, 2 ribbons,\n"
    "                                     4 point numbers, 32 zones, 64 zone analysis (default 1)\n"
    "      The conclusion line is drawn under each chart and given as its \"conclusion\" (empty\n"
    "      when the chart shows none); --bins counts for histograms only (a chart picture\n"
    "      draws no histogram beside the chart).\n"
    "      picture FILE.msa --study N --chart average|range|histogram|bias|linearity|calibre|attribute\n"
    "      --out PICTURE [--size WxH] [--lang ru|en] draws a study chart as the chart page does (the\n"
    "      default chart options); \"drawn\" is the model as msa-chart prints it.\n";

// The EWMA or CUSUM chart as the chart window draws it.
int TimeWeightedPicture(const PictureArgs& a, const TDatasetSPC& ds, const TSPCParameter& param, const TChartTask& task,
                        std::ostream& out, std::ostream& err) {
  // A time-weighted chart is refused for any parameter that cannot be shown on a Mean chart.
  if (!ParameterFitsChart(param, ChartKind::Mean)) {
    err << "picture: the parameter '" << SafeUtf8(param.name) << "' cannot be shown on a " << a.chart.kindText
        << " chart\n";
    return kExitFailed;
  }
  TimeWeightedChart chart;
  const ChartBuildResult built = BuildTimeWeightedForArgs(a.chart, task, chart);
  if (!built.ok) {
    err << "picture: " << OneLine(built.message, built.details) << "\n";
    return kExitFailed;
  }
  // qt stays alive for the rest of the function. The painter's block closes before the save, so
  // the painting is complete when the image is written.
  const auto qt = StartOffscreenQt();
  QImage image = render::BlankPicture(a.width, a.height);
  {
    QPainter painter(&image);
    render::PaintStyle style;
    render::PaintTimeWeightedChart(painter, QRectF(0, 0, a.width, a.height), param.name, chart,
                                   chart.settingsText, style);
  }
  std::string error;
  if (!render::SavePicture(image, a.out, error)) {
    err << "picture: " << error << "\n";
    return kExitFailed;
  }
  JsonWriter w(out);
  w.BeginObject();
  WritePictureFields(w, a.out, a.width, a.height, a.chart.kindText);
  WriteFilterField(w, ds, param.kind, a.chart.noFilter);
  w.Key("charts");
  w.BeginArray();
  w.BeginObject();
  w.Field("code", std::string(TimeWeightedCode(chart.kind)));
  // The point count comes from the current set of the chart's base.
  w.Field("pointCount", chart.base.Current()->set.Count());
  w.Field("beyondCount", chart.BeyondCount());
  w.Field("conclusion", TimeWeightedConclusion(chart));
  w.EndObject();
  w.EndArray();
  w.EndObject();
  w.Done();
  return kExitOk;
}

// picture FILE.msa --study N --chart KIND --out PICTURE [--size WxH] [--lang ru|en]: a study
// chart as the chart page draws it, under the default chart options.
static int MsaPicture(Args args, std::ostream& out, std::ostream& err) {
  // This form takes no flags. A missing file, study, chart or --out yields the usage text, unless
  // the parser left a message in error.
  static constexpr std::string_view kWithValue[] = {"--study", "--chart", "--lang", "--out", "--size"};
  std::string file, error;
  MsaChartRequest request;
  PictureArgs a;
  const auto take = [&](const std::string& option, const std::string& value, std::string& e) {
    if (option == "--out") {
      a.out = value;
      if (!render::PictureFormatOf(value)) return BadValue(option, "a file ending in .png, .jpg, .jpeg or .bmp", value, e);
      return true;
    }
    if (option == "--size") {
      if (!ParseSize(value, a)) return BadValue(option, "WxH, each side 100..10000", value, e);
      return true;
    }
    return ParseMsaChartOption(option, value, request, e);
  };
  if (!ParseCommandLine(args, kWithValue, {}, file, take, error) || file.empty() || request.study == 0 ||
      !request.chartGiven || a.out.empty()) {
    err << "picture: "
        << (error.empty() ? "expected FILE.msa --study N --chart KIND --out PICTURE [--size WxH] [--lang ru|en]" : error)
        << "\n";
    return kExitUsage;
  }
  const auto ds = ReadMsa("picture", file, err);
  if (!ds) return kExitFailed;
  // Study 0 was refused above, and numbers above StudyCount are refused here.
  if (request.study > ds->StudyCount()) {
    err << "picture: " << SafeUtf8(file) << " holds " << ds->StudyCount() << " studies, there is no study "
        << request.study << "\n";
    return kExitFailed;
  }
  const TMSAInspection& study = ds->Study(request.study);
  // The same default options drive both the painting and the JSON model, so "drawn" matches the
  // picture.
  const msa::MsaChartOptions options;
  MessageCapture captured;
  const auto qt = StartOffscreenQt();
  QImage image = render::BlankPicture(a.width, a.height);
  {
    QPainter painter(&image);
    render::PaintMsaChart(painter, QRectF(0, 0, a.width, a.height), *ds, study, request.chart, options, request.lang,
                          render::PaintStyle{});
  }
  if (!render::SavePicture(image, a.out, error)) {
    err << "picture: " << error << "\n";
    return kExitFailed;
  }
  JsonWriter w(out);
  w.BeginObject();
  WritePictureFields(w, a.out, a.width, a.height, msa::MsaChartWord(request.chart));
  // The model the picture shows, built for the picture's size.
  w.Key("drawn");
  // The model is built for the picture's width and height, not the batch area.
  msa::WriteMsaChartJson(w, *ds, study, request.study, request.chart, options, request.lang, a.width, a.height);
  w.EndObject();
  w.Done();
  return kExitOk;
}

int RunPicture(Args args, std::ostream& out, std::ostream& err) {
  // The token is looked for anywhere in args; its presence alone selects the MSA form.
  if (std::find(args.begin(), args.end(), "--chart") != args.end()) return MsaPicture(args, out, err);
  PictureArgs a;
  std::string error;
  if (!ParsePictureArgs(args, a, error)) {
    err << "picture: " << error << "\n";
    return kExitUsage;
  }
  // h points at a.chart.selection, which lives until this function returns, past
  // RunHistogramPicture.
  if (a.histogram) {
    const auto qt = StartOffscreenQt();
    HistogramPictureArgs h;
    h.file = a.chart.file;
    h.selection = &a.chart.selection;
    h.lang = a.chart.options.language;
    h.noFilter = a.chart.noFilter;
    h.bins = a.bins;
    h.transformed = a.transformed;
    h.out = a.out;
    h.width = a.width;
    h.height = a.height;
    return RunHistogramPicture(h, out, err);
  }
  const auto dataset = ReadDataFile("picture", a.chart.file, err);
  if (!dataset) return kExitFailed;
  if (a.chart.noFilter) SwitchFiltersOff(*dataset);
  const TDatasetSPC& ds = *dataset;
  // 0 means the --param argument matched no parameter.
  const int parameter = FindParameterArg(ds, a.chart.selection.param);
  if (parameter == 0) {
    err << "picture: " << NoParameterText(a.chart.file, a.chart.selection.param) << "\n";
    return kExitFailed;
  }
  const TSPCParameter& param = *ds.Parameter(parameter);
  // Both chart kinds are checked against the parameter before the selection is resolved.
  for (const auto kind : {a.chart.upper, a.chart.lower}) {
    if (kind && !ParameterFitsChart(param, *kind)) {
      err << "picture: the parameter '" << SafeUtf8(param.name) << "' cannot be shown on a " << ChartKindCode(*kind)
          << " chart\n";
      return kExitFailed;
    }
  }
  TChartTask task;
  task.parameters = {parameter};
  if (!ResolveSelection(ds, a.chart.file, param, a.chart.selection, task.selection, error)) {
    err << "picture: " << error << "\n";
    return kExitFailed;
  }
  // Time-weighted charts branch off only after the selection is resolved into task.
  if (a.chart.weighted) return TimeWeightedPicture(a, ds, param, task, out, err);
  std::vector<TChart> charts;
  // Upper first, then lower. ParsePictureArgs guarantees an upper kind on this path, so charts[0]
  // is always the upper chart.
  for (const auto kind : {a.chart.upper, a.chart.lower}) {
    if (!kind) continue;
    TChart& chart = charts.emplace_back();
    const ChartBuildResult built = BuildChart(chart, task, *kind, a.chart.options);
    if (!built.ok) {
      err << "picture: " << OneLine(built.message, built.details) << "\n";
      return kExitFailed;
    }
  }

  const auto qt = StartOffscreenQt();
  QImage image = render::BlankPicture(a.width, a.height);
  // The paint options outlive the painter because their conclusion is printed in the JSON.
  render::ChartPaintOptions paint[2];
  {
    QPainter painter(&image);
    // A null lower chart means PaintChartPair gets a single chart.
    const TChart* lower = charts.size() > 1 ? &charts[1] : nullptr;
    const std::string caption =
        ChartWindowCaption(*a.chart.upper, a.chart.lower, task.selection, a.chart.options.language);
    for (std::size_t k = 0; k < charts.size(); ++k) {
      paint[k] = render::ChartPaintOptionsFor(charts[k], a.chart.options);
    }
    render::PaintChartPair(painter, QRectF(0, 0, a.width, a.height), caption, charts[0], lower, paint[0], paint[1]);
  }
  if (!render::SavePicture(image, a.out, error)) {
    err << "picture: " << error << "\n";
    return kExitFailed;
  }

  JsonWriter w(out);
  w.BeginObject();
  WritePictureFields(w, a.out, a.width, a.height, a.chart.kindText);
  WriteFilterField(w, ds, param.kind, a.chart.noFilter);
  w.Key("charts");
  w.BeginArray();
  // One object per chart, in the same upper-then-lower order as paint.
  for (std::size_t k = 0; k < charts.size(); ++k) {
    const TChart& chart = charts[k];
    const CDataSet& set = chart.Current()->set;
    w.BeginObject();
    w.Field("code", chart.code);
    w.Field("pointCount", set.Count());
    w.Field("beyondCount", chart.beyondCount);
    w.Field("hitCount", set.signals.size());
    w.Field("conclusion", paint[k].conclusion);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace mv::cli
