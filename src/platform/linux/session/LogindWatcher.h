#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class QDBusPendingCallWatcher;

namespace pendril {

// System sleep and the screen lock, from logind on the system bus and the screensaver on the
// session bus. Before each sleep logind waits for a delay inhibitor held here until "will sleep"
// has been handled, so that the time asleep is not credited to the app in front. The screen
// counts as locked while logind's hint for this session or the screensaver says so.
//
// Signals count only from the current owner of the service's name: any client could send one.
// Without logind the machine is never asleep; every call is asynchronous, so a bus that hangs
// never holds up the program.
class LogindWatcher : public QObject {
    Q_OBJECT

public:
    static inline const QString logindService = QStringLiteral("org.freedesktop.login1");
    static inline const QString logindPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    static inline const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    static inline const QString screensaverService = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString screensaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
    static inline const QString screensaverInterface =
        QStringLiteral("org.freedesktop.ScreenSaver");

    // `sessionID` names this login session (XDG_SESSION_ID); when empty, logind is asked for
    // the session of this process.
    LogindWatcher(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                  const QString& sessionID, QObject* parent = nullptr);

    bool isAsleep() const { return m_asleep; }
    bool isLocked() const { return m_locked; }
    // Whether a sleep inhibitor is held now.
    bool holdsInhibitor() const { return m_inhibitor.has_value(); }

signals:
    void willSleep();
    void didWake();
    void screenLocked();
    void screenUnlocked();

private slots:
    void prepareForSleep(bool start);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void screensaverActiveChanged(bool active);

private:
    void takeInhibitor();
    void findSession(const QString& sessionID);
    void watchSession(const QString& path);
    void readLockedHint();
    void setLockedHint(bool on);
    void updateLocked();
    void logindFailed(const QString& what, QDBusPendingCallWatcher* call);

    QDBusConnection m_system;
    QDBusConnection m_session;
    std::optional<QDBusUnixFileDescriptor> m_inhibitor;
    bool m_inhibitorAsked = false;
    QString m_sessionPath;
    bool m_logindReported = false;
    bool m_asleep = false;
    bool m_lockedHint = false;
    bool m_screensaverActive = false;
    bool m_locked = false;
};

} // namespace pendril
