#include "FailingFileSystem.h"

namespace pendril::test {

std::optional<QByteArray> FailingFileSystem::read(const QString& path, qint64 limit) const
{
    if (failRead) {
        throw FileError(message);
    }
    return LocalFileSystem::read(path, limit);
}

void FailingFileSystem::makeFolder(const QString& path) const
{
    if (failMakeFolder) {
        throw FileError(message);
    }
    LocalFileSystem::makeFolder(path);
}

void FailingFileSystem::write(const QString& path, const QByteArray& bytes) const
{
    if (failWrite) {
        throw FileError(message);
    }
    LocalFileSystem::write(path, bytes);
}

void FailingFileSystem::move(const QString& from, const QString& to) const
{
    if (failMove) {
        throw FileError(message);
    }
    LocalFileSystem::move(from, to);
}

void FailingFileSystem::copy(const QString& from, const QString& to) const
{
    if (failCopy) {
        throw FileError(message);
    }
    LocalFileSystem::copy(from, to);
}

} // namespace pendril::test
