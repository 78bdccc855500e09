/*
 * Watches folders through one inotify descriptor, opened by add when first needed and closed
 * whenever no folder remains. A QSocketNotifier on that descriptor calls readEvents, which drains
 * every queued event and maps each watch back to the folder paths sharing it. It forgets folders
 * whose directory went away and only then calls the change handler, once per changed folder. Three
 * containers move together: m_folders keeps the order of adding, m_watchOf maps a path to its
 * watch, and m_foldersOf maps a watch to its paths; forget and closeInstance update all three.
 */
#include "InotifyFolderWatch.h"

#include "core/storage/FileSystem.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace pendril {

namespace {

// Entries made, removed or renamed, their attributes changed, and the folder itself going.
constexpr uint32_t folderEvents =
    IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

std::unique_ptr<FolderWatch> makeSystemFolderWatch()
{
    return std::make_unique<InotifyFolderWatch>();
}

InotifyFolderWatch::InotifyFolderWatch(InstanceOpener open)
    : m_open(open ? std::move(open) : [] { return ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); })
{
}

InotifyFolderWatch::~InotifyFolderWatch()
{
    closeInstance();
}

bool InotifyFolderWatch::add(const QString& folder)
{
    if (m_watchOf.contains(folder)) {
        // A folder already watched counts as success and gets no second watch.
        return true;
    }
    if (m_fd < 0) {
        m_fd = m_open();
        if (m_fd < 0) {
            // errno is saved at once, since building the message may change it.
            const int number = errno;
            m_lastError = (number == EMFILE ? QStringLiteral("no inotify instance left: ")
                                            : QStringLiteral("no inotify instance: ")) +
                          describeErrno(number);
            return false;
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readEvents(); });
    }
    const int watch =
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), folderEvents | IN_ONLYDIR);
    if (watch < 0) {
        const int number = errno;
        m_lastError = (number == ENOSPC ? QStringLiteral("no inotify watch left: ")
                                        : QStringLiteral("inotify refused a watch: ")) +
                      describeErrno(number);
        if (m_folders.isEmpty()) {
            // An instance opened only for this failed add is closed again when nothing else is
            // watched.
            closeInstance();
        }
        return false;
    }
    m_folders << folder;
    m_watchOf.insert(folder, watch);
    m_foldersOf[watch] << folder;
    return true;
}

void InotifyFolderWatch::remove(const QString& folder)
{
    if (!m_watchOf.contains(folder)) {
        return;
    }
    // With false as watchGone, the kernel watch is removed once no other path shares it.
    forget(folder, false);
    if (m_folders.isEmpty()) {
        closeInstance();
    }
}

void InotifyFolderWatch::clear()
{
    closeInstance();
}

QStringList InotifyFolderWatch::folders() const
{
    return m_folders;
}

void InotifyFolderWatch::setChangeHandler(ChangeHandler handler)
{
    m_handler = std::move(handler);
}

void InotifyFolderWatch::readEvents()
{
    QStringList changed;
    bool lost = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of zero or -1 with EAGAIN means the queue is drained.
        if (count <= 0) {
            break; // all read
        }
        for (ssize_t offset = 0; offset < count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Each record is a header followed by `len` bytes of name, so the offset advances
            // before any continue.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                lost = true;
                continue;
            }
            // A copy is taken because forget edits m_foldersOf inside the loop.
            const QStringList folders = m_foldersOf.value(event->wd);
            for (const QString& folder : folders) {
                if (!changed.contains(folder)) {
                    changed << folder;
                }
                // A folder deleted, moved or unmounted is no longer the one at its path.
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    // With IN_IGNORED the kernel has already dropped the watch, so forget must not
                    // remove it again.
                    forget(folder, event->mask & IN_IGNORED);
                }
            }
        }
    }
    if (lost) {
        // The system dropped events: any folder may have changed.
        for (const QString& folder : std::as_const(m_folders)) {
            if (!changed.contains(folder)) {
                changed << folder;
            }
        }
    }
    if (m_folders.isEmpty()) {
        // The close comes after every event is handled, since a queue may report several folders
        // gone.
        closeInstance();
    }
    for (const QString& folder : std::as_const(changed)) {
        if (m_handler) {
            // The handler runs last, after all state is updated, and is also given folders just
            // forgotten, so it can see that they are no longer watched.
            m_handler(folder);
        }
    }
}

void InotifyFolderWatch::forget(const QString& folder, bool watchGone)
{
    const auto found = m_watchOf.constFind(folder);
    if (found == m_watchOf.cend()) {
        return;
    }
    const int watch = *found;
    m_watchOf.erase(found);
    m_folders.removeOne(folder);
    QStringList& sharing = m_foldersOf[watch];
    sharing.removeOne(folder);
    if (sharing.isEmpty()) {
        m_foldersOf.remove(watch);
        if (!watchGone && m_fd >= 0) {
            ::inotify_rm_watch(m_fd, watch);
        }
    }
}

void InotifyFolderWatch::closeInstance()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_folders.clear();
    m_watchOf.clear();
    m_foldersOf.clear();
}

} // namespace pendril
