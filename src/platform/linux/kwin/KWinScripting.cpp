/*
 * Runs scripts inside KWin over its D-Bus scripting interface. run writes the script into a
 * private temporary folder, asks KWin to unload any old script of that name, then loads and starts
 * the file without waiting. Loads that KWin refuses are retried while the name is still in
 * m_running. runOnce gives each script a fresh numbered name; when that script reports it has
 * finished, finished() unloads it and deletes its file. The destructor unloads whatever is still
 * running.
 */
#include "KWinScripting.h"

#include "core/base/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

namespace pendril {
namespace {

const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString oncePrefix = QStringLiteral("pendril-once-");
constexpr int loadTries = 5;
constexpr int retryMilliseconds = 300;

QString folderTemplate()
{
    // Prefers the per-user runtime folder and falls back to the temp folder; QTemporaryDir
    // replaces the XXXXXX with a unique suffix.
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
    , m_context(std::make_unique<QObject>())
{
}

KWinScripting::~KWinScripting()
{
    // A copy, because unload removes each name from m_running while the loop walks it.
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
    // An invalid folder means the temporary folder could not be made, so there is nowhere to write
    // the file KWin loads.
    if (!m_folder.isValid() || !m_bus.isConnected()) {
        return false;
    }
    QFile file(pathOf(name));
    // Truncating clears any longer file left under the same name, and a short write or failed
    // flush counts as a failure, so KWin never reads half a script.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(script) != script.size() || !file.flush()) {
        Log::line(QStringLiteral("couldn't write a script for KWin: ") + file.errorString());
        return false;
    }
    file.close();
    // The load only happens later, so true here means sent, not loaded.
    load(name, loadTries);
    // Added after load is called, but before any reply can arrive; the retry checks this set, so
    // unloading the name stops further retries.
    m_running.insert(name);
    return true;
}

void KWinScripting::load(const QString& name, int tries)
{
    QDBusMessage unload = scriptingCall(QStringLiteral("unloadScript"));
    unload << name;
    m_bus.call(unload, QDBus::NoBlock);
    QDBusMessage message = scriptingCall(QStringLiteral("loadScript"));
    message << pathOf(name) << name;
    // Watchers and retry timers hang off m_context, which dies with this object, so a captured
    // `this` is never used after destruction.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), m_context.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_context.get(),
                     [this, name, tries](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         const QDBusPendingReply<int> reply = *call;
                         // loadScript answers with the script's id, and a negative id means KWin
                         // refused the load. start is the scripting interface's call to start
                         // scripts that have been loaded.
                         if (!reply.isError() && reply.value() >= 0) {
                             m_bus.call(scriptingCall(QStringLiteral("start")), QDBus::NoBlock);
                             return;
                         }
                         // KWin lets go of a script it unloads a moment later, so one of the
                         // same name left by a run before this one may still hold the name.
                         if (!reply.isError() && tries > 1 && m_running.contains(name)) {
                             // With loadTries 5, the load is tried up to 4 more times, 300 ms
                             // apart, before the failure is logged.
                             QTimer::singleShot(retryMilliseconds, m_context.get(),
                                                [this, name, tries] { load(name, tries - 1); });
                             return;
                         }
                         Log::line(QStringLiteral("KWin did not load the script ") + name +
                                   (reply.isError() ? QStringLiteral(": ") + reply.error().message()
                                                    : QString()));
                     });
}

bool KWinScripting::runOnce(const std::function<QByteArray(const QString& name)>& make)
{
    // Pre-increment, so names run "pendril-once-1", "pendril-once-2" and so on, and no two calls
    // share a name.
    const QString name = oncePrefix + QString::number(++m_next);
    return run(name, make(name));
}

void KWinScripting::finished(const QString& name)
{
    // Only runOnce's scripts end themselves. A repeated or unknown name is ignored because its
    // name is no longer, or never was, in m_running.
    if (name.startsWith(oncePrefix) && m_running.contains(name)) {
        unload(name);
    }
}

void KWinScripting::unload(const QString& name)
{
    QDBusMessage unload = scriptingCall(QStringLiteral("unloadScript"));
    unload << name;
    m_bus.call(unload, QDBus::NoBlock);
    // Deletes the script file at once, without waiting for KWin to answer the unload.
    QFile::remove(pathOf(name));
    m_running.remove(name);
}

} // namespace pendril
