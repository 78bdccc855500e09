/*
 * Overrides each LocalFileSystem operation so that it throws a FileError when its switch is on and
 * passes through to the disk otherwise. Writes can also fail by file name, or once the writesLeft
 * count is spent. Every write attempt is recorded before any check is made.
 */
#include "FailingFileSystem.h"

#include <QFileInfo>

namespace pendril::test {

QString FailingFileSystem::message(const QString& operation)
{
    return QStringLiteral("couldn't ") + operation + QStringLiteral(": Operation not permitted");
}

QString FailingFileSystem::detail(const QString& operation)
{
    // The detail is the message with the error code appended, so a test can tell what the user
    // sees from what the journal gets.
    return message(operation) + QStringLiteral(" (EPERM, errno 1)");
}

namespace {

FileError failure(const QString& operation)
{
    return FileError(FailingFileSystem::message(operation), FailingFileSystem::detail(operation));
}

} // namespace

bool FailingFileSystem::exists(const QString& path) const
{
    if (failExists) {
        throw failure(QStringLiteral("exists"));
    }
    return LocalFileSystem::exists(path);
}

QList<FileEntry> FailingFileSystem::listFiles(const QString& folder) const
{
    if (failList) {
        throw failure(QStringLiteral("listFiles"));
    }
    return LocalFileSystem::listFiles(folder);
}

void FailingFileSystem::remove(const QString& path) const
{
    // Removal is refused once the write count is spent, but a removal does not itself spend the
    // count.
    if (failRemove || writesLeft == 0) {
        throw failure(QStringLiteral("remove"));
    }
    LocalFileSystem::remove(path);
}

std::optional<QByteArray> FailingFileSystem::read(const QString& path, qint64 limit) const
{
    if (failRead) {
        throw failure(QStringLiteral("read"));
    }
    return LocalFileSystem::read(path, limit);
}

void FailingFileSystem::makeFolder(const QString& path) const
{
    if (failMakeFolder) {
        throw failure(QStringLiteral("makeFolder"));
    }
    LocalFileSystem::makeFolder(path);
}

// With no limit set, every write may go. A count of 0 refuses without changing, so it stays spent.
// Any other count is lowered by one: starting from 2, two writes go through and the third fails.
bool FailingFileSystem::spendWrite() const
{
    if (!writesLeft) {
        return true;
    }
    if (*writesLeft == 0) {
        return false;
    }
    --*writesLeft;
    return true;
}

void FailingFileSystem::write(const QString& path, const QByteArray& bytes) const
{
    // The name is recorded before the checks, so failed attempts are listed too.
    writesTried << QFileInfo(path).fileName();
    // The checks short-circuit, so a write refused by failWrite or by its name does not spend from
    // writesLeft.
    if (failWrite || failWritesTo.contains(QFileInfo(path).fileName()) || !spendWrite()) {
        // writeDetail is appended to both texts, so when it is set the message no longer equals
        // message("write").
        throw FileError(message(QStringLiteral("write")) + writeDetail,
                        detail(QStringLiteral("write")) + writeDetail);
    }
    LocalFileSystem::write(path, bytes);
}

void FailingFileSystem::writePrivate(const QString& path, const QByteArray& bytes) const
{
    writesTried << QFileInfo(path).fileName();
    if (failWrite || failWritesTo.contains(QFileInfo(path).fileName()) || !spendWrite()) {
        throw FileError(message(QStringLiteral("write")) + writeDetail,
                        detail(QStringLiteral("write")) + writeDetail);
    }
    LocalFileSystem::writePrivate(path, bytes);
}

void FailingFileSystem::move(const QString& from, const QString& to) const
{
    if (failMove) {
        throw failure(QStringLiteral("move"));
    }
    LocalFileSystem::move(from, to);
}

void FailingFileSystem::copy(const QString& from, const QString& to) const
{
    if (failCopy) {
        throw failure(QStringLiteral("copy"));
    }
    LocalFileSystem::copy(from, to);
}

} // namespace pendril::test
