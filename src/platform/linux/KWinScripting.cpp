/*
 * Runs JavaScript inside KWin by writing each script into a temporary folder and asking KWin's
 * scripting service over D-Bus to load and start it. Each name recorded as running is unloaded and
 * its file removed when the object goes, and a one-shot script also when it reports finished.
 */
#include "KWinScripting.h"

#include "core/base/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace pendril {
namespace {

const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString oncePrefix = QStringLiteral("pendril-once-");

// The folder goes under the user's runtime directory, or under the temporary directory when there
// is none.
QString folderTemplate()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    return base + QStringLiteral("/pendril-kwin-XXXXXX");
}

QDBusMessage scriptingCall(const QString& method)
{
    return QDBusMessage::createMethodCall(KWinScripting::service, scriptingPath, scriptingInterface,
                                          method);
}

} // namespace

KWinScripting::KWinScripting(QDBusConnection bus, KWinScripts::CallbackTarget target)
    : m_bus(std::move(bus))
    , m_target(std::move(target))
    , m_folder(folderTemplate())
{
}

KWinScripting::~KWinScripting()
{
    // The loop goes over a copy because unload removes names from m_running.
    const QSet<QString> running = m_running;
    for (const QString& name : running) {
        unload(name);
    }
}

QString KWinScripting::pathOf(const QString& name) const
{
    return m_folder.filePath(name + QStringLiteral(".js"));
}

bool KWinScripting::run(const QString& name, const QByteArray& script)
{
    if (!m_folder.isValid() || !m_bus.isConnected()) {
        return false;
    }
    QFile file(pathOf(name));
    // A short write or a failed flush counts as failure, so KWin is never given a partial script.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script) != script.size() || !file.flush()) {
        Log::line(QStringLiteral("couldn't write a script for KWin: ") + file.errorString());
        return false;
    }
    file.close();
    // Any script already loaded under this name is unloaded first, so running a name again
    // replaces it.
    QDBusMessage unload = scriptingCall(QStringLiteral("unloadScript"));
    unload << name;
    m_bus.call(unload, QDBus::NoBlock);
    QDBusMessage load = scriptingCall(QStringLiteral("loadScript"));
    load << pathOf(name) << name;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(load));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [bus = m_bus, name](QDBusPendingCallWatcher* call) mutable {
                         call->deleteLater();
                         const QDBusPendingReply<int> reply = *call;
                         // A negative script id counts as a refusal, like an error reply, and then
                         // start is never called.
                         if (reply.isError() || reply.value() < 0) {
                             Log::line(QStringLiteral("KWin did not load the script ") + name +
                                       QStringLiteral(": ") + reply.error().message());
                             return;
                         }
                         bus.call(scriptingCall(QStringLiteral("start")), QDBus::NoBlock);
                     });
    m_running.insert(name);
    return true;
}

bool KWinScripting::runOnce(const std::function<QByteArray(const QString& name)>& make)
{
    // One-shot names count up: "pendril-once-1", then "pendril-once-2", so one-shot scripts never
    // replace each other.
    const QString name = oncePrefix + QString::number(++m_next);
    return run(name, make(name));
}

void KWinScripting::finished(const QString& name)
{
    if (name.startsWith(oncePrefix) && m_running.contains(name)) {
        unload(name);
    }
}

void KWinScripting::unload(const QString& name)
{
    QDBusMessage unload = scriptingCall(QStringLiteral("unloadScript"));
    unload << name;
    m_bus.call(unload, QDBus::NoBlock);
    QFile::remove(pathOf(name));
    m_running.remove(name);
}

} // namespace pendril
