/*
 * Tests the study editor logic against a dataset built by a fixture, with a fake platform that
 * records log lines and message boxes and plays back scripted Yes/No answers. Each test opens an
 * editor either on a stored study (index above 0, kind 0) or on a new one (index 0 and a kind). It
 * then drives the editor through setters, book choices and dialogs, and checks both the editor's
 * state and what Confirm or Abandon leaves in the dataset, its books and the log. Dataset counts
 * taken before and after show that edits reach the dataset only when Confirm returns Saved. A few
 * tests call the free helpers (standard entries, part dialog) and the dataset window logic
 * directly.
 */
#include "app/msa_editor_logic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/msa_dataset_window_logic.h"
#include "app/msa_entry_logic.h"
#include "core/text.h"
#include "msa/msa_report_settings.h"
#include "msa/uni_list.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// A dataset "Цех 3" with two studies (a GRR study "Первое" and a bias study "Второе"), the
// detail "Вал" with the parameters "Диаметр" (9.5..10.5, 2 decimals), "Уступ" (LSL 4.0 only,
// 3 decimals) and "Радиус" (no tolerance), and the persons "Иванов", "Петров".
struct Fixture {
  Fixture() {
    fake.log.lines.clear();
    // Book 3 holds the details and books 1 and 2 hold persons and gauges, as the tests that count
    // live elements rely on; the parameters below are added under this detail.
    detail = ds.FindOrAddElement(3, "Вал");
    // The arguments are name, unit, decimals, lower limit, upper limit and one more optional value
    // left empty. The diameter's width is 10.5 - 9.5 = 1.0, which the tolerance tests expect.
    diameter = ds.FindOrAddParameter(detail, "Диаметр", "мм", 2, 9.5, 10.5, std::nullopt);
    step = ds.FindOrAddParameter(detail, "Уступ", "мм", 3, 4.0, std::nullopt, std::nullopt);
    radius = ds.FindOrAddParameter(detail, "Радиус", "мм", 1, std::nullopt, std::nullopt, std::nullopt);
    ivanov = ds.FindOrAddElement(1, "Иванов");
    petrov = ds.FindOrAddElement(1, "Петров");
    auto grr = std::make_unique<TMSAInspection_GRR>();
    grr->name = "Первое";
    // The GRR study becomes study 1 and the bias study becomes study 2; these are the indices the
    // tests pass to Open.
    EXPECT_TRUE(ds.AddStudy(std::move(grr)));
    auto bias = std::make_unique<TMSAInspection_Bias>();
    bias->name = "Второе";
    EXPECT_TRUE(ds.AddStudy(std::move(bias)));
    // After MarkSaved, IsChanged is false, so a test can prove that closing an untouched editor
    // leaves the dataset unmodified.
    ds.MarkSaved();
    fake.log.lines.clear();
  }
  test::FakePlatform fake;
  TDatasetMSA ds;
  UniRef detail, ivanov, petrov;
  std::int32_t diameter = 0, step = 0, radius = 0;
  std::vector<std::string> names, conditions, partNotes;
  // The three vectors are filled by an editor built with this history on save; OkRules checks the
  // names and conditions lists.
  MsaEditorHistory History() { return {&names, &conditions, &partNotes}; }
  // The parameter list's item of a parameter identifier.
  static int ItemOf(const MsaEditorLogic& logic, std::int32_t id) {
    // Finds the position of a parameter id in the editor's current list, or -1 if absent. The
    // result is passed to ChooseParameter so no test depends on where the parameter sits.
    const MsaParameterList list = logic.ParameterList();
    for (std::size_t i = 0; i < list.ids.size(); ++i) {
      if (list.ids[i] == id) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST(MsaEditorLogic, NewGrrStudyOpensWithItsDefaults) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  // Index 0 with kind 1 creates a new GRR study inside the editor only; the log names it #3, one
  // past the two fixture studies.
  ASSERT_TRUE(logic.Open(0, 1));
  ASSERT_EQ(f.fake.log.lines.size(), 1u);
  EXPECT_EQ(f.fake.log.lines[0], "Add insp.#3 [type=GRR]");
  EXPECT_EQ(logic.WindowTitle(), "Новое обследование MSA - сходимость и воспроизводимость (Цех 3)");
  EXPECT_EQ(logic.InformationText(), "Обследование только что создано, не сохранялось");
  // Entry 3 is the entry for the 4th edition of the manual, as the next line checks by its text.
  EXPECT_EQ(logic.StandardEntry(), 3);
  EXPECT_EQ(MsaStandardEntryText(logic.StandardEntry()), std::string("Руководство MSA, 4 изд.(2010)"));
  EXPECT_EQ(logic.CreationTrials(), "3");
  EXPECT_EQ(logic.CreationParts(), "10");
  EXPECT_TRUE(logic.Grr()->data.operatorsArePersons);
  EXPECT_TRUE(logic.Study().name.empty());
  EXPECT_EQ(logic.Study().parameterId, 0u);
  EXPECT_EQ(logic.Study().date, 45352.0);  // today, without the time
  EXPECT_FALSE(logic.Dirty());
  // The dataset still holds only the two fixture studies.
  EXPECT_EQ(f.ds.StudyCount(), 2);  // nothing reaches the dataset before OK

  // The creation page comes first and the data pages wait for it.
  EXPECT_EQ(logic.FirstPage(), MsaEditorPage::InitialSettings);
  EXPECT_FALSE(logic.PageEnabled(MsaEditorPage::Data));
  // Six trials lies outside 1..5 and one part lies outside 2..20; each refusal shows one message,
  // in this order, and the data page stays disabled.
  EXPECT_FALSE(logic.CreateGrr("6", "10", true));
  EXPECT_FALSE(logic.CreateGrr("3", "1", true));
  EXPECT_EQ(f.fake.messages.Texts(), (std::vector<std::string>{"Неверно указано количество попыток измерений (1..5)",
                                                               "Неверно указано количество образцов (2..20)"}));
  // The third argument becomes operatorsArePersons. A successful creation enables the data page
  // and makes the editor dirty.
  EXPECT_TRUE(logic.CreateGrr("2", "5", false));
  EXPECT_EQ(logic.Grr()->data.trials, 2);
  EXPECT_EQ(logic.Grr()->data.parts, 5);
  EXPECT_FALSE(logic.Grr()->data.operatorsArePersons);
  EXPECT_TRUE(logic.PageEnabled(MsaEditorPage::Data));
  EXPECT_TRUE(logic.Dirty());
}

TEST(MsaEditorLogic, PagesByKind) {
  Fixture f;
  using P = MsaEditorPage;
  const struct {
    int kind;
    std::vector<P> pages;
  } kCases[] = {
      {1, {P::InitialSettings, P::Identification, P::Calculation, P::Data, P::Parts, P::Conditions, P::Results, P::Charts}},
      {2, {P::Identification, P::Data, P::Conditions, P::Results, P::Charts}},
      {4, {P::Identification, P::Calculation, P::Data, P::Conditions, P::Results, P::Charts}},
      {5, {P::Identification, P::Calculation, P::Data, P::Conditions, P::Results, P::Charts}},
      {6, {P::InitialSettings, P::Identification, P::Data, P::Operators, P::Conditions, P::Results, P::Charts}},
  };
  // Each case uses a fresh editor on the same fixture. Because new studies stay in the editor, the
  // cases do not affect one another.
  for (const auto& c : kCases) {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(0, c.kind)) << c.kind;
    EXPECT_EQ(logic.PageList(), c.pages) << c.kind;
  }
  // Once the initial settings are done they follow the identification.
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  // After the creation, Identification moves to the front and InitialSettings follows it.
  ASSERT_TRUE(logic.CreateGrr("3", "10", true));
  EXPECT_EQ(logic.PageList()[0], P::Identification);
  EXPECT_EQ(logic.PageList()[1], P::InitialSettings);
  EXPECT_EQ(MsaChartKindsOf(MsaKind::Grr).size(), 3u);
  EXPECT_EQ(MsaOfferedGrrMethods(), (std::vector<int>{1, 2}));
  // Kind 3 has no editor.
  MsaEditorLogic none(f.ds, "Цех 3");
  // Open returns false for kind 3, so no editor state exists for that kind.
  EXPECT_FALSE(none.Open(0, 3));
}

TEST(MsaEditorLogic, OpeningAnExistingStudy) {
  Fixture f;
  TMSAInspection& stored = f.ds.Study(2);
  // changedAt of 0 is shown as an unknown time in the information text checked below.
  stored.createdAt = test::At(2024, 2, 1, 9, 30, 15);
  stored.changedAt = 0;
  // The identifier is printed with apostrophe group separators: 1234567 gives 1'234'567.
  stored.id = 1234567;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(2, 0));
  // Opening a stored study logs "Open insp.#" with its index and the study's Describe(false) text.
  EXPECT_EQ(f.fake.log.lines.at(0), "Open insp.#2 [" + stored.Describe(false) + "]");
  EXPECT_EQ(logic.WindowTitle(), "Обследование MSA #2 - смещение (Цех 3)");
  EXPECT_EQ(logic.InformationText(),
            "Время создания  : 01.02.2024 09:30:15\r\nВремя изменения : неизвестно\r\nИдентификатор   : 1'234'567");
  EXPECT_EQ(logic.FirstPage(), MsaEditorPage::Identification);

  // A GRR study stored with ANOVA shows the average and range method; one that holds operators
  // is past its creation even without the flag.
  auto& stored1 = static_cast<TMSAInspection_GRR&>(f.ds.Study(1));
  // A stored ANOVA method is offered as entry 2. Two operators with flags of 0 still count as past
  // creation, so Identification comes first and the data page is enabled.
  stored1.data.method = GrrMethodKind::Anova;
  stored1.data.trials = 2;
  stored1.data.parts = 3;
  stored1.data.operators.resize(2);
  stored1.flags = 0;
  MsaEditorLogic grr(f.ds, "Цех 3");
  ASSERT_TRUE(grr.Open(1, 0));
  EXPECT_EQ(grr.GrrMethod(), 2);
  EXPECT_EQ(grr.FirstPage(), MsaEditorPage::Identification);
  EXPECT_TRUE(grr.PageEnabled(MsaEditorPage::Data));
  // Opening with these adjustments is not an edit.
  EXPECT_FALSE(grr.Dirty());
}

TEST(MsaEditorLogic, StandardEntryOnOpening) {
  const struct {
    std::uint8_t standard, edition;
    int entry;
  } kCases[] = {
      {0, 4, 3}, {0, 0, 3}, {0, 1, 3}, {0, 2, 1}, {0, 3, 2}, {1, 2, 4}, {1, 9, 4},
      {0, 7, 3},   // a stored edition above 4 is the 4th, never the other standard
      {0, 255, 3},
  };
  // Manual editions 2 and 3 map to entries 1 and 2; editions 0, 1 and 4 map to entry 3, as does
  // any edition above 4. Standard byte 1 maps to entry 4 whatever the edition.
  for (const auto& c : kCases) {
    EXPECT_EQ(MsaStandardEntry(MsaStandardOfByte(c.standard), c.edition), c.entry) << int(c.standard) << "/" << int(c.edition);
  }
  EXPECT_EQ(MsaStandardEntryText(4), std::string("ГОСТ Р 51814.5-2005"));

  // Through the editor, and saved back unchanged: the study keeps its standard.
  Fixture f;
  // An out-of-range edition is shown as entry 3. Saving after an unrelated edit keeps the standard
  // as the manual.
  f.ds.Study(1).msaEdition = 7;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(1, 0));
  EXPECT_EQ(logic.StandardEntry(), 3);
  // Changing the note makes the editor dirty, so Confirm saves instead of closing as untouched.
  logic.SetNote("другое");
  EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::Saved);
  EXPECT_EQ(f.ds.Study(1).standard, MsaStandard::Manual);

  // Choosing entries maps back.
  MsaEditorLogic again(f.ds, "Цех 3");
  ASSERT_TRUE(again.Open(1, 0));
  // Entry 1 sets the manual with edition 2, and entry 4 switches to the GOST standard; each choice
  // marks the editor dirty.
  again.SetStandardEntry(1);
  EXPECT_EQ(again.Study().standard, MsaStandard::Manual);
  EXPECT_EQ(again.Study().msaEdition, 2);
  again.SetStandardEntry(4);
  EXPECT_EQ(again.Study().standard, MsaStandard::Gost);
  EXPECT_TRUE(again.Dirty());
}

TEST(MsaEditorLogic, ParameterListPlaceholdersAndHints) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  // Kind 4 with no detail yields a single placeholder item that cannot be chosen.
  ASSERT_TRUE(logic.Open(0, 4));
  MsaParameterList list = logic.ParameterList();
  EXPECT_EQ(list.items, std::vector<std::string>{"<изделие еще не выбрано>"});
  EXPECT_EQ(list.hint, " Перед выбором параметра сначала нужно выбрать изделие ");
  EXPECT_FALSE(list.choosable);

  // A detail added with no parameters gives a different placeholder and a hint pointing to the
  // book of details.
  const UniRef bare = f.ds.FindOrAddElement(3, "Втулка");
  logic.SetDetail(bare);
  list = logic.ParameterList();
  EXPECT_EQ(list.items, std::vector<std::string>{"<у изделия нет параметров>"});
  EXPECT_EQ(list.hint, " Прежде чем выбирать параметры, их нужно добавить к изделию (в справочнике \"Изделия\") ");

  logic.SetDetail(f.detail);
  list = logic.ParameterList();
  // With parameters, a "<не выбран>" item comes first, followed by the parameters in the order
  // they were added; selection starts at item 0.
  EXPECT_EQ(list.items, (std::vector<std::string>{"<не выбран>", "Диаметр", "Уступ", "Радиус"}));
  EXPECT_EQ(list.hint, " Выберите параметр изделия для использования информации о допуске ");
  EXPECT_EQ(list.selected, 0);
  logic.ChooseParameter(1);
  EXPECT_EQ(logic.ParameterList().selected, 1);
  EXPECT_EQ(logic.ToleranceLine().rfind("Допуск: ", 0), 0u);
  // Another detail drops the parameter.
  logic.SetDetail(bare);
  EXPECT_EQ(logic.Study().parameterId, 0u);
  EXPECT_EQ(logic.ToleranceLine(), "");
}

// A typed name: the book's element of that name at once, a new name added to the book on OK only
// (as the batch creation adds it), an empty field clears the choice, a choice from the book drops
// a waiting name.
TEST(MsaEditorLogic, TypedBookNames) {
  Fixture f;
  // Live element counts of the three books are taken here so the test can check what Confirm and
  // Abandon add.
  const int details = f.ds.List(3).liveElements, gauges = f.ds.List(2).liveElements,
            persons = f.ds.List(1).liveElements;
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(0, 1));
    // The typed text is trimmed and matched regardless of case, so "  вал " finds the stored
    // detail. The field then shows the book's spelling.
    logic.TypeBookName(3, "  вал ");
    EXPECT_EQ(logic.Study().detail.id, f.detail.id);
    EXPECT_EQ(logic.BookFieldText(3), "Вал");
    logic.ChooseParameter(Fixture::ItemOf(logic, f.diameter));
    EXPECT_TRUE(logic.Dirty());
    // A detail the book does not hold: no parameters yet, the chosen one goes.
    logic.TypeBookName(3, " Втулка 12 ");
    EXPECT_EQ(logic.Study().detail.id, 0);
    EXPECT_EQ(logic.BookFieldText(3), "Втулка 12");
    EXPECT_EQ(logic.Study().parameterId, 0u);
    EXPECT_EQ(logic.ParameterList().items, std::vector<std::string>{"<у изделия нет параметров>"});
    logic.TypeBookName(2, "Микрометр МК-25");
    // Persons are matched the same way, so this finds the second fixture person at once.
    logic.TypeBookName(1, "петров");
    EXPECT_EQ(logic.Study().responsible.id, f.petrov.id);
    EXPECT_EQ(f.ds.List(3).liveElements, details);  // nothing reaches the books before OK
    EXPECT_EQ(f.ds.List(2).liveElements, gauges);
    logic.SetName("Новое");
    // Saving the new study as #3 adds the waiting detail and gauge to their books, one element
    // each. The persons book is unchanged because the typed person already existed.
    EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::Saved);
    const TMSAInspection& s = f.ds.Study(3);
    EXPECT_EQ(f.ds.RefName(3, s.detail), "Втулка 12");
    EXPECT_EQ(f.ds.RefName(2, s.gauge), "Микрометр МК-25");
    EXPECT_EQ(s.responsible.id, f.petrov.id);
    EXPECT_EQ(f.ds.List(3).liveElements, details + 1);
    EXPECT_EQ(f.ds.List(2).liveElements, gauges + 1);
    EXPECT_EQ(f.ds.List(1).liveElements, persons);
  }
  // Abandoned, a typed name leaves the book as it was; a choice from the book or an empty field
  // drops it.
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    // On reopening, the gauge field shows the name the book now holds.
    ASSERT_TRUE(logic.Open(3, 0));
    EXPECT_EQ(logic.BookFieldText(2), "Микрометр МК-25");
    logic.TypeBookName(1, "Сидоров");
    // Choosing from the book replaces the waiting person name typed just before.
    logic.SetResponsible(f.ivanov);
    EXPECT_EQ(logic.BookFieldText(1), "Иванов");
    // An empty field clears the gauge choice to id 0.
    logic.TypeBookName(2, "");
    EXPECT_EQ(logic.Study().gauge.id, 0);
    logic.TypeBookName(3, "Шестерня");
    // The scripted Yes confirms closing without saving. The waiting detail name then never reaches
    // the book, as the count check shows.
    f.fake.messages.answers = {true};
    EXPECT_TRUE(logic.Abandon());
    EXPECT_EQ(f.ds.List(3).liveElements, details + 1);
    EXPECT_EQ(f.ds.List(1).liveElements, persons);
  }
}

TEST(MsaEditorLogic, ToleranceTakenOverByKind) {
  Fixture f;
  // GRR: the two-sided width and the decimals; "<не выбран>" gives 0 and 5.
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(1, 0));
    logic.SetDetail(f.detail);
    // Diameter: width 10.5 - 9.5 = 1.0 goes to both the GRR data and the tolerance approach, and
    // its 2 decimals are taken over.
    logic.ChooseParameter(Fixture::ItemOf(logic, f.diameter));
    EXPECT_DOUBLE_EQ(logic.Grr()->data.tolerance, 1.0);
    EXPECT_DOUBLE_EQ(logic.Study().tvApproach.tolerance, 1.0);
    EXPECT_EQ(logic.Grr()->data.decimals, 2);
    // The step parameter has only a lower limit, so the width is 0. Its 3 decimals are still taken
    // over.
    logic.ChooseParameter(Fixture::ItemOf(logic, f.step));  // one-sided: no width
    EXPECT_DOUBLE_EQ(logic.Grr()->data.tolerance, 0.0);
    EXPECT_EQ(logic.Grr()->data.decimals, 3);
    // Item 0 clears the parameter, leaving a width of 0 and 5 decimals.
    logic.ChooseParameter(0);
    EXPECT_EQ(logic.Study().parameterId, 0u);
    EXPECT_DOUBLE_EQ(logic.Grr()->data.tolerance, 0.0);
    EXPECT_EQ(logic.Grr()->data.decimals, 5);
  }
  // Linearity: flag 64 follows the width.
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(0, 5));
    logic.SetDetail(f.detail);
    auto& lin = static_cast<TMSAInspection_Linearity&>(logic.Study());
    // For linearity, the kHasTolerance bit of options is set together with a width of 1.0.
    // Choosing item 0 clears both.
    logic.ChooseParameter(Fixture::ItemOf(logic, f.diameter));
    EXPECT_NE(lin.options & TMSAInspection_Linearity::kHasTolerance, 0);
    EXPECT_DOUBLE_EQ(lin.tvApproach.tolerance, 1.0);
    logic.ChooseParameter(0);
    EXPECT_EQ(lin.options & TMSAInspection_Linearity::kHasTolerance, 0);
    EXPECT_DOUBLE_EQ(lin.tvApproach.tolerance, 0.0);
  }
  // Bias: the width goes to the approach.
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(2, 0));
    logic.SetDetail(f.detail);
    logic.ChooseParameter(Fixture::ItemOf(logic, f.diameter));
    EXPECT_DOUBLE_EQ(logic.Study().tvApproach.tolerance, 1.0);
  }
  // No recomputation in the three blocks shows a message.
  EXPECT_TRUE(f.fake.messages.shown.empty());  // the recomputations say nothing
}

TEST(MsaEditorLogic, CalibreLimitsFromTheParameterOnYes) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 2));
  logic.SetDetail(f.detail);
  auto& cal = static_cast<TMSAInspection_Calibr&>(logic.Study());
  // Side 1 is set active with limit 99 so the test can see whether an answer overwrites it.
  cal.sides[1].active = true;
  cal.sides[1].limit = 99;

  // The question will be answered No.
  f.fake.messages.answers = {false};
  // Choosing a parameter for a calibre study asks whether to take over its limits; the question
  // text starts and ends as checked.
  logic.ChooseParameter(Fixture::ItemOf(logic, f.step));
  ASSERT_EQ(f.fake.messages.shown.size(), 1u);
  EXPECT_EQ(f.fake.messages.shown[0].text.rfind("Установить пределы калибров в соответствии с границами допуска "
                                                "выбранного параметра (",
                                                0),
            0u);
  EXPECT_EQ(f.fake.messages.shown[0].text.substr(f.fake.messages.shown[0].text.size() - 2), ")?");
  EXPECT_TRUE(cal.sides[1].active);  // No: untouched

  f.fake.messages.answers = {true};
  // Choosing item 0 asks nothing. Choosing the step parameter again asks again, and this time the
  // answer is Yes.
  logic.ChooseParameter(0);
  logic.ChooseParameter(Fixture::ItemOf(logic, f.step));
  // Yes gives side 0 the lower limit 4.0 and turns side 1 off, because the parameter has no upper
  // limit; the 3 decimals are also taken over.
  EXPECT_TRUE(cal.sides[0].active);
  EXPECT_DOUBLE_EQ(cal.sides[0].limit, 4.0);
  EXPECT_FALSE(cal.sides[1].active);
  EXPECT_EQ(cal.decimals, 3);
  EXPECT_EQ(f.fake.messages.shown.size(), 2u);  // "<не выбран>" asks nothing
}

TEST(MsaEditorLogic, OkRules) {
  Fixture f;
  // A name of blanks keeps the window open.
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(1, 0));
    // A name of blanks counts as empty: Confirm stays open, shows a message and sends focus to the
    // identification page.
    logic.SetName("   ");
    EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::StayOpen);
    EXPECT_EQ(f.fake.messages.Texts().back(), "Не указано название обследования");
    EXPECT_EQ(logic.FocusPage(), MsaEditorPage::Identification);
  }
  // An untouched study closes as abandoned and leaves the dataset unmodified.
  f.fake.log.lines.clear();
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(2, 0));
    // Choosing item 0 when no parameter is set leaves the editor clean. Confirm therefore returns
    // Closed, logs "Close" and leaves IsChanged false.
    logic.ChooseParameter(0);  // a choice that changes nothing
    EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::Closed);
    EXPECT_EQ(f.fake.log.lines.back(), "Close insp.#2");
    EXPECT_FALSE(f.ds.IsChanged());
  }
  // A saved edit: common fields trimmed, history lists fed, log, dataset changed.
  f.fake.log.lines.clear();
  {
    // This editor gets the fixture's history lists, which saving feeds.
    MsaEditorLogic logic(f.ds, "Цех 3", f.History());
    ASSERT_TRUE(logic.Open(1, 0));
    logic.SetName("Новое имя");
    logic.SetNote("  примечание  ");
    logic.SetSamplingConditions(" случайный отбор ");
    logic.SetResponsible(f.petrov);
    EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::Saved);
    const TMSAInspection& s = f.ds.Study(1);
    EXPECT_EQ(s.name, "Новое имя");
    EXPECT_EQ(s.note, "примечание");
    EXPECT_EQ(s.samplingConditions, "случайный отбор");
    EXPECT_EQ(s.responsible.id, f.petrov.id);
    EXPECT_EQ(f.fake.log.lines.back(), "Save insp.#1 [" + s.Describe(false) + "]");
    EXPECT_TRUE(f.ds.IsChanged());
    // The names list receives the note first and then the name; the conditions list receives the
    // trimmed sampling conditions.
    EXPECT_EQ(f.names, (std::vector<std::string>{"примечание", "Новое имя"}));
    EXPECT_EQ(f.conditions, std::vector<std::string>{"случайный отбор"});
    // The stored result text is filled when the study is saved.
    EXPECT_FALSE(s.resultText.empty());  // the cache is up to date
  }
}

TEST(MsaEditorLogic, AbandonWithAndWithoutChanges) {
  Fixture f;
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(2, 0));
    // Without changes, Abandon asks nothing and logs a plain "Close".
    EXPECT_TRUE(logic.Abandon());
    EXPECT_TRUE(f.fake.messages.shown.empty());
    EXPECT_EQ(f.fake.log.lines.back(), "Close insp.#2");
  }
  {
    MsaEditorLogic logic(f.ds, "Цех 3");
    ASSERT_TRUE(logic.Open(2, 0));
    logic.SetComment("текст");
    // The first answer, No, makes Abandon return false and log nothing; the last log line is still
    // the Open line. The second answer, Yes, closes.
    f.fake.messages.answers = {false, true};
    EXPECT_FALSE(logic.Abandon());  // No keeps the window
    EXPECT_EQ(f.fake.log.lines.back(), "Open insp.#2 [" + f.ds.Study(2).Describe(false) + "]");
    EXPECT_TRUE(logic.Abandon());
    EXPECT_EQ(f.fake.messages.shown.back().text,
              "Данные этого обследования были изменены с момента открытия окна.\r\n\r\nЗакрыть окно без сохранения данных?");
    // Closing with changes logs "(reset changes)" and restores the comment in the dataset, which
    // stays unchanged.
    EXPECT_EQ(f.fake.log.lines.back(), "Close insp.#2 (reset changes)");
    EXPECT_EQ(f.ds.Study(2).comment, "");
    EXPECT_FALSE(f.ds.IsChanged());
  }
}

TEST(MsaEditorLogic, BiasReadinessKeepsTheDataPage) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(2, 0));
  auto& bias = static_cast<TMSAInspection_Bias&>(logic.Study());
  bias.part.reference = 10;
  bias.part.values = {10.1, 10.0, 9.9};
  // The study is edited directly, so MarkChanged marks it dirty. Confirm then runs its readiness
  // checks instead of closing as untouched.
  logic.MarkChanged();
  // Three values fall short of the 10 required: Confirm stays open, focuses the data page and
  // writes nothing.
  EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::StayOpen);
  EXPECT_EQ(f.fake.messages.Texts().back(), "Количество измерений должно быть не менее 10");
  EXPECT_EQ(logic.FocusPage(), MsaEditorPage::Data);
  EXPECT_FALSE(f.ds.IsChanged());
  // Showing the results of a study that is not ready brings the data page back, too.
  EXPECT_FALSE(logic.ComputeForDisplay());

  bias.part.values = {10.1, 10.0, 9.9, 10.0, 10.1, 10.0, 9.9, 10.0, 10.1, 10.0};
  // A typed reference that does not read is named by the one readiness check at OK.
  EXPECT_FALSE(msa::TakeBiasReference(bias, " 1o "));
  EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::StayOpen);
  EXPECT_EQ(f.fake.messages.Texts().back(), "Опорное значение введено неверно - 1o");
  EXPECT_EQ(logic.FocusPage(), MsaEditorPage::Data);
  // A reference that reads, together with ten values, lets Confirm save all ten values.
  EXPECT_TRUE(msa::TakeBiasReference(bias, "10"));
  EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::Saved);
  EXPECT_EQ(static_cast<TMSAInspection_Bias&>(f.ds.Study(2)).part.values.size(), 10u);
}

TEST(MsaEditorLogic, MessagesOfTheComputationWhenTheResultsAreShown) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(1, 0));
  auto& d = logic.Grr()->data;
  d.trials = 2;
  d.parts = 3;
  // Mode 3 with no parameter chosen cannot be computed.
  logic.Study().tvApproach.mode = 3;  // by the tolerance, and no parameter chosen
  // ComputeForDisplay still returns true. It first shows a warning with a timeout of 30 about
  // there being no active operators, then an error about the computation.
  EXPECT_TRUE(logic.ComputeForDisplay());
  ASSERT_EQ(f.fake.messages.shown.size(), 2u);
  EXPECT_EQ(f.fake.messages.shown[0].kind, platform::MsgKind::Warning);
  EXPECT_EQ(f.fake.messages.shown[0].text, "Нет ни одного активного контролера");
  EXPECT_EQ(f.fake.messages.shown[0].timeout, 30);
  EXPECT_EQ(f.fake.messages.shown[1].kind, platform::MsgKind::Error);
  EXPECT_EQ(f.fake.messages.shown[1].text.rfind("Расчет результатов обследования невозможен", 0), 0u);
  EXPECT_FALSE(logic.Dirty());  // computing is no edit
}

TEST(MsaEditorLogic, CommentKeepsWholeCharactersWithinItsBytes) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(2, 0));
  std::string longComment;
  // Each "я" takes 2 bytes in UTF-8, so 40000 of them make 80000 bytes.
  for (int i = 0; i < 40000; ++i) longComment += "я";  // 80000 bytes
  logic.SetComment(longComment);
  // The comment is cut to 65534 bytes, that is 32767 two-byte characters, because one more
  // character would pass 65535 bytes.
  EXPECT_EQ(logic.Study().comment.size(), 65534u);  // the last whole character below 65535 bytes
  EXPECT_EQ(CharCount(logic.Study().comment), 32767u);
  EXPECT_TRUE(logic.Dirty());
}

TEST(MsaEditorLogic, NewGrrStudySavedAfterAStrictComputation) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  ASSERT_TRUE(logic.CreateGrr("2", "3", true));
  logic.SetName("Штангенциркуль");
  // The values are indexed as [operator][trial][part]: 2 operators, 2 trials, 3 parts, matching
  // CreateGrr("2", "3").
  const double values[2][2][3] = {{{10.0, 10.2, 10.4}, {10.1, 10.2, 10.5}}, {{10.0, 10.3, 10.4}, {10.0, 10.2, 10.3}}};
  const UniRef persons[2] = {f.ivanov, f.petrov};
  for (int o = 0; o < 2; ++o) {
    msa::GrrOperatorEntry e;
    e.person = persons[o];
    for (int t = 0; t < 2; ++t) {
      e.cells.emplace_back();
      for (int p = 0; p < 3; ++p) e.cells.back().push_back(std::to_string(values[o][t][p]));
    }
    // Index -1 adds a new operator; an empty error means it was accepted.
    EXPECT_TRUE(logic.SaveGrrOperator(-1, e).error.empty());
  }
  // The same person twice is refused.
  msa::GrrOperatorEntry twice;
  twice.person = f.ivanov;
  // A person already among the operators is refused, and the operator count stays at 2.
  EXPECT_EQ(logic.SaveGrrOperator(-1, twice).error, "Выбранный контролер уже участвует в текущем обследовании");
  EXPECT_EQ(logic.GrrOperatorRows().size(), 2u);
  EXPECT_EQ(logic.GrrOperatorCells(0).at(1).at(2), "10.5");

  ASSERT_TRUE(logic.ComputeForDisplay());
  EXPECT_FALSE(logic.Pages().ResultRows().empty());
  f.fake.log.lines.clear();
  EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::Saved);
  ASSERT_EQ(f.ds.StudyCount(), 3);
  const auto& saved = static_cast<const TMSAInspection_GRR&>(f.ds.Study(3));
  EXPECT_EQ(saved.name, "Штангенциркуль");
  EXPECT_EQ(saved.data.operators.size(), 2u);
  EXPECT_TRUE(saved.InitialSettingsDone());
  // A verdict code above 1 shows the results were computed before the study was stored.
  EXPECT_GT(saved.data.methods[0].verdicts[0].code, 1);  // computed before saving
  // Saving writes exactly one log line.
  EXPECT_EQ(f.fake.log.lines, std::vector<std::string>{"Save insp.#3 [" + saved.Describe(false) + "]"});
}

// The results page of a GRR study: the share of the tolerance before the verdicts whenever the
// study has a tolerance, and the analysis of variance when the report settings ask for it.
TEST(MsaEditorLogic, GrrResultsShowTheToleranceShareAndTheAnovaOnRequest) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  ASSERT_TRUE(logic.CreateGrr("2", "3", true));
  const double values[2][2][3] = {{{10.0, 10.2, 10.4}, {10.1, 10.2, 10.5}}, {{10.0, 10.3, 10.4}, {10.0, 10.2, 10.3}}};
  const UniRef persons[2] = {f.ivanov, f.petrov};
  for (int o = 0; o < 2; ++o) {
    msa::GrrOperatorEntry e;
    e.person = persons[o];
    for (int t = 0; t < 2; ++t) {
      e.cells.emplace_back();
      for (int p = 0; p < 3; ++p) e.cells.back().push_back(std::to_string(values[o][t][p]));
    }
    ASSERT_TRUE(logic.SaveGrrOperator(-1, e).error.empty());
  }
  const auto names = [&logic] {
    std::vector<std::string> out;
    for (const msa::MsaResultRow& r : logic.Pages().ResultRows()) out.push_back(r.name);
    return out;
  };
  ASSERT_TRUE(logic.ComputeForDisplay());
  const std::vector<std::string> without = names();
  // Without a parameter the study has no tolerance, so the share row is absent.
  EXPECT_EQ(std::count(without.begin(), without.end(), "GRR, % от допуска"), 0);
  logic.SetDetail(f.detail);
  logic.ChooseParameter(Fixture::ItemOf(logic, f.diameter));  // 9.5..10.5
  ASSERT_TRUE(logic.ComputeForDisplay());
  const std::vector<std::string> with = names();
  const auto share = std::find(with.begin(), with.end(), "GRR, % от допуска");
  ASSERT_NE(share, with.end());
  // With the diameter's width of 1.0, the share row appears directly before the manual's verdict
  // row.
  EXPECT_EQ(*(share + 1), "Результат (руководство MSA)");

  EXPECT_FALSE(logic.ShowsAnova());
  // Report settings for kind 1 are stored in the dataset. The editor reads them on each call, so
  // ShowsAnova changes without reopening.
  msa::MsaReportSettings settings(f.ds, 1);
  settings.SetAnova(true);
  ASSERT_TRUE(settings.Store(f.ds));
  EXPECT_TRUE(logic.ShowsAnova());
  const msa::GrrAnovaText anova = logic.AnovaText();
  ASSERT_GE(anova.tables.size(), 2u) << anova.message;
  EXPECT_EQ(anova.tables.front().rows.size(), 5u);
  // The repeatability degrees of freedom are 2 operators x 3 parts x (2 - 1) trials = 6.
  EXPECT_EQ(anova.tables.front().rows[3][1], "6");  // repeatability: 2 x 3 x (2 - 1)
  // Another kind has none.
  MsaEditorLogic bias(f.ds, "Цех 3");
  ASSERT_TRUE(bias.Open(2, 0));
  EXPECT_FALSE(bias.ShowsAnova());
}

TEST(MsaEditorLogic, TheThousandthStudyIsTheLast) {
  Fixture f;
  while (f.ds.StudyCount() < TDatasetMSA::kMaxStudies - 1) ASSERT_TRUE(f.ds.CreateStudy(4));
  MsaDatasetWindowLogic list(f.ds);
  EXPECT_EQ(list.CreateRefusal(), "");

  // The window opened on study 1000; the dataset fills up meanwhile: OK keeps the window open.
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 5));
  logic.SetName("Линейность");
  // Another study fills the last place while the editor is open. Confirm then refuses with the
  // limit message, logs nothing and keeps the typed name.
  ASSERT_TRUE(f.ds.CreateStudy(4));
  f.fake.log.lines.clear();
  EXPECT_EQ(logic.Confirm(), MsaEditorLogic::Outcome::StayOpen);
  EXPECT_EQ(f.fake.messages.Texts().back(), "Количество обследований достигло предела (1000)");
  EXPECT_TRUE(f.fake.log.lines.empty());
  EXPECT_EQ(f.ds.StudyCount(), 1000);
  EXPECT_EQ(logic.Study().name, "Линейность");  // the entered data stay

  // The 1001st cannot even be opened, and nothing is logged.
  EXPECT_EQ(list.CreateRefusal(), "Количество обследований достигло предела (1000)");
  MsaEditorLogic refused(f.ds, "Цех 3");
  // With the dataset full, opening a new study fails and logs nothing.
  EXPECT_FALSE(refused.Open(0, 1));
  EXPECT_TRUE(f.fake.log.lines.empty());
}

TEST(MsaEditorLogic, TvApproachDialog) {
  Fixture f;
  MsaEditorLogic logic(f.ds, "Цех 3");
  ASSERT_TRUE(logic.Open(1, 0));
  logic.SetDetail(f.detail);
  logic.ChooseParameter(Fixture::ItemOf(logic, f.diameter));
  const TvApproachDialogState s = logic.TvDialog();
  EXPECT_TRUE(s.processEnabled);  // GRR measures a process
  // Zero is refused as the replacing process variability, and the mode stays 0.
  EXPECT_EQ(logic.ConfirmTvDialog(1, "0", ""), "Неверно указано значение изменчивости заменяющего процесса");
  EXPECT_EQ(logic.Study().tvApproach.mode, 0);
  // A comma decimal is accepted: "0,25" sets mode 1 with a sigma of 0.25.
  EXPECT_EQ(logic.ConfirmTvDialog(1, "0,25", ""), "");
  EXPECT_EQ(logic.Study().tvApproach.mode, 1);
  EXPECT_DOUBLE_EQ(logic.Study().tvApproach.surrogateSigma, 0.25);

  // A bias study measures no process; without a parameter the dialog has nothing to offer.
  MsaEditorLogic bias(f.ds, "Цех 3");
  ASSERT_TRUE(bias.Open(2, 0));
  // Without a parameter the bias dialog reports an error. With one, process variability is
  // disabled and mode 1 is offered.
  EXPECT_EQ(bias.TvDialog().error, "Не выбран параметр изделия");
  bias.SetDetail(f.detail);
  bias.ChooseParameter(Fixture::ItemOf(bias, f.diameter));
  EXPECT_FALSE(bias.TvDialog().processEnabled);
  EXPECT_EQ(bias.TvDialog().mode, 1);
}

TEST(MsaEditorLogic, PartDialog) {
  test::FakePlatform fake;
  TOperators d;
  d.parts = 5;
  std::vector<std::string> notes;
  const struct {
    const char* reference;
    MsaPartOutcome outcome;
    bool hasReference;
    double value;
  } kReferences[] = {
      {"12,5", MsaPartOutcome::Stored, true, 12.5},
      {" 7 ", MsaPartOutcome::Stored, true, 7.0},
      {"", MsaPartOutcome::Stored, false, 0.0},
      {"1e", MsaPartOutcome::StayOnReference, false, 0.0},
  };
  for (const auto& c : kReferences) {
    // Each case resets part 0 first, so no value carries over to the next case.
    d.partList[0] = GrrPart{};
    // "12,5" reads with a comma and " 7 " reads after trimming; an empty text stores no reference.
    // "1e" keeps the dialog on the reference and shows the single message checked below.
    EXPECT_EQ(ConfirmGrrPart(d, 0, {true, c.reference, ""}, &notes), c.outcome) << c.reference;
    EXPECT_EQ(d.partList[0].hasReference, c.hasReference) << c.reference;
    EXPECT_DOUBLE_EQ(d.partList[0].reference, c.value) << c.reference;
  }
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{"Неверно указано опорное значение"});

  // Made inactive without a note: the question; Yes keeps the dialog on the note.
  fake.messages.answers = {true};
  // Making a part inactive with a blank note asks a question. Yes keeps the dialog on the note and
  // leaves the part active.
  EXPECT_EQ(ConfirmGrrPart(d, 1, {false, "", "  "}, &notes), MsaPartOutcome::StayOnNote);
  EXPECT_EQ(fake.messages.shown.back().text, MsaEditorLogic::kPartNoteQuestion);
  EXPECT_TRUE(d.partList[1].active);
  // No stores it as it is.
  EXPECT_EQ(ConfirmGrrPart(d, 1, {false, "", ""}, &notes), MsaPartOutcome::Stored);
  EXPECT_FALSE(d.partList[1].active);
  EXPECT_EQ(d.ActiveParts(), 4);
  // With a note: no question.
  const std::size_t asked = fake.messages.shown.size();
  // With a note there is no question. The note is trimmed, stored as the part's name and added to
  // the notes history.
  EXPECT_EQ(ConfirmGrrPart(d, 2, {false, "", " трещина "}, &notes), MsaPartOutcome::Stored);
  EXPECT_EQ(fake.messages.shown.size(), asked);
  EXPECT_EQ(d.partList[2].name, "трещина");
  EXPECT_EQ(notes, std::vector<std::string>{"трещина"});
  EXPECT_EQ(GrrPartEntry(d, 2).note, "трещина");
  EXPECT_FALSE(GrrPartEntry(d, 2).active);
}

TEST(MsaDatasetWindowLogic, CreateAndEditCommands) {
  Fixture f;
  MsaDatasetWindowLogic list(f.ds);
  // Kinds are offered in this order, not in numeric order.
  EXPECT_EQ(MsaDatasetWindowLogic::kCreatableKinds, (std::array<int, 5>{1, 4, 5, 2, 6}));
  EXPECT_EQ(list.EditRefusal(0), "");
  // A kind the editor does not know (read from a file of another build).
  f.ds.Study(2).kind = MsaKind::Stability;
  EXPECT_EQ(list.EditRefusal(list.RowOfPosition(2)), "Данный тип обследования не поддерживается текущей версией приложения");
  f.ds.Study(2).kind = MsaKind::Bias;

  // An edit is logged with the change time; the row comes back selected.
  f.fake.log.lines.clear();
  // StudySaved returns the study's row, here 1, with no hidden message, and logs "Change" with
  // Describe(true).
  auto saved = list.StudySaved(2, true);
  EXPECT_EQ(saved.row, 1);
  EXPECT_EQ(saved.hiddenMessage, "");
  EXPECT_EQ(f.fake.log.lines.back(), "Change MSA insp.#2 [" + f.ds.Study(2).Describe(true) + "]");

  // A filter that hides the study.
  StudyFilter& filter = f.ds.filterSettings;
  // One active text condition on field 5 with the value of study 1's name. RecountActive applies
  // it, after which the saved study 2 is filtered out.
  filter.active = 1;
  filter.conditionCount = 1;
  filter.conditions[0] = FilterCondition{};
  filter.conditions[0].active = 1;
  filter.conditions[0].field = 5;
  filter.conditions[0].condition = 1;
  filter.conditions[0].isText = 1;
  filter.conditions[0].value = "Первое";
  filter.RecountActive();
  saved = list.StudySaved(2, true);
  // A hidden study gives row -1 and a message naming the study.
  EXPECT_EQ(saved.row, -1);
  EXPECT_EQ(saved.hiddenMessage,
            "Измененное обследование \"Второе\" отфильтровано и не будет показано в списке.\r\n\r\n"
            "Чтобы увидеть это обследование, отключите или измените фильтр");
}

}  // namespace
}  // namespace mv
