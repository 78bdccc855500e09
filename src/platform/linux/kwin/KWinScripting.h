#pragma once

#include "KWinScripts.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pendril {

// Runs scripts inside KWin through its scripting interface (org.kde.kwin.Scripting): each is
// written to a private folder, loaded under a name of its own and started. Nothing here waits
// for KWin: a script's effects come later, through its callbacks.
class KWinScripting {
public:
    static inline const QString service = QStringLiteral("org.kde.KWin");

    // Scripts call back to `target`.
    KWinScripting(QDBusConnection bus, KWinScripts::CallbackTarget target);
    ~KWinScripting();
    KWinScripting(const KWinScripting&) = delete;
    KWinScripting& operator=(const KWinScripting&) = delete;

    const KWinScripts::CallbackTarget& target() const { return m_target; }

    // Loads the script under this name, after unloading one of that name that a run before this
    // one may have left, and starts it. False when it could not be written or sent.
    bool run(const QString& name, const QByteArray& script);
    // A script that ends by reporting scriptFinished with the name given to `make`, under a name
    // of its own that finished() then unloads.
    bool runOnce(const std::function<QByteArray(const QString& name)>& make);
    // The script of this name reported that it ended: unloads it when it was one of runOnce's.
    void finished(const QString& name);
    void unload(const QString& name);

private:
    QString pathOf(const QString& name) const;
    // Unloads a script of this name, loads the file and starts it; tries again a little later
    // while KWin still holds the name.
    void load(const QString& name, int tries);

    QDBusConnection m_bus;
    KWinScripts::CallbackTarget m_target;
    QTemporaryDir m_folder;
    QSet<QString> m_running;
    quint64 m_next = 0;
    // Ends the answers and retries still due when this goes.
    std::unique_ptr<QObject> m_context;
};

} // namespace pendril
