/*
 * Builds the list of screens and their free areas for the placement rules from Qt's screens, with
 * the primary screen first. On Wayland, a screen given as free from edge to edge loses a fixed
 * margin. On X11 with several screens, each free area is worked out again from the desktop's
 * reservations in the X screen's pixels and then taken back to logical pixels. desktopMonitors
 * goes further and splits an X screen that spans several monitors into one entry per monitor.
 * Logical and device rectangles keep the screen's origin; only the offset from it is scaled by the
 * device pixel ratio.
 */
#include "DesktopScreens.h"

#include "platform/linux/x11/X11Monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

using Band = DesktopReservations::Band;

// A ratio of zero or less counts as 1, so toLogical never divides by zero.
qreal ratioOf(const ScreenArea& screen)
{
    return screen.ratio > 0 ? screen.ratio : 1;
}

// The X screen's pixels of a screen whose logical geometry keeps its origin and scales its size.
QRect deviceGeometry(const ScreenArea& screen)
{
    const qreal ratio = ratioOf(screen);
    return {screen.geometry.topLeft(), QSize(int(std::lround(screen.geometry.width() * ratio)),
                                             int(std::lround(screen.geometry.height() * ratio)))};
}

QRect toLogical(const QRect& device, const ScreenArea& screen)
{
    const qreal ratio = ratioOf(screen);
    const QPoint origin = screen.geometry.topLeft();
    const QPointF from = QPointF(device.topLeft() - origin) / ratio;
    const QPointF to =
        QPointF(device.topLeft() + QPoint(device.width(), device.height()) - origin) / ratio;
    const QPoint topLeft = origin + QPoint(int(std::ceil(from.x())), int(std::ceil(from.y())));
    const QPoint end = origin + QPoint(int(std::floor(to.x())), int(std::floor(to.y())));
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

// Unlike toLogical, the offset and the size are each rounded to the nearest pixel.
QRect toDevice(const QRect& logical, const ScreenArea& screen)
{
    const qreal ratio = ratioOf(screen);
    const QPoint origin = screen.geometry.topLeft();
    const QPointF from = QPointF(logical.topLeft() - origin) * ratio;
    return {origin + QPoint(int(std::lround(from.x())), int(std::lround(from.y()))),
            QSize(int(std::lround(logical.width() * ratio)),
                  int(std::lround(logical.height() * ratio)))};
}

// Each band that overlaps what is left trims it from the band's edge to one pixel past the band.
// Example: a top band whose bottom is 31 moves the top to 32. Bands are checked against the
// rectangle as already trimmed, so the order of bands can matter.
QRect cutByBands(QRect free, const QList<Band>& bands)
{
    for (const Band& band : bands) {
        if (!band.rect.intersects(free)) {
            continue;
        }
        switch (band.edge) {
        case Band::Edge::left:
            free.setLeft(std::max(free.left(), band.rect.right() + 1));
            break;
        case Band::Edge::right:
            free.setRight(std::min(free.right(), band.rect.left() - 1));
            break;
        case Band::Edge::top:
            free.setTop(std::max(free.top(), band.rect.bottom() + 1));
            break;
        case Band::Edge::bottom:
            free.setBottom(std::min(free.bottom(), band.rect.top() - 1));
            break;
        }
    }
    return free;
}

// Uses the first source the reservations give: per-monitor work areas, then panel bands, then the
// single work area. Without any of them it returns nullopt, and the caller keeps the toolkit's
// area.
std::optional<QRect> freeArea(const QRect& device, const DesktopReservations& reserved)
{
    if (!reserved.monitorWorkAreas.isEmpty()) {
        // The monitor's own entry: the one that covers most of it.
        QRect best;
        qint64 most = 0;
        for (const QRect& area : reserved.monitorWorkAreas) {
            const QRect common = area & device;
            const qint64 size = qint64(common.width()) * common.height();
            // A strict comparison, so the earlier of two equal overlaps wins; the overlap is kept,
            // not the whole work area.
            if (size > most) {
                most = size;
                best = common;
            }
        }
        // No work area touches this screen, so the bands or the single work area are tried next.
        if (most > 0) {
            return best;
        }
    }
    if (!reserved.bands.isEmpty()) {
        return cutByBands(device, reserved.bands);
    }
    if (reserved.workArea) {
        return *reserved.workArea & device;
    }
    return std::nullopt;
}

} // namespace

// Each screen is matched against monitors in device pixels; with fewer than two overlapping
// monitors the screen passes through unchanged.
QList<ScreenArea> splitByMonitors(const QList<ScreenArea>& screens, const QList<QRect>& monitors,
                                  const DesktopReservations& reserved)
{
    QList<ScreenArea> split;
    for (const ScreenArea& screen : screens) {
        const QRect device = deviceGeometry(screen);
        const QRect free = toDevice(screen.available, screen);
        // Found in the X screen's pixels, where the reservations are, then taken to logical ones.
        QList<ScreenArea> parts;
        for (const QRect& monitor : monitors) {
            if (const QRect part = monitor & device; !part.isEmpty()) {
                const QRect partFree = part & free;
                // Parts are already in device pixels, hence ratio 1; a part with no share of the
                // screen's free area falls back to the whole part.
                parts.append({part, partFree.isEmpty() ? part : partFree, 1});
            }
        }
        if (parts.size() < 2) {
            split.append(screen);
            continue;
        }
        // There are at least two parts here, so withReservations does not return early. With ratio
        // 1, deviceGeometry of a part is the part itself.
        for (const ScreenArea& part : withReservations(parts, reserved)) {
            const QRect geometry = toLogical(part.geometry, screen);
            // Clipped to the part; an empty result falls back to the whole part below.
            const QRect available = toLogical(part.available, screen) & geometry;
            split.append({geometry, available.isEmpty() ? geometry : available, screen.ratio});
        }
    }
    return split;
}

QList<ScreenArea> withReservations(QList<ScreenArea> screens, const DesktopReservations& reserved)
{
    // A single screen keeps the free area the toolkit gives it.
    if (screens.size() < 2) {
        return screens;
    }
    for (ScreenArea& screen : screens) {
        const std::optional<QRect> free = freeArea(deviceGeometry(screen), reserved);
        // No reservation covers the screen, or the cut leaves nothing: the toolkit's area stays.
        if (!free || free->isEmpty()) {
            continue;
        }
        const QRect logical = toLogical(*free, screen) & screen.geometry;
        if (!logical.isEmpty()) {
            screen.available = logical;
        }
    }
    return screens;
}

// Example: margins of 4 on each side of a screen 6 wide leave an invalid rectangle, so that screen
// is left alone.
QList<ScreenArea> withUntoldRoom(QList<ScreenArea> screens, const QMargins& room)
{
    for (ScreenArea& screen : screens) {
        const QRect kept = screen.geometry.marginsRemoved(room);
        if (screen.available == screen.geometry && kept.isValid()) {
            screen.available = kept;
        }
    }
    return screens;
}

QList<ScreenArea> desktopScreens()
{
    QList<ScreenArea> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const ScreenArea area{screen->geometry(), screen->availableGeometry(),
                              screen->devicePixelRatio()};
        if (screen == primary) {
            // The primary goes to the front, so screenHolding's fallback and callers reading
            // first() get it.
            areas.prepend(area);
        } else {
            areas.append(area);
        }
    }
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return withUntoldRoom(std::move(areas), untoldWaylandRoom);
    }
    // With several monitors the toolkit gives each one's whole rectangle as its free area.
    if (areas.size() > 1) {
        // When the reservations cannot be read, the toolkit's areas are returned as they are.
        if (const std::optional<DesktopReservations> reserved = X11Reservations::read()) {
            return withReservations(std::move(areas), *reserved);
        }
    }
    return areas;
}

QList<ScreenArea> desktopMonitors()
{
    QList<ScreenArea> screens = desktopScreens();
    // Only the X11 platform has monitors to read.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return screens;
    }
    const QList<QRect> monitors = X11Monitors::read();
    if (monitors.size() < 2) {
        return screens;
    }
    // Unreadable reservations become an empty set, so each part keeps its share of the screen's
    // own free area.
    return splitByMonitors(screens, monitors,
                           X11Reservations::read().value_or(DesktopReservations{}));
}

std::optional<ScreenArea> screenHolding(const QRect& rect, const QList<ScreenArea>& screens)
{
    for (const ScreenArea& screen : screens) {
        // The first match in list order wins, so the primary wins where screens overlap.
        if (screen.geometry.contains(rect.center())) {
            return screen;
        }
    }
    if (screens.isEmpty()) {
        return std::nullopt;
    }
    return screens.first();
}

} // namespace pendril
