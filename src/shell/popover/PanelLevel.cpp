/*
 * Picks the panel's stacking level from which window has the focus.
 */
#include "PanelLevel.h"

namespace pendril {

PanelLevel panelLevel(const QObject* focused, const QObject* panel, const QObject* closing,
                      const QObject* mainWindow)
{
    // A focused main window that is also the panel or the closing window still gives floating.
    const bool mainIsFocused = focused != nullptr && focused != panel && focused != closing &&
                               mainWindow != nullptr && focused == mainWindow;
    return mainIsFocused ? PanelLevel::normal : PanelLevel::floating;
}

} // namespace pendril
