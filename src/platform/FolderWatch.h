#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pendril {

// Reports changes in what folders hold: entries made, removed, renamed or changed, and the
// folder itself going. Main thread. Watches are a scarce resource of the system: a folder may be
// refused one (no permission, or the user's watches or watch instances are used up), and a
// watch costs nothing once removed.
class FolderWatch {
public:
    using ChangeHandler = std::function<void(const QString& folder)>;

    virtual ~FolderWatch() = default;

    // Starts watching; false when the folder cannot be watched.
    virtual bool add(const QString& folder) = 0;
    virtual void remove(const QString& folder) = 0;
    // Removes every watch: nothing is held or reported until the next add().
    virtual void clear() = 0;
    // What is watched.
    virtual QStringList folders() const = 0;
    // Called with the watched folder that changed.
    virtual void setChangeHandler(ChangeHandler handler) = 0;
    // Why the last add() that failed did, in words for the journal.
    virtual QString lastError() const = 0;

protected:
    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = default;
    FolderWatch& operator=(const FolderWatch&) = default;
};

// The system's watch (inotify).
std::unique_ptr<FolderWatch> makeSystemFolderWatch();

} // namespace pendril
