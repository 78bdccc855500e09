#include "platform/ActivationMonitor.h"
#include "platform/MouseDownMonitor.h"
#include "platform/linux/x11/X11ActivationMonitor.h"
#include "platform/linux/x11/X11MouseDownMonitor.h"

#include <QGuiApplication>

namespace pendril {
namespace {

// The program's windows are X windows: in an X11 session, and through XWayland under GNOME,
// KWin or sway alike.
bool windowsOnXServer()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

} // namespace

std::unique_ptr<MouseDownMonitor> makeSystemMouseDownMonitor()
{
    if (!windowsOnXServer()) {
        return nullptr;
    }
    return std::make_unique<X11MouseDownMonitor>(XcbConnection::open());
}

std::unique_ptr<ActivationMonitor> makeSystemActivationMonitor()
{
    if (!windowsOnXServer()) {
        return nullptr;
    }
    return std::make_unique<X11ActivationMonitor>(XcbConnection::open());
}

} // namespace pendril
