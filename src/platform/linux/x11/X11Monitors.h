#pragma once

#include <QList>
#include <QRect>

namespace pendril::X11Monitors {

// The monitors the X server joins into its one screen (Xinerama), in the screen's pixels, the
// first as the server lists it first; none off X11 or where the server tells of none. The toolkit
// sees such a screen as one, across the seams between the monitors.
QList<QRect> read();

} // namespace pendril::X11Monitors
