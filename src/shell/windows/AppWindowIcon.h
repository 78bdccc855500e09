#pragma once

#include <QIcon>

namespace pendril {

// Gives the program's windows and dialogs its icon, the first time a window is made: the icon
// theme's where the program is installed there, else the one compiled in, so the title bar and
// the task bar show it wherever the program runs from. Not at start: the first look into the
// icon theme reads the theme's index files, and the tray item need not wait for an icon only
// windows show.
void useAppWindowIcon();

// The compiled-in icon, drawn at the sizes window managers ask for.
QIcon bundledAppIcon();

} // namespace pendril
