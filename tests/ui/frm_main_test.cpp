/*
 * Drives the main window and the prompt, message and progress windows it uses, through menus,
 * keys, drops and the instance message queue, and checks captions, menu entries, enabled states,
 * pages and what reaches disk. Most tests build a TfrmMain against a test::FakePlatform, which
 * records file dialogs, prompts and messages and answers them from preset choices. Tests that need
 * the real windows install the Qt implementations with test::ScopedService instead. A modal window
 * is answered by a handler set up with test::WhenModal before the command that opens it, since
 * that command returns only after the window closes.
 */
#include "ui/frm_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QUrl>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "app/dataset_outline.h"
#include "app/dataset_window_logic.h"
#include "app/instance_message.h"
#include "app/password.h"
#include "core/file_update_lock.h"
#include "msa/msa_file.h"
#include "platform/prompts.h"
#include "spc/spc_file.h"
#include "ui/analysis_settings.h"
#include "ui/dataset_window.h"
#include "ui/help_key.h"
#include "ui/qt_message_windows.h"
#include "ui/qt_progress.h"
#include "ui/qt_prompts.h"
#include "support/bytes.h"
#include "support/fake_platform.h"
#include "support/sample_dataset.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// Fixture for every TEST_F here: SetUp prepares the shared application through test::UiApp before
// each test builds its windows.
class FrmMain : public ::testing::Test {
 protected:
  void SetUp() override { test::UiApp(); }
};

// An action's text as shown, without its mnemonic mark.
QString Shown(const QAction& action) { return QString(action.text()).remove(QLatin1Char('&')); }

// Lists a menu's entries in order as the user sees them, each separator as "-" and each action
// without its '&', so a whole menu can be compared against one QStringList.
QStringList EntriesOf(const QMenu& menu) {
  QStringList entries;
  for (const QAction* action : menu.actions()) entries << (action->isSeparator() ? QStringLiteral("-") : Shown(*action));
  return entries;
}

// A fresh window with nothing opened puts the program name and the build's MV_VERSION in its
// caption and shows the idle text in the status bar label.
TEST_F(FrmMain, TitleNamesProgramAndVersion) {
  ui::TfrmMain frmMain;
  EXPECT_EQ(frmMain.windowTitle(), QStringLiteral("Morvalen " MV_VERSION));
  // The label is looked up under the status bar, so it must stay a child of the status bar under
  // this object name.
  auto* status = frmMain.statusBar()->findChild<QLabel*>(QStringLiteral("lblStatus"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), QStringLiteral("Готово"));
}

// Checks the top-level menus, the file menu's order with its separators, which commands are
// enabled with nothing open, and which of them carry a shortcut.
TEST_F(FrmMain, MenusOfferOnlyWhatWorks) {
  ui::TfrmMain frmMain;
  QStringList titles;
  for (const QAction* action : frmMain.menuBar()->actions()) titles << Shown(*action);
  EXPECT_EQ(titles, QStringList({"Файл", "Сервис", "Справка"}));

  auto* file = frmMain.findChild<QMenu*>(QStringLiteral("mnuFile"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(EntriesOf(*file),
            QStringList({"Создать набор данных SPC", "Создать набор данных MSA", "Открыть...",
                         "История наборов данных...", "-", "Сохранить",
                         "Сохранить как...", "Закрыть", "-", "Импорт файла...", "Экспорт в файл...", "-",
                         "Пароль набора данных...", "-", "Выход"}));
  // With no dataset open only creating (SPC and MSA), opening, importing and leaving make sense.
  const QStringList enabled = {"Создать набор данных SPC", "Создать набор данных MSA", "Открыть...", "История наборов данных...",
                               "Импорт файла...", "Выход"};
  // Entries listed here have no key shortcut, and every other file entry must have one, so adding
  // or removing a shortcut means changing this list.
  const QStringList withoutKey = {"Создать набор данных MSA", "Импорт файла...", "Экспорт в файл...",
                                  "Пароль набора данных..."};
  // Separators are skipped; each remaining action is checked both ways, so an entry missing from
  // enabled must be disabled and an entry missing from withoutKey must have a shortcut.
  for (const QAction* action : file->actions()) {
    if (action->isSeparator()) continue;
    SCOPED_TRACE(action->text().toStdString());
    EXPECT_EQ(action->isEnabled(), enabled.contains(Shown(*action)));
    EXPECT_EQ(action->shortcut().isEmpty(), withoutKey.contains(Shown(*action)));
  }

  auto* help = frmMain.findChild<QMenu*>(QStringLiteral("mnuHelp"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(EntriesOf(*help), QStringList({"Руководство пользователя", "О программе..."}));
}

// The settings command stays disabled until SetSettingsSources hands over the configuration,
// sounds, gages and profiles; after that it opens the settings window, and a change made there
// lands in the given ConfigFile and in the window's autoSaveAtEnd.
TEST_F(FrmMain, SettingsCommandOpensTheSettingsOnceTheRunsListsAreGiven) {
  test::FakePlatform fake;
  test::TempFolder dir;
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  TGageSet gages;
  // The configuration is built on the temporary folder's path.
  ConfigFile config{dir.path(), sounds, profiles};
  ui::TfrmMain frmMain;
  auto* settings = frmMain.findChild<QAction*>(QStringLiteral("actSettings"));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(EntriesOf(*frmMain.findChild<QMenu*>(QStringLiteral("mnuTools"))),
            QStringList({"Калькулятор качества", "-", "Настройки..."}));
  EXPECT_FALSE(settings->isEnabled());
  frmMain.SetSettingsSources({&config, &sounds, &gages, &profiles, {}});
  EXPECT_TRUE(settings->isEnabled());
  // The handler ticks chkSwitch4, which this test expects to drive both config.autoSaveDatasets
  // and frmMain.autoSaveAtEnd, and Return accepts the window so the change is applied.
  test::WhenModal([](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), "Настройки системы Morvalen");
    window->findChild<QCheckBox*>(QStringLiteral("chkSwitch4"))->setChecked(true);
    QTest::keyClick(window, Qt::Key_Return);
  });
  // The settings window opens inside trigger, and the handler above answers it before trigger
  // returns.
  settings->trigger();
  EXPECT_TRUE(config.autoSaveDatasets);
  EXPECT_TRUE(frmMain.autoSaveAtEnd);
}

// The windows work with the session of the main window's shell while the window exists: the
// calculator opened from the menu keeps its result there, not in a window's static.
TEST_F(FrmMain, TheWindowsWorkWithTheSessionOfItsShell) {
  test::FakePlatform fake;
  // The session ui::Session gives before the window exists; the same one must come back once the
  // window is destroyed at the end of the block.
  AppSession* outside = &ui::Session();
  {
    ui::TfrmMain frmMain;
    // While frmMain lives, ui::Session resolves to the session of its shell.
    EXPECT_EQ(&ui::Session(), &frmMain.Shell().Session());
    test::WhenModal([](QWidget* window) {
      // A level of 250 and the command button make the calculator compute; closing the window
      // returns control to the trigger below.
      window->findChild<QLineEdit*>(QStringLiteral("level"))->setText(QStringLiteral("250"));
      window->findChild<QPushButton*>(QStringLiteral("command"))->click();
      window->close();
    });
    frmMain.findChild<QAction*>(QStringLiteral("actQualityCalculator"))->trigger();
    EXPECT_TRUE(frmMain.Shell().Session().Calculator().Calculated());
    EXPECT_EQ(frmMain.Shell().Session().Calculator().LevelText(), "250");
    // The calculator of the outside session stays untouched, so the result went only to the
    // shell's session.
    EXPECT_FALSE(outside->Calculator().Calculated());
  }
  // Leaving the block destroys the window, which must hand back the session that was there before.
  EXPECT_EQ(&ui::Session(), outside);
}

// The menu bar and every menu: each entry has one mnemonic, a letter no other entry beside it
// uses.
TEST_F(FrmMain, EveryMenuAndCommandHasItsOwnMnemonic) {
  ui::TfrmMain frmMain;
  // The menu bar's own titles form the first group, then the entries of each menu, since a
  // mnemonic only has to differ among entries shown side by side.
  std::vector<std::pair<QString, QList<QAction*>>> groups{{"menu bar", frmMain.menuBar()->actions()}};
  for (QAction* title : frmMain.menuBar()->actions()) {
    // Every menu bar action must carry a menu; ASSERT stops the test here otherwise.
    ASSERT_NE(title->menu(), nullptr);
    groups.emplace_back(Shown(*title), title->menu()->actions());
  }
  for (const auto& [group, actions] : groups) {
    SCOPED_TRACE(group.toStdString());
    QString letters;
    for (const QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QString text = action->text();
      const qsizetype mark = text.indexOf(QLatin1Char('&'));
      // Exactly one '&' with a character after it: a trailing '&' or a second one fails here. For
      // a text like "Вы&ход" mark is 2 and the letter checked is 'х'.
      ASSERT_TRUE(mark >= 0 && mark + 1 < text.size() && text.count(QLatin1Char('&')) == 1) << text.toStdString();
      // Letters are compared lower-cased, so an upper- and a lower-case form of one letter in one
      // group count as a clash.
      const QChar letter = text[mark + 1].toLower();
      EXPECT_TRUE(letter.isLetter()) << text.toStdString();
      EXPECT_FALSE(letters.contains(letter)) << text.toStdString();
      letters += letter;
    }
  }
}

// F1 wherever the keyboard is shows the manual's page of the window or page in front.
TEST_F(FrmMain, F1ShowsTheManualPageOfTheWindowInFront) {
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string spc = dir.Path("вал.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(spc, "Токарная обработка"));
  // The F1 handling is installed for the whole application before the window takes the keyboard.
  ui::InstallHelpKey();
  ui::TfrmMain frmMain;
  frmMain.show();
  // Presses F1 on the given widget, then looks among the top-level widgets for a visible one named
  // helpWindow, closes it and returns its caption, or an empty string when none appeared;
  // processEvents lets the close take effect before the next press.
  const auto helpTitle = [&](QWidget* at) {
    at->setFocus();
    QTest::keyClick(at, Qt::Key_F1);
    QString title;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QStringLiteral("helpWindow") && w->isVisible()) {
        title = w->windowTitle();
        w->close();
      }
    }
    QApplication::processEvents();
    return title;
  };
  test::MakeActive(&frmMain);
  EXPECT_EQ(helpTitle(&frmMain), QStringLiteral("Справка - The main window"));
  // The fake file dialog answers the Open command with the sample file, so the dataset page and
  // its edName field exist for the second press.
  fake.fileDialogs.choices = {spc};
  frmMain.findChild<QAction*>(QStringLiteral("actOpen"))->trigger();
  auto* name = frmMain.findChild<QLineEdit*>(QStringLiteral("edName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(helpTitle(name), QStringLiteral("Справка - The dataset window"));
}

// Shows the window and waits until it has the keyboard.
bool ShownActive(QWidget& window) {
  window.show();
  window.activateWindow();
  // False when the window is not active within the wait; callers stop the case then, since their
  // key sequences rely on the active window.
  return QTest::qWaitForWindowActive(&window);
}

// A key press as the keyboard delivers it, with the character it types (mnemonics are matched
// by the character).
void Key(QWidget* to, QChar typed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ASSERT_NE(to, nullptr);
  // The key code is the code point of the upper-cased character, and the text is left empty while
  // Alt is held; for 'е' without a modifier the event carries the code of 'Е' and the text "е".
  QTest::sendKeyEvent(QTest::Click, to, static_cast<Qt::Key>(typed.toUpper().unicode()),
                      modifiers & Qt::AltModifier ? QString() : QString(typed), modifiers);
}

// Overload for named keys such as F10, Return or the arrows, which type no character; sent as a
// plain key click.
void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ASSERT_NE(to, nullptr);
  QTest::keyClick(to, key, modifiers);
}

// Where the keys go: the open menu, else the widget with the focus.
QWidget* KeyTarget() {
  // An open menu is a popup, so while one is up the keys go to it rather than to the focused
  // widget.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  return QApplication::focusWidget();
}

// The quality calculator and "О программе" without a mouse: Alt or F10 reach the menu bar, the
// mnemonics and the arrows do the rest.
TEST_F(FrmMain, MenusWorkFromTheKeyboard) {
  // Each case starts from a new, active main window and expects its keys to open one modal window
  // with the caption given in opens.
  const struct {
    const char* how;
    std::function<void(QWidget& window)> keys;
    const char* opens;  // the caption of the modal window the last key opens
  } kCases[] = {
      {"Alt alone, then the mnemonics",
       [](QWidget& window) {
         // Alt pressed and released on its own moves the keyboard to the menu bar; the next two
         // letters pick the menu and then the entry in it.
         Key(&window, Qt::Key_Alt, Qt::AltModifier);
         Key(KeyTarget(), QChar(u'е'));
         Key(KeyTarget(), QChar(u'к'));
       },
       "Калькулятор качества"},
      {"Alt with the menu's mnemonic",
       [](QWidget& window) {
         // Alt held together with the menu's letter opens that menu at once; one more letter picks
         // the entry.
         Key(&window, QChar(u'р'), Qt::AltModifier);
         Key(KeyTarget(), QChar(u'о'));
       },
       "О программе"},
      {"F10 and the arrows",
       [](QWidget& window) {
         // F10 selects the first menu title and each Right moves one title along, so two Rights
         // land on the third title, the help menu, in the menu bar order checked above.
         Key(&window, Qt::Key_F10);
         Key(KeyTarget(), Qt::Key_Right);
         Key(KeyTarget(), Qt::Key_Right);
         Key(KeyTarget(), Qt::Key_Down);  // past the user guide, the first entry
         Key(KeyTarget(), Qt::Key_Return);
       },
       "О программе"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.how);
    ui::TfrmMain frmMain;
    ASSERT_TRUE(ShownActive(frmMain));
    QString opened = QStringLiteral("nothing");
    // The handler records the caption of whichever modal window comes up and closes it; "nothing"
    // stays when no window appears.
    test::WhenModal([&](QWidget* modal) {
      opened = modal->windowTitle();
      modal->close();
    });
    c.keys(frmMain);
    // The keys travel as events, so the modal window may open only after c.keys returns; the wait
    // allows up to 6000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened != QStringLiteral("nothing"); }, 6000));
    EXPECT_EQ(opened, QString::fromUtf8(c.opens));
    // No menu may be left open once the modal window has closed.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

// Texts of one table row, with an empty string for a cell that has no item.
QStringList Row(const QTableWidget& table, int row) {
  QStringList cells;
  for (int c = 0; c < table.columnCount(); ++c) cells << (table.item(row, c) ? table.item(row, c)->text() : QString());
  return cells;
}

// Header texts of every column; each column must have a header item, as it is used without a
// check.
QStringList Headings(const QTableWidget& table) {
  QStringList cells;
  for (int c = 0; c < table.columnCount(); ++c) cells << table.horizontalHeaderItem(c)->text();
  return cells;
}

// Opening through the menu shows the dataset on its page; closing takes it away again.
TEST_F(FrmMain, ShowsTheListOfDatasetsAndAPagePerDataset) {
  test::FakePlatform fake;
  test::PictureFolder dir;
  const std::string first = dir.Path("вал.mvl");
  const std::string second = dir.Path("втулка.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(first, "Токарная обработка"));
  ASSERT_TRUE(test::WriteSampleDataset(second, "Расточка"));

  ui::TfrmMain frmMain;
  auto* pages = frmMain.findChild<QTabWidget*>(QStringLiteral("tabPages"));
  auto* list = frmMain.findChild<QTableWidget*>(QStringLiteral("tblDatasets"));
  auto* contents = frmMain.statusBar()->findChild<QLabel*>(QStringLiteral("lblContents"));
  ASSERT_TRUE(pages && list && contents);
  EXPECT_EQ(Headings(*list), QStringList({" #", " Статус", " Окно", " Имя файла"}));
  const auto action = [&](const char* name) { return frmMain.findChild<QAction*>(QLatin1String(name)); };

  fake.fileDialogs.choices = {first};
  // The fake dialog hands back the first file, and its one recorded request carries the dialog's
  // title.
  action("actOpen")->trigger();
  ASSERT_EQ(fake.fileDialogs.asked.size(), 1u);
  EXPECT_EQ(fake.fileDialogs.asked[0].title, "Открыть файл данных");
  // Page 0 is the list of datasets, so the first opened dataset gets page 1 and is brought to
  // front.
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(frmMain.windowTitle(), QString::fromStdString("Morvalen " MV_VERSION " - " + first));
  // The counts and process name in the contents label come from the sample dataset written above.
  EXPECT_EQ(contents->text(), QStringLiteral("3 параметра, 2 (колич.), 1 (альт.), процесс \"Токарная обработка\""));
  auto* page = qobject_cast<ui::TfrmDatasetSPC*>(pages->currentWidget());
  ASSERT_TRUE(page);
  auto* nameField = page->findChild<QLineEdit*>(QStringLiteral("edName"));
  ASSERT_TRUE(nameField);
  EXPECT_EQ(nameField->text(), QStringLiteral("Токарная обработка"));
  // Every row as the window's logic gives it, on the page of its kind.
  const DatasetWindowLogic& logic = page->Logic();
  // Both kinds are compared cell by cell with DatasetWindowLogic, whose rows are numbered from 1
  // while the view's rows start at 0.
  for (const DataKind kind : {DataKind::Var, DataKind::Attr}) {
    const QTableView* params = page->ParameterView(kind);
    ASSERT_EQ(params->model()->rowCount(), logic.ParameterRows(kind));
    for (int r = 0; r < params->model()->rowCount(); ++r) {
      QStringList expected, shown;
      for (const std::string& cell : logic.ParameterRow(kind, r + 1)) expected << QString::fromStdString(cell);
      for (int c = 0; c < params->model()->columnCount(); ++c) shown << params->model()->index(r, c).data().toString();
      EXPECT_EQ(shown, expected);
    }
    EXPECT_EQ(page->BlockView(kind)->model()->rowCount(), 1);
  }
  // Column 3 of the first variable row shows the tolerance text of parameter 1 of the current
  // dataset.
  EXPECT_EQ(page->ParameterView(DataKind::Var)->model()->index(0, 3).data().toString(),
            QString::fromStdString(frmMain.Shell().Datasets().CurrentSpc()->Parameter(1)->ToleranceText()));
  for (const char* name : {"actSave", "actSaveAs", "actClose", "actPassword"}) {
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }

  // A second dataset gets its own page; the first again is only switched to, not read twice.
  frmMain.OpenFiles({second, first});
  // The window gets a fixed size so the screenshot below is taken at that size.
  frmMain.resize(1000, 600);
  test::SaveScreenshot(frmMain, "dataset_page.png");
  ASSERT_EQ(pages->count(), 3);
  // Reopening the first file must not rebuild its page; the same widget pointer shows it was kept.
  EXPECT_EQ(pages->widget(1), page);  // the first dataset's window stays
  EXPECT_EQ(frmMain.DatasetWindow(1), page);
  EXPECT_EQ(pages->tabText(1), QStringLiteral("вал.mvl"));
  EXPECT_EQ(pages->tabText(2), QStringLiteral("втулка.mvl"));
  // Opening second and then first leaves the first dataset's page current, as the already open
  // dataset is only switched to.
  EXPECT_EQ(pages->currentIndex(), 1);
  ASSERT_EQ(list->rowCount(), 2);
  // A list row holds the number, the state, the file name and the full path; a file just opened
  // shows as saved.
  EXPECT_EQ(Row(*list, 1), QStringList({"2", "Сохранен", "втулка.mvl", QString::fromStdString(second)}));
  // Touch marks the second dataset changed; the list shows it only after the DatasetsChanged
  // refresh below.
  frmMain.Shell().Datasets().Spc(1)->Touch();
  pages->setCurrentIndex(2);
  EXPECT_EQ(frmMain.windowTitle(), QString::fromStdString("Morvalen " MV_VERSION " - " + second));
  // The list page: no dataset commands; a row opens its dataset's page.
  pages->setCurrentIndex(0);
  EXPECT_FALSE(action("actSave")->isEnabled());
  frmMain.DatasetsChanged();  // a refresh keeps the list in front
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(Row(*list, 1)[1], QStringLiteral("Изменен"));
  test::SaveScreenshot(frmMain, "main_window.png");
  // Activating list row 0 brings up the first dataset's page at index 1.
  Q_EMIT list->cellActivated(0, 0);
  EXPECT_EQ(pages->currentIndex(), 1);

  // The first dataset is unchanged, so its close needs no preset answer and its page goes away.
  action("actClose")->trigger();
  EXPECT_EQ(pages->count(), 2);
  // The second dataset was touched, so closing it asks whether to save; choice 2 is the same
  // button index as in the five-button question tested below.
  fake.prompts.choices = {2};  // "Не сохранять"
  action("actClose")->trigger();
  EXPECT_EQ(pages->count(), 1);
  EXPECT_EQ(frmMain.windowTitle(), QStringLiteral("Morvalen " MV_VERSION));
  // With only the list page left, saving and closing are disabled again.
  for (const char* name : {"actSave", "actSaveAs", "actClose"}) EXPECT_FALSE(action(name)->isEnabled()) << name;
  EXPECT_TRUE(fake.messages.shown.empty());
}

// An example dataset says so after its type, and its tab and its name in the list stand out.
TEST_F(FrmMain, AnExampleDatasetIsMarkedOnItsPageAndTab) {
  test::FakePlatform fake;
  test::PictureFolder dir;
  const std::string plain = dir.Path("вал.mvl");
  const std::string example = dir.Path("пример.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(plain));
  {
    // The example file is written directly with the kExample access flag set, inside a block so
    // the dataset goes out of scope before the window reads the file.
    auto ds = test::SampleDataset("Пример");
    ds->accessFlags |= access_flag::kExample;
    std::string error;
    ASSERT_TRUE(WriteSpcFile(*ds, example, error)) << error;
  }
  ui::TfrmMain frmMain;
  frmMain.OpenFiles({plain, example});
  auto* pages = frmMain.findChild<QTabWidget*>(QStringLiteral("tabPages"));
  auto* list = frmMain.findChild<QTableWidget*>(QStringLiteral("tblDatasets"));
  ASSERT_TRUE(pages && list);
  ASSERT_EQ(pages->count(), 3);
  // Returns the lblType text on a page, or a marker string when the page has no such label, so a
  // missing label fails the comparison with a readable value.
  const auto typeOn = [&](int page) {
    auto* type = pages->widget(page)->findChild<QLabel*>(QStringLiteral("lblType"));
    return type ? type->text() : QStringLiteral("no type shown");
  };
  EXPECT_EQ(typeOn(1), QStringLiteral("Набор данных SPC"));
  EXPECT_EQ(typeOn(2), QStringLiteral("Набор данных SPC (пример)"));
  // The example tab's color must be set, differ from the plain tab's and from the palette's normal
  // text color, and match the window-name cell of its list row.
  const QColor usual = pages->tabBar()->tabTextColor(1);
  const QColor marked = pages->tabBar()->tabTextColor(2);
  EXPECT_TRUE(marked.isValid());
  EXPECT_NE(marked, usual);
  EXPECT_NE(marked, pages->tabBar()->palette().color(QPalette::WindowText));
  // Files open in the order given, so list row 1 is the example and row 0 the plain dataset.
  EXPECT_EQ(list->item(1, 2)->foreground().color(), marked);
  EXPECT_NE(list->item(0, 2)->foreground().color(), marked);
  EXPECT_EQ(list->item(1, 2)->toolTip(), QStringLiteral("Набор данных SPC (пример)"));
  pages->setCurrentIndex(2);
  frmMain.resize(1000, 600);
  test::SaveScreenshot(frmMain, "example_dataset.png");
}

// A dataset's window lives as long as the dataset is open: other datasets coming and going and
// the shell's changes leave it (and what is selected in it) as it is.
TEST_F(FrmMain, ADatasetKeepsItsWindowWhileItIsOpen) {
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string first = dir.Path("вал.mvl");
  const std::string second = dir.Path("втулка.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(first));
  ASSERT_TRUE(test::WriteSampleDataset(second, "Расточка"));
  ui::TfrmMain frmMain;
  frmMain.OpenFiles({first});
  // QPointer turns null once the widget is deleted, which lets the end of the test see the window
  // go.
  QPointer<ui::TfrmDatasetSPC> window = frmMain.DatasetWindow(1);
  ASSERT_TRUE(window);
  QTableView* params = window->ParameterView(DataKind::Var);
  // Row 1 selected and the Attr kind shown are the state that must survive the changes below.
  params->selectRow(1);
  window->ShowKind(DataKind::Attr);

  frmMain.OpenFiles({second});
  // Touching dataset 0 marks the first dataset changed, and DatasetsChanged refreshes the window
  // without replacing it.
  frmMain.Shell().Datasets().Spc(0)->Touch();
  frmMain.DatasetsChanged();
  EXPECT_EQ(frmMain.DatasetWindow(1), window.data());
  EXPECT_EQ(window->CurrentKind(), DataKind::Attr);
  EXPECT_EQ(params->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(params->selectionModel()->selectedRows().front().row(), 1);
  // A changed dataset's state label starts with '*'.
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblState"))->text().left(1), QStringLiteral("*"));

  // Saving through the main window takes the name over first; closing takes the window away.
  window->findChild<QLineEdit*>(QStringLiteral("edName"))->setText(QStringLiteral("Шлифовка"));
  auto* pages = frmMain.findChild<QTabWidget*>(QStringLiteral("tabPages"));
  pages->setCurrentIndex(1);
  // actSave works on the current page, so page 1 is made current first; the file is read back from
  // disk to show the edited name was written.
  frmMain.findChild<QAction*>(QStringLiteral("actSave"))->trigger();
  EXPECT_EQ(LoadDatasetFile(first)->processName, "Шлифовка");
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblLastAction"))->text(), QStringLiteral("Файл сохранен"));
  // The second dataset's window is kept to show it survives the first one's closing.
  ui::TfrmDatasetSPC* other = frmMain.DatasetWindow(2);
  frmMain.findChild<QAction*>(QStringLiteral("actClose"))->trigger();
  // After the first dataset closes, DatasetWindow(1) finds no window while DatasetWindow(2) still
  // gives the second dataset's widget.
  EXPECT_EQ(frmMain.DatasetWindow(1), nullptr);
  EXPECT_EQ(frmMain.DatasetWindow(2), other);
  EXPECT_EQ(frmMain.Shell().Edits().Count(), 1);  // only the open dataset's fields
  // The closed window is removed by a deferred delete, so the posted DeferredDelete events are
  // flushed before the QPointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// The window closes only when every dataset could be closed.
TEST_F(FrmMain, ClosingTheWindowKeepsItOpenWhileChangesCannotBeSaved) {
  // Each case opens one changed dataset and closes the main window with a preset answer to the
  // save question: 0 saves, 2 discards and 4 keeps working, as in the five-button question;
  // folderRemoved deletes the folder so the save fails.
  const struct {
    const char* what;
    int choice;
    bool folderRemoved;  // saving fails
    bool windowClosed;
  } kCases[] = {{"saved", 0, false, true},
                {"save fails", 0, true, false},
                {"continue working", 4, false, false},
                {"not saved", 2, false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    test::FakePlatform fake;
    test::TempFolder dir;
    const std::string file = dir.Path("data.mvl");
    ASSERT_TRUE(test::WriteSampleDataset(file));
    ui::TfrmMain frmMain;
    std::vector<std::string> kept{"nothing yet"};
    // onRunEnding receives the files open when the run ends; kept stays at its marker when the
    // window does not close.
    frmMain.onRunEnding = [&kept](const std::vector<std::string>& files) { kept = files; };
    frmMain.OpenFiles({file});
    ASSERT_EQ(frmMain.Shell().Datasets().Count(), 1);
    // Touch makes the dataset changed, so closing must ask the one question checked below.
    frmMain.Shell().Datasets().Current()->Touch();
    if (c.folderRemoved) std::filesystem::remove_all(dir.path());
    frmMain.show();
    fake.prompts.choices = {c.choice};
    // close returns whether the window agreed to close.
    EXPECT_EQ(frmMain.close(), c.windowClosed);
    ASSERT_EQ(fake.prompts.questions.size(), 1u);
    EXPECT_EQ(fake.prompts.questions[0].caption, "Нужно ли сохранить файл?");
    EXPECT_EQ(frmMain.isVisible(), !c.windowClosed);
    EXPECT_EQ(frmMain.Shell().Datasets().Count(), c.windowClosed ? 0 : 1);
    // Only a window that closed reports the file list, and the list holds the file even when the
    // answer was not to save.
    EXPECT_EQ(kept, c.windowClosed ? std::vector<std::string>{file} : std::vector<std::string>{"nothing yet"});
  }
}

// Files from another instance are opened by the idle timer, not while a modal window is up.
TEST_F(FrmMain, QueuedFilesOpenWhenTheWindowIsIdle) {
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string file = dir.Path("x.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(file));
  ui::TfrmMain frmMain;
  frmMain.show();
  // Builds the same bytes another instance would send to have a file opened.
  const std::string record = EncodeInstanceMessage(OpenFileMessage(file));
  frmMain.Shell().HandleInstanceMessage(std::vector<std::uint8_t>(record.begin(), record.end()));
  // The message only queues the file; nothing is opened inside the call itself.
  EXPECT_EQ(frmMain.Shell().Datasets().Count(), 0);
  // qWaitFor spins the event loop for up to 3000 ms so the idle timer can open the queued file.
  EXPECT_TRUE(QTest::qWaitFor([&] { return frmMain.Shell().Datasets().Count() == 1; }, 3000));
  EXPECT_EQ(frmMain.findChild<QTabWidget*>(QStringLiteral("tabPages"))->count(), 2);
}

TEST_F(FrmMain, DroppedDataFilesAreOpened) {
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string file = dir.Path("вал.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(file));
  ui::TfrmMain frmMain;
  QMimeData data;
  // One local file and one web address: the drag is accepted and only the local file is opened.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file)), QUrl(QStringLiteral("https://example.org/x.mvl"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frmMain, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&frmMain, &drop);
  // The dropped file is opened from the event loop, hence the wait instead of a direct check.
  EXPECT_TRUE(QTest::qWaitFor([&] { return frmMain.Shell().Datasets().Count() == 1; }, 2000));
  EXPECT_EQ(frmMain.Shell().Datasets().Spc(0)->fileName, file);
  // Nothing but web addresses: not taken.
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/x.mvl"))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  // The event is set to not accepted first, so a false result shows the window refused it rather
  // than leaving an earlier state.
  refused.setAccepted(false);
  QApplication::sendEvent(&frmMain, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

// Runs the real QtPrompts dialog rather than the fake one, checking that all five buttons appear
// and which index each answer returns.
TEST_F(FrmMain, TheCloseQuestionHasFiveButtons) {
  test::UiApp();
  ui::QtPrompts prompts;
  platform::ChoiceRequest request;
  request.caption = "Нужно ли сохранить файл?";
  request.text = "Вы хотите сохранить файл\r\n/данные/вал.mvl";
  request.buttons = {"Сохранить", "Сохранить все", "Не сохранять", "Не сохранять все", "Продолжить работу"};
  // cancelButton 4 names the button that Escape selects.
  request.cancelButton = 4;
  QStringList shown;
  test::WhenModal([&](QWidget* modal) {
    test::SaveScreenshot(*modal, "close_question.png");
    for (const QPushButton* button : modal->findChildren<QPushButton*>()) shown << button->text();
    // Button N carries the object name btnChoiceN, so clicking btnChoice3 makes Choose return 3.
    modal->findChild<QPushButton*>(QStringLiteral("btnChoice3"))->click();
  });
  EXPECT_EQ(prompts.Choose(request), 3);
  // Both lists are sorted first, since only the set of buttons is checked, not their layout order.
  shown.sort();
  QStringList expected{"Сохранить", "Сохранить все", "Не сохранять", "Не сохранять все", "Продолжить работу"};
  expected.sort();
  EXPECT_EQ(shown, expected);
  // Escape is "Продолжить работу".
  test::WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_EQ(prompts.Choose(request), 4);
}

// Another program rewrote the file after it was opened, and put its old time back: the save asks
// what to do, with the file kept locked while the question is open, and each answer does what it
// says. The same question guards both kinds of data file.
TEST_F(FrmMain, SavingOverAFileAnotherProgramRewroteAsksFirst) {
  using namespace std::chrono_literals;
  test::FakePlatform fake;
  ui::QtPrompts prompts;
  // The real prompts stand in for the fake's for this test, so the question is a real QMessageBox
  // with real buttons.
  test::ScopedService<platform::IPrompts> asking(&prompts);
  test::TempFolder dir;
  // The first three Answer values are the button indices clicked below: 0 saves elsewhere, 1
  // overwrites, 2 cancels; Escape is sent as a key instead.
  enum class Answer { SaveAs, Overwrite, Cancel, Escape };
  const struct {
    bool msa;
    Answer answer;
  } kCases[] = {{false, Answer::SaveAs}, {false, Answer::Overwrite}, {false, Answer::Cancel},
                {false, Answer::Escape}, {true, Answer::Overwrite},  {true, Answer::Cancel}};
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.msa ? "msa " : "spc ") << static_cast<int>(c.answer));
    const std::string ext = c.msa ? ".msa" : ".mvl";
    // Each case uses its own numbered files, so no case sees the files of the one before.
    const std::string path = dir.Path("file" + std::to_string(++n) + ext);
    const std::string other = dir.Path("other" + std::to_string(n) + ext);
    std::string error;
    // Ours, opened and changed; theirs, written over it by another program with the old time.
    const auto write = [&](const std::string& text) {
      if (c.msa) {
        TDatasetMSA ds;
        ds.purpose = text;
        return WriteMsaFile(ds, path, error);
      }
      TDatasetSPC ds;
      ds.processName = text;
      return WriteSpcFile(ds, path, error);
    };
    // Reads that text back from a file, or "?" when reading fails.
    const auto textIn = [&](const std::string& file) {
      if (c.msa) {
        const MsaReadResult read = ReadMsaFile(file);
        return read.Ok() ? read.dataset->purpose : std::string("?");
      }
      const SpcReadResult read = ReadSpcFile(file);
      return read.Ok() ? read.dataset->processName : std::string("?");
    };
    ASSERT_TRUE(write("открытый"));
    std::unique_ptr<TDatasetMSA> msa;
    std::unique_ptr<TDatasetSPC> spc;
    if (c.msa) {
      ASSERT_TRUE(LoadMsaFile(path, msa));
      msa->purpose = "наш";
      msa->Touch();
    } else {
      spc = LoadDatasetFile(path);
      ASSERT_NE(spc, nullptr);
      spc->processName = "наш";
      spc->Touch();
    }
    // The identity taken right after loading is what the save later compares against.
    const std::optional<FileIdentity> opened = IdentityOf(path);
    ASSERT_TRUE(opened);
    // The longer text makes the contents differ, while the utimensat call below sets both times
    // back to the opened modification time, so the time alone cannot show the rewrite.
    ASSERT_TRUE(write("чужой, длиннее"));
    const timespec times[2] = {{opened->modifiedSeconds, opened->modifiedNanoseconds},
                               {opened->modifiedSeconds, opened->modifiedNanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const std::string theirs = test::ReadFileBytes(path);
    // Only the save-as case gets a file dialog answer; the other cases expect no dialog at all.
    if (c.answer == Answer::SaveAs) fake.fileDialogs.choices.push_back(other);
    fake.fileDialogs.asked.clear();

    QString asked;
    QStringList buttons;
    bool lockedWhileAsking = false;
    test::WhenModal([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) asked = box->text();
      for (const QPushButton* button : modal->findChildren<QPushButton*>()) buttons << button->text();
      // A second lock on the same file with a zero wait must time out while the question is open.
      FileUpdateLock second;
      int code = 0;
      lockedWhileAsking = !second.Acquire(path, 0ms, code) && second.TimedOut();
      if (c.answer == Answer::Escape) {
        QTest::keyClick(modal, Qt::Key_Escape);
      } else {
        modal->findChild<QPushButton*>(QStringLiteral("btnChoice%1").arg(static_cast<int>(c.answer)))->click();
      }
    });
    // The question comes up inside this save call, so the handler above has answered it before
    // saved is known.
    const bool saved = c.msa ? SaveMsaDatasetFile(*msa, false) : SaveDatasetFile(*spc, false);
    EXPECT_EQ(asked.toStdString(), "Файл " + path + " был изменен другой программой после открытия");
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Отмена", "Перезаписать", "Сохранить как..."}));
    EXPECT_TRUE(lockedWhileAsking);
    switch (c.answer) {
      case Answer::SaveAs:
        EXPECT_TRUE(saved);
        EXPECT_EQ(fake.fileDialogs.asked.size(), 1u);
        // Saving elsewhere leaves the other program's bytes in the original file as they were.
        EXPECT_EQ(test::ReadFileBytes(path), theirs);
        EXPECT_EQ(textIn(other), "наш");
        break;
      case Answer::Overwrite:
        EXPECT_TRUE(saved);
        EXPECT_TRUE(fake.fileDialogs.asked.empty());
        EXPECT_EQ(textIn(path), "наш");
        break;
      case Answer::Cancel:
      case Answer::Escape:
        EXPECT_FALSE(saved);
        EXPECT_TRUE(fake.fileDialogs.asked.empty());  // no save dialog either
        EXPECT_EQ(test::ReadFileBytes(path), theirs);
        EXPECT_FALSE(std::filesystem::exists(other));
        break;
    }
    if (saved) {
      // Saved: the file is ours now, the next save asks nothing.
      fake.fileDialogs.asked.clear();
      EXPECT_TRUE(c.msa ? SaveMsaDatasetFile(*msa, false) : SaveDatasetFile(*spc, false));
      EXPECT_TRUE(fake.fileDialogs.asked.empty());
    }
  }
}

// request.check is called with each typed password, and the dialog stays open until it returns
// true.
TEST_F(FrmMain, PasswordPromptStaysOpenUntilThePasswordIsRight) {
  test::FakePlatform fake;
  ui::QtPrompts prompts;
  platform::PasswordRequest request;
  request.caption = "Укажите пароль";
  request.text = "Для доступа к файлу \"x.mvl\" требуется указать пароль";
  std::vector<std::string> tried;
  request.check = [&tried](const std::string& typed) {
    tried.push_back(typed);
    return typed == "верный";
  };
  test::WhenModal([](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
    auto* buttons = modal->findChild<QDialogButtonBox*>();
    edit->setText(QStringLiteral("неверный"));
    buttons->button(QDialogButtonBox::Ok)->click();
    // After a wrong password and Ok the dialog is still shown.
    EXPECT_TRUE(modal->isVisible());
    edit->setText(QStringLiteral("верный"));
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_TRUE(prompts.AskPassword(request));
  // Both attempts reached check, in the order they were typed.
  EXPECT_EQ(tried, (std::vector<std::string>{"неверный", "верный"}));
}

// Both the Exit command and Ctrl+Q must hide the window; the wait lets the close run through the
// event loop.
TEST_F(FrmMain, ExitClosesTheWindowFromMenuAndKeyboard) {
  const struct {
    const char* how;
    std::function<void(ui::TfrmMain&)> exit;
  } kCases[] = {
      {"menu", [](ui::TfrmMain& w) { w.findChild<QAction*>(QStringLiteral("actExit"))->trigger(); }},
      {"Ctrl+Q", [](ui::TfrmMain& w) { QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.how);
    ui::TfrmMain frmMain;
    ASSERT_TRUE(ShownActive(frmMain));
    c.exit(frmMain);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frmMain.isVisible(); }, 2000));
  }
}

// The windows that follow a load (the password prompt of a protected file, the error of a
// damaged one) stay in front: the load's progress window, ended before them, never comes up over
// them, however long they stay open.
TEST_F(FrmMain, NoProgressWindowOverThePromptOrTheErrorAfterALoad) {
  test::FakePlatform fake;
  ui::QtProgress progress;
  ui::QtPrompts prompts;
  ui::QtMessageWindows messages;
  test::ScopedService<platform::IProgress> useProgress(&progress);
  test::ScopedService<platform::IPrompts> usePrompts(&prompts);
  test::ScopedService<platform::IMessageWindows> useMessages(&messages);
  test::TempFolder dir;
  // This file is written with a password hash and the flag asking for a password on open; the
  // handler never enters a password, so its opening shows the prompt and then a message.
  const std::string secret = dir.Path("secret.mvl");
  {
    auto ds = test::SampleDataset("Секрет");
    ds->responsible = "Иванов И.И.";
    ds->passwordHash = *PasswordHash("abcde");
    ds->accessFlags |= access_flag::kPasswordOnOpen;
    std::string error;
    ASSERT_TRUE(WriteSpcFile(*ds, secret, error)) << error;
  }
  const std::string damaged = dir.Path("damaged.mvl");
  ASSERT_TRUE(test::WriteSampleDataset(damaged));
  const std::string whole = test::ReadFileBytes(damaged);
  // The sample file loses its last 9 bytes, which the load must reject.
  test::WriteFileBytes(damaged, whole.substr(0, whole.size() - 9));

  const struct {
    const char* what;
    std::string file;
    QStringList windows;  // the modal windows the opening shows, in order
  } kCases[] = {
      {"protected", secret, {"frmPassword", "messageWindow"}},
      {"damaged", damaged, {"messageWindow"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ui::TfrmMain frmMain;
    frmMain.show();
    QStringList seen;
    QList<int> progressShown;
    // Each window is looked at well after the progress window's delay, then closed; the next
    // one is waited for meanwhile.
    std::function<void(QWidget*)> look = [&](QWidget* modal) {
      // The wait is twice kProgressShowDelayMs, so a progress window still pending would be
      // visible by now.
      QTest::qWait(ui::kProgressShowDelayMs * 2);
      seen << modal->objectName();
      int shown = 0;
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible()) ++shown;
      }
      progressShown << shown;
      EXPECT_EQ(QApplication::activeModalWidget(), modal);
      // The handler registers itself again before closing the window, so it is in place for the
      // next one, until as many windows as the case lists have been seen.
      if (seen.size() < c.windows.size()) test::WhenModal(look);
      modal->close();
    };
    test::WhenModal(look);
    // OpenFiles runs from inside the event loop, as it does when started by a user command.
    test::RunInEventLoop([&] { frmMain.OpenFiles({c.file}); });
    EXPECT_EQ(seen, c.windows);
    // No progress dialog was visible at any of the windows seen.
    EXPECT_EQ(progressShown, QList<int>(c.windows.size(), 0));
    // Neither file ends up open after its windows are closed.
    EXPECT_EQ(frmMain.Shell().Datasets().Count(), 0);
  }
}

// The About command shows a QMessageBox whose caption is fixed and whose text begins with the
// program name and version.
TEST_F(FrmMain, AboutNamesProgramAndVersion) {
  ui::TfrmMain frmMain;
  QString caption, text;
  test::WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    box->accept();
  });
  frmMain.findChild<QAction*>(QStringLiteral("actAbout"))->trigger();
  EXPECT_EQ(caption, QStringLiteral("О программе"));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Morvalen " MV_VERSION))) << text.toStdString();
}

}  // namespace
}  // namespace mv
