#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace pendril {

// What an instance lock file says of the process that holds it or held it last: its process id
// and name, and the machine and boot it ran in, one a line, as Qt's lock files say it (so a
// running older Pendril and this one understand each other's locks); and, once the process
// let the lock go at the end of a clean quit, when that was.
struct LockOwner {
    qint64 pid = 0;
    QString processName;
    QString hostName;
    QByteArray machineID;
    QByteArray bootID;
    // When the process let the lock go at the end of a clean quit, on the boot clock (see
    // bootClockMs); none while it holds the lock, and after a crash.
    std::optional<qint64> endedAt;

    // This process on this machine.
    static LockOwner thisProcess();
    // Milliseconds since the machine booted, counting suspended time; comparable only within one
    // boot.
    static qint64 bootClockMs();

    // None when the text names no process: empty, cut short, garbled (a crash or a power loss
    // while it was written), or not a lock file at all.
    static std::optional<LockOwner> parse(const QByteArray& text);
    QByteArray text() const;

    // Whether both were written on the same machine: the same machine id, or, where either has
    // none, the same host name. A renamed machine stays the same machine.
    bool sameMachine(const LockOwner& other) const;
    // Whether both were written in the same boot of the same machine, so that process ids and
    // boot-clock times compare.
    bool sameBoot(const LockOwner& other) const;

    friend bool operator==(const LockOwner&, const LockOwner&) = default;
};

} // namespace pendril
