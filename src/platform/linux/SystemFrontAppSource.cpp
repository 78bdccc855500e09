#include "KWinFrontAppSource.h"
#include "UnavailableFrontAppSource.h"
#include "WlrFrontAppSource.h"
#include "X11FrontAppSource.h"
#include "platform/FrontAppSource.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace pendril {

std::unique_ptr<FrontAppSource> makeSystemFrontAppSource(AppCatalog& catalog)
{
    const bool wayland = X11FrontAppSource::isWaylandSession(qgetenv("XDG_SESSION_TYPE"),
                                                             qgetenv("WAYLAND_DISPLAY"));
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (std::shared_ptr<WlrToplevels> toplevels = WlrToplevels::connect()) {
            // Our windows carry our desktop file's name natively and our class through XWayland.
            return std::make_unique<WlrFrontAppSource>(
                std::move(toplevels), catalog,
                QStringList{QGuiApplication::desktopFileName(),
                            QCoreApplication::applicationName()});
        }
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (KWinFrontAppSource::kwinOnBus(bus)) {
        return std::make_unique<KWinFrontAppSource>(bus, catalog,
                                                    QCoreApplication::applicationPid());
    }
    if (!wayland) {
        return std::make_unique<X11FrontAppSource>(catalog);
    }
    return std::make_unique<UnavailableFrontAppSource>();
}

} // namespace pendril
