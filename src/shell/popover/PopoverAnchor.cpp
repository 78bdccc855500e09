#include "PopoverAnchor.h"

#include <cmath>

namespace pendril::PopoverAnchor {

namespace {

QRect deviceGeometry(const ScreenArea& screen)
{
    return {screen.geometry.topLeft(),
            QSize(int(std::lround(screen.geometry.width() * screen.ratio)),
                  int(std::lround(screen.geometry.height() * screen.ratio)))};
}

const ScreenArea* screenAt(QPoint logical, const QList<ScreenArea>& screens)
{
    for (const ScreenArea& screen : screens) {
        if (screen.geometry.contains(logical)) {
            return &screen;
        }
    }
    return nullptr;
}

// The corner of the free area that the panel borders: a bottom panel's is at the bottom, a left
// panel's at the left; without a panel, the top right, where trays most often are.
QRect panelCorner(const ScreenArea& screen)
{
    const QRect& free = screen.available;
    const QRect& whole = screen.geometry;
    const bool panelLeftOnly = free.left() > whole.left() && free.right() == whole.right();
    const bool panelBottomOnly = free.bottom() < whole.bottom() && free.top() == whole.top();
    return {QPoint(panelLeftOnly ? free.left() : free.right(),
                   panelBottomOnly ? free.bottom() : free.top()),
            QSize(1, 1)};
}

const ScreenArea* screenAtDevice(QPoint device, const QList<ScreenArea>& screens)
{
    for (const ScreenArea& screen : screens) {
        if (deviceGeometry(screen).contains(device)) {
            return &screen;
        }
    }
    return nullptr;
}

QPoint logicalOn(QPoint device, const ScreenArea& screen)
{
    const QPoint origin = screen.geometry.topLeft();
    const QPointF offset = QPointF(device - origin) / (screen.ratio > 0 ? screen.ratio : 1);
    return origin + QPoint(int(std::floor(offset.x())), int(std::floor(offset.y())));
}

} // namespace

std::optional<QPoint> toLogical(QPoint device, const QList<ScreenArea>& screens)
{
    if (const ScreenArea* screen = screenAtDevice(device, screens)) {
        return logicalOn(device, *screen);
    }
    return std::nullopt;
}

Resolved resolve(const std::optional<TrayAnchor>& tray, const std::optional<QPoint>& pointer,
                 const QList<ScreenArea>& screens)
{
    if (tray) {
        if (tray->devicePixels) {
            const QPoint point = tray->rect.topLeft();
            if (point.x() > 0 && point.y() > 0) {
                // Read as the X screen's pixels, or as given: hosts scaled by their toolkit
                // (GTK's) send their own logical pixels, which on an evenly scaled desktop are
                // ours. The pointer, on the item when it was clicked, tells the two apart.
                std::optional<Resolved> asDevice;
                if (const ScreenArea* screen = screenAtDevice(point, screens)) {
                    asDevice = Resolved{QRect(logicalOn(point, *screen), QSize(1, 1)), *screen};
                }
                std::optional<Resolved> asGiven;
                if (const ScreenArea* screen = screenAt(point, screens)) {
                    asGiven = Resolved{QRect(point, QSize(1, 1)), *screen};
                }
                if (asDevice && asGiven && pointer) {
                    const auto distance = [&pointer](const Resolved& r) {
                        return (r.anchor.topLeft() - *pointer).manhattanLength();
                    };
                    return distance(*asGiven) < distance(*asDevice) ? *asGiven : *asDevice;
                }
                if (asDevice) {
                    return *asDevice;
                }
                if (asGiven && pointer && screenAt(*pointer, screens) != nullptr) {
                    return *asGiven;
                }
            }
        } else if (const ScreenArea* screen = screenAt(tray->rect.center(), screens)) {
            return {tray->rect, *screen};
        }
    }
    if (pointer) {
        if (const ScreenArea* screen = screenAt(*pointer, screens)) {
            return {QRect(*pointer, QSize(1, 1)), *screen};
        }
    }
    if (screens.isEmpty()) {
        return {QRect(0, 0, 1, 1), ScreenArea{}};
    }
    return {panelCorner(screens.first()), screens.first()};
}

} // namespace pendril::PopoverAnchor
