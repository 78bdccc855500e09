#pragma once

#include "shell/HandOverServer.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace pendril {

// Keeps the program to one process per user: two would both rewrite the data files and the last
// writer would silently win. The first process holds a lock file and listens on a local socket
// (HandOverServer) beside it; a later launch finds the lock taken, tells the holder to reopen and
// leaves. A process never runs without the lock.
//
// The lock lives in the user's runtime folder when that is a private folder of this user's (it
// exists, belongs to this user and no one else may enter it). Where it is not, or where the lock
// cannot be written there (a full disk), the lock is taken in a private folder inside the data
// folder, the data it guards. Once the data folder exists, a process also holds that second lock,
// so that a launch that had to take its lock there (say, started where no runtime folder is set)
// finds it taken too. No path is ever built from an empty folder.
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

    // runtimeFolder: the user's runtime folder (XDG_RUNTIME_DIR), possibly empty or unusable;
    // dataFolder: the data folder.
    SingleInstance(QString runtimeFolder, QString dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder (XDG_RUNTIME_DIR, or Qt's private fallback); empty when there
    // is none.
    static QString runtimeFolder();
    // The private folder inside the data folder that holds the lock where the runtime folder
    // cannot.
    static QString dataLockFolder(const QString& dataFolder);

    Outcome claim(int timeoutMs = 1500);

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

    bool tellRunningInstance(const QStringList& folders, int timeoutMs) const;

    QString m_runtimeFolder;
    QString m_dataFolder;
    std::vector<Held> m_held;
    QString m_failure;
};

} // namespace pendril
