/*
 * Wraps another FileSystem and refuses, with a FileError, any change to a path inside one folder,
 * passing everything else to the wrapped object unchanged. Each changing method calls refuseInside
 * on the paths it would alter before it delegates, so a refusal happens before the wrapped system
 * is touched.
 */
#include "core/storage/ReadOnlyFolder.h"

#include <QDir>
#include <QFileInfo>

namespace pendril {

ReadOnlyFolder::ReadOnlyFolder(const FileSystem& files, QString folder, QString reason)
    : m_files(files)
    , m_folder(QDir::cleanPath(folder))
    , m_reason(std::move(reason))
{
}

bool ReadOnlyFolder::inside(const QString& path) const
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The appended '/' keeps siblings out: with folder /a/data, /a/data/x is inside but
    // /a/database is not.
    return clean == m_folder || clean.startsWith(m_folder + QLatin1Char('/'));
}

void ReadOnlyFolder::refuseInside(const QString& path) const
{
    if (inside(path)) {
        throw FileError(QStringLiteral("couldn't change ") + QFileInfo(path).fileName() +
                        QStringLiteral(": ") + m_reason);
    }
}

bool ReadOnlyFolder::exists(const QString& path) const
{
    return m_files.exists(path);
}

QList<FileEntry> ReadOnlyFolder::listFiles(const QString& folder) const
{
    return m_files.listFiles(folder);
}

void ReadOnlyFolder::remove(const QString& path) const
{
    refuseInside(path);
    m_files.remove(path);
}

std::optional<QByteArray> ReadOnlyFolder::read(const QString& path, qint64 limit) const
{
    return m_files.read(path, limit);
}

void ReadOnlyFolder::makeFolder(const QString& path) const
{
    // A folder that is there already changes nothing.
    if (!m_files.exists(path)) {
        // Checking existence first lets makeFolder succeed on a path inside the kept folder that
        // already exists.
        refuseInside(path);
    }
    m_files.makeFolder(path);
}

void ReadOnlyFolder::write(const QString& path, const QByteArray& bytes) const
{
    refuseInside(path);
    m_files.write(path, bytes);
}

void ReadOnlyFolder::writePrivate(const QString& path, const QByteArray& bytes) const
{
    refuseInside(path);
    m_files.writePrivate(path, bytes);
}

void ReadOnlyFolder::move(const QString& from, const QString& to) const
{
    refuseInside(from);
    refuseInside(to);
    m_files.move(from, to);
}

void ReadOnlyFolder::copy(const QString& from, const QString& to) const
{
    // Only the destination is checked, since copying from the kept folder only reads it.
    refuseInside(to);
    m_files.copy(from, to);
}

} // namespace pendril
