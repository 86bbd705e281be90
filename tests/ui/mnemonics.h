#pragma once
// The keyboard checks the windows of this folder share: every button, check box and labelled
// field has a mnemonic of its own; and, over a whole window as the user sees it (its menu bar,
// tab bars and the page in front), no two visible mnemonics share a letter and each one, pressed
// as Alt+letter, reaches what it underlines.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QString>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

#include "ui_test_app.h"

namespace mv {
namespace test {

// The mnemonic letters of the buttons, check boxes and labels with a buddy below `root` (the
// dialog's OK and Cancel, which Enter and Escape serve, left out), each text's letter in small
// letters; "" for a text without one.
inline std::vector<QString> Mnemonics(QWidget* root) {
  std::vector<QString> letters;
  const auto letter = [](const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toLower() : QString();
  };
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (qobject_cast<QDialogButtonBox*>(button->parentWidget())) continue;
    // The corner button of a table, the scroll arrows of a tab bar: no text to mark.
    if (button->text().isEmpty() && !qobject_cast<QPushButton*>(button) && !qobject_cast<QCheckBox*>(button)) continue;
    letters.push_back(letter(button->text()));
  }
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->buddy()) letters.push_back(letter(label->text()));
  }
  return letters;
}

// Every text has a mnemonic and no two share one, except the letters named in `shared`.
inline void ExpectOwnMnemonics(QWidget* root, const QString& shared = {}) {
  std::vector<QString> letters = Mnemonics(root);
  for (const QString& l : letters) EXPECT_FALSE(l.isEmpty()) << root->objectName().toStdString();
  std::sort(letters.begin(), letters.end());
  for (std::size_t i = 1; i < letters.size(); ++i) {
    if (!letters[i].isEmpty() && letters[i] == letters[i - 1] && !shared.contains(letters[i])) {
      ADD_FAILURE() << root->objectName().toStdString() << ": mnemonic " << letters[i].toStdString() << " twice";
    }
  }
}

// The letter a text underlines ("&Файл": "ф"), "" for none ("&&" is a plain ampersand).
inline QString MnemonicLetter(const QString& text) {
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
inline void ExpectWorkingMnemonics(QWidget* window) {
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
    const int key = letter.toUpper().at(0).unicode();
    QTest::keyClick(window, static_cast<Qt::Key>(key), Qt::AltModifier);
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
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || qobject_cast<QTabBar*>(button->parentWidget())) continue;
    const QString letter = note(button->text());
    if (letter.isEmpty() || !button->isEnabled()) continue;
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->menu()) continue;
    const bool checked = button->isChecked();
    const QSignalBlocker blocker(button);
    press(letter);
    EXPECT_TRUE(button->isDown() || button->isChecked() != checked)
        << name << ": Alt+" << letter.toStdString() << " for the button \"" << button->text().toStdString() << "\"";
    QTest::qWait(150);  // the pressed look ends and the (blocked) click goes
    button->setDown(false);
    button->setChecked(checked);
  }
}

}  // namespace test

}  // namespace mv
