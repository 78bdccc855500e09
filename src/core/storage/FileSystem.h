#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <limits>
#include <optional>
#include <stdexcept>

namespace pendril {

// A file operation that failed. The message names the file (last path component) and gives the
// system's words for the error: it is what the user reads. The detail, for the journal, also
// carries what only a maintainer needs, such as the error's symbol and number; what() gives it.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message, const QString& detail = {});
    QString message() const { return m_message; }
    QString detail() const;

private:
    QString m_message;
};

// A path that leads through a symbolic link to nothing, as a link into a folder mounted later
// does: not a missing file, since the file may well be there once the folder is, but one that can
// be neither read nor written now. The message names the link and where it leads; the detail
// also the file that was looked for.
class MissingLinkTarget : public FileError {
public:
    using FileError::FileError;
};

// A system error's full description: its text, its symbolic name and its number, as in
// "File exists (EEXIST, errno 17)".
QString describeErrno(int code);

// A system error in words alone, as in "File exists".
QString errnoText(int code);

// One regular file of a folder listing.
struct FileEntry {
    QString name;
    qint64 size = 0;
    // A symbolic link to a regular file: listed by its target's size, never removed.
    bool link = false;

    friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

// The few file operations through which the program reads and writes its files. The real one
// works on the disk; tests put a failing one in its place, since permission bits cannot make an
// operation fail when the tests run as root.
class FileSystem {
public:
    static constexpr qint64 noLimit = std::numeric_limits<qint64>::max();

    virtual ~FileSystem() = default;

    // Whether anything is at the path (a link counts by what it points to). Throws FileError
    // when that cannot be told, as when a folder on the way refuses to be searched, and
    // MissingLinkTarget when the path or a folder on its way is a link that leads nowhere.
    virtual bool exists(const QString& path) const = 0;

    // The regular files of the folder, links to one included, in the order the file system
    // gives; empty when the folder does not exist. Throws FileError when it cannot be read.
    virtual QList<FileEntry> listFiles(const QString& folder) const = 0;

    // Removes a regular file; a folder, a link or anything else is refused. Throws FileError.
    virtual void remove(const QString& path) const = 0;

    // The whole of a regular file, or none when it holds more than `limit` bytes; the size is
    // checked before anything is read. Throws FileError.
    virtual std::optional<QByteArray> read(const QString& path, qint64 limit) const = 0;

    // Creates the folder with every missing parent; folders it creates get mode 0700, an
    // existing folder is left as it is. Throws FileError.
    virtual void makeFolder(const QString& path) const = 0;

    // Replaces the file atomically with the bytes (a crash leaves the old file or the new one),
    // then syncs the folder. Throws FileError; the old file is then unchanged.
    virtual void write(const QString& path, const QByteArray& bytes) const = 0;

    // Like write(), but the file is its owner's alone (mode 0600) from the moment it exists,
    // whatever the umask, so no one else can open it even while it is written; a replaced file
    // passes on only a stricter mode. The new file has no name until it is whole, so a crash
    // leaves nothing behind; temporary files of this target that an earlier crash left are
    // removed. A symbolic link at the path stays: the file at the end of its links is replaced,
    // in its own folder as the system finds it (linked folders followed before any ".."), the
    // same way; a chain of links that does not end, or that leads to something other than a
    // regular file or to a file of another user, is refused. Throws FileError; the old file is
    // then unchanged.
    virtual void writePrivate(const QString& path, const QByteArray& bytes) const = 0;

    // Moves a file; an existing file at the target is never replaced. Throws FileError.
    virtual void move(const QString& from, const QString& to) const = 0;

    // Copies a file to a new one; an existing file at the target is an error. Throws FileError.
    virtual void copy(const QString& from, const QString& to) const = 0;

    // Removes the hidden temporary files (temporaryPrefix(name) + six letters or digits) that
    // writes of ".json" files left in the folder when they were cut short, those of `target`
    // alone when one is given, logs and gives what it removed; a file that cannot be removed
    // stays. An older build named its temporaries "." + name + "." + six letters or digits, which
    // a user's own file can match (".tasks.json.backup"): of those, only names whose six
    // characters mix upper and lower case letters and digits, as only a random name does, are
    // removed. Only for a folder of ours that no other process writes meanwhile, such as the data
    // folder at start-up. Throws FileError when the folder cannot be listed.
    QList<FileEntry> removeStrayTemporaries(const QString& folder,
                                            const QString& target = {}) const;

    // How the temporary files of a write of `name` begin: hidden, and marked as ours so that no
    // file of the user's is taken for one.
    static QString temporaryPrefix(const QString& name);

    // The disk.
    static const FileSystem& local();

protected:
    FileSystem() = default;
    FileSystem(const FileSystem&) = default;
    FileSystem& operator=(const FileSystem&) = default;
};

// The operations on the local disk, with POSIX calls where Qt offers no safe form.
class LocalFileSystem : public FileSystem {
public:
    bool exists(const QString& path) const override;
    QList<FileEntry> listFiles(const QString& folder) const override;
    void remove(const QString& path) const override;
    std::optional<QByteArray> read(const QString& path, qint64 limit) const override;
    void makeFolder(const QString& path) const override;
    void write(const QString& path, const QByteArray& bytes) const override;
    void writePrivate(const QString& path, const QByteArray& bytes) const override;
    void move(const QString& from, const QString& to) const override;
    void copy(const QString& from, const QString& to) const override;
};

} // namespace pendril
