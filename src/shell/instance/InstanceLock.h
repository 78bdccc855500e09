#pragma once

#include "shell/instance/LockOwner.h"

#include <QString>

#include <optional>

namespace pendril {

// One lock file that a process holds for as long as it runs. What holds it is the kernel's lock
// on the open file (flock), which the kernel lets go when the process ends, however it ends: a
// file that nobody holds is free whatever it says, so an empty or garbled file, or one a crash
// left behind, never blocks a start. The file's text (LockOwner) only tells who holds it or who
// held it last; it is written once the caller has decided to take the file over. The file is
// never removed, so no two processes can each lock a different file at the same path.
//
// Qt's lock files take the same kernel lock, so an older Pendril that holds one is seen here.
class InstanceLock {
public:
    enum class State {
        // Not tried yet, or let go.
        unlocked,
        // This process holds the lock.
        held,
        // Another process holds it.
        heldByAnother,
        // The file could not be opened or locked (error() says why).
        failed,
    };

    // path: the lock file; its folder must exist.
    explicit InstanceLock(QString path);
    // Lets go of the lock, leaving the file as it is.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // One try, without waiting.
    State tryLock();
    State state() const { return m_state; }
    // Why the lock could not be had, after a failure; begins with the file's path.
    const QString& error() const { return m_error; }

    // What the file said at the try: who holds it (heldByAnother) or who held it last (held);
    // none when it named no process. saidSomething() tells an empty file from a garbled one.
    const std::optional<LockOwner>& said() const { return m_said; }
    bool saidSomething() const { return m_saidSomething; }

    // While held: puts the owner in the file. False when it can't be written (error() says
    // why); the lock is held all the same.
    bool write(const LockOwner& owner);
    // Lets go. When this process had written itself in, the file says when it ended.
    void release(std::optional<qint64> endedAt = std::nullopt);

private:
    void close();

    QString m_path;
    int m_fd = -1;
    State m_state = State::unlocked;
    QString m_error;
    std::optional<LockOwner> m_said;
    bool m_saidSomething = false;
    // What this process wrote into the file.
    std::optional<LockOwner> m_written;
};

} // namespace pendril
