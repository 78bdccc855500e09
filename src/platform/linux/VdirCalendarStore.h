#pragma once

#include "IcsFile.h"
#include "core/storage/FileSystem.h"
#include "core/time/Calendar.h"
#include "platform/CalendarStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class QFileSystemWatcher;

namespace pendril {

// Calendars kept as folders of iCalendar files, as calendar sync tools keep them: under a root
// folder, one folder per calendar (its "displayname" file holds the title), one ".ics" file per
// item; folders that hold only other folders are accounts. A calendar's id is its folder's path
// relative to the root.
//
// Listing is cheap and done on every call; each file is parsed once and kept until its size or
// modification time changes.
class VdirCalendarStore : public QObject, public CalendarStore {
    Q_OBJECT

public:
    // Larger files are skipped: they are read whole, on the main thread.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    // How long one search may spend on the recurrence rules of one file, so that a hostile file
    // neither holds up the program nor starves the others.
    static constexpr int defaultExpansionMilliseconds = 100;
    // A sync touches many files; one change report follows the last of them after this pause.
    static constexpr int settleMilliseconds = 300;

    VdirCalendarStore(QString root, QStringList userAddresses, Calendar local,
                      const FileSystem& files = FileSystem::local(),
                      int expansionMilliseconds = defaultExpansionMilliseconds,
                      QObject* parent = nullptr);

    // "calendars" in the XDG data folder.
    static QString standardRoot();

    // A readable root folder is full access; a root that is there but cannot be read is
    // denied; a missing one is not determined.
    Authorization authorizationStatus() const override;
    // Nothing to ask on this system: granted when the root can be read now.
    void requestFullAccess(std::function<void(bool granted)> done) override;
    // Ordered by id.
    QList<CalendarInfo> calendars() override;
    QList<Event> events(const QStringList& calendarIds, const QDateTime& from,
                        const QDateTime& to) override;
    void setChangeHandler(ChangeHandler handler) override;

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
    };

    // The calendars, and every folder looked at on the way (for watching).
    QList<Folder> scan(QStringList* folders) const;
    QString titleOf(const QString& path, const QString& fallback) const;
    std::optional<IcsFile> parsed(const QString& path, QHash<QString, CachedFile>& kept);
    void watch();

    QString m_root;
    QStringList m_userAddresses;
    Calendar m_local;
    const FileSystem& m_files;
    int m_expansionMilliseconds;
    QHash<QString, CachedFile> m_cache;
    ChangeHandler m_handler;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer m_settle;
};

} // namespace pendril
