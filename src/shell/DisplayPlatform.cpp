/*
 * Reads the session's display variables and any -platform argument, then decides whether to send
 * Qt through XWayland and whether windows can be placed and stacked as asked.
 */
#include "DisplayPlatform.h"

#include "platform/linux/x11/X11FrontAppSource.h"

namespace pendril::DisplayPlatform {

Session Session::current(int argc, const char* const* argv)
{
    QByteArray userChoice = qgetenv("QT_QPA_PLATFORM");
    // The last -platform pair wins, and a trailing -platform with no value is ignored; with argv
    // "pendril -platform xcb", argc is 3 and the loop sets userChoice to "xcb".
    for (int at = 1; at + 1 < argc; ++at) {
        const QByteArrayView argument(argv[at]);
        if (argument == "-platform" || argument == "--platform") {
            userChoice = argv[at + 1];
        }
    }
    return Session{userChoice, qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"),
                   qgetenv("DISPLAY")};
}

std::optional<QByteArray> choice(const Session& session)
{
    // Steers Qt only when the user chose nothing, an X11 display exists and the session is
    // Wayland; otherwise Qt picks its own platform.
    if (!session.userChoice.isEmpty() || session.x11Display.isEmpty() ||
        !X11FrontAppSource::isWaylandSession(session.sessionType, session.waylandDisplay)) {
        return std::nullopt;
    }
    // Qt tries the listed platforms in order, xcb first, then wayland.
    return QByteArrayLiteral("xcb;wayland");
}

bool placesWindows(const QString& platformName)
{
    return !platformName.startsWith(QLatin1String("wayland"));
}

bool stacksAsAsked(const Session& session)
{
    return !X11FrontAppSource::isWaylandSession(session.sessionType, session.waylandDisplay);
}

} // namespace pendril::DisplayPlatform
