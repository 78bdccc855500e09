#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QtGlobal>

namespace pendril {

// A window as the KWin script tells it.
struct KWinWindow {
    QString id;
    QString desktopFile;
    QString windowClass;
    // 0 when KWin did not know it.
    qint64 processID = 0;
};

// The object the KWin scripts call back on the session bus. Any program on that bus could call
// it, so a call from anyone but the current owner of KWin's name is refused.
class KWinScriptCallbacks : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pendril.KWinFrontApp")

public:
    static inline const QString path = QStringLiteral("/org/pendril/KWinFrontApp");
    static inline const QString interface = QStringLiteral("org.pendril.KWinFrontApp");

    using QObject::QObject;

    // KWin's unique name on the bus now; empty while KWin is gone.
    void setKWin(const QString& uniqueName) { m_kwin = uniqueName; }

public slots:
    // Called over D-Bus by the scripts, every value as text.
    Q_SCRIPTABLE void windowAdded(const QString& id, const QString& desktopFile,
                                  const QString& windowClass, const QString& processID);
    Q_SCRIPTABLE void windowRemoved(const QString& id);
    Q_SCRIPTABLE void windowActivated(const QString& id, const QString& desktopFile,
                                      const QString& windowClass, const QString& processID);
    Q_SCRIPTABLE void scriptFinished(const QString& name);

signals:
    void added(const pendril::KWinWindow& window);
    void removed(const QString& id);
    void activated(const pendril::KWinWindow& window);
    void finished(const QString& name);

private:
    bool fromKWin();

    QString m_kwin;
};

} // namespace pendril
