#include "DesktopScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace pendril {

QList<ScreenArea> desktopScreens()
{
    QList<ScreenArea> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const ScreenArea area{screen->geometry(), screen->availableGeometry(),
                              screen->devicePixelRatio()};
        if (screen == primary) {
            areas.prepend(area);
        } else {
            areas.append(area);
        }
    }
    return areas;
}

std::optional<ScreenArea> screenHolding(const QRect& rect, const QList<ScreenArea>& screens)
{
    for (const ScreenArea& screen : screens) {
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
