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
// Between two tries of a lock whose holder does not answer.
constexpr unsigned long retryPauseMs = 100;
// The longest single wait on the holder's socket.
constexpr qint64 timeoutCapMs = 5000;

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

// Why nothing but a lock file may be at the path (a folder, a link): none when it is free or a
// plain file.
std::optional<QString> inTheWay(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return path + QStringLiteral(" is in the way: it is not a file");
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

SingleInstance::SingleInstance(QString runtimeFolder, QString dataFolder,
                               FirstRunStep beforeFirstRun, QObject* parent)
    : QObject(parent)
    , m_runtimeFolder(std::move(runtimeFolder))
    , m_dataFolder(std::move(dataFolder))
    , m_beforeFirstRun(std::move(beforeFirstRun))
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

SingleInstance::Outcome SingleInstance::claim(int timeoutMs, int retryMs)
{
    m_tookOver = false;
    const QDeadlineTimer retryDeadline(retryMs);
    bool waited = false;
    for (;;) {
        const Outcome outcome = claimOnce(timeoutMs);
        if (outcome != Outcome::unreachable || retryDeadline.hasExpired()) {
            m_tookOver = waited && outcome == Outcome::primary;
            return outcome;
        }
        if (!waited) {
            Log::line(
                QStringLiteral("another Pendril holds the lock but does not answer (it may be "
                               "quitting): waiting for it"));
        }
        waited = true;
        if (m_pause) {
            m_pause();
        } else {
            QThread::msleep(retryPauseMs);
        }
    }
}

SingleInstance::Outcome SingleInstance::claimOnce(int timeoutMs)
{
    m_held.clear();
    m_failure.clear();
    QStringList reasons;

    // Takes the lock in the folder when it can; tells whether another process holds it.
    const auto heldByAnother = [&](const QString& folder) {
        if (const auto why = inTheWay(folder + lockName)) {
            reasons << *why;
            return false;
        }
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

    const std::optional<QString> runtimeUnusable = unusable(m_runtimeFolder);
    const bool dataFolderUsable = !m_dataFolder.isEmpty() && QDir::isAbsolutePath(m_dataFolder);
    const QString dataLock = dataFolderUsable ? dataLockFolder(m_dataFolder) : QString();

    bool takenElsewhere = false;
    if (runtimeUnusable) {
        reasons << QStringLiteral("runtime folder: ") + *runtimeUnusable;
    } else {
        takenElsewhere = heldByAnother(m_runtimeFolder);
    }

    // The data folder's lock guards the data: every instance holds it, making the folder on a
    // first run.
    if (!takenElsewhere && dataFolderUsable) {
        if (m_beforeFirstRun && !QFileInfo::exists(m_dataFolder)) {
            m_beforeFirstRun();
        }
        if (const auto why = makePrivateFolder(dataLock)) {
            reasons << *why;
        } else {
            takenElsewhere = heldByAnother(dataLock);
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
        QStringList sockets;
        if (dataFolderUsable) {
            sockets << dataLock;
        }
        if (!runtimeUnusable) {
            sockets << m_runtimeFolder;
        }
        return tellRunningInstance(sockets, timeoutMs) ? Outcome::told : Outcome::unreachable;
    }
    if (m_held.empty()) {
        m_failure = reasons.join(QStringLiteral("; "));
        return Outcome::noLock;
    }
    if (m_held.size() < 2) {
        Log::line(QStringLiteral("the instance lock is only in ") + m_held.front().folder +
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

void SingleInstance::stopListening()
{
    for (Held& held : m_held) {
        if (held.server) {
            held.server->stop();
        }
    }
}

bool SingleInstance::tellRunningInstance(const QStringList& folders, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] {
        return int(std::clamp<qint64>(deadline.remainingTime(), 1, timeoutCapMs));
    };
    // The holder may have taken the lock and not be listening yet: try again until the deadline.
    while (!deadline.hasExpired()) {
        for (const QString& folder : folders) {
            QLocalSocket socket;
            socket.connectToServer(folder + socketName);
            if (!socket.waitForConnected(std::min(remaining(), 500))) {
                continue;
            }
            socket.write(HandOverServer::reopenMessage);
            if (!socket.waitForBytesWritten(remaining())) {
                continue;
            }
            // Only the holder's answer says the request was taken: a holder that stopped
            // listening (it is quitting) closes the connection unanswered.
            QByteArray answer;
            while (answer.size() < HandOverServer::shownAnswer.size() &&
                   socket.waitForReadyRead(remaining())) {
                answer += socket.read(HandOverServer::shownAnswer.size() - answer.size());
            }
            if (answer == HandOverServer::shownAnswer) {
                return true;
            }
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace pendril
