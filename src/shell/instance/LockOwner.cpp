#include "LockOwner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>

#include <ctime>
#include <limits>

namespace pendril {

namespace {

const QByteArray endedWord = QByteArrayLiteral("ended ");
// Longer than any host name or id a system gives.
constexpr qsizetype longestLine = 255;

// Only digits, and a number in range: "-1", " 7" or "1e3" name no process.
std::optional<qint64> number(const QByteArray& text, qint64 largest)
{
    if (text.isEmpty() || text.size() > 19) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value > largest) {
        return std::nullopt;
    }
    return value;
}

// A line a lock file may hold: printable text of a sensible length.
bool plainLine(const QByteArray& line)
{
    if (line.size() > longestLine) {
        return false;
    }
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return QString::fromUtf8(line).toUtf8() == line;
}

} // namespace

LockOwner LockOwner::thisProcess()
{
    LockOwner owner;
    owner.pid = QCoreApplication::applicationPid();
    owner.processName =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    owner.hostName = QSysInfo::machineHostName();
    owner.machineID = QSysInfo::machineUniqueId();
    owner.bootID = QSysInfo::bootUniqueId();
    return owner;
}

qint64 LockOwner::bootClockMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::optional<LockOwner> LockOwner::parse(const QByteArray& text)
{
    // Only whole lines count: the last one ends with a line break.
    if (!text.endsWith('\n')) {
        return std::nullopt;
    }
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast();
    if (lines.size() < 3 || lines.size() > 6) {
        return std::nullopt;
    }
    for (const QByteArray& line : lines) {
        if (!plainLine(line)) {
            return std::nullopt;
        }
    }
    LockOwner owner;
    // Process ids stay far below 2^31.
    const std::optional<qint64> pid = number(lines[0], 0x7fffffff);
    if (!pid || *pid == 0) {
        return std::nullopt;
    }
    owner.pid = *pid;
    owner.processName = QString::fromUtf8(lines[1]);
    owner.hostName = QString::fromUtf8(lines[2]);
    if (lines.size() > 3) {
        owner.machineID = lines[3];
    }
    if (lines.size() > 4) {
        owner.bootID = lines[4];
    }
    if (lines.size() > 5) {
        if (!lines[5].startsWith(endedWord)) {
            return std::nullopt;
        }
        owner.endedAt =
            number(lines[5].mid(endedWord.size()), std::numeric_limits<qint64>::max() / 2);
        if (!owner.endedAt) {
            return std::nullopt;
        }
    }
    return owner;
}

QByteArray LockOwner::text() const
{
    QByteArray text = QByteArray::number(pid) + '\n' + processName.toUtf8() + '\n' +
                      hostName.toUtf8() + '\n' + machineID + '\n' + bootID + '\n';
    if (endedAt) {
        text += endedWord + QByteArray::number(*endedAt) + '\n';
    }
    return text;
}

bool LockOwner::sameMachine(const LockOwner& other) const
{
    if (!machineID.isEmpty() && !other.machineID.isEmpty()) {
        return machineID == other.machineID;
    }
    // A file without a host name tells nothing against this machine, as Qt's lock files read it.
    return hostName.isEmpty() || other.hostName.isEmpty() || hostName == other.hostName;
}

bool LockOwner::sameBoot(const LockOwner& other) const
{
    return sameMachine(other) && !bootID.isEmpty() && bootID == other.bootID;
}

} // namespace pendril
