/*
 * Tests UniListSession, the editing session over a TUniList reference book, together with the
 * person, gauge, detail and parameter form helpers. The session reports through its context's
 * callbacks: one receives log lines, and another receives the change time when a session that made
 * changes closes. Each test gets a book built by a first session, whose log is cleared, and a
 * fresh session, so it sees only its own log lines. The int handles are positions in the list,
 * used by At and PathOf, whereas parId links hold stored ids.
 */
#include "msa/uni_list_editing.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace mv::msa {
namespace {

// A book "Сотрудники" / "Цех 1" {Иванов, "Участок" {Петров}} and a session on it that records
// the log and the change time.
class BookSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // The book's root comes from NewBook; the group name " Цех 1 " is stored trimmed.
    list = NewBook(PersonClass());
    session = std::make_unique<UniListSession>(Context());
    root = list.FindRoot();
    shop = session->AddGroup(root, " Цех 1 ");
    ivanov = session->AddElement(shop, PersonClass().CreateElement(0, "Иванов", 0));
    section = session->AddGroup(shop, "Участок");
    petrov = session->AddElement(section, PersonClass().CreateElement(0, "Петров", 0));
    // Closing the building session and clearing its log leaves the fresh session to write its own
    // "Open" line at its first change.
    session->Close();
    log.clear();
    session = std::make_unique<UniListSession>(Context());
  }
  ReferenceBookContext Context() {
    // The fourth context member stays empty here.
    return {&list, [this](std::string_view line) { log.emplace_back(line); },
            [this](TDateTime when) { raisedTo = when; }, {}};
  }
  test::FakePlatform platform;
  TUniList list;
  std::unique_ptr<UniListSession> session;
  std::vector<std::string> log;
  TDateTime raisedTo = 0;
  int root = 0, shop = 0, ivanov = 0, section = 0, petrov = 0;
};

TEST_F(BookSession, AddingLogsOpenOnceAndGivesFreshIdentifiers) {
  EXPECT_EQ(list.At(shop)->name, "Цех 1");
  EXPECT_EQ(list.At(petrov)->parId, list.At(section)->id);
  // TargetGroup of an element is its parent group, so Сидоров lands in the shop; parId stores the
  // group's id, not its position.
  const int sidorov = session->AddElement(session->TargetGroup(ivanov), PersonClass().CreateElement(0, "Сидоров", 0));
  EXPECT_EQ(list.At(sidorov)->parId, list.At(shop)->id);
  ASSERT_EQ(log.size(), 2u);
  // The log opens once, at the first change; the counts 2/5 agree with two elements among five
  // items.
  EXPECT_EQ(log[0], "Open unilist \"Сотрудники\", elems=2/5");
  EXPECT_EQ(log[1], ".Add elem: " + list.At(sidorov)->Describe());
  EXPECT_EQ(ReferenceBookCaption(list), "Справочник \"Сотрудники\"");
  EXPECT_TRUE(session->DetailsPane(petrov).starts_with(" Имя в списке :  Цех 1 / Участок / Петров\r\n Полное имя"));
  EXPECT_TRUE(session->DetailsPane(petrov).ends_with(" Табельн.номер:  \r\n Примечание   :  "));
}

TEST_F(BookSession, GroupNames) {
  const std::int32_t shopId = list.At(shop)->id;
  EXPECT_EQ(CheckGroupName(list, "  ", shopId, 0), "Не указано название группы");
  // Names are checked within the given parent's id and without regard to case, so "иванов" clashes
  // with "Иванов".
  EXPECT_EQ(CheckGroupName(list, "иванов", shopId, 0), "Элемент с именем \"иванов\" уже существует в текущей группе");
  // Passing the renamed group's own position excludes it from the clash check.
  EXPECT_EQ(CheckGroupName(list, "участок", shopId, section), "");  // the group itself
  session->AddGroup(shop, "ABC");
  EXPECT_NE(CheckGroupName(list, "abc", shopId, 0), "");
  EXPECT_EQ(CheckGroupName(list, "abc", list.At(root)->id, 0), "");
  // "Участок " trims to the current name, so nothing changes and false is returned.
  EXPECT_FALSE(session->RenameGroup(section, "Участок "));  // not changed: no change time, no log
  EXPECT_TRUE(session->RenameGroup(section, "Участок 2"));
  EXPECT_EQ(log.back(), ".Change elem: " + list.At(section)->Describe());
}

TEST_F(BookSession, DeleteTexts) {
  EXPECT_EQ(session->DeleteTexts(root).refusal, "Нельзя удалить элемент верхнего уровня");
  const DeleteQuestions group = session->DeleteTexts(shop);
  // The count 3 covers the whole subtree: Иванов, Участок and Петров.
  EXPECT_EQ(group.first, "Вы желаете удалить папку \"Цех 1\" и все находящиеся в ней элементы (3 шт)?");
  EXPECT_TRUE(group.second.starts_with("После удаления восстановить элементы справочника будет невозможно."));
  EXPECT_TRUE(group.second.ends_with(
      "!\r\n\r\nВы действительно желаете удалить папку \"Цех 1\" и все находящиеся в ней элементы (3 шт)?"));
  const int empty = session->AddGroup(root, "Пустая");
  // An empty folder's question carries no count.
  EXPECT_EQ(session->DeleteTexts(empty).first, "Вы желаете удалить папку \"Пустая\"?");
  EXPECT_EQ(session->DeleteTexts(petrov).first, "Вы желаете удалить сотрудника \"Цех 1 / Участок / Петров\"?");
  // DeleteTexts counts with the kUniCounting mark and must leave no item marked.
  EXPECT_EQ(list.CountMarked(kUniCounting, false), 0);  // the counting mark is cleared again
  session->Delete(petrov);  // an item deleted before is not counted
  // With Петров deleted the section counts as empty, so no count appears.
  EXPECT_EQ(session->DeleteTexts(section).first, "Вы желаете удалить папку \"Цех 1 / Участок\"?");
}

// Deleted items are purged on closing; a new element never takes a purged one's identifier,
// so a study still holding it resolves to nothing rather than to the newcomer.
TEST_F(BookSession, DeleteCloseAndTheIdentifierIsNotReused) {
  const UniRef study = list.RefOfPos(petrov);
  // Delete returns the position of the deleted item's parent group and writes two log lines, a
  // technical one and one with the path and id.
  EXPECT_EQ(session->Delete(petrov), section);
  EXPECT_EQ(log[1], ".Del elem: " + list.At(petrov)->Describe());
  EXPECT_EQ(log[2], ".Удалить Цех 1 / Участок / Петров (ID=" + std::to_string(study.id) + ")");
  session->Close();
  // Closing purges the deleted item and saves, and the change callback receives list.changedAt;
  // four items remain.
  EXPECT_EQ(log[3], "Finally delete 1 elem. from unilist");
  EXPECT_EQ(log[4], "Save unilist \"Сотрудники\", elems=1/4");
  EXPECT_EQ(raisedTo, list.changedAt);
  EXPECT_EQ(list.Count(), 4);

  // A later run loads the saved book: the counter starts from nothing and the recount raises it
  // only to the largest surviving identifier, below the purged one; the loader raises it over
  // the studies' references too.
  TUniList reloaded = list;
  // Zeroing the class counter imitates a new run; Recount lifts it only to the largest surviving
  // id, and RaiseLastId then lifts it past the purged one.
  PersonClass().lastId = 0;
  reloaded.Recount();
  EXPECT_LT(PersonClass().lastId, study.id);
  PersonClass().RaiseLastId(study.id);
  // A context without callbacks; the session still edits.
  UniListSession again({&reloaded, {}, {}, {}});
  const int added = again.AddElement(reloaded.FindRoot(), PersonClass().CreateElement(0, "Новый", 0));
  EXPECT_NE(reloaded.At(added)->id, study.id);
  // The purged reference resolves to an empty name.
  EXPECT_EQ(reloaded.NameOfRef(study), "");
}

TEST_F(BookSession, ClosingWithoutChangesLogsNothing) {
  // The -1 sentinel shows that the change callback was never called.
  raisedTo = -1;
  session->Close();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(raisedTo, -1);
}

TEST_F(BookSession, DropsAndTheOwnSubtree) {
  const int other = session->AddGroup(root, "Склад");
  struct Case {
    int drag, target;
    bool ok;
  };
  const Case cases[] = {
      {root, shop, false},      // the top-level group
      {ivanov, shop, false},    // onto its own parent
      {ivanov, section, true},  // into another group
      {shop, section, false},   // into its own subtree
      {shop, petrov, false},    // onto an element inside its own subtree
      {shop, shop, false},
      {section, other, true},
      {petrov, ivanov, true},   // an element of another group: to that group
  };
  for (const Case& c : cases) EXPECT_EQ(session->CanDrop(c.drag, c.target), c.ok) << c.drag << "->" << c.target;
  // A drop into the dragged group's own subtree returns 0 and leaves the tree intact, BuildTree
  // still reaching every item.
  EXPECT_EQ(session->Drop(shop, section), 0);
  EXPECT_EQ(BuildTree(list).size(), static_cast<std::size_t>(list.Count()));
  // A valid drop returns the target group's position.
  EXPECT_EQ(session->Drop(section, other), other);
  EXPECT_EQ(list.At(section)->parId, list.At(other)->id);
  EXPECT_EQ(list.PathOf(petrov, false), "Склад / Участок / Петров");
  // Groups cannot be selected; elements can.
  EXPECT_FALSE(session->CanSelect(section));
  EXPECT_TRUE(session->CanSelect(petrov));
}

TEST_F(BookSession, ReplacingAnElementKeepsItsIdentity) {
  // The clone is edited so the stored element stays unchanged until ReplaceElement.
  auto copy = list.At(ivanov)->Clone();
  auto* person = dynamic_cast<TULE_MvlPerson*>(copy.get());
  ASSERT_NE(person, nullptr);
  // A name that is blank after trimming is refused.
  EXPECT_EQ(ApplyPersonForm(*person, {" ", "", "", "", "", ""}), "Не указано имя в списке");
  // The name is trimmed, and the 25-character number is cut to 20.
  EXPECT_EQ(ApplyPersonForm(*person, {" Иванов И. ", "Иванов Иван", "Инженер", "ОТК", std::string(25, '7'), "x"}), "");
  const std::int32_t id = list.At(ivanov)->id;
  // The zeroed id in the copy does not matter: the replacement keeps the original id.
  copy->id = 0;
  session->ReplaceElement(ivanov, std::move(copy));
  const auto* stored = dynamic_cast<const TULE_MvlPerson*>(list.At(ivanov));
  EXPECT_EQ(stored->id, id);
  EXPECT_EQ(stored->name, "Иванов И.");
  EXPECT_EQ(stored->number, std::string(20, '7'));
  EXPECT_EQ(log.back(), ".Change elem: " + stored->Describe());

  TULE_MvlGage gauge;
  EXPECT_EQ(ApplyGageForm(gauge, {""}), "Не указано название в списке");
  // The gauge number is cut to 30 characters and the type to 60.
  EXPECT_EQ(ApplyGageForm(gauge, {"МК", "", "", std::string(40, '1'), std::string(70, 't'), "", ""}), "");
  EXPECT_EQ(gauge.number.size(), 30u);
  EXPECT_EQ(gauge.type.size(), 60u);
  TULE_MvlDetail detail;
  EXPECT_EQ(ApplyDetailForm(detail, {"  "}), "Не указано название в списке");
}

TEST(DetailEditor, ParameterTable) {
  TDetailParameter p;
  p.name = "Диаметр";
  p.units = "мм";
  p.SetTolerance(1, 9.5, 10.5, std::nullopt);
  EXPECT_EQ(ParameterRow(0, p), (std::vector<std::string>{"1", "Диаметр", "мм", "от 9.5 до 10.5", ""}));
  EXPECT_EQ(ParameterTableCaption(2), "Параметры изделия (2):");
  EXPECT_TRUE(CanAddParameter(49));
  // 50 parameters is the ceiling: with 49 another may be added.
  EXPECT_FALSE(CanAddParameter(50));
  EXPECT_EQ(DeleteParameterQuestion(p),
            "Вы действительно желаете удалить параметр \"Диаметр\"?\r\nВозможно, некоторые обследования его используют");
  std::vector<TDetailParameter> params(3);
  params[0].id = 1;
  params[1].id = 2;
  params[2].id = 3;
  // MoveParameter returns the new index: the first one cannot move up, moving down swaps it to 1,
  // and the last stays at 2.
  EXPECT_EQ(MoveParameter(params, 0, -1), 0u);
  EXPECT_EQ(MoveParameter(params, 0, +1), 1u);
  EXPECT_EQ(params[1].id, 1);
  EXPECT_EQ(MoveParameter(params, 2, +1), 2u);
}

ParameterForm Form() {
  // A form that passes every check, so each case below fails only at the check its own change
  // breaks.
  ParameterForm f;
  f.name = "Диаметр";
  f.decimals = 2;
  f.lsl = "9.5";
  f.usl = "10.5";
  return f;
}

TEST(ParameterEditor, ChecksInOrder) {
  struct Case {
    void (*change)(ParameterForm&);
    const char* error;
  };
  const Case cases[] = {
      {[](ParameterForm& f) { f.name = " "; }, "Не указано название параметра"},
      {[](ParameterForm& f) { f.name = "ДЛИНА"; }, "Такое название уже имеет один из параметров текущего изделия"},
      {[](ParameterForm& f) { f.lsl = "x"; }, "Нижняя граница допуска указана неверно - x"},
      {[](ParameterForm& f) { f.usl = "1..2"; }, "Верхняя граница допуска указана неверно - 1..2"},
      {[](ParameterForm& f) { f.usl = "9.5"; }, "Верхняя граница допуска должна быть больше нижней"},
      {[](ParameterForm& f) { f.nominal = "n"; }, "Номинал указан неверно - n"},
      {[](ParameterForm& f) { f.maxPossible = "m"; }, "Максимально возможное значение указано неверно - m"},
      {[](ParameterForm& f) { f.minPossible = "m"; }, "Минимально возможное значение указано неверно - m"},
      {[](ParameterForm& f) {
         f.minPossible = "5";
         f.maxPossible = "5";
       },
       "Максимально возможное значение должно быть больше минимально возможного"},
      {[](ParameterForm& f) { f.initial = "i"; }, "Начальное значение ввода указано неверно - i"},
      {[](ParameterForm& f) { f.base = "b"; }, "Базовое значение указано неверно - b"},
      {[](ParameterForm& f) {
         f.relative = true;
         f.multiplier = 3;
       },
       "При выбранном количестве десятичных знаков (2) нельзя выбирать множитель менее 0.001"},
      {[](ParameterForm& f) { f.multiplier = 3; }, ""},  // without relative entry the multiplier is not checked
  };
  std::vector<TDetailParameter> others(1);
  others[0].id = 4;
  others[0].name = "Длина";
  for (const Case& c : cases) {
    ParameterForm f = Form();
    c.change(f);
    TDetailParameter p;
    // No study ids and a new parameter; the error text of the first failing check is compared.
    EXPECT_EQ(ApplyParameterForm(f, others, {}, true, p).error, c.error);
  }
}

TEST(ParameterEditor, StoresTheFormAndNumbersANewParameterAboveTheStudies) {
  ParameterForm f = Form();
  // A comma decimal is accepted and stored as 9.995.
  f.lsl = "9,995";
  f.nominal = "";
  f.relative = true;
  f.base = "10";
  f.multiplier = 2;
  f.changeSign = true;
  f.minPossible = "9.96";
  std::vector<TDetailParameter> others(1);
  others[0].id = 2;
  TDetailParameter p;
  // The new id is one above the largest of the other parameters' ids (2) and the study ids (7): 8.
  ASSERT_EQ(ApplyParameterForm(f, others, {7}, true, p).error, "");
  EXPECT_EQ(p.id, 8);
  // The empty nominal and initial value set no flag; relative entry with a base and a minimum set
  // theirs.
  EXPECT_EQ(p.flags, kParLower | kParUpper | kParBase | kParMinPossible | kParRelative | kParChangeSign);
  EXPECT_EQ(p.Lsl(), 9.995);
  // Two decimals give a resolution of 0.01.
  EXPECT_DOUBLE_EQ(p.resolution, 0.01);
  EXPECT_EQ(FormOfParameter(p).lsl, "9.995");
  EXPECT_EQ(FormOfParameter(p).initial, "");
  // Editing keeps the identifier and accepts the parameter's own name.
  others[0].name = "Другой";
  // Editing (new = false) keeps id 8 and does not count the parameter's own name as a clash.
  EXPECT_EQ(ApplyParameterForm(FormOfParameter(p), {p}, {}, false, p).error, "");
  EXPECT_EQ(p.id, 8);

  std::string nominal;
  EXPECT_EQ(MiddleNominal(Form(), nominal).error, "");
  // The midpoint of 9.5 and 10.5 is written as "10.000".
  EXPECT_EQ(nominal, "10.000");
  ParameterForm one = Form();
  one.usl.clear();
  EXPECT_EQ(MiddleNominal(one, nominal).error, "Для расчета номинала должен быть указан двусторонний допуск");
  one.usl = "9";
  // The midpoint needs a two-sided tolerance whose upper limit exceeds the lower.
  EXPECT_EQ(MiddleNominal(one, nominal).error, "Верхняя граница допуска должна быть больше нижней");
}

}  // namespace
}  // namespace mv::msa
