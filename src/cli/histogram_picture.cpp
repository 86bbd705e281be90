/*
 * Draws the histogram picture of one measured parameter and prints its JSON. It reads the dataset,
 * optionally switches its filters off in memory, and refuses attribute and tag parameters. It
 * resolves the sample selection and lets HistogramWindowLogic compute the histogram with the
 * window's default options. When a Box-Cox or Johnson transform is asked for, the logic's options
 * are switched to it and the transformed drawings are used instead. The drawings are painted onto
 * a blank image of the requested size, which is then saved, and the JSON reports the picture with
 * its value and bin counts.
 */
#include "cli/histogram_picture.h"

#include <QPainter>

#include <ostream>

#include "app/histogram_window_logic.h"
#include "cli/cli.h"
#include "render/histogram_painter.h"
#include "render/picture.h"
#include "spc/dataset_spc.h"

namespace mv::cli {

// The format is dereferenced straight from the extension, relying on the caller's earlier check.
void WritePictureFields(JsonWriter& w, const std::string& file, int width, int height, std::string_view kind) {
  w.Field("file", SafeUtf8(file));
  w.Field("format", render::PictureFormatName(*render::PictureFormatOf(file)));
  w.Field("width", width);
  w.Field("height", height);
  w.Field("kind", kind);
}

int RunHistogramPicture(const HistogramPictureArgs& a, std::ostream& out, std::ostream& err) {
  const auto dataset = ReadDataFile("picture", a.file, err);
  if (!dataset) return kExitFailed;
  if (a.noFilter) SwitchFiltersOff(*dataset);
  const TDatasetSPC& ds = *dataset;
  const int parameter = FindParameterArg(ds, a.selection->param);
  if (parameter == 0) {
    err << "picture: " << NoParameterText(a.file, a.selection->param) << "\n";
    return kExitFailed;
  }
  const TSPCParameter& param = *ds.Parameter(parameter);
  // Attribute parameters and tags are refused: only measured variable parameters have a histogram.
  if (param.kind != DataKind::Var || param.IsTag()) {
    err << "picture: the parameter '" << SafeUtf8(param.name) << "' is not measured: it has no histogram\n";
    return kExitFailed;
  }
  SampleSelection selection;
  std::string error;
  if (!ResolveSelection(ds, a.file, param, *a.selection, selection, error)) {
    err << "picture: " << error << "\n";
    return kExitFailed;
  }

  // A logic object for this one parameter, built with default options.
  HistogramWindowLogic logic(ds, selection, {parameter}, HistogramOptions{});
  logic.SetLanguage(a.lang);
  logic.SetRequestedBins(a.bins);
  {
    MessageCapture messages;
    if (logic.Recompute() == 0) {
      err << "picture: " << messages.First(kNoHistogramData) << "\n";
      return kExitFailed;
    }
  }
  HistogramWindowLogic::Transformed transformed;
  // The current options are copied, their extended method is set, and they are applied again.
  // Empty drawings mean the transform gave none, and its note explains why.
  if (a.transformed) {
    HistogramOptions o = logic.Options();
    o.extendedMethod = *a.transformed;
    logic.SetOptions(o);
    transformed = logic.TransformedHistograms();
    if (transformed.drawings.empty()) {
      err << "picture: " << SafeUtf8(transformed.note) << "\n";
      return kExitFailed;
    }
  }
  // Counts are taken from the same histogram that is drawn, transformed or not.
  const THistogram& histogram =
      a.transformed ? transformed.histos.front().histogram : logic.Histograms().front().histogram;

  QImage image = render::BlankPicture(a.width, a.height);
  {
    QPainter painter(&image);
    render::HistogramPaintOptions options;
    options.histogram = a.transformed ? logic.TransformedOptions() : logic.Options();
    options.lang = a.lang;
    render::PaintHistograms(painter, QRectF(0, 0, a.width, a.height),
                            a.transformed ? transformed.drawings : logic.Drawings(), options, logic.Caption());
  }
  if (!render::SavePicture(image, a.out, error)) {
    err << "picture: " << error << "\n";
    return kExitFailed;
  }

  JsonWriter w(out);
  w.BeginObject();
  WritePictureFields(w, a.out, a.width, a.height, "histogram");
  WriteFilterField(w, ds, param.kind, a.noFilter);
  w.Field("valueCount", histogram.valueCount);
  w.Field("binCount", histogram.binCount);
  if (a.transformed) {
    w.Field("transformed", std::string(CapMethodKey(*a.transformed)));
    w.Field("title", SafeUtf8(transformed.drawings.front().title));
  }
  w.EndObject();
  w.Done();
  return kExitOk;
}

}  // namespace mv::cli
