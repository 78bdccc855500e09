#include "SingleInstance.h"

#include "core/base/Log.h"
#include "core/storage/FileSystem.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pendril {

namespace {

const QString lockName = QStringLiteral("/pendril.lock");
const QString socketName = QStringLiteral("/pendril.socket");

// Why the folder cannot hold the lock: none when it is a folder of this user's that no one else
// may enter.
std::optional<QString> unusable(const QString& folder)
{
    if (folder.isEmpty()) {
        return QStringLiteral("no folder is set");
    }
    if (!QDir::isAbsolutePath(folder)) {
        return folder + QStringLiteral(" is not an absolute path");
    }
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0) {
        return folder + QStringLiteral(": ") + describeErrno(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return folder + QStringLiteral(" is not a folder");
    }
    if (status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
        return folder + QStringLiteral(" is not a private folder of this user");
    }
    return std::nullopt;
}

// Makes the private lock folder inside the data folder, the data folder too when it is missing,
// each new folder 0700; none when it is then usable, else why not.
std::optional<QString> makePrivateFolder(const QString& folder)
{
    try {
        FileSystem::local().makeFolder(folder);
    } catch (const FileError& error) {
        return folder + QStringLiteral(": ") + error.message();
    }
    return unusable(folder);
}

QString lockError(const QString& folder, QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::PermissionError:
        return folder + QStringLiteral(": not allowed to write the lock file");
    case QLockFile::UnknownError:
        return folder + QStringLiteral(": the lock file could not be written (is the disk full?)");
    case QLockFile::NoError:
    case QLockFile::LockFailedError:
        break;
    }
    return folder + QStringLiteral(": the lock could not be taken");
}

} // namespace

SingleInstance::SingleInstance(QString runtimeFolder, QString dataFolder, QObject* parent)
    : QObject(parent)
    , m_runtimeFolder(std::move(runtimeFolder))
    , m_dataFolder(std::move(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::dataLockFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/.instance");
}

QStringList SingleInstance::lockFolders() const
{
    QStringList folders;
    for (const Held& held : m_held) {
        folders << held.folder;
    }
    return folders;
}

SingleInstance::Outcome SingleInstance::claim(int timeoutMs)
{
    m_held.clear();
    m_failure.clear();
    QStringList reasons;
    QStringList tried;

    // Takes the lock in the folder when it can; tells whether another process holds it.
    const auto heldByAnother = [&](const QString& folder) {
        tried << folder;
        auto lock = std::make_unique<QLockFile>(folder + lockName);
        // The lock lasts as long as the process; only a dead holder makes it stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_held.push_back({folder, std::move(lock), nullptr});
            return false;
        }
        if (lock->error() == QLockFile::LockFailedError) {
            return true;
        }
        reasons << lockError(folder, lock->error());
        return false;
    };

    bool takenElsewhere = false;
    if (const auto why = unusable(m_runtimeFolder)) {
        reasons << QStringLiteral("runtime folder: ") + *why;
    } else {
        takenElsewhere = heldByAnother(m_runtimeFolder);
    }

    // The data folder's lock: needed when the runtime folder gave none, and held besides once
    // the data folder exists.
    const bool dataFolderUsable = !m_dataFolder.isEmpty() && QDir::isAbsolutePath(m_dataFolder);
    const bool needed = m_held.empty();
    if (!takenElsewhere && dataFolderUsable && (needed || QFileInfo::exists(m_dataFolder))) {
        const QString folder = dataLockFolder(m_dataFolder);
        if (const auto why = makePrivateFolder(folder)) {
            reasons << *why;
        } else {
            takenElsewhere = heldByAnother(folder);
        }
    } else if (!dataFolderUsable) {
        reasons << QStringLiteral("data folder: ") +
                       (m_dataFolder.isEmpty()
                            ? QStringLiteral("no folder is set")
                            : m_dataFolder + QStringLiteral(" is not an absolute path"));
    }

    if (takenElsewhere) {
        // Another instance holds a lock: whatever this process took goes back, and the holder
        // is told through whichever of its sockets answers.
        m_held.clear();
        return tellRunningInstance(tried, timeoutMs) ? Outcome::told : Outcome::unreachable;
    }
    if (m_held.empty()) {
        m_failure = reasons.join(QStringLiteral("; "));
        return Outcome::noLock;
    }
    if (m_held.front().folder != m_runtimeFolder) {
        Log::line(QStringLiteral("the instance lock is in ") + m_held.front().folder +
                  QStringLiteral(" (") + reasons.join(QStringLiteral("; ")) + QLatin1Char(')'));
    }
    for (Held& held : m_held) {
        held.server = std::make_unique<HandOverServer>();
        connect(held.server.get(), &HandOverServer::reopenRequested, this,
                &SingleInstance::reopenRequested);
        held.server->listen(held.folder + socketName);
    }
    return Outcome::primary;
}

bool SingleInstance::tellRunningInstance(const QStringList& folders, int timeoutMs) const
{
    // The folder where the lock was found taken first: the holder listens there.
    QStringList order = folders;
    std::reverse(order.begin(), order.end());
    const QDeadlineTimer deadline(timeoutMs);
    // The holder may have taken the lock and not be listening yet: try again until the deadline.
    while (!deadline.hasExpired()) {
        for (const QString& folder : order) {
            QLocalSocket socket;
            socket.connectToServer(folder + socketName);
            const int wait = int(std::clamp<qint64>(deadline.remainingTime(), 1, 500));
            if (!socket.waitForConnected(wait)) {
                continue;
            }
            socket.write(HandOverServer::reopenMessage);
            if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
                return false;
            }
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace pendril
