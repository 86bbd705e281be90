/*
 * Drives the settings dialog through its widgets, found by object name, while a fake platform
 * records log lines, message boxes, shell opens and file-dialog answers. The fixture adds the
 * standard event sounds, one default input profile and one named gauge, and it saves the static
 * font-chooser hook and the application font so tests can replace both and have them put back
 * afterwards. Each test builds the window over the fixture's config, sound, gauge and profile
 * sets, works it by keys and clicks, and then checks those sets after accept or reject. Edits to
 * gauges, profiles and sounds reach the sets only through OK.
 */
#include "ui/settings_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "support/bytes.h"
#include "support/fake_platform.h"
#include "ui/gauge_windows.h"
#include "mnemonics.h"
#include "ui_test_app.h"

namespace mv {
namespace {

// Finds a descendant by object name. A missing widget is recorded as a non-fatal failure that
// names it, and the null pointer is still returned to the caller.
template <class W>
W* Child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

class SettingsWindow : public ::testing::Test {
 protected:
  // The ASSERTs stop the test at once if the default profile or the gauge cannot be added. Gauge 1
  // gets a name so that the gauge list has an entry to show.
  void SetUp() override {
    test::UiApp();
    AddStandardEventDefaults(sounds);
    ASSERT_TRUE(profiles.AddDefaultProfile());
    ASSERT_TRUE(gages.AddNew());
    gages.Item(1)->name = "Микрометр";
    // Saved here because FontDialogGives replaces this static hook, and the replacement would
    // otherwise stay in place after the test.
    m_savedChooser = ui::SettingsWindow::chooseFont;
    m_savedFont = QApplication::font();
  }
  void TearDown() override {
    // Puts back the chooser hook and the application font, which the appearance test changes when
    // it accepts a 12-point system font.
    ui::SettingsWindow::chooseFont = m_savedChooser;
    QApplication::setFont(m_savedFont);
  }
  // Both folders point into the temporary folder. The window built with both flags set has seven
  // pages, and the one built with neither has six.
  SettingsWindowLogic::Options Options(bool additional = false, bool debug = false) {
    SettingsWindowLogic::Options o;
    o.version = "0.1.0";
    o.additionalInstance = additional;
    o.debugMode = debug;
    o.programFolder = dir.path();
    o.soundFolder = dir.Path("Sys/Sound");
    return o;
  }
  // The font dialog answers with this font.
  void FontDialogGives(const QString& family, int points) {
    // Family and size are captured by value, so the lambda stays valid after this call returns. It
    // ignores the parent, initial font and title it is given, and it always answers with a font.
    ui::SettingsWindow::chooseFont = [family, points](QWidget*, const QFont&, const QString&) {
      return std::optional<QFont>(QFont(family, points));
    };
  }

  test::FakePlatform fake;
  test::TempFolder dir;
  TEventSoundSet sounds;
  TInputProfileSet profiles;
  TGageSet gages;
  // Declared after dir, sounds and profiles because members are initialised in declaration order,
  // and this initialiser uses all three.
  ConfigFile config{dir.path(), sounds, profiles};

 private:
  // decltype gives the hook's exact type, so the saved value can be assigned back unchanged.
  decltype(ui::SettingsWindow::chooseFont) m_savedChooser;
  QFont m_savedFont;
};

TEST_F(SettingsWindow, PagesTitleAndTheNoteOfAnAdditionalSession) {
  ui::SettingsWindow first(config, sounds, gages, profiles, Options());
  first.show();
  EXPECT_EQ(first.windowTitle(), "Настройки системы Morvalen");
  auto* pages = Child<QTabWidget>(&first, "tabPages");
  QStringList names;
  for (int i = 0; i < pages->count(); ++i) names << pages->tabText(i);
  EXPECT_EQ(names, (QStringList{"Общие", "Папки", "Расчеты", "Внешний вид", "Типы файлов", "Информация"}));
  // Only the window built as an additional session shows this note.
  EXPECT_FALSE(Child<QLabel>(&first, "lblAdditionalSession")->isVisible());
  // kFileTypes selects index 4, the fifth tab.
  first.ShowPage(ui::SettingsWindow::kFileTypes);
  EXPECT_EQ(pages->currentIndex(), 4);

  ui::SettingsWindow second(config, sounds, gages, profiles, Options(true, true));
  second.show();
  EXPECT_EQ(Child<QTabWidget>(&second, "tabPages")->count(), 7);
  EXPECT_TRUE(Child<QLabel>(&second, "lblAdditionalSession")->isVisible());
  EXPECT_EQ(Child<QLabel>(&second, "lblAdditionalSession")->text(), "Настройки дополнительного сеанса не сохраняются !");
  EXPECT_NE(Child<QPushButton>(&second, "btnResetColumns"), nullptr);
  // Each page's commands by the keyboard, over the whole window; the folders' "Открыть" buttons
  // are reached by Tab from their fields and draw no letter.
  auto* secondPages = Child<QTabWidget>(&second, "tabPages");
  // For each page, a control without a letter shows up as an empty string, and their count must
  // equal the number of btnOpen buttons on that page. The page is made current before the keyboard
  // check so that the check runs with that page on screen.
  for (int i = 0; i < secondPages->count(); ++i) {
    std::vector<QString> letters = test::Mnemonics(secondPages->widget(i));
    const auto opens = secondPages->widget(i)->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^btnOpen")));
    EXPECT_EQ(std::count(letters.begin(), letters.end(), QString()), static_cast<std::ptrdiff_t>(opens.size()));
    secondPages->setCurrentIndex(i);
    SCOPED_TRACE(secondPages->tabText(i).toStdString());
    test::ExpectWorkingMnemonics(&second);
  }
}

TEST_F(SettingsWindow, GeneralPageSwitchesGaugesAndProfilesReachTheirListsAndOk) {
  ui::SettingsWindow window(config, sounds, gages, profiles, Options());
  window.show();
  auto* autoSave = Child<QCheckBox>(&window, "chkSwitch4");
  EXPECT_EQ(autoSave->text(), "Автоматически со&хранять наборы данных");
  EXPECT_EQ(Child<QCheckBox>(&window, "chkSwitch3")->text(), "При отстутствии наборов данных показывать окно &приветствия");
  // Space toggles the focused checkbox, so automatic saving is switched on in the window but not
  // yet in config.
  QTest::keyClick(autoSave, Qt::Key_Space);
  EXPECT_EQ(Child<QLabel>(&window, "lblProfilesCaption")->text(), "Профили ввода исходных данных (1):");

  // Registered before the click that opens the list, because the list runs modally and the click
  // returns only after Escape closes it.
  test::WhenModal([](QWidget* list) {
    EXPECT_EQ(list->windowTitle(), "Средства измерений, подключаемые к компьютеру");
    QTest::keyClick(list, Qt::Key_Escape);
  });
  QTest::mouseClick(Child<QPushButton>(&window, "btnGauges"), Qt::LeftButton);
  // The first log line records the opening of the gauge list along with the gauge count, which is
  // 1 from SetUp.
  EXPECT_EQ(fake.log.lines.front(), "Open gages: #gages=1");

  EXPECT_FALSE(config.autoSaveDatasets);
  // Return presses the default button, which accepts the dialog, writes the switch to config and
  // adds the final log line.
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_TRUE(config.autoSaveDatasets);
  EXPECT_EQ(fake.log.lines.back(), "System setup changed");
}

TEST_F(SettingsWindow, GaugeAndProfileEditsTakeEffectWithOkOnly) {
  // The rejected round runs first on the same fixture sets. Because it leaves them at one gauge
  // and one profile, the accepted round starts from the same counts.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    ui::SettingsWindow window(config, sounds, gages, profiles, Options());
    window.show();
    // The editor opened by btnAddProfile gets the name and is confirmed with Return. The caption
    // then counts two profiles, even though the set itself still holds one.
    test::WhenModal([](QWidget* editor) {
      editor->findChild<QLineEdit*>("edtName")->setText(QStringLiteral("Второй"));
      QTest::keyClick(editor->findChild<QLineEdit*>("edtName"), Qt::Key_Return);
    });
    QTest::mouseClick(Child<QPushButton>(&window, "btnAddProfile"), Qt::LeftButton);
    EXPECT_EQ(Child<QLabel>(&window, "lblProfilesCaption")->text(), "Профили ввода исходных данных (2):");
    // The answer is queued before the click because deleting asks for confirmation. This removes
    // the only gauge from the window's copy.
    test::WhenModal([this](QWidget* list) {
      fake.messages.answers.push_back(true);
      QTest::mouseClick(list->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
      QTest::keyClick(list, Qt::Key_Escape);
    });
    QTest::mouseClick(Child<QPushButton>(&window, "btnGauges"), Qt::LeftButton);
    // The program's lists are untouched while the window is open.
    EXPECT_EQ(gages.Count(), 1);
    EXPECT_EQ(profiles.Count(), 1);
    QTest::keyClick(&window, ok ? Qt::Key_Return : Qt::Key_Escape);
    EXPECT_EQ(window.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    // After OK the gauge list is empty and marked modified. After Escape it is unchanged and
    // unmodified.
    EXPECT_EQ(gages.Count(), ok ? 0 : 1);
    EXPECT_EQ(gages.IsModified(), ok);
    ASSERT_EQ(profiles.Count(), ok ? 2 : 1);
    if (ok) {
      EXPECT_EQ(profiles.Item(2)->name, "Второй");
    }
  }
}

TEST_F(SettingsWindow, FoldersPageDefaultsOpenAndTheLogOfAChangedFolder) {
  ui::SettingsWindow window(config, sounds, gages, profiles, Options());
  window.show();
  // Index 1 is the folders page.
  Child<QTabWidget>(&window, "tabPages")->setCurrentIndex(1);
  auto* data = Child<QLineEdit>(&window, "edtFolder1");
  EXPECT_TRUE(Child<QLineEdit>(&window, "edtFolder0")->isReadOnly());
  EXPECT_TRUE(Child<QLineEdit>(&window, "edtFolder4")->isReadOnly());
  EXPECT_EQ(Child<QLabel>(&window, "lblNextSession")->text(), "(*)  Вступит в действие только в следующем сеансе работы");
  data->clear();
  QTest::keyClicks(data, "/srv/spc");
  // The open button passes the field's current text to the shell.
  QTest::mouseClick(Child<QPushButton>(&window, "btnOpen1"), Qt::LeftButton);
  EXPECT_EQ(fake.shellOpen.opened, std::vector<std::string>{"/srv/spc"});
  QTest::mouseClick(Child<QPushButton>(&window, "btnDefaultFolders"), Qt::LeftButton);
  // Field 1 corresponds to the first entry of the folder list, both in the defaults and in
  // config.folders.
  EXPECT_EQ(data->text().toStdString(), ConfigFile::DefaultFolders()[0]);
  // Appending a character makes the folder differ from its default, so accepting reports
  // foldersChanged and logs the full folder list.
  QTest::keyClicks(data, "2");
  window.accept();
  ASSERT_TRUE(window.Applied());
  EXPECT_TRUE(window.Applied()->foldersChanged);
  EXPECT_EQ(config.folders[0], ConfigFile::DefaultFolders()[0] + "2");
  EXPECT_EQ(fake.log.lines.back(), "System setup changed. Folders: " + config.FolderListText());
}

TEST_F(SettingsWindow, CalculationsPageSetsTheNonconformityUnit) {
  ui::SettingsWindow window(config, sounds, gages, profiles, Options());
  // The window is never shown here; accept still writes the combo's choice.
  auto* unit = Child<QComboBox>(&window, "cmbLevelUnit");
  EXPECT_EQ(unit->itemText(0), " Авто (не более 100 PPM, далее - %)");
  unit->setCurrentIndex(1);
  window.accept();
  // config.levelUnit stores the chosen index, here 1.
  EXPECT_EQ(config.levelUnit, 1);
}

TEST_F(SettingsWindow, AppearancePageFontsAndSounds) {
  ui::SettingsWindow window(config, sounds, gages, profiles, Options());
  window.show();
  Child<QTabWidget>(&window, "tabPages")->setCurrentIndex(3);
  // The family is taken from the current application font so the fake dialog answers with a family
  // that exists.
  const QString family = QApplication::font().family();

  // A size of 15 is outside the allowed 8 to 14 for the system font, so the choice is refused with
  // a message.
  FontDialogGives(family, 15);
  QTest::mouseClick(Child<QPushButton>(&window, "btnSystemFont"), Qt::LeftButton);
  ASSERT_FALSE(fake.messages.shown.empty());
  const std::string refusal = "Недопустимо выбирать размер системного шрифта менее 8 и более 14";
  EXPECT_EQ(fake.messages.shown.back().text, refusal);
  // The same 15-point font is taken as the graphics font only if its charset is Cyrillic;
  // otherwise the window asks the non-Cyrillic question instead.
  QTest::mouseClick(Child<QPushButton>(&window, "btnGraphicsFont"), Qt::LeftButton);
  const bool cyrillic = ui::FontDescrOf(QFont(family, 15)).charset == TFontDescr::kCyrillic;
  if (cyrillic) {
    EXPECT_EQ(window.Logic().setup.graphicsFont.size, 15);
    EXPECT_TRUE(Child<QLabel>(&window, "lblGraphicsFont")->text().endsWith(", 15 пт"));
  } else {
    EXPECT_EQ(fake.messages.shown.back().text, NonCyrillicFontQuestion());
  }
  // The queued "yes" answers a question if the window asks one for this font. The size 12 lies
  // within 8 to 14, so the setup takes it.
  FontDialogGives(family, 12);
  fake.messages.answers.push_back(true);
  QTest::mouseClick(Child<QPushButton>(&window, "btnSystemFont"), Qt::LeftButton);
  EXPECT_EQ(window.Logic().setup.systemFont.size, 12);
  test::SaveScreenshot(window, "settings.png");

  // Sounds: a file outside the sound folder is refused and the dialog comes again.
  auto* table = Child<QTableWidget>(&window, "tblSounds");
  ASSERT_GT(table->rowCount(), 0);
  table->setCurrentCell(0, 0);
  // The first file lies outside the sound folder and is refused, so the dialog is asked a second
  // time. That second choice is inside the folder, and the table then shows only its file name.
  fake.fileDialogs.choices = {std::string("/tmp/bell.wav"), dir.Path("Sys/Sound") + "/Гонг.wav"};
  QTest::mouseClick(Child<QPushButton>(&window, "btnSoundFile"), Qt::LeftButton);
  EXPECT_EQ(fake.fileDialogs.asked.size(), 2u);
  EXPECT_EQ(table->item(0, 1)->text(), "Гонг.wav");
  QTest::mouseClick(Child<QPushButton>(&window, "btnSoundSilent"), Qt::LeftButton);
  EXPECT_EQ(table->item(0, 1)->text(), "Без звука");
  // Once the event is set to silent, trying it reports that no sound is chosen.
  QTest::mouseClick(Child<QPushButton>(&window, "btnSoundTry"), Qt::LeftButton);
  EXPECT_EQ(fake.messages.shown.back().text, "Звук не выбран для текущего события");

  // Accepting writes the font to config and applies it to the application at once, and it stores
  // the silent kind for event 1.
  window.accept();
  EXPECT_EQ(config.systemFont.size, 12);
  EXPECT_EQ(QApplication::font().pointSize(), 12);  // applied at once
  EXPECT_EQ(sounds.Item(1)->soundKind, static_cast<std::uint8_t>(SoundKind::Silent));

  // The second window starts from the saved config. Its default-fonts and default-sound buttons
  // change only its own copies, so reject leaves the 12-point font and the silent sound in place.
  ui::SettingsWindow again(config, sounds, gages, profiles, Options());
  QTest::mouseClick(Child<QPushButton>(&again, "btnDefaultFonts"), Qt::LeftButton);
  EXPECT_EQ(again.Logic().setup.systemFont, TFontDescr{});
  QTest::mouseClick(Child<QPushButton>(&again, "btnSoundDefault"), Qt::LeftButton);
  again.reject();  // Cancel undoes the sound choice
  EXPECT_EQ(sounds.Item(1)->soundKind, static_cast<std::uint8_t>(SoundKind::Silent));
  EXPECT_EQ(config.systemFont.size, 12);
}

TEST_F(SettingsWindow, AFontTakesItsFamilyCutToWholeCharactersAndItsStyle) {
  QFont font(QStringLiteral("Очень длинное название шрифта для проверки"), 11);
  font.setBold(true);
  font.setItalic(true);
  // The expected name keeps the first 30 characters, 26 Cyrillic letters and 4 spaces, so it ends
  // in a space. With bold and italic both set the style is 3.
  const TFontDescr d = ui::FontDescrOf(font);
  EXPECT_EQ(d.name, "Очень длинное название шрифта ");
  EXPECT_EQ(d.size, 11);
  EXPECT_EQ(d.style, 3);
  EXPECT_EQ(ui::QFontOf(d).bold(), true);
  EXPECT_EQ(ui::QFontOf(d).pointSize(), 11);
}

TEST_F(SettingsWindow, FileTypesInformationAndAdministrationPages) {
  // Debug mode is on, so the page holding btnResetColumns is present.
  ui::SettingsWindow window(config, sounds, gages, profiles, Options(false, true));
  window.show();
  window.ShowPage(ui::SettingsWindow::kFileTypes);
  auto* types = Child<QTableWidget>(&window, "tblFileTypes");
  // Each of the three rows holds extension, description, application count and chosen application
  // in columns 0 to 3.
  ASSERT_EQ(types->rowCount(), 3);
  EXPECT_EQ(types->horizontalHeaderItem(2)->text(), " К-во приложений");
  EXPECT_EQ(types->item(0, 0)->text(), "mvl");
  EXPECT_EQ(types->item(1, 1)->text(), "Файл данных MSA");
  EXPECT_EQ(types->item(2, 3)->text(), "<не выбрано>");
  auto* assign = Child<QPushButton>(&window, "btnAssignFileTypes");
  EXPECT_EQ(assign->text(), "&Назначить \"Morvalen\" текущим приложением для открытия этих типов файлов");
  // "No" declines the warning that assigning file types may affect other programs, so one message
  // is shown and nothing is assigned.
  fake.messages.answers.push_back(false);
  QTest::mouseClick(assign, Qt::LeftButton);
  ASSERT_EQ(fake.messages.shown.size(), 1u);
  EXPECT_TRUE(fake.messages.shown[0].text.starts_with("Данное действие может повлиять"));
  // Lets the table lay out before visualItemRect is read; otherwise the rectangle may not match
  // where the row is drawn.
  QApplication::processEvents();
  const QPoint first = types->visualItemRect(types->item(0, 0)).center();
  // A click selects row 0, and a double click on it shows that type's details as the second
  // message.
  QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, first);
  QTest::mouseDClick(types->viewport(), Qt::LeftButton, {}, first);
  ASSERT_EQ(fake.messages.shown.size(), 2u);
  EXPECT_TRUE(fake.messages.shown[1].text.starts_with("Тип файла:  Файл данных SPC"));
  // Row 2 is selected and its details come through the button rather than a double click.
  types->setCurrentCell(2, 0);
  QTest::mouseClick(Child<QPushButton>(&window, "btnFileTypeDetails"), Qt::LeftButton);
  ASSERT_EQ(fake.messages.shown.size(), 3u);
  EXPECT_TRUE(fake.messages.shown[2].text.starts_with("Тип файла:  Файл обмена данными измерений"));

  // The information text begins with the version passed in Options.
  EXPECT_TRUE(Child<QPlainTextEdit>(&window, "txtInformation")->toPlainText().startsWith("Morvalen 0.1.0"));
  // Seeds the column-width area with a non-zero first byte, so the reset is visible as that byte
  // becoming zero.
  config.SetArea(OwnedArea::kColumnWidths, "\x50");
  QTest::mouseClick(Child<QPushButton>(&window, "btnResetColumns"), Qt::LeftButton);
  EXPECT_EQ(config.Area(OwnedArea::kColumnWidths)[0], '\0');
}

}  // namespace
}  // namespace mv
