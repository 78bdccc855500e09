#pragma once

#include <QList>
#include <QRect>

#include <optional>

namespace pendril {

// What the desktop reserves of the X screen for its panels, in the screen's pixels, as the window
// manager and the panels publish it. The toolkit reads only the one work area of the whole
// desktop, and with several monitors gives each monitor's whole rectangle as its free area.
struct DesktopReservations {
    // A band a panel keeps for itself along one edge of the X screen (_NET_WM_STRUT_PARTIAL, or
    // _NET_WM_STRUT along the whole edge).
    struct Band {
        enum class Edge { left, right, top, bottom };
        Edge edge = Edge::top;
        QRect rect;

        friend bool operator==(const Band&, const Band&) = default;
    };

    // _NET_WORKAREA of the current desktop: one rectangle for all monitors.
    std::optional<QRect> workArea;
    // The free area of each monitor, where the window manager publishes it (_GTK_WORKAREAS_Dn).
    QList<QRect> monitorWorkAreas;
    QList<Band> bands;

    friend bool operator==(const DesktopReservations&, const DesktopReservations&) = default;
};

namespace X11Reservations {

// Read on the toolkit's connection; none off X11.
std::optional<DesktopReservations> read();

// The bands of one window's strut (4 or 12 values, as the property holds them) on an X screen
// of `root` size; values of another count give none.
QList<DesktopReservations::Band> bandsOf(const QList<quint32>& strut, const QSize& root);

} // namespace X11Reservations
} // namespace pendril
