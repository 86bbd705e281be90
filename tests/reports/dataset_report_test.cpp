/*
 * Tests the dataset report builder at two levels: the free functions that format sample ranges,
 * file names, settings checks and setup records, and full builds whose HTML is read back and
 * searched for exact fragments. A Fixture makes one dataset with a quantitative block and an
 * attribute block, stores the default report kinds, computes statistics and points a setup at the
 * quantitative block. Each test then changes the dataset, the setup or the stored kind and calls
 * Build again, which writes into a fresh temporary folder. Pictures go through whatever
 * IReportPictures is installed, and a scoped guard swaps in a recording one and puts the previous
 * one back.
 */
#include "reports/dataset_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "analysis/param_columns.h"
#include "core/numbers.h"
#include "reports/report_document.h"
#include "spc/dataset_spc.h"
#include "spc/sample_filter.h"
#include "spc/spc_file.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

namespace fs = std::filesystem;
using test::At;

// Fixed start time of every build; the names of the document and pictures carry its date, hour and
// minute but not its seconds, as FileNames shows.
const TDateTime kStart = At(2024, 1, 31, 9, 15, 42);

// One quantitative block "Смена 1" of `samples` samples of 5 points, `params` quantitative
// parameters with 2 decimals and a tolerance (P1 "Диаметр" in мм, 9.9..10.1), and an attribute
// block with two attribute parameters (nonconforming units, nonconformities).
struct Fixture {
  // Defaults give two quantitative parameters and ten samples; `individual` only switches the
  // block's sampling mode. SetParameter(0, 0, ...) appends, so the quantitative parameters are
  // numbered 1..params and the two attribute parameters params+1 and params+2.
  explicit Fixture(int params = 2, int samples = 10, bool individual = false) {
    ds.processName = "Токарная обработка";
    ds.fileName = "/data/вал.mvl";
    for (int p = 1; p <= params; ++p) {
      TSPCParameter props;
      props.name = p == 1 ? "Диаметр" : "Длина " + FormatInt(p);
      props.unit = "мм";
      props.decimals = 2;
      props.SetTolerance(9.9, 10.1, 10.0);
      ds.SetParameter(0, 0, props);
    }
    // "Брак" comes first with the nonconformities flag clear, so params+1 counts nonconforming
    // units and params+2 counts nonconformities; the attribute chart test relies on this order.
    for (const bool defects : {false, true}) {
      TSPCParameter props;
      props.kind = DataKind::Attr;
      props.name = defects ? "Дефекты" : "Брак";
      props.SetFlag(param_flag::kNonconformities, defects);
      ds.SetParameter(0, 0, props);
    }
    block = ds.AddBlock(5, "Смена 1", individual ? SamplingMode::Individual : SamplingMode::Samples,
                        block_flag::kDates | block_flag::kTimes, 0, DataKind::Var, "", "");
    TSPCBlock& b = *ds.Block(block);
    for (int s = 1; s <= samples; ++s) {
      // Sample s is stamped at 08:00 on day s, which the source-data table prints as the sample's
      // time.
      EXPECT_TRUE(b.AddSample("", "", true, At(2024, 3, s, 8)));
      b.Sample(s)->AddPoints(5);
      for (int i = 1; i <= 5; ++i) {
        for (int p = 1; p <= params; ++p) {
          // Values stay in 9.96..10.04, inside the 9.9..10.1 tolerance; for example s=1, i=1, p=1
          // gives (7+3+1)%9 = 2 and so 9.98. Some points lie above 10.0 and some do not, which the
          // filter test needs.
          ds.SetValue(block, s, i, p, 9.96 + 0.01 * ((s * 7 + i * 3 + p) % 9));
        }
      }
    }
    // Four attribute samples of size 50 with one point each; the units column gets s%3 (1, 2, 0,
    // 1) and the nonconformities column gets s.
    attrBlock = ds.AddBlock(6, "Контроль", SamplingMode::Samples, block_flag::kDates, 0, DataKind::Attr, "", "");
    TSPCBlock& a = *ds.Block(attrBlock);
    for (int s = 1; s <= 4; ++s) {
      EXPECT_TRUE(a.AddSample("", "", true, At(2024, 3, s)));
      a.Sample(s)->sampleSize = 50;
      a.Sample(s)->AddPoints(1);
      ds.SetValue(attrBlock, s, 1, params + 1, s % 3);
      ds.SetValue(attrBlock, s, 1, params + 2, s);
    }
    // Kinds must exist before the setup names kind 1, and statistics must be computed before any
    // build reads them.
    AddDefaultReportKinds(ds, kStart);
    ds.ComputeAllStats();
    setup = ReadReportSetup(ds.settings, DataKind::Var);
    setup.reportKindId = 1;
    // A block is found by its position and by the low 16 bits of its id; ResolveSetupBlock falls
    // back on the id when the position holds the wrong kind.
    setup.blockPosition = static_cast<std::uint16_t>(block);
    setup.blockIdLow = static_cast<std::uint16_t>(ds.Block(block)->id & 0xFFFF);
  }

  // Index 0 holds the quantitative kind and index 1 the attribute kind; SetKind writes back to the
  // same slot, chosen from the kind's own dataKind.
  TReportKind Kind(DataKind kind = DataKind::Var) const {
    const TReportKindList list = ReadReportKinds(ds.settings);
    return list.items[kind == DataKind::Var ? 0 : 1];
  }
  void SetKind(const TReportKind& kind) {
    TReportKindList list = ReadReportKinds(ds.settings);
    list.items[kind.dataKind == DataKind::Var ? 0 : 1] = kind;
    WriteReportKinds(ds.settings, list);
  }

  // Builds into a fresh folder; the document's text (UTF-8) or "" when the build stopped.
  std::string Build(DataKind kind = DataKind::Var, ReportRunOptions options = {}) {
    // The process id and a per-fixture counter make every build's folder distinct, so repeated
    // builds in one test never read an earlier document.
    folder = (fs::temp_directory_path() / ("mv_dsr_" + std::to_string(::getpid()) + "_" + std::to_string(++runs))).string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    options.start = kStart;
    // A copy, so that redirecting an attribute build to kind 2 and the attribute block does not
    // change `setup` for later quantitative builds.
    TReportSetup s = setup;
    if (kind == DataKind::Attr) {
      s.reportKindId = 2;
      s.blockPosition = static_cast<std::uint16_t>(attrBlock);
      s.blockIdLow = static_cast<std::uint16_t>(ds.Block(attrBlock)->id & 0xFFFF);
    }
    // A refused build yields "", and the reason is left in the fake platform's shown messages.
    if (!BuildDatasetReport(ds, kind, s, folder, options, run)) return {};
    ReportDocument doc;
    int code = 0;
    EXPECT_TRUE(ReadReportDocument(run.document, doc, code));
    return doc.html;
  }

  ~Fixture() {
    if (!folder.empty()) fs::remove_all(folder);
  }

  // Captures shown messages and log lines; tests read both through fake.messages and fake.log.
  test::FakePlatform fake;
  TDatasetSPC ds;
  int block = 0;
  int attrBlock = 0;
  TReportSetup setup;
  DatasetReportRun run;
  std::string folder;
  int runs = 0;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Samples 4 and 6 are inactive, so range 3-7 counts two, 4-4 counts one and 5-5 adds no clause.
// After 6 is reactivated, the whole block 1-10 gets the all-samples note and one inactive sample;
// the English text keeps the plural even for one.
TEST(DatasetReport, SamplesText) {
  Fixture f(1, 10);
  TSPCBlock& b = *f.ds.Block(f.block);
  b.Sample(4)->SetActive(false);
  b.Sample(6)->SetActive(false);
  EXPECT_EQ(ReportSamplesText(b, 3, 7, Lang::Ru), "3-7, 2 выборки неактивны");
  EXPECT_EQ(ReportSamplesText(b, 3, 7, Lang::En), "3-7, 2 inactive samples");
  EXPECT_EQ(ReportSamplesText(b, 4, 4, Lang::Ru), "4, 1 выборка неактивна");
  EXPECT_EQ(ReportSamplesText(b, 5, 5, Lang::Ru), "5");
  b.Sample(6)->SetActive(true);
  EXPECT_EQ(ReportSamplesText(b, 1, 10, Lang::Ru), "1-10 (все выборки блока), 1 выборка неактивна");
  EXPECT_EQ(ReportSamplesText(b, 1, 10, Lang::En), "1-10 (all samples of block), 1 inactive samples");
}

// The picture number, the tag of the picture type and the extension of the format all go into the
// picture name.
TEST(DatasetReport, FileNames) {
  EXPECT_EQ(ReportDocumentName(kStart), "rep_spc_20240131_0915.htm");
  EXPECT_EQ(ReportProcessPictureName(kStart), "image_20240131_0915.bmp");
  EXPECT_EQ(ReportPictureName(2, *FindPictureType(5), GraphFormat::Jpeg, kStart), "img2_XR_20240131_0915.jpg");
  EXPECT_EQ(ReportPictureName(1, *FindPictureType(11), GraphFormat::Bmp, kStart), "img1_Hg_20240131_0915.bmp");
}

// Each row expects the first failing check, so the table fixes their order. The reversed range
// "5".."3" is an error with the first flag clear, but with it set the template check is the one
// that fails.
TEST(DatasetReport, SettingsOkChecksInOrder) {
  const struct {
    ReportSettingsInput in;
    const char* error;
  } cases[] = {
      {{false, "5", "3", 10, false, true, false}, "Номера выборок указаны неверно"},
      {{false, "0", "3", 10, true, false, false}, "Номера выборок указаны неверно"},
      {{false, "2", "11", 10, true, false, false}, "Номера выборок указаны неверно"},
      {{false, "x", "3", 10, true, false, false}, "Номера выборок указаны неверно"},
      {{true, "5", "3", 10, false, true, false}, "Шаблон отчета не выбран"},
      {{false, "2", "9", 10, false, false, false}, "Шаблон отчета не выбран"},
      {{true, "", "", 10, true, true, false}, "Требуется аттестация процесса, но вид аттестации не выбран"},
      {{true, "", "", 10, true, false, false}, ""},
      {{false, "2", "9", 10, true, true, true}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportSettingsOkError(c.in), c.error) << c.in.firstText << "-" << c.in.lastText;
}

// The refusal names the first thing missing: the empty dataset has no attribute parameter, and
// once a default parameter is added it still has no quantitative block.
TEST(DatasetReport, SettingsCaptionAndRefusal) {
  Fixture f;
  EXPECT_EQ(ReportSettingsCaption(DataKind::Var), "Настройки отчета по количественным данным");
  EXPECT_EQ(ReportSettingsRefusal(f.ds, DataKind::Var), "");
  TDatasetSPC empty;
  EXPECT_EQ(ReportSettingsRefusal(empty, DataKind::Attr), "В наборе нет ни одного альтернативного параметра");
  TSPCParameter p;
  empty.SetParameter(0, 0, p);
  EXPECT_EQ(ReportSettingsRefusal(empty, DataKind::Var), "В наборе нет ни одного количественного блока");
}

// The quantitative setup is written to a real data file and read back; equal Encode() output means
// every field of the record survived. The header keeps its '&' and '<' raw, and the attribute
// setup is stored apart from the quantitative one.
TEST(DatasetReport, SetupRoundTripsThroughTheDataFile) {
  Fixture f;
  TReportSetup var = f.setup;
  var.reportKindId = 7;
  var.firstSample = 3;
  var.lastSample = 8;
  var.allSamples = false;
  var.header = "Сводка & <итог>";
  var.creator = "Петров";
  var.attestKindId = 4;
  var.attest = true;
  var.SetLanguage(Lang::En);
  WriteReportSetup(f.ds.settings, DataKind::Var, var);
  TReportSetup attr;
  attr.header = "Брак";
  WriteReportSetup(f.ds.settings, DataKind::Attr, attr);
  const std::string path = (fs::temp_directory_path() / ("mv_dsr_setup_" + std::to_string(::getpid()) + ".mvl")).string();
  std::string error;
  ASSERT_TRUE(WriteSpcFile(f.ds, path, error)) << error;
  const SpcReadResult read = ReadSpcFile(path);
  fs::remove(path);
  ASSERT_TRUE(read.Ok()) << read.message;
  const auto& loaded = read.dataset;
  const TReportSetup back = ReadReportSetup(loaded->settings, DataKind::Var);
  EXPECT_EQ(back.Encode(), var.Encode());
  EXPECT_EQ(back.header, "Сводка & <итог>");
  EXPECT_EQ(back.Language(), Lang::En);
  EXPECT_FALSE(back.allSamples);
  EXPECT_EQ(ReadReportSetup(loaded->settings, DataKind::Attr).header, "Брак");
  EXPECT_EQ(loaded->settings.datasetSettings, f.ds.settings.datasetSettings);
}

// Decode reads a record of kSize bytes. The value 7 at offset 181 reads as Russian and is encoded
// again as 1, so Encode writes the normalised language and not the raw byte.
TEST(DatasetReport, SetupDecodeRules) {
  std::string bytes(TReportSetup::kSize, '\0');
  bytes[181] = 7;
  bytes[200] = 'x';  // reserved bytes survive
  TReportSetup s = TReportSetup::Decode(bytes);
  EXPECT_EQ(s.Language(), Lang::Ru);
  EXPECT_EQ(s.language, TReportSetup::kRussian);
  EXPECT_EQ(s.Encode()[200], 'x');
  EXPECT_EQ(s.Encode()[181], 1);
  // Short input is read as far as it goes; the record is always whole when encoded.
  EXPECT_EQ(TReportSetup::Decode("\x05").reportKindId, 5);
  EXPECT_EQ(TReportSetup::Decode("").Encode().size(), TReportSetup::kSize);

  DatasetSettingAreas areas;
  // Defaults for both kinds: all samples, the given creator, no attestation.
  SetDefaultReportSetups(areas, "Иванов");
  for (const DataKind k : {DataKind::Var, DataKind::Attr}) {
    const TReportSetup d = ReadReportSetup(areas, k);
    EXPECT_TRUE(d.allSamples);
    EXPECT_EQ(d.creator, "Иванов");
    EXPECT_FALSE(d.attest);
  }
}

// Resolution order: the stored position when it holds a block of the wanted kind, then the block
// with the stored id, then the first block of the kind.
TEST(DatasetReport, BlockResolutionAndRangeClamp) {
  Fixture f;
  TReportSetup s = f.setup;
  EXPECT_EQ(ResolveSetupBlock(f.ds, DataKind::Var, s), f.block);
  s.blockPosition = static_cast<std::uint16_t>(f.attrBlock);  // the wrong kind there: found by id
  EXPECT_EQ(ResolveSetupBlock(f.ds, DataKind::Var, s), f.block);
  s.blockIdLow ^= 0x5555;  // no block has the id: the first of the kind
  EXPECT_EQ(ResolveSetupBlock(f.ds, DataKind::Attr, s), f.attrBlock);
  // SetupSampleRange clamps both ends to the sample count: 8..300 becomes 8..10 and a first of 40
  // becomes 10. A first of 0 means the whole block, and an empty block gives last 0.
  s.allSamples = false;
  s.firstSample = 8;
  s.lastSample = 300;
  EXPECT_EQ(SetupSampleRange(s, 10).first, 8);
  EXPECT_EQ(SetupSampleRange(s, 10).last, 10);
  s.firstSample = 40;
  EXPECT_EQ(SetupSampleRange(s, 10).first, 10);
  s.firstSample = 0;  // never set: all
  EXPECT_EQ(SetupSampleRange(s, 10).first, 1);
  EXPECT_EQ(SetupSampleRange(s, 10).last, 10);
  EXPECT_EQ(SetupSampleRange(s, 0).last, 0);
}

// Texts from the dataset are escaped in the header table; the note, comment and filter rows appear
// only when there is something to show. The second build reads the changed dataset because Build
// takes everything from `ds` each time.
TEST(DatasetReport, HeaderTable) {
  Fixture f;
  f.ds.processName = "A & B <x>";
  f.setup.creator = "Иванов";
  const std::string html = f.Build();
  // On a refused build the first shown message explains why.
  ASSERT_FALSE(html.empty()) << f.fake.messages.Texts().front();
  EXPECT_TRUE(Contains(html, "<table class=\"text\" border=\"0\" width=\"100%\">\r\n <colgroup>\r\n"
                             "   <col width=\"180px\" style=\"font-weight:bold\">\r\n   <col >\r\n </colgroup>\r\n"
                             " <tbody style=\"vertical-align:top\">\r\n"));
  EXPECT_TRUE(Contains(html, "<td>Процесс</td>\r\n    <td>A &amp; B &lt;x&gt;</td>"));
  EXPECT_TRUE(Contains(html, "<td>Выборки</td>\r\n    <td>1-10 (все выборки блока)</td>"));
  EXPECT_TRUE(Contains(html, "<td>Составитель отчета</td>\r\n    <td>Иванов</td>"));
  // No note, no process comment, no filter: no such rows.
  for (const char* label : {"<td>Примечание</td>", "<td>Комментарий</td>", "<td>Фильтр</td>"}) {
    EXPECT_FALSE(Contains(html, label)) << label;
  }
  f.ds.Block(f.block)->SetNote("ночная");
  f.ds.comment = "после ремонта";
  const std::string more = f.Build();
  EXPECT_TRUE(Contains(more, "<td>Примечание</td>\r\n    <td>ночная</td>"));
  EXPECT_TRUE(Contains(more, "<td>Комментарий</td>\r\n    <td>после ремонта</td>"));
}

// The log line names the block by its LogText, the parameter count, the sample range text, the
// picture count and the header; it is kept in run.logLine and also written to the log. The title
// follows the setup's language.
TEST(DatasetReport, LogLineAfterSuccess) {
  Fixture f;
  ASSERT_FALSE(f.Build().empty());
  const std::string expected = "Create report for block #1 [" + f.ds.Block(f.block)->LogText() +
                               "], params: 2, samples: 1-10 (все выборки блока), images: 0, header \"Отчет\"";
  EXPECT_EQ(f.run.logLine, expected);
  EXPECT_NE(std::find(f.fake.log.lines.begin(), f.fake.log.lines.end(), expected), f.fake.log.lines.end());
  EXPECT_EQ(f.run.title, "Отчет");
  f.setup.SetLanguage(Lang::En);
  ASSERT_FALSE(f.Build().empty());
  EXPECT_EQ(f.run.title, "Report");
}

// The width of the source-data table grows with the number of parameters: 40% for one, 70% for
// two, 98% from three on.
TEST(DatasetReport, SourceDataTable) {
  const struct {
    int params;
    const char* width;
  } widths[] = {{1, "40%"}, {2, "70%"}, {3, "98%"}, {5, "98%"}};
  for (const auto& w : widths) {
    Fixture f(w.params, 6);
    const std::string html = f.Build();
    EXPECT_TRUE(Contains(html, std::string("<table class=\"tab\" style=\"text-align:center\" width=\"") + w.width +
                                   "\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"))
        << w.params;
  }
  Fixture f(2, 6);
  TSPCBlock& b = *f.ds.Block(f.block);
  b.Sample(5)->SetActive(false);
  b.Sample(2)->SetNote("смена <резца>");
  b.Sample(2)->SetEvent("наладка");
  // An active filter that excludes the points of parameter 1 above 10.0.
  SampleFilter filter = NewSampleFilter(kStart);
  SampleFilterCondition c;
  c.property = static_cast<std::uint8_t>(FilterProperty::Parameter);
  c.paramId = f.ds.Parameter(1)->id;
  c.valueType = static_cast<std::uint8_t>(FilterValueType::Number);
  c.condition = FilterConditionBySymbol(">");
  c.text = "10";
  c.valueCount = 1;
  c.value1 = {filter_value::kNumber, 10.0};
  filter.conditions.push_back(c);
  WriteFilter(f.ds, DataKind::Var, filter);
  ApplyFilters(f.ds);
  const std::string html = f.Build();
  // An inactive sample is marked in its heading, the sample note is escaped and the event is bold.
  EXPECT_TRUE(Contains(html, "<b>Выборка 5 (неактивна)</b>: 05.03.2024 08:00 </td>"));
  EXPECT_TRUE(Contains(html, "<b>Выборка 2</b>: 02.03.2024 08:00<br>Примечание: смена &lt;резца&gt;<br><b>Событие: "
                             "наладка</b> </td>"));
  EXPECT_TRUE(Contains(html, "<td>Фильтр</td>"));
  // Every point the filter excluded carries " F"; the others do not.
  int flagged = 0;
  for (int s = 1; s <= 6; ++s) {
    for (int i = 1; i <= 5; ++i) flagged += (b.Sample(s)->Point(i).Flags() & point_flag::kFiltered) != 0 ? 1 : 0;
  }
  // The values give some filtered points and some not, so the count below checks both cases.
  ASSERT_GT(flagged, 0);
  ASSERT_LT(flagged, 30);
  const std::regex marked("<td>[1-5] F</td>");
  // Each point with kFiltered must show as exactly one cell with " F" after its number, no more
  // and no fewer.
  EXPECT_EQ(std::distance(std::sregex_iterator(html.begin(), html.end(), marked), std::sregex_iterator()), flagged);
}

// A Cpk norm of 50 cannot be met, so the verdict is negative. The second condition names a
// parameter id that no parameter has, and its row shows "<не существует>" escaped. The build also
// writes both icon files into the folder.
TEST(DatasetReport, AttestationVerdict) {
  Fixture f;
  TAttestKind kind;
  TAttestCondition strict;
  strict.paramId = f.ds.Parameter(1)->id;
  strict.characteristic = 2;  // Cpk
  strict.norm = 50;
  kind.conditions.push_back(strict);
  TAttestCondition gone = strict;
  gone.paramId = 987654;
  kind.conditions.push_back(gone);
  ReportRunOptions options;
  options.attestation = kind;
  const std::string ru = f.Build(DataKind::Var, options);
  EXPECT_TRUE(Contains(ru, "<b>Результат: &nbsp;процесс не аттестован</b>"));
  EXPECT_TRUE(Contains(ru, "<h2 align=\"center\" class=\"secthdr\">Аттестация</h2>"));
  EXPECT_TRUE(Contains(ru, "<td align=\"center\">&lt;не существует&gt;</td>"));
  EXPECT_TRUE(Contains(ru, "<img border=\"0\" src=\"no.gif\"> Нет"));
  EXPECT_TRUE(fs::exists(fs::path(f.folder) / "yes.gif"));
  EXPECT_EQ(test::ReadFileBytes((fs::path(f.folder) / "no.gif").string()), AttestIconBytes(false));
  f.setup.SetLanguage(Lang::En);
  const std::string en = f.Build(DataKind::Var, options);
  EXPECT_TRUE(Contains(en, "<b>Check result: Process can not be approved</b>"));
  // Attribute data never show the section, even when asked for.
  f.setup.attest = true;
  const std::string attr = f.Build(DataKind::Attr, options);
  ASSERT_FALSE(attr.empty());
  EXPECT_FALSE(Contains(attr, "Attestation"));
  EXPECT_FALSE(f.run.attestation.has_value());
}

// Three reasons stop a build, each leaving "" and a last shown message: an unknown kind id, an
// unknown attestation kind while attestation is on, and no active sample in the range. Statistics
// are recomputed after deactivating the samples so the build sees the change.
TEST(DatasetReport, MissingKindsStopTheBuild) {
  Fixture f;
  f.setup.reportKindId = 77;
  EXPECT_EQ(f.Build(), "");
  EXPECT_EQ(f.fake.messages.Texts().back(), "Не найден шаблон, выбранный для данного отчета (ID=77)");
  f.setup.reportKindId = 1;
  f.setup.attest = true;
  f.setup.attestKindId = 9;
  EXPECT_EQ(f.Build(), "");
  EXPECT_EQ(f.fake.messages.Texts().back(), "Не найден вид аттестации #9, указанный в настройках отчета");
  f.setup.attest = false;
  for (int s = 1; s <= 10; ++s) f.ds.Block(f.block)->Sample(s)->SetActive(false);
  f.ds.ComputeAllStats();
  EXPECT_EQ(f.Build(), "");
  EXPECT_EQ(f.fake.messages.Texts().back(),
            "В исходных данных отчета не найдено ни одной активной выборки (всего выборок - 10)");
}

// Records the jobs and writes a small file for each.
struct RecordingPictures final : IReportPictures {
  std::vector<ReportPictureOutcome> Produce(const ReportPictureContext&, std::span<const ReportPictureJob> list) override {
    std::vector<ReportPictureOutcome> out;
    for (const ReportPictureJob& j : list) {
      jobs.push_back(j);
      test::WriteFileBytes(j.path, "picture");
      out.push_back({true, ""});
    }
    return out;
  }
  bool WriteProcessPicture(std::string_view, const std::string&, int&, int&) override { return false; }
  std::vector<ReportPictureJob> jobs;
};

// InstallReportPictures returns the renderer it replaces, and the destructor installs that one
// again, so later tests such as the headless build again see the previous renderer.
struct PicturesInstalled {
  explicit PicturesInstalled(IReportPictures* p) : previous(InstallReportPictures(p)) {}
  ~PicturesInstalled() { InstallReportPictures(previous); }
  IReportPictures* previous;
};

// The first picture names a parameter that does not exist and is left out, but it keeps number 1,
// so the next pictures are numbered 2 and 3. The kind's reference parameter 3 leads the parameter
// list of the multi-parameter picture, and "images: 3" counts the left-out picture too.
TEST(DatasetReport, PictureNumbersSurviveALeftOutPicture) {
  Fixture f(3);
  RecordingPictures pictures;
  PicturesInstalled installed(&pictures);
  TReportKind kind = f.Kind();
  TReportImage gone = TReportImage::New(5, {}, {});
  gone.flags = TReportImage::kOneParameter;
  gone.paramId = 424242;
  kind.AddPicture(gone);
  kind.AddPicture(TReportImage::New(5, {}, {}));
  TReportImage histogram = TReportImage::New(11, {}, {});
  histogram.kind = TReportImage::kHistogramKind;
  histogram.flags = TReportImage::kOneParameter;
  histogram.paramId = f.ds.Parameter(2)->id;
  kind.AddPicture(histogram);
  kind.params.reference = f.ds.Parameter(3)->id;
  f.SetKind(kind);
  const std::string html = f.Build();
  ASSERT_EQ(pictures.jobs.size(), 2u);
  EXPECT_EQ(pictures.jobs[0].number, 2);
  EXPECT_EQ(fs::path(pictures.jobs[0].path).filename(), "img2_XR_20240131_0915.jpg");
  EXPECT_EQ(pictures.jobs[0].parameters, (std::vector<int>{3, 1, 2}));  // the reference first
  EXPECT_EQ(pictures.jobs[1].parameters, (std::vector<int>{2}));
  EXPECT_FALSE(f.run.pictures[0].produced);
  EXPECT_FALSE(Contains(html, "img1_"));
  EXPECT_TRUE(Contains(html, "<p align=\"center\"><img border=\"0\" src=\"img2_XR_20240131_0915.jpg\"></p>"));
  EXPECT_TRUE(Contains(html, "src=\"img3_Hg_20240131_0915.jpg\""));
  EXPECT_TRUE(Contains(f.run.logLine, "images: 3,"));
  EXPECT_TRUE(std::any_of(f.fake.log.lines.begin(), f.fake.log.lines.end(),
                          [](const std::string& l) { return Contains(l, "Report picture #1 (XR) left out"); }));
}

// The attribute kind reports parameters 3 and 4; the p and np charts take the units parameter 3
// and the c and u charts take the nonconformities parameter 4.
TEST(DatasetReport, AttributeChartsTakeTheParametersOfTheirCountingType) {
  Fixture f;
  const TReportKind kind = f.Kind(DataKind::Attr);
  const std::vector<int> params = ReportParameters(f.ds, kind);
  ASSERT_EQ(params, (std::vector<int>{3, 4}));
  const struct {
    int type;  // p, np, c, u
    std::vector<int> expected;
  } cases[] = {{7, {3}}, {8, {3}}, {9, {4}}, {10, {4}}};
  for (const auto& c : cases) {
    EXPECT_EQ(PictureParameters(f.ds, kind, TReportImage::New(c.type, {}, {}), params), c.expected) << c.type;
  }
  // Left out when none remain.
  const std::vector<int> onlyUnits{3};
  // A c chart given only the units parameter gets no parameter, and an empty list is what makes a
  // picture be left out.
  EXPECT_TRUE(PictureParameters(f.ds, kind, TReportImage::New(9, {}, {}), onlyUnits).empty());
}

// No renderer is installed here, so every picture is left out with kNoRendererReason and the
// document holds no image.
TEST(DatasetReport, HeadlessBuildLeavesEveryPictureOut) {
  Fixture f;
  TReportKind kind = f.Kind();
  kind.AddPicture(TReportImage::New(5, {}, {}));
  f.SetKind(kind);
  const std::string html = f.Build();
  ASSERT_EQ(f.run.pictures.size(), 1u);
  EXPECT_FALSE(f.run.pictures[0].produced);
  EXPECT_EQ(f.run.pictures[0].reason, kNoRendererReason);
  EXPECT_FALSE(Contains(html, "<img"));
}

// The column set is replaced by these ten columns. Each value is recomputed from ComputeParamStat
// over samples 1..10 and must appear in the table with the same formatting as the report.
TEST(DatasetReport, ColumnValuesOfTheParameterTable) {
  Fixture f(2, 10);
  TReportKind kind = f.Kind();
  kind.columns.columns.clear();
  for (const int n : {1, 2, 4, 6, 7, 8, 9, 12, 13, 17}) kind.columns.Add(n);
  f.SetKind(kind);
  const std::string html = f.Build();
  const int blocks[] = {f.block};
  for (int p = 1; p <= 2; ++p) {
    // Statistics over the one quantitative block only, the same samples the report uses.
    const TParamStat stat = ComputeParamStat(f.ds, p, blocks, 1, 10);
    // d = 2: the sigmas, the mean of means and R-bar with 3 decimals.
    for (const double x : {stat.sigmaWithin, stat.sigmaOverall, stat.xDoubleBar, stat.rBar}) {
      EXPECT_TRUE(Contains(html, "<td valign=\"top\" align=\"center\">" + FormatFixed(x, 3) + "</td>")) << x;
    }
    EXPECT_TRUE(Contains(html, "<td valign=\"top\" align=\"center\">" + FormatTrimmed(stat.grandMean, 5) + "</td>"));
    ColumnValueSettings settings;
    // Column 13 is computed on its own with default settings; HtmlText makes it match the escaped
    // cell text.
    const std::string cpk = ColumnValue(13, p, *f.ds.Parameter(p), f.ds.scales, stat, settings);
    EXPECT_FALSE(cpk.empty());
    EXPECT_TRUE(Contains(html, ">" + HtmlText(cpk) + "</td>")) << cpk;
  }
  EXPECT_TRUE(Contains(html, "<td valign=\"top\">Длина 2</td>"));
  // A block of samples needs no star; the individual-values block stars four columns and adds the
  // footnote for n=2.
  EXPECT_FALSE(Contains(html, "*</b>"));
  Fixture g(2, 10, true);
  g.SetKind(kind);
  const std::string individual = g.Build();
  int starred = 0;
  for (std::size_t at = 0; (at = individual.find("*</b></td>", at)) != std::string::npos; ++at) ++starred;
  EXPECT_EQ(starred, 4);  // columns 6, 9, 12 and 13
  EXPECT_TRUE(Contains(individual, "<p class=\"text\">* - расчет проведен по формулам для карт индивидуальных "
                                   "значений (свойство блока данных) для n=2</p>"));
}

// Extended rows appear only when the kind's extended flags are set. The f.Kind() check shows that
// the flags and method survive WriteReportKinds and ReadReportKinds, and each row from
// ReportExtendedRows must be in the document, escaped.
TEST(DatasetReport, ExtendedAnalysisRowsOnlyWhenTheKindAsksAndThroughTheRecord) {
  Fixture f(2, 10);
  const std::string plain = f.Build();
  EXPECT_FALSE(Contains(plain, "Расширенный анализ"));
  TReportKind kind = f.Kind();
  kind.extended = TReportKind::kExtendedTests | TReportKind::kExtendedIntervals;
  kind.extendedMethod = static_cast<std::uint8_t>(CapMethod::Percentile);
  f.SetKind(kind);  // through the stored record: the marker and version carry the choice
  EXPECT_EQ(f.Kind().extended, kind.extended);
  const std::string html = f.Build();
    for (const char* text : {"Расширенный анализ: Диаметр", "Расширенный анализ: Длина 2", "Критерий Андерсона-Дарлинга",
                           "Критерий Шапиро-Уилка", "Cpk, 95 % ДИ", "Pp (процентильный)"}) {
    EXPECT_TRUE(Contains(html, text)) << text;
  }
  // The same rows the analysis gives for the report's samples.
  const int blocks[] = {f.block};
  const TParamStat stat = ComputeParamStat(f.ds, 1, blocks, 1, 10);
  const std::vector<ExtendedRow> rows = ReportExtendedRows(f.ds, kind, 1, stat, f.block, 1, 10);
  ASSERT_FALSE(rows.empty());
  for (const ExtendedRow& row : rows) EXPECT_TRUE(Contains(html, HtmlText(row.value))) << row.label;
}

// The golden reports: a small fixture with a note, a comment, an inactive sample, a sample note
// and an event, two parameters, a column set over the statistics and an attestation, in Russian
// and in English, compared byte for byte with the files under tests/reports/data. After an
// intended change of the output, write them anew with
//   MV_UPDATE_GOLDEN=1 build/tests/reports_tests --gtest_filter='DatasetReport.Golden*'
TEST(DatasetReport, GoldenReports) {
  // Each language gets a fresh fixture of four samples; statistics are recomputed after sample 3
  // is deactivated, and the attestation has two conditions on different parameters.
  for (const Lang lang : {Lang::Ru, Lang::En}) {
    Fixture f(2, 4);
    f.ds.comment = "после ремонта";
    TSPCBlock& b = *f.ds.Block(f.block);
    b.SetNote("ночная смена");
    b.Sample(3)->SetActive(false);
    b.Sample(2)->SetNote("замена резца");
    b.Sample(2)->SetEvent("наладка");
    f.ds.ComputeAllStats();
    TReportKind kind = f.Kind();
    kind.columns.columns.clear();
    for (const int n : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 17, 21}) kind.columns.Add(n);
    f.SetKind(kind);
    f.setup.creator = "Иванов И.И.";
    f.setup.SetLanguage(lang);
    TAttestKind attestation;
    TAttestCondition cpk;
    cpk.paramId = f.ds.Parameter(1)->id;
    cpk.characteristic = 2;
    cpk.norm = 1.33;
    attestation.AddCondition(cpk);
    TAttestCondition q = cpk;
    q.paramId = f.ds.Parameter(2)->id;
    q.characteristic = 5;
    q.norm = 1000;
    attestation.AddCondition(q);
    ReportRunOptions options;
    options.attestation = attestation;
    ASSERT_FALSE(f.Build(DataKind::Var, options).empty());
    // The saved file's bytes are compared, not the decoded text, so encoding and line endings are
    // checked too.
    const std::string bytes = test::ReadFileBytes(f.run.document);
    const std::string golden = std::string(MV_SOURCE_DIR) + "/tests/reports/data/dataset_report_" +
                               (lang == Lang::En ? "en" : "ru") + ".htm";
    // With the variable set the golden file is rewritten first, so the comparison that follows
    // always passes.
    if (std::getenv("MV_UPDATE_GOLDEN") != nullptr) test::WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, test::ReadFileBytes(golden)) << golden;
  }
}

// Texts from the dataset, the setup and the kind's fonts cannot make markup: the document holds
// no element or attribute beyond the writer's own, and each text reads back as it was.
TEST(DatasetReport, HostileTextsStayText) {
  // One string holds markup, an entity, both quotes, control characters, a character outside
  // Windows-1251 and a script element; a different letter before it marks each place it is put, so
  // every copy can be found.
  const std::string hostile = "x<b>&amp;\"'\x01\x7f \u03a9 <script>alert(1)</script>";
  Fixture f(2, 3);
  f.ds.Parameter(1)->name = "P" + hostile;
  f.ds.Parameter(1)->unit = "<u>";
  f.ds.Block(f.block)->name = "B" + hostile;
  f.ds.Block(f.block)->SetNote("N" + hostile);
  f.ds.processName = "R" + hostile;
  f.ds.comment = "C" + hostile;
  f.ds.Block(f.block)->Sample(1)->SetNote("S" + hostile);
  f.ds.Block(f.block)->Sample(1)->SetEvent("E" + hostile);
  f.setup.creator = "W" + hostile;
  f.setup.header = "H" + hostile;
  TReportKind kind = f.Kind();
  // The font name tries to end the style sheet early and open a script.
  kind.fonts.fonts[0].name = "x}</style><script>";
  f.SetKind(kind);
  const std::string html = f.Build();
  ASSERT_FALSE(html.empty());
  // The writer's own tags only.
  const std::regex tag("<(/?)([a-zA-Z0-9!]+)");
  const std::set<std::string> allowed{"!DOCTYPE", "html", "head", "meta", "title", "style", "body", "h1", "h2", "table",
                                      "colgroup", "col", "tbody", "thead", "tr", "td", "p", "b", "br", "img"};
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(allowed.count((*it)[2].str())) << (*it)[0].str();
  }
  EXPECT_FALSE(Contains(html, "<script"));
  EXPECT_FALSE(Contains(html, "<u>"));
  // Each text as escaped: the omega as a reference, the control characters dropped.
  const std::string escaped = "x&lt;b&gt;&amp;amp;&quot;' &#937; &lt;script&gt;alert(1)&lt;/script&gt;";
  for (const char* prefix : {"P", "B", "N", "R", "C", "S", "E", "W", "H"}) {
    EXPECT_TRUE(Contains(html, prefix + escaped)) << prefix;
  }
  // The style element closes once, where the writer closes it.
  EXPECT_EQ(html.find("</style>"), html.rfind("</style>"));
}

}  // namespace
}  // namespace mv
