#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace pendril {

// Keeps the program to one process per user: two would both rewrite the data files and the last
// writer would silently win. The first process holds a lock file and listens on a local socket
// in the user's private runtime folder; a later launch tells it to reopen and leaves.
//
// The message carries no data: a peer can only ask for the popover to open. Only the user's own
// processes are heard (the folder is the user's alone, the socket too, and the peer's user id is
// checked), and a peer that says anything else, or too much, is dropped.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        // This process is the one instance (or runs unguarded when the folder is unusable).
        primary,
        // Another instance runs and was asked to reopen: this process should leave.
        told,
        // Another instance holds the lock but did not answer in time.
        unreachable,
    };

    // folder: a folder only the user can enter (the XDG runtime folder).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder (XDG_RUNTIME_DIR, or Qt's private fallback).
    static QString runtimeFolder();

    Outcome claim(int timeoutMs = 1500);

signals:
    // Another launch asked this instance to show itself.
    void reopenRequested();

private:
    void accept();
    bool tellRunningInstance(int timeoutMs) const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace pendril
