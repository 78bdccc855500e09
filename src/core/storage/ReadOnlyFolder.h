#pragma once

#include "core/storage/FileSystem.h"

#include <QString>

namespace pendril {

// The file operations of another file system, with one folder kept as it is: whatever would
// change something inside it (a write, a removal, a new folder, a move into or out of it, a copy
// into it) fails with the reason given, while reads, and changes elsewhere, go through. For a
// run that may not write its data folder, since another process may be writing it.
class ReadOnlyFolder : public FileSystem {
public:
    // `files` must outlive this object; `reason` ends the error's message.
    ReadOnlyFolder(const FileSystem& files, QString folder, QString reason);

    bool exists(const QString& path) const override;
    QList<FileEntry> listFiles(const QString& folder) const override;
    void remove(const QString& path) const override;
    std::optional<QByteArray> read(const QString& path, qint64 limit) const override;
    void makeFolder(const QString& path) const override;
    void write(const QString& path, const QByteArray& bytes) const override;
    void writePrivate(const QString& path, const QByteArray& bytes) const override;
    void move(const QString& from, const QString& to) const override;
    void copy(const QString& from, const QString& to) const override;

private:
    bool inside(const QString& path) const;
    // Throws when the path is inside the kept folder.
    void refuseInside(const QString& path) const;

    const FileSystem& m_files;
    QString m_folder;
    QString m_reason;
};

} // namespace pendril
