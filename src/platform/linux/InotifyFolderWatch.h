#pragma once

#include "platform/FolderWatch.h"

#include <memory>

class QFileSystemWatcher;

namespace pendril {

// Folder watches through Qt's watcher, which uses inotify here. The watcher, and with it the
// inotify instance, exists only while something is watched.
class InotifyFolderWatch : public FolderWatch {
public:
    InotifyFolderWatch();
    ~InotifyFolderWatch() override;
    InotifyFolderWatch(const InotifyFolderWatch&) = delete;
    InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

    bool add(const QString& folder) override;
    void remove(const QString& folder) override;
    void clear() override;
    QStringList folders() const override;
    void setChangeHandler(ChangeHandler handler) override;

private:
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    ChangeHandler m_handler;
};

} // namespace pendril
