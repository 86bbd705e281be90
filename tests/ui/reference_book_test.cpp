/*
 * Tests the reference book dialog TfrmUniListView and the element editors. The fixture builds a
 * small list of people: a root holding group ОТК (Иванов and subgroup Лаборатория with Петров)
 * plus Сидоров. The fixture's context sends log lines into log and the change time into raised, so
 * tests can check what the dialog reports on closing. Messages go to FakePlatform, which records
 * their texts and answers questions from a queued list. Editors are driven by WhenModal callbacks
 * registered before the click that opens them.
 */
#include "ui/reference_book.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/config_file.h"
#include "app/history_lists.h"
#include "spc/input_profiles.h"
#include "core/event_sounds.h"
#include "support/fake_platform.h"
#include "mnemonics.h"
#include "ui_test_app.h"

namespace mv {
namespace {

using msa::TUniList;

// Reports a missing child by name and still returns nullptr, so callers that use the result must
// assert first.
template <class W>
W* Child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Lists items in the tree iterator's order, each indented two spaces per ancestor. Петров, three
// levels below the root, gets six spaces.
QStringList TreeTexts(QTreeWidget* tree) {
  QStringList texts;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    texts << QString(depth * 2, QLatin1Char(' ')) + (*it)->text(0);
  }
  return texts;
}

// Сотрудники / ОТК {Иванов, Лаборатория {Петров}}, Сидоров
class ReferenceBook : public ::testing::Test {
 protected:
  // Builds the list in one session and remembers the positions the later tests address. log and
  // raised are cleared after Close, so whatever the session reported does not count.
  void SetUp() override {
    test::UiApp();
    list = msa::NewBook(msa::PersonClass());
    msa::UniListSession s(Context());
    const int root = list.FindRoot();
    qc = s.AddGroup(root, "ОТК");
    auto ivanov = std::make_unique<msa::TULE_MvlPerson>();
    ivanov->name = "Иванов";
    ivanov->fullName = "Иванов Иван Иванович";
    ivanov->position = "Инженер";
    ivanov->department = "ОТК";
    ivanov->number = "17";
    ivanov->note = "ведущий";
    ivanovPos = s.AddElement(qc, std::move(ivanov));
    lab = s.AddGroup(qc, "Лаборатория");
    petrovPos = s.AddElement(lab, msa::PersonClass().CreateElement(0, "Петров", 0));
    s.AddElement(root, msa::PersonClass().CreateElement(0, "Сидоров", 0));
    s.Close();
    log.clear();
    raised = 0;
  }
  msa::ReferenceBookContext Context() {
    // The first callback collects log lines; the second records the time passed to it. The fourth
    // member is left default.
    return {&list, [this](std::string_view line) { log.emplace_back(line); }, [this](TDateTime t) { raised = t; },
            {}};
  }

  test::FakePlatform fake;
  TUniList list;
  std::vector<std::string> log;
  TDateTime raised = 0;
  int qc = 0, ivanovPos = 0, lab = 0, petrovPos = 0;
};

TEST_F(ReferenceBook, BrowsesAddsAGroupAndAPersonAndLogsOnClosing) {
  // Opened with Иванов's id, so he is the current item. The counts in the Open line, 3/6, are the
  // three people among the six items the tree shows.
  ui::TfrmUniListView dialog(Context(), list.At(ivanovPos)->id, true);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Справочник \"Сотрудники\"");
  auto* tree = Child<QTreeWidget>(&dialog, "treList");
  EXPECT_EQ(TreeTexts(tree), (QStringList{"Сотрудники", "  ОТК", "    Иванов", "    Лаборатория", "      Петров",
                                          "  Сидоров"}));
  EXPECT_EQ(dialog.CurrentPos(), ivanovPos);
  EXPECT_TRUE(tree->hasFocus() || !dialog.isActiveWindow());
  const QString details = Child<QPlainTextEdit>(&dialog, "memDetails")->toPlainText();
  EXPECT_TRUE(details.startsWith(" Имя в списке :  ОТК / Иванов\n Полное имя   :  Иванов Иван Иванович\n")) << details.toStdString();
  EXPECT_TRUE(details.endsWith(" Примечание   :  ведущий"));
  EXPECT_FALSE(Child<QPushButton>(&dialog, "btnSelect")->isVisible());
  test::ExpectOwnMnemonics(&dialog);
  test::ExpectWorkingMnemonics(&dialog);
  test::SaveScreenshot(dialog, "reference_book.png");

  // A group beside Иванов (the selected element's group), then a person in it.
  test::WhenModal([](QWidget* editor) {
    EXPECT_EQ(editor->windowTitle(), "Новая группа");
    EXPECT_EQ(editor->findChild<QLabel*>("lblPath")->text(), "Сотрудники / ОТК");
    test::ExpectOwnMnemonics(editor);
    editor->findChild<QLineEdit*>("edtName")->setText(QStringLiteral("Смена 2"));
    QTest::keyClick(editor->findChild<QLineEdit*>("edtName"), Qt::Key_Return);
  });
  QTest::mouseClick(Child<QPushButton>(&dialog, "btnGroup"), Qt::LeftButton);
  const int shift = dialog.CurrentPos();
  EXPECT_EQ(list.PathOf(shift, false), "ОТК / Смена 2");

  test::WhenModal([](QWidget* editor) {
    EXPECT_EQ(editor->windowTitle(), "Новый сотрудник");
    test::ExpectOwnMnemonics(editor);
    // The name is typed with surrounding blanks and must be stored as Кузнецов; the number lands
    // in field 7.
    editor->findChild<QComboBox*>("cmbName")->setEditText(QStringLiteral("  Кузнецов "));
    editor->findChild<QComboBox*>("cmbNumber")->setEditText(QStringLiteral("42"));
    QTest::keyClick(editor->findChild<QComboBox*>("cmbName"), Qt::Key_Return);
  });
  QTest::mouseClick(Child<QPushButton>(&dialog, "btnAdd"), Qt::LeftButton);
  const int added = dialog.CurrentPos();
  ASSERT_NE(added, 0);
  EXPECT_EQ(list.PathOf(added, false), "ОТК / Смена 2 / Кузнецов");
  EXPECT_EQ(list.At(added)->GetField(7, 0), "42");

  QTest::keyClick(&dialog, Qt::Key_Escape);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "Open unilist \"Сотрудники\", elems=3/6");
  EXPECT_TRUE(log[1].starts_with(".Add group: name=\"Смена 2\""));
  EXPECT_TRUE(log[2].starts_with(".Add elem: name=\"Кузнецов\""));
  // After one group and one person are added, the counts move from 3/6 to 4/8. raised must carry
  // the list's change time.
  EXPECT_EQ(log[3], "Save unilist \"Сотрудники\", elems=4/8");
  EXPECT_EQ(raised, list.changedAt);
}

TEST_F(ReferenceBook, DeletesAfterTwoQuestionsAndPurgesOnClosing) {
  ui::TfrmUniListView dialog(Context(), list.At(lab)->id, true);
  dialog.show();
  // The first question is answered yes and the second no. Both texts are recorded, yet nothing is
  // marked for deletion.
  fake.messages.answers = {true, false};  // the second question says no: nothing happens
  QTest::keyClick(Child<QTreeWidget>(&dialog, "treList"), Qt::Key_Delete);
  ASSERT_EQ(fake.messages.Texts().size(), 2u);
  EXPECT_EQ(fake.messages.Texts()[0], "Вы желаете удалить папку \"ОТК / Лаборатория\" и все находящиеся в ней элементы (1 шт)?");
  EXPECT_EQ(list.CountMarked(msa::kUniDeleted, false), 0);

  fake.messages.answers = {true, true};
  QTest::mouseClick(Child<QPushButton>(&dialog, "btnDelete"), Qt::LeftButton);
  // With two yes answers the group and Петров go. The selection moves to ОТК, which keeps one
  // child, Иванов.
  EXPECT_EQ(dialog.CurrentPos(), qc);  // the parent is selected
  EXPECT_EQ(Child<QTreeWidget>(&dialog, "treList")->topLevelItem(0)->child(0)->childCount(), 1);

  dialog.SelectPos(list.FindRoot());
  QTest::mouseClick(Child<QPushButton>(&dialog, "btnDelete"), Qt::LeftButton);
  EXPECT_EQ(fake.messages.Texts().back(), "Нельзя удалить элемент верхнего уровня");
  dialog.reject();
  // Rejecting purges the marked items: the six items less Лаборатория and Петров leave 4. The
  // purge is the second-to-last log line.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(log[log.size() - 2], "Finally delete 2 elem. from unilist");
}

// Drops go where the logic allows: never into the dragged group's own subtree.
TEST_F(ReferenceBook, MovesItemsButNotIntoTheirOwnSubtree) {
  ui::TfrmUniListView dialog(Context(), 0, true);
  dialog.show();
  auto* tree = dynamic_cast<ui::UniListTree*>(Child<QTreeWidget>(&dialog, "treList"));
  ASSERT_NE(tree, nullptr);
  // Лаборатория lies inside ОТК, so neither a drop nor a move of ОТК into that subtree is allowed.
  // The tree keeps its six lines.
  EXPECT_FALSE(tree->canDrop(qc, lab));
  EXPECT_FALSE(dialog.MoveItem(qc, petrovPos));
  EXPECT_EQ(TreeTexts(tree).size(), 6);
  // Moving Лаборатория to the root carries Петров along and keeps the moved group selected.
  EXPECT_TRUE(dialog.MoveItem(lab, list.FindRoot()));
  EXPECT_EQ(TreeTexts(tree), (QStringList{"Сотрудники", "  ОТК", "    Иванов", "  Лаборатория", "    Петров",
                                          "  Сидоров"}));
  EXPECT_EQ(dialog.CurrentPos(), lab);
}

TEST_F(ReferenceBook, SelectModeChoosesAnElementWithEnter) {
  // The dialog opens on Петров, and the chosen element is written back into ref.
  msa::UniRef ref{list.At(petrovPos)->id, 0};
  test::WhenModal([](QWidget* d) {
    auto* dialog = static_cast<ui::TfrmUniListView*>(d);
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btnSelect")->isVisible());
    const int petrov = dialog->CurrentPos();
    dialog->SelectPos(dialog->Logic().List().ParentOf(petrov));
    QTest::keyClick(dialog, Qt::Key_Return);  // a group: not chosen
    EXPECT_TRUE(dialog->isVisible());
    dialog->SelectPos(dialog->Logic().List().Count());  // Сидоров, the last item
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  EXPECT_TRUE(ui::ShowReferenceBook(Context(), ref, false));
  EXPECT_EQ(list.NameOfRef(ref), "Сидоров");
  // Selecting changes no data, so nothing is logged.
  EXPECT_TRUE(log.empty());  // nothing changed: nothing logged
}

TEST(ReferenceBookEditors, DetailAndParameterEditors) {
  test::UiApp();
  test::FakePlatform fake;
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  ConfigFile config("/nonexistent", sounds, profiles);
  msa::TULE_MvlDetail detail;
  detail.name = "Вал";
  msa::TDetailParameter length;
  length.id = 3;
  length.name = "Длина";
  length.units = "мм";
  length.SetTolerance(1, 99.5, 100.5, std::nullopt);
  detail.params.push_back(length);

  // The {7} list makes new parameter ids start above 7, as the check for id 8 shows. The tolerance
  // 99.5 to 100.5 appears in column 3 of the table.
  ui::TfrmEditULDetail editor(detail, false, {7}, &config);
  editor.show();
  EXPECT_EQ(editor.windowTitle(), "Редактирование изделия");
  test::ExpectOwnMnemonics(&editor);
  auto* table = Child<QTableWidget>(&editor, "tblParameters");
  EXPECT_EQ(Child<QLabel>(&editor, "lblParameters")->text(), "&Параметры изделия (1):");
  EXPECT_EQ(table->item(0, 3)->text(), "от 99.5 до 100.5");
  EXPECT_EQ(table->horizontalHeaderItem(2)->text(), " Ед.изм.");

  test::WhenModal([](QWidget* p) {
    EXPECT_EQ(p->windowTitle(), "Новый параметр изделия");
    test::ExpectOwnMnemonics(p);
    auto* base = p->findChild<QLineEdit*>("edtBase");
    EXPECT_FALSE(base->isEnabled());
    // The name "длина" differs only in case from the existing "Длина". It is refused with a
    // message and the editor stays open.
    p->findChild<QComboBox*>("cmbName")->setEditText(QStringLiteral("длина"));
    // The lower limit typed with a comma is accepted and stored as 9.995.
    p->findChild<QLineEdit*>("edtLsl")->setText(QStringLiteral("9,995"));
    p->findChild<QLineEdit*>("edtUsl")->setText(QStringLiteral("10.005"));
    static_cast<QDialog*>(p)->accept();
    EXPECT_TRUE(p->isVisible());  // the name is taken
    p->findChild<QComboBox*>("cmbName")->setEditText(QStringLiteral("Диаметр"));
    p->findChild<QComboBox*>("cmbUnits")->setEditText(QStringLiteral("мм"));
    // btnMiddle sets the nominal to the midpoint: (9.995 + 10.005) / 2 = 10.000, shown with three
    // decimals.
    QTest::mouseClick(p->findChild<QPushButton*>("btnMiddle"), Qt::LeftButton);
    EXPECT_EQ(p->findChild<QLineEdit*>("edtNominal")->text(), "10.000");
    QTest::keyClick(p->findChild<QLineEdit*>("edtLsl"), Qt::Key_Return);
  });
  QTest::mouseClick(Child<QPushButton>(&editor, "btnAddParameter"), Qt::LeftButton);
  EXPECT_EQ(fake.messages.Texts().front(), "Такое название уже имеет один из параметров текущего изделия");
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(1, 1)->text(), "Диаметр");
  // The new row shows at once, but detail.params changes only when the detail editor itself is
  // accepted.
  EXPECT_TRUE(detail.params.size() == 1);  // stored only with the detail's OK
  test::SaveScreenshot(editor, "reference_book_detail.png");
  editor.accept();
  ASSERT_EQ(detail.params.size(), 2u);
  EXPECT_EQ(detail.params[1].id, 8);  // above the studies' 7
  EXPECT_EQ(detail.params[1].Lsl(), 9.995);
  EXPECT_EQ(History(config, HistoryList::DetailParameterText).front(), "Диаметр");
  EXPECT_EQ(History(config, HistoryList::DetailParameterUnit).front(), "мм");
  EXPECT_EQ(History(config, HistoryList::BookText).front(), "Вал");

  // With kMaxParameters parameters already present, adding is disabled.
  detail.params.resize(msa::kMaxParameters);
  ui::TfrmEditULDetail full(detail, false, {}, nullptr);
  EXPECT_FALSE(Child<QPushButton>(&full, "btnAddParameter")->isEnabled());
}

TEST(ReferenceBookEditors, GaugeEditorRefusesAnEmptyName) {
  test::UiApp();
  test::FakePlatform fake;
  msa::TULE_MvlGage gauge;
  ui::TfrmEditULGage editor(gauge, true, nullptr);
  editor.show();
  EXPECT_EQ(editor.windowTitle(), "Новое средство измерений");
  test::ExpectOwnMnemonics(&editor);
  // An empty name keeps the editor open with one message. Once a name is filled, accept succeeds
  // and the type reaches gauge.
  editor.accept();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{"Не указано название в списке"});
  Child<QComboBox>(&editor, "cmbName")->setEditText(QStringLiteral("Микрометр"));
  Child<QComboBox>(&editor, "cmbType")->setEditText(QStringLiteral("МК-25"));
  editor.accept();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_EQ(gauge.type, "МК-25");
}

}  // namespace
}  // namespace mv
