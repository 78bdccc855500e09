#pragma once

class QScrollArea;

namespace pendril {

// The look of every scrolling column: the surface under it shows through (no frame, and neither
// the viewport nor the scrolled widget fills itself with a palette colour) and the bar is the
// slim one. QScrollArea::setWidget turns the widget's fill on, so apply this after it.
namespace ScrollSurface {

void apply(QScrollArea& area);

// For a column with nothing inside that Tab reaches (statistics, release notes): while there is
// something to scroll it is itself a stop, so the arrow and page keys scroll it, with the look's
// ring inside its edge; with nothing to scroll Tab passes it by.
void scrollsByKeyboard(QScrollArea& area);

} // namespace ScrollSurface
} // namespace pendril
