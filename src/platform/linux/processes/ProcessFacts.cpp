#include "ProcessFacts.h"

#include <QFile>
#include <QFileInfo>

namespace pendril::ProcessFacts {
namespace {

constexpr qint64 maxCgroupBytes = 64 * 1024;

// The fields of the process's stat line after its command name; empty when it cannot be read.
QList<QByteArray> statFields(qint64 processID)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(processID));
    if (processID <= 0 || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray stat = file.read(4096);
    // The command name in parentheses may hold anything, so count fields after its end.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0) {
        return {};
    }
    return stat.mid(end + 1).simplified().split(' ');
}

} // namespace

quint64 startTime(qint64 processID)
{
    const QList<QByteArray> fields = statFields(processID);
    // Field 22 of the line, the 20th after the name.
    constexpr qsizetype startField = 19;
    bool ok = false;
    const quint64 start = fields.size() > startField ? fields[startField].toULongLong(&ok) : 0;
    return ok ? start : 0;
}

bool isStopped(qint64 processID)
{
    // The state, the first field after the name: T when stopped by a signal, t by a debugger.
    const QList<QByteArray> fields = statFields(processID);
    return !fields.isEmpty() && (fields[0] == "T" || fields[0] == "t");
}

QString executableName(qint64 processID)
{
    if (processID <= 0) {
        return {};
    }
    // A program replaced while it runs is named "<path> (deleted)".
    QString path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(processID)).symLinkTarget();
    if (path.endsWith(QLatin1String(" (deleted)"))) {
        path.chop(10);
    }
    return path.section(u'/', -1);
}

QStringList controlGroups(qint64 processID)
{
    QFile cgroup(QStringLiteral("/proc/%1/cgroup").arg(processID));
    if (!cgroup.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList groups;
    const QByteArray text = cgroup.read(maxCgroupBytes);
    for (const QByteArray& line : text.split('\n')) {
        const QStringList path = QString::fromUtf8(line).section(u':', 2).split(u'/');
        for (auto group = path.crbegin(); group != path.crend(); ++group) {
            if (!group->isEmpty()) {
                groups << *group;
            }
        }
    }
    return groups;
}

} // namespace pendril::ProcessFacts
