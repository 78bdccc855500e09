/*
 * Implements the file work that JSONStore shares whatever its record type: telling whether the
 * file exists, reading it under a size limit, setting a damaged file aside under a timestamped
 * ".corrupt-" name, keeping a copy of a partly read file, and saving. JSONStore's read(),
 * readLossy() and save() call these. All file access goes through the FileSystem given at
 * construction.
 */
#include "core/storage/JSONStore.h"

#include "core/base/Log.h"
#include "core/text/IdText.h"

#include <QFileInfo>
#include <QUuid>

namespace pendril {

namespace {

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// Only the address of `files` is kept, so that FileSystem must outlive the store.
JSONStoreBase::JSONStoreBase(QString url, const FileSystem& files, Clock clock, Calendar calendar,
                             FileAccess access, SizeLimit limit)
    : m_url(std::move(url))
    , m_files(&files)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
    , m_access(access)
    , m_limit(std::move(limit))
{
}

bool JSONStoreBase::exists() const
{
    return m_files->exists(m_url);
}

QString JSONStoreBase::unreachable(const MissingLinkTarget& error) const
{
    Log::line(error.detail() + QStringLiteral("; it won't be written over in this run"));
    return error.message();
}

QByteArray JSONStoreBase::readBytes() const
{
    // No value means the file is over the limit. The megabytes are whole-number division, so the
    // default 128 * 1024 * 1024 bytes reads "more than 128 MB".
    std::optional<QByteArray> bytes = m_files->read(m_url, m_limit.bytes);
    if (!bytes) {
        throw FileError(
            QStringLiteral("it holds more than ") + QString::number(m_limit.bytes / (1024 * 1024)) +
            QStringLiteral(" MB, more than ") + m_limit.fileKind + QStringLiteral(" can"));
    }
    return *std::move(bytes);
}

QString JSONStoreBase::backupURL(const QDateTime& now) const
{
    // The random suffix keeps two files set aside within one second apart.
    const QString stamp = m_calendar.local(now).toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-' +
                          IdText::format(QUuid::createUuid()).left(6);
    // completeBaseName drops only the last suffix: "/d/tasks.json" becomes
    // "/d/tasks.corrupt-<stamp>.json", and "a.b.json" keeps "a.b".
    const QFileInfo file(m_url);
    return file.path() + u'/' + file.completeBaseName() + QStringLiteral(".corrupt-") + stamp +
           QStringLiteral(".json");
}

std::optional<QString> JSONStoreBase::setAside(const QString& readError) const
{
    const QString target = backupURL(m_clock());
    const QString opening = QStringLiteral("couldn't read ") + nameOf(m_url) +
                            QStringLiteral(" (") + readError + QStringLiteral("); ");
    try {
        // Moving comes first so that the damaged file leaves the path and the next save cannot
        // write over it. A copy leaves the file in place, but a backup then exists, so
        // mustNotOverwrite() is false.
        m_files->move(m_url, target);
        Log::line(opening + QStringLiteral("moved it to ") + nameOf(target));
        return target;
    } catch (const FileError& moveError) {
        try {
            m_files->copy(m_url, target);
            Log::line(opening + QStringLiteral("copied it to ") + nameOf(target));
            return target;
        } catch (const FileError&) {
            // The move's error is logged, not the copy's, since the move was the first choice.
            Log::line(QStringLiteral("couldn't read or back up ") + nameOf(m_url) +
                      QStringLiteral(": ") + moveError.detail());
            return std::nullopt;
        }
    }
}

bool JSONStoreBase::keepCopy(qint64 skipped, const QString& firstReason) const
{
    const QString target = backupURL(m_clock());
    const QString opening = QStringLiteral("skipped ") + QString::number(skipped) +
                            QStringLiteral(" unreadable entries in ") + nameOf(m_url) +
                            QStringLiteral(" (the first: ") + firstReason + u')';
    try {
        m_files->copy(m_url, target);
        Log::line(opening + QStringLiteral("; kept the original as ") + nameOf(target));
        return true;
    } catch (const FileError& error) {
        Log::line(opening + QStringLiteral(" but couldn't keep a copy (") + error.detail() +
                  QStringLiteral("); the file must not be written over"));
        return false;
    }
}

void JSONStoreBase::saveBytes(const QByteArray& bytes) const
{
    // The folder is created first so that a first save into a new data folder can succeed.
    m_files->makeFolder(QFileInfo(m_url).path());
    if (m_access == FileAccess::ownerOnly) {
        m_files->writePrivate(m_url, bytes);
    } else {
        m_files->write(m_url, bytes);
    }
}

} // namespace pendril
