#pragma once

class QScrollArea;

namespace pendril {

// The look of every scrolling column: the surface under it shows through (no frame, and neither
// the viewport nor the scrolled widget fills itself with a palette colour) and the bar is the
// slim one. QScrollArea::setWidget turns the widget's fill on, so apply this after it.
namespace ScrollSurface {

void apply(QScrollArea& area);

} // namespace ScrollSurface
} // namespace pendril
