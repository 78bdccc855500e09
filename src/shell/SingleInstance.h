#pragma once

#include "shell/HandOverServer.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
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
// A holder that is quitting stops answering but keeps its locks until it is gone: a launch that
// finds the lock taken and nobody answering tries again for a few seconds, and takes over once
// the lock is free.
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

    // Runs once before a first run makes the data folder for its lock, while the place is still
    // free (the older product's data moves into it then).
    using FirstRunStep = std::function<void()>;
    // Runs between two tries of a lock held by an instance that does not answer; waits a moment.
    using Pause = std::function<void()>;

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

    // After a primary claim: true when another instance held the lock first and was waited for
    // (it was quitting), so this launch stands for a reopen.
    bool tookOver() const { return m_tookOver; }

    // Stops answering later launches (at quit), keeping the locks: a launch made from now on
    // waits for them instead of talking to a process that will not show anything.
    void stopListening();

    // Replaces the wait between two tries of a lock held by an instance that does not answer.
    void setPause(Pause pause) { m_pause = std::move(pause); }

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
        std::unique_ptr<QLockFile> lock;
        std::unique_ptr<HandOverServer> server;
    };

    // One try; unreachable when another instance holds a lock but did not answer.
    Outcome claimOnce(int timeoutMs);
    bool tellRunningInstance(const QStringList& folders, int timeoutMs) const;

    QString m_runtimeFolder;
    QString m_dataFolder;
    FirstRunStep m_beforeFirstRun;
    Pause m_pause;
    std::vector<Held> m_held;
    QString m_failure;
    bool m_tookOver = false;
};

} // namespace pendril
