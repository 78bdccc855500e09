#pragma once

class QObject;

namespace pendril {

// How high the popover panel floats: above ordinary windows, or among them.
enum class PanelLevel { normal = 0, floating = 3 };

// The panel floats except while the program's main window is the focused window, so that the
// main window can come in front of it. Windows are compared by identity; null means none.
// `closing` is a window about to close, which no longer counts as focused.
PanelLevel panelLevel(const QObject* focused, const QObject* panel, const QObject* closing,
                      const QObject* mainWindow);

} // namespace pendril
