#include "ProcessFacts.h"

#include <QFile>
#include <QFileInfo>

namespace pendril::ProcessFacts {
namespace {

constexpr qint64 maxCgroupBytes = 64 * 1024;

} // namespace

quint64 startTime(qint64 processID)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(processID));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray stat = file.read(4096);
    // The command name in parentheses may hold anything, so count fields after its end.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0) {
        return 0;
    }
    const QList<QByteArray> fields = stat.mid(end + 1).simplified().split(' ');
    // Field 22 of the line, the 20th after the name.
    constexpr qsizetype startField = 19;
    bool ok = false;
    const quint64 start = fields.size() > startField ? fields[startField].toULongLong(&ok) : 0;
    return ok ? start : 0;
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
