#pragma once

#include "core/storage/FileSystem.h"

#include <QStringList>

#include <optional>

namespace pendril::test {

// The disk, except that the operations switched on here fail with a FileError, as a full disk
// or a folder that refuses writes would make them fail.
class FailingFileSystem : public LocalFileSystem {
public:
    bool failExists = false;
    bool failList = false;
    bool failRemove = false;
    bool failRead = false;
    bool failMakeFolder = false;
    bool failWrite = false;
    bool failMove = false;
    bool failCopy = false;
    // File names (last path components) whose writes fail, whatever failWrite says.
    QStringList failWritesTo;
    // Said after the message of a failed write, as a system that says more than one line would.
    QString writeDetail;
    // The file names (last path components) of every whole-file write tried, failed or not.
    mutable QStringList writesTried;
    // A process killed before its next write once this many more are done: from then on every
    // whole-file write and every removal fails (none: no limit).
    mutable std::optional<int> writesLeft;

    bool exists(const QString& path) const override;
    QList<FileEntry> listFiles(const QString& folder) const override;
    void remove(const QString& path) const override;
    std::optional<QByteArray> read(const QString& path, qint64 limit) const override;
    void makeFolder(const QString& path) const override;
    void write(const QString& path, const QByteArray& bytes) const override;
    // Fails with failWrite, like write().
    void writePrivate(const QString& path, const QByteArray& bytes) const override;
    void move(const QString& from, const QString& to) const override;
    void copy(const QString& from, const QString& to) const override;

    // The message of the FileError that the named operation ("read", "move"...) throws, as the
    // user reads it, and its detail, as the journal gets it.
    static QString message(const QString& operation);
    static QString detail(const QString& operation);

private:
    // Whether the next write may happen, counting it.
    bool spendWrite() const;
};

} // namespace pendril::test
