#pragma once

#include "KWinScriptCallbacks.h"
#include "KWinScripting.h"
#include "platform/AppCatalog.h"
#include "platform/FrontAppSource.h"
#include "platform/linux/apps/AppNaming.h"

#include <QDBusConnection>
#include <QHash>

#include <chrono>
#include <memory>

class QDBusServiceWatcher;
class QTimer;

namespace pendril {

// The app in front on KDE Plasma (5 and 6, Wayland or X11), told by a script that Pendril loads
// into KWin for the session: it calls back at each activation and as windows come and go. An
// app is its process (else, for a window KWin knows no process of, its desktop-file name or
// class), named by the desktop's one rule (AppNaming) from its desktop-file name, its process
// and its window class. Our own windows and the moments with no window active between two leave
// the app before in front; no window active for longer, or the desktop's, means no app is in
// front. When KWin restarts, the script is loaded again.
class KWinFrontAppSource : public FrontAppSource {
    Q_OBJECT

public:
    static inline const QString scriptName = QStringLiteral("pendril-front-app");
    // How long no window may be active before no app is in front: KWin activates none between
    // two windows for a moment.
    static constexpr std::chrono::milliseconds noneActiveWait{300};

    // `ownPid` is this process (never reported).
    KWinFrontAppSource(QDBusConnection bus, AppCatalog& catalog, qint64 ownPid,
                       QObject* parent = nullptr);
    ~KWinFrontAppSource() override;

    // Whether KWin is on the bus and the script could be sent to it.
    static bool kwinOnBus(const QDBusConnection& bus);

    bool available() const override { return m_available; }
    RunningAppPtr frontmost() const override { return m_front; }
    QList<RunningAppPtr> runningApps() override;

private:
    void kwinChanged(const QString& owner);
    void activated(const KWinWindow& window);
    RunningAppPtr appOf(const KWinWindow& window) const;
    static AppClues cluesOf(const KWinWindow& window);

    QDBusConnection m_bus;
    AppNaming m_naming;
    qint64 m_ownPid;
    std::shared_ptr<KWinScripting> m_scripting;
    KWinScriptCallbacks* m_callbacks;
    QDBusServiceWatcher* m_kwinWatcher;
    QTimer* m_noneActive;
    // The windows the script told of, by their id, in the order they came.
    QHash<QString, KWinWindow> m_windows;
    QStringList m_windowOrder;
    RunningAppPtr m_front;
    bool m_available = false;
};

} // namespace pendril
