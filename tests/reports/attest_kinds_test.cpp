/*
 * Checks how attestation kinds are written as fixed 1571-byte records and read back, how up to 20
 * kinds sit in a list and in the dataset's setting areas, and how conditions, numbers, summaries,
 * verdicts and editor captions turn into Russian and English text. The expected bytes are built by
 * hand with the Set helpers at the offsets the encoder uses, and each decode is encoded again to
 * show that nothing is lost. Index and Stable build the two kinds of condition, one comparing a
 * characteristic with a norm and one naming a chart set. The editor checks use a fake platform
 * that collects the messages shown to the user.
 */
#include "reports/attest_kinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "reports/attestation.h"
#include "spc/dataset_spc.h"
#include "support/bytes.h"

namespace mv {
namespace {

using test::FromHex;

// Values are written low byte first, so Set32(b, 171, 17) puts 17 at 171 and zeros at 172..174;
// SetF64 copies the double's bytes in host order.
void Set8(std::string& b, std::size_t at, unsigned v) { b[at] = static_cast<char>(v & 0xFF); }
void Set16(std::string& b, std::size_t at, unsigned v) {
  Set8(b, at, v);
  Set8(b, at + 1, v >> 8);
}
void Set32(std::string& b, std::size_t at, std::uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}
void SetF64(std::string& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }

// The parameter id defaults to 17, so conditions built without one refer to the same parameter.
TAttestCondition Index(int characteristic, double norm, std::int32_t paramId = 17) {
  TAttestCondition c;
  c.paramId = paramId;
  c.kind = attest::kCharacteristic;
  c.characteristic = static_cast<std::uint8_t>(characteristic);
  c.norm = norm;
  return c;
}

TAttestCondition Stable(int set, std::int32_t paramId = 17) {
  TAttestCondition c;
  c.paramId = paramId;
  c.kind = attest::kStability;
  c.chartSet = static_cast<std::uint8_t>(set);
  return c;
}

TEST(AttestKinds, Layout) {
  TAttestKind k;
  k.id = 3;
  k.name = "A";
  k.AddCondition(Index(2, 1.33));
  k.AddCondition(Stable(4, 18));
  const std::string b = EncodeAttestKind(k);

  // The expected record: the signature in the first four bytes, a count at 170 and conditions in
  // 27-byte slots from 171, so the second condition starts at 198.
  std::string laid(1571, '\0');
  laid.replace(0, 4, "ATTK");
  Set8(laid, 4, 1);
  Set16(laid, 5, 3);
  Set8(laid, 7, 1);
  Set8(laid, 8, 1);
  Set8(laid, 9, 'A');
  Set8(laid, 170, 2);
  Set32(laid, 171, 17);
  Set8(laid, 171 + 6, 1);
  Set8(laid, 171 + 9, 2);
  Set8(laid, 171 + 10, 1);
  SetF64(laid, 171 + 11, 1.33);
  Set32(laid, 198, 18);
  Set8(laid, 198 + 6, 2);
  Set8(laid, 198 + 9, 1);
  Set8(laid, 198 + 10, 4);
  EXPECT_EQ(b, laid);

  const TAttestKind read = DecodeAttestKind(b);
  EXPECT_TRUE(read.readable);
  EXPECT_TRUE(read.SameFields(k));
  EXPECT_EQ(EncodeAttestKind(read), b);
}

TEST(AttestKinds, ReadRulesAndUnreadableRecords) {
  std::string b(1571, '\0');
  b.replace(0, 4, "ATTK");
  Set8(b, 4, 1);
  Set8(b, 7, 1);
  // Only 50 slots fit: 171 + 50 * 27 = 1521, so the byte at 1521 lies past the last slot and must
  // survive both decoding and a rewrite after the conditions are edited.
  Set8(b, 170, 60);  // cut to 50
  Set8(b, 1521, 0x33);  // reserved, kept
  const TAttestKind k = DecodeAttestKind(b);
  ASSERT_TRUE(k.readable);
  EXPECT_EQ(k.conditions.size(), 50u);
  EXPECT_EQ(EncodeAttestKind(k), b);
  TAttestKind edited = k;
  edited.conditions.resize(1);
  const std::string written = EncodeAttestKind(edited);
  EXPECT_EQ(written[170], 1);
  EXPECT_EQ(written[1521], 0x33);
  EXPECT_EQ(DecodeAttestKind(written).conditions.size(), 1u);

  // Each damaged copy (signature, version byte, byte 7, one byte short) must decode as unreadable
  // and still encode back to exactly the bytes it came from.
  std::string noSignature = b;
  noSignature[3] = 'X';
  std::string otherVersion = b;
  Set8(otherVersion, 4, 2);
  std::string otherKind = b;
  Set8(otherKind, 7, 0);
  for (const std::string& bytes : {noSignature, otherVersion, otherKind, b.substr(0, 1570)}) {
    const TAttestKind bad = DecodeAttestKind(bytes);
    EXPECT_FALSE(bad.readable);
    EXPECT_EQ(EncodeAttestKind(bad), bytes);
  }
}

TEST(AttestKinds, ListInTheDatasetAreas) {
  TAttestKindList list;
  // Twenty items fill the list; the 21st Add fails and returns 0, and ids are given in order, so
  // the 20th item gets id 20.
  for (int i = 0; i < 20; ++i) ASSERT_NE(list.Add(TAttestKind{}), 0);
  EXPECT_EQ(list.Add(TAttestKind{}), 0);
  EXPECT_EQ(list.items[19].id, 20);
  // With the largest id at 65535, the next id cannot be the largest plus one; Add still returns 20
  // while the new item's id is 1.
  list.items[0].id = 65535;
  list.Delete(20);
  EXPECT_EQ(list.Add(TAttestKind{}), 20);
  EXPECT_EQ(list.items[19].id, 1);  // 65535 + 1 would wrap to 0

  DatasetSettingAreas areas;
  WriteAttestKinds(areas, list);
  EXPECT_EQ(areas.attestationCount, 20);
  // The areas hold the count and the records back to back, 20 × 1571 bytes.
  EXPECT_EQ(areas.attestationKinds.size(), 20u * 1571u);
  const TAttestKindList read = ReadAttestKinds(areas);
  ASSERT_EQ(read.Count(), 20);
  // Find gives the position of an id, here 1 for 65535, and 0 for an id that no item has.
  EXPECT_EQ(read.Find(65535), 1);
  EXPECT_EQ(read.Find(0), 0);
  DatasetSettingAreas again;
  WriteAttestKinds(again, read);
  EXPECT_EQ(again.attestationKinds, areas.attestationKinds);

  TAttestKind full;
  // The 51st condition is refused, matching the 50 slots of the record.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(full.AddCondition(Index(1, 1)));
  EXPECT_FALSE(full.AddCondition(Index(1, 1)));
}

TEST(AttestKinds, ConditionTexts) {
  const struct {
    TAttestCondition condition;
    const char* ru;
    const char* en;
  } cases[] = {
      {Index(2, 1.33), "Индекс Cpk>=1.33", "Index Cpk>=1.33"},
      {Index(5, 100), "Оценка УН<=100 PPM", "Q est.<=100 PPM"},
      {Index(5, 2500), "Оценка УН<=2 500 PPM", nullptr},
      {Index(5, 500000), "Оценка УН<=500 000 PPM", nullptr},
      {Index(5, 0.001), "Оценка УН<=0.001 PPM", nullptr},
      {Index(1, 1), "Индекс Cp>=1", nullptr},
      {Stable(1), "Стабильность по картам X и R", "Stability by X-R charts"},
      {Stable(4), "Стабильность по картам x, MR", "Stability by x-MR charts"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConditionText(c.condition), c.ru);
    if (c.en != nullptr) {
      EXPECT_EQ(ConditionText(c.condition, Lang::En), c.en);
    }
  }
  // Out of range: no text.
  TAttestCondition badKind = Index(1, 1);
  badKind.kind = 3;
  // Valid ranges shown by these cases: characteristic 1..5, chart set 1..4, a finite norm and a
  // known kind; anything else gives an empty text.
  const TAttestCondition bad[] = {Index(0, 1), Index(6, 1), Index(1, std::nan("")),
                                  Index(1, std::numeric_limits<double>::infinity()), Stable(0), Stable(5), badKind};
  for (const TAttestCondition& c : bad) {
    EXPECT_FALSE(c.Valid());
    EXPECT_EQ(ConditionText(c), "");
  }
}

TEST(AttestKinds, Summary) {
  TAttestKind k;
  const struct {
    std::size_t count;
    const char* text;
  } cases[] = {{1, "1 условие"}, {2, "2 условия"}, {5, "5 условий"}, {11, "11 условий"}};
  for (const auto& c : cases) {
    k.conditions.assign(c.count, Index(1, 1));
    EXPECT_EQ(AttestKindSummary(k), c.text);
  }
  k.conditions = {Index(2, 1.33), Stable(1)};
  EXPECT_EQ(AttestKindSummary(k, true), "2 условия (Индекс Cpk>=1.33, Стабильность по картам X и R)");
}

TEST(AttestKinds, Numbers) {
  const struct {
    double x;
    const char* text;
  } cases[] = {{100, "100"}, {2500, "2 500"}, {1000000, "1 000 000"}, {1.5, "1.5"}, {0.001, "0.001"},
               {1234.6, "1 235"}, {-2500, "-2 500"}, {0.00015, "0.00015"}, {999, "999"}};
  for (const auto& c : cases) EXPECT_EQ(FormatAttestNumber(c.x), c.text) << c.x;
}

TEST(AttestKinds, VerdictTexts) {
  EXPECT_EQ(AttestationVerdictText(true), "Результат:  процесс аттестован");
  EXPECT_EQ(AttestationVerdictText(false), "Результат:  процесс не аттестован");
  EXPECT_EQ(AttestationVerdictText(false, Lang::En), "Check result: Process can not be approved");
}

}  // namespace
}  // namespace mv

#include "support/fake_platform.h"

namespace mv {
namespace {

TEST(AttestKinds, EditorChecks) {
  TAttestKindList list;
  TAttestKind first;
  first.name = "Приемка";
  first.AddCondition(Index(2, 1.33));
  list.Add(first);
  const struct {
    const char* name;
    std::size_t conditions;
    int position;
    const char* message;
  } cases[] = {
      {" ", 1, 0, "Не указано название вида аттестации"},
      {"ПРИЕМКА", 1, 0, "Такое название уже имеет один из видов аттестации"},
      {"Приемка", 1, 1, ""},
      {"Другая", 0, 0, "Не указано ни одного условия аттестации"},
  };
  for (const auto& c : cases) {
    TAttestKind k;
    k.name = c.name;
    k.conditions.assign(c.conditions, Index(1, 1));
    EXPECT_EQ(AttestKindOkError(k, list, c.position), c.message) << c.name;
  }

  // An invalid norm returns false and shows one message; characteristic 2 allows 0.3..100, and a
  // grouped text such as "2 500" parses as 2500.
  test::FakePlatform fake;
  EXPECT_FALSE(ValidateConditionNorm(2, "0.2"));
  ASSERT_EQ(fake.messages.Texts().size(), 1u);
  EXPECT_EQ(fake.messages.Texts()[0],
            "Значение \"Значение характеристики\" (0.2) выходит из допустимых границ (0.3 .. 100)");
  EXPECT_EQ(ValidateConditionNorm(5, "2 500"), 2500);
  EXPECT_EQ(ValidateConditionNorm(5, "0.001"), 0.001);
  EXPECT_FALSE(ValidateConditionNorm(5, "600000"));
}

}  // namespace
}  // namespace mv

namespace mv {
namespace {

TEST(AttestKinds, EditorTexts) {
  EXPECT_EQ(AttestKindEditorCaption(DataKind::Var, true), "Новый вид аттестации по количественным данным");
  EXPECT_EQ(AttestKindEditorCaption(DataKind::Var, false), "Вид аттестации по количественным данным");
  EXPECT_EQ(ConditionEditorCaption(true), "Добавление условия аттестации");
  EXPECT_EQ(ConditionEditorCaption(false), "Редактирование условия аттестации");
  EXPECT_EQ(ConditionListCaption(2), "Условия аттестации - должно быть выполнено каждое из списка (2):");
  EXPECT_EQ(NormLabel(2), "не менее");
  EXPECT_EQ(NormLabel(5), "не более, PPM");
  EXPECT_EQ(NormLabel(5, Lang::En), "not great than, PPM");
  EXPECT_EQ(NormLabel(6), "");
}

}  // namespace
}  // namespace mv
