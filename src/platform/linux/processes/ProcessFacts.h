#pragma once

#include <QStringList>
#include <QtGlobal>

namespace pendril {

// What the kernel tells of another process. Both read /proc and cope with a process that is
// gone or was never there.
namespace ProcessFacts {

// The process's start, in clock ticks since boot; 0 when it cannot be read. With the pid it tells
// a reused pid apart from the process that held it before.
quint64 startTime(qint64 processID);

// Whether the process is stopped (by a stop signal or a debugger), so that it runs nothing until
// it is continued; false when it runs, or is gone.
bool isStopped(qint64 processID);

// The file name of the program the process runs (its executable, without the folder); empty
// when it cannot be read.
QString executableName(qint64 processID);

// The names of the control groups the process runs in, innermost first (systemd's scopes and
// services of an app come before its session's slices); empty when they cannot be read.
QStringList controlGroups(qint64 processID);

} // namespace ProcessFacts

} // namespace pendril
