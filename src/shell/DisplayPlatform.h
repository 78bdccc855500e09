#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pendril {

// How the program shows its windows in this session. A native Wayland client cannot place a
// window, and the popover must open under the tray item, so in a Wayland session the program
// runs through XWayland wherever that exists, unless the user chose a platform themselves.
namespace DisplayPlatform {

// What the session's variables say, read before the application is made.
struct Session {
    QByteArray userChoice;     // QT_QPA_PLATFORM, or a -platform argument
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display;     // DISPLAY
    static Session current(int argc, const char* const* argv);
};

// The platform to give the application as its -platform argument (not in the environment, which
// the apps the program starts would inherit), or none to leave Qt's own choice. Through XWayland,
// with Wayland itself as the fallback should XWayland not answer.
std::optional<QByteArray> choice(const Session& session);

// Whether windows can be placed on this Qt platform; where not, the popover opens as an ordinary
// window that the compositor places.
bool placesWindows(const QString& platformName);

// Whether the session's display places and stacks the program's windows as it asks: an X11
// session does; a Wayland compositor decides for itself, for XWayland's windows too.
bool stacksAsAsked(const Session& session);

} // namespace DisplayPlatform

} // namespace pendril
