/*
 * Tests reading and writing MSA data files. The fixture reads every byte string as "d.msa" and
 * installs a fake platform that collects messages and log lines. Hand-built headers, books and GRR
 * studies place bytes at the offsets the reader expects, so damage can be put at a known place and
 * the reported offset checked. The tests cover the layout of an empty dataset, round trips of
 * every study kind, text caps and rejection messages. They also cover old-version studies, book id
 * counters, saving with a backup or into a read-only folder, and agreement between reading a whole
 * byte string and reading a file through its window.
 */
#include "msa/msa_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/byte_order.h"
#include "core/numbers.h"
#include "core/options.h"
#include "spc/spc_file.h"
#include "spc/spc_file_internal.h"
#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

using test::ByteBuilder;

// Copies the double's bytes in host order, as the hand-built study rows need them.
std::string F64(double v) {
  std::string b(8, '\0');
  std::memcpy(b.data(), &v, 8);
  return b;
}

// The first offset where two byte strings differ (npos when equal), so that a failure names a
// place instead of printing whole files.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
  // mismatch over both full ranges stops at the shorter end, so when one string is a prefix of the
  // other the result is that prefix's length, not npos.
  const auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return m.first == a.end() && m.second == b.end() ? std::string::npos
                                                    : static_cast<std::size_t>(m.first - a.begin());
}

std::string Zeros(std::size_t n) { return std::string(n, '\0'); }

// A file header laid out by hand: magic, version, the stamp's release and build, counts.
std::string Header(std::uint16_t version, std::uint8_t books, std::uint16_t studies, std::int16_t release = 50,
                   std::int16_t build = 133) {
  // The header is 1958 bytes and the books begin right after it. The version is at 4, release and
  // build at 149 and 159, the book count at 173 and the 16-bit study count at 174.
  std::string h(1958, '\0');
  std::memcpy(h.data(), "MSA ", 4);
  PutU16(h, 4, version);
  PutI16(h, 6 + 143, release);
  PutI16(h, 6 + 153, build);
  PutU8(h, 173, books);
  PutU16(h, 174, studies);
  PutI32(h, 1106, 123456789);
  return h;
}

// A book holding only its top-level group.
std::string Book(std::uint32_t kind, std::string_view title, std::int32_t groupId) {
  ByteBuilder b;
  // A 34-byte list header: "ULST", two zero bytes, the item count 1 at 6, the kind at 10, then 20
  // zero bytes.
  b.Raw("ULST").Raw(Zeros(2)).I32(1).I32(static_cast<std::int32_t>(kind)).Raw(Zeros(20));
  const std::string text = std::string(title) + "\r\n\r\n";
  // The item's 21 fixed bytes are followed at item+21 by the 16-bit text length and 8 zero bytes,
  // 31 in all before the text.
  b.Raw("<EL>").I16(2).I16(1).U8(1).I32(groupId).I32(0).I32(0);
  b.I16(static_cast<std::int16_t>(text.size())).Raw(Zeros(8)).Raw(text);
  return b.bytes();
}

std::string Books() {
  // The titles in Windows-1251.
  return Book(4, "\xD1\xEE\xF2\xF0\xF3\xE4\xED\xE8\xEA\xE8", 1) + Book(5, "Gauges", 2) + Book(6, "Parts", 3);
}

class MsaFileTest : public ::testing::Test {
 protected:
  MsaReadResult Read(const std::string& bytes) { return ReadMsaBytes(bytes, "d.msa"); }
  std::unique_ptr<TDatasetMSA> RoundTrip(const TDatasetMSA& ds) {
    // Encodes and reads back; a failed read is reported with the reader's message and gives a null
    // dataset.
    MsaReadResult r = Read(EncodeMsaFile(ds, 45000.0, 45000.0));
    EXPECT_TRUE(r.Ok()) << r.message;
    return std::move(r.dataset);
  }
  test::FakePlatform fake;
};

TEST_F(MsaFileTest, EmptyDatasetLayout) {
  TDatasetMSA ds;
  const std::string f = EncodeMsaFile(ds, 45000.0, 45000.0);
  // 1958 header bytes plus three books of 34 + 31 bytes and titles of 14, 22 and 11 bytes: 1958 +
  // 79 + 87 + 76 = 2200.
  ASSERT_EQ(f.size(), 2200u);
  // "MSA " followed by the format version 4, little-endian.
  EXPECT_EQ(test::ToHex(f.substr(0, 6)), "4D 53 41 20 04 00");
  // The 32-bit save counter at 169 reads 1 on the first encode.
  EXPECT_EQ(test::ToHex(f.substr(169, 4)), "01 00 00 00");
  // Three books and no studies.
  EXPECT_EQ(GetU8(f, 173), 3);
  EXPECT_EQ(GetU16(f, 174), 0);
  EXPECT_EQ(GetU8(f, 1020), 1);
  EXPECT_EQ(GetU8(f, 1110), 1);
  EXPECT_EQ(GetU8(f, 1111), 1);
  EXPECT_EQ(test::ToHex(f.substr(1788, 3)), "00 02 01");
  EXPECT_EQ(test::ToHex(f.substr(885, 3)), "01 01 01");
  const struct {
    std::size_t at;
    std::uint32_t kind;
    std::uint16_t length;
  } kLists[] = {{1958, 4, 14}, {1958 + 34 + 31 + 14, 5, 22}, {1958 + 2 * (34 + 31) + 14 + 22, 6, 11}};
  for (const auto& l : kLists) {
    SCOPED_TRACE(l.kind);
    EXPECT_EQ(f.substr(l.at, 4), "ULST");
    EXPECT_EQ(GetU32(f, l.at + 6), 1u);
    EXPECT_EQ(GetU32(f, l.at + 10), l.kind);
    const std::size_t item = l.at + 34;
    EXPECT_EQ(f.substr(item, 4), "<EL>");
    EXPECT_EQ(test::ToHex(f.substr(item + 4, 5)), "02 00 01 00 01");
    EXPECT_EQ(GetU32(f, item + 13), 0u);
    // The title length sits 21 bytes into the item, after the fixed fields.
    EXPECT_EQ(GetU16(f, item + 21), l.length);
  }
  EXPECT_EQ(f.substr(1958 + 34 + 31, 14), "\xD1\xEE\xF2\xF0\xF3\xE4\xED\xE8\xEA\xE8\r\n\r\n");

  const auto back = RoundTrip(ds);
  ASSERT_TRUE(back);
  // Only the books are compared, from 1958 on; the header is left out, as the later round trip
  // must also zero its save counter before comparing.
  EXPECT_EQ(FirstDifference(EncodeMsaFile(*back, 45000.0, 45000.0).substr(1958), f.substr(1958)), std::string::npos);
  EXPECT_EQ(back->options, ds.options);
  EXPECT_EQ(back->reportSettings, ds.reportSettings);
}

// One study of every kind, every field set.
void FillStudies(TDatasetMSA& ds) {
  // ASSERT in a void helper returns from the helper only; the caller's count check then reports
  // the failure.
  ASSERT_TRUE(ds.CreateStudy(1));
  auto& g = static_cast<TMSAInspection_GRR&>(ds.Study(1));
  g.name = "Вал";
  g.note = "примечание";
  g.comment = "комментарий\r\nв две строки";
  g.samplingConditions = "отбор";
  g.referenceConditions = "эталон";
  g.date = test::At(2024, 3, 5);
  g.responsible = {7, 2};
  g.gauge = {8, 3};
  g.detail = {9, 4};
  g.parameterId = 3;
  g.standard = MsaStandard::Gost;
  g.msaEdition = 3;
  g.flags = 1;
  g.tvApproach.mode = 2;
  g.tvApproach.targetIndex = 1.33;
  g.data.trials = 3;
  g.data.parts = 10;
  g.data.method = GrrMethodKind::AverageRange;
  g.data.tolerance = 0.5;
  g.data.methods[1].verdicts[1] = {4, 12.5};
  for (int p = 0; p < 10; ++p) g.data.partList[static_cast<std::size_t>(p)].name = "P" + std::to_string(p);
  g.data.partList[3].active = false;
  g.data.partList[4].hasReference = true;
  g.data.partList[4].reference = 2.5;
  for (int k = 0; k < 3; ++k) {
    GrrOperator& o = g.data.operators.emplace_back();
    o.person = {10 + k, k + 2};
    o.note = "оп";
    for (int t = 0; t < 3; ++t)
      for (int p = 0; p < 10; ++p) o.values[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] = k + t * 0.1 + p;
  }
  // One empty value must survive as empty and not as a number.
  g.data.operators[1].values[2][7] = kMsaEmptyValue;
  // An inactive operator is saved with its values and must come back inactive.
  g.data.operators[2].active = false;

  ASSERT_TRUE(ds.CreateStudy(2));
  auto& c = static_cast<TMSAInspection_Calibr&>(ds.Study(2));
  c.sides[0].limit = 9.5;
  c.sides[1].active = true;
  c.sides[1].limit = 10.5;
  c.sides[0].parts = {{9.4, 0.1, 20, 2}, {9.5, 0.5, 20, 10}};
  c.sides[1].parts = {{10.6, 0.9, 20, 18}};
  c.bothLimits = 1;
  c.code = 3;

  ASSERT_TRUE(ds.CreateStudy(4));
  auto& b = static_cast<TMSAInspection_Bias&>(ds.Study(3));
  b.part.reference = 6.0;
  for (int i = 0; i < 12; ++i) b.part.values.push_back(6.0 + i * 0.01);
  b.code = 4;

  ASSERT_TRUE(ds.CreateStudy(5));
  auto& l = static_cast<TMSAInspection_Linearity&>(ds.Study(4));
  for (int p = 0; p < 5; ++p) l.parts.push_back({static_cast<std::uint16_t>(p == 2 ? 1 : 0), 2.0 * p, {2.0 * p + 0.1, 2.0 * p - 0.1}});
  l.options = 0x0102;

  ASSERT_TRUE(ds.CreateStudy(6));
  auto& r = static_cast<TMSAInspection_Range&>(ds.Study(5));
  r.operatorCount = 3;
  r.trials = 2;
  for (int k = 0; k < 3; ++k) r.operators[static_cast<std::size_t>(k)] = {1, static_cast<char>('A' + k), 20u + k};
  r.refMethod = 1;
  r.parts.resize(4);
  // Agreements are not set here; the reader recomputes them, and the test expects 1 for masks {3,
  // 3, 3}, 2 for {1, 3, 0} and 0 for the untouched part 3.
  r.parts[0].masks = {3, 3, 3};
  r.parts[1].masks = {1, 3, 0};
  r.parts[2].refDecision = 1;
}

TEST_F(MsaFileTest, EveryKindRoundTripsItsFields) {
  TDatasetMSA ds;
  FillStudies(ds);
  ds.purpose = "Цех 5";
  ds.options[1] = 3;
  ds.filterSettings.conditionCount = 1;
  ds.filterSettings.conditions[0].value = "бол";
  ds.sortSettings.active = 1;
  const auto back = RoundTrip(ds);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->StudyCount(), 5);
  EXPECT_EQ(back->purpose, "Цех 5");
  // Filter and sort settings are compared through their encodings.
  EXPECT_EQ(EncodeStudyFilter(back->filterSettings), EncodeStudyFilter(ds.filterSettings));
  EXPECT_EQ(EncodeStudySort(back->sortSettings), EncodeStudySort(ds.sortSettings));

  const auto& g = static_cast<const TMSAInspection_GRR&>(back->Study(1));
  const auto& g0 = static_cast<const TMSAInspection_GRR&>(ds.Study(1));
  EXPECT_EQ(g.data, g0.data);
  EXPECT_TRUE(IsMsaEmpty(g.data.operators[1].values[2][7]));
  for (const auto field : {&TMSAInspection::name, &TMSAInspection::note, &TMSAInspection::comment,
                           &TMSAInspection::samplingConditions, &TMSAInspection::referenceConditions}) {
    EXPECT_EQ(g.*field, g0.*field);
  }
  EXPECT_EQ(g.id, g0.id);
  EXPECT_EQ(g.date, g0.date);
  EXPECT_EQ(g.responsible, g0.responsible);
  EXPECT_EQ(g.gauge, g0.gauge);
  EXPECT_EQ(g.detail, g0.detail);
  EXPECT_EQ(g.parameterId, 3u);
  EXPECT_EQ(g.standard, MsaStandard::Gost);
  EXPECT_EQ(g.msaEdition, 3);
  EXPECT_EQ(g.flags, 1);
  EXPECT_EQ(g.tvApproach, g0.tvApproach);
  // The creation time must come back as saved and not be reset by the read.
  EXPECT_EQ(g.createdAt, g0.createdAt);
  EXPECT_EQ(g.ResultCode(), 4);

  const auto& c = static_cast<const TMSAInspection_Calibr&>(back->Study(2));
  const auto& c0 = static_cast<const TMSAInspection_Calibr&>(ds.Study(2));
  EXPECT_EQ(c.sides, c0.sides);
  EXPECT_EQ(c.code, 3);
  EXPECT_EQ(c.bothLimits, 1);
  EXPECT_EQ(static_cast<const TMSAInspection_Bias&>(back->Study(3)).part,
            static_cast<const TMSAInspection_Bias&>(ds.Study(3)).part);
  const auto& l = static_cast<const TMSAInspection_Linearity&>(back->Study(4));
  EXPECT_EQ(l.parts, static_cast<const TMSAInspection_Linearity&>(ds.Study(4)).parts);
  EXPECT_EQ(l.options, 0x0102);
  const auto& r = static_cast<const TMSAInspection_Range&>(back->Study(5));
  EXPECT_EQ(r.operators, static_cast<const TMSAInspection_Range&>(ds.Study(5)).operators);
  EXPECT_EQ(r.parts[0].agreement, 1);  // recomputed on load: all accept
  EXPECT_EQ(r.parts[1].agreement, 2);
  EXPECT_EQ(r.parts[3].agreement, 0);
  EXPECT_EQ(back->Study(1).dataSummary, "3к / 10о / 3п");

  // Saving what was read gives the same bytes (but for the save counter).
  std::string once = EncodeMsaFile(*back, 45000.0, 45000.0);
  // A second full round trip must be stable, so reading changes nothing that saving writes.
  std::string twice = EncodeMsaFile(*RoundTrip(*back), 45000.0, 45000.0);
  // Each encode writes its own save counter at 169, so both are zeroed before comparing.
  PutU32(once, 169, 0);
  PutU32(twice, 169, 0);
  EXPECT_EQ(FirstDifference(once, twice), std::string::npos);
}

TEST_F(MsaFileTest, LongTextsAreCutToTheirLengthFields) {
  TDatasetMSA ds;
  ASSERT_TRUE(ds.CreateStudy(4));
  ds.Study(1).samplingConditions = std::string(300, 'x');
  ds.Study(1).comment = std::string(70000, 'c');
  const auto back = RoundTrip(ds);
  ASSERT_TRUE(back);
  // Each text is cut to what its length field can hold: 300 characters become 255 and 70000 become
  // 65535.
  EXPECT_EQ(back->Study(1).samplingConditions.size(), 255u);
  EXPECT_EQ(back->Study(1).comment.size(), 65535u);
}

TEST_F(MsaFileTest, UnknownMagicAndVersion) {
  std::string f = Header(4, 3, 0) + Books();
  std::memcpy(f.data(), "XXXX", 4);
  MsaReadResult r = Read(f);
  EXPECT_FALSE(r.Ok());
  // The log line shows the four bytes "XXXX" as the hex number 58585858h, while the user message
  // only names the file.
  EXPECT_EQ(r.logLine, "*Bad file format (58585858h) - d.msa");
  EXPECT_EQ(r.message, "Неизвестный формат файла d.msa");
  r = Read(Header(5, 3, 0) + Books());
  // A version the reader cannot load is named with the version it can load.
  EXPECT_EQ(r.message, "Незагружаемая версия формата файла d.msa - 5 вместо 4");
}

TEST_F(MsaFileTest, DamagedBooks) {
  // Only 20 bytes of the first book remain, less than its 34-byte list header, so reading fails at
  // 1958 = 0x7A6.
  std::string f = Header(4, 3, 0) + Books().substr(0, 20);
  EXPECT_EQ(Read(f).message,
            "Сбой при чтении файла (UniList Hdr, смещение 1958=000007A6h)\r\nd.msa\r\n\r\n"
            "файл кончается раньше своего содержимого");
  f = Header(4, 3, 0) + Books();
  // A wrong signature on the first book is reported as damage of book 1 at the same offset.
  std::memcpy(f.data() + 1958, "XLST", 4);
  EXPECT_EQ(Read(f).message, "Файл d.msa поврежден - справочник 1  (смещение 1958=000007A6h)");
}

TEST_F(MsaFileTest, HeaderClaimingFiveBooksReadsThreeThenStudies) {
  TDatasetMSA ds;
  ASSERT_TRUE(ds.CreateStudy(4));
  std::string f = EncodeMsaFile(ds, 45000.0, 45000.0);
  // The header claims five books, but the reader still reads three and then finds the study.
  PutU8(f, 173, 5);
  const MsaReadResult r = Read(f);
  ASSERT_TRUE(r.Ok()) << r.message;
  EXPECT_EQ(r.dataset->StudyCount(), 1);
}

// A GRR study laid out by hand (version 4), with `trials` in its block.
std::string GrrStudy(std::uint8_t trials, std::uint8_t parts, std::uint8_t ops) {
  // A 154-byte "INUM" block with trials, parts and operators at 4, 5 and 6, followed by 54 bytes
  // per part.
  std::string block(154, '\0');
  std::memcpy(block.data(), "INUM", 4);
  PutU8(block, 4, trials);
  PutU8(block, 5, parts);
  PutU8(block, 6, ops);
  PutU8(block, 65, 1);
  std::string data = block + Zeros(54u * parts);
  for (int k = 0; k < ops; ++k) {
    std::string op(105, '\0');
    std::memcpy(op.data(), "APPR", 4);
    // Each operator record is 105 bytes, followed by 16 bytes for each part and trial.
    data += op + Zeros(16u * parts * trials);
  }
  std::string h(409, '\0');
  std::memcpy(h.data(), "INSP", 4);
  PutU8(h, 4, 1);
  PutU32(h, 5, 555000111);
  // The 53 written at 385 matches the 53 zero bytes placed between the 409-byte header and the
  // kind data; the data length goes at 402.
  PutU8(h, 385, 53);
  PutU16(h, 402, static_cast<std::uint16_t>(data.size()));
  return h + Zeros(53) + data;
}

TEST_F(MsaFileTest, CountsBeyondCapacityAreDamage) {
  const std::string head = Header(4, 3, 1) + Books();
  // 2 trials, 3 parts and 2 operators fit; the same layout with 30 trials is refused below.
  const MsaReadResult good = Read(head + GrrStudy(2, 3, 2));
  ASSERT_TRUE(good.Ok()) << good.message;
  EXPECT_EQ(static_cast<const TMSAInspection_GRR&>(good.dataset->Study(1)).data.operators.size(), 2u);

  // The damage is reported at the start of the kind data: past the books, the 409-byte header and
  // the 53 zero bytes.
  const std::size_t block = head.size() + 409 + 53;
  const MsaReadResult bad = Read(head + GrrStudy(30, 3, 2));
  EXPECT_EQ(bad.message, "Файл d.msa поврежден - обследование 1 - GRR  (смещение " + std::to_string(block) + "=" +
                             HexUpper(static_cast<std::uint32_t>(block), 8) + "h)");
  // A study header naming a kind without a class.
  std::string stab = head + GrrStudy(2, 3, 2);
  PutU8(stab, head.size() + 4, 3);
  EXPECT_EQ(Read(stab).message.rfind("Файл d.msa поврежден - обследование 1  (смещение ", 0), 0u);
}

// Formats an offset as the messages do, for example 1958 as "1958=000007A6h".
std::string At(std::size_t offset) {
  return std::to_string(offset) + "=" + HexUpper(static_cast<std::uint32_t>(offset), 8) + "h";
}

// Nothing may follow the last study but a short zero padding, and the header's count of studies
// must be what the file holds: a count lowered by one bit used to load with studies missing.
TEST_F(MsaFileTest, BytesAfterTheLastStudyAndWrongStudyCountsAreDamage) {
  TDatasetMSA ds;
  for (const int kind : {1, 2, 4, 5, 6}) ASSERT_TRUE(ds.CreateStudy(kind));
  const std::string good = EncodeMsaFile(ds, 45000.0, 45000.0);
  ds.studies.pop_back();
  // The size of the file without its last study is where the fifth study begins.
  const std::size_t fifth = EncodeMsaFile(ds, 45000.0, 45000.0).size();
  ASSERT_LT(fifth, good.size());
  std::string random(1000, '\0');
  // (i * 7919 + 13) % 251 + 1 lies in 1..251, so no appended byte is zero and none can pass as
  // padding.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919 + 13) % 251 + 1);
  const auto withStudies = [&good](std::uint16_t n) {
    std::string f = good;
    PutU16(f, 174, n);
    return f;
  };
  std::string headerZeroed = good;
  // Zeroing bytes 16..255 of the header makes it be reported as damaged at 1958, where the books
  // start.
  std::memset(headerZeroed.data() + 16, 0, 240);
  const auto damaged = [](const std::string& what, std::size_t at) {
    return "Файл d.msa поврежден - " + what + "  (смещение " + At(at) + ")";
  };
  const struct {
    const char* what;
    std::string bytes;
    std::string message;  // "" when it loads
  } kCases[] = {
      {"intact", good, ""},
      {"zeros appended", good + Zeros(100), ""},
      {"one block of zeros appended", good + Zeros(kMaxZeroTail), ""},
      {"study count lowered", withStudies(4), damaged("обследование 4", fifth)},
      {"study count raised", withStudies(6), damaged("обследований 6", 174)},
      {"header bytes 16..255 zeroed", headerZeroed, damaged("заголовок файла", 1958)},
      {"random bytes appended", good + random, damaged("обследование 5", good.size())},
      {"a second copy appended", good + good, damaged("обследование 5", good.size())},
      {"zeros then a byte", good + Zeros(100) + "x", damaged("обследование 5", good.size())},
      {"more zeros than one block", good + Zeros(kMaxZeroTail + 1), damaged("обследование 5", good.size())},
  };
  test::TempFolder dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Cleared per case, so the log check sees only this read's lines.
    fake.log.lines.clear();
    const MsaReadResult r = Read(c.bytes);
    EXPECT_EQ(r.message, c.message);
    ASSERT_EQ(r.Ok(), c.message.empty());
    if (r.Ok()) {
      EXPECT_EQ(r.dataset->StudyCount(), 5);
      // dataEnd is the end of the last study, not of the file, when padding follows.
      EXPECT_EQ(r.dataEnd, good.size());
      if (c.bytes.size() > good.size()) {
        // Ignored padding is logged with its byte count and the offset where it starts.
        EXPECT_EQ(fake.log.lines, std::vector<std::string>{"Load d.msa: " + std::to_string(c.bytes.size() - good.size()) +
                                                           " zero bytes after the last record ignored (offset " +
                                                           At(good.size()) + ")"});
      }
    }
    // Read from a file through the window, the same verdict.
    const std::string path = dir.Path("d.msa");
    test::WriteFileBytes(path, c.bytes);
    // The same bytes read from a file must reach the same verdict.
    const MsaReadResult fromFile = ReadMsaFile(path);
    EXPECT_EQ(fromFile.Ok(), r.Ok());
  }
}

// A file beyond the size an MSA dataset can take is refused naming that cap, not as a lack of
// memory; the file is sparse, so nothing is written.
TEST_F(MsaFileTest, AFileBeyondTheSizeCapIsRefusedNamingIt) {
  test::TempFolder dir;
  const std::string path = dir.Path("big.msa");
  test::WriteFileBytes(path, EncodeMsaFile(TDatasetMSA(), 45000.0, 45000.0));
  // 5 << 30 = 5368709120 bytes against a cap of 1073741824 (1 << 30); the message names both
  // sizes.
  std::filesystem::resize_file(path, std::uint64_t{5} << 30);
  const MsaReadResult r = ReadMsaFile(path);
  EXPECT_EQ(r.message, "Сбой при чтении файла (File Hdr, смещение 0)\r\n" + path +
                           "\r\n\r\nРазмер файла (5368709120) превышает максимально допустимый (1073741824)");
}

TEST_F(MsaFileTest, BlobDecodingReportsWithTheKindPrefix) {
  TMSAInspection_GRR g;
  // Four bytes of "INUM" alone break the GRR part at offset 1, and the error names the kind.
  EXPECT_FALSE(g.LoadFromBlob("INUM", 4));
  EXPECT_EQ(g.loadError, "Сбой при загрузке данных обследования (GRR): Ошибка структуры данных (Insp.# 0 GRR part, смещение 1)");
  TMSAInspection_Bias b;
  // 26 bytes that match no known header give the bias kind's header-format error.
  EXPECT_FALSE(b.LoadFromBlob(std::string(26, 'x'), 4));
  EXPECT_EQ(b.loadError, "Сбой при загрузке данных обследования (смещение): Неизвестный формат заголовка");
}

TEST_F(MsaFileTest, VersionTwoGrrStudies) {
  // Old study header (546 bytes), then parts and operators in the version-3 layout.
  std::string h(546, '\0');
  std::memcpy(h.data(), "INSP", 4);
  // A length byte 3 at 6 followed by "old" gives the study's name.
  PutU8(h, 6, 3);
  std::memcpy(h.data() + 7, "old", 3);
  PutU8(h, 374, 2);  // trials
  PutU8(h, 375, 2);  // parts
  PutU8(h, 376, 1);  // operators
  PutU8(h, 377, 1);
  PutU8(h, 378, 0);  // edition 0 reads as 4
  // The study id at 446 must come back as g.id.
  PutU32(h, 446, 333222111);
  // The version-2 operator record is 104 bytes, with the person id 17 at offset 4.
  std::string op(104, '\0');
  std::memcpy(op.data(), "APPR", 4);
  PutU32(op, 4, 17);
  PutU8(op, 94, 1);
  std::string rows;
  // Four values of two doubles each, a number and an empty value, for 2 trials by 2 parts.
  // values[1][1] is the fourth one, 1.0 + 3 = 4.0.
  for (int i = 0; i < 4; ++i) rows += F64(1.0 + i) + F64(kMsaEmptyValue);
  // Two zero part records of 54 bytes sit between the header and the operator.
  const std::string f = Header(2, 3, 1) + Books() + h + Zeros(2 * 54) + op + rows;
  const MsaReadResult r = Read(f);
  ASSERT_TRUE(r.Ok()) << r.message;
  const auto& g = static_cast<const TMSAInspection_GRR&>(r.dataset->Study(1));
  EXPECT_EQ(g.data.method, GrrMethodKind::Ranges);
  EXPECT_EQ(g.standard, MsaStandard::Manual);
  EXPECT_EQ(g.msaEdition, 4);
  EXPECT_EQ(g.id, 333222111u);
  EXPECT_EQ(g.name, "old");
  EXPECT_TRUE(g.comment.empty());
  ASSERT_EQ(g.data.operators.size(), 1u);
  EXPECT_EQ(g.data.operators[0].person.id, 17);
  EXPECT_DOUBLE_EQ(g.data.operators[0].values[1][1], 4.0);
  // Read from a file, the old layout (kind data without a length) gives the same.
  test::TempFolder dir;
  test::WriteFileBytes(dir.Path("old.msa"), f);
  const MsaReadResult fromFile = ReadMsaFile(dir.Path("old.msa"));
  ASSERT_TRUE(fromFile.Ok()) << fromFile.message;
  EXPECT_EQ(static_cast<const TMSAInspection_GRR&>(fromFile.dataset->Study(1)).data, g.data);
}

TEST_F(MsaFileTest, BookCountersRiseAboveEveryReferencedIdentifier) {
  TDatasetMSA ds;
  ASSERT_TRUE(ds.CreateStudy(1));
  // Ids beyond the counters' current last id; the person and gauge counters are shared state that
  // outlives each test.
  const std::int32_t far = msa::PersonClass().lastId + 500;
  ds.Study(1).responsible = {far, 0};
  static_cast<TMSAInspection_GRR&>(ds.Study(1)).data.operators.emplace_back().person = {far + 7, 0};
  ds.Study(1).gauge = {msa::GageClass().lastId + 40, 0};
  const auto back = RoundTrip(ds);
  ASSERT_TRUE(back);
  // Reading must raise each counter past the highest id referenced, so the next new person gets a
  // number above far + 7.
  EXPECT_GT(msa::PersonClass().NextId(), far + 7);
  EXPECT_GT(msa::GageClass().lastId, 0);
  EXPECT_GE(msa::GageClass().lastId, ds.Study(1).gauge.id);
}

TEST_F(MsaFileTest, SaveKeepsBackupAndLogs) {
  test::TempFolder dir;
  const std::string name = dir.Path("data.msa");
  Options().keepPreviousDataFile = true;
  TDatasetMSA ds;
  // The first save names the file; the later save with "" writes to that same file.
  ASSERT_TRUE(SaveMsaFile(ds, name));
  const std::string first = test::ReadFileBytes(name);
  ASSERT_TRUE(ds.CreateStudy(4));
  ds.Touch();
  ASSERT_TRUE(SaveMsaFile(ds, ""));
  // Reset before the checks so the shared option is off for the tests that follow.
  Options().keepPreviousDataFile = false;
  // The backup next to the file holds exactly the bytes of the first save.
  EXPECT_EQ(test::ReadFileBytes(dir.Path("data.~ms")), first);
  ASSERT_FALSE(fake.log.lines.empty());
  const std::string& line = fake.log.lines.back();
  EXPECT_EQ(line.substr(line.size() - 10), ", left BAK");
  // Two saves raise the counter to 2, and a successful save clears the changed mark.
  EXPECT_EQ(ds.saveCounter, 2);
  EXPECT_FALSE(ds.IsChanged());

  std::unique_ptr<TDatasetMSA> loaded;
  ASSERT_TRUE(LoadMsaFile(name, loaded));
  EXPECT_EQ(loaded->StudyCount(), 1);
  EXPECT_EQ(loaded->id, ds.id);
}

TEST_F(MsaFileTest, FailedWriteLeavesTheFileAndTheDatasetModified) {
  test::TempFolder dir;
  const std::string name = dir.Path("data.msa");
  TDatasetMSA ds;
  ASSERT_TRUE(SaveMsaFile(ds, name));
  const std::string before = test::ReadFileBytes(name);
  ASSERT_TRUE(ds.CreateStudy(4));
  ds.Touch();
  // Read and execute but no write on the folder, so the new file cannot be created there.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool saved = SaveMsaFile(ds, "");
  // Restored before any check so the temporary folder can be removed afterwards.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  if (saved) GTEST_SKIP() << "the folder could still be written (running as root)";
  EXPECT_EQ(test::ReadFileBytes(name), before);
  // A failed save must leave the dataset marked as changed so its edits are not lost.
  EXPECT_TRUE(ds.IsChanged());
  ASSERT_FALSE(fake.messages.shown.empty());
  EXPECT_EQ(fake.messages.Texts().back().rfind("Сбой при записи файла", 0), 0u);
}

TEST_F(MsaFileTest, AFileReadThroughItsWindowGivesWhatItsBytesGive) {
  // Larger than the reading window, so studies and texts cross its edges; an old-version file
  // and files cut short at several places must give the same dataset or the same message.
  TDatasetMSA ds;
  ASSERT_TRUE(ds.CreateStudy(1));
  for (int i = 0; i < 150; ++i) {
    ASSERT_TRUE(ds.CreateStudy(i % 2 == 0 ? 1 : 5));
    TMSAInspection& s = ds.Study(ds.StudyCount());
    // Comments of growing length make studies and texts cross the reading window's edges at many
    // places.
    s.comment = std::string(static_cast<std::size_t>(1000 + 97 * i), 'c');
    if (auto* g = dynamic_cast<TMSAInspection_GRR*>(&s)) {
      g->data.trials = 5;
      g->data.parts = 20;
      g->data.operators.resize(20);
    }
  }
  const std::string full = EncodeMsaFile(ds, 45000.0, 45000.0);
  // The file must exceed 3 MiB to be larger than the reading window.
  ASSERT_GT(full.size(), 3u << 20);
  test::TempFolder dir;
  const std::string name = dir.Path("w.msa");
  // Cuts at the full size, one byte short, inside the books, at 1 MiB, just past it and at the
  // middle.
  for (const std::size_t cut : {full.size(), full.size() - 1, std::size_t{3000}, std::size_t{1} << 20,
                                (std::size_t{1} << 20) + 5000, full.size() / 2}) {
    const std::string bytes = full.substr(0, cut);
    test::WriteFileBytes(name, bytes);
    const MsaReadResult fromBytes = ReadMsaBytes(bytes, name);
    const MsaReadResult fromFile = ReadMsaFile(name);
    EXPECT_EQ(fromFile.message, fromBytes.message) << cut;
    ASSERT_EQ(fromFile.Ok(), fromBytes.Ok()) << cut;
    if (fromFile.Ok()) {
      // Both datasets are encoded with the same arguments so that only their content decides the
      // comparison.
      EXPECT_EQ(EncodeMsaFile(*fromFile.dataset, 1, 1), EncodeMsaFile(*fromBytes.dataset, 1, 1));
    }
  }
}

TEST_F(MsaFileTest, MissingFile) {
  std::unique_ptr<TDatasetMSA> ds;
  // A file that does not exist fails the load with a message that names its path.
  EXPECT_FALSE(LoadMsaFile("/nonexistent/x.msa", ds));
  EXPECT_EQ(fake.messages.Texts().back(), "Не найден файл\r\n/nonexistent/x.msa");
}

}  // namespace
}  // namespace mv
