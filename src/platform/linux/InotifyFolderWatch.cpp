/*
 * Wraps one Qt file system watcher that is made on the first add and dropped when the last folder
 * is removed or on clear. Its directory-changed signal goes to whichever handler is set when the
 * change arrives.
 */
#include "InotifyFolderWatch.h"

#include <QFileSystemWatcher>

namespace pendril {

std::unique_ptr<FolderWatch> makeSystemFolderWatch()
{
    return std::make_unique<InotifyFolderWatch>();
}

InotifyFolderWatch::InotifyFolderWatch() = default;

InotifyFolderWatch::~InotifyFolderWatch() = default;

bool InotifyFolderWatch::add(const QString& folder)
{
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        // The watcher is the lambda's context object, so resetting the watcher also drops this
        // connection.
        QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_watcher.get(),
                         [this](const QString& path) {
                             // A change that arrives before any handler is set is dropped.
                             if (m_handler) {
                                 m_handler(path);
                             }
                         });
    }
    return m_watcher->addPath(folder);
}

void InotifyFolderWatch::remove(const QString& folder)
{
    if (!m_watcher) {
        return;
    }
    m_watcher->removePath(folder);
    if (m_watcher->directories().isEmpty()) {
        m_watcher.reset();
    }
}

void InotifyFolderWatch::clear()
{
    m_watcher.reset();
}

QStringList InotifyFolderWatch::folders() const
{
    return m_watcher ? m_watcher->directories() : QStringList();
}

void InotifyFolderWatch::setChangeHandler(ChangeHandler handler)
{
    m_handler = std::move(handler);
}

} // namespace pendril
