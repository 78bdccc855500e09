#pragma once

#include "core/storage/FileSystem.h"
#include "shell/instance/HandOverServer.h"
#include "shell/instance/InstanceLock.h"
#include "shell/instance/LockOwner.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pendril {

// Keeps the program to one process per user: two would both rewrite the data files and the last
// writer would silently win. The first process holds a lock file and listens on a local socket
// (HandOverServer) beside it; a later launch finds the lock taken, tells the holder to reopen,
// waits for its answer and leaves. A process never runs without the lock.
//
// The lock that guards the data is the one in a private folder inside the data folder: every
// process holds it, making the data folder on a first run. A launch also takes a lock in the
// user's runtime folder when that is a private folder of this user's (it exists, belongs to this
// user and no one else may enter it), and tells a holder through whichever of the two sockets
// answers, so launches that see different runtime folders (or none) still meet. No path is ever
// built from an empty folder.
//
// A lock is held by the kernel for as long as its process lives (InstanceLock), so a lock that
// nobody holds is free whatever its file says: empty, garbled, or left by a crash. Only a data
// folder lock last written on another machine (a shared, synced or restored home) is not taken
// over unasked: that machine may still be writing the same data (foreignOwner()). Where the data
// folder's lock can't be had for any reason but another holder, the process may run on the
// runtime folder's lock alone, but must leave the data folder as it is (dataLockProblem()): two
// launches with different runtime folders would otherwise both write it.
//
// A holder that is quitting stops answering but keeps its locks until it is gone: a launch that
// finds the lock taken and nobody answering tries again for a few seconds, and takes over once
// the lock is free. A holder that ends cleanly writes when it did into its lock files, so a
// launch made while it quit, whose first try came only after it was gone, still stands for a
// reopen.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        // This process is the one instance.
        primary,
        // Another instance runs and was asked to reopen: this process should leave.
        told,
        // Another instance holds the lock but did not answer in time.
        unreachable,
        // No lock could be taken anywhere (failure() says why): this process must not run.
        noLock,
    };

    // The process that holds a lock this launch found taken, as far as its lock file tells.
    struct Holder {
        // None when the file names no process (a holder that couldn't write it).
        std::optional<LockOwner> owner;
        // It runs on another machine that shares the data folder: it can't be asked anything.
        bool elsewhere = false;
        // It is stopped (job control, a debugger) and answers nothing until it is continued.
        bool stopped = false;
    };

    // Runs once before a first run makes the data folder for its lock, while the place is still
    // free (the older product's data moves into it then).
    using FirstRunStep = std::function<void()>;
    // Runs between two tries of a lock held by an instance that does not answer; waits a moment.
    using Pause = std::function<void()>;
    // Milliseconds on the machine's boot clock (LockOwner::bootClockMs).
    using Clock = std::function<qint64()>;

    // How soon after a holder's clean end a launch still counts as made while it quit: the
    // launcher takes a moment to start the process the user asked for.
    static constexpr qint64 relaunchGraceMs = 1000;

    // runtimeFolder: the user's runtime folder (XDG_RUNTIME_DIR), possibly empty or unusable;
    // dataFolder: the data folder.
    SingleInstance(QString runtimeFolder, QString dataFolder, FirstRunStep beforeFirstRun = {},
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder (XDG_RUNTIME_DIR, or Qt's private fallback); empty when there
    // is none.
    static QString runtimeFolder();
    // The private folder inside the data folder that holds the lock where the runtime folder
    // cannot.
    static QString dataLockFolder(const QString& dataFolder);

    // timeoutMs: how long a holder has to answer; retryMs: how long a holder that does not
    // answer (one that is quitting) is waited for before the launch gives up.
    Outcome claim(int timeoutMs = 1500, int retryMs = 10'000);

    // After a primary claim: true when this launch was made while another instance quit (it was
    // waited for, or it had ended cleanly just before), so this launch stands for a reopen.
    bool tookOver() const { return m_tookOver; }

    // After a launch found the lock taken: who holds it.
    const Holder& holder() const { return m_holder; }

    // After a primary claim: the process on another machine that the data folder's lock file
    // names, which never let it go (it may be running there still, on the same data); none when
    // the lock was this machine's or let go cleanly. The file keeps saying so until
    // takeOverForeignLock(), while this process holds the lock.
    const std::optional<LockOwner>& foreignOwner() const { return m_foreignOwner; }
    // The user said the other machine isn't running Pendril: the lock becomes this process's.
    void takeOverForeignLock();

    // After a primary claim: why the data folder's lock couldn't be had, when it couldn't; this
    // process then must not write the data folder.
    const std::optional<QString>& dataLockProblem() const { return m_dataLockProblem; }

    // Stops answering later launches (at quit), keeping the locks: a launch made from now on
    // waits for them instead of talking to a process that will not show anything.
    void stopListening();

    // Replaces the wait between two tries of a lock held by an instance that does not answer.
    void setPause(Pause pause) { m_pause = std::move(pause); }
    // Replaces the boot clock, which dates a clean end in the lock files.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // When the process started, on the clock; the start of the claim when not set.
    void setLaunchedAt(qint64 launchedAt) { m_launchedAt = launchedAt; }
    // Replaces the file operations that make the lock folder in the data folder.
    void setFiles(const FileSystem& files) { m_files = &files; }

    // The folders whose lock this process holds, after a primary claim.
    QStringList lockFolders() const;
    // Why no lock could be had, one reason for each folder tried; empty otherwise.
    const QString& failure() const { return m_failure; }

signals:
    // Another launch asked this instance to show itself.
    void reopenRequested();

private:
    struct Held {
        QString folder;
        std::unique_ptr<InstanceLock> lock;
        std::unique_ptr<HandOverServer> server;
    };

    // One try; unreachable when another instance holds a lock but did not answer.
    Outcome claimOnce(int timeoutMs, qint64 launchedAt);
    // Makes the held locks this process's, as far as their files allow.
    void takeHeldLocks(const QString& dataLock, qint64 launchedAt);
    bool tellRunningInstance(const QStringList& folders, int timeoutMs) const;
    // Makes the private folder for the lock, repairing what is this user's to repair; none
    // when it is then usable, else why not.
    std::optional<QString> makePrivateFolder(const QString& folder) const;

    QString m_runtimeFolder;
    QString m_dataFolder;
    FirstRunStep m_beforeFirstRun;
    Pause m_pause;
    Clock m_clock = &LockOwner::bootClockMs;
    std::optional<qint64> m_launchedAt;
    const FileSystem* m_files = &FileSystem::local();
    LockOwner m_me = LockOwner::thisProcess();
    std::vector<Held> m_held;
    QString m_failure;
    Holder m_holder;
    std::optional<LockOwner> m_foreignOwner;
    std::optional<QString> m_dataLockProblem;
    bool m_tookOver = false;
};

} // namespace pendril
