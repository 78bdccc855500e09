#pragma once

#include "IcsFile.h"
#include "core/storage/FileSystem.h"
#include "core/time/Calendar.h"
#include "platform/CalendarStore.h"
#include "platform/FolderWatch.h"
#include "platform/linux/work/CpuClock.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace pendril {

// What one search of calendar files may cost: the CPU time it may take and the bytes of files it
// may parse or keep parsed (which bounds the memory held for them too), and within that what
// one file may take.
struct CalendarSearchBudget {
    static constexpr std::chrono::milliseconds defaultCpu{1000};
    static constexpr qint64 defaultBytes = 32 * 1024 * 1024;
    static constexpr std::chrono::milliseconds defaultFileCpu{500};

    std::chrono::nanoseconds cpu = defaultCpu;
    qint64 bytes = defaultBytes;
    std::chrono::nanoseconds fileCpu = defaultFileCpu;
};

// Calendars kept as folders of iCalendar files, as calendar sync tools keep them: under a root
// folder, one folder per calendar (its "displayname" file holds the title), one ".ics" file per
// item; folders that hold only other folders are accounts. A calendar's id is its folder's path
// relative to the root. A missing root holds no calendars, and is looked for again when it
// appears.
//
// Listing is cheap and done on every call; each file is parsed once and kept until its size or
// modification time changes. The files come from other people, so one search costs at most its
// budget: what does not fit is left out of that search and logged, and a file that alone takes
// more than its share is not parsed again until it changes.
//
// A folder that cannot be watched (no permission, or the user's watches are used up) is read all
// the same, left unwatched and logged once: its changes show at the next refresh.
class VdirCalendarStore : public QObject, public CalendarStore {
    Q_OBJECT

public:
    // Larger files are skipped.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    // A sync touches many files; one change report follows the last of them after this pause.
    static constexpr int settleMilliseconds = 300;

    // The budget is measured by `cpu`; `watch` defaults to the system's.
    VdirCalendarStore(QString root, QStringList userAddresses, Calendar local,
                      const FileSystem& files = FileSystem::local(),
                      CalendarSearchBudget budget = {}, const CpuClock& cpu = CpuClock::thread(),
                      std::unique_ptr<FolderWatch> watch = nullptr, QObject* parent = nullptr);

    // "calendars" in the XDG data folder.
    static QString standardRoot();

    // A root that is there but cannot be read, or is no folder, is denied; a readable or a
    // missing one is full access: there is nobody to ask.
    Authorization authorizationStatus() const override;
    // Nothing to ask on this system: granted unless access is denied.
    void requestFullAccess(std::function<void(bool granted)> done) override;
    // Ordered by id.
    QList<CalendarInfo> calendars() override;
    QList<Event> events(const QStringList& calendarIds, const QDateTime& from,
                        const QDateTime& to) override;
    // Watches the root and, from the next listing or search on, the folders it found; an empty
    // handler ends every watch.
    void setChangeHandler(ChangeHandler handler) override;
    QString location() const override { return m_root; }
    void stopReading() override;

private:
    struct Folder {
        CalendarInfo info;
        QString path;
    };

    struct CachedFile {
        qint64 size = -1;
        QDateTime modified;
        // None for a file that could not be read or parsed.
        std::optional<IcsFile> parsed;
        // The file took more than its share of a search.
        bool overBudget = false;
    };

    // What a search left out, each file named once.
    struct LeftOut {
        QStringList overBudget;
        QStringList outOfTime;
        QStringList outOfBytes;
    };

    // The calendars; every folder looked at on the way is watched from then on.
    QList<Folder> scan();
    QString titleOf(const QString& path, const QString& fallback) const;
    // The file as kept or parsed now within `deadline`, entered in `kept`; null when the
    // search ran out of time while parsing it.
    CachedFile* parsed(const QString& path, const CpuDeadline& search, const CpuDeadline& deadline,
                       QHash<QString, CachedFile>& kept);
    void log(const LeftOut& leftOut) const;
    // Main thread; nothing while no handler is set. Folders watched for the first time may have
    // changed before: that counts as a change when `found` says a listing found them.
    void watch(const QStringList& folders, bool found);
    void rootMayHaveChanged();

    QString m_root;
    QStringList m_userAddresses;
    Calendar m_local;
    const FileSystem& m_files;
    CalendarSearchBudget m_budget;
    const CpuClock& m_cpu;
    std::atomic<bool> m_stop = false;
    // Only the listing and searching calls use the cache.
    QHash<QString, CachedFile> m_cache;
    ChangeHandler m_handler;
    std::unique_ptr<FolderWatch> m_watch;
    // Folders refused a watch, not tried again while listings keep finding them.
    QSet<QString> m_unwatchable;
    // The root as last seen by the watch on its parent: device and inode, none when missing.
    std::optional<std::pair<quint64, quint64>> m_rootIdentity;
    QTimer m_settle;
};

} // namespace pendril
