/*
 * Takes an exclusive, non-blocking flock on the lock file, creating the file if needed, and keeps
 * what its text said. tryLock clears every earlier result, then tries up to replacedTries times,
 * because another process may swap the file at the path between the open and the lock. write
 * replaces the whole text while the lock is held. release may first stamp the end time through
 * write, then closes. close turns held into unlocked but leaves heldByAnother and failed as they
 * are.
 */
#include "InstanceLock.h"

#include "core/storage/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendril {

namespace {

// A lock file is a few short lines; more is not one.
constexpr qsizetype longestText = 4096;
// Tries when the file at the path is replaced between opening and locking it.
constexpr int replacedTries = 5;

// Reads from offset 0 with pread, whatever the descriptor's position, up to longestText + 1 bytes,
// so a file too long to be a lock file still reads as longer than any valid text. It stops at end
// of file or at an error and keeps what it got: a 10-byte file gives 10 bytes, then pread returns
// 0.
QByteArray readAll(int fd)
{
    QByteArray text(longestText + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + total, size_t(text.size() - total), total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += got;
    }
    text.truncate(total);
    return text;
}

// Turns open's errno into the reason the user reads; ELOOP is what O_NOFOLLOW gives when the path
// is a symbolic link.
QString openError(int number)
{
    switch (number) {
    case EACCES:
    case EPERM:
        return QStringLiteral("not allowed to open the lock file");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the lock file could not be made: the disk is full");
    case ELOOP:
        return QStringLiteral("it is in the way: it is a link");
    default:
        return QStringLiteral("the lock file could not be opened: ") + errnoText(number);
    }
}

} // namespace

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path))
{
}

InstanceLock::~InstanceLock()
{
    close();
}

InstanceLock::State InstanceLock::tryLock()
{
    close();
    m_said.reset();
    m_saidSomething = false;
    m_written.reset();
    m_error.clear();
    const QByteArray native = QFile::encodeName(m_path);
    const auto fail = [this](const QString& why) {
        m_error = m_path + QStringLiteral(": ") + why;
        m_state = State::failed;
        return m_state;
    };

    for (int attempt = 0; attempt < replacedTries; ++attempt) {
        struct stat atPath {};
        // When lstat fails because nothing is there yet, that is not an error here: the open below
        // creates the file.
        if (::lstat(native.constData(), &atPath) == 0 && !S_ISREG(atPath.st_mode)) {
            return fail(QStringLiteral("it is in the way: it is not a file"));
        }
        const int fd =
            ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (fd < 0) {
            return fail(openError(errno));
        }
        int locked = -1;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int number = errno;
            // Another process holds the lock. The lock is advisory, so its text can still be read
            // to say who holds it before this descriptor is closed.
            if (number == EWOULDBLOCK) {
                const QByteArray text = readAll(fd);
                ::close(fd);
                m_saidSomething = !text.isEmpty();
                m_said = LockOwner::parse(text);
                m_state = State::heldByAnother;
                return m_state;
            }
            ::close(fd);
            return fail(QStringLiteral("the file system does not lock files: ") +
                        errnoText(number));
        }
        // Locked: but only the file still at the path counts (one put there meanwhile, by a
        // process that removed the one this process opened, is another lock).
        struct stat opened {};
        // If the file at the path is no longer the one locked, this descriptor is closed and the
        // loop starts over; after replacedTries such rounds the try fails.
        if (::fstat(fd, &opened) != 0 || ::lstat(native.constData(), &atPath) != 0 ||
            opened.st_dev != atPath.st_dev || opened.st_ino != atPath.st_ino) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        const QByteArray text = readAll(fd);
        m_saidSomething = !text.isEmpty();
        m_said = LockOwner::parse(text);
        m_state = State::held;
        return m_state;
    }
    return fail(QStringLiteral("the lock file keeps being replaced"));
}

bool InstanceLock::write(const LockOwner& owner)
{
    if (m_state != State::held) {
        return false;
    }
    const QByteArray text = owner.text();
    ssize_t written = -1;
    // The file is truncated first, so a shorter owner text leaves no tail of an older, longer one.
    if (::ftruncate(m_fd, 0) == 0) {
        do {
            written = ::pwrite(m_fd, text.constData(), size_t(text.size()), 0);
        } while (written < 0 && errno == EINTR);
    }
    if (written != text.size()) {
        // A short write sets no errno, so it is reported as a full disk.
        const int number = written < 0 ? errno : ENOSPC;
        m_error = m_path + QStringLiteral(": couldn't write the lock file: ") + errnoText(number);
        // Whatever is there now names no process.
        m_written.reset();
        return false;
    }
    m_written = owner;
    return true;
}

void InstanceLock::release(std::optional<qint64> endedAt)
{
    // The end time is stamped only when this process wrote itself in and a time was given. A
    // failed write is not checked, and close runs in any case.
    if (m_state == State::held && m_written && endedAt) {
        LockOwner ended = *m_written;
        ended.endedAt = endedAt;
        write(ended);
    }
    close();
}

void InstanceLock::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // heldByAnother and failed stay as they are, so state() still reports the try's result after
    // closing.
    if (m_state == State::held) {
        m_state = State::unlocked;
    }
}

} // namespace pendril
