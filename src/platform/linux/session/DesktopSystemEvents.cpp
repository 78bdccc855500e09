/*
 * Relays the machine's sleep, wake, screen-lock and screen-sleep events from two watchers onto
 * this object's SystemEvents signals. Both watchers are children of this object, so they live and
 * die with it. Only the screen watcher is kept in a member, because setScreensWatched starts and
 * stops it.
 */
#include "DesktopSystemEvents.h"

#include "LogindWatcher.h"
#include "platform/linux/x11/DpmsScreenWatcher.h"
#include "platform/linux/x11/XcbConnection.h"

#include <QDBusConnection>

namespace pendril {

DesktopSystemEvents::DesktopSystemEvents(QObject* parent)
    : SystemEvents(parent)
{
    // An unset XDG_SESSION_ID yields an empty string, and the watcher then asks logind for this
    // process's session instead.
    auto* logind = new LogindWatcher(QDBusConnection::systemBus(), QDBusConnection::sessionBus(),
                                     qEnvironmentVariable("XDG_SESSION_ID"), this);
    connect(logind, &LogindWatcher::willSleep, this, &SystemEvents::willSleep);
    connect(logind, &LogindWatcher::didWake, this, &SystemEvents::didWake);
    connect(logind, &LogindWatcher::screenLocked, this, &SystemEvents::screenLocked);
    connect(logind, &LogindWatcher::screenUnlocked, this, &SystemEvents::screenUnlocked);

    m_screens = new DpmsScreenWatcher(DpmsScreenWatcher::x11Probe(XcbConnection::open()),
                                      DpmsScreenWatcher::pollMilliseconds, this);
    connect(m_screens, &DpmsScreenWatcher::screensDidSleep, this, &SystemEvents::screensDidSleep);
    connect(m_screens, &DpmsScreenWatcher::screensDidWake, this, &SystemEvents::screensDidWake);
}

void DesktopSystemEvents::setScreensWatched(bool watched)
{
    if (watched) {
        m_screens->start();
    } else {
        m_screens->stop();
    }
}

} // namespace pendril
