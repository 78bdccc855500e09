/*
 * Turns the KWin scripts' D-Bus calls into Qt signals. Each call is first checked to come from the
 * bus name stored by setKWin, and window details arrive as text and become KWinWindow values.
 */
#include "KWinScriptCallbacks.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace pendril {
namespace {

KWinWindow windowOf(const QString& id, const QString& desktopFile, const QString& windowClass,
                    const QString& processID)
{
    bool ok = false;
    const qint64 pid = processID.toLongLong(&ok);
    // Text that isn't a number, or is 0 or negative (the script sends "0" when KWin knows no
    // process), gives 0: "1234" gives 1234, "" gives 0.
    return KWinWindow{id, desktopFile, windowClass, ok && pid > 0 ? pid : 0};
}

} // namespace

bool KWinScriptCallbacks::fromKWin()
{
    // A direct call from C++ code, not through the bus, has no sender to check and is let through.
    if (!calledFromDBus()) {
        return true;
    }
    // While no KWin name is stored, every bus caller is refused, even one that holds KWin's name.
    if (!m_kwin.isEmpty() && message().service() == m_kwin) {
        return true;
    }
    // The caller gets an AccessDenied error, and the wrapping slot emits no signal.
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only KWin may call this."));
    return false;
}

void KWinScriptCallbacks::windowAdded(const QString& id, const QString& desktopFile,
                                      const QString& windowClass, const QString& processID)
{
    if (fromKWin()) {
        emit added(windowOf(id, desktopFile, windowClass, processID));
    }
}

void KWinScriptCallbacks::windowRemoved(const QString& id)
{
    if (fromKWin()) {
        emit removed(id);
    }
}

void KWinScriptCallbacks::windowActivated(const QString& id, const QString& desktopFile,
                                          const QString& windowClass, const QString& processID)
{
    if (fromKWin()) {
        emit activated(windowOf(id, desktopFile, windowClass, processID));
    }
}

void KWinScriptCallbacks::scriptFinished(const QString& name)
{
    if (fromKWin()) {
        emit finished(name);
    }
}

} // namespace pendril
