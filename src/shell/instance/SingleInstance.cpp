#include "SingleInstance.h"

#include "core/base/Log.h"
#include "platform/linux/processes/ProcessFacts.h"
#include "shell/instance/HandOverClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    if (status.st_uid != ::geteuid()) {
        return folder + QStringLiteral(" belongs to another user");
    }
    if ((status.st_mode & 077) != 0) {
        return folder + QStringLiteral(" is open to other users");
    }
    return std::nullopt;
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

SingleInstance::~SingleInstance()
{
    // The end of a clean run: a launch made while this process quit learns when it ended.
    const qint64 now = m_clock();
    for (Held& held : m_held) {
        held.server.reset();
        held.lock->release(now);
    }
}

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
    const qint64 launchedAt = m_launchedAt.value_or(m_clock());
    const QDeadlineTimer retryDeadline(retryMs);
    bool waited = false;
    for (;;) {
        const Outcome outcome = claimOnce(timeoutMs, launchedAt);
        // A holder on another machine, or a stopped one, won't answer however long this waits.
        const bool hopeless = m_holder.elsewhere || m_holder.stopped;
        if (outcome != Outcome::unreachable || hopeless || retryDeadline.hasExpired()) {
            if (outcome == Outcome::primary && waited) {
                m_tookOver = true;
            }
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

std::optional<QString> SingleInstance::makePrivateFolder(const QString& folder) const
{
    try {
        m_files->makeFolder(folder);
    } catch (const FileError& error) {
        return folder + QStringLiteral(": ") + error.message();
    }
    // Opened to others by a copy or a restore that didn't keep the modes: it is this user's, so
    // it is made private again.
    const QByteArray native = QFile::encodeName(folder);
    struct stat status {};
    if (::lstat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid() && (status.st_mode & 077) != 0) {
        if (::chmod(native.constData(), 0700) == 0) {
            Log::line(folder + QStringLiteral(" was open to others: made it private again"));
        }
    }
    return unusable(folder);
}

SingleInstance::Outcome SingleInstance::claimOnce(int timeoutMs, qint64 launchedAt)
{
    m_held.clear();
    m_failure.clear();
    m_holder = {};
    m_foreignOwner.reset();
    m_dataLockProblem.reset();
    QStringList reasons;

    // Takes the lock in the folder when it can; tells whether another process holds it, and
    // why not when it couldn't be had.
    const auto heldByAnother = [&](const QString& folder, std::optional<QString>& why) {
        auto lock = std::make_unique<InstanceLock>(folder + lockName);
        switch (lock->tryLock()) {
        case InstanceLock::State::held:
            m_held.push_back({folder, std::move(lock), nullptr});
            return false;
        case InstanceLock::State::heldByAnother: {
            const std::optional<LockOwner>& owner = lock->said();
            m_holder.owner = owner;
            m_holder.elsewhere = owner && !owner->sameMachine(m_me);
            m_holder.stopped =
                owner && owner->sameBoot(m_me) && ProcessFacts::isStopped(owner->pid);
            return true;
        }
        case InstanceLock::State::unlocked:
        case InstanceLock::State::failed:
            break;
        }
        why = lock->error();
        reasons << *why;
        return false;
    };

    const std::optional<QString> runtimeUnusable = unusable(m_runtimeFolder);
    const bool dataFolderUsable = !m_dataFolder.isEmpty() && QDir::isAbsolutePath(m_dataFolder);
    const QString dataLock = dataFolderUsable ? dataLockFolder(m_dataFolder) : QString();

    bool takenElsewhere = false;
    std::optional<QString> runtimeProblem;
    if (runtimeUnusable) {
        reasons << QStringLiteral("runtime folder: ") + *runtimeUnusable;
    } else {
        takenElsewhere = heldByAnother(m_runtimeFolder, runtimeProblem);
    }

    // The data folder's lock guards the data: every instance holds it, making the folder on a
    // first run.
    std::optional<QString> dataProblem;
    if (!takenElsewhere && dataFolderUsable) {
        if (m_beforeFirstRun && !QFileInfo::exists(m_dataFolder)) {
            m_beforeFirstRun();
        }
        dataProblem = makePrivateFolder(dataLock);
        if (dataProblem) {
            reasons << *dataProblem;
        } else {
            takenElsewhere = heldByAnother(dataLock, dataProblem);
        }
    } else if (!dataFolderUsable) {
        dataProblem =
            QStringLiteral("data folder: ") +
            (m_dataFolder.isEmpty() ? QStringLiteral("no folder is set")
                                    : m_dataFolder + QStringLiteral(" is not an absolute path"));
        reasons << *dataProblem;
    }

    if (takenElsewhere) {
        // Another instance holds a lock: whatever this process took goes back, and the holder
        // is told through whichever of its sockets answers. One on another machine has none
        // here, and a stopped one would hear the request only once this launch is gone.
        m_held.clear();
        if (m_holder.elsewhere || m_holder.stopped) {
            return Outcome::unreachable;
        }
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
    // Without the data folder's lock another process may be writing the data folder: this one
    // must leave it be.
    if (dataProblem) {
        m_dataLockProblem = dataProblem;
    }
    // Said in the files before anyone can ask: a launch that finds this process unanswering
    // (stopped, say) learns from them who it is.
    takeHeldLocks(dataLock, launchedAt);
    for (Held& held : m_held) {
        // A folder whose lock names Pendril on another machine is shared with it: the socket
        // there may be that machine's, and stays where it is, for the whole run ("Start Anyway"
        // included). Launches here reach this process through the runtime folder.
        if (m_foreignOwner && held.folder == dataLock) {
            continue;
        }
        held.server = std::make_unique<HandOverServer>();
        connect(held.server.get(), &HandOverServer::reopenRequested, this,
                &SingleInstance::reopenRequested);
        held.server->listen(held.folder + socketName);
    }
    return Outcome::primary;
}

void SingleInstance::takeHeldLocks(const QString& dataLock, qint64 launchedAt)
{
    for (Held& held : m_held) {
        const std::optional<LockOwner>& last = held.lock->said();
        if (last && !last->sameMachine(m_me) && !last->endedAt && held.folder == dataLock) {
            // Brought from another machine, or shared with one that may run Pendril now: not
            // this process's to take unasked.
            m_foreignOwner = last;
            Log::line(held.folder + lockName + QStringLiteral(" names Pendril on ") +
                      last->hostName + QStringLiteral(", which never let it go"));
            continue;
        }
        if (!last && held.lock->saidSomething()) {
            Log::line(
                held.folder + lockName +
                QStringLiteral(" named no process (it was cut short or damaged): taken over"));
        }
        if (!held.lock->write(m_me)) {
            Log::line(held.lock->error());
        }
        // Its holder ended cleanly while this launch was on its way: the user asked for Pendril.
        if (last && last->endedAt && last->sameBoot(m_me) &&
            launchedAt <= *last->endedAt + relaunchGraceMs) {
            m_tookOver = true;
        }
    }
}

void SingleInstance::takeOverForeignLock()
{
    if (!m_foreignOwner) {
        return;
    }
    for (Held& held : m_held) {
        if (held.folder == dataLockFolder(m_dataFolder)) {
            Log::line(held.folder + lockName + QStringLiteral(": taken over from ") +
                      m_foreignOwner->hostName + QStringLiteral(" at the user's word"));
            if (!held.lock->write(m_me)) {
                Log::line(held.lock->error());
            }
        }
    }
    m_foreignOwner.reset();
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
            if (HandOverClient::ask(folder + socketName, HandOverServer::reopenMessage,
                                    HandOverServer::shownAnswer, QDeadlineTimer(remaining()),
                                    500)) {
                return true;
            }
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace pendril
