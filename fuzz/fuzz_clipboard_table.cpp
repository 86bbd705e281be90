// Arbitrary bytes as clipboard text imported into a small dataset. The first bytes choose a
// profile (prototype types, column counts, empty-cell actions, a pattern), the samples mode,
// swapping and merging; the rest is the text. The table reader, patterns, the profile's column
// map and checks, every cell's information and the import must hold their contracts: the
// block stays within 1000 samples of at most 200 points, and the profile's area reads back.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/clipboard_import.h"
#include "platform/log_sink.h"
#include "platform/messages.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "quiet_platform.h"

namespace {

using mv::fuzz::QuietLog;
using mv::fuzz::QuietWindows;
using mv::fuzz::YesPrompts;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first 8 bytes are control bytes, and the text starts after them. Shorter inputs are
  // skipped, which also keeps the reads of data[0] to data[7] below in bounds.
  if (size < 8) return 0;
  QuietLog log;
  QuietWindows windows;
  YesPrompts prompts;
  // The quiet services are installed for the whole run and removed at the end, in reverse order,
  // before these locals go out of scope.
  mv::platform::Install<mv::platform::ILog>(&log);
  mv::platform::Install<mv::platform::IMessageWindows>(&windows);
  mv::platform::Install<mv::platform::IPrompts>(&prompts);

  mv::TDatasetSPC ds;
  for (const char* name : {"a", "b"}) {
    mv::TSPCParameter p;
    p.kind = mv::DataKind::Var;
    p.name = name;
    p.decimals = 2;
    // Only parameter b gets data limits, from -100 to 100, so values outside that range take a
    // different path.
    if (name[0] == 'b') p.dataLimits.Set(2, -100.0, 100.0, std::nullopt);
    ds.SetParameter(0, 0, p);
  }
  const std::uint16_t flags = (data[0] & 1) != 0 ? mv::block_flag::kDates : 0;
  ds.AddBlock(0, "blk", mv::SamplingMode::Samples, flags, 0, mv::DataKind::Var, "", "");
  // Zero to three samples exist before the paste, so pasting into existing samples sometimes has
  // samples to fill and sometimes has none.
  for (int i = 0; i < data[1] % 4; ++i) ds.Block(1)->AddSample("", "", true, 45000);

  mv::ClipboardImportSettings s;
  s.samplesMode = data[0] & 2 ? mv::PasteTarget::ExistingSamples : mv::PasteTarget::NewSamples;
  s.swap = (data[0] & 4) != 0;
  s.relative = (data[0] & 8) != 0;
  // Bits 4 to 7 of data[0] select one of four merge modes, and merging.n ranges from 2 to 6.
  s.merging.mode = static_cast<mv::MergeMode>((data[0] >> 4) % 4);
  s.merging.n = static_cast<std::uint16_t>(2 + data[1] % 5);
  const int count = 1 + data[2] % 5;
  for (int i = 0; i < count; ++i) {
    mv::ColumnPrototype p;
    // Up to five prototypes each take one of data[3] to data[7]. Its low three bits choose one of
    // eight column types, and its higher bits choose the empty action, the column count, the
    // parameter and the pattern.
    const std::uint8_t b = data[3 + i % 5];
    p.type = static_cast<mv::ColumnType>(1 + b % 8);
    p.emptyAction = static_cast<std::uint8_t>(1 + (b >> 3) % 3);
    p.columns = static_cast<std::uint8_t>(mv::TypeTakesColumns(p.type) ? 1 + (b >> 5) * 40 : 1);
    if (p.type == mv::ColumnType::Parameter) {
      // (b >> 4) % 2 picks parameter 1 or parameter 2.
      p.parameterId = ds.Parameter(1 + (b >> 4) % 2)->id;
    }
    if (mv::TypeTakesPattern(p.type)) p.pattern = (b & 0x40) != 0 ? "%1-@%%" : "@";
    s.prototypes.push_back(p);
  }
  // The settings are stored in the dataset, where the import reads them back.
  ds.settings.clipboardColumns = mv::EncodeClipboardSettings(s);
  const std::string_view text(reinterpret_cast<const char*>(data) + 8, size - 8);

  mv::ParamPattern pattern;
  // Only the first 24 text bytes are parsed as a pattern. Success must give at most 10 markers and
  // no error, and failure must give an error code from 1 to 3.
  const std::string_view head = text.substr(0, 24);
  if (mv::ParsePattern(head, pattern)) Check(pattern.markers.size() <= 10 && pattern.error == 0);
  else Check(pattern.error >= 1 && pattern.error <= 3);

  mv::ClipboardImport imp(ds, 1);
  if (imp.Open(text)) {
    const mv::ClipboardTable& t = imp.Table();
    Check(t.Rows() >= 1 && t.Rows() <= mv::ClipboardTable::kMaxRows);
    Check(t.Columns() >= 1 && t.Columns() <= mv::ClipboardTable::kMaxColumns);
    // Cell queries are limited to the first 20 rows and columns to keep each input fast.
    for (int r = 1; r <= std::min(t.Rows(), 20); ++r) {
      for (int c = 1; c <= std::min(t.Columns(), 20); ++c) {
        (void)imp.CellInformation(r, c);
        (void)imp.Look(r, c);
        if (pattern.ok) (void)mv::ApplyPattern(pattern, t, r, c);
      }
    }
    (void)imp.StatusLine();
    (void)imp.ProfileLine();
    imp.Import();
    const mv::TSPCBlock& b = *ds.Block(1);
    // Whatever the text held, the import must leave the block within kMaxSamples samples, each
    // with at most kMaxPoints points.
    Check(b.SampleCount() <= static_cast<int>(mv::kMaxSamples));
    for (const mv::TSPCSample& sample : b.Samples()) Check(sample.PointCount() <= static_cast<int>(mv::kMaxPoints));
    imp.Close();
    // After Close, the stored settings must decode to the same number of prototypes, capped at 10.
    const mv::ClipboardImportSettings back = mv::DecodeClipboardSettings(ds.settings.clipboardColumns);
    Check(back.prototypes.size() == std::min<std::size_t>(imp.Settings().prototypes.size(), 10));
  }
  mv::platform::Install<mv::platform::IPrompts>(nullptr);
  mv::platform::Install<mv::platform::IMessageWindows>(nullptr);
  mv::platform::Install<mv::platform::ILog>(nullptr);
  return 0;
}
