#pragma once
// F1 in any window of the program: the user guide's section for that window (or the dataset page
// in front) in a text window, read from the guide the program carries in its resources.

class QObject;

namespace mv::ui {

// Installs the F1 handler on the application (once).
void InstallHelpKey();

// The guide's section for the window or page holding `focus` (or the active window's), shown.
void ShowHelpFor(QObject* focus);

}  // namespace mv::ui
