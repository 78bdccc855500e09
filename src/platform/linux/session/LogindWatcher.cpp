/*
 * Tracks sleep and the screen lock by combining logind on the system bus with the screensaver on
 * the session bus. Every call is asynchronous, and its reply is handled in a lambda later. For
 * sleep, PrepareForSleep(true) emits willSleep and then releases the delay inhibitor;
 * PrepareForSleep(false) emits didWake and asks for a new one. For the lock, the session's object
 * path is looked up first; its LockedHint is then read and followed through PropertiesChanged,
 * while the screensaver's state is read and followed separately. updateLocked ORs the two and
 * emits only on a change.
 */
#include "LogindWatcher.h"

#include "core/base/Log.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace pendril {
namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

LogindWatcher::LogindWatcher(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                             const QString& sessionID, QObject* parent)
    : QObject(parent)
    , m_system(systemBus)
    , m_session(sessionBus)
{
    if (!m_system.isConnected()) {
        Log::line(QStringLiteral("no system bus: sleep and the screen lock are not watched"));
        // Counts as the one logged logind problem, so logindFailed stays silent from here on.
        m_logindReported = true;
    } else {
        // Naming the service makes the bus deliver only what its current owner sends.
        m_system.connect(logindService, logindPath, managerInterface,
                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
        // The inhibitor is requested at once, so one is held before the first sleep arrives.
        takeInhibitor();
        findSession(sessionID);
    }
    if (m_session.isConnected()) {
        m_session.connect(screensaverService, screensaverPath, screensaverInterface,
                          QStringLiteral("ActiveChanged"), this,
                          SLOT(screensaverActiveChanged(bool)));
        const QDBusMessage ask = QDBusMessage::createMethodCall(
            screensaverService, screensaverPath, screensaverInterface, QStringLiteral("GetActive"));
        auto* call = new QDBusPendingCallWatcher(m_session.asyncCall(ask), this);
        connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<bool> reply = *w;
            // No screensaver is no lock from it.
            if (!reply.isError()) {
                // The initial state goes through the same slot as the signal, so updateLocked
                // alone decides whether to emit.
                screensaverActiveChanged(reply.value());
            }
            w->deleteLater();
        });
    }
}

void LogindWatcher::prepareForSleep(bool start)
{
    // A repeat of the current state is ignored, so a duplicate signal neither emits twice nor
    // touches the inhibitor again. At startup a PrepareForSleep(false) does nothing.
    if (start == m_asleep) {
        return;
    }
    m_asleep = start;
    // willSleep is emitted before the inhibitor is released, so receivers called directly have run
    // while logind still waits.
    if (start) {
        emit willSleep();
        // Handled: logind may go on.
        m_inhibitor.reset();
    } else {
        emit didWake();
        takeInhibitor();
    }
}

void LogindWatcher::takeInhibitor()
{
    // At most one Inhibit call is outstanding and at most one inhibitor is held; a request while
    // either is true does nothing.
    if (m_inhibitor || m_inhibitorAsked) {
        return;
    }
    m_inhibitorAsked = true;
    const QString why = QStringLiteral("Stop counting focus time before the computer sleeps");
    QDBusMessage ask = QDBusMessage::createMethodCall(logindService, logindPath, managerInterface,
                                                      QStringLiteral("Inhibit"));
    // Inhibit takes what to block, who blocks it, why, and the mode; "delay" lets sleep proceed
    // once the descriptor is closed.
    ask << QStringLiteral("sleep") << QCoreApplication::applicationName() << why
        << QStringLiteral("delay");
    auto* call = new QDBusPendingCallWatcher(m_system.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // Cleared before the reply is examined, so a failed request can be tried again at the next
        // wake.
        m_inhibitorAsked = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            logindFailed(QStringLiteral("couldn't delay sleep"), w);
        } else if (!m_asleep && reply.value().isValid()) {
            m_inhibitor = reply.value();
        }
        w->deleteLater();
    });
}

void LogindWatcher::findSession(const QString& sessionID)
{
    QDBusMessage ask =
        sessionID.isEmpty()
            ? QDBusMessage::createMethodCall(logindService, logindPath, managerInterface,
                                             QStringLiteral("GetSessionByPID"))
            : QDBusMessage::createMethodCall(logindService, logindPath, managerInterface,
                                             QStringLiteral("GetSession"));
    // logind takes the pid as an unsigned 32-bit value, hence the cast.
    if (sessionID.isEmpty()) {
        ask << static_cast<uint>(QCoreApplication::applicationPid());
    } else {
        ask << sessionID;
    }
    auto* call = new QDBusPendingCallWatcher(m_system.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            logindFailed(QStringLiteral("couldn't find the login session"), w);
        } else {
            // The session path becomes known only here, so watching the lock hint has to wait for
            // this reply.
            watchSession(reply.value().path());
        }
        w->deleteLater();
    });
}

void LogindWatcher::watchSession(const QString& path)
{
    m_sessionPath = path;
    // Subscribes to property changes of this one session object, sent from logind's service name.
    m_system.connect(logindService, path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                     this, SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    // Read once after subscribing, so the hint is known even if it never changes.
    readLockedHint();
}

void LogindWatcher::readLockedHint()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(logindService, m_sessionPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    ask << sessionInterface << QStringLiteral("LockedHint");
    auto* call = new QDBusPendingCallWatcher(m_system.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError()) {
            setLockedHint(reply.value().variant().toBool());
        }
        w->deleteLater();
    });
}

void LogindWatcher::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated)
{
    // The same object reports changes for other interfaces too; only the session interface carries
    // LockedHint.
    if (interface != sessionInterface) {
        return;
    }
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint != changed.constEnd()) {
        setLockedHint(hint->toBool());
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        readLockedHint();
    }
}

void LogindWatcher::screensaverActiveChanged(bool active)
{
    m_screensaverActive = active;
    updateLocked();
}

void LogindWatcher::setLockedHint(bool on)
{
    m_lockedHint = on;
    updateLocked();
}

void LogindWatcher::updateLocked()
{
    // Example: hint false and screensaver true gives locked. The hint turning true afterwards
    // leaves locked unchanged and emits nothing.
    const bool locked = m_lockedHint || m_screensaverActive;
    if (locked == m_locked) {
        return;
    }
    m_locked = locked;
    if (locked) {
        emit screenLocked();
    } else {
        emit screenUnlocked();
    }
}

void LogindWatcher::logindFailed(const QString& what, QDBusPendingCallWatcher* call)
{
    // One line is enough: without logind every call fails the same way.
    if (m_logindReported) {
        return;
    }
    m_logindReported = true;
    const QDBusError error = call->error();
    Log::line(what + QStringLiteral(": ") + error.name() + QStringLiteral(" ") + error.message());
}

} // namespace pendril
