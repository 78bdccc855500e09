#include "UnavailableFrontAppSource.h"
#include "platform/FrontAppSource.h"
#include "platform/linux/kwin/KWinFrontAppSource.h"
#include "platform/linux/wayland/WlrFrontAppSource.h"
#include "platform/linux/x11/X11FrontAppSource.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace pendril {
namespace {

// A compositor answers at once; one that does not within this is stalled, and the start goes on.
constexpr std::chrono::milliseconds probeWait(1000);

} // namespace

std::unique_ptr<FrontAppSource> makeSystemFrontAppSource(AppCatalog& catalog)
{
    const bool wayland = X11FrontAppSource::isWaylandSession(qgetenv("XDG_SESSION_TYPE"),
                                                             qgetenv("WAYLAND_DISPLAY"));
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        const WlrToplevels::Offer offer = WlrToplevels::probe({}, probeWait);
        // A stalled compositor that is not KWin is taken for one that offers the toplevels:
        // its answers come when it does.
        if (offer == WlrToplevels::Offer::offered ||
            (offer == WlrToplevels::Offer::noAnswer && !KWinFrontAppSource::kwinOnBus(bus))) {
            // Our windows carry our desktop file's name natively and our class through XWayland.
            return std::make_unique<WlrFrontAppSource>(
                std::make_shared<WlrToplevels>(), catalog,
                QStringList{QGuiApplication::desktopFileName(),
                            QCoreApplication::applicationName()});
        }
    }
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
