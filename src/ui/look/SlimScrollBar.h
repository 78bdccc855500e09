#pragma once

class QAbstractScrollArea;

namespace pendril {

// The main window's scroll bars: a slim rounded handle in a neutral grey that reads on both
// schemes, no arrows and no track, instead of the desktop style's full bar.
namespace SlimScrollBar {

void apply(QAbstractScrollArea& area);

} // namespace SlimScrollBar
} // namespace pendril
