#pragma once
// F1 in any window of the program: the manual's page for that window (or the dataset page in
// front) in a help window, read from the manual the program carries in its resources
// (docs/manual at :/help/manual, with the pictures its pages show). Links between the pages
// are followed in the window; links out of the manual open in the desktop's browser.

#include <string_view>

class QObject;
class QWidget;

namespace mv::ui {

// Installs the F1 handler on the application (once).
void InstallHelpKey();

// The manual's page for the window or page holding `focus` (or the active window's), shown.
void ShowHelpFor(QObject* focus);

// A page of the manual (a file name in docs/manual, e.g. "index.md") in a new help window.
QWidget* ShowHelpPage(std::string_view page, QWidget* parent = nullptr);

}  // namespace mv::ui
