#pragma once

#include <QString>

namespace pendril {

// The main window's panes in sidebar order; `general` to `goals` are the settings panes.
enum class Pane { statistics, general, timer, focus, music, goals, whatsNew };

// "Statistics", "General", "Timer", "Focus", "Music", "Goals", "What's New".
QString title(Pane pane);

} // namespace pendril
