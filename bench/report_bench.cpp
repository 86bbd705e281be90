// The dataset report over 20 quantitative parameters with tolerances and one block of 1000
// samples of 5 points:
//   (a) the document without pictures: the statistics of the 20 parameters, an attestation of 40
//       conditions (Cpk and X-R stability of each), every quantitative column, the source data
//       (5000 points x 20 values), saved to disk; against writing the same bytes alone;
//   (b) the picture step for 40 one-parameter pictures (the X-R pair and the histogram of each
//       parameter, 1000 x 800 JPEG), on the machine's cores and on one;
//   (c) the whole report with five pictures over the report parameters.
// (a) and (c) at a quarter and a half of the samples too, to show them linear.
//   (d) the PDF of document (a) (the source data: 6000 rows, 100 000 value cells), as `pdf`
//       prints it, against drawing the same cell texts with QPainter on PDF pages without any
//       layout (the plain pass).

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "analysis/param_columns.h"
#include "core/file_routines.h"
#include "core/numbers.h"
#include "render/report_pictures.h"
#include "render/report_printer.h"
#include "reports/report_document.h"
#include "reports/report_tables.h"
#include "reports/dataset_report.h"
#include "spc/dataset_spc.h"

namespace {

namespace fs = std::filesystem;
// Twenty parameters with five points per sample give 100 000 values at 1000 samples.
constexpr int kParams = 20;
constexpr int kPoints = 5;
// One sample an hour: a month and a half for the 1000 samples.
double kDaysPerSample = 1.0 / 24;

// Creates one offscreen QGuiApplication for the whole process, on the first call only. Every
// benchmark that draws calls this first.
void EnsureQt() {
  // argc and argv are static because QGuiApplication keeps references to them for as long as it
  // lives.
  static int argc = 1;
  static char name[] = "report_bench";
  static char* argv[] = {name, nullptr};
  // Set before the application exists so the offscreen platform is chosen even on a machine with
  // no display. Later calls set it again, which has no effect.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static const auto app = std::make_unique<QGuiApplication>(argc, argv);
}

// Builds the same dataset on every call for a given sample count, because the seed is fixed, so
// repeated runs and the three sizes stay comparable.
std::unique_ptr<mv::TDatasetSPC> Dataset(int samples) {
  auto ds = std::make_unique<mv::TDatasetSPC>();
  ds->processName = "Токарная обработка";
  for (int p = 1; p <= kParams; ++p) {
    mv::TSPCParameter props;
    props.name = "Размер " + mv::FormatInt(p);
    props.unit = "мм";
    props.decimals = 3;
    props.SetTolerance(9.9, 10.1, 10.0);
    // Every parameter gets the same tolerance of 9.9 to 10.1 with a target of 10.0.
    ds->SetParameter(0, 0, props);
  }
  // One block holding samples of kPoints points, with dates and times switched on.
  const int b = ds->AddBlock(0, "Смена 1", mv::SamplingMode::Samples, mv::block_flag::kDates | mv::block_flag::kTimes,
                             kPoints, mv::DataKind::Var, "", "");
  mv::TSPCBlock& block = *ds->Block(b);
  // Linear congruential generator that wraps modulo 2^32 through unsigned overflow. The top 24
  // bits divided by 2^24 give a value in [0, 1).
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  // Space is reserved up front so the timing of the build below is not mixed with regrowth.
  block.ReserveSamples(static_cast<std::size_t>(samples));
  for (int s = 1; s <= samples; ++s) {
    // Each sample's time is a fixed start plus s times kDaysPerSample. At 1/24 a day, sample 24
    // lands exactly one day after the start.
    block.AddSample("", "", true, 45352 + s * kDaysPerSample);
    mv::TSPCSample& sample = *block.Sample(s);
    sample.ReservePoints(kPoints, kParams);
    sample.AddPoints(kPoints);
    for (int i = 1; i <= kPoints; ++i) {
      for (int p = 1; p <= kParams; ++p) {
        // The sum of four uniforms minus 2 lies in [-2, 2) with mean 0 and a standard deviation of
        // about 0.577. Scaled by 0.025, the values stay within 9.95 to 10.05, well inside the
        // tolerance.
        const double sum = next() + next() + next() + next() - 2.0;  // roughly normal
        ds->SetValue(b, s, i, p, 10.0 + 0.025 * sum);
      }
    }
  }
  // Report kinds and statistics are prepared outside the timed loops, so the benchmarks time only
  // the report work.
  mv::AddDefaultReportKinds(*ds, 45352);
  ds->ComputeAllStats();
  return ds;
}

// Starts from the first stored report kind and replaces its columns with every column the
// parameter table offers for variable data. It also switches on the source data and sets the
// picture size to 1000 wide at 80 percent, which gives 1000 x 800.
mv::TReportKind EveryColumnKind(const mv::TDatasetSPC& ds) {
  mv::TReportKind kind = mv::ReadReportKinds(ds.settings).items[0];
  kind.columns.columns.clear();
  for (const int n : mv::TColPrototypeSet::ParameterTable().Offered(mv::ReportOffer(mv::DataKind::Var))) kind.columns.Add(n);
  kind.sourceData = true;
  kind.graph.width = 1000;
  kind.graph.heightPercent = 80;
  return kind;
}

// Adds two conditions per parameter, 40 in all: one with characteristic 2 and norm 1.33, and one
// stability condition on chart set 1.
mv::TAttestKind FortyConditions(const mv::TDatasetSPC& ds) {
  mv::TAttestKind kind;
  for (int p = 1; p <= kParams; ++p) {
    mv::TAttestCondition cpk;
    cpk.paramId = ds.Parameter(p)->id;
    cpk.characteristic = 2;
    cpk.norm = 1.33;
    kind.AddCondition(cpk);
    mv::TAttestCondition stable;
    stable.paramId = ds.Parameter(p)->id;
    stable.kind = mv::attest::kStability;
    stable.chartSet = 1;
    kind.AddCondition(stable);
  }
  return kind;
}

// Each process gets its own temp folder, keyed by its pid, with a subfolder per benchmark.
// create_directories does nothing if the folder already exists.
std::string Folder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / ("mv_report_bench_" + std::to_string(::getpid())) / name;
  fs::create_directories(folder);
  return folder.string();
}

mv::TReportSetup Setup(const mv::TDatasetSPC& ds) {
  mv::TReportSetup setup = mv::ReadReportSetup(ds.settings, mv::DataKind::Var);
  setup.reportKindId = 1;
  setup.blockPosition = 1;
  // Only the low 16 bits of the block id are kept.
  setup.blockIdLow = static_cast<std::uint16_t>(ds.Block(1)->id & 0xFFFF);
  return setup;
}

// No EnsureQt call here, because this kind has no pictures.
void BM_DocumentWithoutPictures(benchmark::State& state) {
  const auto ds = Dataset(static_cast<int>(state.range(0)));
  mv::ReportRunOptions options;
  options.kind = EveryColumnKind(*ds);
  options.attestation = FortyConditions(*ds);
  const std::string folder = Folder("a");
  // The run is reused by every iteration. After the loop it describes the last build, whose
  // document size becomes the bytes counter.
  mv::DatasetReportRun run;
  for (auto _ : state) {
    if (!mv::BuildDatasetReport(*ds, mv::DataKind::Var, Setup(*ds), folder, options, run)) state.SkipWithError("build");
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(run.document));
}
BENCHMARK(BM_DocumentWithoutPictures)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same document's bytes written alone: the floor of (a).
void BM_WriteTheSameBytes(benchmark::State& state) {
  // The document is built once outside the loop. Only the atomic write of its bytes is timed, so
  // the gap between this figure and (a) at 1000 samples is the build cost.
  const auto ds = Dataset(1000);
  mv::ReportRunOptions options;
  options.kind = EveryColumnKind(*ds);
  options.attestation = FortyConditions(*ds);
  const std::string folder = Folder("w");
  mv::DatasetReportRun run;
  if (!mv::BuildDatasetReport(*ds, mv::DataKind::Var, Setup(*ds), folder, options, run)) state.SkipWithError("build");
  // The string is sized from the file size, so a short read is reported as an error instead of
  // leaving trailing zero bytes unnoticed.
  std::string bytes(fs::file_size(run.document), '\0');
  {
    std::FILE* f = std::fopen(run.document.c_str(), "rb");
    if (f == nullptr || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) state.SkipWithError("read");
    if (f != nullptr) std::fclose(f);
  }
  const std::string path = folder + "/copy.htm";
  for (auto _ : state) {
    int code = 0;
    if (!mv::WriteFileAtomically(path, bytes, code)) state.SkipWithError("write");
  }
}
BENCHMARK(BM_WriteTheSameBytes)->Unit(benchmark::kMillisecond);

// threads is handed to the renderer: BM_FortyPictures passes 0 and BM_FortyPicturesOneThread
// passes 1.
void PictureStep(benchmark::State& state, unsigned threads) {
  EnsureQt();
  const auto ds = Dataset(1000);
  const mv::TReportKind kind = EveryColumnKind(*ds);
  std::vector<mv::TReportImage> images;
  for (int p = 1; p <= kParams; ++p) {
    // Type 11 is marked as a histogram. Images are pushed in pairs per parameter: the type 5 image
    // first, then the histogram.
    for (const int type : {5, 11}) {
      mv::TReportImage image = mv::TReportImage::New(type, {}, {});
      if (type == 11) image.kind = mv::TReportImage::kHistogramKind;
      image.flags = mv::TReportImage::kOneParameter;
      image.paramId = ds->Parameter(p)->id;
      images.push_back(image);
    }
  }
  const std::string folder = Folder("b");
  std::vector<mv::ReportPictureJob> jobs;
  for (std::size_t i = 0; i < images.size(); ++i) {
    mv::ReportPictureJob job;
    job.number = static_cast<int>(i) + 1;
    // Jobs point into images, which is fully built beforehand and never grows again, so these
    // pointers stay valid.
    job.image = &images[i];
    // i / 2 + 1 maps the pairs back to parameters: jobs 0 and 1 belong to parameter 1, and jobs 38
    // and 39 to parameter 20.
    job.parameters = {static_cast<int>(i / 2) + 1};
    job.path = folder + "/img" + mv::FormatInt(job.number) + ".jpg";
    jobs.push_back(job);
  }
  mv::ReportPictureContext context{ds.get(), 1, 1, 1000, mv::Lang::Ru, kind.graph};
  mv::render::ReportPictureRenderer renderer(threads);
  for (auto _ : state) {
    const auto outcomes = renderer.Produce(context, jobs);
    // Only the last job's outcome is checked on each iteration.
    if (!outcomes.back().produced) state.SkipWithError(outcomes.back().reason.c_str());
  }
}
void BM_FortyPictures(benchmark::State& state) { PictureStep(state, 0); }
void BM_FortyPicturesOneThread(benchmark::State& state) { PictureStep(state, 1); }
// Real time is used because the renderer's work may run on other threads, which the calling
// thread's CPU time would miss.
BENCHMARK(BM_FortyPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FortyPicturesOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeReportFivePictures(benchmark::State& state) {
  EnsureQt();
  const auto ds = Dataset(static_cast<int>(state.range(0)));
  mv::TReportKind kind = EveryColumnKind(*ds);
  // Five pictures of types 5, 6, 11, 1 and 4 are added to the kind, with 11 marked as a histogram.
  for (const int type : {5, 6, 11, 1, 4}) {
    mv::TReportImage image = mv::TReportImage::New(type, {}, {});
    if (type == 11) image.kind = mv::TReportImage::kHistogramKind;
    kind.AddPicture(image);
  }
  mv::ReportRunOptions options;
  options.kind = kind;
  options.attestation = FortyConditions(*ds);
  const std::string folder = Folder("c");
  // Lives for the whole benchmark, across every iteration of the loop below.
  mv::render::ScopedReportPictures pictures;
  mv::DatasetReportRun run;
  for (auto _ : state) {
    if (!mv::BuildDatasetReport(*ds, mv::DataKind::Var, Setup(*ds), folder, options, run)) state.SkipWithError("build");
  }
  // Counts the pictures the last iteration produced, so a build that silently drops pictures shows
  // up in the counters.
  int produced = 0;
  for (const auto& p : run.pictures) produced += p.produced ? 1 : 0;
  state.counters["pictures"] = produced;
}
BENCHMARK(BM_WholeReportFivePictures)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same whole report with the 1000 samples four times as dense in time (one every 15 minutes).
void BM_WholeReportDenseDates(benchmark::State& state) {
  // A quarter of the hourly spacing, so 1000 samples span a quarter of the time. The value is
  // reset afterwards because the static Dataset builder reads this global.
  kDaysPerSample = 1.0 / 96;
  BM_WholeReportFivePictures(state);
  kDaysPerSample = 1.0 / 24;
}
BENCHMARK(BM_WholeReportDenseDates)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The document of (a) at 1000 samples, read as the pdf command reads it.
const mv::ReportDocument& SourceDataReport(std::string& path) {
  // Both statics are filled once, by the first caller, and then shared by the two PDF benchmarks,
  // so the costly build is never timed. document holds the path that callers receive.
  static std::string document;
  static const mv::ReportDocument report = [] {
    const auto ds = Dataset(1000);
    mv::ReportRunOptions options;
    options.kind = EveryColumnKind(*ds);
    options.attestation = FortyConditions(*ds);
    mv::DatasetReportRun run;
    mv::ReportDocument read;
    int code = 0;
    // If the build or the read fails, the report stays default-built and the path stays as it was.
    if (mv::BuildDatasetReport(*ds, mv::DataKind::Var, Setup(*ds), Folder("d"), options, run)) {
      document = run.document;
      (void)mv::ReadReportDocument(document, read, code);
    }
    return read;
  }();
  path = document;
  return report;
}

void BM_PdfOfTheSourceDataReport(benchmark::State& state) {
  EnsureQt();
  std::string document;
  const mv::ReportDocument& report = SourceDataReport(document);
  const QString html = QString::fromStdString(report.html);
  // Writes into the same "d" folder that holds the source document.
  const std::string out = Folder("d") + "/report.pdf";
  // After the loop, facts holds the page count and byte size of the last PDF written.
  mv::render::PdfFacts facts;
  for (auto _ : state) {
    std::string error;
    if (!mv::render::WriteReportPdf(html, document, out, {}, facts, error)) state.SkipWithError(error.c_str());
  }
  state.counters["pages"] = facts.pages;
  state.counters["bytes"] = static_cast<double>(facts.bytes);
}
BENCHMARK(BM_PdfOfTheSourceDataReport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain pass: the source data's cell texts drawn on A4 PDF pages, 67 rows a page, with no
// layout, measuring or borders, written to memory.
void BM_PdfPlainPassSameCells(benchmark::State& state) {
  EnsureQt();
  std::string document;
  const mv::ReportDocument& report = SourceDataReport(document);
  // Collects every large table of the laid-out HTML, one row of texts per table row, joining each
  // cell's runs into a single string.
  const std::vector<mv::HtmlTable> tables = mv::FindLargeTables(mv::BoundForLayout(report.html));
  std::vector<std::vector<QString>> rows;
  for (const auto& table : tables) {
    for (const auto& row : table.rows) {
      std::vector<QString>& texts = rows.emplace_back();
      for (const auto& cell : row.cells) {
        QString text;
        for (const auto& run : cell.runs) text += QString::fromStdString(run.text);
        texts.push_back(text);
      }
    }
  }
  int pages = 0;
  for (auto _ : state) {
    // A fresh in-memory buffer each iteration, so no disk I/O is timed.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                       QPageLayout::Millimeter));
      QPainter painter(&writer);
      // Scaling by dpi / 96 lets the coordinates below be given in 96-per-inch pixels. The font
      // size is divided by the same factor.
      painter.scale(writer.logicalDpiX() / 96.0, writer.logicalDpiY() / 96.0);
      QFont font(QStringLiteral("Verdana"));
      font.setPointSizeF(5.0 * 96.0 / writer.logicalDpiY());
      painter.setFont(font);
      pages = 1;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        // 67 rows per page: rows 0 to 66 go on page 1 and row 67 opens page 2. For 6000 rows that
        // gives 90 pages, since 67 x 89 = 5963.
        const int line = static_cast<int>(r % 67);
        if (r > 0 && line == 0) {
          writer.newPage();
          ++pages;
        }
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
          painter.drawText(QPointF(34.0 * static_cast<double>(c), 15.0 * (line + 1)), rows[r][c]);
        }
      }
    }
    // The output size is kept from the optimizer so the drawing is not discarded.
    benchmark::DoNotOptimize(buffer.data().size());
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PdfPlainPassSameCells)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
