#pragma once

#include <QString>

#include <array>

namespace pendril {

// The main window's panes in sidebar order; `general` to `goals` are the settings panes.
enum class Pane { statistics, general, timer, focus, music, goals, whatsNew };

inline constexpr std::array allPanes{Pane::statistics, Pane::general, Pane::timer,   Pane::focus,
                                     Pane::music,      Pane::goals,   Pane::whatsNew};

// "Statistics", "General", "Timer", "Focus", "Music", "Goals", "What's New".
QString title(Pane pane);

// The symbol name drawn before the title in the sidebar.
QString symbol(Pane pane);

// General, Timer, Focus, Music and Goals.
bool isSettingsPane(Pane pane);

} // namespace pendril
