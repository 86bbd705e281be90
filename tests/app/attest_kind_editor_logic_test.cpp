/*
 * Drives the attestation-kind editor and the single-condition editor without any window. The tests
 * cover name and condition validation with their message texts, row captions, moving and deleting
 * conditions, and the cap on how many conditions a kind may hold. They also cover how a condition
 * is built from indices and norm text, including norm range checks and parameter lookup.
 */
#include "app/attest_kind_editor_logic.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

// Builds an index condition with characteristic 2, which the rows show as "Индекс Cpk>=norm".
TAttestCondition Cpk(std::int32_t paramId, double norm) {
  TAttestCondition c;
  c.paramId = paramId;
  c.characteristic = 2;
  c.norm = norm;
  return c;
}

TEST(AttestKindEditor, ChecksRowsAndMoves) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();
  TAttestKindList list;
  TAttestKind other;
  other.name = "Приемка";
  list.Add(other);

  // Each case fails on a single check, in the order name empty, name taken, no conditions. The
  // duplicate is found despite the case and the padding spaces.
  const struct {
    const char* name;
    bool condition;
    const char* message;
  } cases[] = {
      {"", true, "Не указано название вида аттестации"},
      {" ПРИЕМКА ", true, "Такое название уже имеет один из видов аттестации"},
      {"Периодическая", false, "Не указано ни одного условия аттестации"},
  };
  for (const auto& c : cases) {
    fake.messages.shown.clear();
    // A fresh editor for each case, so that conditions from one case do not carry over into the
    // next.
    AttestKindEditorLogic editor(*ds, list, 0, TAttestKind{});
    editor.Kind().name = c.name;
    if (c.condition) editor.AddCondition(Cpk(ds->Parameter(1)->id, 1.33));
    EXPECT_FALSE(editor.Accept()) << c.name;
    EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{c.message}) << c.name;
  }

  AttestKindEditorLogic editor(*ds, list, 0, TAttestKind{});
  EXPECT_EQ(editor.Caption(), "Новый вид аттестации по количественным данным");
  editor.Kind().name = "  Периодическая ";
  TAttestCondition stable;
  stable.paramId = ds->Parameter(3)->id;
  stable.kind = attest::kStability;
  stable.chartSet = 4;
  ASSERT_TRUE(editor.AddCondition(Cpk(ds->Parameter(1)->id, 1.33)));
  ASSERT_TRUE(editor.AddCondition(stable));
  ASSERT_TRUE(editor.AddCondition(Cpk(999, 1)));
  EXPECT_EQ(editor.ListCaption(), "Условия аттестации - должно быть выполнено каждое из списка (3):");
  // A row holds the position from 1, the parameter name and the condition text; chart set 4 reads
  // "x, MR".
  EXPECT_EQ(editor.Rows()[0], (std::array<std::string, 3>{"1", "Диаметр", "Индекс Cpk>=1.33"}));
  EXPECT_EQ(editor.Rows()[1][2], "Стабильность по картам x, MR");
  EXPECT_EQ(editor.Rows()[2][1], "<неизвестный параметр>");

  // Moving the first row up or the last row down is refused; a move within bounds swaps
  // neighbours.
  EXPECT_FALSE(editor.MoveCondition(0, -1));
  EXPECT_TRUE(editor.MoveCondition(0, +1));
  EXPECT_EQ(editor.Rows()[1][2], "Индекс Cpk>=1.33");
  EXPECT_FALSE(editor.MoveCondition(2, +1));
  EXPECT_TRUE(editor.DeleteCondition(2));
  EXPECT_TRUE(editor.Accept());
  EXPECT_EQ(editor.Kind().name, "Периодическая");
  EXPECT_EQ(AttestKindSummary(editor.Kind(), true),
            "2 условия (Стабильность по картам x, MR, Индекс Cpk>=1.33)");

  while (editor.Kind().conditions.size() < 50) editor.AddCondition(stable);
  // With 50 conditions already present, one more is refused with a message and nothing is logged.
  fake.messages.shown.clear();
  EXPECT_FALSE(editor.AddCondition(stable));
  EXPECT_EQ(fake.messages.Texts(),
            std::vector<std::string>{"Количество условий аттестации достигло предела, новое добавить невозможно"});
  EXPECT_TRUE(fake.log.lines.empty());
}

TEST(ConditionEditor, NewEditedAndNormChecked) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset();
  ConditionEditorLogic fresh(*ds, DataKind::Var, std::nullopt);
  EXPECT_EQ(fresh.Caption(), "Добавление условия аттестации");
  // Only the quantitative parameters are offered, so list index 1 stands for Parameter(3).
  EXPECT_EQ(fresh.ParameterNames(), (std::vector<std::string>{"Диаметр", "Длина"}));
  EXPECT_EQ(fresh.ParameterIndex(), 0);
  EXPECT_EQ(fresh.Condition().characteristic, 1);
  EXPECT_EQ(fresh.Condition().chartSet, 1);
  EXPECT_EQ(fresh.NormText(), "");
  EXPECT_EQ(fresh.Refusal(), "");

  // A Cpk norm outside 0.3..100 gets ValidateNumber's message with the condition's label.
  EXPECT_FALSE(fresh.Accept(0, attest::kCharacteristic, 2, 1, "0.2"));
  // Accept takes the parameter index, the kind, the characteristic, the chart set and the norm
  // text; 0.2 lies below the Cpk range 0.3..100.
  ASSERT_EQ(fake.messages.Texts().size(), 1u);
  EXPECT_NE(fake.messages.Texts()[0].find("Значение характеристики"), std::string::npos);
  EXPECT_NE(fake.messages.Texts()[0].find("0.3"), std::string::npos);
  const auto q = fresh.Accept(1, attest::kCharacteristic, kAttestQ, 1, "2500");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->paramId, ds->Parameter(3)->id);
  // The norm 2500 is printed with a space as the thousands separator.
  EXPECT_EQ(ConditionText(*q), "Оценка УН<=2 500 PPM");
  // The norm is not asked for a stability requirement.
  const auto stable = fresh.Accept(0, attest::kStability, 2, 3, "");
  ASSERT_TRUE(stable);
  EXPECT_EQ(ConditionText(*stable), "Стабильность по картам X, R и S");

  ConditionEditorLogic edited(*ds, DataKind::Var, Cpk(ds->Parameter(3)->id, 1.33));
  EXPECT_EQ(edited.Caption(), "Редактирование условия аттестации");
  EXPECT_EQ(edited.ParameterIndex(), 1);
  EXPECT_EQ(edited.NormText(), "1.33");
  ConditionEditorLogic gone(*ds, DataKind::Var, Cpk(999, 1.33));
  // A condition whose parameter is not in the list selects no row (-1).
  EXPECT_EQ(gone.ParameterIndex(), -1);

  // A dataset without quantitative parameters gives a refusal instead of an empty list.
  TDatasetSPC empty;
  EXPECT_EQ(ConditionEditorLogic(empty, DataKind::Var, std::nullopt).Refusal(),
            "В наборе нет ни одного количественного параметра");
}

}  // namespace
}  // namespace mv
