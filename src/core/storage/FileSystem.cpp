#include "core/storage/FileSystem.h"

#include "core/base/Descriptor.h"
#include "core/base/LargePages.h"
#include "core/base/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendril {

FileError::FileError(const QString& message, const QString& detail)
    : std::runtime_error((detail.isEmpty() ? message : detail).toStdString())
    , m_message(message)
{
}

QString FileError::detail() const
{
    return QString::fromStdString(what());
}

QString errnoText(int code)
{
    const char* text = strerrordesc_np(code);
    return text ? QString::fromUtf8(text) : QStringLiteral("Unknown error");
}

QString describeErrno(int code)
{
    const char* name = strerrorname_np(code);
    return errnoText(code) + QStringLiteral(" (") +
           (name ? QString::fromUtf8(name) : QStringLiteral("unknown")) +
           QStringLiteral(", errno ") + QString::number(code) + u')';
}

namespace {

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

[[noreturn]] void fail(const QString& action, int number)
{
    throw FileError(action + QStringLiteral(": ") + errnoText(number),
                    action + QStringLiteral(": ") + describeErrno(number));
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Opens a regular file for reading. Non-blocking, so that a named pipe in its place cannot stall
// the program; a regular file reads the same either way.
int openRegular(const QString& path, const QString& action, struct stat& status)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fail(action, errno);
    }
    if (::fstat(fd, &status) != 0) {
        const int number = errno;
        ::close(fd);
        fail(action, number);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        fail(action, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    return fd;
}

// Makes a finished write or move last through a power cut: the folder's entry is synced too.
// Best effort: the operation has already happened, and reporting it as failed would make the
// caller act on a file that is not where it thinks.
void syncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const Descriptor fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

// Writes all the bytes to the descriptor; errno of a failure, or 0.
int writeAll(int to, const char* bytes, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t written = ::write(to, bytes + done, static_cast<size_t>(size - done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += written;
    }
    return 0;
}

// Copies everything from one descriptor to the other; errno of a failure, or 0.
int copyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            return 0;
        }
        if (const int number = writeAll(to, buffer, count); number != 0) {
            return number;
        }
    }
}

// Six letters or digits, as mkostemp puts in place of "XXXXXX".
QByteArray randomSuffix()
{
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char& c : suffix) {
        c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    }
    return suffix;
}

// Gives the unnamed file behind the descriptor the name `prefix` + six random characters; the
// name, or empty with errno set.
QByteArray linkUnnamed(int fd, const QByteArray& prefix)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = prefix + randomSuffix();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            return name;
        }
        // Without /proc, the descriptor itself (which needs more privilege).
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    errno = EEXIST;
    return {};
}

const QString temporaryMark = QStringLiteral(".pendril-tmp-");

bool isRandomSuffix(QStringView suffix)
{
    return suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
               return c.unicode() < 0x80 && std::isalnum(static_cast<unsigned char>(c.unicode()));
           });
}

// Whether `written` is the file a temporary name belongs to: `target`, or any ".json" file when
// no target is given.
bool isWrittenName(QStringView written, QStringView target)
{
    return target.isEmpty() ? written.endsWith(u".json") && written != u".json" : written == target;
}

// Whether the name is one of the hidden temporary names of a write of `target`, or of any ".json"
// file when no target is given.
bool isTemporaryOf(QStringView name, QStringView target)
{
    // "." + target + ".pendril-tmp-" + six letters or digits.
    const qsizetype fixed = 1 + temporaryMark.size() + 6;
    if (name.size() <= fixed || !name.startsWith(u'.') ||
        name.sliced(name.size() - 6 - temporaryMark.size(), temporaryMark.size()) !=
            temporaryMark) {
        return false;
    }
    return isWrittenName(name.sliced(1, name.size() - fixed), target) &&
           isRandomSuffix(name.last(6));
}

// Whether the name is a temporary name of an older build ("." + target + "." + six letters or
// digits) that no one would type: its six characters mix upper and lower case and digits.
bool isOlderTemporaryOf(QStringView name, QStringView target)
{
    if (name.size() < 9 || !name.startsWith(u'.') || name[name.size() - 7] != u'.') {
        return false;
    }
    const QStringView suffix = name.last(6);
    if (!isWrittenName(name.sliced(1, name.size() - 8), target) || !isRandomSuffix(suffix)) {
        return false;
    }
    const auto has = [&](int (*test)(int)) {
        return std::any_of(suffix.begin(), suffix.end(), [test](QChar c) {
            return test(static_cast<unsigned char>(c.unicode())) != 0;
        });
    };
    return has(std::isupper) && has(std::islower) && has(std::isdigit);
}

// Removes what a write of the target that was killed left behind. Only files untouched for a
// minute: a second process may be writing the same file right now.
void removeStaleTemporaries(const QString& folder, const QString& target)
{
    const QByteArray folderName = native(folder);
    DIR* dir = ::opendir(folderName.constData());
    if (!dir) {
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        struct stat status {};
        if (!isTemporaryOf(name, target) ||
            ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || now - status.st_mtime < 60) {
            continue;
        }
        ::unlinkat(::dirfd(dir), entry->d_name, 0); // best effort: the write itself succeeded
    }
    ::closedir(dir);
}

// The folder part of a path as written, ".." and links left for the system to resolve: what
// precedes its last "/".
QByteArray folderText(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return ".";
    }
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray lastComponent(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file a write of `path` replaces: the path itself, or, where a symbolic link stands there,
// the end of its chain of links, so that a link the user made (to a synced folder, say) stays a
// link and what it leads to is written. Resolved once, before the write, as the system resolves
// it: a relative link from the folder the link is in, and every linked folder followed before a
// "..", so the file's folder is the system's own answer (realpath), never a path cleaned as text.
// A chain that does not end, a link to anything but a regular file or nothing yet, and a link to
// a file of another user (renaming ours over it would take it from them) are refused.
QString writeTarget(const QString& path, const QString& action)
{
    // As many links as the system follows in one path.
    constexpr int maxLinks = 40;
    QByteArray current = native(path);
    bool linked = false;
    for (int links = 0;; ++links) {
        struct stat status {};
        const bool there = ::lstat(current.constData(), &status) == 0;
        if (!there && errno != ENOENT) {
            fail(action, errno);
        }
        if (!there || !S_ISLNK(status.st_mode)) {
            if (there && linked && !S_ISREG(status.st_mode)) {
                fail(action, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
            }
            if (there && linked && status.st_uid != ::geteuid()) {
                throw FileError(
                    action + QStringLiteral(": it links to ") + QFile::decodeName(current) +
                        QStringLiteral(", a file that belongs to another user"),
                    action + QStringLiteral(": it links to ") + QFile::decodeName(current) +
                        QStringLiteral(", owned by user ") + QString::number(status.st_uid));
            }
            if (!linked) {
                return QFile::decodeName(current); // no link: the path as it was given
            }
            // Where the system finds the file's folder; a folder that is not there fails here,
            // before anything is written.
            const QByteArray folder = folderText(current);
            char resolved[PATH_MAX];
            if (!::realpath(folder.constData(), resolved)) {
                fail(action, errno);
            }
            QByteArray file(resolved);
            if (!file.endsWith('/')) {
                file += '/';
            }
            return QFile::decodeName(file + lastComponent(current));
        }
        if (links == maxLinks) {
            fail(action, ELOOP);
        }
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(current.constData(), target.data(), target.size());
        if (size < 0) {
            fail(action, errno);
        }
        if (size == target.size()) {
            fail(action, ENAMETOOLONG);
        }
        target.truncate(size);
        if (!target.startsWith('/')) {
            // Relative to the link's folder as written: the system resolves what is in it.
            target = folderText(current) + '/' + target;
        }
        current = target;
        linked = true;
    }
}

} // namespace

QList<FileEntry> FileSystem::removeStrayTemporaries(const QString& folder,
                                                    const QString& target) const
{
    QList<FileEntry> removed;
    for (const FileEntry& file : listFiles(folder)) {
        // A link is not ours, whatever its name.
        if (file.link ||
            !(isTemporaryOf(file.name, target) || isOlderTemporaryOf(file.name, target))) {
            continue;
        }
        try {
            remove(folder + u'/' + file.name);
            removed.append(file);
            Log::line(QStringLiteral("removed ") + file.name + QStringLiteral(" (") +
                      QString::number(file.size) +
                      QStringLiteral(" bytes), left behind by a save that was cut short"));
        } catch (const FileError&) {
            // Left for the next start; nothing reads it meanwhile.
        }
    }
    return removed;
}

QString FileSystem::temporaryPrefix(const QString& name)
{
    return u'.' + name + temporaryMark;
}

const FileSystem& FileSystem::local()
{
    static const LocalFileSystem disk;
    return disk;
}

bool LocalFileSystem::exists(const QString& path) const
{
    const QByteArray name = native(path);
    struct stat status {};
    if (::stat(name.constData(), &status) == 0) {
        return true;
    }
    if (errno != ENOENT && errno != ENOTDIR) {
        fail(QStringLiteral("couldn't look for ") + nameOf(path), errno);
    }
    // Nothing there: unless the path or a folder on its way is a link that leads nowhere (into a
    // share not mounted yet, say), where the file may well be once the folder is.
    QByteArray current = name;
    for (;;) {
        if (::lstat(current.constData(), &status) == 0) {
            if (!S_ISLNK(status.st_mode) || ::stat(current.constData(), &status) == 0) {
                return false; // the first thing there on the way up leads somewhere
            }
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t size = ::readlink(current.constData(), target.data(), target.size());
            target.truncate(std::max<ssize_t>(size, 0));
            const QString words = QFile::decodeName(lastComponent(current)) +
                                  QStringLiteral(" links to ") + QFile::decodeName(target) +
                                  QStringLiteral(", which isn't there");
            throw MissingLinkTarget(words, QStringLiteral("couldn't read ") + nameOf(path) +
                                               QStringLiteral(": ") + words);
        }
        const QByteArray up = folderText(current);
        if (up == current || up == "." || up == "/") {
            return false;
        }
        current = up;
    }
}

QList<FileEntry> LocalFileSystem::listFiles(const QString& folder) const
{
    const QString action = QStringLiteral("couldn't list the folder ") + nameOf(folder);
    const Descriptor fd(
        ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return {};
        }
        fail(action, errno);
    }
    // fdopendir takes the descriptor over; a duplicate keeps ours for fstatat.
    const int listing = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        const int number = errno;
        if (listing >= 0) {
            ::close(listing);
        }
        fail(action, number);
    }
    QList<FileEntry> files;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            const int number = errno;
            ::closedir(dir);
            if (number != 0) {
                fail(action, number);
            }
            return files;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        // An entry that vanishes or cannot be looked at meanwhile is simply not listed.
        struct stat status {};
        if (::fstatat(fd.get(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        const bool link = S_ISLNK(status.st_mode);
        if (link && ::fstatat(fd.get(), name, &status, 0) != 0) {
            continue;
        }
        if (S_ISREG(status.st_mode)) {
            files.append({QFile::decodeName(name), static_cast<qint64>(status.st_size), link});
        }
    }
}

void LocalFileSystem::remove(const QString& path) const
{
    const QString action = QStringLiteral("couldn't remove ") + nameOf(path);
    const QByteArray name = native(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        fail(action, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        fail(action, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    if (::unlink(name.constData()) != 0) {
        fail(action, errno);
    }
}

std::optional<QByteArray> LocalFileSystem::read(const QString& path, qint64 limit) const
{
    const QString action = QStringLiteral("couldn't read ") + nameOf(path);
    struct stat status {};
    Descriptor fd(openRegular(path, action, status));
    if (status.st_size > limit) {
        return std::nullopt;
    }
    // Read straight into the result: a large file is copied once, and its pages are touched once.
    // One byte more than the size, so that the end is found without growing the array.
    QByteArray bytes(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    preferLargePages(bytes.data(), static_cast<std::size_t>(bytes.size()));
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file has grown since its size was checked.
            bytes.resize(filled + std::max<qsizetype>(65536, filled / 2));
        }
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(action, errno);
        }
        if (count == 0) {
            break;
        }
        if (static_cast<qint64>(count) > limit - filled) {
            return std::nullopt;
        }
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

void LocalFileSystem::makeFolder(const QString& path) const
{
    const QString action = QStringLiteral("couldn't create the folder ") + nameOf(path);
    // Walk up to the first folder that exists, then create the missing ones top down.
    QStringList missing;
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        struct stat status {};
        if (::stat(native(current).constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                fail(action, ENOTDIR);
            }
            break;
        }
        if (errno != ENOENT) {
            fail(action, errno);
        }
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current) {
            break;
        }
        current = parent;
    }
    for (const QString& folder : missing) {
        const QByteArray name = native(folder);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST) {
                continue; // made meanwhile by someone else: theirs, left as it is
            }
            fail(action, errno);
        }
        // The process's umask may have taken bits away; new folders are exactly 0700.
        if (::chmod(name.constData(), 0700) != 0) {
            fail(action, errno);
        }
    }
}

void LocalFileSystem::write(const QString& path, const QByteArray& bytes) const
{
    const QString action = QStringLiteral("couldn't write ") + nameOf(path);
    QSaveFile file(path);
    const auto qtFailure = [&](const QSaveFile& failed) {
        const QString words = action + QStringLiteral(": ") + failed.errorString();
        return FileError(words, words + QStringLiteral(" (file error ") +
                                    QString::number(failed.error()) + u')');
    };
    if (!file.open(QIODevice::WriteOnly)) {
        throw qtFailure(file);
    }
    if (file.write(bytes) != bytes.size()) {
        const FileError error = qtFailure(file);
        file.cancelWriting();
        throw error;
    }
    if (!file.commit()) {
        throw qtFailure(file);
    }
    syncFolderOf(path);
}

void LocalFileSystem::writePrivate(const QString& path, const QByteArray& bytes) const
{
    const QString action = QStringLiteral("couldn't write ") + nameOf(path);
    // Everything below happens where the file is: its temporary file beside it, on its file
    // system, and its folder synced.
    const QString file = writeTarget(path, action);
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray target = native(file);
    // Owner-only whatever the umask; an existing file's stricter mode (read-only, say) is kept.
    mode_t mode = 0600;
    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 0600;
    }

    // Unnamed while it is written, so a crash leaves nothing behind; a hidden named file beside
    // the target only where the file system has no unnamed files. Either way the file is 0600
    // from the start (the umask can only take bits away) and on the target's file system.
    QByteArray temporary;
    int raw = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = raw >= 0;
    if (!unnamed) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            fail(action, errno);
        }
        temporary = native(folder + u'/' + FileSystem::temporaryPrefix(nameOf(file))) + "XXXXXX";
        raw = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (raw < 0) {
            fail(action, errno);
        }
    }
    Descriptor fd(raw);
    const auto abandon = [&](int number) {
        fd.close();
        if (!temporary.isEmpty()) {
            ::unlink(temporary.constData());
        }
        fail(action, number);
    };
    if (const int number = writeAll(fd.get(), bytes.constData(), bytes.size()); number != 0) {
        abandon(number);
    }
    if (mode != 0600 && ::fchmod(fd.get(), mode) != 0) {
        abandon(errno);
    }
    if (::fsync(fd.get()) != 0) {
        abandon(errno);
    }
    if (unnamed) {
        // A link cannot replace a file: the whole file gets a fresh hidden name, which the
        // rename below then moves over the target.
        temporary = linkUnnamed(fd.get(),
                                native(folder + u'/' + FileSystem::temporaryPrefix(nameOf(file))));
        if (temporary.isEmpty()) {
            abandon(errno);
        }
    }
    if (const int number = fd.close(); number != 0) {
        ::unlink(temporary.constData());
        fail(action, number);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int number = errno;
        ::unlink(temporary.constData());
        fail(action, number);
    }
    syncFolderOf(file);
    removeStaleTemporaries(folder, nameOf(file));
}

void LocalFileSystem::move(const QString& from, const QString& to) const
{
    const QString action =
        QStringLiteral("couldn't move ") + nameOf(from) + QStringLiteral(" to ") + nameOf(to);
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0) {
        const int number = errno;
        if (number != EINVAL && number != ENOSYS && number != EOPNOTSUPP) {
            fail(action, number);
        }
        // A file system without the no-replace rename: a hard link cannot replace either.
        if (::link(source.constData(), target.constData()) != 0) {
            fail(action, errno);
        }
        if (::unlink(source.constData()) != 0) {
            const int unlinkError = errno;
            ::unlink(target.constData());
            fail(action, unlinkError);
        }
    }
    syncFolderOf(to);
    if (QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath()) {
        syncFolderOf(from);
    }
}

void LocalFileSystem::copy(const QString& from, const QString& to) const
{
    const QString action =
        QStringLiteral("couldn't copy ") + nameOf(from) + QStringLiteral(" to ") + nameOf(to);
    struct stat status {};
    const Descriptor source(openRegular(from, action, status));
    const QByteArray target = native(to);
    Descriptor copy(
        ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777));
    if (copy.get() < 0) {
        fail(action, errno);
    }
    // Any failure from here on removes the partial copy.
    int number = copyBytes(source.get(), copy.get());
    if (number == 0 && ::fsync(copy.get()) != 0) {
        number = errno;
    }
    const int closeError = copy.close();
    if (number == 0) {
        number = closeError;
    }
    if (number != 0) {
        ::unlink(target.constData());
        fail(action, number);
    }
    syncFolderOf(to);
}

} // namespace pendril
