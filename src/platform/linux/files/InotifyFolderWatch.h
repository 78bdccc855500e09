#pragma once

#include "platform/FolderWatch.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace pendril {

// Folder watches through inotify. The inotify instance exists only while something is watched.
// A folder that cannot have a watch, because the system has no instance or no watch left to
// give, is refused: it is never polled instead, since polling a large folder every second costs
// more than reading it when it is needed.
class InotifyFolderWatch : public FolderWatch {
public:
    // Opens an inotify instance, as inotify_init1 does: its descriptor, or -1 with errno set.
    using InstanceOpener = std::function<int()>;

    // `open` defaults to the system's.
    explicit InotifyFolderWatch(InstanceOpener open = {});
    ~InotifyFolderWatch() override;
    InotifyFolderWatch(const InotifyFolderWatch&) = delete;
    InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

    bool add(const QString& folder) override;
    void remove(const QString& folder) override;
    void clear() override;
    QStringList folders() const override;
    void setChangeHandler(ChangeHandler handler) override;
    QString lastError() const override { return m_lastError; }

private:
    void readEvents();
    // Forgets the folder; the watch itself goes once no folder shares it.
    void forget(const QString& folder, bool watchGone);
    void closeInstance();

    InstanceOpener m_open;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // In the order they were added.
    QStringList m_folders;
    QHash<QString, int> m_watchOf;
    // Two paths to one folder share its watch.
    QHash<int, QStringList> m_foldersOf;
    ChangeHandler m_handler;
    QString m_lastError;
};

} // namespace pendril
