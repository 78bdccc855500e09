#pragma once

namespace pendril {

// Gives the program's windows and dialogs its icon from the icon theme, the first time a window
// is made. Not at start: the first look into the icon theme reads the theme's index files, and
// the tray item need not wait for an icon only windows show.
void useAppWindowIcon();

} // namespace pendril
