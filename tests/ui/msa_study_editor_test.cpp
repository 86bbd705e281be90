/*
 * Tests the MSA study editor window `TfrmMSAInspection` together with `MsaEditorLogic`. The logic
 * opens a study by number and kind: `Open(0, kind)` starts a new study of that kind, and `Open(n,
 * 0)` edits study n. The window and its dialogs work on the logic's copy of the study. Accepting
 * writes the copy back to the dataset and logs it, while rejecting asks before dropping changes
 * and otherwise leaves the dataset as it was. Further tests cover the per-kind page factories, the
 * part, operator and approach dialogs, the dataset's study list, the remembered names, the report
 * and the ANOVA on the results page. The fixture seeds book 3 with a shaft and its parameter, and
 * book 1 with three persons.
 */
#include "ui/msa_study_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

#include "app/config_file.h"
#include "msa/msa_report_settings.h"
#include "reports/report_folders.h"
#include "reports/report_task.h"
#include "support/fake_platform.h"
#include "ui/analysis_settings.h"
#include "ui/dataset_msa_window.h"
#include "ui/mnemonics.h"
#include "ui/msa_bias_pages.h"
#include "ui/msa_calibre_pages.h"
#include "ui/msa_entry_widgets.h"
#include "ui/msa_linearity_pages.h"
#include "ui/msa_range_pages.h"
#include "ui/reference_book.h"
#include "ui/ui_test_app.h"

namespace mv {
namespace {

class MsaStudyEditorTest : public ::testing::Test {
 protected:
  // The parameter has 3 decimals and limits of 19.987 .. 20.0, so the tolerance read later is
  // 0.013. The dataset is marked saved and the log cleared, so each test sees only its own changes
  // and log lines.
  void SetUp() override {
    test::UiApp();
    detail = ds.FindOrAddElement(3, "Вал 20h6");
    ds.FindOrAddParameter(detail, "Диаметр", "мм", 3, 19.987, 20.0, std::nullopt);
    for (const char* name : {"Иванов И.И.", "Петров П.П.", "Сидоров С.С."}) persons.push_back(ds.FindOrAddElement(1, name));
    ds.MarkSaved();
    fake.log.lines.clear();
  }

  // The editor's own window, for the study opened by `logic`.
  static ui::TfrmMSAInspection* OpenWindow(MsaEditorLogic& logic) {
    // Created on the heap with `WA_DeleteOnClose`, so closing deletes it. A test that touches it
    // after closing holds it in a `QPointer`.
    auto* window = new ui::TfrmMSAInspection(logic);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
  }

  // Adds an operator through its dialog: the person of the book (item in the list) and the values.
  static void AddOperatorThroughDialog(ui::TfrmMSAInspection& window, int personItem,
                                       const std::vector<std::vector<const char*>>& values) {
    // The handler fills cell (t, p) with `values[t][p]`, one row per trial and one column per
    // part, then accepts. `personItem` is an index into the person combo; callers pass 1 to 3.
    test::WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<ui::MsaOperatorDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->Person()->setCurrentIndex(personItem);
      for (std::size_t t = 0; t < values.size(); ++t) {
        for (std::size_t p = 0; p < values[t].size(); ++p) {
          dialog->Cells()->item(static_cast<int>(t), static_cast<int>(p))->setText(QString::fromUtf8(values[t][p]));
        }
      }
      dialog->accept();
    });
    window.AddOperator();
  }

  test::FakePlatform fake;
  TDatasetMSA ds;
  UniRef detail;
  std::vector<UniRef> persons;
};

// Three operators, two trials, five parts of a 20h6 shaft, in millimetres.
const std::vector<std::vector<std::vector<const char*>>> kValues = {
    {{"19.991", "19.996", "19.989", "19.994", "19.998"}, {"19.992", "19.995", "19.990", "19.993", "19.998"}},
    {{"19.992", "19.997", "19.990", "19.995", "19.999"}, {"19.991", "19.996", "19.990", "19.995", "19.998"}},
    {{"19.990", "19.995", "19.988", "19.993", "19.997"}, {"19.991", "19.996", "19.989", "19.994", "19.997"}},
};

// The kinds with entry pages of their own come through one factory each, which makes the
// pages the editor lists for the kind; GRR pages are the editor's own.
TEST_F(MsaStudyEditorTest, KindPagesComeFromTheirFactory) {
  using P = MsaEditorPage;
  // The expected pages per kind. Kind 1 (GRR) has no factory and so no pages from this path; the
  // range kind 6 gets three pages.
  const struct {
    int kind;
    std::vector<P> pages;
  } kCases[] = {
      {1, {}}, {2, {P::Data}}, {4, {P::Data}}, {5, {P::Data}}, {6, {P::InitialSettings, P::Data, P::Operators}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    const std::unique_ptr<TMSAInspection> study = NewStudy(c.kind);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(ui::MsaKindPageFactoryOf(study->kind) != nullptr, !c.pages.empty());
    QWidget parent;
    ui::MsaEntryContext ctx;
    ctx.dataset = &ds;
    int edits = 0;
    // The callback counts edits, and each page's widget must be parented to `parent`. Calling
    // `reload()` once checks that it runs on a fresh study.
    const std::vector<ui::MsaKindDataPage> pages =
        ui::CreateKindDataPages(*study, ctx, [&edits] { ++edits; }, &parent);
    std::vector<P> made;
    for (const ui::MsaKindDataPage& p : pages) {
      made.push_back(p.page);
      EXPECT_EQ(p.widget->parent(), &parent);
      p.reload();
    }
    EXPECT_EQ(made, c.pages);
    // Every page the factory makes is one the editor lists for the kind.
    MsaEditorLogic logic(ds, "Цех 3");
    ASSERT_TRUE(logic.Open(0, c.kind));
    const std::vector<P> listed = logic.PageList();
    for (const P page : made) EXPECT_NE(std::find(listed.begin(), listed.end(), page), listed.end());
  }
  std::size_t supported = 0;
  // Counts, over every kind, the factories that support it. Four supported kinds yield exactly 4
  // only if no factory claims a kind another already does.
  for (const ui::MsaKindPageFactory& f : ui::MsaKindPageFactories()) {
    for (int kind = 1; kind <= kMsaKindCount; ++kind) supported += f.supports(static_cast<MsaKind>(kind)) ? 1 : 0;
  }
  EXPECT_EQ(supported, 4u);  // one factory per kind, none twice
}

TEST_F(MsaStudyEditorTest, NewGrrStudyFromCreationToResultsAndCharts) {
  MsaEditorLogic logic(ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  auto* window = OpenWindow(logic);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Новое обследование MSA - сходимость и воспроизводимость (Цех 3)"));
  // The creation page comes first; the data pages wait for it.
  EXPECT_EQ(window->Tabs()->currentWidget(), window->Page(MsaEditorPage::InitialSettings));
  EXPECT_EQ(window->Tabs()->tabText(0), QStringLiteral(" Начальные установки "));
  EXPECT_FALSE(window->Tabs()->isTabEnabled(window->Tabs()->indexOf(window->Page(MsaEditorPage::Data))));
  // The creation defaults are 3 trials and 10 parts; the test lowers them to 2 and 5 to match
  // `kValues`.
  EXPECT_EQ(window->TrialsField()->text(), QStringLiteral("3"));
  EXPECT_EQ(window->PartsField()->text(), QStringLiteral("10"));
  for (MsaEditorPage page : {MsaEditorPage::Identification, MsaEditorPage::InitialSettings, MsaEditorPage::Calculation,
                             MsaEditorPage::Data, MsaEditorPage::Parts, MsaEditorPage::Conditions}) {
    test::ExpectOwnMnemonics(window->Page(page));
  }
  test::ExpectWorkingMnemonics(window);

  window->TrialsField()->setText(QStringLiteral("2"));
  window->PartsField()->setText(QStringLiteral("5"));
  window->CreateButton()->click();
  EXPECT_EQ(window->Tabs()->currentWidget(), window->Page(MsaEditorPage::Data));
  EXPECT_FALSE(window->CreateButton()->isEnabled());

  window->ShowPage(MsaEditorPage::Identification);
  // Typing updates the study copy's name at once, before any OK.
  QTest::keyClicks(window->NameField(), QStringLiteral("20h6 / MK-25"));
  EXPECT_EQ(logic.Study().name, "20h6 / MK-25");

  // The detail from its book in select mode (F4 in the field), then its parameter.
  EXPECT_FALSE(window->ParameterBox()->isEnabled());
  const int detailPos = ds.List(3).IndexOfId(detail.id);
  // F4 in the detail field opens book 3 in select mode. The handler selects the seeded detail's
  // position and presses Select.
  test::WhenModal([detailPos](QWidget* d) {
    auto* book = qobject_cast<ui::TfrmUniListView*>(d);
    ASSERT_NE(book, nullptr);
    book->SelectPos(detailPos);
    book->findChild<QPushButton*>("btnSelect")->click();
  });
  QTest::keyClick(window->BookField(3), Qt::Key_F4);
  EXPECT_EQ(window->BookField(3)->text(), QStringLiteral("Вал 20h6"));
  // Item 0 is the "<не выбран>" entry, so the shaft's single parameter is item 1.
  ASSERT_EQ(window->ParameterBox()->count(), 2);
  EXPECT_EQ(window->ParameterBox()->itemText(0), QStringLiteral("<не выбран>"));
  window->ParameterBox()->setCurrentIndex(1);
  EXPECT_TRUE(window->ToleranceLabel()->text().startsWith(QStringLiteral("Допуск: ")));
  // 20.0 − 19.987 = 0.013, and the decimals come from the parameter (3).
  EXPECT_NEAR(logic.Grr()->data.tolerance, 0.013, 1e-12);
  EXPECT_EQ(logic.Grr()->data.decimals, 3);

  for (int o = 0; o < 3; ++o) AddOperatorThroughDialog(*window, o + 1, kValues[static_cast<std::size_t>(o)]);
  ASSERT_EQ(logic.Grr()->data.operators.size(), 3u);
  const QAbstractItemModel* operators = window->Operators()->model();
  // One row per operator and trial: 3 × 2 = 6. Row 2 is the second operator's first trial, so it
  // shows `GrrOperatorRows()[1]`.
  EXPECT_EQ(operators->rowCount(), 6);  // a row per operator and trial
  EXPECT_EQ(operators->index(2, 0).data().toString().toStdString(), logic.GrrOperatorRows()[1]);
  // Row 3 is the second operator's second trial, and column 6 holds its fifth part:
  // `kValues[1][1][4]`, "19.998".
  EXPECT_EQ(operators->index(3, 6).data().toString(), QStringLiteral("19.998"));
  // Delete on the list asks before the operator of the current row goes; No keeps it.
  window->ShowPage(MsaEditorPage::Data);
  window->Operators()->SelectRow(2);
  // "Нет" is queued, so Delete asks about the current row's operator and keeps all three.
  fake.messages.answers = {false};
  QTest::keyClick(window->Operators(), Qt::Key_Delete);
  EXPECT_EQ(fake.messages.Texts().back(),
            "Удалить контролера \"" + logic.GrrOperatorRows()[1] + "\" вместе с его результатами?");
  EXPECT_EQ(logic.Grr()->data.operators.size(), 3u);

  // Ctrl+Tab goes on to the parts, the results compute when shown.
  window->ShowPage(MsaEditorPage::Data);
  // The window must be active for Ctrl+Tab to reach it.
  test::MakeActive(window);
  QTest::keyClick(window->Operators(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window->Tabs()->currentWidget(), window->Page(MsaEditorPage::Parts));
  EXPECT_EQ(window->Parts()->model()->rowCount(), 5);
  // The results compute when the page is shown; a table with more than 3 rows and a non-empty
  // verdict text show that they did.
  window->ShowPage(MsaEditorPage::Results);
  EXPECT_GT(window->ResultsTable()->rowCount(), 3);
  EXPECT_FALSE(window->ResultText()->text().isEmpty());

  window->ShowPage(MsaEditorPage::Charts);
  ASSERT_NE(window->Charts(), nullptr);
  ASSERT_EQ(window->Charts()->ChartButtons().size(), 3u);
  EXPECT_EQ(window->Charts()->ChartButtons()[1]->text(), QStringLiteral("Контрольная карта размахов"));
  window->Charts()->ChartButtons()[2]->click();
  EXPECT_EQ(window->Charts()->View()->Chart(), MsaChartKind::Histogram);
  const QImage chart = window->Charts()->View()->Picture(QSize(300, 200));
  // The point (150, 5) lies in the picture's top margin, which is painted white.
  EXPECT_EQ(chart.pixelColor(150, 5), QColor(Qt::white));
  // The chart in a window of its own, which closes with the editor.
  QPointer<QDialog> separate = window->Charts()->OpenWindow();
  ASSERT_FALSE(separate.isNull());
  EXPECT_TRUE(separate->isVisible());
  EXPECT_TRUE(separate->windowTitle().startsWith(QStringLiteral("Гистограмма")));
  EXPECT_FALSE(separate->grab().isNull());
  // A printed page carries the header of the print settings above the chart; a metasymbol that
  // fails stops the print with its message.
  {
    // `MsaChartSettings()` returns shared options, so a copy is kept and restored at the end of
    // the block to spare later tests.
    msa::MsaChartOptions& options = ui::MsaChartSettings();
    const msa::MsaChartOptions kept = options;
    // Prints onto a white 600 × 400 page and looks for any non-white pixel on row 8, where a
    // header would be drawn. It returns whether printing succeeded and whether ink was found
    // there.
    const auto printed = [&] {
      QImage page(600, 400, QImage::Format_RGB32);
      page.fill(Qt::white);
      QPainter painter(&page);
      const bool ok = window->Charts()->PrintPage(painter, page.rect());
      painter.end();
      bool inkOnTop = false;
      for (int x = 0; x < page.width() && ok; ++x) inkOnTop = inkOnTop || page.pixelColor(x, 8) != QColor(Qt::white);
      return std::pair{ok, inkOnTop};
    };
    options.SetPrintHeaderText("");
    EXPECT_EQ(printed(), std::pair(true, false));
    // The known metasymbol `%обследование%` expands, so the header prints and row 8 has ink. The
    // unknown `%процесс%` stops the print with its message.
    options.SetPrintHeaderText("Обследование %обследование%");
    EXPECT_EQ(printed(), std::pair(true, true));
    options.SetPrintHeaderText("%процесс%");
    EXPECT_FALSE(printed().first);
    EXPECT_EQ(fake.messages.Texts().back(), "Неизвестный метасимвол - %процесс%");
    options = kept;
  }

  fake.log.lines.clear();
  window->accept();
  // Flushing posted events and deferred deletes lets `WA_DeleteOnClose` remove the window, and
  // with it the separate chart window.
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(separate.isNull() || !separate->isVisible());
  ASSERT_EQ(ds.StudyCount(), 1);
  ASSERT_EQ(fake.log.lines.size(), 1u);
  // Accepting a new study saves it as study 1 with exactly one log line, which holds
  // `Describe(false)` and starts with `type=GRR`.
  EXPECT_EQ(fake.log.lines[0], "Save insp.#1 [" + ds.Study(1).Describe(false) + "]");
  EXPECT_EQ(fake.log.lines[0].rfind("Save insp.#1 [type=GRR, ", 0), 0u);
  // The stored study carries the computed verdicts; a code above 1 shows that the calculation ran
  // before saving.
  EXPECT_GT(static_cast<const TMSAInspection_GRR&>(ds.Study(1)).data.methods[0].verdicts[0].code, 1);
  EXPECT_TRUE(ds.IsChanged());
}

TEST_F(MsaStudyEditorTest, AbandonWithAndWithoutChanges) {
  ASSERT_TRUE(ds.CreateStudy(4));
  ds.Study(1).name = "Смещение микрометра";
  ds.MarkSaved();
  {
    MsaEditorLogic logic(ds, "Цех 3");
    ASSERT_TRUE(logic.Open(1, 0));
    auto* window = OpenWindow(logic);
    test::MakeActive(window);
    // Nothing was changed, so Escape closes without a question and logs a plain close.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(fake.messages.shown.empty());
    EXPECT_EQ(fake.log.lines.back(), "Close insp.#1");
  }
  {
    MsaEditorLogic logic(ds, "Цех 3");
    ASSERT_TRUE(logic.Open(1, 0));
    QPointer<ui::TfrmMSAInspection> window = OpenWindow(logic);
    window->ShowPage(MsaEditorPage::Identification);
    // Typing into the name makes the logic dirty. Escape then asks, the queued "Нет" keeps the
    // window, and `reject()` with "Да" closes it. That makes two questions in all.
    QTest::keyClicks(window->NameField(), QStringLiteral(" (2)"));
    EXPECT_TRUE(logic.Dirty());
    fake.messages.answers = {false};
    test::MakeActive(window);
    QTest::keyClick(window, Qt::Key_Escape);  // No: the window stays
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    fake.messages.answers = {true};
    window->reject();
    EXPECT_EQ(fake.messages.shown.size(), 2u);
    EXPECT_EQ(fake.log.lines.back(), "Close insp.#1 (reset changes)");
    // The edits were made on the copy, so the dataset keeps its old name and stays unchanged.
    EXPECT_EQ(ds.Study(1).name, "Смещение микрометра");
    EXPECT_FALSE(ds.IsChanged());
  }
}

TEST_F(MsaStudyEditorTest, BiasStudyRefusedAtOkStaysOnTheDataPage) {
  ASSERT_TRUE(ds.CreateStudy(4));
  auto& bias = static_cast<TMSAInspection_Bias&>(ds.Study(1));
  bias.name = "Смещение";
  ds.MarkSaved();
  MsaEditorLogic logic(ds, "Цех 3");
  ASSERT_TRUE(logic.Open(1, 0));
  // Edits go to the logic's copy of the bias study, and `MarkChanged()` makes that copy count as
  // changed. Three values stay below the minimum of 10.
  auto& copy = static_cast<TMSAInspection_Bias&>(logic.Study());
  copy.part.reference = 20;
  copy.part.values = {19.99, 20.0, 20.01};
  logic.MarkChanged();
  auto* window = OpenWindow(logic);
  auto* page = qobject_cast<ui::MsaBiasDataPage*>(window->Page(MsaEditorPage::Data));
  ASSERT_NE(page, nullptr);
  // A typed reference that does not read is named first; then the count of values.
  auto* reference = page->findChild<QLineEdit*>(QStringLiteral("reference"));
  ASSERT_NE(reference, nullptr);
  reference->setFocus();
  reference->selectAll();
  // With the text selected, typing replaces it with "2o", which does not read.
  QTest::keyClicks(reference, QStringLiteral("2o"));
  window->ShowPage(MsaEditorPage::Conditions);
  // OK from the conditions page is refused. The window stays open, names the unreadable reference
  // first, and switches to the data page.
  window->accept();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(fake.messages.Texts().back(), "Опорное значение введено неверно - 2o");
  EXPECT_EQ(window->Tabs()->currentWidget(), window->Page(MsaEditorPage::Data));
  reference->selectAll();
  // Once the reference reads, the next refusal is the value count (3 < 10). The dataset's study
  // still has no values, since nothing was saved.
  QTest::keyClicks(reference, QStringLiteral("20"));
  window->ShowPage(MsaEditorPage::Conditions);
  window->accept();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(fake.messages.Texts().back(), "Количество измерений должно быть не менее 10");
  EXPECT_EQ(window->Tabs()->currentWidget(), window->Page(MsaEditorPage::Data));
  EXPECT_TRUE(static_cast<TMSAInspection_Bias&>(ds.Study(1)).part.values.empty());
  // Looking at the results of such a study brings the data page back as well.
  window->ShowPage(MsaEditorPage::Results);
  EXPECT_EQ(window->Tabs()->currentWidget(), window->Page(MsaEditorPage::Data));
  fake.messages.answers = {true};
  window->reject();
}

// Every kind opens with its own data pages in place, and every page of it can be shown; the
// chart page draws the kind's chart (or the area's text) without a display.
TEST_F(MsaStudyEditorTest, EveryKindOpensWithItsPages) {
  struct Case {
    int kind;
    const char* dataPage;
    MsaChartKind chart;
  };
  const Case kCases[] = {
      {2, "mv::ui::MsaCalibreDataPage", MsaChartKind::Calibre},
      {4, "mv::ui::MsaBiasDataPage", MsaChartKind::Bias},
      {5, "mv::ui::MsaLinearityDataPage", MsaChartKind::Linearity},
      {6, "mv::ui::MsaRangeDataPage", MsaChartKind::Attribute},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    MsaEditorLogic logic(ds, "Цех 3");
    ASSERT_TRUE(logic.Open(0, c.kind));
    auto* window = OpenWindow(logic);
    ASSERT_NE(window->Page(MsaEditorPage::Data), nullptr);
    // The class name, namespace included, is compared, so each kind must get its own data page
    // class.
    EXPECT_STREQ(window->Page(MsaEditorPage::Data)->metaObject()->className(), c.dataPage);
    // Every page the logic lists for the kind is shown once, which builds the chart page whose
    // chart is checked next.
    for (MsaEditorPage page : logic.PageList()) window->ShowPage(page);
    ASSERT_NE(window->Charts(), nullptr);
    EXPECT_EQ(window->Charts()->View()->Chart(), c.chart);
    const QImage chart = window->Charts()->View()->Picture(QSize(400, 300));
    EXPECT_FALSE(chart.isNull());
    // Three "Да" answers are queued for any question that `reject()` asks.
    fake.messages.answers = {true, true, true};
    window->reject();
  }
}

TEST_F(MsaStudyEditorTest, EditPartDialog) {
  TOperators data;
  data.parts = 4;
  // A reference typed with a comma, and a note.
  test::WhenModal([](QWidget* modal) {
    auto* dialog = qobject_cast<ui::TfrmMSAEditPart*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Образец 2"));
    test::ExpectOwnMnemonics(dialog);
    dialog->Reference()->setText(QStringLiteral("12,5"));
    QTest::keyClick(dialog->Reference(), Qt::Key_Return);
  });
  // Index 1 is the second part, so the title reads "Образец 2". The comma reference reads as 12.5,
  // and Return in the reference field is the dialog's OK.
  EXPECT_TRUE(ui::EditPart(data, 1));
  EXPECT_TRUE(data.partList[1].hasReference);
  EXPECT_DOUBLE_EQ(data.partList[1].reference, 12.5);

  // A bad reference keeps the dialog; made inactive without a note, "Да" keeps it on the note,
  // then a note closes it without another question.
  fake.messages.answers = {true};
  test::WhenModal([this](QWidget* modal) {
    auto* dialog = qobject_cast<ui::TfrmMSAEditPart*>(modal);
    ASSERT_NE(dialog, nullptr);
    // "1e" does not read, so the first accept is refused with the reference message.
    dialog->Reference()->setText(QStringLiteral("1e"));
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(fake.messages.Texts().back(), "Неверно указано опорное значение");
    dialog->Reference()->clear();
    dialog->Active()->setChecked(false);
    // An inactive part with an empty note asks `kPartNoteQuestion`. Once a note is typed, accept
    // closes without asking again.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(fake.messages.shown.back().text, MsaEditorLogic::kPartNoteQuestion);
    // The dialog's focus child, not hasFocus(): on a busy machine the dialog may not be the
    // active window yet when the question returns.
    EXPECT_TRUE(dialog->focusWidget() == dialog->Note()->lineEdit() || dialog->focusWidget() == dialog->Note());
    dialog->Note()->setEditText(QStringLiteral("сломан"));
    const std::size_t asked = fake.messages.shown.size();
    dialog->accept();
    EXPECT_EQ(fake.messages.shown.size(), asked);
  });
  EXPECT_TRUE(ui::EditPart(data, 2));
  EXPECT_FALSE(data.partList[2].active);
  EXPECT_FALSE(data.partList[2].hasReference);
  EXPECT_EQ(data.partList[2].name, "сломан");
  // One of the four parts is now inactive, which leaves 3 active.
  EXPECT_EQ(data.ActiveParts(), 3);
}

TEST_F(MsaStudyEditorTest, OperatorAndApproachDialogsKeepABadEntry) {
  MsaEditorLogic logic(ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  // The text arguments set 2 trials and 3 parts, so the operator grid is 2 × 3.
  ASSERT_TRUE(logic.CreateGrr("2", "3", true));
  {
    // Index -1 opens the dialog for a new operator.
    ui::MsaOperatorDialog dialog(logic, -1);
    test::ExpectOwnMnemonics(&dialog);
    EXPECT_EQ(dialog.Cells()->rowCount(), 2);
    EXPECT_EQ(dialog.Cells()->columnCount(), 3);
    dialog.Person()->setCurrentIndex(1);
    dialog.Cells()->item(1, 2)->setText(QStringLiteral("1x"));
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());  // the bad cell keeps the dialog, with the focus on it
    // The refused cell (1, 2) becomes the grid's current index, and no operator is stored yet.
    EXPECT_EQ(dialog.Grid()->currentIndex().row(), 1);
    EXPECT_EQ(dialog.Grid()->currentIndex().column(), 2);
    EXPECT_TRUE(logic.Grr()->data.operators.empty());
    dialog.Cells()->item(1, 2)->setText(QStringLiteral("1,5"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(logic.Grr()->data.operators.size(), 1u);
    // "1,5" reads with its comma as 1.5. Cell (0, 0) was never filled and stays empty rather than
    // becoming 0.
    EXPECT_DOUBLE_EQ(logic.Grr()->data.operators[0].values[1][2], 1.5);
    EXPECT_TRUE(IsMsaEmpty(logic.Grr()->data.operators[0].values[0][0]));  // an empty cell stays empty
  }
  logic.SetDetail(detail);
  logic.ChooseParameter(1);
  {
    ui::TvApproachDialog dialog(logic);
    dialog.show();
    // The second radio button picks the surrogate-process approach. Without a value in its field,
    // accept is refused with the surrogate message.
    auto* surrogate = dialog.findChildren<QRadioButton*>().at(1);
    surrogate->setChecked(true);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(fake.messages.Texts().back(), "Неверно указано значение изменчивости заменяющего процесса");
    dialog.findChildren<QLineEdit*>().at(0)->setText(QStringLiteral("0,004"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // Mode 1 is the surrogate approach, with "0,004" read as 0.004.
    EXPECT_EQ(logic.Study().tvApproach.mode, 1);
    EXPECT_DOUBLE_EQ(logic.Study().tvApproach.surrogateSigma, 0.004);
  }
}

// Values typed into the operator's grid, each confirmed with Enter (as a gauge sends them), fill
// the cells across each trial's row and then the next trial's; Enter after the last value only
// confirms it, and the next Enter is the dialog's OK. Keys go to whatever holds the focus.
TEST_F(MsaStudyEditorTest, ValuesTypedWithEnterFillTheOperatorGridInOrder) {
  MsaEditorLogic logic(ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  ASSERT_TRUE(logic.CreateGrr("2", "3", true));
  ui::MsaOperatorDialog dialog(logic, -1);
  dialog.Person()->setCurrentIndex(1);
  dialog.show();
  test::MakeActive(&dialog);
  // The focus starts in the grid at cell (0, 0).
  dialog.Grid()->setFocus();
  dialog.Grid()->setCurrentIndex(dialog.Cells()->index(0, 0));
  const char* typed[] = {"1,1", "1,2", "1,3", "2,1", "2,2", "2,3"};
  for (const char* value : typed) {
    // Each character goes to whatever widget has the focus at that moment, since Enter can move
    // the focus between the grid and the cell editor.
    for (const QChar c : QString::fromUtf8(value)) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  EXPECT_TRUE(dialog.isVisible());
  for (int t = 0; t < 2; ++t) {
    for (int p = 0; p < 3; ++p) {
      // Entry order is row by row: value k lands at trial k / 3 and part k % 3. For example, k = 5
      // ("2,3") lands at (1, 2) and is stored as 2.3.
      EXPECT_EQ(dialog.Cells()->item(t, p)->text(), QString::fromUtf8(typed[t * 3 + p])) << t << " " << p;
    }
  }
  // The sixth Enter only confirmed the last value; this extra Enter is the dialog's OK.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_EQ(logic.Grr()->data.operators.size(), 1u);
  EXPECT_DOUBLE_EQ(logic.Grr()->data.operators[0].values[1][2], 2.3);
}

TEST_F(MsaStudyEditorTest, DatasetWindowCreatesAndEdits) {
  ui::TfrmDatasetMSA list(ds);
  // Two hooks replace the kind chooser and the editor. When asked for a new study (number 0), the
  // editor hook creates one of the chosen kind and names it.
  list.chooseKind = [] { return 1; };
  int opened = -1;
  list.editStudy = [&](int studyNo, int kind) {
    opened = studyNo;
    EXPECT_EQ(kind, 1);
    if (studyNo == 0) {
      EXPECT_TRUE(ds.CreateStudy(kind));
      ds.Study(ds.StudyCount()).name = "Новое";
    }
    return true;
  };
  list.AddButton()->click();
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(list.Table()->model()->rowCount(), 1);
  EXPECT_EQ(list.Table()->currentIndex().row(), 0);
  fake.log.lines.clear();
  // Editing an existing study logs `Describe(true)` of it before the editor hook runs.
  list.EditButton()->click();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(fake.log.lines.back(), "Change MSA insp.#1 [" + ds.Study(1).Describe(true) + "]");
  // A kind this version cannot edit.
  ds.Study(1).kind = MsaKind::Stability;
  opened = -1;
  list.EditButton()->click();
  EXPECT_EQ(opened, -1);
  EXPECT_EQ(fake.messages.Texts().back(), "Данный тип обследования не поддерживается текущей версией приложения");

  // At 1000 studies "Создать" says so and opens nothing.
  while (ds.StudyCount() < TDatasetMSA::kMaxStudies) ASSERT_TRUE(ds.CreateStudy(4));
  list.Refresh();
  list.AddButton()->click();
  EXPECT_EQ(opened, -1);
  EXPECT_EQ(fake.messages.Texts().back(), "Количество обследований достигло предела (1000)");
}

// What is typed into the editor is offered again in later runs: the lists are the configuration's.
TEST_F(MsaStudyEditorTest, TypedNamesAreRememberedInTheConfiguration) {
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  // The configuration is built on a path that does not exist, and `UseRun` makes it the session's
  // configuration while `EditStudy` runs. `UseRun({})` resets the session afterwards.
  ConfigFile config("/nonexistent", sounds, profiles);
  ui::Session().UseRun({.config = &config, .reportsFolder = ""});
  test::WhenModal([](QWidget* modal) {
    auto* window = qobject_cast<ui::TfrmMSAInspection*>(modal);
    ASSERT_NE(window, nullptr);
    window->Logic().SetName("Втулки 12");
    window->accept();
  });
  EXPECT_TRUE(ui::EditStudy(ds, 0, 1, "Цех 3"));
  ui::Session().UseRun({});
  ASSERT_EQ(ds.StudyCount(), 1);

  TEventSoundSet laterSounds;
  TInputProfileSet laterProfiles;
  ConfigFile later("/nonexistent", laterSounds, laterProfiles);
  // Encoding the used configuration and decoding it into a second one stands for a later run. The
  // name typed in the editor must be in that one's history.
  ASSERT_EQ(later.Decode(config.Encode(0)).kind, ConfigFile::Problem::kNone);
  const std::vector<std::string>& names = *MsaEditorHistoryOf(later).names;
  EXPECT_NE(std::find(names.begin(), names.end(), "Втулки 12"), names.end());
}

TEST_F(MsaStudyEditorTest, KindChooserOrder) {
  test::WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Создание обследования измерительной системы"));
    auto* kinds = modal->findChild<QListWidget*>();
    ASSERT_NE(kinds, nullptr);
    QStringList names;
    for (int i = 0; i < kinds->count(); ++i) names << kinds->item(i)->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Сходимость и воспроизводимость"), QStringLiteral("Смещение"),
                                  QStringLiteral("Линейность"), QStringLiteral("Пригодность калибра"),
                                  QStringLiteral("Ранжирующая система")}));
    // Row 2 is "Линейность", which the chooser returns as kind 5.
    kinds->setCurrentRow(2);
    QTest::keyClick(kinds, Qt::Key_Return);
  });
  EXPECT_EQ(ui::ChooseStudyKind(), 5);
}

// Records the report the viewer was asked to show.
class RecordingReportWindow final : public IReportWindow {
 public:
  // Keeps a copy of each task it is asked to show and reports the viewer as closed.
  ReportResult Show(const TReportTask& task) override {
    tasks.push_back(task);
    return ReportResult::Closed;
  }
  std::vector<TReportTask> tasks;
};

TEST_F(MsaStudyEditorTest, ReportOfTheStudyInTheViewer) {
  test::TempFolder folder;
  ReportSession reports;
  // The report session writes into a temporary folder. `InstallReportWindow` returns the viewer it
  // replaces, so that viewer can be put back after the test.
  ASSERT_TRUE(reports.Begin(folder.Path(""), 45352.5));
  ui::Session().UseRun({.reports = &reports, .config = nullptr, .reportsFolder = ""});
  RecordingReportWindow viewer;
  IReportWindow* previous = InstallReportWindow(&viewer);

  MsaEditorLogic logic(ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  ASSERT_TRUE(logic.CreateGrr("2", "5", true));
  logic.SetName("Вал 20h6");
  for (int o = 0; o < 2; ++o) {
    msa::GrrOperatorEntry e;
    e.person = persons[static_cast<std::size_t>(o)];
    for (const auto& trial : kValues[static_cast<std::size_t>(o)]) e.cells.emplace_back(trial.begin(), trial.end());
    ASSERT_TRUE(logic.SaveGrrOperator(-1, e).error.empty());
  }
  {
    ui::TfrmMSAInspection window(logic);
    // The report is made from the logic's unsaved copy. `reject()` with "Да" then drops the copy,
    // so the dataset still holds no study.
    window.MakeReport();
    fake.messages.answers = {true};
    window.reject();
  }
  InstallReportWindow(previous);
  ui::Session().UseRun({});
  ASSERT_EQ(viewer.tasks.size(), 1u);
  const TReportTask& task = viewer.tasks[0];
  EXPECT_TRUE(task.wordExportUnsupported);
  EXPECT_TRUE(std::filesystem::exists(task.document));
  // The report file exists and its name starts with "msa_".
  EXPECT_EQ(std::filesystem::path(task.document).filename().string().rfind("msa_", 0), 0u);
  EXPECT_EQ(ds.StudyCount(), 0);  // the report is made from the copy
}

// The item is typed: a name the book holds is chosen as the field is left (its parameters come),
// a new one joins the book on OK and the study refers to it.
TEST_F(MsaStudyEditorTest, TypedItemNameJoinsTheBookOnOk) {
  MsaEditorLogic logic(ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  auto* window = OpenWindow(logic);
  window->ShowPage(MsaEditorPage::Identification);
  test::MakeActive(window);
  logic.SetName("Втулки");
  QLineEdit* item = window->BookField(3);
  item->setFocus();
  // `insert()` types the Cyrillic text directly. Leaving the field matches "вал 20H6" to the
  // book's "Вал 20h6" regardless of case, replaces the text with the book's spelling, and enables
  // the parameter box.
  item->insert(QStringLiteral("вал 20H6"));  // as typed (the key simulator types Latin only)
  Q_EMIT item->editingFinished();  // the field is left
  EXPECT_EQ(logic.Study().detail.id, detail.id);
  EXPECT_EQ(item->text(), QStringLiteral("Вал 20h6"));
  EXPECT_TRUE(window->ParameterBox()->isEnabled());

  item->setFocus();
  item->clear();
  item->insert(QStringLiteral("Втулка 12"));
  // Neither "Втулка 12" nor the gauge's name is in its book. OK adds the detail to book 3 and
  // points the study's detail and gauge at the new entries.
  window->BookField(2)->insert(QStringLiteral("Микрометр МК-25"));
  const int details = ds.List(3).liveElements;
  window->accept();  // OK with the gauge's name still in its field
  ASSERT_EQ(ds.StudyCount(), 1);
  EXPECT_EQ(ds.List(3).liveElements, details + 1);
  EXPECT_EQ(ds.RefName(3, ds.Study(1).detail), "Втулка 12");
  EXPECT_EQ(ds.FindElement(3, "Втулка 12").id, ds.Study(1).detail.id);
  EXPECT_EQ(ds.RefName(2, ds.Study(1).gauge), "Микрометр МК-25");
}

// The results page shows the analysis of variance when the report settings ask for it, and the
// share of the tolerance of a study with one.
TEST_F(MsaStudyEditorTest, ResultsShowTheAnovaWhenTheReportSettingsAskForIt) {
  MsaEditorLogic logic(ds, "Цех 3");
  ASSERT_TRUE(logic.Open(0, 1));
  ASSERT_TRUE(logic.CreateGrr("2", "5", true));
  logic.SetDetail(detail);
  logic.ChooseParameter(1);
  for (int o = 0; o < 3; ++o) {
    msa::GrrOperatorEntry e;
    e.person = persons[static_cast<std::size_t>(o)];
    for (const auto& trial : kValues[static_cast<std::size_t>(o)]) e.cells.emplace_back(trial.begin(), trial.end());
    ASSERT_TRUE(logic.SaveGrrOperator(-1, e).error.empty());
  }
  auto* window = OpenWindow(logic);
  // Reads one column of a table widget as text, with an empty string for a row that has no item in
  // that column.
  const auto cells = [](const QTableWidget* t, int column) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) out << (t->item(r, column) ? t->item(r, column)->text() : QString());
    return out;
  };
  window->ShowPage(MsaEditorPage::Results);
  // The seeded parameter has a tolerance, so the results include GRR as a percentage of it.
  EXPECT_TRUE(cells(window->ResultsTable(), 0).contains(QStringLiteral("GRR, % от допуска")));
  EXPECT_TRUE(window->AnovaTable()->isHidden());

  msa::MsaReportSettings settings(ds, 1);
  settings.SetAnova(true);
  ASSERT_TRUE(settings.Store(ds));
  // Leaving the results page and coming back recomputes it, so the ANOVA setting stored in the
  // meantime takes effect.
  window->ShowPage(MsaEditorPage::Identification);
  window->ShowPage(MsaEditorPage::Results);
  ASSERT_FALSE(window->AnovaTable()->isHidden());
  const QStringList first = cells(window->AnovaTable(), 0);
  EXPECT_TRUE(first.contains(QStringLiteral("Двухфакторный дисперсионный анализ с взаимодействием")));
  EXPECT_TRUE(first.contains(QStringLiteral("Оператор × Образец")));
  EXPECT_TRUE(first.contains(QStringLiteral("Компоненты дисперсии")));
  EXPECT_TRUE(first.contains(QStringLiteral("Сходимость и воспроизводимость (GRR)")));
  // Column 6 of the ANOVA table carries a "% допуска" cell.
  EXPECT_TRUE(cells(window->AnovaTable(), 6).contains(QStringLiteral("% допуска")));
  fake.messages.answers = {true};
  window->reject();
}

TEST_F(MsaStudyEditorTest, Screenshot) {
  // Runs only when screenshots are being made, and skips otherwise.
  if (!test::MakingScreenshots()) GTEST_SKIP() << "MV_SCREENSHOT_DIR is not set";
  MsaEditorLogic logic(ds, "Отдел главного метролога.msa");
  ASSERT_TRUE(logic.Open(0, 1));
  ASSERT_TRUE(logic.CreateGrr("2", "5", true));
  logic.SetName("Вал 20h6, микрометр МК-25");
  logic.SetDetail(detail);
  logic.ChooseParameter(1);
  for (int o = 0; o < 3; ++o) {
    msa::GrrOperatorEntry e;
    e.person = persons[static_cast<std::size_t>(o)];
    for (const auto& trial : kValues[static_cast<std::size_t>(o)]) {
      e.cells.emplace_back(trial.begin(), trial.end());
    }
    ASSERT_TRUE(logic.SaveGrrOperator(-1, e).error.empty());
  }
  ui::TfrmMSAInspection window(logic);
  window.resize(1020, 480);
  window.ShowPage(MsaEditorPage::Data);
  // Row 2 is selected so the screenshot shows a selected row in the operator list.
  window.Operators()->selectRow(2);
  test::SaveScreenshot(window, "msa_study_editor.png");
  fake.messages.answers = {true};
  window.reject();
}

}  // namespace
}  // namespace mv
