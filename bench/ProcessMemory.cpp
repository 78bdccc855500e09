/*
 * Reports the process's memory on Linux: resident and peak-resident sizes read from
 * /proc/self/status, the peak reset through /proc/self/clear_refs, and glibc's count of bytes in
 * use. A status file that cannot be opened or lacks the field yields 0.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace pendril::bench::ProcessMemory {

namespace {

// A "Vm...:  1234 kB" line of /proc/self/status, in bytes.
std::size_t statusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            // Takes the first number after the field, in kB, and multiplies by 1024: "VmRSS:
            // 1234 kB" gives 1,263,616.
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toULongLong() *
                   1024;
        }
    }
    return 0;
}

} // namespace

std::size_t resident()
{
    return statusBytes("VmRSS:");
}

std::size_t peak()
{
    return statusBytes("VmHWM:");
}

void resetPeak()
{
    // "5" resets the peak resident size to the current one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

std::size_t allocated()
{
    const struct mallinfo2 info = mallinfo2();
    // Bytes in ordinary heap chunks plus those in mmap'd blocks.
    return info.uordblks + info.hblkhd;
}

void returnFree()
{
    malloc_trim(0);
}

} // namespace pendril::bench::ProcessMemory
