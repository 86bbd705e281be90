// The window-wide keyboard walk of tests/ui/mnemonics.h.

#include "mnemonics.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <map>

#include "ui_test_app.h"

namespace mv::test {

// The letter a text underlines ("&Файл": "ф"), "" for none ("&&" is a plain ampersand).
QString MnemonicLetter(const QString& text) {
  for (qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0 && at + 1 < text.size();
       at = text.indexOf(QLatin1Char('&'), at + 2)) {
    if (text.at(at + 1) != QLatin1Char('&')) return text.mid(at + 1, 1).toLower();
  }
  return {};
}

// Over the window as it shows now: the visible mnemonics of its menu bar, tab bars, buttons,
// check boxes and labelled fields are unique, and Alt with each letter, sent to the window as a
// keyboard does, opens the menu, shows the tab, takes the focus to the field, or presses the
// button (whose click is kept from running: its signals are blocked while it is pressed).
// Buttons that open a menu of their own are checked for uniqueness only.
void ExpectWorkingMnemonics(QWidget* window) {
  MakeActive(window);
  const std::string name = window->objectName().toStdString() + " \"" + window->windowTitle().toStdString() + "\"";
  std::map<QString, QString> seen;  // letter -> the text that has it
  const auto note = [&](const QString& text) {
    const QString letter = MnemonicLetter(text);
    if (letter.isEmpty()) return letter;
    const auto [it, added] = seen.emplace(letter, text);
    if (!added) {
      ADD_FAILURE() << name << ": Alt+" << letter.toStdString() << " is drawn in \"" << it->second.toStdString()
                    << "\" and in \"" << text.toStdString() << "\"";
    }
    return letter;
  };
  const auto press = [&](const QString& letter) {
    // The key of a Russian letter has no Latin name, so the event carries the letter's text as a
    // keyboard's does (QTest's key names cover Latin letters only).
    const auto key = static_cast<Qt::Key>(letter.toUpper().at(0).unicode());
    QTest::sendKeyEvent(QTest::Press, window, key, letter, Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, window, key, letter, Qt::AltModifier);
    QApplication::processEvents();
  };

  if (auto* bar = window->findChild<QMenuBar*>(); bar && bar->isVisible()) {
    for (QAction* action : bar->actions()) {
      if (!action->isVisible() || !action->menu()) continue;
      const QString letter = note(action->text());
      if (letter.isEmpty()) continue;
      press(letter);
      QWidget* popup = QApplication::activePopupWidget();
      EXPECT_EQ(popup, action->menu()) << name << ": Alt+" << letter.toStdString() << " for the menu \""
                                       << action->text().toStdString() << "\"";
      if (popup) popup->close();
      QApplication::processEvents();
    }
  }
  for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
    if (!tabs->isVisible()) continue;
    for (int i = 0; i < tabs->count(); ++i) {
      const QString letter = note(tabs->tabText(i));
      if (letter.isEmpty() || !tabs->isTabEnabled(i)) continue;
      const int before = tabs->currentIndex();
      press(letter);
      EXPECT_EQ(tabs->currentIndex(), i) << name << ": Alt+" << letter.toStdString() << " for the tab \""
                                         << tabs->tabText(i).toStdString() << "\"";
      tabs->setCurrentIndex(before);
      QApplication::processEvents();
    }
  }
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisible() || !label->buddy()) continue;
    const QString letter = note(label->text());
    if (letter.isEmpty() || !label->buddy()->isEnabled()) continue;
    window->setFocus();
    press(letter);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == label->buddy() || label->buddy()->isAncestorOf(focus)))
        << name << ": Alt+" << letter.toStdString() << " for \"" << label->text().toStdString() << "\"";
  }
  // Every button's signals are held while the letters are pressed, so that a letter reaching
  // another button than the one it is drawn on shows as a failure, not as a dialog.
  std::vector<QPointer<QAbstractButton>> all;
  std::vector<bool> wasChecked;
  std::vector<bool> wasBlocked;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    all.emplace_back(b);
    wasChecked.push_back(b->isChecked());
    wasBlocked.push_back(b->blockSignals(true));
  }
  for (const QPointer<QAbstractButton>& button : all) {
    if (!button) continue;  // a hidden page made again meanwhile
    if (!button->isVisible() || qobject_cast<QTabBar*>(button->parentWidget())) continue;
    const QString letter = note(button->text());
    if (letter.isEmpty() || !button->isEnabled()) continue;
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->menu()) continue;
    const bool checked = button->isChecked();
    press(letter);
    if (!button) {
      ADD_FAILURE() << name << ": Alt+" << letter.toStdString() << " took its button away";
      continue;
    }
    EXPECT_TRUE(button->isDown() || button->isChecked() != checked)
        << name << ": Alt+" << letter.toStdString() << " for the button \"" << button->text().toStdString() << "\"";
    // The pressed look ends and the (held) click goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isDown(); }, 1000));
    // Every button as it was (a radio button is unchecked by checking the one that was).
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] && wasChecked[i]) all[i]->setChecked(true);
    }
    button->setChecked(checked);
  }
  // Buttons of a page made again meanwhile are gone; the others get their signals back.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i]) all[i]->blockSignals(wasBlocked[i]);
  }
}

}  // namespace mv::test
